/*
 * Draws and runs a toolbar button that can click, latch within a group or open a menu. Mouse
 * events feed MouseDown and MouseUp, which move a shared state value (up, pressed, latched, menu
 * open) and end in Click or ShowDropDownMenu; Paint reads that state together with the hover flag
 * and builds the button from face, arrow, picture and caption. Settings left to the toolbar are
 * pulled through the host interface of the parent widget, and an explicit setter cuts that link
 * for its setting. User handlers may delete the button, so code that runs after one first checks a
 * guarded pointer.
 */
#include "controls/widgets/toolbutton.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>

#include "controls/base/actions.h"
#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "controls/base/imagelist.h"
#include "controls/base/mousepress.h"
#include "controls/base/popupmenu.h"
#include "controls/base/screenhelpers.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"
#include "platform/base/clock.h"

namespace tavrino::rz {

namespace {
// The arrow part of a drop-down button.
constexpr int kArrowWidth = 14;
// A press this soon after the menu closed only closed it.
constexpr uint32_t kCloseSwallow = 100;
}  // namespace

// FDown is the lasting latch, while FState is what gets painted and changes during a press. A
// latched button at rest has FDown true and FState tbsExclusive, so code that changes one has to
// keep the other in step.
struct TRzToolButton::Private {
  TAlign Align = alNone;
  QString Caption;
  TColor Color = clBtnFace;
  // Not owned. The guarded pointer turns null when the action is destroyed, which is why readers
  // test it each time.
  QPointer<QAction> Action;
  // Exists only while the caption has a mnemonic; the button is its parent.
  QShortcut* Accelerator = nullptr;

