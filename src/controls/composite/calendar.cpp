/*
 * Draws a month grid on a panel and lets the mouse, the keys and two buttons pick a date in it.
 * FDate is the chosen day, 0 for none, and FViewDate the first day of the month shown.
 * InternalSetDate moves both, while the arrows, the month menu and the year spinner move just the
 * view. CalcLayout fills FAreas, which painting and hit testing both read and both refresh first,
 * so they agree. Event handlers may free the calendar, hence the QPointer checks.
 */
#include "controls/composite/calendar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>

#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/base/glyphs.h"
#include "controls/base/liverollback.h"
#include "controls/base/popupmenu.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/button.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"
#include "platform/base/keychar.h"

namespace tavrino::rz {
namespace {

int MonthOf(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return m;
}

int YearOf(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return y;
}

}  // namespace

// For these styles Paint leaves out the header's popup border and draws the two buttons flat.
bool IsFlatBorder(TFrameStyleEx style) { return style == fsFlat || style == fsFlatBold || style == fsFlatRounded; }

// The search goes through all descendants, which can include the buttons of child dialogs, so each
// button's own window is compared as well. Hidden and disabled buttons do not count.
bool WindowTakesEnter(const QWidget* control) {
  const QWidget* window = control->window();
  for (const TRzButton* button : window->findChildren<TRzButton*>())
    if (button->window() == window && button->Active() && button->isVisible() && button->isEnabled()) return true;
  for (const QPushButton* button : window->findChildren<QPushButton*>())
    if (button->window() == window && button->isDefault() && button->isVisible() && button->isEnabled()) return true;
  return false;
}

// Skips "&&" as a pair, so "Save && &Exit" gives E and not the second ampersand. A caption without
// a mark gives a null QChar, which callers must not match against a key that has no character.
QChar AcceleratorOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return caption[i + 1].toUpper();
    ++i;
  }
  return {};
}

void RaiseDateExceedsMaximum(TDateTime limit) {
  throw ERzCalendarError(ControlMessage(TControlMessage::DateExceedsMaximum, DateToStr(limit)));
}

void RaiseDateLessThanMinimum(TDateTime limit) {
  throw ERzCalendarError(ControlMessage(TControlMessage::DateLessThanMinimum, DateToStr(limit)));
}

// Day n sets bit n - 1, the layout PaintDays tests: days 1 and 15 give 0x4001. Days outside 1 to
// 31 are dropped, as they would shift out of the mask's range.
uint32_t DaysToBitmask(std::initializer_list<int> days) {
  uint32_t mask = 0;
  for (int d : days)
    if (d >= 1 && d <= 31) mask |= 1u << (d - 1);
  return mask;
}

TColor TRzCalendarColors::GetColor(int index) const {
  return index >= 0 && index < 7 ? FColors[static_cast<size_t>(index)] : clNone;
}

// An index outside 0 to 6 is ignored, matching GetColor, which answers clNone for it. A color set
// without a calendar just stores its values.
void TRzCalendarColors::SetColor(int index, TColor value) {
  if (index < 0 || index >= 7) return;
  FColors[static_cast<size_t>(index)] = value;
  if (FCalendar) FCalendar->update();
}

// Copies through SetColor, so this set stays tied to its own calendar and that calendar repaints.
void TRzCalendarColors::Assign(const TRzCalendarColors& source) {
  for (int i = 0; i < 7; ++i) SetColor(i, source.GetColor(i));
}

void DrawPopupButton(TCanvas& canvas, TRect rect, const QString& caption, bool themeAware, bool pressed, bool flat,
                     TColor fontColor, TColor buttonColor) {
  if (buttonColor == clBtnFace) {
    rect = pressed ? DrawSystemButtonBorder(canvas, rect, true)
           : flat  ? DrawStyledBorder(canvas, rect, fsFlat)
                   : DrawSystemEdgeBorder(canvas, rect, false);
  } else {
    rect = pressed ? DrawColoredButtonBorder(canvas, rect, buttonColor, true)
           : flat  ? DrawColorBorder(canvas, rect, buttonColor, fsFlat)
                   : DrawColoredButtonBorder(canvas, rect, buttonColor, false);
  }
  canvas.FillRect(rect.ToQRect(), buttonColor);
  // The shift comes after the fill, so just the caption moves by two pixels and the face stays
  // inside its border.
  if (pressed) rect = {rect.Left + 2, rect.Top + 2, rect.Right + 2, rect.Bottom + 2};
  canvas.Font.Color = fontColor;
  // A clear brush keeps the caption from painting a box over the face; the solid style is put back
  // for the next drawing on this canvas.
  canvas.Brush.Style = bsClear;
  QRect r = rect.ToQRect();
  canvas.DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  canvas.Brush.Style = bsSolid;
}

TRzYearSpinner::TRzYearSpinner(TRzCalendar* calendar) : TRzSpinner(calendar), FCalendar(calendar) {
  hide();
  setFocusPolicy(Qt::ClickFocus);
  SetShowFocusRect(false);
  SetMin(0);
  SetMax(9999);
}

// Enter and Escape both close the spinner. The year already shown stays, since each step has moved
// the calendar's view at once.
void TRzYearSpinner::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: FCalendar->HideYearSpinner(); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_C: return;
    default: TRzSpinner::keyPressEvent(event);
  }
}

// Tab moves the focus before the key reaches keyPressEvent: it is swallowed here.
bool TRzYearSpinner::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      event->accept();
      return true;
    }
  }
  return TRzSpinner::event(event);
}

void TRzYearSpinner::focusOutEvent(QFocusEvent* event) {
  TRzSpinner::focusOutEvent(event);
  // A press on the calendar takes the focus before the calendar sees the press: the press then only
  // hides the spinner.
  if (event->reason() == Qt::MouseFocusReason && QApplication::focusWidget() == FCalendar && FCalendar->FYearSpinnerVisible)
    FCalendar->FSpinnerHiddenByPress = true;
  // Must come after the test above, because HideYearSpinner clears the FYearSpinnerVisible flag
  // that the test reads.
  FCalendar->HideYearSpinner();
}

