/*
 * Holds the properties of a paragraph style, compares and merges them, and writes them out as INI,
 * RTF, DOCX and CSS. The base class carries the layout fields, TParaInfo adds links to other
 * styles by index, and TParaInfos is the indexed collection that finds or adds styles. Property
 * sets run through nearly everything: they pick which fields are copied, compared, reported as
 * changed or written. The four writers read the same fields but differ in units and in how they
 * treat defaults, so a new property has to be added to copying, resetting, comparison, change
 * detection and each format. Indexes outside the collection resolve to a shared, visibly marked
 * item instead of null.
 */
#include "richtext/style/rvparainfo.h"

#include "richtext/base/rvsimilarity.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {

// Puts a property word into a key pattern. The patterns come from the collection as "Para%s" plus
// the item number, so for item 3 the pattern is "Para%s3" and the word lands between the prefix
// and the number. Nested objects pass a word that itself holds %s, which yields a new pattern for
// their own keys.
QString K(const QString& fs, const char* word) { return FormatKey(fs, QLatin1String(word)); }

// The four option tables are parallel: entry i of each describes the same option. The loops over
// them use a literal 6, so adding an option means extending every table in the same order and
// changing each loop bound.
const TRVParaOption kOptionOf[6] = {rvpaoNoWrap,           rvpaoReadOnly,          rvpaoStyleProtect,
                                    rvpaoDoNotWantReturns, rvpaoKeepLinesTogether, rvpaoKeepWithNext};
// The property flag that decides whether the option at the same index takes part in a copy,
// comparison or save.
const TRVParaInfoProperty kOptionProp[6] = {rvpiNoWrap,           rvpiReadOnly,          rvpiStyleProtect,
                                            rvpiDoNotWantReturns, rvpiKeepLinesTogether, rvpiKeepWithNext};
// INI key words. Renaming one makes existing settings for that option read as false.
const char* const kOptionKey[6] = {"NoWrap",           "ReadOnly",          "StyleProtect",
                                   "DoNotWantReturns", "KeepLinesTogether", "KeepWithNext"};
// Points that SimilarityValue gives when both styles agree on the option, so a read-only mismatch
// costs far more than a mismatch in pagination options.
const int kOptionWeight[6] = {1000, 100000, 1000, 10000, 500, 500};

// An explicit style wins over the one the item belongs to. With neither, the length is taken as
// pixels, so an item outside any style can still be written.
int Twips(const TRVStyle* style, const TCustomRVParaInfo& p, TRVStyleLength v) {
  if (!style) style = p.GetRVStyle();
  return style ? style->GetAsTwips(v) : TRVStyle::GetAsTwipsEx(v, rvstuPixels);
}

// Has no style parameter, unlike Twips: the item's own style sets the unit, with pixels as the
// fallback.
QByteArray CSSSize(const TCustomRVParaInfo& p, TRVStyleLength v) {
  TRVStyle* style = p.GetRVStyle();
  return style ? style->GetCSSSize(v) : TRVStyle::GetCSSSizeEx(v, rvstuPixels);
}

// Anything but 100 counts for percent spacing, including tighter values such as 80. For the other
// types the value is a length, so only a positive one counts.
bool HasExtraLineSpacing(const TCustomRVParaInfo& p) {
  return p.LineSpacingType == rvlsPercent ? p.LineSpacing != 100 : p.LineSpacing > 0;
}

QByteArray Num(int v) { return QByteArray::number(v); }

// The padding of a paragraph in CSS: its drawn border's offsets, widened to its background's.
QRect CSSPadding(const TCustomRVParaInfo& p, bool withBackground) {
  // The rectangle serves as four side distances, not as an area. It is built from two points
  // because a default QRect has its right and bottom at -1, which would leak into the padding as a
  // negative size.
  QRect r(QPoint(0, 0), QPoint(0, 0));
  if (p.Border.IsDrawn()) p.Border.BorderOffsets.AssignToRect(r);
  if (withBackground && p.Background.Color != clNone) p.Background.BorderOffsets.AssignToRectIfGreater(r);
  return r;
}

// Ordered top, right, bottom, left like the CSS shorthand. The defaulted equality lets the CSS
// writer compare a whole set against the base style.
struct Margins {
  int Top, Right, Bottom, Left;
  bool operator==(const Margins&) const = default;
};

// Spacing and indents in the model reach up to the text, while a CSS margin starts outside the
// border, so padding and border width are taken off. With 10 before, 3 padding and a total border
// width of 2, the margin is 5. A space smaller than padding plus border gives 0, not a negative
// margin.
Margins CSSMargins(const TCustomRVParaInfo& p, const QRect& padding) {
  const int w = p.Border.IsDrawn() ? p.Border.GetTotalWidth() : 0;
  return {std::max(p.SpaceBefore() - padding.top() - w, 0), std::max(p.RightIndent - padding.right() - w, 0),
          std::max(p.SpaceAfter() - padding.bottom() - w, 0), std::max(p.LeftIndent - padding.left() - w, 0)};
}

// Only the first character of the leader chooses the code, and an unknown character becomes dots.
// The string must not be empty, which the callers check first.
QByteArray LeaderRTF(const QString& leader) {
  switch (leader[0].unicode()) {
    case '-': return "\\tlhyph";
    case '=': return "\\tleq";
    case '_': return "\\tlul";
    case 0xB7: return "\\tlmdot";
    default: return "\\tldot";
  }
}

// Must stay in step with LeaderRTF so that the same leader looks alike in both formats. It has the
// same need for a non-empty string.
QByteArray LeaderOOXML(const QString& leader) {
  switch (leader[0].unicode()) {
    case '-': return "hyphen";
    case '=': return "heavy";
    case '_': return "underscore";
    case 0xB7: return "middleDot";
    default: return "dot";
  }
}

}  // namespace

TCustomRVParaInfo::TCustomRVParaInfo(TCustomRVInfos* collection) : TCustomFontOrParaRVInfo(collection) {
  StyleName = kDefaultParaStyleName;
}

// A source of another class skips the paragraph fields but still goes to the base class, which
// copies what it shares.
void TCustomRVParaInfo::Assign(const TCustomRVInfo& source) {
  if (auto* s = dynamic_cast<const TCustomRVParaInfo*>(&source)) {
    FirstIndent = s->FirstIndent;
    LeftIndent = s->LeftIndent;
    RightIndent = s->RightIndent;
    Alignment = s->Alignment;
    SetSpaceBefore(s->FSpaceBefore);
    SetSpaceAfter(s->FSpaceAfter);
    LineSpacing = s->LineSpacing;
    LineSpacingType = s->LineSpacingType;
    Background.Assign(s->Background);
    Border.Assign(s->Border);
    Tabs.Assign(s->Tabs);
    Options = s->Options;
    BiDiMode = s->BiDiMode;
    OutlineLevel = s->OutlineLevel;
  }
  TCustomFontOrParaRVInfo::Assign(source);
}

