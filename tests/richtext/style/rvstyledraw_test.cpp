#include <gtest/gtest.h>

#include <QImage>

#include "richtext/base/rvfakegraphic.h"
#include "richtext/style/rvstyle.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

// Records the advances of every explicit-position text output as well.
class RecordingGraphic : public TRVFakeGraphicInterface {
 public:
  std::vector<std::vector<int>> Advances;
  void ExtTextOut_W(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                    const int* dx) override {
    Advances.emplace_back(dx ? std::vector<int>(dx, dx + str.size()) : std::vector<int>());
    TRVFakeGraphicInterface::ExtTextOut_W(canvas, x, y, options, rect, str, dx);
  }
};

struct Fixture {
  TRVStyle Sheet;
  RecordingGraphic* Gi;
  QImage Image{120, 40, QImage::Format_RGB32};
  std::unique_ptr<TCanvas> Canvas;

  Fixture() {
    auto gi = std::make_unique<RecordingGraphic>();
    Gi = gi.get();
    Sheet.SetGraphicInterface(std::move(gi));
    Image.fill(Qt::white);
    Canvas = std::make_unique<TCanvas>(&Image);
  }
  QByteArray Raw(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }
  // Draws styleNo's text at (10, 5) in a box of the given width.
  void DrawRun(int styleNo, const QString& text, int width, int spaceAtLeft = 0, TRVTextDrawStates state = {},
               bool printing = false, bool previewCorrection = false) {
    Sheet.ApplyStyle(*Canvas, styleNo, rvbdUnspecified, false, false, nullptr, false, false);
    Sheet.ApplyStyleColor(*Canvas, styleNo, state, printing, rvcmColor);
    Sheet.DrawStyleText(Raw(text), *Canvas, 0, 1, styleNo, nullptr, spaceAtLeft, 10, 5, width, 13, 15, state,
                        printing, previewCorrection, false, rvcmColor, rvbdUnspecified, nullptr);
  }
  int CountInRow(int y, QRgb color, int x1 = 0, int x2 = 120) {
    int n = 0;
    for (int x = x1; x < x2; ++x) n += Image.pixel(x, y) == color;
    return n;
  }
};

}  // namespace

TEST(TextStyleDrawing, ApplyPutsTheStyleOnTheCanvas) {
  Fixture f;
  TFontInfo& s = *f.Sheet.TextStyles().Items(1);
  s.FontName = QStringLiteral("DejaVu Sans");
  s.Size = 12;
  s.Charset = 134;
  s.CharSpacing = 2;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, false);
  EXPECT_EQ(f.Canvas->Font.Name, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(f.Canvas->Font.Size(), 12);
  EXPECT_EQ(f.Canvas->Font.Style, fsBold);
  EXPECT_EQ(f.Canvas->Font.Charset, 134);
  EXPECT_EQ(f.Gi->GetTextCharacterExtra(*f.Canvas), 2);
  // A specified direction clears the spacing and sets the reading order.
  s.BiDiMode = rvbdRightToLeft;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, false);
  EXPECT_EQ(f.Gi->GetTextCharacterExtra(*f.Canvas), 0);
  EXPECT_EQ(f.Gi->GetTextAlign(*f.Canvas), TA_RTLREADING);

  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, true);
  EXPECT_EQ(f.Canvas->Font.Height, -1600);  // 12 pt in the high-precision space
  f.Sheet.TextStyles().PixelsPerInch = 192;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, true, false, nullptr, false, false);
  EXPECT_EQ(f.Canvas->Font.Height, -32);

  // Superscript height from the outline metrics (at least a third of the text height); a caller's wins.
  s.SubSuperScriptType = rvsssSuperScript;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, false);
  EXPECT_EQ(f.Canvas->Font.Height, -6);
  const int measured = 9;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, &measured, false, false);
  EXPECT_EQ(f.Canvas->Font.Height, -9);

  // Scaled characters go through a logical font whose width follows the average character width.
  s.CharScale = 50;
  s.SubSuperScriptType = rvsssNormal;
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, false);
  EXPECT_EQ(f.Canvas->Font.Width, f.Gi->CharWidth / 2);
  EXPECT_EQ(f.Canvas->Font.Height, -16);

  // A callback that takes over leaves the font alone.
  f.Sheet.OnApplyStyle = [](TRVStyle*, rv::TCanvas& c, int, bool& doDefault) {
    c.Font.Height = -3;
    doDefault = false;
  };
  f.Sheet.ApplyStyle(*f.Canvas, 1, rvbdUnspecified, false, false, nullptr, false, true);
  EXPECT_EQ(f.Canvas->Font.Height, -300);
}

