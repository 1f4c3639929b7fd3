/*
 * Supplies the vocabulary of the style code: enumerations stored in one byte each, and TRVSet,
 * which packs a choice of their values into one 64-bit word. The ordinal links the two, since a
 * value's ordinal is its bit number. Reordering or inserting values therefore changes what bits
 * taken earlier with Bits() mean, and the masks and the count written by hand beside some
 * enumerations have to be kept in step. There is no shared state, and every set operation can run
 * at compile time.
 */
#pragma once
#include <cstdint>
#include <initializer_list>

namespace tavrino::rv {

// A set over an enumeration of up to 64 values; bit i stands for the value with ordinal i.
template <class E>
class TRVSet {
 public:
  constexpr TRVSet() = default;
  // Listing a value twice does no harm, because its bit is simply set again. An empty list gives
  // the empty set.
  constexpr TRVSet(std::initializer_list<E> values) {
    for (E v : values) FBits |= Bit(v);
  }
  // Takes the bits unchecked, so bits that stand for no value of E are kept; they make Empty()
  // false and count in operator==. With values 0 and 2 in the set, the bits are 1 + 4 = 5.
  static constexpr TRVSet FromBits(uint64_t bits) {
    TRVSet s;
    s.FBits = bits;
    return s;
  }
  constexpr uint64_t Bits() const { return FBits; }
  constexpr bool Has(E v) const { return (FBits & Bit(v)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E v) { FBits |= Bit(v); }
  constexpr void Exclude(E v) { FBits &= ~Bit(v); }
  // Sets membership from a condition, whatever the earlier state: on adds the value, off removes
  // it, and repeating either changes nothing.
  constexpr void Set(E v, bool on) { on ? Include(v) : Exclude(v); }
  // The operators follow set algebra rather than arithmetic: + is union, - is difference and * is
  // intersection. For bits 6 and 3 they give 7, 4 and 2. Neither operand changes, unlike with +=
  // and -= below.
  constexpr TRVSet operator+(TRVSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TRVSet operator-(TRVSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TRVSet operator*(TRVSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TRVSet& operator+=(TRVSet o) { FBits |= o.FBits; return *this; }
  constexpr TRVSet& operator-=(TRVSet o) { FBits &= ~o.FBits; return *this; }
  constexpr bool operator==(const TRVSet&) const = default;

 private:
  // The 1 is widened to 64 bits before the shift, since an int would lose values from ordinal 31
  // up. The ordinal must stay below 64, as a larger shift is undefined.
  static constexpr uint64_t Bit(E v) { return uint64_t{1} << static_cast<unsigned>(v); }
  uint64_t FBits = 0;
};

// Every length of a style sheet is held in its units.
enum TRVStyleUnits : uint8_t { rvstuPixels, rvstuTwips };
using TRVStyleLength = int32_t;
// -1: no style template.
using TRVStyleTemplateId = int32_t;
// How a document inserted into one that uses style templates treats its own templates: its styles are reset
// to the target's templates of the same names, keep their own formatting under those templates, or leave
// its templates out entirely.
enum TRVStyleTemplateInsertMode : uint8_t {
  rvstimUseTargetFormatting,
  rvstimUseSourceFormatting,
  rvstimIgnoreSourceStyleTemplates
};

enum TRVBiDiMode : uint8_t { rvbdUnspecified, rvbdLeftToRight, rvbdRightToLeft };

enum TRVUnderlineType : uint8_t {
  rvutNormal,
  rvutThick,
  rvutDouble,
  rvutDotted,
  rvutThickDotted,
  rvutDashed,
  rvutThickDashed,
  rvutLongDashed,
  rvutThickLongDashed,
  rvutDashDotted,
  rvutThickDashDotted,
  rvutDashDotDotted,
  rvutThickDashDotDotted,
};
// Must equal the number of values in TRVUnderlineType, whose ordinals run from 0 to 12. A new
// underline type needs this raised with it.
inline constexpr int RVUnderlineTypeCount = 13;

enum TRVSubSuperScriptType : uint8_t { rvsssNormal, rvsssSubscript, rvsssSuperScript };

enum TRVHoverEffect : uint8_t { rvheUnderline };
using TRVHoverEffects = TRVSet<TRVHoverEffect>;

enum TRVFontStyleEx : uint8_t { rvfsOverline, rvfsAllCaps };
using TRVFontStyles = TRVSet<TRVFontStyleEx>;

enum TRVProtectOption : uint8_t {
  rvprStyleProtect,
  rvprStyleSplitProtect,
  rvprModifyProtect,
  rvprDeleteProtect,
  rvprConcateProtect,
  rvprRVFInsertProtect,
  rvprDoNotAutoSwitch,
  rvprParaStartProtect,
  rvprSticking,
  rvprSticking2,
  rvprSticking3,
  rvprStickToTop,
  rvprStickToBottom,
};
using TRVProtectOptions = TRVSet<TRVProtectOption>;

enum TRVTextOption : uint8_t { rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode, rvteoHidden };
using TRVTextOptions = TRVSet<TRVTextOption>;

// The ordinals are bit numbers in TRVFontInfoProperties. The 37 values run from 0 to 36, which
// fits the 64 bits of the set; a value added here also needs the mask below widened.
enum TRVFontInfoProperty : uint8_t {
  rvfiFontName,
  rvfiSize,
  rvfiCharset,
  rvfiUnicode,
  rvfiBold,
  rvfiItalic,
  rvfiUnderline,
  rvfiStrikeout,
  rvfiOverline,
  rvfiAllCaps,
  rvfiSubSuperScriptType,
  rvfiVShift,
  rvfiColor,
  rvfiBackColor,
  rvfiJump,
  rvfiHoverBackColor,
  rvfiHoverColor,
  rvfiHoverUnderline,
  rvfiJumpCursor,
  rvfiNextStyleNo,
  rvfiProtection,
  rvfiCharScale,
  rvfiBaseStyleNo,
  rvfiBiDiMode,
  rvfiCharSpacing,
  rvfiHTMLCode,
  rvfiRTFCode,
  rvfiDocXCode,
  rvfiHidden,
  rvfiUnderlineType,
  rvfiUnderlineColor,
  rvfiHoverUnderlineColor,
  rvfiCustom,
  rvfiCustom2,
  rvfiCustom3,
  rvfiCustom4,
  rvfiCustom5,
};
using TRVFontInfoProperties = TRVSet<TRVFontInfoProperty>;
// Bits 0 to 36, one for each of the 37 values above: shifting 1 by 37 and taking away 1 sets every
// lower bit. The shift is the number of values, not the last ordinal.
inline constexpr TRVFontInfoProperties AllTextStyleProperties = TRVFontInfoProperties::FromBits((uint64_t{1} << 37) - 1);

enum TRVAlignment : uint8_t { rvaLeft, rvaRight, rvaCenter, rvaJustify };
enum TRVLineSpacingType : uint8_t { rvlsPercent, rvlsSpaceBetween, rvlsLineHeightAtLeast, rvlsLineHeightExact };
using TRVLineSpacingValue = int32_t;

enum TRVParaOption : uint8_t {
  rvpaoNoWrap,
  rvpaoReadOnly,
  rvpaoStyleProtect,
  rvpaoDoNotWantReturns,
  rvpaoKeepLinesTogether,
  rvpaoKeepWithNext,
  rvpaoWidowOrphanControl,
};
using TRVParaOptions = TRVSet<TRVParaOption>;

// Each side of the border and background has a value of its own, so a set can name one side
// without the others. The 41 values use bits 0 to 40, more than a 32-bit set could hold.
enum TRVParaInfoProperty : uint8_t {
  rvpiFirstIndent,
  rvpiLeftIndent,
  rvpiRightIndent,
  rvpiSpaceBefore,
  rvpiSpaceAfter,
  rvpiAlignment,
  rvpiNextParaNo,
  rvpiDefStyleNo,
  rvpiLineSpacing,
  rvpiLineSpacingType,
  rvpiBackground_Color,
  rvpiBackground_BO_Left,
  rvpiBackground_BO_Top,
  rvpiBackground_BO_Right,
  rvpiBackground_BO_Bottom,
  rvpiBorder_Color,
  rvpiBorder_Style,
  rvpiBorder_Width,
  rvpiBorder_InternalWidth,
  rvpiBorder_BO_Left,
  rvpiBorder_BO_Top,
  rvpiBorder_BO_Right,
  rvpiBorder_BO_Bottom,
  rvpiBorder_Vis_Left,
  rvpiBorder_Vis_Top,
  rvpiBorder_Vis_Right,
  rvpiBorder_Vis_Bottom,
  rvpiNoWrap,
  rvpiReadOnly,
  rvpiStyleProtect,
  rvpiDoNotWantReturns,
  rvpiKeepLinesTogether,
  rvpiKeepWithNext,
  rvpiTabs,
  rvpiBiDiMode,
  rvpiOutlineLevel,
  rvpiCustom,
  rvpiCustom2,
  rvpiCustom3,
  rvpiCustom4,
  rvpiCustom5,
};
using TRVParaInfoProperties = TRVSet<TRVParaInfoProperty>;
// Built like AllTextStyleProperties: 41 values, so bits 0 to 40 are set. A property added to the
// enumeration without raising this shift would be left out of the full set.
inline constexpr TRVParaInfoProperties AllParagraphProperties = TRVParaInfoProperties::FromBits((uint64_t{1} << 41) - 1);

enum TRVBorderStyle : uint8_t { rvbNone, rvbSingle, rvbDouble, rvbTriple, rvbThickInside, rvbThickOutside };

enum TRVMarkerAlignment : uint8_t { rvmaLeft, rvmaRight, rvmaCenter };
enum TRVListLevelOption : uint8_t { rvloContinuous, rvloLevelReset, rvloLegalStyleNumbering };
using TRVListLevelOptions = TRVSet<TRVListLevelOption>;

enum TRVStyleMergeMode : uint8_t { rvs_merge_SmartMerge, rvs_merge_Map, rvs_merge_Append };

enum TRVTextDrawState : uint8_t {
  rvtsSelected,
  rvtsHover,
  rvtsItemStart,
  rvtsItemEnd,
  rvtsDrawItemStart,
  rvtsDrawItemEnd,
  rvtsControlFocused,
  rvtsSpecialCharacters,
  rvtstControlDisabled,
};
using TRVTextDrawStates = TRVSet<TRVTextDrawState>;

enum TRVPageBreakType : uint8_t { rvpbSoftPageBreak, rvpbPageBreak };

enum TRVSaveCSSOption : uint8_t {
  rvcssOnlyDifference,
  rvcssIgnoreLeftAlignment,
  rvcssNoDefCSSStyle,
  rvcssUTF8,
  rvcssDefault0Style,
  rvcssMarkersAsText,
};
using TRVSaveCSSOptions = TRVSet<TRVSaveCSSOption>;

// Options of the HTML writers; the style and output helpers read only rvsoXHTML.
enum TRVSaveOption : uint8_t {
  rvsoOverrideImages,
  rvsoFirstOnly,
  rvsoMiddleOnly,
  rvsoLastOnly,
  rvsoDefault0Style,
  rvsoNoHypertextImageBorders,
  rvsoImageSizes,
  rvsoForceNonTextCSS,
  rvsoUseCheckpointsNames,
  rvsoMarkersAsText,
  rvsoInlineCSS,
  rvsoNoDefCSSStyle,
  rvsoUseItemImageFileNames,
  rvsoXHTML,
  rvsoUTF8,
};
using TRVSaveOptions = TRVSet<TRVSaveOption>;

enum TRVSaveFormat : uint8_t { rvsfText, rvsfHTML, rvsfRTF, rvsfRVF, rvsfDocX };

}  // namespace tavrino::rv
