/*
 * Fills find data for one path or for the entries of a directory that match a mask. Both entry
 * points take the name after the last slash and rely on Describe, which combines statx, access and
 * lstat into attributes, size and times. FindFiles keeps the order of readdir, unsorted.
 */
#include "platform/shellns/finddata.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shellns/filenames.h"

namespace tavrino::shellns {
namespace {

QDateTime Time(const statx_timestamp& t) {
  // A zero timestamp counts as unknown and gives an invalid QDateTime; 1 s and 500000000 ns give
  // 1500 ms.
  if (t.tv_sec == 0 && t.tv_nsec == 0) return {};
  return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

HRESULT Describe(const QByteArray& path, QByteArrayView name, TFindData& data) {
  struct statx sx;
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  // The second call does not follow links, so a dangling link is described by itself instead of
  // failing.
  if (::statx(AT_FDCWD, path.constData(), 0, mask, &sx) != 0 &&
      ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0)
    return HResultFromErrno(errno);
  data = {};
  data.FileName = name.toByteArray();
  const bool dir = S_ISDIR(sx.stx_mode);
  data.FileAttributes = dir ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (name.startsWith('.')) data.FileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  if (::access(path.constData(), W_OK) != 0) data.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  struct stat lst;
  // When statx followed a link, sx describes the target, so the link itself shows only through
  // lstat.
  if (::lstat(path.constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) data.FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // NORMAL stands alone, when no other attribute applies.
  if (data.FileAttributes == 0) data.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  data.FileSize = dir ? 0 : qint64(sx.stx_size);
  data.LastWriteTime = Time(sx.stx_mtime);
  data.LastAccessTime = Time(sx.stx_atime);
  if (sx.stx_mask & STATX_BTIME) data.CreationTime = Time(sx.stx_btime);
  return S_OK;
}

}  // namespace

HRESULT FindFile(QByteArrayView path, TFindData& data) {
  const qsizetype slash = path.lastIndexOf('/');
  return Describe(path.toByteArray(), path.sliced(slash + 1), data);
}

HRESULT FindFiles(QByteArrayView pathWithMask, std::vector<TFindData>& entries) {
  entries.clear();
  const qsizetype slash = pathWithMask.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : pathWithMask.first(slash).toByteArray();
  const QByteArray mask = pathWithMask.sliced(slash + 1).toByteArray();
  DIR* d = ::opendir(dir.constData());
  // ENOENT would otherwise map to ERROR_FILE_NOT_FOUND, which here means that nothing matched.
  if (!d) return HResultFromWin32(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32FromErrno(errno));
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (::fnmatch(mask.constData(), e->d_name, FNM_CASEFOLD) != 0) continue;
    TFindData data;
    // An entry that vanished since readdir cannot be described and is left out; the search goes
    // on.
    if (SUCCEEDED(Describe(JoinPath(dir, e->d_name), e->d_name, data))) entries.push_back(std::move(data));
  }
  ::closedir(d);
  return entries.empty() ? HResultFromWin32(ERROR_FILE_NOT_FOUND) : S_OK;
}

}  // namespace tavrino::shellns
