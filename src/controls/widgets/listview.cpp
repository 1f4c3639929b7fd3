/*
 * Implements a report list on QTreeWidget whose icon, small-icon and list views are shown by a
 * QListView laid over the viewport. The grid shares the list's model and selection model, so items
 * and selection exist once. Its events, edits, drags and menus are passed back to the list's own
 * handlers. The header paints its sections through the list, which also sorts on a column click
 * and stretches the last column. Handlers may free the list in the middle of a call, so many paths
 * hold a QPointer and test it before touching a member again.
 */
#include "controls/widgets/listview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/base/popupmenu.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// Where the mouse came in, for enter events that carry no position too.
QPoint EnterPoint(QEvent* event, QWidget* widget) {
  if (auto* enter = dynamic_cast<QEnterEvent*>(event)) return enter->position().toPoint();
  return widget->mapFromGlobal(QCursor::pos());
}

// A mouse event on an item's check box is the box's: the item delegate takes it, and the box changes, before
// any caption edit is asked for (a click on the box of the selected item is no click on its caption).
bool CheckBoxTakes(QAbstractItemView* view, QStyleOptionViewItem options, const QModelIndex& index, QEvent* event) {
  // Items without the user-checkable flag have no box to hit, and key-started edits arrive with no
  // event or with one that is no mouse event. These cases leave the edit to the caller.
  if (!event || !index.isValid() || !(index.flags() & Qt::ItemIsUserCheckable)) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return false;
  // The delegate works out the box's position from this rectangle, so it must be the item's own in
  // viewport coordinates. The options arrive by value, so the caller's copy keeps its rectangle.
  options.rect = view->visualRect(index);
  if (index == view->currentIndex()) options.state |= QStyle::State_HasFocus;
  QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
  // True from the delegate means the click was on the box, even for a press that changes nothing
  // yet. The callers then end their edit call without asking the can-edit hook.
  if (!delegate || !delegate->editorEvent(event, view->model(), options, index)) return false;
  view->viewport()->update(options.rect);
  return true;
}

// The icon, small-icon and list views' grid, telling whether an edit runs.
class TListViewGrid : public QListView {
 public:
  using QListView::QListView;
  bool Editing() const { return state() == EditingState; }
  // Drags start as the list's own.
  std::function<void(Qt::DropActions)> OnStartDrag;
  // The list draws over the painted items (a drop target's frame, say).
  std::function<void(QPainter&)> OnPainted;
  // The list's can-edit hook, asked before every edit of the grid starts.
  std::function<bool(const QModelIndex&)> OnCanEdit;
  // An edit the list asked for (a key, its caption command), whatever the grid's own triggers.
  bool EditFromList(const QModelIndex& index, QEvent* event) { return edit(index, AllEditTriggers, event); }
  // The list's handling of a right-button release, once the grid has settled the selection for it.
  std::function<void(QMouseEvent*)> OnRightReleased;
  // The button of the last double click. IconViewDblClickButton gives it out, because the
  // doubleClicked signal carries only an index.
  Qt::MouseButton DoubleClickButton = Qt::NoButton;

 protected:
  // The button is stored before the base call, since the base emits doubleClicked from inside it
  // and a handler may already ask for the button.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    DoubleClickButton = event->button();
    QListView::mouseDoubleClickEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QListView::mouseReleaseEvent(event);
    // As in the rows, a right click on empty space has deselected the items before a menu asks for them.
    if (event->button() == Qt::RightButton && OnRightReleased) OnRightReleased(event);
  }
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
    // Works out first whether this trigger would open an editor at all. Otherwise the can-edit
    // hook would also run for clicks and keys that start no edit, and for an index already being
    // edited.
    const bool opens = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (opens && index.isValid() && state() != EditingState) {
      QStyleOptionViewItem options;
      initViewItemOption(&options);
      if (CheckBoxTakes(this, options, index, event)) return true;
      // The hook runs the list's OnEditing handler, which may free the list and this grid with it.
      // The base edit is reached only when the grid still exists.
      const QPointer<QListView> alive(this);
      if (OnCanEdit && !OnCanEdit(index)) return false;
      if (!alive) return false;
    }
    return QListView::edit(index, trigger, event);
  }
  // The base is not called, so the grid builds no drag of its own and a drag without OnStartDrag
  // simply does not start.
  void startDrag(Qt::DropActions supportedActions) override {
    if (OnStartDrag) OnStartDrag(supportedActions);
  }
  void paintEvent(QPaintEvent* event) override {
    QListView::paintEvent(event);
    if (!OnPainted) return;
    // Opened only after the base has finished painting, because a widget takes one active painter
    // at a time. What OnPainted draws therefore lies above the items.
    QPainter painter(viewport());
    OnPainted(painter);
  }
};

}  // namespace

// ---- items ----

void TListItem::setData(int column, int role, const QVariant& value) {
  auto* list = qobject_cast<TRzCustomListView*>(treeWidget());
  if (role != Qt::CheckStateRole || column != 0 || !list || !list->FCheckboxes) {
    QTreeWidgetItem::setData(column, role, value);
    return;
  }
  const bool toBeChecked = Qt::CheckState(value.toInt()) == Qt::Checked;
  const QVariant old = data(0, Qt::CheckStateRole);
  // Only the step between checked and not checked counts as a change. Unchecked to partially
  // checked, for example, is stored without asking the hooks.
  if (old.isValid() && (Qt::CheckState(old.toInt()) == Qt::Checked) == toBeChecked) {
    QTreeWidgetItem::setData(column, role, value);
    return;
  }
  // lifetime: the list is guarded; deleting the item from inside its own change is the caller's error
  const QPointer<TRzCustomListView> alive(list);
  if (!list->DoCheckStateChanging(this, toBeChecked)) return;
  if (!alive) return;
  QTreeWidgetItem::setData(column, role, value);
  list->DoCheckStateChange(this);
}

void TListItem::SetImageIndex(int value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  // The icon is made on demand in data(), so the views must be told to ask for it again. The same
  // holds for the overlay and the cut state.
  emitDataChanged();
}

void TListItem::SetOverlayIndex(int value) {
  if (FOverlayIndex == value) return;
  FOverlayIndex = value;
  emitDataChanged();
}

void TListItem::SetCut(bool value) {
  if (FCut == value) return;
  FCut = value;
  emitDataChanged();
}

// Supplies the icon of column 0 from the list's image lists instead of from stored item data.
// Without an image list, or with a negative image index, the item's ordinary decoration is used.
QVariant TListItem::data(int column, int role) const {
  if (role == Qt::DecorationRole && column == 0) {
    auto* list = qobject_cast<TRzCustomListView*>(treeWidget());
    if (list && (list->FSmallImages || list->FLargeImages)) {
      const int image = DisplayImageIndex();
      if (image >= 0) return list->ItemIcon(image, FOverlayIndex, FCut);
    }
  }
  return QTreeWidgetItem::data(column, role);
}

// ---- sort arrow ----

TRect THeaderArrow::Rect(const TRect& x) {
  const int a = (x.Top + x.Bottom) / 2 - 1;
  TRect r;
  r.Left = x.Left;
  r.Right = x.Left + a + 1;
  r.Top = (x.Top + x.Bottom - a) / 2 - 1;
  r.Bottom = r.Top + a;
  return r;
}

