/*
 * Checks paragraph styles together with their borders and tab stops: border widths, similarity
 * scores, comparison by chosen properties, look-ups, merging, INI storage, and export to RTF, DOCX
 * and CSS. Small helpers run an exporter into a memory buffer and return the bytes, so an
 * expectation fixes the order of the output as well as its values. RTF export gets a stub colour
 * table with fixed indexes. Lengths are in pixels unless a sheet is converted to twips, at 15
 * twips to the pixel, which explains most figures in the export tests.
 */
#include "richtext/style/rvparainfo.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/style/rvstyle.h"
#include "testsupport.h"

using namespace tavrino;

// GoogleTest looks for the printer in the namespace of its argument, so it goes into Qt's
// namespace where one is configured.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE
using namespace tavrino::rv;

namespace {

// Replaces the font and colour tables of an RTF document. Additions are dropped and font look-ups
// give 0, while the two fixed colour indexes make the expected text predictable and still tell red
// from other colours.
class IndexedColors : public TCustomRVRTFTables {
 public:
  void ClearColors() override {}
  void ClearFonts() override {}
  void AddColor(TColor) override {}
  int AddFontFromStyle(const TCustomRVFontInfo&) override { return 0; }
  int AddFontFromStyleEx(const TCustomRVFontInfo&, TRVFontInfoProperties, bool) override { return 0; }
  int AddFont(const TFont&) override { return 0; }
  // Red is colour 3 of the table, everything else 9.
  int GetColorIndex(TColor c) const override { return c == clRed ? 3 : 9; }
  int GetFontStyleIndex(const TCustomRVFontInfo&) const override { return 0; }
  int GetFontIndex(const TFont&) const override { return 0; }
};

// Tabs at or before minTab are left out of the result: with minTab 1, a tab at position 1 is not
// written.
QByteArray Rtf(const TCustomRVParaInfo& p, const TRVStyle& st, TRVStyleLength minTab = 0) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  p.SaveRTFToStream(b, IndexedColors(), minTab, {}, &st);
  return b.data();
}

// With a base, only what differs from it is written; with null, default values such as the left
// alignment appear too. The last argument suppresses the left margin.
QByteArray Css(const TCustomRVParaInfo& p, const TCustomRVParaInfo* base, bool ignoreLeftIndents = false) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  p.SaveCSSToStream(b, base, false, false, ignoreLeftIndents);
  return b.data();
}

void AddTab(TRVTabInfos& tabs, int pos, TRVTabAlign align = rvtaLeft, const QString& leader = {}) {
  TRVTabInfo* t = tabs.Add();
  // Setting the position may move the tab within the sorted list. The pointer still names the same
  // tab, so the fields set next reach the right one, which an index would not guarantee.
  t->SetPosition(pos);
  t->Align = align;
  t->Leader = leader;
}

QList<int> Positions(const TRVTabInfos& tabs) {
  QList<int> r;
  for (int i = 0; i < tabs.Count(); ++i) r << tabs.Items(i)->Position();
  return r;
}

}  // namespace

