/*
 * Turns picture bytes from streams into objects that can be drawn and saved again, and keeps the
 * tables that lead from a file extension or class name to a picture class. The encoded classes
 * share one load path: the subclass names a reader from the leading bytes, the header gives the
 * size, and the pixels wait for the first ToImage. Icons and GIFs are parsed in full on loading.
 * Assigning within a class copies the stored bytes; other sources go through ToImage and are
 * encoded anew, except that icons accept only icons. The two registries hold no lock, so callers
 * must keep changes and lookups from overlapping between threads.
 */
#include "richtext/base/rvpictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <vector>

#include "gif/gifimage.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvstrings.h"

namespace tavrino::rv {

namespace {

// Neither reader checks the range, so callers compare the offset with the size first. The address
// needs no alignment.
uint32_t U32(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.data() + at); }
uint16_t U16(QByteArrayView b, qsizetype at) { return qFromLittleEndian<uint16_t>(b.data() + at); }

// QBuffer wants a pointer to a non-const array, hence the local copy, which shares the bytes
// instead of duplicating them. A failed read gives a null image, and callers test for that.
QImage Decode(const QByteArray& data, const QByteArray& format) {
  QByteArray copy = data;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  return reader.read();
}

// Asks only for the size, so damage behind a good header goes unnoticed until ToImage decodes the
// pixels.
QSize HeaderSize(const QByteArray& data, const QByteArray& format) {
  QByteArray copy = data;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  if (!reader.canRead()) return {};
  return reader.size();
}

bool Starts(QByteArrayView data, QByteArrayView magic) { return data.startsWith(magic); }

// Width and height from the first directory of a TIFF file (tags 256 and 257).
QSize TiffSize(QByteArrayView d) {
  if (d.size() < 8) return {};
  // The caller has matched the signature already, so the first letter is enough to settle the byte
  // order for all later reads.
  const bool big = d[0] == 'M';
  auto u16 = [&](qsizetype at) { return big ? qFromBigEndian<uint16_t>(d.data() + at) : U16(d, at); };
  auto u32 = [&](qsizetype at) { return big ? qFromBigEndian<uint32_t>(d.data() + at) : U32(d, at); };
  const uint32_t ifd = u32(4);
  // Added in 64 bits, because an offset near the 32-bit maximum would wrap round and pass the
  // test.
  if (uint64_t(ifd) + 2 > uint64_t(d.size())) return {};
  const int count = u16(ifd);
  int width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 1 starts at 22.
    const qsizetype at = ifd + 2 + i * 12;
    // A directory cut short still yields the size if both tags came before the cut.
    if (at + 12 > d.size()) break;
    const uint16_t tag = u16(at), type = u16(at + 2);
    // Type 3 is a 16-bit value held in the first two bytes of the field. Read as 32 bits in a
    // big-endian file, a width of 640 would come out as 640 * 65536.
    const int value = type == 3 ? u16(at + 8) : int(u32(at + 8));
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  // A tag that was not found leaves 0, and a value too large for int turns negative; both give an
  // invalid size.
  return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

// One row of the extension table. An extension occurs once, in lower case and without a dot, while
// several rows may share a class.
struct FileFormat {
  QString Extension;
  QString Description;
  TGraphicClass Class;
};

// Row order matters: GraphicExtension takes the first match, so TJPEGImage gives "jpg" and
// TWICImage "tif". Being built on the first call, the table is also ready for registrations made
// from static initialisers.
std::vector<FileFormat>& FileFormats() {
  static std::vector<FileFormat> formats = {
      {"bmp", "Bitmaps", &TBitmap::ClassInfo},
      {"ico", "Icons", &TIcon::ClassInfo},
      {"emf", "Enhanced Metafiles", &TMetafile::ClassInfo},
      {"wmf", "Metafiles", &TMetafile::ClassInfo},
      {"jpg", "JPEG Image File", &TJPEGImage::ClassInfo},
      {"jpeg", "JPEG Image File", &TJPEGImage::ClassInfo},
      {"png", "Portable Network Graphics", &TPngImage::ClassInfo},
      {"tif", "TIFF Images", &TWICImage::ClassInfo},
      {"tiff", "TIFF Images", &TWICImage::ClassInfo},
      {"wdp", "HD Photo", &TWICImage::ClassInfo},
      {"hdp", "HD Photo", &TWICImage::ClassInfo},
  };
  return formats;
}

// Starts empty and is separate from the extension table: a class that can load files is still
// unknown to GetClass until RegisterClass is called.
std::vector<TGraphicClass>& Classes() {
  static std::vector<TGraphicClass> classes;
  return classes;
}

}  // namespace

// ---- encoded pictures

void TEncodedPicture::LoadFromStream(QIODevice& stream) {
  // Takes everything up to the end of the stream, so a picture embedded in a longer stream must be
  // cut out first, as TJPEGImage::ReadData does. No field changes before the checks are over.
  const QByteArray data = stream.readAll();
  const QByteArray format = ReaderFormat(data);
  const QSize size = format.isEmpty() ? QSize() : HeaderSize(data, format);
  if (!size.isValid() || size.isEmpty()) {
    Unreadable(data);
    return;
  }
  FData = data;
  FSize = size;
  // The cached pixels belong to the previous picture; without this reset ToImage would go on
  // returning them.
  FImage = QImage();
  FDecoded = false;
}

// Throws before LoadFromStream has touched a field, so the previous picture survives. An override
// that returns normally has to set the data, size and cache itself.
void TEncodedPicture::Unreadable(const QByteArray&) {
  throw EInvalidGraphic(QStringLiteral("%1 image is not valid").arg(ClassName()));
}

void TEncodedPicture::SaveToStream(QIODevice& stream) const { stream.write(FData); }

QImage TEncodedPicture::ToImage() const {
  if (!FDecoded) {
    // Set before decoding so that a failure is remembered too: later calls return the null image
    // without trying again. Since this const method writes the cache, concurrent first calls need
    // outside locking.
    FDecoded = true;
    const QByteArray format = ReaderFormat(FData);
    if (!format.isEmpty()) FImage = Decode(FData, format);
  }
  return FImage;
}

void TEncodedPicture::Draw(TCanvas& canvas, const QRect& rect) const {
  const QImage image = ToImage();
  if (!image.isNull()) canvas.DrawImage(rect, image);
}

// Fields are replaced only after the writer succeeds, so an exception keeps the old picture. A
// null image skips the writer and leaves an empty picture with no data.
void TEncodedPicture::Encode(const QImage& image, const char* format, int quality) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!image.isNull() && !writer.write(image)) throw EConvertError(writer.errorString());
  FData = data;
  FSize = image.size();
  // The cache keeps the pixels as given. For JPEG they are the ones from before compression, and
  // the loss shows only when the bytes are loaded again.
  FImage = image;
  FDecoded = true;
}

