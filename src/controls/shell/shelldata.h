#pragma once
// The data object of every shell tree node, list item and combo entry, and the routines the shell
// controls share.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/shell/shellintf.h"

namespace tavrino::rz {

class TRzCustomShellTree;

// The attributes asked of the shell; SFGAO_STREAM is added to the first three (shell 6.0).
inline constexpr uint32_t kTreeDataAttributes = 0xF00FC037, kListDataAttributes = 0x700FC037,
                          kTreeNodeAttributes = 0xF20BC000, kTreeEditableAttributes = 0x40000177,
                          kListValidAttributes = 0x01000000;
// A request mask with the additions of the shell's version.
uint32_t AttributeRequest(uint32_t mask);

class TRzShellTreeData {
 public:
  explicit TRzShellTreeData(TRzCustomShellTree* owner) : FOwner(owner) {}
  ~TRzShellTreeData();
  TRzShellTreeData(const TRzShellTreeData&) = delete;
  TRzShellTreeData& operator=(const TRzShellTreeData&) = delete;

  // With parent data: the item's list relative to the parent's folder. Without (the base node): the
  // whole absolute list, whose last item becomes the relative list.
  static void InitTreeData(TRzShellTreeData& data, TRzShellTreeData* parentData, const PItemIDList& itemIdList);

  TRzCustomShellTree* Owner() const { return FOwner; }
  TRzShellTreeData* Parent() const { return FParent; }
  const PItemIDList& RelativeIdList() const { return FRelPidl; }
  const PItemIDList& AbsoluteIdList();
  uint32_t Attributes();
  bool Editable();
  QString PathName();
  // The containing folder and the item's own folder; the data keeps them, none when they cannot be had.
  IShellFolder_NRC* ParentIShf();
  IShellFolder_NRC* ThisIShf();
  // The base node's containing folder, given when the tree binds it.
  void SetParentIShf(std::unique_ptr<IShellFolder_NRC> folder) { FParentIShf = std::move(folder); }
  void SetThisIShf(std::unique_ptr<IShellFolder_NRC> folder) { FThisIshf = std::move(folder); }
  // The item's drop target; fails for an item that takes no drops.
  HRESULT GetIDropTarget(QWidget* owner, std::unique_ptr<IDropTarget_NRC>& target);
  // A volume's mount point.
  bool IsRootDir();
  void Flush();
  // After a rename: the new relative list.
  void ReplaceIdList(const PItemIDList& itemIdList);

  void* Data = nullptr;

 private:
  TRzCustomShellTree* FOwner;
  TRzShellTreeData* FParent = nullptr;
  PItemIDList FRelPidl, FAbsPidl;
  std::unique_ptr<IShellFolder_NRC> FThisIshf, FParentIShf;
};

// What a list item asks of the list that shows it.
class TRzShellListOwner {
 public:
  virtual ~TRzShellListOwner() = default;
  virtual IShellFolder_NRC* ListFolder() = 0;
  virtual const PItemIDList& ListFolderIdList() = 0;
  virtual bool FilesCanBeFolders() const = 0;
  // The folder's details interface, none when the list computes its own texts.
  virtual IShellFolder2_NRC* ListDetails() { return nullptr; }
};

class TRzShellListData {
 public:
  explicit TRzShellListData(TRzShellListOwner* owner) : FOwner(owner) {}

  const PItemIDList& AbsoluteIdList();
  const PItemIDList& RelativeIdList() const { return FRelPidl; }
  uint32_t Attributes();
  bool Editable() { return Attributes() & shellns::SFGAO_CANRENAME; }
  bool IsFileSystem() { return Attributes() & shellns::SFGAO_FILESYSTEM; }
  bool IsFolder();
  bool IsValid();
  bool IsLnkShortcut();
  QString DisplayName();
  QString PathName();
  QString FileName();
  QString Size();
  QString FileType();
  QString Modified();
  QString GetColumnText(int column);
  // Takes the new relative list and forgets what was cached.
  void ReplaceIdList(const PItemIDList& itemIdList);
  void Flush();

  void* Data = nullptr;

 private:
  void LoadDetails();

  TRzShellListOwner* FOwner;
  PItemIDList FAbsPidl, FRelPidl;
  QString FDisplayName;
  bool FDataValid = false;
  QString FSize, FType, FModified;
};

class TRzShellComboData {
 public:
  void InitComboData(std::unique_ptr<IShellFolder_NRC> parentIShf, const PItemIDList& parentIdList,
                     const PItemIDList& itemIdList);
  IShellFolder_NRC* ThisIShf();
  const PItemIDList& AbsoluteIdList() const { return FAbsPidl; }
  const PItemIDList& RelativeIdList() const { return FRelPidl; }

  void* Data = nullptr;

 private:
  std::unique_ptr<IShellFolder_NRC> FIShfParent, FThisIshf;
  PItemIDList FParentPidl, FRelPidl, FAbsPidl;
};

// A folder to show as a folder: archives that are also files count as files unless FilesCanBeFolders.
bool IsFolderItem(uint32_t attributes, bool filesCanBeFolders);
struct TItemDetails {
  QString Size, Modified, Type;
};
TItemDetails GetItemDetails(const PItemIDList& absolute, uint32_t attributes);
void GetSizeAndModifiedText(const PItemIDList& absolute, QString& size, QString& modified);
QString GetTypeNameText(const PItemIDList& absolute, uint32_t attributes);
QString GetDisplayNameText(IShellFolder_NRC* folder, const PItemIDList& relative, uint32_t flags);

// The parent folder, the parent's list and the last item of an absolute list (the Desktop's own folder
// for the Desktop).
HRESULT SplitAbsoluteIdList(const PItemIDList& absolute, std::unique_ptr<IShellFolder_NRC>& parentFolder,
                            PItemIDList& parentList, PItemIDList& lastItem);

// An interface of the item behind an absolute list, asked of its parent folder without an owner window.
HRESULT GetUIObjectOfIdList(const PItemIDList& absolute, TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj);
HRESULT GetUIObjectOfIdList(const PItemIDList& absolute, std::unique_ptr<IDropTarget_NRC>& target);
// The drop target of the Desktop's folder on disk.
HRESULT GetDesktopDirectoryDropTarget(std::unique_ptr<IDropTarget_NRC>& target);

// Waits with the hourglass while the event loop runs on; on the timers' manual clock that clock moves
// on by the wait instead. Tests may replace the wait.
void WaitWithHourglass(int milliseconds);
void SetWaitWithHourglassHook(std::function<void(int milliseconds)> hook);

// Makes "New Folder", "New Folder (2)" .. "(50)", then "fldr", "fldr2" .. "fldr50" in Directory; a failure
// other than a taken name ends with a warning box. An empty directory is refused (a warning, False).
bool CreateNewFolderIn(const QString& directory, QString& newName);

}  // namespace tavrino::rz
