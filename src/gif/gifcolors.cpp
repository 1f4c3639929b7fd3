/*
 * Builds the fixed palettes, maps true colours to palette indices, translates between QImage
 * formats and TPixelFormat, and reads and writes bytes and length-prefixed text blocks on a
 * QIODevice. A lookup takes its palette at construction and is then asked colour by colour,
 * handing back an index and the colour behind it; the purely arithmetic lookups depend on the
 * entry order of the palettes built here. Reads that come up short raise GIFException, while
 * failed writes raise a plain Exception. Text blocks are cut and rejoined by one shared rule for
 * where a GBK character ends.
 */
#include "gif/gifcolors.h"

#include <QIODevice>
#include <array>
#include <cstdlib>
#include <limits>

#include "platform/base/gbk.h"

namespace tavrino::gif {

void RaiseGIFError(const QString& message) { throw GIFException(message); }

int TPalette::NearestIndex(TColor color) const {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int best = -1;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < Count(); ++i) {
    const TPaletteEntry& e = Entries[i];
    const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

namespace {

HPALETTE MakePalette(std::initializer_list<std::array<uint8_t, 3>> colors, uint8_t flags) {
  auto p = std::make_shared<TPalette>();
  for (const auto& c : colors) p->Entries.push_back({c[0], c[1], c[2], flags});
  return p;
}

// The 20 static colours: the first ten and the last ten of a system palette.
constexpr std::array<std::array<uint8_t, 3>, 20> kStaticColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

}  // namespace

// Blue runs fastest, so the colour with steps r, g, b sits at r * 36 + g * 6 + b, the index
// TNetscapeColorLookup computes without a search. Steps 1, 2, 3 give (51, 102, 153) at 36 + 12 + 3
// = 51. Another loop order would break that lookup.
HPALETTE CreateWebPalette() {
  auto p = std::make_shared<TPalette>();
  p->Entries.reserve(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p->Entries.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
  return p;
}

HPALETTE CreateGrayScalePalette() {
  auto p = std::make_shared<TPalette>();
  for (int i = 0; i < 256; ++i) p->Entries.push_back({uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE});
  return p;
}

// Black has to stay at 0 and white at 1, the indices TMonochromeLookup returns.
HPALETTE CreateMonochromePalette() { return MakePalette({{0, 0, 0}, {255, 255, 255}}, PC_NOCOLLAPSE); }

HPALETTE CreateWindowsGrayPalette() {
  return MakePalette({{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}, PC_NOCOLLAPSE);
}

// 10 + 216 + 20 + 10 entries make 256. The cube starts at index 10 here, so an index from
// TNetscapeColorLookup does not fit this palette.
HPALETTE CreateScreenHalftonePalette() {
  auto p = std::make_shared<TPalette>();
  for (int i = 0; i < 10; ++i) p->Entries.push_back({kStaticColors[i][0], kStaticColors[i][1], kStaticColors[i][2], 0});
  const HPALETTE web = CreateWebPalette();
  p->Entries.insert(p->Entries.end(), web->Entries.begin(), web->Entries.end());
  for (int i = 1; i <= 20; ++i) {
    const auto v = uint8_t(i * 12);
    p->Entries.push_back({v, v, v, 0});
  }
  for (int i = 10; i < 20; ++i) p->Entries.push_back({kStaticColors[i][0], kStaticColors[i][1], kStaticColors[i][2], 0});
  return p;
}

HPALETTE DefaultPalette() {
  static const HPALETTE palette = [] {
    auto p = std::make_shared<TPalette>();
    for (const auto& c : kStaticColors) p->Entries.push_back({c[0], c[1], c[2], 0});
    return p;
  }();
  return palette;
}

TFastColorLookup::TFastColorLookup(const TPalette* Palette) : TColorLookup(Palette) {
  if (Palette) {
    // An index has one byte in the cached answers and in NearestEntry's packed distance, so
    // entries past the 256th are left out.
    const int n = std::min(Palette->Count(), 256);
    FPaletteEntries.assign(Palette->Entries.begin(), Palette->Entries.begin() + n);
  }
  FColors = static_cast<int>(FPaletteEntries.size());
  FKnown.assign(32768 / 64, 0);
  // Seeds each entry's own cell. When two entries share a cell the earlier wins: with (0, 0, 0) at
  // 0 and (7, 7, 7) at 1, both colours answer 0.
  for (int i = 0; i < FColors; ++i) {
    const TPaletteEntry& e = FPaletteEntries[i];
    FByRed.push_back({e.peRed, e.peGreen, e.peBlue, i});
    // Has to number the cells as the key in Lookup does: (255, 128, 0) gives 0 + 16 * 32 + 31 =
    // 543.
    const int key = (e.peBlue >> 3) * 1024 + (e.peGreen >> 3) * 32 + (e.peRed >> 3);
    if (!Known(key)) Keep(key, i);
  }
  std::sort(FByRed.begin(), FByRed.end());
}

void TFastColorLookup::Keep(int key, int index) {
  FKnown[size_t(key) >> 6] |= uint64_t(1) << (key & 63);
  const TPaletteEntry& e = FPaletteEntries[size_t(index)];
  FInverseLookup[size_t(key)] = uint32_t(index) | uint32_t(e.peRed) << 8 | uint32_t(e.peGreen) << 16 | uint32_t(e.peBlue) << 24;
}

// The first colour asked for settles the answer for the 512 colours of its cell. Lookup calls this
// only with at least one entry, because NearestEntry gives 255 for none and Keep would then read
// past the entries.
uint32_t TFastColorLookup::Learn(int key, uint8_t Red, uint8_t Green, uint8_t Blue) {
  Keep(key, NearestEntry(Red, Green, Blue));
  return FInverseLookup[size_t(key)];
}

int TFastColorLookup::NearestEntry(uint8_t Red, uint8_t Green, uint8_t Blue) const {
  // Distance and index in one number: its smallest value is the nearest entry and, among equally near
  // ones, the first.
  int best = std::numeric_limits<int>::max();
  auto consider = [&](const std::array<int, 4>& e) {
    const int redDistance = std::abs(e[0] - Red);
    // False ends the walk in this direction, as the red distance only grows from here. With best
    // at distance 10 and index 3 (2563), a red distance of 11 gives 2816 and stops, while 10 gives
    // 2560 and goes on, since an equal distance with a lower index may still win.
    if (redDistance << 8 > best) return false;
    best = std::min(best, (redDistance + std::abs(e[1] - Green) + std::abs(e[2] - Blue)) << 8 | e[3]);
    return true;
  };
  const auto start = std::lower_bound(FByRed.begin(), FByRed.end(), std::array<int, 4>{Red, 0, 0, 0});
  for (auto up = start; up != FByRed.end() && consider(*up); ++up) {
  }
  for (auto down = start; down != FByRed.begin() && consider(*(down - 1)); --down) {
  }
  return best & 0xFF;
}

TSlowColorLookup::TSlowColorLookup(const TPalette* Palette) : TColorLookup(Palette) {
  if (Palette && Palette->Count() > 0) FPaletteEntries = *Palette;
  FColors = FPaletteEntries.Count();
}

// With no entries it returns 0 and leaves R, G and B untouched. Squared distance can choose
// differently from TFastColorLookup's sum: for (0, 0, 0), entry (30, 30, 30) beats (60, 0, 0) here
// by 2700 to 3600, but loses there by 90 to 60.
uint8_t TSlowColorLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  if (FColors == 0) return 0;
  const int index = FPaletteEntries.NearestIndex(Red | (Green << 8) | (Blue << 16));
  const TPaletteEntry& e = FPaletteEntries.Entries[index];
  R = e.peRed;
  G = e.peGreen;
  B = e.peBlue;
  return static_cast<uint8_t>(index);
}

TNetscapeColorLookup::TNetscapeColorLookup(const TPalette* Palette) : TColorLookup(Palette) { FColors = 216; }

uint8_t TNetscapeColorLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // Goes down to a step of 51 unless the next one is at most 3 away: 47 becomes 0, 48 becomes 51,
  // and 255 gives step 5. The highest index is thus 215.
  const int r = (Red + 3) / 51, g = (Green + 3) / 51, b = (Blue + 3) / 51;
  R = static_cast<uint8_t>(r * 51);
  G = static_cast<uint8_t>(g * 51);
  B = static_cast<uint8_t>(b * 51);
  return static_cast<uint8_t>(r * 36 + g * 6 + b);
}

TGrayScaleLookup::TGrayScaleLookup(const TPalette* Palette) : TColorLookup(Palette) { FColors = 256; }

uint8_t TGrayScaleLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // The weights add up to 256, so the shift keeps white at 255 and the result fits a byte; pure
  // red gives 19635 >> 8 = 76.
  const auto grey = static_cast<uint8_t>((77 * Red + 150 * Green + 29 * Blue) >> 8);
  R = G = B = grey;
  return grey;
}

TMonochromeLookup::TMonochromeLookup(const TPalette* Palette) : TColorLookup(Palette) { FColors = 2; }

uint8_t TMonochromeLookup::Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // Same weights as the grey lookup, compared before the shift: grey 127 gives exactly 127 * 256
  // and stays black, 128 turns white.
  if (77 * Red + 150 * Green + 29 * Blue > 127 * 256) {
    R = G = B = 255;
    return 1;
  }
  R = G = B = 0;
  return 0;
}

