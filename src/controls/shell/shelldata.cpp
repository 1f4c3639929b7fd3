/*
 * Turns shell item ID lists into the folders, attributes, paths and texts that tree nodes, list
 * items and combo entries need. A tree node or list item keeps a relative list and builds its
 * absolute one on demand, from its parent node or from the owning list, while a combo entry gets
 * both at once. Folder objects and texts are cached on first use, so a changed list or folder has
 * to be followed by Flush or ReplaceIdList before the data is asked again. The free functions
 * below do the lookups that need no data object, and the last ones wait and create new folders.
 */
#include "controls/shell/shelldata.h"

#include <sys/stat.h>

#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <cerrno>

#include "controls/shell/shellapi.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shellstrings.h"
#include "controls/shell/shellutils.h"
#include "platform/system/messagebox.h"
#include "platform/shellns/filenames.h"
#include "platform/base/timer.h"

namespace tavrino::rz {
namespace {

// The hook is built on first use, so its setter works at any point of program start; it stays
// empty until one is set.
std::function<void(int)>& WaitHook() {
  static std::function<void(int)> hook;
  return hook;
}

// The major version sits in the high 16 bits and the minor in the low: 5.82 gives 0x00050052 and
// fails, 6.0 gives 0x00060000 and passes.
bool ShellIsSixOrLater() { return ShellVersion.MS >= 0x00060000; }

// The Desktop's own folder on disk.
HRESULT DesktopDirectoryIdList(PItemIDList& list) {
  return PathToPidl(GetSpecialFolderPath(nullptr, shellns::CSIDL_DESKTOP), list);
}

// The attributes of one item of Folder, the request first freed of READONLY for removable volumes.
uint32_t ItemAttributes(IShellFolder_NRC* folder, const PItemIDList& relative, const QString& path, uint32_t mask) {
  uint32_t request = AttributeRequest(mask);
  if (path.size() > 3 && shellns::MountOf(shellns::EncodeFileName(path)).Type == shellns::TDriveType::Removable)
    request &= ~shellns::SFGAO_READONLY;
  // Without a folder no bit is set, so callers see an item that is no folder, is not on the file
  // system and cannot be renamed.
  if (!folder) return 0;
  folder->GetAttributesOf(1, &relative, request);
  return request;
}

}  // namespace

uint32_t AttributeRequest(uint32_t mask) {
  // The masks are compared as a whole: a request that differs from these three by a single bit
  // passes through unchanged, whatever the shell version.
  const bool versioned = mask == kTreeDataAttributes || mask == kListDataAttributes || mask == kTreeNodeAttributes;
  return versioned && ShellIsSixOrLater() ? mask | shellns::SFGAO_STREAM : mask;
}

TRzShellTreeData::~TRzShellTreeData() = default;

void TRzShellTreeData::InitTreeData(TRzShellTreeData& data, TRzShellTreeData* parentData,
                                    const PItemIDList& itemIdList) {
  if (parentData) {
    data.FParent = parentData;
    data.FRelPidl = CopyPidl(itemIdList);
    // Left none on purpose: AbsoluteIdList joins the parent's list and this one when first asked.
    data.FAbsPidl = {};
  } else {
    const TRzIdListArray array(itemIdList);
    // For a base list of three items the relative list is item 2 and the absolute list keeps all
    // three. An empty list, the Desktop, has no last item and is copied as it is.
    data.FRelPidl = array.ItemCount() == 0 ? CopyPidl(itemIdList) : array.Item(array.ItemCount() - 1);
    data.FAbsPidl = CopyPidl(itemIdList);
  }
}

const PItemIDList& TRzShellTreeData::AbsoluteIdList() {
  // Recurses up to the base node, and each ancestor on the way keeps its own result. Later changes
  // to an ancestor's list do not reach a list cached here.
  if (FAbsPidl.IsNone()) FAbsPidl = FParent ? ConcatPidls(FParent->AbsoluteIdList(), FRelPidl) : CopyPidl(FRelPidl);
  return FAbsPidl;
}

// A child borrows the folder its parent node owns. The base node binds its container anew at every
// call, which destroys the previous object, so a pointer from an earlier call must not be kept
// across the next one.
IShellFolder_NRC* TRzShellTreeData::ParentIShf() {
  if (FParent) return FParent->ThisIShf();
  FParentIShf.reset();
  PItemIDList parentList, last;
  SplitAbsoluteIdList(AbsoluteIdList(), FParentIShf, parentList, last);
  return FParentIShf.get();
}

// The two failures differ: a folder that cannot be bound gives null and is tried again at the next
// call, while a missing Desktop folder goes to RaiseSysError.
IShellFolder_NRC* TRzShellTreeData::ThisIShf() {
  if (FThisIshf) return FThisIshf.get();
  if (!AbsoluteIdList().IsNoneOrEmpty()) {
    if (IShellFolder_NRC* parent = ParentIShf()) {
      std::unique_ptr<IUnknown_NRC> obj;
      // BindToObject wants a list relative to the parent folder: a child has it at hand, the base
      // node takes the last item of its absolute list.
      const PItemIDList relative = FParent ? FRelPidl : AbsoluteIdList().Last();
      if (SUCCEEDED(parent->BindToObject(relative, TInterfaceId::ShellFolder, obj)))
        FThisIshf = InterfaceCast<IShellFolder_NRC>(std::move(obj));
    }
  } else {
    const HRESULT hr = SHGetDesktopFolder(FThisIshf);
    if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  }
  return FThisIshf.get();
}

uint32_t TRzShellTreeData::Attributes() {
  const PItemIDList relative = FParent ? FRelPidl : AbsoluteIdList().Last();
  if (relative.IsNone()) return shellns::SFGAO_FOLDER | shellns::SFGAO_HASSUBFOLDER;  // the Desktop
  return ItemAttributes(ParentIShf(), relative, PathName(), kTreeDataAttributes);
}

bool TRzShellTreeData::Editable() {
  // The base node cannot be renamed through the tree, even when the shell would allow it for that
  // item.
  if (AbsoluteIdList().IsNoneOrEmpty() || !FParent) return false;
  // GetAttributesOf reads the wanted bits from this variable and writes its answer back into it,
  // so it needs a fresh copy of the constant for each call.
  uint32_t mask = kTreeEditableAttributes;
  IShellFolder_NRC* parent = ParentIShf();
  return parent && SUCCEEDED(parent->GetAttributesOf(1, &FRelPidl, mask)) && (mask & shellns::SFGAO_CANRENAME);
}

QString TRzShellTreeData::PathName() { return PidlToPath(AbsoluteIdList()); }

HRESULT TRzShellTreeData::GetIDropTarget(QWidget* owner, std::unique_ptr<IDropTarget_NRC>& target) {
  std::unique_ptr<IUnknown_NRC> obj;
  HRESULT hr;
  if (FParent) {
    // The item's drop target comes from the folder that contains it, addressed by the relative
    // list; the item's own folder is not opened.
    IShellFolder_NRC* parent = FParent->ThisIShf();
    hr = parent ? parent->GetUIObjectOf(owner, 1, &FRelPidl, TInterfaceId::DropTarget, obj) : E_FAIL;
    if (FAILED(hr)) return hr;
    target = InterfaceCast<IDropTarget_NRC>(std::move(obj));
    // An object without the wanted interface becomes an error here, so S_OK always comes with a
    // usable pointer.
    return target ? S_OK : E_NOINTERFACE;
  }
  // The base node: the Desktop has no item of its own, so its own folder on disk takes the drop.
  return AbsoluteIdList().IsNone() ? GetDesktopDirectoryDropTarget(target)
                                   : GetUIObjectOfIdList(AbsoluteIdList(), target);
}

bool TRzShellTreeData::IsRootDir() {
  const QString path = PathName();
  // Items without a path on disk, such as virtual folders, have an empty path and are no root.
  return !path.isEmpty() && shellns::IsMountPoint(shellns::EncodeFileName(path));
}

void TRzShellTreeData::Flush() {
  // A child can rebuild its absolute list from its parent, but the base node cannot: its relative
  // list holds just the last item, so clearing a three-item list would leave one item.
  FAbsPidl = FParent ? PItemIDList() : FAbsPidl;
  FThisIshf.reset();
}

// Only this node is updated. Descendants that already cached an absolute list or a folder keep the
// old one until they are flushed, and a parent must be current before a child's list is rebuilt
// from it.
void TRzShellTreeData::ReplaceIdList(const PItemIDList& itemIdList) {
  FThisIshf.reset();
  FRelPidl = CopyPidl(itemIdList);
  FAbsPidl = FParent ? ConcatPidls(FParent->AbsoluteIdList(), FRelPidl) : CopyPidl(FRelPidl);
}

const PItemIDList& TRzShellListData::AbsoluteIdList() {
  // Built from the folder the owner shows at the first call; when the owner moves to another
  // folder, the item needs Flush to follow.
  if (FAbsPidl.IsNone()) FAbsPidl = ConcatPidls(FOwner->ListFolderIdList(), FRelPidl);
  return FAbsPidl;
}

uint32_t TRzShellListData::Attributes() {
  return ItemAttributes(FOwner->ListFolder(), FRelPidl, PathName(), kListDataAttributes);
}

bool TRzShellListData::IsFolder() { return IsFolderItem(Attributes(), FOwner->FilesCanBeFolders()); }

bool TRzShellListData::IsValid() {
  uint32_t mask = kListValidAttributes;
  IShellFolder_NRC* folder = FOwner->ListFolder();
  // The answer lies in the call's success; the returned bits are not looked at.
  return folder && SUCCEEDED(folder->GetAttributesOf(1, &FRelPidl, mask));
}

bool TRzShellListData::IsLnkShortcut() { return PathName().endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive); }

