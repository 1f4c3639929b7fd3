#pragma once
// A framed list view of one shell folder's items: texts made when first shown and cached, the four
// detail columns, file masks, sorting through the folder's own comparison, and a refresh after changes
// on disk that keeps the items still there.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "controls/shell/changethread.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellintf.h"
#include "controls/shell/shelllocator.h"
#include "controls/widgets/listview.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

struct TMessage;
class TRzCustomShellTree;
class TRzCustomShellCombo;
class TTreeNode;

enum TRzShellListOption : uint16_t {
  sloAutoFill,
  sloNonFilesystemAncestors,
  sloDesignInteractive,
  sloDefaultKeyHandling,
  sloContextMenus,
  sloDontChangeFolder,
  sloDontGoBelowBase,
  sloDynamicRefresh,
  sloHideFoldersWhenLinkedToTree,
  sloOleDrag,
  sloOleDrop,
  sloFolderContextMenu,
  sloShowHidden,
  sloFilesCanBeFolders,
};
using TRzShellListOptions = uint16_t;
constexpr TRzShellListOptions Slo(TRzShellListOption o) { return TRzShellListOptions(1u << o); }
inline constexpr TRzShellListOptions kDefaultShellListOptions = 0x3E9B;
// The messages of the change worker and of the deferred first fill.
inline constexpr uint32_t WM_SHELLLIST_CHANGE = 0x400 + 101, WM_SHELLLIST_FILL = 0x400 + 103;

// The column widths last used in a file-system folder by any shell list of the process: an int32
// count and one int32 width per column, little-endian.
QByteArray ShellListColumnWidths();
void SetShellListColumnWidths(const QByteArray& stream);

// Whether a name matches one of the masks ("*" and "?" wildcards, case ignored).
bool MatchesFileMasks(const QString& name, const QStringList& masks);

class TRzCustomShellList : public TRzCustomListView, private TRzShellListOwner {
  Q_OBJECT
 public:
  explicit TRzCustomShellList(QWidget* parent = nullptr);
  ~TRzCustomShellList() override;

  TRzShellLocator& Folder() { return *FFolder; }
  TRzShellListOptions Options() const { return FOptions; }
  void SetOptions(TRzShellListOptions value);
  bool HasOption(TRzShellListOption o) const { return FOptions & Slo(o); }
  // Masks separated by ";"; empty, "*" or "*.*" show every file.
  QString FileFilter() const { return FFileFilter; }
  void SetFileFilter(const QString& value);
  int SortColumn() const { return FSortColumn; }
  void SetSortColumn(int value);
  // Sorts by column index in the given direction; a header click is what turns the present one.
  void SortByColumn(int index, TRzLVSortDirection direction) override;

  void FillItems();
  void RefreshItems();
  void SortList();
  TRzShellListData* GetDataFromItem(TListItem* item) const;
  int ShellSelCount() const;
  // The folder the items were enumerated from (the Desktop's for none).
  IShellFolder_NRC* ShellFolder() const { return FIShf.get(); }
  // No renaming in place, and the shell menus offer no rename.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  void SelectAll();

  // Opening: folders are shown, other items run their default command unless OnDblClickOpen handles
  // them. Going up leaves the folder by levels. sloDontChangeFolder keeps the folder in both.
  void OpenItem(TListItem* item);
  void OpenSelectedItems();
  void GoUp(int levels);

  // A change on disk was reported: the refresh follows after 400 ms with the focus, else 2000 ms;
  // later reports restart the wait.
  void ChangeNotified(intptr_t number = 0);
  TTimer& RefreshTimer() { return *FTimer; }
  // With sloDynamicRefresh every fill watches the folder's names on disk (not below it).
  virtual void StartChangeMonitor();
  TChangeHandlerThread* ChangeHandlerThread() const { return FChangeHandlerThread.get(); }
  // With sloAutoFill the list fills itself from the event loop once shown or loaded.
  void Loaded() override;

  // The links: tree, list and combo box show one folder; each pushes its changes to the others while
  // its ignore-changes counter is raised, so a change goes round once. Setting a link here sets it on
  // the tree or combo box, which call back with the Link* operations.
  TRzCustomShellTree* ShellTree() const;
  void SetShellTree(TRzCustomShellTree* value);
  TRzCustomShellCombo* ShellCombo() const;
  void SetShellCombo(TRzCustomShellCombo* value);
  void LinkShellTree(TRzCustomShellTree* tree);
  void LinkShellCombo(TRzCustomShellCombo* combo);
  // Shows the locator's folder when it differs.
  void AssignFolder(TRzShellLocator* locator);
  // A linked tree selected a node.
  void TreeNodeSelected(TTreeNode* node);
  // ApplyToGroup: the linked combo box and tree first. A pending refresh then happens at once.
  void Synchronize(bool applyToGroup);

