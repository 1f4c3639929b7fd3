/*
 * Checks the graphic interface through which the rich-text code draws: lines, rectangles,
 * clipping, coordinate transforms, text metrics and text output. Most tests paint on a small white
 * image through a fresh canvas and compare it, as rows and columns of # and dots, with an expected
 * pattern or with the same content drawn another way. Alignment, clipping and transforms are state
 * of the canvas, so they are set before the drawing they affect. The later tests require that
 * measuring, character placement and the several text output calls agree on right-to-left and
 * joined text. A fake interface with fixed character boxes supplies exact numbers where real fonts
 * would vary.
 */
#include "richtext/base/rvgraphic.h"

#include <gtest/gtest.h>

#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvwingraphic.h"
#include "rvpixels.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::Column;
using tavrino::rv::test::Row;
using tavrino::rv::test::Rows;
using tavrino::rv::test::WhiteImage;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

// Shares the interface under test and the helpers that paint, measure and compare. The helpers
// that contain ASSERT checks return void, as GoogleTest requires, and a failed ASSERT leaves just
// that helper or lambda while the calling test goes on.
class GraphicInterfaceTest : public ::testing::Test {
 protected:
  // Runs draw on a fresh canvas over a white image with a black 1-pixel pen and returns the image.
  template <class F>
  QImage Paint(int width, int height, F draw) {
    // The image is created outside the inner block because it must outlive the canvas. Leaving the
    // block destroys the canvas and ends the painting before the image is returned.
    QImage image = WhiteImage(width, height);
    {
      TCanvas canvas(&image);
      canvas.Pen.Color = clBlack;
      draw(canvas);
    }
    return image;
  }
  // Text in black on a clear background, 12-point DejaVu Sans (it has Hebrew), Hebrew charset.
  template <class F>
  QImage PaintText(F draw) {
    return Paint(120, 20, [&](TCanvas& canvas) {
      canvas.Font.Name = QStringLiteral("DejaVu Sans");
      canvas.Font.Charset = 177;  // Hebrew, code page 1255
      canvas.Font.SetSize(12);
      canvas.Font.Color = clBlack;
      // With a clear brush no background box is drawn, so the non-white pixels in the picture are
      // the ink of the characters.
      canvas.Brush.Style = bsClear;
      draw(canvas);
    });
  }
  // The natural advance of every character, plus extra.
  std::vector<int> Advances(TCanvas& canvas, QStringView text, int extra) {
    std::vector<int> dx(static_cast<size_t>(text.size()));
    QSize size;
    // The call fills dx with running totals, the width of the text up to and including each
    // character. The limit 0 and the null fit pointer do not matter for those totals.
    gi.GetTextExtentExPoint_W(canvas, text, 0, nullptr, dx.data(), size);
    // Turns the totals into single advances: {7, 15, 20} becomes {7, 8, 5}. It runs from the end
    // so that dx[i - 1] is still a total when it is subtracted. The text must have at least one
    // character, since dx.size() - 1 is unsigned.
    for (size_t i = dx.size() - 1; i > 0; --i) dx[i] -= dx[i - 1];
    // The extra is added after the subtraction; added to the totals it would cancel out in all but
    // the first character.
    for (int& a : dx) a += extra;
    return dx;
  }
  // Text drawn from x = 2 under an alignment: plainly, with its natural advances plus extra, and with a
  // character extra: the three ways a run reaches the canvas, which must lay it out alike.
  QImage PaintPlain(const QString& text, uint32_t align) {
    return PaintText([&](TCanvas& canvas) {
      gi.SetTextAlign(canvas, align);
      gi.TextOut_W(canvas, 2, 2, text);
    });
  }
  QImage PaintWithAdvances(const QString& text, uint32_t align, int extra) {
    return PaintText([&](TCanvas& canvas) {
      gi.SetTextAlign(canvas, align);
      // The vector returned by Advances is a temporary that lives until the end of this statement,
      // so its data stays valid during the call.
      gi.ExtTextOut_W(canvas, 2, 2, 0, nullptr, text, Advances(canvas, text, extra).data());
    });
  }
  QImage PaintSpaced(const QString& text, uint32_t align, int extra) {
    return PaintText([&](TCanvas& canvas) {
      gi.SetTextAlign(canvas, align);
      // Here the extra is canvas state and the text output call gets no advances, which is the
      // path compared with PaintWithAdvances.
      gi.SetTextCharacterExtra(canvas, extra);
      gi.TextOut_W(canvas, 2, 2, text);
    });
  }
  // The visual order and the classes the placement gives the text under an alignment.
  void ExpectPlaced(const QString& text, uint32_t align, const std::vector<uint32_t>& order,
                    const std::vector<uint8_t>& classes) {
    auto canvas = gi.CreateScreenCanvas();
    gi.SetTextAlign(*canvas, align);
    TGCPResults r;
    // Entry i of the order is the visual position, counted from the left, of the character at
    // index i of the text. The vectors need one entry per character. The fillers 99 and 0 occur in
    // no expected result, so an entry that was left unwritten is noticed.
    r.lpOrder.assign(order.size(), 99);
    r.lpClass.assign(order.size(), 0);
    ASSERT_NE(gi.GetCharacterPlacement_W(*canvas, text, r, true), 0u);
    EXPECT_EQ(r.lpOrder, order);
    EXPECT_EQ(r.lpClass, classes);
  }
  // Whether the first character drawn from x = 2 on is the one that single, drawn alone from there, is.
  void ExpectLeftmost(const QImage& image, const QString& single) {
    // The single character is drawn alone from the same point, and the columns up to its last ink
    // column are compared. What follows further right is ignored, so the whole text may be of any
    // length.
    const QImage alone = PaintText([&](TCanvas& canvas) { gi.TextOut_W(canvas, 2, 2, single); });
    int inkEnd = 0;
    for (int x = 0; x < alone.width(); ++x)
      if (Column(alone, x).contains(u'#')) inkEnd = x + 1;
    // A character without ink, such as a space, cannot be checked this way and fails here instead
    // of passing with nothing compared.
    ASSERT_GT(inkEnd, 0);
    for (int x = 0; x < inkEnd; ++x) EXPECT_EQ(Column(image, x), Column(alone, x)) << x;
  }
  // Saves a text picture four times enlarged as test-output/<prefix>-<case name, dashed>.png.
  static void SaveEnlarged(const QImage& image, const char* prefix, const char* name) {
    // The default scaling repeats pixels without smoothing, so single pixels stay sharp in the
    // enlarged picture. Spaces in the case name become dashes for the file name.
    image.scaled(image.size() * 4).save(tavrino::test::OutputPath(
        QStringLiteral("%1-%2.png").arg(QLatin1String(prefix), QString::fromLatin1(name).replace(u' ', u'-'))));
  }
  TRVWinGraphicInterface gi;
};