  bool FAllowAllUp = false;
  bool FDown = false;
  // True from a left press that may end in a click until its release or PressLost. Menu presses
  // never set it.
  bool FDragging = false;
  bool FFlat = true;
  int FGroupIndex = 0;
  // An index of -1 means no picture, here and in the three below. Without this main one the button
  // reserves no room for a picture at all.
  int FImageIndex = -1;
  int FDownIndex = -1;
  int FDisabledIndex = -1;
  int FHotIndex = -1;
  QPointer<TCustomImageList> FImages;
  // Kept so that SetImages can cut the link to the previous list; otherwise that list would go on
  // resizing the button.
  QMetaObject::Connection ImagesConnection;
  TButtonLayout FLayout = blGlyphLeft;
  bool FMouseOverButton = false;
  QPointer<TPopupMenu> FDropDownMenu;
  uint32_t FDropTime = 0;
  // False after a menu was shown and the cursor stayed on the button. While it is false a
  // drop-down button refuses Click, and the next press outside the menu path only sets it back to
  // true.
  bool FTreatAsNormal = true;
  TRzToolStyle FToolStyle = tsButton;
  bool FShowCaption = false;
  bool FTransparent = true;
  bool FInDoDropDown = false;
  TAlignment FAlignment = taCenter;
  TRzVisualStyle FVisualStyle = vsWinXP;
  TRzGradientColorStyle FGradientColorStyle = gcsSystem;
  TColor FSelectionColorStart = clBtnFace;
  TColor FSelectionColorStop = clBtnShadow;
  TColor FSelectionFrameColor = cl3DDkShadow;
  // These four flags mean "follow the toolbar". Setting the value itself clears its flag, so the
  // toolbar notices have to put the flag back after they use the same setters.
  bool FUseToolbarButtonLayout = true;
  bool FUseToolbarButtonSize = true;
  bool FUseToolbarShowCaption = true;
  bool FUseToolbarVisualStyle = true;
  TRzToolButtonState FState = tbsUp;
  TPressWatch* PressWatch = nullptr;
};

// SyncWithToolbar and the notices are virtual, but called from a constructor they run this class's
// versions; an override in a subclass is not reached yet.
TRzToolButton::TRzToolButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
  d->PressWatch = new TPressWatch(this, [this] { PressLost(); });
  resize(25, 25);
  setAttribute(Qt::WA_Hover);
  // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
  // restore a missed hover.
  setMouseTracking(true);
  // Made on a toolbar, it takes the toolbar's settings at once.
  if (parent) SyncWithToolbar();
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that struct.
TRzToolButton::~TRzToolButton() = default;

// A cross-cast: it succeeds when the direct parent's class also implements the host interface. It
// gives null without a parent or on a plain widget, and callers then keep their own settings.
IRzToolButtonHost* TRzToolButton::Host() const { return dynamic_cast<IRzToolButtonHost*>(parentWidget()); }

TAlign TRzToolButton::Align() const { return d->Align; }
void TRzToolButton::SetAlign(TAlign value) {
  if (d->Align == value) return;
  d->Align = value;
  RequestParentRealign(this);
}

const QString& TRzToolButton::Caption() const { return d->Caption; }
// For "E&xit" Qt yields Alt+X; a text without a mnemonic yields an empty sequence and the shortcut
// is deleted. An existing shortcut is reused and only gets the new key, so its slot is connected
// once.
void TRzToolButton::SetCaption(const QString& value) {
  if (d->Caption == value) return;
  d->Caption = value;
  // The caption's accelerator clicks the button, or opens the menu of a whole drop-down.
  const QKeySequence mnemonic = QKeySequence::mnemonic(value);
  if (mnemonic.isEmpty()) {
    delete d->Accelerator;
    d->Accelerator = nullptr;
  } else {
    if (!d->Accelerator) {
      d->Accelerator = new QShortcut(this);
      connect(d->Accelerator, &QShortcut::activated, this, [this] {
        if (!isEnabled() || !isVisible()) return;
        if (WholeDropDown())
          ShowDropDownMenu();
        else
          Click();
      });
    }
    d->Accelerator->setKey(mnemonic);
  }
  // The width taken from the toolbar depends on the caption, so a new text has to be measured
  // again. Settings that no longer follow the toolbar stay untouched.
  SyncWithToolbar();
  update();
}

TColor TRzToolButton::Color() const { return d->Color; }
void TRzToolButton::SetColor(TColor value) {
  if (d->Color == value) return;
  d->Color = value;
  update();
}

QAction* TRzToolButton::Action() const { return d->Action; }
void TRzToolButton::SetAction(QAction* value) {
  LinkAction(this, d->Action, value, [this](QAction*, bool checkDefaults) { ActionChange(checkDefaults); });
}

// With checkDefaults the action fills in only what is still at its default: a button already down,
// or one with a picture index of its own, keeps it. Without it the action's values are applied
// over the present ones.
void TRzToolButton::ActionChange(bool checkDefaults) {
  QAction* action = d->Action;
  if (!action) return;
  ApplyActionToControl(this, action, checkDefaults, Caption(), [this](const QString& text) { SetCaption(text); });
  if (!checkDefaults || !d->FDown) SetDown(action->isChecked());
  if (!checkDefaults || d->FImageIndex == -1) SetImageIndex(ActionImageIndex(action));
}

bool TRzToolButton::AllowAllUp() const { return d->FAllowAllUp; }
// The flag belongs to the whole group: NotifyToolGroup makes each sibling copy it in
// ButtonPressed, which writes the field directly and so does not notify again.
void TRzToolButton::SetAllowAllUp(bool value) {
  if (d->FAllowAllUp == value) return;
  d->FAllowAllUp = value;
  NotifyToolGroup();
}
TAlignment TRzToolButton::Alignment() const { return d->FAlignment; }
void TRzToolButton::SetAlignment(TAlignment value) {
  if (d->FAlignment == value) return;
  d->FAlignment = value;
  update();
}
bool TRzToolButton::Down() const { return d->FDown; }
// Ungrouped buttons cannot latch, so any value becomes false for them. In a group without
// AllowAllUp a button that is down ignores SetDown(false); it rises only when a sibling goes down,
// through ButtonPressed.
void TRzToolButton::SetDown(bool value) {
  if (d->FGroupIndex == 0) value = false;
  if (value == d->FDown || (d->FDown && !d->FAllowAllUp)) return;
  d->FDown = value;
  if (value) {
    if (d->FState == tbsUp) update();
    d->FState = tbsExclusive;
    // Comes after FDown is set, because siblings rise only if they see the sender down.
    NotifyToolGroup();
  } else {
    d->FState = tbsUp;
    repaint();
  }
}
bool TRzToolButton::Flat() const { return d->FFlat; }
void TRzToolButton::SetFlat(bool value) {
  if (d->FFlat == value) return;
  d->FFlat = value;
  repaint();
}
int TRzToolButton::GroupIndex() const { return d->FGroupIndex; }
void TRzToolButton::SetGroupIndex(int value) {
  // A drop-down button never belongs to a group, so it never latches.
  if (d->FToolStyle == tsDropDown) value = 0;
  if (d->FGroupIndex == value) return;
  d->FGroupIndex = value;
  // Only a grouped button latches; one that leaves its group down could never be let up.
  if (value == 0 && d->FDown) {
    d->FDown = false;
    d->FState = tbsUp;
    repaint();
  }
  // A button that joins a group while down raises the one already down there, and its AllowAllUp
  // becomes the group's. With index 0 this does nothing.
  NotifyToolGroup();
}

// Generates a getter and a setter for plain values whose change needs nothing but a repaint. A
// setting with any further effect needs a hand-written setter instead.
#define RZ_TOOLBUTTON_SETTER(Type, Name)                   \
  Type TRzToolButton::Name() const { return d->F##Name; } \
  void TRzToolButton::Set##Name(Type value) {             \
    if (d->F##Name == value) return;                      \
    d->F##Name = value;                                   \
    update();                                             \
  }
RZ_TOOLBUTTON_SETTER(int, ImageIndex)
RZ_TOOLBUTTON_SETTER(int, DownIndex)
RZ_TOOLBUTTON_SETTER(int, DisabledIndex)
RZ_TOOLBUTTON_SETTER(int, HotIndex)
RZ_TOOLBUTTON_SETTER(bool, Transparent)
RZ_TOOLBUTTON_SETTER(TRzGradientColorStyle, GradientColorStyle)
RZ_TOOLBUTTON_SETTER(TColor, SelectionColorStart)
RZ_TOOLBUTTON_SETTER(TColor, SelectionColorStop)
RZ_TOOLBUTTON_SETTER(TColor, SelectionFrameColor)
#undef RZ_TOOLBUTTON_SETTER

TCustomImageList* TRzToolButton::Images() const { return d->FImages; }
// The old connection goes before the new list is stored. Null is allowed: ImageList then falls
// back to the toolbar's pictures, and the size stays as it is.
void TRzToolButton::SetImages(TCustomImageList* value) {
  disconnect(d->ImagesConnection);
  d->FImages = value;
  if (value) d->ImagesConnection = connect(value, &TCustomImageList::Change, this, [this] { ImagesChanged(); });
  GrowToImages();
  update();
}

void TRzToolButton::ImagesChanged() {
  GrowToImages();
  update();
}

// Only grows, never shrinks: a 25 by 25 button given 32 by 16 pictures becomes 32 by 25. It calls
// resize rather than SetWidth and SetHeight, so the button goes on following the toolbar's size.
void TRzToolButton::GrowToImages() {
  if (!d->FImages) return;
  resize(std::max(width(), d->FImages->Width()), std::max(height(), d->FImages->Height()));
}

TCustomImageList* TRzToolButton::ImageList() const {
  if (d->FImages) return d->FImages;
  IRzToolButtonHost* host = Host();
  return host ? host->HostImages() : nullptr;
}

TButtonLayout TRzToolButton::Layout() const { return d->FLayout; }
void TRzToolButton::SetLayout(TButtonLayout value) {
  // Cleared before the comparison, so setting the layout to the value it already has still
  // detaches it from the toolbar. SetShowCaption and SetVisualStyle work the same way.
  d->FUseToolbarButtonLayout = false;
  if (d->FLayout == value) return;
  d->FLayout = value;
  update();
}
TPopupMenu* TRzToolButton::DropDownMenu() const { return d->FDropDownMenu; }
void TRzToolButton::SetDropDownMenu(TPopupMenu* value) { d->FDropDownMenu = value; }
TRzToolStyle TRzToolButton::ToolStyle() const { return d->FToolStyle; }
void TRzToolButton::SetToolStyle(TRzToolStyle value) {
  if (d->FToolStyle == value) return;
  d->FToolStyle = value;
  // Runs after the style is stored and drops any latch, since the arrow part and a latch do not go
  // together.
  SetGroupIndex(0);
  // The arrow part widens the button without making its size its own.
  const bool useSize = d->FUseToolbarButtonSize;
  // A 25 pixel button becomes 39 wide as a drop-down and returns to 25 as a plain one. SetWidth
  // clears the size flag, hence the copy saved before and restored after.
  SetWidth(value == tsDropDown ? width() + kArrowWidth : width() - kArrowWidth);
  d->FUseToolbarButtonSize = useSize;
  update();
}
bool TRzToolButton::ShowCaption() const { return d->FShowCaption; }
void TRzToolButton::SetShowCaption(bool value) {
  d->FUseToolbarShowCaption = false;
  if (d->FShowCaption == value) return;
  d->FShowCaption = value;
  update();
}
TRzVisualStyle TRzToolButton::VisualStyle() const { return d->FVisualStyle; }
void TRzToolButton::SetVisualStyle(TRzVisualStyle value) {
  d->FUseToolbarVisualStyle = false;
  if (d->FVisualStyle == value) return;
  d->FVisualStyle = value;
  update();
}

bool TRzToolButton::UseToolbarButtonLayout() const { return d->FUseToolbarButtonLayout; }
// Switching on pulls the toolbar's value at once; switching off keeps the present value, because
// the notice returns early when the flag is false. The three setters like it follow the same
// pattern.
void TRzToolButton::SetUseToolbarButtonLayout(bool value) {
  d->FUseToolbarButtonLayout = value;
  if (parentWidget()) ToolbarButtonLayoutChanged();
  update();
}
bool TRzToolButton::UseToolbarButtonSize() const { return d->FUseToolbarButtonSize; }
void TRzToolButton::SetUseToolbarButtonSize(bool value) {
  d->FUseToolbarButtonSize = value;
  if (parentWidget()) ToolbarButtonSizeChanged();
  update();
}
bool TRzToolButton::UseToolbarShowCaption() const { return d->FUseToolbarShowCaption; }
void TRzToolButton::SetUseToolbarShowCaption(bool value) {
  d->FUseToolbarShowCaption = value;
  if (parentWidget()) ToolbarShowCaptionChanged();
  update();
}
bool TRzToolButton::UseToolbarVisualStyle() const { return d->FUseToolbarVisualStyle; }
void TRzToolButton::SetUseToolbarVisualStyle(bool value) {
  d->FUseToolbarVisualStyle = value;
  if (parentWidget()) ToolbarVisualStyleChanged();
  update();
}

// Unlike SetLayout, an unchanged width returns before the flag is cleared, so it does not detach
// the button from the toolbar's size.
void TRzToolButton::SetWidth(int value) {
  if (value == width()) return;
  d->FUseToolbarButtonSize = false;
  resize(value, height());
}

void TRzToolButton::SetHeight(int value) {
  if (value == height()) return;
  d->FUseToolbarButtonSize = false;
  resize(width(), value);
}

TRzToolButtonState TRzToolButton::State() const { return d->FState; }
bool TRzToolButton::MouseOverButton() const { return d->FMouseOverButton; }
bool TRzToolButton::InDropDown() const { return d->FInDoDropDown; }
uint32_t TRzToolButton::DropTime() const { return d->FDropTime; }

void TRzToolButton::ToolbarShowCaptionChanged() {
  IRzToolButtonHost* host = Host();
  if (!d->FUseToolbarShowCaption || !host) return;
  SetShowCaption(host->HostShowButtonCaptions());
  // SetShowCaption has just cleared the flag as if the caller had chosen the value; without this
  // line the button would follow the toolbar only once.
  d->FUseToolbarShowCaption = true;
}

void TRzToolButton::ToolbarButtonLayoutChanged() {
  IRzToolButtonHost* host = Host();
  if (!d->FUseToolbarButtonLayout || !host) return;
  SetLayout(host->HostButtonLayout());
  d->FUseToolbarButtonLayout = true;
}

// A shown caption can widen the button beyond the toolbar's width. With a toolbar width of 25, a
// 16 pixel picture and a 40 pixel caption, a side layout gives max(25, 16 + 40 + 12) = 68, and a
// top or bottom layout max(25, 40 + 8) = 48. A drop-down adds 14 for its arrow. The height comes
// from the toolbar unchanged.
void TRzToolButton::ToolbarButtonSizeChanged() {
  IRzToolButtonHost* host = Host();
  if (!d->FUseToolbarButtonSize || !host) return;
  int w = host->HostButtonWidth();
  if (d->FShowCaption) {
    auto canvas = TCanvas::CreateMeasuringCanvas();
    canvas->Font = ControlCanvasFont(this);
    const int captionWidth = canvas->TextWidth(d->Caption);
    TCustomImageList* list = ImageList();
    const int imageWidth = list ? list->Width() : 0;
    if (d->FLayout == blGlyphLeft || d->FLayout == blGlyphRight)
      w = MaxInteger(w, imageWidth + captionWidth + 12);
    else
      w = MaxInteger(w, captionWidth + 8);
  }
  SetWidth(d->FToolStyle == tsDropDown ? w + kArrowWidth : w);
  SetHeight(host->HostButtonHeight());
  d->FUseToolbarButtonSize = true;
}

void TRzToolButton::ToolbarVisualStyleChanged() {
  IRzToolButtonHost* host = Host();
  if (!d->FUseToolbarVisualStyle || !host) return;
  SetVisualStyle(host->HostVisualStyle());
  // The gradient colours have no flag of their own: they follow the toolbar for as long as the
  // visual style does.
  SetGradientColorStyle(host->HostGradientColorStyle());
  d->FUseToolbarVisualStyle = true;
}

// Captions and layout come before size, because the size calculation reads both. In another order
// the width would be worked out from the previous settings.
void TRzToolButton::SyncWithToolbar() {
  if (!parentWidget()) return;
  ToolbarShowCaptionChanged();
  ToolbarButtonLayoutChanged();
  ToolbarButtonSizeChanged();
  ToolbarVisualStyleChanged();
}

// A group is made of the direct children of one parent that share a nonzero index. The loop walks
// the parent's live child list, so ButtonPressed must not add or remove children.
void TRzToolButton::NotifyToolGroup() {
  if (d->FGroupIndex == 0 || !parentWidget()) return;
  for (QObject* o : parentWidget()->children())
    if (auto* other = qobject_cast<TRzToolButton*>(o)) other->ButtonPressed(d->FGroupIndex, this);
}

// Lowers the latch by writing the fields, because SetDown would refuse to raise a button when
// AllowAllUp is false. That keeps at most one button of the group down after a sibling latches.
void TRzToolButton::ButtonPressed(int groupIndex, TRzToolButton* sender) {
  if (groupIndex != d->FGroupIndex || sender == this) return;
  if (sender->d->FDown && d->FDown) {
    d->FDown = false;
    d->FState = tbsUp;
    update();
  }
  d->FAllowAllUp = sender->d->FAllowAllUp;
}

// Flat matters only in the classic look; the other looks always count as flat.
bool TRzToolButton::FlatLook() const { return d->FVisualStyle != vsClassic || d->FFlat; }

bool TRzToolButton::WholeDropDown() const { return d->FToolStyle == tsDropDown && !OnClick && !d->Action; }

bool TRzToolButton::Pressed() const { return d->FState == tbsDown || d->FState == tbsExclusive; }

QPoint TRzToolButton::CursorPos() const { return mapFromGlobal(QCursor::pos()); }

void TRzToolButton::Click() {
  // After a menu was shown the flag is false, so the press that belonged to the menu does not also
  // count as a click.
  if (d->FToolStyle != tsButton && !d->FTreatAsNormal) return;
  if (OnClick)
    OnClick(this);
  else if (d->Action)
    d->Action->trigger();
}

void TRzToolButton::DropDown() {
  if (OnDropDown) OnDropDown(d->FDropDownMenu);
}

void TRzToolButton::ShowDropDownMenu() {
  TPopupMenu* menu = d->FDropDownMenu;
  if (!menu) return;
  // While this is set, leaveEvent keeps the hover flag, so the button stays highlighted when the
  // cursor moves into the menu.
  d->FInDoDropDown = true;
  // A command of the menu (its loop runs the slots) or OnDropDown may free the button.
  const QPointer<TRzToolButton> alive(this);
  // Clears the flag on each way out, including the early return below, and touches nothing if the
  // button is gone.
  const auto clear = qScopeGuard([&alive] {
    if (alive) alive->d->FInDoDropDown = false;
  });
  // Runs before the menu is measured, so items that the handler adds or renames count in the width
  // estimate.
  DropDown();
  if (!alive) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int x = 0;
  // Left and right swap sides in a right-to-left layout: a left-aligned menu then starts at the
  // button's right edge.
  switch (menu->Alignment()) {
    case paLeft: x = rtl ? width() : 0; break;
    case paRight: x = rtl ? 0 : width(); break;
    case paCenter: x = width() / 2; break;
  }
  QPoint p = mapToGlobal(QPoint(x, height()));
  // The menu is kept on the monitor by its widest caption.
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = CanvasFontOf(menu->font(), clMenuText);
  int widest = 0;
  for (QAction* a : menu->actions()) widest = std::max(widest, canvas->TextWidth(a->text()));
  const int estimate = widest + 56;
  QScreen* monitor = FindMonitorAtPoint(p);
  // Only left and right alignment are checked against the monitor; a centred menu keeps its
  // anchor.
  TRect work;
  if (menu->Alignment() == paLeft) {
    int limit;
    if (monitor) {
      GetMonitorWorkArea(monitor, work);
      limit = work.Right;
    } else {
      limit = ControlMonitorWorkAreaWidth(parentWidget() ? parentWidget() : this);
    }
    if (p.x() + estimate > limit) p.setX(limit);
  } else if (menu->Alignment() == paRight) {
    int limit = 0;
    if (monitor) {
      GetMonitorWorkArea(monitor, work);
      limit = work.Left;
    }
    if (p.x() - estimate < limit) p.setX(limit);
  }
  menu->SetPopupComponent(this);
  menu->Popup(p.x(), p.y());
}

// Gives zero size when no picture is chosen, even if a list exists, so the layout leaves no
// picture-sized hole.
QPoint TRzToolButton::GetImageExtent() const {
  TCustomImageList* list = ImageList();
  if (d->FImageIndex == -1 || !list) return {0, 0};
  return {list->Width(), list->Height()};
}

// Centres picture and caption as one block with 4 pixels between them. For an 88 pixel wide plain
// button with the picture at the left, a 16 pixel picture and a 40 pixel caption, the inner area
// runs from 2 to 86. The block is 60 wide, so the picture starts at 2 + (84 - 60) / 2 = 14 and the
// text at 34. The arrow part of a drop-down is cut off first, so the block centres on the face
// alone.
void TRzToolButton::ComputeLayout(TRect& imageRect, TRect& textRect) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  TRect c{0, 0, width(), height()};
  if (d->FToolStyle == tsDropDown) {
    if (rtl)
      c.Left += kArrowWidth;
    else
      c.Right -= kArrowWidth;
  }
  c = c.Inflated(-2, -2);
  const QPoint s = GetImageExtent();
  int shift;
  if (d->FShowCaption && !d->Caption.isEmpty()) {
    TRect t = c;
    switch (d->FLayout) {
      case blGlyphLeft: t.Left += s.x(); break;
      case blGlyphRight: t.Right -= s.x(); break;
      case blGlyphTop: t.Top += s.y(); break;
      case blGlyphBottom: t.Bottom -= s.y(); break;
    }
    auto canvas = TCanvas::CreateMeasuringCanvas();
    canvas->Font = ControlCanvasFont(this);
    // DT_CALCRECT only measures: it shrinks t to the wrapped text and draws nothing. The width t
    // has beforehand is the limit at which lines break, so the picture's share is taken off first.
    DrawCanvasText(*canvas, d->Caption, t, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    const int tw = t.Width(), th = t.Height();
    const int w = c.Width(), h = c.Height();
    int ix, iy, tx, ty;
    switch (d->FLayout) {
      case blGlyphLeft:
        ix = c.Left + (w - (s.x() + 4 + tw)) / 2;
        iy = c.Top + (h - s.y()) / 2;
        tx = ix + s.x() + 4;
        ty = c.Top + (h - th) / 2;
        // The distance that justification moves the block. In the 88 pixel example it is 14 - 4 =
        // 10: left justified, the picture starts at 4; right justified, the text ends at 84.
        shift = s.x() != 0 ? ix - 4 : ix;
        break;
      case blGlyphRight: {
        const int m = (w - (s.x() + 4 + tw)) / 2;
        ix = c.Right - s.x() - m;
        iy = c.Top + (h - s.y()) / 2;
        tx = ix - tw - 4;
        ty = c.Top + (h - th) / 2;
        shift = s.x() != 0 ? ix - 4 : ix;
        break;
      }
      case blGlyphTop:
        ix = c.Left + (w - s.x()) / 2;
        iy = c.Top + (h - (s.y() + 4 + th)) / 2;
        tx = c.Left + (w - tw) / 2;
        ty = iy + s.y() + 4;
        shift = MinInteger(ix, tx) - 4;
        break;
      default:
        ix = c.Left + (w - s.x()) / 2;
        tx = c.Left + (w - tw) / 2;
        iy = c.Bottom - s.y() - (h - (s.y() + 4 + th)) / 2;
        ty = iy - th - 4;
        shift = MinInteger(ix, tx) - 4;
        break;
    }
    imageRect = {ix, iy, ix + s.x(), iy + s.y()};
    textRect = {tx, ty, tx + tw, ty + th};
  } else {
    imageRect = CenteredRect(c, s.x(), s.y());
    textRect = {0, 0, 0, 0};
    shift = imageRect.Left - 4;
  }
  auto move = [](TRect& r, int dx, int dy) { r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; };
  if (d->FAlignment == taLeftJustify) {
    move(imageRect, -shift, 0);
    move(textRect, -shift, 0);
  } else if (d->FAlignment == taRightJustify) {
    move(imageRect, shift, 0);
    move(textRect, shift, 0);
  }
  // The pressed look shifts the content by one pixel right and down. An open menu shifts it only
  // when the whole button is the drop-down; beside a separate arrow the face stays still. The
  // gradient look shows a press by its colours instead.
  if ((Pressed() || (d->FState == tbsDropDown && WholeDropDown())) && d->FVisualStyle != vsGradient) {
    move(imageRect, 1, 1);
    move(textRect, 1, 1);
  }
}

void TRzToolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  Paint(canvas);
}

void TRzToolButton::Paint(TCanvas& canvas) {
  // The disabled state is brought in line here, at paint time, so State() reports tbsDisabled only
  // after a repaint. On enabling, a latched button returns to tbsExclusive instead of losing its
  // look.
  if (!isEnabled()) {
    d->FState = tbsDisabled;
    d->FDragging = false;
  } else if (d->FState == tbsDisabled) {
    d->FState = d->FDown && d->FGroupIndex != 0 ? tbsExclusive : tbsUp;
  }
  TRect r{0, 0, width(), height()};
  // PaintFace may replace r with the rectangle its border call returns, and the fills below use
  // that rectangle.
  PaintFace(canvas, r);
  if (!d->FTransparent) canvas.FillRect(r.ToQRect(), d->Color);
  // A flat latched button loses the checker while the cursor is over it, which sets hovering apart
  // from resting.
  if (d->FVisualStyle != vsGradient && d->FState == tbsExclusive && !(d->FFlat && d->FMouseOverButton)) {
    // The latched look: a pixel checker of the face and a lighter colour.
    const TColor a = d->FTransparent ? clBtnFace : d->Color;
    const TColor b = d->FTransparent ? clBtnHighlight : LightenColor(d->Color, 20);
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ToQRgb((x + y) % 2 == 0 ? a : b));
    canvas.Prepare();
    canvas.Painter().fillRect(r.ToQRect(), QBrush(pattern));
  }
  if (d->FToolStyle == tsDropDown) PaintDropDownArrow(canvas);
  TRect imageRect, textRect;
  ComputeLayout(imageRect, textRect);
  PaintImage(canvas, imageRect);
  PaintCaptionText(canvas, textRect);
}

