/*
 * Runs a popup grid of images, with full-width captioned buttons and header rows, from opening to
 * the choice. The menu holds the items and the chosen index; for each opening it creates a popup
 * window, which lays the items out, places itself by the given rectangle, may fade in, and filters
 * the application's events until it closes. The item rectangles stored at layout are shared by
 * painting, hit testing and arrow keys. Mouse and keys move one hot index, and a choice writes the
 * menu's index before the window hides. Hiding ends in the menu's close step, which drops the
 * window and then fires the handlers.
 */
#include "skin/controls/skinimagesmenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/base/skinplatform.h"
#include "skin/controls/facepaint.h"
#include "skin/controls/skinhint.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {

// Header is not taken here; the list's Assign copies it separately. Callers that copy a single
// item must set it themselves.
void TbsImagesMenuItem::Assign(const TbsImagesMenuItem& Source) {
  SetImageIndex(Source.ImageIndex());
  SetCaption(Source.Caption());
  Button = Source.Button;
  Hint = Source.Hint;
}

// Each item is allocated on its own, so the returned reference stays good while more items are
// added; it ends when the item is deleted or the list is cleared.
TbsImagesMenuItem& TbsImagesMenuItems::Add() {
  FItems.push_back(std::make_unique<TbsImagesMenuItem>());
  return *FItems.back();
}

void TbsImagesMenuItems::Delete(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TbsImagesMenuItems::Assign(const TbsImagesMenuItems& Source) {
  // Clearing the list first would destroy the source when both are the same list.
  if (&Source == this) return;
  FItems.clear();
  for (int i = 0; i < Source.Count(); ++i) {
    TbsImagesMenuItem& item = Add();
    item.Assign(Source[i]);
    item.Header = Source[i].Header;
  }
}

TbsSkinImagesMenu::TbsSkinImagesMenu(QObject* AOwner) : QObject(AOwner) {
  DefaultFont.Name = QStringLiteral("Arial");
  DefaultFont.Style = 0;
  DefaultFont.Height = 14;
}

// An open popup goes with the menu; its destructor takes its event filter back.
TbsSkinImagesMenu::~TbsSkinImagesMenu() { delete FPopupWindow; }

rz::TCustomImageList* TbsSkinImagesMenu::Images() const { return FImages; }
void TbsSkinImagesMenu::SetImages(rz::TCustomImageList* Value) { FImages = Value; }
TbsSkinData* TbsSkinImagesMenu::SkinData() const { return FSkinData; }
void TbsSkinImagesMenu::SetSkinData(TbsSkinData* Value) { FSkinData = Value; }
TbsSkinHint* TbsSkinImagesMenu::SkinHint() const { return FSkinHint; }
void TbsSkinImagesMenu::SetSkinHint(TbsSkinHint* Value) { FSkinHint = Value; }

// A value outside 1 to 50 is ignored and the former count stays, so the layout can rely on at
// least one column.
void TbsSkinImagesMenu::SetColumnsCount(int Value) {
  if (Value >= 1 && Value <= 50) FColumnsCount = Value;
}

// Null when the index is -1 or past the end, which can happen after a handler has shortened the
// list.
TbsImagesMenuItem* TbsSkinImagesMenu::SelectedItem() {
  return FItemIndex >= 0 && FItemIndex < FImagesItems.Count() ? &FImagesItems[FItemIndex] : nullptr;
}

// The rectangle is empty, so a popup that must open upwards moves by its own height alone.
void TbsSkinImagesMenu::Popup(int X, int Y) { PopupFromRect({X, Y, X, Y}); }

void TbsSkinImagesMenu::PopupFromRect(const TRect& R) {
  const QPointer<TbsSkinImagesMenu> alive(this);  // a handler may free the menu
  // A popup still open is closed as a cancelled one. That runs the close handlers, hence the check
  // on the next line.
  if (FPopupWindow) FPopupWindow->Hide(false);
  if (!alive) return;
  Fire(OnMenuPopup);
  // Tested after OnMenuPopup so that the handler can still supply the images. The layout
  // dereferences the image list, so the window must not open without one.
  if (!alive || !FImages || FImages->Count() == 0) return;
  // Kept for ClosePopup, which compares it with the index at closing to decide whether the change
  // events fire.
  FOldItemIndex = FItemIndex;
  FPopupWindow = new TbsSkinImagesMenuPopupWindow(this);
  FPopupWindow->Show(R);
}

void TbsSkinImagesMenu::Hide() {
  if (FPopupWindow) FPopupWindow->Hide(false);
}

void TbsSkinImagesMenu::ClosePopup(bool AcceptChoice) {
  if (!FPopupWindow) return;
  // The window may be closing from one of its own event handlers.
  FPopupWindow->deleteLater();
  // Cleared before any handler runs: a handler can then open the menu again, and a repeated call
  // returns at the top.
  FPopupWindow = nullptr;
  // Each handler may free the menu or change its items: the next step looks at the menu as it is then.
  const QPointer<TbsSkinImagesMenu> alive(this);
  Fire(OnInternalMenuClose);
  if (alive) Fire(OnMenuClose);
  if (!alive || !AcceptChoice || FItemIndex == -1) return;
  if (TbsImagesMenuItem* item = SelectedItem()) Fire(item->OnClick);
  if (alive) Fire(OnItemClick);
  // Choosing the same item again fires the click events but no change: opened with index 2 and
  // closed on 2, OnClick and OnItemClick run and OnChange does not.
  if (alive && FItemIndex != FOldItemIndex) {
    Fire(OnInternalChange);
    if (alive) Fire(OnChange);
  }
}

// A copy runs, so that a handler which clears the items or frees the menu does not free itself meanwhile.
void TbsSkinImagesMenu::Fire(const TNotifyEvent& Handler) {
  if (const TNotifyEvent run = Handler) run(this);
}

TbsSkinImagesMenuPopupWindow::TbsSkinImagesMenuPopupWindow(TbsSkinImagesMenu* AOwner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), ImagesMenu(AOwner) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt sends move events just while a button is held, and the hot item would not
  // follow the pointer.
  setMouseTracking(true);
  FFadeTimer = std::make_unique<TTimer>();
  FFadeTimer->SetEnabled(false);
  FFadeTimer->SetInterval(6);  // more than 5 ms between steps
  FFadeTimer->OnTimer = [this] { FadeStep(); };
}