TRzCalendar::TRzCalendar(QWidget* parent) : TRzCustomPanel(parent), FCalendarColors(this) {
  resize(147, 159);
  SetColor(clWindow);
  SetFlatColorAdjustment(0);
  SetBorderOuter(fsLowered);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);

  FMonthPopupMenu = new TPopupMenu(this);
  const TFormatSettings& fs = FormatSettings();
  for (int m = 1; m <= 12; ++m) {
    QAction* item = FMonthPopupMenu->addAction(fs.LongMonthNames[static_cast<size_t>(m - 1)]);
    item->setCheckable(true);
    item->setData(m);
    // The menu stays within the year shown: with August in view, choosing March moves by 3 - 8 =
    // -5 months.
    connect(item, &QAction::triggered, this, [this, m] { ViewMonthsOn(m - MonthOf(FViewDate)); });
  }
  FYearSpinner = new TRzYearSpinner(this);
  // The spinner's steps are handed on to the calendar, which moves the view by that many years and
  // leaves the chosen date alone.
  FYearSpinner->OnIncrement = [this](QObject*, int amount) { YearSpinnerStep(amount); };
  FYearSpinner->OnDecrement = [this](QObject*, int amount) { YearSpinnerStep(-amount); };

  FRepeatTimer = std::make_unique<TTimer>();
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(50);
  FRepeatTimer->OnTimer = [this] { ArrowStep(); };
  FTodayTimer = std::make_unique<TTimer>();
  FTodayTimer->SetInterval(1000);
  FTodayTimer->OnTimer = [this] { CheckToday(); };

  FToday = rz::Today();
  // The first weekday has to be known before the first date is set, because RebuildGrid counts the
  // grid's start from it.
  ApplyFirstDay();
  Measure();
  // With FForceUpdate on, the date passes the "nothing changed" tests, so the first grid is built
  // whatever the fields start with.
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  InternalSetDate(FToday);
}

TRzCalendar::~TRzCalendar() = default;

void TRzCalendar::SetIsPopup(bool value) {
  FIsPopup = value;
  // Without click focus a press leaves the focus where it is; Tab still reaches the control.
  setFocusPolicy(value ? Qt::TabFocus : Qt::StrongFocus);
}

// Without captions of their own the buttons speak the application's language.
QString TRzCalendar::TodayCaption() const {
  return FCaptionTodayBtn.isEmpty() ? QCoreApplication::translate("TRzCalendar", "Today") : FCaptionTodayBtn;
}

QString TRzCalendar::ClearCaption() const {
  return FCaptionClearBtn.isEmpty() ? QCoreApplication::translate("TRzCalendar", "Clear") : FCaptionClearBtn;
}

// The buttons' accelerators work from anywhere in the window, as a button's do.
void TRzCalendar::UpdateAccelerators() {
  for (int* id : {&FClearShortcutId, &FTodayShortcutId}) {
    if (*id) releaseShortcut(*id);
    *id = 0;
  }
  const QKeySequence clear = QKeySequence::mnemonic(ClearCaption());
  const QKeySequence today = QKeySequence::mnemonic(TodayCaption());
  if (!clear.isEmpty()) FClearShortcutId = grabShortcut(clear);
  if (!today.isEmpty()) FTodayShortcutId = grabShortcut(today);
}

// Caches the size of a "0" and the caption widths that CanAutoSize and CalcLayout build on. It has
// to run again whenever the font, a caption or the language changes.
void TRzCalendar::Measure() {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  const QSize zero = canvas->TextExtent(QStringLiteral("0"));
  FCharSize = {zero.width(), zero.height()};
  FTodayBtnWidth = canvas->TextWidth(TodayCaption());
  FClearBtnWidth = canvas->TextWidth(ClearCaption());
  resize(CanAutoSize());
  update();
}

// With a "0" of 6 by 13, a header, day names and buttons but no week numbers, the height is 22 +
// 107 + 30 = 159 and the width 119 + 24 = 143, unless the button captions need more. Without the
// day grid the present width is kept. The paddings here go with those in CalcLayout, so change
// them together.
QSize TRzCalendar::CanAutoSize() const {
  const QPoint c = FCharSize;
  int h = HasElement(ceYear) || HasElement(ceMonth) ? c.y() + 9 : 4;
  if (!FShowDays) return {width(), h};
  h += HasElement(ceDaysOfWeek) ? 7 * c.y() + 16 : 6 * c.y() + 13;
  int w = HasElement(ceWeekNumbers) ? 16 * c.x() + 40 : 14 * c.x() + 35;
  if (HasButtons()) {
    h += c.y() + 17;
    int least = 0;
    if (HasElement(ceTodayButton) && HasElement(ceClearButton))
      least = FTodayBtnWidth + FClearBtnWidth + 39;
    else if (HasElement(ceTodayButton))
      least = FTodayBtnWidth + 34;
    else
      least = FClearBtnWidth + 34;
    w = std::max(w, least);
  }
  return {w + 4 * c.x(), h};
}

void TRzCalendar::AdjustClientRect(TRect& rect) const {
  TRzCustomPanel::AdjustClientRect(rect);
  AdjustRectForBorders(rect, false);
}

