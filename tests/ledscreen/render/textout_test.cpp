#include "ledscreen/base/textout.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSet>

#include "ledscreen/render/dotrender.h"
#include "platform/graphics/canvas.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

QSet<QRgb> ColoursOf(const QImage& img) {
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y) & 0x00FFFFFFu);
  return colours;
}

struct TextCase {
  const char* Name;
  const char* FontName;
  int Points;  // at 96 dpi: 9 pt = 12 px, 12 pt = 16 px
  const char* Text;
};

const TextCase kTextCases[] = {
    {"Chinese 12 px", "宋体", 9, "显示屏节目，高亮度"},
    {"Chinese 16 px", "宋体", 12, "显示屏节目，高亮度"},
    {"Latin 12 px", "Tahoma", 9, "LED Screen 0123 WAVy"},
    {"Latin 16 px", "Tahoma", 12, "LED Screen 0123 WAVy"},
    {"Latin bold italic 16 px", "Tahoma", 12, "Bold Italic ggg"},
};

TEST(TextOut, LEDTextHasExactlyTwoColours) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.Name);
    TFont font;
    font.Name = QString::fromUtf8(c.FontName);
    font.Size = c.Points;
    font.Color = clYellow;
    if (QByteArray(c.Name).contains("bold")) font.Style = fsBold | fsItalic;
    const QString text = QString::fromUtf8(c.Text);

    QImage bitmap(200, 24, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);  // outside the text cell: must stay as it was
    TLEDCanvas canvas(bitmap);
    canvas.SetFont(font);
    canvas.BrushColor = clBlack;
    EXPECT_EQ(canvas.Font().pixelSize(), c.Points * 4 / 3);
    const QSize size = GetTextSizeW(canvas, text);
    ASSERT_GT(size.width(), 0);
    ASSERT_LE(size.width(), 200);
    TextOutW(canvas, 0, 0, text);
    EXPECT_EQ(canvas.PenPos, QPoint(size.width(), 0));

    const QSet<QRgb> inside = ColoursOf(bitmap.copy(0, 0, size.width(), size.height()));
    EXPECT_EQ(inside, (QSet<QRgb>{ToQRgb(clBlack) & 0xFFFFFFu, ToQRgb(clYellow) & 0xFFFFFFu}));
    if (size.width() < 200) { EXPECT_EQ(bitmap.pixel(size.width(), 0), qRgb(0, 0, 255)); }
  }
}

TEST(TextOut, MatrixBuildersDrawInTwoColours) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.Name);
    TFont font;
    font.Name = QString::fromUtf8(c.FontName);
    font.Size = c.Points;
    QImage wrapped;
    BuildMatrixTextWrap(wrapped, 64, QString::fromUtf8(c.Text), FontToString(font), clRed, clBlack, 32);
    ASSERT_FALSE(wrapped.isNull());
    EXPECT_EQ(ColoursOf(wrapped), (QSet<QRgb>{0x000000u, 0xFF0000u}));
  }
}

// Characters the plain faces here lack, so that the fallback takes the colour font: an "A" of the text's
// own face between them.
const QString kColourGlyphText = QString::fromUtf8("\xF0\x9F\xA6\x84" "A" "\xF0\x9F\xA7\xA1\xF0\x9F\x9A\x80");

// A colour font's glyphs (an emoji the fallback finds) come out on LED bitmaps as every other glyph: in
// the text's colour, with no smoothed edges. The canvas of a control still draws them in their colours.
TEST(TextOut, AColourFontsGlyphsAreDrawnInTheTextColourOnLEDBitmaps) {
  if (test::ColourFontFamily().isEmpty())
    GTEST_SKIP() << "no colour font here: install fonts-noto-color-emoji or name a colour font file in "
                    "TAVRINO_COLOUR_FONT";
  const QSet<QRgb> twoColours{0x000000u, 0xFF0000u};
  // The dots lit for the three colour glyphs: far more than the "A" alone.
  const auto litDots = [](const QImage& img) {
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) lit += (img.pixel(x, y) & 0xFFFFFFu) != 0;
    return lit;
  };
  for (const int px : {12, 16, 32}) {
    SCOPED_TRACE(px);
    TFont font;
    font.Name = QStringLiteral("宋体");
    font.Size = px * 3 / 4;
    font.Color = clRed;
    QImage led(200, 48, QImage::Format_RGB32);
    led.fill(Qt::black);
    TLEDCanvas canvas(led);
    canvas.SetFont(font);
    canvas.BrushColor = clBlack;
    TextOutW(canvas, 0, 4, kColourGlyphText);
    EXPECT_EQ(ColoursOf(led), twoColours) << "LED canvas: " << ColoursOf(led).size() << " colours";
    EXPECT_GT(litDots(led), px * px / 2);

    // The canvas the rich text is drawn on, with a clip that cuts the last glyph in half.
    const auto richText = [&](bool oneColour) {
      QImage bitmap(200, 48, QImage::Format_RGB888);
      bitmap.fill(Qt::black);
      TCanvas c(&bitmap);
      c.OneColourText = oneColour;
      c.Font.Name = QStringLiteral("宋体");
      c.Font.Height = -px;
      c.Font.Color = clRed;
      c.Brush.Style = bsClear;
      const int right = c.TextWidth(kColourGlyphText) - px / 2;
      c.State.Clip = QRegion(0, 0, right, 48);
      c.TextOut(0, 4, kColourGlyphText);
      return std::pair(bitmap.convertToFormat(QImage::Format_RGB32), right);
    };
    const auto [oneColour, right] = richText(true);
    EXPECT_EQ(ColoursOf(oneColour), twoColours) << "LED rich text: " << ColoursOf(oneColour).size() << " colours";
    EXPECT_GT(litDots(oneColour), px * px / 2);
    EXPECT_EQ(litDots(oneColour.copy(right, 0, 200 - right, 48)), 0) << "the clip holds";
    EXPECT_GT(ColoursOf(richText(false).first).size(), 2) << "a control's canvas keeps the glyphs' colours";
  }
}

TEST(TextOut, CanvasBasics) {
  QImage bitmap(40, 20, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  TLEDCanvas canvas(bitmap);
  // An empty text has no width and the font's height.
  EXPECT_EQ(GetTextSizeW(canvas, QString()), QSize(0, GetTextSizeW(canvas, QStringLiteral("H")).height()));
  EXPECT_EQ(TextWidthW(canvas, QString()), 0);

  // A clear brush leaves the cell's background alone.
  canvas.SetFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  EXPECT_EQ(canvas.Font().pixelSize(), 12);
  canvas.BrushClear = true;
  canvas.FontColor = clRed;
  canvas.TextOut(0, 0, QStringLiteral("H"));
  EXPECT_EQ(ColoursOf(bitmap), (QSet<QRgb>{0xFFFFFFu, 0xFF0000u}));

  // Right to left: the text starts one pixel further right, the pen moves as usual.
  QImage a(40, 20, QImage::Format_RGB32), b(40, 20, QImage::Format_RGB32);
  a.fill(Qt::black);
  b.fill(Qt::black);
  TLEDCanvas ca(a), cb(b);
  ca.FontColor = cb.FontColor = clWhite;
  ca.BrushColor = cb.BrushColor = clBlack;
  cb.RightToLeft = true;
  TextOutW(ca, 5, 2, QStringLiteral("|"));
  TextOutW(cb, 5, 2, QStringLiteral("|"));
  EXPECT_EQ(cb.PenPos, ca.PenPos);
  EXPECT_TRUE(b.copy(1, 0, 39, 20) == a.copy(0, 0, 39, 20));
}

}  // namespace
