/*
 * Implements 32-bit bitmaps with an alpha byte per pixel, the row routines that copy, fill and
 * blend their pixels, and links that point at a rectangle of a bitmap. Streams, resources, images
 * and pixmaps all come in through SetSize, which allocates FImage, and a copy into its pixels.
 * Colour changes, flips and fills then work in place through Bits(), treating the picture as one
 * run of FWidth x FHeight pixels. Two things are shared by all bitmaps: the blend variant with its
 * function pointer, and the registry that lets FindByDC get from a paint device back to its
 * bitmap.
 */
#include "skin/effects/skinbitmap.h"

#include <QClipboard>
#include <QFile>
#include <QIODevice>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QUuid>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "skin/base/bmpfile.h"
#include "skin/base/pcxfile.h"
#include "skin/base/skinerror.h"

// Format_ARGB32 is one integer in host order, so only on a little-endian machine do its bytes lie
// in memory in the order that the BMP copy and the raw stream records rely on.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixels are stored as blue, green, red, alpha");

namespace tavrino::skin {
namespace {

// Larger sizes read from a stream are taken for damage: 64 M pixels, 256 MB.
constexpr qint64 kMaxStreamPixels = qint64(1) << 26;

uint8_t Alpha(TbsColor c) { return uint8_t(c >> 24); }
int Red(TbsColor c) { return int((c >> 16) & 0xFF); }
int Green(TbsColor c) { return int((c >> 8) & 0xFF); }
int Blue(TbsColor c) { return int(c & 0xFF); }
// The channels are not masked here: a value outside 0..255 would spill into its neighbour, so
// callers clamp first.
TbsColor Rgba(int r, int g, int b, int a) {
  return TbsColor(a) << 24 | TbsColor(r) << 16 | TbsColor(g) << 8 | TbsColor(b);
}
int Clamp255(int v) { return std::clamp(v, 0, 255); }
// Rounding to the nearest, halves to even (the default rounding mode).
int Round(double v) { return int(std::nearbyint(v)); }

// The shift divides by 256 while the weights add up to 255, so full alpha needs its own exit: 255
// would come out as 254. With f = 200, b = 100 and a = 128 the sum is 25600 + 12700 = 38300, which
// gives 149. A mixed pixel is always opaque, whatever the alpha of B.
TbsColor PlainBlendPixel(TbsColor F, TbsColor B) {
  const int a = Alpha(F);
  if (a == 255) return F;
  if (a == 0) return B;
  auto mix = [a](int f, int b) { return (f * a + b * (255 - a)) >> 8; };
  return Rgba(mix(Red(F), Red(B)), mix(Green(F), Green(B)), mix(Blue(F), Blue(B)), 255);
}

// The weights add up to 256, so alpha 0 returns B exactly. Alpha is mixed like a colour: 128 over
// an opaque 255 gives (255 * 128 + 128 * 128) >> 8 = 191.
TbsColor MmxBlendPixel(TbsColor F, TbsColor B) {
  const int a = Alpha(F);
  auto mix = [a](int f, int b) { return (b * (256 - a) + f * a) >> 8; };
  return Rgba(mix(Red(F), Red(B)), mix(Green(F), Green(B)), mix(Blue(F), Blue(B)), mix(a, Alpha(B)));
}

// The variant steers BlendLine and the pointer steers BlendPixel, so the two must change together,
// as SetBlendVariant does.
TbsBlendVariant gBlendVariant = TbsBlendVariant::Mmx;
TbsColor (*gBlendPixel)(TbsColor, TbsColor) = MmxBlendPixel;

// Holds plain pointers and owns nothing: SetSize adds a bitmap and the destructor takes it out.
// The local static is built on first use, so it exists whenever a bitmap registers.
std::vector<TbsBitmap*>& Registry() {
  static std::vector<TbsBitmap*> registry;
  return registry;
}

int32_t ReadInt(QIODevice& Stream) {
  char c[4];
  if (Stream.read(c, 4) != 4) throw ESkinError(SkinErrorStreamRead());
  return qFromLittleEndian<int32_t>(c);
}

void WriteInt(QIODevice& Stream, int32_t Value) {
  char c[4];
  qToLittleEndian(Value, c);
  if (Stream.write(c, 4) != 4) throw ESkinError(SkinErrorStreamWrite());
}

void WriteBytes(QIODevice& Stream, const char* Data, qint64 Count) {
  if (Stream.write(Data, Count) != Count) throw ESkinError(SkinErrorStreamWrite());
}

// A sequential device cannot tell how much is left, so it passes here and the byte count of the
// actual read decides.
bool FitsInStream(const QIODevice& Stream, qint64 Bytes) {
  return Stream.isSequential() || Bytes <= Stream.size() - Stream.pos();
}

// Names are stored as their length N in UTF-16 units followed by only N bytes of their UTF-16 text, so
// a name read back keeps its first N / 2 units (the byte layout other writers share is kept).
void WriteNameRecord(QIODevice& Stream, const QString& Name) {
  // The name "Main" is stored as the length 4 and then 4 bytes, which hold just "Ma". The buffer
  // still has room for all units because the conversion writes every one of them.
  const int32_t n = int32_t(Name.size());
  WriteInt(Stream, n);
  QByteArray text(qsizetype(n) * 2, '\0');
  qToLittleEndian<char16_t>(Name.utf16(), n, text.data());
  WriteBytes(Stream, text.constData(), n);
}

QString ReadNameRecord(QIODevice& Stream) {
  const int32_t n = ReadInt(Stream);
  // The length is tested before it sizes the two buffers below. With an odd length the last unit
  // gets only its low byte, and its high byte stays 0.
  if (n < 0 || !FitsInStream(Stream, n)) throw ESkinError(SkinErrorStreamRead());
  QByteArray text(qsizetype(n) * 2, '\0');  // the units the bytes do not reach stay 0
  if (Stream.read(text.data(), n) != n) throw ESkinError(SkinErrorStreamRead());
  QString name(n, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(text.constData(), n, name.data());
  while (name.endsWith(QChar(u'\0'))) name.chop(1);
  return name;
}

// A 32-bit uncompressed BMP file with its alpha bytes, which Qt's reader drops; null for any other.
QImage ThirtyTwoBitBitmap(const QByteArray& B) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
  // below lie inside the data.
  if (B.size() < 54 || !B.startsWith("BM")) return QImage();
  const auto u32 = [&](int at) { return qFromLittleEndian<uint32_t>(B.constData() + at); };
  const auto i32 = [&](int at) { return qFromLittleEndian<int32_t>(B.constData() + at); };
  const uint32_t bitsAt = u32(10), infoSize = u32(14);
  const int32_t width = i32(18), height = i32(22);
  const uint16_t bitCount = qFromLittleEndian<uint16_t>(B.constData() + 28);
  // INT32_MIN is refused because its absolute value does not fit the int that the row count is
  // cast to.
  if (infoSize < 40 || bitCount != 32 || u32(30) != 0 || width <= 0 || height == 0 || height == INT32_MIN)
    return QImage();
  const qint64 rows = std::abs(qint64(height)), pixels = qint64(width) * rows;
  // The pixel limit comes first and keeps the later product small. The offset is then checked
  // against the file size before the bytes after it are counted.
  if (pixels > kMaxStreamPixels || bitsAt > uint32_t(B.size()) || pixels * 4 > B.size() - qint64(bitsAt)) return QImage();
  QImage image(width, int(rows), QImage::Format_ARGB32);
  if (image.isNull()) return QImage();
  for (int y = 0; y < rows; ++y) {
    const int from = height > 0 ? int(rows) - 1 - y : y;  // positive heights store the bottom row first
    // Rows of 32-bit pixels need no padding, so a stored row is exactly width * 4 bytes.
    std::memcpy(image.scanLine(y), B.constData() + bitsAt + qint64(from) * width * 4, size_t(width) * 4);
  }
  return image;
}

// A resource file registered for the time of one load.
class TResourceModule {
 public:
  explicit TResourceModule(const QString& FileName) : FFileName(FileName) {
    if (FileName.isEmpty()) return;
    // A fresh root for each load keeps the names inside this file apart from those of any other
    // registered resource.
    FRoot = QStringLiteral("/tavrino-res-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    FLoaded = QResource::registerResource(FileName, FRoot);
  }
  ~TResourceModule() {
    // Unregistering needs the same file name and root that were used to register.
    if (FLoaded) QResource::unregisterResource(FFileName, FRoot);
  }
  // An empty file name counts as loaded: the root stays empty and Path gives ":/Name", a resource
  // already built into the program.
  bool Loaded() const { return FLoaded || FFileName.isEmpty(); }
  QString Path(const QString& Name) const { return u':' + FRoot + u'/' + Name; }

 private:
  QString FFileName, FRoot;
  bool FLoaded = false;
};

// One colour channel as a function of hue: it climbs from p to q in the first sixth, stays at q up
// to one half, falls back by two thirds and rests at p. The first step brings t into 0..1, since
// callers pass hues shifted by a third either way. With p = 0, q = 1 and t = 1/12 the result is
// 0.5.
float HueToChannel(float p, float q, float t) {
  t -= std::floor(t);
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

struct THsl {
  float H, S, L;
};

// All three parts lie in 0..1. Pure blue has mx = 1 and mn = 0, so L = 0.5, S = 1 and H = 4 / 6.
THsl ToHsl(TbsColor c) {
  const float r = Red(c) / 255.0f, g = Green(c) / 255.0f, b = Blue(c) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl hsl{0, 0, (mx + mn) / 2};
  // Greys leave here with hue and saturation 0; the divisions below would otherwise divide by
  // zero.
  if (mx == mn) return hsl;
  const float d = mx - mn;
  hsl.S = hsl.L >= 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    hsl.H = (g - b) / d;
  else if (mx == g)
    hsl.H = 2 + (b - r) / d;
  else
    hsl.H = 4 + (r - g) / d;
  hsl.H /= 6;
  // Hue is negative when red is the largest channel and blue exceeds green: magenta gives -1/6,
  // which becomes 5/6.
  if (hsl.H < 0) hsl.H += 1;
  return hsl;
}

// Alpha 255; the caller puts the pixel's own alpha back.
TbsColor FromHsl(const THsl& hsl) {
  if (hsl.S == 0) {
    const int v = Clamp255(Round(hsl.L * 255));
    return Rgba(v, v, v, 255);
  }
  // q is the highest and p the lowest channel level; their mean is L.
  const float q = hsl.L > 0.5f ? hsl.L + hsl.S - hsl.L * hsl.S : hsl.L * (1 + hsl.S);
  const float p = 2 * hsl.L - q;
  auto channel = [&](float t) { return Clamp255(Round(HueToChannel(p, q, t) * 255)); };
  return Rgba(channel(hsl.H + 1.0f / 3), channel(hsl.H), channel(hsl.H - 1.0f / 3), 255);
}

// A value moved by Delta on the 0..255 scale wraps instead of saturating.
float Wrapped(float Value, int Delta) {
  // The step is 255, not 256: 250 + 10 becomes 5, and 0 - 10 becomes 245. Only one wrap is made,
  // so Delta has to stay within -255..255 for the result to lie in 0..1.
  int v = Delta + Round(Value * 255);
  if (v >= 256) v -= 255;
  if (v < 0) v += 255;
  return v / 255.0f;
}

// A rectangle wholly outside comes back with Right below Left or Bottom below Top. Callers
// therefore loop with a less-than test or ask IsNullRect before they use it.
TRect ClipTo(TRect R, int Width, int Height) {
  R.Left = std::max(R.Left, 0);
  R.Top = std::max(R.Top, 0);
  R.Right = std::min(R.Right, Width);
  R.Bottom = std::min(R.Bottom, Height);
  return R;
}

}  // namespace

// Row routines.

void CopyLine(const TbsColor* Src, TbsColor* Dst, int Count) {
  // memmove allows the two runs to overlap.
  if (Count > 0 && Src != Dst) std::memmove(Dst, Src, size_t(Count) * sizeof(TbsColor));
}

void FillLongs(TbsColor* Dst, int Count, TbsColor Color) {
  if (Count > 0) std::fill_n(Dst, Count, Color);
}

// Right and Bottom are inside the rectangle here, and RowWidth counts pixels, not bytes. Callers
// holding a TRect pass its Right and Bottom less 1.
void FillRectLongs(TbsColor* Bits, int RowWidth, TbsColor Color, int Left, int Top, int Right, int Bottom) {
  for (int y = Top; y <= Bottom; ++y) FillLongs(Bits + qint64(y) * RowWidth + Left, Right - Left + 1, Color);
}

void SetAlphaLine(TbsColor* Dst, int Count, uint8_t Alpha) {
  for (int i = 0; i < Count; ++i) Dst[i] = (Dst[i] & 0x00FFFFFF) | TbsColor(Alpha) << 24;
}

void SetAlphaRect(TbsColor* Bits, int RowWidth, uint8_t Alpha, int Left, int Top, int Right, int Bottom) {
  for (int y = Top; y <= Bottom; ++y) SetAlphaLine(Bits + qint64(y) * RowWidth + Left, Right - Left + 1, Alpha);
}

// The key colour is compared without the source alpha, and the pixels that are copied become
// opaque.
void TransparentLine(const TbsColor* Src, TbsColor* Dst, int Count) {
  for (int i = 0; i < Count; ++i)
    if ((Src[i] & 0x00FFFFFF) != bsTransparentColor) Dst[i] = Src[i] | 0xFF000000;
}

namespace {

// Without branches inside, so that the compiler can run it on several pixels at once.
template <TbsColor (*Blend)(TbsColor, TbsColor)>
void BlendLineWith(const TbsColor* Src, TbsColor* Dst, int Count) {
  for (int i = 0; i < Count; ++i) {
    const TbsColor f = Src[i], b = Dst[i], a = f >> 24;
    const TbsColor blended = Blend(f, b);
    // The two ends are chosen after blending because the Mmx formula turns an opaque 255 into 254;
    // an opaque source must arrive unchanged.
    Dst[i] = a == 255 ? f : a == 0 ? b : blended;
  }
}

}  // namespace

// The variant is tested once per line and each template has its blend function built in, which
// avoids a call through the pointer for every pixel.
void BlendLine(const TbsColor* Src, TbsColor* Dst, int Count) {
  if (gBlendVariant == TbsBlendVariant::Mmx)
    BlendLineWith<MmxBlendPixel>(Src, Dst, Count);
  else
    BlendLineWith<PlainBlendPixel>(Src, Dst, Count);
}

// Under the Mmx variant alpha 255 is still mixed here, unlike in BlendLine: a channel of 255 over
// 0 gives 254.
TbsColor BlendPixel(TbsColor Fore, TbsColor Back) { return gBlendPixel(Fore, Back); }

void SetBlendVariant(TbsBlendVariant Variant) {
  gBlendVariant = Variant;
  gBlendPixel = Variant == TbsBlendVariant::Mmx ? MmxBlendPixel : PlainBlendPixel;
}

TbsBlendVariant BlendVariant() { return gBlendVariant; }

// TbsBitmap.

TbsBitmap::TbsBitmap() = default;

// Leaving the registry keeps FindByDC from returning a dead bitmap, and the painter has to end
// before the image it paints on goes away.
TbsBitmap::~TbsBitmap() {
  auto& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  if (FCanvas && FCanvas->isActive()) FCanvas->end();
}

// Matches by the address of FImage, so only bitmaps that have been given a size can be found.
TbsBitmap* TbsBitmap::FindByDC(const QPaintDevice* Device) {
  if (!Device) return nullptr;
  for (TbsBitmap* b : Registry())
    if (&b->FImage == Device) return b;
  return nullptr;
}

QPaintDevice* TbsBitmap::DC() { return Empty() ? nullptr : &FImage; }

// The painter is made on first use, kept for later calls and owned by the bitmap. On an empty
// bitmap it is returned inactive.
QPainter* TbsBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<QPainter>();
  if (!FCanvas->isActive() && !Empty()) FCanvas->begin(&FImage);
  return FCanvas.get();
}

// The pointer holds only until SetSize replaces the image.
PbsColorArray TbsBitmap::Bits() { return Empty() ? nullptr : reinterpret_cast<TbsColor*>(FImage.bits()); }
const TbsColor* TbsBitmap::Bits() const {
  return Empty() ? nullptr : reinterpret_cast<const TbsColor*>(FImage.constBits());
}

// Signs are dropped, since a stream may give a negative height. A zero or unchanged size returns
// at once and keeps the old pixels, which is why callers compare sizes before copying; any other
// size starts fully transparent.
void TbsBitmap::SetSize(int AWidth, int AHeight) {
  const qint64 w = std::abs(qint64(AWidth)), h = std::abs(qint64(AHeight));
  if (w == 0 || h == 0 || (w == FWidth && h == FHeight)) return;
  const bool painting = FCanvas && FCanvas->isActive();
  // A painter must not be active while its image is replaced. It is started again at the end, and
  // begin() resets its pen, brush and other settings.
  if (painting) FCanvas->end();
  // Frees the old pixels first, so that both pictures are not held in memory together.
  FImage = QImage();
  QImage image;
  if (w <= INT_MAX && h <= INT_MAX) image = QImage(int(w), int(h), QImage::Format_ARGB32);
  if (image.isNull()) throw ESkinError(SkinErrorDibHandle());
  image.fill(0);
  FImage = std::move(image);
  FWidth = int(w);
  FHeight = int(h);
  auto& registry = Registry();
  if (std::find(registry.begin(), registry.end(), this) == registry.end()) registry.push_back(this);
  if (painting) FCanvas->begin(&FImage);
}

void TbsBitmap::Clear(TbsColor Color) {
  if (!Empty()) FillLongs(Bits(), FWidth * FHeight, Color);
}

void TbsBitmap::Assign(const TbsBitmap& Source) {
  if (&Source == this) return;
  SetSize(Source.FWidth, Source.FHeight);
  // SetSize ignores an empty source, so in that case the pixels stay and only the name and flags
  // are taken over.
  if (!Empty() && !Source.Empty() && FWidth == Source.FWidth && FHeight == Source.FHeight)
    CopyLine(Source.Bits(), Bits(), FWidth * FHeight);
  Name = Source.Name;
  Transparent = Source.Transparent;
  AlphaBlend = Source.AlphaBlend;
}

void TbsBitmap::Assign(const QImage& Source) {
  SetSize(Source.width(), Source.height());
  if (Empty() || Source.size() != QSize(FWidth, FHeight)) return;
  const bool alpha = Source.hasAlphaChannel();
  // Both formats use four bytes per pixel and leave no gap between rows, so a single copy covers
  // the picture.
  const QImage pixels = Source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  CopyLine(reinterpret_cast<const TbsColor*>(pixels.constBits()), Bits(), FWidth * FHeight);
  if (alpha)
    CheckingAlphaBlend();
  else
    SetAlpha(255);
}

void TbsBitmap::Assign(const QPixmap& Source) {
  SetSize(Source.width(), Source.height());
  if (Empty() || Source.size() != QSize(FWidth, FHeight)) return;
  // Transparent parts of the pixmap leave the pixels below as they are; after a change of size
  // those are 0 and turn black once alpha is set.
  DrawGraphic(Source.toImage(), {0, 0, FWidth, FHeight});
  SetAlpha(255);
}

// Goes through Draw, so Dest gets what painting on a transparent picture yields, not a raw copy of
// the pixels.
void TbsBitmap::AssignTo(QImage& Dest) const {
  Dest = QImage(FWidth, FHeight, QImage::Format_ARGB32);
  if (Dest.isNull()) return;
  Dest.fill(0);
  QPainter painter(&Dest);
  Draw(painter, 0, 0);
}

void TbsBitmap::AssignTo(QClipboard& Dest) const {
  QImage image;
  AssignTo(image);
  Dest.setImage(image);
}

// The height is written as a positive number with the top row first; LoadFromStream takes a
// negative one as bottom row first.
void TbsBitmap::SaveToStream(QIODevice& Stream) const {
  WriteNameRecord(Stream, Name);
  WriteInt(Stream, FWidth);
  WriteInt(Stream, FHeight);
  if (!Empty()) WriteBytes(Stream, reinterpret_cast<const char*>(Bits()), qint64(FWidth) * FHeight * 4);
}

void TbsBitmap::LoadFromStream(QIODevice& Stream) {
  QString name = ReadNameRecord(Stream);
  const int32_t w = ReadInt(Stream), h = ReadInt(Stream);
  const bool bottomUp = h <= 0;
  // The sizes are checked before anything is allocated: a damaged record must not ask for gigabytes.
  const qint64 pixels = std::abs(qint64(w)) * std::abs(qint64(h));
  // Two 32-bit sizes multiply to at most 2^62, which fits qint64, and the limit is tested before
  // the product is taken times 4. Name is set only afterwards, so a record refused here leaves the
  // bitmap as it was.
  if (pixels > kMaxStreamPixels || !FitsInStream(Stream, pixels * 4)) throw ESkinError(SkinErrorStreamRead());
  Name = std::move(name);
  SetSize(w, h);
  if (!Empty() && FWidth == std::abs(qint64(w)) && FHeight == std::abs(qint64(h))) {
    const qint64 bytes = pixels * 4;
    if (Stream.read(reinterpret_cast<char*>(Bits()), bytes) != bytes) throw ESkinError(SkinErrorStreamRead());
  }
  if (bottomUp) FlipVert();
}

void TbsBitmap::LoadFromResource(const QString& ResFileName, const QString& ResName) {
  // Declared before the file, so the file is closed before the resource is unregistered. A missing
  // module, a missing name or data without the BMP mark leaves the bitmap unchanged.
  const TResourceModule module(ResFileName);
  if (!module.Loaded()) return;
  QFile file(module.Path(ResName));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith("BM")) return;
  QImage image = ThirtyTwoBitBitmap(bytes);
  // RGB32 has no alpha channel, which makes Assign set every pixel to alpha 255.
  if (image.isNull()) image = BitmapFromBytes(bytes, ResName).convertToFormat(QImage::Format_RGB32);
  Assign(image);
}

void TbsBitmap::LoadFromPcxStream(QIODevice& Stream) {
  const QImage image = ReadPcxImage(Stream);
  if (!image.isNull()) Assign(image);
}

void TbsBitmap::SetAlpha(uint8_t Alpha) {
  if (!Empty()) SetAlphaLine(Bits(), FWidth * FHeight, Alpha);
}

void TbsBitmap::SetAlpha(uint8_t Alpha, TRect Rect) {
  if (Empty() || RectWidth(Rect) == 0 || RectHeight(Rect) == 0) return;
  Rect = ClipTo(Rect, FWidth, FHeight);
  if (!IsNullRect(Rect)) SetAlphaRect(Bits(), FWidth, Alpha, Rect.Left, Rect.Top, Rect.Right - 1, Rect.Bottom - 1);
}

// Limits each colour channel to the pixel's alpha, as premultiplied pixels require, without
// multiplying: 0x80FF4020 becomes 0x80804020.
void TbsBitmap::CheckRGBA() {
  if (Empty()) return;
  TbsColor* p = Bits();
  for (qint64 i = 0, n = qint64(FWidth) * FHeight; i < n; ++i) {
    const int a = Alpha(p[i]);
    p[i] = Rgba(std::min(Red(p[i]), a), std::min(Green(p[i]), a), std::min(Blue(p[i]), a), a);
  }
}

// Only alphas strictly between 0 and 255 ask for blending. The break ends the row and the loop
// condition ends the search. R must already be clipped.
void TbsBitmap::CheckAlphaBlendIn(const TRect& R) {
  AlphaBlend = false;
  for (int y = R.Top; y < R.Bottom && !AlphaBlend; ++y)
    for (int x = R.Left; x < R.Right; ++x) {
      const uint8_t a = Alpha(Pixel(x, y));
      if (a != 0 && a != 255) {
        AlphaBlend = true;
        break;
      }
    }
}

void TbsBitmap::CheckTransparentIn(const TRect& R, TbsColor Color) {
  Transparent = false;
  TbsColor* p = Bits();
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) {
      TbsColor& c = p[qint64(y) * FWidth + x];
      // Each channel may differ by up to 5: for a red of 250, 245 still matches and 244 does not.
      // Alpha is not compared, and a match is overwritten whole.
      if (std::abs(Red(c) - Red(Color)) < 6 && std::abs(Green(c) - Green(Color)) < 6 &&
          std::abs(Blue(c) - Blue(Color)) < 6) {
        c = bsTransparentColor;
        Transparent = true;
      }
    }
}

