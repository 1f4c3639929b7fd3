/*
 * Gathers the GDI vocabulary of the graphic interface in one namespace: names the platform canvas
 * already defines are taken over with using, so both layers share one definition, and the other
 * records and constants are declared here. The records are plain data without behaviour, filled by
 * one side of a call and read by the other. The constants are plain integers, so the compiler does
 * not keep a flag, an index and a mode apart.
 */
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/graphics/gdi.h"

namespace tavrino::rv {

// The GDI records and constants the graphic interface is shaped after; those the platform canvas
// shares come from there.
using tavrino::TTextMetric;
using tavrino::TXForm;
using tavrino::MM_TEXT, tavrino::MM_LOMETRIC, tavrino::MM_HIMETRIC, tavrino::MM_LOENGLISH, tavrino::MM_HIENGLISH,
    tavrino::MM_TWIPS, tavrino::MM_ISOTROPIC, tavrino::MM_ANISOTROPIC;
using tavrino::TA_NOUPDATECP, tavrino::TA_UPDATECP, tavrino::TA_LEFT, tavrino::TA_RIGHT, tavrino::TA_CENTER,
    tavrino::TA_TOP, tavrino::TA_BOTTOM, tavrino::TA_BASELINE, tavrino::TA_RTLREADING;
using tavrino::ETO_OPAQUE, tavrino::ETO_CLIPPED, tavrino::ETO_GLYPH_INDEX, tavrino::ETO_RTLREADING;
using tavrino::FW_NORMAL, tavrino::FW_BOLD;
using tavrino::RectLTRB, tavrino::RectRight, tavrino::RectBottom;

// lfCharSet starts at 1 while the other numbers start at 0, so zeroing a used record does not give
// back a fresh one.
struct TLogFont {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 1, lfOutPrecision = 0, lfClipPrecision = 0,
          lfQuality = 0, lfPitchAndFamily = 0;
  QString lfFaceName;
};

// otmLineGap and otmsStrikeoutSize are unsigned beside signed neighbours; cast them to int before
// adding, or a negative partner such as -3 turns into 4294967293.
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

// These are values to compare with ==, not bits: neutral (3) would pass a bit test for both 1 and
// 2. Hebrew and Arabic share 2, so a class cannot tell them apart.
inline constexpr uint8_t GCPCLASS_LATIN = 1, GCPCLASS_HEBREW = 2, GCPCLASS_ARABIC = 2, GCPCLASS_NEUTRAL = 3,
                         GCPCLASS_LOCALNUMBER = 4;
inline constexpr uint32_t GCP_DIACRITIC = 0x100, GCP_GLYPHSHAPE = 0x10, GCP_REORDER = 2, GCP_LIGATE = 0x20;

inline constexpr int TRANSPARENT = 1, OPAQUE = 2;

inline constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
                     BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88,
                     LOGPIXELSY = 90, SIZEPALETTE = 104, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111,
                     PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
// DT_ values are whole answers for TECHNOLOGY, whereas RC_ values are bits of the RASTERCAPS
// answer, to be tested with &.
inline constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
inline constexpr int RC_BITBLT = 1, RC_PALETTE = 0x100, RC_DI_BITMAP = 0x80, RC_STRETCHBLT = 0x800,
                     RC_STRETCHDIB = 0x2000;

}  // namespace tavrino::rv
