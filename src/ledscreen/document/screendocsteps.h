#pragma once
// A screen file read in steps that report their progress (see LoadXmlFileInSteps).
#include "platform/base/freenode.h"
#include "platform/base/xmlsteps.h"

namespace tavrino {

// LoadScreenDocument in steps; an empty pointer when the progress stopped it.
IFreeNode LoadScreenDocumentInSteps(const QString& fileName, const TReadProgress& progress);

}  // namespace tavrino