TEST(ParaBorder, TotalsAndSimilarity) {
  struct Case {
    const char* Name;
    TRVBorderStyle Style;
    int Width, Internal, Total;
  };
  // A single border counts its width alone. Double and triple add the gaps between lines: 2 * 2 +
  // 3 = 7 and 3 * 1 + 2 * 1 = 5. The thick styles have one line of double width and one plain line
  // with a gap: 2 * 1 + 1 + 1 = 4 and 2 * 2 + 2 + 1 = 7. Without a style the total is 0 whatever
  // the widths.
  const Case cases[] = {{"none", rvbNone, 5, 5, 0},          {"single", rvbSingle, 2, 1, 2},
                        {"double", rvbDouble, 2, 3, 7},      {"triple", rvbTriple, 1, 1, 5},
                        {"thick inside", rvbThickInside, 1, 1, 4}, {"thick outside", rvbThickOutside, 2, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVBorder b;
    b.Style = c.Style;
    b.Width = c.Width;
    b.InternalWidth = c.Internal;
    EXPECT_EQ(b.GetTotalWidth(), c.Total);
  }
  TRVBorder a, b;
  b.Color = clRed;
  b.Width = 9;
  // Neither border is drawn, so colour and width do not matter and all four sides count as
  // agreeing.
  EXPECT_EQ(a.SimilarityValue(b, 1), 4 * 20000);
  b.Style = rvbSingle;
  b.VisibleBorders.SetValues(true, false, false, false);
  // Only the left side of b is drawn: three sides still agree and one does not.
  EXPECT_EQ(a.SimilarityValue(b, 1), 3 * 20000 - 20000);
  a.Style = rvbSingle;
  a.Color = clRed;
  a.Width = 9;
  // Left shown in both: one side's worth of colour, widths and style, plus its offset.
  EXPECT_EQ(a.SimilarityValue(b, 1), (3000 + 1000 + 1000 + 1000) + 100 - 3 * 20000);
}

TEST(ParaBorder, EqualityWithIgnoreListAndSelectedCopy) {
  TRVBorder a, b;
  b.BorderOffsets.Top = 4;
  b.VisibleBorders.Right = false;
  EXPECT_FALSE(a.IsEqual(b));
  // Two properties differ, so ignoring just one of them is not enough.
  EXPECT_FALSE(a.IsEqual_Para(b, {rvpiBorder_BO_Top}));
  EXPECT_TRUE(a.IsEqual_Para(b, {rvpiBorder_BO_Top, rvpiBorder_Vis_Right}));
  // The set names the properties to copy, so the right side, which also differs, keeps its value.
  a.AssignValidProperties(b, {rvpiBorder_BO_Top});
  EXPECT_EQ(a.BorderOffsets.Top, 4);
  EXPECT_TRUE(a.VisibleBorders.Right);
}

TEST(ParaTabs, SortedPositionsAndLookUps) {
  TRVTabInfos tabs;
  AddTab(tabs, 30);
  AddTab(tabs, 10);
  AddTab(tabs, 20, rvtaRight, QStringLiteral("."));
  EXPECT_EQ(Positions(tabs), (QList<int>{10, 20, 30}));
  // The look-up relies on sorted positions. The first, the last, a gap and an empty list cover its
  // limits.
  EXPECT_EQ(tabs.Find(20), 1);
  EXPECT_EQ(tabs.Find(25), -1);
  EXPECT_EQ(tabs.Find(10), 0);
  EXPECT_EQ(tabs.Find(30), 2);
  EXPECT_EQ(TRVTabInfos().Find(0), -1);
  EXPECT_EQ(tabs.Items(1)->GetDisplayName(), QStringLiteral("right at 20 (......)"));

  // Moving a tab before its predecessor re-sorts the list; the same position changes nothing.
  TRVTabInfo* last = tabs.Items(2);
  last->SetPosition(30);
  EXPECT_EQ(tabs.Items(2), last);
  last->SetPosition(5);
  EXPECT_EQ(tabs.Items(0), last);
  EXPECT_EQ(Positions(tabs), (QList<int>{5, 10, 20}));

  // AddFrom replaces a tab at a known position instead of adding a second one.
  TRVTabInfos more;
  AddTab(more, 10, rvtaCenter, QStringLiteral("-"));
  AddTab(more, 40);
  tabs.AddFrom(more);
  EXPECT_EQ(Positions(tabs), (QList<int>{5, 10, 20, 40}));
  EXPECT_EQ(tabs.Items(1)->Align, rvtaCenter);
  EXPECT_EQ(tabs.Items(1)->Leader, QStringLiteral("-"));

  // A tab at position 0 joins in front; the list stays sorted, so it is found.
  TRVTabInfos atZero;
  AddTab(atZero, 0, rvtaRight);
  tabs.AddFrom(atZero);
  EXPECT_EQ(Positions(tabs), (QList<int>{0, 5, 10, 20, 40}));
  EXPECT_EQ(tabs.Find(0), 0);
  EXPECT_EQ(tabs.Items(0)->Align, rvtaRight);
  // Removes the tab at 0 again, so the intersection starts from 5, 10, 20 and 40 and keeps the
  // positions that the other list has as well.
  tabs.Delete(0);

  tabs.Intersect(more);
  EXPECT_EQ(Positions(tabs), (QList<int>{10, 40}));
  TRVIntegerList gone;
  gone.Add(40);
  // No tab has this position; such entries are passed over.
  gone.Add(99);
  tabs.DeleteList(gone);
  EXPECT_EQ(Positions(tabs), (QList<int>{10}));
}

TEST(ParaTabs, IniKeysAndEmptyList) {
  IniFile ini;
  TRVTabInfos none;
  // An empty list writes no keys, not even a count, so the section is not created.
  none.SaveToINI(ini, QStringLiteral("S"), QStringLiteral("ParaTab%s3"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  TRVTabInfos tabs;
  AddTab(tabs, 15, rvtaRight, QStringLiteral("_"));
  AddTab(tabs, 40);
  tabs.SaveToINI(ini, QStringLiteral("S"), QStringLiteral("ParaTab%s3"));
  // The placeholder in the key pattern takes "TabCount" for the count but is empty for single
  // tabs, whose field and index follow the pattern instead. The second tab has default alignment
  // and no leader, so only its position is written.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
            (QStringList{QStringLiteral("ParaTabTabCount3"), QStringLiteral("ParaTab3TabPos0"),
                         QStringLiteral("ParaTab3TabAlign0"), QStringLiteral("ParaTab3TabLeader0"),
                         QStringLiteral("ParaTab3TabPos1")}));
  TRVTabInfos back;
  back.LoadFromINI(ini, QStringLiteral("S"), QStringLiteral("ParaTab%s3"));
  EXPECT_TRUE(back.IsEqual(tabs));
}

TEST(ParaStyle, DefaultsAndInvalidItem) {
  TRVStyle sheet;
  TParaInfos& paras = sheet.ParaStyles();
  ASSERT_EQ(paras.Count(), 2);
  const TParaInfo& p = *paras.Items(0);
  EXPECT_EQ(p.LineSpacing, 100);
  EXPECT_EQ(p.LineSpacingType, rvlsPercent);
  EXPECT_EQ(p.StyleName, QStringLiteral("Paragraph Style"));
  EXPECT_EQ(paras.Items(1)->StyleName, QStringLiteral("Centered"));
  EXPECT_EQ(paras.Items(1)->Alignment, rvaCenter);

  // An index outside the list returns one shared item instead of failing, the same for both ends.
  // Its red border and small spacing make a wrong style number visible on screen.
  TParaInfo* bad = paras.Items(-1);
  EXPECT_EQ(bad, paras.Items(paras.Count()));
  EXPECT_EQ(bad->SpaceBefore(), 3);
  EXPECT_EQ(bad->RightIndent, 3);
  EXPECT_EQ(bad->Border.Color, clRed);
  EXPECT_EQ(bad->Border.Style, rvbSingle);
  EXPECT_EQ(bad->Border.Width, 2);
  EXPECT_TRUE(bad->Border.BorderOffsets.IsAllEqual(1));
  EXPECT_EQ(bad->GetRVStyle(), &sheet);

  TRVStyle twips;
  twips.ConvertToTwips();
  // The invalid item follows the units of its sheet: 3 * 15 = 45 and 2 * 15 = 30.
  EXPECT_EQ(twips.ParaStyles().Items(-1)->SpaceBefore(), 45);
  EXPECT_EQ(twips.ParaStyles().Items(-1)->Border.Width, 30);

  TParaInfo negative;
  negative.SetSpaceBefore(-5);
  EXPECT_EQ(negative.SpaceBefore(), 0);
}

TEST(ParaStyle, FindByMaskAndAlignment) {
  TRVStyle sheet;
  TParaInfos& paras = sheet.ParaStyles();
  TParaInfo* right = paras.Add();
  right->Alignment = rvaRight;
  right->LeftIndent = 50;
  TParaInfo probe;
  probe.Alignment = rvaRight;
  // Only the properties in the set are compared, so the left indent of 50 does not matter here.
  // With all properties it does, and the search fails.
  EXPECT_EQ(paras.FindSuchStyle(0, probe, {rvpiAlignment}), 2);
  EXPECT_EQ(paras.FindSuchStyle(2, probe, {rvpiAlignment}), 2);
  EXPECT_EQ(paras.FindSuchStyle(0, probe, AllParagraphProperties), -1);
  const int before = paras.Count();
  // The Ex form appends the style when nothing matches and returns its index, the former count.
  EXPECT_EQ(paras.FindSuchStyleEx(0, probe, AllParagraphProperties), before);
  EXPECT_FALSE(paras.Items(before)->Standard);
  EXPECT_EQ(paras.FindStyleWithAlignment(0, rvaCenter), 1);
  EXPECT_EQ(paras.FindStyleWithAlignment(0, rvaRight), before);  // the one that differs only in alignment
  // An invalid base gives -1.
  EXPECT_EQ(paras.FindStyleWithAlignment(-1, rvaJustify), -1);
}

TEST(ParaStyle, SmartMergeMapsNextParaAndDefaultText) {
  TRVStyle target, source;
  TParaInfo* odd = source.ParaStyles().Add();
  odd->LeftIndent = 7;
  odd->NextParaNo = 1;
  odd->DefStyleNo = 0;
  TRVIntegerList mapping, textMapping;
  textMapping.Add(4);
  // The two default styles of the source match those of the target, so the odd one lands at index
  // 2. Style numbers inside it are translated as well: NextParaNo through the paragraph mapping,
  // where 1 stays 1, and DefStyleNo through the text mapping, where 0 becomes 4.
  target.ParaStyles().MergeWith(source.ParaStyles(), rvs_merge_SmartMerge, mapping, &textMapping);
  ASSERT_EQ(mapping.Count(), 3);
  EXPECT_EQ(mapping[2], 2);
  EXPECT_EQ(target.ParaStyles().Items(2)->NextParaNo, 1);
  EXPECT_EQ(target.ParaStyles().Items(2)->DefStyleNo, 4);
}

TEST(ParaStyleIni, RoundTripAndPartialProperties) {
  TRVStyle sheet;
  TParaInfo& p = *sheet.ParaStyles().Items(1);
  // The values are set away from their defaults, since a key lost on saving or loading would
  // otherwise go unnoticed in the comparison.
  p.FirstIndent = -12;
  p.LeftIndent = 30;
  p.RightIndent = 4;
  p.SetSpaceBefore(6);
  p.SetSpaceAfter(8);
  p.LineSpacing = 20;
  p.LineSpacingType = rvlsLineHeightExact;
  p.Alignment = rvaJustify;
  p.Options = {rvpaoNoWrap, rvpaoReadOnly, rvpaoStyleProtect, rvpaoDoNotWantReturns, rvpaoKeepLinesTogether,
               rvpaoKeepWithNext};
  p.BiDiMode = rvbdRightToLeft;
  p.OutlineLevel = 2;
  p.Border.Style = rvbThickInside;
  p.Border.Color = clBlue;
  p.Border.Width = 3;
  p.Border.InternalWidth = 2;
  p.Border.BorderOffsets = {1, 2, 3, 4};
  p.Border.VisibleBorders.SetValues(false, true, false, true);
  p.Background.Color = clYellow;
  p.Background.BorderOffsets = {5, 6, 7, 8};
  AddTab(p.Tabs, 100, rvtaCenter, QStringLiteral("="));
  p.NextParaNo = 0;
  p.DefStyleNo = 3;
  p.StyleTemplateId = 4;
  IniFile ini;
  sheet.ParaStyles().SaveToINI(ini, QStringLiteral("S"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("ParaSpaceBefore1")), QStringLiteral("6"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("ParaBorderOffsetsLeft1")), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("ParaBorderVisibleLeft1")), QStringLiteral("No"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("ParaBackgroundColor1")),
            QString::number(clYellow));
  TParaInfos back(nullptr);
  back.LoadFromINI(ini, QStringLiteral("S"));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.Items(1)->IsEqual(p, {}));
  EXPECT_TRUE(back.Items(0)->IsEqual(*sheet.ParaStyles().Items(0), {}));

  // Keys left out by the properties read back as their defaults.
  IniFile part;
  // The set limits which properties are written, but the style name and template id are saved
  // regardless, which is why the expected style below has them too.
  p.SaveToINI(part, QStringLiteral("S"), QStringLiteral("P%s"), {rvpiLeftIndent, rvpiBorder_Style});
  TParaInfo partial;
  partial.LoadFromINI(part, QStringLiteral("S"), QStringLiteral("P%s"));
  TParaInfo expected;
  expected.LeftIndent = 30;
  expected.Border.Style = rvbThickInside;
  expected.StyleName = p.StyleName;
  expected.StyleTemplateId = 4;
  EXPECT_TRUE(partial.IsEqual(expected, {}));
}