// Moves the box sideways so that it ends 5 pixels before t's right edge and keeps its width. A box
// from 6 to 16 with t ending at 94 shifts by 73 and becomes 79 to 89.
TRect THeaderArrow::AtRight(TRect a, const TRect& t) {
  const int shift = (t.Right - 5) - a.Right;
  a.Left += shift;
  a.Right += shift;
  return a;
}

std::array<QPoint, 3> THeaderArrow::Triangle(const TRect& a, TRzLVSortDirection direction) {
  // The triangle stands on the lower three quarters of the box, and the odd width gives it a
  // middle pixel for the tip. A box from 6 to 16 and 4 to 13 has height 9, so h is 6, w is 11 and
  // top is 7. Ascending then has its tip at (11, 7) and its base on row 12, and descending has its
  // tip at (11, 12).
  const int h = (a.Bottom - a.Top) * 3 / 4;
  const int w = 2 * h - 1;
  const int top = a.Bottom - h;
  if (direction == sdDescending)
    return {QPoint(a.Left + w / 2, top + h - 1), QPoint(a.Left, top), QPoint(a.Left + w - 1, top)};
  return {QPoint(a.Left + w / 2, top), QPoint(a.Left, top + h - 1), QPoint(a.Left + w - 1, top + h - 1)};
}

// ---- header ----

TRzListViewHeader::TRzListViewHeader(TRzCustomListView* list) : QHeaderView(Qt::Horizontal, list), FList(list) {
  setSectionsClickable(true);
  setStretchLastSection(false);
  setMinimumSectionSize(0);
  // Moves without a button must arrive too, because FOverSection has to name the section under the
  // mouse before a press can show it as pushed in.
  setMouseTracking(true);
  setHighlightSections(false);
  // The list draws its own arrow in DrawSortArrow, so the built-in indicator stays off.
  setSortIndicatorShown(false);
  // A divider drag that ended stretches the last column again.
  connect(this, &QHeaderView::sectionResized, this, [this] {
    // Marks only resizes made while the user holds the button. A resize from code with no button
    // down leaves FTracking alone, so it sets off no adjustment at the next release.
    if (QApplication::mouseButtons() & Qt::LeftButton || FSectionDown) FTracking = true;
  });
}

void TRzListViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // Sections may shrink to nothing because the minimum size is 0, and an empty rectangle has
  // nothing to draw.
  if (!rect.isValid()) return;
  painter->save();
  {
    // The canvas lives in an inner scope so that it is gone before the painter's state is restored
    // below.
    TCanvas canvas(painter);
    FList->DrawHeaderSection(canvas, logicalIndex, rect);
    // The platform's edges around an owner-drawn section, over the list's 2 px margin.
    const bool pressed = FSectionDown && FOverSection == logicalIndex;
    // A pressed section swaps the two edge colours, which makes it look sunken instead of raised.
    const TColor light = pressed ? cl3DDkShadow : clBtnHighlight, dark = pressed ? clBtnHighlight : cl3DDkShadow;
    const TRect r = TRect::FromQRect(rect);
    canvas.FillRect(RectLTRB(r.Left, r.Top, r.Right, r.Top + 1), light);
    canvas.FillRect(RectLTRB(r.Left, r.Top, r.Left + 1, r.Bottom), light);
    canvas.FillRect(RectLTRB(r.Left, r.Bottom - 1, r.Right, r.Bottom), dark);
    canvas.FillRect(RectLTRB(r.Right - 1, r.Top, r.Right, r.Bottom), dark);
  }
  painter->restore();
}

// While the button is down FOverSection stays as it was, so the section that was pressed keeps its
// sunken look even when a drag leaves it.
void TRzListViewHeader::mouseMoveEvent(QMouseEvent* event) {
  if (!FSectionDown) {
    const int over = logicalIndexAt(event->position().toPoint());
    if (over != FOverSection) {
      FOverSection = over;
      viewport()->update();
    }
  }
  QHeaderView::mouseMoveEvent(event);
}

void TRzListViewHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    FSectionDown = true;
    // Cleared at the press so that the release reacts only to a resize made by this drag.
    FTracking = false;
  }
  QHeaderView::mousePressEvent(event);
}

void TRzListViewHeader::mouseReleaseEvent(QMouseEvent* event) {
  // The base goes first because it ends the drag and emits the click. FTracking is then read and
  // cleared before AdjustLastColumn, whose own resize must not count as another drag.
  QHeaderView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  FSectionDown = false;
  viewport()->update();
  if (FTracking) {
    FTracking = false;
    FList->AdjustLastColumn();
  }
}

void TRzListViewHeader::leaveEvent(QEvent* event) {
  // No section has the index -1, so nothing is drawn as pressed until the mouse comes back.
  FOverSection = -1;
  viewport()->update();
  QHeaderView::leaveEvent(event);
}

// ---- list view ----

TRzCustomListView::TRzCustomListView(QWidget* parent) : QTreeWidget(parent), FHeader(new TRzListViewHeader(this)) {
  setHeader(FHeader);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);  // this also made the header unclickable
  FHeader->setSectionsClickable(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(ExtendedSelection);
  setEditTriggers(SelectedClicked | EditKeyPressed);
  setColumnCount(0);
  // The header is repainted first, then ColumnClick sorts and runs OnColumnClick.
  connect(FHeader, &QHeaderView::sectionClicked, this, [this](int c) {
    FHeader->viewport()->update();
    ColumnClick(c);
  });
  // The tree view fits a column to its contents on this double click, which can leave a gap at the
  // right. The last column is stretched again to fill it.
  connect(FHeader, &QHeaderView::sectionHandleDoubleClicked, this, [this] { AdjustLastColumn(); });
  // The platform's client edge: two pixels around the contents and the scroll bars.
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  // Info tips follow the mouse, so the viewport must report moves without a button held.
  viewport()->setMouseTracking(true);
  // Showing or hiding the frame repaints the whole control, also while it is being read.
  FFrame.OnFrameVisibleChanged = [this] {
    RedrawFrame();
    update();
  };
  ApplyColor();
}

TRzCustomListView::~TRzCustomListView() = default;

// ---- colours and frame ----

void TRzCustomListView::ApplyColor() {
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Base, ToQColor(FFrame.Color()));
    pal.setColor(group, QPalette::Window, ToQColor(FFrame.Color()));
  }
  // The platform greys a disabled list's texts; the style's own disabled grey vanishes on clBtnFace.
  pal.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
  setPalette(pal);
  if (FIconView) FIconView->setPalette(pal);
  viewport()->update();
}

// Reached from an outside caller, from RefreshColors through its callback, and from
// ParentColorChanged. Only the outside call ends ParentColor. While FFrame is updating the colour,
// RefreshColors is not called again, or the two methods would call each other without end.
void TRzCustomListView::SetColor(TColor value) {
  if (!FFrame.UpdatingColor() && !FAdoptingParentColor) FParentColor = false;
  if (FFrame.TakeColor(value)) ApplyColor();
  if (FFrame.FrameVisible() && !UseThemes()) RedrawFrame();
  // A colour set from outside is the normal one: a disabled or focused list keeps showing its state's.
  if (!FFrame.UpdatingColor()) RefreshColors();
}

