#pragma once
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/safefile.h"


// Writes a ZIP archive in one pass, every member deflated. Write-only: no reading, no ZIP64, no data
// descriptors, no encryption.
namespace tavrino::rv {

#pragma pack(push, 1)
// The part the local header and the central-directory entry share.
struct TRVZipCommonFileHeader {
  uint16_t VersionNeededToExtract = 20;
  uint16_t GeneralPurposeBitFlag = 0;
  uint16_t CompressionMethod = 8;  // deflate
  uint32_t LastModFileTimeDate = 0;  // MS-DOS time in the low word, date in the high word
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;
  uint16_t ExtraFieldLength = 0;
};

struct TRVZipFileHeader {
  uint32_t CentralFileHeaderSignature = 0x02014B50;
  uint16_t VersionMadeBy = 20;
  TRVZipCommonFileHeader CommonFileHeader;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalFileAttributes = 0;
  uint32_t ExternalFileAttributes = 0;
  uint32_t RelativeOffsetOfLocalHeader = 0;
};
#pragma pack(pop)
static_assert(sizeof(TRVZipCommonFileHeader) == 26);
static_assert(sizeof(TRVZipFileHeader) == 46);

class TRVZipPacker {
 public:
  // The record widths end here: one more member, or a byte past 4 GiB, and the archive is refused.
  static constexpr int MaxMembers = 65535;
  static constexpr uint64_t MaxArchiveSize = 0xFFFFFFFFull;

  TRVZipPacker() = default;
  TRVZipPacker(const TRVZipPacker&) = delete;
  TRVZipPacker& operator=(const TRVZipPacker&) = delete;
  // A file it created and that was never closed is closed and deleted: it holds no valid archive.
  ~TRVZipPacker();

  // Creates or overwrites the file; False (and no output) when it cannot be created.
  bool CreateZipFile(const QString& fileName);
  // Writes into the caller's stream from its current position; the stream stays the caller's.
  void CreateZipInStream(QIODevice& stream);
  // Appends a member. False when the packer failed before or anything fails now, also when the member
  // would pass the limits above; the packer is then failed and later members are skipped.
  bool Add(const QByteArray& fileName, const char* content, uint32_t size);
  bool Add(const QByteArray& fileName, const QByteArray& content) {
    return Add(fileName, content.constData(), static_cast<uint32_t>(content.size()));
  }
  // Writes the central directory and the end record. After a failure, or without an output, False: a file
  // the packer created is deleted, a caller's stream keeps what was written.
  bool Close();

  bool Failed = false;
  int Count() const { return static_cast<int>(FCentralDirectory.size()); }

 private:
  bool Write(const void* data, qint64 size);
  void DiscardFile();

  QIODevice* FZipStream = nullptr;
  std::unique_ptr<TSafeFileWriter> FOwnFile;
  std::vector<TRVZipFileHeader> FCentralDirectory;
  std::vector<QByteArray> FFileNames;
  QString FZipFileName;
  uint64_t FCentralDirectorySize = 0;
};

// The MS-DOS time (low word) and date (high word) of a local time.
uint32_t DateTimeToDosDateTime(const class QDateTime& time);

}  // namespace tavrino::rv
