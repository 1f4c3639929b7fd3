/*
 * Converts file names between raw bytes and QString without loss, and handles paths as plain text.
 * DecodeFileName walks the bytes through DecodeOne and turns each rejected byte into a lone low
 * surrogate, which EncodeFileName recognises. The path functions do not touch the file system, so
 * symbolic links play no part in their answers.
 */
#include "platform/shellns/filenames.h"

#include <QList>

namespace tavrino::shellns {
namespace {

// The code point of a well-formed UTF-8 sequence at Bytes[At] and its length; 0 length when malformed.
std::pair<char32_t, int> DecodeOne(QByteArrayView bytes, qsizetype at) {
  const auto b0 = uint8_t(bytes[at]);
  if (b0 < 0x80) return {b0, 1};
  int length;
  char32_t cp, min;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {0, 0};
  }
  if (bytes.size() - at < length) return {0, 0};
  for (int i = 1; i < length; ++i) {
    const auto b = uint8_t(bytes[at + i]);
    if ((b & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms and encoded surrogates count as malformed: C0 80 yields 0, below the minimum
  // 0x80. If ED B2 80 were accepted as U+DC80, it would encode back as the single byte 80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const auto [cp, length] = DecodeOne(bytes, at);
    if (length == 0) {
      // Only one byte is consumed, so decoding resumes at the very next one: a cut-off E2 82
      // becomes U+DCE2 U+DC82.
      out.append(QChar(char16_t(0xDC00 + uint8_t(bytes[at]))));
      ++at;
      continue;
    }
    if (cp >= 0x10000) {
      const char32_t ucs4 = cp;
      out.append(QString::fromUcs4(&ucs4, 1));
    } else {
      out.append(QChar(char16_t(cp)));
    }
    at += length;
  }
  return out;
}

QByteArray EncodeFileName(const QString& name) {
  QByteArray out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    // Pairs are tested first because a low half can look like an escaped byte: U+1F480 is D83D
    // DC80.
    if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      out.append(QString(name.constData() + i, 2).toUtf8());
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out.append(char(u - 0xDC00));
    } else if (QChar::isSurrogate(u)) {
      // DecodeFileName yields no such surrogate, so this lossy replacement affects only text from
      // elsewhere.
      out.append('?');
    } else {
      out.append(QString(QChar(u)).toUtf8());
    }
  }
  return out;
}

QString DisplayFileName(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

std::optional<QByteArray> CleanAbsolutePath(QByteArrayView path) {
  if (path.isEmpty() || path[0] != '/' || path.size() > kMaxPathBytes) return std::nullopt;
  QList<QByteArrayView> parts;
  for (qsizetype start = 0; start < path.size();) {
    qsizetype end = start;
    while (end < path.size() && path[end] != '/') ++end;
    const QByteArrayView part = path.sliced(start, end - start);
    start = end + 1;
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped: "/../a/./b//../c/" gives "/a/c".
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  QByteArray clean;
  for (QByteArrayView part : parts) clean.append('/').append(part);
  if (clean.isEmpty()) clean = "/";
  return clean;
}

QByteArray JoinPath(QByteArrayView path, QByteArrayView name) {
  QByteArray out = path.toByteArray();
  if (!out.endsWith('/')) out.append('/');
  return out.append(name);
}

bool PathIsBelow(QByteArrayView path, QByteArrayView prefix) {
  if (prefix == "/") return path.startsWith('/');
  // The separator test keeps "/home/ab" from counting as below "/home/a".
  return path.startsWith(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace tavrino::shellns
