/*
 * Turns item ID lists into folders, paths, display names and icon indexes, and keeps sorted
 * collections of such lists. Absolute lists are resolved from the Desktop folder, so a typical
 * function fetches that folder first and then binds, parses or compares through it. Two states
 * recur and mean different things: a list that is none, and an empty list, which stands for the
 * Desktop itself. Display names pass from GetPidlDisplayName through DisplayNameFlags to the
 * folder and back through StrRetToString. The two image lists are built on first request and
 * shared afterwards.
 */
#include "controls/shell/shellutils.h"

#include <QFileIconProvider>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>

#include "controls/base/imagelist.h"
#include "controls/shell/shellapi.h"
#include "controls/shell/shellstrings.h"

namespace tavrino::rz {

EShellError::EShellError(uint32_t code) : EControlError(shellns::SysErrorMessage(code)), ErrorCode(code) {}

void RaiseSysError(uint32_t code) { throw EShellError(code); }

// E_ABORT makes this return normally, so a caller that must know whether the command was carried
// out has to look at hr itself.
void RaiseIfFailed(HRESULT hr) {
  if (FAILED(hr) && hr != shellns::E_ABORT) RaiseSysError(uint32_t(hr));
}

// Only the bare file name matches, in any case of letters; a name with a directory in front gives
// false and leaves version as it was.
bool GetFileVersionNumbers(const QString& fileName, TFileVersion& version) {
  if (fileName.compare(QLatin1String("comctl32.dll"), Qt::CaseInsensitive) == 0) {
    version = ComCtlVersion;
    return true;
  }
  if (fileName.compare(QLatin1String("shell32.dll"), Qt::CaseInsensitive) == 0) {
    version = ShellVersion;
    return true;
  }
  return false;
}

int PidlSize(const PItemIDList& pidl) { return pidl.Size(); }

PItemIDList CopyPidl(const PItemIDList& pidl) { return pidl.IsNone() ? PItemIDList::Empty() : pidl; }

PItemIDList ConcatPidls(const PItemIDList& pidl1, const PItemIDList& pidl2) { return pidl1.Append(pidl2); }

int ComparePidls(const PItemIDList& pidl1, const PItemIDList& pidl2) {
  // The answer is -1 whichever side is missing, so swapping the arguments does not change the
  // sign. With a missing or empty list the result tells equal from different, not which comes
  // first.
  if (pidl1.IsNone() || pidl2.IsNone()) return pidl1.IsNone() && pidl2.IsNone() ? 0 : -1;
  if (pidl1.IsEmpty() || pidl2.IsEmpty()) return pidl1.IsEmpty() && pidl2.IsEmpty() ? 0 : -1;
  std::unique_ptr<IShellFolder_NRC> desktop;
  // INT_MAX is not 0, so a caller testing for equality, such as PidlToCSIDL, takes a failed
  // comparison as different.
  if (FAILED(SHGetDesktopFolder(desktop))) return INT_MAX;
  const HRESULT hr = desktop->CompareIDs(0, pidl1, pidl2);
  return SUCCEEDED(hr) ? shellns::CompareOrder(hr) : INT_MAX;
}

// On failure folder keeps what it held, because it is assigned only after the bind has succeeded.
HRESULT BindToShellFolder(const PItemIDList& pidl, std::unique_ptr<IShellFolder_NRC>& folder) {
  std::unique_ptr<IShellFolder_NRC> desktop;
  const HRESULT hr = SHGetDesktopFolder(desktop);
  if (FAILED(hr)) return hr;
  // The Desktop is the root that other folders are bound from, so it is handed over itself instead
  // of being bound to.
  if (pidl.IsNoneOrEmpty()) {
    folder = std::move(desktop);
    return S_OK;
  }
  std::unique_ptr<IUnknown_NRC> obj;
  const HRESULT bound = desktop->BindToObject(pidl, TInterfaceId::ShellFolder, obj);
  if (SUCCEEDED(bound)) folder = InterfaceCast<IShellFolder_NRC>(std::move(obj));
  return bound;
}

HRESULT PathToPidl(const QString& path, PItemIDList& pidl) {
  // Cleared before anything can fail, so an early return does not leave the caller with its
  // previous list.
  pidl = {};
  std::unique_ptr<IShellFolder_NRC> desktop;
  const HRESULT hr = SHGetDesktopFolder(desktop);
  if (FAILED(hr)) return hr;
  uint32_t attributes = 0;
  return desktop->ParseDisplayName(nullptr, path, nullptr, pidl, &attributes);
}

QString PidlToPath(const PItemIDList& pidl) {
  QString path;
  // The call's result is not tested: path starts empty, and whatever the call has put there is the
  // answer.
  SHGetPathFromIDList(pidl, path);
  return path;
}

HRESULT GetSpecialFolderPidl(QWidget* owner, int csidl, PItemIDList& pidl) {
  // Only the low seven bits choose the folder, so flag bits above them are dropped: 0x801A becomes
  // 0x1A, which is 26, csidlAppData.
  return SHGetSpecialFolderLocation(owner, csidl & 0x7F, pidl);
}

QString GetSpecialFolderPath(QWidget* owner, int csidl) {
  PItemIDList pidl;
  if (FAILED(SHGetSpecialFolderLocation(owner, csidl, pidl))) return {};
  return PidlToPath(pidl);
}

TCSIDL PidlToCSIDL(const PItemIDList& pidl) {
  // Numbers are tried upwards, so when two special folders lead to the same item the lower one is
  // returned. A folder that cannot be located is skipped. A list that matches nothing costs a
  // lookup for each number from 0 to 50.
  for (int csidl = 0; csidl <= int(csidlNone); ++csidl) {
    PItemIDList location;
    if (SUCCEEDED(GetSpecialFolderPidl(nullptr, csidl, location)) && ComparePidls(location, pidl) == 0)
      return TCSIDL(csidl);
  }
  return csidlNone;
}

uint32_t DisplayNameFlags(int kind) {
  static constexpr uint32_t kFlags[] = {shellns::SHGDN_NORMAL, shellns::SHGDN_INFOLDER, shellns::SHGDN_FORPARSING,
                                        shellns::SHGDN_INFOLDER | shellns::SHGDN_FOREDITING};
  // A kind outside 0..3 falls back to the normal name instead of reading past the table.
  return kind >= 0 && kind < 4 ? kFlags[kind] : shellns::SHGDN_NORMAL;
}

// Name is written only when a text is found: an unknown type, a missing list or an offset at or
// past the list's size leaves it unchanged. GetPidlDisplayName clears it beforehand for that
// reason.
void StrRetToString(const PItemIDList* pidl, const TStrRet& strRet, QString& name) {
  switch (strRet.uType) {
    case STRRET_WSTR: name = strRet.pOleStr; break;
    // Here the text lies inside the ID list itself, uOffset bytes from its start, so pidl must be
    // the list the folder was asked about. Offset 6 in a 40-byte list leaves 34 bytes to search,
    // and the name ends at the first NUL among them or at the end of the list.
    case STRRET_OFFSET:
      if (pidl && int(strRet.uOffset) < pidl->Size()) {
        const QByteArrayView bytes = pidl->Bytes().sliced(strRet.uOffset);
        name = QString::fromUtf8(bytes.first(qstrnlen(bytes.data(), size_t(bytes.size()))));
      }
      break;
    case STRRET_CSTR: {
      // A fixed buffer: the text ends at its first NUL, and the buffer holds no more than 261 bytes.
      const QByteArrayView bytes = QByteArrayView(strRet.cStr).first(std::min<qsizetype>(strRet.cStr.size(), 261));
      name = QString::fromUtf8(bytes.first(qstrnlen(bytes.data(), size_t(bytes.size()))));
      break;
    }
    default: break;
  }
}

void GetPidlDisplayName(IShellFolder_NRC* folder, const PItemIDList& pidl, int kind, QString& name) {
  // Declared outside the test because folder may borrow its pointer until the function returns.
  std::unique_ptr<IShellFolder_NRC> desktop;
  if (!folder) {
    if (FAILED(SHGetDesktopFolder(desktop))) return;
    folder = desktop.get();
  }
  name.clear();
  TStrRet strRet;
  if (FAILED(folder->GetDisplayNameOf(pidl, DisplayNameFlags(kind), strRet))) {
    // A refused request is made once more with the result type preset to STRRET_CSTR. The
    // structure is reset first so nothing from the failed call carries over.
    strRet = {};
    strRet.uType = STRRET_CSTR;
    if (FAILED(folder->GetDisplayNameOf(pidl, DisplayNameFlags(kind), strRet))) return;
  }
  StrRetToString(&pidl, strRet, name);
}

QString GetAbsPidlDisplayName(const PItemIDList& pidl) {
  QString name;
  std::unique_ptr<IShellFolder_NRC> desktop;
  if (FAILED(SHGetDesktopFolder(desktop))) return name;
  const TRzIdListArray array(pidl);
  // An item is named by its direct parent. With three items the first two are bound as the folder
  // and Item(2) is named in it; with one item or none the Desktop is the parent and no bind is
  // needed.
  if (array.ItemCount() > 1) {
    std::unique_ptr<IUnknown_NRC> obj;
    const HRESULT hr = desktop->BindToObject(array.GoUp(1), TInterfaceId::ShellFolder, obj);
    // A parent that cannot be bound raises an exception, E_ABORT included, whereas a missing
    // Desktop folder above gives an empty name.
    if (FAILED(hr)) RaiseSysError(uint32_t(hr));
    const auto parent = InterfaceCast<IShellFolder_NRC>(std::move(obj));
    GetPidlDisplayName(parent.get(), array.Item(array.ItemCount() - 1), 1, name);
  } else {
    GetPidlDisplayName(desktop.get(), pidl.IsNone() ? PItemIDList::Empty() : pidl, 1, name);
  }
  return name;
}

int GetPidlIconIndex(const PItemIDList& pidl, uint32_t flags) {
  TShFileInfo info;
  // SHGFI_PIDL makes the call take the first argument as an ID list and not as a path. The 0
  // returned on failure is also a valid index, so callers cannot tell the two apart.
  if (!SHGetFileInfo(pidl, flags | SHGFI_SYSICONINDEX | SHGFI_PIDL, info)) return 0;
  return info.iIcon;
}

namespace {

// A plain picture for an image the icon theme does not have (no theme in a headless session).
QImage FallbackIcon(TSystemIcon icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Shapes are laid out on a 16 x 16 grid and scaled: at size 32 the unit is 2, so the 13 x 9
  // folder body becomes 26 x 18. The half coordinates let the one-unit outline cover whole pixels
  // at size 16.
  const qreal u = size / 16.0;
  p.scale(u, u);
  p.setPen(QColor(80, 80, 80));
  switch (icon) {
    case TSystemIcon::Folder:
    case TSystemIcon::FolderOpen:
    case TSystemIcon::Home:
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawRect(QRectF(1.5, 2.5, 5, 2));
      if (icon == TSystemIcon::Home) p.fillRect(QRectF(6, 8, 4, 5), QColor(160, 60, 40));
      break;
    case TSystemIcon::Computer:
    case TSystemIcon::Desktop:
      p.setBrush(QColor(90, 140, 210));
      p.drawRect(QRectF(1.5, 2.5, 13, 9));
      p.fillRect(QRectF(5, 12, 6, 2), QColor(80, 80, 80));
      break;
    case TSystemIcon::Drive:
    case TSystemIcon::RemovableDrive:
    case TSystemIcon::NetworkDrive:
    case TSystemIcon::CDDrive:
      p.setBrush(icon == TSystemIcon::RemovableDrive ? QColor(120, 190, 120)
                 : icon == TSystemIcon::NetworkDrive ? QColor(150, 150, 220)
                                                     : QColor(190, 190, 190));
      p.drawRect(QRectF(1.5, 5.5, 13, 6));
      p.fillRect(QRectF(11, 8, 2, 1.5), QColor(40, 200, 40));
      break;
    case TSystemIcon::LinkOverlay:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(0.5, 9.5, 6, 6));
      p.drawLine(QPointF(2, 14), QPointF(5, 11));
      break;
    default:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      break;
  }
  return image;
}

QImage ProviderIcon(TSystemIcon icon, int size) {
  // Local, so the provider is created on the first call and not during static initialization,
  // before the application object exists.
  static QFileIconProvider provider;
  QIcon qicon;
  switch (icon) {
    case TSystemIcon::Folder:
    case TSystemIcon::FolderOpen:
    case TSystemIcon::Home: qicon = provider.icon(QAbstractFileIconProvider::Folder); break;
    case TSystemIcon::Computer: qicon = provider.icon(QAbstractFileIconProvider::Computer); break;
    case TSystemIcon::Desktop: qicon = provider.icon(QAbstractFileIconProvider::Desktop); break;
    case TSystemIcon::Drive:
    case TSystemIcon::RemovableDrive:
    case TSystemIcon::CDDrive: qicon = provider.icon(QAbstractFileIconProvider::Drive); break;
    case TSystemIcon::NetworkDrive: qicon = provider.icon(QAbstractFileIconProvider::Network); break;
    case TSystemIcon::File: qicon = provider.icon(QAbstractFileIconProvider::File); break;
    default: break;
  }
  // QIcon may give a smaller pixmap than asked for. A picture that is not exactly size x size is
  // replaced by the drawn one, since the list's cells have a fixed size.
  const QImage image = qicon.isNull() ? QImage() : qicon.pixmap(size, size).toImage();
  return image.isNull() || image.size() != QSize(size, size) ? FallbackIcon(icon, size)
                                                             : image.convertToFormat(QImage::Format_ARGB32);
}

TCustomImageList* MakeSystemList(int size) {
  auto* list = new TCustomImageList(size, size);
  list->BeginUpdate();
  // Images go in by enum order, so a TSystemIcon ordinal doubles as its image index; the Overlay
  // call below depends on that.
  for (int i = 0; i < int(TSystemIcon::Count); ++i) list->Add(ProviderIcon(TSystemIcon(i), size));
  list->Overlay(int(TSystemIcon::LinkOverlay), 1);
  list->EndUpdate();
  return list;
}

}  // namespace

