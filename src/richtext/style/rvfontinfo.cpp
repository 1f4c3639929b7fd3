/*
 * Holds the properties of text styles, compares them, and converts them to and from INI sections
 * and into CSS, RTF and DOCX markup. TCustomRVFontInfo carries the appearance; TFontInfo adds the
 * hyperlink flag, the Unicode flag and an index of another style, and its methods extend the
 * inherited ones with these. TFontInfos is the indexed collection, which finds a style like a
 * given one, adds it when there is none, and saves or loads the whole set. Assignment, comparison,
 * difference and storage each spell the properties out one by one, so a new property has to be
 * added to each of them.
 */
#include "richtext/style/rvfontinfo.h"

#include <cmath>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvsimilarity.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Font names are compared without regard to case, so Arial and ARIAL count as one font.
bool SameFontName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// fs is a key pattern such as Font%s3, which TFontInfos builds from the index of the style;
// FormatKey combines it with the word for one property.
QString K(const QString& fs, const char* word) { return FormatKey(fs, QLatin1String(word)); }

// The RTF and DOCX vertical offset in half-points.
int VShiftHalfPoints(int vShift, int size) { return RoundHalfEven(double(vShift) * size / 50.0); }

// Both tables are indexed by the underline type, so their entries must keep the order of that
// enumeration. The writers check the index against RVUnderlineTypeCount before they use it.
const char* const kRTFUnderline[RVUnderlineTypeCount] = {
    "ul", "ulth", "uldb", "uld", "ulthd", "uldash", "ulthdash", "ulldash", "ulthldash", "uldashd", "ulthdashd",
    "uldashdd", "ulthdashdd"};
const char* const kOOXMLUnderline[RVUnderlineTypeCount] = {
    "single", "thick", "double", "dotted", "dottedHeavy", "dash", "dashedHeavy", "dashLong", "dashLongHeavy",
    "dotDash", "dashDotHeavy", "dotDotDash", "dashDotDotHeavy"};

// Pairs a font name with the CSS list that names it first, then a similar font where there is one,
// and ends with a generic family.
struct FamilyEntry {
  const char* Name;
  const char* Family;
};
const FamilyEntry kFamilies[] = {
    {"Arial", "'Arial', 'Helvetica', sans-serif"},
    {"Trebuchet MS", "'Trebuchet MS', 'Helvetica', sans-serif"},
    {"Times New Roman", "'Times New Roman', 'Times', serif"},
    {"Verdana", "'Verdana', 'Geneva', sans-serif"},
    {"Tahoma", "'Tahoma', 'Geneva', sans-serif"},
    {"MS Sans Serif", "'MS Sans Serif', 'Geneva', sans-serif"},
    {"Arial Black", "'Arial Black', 'Gadget', sans-serif"},
    {"MS Serif", "'MS Serif', 'New York', serif"},
    {"Book Antiqua", "'Book Antiqua', 'Palatino', serif"},
    {"Palatino Linotype", "'Palatino Linotype', 'Palatino', serif"},
    {"Georgia", "'Georgia', serif"},
    {"Lucida Console", "'Lucida Console', 'Monaco', monospace"},
    {"Courier New", "'Courier New', 'Courier', monospace"},
    {"Comic Sans MS", "'Comic Sans MS', cursive"},
    {"Impact", "'Impact', 'Charcoal', fantasy"},
    {"Arial Unicode MS", "'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
};

// Symbol and Wingdings are replaced by fonts with wide Unicode coverage. A name found in the table
// brings its fallbacks; another name is put in quotes and stands alone.
QString CSSFontFamily(const QString& fontName) {
  if (SameFontName(fontName, QStringLiteral("Symbol")) || SameFontName(fontName, QStringLiteral("Wingdings")))
    return QStringLiteral("'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif");
  for (const FamilyEntry& e : kFamilies)
    if (SameFontName(fontName, QLatin1String(e.Name))) return QLatin1String(e.Family);
  return u'\'' + fontName + u'\'';
}

// CSS lowers or raises text without making it smaller, so the reduced size of a subscript or
// superscript has to be written as the font size.
int CSSFontSize(const TCustomRVFontInfo& s) {
  return s.SubSuperScriptType == rvsssNormal ? s.Size : SubSuperScriptFontSize(s.Size);
}

// The script type decides before the vertical shift does. Of the shift only the sign survives: 30
// and 80 both give super, and an empty result means that no alignment is needed.
QByteArray CSSVerticalAlign(const TCustomRVFontInfo& s) {
  switch (s.SubSuperScriptType) {
    case rvsssSubscript: return "sub";
    case rvsssSuperScript: return "super";
    default: break;
  }
  if (s.VShift > 0) return "super";
  if (s.VShift < 0) return "sub";
  return {};
}

// The hover underline counts only when the caller asks for the hover look, so one style can give
// different CSS for its two states.
bool Underlined(const TCustomRVFontInfo& s, bool hover) {
  return s.IsUnderlined() || (hover && s.HoverEffects.Has(rvheUnderline));
}

// The CSS text of a style length of the style's own sheet.
QByteArray CSSSize(const TCustomRVFontInfo& s, TRVStyleLength value) {
  // A style that belongs to no sheet has no units to go by, and its value is then read as pixels.
  TRVStyle* style = s.GetRVStyle();
  return style ? style->GetCSSSize(value) : TRVStyle::GetCSSSizeEx(value, rvstuPixels);
}

// The sheet passed by the caller decides on the units, then the style's own sheet, and pixels are
// assumed when there is neither.
int AsTwips(const TRVStyle* style, const TCustomRVFontInfo& s, TRVStyleLength value) {
  if (style) return style->GetAsTwips(value);
  TRVStyle* own = s.GetRVStyle();
  return own ? own->GetAsTwips(value) : TRVStyle::GetAsTwipsEx(value, rvstuPixels);
}

template <class E>
void CopyFlag(TRVSet<E>& dest, const TRVSet<E>& source, E flag) {
  dest.Set(flag, source.Has(flag));
}

// Replaces a single bit and leaves the others: with bold and italic in dest, a plain source and
// the bold bit, italic remains.
void CopyStyleBit(TFontStyles& dest, TFontStyles source, int bit) { dest = (dest & ~bit) | (source & bit); }

}  // namespace

// The inverse of ScaleUpToPrecision, except that it rounds. With flag false both return the value
// unchanged, so callers can pass their condition instead of branching.
int ScaleDownFromPrecision(int value, bool flag) {
  return flag ? RoundHalfEven(double(value) / RVPrecisionFactor) : value;
}

int ScaleUpToPrecision(int value, bool flag) { return flag ? value * RVPrecisionFactor : value; }

// ---------------------------------------------------------------------------------------------------------

TCustomRVFontInfo::TCustomRVFontInfo(TCustomRVInfos* collection) : TCustomFontOrParaRVInfo(collection) {
  StyleName = kDefaultFontStyleName;
}

// A source of another class contributes only what the base class copies, and the text properties
// here keep their values.
void TCustomRVFontInfo::Assign(const TCustomRVInfo& source) {
  if (auto* s = dynamic_cast<const TCustomRVFontInfo*>(&source)) {
    FontName = s->FontName;
    Size = s->Size;
    Color = s->Color;
    BackColor = s->BackColor;
    HoverColor = s->HoverColor;
    HoverBackColor = s->HoverBackColor;
    UnderlineColor = s->UnderlineColor;
    HoverUnderlineColor = s->HoverUnderlineColor;
    HoverEffects = s->HoverEffects;
    Style = s->Style;
    StyleEx = s->StyleEx;
    Charset = s->Charset;
    JumpCursor = s->JumpCursor;
    Protection = s->Protection;
    Options = s->Options;
    VShift = s->VShift;
    CharScale = s->CharScale;
    CharSpacing = s->CharSpacing;
    BiDiMode = s->BiDiMode;
    SubSuperScriptType = s->SubSuperScriptType;
    UnderlineType = s->UnderlineType;
    ParaStyleTemplateId = s->ParaStyleTemplateId;
  }
  TCustomFontOrParaRVInfo::Assign(source);
}

