/*
 * Wraps the shell namespace's TFolder in the shell's folder interfaces and builds the free entry
 * points on it. A caller starts at SHGetDesktopFolder, lists children through EnumObjects and goes
 * down with BindToObject; each level is a new object over its own TFolder, owned by whoever asked
 * for it. TShellFolder holds nothing but that folder and leaves names, attributes and renames to
 * it, while the column texts and the order of the type column are worked out here. TypeNameOf
 * serves the type column, its sorting and SHGetFileInfo, so all three use the same words.
 */
#include "controls/shell/shellapi.h"

#include <QLocale>

#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shellstrings.h"
#include "platform/shellns/filenames.h"

namespace tavrino::rz {
namespace {

using shellns::TFolder;

// Walks a list of items collected beforehand, so files created or deleted later don't change a
// running walk. FAt is the next item to hand out and never passes FItems.size(), which keeps the
// subtraction in Skip from wrapping.
class TEnumIdList final : public IEnumIDList_NRC {
 public:
  explicit TEnumIdList(std::vector<PItemIDList> items) : FItems(std::move(items)) {}

  // The caller gets a copy of the whole enumerator, position included, and not a second reference
  // to this one: the two advance independently from then on.
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override {
    if (iid != TInterfaceId::Unknown && iid != TInterfaceId::EnumIDList) return E_NOINTERFACE;
    obj = std::make_unique<TEnumIdList>(*this);
    return S_OK;
  }
  // Answers S_OK only for a full batch. With 5 items and celt 3, the first call gives 3 and S_OK,
  // the second gives 2 and S_FALSE, so a caller that takes batches must still use the items
  // counted in fetched. items needs room for celt entries; fetched may be null.
  HRESULT Next(uint32_t celt, PItemIDList* items, uint32_t* fetched) override {
    uint32_t n = 0;
    for (; n < celt && FAt < FItems.size(); ++n) items[n] = FItems[FAt++];
    if (fetched) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  // Skipping more than is left stops at the end and says so: with 2 items left, Skip(5) advances
  // by 2 and returns S_FALSE.
  HRESULT Skip(uint32_t celt) override {
    const size_t left = FItems.size() - FAt;
    FAt += std::min<size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    FAt = 0;
    return S_OK;
  }
  // FAt is copied too, so the clone continues from the current item and not from the first.
  HRESULT Clone(std::unique_ptr<IEnumIDList_NRC>& enumIdList) override {
    enumIdList = std::make_unique<TEnumIdList>(*this);
    return S_OK;
  }

 private:
  std::vector<PItemIDList> FItems;
  size_t FAt = 0;
};

// These values index kStates and kTitles below and arrive as the column number in CompareIDs, so a
// new or moved column needs both tables changed with it. colCount has to stay last, as it is the
// bound both lookups check.
enum TColumn : uint32_t { colName, colSize, colType, colModified, colCount };

class TShellFolder final : public IShellFolder2_NRC {
 public:
  explicit TShellFolder(TFolder folder) : FFolder(std::move(folder)) {}

