/*
 * Provides integer lists, a growable memory stream, number and byte-string helpers for text
 * formats, and callbacks that run when an object goes away. In the stream, writing and resizing
 * both go through SetCapacity, which gets a block from the virtual Realloc and only then records
 * it, so a failed allocation leaves the old block, size and position in force. Loading sets the
 * size first and then reads straight into the block. The number parsers share one routine that
 * reports failure by its result, and their callers turn that into an exception or a default.
 */
#include "richtext/base/rvclasses.h"

#include <QFile>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/base/safefile.h"
#include "richtext/base/rvstrings.h"

namespace tavrino::rv {

TRVIntegerList TRVIntegerList::CreateEx(int count, int32_t value) {
  TRVIntegerList list;
  list.InitWith(value, count);
  return list;
}

TRVIntegerList TRVIntegerList::CreateCopy(const TRVIntegerList& source) {
  TRVIntegerList list;
  list.Assign(source);
  return list;
}

int TRVIntegerList::Add(int32_t value) {
  FItems.push_back(value);
  return Count() - 1;
}

// An index equal to Count() is accepted and appends, which is why this check is looser than the
// one in Delete.
void TRVIntegerList::Insert(int index, int32_t value) {
  if (index < 0 || index > Count()) throw EDaruZadeError(TRVError::ItemIndexOutOfBounds);
  FItems.insert(FItems.begin() + index, value);
}

void TRVIntegerList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EDaruZadeError(TRVError::ItemIndexOutOfBounds);
  FItems.erase(FItems.begin() + index);
}

int TRVIntegerList::IndexOf(int32_t value) const {
  auto it = std::find(FItems.begin(), FItems.end(), value);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// The index returned is valid whether the value was found or has just been appended. The search is
// linear, so filling a long list this way takes quadratic time.
int TRVIntegerList::AddUnique(int32_t value) {
  int i = IndexOf(value);
  return i >= 0 ? i : Add(value);
}

void TRVIntegerList::Assign(const TRVIntegerList& source) {
  if (&source == this) return;
  FItems = source.FItems;
}

// True when each item equals its own index, as in {0, 1, 2}; an empty list passes too.
bool TRVIntegerList::IsIdentityMap() const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] != static_cast<int32_t>(i)) return false;
  return true;
}

// Writes the inverse permutation: {2, 0, 1} gives map {1, 2, 0}. The map must already be longer
// than the largest value here, because its indexing throws instead of growing. With duplicate
// values the last index wins, and entries that no value points to keep their old contents.
void TRVIntegerList::FillReverseMap(TRVIntegerList& map) const {
  for (int i = 0; i < Count(); ++i) map[FItems[static_cast<size_t>(i)]] = i;
}

// A zero or negative count leaves the list empty.
void TRVIntegerList::InitWith(int32_t value, int count) {
  FItems.clear();
  if (count > 0) FItems.assign(static_cast<size_t>(count), value);
}

void TRVIntegerList::Fill(int32_t value) { std::fill(FItems.begin(), FItems.end(), value); }

void TRVIntegerList::Sort() { std::sort(FItems.begin(), FItems.end()); }

bool TRVIntegerList::AreAllEqualTo(int32_t value) const {
  return std::all_of(FItems.begin(), FItems.end(), [value](int32_t v) { return v == value; });
}

// clNone is dropped without an error, so the caller need not test for it.
void TRVColorList::AddUnique(TColor value) {
  if (value == clNone) return;
  TRVIntegerList::AddUnique(value);
}

namespace {
constexpr int32_t kGrowthStep = 0x40000;
const char kOutOfMemory[] = "Out of memory while expanding memory stream";
}  // namespace

// Virtual calls made from here reach this class's Realloc, as any derived part is already
// destroyed. A derived class that allocates in another way has to release its block in its own
// destructor.
TRVMemoryStream::~TRVMemoryStream() { Clear(); }