// Cuts the client rectangle up from the outside in: header off the top, buttons off the bottom,
// week numbers off the left, day names off the top, and the days get what remains. An element that
// is not shown keeps an empty rectangle, which AreaAt passes over.
void TRzCalendar::CalcLayout() {
  FAreas.fill(TRect{});
  const QPoint c = FCharSize;
  TRect r = GetClientRect();
  AdjustClientRect(r);
  if (HasElement(ceYear) || HasElement(ceMonth)) {
    const TRect header{r.Left, r.Top, r.Right, r.Top + c.y() + 5};
    // The year area is the whole header; the month and the arrows lie on top of it, and AreaAt
    // tests them first.
    FAreas[caYear] = header;
    auto canvas = TCanvas::CreateMeasuringCanvas();
    canvas->Font = ControlCanvasFont(this);
    const int w = canvas->TextWidth(FormatDateTime(HasElement(ceYear) ? QStringLiteral("mmmm yyyy") : QStringLiteral("mmmm"), FViewDate));
    const int y = HasElement(ceYear) ? canvas->TextWidth(FormatDateTime(QStringLiteral("yyyy"), FViewDate)) : 0;
    TRect month = header;
    // The month area ends where the year text starts. In a header 140 wide with centered text of
    // 80, of which the year takes 26, that is 70 - 40 + 80 - 26 = 84. Without a year it ends with
    // the text.
    month.Right = header.Left + header.Width() / 2 - w / 2 + w - y;
    FAreas[caMonth] = month;
    if (HasElement(ceArrows)) {
      FAreas[caLeftArrow] = {header.Left, header.Top, header.Left + c.y() + 5, header.Bottom};
      FAreas[caRightArrow] = {header.Right - c.y() - 5, header.Top, header.Right, header.Bottom};
    }
    r.Top = header.Bottom;
  }
  if (!FShowDays) return;
  r.Left += 2 * c.x() - 1;
  r.Right -= 2 * c.x() + 1;
  if (HasButtons()) {
    const TRect strip{r.Left, r.Bottom - c.y() - 18, r.Right, r.Bottom};
    auto place = [&](TRzCalendarArea area, int left, int right, int captionWidth) {
      const int bw = captionWidth + 17, bh = c.y() + 7;
      const int x = (left + right - bw) / 2, y = (strip.Top + strip.Bottom - bh) / 2;
      FAreas[area] = {x, y, x + bw, y + bh};
    };
    if (HasElement(ceTodayButton) && HasElement(ceClearButton)) {
      // Right-to-left puts Clear first; each button keeps the width of its own caption.
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      const TRzCalendarArea first = rtl ? caClearButton : caTodayButton, second = rtl ? caTodayButton : caClearButton;
      const int firstW = rtl ? FClearBtnWidth : FTodayBtnWidth, secondW = rtl ? FTodayBtnWidth : FClearBtnWidth;
      // Divides the strip in proportion to the captions, with 5 pixels between the halves. For a
      // strip from 0 to 130 and captions of 30 and 25, split is 70 / 2 + 30 = 65, so the first
      // button is centered in 0 to 65 and the second in 70 to 130.
      const int split = (strip.Left + strip.Right - firstW - secondW - 5) / 2 + firstW;
      place(first, strip.Left, split, firstW);
      place(second, split + 5, strip.Right, secondW);
    } else if (HasElement(ceTodayButton)) {
      place(caTodayButton, strip.Left, strip.Right, FTodayBtnWidth);
    } else {
      place(caClearButton, strip.Left, strip.Right, FClearBtnWidth);
    }
    // The days end one pixel inside the strip, so the line that PaintDays draws at days.Bottom - 1
    // falls on the strip's first row.
    r.Bottom = strip.Top + 1;
  }
  if (HasElement(ceWeekNumbers)) {
    FAreas[caWeekNumbers] = {r.Left, r.Top, r.Left + 2 * c.x() + 10, r.Bottom};
    r.Left = FAreas[caWeekNumbers].Right;
  }
  // Whole pixels per cell: a width of 115 gives columns of 16 and leaves 3 pixels at the right
  // that belong to no day. HitTest answers 0 there.
  FCellSize.setX(r.Width() / 7);
  FCellSize.setY(HasElement(ceDaysOfWeek) ? (r.Height() - 2) / 7 : (r.Height() - 1) / 6);
  if (HasElement(ceDaysOfWeek)) {
    FAreas[caDaysOfWeek] = {r.Left, r.Top, r.Right, r.Top + FCellSize.y()};
    r.Top = FAreas[caDaysOfWeek].Bottom + 2;
    // The week numbers start level with the first row of days, below the day names.
    if (HasElement(ceWeekNumbers)) FAreas[caWeekNumbers].Top = r.Top;
  }
  FAreas[caDays] = r;
}

TRect TRzCalendar::AreaRect(TRzCalendarArea area) {
  CalcLayout();
  return FAreas[area];
}

// Goes from the last area to the first so that the month and the arrows win over the header-wide
// year area. A point in no area answers caFillDays, which the mouse code also uses for "nothing".
TRzCalendarArea TRzCalendar::AreaAt(int x, int y) {
  CalcLayout();
  for (int a = caClearButton; a >= caYear; --a) {
    const TRect& r = FAreas[static_cast<size_t>(a)];
    if (!r.IsEmpty() && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return TRzCalendarArea(a);
  }
  return caFillDays;
}

// FViewDate is kept at the first of its month, so comparing month starts is enough.
bool TRzCalendar::InMonthShown(TDateTime date) const { return StartOfTheMonth(date) == FViewDate; }

// Answers the date under a point, or 0 for none. Cells start one pixel above the days rectangle,
// just as PaintDays places them; the two formulas must stay the same or clicks land on the wrong
// day. Days of the neighboring months count only when they are shown.
TDateTime TRzCalendar::HitTest(int x, int y) {
  CalcLayout();
  const TRect& days = FAreas[caDays];
  if (days.IsEmpty() || x < days.Left || x >= days.Right || y < days.Top || y >= days.Bottom) return 0;
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 7; ++col) {
      const int left = days.Left + col * FCellSize.x(), top = days.Top + row * FCellSize.y() - 1;
      if (x < left || x >= left + FCellSize.x() || y < top || y >= top + FCellSize.y()) continue;
      const TDateTime date = FFirstDateInGrid + row * 7 + col;
      return HasElement(ceFillDays) || InMonthShown(date) ? date : 0;
    }
  }
  return 0;
}

