#include "platform/base/datetime.h"

#include <cmath>

namespace tavrino {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

TDateTime ToDateTime(const QDateTime& value) {
  double days = static_cast<double>(kEpoch.daysTo(value.date()));
  double fraction = value.time().msecsSinceStartOfDay() / kMsPerDay;
  // Before the epoch the fraction counts away from zero, as the stored form has it.
  return days < 0 ? days - fraction : days + fraction;
}

QDateTime FromDateTime(TDateTime value) {
  double whole = std::trunc(value);
  double fraction = std::fabs(value - whole);
  qint64 ms = std::llround(fraction * kMsPerDay);
  if (ms >= 86400000) ms = 86399999;
  return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

}  // namespace tavrino