// Takes over only what a plain font knows. Back colour, hover colours, spacing, scale and the
// other properties of the style stay as they were.
void TCustomRVFontInfo::AssignFont(const TFont& font) {
  FontName = font.Name;
  Size = font.Size;
  Color = font.Color;
  Style = font.Style;
  Charset = static_cast<uint8_t>(font.Charset);
}

void TCustomRVFontInfo::AssignTo(TFont& font) const {
  font.Name = FontName;
  font.Size = Size;
  font.Color = Color;
  font.Style = Style;
  font.Charset = Charset;
}

// Copies just the properties named in props. Style bits and option flags are copied one at a time,
// so making a style bold does not disturb its italic or underline bit.
void TCustomRVFontInfo::AssignSelectedProperties(const TCustomRVFontInfo& source, TRVFontInfoProperties props) {
  const TCustomRVFontInfo& s = source;
  if (props.Has(rvfiFontName)) FontName = s.FontName;
  if (props.Has(rvfiSize)) Size = s.Size;
  if (props.Has(rvfiCharset)) Charset = s.Charset;
  if (props.Has(rvfiBold)) CopyStyleBit(Style, s.Style, fsBold);
  if (props.Has(rvfiItalic)) CopyStyleBit(Style, s.Style, fsItalic);
  if (props.Has(rvfiUnderline)) CopyStyleBit(Style, s.Style, fsUnderline);
  if (props.Has(rvfiStrikeout)) CopyStyleBit(Style, s.Style, fsStrikeOut);
  if (props.Has(rvfiOverline)) CopyFlag(StyleEx, s.StyleEx, rvfsOverline);
  if (props.Has(rvfiAllCaps)) CopyFlag(StyleEx, s.StyleEx, rvfsAllCaps);
  if (props.Has(rvfiSubSuperScriptType)) SubSuperScriptType = s.SubSuperScriptType;
  if (props.Has(rvfiVShift)) VShift = s.VShift;
  if (props.Has(rvfiColor)) Color = s.Color;
  if (props.Has(rvfiBackColor)) BackColor = s.BackColor;
  if (props.Has(rvfiHoverBackColor)) HoverBackColor = s.HoverBackColor;
  if (props.Has(rvfiHoverColor)) HoverColor = s.HoverColor;
  if (props.Has(rvfiHoverUnderline)) CopyFlag(HoverEffects, s.HoverEffects, rvheUnderline);
  if (props.Has(rvfiJumpCursor)) JumpCursor = s.JumpCursor;
  if (props.Has(rvfiProtection)) Protection = s.Protection;
  if (props.Has(rvfiCharScale)) CharScale = s.CharScale;
  if (props.Has(rvfiBiDiMode)) BiDiMode = s.BiDiMode;
  if (props.Has(rvfiCharSpacing)) CharSpacing = s.CharSpacing;
  if (props.Has(rvfiHTMLCode)) CopyFlag(Options, s.Options, rvteoHTMLCode);
  if (props.Has(rvfiRTFCode)) CopyFlag(Options, s.Options, rvteoRTFCode);
  // One property stands for both DocX flags, so they are copied together; the comparisons and the
  // INI code pair them in the same way.
  if (props.Has(rvfiDocXCode)) {
    CopyFlag(Options, s.Options, rvteoDocXCode);
    CopyFlag(Options, s.Options, rvteoDocXInRunCode);
  }
  if (props.Has(rvfiHidden)) CopyFlag(Options, s.Options, rvteoHidden);
  if (props.Has(rvfiUnderlineType)) UnderlineType = s.UnderlineType;
  if (props.Has(rvfiUnderlineColor)) UnderlineColor = s.UnderlineColor;
  if (props.Has(rvfiHoverUnderlineColor)) HoverUnderlineColor = s.HoverUnderlineColor;
}

// These defaults are repeated in CalculateModifiedProperties2, SaveToINI and LoadFromINI. Changing
// one only here would make a stored style come back with a different value, because a value equal
// to the default is not written.
void TCustomRVFontInfo::ResetMainProperties() {
  FontName = QStringLiteral("Arial");
  Size = 10;
  Color = clWindowText;
  BackColor = clNone;
  Style = 0;
  StyleEx = {};
  Charset = DEFAULT_CHARSET;
  JumpCursor = 101;
  Protection = {};
  Options = {};
  VShift = 0;
  CharScale = 100;
  CharSpacing = 0;
  BiDiMode = rvbdUnspecified;
  SubSuperScriptType = rvsssNormal;
  UnderlineType = rvutNormal;
  UnderlineColor = clNone;
}

void TCustomRVFontInfo::ResetHoverProperties() {
  HoverBackColor = clNone;
  HoverColor = clNone;
  HoverUnderlineColor = clNone;
  HoverEffects = {};
}

void TCustomRVFontInfo::Reset() {
  TCustomFontOrParaRVInfo::Reset();
  ResetMainProperties();
  ResetHoverProperties();
}

// Character spacing is the only text property held in the units of the sheet. Size is in points
// and VShift is a percentage of the size, so they need no conversion.
void TCustomRVFontInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  CharSpacing = TRVStyle::GetAsDifferentUnitsOf(GetRVStyle(), CharSpacing, newUnits);
}

// Compares property by property and passes over those in ig, so an empty set compares them all.
// BaseStyleNo takes part here but not in IsSimpleEqual. Style names matter only while
// RVStyleNamesCompared is set.
bool TCustomRVFontInfo::IsEqual(const TCustomRVFontInfo& v, TRVFontInfoProperties ig) const {
  auto bit = [&](TRVFontInfoProperty p, int styleBit) {
    return ig.Has(p) || (Style & styleBit) == (v.Style & styleBit);
  };
  auto flag = [&](TRVFontInfoProperty p, auto set1, auto set2, auto f) {
    return ig.Has(p) || set1.Has(f) == set2.Has(f);
  };
  return (ig.Has(rvfiFontName) || SameFontName(FontName, v.FontName)) && bit(rvfiBold, fsBold) &&
         bit(rvfiItalic, fsItalic) && bit(rvfiUnderline, fsUnderline) && bit(rvfiStrikeout, fsStrikeOut) &&
         flag(rvfiOverline, StyleEx, v.StyleEx, rvfsOverline) && flag(rvfiAllCaps, StyleEx, v.StyleEx, rvfsAllCaps) &&
         (ig.Has(rvfiSize) || Size == v.Size) && (ig.Has(rvfiCharset) || Charset == v.Charset) &&
         (ig.Has(rvfiVShift) || VShift == v.VShift) && (ig.Has(rvfiColor) || Color == v.Color) &&
         (ig.Has(rvfiBackColor) || BackColor == v.BackColor) &&
         (ig.Has(rvfiHoverColor) || HoverColor == v.HoverColor) &&
         (ig.Has(rvfiHoverBackColor) || HoverBackColor == v.HoverBackColor) &&
         flag(rvfiHoverUnderline, HoverEffects, v.HoverEffects, rvheUnderline) &&
         (ig.Has(rvfiJumpCursor) || JumpCursor == v.JumpCursor) &&
         (ig.Has(rvfiProtection) || Protection == v.Protection) &&
         flag(rvfiHTMLCode, Options, v.Options, rvteoHTMLCode) && flag(rvfiRTFCode, Options, v.Options, rvteoRTFCode) &&
         (ig.Has(rvfiDocXCode) || (Options.Has(rvteoDocXCode) == v.Options.Has(rvteoDocXCode) &&
                                   Options.Has(rvteoDocXInRunCode) == v.Options.Has(rvteoDocXInRunCode))) &&
         flag(rvfiHidden, Options, v.Options, rvteoHidden) && (ig.Has(rvfiCharScale) || CharScale == v.CharScale) &&
         (ig.Has(rvfiCharSpacing) || CharSpacing == v.CharSpacing) &&
         (ig.Has(rvfiBiDiMode) || BiDiMode == v.BiDiMode) &&
         (ig.Has(rvfiSubSuperScriptType) || SubSuperScriptType == v.SubSuperScriptType) &&
         (ig.Has(rvfiUnderlineType) || UnderlineType == v.UnderlineType) &&
         (ig.Has(rvfiUnderlineColor) || UnderlineColor == v.UnderlineColor) &&
         (ig.Has(rvfiHoverUnderlineColor) || HoverUnderlineColor == v.HoverUnderlineColor) &&
         (ig.Has(rvfiBaseStyleNo) || BaseStyleNo == v.BaseStyleNo) &&
         (!RVStyleNamesCompared || StyleName == v.StyleName);
}

