#pragma once
// The platform's shell entry points, answered by the namespace of this platform (platform/shellns).
#include <QString>
#include <memory>

#include "controls/shell/shellintf.h"

namespace tavrino::rz {

// SHGetFileInfo flags.
inline constexpr uint32_t SHGFI_LARGEICON = 0x0, SHGFI_SMALLICON = 0x1, SHGFI_OPENICON = 0x2, SHGFI_PIDL = 0x8,
                          SHGFI_TYPENAME = 0x400, SHGFI_SYSICONINDEX = 0x4000;

// The system image lists' fixed images, the same index in the small and the large list. Index 0, the
// plain file, doubles as "not known yet" for the tree's nodes, as on the platform.
enum class TSystemIcon { File, Folder, FolderOpen, Desktop, Computer, Home, Drive, RemovableDrive, NetworkDrive,
                         CDDrive, LinkOverlay, Count };

struct TShFileInfo {
  int iIcon = 0;
  QString szTypeName;
};

HRESULT SHGetDesktopFolder(std::unique_ptr<IShellFolder_NRC>& folder);
HRESULT SHGetSpecialFolderLocation(QWidget* owner, int csidl, PItemIDList& pidl);
// The file-system path of an absolute list (none is the Desktop); false when it has none.
bool SHGetPathFromIDList(const PItemIDList& pidl, QString& path);
// The icon index (SHGFI_SYSICONINDEX) or the type name (SHGFI_TYPENAME) of an absolute list; false when
// the list names nothing.
bool SHGetFileInfo(const PItemIDList& pidl, uint32_t flags, TShFileInfo& info);

// The type text of an item ("File Folder", "TXT File", "Local Disk", ...).
QString TypeNameOf(const shellns::TItemFacts& facts);
// Bytes as kilobytes rounded up, with thousands separators: 0KB, 1KB, 2KB for 0, 1024, 1025 bytes.
QString FormatSizeKB(int64_t bytes);

}  // namespace tavrino::rz