// Copies just the properties named in p and leaves the others as they are. The base-class Assign
// is not called, so the style name is not taken over.
void TCustomRVParaInfo::AssignSelectedProperties(const TCustomRVParaInfo& s, TRVParaInfoProperties p) {
  if (p.Has(rvpiFirstIndent)) FirstIndent = s.FirstIndent;
  if (p.Has(rvpiLeftIndent)) LeftIndent = s.LeftIndent;
  if (p.Has(rvpiRightIndent)) RightIndent = s.RightIndent;
  if (p.Has(rvpiSpaceBefore)) SetSpaceBefore(s.FSpaceBefore);
  if (p.Has(rvpiSpaceAfter)) SetSpaceAfter(s.FSpaceAfter);
  if (p.Has(rvpiAlignment)) Alignment = s.Alignment;
  if (p.Has(rvpiLineSpacing)) LineSpacing = s.LineSpacing;
  if (p.Has(rvpiLineSpacingType)) LineSpacingType = s.LineSpacingType;
  // Set is given the source's state, so an option that is off in the source is also switched off
  // here, not merely left alone.
  for (int i = 0; i < 6; ++i)
    if (p.Has(kOptionProp[i])) Options.Set(kOptionOf[i], s.Options.Has(kOptionOf[i]));
  if (p.Has(rvpiTabs)) Tabs.Assign(s.Tabs);
  if (p.Has(rvpiBiDiMode)) BiDiMode = s.BiDiMode;
  if (p.Has(rvpiOutlineLevel)) OutlineLevel = s.OutlineLevel;
  Background.AssignValidProperties(s.Background, p);
  Border.AssignValidProperties(s.Border, p);
}

// These values are the defaults that CalculateModifiedProperties2 compares against and that
// LoadFromINI assumes for absent keys. Change them together, or a default style would be reported
// as modified.
void TCustomRVParaInfo::ResetMainProperties() {
  FirstIndent = LeftIndent = RightIndent = 0;
  Alignment = rvaLeft;
  FSpaceBefore = FSpaceAfter = 0;
  LineSpacing = 100;
  LineSpacingType = rvlsPercent;
  Tabs.Clear();
  Options = {};
  BiDiMode = rvbdUnspecified;
  OutlineLevel = 0;
}

void TCustomRVParaInfo::ResetBorderAndBackProperties() {
  Border.Reset();
  Background.Reset();
}

void TCustomRVParaInfo::Reset() {
  TCustomFontOrParaRVInfo::Reset();
  ResetMainProperties();
  ResetBorderAndBackProperties();
}

// Rescales each stored length, including those inside tabs, border and background offsets. A new
// length field must be added here, or it would keep its old number under the new unit.
void TCustomRVParaInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  const TRVStyle* st = GetRVStyle();
  for (TRVStyleLength* v : {&FirstIndent, &LeftIndent, &RightIndent, &FSpaceBefore, &FSpaceAfter})
    *v = TRVStyle::GetAsDifferentUnitsOf(st, *v, newUnits);
  // Percent spacing is a ratio with no unit, so converting it would corrupt it. For the other
  // types the same field holds a length.
  if (LineSpacingType != rvlsPercent) LineSpacing = TRVStyle::GetAsDifferentUnitsOf(st, LineSpacing, newUnits);
  Tabs.ConvertToDifferentUnits(st, newUnits);
  Border.ConvertToDifferentUnits(st, newUnits);
  Background.BorderOffsets.ConvertToDifferentUnits(st, newUnits);
}

// The set ig lists properties to ignore, the reverse of the masks used for copying and saving. An
// empty set compares all the properties handled here. The style name takes no part.
bool TCustomRVParaInfo::IsEqual(const TCustomRVParaInfo& v, TRVParaInfoProperties ig) const {
  if (!(ig.Has(rvpiFirstIndent) || FirstIndent == v.FirstIndent) ||
      !(ig.Has(rvpiLeftIndent) || LeftIndent == v.LeftIndent) ||
      !(ig.Has(rvpiRightIndent) || RightIndent == v.RightIndent) ||
      !(ig.Has(rvpiSpaceBefore) || FSpaceBefore == v.FSpaceBefore) ||
      !(ig.Has(rvpiSpaceAfter) || FSpaceAfter == v.FSpaceAfter) ||
      !(ig.Has(rvpiAlignment) || Alignment == v.Alignment) ||
      !(ig.Has(rvpiLineSpacing) || LineSpacing == v.LineSpacing) ||
      !(ig.Has(rvpiLineSpacingType) || LineSpacingType == v.LineSpacingType))
    return false;
  for (int i = 0; i < 6; ++i)
    if (!ig.Has(kOptionProp[i]) && Options.Has(kOptionOf[i]) != v.Options.Has(kOptionOf[i])) return false;
  return (ig.Has(rvpiBiDiMode) || BiDiMode == v.BiDiMode) &&
         (ig.Has(rvpiOutlineLevel) || OutlineLevel == v.OutlineLevel) &&
         (ig.Has(rvpiTabs) || Tabs.IsEqual(v.Tabs)) && Background.IsEqual_Para(v.Background, ig) &&
         Border.IsEqual_Para(v.Border, ig);
}

// An empty ignore set makes each property count. An object that is not a paragraph style is
// unequal, not an error.
bool TCustomRVParaInfo::IsFullyEqual(const TCustomRVInfo& value) const {
  auto* v = dynamic_cast<const TCustomRVParaInfo*>(&value);
  return v && IsEqual(*v, {});
}

// Compares the fields directly, with no way to leave one out. The two flags have no meaning at
// this level; TParaInfo uses the first for its links to other styles.
bool TCustomRVParaInfo::IsSimpleEqual(const TCustomRVInfo& value, bool, bool) const {
  auto* v = dynamic_cast<const TCustomRVParaInfo*>(&value);
  return v && Alignment == v->Alignment && FirstIndent == v->FirstIndent && LeftIndent == v->LeftIndent &&
         RightIndent == v->RightIndent && FSpaceBefore == v->FSpaceBefore && FSpaceAfter == v->FSpaceAfter &&
         LineSpacing == v->LineSpacing && LineSpacingType == v->LineSpacingType && Options == v->Options &&
         BiDiMode == v->BiDiMode && OutlineLevel == v->OutlineLevel && Background.IsEqual(v->Background) &&
         Tabs.IsEqual(v->Tabs) && Border.IsEqual(v->Border);
}

