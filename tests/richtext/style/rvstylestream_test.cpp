/*
 * Tests the binary stream of text, paragraph and list style collections: a round trip of random
 * styles, the exact bytes of small collections, and the reader's answer to old, unknown,
 * wrong-typed and truncated input. The Fill overloads take their values from one seeded Random,
 * the write and read calls carry the collections from one style sheet to another, and the Dump
 * overloads turn both ends into text for comparison. A property takes part in the round trip only
 * when Fill sets it and Dump lists it, so a new streamed property needs a line in both.
 */
#include "richtext/style/rvstylestream.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// Every streamed field as text, so that two styles compare field by field with readable failures.
template <class... V>
QString Join(const V&... v) {
  // The comma fold appends the arguments from left to right, so Join(1, true, QString("a")) gives
  // "1|true|a". Enums and sets are passed as int or Bits(), because a type that QVariant cannot
  // turn into text would give an empty part and hide a difference.
  QStringList parts;
  ((parts << QVariant::fromValue(v).toString()), ...);
  return parts.join(u'|');
}

QString Dump(const TFontInfo& f) {
  return Join(f.BaseStyleNo, f.StyleName, f.Standard, f.StyleTemplateId, int(f.BiDiMode), f.JumpCursor, f.FontName,
              f.Size, f.Color, f.BackColor, f.HoverColor, f.HoverBackColor, f.UnderlineColor, f.HoverUnderlineColor,
              int(f.UnderlineType), f.HoverEffects.Bits(), f.Style, f.StyleEx.Bits(), f.VShift, int(f.Charset),
              f.Protection.Bits(), f.Options.Bits(), f.CharScale, f.CharSpacing, int(f.SubSuperScriptType),
              f.ParaStyleTemplateId, f.Unicode, f.Jump, f.NextStyleNo, f.ModifiedProperties.Bits());
}

QString Dump(const TParaInfo& p) {
  const auto& b = p.Border;
  const auto& g = p.Background;
  QString s = Join(p.BaseStyleNo, p.StyleName, p.Standard, p.StyleTemplateId, p.FirstIndent, p.LeftIndent,
                   p.RightIndent, p.SpaceBefore(), p.SpaceAfter(), p.LineSpacing, int(p.LineSpacingType),
                   int(p.Alignment), p.Options.Bits(), int(p.BiDiMode), p.OutlineLevel, p.NextParaNo, p.DefStyleNo,
                   p.ModifiedProperties.Bits());
  s += "|B" + Join(b.Color, int(b.Style), b.Width, b.InternalWidth, b.VisibleBorders.Left, b.VisibleBorders.Top,
                   b.VisibleBorders.Right, b.VisibleBorders.Bottom, b.BorderOffsets.Left, b.BorderOffsets.Top,
                   b.BorderOffsets.Right, b.BorderOffsets.Bottom);
  s += "|G" + Join(g.Color, g.BorderOffsets.Left, g.BorderOffsets.Top, g.BorderOffsets.Right, g.BorderOffsets.Bottom);
  // One T part for each tab, so a lost or extra tab changes the text just as a changed one does.
  for (int i = 0; i < p.Tabs.Count(); ++i)
    s += "|T" + Join(p.Tabs.Items(i)->Position(), p.Tabs.Items(i)->Leader, int(p.Tabs.Items(i)->Align));
  return s;
}

QString Dump(const TRVListInfo& l) {
  QString s = Join(l.BaseStyleNo, l.StyleName, l.Standard, l.OneLevelPreview, l.StoredListID());
  for (int i = 0; i < l.Levels.Count(); ++i) {
    const TRVListLevel& v = *l.Levels.Items(i);
    s += "|L" + Join(int(v.ListType), v.ImageIndex, v.FormatString, v.FormatStringW, v.LeftIndent, v.FirstIndent,
                     v.MarkerIndent, int(v.MarkerAlignment), v.Options.Bits(), v.StartFrom);
    // A font at its defaults streams nothing, which reads back as no font: the same marker.
    const TRVMarkerFont* f = v.FontIfAny();
    // Filling a list level can leave a font with nothing changed in it, while the level read back
    // has no font at all. Leaving out the F part for such a font lets the two sides match.
    if (f && !(f->IsDefault() && f->Name == "Arial" && f->Pitch == fpDefault))
      s += "|F" + Join(f->Name, f->Size, f->Color, f->Charset, f->Style, int(f->Pitch));
  }
  return s;
}

