#include "controls/composite/datetimepicker.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>

#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/composite/datetimeutils.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"
#include "platform/base/keychar.h"

namespace tavrino::rz {
namespace {

// The date-time picker's format letters as Qt's: "tt" and "t" are the AM/PM marker; the rest agree.
QString PickerToQtFormat(const QString& format) {
  QString out;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') {
      const qsizetype end = format.indexOf(u'\'', i + 1);
      const qsizetype stop = end < 0 ? format.size() - 1 : end;
      out += format.mid(i, stop - i + 1);
      i = stop;
    } else if (c == u't') {
      const bool two = i + 1 < format.size() && format[i + 1] == u't';
      out += two ? QStringLiteral("AP") : QStringLiteral("A");
      if (two) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// The run-time library's format letters ("dd/mm/yyyy", "hh:nn:ss", "ampm") as Qt's.
QString LibraryToQtFormat(const QString& format, const TFormatSettings& fs) {
  QString out;
  bool afterHour = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    const QChar lc = c.toLower();
    if (c == u'\'' || c == u'"') {
      const qsizetype end = format.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? format.size() - 1 : end;
      out += u'\'' + format.mid(i + 1, stop - i - 1) + u'\'';
      i = stop;
      continue;
    }
    if (format.mid(i, 4).compare(QLatin1StringView("ampm"), Qt::CaseInsensitive) == 0) {
      out += QStringLiteral("AP");
      i += 3;
      continue;
    }
    if (lc == u'm') {
      out += afterHour ? u'm' : u'M';
    } else if (lc == u'n') {
      out += u'm';
    } else if (lc == u'h') {
      out += u'H';
    } else if (c == u'/') {
      out += fs.DateSeparator;
    } else if (c == u':') {
      out += fs.TimeSeparator;
    } else {
      out += lc == u'd' || lc == u'y' || lc == u's' || lc == u'z' ? lc : c;
    }
    if (lc == u'h')
      afterHour = true;
    else if (c.isLetter() && lc != u'm')
      afterHour = false;
  }
  return out;
}

QDate ToQDate(TDateTime value) { return FromDateTime(value).date(); }

}  // namespace

TColor TRzMonthCalColors::GetColor(int index) const {
  return index >= 0 && index < 6 ? FColors[static_cast<size_t>(index)] : clNone;
}

void TRzMonthCalColors::SetColor(int index, TColor value) {
  if (index < 0 || index >= 6) return;
  FColors[static_cast<size_t>(index)] = value;
  if (FOwner) FOwner->UpdateCalColors(index, value);
}

void TRzMonthCalColors::SetAllColors() {
  for (int i = 0; i < 6; ++i) SetColor(i, FColors[static_cast<size_t>(i)]);
}

TRzMonthCalendar::TRzMonthCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setGridVisible(false);
}

void TRzMonthCalendar::ApplyColors(const TRzMonthCalColors& colors) {
  QPalette p = palette();
  const QColor text = ToQColor(colors.GetColor(TRzMonthCalColors::TextColor));
  p.setColor(QPalette::Window, ToQColor(colors.GetColor(TRzMonthCalColors::BackColor)));
  p.setColor(QPalette::Base, ToQColor(colors.GetColor(TRzMonthCalColors::MonthBackColor)));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::WindowText, text);
  // The calendar shows the days of the months around the one shown in its disabled text colour.
  p.setColor(QPalette::Disabled, QPalette::Text, ToQColor(colors.GetColor(TRzMonthCalColors::TrailingTextColor)));
  setPalette(p);
  if (auto* title = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
    QPalette t = title->palette();
    const QColor back = ToQColor(colors.GetColor(TRzMonthCalColors::TitleBackColor));
    const QColor fore = ToQColor(colors.GetColor(TRzMonthCalColors::TitleTextColor));
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Highlight}) t.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
      t.setColor(role, fore);
    title->setPalette(t);
  }
}

void TRzMonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
  QCalendarWidget::paintCell(painter, rect, date);
  if (ShowTodayCircle && date == ToQDate(rz::Today())) {
    painter->save();
    painter->setPen(ToQColor(clMaroon));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(1, 1, -2, -2));
    painter->restore();
  }
}

TRzDateTimePicker::TRzDateTimePicker(QWidget* parent) : QDateTimeEdit(parent), FInternalCalColors(this) {
  setCalendarPopup(true);
  setAttribute(Qt::WA_Hover);
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { ValueChanged(); });
  {
    const QScopedValueRollback<bool> setting(FSettingByProgram, true);
    setDateTime(FromDateTime(rz::Now()));
  }
  ApplyFormat();
  UpdateColors();
}

TRzDateTimePicker::~TRzDateTimePicker() = default;

void TRzDateTimePicker::ValueChanged() {
  if (!FSettingByProgram && OnChange) OnChange(this);
}

void TRzDateTimePicker::ApplyFormat() {
  const TFormatSettings& fs = FormatSettings();
  const QString format = !FFormat.isEmpty()    ? PickerToQtFormat(FFormat)
                         : FKind == dtkTime ? LibraryToQtFormat(fs.LongTimeFormat, fs)
                                            : LibraryToQtFormat(fs.ShortDateFormat, fs);
  const QScopedValueRollback<bool> setting(FSettingByProgram, true);
  setDisplayFormat(format);
  // A format without date fields pins the edit's dates to the one shown; a date format after it must
  // reach every date again within the picker's own limits.
  ApplyDateRange();
}

void TRzDateTimePicker::ApplyDateRange() {
  const QScopedValueRollback byProgram(FSettingByProgram, true);
  if (FMinDate == 0)
    clearMinimumDate();
  else
    setMinimumDate(ToQDate(FMinDate));
  if (FMaxDate == 0)
    clearMaximumDate();
  else
    setMaximumDate(ToQDate(FMaxDate));
}

void TRzDateTimePicker::SetKind(TDateTimeKind value) {
  if (value == FKind) return;
  FKind = value;
  ApplyFormat();
  setCalendarPopup(HasDropDown());
  update();
}

void TRzDateTimePicker::SetDateMode(TDTDateMode value) {
  if (value == FDateMode) return;
  FDateMode = value;
  setCalendarPopup(HasDropDown());
  update();
}

// A time picker steps with up-down buttons whatever its DateMode, as the system's time format does: a
// month calendar has nothing to pick for a time of day.
bool TRzDateTimePicker::HasDropDown() const { return FDateMode == dmComboBox && FKind == dtkDate; }

void TRzDateTimePicker::SetFormat(const QString& value) {
  FFormat = value;
  ApplyFormat();
}

TDateTime TRzDateTimePicker::DateTime() const { return ToDateTime(dateTime()); }

void TRzDateTimePicker::SetDateTime(TDateTime value) {
  const QScopedValueRollback<bool> setting(FSettingByProgram, true);
  setDateTime(FromDateTime(value));
}

TDateTime TRzDateTimePicker::Date() const { return DateOf(DateTime()); }

void TRzDateTimePicker::SetDate(TDateTime value) { SetDateTime(DateOf(value) + TimeOf(DateTime())); }

TDateTime TRzDateTimePicker::Time() const { return TimeOf(DateTime()); }

void TRzDateTimePicker::SetTime(TDateTime value) { SetDateTime(Date() + TimeOf(value)); }

void TRzDateTimePicker::SetMinDate(TDateTime value) {
  FMinDate = value;
  ApplyDateRange();
}

void TRzDateTimePicker::SetMaxDate(TDateTime value) {
  FMaxDate = value;
  ApplyDateRange();
}

bool TRzDateTimePicker::UseThemes() const { return FFrame.UseThemes(); }

// The colour shown by state.
TColor TRzDateTimePicker::ShownColor() const { return FFrame.StateColor(isEnabled(), FInControl, false); }