TEST_F(GraphicInterfaceTest, DragDropCaretDrawsTwoPixelDashesOnEvenRows) {
  struct Case {
    const char* name;
    int y1, y2;
    const char* column;  // rows 0..9 at x = 3 (x = 4 must match, x = 5 must stay white)
  } cases[] = {
      {"rows 3 to 6", 3, 6, "....#.#..."},
      {"single odd row", 5, 5, ".........."},
      {"single even row", 4, 4, "....#....."},
      {"upside down", 6, 3, ".........."},
      {"from zero", 0, 9, "#.#.#.#.#."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dashes sit on even rows of the canvas and not at distances from the start: rows 3 to 6 give
    // 4 and 6, with the end row included. A start below the end draws nothing.
    QImage image = Paint(8, 10, [&](TCanvas& canvas) { gi.LineDragDropCaret(canvas, 3, c.y1, c.y2); });
    EXPECT_EQ(Column(image, 3), QString::fromLatin1(c.column));
    EXPECT_EQ(Column(image, 4), QString::fromLatin1(c.column));
    EXPECT_EQ(Column(image, 5), QStringLiteral(".........."));
    EXPECT_EQ(Column(image, 2), QStringLiteral(".........."));
  }
}

TEST_F(GraphicInterfaceTest, TableResizeLinesDrawThreeOnePixelDashesPerPeriod) {
  // One period is 8 rows: pixels at 0, 2 and 4, then a gap up to the next start. An end at 8 does
  // not begin a second period.
  QImage one = Paint(4, 16, [&](TCanvas& canvas) { gi.DrawTableResizeVLine(canvas, 1, 0, 8); });
  EXPECT_EQ(Column(one, 1), QStringLiteral("#.#.#..........."));
  EXPECT_EQ(Column(one, 0), QStringLiteral("................"));
  EXPECT_EQ(Column(one, 2), QStringLiteral("................"));

  // A second period starts at row 8 and reaches row 12, past the end at 9.
  QImage two = Paint(4, 16, [&](TCanvas& canvas) { gi.DrawTableResizeVLine(canvas, 1, 0, 9); });
  EXPECT_EQ(Column(two, 1), QStringLiteral("#.#.#...#.#.#..."));

  // The periods start at x = 2 and x = 10. The second starts before the end at 12 and is drawn in
  // full, so its last pixel is at 14.
  QImage h = Paint(20, 3, [&](TCanvas& canvas) { gi.DrawTableResizeHLine(canvas, 2, 12, 1); });
  EXPECT_EQ(Rows(h), (QStringList{QStringLiteral("...................."),
                                  QStringLiteral("..#.#.#...#.#.#....."),
                                  QStringLiteral("....................")}));
}

TEST_F(GraphicInterfaceTest, LinesLeaveOutTheirEndPixel) {
  QImage image = Paint(8, 8, [&](TCanvas& canvas) {
    gi.Line(canvas, 1, 1, 5, 1);   // right
    // The end point is left out in the direction of drawing: from 5 to 1 the pixels are 5 to 2, so
    // the row differs from the same line drawn to the right.
    gi.Line(canvas, 5, 3, 1, 3);   // left
    gi.Line(canvas, 7, 0, 7, 4);   // down
    gi.Line(canvas, 0, 5, 3, 5);   // short
    gi.Line(canvas, 2, 7, 2, 7);   // nothing at all
  });
  EXPECT_EQ(Rows(image), (QStringList{QStringLiteral(".......#"), QStringLiteral(".####..#"),
                                      QStringLiteral(".......#"), QStringLiteral("..####.#"),
                                      QStringLiteral("........"), QStringLiteral("###....."),
                                      QStringLiteral("........"), QStringLiteral("........")}));
}

TEST_F(GraphicInterfaceTest, XorPenUndoesItselfAndStyledPensLeaveGaps) {
  QImage image = Paint(30, 3, [&](TCanvas& canvas) {
    canvas.Brush.Style = bsClear;
    canvas.Pen.Mode = pmXor;
    canvas.Pen.Color = clWhite;
    gi.Line(canvas, 0, 0, 10, 0);
    // The same line drawn twice with xor gives back the white it started from, which is how such a
    // line is removed from the screen without a repaint.
    gi.Line(canvas, 0, 0, 10, 0);
    // Drawn once, white xor white gives black, so this row shows that the xor pen does draw.
    gi.Line(canvas, 0, 1, 4, 1);
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = clBlack;
    // The brush is still clear for the dotted line, and its gaps of three pixels keep the white
    // underneath.
    canvas.Pen.Style = psDot;
    gi.Line(canvas, 0, 2, 30, 2);
  });
  EXPECT_EQ(Row(image, 0), QString(30, u'.'));
  EXPECT_EQ(Row(image, 1).left(5), QStringLiteral("####."));
  EXPECT_EQ(Row(image, 2), QStringLiteral("###...###...###...###...###..."));
}

TEST_F(GraphicInterfaceTest, RectangleFramesWithThePenAndFillsWithTheBrush) {
  QImage image = Paint(8, 6, [&](TCanvas& canvas) {
    canvas.Brush = {clRed, bsSolid};
    // The right and bottom sides are exclusive: 1, 1, 6, 5 covers columns 1 to 5 and rows 1 to 4,
    // frame included.
    gi.Rectangle(canvas, 1, 1, 6, 5);
    canvas.Pen.Style = psClear;
    canvas.Brush = {clBlack, bsSolid};
    // With a clear pen the brush fills the whole area, here column 7 in rows 0 and 1, and no strip
    // is left for the missing frame.
    gi.Rectangle(canvas, 7, 0, 8, 2);
  });
  EXPECT_EQ(Rows(image), (QStringList{QStringLiteral(".......#"), QStringLiteral(".#####.#"),
                                      QStringLiteral(".#####.."), QStringLiteral(".#####.."),
                                      QStringLiteral(".#####.."), QStringLiteral("........")}));
  // In the rows above, both the black frame and the red fill appear as #, so the colours need
  // checks of their own.
  for (QPoint frame : {QPoint(1, 1), QPoint(5, 1), QPoint(1, 4), QPoint(5, 4), QPoint(3, 4)})
    EXPECT_EQ(image.pixel(frame), qRgb(0, 0, 0)) << frame.x() << "," << frame.y();
  for (QPoint inside : {QPoint(2, 2), QPoint(4, 3)}) EXPECT_EQ(image.pixel(inside), qRgb(255, 0, 0));
}

TEST_F(GraphicInterfaceTest, BorrowedPainterKeepsItsOwnOffset) {
  QImage image = WhiteImage(10, 2);
  {
    QPainter painter(&image);
    // The canvas is put on a painter that is already shifted by 3. Logical 0 to 2 of the clip must
    // therefore be pixels 3 and 4, and the fill, five wide, is cut to these two.
    painter.translate(3, 0);
    TCanvas canvas(&painter);
    gi.IntersectClipRect(canvas, 0, 0, 2, 2);
    gi.FillColorRect(canvas, QRect(0, 0, 5, 1), clBlack);
  }
  EXPECT_EQ(Row(image, 0), QStringLiteral("...##....."));
}

TEST_F(GraphicInterfaceTest, MoveWindowOrgShiftsDrawingInBothModes) {
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced ? "advanced" : "compatible");
    // Starts with a value that neither mode gives, so a call that failed to write the origin would
    // be noticed.
    QPoint org(99, 99);
    QImage image = Paint(16, 8, [&](TCanvas& canvas) {
      gi.SetGraphicsMode(canvas, advanced);
      gi.MoveWindowOrgAdvanced(canvas, 10, 5);
      gi.GetWindowOrgEx(canvas, org);
      gi.FillColorRect(canvas, QRect(0, 0, 2, 1), clBlack);
    });
    // The shift reaches the pixels by two routes: compatible mode moves the window origin to (-10,
    // -5), while in advanced mode the origin stays at zero. Code that reads the origin back sees
    // the shift in compatible mode alone.
    EXPECT_EQ(org, advanced ? QPoint(0, 0) : QPoint(-10, -5));
    EXPECT_EQ(Row(image, 5), QStringLiteral("..........##...."));
    EXPECT_EQ(Row(image, 0), QStringLiteral("................"));
  }
}