struct Random {
  QRandomGenerator rng;
  bool all;  // every property away from its default
  // Both ends are included: Int(1, 4) adds bounded(4), which is 0 to 3, to 1. It needs hi >= lo.
  int Int(int lo, int hi) { return lo + int(rng.bounded(uint32_t(hi - lo + 1))); }
  // With all set, the test short-circuits and draws nothing from the generator, so the two modes
  // use up different random sequences for the same seed.
  bool Flip() { return all || rng.bounded(2) == 0; }
  TColor Color() {
    static const TColor named[] = {clRed, clWindowText, clBtnFace, clNone, 0x123456, clWhite};
    return named[rng.bounded(6)];
  }
  // The choices cover non-ASCII text, an embedded quote, spaces and the empty string. Callers that
  // need a non-empty value append a letter or mark to the result.
  QString Text() {
    static const char* texts[] = {"Tahoma", "宋体", "x\"y", "", "A long name with spaces"};
    return QString::fromUtf8(texts[rng.bounded(5)]);
  }
};

void Fill(TFontInfo& f, Random& r) {
  if (r.Flip()) f.BaseStyleNo = r.Int(0, 5);
  if (r.Flip()) f.StyleName = r.Text() + "!";
  if (r.Flip()) f.Standard = false;
  if (r.Flip()) f.StyleTemplateId = r.Int(1, 1000);
  if (r.Flip()) f.BiDiMode = TRVBiDiMode(r.Int(1, 2));
  // -21 is the number that the identifier crHandPoint reads as in the legacy test below; the
  // random range mixes negative and positive cursor numbers.
  if (r.Flip()) f.JumpCursor = int16_t(r.all ? -21 : r.Int(-30, 200));
  if (r.Flip()) f.FontName = r.Text() + "F";
  if (r.Flip()) f.Size = r.Int(11, 300);
  if (r.Flip()) f.Color = clRed;
  if (r.Flip()) f.BackColor = r.Color() == clNone ? clBlue : 0x654321;
  if (r.Flip()) f.HoverColor = clLime;
  if (r.Flip()) f.HoverBackColor = clBtnFace;
  if (r.Flip()) f.UnderlineColor = 0x102030;
  if (r.Flip()) f.HoverUnderlineColor = clYellow;
  if (r.Flip()) f.UnderlineType = TRVUnderlineType(r.Int(1, RVUnderlineTypeCount - 1));
  if (r.Flip()) f.HoverEffects = {rvheUnderline};
  if (r.Flip()) f.Style = r.Int(1, 15);
  if (r.Flip()) f.StyleEx = TRVFontStyles::FromBits(r.Int(1, 3));
  // Setting the lowest bit makes the shift odd, so it cannot come out as 0 and pass for an unset
  // value: 0 becomes 1 and -100 becomes -99.
  if (r.Flip()) f.VShift = r.Int(-100, 100) | 1;
  if (r.Flip()) f.Charset = uint8_t(r.all ? 134 : r.Int(0, 255));
  if (r.Flip()) f.Protection = TRVProtectOptions::FromBits(r.Int(1, (1 << 13) - 1));
  if (r.Flip()) f.Options = TRVTextOptions::FromBits(r.Int(1, 31));
  // The range stops at 99 because 100 is the default scale, which would not count as a changed
  // property.
  if (r.Flip()) f.CharScale = r.Int(1, 99);
  if (r.Flip()) f.CharSpacing = r.Int(1, 1000000);
  if (r.Flip()) f.SubSuperScriptType = TRVSubSuperScriptType(r.Int(1, 2));
  if (r.Flip()) f.ParaStyleTemplateId = r.Int(0, 50);
  if (r.Flip()) f.Unicode = false;
  if (r.Flip()) f.Jump = true;
  if (r.Flip()) f.NextStyleNo = r.Int(0, 9);
  // The cast comes before the shift because the result needs more than 32 bits: a draw of up to 1
  // << 30 moved by 6 reaches bit 36. This exercises set members on both sides of the 32-bit
  // boundary.
  if (r.Flip()) f.ModifiedProperties = TRVFontInfoProperties::FromBits(uint64_t(r.Int(1, 1 << 30)) << 6);
}

