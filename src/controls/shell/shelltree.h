#pragma once
// A framed tree view of the shell namespace's folders below a base folder, filled lazily, publishing
// its selection through a locator and refreshing itself on device and folder changes.
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_set>

#include "controls/composite/treeview.h"
#include "controls/shell/changethread.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellintf.h"
#include "controls/shell/shelllocator.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

class TRzShellTreeData;
class TRzCustomShellList;
class TRzCustomShellCombo;
struct TMessage;

enum TRzShellTreeOption {
  stoAutoFill,
  stoVirtualFolders,
  stoDesignInteractive,
  stoDefaultKeyHandling,
  stoContextMenus,
  stoDynamicRefresh,
  stoIncludeNonFolders,
  stoOleDrag,
  stoOleDrop,
  stoShowHidden
};
using TRzShellTreeOptions = uint32_t;  // bit per option
constexpr TRzShellTreeOptions Sto(TRzShellTreeOption o) { return 1u << o; }
inline constexpr TRzShellTreeOptions kDefaultShellTreeOptions =
    Sto(stoAutoFill) | Sto(stoVirtualFolders) | Sto(stoDefaultKeyHandling) | Sto(stoContextMenus) |
    Sto(stoDynamicRefresh) | Sto(stoOleDrag) | Sto(stoOleDrop) | Sto(stoShowHidden);

// The messages of the change worker and of the deferred first fill.
inline constexpr uint32_t WM_SHELLTREE_CHANGE = 0x400 + 101, WM_SHELLTREE_FILL = 0x400 + 103;

using TRzShAddItemEvent = std::function<void(QObject* sender, IShellFolder_NRC* parentIShf,
                                             const PItemIDList& parentAbsIdList, const PItemIDList& itemRelIdList,
                                             uint32_t attribs, bool& allowAdd)>;
using TRzShTreeInsertItemEvent = std::function<void(QObject* sender, TTreeNode* node)>;
using TRzShTreeDeleteItemEvent = std::function<void(QObject* sender, TTreeNode* node, TRzShellTreeData* treeData)>;
using TNotifyEvent = std::function<void(QObject* sender)>;
using TRzPopupHintEvent = std::function<void(QObject* sender, const QString& hint)>;
using TTVEditedEvent = std::function<void(QObject* sender, TTreeNode* node, QString& text)>;

class TRzCustomShellTree : public TRzCustomTreeView {
  Q_OBJECT
 public:
  explicit TRzCustomShellTree(QWidget* parent = nullptr);
  ~TRzCustomShellTree() override;

  TRzShellLocator& BaseFolder() { return FBaseFolder; }
  void SetBaseFolder(TRzShellLocator* value);
  TRzShellLocator& SelectedFolder() { return FSelectedFolder; }
  void SetSelectedFolder(TRzShellLocator* value);
  QString SelectedPathName();
  void SetSelectedPathName(const QString& value);
  TRzShellTreeData* SelectedItem() { return GetDataFromNode(Selected()); }
  TRzShellTreeOptions Options() const { return FOptions; }
  void SetOptions(TRzShellTreeOptions value);
  bool HasOption(TRzShellTreeOption o) const { return FOptions & Sto(o); }
  // The links: a linked list and combo box follow the selected folder and push theirs back. Setting the
  // list links it to this tree and points it at SelectedFolder; the combo box sets its own link.
  TRzCustomShellList* ShellList() const;
  void SetShellList(TRzCustomShellList* value);
  TRzCustomShellCombo* ShellCombo() const;
  void LinkShellCombo(TRzCustomShellCombo* value);

  void FillItems();
  void RefreshNodes();
  TRzShellTreeData* GetDataFromNode(TTreeNode* node) const;
  bool IsShellNode(TTreeNode* node) const { return GetDataFromNode(node) != nullptr; }
  void GoUp(int levels);
  TTreeNode* FindNodeWithIdList(TTreeNode* baseNode, const PItemIDList& pidl);
  void SortNode(TTreeNode* node);
  void Synchronize(bool applyToGroup);
  void SelectIdList(const PItemIDList& pidl);