TEST_F(GraphicInterfaceTest, GraphicsModeSwitchReportsThePreviousModeAndResetsTheTransform) {
  auto canvas = gi.CreateScreenCanvas();
  // The return value is the mode before the call: false on a new canvas, then true once the first
  // call has switched it.
  EXPECT_FALSE(gi.SetGraphicsMode(*canvas, true));
  EXPECT_TRUE(gi.SetGraphicsMode(*canvas, true));
  EXPECT_TRUE(gi.IsAdvancedGraphicsMode(*canvas));
  TXForm shift;
  shift.eDx = 7;
  EXPECT_TRUE(gi.SetWorldTransform(*canvas, shift));
  // Going back to compatible mode also drops the shift of 7, so the transform read below is the
  // identity.
  EXPECT_TRUE(gi.SetGraphicsMode(*canvas, false));
  TXForm now;
  gi.GetWorldTransform(*canvas, now);
  EXPECT_EQ(now, TXForm{});
  // A compatible-mode canvas has no world transform to set.
  EXPECT_FALSE(gi.SetWorldTransform(*canvas, shift));
  EXPECT_FALSE(gi.ModifyWorldTransform(*canvas, shift));
}

TEST_F(GraphicInterfaceTest, ModifyWorldTransformAppliesTheNewMatrixFirst) {
  QImage image = Paint(20, 20, [&](TCanvas& canvas) {
    gi.SetGraphicsMode(canvas, true);
    TXForm scale{2, 0, 0, 2, 0, 0};
    gi.SetWorldTransform(canvas, scale);
    TXForm shift;
    shift.eDx = 3;  // in the scaled space: 3 logical units = 6 pixels
    // The point 0 is first moved to 3 and then scaled to 6. In the other order it would be scaled
    // to 0 and moved to 3, and the pixels would appear in columns 3 and 4.
    gi.ModifyWorldTransform(canvas, shift);
    gi.FillColorRect(canvas, QRect(0, 0, 1, 1), clBlack);
  });
  EXPECT_EQ(Row(image, 0), QStringLiteral("......##............"));
  EXPECT_EQ(Row(image, 1), QStringLiteral("......##............"));
  EXPECT_EQ(Row(image, 2), QStringLiteral("...................."));
}

TEST_F(GraphicInterfaceTest, ClipRegionIsSavedNarrowedAndRestored) {
  QImage image = Paint(10, 3, [&](TCanvas& canvas) {
    TRVRegion rgn;
    bool valid = true;
    // The call stores the earlier clip in rgn and, in valid, whether there was one. The flag
    // starts with the opposite of the expected answer, so it must really be written.
    gi.IntersectClipRectEx(canvas, 2, 0, 8, 3, rgn, valid);
    EXPECT_FALSE(valid);  // no region before
    ASSERT_TRUE(rgn);
    TRVRegion inner;
    bool innerValid = false;
    gi.IntersectClipRectEx(canvas, 0, 0, 5, 3, inner, innerValid);
    EXPECT_TRUE(innerValid);
    gi.FillColorRect(canvas, QRect(0, 0, 10, 1), clBlack);  // clipped to 2..4
    // Regions are restored in the reverse order of saving. Restoring also empties the variable, so
    // a saved region serves for one restore.
    gi.RestoreClipRgn(canvas, inner, innerValid);
    EXPECT_FALSE(inner);
    gi.FillColorRect(canvas, QRect(0, 1, 10, 1), clBlack);  // clipped to 2..7
    // Here valid is false, since there was no clip at first, and restoring removes the clip
    // instead of setting an empty one.
    gi.RestoreClipRgn(canvas, rgn, valid);
    EXPECT_FALSE(canvas.State.Clip.has_value());
    gi.FillColorRect(canvas, QRect(0, 2, 10, 1), clBlack);  // not clipped
  });
  EXPECT_EQ(Rows(image), (QStringList{QStringLiteral("..###....."), QStringLiteral("..######.."),
                                      QStringLiteral("##########")}));
}

TEST_F(GraphicInterfaceTest, RemoveClipRgnLiftsClippingUntilRestored) {
  QImage image = Paint(6, 2, [&](TCanvas& canvas) {
    gi.IntersectClipRect(canvas, 1, 0, 3, 2);
    TRVRegion rgn;
    bool valid = false;
    // Unlike the intersecting calls this one leaves no clip in force: the first fill covers the
    // full width, and the second is cut again to columns 1 and 2.
    gi.RemoveClipRgn(canvas, rgn, valid);
    EXPECT_TRUE(valid);
    gi.FillColorRect(canvas, QRect(0, 0, 6, 1), clBlack);
    gi.RestoreClipRgn(canvas, rgn, valid);
    gi.FillColorRect(canvas, QRect(0, 1, 6, 1), clBlack);
  });
  EXPECT_EQ(Rows(image), (QStringList{QStringLiteral("######"), QStringLiteral(".##...")}));
}

