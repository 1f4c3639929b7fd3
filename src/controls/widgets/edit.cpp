/*
 * Extends the line edit with its own border, state colours, a hint, mask validation and an
 * optional drop button. ClientRect takes the border and the button off the widget, and
 * UpdateMargins hands the result to the line edit as text margins, so text and button do not
 * overlap. Focus and mouse events pass through UpdateFrame into two flags, from which the frame
 * object picks a colour that returns through SetColor. A press on the button, Alt+Down or F4 runs
 * DoDropDownSequence to its end before returning. Leaving the edit validates the mask and may
 * queue the focus back.
 */
#include "controls/widgets/edit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <optional>

#include "controls/base/beep.h"
#include "controls/base/borders.h"
#include "controls/base/controlerrors.h"
#include "controls/base/framedstate.h"
#include "controls/base/glyphs.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"
#include "platform/system/messagebox.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {

// The edit's state. Frame holds the frame settings and the state colours and asks the edit to
// repaint through the callback given here.
struct TRzCustomEdit::Private {
  explicit Private(TRzCustomEdit* edit) : Frame(edit, [edit] { edit->RepaintFrame(); }) {}

  TRzFramedState Frame;
  TAlign Align = alNone;
  bool ParentColor = false;
  TBorderStyle BorderStyle = bsSingle;
  bool Ctl3D = true;
  QString TextHint;
  bool AutoSelect = true;

  TAlignment FAlignment = taLeftJustify;
  bool FTabOnEnter = false;
  bool FBeepOnInvalidKey = true;
  bool FTextHintVisibleOnFocus = false;
  // What was asked for, while FShowDropButton is what shows now. The two differ on a read-only
  // edit, which is how the button comes back when editing is allowed again.
  bool FDropButtonVisible = false;
  bool FShowDropButton = false;
  bool FMouseOverButton = false;
  bool FFlatButtons = false;
  TColor FFlatButtonColor = clBtnFace;
  // True while a drop-down runs; ReleaseButton then leaves the button pushed.
  bool FDroppedDown = false;
  TButtonState FButtonState = bsUp;
  // FInControl follows the focus and FOverControl the mouse; both are set in UpdateFrame.
  bool FInControl = false;
  bool FOverControl = false;
  // Where the mouse last moved over the control; empty once it left.
  std::optional<QPoint> MousePos;

  // Extra room from SetEditMargins, added to what the border and the button take.
  int MarginLeft = 0, MarginRight = 0;
  QString TextAtEntry;  // what Esc brings back while a mask is in use
  // Set when the focus is about to be brought back after a rejected text, and cleared by the next
  // focusInEvent.
  bool Refocusing = false;
};

TRzCustomEdit::TRzCustomEdit(QWidget* parent) : QLineEdit(parent), d(std::make_unique<Private>(this)) {
  // The border is painted in PaintFrameArea, so the line edit must not draw one of its own.
  setFrame(false);
  resize(121, 21);
  setAttribute(Qt::WA_Hover);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over the drop button.
  setMouseTracking(true);
  // The frame takes the border's room: showing it gives the 3-D look and new margins.
  d->Frame.OnFrameVisibleChanged = [this] {
    // Written to the field directly, since SetCtl3D would call BorderChanged a second time.
    if (d->Frame.FrameVisible()) d->Ctl3D = true;
    BorderChanged();
  };
  UpdateMargins();
  UpdateColors();
}

TRzCustomEdit::~TRzCustomEdit() = default;

TAlign TRzCustomEdit::Align() const { return d->Align; }
void TRzCustomEdit::SetAlign(TAlign value) {
  if (d->Align == value) return;
  d->Align = value;
  RequestParentRealign(this);
}

