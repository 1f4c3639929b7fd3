/*
 * Implements a list box on top of QListWidget with sorting, group headers, incremental search,
 * hints for clipped rows and owner drawing. A delegate hands each row to DispatchDrawItem, which
 * chooses between header, handler and default drawing. Mouse and key events raise FUserSelecting
 * while the view handles them, and a selection change reaches Click through the signal only while
 * it is up. Typed characters pass through CharPressed and SearchStep, which build FSearchString
 * until the timer clears it. Row changes return through the model's signals to ItemsChanged, which
 * measures the horizontal extent again. Handlers may free the box, so the key and mouse paths
 * check a QPointer before touching it afterwards.
 */
#include "controls/widgets/listbox.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScreen>
#include <algorithm>

#include "controls/base/beep.h"
#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "controls/base/screenhelpers.h"
#include "controls/base/texthelpers.h"
#include "platform/system/sysinfo.h"
#include "platform/base/keychar.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

namespace {

// The role that holds the caller's number for a row. Writing it makes the model report a change of
// this role alone, so the dataChanged handler does not measure the rows again.
constexpr int ObjectRole = Qt::UserRole + 1;

// A row's text keeps two pixels from the edge it starts at.
QRect TextRect(const TRect& rect, bool rtl) {
  QRect r = rect.ToQRect();
  if (rtl)
    r.setRight(r.right() - 2);
  else
    r.setLeft(r.left() + 2);
  return r;
}

// These keys cancel or move the caret, after which the typed prefix no longer belongs to the
// current row. The next letter then starts a new search.
bool ClearsSearch(int key) {
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

// Both sides are folded to upper case first, so texts that differ only in case compare as equal
// and sorting leaves them in their existing order.
int CompareText(const QString& a, const QString& b) { return QString::localeAwareCompare(a.toUpper(), b.toUpper()); }

}  // namespace

// Adds nothing to TTimer. It has to be complete here, ahead of the constructor that creates one
// and the destructor that lets it go.
struct TRzCustomListBox::SearchTimer : TTimer {};

namespace {
// The user's own selection for the length of one event: cleared however the event ends, unless OnClick
// freed the box meanwhile.
struct UserSelecting {
  // Flag points into the box, so it may be written only while this pointer is not null.
  QPointer<TRzCustomListBox> Box;
  bool* Flag;
  // The value is a parameter because a mouse move counts as the user's selecting only with a
  // button down. The guard ends at false, not at the previous value, so two guards on one box must
  // not be nested.
  UserSelecting(TRzCustomListBox* box, bool* flag, bool value) : Box(box), Flag(flag) { *Flag = value; }
  // A copy would clear the flag when it died, while the event was still being handled.
  UserSelecting(const UserSelecting&) = delete;
  UserSelecting& operator=(const UserSelecting&) = delete;
  ~UserSelecting() {
    if (Box) *Flag = false;
  }
};
}  // namespace

// Paints every row through the list box's owner-draw dispatch.
class ListItemDelegate : public QAbstractItemDelegate {
 public:
  // Parented to the list, which therefore deletes it: setItemDelegate does not take ownership.
  explicit ListItemDelegate(TRzCustomListBox* list) : QAbstractItemDelegate(list), FList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TCanvas canvas(painter);
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected;
    // DispatchDrawItem draws the focus rectangle for odFocused, so both the row and the list
    // itself must have the focus.
    if ((option.state & QStyle::State_HasFocus) && FList->hasFocus()) state |= odFocused;
    if (!FList->isEnabled()) state |= odDisabled;
    FList->DispatchDrawItem(canvas, index.row(), TRect::FromQRect(option.rect), state);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // With the scroll bar a row is as wide as the extent but never narrower than the viewport: an
    // extent of 350 in a viewport of 200 gives 350, in one of 400 it gives 400.
    const int width = FList->viewport()->width();
    return {FList->FHorzScrollBar ? std::max(width, FList->FHorzExtent) : width, FList->FItemHeight};
  }

 private:
  TRzCustomListBox* FList;
};

TRzCustomListBox::TRzCustomListBox(QWidget* parent) : QListWidget(parent), FTimer(std::make_unique<SearchTimer>()) {
  // The frame area is two pixels wide, as a window's sunken client edge; the control paints it.
  setFrameStyle(QFrame::Panel | QFrame::Plain);
  setLineWidth(2);
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Without tracking, moves arrive only while a button is held, and the hint for a clipped row
  // would not follow the mouse.
  setMouseTracking(true);
  // Lets the view measure one row for all of them. This holds because the delegate's sizeHint
  // ignores the index; rows of different heights would need it off.
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Scrolling by item makes the scroll bar's value a row number. TopIndex, SetTopIndex and the
  // estimate in ItemAtPos depend on that.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setItemDelegate(new ListItemDelegate(this));
  // Set up but left off: CharPressed starts it after a typed character.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(IncrementalSearchResetInterval);
  FTimer->OnTimer = [this] { SearchTimerFired(); };
  // Two pixels less than the font's line height, so a 16 pixel line gives 14 pixel rows until
  // SetItemHeight or AdjustItemHeight changes it.
  FItemHeight = FontLineHeight(ItemFont()) - 2;
  // The headers' font is the list's own made bold and coloured. FontChanged derives it again until
  // SetGroupFont supplies one.
  FGroupFont = ItemFont();
  FGroupFont.Style |= fsBold;
  FGroupFont.Color = clHighlight;
  ApplySelectionMode();
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { ItemsChanged(false); });
  connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { ItemsChanged(true); });
  connect(model(), &QAbstractItemModel::modelReset, this, [this] { ItemsChanged(true); });
  // A changed text is a delete and an insert to the window.
  connect(model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            // An empty role list means that anything may have changed. Otherwise only a new text
            // can alter a row's width.
            if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) ItemsChanged(false);
          });
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    // Selection changes made by the program outside a user event stop here without raising
    // OnClick.
    if (FUserSelecting) Click();
  });
  UpdateColors();
}