void TRzCustomListView::SetDisabledColor(TColor value) {
  FFrame.SetDisabledColor(value);
  if (!isEnabled()) RefreshColors();
}

void TRzCustomListView::SetFocusColor(TColor value) {
  FFrame.SetFocusColor(value);
  if (hasFocus()) RefreshColors();
}

void TRzCustomListView::RefreshColors() {
  // While properties are being read the state colours wait. Loaded calls this again once FLoading
  // has its earlier value back.
  if (FLoading) return;
  FFrame.RefreshColors(isEnabled(), hasFocus(), false, [this](TColor c) { SetColor(c); });
}

void TRzCustomListView::RefreshFrameState(bool viaMouse, bool inside) {
  FFrame.RefreshFrameState(viaMouse, inside);
  RefreshColors();
}

void TRzCustomListView::RedrawFrame() {
  if (!FLoading) RedrawWindowFrame(this, {0, 0, width(), height()});
}

bool TRzCustomListView::UseThemes() const {
  // Visual themes are off on this platform: the custom frame always shows when visible.
  return false;
}

// A list view being read keeps the sides it read; the whole control is repainted even then.
void TRzCustomListView::SetFrameHotTrack(bool value) {
  if (FFrame.SetFrameHotTrack(value, FLoading)) update();
}

// Draws in order of preference: FFrame's custom frame when it reports having drawn one, else the
// sunken system edge, else nothing if the frame shape is NoFrame.
void TRzCustomListView::PaintFrame(TCanvas& canvas) {
  const int w = width(), h = height();
  if (!FFrame.PaintFrame(canvas, w, h, hasFocus() || FFrame.OverControl()) && frameShape() != NoFrame)
    DrawSystemEdgeBorder(canvas, {0, 0, w, h}, true);
  if (verticalScrollBar()->isVisible() && horizontalScrollBar()->isVisible()) {
    // Fills the corner where both scroll bars meet, taking the column from the vertical bar and
    // the row from the horizontal one. Bars at x 283 with width 17 and y 183 with height 17 give a
    // 17 by 17 square at (283, 183).
    const QRect v = verticalScrollBar()->geometry(), hz = horizontalScrollBar()->geometry();
    canvas.FillRect(QRect(v.left(), hz.top(), v.width(), hz.height()), clBtnFace);
  }
}

bool TRzCustomListView::event(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // The non-client frame; the rows are the viewport's.
    QPainter painter(this);
    TCanvas canvas(&painter);
    PaintFrame(canvas);
    // Ends here so that the base class does not paint its own frame over this one.
    return true;
  }
  return QTreeWidget::event(event);
}

void TRzCustomListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // The disabled look: every item's background in DisabledColor, whatever Color holds.
  if (!isEnabled()) painter->fillRect(option.rect, ToQColor(FFrame.DisabledColor()));
  QTreeWidget::drawRow(painter, option, index);
}

void TRzCustomListView::focusInEvent(QFocusEvent* event) {
  RefreshFrameState(false, true);
  QTreeWidget::focusInEvent(event);
}

void TRzCustomListView::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  RefreshFrameState(false, false);
}

void TRzCustomListView::enterEvent(QEnterEvent* event) {
  QTreeWidget::enterEvent(event);
  RefreshFrameState(true, true);
}

void TRzCustomListView::leaveEvent(QEvent* event) {
  QTreeWidget::leaveEvent(event);
  RefreshFrameState(true, false);
}

void TRzCustomListView::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  // Both calls come after the base has handled the change, so isEnabled() and parentWidget()
  // already answer with the new state.
  if (event->type() == QEvent::EnabledChange) RefreshColors();
  if (event->type() == QEvent::ParentChange) {
    WatchParent();
    ParentColorChanged();
  }
}

void TRzCustomListView::SetParentColor(bool value) {
  FParentColor = value;
  WatchParent();
  if (value) ParentColorChanged();
}

void TRzCustomListView::WatchParent() {
  if (FWatchedParent == parentWidget()) return;
  if (FWatchedParent) FWatchedParent->removeEventFilter(this);
  FWatchedParent = parentWidget();
  if (FWatchedParent && FParentColor) FWatchedParent->installEventFilter(this);
}

void TRzCustomListView::ParentColorChanged() {
  QWidget* parent = parentWidget();
  if (!FParentColor || !parent) return;
  {
    // SetColor would otherwise take the parent's colour for one set from outside and switch
    // ParentColor off. The rollback restores the flag even if SetColor throws.
    const QScopedValueRollback<bool> adopting(FAdoptingParentColor, true);
    SetColor(ParentWindowColor(this, Color()));
  }
  if (FFrame.FrameVisible()) RedrawFrame();
}

// ---- view styles ----