bool TCustomRVFontInfo::IsFullyEqual(const TCustomRVInfo& value) const {
  auto* v = dynamic_cast<const TCustomRVFontInfo*>(&value);
  return v && IsEqual(*v, {});
}

// Compares whole fields with no way to leave a property out. The two flags are not used at this
// level; TFontInfo needs the first of them for its style reference. An object of another class is
// never equal.
bool TCustomRVFontInfo::IsSimpleEqual(const TCustomRVInfo& value, bool, bool) const {
  auto* v = dynamic_cast<const TCustomRVFontInfo*>(&value);
  if (!v) return false;
  return Size == v->Size && Charset == v->Charset && Style == v->Style && StyleEx == v->StyleEx &&
         SameFontName(FontName, v->FontName) && VShift == v->VShift && Color == v->Color &&
         BackColor == v->BackColor && HoverColor == v->HoverColor && HoverEffects == v->HoverEffects &&
         HoverBackColor == v->HoverBackColor && HoverUnderlineColor == v->HoverUnderlineColor &&
         JumpCursor == v->JumpCursor && Protection == v->Protection && Options == v->Options &&
         CharScale == v->CharScale && CharSpacing == v->CharSpacing && BiDiMode == v->BiDiMode &&
         SubSuperScriptType == v->SubSuperScriptType && UnderlineType == v->UnderlineType &&
         UnderlineColor == v->UnderlineColor && (!RVStyleNamesCompared || StyleName == v->StyleName);
}

