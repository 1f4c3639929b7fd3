/*
 * Writes and reads the page layout as a little-endian binary block, raw or as a line of
 * hexadecimal text, and bounds how many thumbnails stay alive. A block is an optional outer size,
 * a kind, a payload length, the margin fields for kind 0 and an optional tail of four integers.
 * The text and binary entry points wrap a memory buffer around the same stream routines and leave
 * the outer size out. The thumbnail cache holds plain pointers that it does not own, so an owner
 * has to be removed from it before it is destroyed.
 */
#include "richtext/document/rvlayout.h"

#include <QBuffer>
#include <algorithm>

#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvstrings.h"

namespace tavrino::rv {

namespace {

constexpr int32_t kFullLength = 25;     // six integers and the direction byte
constexpr int32_t kAbortedLength = 16;  // four integers

void WriteInt(QIODevice& s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
  s.write(b, 4);
}

[[noreturn]] void ReadError() { throw EStreamError(QStringLiteral("Stream read error")); }

void ReadExact(QIODevice& s, char* buf, qint64 n) {
  if (s.read(buf, n) != n) ReadError();
}

int32_t ReadInt(QIODevice& s) {
  unsigned char b[4];
  ReadExact(s, reinterpret_cast<char*>(b), 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

}  // namespace

void TRVLayoutInfo::SaveToStream(QIODevice& stream, bool includeSize, bool onlyPageInfo) const {
  const bool aborted = FirstParaAborted != 0 || LastParaAborted != 0;
  const int32_t kind = onlyPageInfo ? 1 : 0;
  // A full layout with an aborted paragraph takes 25 + 16 = 41 bytes; page info without one takes
  // 0, and the block is then just kind and length.
  const int32_t length = (onlyPageInfo ? 0 : kFullLength) + (aborted ? kAbortedLength : 0);
  // The outer size counts the kind and length integers but not itself: 49 for a payload of 41.
  if (includeSize) WriteInt(stream, length + 8);
  WriteInt(stream, kind);
  WriteInt(stream, length);
  if (!onlyPageInfo) {
    for (int32_t v : {LeftMargin, RightMargin, TopMargin, BottomMargin, MinTextWidth, MaxTextWidth})
      WriteInt(stream, v);
    const char bidi = char(BiDiMode);
    stream.write(&bidi, 1);
  }
  if (aborted)
    for (int32_t v : {FirstParaAborted, LastParaAborted, FirstMarkerListNo, FirstMarkerLevel}) WriteInt(stream, v);
}

void TRVLayoutInfo::LoadFromStream(QIODevice& stream, bool includeSize) {
  if (includeSize) (void)ReadInt(stream);
  const int32_t kind = ReadInt(stream);
  int32_t length = ReadInt(stream);
  // A block that claims more than the stream holds is cut, not skipped into nowhere.
  if (length < 0 || (!stream.isSequential() && length > stream.bytesAvailable())) ReadError();
  if (kind == 0 && length < kFullLength) RaiseRVError(TRVError::InvalidRVF);
  if (kind == 0) {
    int32_t* fields[] = {&LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &MinTextWidth, &MaxTextWidth};
    for (int32_t* f : fields) *f = ReadInt(stream);
    char bidi = 0;
    ReadExact(stream, &bidi, 1);
    const auto b = static_cast<uint8_t>(bidi);
    // A byte past the last known direction becomes "unspecified", so the enumeration never holds
    // an undefined value.
    BiDiMode = b <= rvbdRightToLeft ? TRVBiDiMode(b) : rvbdUnspecified;
    length -= kFullLength;
  }
  // The bytes left over tell whether the tail is there: 41 - 25 = 16 reads it, 25 - 25 = 0 leaves
  // these fields as they were.
  if (length >= kAbortedLength) {
    FirstParaAborted = ReadInt(stream);
    LastParaAborted = ReadInt(stream);
    FirstMarkerListNo = ReadInt(stream);
    FirstMarkerLevel = ReadInt(stream);
    length -= kAbortedLength;
  }
  // Bytes after the known fields are stepped over so that the stream stands at the end of the
  // block.
  if (length > 0 && stream.skip(length) != length) ReadError();
  Loaded = true;
}

void TRVLayoutInfo::SaveTextToStream(QIODevice& stream, bool onlyPageInfo) const {
  QBuffer block;
  block.open(QIODevice::WriteOnly);
  SaveToStream(block, false, onlyPageInfo);
  WriteLineToStream(stream, StringToHex(block.data()));
}

void TRVLayoutInfo::LoadText(const TRVAnsiString& s) { LoadBinary(HexToString(s)); }

void TRVLayoutInfo::LoadBinary(const TRVRawByteString& s) {
  QByteArray copy = s;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(buffer, false);
}

void TRVThumbnailCache::AddThumbnail(TRVThumbnailOwner* imageOwner) {
  if (MaxCount < 0) return;
  auto it = std::find(FItems.begin(), FItems.end(), imageOwner);
  if (it != FItems.end()) {
    // An owner already listed only moves to the end; its thumbnail is kept.
    FItems.erase(it);
  } else {
    // The entry at the end goes, which is the one used last. ">=" keeps the bound when MaxCount shrinks.
    while (!FItems.empty() && static_cast<int>(FItems.size()) >= MaxCount) {
      TRVThumbnailOwner* last = FItems.back();
      FItems.pop_back();
      last->FreeThumbnail();
    }
  }
  FItems.push_back(imageOwner);
}

void TRVThumbnailCache::RemoveThumbnail(TRVThumbnailOwner* imageOwner) {
  auto it = std::find(FItems.begin(), FItems.end(), imageOwner);
  if (it != FItems.end()) FItems.erase(it);
}

}  // namespace tavrino::rv
