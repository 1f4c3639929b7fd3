/*
 * Writes and reads a binary component stream that opens with "TPF0" and holds values as a type
 * byte followed by little-endian data. The writer appends to FBuffer; the reader moves FPos
 * through FData and checks the bytes left before using them. The typed Read methods take a whole
 * value through ReadValue and then convert it, so the position is already past a value they reject
 * with InvalidValue. Broken structure raises EComponentStreamError instead. Lists, collections and
 * groups of children end with a zero byte, which the caller has to write or consume in step with
 * the nesting.
 */
#include "platform/base/componentstream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/base/gbk.h"

namespace tavrino {

namespace {

// Nesting of lists, collections and child components; deeper input is refused rather than recursed into.
constexpr int kMaxDepth = 64;

QString Latin(QByteArrayView s) { return QString::fromLatin1(s.data(), s.size()); }

[[noreturn]] void ReadError() { throw EComponentStreamError(QStringLiteral("Stream read error")); }
[[noreturn]] void FormatError() { throw EComponentStreamError(QStringLiteral("Invalid stream format")); }

// Decides whether WriteString may store one byte per character.
bool IsAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// Writes the low byte first whatever the host's byte order; surrogate pairs go out as two units.
void AppendUtf16(QByteArray& out, const QString& s) {
  out.reserve(out.size() + s.size() * 2);
  for (QChar c : s) {
    const char16_t u = c.unicode();
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
  }
}

constexpr TIdentMapEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},        {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},      {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},  {129, "HANGEUL_CHARSET"},   {130, "JOHAB_CHARSET"},     {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},   {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},    {178, "ARABIC_CHARSET"},    {186, "BALTIC_CHARSET"},    {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},      {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

// There is no entry for -5, so WriteMappedInteger stores that cursor as a number.
constexpr TIdentMapEntry kCursors[] = {
    {0, "crDefault"},     {-1, "crNone"},       {-2, "crArrow"},     {-3, "crCross"},      {-4, "crIBeam"},
    {-6, "crSizeNESW"},   {-7, "crSizeNS"},     {-8, "crSizeNWSE"},  {-9, "crSizeWE"},     {-10, "crUpArrow"},
    {-11, "crHourGlass"}, {-12, "crDrag"},      {-13, "crNoDrop"},   {-14, "crHSplit"},    {-15, "crVSplit"},
    {-16, "crMultiDrag"}, {-17, "crSQLWait"},   {-18, "crNo"},       {-19, "crAppStart"},  {-20, "crHelp"},
    {-21, "crHandPoint"}, {-22, "crSizeAll"},
};

}  // namespace

// The spans point at static tables, so they stay valid for the whole run.
std::span<const TIdentMapEntry> CharsetIdents() { return kCharsets; }
std::span<const TIdentMapEntry> CursorIdents() { return kCursors; }

// Builds the 80-bit form: a 64-bit mantissa with its leading 1 stored, then 15 bits of exponent
// and the sign. 1.0 has exponent 1023 and no fraction, so the mantissa is 1 shl 63, e is 16383,
// and the bytes are seven 00, then 80 FF 3F.
std::array<uint8_t, 10> DoubleToExtended(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = bits >> 63;
  const int exp = int((bits >> 52) & 0x7FF);
  const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
  uint64_t mant = 0;
  int e = 0;
  if (exp == 0x7FF) {
    e = 0x7FFF;
    mant = (uint64_t(1) << 63) | (frac << 11);
    if (frac) mant |= uint64_t(1) << 62;  // keep NaNs quiet
  } else if (exp == 0) {
    // A subnormal has no hidden 1, so its top set bit is shifted up to bit 63 and the exponent
    // lowered to match. For frac 1 the shift is 52 and e is 15309, which is 2^-1074. With frac 0
    // mantissa and exponent stay 0, and the sign still tells -0.0 from 0.0.
    if (frac) {
      mant = frac << 11;
      const int s = std::countl_zero(mant);
      mant <<= s;
      e = 15361 - s;
    }
  } else {
    // The 52 fraction bits move up by 11 to lie right below the explicit leading 1; the exponent
    // changes its bias from 1023 to 16383.
    mant = (uint64_t(1) << 63) | (frac << 11);
    e = exp - 1023 + 16383;
  }
  std::array<uint8_t, 10> out{};
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(mant >> (8 * i));
  const uint16_t se = uint16_t(e | (negative ? 0x8000 : 0));
  out[8] = uint8_t(se & 0xFF);
  out[9] = uint8_t(se >> 8);
  return out;
}

// Reverses DoubleToExtended. Extended values made elsewhere may carry more than a double's 53
// mantissa bits and are rounded, which is why TStreamValue keeps the ten raw bytes.
double ExtendedToDouble(const std::array<uint8_t, 10>& b) {
  uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= uint64_t(b[i]) << (8 * i);
  const uint16_t se = uint16_t(b[8] | (b[9] << 8));
  const bool negative = se & 0x8000;
  const int e = se & 0x7FFF;
  double v;
  if (e == 0x7FFF)
    v = (mant << 1) == 0 ? INFINITY : NAN;
  else if (mant == 0)
    v = 0.0;
  else
    v = std::ldexp(double(mant), e - 16383 - 63);
  return negative ? -v : v;
}

bool TStreamCollectionItem::operator==(const TStreamCollectionItem& o) const {
  return Order == o.Order && Properties == o.Properties;
}

// Floats are compared by their bits, so a NaN equals itself and 0.0 differs from -0.0. The type
// counts too: 5 stored in one byte is not equal to 5 stored in four.
bool TStreamValue::operator==(const TStreamValue& o) const {
  return Type == o.Type && Int == o.Int && std::bit_cast<uint64_t>(Float) == std::bit_cast<uint64_t>(o.Float) &&
         Extended == o.Extended && Bytes == o.Bytes && Text == o.Text && Names == o.Names && List == o.List &&
         Items == o.Items;
}

// ---- writer

void TComponentWriter::WriteSignature() { FBuffer.append("TPF0", 4); }

void TComponentWriter::WriteInt32Raw(int32_t v) {
  const uint32_t u = uint32_t(v);
  const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
  FBuffer.append(b, 4);
}

// The length is a single byte, which limits names and short strings to 255 bytes; the error quotes
// only the first 32.
void TComponentWriter::WriteStr(QByteArrayView s) {
  if (s.size() > 255) throw EComponentStreamError(QStringLiteral("Name too long: %1").arg(Latin(s.first(32))));
  FBuffer.append(char(uint8_t(s.size())));
  FBuffer.append(s.data(), s.size());
}

// Picks the narrowest type that holds the value: 127 takes one byte, 128 two, 40000 four. A 64-bit
// value goes out low half first.
void TComponentWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValueType(TValueType::vaInt8);
    FBuffer.append(char(int8_t(value)));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValueType(TValueType::vaInt16);
    const uint16_t u = uint16_t(int16_t(value));
    FBuffer.append(char(u & 0xFF));
    FBuffer.append(char(u >> 8));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValueType(TValueType::vaInt32);
    WriteInt32Raw(int32_t(value));
  } else {
    WriteValueType(TValueType::vaInt64);
    WriteInt32Raw(int32_t(uint32_t(uint64_t(value))));
    WriteInt32Raw(int32_t(uint32_t(uint64_t(value) >> 32)));
  }
}