// An idle flat button draws nothing and leaves the rectangle whole. The classic raised look draws
// its border in every state.
void TRzToolButton::PaintFace(TCanvas& canvas, TRect& r) {
  if (!FlatLook()) {
    r = DrawStyledBorder(canvas, r, Pressed() ? fsLowered : fsButtonUp);
    return;
  }
  // Pressed() includes the latched state, so a latched button keeps its frame without the cursor.
  // The disabled test matters because the hover flag can outlast disabling.
  const bool hot = Pressed() || (d->FMouseOverButton && d->FState != tbsDisabled);
  if (!hot) return;
  if (d->FVisualStyle != vsGradient) {
    r = DrawStyledBorder(canvas, r, Pressed() ? fsStatus : fsPopup);
    return;
  }
  TColor f, s, t;
  if (d->FGradientColorStyle == gcsCustom) {
    f = d->FSelectionFrameColor;
    s = d->FSelectionColorStart;
    t = d->FSelectionColorStop;
  } else {
    GetHotTrackColors(d->FGradientColorStyle, f, s, t);
  }
  r = DrawBox(canvas, r, f);
  TColor from = s, to = t;
  // Pressing or opening the menu reverses the gradient. A latched button is reversed under the
  // cursor and otherwise runs from a darkened stop colour to the start colour.
  if (d->FState == tbsDown || d->FState == tbsDropDown) {
    from = t;
    to = s;
  } else if (d->FState == tbsExclusive) {
    if (d->FMouseOverButton && d->FDown) {
      from = t;
      to = s;
    } else if (!d->FMouseOverButton) {
      from = DarkenColor(t, 40);
      to = s;
    }
  }
  FillGradientRect(canvas, r, gdHorizontalEnd, from, to, 1);
}

