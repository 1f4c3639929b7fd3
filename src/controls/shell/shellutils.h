#pragma once
// Item ID list helpers, folders, paths, special folders, display names and icons of the shell layer.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "controls/base/controlerrors.h"
#include "controls/base/controltypes.h"
#include "controls/shell/shellintf.h"
#include "platform/shellns/hresult.h"

class QWidget;

namespace tavrino::rz {

class TCustomImageList;

// Special folders; the ordinals are the platform's folder numbers, csidlNone (50) names none.
enum TCSIDL : uint8_t {
  csidlDesktop, csidl_None1, csidlPrograms, csidlControls, csidlPrinters, csidlPersonal, csidlFavorites,
  csidlStartup, csidlRecent, csidlSendTo, csidlBitBucket, csidlStartMenu, csidl_None2, csidl_None3, csidl_None4,
  csidl_None5, csidlDesktopDirectory, csidlDrives, csidlNetwork, csidlNethood, csidlFonts, csidlTemplates,
  csidlCommonStartMenu, csidlCommonPrograms, csidlCommonStartup, csidlCommonDesktopDirectory, csidlAppData,
  csidlPrintHood, csidlLocalAppData, csidlAltStartup, csidlCommonAltStartup, csidlCommonFavorites,
  csidlInternetCache, csidlCookies, csidlHistory, csidlCommonAppData, csidlWindows, csidlSystem,
  csidlProgramFiles, csidlMyPictures, csidlProfile, csidlSystemX86, csidlProgramFilesX86,
  csidlProgramFilesCommon, csidlProgramFilesCommonX86, csidlCommonTemplates, csidlCommonDocuments,
  csidlCommonAdminTools, csidlAdminTools, csidlConnections, csidlNone
};

// A failure the shell reported, carrying its code and the system's text for it.
class EShellError : public EControlError {
 public:
  explicit EShellError(uint32_t code);
  uint32_t ErrorCode;
};
// Raises the system's message for an error code.
[[noreturn]] void RaiseSysError(uint32_t code);
// Raises a failed shell command's message; one that told the user itself (E_ABORT) is not told again.
void RaiseIfFailed(HRESULT hr);

// The file versions of the common controls and the shell: 6.0 here.
struct TFileVersion {
  uint32_t MS = 0, LS = 0;
};
inline constexpr TFileVersion ComCtlVersion{0x00060000, 0}, ShellVersion{0x00060000, 0};
inline constexpr bool IsWinNT() { return true; }
// The version of "comctl32.dll" and "shell32.dll"; false for any other file.
bool GetFileVersionNumbers(const QString& fileName, TFileVersion& version);

// 0 for none, else the bytes of every item plus the terminator.
int PidlSize(const PItemIDList& pidl);
// A copy; none gives the empty list.
PItemIDList CopyPidl(const PItemIDList& pidl);
// The items of both lists in one new list; a missing list counts as empty.
PItemIDList ConcatPidls(const PItemIDList& pidl1, const PItemIDList& pidl2);
// 0 for two missing or two empty lists; -1 when only one of them is missing or empty; else the Desktop's
// comparison, or MaxInt when it fails.
int ComparePidls(const PItemIDList& pidl1, const PItemIDList& pidl2);

// The folder of an absolute list (the Desktop for none or the empty list).
HRESULT BindToShellFolder(const PItemIDList& pidl, std::unique_ptr<IShellFolder_NRC>& folder);
HRESULT PathToPidl(const QString& path, PItemIDList& pidl);
// The file-system path of an absolute list; empty when it has none.
QString PidlToPath(const PItemIDList& pidl);
HRESULT GetSpecialFolderPidl(QWidget* owner, int csidl, PItemIDList& pidl);
QString GetSpecialFolderPath(QWidget* owner, int csidl);
// The first special folder whose list is the same item, csidlNone when none is.
TCSIDL PidlToCSIDL(const PItemIDList& pidl);

// Name kinds: 0 normal, 1 in folder, 2 for parsing, 3 for editing.
uint32_t DisplayNameFlags(int kind);
// The name of an item of Folder (the Desktop when none).
void GetPidlDisplayName(IShellFolder_NRC* folder, const PItemIDList& pidl, int kind, QString& name);
void StrRetToString(const PItemIDList* pidl, const TStrRet& strRet, QString& name);
// The in-folder name of an absolute list, asked of its parent folder.
QString GetAbsPidlDisplayName(const PItemIDList& pidl);

// The system image list index of an absolute list (none is the Desktop); 0 when unknown.
int GetPidlIconIndex(const PItemIDList& pidl, uint32_t flags);
// The system's small (0) or large (1) image list; shared, never freed by its users.
TCustomImageList* GetSystemImageList(int size);
// The link overlay (1) of both system lists; they carry it from the start, so this only makes them.
void InstallShellOverlays();

// One absolute list seen as an array of its items. Results are new lists of their own.
class TRzIdListArray {
 public:
  explicit TRzIdListArray(const PItemIDList& pidl) : FPidl(pidl) {}
  const PItemIDList& Pidl() const { return FPidl; }
  int ItemCount() const { return FPidl.ItemCount(); }
  // The first ItemCount - Items items (GoUp(1) is the parent); none outside 0..ItemCount.
  PItemIDList GoUp(int items) const;
  // Item Index alone; none outside the list, except that an empty list answers Index 0 with itself.
  PItemIDList Item(int index) const;

