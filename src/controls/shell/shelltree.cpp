#include "controls/shell/shelltree.h"

#include <QMouseEvent>
#include <algorithm>

#include "controls/base/beep.h"
#include "controls/base/liverollback.h"
#include "controls/shell/changethread.h"
#include "controls/shell/shellapi.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shellutils.h"
#include "platform/base/postedmessage.h"
#include "platform/shellns/changenotify.h"
#include "platform/shellns/filenames.h"
#include "platform/shellns/mountwatcher.h"
#include "platform/base/timer.h"

namespace tavrino::rz {
namespace {

// The nodes' update, ended however the scope ends: a handler that raises must not leave the tree unpainted.
class TNodesUpdate {
 public:
  explicit TNodesUpdate(TTreeNodes& nodes) : FNodes(nodes) { FNodes.BeginUpdate(); }
  ~TNodesUpdate() { FNodes.EndUpdate(); }
  TNodesUpdate(const TNodesUpdate&) = delete;
  TNodesUpdate& operator=(const TNodesUpdate&) = delete;

 private:
  TTreeNodes& FNodes;
};

// A list that leaves the folders to its tree.
bool HidesFolders(TRzCustomShellList* list) { return list && list->HasOption(sloHideFoldersWhenLinkedToTree); }

}  // namespace

TRzCustomShellTree::TRzCustomShellTree(QWidget* parent) : TRzCustomTreeView(parent), FTimer(std::make_unique<TTimer>()) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this] { TimerExpired(); };
  FBaseFolder.OnChange = [this](TRzShellLocator*) { BaseFolderChanged(); };
  FSelectedFolder.OnChange = [this](TRzShellLocator*) { SelectedFolderChanged(); };
  SetShowRoot(false);
  resize(150, 150);
  SetImages(GetSystemImageList(0));
  InstallEditDelegate();
  SetOptions(FOptions);
  DeviceChangeHandler().Add({this, 0, [this](QObject*, TMessage& message) { DeviceChanged(message); }});
}

TRzCustomShellTree::~TRzCustomShellTree() {
  DeviceChangeHandler().Remove({this, 0, {}});
  FChangeHandlerThread.reset();
  // The nodes' data is this class's to free, so the nodes go before the tree view's part ends.
  DeleteAllNodes();
}

void TRzCustomShellTree::DeleteAllNodes() {
  TRaise ignore(this, FIgnoreChanges);
  // A handler of the deletions that raises must not leave every later rename refused.
  const TLiveRollback<bool> deleting(this, FDeletingNodes, true);
  SetSelected(nullptr);
  Items().Clear();
}

TRzShellTreeData* TRzCustomShellTree::GetDataFromNode(TTreeNode* node) const {
  return node && FShellData.count(node->Data) ? static_cast<TRzShellTreeData*>(node->Data) : nullptr;
}

void TRzCustomShellTree::SetBaseFolder(TRzShellLocator* value) {
  if (!Loading) FBaseFolder.Assign(value);
}

void TRzCustomShellTree::SetSelectedFolder(TRzShellLocator* value) {
  if (Loading || FIgnoreChanges > 0) {
    if (TRzCustomShellList* list = ShellList()) list->AssignFolder(&FSelectedFolder);
    return;
  }
  // The locator tells only of a change; a folder asked for again (the base folder the user folded, chosen in
  // the combo) is still walked to, selected and opened.
  const bool again = value && FSelectedFolder.IsEqual(value);
  FSelectedFolder.Assign(value);
  if (again) SelectedFolderChanged();
}

TRzCustomShellList* TRzCustomShellTree::ShellList() const {
  return static_cast<TRzCustomShellList*>(FShellList.data());
}

TRzCustomShellCombo* TRzCustomShellTree::ShellCombo() const {
  return static_cast<TRzCustomShellCombo*>(FShellCombo.data());
}

void TRzCustomShellTree::LinkShellCombo(TRzCustomShellCombo* value) { FShellCombo = value; }