TColor TRzCustomEdit::Color() const { return d->Frame.Color(); }
// Serves two callers: code that sets the normal colour, and UpdateColors, which shows a state's
// colour. UpdatingColor tells them apart and keeps the two methods from calling each other without
// end.
void TRzCustomEdit::SetColor(TColor value) {
  // A refused colour leaves everything as it is, ParentColor included.
  if (!d->Frame.TakeColor(value)) return;
  d->ParentColor = false;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(value));
  setPalette(pal);
  if (d->Frame.FrameVisible() && !UseThemes()) RepaintFrame();
  update();
  ColorChanged();
  // A colour set from outside is the normal one: a disabled, read-only or focused edit keeps showing its state's.
  if (!d->Frame.UpdatingColor()) UpdateColors();
}

bool TRzCustomEdit::ParentColor() const { return d->ParentColor; }
void TRzCustomEdit::SetParentColor(bool value) {
  if (value && parentWidget()) SetColor(ParentWindowColor(this, Color()));
  // Must follow SetColor, which clears the flag when it takes a colour.
  d->ParentColor = value;
}

void TRzCustomEdit::ParentColorChanged() {
  // Setting it to true again is no empty call: it reads the parent's colour anew.
  if (d->ParentColor) SetParentColor(true);
}

TBorderStyle TRzCustomEdit::BorderStyle() const { return d->BorderStyle; }
void TRzCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (d->BorderStyle == value) return;
  d->BorderStyle = value;
  BorderChanged();
}
bool TRzCustomEdit::Ctl3D() const { return d->Ctl3D; }
void TRzCustomEdit::SetCtl3D(bool value) {
  if (d->Ctl3D == value) return;
  d->Ctl3D = value;
  BorderChanged();
}

QString TRzCustomEdit::TextHint() const { return d->TextHint; }
// The hint is kept apart from the placeholder because the placeholder is emptied while the edit
// has the focus. The focus handlers call this with the stored hint to hide it and bring it back.
void TRzCustomEdit::SetTextHint(const QString& value) {
  d->TextHint = value;
  setPlaceholderText(hasFocus() && !d->FTextHintVisibleOnFocus ? QString() : value);
}
bool TRzCustomEdit::TextHintVisibleOnFocus() const { return d->FTextHintVisibleOnFocus; }
void TRzCustomEdit::SetTextHintVisibleOnFocus(bool value) {
  if (d->FTextHintVisibleOnFocus == value) return;
  d->FTextHintVisibleOnFocus = value;
  SetTextHint(d->TextHint);
}
bool TRzCustomEdit::AutoSelect() const { return d->AutoSelect; }
void TRzCustomEdit::SetAutoSelect(bool value) { d->AutoSelect = value; }

TAlignment TRzCustomEdit::Alignment() const { return d->FAlignment; }
void TRzCustomEdit::SetAlignment(TAlignment value) {
  if (d->FAlignment == value) return;
  d->FAlignment = value;
  // setAlignment replaces the whole alignment, so the vertical part has to be given each time.
  setAlignment((value == taLeftJustify   ? Qt::AlignLeft
                : value == taRightJustify ? Qt::AlignRight
                                          : Qt::AlignHCenter) |
               Qt::AlignVCenter);
}
bool TRzCustomEdit::TabOnEnter() const { return d->FTabOnEnter; }
void TRzCustomEdit::SetTabOnEnter(bool value) { d->FTabOnEnter = value; }
bool TRzCustomEdit::BeepOnInvalidKey() const { return d->FBeepOnInvalidKey; }
void TRzCustomEdit::SetBeepOnInvalidKey(bool value) { d->FBeepOnInvalidKey = value; }

TColor TRzCustomEdit::DisabledColor() const { return d->Frame.DisabledColor(); }
// The colour is stored in any case, but the shown colour is worked out again only if the edit is
// in the state it belongs to. The focus and read-only colours below work the same way.
void TRzCustomEdit::SetDisabledColor(TColor value) {
  if (d->Frame.SetDisabledColor(value) && !isEnabled()) UpdateColors();
}
TColor TRzCustomEdit::FocusColor() const { return d->Frame.FocusColor(); }
void TRzCustomEdit::SetFocusColor(TColor value) {
  if (d->Frame.SetFocusColor(value) && d->FInControl) UpdateColors();
}
TColor TRzCustomEdit::ReadOnlyColor() const { return d->Frame.ReadOnlyColor(); }
void TRzCustomEdit::SetReadOnlyColor(TColor value) {
  if (d->Frame.SetReadOnlyColor(value) && isReadOnly()) UpdateColors();
}
bool TRzCustomEdit::ReadOnlyColorOnFocus() const { return d->Frame.ReadOnlyColorOnFocus(); }
void TRzCustomEdit::SetReadOnlyColorOnFocus(bool value) {
  if (d->Frame.SetReadOnlyColorOnFocus(value)) UpdateColors();
}