TRzCustomListBox::~TRzCustomListBox() {
  // The items go with the base class, which no longer is a list box of ours then.
  model()->disconnect(this);
  disconnect(this, &QListWidget::itemSelectionChanged, this, nullptr);
}

// Items

QString TRzCustomListBox::Item(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->text() : QString();
}

// The row keeps its place even in a sorted list, as only the text is replaced. An index outside
// the list does nothing.
void TRzCustomListBox::SetItem(int index, const QString& s) {
  if (QListWidgetItem* it = item(index)) it->setText(s);
}

// A missing row and a row without an object both answer 0, so the result does not tell whether the
// row exists.
quintptr TRzCustomListBox::Object(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? static_cast<quintptr>(it->data(ObjectRole).toULongLong()) : 0;
}

void TRzCustomListBox::SetObject(int index, quintptr object) {
  if (QListWidgetItem* it = item(index)) it->setData(ObjectRole, QVariant::fromValue<qulonglong>(object));
}

// Walks past the texts that compare as equal, so a duplicate goes after its equals: adding "B" to
// a, b, b, c gives 3. The rows must already be in CompareText order.
int TRzCustomListBox::SortedIndexOf(const QString& s) const {
  int i = 0;
  while (i < count() && CompareText(Item(i), s) <= 0) ++i;
  return i;
}

int TRzCustomListBox::Add(const QString& s) { return AddObject(s, 0); }

// The object is stored before the item is inserted, so whoever hears of the new row already finds
// it there. Returns the row actually used, which in a sorted list need not be the last.
int TRzCustomListBox::AddObject(const QString& s, quintptr object) {
  const int index = FSorted ? SortedIndexOf(s) : count();
  auto* it = new QListWidgetItem(s);
  it->setData(ObjectRole, QVariant::fromValue<qulonglong>(object));
  insertItem(index, it);
  return index;
}

