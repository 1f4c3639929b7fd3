/*
 * Lets the user pick a time of day on a drawn clock face: the left button sets the hour, the right
 * button the minute, and AM, PM and Set areas sit below. CalcLayout derives the areas from the
 * current size and font, and painting, mouse handling and the hint call it before they use them.
 * Mouse, keyboard and accelerator changes of the time end in SetTime, which keeps whole minutes in
 * FTime, updates FTimeIsPM and calls OnChange. OnSetTime follows only when a button is released on
 * the clock, so a drag reports many changes but one final choice.
 */
#include "controls/composite/timepicker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <cmath>
#include <numbers>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/glyphs.h"
#include "controls/base/texthelpers.h"
#include "controls/composite/calendar.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"
#include "platform/base/keychar.h"

namespace tavrino::rz {
namespace {

constexpr double kPi = std::numbers::pi;

// The run-time library's Round: halves go to the even neighbour.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Seconds and milliseconds are decoded and dropped, as the control works in whole minutes.
void HourMinuteOf(TDateTime time, int& hour, int& minute) {
  int second, ms;
  DecodeTime(time, hour, minute, second, ms);
}

}  // namespace

TColor TRzClockFaceColors::GetColor(int index) const {
  // Five colours are held, so an index outside 0 to 4 reads as clNone, and SetColor ignores it.
  return index >= 0 && index < 5 ? FColors[static_cast<size_t>(index)] : clNone;
}

void TRzClockFaceColors::SetColor(int index, TColor value) {
  if (index < 0 || index >= 5) return;
  FColors[static_cast<size_t>(index)] = value;
  if (FTimePicker) FTimePicker->update();
}

void TRzClockFaceColors::Assign(const TRzClockFaceColors& source) {
  // Copies through SetColor, so this object's own picker is repainted; the link to the picker is
  // not copied.
  for (int i = 0; i < 5; ++i) SetColor(i, source.GetColor(i));
}

TRzTimePicker::TRzTimePicker(QWidget* parent) : TRzCustomPanel(parent), FClockFaceColors(this) {
  SetColor(clWindow);
  SetFlatColorAdjustment(0);
  SetBorderOuter(fsLowered);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves would arrive only while a button is held, and the hint could not
  // follow the pointer.
  setMouseTracking(true);
  resize(160, 190);
  FTimer = std::make_unique<TTimer>();
  FTimer->SetEnabled(false);
  FTimer->SetInterval(1000);
  // Checks once a second while the hint shows, so it also goes away when the pointer has left
  // without a leave event.
  FTimer->OnTimer = [this] {
    if (!underMouse() || !InClock(FMousePos)) HideHint();
  };
  Measure();
}

// The hint label is created without a parent, so nothing else in Qt's object tree deletes it; it
// may still be null.
TRzTimePicker::~TRzTimePicker() { delete FHintWnd; }

void TRzTimePicker::SetIsPopup(bool value) {
  FIsPopup = value;
  // Without click focus a press leaves the focus where it is; Tab still reaches the control.
  setFocusPolicy(value ? Qt::TabFocus : Qt::StrongFocus);
}

QString TRzTimePicker::CaptionOrDefault(const QString& caption, const char* fallback) const {
  // Without a caption of its own the button speaks the application's language.
  return caption.isEmpty() ? QCoreApplication::translate("TRzTimePicker", fallback) : caption;
}

// Takes the size of a "0" in the current font as the unit for the whole control and resizes to
// fit. Each change of font, language or caption comes through here, so it replaces a size set from
// outside.
void TRzTimePicker::Measure() {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  const QSize zero = canvas->TextExtent(QStringLiteral("0"));
  FCharSize = {zero.width(), zero.height()};
  resize(CanAutoSize());
  update();
}

QSize TRzTimePicker::CanAutoSize() const {
  const QPoint c = FCharSize;
  const QString set = CaptionOrDefault(FCaptionSet, "Set");
  // The wider of two needs wins. With a 7 by 15 character, "Set" needs 12 * 7 + 14 * 5 = 154, less
  // than 13 * 7 + 78 = 169, so the width is 169 and the height 218; a ten-letter caption needs 252
  // and widens the control.
  const int w = std::max(13 * c.x() + 78, static_cast<int>(12 * c.x() + 2 * c.x() * (set.size() + 2)));
  return {w, 14 * c.y() + 8};
}

void TRzTimePicker::AdjustClientRect(TRect& rect) const {
  TRzCustomPanel::AdjustClientRect(rect);
  AdjustRectForBorders(rect, false);
}

void TRzTimePicker::CalcLayout() {
  TRect r = GetClientRect();
  AdjustClientRect(r);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  // One text line plus 4 pixels serves as the height of the time strip and of the bottom row.
  const int h = FontLineHeight(canvas->Font) + 4;
  const int w = width(), ht = height();
  FTimeRect = r;
  FTimeRect.Bottom = FShowTime ? h : r.Top;
  // The extra 14 pixels are where Paint puts the 13-pixel radio glyph, ahead of the text.
  const int amWidth = canvas->TextWidth(CaptionOrDefault(FCaptionAM, "AM")) + 14;
  const int pmWidth = canvas->TextWidth(CaptionOrDefault(FCaptionPM, "PM")) + 14;
  FAMRect = {5, ht - h - 5, 5 + amWidth, ht - 5};
  FPMRect = {FAMRect.Right + 5, FAMRect.Top, FAMRect.Right + 5 + pmWidth, FAMRect.Bottom};
  // The Set area starts a third of the way into the space right of PM: with width 169 and PM
  // ending at 90 it runs from 90 + 74 / 3 = 114 to 164. It is computed even when the button is not
  // shown.
  FSetRect = {(w - 5 - FPMRect.Right) / 3 + FPMRect.Right, FPMRect.Top, w - 5, FPMRect.Bottom};
  // The clock gets what lies between the strip and the bottom row. At 169 by 218 with h = 19 and
  // the time shown, free is 194 - 19 - 10 = 165, the centre (84, 104) and the radius min(79, 82) =
  // 79. In a control too low for a face the rectangle comes out empty or inverted, and InClock
  // then accepts no point.
  const int free = FAMRect.Top - FTimeRect.Bottom - 10;
  FClockCenter = {(w - 10) / 2 + 5, FTimeRect.Bottom + 3 + free / 2};
  FRadius = std::min((w - 10) / 2, free / 2);
  FClockRect = {FClockCenter.x() - FRadius, FClockCenter.y() - FRadius, FClockCenter.x() + FRadius,
                FClockCenter.y() + FRadius};
}

// Angles are in radians from three o'clock and grow clockwise, because y runs downward. Callers
// therefore subtract a quarter turn to start at twelve.
QPoint TRzTimePicker::PointAt(double angle, double radius) const {
  return FClockCenter + QPoint(RoundHalfEven(radius * std::cos(angle)), RoundHalfEven(radius * std::sin(angle)));
}

int TRzTimePicker::HourAt(QPoint p) const {
  const int dx = p.x() - FClockCenter.x(), dy = p.y() - FClockCenter.y();
  // Decided apart so that the centre itself counts as twelve; atan2(0, 0) would make it three.
  if (dx == 0) return dy <= 0 ? 12 : 6;
  double angle = std::atan2(dy, dx);
  if (angle < 0) angle += 2 * kPi;
  // Turned by 60 degrees, hour h lies at (h - 1) * 30 degrees and owns 15 degrees to either side.
  // A point straight right of the centre turns from 0 to 60, fails the limits 15 and 45 and passes
  // 75, which gives 3.
  angle += kPi / 3;
  if (angle > 2 * kPi) angle -= 2 * kPi;
  for (int h = 1; h <= 12; ++h)
    if (angle < h * kPi / 6 - kPi / 12) return h;
  // What is left is the half of one o'clock's 30 degrees before its position (the turned angle wrapped
  // past a full turn), not twelve o'clock, whose sector the loop has already covered.
  return 1;
}

int TRzTimePicker::MinuteAt(QPoint p, bool restrict) const {
  const int dx = p.x() - FClockCenter.x(), dy = p.y() - FClockCenter.y();
  int minute = 0;
  if (dx == 0) {
    minute = dy <= 0 ? 0 : 30;
  } else {
    double angle = std::atan2(dy, dx);
    if (angle < 0) angle += 2 * kPi;
    // Turned by 90 degrees, minute m lies at m * 6 degrees. Straight right becomes 90, first below
    // the limit 93 at m = 16, so the result is 15. From 357 degrees on no limit matches and minute
    // keeps its initial 0.
    angle += kPi / 2;
    if (angle > 2 * kPi) angle -= 2 * kPi;
    for (int m = 1; m <= 60; ++m) {
      if (angle < m * kPi / 30 - kPi / 60) {
        minute = m - 1;
        break;
      }
    }
  }
  if (restrict) {
    // Rounds to the nearest step: with 15, minute 22 gives 1.47, so 15, while 53 gives 3.53, so
    // 60, which wraps to 0 without touching the hour. The step must not be zero, since 60 / step
    // is an integer division.
    const int step = FRestrictMinutesBy;
    minute = step * RoundHalfEven(minute / 60.0 * (60 / step));
    if (minute >= 60) minute = 0;
  }
  return minute;
}

bool TRzTimePicker::InClock(QPoint p) const {
  // Tests the square around the face, not the circle, so its corners count too. The right and
  // bottom edges lie outside.
  return p.x() >= FClockRect.Left && p.x() < FClockRect.Right && p.y() >= FClockRect.Top && p.y() < FClockRect.Bottom;
}

// Reduces the value to a time of day in whole minutes, so 14:35:50 on some date becomes 14:35. An
// equal time ends here without OnChange unless FForceUpdate is set.
void TRzTimePicker::SetTime(TDateTime value) {
  int hour, minute;
  HourMinuteOf(TimeOf(value), hour, minute);
  const TDateTime time = EncodeTime(hour, minute, 0, 0);
  if (!FForceUpdate && time == FTime) return;
  // Both fields are set before Change, so a handler reads the new time.
  FTime = time;
  FTimeIsPM = hour > 11;
  // A handler may delete the picker or throw. The new time stands either way, so the face is
  // repainted on both paths if the picker still exists.
  const QPointer<TRzTimePicker> alive(this);
  try {
    Change();
  } catch (...) {
    if (alive) update();
    throw;
  }
  if (alive) update();
}

// Adding to today's date keeps the sum positive when it steps back past midnight: 00:30 less an
// hour is yesterday 23:30, and TimeOf leaves 23:30. Forward, 23:30 plus an hour gives 00:30.
void TRzTimePicker::AdjustHour(int delta) { SetTime(TimeOf(rz::Today() + FTime + delta / 24.0)); }

void TRzTimePicker::AdjustMinute(int delta) { SetTime(TimeOf(rz::Today() + FTime + delta / 1440.0)); }

// Takes an hour as read off the dial and stays in the current half of the day: 3 becomes 15 in the
// afternoon, and 12 becomes 0 in the morning but stays 12 in the afternoon. An hour from 13 up is
// taken as it is, which turns a morning time into an afternoon one.
void TRzTimePicker::SetHour(int hour) {
  if (FTimeIsPM && hour < 12)
    hour += 12;
  else if (!FTimeIsPM && hour == 12)
    hour = 0;
  int oldHour, minute;
  HourMinuteOf(FTime, oldHour, minute);
  SetTime(EncodeTime(hour, minute, 0, 0));
}

// Keeps the hour; a hand that passes the top of the dial is carried over by mouseMoveEvent before
// it calls this.
void TRzTimePicker::SetMinute(int minute) {
  int hour, oldMinute;
  HourMinuteOf(FTime, hour, oldMinute);
  SetTime(EncodeTime(hour, minute, 0, 0));
}

void TRzTimePicker::SelectAM() {
  // Moves by twelve hours, so 14:20 becomes 02:20. When the time is already in the morning nothing
  // changes and no OnChange is sent.
  if (FTimeIsPM) AdjustHour(-12);
}

void TRzTimePicker::SelectPM() {
  if (!FTimeIsPM) AdjustHour(12);
}

void TRzTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TRzTimePicker::SetBtnClick() {
  if (OnSetBtnClick) OnSetBtnClick(this);
}

void TRzTimePicker::SetFormat(const QString& value) {
  if (value == FFormat) return;
  FFormat = value;
  update();
}

void TRzTimePicker::SetCaptionAM(const QString& value) {
  if (value == FCaptionAM) return;
  FCaptionAM = value;
  Measure();
  UpdateAccelerators();
}

void TRzTimePicker::SetCaptionPM(const QString& value) {
  if (value == FCaptionPM) return;
  FCaptionPM = value;
  Measure();
  UpdateAccelerators();
}

void TRzTimePicker::SetCaptionSet(const QString& value) {
  if (value == FCaptionSet) return;
  FCaptionSet = value;
  Measure();
  UpdateAccelerators();
}

// The captions' accelerators work from anywhere in the window, as a button's do.
void TRzTimePicker::UpdateAccelerators() {
  // The order AM, PM, Set fixes which slot of FShortcutIds event() matches to which action. Only
  // the captions' own text is searched, so an empty caption, drawn with its default, gets no
  // accelerator, and its slot holds 0.
  const QString* captions[] = {&FCaptionAM, &FCaptionPM, &FCaptionSet};
  for (size_t i = 0; i < FShortcutIds.size(); ++i) {
    // The old grab is released first, or the former key would keep reaching the control.
    if (FShortcutIds[i]) releaseShortcut(FShortcutIds[i]);
    const QKeySequence mnemonic = QKeySequence::mnemonic(*captions[i]);
    FShortcutIds[i] = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
  }
}

bool TRzTimePicker::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    // Slots without an accelerator hold 0, hence the test of id before each comparison. A disabled
    // picker still consumes the shortcut but does nothing with it.
    const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
    if (id && id == FShortcutIds[0]) {
      if (isEnabled()) SelectAM();
      return true;
    }
    if (id && id == FShortcutIds[1]) {
      if (isEnabled()) SelectPM();
      return true;
    }
    if (id && id == FShortcutIds[2]) {
      if (isEnabled()) SetBtnClick();
      return true;
    }
  }
  return TRzCustomPanel::event(event);
}