// Builds a score in which a higher value means a closer match, so the results are useful only when
// compared with each other. Most text attributes that agree add points, and an object of another
// class scores 0.
int TCustomRVFontInfo::SimilarityValue(const TCustomRVInfo& value) const {
  auto* vp = dynamic_cast<const TCustomRVFontInfo*>(&value);
  if (!vp) return 0;
  const TCustomRVFontInfo& v = *vp;
  // An amount in twips is about 15 times the same amount in pixels at 96 pixels per inch, so its
  // weight is divided to match: 1000 / 15 gives 66.
  const int k = Units() == rvstuTwips ? 15 : 1;
  int r = CompareInts(v.Size, Size, 10000) + CompareInts(v.VShift, VShift, 1000) +
          CompareInts(v.CharScale, CharScale, 300) + CompareInts(v.CharSpacing, CharSpacing, 1000 / k);
  r += CompareColors(v.Color, Color, 3333, 3000) + CompareColors(v.BackColor, BackColor, 10000, 50000);
  if (BiDiMode == v.BiDiMode) r += 1000;
  if (SubSuperScriptType == v.SubSuperScriptType) r += 50000;
  if (SameFontName(FontName, v.FontName)) r += 10000;
  for (int bit : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if ((Style & bit) == (v.Style & bit)) r += 50000;
  if (StyleEx.Has(rvfsOverline) == v.StyleEx.Has(rvfsOverline)) r += 50000;
  if (StyleEx.Has(rvfsAllCaps) == v.StyleEx.Has(rvfsAllCaps)) r += 50000;
  // Two styles that are both plain, or both decorated in some way, earn a further bonus on top of
  // the one for each matching attribute.
  const bool plain = Style == 0 && StyleEx.Empty(), vPlain = v.Style == 0 && v.StyleEx.Empty();
  if (plain == vPlain) r += 50000;
  // Different protection costs 100000, twice what a matching style bit earns, which steers the
  // choice away from a style that protects text differently.
  if (Protection != v.Protection) r -= 100000;
  if (Options.Has(rvteoHTMLCode) == v.Options.Has(rvteoHTMLCode)) r += 50000;
  if (Options.Has(rvteoRTFCode) == v.Options.Has(rvteoRTFCode)) r += 50000;
  if (Options.Has(rvteoDocXCode) == v.Options.Has(rvteoDocXCode) &&
      Options.Has(rvteoDocXInRunCode) == v.Options.Has(rvteoDocXInRunCode))
    r += 50000;
  if (Options.Has(rvteoHidden) == v.Options.Has(rvteoHidden)) r += 5000;
  // Equal charsets earn the full 50000. If just one of them is the default charset, which may
  // still suit the text, a quarter of that is given.
  if (Charset == v.Charset)
    r += 50000;
  else if (Charset == DEFAULT_CHARSET || v.Charset == DEFAULT_CHARSET)
    r += 12500;
  return r;
}

// Collects the properties in which this style differs from s, limited to those in possible.
// Properties known only to TFontInfo are not examined here; its override adds the hyperlink flag.
TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties(const TCustomRVFontInfo& s,
                                                                     TRVFontInfoProperties possible) const {
  TRVFontInfoProperties r;
  auto check = [&](TRVFontInfoProperty p, bool differs) {
    if (possible.Has(p) && differs) r.Include(p);
  };
  check(rvfiFontName, FontName.toUpper() != s.FontName.toUpper());
  check(rvfiSize, Size != s.Size);
  check(rvfiCharset, Charset != s.Charset);
  check(rvfiBold, (Style & fsBold) != (s.Style & fsBold));
  check(rvfiItalic, (Style & fsItalic) != (s.Style & fsItalic));
  check(rvfiUnderline, (Style & fsUnderline) != (s.Style & fsUnderline));
  check(rvfiStrikeout, (Style & fsStrikeOut) != (s.Style & fsStrikeOut));
  check(rvfiOverline, StyleEx.Has(rvfsOverline) != s.StyleEx.Has(rvfsOverline));
  check(rvfiAllCaps, StyleEx.Has(rvfsAllCaps) != s.StyleEx.Has(rvfsAllCaps));
  check(rvfiSubSuperScriptType, SubSuperScriptType != s.SubSuperScriptType);
  check(rvfiVShift, VShift != s.VShift);
  check(rvfiColor, Color != s.Color);
  check(rvfiBackColor, BackColor != s.BackColor);
  check(rvfiHoverBackColor, HoverBackColor != s.HoverBackColor);
  check(rvfiHoverColor, HoverColor != s.HoverColor);
  check(rvfiHoverUnderline, HoverEffects.Has(rvheUnderline) != s.HoverEffects.Has(rvheUnderline));
  check(rvfiJumpCursor, JumpCursor != s.JumpCursor);
  check(rvfiProtection, Protection != s.Protection);
  check(rvfiCharScale, CharScale != s.CharScale);
  check(rvfiBiDiMode, BiDiMode != s.BiDiMode);
  check(rvfiCharSpacing, CharSpacing != s.CharSpacing);
  check(rvfiHTMLCode, Options.Has(rvteoHTMLCode) != s.Options.Has(rvteoHTMLCode));
  check(rvfiRTFCode, Options.Has(rvteoRTFCode) != s.Options.Has(rvteoRTFCode));
  check(rvfiDocXCode, Options.Has(rvteoDocXCode) != s.Options.Has(rvteoDocXCode) ||
                          Options.Has(rvteoDocXInRunCode) != s.Options.Has(rvteoDocXInRunCode));
  check(rvfiHidden, Options.Has(rvteoHidden) != s.Options.Has(rvteoHidden));
  check(rvfiUnderlineType, UnderlineType != s.UnderlineType);
  check(rvfiUnderlineColor, UnderlineColor != s.UnderlineColor);
  check(rvfiHoverUnderlineColor, HoverUnderlineColor != s.HoverUnderlineColor);
  return r;
}

// The same collection made against the built-in defaults and not against another style. Arial in
// 12 points, bold and otherwise untouched, gives size and bold.
TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties2(TRVFontInfoProperties possible) const {
  TRVFontInfoProperties r;
  auto check = [&](TRVFontInfoProperty p, bool differs) {
    if (possible.Has(p) && differs) r.Include(p);
  };
  // The name is put in upper case first, so arial in any spelling still counts as the default
  // font.
  check(rvfiFontName, FontName.toUpper() != QLatin1String("ARIAL"));
  check(rvfiSize, Size != 10);
  check(rvfiCharset, Charset != DEFAULT_CHARSET);
  check(rvfiBold, Style & fsBold);
  check(rvfiItalic, Style & fsItalic);
  check(rvfiUnderline, Style & fsUnderline);
  check(rvfiStrikeout, Style & fsStrikeOut);
  check(rvfiOverline, StyleEx.Has(rvfsOverline));
  check(rvfiAllCaps, StyleEx.Has(rvfsAllCaps));
  check(rvfiUnderlineColor, UnderlineColor != clNone);
  check(rvfiHoverUnderlineColor, HoverUnderlineColor != clNone);
  check(rvfiBackColor, BackColor != clNone);
  check(rvfiHoverColor, HoverColor != clNone);
  check(rvfiHoverBackColor, HoverBackColor != clNone);
  check(rvfiUnderlineType, UnderlineType != rvutNormal);
  check(rvfiHoverUnderline, HoverEffects.Has(rvheUnderline));
  check(rvfiVShift, VShift != 0);
  check(rvfiColor, Color != clWindowText);
  check(rvfiJumpCursor, JumpCursor != 101);
  check(rvfiProtection, !Protection.Empty());
  check(rvfiCharScale, CharScale != 100);
  check(rvfiBiDiMode, BiDiMode != rvbdUnspecified);
  check(rvfiCharSpacing, CharSpacing != 0);
  check(rvfiSubSuperScriptType, SubSuperScriptType != rvsssNormal);
  check(rvfiHTMLCode, Options.Has(rvteoHTMLCode));
  check(rvfiRTFCode, Options.Has(rvteoRTFCode));
  check(rvfiDocXCode, Options.Has(rvteoDocXCode) || Options.Has(rvteoDocXInRunCode));
  check(rvfiHidden, Options.Has(rvteoHidden));
  return r;
}

// ---------------------------------------------------------------------------------------------------------
// Ini

void TCustomRVFontInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                                  TRVFontInfoProperties p) const {
  TCustomFontOrParaRVInfo::SaveToINI(ini, section, fs);
  // A value equal to the default is not written, so LoadFromINI has to use the same default for
  // the same key. A size of 10 leaves no trace in the section and is read back as 10.
  auto wi = [&](TRVFontInfoProperty prop, const char* word, int def, int value) {
    if (p.Has(prop)) WriteIntegerIfChanged(ini, section, K(fs, word), def, value);
  };
  auto wb = [&](TRVFontInfoProperty prop, const char* word, bool value) {
    if (p.Has(prop)) WriteBoolIfChanged(ini, section, K(fs, word), false, value);
  };
  // The name is written even when it is Arial. TFontInfos::LoadFromINI relies on this when it
  // judges the stored number of styles by the number of keys.
  if (p.Has(rvfiFontName)) ini.WriteString(section, K(fs, "Name"), FontName);
  wi(rvfiSize, "Size", 10, Size);
  wi(rvfiColor, "Color", clWindowText, Color);
  wi(rvfiBackColor, "BackColor", clNone, BackColor);
  wi(rvfiHoverBackColor, "HoverBackColor", clNone, HoverBackColor);
  wi(rvfiHoverColor, "HoverColor", clNone, HoverColor);
  wb(rvfiHoverUnderline, "HoverUnderline", HoverEffects.Has(rvheUnderline));
  wi(rvfiJumpCursor, "JumpCursor", 101, JumpCursor);
  wi(rvfiCharset, "Charset", DEFAULT_CHARSET, Charset);
  wi(rvfiCharScale, "CharScale", 100, CharScale);
  wi(rvfiCharSpacing, "CharSpacing", 0, CharSpacing);
  wi(rvfiBiDiMode, "BiDiMode", 0, BiDiMode);
  wb(rvfiBold, "Bold", Style & fsBold);
  wb(rvfiUnderline, "Underline", Style & fsUnderline);
  wb(rvfiStrikeout, "StrikeOut", Style & fsStrikeOut);
  wb(rvfiItalic, "Italic", Style & fsItalic);
  wb(rvfiOverline, "Overline", StyleEx.Has(rvfsOverline));
  wb(rvfiAllCaps, "Caps", StyleEx.Has(rvfsAllCaps));
  // Only the first ten protection flags have ever been stored in ini files.
  wi(rvfiProtection, "Protection", 0, static_cast<int>(Protection.Bits() & 0x3FF));
  wb(rvfiHidden, "Hidden", Options.Has(rvteoHidden));
  wb(rvfiRTFCode, "RTFCode", Options.Has(rvteoRTFCode));
  wb(rvfiHTMLCode, "HTMLCode", Options.Has(rvteoHTMLCode));
  wb(rvfiDocXCode, "DocXCode", Options.Has(rvteoDocXCode));
  wb(rvfiDocXCode, "DocXInRunCode", Options.Has(rvteoDocXInRunCode));
  wi(rvfiVShift, "VShift", 0, VShift);
  wi(rvfiSubSuperScriptType, "Script", 0, SubSuperScriptType);
  wi(rvfiUnderlineType, "UnderlineType", 0, UnderlineType);
  wi(rvfiUnderlineColor, "UnderlineColor", clNone, UnderlineColor);
  wi(rvfiHoverUnderlineColor, "HoverUnderlineColor", clNone, HoverUnderlineColor);
  // Written whatever p holds, since no property in the set stands for it.
  WriteIntegerIfChanged(ini, section, K(fs, "ParaStyleTemplateId"), -1, ParaStyleTemplateId);
}

