/*
 * Reads and builds controller card frames and decodes the program content they carry. Wire bytes
 * go through SplitFrames, then UnescapeFrame, and only then CheckFrame and ReadHeader, whose
 * offsets count unescaped bytes. Content frames pass ContentBody into a BodyReader, whose lasting
 * failure flag lets a reader parse straight through and check once. Paged pieces are joined by
 * JoinPieces before ReadDotPages, ReadTemplateContent or ReadBackgroundFrames turn the bytes into
 * dots, all through PlanesToDots. The functions share no state, and the content readers return
 * nullopt for input that does not fit.
 */
#include "cardside/cardside.h"

#include <iterator>

namespace tavrino::cardside {

namespace {

constexpr uint8_t kStart = 0xA5, kEnd = 0xAE, kEscape = 0xAA;
// Fifteen header bytes from the start byte through the command, two checksum bytes and the end
// byte.
constexpr int kMinFrame = 18;

uint8_t At(QByteArrayView b, qsizetype i) { return uint8_t(b[i]); }

}  // namespace

// A5 01 AA 05 AE becomes A5 01 A5 AE: the outer markers are copied as they are. From here on an A5
// or AE inside may be plain data, so frames must be cut before this step.
std::optional<QByteArray> UnescapeFrame(QByteArrayView wire) {
  QByteArray out;
  out.reserve(wire.size());
  for (qsizetype i = 0; i < wire.size(); ++i) {
    const uint8_t b = At(wire, i);
    if (b != kEscape) {
      out.append(char(b));
      continue;
    }
    if (++i >= wire.size()) return std::nullopt;
    switch (At(wire, i)) {
      case 0x05: out.append(char(0xA5)); break;
      case 0x0A: out.append(char(0xAA)); break;
      case 0x0E: out.append(char(0xAE)); break;
      default: return std::nullopt;
    }
  }
  return out;
}

// With 00 A5 01 AE A5 02 in buffer the result is A5 01 AE, and A5 02 stays for the next call. pos
// marks how far the buffer is used up, and the bytes before it are removed once at the end.
std::vector<QByteArray> SplitFrames(QByteArray& buffer) {
  std::vector<QByteArray> frames;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype start = buffer.indexOf(char(kStart), pos);
    if (start < 0) {
      pos = buffer.size();
      break;
    }
    const qsizetype end = buffer.indexOf(char(kEnd), start + 1);
    if (end < 0) {
      pos = start;
      break;
    }
    frames.push_back(buffer.mid(start, end - start + 1));
    pos = end + 1;
  }
  buffer.remove(0, pos);
  return frames;
}

uint16_t ByteSum(QByteArrayView bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += uint8_t(c);
  return uint16_t(sum);
}

// The size test comes first because the later ones index bytes 3, 4 and n - 3 without looking
// again. The first failed test decides the result.
FrameCheck CheckFrame(QByteArrayView frame) {
  const qsizetype n = frame.size();
  if (n < kMinFrame) return FrameCheck::TooShort;
  if (At(frame, 0) != kStart) return FrameCheck::BadStart;
  if (At(frame, n - 1) != kEnd) return FrameCheck::BadEnd;
  if ((At(frame, 3) | At(frame, 4) << 8) != n) return FrameCheck::BadLength;
  // In an 18-byte frame the sum covers bytes 0 to 14, the checksum sits at 15 and 16, low byte
  // first, and the end byte at 17 is left out.
  const uint16_t stored = uint16_t(At(frame, n - 3) | At(frame, n - 2) << 8);
  if (ByteSum(frame.first(n - 3)) != stored) return FrameCheck::BadChecksum;
  return FrameCheck::Ok;
}