// The public way in raises on a date beyond a limit, where InternalSetDate quietly stays put. That
// is why keys can run against a limit without an error.
void TRzCalendar::SetDate(TDateTime value) {
  if (FMaxDate != 0 && value > FMaxDate) RaiseDateExceedsMaximum(FMaxDate);
  if (FMinDate != 0 && value < FMinDate) RaiseDateLessThanMinimum(FMinDate);
  InternalSetDate(value);
}

// The single route for setting the date along with the view. Unforced, it ignores an unchanged or
// out-of-range date; with FForceUpdate on it skips both tests and still runs OnChange. The time of
// day is cut off, because the grid compares whole days for equality.
void TRzCalendar::InternalSetDate(TDateTime value) {
  value = DateOf(value);
  // A step past 9999-12-31 or before 0001-01-01 goes nowhere: no such date can be shown or read back.
  if (value != 0 && !IsInDateRange(value)) return;
  if (!FForceUpdate) {
    if (value == FDate) return;
    if ((FMinDate != 0 && value < FMinDate) || (FMaxDate != 0 && value > FMaxDate)) return;
  }
  FDate = value;
  // A cleared calendar still needs a month to show, and takes today's.
  SetViewDateForced(value == 0 ? rz::Today() : value, FForceUpdate);
  const QPointer<TRzCalendar> alive(this);
  try {
    Change();
  } catch (...) {
    // The date has already changed when a handler raises, so the grid is repainted before the
    // error goes on.
    if (alive) update();
    throw;
  }
  if (alive) update();
}

// Limits are compared by month, not day: with a maximum of 15 March, March may be viewed and April
// may not. The handler runs after FViewDate is set, and may free the calendar, so the grid is
// rebuilt only if it still exists.
void TRzCalendar::SetViewDateForced(TDateTime value, bool force) {
  const TDateTime start = StartOfTheMonth(value);
  if (!force) {
    if (start == FViewDate) return;
    if (FMaxDate != 0 && start > StartOfTheMonth(FMaxDate)) return;
    if (FMinDate != 0 && start < StartOfTheMonth(FMinDate)) return;
  }
  FViewDate = start;
  const QPointer<TRzCalendar> alive(this);
  DoViewDateChange();
  if (alive) RebuildGrid();
}

void TRzCalendar::RebuildGrid() {
  const TDateTime last = FViewDate - 1;
  // Counts back from the last day of the previous month to the start of its week, by 0 to 6 days.
  // That month therefore has 1 to 7 cells in the grid, and even 7 + 31 = 38 days fit the 42 cells.
  FFirstDateInGrid = last - ((DayOfWeek(last) + 5 - FFirstDay) % 7);
  update();
}

void TRzCalendar::ViewMonthsOn(int months) { SetViewDate(IncMonth(FViewDate, months)); }

void TRzCalendar::SetMinDate(TDateTime value) {
  value = DateOf(value);
  // Tested before anything is stored, so a minimum above the maximum raises and leaves both limits
  // as they were. A value of 0 means no limit.
  if (value != 0 && FMaxDate != 0 && value > FMaxDate) RaiseDateExceedsMaximum(FMaxDate);
  if (value == FMinDate) return;
  // The limit is kept before the date moves into it: a change handler that raises then leaves a date
  // and limits that agree.
  FMinDate = value;
  update();
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  // A cleared date is left cleared; a new minimum does not choose a day.
  if (value != 0 && FDate != 0 && FDate < value) InternalSetDate(value);
  if (FMaxDate != 0 && FDate > FMaxDate) InternalSetDate(FMaxDate);
}

void TRzCalendar::SetMaxDate(TDateTime value) {
  value = DateOf(value);
  if (value != 0 && FMinDate != 0 && value < FMinDate) RaiseDateLessThanMinimum(FMinDate);
  if (value == FMaxDate) return;
  FMaxDate = value;
  update();
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  // Pulls a later date back to the new maximum, which also moves the view to that month.
  if (value != 0 && FDate > value) InternalSetDate(value);
  if (FMinDate != 0 && FDate != 0 && FDate < FMinDate) InternalSetDate(FMinDate);
}

void TRzCalendar::ApplyFirstDay() {
  FFirstDay = FFirstDayOfWeek == fdowLocale ? FormatSettings().FirstDayOfWeek : static_cast<int>(FFirstDayOfWeek);
}

void TRzCalendar::SetFirstDayOfWeek(TRzFirstDayOfWeek value) {
  FFirstDayOfWeek = value;
  ApplyFirstDay();
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  // The date is the same, but forcing it rebuilds the grid from the new weekday. This also runs
  // OnViewDateChange and OnChange, and brings the view back to the chosen date's month, or today's
  // when there is none.
  InternalSetDate(FDate);
}

void TRzCalendar::SetElements(TRzCalendarElements value) {
  if (value == FElements) return;
  FElements = value;
  Measure();
}

void TRzCalendar::SetShowDays(bool value) {
  if (value == FShowDays) return;
  FShowDays = value;
  Measure();
}

void TRzCalendar::SetButtonColor(TColor value) {
  if (value == FButtonColor) return;
  FButtonColor = value;
  update();
}

void TRzCalendar::SetButtonFontColor(TColor value) {
  if (value == FButtonFontColor) return;
  FButtonFontColor = value;
  update();
}

void TRzCalendar::SetCaptionClearBtn(const QString& value) {
  if (value == FCaptionClearBtn) return;
  FCaptionClearBtn = value;
  Measure();
  UpdateAccelerators();
}

void TRzCalendar::SetCaptionTodayBtn(const QString& value) {
  if (value == FCaptionTodayBtn) return;
  FCaptionTodayBtn = value;
  Measure();
  UpdateAccelerators();
}

void TRzCalendar::SetThemeAware(bool value) {
  if (value == FThemeAware) return;
  FThemeAware = value;
  update();
}