QIcon TRzCustomListView::ItemIcon(int image, int overlay, bool cut) const {
  const auto key = std::make_tuple(image, overlay, cut);
  if (const auto it = FIconCache.find(key); it != FIconCache.end()) return it->second;
  QIcon icon;
  for (TCustomImageList* list : {FSmallImages.data(), FLargeImages.data()}) {
    if (!list || image >= list->Count()) continue;
    QImage picture(list->Width(), list->Height(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      // The painter must be finished before the picture is read or copied below, which is why it
      // has a scope of its own.
      QPainter painter(&picture);
      TCanvas canvas(&painter);
      list->DrawOverlay(canvas, 0, 0, image, overlay);
    }
    if (cut) {
      // A cut item is drawn dimmed, half see-through.
      QImage dimmed(picture.size(), QImage::Format_ARGB32_Premultiplied);
      dimmed.fill(Qt::transparent);
      QPainter painter(&dimmed);
      painter.setOpacity(0.5);
      painter.drawImage(0, 0, picture);
      painter.end();
      picture = dimmed;
    }
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  FIconCache[key] = icon;
  return icon;
}

void TRzCustomListView::SetSmallImages(TCustomImageList* value) {
  FSmallImages = value;
  FIconCache.clear();
  // Drops the link to the previous list first, so that its later changes no longer clear the cache
  // and repaint this control.
  disconnect(FSmallImagesLink);
  if (value) {
    setIconSize(QSize(value->Width(), value->Height()));
    FSmallImagesLink = connect(value, &TCustomImageList::Change, this, [this] {
      FIconCache.clear();
      viewport()->update();
    });
  }
  // The large-icon view takes its size from the large images, so it is left out here. With no new
  // list the last icon size stays.
  if (FIconView && FViewStyle != vsIcon && value) FIconView->setIconSize(iconSize());
  viewport()->update();
}

void TRzCustomListView::SetLargeImages(TCustomImageList* value) {
  FLargeImages = value;
  FIconCache.clear();
  disconnect(FLargeImagesLink);
  if (value)
    FLargeImagesLink = connect(value, &TCustomImageList::Change, this, [this] {
      FIconCache.clear();
      viewport()->update();
    });
  // Only the large-icon view shows these images, and without a list it falls back to 32 by 32.
  if (FIconView && FViewStyle == vsIcon) FIconView->setIconSize(value ? QSize(value->Width(), value->Height()) : QSize(32, 32));
}

// Switches between the tree's own rows and the grid above them. The grid is made on the first view
// other than report, then hidden and shown again as needed. While it shows, the header and the
// list's scroll bars are off, and the shared item delegate reports its edits to the grid alone.
void TRzCustomListView::SetViewStyle(TViewStyle value) {
  if (FViewStyle == value) return;
  FViewStyle = value;
  if (value == vsReport) {
    if (FIconView) {
      FIconView->hide();
      // A delegate of its own while hidden, so the list's edits are the rows' again.
      FIconView->setItemDelegate(FGridDelegate);
      // Takes back the links cut when the grid took over the delegate. The unique flag keeps an
      // edit from being committed twice if a link is already there.
      connect(itemDelegate(), SIGNAL(commitData(QWidget*)), this, SLOT(commitData(QWidget*)), Qt::UniqueConnection);
      connect(itemDelegate(), SIGNAL(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)), this,
              SLOT(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)), Qt::UniqueConnection);
    }
    setHeaderHidden(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FHeader->viewport()->update();
    return;
  }
  // A list without columns still shows its captions.
  if (columnCount() == 0) setColumnCount(1);
  if (!FIconView) {
    FIconView = new TListViewGrid(this);
    FGridDelegate = new QStyledItemDelegate(FIconView);
    FIconView->setModel(model());
    // Must follow setModel, which gives a view a fresh selection model. With the list's own set
    // here, a choice made in the grid is at once the list's choice.
    FIconView->setSelectionModel(selectionModel());
    FIconView->setFrameShape(QFrame::NoFrame);
    // The list keeps the focus and the keys; the grid only shows and takes the mouse.
    FIconView->setFocusPolicy(Qt::NoFocus);
    FIconView->setSelectionMode(ExtendedSelection);
    FIconView->setMovement(QListView::Static);
    FIconView->setResizeMode(QListView::Adjust);
    FIconView->setWrapping(true);
    FIconView->setVerticalScrollMode(ScrollPerPixel);
    FIconView->setHorizontalScrollMode(ScrollPerPixel);
    FIconView->setMouseTracking(true);
    FIconView->setPalette(palette());
    // Presses, menus, drops, tips and wheel turns over the grid reach the list through
    // eventFilter.
    FIconView->viewport()->installEventFilter(this);
    static_cast<TListViewGrid*>(FIconView)->OnStartDrag = [this](Qt::DropActions actions) { startDrag(actions); };
    static_cast<TListViewGrid*>(FIconView)->OnPainted = [this](QPainter& painter) { GridPainted(painter); };
    // Descendants may show their menus on the right button's release.
    static_cast<TListViewGrid*>(FIconView)->OnRightReleased = [this](QMouseEvent* event) { mouseReleaseEvent(event); };
    static_cast<TListViewGrid*>(FIconView)->OnCanEdit = [this](const QModelIndex& index) {
      bool allow = true;
      if (OnEditing) OnEditing(this, static_cast<TListItem*>(itemFromIndex(index.siblingAtColumn(0))), allow);
      return allow;
    };
    // Double clicks in the grid are sent on as the list's own itemDoubleClicked signal, so one
    // connection serves all views.
    connect(FIconView, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
      IconViewDblClick(static_cast<TListItem*>(itemFromIndex(index.siblingAtColumn(0))));
    });
  }
  if (value == vsIcon) {
    FIconView->setViewMode(QListView::IconMode);
    FIconView->setFlow(QListView::LeftToRight);
    FIconView->setWordWrap(true);
    FIconView->setIconSize(FLargeImages ? QSize(FLargeImages->Width(), FLargeImages->Height()) : QSize(32, 32));
    // The cell leaves room for the caption around the icon: a 32 by 32 icon gives a cell of 76 by
    // 66.
    FIconView->setGridSize(QSize(FIconView->iconSize().width() + 44, FIconView->iconSize().height() + 34));
  } else {
    FIconView->setViewMode(QListView::ListMode);
    // The list view fills columns from top to bottom and so grows sideways. The small-icon view
    // fills rows from left to right.
    FIconView->setFlow(value == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    FIconView->setWordWrap(false);
    // An invalid size switches the fixed cells of the icon view off, so each item takes the room
    // it needs.
    FIconView->setGridSize(QSize());
    FIconView->setIconSize(FSmallImages ? QSize(FSmallImages->Width(), FSmallImages->Height()) : QSize(16, 16));
  }
  FIconView->setWrapping(true);
  // The list's mouse triggers hold over the grid too (a click on a selected item's caption edits it);
  // its key triggers stay with the list, which keeps the keys.
  FIconView->setEditTriggers(editTriggers() & ~(EditKeyPressed | AnyKeyPressed));
  // Editing, drags and drops are the list's, wherever they happen. The shared delegate's edits are the
  // grid's alone meanwhile.
  FIconView->setItemDelegate(itemDelegate());
  // If these links stayed, the list would be told about editors that belong to the grid and that
  // it does not know.
  disconnect(itemDelegate(), SIGNAL(commitData(QWidget*)), this, SLOT(commitData(QWidget*)));
  disconnect(itemDelegate(), SIGNAL(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)), this,
             SLOT(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)));
  // Has to come after setViewMode, which itself turns drag and drop on or off according to the
  // movement setting.
  ShareDragDropWithGrid();
  setHeaderHidden(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PlaceIconView();
  FIconView->show();
  FIconView->raise();
}

// Drags and drops over the grid are the list's, so the grid starts and takes them as the list does.
void TRzCustomListView::ShareDragDropWithGrid() {
  if (!FIconView) return;
  FIconView->setDragEnabled(dragEnabled());
  FIconView->setAcceptDrops(acceptDrops());
  FIconView->viewport()->setAcceptDrops(viewport()->acceptDrops());
}

void TRzCustomListView::PlaceIconView() {
  // The grid covers the viewport exactly, so a point or rectangle in grid coordinates is also
  // valid in the list's viewport. GetItemAt, ItemRect, the menus and the info tips depend on this.
  if (FIconView && FViewStyle != vsReport) FIconView->setGeometry(viewport()->geometry());
}

// Showing or hiding the header changes the viewport's geometry, so the grid is placed again after
// the base has settled it.
void TRzCustomListView::updateGeometries() {
  QTreeWidget::updateGeometries();
  PlaceIconView();
}

void TRzCustomListView::IconViewDblClick(TListItem* item) {
  if (item) emit itemDoubleClicked(item, 0);
}

Qt::MouseButton TRzCustomListView::IconViewDblClickButton() const {
  return FIconView ? static_cast<TListViewGrid*>(FIconView)->DoubleClickButton : Qt::NoButton;
}

bool TRzCustomListView::IsEditing() const {
  return state() == EditingState || (IconView() && static_cast<TListViewGrid*>(FIconView)->Editing());
}

// Takes a viewport point in each view and gives null for empty space, since an invalid index has
// no item.
TListItem* TRzCustomListView::GetItemAt(int x, int y) const {
  if (IconView()) return static_cast<TListItem*>(itemFromIndex(FIconView->indexAt(QPoint(x, y)).siblingAtColumn(0)));
  return static_cast<TListItem*>(itemAt(x, y));
}

QRect TRzCustomListView::ItemRect(TListItem* item) const {
  if (!item) return {};
  if (IconView()) return FIconView->visualRect(indexFromItem(item, 0));
  return visualItemRect(item);
}

// ---- wheel and info tips ----

void TRzCustomListView::wheelEvent(QWheelEvent* event) { WheelScroll(event); }