void TRzDateTimePicker::UpdateColors() {
  QPalette p = palette();
  p.setColor(QPalette::Base, ToQColor(ShownColor()));
  setPalette(p);
}

void TRzDateTimePicker::UpdateFrame(bool viaMouse, bool value) {
  if (DroppedDown()) return;
  (viaMouse ? FOverControl : FInControl) = value;
  if (FFlatButtons || FFrame.FrameHotTrack()) update();
  UpdateColors();
}

void TRzDateTimePicker::SetColor(TColor value) {
  FParentColor = false;
  FFrame.SetNormalColor(value);
  UpdateColors();
  update();
}

void TRzDateTimePicker::SetParentColor(bool value) {
  FParentColor = value;
  ParentColorChanged();
}

void TRzDateTimePicker::ParentColorChanged() {
  if (!FParentColor || !parentWidget()) return;
  FFrame.SetNormalColor(ParentWindowColor(this, Color()));
  UpdateColors();
  if (FFrame.FrameVisible()) update();
}

void TRzDateTimePicker::SetFocusColor(TColor value) {
  FFrame.SetFocusColor(value);
  UpdateColors();
}

void TRzDateTimePicker::SetDisabledColor(TColor value) {
  FFrame.SetDisabledColor(value);
  UpdateColors();
}

void TRzDateTimePicker::SetFlatButtons(bool value) {
  FFlatButtons = value;
  update();
}

void TRzDateTimePicker::SetFlatButtonColor(TColor value) {
  FFlatButtonColor = value;
  update();
}

void TRzDateTimePicker::SetFrameHotTrack(bool value) {
  if (FFrame.SetFrameHotTrack(value)) update();
}

// Setting the controller it has already takes its settings again.
void TRzDateTimePicker::SetFrameController(TRzFrameController* value) {
  if (value && value == FFrame.FrameController()) {
    value->RemoveControl(this);
    value->AddControl(this);
    return;
  }
  FFrame.SetFrameController(value);
}

TRect TRzDateTimePicker::FlatButtonRect() const {
  return {width() - ScrollBarWidth - 4, 0, width() - 2, height() - 2};
}

bool TRzDateTimePicker::PaintsFlatButton() const {
  return FFrame.FrameVisible() && !UseThemes() && HasDropDown() && FFlatButtons;
}

void TRzDateTimePicker::paintEvent(QPaintEvent* event) {
  QDateTimeEdit::paintEvent(event);
  if (!FFrame.FrameVisible() || UseThemes()) return;
  QPainter painter(this);
  TCanvas canvas(&painter);
  FFrame.PaintFrame(canvas, width(), height(), !FPaintingCopy && (FInControl || FOverControl), ShownColor());
  if (PaintsFlatButton()) DrawFlatButton(canvas);
}

void TRzDateTimePicker::PaintTo(TCanvas& canvas, int X, int Y) {
  QPainter& painter = canvas.Painter();
  const QScopedValueRollback copy(FPaintingCopy, true);
  painter.save();
  painter.setClipRect(QRect(X, Y, width(), height()), Qt::IntersectClip);
  render(&painter, QPoint(X, Y));
  painter.restore();
}

void TRzDateTimePicker::DrawFlatButton(TCanvas& canvas) {
  const TRect r = FlatButtonRect();
  const bool down = DroppedDown();
  QPoint tip(r.Left + ScrollBarWidth / 2, r.Top + height() / 2);
  if (FInControl || FOverControl) {
    TRect inner;
    if (FFlatButtonColor == clBtnFace)
      inner = DrawBevelLines(canvas, r, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1,
                             sdAllSides);
    else
      inner = DrawColorBorder(canvas, r, FFlatButtonColor, down ? fsStatus : fsPopup);
    canvas.FillRect(inner.ToQRect(), FFlatButtonColor);
    if (down) tip += QPoint(1, 1);
    canvas.Pen.Color = FFlatButtonColor;
  } else {
    const TColor color = isEnabled() ? FFrame.NormalColor() : FFrame.DisabledColor();
    canvas.FillRect(r.ToQRect(), color);
    tip.rx() -= 1;
    canvas.Pen.Color = color;
  }
  canvas.Brush.Color = isEnabled() ? clBlack : clBtnShadow;
  canvas.Brush.Style = bsSolid;
  const QPoint points[] = {tip, tip + QPoint(-5, -5), tip + QPoint(5, -5)};
  canvas.Polygon(points);
}

