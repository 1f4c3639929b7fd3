#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

#include "richtext/base/rvbitmap.h"

namespace tavrino::rv {

// The records of an enhanced metafile, by their EMR_ numbers.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETMAPMODE = 17,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37,
  EMR_SELECTPALETTE = 48,
  EMR_LINETO = 54,
  EMR_GDICOMMENT = 70,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_SETICMMODE = 98,
};

// A metafile handle stands for the records themselves: an enhanced metafile, or the records of a Windows
// metafile (its 18-byte header first), as a picture loaded from RTF brings them.
using HENHMETAFILE = std::shared_ptr<const QByteArray>;

// One record as the enumeration gives it: its type (a Windows metafile record is given the type of the
// enhanced record it converts to), its bytes, and for the records that carry a bitmap its BITMAPINFO
// block and bits.
struct TMetafileRecord {
  uint32_t Type = 0;
  QByteArrayView Bytes;
  QByteArrayView BitmapInfo, Bits;
};

// Calls proc for every record until it answers False. False when the data are not a metafile or a
// record runs past their end.
bool EnumMetafileRecords(const QByteArray& data, const std::function<bool(const TMetafileRecord&)>& proc);

// A Windows or enhanced metafile. This platform has no metafile player: the picture keeps its bytes and
// size, saves them unchanged, and draws the invalid picture in its place.
class TMetafile : public TGraphic {
 public:
  static const TGraphicClassInfo ClassInfo;
  TGraphicClass ClassType() const override { return &ClassInfo; }

  // 96 pixels a logical inch.
  int Width() const override;
  int Height() const override;
  bool Empty() const override { return !FHandle; }
  bool Transparent() const override { return true; }
  void Assign(const TGraphic& source) override;
  // An enhanced metafile, or a Windows metafile with its placeable header; EInvalidGraphic otherwise.
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) const override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  QImage ToImage() const override { return {}; }

  bool Enhanced = true;
  int Inch = 0;      // units per inch of a Windows metafile's placeable header
  int MMWidth = 0;   // 0.01 mm
  int MMHeight = 0;

  HENHMETAFILE Handle() const { return FHandle; }
  // Adopts the records of a handle; the picture is saved as those records.
  void SetHandle(HENHMETAFILE handle);

 private:
  QByteArray FData;  // what was loaded, saved unchanged
  HENHMETAFILE FHandle;
};

// A metafile that holds nothing but the picture, stretched over size pixels (96 a logical inch; the
// picture's own size when size is empty), white behind see-through pixels: a placeable Windows metafile
// of a few fixed records, or an enhanced one.
std::unique_ptr<TMetafile> MetafileOfBitmap(const QImage& image, bool enhanced, QSize size = QSize());

}  // namespace tavrino::rv