void TComponentWriter::WriteBoolean(bool value) { WriteValueType(value ? TValueType::vaTrue : TValueType::vaFalse); }

void TComponentWriter::WriteIdent(QByteArrayView ident) {
  WriteValueType(TValueType::vaIdent);
  WriteStr(ident);
}

// Only pure ASCII goes into the byte forms, which StreamValueToString decodes with FromAnsi; other
// text is stored as UTF-16 and depends on no code page. The short form ends at 255 bytes, the
// limit of WriteStr.
void TComponentWriter::WriteString(const QString& value) {
  if (!IsAscii(value)) return WriteWideString(value);
  const QByteArray bytes = value.toLatin1();
  if (bytes.size() <= 255) {
    WriteValueType(TValueType::vaString);
    WriteStr(bytes);
  } else {
    WriteValueType(TValueType::vaLString);
    WriteInt32Raw(int32_t(bytes.size()));
    FBuffer.append(bytes);
  }
}

void TComponentWriter::WriteWideString(const QString& value) {
  WriteValueType(TValueType::vaWString);
  // The length counts UTF-16 units, not bytes; the reader doubles it.
  WriteInt32Raw(int32_t(value.size()));
  AppendUtf16(FBuffer, value);
}

void TComponentWriter::WriteUTF8String(const QString& value) {
  const QByteArray bytes = value.toUtf8();
  WriteValueType(TValueType::vaUTF8String);
  // Here the length is in bytes after encoding, not in characters.
  WriteInt32Raw(int32_t(bytes.size()));
  FBuffer.append(bytes);
}