void TRzCustomListView::WheelScroll(QWheelEvent* event) {
  event->accept();
  // A notch is 120: a finer wheel or a touchpad sends parts of one, which add up to whole notches.
  FWheelRemainder += event->angleDelta().y();
  for (; FWheelRemainder >= 120; FWheelRemainder -= 120) WheelNotch(false);
  for (; FWheelRemainder <= -120; FWheelRemainder += 120) WheelNotch(true);
}

void TRzCustomListView::WheelNotch(bool down) {
  // By the system's lines per notch, a line being an image's height.
  TCustomImageList* images = FViewStyle == vsIcon ? FLargeImages.data() : FSmallImages.data();
  const int fallback = FViewStyle == vsIcon ? 32 : 16;
  // Without an image list, or with one of no height, a line counts as 32 pixels in the icon view
  // and 16 elsewhere.
  const int line = images && images->Height() >= 1 ? images->Height() : fallback;
  const int amount = QApplication::wheelScrollLines() * line;
  // The list view scrolls sideways and takes no vertical step.
  if (FViewStyle == vsList) return;
  if (IconView()) {
    QScrollBar* bar = FIconView->verticalScrollBar();
    bar->setValue(bar->value() + (down ? amount : -amount));
    return;
  }
  // The report view scrolls by whole rows, as many as the pixels cover.
  const int row = Count() > 0 ? std::max(visualItemRect(Item(0)).height(), 1) : line;
  // Rounds up, so a notch moves at least one row when the amount is positive. Three lines of 16
  // pixels make 48, and with rows of 17 pixels (48 + 16) / 17 gives 3 rows.
  const int rows = (amount + row - 1) / row;
  verticalScrollBar()->setValue(verticalScrollBar()->value() + (down ? rows : -rows));
}

// Runs on each mouse move and entry over the rows or the grid. The handler gets the caption as the
// proposed text and may change it, or empty it to show no tip. Without a handler, an item, a text
// or an active window of this application, a tip still showing is hidden.
void TRzCustomListView::InfoTip(QPoint pos) {
  if (!OnInfoTip) {
    HideInfoTip();
    return;
  }
  TListItem* item = GetItemAt(pos.x(), pos.y());
  if (!item) {
    HideInfoTip();
    return;
  }
  QString text = item->Caption();
  // The handler may free the list, so the members below are used only after this guard is checked.
  const QPointer<TRzCustomListView> alive(this);
  OnInfoTip(this, item, text);
  if (!alive) return;
  if (!QApplication::activeWindow() || text.isEmpty()) {
    HideInfoTip();
    return;
  }
  if (!FHintWnd) {
    // One label is created on first need and reused. The list is its parent and frees it.
    FHintWnd = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWnd->setFrameStyle(QFrame::Box | QFrame::Plain);
    FHintWnd->setLineWidth(1);
    FHintWnd->setWordWrap(true);
    FHintWnd->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FHintWnd->setAutoFillBackground(true);
    QPalette pal = FHintWnd->palette();
    pal.setColor(QPalette::Window, ToQColor(clInfoBk));
    pal.setColor(QPalette::WindowText, ToQColor(clInfoText));
    FHintWnd->setPalette(pal);
  }
  FHintWnd->setFont(font());
  FHintWnd->setText(text);
  // Measured for the text with the screen's width as the limit.
  const QScreen* screen = this->screen();
  const int limit = screen ? screen->geometry().width() : 1024;
  QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, limit, 0), Qt::TextWordWrap, text);
  // The margins leave room for the border and a little space: a text of 80 by 13 gets a window of
  // 86 by 15.
  r.setWidth(r.width() + 6);
  r.setHeight(r.height() + 2);
  const QRect bounds = ItemRect(item);
  // QRect's bottom() is the last row inside, so the 1 added gives the edge below the item, and the
  // 3 taken off lets the tip overlap it. An item from y 20 with height 17 has bottom() 36 and puts
  // the tip at 34, 5 pixels in from the left.
  const QPoint at = viewport()->mapToGlobal(QPoint(bounds.left() + 5, bounds.bottom() + 1 - 3));
  r.moveTopLeft(at);
  // Moves within the same item give the same corner, so the window is not placed and shown again
  // for each of them.
  if (FHintWnd->isVisible() && FHintWnd->geometry().topLeft() == at) return;
  FHintWnd->setGeometry(r);
  FHintWnd->show();
}

void TRzCustomListView::HideInfoTip() {
  if (FHintWnd) FHintWnd->hide();
}

bool TRzCustomListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      // The native info tip is swallowed; the list shows its own.
      return true;
    case QEvent::MouseMove:
    case QEvent::Enter: {
      // OnInfoTip may free the list.
      const QPointer<TRzCustomListView> alive(this);
      InfoTip(event->type() == QEvent::Enter ? EnterPoint(event, viewport())
                                             : static_cast<QMouseEvent*>(event)->position().toPoint());
      // True tells Qt that the event is finished, so no code of the freed list runs for it.
      if (!alive) return true;
      break;
    }
    case QEvent::Leave:
      HideInfoTip();
      break;
    default: break;
  }
  return QTreeWidget::viewportEvent(event);
}

// Serves two watched objects: the parent, whose palette changes may carry a new colour, and the
// grid's viewport. Cases that return true are handled by the list alone. Mouse moves and presses
// are only looked at and then go on to the grid, which does the selecting.
bool TRzCustomListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FWatchedParent && event->type() == QEvent::PaletteChange) ParentColorChanged();
  if (!FIconView || watched != FIconView->viewport()) return QTreeWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ToolTip: return true;
    case QEvent::MouseMove: InfoTip(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
    case QEvent::Enter: InfoTip(EnterPoint(event, FIconView->viewport())); break;
    case QEvent::Leave: HideInfoTip(); break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The grid takes no focus of its own, so a click in it has to give the list the focus and
      // with it the keys.
      setFocus(Qt::MouseFocusReason);
      const QPoint p = mouse->position().toPoint();
      MouseDown(mouse, GetItemAt(p.x(), p.y()));
      break;
    }
    case QEvent::ContextMenu:
      contextMenuEvent(static_cast<QContextMenuEvent*>(event));
      return true;
    case QEvent::DragEnter: dragEnterEvent(static_cast<QDragEnterEvent*>(event)); return true;
    case QEvent::DragMove: dragMoveEvent(static_cast<QDragMoveEvent*>(event)); return true;
    case QEvent::DragLeave: dragLeaveEvent(static_cast<QDragLeaveEvent*>(event)); return true;
    case QEvent::Drop: dropEvent(static_cast<QDropEvent*>(event)); return true;
    case QEvent::Wheel:
      WheelScroll(static_cast<QWheelEvent*>(event));
      return true;
    default: break;
  }
  return false;
}

// Sub-item k goes to column k + 1, as column 0 holds the caption. Alignments are copied from the
// columns that exist now, so columns should be added before items.
TListItem* TRzCustomListView::AddItem(const QString& caption, const QStringList& subItems) {
  auto* item = new TListItem;
  item->setText(0, caption);
  for (int k = 0; k < subItems.size(); ++k) item->setText(k + 1, subItems[k]);
  for (int c = 0; c < columnCount(); ++c) item->setTextAlignment(c, ColumnAlignment(c) | Qt::AlignVCenter);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
  if (FCheckboxes) {
    flags |= Qt::ItemIsUserCheckable;
    // Set while the item belongs to no list yet, so TListItem::setData stores it without running
    // the check hooks.
    item->setCheckState(0, Qt::Unchecked);
  }
  item->setFlags(flags);
  addTopLevelItem(item);
  return item;
}

