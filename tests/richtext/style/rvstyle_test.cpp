/*
 * Exercises a whole TRVStyle sheet: its default styles, its link to a main sheet, unit conversion,
 * tab lookup, and saving to INI, registry and CSS. Each test builds its own sheet, and many
 * expected numbers rest on the defaults, such as pixel units and a 48-pixel tab width. The storage
 * tests write one sheet and load it into a second, so a value survives only if both directions
 * agree on it.
 */
#include "richtext/style/rvstyle.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "platform/system/registry.h"
#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

// GoogleTest finds PrintTo through the argument's namespace, so it must sit beside QByteArray even
// when Qt is built inside a namespace of its own. Failures then show the bytes as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(StyleSheet, DefaultStyles) {
  TRVStyle sheet;
  const TFontInfos& t = sheet.TextStyles();
  ASSERT_EQ(t.Count(), 6);
  const char* names[] = {"Normal text", "Heading", "Subheading", "Keywords", "Jump 1", "Jump 2"};
  // A colour holds red in its lowest byte, so 0x00FF0000 is blue and 0x00000080 is dark red.
  const TColor colors[] = {clWindowText, 0x00FF0000, 0x00800000, 0x00000080, 0x00008000, 0x00008000};
  const TFontStyles styles[] = {0, fsBold, fsBold, fsItalic, fsUnderline, fsUnderline};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.Items(i)->StyleName, QLatin1String(names[i]));
    EXPECT_EQ(t.Items(i)->Color, colors[i]);
    EXPECT_EQ(t.Items(i)->Style, styles[i]);
    EXPECT_EQ(t.Items(i)->Jump, i >= 4);
    EXPECT_TRUE(t.Items(i)->Unicode);
  }
  EXPECT_EQ(sheet.ListStyles().Count(), 0);
  EXPECT_EQ(sheet.AddTextStyle(), 6);
  EXPECT_EQ(sheet.StyleTemplates().Count(), 0);
}

TEST(StyleSheet, MainStyleSheetAndTemplates) {
  TRVStyle a, b;
  // A sheet cannot be its own main sheet: the assignment is ignored and the link stays null.
  a.SetMainRVStyle(&a);
  EXPECT_EQ(a.MainRVStyle(), nullptr);
  a.SetMainRVStyle(&b);
  EXPECT_EQ(&a.StyleTemplates(), &b.StyleTemplates());
  // While a follows b it shows b's templates, so replacing them through a throws. They can be
  // replaced only on b, which has no main sheet.
  EXPECT_THROW(a.SetStyleTemplates(TRVStyleTemplateCollection()), EDaruZadeError);
  EXPECT_NO_THROW(b.SetStyleTemplates(TRVStyleTemplateCollection()));
}

TEST(StyleSheet, InvalidPicture) {
  TRVStyle sheet;
  TBitmap& bad = sheet.InvalidPicture();
  EXPECT_EQ(bad.Width(), 32);
  EXPECT_EQ(bad.Height(), 32);
  // Repeated calls return the same bitmap object, so a reference to the default picture stays
  // usable between calls.
  EXPECT_EQ(&sheet.InvalidPicture(), &bad);
  TBitmap mine(5, 6);
  sheet.SetInvalidPicture(&mine);
  EXPECT_EQ(sheet.InvalidPicture().Width(), 5);
  // Null drops the custom picture and brings back the 32 by 32 default.
  sheet.SetInvalidPicture(nullptr);
  EXPECT_EQ(sheet.InvalidPicture().Width(), 32);
}

TEST(StyleSheet, HoverSensitivity) {
  TRVStyle sheet;
  EXPECT_FALSE(sheet.StyleHoverSensitive(0));
  sheet.TextStyles().Items(1)->HoverEffects = {rvheUnderline};
  EXPECT_TRUE(sheet.StyleHoverSensitive(1));
  // A hover colour on the sheet serves styles without one of their own, which makes style 0
  // sensitive too.
  sheet.HoverColor = clRed;
  EXPECT_EQ(sheet.GetHoverColor(0), clRed);
  EXPECT_TRUE(sheet.StyleHoverSensitive(0));
  // The handler has the last word: it turns style 0 off despite the sheet's hover colour and turns
  // style 3 on.
  sheet.OnStyleHoverSensitive = [](TRVStyle*, int styleNo, bool& s) { s = styleNo == 3; };
  EXPECT_FALSE(sheet.StyleHoverSensitive(0));
  EXPECT_TRUE(sheet.StyleHoverSensitive(3));
}