// Each field is set again, to its default where the key is absent, so nothing of the earlier state
// is mixed with the loaded one. The two unnamed parameters matter only in TFontInfo, which settles
// the hyperlink flag and the cursor.
void TCustomRVFontInfo::LoadFromINI(IniFile& ini, const QString& section, const QString& fs, bool, int) {
  TCustomFontOrParaRVInfo::LoadFromINI(ini, section, fs, kDefaultFontStyleName);
  auto ri = [&](const char* word, int def) { return ReadInt(ini, section, K(fs, word), def); };
  // Used where the number is cast to a narrower type or to an enumeration, so the limits given are
  // those of the target type.
  auto rr = [&](const char* word, int def, int lo, int hi) {
    return ReadIntInRange(ini, section, K(fs, word), def, lo, hi);
  };
  auto rb = [&](const char* word) { return ReadBool(ini, section, K(fs, word), false); };
  FontName = ini.ReadString(section, K(fs, "Name"), QStringLiteral("Arial"));
  Size = ri("Size", 10);
  Color = ri("Color", clWindowText);
  BackColor = ri("BackColor", clNone);
  HoverBackColor = ri("HoverBackColor", clNone);
  HoverColor = ri("HoverColor", clNone);
  // Read back here too, so a style template's text style keeps it; a collection's style settles it by "Jump".
  JumpCursor = static_cast<int16_t>(rr("JumpCursor", 101, INT16_MIN, INT16_MAX));
  Charset = static_cast<uint8_t>(rr("Charset", DEFAULT_CHARSET, 0, 255));
  CharScale = ri("CharScale", 100);
  CharSpacing = ri("CharSpacing", 0);
  BiDiMode = static_cast<TRVBiDiMode>(rr("BiDiMode", 0, 0, rvbdRightToLeft));
  // The flags are cleared first because the lines below only add to them.
  Style = 0;
  StyleEx = {};
  HoverEffects = {};
  Options = {};
  if (rb("HoverUnderline")) HoverEffects.Include(rvheUnderline);
  if (rb("Bold")) Style |= fsBold;
  if (rb("Underline")) Style |= fsUnderline;
  if (rb("StrikeOut")) Style |= fsStrikeOut;
  if (rb("Italic")) Style |= fsItalic;
  if (rb("Overline")) StyleEx.Include(rvfsOverline);
  if (rb("Caps")) StyleEx.Include(rvfsAllCaps);
  // The same ten bits are kept as SaveToINI writes, so higher bits found in the section are
  // dropped.
  Protection = TRVProtectOptions::FromBits(static_cast<uint32_t>(ri("Protection", 0)) & 0x3FF);
  // SaveToINI does not write this key. When it is present it stands for two protection flags,
  // which are added to those read from Protection.
  if (rb("SingleSymbols")) {
    Protection.Include(rvprStyleProtect);
    Protection.Include(rvprDoNotAutoSwitch);
  }
  if (rb("Hidden")) Options.Include(rvteoHidden);
  if (rb("RTFCode")) Options.Include(rvteoRTFCode);
  if (rb("HTMLCode")) Options.Include(rvteoHTMLCode);
  if (rb("DocXCode")) Options.Include(rvteoDocXCode);
  if (rb("DocXInRunCode")) Options.Include(rvteoDocXInRunCode);
  VShift = ri("VShift", 0);
  SubSuperScriptType = static_cast<TRVSubSuperScriptType>(rr("Script", 0, 0, rvsssSuperScript));
  UnderlineType = static_cast<TRVUnderlineType>(rr("UnderlineType", 0, 0, RVUnderlineTypeCount - 1));
  UnderlineColor = ri("UnderlineColor", clNone);
  HoverUnderlineColor = ri("HoverUnderlineColor", clNone);
  ParaStyleTemplateId = ri("ParaStyleTemplateId", -1);
}

// ---------------------------------------------------------------------------------------------------------
// CSS, RTF, DOCX

QByteArray GetCSSDirection(TRVBiDiMode biDiMode) {
  switch (biDiMode) {
    case rvbdLeftToRight: return "ltr";
    case rvbdRightToLeft: return "rtl";
    default: return "inherit";
  }
}

// Gives the value for text-decoration. Only an underline of the normal type with no colours of its
// own is named here; other underlines go to GetCSSUnderlineBorder, which uses the same condition,
// so a line is not drawn twice. Strikeout and overline are joined to it, as in underline
// line-through.
QByteArray GetCSSTextDecoration(const TCustomRVFontInfo& s, bool hover) {
  QByteArray r;
  const bool plainUnderline =
      s.UnderlineType == rvutNormal && s.UnderlineColor == clNone && s.HoverUnderlineColor == clNone;
  if (Underlined(s, hover) && plainUnderline) AppendWithSpaceA(r, "underline");
  if (s.Style & fsStrikeOut) AppendWithSpaceA(r, "line-through");
  if (s.StyleEx.Has(rvfsOverline)) AppendWithSpaceA(r, "overline");
  // An explicit none is needed to cancel the underline that browsers give to links.
  return r.isEmpty() ? QByteArray("none") : r;
}

// Draws as a bottom border the underlines that text-decoration left out, and returns an empty text
// when there is nothing to draw. CSS borders have no dash-dot pattern, so the dash-dot types
// become plain dashes and only their weight is kept.
QByteArray GetCSSUnderlineBorder(const TCustomRVFontInfo& s, bool hover) {
  if (!Underlined(s, hover)) return {};
  if (s.UnderlineType == rvutNormal && s.UnderlineColor == clNone && s.HoverUnderlineColor == clNone) return {};
  const int w = LineWidthForFontSize(s.Size);
  QByteArray border;
  switch (s.UnderlineType) {
    case rvutThick: border = "solid " + QByteArray::number(2 * w) + "px"; break;
    // No width is given for a double border, so the browser uses its own default.
    case rvutDouble: border = "double"; break;
    case rvutDotted: border = "dotted " + QByteArray::number(w) + "px"; break;
    case rvutThickDotted: border = "dotted " + QByteArray::number(2 * w) + "px"; break;
    case rvutDashed:
    case rvutLongDashed:
    case rvutDashDotted:
    case rvutDashDotDotted: border = "dashed " + QByteArray::number(w) + "px"; break;
    case rvutThickDashed:
    case rvutThickLongDashed:
    case rvutThickDashDotted:
    case rvutThickDashDotDotted: border = "dashed " + QByteArray::number(2 * w) + "px"; break;
    // A normal underline arrives here only because it has a colour, and it becomes a thin solid
    // line.
    default: border = "solid " + QByteArray::number(w) + "px"; break;
  }
  // The hover colour replaces the underline colour only for the hover look. When the result is
  // clNone no colour is written, and CSS then uses the colour of the text.
  TColor color = hover && s.HoverUnderlineColor != clNone ? s.HoverUnderlineColor : s.UnderlineColor;
  QByteArray r = "border-bottom: " + border;
  if (color != clNone) r += ' ' + ColorToHTMLA(color);
  return r;
}

// With a base, which the reader is assumed to have applied already, only the differences are
// written. Without one, size, font, italic, weight and colour are written even at their defaults,
// while direction, spacing, case and alignment appear only when they are set.
void TCustomRVFontInfo::SaveCSSToStream(QIODevice& stream, const TCustomRVFontInfo* base, bool multiline,
                                        bool utf8, bool jump) const {
  auto decl = [&](const QByteArray& text) { StreamWriteTextOptLine(stream, ' ' + text + ';', multiline); };

  // The sizes are compared after the reduction for scripts, so a change from normal text to
  // superscript writes a size even when both styles have the same Size.
  if (!base || CSSFontSize(*base) != CSSFontSize(*this))
    decl("font-size: " + QByteArray::number(CSSFontSize(*this)) + "pt");
  if (IsHidden() && (!base || !base->IsHidden())) decl("display: none");
  if (base ? base->BiDiMode != BiDiMode : BiDiMode != rvbdUnspecified) decl("direction: " + GetCSSDirection(BiDiMode));
  if (!base || !SameFontName(base->FontName, FontName)) {
    // Only this declaration can hold characters outside ASCII. Without UTF-8 the name is converted
    // to the code page of the sheet, or to the system one when the style has no sheet.
    QString family = CSSFontFamily(FontName);
    const TRVStyle* style = GetRVStyle();
    decl("font-family: " + (utf8 ? family.toUtf8() : UnicodeToCodePage(style ? style->DefCodePage : CP_ACP, family)));
  }
  if (!base || (base->Style & fsItalic) != (Style & fsItalic))
    decl(QByteArray("font-style: ") + (Style & fsItalic ? "italic" : "normal"));
  if (!base || (base->Style & fsBold) != (Style & fsBold))
    decl(QByteArray("font-weight: ") + (Style & fsBold ? "bold" : "normal"));
  if (!base || base->Color != Color) decl("color: " + ColorToHTMLA(Color));
  if (base ? base->CharSpacing != CharSpacing : CharSpacing != 0)
    decl("letter-spacing: " + CSSSize(*this, CharSpacing));
  // text-transform is inherited in CSS, so when the base has capitals and this style has none,
  // they must be switched off explicitly.
  const bool caps = StyleEx.Has(rvfsAllCaps), baseCaps = base && base->StyleEx.Has(rvfsAllCaps);
  if (caps && !baseCaps)
    decl("text-transform: uppercase");
  else if (!caps && baseCaps)
    decl("text-transform: none");
  // Without a base, a style with no back colour still writes the declaration in single-line output
  // and leaves it out in multiline output.
  if (base ? base->BackColor != BackColor : (BackColor != clNone || !multiline))
    decl("background-color: " + ColorToCSS(BackColor));
  const QByteArray vAlign = CSSVerticalAlign(*this);
  if (base ? CSSVerticalAlign(*base) != vAlign : !vAlign.isEmpty()) decl("vertical-align: " + vAlign);
  const QByteArray decoration = GetCSSTextDecoration(*this, false);
  // For a link, none is written even when the base has the same value, because the browser's own
  // rule for links would otherwise underline it.
  if (!base || GetCSSTextDecoration(*base, false) != decoration || (jump && decoration == "none"))
    decl("text-decoration: " + decoration);
  const QByteArray border = GetCSSUnderlineBorder(*this, false);
  if (!border.isEmpty() && (!base || GetCSSUnderlineBorder(*base, false) != border)) decl(border);
}

