/*
 * Exercises text styles and their collection: defaults, searches, merging, ini storage and export
 * to RTF, DOCX and CSS. Small helpers write one style into a buffer so that the result can be
 * compared as exact bytes, and SetEverything() supplies a style far from the defaults for copy and
 * round-trip checks. Many tests lean on the six styles a new TRVStyle starts with, so an added
 * style gets index 6, and styles 4 and 5 are the hyperlinks. Searches and merges answer with
 * indices into that list, -1 meaning no match.
 */
#include "richtext/style/rvfontinfo.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"
#include "testsupport.h"

using namespace tavrino;

// Declared in QByteArray's namespace, where gtest looks for it, so that a failed comparison shows
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE
using namespace tavrino::rv;

namespace {

// An RTF colour table that numbers colours in the order they are first asked for, from 1.
class FakeRTFTables : public TCustomRVRTFTables {
 public:
  void ClearColors() override { FColors.clear(); }
  void ClearFonts() override {}
  void AddColor(TColor c) override { FColors.push_back(c); }
  // Font lookups are stubbed with 0, since no expected RTF text contains a font number.
  int AddFontFromStyle(const TCustomRVFontInfo&) override { return 0; }
  int AddFontFromStyleEx(const TCustomRVFontInfo&, TRVFontInfoProperties, bool) override { return 0; }
  int AddFont(const TFont&) override { return 0; }
  // Looking up an unknown colour also registers it, which is why FColors is mutable. The first
  // colour asked for gets 1, the next new one 2, and a repeated one keeps its number.
  int GetColorIndex(TColor c) const override {
    for (size_t i = 0; i < FColors.size(); ++i)
      if (FColors[i] == c) return static_cast<int>(i) + 1;
    FColors.push_back(c);
    return static_cast<int>(FColors.size());
  }
  int GetFontStyleIndex(const TCustomRVFontInfo&) const override { return 0; }
  int GetFontIndex(const TFont&) const override { return 0; }

 private:
  mutable std::vector<TColor> FColors;
};

QByteArray Rtf(const TCustomRVFontInfo& f, const TRVStyle* st, bool inherited = false) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // A new table for each call makes colour numbers start at 1 again, so expectations do not depend
  // on earlier exports.
  FakeRTFTables tables;
  f.SaveRTFToStream(b, tables, st, inherited);
  return b.data();
}

// With a null base the style is written in full; with a base, only what differs from it. The fixed
// true selects UTF-8 for font names.
QByteArray Css(const TCustomRVFontInfo& f, const TCustomRVFontInfo* base, bool jump = false) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  f.SaveCSSToStream(b, base, false, true, jump);
  return b.data();
}

// A style with every property away from its default.
void SetEverything(TFontInfo& f) {
  f.StyleName = QStringLiteral("Everything");
  f.BaseStyleNo = 2;
  f.Standard = false;
  f.StyleTemplateId = 7;
  f.FontName = QStringLiteral("Courier New");
  f.Size = 14;
  f.Color = clRed;
  f.BackColor = clYellow;
  f.HoverColor = clBlue;
  f.HoverBackColor = clAqua;
  f.UnderlineColor = clGreen;
  f.HoverUnderlineColor = clMaroon;
  f.UnderlineType = rvutThickDashDotted;
  f.HoverEffects = {rvheUnderline};
  f.Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  f.StyleEx = {rvfsOverline, rvfsAllCaps};
  f.VShift = -30;
  f.Charset = 134;
  f.Protection = {rvprStyleProtect, rvprDeleteProtect, rvprParaStartProtect};
  f.Options = {rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode, rvteoHidden};
  f.CharScale = 80;
  f.CharSpacing = 3;
  f.BiDiMode = rvbdRightToLeft;
  f.SubSuperScriptType = rvsssSuperScript;
  f.ParaStyleTemplateId = 9;
  f.JumpCursor = 42;
  f.Jump = true;
  f.Unicode = false;
  f.NextStyleNo = 1;
}

}  // namespace