// Scores how close two styles are, a higher result meaning a better match. Lengths contribute by
// their difference, while matching enumerations and options add fixed amounts. Another class
// scores 0, but 0 is not a lower limit, because the line spacing step can subtract.
int TCustomRVParaInfo::SimilarityValue(const TCustomRVInfo& value) const {
  auto* vp = dynamic_cast<const TCustomRVParaInfo*>(&value);
  if (!vp) return 0;
  const TCustomRVParaInfo& v = *vp;
  // One pixel at 96 dpi is 15 twips, so the weight per unit is divided by 15 for twips to keep
  // scores comparable. Integer division makes 1000 / 15 equal to 66.
  const int w = Units() == rvstuTwips ? 15 : 1;
  int r = CompareInts(FirstIndent, v.FirstIndent, 1000 / w) + CompareInts(LeftIndent, v.LeftIndent, 1000 / w) +
          CompareInts(RightIndent, v.RightIndent, 1000 / w) + CompareInts(FSpaceBefore, v.FSpaceBefore, 1000 / w) +
          CompareInts(FSpaceAfter, v.FSpaceAfter, 1000 / w);
  r += Background.SimilarityValue(v.Background, w) + Tabs.SimilarityValue(v.Tabs, w) +
       Border.SimilarityValue(v.Border, w);
  if (Alignment == v.Alignment) r += 50000;
  if (BiDiMode == v.BiDiMode) r += 10000;
  if (OutlineLevel == v.OutlineLevel) r += 50000;
  for (int i = 0; i < 6; ++i)
    if (Options.Has(kOptionOf[i]) == v.Options.Has(kOptionOf[i])) r += kOptionWeight[i];
  // Values are comparable only when their types agree, since one may be a percentage and the other
  // a length. The percent weight is therefore not divided by the unit factor. With different
  // types, only a normal spacing set against an extra one is penalised: 100 percent against a
  // 20-pixel exact height loses 20000, while 150 percent against that height loses nothing.
  if (LineSpacingType == v.LineSpacingType)
    r += CompareInts(LineSpacing, v.LineSpacing, LineSpacingType == rvlsPercent ? 5000 : 5000 / w);
  else if (HasExtraLineSpacing(*this) != HasExtraLineSpacing(v))
    r -= 20000;
  return r;
}

// Returns the properties whose values differ from s, limited to those in possible. Each border
// side and each offset has a flag of its own, so a change to one side does not mark the others.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties(const TCustomRVParaInfo& s,
                                                                     TRVParaInfoProperties possible) const {
  TRVParaInfoProperties r;
  auto check = [&](TRVParaInfoProperty p, bool differs) {
    if (possible.Has(p) && differs) r.Include(p);
  };
  check(rvpiFirstIndent, FirstIndent != s.FirstIndent);
  check(rvpiLeftIndent, LeftIndent != s.LeftIndent);
  check(rvpiRightIndent, RightIndent != s.RightIndent);
  check(rvpiSpaceBefore, FSpaceBefore != s.FSpaceBefore);
  check(rvpiSpaceAfter, FSpaceAfter != s.FSpaceAfter);
  check(rvpiAlignment, Alignment != s.Alignment);
  check(rvpiLineSpacing, LineSpacing != s.LineSpacing);
  check(rvpiLineSpacingType, LineSpacingType != s.LineSpacingType);
  check(rvpiBackground_Color, Background.Color != s.Background.Color);
  const TRVRect &bo = Background.BorderOffsets, &sbo = s.Background.BorderOffsets;
  check(rvpiBackground_BO_Left, bo.Left != sbo.Left);
  check(rvpiBackground_BO_Top, bo.Top != sbo.Top);
  check(rvpiBackground_BO_Right, bo.Right != sbo.Right);
  check(rvpiBackground_BO_Bottom, bo.Bottom != sbo.Bottom);
  check(rvpiBorder_Color, Border.Color != s.Border.Color);
  check(rvpiBorder_Style, Border.Style != s.Border.Style);
  check(rvpiBorder_Width, Border.Width != s.Border.Width);
  check(rvpiBorder_InternalWidth, Border.InternalWidth != s.Border.InternalWidth);
  const TRVRect &o = Border.BorderOffsets, &so = s.Border.BorderOffsets;
  check(rvpiBorder_BO_Left, o.Left != so.Left);
  check(rvpiBorder_BO_Top, o.Top != so.Top);
  check(rvpiBorder_BO_Right, o.Right != so.Right);
  check(rvpiBorder_BO_Bottom, o.Bottom != so.Bottom);
  const TRVBooleanRect &vb = Border.VisibleBorders, &svb = s.Border.VisibleBorders;
  check(rvpiBorder_Vis_Left, vb.Left != svb.Left);
  check(rvpiBorder_Vis_Top, vb.Top != svb.Top);
  check(rvpiBorder_Vis_Right, vb.Right != svb.Right);
  check(rvpiBorder_Vis_Bottom, vb.Bottom != svb.Bottom);
  for (int i = 0; i < 6; ++i) check(kOptionProp[i], Options.Has(kOptionOf[i]) != s.Options.Has(kOptionOf[i]));
  // Tabs are one property: a single differing tab marks the whole list.
  check(rvpiTabs, !Tabs.IsEqual(s.Tabs));
  check(rvpiBiDiMode, BiDiMode != s.BiDiMode);
  check(rvpiOutlineLevel, OutlineLevel != s.OutlineLevel);
  return r;
}