TEST(StyleSheetUnits, Conversions) {
  // A pixel is 15 twips at 96 dpi, so one twip is a small fraction of a pixel. It still gives 1,
  // or -1 when negative, so that a thin line does not vanish; only zero gives zero.
  EXPECT_EQ(TRVStyle::TwipsToPixels(1), 1);
  EXPECT_EQ(TRVStyle::TwipsToPixels(-1), -1);
  EXPECT_EQ(TRVStyle::TwipsToPixels(0), 0);
  EXPECT_EQ(TRVStyle::PixelsToTwips(1), 15);
  TRVStyle px;
  TRVScreenAndDevice sad;
  sad.ppixScreen = 96;
  sad.ppixDevice = 600;
  // 1 * 600 / 96 is 6.25, which rounds to 6. Without a device, as in the next check, the value
  // comes back unscaled.
  EXPECT_EQ(px.GetAsDevicePixelsX(1, &sad), 6);
  EXPECT_EQ(px.GetAsDevicePixelsX(7, nullptr), 7);
  TRVStyle tw;
  tw.ConvertToTwips();
  // One twip at 600 dpi is about 0.42 of a device pixel, and here too a nonzero length is held at
  // 1.
  EXPECT_EQ(tw.GetAsDevicePixelsX(1, &sad), 1);
  // Twenty twips make a point, so 210 gives 10.5; a whole result such as 10 is written without a
  // decimal part.
  EXPECT_EQ(tw.GetCSSSizeInPoints(210), QByteArray("10.5pt"));
  EXPECT_EQ(tw.GetCSSSizeInPoints(200), QByteArray("10pt"));
  EXPECT_EQ(tw.GetCSSSizeInPoints(-30), QByteArray("-1.5pt"));
  EXPECT_EQ(tw.GetCSSSize(-10), QByteArray("-0.5pt"));
  EXPECT_EQ(px.GetCSSSize(-3), QByteArray("-3px"));
  EXPECT_DOUBLE_EQ(px.GetAsPoints(96), 72.0);
  // One pixel is 15 twips of 635 EMU each, 9525 in all.
  EXPECT_EQ(px.GetAsEMU(1), 15u * 635u);
  EXPECT_DOUBLE_EQ(px.GetAsRVUnits(5, rvuPixels), 5.0);
  EXPECT_DOUBLE_EQ(px.GetAsRVUnits(96, rvuInches), 1.0);
  EXPECT_EQ(tw.RVUnitsToUnits(1, rvuInches), 1440);
  EXPECT_EQ(TRVStyle::RVUnitsToPixels(1, rvuInches), 96);
  EXPECT_DOUBLE_EQ(TRVStyle::PixelsToRVUnits(48, rvuInches), 0.5);
}

TEST(StyleSheetUnits, ConvertingTheSheetConvertsEveryLength) {
  TRVStyle sheet;
  TFontInfo* f = sheet.TextStyles().Items(0);
  f->CharSpacing = 2;
  TParaInfo* p = sheet.ParaStyles().Items(0);
  p->LeftIndent = 10;
  p->LineSpacing = 150;  // a percentage stays
  p->Border.Width = 1;
  TRVTabInfo* tab = p->Tabs.Add();
  tab->SetPosition(48);
  TRVListLevel* level = sheet.ListStyles().Add()->Levels.Add();
  sheet.ConvertToTwips();
  EXPECT_EQ(sheet.Units, rvstuTwips);
  // The default width of 48 pixels times 15.
  EXPECT_EQ(sheet.DefTabWidth, 720);
  EXPECT_EQ(f->CharSpacing, 30);
  EXPECT_EQ(p->LeftIndent, 150);
  EXPECT_EQ(p->LineSpacing, 150);
  EXPECT_EQ(p->Border.Width, 15);
  EXPECT_EQ(tab->Position(), 720);
  // The level was never given an indent: its default of 10 pixels is converted along with the
  // values set above.
  EXPECT_EQ(level->FirstIndent, 150);
  sheet.ConvertToPixels();
  EXPECT_EQ(p->LeftIndent, 10);
  EXPECT_EQ(level->FirstIndent, 10);
}