// An empty name closes the set, so the names themselves must not be empty; an empty set is just
// the type byte and the zero.
void TComponentWriter::WriteSet(std::span<const QByteArray> names) {
  WriteValueType(TValueType::vaSet);
  for (const auto& n : names) WriteStr(n);
  FBuffer.append('\0');
}

void TComponentWriter::WriteBinary(QByteArrayView data) {
  WriteValueType(TValueType::vaBinary);
  WriteInt32Raw(int32_t(data.size()));
  FBuffer.append(data.data(), data.size());
}

void TComponentWriter::WriteSingle(float value) {
  WriteValueType(TValueType::vaSingle);
  WriteInt32Raw(std::bit_cast<int32_t>(value));
}

void TComponentWriter::WriteDouble(double value) {
  WriteValueType(TValueType::vaDouble);
  const uint64_t u = std::bit_cast<uint64_t>(value);
  WriteInt32Raw(int32_t(uint32_t(u)));
  WriteInt32Raw(int32_t(uint32_t(u >> 32)));
}

void TComponentWriter::WriteExtended(double value) { WriteExtendedRaw(DoubleToExtended(value)); }

void TComponentWriter::WriteExtendedRaw(const std::array<uint8_t, 10>& bytes) {
  WriteValueType(TValueType::vaExtended);
  WriteRaw(bytes.data(), 10);
}

// Takes the amount in ten-thousandths: 1.5 is passed as 15000, and ReadFloat divides again.
void TComponentWriter::WriteCurrency(int64_t tenThousandths) {
  WriteValueType(TValueType::vaCurrency);
  WriteInt32Raw(int32_t(uint32_t(uint64_t(tenThousandths))));
  WriteInt32Raw(int32_t(uint32_t(uint64_t(tenThousandths) >> 32)));
}

// Same eight bytes as WriteDouble; only the type byte marks it as a date.
void TComponentWriter::WriteDate(double days) {
  WriteValueType(TValueType::vaDate);
  const uint64_t u = std::bit_cast<uint64_t>(days);
  WriteInt32Raw(int32_t(uint32_t(u)));
  WriteInt32Raw(int32_t(uint32_t(u >> 32)));
}

// Named colours go out as identifiers, so system colours are stored unresolved. Others become
// signed integers, which ReadColor turns back into the same 32 bits.
void TComponentWriter::WriteColor(TColor color) {
  if (const auto ident = ColorToIdent(color))
    WriteIdent(ident->toLatin1());
  else
    WriteInteger(color);
}

// The first entry with the value wins. ReadMappedInteger given the same table reverses it.
void TComponentWriter::WriteMappedInteger(int64_t value, std::span<const TIdentMapEntry> idents) {
  for (const auto& e : idents)
    if (e.Value == value) return WriteIdent(e.Name);
  WriteInteger(value);
}