  std::function<void(QObject* sender)> OnFillStart, OnFillComplete, OnFolderChanged;
  // May refuse an item before it is added (AllowAdd starts True).
  std::function<void(QObject* sender, IShellFolder_NRC* parentIShf, const PItemIDList& parentAbsIdList,
                     const PItemIDList& itemRelIdList, uint32_t attribs, bool& allowAdd)>
      OnAddItem;
  std::function<void(QObject* sender, bool& handled)> OnDblClickOpen;

  // Makes a new folder in the list's folder (none without a file-system path) and shows it; with
  // EditNow its name goes into editing once the event loop runs.
  bool CreateNewFolder(bool editNow);
  // The shell's menu of one item, or of every selected item, at Pt (client coordinates); the chosen
  // command runs (1018 renames in place, ids below 1000 are Send To entries).
  void ProcessMenu(TListItem* item, const QPoint& pt);
  void ProcessMenuForAllSelected(const QPoint& pt);
  // A verb (or, with an empty verb, the command at Offset) of the items' menu, then a refresh. A verb
  // the menu does not have does nothing and fails with E_FAIL; no items give E_FAIL or E_INVALIDARG.
  HRESULT DoCommandForItem(TListItem* item, const QByteArray& cmd, uint32_t offset = 0, uint32_t mask = 0);
  HRESULT DoCommandForAllSelected(const QByteArray& cmd, uint32_t offset = 0, uint32_t mask = 0);
  // A verb of the folder's own menu, taken through its parent; raises when the folder has no menu.
  HRESULT DoCommandForFolder(const QByteArray& cmd, uint32_t offset = 0, uint32_t mask = 0);
  void ProcessSendTo(int index);
  virtual HRESULT GetUIObjectForSelected(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj);
  virtual HRESULT GetUIObjectForItem(TListItem* item, TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj);
  IContextMenu_NRC* ActiveContextMenu() const { return FActiveContextMenu; }