QString TRzShellListData::DisplayName() {
  // An empty name is not remembered as an answer, so an item whose name could not be had asks the
  // shell again at the next call.
  if (FDisplayName.isEmpty()) FDisplayName = GetDisplayNameText(FOwner->ListFolder(), FRelPidl, shellns::SHGDN_NORMAL);
  return FDisplayName;
}

QString TRzShellListData::PathName() { return PidlToPath(AbsoluteIdList()); }

QString TRzShellListData::FileName() {
  const QString path = PathName();
  // "/home/a.txt" has its last slash at 5 and gives "a.txt"; without a slash lastIndexOf gives -1
  // and the whole path is returned.
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// Size, type and date are fetched together once, so drawing three columns costs one lookup; Flush
// makes the next call fetch again.
void TRzShellListData::LoadDetails() {
  if (FDataValid) return;
  const TItemDetails details = GetItemDetails(AbsoluteIdList(), Attributes());
  FSize = details.Size;
  FModified = details.Modified;
  FType = details.Type;
  FDataValid = true;
}

QString TRzShellListData::Size() {
  LoadDetails();
  return FSize;
}
QString TRzShellListData::FileType() {
  LoadDetails();
  return FType;
}
QString TRzShellListData::Modified() {
  LoadDetails();
  return FModified;
}

QString TRzShellListData::GetColumnText(int column) {
  if (column == 0) return {};
  // When the folder has a details interface, it alone decides what a column means, and a failed
  // request leaves the cell empty. The fixed columns 1 to 3 below apply just to lists without one.
  if (IShellFolder2_NRC* details = FOwner->ListDetails()) {
    TShColInfo info;
    if (FAILED(details->GetDetailsOf(&FRelPidl, uint32_t(column), info))) return {};
    QString text;
    StrRetToString(&FRelPidl, info.text, text);
    return text;
  }
  switch (column) {
    case 1: return Size();
    case 2: return FileType();
    case 3: return Modified();
    default: return {};
  }
}

void TRzShellListData::ReplaceIdList(const PItemIDList& itemIdList) {
  FRelPidl = itemIdList;
  // The absolute list and the texts were derived from the old relative list, so they go with it.
  Flush();
}

void TRzShellListData::Flush() {
  FAbsPidl = {};
  FDisplayName.clear();
  FDataValid = false;
}

// Takes over the parent folder object. The absolute list is joined at once because an entry has no
// link to a parent entry it could ask later.
void TRzShellComboData::InitComboData(std::unique_ptr<IShellFolder_NRC> parentIShf, const PItemIDList& parentIdList,
                                      const PItemIDList& itemIdList) {
  FIShfParent = std::move(parentIShf);
  FParentPidl = CopyPidl(parentIdList);
  FRelPidl = CopyPidl(itemIdList);
  FAbsPidl = ConcatPidls(FParentPidl, FRelPidl);
  FThisIshf.reset();
}

// An empty list or a missing parent folder leads to the Desktop's folder. Unlike in the tree data,
// a failed bind is passed to RaiseSysError instead of giving null.
IShellFolder_NRC* TRzShellComboData::ThisIShf() {
  if (FThisIshf) return FThisIshf.get();
  HRESULT hr;
  if (!FAbsPidl.IsNoneOrEmpty() && FIShfParent) {
    std::unique_ptr<IUnknown_NRC> obj;
    hr = FIShfParent->BindToObject(FRelPidl, TInterfaceId::ShellFolder, obj);
    if (SUCCEEDED(hr)) FThisIshf = InterfaceCast<IShellFolder_NRC>(std::move(obj));
  } else {
    hr = SHGetDesktopFolder(FThisIshf);
  }
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  return FThisIshf.get();
}

bool IsFolderItem(uint32_t attributes, bool filesCanBeFolders) {
  if (!(attributes & shellns::SFGAO_FOLDER)) return false;
  // Before shell 6.0 the STREAM bit is not added to the requests, so the FOLDER bit decides alone
  // there.
  if (filesCanBeFolders || !ShellIsSixOrLater()) return true;
  return !(attributes & shellns::SFGAO_STREAM);
}

void GetSizeAndModifiedText(const PItemIDList& absolute, QString& size, QString& modified) {
  // Cleared first, so that each early return below leaves both texts empty rather than with a
  // previous item's values.
  size.clear();
  modified.clear();
  const QString path = PidlToPath(absolute);
  if (path.size() <= 3) return;
  shellns::TFindData data;
  if (FAILED(shellns::FindFile(shellns::EncodeFileName(path), data))) return;
  // Folders get a date but no size.
  if (!(data.FileAttributes & shellns::FILE_ATTRIBUTE_DIRECTORY)) size = FormatSizeKB(data.FileSize);
  const QDateTime time = data.LastWriteTime.isValid() ? data.LastWriteTime : data.CreationTime;
  if (time.isValid()) {
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    modified = locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
               locale.toString(local.time(), QLocale::ShortFormat);
  }
}

QString GetTypeNameText(const PItemIDList& absolute, uint32_t attributes) {
  // Items outside the file system get a fixed caption without a query to the shell.
  if (!(attributes & shellns::SFGAO_FILESYSTEM)) return ShellString(TShellString::SystemFolder);
  TShFileInfo info;
  if (!SHGetFileInfo(absolute, SHGFI_PIDL | SHGFI_TYPENAME, info)) return {};
  return info.szTypeName.left(80);
}

TItemDetails GetItemDetails(const PItemIDList& absolute, uint32_t attributes) {
  TItemDetails details;
  GetSizeAndModifiedText(absolute, details.Size, details.Modified);
  details.Type = GetTypeNameText(absolute, attributes);
  return details;
}

QString GetDisplayNameText(IShellFolder_NRC* folder, const PItemIDList& relative, uint32_t flags) {
  TStrRet strRet;
  if (!folder || FAILED(folder->GetDisplayNameOf(relative, flags, strRet))) return {};
  QString name;
  // The shell may return a name as an offset into the item's list, so the conversion needs that
  // list as well.
  StrRetToString(&relative, strRet, name);
  return name;
}

HRESULT SplitAbsoluteIdList(const PItemIDList& absolute, std::unique_ptr<IShellFolder_NRC>& parentFolder,
                            PItemIDList& parentList, PItemIDList& lastItem) {
  // A working copy, since an empty list is replaced by the path of the Desktop's directory; the
  // code below can then count on at least one item.
  PItemIDList list = absolute;
  if (TRzIdListArray(list).ItemCount() == 0) {
    const HRESULT hr = DesktopDirectoryIdList(list);
    if (FAILED(hr)) return hr;
  }
  const TRzIdListArray array(list);
  if (array.ItemCount() == 1) {
    // A single item lies directly on the Desktop, whose own list is none.
    parentList = {};
    lastItem = CopyPidl(list);
    return SHGetDesktopFolder(parentFolder);
  }
  // For items A, B, C the parent list is A, B and the last item is C, relative to that parent.
  parentList = array.GoUp(1);
  lastItem = array.Item(array.ItemCount() - 1);
  return BindToShellFolder(parentList, parentFolder);
}

HRESULT GetUIObjectOfIdList(const PItemIDList& absolute, TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  std::unique_ptr<IShellFolder_NRC> parent;
  PItemIDList parentList, last;
  const HRESULT hr = SplitAbsoluteIdList(absolute, parent, parentList, last);
  if (FAILED(hr)) return hr;
  return parent ? parent->GetUIObjectOf(nullptr, 1, &last, iid, obj) : E_FAIL;
}

HRESULT GetUIObjectOfIdList(const PItemIDList& absolute, std::unique_ptr<IDropTarget_NRC>& target) {
  std::unique_ptr<IUnknown_NRC> obj;
  const HRESULT hr = GetUIObjectOfIdList(absolute, TInterfaceId::DropTarget, obj);
  if (FAILED(hr)) return hr;
  target = InterfaceCast<IDropTarget_NRC>(std::move(obj));
  return target ? S_OK : E_NOINTERFACE;
}

HRESULT GetDesktopDirectoryDropTarget(std::unique_ptr<IDropTarget_NRC>& target) {
  PItemIDList list;
  const HRESULT hr = DesktopDirectoryIdList(list);
  return FAILED(hr) ? hr : GetUIObjectOfIdList(list, target);
}

void WaitWithHourglass(int milliseconds) {
  // The hook replaces the whole wait, the cursor and the clock included.
  if (WaitHook()) return WaitHook()(milliseconds);
  TWaitCursor wait;
  if (TTimer::ManualClock()) {
    TTimer::Advance(milliseconds);
  } else {
    // User input and timers are still handled in this loop, so the caller must expect its controls
    // and data to have changed when the wait ends.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

void SetWaitWithHourglassHook(std::function<void(int)> hook) { WaitHook() = std::move(hook); }

bool CreateNewFolderIn(const QString& directory, QString& newName) {
  auto warn = [](const QString& systemText, const QString& name) {
    ShowMessage(TMsgKind::mkAlert, ShellString(TShellString::WarningCaption),
                FormatStrPos(ShellString(TShellString::UnableToCreateFolder) + QStringLiteral("\n\n%1"),
                             {systemText, name}));
  };
  // The current directory is nobody's choice: a folder without a path gets no new folder.
  if (directory.isEmpty()) {
    warn(shellns::SysErrorMessage(shellns::ERROR_PATH_NOT_FOUND), ShellString(TShellString::NewFolder));
    return false;
  }
  const QString dir = IncludeTrailingChar(directory, u'/');
  const struct {
    QString First, Numbered;
  } series[] = {{ShellString(TShellString::NewFolder),
                 ShellString(TShellString::NewFolder) + ShellString(TShellString::NewFolderNumber)},
                {ShellString(TShellString::NewFolderShort), ShellString(TShellString::NewFolderShort) + QStringLiteral("%d")}};
  // Bound by reference because the length check below compares addresses; a copy would never equal
  // the first series.
  for (const auto& s : series) {
    for (int n = 1; n <= 50; ++n) {
      const QString name = n == 1 ? s.First : QString(s.Numbered).replace(QLatin1String("%d"), QString::number(n));
      // mkdir itself tests whether the name is free, so nothing can take it between a check and
      // the creation. A plain file of that name counts as taken too.
      if (::mkdir(shellns::EncodeFileName(dir + name).constData(), 0777) == 0) {
        newName = name;
        return true;
      }
      if (errno == EEXIST) continue;
      // A path near the length limit may still take the short name.
      if (errno == ENAMETOOLONG && &s == &series[0]) break;
      warn(shellns::SysErrorMessage(shellns::Win32FromErrno(errno)), name);
      return false;
    }
  }
  // Reached when no name of the short series was free, after the first series was used up or given
  // up for its length.
  warn(shellns::SysErrorMessage(shellns::ERROR_ALREADY_EXISTS), ShellString(TShellString::NewFolder));
  return false;
}

}  // namespace tavrino::rz