TEST_F(GraphicInterfaceTest, ClipRectFollowsTheWindowOrigin) {
  QImage image = Paint(10, 1, [&](TCanvas& canvas) {
    gi.SetWindowOrgEx(canvas, -4, 0, nullptr);  // logical 0 is pixel 4
    // The clip is turned into pixels when it is made, so it covers pixels 4 and 5. Moving the
    // origin back afterwards does not take it along.
    gi.IntersectClipRect(canvas, 0, 0, 2, 1);
    gi.SetWindowOrgEx(canvas, 0, 0, nullptr);  // the region stays where it was made
    gi.FillColorRect(canvas, QRect(0, 0, 10, 1), clBlack);
  });
  EXPECT_EQ(Row(image, 0), QStringLiteral("....##...."));
}

TEST_F(GraphicInterfaceTest, SavedCanvasStateComesBack) {
  auto canvas = gi.CreateScreenCanvas();
  gi.SetMapMode(*canvas, MM_ANISOTROPIC);
  gi.SetWindowExtEx(*canvas, 10, 10, nullptr);
  // The returned number names the saved state. The extent, the text alignment and the clip are all
  // changed after this point and must come back together.
  int state = gi.SaveCanvasState(*canvas);
  gi.SetWindowExtEx(*canvas, 20, 20, nullptr);
  gi.SetTextAlign(*canvas, TA_BASELINE);
  gi.IntersectClipRect(*canvas, 0, 0, 1, 1);
  gi.RestoreCanvasState(*canvas, state);
  QSize ext;
  gi.GetWindowExtEx(*canvas, ext);
  EXPECT_EQ(ext, QSize(10, 10));
  EXPECT_EQ(gi.GetTextAlign(*canvas), TA_LEFT | TA_TOP);
  EXPECT_FALSE(canvas->State.Clip.has_value());
}

TEST_F(GraphicInterfaceTest, AnisotropicMappingScalesFromWindowToViewport) {
  QImage image = Paint(12, 4, [&](TCanvas& canvas) {
    QSize previous;
    gi.SetWindowExtEx(canvas, 5, 5, &previous);  // ignored in MM_TEXT
    EXPECT_EQ(gi.SetMapMode(canvas, MM_ANISOTROPIC), MM_TEXT);
    gi.SetWindowExtEx(canvas, 100, 100, &previous);
    // The previous extent is (1, 1) and not (5, 5), which shows that the call made in MM_TEXT had
    // no effect. The mapping mode has to be switched before the extents are set.
    EXPECT_EQ(previous, QSize(1, 1));
    // 300 / 100 makes x three times as large and 100 / 100 keeps y, after which the origin adds
    // one to both.
    gi.SetViewportExtEx(canvas, 300, 100, nullptr);
    gi.SetViewportOrgEx(canvas, 1, 1, nullptr);
    gi.FillColorRect(canvas, QRect(1, 0, 2, 1), clBlack);  // x 1..3 -> 4..10, y 0..1 -> 1..2
  });
  EXPECT_EQ(Rows(image), (QStringList{QStringLiteral("............"), QStringLiteral("....######.."),
                                      QStringLiteral("............"), QStringLiteral("............")}));
}

TEST_F(GraphicInterfaceTest, TextMeasuresAddUpAndEmptyTextIsZeroWide) {
  auto canvas = gi.CreateScreenCanvas();
  canvas->Font.Name = QStringLiteral("Tahoma");
  canvas->Font.SetSize(12);
  // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels. The minus sign marks a character
  // height that does not include the internal leading.
  EXPECT_EQ(canvas->Font.Height, -16);
  EXPECT_EQ(gi.TextWidth(*canvas, u""), 0);
  const QString text = QStringLiteral("Hello 中文");
  QSize whole;
  gi.GetTextExtentPoint32_W(*canvas, text, whole);
  EXPECT_GT(whole.width(), 0);
  std::vector<int> dx(static_cast<size_t>(text.size()));
  int fit = -1;
  QSize size;
  // With a limit one pixel short of the whole width the last character no longer fits, so fit is
  // one less than the length. The running widths are still filled in up to the end.
  gi.GetTextExtentExPoint_W(*canvas, text, whole.width() - 1, &fit, dx.data(), size);
  EXPECT_EQ(dx.back(), whole.width());
  EXPECT_EQ(fit, text.size() - 1);
  TTextMetric tm;
  ASSERT_TRUE(gi.GetTextMetrics(*canvas, tm));
  EXPECT_EQ(tm.tmHeight, whole.height());
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);

  // Character extra widens every character; the A flavour measures GBK text like the same characters.
  gi.SetTextCharacterExtra(*canvas, 2);
  QSize wider;
  gi.GetTextExtentPoint32_W(*canvas, text, wider);
  // The text has eight characters, so an extra of 2 adds 16 pixels; the extra after the last
  // character counts too.
  EXPECT_EQ(wider.width(), whole.width() + 2 * text.size());
  // The bytes of the A call are read by the font's charset, so this must be set before measuring.
  canvas->Font.Charset = GB2312_CHARSET;
  QSize ansi;
  gi.GetTextExtentPoint32_A(*canvas, QByteArray("Hello \xD6\xD0\xCE\xC4"), ansi);
  EXPECT_EQ(ansi, wider);
}

TEST_F(GraphicInterfaceTest, TextIsDrawnWithoutAntialiasing) {
  QImage image = WhiteImage(60, 24);
  {
    TCanvas canvas(&image);
    canvas.Font.Name = QStringLiteral("Tahoma");
    canvas.Font.SetSize(12);
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    gi.TextOut_(canvas, 2, 2, u"Wq中");
  }
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      // Antialiased edges would give greys or coloured fringes, so any third colour stops the test
      // with its position.
      ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
      dark += p == qRgb(0, 0, 0);
    }
  // A blank picture would pass the colour check above, so a minimum amount of ink is asked for as
  // well.
  EXPECT_GT(dark, 20);
  image.save(tavrino::test::OutputPath(QStringLiteral("richtext-textout.png")));
}

