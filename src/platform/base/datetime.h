#pragma once
#include <QDateTime>

namespace tavrino {

// Days since 30 December 1899; the fraction is the time of day. 0 is "no date" where a control says so.
using TDateTime = double;

TDateTime ToDateTime(const QDateTime& value);
QDateTime FromDateTime(TDateTime value);

}  // namespace tavrino