void TRzTimePicker::SetButtonColor(TColor value) {
  if (value == FButtonColor) return;
  FButtonColor = value;
  update();
}

void TRzTimePicker::SetButtonFontColor(TColor value) {
  if (value == FButtonFontColor) return;
  FButtonFontColor = value;
  update();
}

void TRzTimePicker::SetShowSetButton(bool value) {
  if (value == FShowSetButton) return;
  FShowSetButton = value;
  update();
}

void TRzTimePicker::SetShowTime(bool value) {
  if (value == FShowTime) return;
  // The clock grows or shrinks with the strip at the next CalcLayout, which the repaint runs.
  FShowTime = value;
  update();
}

void TRzTimePicker::SetThemeAware(bool value) {
  if (value == FThemeAware) return;
  FThemeAware = value;
  update();
}

void TRzTimePicker::Paint(TCanvas& canvas) {
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  TRzCustomPanel::Paint(canvas);
  CalcLayout();
  canvas.Font = ControlCanvasFont(this);
  const bool flat = IsFlatBorder(BorderOuter());
  if (FShowTime) {
    TRect strip = FTimeRect;
    // The border call returns the rectangle that is left for the fill, while the text below is
    // centred in the full strip.
    if (!flat) strip = DrawStyledBorder(canvas, strip, fsPopup);
    canvas.FillRect(strip.ToQRect(), FButtonColor);
    canvas.Font.Color = FButtonFontColor;
    canvas.Brush.Style = bsClear;
    DrawCenteredText(canvas, FormatDateTime(FFormat.isEmpty() ? QStringLiteral("h:mm ampm") : FFormat, FTime),
                     FTimeRect);
    canvas.Brush.Style = bsSolid;
  }
  DrawClockFace(canvas, FClockRect, FClockCenter, FRadius);

  canvas.Pen.Color = FlatColor();
  canvas.MoveTo(5, FAMRect.Top - 5);
  canvas.LineTo(width() - 5, FAMRect.Top - 5);

  // Set afresh because DrawClockFace leaves its own font height and colour on the canvas.
  canvas.Font = ControlCanvasFont(this);
  TGlyphColors colors;
  colors.FrameColor = FlatColor();
  colors.TickColor = clHighlight;
  colors.FillColor = clWindow;
  auto item = [&](const TRect& r, const QString& caption, bool checked) {
    // Centres the 13-pixel glyph: a row 19 high leaves 3 pixels above it.
    const int top = r.Top + (r.Height() - 13) / 2;
    DrawRadioGlyph(canvas, {r.Left, top, r.Left + 13, top + 13}, checked, isEnabled() ? dsNormal : dsDisabled,
                   false, htsInterior, colors, Color(), false, clNone);
    canvas.Font.Color = isEnabled() ? ControlCanvasFont(this).Color : clGrayText;
    canvas.Brush.Style = bsClear;
    QRect text = RectLTRB(r.Left + 14, r.Top, r.Right, r.Bottom);
    canvas.DrawText(caption, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    canvas.Brush.Style = bsSolid;
  };
  item(FAMRect, CaptionOrDefault(FCaptionAM, "AM"), !FTimeIsPM);
  item(FPMRect, CaptionOrDefault(FCaptionPM, "PM"), FTimeIsPM);
  if (FShowSetButton)
    DrawPopupButton(canvas, FSetRect, CaptionOrDefault(FCaptionSet, "Set"), FThemeAware,
                    FPressingLeft && FMouseOverSet, flat, FButtonFontColor, FButtonColor);
}

// Sizes everything as a share of the radius, so the face scales with the control. At radius 79 the
// numerals are 16 pixels high, the ticks lie 73 from the centre, and an hour tick is a square of 2
// * 2 + 1 = 5 pixels.
void TRzTimePicker::DrawClockFace(TCanvas& canvas, const TRect& rect, QPoint center, int radius) {
  const TColor face = FClockFaceColors.GetColor(TRzClockFaceColors::Face);
  // The outline is the only focus mark on the face, which is why focus changes repaint the
  // control.
  canvas.Pen.Color = hasFocus() ? DarkenColor(face, 40) : face;
  canvas.Brush.Color = face;
  canvas.Brush.Style = bsSolid;
  canvas.Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom);
  canvas.Font.Style = fsBold;
  canvas.Font.Height = -RoundHalfEven(0.2 * radius);
  canvas.Font.Color = FClockFaceColors.GetColor(TRzClockFaceColors::Numbers);

  const uint32_t oldAlign = canvas.State.TextAlign;
  // With centred alignment the x given to TextOut is the middle of the numeral; y is raised by
  // half the text height to centre it vertically.
  canvas.State.TextAlign = TA_CENTER;
  canvas.Brush.Style = bsClear;
  const int half = canvas.TextHeight(QStringLiteral("0")) / 2;
  for (int h = 1; h <= 12; ++h) {
    const QPoint p = PointAt(h * kPi / 6 - kPi / 2, RoundHalfEven(0.75 * radius));
    canvas.TextOut(p.x(), p.y() - half, QString::number(h));
  }
  canvas.Brush.Style = bsSolid;

  const int tickRadius = RoundHalfEven(0.92 * radius), s = RoundHalfEven(0.02 * radius);
  for (int m = 1; m <= 60; ++m) {
    const QPoint p = PointAt(m * kPi / 30 - kPi / 2, tickRadius);
    if (m % 5 == 0)
      canvas.FillRect(RectLTRB(p.x() - s, p.y() - s, p.x() + s + 1, p.y() + s + 1),
                      FClockFaceColors.GetColor(TRzClockFaceColors::HourTicks));
    else
      canvas.SetPixel(p.x(), p.y(), FClockFaceColors.GetColor(TRzClockFaceColors::MinuteTicks));
  }

  int hour, minute;
  HourMinuteOf(FTime, hour, minute);
  // Midnight stays 0, which gives the same angle as 12.
  if (hour > 12) hour -= 12;
  const TColor hands = FClockFaceColors.GetColor(TRzClockFaceColors::Hands);
  canvas.Pen.Color = hands;
  canvas.Brush.Color = hands;
  // Each hand is a four-cornered shape: from the centre out to a short base, widened by side to
  // both sides, and on to the tip.
  auto hand = [&](double angle, double baseShare, double tipShare) {
    const int sideRadius = RoundHalfEven(0.04 * radius);
    const QPoint side(RoundHalfEven(sideRadius * std::cos(angle + kPi / 2)),
                      RoundHalfEven(sideRadius * std::sin(angle + kPi / 2)));
    const QPoint base = PointAt(angle, baseShare * radius);
    const QPoint points[] = {center, base - side, PointAt(angle, tipShare * radius), base + side};
    canvas.Polygon(points);
  };
  hand(minute * kPi / 30 - kPi / 2, 0.25, 0.80);
  // The hour hand advances half a degree per minute: at 3:30 it stands 15 degrees past the three.
  hand(hour * kPi / 6 + minute * kPi / 360 - kPi / 2, 0.15, 0.50);
  canvas.State.TextAlign = oldAlign;
  canvas.Font.Style = 0;
}