void TRzCustomShellTree::SetShellList(TRzCustomShellList* value) {
  if (ShellList() == value) return;
  if (TRzCustomShellList* old = ShellList()) old->LinkShellTree(nullptr);
  FShellList = value;
  if (!value) return;
  // A list follows one tree: the tree it followed lets it go.
  if (TRzCustomShellTree* other = value->ShellTree(); other && other != this) other->FShellList = nullptr;
  value->LinkShellTree(this);
  value->AssignFolder(&FSelectedFolder);
}

QString TRzCustomShellTree::SelectedPathName() {
  TRzShellTreeData* data = SelectedItem();
  return data ? data->PathName() : QString();
}

void TRzCustomShellTree::SetSelectedPathName(const QString& value) {
  if (FIgnoreChanges > 0) return;
  TRzShellLocator wanted;
  wanted.SetPathName(value);
  SetSelectedFolder(&wanted);
}

void TRzCustomShellTree::SetOptions(TRzShellTreeOptions value) {
  const TRzShellTreeOptions old = std::exchange(FOptions, value);
  setDragEnabled(HasOption(stoOleDrag));
  setAcceptDrops(HasOption(stoOleDrop));
  if ((old ^ value) & Sto(stoDynamicRefresh)) {
    if (HasOption(stoDynamicRefresh))
      MonitorAllDrives();
    else if (FChangeHandlerThread)
      FChangeHandlerThread->RemoveAllMonitors();
  }
}

void TRzCustomShellTree::BaseFolderChanged() {
  if (Loading) return;
  {
    TRaise ignore(this, FIgnoreChanges);
    FSelectedFolder.Clear();
  }
  if (HasOption(stoAutoFill)) {
    const TLiveRollback<bool> quick(this, FQuickSelect, true);
    FillItems();
  }
}

void TRzCustomShellTree::SelectedFolderChanged() {
  if (topLevelItemCount()) SelectIdList(FSelectedFolder.IdList());
}

uint32_t TRzCustomShellTree::EnumFlags() const {
  uint32_t flags = shellns::SHCONTF_FOLDERS;
  if (HasOption(stoShowHidden)) flags |= shellns::SHCONTF_INCLUDEHIDDEN;
  if (HasOption(stoIncludeNonFolders)) flags |= shellns::SHCONTF_NONFOLDERS;
  return flags;
}

void TRzCustomShellTree::FillItems() {
  if (FDeferRefresh || IsEditing()) {
    FRefreshDeferred = FFillDeferred = true;  // flag: a fill held back, cleared by the fill that runs later
    return;
  }
  FFillDeferred = false;
  TWaitCursor wait;
  DeleteAllNodes();
  std::unique_ptr<IShellFolder_NRC> folder;
  const HRESULT hr = BindToShellFolder(FBaseFolder.IdList(), folder);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  const QPointer<TRzCustomShellTree> alive(this);
  FillNode(folder.get(), nullptr);
  if (!alive) return;
  if (!FSelectedFolder.IdList().IsNone())
    SelectIdList(FSelectedFolder.IdList());
  else if (TTreeNode* first = Items().GetFirstNode())
    SetSelected(first);
  Synchronize(false);
  if (HasOption(stoDynamicRefresh)) MonitorAllDrives();
}

