// Frames made from other frames and from bitmaps.
#include <QBuffer>
#include <array>
#include <cstring>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "gif/reduction.h"

namespace tavrino::gif {

void TGIFSubImage::Assign(TGIFSubImage* Source) {
  if (Source == this) return;
  Clear();
  if (!Source || Source->Empty()) return;
  FImageDescriptor = Source->FImageDescriptor;
  FTransparent = Source->FTransparent;
  AllocateData();
  std::memcpy(FData.data(), Source->FData.data(), std::min(FData.size(), Source->FData.size()));
  FColorMap->Assign(*Source->FColorMap);
  if (Source->FExtensions->Count() > 0) {
    // Through the file form, so that the copies are new objects tied to this frame.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    Source->FExtensions->SaveToStream(buffer);
    buffer.seek(0);
    FExtensions->LoadFromStream(buffer, this);
  }
  if (!Source->FBitmap.isNull()) FBitmap = Source->FBitmap.copy();
}

void TGIFSubImage::Assign(const QImage& Source) { ImportBitmap(Source); }

void TGIFSubImage::ConvertProgress(int Row) {
  if (FGIFImage && Row % 32 == 0)
    FGIFImage->Progress(this, psRunning, Height() ? int((int64_t(Row) * 100 + Height() / 2) / Height()) : 0, false,
                        QString::fromLatin1(sProgressConverting));
}

void TGIFSubImage::ImportBitmap(const QImage& Source) {
  Clear();
  if (Source.isNull() || Source.width() == 0 || Source.height() == 0) return;
  SetWidth(Source.width());
  SetHeight(Source.height());
  // The colour map changes as the pixels come in, which drops the frame's bitmap; so the pixels are read
  // from a bitmap of the import's own, which becomes the frame's once they are in.
  QImage bitmap;
  TPixelFormat format = GetBitmapPixelFormat(Source);
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    bitmap = Source;
  } else {
    const TColorReduction reduction = FGIFImage ? FGIFImage->ColorReduction() : TColorReduction::rmNetscape;
    const TDitherMode dither = FGIFImage ? FGIFImage->DitherMode() : TDitherMode::dmNearest;
    const int bits = FGIFImage ? FGIFImage->ReductionBits() : 8;
    bitmap = ReduceColors(Source, reduction, dither, bits, nullptr);
    format = GetBitmapPixelFormat(bitmap);
  }
  AllocateData();
  const QString stage = QString::fromLatin1(sProgressConverting);
  if (FGIFImage) FGIFImage->Progress(this, psStarting, 0, false, stage);
  try {
    if (format != pf1bit && format != pf4bit && format != pf8bit) format = pf24bit;
    {
      TDIBReader reader(bitmap, format);
      switch (format) {
        case pf1bit: Import1Bit(reader, bitmap); break;
        case pf4bit: Import4Bit(reader, bitmap); break;
        case pf8bit: Import8Bit(reader, bitmap); break;
        default: Import24Bit(reader); break;
      }
    }
    if (Source.hasAlphaChannel()) {
      // Pixels less than half opaque are the transparent ones. Only a bitmap that has some counts as
      // transparent: importing a mask sorts the colour map.
      QImage mask(Source.width(), Source.height(), QImage::Format_Indexed8);
      mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
      const QImage argb = Source.convertToFormat(QImage::Format_ARGB32);
      bool seeThrough = false;
      for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
          m[x] = qAlpha(line[x]) < 128 ? 1 : 0;
          seeThrough |= m[x] != 0;
        }
      }
      if (seeThrough) ImportMaskBitmap(mask);
    }
  } catch (...) {
    if (FGIFImage) FGIFImage->Progress(this, psEnding, 0, false, stage);
    throw;
  }
  FBitmap = bitmap;
  if (FGIFImage) FGIFImage->Progress(this, psEnding, 100, false, stage);
}

void TGIFSubImage::Import8Bit(TDIBReader& DIB, const QImage& Bitmap) {
  FColorMap->ImportDIBColors(Bitmap);
  const int rows = std::min(Height(), DIB.Height()), columns = std::min(Width(), DIB.Width());
  for (int y = 0; y < rows; ++y) {
    ConvertProgress(y);
    std::memcpy(RowAddress(y), DIB.ScanLineAt(y), size_t(columns));
  }
}