void TRzTimePicker::mousePressEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  // As a popup the picker leaves the focus with whoever has it.
  if (!FIsPopup) setFocus(Qt::MouseFocusReason);
  CalcLayout();
  const QPoint p = FMousePos;
  auto inside = [&](const TRect& r) {
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
  };
  if (event->button() == Qt::LeftButton) {
    // The flags record where the press began; the release acts only if it ends in the same area.
    FPressingLeft = true;
    if (inside(FAMRect)) {
      FMouseOverAM = true;
    } else if (inside(FPMRect)) {
      FMouseOverPM = true;
    } else if (FShowSetButton && inside(FSetRect)) {
      FMouseOverSet = true;
    } else if (InClock(p)) {
      FMouseOverClock = true;
      SetHour(HourAt(p));
    }
  } else if (event->button() == Qt::RightButton && InClock(p)) {
    FPressingRight = true;
    FMouseOverClock = true;
    // Ctrl restricts the minutes for one press even when FRestrictMinutes is off. FLastMinute is
    // the starting point for finding a pass over the top during the drag.
    FLastMinute = MinuteAt(p, FRestrictMinutes || (event->modifiers() & Qt::ControlModifier));
    SetMinute(FLastMinute);
  }
  update();
}

void TRzTimePicker::mouseMoveEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  UpdateHint(FMousePos);
  CalcLayout();
  const QPoint p = FMousePos;
  if (!InClock(p)) return;
  // A left drag turns the hour only if it began on the clock, so sliding in from the AM area
  // changes nothing.
  if (FPressingLeft && FMouseOverClock) {
    SetHour(HourAt(p));
  } else if (FPressingRight) {
    const int minute = MinuteAt(p, FRestrictMinutes || (event->modifiers() & Qt::ControlModifier));
    // The hour turns only where the hand passes the top of the face; a move across the half hour at the
    // bottom is no wrap.
    if (minute < 30 && FLastMinute > 30 && FLastMinute - minute > 30)
      AdjustHour(1);
    else if (minute > 30 && FLastMinute < 30 && minute - FLastMinute > 30)
      AdjustHour(-1);
    // The hour has been turned first: dragging from 10:58 to minute 2 gives 11:58 and then 11:02.
    SetMinute(minute);
    FLastMinute = minute;
  }
}

