/*
 * Checks how DrawText measures, shortens and places text. Expected sizes come from TextWidth and
 * the font's metrics, not from fixed pixel counts. The first two tests only measure, through Calc;
 * the last one draws and then reads the pixels back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/canvas.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Image is declared before Canvas so that it is destroyed after the canvas that paints into it.
struct TextCanvas {
  QImage Image{200, 100, QImage::Format_RGB32};
  std::unique_ptr<TCanvas> Canvas;
  TTextMetric Tm;
  TextCanvas() {
    Image.fill(Qt::white);
    Canvas = std::make_unique<TCanvas>(&Image);
    Canvas->Font.Name = QStringLiteral("DejaVu Sans");
    Canvas->Font.Height = -12;
    Canvas->Font.Color = clBlack;
    Canvas->Brush.Style = bsClear;
    // The metrics describe the font set at this moment, so the font has to be chosen first.
    Canvas->GetTextMetrics(Tm);
  }
  // Works on a rectangle of its own: DT_CALCRECT replaces the size and keeps the corner at (10,
  // 10). The width passed in is the limit for wrapping and ellipses.
  QRect Calc(const QString& text, uint32_t flags, int width = 1000) {
    QRect r(10, 10, width, 50);
    Canvas->DrawText(text, r, flags | DT_CALCRECT);
    return r;
  }
};

TEST(DrawText, MeasuresWithPrefixesTabsAndBreaks) {
  TextCanvas t;
  TCanvas& c = *t.Canvas;
  EXPECT_EQ(t.Calc(QStringLiteral("File"), DT_SINGLELINE), QRect(10, 10, c.TextWidth(QStringLiteral("File")), t.Tm.tmHeight));
  EXPECT_EQ(t.Calc(QStringLiteral("&File"), 0).width(), c.TextWidth(QStringLiteral("File")));
  EXPECT_EQ(t.Calc(QStringLiteral("A&&B"), 0).width(), c.TextWidth(QStringLiteral("A&B")));
  EXPECT_EQ(t.Calc(QStringLiteral("&File"), DT_NOPREFIX).width(), c.TextWidth(QStringLiteral("&File")));
  EXPECT_EQ(t.Calc(QStringLiteral("one\ntwo\r\nthree"), 0).height(), 3 * t.Tm.tmHeight);
  EXPECT_EQ(t.Calc(QStringLiteral("one\ntwo"), DT_SINGLELINE).height(), t.Tm.tmHeight);
  // Without DT_TABSTOP, stops lie eight average character widths apart, so "b" starts at the first
  // stop however wide "a" is.
  const int tab = 8 * t.Tm.tmAveCharWidth;
  EXPECT_EQ(t.Calc(QStringLiteral("a\tb"), DT_EXPANDTABS).width(), tab + c.TextWidth(QStringLiteral("b")));
  // With DT_TABSTOP the second byte of the flags holds the tab length, so 4 << 8 asks for four
  // characters.
  EXPECT_EQ(t.Calc(QStringLiteral("a\tb"), DT_EXPANDTABS | DT_TABSTOP | (4 << 8)).width(),
            4 * t.Tm.tmAveCharWidth + c.TextWidth(QStringLiteral("b")));
  const int word = c.TextWidth(QStringLiteral("word word"));
  QRect wrapped = t.Calc(QStringLiteral("word word word word"), DT_WORDBREAK, word + 2);
  // Two words fit in each line and a third does not, so four words make two lines. The blank at
  // the break is left out of the width.
  EXPECT_EQ(wrapped.height(), 2 * t.Tm.tmHeight);
  EXPECT_EQ(wrapped.width(), word);
  // A word wider than the line stays whole, unless the edit-control rule breaks it.
  EXPECT_EQ(t.Calc(QStringLiteral("unbreakable"), DT_WORDBREAK, 20).height(), t.Tm.tmHeight);
  EXPECT_GT(t.Calc(QStringLiteral("unbreakable"), DT_WORDBREAK | DT_EDITCONTROL, 20).height(), t.Tm.tmHeight);
  EXPECT_EQ(t.Calc(QString(), 0), QRect(10, 10, 0, 0));
}

TEST(DrawText, EllipsesFitTheLine) {
  TextCanvas t;
  TCanvas& c = *t.Canvas;
  const QString path = QStringLiteral("C:\\Program Files\\Tavrino\\Devices\\screen.led");
  // This is the width of an already shortened path, so the full path cannot fit and each flag has
  // to cut something.
  const int width = c.TextWidth(QStringLiteral("C:\\Prog...\\screen.led"));
  for (uint32_t flag : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS}) {
    QRect r = t.Calc(path, DT_SINGLELINE | flag, width);
    EXPECT_LE(r.width(), width) << flag;
    // The lower bound catches a result that threw away nearly the whole text.
    EXPECT_GT(r.width(), width / 2) << flag;
  }
  // The path ellipsis keeps the file name whole.
  EXPECT_GE(t.Calc(path, DT_SINGLELINE | DT_PATH_ELLIPSIS, width).width(),
            c.TextWidth(QStringLiteral("...\\screen.led")));
}

TEST(DrawText, PlacesAndUnderlines) {
  TextCanvas t;
  QRect r(0, 0, 200, 40);
  const int offset = t.Canvas->DrawText(QStringLiteral("&Hi"), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  // DrawText returns the distance from the rectangle's top to the bottom of the text: a 14 pixel
  // line in 40 gives 13 + 14 = 27.
  EXPECT_EQ(offset, (40 - t.Tm.tmHeight) / 2 + t.Tm.tmHeight);
  const int top = (40 - t.Tm.tmHeight) / 2;
  // Centring uses "Hi" without the ampersand, which takes up no width.
  const int left = (200 - t.Canvas->TextWidth(QStringLiteral("Hi"))) / 2;
  const int h = t.Canvas->TextWidth(QStringLiteral("H"));
  // Destroying the canvas ends the painting before the image is read.
  t.Canvas.reset();
  // The accelerator's character is underlined one pixel below the baseline.
  for (int x = left; x < left + h; ++x) EXPECT_EQ(t.Image.pixel(x, top + t.Tm.tmAscent + 1), qRgb(0, 0, 0)) << x;
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < left; ++x) inked += t.Image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(inked, 0);
}

}  // namespace