bool TRzDateTimePicker::DroppedDown() const { return FDropDown && FDropDown->isVisible(); }

bool TRzDateTimePicker::UpdateCalColors(int, TColor) {
  for (TRzMonthCalendar* calendar : FCalendars) calendar->ApplyColors(FInternalCalColors);
  return true;
}

void TRzDateTimePicker::DropDown() {
  if (DroppedDown() || !HasDropDown()) return;
  auto* popup = new QWidget(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  FDropDown = popup;
  auto* grid = new QGridLayout(popup);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(0);
  const int firstDay =
      FFirstDayOfWeek == dowLocaleDefault ? FormatSettings().FirstDayOfWeek : static_cast<int>(FFirstDayOfWeek);
  const QDate current = date();
  FCalendars.clear();
  // A drop-down closed goes later: one opened again meanwhile keeps its months.
  connect(popup, &QObject::destroyed, this, [this, popup] {
    if (FDropDown && FDropDown != popup) return;
    FCalendars.clear();
    update();
  });

  QFontMetrics metrics(font());
  const int weekColumn = FShowWeekNumbers ? metrics.horizontalAdvance(QStringLiteral(" 33   ")) : 0;
  QSize unit;
  for (int row = 0; row < FDropRows; ++row) {
    for (int col = 0; col < FDropColumns; ++col) {
      auto* calendar = new TRzMonthCalendar(popup);
      const int index = row * FDropColumns + col;
      calendar->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(firstDay + 1));
      calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
      if (unit.isEmpty()) unit = calendar->sizeHint();
      calendar->setVerticalHeaderFormat(FShowWeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                         : QCalendarWidget::NoVerticalHeader);
      calendar->ShowTodayCircle = FShowTodayCircle;
      if (FMinDate != 0) calendar->setMinimumDate(ToQDate(FMinDate));
      if (FMaxDate != 0) calendar->setMaximumDate(ToQDate(FMaxDate));
      const QDate page = current.addMonths(index);
      calendar->setCurrentPage(page.year(), page.month());
      if (index == 0) calendar->setSelectedDate(current);
      calendar->ApplyColors(FInternalCalColors);
      calendar->setFixedSize(unit.width() + weekColumn, unit.height());
      grid->addWidget(calendar, row, col);
      // Enter on the keyboard's day picks it as a click does.
      connect(calendar, &QCalendarWidget::activated, this, [this](QDate picked) {
        setDate(picked);
        CloseUp();
      });
      connect(calendar, &QCalendarWidget::clicked, this, [this](QDate picked) {
        // A day picked by the user is a change of the user.
        setDate(picked);
        CloseUp();
      });
      connect(calendar, &QCalendarWidget::currentPageChanged, this, [this, index](int year, int month) {
        const QDate shown(year, month, 1);
        for (size_t other = 0; other < FCalendars.size(); ++other) {
          const QDate page = shown.addMonths(static_cast<int>(other) - index);
          if (FCalendars[other]->yearShown() != page.year() || FCalendars[other]->monthShown() != page.month())
            FCalendars[other]->setCurrentPage(page.year(), page.month());
        }
      });
      FCalendars.push_back(calendar);
    }
  }
  int todayHeight = 0;
  if (FShowToday) {
    // The today line under the months picks today.
    auto* today = new QPushButton(QStringLiteral("Today: ") + DateToStr(rz::Today()), popup);
    today->setFlat(true);
    today->setObjectName(QStringLiteral("today"));
    todayHeight = today->sizeHint().height();
    grid->addWidget(today, FDropRows, 0, 1, FDropColumns, Qt::AlignLeft);
    connect(today, &QPushButton::clicked, this, [this] {
      setDate(ToQDate(rz::Today()));
      CloseUp();
    });
  }
  popup->resize(FDropColumns * (unit.width() + 4 + weekColumn), FDropRows * unit.height() + todayHeight);
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* screen = QGuiApplication::screenAt(at)) {
    const QRect work = screen->availableGeometry();
    if (at.x() + popup->width() > work.right() + 1) at.setX(work.right() + 1 - popup->width());
    if (at.y() + popup->height() > work.bottom() + 1) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
    at.setX(std::max(at.x(), work.left()));
    at.setY(std::max(at.y(), work.top()));
  }
  popup->move(at);
  popup->show();
  // The drop-down takes the keyboard: arrows move the day, Enter picks it, Esc closes.
  if (!FCalendars.empty()) FCalendars.front()->setFocus(Qt::PopupFocusReason);
  update();
}