void TRzToolButton::PaintDropDownArrow(TCanvas& canvas) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const bool split = !WholeDropDown();
  const bool gradient = d->FVisualStyle == vsGradient;
  // The border between face and arrow: x = 25 on a 39 pixel wide button, or 14 from the left in a
  // right-to-left layout.
  int a = rtl ? kArrowWidth : width() - kArrowWidth;
  if (d->FState == tbsDropDown) {
    TRect r{0, 0, width(), height()};
    if (split) {
      // One pixel more in the gradient look, so the open part starts at 24 of 39 and covers the
      // column where the separator line stands.
      const int part = gradient ? kArrowWidth + 1 : kArrowWidth;
      if (rtl)
        r.Right = part;
      else
        r.Left = width() - part;
    }
    if (gradient) {
      TColor f, s, t;
      if (d->FGradientColorStyle == gcsCustom) {
        f = d->FSelectionFrameColor;
        s = d->FSelectionColorStart;
        t = d->FSelectionColorStop;
      } else {
        GetHotTrackColors(d->FGradientColorStyle, f, s, t);
      }
      FillGradientRect(canvas, DrawBox(canvas, r, f), gdHorizontalEnd, t, s, 1);
    } else {
      DrawStyledBorder(canvas, r, fsStatus);
    }
  } else if ((FlatLook() && d->FMouseOverButton && isEnabled()) || (!FlatLook() && isEnabled())) {
    // Moves the separator along with the content, which is also offset by one pixel during a
    // press.
    if (d->FState == tbsDown && !gradient) ++a;
    if (split) {
      auto line = [&canvas, this](TColor color, int x) {
        canvas.Pen.Color = color;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height());
      };
      if (gradient) {
        TColor f, s, t;
        GetHotTrackColors(d->FGradientColorStyle, f, s, t);
        line(f, a - 1);
      } else {
        if (d->FState != tbsDown) line(clBtnHighlight, a);
        line(clBtnShadow, a - 1);
      }
    }
  }
  const TColor color = isEnabled() ? clWindowText : clBtnShadow;
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.Pen.Color = color;
  int x = rtl ? 6 : width() - 8;
  int y = height() / 2 + 2;
  if ((d->FState == tbsDown || d->FState == tbsDropDown) && !gradient) {
    ++x;
    ++y;
  }
  // A small triangle pointing down. On a 39 by 25 button at rest, x is 31 and y is 14, so the tip
  // is at (31, 14) and the upper corners are at (29, 12) and (33, 12).
  const QPoint triangle[] = {{x, y}, {x - 2, y - 2}, {x + 2, y - 2}};
  canvas.Polygon(triangle);
}