// Writes a value of the kind ReadValue returns, calling itself for list entries and property
// values. Which field is used depends on Type alone, so Type and the filled field must agree.
void TComponentWriter::WriteValue(const TStreamValue& v) {
  switch (v.Type) {
    case TValueType::vaNull:
    case TValueType::vaNil:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      WriteValueType(v.Type);
      return;
    case TValueType::vaList:
      WriteListBegin();
      for (const auto& e : v.List) WriteValue(e);
      WriteListEnd();
      return;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      // Keep the stored width so that values read and written back stay byte for byte.
      WriteValueType(v.Type);
      // Writes the low n bytes of the two's complement, lowest first: -2 as vaInt16 gives FE FF.
      for (int i = 0, n = v.Type == TValueType::vaInt8    ? 1
                          : v.Type == TValueType::vaInt16 ? 2
                          : v.Type == TValueType::vaInt32 ? 4
                                                          : 8;
           i < n; ++i)
        FBuffer.append(char(uint64_t(v.Int) >> (8 * i)));
      return;
    case TValueType::vaExtended:
      WriteExtendedRaw(v.Extended);
      return;
    case TValueType::vaString:
    case TValueType::vaIdent:
      WriteValueType(v.Type);
      WriteStr(v.Bytes);
      return;
    case TValueType::vaBinary:
    case TValueType::vaLString:
      WriteValueType(v.Type);
      WriteInt32Raw(int32_t(v.Bytes.size()));
      FBuffer.append(v.Bytes);
      return;
    case TValueType::vaSet:
      WriteSet(v.Names);
      return;
    // An item is an optional order number, then a list of name and value pairs closed by a zero; a
    // further zero closes the collection. The number needs no marker, as its type byte differs
    // from that of the list that follows.
    case TValueType::vaCollection:
      WriteValueType(TValueType::vaCollection);
      for (const auto& item : v.Items) {
        if (item.Order) WriteInteger(*item.Order);
        WriteListBegin();
        for (const auto& p : item.Properties) {
          WritePropName(p.Name);
          WriteValue(p.Value);
        }
        WriteListEnd();
      }
      WriteListEnd();
      return;
    case TValueType::vaSingle:
      // A number read as vaSingle was widened from a float, so narrowing it gives the same float
      // again.
      WriteSingle(float(v.Float));
      return;
    case TValueType::vaCurrency:
      WriteCurrency(v.Int);
      return;
    case TValueType::vaDate:
      WriteDate(v.Float);
      return;
    case TValueType::vaWString:
      WriteWideString(v.Text);
      return;
    case TValueType::vaUTF8String:
      WriteUTF8String(v.Text);
      return;
    case TValueType::vaDouble:
      WriteDouble(v.Float);
      return;
  }
  // Reached only when Type holds none of the values handled above.
  FormatError();
}

// The optional prefix byte has F in its high half and the flags in its low half; with flag 2 the
// child position follows as an integer value. Flags 2 and position 3 give F2, the integer 3, then
// class name and name.
void TComponentWriter::WriteComponentHeader(const TComponentHeader& h) {
  // A class name of 240 bytes or more starts with a length byte that reads as the prefix, so such a
  // name always goes out behind one, empty when there are no flags.
  if ((h.Flags & 0x0F) || h.ClassName.size() >= 0xF0) {
    FBuffer.append(char(0xF0 | (h.Flags & 0x0F)));
    if (h.Flags & 2) WriteInteger(h.ChildPos);
  }
  WriteStr(h.ClassName);
  WriteStr(h.Name);
}

// ---- reader

void TComponentReader::Need(qsizetype n) const {
  // Comparing with the bytes left, rather than adding n to the position, cannot overflow for a
  // huge n.
  if (n < 0 || n > BytesLeft()) ReadError();
}

// The pointer leads into the reader's data without a copy, so callers copy or decode what they
// keep. A failed check leaves the position where it was.
const char* TComponentReader::Take(qsizetype n) {
  Need(n);
  const char* p = FData.data() + FPos;
  FPos += n;
  return p;
}