// The same test against built-in defaults, for a style that has no parent to compare with. The
// literals must match the reset values: percent spacing of 100, a border width of 1, and all four
// border sides visible.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties2(TRVParaInfoProperties possible) const {
  TRVParaInfoProperties r;
  auto check = [&](TRVParaInfoProperty p, bool differs) {
    if (possible.Has(p) && differs) r.Include(p);
  };
  check(rvpiFirstIndent, FirstIndent != 0);
  check(rvpiLeftIndent, LeftIndent != 0);
  check(rvpiRightIndent, RightIndent != 0);
  check(rvpiSpaceBefore, FSpaceBefore != 0);
  check(rvpiSpaceAfter, FSpaceAfter != 0);
  check(rvpiAlignment, Alignment != rvaLeft);
  check(rvpiLineSpacing, LineSpacing != 100);
  check(rvpiLineSpacingType, LineSpacingType != rvlsPercent);
  check(rvpiBackground_Color, Background.Color != clNone);
  const TRVRect& bo = Background.BorderOffsets;
  check(rvpiBackground_BO_Left, bo.Left != 0);
  check(rvpiBackground_BO_Top, bo.Top != 0);
  check(rvpiBackground_BO_Right, bo.Right != 0);
  check(rvpiBackground_BO_Bottom, bo.Bottom != 0);
  check(rvpiBorder_Style, Border.Style != rvbNone);
  check(rvpiBorder_Color, Border.Color != clWindowText);
  check(rvpiBorder_Width, Border.Width != 1);
  check(rvpiBorder_InternalWidth, Border.InternalWidth != 1);
  const TRVRect& o = Border.BorderOffsets;
  check(rvpiBorder_BO_Left, o.Left != 0);
  check(rvpiBorder_BO_Top, o.Top != 0);
  check(rvpiBorder_BO_Right, o.Right != 0);
  check(rvpiBorder_BO_Bottom, o.Bottom != 0);
  const TRVBooleanRect& vb = Border.VisibleBorders;
  // A border side is visible by default, so it is the hidden side that counts as modified.
  check(rvpiBorder_Vis_Left, !vb.Left);
  check(rvpiBorder_Vis_Top, !vb.Top);
  check(rvpiBorder_Vis_Right, !vb.Right);
  check(rvpiBorder_Vis_Bottom, !vb.Bottom);
  for (int i = 0; i < 6; ++i) check(kOptionProp[i], Options.Has(kOptionOf[i]));
  check(rvpiTabs, Tabs.Count() > 0);
  check(rvpiBiDiMode, BiDiMode != rvbdUnspecified);
  check(rvpiOutlineLevel, OutlineLevel != 0);
  return r;
}

// A value equal to its default is not written, which keeps the section small. The defaults passed
// here therefore have to equal the ones LoadFromINI uses, or a skipped value would come back
// different.
void TCustomRVParaInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                                  TRVParaInfoProperties p) const {
  TCustomFontOrParaRVInfo::SaveToINI(ini, section, fs);
  auto wi = [&](TRVParaInfoProperty prop, const char* word, int def, int value) {
    if (p.Has(prop)) WriteIntegerIfChanged(ini, section, K(fs, word), def, value);
  };
  wi(rvpiSpaceBefore, "SpaceBefore", 0, FSpaceBefore);
  wi(rvpiSpaceAfter, "SpaceAfter", 0, FSpaceAfter);
  wi(rvpiLeftIndent, "LeftIndent", 0, LeftIndent);
  wi(rvpiRightIndent, "RightIndent", 0, RightIndent);
  wi(rvpiFirstIndent, "FirstIndent", 0, FirstIndent);
  wi(rvpiLineSpacing, "LineSpacing", 100, LineSpacing);
  wi(rvpiLineSpacingType, "LSType", 0, LineSpacingType);
  wi(rvpiAlignment, "Alignment", 0, Alignment);
  wi(rvpiBiDiMode, "BiDiMode", 0, BiDiMode);
  wi(rvpiOutlineLevel, "OutlineLevel", 0, OutlineLevel);
  for (int i = 0; i < 6; ++i)
    if (p.Has(kOptionProp[i]))
      WriteBoolIfChanged(ini, section, K(fs, kOptionKey[i]), false, Options.Has(kOptionOf[i]));
  // The word carries its own %s, so the border receives a pattern for its keys within this
  // paragraph's names. Background and tabs work the same way.
  Border.SaveToINI(ini, section, K(fs, "Border%s"), p);
  Background.SaveToINI(ini, section, K(fs, "Background%s"), p);
  if (p.Has(rvpiTabs)) Tabs.SaveToINI(ini, section, K(fs, "Tab%s"));
}

// Each field is assigned whether or not its key exists, so values from before the load do not
// survive in a reused object.
void TCustomRVParaInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  TCustomFontOrParaRVInfo::LoadFromINI(ini, section, fs, kDefaultParaStyleName);
  auto ri = [&](const char* word, int def) { return ReadInt(ini, section, K(fs, word), def); };
  SetSpaceBefore(ri("SpaceBefore", 0));
  SetSpaceAfter(ri("SpaceAfter", 0));
  LeftIndent = ri("LeftIndent", 0);
  RightIndent = ri("RightIndent", 0);
  FirstIndent = ri("FirstIndent", 0);
  LineSpacing = ri("LineSpacing", 100);
  // Enumerations are read with limits from 0 to their last member before the cast. The writers use
  // some of them as array indexes, so a limit must grow together with both the enumeration and
  // those arrays.
  LineSpacingType =
      static_cast<TRVLineSpacingType>(ReadIntInRange(ini, section, K(fs, "LSType"), 0, 0, rvlsLineHeightExact));
  Alignment = static_cast<TRVAlignment>(ReadIntInRange(ini, section, K(fs, "Alignment"), 0, 0, rvaJustify));
  BiDiMode = static_cast<TRVBiDiMode>(ReadIntInRange(ini, section, K(fs, "BiDiMode"), 0, 0, rvbdRightToLeft));
  OutlineLevel = ri("OutlineLevel", 0);
  // Cleared first because the loop only adds options; without this, an option set earlier would
  // stay on when its key is absent.
  Options = {};
  for (int i = 0; i < 6; ++i)
    if (ReadBool(ini, section, K(fs, kOptionKey[i]), false)) Options.Include(kOptionOf[i]);
  Border.LoadFromINI(ini, section, K(fs, "Border%s"));
  Background.LoadFromINI(ini, section, K(fs, "Background%s"));
  Tabs.LoadFromINI(ini, section, K(fs, "Tab%s"));
}