TEST(TextStyle, DefaultsOfANewStyle) {
  TFontInfo f;
  EXPECT_EQ(f.FontName, QStringLiteral("Arial"));
  EXPECT_EQ(f.Size, 10);
  EXPECT_EQ(f.Color, clWindowText);
  for (TColor c : {f.BackColor, f.HoverColor, f.HoverBackColor, f.UnderlineColor, f.HoverUnderlineColor})
    EXPECT_EQ(c, clNone);
  EXPECT_EQ(f.Charset, 1);
  EXPECT_EQ(f.JumpCursor, 101);
  EXPECT_EQ(f.CharScale, 100);
  EXPECT_EQ(f.CharSpacing, 0);
  EXPECT_EQ(f.VShift, 0);
  EXPECT_EQ(f.ParaStyleTemplateId, -1);
  EXPECT_EQ(f.StyleTemplateId, -1);
  EXPECT_EQ(f.BaseStyleNo, -1);
  EXPECT_EQ(f.StyleName, QStringLiteral("Font Style"));
  EXPECT_TRUE(f.Standard);
  EXPECT_EQ(f.Style, 0);
  EXPECT_TRUE(f.StyleEx.Empty() && f.HoverEffects.Empty() && f.Protection.Empty() && f.Options.Empty());
  EXPECT_EQ(f.UnderlineType, rvutNormal);
  EXPECT_EQ(f.BiDiMode, rvbdUnspecified);
  EXPECT_EQ(f.SubSuperScriptType, rvsssNormal);
  EXPECT_FALSE(f.Jump);
  EXPECT_EQ(f.NextStyleNo, -1);
  EXPECT_TRUE(f.ModifiedProperties.Empty());
  // Outside any collection a style is Unicode; in a sheet that wants 8-bit styles it is not.
  EXPECT_TRUE(f.Unicode);
  TRVStyle sheet;
  // Set before Add(), because the new style takes its Unicode flag from the sheet when it is
  // created.
  sheet.DefaultUnicodeStyles = false;
  EXPECT_FALSE(sheet.TextStyles().Add()->Unicode);
}

TEST(TextStyle, InvalidItemForIndexMinusOneAndCount) {
  TRVStyle sheet;
  TFontInfos& fonts = sheet.TextStyles();
  fonts.Items(0)->FontName = QStringLiteral("Tahoma");
  fonts.Items(0)->Size = 15;
  // Both out-of-range indices give the same placeholder object. It borrows name and size from
  // style 0 but has white text on red. It belongs to no collection, yet still leads back to its
  // sheet.
  TFontInfo* bad = fonts.GetItem(-1);
  EXPECT_EQ(bad, fonts.GetItem(fonts.Count()));
  EXPECT_EQ(bad->BackColor, clRed);
  EXPECT_EQ(bad->Color, clWhite);
  EXPECT_EQ(bad->FontName, QStringLiteral("Tahoma"));
  EXPECT_EQ(bad->Size, 15);
  EXPECT_EQ(bad->GetRVStyle(), &sheet);
  EXPECT_EQ(bad->Collection(), nullptr);
  EXPECT_EQ(fonts.GetItem(0), fonts.Items(0));
}

TEST(TextStyle, FindSuchStyle) {
  TRVStyle sheet;
  TFontInfos& fonts = sheet.TextStyles();
  TFontInfo probe;
  probe.Assign(*fonts.Items(3));
  // An empty mask ignores everything: the base style matches.
  EXPECT_EQ(fonts.FindSuchStyle(2, probe, {}), 2);
  // The search starts from style 0, which does not match, and goes on to the style the probe was
  // copied from.
  EXPECT_EQ(fonts.FindSuchStyle(0, probe, AllTextStyleProperties), 3);
  // Only the masked property matters.
  TFontInfo italic;
  italic.Style = fsItalic;
  EXPECT_EQ(fonts.FindSuchStyle(0, italic, {rvfiItalic}), 3);
  // Once colour counts, style 3 drops out too: the probe has the default text colour, and no
  // italic style in the sheet shares it.
  EXPECT_EQ(fonts.FindSuchStyle(0, italic, {rvfiItalic, rvfiColor}), -1);
  // Template identifiers take part in full equality.
  probe.StyleTemplateId = 5;
  EXPECT_EQ(fonts.FindSuchStyle(0, probe, AllTextStyleProperties), -1);
  // An invalid base index is never answered.
  TFontInfo red;
  red.Assign(*fonts.GetItem(-1));
  EXPECT_EQ(fonts.FindSuchStyle(-1, red, AllTextStyleProperties), -1);
}

