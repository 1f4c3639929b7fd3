#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "richtext/base/rvbitmap.h"

namespace tavrino::gif {
class TGIFImage;
}

namespace tavrino::rv {

// The picture classes besides TBitmap. Each keeps the bytes it was loaded from and saves them unchanged,
// so a document read and written again carries its pictures byte for byte; the pixels are decoded when
// first drawn.

// A picture stored in an encoded form that Qt's image readers decode.
class TEncodedPicture : public TGraphic {
 public:
  int Width() const override { return FSize.width(); }
  int Height() const override { return FSize.height(); }
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) const override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  QImage ToImage() const override;

  const QByteArray& Data() const { return FData; }

 protected:
  // The image reader's format name for the bytes; empty when no reader here takes them.
  virtual QByteArray ReaderFormat(const QByteArray& data) const = 0;
  // Bytes that no reader takes: EInvalidGraphic, unless the class keeps them as they are.
  virtual void Unreadable(const QByteArray& data);
  // Replaces the picture with pixels, encoded in format at the quality (-1: the writer's default).
  void Encode(const QImage& image, const char* format, int quality);
  void CopyFrom(const TEncodedPicture& source);

  QByteArray FData;
  QSize FSize;
  mutable QImage FImage;  // decoded on first use
  mutable bool FDecoded = false;
};

class TJPEGImage : public TEncodedPicture {
 public:
  static const TGraphicClassInfo ClassInfo;
  TGraphicClass ClassType() const override { return &ClassInfo; }
  // JPEG has no see-through pixels.
  bool Transparent() const override { return false; }
  // From another JPEG its bytes; from any other picture its pixels, compressed at quality 90.
  void Assign(const TGraphic& source) override;
  void ReadData(QIODevice& stream) override;
  void WriteData(QIODevice& stream) const override;

 protected:
  QByteArray ReaderFormat(const QByteArray& data) const override;
};

class TPngImage : public TEncodedPicture {
 public:
  static const TGraphicClassInfo ClassInfo;
  TGraphicClass ClassType() const override { return &ClassInfo; }
  void Assign(const TGraphic& source) override;

 protected:
  QByteArray ReaderFormat(const QByteArray& data) const override;
};

enum TWICImageFormat : uint8_t { wifBmp, wifPng, wifJpeg, wifGif, wifTiff, wifWMPhoto, wifOther };

// A picture in any format the imaging codecs know. Formats that no reader here decodes (TIFF, HD Photo)
// keep their bytes and show the invalid picture at the size the header tells, when it tells one.
class TWICImage : public TEncodedPicture {
 public:
  static const TGraphicClassInfo ClassInfo;
  TGraphicClass ClassType() const override { return &ClassInfo; }
  TWICImageFormat ImageFormat() const { return FImageFormat; }
  bool Transparent() const override { return FImageFormat != wifJpeg && FImageFormat != wifTiff; }
  // From another WIC image its bytes; from any other picture its pixels as a bitmap.
  void Assign(const TGraphic& source) override;
  void LoadFromStream(QIODevice& stream) override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  static TWICImageFormat DetectFormat(QByteArrayView data);

 protected:
  QByteArray ReaderFormat(const QByteArray& data) const override;
  void Unreadable(const QByteArray& data) override;

 private:
  TWICImageFormat FImageFormat = wifBmp;
};

// What an icon handle leads to: the colour bitmap (alpha bytes as stored) and the AND mask (white where
// the icon is see-through).
struct TIconInfo {
  QImage Color;
  QImage Mask;
};
using HICON = std::shared_ptr<const TIconInfo>;

// An icon file (one or more images); the image nearest to 32 x 32 pixels, with the most colours, is shown.
class TIcon : public TGraphic {
 public:
  static const TGraphicClassInfo ClassInfo;
  TIcon() { FTransparent = true; }
  TGraphicClass ClassType() const override { return &ClassInfo; }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  void Assign(const TGraphic& source) override;
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) const override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  QImage ToImage() const override { return FImage; }
  HICON Handle() const { return FHandle; }

 private:
  QByteArray FData;
  QImage FImage;  // colour and mask combined
  HICON FHandle;
};

// The GIF image of the GIF library as a picture class (animation is the animator's; drawing shows the
// first frame).
class TGIFImage : public TGraphic {
 public:
  static const TGraphicClassInfo ClassInfo;
  TGIFImage();
  ~TGIFImage() override;
  TGraphicClass ClassType() const override { return &ClassInfo; }
  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  bool Transparent() const override;
  void Assign(const TGraphic& source) override;
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) const override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  QImage ToImage() const override;
  // The image itself; a change through it is saved in place of the bytes loaded.
  gif::TGIFImage& GIF();
  const gif::TGIFImage& GIF() const { return *FImage; }

 private:
  std::unique_ptr<gif::TGIFImage> FImage;
  QByteArray FData;  // the bytes loaded, while the image is unchanged
};

// The class library's class registry: classes found by name, ignoring case.
void RegisterClass(TGraphicClass cls);
void UnRegisterClass(TGraphicClass cls);
TGraphicClass GetClass(const QString& className);

// A picture container: the picture file formats by extension, and loading a file by its extension.
class TPicture {
 public:
  std::unique_ptr<TGraphic> Graphic;

  // Raises EInvalidGraphic "Unknown picture file extension (.ext)" when no class is registered for the
  // file's extension, and whatever the class raises on its bytes.
  void LoadFromFile(const QString& fileName);

  // Extensions without the dot, any case. The built-in formats are there from the start: bmp, ico, emf,
  // wmf, jpg, jpeg, png, tif, tiff, wdp, hdp.
  static void RegisterFileFormat(const QString& extension, const QString& description, TGraphicClass cls);
  static void UnregisterGraphicClass(TGraphicClass cls);
  static TGraphicClass GraphicClassForExtension(const QString& extension);
};

// The first extension registered for the class (or a parent of it); empty when none is.
QString GraphicExtension(TGraphicClass cls);

// The picture drawn for pictures that cannot be shown: a red cross on a grey frame, 32 x 32.
const QImage& RVBadPictureImage();

}  // namespace tavrino::rv