void TRzTimePicker::mouseReleaseEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  CalcLayout();
  const QPoint p = FMousePos;
  auto inside = [&](const TRect& r) {
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
  };
  const bool restrict = FRestrictMinutes || (event->modifiers() & Qt::ControlModifier);
  // Copied and cleared before any handler runs, so code called from there finds no press in
  // progress. Releasing either button ends both presses.
  const bool am = FMouseOverAM, pm = FMouseOverPM, set = FMouseOverSet, clock = FMouseOverClock;
  const bool left = event->button() == Qt::LeftButton && FPressingLeft;
  const bool right = event->button() == Qt::RightButton && FPressingRight;
  FPressingLeft = FPressingRight = false;
  FMouseOverAM = FMouseOverPM = FMouseOverSet = FMouseOverClock = false;
  update();
  if (left) {
    if (am && inside(FAMRect)) {
      SelectAM();
    } else if (pm && inside(FPMRect)) {
      SelectPM();
    } else if (set && inside(FSetRect)) {
      SetBtnClick();
    } else if (clock && InClock(p)) {
      SetHour(HourAt(p));
      if (OnSetTime) OnSetTime(this);
    }
  } else if (right && InClock(p)) {
    // Sets the minute only; the hour was carried during the moves.
    SetMinute(MinuteAt(p, restrict));
    if (OnSetTime) OnSetTime(this);
  }
}