TEST(ParaStyleIni, MissingCountAndBadValues) {
  IniFile ini;
  // With no count stored, two styles are created. Values out of range or of the wrong kind leave
  // the defaults, a negative space included, and the absurd tab count creates no tabs.
  ini.SetText(QStringLiteral("[S]\nParaLSType0=9\nParaAlignment0=-1\nParaBiDiMode0=x\nParaSpaceBefore0=-40\n"
                             "ParaBorderStyle0=6\nParaTabTabCount0=999999999\nParaNoWrap0=1\n"));
  TParaInfos paras(nullptr);
  paras.LoadFromINI(ini, QStringLiteral("S"));
  ASSERT_EQ(paras.Count(), 2);
  EXPECT_TRUE(paras.Items(0)->IsEqual(TParaInfo(), {}));
  EXPECT_TRUE(paras.Items(1)->IsEqual(TParaInfo(), {}));
}

TEST(ParaStyleExport, RTFControlWords) {
  TRVStyle sheet;
  TParaInfo p;
  EXPECT_EQ(Rtf(p, sheet), QByteArray("\\fi0\\li0\\ql\\ri0\\sb0\\sa0"));

  // A single border with only its top side: the space before shrinks by the top offset, never below 0.
  p.Border.Style = rvbSingle;
  p.Border.Color = clRed;
  p.Border.Width = 1;
  p.Border.BorderOffsets.Top = 2;
  p.Border.VisibleBorders.SetValues(false, true, false, false);
  p.SetSpaceBefore(1);
  // Lengths become twips: the offset 2 gives 30 and the width 1 gives 15. The space before is 1 -
  // 2, held at 0.
  EXPECT_EQ(Rtf(p, sheet), QByteArray("\\fi0\\li0\\ql\\ri0\\brdrbtw\\brdrt\\brsp30\\brdrs\\brdrcf3\\brdrw15\\sb0\\sa0"));

  TParaInfo q;
  q.BiDiMode = rvbdLeftToRight;
  // A percentage is written as a share of 240, the value of a single line: 150 % gives 360 with a
  // multiplier flag of 1.
  q.LineSpacing = 150;
  q.Options = {rvpaoKeepLinesTogether, rvpaoKeepWithNext};
  q.FirstIndent = -2;
  q.LeftIndent = 4;
  AddTab(q.Tabs, 1);
  AddTab(q.Tabs, 8, rvtaRight, QString(QChar(0xB7)));
  // A leader with no RTF keyword of its own falls back to dots, while the middle dot above has
  // one.
  AddTab(q.Tabs, 16, rvtaCenter, QStringLiteral("x"));
  q.Alignment = rvaJustify;
  // Outline levels start at 1 here and at 0 in RTF and DOCX, so 3 is written as 2.
  q.OutlineLevel = 3;
  q.Background.Color = clRed;
  q.Border.Style = rvbThickInside;
  q.Border.Color = clBlue;
  q.Border.VisibleBorders.SetValues(false, false, true, false);
  EXPECT_EQ(Rtf(q, sheet, 1),
            QByteArray("\\ltrpar\\sl360\\slmult1\\keep\\keepn\\fi-30\\li60\\tqr\\tlmdot\\tx120\\tqc\\tldot\\tx240"
                       "\\qj\\ri0\\outlinelevel2\\cbpat3\\brdrbtw\\brdrr\\brsp0\\brdrtnthmg\\brdrcf9\\brdrw30\\sb0\\sa0"));
  q.LineSpacingType = rvlsSpaceBetween;
  EXPECT_FALSE(Rtf(q, sheet).contains("\\sl"));
  // A negative line height means "exactly" in RTF: 20 * 15 gives -300. Spacing between lines has
  // no counterpart and is left out.
  q.LineSpacingType = rvlsLineHeightExact;
  q.LineSpacing = 20;
  EXPECT_TRUE(Rtf(q, sheet).contains("\\sl-300\\slmult0"));
}