void Fill(TParaInfo& p, Random& r) {
  if (r.Flip()) p.BaseStyleNo = r.Int(0, 5);
  if (r.Flip()) p.StyleName = r.Text() + "P";
  if (r.Flip()) p.Standard = false;
  if (r.Flip()) p.StyleTemplateId = r.Int(1, 1000);
  if (r.Flip()) p.FirstIndent = -r.Int(1, 500);
  // Up to 70000, so the indents include values too large for a signed 16-bit integer as well as
  // ones that fit a single byte.
  if (r.Flip()) p.LeftIndent = r.Int(1, 70000);
  if (r.Flip()) p.RightIndent = r.Int(1, 500);
  if (r.Flip()) p.SetSpaceBefore(r.Int(1, 500));
  if (r.Flip()) p.SetSpaceAfter(r.Int(1, 500));
  if (r.Flip()) p.LineSpacing = r.Int(101, 300);
  if (r.Flip()) p.LineSpacingType = TRVLineSpacingType(r.Int(1, 3));
  if (r.Flip()) p.Alignment = TRVAlignment(r.Int(1, 3));
  if (r.Flip()) p.Options = TRVParaOptions::FromBits(r.Int(1, 127));
  if (r.Flip()) p.BiDiMode = TRVBiDiMode(r.Int(1, 2));
  if (r.Flip()) p.OutlineLevel = r.Int(1, 9);
  if (r.Flip()) p.NextParaNo = r.Int(0, 9);
  if (r.Flip()) p.DefStyleNo = r.Int(0, 9);
  if (r.Flip()) p.Border.Color = clGreen;
  if (r.Flip()) p.Border.Style = TRVBorderStyle(r.Int(1, 5));
  if (r.Flip()) p.Border.Width = r.Int(2, 9);
  if (r.Flip()) p.Border.InternalWidth = r.Int(2, 9);
  if (r.Flip()) p.Border.VisibleBorders.Top = false;
  if (r.Flip()) p.Border.VisibleBorders.Right = false;
  if (r.Flip()) p.Border.BorderOffsets.Left = r.Int(1, 40);
  if (r.Flip()) p.Border.BorderOffsets.Bottom = -r.Int(1, 40);
  if (r.Flip()) p.Background.Color = clAqua;
  if (r.Flip()) p.Background.BorderOffsets.Top = r.Int(1, 9);
  if (r.Flip()) p.Background.BorderOffsets.Right = r.Int(1, 9);
  const int tabs = r.all ? 3 : r.Int(0, 2);
  for (int i = 0; i < tabs; ++i) {
    TRVTabInfo* t = p.Tabs.Add();
    // The last digit is the tab's index, so two tabs of one paragraph cannot share a position:
    // equal draws of 7 give 70 and 71.
    t->SetPosition(r.Int(0, 1000) * 10 + i);
    if (r.Flip()) t->Leader = r.all ? QStringLiteral(".") : r.Text();
    if (r.Flip()) t->Align = TRVTabAlign(r.Int(1, 2));
  }
  if (r.Flip()) p.ModifiedProperties = TRVParaInfoProperties::FromBits(uint64_t(r.Int(1, 1 << 30)) << 10);
}