TEST(StyleSheet, NextTab) {
  TRVStyle sheet;
  TRVScreenAndDevice sad;
  int pos = 0;
  QString leader;
  TRVTabAlign align = rvtaRight;
  // Default stops lie at multiples of 48. A position already on a stop moves to the next one, so
  // 48 gives 96 while 47 gives 48.
  sheet.GetNextTab(0, 48, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 96);
  sheet.GetNextTab(0, 47, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 48);
  // The call overwrites the alignment even for a default stop, replacing the rvtaRight set at the
  // start.
  EXPECT_EQ(align, rvtaLeft);
  // The 30 passed near the end acts as an extra stop, and it is reached before the default one at
  // 48.
  sheet.GetNextTab(0, 10, sad, pos, leader, align, rvbdUnspecified, 30, 0);
  EXPECT_EQ(pos, 30);
  TRVTabInfo* t = sheet.ParaStyles().Items(0)->Tabs.Add();
  t->SetPosition(60);
  t->Align = rvtaCenter;
  t->Leader = QStringLiteral(".");
  // From 40 the default stop at 48 is skipped, because default stops count only beyond the
  // paragraph's last own tab, here at 60. From 70 they apply again and give 96.
  sheet.GetNextTab(0, 40, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 60);
  EXPECT_EQ(leader, QStringLiteral("."));
  EXPECT_EQ(align, rvtaCenter);
  sheet.GetNextTab(0, 70, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 96);
  // Tab positions are measured from the left margin, so the tab at 60 is found at 65.
  sad.LeftMargin = 5;
  sheet.GetNextTab(0, 10, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 65);
}

TEST(StyleSheetIni, FreshSheetWritesOnlyStyleKeysAndRoundTrips) {
  TRVStyle sheet;
  IniFile ini;
  // Saving must clear the section first, or old keys would mix with the new ones.
  ini.SetText(QStringLiteral("[RVStyle]\nStale=1\n"));
  sheet.SaveToINI(ini, QStringLiteral("RVStyle"));
  const QStringList keys = ini.ReadSection(QStringLiteral("RVStyle"));
  EXPECT_FALSE(keys.contains(QStringLiteral("Stale")));
  // Sheet properties still at their defaults are not written, so a fresh sheet leaves only style
  // entries and counts.
  for (const QString& k : keys)
    EXPECT_TRUE(k.startsWith(QLatin1String("Para")) || k.startsWith(QLatin1String("Font")) ||
                k == QLatin1String("ListCount") || k == QLatin1String("STItemCount"))
        << k.toStdString();

  sheet.Color = clRed;
  sheet.UseSound = false;
  sheet.LineWrapMode = rvWrapAnywhere;
  sheet.EndnoteNumbering = rvseqUpperAlpha;
  sheet.DefTabWidth = 30;
  sheet.JumpCursor = 120;
  sheet.TextStyles().Items(2)->Size = 30;
  sheet.ListStyles().Add()->Levels.Add();
  const QString path = tavrino::test::TempRoot() + QStringLiteral("/sheet.ini");
  // A file left by an earlier run must not be able to supply the values checked below.
  QFile::remove(path);
  sheet.SaveINI(path, QStringLiteral("RVStyle"));
  TRVStyle back;
  back.LoadINI(path, QStringLiteral("RVStyle"));
  EXPECT_EQ(back.Color, clRed);
  EXPECT_FALSE(back.UseSound);
  EXPECT_EQ(back.LineWrapMode, rvWrapAnywhere);
  EXPECT_EQ(back.EndnoteNumbering, rvseqUpperAlpha);
  EXPECT_EQ(back.DefTabWidth, 30);
  EXPECT_EQ(back.TextStyles().Items(2)->Size, 30);
  // A hyperlink style keeps its own cursor; the sheet's changed cursor does not replace it.
  EXPECT_EQ(back.JumpCursor, 120);
  EXPECT_TRUE(back.TextStyles().Items(4)->Jump);
  // 101 is the default jump cursor.
  EXPECT_EQ(back.TextStyles().Items(4)->JumpCursor, 101);
  EXPECT_EQ(back.ListStyles().Count(), 1);
}

