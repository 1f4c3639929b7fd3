// giflib as an independent peer: it reads what we write and writes what we read.
#pragma once
#include <gif_lib.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace peer {

// Pixels holds one table index per byte, Width * Height in all. The rows stay in display order
// even when Interlaced is set; only Encode turns them into file order.
struct Frame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  std::vector<uint8_t> LocalColors;  // rgb triples, empty when none
  std::vector<uint8_t> Pixels;      // rows top to bottom
  // -1 means that no index is transparent, and no pixel byte can equal it.
  int TransparentIndex = -1;
  int Delay = 0;
  int Disposal = 0;
};

struct Gif {
  int Width = 0, Height = 0, Background = 0;
  std::vector<uint8_t> GlobalColors;
  std::vector<Frame> Frames;
  int Loops = -1;  // -1: no loop block
  QString Error;
};

// Decodes with giflib; Error is set when giflib refuses.
inline Gif Decode(const QByteArray& bytes) {
  // A cursor over the caller's bytes. giflib keeps only the pointer to it, so it has to live until
  // DGifCloseFile.
  struct Reader {
    const QByteArray* Bytes;
    int At = 0;
  } reader{&bytes};
  // A lambda without captures, since giflib takes a plain function pointer; the state comes
  // through UserData. Near the end it gives what is left: asked for 13 bytes with 10 remaining it
  // returns 10, and giflib takes the short count as a failed read.
  auto read = [](GifFileType* f, GifByteType* out, int n) -> int {
    auto* r = static_cast<Reader*>(f->UserData);
    const int k = std::min<int>(n, r->Bytes->size() - r->At);
    std::memcpy(out, r->Bytes->constData() + r->At, k);
    r->At += k;
    return k;
  };
  Gif result;
  int error = 0;
  GifFileType* f = DGifOpen(&reader, read, &error);
  if (!f) {
    result.Error = QString::fromLatin1(GifErrorString(error));
    return result;
  }
  if (DGifSlurp(f) != GIF_OK) {
    // The error code lives in the file object, so it is turned into text before the close frees
    // that object.
    result.Error = QString::fromLatin1(GifErrorString(f->Error));
    DGifCloseFile(f, &error);
    return result;
  }
  result.Width = f->SWidth;
  result.Height = f->SHeight;
  result.Background = f->SBackGroundColor;
  if (f->SColorMap)
    for (int i = 0; i < f->SColorMap->ColorCount; ++i)
      result.GlobalColors.insert(result.GlobalColors.end(), {f->SColorMap->Colors[i].Red, f->SColorMap->Colors[i].Green,
                                                             f->SColorMap->Colors[i].Blue});
  for (int i = 0; i < f->ImageCount; ++i) {
    const SavedImage& s = f->SavedImages[i];
    Frame frame;
    frame.Left = s.ImageDesc.Left;
    frame.Top = s.ImageDesc.Top;
    frame.Width = s.ImageDesc.Width;
    frame.Height = s.ImageDesc.Height;
    frame.Interlaced = s.ImageDesc.Interlace;
    if (s.ImageDesc.ColorMap)
      for (int c = 0; c < s.ImageDesc.ColorMap->ColorCount; ++c)
        frame.LocalColors.insert(frame.LocalColors.end(), {s.ImageDesc.ColorMap->Colors[c].Red,
                                                           s.ImageDesc.ColorMap->Colors[c].Green,
                                                           s.ImageDesc.ColorMap->Colors[c].Blue});
    // The pixels are copied because closing the file frees giflib's raster. The size_t cast keeps
    // the product from overflowing int on large frames.
    frame.Pixels.assign(s.RasterBits, s.RasterBits + size_t(frame.Width) * frame.Height);
    GraphicsControlBlock gcb;
    // A frame without a control block keeps the defaults of Frame: no transparent index, delay 0,
    // disposal 0.
    if (DGifSavedExtensionToGCB(f, i, &gcb) == GIF_OK) {
      frame.TransparentIndex = gcb.TransparentColor;
      frame.Delay = gcb.DelayTime;
      frame.Disposal = gcb.DisposalMode;
    }
    // The loop count sits in the block after the one with the name, so the search stops one short
    // of the end and e + 1 stays a valid index.
    for (int e = 0; e + 1 < s.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = s.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        const ExtensionBlock& d = s.ExtensionBlocks[e + 1];
        // The count is stored low byte first: the data 1, 5, 0 gives 5, and 1, 255, 255 gives
        // 65535.
        if (d.ByteCount >= 3 && d.Bytes[0] == 1) result.Loops = d.Bytes[1] | d.Bytes[2] << 8;
      }
    }
    result.Frames.push_back(std::move(frame));
  }
  DGifCloseFile(f, &error);
  return result;
}