// For an empty bitmap the width is given as 0, so the loops never touch the null pixel pointer,
// but the flag is still reset.
void TbsBitmap::CheckingAlphaBlend() { CheckAlphaBlendIn({0, 0, Empty() ? 0 : FWidth, FHeight}); }
void TbsBitmap::CheckingTransparent(TbsColor Color) { CheckTransparentIn({0, 0, Empty() ? 0 : FWidth, FHeight}, Color); }
// The rectangle overloads look at ARect only.
void TbsBitmap::CheckingAlphaBlend(const TRect& ARect) {
  CheckAlphaBlendIn(ClipTo(ARect, Empty() ? 0 : FWidth, FHeight));
}
void TbsBitmap::CheckingTransparent(const TRect& ARect, TbsColor Color) {
  CheckTransparentIn(ClipTo(ARect, Empty() ? 0 : FWidth, FHeight), Color);
}

// Runs Change on each pixel that is not fully transparent and keeps that pixel's alpha, so the
// alpha Change returns does not matter.
template <typename F>
void TbsBitmap::ChangeColors(F Change) {
  if (Empty()) return;
  TbsColor* p = Bits();
  for (qint64 i = 0, n = qint64(FWidth) * FHeight; i < n; ++i)
    if (Alpha(p[i]) != 0) p[i] = (Change(p[i]) & 0x00FFFFFF) | (p[i] & 0xFF000000);
}