TbsSkinImagesMenuPopupWindow::~TbsSkinImagesMenuPopupWindow() { UnhookAppMessages(); }

bool TbsSkinImagesMenuPopupWindow::Fading() const { return FFadeTimer->Enabled(); }

// Tests that the record names a window picture, not that the picture exists; CalcSize checks that
// after fetching it.
bool TbsSkinImagesMenuPopupWindow::SkinSupport() const {
  const TbsSkinData* data = ImagesMenu->SkinData();
  return data && !data->Empty && data->PopupWindow && data->PopupWindow->WindowPictureIndex != -1;
}

// Gives a null image when there is no skin or the index is out of range; CalcSize tells a missing
// picture or mask by that.
QImage TbsSkinImagesMenuPopupWindow::RecordPicture(int Index) const {
  const TbsSkinData* data = ImagesMenu->SkinData();
  if (!data || Index < 0 || Index >= static_cast<int>(data->FActivePictures.size())) return {};
  return data->FActivePictures[Index];
}

// Looked up in the current skin at each call, and not tied to FSkinSupport: a header can have the
// skin's label look inside a plain window. The cast gives null when the record found is of another
// kind.
const TbsDataSkinLabelControl* TbsSkinImagesMenuPopupWindow::GetLabelRecord() const {
  const TbsSkinData* data = ImagesMenu->SkinData();
  if (!data || data->Empty) return nullptr;
  const int index = data->GetControlIndex(QStringLiteral("label"));
  return index >= 0 ? dynamic_cast<const TbsDataSkinLabelControl*>(data->CtrlList[index].get()) : nullptr;
}

const TbsDataSkinButtonControl* TbsSkinImagesMenuPopupWindow::GetButtonRecord() const {
  const TbsSkinData* data = ImagesMenu->SkinData();
  if (!data || data->Empty) return nullptr;
  int index = data->GetControlIndex(QStringLiteral("menuitembutton"));
  // The fallback is for a skin without the first name; a record found under that name but of
  // another kind gives null instead.
  if (index < 0) index = data->GetControlIndex(QStringLiteral("resizebutton"));
  return index >= 0 ? dynamic_cast<const TbsDataSkinButtonControl*>(data->CtrlList[index].get()) : nullptr;
}