QString TRzTimePicker::HowToUseText() const {
  if (!FHowToUseMsg.isEmpty()) return FHowToUseMsg;
  return QStringLiteral("Left-click to set Hour\nRight-click to set Minute\n    Ctrl key restricts to %1 minutes")
      .arg(FRestrictMinutesBy);
}

bool TRzTimePicker::HintShowing() const { return FHintWnd && FHintWnd->isVisible(); }

void TRzTimePicker::UpdateHint(QPoint p) {
  CalcLayout();
  // Only while the application is in the foreground: one of its windows is active.
  if (FShowHowToUseHint && InClock(p) && QApplication::activeWindow()) {
    if (!FHintWnd) {
      FHintWnd = new QLabel(nullptr, Qt::ToolTip);
      // Showing the hint must not take activation from the picker's window.
      FHintWnd->setAttribute(Qt::WA_ShowWithoutActivating);
      FHintWnd->setForegroundRole(QPalette::ToolTipText);
      FHintWnd->setBackgroundRole(QPalette::ToolTipBase);
      FHintWnd->setAutoFillBackground(true);
      FHintWnd->setMargin(2);
    }
    FHintWnd->setText(HowToUseText());
    FHintWnd->adjustSize();
    const QPoint at = mapToGlobal(QPoint(0, height()));
    // Runs on every mouse move, so the label is moved and shown only when it is hidden or the
    // control has shifted.
    if (!FHintWnd->isVisible() || FHintWnd->pos() != at) {
      FHintWnd->move(at);
      FHintWnd->show();
    }
    FTimer->SetEnabled(true);
  } else {
    HideHint();
  }
}

