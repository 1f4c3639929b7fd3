/*
 * Exercises TRzBitBtn by setting properties and comparing either the values read back or the
 * pixels of a rendered button. SetKind is the centre of it: a kind brings caption, modal result,
 * default and cancel roles and a two-cell picture, and changing one of these other than the
 * caption turns the kind into bkCustom. The picture tests depend on that state, since ImageRect
 * says where to sample and the enabled state says which cell of the strip to expect there. Some
 * tests also save pictures for a person to look at, and no check depends on those.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QTest>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/actions.h"
#include "controls/base/controlfont.h"
#include "controls/base/imagelist.h"
#include "controls/widgets/bitbtn.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// A picture scaled up four times, pixels kept square, for a person to look at.
void SaveEnlarged(const QImage& image, const QString& name) {
  // The result of save is not checked, so a picture that cannot be written fails no test. A 32 x
  // 160 sheet comes out as 128 x 640.
  image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(test::OutputPath(name));
}

TEST(BitBtn, StockKindsBringTheirDialogButton) {
  const struct {
    TBitBtnKind Kind;
    const char* Caption;
    int ModalResult;
    bool Default, Cancel;
  } cases[] = {
      {bkOK, "OK", 1, true, false},     {bkCancel, "Cancel", 2, false, true}, {bkYes, "&Yes", 6, true, false},
      {bkNo, "&No", 7, false, true},    {bkAll, "&All", 8, false, false},     {bkHelp, "&Help", 0, false, false},
      {bkAbort, "Abort", 3, false, false}, {bkRetry, "&Retry", 4, false, false}, {bkIgnore, "&Ignore", 5, false, false},
      {bkClose, "&Close", 0, false, false},
  };
  // A new button for each kind keeps values set by the previous kind from hiding one that the
  // current kind fails to set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    TRzBitBtn button;
    // A caption is already there, so the check below proves that SetKind replaces it rather than
    // only filling an empty one.
    button.SetCaption(QStringLiteral("Before"));
    button.SetKind(c.Kind);
    EXPECT_EQ(button.Caption(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(button.ModalResult(), c.ModalResult);
    EXPECT_EQ(button.Default(), c.Default);
    EXPECT_EQ(button.Cancel(), c.Cancel);
    EXPECT_EQ(button.Kind(), c.Kind);
    // The stock picture: normal and disabled, 16 x 16 each.
    EXPECT_EQ(button.Glyph().size(), QSize(32, 16));
    EXPECT_EQ(button.NumGlyphs(), 2);
  }
}

TEST(BitBtn, ChangingWhatAKindSetMakesItCustom) {
  TRzBitBtn button;
  button.SetKind(bkYes);
  // bkYes makes the button the default one, so false is a real change and the kind no longer fits.
  button.SetDefault(false);
  EXPECT_EQ(button.Kind(), bkCustom);
  EXPECT_EQ(button.Glyph(), GetKindGlyph(bkYes));  // the picture stays

  // Each change differs from what bkOK sets: Cancel goes from false to true, the modal result from
  // 1 to 3, and the glyph becomes that of bkNo.
  const struct {
    const char* Name;
    std::function<void(TRzBitBtn&)> Change;
  } changes[] = {
      {"cancel", [](TRzBitBtn& b) { b.SetCancel(true); }},
      {"modal result", [](TRzBitBtn& b) { b.SetModalResult(3); }},
      {"glyph", [](TRzBitBtn& b) { b.SetGlyph(GetKindGlyph(bkNo)); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Name);
    TRzBitBtn b;
    b.SetKind(bkOK);
    c.Change(b);
    EXPECT_EQ(b.Kind(), bkCustom);
  }
  // Choosing the kind again, with nothing having read it in between, brings back what it sets.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Name);
    TRzBitBtn b;
    b.SetKind(bkOK);
    c.Change(b);
    // The same kind is chosen twice in a row, so a setter that only compared it with the last kind
    // chosen would return early and leave the changed value in place.
    b.SetKind(bkOK);
    EXPECT_EQ(b.Kind(), bkOK);
    EXPECT_TRUE(b.Default());
    EXPECT_FALSE(b.Cancel());
    EXPECT_EQ(b.ModalResult(), 1);
    EXPECT_EQ(b.Glyph(), GetKindGlyph(bkOK));
  }
  TRzBitBtn untouched;
  untouched.SetKind(bkNo);
  untouched.SetCaption(QStringLiteral("Nein"));  // a caption of its own keeps the kind
  EXPECT_EQ(untouched.Kind(), bkNo);
}

// The count follows from width divided by height when that is a whole number from 1 to 4: 64 / 16
// gives 4. For 80 / 16 = 5 the count falls to 1, and 30 is no multiple of 16, so the count set
// before stays.
TEST(BitBtn, GlyphStripSetsTheNumberOfImages) {
  const struct {
    QSize Size;
    int NumGlyphs;
  } cases[] = {{{64, 16}, 4}, {{80, 16}, 1}, {{30, 16}, 3}, {{16, 16}, 1}, {{48, 16}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size.width());
    TRzBitBtn button;
    // Starting from 3 tells a kept count (the 30 wide strip) from one reset to 1 (the 80 wide
    // strip).
    button.SetNumGlyphs(3);
    QImage glyph(c.Size, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    button.SetGlyph(glyph);
    EXPECT_EQ(button.NumGlyphs(), c.NumGlyphs);
  }
}

TEST(BitBtn, PictureAndCaptionLayout) {
  test::ControlWindow window;
  auto* button = new TRzBitBtn(&window);
  button->setGeometry(10, 10, 100, 60);
  button->SetCaption(QStringLiteral("Send"));
  button->SetKind(bkOK);
  // SetKind has just replaced the caption with OK, so it is set again; a caption of its own does
  // not cost the button its kind or picture.
  button->SetCaption(QStringLiteral("Send"));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  // The text height must be measured in the button's own font, or the expected positions below
  // would not match.
  canvas->Font = ControlCanvasFont(button);
  const int text = canvas->TextHeight(QStringLiteral("Send"));
  const TRect inner{5, 5, 95, 55};  // the face less 5 on each side

  // Margin -1 centres picture, spacing and caption together.
  button->SetLayout(blGlyphTop);
  button->SetMargin(-1);
  // 16 is the picture height and 4 the spacing. With a text height of 13, top is (60 - 33) / 2 =
  // 13, so the picture covers rows 13 to 28 and the caption starts at 5 + 13 + 16 = 34.
  const int top = (60 - 16 - text - 4) / 2;
  EXPECT_EQ(button->ImageRect(), QRect((inner.Left + inner.Right - 16 + 1) / 2, top, 16, 16));
  EXPECT_EQ(button->TextRect().Top, inner.Top + top + 16);
  EXPECT_EQ(button->TextRect().Height(), text);

  // A margin from the edge on each side.
  const struct {
    TButtonLayout Layout;
    QPoint TopLeft;
  } cases[] = {
      {blGlyphLeft, {inner.Left + 2, inner.Top + (50 - 16 + 1) / 2}},
      {blGlyphRight, {inner.Right - 2 - 16, inner.Top + (50 - 16 + 1) / 2}},
      {blGlyphTop, {inner.Left + (90 - 16 + 1) / 2, inner.Top + 2}},
      {blGlyphBottom, {inner.Left + (90 - 16 + 1) / 2, inner.Bottom - 2 - 16}},
  };
  // With the inner face 90 x 50, the picture's top left is expected at (7, 22) for left, (77, 22)
  // for right, (42, 7) for top and (42, 37) for bottom.
  button->SetMargin(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Layout));
    button->SetLayout(c.Layout);
    EXPECT_EQ(button->ImageRect().topLeft(), c.TopLeft);
  }
  button->SetLayout(blGlyphLeft);
  // Margin, picture width and spacing add up from the inner edge: 5 + 2 + 16 + 4 = 27.
  EXPECT_EQ(button->TextRect().Left, inner.Left + 2 + 16 + 4);
  // Margins below -1 are refused.
  button->SetMargin(-5);
  EXPECT_EQ(button->Margin(), 2);
}

// The glyph's bottom-left colour lets the face show; a disabled button shows the second image.
TEST(BitBtn, GlyphIsDrawnTransparentlyByState) {
  test::ControlWindow window;
  auto* button = new TRzBitBtn(&window);
  button->setGeometry(10, 10, 75, 25);
  button->SetKind(bkOK);
  // Cleared after SetKind, which would otherwise bring the caption back.
  button->SetCaption(QString());
  button->setFocusPolicy(Qt::NoFocus);  // no focus rectangle across the picture
  window.Show();
  // The rectangle is in the button's own coordinates, like the rendered image. It is used for the
  // disabled picture too, so the test also expects the picture not to move.
  const QRect place = button->ImageRect();
  const QImage& glyph = GetKindGlyph(bkOK);
  // Each pixel shows the glyph cell, or the face where the cell has the transparent colour.
  auto matching = [&](const QImage& image, int cell) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb g = glyph.pixel(16 * cell + x, y);
        // Pixel (0, 15) is the bottom left of the whole strip and is the transparent colour for
        // cell 1 as well as for cell 0.
        const TColor expected = g == glyph.pixel(0, 15) ? ColorToRGB(clBtnFace) : FromQRgb(g);
        n += PixelAt(image, place.x() + x, place.y() + y) == expected;
      }
    return n;
  };
  const QImage image = test::Render(*button);
  image.save(test::OutputPath(QStringLiteral("bitbtn-ok.png")));
  // 256 is 16 x 16, so a single wrong pixel fails the test.
  EXPECT_EQ(matching(image, 0), 256);
  button->setEnabled(false);
  EXPECT_EQ(matching(test::Render(*button), 1), 256);

  // An image list takes the place of the glyph for a custom button.
  TCustomImageList list(8, 8);
  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  list.Add(blue);
  button->setEnabled(true);
  button->SetImages(&list);
  button->SetImageIndex(0);
  button->SetDefault(false);  // no longer the OK kind
  const QImage listed = test::Render(*button);
  // Read again because the picture now has the list's 8 x 8 size, which moves it.
  const QRect small = button->ImageRect();
  EXPECT_EQ(small.size(), QSize(8, 8));
  EXPECT_EQ(PixelAt(listed, small.x() + 3, small.y() + 3), FromQRgb(0xFF0000FF));
}

// The strip has one transparent colour, its own bottom-left pixel, for every cell: a cell whose corner
// is drawn in another colour still leaves the strip's background out.
TEST(BitBtn, EveryCellTakesTheStripsTransparentColour) {
  test::ControlWindow window;
  auto* button = new TRzBitBtn(&window);
  button->setGeometry(10, 10, 75, 25);
  button->setFocusPolicy(Qt::NoFocus);
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(qRgb(255, 0, 255));
  for (int cell = 0; cell < 2; ++cell) {
    // The temporary painter ends with this statement, so setPixel below does not write to an image
    // that is still being painted on.
    QPainter(&strip).fillRect(16 * cell + 4, 4, 8, 8, cell ? Qt::gray : Qt::red);
    // Cell 0 gets its dark pixel at the bottom right, x = 15, and cell 1 at its bottom left, x =
    // 16. Only cell 1 would go wrong if each cell used its own corner.
    strip.setPixel(16 * cell + (cell ? 0 : 15), 15, qRgb(0, 0, 0));  // a dark corner, not the background
  }
  strip.setPixel(0, 15, qRgb(255, 0, 255));
  button->SetGlyph(strip);
  ASSERT_EQ(button->NumGlyphs(), 2);
  window.Show();
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    button->setEnabled(enabled);
    const QImage image = test::Render(*button);
    const QRect place = button->ImageRect();
    int background = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) background += PixelAt(image, place.x() + x, place.y() + y) == FromQRgb(qRgb(255, 0, 255));
    EXPECT_EQ(background, 0);
  }
}

TEST(BitBtn, AnActionBringsItsImageAndRunsOnTheClick) {
  test::ControlWindow window;
  TCustomImageList list(8, 8);
  for (QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(c);
    list.Add(image);
  }
  QAction save(QStringLiteral("Save"));
  // Index 1 is the blue image. It differs from the first index, so the button must really have
  // taken it from the action.
  SetActionImageIndex(&save, 1);
  int runs = 0;
  QObject::connect(&save, &QAction::triggered, [&] { ++runs; });
  auto* button = new TRzBitBtn(&window);
  button->setGeometry(10, 10, 75, 25);
  button->SetImages(&list);
  button->SetAction(&save);
  window.Show();
  EXPECT_EQ(button->Caption(), QStringLiteral("Save"));
  EXPECT_EQ(button->ImageIndex(), 1);
  const QImage image = test::Render(*button);
  image.save(test::OutputPath(QStringLiteral("bitbtn-action.png")));
  const QRect place = button->ImageRect();
  EXPECT_EQ(PixelAt(image, place.x() + 3, place.y() + 3), FromQRgb(0xFF0000FF));
  // A later change of the action's image reaches the button too.
  SetActionImageIndex(&save, 0);
  EXPECT_EQ(button->ImageIndex(), 0);
  QTest::mouseClick(button, Qt::LeftButton);
  // Exactly one run: a click that triggered the action by two routes would give 2.
  EXPECT_EQ(runs, 1);
}

TEST(BitBtn, StockGlyphsSavedForReview) {
  const TBitBtnKind kinds[] = {bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll};
  QImage sheet(32, 16 * 10, QImage::Format_RGB32);
  QPainter painter(&sheet);
  for (int i = 0; i < 10; ++i) {
    const QImage& glyph = GetKindGlyph(kinds[i]);
    ASSERT_FALSE(glyph.isNull()) << i;
    painter.drawImage(0, 16 * i, glyph);
  }
  // The painter must let go of the sheet before the sheet is scaled and saved.
  painter.end();
  SaveEnlarged(sheet, QStringLiteral("stock-glyphs-x4.png"));

  test::ControlWindow window;
  window.resize(360, 120);
  for (int i = 0; i < 10; ++i) {
    auto* b = new TRzBitBtn(&window);
    // Four buttons to a row: the last, i = 9, is in column 1 of row 2, at (90, 65).
    b->setGeometry(5 + 85 * (i % 4), 5 + 30 * (i / 4), 80, 25);
    b->SetKind(kinds[i]);
    // The bkAll button is disabled so that the saved picture also shows a second, disabled cell.
    if (i == 9) b->setEnabled(false);
  }
  window.Show();
  test::SavePicture(window, QStringLiteral("bitbtn-kinds.png"));
}

}  // namespace
}  // namespace tavrino::rz
