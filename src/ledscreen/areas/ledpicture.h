#pragma once
// Areas that show ready-made images: a still picture, an animated GIF, and the GIF a cool word was
// turned into. Pictures arrive already reduced to LED colours; the thresholds are kept only so that
// the property pages can redo the reduction.
#include <QImage>
#include <memory>

#include "gif/gifimage.h"
#include "ledscreen/render/coolwordeffects.h"
#include "ledscreen/render/txtinfo.h"
#include "ledscreen/screen/ledelement.h"

namespace tavrino {

class TLEDPicture : public TLEDElement {
 public:
  TLEDPicture();

  // Makes the picture the area's content; re-entry while the content is being set is ignored.
  void RefreshBitmap() override;
  void DoResizeEnd() override;

  const QImage& Bitmap() const { return FBitmap; }
  void SetBitmap(const QImage& AValue);
  int QValueR() const { return FQValueR; }
  int QValueG() const { return FQValueG; }
  int QValueB() const { return FQValueB; }
  void SetQValueR(int AValue) { FQValueR = AValue; }
  void SetQValueG(int AValue) { FQValueG = AValue; }
  void SetQValueB(int AValue) { FQValueB = AValue; }

 private:
  void BitmapChanged();

  QImage FBitmap;
  int FQValueR = 187, FQValueG = 255, FQValueB = 255;
  bool FIsBusy = false;
};

// Always plays entry effect 1, frame by frame.
class TLEDGIFAnimate : public TLEDElement {
 public:
  TLEDGIFAnimate();

  bool IsGif() const override { return true; }
  void RefreshBitmap() override;
  void DoResizeEnd() override;

  gif::TGIFImage& Gif() const { return *FGif; }
  void SetGif(gif::TGIFImage& AValue);
  int QValueR() const { return FQValueR; }
  int QValueG() const { return FQValueG; }
  int QValueB() const { return FQValueB; }
  void SetQValueR(int AValue) { FQValueR = AValue; }
  void SetQValueG(int AValue) { FQValueG = AValue; }
  void SetQValueB(int AValue) { FQValueB = AValue; }

 private:
  std::unique_ptr<gif::TGIFImage> FGif;
  int FQValueR = 187, FQValueG = 255, FQValueB = 255;
};

// Its GIF is given as content by its owner; the layout of the drawn characters and the first frame
// are kept for the cool-word effects.
class TLEDAnimateWord : public TLEDElement {
 public:
  bool IsGif() const override { return true; }
  void RefreshBitmap() override { TLEDElement::RefreshBitmap(); }

  const QImage& WordBmp() const { return FWordBmp; }
  void SetWordBmp(const QImage& AValue) { FWordBmp = AValue.copy(); }  // no redraw
  TTxtInfo& WordInfo() { return FWordInfo; }
  TGifMode WordMode() const { return FWordMode; }
  void SetWordMode(TGifMode AValue) { FWordMode = AValue; }

 private:
  QImage FWordBmp;
  TTxtInfo FWordInfo;
  TGifMode FWordMode = TGifMode::lineSwing;
};

}  // namespace tavrino