void TRzCalendar::Clear() {
  const QPointer<TRzCalendar> alive(this);
  // The answer is kept in a local, because the handler that gives it may also free the calendar.
  const bool allowed = DoClear();
  if (!alive || !allowed) return;
  // Without force, InternalSetDate would refuse 0 as being below any later FMinDate, and a
  // calendar with a minimum could not be cleared.
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  InternalSetDate(0);
}

void TRzCalendar::Today() {
  const QPointer<TRzCalendar> alive(this);
  const bool allowed = DoToday();
  if (!alive || !allowed) return;
  // Forced, today is taken without the limit tests, and OnChange runs even when today was already
  // chosen.
  const TLiveRollback<bool> force(this, FForceUpdate, true);
  InternalSetDate(rz::Today());
}

// Called by the timer, this repaints just when the day has turned, so the frame around today moves
// on past midnight.
void TRzCalendar::CheckToday() {
  const TDateTime today = rz::Today();
  if (today == FToday) return;
  FToday = today;
  update();
}

void TRzCalendar::Change() {
  if (OnChange) OnChange(this);
}

uint32_t TRzCalendar::DoGetBoldDays(int year, int month) {
  uint32_t mask = 0;
  if (OnGetBoldDays) OnGetBoldDays(this, static_cast<uint16_t>(year), static_cast<uint16_t>(month), mask);
  return mask;
}

// Answers whether a handler is set, not whether it changed anything. With a handler in place
// PaintDays does not apply the bold days, so the handler's style stands alone.
bool TRzCalendar::DoGetDayFormat(TDateTime date, int year, int month, int day, TColor& color, TColor& fontColor,
                                 TFontStyles& style) {
  if (!OnGetDayFormat) return false;
  OnGetDayFormat(this, date, static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                 color, fontColor, style);
  return true;
}

void TRzCalendar::DoViewDateChange() {
  if (OnViewDateChange) OnViewDateChange(this, FViewDate);
}

bool TRzCalendar::DoClear() {
  // Starts out true, so without a handler the action goes ahead.
  bool allow = true;
  if (OnClear) OnClear(this, allow);
  return allow;
}

bool TRzCalendar::DoToday() {
  bool allow = true;
  if (OnToday) OnToday(this, allow);
  return allow;
}

void TRzCalendar::SetOverArea(TRzCalendarArea value) {
  const TRzCalendarArea old = FOverArea;
  FOverArea = value;
  // A button looks pressed only while the mouse is over the area that was pressed, so nothing
  // needs repainting unless the mouse enters or leaves that area.
  if (old != value && (old == FPressedArea || value == FPressedArea) && !FMouseOverRect.IsEmpty())
    update(FMouseOverRect.ToQRect());
}

void TRzCalendar::SetPressedArea(TRzCalendarArea value) {
  if (value == FPressedArea) return;
  FPressedArea = value;
  if (!FMouseOverRect.IsEmpty()) update(FMouseOverRect.ToQRect());
}

void TRzCalendar::DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.Pen.Color = FCalendarColors.GetColor(TRzCalendarColors::Lines);
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

void TRzCalendar::Paint(TCanvas& canvas) {
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  TRzCustomPanel::Paint(canvas);
  CalcLayout();
  canvas.Font = ControlCanvasFont(this);
  const bool flat = IsFlatBorder(BorderOuter());
  if (HasElement(ceYear) || HasElement(ceMonth)) {
    const TRect header = FAreas[caYear];
    // The header gets a border and a fill only above a day grid; standing alone it keeps the
    // panel's own background.
    if (FShowDays) {
      TRect fill = header;
      if (!flat) fill = DrawStyledBorder(canvas, header, fsPopup);
      canvas.FillRect(fill.ToQRect(), FButtonColor);
    }
    if (HasElement(ceArrows)) {
      canvas.Brush.Color = FButtonColor;
      DrawArrowGlyph(canvas, FAreas[caLeftArrow], 0, adLeft, false, isEnabled());
      DrawArrowGlyph(canvas, FAreas[caRightArrow], 0, adRight, false, isEnabled());
    }
    canvas.Font.Color = FButtonFontColor;
    canvas.Brush.Style = bsClear;
    DrawCenteredText(canvas,
                     FormatDateTime(HasElement(ceYear) ? QStringLiteral("mmmm yyyy") : QStringLiteral("mmmm"), FViewDate),
                     header);
    canvas.Brush.Style = bsSolid;
  }
  if (!FShowDays) return;
  // Sets the font afresh, since the header changed its color.
  canvas.Font = ControlCanvasFont(this);
  if (HasElement(ceTodayButton))
    DrawPopupButton(canvas, FAreas[caTodayButton], TodayCaption(), FThemeAware,
                    FPressedArea == caTodayButton && FOverArea == caTodayButton, flat, FButtonFontColor, FButtonColor);
  if (HasElement(ceClearButton))
    DrawPopupButton(canvas, FAreas[caClearButton], ClearCaption(), FThemeAware,
                    FPressedArea == caClearButton && FOverArea == caClearButton, flat, FButtonFontColor, FButtonColor);
  PaintDays(canvas);
}

