/*
 * Builds a ZIP archive front to back in a file or a caller's stream. An output is chosen first;
 * Add then compresses a member in memory, checks the limits, writes its local header, name and
 * data, and remembers a directory entry. Close writes those entries and the end record, and
 * commits the file if the packer owns it. The Failed flag ties the steps together: once Add sets
 * it, later members are refused and Close reports failure.
 */
#include "richtext/base/rvzip.h"

#include <zlib.h>

#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

namespace tavrino::rv {

namespace {

// Written on its own before the shared header, because the central entry carries a different
// signature; 4 + 26 bytes make the fixed local header.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kEndSignature = 0x06054B50;

#pragma pack(push, 1)
// Packing matters because the record is written as raw memory: unpacked, it would be padded from
// 22 to 24 bytes.
struct TEndOfCentralDirectory {
  uint32_t Signature = kEndSignature;
  uint16_t DiskNumber = 0;
  uint16_t CentralDirectoryDisk = 0;
  uint16_t EntriesOnDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralDirectorySize = 0;
  uint32_t CentralDirectoryOffset = 0;
  uint16_t CommentLength = 0;
};
#pragma pack(pop)
static_assert(sizeof(TEndOfCentralDirectory) == 22);

// Raw deflate (no zlib header or trailer) at the default level; false when zlib fails.
// One compressor per thread, reset between members: its state is a few hundred kilobytes, which an archive of
// many small members (a document's pictures and parts) would otherwise allocate and clear for each.
class TDeflater {
 public:
  // Negative window bits are how zlib is asked for raw deflate, the form ZIP members hold.
  TDeflater() { FReady = deflateInit2(&FStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~TDeflater() {
    if (FReady) deflateEnd(&FStream);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  bool Deflate(const char* content, uint32_t size, QByteArray& out) {
    if (!FReady || deflateReset(&FStream) != Z_OK) return false;
    // deflateBound is zlib's worst-case size, so the single Z_FINISH call below has room to end
    // the stream.
    out.resize(static_cast<qsizetype>(deflateBound(&FStream, size)));
    FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content));
    FStream.avail_in = size;
    FStream.next_out = reinterpret_cast<Bytef*>(out.data());
    FStream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&FStream, Z_FINISH);
    // deflateReset zeroed total_out, so it counts this member alone.
    out.resize(static_cast<qsizetype>(FStream.total_out));
    // The compressor outlives the call, so it must not keep pointers into the caller's buffers.
    FStream.next_in = FStream.next_out = nullptr;
    return result == Z_STREAM_END;
  }

