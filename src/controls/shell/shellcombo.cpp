/*
 * Shows the folders around one selected folder in a combo box and keeps it in step with a linked
 * tree or list. FSelectedFolder decides what is shown: picks, GoUp and tree selections write to
 * it, its OnChange runs FolderChanged, and that hands the folder to the linked control and
 * rebuilds the entries with FillItems. FIgnoreChanges is held above zero meanwhile, so changes
 * echoed back don't start another round. Each shell entry owns a data object recorded in
 * FShellData, and a caption or icon left blank by the fill is fetched when DoGetItemData is called
 * for the entry.
 */
#include "controls/shell/shellcombo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

#include "controls/shell/shellapi.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shellstrings.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "platform/shellns/hresult.h"

namespace tavrino::rz {
namespace {

constexpr uint32_t kComboChildAttributes = 0xF00BC000, kComboPathAttributes = 0xB00BC000;

// Sorts by a folder's own comparison; the folder sits in one process-wide slot while the sort runs.
void SortPidls(std::vector<PItemIDList>& list, IShellFolder_NRC* folder) {
  // The comparison captures nothing and reads the folder from this slot. A second sort begun
  // during the first would swap the folder under it, so that raises an error instead.
  static IShellFolder_NRC* sortFolder = nullptr;
  if (sortFolder) throw EControlError(ShellString(TShellString::RecursiveSortPidls));
  sortFolder = folder;
  // Empties the slot on an exception too; left set, it would make every later sort fail as
  // recursive.
  struct TClear {
    ~TClear() { sortFolder = nullptr; }
  } clear;
  std::stable_sort(list.begin(), list.end(), [](const PItemIDList& a, const PItemIDList& b) {
    return shellns::CompareOrder(sortFolder->CompareIDs(0, a, b)) < 0;
  });
}

// Returns -1 for no overlay. An item that is both shared and a link shows only the share overlay,
// as that is tested first.
int OverlayOf(uint32_t attribs) {
  if (attribs & shellns::SFGAO_SHARE) return 0;
  if (attribs & shellns::SFGAO_LINK) return 1;
  return -1;
}

}  // namespace

TRzCustomShellCombo::TRzCustomShellCombo(QWidget* parent)
    : TRzCustomImageComboBox(parent), FSelectedFolder(std::make_unique<TRzShellLocator>()) {
  SetImages(GetSystemImageList(0));
  FSelectedFolder->OnChange = [this](TRzShellLocator*) { FolderChanged(); };
}

TRzCustomShellCombo::~TRzCustomShellCombo() {
  // Paint returns at once while this is set, so clearing the entries can't draw a half-destroyed
  // box.
  FDestroying = true;
  // The entries' shell data are freed by this class's deletion step.
  TRaise ignore(this, FIgnoreChanges);
  ClearItems();
}

// The cast holds because SetShellTree stores nothing but trees; SetShellList does the same for
// lists.
TRzCustomShellTree* TRzCustomShellCombo::ShellTree() const { return static_cast<TRzCustomShellTree*>(FShellTree.data()); }
TRzCustomShellList* TRzCustomShellCombo::ShellList() const { return static_cast<TRzCustomShellList*>(FShellList.data()); }

// Keeps both ends of the link in agreement: the old tree is told to let go, the box that the new
// tree followed forgets it, and only then is the tree linked here. The other box must be read
// before LinkShellCombo, which gives the tree its new partner.
void TRzCustomShellCombo::SetShellTree(TRzCustomShellTree* value) {
  if (ShellTree() == value) return;
  if (TRzCustomShellTree* old = ShellTree()) old->LinkShellCombo(nullptr);
  FShellTree = value;
  if (!value) return;
  // A tree follows one combo box: the box it followed lets it go.
  if (TRzCustomShellCombo* other = value->ShellCombo(); other && other != this) other->FShellTree = nullptr;
  value->LinkShellCombo(this);
}

// Takes the same steps in the same order as SetShellTree. A tree and a list can both be linked,
// but FolderChanged then drives only the tree.
void TRzCustomShellCombo::SetShellList(TRzCustomShellList* value) {
  if (ShellList() == value) return;
  if (TRzCustomShellList* old = ShellList()) old->LinkShellCombo(nullptr);
  FShellList = value;
  if (!value) return;
  if (TRzCustomShellCombo* other = value->ShellCombo(); other && other != this) other->FShellList = nullptr;
  value->LinkShellCombo(this);
}

// Data is cast only if AddEntry recorded it in FShellData. An entry added by other means, or an
// index without an item, gives null, so callers must check.
TRzShellComboData* TRzCustomShellCombo::GetDataFromIndex(int index) const {
  TRzImageComboBoxItem* item = GetImageItem(index);
  return item && FShellData.count(item->Data) ? static_cast<TRzShellComboData*>(item->Data) : nullptr;
}

// Lets a derived class leave out folders. A refused folder also loses everything that would have
// been listed beneath it, because it is skipped before the path is followed.
bool TRzCustomShellCombo::CanAddEntry(IShellFolder_NRC*, const PItemIDList&, int, uint32_t, const PItemIDList&) {
  return true;
}

namespace {
// Ends an update of the entries also when a handler raises, so the box paints again.
struct TItemsEnd {
  TRzCustomShellCombo* Combo;
  ~TItemsEnd() { Combo->ItemsEndUpdate(); }
};
}  // namespace

// Rebuilds all entries around the selected folder. Old entries go in an update block of their own,
// closed before the shell is asked for anything. The selection is dropped first, so it never
// points at an entry being deleted.
void TRzCustomShellCombo::FillItems() {
  {
    ItemsBeginUpdate();
    const TItemsEnd end{this};
    TRaise ignore(this, FIgnoreChanges);
    setCurrentIndex(-1);
    ClearItems();
  }
  // Entry k: the relative list of level k + 1 of the selected folder.
  std::vector<PItemIDList> levels;
  const PItemIDList& selected = FSelectedFolder->IdList();
  const TRzIdListArray array(selected);
  for (int k = 0; k < array.ItemCount(); ++k) levels.push_back(array.Item(k));
  // With no folder selected there is no path to match. The Desktop gives a path of zero levels,
  // which matches no child either; both cases end at the fallback below.
  const std::vector<PItemIDList>* path = selected.IsNone() ? nullptr : &levels;
  ItemsBeginUpdate();
  const TItemsEnd end{this};
  std::unique_ptr<IShellFolder_NRC> desktop;
  const HRESULT hr = SHGetDesktopFolder(desktop);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  TRaise ignore(this, FIgnoreChanges);
  AddFolderEntries(desktop.get(), {}, -1, path);
  // Nothing on the path was selected, so the first entry, the Desktop, is taken.
  if (currentIndex() < 0 && count() > 0) setCurrentIndex(0);
}

TRzImageComboBoxItem* TRzCustomShellCombo::AddEntry(const QString& caption, int image, int level,
                                                     IShellFolder_NRC* folder, const PItemIDList& parentAbsIdList,
                                                     const PItemIDList& relIdList, uint32_t attribs) {
  TRzImageComboBoxItem* item = AddItem(caption, image, level);
  auto data = std::make_unique<TRzShellComboData>();
  // The folder is cloned because the caller's object lives only as long as the fill, while the
  // entry stays in the box. The Desktop's entry has no parent folder and passes null.
  data->InitComboData(folder ? folder->Clone() : nullptr, parentAbsIdList, relIdList);
  // From here the box owns the data through FShellData, and DeleteItem frees it.
  item->Data = data.release();
  FShellData.insert(item->Data);
  item->SetOverlayIndex(OverlayOf(attribs));
  return item;
}

// Adds the children of one folder at the given level, and follows the path where it meets it. For
// a path Computer, drive, A, B: Computer matches at level 1, its drives are listed at level 2, the
// drive matches there, and AddPathEntries adds A at 3 and B at 4 and selects B. path is a
// reference to the pointer, so setting it to null inside the drives call also stops the matching
// in the outer loop.
void TRzCustomShellCombo::AddFolderEntries(IShellFolder_NRC* folder, const PItemIDList& parentAbsIdList, int level,
                                           const std::vector<PItemIDList>*& path) {
  PItemIDList computer;
  if (const HRESULT hr = GetSpecialFolderPidl(nullptr, csidlDrives, computer); FAILED(hr))
    RaiseSysError(uint32_t(hr));
  // Only the first call, from FillItems, passes -1: it adds the Desktop itself at indent 0 and
  // goes on with its children at level 1.
  if (level < 0) {
    const PItemIDList desktop = PItemIDList::Empty();
    AddEntry(GetAbsPidlDisplayName(desktop), GetPidlIconIndex(desktop, SHGFI_SMALLICON), 0, nullptr, {}, desktop, 0);
    level = 1;
  }
  std::vector<PItemIDList> children;
  {
    std::unique_ptr<IEnumIDList_NRC> items;
    const HRESULT hr = folder->EnumObjects(window(), shellns::SHCONTF_FOLDERS, items);
    if (FAILED(hr)) RaiseSysError(uint32_t(hr));
    PItemIDList item;
    while (items && items->Next(1, &item, nullptr) == S_OK) children.push_back(item);
  }
  // The children are collected and sorted before the loop, so the sort is over by the time the
  // loop calls this method again for the drives.
  SortPidls(children, folder);
  using namespace shellns;
  for (const PItemIDList& child : children) {
    uint32_t attribs = AttributeRequest(kComboChildAttributes);
    // An item whose attributes can't be read counts as having none, so it is dropped unless
    // scoNonFilesystemAncestors is set.
    if (FAILED(folder->GetAttributesOf(1, &child, attribs))) attribs = 0;
    if (!HasOption(scoNonFilesystemAncestors) && !(attribs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) continue;
    if (!CanAddEntry(folder, parentAbsIdList, level, attribs, child)) continue;
    const PItemIDList abs = ConcatPidls(parentAbsIdList, child);
    // path[level - 1] is the path's item at this level; the size test keeps a shorter path from
    // being read past its end.
    const bool onPath = path && int(path->size()) >= level &&
                        CompareOrder(folder->CompareIDs(0, (*path)[size_t(level - 1)], child)) == 0;
    const bool last = onPath && int(path->size()) == level;
    QString caption;
    int image = -1;
    // The selected entry gets its caption and its open-folder icon now. The others keep an empty
    // caption and image -1, the marks by which DoGetItemData knows what to fetch.
    if (last) {
      GetPidlDisplayName(folder, child, 1, caption);
      image = GetPidlIconIndex(abs, SHGFI_SMALLICON | SHGFI_OPENICON);
    }
    TRzImageComboBoxItem* entry = AddEntry(caption, image, level, folder, parentAbsIdList, child, attribs);
    const bool isComputer = level == 1 && ComparePidls(abs, computer) == 0;
    if (onPath) {
      if (last) {
        setCurrentIndex(entry->Index());
        path = nullptr;
      } else if (!isComputer) {
        // Computer is left out here because its drives are listed below; following the path at
        // this point as well would add the same folders twice.
        AddPathEntries(folder, abs, child, level, *path);
        path = nullptr;
      }
    }
    // Computer's own items, the drives, are always listed, and the path goes on matching beneath.
    if (isComputer) {
      std::unique_ptr<IShellFolder_NRC> drives;
      if (SUCCEEDED(BindToShellFolder(abs, drives))) AddFolderEntries(drives.get(), abs, 2, path);
    }
  }
}

// Adds just the folders on the path below child, without their siblings, and selects the deepest
// one reached. child itself is path[level - 1] and already has its entry, so the loop starts at
// path[level], which is shown at level + 1.
void TRzCustomShellCombo::AddPathEntries(IShellFolder_NRC* folder, const PItemIDList& childAbsIdList,
                                         const PItemIDList& child, int level, const std::vector<PItemIDList>& path) {
  std::unique_ptr<IShellFolder_NRC> current;
  if (FAILED(BindToShellFolder(childAbsIdList, current))) return;
  PItemIDList currentAbs = childAbsIdList;
  TRzImageComboBoxItem* lastEntry = nullptr;
  for (int k = level; k < int(path.size()); ++k) {
    const PItemIDList& element = path[size_t(k)];
    uint32_t attribs = AttributeRequest(kComboPathAttributes);
    if (FAILED(current->GetAttributesOf(1, &element, attribs))) attribs = 0;
    const PItemIDList abs = ConcatPidls(currentAbs, element);
    const bool last = k + 1 == int(path.size());
    QString caption;
    int image = -1;
    if (last) {
      GetPidlDisplayName(current.get(), element, 1, caption);
      image = GetPidlIconIndex(abs, SHGFI_SMALLICON | SHGFI_OPENICON);
    }
    lastEntry = AddEntry(caption, image, k + 1, current.get(), currentAbs, element, attribs);
    std::unique_ptr<IShellFolder_NRC> next;
    // The last folder isn't opened, as nothing is listed beneath it. If one further up can't be
    // opened, the walk ends and the entry just added becomes the selection.
    if (!last && FAILED(BindToShellFolder(abs, next))) break;
    current = std::move(next);
    currentAbs = abs;
  }
  if (lastEntry) setCurrentIndex(lastEntry->Index());
}

// Completes an entry when its data are asked for, so a fill doesn't look up every name and icon. A
// name that can't be found leaves the caption empty, and the next call tries again.
void TRzCustomShellCombo::DoGetItemData(TRzImageComboBoxItem* item) {
  if (auto* data = FShellData.count(item->Data) ? static_cast<TRzShellComboData*>(item->Data) : nullptr) {
    if (item->Caption().isEmpty()) {
      std::unique_ptr<IShellFolder_NRC> parent;
      PItemIDList parentList, last;
      QString name;
      if (SUCCEEDED(SplitAbsoluteIdList(data->AbsoluteIdList(), parent, parentList, last)))
        GetPidlDisplayName(parent.get(), last, 1, name);
      item->SetCaption(name);
    }
    if (item->ImageIndex() == -1) item->SetImageIndex(GetPidlIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON));
  }
  TRzCustomImageComboBox::DoGetItemData(item);
}

// Membership in the box is checked before the item is read, and the data pointer is taken before
// the base class deletes the item that holds it. The data are freed last, after the item that
// refers to them is gone.
void TRzCustomShellCombo::DeleteItem(quintptr obj) {
  auto* item = reinterpret_cast<TRzImageComboBoxItem*>(obj);
  const bool own = item && IndexOfItem(item) >= 0;
  auto* data = own && FShellData.erase(item->Data) ? static_cast<TRzShellComboData*>(item->Data) : nullptr;
  TRzCustomImageComboBox::DeleteItem(obj);
  delete data;
}

// Selects the ancestor the given number of levels up, or the first entry if there are fewer.
void TRzCustomShellCombo::GoUp(int levels) {
  const int selected = currentIndex();
  if (selected < 0) return;
  TRzImageComboBoxItem* item = GetImageItem(selected);
  if (!item) return;
  // Rows at this indent or deeper are passed over. From indent 4, one level up gives 4, so the
  // walk stops at the first row above with indent 3 or less, the parent; two levels give 3 and
  // stop at the grandparent. With 0 levels the selected row itself is below the limit and nothing
  // changes.
  const int floor = item->IndentLevel() - levels + 1;
  int i = selected;
  while (i > 0) {
    TRzImageComboBoxItem* at = GetImageItem(i);
    if (!at || at->IndentLevel() < floor) break;
    --i;
  }
  if (i == selected) return;
  if (TRzShellComboData* data = GetDataFromIndex(i)) FSelectedFolder->SetIdList(data->AbsoluteIdList());
}

// The box has nothing of its own to refresh, so false does nothing here. The partners are called
// with false because the group is already being served from this call.
void TRzCustomShellCombo::Synchronize(bool applyToGroup) {
  if (!applyToGroup) return;
  if (TRzCustomShellTree* tree = ShellTree()) tree->Synchronize(false);
  if (TRzCustomShellList* list = ShellList()) list->Synchronize(false);
}

// Only a node that is selected counts. Setting the folder triggers FolderChanged, and with it the
// refill.
void TRzCustomShellCombo::TreeNodeSelected(TTreeNode* node) {
  if (!node || !node->Selected()) return;
  TRzCustomShellTree* tree = ShellTree();
  if (TRzShellTreeData* data = tree ? tree->GetDataFromNode(node) : nullptr)
    FSelectedFolder->SetIdList(data->AbsoluteIdList());
}

void TRzCustomShellCombo::FolderChanged() {
  // A change made while the box itself is filling or updating its partner stops here; without this
  // test the partner's answer would start another fill.
  if (FIgnoreChanges > 0) return;
  TRaise ignore(this, FIgnoreChanges);
  // The linked tree's or list's handlers may free the box.
  const QPointer<TRzCustomShellCombo> alive(this);
  if (TRzCustomShellTree* tree = ShellTree())
    tree->SetSelectedFolder(FSelectedFolder.get());
  else if (TRzCustomShellList* list = ShellList())
    list->AssignFolder(FSelectedFolder.get());
  if (!alive) return;
  FillItems();
}

// Fills the box after loading and then brings the partner to the same folder. Changes are ignored
// throughout, so the partner's reaction doesn't cause a second fill.
void TRzCustomShellCombo::Loaded() {
  TRzCustomImageComboBox::Loaded();
  if (!HasOption(scoAutofill)) return;
  TRaise ignore(this, FIgnoreChanges);
  FillItems();
  if (TRzCustomShellTree* tree = ShellTree()) {
    tree->SetSelectedFolder(FSelectedFolder.get());
    tree->RefreshNodes();
  } else if (TRzCustomShellList* list = ShellList()) {
    list->AssignFolder(FSelectedFolder.get());
  }
}

// Covers a box that still has no entries when first shown. The flag is cleared on that first
// showing even if nothing is filled, so later showings never fill it.
void TRzCustomShellCombo::showEvent(QShowEvent* event) {
  TRzCustomImageComboBox::showEvent(event);
  // The window's creation: the first fill.
  if (std::exchange(FFirstShow, false) && HasOption(scoAutofill) && count() == 0) FillItems();
}

void TRzCustomShellCombo::SelEndOk() {
  TRzCustomImageComboBox::SelEndOk();
  // The open list's current row is the pick; the box takes it only after this step.
  const int picked = view()->currentIndex().isValid() ? view()->currentIndex().row() : currentIndex();
  // An entry without shell data can be picked but doesn't change the folder.
  TRzShellComboData* data = GetDataFromIndex(picked);
  if (!data) return;
  FSelectedFolder->SetIdList(data->AbsoluteIdList());
  // The refill replaced the rows the list's pick pointed at; the box takes the new selection from it.
  view()->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
}

// The index is noted before the base class handles the event, so PickShownEntry can tell whether
// the wheel moved the selection.
void TRzCustomShellCombo::wheelEvent(QWheelEvent* event) {
  const int before = currentIndex();
  TRzCustomImageComboBox::wheelEvent(event);
  PickShownEntry(before);
}

void TRzCustomShellCombo::keyPressEvent(QKeyEvent* event) {
  const int before = currentIndex();
  TRzCustomImageComboBox::keyPressEvent(event);
  PickShownEntry(before);
}

void TRzCustomShellCombo::PickShownEntry(int before) {
  // The wheel, the arrows and the typed search move the closed box alike, and as the arrows do they
  // pick the entry: the box never shows another folder than the one the group shows.
  if (DroppedDown() || currentIndex() == before || currentIndex() < 0) return;
  // An entry without shell data names no folder, so the group's folder stays as it is.
  TRzShellComboData* shown = GetDataFromIndex(currentIndex());
  if (!shown) return;
  const PItemIDList& selected = FSelectedFolder->IdList();
  const PItemIDList& at = shown->AbsoluteIdList();
  // No selection and the Desktop's empty list count as the same folder. If the shown entry is
  // already the selected folder, there is nothing to pick.
  if (selected.IsNoneOrEmpty() ? at.IsNoneOrEmpty() : ComparePidls(at, selected) == 0) return;
  // SelEndOk reads the pick from the list view first, so the view must point at the shown entry
  // before the call.
  view()->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
  SelEndOk();
}

void TRzCustomShellCombo::DropDown() {
  // The height test avoids dividing by zero. At least one row is kept, even when no room is left
  // under the box.
  if (FAutoDropDownCount && ItemHeight() > 0) {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    const int bottom = mapToGlobal(QPoint(0, height())).y();
    SetDropDownCount(std::max((screenHeight - bottom - 1) / ItemHeight(), 1));
  }
  TRzCustomImageComboBox::DropDown();
}

void TRzCustomShellCombo::Paint(TCanvas& canvas) {
  if (FDestroying) return;
  TCustomImageList* list = Images();
  if (!list) {
    TRzCustomImageComboBox::Paint(canvas);
    return;
  }
  // The shared list takes the box's colour for this paint only, without telling its other users.
  const QSignalBlocker block(list);
  // The colour is saved, replaced for the base class's painting and put back, all while the list's
  // signals are blocked; the blocker outlives the restoring call, so neither change is announced.
  const TColor saved = list->BkColor();
  list->SetBkColor(Color());
  TRzCustomImageComboBox::Paint(canvas);
  list->SetBkColor(saved);
}

}  // namespace tavrino::rz