const TbsDataSkinMenuItem* TbsSkinImagesMenuPopupWindow::GetMenuItemRecord() const {
  const TbsSkinData* data = ImagesMenu->SkinData();
  if (!data || data->Empty) return nullptr;
  int index = data->GetIndex(QStringLiteral("menuitem"));
  if (index < 0) index = data->GetIndex(QStringLiteral("MENUITEM"));
  return index >= 0 ? dynamic_cast<const TbsDataSkinMenuItem*>(data->ObjectList[index].get()) : nullptr;
}

// Needs FSkinSupport and FWindowRecord already set, and a non-null image list. Cells are the image
// size plus 5 pixels on each side, and rows are 1 pixel apart. With 16x16 images and 4 columns a
// cell is 26x26 and a row 104 wide.
void TbsSkinImagesMenuPopupWindow::CalcItemRects() {
  const rz::TCustomImageList& images = *ImagesMenu->Images();
  const int CW = images.Width() + 10, CH = images.Height() + 10, RW = ImagesMenu->ColumnsCount() * CW;
  int X0 = 5, Y = 5;
  if (FSkinSupport) {
    X0 = FWindowRecord.ItemsRect.Left;
    Y = FWindowRecord.ItemsRect.Top;
  }
  const TbsDataSkinLabelControl* label = GetLabelRecord();
  int X = X0;
  TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  for (int i = 0; i < items.Count(); ++i) {
    TbsImagesMenuItem& item = items[i];
    if (item.Header) {
      // Steps below a row that is partly filled. After a full row X is already back at X0, so no
      // empty row appears.
      if (X != X0) Y += CH + 1;
      const int LH = label ? RectHeight(label->SkinRect) : CH;
      item.ItemRect = {X0, Y, X0 + RW, Y + LH};
      Y += LH + 1;
      X = X0;
    } else if (item.Button) {
      if (X != X0) Y += CH + 1;
      item.ItemRect = {X0, Y, X0 + RW, Y + CH};
      X = X0;
      Y += CH + 1;
    } else {
      item.ItemRect = {X, Y, X + CW, Y + CH};
      const int oldX = X;
      X += CW;
      // Wraps when another cell would not fit. With X0 = 5, 26-pixel cells and a row width of 104,
      // the third cell starts at 57 and 57 + 52 = 109 does not exceed 109; the fourth starts at
      // 83, 135 does, and the next cell goes to X = 5 one row down.
      if (oldX + 2 * CW > X0 + RW) {
        X = X0;
        Y += CH + 1;
      }
    }
  }
}

// The skin decision comes before the layout, because the grid's origin depends on it; the size
// comes after, because it is taken from the laid-out rectangles.
void TbsSkinImagesMenuPopupWindow::CalcSize() {
  FSkinSupport = SkinSupport();
  WindowPicture = MaskPicture = QImage();
  if (FSkinSupport) {
    // Copied, not referenced, so that painting keeps to the record the window was measured with.
    FWindowRecord = *ImagesMenu->SkinData()->PopupWindow;
    WindowPicture = RecordPicture(FWindowRecord.WindowPictureIndex);
    MaskPicture = RecordPicture(FWindowRecord.MaskPictureIndex);
    // A record whose window picture the skin lacks gives the plain look, laid out as such.
    if (WindowPicture.isNull()) {
      FSkinSupport = false;
      MaskPicture = QImage();
    }
  }
  CalcItemRects();
  const rz::TCustomImageList& images = *ImagesMenu->Images();
  const int RW = ImagesMenu->ColumnsCount() * (images.Width() + 10);
  // No items, no rows (instead of reading past the list).
  TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  // Height from the top of the first item to the bottom of the last. Six 26-pixel cells in 4
  // columns have tops at 5 and 32, so E = 58 - 5 = 53 and the plain window is 63 high.
  const int E = items.Count() > 0 ? items[items.Count() - 1].ItemRect.Bottom - items[0].ItemRect.Top : 0;
  if (!FSkinSupport) {
    // The 10 pixels are the 5-pixel margins on both sides, matching the plain origin in
    // CalcItemRects.
    resize(RW + 10, E + 10);
    return;
  }
  const TbsDataSkinPopupWindow& r = FWindowRecord;
  // The picture's borders keep their size and the items area takes the grid's: a picture 100 wide
  // with an items area of 60 and a grid of 104 gives 144.
  const int W = WindowPicture.width() + RW - RectWidth(r.ItemsRect);
  const int H = WindowPicture.height() + E - RectHeight(r.ItemsRect);
  resize(std::max(W, 0), std::max(H, 0));
  const TbsSkinParts parts = NewSkinParts({r.LTPoint, r.RTPoint, r.LBPoint, r.RBPoint, r.ItemsRect},
                                          WindowPicture.width(), WindowPicture.height(), W, H);
  // The stretched corner points and items area are kept for SetSkinRegion and for each paintEvent,
  // which must use the same geometry.
  NewLTPoint = parts.LTPoint;
  NewRTPoint = parts.RTPoint;
  NewLBPoint = parts.LBPoint;
  NewRBPoint = parts.RBPoint;
  NewItemsRect = parts.ClRect;
  if (!MaskPicture.isNull()) SetSkinRegion();
}

