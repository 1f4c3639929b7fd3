/*
 * Paints a push button and turns keys and focus changes into clicks, latched states and dialog
 * results. A completed press goes through ClickCompleted, which latches a grouped button and then
 * runs Click; Enter and Escape arrive from an event filter on the window, pass DialogKey and go
 * straight to Click, without latching. FocusChanged keeps FActive in step with the application's
 * focus, and SetDown keeps a group in step through NotifyGroup. Pressed and Paint read FState,
 * FShowDownVersion and FActive. A click handler may free the button, so code that runs after Click
 * holds a QPointer or touches no member.
 */
#include "controls/widgets/button.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// Enter and Escape that no control of a window took are offered to its buttons, in the order of the
// window's tree, until one clicks.
class DialogKeys : public QObject {
 public:
  // Parented to the window, the filter is freed with it; the object name is what lets Attach find
  // it again.
  explicit DialogKeys(QWidget* window) : QObject(window) {
    setObjectName(Name());
    window->installEventFilter(this);
  }

  // Keeps one filter per window however often buttons are shown. Only direct children are
  // searched, because a dialog owned by this window carries a filter of its own deeper in the same
  // tree.
  static void Attach(QWidget* window) {
    if (window && !window->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly)) new DialogKeys(window);
  }
  static QString Name() { return QStringLiteral("TRzDialogKeys"); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt hands an unaccepted key press from child to parent up to the window, so a press that
    // reaches the window itself is one its controls left.
    if (event->type() != QEvent::KeyPress || watched != parent()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape) return false;
    // The search also descends into owned dialogs, hence the test of window(). The loop ends at
    // the first click, which may have freed the buttons still in the list or the window itself.
    for (TRzButton* button : static_cast<QWidget*>(parent())->findChildren<TRzButton*>())
      if (button->window() == parent() && button->DialogKey(key->key(), key->modifiers())) return true;
    return false;
  }
};

// Runs at the end of a scope, also when it is left by an exception.
template <class F>
struct Finally {
  F Run;
  ~Finally() { Run(); }
};
// Lets a scope guard be written with the bare lambda, whose type cannot be spelled out.
template <class F>
Finally(F) -> Finally<F>;

void Line(TCanvas& canvas, TColor color, int x1, int y1, int x2, int y2) {
  canvas.Pen.Color = color;
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

// The rounded outer ring of the hot-track face.
void DrawHotOuterFrame(TCanvas& canvas, const TRect& f, TColor dark, TColor light) {
  // Right and Bottom lie one past the last pixel: on a 75 x 25 button the right line runs at x =
  // 74 and the lower one at y = 24. The lines keep 2 away from the corners, which the single
  // pixels below round off.
  Line(canvas, dark, f.Left, f.Top + 2, f.Left, f.Bottom - 2);
  Line(canvas, dark, f.Left + 2, f.Top, f.Right - 2, f.Top);
  Line(canvas, light, f.Right - 1, f.Top + 2, f.Right - 1, f.Bottom - 2);
  Line(canvas, light, f.Left + 2, f.Bottom - 1, f.Right - 2, f.Bottom - 1);
  canvas.SetPixel(f.Left + 1, f.Top + 1, dark);
  canvas.SetPixel(f.Right - 2, f.Top + 1, dark);
  canvas.SetPixel(f.Left + 1, f.Bottom - 2, dark);
  canvas.SetPixel(f.Right - 2, f.Bottom - 2, light);
}

// The inner frame, its corners left open.
void DrawHotInnerFrame(TCanvas& canvas, const TRect& f, TColor color) {
  Line(canvas, color, f.Left, f.Top + 1, f.Left, f.Bottom - 1);
  Line(canvas, color, f.Left + 1, f.Top, f.Right - 1, f.Top);
  Line(canvas, color, f.Right - 1, f.Top + 1, f.Right - 1, f.Bottom - 1);
  Line(canvas, color, f.Left + 1, f.Bottom - 1, f.Right - 1, f.Bottom - 1);
}

// The two lowest rows are darker edges and the rest is the face. For a 75 x 25 button inset twice,
// f is {2, 2, 73, 23}: rows 21 and 22 are the edges and the face ends with row 20.
void DrawHotFace(TCanvas& canvas, const TRect& f, TColor color) {
  Line(canvas, DarkenColor(color, 20), f.Left, f.Bottom - 2, f.Right, f.Bottom - 2);
  Line(canvas, DarkenColor(color, 30), f.Left, f.Bottom - 1, f.Right, f.Bottom - 1);
  const TRect face{f.Left, f.Top, f.Right, f.Bottom - 2};
  if (FullColorDisplay())
    FillGradientRect(canvas, face, gdHorizontalEnd, LightenColor(color, 30), DarkenColor(color, 10), 1);
  else
    canvas.FillRect(face.ToQRect(), color);
}

}  // namespace