  // Gives a new object over a copy of the folder. IShellFolder_NRC::Clone depends on this: handing
  // out the same object would break its promise of an independent one.
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override {
    if (iid != TInterfaceId::Unknown && iid != TInterfaceId::ShellFolder && iid != TInterfaceId::ShellFolder2)
      return E_NOINTERFACE;
    obj = std::make_unique<TShellFolder>(FFolder);
    return S_OK;
  }
  HRESULT ParseDisplayName(QWidget*, const QString& displayName, uint32_t* chEaten, PItemIDList& pidl,
                           uint32_t* attributes) override {
    const HRESULT hr = FFolder.ParseName(displayName, pidl);
    if (SUCCEEDED(hr)) {
      if (chEaten) *chEaten = uint32_t(displayName.size());
      // A zero mask asks for nothing and saves the lookup. A failed lookup doesn't fail the parse,
      // since the item list is already valid.
      if (attributes && *attributes) FFolder.Attributes(pidl, *attributes);
    }
    return hr;
  }
  HRESULT EnumObjects(QWidget*, uint32_t flags, std::unique_ptr<IEnumIDList_NRC>& enumIdList) override {
    std::vector<PItemIDList> items;
    const HRESULT hr = FFolder.Enumerate(flags, items);
    if (FAILED(hr)) return hr;
    enumIdList = std::make_unique<TEnumIdList>(std::move(items));
    return S_OK;
  }
  // The interface is checked before the folder is bound, so an unsupported request costs no
  // lookup. On failure out keeps what it held.
  HRESULT BindToObject(const PItemIDList& pidl, TInterfaceId riid, std::unique_ptr<IUnknown_NRC>& out) override {
    if (riid != TInterfaceId::ShellFolder && riid != TInterfaceId::ShellFolder2) return E_NOINTERFACE;
    TFolder folder;
    const HRESULT hr = FFolder.BindToFolder(pidl, folder);
    if (SUCCEEDED(hr)) out = std::make_unique<TShellFolder>(std::move(folder));
    return hr;
  }
  HRESULT BindToStorage(const PItemIDList&, TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override {
    return E_NOTIMPL;
  }
  // The low 16 bits of lparam are the column, so 0 sorts by name; anything in the higher bits is
  // dropped and has no effect on the order.
  HRESULT CompareIDs(intptr_t lparam, const PItemIDList& pidl1, const PItemIDList& pidl2) override {
    const int column = int(lparam & 0xFFFF);
    // The type column orders by the type names it shows ("File" among "ABC File" and "TXT File", a
    // volume's kind); folders stay first and equal types go by name, as in the other columns.
    shellns::TItemFacts facts1, facts2;
    if (column == colType && pidl1.ItemCount() == 1 && pidl2.ItemCount() == 1 &&
        SUCCEEDED(FFolder.Facts(pidl1, facts1)) && SUCCEEDED(FFolder.Facts(pidl2, facts2))) {
      if (facts1.IsDirectory != facts2.IsDirectory) return shellns::CompareResult(facts1.IsDirectory ? -1 : 1);
      if (const int c = QString::compare(TypeNameOf(facts1), TypeNameOf(facts2), Qt::CaseInsensitive))
        return shellns::CompareResult(c);
      return FFolder.Compare(colName, pidl1, pidl2);
    }
    // The type column also ends up here when a list has several items or the facts of either item
    // can't be read.
    return FFolder.Compare(column, pidl1, pidl2);
  }
  HRESULT CreateViewObject(QWidget*, TInterfaceId riid, std::unique_ptr<IUnknown_NRC>& out) override {
    // No view objects: the folder answers its details itself (IShellFolder2).
    return E_NOINTERFACE;
  }
  // Returns the attributes that all the items share, among those asked for. If bits 110 are asked
  // for and two items answer 110 and 010, the result is 010.
  HRESULT GetAttributesOf(uint32_t cidl, const PItemIDList* pidl, uint32_t& rgfInOut) override {
    if (cidl == 0) {
      // The folder itself is asked to drop what it has cached.
      if (rgfInOut & shellns::SFGAO_VALIDATE) FFolder.Validate();
      return S_OK;
    }
    uint32_t common = rgfInOut;
    for (uint32_t i = 0; i < cidl; ++i) {
      uint32_t mask = rgfInOut;
      const HRESULT hr = FFolder.Attributes(pidl[i], mask);
      // One failing item clears the whole answer, so the caller can't act on attributes confirmed
      // for only some of the items.
      if (FAILED(hr)) {
        rgfInOut = 0;
        return hr;
      }
      common &= mask;
    }
    rgfInOut = common;
    return S_OK;
  }
  // Context menus of file-system items, and the drop target of one file-system folder.
  HRESULT GetUIObjectOf(QWidget*, uint32_t cidl, const PItemIDList* pidl, TInterfaceId riid,
                        std::unique_ptr<IUnknown_NRC>& out) override {
    if (cidl == 0 || (riid != TInterfaceId::ContextMenu && riid != TInterfaceId::DropTarget)) return E_NOINTERFACE;
    if (riid == TInterfaceId::DropTarget && cidl != 1) return E_NOINTERFACE;
    std::vector<QByteArray> paths;
    std::vector<bool> folders;
    for (uint32_t i = 0; i < cidl; ++i) {
      QByteArray path;
      shellns::TItemFacts facts;
      // One item without a file-system path or readable facts refuses the whole request. That
      // keeps paths and folders the same length, with index i meaning the same item in both.
      if (!shellns::IdListToPath(FFolder.IdList().Append(pidl[i]), path) || FAILED(FFolder.Facts(pidl[i], facts)))
        return E_NOINTERFACE;
      paths.push_back(path);
      folders.push_back(facts.IsDirectory);
    }
    if (riid == TInterfaceId::DropTarget) {
      // Only a folder that can take files: writable, on a writable volume.
      uint32_t mask = shellns::SFGAO_DROPTARGET;
      // Attributes narrows mask to the bits the folder has, so a successful call that leaves zero
      // also means it takes no drops.
      if (!folders[0] || FAILED(FFolder.Attributes(pidl[0], mask)) || !mask) return E_NOINTERFACE;
      out = std::make_unique<TFolderDropTarget>(shellns::DecodeFileName(paths[0]));
    } else {
      out = std::make_unique<TShellContextMenu>(FFolder.Path(), std::move(paths), std::move(folders));
    }
    return S_OK;
  }
  HRESULT GetDisplayNameOf(const PItemIDList& pidl, uint32_t flags, TStrRet& name) override {
    QString text;
    const HRESULT hr = FFolder.DisplayName(pidl, flags, text);
    if (FAILED(hr)) return hr;
    name = {};
    name.uType = STRRET_WSTR;
    name.pOleStr = text;
    return S_OK;
  }
  HRESULT SetNameOf(QWidget*, const PItemIDList& pidl, const QString& name, uint32_t, PItemIDList* pidlOut) override {
    PItemIDList renamed;
    const HRESULT hr = FFolder.SetName(pidl, name, renamed);
    // Written on failure as well, so the returned code has to be checked before the new list is
    // used.
    if (pidlOut) *pidlOut = renamed;
    return hr;
  }
  HRESULT GetDefaultColumnState(uint32_t iColumn, uint32_t& csFlags) override {
    static constexpr uint32_t kStates[] = {SHCOLSTATE_TYPE_STR, SHCOLSTATE_TYPE_INT, SHCOLSTATE_TYPE_STR,
                                           SHCOLSTATE_TYPE_DATE};
    if (iColumn >= colCount) return E_INVALIDARG;
    csFlags = kStates[iColumn] | SHCOLSTATE_ONBYDEFAULT;
    return S_OK;
  }
  // A null pidl asks for the column's title, any other for the item's text; alignment and width
  // are filled in either way. A cell with nothing to show, such as a folder's size or an invalid
  // modification time, stays empty and still returns S_OK.
  HRESULT GetDetailsOf(const PItemIDList* pidl, uint32_t iColumn, TShColInfo& sd) override {
    if (iColumn >= colCount) return E_INVALIDARG;
    sd = {};
    sd.justify = iColumn == colSize ? 1 : 0;
    sd.width = iColumn == colName ? 30 : iColumn == colModified ? 18 : 12;
    if (!pidl) {
      static constexpr TShellString kTitles[] = {TShellString::ColumnName, TShellString::ColumnSize,
                                                 TShellString::ColumnType, TShellString::ColumnModified};
      sd.text.pOleStr = ShellString(kTitles[iColumn]);
      return S_OK;
    }
    if (iColumn == colName) return FFolder.DisplayName(*pidl, shellns::SHGDN_INFOLDER, sd.text.pOleStr);
    shellns::TItemFacts facts;
    const HRESULT hr = FFolder.Facts(*pidl, facts);
    if (FAILED(hr)) return hr;
    if (iColumn == colSize) {
      if (!facts.IsDirectory) sd.text.pOleStr = FormatSizeKB(facts.Size);
    } else if (iColumn == colType) {
      sd.text.pOleStr = TypeNameOf(facts);
    } else if (facts.Modified.isValid()) {
      sd.text.pOleStr = QLocale().toString(facts.Modified.toLocalTime(), QLocale::ShortFormat);
    }
    return S_OK;
  }

 private:
  TFolder FFolder;
};

}  // namespace

// Goes through QueryInterface because only the concrete folder knows how to copy itself. Returns
// null when the object doesn't answer as a folder.
std::unique_ptr<IShellFolder_NRC> IShellFolder_NRC::Clone() {
  std::unique_ptr<IUnknown_NRC> obj;
  if (FAILED(QueryInterface(TInterfaceId::ShellFolder, obj))) return nullptr;
  return InterfaceCast<IShellFolder_NRC>(std::move(obj));
}

// The kind is tested before IsDirectory, otherwise a volume that is also marked as a directory
// would read as a plain folder.
QString TypeNameOf(const shellns::TItemFacts& facts) {
  if (facts.Kind == shellns::TItemKind::Computer) return ShellString(TShellString::SystemFolder);
  if (facts.Kind == shellns::TItemKind::Mount) {
    switch (facts.Volume.Type) {
      case shellns::TDriveType::Removable: return ShellString(TShellString::RemovableDisk);
      case shellns::TDriveType::Remote: return ShellString(TShellString::NetworkDrive);
      case shellns::TDriveType::CDRom: return ShellString(TShellString::CDDrive);
      case shellns::TDriveType::RamDisk: return ShellString(TShellString::RamDisk);
      // Volume types not listed above are called local disks too.
      default: return ShellString(TShellString::LocalDisk);
    }
  }
  if (facts.IsDirectory) return ShellString(TShellString::FileFolder);
  // Without a slash lastIndexOf gives -1, and slash + 1 then takes the path from its first byte.
  const qsizetype slash = facts.Path.lastIndexOf('/');
  const QByteArray leaf = facts.Path.mid(slash + 1);
  const qsizetype dot = leaf.lastIndexOf('.');
  // A leading dot is part of the name and a trailing one has no extension after it, so ".profile",
  // "notes." and "README" all get the plain file type. "a.tar.gz" goes on with "GZ", as only the
  // last dot counts.
  if (dot <= 0 || dot + 1 == leaf.size()) return ShellString(TShellString::FileType);
  return ShellString(TShellString::FileOfType).arg(shellns::DisplayFileName(leaf.mid(dot + 1)).toUpper());
}

QString FormatSizeKB(int64_t bytes) {
  // Testing the remainder rounds up without adding 1023 first, which could overflow near the top
  // of int64_t: 2049 bytes give 2 with remainder 1, so 3.
  const int64_t kb = bytes / 1024 + (bytes % 1024 ? 1 : 0);
  QLocale locale;
  // Qt's C locale omits group separators unless its options are reset, so without this line large
  // sizes would lose them there.
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  QString text = ShellString(TShellString::SizeKB);
  return text.replace(QLatin1String("%s"), locale.toString(qlonglong(kb)));
}

HRESULT SHGetDesktopFolder(std::unique_ptr<IShellFolder_NRC>& folder) {
  folder = std::make_unique<TShellFolder>(TFolder::Desktop());
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(QWidget*, int csidl, PItemIDList& pidl) {
  return shellns::SpecialFolderIdList(csidl, pidl);
}

// path is emptied on failure, so no earlier value is left in it.
bool SHGetPathFromIDList(const PItemIDList& pidl, QString& path) {
  QByteArray bytes;
  const bool ok = shellns::IdListToPath(pidl.IsNone() ? PItemIDList::Empty() : pidl, bytes);
  path = ok ? shellns::DecodeFileName(bytes) : QString();
  return ok;
}

// Writes only the fields that flags ask for and leaves the others as they were. When it returns
// false, info is untouched.
bool SHGetFileInfo(const PItemIDList& pidl, uint32_t flags, TShFileInfo& info) {
  const PItemIDList list = pidl.IsNone() ? PItemIDList::Empty() : pidl;
  shellns::TItemFacts facts;
  // The Desktop has no parent that could report on it, so its facts are made up as those of a
  // plain folder, which also gives it the folder type name.
  if (list.IsEmpty()) {
    facts.Kind = shellns::TItemKind::Folder;
    facts.IsDirectory = true;
  } else {
    shellns::TFolder parent;
    // Facts are asked of the containing folder, so the list is split into everything but the last
    // item, and that item. For a single item the first part is the empty list, the Desktop.
    if (FAILED(TFolder::Bind(list.First(list.ItemCount() - 1), parent)) || FAILED(parent.Facts(list.Last(), facts)))
      return false;
  }
  if (flags & SHGFI_TYPENAME) info.szTypeName = TypeNameOf(facts);
  if (flags & SHGFI_SYSICONINDEX) {
    TSystemIcon icon = TSystemIcon::File;
    if (list.IsEmpty()) {
      icon = TSystemIcon::Desktop;
    } else {
      switch (facts.Kind) {
        case shellns::TItemKind::Computer: icon = TSystemIcon::Computer; break;
        case shellns::TItemKind::Home: icon = TSystemIcon::Home; break;
        case shellns::TItemKind::Mount:
          icon = facts.Volume.Type == shellns::TDriveType::Removable ? TSystemIcon::RemovableDrive
                 : facts.Volume.Type == shellns::TDriveType::Remote  ? TSystemIcon::NetworkDrive
                 : facts.Volume.Type == shellns::TDriveType::CDRom   ? TSystemIcon::CDDrive
                                                                     : TSystemIcon::Drive;
          break;
        default:
          // SHGFI_OPENICON makes a difference only here: the Desktop, Computer, Home and volumes
          // have one image for both states.
          icon = facts.IsDirectory ? ((flags & SHGFI_OPENICON) ? TSystemIcon::FolderOpen : TSystemIcon::Folder)
                                   : TSystemIcon::File;
      }
    }
    info.iIcon = int(icon);
  }
  return true;
}

}  // namespace tavrino::rz