void TRzToolButton::PaintImage(TCanvas& canvas, const TRect& rect) {
  TCustomImageList* list = ImageList();
  if (!list || d->FImageIndex == -1) return;
  const bool enabled = isEnabled();
  const bool hot = d->FHotIndex != -1 && d->FMouseOverButton && enabled;
  // The down picture wins over the hot one and also serves a whole drop-down while its menu is
  // open.
  if ((Pressed() || (d->FState == tbsDropDown && WholeDropDown())) && d->FDownIndex != -1) {
    list->Draw(canvas, rect.Left, rect.Top, d->FDownIndex, true);
  } else if (d->FDisabledIndex == -1) {
    // Without a disabled picture the ordinary one is drawn with the list told that the button is
    // disabled. A picture made for that state is drawn as enabled, in the branch below.
    list->Draw(canvas, rect.Left, rect.Top, hot ? d->FHotIndex : d->FImageIndex, enabled);
  } else {
    const int index = !enabled ? d->FDisabledIndex : hot ? d->FHotIndex : d->FImageIndex;
    list->Draw(canvas, rect.Left, rect.Top, index, true);
  }
}

void TRzToolButton::PaintCaptionText(TCanvas& canvas, const TRect& rect) {
  if (!d->FShowCaption) return;
  canvas.Brush.Style = bsClear;
  canvas.Font = ControlCanvasFont(this);
  if (d->FState == tbsDown && d->FVisualStyle != vsGradient) canvas.Font.Color = clHighlightText;
  // Set after the pressed colour, so the disabled colour wins.
  if (!isEnabled()) canvas.Font.Color = clBtnShadow;
  uint32_t flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS;
  if (layoutDirection() == Qt::RightToLeft) flags |= DT_RTLREADING;
  TRect r = rect;
  DrawCanvasText(canvas, d->Caption, r, flags);
  canvas.Brush.Style = bsSolid;
}