TRzButton::TRzButton(QWidget* parent) : TRzCustomButton(parent) {
  resize(75, 25);
  SetColor(clBtnFace);
  // Every button listens for itself, so the one that loses the active mark and the one that gains
  // it both follow from the same signal.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus that went nowhere because its control was disabled or hidden leaves the window with no
    // focused control (the window itself has it); a window merely deactivated keeps its focused control.
    if (now ? now->window() == window() : !window()->focusWidget()) FocusChanged(now);
  });
}

TRzButton::~TRzButton() {
  // The widget's own destructor hands its focus on, when this is no button any more.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// The window is looked up at show time, since a button may be constructed before it is placed in
// its final window. Showing it again is harmless, as Attach finds the filter already there.
void TRzButton::showEvent(QShowEvent* event) {
  TRzCustomButton::showEvent(event);
  DialogKeys::Attach(window());
}

// The generated setters return early on an unchanged value, so assigning the same value again
// costs no repaint.
#define RZ_SETTER(Type, Name, Field) \
  void TRzButton::Set##Name(Type value) { \
    if (Field == value) return;           \
    Field = value;                        \
    update();                             \
  }
RZ_SETTER(TAlignment, Alignment, FAlignment)
RZ_SETTER(TColor, FrameColor, FFrameColor)
RZ_SETTER(bool, ShowDownPattern, FShowDownPattern)
RZ_SETTER(bool, ShowFocusRect, FShowFocusRect)
#undef RZ_SETTER

void TRzButton::SetHotTrack(bool value) {
  TRzCustomButton::SetHotTrack(value);
  // The hot-track face has rounded corners that show the parent.
  FTransparent = FHotTrack;
  update();
}

// Recomputes the active mark of the window's buttons. The Default flag of other buttons is left as
// it is, so several can be set; Enter then goes to the first one in tree order that accepts it.
void TRzButton::SetDefault(bool value) {
  FDefault = value;
  QWidget* form = window();
  // Dialogs owned by the form are windows of their own, with their own focus and default button.
  for (TRzButton* button : form->findChildren<TRzButton*>())
    if (button->window() == form) button->FocusChanged(form->focusWidget());
  // findChildren leaves out the window itself, so this call serves a button that is its own
  // window. For others it changes nothing, the loop having reached them.
  FocusChanged(form->focusWidget());
}

// A focused push button takes the active mark from the default one. With OK as Default and the
// focus on Cancel, Cancel is active and OK is not; once the focus moves to an edit field, OK is
// active again.
void TRzButton::FocusChanged(QWidget* focused) {
  const bool active = qobject_cast<TRzButton*>(focused) || qobject_cast<QPushButton*>(focused)
                          ? focused == this
                          : FDefault;
  if (active == FActive) return;
  FActive = active;
  repaint();
}