TEST(StyleSheetIni, RegistryKeyHoldsTheSection) {
  TRVStyle sheet;
  // The value must differ from the default 48, since defaults are not written.
  sheet.DefTabWidth = 77;
  sheet.SaveReg(QStringLiteral("Software\\Tavrino\\Editor"));
  EXPECT_EQ(SettingsStore().ReadString(QStringLiteral("Software\\Tavrino\\Editor\\RVStyle"),
                                       QStringLiteral("DefTabWidth")),
            QStringLiteral("77"));
  TRVStyle back;
  back.LoadReg(QStringLiteral("Software\\Tavrino\\Editor"));
  EXPECT_EQ(back.DefTabWidth, 77);
}

TEST(StyleSheetIni, BadScalarsLoadDefaults) {
  IniFile ini;
  // Each entry is either outside its allowed range or not a number. Such a value falls back to its
  // own default and does not stop the rest from loading.
  ini.SetText(QStringLiteral("[S]\nUnits=5\nSelectionMode=9\nLineWrapMode=-1\nJumpCursor=99999\nColor=red\n"
                             "FieldHighlightType=3\nFootnoteNumbering=x\n"));
  TRVStyle sheet;
  sheet.LoadFromINI(ini, QStringLiteral("S"));
  EXPECT_EQ(sheet.Units, rvstuPixels);
  EXPECT_EQ(sheet.SelectionMode, rvsmWord);
  EXPECT_EQ(sheet.LineWrapMode, rvWrapNormal);
  EXPECT_EQ(sheet.JumpCursor, 101);
  EXPECT_EQ(sheet.Color, clWindow);
  EXPECT_EQ(sheet.FieldHighlightType, rvfhCurrent);
  EXPECT_EQ(sheet.FootnoteNumbering, rvseqDecimal);
  // The section has no style counts, and the default text and paragraph styles remain.
  EXPECT_EQ(sheet.TextStyles().Count(), 6);
  EXPECT_EQ(sheet.ParaStyles().Count(), 2);
}

TEST(StyleSheetCSS, WholeSheet) {
  TRVStyle sheet;
  sheet.TextStyles().Clear();
  sheet.TextStyles().Add()->StyleName = QStringLiteral("Normal");
  TFontInfo* link = sheet.TextStyles().Add();
  link->Jump = true;
  link->Standard = false;
  link->HoverColor = clRed;
  link->HoverEffects = {rvheUnderline};
  // With the empty option set used here, the outline level leaves no trace in the expected CSS.
  sheet.ParaStyles().Items(1)->OutlineLevel = 1;
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  sheet.SaveCSSToStream(b, {});
  // The comparison is byte for byte, so rule order and CRLF line ends count. The first text style
  // is written in full, while the link omits the font properties it shares with it and puts its
  // hover effects in a separate rule.
  EXPECT_EQ(b.data(),
            QByteArray("/* ========== Text Styles ========== */\r\n"
                       "hr { color: #000000}\r\n"
                       "body, table, span.rvts0 /* Normal */\r\n"
                       "{\r\n"
                       " font-size: 10pt;\r\n font-family: 'Arial', 'Helvetica', sans-serif;\r\n"
                       " font-style: normal;\r\n font-weight: normal;\r\n color: #000000;\r\n"
                       " text-decoration: none;\r\n"
                       "}\r\n"
                       "a.rvts1, span.rvts1\r\n"
                       "{\r\n"
                       " text-decoration: none;\r\n"
                       "}\r\n"
                       "a.rvts1:hover { color: #ff0000; text-decoration: underline; }\r\n"
                       "/* ========== Para Styles ========== */\r\n"
                       "p,ul,ol /* Paragraph Style */\r\n"
                       "{\r\n"
                       " text-align: left;\r\n text-indent: 0px;\r\n padding: 0px 0px 0px 0px;\r\n"
                       " margin: 0px 0px 0px 0px;\r\n"
                       "}\r\n"
                       ".rvps1 /* Centered */\r\n"
                       "{\r\n"
                       " text-align: center;\r\n text-indent: 0px;\r\n padding: 0px 0px 0px 0px;\r\n"
                       " margin: 0px 0px 0px 0px;\r\n"
                       "}\r\n"));
  const QString path = tavrino::test::TempRoot() + QStringLiteral("/sheet.css");
  EXPECT_TRUE(sheet.SaveCSS(path, {}));
  // A folder that does not exist is reported by a false result, not by an exception.
  EXPECT_FALSE(sheet.SaveCSS(tavrino::test::TempRoot() + QStringLiteral("/no/such/folder/sheet.css"), {}));
}