void TRzCustomShellTree::FillNode(IShellFolder_NRC* parentIShf, TTreeNode* node) {
  // The fill's handlers may free the tree; a freed tree neither fills nor says it completed.
  const QPointer<TRzCustomShellTree> alive(this);
  DoFillStart();
  if (!alive) return;
  struct Complete {
    const QPointer<TRzCustomShellTree>& Tree;
    ~Complete() {
      if (Tree) Tree->DoFillComplete();
    }
  } complete{alive};
  PItemIDList parentAbs;
  bool created = false;
  if (node) {
    // A program's own node has no folder to fill it from.
    TRzShellTreeData* data = GetDataFromNode(node);
    if (!data) return;
    parentAbs = data->AbsoluteIdList();
  } else {
    parentAbs = FBaseFolder.IdList();
    const PItemIDList self = parentAbs.IsNone() ? PItemIDList::Empty() : parentAbs;
    node = Items().AddChild(nullptr, GetAbsPidlDisplayName(self));
    node->SetImageIndex(GetPidlIconIndex(self, SHGFI_SMALLICON));
    node->SetSelectedIndex(GetPidlIconIndex(self, SHGFI_SMALLICON | SHGFI_OPENICON));
    auto* data = new TRzShellTreeData(this);
    TRzShellTreeData::InitTreeData(*data, nullptr, self);
    data->SetThisIShf(parentIShf->Clone());
    node->Data = data;
    FShellData.insert(data);
    // lifetime: a notice of the tree's own fill; freeing the tree from it is the caller's error, as deleting a view from its own model's notice is
    DoInsertItem(node);
    created = true;
  }
  std::unique_ptr<IEnumIDList_NRC> items;
  if (FAILED(parentIShf->EnumObjects(FIgnoreErrors > 0 ? nullptr : window(), EnumFlags(), items))) {
    // Nothing to show, and nothing to say: the node keeps its button.
    node->SetHasChildren(true);
    return;
  }
  PItemIDList item;
  HRESULT next;
  bool denied = false;
  while ((next = items->Next(1, &item, nullptr)) == S_OK) {
    const HRESULT hr = AddNode(parentIShf, parentAbs, item, node);
    // An entry removed between the listing and its look-up is simply no longer there.
    if (hr == shellns::HResultFromWin32(shellns::ERROR_FILE_NOT_FOUND) ||
        hr == shellns::HResultFromWin32(shellns::ERROR_PATH_NOT_FOUND))
      continue;
    // A folder the user may list but not enter: its entries cannot be looked up, and like a folder that
    // cannot be listed it shows nothing of them and says nothing.
    if (hr == shellns::HResultFromWin32(shellns::ERROR_ACCESS_DENIED)) {
      denied = true;
      continue;
    }
    if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  }
  if (node->Count() == 0) node->SetHasChildren(denied);
  if (next != S_FALSE) {
    if (next == E_FAIL) return;
    RaiseSysError(uint32_t(next));
  }
  SortNode(node);
  if (created) node->Expand(false);
}

HRESULT TRzCustomShellTree::AddNode(IShellFolder_NRC* parentIShf, const PItemIDList& parentAbsIdList,
                                    const PItemIDList& itemIdList, TTreeNode* parentNode) {
  if (itemIdList.IsNone()) return S_OK;
  uint32_t attribs = AttributeRequest(kTreeNodeAttributes);
  const HRESULT hr = parentIShf->GetAttributesOf(1, &itemIdList, attribs);
  if (FAILED(hr)) return hr;
  using namespace shellns;
  if (!HasOption(stoVirtualFolders) && !(attribs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) return S_OK;
  // lifetime: a notice of the tree's own fill; freeing the tree from it is the caller's error, as deleting a view from its own model's notice is
  if (!DoAddItem(parentIShf, parentAbsIdList, attribs, itemIdList)) return S_OK;
  QString text;
  GetPidlDisplayName(parentIShf, itemIdList, 1, text);
  TTreeNode* node = Items().AddChild(parentNode, text);
  const bool folder = attribs & SFGAO_FOLDER, subfolders = attribs & SFGAO_HASSUBFOLDER;
  node->SetHasChildren(HasOption(stoIncludeNonFolders) ? folder || subfolders : folder && subfolders);
  if (attribs & SFGAO_SHARE)
    node->SetOverlayIndex(0);
  else if (attribs & SFGAO_LINK)
    node->SetOverlayIndex(1);
  node->SetCut(attribs & SFGAO_GHOSTED);
  auto* data = new TRzShellTreeData(this);
  TRzShellTreeData::InitTreeData(*data, GetDataFromNode(parentNode), itemIdList);
  node->Data = data;
  FShellData.insert(data);
  DoInsertItem(node);
  return S_OK;
}

bool TRzCustomShellTree::DoAddItem(IShellFolder_NRC* parentIShf, const PItemIDList& parentAbsIdList, uint32_t attribs,
                                   const PItemIDList& itemIdList) {
  bool allow = true;
  if (OnAddItem) OnAddItem(this, parentIShf, parentAbsIdList, itemIdList, attribs, allow);
  return allow;
}

void TRzCustomShellTree::DoInsertItem(TTreeNode* node) {
  FLastNode = node;
  if (OnInsertItem) OnInsertItem(this, node);
}

void TRzCustomShellTree::DoFillStart() {
  if (OnFillStart) OnFillStart(this);
}

void TRzCustomShellTree::DoFillComplete() {
  if (OnFillComplete) OnFillComplete(this);
}

void TRzCustomShellTree::PopulateNode(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || !node->HasChildren() || node->Count() > 0) return;
  IShellFolder_NRC* folder = data->ThisIShf();
  if (!folder) return;
  const QPointer<TRzCustomShellTree> alive(this);
  {
    TWaitCursor wait;
    FillNode(folder, node);
  }
  if (!alive) return;
  // The newly filled folder is watched too.
  if (HasOption(stoDynamicRefresh) && FChangeHandlerThread) MonitorAllDrives();
}