void TRzDateTimePicker::CloseUp() {
  if (FDropDown) FDropDown->close();
}

void TRzDateTimePicker::focusInEvent(QFocusEvent* event) {
  FTypedTo = -1;
  FMovedOn = false;
  FPendingDay = 0;
  FDayTyped.clear();
  QDateTimeEdit::focusInEvent(event);
  UpdateFrame(false, true);
}

void TRzDateTimePicker::focusOutEvent(QFocusEvent* event) {
  FPendingDay = 0;
  QDateTimeEdit::focusOutEvent(event);
  UpdateFrame(false, false);
}

void TRzDateTimePicker::enterEvent(QEnterEvent* event) {
  QDateTimeEdit::enterEvent(event);
  UpdateFrame(true, true);
}

void TRzDateTimePicker::leaveEvent(QEvent* event) {
  QDateTimeEdit::leaveEvent(event);
  UpdateFrame(true, false);
}

void TRzDateTimePicker::changeEvent(QEvent* event) {
  QDateTimeEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    UpdateColors();
    update();
  }
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

void TRzDateTimePicker::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if (HasDropDown() &&
      ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) || (event->key() == Qt::Key_F4 && mods == 0))) {
    DropDown();
    event->accept();
    return;
  }
  // The picker edits a whole field at a time: a digit or letter typed anywhere but right after the
  // previous typed one starts the field under the caret afresh, as on a selected field. The edit
  // underneath would insert it before the field's digits, refuse the over-long field and go on to the
  // next one, so "12:34" typed before the hour gave 00:34.
  QLineEdit* edit = lineEdit();
  const QString typed = KeyPrintableText(event);
  const bool fieldChar = typed.size() == 1 && typed[0].isLetterOrNumber();
  if (fieldChar && edit->hasSelectedText()) {
    // Typing over a selection of more than one field (all of it, or dragged over several) types over
    // the first field it touches, field by field from there; the edit would refuse a digit that
    // replaces the whole text, or put it in the last field.
    edit->setCursorPosition(edit->selectionStart());
    FTypedTo = -1;
  }
  if (fieldChar && !edit->hasSelectedText() && edit->cursorPosition() != FTypedTo &&
      currentSection() != QDateTimeEdit::NoSection)
    setSelectedSection(currentSection());
  // A field filled by its last digit has moved on by itself: the separator typed after it belongs to
  // the field just left, and must not skip the one the caret came to ("15 mar" is not June).
  if (FMovedOn && typed.size() == 1 && typed[0].isPrint() && !typed[0].isLetterOrNumber()) {
    FMovedOn = false;
    event->accept();
    return;
  }
  const QDateTimeEdit::Section before = currentSection();
  const bool steps = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
                     event->key() == Qt::Key_PageDown;
  // A key that edits or steps forgets the day typed before it: a control character (Backspace, Ctrl+V), Delete.
  const QChar control = KeyTypedChar(event);
  if ((!control.isNull() && control.unicode() < 32) || event->key() == Qt::Key_Delete || steps) FPendingDay = 0;
  if (fieldChar && typed[0].isDigit() && before == QDateTimeEdit::DaySection) {
    TypeDayDigit(typed[0]);
    event->accept();
    return;
  }
  const QDate shownBefore = date();
  {
    QKeyEvent asTyped = KeyEventAsTyped(*event);
    QDateTimeEdit::keyPressEvent(&asTyped);
    event->setAccepted(asTyped.isAccepted());
  }
  FTypedTo = fieldChar && !edit->hasSelectedText() ? edit->cursorPosition() : -1;
  FMovedOn = fieldChar && currentSection() != before;
  // A month or year typed after a day takes that day, as far as it has it: a day cut by a month typed
  // on the way ("29" over February of another year) comes back with the year that has it.
  if (FPendingDay > 0 && fieldChar && date() != shownBefore &&
      (before == QDateTimeEdit::MonthSection || before == QDateTimeEdit::YearSection)) {
    const QDate typedMonth = date();
    const QDate wanted(typedMonth.year(), typedMonth.month(), std::min(FPendingDay, typedMonth.daysInMonth()));
    if (wanted != typedMonth) {
      const bool selected = edit->hasSelectedText();
      const QDateTimeEdit::Section section = currentSection();
      setDate(wanted);
      // The day may have grown by a digit: the caret keeps to its field.
      setSelectedSection(section);
      if (!selected) {
        edit->setCursorPosition(edit->selectionEnd());
        if (FTypedTo >= 0) FTypedTo = edit->cursorPosition();
      }
    }
  }
}

