#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace tavrino::rv {

// The GDI records and constants the graphic interface is shaped after.

struct TXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  bool operator==(const TXForm&) const = default;
};

struct TLogFont {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 1, lfOutPrecision = 0, lfClipPrecision = 0,
          lfQuality = 0, lfPitchAndFamily = 0;
  QString lfFaceName;
};

struct TTextMetric {
  int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
          tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0, tmDigitizedAspectX = 0,
          tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};

struct TOutlineTextMetric {
  uint32_t otmSize = 0;
  TTextMetric otmTextMetrics;
  uint32_t otmEMSquare = 0;
  int32_t otmAscent = 0, otmDescent = 0;
  uint32_t otmLineGap = 0;
  int32_t otmMacAscent = 0, otmMacDescent = 0;
  uint32_t otmMacLineGap = 0;
  int32_t otmptSubscriptSizeX = 0, otmptSubscriptSizeY = 0, otmptSubscriptOffsetX = 0, otmptSubscriptOffsetY = 0;
  int32_t otmptSuperscriptSizeX = 0, otmptSuperscriptSizeY = 0, otmptSuperscriptOffsetX = 0,
          otmptSuperscriptOffsetY = 0;
  uint32_t otmsStrikeoutSize = 0;
  int32_t otmsStrikeoutPosition = 0, otmsUnderscoreSize = 0, otmsUnderscorePosition = 0;
};

// Character placement results; the caller sizes the arrays it wants filled (an empty array is not filled).
struct TGCPResults {
  std::vector<uint32_t> lpOrder;  // logical index -> visual position
  std::vector<int32_t> lpDx;      // advance per visual position
  std::vector<int32_t> lpCaretPos;
  std::vector<uint8_t> lpClass;   // per logical character; GCPCLASS_*
  std::vector<char16_t> lpGlyphs;
  uint32_t nGlyphs = 0;
  int32_t nMaxFit = 0;
};

inline constexpr uint8_t GCPCLASS_LATIN = 1, GCPCLASS_HEBREW = 2, GCPCLASS_ARABIC = 2, GCPCLASS_NEUTRAL = 3,
                         GCPCLASS_LOCALNUMBER = 4;
inline constexpr uint32_t GCP_DIACRITIC = 0x100, GCP_GLYPHSHAPE = 0x10, GCP_REORDER = 2, GCP_LIGATE = 0x20;

inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
                     MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;

inline constexpr uint32_t TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
                          TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256;

inline constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80;

inline constexpr int TRANSPARENT = 1, OPAQUE = 2;

inline constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
                     BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88,
                     LOGPIXELSY = 90, SIZEPALETTE = 104, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111,
                     PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
inline constexpr int RC_BITBLT = 1, RC_PALETTE = 0x100, RC_DI_BITMAP = 0x80, RC_STRETCHBLT = 0x800,
                     RC_STRETCHDIB = 0x2000;

inline constexpr int FW_NORMAL = 400, FW_BOLD = 700;

}  // namespace tavrino::rv

#include <QRect>

namespace tavrino::rv {
// A GDI RECT (right and bottom excluded) as a QRect, and back.
inline QRect RectLTRB(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
inline int RectRight(const QRect& r) { return r.x() + r.width(); }
inline int RectBottom(const QRect& r) { return r.y() + r.height(); }
}  // namespace tavrino::rv
