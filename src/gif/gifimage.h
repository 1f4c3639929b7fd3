#pragma once
#include <QIODevice>
#include <functional>
#include <memory>

#include "gif/frame.h"
#include "gif/gifstream.h"
#include "gif/reduction.h"

namespace tavrino::gif {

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
enum TProgressStage { psStarting, psRunning, psEnding };

using TProgressEvent =
    std::function<void(TPersistent* Sender, TProgressStage Stage, int PercentDone, bool RedrawNow, const QString& Msg)>;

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
  int Add(std::unique_ptr<TGIFSubImage> Frame);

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

  virtual void Warning(TPersistent* Sender, TGIFSeverity Severity, const QString& Message);
  void Progress(TPersistent* Sender, TProgressStage Stage, int PercentDone, bool RedrawNow, const QString& Msg);
  virtual void Changed();

  TGIFWarning OnWarning;
  TProgressEvent OnProgress;
  std::function<void(TPersistent* Sender)> OnChange;

 private:
  void FitScreenToFrames();

  std::unique_ptr<TGIFImageList> FImages;
  std::unique_ptr<TGIFHeader> FHeader;
  HPALETTE FGlobalPalette;
  TGIFCompression FCompression = gcLZW;
  TGIFDrawOptions FDrawOptions{goAsync, goTransparent, goAnimate, goLoop, goClearOnLoop, goDither, goAutoDither};
  TColorReduction FColorReduction = TColorReduction::rmNetscape;
  TDitherMode FDitherMode = TDitherMode::dmNearest;
  int FReductionBits = 8;
};

}  // namespace tavrino::gif