// Gives the selected item with the lowest row, which need not be the focused one or the one chosen
// first, and null when nothing is selected.
TListItem* TRzCustomListView::Selected() const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->isSelected()) return Item(i);
  return nullptr;
}

// Sorts the items in a separate vector, then takes them all out of the tree and puts them back in
// the new order. Items that compare as equal keep their order. compare must be a consistent
// ordering, with a negative result when the first item belongs before the second, and it runs
// while the items are still in the tree.
void TRzCustomListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare) {
  const int n = Count();
  if (n < 2) return;
  QTreeWidgetItem* current = currentItem();
  std::vector<TListItem*> items(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) items[size_t(i)] = Item(i);
  std::stable_sort(items.begin(), items.end(), [&](TListItem* a, TListItem* b) { return compare(a, b) < 0; });
  // Selection is an item's own state here, so it survives the take and re-insert.
  std::vector<TListItem*> wasSelected;
  // Noted before the rows are taken out, because the selection model refers to rows in the model.
  // These items are selected again once they are back.
  for (auto* it : items)
    if (it->isSelected()) wasSelected.push_back(it);
  // Handlers of the list's signals would otherwise see half-emptied contents and passing selection
  // changes. The earlier blocking state is put back at the end, so a caller's own block lasts.
  const bool blocked = blockSignals(true);
  setUpdatesEnabled(false);
  QList<QTreeWidgetItem*> taken;
  taken.reserve(n);
  // Goes from the last row to the first, so the indices still to be taken do not shift.
  for (int i = n - 1; i >= 0; --i) takeTopLevelItem(i);
  for (auto* it : items) taken.append(it);
  insertTopLevelItems(0, taken);
  for (auto* it : wasSelected) it->setSelected(true);
  // NoUpdate moves only the focus. The default command would replace the selection just restored.
  if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  setUpdatesEnabled(true);
  blockSignals(blocked);
}

int TRzCustomListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment) {
  const int c = columnCount();
  setColumnCount(c + 1);
  headerItem()->setText(c, caption);
  headerItem()->setTextAlignment(c, alignment | Qt::AlignVCenter);
  header()->resizeSection(c, width);
  return c;
}

Qt::Alignment TRzCustomListView::ColumnAlignment(int c) const {
  // AddColumn stores a vertical part as well. It is masked off so that callers can combine the
  // result with their own.
  return Qt::Alignment(headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
}

namespace {
constexpr int kColumnImageRole = Qt::UserRole + 1;
}

int TRzCustomListView::ColumnImageIndex(int c) const {
  const QVariant v = headerItem()->data(c, kColumnImageRole);
  // A column that was never given an image answers -1, which DrawHeaderDefault takes as no image.
  return v.isValid() ? v.toInt() : -1;
}

void TRzCustomListView::SetColumnImageIndex(int c, int index) {
  headerItem()->setData(c, kColumnImageRole, index);
  header()->viewport()->update();
}

void TRzCustomListView::SetCheckboxes(bool value) {
  if (FCheckboxes == value) return;
  FCheckboxes = value;
  for (int i = 0; i < Count(); ++i) {
    TListItem* it = Item(i);
    if (value) {
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      // Calls the base version directly, because TListItem::setData would run the check hooks for
      // each item although no user changed a box. A state the item already has is kept.
      if (!it->data(0, Qt::CheckStateRole).isValid()) it->QTreeWidgetItem::setData(0, Qt::CheckStateRole, Qt::Unchecked);
    } else {
      it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
      // An invalid value removes the box from view. The state is lost with it, so turning
      // checkboxes on again starts from unchecked.
      it->QTreeWidgetItem::setData(0, Qt::CheckStateRole, QVariant());
    }
  }
}

void TRzCustomListView::SetFillLastColumn(bool value) {
  if (FFillLastColumn == value) return;
  FFillLastColumn = value;
  AdjustLastColumn();
}

// Stretches the last column over the room the others leave. It never shrinks a last column for
// others that already fill the width, since then nothing is done.
void TRzCustomListView::AdjustLastColumn() {
  const int n = columnCount();
  if (!FFillLastColumn || n == 0) return;
  int s = 0;
  for (int c = 0; c < n - 1; ++c) s += header()->sectionSize(c);
  int w = viewport()->width();
  // Without items the scroll bar may yet appear, so its room is kept free.
  if (Count() == 0 || FLoading) w -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // With 300 pixels of room and 220 used, the last column becomes 80 wide. With 297 used the gap
  // is only 3, and the column gets 5 so that it does not vanish.
  if (s < w) header()->resizeSection(n - 1, w - s <= 4 ? 5 : w - s);
}

void TRzCustomListView::Loaded() {
  {
    // Set for the width calculation, which then keeps room for a scroll bar. The scope ends before
    // RefreshColors, which would do nothing while the flag is set.
    const QScopedValueRollback<bool> loading(FLoading, true);
    AdjustLastColumn();
  }
  RefreshColors();
  RefreshFrameState(false, false);
}

void TRzCustomListView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  PlaceIconView();
  AdjustLastColumn();
  if (FFrame.FrameVisible() && !UseThemes()) RedrawFrame();
}