// Builds the whole paragraph formatting as one byte string and writes it once at the end, with
// lengths in twips. The colour table must already hold the background and border colours, since
// only their indexes are written here.
void TCustomRVParaInfo::SaveRTFToStream(QIODevice& stream, const TCustomRVRTFTables& rtfTables,
                                        TRVStyleLength minAllowedTabPos, const QByteArray& filiText,
                                        const TRVStyle* rvStyle) const {
  auto tw = [&](TRVStyleLength v) { return Num(Twips(rvStyle, *this, v)); };
  QByteArray s;
  if (BiDiMode == rvbdLeftToRight) s += "\\ltrpar";
  if (BiDiMode == rvbdRightToLeft) s += "\\rtlpar";
  switch (LineSpacingType) {
    case rvlsPercent:
      // RTF counts proportional spacing in 240ths of a line: 150 percent gives 150 * 240 / 100 =
      // 360, marked by \slmult1. A value of 100 is the RTF default and is left out.
      if (LineSpacing != 100) s += "\\sl" + Num(LineSpacing * 240 / 100) + "\\slmult1";
      break;
    case rvlsLineHeightAtLeast: s += "\\sl" + tw(LineSpacing) + "\\slmult0"; break;
    // In RTF a negative \sl means an exact height, a positive one a minimum. The sign is all that
    // separates this case from the one above.
    case rvlsLineHeightExact: s += "\\sl" + Num(-Twips(rvStyle, *this, LineSpacing)) + "\\slmult0"; break;
    default: break;
  }
  if (Options.Has(rvpaoKeepLinesTogether)) s += "\\keep";
  if (Options.Has(rvpaoKeepWithNext)) s += "\\keepn";
  // A caller's own indent text replaces both the first-line and the left indent, so it has to
  // supply the two of them.
  if (!filiText.isEmpty())
    s += filiText;
  else
    s += "\\fi" + tw(FirstIndent) + "\\li" + tw(LeftIndent);
  for (int i = 0; i < Tabs.Count(); ++i) {
    const TRVTabInfo& tab = *Tabs.Items(i);
    // Tabs at or before the limit are dropped here, whereas the DOCX writer emits them as cleared.
    if (tab.Position() <= minAllowedTabPos) continue;
    if (tab.Align == rvtaRight) s += "\\tqr";
    if (tab.Align == rvtaCenter) s += "\\tqc";
    // Alignment and leader codes must come before \tx, because \tx ends the definition of one tab
    // and the codes apply to the tab that follows them.
    if (!tab.Leader.isEmpty()) s += LeaderRTF(tab.Leader);
    s += "\\tx" + tw(tab.Position());
  }
  static const char kAlign[] = "lrcj";
  // The letters are indexed by Alignment, in the order left, right, center, justify. Reordering
  // the enumeration would silently swap the alignments.
  s += QByteArray("\\q") + kAlign[Alignment] + "\\ri" + tw(RightIndent);
  // Outline levels start at 1 in the model and at 0 in RTF, so level 1 is written as 0. Level 0
  // means body text in the defaults used here.
  if (IsHeading(9)) s += "\\outlinelevel" + Num(OutlineLevel - 1);
  if (Background.Color != clNone) s += "\\cbpat" + Num(rtfTables.GetColorIndex(Background.Color));
  // Local copies, because a drawn border below reduces them while the style itself must stay
  // unchanged.
  TRVStyleLength spaceBefore = FSpaceBefore, spaceAfter = FSpaceAfter;
  if (Border.IsDrawn()) {
    s += "\\brdrbtw";
    // Indexed by the border style. The last two entries are the codes for the left and top sides;
    // the right and bottom sides need the mirrored pair.
    static const char* const kCode[] = {"", "s", "db", "triple", "thtnmg", "tnthmg"};
    const bool thick = Border.Style == rvbThickInside || Border.Style == rvbThickOutside;
    const QByteArray tail = "\\brdrcf" + Num(rtfTables.GetColorIndex(Border.Color)) + "\\brdrw" +
                            tw(thick ? 2 * Border.Width : Border.Width);
    const QByteArray side = QByteArray("\\brdr") + kCode[Border.Style] + tail;
    // An uneven border has to be mirrored on the opposite side so that its thick line stays
    // inside, or outside, all round. The even styles use one code for the four sides.
    QByteArray side2 = side;
    if (Border.Style == rvbThickInside) side2 = "\\brdrtnthmg" + tail;
    if (Border.Style == rvbThickOutside) side2 = "\\brdrthtnmg" + tail;
    const TRVBooleanRect& vis = Border.VisibleBorders;
    const TRVRect& offs = Border.BorderOffsets;
    QByteArray sides;
    if (vis.Left) sides += "\\brdrl\\brsp" + tw(offs.Left) + side;
    if (vis.Top) {
      sides += "\\brdrt\\brsp" + tw(offs.Top) + side;
      // RTF adds the border distance to the spacing, while the model's spacing includes it. With
      // 120 twips before and an offset of 40, the result is \brsp40 and \sb80. A hidden side
      // leaves its spacing whole.
      spaceBefore = std::max(spaceBefore - offs.Top, 0);
    }
    if (vis.Right) sides += "\\brdrr\\brsp" + tw(offs.Right) + side2;
    if (vis.Bottom) {
      sides += "\\brdrb\\brsp" + tw(offs.Bottom) + side2;
      spaceAfter = std::max(spaceAfter - offs.Bottom, 0);
    }
    s += sides;
  }
  s += "\\sb" + tw(spaceBefore) + "\\sa" + tw(spaceAfter);
  StreamWriteText(stream, s);
}

