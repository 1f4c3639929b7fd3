#pragma once
#include <QIODevice>
#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "gif/frame.h"
#include "gif/gifstream.h"
#include "gif/reduction.h"

class QMimeData;
class QPainter;

namespace tavrino::gif {

class TGIFPainter;

enum TGIFCompression { gcLZW, gcRLE };

enum TGIFDrawOption {
  goAsync, goTransparent, goAnimate, goLoop, goLoopContinously, goValidateCanvas, goDirectDraw, goClearOnLoop,
  goTile, goDither, goAutoDither
};

class TGIFDrawOptions {
 public:
  constexpr TGIFDrawOptions() = default;
  constexpr TGIFDrawOptions(std::initializer_list<TGIFDrawOption> Options) {
    for (TGIFDrawOption o : Options) FBits |= 1u << o;
  }
  constexpr bool Contains(TGIFDrawOption Option) const { return (FBits >> Option) & 1u; }
  constexpr void Include(TGIFDrawOption Option) { FBits |= 1u << Option; }
  constexpr void Exclude(TGIFDrawOption Option) { FBits &= ~(1u << Option); }
  constexpr bool operator==(const TGIFDrawOptions&) const = default;

 private:
  uint32_t FBits = 0;
};
enum TGIFOptimizeOption { ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors };

class TGIFOptimizeOptions {
 public:
  constexpr TGIFOptimizeOptions() = default;
  constexpr TGIFOptimizeOptions(std::initializer_list<TGIFOptimizeOption> Options) {
    for (TGIFOptimizeOption o : Options) FBits |= 1u << o;
  }
  constexpr bool Contains(TGIFOptimizeOption Option) const { return (FBits >> Option) & 1u; }

 private:
  uint32_t FBits = 0;
};

enum TProgressStage { psStarting, psRunning, psEnding };

using TProgressEvent =
    std::function<void(TPersistent* Sender, TProgressStage Stage, int PercentDone, bool RedrawNow, const QString& Msg)>;
using TNotifyEvent = std::function<void(TPersistent* Sender)>;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The clipboard formats. The clipboard here knows MIME types rather than registered format names, so
// the GIF file goes under a type of our own, with a bitmap beside it.
inline constexpr const char* GIFClipboardFormat = "application/x-tavrino-gif";
inline constexpr const char* BitmapClipboardFormat = "application/x-qt-image";

// The live painters of an image. Painter threads and the main thread both walk and change it.
class TGIFPainterList {
 public:
  std::unique_lock<std::recursive_mutex> LockList() { return std::unique_lock(FLock); }
  // Only under the lock.
  std::vector<TGIFPainter*>& List() { return FList; }
  void Add(TGIFPainter* Painter);
  void Remove(TGIFPainter* Painter);
  int Count();

 private:
  std::recursive_mutex FLock;
  std::vector<TGIFPainter*> FList;
};

// A GIF: the header with the logical screen and global colour table, and the frames in file order.
class TGIFImage : public TPersistent {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  void Clear();
  // On failure the stream goes back to where it was; the frames read so far stay.
  void LoadFromStream(QIODevice& Stream);
  void SaveToStream(QIODevice& Stream);
  void LoadFromFile(const QString& Filename);
  void SaveToFile(const QString& Filename);
  // A resource compiled into the program (":/" paths).
  void LoadFromResourceName(const QString& ResName);
  int Add(std::unique_ptr<TGIFSubImage> Frame);
  // A frame made from the bitmap's pixels, reduced as ColorReduction says.
  int Add(const QImage& Source);
  // A copy of another GIF with all its frames and extensions; null empties the image.
  void Assign(TGIFImage* Source);
  // A one-frame image of the bitmap.
  void Assign(const QImage& Source);
  void AssignTo(QImage& Dest) { Dest = Bitmap(); }
  // The composed picture: frame 0 on the logical screen; null without frames, or when the screen is larger
  // than a picture may be (QImageReader's allocation limit). Cached until a change.
  const QImage& Bitmap();
  // The palette the image shows with: the cached bitmap's, the global colour map's or frame 0's.
  HPALETTE GetPalette();

  // Shrinks the image in place: maps sorted by use, transparency and disposals that change nothing dropped,
  // pixels repeating the previous frame made transparent, transparent borders cut off, empty frames and
  // blocks nobody needs removed. No colour reduction is done; the reduction settings are only checked.
  void Optimize(TGIFOptimizeOptions Options, TColorReduction ColorReduction, TDitherMode DitherMode,
                int ReductionBits);
  // Drops every rendering and palette; a single frame's own map becomes the global map.
  void Pack();
  // One global map of the colours in use for every frame.
  void OptimizeColorMap();

  TGIFImageList& Images() { return *FImages; }
  const TGIFImageList& Images() const { return *FImages; }
  TGIFHeader& Header() { return *FHeader; }
  TGIFColorMap& GlobalColorMap() { return FHeader->ColorMap(); }
  bool Empty() const { return FImages->Count() == 0; }
  int Width() const { return FHeader->Width(); }
  int Height() const { return FHeader->Height(); }
  void SetWidth(int Value);
  void SetHeight(int Value);
  TGIFVersion Version() const;
  int ColorResolution() const;
  int BitsPerPixel() const;
  bool IsTransparent() const;
  uint8_t BackgroundColorIndex() const { return FHeader->BackgroundColorIndex(); }
  void SetBackgroundColorIndex(uint8_t Value) { FHeader->SetBackgroundColorIndex(Value); }
  TColor BackgroundColor() { return FHeader->BackgroundColor(); }
  void SetBackgroundColor(TColor Value) { FHeader->SetBackgroundColor(Value); }
  uint8_t AspectRatio() const { return FHeader->AspectRatio(); }
  void SetAspectRatio(uint8_t Value) { FHeader->SetAspectRatio(Value); }