void TbsSkinImagesMenuPopupWindow::SetSkinRegion() {
  const TbsDataSkinPopupWindow& r = FWindowRecord;
  const std::optional<QRegion> region =
      CreateSkinRegion({r.LTPoint, r.RTPoint, r.LBPoint, r.RBPoint, r.ItemsRect},
                       {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewItemsRect}, MaskPicture, width(), height());
  // With no region made from the mask, the window stays rectangular.
  if (!region) return;
  setMask(*region);
  FRgn = region;
}

// The popup itself may be the active window and says nothing about where the user works, so it is
// passed over. The result is null when the menu's owner is not a widget either.
QWidget* TbsSkinImagesMenuPopupWindow::ReferenceForm() const {
  QWidget* form = QApplication::activeWindow();
  if (form && form != this) return form;
  QWidget* main = ApplicationMainForm();
  if (main && main->isVisible()) return main;
  return qobject_cast<QWidget*>(ImagesMenu->parent());
}

void TbsSkinImagesMenuPopupWindow::CheckPosition(int& X, int& Y) {
  TRect A;
  GetMonitorArea(ReferenceForm(), true, A);
  // Flips the window above the rectangle. With the area ending at 1000, a rectangle from 950 to
  // 970 and a height of 63, Y = 970 would end at 1033, so Y becomes 970 - 83 = 887 and the window
  // ends at 950, the rectangle's top.
  if (A.Bottom < Y + height()) Y -= height() + RectHeight(FPopupRect);
  if (X + width() > A.Right) X = A.Right - width();
  // The left and top limits come last, so a window larger than the area keeps its top-left corner
  // in view.
  X = std::max(X, A.Left);
  Y = std::max(Y, A.Top);
}

void TbsSkinImagesMenuPopupWindow::Show(const TRect& PopupRect) {
  FPopupRect = PopupRect;
  CalcSize();
  int X = PopupRect.Left, Y = PopupRect.Bottom;
  CheckPosition(X, Y);
  const bool fade = ImagesMenu->AlphaBlend && ImagesMenu->AlphaBlendAnimation;
  FFadeTarget = std::clamp(ImagesMenu->AlphaBlendValue, 0, 255);
  // Set before show(), so that the window does not appear at full opacity first and then drop to
  // the start of the fade.
  if (ImagesMenu->AlphaBlend) SetWindowAlpha(this, static_cast<uint8_t>(fade ? 0 : FFadeTarget));
  move(X, Y);
  show();
  raise();
  if (fade) {
    FFadeValue = 0;
    FadeStep();
    // The first step has just run; a target of 10 or less is already reached and needs no timer.
    if (FFadeValue < FFadeTarget) FFadeTimer->SetEnabled(true);
  }
  // Hooked last: events that other windows receive while this one is being shown do not reach the
  // filter and close it at once.
  HookAppMessages();
}

// The fade rises on a timer instead of holding the thread.
void TbsSkinImagesMenuPopupWindow::FadeStep() {
  if (FClosed) return;
  // Rises by 10 and stops exactly on the target: towards 255 the 25th step gives 250 and the 26th
  // 255.
  FFadeValue = std::min(FFadeValue + 10, FFadeTarget);
  SetWindowAlpha(this, static_cast<uint8_t>(FFadeValue));
  if (FFadeValue >= FFadeTarget) FFadeTimer->SetEnabled(false);
}