// Returns the inner elements of the paragraph properties, limited to those in p. Unlike the RTF
// writer, it also writes values equal to a default when p names them, which lets a style override
// what it inherits.
QByteArray TCustomRVParaInfo::GetOOXMLStr(const TRVStyle* rvStyle, TRVStyleLength minAllowedTabPos,
                                          const TRVTabInfos* parentTabs, TRVParaInfoProperties p) const {
  auto tw = [&](TRVStyleLength v) { return Num(Twips(rvStyle, *this, v)); };
  QByteArray s;
  if (p.Has(rvpiAlignment)) {
    static const char* const kJc[] = {"left", "right", "center", "both"};
    s += OOXMLValProperty("jc", kJc[Alignment]);
  }
  if (p.Has(rvpiOutlineLevel) && IsHeading(9)) s += OOXMLIntProperty("outlineLvl", OutlineLevel - 1);
  if (p.Has(rvpiKeepLinesTogether)) s += OOXMLBoolProperty("keepLines", Options.Has(rvpaoKeepLinesTogether));
  if (p.Has(rvpiKeepWithNext)) s += OOXMLBoolProperty("keepNext", Options.Has(rvpaoKeepWithNext));
  // The DOCX property has the opposite sense, so the option is negated.
  if (p.Has(rvpiNoWrap)) s += OOXMLBoolProperty("wordWrap", !Options.Has(rvpaoNoWrap));
  if (p.Has(rvpiFirstIndent) || p.Has(rvpiLeftIndent) || p.Has(rvpiRightIndent)) {
    s += "<w:ind";
    if (p.Has(rvpiLeftIndent)) s += " w:left=\"" + tw(LeftIndent) + '"';
    if (p.Has(rvpiRightIndent)) s += " w:right=\"" + tw(RightIndent) + '"';
    // The sign of the indent selects the attribute: -360 twips becomes w:hanging="360", and 360
    // becomes w:firstLine="360". Neither attribute takes the sign itself.
    if (p.Has(rvpiFirstIndent)) {
      if (FirstIndent < 0)
        s += " w:hanging=\"" + tw(-FirstIndent) + '"';
      else
        s += " w:firstLine=\"" + tw(FirstIndent) + '"';
    }
    s += "/>";
  }
  if (p.Has(rvpiBiDiMode)) s += OOXMLBoolProperty("bidi", BiDiMode == rvbdRightToLeft);
  if (p.Has(rvpiSpaceBefore) || p.Has(rvpiSpaceAfter) || p.Has(rvpiLineSpacing) || p.Has(rvpiLineSpacingType)) {
    s += "<w:spacing";
    if (p.Has(rvpiSpaceBefore)) s += " w:before=\"" + tw(FSpaceBefore) + '"';
    if (p.Has(rvpiSpaceAfter)) s += " w:after=\"" + tw(FSpaceAfter) + '"';
    // Value and rule are written together if either is in p, since a number means nothing without
    // its rule: 240ths of a line for auto, twips for the other two. Exact height stays positive
    // here, unlike in RTF.
    if (p.Has(rvpiLineSpacing) || p.Has(rvpiLineSpacingType)) {
      switch (LineSpacingType) {
        case rvlsPercent: s += " w:lineRule=\"auto\" w:line=\"" + Num(LineSpacing * 240 / 100) + '"'; break;
        case rvlsLineHeightAtLeast: s += " w:lineRule=\"atLeast\" w:line=\"" + tw(LineSpacing) + '"'; break;
        case rvlsLineHeightExact: s += " w:lineRule=\"exact\" w:line=\"" + tw(LineSpacing) + '"'; break;
        default: break;
      }
    }
    s += "/>";
  }
  // No background is written as "auto", which replaces an inherited fill instead of leaving it in
  // place.
  if (p.Has(rvpiBackground_Color))
    s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + ColorToOOXMLHex(Background.Color) + "\"/>";

  // A change of style, width or color concerns the whole border, so all four sides are written. If
  // only offsets changed, just the sides with a changed offset are.
  const bool anyBorder = p.Has(rvpiBorder_Style) || p.Has(rvpiBorder_Width) || p.Has(rvpiBorder_Color);
  struct Side {
    const char* Name;
    TRVParaInfoProperty Offset;
    bool Visible;
    TRVStyleLength Offs;
    bool TopOrLeft;
  };
  const TRVBooleanRect& vis = Border.VisibleBorders;
  const TRVRect& offs = Border.BorderOffsets;
  const Side sides[4] = {{"top", rvpiBorder_BO_Top, vis.Top, offs.Top, true},
                         {"left", rvpiBorder_BO_Left, vis.Left, offs.Left, true},
                         {"bottom", rvpiBorder_BO_Bottom, vis.Bottom, offs.Bottom, false},
                         {"right", rvpiBorder_BO_Right, vis.Right, offs.Right, false}};
  QByteArray borders;
  for (const Side& side : sides) {
    if (!anyBorder && !p.Has(side.Offset)) continue;
    QByteArray val;
    // A hidden side is written out as "none", so it also switches off a side inherited from a
    // parent style.
    if (!side.Visible || Border.Style == rvbNone) {
      val = "none";
    } else {
      switch (Border.Style) {
        case rvbSingle: val = "single"; break;
        case rvbDouble: val = "double"; break;
        case rvbTriple: val = "triple"; break;
        case rvbThickInside: val = side.TopOrLeft ? "thickThinSmallGap" : "thinThickSmallGap"; break;
        default: val = side.TopOrLeft ? "thinThickSmallGap" : "thickThinSmallGap"; break;
      }
    }
    borders += QByteArray("<w:") + side.Name + " w:val=\"" + val + '"';
    if (p.Has(rvpiBorder_Width)) {
      const bool thick = Border.Style == rvbThickInside || Border.Style == rvbThickOutside;
      const int t = Twips(rvStyle, *this, Border.Width) * (thick ? 2 : 1);
      // The size is in eighths of a point and a point is 20 twips: a line of 15 twips gives 15 * 8
      // / 20 = 6. Thick styles count the width twice, as in RTF.
      borders += " w:sz=\"" + Num(static_cast<int>(std::nearbyint(t * 8.0 / 20.0))) + '"';
    }
    // This distance is in whole points, so 100 twips gives 5 and a remainder is cut off.
    if (p.Has(side.Offset)) borders += " w:space=\"" + Num(Twips(rvStyle, *this, side.Offs) / 20) + '"';
    if (p.Has(rvpiBorder_Color)) borders += " w:color=\"" + ColorToOOXMLHex(Border.Color) + '"';
    borders += "/>";
  }
  if (!borders.isEmpty()) s += "<w:pBdr>" + borders + "</w:pBdr>";

  if (p.Has(rvpiTabs)) {
    TRVTabInfos merged;
    const TRVTabInfos* list = &Tabs;
    // Inherited tabs stay in force in DOCX unless they are cleared by name. The parent's list is
    // therefore merged with this one so that the loop also visits tabs missing here. With a parent
    // tab at 1000 and only 2000 here, 1000 is written as cleared and 2000 as a tab.
    if (parentTabs) {
      merged.Assign(*parentTabs);
      merged.AddFrom(Tabs);
      list = &merged;
    }
    QByteArray tabs;
    for (int i = 0; i < list->Count(); ++i) {
      const TRVTabInfo& tab = *list->Items(i);
      const bool clear = tab.Position() <= minAllowedTabPos || (parentTabs && Tabs.Find(tab.Position()) < 0);
      if (clear) {
        tabs += "<w:tab w:val=\"clear\" w:pos=\"" + tw(tab.Position()) + "\"/>";
        continue;
      }
      static const char* const kAlign[] = {"left", "right", "center"};
      tabs += QByteArray("<w:tab w:val=\"") + kAlign[tab.Align] + "\" w:pos=\"" + tw(tab.Position()) + '"';
      if (!tab.Leader.isEmpty()) tabs += " w:leader=\"" + LeaderOOXML(tab.Leader) + '"';
      tabs += "/>";
    }
    if (!tabs.isEmpty()) s += "<w:tabs>" + tabs + "</w:tabs>";
  }
  return s;
}