  TGIFDrawOptions DrawOptions() const { return FDrawOptions; }
  // A change drops what the frames have rendered, since dithering may have been switched.
  void SetDrawOptions(TGIFDrawOptions Value);
  // Frames are rendered dithered to the web palette with goDither, on palette displays only with goAutoDither;
  // the displays here are never palette devices.
  bool UseDithering() const;
  // How a true-colour bitmap becomes a frame.
  TColorReduction ColorReduction() const { return FColorReduction; }
  void SetColorReduction(TColorReduction Value) { FColorReduction = Value; }
  TDitherMode DitherMode() const { return FDitherMode; }
  void SetDitherMode(TDitherMode Value) { FDitherMode = Value; }
  int ReductionBits() const { return FReductionBits; }
  void SetReductionBits(int Value);

  TGIFCompression Compression() const { return FCompression; }
  void SetCompression(TGIFCompression Value) { FCompression = Value; }
  HPALETTE Palette() const { return FGlobalPalette; }
  void SetPalette(HPALETTE Value);

  // Percent of the stored speed, 0..1000; a change reaches the painter of Draw only.
  int AnimationSpeed() const { return FAnimationSpeed; }
  void SetAnimationSpeed(int Value);
  bool Animate() const { return FDrawOptions.Contains(goAnimate); }
  void SetAnimate(bool Value);
  // The frame a still Draw shows; out of range means frame 0.
  int ForceFrame() const { return FForceFrame; }
  void SetForceFrame(int Value);
  TColor DrawBackgroundColor() const { return FDrawBackgroundColor; }
  void SetDrawBackgroundColor(TColor Value) { FDrawBackgroundColor = Value; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value) { FThreadPriority = Value; }
  TGIFPainterList& Painters() { return FPainters; }

  // Shows the image in Rect: a still frame, or the animation through a painter of its own.
  void Draw(QPainter& ACanvas, const QRect& Rect);
  // A new painter for the canvas, started; null when it has run to its end already (no goAsync).
  TGIFPainter* Paint(QPainter* ACanvas, const QRect& Rect, TGIFDrawOptions Options);
  void PaintStart();
  void PaintPause();
  void PaintResume();
  void PaintRestart();
  // Stops every painter and waits until the asynchronous ones are gone.
  void PaintStop();
  void StopDraw();

  // The clipboard exchange: the GIF data under GIFClipboardFormat and the composed bitmap. A null AData
  // reads the system clipboard.
  void LoadFromClipboardFormat(const QString& AFormat, const QMimeData* AData);
  void SaveToClipboardFormat(QMimeData& AData);
  void CopyToClipboard();

  virtual void Warning(TPersistent* Sender, TGIFSeverity Severity, const QString& Message);
  void Progress(TPersistent* Sender, TProgressStage Stage, int PercentDone, bool RedrawNow, const QString& Msg);
  // Tells the owner that the picture changed; Sender is the frame whose picture it was, or the image.
  virtual void Changed(TPersistent* Sender);
  void Changed() { Changed(this); }
  // A palette changed under a rendered bitmap: the next rendering asks for a redraw and tells the owner.
  // There is no system palette to realise here, so telling the owner is where the flag ends.
  bool PaletteModified = false;

  TGIFWarning OnWarning;
  TProgressEvent OnProgress;
  std::function<void(TPersistent* Sender)> OnChange;
  // Handed to every new painter; the painter is the sender.
  TNotifyEvent OnStartPaint, OnPaint, OnAfterPaint, OnLoop, OnEndPaint;

 private:
  friend class TGIFPainter;

  void FitScreenToFrames();
  void DropCachedBitmap();
  // The painters' buffer (the cached bitmap) and the canvas on it, made on first use; null when the
  // logical screen is too large for a bitmap.
  QPainter* GetDrawBuffer();
  QPainter* DrawBufferCanvas() const { return FBitmapCanvas.get(); }
  void DrawBufferInto(QPainter& ACanvas, const QRect& Rect);
  TGIFPainter* CreatePainter(TGIFPainter** PainterVar, QPainter* ACanvas, const QRect& Rect, TGIFDrawOptions Options);

  // False once the image is being destroyed; waits that run painters' handlers check it.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  bool IsDrawing = false;
  bool IsInsideGetPalette = false;

  std::unique_ptr<TGIFImageList> FImages;
  std::unique_ptr<TGIFHeader> FHeader;
  HPALETTE FGlobalPalette;
  TGIFCompression FCompression = gcLZW;
  TGIFDrawOptions FDrawOptions{goAsync, goTransparent, goAnimate, goLoop, goClearOnLoop, goDither, goAutoDither};
  TColorReduction FColorReduction = TColorReduction::rmNetscape;
  TDitherMode FDitherMode = TDitherMode::dmNearest;
  int FReductionBits = 8;
  TGIFPainterList FPainters;
  QImage FBitmap;
  std::unique_ptr<QPainter> FBitmapCanvas;
  TGIFPainter* FDrawPainter = nullptr;
  TThreadPriority FThreadPriority = tpNormal;
  int FAnimationSpeed = 100;
  int FForceFrame = -1;
  TColor FDrawBackgroundColor = clNone;
};

}  // namespace tavrino::gif