// Compares without regard to case and puts empty texts last. An ascending sort gives "a", "B", "".
// The descending sort in ColumnClick negates the result, so there the empty text comes first. A
// missing item or a negative column counts as equal.
int TRzCustomListView::CompareItemTexts(const TListItem* a, const TListItem* b, int column) {
  if (!a || !b || column < 0) return 0;
  const QString ta = column == 0 ? a->Caption() : a->SubItem(column - 1);
  const QString tb = column == 0 ? b->Caption() : b->SubItem(column - 1);
  const int c = QString::compare(ta, tb, Qt::CaseInsensitive);
  if (c > 0 && tb.isEmpty()) return -1;
  if (c < 0 && ta.isEmpty()) return 1;
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// FLastIndex holds the column last sorted ascending. A click on another column sorts it ascending,
// a second click on the same one sorts descending and resets FLastIndex to -1, so a third sorts
// ascending again. OnColumnClick runs afterwards, also when FAlphaSortAll is off and nothing was
// sorted.
void TRzCustomListView::ColumnClick(int column) {
  if (FAlphaSortAll) {
    if (column == FLastIndex) {
      SetHeaderSortColumn(column);
      SetHeaderSortDirection(sdDescending);
      CustomSort([column](TListItem* a, TListItem* b) { return -CompareItemTexts(a, b, column); });
      FLastIndex = -1;
    } else {
      SetHeaderSortColumn(column);
      SetHeaderSortDirection(sdAscending);
      CustomSort([column](TListItem* a, TListItem* b) { return CompareItemTexts(a, b, column); });
      FLastIndex = column;
    }
  }
  if (OnColumnClick) OnColumnClick(this, column);
}

void TRzCustomListView::SortByColumn(int index, TRzLVSortDirection direction) {
  // Sets the state so that ColumnClick takes the wanted branch: the column itself leads to
  // descending, -1 to ascending. The sort still depends on FAlphaSortAll, and OnColumnClick runs
  // as for a real click.
  FLastIndex = direction == sdDescending ? index : -1;
  ColumnClick(index);
}

void TRzCustomListView::SetHeaderSortColumn(int value) {
  if (FHeaderSortColumn == value) return;
  FHeaderSortColumn = value;
  FHeader->viewport()->update();
}

void TRzCustomListView::SetHeaderSortDirection(TRzLVSortDirection value) {
  if (FHeaderSortDirection == value) return;
  FHeaderSortDirection = value;
  FHeader->viewport()->update();
}

void TRzCustomListView::SetHeaderSortDisplayMode(TRzLVHeaderSortDisplayMode value) {
  FHeaderSortDisplayMode = value;
  FHeader->viewport()->update();
}

void TRzCustomListView::SetHeaderDefaultDrawing(bool value) {
  FHeaderDefaultDrawing = value;
  FHeader->viewport()->update();
}

void TRzCustomListView::SetTopIndex(int index) {
  TListItem* top = static_cast<TListItem*>(itemAt(0, 0));
  if (!top) return;
  const int t = indexOfTopLevelItem(top);
  if (index == t) return;
  // One step of the scroll bar is one row here, so the difference in rows is the distance. From
  // top row 4 to row 10 it adds 6, and the bar limits the value to its range. An empty list has no
  // top item and returns earlier.
  verticalScrollBar()->setValue(verticalScrollBar()->value() + (index - t));
}

bool TRzCustomListView::EditItemCaption(TListItem* item) {
  if (!item) return false;
  // Only while the edit starts, also when the can-edit hook raises: later edits keep to the label.
  const QScopedValueRollback<bool> editing(FEditingCaption, true);
  if (IconView()) {
    // The edit asks OnEditing, which may free the list. alive is tested first in the result, so
    // the grid is not touched after that.
    const QPointer<TRzCustomListView> alive(this);
    FIconView->edit(indexFromItem(item, 0));
    return alive && static_cast<TListViewGrid*>(FIconView)->Editing();
  }
  editItem(item, 0);
  return IsEditing();
}

bool TRzCustomListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Triggers that open nothing go straight to the base, so OnEditing is asked only about edits
  // that can start.
  if (!index.isValid() || !(trigger == AllEditTriggers || (editTriggers() & trigger)))
    return QTreeWidget::edit(index, trigger, event);
  // Whatever column was clicked, the editor opens on the caption.
  const QModelIndex caption = index.siblingAtColumn(0);
  // The report rows lie hidden under the grid of the other views: the edit opens where the items show.
  if (IconView()) return static_cast<TListViewGrid*>(FIconView)->EditFromList(caption, event);
  QStyleOptionViewItem options;
  initViewItemOption(&options);
  if (CheckBoxTakes(this, options, caption, event)) return true;
  auto* item = static_cast<TListItem*>(itemFromIndex(caption));
  bool allow = true;
  // With row selection a click anywhere in the row hits the item, so the edit is allowed only when
  // the mouse is over the caption column. EditItemCaption passes this test through
  // FEditingCaption, and FEditOnRowClick turns it off.
  if (!FEditingCaption && FRowSelect && !FEditOnRowClick) {
    // Edits that bring no mouse event are judged by where the cursor is now. A mouse event's own
    // position replaces it.
    QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick))
      at = static_cast<QMouseEvent*>(event)->position().toPoint();
    allow = visualRect(caption).contains(at);
  }
  const QPointer<TRzCustomListView> alive(this);
  if (allow && OnEditing) OnEditing(this, item, allow);
  if (!alive || !allow) return false;
  return QTreeWidget::edit(caption, trigger, event);
}

bool TRzCustomListView::DoCheckStateChanging(TListItem* item, bool toBeChecked) {
  // Without a handler the change is allowed.
  bool allow = true;
  if (OnCheckStateChanging) OnCheckStateChanging(this, item, toBeChecked, allow);
  return allow;
}

void TRzCustomListView::DoCheckStateChange(TListItem* item) {
  if (OnCheckStateChange) OnCheckStateChange(this, item);
}

// ---- context menu ----

void TRzCustomListView::MouseDown(QMouseEvent* event, TListItem* hit) {
  if (event->button() == Qt::RightButton) FRightClicked = hit != nullptr;
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) FDragStarted = false;
}

void TRzCustomListView::mousePressEvent(QMouseEvent* event) {
  MouseDown(event, static_cast<TListItem*>(itemAt(event->position().toPoint())));
  QTreeWidget::mousePressEvent(event);
}

void TRzCustomListView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The menu's loop or a handler may free the list view.
  const QPointer<TRzCustomListView> alive(this);
  // The keyboard's context-menu event is the Menu key's request (its key press follows and only echoes it),
  // or the accessibility's "show menu".
  if (event->reason() != QContextMenuEvent::Mouse) {
    ShowContextMenu(QPoint(0, 0), false);
    if (alive) FRightClicked = false;
    return;
  }
  // A right click's event comes with the press, before a click on empty space has deselected the items:
  // empty space gets the list's own menu, whatever item has the focus.
  if (GetItemAt(event->pos().x(), event->pos().y()))
    ShowContextMenu(event->pos(), true);
  else
    ShowListMenu(event->pos());
  if (alive) FRightClicked = false;
}

void TRzCustomListView::keyPressEvent(QKeyEvent* event) {
  // Some platforms mark keys with the keypad flag. It is removed so that it does not spoil the
  // exact comparisons below.
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  // The Menu key's context-menu event came first and showed the menu: one request, one menu.
  if (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) {
    event->accept();
    return;
  }
  // Shift+F10 sends no context-menu event.
  if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
    event->accept();
    ShowContextMenu(QPoint(0, 0), false);
    return;
  }
  // The grid views move by their own layout.
  if (IconView()) {
    switch (event->key()) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
        // The grid moves the current item by its own rows and columns. As the selection model is
        // shared, the list's focus and selection move along, and the tree's handling is skipped.
        QApplication::sendEvent(FIconView, event);
        return;
      default: break;
    }
  }
  QTreeWidget::keyPressEvent(event);
}

// The list's own menu, for no item: OnContextPopup, then the PopupMenu unless the handler took the request.
void TRzCustomListView::ShowListMenu(QPoint pos) {
  FMenuAlreadyHandled = true;
  bool handled = false;
  const QPointer<TRzCustomListView> alive(this);
  // The handler can set handled to keep the PopupMenu from showing, or free the list, in which
  // case no member is read any more.
  if (OnContextPopup) OnContextPopup(this, pos, handled);
  if (alive && !handled && FPopupMenu) PopupMenuAt(FPopupMenu, pos);
}

// Chooses the menu and its place. A right click on an item gives the item menu at the mouse. A
// request from the keyboard uses the middle of the focused item if it is selected, else the middle
// of the first selected item. With no focused item, or none selected, the list's own menu opens at
// pos.
void TRzCustomListView::ShowContextMenu(QPoint pos, bool rightClickOnItem) {
  TListItem* focused = ItemFocused();
  if (!focused || rightClickOnItem) {
    if (rightClickOnItem)
      ShowItemContextMenu(pos);
    else
      ShowListMenu(pos);
    return;
  }
  if (focused->isSelected()) {
    ShowItemContextMenu(ItemRect(focused).center());
  } else if (TListItem* sel = Selected()) {
    ShowItemContextMenu(ItemRect(sel).center());
  } else {
    ShowListMenu(pos);
  }
}