// The day field takes its digits here rather than in the edit, which judges them by the month shown:
// over June it cut "31" to 30, over February it went on to the month after "3". A day is whole after
// two digits or after one that no day of any month continues (4 to 9); one the shown month lacks
// shows the month's last day. The day typed waits for the month and year typed after it.
void TRzDateTimePicker::TypeDayDigit(QChar Digit) {
  QLineEdit* edit = lineEdit();
  const bool fresh = edit->hasSelectedText() || FDayTyped.isEmpty() || FDayTyped.size() >= 2;
  const QString digits = (fresh ? QString() : FDayTyped) + Digit;
  const int value = digits.toInt();
  if (value > 31 || (digits.size() == 2 && value == 0)) return;  // no day of any month: refused
  FDayTyped = digits;
  const QDate shown = date();
  if (value > 0) {
    FPendingDay = value;
    const QDate typedDay(shown.year(), shown.month(), std::min(value, shown.daysInMonth()));
    if (typedDay != shown) setDate(typedDay);
  }
  const bool whole = digits.size() == 2 || value > 3;
  const int index = currentSectionIndex();
  if (whole && index + 1 < sectionCount()) {
    setSelectedSection(sectionAt(index + 1));
    FDayTyped.clear();
    FTypedTo = -1;
    FMovedOn = true;  // flag: how the last digit left the day, set on one branch and cleared on the other
  } else {
    setSelectedSection(QDateTimeEdit::DaySection);
    edit->setCursorPosition(edit->selectionEnd());
    FTypedTo = edit->cursorPosition();
    FMovedOn = false;
    if (whole) FDayTyped.clear();
  }
}

void TRzDateTimePicker::mousePressEvent(QMouseEvent* event) {
  FTypedTo = -1;
  FMovedOn = false;
  FPendingDay = 0;
  FDayTyped.clear();
  if (HasDropDown() && event->button() == Qt::LeftButton &&
      event->position().x() >= width() - ScrollBarWidth - 4) {
    DropDown();
    event->accept();
    return;
  }
  QDateTimeEdit::mousePressEvent(event);
}

}  // namespace tavrino::rz