void TbsSkinImagesMenuPopupWindow::Hide(bool AProcessEvents) {
  // Hiding can send events that lead back here, and several handlers may ask for it; the flag lets
  // the menu be told once.
  if (FClosed) return;
  FClosed = true;
  if (ImagesMenu->ShowHints && ImagesMenu->SkinHint()) ImagesMenu->SkinHint()->HideHint();
  FFadeTimer->SetEnabled(false);
  hide();
  UnhookAppMessages();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  // Must stay the last step: the handlers it fires may free the menu, so ImagesMenu is not to be
  // used afterwards, here or in a caller. The window itself still exists, as its deletion is
  // deferred. True lets the item and change events fire; false reports the closing alone.
  ImagesMenu->ClosePopup(AProcessEvents);
}

void TbsSkinImagesMenuPopupWindow::HookAppMessages() {
  if (FHooked) return;
  // A filter on the application object sees events for the other windows too, which is how their
  // moves and activations reach this one.
  qApp->installEventFilter(this);
  FHooked = true;
}

void TbsSkinImagesMenuPopupWindow::UnhookAppMessages() {
  if (!FHooked) return;
  qApp->removeEventFilter(this);
  FHooked = false;
}

// Keys go to the grid; a window of the application that moves, sizes or activates, a right or
// middle click, or a system key closes the menu.
bool TbsSkinImagesMenuPopupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (FClosed) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Tool tip windows are left out, so one that appears over the grid does not close the menu.
  const bool otherWindow = widget && widget != this && widget->isWindow() && widget->windowType() != Qt::ToolTip;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & Qt::AltModifier) {
        Hide(false);
        return false;
      }
      ProcessKey(key->key());
      // Key presses are consumed while the menu is open, including those ProcessKey ignores, so
      // the widget with the focus does not react to them.
      return true;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (otherWindow) Hide(false);
      break;
    case QEvent::ApplicationDeactivate:
    case QEvent::NonClientAreaMouseButtonPress: Hide(false); break;
    case QEvent::MouseButtonPress: {
      const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
      // The click is not consumed: it still goes on to the widget it was meant for. Left clicks
      // outside are left to mousePressEvent and closeEvent.
      if (button == Qt::RightButton || button == Qt::MiddleButton) Hide(false);
      break;
    }
    default: break;
  }
  return false;
}

// A key that closed the menu (one with Alt) still comes here afterwards: it chooses nothing.
void TbsSkinImagesMenuPopupWindow::keyPressEvent(QKeyEvent* event) {
  if (FClosed) return;
  // While the filter is installed it has already dealt with the key; this covers a window that is
  // not hooked.
  if (!FHooked) ProcessKey(event->key());
}

void TbsSkinImagesMenuPopupWindow::ProcessKey(int Key) {
  if (FClosed) return;
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // With no hot item the index stays as it was, so accepting repeats the earlier choice; if
      // that is -1, ClosePopup fires no item events.
      if (MouseInItem != -1) ImagesMenu->SetItemIndex(MouseInItem);
      Hide(true);
      break;
    case Qt::Key_Escape: Hide(false); break;
    case Qt::Key_Left: MoveHotLeft(); break;
    case Qt::Key_Up: MoveHotUp(); break;
    case Qt::Key_Right: MoveHotRight(); break;
    case Qt::Key_Down: MoveHotDown(); break;
    default: break;
  }
}

void TbsSkinImagesMenuPopupWindow::SetHot(int Index) {
  // MoveHotUp passes Count() - 1, which is -1 for an empty list.
  if (Index < 0) return;
  MouseInItem = Index;
  update();
}

// Walks back to the nearest item in a higher row that has the same left edge or is a full-width
// button; if there is none, the hot item stays. In 4 columns of plain cells, item 5 skips 4 (same
// row), then 3 and 2 (other columns), and lands on 1.
void TbsSkinImagesMenuPopupWindow::MoveHotUp() {
  const TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  if (MouseInItem == -1) return SetHot(items.Count() - 1);
  const TRect& hot = items[MouseInItem].ItemRect;
  for (int i = MouseInItem - 1; i >= 0; --i) {
    const TbsImagesMenuItem& item = items[i];
    if (item.Header) continue;
    if (item.ItemRect.Top < hot.Top && (item.Button || item.ItemRect.Left == hot.Left)) return SetHot(i);
  }
}