TEST(ParaStyleExport, DOCXParagraphProperties) {
  TRVStyle sheet;
  // DOCX measures indents in twips too, so after the conversion the numbers pass through
  // unchanged.
  sheet.ConvertToTwips();
  TParaInfo p;
  p.FirstIndent = -300;
  p.LeftIndent = 600;
  // A negative first indent is written as a positive hanging indent. The property set keeps
  // everything else out.
  EXPECT_EQ(p.GetOOXMLStr(&sheet, 0, nullptr, {rvpiFirstIndent, rvpiLeftIndent}),
            QByteArray("<w:ind w:left=\"600\" w:hanging=\"300\"/>"));
  p.LineSpacingType = rvlsSpaceBetween;
  EXPECT_EQ(p.GetOOXMLStr(&sheet, 0, nullptr, {rvpiLineSpacing}), QByteArray("<w:spacing/>"));

  TParaInfo q;
  q.Alignment = rvaJustify;
  q.OutlineLevel = 1;
  q.LineSpacing = 150;
  q.Background.Color = clRed;
  q.Border.Style = rvbThickOutside;
  // Border sizes are in eighths of a point: the thick line is 2 * 20 = 40 twips, or 2 points,
  // hence 16. The offset of 40 twips becomes 2 points. The right side uses the mirrored style
  // name, since the order of thin and thick reverses there.
  q.Border.Width = 20;
  q.Border.BorderOffsets.Left = 40;
  q.Border.VisibleBorders.Bottom = false;
  AddTab(q.Tabs, 100, rvtaRight, QStringLiteral("-"));
  // Tabs of the parent style that this paragraph lacks have to be cleared explicitly, or they
  // would be inherited.
  TRVTabInfos parent;
  AddTab(parent, 50);
  EXPECT_EQ(q.GetOOXMLStr(&sheet, 0, &parent, AllParagraphProperties),
            QByteArray("<w:jc w:val=\"both\"/><w:outlineLvl w:val=\"0\"/><w:keepLines w:val=\"0\"/>"
                       "<w:keepNext w:val=\"0\"/><w:wordWrap/><w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/>"
                       "<w:bidi w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\" w:lineRule=\"auto\" w:line=\"360\"/>"
                       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>"
                       "<w:pBdr><w:top w:val=\"thinThickSmallGap\" w:sz=\"16\" w:space=\"0\" w:color=\"auto\"/>"
                       "<w:left w:val=\"thinThickSmallGap\" w:sz=\"16\" w:space=\"2\" w:color=\"auto\"/>"
                       "<w:bottom w:val=\"none\" w:sz=\"16\" w:space=\"0\" w:color=\"auto\"/>"
                       "<w:right w:val=\"thickThinSmallGap\" w:sz=\"16\" w:space=\"0\" w:color=\"auto\"/></w:pBdr>"
                       "<w:tabs><w:tab w:val=\"clear\" w:pos=\"50\"/>"
                       "<w:tab w:val=\"right\" w:pos=\"100\" w:leader=\"hyphen\"/></w:tabs>"));
}