TEST(TextStyle, FindSuchStyleExAppendsExactlyOneOnAMiss) {
  TRVStyle sheet;
  TFontInfos& fonts = sheet.TextStyles();
  TFontInfo probe;
  // No style in the sheet has this size, so the first search must miss and append.
  probe.Size = 33;
  const int before = fonts.Count();
  const int index = fonts.FindSuchStyleEx(0, probe, AllTextStyleProperties);
  EXPECT_EQ(index, before);
  EXPECT_EQ(fonts.Count(), before + 1);
  // The probe is a standard style, but the copy added by the search is marked as not standard.
  EXPECT_FALSE(fonts.Items(index)->Standard);
  EXPECT_EQ(fonts.Items(index)->Size, 33);
  // The second search finds the copy.
  EXPECT_EQ(fonts.FindSuchStyleEx(0, probe, AllTextStyleProperties), index);
  EXPECT_EQ(fonts.Count(), before + 1);
  EXPECT_EQ(sheet.FindTextStyle(probe), index);
}

TEST(TextStyle, SearchesByPropertyValue) {
  TRVStyle sheet;
  TFontInfos& fonts = sheet.TextStyles();
  TFontInfo* big = fonts.Add();
  big->Size = 20;
  TFontInfo* lower = fonts.Add();
  lower->FontName = QStringLiteral("arial");
  EXPECT_EQ(fonts.FindStyleWithFontSize(0, 10), 0);
  // These searches want one property to have the given value and the rest to equal the base style.
  // The style at index 6 is a default one apart from its size, so it fits base 0 but not base 1.
  EXPECT_EQ(fonts.FindStyleWithFontSize(0, 20), 6);
  EXPECT_EQ(fonts.FindStyleWithFontSize(1, 20), -1);  // style 1 is bold and blue
  // Names match exactly here, while IsEqual ignores case.
  EXPECT_EQ(fonts.FindStyleWithFontName(0, QStringLiteral("arial")), 7);
  EXPECT_TRUE(fonts.Items(0)->IsEqual(*lower, {}));
  // Style 3 is italic, but it differs from style 0 in colour as well, so it is no answer here,
  // unlike in FindSuchStyle with an italic-only mask.
  EXPECT_EQ(fonts.FindStyleWithFontStyle(0, fsItalic, fsItalic), -1);
  EXPECT_EQ(fonts.FindStyleWithColor(3, clBlack, clNone), -1);
}

