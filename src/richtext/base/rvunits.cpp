#include "richtext/base/rvunits.h"

#include <QThread>
#include <cmath>
#include <cstdlib>

#include "platform/base/errors.h"
#include "richtext/base/rvgraphic.h"

namespace tavrino::rv {

int RV_MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = p / c, r = p % c;
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

int RV_Round(double value) { return static_cast<int>(std::nearbyint(value)); }

int ScreenToDeviceX(int x, const TRVScreenAndDevice* psad) { return RV_MulDiv(x, psad->ppixDevice, psad->ppixScreen); }
int ScreenToDeviceY(int y, const TRVScreenAndDevice* psad) { return RV_MulDiv(y, psad->ppiyDevice, psad->ppiyScreen); }
int DeviceToScreenX(int x, const TRVScreenAndDevice* psad) { return RV_MulDiv(x, psad->ppixScreen, psad->ppixDevice); }
int DeviceToScreenY(int y, const TRVScreenAndDevice* psad) { return RV_MulDiv(y, psad->ppiyScreen, psad->ppiyDevice); }

void DeviceToScreenRect(QRect& r, const TRVScreenAndDevice* psad) {
  int left = DeviceToScreenX(r.left(), psad), right = DeviceToScreenX(RectRight(r), psad);
  int top = DeviceToScreenY(r.top(), psad), bottom = DeviceToScreenY(RectBottom(r), psad);
  r = RectLTRB(left, top, right, bottom);
}

void InitScreenAndDevice(TRVScreenAndDevice& psad, TCanvas& canvas, TRVGraphicInterface& gi) {
  psad.ppixDevice = gi.GetDeviceCaps(canvas, LOGPIXELSX);
  psad.ppiyDevice = gi.GetDeviceCaps(canvas, LOGPIXELSY);
  gi.GetScreenResolution(psad.ppixScreen, psad.ppiyScreen);
}

// The screen is 96 dpi on this platform, whatever the display says.
int GetScreenPixelsPerInch() { return PixelsPerInchOverride > 0 ? PixelsPerInchOverride : 96; }

bool PointInBox(int x, int y, int left, int top, int width, int height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

double UnitsPerInch(TRVUnits units) {
  switch (units) {
    case rvuInches: return 1;
    case rvuCentimeters: return 2.54;
    case rvuMillimeters: return 25.4;
    case rvuPicas: return 6;
    case rvuPoints: return 72;
    case rvuPixels: return GetScreenPixelsPerInch();
  }
  return 1;
}

int UnitsToTwips(double value, TRVUnits units) { return RV_Round(value * 1440 / UnitsPerInch(units)); }

double TwipsToUnits(int twips, TRVUnits units) { return UnitsPerInch(units) * twips / 1440; }

int SubSuperScriptFontSize(int size) { return 2 * (size / 3) + (size % 3 != 0 ? 1 : 0); }

void MakeRotationTransform(TXForm& xform, TRVDocRotation rotation, int x, int y, int width, int height,
                           int contentHeight, int valign) {
  xform = TXForm{0, 0, 0, 0, 0, 0};
  auto offset = [&](int size) -> float {
    if (valign == 1) return (size - contentHeight) / 2.0f;
    if (valign == 2) return static_cast<float>(size - contentHeight);
    return 0;
  };
  const float v = offset(height), h = offset(width);
  switch (rotation) {
    case rvrotNone:
      xform.eM11 = xform.eM22 = 1;
      xform.eDy = v;
      break;
    case rvrot90:
      xform.eM12 = 1;
      xform.eM21 = -1;
      xform.eDx = static_cast<float>(width - x - y) - h;
      xform.eDy = static_cast<float>(x - y);
      break;
    case rvrot180:
      xform.eM11 = xform.eM22 = -1;
      xform.eDx = static_cast<float>(width - 2 * x);
      xform.eDy = static_cast<float>(height - 2 * y) - v;
      break;
    case rvrot270:
      xform.eM12 = -1;
      xform.eM21 = 1;
      xform.eDx = static_cast<float>(y - x) + h;
      xform.eDy = static_cast<float>(height - y - x);
      break;
  }
}

int ColorLuminance(TColor color) {
  TColor rgb = ColorToRGB(color);
  int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return RV_Round(0.3 * r + 0.59 * g + 0.11 * b);
}

TColor ColorToGray(TColor color) {
  if (color == clNone) return clNone;
  int l = std::min(ColorLuminance(color), 255);
  return l * 0x010101;
}

TColor SystemColorToFixed(TColor color) {
  switch (static_cast<uint32_t>(color)) {
    case 0xFF000000: case 0xFF00000F: return 0xC0C0C0;
    case 0xFF000005: case 0xFF000014: return 0xFFFFFF;
    case 0xFF000008: return 0;
    case 0xFF000010: return 0x808080;
    default: return color;
  }
}

TColor ColorForColorMode(TColor color, TRVColorMode colorMode) {
  if (color == clNone) return clNone;
  switch (colorMode) {
    case rvcmColor: return color;
    case rvcmPrinterColor: return SystemColorToFixed(color);
    case rvcmGrayScale: return ColorToGray(SystemColorToFixed(color));
    default: return color == clWhite ? clWhite : clBlack;
  }
}

TColor BackColorForColorMode(TColor color, TRVColorMode colorMode) {
  if (color == clNone) return clNone;
  switch (colorMode) {
    case rvcmColor: return color;
    case rvcmPrinterColor: return SystemColorToFixed(color);
    case rvcmGrayScale: return ColorToGray(SystemColorToFixed(color));
    default: return clWhite;
  }
}

TRVTag CopyItemTag(const TRVTag& tag, bool tagsArePChars) {
  if (!tagsArePChars) return tag;
  // With string tags only a string that holds something is a tag; an empty one is none, as files store it.
  const auto* text = std::get_if<QString>(&tag);
  return text && !text->isEmpty() ? tag : TRVTag(int32_t{0});
}

bool SameItemTags(const TRVTag& tag1, const TRVTag& tag2, bool tagsArePChars) {
  if (!tagsArePChars) return tag1 == tag2;
  return CopyItemTag(tag1, true) == CopyItemTag(tag2, true);
}

bool LooksLikeURL(const QString& text) {
  if (URLDetectionHook && URLDetectionHook(text)) return true;
  static const char* const kPrefixes[] = {"http://", "ftp://", "file://", "gopher://", "mailto:", "https://",
                                          "news:",   "telnet:", "wais:",  "www.",      "ftp."};
  const QString lower = text.toLower();
  for (const char* p : kPrefixes) {
    QLatin1String prefix(p);
    if (lower.size() > prefix.size() && lower.startsWith(prefix)) return true;
  }
  return false;
}

bool LooksLikeEmail(const QString& text) {
  qsizetype at = text.indexOf(u'@');
  return at >= 0 && at < text.lastIndexOf(u'.');
}

QString DecodeURLPercent(const QString& text, bool decodeCRLF) {
  auto hexValue = [](QChar c) -> int {
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
  };
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        int code = hi * 16 + lo;
        if (decodeCRLF || (code != 13 && code != 10)) {
          out += QChar(static_cast<char16_t>(code));
          i += 2;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

namespace {

qsizetype FirstOf(const QString& text, qsizetype from) {
  qsizetype best = -1;
  for (QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'?')}) {
    qsizetype i = text.indexOf(c, from);
    if (i >= 0 && (best < 0 || i < best)) best = i;
  }
  return best;
}

}  // namespace

QString GetLinkRoot(const QString& text) {
  qsizetype scheme = text.indexOf(QLatin1String("://"));
  qsizetype from = scheme >= 0 ? scheme + 3 : 0;
  qsizetype end = FirstOf(text, from);
  return end < 0 ? text : text.left(end);
}

QString GetPathRoot(const QString& text) {
  if (text.contains(QLatin1String("://"))) return GetLinkRoot(text);
  if (text.size() >= 2 && text[1] == u':' && text[0].isLetter()) return text.left(2);
  auto isSep = [](QChar c) { return c == u'\\' || c == u'/'; };
  if (text.size() >= 2 && isSep(text[0]) && isSep(text[1])) {
    // \\server\share
    qsizetype server = 2;
    while (server < text.size() && !isSep(text[server])) ++server;
    qsizetype share = server + 1;
    while (share < text.size() && !isSep(text[share])) ++share;
    return text.left(std::min(share, text.size()));
  }
  return {};
}

QString GetPathFolderPart(const QString& text) {
  QString rest = text.mid(GetPathRoot(text).size());
  qsizetype last = -1;
  for (QChar c : {QChar(u':'), QChar(u'/'), QChar(u'\\')}) last = std::max(last, rest.lastIndexOf(c));
  return last < 0 ? QString() : rest.left(last + 1);
}

QString MakeRelativePath(const QString& base, const QString& fileName) {
  if (fileName.contains(u'?')) return fileName;
  const QString baseRoot = GetPathRoot(base), fileRoot = GetPathRoot(fileName);
  if (baseRoot != fileRoot) return fileName;
  const QString baseFolder = GetPathFolderPart(base).replace(u'\\', u'/');
  const QString fileFolderRaw = GetPathFolderPart(fileName);
  const QString fileFolder = QString(fileFolderRaw).replace(u'\\', u'/');
  const QString name = fileName.mid(fileRoot.size() + fileFolderRaw.size());
  // Components are the texts before each slash.
  qsizetype b = 0, f = 0;
  while (true) {
    qsizetype bs = baseFolder.indexOf(u'/', b), fs = fileFolder.indexOf(u'/', f);
    if (bs < 0 || fs < 0) break;
    if (QStringView(baseFolder).mid(b, bs - b) != QStringView(fileFolder).mid(f, fs - f)) break;
    b = bs + 1;
    f = fs + 1;
  }
  QString result;
  const qsizetype ups = QStringView(baseFolder).mid(b).count(u'/');
  for (qsizetype i = 0; i < ups; ++i) result += QLatin1String("../");
  qsizetype fs = fileFolder.indexOf(u'/', f);
  if (fs >= 0) {
    QStringView component = QStringView(fileFolder).mid(f, fs - f);
    if (!component.isEmpty()) result += component.toString() + u'/';
    result += fileFolder.mid(fs + 1);
  } else {
    result += fileFolder.mid(f);
  }
  return result + name;
}

bool OpenClipboardWithRetry(const std::function<void()>& open, const std::function<void(int)>& sleep) {
  for (int attempt = 1;; ++attempt) {
    try {
      if (open) open();
      return true;
    } catch (const Exception&) {
      if (attempt >= 5) throw;
      if (sleep)
        sleep(250 * attempt);
      else
        QThread::msleep(static_cast<unsigned long>(250 * attempt));
    }
  }
}

}  // namespace tavrino::rv