// Draws in the order names, rules, then the cells row by row, each with its week number at the end
// of the row. Brush and font style are reset after each cell, because a day's own format must not
// reach the next one.
void TRzCalendar::PaintDays(TCanvas& canvas) {
  const TRect days = FAreas[caDays];
  const int cw = FCellSize.x(), ch = FCellSize.y();
  const bool weeks = HasElement(ceWeekNumbers);
  const int lineLeft = weeks ? FAreas[caWeekNumbers].Right - 5 : days.Left;
  const TFormatSettings& fs = FormatSettings();
  canvas.Brush.Color = Color();

  if (HasElement(ceDaysOfWeek)) {
    const TRect row = FAreas[caDaysOfWeek];
    // The names are drawn one size smaller; the full font is put back before the days.
    canvas.Font.SetSize(canvas.Font.Size() - 1);
    canvas.Font.Color = FCalendarColors.GetColor(TRzCalendarColors::DaysOfWeek);
    int widest = 0;
    for (const QString& name : fs.ShortDayNames) widest = std::max(widest, canvas.TextWidth(name));
    for (int col = 0; col < 7; ++col) {
      QString name = fs.ShortDayNames[static_cast<size_t>((FFirstDay + col + 1) % 7)];
      // If the widest name does not fit, each name is cut to two letters, so the row looks
      // uniform. One that is still too wide is cut to a single letter.
      if (cw - 2 < widest) {
        name = name.left(2);
        if (canvas.TextWidth(name) > cw - 2) name = name.left(1);
      }
      TRect box{row.Left + col * cw, row.Top - 1, row.Left + col * cw + cw - 2, row.Top - 1 + ch};
      DrawCanvasText(canvas, name, box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    DrawLine(canvas, lineLeft, row.Bottom, days.Right, row.Bottom);
    canvas.Font = ControlCanvasFont(this);
  }

  uint32_t masks[3] = {0, 0, 0};  // previous, shown and next month
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  masks[1] = DoGetBoldDays(YearOf(FViewDate), MonthOf(FViewDate));
  // The neighboring months are asked for bold days only when their days are drawn, which saves two
  // handler calls on each paint.
  if (HasElement(ceFillDays)) {
    const TDateTime prev = IncMonth(FViewDate, -1), next = IncMonth(FViewDate, 1);
    // lifetime: as above, inside the paint
    masks[0] = DoGetBoldDays(YearOf(prev), MonthOf(prev));
    // lifetime: as above, inside the paint
    masks[2] = DoGetBoldDays(YearOf(next), MonthOf(next));
  }

  if (weeks) {
    const TRect col = FAreas[caWeekNumbers];
    DrawLine(canvas, col.Right - 5, col.Top, col.Right - 5, col.Bottom);
  }

  // Read from the clock at each paint; FToday serves only to notice that the day has turned.
  const TDateTime today = rz::Today();
  for (int row = 0; row < 6; ++row) {
    const int top = days.Top + row * ch - 1;
    for (int col = 0; col < 7; ++col) {
      const TDateTime date = FFirstDateInGrid + row * 7 + col;
      const bool shown = InMonthShown(date);
      if (!shown && !HasElement(ceFillDays)) continue;
      int y, m, d;
      DecodeDate(date, y, m, d);
      TColor back = Color();
      TColor fore = FCalendarColors.GetColor(shown ? TRzCalendarColors::Days : TRzCalendarColors::FillDays);
      // Picks the mask of the month the day belongs to, so 31 January in February's grid is looked
      // up in the previous month's bits.
      const int monthIndex = date < FViewDate ? 0 : shown ? 1 : 2;
      TFontStyles style = 0;
      // lifetime: inside the paint, as the bold days above
      if (!DoGetDayFormat(date, y, m, d, back, fore, style) && ((masks[monthIndex] >> (d - 1)) & 1)) style = fsBold;
      // The text stops two pixels short of the cell's right edge, while fill, selection and frame
      // use the whole width of the cell.
      TRect box{days.Left + col * cw, top, days.Left + col * cw + cw - 2, top + ch};
      const TRect wide{box.Left, box.Top, box.Right + 2, box.Bottom};
      if (ColorToRGB(back) != ColorToRGB(Color())) canvas.FillRect(wide.ToQRect(), back);
      canvas.Brush.Color = back;
      // The selection comes after the day's own format and overrides both its colors, but the font
      // style from that format stays.
      if (date == FDate) {
        canvas.FillRect(wide.ToQRect(), FCalendarColors.GetColor(TRzCalendarColors::SelectedDateBack));
        fore = FCalendarColors.GetColor(TRzCalendarColors::SelectedDateFore);
        if (hasFocus()) {
          canvas.Brush.Color = FCalendarColors.GetColor(TRzCalendarColors::SelectedDateBack);
          canvas.DrawFocusRect(wide.ToQRect());
        }
      }
      canvas.Font.Color = fore;
      canvas.Font.Style = style;
      canvas.Brush.Style = bsClear;
      DrawCanvasText(canvas, QString::number(d), box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      if (date == today) {
        canvas.Pen.Color = FCalendarColors.GetColor(TRzCalendarColors::TodaysDateFrame);
        // The brush is still clear here, so the rectangle is just a frame and the day number under
        // it stays visible.
        canvas.Rectangle(wide.Left, wide.Top, wide.Right, wide.Bottom);
      }
      canvas.Brush.Style = bsSolid;
      canvas.Font.Style = 0;
    }
    if (weeks) {
      const TRect col = FAreas[caWeekNumbers];
      // The row's number is taken from its second day. A handler may then replace it.
      const TDateTime second = FFirstDateInGrid + row * 7 + 1;
      int number = WeekOf(second);
      // lifetime: inside the paint, as the bold days above
      if (OnGetWeekNumber) OnGetWeekNumber(this, second, number);
      canvas.Font.Color = FCalendarColors.GetColor(TRzCalendarColors::DaysOfWeek);
      canvas.Brush.Style = bsClear;
      QRect r = RectLTRB(col.Left, top + 1, col.Right - 5, top + 1 + ch);
      canvas.DrawText(QString::number(number), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      canvas.Brush.Style = bsSolid;
    }
  }
  if (HasButtons()) DrawLine(canvas, lineLeft, days.Bottom - 1, days.Right, days.Bottom - 1);
}

void TRzCalendar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // While a button is held, Qt keeps sending moves from outside the control, and those must count
  // as being over nothing.
  SetOverArea(rect().contains(p) ? AreaAt(p.x(), p.y()) : caFillDays);
  TRzCustomPanel::mouseMoveEvent(event);
}

void TRzCalendar::leaveEvent(QEvent* event) {
  SetOverArea(caFillDays);
  TRzCustomPanel::leaveEvent(event);
}

// A press chooses the area and does the immediate work: a step for an arrow, the spinner, the menu
// or a new date. Today, Clear and OnClick wait for the release, so sliding off before letting go
// calls them off.
void TRzCalendar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The spinner may still be up, as when a popup calendar did not take the focus, or the focus
  // change may already have hidden it. Either way this press just closes it and picks nothing.
  if (FYearSpinnerVisible || FSpinnerHiddenByPress) {
    FSpinnerHiddenByPress = false;
    HideYearSpinner();
    return;
  }
  if (!FIsPopup && isVisible()) setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  const TRzCalendarArea area = rect().contains(p) ? AreaAt(p.x(), p.y()) : caFillDays;
  // Set before the two calls below, which repaint this rectangle when the pressed look changes.
  // Arrows and header leave it empty, as they have no pressed look.
  FMouseOverRect = area == caDays || area == caTodayButton || area == caClearButton ? FAreas[area] : TRect{};
  FIgnoreClick = false;
  SetOverArea(area);
  SetPressedArea(area);
  switch (area) {
    case caLeftArrow:
    case caRightArrow:
      // ArrowStep counts up first, so -1 becomes 0 and the first step is taken at once, before the
      // timer starts.
      FCounter = -1;
      ArrowStep();
      FRepeatTimer->SetEnabled(true);
      break;
    case caYear: ShowYearSpinner(); break;
    case caMonth: {
      const int month = MonthOf(FViewDate);
      for (QAction* item : FMonthPopupMenu->actions()) item->setChecked(item->data().toInt() == month);
      const QPoint global = mapToGlobal(p);
      FMonthPopupMenu->Popup(global.x(), global.y());
      break;
    }
    case caDays: {
      const TDateTime date = HitTest(p.x(), p.y());
      // A press on no day or beyond a limit changes nothing, and FIgnoreClick also keeps the
      // release from running OnClick.
      if (date == 0 || (FMinDate != 0 && date < FMinDate) || (FMaxDate != 0 && date > FMaxDate)) {
        FIgnoreClick = true;
      } else if (date != FDate) {
        // Set directly and not through InternalSetDate, which would switch the month while the
        // button is down and put another day under the mouse. The release moves the view.
        FDate = date;
        const QPointer<TRzCalendar> alive(this);
        Change();
        if (!alive) return;
      }
      update();
      break;
    }
    default: break;
  }
}

// Speeds up while the arrow is held. With a tick each 50 ms, ticks below 20 step at every fifth,
// or each 250 ms; ticks 20 to 199 at every second, or each 100 ms; from tick 200 on each one
// steps. The count goes on while the mouse is off the arrow, but no step is taken.
void TRzCalendar::ArrowStep() {
  ++FCounter;
  if (FOverArea != FPressedArea) return;
  const bool due = FCounter < 20 ? FCounter % 5 == 0 : FCounter < 200 ? FCounter % 2 == 0 : true;
  if (!due) return;
  // Right-to-left reads the months the other way: the left arrow goes forward.
  const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
  if (FPressedArea == caLeftArrow)
    ViewMonthsOn(-forward);
  else if (FPressedArea == caRightArrow)
    ViewMonthsOn(forward);
}

void TRzCalendar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  SetOverArea(rect().contains(p) ? AreaAt(p.x(), p.y()) : caFillDays);
  // Kept in a local because the pressed area is reset, and the repeat timer stopped, before any
  // early return or handler.
  const TRzCalendarArea pressed = FPressedArea;
  SetPressedArea(caFillDays);
  FRepeatTimer->SetEnabled(false);
  if (pressed != FOverArea || (pressed != caDays && pressed != caTodayButton && pressed != caClearButton)) return;
  if (pressed == caTodayButton) {
    Today();
  } else if (pressed == caClearButton) {
    // Set before Clear runs, so it already holds while the handlers do. The keyboard routes call
    // Clear directly and leave it alone.
    FClearClicked = true;
    Clear();
  } else if (!FIgnoreClick && FDate != 0 && !InMonthShown(FDate)) {
    SetViewDate(FDate);
  }
  if (!FIgnoreClick && OnClick) OnClick(this);
}

// The second press of a double click is a press too (an arrow steps again, a day is picked), then the
// double click.
void TRzCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // With the spinner open, or just closed by this press, the second press serves only to close it
  // and no double click is reported.
  if (FYearSpinnerVisible || FSpinnerHiddenByPress) {
    mousePressEvent(event);
    return;
  }
  mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  const TRzCalendarArea area = rect().contains(p) ? AreaAt(p.x(), p.y()) : caFillDays;
  SetOverArea(area);
  // Marks the area as pressed once more, so the release that follows is matched against it.
  SetPressedArea(area);
  if ((area == caDays || area == caTodayButton || area == caClearButton) && OnDblClick) OnDblClick(this);
}