// Plain forwarding: the frame object keeps these values, and reports back through the callbacks
// set up in the constructor.
#define RZ_FRAMED(Type, Name)                                          \
  Type TRzCustomEdit::Name() const { return d->Frame.Name(); }         \
  void TRzCustomEdit::Set##Name(Type value) { d->Frame.Set##Name(value); }
RZ_FRAMED(TColor, FrameColor)
RZ_FRAMED(TColor, FrameHotColor)
RZ_FRAMED(TFrameStyle, FrameHotStyle)
RZ_FRAMED(TSides, FrameSides)
RZ_FRAMED(TFrameStyle, FrameStyle)
RZ_FRAMED(bool, FrameVisible)
RZ_FRAMED(TFramingPreference, FramingPreference)
RZ_FRAMED(TRzFrameController*, FrameController)
RZ_FRAMED(TRzFrameControllerNotifications, FrameControllerNotifications)
#undef RZ_FRAMED

bool TRzCustomEdit::FrameHotTrack() const { return d->Frame.FrameHotTrack(); }
void TRzCustomEdit::SetFrameHotTrack(bool value) { d->Frame.SetFrameHotTrack(value); }
bool TRzCustomEdit::FlatButtons() const { return d->FFlatButtons; }
void TRzCustomEdit::SetFlatButtons(bool value) {
  if (d->FFlatButtons == value) return;
  d->FFlatButtons = value;
  update();
}
TColor TRzCustomEdit::FlatButtonColor() const { return d->FFlatButtonColor; }
void TRzCustomEdit::SetFlatButtonColor(TColor value) {
  if (d->FFlatButtonColor == value) return;
  d->FFlatButtonColor = value;
  update();
}

bool TRzCustomEdit::DroppedDown() const { return d->FDroppedDown; }
bool TRzCustomEdit::ShowingDropButton() const { return d->FShowDropButton; }
TButtonState TRzCustomEdit::ButtonState() const { return d->FButtonState; }
bool TRzCustomEdit::DropButtonVisible() const { return d->FDropButtonVisible; }
bool TRzCustomEdit::InControl() const { return d->FInControl; }
bool TRzCustomEdit::OverControl() const { return d->FOverControl; }

bool TRzCustomEdit::UseThemes() const { return d->Frame.UseThemes(); }

void TRzCustomEdit::InvalidKeyPressed() {
  if (d->FBeepOnInvalidKey) Beep();
}

namespace {

// A single border is 2 pixels wide with the 3-D look and 1 without; no border takes 0.
int BorderWidthOf(TBorderStyle style, bool ctl3D) { return style == bsSingle ? (ctl3D ? 2 : 1) : 0; }

}  // namespace

// The room left for the text. At 121 by 21 with a 3-D border this is 2, 2, 119, 19; a button 17
// pixels wide on the right would bring Right down to 102. In a right-to-left layout the button
// takes its room from the left.
TRect TRzCustomEdit::ClientRect() const {
  const int b = BorderWidthOf(d->BorderStyle, d->Ctl3D);
  TRect r{b, b, width() - b, height() - b};
  if (d->FShowDropButton) {
    const int w = ScrollBarWidth - (ThemesEnabled() ? 1 : 0);
    if (UseRightToLeftLayout())
      r.Left += w;
    else
      r.Right -= w;
  }
  return r;
}

TRect TRzCustomEdit::GetEditRect() const { return ClientRect(); }