// Without a group the value is forced to false, so an ungrouped button cannot latch.
void TRzButton::SetDown(bool value) {
  if (FGroupIndex == 0) value = false;
  if (value == FDown) return;
  // A group's last down button stays down unless the group may have none.
  if (FDown && !FAllowAllUp && FGroupIndex != 0) return;
  // The new state must be stored before NotifyGroup, because the siblings read FDown from the
  // sender. Only going down concerns them; a button going up leaves the others alone.
  FDown = value;
  FState = value ? bsExclusive : bsUp;
  update();
  if (value) NotifyGroup();
}

void TRzButton::SetGroupIndex(int value) {
  if (FGroupIndex == value) return;
  FGroupIndex = value;
  // Only a grouped button latches; one that leaves its group down would stay pressed for good.
  if (value == 0 && FDown) {
    FDown = false;
    FState = bsUp;
    update();
  }
  // A button that joins a group while down raises the one that was down there, and passes on its
  // own AllowAllUp.
  NotifyGroup();
}

void TRzButton::SetAllowAllUp(bool value) {
  if (FAllowAllUp == value) return;
  FAllowAllUp = value;
  // AllowAllUp belongs to the group as a whole, so the new value is copied to the siblings through
  // GroupButtonDown.
  NotifyGroup();
}

// Reaches direct children of the same parent only, so equal group numbers under different parents
// are separate groups. Group 0 means no group.
void TRzButton::NotifyGroup() {
  if (FGroupIndex == 0 || !parentWidget()) return;
  for (QObject* child : parentWidget()->children())
    if (auto* button = qobject_cast<TRzButton*>(child)) button->GroupButtonDown(FGroupIndex, this);
}

// With A down in group 1, B going down calls this on A, which rises. The fields are written
// directly: SetDown would refuse to raise a group's last down button, and would notify the group
// again. The raised sibling gets no Click.
void TRzButton::GroupButtonDown(int groupIndex, TRzButton* sender) {
  if (groupIndex != FGroupIndex || sender == this) return;
  if (sender->FDown && FDown) {
    FDown = false;
    FState = bsUp;
    update();
  }
  FAllowAllUp = sender->FAllowAllUp;
}

void TRzButton::Click() {
  // The handler may free the button, or the dialog holding it.
  const QPointer<QDialog> dialog = qobject_cast<QDialog*>(window());
  const QPointer<TRzButton> alive(this);
  // The result is placed in the dialog before the handler runs, so the handler can replace it.
  // With a ModalResult of 1, a handler that sets the dialog's result to 0 keeps it open, and one
  // that sets 2 ends it with 2. A dialog the handler closed itself is no longer visible and is not
  // ended twice.
  int modalResult = FModalResult;
  if (dialog) dialog->setResult(modalResult);
  TRzCustomButton::Click();
  if (alive) modalResult = FModalResult;
  // The handler may have taken the result back, as it would set the form's ModalResult to none.
  if (dialog && modalResult != 0 && dialog->result() != 0 && dialog->isModal() && dialog->isVisible())
    dialog->done(dialog->result());
}

// The latch changes before Click, so a handler reads the new Down value. In a group that must keep
// one button down, pressing that button leaves it down but still clicks.
void TRzButton::ClickCompleted() {
  if (FGroupIndex != 0)
    SetDown(!FDown);
  else
    RefreshFace();
  FClicking = true;
  // The guard captures a QPointer, not this, because the click may free the button before the
  // scope ends.
  Finally done{[alive = QPointer<TRzButton>(this)] {
    if (alive) alive->FClicking = false;
  }};
  Click();
}

// False passes the key on to the window's next button; True stops the search, even if the click
// freed this button.
bool TRzButton::DialogKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!((enter && FActive) || (key == Qt::Key_Escape && FCancel))) return false;
  // The keypad modifier is not in this mask, as the Enter key of the keypad carries it and must
  // still click.
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (!isVisible() || !isEnabled()) return false;
  if (!FDropDownOnEnter) FKeyWasPressed = true;
  Finally done{[alive = QPointer<TRzButton>(this)] {
    if (alive) alive->FKeyWasPressed = false;
  }};
  Click();
  return true;
}