void TRzCalendar::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  const QChar typed = KeyAcceleratorChar(event).toUpper();
  // A key without a character is left out here, because AcceleratorOf gives a null QChar for a
  // caption without a mark and the two would match. The test comes before the one for modifiers,
  // which hands the key on to the panel.
  if (isEnabled() && !typed.isNull()) {
    if (typed == AcceleratorOf(ClearCaption())) {
      Clear();
      return;
    }
    if (typed == AcceleratorOf(TodayCaption())) {
      Today();
      return;
    }
  }
  if (mods) {
    TRzCustomPanel::keyPressEvent(event);
    return;
  }
  // With no date chosen, the keys move from today, so Right on a cleared calendar picks tomorrow.
  // InternalSetDate drops any step that would pass a limit.
  const TDateTime base = IsClear() ? rz::Today() : FDate;
  int y, m, d;
  DecodeDate(base, y, m, d);
  switch (event->key()) {
    case Qt::Key_Left: InternalSetDate(base - 1); break;
    case Qt::Key_Right: InternalSetDate(base + 1); break;
    case Qt::Key_Up: InternalSetDate(base - 7); break;
    case Qt::Key_Down: InternalSetDate(base + 7); break;
    case Qt::Key_Home: InternalSetDate(EncodeDate(y, m, 1)); break;
    case Qt::Key_End: InternalSetDate(EncodeDate(y, m, DaysInMonth(y, m))); break;
    case Qt::Key_PageUp:
      if (HasElement(ceMonth)) InternalSetDate(IncMonth(base, -1));
      break;
    case Qt::Key_PageDown:
      if (HasElement(ceMonth)) InternalSetDate(IncMonth(base, 1));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The calendar does not claim Enter from the window: a button of its window that Enter presses
      // (the default one) takes it first, and only without one does Enter click the calendar.
      if (WindowTakesEnter(this)) {
        event->ignore();
        return;
      }
      if (OnClick) OnClick(this);
      break;
    case Qt::Key_Escape:
      // Escape closes an open spinner and stops there; otherwise it goes on to the panel like any
      // key not handled here.
      if (FYearSpinnerVisible) {
        HideYearSpinner();
        break;
      }
      [[fallthrough]];
    default: TRzCustomPanel::keyPressEvent(event); return;
  }
}