// Copies the decoding cache with the bytes, so a picture already decoded is not decoded again for
// the copy. Fields added by a subclass are its own to copy, as TWICImage does with FImageFormat.
void TEncodedPicture::CopyFrom(const TEncodedPicture& source) {
  FData = source.FData;
  FSize = source.FSize;
  FImage = source.FImage;
  FDecoded = source.FDecoded;
  FTransparent = source.FTransparent;
}

// ---- JPEG

const TGraphicClassInfo TJPEGImage::ClassInfo{"TJPEGImage", nullptr, []() -> std::unique_ptr<TGraphic> {
                                                return std::make_unique<TJPEGImage>();
                                              }};

// An empty name makes LoadFromStream treat the bytes as unreadable, which for this class means an
// exception.
QByteArray TJPEGImage::ReaderFormat(const QByteArray& data) const {
  return Starts(data, "\xFF\xD8\xFF") ? QByteArray("jpeg") : QByteArray();
}

void TJPEGImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    CopyFrom(*jpeg);
    return;
  }
  const QImage image = source.ToImage();
  // No pixels from a source that is not empty means that it could not be decoded, so the base
  // class handles it. An empty source passes on and makes this picture empty.
  if (image.isNull() && !source.Empty()) TGraphic::Assign(source);
  // RGB32 drops the alpha channel, which JPEG cannot store.
  Encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", 90);
}

// In a component stream the JPEG bytes follow their 4-byte length.
void TJPEGImage::ReadData(QIODevice& stream) {
  char size[4];
  if (stream.read(size, 4) != 4) throw EInvalidGraphic(QStringLiteral("JPEG image is not valid"));
  const qint32 n = qFromLittleEndian<qint32>(size);
  // The length is compared with what the device has ready before anything is read, so a damaged
  // value cannot cause a huge read. On a sequential device the whole picture must have arrived.
  if (n < 0 || n > stream.bytesAvailable()) throw EInvalidGraphic(QStringLiteral("JPEG image is not valid"));
  LoadFromBytes(stream.read(n));
}