void TRzCustomEdit::SetEditMargins(int left, int right) {
  d->MarginLeft = left;
  d->MarginRight = right;
  UpdateMargins();
}

void TRzCustomEdit::UpdateMargins() {
  const TRect c = ClientRect();
  // Turns edges into distances from the widget's sides: at width 121 a Right of 119 gives a margin
  // of 2, and a Right of 102 gives 19, plus MarginRight.
  setTextMargins(c.Left + d->MarginLeft, c.Top, width() - c.Right + d->MarginRight, height() - c.Bottom);
  update();
  // The button may have come, gone or moved under a mouse that stays put.
  UpdateMouseOverButton();
}

void TRzCustomEdit::UpdateMouseOverButton() {
  // An empty MousePos means that the mouse is elsewhere, so the button cannot be under it.
  d->FMouseOverButton = d->MousePos && d->FShowDropButton && DropButtonRect().ToQRect().contains(*d->MousePos);
  // Set from the state, not from its last change: the line edit sets its own cursor on a read-only
  // switch, and a leave from the button must give the text cursor back to a later entry over the text.
  const Qt::CursorShape shape = d->FMouseOverButton ? Qt::ArrowCursor : Qt::IBeamCursor;
  if (cursor().shape() != shape) setCursor(shape);
}

// The place of the button for painting and for mouse tests alike, so both must go on using it.
// Empty while no button shows.
TRect TRzCustomEdit::DropButtonRect() const {
  if (!d->FShowDropButton) return {};
  TRect r{0, 0, width(), height()};
  // The inset depends on the themes and not on Ctl3D, unlike the border width that ClientRect
  // uses.
  if (d->BorderStyle == bsSingle) {
    const int inset = ThemesEnabled() ? 1 : 2;
    r = r.Inflated(-inset, -inset);
  }
  // The limits keep the button inside a narrow edit: at width 10 and inset 2 the room is 2 to 8,
  // and a 17 pixel button is cut to that instead of starting at -9.
  if (UseRightToLeftLayout())
    r.Right = std::min(r.Right, r.Left + ScrollBarWidth);
  else
    r.Left = std::max(r.Left, r.Right - ScrollBarWidth);
  return r;
}

// Call this after a change of the enabled, focus or read-only state. The frame object chooses the
// colour for the three and gives it to SetColor.
void TRzCustomEdit::UpdateColors() {
  d->Frame.RefreshColors(isEnabled(), d->FInControl, isReadOnly(), [this](TColor c) { SetColor(c); });
}

void TRzCustomEdit::UpdateFrame(bool viaMouse, bool value) {
  if (viaMouse)
    d->FOverControl = value;
  else
    d->FInControl = value;
  if (d->FShowDropButton) {
    // With a button showing, a repaint is needed only where focus or hovering changes its look,
    // and a pushed button keeps its look until it is let up.
    if ((d->FFlatButtons || d->Frame.FrameHotTrack() || ThemesEnabled()) && d->FButtonState != bsDown) update();
  } else if (d->Frame.FrameHotTrack()) {
    RepaintFrame();
  }
  // Outside the branches, as the focus colour applies with or without a button or hot tracking.
  UpdateColors();
}

void TRzCustomEdit::RepaintFrame() { update(); }

void TRzCustomEdit::HideDropButton() {
  // Leaves FDropButtonVisible set, so that ReadOnlyChanged can show the button again later.
  if (d->FDropButtonVisible) SetShowDropButton(false);
}

void TRzCustomEdit::ShowDropButton() { SetShowDropButton(true); }

void TRzCustomEdit::SetDropButtonVisible(bool value) {
  d->FDropButtonVisible = value;
  // A read-only edit never shows its button, whichever was set first.
  SetShowDropButton(value && !isReadOnly());
}

void TRzCustomEdit::SetShowDropButton(bool value) {
  if (d->FShowDropButton == value) return;
  d->FShowDropButton = value;
  // The button takes room from the text, so the margins change with it; this also repaints and
  // checks the mouse against the new place.
  UpdateMargins();
}

