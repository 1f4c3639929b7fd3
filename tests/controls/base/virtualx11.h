#pragma once
// The route to a virtual X display moved to the test support, which the rich-text tests share.
#include "../../support/virtualx11.h"
