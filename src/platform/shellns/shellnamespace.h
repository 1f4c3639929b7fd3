#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/shellns/hresult.h"
#include "platform/shellns/itemidlist.h"
#include "platform/shellns/shellenv.h"

namespace tavrino::shellns {

// The shell namespace of this platform, over the file system. The Desktop holds Computer, Home and the
// entries of the XDG desktop folder; Computer holds the volumes. Every item's payload is a kind byte
// followed by raw name bytes (a volume's name is its mount point). A path's list is canonical: Computer,
// the volume with the longest matching mount point, then one item per component, so that PathToIdList
// and IdListToPath are inverses.
enum class TItemKind : uint8_t { Computer = 1, Home = 2, Mount = 3, Folder = 4, File = 5 };

// Enumeration flags.
inline constexpr uint32_t SHCONTF_FOLDERS = 0x20, SHCONTF_NONFOLDERS = 0x40, SHCONTF_INCLUDEHIDDEN = 0x80;

// Item attributes.
inline constexpr uint32_t SFGAO_CANCOPY = 0x1, SFGAO_CANMOVE = 0x2, SFGAO_CANLINK = 0x4, SFGAO_STORAGE = 0x8,
                          SFGAO_CANRENAME = 0x10, SFGAO_CANDELETE = 0x20, SFGAO_HASPROPSHEET = 0x40,
                          SFGAO_DROPTARGET = 0x100, SFGAO_CAPABILITYMASK = 0x177, SFGAO_ISSLOW = 0x4000,
                          SFGAO_GHOSTED = 0x8000, SFGAO_LINK = 0x10000, SFGAO_SHARE = 0x20000,
                          SFGAO_READONLY = 0x40000, SFGAO_HIDDEN = 0x80000, SFGAO_DISPLAYATTRMASK = 0xFC000,
                          SFGAO_STREAM = 0x400000, SFGAO_VALIDATE = 0x1000000, SFGAO_REMOVABLE = 0x2000000,
                          SFGAO_FILESYSANCESTOR = 0x10000000, SFGAO_FOLDER = 0x20000000,
                          SFGAO_FILESYSTEM = 0x40000000, SFGAO_HASSUBFOLDER = 0x80000000;

// Display name flags.
inline constexpr uint32_t SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FOREDITING = 0x1000,
                          SHGDN_FORADDRESSBAR = 0x4000, SHGDN_FORPARSING = 0x8000;

// Special folder numbers the namespace answers.
inline constexpr int CSIDL_DESKTOP = 0, CSIDL_PERSONAL = 5, CSIDL_SENDTO = 9, CSIDL_DESKTOPDIRECTORY = 16,
                     CSIDL_DRIVES = 17, CSIDL_TEMPLATES = 21, CSIDL_APPDATA = 26, CSIDL_LOCAL_APPDATA = 28,
                     CSIDL_MYPICTURES = 39, CSIDL_PROFILE = 40, CSIDL_COMMON_DOCUMENTS = 46;

// The parsing name of the Computer folder.
inline constexpr char kComputerParsingName[] = "::Computer";

// What the file system says of one item.
struct TItemFacts {
  TItemKind Kind = TItemKind::File;
  QByteArray Path;     // empty for Computer
  bool IsDirectory = false;
  bool IsLink = false;  // a symbolic link
  bool WriteProtected = false;  // no write permission for anyone (the read-only attribute)
  qint64 Size = 0;
  QDateTime Modified, Created;  // UTC; invalid when unknown
  TShellMount Volume;  // the volume it lies on (itself for a volume item)
};

// A folder of the namespace, named by its absolute list. Relative lists given to it may run several
// levels down.
class TFolder {
 public:
  static TFolder Desktop();
  // The folder an absolute list names; fails for a list that names a file or is malformed.
  static HRESULT Bind(const TItemIDList& absolute, TFolder& folder);

  const TItemIDList& IdList() const { return FIdList; }
  // The file-system path; empty for Computer, and for the Desktop without a desktop folder.
  const QByteArray& Path() const { return FPath; }
  bool IsDesktop() const { return FIdList.IsEmpty(); }
  bool IsComputer() const { return FKind == TItemKind::Computer; }
  // Computer, or the kind of the file-system item the folder is (the Desktop's is Folder).
  TItemKind Kind() const { return FKind; }

  // The items inside, in no particular order.
  HRESULT Enumerate(uint32_t flags, std::vector<TItemIDList>& items) const;
  HRESULT BindToFolder(const TItemIDList& relative, TFolder& folder) const;
  // The attributes of one item among Mask: Mask keeps the bits that hold.
  HRESULT Attributes(const TItemIDList& relative, uint32_t& mask) const;
  // Forgets what the folder has cached (the volume list for Computer).
  HRESULT Validate() const;
  HRESULT DisplayName(const TItemIDList& relative, uint32_t flags, QString& name) const;
  // Renames a file-system item of this folder; Renamed is its new relative list.
  HRESULT SetName(const TItemIDList& relative, const QString& name, TItemIDList& renamed) const;
  // Negative, zero or positive in the low 16 bits: virtual items first, folders before files, names
  // without regard to case; zero only for the same item.
  HRESULT Compare(int column, const TItemIDList& a, const TItemIDList& b) const;
  // A name relative to this folder (on the Desktop an absolute path or the Computer's parsing name).
  HRESULT ParseName(const QString& name, TItemIDList& relative) const;
  HRESULT Facts(const TItemIDList& relative, TItemFacts& facts) const;

 private:
  TItemIDList FIdList;
  TItemKind FKind = TItemKind::Folder;  // Computer, or a file-system folder (the Desktop too)
  QByteArray FPath;
};

// Canonical list of an existing path; fails for a relative, over-long or missing path.
HRESULT PathToIdList(QByteArrayView path, TItemIDList& list);
// The file-system path of an absolute list; false for Computer, a malformed list, or the Desktop without
// a desktop folder.
bool IdListToPath(const TItemIDList& absolute, QByteArray& path);
// The list of a special folder; the Send To folder is made when missing.
HRESULT SpecialFolderIdList(int csidl, TItemIDList& list);

// The volumes the Computer folder shows, "/" first; read from the environment once until invalidated.
const std::vector<TShellMount>& Mounts();
void InvalidateMounts();
// The volume a path lies on (longest mount point), "/" at least.
TShellMount MountOf(QByteArrayView path);
bool IsMountPoint(QByteArrayView path);

}  // namespace tavrino::shellns