TEST(TextStyle, SimilarityAndMerging) {
  TRVStyle target;
  TRVStyle source;
  TFontInfos& src = source.TextStyles();
  // MergeWith also repairs the source: after the first merge this reference is -1, while the style
  // itself still maps to its twin at 0.
  src.Items(0)->NextStyleNo = 40;  // beyond any mapping
  TRVIntegerList mapping;

  // Smart merge maps equal twins, wherever they sit, and appends the rest once.
  TFontInfo* odd = src.Add();
  odd->Size = 77;
  target.TextStyles().MergeWith(src, rvs_merge_SmartMerge, mapping, nullptr);
  // Six twins plus the odd style give seven entries. The odd one finds no equal and is appended at
  // 6, the target's old count.
  ASSERT_EQ(mapping.Count(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mapping[i], i);
  EXPECT_EQ(mapping[6], 6);
  EXPECT_EQ(target.TextStyles().Count(), 7);
  EXPECT_FALSE(target.TextStyles().Items(6)->Standard);
  EXPECT_EQ(src.Items(0)->NextStyleNo, -1);

  // Map mode never appends; an empty collection maps everything to -1.
  TRVStyle empty;
  empty.TextStyles().Clear();
  // The same mapping list is reused throughout; each merge fills it anew with one entry per source
  // style.
  empty.TextStyles().MergeWith(src, rvs_merge_Map, mapping, nullptr);
  EXPECT_EQ(empty.TextStyles().Count(), 0);
  for (int i = 0; i < mapping.Count(); ++i) EXPECT_EQ(mapping[i], -1);

  // The closest style wins: a 12-point red hyperlink maps onto a hyperlink style.
  TRVStyle one;
  one.TextStyles().Clear();
  TFontInfo* probe = one.TextStyles().Add();
  probe->Size = 12;
  probe->Jump = true;
  // Being an underlined hyperlink outweighs the different size, so Map mode settles on style 4
  // instead of reporting no match.
  probe->Style = fsUnderline;
  target.TextStyles().MergeWith(one.TextStyles(), rvs_merge_Map, mapping, nullptr);
  EXPECT_EQ(mapping[0], 4);

  // Append copies everything and renumbers references through the mapping.
  TRVStyle appended;
  // A reference to itself and one to another style. Appending after six existing styles shifts
  // each index by 6, so NextStyleNo 6 becomes 12 and BaseStyleNo 1 becomes 7, in a sheet of 6 + 7
  // = 13.
  src.Items(6)->NextStyleNo = 6;
  src.Items(6)->BaseStyleNo = 1;
  appended.TextStyles().MergeWith(src, rvs_merge_Append, mapping, nullptr);
  EXPECT_EQ(appended.TextStyles().Count(), 13);
  EXPECT_EQ(mapping[6], 12);
  EXPECT_EQ(appended.TextStyles().Items(12)->NextStyleNo, 12);
  EXPECT_EQ(appended.TextStyles().Items(12)->BaseStyleNo, 7);
}

TEST(TextStyle, AssignCopiesEverythingAndResetKeepsIdentity) {
  TFontInfo a;
  SetEverything(a);
  TFontInfo b;
  b.Assign(a);
  EXPECT_TRUE(b.IsEqual(a, {}));
  EXPECT_EQ(b.StyleName, a.StyleName);
  // Reset keeps the name, the Unicode flag and the template identifier, and returns formatting,
  // hyperlink flag and base style to their defaults.
  b.Reset();
  EXPECT_EQ(b.StyleName, QStringLiteral("Everything"));
  EXPECT_FALSE(b.Unicode);
  EXPECT_EQ(b.StyleTemplateId, 7);
  EXPECT_EQ(b.Size, 10);
  EXPECT_FALSE(b.Jump);
  EXPECT_EQ(b.BaseStyleNo, -1);
  EXPECT_EQ(TFontInfo().CalculateModifiedProperties2(AllTextStyleProperties), TRVFontInfoProperties());
  EXPECT_TRUE(a.CalculateModifiedProperties2(AllTextStyleProperties).Has(rvfiJump));
}

TEST(TextStyleIni, DefaultStyleWritesOnlyItsNameKeys) {
  IniFile ini;
  TFontInfo f;
  // The %s in the key pattern is replaced by the property name and the 0 is the style's index, as
  // in FontUnicode0.
  f.SaveToINI(ini, QStringLiteral("S"), QStringLiteral("Font%s0"), AllTextStyleProperties);
  EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
            (QStringList{QStringLiteral("FontStyleName0"), QStringLiteral("FontName0"), QStringLiteral("FontUnicode0")}));
  // Unicode is written even at its default, because a missing key is loaded as false.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("FontUnicode0")), QStringLiteral("Yes"));
}

TEST(TextStyleIni, EveryPropertyRoundTrips) {
  TRVStyle sheet;
  TFontInfo& f = *sheet.TextStyles().Items(2);
  SetEverything(f);
  sheet.TextStyles().Items(4)->Jump = false;  // stored as "No", not taken from the default
  IniFile ini;
  sheet.TextStyles().SaveToINI(ini, QStringLiteral("RVStyle"));
  TRVStyle loaded;
  loaded.TextStyles().LoadFromINI(ini, QStringLiteral("RVStyle"), 101);
  ASSERT_EQ(loaded.TextStyles().Count(), 6);
  // Only the low ten protection flags are kept in ini files.
  f.Protection = TRVProtectOptions::FromBits(f.Protection.Bits() & 0x3FF);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TFontInfo& a = *sheet.TextStyles().Items(i);
    const TFontInfo& b = *loaded.TextStyles().Items(i);
    EXPECT_TRUE(a.IsEqual(b, {}));
    EXPECT_EQ(a.StyleName, b.StyleName);
    EXPECT_EQ(a.Standard, b.Standard);
    EXPECT_EQ(a.Jump, b.Jump);
  }
}