TEST_F(GraphicInterfaceTest, TextAlignmentPlacesTheReferencePoint) {
  TRVFakeGraphicInterface fake;  // boxes of 7 x 10 every 8 pixels, descent 3
  // The text "ab" is 16 wide and 13 high, and the reference point is (20, 20). Right gives 20 - 16
  // = 4 and center 20 - 8 = 12 for the left side; baseline gives 20 - 10 = 10 and bottom 20 - 13 =
  // 7 for the top.
  struct Case {
    const char* name;
    uint32_t align;
    int left, top;
  } cases[] = {
      {"left top", TA_LEFT | TA_TOP, 20, 20},
      {"right", TA_RIGHT | TA_TOP, 4, 20},
      {"center", TA_CENTER | TA_TOP, 12, 20},
      {"baseline", TA_LEFT | TA_BASELINE, 20, 10},
      {"bottom", TA_LEFT | TA_BOTTOM, 20, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = Paint(40, 40, [&](TCanvas& canvas) {
      canvas.Font.Color = clBlack;
      canvas.Brush.Style = bsClear;
      fake.SetTextAlign(canvas, c.align);
      fake.TextOut_(canvas, 20, 20, u"ab");
    });
    EXPECT_EQ(image.pixel(c.left, c.top), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(c.left - 1, c.top), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(c.left, c.top - 1), qRgb(255, 255, 255));
    // The second box starts 8 pixels after the first and is 7 wide, so its last column is at 14
    // and its last row at 9. The column after it must be white.
    EXPECT_EQ(image.pixel(c.left + 14, c.top + 9), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(c.left + 15, c.top + 9), qRgb(255, 255, 255));
  }
}

TEST_F(GraphicInterfaceTest, FakeInterfaceHasFixedMetrics) {
  TRVFakeGraphicInterface fake;
  fake.CharWidth = 6;
  fake.Ascent = 9;
  fake.Descent = 2;
  auto canvas = fake.CreateScreenCanvas();
  canvas->Font.SetSize(30);  // the font does not matter
  QSize size;
  fake.GetTextExtentPoint32_W(*canvas, u"abc", size);
  EXPECT_EQ(size, QSize(18, 11));
  fake.GetTextExtentPoint32_A(*canvas, "ab", size);
  EXPECT_EQ(size, QSize(12, 11));
  int fit = 0;
  int dx[4];
  // Two characters take 12 of the 13 pixels and a third would need 18, so fit is 2, while the
  // widths are filled in for all four.
  fake.GetTextExtentExPoint_W(*canvas, u"abcd", 13, &fit, dx, size);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(std::vector<int>(dx, dx + 4), (std::vector<int>{6, 12, 18, 24}));
  TTextMetric tm;
  fake.GetTextMetrics(*canvas, tm);
  EXPECT_EQ(tm.tmAscent, 9);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmHeight, 11);
  // The fake keeps a record of the texts it draws, which lets tests of other code check output
  // without looking at pixels.
  fake.TextOut_(*canvas, 1, 2, u"x");
  ASSERT_EQ(fake.TextCalls.size(), 1u);
  EXPECT_EQ(fake.TextCalls[0].Text, QStringLiteral("x"));
}

TEST_F(GraphicInterfaceTest, DiagonalBrushHatchesOverAnOpaqueBackground) {
  QImage image = Paint(8, 8, [&](TCanvas& canvas) {
    gi.SetDiagonalBrush(canvas, clRed, clBlack, 0, 0);
    gi.FillRect(canvas, QRect(0, 0, 8, 8));
  });
  int black = 0, red = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      black += image.pixel(x, y) == qRgb(0, 0, 0);
      red += image.pixel(x, y) == qRgb(255, 0, 0);
    }
  // Together the two colours account for all 64 pixels, so the white underneath shows through
  // nowhere between the hatch lines.
  EXPECT_EQ(black + red, 64);
  EXPECT_EQ(black, 8);  // one diagonal line per 8 x 8 cell
}

TEST_F(GraphicInterfaceTest, DeviceCapsAnswer96DpiForImages) {
  QImage image = WhiteImage(30, 20);
  TCanvas canvas(&image);
  EXPECT_EQ(gi.GetDeviceCaps(canvas, LOGPIXELSX), 96);
  EXPECT_EQ(gi.GetDeviceCaps(canvas, LOGPIXELSY), 96);
  EXPECT_EQ(gi.GetDeviceCaps(canvas, HORZRES), 30);
  // RASTERCAPS is a set of bits; masking out one of them shows that the image is not a palette
  // device.
  EXPECT_EQ(gi.GetDeviceCaps(canvas, RASTERCAPS) & RC_PALETTE, 0);
  auto compatible = gi.CreateCompatibleCanvas(canvas);
  EXPECT_EQ(gi.GetDeviceCaps(*compatible, LOGPIXELSX), 96);
  // This interface gives a null printer canvas, so a caller has to test the result before using
  // it.
  EXPECT_EQ(gi.CreatePrinterCanvas(), nullptr);
}