std::optional<FrameHeader> ReadHeader(QByteArrayView frame) {
  if (CheckFrame(frame) != FrameCheck::Ok) return std::nullopt;
  FrameHeader h;
  h.ProgramNO = uint16_t(At(frame, 1) | At(frame, 2) << 8);
  h.Length = uint16_t(At(frame, 3) | At(frame, 4) << 8);
  h.PacketNO = uint32_t(At(frame, 5)) | uint32_t(At(frame, 6)) << 8 | uint32_t(At(frame, 7)) << 16 |
               uint32_t(At(frame, 8)) << 24;
  h.UserID = uint16_t(At(frame, 9) | At(frame, 10) << 8);
  h.ReplyRead = At(frame, 11);
  h.Resend = At(frame, 12);
  h.Reserved = At(frame, 13);
  h.Command = At(frame, 14);
  return h;
}

// The result points into frame and copies nothing, so the frame's bytes must outlive it. Only the
// size is looked at here; a 20-byte frame gives the two bytes at 15 and 16.
QByteArrayView FrameBody(QByteArrayView frame) {
  if (frame.size() < kMinFrame) return {};
  return frame.sliced(15, frame.size() - kMinFrame);
}

QByteArray BuildReply(const FrameHeader& request, uint8_t errCode, QByteArrayView data, bool sumWithLength) {
  QByteArray f;
  auto put = [&f](uint32_t v, int count) {
    for (int i = 0; i < count; ++i) f.append(char((v >> (8 * i)) & 0xFF));
  };
  // The extra 1 is the error code, so five data bytes make 24. Only the low 16 bits are written,
  // which limits data to 65516 bytes.
  const auto length = uint32_t(kMinFrame + 1 + data.size());
  put(kStart, 1);
  put(request.ProgramNO, 2);
  put(length, 2);
  put(request.PacketNO, 4);
  put(request.UserID, 2);
  put(request.ReplyRead, 1);
  put(request.Resend, 1);
  put(request.Reserved, 1);
  put(request.Command, 1);
  put(errCode, 1);
  f.append(data.data(), data.size());
  uint16_t sum = ByteSum(f);
  // Taking the two length bytes out again gives the other checksum form; CheckFrame, which counts
  // them, answers BadChecksum for it.
  if (!sumWithLength) sum = uint16_t(sum - (length & 0xFF) - (length >> 8 & 0xFF));
  put(sum, 2);
  put(kEnd, 1);
  return f;
}