void TbsSkinImagesMenuPopupWindow::MoveHotDown() {
  const TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  if (items.Count() == 0) return;
  // With nothing hot yet, starts at the first item, or at the second when a header comes first.
  if (MouseInItem == -1) return SetHot(items[0].Header && items.Count() > 1 ? 1 : 0);
  const TRect& hot = items[MouseInItem].ItemRect;
  for (int i = MouseInItem + 1; i < items.Count(); ++i) {
    const TbsImagesMenuItem& item = items[i];
    if (item.Header) continue;
    if (item.ItemRect.Top > hot.Top && (item.Button || item.ItemRect.Left == hot.Left)) return SetHot(i);
  }
}

void TbsSkinImagesMenuPopupWindow::MoveHotRight() {
  const TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  if (items.Count() == 0) return;
  // From the last item the move wraps to the start; otherwise it follows list order, so the end of
  // one row leads to the beginning of the next.
  if (MouseInItem == -1 || MouseInItem == items.Count() - 1)
    return SetHot(items[0].Header && items.Count() > 1 ? 1 : 0);
  for (int i = MouseInItem + 1; i < items.Count(); ++i)
    if (!items[i].Header) return SetHot(i);
}

void TbsSkinImagesMenuPopupWindow::MoveHotLeft() {
  const TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  if (items.Count() == 0) return;
  // Item 1 also counts as the first when item 0 is a header, since a header cannot be hot; from
  // there the move wraps to the end.
  const bool first = MouseInItem == 0 || (MouseInItem == 1 && items[0].Header && items.Count() > 1);
  if (MouseInItem == -1 || first) return SetHot(items.Count() - 1);
  for (int i = MouseInItem - 1; i >= 0; --i)
    if (!items[i].Header) return SetHot(i);
}

// Headers are passed over, so they can be neither hot nor chosen by mouse; -1 means no item is
// there.
int TbsSkinImagesMenuPopupWindow::ItemAtPoint(QPoint P) const {
  const TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  for (int i = 0; i < items.Count(); ++i)
    if (!items[i].Header && PointInsideRect(items[i].ItemRect, {P.x(), P.y()})) return i;
  return -1;
}

void TbsSkinImagesMenuPopupWindow::TrackMouse(int X, int Y) {
  TbsSkinHint* hint = ImagesMenu->SkinHint();
  MouseInItem = ItemAtPoint({X, Y});
  if (hint && MouseInItem == -1) hint->HideHint();
  // Moves within one item end here, so repainting and restarting the hint happen just when the
  // pointer crosses to another item or off the items.
  if (MouseInItem == OldMouseInItem) return;
  OldMouseInItem = MouseInItem;
  update();
  if (ImagesMenu->ShowHints && MouseInItem != -1 && hint) {
    hint->HideHint();
    const QString& text = ImagesMenu->ImagesItems()[MouseInItem].Hint;
    if (!text.isEmpty()) hint->ActivateHint2(text);
  }
}

void TbsSkinImagesMenuPopupWindow::mouseMoveEvent(QMouseEvent* event) {
  if (FClosed) return;
  const QPoint p = event->position().toPoint();
  TrackMouse(p.x(), p.y());
}

void TbsSkinImagesMenuPopupWindow::mousePressEvent(QMouseEvent* event) {
  if (FClosed) return;
  const QPoint p = event->position().toPoint();
  // The grabbed mouse brings clicks outside the window here: they close the menu.
  if (event->button() == Qt::LeftButton && !rect().contains(p)) return Hide(false);
  if (ImagesMenu->ShowHints && ImagesMenu->SkinHint()) ImagesMenu->SkinHint()->HideHint();
  // A release counts after a press in this window; the release of the click that opened the menu
  // therefore chooses nothing.
  FDown = true;
  // While set, the hot item is drawn pressed and the selected item loses its frame.
  FItemDown = ItemAtPoint(p) != -1;
  update();
}