void TRzCustomListView::ShowItemContextMenu(QPoint pos) {
  // The PopupMenu is only the proposal. The handler may put in another menu or null to show none,
  // and it may also move pos. The item it receives is the focused one, even when the menu opens at
  // another selected item.
  QMenu* menu = FPopupMenu;
  FMenuAlreadyHandled = true;
  const QPointer<TRzCustomListView> alive(this);
  DoItemContextMenu(ItemFocused(), pos, menu);
  if (alive && menu) PopupMenuAt(menu, pos);
}

// The class library's menu shows through its own Popup (its Alignment, the list view as its popup
// component) and returns when it has closed; any other menu just pops up.
void TRzCustomListView::PopupMenuAt(QMenu* menu, QPoint pos) {
  const QPoint at = viewport()->mapToGlobal(pos);
  if (auto* popup = qobject_cast<TPopupMenu*>(menu)) {
    popup->SetPopupComponent(this);
    popup->Popup(at.x(), at.y());
  } else {
    menu->popup(at);
  }
}

void TRzCustomListView::DoItemContextMenu(TListItem* item, QPoint& pos, QMenu*& menu) {
  if (OnItemContextMenu) OnItemContextMenu(this, item, pos, menu);
}

// ---- header drawing ----

void TRzCustomListView::DrawHeaderSection(TCanvas& canvas, int index, QRect section) {
  // OnDrawHeader and the default drawing both start with this font and brush.
  canvas.Font = CanvasFontOf(font(), clBtnText);
  canvas.Brush = TBrush{clBtnFace, bsSolid};
  TRect r = TRect::FromQRect(section);
  // No visual themes here: the section is filled and drawn 2 px inside its edges.
  canvas.FillRect(r.ToQRect(), clBtnFace);
  r = r.Inflated(-2, -2);
  if (FHeaderDefaultDrawing)
    DrawHeaderDefault(canvas, index, r.ToQRect());
  else
    DoDrawHeader(canvas, index, r.ToQRect());
}

void TRzCustomListView::DoDrawHeader(TCanvas& canvas, int index, QRect r) {
  if (OnDrawHeader) OnDrawHeader(this, canvas, index, r);
}

bool TRzCustomListView::DrawSortArrow(TCanvas& canvas, int index, const TRect& a) {
  // Draws only in the sort column, and only when the section is more than twice as wide as the
  // arrow: a 10 pixel arrow needs at least 21.
  if (index != FHeaderSortColumn || 2 * a.Width() >= header()->sectionSize(index)) return false;
  const auto tri = THeaderArrow::Triangle(a, FHeaderSortDirection);
  canvas.Pen = TPen{clBtnShadow, 1, psSolid, pmCopy};
  canvas.Brush = TBrush{clBtnShadow, bsSolid};
  canvas.Polygon(tri);
  // Puts the section's background brush back, so the caption drawn afterwards does not get the
  // arrow's colour behind it.
  canvas.Brush = TBrush{clBtnFace, bsSolid};
  return true;
}

void TRzCustomListView::DrawHeaderDefault(TCanvas& canvas, int index, QRect section) {
  const TRect r = TRect::FromQRect(section);
  // The list's margin and these 4 pixels put the text 6 pixels inside the section. A section 100
  // wide and 20 high starting at 0 gives t from 6 to 94 and from 2 to 18.
  TRect t{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
  QPainter& painter = canvas.Painter();
  painter.save();
  painter.setClipRect(r.ToQRect(), Qt::IntersectClip);
  const QString caption = headerItem()->text(index).left(254);
  const Qt::Alignment align = ColumnAlignment(index);
  const uint32_t alignFlag = align & Qt::AlignRight ? DT_RIGHT : align & Qt::AlignHCenter ? DT_CENTER : DT_LEFT;
  const bool sortColumn = index == FHeaderSortColumn;
  const int image = ColumnImageIndex(index);
  // Draws the column image, if there is one, and then the caption in what is left. As tr is a
  // reference, the caller's rectangle loses the image's width. With measure it also shrinks to the
  // text's own size, so that the arrow can be placed behind it.
  auto drawText = [&](TRect& tr, bool measure) {
    if (image != -1 && FSmallImages) {
      FSmallImages->Draw(canvas, tr.Left, tr.Top, image);
      tr.Left += FSmallImages->Width() + 4;
    }
    QRect q = tr.ToQRect();
    canvas.DrawText(caption, q, DT_SINGLELINE | DT_END_ELLIPSIS | alignFlag);
    if (measure) {
      QRect m = tr.ToQRect();
      canvas.DrawText(caption, m, DT_SINGLELINE | DT_CALCRECT | DT_RIGHT);
      tr = TRect::FromQRect(m);
    }
  };
  switch (FHeaderSortDisplayMode) {
    case hsdmNone:
      drawText(t, false);
      break;
    case hsdmLeftAlign:
      if (sortColumn && header()->sectionSize(index) > 15) {
        const TRect a = THeaderArrow::Rect(t);
        DrawSortArrow(canvas, index, a);
        // With t from 6 to 94 and the arrow from 6 to 16, the text starts at 21. The room is given
        // up for the sort column even when DrawSortArrow finds the section too narrow.
        t.Left = a.Right + 5;
      }
      drawText(t, false);
      break;
    case hsdmRightOfText:
      if (alignFlag == DT_LEFT) {
        drawText(t, true);
        // Shifts the measured text box by its own width and 5 pixels. Text from 6 to 46 moves the
        // box to 51, where the arrow starts. The arrow's size follows the text's height here, not
        // the section's.
        const int w = t.Width() + 5;
        t.Left += w;
        t.Right += w;
        DrawSortArrow(canvas, index, THeaderArrow::Rect(t));
      } else {
        if (sortColumn) {
          QRect m = t.ToQRect();
          canvas.DrawText(caption, m, DT_SINGLELINE | DT_CALCRECT);
          // Cuts the box to the text's height so that the arrow is sized by the text.
          t.Bottom = t.Top + m.height();
          const TRect a = THeaderArrow::AtRight(THeaderArrow::Rect(t), t);
          DrawSortArrow(canvas, index, a);
          if (alignFlag == DT_RIGHT) {
            // Text aligned to the right ends 5 pixels before the arrow.
            t.Right = a.Left - 5;
          } else {
            // Centred text gives up the same room on both sides and so stays in the middle. For t
            // from 6 to 94 and an arrow 8 wide, the text gets 19 to 81.
            t.Left += a.Width() + 5;
            t.Right -= a.Width() + 5;
          }
        }
        drawText(t, false);
      }
      break;
    case hsdmRightAlign: {
      const TRect a = THeaderArrow::AtRight(THeaderArrow::Rect(t), t);
      DrawSortArrow(canvas, index, a);
      // Only the sort column gives up room for the arrow. With t ending at 94 and an arrow from 79
      // to 89, its text ends at 74.
      if (sortColumn) t.Right = a.Left - 5;
      drawText(t, false);
      break;
    }
  }
  painter.restore();
}

}  // namespace tavrino::rz