TEST(ParaStyleExport, CSSDeclarations) {
  TRVStyle sheet;
  TParaInfo p;
  EXPECT_EQ(Css(p, nullptr), QByteArray(" text-align: left; text-indent: 0px; padding: 0px 0px 0px 0px; margin: 0px 0px 0px 0px;"));
  TParaInfo q;
  q.LineSpacing = 150;
  EXPECT_EQ(Css(q, &p), QByteArray(" line-height: 1.50;"));
  // The factor has two decimals, so 5 needs its leading zero: 1.05, not 1.5.
  q.LineSpacing = 105;
  EXPECT_EQ(Css(q, &p), QByteArray(" line-height: 1.05;"));
  q.LineSpacingType = rvlsSpaceBetween;
  EXPECT_EQ(Css(q, &p), QByteArray());

  TParaInfo r;
  r.Alignment = rvaCenter;
  r.Options = {rvpaoNoWrap};
  r.Border.Style = rvbDouble;
  r.Border.Color = clRed;
  r.Border.Width = 1;
  r.Border.InternalWidth = 2;
  r.Border.BorderOffsets.SetAll(3);
  r.Border.VisibleBorders.Top = false;
  r.Background.Color = clYellow;
  r.Background.BorderOffsets.Left = 6;
  r.LeftIndent = 20;
  r.SetSpaceBefore(2);
  // The border width is the total, 1 + 2 + 1 = 4. Padding takes the larger of the border and
  // background offsets, so the left side gets 6. Border and padding are taken off the margin: on
  // the left 20 - 6 - 4 = 10, at the top 2 - 3, held at 0.
  EXPECT_EQ(Css(r, &p),
            QByteArray(" text-align: center; white-space: nowrap; border-color: #ff0000; border-style: double;"
                       " border-width: 4px; border-top: none; background: #ffff00; padding: 3px 3px 3px 6px;"
                       " margin: 0px 0px 0px 10px;"));
  // Going back to plain values, the differences have to be reset by name, such as no border and a
  // transparent background. Margins are written side by side here, because the short form would
  // also set the left one.
  EXPECT_EQ(Css(p, &r, true), QByteArray(" text-align: left; white-space: normal; border: none; background: transparent;"
                                         " padding: 0px 0px 0px 0px; margin-top: 0px; margin-right: 0px;"
                                         " margin-bottom: 0px;"));
}