bool TRzCustomShellTree::CanExpand(TTreeNode* node) {
  if (FEatExpand) return false;
  const bool allow = TRzCustomTreeView::CanExpand(node);
  if (allow) PopulateNode(node);
  return allow;
}

void TRzCustomShellTree::Delete(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  // lifetime: a deletion's own notice; freeing the tree from it is a deletion inside a deletion
  if (OnDeleteItem) OnDeleteItem(this, node, data);
  if (data) {
    FShellData.erase(data);
    delete data;
    node->Data = nullptr;
  }
  if (FLastNode == node) FLastNode = nullptr;
  FNavigated.erase(node);
  TRzCustomTreeView::Delete(node);
}

void TRzCustomShellTree::RunDeferredRefresh() {
  FRefreshDeferred = false;
  RefreshNodes();
}

void TRzCustomShellTree::DeleteAllItems(const std::function<void()>& deleteAll) {
  TRaise ignore(this, FIgnoreChanges);
  deleteAll();
}

void TRzCustomShellTree::FillIcons(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || node->ImageIndex() != 0) return;
  node->SetImageIndex(GetPidlIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON));
  node->SetSelectedIndex(GetPidlIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON | SHGFI_OPENICON));
}

void TRzCustomShellTree::GetImageIndex(TTreeNode* node) {
  FillIcons(node);
  TRzCustomTreeView::GetImageIndex(node);
}

void TRzCustomShellTree::GetSelectedIndex(TTreeNode* node) {
  FillIcons(node);
  TRzCustomTreeView::GetSelectedIndex(node);
}

int TRzCustomShellTree::CompareNodes(TTreeNode* a, TTreeNode* b) {
  TRzShellTreeData *da = GetDataFromNode(a), *db = GetDataFromNode(b);
  if (!da || !db) return 0;
  IShellFolder_NRC* folder = da->ParentIShf();
  if (!folder) return 0;
  const HRESULT hr = folder->CompareIDs(0, da->RelativeIdList(), db->RelativeIdList());
  return SUCCEEDED(hr) ? shellns::CompareOrder(hr) : 0;
}

void TRzCustomShellTree::SortNode(TTreeNode* node) {
  const auto compare = [this](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b); };
  if (node) {
    node->CustomSort(compare, false);
    return;
  }
  for (int i = 0; i < topLevelItemCount(); ++i) NodeOf(topLevelItem(i))->CustomSort(compare, true);
}

TTreeNode* TRzCustomShellTree::FindNodeWithIdList(TTreeNode* baseNode, const PItemIDList& pidl) {
  if (!baseNode) return Items().GetFirstNode();
  TRzShellTreeData* data = GetDataFromNode(baseNode);
  IShellFolder_NRC* folder = data ? data->ThisIShf() : nullptr;
  if (!folder) return nullptr;
  for (int i = 0; i < baseNode->Count(); ++i) {
    TTreeNode* child = baseNode->Item(i);
    if (TRzShellTreeData* cd = GetDataFromNode(child); cd && folder->CompareIDs(0, cd->RelativeIdList(), pidl) == 0)
      return child;
  }
  return nullptr;
}