void TGIFSubImage::Import4Bit(TDIBReader& DIB, const QImage& Bitmap) {
  FColorMap->ImportDIBColors(Bitmap);
  const int rows = std::min(Height(), DIB.Height()), columns = std::min(Width(), DIB.Width());
  for (int y = 0; y < rows; ++y) {
    ConvertProgress(y);
    const uint8_t* src = DIB.ScanLineAt(y);
    uint8_t* dst = RowAddress(y);
    for (int x = 0; x < columns; ++x) dst[x] = x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
  }
}

void TGIFSubImage::Import1Bit(TDIBReader& DIB, const QImage& Bitmap) {
  FColorMap->ImportDIBColors(Bitmap);
  if (FColorMap->Count() == 0) {
    // A two-colour bitmap without a colour table is black on white.
    FColorMap->Add(clBlack);
    FColorMap->Add(clWhite);
  }
  const int rows = std::min(Height(), DIB.Height()), columns = std::min(Width(), DIB.Width());
  for (int y = 0; y < rows; ++y) {
    ConvertProgress(y);
    const uint8_t* src = DIB.ScanLineAt(y);
    uint8_t* dst = RowAddress(y);
    for (int x = 0; x < columns; ++x) dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
  }
}

void TGIFSubImage::Import24Bit(TDIBReader& DIB) {
  // The last 8 distinct colours met, as a ring searched backwards from the most recent.
  struct Slot {
    TColor Color = 0;
    int Index = -1;
  };
  std::array<Slot, 8> cache{};
  int recent = 0;
  FColorMap->Clear();
  const int rows = std::min(Height(), DIB.Height()), columns = std::min(Width(), DIB.Width());
  for (int y = 0; y < rows; ++y) {
    ConvertProgress(y);
    const uint8_t* src = DIB.ScanLineAt(y);
    uint8_t* dst = RowAddress(y);
    for (int x = 0; x < columns; ++x, src += 3) {
      const TColor color = src[2] | (src[1] << 8) | (src[0] << 16);
      int index = -1;
      for (int n = 0, i = recent; n < 8 && cache[i].Index >= 0; ++n, i = (i + 7) % 8)
        if (cache[i].Color == color) {
          index = cache[i].Index;
          recent = i;
          break;
        }
      if (index < 0) {
        index = FColorMap->AddUnique(color);
        if (cache[recent].Index >= 0) recent = (recent + 1) % 8;
        cache[recent] = {color, index};
      }
      dst[x] = uint8_t(index);
    }
  }
}

void TGIFSubImage::ImportMaskBitmap(QImage Mask) {
  FColorMap->Optimize();
  // A map already in order of use keeps its unused entries, such as the rest of a reduced bitmap's 256-entry
  // table; they are at its end, and would leave no room for the transparent colour.
  TColormapHistogram use;
  FColorMap->CountColorUse(use);
  while (FColorMap->Count() > 0 && use[FColorMap->Count() - 1].Count == 0) FColorMap->Delete(FColorMap->Count() - 1);
  if (FColorMap->Count() == 0 || FColorMap->Count() >= 256) return;
  const int transparent = FColorMap->Add(clBlack);
  bool found = false;
  {
    TDIBReader reader(Mask, pf8bit);
    const int rows = std::min(Height(), reader.Height()), columns = std::min(Width(), reader.Width());
    for (int y = 0; y < rows; ++y) {
      const uint8_t* m = reader.ScanLineAt(y);
      uint8_t* dst = RowAddress(y);
      for (int x = 0; x < columns; ++x)
        if (m[x]) {
          dst[x] = uint8_t(transparent);
          found = true;
        }
    }
  }
  if (!found) {
    FColorMap->Delete(transparent);
    return;
  }
  auto gce = std::make_unique<TGIFGraphicControlExtension>(this);
  gce->SetTransparent(true);
  gce->SetTransparentColorIndex(uint8_t(transparent));
  FExtensions->Add(std::move(gce));
}

}  // namespace tavrino::gif