// Qt sends the second press of a quick pair as a double click, which must act as an ordinary press
// here.
void TbsSkinImagesMenuPopupWindow::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TbsSkinImagesMenuPopupWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (FClosed) return;
  const int item = ItemAtPoint(event->position().toPoint());
  if (FDown && item != -1) {
    // The item under the pointer at release is chosen, even if the press was on another. The index
    // is set before Hide because ClosePopup reads it.
    ImagesMenu->SetItemIndex(item);
    Hide(true);
  }
}

void TbsSkinImagesMenuPopupWindow::leaveEvent(QEvent*) {
  if (FClosed) return;
  if (ImagesMenu->ShowHints && ImagesMenu->SkinHint()) ImagesMenu->SkinHint()->HideHint();
  // Both are reset, so coming back to the same item counts as a change and brings its highlight
  // and hint back.
  MouseInItem = OldMouseInItem = -1;
  update();
}

// The platform closes a popup on a click outside it.
void TbsSkinImagesMenuPopupWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  Hide(false);
}

// The ground is the one the window was sized and shaped for when it opened; a skin loaded or cleared
// meanwhile shows from the next opening (painting the new skin's ground over the old layout, or the
// skin's ground without its picture, would leave the window unpainted).
void TbsSkinImagesMenuPopupWindow::paintEvent(QPaintEvent*) {
  // -1 matches no item, which turns the selected look off.
  const int S = ImagesMenu->ShowSelectedItem ? ImagesMenu->ItemIndex() : -1;
  QImage B(width(), height(), QImage::Format_RGB32);
  B.fill(Qt::white);
  if (FSkinSupport) {
    const TbsDataSkinPopupWindow& r = FWindowRecord;
    BuildSkinImage({r.LTPoint, r.RTPoint, r.LBPoint, r.RBPoint, r.ItemsRect},
                   {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewItemsRect}, B, WindowPicture,
                   {0, 0, WindowPicture.width(), WindowPicture.height()}, width(), height(), true, r.LeftStretch,
                   r.TopStretch, r.RightStretch, r.BottomStretch, r.StretchEffect, r.StretchType);
  } else {
    QPainter P(&B);
    DrawFramedFace(P, {0, 0, width(), height()}, clBtnShadow, clWindow);
  }
  {
    // The block ends this painter before B is drawn to the window; an image takes one active
    // painter at a time.
    QPainter P(&B);
    DrawItems(P, MouseInItem, S);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, B);
}

void TbsSkinImagesMenuPopupWindow::DrawItems(QPainter& P, int Hot, int Selected) {
  TbsImagesMenuItems& items = ImagesMenu->ImagesItems();
  const rz::TCustomImageList* images = ImagesMenu->Images();
  for (int i = 0; i < items.Count(); ++i) {
    const TbsImagesMenuItem& item = items[i];
    TRect R = item.ItemRect;
    if (item.Header) {
      DrawHeaderItem(P, R, item.Caption());
      continue;
    }
    // The selected look wins over the hot one until an item is pressed; from then on just the hot
    // item is framed, as pressed.
    if (i == Selected && !FItemDown)
      DrawItemFrame(P, R, true);
    else if (i == Hot)
      DrawItemFrame(P, R, FItemDown);
    int offset = 0;
    // An index outside the list draws no image and leaves the offset at 0, so a button's caption
    // then has the full width. With a 16-pixel image the caption's area starts 21 pixels in.
    if (images && item.ImageIndex() >= 0 && item.ImageIndex() < images->Count()) {
      TCanvas canvas(&P);
      images->Draw(canvas, R.Left + 5, R.Top + 5, item.ImageIndex(), true);
      offset = images->Width() + 5;
    }
    if (item.Button && !item.Caption().isEmpty()) {
      R.Left += offset;
      const bool down = (i == Selected && !FItemDown) || (i == Hot && FItemDown);
      DrawItemCaption(P, item.Caption(), R, down, !down && i == Hot && !FItemDown);
    }
  }
}