void TRzCustomShellTree::SelectIdList(const PItemIDList& pidl) {
  if (FIgnoreChanges > 0) return;
  const TLiveRollback<bool> quick(this, FQuickSelect, true);
  TTreeNode* top = Items().GetFirstNode();
  if (!top) return;
  TTreeNode* target = top;
  {
    TNodesUpdate update(Items());
    const TRzIdListArray base(FBaseFolder.IdList()), elements(pidl);
    if (elements.ItemCount() > 0) {
      top->Expand(false);
      for (int i = base.ItemCount(); i < elements.ItemCount(); ++i) {
        const PItemIDList element = elements.Item(i);
        TTreeNode* child = FindNodeWithIdList(target, element);
        if (!child) {
          TRzShellTreeData* data = GetDataFromNode(target);
          IShellFolder_NRC* folder = data ? data->ThisIShf() : nullptr;
          FLastNode = nullptr;
          if (!folder || FAILED(AddNode(folder, data->AbsoluteIdList(), element, target)) || !FLastNode) {
            Beep();
            break;
          }
          child = FLastNode;
          // Navigated to, though the listing may never show it (a hidden folder): refreshes keep it, and
          // it takes its place among its siblings.
          FNavigated.insert(child);
          SortNode(target);
        }
        target = child;
        if (i + 1 < elements.ItemCount() || HidesFolders(ShellList())) target->Expand(false);
      }
    }
  }
  SetSelected(target);
  target->MakeVisible();
}

void TRzCustomShellTree::GoUp(int levels) {
  TTreeNode* node = Selected();
  if (!node || !node->Parent()) return;
  for (int i = 0; i < levels && node->Parent(); ++i) node = node->Parent();
  const TLiveRollback<bool> quick(this, FQuickSelect, true);
  SetSelected(node);
}

void TRzCustomShellTree::Change(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (FIgnoreChanges > 0 || Loading) {
    if (data) {
      TRaise ignore(this, FIgnoreChanges);
      FSelectedFolder.SetIdList(data->AbsoluteIdList());
    }
    return;
  }
  // OnChange may free the tree.
  const QPointer<TRzCustomShellTree> alive(this);
  TRzCustomTreeView::Change(node);
  if (!alive || !data) return;
  if (FQuickSelect || !ShellList()) {
    PublishSelection();
    FQuickSelect = false;
  } else {
    // An awaited refresh is not given up for the pause: it waits out the pause instead, and selecting the
    // node again afterwards publishes it.
    StartTimer(FTimer->Enabled() && FTimerTag == 2 ? 2 : 1, 500);
  }
}

void TRzCustomShellTree::PublishSelection() {
  TRzShellTreeData* data = SelectedItem();
  if (!data) return;
  TRaise ignore(this, FIgnoreChanges);
  FSelectedFolder.SetIdList(data->AbsoluteIdList());
  // The list's handlers may free the tree.
  const QPointer<TRzCustomShellTree> alive(this);
  if (TRzCustomShellList* list = ShellList()) list->TreeNodeSelected(Selected());
  if (!alive) return;
  if (TRzCustomShellCombo* combo = ShellCombo()) combo->TreeNodeSelected(Selected());
}

void TRzCustomShellTree::StartTimer(int tag, int interval) {
  FTimer->SetEnabled(false);
  FTimerTag = tag;
  FTimer->SetInterval(interval);
  FTimer->SetEnabled(true);
}

void TRzCustomShellTree::TimerExpired() {
  FTimer->SetEnabled(false);
  const int tag = std::exchange(FTimerTag, 0);
  if (tag == 1 && IsShellNode(Selected())) PublishSelection();
  if (tag == 2) RefreshNodes();
}