void TbsBitmap::ChangeBitmapBrightness(int DeltaBrightness) {
  if (DeltaBrightness == 0) return;
  ChangeColors([d = DeltaBrightness](TbsColor c) {
    return Rgba(Clamp255(Red(c) + d), Clamp255(Green(c) + d), Clamp255(Blue(c) + d), 255);
  });
}

// Greys do not change, since their saturation is 0. 255 gives the same hue as 0 because
// HueToChannel wraps.
void TbsBitmap::SetBitmapHue(int Hue) {
  const float h = std::clamp(Hue, 0, 255) / 255.0f;
  ChangeColors([h](TbsColor c) {
    THsl hsl = ToHsl(c);
    hsl.H = h;
    return FromHsl(hsl);
  });
}

void TbsBitmap::ChangeBitmapSat(int DeltaSat) {
  if (DeltaSat == 0) return;
  ChangeColors([DeltaSat](TbsColor c) {
    THsl hsl = ToHsl(c);
    // Saturation wraps too, so raising a strong one can make it weak. A mid grey has hue 0 and
    // turns reddish with a positive delta.
    hsl.S = Wrapped(hsl.S, DeltaSat);
    return FromHsl(hsl);
  });
}

void TbsBitmap::ChangeBitmapHue(int DeltaHue) {
  if (DeltaHue == 0) return;
  ChangeColors([DeltaHue](TbsColor c) {
    THsl hsl = ToHsl(c);
    hsl.H = Wrapped(hsl.H, DeltaHue);
    return FromHsl(hsl);
  });
}