int TRzCustomListBox::IndexOf(const QString& s) const {
  for (int i = 0; i < count(); ++i)
    if (Item(i).compare(s, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TRzCustomListBox::Insert(int index, const QString& s) { InsertObject(index, s, 0); }

// Uses the given place even when the list is sorted. The index is clamped, so a negative one
// inserts at the top and one past the end appends.
void TRzCustomListBox::InsertObject(int index, const QString& s, quintptr object) {
  auto* it = new QListWidgetItem(s);
  it->setData(ObjectRole, QVariant::fromValue<qulonglong>(object));
  insertItem(std::clamp(index, 0, count()), it);
}

// Keeps the chosen row number, not the chosen item: with row 2 of three chosen and deleted, two
// rows remain and the choice falls to row 1. OnClick is raised whenever there was a choice and
// rows remain, whichever row went. A bad index makes takeItem answer null, which delete accepts.
void TRzCustomListBox::Delete(int index) {
  const int old = ItemIndex();
  delete takeItem(index);
  if (count() > 0 && old != -1) {
    SetItemIndex(old == count() ? old - 1 : old);
    Click();
  }
}

void TRzCustomListBox::Clear() { clear(); }

// The item is taken out before it is put back, so newIndex is its final row: moving 0 to 2 in A,
// B, C, D gives B, C, A, D. Taking it drops its selection, hence the new SetItemIndex for the
// current one.
void TRzCustomListBox::MoveItem(int curIndex, int newIndex) {
  if (curIndex == newIndex || !item(curIndex) || newIndex < 0 || newIndex >= count()) return;
  const bool current = ItemIndex() == curIndex;
  QListWidgetItem* it = takeItem(curIndex);
  insertItem(newIndex, it);
  if (current) SetItemIndex(newIndex);
}

QStringList TRzCustomListBox::ItemTexts() const {
  QStringList list;
  for (int i = 0; i < count(); ++i) list << Item(i);
  return list;
}

// Calls nest, and only the outermost pair switches the viewport's painting off and on.
void TRzCustomListBox::BeginUpdate() {
  if (FUpdateCount++ == 0) viewport()->setUpdatesEnabled(false);
}

void TRzCustomListBox::EndUpdate() {
  // A call without a matching BeginUpdate returns here, so the count cannot go below zero.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  viewport()->setUpdatesEnabled(true);
  viewport()->update();
}

int TRzCustomListBox::ItemIndex() const {
  // A multi-select list answers its caret item; a single-select one its selected item, not the row the
  // view makes current when it takes the focus with nothing selected.
  if (FMultiSelect) return currentRow();
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TRzCustomListBox::SetItemIndex(int index) {
  if (index < 0 || index >= count()) {
    // A multi-select list's ItemIndex is its caret, which no item leaves; the selection stays.
    if (FMultiSelect) return;
    setCurrentRow(-1);
    clearSelection();
    return;
  }
  // NoUpdate moves the caret and leaves the selected rows alone. In a single-select list
  // setCurrentRow selects the row as well.
  if (FMultiSelect)
    setCurrentRow(index, QItemSelectionModel::NoUpdate);
  else
    setCurrentRow(index);
}

bool TRzCustomListBox::Selected(int index) const {
  const QListWidgetItem* it = item(index);
  return it && it->isSelected();
}

void TRzCustomListBox::SetSelected(int index, bool value) {
  if (QListWidgetItem* it = item(index)) it->setSelected(value);
}

int TRzCustomListBox::SelCount() const { return static_cast<int>(selectedItems().size()); }

int TRzCustomListBox::TopIndex() const { return verticalScrollBar()->value(); }

void TRzCustomListBox::SetTopIndex(int index) { verticalScrollBar()->setValue(index); }

void TRzCustomListBox::SetMultiSelect(bool value) {
  FMultiSelect = value;
  ApplySelectionMode();
}

void TRzCustomListBox::SetExtendedSelect(bool value) {
  FExtendedSelect = value;
  ApplySelectionMode();
}

// FExtendedSelect counts only together with FMultiSelect, so the two properties can be set in
// either order.
void TRzCustomListBox::ApplySelectionMode() {
  setSelectionMode(!FMultiSelect     ? QAbstractItemView::SingleSelection
                   : FExtendedSelect ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::MultiSelection);
}

// Switching sorting off leaves the rows in the order they have.
void TRzCustomListBox::SetSorted(bool value) {
  if (FSorted == value) return;
  FSorted = value;
  if (!value) return;
  // Re-inserting in order keeps each item's data; the chosen items and the caret stay on their items.
  QListWidgetItem* const current = currentItem();
  // Collected as pointers before any item is taken, because a taken item loses both its row and
  // its selection. The items themselves survive, so the pointers still serve after the sort.
  const QList<QListWidgetItem*> chosen = selectedItems();
  std::vector<QListWidgetItem*> items;
  while (count() > 0) items.push_back(takeItem(0));
  // Stable, so equal texts keep their order, which agrees with SortedIndexOf placing a new
  // duplicate last.
  std::stable_sort(items.begin(), items.end(),
                   [](QListWidgetItem* a, QListWidgetItem* b) { return CompareText(a->text(), b->text()) < 0; });
  for (QListWidgetItem* it : items) addItem(it);
  // Moves only the caret; the loop after it restores the selection item by item.
  if (current) setCurrentItem(current, QItemSelectionModel::NoUpdate);
  for (QListWidgetItem* it : chosen) it->setSelected(true);
}

void TRzCustomListBox::SetStyle(TListBoxStyle value) {
  if (FStyle == value) return;
  FStyle = value;
  viewport()->update();
}

// Zero and negative heights are ignored. The new height reaches the view through the delegate's
// sizeHint, so the rows must be laid out again.
void TRzCustomListBox::SetItemHeight(int value) {
  if (value <= 0 || FItemHeight == value) return;
  FItemHeight = value;
  doItemsLayout();
}

TRect TRzCustomListBox::ItemRect(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? TRect::FromQRect(visualItemRect(it)) : TRect{};
}

// With existing false, a point off the rows gets an estimate that may lie past the last row: y of
// 50 with 14 pixel rows and top row 10 gives 10 + 3 = 13. The lower bound of 1 keeps the division
// from failing.
int TRzCustomListBox::ItemAtPos(QPoint pos, bool existing) const {
  const QModelIndex index = indexAt(pos);
  if (index.isValid()) return index.row();
  return existing ? -1 : TopIndex() + pos.y() / std::max(1, FItemHeight);
}

QString TRzCustomListBox::SelectedItem() const {
  const int index = ItemIndex();
  // In a multi-select list the caret row is answered, but only if at least one row is selected.
  if (FMultiSelect ? SelCount() > 0 && index >= 0 : index != -1) return Item(index);
  return {};
}

// A miss leaves the present choice as it was.
bool TRzCustomListBox::FindItem(const QString& s) {
  const int index = IndexOf(s);
  if (index >= 0) SetItemIndex(index);
  return index >= 0;
}

void TRzCustomListBox::SelectAll() {
  if (FMultiSelect) selectAll();
}

void TRzCustomListBox::UnselectAll() {
  if (FMultiSelect) clearSelection();
}

void TRzCustomListBox::DeleteSelectedItems() {
  {
    // The inner block ends the wait cursor before OnDeleteItems runs.
    TWaitCursor wait;
    BeginUpdate();
    try {
      // Runs from the end because removing a row shifts the ones after it; counting up would skip
      // the row that moves into the gap.
      for (int i = count() - 1; i >= 0; --i)
        if (Selected(i)) delete takeItem(i);
    } catch (...) {
      // Without this an exception would leave the update count raised and the viewport not
      // painting.
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  // Runs even when no row was selected. It comes last, so nothing here touches the box after the
  // handler.
  DoDeleteItems();
}

void TRzCustomListBox::DoDeleteItems() {
  if (OnDeleteItems) OnDeleteItems(this);
}

// Groups

int TRzCustomListBox::AddGroup(const QString& s) { return Add(FGroupPrefix + s); }

// A header is an ordinary row marked by its text. The test for an empty prefix is needed because
// every text starts with an empty one, which would turn all rows into headers.
bool TRzCustomListBox::IsGroupItem(int index) const {
  return index >= 0 && index < count() && !FGroupPrefix.isEmpty() && Item(index).startsWith(FGroupPrefix);
}

QString TRzCustomListBox::ItemCaption(int index) const {
  if (index < 0 || index >= count()) return {};
  return IsGroupItem(index) ? Item(index).mid(FGroupPrefix.size()) : Item(index);
}

// Turns a group's number, counted from 0, into the row of its header: in header, a, b, header, c
// group 1 is row 3. Answers -1 when there is no such group.
int TRzCustomListBox::ItemIndexOfGroup(int groupIndex) const {
  if (count() == 0 || groupIndex < 0 || groupIndex >= count()) return -1;
  int seen = -1;
  for (int i = 0; i < count(); ++i)
    if (IsGroupItem(i) && ++seen == groupIndex) return i;
  return -1;
}

// Counts from below the header up to the next header or the end: in header, a, b, header, c group
// 0 has 2 items.
int TRzCustomListBox::ItemsInGroup(int groupIndex) const {
  int n = 0;
  for (int i = ItemIndexOfGroup(groupIndex) + 1; i < count() && !IsGroupItem(i); ++i) ++n;
  return n;
}

int TRzCustomListBox::InsertItemIntoGroup(int groupIndex, int index, const QString& s) {
  const int header = ItemIndexOfGroup(groupIndex);
  // The header is tested first, because the count means nothing for a missing group. An index
  // equal to the count is allowed and appends to the group: with the header at row 0 and two
  // items, index 2 becomes row 3.
  if (header == -1 || index < 0 || index > ItemsInGroup(groupIndex)) return -1;
  Insert(header + 1 + index, s);
  return header + 1 + index;
}

void TRzCustomListBox::AddItemToGroup(int groupIndex, const QString& s) {
  InsertItemIntoGroup(groupIndex, ItemsInGroup(groupIndex), s);
}

// Answers the row of the header above, not the group's number. A header answers its own row, an
// index past the end is treated as the last row, and -1 means no header lies above.
int TRzCustomListBox::ItemGroupIndex(int index) const {
  for (int i = std::min(index, count() - 1); i >= 0; --i)
    if (IsGroupItem(i)) return i;
  return -1;
}

// The reverse of ItemIndexOfGroup: counts the headers above this one, so in header, a, b, header,
// c row 3 gives 1. A row that is not a header gives -1.
int TRzCustomListBox::GroupIndexOfItem(int index) const {
  if (!IsGroupItem(index)) return -1;
  int n = 0;
  for (int i = 0; i < index; ++i)
    if (IsGroupItem(i)) ++n;
  return n;
}

// Only the text changes, yet the rows below, up to the next header, now count as this group's
// items.
void TRzCustomListBox::ItemToGroup(int index) {
  if (index < 0 || index >= count() || IsGroupItem(index)) return;
  const bool selected = ItemIndex() == index;
  SetItem(index, FGroupPrefix + Item(index));
  if (selected) SetItemIndex(index);
}

void TRzCustomListBox::GroupToItem(int index) {
  if (!IsGroupItem(index)) return;
  const bool selected = ItemIndex() == index;
  SetItem(index, Item(index).mid(FGroupPrefix.size()));
  if (selected) SetItemIndex(index);
}

// Colours and frame

void TRzCustomListBox::SetColor(TColor value) {
  // Reached both from the program and from UpdateColors through its callback, and UpdatingColor()
  // tells them apart. Only a colour from the program ends following the parent, and only then does
  // the last line call UpdateColors, which keeps the two from calling each other without end.
  if (!FFrame.UpdatingColor()) FParentColor = false;
  if (!FFrame.TakeColor(value)) return;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(value));
  setPalette(pal);
  viewport()->update();
  if (FFrame.FrameVisible() && !UseThemes()) RepaintFrame();
  // A colour set from outside is the normal one: a disabled or focused list keeps showing its state's.
  if (!FFrame.UpdatingColor()) UpdateColors();
}

// Switching it on takes the parent's colour at once. Switching it off keeps the present colour, as
// ParentColorChanged then returns at its first test.
void TRzCustomListBox::SetParentColor(bool value) {
  FParentColor = value;
  ParentColorChanged();
}

// The parent's colour becomes the normal one; a disabled or focused list keeps showing its state's.
void TRzCustomListBox::ParentColorChanged() {
  if (!FParentColor || !parentWidget()) return;
  FFrame.SetNormalColor(ParentWindowColor(this, Color()));
  UpdateColors();
}

// The new colour matters on screen only while the list is disabled; otherwise it is just stored.
// SetFocusColor does the same for the focus.
void TRzCustomListBox::SetDisabledColor(TColor value) {
  if (FFrame.SetDisabledColor(value) && !isEnabled()) UpdateColors();
}

void TRzCustomListBox::SetFocusColor(TColor value) {
  if (FFrame.SetFocusColor(value) && hasFocus()) UpdateColors();
}

bool TRzCustomListBox::UseThemes() const { return FFrame.UseThemes(); }

// Passes on whether the list is enabled and focused, and gets the colour to show back through
// SetColor.
void TRzCustomListBox::UpdateColors() {
  FFrame.RefreshColors(isEnabled(), hasFocus(), false, [this](TColor c) { SetColor(c); });
}

void TRzCustomListBox::UpdateFrame(bool viaMouse, bool inside) {
  FFrame.RefreshFrameState(viaMouse, inside);
  UpdateColors();
}

// Updates the list widget itself and not its viewport, because the frame lies outside the viewport
// and is painted in event().
void TRzCustomListBox::RepaintFrame() { update(); }

void TRzCustomListBox::Loaded() {
  if (FHorzScrollBar) {
    // SetHorzExtent ignores an unchanged value. The measured extent is at least 1, so starting
    // from 0 makes sure the rows are laid out.
    FHorzExtent = 0;
    if (!Updating()) AdjustHorzExtent();
  }
  UpdateColors();
  UpdateFrame(false, false);
}

void TRzCustomListBox::Click() {
  if (OnClick) OnClick(this);
}

// Settings

void TRzCustomListBox::SetHorzScrollBar(bool value) {
  if (FHorzScrollBar == value) return;
  FHorzScrollBar = value;
  setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Without the bar the delegate's sizeHint falls back to the viewport's width, so the rows need a
  // new layout.
  if (value)
    AdjustHorzExtent();
  else
    doItemsLayout();
}

void TRzCustomListBox::SetOwnerDrawIndent(int value) {
  if (FOwnerDrawIndent == value) return;
  FOwnerDrawIndent = value;
  viewport()->update();
}

// For settings that affect only how rows look: an equal value does nothing, and a new one repaints
// without laying out the rows.
#define RZ_LIST_PAINT_SETTER(Type, Name)         \
  void TRzCustomListBox::Set##Name(Type value) { \
    if (F##Name == value) return;                \
    F##Name = value;                             \
    viewport()->update();                        \
  }
RZ_LIST_PAINT_SETTER(bool, UseGradients)
RZ_LIST_PAINT_SETTER(TColor, GroupColor)
RZ_LIST_PAINT_SETTER(bool, GroupColorFromTheme)
#undef RZ_LIST_PAINT_SETTER

void TRzCustomListBox::SetGroupPrefix(const QString& value) {
  if (FGroupPrefix == value) return;
  FGroupPrefix = value;
  viewport()->update();
}

void TRzCustomListBox::SetGroupFont(const TCanvasFont& value) {
  FGroupFont = value;
  // From now on FontChanged leaves the headers' font alone, so a later change of the list's font
  // does not overwrite it.
  FGroupFontChanged = true;
  GroupFontUpdated();
  viewport()->update();
}

// Switching groups on also selects the owner-draw style and makes the rows at least a line high.
// Switching them off leaves both as they are.
void TRzCustomListBox::SetShowGroups(bool value) {
  if (FShowGroups == value) return;
  FShowGroups = value;
  if (value) {
    FStyle = lbOwnerDrawFixed;
    AdjustItemHeight();
  }
  viewport()->update();
}

int TRzCustomListBox::GetOwnerDrawIndent() const { return FOwnerDrawIndent; }

// Only ever raises the height: with a 16 pixel line, rows of 14 become 16 and rows of 20 stay.
void TRzCustomListBox::AdjustItemHeight() { SetItemHeight(std::max(FItemHeight, FontLineHeight(ItemFont()))); }

TCanvasFont TRzCustomListBox::ItemFont() const { return ControlCanvasFont(this); }

// Horizontal extent

void TRzCustomListBox::SetHorzExtent(int value) {
  if (FHorzExtent == value) return;
  FHorzExtent = value;
  doItemsLayout();
}

// Measures every row with the extent prefix in front and one spare character behind. If the widest
// comes to 260 the extent is 261, or the viewport's width where that is larger. The cost grows
// with the number of rows, which is why callers skip it while Updating().
void TRzCustomListBox::AdjustHorzExtent() {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ItemFont();
  int widest = 0;
  const QString prefix = GetExtentPrefix();
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, canvas->TextWidth(prefix + Item(i) + QLatin1Char('x')));
  SetHorzExtent(std::max(viewport()->width(), widest + 1));
}

void TRzCustomListBox::ItemsChanged(bool) {
  if (FHorzScrollBar && !Updating()) AdjustHorzExtent();
}

void TRzCustomListBox::FontChanged() {
  // Derives the headers' font from the list's new one, but carries the old colour over, since
  // ItemFont() would replace it.
  if (!FGroupFontChanged) {
    const TColor color = FGroupFont.Color;
    FGroupFont = ItemFont();
    FGroupFont.Style |= fsBold;
    FGroupFont.Color = color;
    GroupFontUpdated();
  }
  if (FHorzScrollBar && !Updating()) AdjustHorzExtent();
  if (FShowGroups) AdjustItemHeight();
}

// Incremental search

void TRzCustomListBox::InvalidKeyBeep() const {
  if (FBeepOnInvalidKey) Beep();
}

// Takes the first match from the top, whatever the caret's row, and ignores case. An empty prefix
// matches row 0 of a list that has rows.
int TRzCustomListBox::FindItemPrefix(const QString& s) const {
  for (int i = 0; i < count(); ++i)
    if (Item(i).startsWith(s, Qt::CaseInsensitive)) return i;
  return -1;
}

// The key is passed by reference, so a handler can change it or set it to null to drop it.
void TRzCustomListBox::KeyPressed(QChar& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TRzCustomListBox::MatchFound() {
  if (OnMatch) OnMatch(this);
}

// Tries a whole new search text. On a miss it beeps and leaves FSearchString alone, so a wrong
// letter is dropped: after "ab", an "x" that matches nothing leaves "ab". On a match it chooses
// the row, then raises OnKeyPress and OnMatch.
bool TRzCustomListBox::SearchStep(const QString& s, QChar key) {
  const int found = FindItemPrefix(s);
  if (found == -1) {
    InvalidKeyBeep();
    return false;
  }
  if (FMultiSelect) {
    // Only the old caret row is deselected; other rows chosen in a multi-select list stay chosen.
    if (ItemIndex() >= 0) SetSelected(ItemIndex(), false);
    SetSelected(found, true);
    setCurrentRow(found, QItemSelectionModel::NoUpdate);
  } else {
    SetItemIndex(found);
  }
  // Stored before the handlers run, because the box may be gone after them.
  FSearchString = s;
  const QPointer<TRzCustomListBox> alive(this);
  KeyPressed(key);
  if (!alive) return true;
  MatchFound();
  return true;
}

void TRzCustomListBox::SearchTimerFired() {
  // CharPressed keeps the count at 1 during a step. If a handler lets events run and the timer
  // fires then, the text survives until the step has ended.
  if (FKeyCount != 0) return;
  FTimer->SetEnabled(false);
  FSearchString.clear();
}

// Expects one typed character, never an empty text; it may be two code units long for a surrogate
// pair.
void TRzCustomListBox::CharPressed(const QString& typed) {
  QString s = FSearchString;
  QChar ch = typed[0];
  if (ch == QLatin1Char('\b')) {
    if (s.isEmpty()) {
      InvalidKeyBeep();
      // Steps with an empty text, which chooses the first row if there is one.
      SearchStep(s, ch);
      return;
    }
    // A surrogate pair is one character.
    s.chop(s.size() >= 2 && s.back().isLowSurrogate() && s[s.size() - 2].isHighSurrogate() ? 2 : 1);
    if (!s.isEmpty()) {
      SearchStep(s, ch);
    } else {
      // Deleting the last character returns to the first row. Click is called directly because
      // FUserSelecting is not raised on this path, and the box may be gone after it.
      SetItemIndex(0);
      const QPointer<TRzCustomListBox> alive(this);
      Click();
      if (!alive) return;
      FSearchString.clear();
      KeyPressed(ch);
    }
    return;
  }
  // Other control characters are not search text.
  if (ch.unicode() < 32) return;
  FKeyCount = 1;
  s += typed;
  // The search lapses after the interval also when a handler of the step raised or freed the box.
  const QPointer<TRzCustomListBox> alive(this);
  const auto rearm = qScopeGuard([&alive] {
    if (!alive) return;
    // Off and on again, so that the full interval starts anew after each typed character.
    alive->FTimer->SetEnabled(false);
    alive->FTimer->SetInterval(IncrementalSearchResetInterval);
    alive->FTimer->SetEnabled(true);
    alive->FKeyCount = 0;
  });
  SearchStep(s, ch);
}

void TRzCustomListBox::keyPressEvent(QKeyEvent* event) {
  if (ClearsSearch(event->key())) FSearchString.clear();
  // What the key typed, not the text X11 puts on it: Delete's "\x7f" neither searches nor reaches OnKeyPress.
  const QString text = KeyTypedText(event);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Return becomes a Tab, which moves the focus on. The event is allocated because postEvent takes
  // ownership and deletes it after delivery.
  if (enter && FTabOnEnter) {
    event->accept();
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return;
  }
  // Characters typed with Control or Alt are commands, not search text, and go on to the view.
  if (FIncrementalSearch && !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const QChar ch = text[0];
    if (enter || event->key() == Qt::Key_Escape) {
      // The dialog's default and cancel buttons still see them.
      if (event->key() == Qt::Key_Escape) {
        // Escape leaves a single-select list with nothing chosen; in a multi-select list
        // SetItemIndex(-1) changes nothing.
        SetItemIndex(-1);
      } else {
        QChar key = ch;
        KeyPressed(key);
      }
      event->ignore();
      return;
    }
    // In a list where each row is switched on its own the space bar does the switching, so it must
    // reach the view and cannot be searched for.
    const bool toggles = ch == QLatin1Char(' ') && FMultiSelect && !FExtendedSelect;
    if (!toggles && (ch == QLatin1Char('\b') || ch.unicode() >= 32)) {
      CharPressed(ch.isHighSurrogate() && text.size() > 1 ? text.left(2) : QString(ch));
      event->accept();
      return;
    }
  }
  if (!FIncrementalSearch && !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // Without the search every typed character is the key press of the class library: OnKeyPress sees
    // it first and may drop it.
    QChar key = text[0];
    const QPointer<TRzCustomListBox> alive(this);
    KeyPressed(key);
    if (!alive || key.isNull()) {
      event->accept();
      return;
    }
  }
  // The view now handles arrows, space and the rest. The guard turns the selection changes they
  // cause into OnClick.
  UserSelecting user(this, &FUserSelecting, true);
  QListWidget::keyPressEvent(event);
}

void TRzCustomListBox::inputMethodEvent(QInputMethodEvent* event) {
  // What an input method composed (Chinese text) is typed, a character at a time, as keys are.
  const QString commit = event->commitString();
  // Nothing is committed yet, so the base class handles the event.
  if (commit.isEmpty()) {
    QListWidget::inputMethodEvent(event);
    return;
  }
  // Going through keyPressEvent gives composed text the same search and the same OnKeyPress as
  // typed keys.
  TypeCommittedText(commit, [this](QKeyEvent* key) { keyPressEvent(key); });
  event->accept();
}

void TRzCustomListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListWidget::currentChanged(current, previous);
  // The view takes the input method away from items it cannot edit; it composes Chinese text for the
  // search here as for any typed text.
  setAttribute(Qt::WA_InputMethodEnabled);
}

// The view's own search by typing is switched off while the incremental search is on, or both
// would move the choice.
void TRzCustomListBox::keyboardSearch(const QString& search) {
  if (!FIncrementalSearch) QListWidget::keyboardSearch(search);
}

void TRzCustomListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // The system's single-select list leaves no item selected when the selected (or caret) item goes; Qt
  // would select a neighbour the user never chose, with no OnClick, for the next command to act on.
  const int current = currentRow();
  if (!FMultiSelect && current >= start && current <= end)
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  // Runs after the caret has been cleared, so for a removal of rows 2 to 4 with the caret on 3 the
  // view finds no current row to replace with a neighbour.
  QListWidget::rowsAboutToBeRemoved(parent, start, end);
}

QItemSelectionModel::SelectionFlags TRzCustomListBox::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
  // Control with a click or the space key keeps a single-select list's choice, as the system's list does;
  // only Escape or the program leaves it without one. A press released away from every item (outside the
  // list, or below its last item) clears nothing either.
  if (!FMultiSelect && !index.isValid()) return QItemSelectionModel::NoUpdate;
  if (FMultiSelect && !index.isValid() && event && event->type() == QEvent::MouseButtonRelease)
    return QItemSelectionModel::NoUpdate;
  // A plain press on one of several chosen items of an extended list chooses it alone at once, as the
  // system's list does; Qt would wait for the release, which away from the items cleared every choice.
  if (FMultiSelect && FExtendedSelect && index.isValid() && event && event->type() == QEvent::MouseButtonPress &&
      selectionModel()->isSelected(index)) {
    // The cast is sound because the condition above has checked the event's type.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
      return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  }
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  if (!FMultiSelect && index.isValid() && (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  return command;
}

void TRzCustomListBox::mousePressEvent(QMouseEvent* event) {
  // Only the left button chooses an item, as in a window's list box: a right press (the context menu's)
  // or a middle press leaves the selection, OnClick and the search text alone.
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  FSearchString.clear();
  UserSelecting user(this, &FUserSelecting, true);
  QListWidget::mousePressEvent(event);
}

void TRzCustomListBox::mouseMoveEvent(QMouseEvent* event) {
  {
    // The flag is up only with a button held, so plain hovering cannot raise OnClick. The block
    // ends the guard before the hint is handled.
    UserSelecting user(this, &FUserSelecting, event->buttons() != Qt::NoButton);
    QListWidget::mouseMoveEvent(event);
    if (!user.Box) return;  // freed by OnClick
  }
  if (FShowItemHints) UpdateItemHint(event->position().toPoint());
}

// Item hints

bool TRzCustomListBox::ItemHintAt(QPoint pos, QString& text, QPoint& screenPos) const {
  const int index = ItemAtPos(pos, true);
  if (index < 0) return false;
  const QString caption = ItemCaption(index);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ItemFont();
  // The 2 is the margin TextRect leaves: with a 100 pixel viewport and no indent a caption of 98
  // still fits and one of 99 gets a hint.
  if (viewport()->width() - GetOwnerDrawIndent() >= canvas->TextWidth(caption) + 2) return false;
  text = caption;
  // Replaced before HintSize measures the text, so the window's size matches what it shows.
  text.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
  const TRect r = ItemRect(index);
  const int hintHeight = HintSize(text).height();
  // Centres the hint on the row even when it is taller: for a row from 20 to 34 and a hint 18
  // high, 20 + (14 - 18) / 2 - 2 gives 16.
  screenPos = viewport()->mapToGlobal(QPoint(r.Left + GetOwnerDrawIndent() - 1,
                                              r.Top + (r.Bottom - r.Top - hintHeight) / 2 - 2));
  return true;
}

QSize TRzCustomListBox::HintSize(const QString& text) const {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ItemFont();
  const QScreen* screen = this->screen();
  // The hint is never wider than the screen; 1024 stands in when no screen is known.
  const int limit = screen ? screen->geometry().width() : 1024;
  return {std::min(canvas->TextWidth(text) + 6, limit), canvas->TextHeight(text) + 4};
}

// The list's own hint window lies exactly over the clipped row; a tool tip would sit a cursor's height
// below the point it is given, over the next row.
void TRzCustomListBox::UpdateItemHint(QPoint pos) {
  QString text;
  QPoint at;
  // No hint either while none of the application's windows is active.
  if (!ItemHintAt(pos, text, at) || !QApplication::activeWindow()) {
    HideItemHint();
    return;
  }
  if (!FHintWnd) {
    // Created at the first need and then reused. It is a window of its own but still a child of
    // the list, which deletes it.
    FHintWnd = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWnd->setFrameStyle(QFrame::Box | QFrame::Plain);
    FHintWnd->setLineWidth(1);
    FHintWnd->setIndent(2);
    FHintWnd->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Otherwise the label could take a caption containing tags for rich text and not show it as
    // written.
    FHintWnd->setTextFormat(Qt::PlainText);
    FHintWnd->setAutoFillBackground(true);
    QPalette pal = FHintWnd->palette();
    pal.setColor(QPalette::Window, ToQColor(clInfoBk));
    pal.setColor(QPalette::WindowText, ToQColor(clInfoText));
    FHintWnd->setPalette(pal);
  }
  const QRect r(at, HintSize(text));
  // Runs on every mouse move, so an unchanged hint is left alone and not set up again.
  if (FHintWnd->isVisible() && FHintWnd->geometry() == r && FHintWnd->text() == text) return;
  FHintWnd->setFont(font());
  FHintWnd->setText(text);
  FHintWnd->setGeometry(r);
  FHintWnd->show();
}

void TRzCustomListBox::HideItemHint() {
  if (FHintWnd) FHintWnd->hide();
}

// Painting

void TRzCustomListBox::DispatchDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  // Saved here and restored at the end, so a font or brush changed by a handler does not carry
  // over to the next row.
  const int saved = canvas.SaveDC();
  canvas.FillRect(rect.ToQRect(), FFrame.Color());  // what the window's erasing leaves beside an indent
  TRect r = rect;
  const bool header = FShowGroups && index >= 0 && IsGroupItem(index);
  // Headers take the full width; only other rows in an owner-draw style are indented, from the
  // side where reading starts.
  if (!header && OwnerDrawStyle()) {
    if (layoutDirection() == Qt::RightToLeft)
      r.Right -= GetOwnerDrawIndent();
    else
      r.Left += GetOwnerDrawIndent();
  }
  // Font and brush are set before any drawing method runs, so a handler and DefaultDrawItem both
  // find the row's colours ready, including those of a selected row.
  canvas.Font = ItemFont();
  canvas.Brush.Color = FFrame.Color();
  canvas.Brush.Style = bsSolid;
  if ((state & odSelected) && index >= 0) {
    canvas.Brush.Color = clHighlight;
    canvas.Font.Color = clHighlightText;
  }
  // The order matters: a negative index only fills, and a header is drawn as one even when a
  // drawing handler is set.
  if (index < 0)
    canvas.FillRect(r.ToQRect());
  else if (header)
    DrawGroup(canvas, index, r, state);
  else if (OwnerDrawStyle())
    DoDrawItem(canvas, index, r, state);
  else
    DefaultDrawItem(canvas, index, r, state);
  // Drawn last so the row's fill does not cover it, and around the indented rectangle.
  if (state & odFocused) canvas.DrawFocusRect(r.ToQRect());
  canvas.RestoreDC(saved);
}

void TRzCustomListBox::DoDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem)
    OnDrawItem(this, canvas, index, rect, state);
  else
    DefaultDrawItem(canvas, index, rect, state);
}

void TRzCustomListBox::DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState) {
  // Uses the brush DispatchDrawItem has set, so a selected row gets the highlight colour without a
  // test here.
  canvas.FillRect(rect.ToQRect());
  if (index >= count()) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QRect r = TextRect(rect, rtl);
  // DT_NOPREFIX shows an ampersand as it stands and does not underline the next letter.
  canvas.DrawText(Item(index), r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
}

void TRzCustomListBox::PrepareGroupRow(TCanvas& canvas, const TRect& rect, TOwnerDrawState state) {
  canvas.Font = FGroupFont;
  const TColor back = FGroupColor;  // visual themes are never active here
  if (state & odSelected) {
    canvas.Font.Color = clHighlightText;
    // The canvas brush already holds the highlight colour from DispatchDrawItem; only the font was
    // replaced and needs its selected colour again.
    canvas.FillRect(rect.ToQRect());
  } else if (!FUseGradients || !FullColorDisplay()) {
    canvas.FillRect(rect.ToQRect(), back);
  } else if (layoutDirection() == Qt::RightToLeft) {
    // The two colours change places for right-to-left, so the gradient is mirrored along with the
    // text.
    FillGradientRect(canvas, rect, gdVerticalEnd, back, FFrame.Color(), 1);
  } else {
    FillGradientRect(canvas, rect, gdVerticalEnd, FFrame.Color(), back, 1);
  }
  // Keeps the text from painting a box over the gradient. DrawGroup sets the solid brush again
  // after its text.
  canvas.Brush.Style = bsClear;
}

void TRzCustomListBox::DrawGroup(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  PrepareGroupRow(canvas, rect, state);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QRect r = TextRect(rect, rtl);
  canvas.DrawText(ItemCaption(index), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (rtl ? DT_RIGHT : DT_LEFT));
  canvas.Brush.Style = bsSolid;
}

// A fixed size, so a layout does not grow or shrink with the rows.
QSize TRzCustomListBox::sizeHint() const { return {121, 97}; }

// Events

bool TRzCustomListBox::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint: {
      // This is the list's own paint event, while the rows are painted through the viewport's. The
      // base class goes first, as the frame drawn next must end up on top.
      const bool result = QListWidget::event(event);
      QPainter painter(this);
      TCanvas canvas(&painter);
      // When the frame settings draw nothing themselves, the sunken system edge is drawn in their
      // place.
      if (!FFrame.PaintFrame(canvas, width(), height(), hasFocus() || FFrame.OverControl()))
        DrawSystemEdgeBorder(canvas, {0, 0, width(), height()}, true);
      return result;
    }
    case QEvent::Enter:
      UpdateFrame(true, true);
      // The cursor's position is moved into viewport coordinates, which ItemAtPos expects.
      if (FShowItemHints) UpdateItemHint(mapFromGlobal(QCursor::pos()) - viewport()->pos());
      break;
    case QEvent::Leave:
      UpdateFrame(true, false);
      HideItemHint();
      break;
    default: break;
  }
  return QListWidget::event(event);
}

void TRzCustomListBox::focusInEvent(QFocusEvent* event) {
  UpdateFrame(false, true);
  QListWidget::focusInEvent(event);
  UpdateColors();
}

void TRzCustomListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  UpdateFrame(false, false);
}

void TRzCustomListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateColors();
  if (event->type() == QEvent::FontChange) FontChanged();
  // A new parent may have another colour; this does nothing unless the list follows its parent's.
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

void TRzCustomListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  // The extent is at least the viewport's width and so depends on the new size. Without the scroll
  // bar the rows take that width directly from sizeHint and only need a layout.
  if (FHorzScrollBar)
    AdjustHorzExtent();
  else
    doItemsLayout();
}

}  // namespace tavrino::rz