int AlignedLineBytes(int Bits, int BitsPerPixel, int Alignment) {
  if (Alignment <= 0) throw EIntOverflow(QString::fromLatin1(sIntOverflow));
  const qint64 bits = qint64(Bits) * BitsPerPixel;
  // Rounds up in 64 bits, so that the range test below sees the true size: 5 pixels of 24 bits are
  // 120 bits, padded to 128 with Alignment 32, or 16 bytes.
  const qint64 aligned = (bits + Alignment - 1) / Alignment * Alignment;
  if (Bits < 0 || BitsPerPixel < 0 || aligned / 8 > std::numeric_limits<int>::max())
    throw EIntOverflow(QString::fromLatin1(sIntOverflow));
  return static_cast<int>(aligned / 8);
}

int BitsForColorCount(int Count) {
  if (Count <= 0) return 0;
  int bits = 1;
  while ((1 << bits) < Count && bits < 31) ++bits;
  return bits;
}

TPixelFormat GetBitmapPixelFormat(const QImage& Bitmap) {
  switch (Bitmap.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return pf1bit;
    // QImage has no four-bit format, so the table size decides: 3 to 16 colours count as four-bit.
    // SetBitmapPixelFormat pads tables of one or two colours so that its result is recognised
    // here.
    case QImage::Format_Indexed8: return Bitmap.colorCount() <= 16 && Bitmap.colorCount() > 2 ? pf4bit : pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return pf32bit;
    case QImage::Format_Invalid: return pfDevice;
    default: return pfCustom;
  }
}