TEST(TextStyleDrawing, ColoursByDrawStateAndColourMode) {
  TRVStyle sheet;
  TFontInfo& s = *sheet.TextStyles().Items(0);
  s.Color = 0x0000C000;  // green
  s.BackColor = 0x00400000;
  s.HoverBackColor = clYellow;
  sheet.SelTextColor = clRed;
  sheet.InactiveSelTextColor = clNone;
  sheet.HoverColor = clBlue;
  sheet.DisabledFontColor = clGray;
  QImage img(1, 1, QImage::Format_RGB32);
  rv::TCanvas canvas(&img);
  struct Case {
    const char* Name;
    TRVTextDrawStates State;
    bool Printing;
    TRVColorMode Mode;
    TColor Text, Back;
  };
  const Case cases[] = {
      {"plain", {}, false, rvcmColor, 0x0000C000, 0x00400000},
      {"selected, focused", {rvtsSelected, rvtsControlFocused}, false, rvcmColor, clRed, clHighlight},
      {"selected, unfocused", {rvtsSelected}, false, rvcmColor, 0x0000C000, clHighlight},
      {"hover takes the sheet's colour", {rvtsHover}, false, rvcmColor, clBlue, clYellow},
      {"disabled", {rvtstControlDisabled}, false, rvcmColor, clGray, 0x00400000},
      {"grey print", {}, true, rvcmGrayScale, 0x00717171, 0x00070707},
      {"black and white print", {}, true, rvcmBlackAndWhite, clWhite, clBlack},
      {"black on white print", {}, true, rvcmBlackOnWhite, clBlack, clNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    s.ApplyColor(canvas, sheet, c.State, c.Printing, c.Mode);
    EXPECT_EQ(canvas.Font.Color, c.Text);
    EXPECT_EQ(canvas.Brush.Color, c.Back);
    EXPECT_EQ(canvas.Brush.Style, c.Back == clNone ? bsClear : bsSolid);
  }
}

// A selection colour of clNone means nothing is drawn behind selected text, its own back colour included,
// instead of a solid box of clNone, which paints white.
TEST(TextStyleDrawing, SelectionColourNoneDrawsNoSelection) {
  TRVStyle sheet;
  TFontInfo& s = *sheet.TextStyles().Items(0);
  sheet.SelColor = clNone;
  sheet.InactiveSelColor = clNone;
  QImage img(1, 1, QImage::Format_RGB32);
  rv::TCanvas canvas(&img);
  for (TColor back : {clNone, TColor(0x00400000)}) {
    s.BackColor = back;
    for (TRVTextDrawStates state : {TRVTextDrawStates{rvtsSelected}, TRVTextDrawStates{rvtsSelected, rvtsControlFocused}}) {
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = clWhite;
      s.ApplyColor(canvas, sheet, state, false, rvcmColor);
      EXPECT_EQ(canvas.Brush.Color, clNone);
      EXPECT_EQ(canvas.Brush.Style, bsClear);
    }
  }
}

TEST(TextStyleDrawing, DrawsTheRunAndItsUnderline) {
  Fixture f;
  TFontInfo& s = *f.Sheet.TextStyles().Items(0);
  s.Color = clBlue;
  f.DrawRun(0, QStringLiteral("abc"), 24);
  ASSERT_EQ(f.Gi->TextCalls.size(), 1u);
  EXPECT_EQ(f.Gi->TextCalls[0].X, 10);
  EXPECT_EQ(f.Gi->TextCalls[0].Text, QStringLiteral("abc"));
  const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
  EXPECT_EQ(f.CountInRow(16, blue), 0);  // no underline row below the glyph boxes

  // A red dotted underline is drawn by hand one pixel below the baseline, across the whole box.
  s.Style = fsUnderline;
  s.UnderlineColor = clRed;
  f.DrawRun(0, QStringLiteral("abc"), 24);
  EXPECT_EQ(f.CountInRow(16, red, 10, 34), 24);
  EXPECT_EQ(f.CountInRow(16, red), 24);
  // The canvas font's underline was only lifted for the hand-drawn line.
  EXPECT_TRUE(f.Canvas->Font.Style & fsUnderline);

  // Leading space without an underline draws no line.
  Fixture g;
  g.DrawRun(0, QStringLiteral("abc"), 40, 16);
  EXPECT_EQ(g.Gi->TextCalls[0].X, 26);
  EXPECT_EQ(g.CountInRow(16, qRgb(0, 0, 0)), 0);

  // Overline above the box.
  Fixture o;
  o.Sheet.TextStyles().Items(0)->StyleEx = {rvfsOverline};
  o.DrawRun(0, QStringLiteral("ab"), 16);
  EXPECT_EQ(o.CountInRow(5, qRgb(0, 0, 0), 10, 26), 16);
}

TEST(TextStyleDrawing, PreviewCorrectionSpreadsTheWidthDifference) {
  struct Case {
    const char* Name;
    int Width;
    std::vector<int> Advances;
  };
  const Case cases[] = {{"three pixels wider", 43, {8, 9, 9, 9, 8}},
                        {"seven pixels narrower", 33, {7, 6, 6, 7, 7}},
                        {"exact", 40, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fixture f;
    f.DrawRun(0, QStringLiteral("abcde"), c.Width, 0, {}, true, true);
    ASSERT_EQ(f.Gi->TextCalls.size(), 1u);
    if (c.Advances.empty())
      EXPECT_TRUE(f.Gi->Advances.empty() || f.Gi->Advances.back().empty());
    else
      EXPECT_EQ(f.Gi->Advances.back(), c.Advances);
  }
}

TEST(TextStyleDrawing, PrintedCharacterExtraWidensTheCanvasAdvances) {
  Fixture f;
  QImage refImage(20, 20, QImage::Format_RGB32);
  rv::TCanvas ref(&refImage);
  f.Gi->SetTextCharacterExtra(ref, 5);  // must not leak into the advances
  f.Sheet.ApplyStyle(*f.Canvas, 0, rvbdUnspecified, false, false, nullptr, false, false);
  f.Sheet.ApplyStyleColor(*f.Canvas, 0, {}, true, rvcmColor);
  f.Gi->SetTextCharacterExtra(*f.Canvas, 2);
  f.Sheet.DrawStyleText(f.Raw(QStringLiteral("abc")), *f.Canvas, 0, 1, 0, nullptr, 0, 10, 5, 30, 13, 15, {}, true,
                        false, false, rvcmColor, rvbdUnspecified, &ref);
  ASSERT_FALSE(f.Gi->Advances.empty());
  EXPECT_EQ(f.Gi->Advances.back(), (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(f.Gi->GetTextCharacterExtra(*f.Canvas), 2);
}

// Printed against a reference canvas with preview correction, a run with a direction, or every run when the
// unit setting asks for it, is placed by the reference canvas's character placement and printed by glyphs;
// otherwise, or when the placement fails, by the reference canvas's extents.
TEST(TextStyleDrawing, PrintingPlacesCharactersOnTheReferenceCanvasWhereAsked) {
  struct Case {
    const char* Name;
    bool Setting;
    TRVBiDiMode BiDi;
    bool PlacementFails;
    bool Glyphs;
  };
  const Case cases[] = {{"neither", false, rvbdUnspecified, false, false},
                        {"the unit setting", true, rvbdUnspecified, false, true},
                        {"a direction", false, rvbdLeftToRight, false, true},
                        {"a placement that fails", true, rvbdUnspecified, true, false}};
  const bool saved = RVPrintWithCharacterPlacement;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RVPrintWithCharacterPlacement = c.Setting;
    Fixture f;
    f.Gi->PlacementFails = c.PlacementFails;
    QImage refImage(20, 20, QImage::Format_RGB32);
    rv::TCanvas ref(&refImage);
    f.Sheet.ApplyStyle(*f.Canvas, 0, c.BiDi, false, false, nullptr, false, false);
    f.Sheet.ApplyStyleColor(*f.Canvas, 0, {}, true, rvcmColor);
    f.Gi->SetTextCharacterExtra(*f.Canvas, 2);
    f.Sheet.DrawStyleText(f.Raw(QStringLiteral("abc")), *f.Canvas, 0, 1, 0, nullptr, 0, 10, 5, 30, 13, 15, {}, true,
                          true, false, rvcmColor, c.BiDi, &ref);
    ASSERT_EQ(f.Gi->TextCalls.size(), 1u);
    EXPECT_EQ(f.Gi->TextCalls[0].Text, QStringLiteral("abc"));
    EXPECT_EQ((f.Gi->TextCalls[0].Options & ETO_GLYPH_INDEX) != 0, c.Glyphs);
    ASSERT_FALSE(f.Gi->Advances.empty());
    EXPECT_EQ(f.Gi->Advances.back(), (std::vector<int>{10, 10, 10})) << "the reference advances and the extra";
  }
  RVPrintWithCharacterPlacement = saved;
}

TEST(TextStyleDrawing, SpecialCharactersAndCallbacks) {
  Fixture f;
  f.Sheet.SpecialCharactersColor = clRed;
  f.DrawRun(0, QString::fromUtf16(u"a b\u00A0"), 32, 0, {rvtsSpecialCharacters});
  ASSERT_EQ(f.Gi->TextCalls.size(), 3u);
  EXPECT_EQ(f.Gi->TextCalls[1].Text, QString(QChar(0xB7)));
  EXPECT_EQ(f.Gi->TextCalls[1].X, 18);
  EXPECT_EQ(f.Gi->TextCalls[2].Text, QString(QChar(0xB0)));
  EXPECT_EQ(f.Gi->TextCalls[2].X, 34);
  EXPECT_EQ(f.Canvas->Font.Color, clWindowText) << "the special-character colour is only borrowed";

  // In a right-to-left run the marks follow the visual order of the placement.
  struct Reversed : RecordingGraphic {
    uint32_t GetCharacterPlacement_W(rv::TCanvas& c, QStringView str, TGCPResults& r, bool ligate) override {
      uint32_t ok = RecordingGraphic::GetCharacterPlacement_W(c, str, r, ligate);
      for (auto& o : r.lpOrder) o = static_cast<uint32_t>(str.size()) - 1 - o;
      return ok;
    }
  };
  Fixture rtl;
  auto reversed = std::make_unique<Reversed>();
  rtl.Gi = reversed.get();
  rtl.Sheet.SetGraphicInterface(std::move(reversed));
  rtl.Sheet.TextStyles().Items(0)->BiDiMode = rvbdRightToLeft;
  rtl.DrawRun(0, QStringLiteral("ab "), 24, 0, {rvtsSpecialCharacters});
  ASSERT_EQ(rtl.Gi->TextCalls.size(), 2u);
  EXPECT_EQ(rtl.Gi->TextCalls[1].X, 10);

  Fixture g;
  g.Sheet.OnDrawStyleText = [](TRVStyle* sender, const QByteArray&, rv::TCanvas&, int, int, int, int, int, int,
                               TRVTextDrawStates, bool& doDefault) {
    EXPECT_EQ(sender->OffsetInItem, 1);
    doDefault = false;
  };
  g.DrawRun(0, QStringLiteral("abc"), 24);
  EXPECT_TRUE(g.Gi->TextCalls.empty());

  // Text background: filled with the style's background only while it has one.
  Fixture b;
  b.Sheet.TextStyles().Items(0)->BackColor = clYellow;
  b.Sheet.DrawTextBack(*b.Canvas, 0, 0, nullptr, 2, 2, 5, 5, {}, false, rvcmColor);
  EXPECT_EQ(b.Image.pixel(4, 4), qRgb(255, 255, 0));
  EXPECT_EQ(b.Image.pixel(7, 7), qRgb(255, 255, 255));
}

TEST(ParaBorderDrawing, LinesAndBackground) {
  Fixture f;
  TRVBorder border;
  border.Style = rvbNone;
  border.Width = 3;
  border.Draw(QRect(20, 10, 40, 20), *f.Canvas, f.Sheet, *f.Gi);
  EXPECT_EQ(f.Image.pixel(19, 15), qRgb(255, 255, 255));

  // A single red line around the rectangle grown by one pixel, on every visible side.
  border.Style = rvbSingle;
  border.Width = 1;
  border.Color = clRed;
  border.VisibleBorders.Right = false;
  border.Draw(QRect(20, 10, 40, 20), *f.Canvas, f.Sheet, *f.Gi);
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(f.Image.pixel(19, 15), red);  // left
  EXPECT_EQ(f.Image.pixel(40, 9), red);   // top
  EXPECT_EQ(f.Image.pixel(40, 31), red);  // bottom
  EXPECT_NE(f.Image.pixel(61, 15), red);  // right is hidden
  EXPECT_EQ(f.Image.pixel(40, 15), qRgb(255, 255, 255));

  // Black and white: no background, a black border.
  Fixture g;
  TParaInfo& p = *g.Sheet.ParaStyles().Items(0);
  p.Background.Color = clYellow;
  p.Border.Style = rvbDouble;
  p.Border.Color = clRed;
  TRVScreenAndDevice sad;
  g.Sheet.DrawParaBack(*g.Canvas, 0, QRect(20, 10, 40, 20), true, rvcmBlackAndWhite);
  p.Border.DrawSaD(QRect(20, 10, 40, 20), *g.Canvas, g.Sheet, sad, rvcmBlackAndWhite, *g.Gi);
  EXPECT_EQ(g.Image.pixel(40, 15), qRgb(255, 255, 255));
  EXPECT_EQ(g.Image.pixel(19, 15), qRgb(0, 0, 0));   // inner line
  EXPECT_EQ(g.Image.pixel(18, 15), qRgb(255, 255, 255));  // the gap
  EXPECT_EQ(g.Image.pixel(17, 15), qRgb(0, 0, 0));   // outer line
  g.Sheet.DrawParaBack(*g.Canvas, 0, QRect(20, 10, 40, 20), false, rvcmColor);
  EXPECT_EQ(g.Image.pixel(40, 15), qRgb(255, 255, 0));
  EXPECT_EQ(g.Image.pixel(60, 30), qRgb(255, 255, 0));  // one pixel further out
}