int32_t TComponentReader::ReadInt32Raw() {
  const auto* p = reinterpret_cast<const uint8_t*>(Take(4));
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void TComponentReader::ReadSignature() {
  if (QByteArrayView(Take(4), 4) != QByteArrayView("TPF0")) FormatError();
}

// Looks at the type byte without consuming it. Bytes above kLastValueType are refused before the
// cast, so callers do not switch on an unknown type.
TValueType TComponentReader::NextValue() const {
  Need(1);
  const uint8_t b = uint8_t(FData[FPos]);
  if (b > kLastValueType) FormatError();
  return TValueType(b);
}

// Only peeks: the caller must still step over the zero. At the end of the data it throws, so a
// loop waiting for the zero stops on a truncated stream.
bool TComponentReader::EndOfList() const {
  Need(1);
  return FData[FPos] == 0;
}

TValueType TComponentReader::ReadValueType() {
  const TValueType t = NextValue();
  ++FPos;
  return t;
}

void TComponentReader::ReadListBegin() {
  if (ReadValueType() != TValueType::vaList) FormatError();
}

void TComponentReader::ReadListEnd() {
  if (ReadValueType() != TValueType::vaNull) FormatError();
}

// A length of 0 gives the empty array that ends property lists and sets.
QByteArray TComponentReader::ReadStr() {
  const uint8_t len = uint8_t(*Take(1));
  return QByteArray(Take(len), len);
}

TStreamValue TComponentReader::ReadValue() { return ReadValueAt(0); }

TStreamValue TComponentReader::ReadValueAt(int depth) {
  // The outermost value is depth 0 and each nesting adds one, so 64 passes and 65 is refused
  // before the recursion can exhaust the stack.
  if (depth > kMaxDepth) FormatError();
  TStreamValue v;
  v.Type = ReadValueType();
  auto readSigned = [&](int n) {
    const auto* p = reinterpret_cast<const uint8_t*>(Take(n));
    uint64_t u = 0;
    for (int i = 0; i < n; ++i) u |= uint64_t(p[i]) << (8 * i);
    // The single byte FE has bit 7 set, so the bits above are filled and the result is -2. Eight
    // bytes are left out because a shift by 64 is undefined.
    if (n < 8 && (u >> (8 * n - 1)) & 1) u |= ~uint64_t(0) << (8 * n);  // sign extension
    return int64_t(u);
  };
  // Checks that the announced data is really there before anything of that size is allocated. The
  // result counts units: 5 units of 2 need 10 bytes.
  auto readLength = [&](qsizetype unit) {
    const int32_t n = ReadInt32Raw();
    if (n < 0) FormatError();
    Need(qsizetype(n) * unit);
    return qsizetype(n);
  };
  switch (v.Type) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
      break;
    case TValueType::vaList:
      while (!EndOfList()) v.List.push_back(ReadValueAt(depth + 1));
      // EndOfList has only looked at the closing zero; this steps over it.
      ++FPos;
      break;
    case TValueType::vaInt8:
      v.Int = readSigned(1);
      break;
    case TValueType::vaInt16:
      v.Int = readSigned(2);
      break;
    case TValueType::vaInt32:
      v.Int = readSigned(4);
      break;
    case TValueType::vaInt64:
    case TValueType::vaCurrency:
      v.Int = readSigned(8);
      break;
    case TValueType::vaExtended:
      // Kept raw, since going through a double could lose mantissa bits and a rewritten stream
      // would differ.
      std::memcpy(v.Extended.data(), Take(10), 10);
      break;
    case TValueType::vaString:
    case TValueType::vaIdent:
      v.Bytes = ReadStr();
      break;
    case TValueType::vaBinary:
    case TValueType::vaLString: {
      const qsizetype n = readLength(1);
      v.Bytes = QByteArray(Take(n), n);
      break;
    }
    case TValueType::vaSet:
      for (;;) {
        QByteArray name = ReadStr();
        if (name.isEmpty()) break;
        v.Names.push_back(std::move(name));
      }
      break;
    case TValueType::vaCollection:
      while (!EndOfList()) {
        TStreamCollectionItem item;
        // An integer type here can only be the order number, because the item's properties start
        // with a list byte. Without one, Order stays unset and WriteValue leaves it out again.
        const TValueType t = NextValue();
        if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32 ||
            t == TValueType::vaInt64)
          item.Order = ReadValueAt(depth + 1).Int;
        ReadListBegin();
        for (;;) {
          QByteArray name = ReadStr();
          // An empty name ends the item's properties; it is the zero byte the writer puts there as
          // the list's end.
          if (name.isEmpty()) break;
          item.Properties.push_back({std::move(name), ReadValueAt(depth + 1)});
        }
        v.Items.push_back(std::move(item));
      }
      ++FPos;
      break;
    case TValueType::vaSingle:
      v.Float = std::bit_cast<float>(ReadInt32Raw());
      break;
    case TValueType::vaDate:
    case TValueType::vaDouble:
      // All eight bytes are read, so no sign extension touches the bit pattern.
      v.Float = std::bit_cast<double>(readSigned(8));
      break;
    case TValueType::vaWString: {
      const qsizetype n = readLength(2);
      const auto* p = reinterpret_cast<const uint8_t*>(Take(n * 2));
      v.Text.resize(n);
      for (qsizetype i = 0; i < n; ++i) v.Text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
      break;
    }
    case TValueType::vaUTF8String: {
      const qsizetype n = readLength(1);
      v.Text = QString::fromUtf8(Take(n), n);
      break;
    }
  }
  return v;
}