// Builds a giflib table from rgb triples, or nullptr when there are none, which the callers pass
// on as "no table". The caller frees the result.
inline ColorMapObject* MakeMap(const std::vector<uint8_t>& rgb) {
  if (rgb.empty()) return nullptr;
  const int n = int(rgb.size() / 3);
  // giflib accepts only table sizes that are powers of two, so 5 colours get a table of 8 and a
  // single colour a table of 2. The entries added are black.
  int size = 2;
  while (size < n) size *= 2;
  std::vector<GifColorType> colors(size);
  for (int i = 0; i < n; ++i) colors[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  // giflib copies the colours, so the local vector may go.
  return GifMakeMapObject(size, colors.data());
}

// Encodes with giflib, frame by frame; interlaced frames are handed over in interlaced row order.
inline QByteArray Encode(const Gif& gif) {
  QByteArray out;
  auto write = [](GifFileType* f, const GifByteType* data, int n) -> int {
    static_cast<QByteArray*>(f->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
  };
  int error = 0;
  GifFileType* f = EGifOpen(&out, write, &error);
  if (!f) return {};
  // Has to come before the screen descriptor, because the version is written together with it. The
  // extensions below belong to GIF89a.
  EGifSetGifVersion(f, true);
  ColorMapObject* global = MakeMap(gif.GlobalColors);
  EGifPutScreenDesc(f, gif.Width, gif.Height, 8, gif.Background, global);
  // giflib has made its own copy of the table, so ours is freed here; the same goes for the local
  // table below.
  GifFreeMapObject(global);
  for (size_t i = 0; i < gif.Frames.size(); ++i) {
    const Frame& fr = gif.Frames[i];
    // The loop block is written ahead of the first picture, so Decode finds it among the
    // extensions of frame 0.
    if (i == 0 && gif.Loops >= 0) {
      EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE);
      EGifPutExtensionBlock(f, 11, "NETSCAPE2.0");
      const uint8_t loop[3] = {1, uint8_t(gif.Loops), uint8_t(gif.Loops >> 8)};
      EGifPutExtensionBlock(f, 3, loop);
      EGifPutExtensionTrailer(f);
    }
    // A frame with nothing to say gets no control block, and Decode then returns the same
    // defaults.
    if (fr.TransparentIndex >= 0 || fr.Delay > 0 || fr.Disposal > 0) {
      GraphicsControlBlock gcb{fr.Disposal, false, fr.Delay, fr.TransparentIndex};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = MakeMap(fr.LocalColors);
    if (!local && f->Image.ColorMap) {
      // giflib drops its copy of the previous local table without freeing it.
      GifFreeMapObject(f->Image.ColorMap);
      f->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(f, fr.Left, fr.Top, fr.Width, fr.Height, fr.Interlaced, local);
    GifFreeMapObject(local);
    std::vector<int> rows;
    if (fr.Interlaced) {
      // The four interlace passes take rows 0, 4, 2 and 1 onwards in steps of 8, 8, 4 and 2. A
      // height of 10 gives 0 8 4 2 6 1 3 5 7 9. giflib writes lines in the order it gets them, so
      // the sorting is done here.
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < fr.Height; y += start == 0 ? 8 : start * 2) rows.push_back(y);
    } else {
      for (int y = 0; y < fr.Height; ++y) rows.push_back(y);
    }
    for (int y : rows)
      EGifPutLine(f, const_cast<GifPixelType*>(fr.Pixels.data() + size_t(y) * fr.Width), fr.Width);
  }
  EGifCloseFile(f, &error);
  return out;
}

// The screen after each frame by the rules of the format, starting from Clear, which is also what a frame
// disposed to the background leaves.
inline std::vector<QImage> Compose(const Gif& gif, QRgb Clear) {
  const auto colour = [](const std::vector<uint8_t>& map, int index) {
    // An index past the end of the table paints black instead of reading outside it.
    return 3 * index + 2 < int(map.size()) ? qRgb(map[3 * index], map[3 * index + 1], map[3 * index + 2]) : qRgb(0, 0, 0);
  };
  QImage screen(gif.Width, gif.Height, QImage::Format_ARGB32);
  screen.fill(Clear);
  std::vector<QImage> shown;
  for (const Frame& f : gif.Frames) {
    // Taken before the frame is drawn, as disposal 3 puts this state back.
    const QImage before = screen.copy();
    const std::vector<uint8_t>& map = f.LocalColors.empty() ? gif.GlobalColors : f.LocalColors;
    // Clipping keeps setPixel inside the screen when a frame reaches over its edge. A frame wholly
    // outside leaves an empty area, and the loops do not run.
    const QRect area = QRect(f.Left, f.Top, f.Width, f.Height).intersected(screen.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        // The index counts from the frame's own corner, not from the clipped area. With Left 3,
        // Top 2 and Width 10, screen pixel (5, 4) is entry 2 * 10 + 2 = 22.
        const int index = f.Pixels[size_t((y - f.Top) * f.Width + x - f.Left)];
        if (index != f.TransparentIndex) screen.setPixel(x, y, colour(map, index));
      }
    // Kept before the disposal, which changes only what the next frame is drawn over.
    shown.push_back(screen.copy());
    if (f.Disposal == 2)
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) screen.setPixel(x, y, Clear);
    if (f.Disposal == 3) screen = before;
  }
  return shown;
}

}  // namespace peer