void TbsBitmap::FlipVert() {
  if (Empty()) return;
  TbsColor* p = Bits();
  TArrayOfseColor row(static_cast<size_t>(FWidth));
  // With an odd height the middle row stays where it is.
  for (int i = 0; i < FHeight / 2; ++i) {
    TbsColor* a = p + qint64(i) * FWidth;
    TbsColor* b = p + qint64(FHeight - 1 - i) * FWidth;
    CopyLine(a, row.data(), FWidth);
    CopyLine(b, a, FWidth);
    CopyLine(row.data(), b, FWidth);
  }
}

// Flips the picture, then fades it downwards: k falls from 1 to 0 at half the height, and below
// that alpha is 0. With 100 rows, Divisor 3 and alpha 255, row 0 gets 85 and row 25 gets 42.
void TbsBitmap::Reflect(int Divisor) {
  if (Empty()) return;
  FlipVert();
  TbsColor* p = Bits();
  const double step = 2.0 / FHeight;
  double k = 1;
  for (int y = 0; y < FHeight; ++y, k -= step)
    for (TbsColor* c = p + qint64(y) * FWidth; c != p + qint64(y + 1) * FWidth; ++c) {
      if (Alpha(*c) == 0) continue;
      const int a = std::max(Round(k * Alpha(*c)) / Divisor, 0);
      *c = (*c & 0x00FFFFFF) | TbsColor(a) << 24;
    }
}