void TJPEGImage::WriteData(QIODevice& stream) const {
  char size[4];
  // The length is little-endian on any host: 1000 bytes are announced as E8 03 00 00.
  qToLittleEndian<qint32>(static_cast<qint32>(FData.size()), size);
  stream.write(size, 4);
  stream.write(FData);
}

// ---- PNG

const TGraphicClassInfo TPngImage::ClassInfo{"TPngImage", nullptr, []() -> std::unique_ptr<TGraphic> {
                                               return std::make_unique<TPngImage>();
                                             }};

// Requires the full eight-byte signature, whose line-end bytes reveal a file altered by a
// text-mode transfer. TWICImage::DetectFormat is content with the first four bytes.
QByteArray TPngImage::ReaderFormat(const QByteArray& data) const {
  return Starts(data, "\x89PNG\r\n\x1A\n") ? QByteArray("png") : QByteArray();
}

void TPngImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* png = dynamic_cast<const TPngImage*>(&source)) {
    CopyFrom(*png);
    return;
  }
  const QImage image = source.ToImage();
  if (image.isNull() && !source.Empty()) TGraphic::Assign(source);
  // The image goes in without conversion, so an alpha channel is kept.
  Encode(image, "png", -1);
  // Encode leaves the flag alone, so it is carried over here; on the path above CopyFrom does it.
  FTransparent = source.Transparent();
}

// ---- WIC

const TGraphicClassInfo TWICImage::ClassInfo{"TWICImage", nullptr, []() -> std::unique_ptr<TGraphic> {
                                               return std::make_unique<TWICImage>();
                                             }};

// Looks at the leading bytes alone, so a recognised format may still be damaged further on. Data
// shorter than a signature does not match it and can end as wifOther.
TWICImageFormat TWICImage::DetectFormat(QByteArrayView data) {
  if (Starts(data, "BM")) return wifBmp;
  if (Starts(data, "\x89PNG")) return wifPng;
  if (Starts(data, "\xFF\xD8")) return wifJpeg;
  if (Starts(data, "GIF8")) return wifGif;
  // The lengths are given because a view made from a literal stops at the first zero byte: "MM\0*"
  // would shrink to "MM" and match far too much.
  if (Starts(data, QByteArrayView("II*\0", 4)) || Starts(data, QByteArrayView("MM\0*", 4))) return wifTiff;
  if (Starts(data, "II\xBC")) return wifWMPhoto;
  return wifOther;
}

QByteArray TWICImage::ReaderFormat(const QByteArray& data) const {
  // Which formats Qt reads depends on the installed plugins. The list is fetched once; a detected
  // format missing from it gives an empty name, and the bytes then go to Unreadable.
  static const QList<QByteArray> supported = QImageReader::supportedImageFormats();
  QByteArray format;
  switch (DetectFormat(data)) {
    case wifBmp: format = "bmp"; break;
    case wifPng: format = "png"; break;
    case wifJpeg: format = "jpeg"; break;
    case wifGif: format = "gif"; break;
    case wifTiff: format = "tiff"; break;
    default: return {};
  }
  return supported.contains(format) ? format : QByteArray();
}

void TWICImage::LoadFromStream(QIODevice& stream) {
  TEncodedPicture::LoadFromStream(stream);
  // Has to follow the base call, which stores FData. That holds for decodable and for kept bytes
  // alike, as Unreadable stores them too.
  FImageFormat = DetectFormat(FData);
}

// Nothing here decodes the bytes: they are kept to be saved as they came.
void TWICImage::Unreadable(const QByteArray& data) {
  FData = data;
  FImage = QImage();
  // Marked as decoded with a null image, so ToImage does not try the bytes again and Draw falls
  // back to the invalid picture.
  FDecoded = true;
  FSize = DetectFormat(data) == wifTiff ? TiffSize(data) : QSize();
  // Gives the picture a usable size in a layout: 32 x 32 when the TIFF directory tells none, and
  // for every other format that ends up here.
  if (FSize.isEmpty()) FSize = RVBadPictureImage().size();
}

void TWICImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* wic = dynamic_cast<const TWICImage*>(&source)) {
    CopyFrom(*wic);
    FImageFormat = wic->FImageFormat;
    return;
  }
  const QImage image = source.ToImage();
  if (image.isNull() && !source.Empty()) TGraphic::Assign(source);
  Encode(image, "bmp", -1);
  // Must agree with the bytes just encoded, because Transparent and ImageFormat answer from this
  // field and not from FData.
  FImageFormat = wifBmp;
}

// Unlike the base class, it draws something even without pixels, so an empty picture also appears
// as the red cross.
void TWICImage::Draw(TCanvas& canvas, const QRect& rect) const {
  const QImage image = ToImage();
  canvas.DrawImage(rect, image.isNull() ? RVBadPictureImage() : image);
}

// ---- icons

const TGraphicClassInfo TIcon::ClassInfo{"TIcon", nullptr, []() -> std::unique_ptr<TGraphic> {
                                           return std::make_unique<TIcon>();
                                         }};

void TIcon::Assign(const TGraphic& source) {
  const auto* icon = dynamic_cast<const TIcon*>(&source);
  // The lines below use icon without a test, so they depend on TGraphic::Assign not returning for
  // a source that is no icon.
  if (!icon) TGraphic::Assign(source);
  if (icon == this) return;
  FData = icon->FData;
  FImage = icon->FImage;
  // Both icons now share one TIconInfo, which is possible because the handle gives only const
  // access.
  FHandle = icon->FHandle;
}

