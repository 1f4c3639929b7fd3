/*
 * Translates between item lists, file-system paths and the facts shown for an item, and lets
 * TFolder bind, list, describe, rename, sort and parse items. A list is walked item by item:
 * Resolve starts from a Position and calls Step for each payload, and queries then work on the
 * Position it returns. In the other direction MountOf picks the volume and ComponentsToList
 * appends one item per path component. The volume list is the state shared by these calls; it is
 * filled by the first Mounts() after a start or an InvalidateMounts(). Outcomes are reported as
 * HRESULT values, mostly converted from errno.
 */
#include "platform/shellns/shellnamespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <QCoreApplication>

#include "platform/shellns/filenames.h"

namespace tavrino::shellns {
namespace {

// Valid is kept apart from the vector because an empty vector could not tell "not read yet" from
// "forgotten", and forgetting leaves the old entries in place.
struct MountCache {
  std::vector<TShellMount> Mounts;
  bool Valid = false;
};

MountCache& Cache() {
  static MountCache cache;
  return cache;
}

// An empty name gives a payload of the kind byte alone, the form Step demands for Computer and
// Home. A folder "abc" becomes the four bytes 04 61 62 63.
TItemIDList MakeItem(TItemKind kind, QByteArrayView name) {
  QByteArray payload;
  payload.reserve(name.size() + 1);
  payload.append(char(kind)).append(name);
  return TItemIDList::FromPayload(payload);
}

// Guards both directions, lists being resolved and names being typed. Without the checks for "/",
// "." and ".." a single item could lead out of its parent folder, and a zero byte would cut the
// path short in the system calls.
bool ValidName(QByteArrayView name) {
  return !name.isEmpty() && name.size() <= kMaxNameBytes && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\0');
}

// One place in the namespace.
struct Position {
  enum Where { Desktop, Computer, FileSystem } Where = Desktop;
  // Stays Folder for the Desktop, so Where has to be tested before Kind.
  TItemKind Kind = TItemKind::Folder;  // for FileSystem: Home, Mount, Folder or File
  // Empty for Computer, and for the Desktop when no desktop folder is configured; callers test for
  // that before any system call.
  QByteArray Path;
};

QByteArray DesktopDir() { return ShellEnvironment().XdgDir(TXdgFolder::Desktop); }

// Moves one level down from a position, or gives nothing when the payload does not fit there. It
// works on the bytes alone and leaves the disk untouched, so a result may name an item that does
// not exist. The payload must hold at least the kind byte.
std::optional<Position> Step(const Position& from, QByteArrayView payload) {
  // The cast accepts any byte; an unknown kind then fails every test below and ends as nullopt.
  const auto kind = TItemKind(uint8_t(payload[0]));
  const QByteArrayView name = payload.sliced(1);
  const bool fsItem = (kind == TItemKind::Folder || kind == TItemKind::File) && ValidName(name);
  switch (from.Where) {
    case Position::Desktop: {
      if (kind == TItemKind::Computer && name.isEmpty()) return Position{Position::Computer, kind, {}};
      if (kind == TItemKind::Home && name.isEmpty()) {
        const QByteArray home = ShellEnvironment().HomeDir();
        if (home.isEmpty()) return std::nullopt;
        return Position{Position::FileSystem, kind, home};
      }
      // Whatever is neither Computer nor Home is taken as an entry of the desktop folder, so a
      // Mount directly on the Desktop is refused here.
      const QByteArray desktop = DesktopDir();
      if (!fsItem || desktop.isEmpty()) return std::nullopt;
      return Position{Position::FileSystem, kind, JoinPath(desktop, name)};
    }
    case Position::Computer: {
      if (kind != TItemKind::Mount) return std::nullopt;
      const auto clean = CleanAbsolutePath(name);
      // Only the cleaned spelling is accepted, which keeps one list per volume. The volume list
      // itself is not consulted, so a list kept from earlier still resolves after its volume is
      // gone.
      if (!clean || *clean != name) return std::nullopt;
      return Position{Position::FileSystem, kind, name.toByteArray()};
    }
    case Position::FileSystem: {
      // A file has nothing below it, and under a file-system folder only Folder and File items can
      // occur.
      if (from.Kind == TItemKind::File || !fsItem) return std::nullopt;
      QByteArray path = JoinPath(from.Path, name);
      if (path.size() > kMaxPathBytes) return std::nullopt;
      return Position{Position::FileSystem, kind, std::move(path)};
    }
  }
  return std::nullopt;
}

// One misplaced item fails the whole walk. An empty list returns the start itself, which is how
// callers ask about a folder rather than something in it; a None list is an error. From the
// Desktop, the items Computer, Mount "/mnt" and Folder "a" lead to "/mnt/a".
std::optional<Position> Resolve(Position at, const TItemIDList& list) {
  if (list.IsNone()) return std::nullopt;
  const int count = list.ItemCount();
  for (int i = 0; i < count; ++i) {
    auto next = Step(at, list.Payload(i));
    if (!next) return std::nullopt;
    at = std::move(*next);
  }
  return at;
}

Position DesktopPosition() { return Position{Position::Desktop, TItemKind::Folder, DesktopDir()}; }

// The Desktop must be tested first: its Kind is Folder, so it would otherwise pass for an ordinary
// directory and its Computer and Home items would no longer resolve.
Position SelfOf(const TFolder& folder) {
  if (folder.IsDesktop()) return DesktopPosition();
  if (folder.IsComputer()) return Position{Position::Computer, TItemKind::Computer, {}};
  return Position{Position::FileSystem, folder.Kind(), folder.Path()};
}

// Follows symbolic links, so a link to a directory counts as one. Any failure of stat, a dangling
// link included, gives false.
bool IsDirectory(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Unknown counts as yes: a folder that cannot be read keeps its expand button.
bool HasSubfolder(const QByteArray& path) {
  DIR* dir = ::opendir(path.constData());
  if (!dir) return true;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // Some file systems leave the entry type unknown, and a link's type says nothing of its
    // target; just these two cases pay for an extra stat.
    if (e->d_type == DT_DIR ||
        ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDirectory(JoinPath(path, e->d_name)))) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// A zero time stands for unknown and becomes an invalid QDateTime. Otherwise nanoseconds are cut
// to milliseconds: 1 s and 500000000 ns give 1500.
QDateTime FromTimespec(const timespec& t) {
  if (t.tv_sec == 0 && t.tv_nsec == 0) return {};
  return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Computer, and a Desktop without a folder, have no path to examine and count as directories. For
// the rest lstat decides whether the item exists and is a link, while size, times and permissions
// come from the link's target.
HRESULT FactsOf(const Position& at, TItemFacts& facts) {
  facts = {};
  facts.Kind = at.Where == Position::Computer ? TItemKind::Computer : at.Kind;
  facts.Path = at.Path;
  if (at.Where == Position::Computer) {
    facts.IsDirectory = true;
    return S_OK;
  }
  if (at.Where == Position::Desktop && at.Path.isEmpty()) {
    facts.IsDirectory = true;
    return S_OK;
  }
  struct stat lst, st;
  if (::lstat(at.Path.constData(), &lst) != 0) return HResultFromErrno(errno);
  facts.IsLink = S_ISLNK(lst.st_mode);
  // A dangling link is a file of its own.
  if (::stat(at.Path.constData(), &st) != 0) st = lst;
  facts.IsDirectory = S_ISDIR(st.st_mode);
  // Set only when owner, group and others all lack write permission: mode 0444 counts, 0644 does
  // not. Whether the current user may write is a separate question, asked with access() in
  // AttributesOf.
  facts.WriteProtected = (st.st_mode & 0222) == 0;
  facts.Size = facts.IsDirectory ? 0 : qint64(st.st_size);
  facts.Modified = FromTimespec(st.st_mtim);
  // The returned mask has to be checked as well, since statx succeeds even where the file system
  // records no creation time; Created then stays invalid.
  struct statx sx;
  if (::statx(AT_FDCWD, at.Path.constData(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    facts.Created = QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000,
                                                   Qt::UTC);
  facts.Volume = MountOf(at.Path);
  return S_OK;
}

// Gathers every bit that holds and cuts the result down to mask at the end. If the facts cannot be
// read, hr carries the error and no bits are returned.
uint32_t AttributesOf(const Position& at, uint32_t mask, HRESULT& hr) {
  hr = S_OK;
  if (at.Where == Position::Computer)
    return (SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_CANLINK | SFGAO_HASPROPSHEET) & mask;
  if (at.Where == Position::Desktop) {
    return (SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER |
            (at.Path.isEmpty() || !IsDirectory(at.Path) ? 0 : SFGAO_FILESYSTEM)) &
           mask;
  }
  TItemFacts facts;
  hr = FactsOf(at, facts);
  if (FAILED(hr)) return 0;
  uint32_t a = SFGAO_FILESYSTEM;
  if (facts.IsDirectory) {
    a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGE;
    // The one bit that needs a directory scan, so it is worked out only when asked for.
    if ((mask & SFGAO_HASSUBFOLDER) && HasSubfolder(at.Path)) a |= SFGAO_HASSUBFOLDER;
  } else {
    a |= SFGAO_STREAM;
  }
  // Volumes and Home are fixed points of the namespace and never get the move, rename or delete
  // bits; ordinary files and folders do.
  switch (at.Kind) {
    case TItemKind::Mount:
      a |= SFGAO_CANLINK | SFGAO_HASPROPSHEET;
      if (facts.Volume.Type == TDriveType::Removable || facts.Volume.Type == TDriveType::CDRom) a |= SFGAO_REMOVABLE;
      break;
    case TItemKind::Home: a |= SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET; break;
    default: {
      a |= SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_HASPROPSHEET;
      // The first character of the last component decides on hidden: in "/home/u/.config" the last
      // slash is at 7 and the character at 8 is a dot.
      const qsizetype slash = at.Path.lastIndexOf('/');
      if (at.Path.at(slash + 1) == '.') a |= SFGAO_HIDDEN | SFGAO_GHOSTED;
      if (facts.IsLink || (!facts.IsDirectory && at.Path.endsWith(".desktop"))) a |= SFGAO_LINK;
      break;
    }
  }
  if (facts.Volume.Type == TDriveType::Remote) a |= SFGAO_ISSLOW;
  if (facts.Volume.ReadOnly || facts.WriteProtected) a |= SFGAO_READONLY;
  // Nothing on a read-only volume can be moved away, renamed or deleted.
  if (facts.Volume.ReadOnly) a &= ~(SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE);
  // Asks for the current user's right to write, which the mode bits alone do not tell.
  if (facts.IsDirectory && !facts.Volume.ReadOnly && ::access(at.Path.constData(), W_OK) == 0) a |= SFGAO_DROPTARGET;
  return a & mask;
}

// Falls back from the label to the last component of the mount point: an unlabelled "/media/usb"
// is called "usb".
QString VolumeName(const TShellMount& volume) {
  QString label = volume.Label;
  if (label.isEmpty()) {
    const qsizetype slash = volume.Path.lastIndexOf('/');
    // The root volume's name is a word of the interface, in its language.
    label = volume.Path == "/" ? QCoreApplication::translate("TShellNamespace", "File System")
                               : DisplayFileName(volume.Path.mid(slash + 1));
  }
  return label;
}

// The order of kinds in a sorted view. An unknown kind ranks with the files.
int KindRank(TItemKind kind) {
  switch (kind) {
    case TItemKind::Computer: return 0;
    case TItemKind::Home: return 1;
    case TItemKind::Mount: return 2;
    case TItemKind::Folder: return 3;
    default: return 4;
  }
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The common prefix decides first, then the length, so "ab" comes before "abc".
int CompareBytes(QByteArrayView a, QByteArrayView b) {
  const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
  return c ? Sign(c) : Sign(int(a.size() - b.size()));
}

// Names without regard to case, then byte for byte so that only equal names compare equal.
int CompareNames(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  qsizetype i = 0;
  for (; i < n; ++i) {
    const auto ca = uint8_t(a[i]), cb = uint8_t(b[i]);
    // The quick loop folds ASCII letters only. At the first other byte in either name the
    // comparison is left to Qt, which starts over with the whole decoded names.
    if (ca >= 0x80 || cb >= 0x80) break;
    const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca, lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
    if (la != lb) return la < lb ? -1 : 1;
  }
  if (i < n) {
    const int c = QString::compare(DisplayFileName(a), DisplayFileName(b), Qt::CaseInsensitive);
    if (c) return Sign(c);
  } else if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  // Reached when the names differ in case at most, or not at all. "Readme" and "readme" get this
  // far, and 'R' (0x52) puts the first one ahead of 'r' (0x72).
  return CompareBytes(a, b);
}

// Takes whole payloads, each with at least its kind byte. Among volumes "/" always comes first,
// and Mounts() relies on that when it looks for "/" at the front.
int CompareItems(QByteArrayView a, QByteArrayView b) {
  const auto ka = TItemKind(uint8_t(a[0])), kb = TItemKind(uint8_t(b[0]));
  if (KindRank(ka) != KindRank(kb)) return KindRank(ka) < KindRank(kb) ? -1 : 1;
  const QByteArrayView na = a.sliced(1), nb = b.sliced(1);
  if (ka == TItemKind::Mount) {
    if ((na == "/") != (nb == "/")) return na == "/" ? -1 : 1;
    return CompareBytes(na, nb);
  }
  return CompareNames(na, nb);
}

// Makes missing parents first by calling itself on the path up to the last slash; a slash at
// position 0 ends the recursion. The umask reduces the mode 0777.
bool MakePath(const QByteArray& path) {
  if (IsDirectory(path)) return true;
  const qsizetype slash = path.lastIndexOf('/');
  if (slash > 0 && !MakePath(path.left(slash))) return false;
  return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

// The items below a file-system folder for a relative path: each component must exist.
HRESULT ComponentsToList(const QByteArray& base, QByteArrayView relative, TItemIDList& list) {
  // Starts as an empty list, not None, so a relative path without components names the base folder
  // itself.
  list = TItemIDList::Empty();
  QByteArray path = base;
  for (qsizetype start = 0; start < relative.size();) {
    qsizetype end = start;
    while (end < relative.size() && relative[end] != '/') ++end;
    const QByteArrayView name = relative.sliced(start, end - start);
    start = end + 1;
    // Leading, doubled and trailing slashes give empty components, which are skipped: "a//b"
    // yields just "a" and "b".
    if (name.isEmpty()) continue;
    if (name.size() > kMaxNameBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
    if (!ValidName(name)) return HResultFromWin32(ERROR_INVALID_NAME);
    path = JoinPath(path, name);
    if (path.size() > kMaxPathBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
    struct stat st;
    // lstat lets a dangling link have an item too. The kind below follows the link, so a link to a
    // directory becomes a Folder and a dangling one a File.
    if (::lstat(path.constData(), &st) != 0) return HResultFromErrno(errno);
    list = list.Append(MakeItem(IsDirectory(path) ? TItemKind::Folder : TItemKind::File, name));
  }
  return S_OK;
}

}  // namespace

// The reference points into the cache. After InvalidateMounts() the next call replaces the
// contents, so do not keep the reference or iterators across one.
const std::vector<TShellMount>& Mounts() {
  MountCache& cache = Cache();
  if (cache.Valid) return cache.Mounts;
  std::vector<TShellMount> mounts;
  for (TShellMount m : ShellEnvironment().Mounts()) {
    const auto clean = CleanAbsolutePath(m.Path);
    if (!clean) continue;
    m.Path = *clean;
    // When a mount point is listed more than once, the first entry wins.
    if (std::none_of(mounts.begin(), mounts.end(), [&](const TShellMount& o) { return o.Path == m.Path; }))
      mounts.push_back(std::move(m));
  }
  std::sort(mounts.begin(), mounts.end(), [](const TShellMount& a, const TShellMount& b) {
    // A kind byte is put before each path so that CompareItems sees a proper Mount payload.
    return CompareItems(QByteArray(1, char(TItemKind::Mount)) + a.Path, QByteArray(1, char(TItemKind::Mount)) + b.Path) < 0;
  });
  // MountOf takes front() without a check and starts from it, so the list must never be empty and
  // must begin with "/".
  if (mounts.empty() || mounts.front().Path != "/") mounts.insert(mounts.begin(), TShellMount{"/", {}});
  cache.Mounts = std::move(mounts);
  cache.Valid = true;
  return cache.Mounts;
}

void InvalidateMounts() { Cache().Valid = false; }

// With "/", "/mnt" and "/mnt/a" mounted, "/mnt/a/b" matches all three and gets "/mnt/a", the
// longest. The root is the starting choice, so there is always an answer.
TShellMount MountOf(QByteArrayView path) {
  const std::vector<TShellMount>& mounts = Mounts();
  const TShellMount* best = &mounts.front();
  for (const TShellMount& m : mounts)
    if (PathIsBelow(path, m.Path) && m.Path.size() > best->Path.size()) best = &m;
  return *best;
}

// Compares byte for byte, so "/mnt/" does not match the volume "/mnt".
bool IsMountPoint(QByteArrayView path) {
  const std::vector<TShellMount>& mounts = Mounts();
  return std::any_of(mounts.begin(), mounts.end(), [&](const TShellMount& m) { return m.Path == path; });
}

HRESULT PathToIdList(QByteArrayView path, TItemIDList& list) {
  list = {};
  if (path.size() > kMaxPathBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
  const auto clean = CleanAbsolutePath(path);
  if (!clean) return HResultFromWin32(ERROR_INVALID_NAME);
  const TShellMount volume = MountOf(*clean);
  TItemIDList below;
  // Only the part after the mount point is split. Below "/" the path "/etc/x" leaves "etc/x";
  // below "/mnt/a" the path "/mnt/a/b" leaves "/b", whose leading slash is skipped as an empty
  // component.
  const HRESULT hr = ComponentsToList(volume.Path, QByteArrayView(*clean).sliced(volume.Path.size()), below);
  if (FAILED(hr)) return hr;
  struct stat st;
  // Existence is otherwise tested per component, so a path that is the mount point itself needs
  // its own test.
  if (below.IsEmpty() && ::lstat(clean->constData(), &st) != 0) return HResultFromErrno(errno);
  list = MakeItem(TItemKind::Computer, {}).Append(MakeItem(TItemKind::Mount, volume.Path)).Append(below);
  return S_OK;
}

// An empty list gives the desktop folder. The path is not checked on disk, and it is left empty
// when the result is false.
bool IdListToPath(const TItemIDList& absolute, QByteArray& path) {
  path.clear();
  const auto at = Resolve(DesktopPosition(), absolute);
  if (!at || at->Where == Position::Computer || at->Path.isEmpty()) return false;
  path = at->Path;
  return true;
}

// Desktop and Computer are answered directly, having no path of their own to look up. The others
// go through PathToIdList, so the directory must exist and the profile folder comes back as a path
// below Computer, not as the Home item.
HRESULT SpecialFolderIdList(int csidl, TItemIDList& list) {
  list = {};
  const TShellEnvironment& env = ShellEnvironment();
  QByteArray dir;
  switch (csidl) {
    case CSIDL_DESKTOP: list = TItemIDList::Empty(); return S_OK;
    case CSIDL_DRIVES: list = MakeItem(TItemKind::Computer, {}); return S_OK;
    case CSIDL_SENDTO:
      dir = env.AppDataDir();
      if (dir.isEmpty()) break;
      dir = JoinPath(dir, "SendTo");
      // Must come before the lookup, which requires each component to exist. If the folder cannot
      // be made, the error of PathToIdList reports it.
      MakePath(dir);
      break;
    case CSIDL_PROFILE: dir = env.HomeDir(); break;
    case CSIDL_DESKTOPDIRECTORY: dir = env.XdgDir(TXdgFolder::Desktop); break;
    case CSIDL_PERSONAL: dir = env.XdgDir(TXdgFolder::Documents); break;
    case CSIDL_TEMPLATES: dir = env.XdgDir(TXdgFolder::Templates); break;
    case CSIDL_MYPICTURES: dir = env.XdgDir(TXdgFolder::Pictures); break;
    case CSIDL_COMMON_DOCUMENTS: dir = env.XdgDir(TXdgFolder::PublicShare); break;
    case CSIDL_APPDATA: dir = env.XdgDir(TXdgFolder::ConfigHome); break;
    case CSIDL_LOCAL_APPDATA: dir = env.XdgDir(TXdgFolder::DataHome); break;
    default: return E_INVALIDARG;
  }
  if (dir.isEmpty()) return HResultFromWin32(ERROR_PATH_NOT_FOUND);
  return PathToIdList(dir, list);
}

// IsDesktop() looks at the list alone, so it has to be set to an empty one here. FKind keeps its
// default, Folder.
TFolder TFolder::Desktop() {
  TFolder folder;
  folder.FIdList = TItemIDList::Empty();
  folder.FPath = DesktopDir();
  return folder;
}

HRESULT TFolder::Bind(const TItemIDList& absolute, TFolder& folder) {
  // None and empty both mean the Desktop here, whereas BindToFolder refuses None.
  if (absolute.IsNoneOrEmpty()) {
    folder = Desktop();
    return S_OK;
  }
  return Desktop().BindToFolder(absolute, folder);
}

// Builds the result aside and assigns it last, so the caller's folder is unchanged on failure.
HRESULT TFolder::BindToFolder(const TItemIDList& relative, TFolder& folder) const {
  if (relative.IsNone()) return E_INVALIDARG;
  const Position self = SelfOf(*this);
  const auto at = Resolve(self, relative);
  if (!at) return E_INVALIDARG;
  TFolder result;
  result.FIdList = FIdList.Append(relative);
  result.FKind = at->Where == Position::Computer ? TItemKind::Computer : at->Kind;
  result.FPath = at->Path;
  // Resolve has not looked at the disk, so existence and type are tested here. stat follows links,
  // which makes a link to a directory bindable; Computer and the Desktop need no directory behind
  // them.
  if (at->Where == Position::FileSystem) {
    struct stat st;
    if (::stat(at->Path.constData(), &st) != 0) return HResultFromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return HResultFromWin32(ERROR_PATH_NOT_FOUND);
  }
  folder = std::move(result);
  return S_OK;
}

// Items are cleared first and filled as they are found, so after a read error those already listed
// remain.
HRESULT TFolder::Enumerate(uint32_t flags, std::vector<TItemIDList>& items) const {
  items.clear();
  const bool folders = flags & SHCONTF_FOLDERS, files = flags & SHCONTF_NONFOLDERS,
             hidden = flags & SHCONTF_INCLUDEHIDDEN;
  if (IsComputer()) {
    if (folders)
      for (const TShellMount& m : Mounts()) items.push_back(MakeItem(TItemKind::Mount, m.Path));
    return S_OK;
  }
  if (IsDesktop()) {
    if (folders) {
      items.push_back(MakeItem(TItemKind::Computer, {}));
      const QByteArray home = ShellEnvironment().HomeDir();
      if (!home.isEmpty() && IsDirectory(home)) items.push_back(MakeItem(TItemKind::Home, {}));
    }
    // Without a usable desktop folder the Desktop still succeeds, with its virtual items only.
    if (FPath.isEmpty() || !IsDirectory(FPath)) return S_OK;
  }
  DIR* dir = ::opendir(FPath.constData());
  if (!dir) return HResultFromErrno(errno);
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared again after each listed entry because IsDirectory may have set it.
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..") continue;
    if (name.startsWith('.') && !hidden) continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) isDir = IsDirectory(JoinPath(FPath, name));
    if (isDir ? folders : files) items.push_back(MakeItem(isDir ? TItemKind::Folder : TItemKind::File, name));
    errno = 0;
  }
  // Saved before closedir, which may change errno.
  const int error = errno;
  ::closedir(dir);
  return error ? HResultFromErrno(error) : S_OK;
}

// mask is both question and answer; it is cleared when the list does not resolve, so no requested
// bit is mistaken for one that holds.
HRESULT TFolder::Attributes(const TItemIDList& relative, uint32_t& mask) const {
  const auto at = Resolve(SelfOf(*this), relative);
  if (!at) {
    mask = 0;
    return E_INVALIDARG;
  }
  HRESULT hr;
  mask = AttributesOf(*at, mask, hr);
  return hr;
}

HRESULT TFolder::Validate() const {
  // Enumerate reads other folders from disk every time, so they have nothing to forget.
  if (IsComputer()) InvalidateMounts();
  return S_OK;
}

// A list that does not resolve leaves facts untouched, while FactsOf resets them before it looks
// at the disk.
HRESULT TFolder::Facts(const TItemIDList& relative, TItemFacts& facts) const {
  const Position self = SelfOf(*this);
  const auto at = Resolve(self, relative);
  if (!at) return E_INVALIDARG;
  return FactsOf(*at, facts);
}

// Works from the resolved path without testing that the item exists. Parsing wins over editing
// when both flags are given, and the in-folder flag matters only for parsing names of Home,
// folders and files.
HRESULT TFolder::DisplayName(const TItemIDList& relative, uint32_t flags, QString& name) const {
  name.clear();
  const Position self = SelfOf(*this);
  const auto at = Resolve(self, relative);
  if (!at) return E_INVALIDARG;
  const bool parsing = flags & SHGDN_FORPARSING, inFolder = flags & SHGDN_INFOLDER,
             editing = flags & SHGDN_FOREDITING;
  // With an empty path this is -1, and the leaf simply comes out empty.
  const qsizetype slash = at->Path.lastIndexOf('/');
  const QByteArray leaf = at->Path.mid(slash + 1);
  if (at->Where == Position::Desktop) {
    // Borrows a context of Qt's own, so that Qt's installed translations can supply the word;
    // Computer and Home do the same.
    name = parsing ? DecodeFileName(at->Path) : QCoreApplication::translate("QStandardPaths", "Desktop");
  } else if (at->Where == Position::Computer) {
    name = parsing ? QString::fromLatin1(kComputerParsingName) : QCoreApplication::translate("QFileSystemModel", "Computer");
  } else if (at->Kind == TItemKind::Home) {
    name = parsing ? DecodeFileName(inFolder ? leaf : at->Path) : QCoreApplication::translate("QStandardPaths", "Home");
  } else if (at->Kind == TItemKind::Mount) {
    // Looked up for its label. A volume shows as "usb (/media/usb)", but editing offers the bare
    // label, as the mount point is no part of it.
    const TShellMount volume = MountOf(at->Path);
    if (parsing)
      name = DecodeFileName(at->Path);
    else if (editing)
      name = volume.Label;
    else
      name = QStringLiteral("%1 (%2)").arg(VolumeName(volume), DisplayFileName(at->Path));
  } else if (parsing) {
    name = DecodeFileName(inFolder ? leaf : at->Path);
  } else {
    name = editing ? DecodeFileName(leaf) : DisplayFileName(leaf);
  }
  return S_OK;
}

// Accepts exactly one level, so the item stays in this folder. Computer, Home and volumes are
// refused because their names are not directory entries of it.
HRESULT TFolder::SetName(const TItemIDList& relative, const QString& name, TItemIDList& renamed) const {
  renamed = {};
  if (relative.ItemCount() != 1 || IsComputer()) return E_INVALIDARG;
  const QByteArrayView payload = relative.Payload(0);
  const auto kind = TItemKind(uint8_t(payload[0]));
  if (kind != TItemKind::Folder && kind != TItemKind::File) return E_INVALIDARG;
  const Position self = SelfOf(*this);
  const auto at = Resolve(self, relative);
  if (!at) return E_INVALIDARG;
  const QByteArray bytes = EncodeFileName(name);
  if (bytes.size() > kMaxNameBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
  if (!ValidName(bytes)) return HResultFromWin32(ERROR_INVALID_NAME);
  const QByteArray target = JoinPath(self.Path, bytes);
  if (target.size() > kMaxPathBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
  // An unchanged name succeeds without touching the disk.
  if (target != at->Path) {
    // rename(2) would replace an existing item silently.
    if (::renameat2(AT_FDCWD, at->Path.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
      // EINVAL comes from a file system that does not support the flag, ENOSYS from a kernel
      // without the call. Only then is the target looked up separately and plain rename used;
      // other errors are final.
      if (errno != EINVAL && errno != ENOSYS) return HResultFromErrno(errno);
      struct stat st;
      // lstat makes a dangling link at the target count as an existing item.
      if (::lstat(target.constData(), &st) == 0) return HResultFromWin32(ERROR_ALREADY_EXISTS);
      if (::rename(at->Path.constData(), target.constData()) != 0) return HResultFromErrno(errno);
    }
  }
  renamed = MakeItem(kind, bytes);
  return S_OK;
}

HRESULT TFolder::Compare(int column, const TItemIDList& a, const TItemIDList& b) const {
  if (a.IsNone() || b.IsNone()) return E_INVALIDARG;
  const std::vector<int> oa = a.Offsets(), ob = b.Offsets();
  // The detail columns (size, type, modified) of two items of this folder; folders stay first and
  // ties fall back to the names. A plain stat keeps sorting thousands of items quick.
  if (column >= 1 && column <= 3 && oa.size() == 2 && ob.size() == 2) {
    const Position self = SelfOf(*this);
    const auto pa = Resolve(self, a), pb = Resolve(self, b);
    struct stat sa, sb;
    // An item without a path, such as Computer, or one that stat cannot read skips the column
    // comparison and is ordered by kind and name below.
    if (pa && pb && !pa->Path.isEmpty() && !pb->Path.isEmpty() && ::stat(pa->Path.constData(), &sa) == 0 &&
        ::stat(pb->Path.constData(), &sb) == 0) {
      const bool da = S_ISDIR(sa.st_mode), db = S_ISDIR(sb.st_mode);
      if (da != db) return CompareResult(da ? -1 : 1);
      int c = 0;
      if (column == 1 && !da) {
        // The difference of two comparisons gives -1, 0 or 1 and cannot overflow int as
        // subtracting large sizes could.
        c = (sa.st_size > sb.st_size) - (sa.st_size < sb.st_size);
      } else if (column == 2 && !da) {
        auto extension = [](const QByteArray& path) {
          const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
          const qsizetype dot = name.lastIndexOf('.');
          // A dot at the very start does not begin an extension: ".bashrc" has none, while
          // "a.tar.gz" has "gz".
          return dot > 0 ? name.mid(dot + 1).toLower() : QByteArray();
        };
        c = extension(pa->Path).compare(extension(pb->Path));
      } else if (column == 3) {
        const auto ta = std::pair(sa.st_mtim.tv_sec, sa.st_mtim.tv_nsec),
                   tb = std::pair(sb.st_mtim.tv_sec, sb.st_mtim.tv_nsec);
        c = (ta > tb) - (ta < tb);
      }
      if (c) return CompareResult(c);
    }
  }
  const QByteArrayView ba = a.Bytes(), bb = b.Bytes();
  for (size_t i = 0; i + 1 < oa.size() && i + 1 < ob.size(); ++i) {
    // Each item starts with two bytes ahead of its payload, which are skipped. Offsets 0 and 7
    // give a payload at byte 2 with 7 - 0 - 2 = 5 bytes.
    const int c = CompareItems(ba.sliced(oa[i] + 2, oa[i + 1] - oa[i] - 2), bb.sliced(ob[i] + 2, ob[i + 1] - ob[i] - 2));
    if (c) return CompareResult(c);
  }
  // When one list is the beginning of the other, the shorter one comes first, so a folder precedes
  // what lies in it.
  return CompareResult(int(oa.size()) - int(ob.size()));
}

// Only the Desktop and Computer take absolute paths. Elsewhere the name may run several levels
// down, "a/b" giving two items, and an empty name gives the empty list, the folder itself.
HRESULT TFolder::ParseName(const QString& name, TItemIDList& relative) const {
  relative = {};
  const QByteArray bytes = EncodeFileName(name);
  if (bytes.size() > kMaxPathBytes) return HResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
  if (IsDesktop() || IsComputer()) {
    if (bytes == kComputerParsingName) {
      if (IsComputer()) return E_INVALIDARG;
      relative = MakeItem(TItemKind::Computer, {});
      return S_OK;
    }
    if (bytes.startsWith('/')) {
      TItemIDList absolute;
      const HRESULT hr = PathToIdList(bytes, absolute);
      if (FAILED(hr)) return hr;
      // The Computer item is the Desktop's; Computer itself starts below it.
      relative = IsComputer() ? absolute.Skip(1) : absolute;
      return S_OK;
    }
    // Computer has no directory to resolve a relative name in, nor has a Desktop without its
    // folder.
    if (IsComputer() || FPath.isEmpty()) return HResultFromWin32(ERROR_INVALID_NAME);
  }
  if (bytes.startsWith('/')) return HResultFromWin32(ERROR_INVALID_NAME);
  return ComponentsToList(FPath, bytes, relative);
}

}  // namespace tavrino::shellns