void TRzCustomEdit::SetButtonState(TButtonState value) {
  if (!d->FShowDropButton) return;
  d->FButtonState = value;
  update();
}

// Called from changeEvent once the line edit has switched, so isReadOnly already gives the new
// state.
void TRzCustomEdit::ReadOnlyChanged() {
  if (isReadOnly())
    HideDropButton();
  else if (d->FDropButtonVisible)
    ShowDropButton();
  UpdateColors();
  update();
}

void TRzCustomEdit::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TRzCustomEdit::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// Pushes the button, runs the drop-down, reports the close and lets the button up, all before
// returning. OnDropDown is therefore expected to return once the list is done. Does nothing
// without a button.
void TRzCustomEdit::DoDropDownSequence() {
  if (!d->FShowDropButton) return;
  d->FDroppedDown = true;
  // Resets the flag on every way out, an exception from a handler included. If the edit was freed,
  // its Private went with it, so the pointer is emptied first and the destructor touches nothing.
  struct Clear {
    Private* p;
    ~Clear() {
      if (p) p->FDroppedDown = false;
    }
  } clear{d.get()};
  SetButtonState(bsDown);
  // A drop-down runs its own loop, where the edit may be freed: then nothing of it is left to restore.
  const QPointer<TRzCustomEdit> alive(this);
  DropDown();
  if (!alive) {
    clear.p = nullptr;
    return;
  }
  CloseUp();
  SetButtonState(bsUp);
}

void TRzCustomEdit::ReleaseButton() {
  // The mouse release may arrive while the list is still open; the button then stays pushed until
  // DoDropDownSequence lets it up.
  if (!d->FDroppedDown) SetButtonState(bsUp);
}

// Throws EDBEditError through ValidateError when a mask is set and not satisfied. Without a mask
// any text passes.
void TRzCustomEdit::ValidateEdit() {
  if (!inputMask().isEmpty() && !hasAcceptableInput()) ValidateError();
}

// Does not return normally. A message filled in by OnValidateError is thrown without a beep; an
// empty one, or no handler, gives the beep and the standard mask message.
void TRzCustomEdit::ValidateError() {
  if (OnValidateError) {
    QString message;
    // lifetime: nothing of the edit is touched after: a raise, and the beep of the system
    OnValidateError(this, message);
    if (!message.isEmpty()) throw EDBEditError(message);
  }
  Beep();
  throw EDBEditError(TControlMessage::MaskEditError);
}

// Has three looks: the classic button, a flat button while the edit has the focus or the mouse,
// and a flat button at rest, which is just an arrow on the field's colour.
void TRzCustomEdit::DrawDropButton(TCanvas& canvas, const TRect& rect) {
  const bool enabled = isEnabled(), down = d->FButtonState == bsDown;
  if (!d->FFlatButtons) {
    // The classic combo-box button: raised, or flat and pushed while down.
    const TRect inner = down ? DrawBox(canvas, rect, clBtnShadow) : DrawSystemButtonBorder(canvas, rect, false);
    canvas.FillRect(inner.ToQRect(), clBtnFace);
    canvas.Brush.Color = clBtnFace;
    // A pushed button shows its arrow one pixel down and right.
    DrawDropDownArrow(canvas, down ? TRect{inner.Left + 1, inner.Top + 1, inner.Right + 1, inner.Bottom + 1} : inner, 0,
                      down, enabled);
  } else if (d->FInControl || d->FOverControl) {
    canvas.Brush.Color = d->FFlatButtonColor;
    // On the standard face the two bevel colours swap when pushed, which makes the button look
    // sunken; another colour gets a border made from that colour.
    const TRect inner =
        d->FFlatButtonColor == clBtnFace
            ? DrawBevelLines(canvas, rect, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1,
                             sdAllSides)
            : DrawColorBorder(canvas, rect, d->FFlatButtonColor, down ? fsStatus : fsPopup);
    canvas.FillRect(inner.ToQRect(), d->FFlatButtonColor);
    DrawDropDownArrow(canvas, inner, 0, down, enabled);
  } else {
    // Takes the colour of the edit's present state, so the resting button blends in when the edit
    // is disabled, read-only or focused.
    const TColor c = d->Frame.StateColor(enabled, d->FInControl, isReadOnly());
    canvas.Brush.Color = c;
    canvas.FillRect(rect.ToQRect(), c);
    DrawDropDownArrow(canvas, rect, 0, false, enabled);
  }
}

