#pragma once
#include <QIODevice>
#include <functional>
#include <memory>

#include "gif/frame.h"
#include "gif/gifstream.h"

namespace tavrino::gif {

enum TGIFCompression { gcLZW, gcRLE };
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
};

}  // namespace tavrino::gif