void TRzCustomShellTree::Synchronize(bool applyToGroup) {
  if (applyToGroup) {
    if (TRzCustomShellList* list = ShellList()) list->Synchronize(false);
    if (TRzCustomShellCombo* combo = ShellCombo()) combo->Synchronize(false);
  }
  if (FTimer->Enabled()) TimerExpired();
}

void TRzCustomShellTree::RefreshNodes() {
  if (FDeferRefresh || IsEditing()) {
    FRefreshDeferred = true;
    return;
  }
  if (!topLevelItemCount() || FFillDeferred) {
    FillItems();
    return;
  }
  TWaitCursor wait;
  DoFillStart();
  // A handler that raises part way leaves the tree painting, its selection where it was, and the refresh
  // completed; the failure goes on to the caller afterwards.
  std::exception_ptr failure;
  try {
    TTreeNode* remembered = nullptr;
    {
      TRaise ignore(this, FIgnoreChanges);
      remembered = Selected();
      SetSelected(nullptr);
      TNodesUpdate update(Items());
      try {
        RefreshNode(Items().GetFirstNode(), remembered);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (remembered) {
      const TLiveRollback<bool> quick(this, FQuickSelect, true);
      SetSelected(remembered);
    }
    // The folders the refresh added are watched too.
    if (HasOption(stoDynamicRefresh) && FChangeHandlerThread) MonitorAllDrives();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  DoFillComplete();
  if (failure) std::rethrow_exception(failure);
}

void TRzCustomShellTree::RefreshNode(TTreeNode* node, TTreeNode*& remembered) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || (node->HasChildren() && node->Count() == 0)) return;
  IShellFolder_NRC* folder = data->ThisIShf();
  if (!folder) return;
  std::vector<std::pair<PItemIDList, TTreeNode*>> existing;
  for (int i = 0; i < node->Count(); ++i)
    if (TRzShellTreeData* cd = GetDataFromNode(node->Item(i))) existing.push_back({cd->RelativeIdList(), node->Item(i)});
  std::vector<PItemIDList> found;
  std::unique_ptr<IEnumIDList_NRC> items;
  if (SUCCEEDED(folder->EnumObjects(nullptr, EnumFlags(), items))) {
    PItemIDList item;
    while (items->Next(1, &item, nullptr) == S_OK) found.push_back(item);
  }
  std::vector<TTreeNode*> gone;
  std::vector<PItemIDList> appeared;
  CompareFolderItems(folder, std::move(existing), std::move(found), gone, appeared);
  std::sort(gone.begin(), gone.end(), [](TTreeNode* a, TTreeNode* b) { return a->Index() > b->Index(); });
  for (TTreeNode* child : gone) {
    if (FNavigated.count(child)) {
      const PItemIDList relative = GetDataFromNode(child)->RelativeIdList();
      uint32_t attributes = 0;
      if (SUCCEEDED(folder->GetAttributesOf(1, &relative, attributes))) continue;
    }
    for (TTreeNode* at = remembered; at; at = at->Parent())
      if (at == child) {
        remembered = child->Parent();
        break;
      }
    // lifetime: a notice of the tree's own fill; freeing the tree from it is the caller's error, as deleting a view from its own model's notice is
    Items().Delete(child);
  }
  bool added = false;
  for (const PItemIDList& item : appeared) {
    FLastNode = nullptr;
    if (SUCCEEDED(AddNode(folder, data->AbsoluteIdList(), item, node)) && FLastNode) added = true;
  }
  if (added) SortNode(node);
  if (!gone.empty() && node->Count() == 0) node->SetHasChildren(false);
  for (int i = 0; i < node->Count(); ++i) RefreshNode(node->Item(i), remembered);
}

void TRzCustomShellTree::DeviceChanged(TMessage& message) {
  if (message.WParam != shellns::DBT_DEVICEARRIVAL && message.WParam != shellns::DBT_DEVICEREMOVECOMPLETE) return;
  ValidateDrivesFolder();
  SuspendDrivesValidation();
  try {
    RefreshNodes();
  } catch (...) {
    ResumeDrivesValidation();
    throw;
  }
  ResumeDrivesValidation();
}

void TRzCustomShellTree::MonitorAllDrives() {
  if (!FChangeHandlerThread) FChangeHandlerThread = std::make_unique<TChangeHandlerThread>(this, WM_SHELLTREE_CHANGE);
  FChangeHandlerThread->RemoveAllMonitors();
  for (const shellns::TShellMount& mount : shellns::Mounts()) {
    const bool watch = mount.Type == shellns::TDriveType::Fixed || mount.Type == shellns::TDriveType::RamDisk ||
                       (mount.Type == shellns::TDriveType::Remote &&
                        IsNetDriveConnected(shellns::DecodeFileName(mount.Path)));
    if (watch) MonitorDrive(shellns::DecodeFileName(mount.Path));
  }
}

void TRzCustomShellTree::MonitorDrive(const QString& path) {
  if (!FChangeHandlerThread) return;
  if (path.isEmpty()) {
    FChangeHandlerThread->RemoveAllMonitors();
    return;
  }
  // A whole volume cannot be watched at once here: its mount point and every folder the tree shows the
  // contents of are watched instead, under one handle.
  const QByteArray root = shellns::MountOf(shellns::EncodeFileName(path)).Path;
  std::vector<QByteArray> directories{root};
  for (TTreeNode* node : Items().Flat()) {
    TRzShellTreeData* data = GetDataFromNode(node);
    // A folder that shows no button shows all it holds (nothing) and cannot be expanded to show more:
    // it is watched as a filled one is, so that a subfolder made in it gives it its button.
    if (!data || (node->HasChildren() && node->Count() == 0)) continue;
    const QByteArray dir = shellns::EncodeFileName(data->PathName());
    if (!dir.isEmpty() && dir != root && shellns::MountOf(dir).Path == root) directories.push_back(dir);
  }
  uint32_t filter = shellns::FILE_NOTIFY_CHANGE_DIR_NAME;
  if (HasOption(stoIncludeNonFolders)) filter |= shellns::FILE_NOTIFY_CHANGE_FILE_NAME;
  intptr_t token;
  FChangeHandlerThread->AddMonitorDirs(directories, filter, false, token);
}

bool TRzCustomShellTree::event(QEvent* event) {
  if (event->type() != TPostedMessage::EventType()) return TRzCustomTreeView::event(event);
  const auto* message = static_cast<TPostedMessage*>(event);
  if (message->Msg == WM_SHELLTREE_CHANGE) {
    if (FOwnChanges.Caused(message->LParam)) return true;
    // While this tree's menu or drag is open the change waits for its end, which refreshes.
    if (FDeferRefresh) {
      FRefreshDeferred = true;
      return true;
    }
    StartTimer(2, hasFocus() ? 400 : 2000);
  } else if (message->Msg == WM_SHELLTREE_FILL) {
    if (!topLevelItemCount()) FillItems();
  }
  return true;
}

void TRzCustomShellTree::showEvent(QShowEvent* event) {
  TRzCustomTreeView::showEvent(event);
  if (!std::exchange(FFirstShow, false)) return;
  if (!Loading && HasOption(stoAutoFill) && !topLevelItemCount()) PostMessage(this, WM_SHELLTREE_FILL, 0, 0);
  if (TRzCustomShellList* list = ShellList()) list->AssignFolder(&FSelectedFolder);
}

void TRzCustomShellTree::mousePressEvent(QMouseEvent* event) {
  // A click publishes the selection it makes at once; one that selects nothing leaves the next key's pause.
  const TLiveRollback<bool> quick(this, FQuickSelect, true);
  TRzCustomTreeView::mousePressEvent(event);
}

void TRzCustomShellTree::Loaded() {
  if (HasOption(stoAutoFill) && !ShellCombo() && !topLevelItemCount()) {
    FillItems();
    if (TRzCustomShellList* list = ShellList()) list->AssignFolder(&FSelectedFolder);
  }
  FLoaded = true;
  const TLiveRollback<bool> eating(this, FEatExpand, true);
  TRzCustomTreeView::Loaded();
}

}  // namespace tavrino::rz