// The divisor sets the strongest alpha: from 255 the three variants start at 85, 63 and 127.
void TbsBitmap::Reflection() { Reflect(3); }
void TbsBitmap::Reflection2() { Reflect(4); }
void TbsBitmap::Reflection3() { Reflect(2); }

void TbsBitmap::FillRect(TRect R, TbsColor Color) {
  if (Empty()) return;
  R = ClipTo(R, FWidth, FHeight);
  if (IsNullRect(R)) return;
  // Without AlphaBlend the colour replaces the pixels, alpha included; with it one prepared row is
  // blended over each line.
  if (!AlphaBlend) {
    FillRectLongs(Bits(), FWidth, Color, R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    return;
  }
  const TArrayOfseColor row(size_t(RectWidth(R)), Color);
  for (int y = R.Top; y < R.Bottom; ++y) BlendLine(row.data(), Bits() + qint64(y) * FWidth + R.Left, RectWidth(R));
}

void TbsBitmap::DrawGraphic(const QImage& Graphic, const TRect& DstRect) {
  if (Empty()) return;
  // Marks the pixels the painter did not touch, so a graphic pixel of exactly this colour is
  // skipped as well, and half-transparent ones are mixed with it.
  constexpr TbsColor magenta = 0xFFFF00FF;
  QImage canvas(FWidth, FHeight, QImage::Format_ARGB32);
  canvas.fill(magenta);
  {
    // The block ends the painter before the pixels are read.
    QPainter painter(&canvas);
    painter.drawImage(DstRect.ToQRect(), Graphic);
  }
  const TbsColor* drawn = reinterpret_cast<const TbsColor*>(canvas.constBits());
  TbsColor* p = Bits();
  for (qint64 i = 0, n = qint64(FWidth) * FHeight; i < n; ++i)
    if (drawn[i] != magenta) p[i] = drawn[i];
}

std::unique_ptr<TbsBitmapLink> TbsBitmap::GetBitmapLink(const TRect& Rect) {
  auto link = std::make_unique<TbsBitmapLink>();
  // The link keeps only the address of this bitmap, so the bitmap has to outlive its use.
  link->Image = this;
  link->Name = Name;
  link->Rect = Rect;
  return link;
}

std::unique_ptr<TbsBitmapLink> TbsBitmap::GetBitmapLink(const QString& Rect) {
  return GetBitmapLink(ReadLinkRect(Rect));
}

// Reads four integers, each ended by one delimiter and any spaces after it: "10, 20, 30, 40" gives
// {10, 20, 30, 40}. A leading delimiter, as in "(1,2,3,4)", makes the first token empty, and any
// token that is not a number returns an empty rectangle. Text after the fourth number is ignored.
TRect ReadLinkRect(const QString& Text) {
  static const QString delimiters = QStringLiteral(" ():,;=");
  QString rest = Text;
  int v[4];
  for (int& value : v) {
    qsizetype end = 0;
    while (end < rest.size() && !delimiters.contains(rest[end])) ++end;
    const QString token = rest.left(end).trimmed();
    rest = rest.mid(end + 1).trimmed();
    bool ok = false;
    value = token.toInt(&ok, 10);
    if (!ok) return TRect();
  }
  return {v[0], v[1], v[2], v[3]};
}

// TbsBitmapLink.

void TbsBitmapLink::Assign(const TbsBitmapLink& Source) {
  Image = Source.Image;
  Rect = Source.Rect;
  Name = Source.Name;
  Masked = Source.Masked;
  MaskedBorder = Source.MaskedBorder;
  MaskedAngles = Source.MaskedAngles;
}

bool TbsBitmapLink::Assigned() const {
  // Multiplied as unsigned because signed overflow is undefined; a zero width or height counts as
  // not assigned.
  return Image && int32_t(uint32_t(RectWidth(Rect)) * uint32_t(RectHeight(Rect))) > 0;
}

// The stream holds only the name and the rectangle; Image and the mask flags stay as they are.
void TbsBitmapLink::LoadFromStream(QIODevice& Stream) {
  Name = ReadNameRecord(Stream);
  int32_t side[4];
  for (int32_t& s : side) s = ReadInt(Stream);
  Rect = {side[0], side[1], side[2], side[3]};
}

void TbsBitmapLink::SaveToStream(QIODevice& Stream) const {
  WriteNameRecord(Stream, Name);
  for (int32_t s : {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}) WriteInt(Stream, s);
}

// Records where Rect has pixels that do not fully cover: in the corners, along the edges or in the
// centre, as cut by Margin. For a 100 x 50 Rect with margins of 10 the centre is {10, 10, 90, 40}.
void TbsBitmapLink::CheckingMasked(const TRect& Margin) {
  Masked = MaskedBorder = MaskedAngles = false;
  auto masked = [this](int x, int y) {
    // Positions outside the bitmap, or a link without one, count as masked.
    if (!Image || Image->Empty() || x < 0 || y < 0 || x >= Image->Width() || y >= Image->Height()) return true;
    const TbsColor c = Image->Pixel(x, y);
    // 0x33333333 is exempt although its alpha is below 255.
    return c != 0x33333333 && (c == bsTransparentColor || Alpha(c) < 255);
  };
  const bool margins = Margin != TRect();
  const int w = RectWidth(Rect), h = RectHeight(Rect);
  const int ml = Margin.Left, mt = Margin.Top, mr = Margin.Right, mb = Margin.Bottom;
  const TRect corners[] = {{0, 0, ml, mt}, {w - mr, 0, w, mt}, {w - mr, h - mb, w, h}, {0, h - mb, ml, h}};
  const TRect edges[] = {{ml, 0, w - mr, mt}, {ml, h - mb, w - mr, h}, {0, mt, ml, h - mb}, {w - mr, mt, w, h - mb}};
  const TRect centre{ml, mt, w - mr, h - mb};
  auto inside = [](const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
  for (int y = Rect.Top; y < Rect.Bottom; ++y)
    for (int x = Rect.Left; x < Rect.Right; ++x) {
      if (!masked(x, y)) continue;
      // Without margins there is nothing to tell apart, so the first masked pixel settles the
      // answer and the other two flags stay false.
      if (!margins) {
        Masked = true;
        return;
      }
      // The parts are measured from the corner of Rect, while the pixels are read at bitmap
      // positions.
      const int rx = x - Rect.Left, ry = y - Rect.Top;
      for (const TRect& r : corners) MaskedAngles = MaskedAngles || inside(r, rx, ry);
      for (const TRect& r : edges) MaskedBorder = MaskedBorder || inside(r, rx, ry);
      Masked = Masked || inside(centre, rx, ry);
    }
}

// A link without a picture or with an empty rectangle draws nothing and reports nothing.
void TbsBitmapLink::Draw(QPainter& Canvas, int X, int Y) {
  if (Image && !Image->Empty() && !IsNullRect(Rect)) Image->Draw(Canvas, X, Y, Rect);
}

void TbsBitmapLink::Draw(TbsBitmap& Bitmap, int X, int Y) {
  if (Image && !Image->Empty() && !IsNullRect(Rect)) Image->Draw(Bitmap, X, Y, Rect);
}

}  // namespace tavrino::skin
