#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "ledscreen/screen/effectregistry.h"
#include <vector>

#include "gif/gifimage.h"

namespace tavrino {

class TLEDElement;
class TMMTimer;
class TMMTimerMgr;

// A picture or an animated GIF behind an area's content, reduced to red LED dots by a brightness
// threshold and fitted into the area's client rectangle.
class TLEDBackGround {
 public:
  explicit TLEDBackGround(TLEDElement* AE, std::shared_ptr<TMMTimerMgr> ATimerMgr = {});
  ~TLEDBackGround();
  TLEDBackGround(const TLEDBackGround&) = delete;
  TLEDBackGround& operator=(const TLEDBackGround&) = delete;

  // The source picture: a bitmap or a GIF; setting takes a copy. Nothing is rebuilt until RefreshBitmap.
  bool IsGifPicture() const { return FPictureIsGif; }
  bool HasPicture() const;
  const QImage& Picture() const { return FBGPicture; }
  gif::TGIFImage& GifPicture() const { return *FBGGif; }
  void SetPicture(const QImage& AValue);
  void SetPicture(gif::TGIFImage& AValue);
  void ClearPicture();
  // Reads a picture file (a GIF with all its frames). A file that cannot be read leaves the area without
  // background and fails with ELEDScreenError naming the file.
  void LoadPictureFromFile(const QString& AFileName);

  int QValue() const { return FQValue; }
  void SetQValue(int AValue) { FQValue = AValue; }
  uint32_t Delay() const;
  void SetDelay(uint32_t AValue);
  int BackGroundType() const { return FBackGroundType; }
  void SetBackGroundType(int AValue);
  IAnimateIntf* AnimateIntf() const { return FAnimateIntf.get(); }

  // Rebuilds the prepared picture from the source, then repaints the area. The picture is made from the
  // source, threshold and client size as they are now, when it is first painted or asked for.
  void RefreshBitmap();
  void SetBackGroundPreview(bool AValue);
  // ARect: the area's client rectangle in dots.
  void PaintBackGround(QImage& ACanvas, const QRect& ARect);
  // One tick of the frame timer.
  void DoFrameTimer();

  int GifIndex() const { return FGifIndex; }
  // The prepared picture: red dots on black, client-sized (ShowGif for a GIF source).
  const QImage& ShowPic() const;
  gif::TGIFImage& ShowGif() const;
  TMMTimer& Timer() const { return *FTimer; }

 private:
  // What RefreshBitmap asked a prepared picture to be made at.
  struct TWanted {
    QSize Size;  // empty: the area has no room, nothing is made
    int QValue = 0;
  };
  QImage Prepare(const QImage& AFrame, const TWanted& AWanted) const;
  const QImage& ShowFrame(int AIndex) const;
  // Makes whatever of the prepared GIF is still to be made, before its source changes.
  void SettleGif();

  std::unique_ptr<TMMTimer> FTimer;
  TLEDElement* FE;
  int FBackGroundType = 0;
  QImage FBGPicture;
  std::unique_ptr<gif::TGIFImage> FBGGif;
  bool FPictureIsGif = false;
  TAnimateIntfPtr FAnimateIntf;
  int FQValue = 0;
  int FGifIndex = 0;
  // Made on first use: many areas of a large screen lie outside the window at first, and the prepared
  // GIF is read back only when someone asks for it.
  TWanted FPicWanted, FGifWanted;
  mutable QImage FShowSource;  // the bitmap source while its prepared picture is still to be made, else null
  mutable QImage FShowPic;
  mutable std::unique_ptr<gif::TGIFImage> FShowGif;
  mutable bool FShowGifPending = false;
  mutable std::vector<QImage> FShowFrames;  // the prepared GIF's frames as they are painted; null until made
};

}  // namespace tavrino