  // Watching: every volume that may be watched gets one handle over its mount point and the filled
  // folders on it.
  void MonitorAllDrives();
  virtual void MonitorDrive(const QString& path);
  TChangeHandlerThread* ChangeHandlerThread() const { return FChangeHandlerThread.get(); }
  // The pending timer action: 0 none, 1 publish the selection, 2 refresh.
  int PendingAction() const { return FTimerTag; }

  void Loaded() override;

  // Creates "New Folder" in the selected folder, shows it and (EditNow) puts its name into editing.
  bool CreateNewFolder(bool editNow);
  // Runs a verb (or, with an empty verb, the command at Offset) of the node's menu, then refreshes;
  // S_FALSE for a node without a parent. Mask carries CMIC_MASK_SHIFT_DOWN.
  HRESULT DoCommandForNode(TTreeNode* node, const QByteArray& cmd, uint32_t offset = 0, uint32_t mask = 0);
  // Shows the node's shell menu at P (client coordinates) and runs the chosen command.
  virtual void ProcessMenu(TTreeNode* node, QPoint& p);
  virtual void SendToNode(TTreeNode* node, int index);
  void StartEditing(TTreeNode* node);
  // Runs a user's command (a key, a menu choice, a button); a failure is told to the user.
  void RunUserCommand(const std::function<void()>& command);