char* TRVMemoryStream::Realloc(int32_t& newCapacity) {
  // A request equal to the current size is taken exactly, so SetSize(Size()) trims the spare room.
  // Other requests are rounded up to a full step: 300000 bytes become 524288.
  if (newCapacity > 0 && newCapacity != FSize) {
    // The sum is made in 64 bits, since rounding a request close to 2 GiB up would overflow 32
    // bits before the check could see it.
    int64_t rounded = (static_cast<int64_t>(newCapacity) + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    if (rounded > std::numeric_limits<int32_t>::max()) throw EStreamError(QString::fromLatin1(kOutOfMemory));
    newCapacity = static_cast<int32_t>(rounded);
  }
  if (newCapacity == FCapacity) return FMemory;
  if (newCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  void* block = FCapacity == 0 ? std::malloc(static_cast<size_t>(newCapacity))
                               : std::realloc(FMemory, static_cast<size_t>(newCapacity));
  // A failed realloc leaves the old block allocated, and FMemory still points to it because
  // SetCapacity has not yet stored anything.
  if (!block) throw EStreamError(QString::fromLatin1(kOutOfMemory));
  return static_cast<char*>(block);
}

void TRVMemoryStream::SetCapacity(int32_t newCapacity) {
  // Realloc changes newCapacity through the reference, so the capacity stored below is the rounded
  // one, not the one asked for.
  char* block = Realloc(newCapacity);
  FMemory = block;
  FCapacity = newCapacity;
}

void TRVMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

// Negative sizes count as zero, which frees the block. A position beyond the new end is pulled
// back to it, unlike in Seek.
void TRVMemoryStream::SetSize(int32_t newSize) {
  if (newSize < 0) newSize = 0;
  int32_t oldPosition = FPosition;
  // This has to come before FSize changes: Realloc compares the request with the old size, and the
  // zeroing below starts at the old end.
  SetCapacity(newSize);
  // The bytes a grown stream takes in are zeros, not what the block held before.
  if (newSize > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(newSize - FSize));
  FSize = newSize;
  if (oldPosition > newSize) FPosition = newSize;
}

// Writes the whole count or throws; 0 comes back for a negative position or count. Writing inside
// the existing data overwrites it and leaves the size alone.
int32_t TRVMemoryStream::Write(const void* buffer, int32_t count) {
  if (FPosition < 0 || count < 0) return 0;
  int64_t end = static_cast<int64_t>(FPosition) + count;
  if (end <= 0) return 0;
  if (end > std::numeric_limits<int32_t>::max()) throw EStreamError(QString::fromLatin1(kOutOfMemory));
  // FSize must keep the old end until the gap is zeroed, and the zeroing needs the enlarged block,
  // so the order is capacity, gap, size.
  if (end > FSize) {
    if (end > FCapacity) SetCapacity(static_cast<int32_t>(end));
    // A position past the end leaves a gap in the stream: zeros, not stale bytes of the block.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = static_cast<int32_t>(end);
  }
  if (count > 0) std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
  FPosition = static_cast<int32_t>(end);
  return count;
}

int32_t TRVMemoryStream::Read(void* buffer, int32_t count) {
  if (FPosition < 0 || count < 0) return 0;
  // Zero or negative when the position is at or past the end, which the next line reports as
  // nothing read.
  int32_t left = FSize - FPosition;
  if (left <= 0) return 0;
  int32_t n = std::min(count, left);
  std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// The position may end up negative or past the end; Read and Write deal with that when they are
// called. An unknown origin leaves it unchanged.
int32_t TRVMemoryStream::Seek(int32_t offset, int origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
    default: break;
  }
  return FPosition;
}

// Replaces the contents with the whole device from its start, wherever the device stood. This
// stream's own position is kept unless it lies past the new end, so a caller that wants to read
// from the beginning has to seek there.
void TRVMemoryStream::LoadFromStream(QIODevice& stream) {
  stream.seek(0);
  qint64 size = stream.size();
  if (size > std::numeric_limits<int32_t>::max()) throw EStreamError(QString::fromLatin1(kOutOfMemory));
  SetSize(static_cast<int32_t>(size));
  qint64 got = size > 0 ? stream.read(FMemory, size) : 0;
  if (got != size) throw EStreamError(QStringLiteral("Stream read error"));
}

void TRVMemoryStream::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  LoadFromStream(file);
}

void TRVMemoryStream::SaveToStream(QIODevice& stream) const {
  if (FSize > 0 && stream.write(FMemory, FSize) != FSize) throw EStreamError(QStringLiteral("Stream write error"));
}

void TRVMemoryStream::SaveToFile(const QString& fileName) const {
  QString reason;
  // fromRawData wraps the block without copying it, so the byte array is valid only while the
  // block stays unchanged.
  if (!WriteFileSafely(fileName, QByteArray::fromRawData(FMemory, FSize), &reason))
    throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

// Splits the scientific form into digits and exponent and lays them out again. 1234.5 gives digits
// 12345 and exponent 3, hence "1234.5"; 500 gives digit 5 and exponent 2, so two zeros are
// appended.
TRVAnsiString FloatToStrA(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // d.dddddddddddddde[+-]XX, 15 significant digits, with a point whatever the locale the program runs in.
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
  QByteArray text(buf, end - buf);
  bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  int ePos = text.indexOf('e');
  int exponent = text.mid(ePos + 1).toInt();
  QByteArray digits = text.left(ePos).replace(".", "");
  while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
  QByteArray out;
  // Plain notation covers exponents -5 to 14: 0.00001234 stays as it is, while 1e15 becomes "1E15"
  // and 1.5e-7 becomes "1.5E-7".
  if (exponent < 15 && exponent >= -5) {
    if (exponent < 0) {
      out = "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
      out = digits + QByteArray(exponent + 1 - static_cast<int>(digits.size()), '0');
    } else {
      out = digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
  } else {
    out = digits.left(1);
    if (digits.size() > 1) out += '.' + digits.mid(1);
    out += 'E' + QByteArray::number(exponent);
  }
  return negative ? '-' + out : out;
}

double StrToFloatA(const TRVAnsiString& s) {
  static const QRegularExpression kFloat(
      QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  QString text = QString::fromLatin1(s);
  bool ok = kFloat.match(text).hasMatch();
  double value = ok ? s.trimmed().toDouble(&ok) : 0;
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

TRVAnsiString IntToStrA(int32_t value) { return QByteArray::number(value); }

// Negative values appear as 32-bit two's complement, so -1 gives "FFFFFFFF". The digit count is a
// minimum: 255 with 4 digits gives "00FF", and longer numbers are not cut. A count above 32 turns
// padding off.
TRVAnsiString IntToHexA(int32_t value, int digits) {
  if (digits > 32) digits = 0;
  QByteArray hex = QByteArray::number(static_cast<uint32_t>(value), 16).toUpper();
  if (hex.size() < digits) hex.prepend(QByteArray(digits - static_cast<int>(hex.size()), '0'));
  return hex;
}

namespace {

// Delphi-style integer text: leading blanks, a sign, decimal or "$"/"0x" hexadecimal, 32-bit range.
bool ParseInt(const QByteArray& s, int32_t& result) {
  // The result is written only on success. Trailing blanks, a blank after the sign and a bare "$"
  // or "0x" all fail.
  int i = 0, n = static_cast<int>(s.size());
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < n && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Testing after each digit keeps v far from 64-bit overflow however long the text is. The
    // decimal limit is one above the largest int32_t so that -2147483648 can pass; the unsigned
    // case is refused after the sign is applied.
    if (v > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return false;
  }
  if (base == 16) {
    // Hexadecimal text is a bit pattern: "$FFFFFFFF" gives -1. The negation below is done unsigned
    // because negating the smallest int32_t would overflow.
    result = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (negative) result = static_cast<int32_t>(0u - static_cast<uint32_t>(result));
    return true;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  result = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int32_t StrToIntA(const TRVAnsiString& s) {
  int32_t v;
  if (!ParseInt(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(s)));
  return v;
}

int32_t StrToIntDefA(const TRVAnsiString& s, int32_t def) {
  int32_t v;
  return ParseInt(s, v) ? v : def;
}

// For s holding "ab", a NUL and "cd", searching for "b" gives 2, for "cd" gives 0, and for a
// single NUL gives 3.
int PosA(const TRVAnsiString& subStr, const TRVAnsiString& s) {
  if (subStr.isEmpty()) return 0;
  const qsizetype zeroEnd = s.indexOf('\0');
  const qsizetype searched = zeroEnd < 0 ? s.size() : zeroEnd;
  if (subStr.size() == 1) {
    // A single NUL finds an embedded NUL, never the terminator.
    if (subStr[0] == '\0') return zeroEnd < 0 ? 0 : static_cast<int>(zeroEnd + 1);
    qsizetype i = QByteArrayView(s.constData(), searched).indexOf(subStr[0]);
    return i < 0 ? 0 : static_cast<int>(i + 1);
  }
  qsizetype subEnd = subStr.indexOf('\0');
  // The pattern also ends at its first NUL; one that starts with a NUL becomes empty and is
  // reported as absent.
  QByteArrayView pattern(subStr.constData(), subEnd < 0 ? subStr.size() : subEnd);
  if (pattern.isEmpty()) return 0;
  qsizetype i = QByteArrayView(s.constData(), searched).indexOf(pattern);
  return i < 0 ? 0 : static_cast<int>(i + 1);
}

// The user pointer serves only as a key for comparison and is not dereferenced.
void TRVFreeNotifier::FreeNotification(const void* user, std::function<void()> onFree) {
  for (auto& n : FFreeNotifications)
    if (n.first == user) {
      n.second = std::move(onFree);
      return;
    }
  FFreeNotifications.emplace_back(user, std::move(onFree));
}

void TRVFreeNotifier::RemoveFreeNotification(const void* user) {
  std::erase_if(FFreeNotifications, [user](const auto& n) { return n.first == user; });
}

void TRVFreeNotifier::NotifyFree() {
  // A user may unregister others while it is told: each is taken off the list before its call.
  while (!FFreeNotifications.empty()) {
    // The callback is moved out first, since it may change the list while it runs. Taking from the
    // back tells the latest registered user first.
    std::function<void()> onFree = std::move(FFreeNotifications.back().second);
    FFreeNotifications.pop_back();
    if (onFree) onFree();
  }
}

}  // namespace tavrino::rv
