#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <cstdint>
#include <vector>

#include "platform/shellns/hresult.h"

namespace tavrino::shellns {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1, FILE_ATTRIBUTE_HIDDEN = 0x2,
                          FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_NORMAL = 0x80,
                          FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// What a directory search tells of one entry (the platform's find data).
struct TFindData {
  uint32_t FileAttributes = 0;
  QDateTime CreationTime, LastAccessTime, LastWriteTime;  // UTC; invalid when unknown ("zero")
  qint64 FileSize = 0;
  QByteArray FileName;
};

// The entry at Path itself, links followed.
HRESULT FindFile(QByteArrayView path, TFindData& data);
// The entries of a directory whose names match the mask after the last separator (* and ?, without
// regard to case); ERROR_FILE_NOT_FOUND when none does, ERROR_PATH_NOT_FOUND without the directory.
HRESULT FindFiles(QByteArrayView pathWithMask, std::vector<TFindData>& entries);

}  // namespace tavrino::shellns