void TRzTimePicker::HideHint() {
  // The timer is needed only while the hint shows; UpdateHint starts it again.
  FTimer->SetEnabled(false);
  if (FHintWnd) FHintWnd->hide();
  update();
}

void TRzTimePicker::enterEvent(QEnterEvent* event) {
  TRzCustomPanel::enterEvent(event);
  FMousePos = event->position().toPoint();
  UpdateHint(FMousePos);
}

void TRzTimePicker::leaveEvent(QEvent* event) {
  TRzCustomPanel::leaveEvent(event);
  HideHint();
}

void TRzTimePicker::keyPressEvent(QKeyEvent* event) {
  // Once the control has the focus the bare letter of a caption is matched here, beside the
  // window-wide shortcuts of UpdateAccelerators.
  const QChar typed = KeyAcceleratorChar(event).toUpper();
  if (isEnabled() && !typed.isNull()) {
    if (typed == AcceleratorOf(FCaptionAM)) return SelectAM();
    if (typed == AcceleratorOf(FCaptionPM)) return SelectPM();
    if (typed == AcceleratorOf(FCaptionSet)) return SetBtnClick();
  }
  switch (event->key()) {
    // The keys wrap around midnight through AdjustHour and AdjustMinute; unlike a release on the
    // clock they send no OnSetTime.
    case Qt::Key_PageUp: AdjustHour(1); break;
    case Qt::Key_PageDown: AdjustHour(-1); break;
    case Qt::Key_Up: AdjustMinute(1); break;
    case Qt::Key_Down: AdjustMinute(-1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter belongs to the window's default button first, then to the Set button; otherwise it goes on.
      if (WindowTakesEnter(this) || !FShowSetButton) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
      }
      SetBtnClick();
      break;
    default: TRzCustomPanel::keyPressEvent(event); break;
  }
}

void TRzTimePicker::focusInEvent(QFocusEvent* event) {
  TRzCustomPanel::focusInEvent(event);
  update();
}

void TRzTimePicker::focusOutEvent(QFocusEvent* event) {
  TRzCustomPanel::focusOutEvent(event);
  update();
}

void TRzTimePicker::changeEvent(QEvent* event) {
  TRzCustomPanel::changeEvent(event);
  // A new language can change the width of the translated default captions, so it needs measuring
  // just as a new font does.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) Measure();
}

}  // namespace tavrino::rz
