#pragma once
#include <QString>
#include <cstdint>

namespace tavrino::shellns {

// The shell's result codes: 0 and above succeed, negative values fail. Failures of the file system
// carry a Win32 error code (facility 7), which SysErrorMessage turns into the system's text.
using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0, S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = int32_t(0x80004001), E_NOINTERFACE = int32_t(0x80004002),
                         E_POINTER = int32_t(0x80004003), E_ABORT = int32_t(0x80004004),
                         E_FAIL = int32_t(0x80004005), E_UNEXPECTED = int32_t(0x8000FFFF),
                         E_OUTOFMEMORY = int32_t(0x8007000E), E_INVALIDARG = int32_t(0x80070057);

// Win32 error codes the namespace reports.
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5,
                          ERROR_NOT_READY = 21, ERROR_SHARING_VIOLATION = 32, ERROR_NOT_SUPPORTED = 50,
                          ERROR_FILE_EXISTS = 80, ERROR_INVALID_PARAMETER = 87, ERROR_DISK_FULL = 112,
                          ERROR_INVALID_NAME = 123, ERROR_DIR_NOT_EMPTY = 145, ERROR_ALREADY_EXISTS = 183,
                          ERROR_FILENAME_EXCED_RANGE = 206, ERROR_NO_MORE_FILES = 18,
                          ERROR_WRITE_PROTECT = 19, ERROR_TOO_MANY_OPEN_FILES = 4;

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
inline constexpr HRESULT HResultFromWin32(uint32_t code) {
  return code == 0 ? S_OK : HRESULT((code & 0xFFFF) | 0x80070000u);
}
// The Win32 code inside an HRESULT of facility 7, else the HRESULT itself.
inline constexpr uint32_t Win32Code(HRESULT hr) {
  return (uint32_t(hr) & 0xFFFF0000u) == 0x80070000u ? uint32_t(hr) & 0xFFFF : uint32_t(hr);
}
// A successful result whose low 16 bits carry a signed comparison.
inline constexpr HRESULT CompareResult(int order) { return HRESULT(uint16_t(int16_t(order < 0 ? -1 : order > 0 ? 1 : 0))); }
inline constexpr int CompareOrder(HRESULT hr) { return int16_t(uint16_t(uint32_t(hr) & 0xFFFF)); }

// The Win32 code of an errno value (EEXIST is ERROR_ALREADY_EXISTS, ENAMETOOLONG
// ERROR_FILENAME_EXCED_RANGE, ...) and the HRESULT carrying it.
uint32_t Win32FromErrno(int error);
HRESULT HResultFromErrno(int error);

// The system's message text for a Win32 code or an HRESULT.
QString SysErrorMessage(uint32_t code);

}  // namespace tavrino::shellns