// Qt's default double-click handler calls this as well, so the second press of a quick pair counts
// as a press of its own.
void TRzToolButton::mousePressEvent(QMouseEvent* event) {
  MouseDown(event->button(), event->modifiers(), event->buttons(), event->position().toPoint());
}

// A plain button only arms itself here and clicks on release. A drop-down button first decides
// whether the press belongs to the menu; only a press on the clickable face goes on to arm a
// click.
void TRzToolButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                              QPoint pos) {
  const bool left = button == Qt::LeftButton && isEnabled() && !PressHandedOver(this, button, buttons, pos);
  if (d->FToolStyle == tsButton) {
    if (left) {
      if (!d->FDown || d->FState == tbsExclusive) {
        d->FState = tbsDown;
        update();
      }
      d->FDragging = true;
      d->PressWatch->Start();
    }
    return;
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // On a 39 pixel wide button the arrow takes presses from x = 25 on; in a right-to-left layout,
  // up to x = 14.
  const bool onArrow = rtl ? pos.x() <= kArrowWidth : pos.x() >= width() - kArrowWidth;
  const bool dropDownPress = d->FDropDownMenu && button == Qt::LeftButton && buttons == Qt::LeftButton &&
                             modifiers == Qt::NoModifier && (onArrow || WholeDropDown());
  if (dropDownPress) {
    const uint32_t now = GetTickCount();
    // With the menu closed at tick 5000, a press at 5060 opens nothing, while one at 5100 opens it
    // again. Swallowing resets the time to 0, so the press after that opens the menu whatever the
    // interval.
    if (d->FDropTime != 0 && now < d->FDropTime + kCloseSwallow) {
      // This press closed the menu; it opens nothing.
      // flag: the kind of this press, set on one branch and cleared on the other; the release reads it
      d->FTreatAsNormal = true;
      d->FDropTime = 0;
    } else {
      d->FState = tbsDropDown;
      // Painted at once rather than queued, so the open look is there before the menu starts.
      repaint();
      const QPointer<TRzToolButton> alive(this);
      ShowDropDownMenu();
      if (!alive) return;  // a command of its menu freed the button
      d->FTreatAsNormal = false;
      // Taken after ShowDropDownMenu returns, so it marks the closing of the menu and not its
      // opening.
      d->FDropTime = GetTickCount();
    }
    // Finishes the press here instead of waiting for a release event. FDragging was not set on
    // this path, so only the drop-down part of MouseUp runs and no click follows.
    MouseUp(button, pos);
    return;
  }
  // The first press on the face after a menu, with the cursor still on the button, is used up
  // here: it restores normal handling and starts no click.
  if (!d->FTreatAsNormal) {
    d->FTreatAsNormal = true;
    return;
  }
  if (left) {
    if (!d->FDown) {
      d->FState = tbsDown;
      update();
    }
    d->FDragging = true;
    d->PressWatch->Start();
  }
}

// During a press the pressed look follows the cursor in and out of the button, while a latched
// button stays latched either way. With no press held this only switches hover on; switching it
// off is left to leaveEvent.
void TRzToolButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (d->FDragging) {
    const bool inside = rect().contains(p);
    const TRzToolButtonState state = inside ? (d->FDown ? tbsExclusive : tbsDown) : (d->FDown ? tbsExclusive : tbsUp);
    if (state != d->FState) {
      d->FState = state;
      update();
    }
  } else if (!d->FMouseOverButton) {
    UpdateHover();
  }
}