void Fill(TRVListInfo& l, Random& r) {
  if (r.Flip()) l.BaseStyleNo = r.Int(0, 5);
  if (r.Flip()) l.StyleName = r.Text() + "L";
  if (r.Flip()) l.Standard = false;
  if (r.Flip()) l.OneLevelPreview = true;
  const int levels = r.all ? 3 : r.Int(0, 3);
  for (int i = 0; i < levels; ++i) {
    TRVListLevel& v = *l.Levels.Add();
    if (r.Flip()) v.ListType = TRVListType(r.Int(1, 9));
    if (r.Flip()) v.ImageIndex = r.Int(1, 20);
    if (r.Flip()) v.FormatString = i == 0 ? QString::fromUtf8("%0:s.") : QString::fromUtf8("●%1:s");
    if (r.Flip()) v.FormatStringW = QString(QChar(0x25A0));
    if (r.Flip()) v.LeftIndent = r.Int(1, 400);
    if (r.Flip()) v.FirstIndent = r.Int(11, 50);
    if (r.Flip()) v.MarkerIndent = r.Int(1, 30);
    if (r.Flip()) v.MarkerAlignment = TRVMarkerAlignment(r.Int(1, 2));
    // Values 4 to 7 have the third bit set in each case; the two lower bits vary.
    if (r.Flip()) v.Options = TRVListLevelOptions::FromBits(r.Int(4, 7));
    if (r.Flip()) v.StartFrom = r.Int(2, 100);
    // The inner flips may all fail in random mode, which leaves a font at its defaults. That is
    // the case the list Dump treats as no font.
    if (r.Flip()) {
      TRVMarkerFont& f = v.Font();
      if (r.Flip()) f.Name = "Symbol";
      if (r.Flip()) f.Size = 12;
      if (r.Flip()) f.Color = clMaroon;
      if (r.Flip()) f.Charset = 2;
      if (r.Flip()) f.Style = fsBold | fsItalic;
    }
  }
}

}  // namespace

TEST(RVStyleStream, RandomStyleCollectionsRoundTrip) {
  for (int seed = 0; seed < 60; ++seed) {
    // Each seed fixes the whole run, so the seed printed with a failure is enough to repeat it.
    // Seeds 0, 3, 6 up to 57 set every flip, which gives 20 full runs and 40 mixed ones.
    Random r{QRandomGenerator(seed), seed % 3 == 0};
    TRVStyle sheet, back;
    TFontInfos& fonts = sheet.TextStyles();
    fonts.Clear();
    TParaInfos& paras = sheet.ParaStyles();
    paras.Clear();
    TRVListInfos& lists = sheet.ListStyles();
    lists.Clear();
    // One n serves the three collections, so they have equal counts and the comparing loop below
    // can index them together.
    for (int i = 0, n = r.Int(1, 4); i < n; ++i) {
      Fill(*fonts.Add(), r);
      Fill(*paras.Add(), r);
      Fill(*static_cast<TRVListInfo*>(lists.AddBase()), r);
    }
    back.TextStyles().Clear();
    back.ParaStyles().Clear();
    back.ListStyles().Clear();
    QStringList warnings;
    auto warn = [&](const QString& m) { warnings << m; };
    ReadStyleCollection(WriteStyleCollection(fonts), back.TextStyles(), warn);
    ReadStyleCollection(WriteStyleCollection(paras), back.ParaStyles(), warn);
    ReadStyleCollection(WriteStyleCollection(lists), back.ListStyles(), warn);
    // A warning here would mean that the writer produced a property name the reader does not know.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
    ASSERT_EQ(back.TextStyles().Count(), fonts.Count());
    for (int i = 0; i < fonts.Count(); ++i) {
      EXPECT_EQ(Dump(*back.TextStyles().Items(i)), Dump(*fonts.Items(i))) << "seed " << seed;
      EXPECT_EQ(Dump(*back.ParaStyles().Items(i)), Dump(*paras.Items(i))) << "seed " << seed;
      EXPECT_EQ(Dump(*static_cast<TRVListInfo*>(back.ListStyles().BaseItem(i))),
                Dump(*static_cast<TRVListInfo*>(lists.BaseItem(i))))
          << "seed " << seed;
    }
  }
}