// Writes the control words for whatever differs from the defaults, with nothing to switch a
// property off. The text that follows must therefore start from default character formatting and
// not from that of the run before it.
void TCustomRVFontInfo::SaveRTFToStream(QIODevice& stream, const TCustomRVRTFTables& rtfTables,
                                        const TRVStyle* rvStyle, bool inheritedStyle) const {
  QByteArray s;
  if (Style & fsBold) s += "\\b";
  if (Style & fsItalic) s += "\\i";
  if (Style & fsUnderline) {
    s += '\\';
    // The keyword carries the type of the line, so there is no separate word for it. The colour is
    // an index, which the RTF colour table has to contain.
    s += UnderlineType < RVUnderlineTypeCount ? kRTFUnderline[UnderlineType] : "ul";
    if (UnderlineColor != clNone) s += "\\ulc" + QByteArray::number(rtfTables.GetColorIndex(UnderlineColor));
  }
  if (Style & fsStrikeOut) s += "\\strike";
  if (SubSuperScriptType == rvsssSubscript) s += "\\sub";
  if (SubSuperScriptType == rvsssSuperScript) s += "\\super";
  // VShift is a percentage of the font size and RTF counts in half-points: 30 at 10 points is 3
  // points and gives up6. RTF has a separate word for lowering, so -30 gives dn6 with the sign
  // removed.
  if (VShift > 0) s += "\\up" + QByteArray::number(VShiftHalfPoints(VShift, Size));
  if (VShift < 0) s += "\\dn" + QByteArray::number(std::abs(VShiftHalfPoints(VShift, Size)));
  if (CharScale != 100) s += "\\charscalex" + QByteArray::number(CharScale);
  // The word takes twips, so the spacing is converted from the units of the sheet.
  if (CharSpacing != 0) s += "\\expndtw" + QByteArray::number(AsTwips(rvStyle, *this, CharSpacing));
  if (StyleEx.Has(rvfsAllCaps)) s += "\\caps";
  if (BiDiMode == rvbdLeftToRight) s += "\\ltrch";
  if (BiDiMode == rvbdRightToLeft) s += "\\rtlch";
  if (Charset != DEFAULT_CHARSET) {
    int language = CharsetToLanguage(Charset);
    if (language != 0) s += "\\lang" + QByteArray::number(language);
  }
  if (IsHidden()) s += "\\v";
  // The size is doubled into half-points, 10 becoming fs20. RTF assumes 12 points when no size is
  // given, so 10 may be left out only where inheritedStyle says that it is already in force.
  if (!(inheritedStyle && Size == 10)) s += "\\fs" + QByteArray::number(Size * 2);
  if (BackColor != clNone) s += "\\chcbpat" + QByteArray::number(rtfTables.GetColorIndex(BackColor));
  if (Color != clWindowText) s += "\\cf" + QByteArray::number(rtfTables.GetColorIndex(Color));
  // No delimiter follows the last control word, so plain text written next needs a space or
  // another delimiter before it.
  StreamWriteText(stream, s);
}

// Writes the properties chosen by p, also when they are off, because in DOCX a run has to cancel
// explicitly what its style turns on. Bold in p with the bit clear therefore still writes an
// element.
QByteArray TCustomRVFontInfo::GetOOXMLStr(const TRVStyle* rvStyle, TRVFontInfoProperties p) const {
  QByteArray s;
  if (p.Has(rvfiFontName)) {
    // The name goes into an attribute, so its special characters have to be escaped first.
    QByteArray name = EncodeOOXMLAttr(FontName);
    s += "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\"/>";
  }
  // Readers take the complex-script twins for Hebrew, Arabic and the other complex scripts.
  if (p.Has(rvfiBold)) s += OOXMLBoolProperty("b", Style & fsBold) + OOXMLBoolProperty("bCs", Style & fsBold);
  if (p.Has(rvfiItalic)) s += OOXMLBoolProperty("i", Style & fsItalic) + OOXMLBoolProperty("iCs", Style & fsItalic);
  if (p.Has(rvfiStrikeout)) s += OOXMLBoolProperty("strike", Style & fsStrikeOut);
  if (p.Has(rvfiUnderline)) {
    if (IsUnderlined()) {
      s += "<w:u w:val=\"";
      s += UnderlineType < RVUnderlineTypeCount ? kOOXMLUnderline[UnderlineType] : "single";
      s += '"';
      // The colour is an attribute of the underline element, so both properties are written as one
      // element.
      if (p.Has(rvfiUnderlineColor)) s += " w:color=\"" + ColorToOOXMLHex(UnderlineColor) + '"';
      s += "/>";
    } else {
      // The explicit none removes an underline that comes from an underlying style.
      s += OOXMLValProperty("u", "none");
    }
  } else if (p.Has(rvfiUnderlineColor)) {
    // Only the colour was changed here, so the element leaves the type out and the underlying
    // style still decides whether a line is drawn.
    s += "<w:u w:color=\"" + ColorToOOXMLHex(UnderlineColor) + "\"/>";
  }
  if (p.Has(rvfiAllCaps)) s += OOXMLBoolProperty("caps", StyleEx.Has(rvfsAllCaps));
  if (p.Has(rvfiSubSuperScriptType)) {
    const char* v = SubSuperScriptType == rvsssSubscript     ? "subscript"
                    : SubSuperScriptType == rvsssSuperScript ? "superscript"
                                                             : "baseline";
    s += OOXMLValProperty("vertAlign", v);
  }
  // Sizes are in half-points, so 10 points are written as 20, once for ordinary and once for
  // complex scripts.
  if (p.Has(rvfiSize)) s += OOXMLIntProperty("sz", Size * 2) + OOXMLIntProperty("szCs", Size * 2);
  if (p.Has(rvfiCharScale)) s += OOXMLIntProperty("w", CharScale);
  if (p.Has(rvfiCharSpacing)) s += OOXMLIntProperty("spacing", AsTwips(rvStyle, *this, CharSpacing));
  // One signed number in half-points serves for raising and lowering, unlike the two words in RTF:
  // -30 at 10 points gives -6.
  if (p.Has(rvfiVShift)) s += OOXMLIntProperty("position", VShiftHalfPoints(VShift, Size));
  if (p.Has(rvfiColor)) s += OOXMLColorProperty("color", Color);
  if (p.Has(rvfiBackColor))
    s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + ColorToOOXMLHex(BackColor) + "\"/>";
  // Only right-to-left turns this on. Left-to-right and an unspecified direction both write it as
  // off.
  if (p.Has(rvfiBiDiMode)) s += OOXMLBoolProperty("rtl", BiDiMode == rvbdRightToLeft);
  return s;
}

// ---------------------------------------------------------------------------------------------------------
// TFontInfo

TFontInfo::TFontInfo(TCustomRVInfos* collection) : TCustomRVFontInfo(collection) {
  // A style made outside a TFontInfos, or in one without an owner, keeps the declared default of
  // Unicode.
  if (auto* fonts = dynamic_cast<TFontInfos*>(collection))
    if (TRVStyle* style = fonts->Owner(); style && !style->DefaultUnicodeStyles) Unicode = false;
}