void TRzToolButton::mouseReleaseEvent(QMouseEvent* event) { MouseUp(event->button(), event->position().toPoint()); }

void TRzToolButton::MouseUp(Qt::MouseButton button, QPoint pos) {
  // Only the left button's release ends its press; another button's comes to the button too while held.
  if (d->FDragging && button == Qt::LeftButton) {
    d->PressWatch->Stop();
    d->FDragging = false;
    const bool inside = rect().contains(pos);
    bool click = inside;
    if (d->FGroupIndex == 0) {
      d->FState = tbsUp;
      // Cleared so that the button shows as up and not hovered while its handler runs; UpdateHover
      // below restores it if the cursor is still there.
      d->FMouseOverButton = false;
      if (inside) repaint();
    } else if (inside) {
      const bool before = d->FDown;
      SetDown(!d->FDown);
      // A click counts only if the latch really changed. Pressing the button that is down in a
      // group without AllowAllUp leaves it down and runs no handler.
      click = d->FDown != before;
      // Also covers that refused change: the press had set tbsDown, and this returns the button to
      // its latched look.
      if (d->FDown) {
        d->FState = tbsExclusive;
        repaint();
      }
    } else {
      if (d->FDown) d->FState = tbsExclusive;
      repaint();
    }
    const QPointer<TRzToolButton> alive(this);
    if (click) Click();
    if (!alive) return;  // freed by its OnClick
    UpdateHover();
  }
  if (d->FToolStyle == tsDropDown) {
    // Asks for the present cursor position, because pos dates from the press and the cursor may
    // have moved while the menu was open. Off the button, the next press counts as normal.
    if (!rect().contains(CursorPos())) d->FTreatAsNormal = true;
    d->FState = tbsUp;
    repaint();
    UpdateHover();
  }
}

