/*
 * Translates errno values to Win32 codes and HRESULTs, and codes back to message text. One table
 * serves both directions and is searched from the top, so the order of its rows is part of the
 * behaviour.
 */
#include "platform/shellns/hresult.h"

#include <cerrno>
#include <cstring>

namespace tavrino::shellns {
namespace {

struct ErrnoCode {
  int Errno;
  uint32_t Code;
};

// The first row of an errno or of a code decides in both directions.
constexpr ErrnoCode kCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},       {EPERM, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ALREADY_EXISTS},      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EINVAL, ERROR_INVALID_NAME},        {ENOSPC, ERROR_DISK_FULL},
    {EROFS, ERROR_WRITE_PROTECT},        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EBUSY, ERROR_SHARING_VIOLATION},    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES}, {EIO, ERROR_NOT_READY},
    {ENODEV, ERROR_NOT_READY},           {ENXIO, ERROR_NOT_READY},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},   {ELOOP, ERROR_PATH_NOT_FOUND},
    {EEXIST, ERROR_FILE_EXISTS},
};

}  // namespace

// EEXIST stops at ERROR_ALREADY_EXISTS, so the later ERROR_FILE_EXISTS row serves only
// SysErrorMessage. A nonzero errno without a row becomes ERROR_INVALID_PARAMETER.
uint32_t Win32FromErrno(int error) {
  for (const ErrnoCode& c : kCodes)
    if (c.Errno == error) return c.Code;
  return error == 0 ? 0 : ERROR_INVALID_PARAMETER;
}

HRESULT HResultFromErrno(int error) { return HResultFromWin32(Win32FromErrno(error)); }

QString SysErrorMessage(uint32_t code) {
  const HRESULT hr = HRESULT(code);
  switch (hr) {
    case E_NOTIMPL: return QStringLiteral("Not implemented");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_ABORT: return QStringLiteral("Operation aborted");
    case E_FAIL: return QStringLiteral("Unspecified error");
    case E_UNEXPECTED: return QStringLiteral("Catastrophic failure");
    default: break;
  }
  // A plain Win32 code and its HRESULT meet here: 2 and 0x80070002 both give 2, and so the text of
  // ENOENT.
  const uint32_t win32 = Win32Code(hr);
  // Must precede the table search, which would answer with the general text of EINVAL.
  if (win32 == ERROR_INVALID_NAME) return QStringLiteral("The filename, directory name, or volume label syntax is incorrect.");
  // No row holds this code, so without this line it would end as "System error 87". E_INVALIDARG
  // arrives here too.
  if (win32 == ERROR_INVALID_PARAMETER) return QString::fromLocal8Bit(std::strerror(EINVAL));
  for (const ErrnoCode& c : kCodes)
    if (c.Code == win32) return QString::fromLocal8Bit(std::strerror(c.Errno));
  return QStringLiteral("System error %1").arg(win32);
}

}  // namespace tavrino::shellns