// Space only shows the button pressed; the click comes with the release. Auto-repeats are accepted
// without effect, so a held key neither restarts the press nor travels on to the parent.
void TRzButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !(event->modifiers() & Qt::AltModifier)) {
    if (!event->isAutoRepeat()) {
      FKeyToggle = true;
      FShowDownVersion = true;
      RefreshFace();
    }
    event->accept();
    return;
  }
  TRzCustomButton::keyPressEvent(event);
}

void TRzButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    // Cleared ahead of the click, so the button no longer counts as held down by the key while the
    // handler runs.
    FShowDownVersion = false;
    const QPointer<TRzButton> alive(this);
    if (FKeyToggle) ClickCompleted();
    if (!alive) return;  // freed by the click
    RefreshFace();
    event->accept();
    return;
  }
  TRzCustomButton::keyReleaseEvent(event);
}

void TRzButton::focusOutEvent(QFocusEvent* event) {
  TRzCustomButton::focusOutEvent(event);
  // Drops a space press in progress: if the focus returns while the key is still held, its release
  // does not click.
  FKeyToggle = false;
  FShowDownVersion = false;
  RefreshFace();
}

bool TRzButton::Pressed() const { return FState == bsDown || FState == bsExclusive || FShowDownVersion; }

// The caption keeps 5 pixels from each edge and moves by 1 right and down on a pressed classic
// face. At 75 x 25 that is {5, 5, 70, 20}, pressed {6, 6, 71, 21}. A latched button keeps the
// shift, since the grouped case asks Pressed.
TRect TRzButton::GetTextRect() const {
  TRect r = TRect{0, 0, width(), height()}.Inflated(-5, -5);
  if (!FHotTrack && !UseThemes() && ((FGroupIndex == 0 && FShowDownVersion) || (FGroupIndex != 0 && Pressed())))
    r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
  return r;
}

void TRzButton::PaintCaption(TCanvas& canvas) {
  TAlignment alignment = FAlignment;
  // Right-to-left layout mirrors left and right; centred text stays centred.
  if (layoutDirection() == Qt::RightToLeft && alignment != taCenter)
    alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  const uint32_t align = alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
  TRect r = GetTextRect();
  DrawStyledCaption(canvas, r, align | DT_WORDBREAK | DT_EXPANDTABS);
}

void TRzButton::MakeDownPattern(QImage& bitmap) const {
  const TColor face = Color();
  const TColor pattern = ColorToRGB(face) == 0x00C0C0C0 ? clGray : clSilver;
  bitmap = QImage(8, 8, QImage::Format_RGB32);
  // Pixels whose x and y are both even or both odd take the pattern colour: (0, 0) and (1, 1) do,
  // (1, 0) keeps the face.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bitmap.setPixel(x, y, ToQRgb(x % 2 == y % 2 ? pattern : face));
}