TComponentHeader TComponentReader::ReadComponentHeader() {
  TComponentHeader h;
  Need(1);
  const uint8_t b = uint8_t(FData[FPos]);
  // A first byte below F0 is already the class name's length, so it is left for ReadStr.
  if ((b & 0xF0) == 0xF0) {
    ++FPos;
    h.Flags = b & 0x0F;
    if (h.Flags & 2) {
      // The position may be stored in any integer width; another type means a damaged header, not
      // a bad property.
      const auto pos = StreamValueToInteger(ReadValue());
      if (!pos) FormatError();
      h.ChildPos = *pos;
    }
  }
  h.ClassName = ReadStr();
  // Without a class there is no component; and with its empty prefix dropped, as writers drop it, such
  // a child would read as the end of its parent's children.
  if (h.ClassName.isEmpty()) FormatError();
  h.Name = ReadStr();
  return h;
}

// Raises the property error rather than the stream error. The callers here have consumed the whole
// value by then, so whoever catches it finds the reader behind that value.
void TComponentReader::InvalidValue(QByteArrayView propName) {
  throw EComponentPropertyError(QStringLiteral("Invalid property value: %1").arg(Latin(propName)));
}

// Reports without throwing and consumes nothing, so the value is still there for the caller to
// skip. Class "TBox" and property "Foo" give "Error reading TBox.Foo: Property Foo does not
// exist".
void TComponentReader::UnknownProperty(QByteArrayView className, QByteArrayView propName) {
  if (!OnError) return;
  const QString where = className.isEmpty() ? QString() : Latin(className) + u'.';
  // Passing both texts in one arg call replaces the markers in a single pass, so a "%2" inside a
  // name is not expanded.
  OnError(QStringLiteral("Error reading %1%2: Property %2 does not exist").arg(where, Latin(propName)));
}

// Currency is not an integer here although it also uses Int, because its number is scaled by
// 10000.
std::optional<int64_t> StreamValueToInteger(const TStreamValue& v) {
  switch (v.Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      return v.Int;
    default:
      return std::nullopt;
  }
}

// Byte strings are decoded with FromAnsi; the other two kinds were decoded while reading.
// Identifiers do not count as strings.
std::optional<QString> StreamValueToString(const TStreamValue& v) {
  switch (v.Type) {
    case TValueType::vaString:
    case TValueType::vaLString:
      return FromAnsi(v.Bytes);
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
      return v.Text;
    default:
      return std::nullopt;
  }
}

// Both limits are included. A value of another type is rejected like one out of range.
int64_t TComponentReader::ReadInteger(QByteArrayView propName, int64_t min, int64_t max) {
  const auto v = StreamValueToInteger(ReadValue());
  if (!v || *v < min || *v > max) InvalidValue(propName);
  return *v;
}