// Without a base it writes a full set of declarations, leaving out some defaults. With one it
// writes differences only, so a property reset to its default must be stated to undo the base. The
// two ignore flags suppress left alignment without a base, and the text indent and left margin.
void TCustomRVParaInfo::SaveCSSToStream(QIODevice& stream, const TCustomRVParaInfo* base, bool multiline,
                                        bool ignoreLeftAlignment, bool ignoreLeftIndents) const {
  auto decl = [&](const QByteArray& text) { StreamWriteTextOptLine(stream, ' ' + text + ';', multiline); };
  static const char* const kAlign[] = {"left", "right", "center", "justify"};
  if (base ? base->Alignment != Alignment : (Alignment != rvaLeft || !ignoreLeftAlignment))
    decl(QByteArray("text-align: ") + kAlign[Alignment]);
  if (base ? base->BiDiMode != BiDiMode : BiDiMode != rvbdUnspecified)
    decl("direction: " + QByteArray(BiDiMode == rvbdLeftToRight   ? "ltr"
                                    : BiDiMode == rvbdRightToLeft ? "rtl"
                                                                  : "inherit"));
  if (!ignoreLeftIndents && (!base || base->FirstIndent != FirstIndent))
    decl("text-indent: " + CSSSize(*this, FirstIndent));
  const bool lsDiffers = base && (base->LineSpacingType != LineSpacingType || base->LineSpacing != LineSpacing);
  if (LineSpacingType == rvlsPercent) {
    if (base ? lsDiffers : LineSpacing != 100) {
      // The percentage is written as a decimal by hand, and a remainder below 10 needs a leading
      // zero: 105 gives 1.05 and not 1.5, while 150 gives 1.50.
      const int frac = LineSpacing % 100;
      decl("line-height: " + Num(LineSpacing / 100) + '.' + (frac < 10 ? "0" : "") + Num(frac));
    }
  } else if (LineSpacingType != rvlsSpaceBetween && (!base || lsDiffers)) {
    decl("line-height: " + CSSSize(*this, LineSpacing));
  }
  // An option that is off is written only if the base has it on, because only then is there
  // something to cancel.
  auto option = [&](TRVParaOption o, const char* on, const char* off) {
    if (Options.Has(o))
      decl(on);
    else if (base && base->Options.Has(o))
      decl(off);
  };
  option(rvpaoNoWrap, "white-space: nowrap", "white-space: normal");
  option(rvpaoKeepLinesTogether, "page-break-inside: avoid", "page-break-inside: auto");
  option(rvpaoKeepWithNext, "page-break-after: avoid", "page-break-after: auto");
  if (Border.IsDrawn()) {
    decl("border-color: " + ColorToHTMLA(Border.Color));
    // CSS has no triple or uneven line styles, so everything but a single border becomes double.
    // The total width is used below since a CSS double border includes both lines and the gap.
    decl(QByteArray("border-style: ") + (Border.Style == rvbSingle ? "solid" : "double"));
    decl("border-width: " + CSSSize(*this, Border.GetTotalWidth()));
    const TRVBooleanRect& vis = Border.VisibleBorders;
    // Must follow the declarations for the whole border, which would otherwise turn the hidden
    // sides on again.
    if (!vis.Top) decl("border-top: none");
    if (!vis.Right) decl("border-right: none");
    if (!vis.Bottom) decl("border-bottom: none");
    if (!vis.Left) decl("border-left: none");
  } else if (base && base->Border.IsDrawn()) {
    decl("border: none");
  }
  if (base ? base->Background.Color != Background.Color : Background.Color != clNone)
    decl("background: " + ColorToCSS(Background.Color));
  const QRect padding = CSSPadding(*this, true);
  const QRect basePadding = base ? CSSPadding(*base, false) : QRect();
  if (!base || !RectsEqual(padding, basePadding))
    decl("padding: " + CSSSize(*this, padding.top()) + ' ' + CSSSize(*this, padding.right()) + ' ' +
         CSSSize(*this, padding.bottom()) + ' ' + CSSSize(*this, padding.left()));
  // The margins depend on padding and border, so they can differ from the base even when spacing
  // and indents are equal. They come last, which is why an unchanged set can end the method.
  const Margins m = CSSMargins(*this, padding);
  if (base && CSSMargins(*base, basePadding) == m) return;
  // The shorthand would set the left margin too, so the other three sides are written one by one
  // when left indents belong to someone else.
  if (ignoreLeftIndents) {
    decl("margin-top: " + CSSSize(*this, m.Top));
    decl("margin-right: " + CSSSize(*this, m.Right));
    decl("margin-bottom: " + CSSSize(*this, m.Bottom));
  } else {
    decl("margin: " + CSSSize(*this, m.Top) + ' ' + CSSSize(*this, m.Right) + ' ' + CSSSize(*this, m.Bottom) + ' ' +
         CSSSize(*this, m.Left));
  }
}

// ---------------------------------------------------------------------------------------------------------

void TParaInfo::Assign(const TCustomRVInfo& source) {
  // A source that is a paragraph style of another class leaves the links and the modified set as
  // they were, and only the common part is copied.
  if (auto* s = dynamic_cast<const TParaInfo*>(&source)) {
    NextParaNo = s->NextParaNo;
    DefStyleNo = s->DefStyleNo;
    ModifiedProperties = s->ModifiedProperties;
  }
  TCustomRVParaInfo::Assign(source);
}

// -1 stands for no link, as in the INI defaults and after a merge that loses the target.
void TParaInfo::Reset() {
  TCustomRVParaInfo::Reset();
  NextParaNo = -1;
  DefStyleNo = -1;
}

// Against another class only the common properties decide. The style template has no flag in the
// ignore set, so two styles with different templates stay unequal whatever is ignored.
bool TParaInfo::IsEqual(const TCustomRVParaInfo& value, TRVParaInfoProperties ig) const {
  if (!TCustomRVParaInfo::IsEqual(value, ig)) return false;
  auto* v = dynamic_cast<const TParaInfo*>(&value);
  if (!v) return true;
  return (ig.Has(rvpiNextParaNo) || NextParaNo == v->NextParaNo) &&
         (ig.Has(rvpiDefStyleNo) || DefStyleNo == v->DefStyleNo) && StyleTemplateId == v->StyleTemplateId;
}

bool TParaInfo::IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const {
  if (!TCustomRVParaInfo::IsSimpleEqual(value, ignoreReferences, ignoreID)) return false;
  auto* v = dynamic_cast<const TParaInfo*>(&value);
  if (!v) return true;
  // Links are indexes into a particular collection, so a caller comparing styles from two
  // collections asks to ignore them.
  return ModifiedProperties == v->ModifiedProperties && StyleTemplateId == v->StyleTemplateId &&
         (ignoreReferences || (NextParaNo == v->NextParaNo && DefStyleNo == v->DefStyleNo));
}

// Compares with a style from another collection, whose NextParaNo uses that collection's
// numbering. If it is 3 and mapping[3] is 7, the styles match only when this NextParaNo is 7. An
// index beyond the mapping is reset to -1 in value itself, which is why value is not const.
bool TParaInfo::IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const {
  if (!IsSimpleEqual(value, true, false)) return false;
  auto* v = dynamic_cast<TParaInfo*>(&value);
  if (!v || v->NextParaNo < 0) return true;
  if (v->NextParaNo < mapping.Count()) return mapping[v->NextParaNo] == NextParaNo;
  v->NextParaNo = -1;
  return true;
}

