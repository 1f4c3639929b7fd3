#include "platform/base/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavrino {
bool IconvConvert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView bad,
                  QByteArray& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> buf(4096);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = static_cast<size_t>(in.size());
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence): skip one unit, mark it, start the shift state afresh.
      size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), srcLeft);
      src += skip;
      srcLeft -= skip;
      out.append(bad.data(), bad.size());
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
  iconv_close(cd);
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