TEST(RVStyleStream, DefaultStylesWriteOnlyWhatHasNoDefault) {
  TRVStyle sheet;
  TFontInfos& fonts = sheet.TextStyles();
  fonts.Clear();
  fonts.Add();
  // A collection of one default text style: only the always-written Unicode flag.
  EXPECT_EQ(tavrino::test::ToHex(WriteStyleCollection(fonts)),
            tavrino::test::ToHex(QByteArray("\x0E\x01\x07Unicode\x09\x00\x00", 13)));
  TParaInfos& paras = sheet.ParaStyles();
  paras.Clear();
  paras.Add()->Border.BorderOffsets.Left = 3;
  // The name has 25 characters, hence 19 in hex, and 02 03 is a one-byte integer 3. The literal is
  // split after \x19 because the B of "Border" is a hex digit and would be taken into the escape.
  EXPECT_EQ(tavrino::test::ToHex(WriteStyleCollection(paras)),
            tavrino::test::ToHex(QByteArray("\x0E\x01\x19" "Border.BorderOffsets.Left\x02\x03\x00\x00", 32)));
}

TEST(RVStyleStream, ReadsLegacyAndLenientFormsAndRefusesBadModifiedProps) {
  QByteArray data;
  {
    TComponentWriter w(data);
    w.WriteValueType(TValueType::vaCollection);
    w.WriteListBegin();
    // The old Boolean SingleSymbols has no field of its own: reading true must set the two
    // protection flags checked below.
    w.WritePropName("SingleSymbols");
    w.WriteBoolean(true);
    w.WritePropName("Charset");
    w.WriteIdent("GB2312_CHARSET");
    w.WritePropName("JumpCursor");
    w.WriteIdent("crHandPoint");
    w.WritePropName("ModifiedProps");
    // The second member is unknown to the reader. It has to be dropped without a warning while
    // rvfiSize is kept.
    std::vector<QByteArray> members{"rvfiSize", "rvfiSomethingNew"};
    w.WriteSet(members);
    w.WritePropName("Gadget");
    w.WriteString("x");
    // The first end closes the item's property list, the second closes the collection.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  TRVStyle sheet;
  sheet.TextStyles().Clear();
  QStringList warnings;
  ReadStyleCollection(data, sheet.TextStyles(), [&](const QString& m) { warnings << m; });
  ASSERT_EQ(sheet.TextStyles().Count(), 1);
  const TFontInfo& f = *sheet.TextStyles().Items(0);
  EXPECT_TRUE(f.Protection.Has(rvprStyleProtect));
  EXPECT_TRUE(f.Protection.Has(rvprDoNotAutoSwitch));
  EXPECT_EQ(f.Charset, 134);
  EXPECT_EQ(f.JumpCursor, -21);
  EXPECT_EQ(f.ModifiedProperties, TRVFontInfoProperties{rvfiSize});
  // Exactly one warning, for the unknown property Gadget; the old forms and the unknown set member
  // are accepted silently.
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("Gadget"));

  QByteArray bad = tavrino::test::FromHex("0E 01");
  // ModifiedProps is followed by 02 05, the integer 5, where a set is expected. The name is 13
  // characters long, which is the 0D before it, and the zeros close the item and the collection.
  bad += QByteArray("\x0DModifiedProps", 14) + tavrino::test::FromHex("02 05 00 00");
  sheet.TextStyles().Clear();
  try {
    ReadStyleCollection(bad, sheet.TextStyles());
    ADD_FAILURE() << "accepted";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), "Invalid value of property ModifiedProps (text)");
  }
}

TEST(RVStyleStream, CutStreamsFailCleanly) {
  TRVStyle sheet;
  // With every property set, the cuts fall inside as many kinds of value as Fill can produce.
  Random r{QRandomGenerator(7), true};
  TParaInfos& paras = sheet.ParaStyles();
  paras.Clear();
  Fill(*paras.Add(), r);
  const QByteArray full = WriteStyleCollection(paras);
  // Tries each proper prefix, from the empty input to one byte short of the whole stream.
  for (qsizetype cut = 0; cut < full.size(); ++cut) {
    TRVStyle other;
    // Taken before the read, so that the target can be compared in its streamed form after the
    // exception.
    const QByteArray before = WriteStyleCollection(other.ParaStyles());
    EXPECT_THROW(ReadStyleCollection(QByteArrayView(full).first(cut), other.ParaStyles()), EComponentStreamError)
        << cut;
    EXPECT_EQ(WriteStyleCollection(other.ParaStyles()), before) << cut;  // nothing half read is left
  }
}