// Adds to the set and removes nothing, so a property marked earlier stays marked even if its value
// now equals the source's.
void TParaInfo::IncludeModifiedProperties(const TCustomRVParaInfo& source, TRVParaInfoProperties possible) {
  ModifiedProperties += CalculateModifiedProperties(source, possible);
}

void TParaInfo::IncludeModifiedProperties2(TRVParaInfoProperties possible) {
  ModifiedProperties += CalculateModifiedProperties2(possible);
}

void TParaInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs, TRVParaInfoProperties p) const {
  TCustomRVParaInfo::SaveToINI(ini, section, fs, p);
  if (p.Has(rvpiNextParaNo)) WriteIntegerIfChanged(ini, section, K(fs, "NextParaNo"), -1, NextParaNo);
  if (p.Has(rvpiDefStyleNo)) WriteIntegerIfChanged(ini, section, K(fs, "DefStyleNo"), -1, DefStyleNo);
}

void TParaInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  TCustomRVParaInfo::LoadFromINI(ini, section, fs);
  NextParaNo = ReadIntInRange(ini, section, K(fs, "NextParaNo"), -1, -1, INT32_MAX);
  DefStyleNo = ReadIntInRange(ini, section, K(fs, "DefStyleNo"), -1, -1, INT32_MAX);
}

// Translates old indexes to merged ones: with mapping[2] equal to 5, a link to 2 becomes 5. An
// index past the mapping becomes -1 instead of pointing at an unrelated style. Without a text
// style mapping DefStyleNo keeps its value.
void TParaInfo::FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList* textStyleMapping) {
  TCustomRVParaInfo::FixReferencesAfterMerge(mapping, textStyleMapping);
  if (NextParaNo >= 0) NextParaNo = NextParaNo < mapping.Count() ? mapping[NextParaNo] : -1;
  if (textStyleMapping && DefStyleNo >= 0)
    DefStyleNo = DefStyleNo < textStyleMapping->Count() ? (*textStyleMapping)[DefStyleNo] : -1;
}

// ---------------------------------------------------------------------------------------------------------

TParaInfo* TParaInfos::Items(int index) const {
  return index < 0 || index >= Count() ? InvalidItem() : static_cast<TParaInfo*>(BaseItem(index));
}

// Created on first use and then kept, so it copies style 0 as it was at that moment and does not
// follow later changes. The red border and small spacing make text with a bad style number stand
// out. The collection owns the item.
TParaInfo* TParaInfos::InvalidItem() const {
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrParaInfo>(Owner());
    TErrParaInfo& p = *FInvalidItem;
    if (Count() > 0) p.Assign(*BaseItem(0));
    // The sizes are given in pixels and converted to the owner's units; without an owner the
    // numbers are used as they are.
    auto px = [&](int v) { return Owner() ? Owner()->PixelsToUnits(v) : v; };
    p.SetSpaceBefore(px(3));
    p.SetSpaceAfter(px(3));
    p.LeftIndent = px(3);
    p.RightIndent = px(3);
    p.Border.Color = clRed;
    p.Border.Style = rvbSingle;
    p.Border.Width = px(2);
    p.Border.BorderOffsets.SetAll(px(1));
  }
  return FInvalidItem.get();
}

void TParaInfos::SetInvalidItem(const TParaInfo& value) {
  TParaInfo* item = InvalidItem();
  // The value may be the invalid item itself, obtained through Items, and assigning it to itself
  // is skipped.
  if (item != &value) item->Assign(value);
}

// The mask names the properties that must match, so it is inverted for IsEqual. The base style is
// tried first, which keeps the current index when nothing relevant differs; otherwise the lowest
// matching index wins. The result is -1 if there is none.
int TParaInfos::FindSuchStyle(int baseStyle, const TParaInfo& style, TRVParaInfoProperties mask) const {
  const TRVParaInfoProperties ignore = AllParagraphProperties - mask;
  if (baseStyle >= 0 && baseStyle < Count() && style.IsEqual(*Items(baseStyle), ignore)) return baseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && style.IsEqual(*Items(i), ignore)) return i;
  return -1;
}

// Adds a copy when the search fails, so the result is always a usable index. The whole style is
// copied, including properties outside the mask.
int TParaInfos::FindSuchStyleEx(int baseStyle, const TParaInfo& style, TRVParaInfoProperties mask) {
  int i = FindSuchStyle(baseStyle, style, mask);
  if (i >= 0) return i;
  TParaInfo* copy = Add();
  copy->Assign(style);
  // Set after Assign so that a value copied from the source cannot mark the added style as
  // standard.
  copy->Standard = false;
  return Count() - 1;
}

// Looks for a style that differs from the base in alignment alone, and adds nothing if it finds
// none. A bad base index is compared through the invalid item.
int TParaInfos::FindStyleWithAlignment(int baseStyle, TRVAlignment alignment) const {
  const TParaInfo* base = Items(baseStyle);
  if (baseStyle >= 0 && baseStyle < Count() && base->Alignment == alignment) return baseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != baseStyle && Items(i)->Alignment == alignment && base->IsEqual(*Items(i), {rvpiAlignment})) return i;
  return -1;
}

// The count is written even when it is 0, because an absent count loads as two styles.
void TParaInfos::SaveToINI(IniFile& ini, const QString& section) const {
  ini.WriteInteger(section, QStringLiteral("ParasCount"), Count());
  for (int i = 0; i < Count(); ++i)
    Items(i)->SaveToINI(ini, section, QStringLiteral("Para%s") + QString::number(i), AllParagraphProperties);
}

void TParaInfos::LoadFromINI(const IniFile& ini, const QString& section) {
  // Every saved style wrote at least its name, so a larger count cannot be real.
  const int maxCount = static_cast<int>(ini.ReadSection(section).size());
  int count = ReadInt(ini, section, QStringLiteral("ParasCount"), 2);
  // A negative or impossible count falls back to 2: a count of 500 in a section of 40 keys gives
  // two styles. The value 2 is let through whatever the section holds, so an empty section yields
  // two styles with default values.
  if (count < 0 || (count > maxCount && count != 2)) count = 2;
  // The old styles go only after the count has been settled, and each new one is numbered from 0
  // to match the keys that SaveToINI writes.
  Clear();
  for (int i = 0; i < count; ++i) Add()->LoadFromINI(ini, section, QStringLiteral("Para%s") + QString::number(i));
}

}  // namespace tavrino::rv