void TRzCustomEdit::PaintFrameArea(TCanvas& canvas) {
  // The frame object paints first; only if it reports that it painted no frame does BorderStyle
  // decide on the border.
  if (!d->Frame.PaintFrame(canvas, width(), height(), d->FInControl || d->FOverControl) &&
      d->BorderStyle == bsSingle) {
    const TRect all{0, 0, width(), height()};
    if (d->Ctl3D)
      DrawSystemEdgeBorder(canvas, all, true);
    else
      DrawBox(canvas, all, clWindowFrame);
  }
  // Drawn last, so that neither the text nor the frame covers the button.
  if (d->FShowDropButton) DrawDropButton(canvas, DropButtonRect());
}

void TRzCustomEdit::paintEvent(QPaintEvent* event) {
  {
    // This painter lives in its own block because Qt allows one active painter on a widget, and
    // the line edit opens its own next. The whole widget is filled, the margins under the border
    // and the button included.
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(d->Frame.Color()));
  }
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  TCanvas canvas(&painter);
  // After the line edit's painting, so the border and the button lie on top of it.
  PaintFrameArea(canvas);
}

void TRzCustomEdit::focusInEvent(QFocusEvent* event) {
  UpdateFrame(false, true);
  // Coming back after a rejected text is no new entry.
  if (!d->Refocusing) d->TextAtEntry = text();
  d->Refocusing = false;
  QLineEdit::focusInEvent(event);
  // Must come after the base handler, which selects the whole text when the focus arrives by Tab.
  if (!d->AutoSelect) deselect();
  SetTextHint(d->TextHint);
}

void TRzCustomEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  ReleaseButton();
  // Switching to another window or opening a popup, such as the edit's own menu, is not leaving,
  // so an unfinished text is not complained about yet.
  const bool leaves = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
  if (leaves) {
    // The exception has to be caught here, since Qt does not support exceptions passing out of an
    // event handler into its event loop.
    try {
      ValidateEdit();
    } catch (const EDBEditError& error) {
      // The text stays as typed and the focus comes back.
      // The message box runs its own loop, where the edit may be freed.
      const QPointer<TRzCustomEdit> alive(this);
      ShowMessage(TMsgKind::mkError, QCoreApplication::applicationName(), error.Message());
      if (!alive) return;
      d->Refocusing = true;
      // Queued because the focus is still on its way to another control; taking it back at once
      // would interfere with that change. With the edit as context, the call is dropped if the
      // edit is gone by then.
      QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
  }
  UpdateFrame(false, false);
  SetTextHint(d->TextHint);
}

void TRzCustomEdit::enterEvent(QEnterEvent* event) {
  QLineEdit::enterEvent(event);
  UpdateFrame(true, true);
}

void TRzCustomEdit::leaveEvent(QEvent* event) {
  QLineEdit::leaveEvent(event);
  // Cleared before the check below, or the last point over the button would keep the arrow cursor.
  d->MousePos.reset();
  UpdateMouseOverButton();
  UpdateFrame(true, false);
}

void TRzCustomEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  switch (event->type()) {
    case QEvent::ParentChange:
      ParentColorChanged();  // moved to another parent: its colour, not the old one's
      break;
    case QEvent::EnabledChange:
      UpdateColors();
      // The arrow and the button are drawn differently when disabled, even if the colour stays the
      // same.
      update();
      UpdateMouseOverButton();
      break;
    case QEvent::ReadOnlyChange:
      ReadOnlyChanged();
      UpdateMouseOverButton();
      break;
    // The button changes sides with the layout direction, so the left and right margins have to be
    // worked out again.
    case QEvent::LayoutDirectionChange: UpdateMargins(); break;
    default: break;
  }
}

void TRzCustomEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // The margins themselves do not depend on the size, but the button moves with the edge, so the
  // mouse has to be tested against its new place.
  UpdateMargins();
}

void TRzCustomEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Arrow keys can carry the keypad flag; without removing it, Alt+Down would not equal the plain
  // Alt modifier below.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (d->FTabOnEnter && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    // Enter becomes a Tab key press for this same edit, so the focus moves on by Qt's usual Tab
    // handling. It is posted, and so handled after this key event has ended.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return;
  }
  // setText clears the modified mark, so a second Esc without typing in between falls through to
  // the line edit.
  if (key == Qt::Key_Escape && !inputMask().isEmpty() && isModified()) {
    setText(d->TextAtEntry);
    selectAll();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
  if (d->FShowDropButton && ((key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && mods == Qt::NoModifier))) {
    // The edit may be freed in here, so only the event is touched afterwards.
    DoDropDownSequence();
    event->accept();
  }
}

void TRzCustomEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  // No finished text yet: the composition is the line edit's own matter.
  if (commit.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // An input method's text arrives as typed characters would (and does so on Windows), so that the
  // characters a descendant refuses or takes as commands (a time edit's letters, a date edit's "+",
  // a spin edit's non-digits) are judged alike; the composition going on stays the line edit's.
  QInputMethodEvent endComposition;
  QLineEdit::inputMethodEvent(&endComposition);
  if (event->replacementLength() > 0) {
    // The start counts from the cursor: with the cursor at 5, a start of -3 and a length of 3,
    // positions 2 to 5 are selected and the first typed character replaces them. Both values are
    // held within the text.
    const int from = std::clamp(cursorPosition() + event->replacementStart(), 0, static_cast<int>(text().size()));
    setSelection(from, std::min(event->replacementLength(), static_cast<int>(text().size()) - from));
  }
  // Sent through the event system, so each character passes the keyPressEvent of the actual class.
  TypeCommittedText(commit, [this](QKeyEvent* key) { QCoreApplication::sendEvent(this, key); });
  // An event may finish one piece and begin the next, so the new composition is shown after the
  // finished text is in.
  if (!event->preeditString().isEmpty()) {
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
  }
  event->accept();
}

void TRzCustomEdit::mousePressEvent(QMouseEvent* event) {
  const bool onButton = d->FShowDropButton && DropButtonRect().ToQRect().contains(event->position().toPoint());
  if (onButton && event->button() == Qt::LeftButton) {
    // The focus comes first, so the control that had it has finished its own leaving before the
    // list opens.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    DoDropDownSequence();
    event->accept();
    return;
  }
  // The other buttons do nothing on the drop button: no menu, and no paste of the X11 selection.
  if (onButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
  // If the click did not bring the focus, focusOutEvent will not come to let the button up, so it
  // is done here.
  if (!hasFocus()) ReleaseButton();
}

// The second of two quick presses on the button counts as another press; the line edit would
// select a word instead.
void TRzCustomEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && d->FShowDropButton &&
      DropButtonRect().ToQRect().contains(event->position().toPoint())) {
    mousePressEvent(event);
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void TRzCustomEdit::mouseReleaseEvent(QMouseEvent* event) {
  // Wherever the mouse is by now, letting go of the left button ends the push, unless a drop-down
  // is still running.
  if (event->button() == Qt::LeftButton) ReleaseButton();
  // The line edit pastes the X11 selection on the middle button's release.
  if (event->button() == Qt::MiddleButton && d->FShowDropButton &&
      DropButtonRect().ToQRect().contains(event->position().toPoint())) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TRzCustomEdit::mouseMoveEvent(QMouseEvent* event) {
  // The arrow shows over the button, the text cursor elsewhere.
  d->MousePos = event->position().toPoint();
  // MousePos is stored and not just tested, so UpdateMargins can repeat the test when the button
  // changes under a resting mouse.
  UpdateMouseOverButton();
  QLineEdit::mouseMoveEvent(event);
}

}  // namespace tavrino::rz