void SetBitmapPixelFormat(QImage& Bitmap, TPixelFormat PixelFormat) {
  if (PixelFormat == pf4bit && !Bitmap.isNull()) {
    // Four bits hold sixteen colours: a bitmap with more is mapped onto the sixteen standard colours, and
    // a table of one or two colours gets room for sixteen, as a four-bit bitmap always has.
    if (Bitmap.format() != QImage::Format_Indexed8 || Bitmap.colorCount() > 16) {
      QList<QRgb> standard;
      for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19})
        standard << qRgb(kStaticColors[i][0], kStaticColors[i][1], kStaticColors[i][2]);
      // An indexed source holds only indices; going through RGB32 gives real colours to match
      // against the new table.
      Bitmap = Bitmap.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, standard);
    }
    if (Bitmap.colorCount() <= 2) {
      QList<QRgb> table = Bitmap.colorTable();
      table.resize(16, qRgb(0, 0, 0));
      Bitmap.setColorTable(table);
    }
    return;
  }
  QImage::Format f;
  switch (PixelFormat) {
    case pf1bit: f = QImage::Format_Mono; break;
    case pf4bit:
    case pf8bit: f = QImage::Format_Indexed8; break;
    case pf15bit: f = QImage::Format_RGB555; break;
    case pf16bit: f = QImage::Format_RGB16; break;
    case pf24bit: f = QImage::Format_RGB888; break;
    case pfDevice:
    case pf32bit: f = QImage::Format_RGB32; break;
    default: return;
  }
  if (Bitmap.isNull() || Bitmap.format() == f) {
    if (Bitmap.isNull()) Bitmap = QImage(0, 0, f);
    return;
  }
  Bitmap = Bitmap.convertToFormat(f);
}