// Accepts the two boolean types and the identifiers True and False in any case; integers are
// rejected.
bool TComponentReader::ReadBoolean(QByteArrayView propName) {
  const TStreamValue v = ReadValue();
  if (v.Type == TValueType::vaTrue) return true;
  if (v.Type == TValueType::vaFalse) return false;
  if (v.Type == TValueType::vaIdent) {
    if (v.Bytes.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (v.Bytes.compare("False", Qt::CaseInsensitive) == 0) return false;
  }
  InvalidValue(propName);
}

QString TComponentReader::ReadString(QByteArrayView propName) {
  const auto s = StreamValueToString(ReadValue());
  if (!s) InvalidValue(propName);
  return *s;
}

// False, True and nil have type bytes of their own but are names to the caller, so an enumeration
// with such a member can be read through ReadEnum.
QByteArray TComponentReader::ReadIdent(QByteArrayView propName) {
  const TStreamValue v = ReadValue();
  switch (v.Type) {
    case TValueType::vaIdent:
      return v.Bytes;
    case TValueType::vaFalse:
      return "False";
    case TValueType::vaTrue:
      return "True";
    case TValueType::vaNil:
      return "nil";
    default:
      InvalidValue(propName);
  }
}

// The result is the position in names, so that list must follow the order of the enumeration's
// values.
int TComponentReader::ReadEnum(QByteArrayView propName, std::span<const char* const> names) {
  const QByteArray ident = ReadIdent(propName);
  for (size_t i = 0; i < names.size(); ++i)
    if (ident.compare(names[i], Qt::CaseInsensitive) == 0) return int(i);
  InvalidValue(propName);
}

// Bit i stands for names[i]: with names a, b, c a stored set of b and c gives 6. A repeated member
// changes nothing, and an empty set gives 0.
uint64_t TComponentReader::ReadSet(QByteArrayView propName, std::span<const char* const> names) {
  const TStreamValue v = ReadValue();
  if (v.Type != TValueType::vaSet) InvalidValue(propName);
  uint64_t mask = 0;
  for (const auto& member : v.Names) {
    size_t i = 0;
    while (i < names.size() && member.compare(names[i], Qt::CaseInsensitive) != 0) ++i;
    // An unknown member rejects the whole set. Positions from 64 on have no bit in the mask, and
    // shifting that far would be undefined.
    if (i == names.size() || i >= 64) InvalidValue(propName);
    mask |= uint64_t(1) << i;
  }
  return mask;
}

double TComponentReader::ReadFloat(QByteArrayView propName) {
  const TStreamValue v = ReadValue();
  switch (v.Type) {
    case TValueType::vaExtended:
      return ExtendedToDouble(v.Extended);
    case TValueType::vaSingle:
    case TValueType::vaDouble:
    case TValueType::vaDate:
      return v.Float;
    case TValueType::vaCurrency:
      return double(v.Int) / 10000.0;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      // Beyond 2^53 a double no longer holds every whole number, so larger integers are rejected
      // rather than rounded.
      if (v.Int > (int64_t(1) << 53) || v.Int < -(int64_t(1) << 53)) InvalidValue(propName);
      return double(v.Int);
    default:
      InvalidValue(propName);
  }
}

TColor TComponentReader::ReadColor(QByteArrayView propName) {
  const TStreamValue v = ReadValue();
  if (v.Type == TValueType::vaIdent) {
    if (const auto c = IdentToColor(QString::fromLatin1(v.Bytes))) return *c;
    InvalidValue(propName);
  }
  const auto i = StreamValueToInteger(v);
  // Colours are 32-bit patterns; a writer may have stored system colours unsigned.
  if (!i || *i < INT32_MIN || *i > int64_t(UINT32_MAX)) InvalidValue(propName);
  // Keeps the low 32 bits, so clBtnFace reads the same from -16777201 and from 4278190095.
  return TColor(uint32_t(uint64_t(*i)));
}

// The range applies to plain numbers only; a name from the table gives its value without that
// check.
int64_t TComponentReader::ReadMappedInteger(QByteArrayView propName, std::span<const TIdentMapEntry> idents,
                                            int64_t min, int64_t max) {
  const TStreamValue v = ReadValue();
  if (v.Type == TValueType::vaIdent) {
    for (const auto& e : idents)
      if (v.Bytes.compare(e.Name, Qt::CaseInsensitive) == 0) return e.Value;
    InvalidValue(propName);
  }
  const auto i = StreamValueToInteger(v);
  if (!i || *i < min || *i > max) InvalidValue(propName);
  return *i;
}

QByteArray TComponentReader::ReadBinary(QByteArrayView propName) {
  TStreamValue v = ReadValue();
  if (v.Type != TValueType::vaBinary) InvalidValue(propName);
  // A member of a local is not moved by a plain return, so the move saves sharing or copying the
  // data.
  return std::move(v.Bytes);
}

namespace {
// Reads one component without keeping it: header, properties up to an empty name, then children
// until a zero byte. The depth limit for values applies to nested children too.
void SkipComponentAt(TComponentReader& r, int depth) {
  if (depth > kMaxDepth) FormatError();
  (void)r.ReadComponentHeader();
  for (;;) {
    if (r.ReadPropName().isEmpty()) break;
    r.SkipValue();
  }
  while (!r.EndOfList()) SkipComponentAt(r, depth + 1);
  // Consumes the zero that EndOfList only saw, leaving the reader at the next sibling or at the
  // parent's own end.
  r.ReadListEnd();
}
}  // namespace

// The reader must stand at a component's header, so a signature has to be read first.
void SkipComponent(TComponentReader& r) { SkipComponentAt(r, 0); }

}  // namespace tavrino