void TRzCalendar::ShowYearSpinner() {
  CalcLayout();
  // The range is opened wide and checking turned off before the year goes in, because limits from
  // an earlier showing may still be set. Either limit of the calendar then narrows its own end and
  // turns checking on again.
  FYearSpinner->SetMin(0);
  FYearSpinner->SetMax(9999);
  FYearSpinner->SetCheckRange(false);
  FYearSpinner->SetValue(YearOf(FViewDate));
  if (FMaxDate != 0) {
    FYearSpinner->SetMax(YearOf(FMaxDate));
    FYearSpinner->SetCheckRange(true);
  }
  if (FMinDate != 0) {
    FYearSpinner->SetMin(YearOf(FMinDate));
    FYearSpinner->SetCheckRange(true);
  }
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  const int space = canvas->TextWidth(QStringLiteral(" "));
  const TRect header = FAreas[caYear];
  const int bw = FYearSpinner->ButtonWidth();
  // Placed so that the year in the spinner covers the one in the header. If the month ends at 84,
  // a button is 14 and a blank 3, the spinner starts at 67, and its text after button and blank is
  // back at 84.
  const int left = FAreas[caMonth].Right - bw - space;
  const int w = canvas->TextWidth(FormatDateTime(QStringLiteral("yyyy"), FViewDate)) + 2 * space + 2 * bw;
  FYearSpinner->setGeometry(left, header.Top - 1, w, header.Height() + 2);
  FYearSpinnerVisible = true;
  FYearSpinner->show();
  FYearSpinner->setFocus(Qt::OtherFocusReason);
}

void TRzCalendar::HideYearSpinner() {
  if (!FYearSpinnerVisible) return;
  // Cleared before hide(), because hiding takes the focus from the spinner, whose focusOutEvent
  // calls this method again; the flag ends that second call at once.
  FYearSpinnerVisible = false;
  FYearSpinner->hide();
  if (isVisible()) setFocus(Qt::OtherFocusReason);
}

// A step past a limit stops at the limit's month, where SetViewDateForced would refuse it
// outright. With a maximum in March 2025, one year on from August 2024 gives August 2025 and is
// drawn back to March 2025. Steps down to year 0 or below are dropped.
void TRzCalendar::YearSpinnerStep(int years) {
  TDateTime target = IncYear(FViewDate, years);
  if (years > 0) {
    if (FMaxDate != 0 && target > StartOfTheMonth(FMaxDate)) target = StartOfTheMonth(FMaxDate);
  } else {
    if (YearOf(FViewDate) + years <= 0) return;
    if (FMinDate != 0 && target < StartOfTheMonth(FMinDate)) target = StartOfTheMonth(FMinDate);
  }
  SetViewDate(target);
}

void TRzCalendar::focusInEvent(QFocusEvent* event) {
  TRzCustomPanel::focusInEvent(event);
  // PaintDays draws a focus rectangle on the chosen day, so gaining or losing the focus needs a
  // repaint.
  update();
}

void TRzCalendar::focusOutEvent(QFocusEvent* event) {
  TRzCustomPanel::focusOutEvent(event);
  update();
}

void TRzCalendar::changeEvent(QEvent* event) {
  TRzCustomPanel::changeEvent(event);
  // A new font changes the size of the cells, so everything is measured again. A new layout
  // direction needs just a repaint, as CalcLayout reads it each time.
  if (event->type() == QEvent::FontChange) Measure();
  if (event->type() == QEvent::LayoutDirectionChange) update();
  if (event->type() == QEvent::LanguageChange) {
    Measure();
    UpdateAccelerators();
  }
}

void TRzCalendar::showEvent(QShowEvent* event) {
  TRzCustomPanel::showEvent(event);
  // The locale's first weekday may have changed since creation: the grid must start on the one the
  // day names now start on. The month shown and the date stay.
  const int firstDay = FFirstDay;
  ApplyFirstDay();
  // Rebuilding the grid alone avoids the OnChange and OnViewDateChange calls that a forced
  // InternalSetDate would make on showing.
  if (FFirstDay != firstDay) RebuildGrid();
  FTodayTimer->SetEnabled(true);
}

bool TRzCalendar::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
    if (id && (id == FClearShortcutId || id == FTodayShortcutId)) {
      // The shortcut counts as handled even when the calendar is disabled, though nothing is done
      // then.
      if (isEnabled()) id == FClearShortcutId ? Clear() : Today();
      return true;
    }
  }
  // Arrow keys and Tab stay with the calendar's own handling rather than moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
        key->key() == Qt::Key_Down) {
      keyPressEvent(key);
      return true;
    }
  }
  return TRzCustomPanel::event(event);
}

}  // namespace tavrino::rz