// Checks the directory, picks one entry, builds its colour and mask images and combines them for
// display. Members are assigned after the last check, so a refused file leaves the previous icon
// in place.
void TIcon::LoadFromStream(QIODevice& stream) {
  const QByteArray data = stream.readAll();
  auto invalid = [] { return EInvalidGraphic(QStringLiteral("Icon image is not valid")); };
  // The type word 1 means icon; cursor files carry 2 and are refused.
  if (data.size() < 6 || U16(data, 0) != 0 || U16(data, 2) != 1) throw invalid();
  const int count = U16(data, 4);
  // The whole directory must be present before the loop reads it: 3 entries need 6 + 3 * 16 = 54
  // bytes.
  if (count == 0 || 6 + qsizetype(count) * 16 > data.size()) throw invalid();
  // The entry nearest to 32 x 32, then the one with the most bits per pixel.
  int best = -1, bestDistance = 0, bestBits = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype e = 6 + i * 16;
    // A side is stored in one byte, where 0 stands for 256.
    const int w = uint8_t(data[e]) ? uint8_t(data[e]) : 256, h = uint8_t(data[e + 1]) ? uint8_t(data[e + 1]) : 256;
    const int distance = std::abs(w - 32) + std::abs(h - 32), bits = U16(data, e + 6);
    // Sizes 16 x 16 and 48 x 48 are both at distance 32, so the bit count decides between them. On
    // a full tie the earlier entry stays.
    if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = i;
      bestDistance = distance;
      bestBits = bits;
    }
  }
  const qsizetype e = 6 + best * 16;
  const uint32_t size = U32(data, e + 8), offset = U32(data, e + 12);
  // Summed in 64 bits so that a large offset cannot wrap round and pass.
  if (uint64_t(offset) + size > uint64_t(data.size())) throw invalid();
  const QByteArrayView image = QByteArrayView(data).sliced(offset, size);
  auto info = std::make_shared<TIconInfo>();
  if (Starts(image, "\x89PNG")) {
    info->Color = Decode(image.toByteArray(), "png").convertToFormat(QImage::Format_ARGB32);
    if (info->Color.isNull()) throw invalid();
    // A PNG entry has no AND mask, so one is derived: only pixels with alpha 0 become white, and
    // half-transparent ones count as opaque.
    info->Mask = QImage(info->Color.size(), QImage::Format_RGB32);
    for (int y = 0; y < info->Color.height(); ++y)
      for (int x = 0; x < info->Color.width(); ++x)
        info->Mask.setPixel(x, y, qAlpha(info->Color.pixel(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  } else {
    // A DIB of twice the icon's height: the colour image, then the 1-bit AND mask.
    const qsizetype infoSize = PackedDIBInfoSize(image);
    // The width, height and bit count are read below at offsets 4, 8 and 14 of this header.
    if (infoSize < 40) throw invalid();
    QByteArray header = image.first(infoSize).toByteArray();
    const int32_t width = int32_t(U32(header, 4)), height = int32_t(U32(header, 8)) / 2;
    const int bitCount = U16(header, 14);
    // Also refuses negative heights, and the upper limit keeps the byte counts computed below
    // small.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) throw invalid();
    // The header copy gets the halved height, 64 becoming 32, so that DIBToImage expects the
    // colour rows alone.
    qToLittleEndian<int32_t>(height, header.data() + 8);
    // Rows are padded to 4 bytes: 20 pixels of 24 bits are 480 bits, or 60 bytes, and the mask row
    // for the same width takes 4.
    const qsizetype colorBytes = ((qsizetype(width) * bitCount + 31) / 32) * 4 * height;
    const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
    if (infoSize + colorBytes > image.size()) throw invalid();
    info->Color = DIBToImage(header, image.sliced(infoSize, colorBytes)).convertToFormat(QImage::Format_ARGB32);
    if (info->Color.isNull()) throw invalid();
    if (bitCount < 32) {
      // Pixels of fewer bits have no alpha bytes.
      for (int y = 0; y < height; ++y) {
        // With alpha cleared, the hasAlpha scan finds nothing and the AND mask decides. Alpha of
        // 0xFF left by the conversion would make the whole icon opaque.
        auto* line = reinterpret_cast<QRgb*>(info->Color.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] &= 0xFFFFFF;
      }
    }
    info->Mask = QImage(width, height, QImage::Format_RGB32);
    info->Mask.fill(qRgb(0, 0, 0));
    const qsizetype maskAt = infoSize + colorBytes;
    for (int y = 0; y < height; ++y) {
      // Mask rows are stored bottom up, so the top line needs the last stored row. A mask that is
      // cut short therefore fails at y = 0 and is ignored as a whole.
      const qsizetype row = maskAt + qsizetype(height - 1 - y) * maskStride;
      if (row + maskStride > image.size()) break;  // an icon without a mask is opaque
      // The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1.
      for (int x = 0; x < width; ++x)
        if ((uint8_t(image[row + x / 8]) >> (7 - x % 8)) & 1) info->Mask.setPixel(x, y, qRgb(255, 255, 255));
    }
  }
  // As the icon shows: its own alpha where it has any, the mask otherwise.
  QImage shown = info->Color;
  bool hasAlpha = false;
  for (int y = 0; y < shown.height() && !hasAlpha; ++y)
    for (int x = 0; x < shown.width() && !hasAlpha; ++x) hasAlpha = qAlpha(shown.pixel(x, y)) != 0;
  // Reached also by 32-bit icons whose alpha bytes are all zero; taken literally, those would be
  // invisible.
  if (!hasAlpha)
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        shown.setPixel(x, y, (shown.pixel(x, y) & 0xFFFFFF) | (qRed(info->Mask.pixel(x, y)) ? 0u : 0xFF000000u));
  FData = data;
  FImage = shown;
  FHandle = std::move(info);
}

void TIcon::SaveToStream(QIODevice& stream) const { stream.write(FData); }

void TIcon::Draw(TCanvas& canvas, const QRect& rect) const {
  if (!FImage.isNull()) canvas.DrawImage(rect, FImage);
}

// ---- GIF

const TGraphicClassInfo TGIFImage::ClassInfo{"TGIFImage", nullptr, []() -> std::unique_ptr<TGraphic> {
                                               return std::make_unique<TGIFImage>();
                                             }};

TGIFImage::TGIFImage() : FImage(std::make_unique<gif::TGIFImage>()) {}
// Defined here because the header only declares gif::TGIFImage, and unique_ptr needs the complete
// type to delete it.
TGIFImage::~TGIFImage() = default;

int TGIFImage::Width() const { return FImage->Width(); }
int TGIFImage::Height() const { return FImage->Height(); }
bool TGIFImage::Empty() const { return FImage->Empty(); }
bool TGIFImage::Transparent() const { return FImage->IsTransparent(); }

// Drops the loaded bytes at once, whether or not the caller changes anything, so the next save
// encodes the image anew. Don't keep the reference across a load: the bytes are stored again then,
// and later changes through it would not be saved.
gif::TGIFImage& TGIFImage::GIF() {
  FData.clear();
  return *FImage;
}

void TGIFImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* other = dynamic_cast<const TGIFImage*>(&source)) {
    FImage->Assign(other->FImage.get());
    // The bytes travel with the image, so the copy also saves exactly what was loaded.
    FData = other->FData;
    return;
  }
  const QImage image = source.ToImage();
  if (image.isNull() && !source.Empty()) TGraphic::Assign(source);
  FImage->Assign(image);
  FData.clear();
}