TEST(TextStyleIni, MissingJumpGivesStylesFourAndFiveHyperlinksAndIsWrittenBack) {
  IniFile ini;
  // Only style 2 has its own hyperlink keys. The others take the cursor passed to the loader, 55,
  // and a hyperlink flag that depends on their position.
  ini.SetText(QStringLiteral("[S]\nFontsCount=6\nFontJump2=yes\nFontJumpCursor2=77\n"));
  TFontInfos fonts(nullptr);
  fonts.LoadFromINI(ini, QStringLiteral("S"), 55);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fonts.Items(i)->Jump, i == 2 || i == 4 || i == 5);
    EXPECT_EQ(fonts.Items(i)->JumpCursor, i == 2 ? 77 : 55);
    // Loading changes the ini as well: a missing FontJump key is written back with the value that
    // was assumed.
    EXPECT_FALSE(ini.ReadString(QStringLiteral("S"), QStringLiteral("FontJump%1").arg(i)).isEmpty());
  }
}

TEST(TextStyleIni, HyperlinkFlagAndCursorComeBackWhateverCursorTheLoaderPasses) {
  struct Case {
    int Index;
    bool Jump;
    int16_t Cursor;
  };
  // Positions 4 and 5 are hyperlinks by default; 101 is a style's own default cursor.
  const Case cases[] = {{0, false, 101}, {0, true, 101}, {0, true, 42}, {4, true, 101},
                        {4, false, 101}, {4, true, 42},  {5, false, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Index << ' ' << c.Jump << ' ' << c.Cursor);
    TRVStyle sheet;
    TFontInfo& f = *sheet.TextStyles().Items(c.Index);
    f.Jump = c.Jump;
    f.JumpCursor = c.Cursor;
    IniFile ini;
    sheet.TextStyles().SaveToINI(ini, QStringLiteral("S"));
    TFontInfos loaded(nullptr);
    // 55 is none of the cursors in the table, so a cursor taken from the loader's argument instead
    // of the saved style would show up.
    loaded.LoadFromINI(ini, QStringLiteral("S"), 55);
    EXPECT_EQ(loaded.Items(c.Index)->Jump, c.Jump);
    EXPECT_EQ(loaded.Items(c.Index)->JumpCursor, c.Cursor);
  }
}

TEST(TextStyleIni, BadValuesLoadTheDefaults) {
  IniFile ini;
  // Each value is malformed or out of range except FontJump0. For example, underline kinds run
  // from 0 to 12, so 13 is refused, and 70000 does not fit a 16-bit cursor. One bad value does not
  // stop the others from loading.
  ini.SetText(QStringLiteral(
      "[S]\nFontsCount=2000000000\nFontSize0=big\nFontColor0=\nFontCharset0=999\nFontBiDiMode0=7\n"
      "FontScript0=-1\nFontUnderlineType0=13\nFontJumpCursor0=70000\nFontJump0=Yes\nFontNextStyleNo0=-9\n"
      "FontBold0=perhaps\nFontProtection0=x\nFontBaseStyleNo0=-5\n"));
  TFontInfos fonts(nullptr);
  fonts.LoadFromINI(ini, QStringLiteral("S"), 101);
  // An absurd count is not used for allocation; the list falls back to six styles.
  ASSERT_EQ(fonts.Count(), 6);
  TFontInfo def;
  // The key is absent, and absence means false, although a style made in code is Unicode. Jump is
  // the one valid entry, so it is the only other difference.
  def.Unicode = false;
  def.Jump = true;
  EXPECT_TRUE(fonts.Items(0)->IsEqual(def, {}));
}

TEST(TextStyleIni, LongStringsAreCutInto500CharacterPieces) {
  IniFile ini;
  // 1200 characters make pieces of 500, 500 and 200, stored under the suffixes _0 to _2 and joined
  // again on reading.
  const QString value = QString(500, u'a') + QString(500, u'b') + QString(200, u'c');
  WriteLongString(ini, QStringLiteral("S"), QStringLiteral("Picture"), value);
  EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
            (QStringList{QStringLiteral("Picture_0"), QStringLiteral("Picture_1"), QStringLiteral("Picture_2")}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Picture_1")), QString(500, u'b'));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Picture_2")), QString(200, u'c'));
  EXPECT_EQ(ReadLongString(ini, QStringLiteral("S"), QStringLiteral("Picture")), value);
  // An empty string writes no key at all, so not even the section appears.
  WriteLongString(ini, QStringLiteral("T"), QStringLiteral("Empty"), QString());
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("T")));
}