  // Drag and drop: the tree as source and as target. Points are screen coordinates.
  uint32_t GetDragDropAttributesForNode(TTreeNode* node);
  std::unique_ptr<TDropSource_shlvtv> CreateDropSource(TMouseButton button) {
    return std::make_unique<TDropSource_shlvtv>(button);
  }
  void DoOleDrag(TMouseButton button);
  HRESULT DragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect);
  HRESULT DragOver(uint32_t keyState, QPoint pt, uint32_t& effect);
  HRESULT DragLeave();
  HRESULT Drop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect);
  // Scrolls near the edges and opens a node the pointer rests on (client coordinates).
  void AutoScrollAndOpen(QPoint pt);
  TTreeNode* DropHighlight() const { return FDropHighlight; }
  TTreeNode* DragNode() const { return FDragNode; }
  IContextMenu_NRC* ActiveContextMenu() const { return FActiveContextMenu; }

  // How a context menu is tracked (the chosen command id, 0 for none) and how the tree waits after making
  // a folder; tests replace them.
  static void SetMenuTrackHook(std::function<int(QMenu* menu, QPoint screenPos)> hook);
  static void SetWaitHook(std::function<void(int milliseconds)> hook);

  TRzPopupHintEvent OnPopupHint;

  TRzShAddItemEvent OnAddItem;
  TRzShTreeInsertItemEvent OnInsertItem;
  TRzShTreeDeleteItemEvent OnDeleteItem;
  TNotifyEvent OnFillStart, OnFillComplete;

 protected:
  virtual HRESULT AddNode(IShellFolder_NRC* parentIShf, const PItemIDList& parentAbsIdList,
                          const PItemIDList& itemIdList, TTreeNode* parentNode);
  virtual bool DoAddItem(IShellFolder_NRC* parentIShf, const PItemIDList& parentAbsIdList, uint32_t attribs,
                         const PItemIDList& itemIdList);
  virtual void DeviceChanged(TMessage& message);
  virtual void FillNode(IShellFolder_NRC* parentIShf, TTreeNode* node);
  virtual void DoInsertItem(TTreeNode* node);
  virtual void PopulateNode(TTreeNode* node);
  virtual void DoFillComplete();
  virtual void DoFillStart();

  bool CanExpand(TTreeNode* node) override;
  void Change(TTreeNode* node) override;
  void Delete(TTreeNode* node) override;
  // Runs with changes ignored, whoever clears the items: nothing is published while the nodes go.
  void DeleteAllItems(const std::function<void()>& deleteAll) override;
  void GetImageIndex(TTreeNode* node) override;
  void GetSelectedIndex(TTreeNode* node) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void DoNodeContextMenu(TTreeNode* node, QPoint& pos, QMenu*& menu) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void startDrag(Qt::DropActions supportedActions) override;
  void BeginRightDrag(TTreeNode* node) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The end of an in-place edit with a new text.
  void Edited(TTreeNode* node, QString text);
  bool CanEditNode(TTreeNode* node);
  QString EditText(TTreeNode* node);

 private:
  // The change messages of an own operation, taken around its shell call.
  class TOwnChange {
   public:
    explicit TOwnChange(TRzCustomShellTree* tree) : FTree(tree) {
      FTree->FOwnChanges.Begin(FTree->FChangeHandlerThread.get());
    }
    // The tree may be freed meanwhile (by a handler, or while a warning shows): its marks went with it.
    ~TOwnChange() {
      if (FTree) FTree->FOwnChanges.End(FTree->FChangeHandlerThread.get());
    }
    TOwnChange(const TOwnChange&) = delete;
    TOwnChange& operator=(const TOwnChange&) = delete;

   private:
    QPointer<TRzCustomShellTree> FTree;
  };
  // Runs the refresh (or the fill of a new base folder) recorded while refreshes were held back.
  void RunDeferredRefresh();
  // The OLE drag of a node out of the tree, with the node shown as the drop target meanwhile.
  void OleDragNode(TTreeNode* node, TMouseButton button);
  void BaseFolderChanged();
  void SelectedFolderChanged();
  void PublishSelection();
  void TimerExpired();
  void StartTimer(int tag, int interval);
  void RefreshNode(TTreeNode* node, TTreeNode*& remembered);
  int CompareNodes(TTreeNode* a, TTreeNode* b);
  void FillIcons(TTreeNode* node);
  uint32_t EnumFlags() const;
  void DeleteAllNodes();

  TRzShellLocator FBaseFolder, FSelectedFolder;
  std::unique_ptr<TTimer> FTimer;
  int FTimerTag = 0;
  // Cleared when the linked control goes.
  QPointer<QObject> FShellList, FShellCombo;
  TRzShellTreeOptions FOptions = kDefaultShellTreeOptions;
  bool FQuickSelect = false;
  int FIgnoreChanges = 0;
  int FIgnoreErrors = 0;
  bool FEatExpand = false;
  // The change messages the tree's own rename or new folder caused: dropped, as they tell nothing new.
  TOwnChanges FOwnChanges;
  std::unique_ptr<TChangeHandlerThread> FChangeHandlerThread;
  bool FDeferRefresh = false, FRefreshDeferred = false;
  // A new base folder came while refreshes were held back: the next refresh fills the tree anew.
  bool FFillDeferred = false;
  // Nodes SelectIdList added for items the folder's listing did not give.
  std::unordered_set<TTreeNode*> FNavigated;
  TTreeNode* FLastNode = nullptr;
  // The data this tree gave its nodes: a program's own Data on a node it added is no shell data.
  std::unordered_set<const void*> FShellData;
  class EditDelegate;
  void InstallEditDelegate();
  void SetDropHighlight(TTreeNode* node);
  TTreeNode* FDropHighlight = nullptr;
  TTreeNode* FDragNode = nullptr;
  IContextMenu_NRC* FActiveContextMenu = nullptr;
  std::unique_ptr<IDataObject_NRC> FILastDropDataObject, FIncomingData;
  uint32_t FInitialDropKeyState = 0;
  uint32_t FLastAutoScrollTick = 0, FLastAutoOpenTick = 0;
  TDragRest FDragRest{[this](uint32_t keyState, QPoint pt) {
    uint32_t effect = kAllEffects;
    DragOver(keyState, pt, effect);
  }};
  QPoint FLastAutoOpenPos;
  bool FLoaded = false, FDeletingNodes = false, FFirstShow = true;
};

using TRzShellTree = TRzCustomShellTree;

}  // namespace tavrino::rz
