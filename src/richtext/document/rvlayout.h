#pragma once
#include <QIODevice>
#include <cstdint>
#include <vector>

#include "richtext/base/rvtypes.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

// The page layout that travels with an RVF stream: margins, text widths, direction, and whether the
// saved part starts or ends inside a paragraph.
class TRVLayoutInfo {
 public:
  bool Loaded = false;
  int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  int32_t MinTextWidth = 0, MaxTextWidth = 0;
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int32_t LastParaAborted = 0;
  int32_t FirstParaAborted = 0;
  int32_t FirstMarkerListNo = -1;
  int32_t FirstMarkerLevel = 0;

  void SaveToStream(QIODevice& stream, bool includeSize, bool onlyPageInfo) const;
  // Raises EDaruZadeError "Invalid RVF format" for a full block shorter than its fields, and
  // EStreamError when the stream ends before the block does.
  void LoadFromStream(QIODevice& stream, bool includeSize);
  // The block without its size as hexadecimal text and CR LF.
  void SaveTextToStream(QIODevice& stream, bool onlyPageInfo) const;
  // Hexadecimal text is decoded up to its first bad pair; the block is loaded from what decoded.
  void LoadText(const TRVAnsiString& s);
  void LoadBinary(const TRVRawByteString& s);
};

// Owners of a thumbnail (a scaled copy of a large picture): picture items and documents with a
// background picture.
class TRVThumbnailOwner {
 public:
  virtual ~TRVThumbnailOwner() = default;
  virtual void FreeThumbnail() = 0;
};

// Bounds the number of thumbnails a document tree keeps at once. Owners are kept in order of use.
class TRVThumbnailCache {
 public:
  int MaxCount = 20;  // negative: the cache is off

  void AddThumbnail(TRVThumbnailOwner* imageOwner);
  // Frees nothing.
  void RemoveThumbnail(TRVThumbnailOwner* imageOwner);
  // Forgets every owner (a document being cleared); frees nothing.
  void Clear() { FItems.clear(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  TRVThumbnailOwner* operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }

 private:
  std::vector<TRVThumbnailOwner*> FItems;
};

}  // namespace tavrino::rv