TEST_F(GraphicInterfaceTest, ImageListBlendsHalfwayUnlessNone) {
  TCustomImageList list(2, 1);
  QImage pic(2, 1, QImage::Format_ARGB32);
  pic.setPixel(0, 0, qRgba(0, 0, 0, 255));
  pic.setPixel(1, 0, qRgba(0, 0, 0, 0));  // transparent
  list.Add(pic);
  QImage plain = Paint(2, 1, [&](TCanvas& canvas) { gi.DrawImageList(canvas, list, 0, 0, 0, clNone); });
  EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(plain.pixel(1, 0), qRgb(255, 255, 255));
  // A colour other than clNone is mixed half and half with the picture: black with white gives
  // 127. The transparent pixel is not tinted and keeps the background.
  QImage blended = Paint(2, 1, [&](TCanvas& canvas) { gi.DrawImageList(canvas, list, 0, 0, 0, clWhite); });
  EXPECT_EQ(blended.pixel(0, 0), qRgb(127, 127, 127));
  EXPECT_EQ(blended.pixel(1, 0), qRgb(255, 255, 255));
  // An index outside the list draws nothing.
  QImage none = Paint(2, 1, [&](TCanvas& canvas) { gi.DrawImageList(canvas, list, 5, 0, 0, clNone); });
  EXPECT_EQ(none.pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace

// Text drawn with advances of its own (a character extra, or per-character advances when printing) lays
// right-to-left runs out right to left, as the same text drawn plainly does.
TEST_F(GraphicInterfaceTest, RightToLeftTextKeepsItsOrderWithAdvances) {
  struct Case {
    const char* name;
    QString text;
    // Left empty where the A flavour is not checked; the loop then skips that part.
    QByteArray ansi;  // the same text in the Hebrew code page, when the A flavour is checked too
    QString leftmost;  // the character drawn leftmost
  } cases[] = {
      {"hebrew", QStringLiteral("\u05D0\u05D1\u05D2\u05D3"), QByteArray("\xE0\xE1\xE2\xE3"), QStringLiteral("\u05D3")},
      {"hebrew in latin", QStringLiteral("ab \u05D0\u05D1\u05D2 cd"), QByteArray("ab \xE0\xE1\xE2 cd"), QStringLiteral("a")},
      {"hebrew words", QStringLiteral("\u05D0\u05D1 \u05D2\u05D3"), QByteArray(), QStringLiteral("\u05D3")},
      {"pointed hebrew", QStringLiteral("\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD"), QByteArray(), QStringLiteral("\u05DD")},
      {"hebrew presentation forms", QStringLiteral("\uFB2E\uFB2F"), QByteArray(), QStringLiteral("\uFB2F")},
      {"latin", QStringLiteral("Wqab"), QByteArray("Wqab"), QStringLiteral("W")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unnamed namespace with its using declaration has ended above, so from here on the canvas
    // type is written with its namespace to tell it from the platform canvas.
    const QImage plain = PaintText([&](rv::TCanvas& canvas) { gi.TextOut_W(canvas, 2, 2, c.text); });
    const QImage natural = PaintText([&](rv::TCanvas& canvas) {
      gi.ExtTextOut_W(canvas, 2, 2, 0, nullptr, c.text, Advances(canvas, c.text, 0).data());
    });
    const QImage spaced = PaintText([&](rv::TCanvas& canvas) {
      gi.SetTextCharacterExtra(canvas, 3);
      gi.TextOut_W(canvas, 2, 2, c.text);
    });
    // Adding 3 to each natural advance must equal a character extra of 3. This is the reference
    // for the spaced picture, and the two reach the canvas by different calls.
    const QImage spacedByAdvances = PaintText([&](rv::TCanvas& canvas) {
      gi.ExtTextOut_(canvas, 2, 2, 0, nullptr, c.text, Advances(canvas, c.text, 3).data());
    });
    const QImage drawText = PaintText([&](rv::TCanvas& canvas) {
      gi.SetTextCharacterExtra(canvas, 3);
      QRect r(2, 2, 80, 16);
      // DrawText gets the extra from the canvas as TextOut_W does. Its rectangle starts at the
      // same point (2, 2), so the pictures can be compared directly.
      gi.DrawText(canvas, c.text, r, taLeftJustify);
    });
    // The comparison is wrapped in EXPECT_TRUE, so a failure names the case without printing both
    // pictures; the enlarged PNG saved below shows the spaced one.
    EXPECT_TRUE(Rows(natural) == Rows(plain));
    EXPECT_TRUE(Rows(spaced) == Rows(spacedByAdvances));
    EXPECT_TRUE(Rows(drawText) == Rows(spaced));
    ExpectLeftmost(spaced, c.leftmost);
    if (!c.ansi.isEmpty()) {
      const QImage ansi = PaintText([&](rv::TCanvas& canvas) {
        // The advances are measured on the Unicode text and used for the bytes. That works because
        // each character of these texts is a single byte in the code page.
        std::vector<int> dx = Advances(canvas, c.text, 3);
        gi.ExtTextOut_A(canvas, 2, 2, 0, nullptr, c.ansi, dx.data());
      });
      EXPECT_TRUE(Rows(ansi) == Rows(spaced));
    }
    SaveEnlarged(spaced, "richtext-rtl-spaced", c.name);
  }
}

// The right-to-left reading flag makes right-to-left the base direction of any text, Latin alone included:
// the neutral characters at its ends, and the order of its runs, follow it in drawing and in the order
// character placement reports alike.
TEST_F(GraphicInterfaceTest, RightToLeftReadingSetsTheBaseDirection) {
  struct Case {
    const char* name;
    QString text;
    uint32_t align;
    // In "abc." read from right to left the full stop moves to position 0 and the letters keep
    // their order at 1 to 3, so the entries are {1, 2, 3, 0}. The digits of a number likewise keep
    // their order at the left of the Hebrew.
    std::vector<uint32_t> order;
    // The character as it looks when drawn. A closing bracket that comes out leftmost in
    // right-to-left reading is mirrored, so an opening one is expected there.
    QString leftmost;
  } cases[] = {
      {"sentence", QStringLiteral("\u05E9\u05DC\u05D5\u05DD."), 0, {3, 2, 1, 0, 4}, QStringLiteral("\u05DD")},
      {"sentence read right to left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD."), TA_RTLREADING, {4, 3, 2, 1, 0},
       QStringLiteral(".")},
      {"latin then hebrew", QStringLiteral("abc \u05D0\u05D1\u05D2"), 0, {0, 1, 2, 3, 6, 5, 4}, QStringLiteral("a")},
      {"latin then hebrew read right to left", QStringLiteral("abc \u05D0\u05D1\u05D2"), TA_RTLREADING,
       {4, 5, 6, 3, 2, 1, 0}, QStringLiteral("\u05D2")},
      {"number read right to left", QStringLiteral("\u05D0\u05D1 12"), TA_RTLREADING, {4, 3, 2, 0, 1},
       QStringLiteral("1")},
      {"latin only", QStringLiteral("abc."), 0, {0, 1, 2, 3}, QStringLiteral("a")},
      {"latin only read right to left", QStringLiteral("abc."), TA_RTLREADING, {1, 2, 3, 0}, QStringLiteral(".")},
      {"latin in brackets read right to left", QStringLiteral("(abc)"), TA_RTLREADING, {4, 1, 2, 3, 0},
       QStringLiteral("(")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = gi.CreateScreenCanvas();
    gi.SetTextAlign(*canvas, c.align);
    TGCPResults r;
    r.lpOrder.assign(c.order.size(), 99);
    ASSERT_NE(gi.GetCharacterPlacement_W(*canvas, c.text, r, true), 0u);
    EXPECT_EQ(r.lpOrder, c.order);

    const QImage plain = PaintPlain(c.text, c.align);
    const QImage natural = PaintWithAdvances(c.text, c.align, 0);
    const QImage spaced = PaintSpaced(c.text, c.align, 2);
    // The reported order and the pixels are checked separately, since placement and drawing are
    // separate calls that could disagree.
    ExpectLeftmost(plain, c.leftmost);
    ExpectLeftmost(spaced, c.leftmost);
    EXPECT_TRUE(Rows(natural) == Rows(plain));
    SaveEnlarged(spaced, "richtext-rtl-reading", c.name);
  }
  // The output's own reading flag does the same for that output.
  const QString sentence = QStringLiteral("\u05E9\u05DC\u05D5\u05DD.");
  // The canvas keeps its default alignment here and the flag is passed with the call alone. The
  // full stop must move to the left both without advances and, below, with them.
  ExpectLeftmost(PaintText([&](rv::TCanvas& canvas) {
                   gi.ExtTextOut_W(canvas, 2, 2, ETO_RTLREADING, nullptr, sentence, nullptr);
                 }),
                 QStringLiteral("."));
  ExpectLeftmost(PaintText([&](rv::TCanvas& canvas) {
                   gi.ExtTextOut_W(canvas, 2, 2, ETO_RTLREADING, nullptr, sentence,
                                   Advances(canvas, sentence, 1).data());
                 }),
                 QStringLiteral("."));
}

// A soft hyphen (or a joiner) inside a word stays inside it whatever the canvas's reading direction: the
// word is not split into two runs, and the hyphen reads in its word's direction.
TEST_F(GraphicInterfaceTest, ASoftHyphenDoesNotSplitItsWord) {
  struct Case {
    const char* name;
    QString text;
    uint32_t align;
    // For the Latin word read from right to left, the soft hyphen at index 4 gets position 2,
    // between b at 1 and c at 3. If it broke the word, "cd" would come out to the left of "ab".
    std::vector<uint32_t> order;
    // One entry per character: 1 for those that read left to right and 2 for those that read right
    // to left. The hyphen or joiner must have the value of the letters around it.
    std::vector<uint8_t> classes;
  } cases[] = {
      {"hebrew", QStringLiteral("\u05D0\u00AD\u05D1\u05D2"), 0, {3, 2, 1, 0}, {2, 2, 2, 2}},
      {"hebrew read right to left", QStringLiteral("\u05D0\u00AD\u05D1\u05D2"), TA_RTLREADING, {3, 2, 1, 0},
       {2, 2, 2, 2}},
      {"hebrew after latin", QStringLiteral("ab \u05D0\u200D\u05D1"), 0, {0, 1, 2, 5, 4, 3}, {1, 1, 1, 2, 2, 2}},
      {"latin read right to left", QStringLiteral("\u05D0 ab\u00ADcd"), TA_RTLREADING, {6, 5, 0, 1, 2, 3, 4},
       {2, 2, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlaced(c.text, c.align, c.order, c.classes);
  }
}

// Punctuation, spaces and numbers between runs are ordered as the system's text output orders them: a neutral
// between two runs of one direction takes it, one between runs of two directions follows the base, numbers in
// right-to-left text keep their own order, brackets reading right to left show mirrored. Character placement
// reports that order and the direction each character reads in, and text drawn by placed glyphs, by advances or
// plainly looks the same.
TEST_F(GraphicInterfaceTest, NeutralsAndNumbersAreOrderedAsTheTextIsDrawn) {
  struct Case {
    const char* name;
    QString text;
    uint32_t align;
    // In "well-known" the hyphen lies between two Latin runs and takes their direction, so the ten
    // characters stay together at positions 0 to 9. Treated as following the right-to-left base,
    // it would swap the two halves.
    std::vector<uint32_t> order;
    std::vector<uint8_t> classes;
    // With a trailing space in right-to-left reading the leftmost character is that space. It has
    // no ink to compare, so the text is left empty and the check is skipped.
    QString leftmost;  // the character drawn leftmost, when it has ink
  } cases[] = {
      {"comma between hebrew words", QStringLiteral("\u05D0\u05D1, \u05D2\u05D3"), 0, {5, 4, 3, 2, 1, 0},
       {2, 2, 2, 2, 2, 2}, QStringLiteral("\u05D3")},
      {"number in hebrew", QStringLiteral("\u05D0 12 \u05D1"), 0, {5, 4, 2, 3, 1, 0}, {2, 2, 1, 1, 2, 2}, QStringLiteral("\u05D1")},
      {"hyphenated latin read right to left", QStringLiteral("\u05D0 well-known"), TA_RTLREADING,
       {11, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, QStringLiteral("w")},
      {"latin words with a comma read right to left", QStringLiteral("\u05D0 ab, cd"), TA_RTLREADING,
       {7, 6, 0, 1, 2, 3, 4, 5}, {2, 2, 1, 1, 1, 1, 1, 1}, QStringLiteral("a")},
      {"hebrew then latin", QStringLiteral("\u05D0\u05D1 ab"), 0, {1, 0, 2, 3, 4}, {2, 2, 1, 1, 1}, QStringLiteral("\u05D1")},
      {"trailing space read right to left", QStringLiteral("ab \u05D0 "), TA_RTLREADING, {3, 4, 2, 1, 0},
       {1, 1, 2, 2, 2}, QString()},
      {"brackets read right to left", QStringLiteral("\u05D0 (\u05D1)"), TA_RTLREADING, {4, 3, 2, 1, 0},
       {2, 2, 2, 2, 2}, QStringLiteral("(")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPlaced(c.text, c.align, c.order, c.classes);

    const QImage plain = PaintPlain(c.text, c.align);
    const QImage natural = PaintWithAdvances(c.text, c.align, 0);
    const QImage byGlyphs = PaintText([&](rv::TCanvas& canvas) {
      gi.SetTextAlign(canvas, c.align);
      TGCPResults placed;
      // The result vectors are given their size before the call. Placement runs on the canvas that
      // draws afterwards, since glyph indexes are valid just for the font they were taken from.
      placed.lpDx.assign(c.order.size(), 0);
      placed.lpGlyphs.assign(c.order.size(), 0);
      ASSERT_NE(gi.GetCharacterPlacement_W(canvas, c.text, placed, false), 0u);
      QString glyphs;
      // The string carries 16-bit glyph indexes and not characters; ETO_GLYPH_INDEX tells the
      // output call to use them as they are, with the advances from the same placement.
      for (char16_t g : placed.lpGlyphs) glyphs += QChar(g);
      gi.ExtTextOut_W(canvas, 2, 2, ETO_GLYPH_INDEX, nullptr, glyphs, placed.lpDx.data());
    });
    const QImage spaced = PaintSpaced(c.text, c.align, 2);
    const QImage spacedByAdvances = PaintWithAdvances(c.text, c.align, 2);
    EXPECT_TRUE(Rows(natural) == Rows(plain));
    // Glyphs that are already placed must not be reordered again by the output call; a second
    // reordering would turn the Hebrew runs around.
    EXPECT_TRUE(Rows(byGlyphs) == Rows(plain));
    EXPECT_TRUE(Rows(spaced) == Rows(spacedByAdvances));
    if (!c.leftmost.isEmpty()) {
      ExpectLeftmost(plain, c.leftmost);
      ExpectLeftmost(spaced, c.leftmost);
    }
    SaveEnlarged(byGlyphs, "richtext-bidi-glyphs", c.name);
  }
}

// Joining letters are measured as they are drawn, shaped: the widths the layout asks for, the background
// box, and text drawn with advances or a character extra all keep to the joined letters.
TEST_F(GraphicInterfaceTest, JoiningLettersAreMeasuredAndDrawnShaped) {
  struct Case {
    const char* name;
    QString text;
    bool oneRun;  // a single run of joining letters: a character extra moves it whole
  } cases[] = {
      {"arabic word", QStringLiteral("\u0627\u0644\u0639\u0631\u0628"), true},
      {"pointed arabic", QStringLiteral("\u0643\u064E\u062A\u064E\u0628\u064E"), true},
      {"arabic words", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"), false},
      {"arabic in latin", QStringLiteral("ab \u0627\u0644\u0639\u0631\u0628 cd"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = gi.CreateScreenCanvas();
    canvas->Font.Name = QStringLiteral("DejaVu Sans");
    canvas->Font.SetSize(12);
    // Qt's own width of the shaped text is the reference. Joined forms can have other widths than
    // the separate letters, so adding up single letters would not do.
    const int shaped = QFontMetrics(canvas->CurrentQFont()).horizontalAdvance(c.text);
    QSize size;
    gi.GetTextExtentPoint32_W(*canvas, c.text, size);
    EXPECT_EQ(size.width(), shaped);
    std::vector<int> cumulative(static_cast<size_t>(c.text.size()));
    gi.GetTextExtentExPoint_W(*canvas, c.text, 0, nullptr, cumulative.data(), size);
    // The last running total must equal the width of the shaped whole, whatever way the width is
    // divided among the joined letters.
    EXPECT_EQ(cumulative.back(), shaped);
    TGCPResults placement;
    placement.lpDx.assign(cumulative.size(), 0);
    placement.lpGlyphs.assign(cumulative.size(), 0);
    // The low 16 bits of the result hold the width. The glyphs and advances stored here are drawn
    // further down on another canvas, which works because PaintText selects the same face and
    // size.
    EXPECT_EQ(gi.GetCharacterPlacement_W(*canvas, c.text, placement, true) & 0xFFFF, static_cast<uint32_t>(shaped));

    const QImage plain = PaintText([&](rv::TCanvas& canvas) { gi.TextOut_W(canvas, 2, 2, c.text); });
    const QImage natural = PaintText([&](rv::TCanvas& canvas) {
      gi.ExtTextOut_W(canvas, 2, 2, 0, nullptr, c.text, Advances(canvas, c.text, 0).data());
    });
    EXPECT_TRUE(Rows(natural) == Rows(plain));
    const QImage byGlyphs = PaintText([&](rv::TCanvas& canvas) {
      QString glyphs;
      for (char16_t g : placement.lpGlyphs) glyphs += QChar(g);
      gi.ExtTextOut_W(canvas, 2, 2, ETO_GLYPH_INDEX, nullptr, glyphs, placement.lpDx.data());
    });
    EXPECT_TRUE(Rows(byGlyphs) == Rows(plain));
    const QImage boxed = PaintText([&](rv::TCanvas& canvas) {
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = clSilver;
      gi.TextOut_W(canvas, 2, 2, c.text);
    });
    // Row 2 is the top row of the background box, and silver counts as # like ink does. The box
    // must start at x = 2 and be exactly as wide as the shaped text.
    EXPECT_EQ(Row(boxed, 2), QString(2, u'.') + QString(shaped, u'#') + QString(boxed.width() - 2 - shaped, u'.'));
    const QImage spaced = PaintText([&](rv::TCanvas& canvas) {
      gi.SetTextCharacterExtra(canvas, 3);
      gi.TextOut_W(canvas, 2, 2, c.text);
    });
    if (c.oneRun) {
      // The extra is not put between joined letters, which would tear them apart. It all goes to
      // the left of the run: five letters with an extra of 3 move the unchanged word 15 pixels to
      // the right.
      const int shift = 3 * static_cast<int>(c.text.size());
      for (int x = 0; x + shift < spaced.width(); ++x) EXPECT_EQ(Column(spaced, x + shift), Column(plain, x)) << x;
    }
    SaveEnlarged(spaced, "richtext-joining-spaced", c.name);
    SaveEnlarged(plain, "richtext-joining", c.name);
  }
}

// A logical font's width (a text style's character scale) stretches the face: text measures and draws
// that much wider or narrower.
TEST_F(GraphicInterfaceTest, LogicalFontWidthStretchesTheText) {
  const QString text = QStringLiteral("xxxxxxxx");
  TLogFont lf;
  lf.lfFaceName = QStringLiteral("DejaVu Sans");
  lf.lfHeight = -16;
  auto canvas = gi.CreateScreenCanvas();
  gi.SetLogFont(*canvas, lf);
  TTextMetric tm;
  // The average character width is read while the font still has its natural width, because the
  // widths for the three scales are computed from it.
  ASSERT_TRUE(gi.GetTextMetrics(*canvas, tm));
  const int natural = gi.TextWidth(*canvas, text);
  QImage pictures = WhiteImage(200, 3 * 20);
  int naturalInk = 0;
  // 100 must come first: that pass sets naturalInk, which the passes for 50 and 200 are measured
  // against.
  for (int scale : {100, 50, 200}) {
    SCOPED_TRACE(scale);
    lf.lfWidth = tm.tmAveCharWidth * scale / 100;
    gi.SetLogFont(*canvas, lf);
    // The scaled character width is a whole number of pixels, so the result may be off by up to
    // one pixel per character, eight in total.
    EXPECT_NEAR(gi.TextWidth(*canvas, text), natural * scale / 100, text.size());
    // The ink stretches as much.
    const QImage drawn = Paint(200, 20, [&](rv::TCanvas& c) {
      gi.SetLogFont(c, lf);
      c.Brush.Style = bsClear;
      c.Font.Color = clBlack;
      gi.TextOut_W(c, 0, 0, text);
    });
    // The ink runs from the first to the last column with a dark pixel, so its width is last + 1 -
    // first. Measuring the ink catches a font that reports the new width but draws the old shapes.
    int first = -1, last = -1;
    for (int x = 0; x < drawn.width(); ++x)
      if (Column(drawn, x).contains(u'#')) {
        if (first < 0) first = x;
        last = x;
      }
    if (scale == 100) naturalInk = last + 1 - first;
    EXPECT_NEAR(last + 1 - first, naturalInk * scale / 100, text.size());
    // The strips are stacked by width, 50 at the top, then 100 and 200, whatever the order of the
    // loop. The temporary painter ends with the statement, which frees the picture for saving.
    QPainter(&pictures).drawImage(0, 20 * (scale == 50 ? 0 : scale == 100 ? 1 : 2), drawn);
  }
  pictures.scaled(pictures.size() * 2).save(tavrino::test::OutputPath(QStringLiteral("richtext-logfont-width.png")));
}