// Works from the outside in: each frame shrinks f, the face fills what is left, then pattern,
// caption and focus rectangle go on top in that order.
void TRzButton::Paint(TCanvas& canvas) {
  const TColor c = Color();
  const bool group = FGroupIndex != 0;
  const bool pressed = Pressed();
  const bool focused = Focused();
  TRect f{0, 0, width(), height()};
  // Taken from the full bounds before any frame shrinks f: at 75 x 25 it is {4, 4, 71, 21} on the
  // classic face and {3, 3, 72, 22} on the others.
  TRect focusRect = f.Inflated(FHotTrack || UseThemes() ? -3 : -4, FHotTrack || UseThemes() ? -3 : -4);
  if (group && pressed) focusRect = {focusRect.Left + 1, focusRect.Top + 1, focusRect.Right + 1, focusRect.Bottom + 1};

  if (FHotTrack) {
    const TColor parent = ParentColorOf(this);
    if (isEnabled()) {
      DrawHotOuterFrame(canvas, f, DarkenColor(parent, 20), LightenColor(parent, 20));
      f = f.Inflated(-1, -1);
      DrawHotInnerFrame(canvas, f, FFrameColor);
      f = f.Inflated(-1, -1);
      // The first match wins: pressed, then the mouse over the button, then active or focused,
      // then the plain face.
      if (pressed) {
        canvas.FillRect(f.ToQRect(), DarkenColor(c, 10));
      } else if (FMouseOverButton) {
        DrawHotFace(canvas, f, c);
        TColor start, stop;
        if (FHotTrackColorType == htctActual) {
          start = BlendColors(clWhite, FHotTrackColor, 190);
          stop = FHotTrackColor;
        } else {
          start = ComplementaryColor(FHotTrackColor, 180);
          stop = DarkenColor(start, 30);
        }
        DrawGradientFrame(canvas, f, gdHorizontalEnd, start, stop);
      } else if (!group && (FActive || focused) && !FShowDownVersion) {
        DrawHotFace(canvas, f, c);
        TColor highlight = FHighlightColor;
        // A highlight close to the button face would hardly show as a frame, so it is darkened
        // first.
        if (ColorsAreSimilar(highlight, clBtnFace)) highlight = DarkenColor(highlight, 30);
        const TColor base = LightenColor(c, 30);
        DrawGradientFrame(canvas, f, gdHorizontalEnd, BlendColors(highlight, base, 60), BlendColors(highlight, base, 160));
      } else {
        DrawHotFace(canvas, f, c);
      }
    } else {
      // The ring is painted in the parent's colour, which makes it vanish while the button is
      // disabled.
      DrawHotOuterFrame(canvas, f, parent, parent);
      f = f.Inflated(-1, -1);
      DrawHotInnerFrame(canvas, f, c == clBtnFace ? LightenColor(clBtnShadow, 30) : DarkenColor(c, 80));
      f = f.Inflated(-1, -1);
      canvas.FillRect(f.ToQRect(), c);
    }
  } else {
    // The extra outline of an active button goes away while it is held down, and FClicking brings
    // it back while the handler runs. Grouped buttons have none.
    if (!group && (((FActive || focused) && !FShowDownVersion) || FClicking))
      f = DrawSideLines(canvas, f, clWindowFrame, clWindowFrame, sdAllSides);
    if (c == clBtnFace)
      f = group ? DrawStyledBorder(canvas, f, pressed ? fsLowered : fsButtonUp)
                : DrawSystemButtonBorder(canvas, f, FShowDownVersion);
    else if (!group)
      f = DrawColoredButtonBorder(canvas, f, c, FShowDownVersion);
    else
      f = pressed ? DrawColorBorder(canvas, f, c, fsLowered) : DrawColoredButtonBorder(canvas, f, c, false);
    canvas.FillRect(f.ToQRect(), c);
  }

  // Only a latched button gets the checker; one merely held down keeps the plain face.
  if (group && FState == bsExclusive && FShowDownPattern && !f.IsEmpty()) {
    // The pattern is laid from the control's origin, as a brush would be.
    QImage pattern;
    MakeDownPattern(pattern);
    QImage fill(f.Width(), f.Height(), QImage::Format_RGB32);
    // Taking the offset of f modulo 8 keeps the tiles aligned to the control: with f.Left = 2, x =
    // 0 reads column 2 and x = 6 reads column 0.
    for (int y = 0; y < fill.height(); ++y)
      for (int x = 0; x < fill.width(); ++x) fill.setPixel(x, y, pattern.pixel((f.Left + x) % 8, (f.Top + y) % 8));
    canvas.DrawImage(f.ToQRect(), fill);
  }

  canvas.Brush.Color = c;
  PaintCaption(canvas);
  if (focused && FShowFocusRect) DrawFocusBorder(canvas, focusRect);
}

}  // namespace tavrino::rz
