#include "richtext/base/rvtext.h"

#include <QBuffer>
#include <QFile>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"

namespace tavrino::rv {

namespace {

bool IsUnicodeItem(TRVItemOptions options) { return options & rvioUnicode; }

}  // namespace

QString RawUnicodeView(QByteArrayView raw) {
  QString s(raw.size() / 2, Qt::Uninitialized);
  if (!s.isEmpty()) std::memcpy(s.data(), raw.data(), static_cast<size_t>(s.size()) * 2);
  return s;
}

QByteArray ToUtf8Checked(QStringView s) {
  QByteArray out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s[i], s[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      out += '?';
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int ItemTextLength(const TRVRawByteString& s, TRVItemOptions options) {
  return static_cast<int>(IsUnicodeItem(options) ? s.size() / 2 : s.size());
}

TRVRawByteString ItemTextCopy(const TRVRawByteString& s, int from, int count, TRVItemOptions options) {
  if (count <= 0) return {};
  if (from < 1) from = 1;
  const qsizetype unit = IsUnicodeItem(options) ? 2 : 1;
  qsizetype pos = (from - 1) * unit;
  if (pos >= s.size()) return {};
  return s.mid(pos, std::min<qsizetype>(count * unit, s.size() - pos));
}

void ItemTextDelete(TRVRawByteString& s, int from, int count, TRVItemOptions options) {
  const qsizetype unit = IsUnicodeItem(options) ? 2 : 1;
  qsizetype pos = (static_cast<qsizetype>(from) - 1) * unit;
  if (from < 1 || count <= 0 || pos >= s.size()) return;
  s.remove(pos, std::min<qsizetype>(count * unit, s.size() - pos));
}

void ItemTextInsert(const TRVRawByteString& sub, TRVRawByteString& s, int position, TRVItemOptions options) {
  const qsizetype unit = IsUnicodeItem(options) ? 2 : 1;
  qsizetype pos = (static_cast<qsizetype>(std::max(position, 1)) - 1) * unit;
  s.insert(std::min(pos, s.size()), sub);
}

bool ItemTextCharIsSpace(const TRVRawByteString& s, int position, TRVItemOptions options) {
  if (position < 1) return false;
  if (IsUnicodeItem(options)) {
    qsizetype i = (static_cast<qsizetype>(position) - 1) * 2;
    return i + 1 < s.size() && s[i] == ' ' && s[i + 1] == '\0';
  }
  return position <= s.size() && s[position - 1] == ' ';
}

QString ItemTextToString(const TRVRawByteString& s, bool isUnicode, TRVCodePage codePage) {
  return isUnicode ? RawUnicodeToString(s) : RawUnicodeToString(AnsiToRawUnicode(codePage, s));
}

TRVRawByteString StringToItemText(const QString& s, bool isUnicode, TRVCodePage codePage) {
  TRVRawByteString raw = StringToRawUnicode(s);
  return isUnicode ? raw : RawUnicodeToAnsi(codePage, raw);
}

int ItemTextWidth(const TRVRawByteString& s, TCanvas& canvas, TRVItemOptions options, TRVGraphicInterface& gi) {
  QSize size;
  if (IsUnicodeItem(options))
    GetTextWidthW(canvas, RawUnicodeView(s), gi, size);
  else
    gi.GetTextExtentPoint32_A(canvas, s, size);
  return size.width();
}

void GetItemTextFit(TCanvas& canvas, const TRVRawByteString& s, int maxExtent, TRVGraphicInterface& gi,
                    TRVItemOptions options, int* pDX, int& fit) {
  QSize size;
  GetTextFit(canvas, s, gi, size, options, pDX, fit, maxExtent);
}

void CheckRawUnicodeLength(const TRVRawByteString& s) {
  if (s.size() % 2 != 0) throw EDaruZadeError(TRVError::CantPerformUnicode);
}

QString RawUnicodeToString(const TRVRawByteString& s) {
  CheckRawUnicodeLength(s);
  return RawUnicodeView(s);
}

TRVRawByteString StringToRawUnicode(QStringView s) {
  return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

TRVRawByteString AnsiToRawUnicode(TRVCodePage codePage, const TRVAnsiString& s) {
  if (s.isEmpty()) return {};
  bool ok = false;
  QString u = CodePageToUnicode(codePage, s, &ok);
  if ((!ok || u.isEmpty()) && codePage != CP_ACP) u = CodePageToUnicode(CP_ACP, s, &ok);
  if (!ok || u.isEmpty()) u = QString(s.size(), u'?');
  return StringToRawUnicode(u);
}

TRVAnsiString RawUnicodeToAnsi(TRVCodePage codePage, const TRVRawByteString& s) {
  CheckRawUnicodeLength(s);
  if (s.isEmpty()) return {};
  QString u = RawUnicodeView(s);
  bool ok = false;
  QByteArray a = UnicodeToCodePage(codePage, u, &ok);
  if ((!ok || a.isEmpty()) && codePage != CP_ACP) a = UnicodeToCodePage(CP_ACP, u, &ok);
  if (!ok || a.isEmpty()) a = QByteArray(u.size(), '?');
  return a;
}

TRVRawByteString KeyboardAnsiToRawUnicode(const TRVAnsiString& s) { return AnsiToRawUnicode(GetKeyboardCodePage(), s); }

TRVRawByteString SymbolAnsiToRawUnicode(const TRVAnsiString& s) {
  QString u;
  u.reserve(s.size());
  for (char b : s) u += QChar(static_cast<char16_t>(0xF000 + static_cast<unsigned char>(b)));
  return StringToRawUnicode(u);
}

QByteArray AnsiToUTF8(TRVCodePage codePage, const TRVAnsiString& s) {
  if (s.isEmpty()) return {};
  return ToUtf8Checked(RawUnicodeView(AnsiToRawUnicode(codePage, s)));
}

bool CanConvertToCodePage(TRVCodePage, const TRVRawByteString&) { return false; }

void SwapByteOrder(char16_t* p, int count) {
  for (int i = 0; i < count; ++i) p[i] = static_cast<char16_t>((p[i] >> 8) | (p[i] << 8));
}

void ApplyUnicodeBOM(char16_t*& p, int count) {
  if (count <= 0) return;
  if (p[0] == 0xFEFF) {
    ++p;
  } else if (p[0] == 0xFFFE) {
    ++p;
    SwapByteOrder(p, count - 1);
  }
}

const char16_t* FindWideChar(const char16_t* p, char16_t ch, int count) {
  for (int i = 0; i < count; ++i)
    if (p[i] == ch) return p + i;
  return nullptr;
}

const char16_t* FindWideSubstring(const char16_t* buffer, const char16_t* sub, int bufferLength, int subLength) {
  if (!buffer || !sub || subLength <= 0 || subLength > bufferLength) return nullptr;
  for (int i = 0; i + subLength <= bufferLength; ++i)
    if (std::memcmp(buffer + i, sub, static_cast<size_t>(subLength) * 2) == 0) return buffer + i;
  return nullptr;
}

TRVCodePage CharsetToCodePage(int charset) {
  switch (charset) {
    case 0: case 254: return 1252;
    case 2: return IsMultiByteCodePage(CP_ACP) ? 1252 : 0;
    case 77: return CP_MACCP;
    // The other Macintosh charsets: Japanese, Korean, Simplified and Traditional Chinese, Johab (which has
    // only a Windows page), Hebrew, Arabic, Greek, Turkish, Thai, Central European and Cyrillic.
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 82: return 1361;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return CP_OEMCP;
    default: return CP_ACP;
  }
}

int CharsetToLanguage(int charset) {
  switch (charset) {
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    case 0: case 1: case 178: case 186: case 238: return 0;
    default: return 1024;
  }
}

int LocaleFromPrimaryLanguage(int language) { return (1 << 10) | (language & 0x3FF); }

// The keyboard layout of this system is the Chinese one the application is made for.
TRVCodePage GetKeyboardCodePage() { return kAnsiCodePage; }

TRVAnsiString RawUnicodeToHTMLEntities(const TRVRawByteString& s, bool isHTMLCode, bool spaceAtEndIsHard) {
  QString u = RawUnicodeView(s);
  TRVAnsiString out;
  out.reserve(u.size());
  bool prevPlainSpace = false;
  for (qsizetype i = 0; i < u.size(); ++i) {
    char16_t c = u[i].unicode();
    if (c < 128) {
      if (isHTMLCode) {
        out += static_cast<char>(c);
        prevPlainSpace = false;
        continue;
      }
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case ' ':
          if (prevPlainSpace || (i == u.size() - 1 && spaceAtEndIsHard)) {
            out += "&nbsp;";
            prevPlainSpace = false;
          } else {
            out += ' ';
            prevPlainSpace = true;
          }
          continue;
        default: out += static_cast<char>(c); break;
      }
      prevPlainSpace = false;
    } else if (c == 0xA0) {
      out += "&nbsp;";
    } else {
      char ref[12];
      int n = std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
      out.append(ref, n);
      prevPlainSpace = false;
    }
  }
  return out;
}

QByteArray RawUnicodeToUTF8HTML(const TRVRawByteString& s, bool isHTMLCode, bool spaceAtEndIsHard) {
  QString u = RawUnicodeView(s);
  if (isHTMLCode) return ToUtf8Checked(u);
  QByteArray out;
  qsizetype runStart = 0;
  bool prevSpaceInRun = false;
  auto flush = [&](qsizetype end) { out += ToUtf8Checked(QStringView(u).mid(runStart, end - runStart)); };
  for (qsizetype i = 0; i < u.size(); ++i) {
    char16_t c = u[i].unicode();
    const char* entity = nullptr;
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case 0xA0: entity = "&nbsp;"; break;
      case ' ':
        if (prevSpaceInRun || (i == u.size() - 1 && spaceAtEndIsHard)) entity = "&nbsp;";
        break;
      default: break;
    }
    if (entity) {
      flush(i);
      out += entity;
      runStart = i + 1;
      prevSpaceInRun = false;
    } else {
      prevSpaceInRun = c == ' ';
    }
  }
  flush(u.size());
  return out;
}

namespace {

int TestUnicode(QIODevice& stream) {
  qint64 size = stream.size();
  if (size == 0) return 3;
  if (size % 2 != 0) return 0;
  QByteArray head = stream.read(2);
  if (head.size() != 2) return 4;
  if (head == QByteArray("\xFF\xFE", 2) || head == QByteArray("\xFE\xFF", 2)) return 1;
  qint64 n = std::min<qint64>(size - 2, 500);
  QByteArray body = stream.read(n);
  if (body.size() != n) return 4;
  return body.contains('\0') ? 1 : 2;
}

}  // namespace

int TestStreamUnicode(QIODevice& stream) {
  if (!stream.isReadable()) return 4;
  qint64 pos = stream.pos();
  int result = TestUnicode(stream);
  stream.seek(pos);
  return result;
}

int TestFileUnicode(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return 4;
  return TestStreamUnicode(file);
}

int TestBytesUnicode(const QByteArray& s) {
  if (s.size() % 2 != 0) return 0;
  QByteArray head = s.left(500);
  QBuffer buffer(&head);
  buffer.open(QIODevice::ReadOnly);
  return TestUnicode(buffer);
}

bool StreamHasUTF8BOM(QIODevice& stream) {
  if (!stream.isReadable() || stream.size() <= 2) return false;
  qint64 pos = stream.pos();
  bool result = stream.read(3) == QByteArray("\xEF\xBB\xBF");
  stream.seek(pos);
  return result;
}

bool FileHasUTF8BOM(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) && StreamHasUTF8BOM(file);
}

bool IsInvisibleChar(char16_t c) { return c == 0x00AD || (!IsVistaOrLater && (c == 0x200B || c == 0x2060)); }

void PrepareDisplayTextEx(const TRVRawByteString& text, bool unicodeStyle, bool allCaps, bool atLineEnd,
                          TRVRawByteString& output, int& pos1, int& pos2, bool deleteInvisible, bool showSpecial) {
  showSpecial = showSpecial && (RVShownSpecialCharacters & rvscSoftHyphen);
  output = text;
  if (!unicodeStyle) {
    if (allCaps) {
      // Upper-case ASCII letters only, stepping over double-byte characters of the ANSI code page.
      for (qsizetype i = 0; i < output.size(); ++i) {
        auto b = static_cast<unsigned char>(output[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < output.size()) ++i;
        else if (b >= 'a' && b <= 'z') output[i] = static_cast<char>(b - 32);
      }
    }
    return;
  }
  QString u = RawUnicodeView(text);
  if (allCaps)
    for (QChar& c : u) c = QChar(QChar::toUpper(c.unicode()));  // one unit for one unit, positions stay
  for (qsizetype i = 0; i < u.size(); ++i) {
    if (u[i].unicode() == 0x2011) {
      u[i] = u'-';
    } else if (u[i].unicode() == 0x00AD) {
      if (atLineEnd && i == u.size() - 1) u[i] = u'-';
      else if (showSpecial) u[i] = QChar(0x00AC);
    }
  }
  if (deleteInvisible) {
    for (qsizetype i = u.size() - 1; i >= 0; --i) {
      if (!IsInvisibleChar(u[i].unicode())) continue;
      u.remove(i, 1);
      if (i < pos2 - 1) --pos2;
      if (i < pos1 - 1) --pos1;
    }
  }
  output = StringToRawUnicode(u);
}

TRVRawByteString PrepareDisplayText(const TRVRawByteString& text, bool unicodeStyle, bool allCaps, bool atLineEnd,
                                    bool deleteInvisible, bool showSpecial) {
  TRVRawByteString output;
  int pos1 = 0, pos2 = 0;
  PrepareDisplayTextEx(text, unicodeStyle, allCaps, atLineEnd, output, pos1, pos2, deleteInvisible, showSpecial);
  return output;
}

namespace {

// Width of each invisible character, measured once per call when first needed.
class InvisibleWidths {
 public:
  InvisibleWidths(TCanvas& canvas, TRVGraphicInterface& gi) : FCanvas(canvas), FGi(gi) {}
  int Width(char16_t c) {
    int slot = c == 0x00AD ? 0 : (c == 0x200B ? 1 : 2);
    if (FWidth[slot] < 0) {
      QSize size;
      const QChar ch(c);
      FGi.GetTextExtentPoint32_W(FCanvas, QStringView(&ch, 1), size);
      FWidth[slot] = size.width();
    }
    return FWidth[slot];
  }
  int Sum(QStringView text) {
    int sum = 0;
    for (QChar c : text)
      if (IsInvisibleChar(c.unicode())) sum += Width(c.unicode());
    return sum;
  }

 private:
  TCanvas& FCanvas;
  TRVGraphicInterface& FGi;
  int FWidth[3] = {-1, -1, -1};
};

}  // namespace

void GetTextWidthW(TCanvas& canvas, QStringView text, TRVGraphicInterface& gi, QSize& size) {
  gi.GetTextExtentPoint32_W(canvas, text, size);
  InvisibleWidths widths(canvas, gi);
  size.setWidth(size.width() - widths.Sum(text));
}

void GetTextFit(TCanvas& canvas, QByteArrayView raw, TRVGraphicInterface& gi, QSize& size, TRVItemOptions options,
                int* pDX, int& fit, int maxExtent) {
  if (!IsUnicodeItem(options)) {
    const int count = static_cast<int>(raw.size());
    if (count == 0) {
      fit = 0;
      return;
    }
    gi.GetTextExtentExPoint_A(canvas, raw, maxExtent, &fit, pDX, size);
    if (fit < count) gi.GetTextExtentPoint32_A(canvas, raw.first(fit), size);
    return;
  }
  const QString text = RawUnicodeView(raw);
  const int count = static_cast<int>(text.size());
  if (count == 0) {
    fit = 0;
    return;
  }
  InvisibleWidths widths(canvas, gi);
  bool hasInvisible = false;
  for (QChar c : text) hasInvisible = hasInvisible || IsInvisibleChar(c.unicode());
  std::vector<int> temp;
  int* dx = pDX;
  if (!dx && hasInvisible) {
    temp.assign(static_cast<size_t>(count) + 1, 0);
    dx = temp.data();
  }
  const int extra = dx ? widths.Sum(text) : 0;
  const int extent = maxExtent == INT_MAX ? maxExtent : maxExtent + extra;
  gi.GetTextExtentExPoint_W(canvas, text, extent, &fit, dx, size);
  if (extra != 0) {
    for (int i = 0; i < fit; ++i) {
      if (!IsInvisibleChar(text[i].unicode())) continue;
      int own = i == 0 ? dx[0] : dx[i] - dx[i - 1];
      if (own != 0)
        for (int k = i; k < fit; ++k) dx[k] -= own;
    }
    while (fit > 0 && dx[fit - 1] > maxExtent) --fit;
  }
  if (fit < count) gi.GetTextExtentPoint32_W(canvas, QStringView(text).first(fit), size);
  if (extra != 0) {
    size.setWidth(size.width() - widths.Sum(QStringView(text).first(fit)));
    while (size.width() > maxExtent && fit >= 1) {
      --fit;
      gi.GetTextExtentPoint32_W(canvas, QStringView(text).first(fit), size);
      size.setWidth(size.width() - widths.Sum(QStringView(text).first(fit)));
    }
  }
}

}  // namespace tavrino::rv