// The fields below are taken only from another TFontInfo; from a plain TCustomRVFontInfo only the
// appearance is copied and these keep their values.
void TFontInfo::Assign(const TCustomRVInfo& source) {
  if (auto* s = dynamic_cast<const TFontInfo*>(&source)) {
    NextStyleNo = s->NextStyleNo;
    Jump = s->Jump;
    Unicode = s->Unicode;
    ModifiedProperties = s->ModifiedProperties;
  }
  TCustomRVFontInfo::Assign(source);
}

// Unicode and ModifiedProperties are not reset here.
void TFontInfo::Reset() {
  TCustomRVFontInfo::Reset();
  NextStyleNo = -1;
  Jump = false;
}

// Adds the fields of this class to the comparison. The two template ids have no property to
// exclude them, so they must match whatever ig holds. A value of the base class is judged by the
// shared properties alone.
bool TFontInfo::IsEqual(const TCustomRVFontInfo& value, TRVFontInfoProperties ig) const {
  if (!TCustomRVFontInfo::IsEqual(value, ig)) return false;
  auto* v = dynamic_cast<const TFontInfo*>(&value);
  if (!v) return true;
  return (ig.Has(rvfiJump) || Jump == v->Jump) && (ig.Has(rvfiUnicode) || Unicode == v->Unicode) &&
         (ig.Has(rvfiNextStyleNo) || NextStyleNo == v->NextStyleNo) && StyleTemplateId == v->StyleTemplateId &&
         ParaStyleTemplateId == v->ParaStyleTemplateId;
}

// ignoreReferences leaves NextStyleNo out. That is needed when the styles belong to different
// collections, where equal numbers can point to different styles.
bool TFontInfo::IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const {
  if (!TCustomRVFontInfo::IsSimpleEqual(value, ignoreReferences, ignoreID)) return false;
  auto* v = dynamic_cast<const TFontInfo*>(&value);
  if (!v) return true;
  return Jump == v->Jump && Unicode == v->Unicode && StyleTemplateId == v->StyleTemplateId &&
         ParaStyleTemplateId == v->ParaStyleTemplateId && (ignoreReferences || NextStyleNo == v->NextStyleNo);
}

// Compares a style of another collection with this one. mapping turns indices of that collection
// into indices of this one: if value refers to 2 and mapping[2] is 5, this style must refer to 5.
// A negative reference in value is accepted whatever this style refers to.
bool TFontInfo::IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const {
  if (!IsSimpleEqual(value, true, false)) return false;
  auto* v = dynamic_cast<TFontInfo*>(&value);
  if (!v || v->NextStyleNo < 0) return true;
  // A reference beyond the mapping points to no known style. It is reset to -1 in value itself,
  // which is why that parameter is not const, and the styles then count as equal.
  if (v->NextStyleNo >= mapping.Count()) {
    v->NextStyleNo = -1;
    return true;
  }
  return mapping[v->NextStyleNo] == NextStyleNo;
}

int TFontInfo::SimilarityValue(const TCustomRVInfo& value) const {
  int r = TCustomRVFontInfo::SimilarityValue(value);
  auto* v = dynamic_cast<const TFontInfo*>(&value);
  // Hover look and cursor count only when both styles are hyperlinks. Their weights are lower than
  // those of the visible properties, and the colour scores are halved.
  if (v && Jump && v->Jump) {
    if (HoverEffects.Has(rvheUnderline) == v->HoverEffects.Has(rvheUnderline)) r += 10000;
    if (JumpCursor == v->JumpCursor) r += 5000;
    r += CompareColors(v->HoverColor, HoverColor, 3333, 3000) / 2 +
         CompareColors(v->HoverBackColor, HoverBackColor, 10000, 50000) / 2;
  }
  return r;
}

// Adds the hyperlink flag when source is a TFontInfo as well; a source of the base class has no
// such flag to differ in.
TRVFontInfoProperties TFontInfo::CalculateModifiedProperties(const TCustomRVFontInfo& source,
                                                             TRVFontInfoProperties possible) const {
  TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties(source, possible);
  if (auto* s = dynamic_cast<const TFontInfo*>(&source); s && possible.Has(rvfiJump) && s->Jump != Jump)
    r.Include(rvfiJump);
  return r;
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties2(TRVFontInfoProperties possible) const {
  TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties2(possible);
  if (possible.Has(rvfiJump) && Jump) r.Include(rvfiJump);
  return r;
}

// Only adds to the set. A property marked earlier stays marked even when it now equals the source.
void TFontInfo::IncludeModifiedProperties(const TCustomRVFontInfo& source, TRVFontInfoProperties possible) {
  ModifiedProperties += CalculateModifiedProperties(source, possible);
}

void TFontInfo::IncludeModifiedProperties2(TRVFontInfoProperties possible) {
  ModifiedProperties += CalculateModifiedProperties2(possible);
}

// The hyperlink flag is not written here. TFontInfos::SaveToINI stores it after this call, and any
// other caller that needs it has to store it too.
void TFontInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                          TRVFontInfoProperties p) const {
  TCustomRVFontInfo::SaveToINI(ini, section, fs, p);
  if (p.Has(rvfiNextStyleNo)) WriteIntegerIfChanged(ini, section, K(fs, "NextStyleNo"), -1, NextStyleNo);
  if (p.Has(rvfiUnicode)) WriteBoolIfChanged(ini, section, K(fs, "Unicode"), false, Unicode);
}

// The base class has already read a cursor by this point; both branches below set it again.
void TFontInfo::LoadFromINI(IniFile& ini, const QString& section, const QString& fs, bool jumpByDefault,
                            int defJumpCursor) {
  TCustomRVFontInfo::LoadFromINI(ini, section, fs, jumpByDefault, defJumpCursor);
  // The lower limit of -1 stands for no reference. An index beyond the loaded styles can still
  // come through, since their number is not known here.
  NextStyleNo = ReadIntInRange(ini, section, K(fs, "NextStyleNo"), -1, -1, INT32_MAX);
  Unicode = ReadBool(ini, section, K(fs, "Unicode"), false);
  // The question mark stands for a missing key. In that case the hyperlink flag and the cursor
  // come from the caller; otherwise yes in any letter case means a hyperlink and anything else
  // means none.
  const QString jump = ini.ReadString(section, K(fs, "Jump"), QStringLiteral("?"));
  if (jump == QLatin1String("?")) {
    Jump = jumpByDefault;
    JumpCursor = static_cast<int16_t>(defJumpCursor);
  } else {
    Jump = jump.toUpper() == QLatin1String("YES");
    JumpCursor = static_cast<int16_t>(ReadIntInRange(ini, section, K(fs, "JumpCursor"), 101, INT16_MIN, INT16_MAX));
  }
  // Loading also writes to the INI section, so a later load from it finds the key and takes the
  // second branch above.
  ini.WriteString(section, K(fs, "Jump"), Jump ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// Says whether a candidate may be used in a given pass, from strict to loose: pass 0 needs the
// hyperlink and Unicode flags to match, pass 1 only the hyperlink flag, pass 2 only the Unicode
// flag, and later passes take any style. A candidate that is not a TFontInfo is accepted only in
// pass 3.
bool TFontInfo::MapPassAccepts(int pass, const TCustomRVInfo& candidate) const {
  auto* c = dynamic_cast<const TFontInfo*>(&candidate);
  if (!c) return pass == 3;
  switch (pass) {
    case 0: return c->Jump == Jump && c->Unicode == Unicode;
    case 1: return c->Jump == Jump;
    case 2: return c->Unicode == Unicode;
    default: return true;
  }
}

// After a merge the styles have new positions, so the reference is translated through mapping.
// With mapping[2] equal to 7 a reference to 2 becomes 7; one outside the mapping becomes -1, and a
// negative one is left alone.
void TFontInfo::FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList* textStyleMapping) {
  TCustomRVFontInfo::FixReferencesAfterMerge(mapping, textStyleMapping);
  if (NextStyleNo >= 0) NextStyleNo = NextStyleNo < mapping.Count() ? mapping[NextStyleNo] : -1;
}

// ---------------------------------------------------------------------------------------------------------
// TFontInfos

TFontInfo* TFontInfos::GetItem(int index) const {
  // An index out of range gives the invalid item and not a null pointer, so callers can use the
  // result without a check. Writing to that item would change it for each later bad index.
  return index < 0 || index >= Count() ? InvalidItem() : Items(index);
}

// The properties not passed in keep the values of a newly added style. The returned style is an
// item of the collection, so the caller must not delete it.
TFontInfo* TFontInfos::AddFont(const QString& name, int size, TColor color, TColor backColor, TFontStyles style) {
  TFontInfo* f = Add();
  f->FontName = name;
  f->Size = size;
  f->Color = color;
  f->BackColor = backColor;
  f->Style = style;
  return f;
}

TFontInfo* TFontInfos::AddFontEx(const QString& name, int size, TColor color, TColor backColor,
                                 TFontStyles style, int charset) {
  TFontInfo* f = AddFont(name, size, color, backColor, style);
  f->Charset = static_cast<uint8_t>(charset);
  return f;
}

// The item is created at the first request and then kept, even from this const method. It copies
// style 0 as it is at that moment, so later changes to style 0 do not reach it.
TFontInfo* TFontInfos::InvalidItem() const {
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrFontInfo>(Owner());
    if (Count() > 0) FInvalidItem->Assign(*Items(0));
    // The colours are set after the copy, which would overwrite them; white on red makes text with
    // a bad style number stand out.
    FInvalidItem->BackColor = clRed;
    FInvalidItem->Color = clWhite;
  }
  return FInvalidItem.get();
}