 private:
  z_stream FStream{};
  bool FReady = false;
};

bool RawDeflate(const char* content, uint32_t size, QByteArray& out) {
  thread_local TDeflater deflater;
  return deflater.Deflate(content, size, out);
}

}  // namespace

uint32_t DateTimeToDosDateTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  // The year has seven bits: 2107 - 1980 = 127 is the largest that fits.
  const int year = std::clamp(d.year(), 1980, 2107);
  const uint32_t date = uint32_t((year - 1980) << 9 | d.month() << 5 | d.day());
  // Seconds are kept in steps of two: 14:30:45 packs to 0x73D6 and reads back as 14:30:44.
  const uint32_t clock = uint32_t(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
  return date << 16 | clock;
}

TRVZipPacker::~TRVZipPacker() {
  if (FOwnFile) DiscardFile();
}

bool TRVZipPacker::CreateZipFile(const QString& fileName) {
  // Only a missing directory is caught here; failures in writing the target show up when Close
  // commits.
  if (!QFileInfo(QFileInfo(fileName).absolutePath()).isDir()) return false;
  FOwnFile = std::make_unique<TSafeFileWriter>(fileName);
  FZipStream = FOwnFile.get();
  FZipFileName = fileName;
  return true;
}

void TRVZipPacker::CreateZipInStream(QIODevice& stream) {
  FOwnFile.reset();
  FZipFileName.clear();
  FZipStream = &stream;
}

bool TRVZipPacker::Write(const void* data, qint64 size) {
  // A short write counts as failure, just as an error does.
  return FZipStream->write(static_cast<const char*>(data), size) == size;
}

void TRVZipPacker::DiscardFile() {
  // The file was never touched: what was written only gathered in memory.
  FOwnFile.reset();
  // This pointed at the writer just destroyed.
  FZipStream = nullptr;
}

bool TRVZipPacker::Add(const QByteArray& fileName, const char* content, uint32_t size) {
  if (Failed) return false;
  try {
    // Each throw lands in the catch below, which also takes allocation failures and makes the
    // packer fail for good.
    if (!FZipStream || fileName.size() > 0xFFFF || Count() >= MaxMembers) throw 0;
    const qint64 offset = FZipStream->pos();
    QByteArray compressed;
    if (!RawDeflate(content, size, compressed)) throw 0;
    const uint64_t directorySize = FCentralDirectorySize + sizeof(TRVZipFileHeader) + uint64_t(fileName.size());
    // Size of the archive if it were closed right after this member. At offset 0, a 5-byte name
    // and 10 compressed bytes give 4 + 26 + 5 + 10 = 45, plus 51 for the directory and 22 for the
    // end record: 118. Checking before the first write keeps the later 32-bit casts in range.
    const uint64_t end = uint64_t(offset) + 4 + sizeof(TRVZipCommonFileHeader) + uint64_t(fileName.size()) +
                         uint64_t(compressed.size()) + directorySize + sizeof(TEndOfCentralDirectory);
    if (offset < 0 || end > MaxArchiveSize) throw 0;
    TRVZipCommonFileHeader common;
    common.LastModFileTimeDate = DateTimeToDosDateTime(QDateTime::currentDateTime());
    common.Crc32 = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content), size));
    // The sizes and checksum are known before the header goes out, so nothing has to be patched
    // afterwards.
    common.CompressedSize = static_cast<uint32_t>(compressed.size());
    common.UncompressedSize = size;
    common.FileNameLength = static_cast<uint16_t>(fileName.size());
    if (!Write(&kLocalHeaderSignature, 4) || !Write(&common, sizeof common) ||
        !Write(fileName.constData(), fileName.size()) || !Write(compressed.constData(), compressed.size()))
      throw 0;
    TRVZipFileHeader header;
    header.CommonFileHeader = common;
    header.RelativeOffsetOfLocalHeader = static_cast<uint32_t>(offset);
    // Recorded only after the member is written in full; the same index in FFileNames holds its
    // name.
    FCentralDirectory.push_back(header);
    FFileNames.push_back(fileName);
    FCentralDirectorySize = directorySize;
    return true;
  } catch (...) {
    Failed = true;
    return false;
  }
}

bool TRVZipPacker::Close() {
  if (!FZipStream) return false;
  if (Failed) {
    if (FOwnFile) DiscardFile();
    FZipStream = nullptr;
    return false;
  }
  bool ok = true;
  const qint64 start = FZipStream->pos();
  // The name follows its fixed 46-byte entry directly, as the extra field and comment lengths are
  // zero.
  for (size_t i = 0; i < FCentralDirectory.size() && ok; ++i)
    ok = Write(&FCentralDirectory[i], sizeof(TRVZipFileHeader)) && Write(FFileNames[i].constData(), FFileNames[i].size());
  TEndOfCentralDirectory endRecord;
  // Add stops at 65535 members, so the count fits 16 bits.
  endRecord.EntriesOnDisk = endRecord.TotalEntries = static_cast<uint16_t>(Count());
  endRecord.CentralDirectorySize = static_cast<uint32_t>(FZipStream->pos() - start);
  endRecord.CentralDirectoryOffset = static_cast<uint32_t>(start);
  ok = ok && Write(&endRecord, sizeof endRecord);
  if (FOwnFile) {
    if (!ok) {
      DiscardFile();
    } else {
      ok = FOwnFile->Commit();
      FOwnFile.reset();
    }
  }
  // With no stream left, a second Close returns false and a further Add fails until an output is
  // chosen again.
  FZipStream = nullptr;
  Failed = !ok;
  return ok;
}

}  // namespace tavrino::rv