 private:
  PItemIDList FPidl;
};

// A list of item ID lists, each with an object pointer the list never frees; optionally sorted by the
// folder's comparison (or byte for byte without a folder).
class TRzPidlList {
 public:
  virtual ~TRzPidlList() = default;
  virtual int Add(const PItemIDList& pidl) { return AddObject(pidl, nullptr); }
  virtual int AddObject(const PItemIDList& pidl, void* object);
  void Insert(int index, const PItemIDList& pidl) { InsertObject(index, pidl, nullptr); }
  void InsertObject(int index, const PItemIDList& pidl, void* object);
  void Delete(int index);
  void Clear() { FList.clear(); }
  int IndexOf(const PItemIDList& pidl) const;
  void Sort();

  int Count() const { return int(FList.size()); }
  const PItemIDList& Pidls(int index) const { return FList.at(size_t(index)).Pidl; }
  void* Objects(int index) const { return FList.at(size_t(index)).Object; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  // Not owned.
  IShellFolder_NRC* ShellFolder() const { return FShellFolder; }
  void SetShellFolder(IShellFolder_NRC* folder) { FShellFolder = folder; }
  int Capacity() const { return int(FList.capacity()); }
  void SetCapacity(int value) { FList.reserve(size_t(std::max(value, 0))); }

 private:
  struct Entry {
    PItemIDList Pidl;
    void* Object;
  };
  int Compare(const PItemIDList& a, const PItemIDList& b) const;
  bool Find(const PItemIDList& pidl, int& index) const;

  std::vector<Entry> FList;
  bool FSorted = false;
  IShellFolder_NRC* FShellFolder = nullptr;
  TDuplicates FDuplicates = dupError;
};

// The lists' bytes as unsigned bytes, terminators included; a shorter equal prefix comes first.
int ComparePidlBytes(const PItemIDList& a, const PItemIDList& b);

// A folder's items as shown (each one's relative ID list and what shows it) against the ones found now:
// adds what shows items that went to gone and the items that came to came, both in the folder's order.
template <class T>
void CompareFolderItems(IShellFolder_NRC* folder, std::vector<std::pair<PItemIDList, T*>> shown,
                        std::vector<PItemIDList> found, std::vector<T*>& gone, std::vector<PItemIDList>& came) {
  const auto order = [folder](const PItemIDList& a, const PItemIDList& b) {
    return shellns::CompareOrder(folder->CompareIDs(0, a, b));
  };
  std::sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) { return order(a.first, b.first) < 0; });
  std::sort(found.begin(), found.end(), [&](const PItemIDList& a, const PItemIDList& b) { return order(a, b) < 0; });
  // Both sorted alike: one walk pairs what is in both.
  size_t s = 0, f = 0;
  while (s < shown.size() || f < found.size()) {
    const int c = s == shown.size() ? 1 : f == found.size() ? -1 : order(shown[s].first, found[f]);
    if (c < 0) {
      gone.push_back(shown[s++].second);
    } else if (c > 0) {
      came.push_back(found[f++]);
    } else {
      ++s, ++f;
    }
  }
}

}  // namespace tavrino::rz