void TFontInfos::SetInvalidItem(const TFontInfo& value) {
  TFontInfo* item = InvalidItem();
  // Passing in the invalid item itself is allowed and changes nothing.
  if (item != &value) item->Assign(value);
}

// Returns the index of a style equal to the given one in the properties of mask, or -1. The base
// style is tried first, so text keeps its present style where that fits; after it the lowest
// matching index wins.
int TFontInfos::FindSuchStyle(int baseStyle, const TFontInfo& style, TRVFontInfoProperties mask) const {
  const TRVFontInfoProperties ignore = AllTextStyleProperties - mask;
  // An invalid base stands for the invalid item, which is no answer to give back.
  const bool baseValid = baseStyle >= 0 && baseStyle < Count();
  if (baseValid && style.IsEqual(*Items(baseStyle), ignore)) return baseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && style.IsEqual(*Items(i), ignore)) return i;
  return -1;
}

// Always ends with a usable index. The added copy is marked as not standard, and as the newest
// item it stands at the end, hence Count() - 1.
int TFontInfos::FindSuchStyleEx(int baseStyle, const TFontInfo& style, TRVFontInfoProperties mask) {
  int i = FindSuchStyle(baseStyle, style, mask);
  if (i >= 0) return i;
  TFontInfo* copy = Add();
  copy->Assign(style);
  copy->Standard = false;
  return Count() - 1;
}

// Shared search of the methods below: it looks for a style that satisfies wanted and equals the
// base in whatever is not ignored. The caller has to ignore the properties it wants to change, or
// no style with a new value could equal the base.
int TFontInfos::FindWith(int baseStyle, TRVFontInfoProperties ignore,
                         const std::function<bool(const TFontInfo&)>& wanted) const {
  // For a bad index this is the invalid item, which serves for the comparison but is never itself
  // the answer.
  const TFontInfo* base = GetItem(baseStyle);
  // A base that already satisfies the request needs no comparison with itself and is returned at
  // once.
  if (baseStyle >= 0 && baseStyle < Count() && wanted(*base)) return baseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && wanted(*Items(i)) && base->IsEqual(*Items(i), ignore)) return i;
  return -1;
}

// The font name has to match here to the letter, although IsEqual ignores its case.
int TFontInfos::FindStyleWithFont(int baseStyle, const TFont& font) const {
  return FindWith(baseStyle,
                  {rvfiFontName, rvfiSize, rvfiCharset, rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout, rvfiColor},
                  [&](const TFontInfo& s) {
                    return s.Size == font.Size && s.Style == font.Style && s.FontName == font.Name &&
                           s.Charset == font.Charset && s.Color == font.Color;
                  });
}

int TFontInfos::FindStyleWithFontSize(int baseStyle, int size) const {
  return FindWith(baseStyle, {rvfiSize}, [&](const TFontInfo& s) { return s.Size == size; });
}

int TFontInfos::FindStyleWithColor(int baseStyle, TColor color, TColor backColor) const {
  return FindWith(baseStyle, {rvfiColor, rvfiBackColor},
                  [&](const TFontInfo& s) { return s.Color == color && s.BackColor == backColor; });
}

int TFontInfos::FindStyleWithFontName(int baseStyle, const QString& fontName) const {
  return FindWith(baseStyle, {rvfiFontName}, [&](const TFontInfo& s) { return s.FontName == fontName; });
}

// Only styles that are not Unicode qualify, so the Unicode flag is ignored in the comparison; a
// Unicode base can then lead to a style that differs from it in that flag.
int TFontInfos::FindStyleWithCharset(int baseStyle, int charset) const {
  return FindWith(baseStyle, {rvfiCharset, rvfiUnicode},
                  [&](const TFontInfo& s) { return s.Charset == charset && !s.Unicode; });
}

// Only the bits in mask are requested, and the others must agree with the base. With bold and
// italic in mask and bold in value, the result is bold, not italic, and underlined just as the
// base is.
int TFontInfos::FindStyleWithFontStyle(int baseStyle, TFontStyles value, TFontStyles mask) const {
  TRVFontInfoProperties ignore;
  if (mask & fsBold) ignore.Include(rvfiBold);
  if (mask & fsItalic) ignore.Include(rvfiItalic);
  if (mask & fsUnderline) ignore.Include(rvfiUnderline);
  if (mask & fsStrikeOut) ignore.Include(rvfiStrikeout);
  return FindWith(baseStyle, ignore, [&](const TFontInfo& s) { return (s.Style & mask) == (value & mask); });
}

void TFontInfos::SaveToINI(IniFile& ini, const QString& section) const {
  ini.WriteInteger(section, QStringLiteral("FontsCount"), Count());
  for (int i = 0; i < Count(); ++i) {
    const TFontInfo& f = *Items(i);
    // The index goes into the key pattern, so the keys of all the styles can share one section.
    // LoadFromINI has to build the same pattern.
    const QString fs = QStringLiteral("Font%s") + QString::number(i);
    f.SaveToINI(ini, section, fs, AllTextStyleProperties);
    // Without "Jump" a loaded style takes the hyperlink flag of its position and the cursor its loader
    // passes (the sheet's), not its own; so the flag is always stored, as the loader itself writes it back.
    ini.WriteString(section, K(fs, "Jump"), f.Jump ? QStringLiteral("Yes") : QStringLiteral("No"));
  }
}

void TFontInfos::LoadFromINI(IniFile& ini, const QString& section, int defJumpCursor) {
  // Every saved style wrote at least its name, so a larger count cannot be real.
  const int maxCount = static_cast<int>(ini.ReadSection(section).size());
  int count = ReadInt(ini, section, QStringLiteral("FontsCount"), 6);
  // A negative or impossible count falls back to 6, the number used when the key is missing. Six
  // is accepted even with fewer keys, since absent styles are filled with defaults.
  if (count < 0 || (count > maxCount && count != 6)) count = 6;
  // The old styles are dropped only after the count is settled; pointers to them are no longer
  // valid after this.
  Clear();
  // Positions 4 and 5 become hyperlinks when their section has no Jump key, so an empty section
  // gives six default styles of which the last two are links.
  for (int i = 0; i < count; ++i)
    Add()->LoadFromINI(ini, section, QStringLiteral("Font%s") + QString::number(i), i == 4 || i == 5,
                       defJumpCursor);
}

}  // namespace tavrino::rv
