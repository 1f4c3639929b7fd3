// Gallery section of the spinner, calendar, clock face, date-time edits and pickers.
#include "controls/composite/calendar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/timepicker.h"
#include "controls/widgets/spinner.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

// The controls are created without a parent; AddSample puts them into the gallery's layout, which
// gives them one. Each size is fixed first so that the layout does not stretch the control.
void AddDateTimeControls(Gallery& g) {
  g.AddSection(QStringLiteral("Spinners, calendar, clock face, date and time edits and pickers"));
  auto* spinner = new TRzSpinner;
  spinner->setFixedSize(85, 21);
  spinner->SetValue(42);
  g.AddSample(QStringLiteral("spinner"), spinner);
  auto* hex = new TRzSpinner;
  hex->setFixedSize(85, 21);
  // The limit is raised before the value is set, so that 255 lies below it. In hexadecimal 255 is
  // FF.
  hex->SetMax(1000);
  hex->SetShowHexValue(true);
  hex->SetValue(255);
  g.AddSample(QStringLiteral("hexadecimal"), hex);
  auto* disabled = new TRzSpinner;
  disabled->setFixedSize(85, 21);
  disabled->setEnabled(false);
  g.AddSample(QStringLiteral("disabled spinner"), disabled);

  auto* calendar = new TRzCalendar;
  calendar->setFixedSize(calendar->size());
  g.AddSample(QStringLiteral("calendar"), calendar);
  auto* weeks = new TRzCalendar;
  weeks->SetElements(ceAllElements);
  weeks->SetBorderOuter(fsFlat);
  // Year and month are ignored, so days 1 and 15 are marked in whatever month is shown.
  weeks->OnGetBoldDays = [](QObject*, uint16_t, uint16_t, uint32_t& mask) { mask = DaysToBitmask({1, 15}); };
  // The size is read only after the elements and the border are set, so that a size changed by
  // them is the one pinned.
  weeks->setFixedSize(weeks->size());
  g.AddSample(QStringLiteral("week numbers, bold days, flat"), weeks);

  auto* clock = new TRzTimePicker;
  // A fixed time, so the clock face does not depend on when the gallery is built.
  clock->SetTime(EncodeTime(14, 40, 0, 0));
  clock->SetShowSetButton(true);
  clock->setFixedSize(clock->size());
  g.AddSample(QStringLiteral("time picker"), clock);

  auto* date = new TRzDateTimeEdit;
  date->setFixedSize(110, 21);
  // Unlike the fixed times in this section, this date follows the current day, so a saved picture
  // differs from one day to the next.
  date->SetDate(rz::Today());
  g.AddSample(QStringLiteral("date edit"), date);
  auto* time = new TRzDateTimeEdit;
  time->setFixedSize(110, 21);
  time->SetFrameVisible(true);
  time->SetFlatButtons(true);
  time->SetTime(EncodeTime(9, 30, 0, 0));
  g.AddSample(QStringLiteral("time edit, flat"), time);

  auto* picker = new TRzDateTimePicker;
  picker->setFixedSize(110, 21);
  picker->SetFrameVisible(true);
  picker->SetFlatButtons(true);
  g.AddSample(QStringLiteral("date picker, flat button"), picker);
  auto* timeField = new TRzDateTimePicker;
  timeField->setFixedSize(80, 21);
  // Makes the picker a time field: the time kind, up-down mode and a format of hours and minutes
  // only, narrower than the date picker above.
  timeField->SetKind(dtkTime);
  timeField->SetDateMode(dmUpDown);
  timeField->SetFormat(QStringLiteral("HH:mm"));
  timeField->SetTime(EncodeTime(7, 45, 0, 0));
  g.AddSample(QStringLiteral("time field"), timeField);
}

}  // namespace tavrino::gallery
