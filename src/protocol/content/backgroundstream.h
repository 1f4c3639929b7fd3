#pragma once
// The animated background of an area: GIF frames sampled to the card's background dots, sent in
// pieces of 1024 bytes like the area content.
#include <QRect>
#include <cstdint>
#include <memory>

#include "protocol/content/itemstream.h"

namespace tavrino {

namespace gif {
class TGIFImage;
}

// The background effect that plays the GIF's frames; any other sends no picture.
inline constexpr uint8_t kGifBackground = 3;
// Frames of an animated background the card keeps: 50 single-colour frames' worth of memory.
inline constexpr int kBackgroundFrameBudget = 50;
// The background frames are sampled at every fourth dot.
inline constexpr int kBackgroundDotPitch = 4;

class TBackGroundStream : public TProgramBaseItemStream, public TContentPieces {
 public:
  TBackGroundStream();
  ~TBackGroundStream() override;

  void SetScreenType(int Value) override;
  // The "背景" node of an area: its thresholds and its GIF (a bitmap becomes one frame), fitted to the
  // bound rectangle. BoundRect and ScreenType must be set first. Failures carry the area's name.
  void LoadFromXML(const IFreeNode& AFN) override;
  void CreateStream() override;
  void Delivered() override { PieceDelivered(); }

  // The area's content rectangle in screen dots.
  const QRect& BoundRect() const { return FBoundRect; }
  void SetBoundRect(const QRect& Value) { FBoundRect = Value; }
  uint8_t QValueR() const { return FQValueR; }
  uint8_t QValueG() const { return FQValueG; }
  uint8_t QValueB() const { return FQValueB; }
  // Copies the GIF.
  void SetGifImage(gif::TGIFImage& AGif);
  gif::TGIFImage* GifImage() const { return FPicture.get(); }
  uint8_t Delay() const { return FDelay; }
  void SetDelay(uint8_t Value) { FDelay = Value; }
  uint8_t AnimateStyle() const { return FAnimateStyle; }
  void SetAnimateStyle(uint8_t Value) { FAnimateStyle = Value; }
  // The frames sent: an animated GIF's, at most 50 / screen type of them; one otherwise.
  int FrameCount() const;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  QRect FBoundRect;
  uint8_t FQValueR = 187, FQValueG = 255, FQValueB = 255;
  std::unique_ptr<gif::TGIFImage> FPicture;
  uint8_t FAnimateStyle = 0;
  uint8_t FDelay = 0;
  QString FAreaName;
};

}  // namespace tavrino
