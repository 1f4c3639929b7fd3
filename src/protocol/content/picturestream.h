#pragma once
// Picture, GIF, subtitle and cool-word areas go to the card as dots: reduced to pure LED colours,
// cut into area-sized pages or GIF frames, encoded as bit planes, optionally run-length coded.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "protocol/content/itemstream.h"

namespace tavrino {

namespace gif {
class TGIFImage;
}

enum TPicType { ptPicture = 0, ptGif = 1, ptSubtitle = 2, ptCoolWord = 3 };

struct TPictureContentArgs {
  bool Subtitle = false;
  bool Reverse = false;    // right-to-left text: pages aligned to the right end
  bool Compress = false;   // run-length code every plane and put their lengths in front
  int PageCount = 1;       // pages of a subtitle
  int QR = 187, QG = 255, QB = 255;
  // The GIF's frames are already reduced with these thresholds for this screen: a second reduction
  // would light more channels than the design screen shows (pure green passes a low red threshold).
  bool FramesReduced = false;
  int ScreenType = 1;      // planes: 1 red, 2 red and green, 3 red, green and blue
  QRect BoundRect;         // the area's content rectangle in screen dots
};

// Appends the content bytes of a picture (AGif null) or of every frame of a GIF to AStream: the table
// of 2-byte coded lengths when coding is on, then the planes of every page or frame without their
// 5-byte head. Returns the number of pages or frames.
int PackPictureContent(QByteArray& AStream, const QImage& ABitmap, gif::TGIFImage* AGif,
                       const TPictureContentArgs& AArgs);

// The picture of a document's Base64 text as a GIF (a bitmap becomes one frame), light backgrounds
// inverted, fitted to an area of AArea with the thresholds and the screen's colours; null when the
// text holds no picture.
std::unique_ptr<gif::TGIFImage> AreaGifFromBase64(const QString& AText, int QR, int QG, int QB, const QSize& AArea,
                                                  int AScreenType);

// Thresholds that reduce pictures to pure LED colours: every plane the screen has starts at 187, and
// the area's "阙值", "阙值G", "阙值B" count for those planes only (clamped to 0..255).
void ThresholdsFollowScreen(int AScreenType, uint8_t& QG, uint8_t& QB);
void LoadThresholds(const IFreeNode& AFN, int AScreenType, uint8_t& QR, uint8_t& QG, uint8_t& QB);

// Draws page AIndex of a source larger than the page onto APage (see the cases in the source);
// AReverse aligns the pages of a wide, low strip to its right end.
void CopyPictureTile(QImage& APage, const QImage& ASource, int AIndex, bool AReverse);

// Pages a subtitle of rendered size ARendered needs in an area of AArea.
int SubtitlePageCount(const QSize& ARendered, const QSize& AArea);

class TPictureStream : public TProgramShowItemPicStream {
 public:
  TPictureStream();
  ~TPictureStream() override;

  void SetScreenType(int Value) override;
  // Reads the area node: effect, border, thresholds and the "内容" child by PicType. Failures, also
  // of the content built later, carry the area's name.
  void LoadFromXML(const IFreeNode& AFN) override;
  // Coding follows Compress: content built before the connection manager set it is built again at
  // the first frame, while no piece has gone yet, so the card never gets coding it did not ask for.
  void CreateStream() override;

  uint8_t QValueR() const { return FQValueR; }
  uint8_t QValueG() const { return FQValueG; }
  uint8_t QValueB() const { return FQValueB; }
  void SetQValueR(int Value);
  void SetQValueG(int Value);
  void SetQValueB(int Value);
  TPicType PicType() const { return FPicType; }
  void SetPicType(TPicType Value) { FPicType = Value; }
  // The picture to send: a bitmap, or a GIF animation (copied).
  void SetPicture(const QImage& ABitmap);
  void SetPicture(gif::TGIFImage& AGif);
  const QImage& PictureBitmap() const { return FBitmap; }
  gif::TGIFImage* PictureGif() const { return FGif.get(); }

  int GetPageCount() const;
  int GetRenderMode() const;
  int ValueLength() const { return FValueLength; }

  // A bitmap of the bound size on black with the source (light backgrounds inverted) fitted in; it
  // becomes the item's picture.
  void FitPictureToArea(const QImage& ABitmap);

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  void LoadContent(const IFreeNode& AFN, const IFreeNode& AContent);
  void LoadSubtitle(const IFreeNode& AFN, const IFreeNode& AContent);
  void BuildContent();
  // Pages or frames the frame announces.
  int ContentPages() const;

  uint8_t FQValueR = 187, FQValueG = 255, FQValueB = 255;
  QImage FBitmap;
  std::unique_ptr<gif::TGIFImage> FGif;
  TPicType FPicType = ptPicture;
  bool FbSaveByRVEHelper = false;
  int FValueLength = 0;
  int FInsertLength = 0;
  bool FbContinue = false;
  bool FbReverse = false;
  bool FbHorizontalToVertical = false;
  bool FbLine = false;
  QString FAreaName;
  bool FGifReduced = false;
  int FContentPages = 0;
  bool FBuiltCompressed = false;
};

}  // namespace tavrino
