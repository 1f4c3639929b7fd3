#include "platform/base/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavrino {

namespace {

// Opening a converter loads a gconv module, which costs far more than converting a short run of text; each
// pair of encodings keeps one open converter for the life of the process, used by one thread at a time.
struct TConverter {
  std::mutex Lock;
  iconv_t Cd = reinterpret_cast<iconv_t>(-1);
};

// Null when iconv does not know an encoding; that answer is kept too.
TConverter* ConverterFor(const char* to, const char* from) {
  static std::mutex tableLock;
  // Never destroyed: text is converted until the last static goes.
  static auto* table = new std::map<std::string, std::unique_ptr<TConverter>, std::less<>>;
  std::string key = to;
  key += '\n';
  key += from;
  std::lock_guard<std::mutex> hold(tableLock);
  auto [at, added] = table->try_emplace(std::move(key));
  if (added) {
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      at->second = std::make_unique<TConverter>();
      at->second->Cd = cd;
    }
  }
  return at->second.get();
}

// Appends to out at its end, growing it as the output needs.
void Run(iconv_t cd, QByteArrayView in, int unitSize, QByteArrayView bad, QByteArray& out) {
  // What an earlier use left of a shift state does not carry over.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  qsizetype used = out.size();
  out.resize(used + in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = static_cast<size_t>(in.size());
  auto step = [&](char** from, size_t* fromLeft) {
    char* dst = out.data() + used;
    size_t dstLeft = static_cast<size_t>(out.size() - used);
    const size_t r = iconv(cd, from, fromLeft, &dst, &dstLeft);
    const int error = errno;
    used = dst - out.data();
    if (r != static_cast<size_t>(-1)) return 0;
    if (error == E2BIG) out.resize(out.size() * 2 + 64);
    return error;
  };
  while (srcLeft > 0) {
    const int error = step(&src, &srcLeft);
    if (error == 0 || error == E2BIG) continue;
    // EILSEQ or EINVAL (truncated sequence): skip one unit, mark it, start the shift state afresh.
    size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), srcLeft);
    src += skip;
    srcLeft -= skip;
    out.resize(std::max(out.size(), used + bad.size() + 16));
    std::memcpy(out.data() + used, bad.data(), static_cast<size_t>(bad.size()));
    used += bad.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  while (step(nullptr, nullptr) == E2BIG) {}
  out.resize(used);
}

}  // namespace

bool IconvConvert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView bad,
                  QByteArray& out) {
  TConverter* converter = ConverterFor(to, from);
  if (!converter) return false;
  std::lock_guard<std::mutex> hold(converter->Lock);
  Run(converter->Cd, in, unitSize, bad, out);
  return true;
}

namespace {
QByteArray Convert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView bad) {
  QByteArray out;
  IconvConvert(to, from, in, unitSize, bad, out);
  return out;
}

// The code page agrees with ASCII on the first 128 codes.
bool IsAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

QByteArray ToAnsi(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii && !text.isEmpty()) return text.toLatin1();
  QByteArrayView in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return Convert("GBK", "UTF-16LE", in, 2, "?");
}

QByteArray CodePageText(const QString& text, int maxBytes) {
  QByteArray bytes = ToAnsi(text);
  if (bytes.size() <= maxBytes) return bytes;
  // A cut inside a double-byte character would leave a broken character at the end.
  const auto lead = [](char b) { return uint8_t(b) >= 0x81 && uint8_t(b) <= 0xFE; };
  qsizetype end = 0;
  while (end < bytes.size()) {
    const qsizetype next = end + (lead(bytes[end]) ? 2 : 1);
    if (next > maxBytes) break;
    end = next;
  }
  bytes.truncate(end);
  return bytes;
}

QString CharactersNotInCodePage(const QString& text) {
  QString missing;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    i += length;
    if (character.front().unicode() < 0x80 || missing.contains(character)) continue;
    if (FromAnsi(ToAnsi(character)) != character) missing += character;
  }
  return missing;
}

QString FromAnsi(QByteArrayView bytes) {
  if (!bytes.isEmpty() && IsAscii(bytes)) return QString::fromLatin1(bytes);
  static const char16_t kReplacement = u'?';
  QByteArray utf16 = Convert("UTF-16LE", "GBK", bytes, 1,
                             QByteArrayView(reinterpret_cast<const char*>(&kReplacement), 2));
  return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  qsizetype n = bytes.size(), i = 0;
  while (i < n) {
    // Documents are mostly ASCII: passing eight such bytes a step keeps a check of a big file short.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = p[i];
    int len;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace tavrino