void WriteCheck(QIODevice& Stream, const void* Buffer, qint64 Count) {
  if (Count > 0 && Stream.write(static_cast<const char*>(Buffer), Count) != Count)
    throw Exception(QString::fromLatin1(sInvalidStream));
}

void WriteStreamByte(QIODevice& Stream, uint8_t Value) { WriteCheck(Stream, &Value, 1); }

bool TryReadStreamByte(QIODevice& Stream, uint8_t& Value) {
  char c;
  if (!Stream.getChar(&c)) return false;
  Value = static_cast<uint8_t>(c);
  return true;
}

// After false, Value may hold a skipped zero, so callers must go by the result.
bool NextBlockByte(QIODevice& Stream, uint8_t& Value) {
  while (TryReadStreamByte(Stream, Value))
    if (Value != 0) return true;
  return false;
}

uint8_t ReadStreamByte(QIODevice& Stream) {
  uint8_t v;
  if (!TryReadStreamByte(Stream, v)) RaiseGIFError(sOutOfData);
  return v;
}

void ReadCheck(QIODevice& Stream, void* Buffer, qint64 Count) {
  if (Count <= 0) return;
  if (Stream.read(static_cast<char*>(Buffer), Count) != Count) RaiseGIFError(sOutOfData);
}

qint64 BytesLeft(const QIODevice& Stream) {
  if (Stream.isSequential()) return Stream.bytesAvailable();
  return std::max<qint64>(0, Stream.size() - Stream.pos());
}

namespace {

// How many of the first Limit bytes of GBK text hold whole characters: a byte of 0x81 or above leads
// a two-byte character, and a lead byte without its second byte is left out.
qsizetype WholeCharacters(QByteArrayView Text, qsizetype Limit) {
  qsizetype n = 0;
  while (n < Text.size()) {
    const qsizetype step = uint8_t(Text[n]) >= 0x81 ? 2 : 1;
    // The text is walked from its start because a second byte can also be 0x81 or above. For 61 B0
    // A1 with Limit 2 the one-byte step fits, the two-byte one would reach 3, and the result is 1.
    if (n + step > std::min(Limit, Text.size())) break;
    n += step;
  }
  return n;
}

}  // namespace

// Each string becomes blocks of at most 255 bytes, so 300 ASCII characters go out as 255 and 45
// and come back as two strings. An empty string writes nothing, as a zero length would end the
// list.
void WriteSubBlockStrings(QIODevice& Stream, const QStringList& Strings) {
  for (const QString& s : Strings) {
    const QByteArray bytes = ToAnsi(s);
    for (qsizetype at = 0; at < bytes.size();) {
      // Each piece is read back as a string of its own: it ends on a whole character, never between
      // the two bytes of a Chinese one.
      // A lead byte at the very end of the text has no character to finish: it goes alone.
      const qsizetype n = std::max<qsizetype>(1, WholeCharacters(QByteArrayView(bytes).sliced(at), 255));
      // n is 1 to 255: it fits the length byte, cannot be mistaken for the end mark, and always
      // moves the loop on.
      WriteStreamByte(Stream, static_cast<uint8_t>(n));
      WriteCheck(Stream, bytes.constData() + at, n);
      at += n;
    }
  }
  WriteStreamByte(Stream, 0);
}

void ReadSubBlockStrings(QIODevice& Stream, QStringList& Strings) {
  Strings.clear();
  uint8_t size;
  char buffer[255];
  // Writers that cut at 255 bytes whatever the text may leave the first byte of a character at the end
  // of a piece: it goes with the next piece, so that the character is read whole.
  QByteArray carried;
  while (TryReadStreamByte(Stream, size) && size != 0) {
    ReadCheck(Stream, buffer, size);
    const QByteArray piece = carried + QByteArray(buffer, size);
    // At most one byte, a lone lead byte, is left over. A piece made of that byte alone still
    // appends an empty string.
    const qsizetype whole = WholeCharacters(piece, piece.size());
    carried = piece.sliced(whole);
    Strings.append(FromAnsi(QByteArrayView(piece).first(whole)));
  }
  // No further piece came to complete the lead byte, so it ends the last string.
  if (!carried.isEmpty() && !Strings.isEmpty()) Strings.back() += FromAnsi(carried);
}

}  // namespace tavrino::gif
