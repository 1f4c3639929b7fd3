#pragma once
#include "controls/composite/datetimeutils.h"
#include "platform/base/timer.h"

namespace tavrino::test {

// English names, "dd/MM/yyyy" with "/", "HH:mm:ss", weeks from Monday, and a clock standing at Now;
// timers on the manual clock. Everything goes back when the scope ends.
struct DateSettingsScope {
  explicit DateSettingsScope(TDateTime now) {
    rz::TFormatSettings fs = rz::TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    fs.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    fs.DateSeparator = u'/';
    fs.LongTimeFormat = QStringLiteral("HH:mm:ss");
    fs.ShortTimeFormat = QStringLiteral("HH:mm");
    fs.TimeSeparator = u':';
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.FirstDayOfWeek = 0;
    rz::SetFormatSettings(fs);
    Set(now);
    TTimer::UseManualClock(true);
  }
  ~DateSettingsScope() {
    rz::SetNowSource({});
    rz::SetFormatSettings(rz::TFormatSettings::FromLocale(QLocale::system()));
    TTimer::UseManualClock(false);
  }
  void Set(TDateTime now) {
    Now = now;
    rz::SetNowSource([this] { return Now; });
  }
  TDateTime Now;
};

}  // namespace tavrino::test