TCustomImageList* GetSystemImageList(int size) {
  // Shared by every control and never freed, like the system's own lists.
  static TCustomImageList* small = nullptr;
  static TCustomImageList* large = nullptr;
  // A reference to the static pointer, so the assignment below fills the shared slot. Size 0
  // selects 16-pixel images and any other value 32-pixel ones. Building a list creates pixmaps, so
  // the first call belongs on the GUI thread.
  TCustomImageList*& list = size == 0 ? small : large;
  if (!list) list = MakeSystemList(size == 0 ? 16 : 32);
  return list;
}

void InstallShellOverlays() {
  GetSystemImageList(0);
  GetSystemImageList(1);
}

PItemIDList TRzIdListArray::GoUp(int items) const {
  if (FPidl.IsNone()) return {};
  return FPidl.First(ItemCount() - items);
}

PItemIDList TRzIdListArray::Item(int index) const {
  if (FPidl.IsNone() || index < 0) return {};
  if (ItemCount() == 0) return index == 0 ? PItemIDList::Empty() : PItemIDList();
  return FPidl.ItemAt(index);
}

int ComparePidlBytes(const PItemIDList& a, const PItemIDList& b) {
  const QByteArrayView ba = a.Bytes(), bb = b.Bytes();
  const qsizetype n = std::min(ba.size(), bb.size());
  // Bytes are compared unsigned: 0x80 against 0x01 gives 127 and sorts after it, where a signed
  // char would make it -128 and sort it before.
  for (qsizetype i = 0; i < n; ++i)
    if (ba[i] != bb[i]) return int(uint8_t(ba[i])) - int(uint8_t(bb[i]));
  return int(ba.size() - bb.size());
}