// 03 FF 82 01 02 decodes to FF FF FF 01 02: 3 repeats FF, and 0x82 is 130, so two bytes are
// copied. Empty input gives an empty array, not nullopt.
std::optional<QByteArray> RLEDecode(QByteArrayView coded) {
  QByteArray out;
  out.reserve(coded.size() * 2);
  qsizetype i = 0;
  while (i < coded.size()) {
    const uint8_t c = At(coded, i++);
    if (c == 0 || c == 128) return std::nullopt;
    if (c < 128) {
      if (i >= coded.size()) return std::nullopt;
      out.append(qsizetype(c), char(At(coded, i++)));
    } else {
      const qsizetype n = c - 128;
      if (coded.size() - i < n) return std::nullopt;
      out.append(coded.data() + i, n);
      i += n;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------------
// Program content

namespace {

constexpr uint8_t kContentCommand = 0x4A;
constexpr uint8_t kProgramAttribute = 0x00;
constexpr uint8_t kDotAttribute = 0x05;
constexpr uint8_t kBackgroundAttribute = 0x07;
constexpr int kFieldTableSize = 97;
constexpr int kFieldRecordSize = 6;
constexpr int kBackgroundPitch = 4;

bool IsTemplateAttribute(uint8_t a) { return a >= 0x02 && a <= 0x04; }
bool IsTextAttribute(uint8_t a) { return a == 0x01 || a == 0x08 || a == 0x13; }

// Little-endian fields of a frame body; any read past the end marks the whole reading as failed.
struct BodyReader {
  QByteArrayView Bytes;
  qsizetype Pos = 0;
  // Once false it stays false. A failed read returns zero or nothing and leaves Pos alone, so a
  // reader can go on and test Ok at the end.
  bool Ok = true;

  // At most 4 bytes.
  uint32_t Get(int count) {
    if (Bytes.size() - Pos < count) {
      Ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v |= uint32_t(At(Bytes, Pos++)) << (8 * i);
    return v;
  }
  QByteArray Take(qsizetype count) {
    if (Bytes.size() - Pos < count) {
      Ok = false;
      return {};
    }
    const QByteArray out = Bytes.sliced(Pos, count).toByteArray();
    Pos += count;
    return out;
  }
  QByteArray Rest() { return Take(Bytes.size() - Pos); }
};

// Only looks at the attribute in body byte 1 and leaves Pos at 0, so the callers read the program
// number and attribute again as their first two fields.
template <typename Accept>
std::optional<BodyReader> ContentBody(QByteArrayView frame, Accept accept) {
  const std::optional<FrameHeader> head = ReadHeader(frame);
  if (!head || head->Command != kContentCommand) return std::nullopt;
  BodyReader r{FrameBody(frame)};
  if (r.Bytes.size() < 2 || !accept(At(r.Bytes, 1))) return std::nullopt;
  return r;
}

std::optional<BodyReader> ContentBody(QByteArrayView frame, uint8_t attribute) {
  return ContentBody(frame, [attribute](uint8_t a) { return a == attribute; });
}

// The head of a paged piece up to its page count.
void ReadPieceHead(BodyReader& r, ItemPiece& p) {
  p.ProgramID = uint8_t(r.Get(1));
  p.Attribute = uint8_t(r.Get(1));
  p.Block = uint8_t(r.Get(1));
  r.Get(2);  // contents in the area, number of this content
  p.PackCount = uint16_t(r.Get(2));
  p.PackNO = uint16_t(r.Get(2));
  p.Pages = uint8_t(r.Get(1));
}

// Effect, speed, stay, the border and its pattern, as dot, template and text items carry them.
template <typename Item>
void ReadEffectAndBorder(BodyReader& r, Item& p) {
  p.Effect = uint8_t(r.Get(1));
  p.Speed = uint8_t(r.Get(1));
  p.Stay = uint8_t(r.Get(1));
  p.BorderStyle = uint8_t(r.Get(1));
  p.BorderDirect = uint8_t(r.Get(1));
  p.BorderColor = uint8_t(r.Get(1));
  r.Take(3);
  p.PatternHeight = uint8_t(r.Get(1));
  // The pattern's length byte comes right before it. If that byte is missing, Get gives 0 and
  // Take(0) succeeds, but Ok is already false.
  p.Pattern = r.Take(r.Get(1));
}

// Dots of one picture whose planes follow each other, rowBytes bytes a row (0: rows run on without
// padding) starting at bit shift of each row.
DotPage PlanesToDots(QByteArrayView data, int width, int height, int planes, int rowBytes, int shift) {
  DotPage d{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 0)};
  const qint64 rowBits = rowBytes > 0 ? qint64(rowBytes) * 8 : width;
  const qint64 planeBits = rowBits * height;
  for (int k = 0; k < planes; ++k)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The highest bit of a byte is the leftmost dot. With 2-byte rows, height 16 and shift 3,
        // plane 1, row 2, column 4 is bit 256 + 32 + 3 + 4 = 295, the lowest bit of byte 36.
        const qint64 bit = planeBits * k + rowBits * y + shift + x;
        if (At(data, bit / 8) & (0x80 >> (bit % 8))) d.Dots[size_t(y) * size_t(width) + size_t(x)] |= uint8_t(1 << k);
      }
  return d;
}

}  // namespace

std::optional<ProgramFrame> ReadProgramFrame(QByteArrayView frame) {
  std::optional<BodyReader> r = ContentBody(frame, kProgramAttribute);
  if (!r) return std::nullopt;
  ProgramFrame p;
  p.ProgramID = uint8_t(r->Get(1));
  r->Get(1);
  p.PlayMode = uint8_t(r->Get(1));
  p.PlayValue = uint16_t(r->Get(2));
  p.Dates = r->Take(6);
  p.Weeks = uint8_t(r->Get(1));
  p.Periods = int(r->Get(1));
  r->Take(4 * p.Periods);
  p.BorderStyle = uint8_t(r->Get(1));
  r->Take(2 + 3 + 1);  // direction, colour, reserved, pattern height
  p.Pattern = r->Take(r->Get(1));
  r->Take(4);
  const int areas = int(r->Get(1));
  for (int i = 0; i < areas && r->Ok; ++i) {
    r->Get(1);  // wait mode
    AreaRect a;
    a.X = int(r->Get(2));
    a.Y = int(r->Get(2));
    a.Width = int(r->Get(2));
    a.Height = int(r->Get(2));
    r->Get(1);  // contents
    p.Areas.push_back(a);
  }
  // No open-ended data follows the areas, so a leftover byte means the layout does not match, and
  // the frame is refused just like a short one.
  if (!r->Ok || r->Pos != r->Bytes.size()) return std::nullopt;
  return p;
}

std::optional<ItemPiece> ReadItemPiece(QByteArrayView frame) {
  std::optional<BodyReader> r = ContentBody(frame, kDotAttribute);
  if (!r) return std::nullopt;
  ItemPiece p;
  ReadPieceHead(*r, p);
  p.Gif = r->Get(1) == 1;
  ReadEffectAndBorder(*r, p);
  r->Take(3);
  p.ValueLength = uint16_t(r->Get(2));
  p.Data = r->Rest();
  if (!r->Ok) return std::nullopt;
  return p;
}

std::optional<ItemPiece> ReadTemplatePiece(QByteArrayView frame) {
  std::optional<BodyReader> r = ContentBody(frame, IsTemplateAttribute);
  if (!r) return std::nullopt;
  ItemPiece p;
  ReadPieceHead(*r, p);
  r->Get(1);  // reserved
  ReadEffectAndBorder(*r, p);
  p.Tail = r->Take(5);
  p.Data = r->Rest();
  if (!r->Ok) return std::nullopt;
  return p;
}

std::optional<ItemPiece> ReadBackgroundPiece(QByteArrayView frame) {
  std::optional<BodyReader> r = ContentBody(frame, kBackgroundAttribute);
  if (!r) return std::nullopt;
  ItemPiece p;
  ReadPieceHead(*r, p);
  p.BackStyle = uint8_t(r->Get(1));
  p.Effect = uint8_t(r->Get(1));
  p.Speed = uint8_t(r->Get(1));
  p.Stay = uint8_t(r->Get(1));
  p.Tail = r->Take(6);
  p.Data = r->Rest();
  if (!r->Ok) return std::nullopt;
  return p;
}

// Pieces may come in any order: numbers 2, 0, 1 of three are joined as 0, 1, 2. A PackCount of 0
// is refused at the first piece, as no PackNO is below it.
std::optional<QByteArray> JoinPieces(const std::vector<ItemPiece>& pieces) {
  if (pieces.empty()) return std::nullopt;
  const ItemPiece& first = pieces.front();
  std::vector<std::optional<QByteArray>> byNumber(first.PackCount);
  for (const ItemPiece& p : pieces) {
    if (p.ProgramID != first.ProgramID || p.Attribute != first.Attribute || p.Block != first.Block ||
        p.PackCount != first.PackCount || p.PackNO >= first.PackCount)
      return std::nullopt;
    std::optional<QByteArray>& slot = byNumber[p.PackNO];
    // A piece that comes again with the same bytes is accepted. The optional tells an empty piece
    // that came from one that did not.
    if (slot && *slot != p.Data) return std::nullopt;
    slot = p.Data;
  }
  QByteArray content;
  for (const auto& slot : byNumber) {
    if (!slot) return std::nullopt;
    content += *slot;
  }
  return content;
}

std::optional<std::vector<DotPage>> ReadDotPages(QByteArrayView content, const AreaRect& area, int pages, int planes,
                                                 bool coded) {
  if (pages < 0 || planes < 1 || planes > 3 || area.Width < 0 || area.Height < 0) return std::nullopt;
  // The card keeps whole bytes of 8 columns of the screen, so a row starts at the byte column the
  // area's left edge lies in.
  const int shift = area.X % 8;
  // For X 13 and Width 10 the shift is 5 and a row takes 30 / 8 - 13 / 8 = 2 bytes, screen columns
  // 8 to 23.
  const int rowBytes = (area.X + area.Width + 7) / 8 - area.X / 8;
  const qsizetype planeSize = qsizetype(rowBytes) * area.Height;
  const int blocks = pages * planes;

  std::vector<QByteArray> planeData;
  BodyReader r{content};
  if (coded) {
    std::vector<int> lengths;
    for (int i = 0; i < blocks; ++i) lengths.push_back(int(r.Get(2)));
    for (int length : lengths) {
      const std::optional<QByteArray> plane = RLEDecode(r.Take(length));
      // The exact size is what lets PlanesToDots index without checks.
      if (!r.Ok || !plane || plane->size() != planeSize) return std::nullopt;
      planeData.push_back(*plane);
    }
  } else {
    for (int i = 0; i < blocks; ++i) planeData.push_back(r.Take(planeSize));
  }
  if (!r.Ok) return std::nullopt;

  std::vector<DotPage> result;
  for (int page = 0; page < pages; ++page) {
    QByteArray joined;
    for (int k = 0; k < planes; ++k) joined += planeData[size_t(page * planes + k)];
    result.push_back(PlanesToDots(joined, area.Width, area.Height, planes, rowBytes, shift));
  }
  return result;
}

std::optional<TextItem> ReadTextItem(QByteArrayView frame) {
  std::optional<BodyReader> r = ContentBody(frame, IsTextAttribute);
  if (!r) return std::nullopt;
  TextItem t;
  t.ProgramID = uint8_t(r->Get(1));
  t.Kind = uint8_t(r->Get(1));
  t.Block = uint8_t(r->Get(1));
  r->Get(2);  // contents in the area, number of this content
  t.Counter = r->Take(4);
  t.FontSize = uint8_t(r->Get(1));
  t.Color = uint8_t(r->Get(1));
  ReadEffectAndBorder(*r, t);
  t.Tail = r->Take(5);
  t.Text = r->Rest();
  if (!r->Ok) return std::nullopt;
  return t;
}

int TextFontDots(uint8_t code) {
  static constexpr int kDots[] = {0, 9, 16, 24, 32, 48, 64};
  return code < std::size(kDots) ? kDots[code] : 0;
}

std::optional<TemplateContent> ReadTemplateContent(QByteArrayView content, const AreaRect& area, int planes) {
  if (planes < 1 || planes > 3 || area.Width < 0 || area.Height < 0) return std::nullopt;
  TemplateContent t;
  BodyReader r{content};
  const QByteArray table = r.Take(kFieldTableSize);
  // A second reader walks the table, so r already stands behind all 97 bytes however early a zero
  // code ends the records.
  BodyReader fields{table};
  while (fields.Pos + kFieldRecordSize <= table.size()) {
    TemplateField f;
    f.Code = uint8_t(fields.Get(1));
    if (f.Code == 0) break;
    fields.Get(1);
    // The cast to int16_t restores the sign: bytes F8 FF are read as 65528 and become -8.
    f.X = int16_t(fields.Get(2));
    f.Y = int16_t(fields.Get(2));
    t.Fields.push_back(f);
  }

  const int length = int(r.Get(2));
  t.MaxWidth = int(r.Get(1));
  t.MaxHeight = int(r.Get(1));
  // Three planes of glyphs up to 12 by 16 need 3 * 2 * 16 = 96 bytes a slot, 98 with the width and
  // height bytes; a length of 1176 then means 12 glyphs.
  const int slot = planes * ((t.MaxWidth + 7) / 8) * t.MaxHeight;
  if (!r.Ok || length % (slot + 2) != 0) return std::nullopt;
  for (int i = 0; i < length / (slot + 2); ++i) {
    const int w = int(r.Get(1)), h = int(r.Get(1));
    const QByteArray data = r.Take(slot);
    if (!r.Ok || w > t.MaxWidth || h > t.MaxHeight) return std::nullopt;
    t.Glyphs.push_back(PlanesToDots(data, w, h, planes, (w + 7) / 8, 0));
  }

  const auto background = ReadDotPages(r.Rest(), area, 1, planes, false);
  if (!r.Ok || !background) return std::nullopt;
  t.Background = background->front();
  return t;
}

std::optional<std::vector<DotPage>> ReadBackgroundFrames(QByteArrayView content, const AreaRect& area, int frames,
                                                         int planes) {
  if (frames < 0 || planes < 1 || planes > 3 || area.Width < 0 || area.Height < 0) return std::nullopt;
  // X 13 and Width 10 cover two byte columns, 16 dots, sampled to 4. With height 16 and three
  // planes a frame has 48 bits, 6 bytes; rounding up happens once per frame, not per row.
  const int width = ((area.X + area.Width + 7) / 8 - area.X / 8) * 8 / kBackgroundPitch;
  const int height = area.Height / kBackgroundPitch;
  const qsizetype frameBytes = (qsizetype(planes) * width * height + 7) / 8;
  BodyReader r{content};
  std::vector<DotPage> result;
  for (int i = 0; i < frames; ++i) {
    const QByteArray data = r.Take(frameBytes);
    if (!r.Ok) return std::nullopt;
    result.push_back(PlanesToDots(data, width, height, planes, 0, 0));
  }
  return result;
}

}  // namespace tavrino::cardside

namespace tavrino::cardside {

int GlyphOfField(uint8_t code, const TemplateValues& v) {
  // The sign is dropped and only one place kept, so -12 gives 1 and 2, and the year 2024 gives 2
  // and 4.
  const auto digit = [](int value, int place) { return (value < 0 ? -value : value) / place % 10; };
  switch (code) {
    // Places 10 and 11 are the signs here, while code 21 uses 10 to 16 for Monday to Sunday, so
    // one glyph table serves either signs or weekday names.
    case 1: return v.Temperature < 0 ? 11 : 10;
    case 2: return digit(v.Temperature, 10);
    case 3: return digit(v.Temperature, 1);
    case 4: return digit(v.Humidity, 10);
    case 5: return digit(v.Humidity, 1);
    case 11: return digit(v.Year, 10);
    case 12: return digit(v.Year, 1);
    case 13: return digit(v.Month, 10);
    case 14: return digit(v.Month, 1);
    case 15: return digit(v.Day, 10);
    case 16: return digit(v.Day, 1);
    case 17: return digit(v.Hour, 10);
    case 18: return digit(v.Hour, 1);
    case 19: return digit(v.Minute, 10);
    case 20: return digit(v.Minute, 1);
    case 21: return 9 + v.WeekDay;
    case 23: return digit(v.Second, 10);
    case 24: return digit(v.Second, 1);
    case 28: return digit(v.Days, 1000);
    case 29: return digit(v.Days, 100);
    case 30: return digit(v.Days, 10);
    case 31: return digit(v.Days, 1);
    default: return -1;
  }
}

// Works on a copy of the background, field by field in table order, so where boxes overlap the
// later field wins.
DotPage ComposeTemplate(const TemplateContent& content, const AreaRect& area, const TemplateValues& values) {
  DotPage shown = content.Background;
  for (const TemplateField& f : content.Fields) {
    const int index = GlyphOfField(f.Code, values);
    if (index < 0 || size_t(index) >= content.Glyphs.size()) continue;
    const DotPage& glyph = content.Glyphs[size_t(index)];
    for (int y = 0; y < glyph.Height; ++y)
      for (int x = 0; x < glyph.Width; ++x) {
        // Field positions are screen dots, while the page counts from the area's corner: X 100 in
        // an area at 96 lands in column 4. The test below keeps a field partly outside from
        // writing past the page.
        const int ax = f.X - area.X + x, ay = f.Y - area.Y + y;
        if (ax < 0 || ay < 0 || ax >= shown.Width || ay >= shown.Height) continue;
        shown.Dots[size_t(ay) * size_t(shown.Width) + size_t(ax)] = glyph.At(x, y);
      }
  }
  return shown;
}

}  // namespace tavrino::cardside