void TbsSkinImagesMenuPopupWindow::DrawItemFrame(QPainter& P, const TRect& R, bool Active) {
  const int w = RectWidth(R), h = RectHeight(R);
  if (w < 1 || h < 1) return;
  QImage B(w, h, QImage::Format_RGB32);
  B.fill(Qt::white);
  const TbsDataSkinButtonControl* button = FSkinSupport ? GetButtonRecord() : nullptr;
  if (button) {
    // The pressed picture falls back to the active one, and that to the normal one, for skins that
    // leave some out.
    TRect source = Active && !IsNullRect(button->DownSkinRect) ? button->DownSkinRect : button->ActiveSkinRect;
    if (IsNullRect(source)) source = button->SkinRect;
    const TbsSkinParts parts{button->LTPoint, button->RTPoint, button->LBPoint, button->RBPoint, button->ClRect};
    // The points are stretched from the size of SkinRect whichever state's picture is the source,
    // so the states share one layout.
    BuildSkinImage(parts, NewSkinParts(parts, RectWidth(button->SkinRect), RectHeight(button->SkinRect), w, h), B,
                   RecordPicture(button->PictureIndex), source, w, h, true, button->LeftStretch, button->TopStretch,
                   button->RightStretch, button->BottomStretch, button->StretchEffect, button->StretchType);
  } else {
    QPainter face(&B);
    DrawFramedFace(face, {0, 0, w, h}, clNavy, Active ? DownFillColor : HotFillColor);
  }
  P.drawImage(R.Left, R.Top, B);
}

void TbsSkinImagesMenuPopupWindow::DrawItemCaption(QPainter& P, const QString& Caption, const TRect& R, bool Down,
                                                   bool Hot) {
  TCanvas canvas(&P);
  const TbsDataSkinButtonControl* button = FSkinSupport ? GetButtonRecord() : nullptr;
  const TbsDataSkinMenuItem* menuItem = FSkinSupport ? GetMenuItemRecord() : nullptr;
  // Both records are needed: the button gives the font and the hot and pressed colours, the menu
  // item the normal colour.
  if (button && menuItem) {
    canvas.Font = ImagesMenu->UseSkinFont ? SkinFont(button->FontName, button->FontHeight, button->FontStyle, 0)
                                          : ImagesMenu->DefaultFont;
    // Set after the font, since assigning the font replaces its colour as well.
    canvas.Font.Color = Down ? button->DownFontColor : Hot ? button->ActiveFontColor : menuItem->FontColor;
  } else {
    canvas.Font = ImagesMenu->DefaultFont;
    canvas.Font.Color = clWindowText;
  }
  canvas.Brush.Style = bsClear;
  QRect r = R.ToQRect();
  // A caption too wide for its place is aligned left so that its beginning shows; centring would
  // push both ends out.
  const bool wide = canvas.TextWidth(Caption) > r.width();
  canvas.DrawText(Caption, r, DT_SINGLELINE | DT_VCENTER | (wide ? DT_LEFT : DT_CENTER));
}

void TbsSkinImagesMenuPopupWindow::DrawHeaderItem(QPainter& P, const TRect& R, const QString& Caption) {
  const TbsDataSkinLabelControl* label = GetLabelRecord();
  // The same lookup gave the row its height in CalcItemRects: the label's own height with a
  // record, the cell height without.
  if (!label) {
    TCanvas canvas(&P);
    canvas.Font = ImagesMenu->DefaultFont;
    canvas.Brush.Style = bsClear;
    QRect r = R.ToQRect();
    canvas.DrawText(Caption, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return;
  }
  QImage B;
  // The second argument is the width of the right end: a label 100 wide with RTPoint.X at 90 gives
  // 10.
  BuildHorzSkinImage(label->LTPoint.X, RectWidth(label->SkinRect) - label->RTPoint.X, B,
                     RecordPicture(label->PictureIndex), label->SkinRect, RectWidth(R), RectHeight(R),
                     label->StretchEffect);
  if (B.isNull()) return;
  {
    TCanvas canvas(&B);
    canvas.Font = SkinFont(label->FontName, label->FontHeight, label->FontStyle, label->FontColor);
    canvas.Brush.Style = bsClear;
    // The text keeps its distance from the right edge as the label stretches: with a label 100
    // wide, ClRect.Right at 95 and a row of 104, it ends at 99.
    QRect r = RectLTRB(label->ClRect.Left, label->ClRect.Top,
                       B.width() + label->ClRect.Right - RectWidth(label->SkinRect), B.height());
    canvas.DrawText(Caption, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  P.drawImage(R.Left, R.Top, B);
}

}  // namespace tavrino::skin