  // Drag and drop: the list as source and as target. Points are screen coordinates.
  uint32_t GetDragDropAttributesForAllSelected();
  uint32_t GetDragDropAttributesForItem(TListItem* item);
  void StartOleDrag(TMouseButton button);
  virtual std::unique_ptr<TDropSource_shlvtv> NewDropSource(TMouseButton button);
  virtual HRESULT DropTargetDragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect);
  virtual HRESULT DropTargetDragOver(uint32_t keyState, QPoint pt, uint32_t& effect);
  virtual HRESULT DropTargetDragLeave();
  virtual HRESULT DropTargetDrop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect);
  TListItem* DropHighlight() const;
  bool SkipRButtonUp() const { return FSkipRButtonUp; }

  std::function<void(QObject* sender, const QString& hint)> OnPopupHint;
  std::function<void(QObject* sender, TListItem* item, QString& text)> OnEdited;
  // A shell item is about to go (refresh, refill, deletion of the item); its data goes with it.
  std::function<void(QObject* sender, TListItem* item, TRzShellListData* data)> OnDeleteItem;

 protected:
  virtual bool CanAddItem(uint32_t attribs, const PItemIDList& itemRelIdList);
  // The columns a folder describes, up to the first it does not show by default, at seven pixels a
  // character of their reported widths.
  void AddFolderColumns(IShellFolder2_NRC* details);
  // A drive came or went: Computer's items are filled again.
  virtual void DeviceChanged(TMessage& message);
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void IconViewDblClick(TListItem* item) override;
  void ColumnClick(int column) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void DoItemContextMenu(TListItem* item, QPoint& pos, QMenu*& menu) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void GridPainted(QPainter& painter) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  IShellFolder_NRC* ListFolder() override { return FIShf.get(); }
  const PItemIDList& ListFolderIdList() override { return FIShfPidl; }
  bool FilesCanBeFolders() const override { return HasOption(sloFilesCanBeFolders); }

  void FolderChanged();
  void ShowFolder(const PItemIDList& absIdList);
  bool FireDblClickOpen();
  void InvokeDefaultCommand(const std::vector<PItemIDList>& items);
  void BuildColumns();
  void AddDefaultColumns();
  void SaveColumnWidths() const;
  void LoadColumnWidths();
  bool ShouldShowItem(const PItemIDList& relIdList, uint32_t& attribs);
  void AddShellItem(std::unique_ptr<TRzShellListData> data, uint32_t attribs);
  // The folder's relative lists; S_FALSE when the listing ran to its end, E_FAIL when it could not
  // start, or the failure that broke it off.
  HRESULT Enumerate(std::vector<PItemIDList>& found);
  // Adds the item of the current folder when it is to be shown; a failure is told and passed on.
  void AddNewShellItem(const PItemIDList& relIdList);
  bool FilterActive() const;
  // Whether the masks apply: a filter is set and the folder has a file-system path.
  bool BuildFilter();
  // The header's sort column and arrow from FSortColumn.
  void ShowSortInHeader();

  std::unique_ptr<TRzShellLocator> FFolder;
  std::unique_ptr<IShellFolder_NRC> FIShf;
  PItemIDList FIShfPidl;
  TRzShellListOptions FOptions = kDefaultShellListOptions;
  QString FFileFilter;
  QStringList FFilterExtensions;
  int FSortColumn = 1;
  std::unique_ptr<TTimer> FTimer;
  int FIgnoreChanges = 0;
  QPointer<QObject> FShellTree, FShellCombo;
  std::unique_ptr<TChangeHandlerThread> FChangeHandlerThread;
  bool FFirstShow = true;
  bool FLastFolderWasDir = false;
  bool FFilterActive = false;

  // Commands, renaming and drag and drop.
  class EditDelegate;
  void InstallEditDelegate();
  struct TDropChoice;
  bool CanEditItem(TListItem* item);
  QString EditText(TListItem* item);
  void Edited(TListItem* item, QString text);
  void EditDeferred();
  struct TMenuHold;
  void ShowShellMenu(const std::vector<PItemIDList>& items, TListItem* renamed, uint32_t flags, const QPoint& pt);
  std::vector<PItemIDList> SelectedIdLists() const;
  HRESULT InvokeForMenu(HRESULT got, std::unique_ptr<IUnknown_NRC>& obj, const QByteArray& cmd, uint32_t offset,
                        uint32_t mask, bool refresh);
  void ApplyDragDropOptions();
  TDropChoice ChooseDropTarget(QPoint pt, uint32_t keyState, bool dropping);
  std::unique_ptr<IDropTarget_NRC> FolderDropTarget();
  void SetDropHighlight(TListItem* item);
  // The widget the items are drawn on: the grid's in the icon, small-icon and list views, else the rows'.
  QWidget* ItemsSite() const;
  void RunKeyCommand(const std::function<void()>& command);
  bool ClaimsEnter();

  bool FReadOnly = false;
  // The change messages the list's own rename or new folder caused: dropped, as they tell nothing new.
  TOwnChanges FOwnChanges;
  class TOwnChange {
   public:
    explicit TOwnChange(TRzCustomShellList* list) : FList(list) {
      FList->FOwnChanges.Begin(FList->FChangeHandlerThread.get());
    }
    // The list may be freed meanwhile (by a handler, or while a warning shows): its marks went with it.
    ~TOwnChange() {
      if (FList) FList->FOwnChanges.End(FList->FChangeHandlerThread.get());
    }
    TOwnChange(const TOwnChange&) = delete;
    TOwnChange& operator=(const TOwnChange&) = delete;

   private:
    QPointer<TRzCustomShellList> FList;
  };
  bool FDeferRefresh = false, FRefreshDeferred = false;
  // The held-back work was a fill (a new folder), which a refresh of the old folder would not show.
  bool FFillDeferred = false;
  bool FSkipRButtonUp = false;
  QString FDeferredEditName;
  IContextMenu_NRC* FActiveContextMenu = nullptr;
  std::unique_ptr<IDataObject_NRC> FILastDropDataObject, FIncomingData;
  uint32_t FInitialDropKeyState = 0;
  uint32_t FLastAutoScrollTick = 0;
  TDragRest FDragRest{[this](uint32_t keyState, QPoint pt) {
    uint32_t effect = kAllEffects;
    DropTargetDragOver(keyState, pt, effect);
  }};
  QPersistentModelIndex FDropHighlight;
};

}  // namespace tavrino::rz