// Parses the whole file now, unlike the encoded classes, and turns the GIF library's exceptions
// into the EInvalidGraphic that the other picture classes raise.
void TGIFImage::LoadFromStream(QIODevice& stream) {
  QByteArray data = stream.readAll();
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  try {
    FImage->LoadFromStream(buffer);
  } catch (const std::exception& e) {
    FImage->Clear();
    throw EInvalidGraphic(QString::fromUtf8(e.what()));
  }
  if (FImage->Empty()) throw EInvalidGraphic(QStringLiteral("GIF image is not valid"));
  FData = data;
}

// Loaded bytes take precedence over the image, so whatever changes the image must clear FData. An
// empty picture writes nothing.
void TGIFImage::SaveToStream(QIODevice& stream) const {
  if (!FData.isEmpty())
    stream.write(FData);
  else if (!FImage->Empty())
    FImage->SaveToStream(stream);
}

QImage TGIFImage::ToImage() const { return FImage->Empty() ? QImage() : FImage->Bitmap(); }

void TGIFImage::Draw(TCanvas& canvas, const QRect& rect) const {
  if (!FImage->Empty()) canvas.DrawImage(rect, FImage->Bitmap());
}

// ---- registries

void RegisterClass(TGraphicClass cls) {
  auto& classes = Classes();
  if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
}

void UnRegisterClass(TGraphicClass cls) { std::erase(Classes(), cls); }

// If two registered names differ only in case, the class registered first is found.
TGraphicClass GetClass(const QString& className) {
  for (TGraphicClass cls : Classes())
    if (className.compare(QLatin1String(cls->Name), Qt::CaseInsensitive) == 0) return cls;
  return nullptr;
}

// A known extension is replaced in its row, a new one goes to the end. This affects
// GraphicExtension: once "jpg" belongs to an unrelated class, TJPEGImage gives "jpeg".
void TPicture::RegisterFileFormat(const QString& extension, const QString& description, TGraphicClass cls) {
  auto& formats = FileFormats();
  for (FileFormat& f : formats)
    if (f.Extension.compare(extension, Qt::CaseInsensitive) == 0) {
      f = {extension.toLower(), description, cls};
      return;
    }
  formats.push_back({extension.toLower(), description, cls});
}

void TPicture::UnregisterGraphicClass(TGraphicClass cls) {
  // Removes the rows of derived classes too, and every extension of a class: for TMetafile both
  // emf and wmf go.
  std::erase_if(FileFormats(), [cls](const FileFormat& f) { return f.Class->InheritsFrom(cls); });
}

TGraphicClass TPicture::GraphicClassForExtension(const QString& extension) {
  for (const FileFormat& f : FileFormats())
    if (f.Extension.compare(extension, Qt::CaseInsensitive) == 0) return f.Class;
  return nullptr;
}

void TPicture::LoadFromFile(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix();
  TGraphicClass cls = GraphicClassForExtension(ext);
  if (!cls) throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
  // Loads into a new object and hands it over only on success, so an exception leaves the current
  // Graphic untouched.
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromFile(fileName);
  Graphic = std::move(graphic);
}

QString GraphicExtension(TGraphicClass cls) {
  for (const FileFormat& f : FileFormats())
    if (cls->InheritsFrom(f.Class)) return f.Extension;
  return {};
}

// Built on the first call and kept until the program ends, so the returned reference may be held.
const QImage& RVBadPictureImage() {
  static const QImage image = [] {
    // A 32 by 32 picture in the 16-colour palette: a red cross on a grey frame.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    for (int i = 0; i < 32; ++i) {
      image.setPixel(i, 0, qRgb(128, 128, 128));
      image.setPixel(i, 31, qRgb(128, 128, 128));
      image.setPixel(0, i, qRgb(128, 128, 128));
      image.setPixel(31, i, qRgb(128, 128, 128));
    }
    // Each stroke is two pixels wide: row 6 colours columns 6, 7 and 25, 24. Columns stay within 5
    // to 26, clear of the frame.
    for (int i = 6; i < 26; ++i)
      for (int d = 0; d < 2; ++d) {
        image.setPixel(i + d, i, qRgb(255, 0, 0));
        image.setPixel(31 - i - d, i, qRgb(255, 0, 0));
      }
    return image;
  }();
  return image;
}

}  // namespace tavrino::rv