TEST(TextStyleExport, RTFControlWords) {
  TRVStyle sheet;
  struct Case {
    const char* Name;
    std::function<void(TFontInfo&)> Set;
    // When true, size 10 is taken as given and \fs20 is left out, so a case can show just the
    // control words it is about.
    bool Inherited;
    const char* Rtf;
  };
  const Case cases[] = {
      {"plain", [](TFontInfo&) {}, false, "\\fs20"},
      {"inherited 10 pt", [](TFontInfo&) {}, true, ""},
      {"vshift down", [](TFontInfo& f) { f.VShift = -50; f.Size = 12; }, false, "\\dn12\\fs24"},
      {"vshift up", [](TFontInfo& f) { f.VShift = 25; }, true, "\\up5"},
      {"underline kinds",
       [](TFontInfo& f) { f.Style = fsBold | fsUnderline; f.UnderlineType = rvutThickDashDotDotted; f.UnderlineColor = clRed; },
       true, "\\b\\ulthdashdd\\ulc1"},
      {"everything",
       [](TFontInfo& f) {
         f.Style = fsItalic | fsStrikeOut;
         f.SubSuperScriptType = rvsssSubscript;
         f.CharScale = 90;
         // Spacing is held in pixels and written in twips, 15 to the pixel, hence \expndtw30.
         f.CharSpacing = 2;
         f.StyleEx = {rvfsAllCaps};
         f.BiDiMode = rvbdLeftToRight;
         f.Charset = 134;
         f.Options = {rvteoHidden};
         // The background is looked up before the text colour, so yellow becomes number 1 and blue
         // number 2, whatever order they are set in.
         f.BackColor = clYellow;
         f.Color = clBlue;
       },
       true, "\\i\\strike\\sub\\charscalex90\\expndtw30\\caps\\ltrch\\lang2052\\v\\chcbpat1\\cf2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontInfo f;
    c.Set(f);
    EXPECT_EQ(Rtf(f, &sheet, c.Inherited), QByteArray(c.Rtf));
  }
  // The thirteen underline keywords, in the order of the kinds.
  const char* const keywords[] = {"ul",      "ulth",     "uldb",      "uld",     "ulthd",     "uldash",    "ulthdash",
                                  "ulldash", "ulthldash", "uldashd", "ulthdashd", "uldashdd", "ulthdashdd"};
  for (int t = 0; t < 13; ++t) {
    TFontInfo f;
    f.Style = fsUnderline;
    f.UnderlineType = static_cast<TRVUnderlineType>(t);
    // Inherited is true to drop \fs20, and no underline colour is set, so the keyword stands
    // alone.
    EXPECT_EQ(Rtf(f, &sheet, true), QByteArray("\\") + keywords[t]) << t;
  }
}

TEST(TextStyleExport, DOCXRunProperties) {
  TRVStyle sheet;
  TFontInfo f;
  f.Style = fsUnderline;
  f.UnderlineType = rvutDotted;
  f.UnderlineColor = clRed;
  EXPECT_EQ(f.GetOOXMLStr(&sheet, {rvfiUnderline, rvfiUnderlineColor}),
            QByteArray("<w:u w:val=\"dotted\" w:color=\"FF0000\"/>"));
  // The mask decides what is written: with only the colour in it, the element has no w:val, even
  // though the style is underlined.
  EXPECT_EQ(f.GetOOXMLStr(&sheet, {rvfiUnderlineColor}), QByteArray("<w:u w:color=\"FF0000\"/>"));
  f.Style = 0;
  // A masked property that is off is spelled out as "none", so that it can override an underline
  // inherited from another style.
  EXPECT_EQ(f.GetOOXMLStr(&sheet, {rvfiUnderline}), QByteArray("<w:u w:val=\"none\"/>"));

  TFontInfo g;
  g.FontName = QStringLiteral("A&B<宋>");
  g.Style = fsBold;
  g.VShift = -50;
  g.Size = 12;
  g.CharSpacing = 1;
  // TColor keeps red in its lowest byte, so 0x336699 has red 99, green 66 and blue 33, and the
  // fill is written as 996633.
  g.BackColor = 0x00336699;
  g.BiDiMode = rvbdRightToLeft;
  g.SubSuperScriptType = rvsssSubscript;
  // Underline is taken out of the mask, so no w:u appears, while flags that are off still get
  // w:val="0". Half of 12 pt downwards is a position of -12 half-points, and one pixel of spacing
  // is 15 twips.
  EXPECT_EQ(g.GetOOXMLStr(&sheet, AllTextStyleProperties - TRVFontInfoProperties{rvfiUnderline, rvfiUnderlineColor}),
            QByteArray("<w:rFonts w:ascii=\"A&amp;B&lt;\xE5\xAE\x8B&gt;\" w:hAnsi=\"A&amp;B&lt;\xE5\xAE\x8B&gt;\"/>"
                       "<w:b/><w:bCs/><w:i w:val=\"0\"/><w:iCs w:val=\"0\"/><w:strike w:val=\"0\"/>"
                       "<w:caps w:val=\"0\"/>"
                       "<w:vertAlign w:val=\"subscript\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
                       "<w:w w:val=\"100\"/>"
                       "<w:spacing w:val=\"15\"/><w:position w:val=\"-12\"/><w:color w:val=\"auto\"/>"
                       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"996633\"/><w:rtl/>"));
}

TEST(TextStyleExport, CSSDeclarations) {
  TRVStyle sheet;
  TFontInfo f;
  EXPECT_EQ(Css(f, nullptr),
            QByteArray(" font-size: 10pt; font-family: 'Arial', 'Helvetica', sans-serif; font-style: normal;"
                       " font-weight: normal; color: #000000; background-color: transparent; text-decoration: none;"));
  // A hyperlink without underline repeats "none" even when the base has none.
  TFontInfo link;
  EXPECT_EQ(Css(link, &f, true), QByteArray(" text-decoration: none;"));
  EXPECT_EQ(Css(link, &f, false), QByteArray());

  TFontInfo fancy;
  fancy.Size = 12;
  // Superscript also shrinks the text: 12 pt is written as 8pt, next to vertical-align: super.
  fancy.SubSuperScriptType = rvsssSuperScript;
  fancy.FontName = QStringLiteral("Wingdings");
  fancy.Style = fsUnderline | fsStrikeOut | fsBold;
  // An underline of a special kind or colour is drawn as a bottom border, which leaves
  // text-decoration with the strike-out alone.
  fancy.UnderlineType = rvutThickDotted;
  fancy.UnderlineColor = clRed;
  fancy.StyleEx = {rvfsAllCaps};
  fancy.BiDiMode = rvbdRightToLeft;
  fancy.Options = {rvteoHidden};
  fancy.CharSpacing = 2;
  // Font style and text colour are missing from the result because they equal those of the base.
  EXPECT_EQ(Css(fancy, &f),
            QByteArray(" font-size: 8pt; display: none; direction: rtl;"
                       " font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif;"
                       " font-weight: bold; letter-spacing: 2px; text-transform: uppercase; vertical-align: super;"
                       " text-decoration: line-through; border-bottom: dotted 2px #ff0000;"));
  // A family outside the table is quoted, in UTF-8 or in the sheet's code page.
  TFontInfo* song = sheet.TextStyles().Add();
  song->FontName = QStringLiteral("宋体");
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // The second false asks for the sheet's code page instead of UTF-8; the expected bytes are the
  // GBK form of the name.
  song->SaveCSSToStream(b, sheet.TextStyles().Items(0), false, false, false);
  EXPECT_EQ(b.data(), QByteArray(" font-family: '\xCB\xCE\xCC\xE5';"));
  EXPECT_EQ(Css(*song, sheet.TextStyles().Items(0)), QByteArray(" font-family: '\xE5\xAE\x8B\xE4\xBD\x93';"));

  // Back from the fancy base: caps off, vertical alignment emptied.
  EXPECT_EQ(Css(f, &fancy),
            QByteArray(" font-size: 10pt; direction: inherit; font-family: 'Arial', 'Helvetica', sans-serif;"
                       " font-weight: normal; letter-spacing: 0px; text-transform: none; vertical-align: ;"
                       " text-decoration: none;"));
}