// Asks which widget is really under the cursor, so a window or child lying over the button ends
// the hover even though the position is inside its rectangle.
void TRzToolButton::UpdateHover() {
  if (!FlatLook() || !isEnabled()) return;
  const bool over = QApplication::widgetAt(QCursor::pos()) == this;
  if (d->FMouseOverButton == over) return;
  d->FMouseOverButton = over;
  repaint();
}

void TRzToolButton::enterEvent(QEnterEvent* event) {
  d->FMouseOverButton = true;
  QWidget::enterEvent(event);
  if (FlatLook()) repaint();
}

void TRzToolButton::leaveEvent(QEvent* event) {
  if (!d->FInDoDropDown) d->FMouseOverButton = false;
  QWidget::leaveEvent(event);
  if (FlatLook()) repaint();
}

void TRzToolButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The repaint is what moves the state to or from tbsDisabled, since Paint makes that change.
  if (event->type() == QEvent::EnabledChange) update();
}

// Reached from the press watch and from event(). Without a held press it leaves the state alone,
// so an open menu or a latch is not disturbed.
void TRzToolButton::PressLost() {
  d->PressWatch->Stop();
  if (!d->FDragging) return;
  d->FDragging = false;
  d->FState = d->FDown && d->FGroupIndex != 0 ? tbsExclusive : tbsUp;
  update();
}

bool TRzToolButton::event(QEvent* event) {
  // A disabled or hidden button is given no release, so a press it holds would come back pressed.
  const bool lost = event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !isEnabled());
  if (lost) PressLost();
  const bool result = QWidget::event(event);
  // Runs after the base class has handled the change, when the parent is already the new one. Only
  // settings still marked to follow a toolbar are taken from it.
  if (event->type() == QEvent::ParentChange) SyncWithToolbar();
  return result;
}

}  // namespace tavrino::rz