// The order depends on the current folder. SetShellFolder does not reorder the entries, so on a
// sorted list it must be followed by Sort, or Find searches by an order the entries do not have.
int TRzPidlList::Compare(const PItemIDList& a, const PItemIDList& b) const {
  if (FShellFolder) return shellns::CompareOrder(FShellFolder->CompareIDs(0, a, b));
  return ComparePidlBytes(a, b);
}

// Binary search that needs entries ordered by Compare; when nothing matches, index is where the
// list should go. Take A B B B C and look for B: the first probe hits position 2. With dupAccept
// the search goes on to the left and ends at 1, the first B; otherwise setting lo to mid ends the
// loop at 2.
bool TRzPidlList::Find(const PItemIDList& pidl, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = Compare(FList[size_t(mid)].Pidl, pidl);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TRzPidlList::IndexOf(const PItemIDList& pidl) const {
  if (FSorted) {
    int index;
    return Find(pidl, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(FList[size_t(i)].Pidl, pidl) == 0) return i;
  return -1;
}

int TRzPidlList::AddObject(const PItemIDList& pidl, void* object) {
  // An unsorted list appends without looking at the duplicates setting.
  if (!FSorted) {
    FList.push_back({pidl, object});
    return Count() - 1;
  }
  int index;
  if (Find(pidl, index)) {
    // The existing entry keeps its own object; the one passed in is not stored, so it stays the
    // caller's to deal with.
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EControlError(ShellString(TShellString::DuplicatePidl));
  }
  InsertObject(index, pidl, object);
  return index;
}

// Index may equal Count, which appends. The position is not checked against the sort order, so on
// a sorted list a wrong one breaks the searches in Find; AddObject passes the index Find gave it.
void TRzPidlList::InsertObject(int index, const PItemIDList& pidl, void* object) {
  if (index < 0 || index > Count())
    throw EControlError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
  FList.insert(FList.begin() + index, {pidl, object});
}

void TRzPidlList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EControlError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
  FList.erase(FList.begin() + index);
}

void TRzPidlList::Sort() {
  // Stable, so entries that compare equal keep their relative order.
  std::stable_sort(FList.begin(), FList.end(), [this](const Entry& a, const Entry& b) { return Compare(a.Pidl, b.Pidl) < 0; });
}

void TRzPidlList::SetSorted(bool value) {
  // Sorting happens only on the change from unsorted to sorted; setting true again does not
  // reorder, and setting false leaves the entries as they are.
  if (value && !FSorted) Sort();
  FSorted = value;
}

}  // namespace tavrino::rz
