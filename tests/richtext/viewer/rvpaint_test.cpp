#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <stdexcept>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::clNone;
using tavrino::ToQColor;
using tavrino::clBlack;
using tavrino::TColor;
using tavrino::clBlue;
using tavrino::clRed;
using tavrino::clYellow;
using tavrino::test::OutputPath;

namespace {

using tavrino::rv::TCanvas;

using tavrino::rv::test::TFixedSizeItem;
using tavrino::rv::test::TViewer;

// A new QImage holds undefined pixels, so the fill is needed before anything is compared. RGB32
// carries no alpha, which lets pixelColor results be compared with plain opaque colours.
QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Paints the document with PaintTo onto a white image of the viewer's size (or the given one).
QImage PaintDoc(TViewer& v, QRect clip = QRect(), bool strictBottom = false, bool printMode = false, int w = 200,
                int h = 100) {
  QImage image = White(w, h);
  // The canvas draws straight into the local image, so the image must be created first.
  tavrino::rv::TCanvas canvas(&image);
  // Dropping the earlier records makes Texts(v) after this call return what this one paint drew,
  // even when a test paints several times.
  v.Fake->TextCalls.clear();
  v.RVData->PaintTo(canvas, clip, false, strictBottom, false, printMode, true, 0, 0, 0, v.ItemCount() - 1);
  return image;
}

// The viewer's text style 0 in DejaVu Sans of 10 pt measured through QPainter, its style sheet with a
// resolution of its own for text (192 ppi), which the viewer uses (rvflCanUseCustomPPI), its width 600.
void UseRealFontOfItsOwnResolution(TViewer& v) {
  // The real interface replaces the fake one before any Format, so that widths come from the font.
  // PaintDoc and Texts work on v.Fake, so tests with a real font call PaintTo on an image of their
  // own instead.
  v.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  TFontInfo* font = v.StyleSheet->TextStyles().Items(0);
  font->FontName = QStringLiteral("DejaVu Sans");
  font->Size = 10;
  v.StyleSheet->TextStyles().PixelsPerInch = 192;
  // ASSERT_ macros return from the function they stand in, which must therefore return void. A
  // failure here leaves this helper only; the calling test goes on.
  ASSERT_TRUE(v.Flags & rvflCanUseCustomPPI);
  // 10 pt at 192 ppi gives an em of 10 * 192 / 72, about 27 px. Eight "m" then take somewhat over
  // 200 px and need this width to stay on one line, which the callers rely on when they use a draw
  // item number as a line number.
  v.resize(600, 100);
}

// Both text styles plain black DejaVu Sans of 14 pt measured through QPainter: two items of them differ as
// items only, not in their look.
void UsePlainRealFonts(TViewer& v) {
  v.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  // Both styles must exist in the viewer's sheet. What could make them look different is
  // overwritten in each, so text cut into items of styles 0 and 1 can be compared pixel by pixel
  // with the same text in one item.
  for (int i = 0; i < 2; ++i) {
    TFontInfo* font = v.StyleSheet->TextStyles().Items(i);
    font->FontName = QStringLiteral("DejaVu Sans");
    font->Size = 14;
    font->Color = clBlack;
    font->Style = {};
    font->Jump = false;
  }
}

// An item that continues the line of the item before it.
std::unique_ptr<TCustomRVItemInfo> OnSameLine(std::unique_ptr<TCustomRVItemInfo> item) {
  // The flag is set before the item passes to the document, and the tests hand such items to
  // AddItemR with false as the last argument. Text gets the same effect from AddNL with -1 as its
  // paragraph number.
  item->SetSameAsPrev(true);
  return item;
}

// The draw item of the document's floating item; -1 when there is none.
int FloatDrawItemNo(TViewer& v) {
  // Returns the first float in layout order. The number is valid for the current layout only, and
  // callers assert that it is not negative before they cast the draw item to
  // TRVFloatingDrawLineInfo.
  for (int i = 0; i < v.RVData->DrawItems->Count(); ++i)
    if (dynamic_cast<TRVFloatingDrawLineInfo*>((*v.RVData->DrawItems)[i])) return i;
  return -1;
}

QStringList Texts(const TViewer& v) {
  // The texts come in drawing order, with a repeated run listed again: a "hello" with "el"
  // selected gives {"hello", "el"}, because the selected part is drawn over the whole run.
  QStringList texts;
  for (const auto& call : v.Fake->TextCalls) texts << call.Text;
  return texts;
}

TEST(ViewerPaint, AnAllZeroClipPaintsEverythingAndStrictBottomLeavesOutACrossingLine) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddNL("cd", 0, 0);
  v.RVData->AddNL("ef", 0, 0);
  v.Format();
  // Lines 13 px high from the top margin 5: 5..18, 18..31, 31..44.
  PaintDoc(v);
  EXPECT_EQ(Texts(v), (QStringList{"ab", "cd", "ef"}));
  PaintDoc(v, QRect(0, 0, 200, 25));
  EXPECT_EQ(Texts(v), (QStringList{"ab", "cd"})) << "without strictness the crossing line is painted";
  PaintDoc(v, QRect(0, 0, 200, 25), true);
  EXPECT_EQ(Texts(v), (QStringList{"ab"})) << "the line 18..31 crosses the clip bottom";
}

TEST(ViewerPaint, AHalfSelectedDrawItemShowsOnlyItsSelectedCharactersInSelectionColours) {
  // Both styles must give the same text calls and the same colours inside the text cell. They
  // differ only in how high the selection colour reaches, which the last check of the loop looks
  // at.
  for (const TRVSelectionStyle selStyle : {rvssItems, rvssLines}) {
    TViewer v;
    v.StyleSheet->SelColor = v.StyleSheet->InactiveSelColor = clBlue;
    v.StyleSheet->SelTextColor = v.StyleSheet->InactiveSelTextColor = clYellow;
    v.StyleSheet->SelectionStyle = selStyle;
    v.RVData->AddNL("hello", 0, 0);
    // The 40 px item makes the line taller than the 13 px text cell. Without it the cell and the
    // line would have the same height, and the two selection styles could not be told apart.
    v.RVData->AddItemR({}, OnSameLine(std::make_unique<TFixedSizeItem>(v.RVData.get(), 10, 40)), false);
    v.Format();
    v.RVData->SetSelectionBounds(0, 2, 0, 4);  // "el"
    const QImage image = PaintDoc(v);
    ASSERT_EQ(Texts(v), (QStringList{"hello", "el"}));
    // The second call is the selected run. Its x is the left margin 5 plus one 8 px character, the
    // unselected 'h'.
    EXPECT_EQ(v.Fake->TextCalls[1].X, 5 + 8) << "the selected run starts after 'h'";
    const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[0];
    const int textTop = d->Top, baseLine = d->Top + 10;
    // 'h' in the font colour, 'e' in the selection text colour on the selection colour.
    EXPECT_EQ(image.pixelColor(5 + 2, baseLine - 2), ToQColor(clBlack));
    // The fake interface draws a character as a box that does not fill its 8 px cell. 'e' has the
    // cell 13..21: x = 15 hits the box and shows the text colour, x = 20 lies in the gap behind it
    // and shows the selection colour.
    EXPECT_EQ(image.pixelColor(5 + 8 + 2, baseLine - 2), ToQColor(clYellow));
    EXPECT_EQ(image.pixelColor(5 + 8 + 7, baseLine - 2), ToQColor(clBlue)) << "the gap between boxes";
    EXPECT_NE(image.pixelColor(5 + 3 * 8 + 2, baseLine - 2), ToQColor(clYellow)) << "'l' after the selection";
    // The line is 40 high, the text cell 13: only rvssLines fills the line's full height.
    const int aboveCell = (*v.RVData->DrawItems)[1]->Top + 2;  // the picture's top: the line's
    // Makes sure the probed row really lies above the text cell; otherwise the check below would
    // pass or fail for the wrong reason.
    ASSERT_LT(aboveCell, textTop);
    const QColor outsideCell = image.pixelColor(5 + 8 + 2, aboveCell);
    // Compares two truth values, so both directions are checked: with rvssLines the point must
    // have the selection colour, with rvssItems it must not.
    EXPECT_EQ(outsideCell == ToQColor(clBlue), selStyle == rvssLines) << int(selStyle);
  }
}

// With a resolution of its own for text, a partly selected run and a misspelled word are marked on the
// characters they cover as the lines were laid out: both begin after the first two "m" of their line.
TEST(ViewerPaint, SelectionAndMisspellingInTextOfACustomResolutionStandOnTheirCharacters) {
  TViewer v;
  UseRealFontOfItsOwnResolution(v);
  v.StyleSheet->SelColor = v.StyleSheet->InactiveSelColor = clBlue;
  v.StyleSheet->LiveSpellingColor = clRed;
  v.RVData->AddNL("mmmmmmmm", 0, 0);
  v.RVData->AddNL("mmmmmmmm", 0, 0);
  v.Format();
  v.RVData->GetItem(1)->AddMisspelling(3, 2);
  // The end offset 5 stands behind the fourth character, so the selection covers the third and
  // fourth "m" and starts two advances into its line, at the offset where the misspelling of the
  // other line starts.
  v.RVData->SetSelectionBounds(0, 3, 0, 5);
  // PaintDoc would paint on an image 200 px wide and clear the fake's records. This text is wider
  // and measured by the real interface, so the test paints by itself.
  QImage image = White(600, 100);
  tavrino::rv::TCanvas canvas(&image);
  v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
  const struct {
    const char* mark;
    int line;
    TColor color;
  } cases[] = {{"selection", 0, clBlue}, {"misspelling", 1, clRed}};
  for (const auto& c : cases) {
    const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[c.line];
    // At 96 ppi the em of a 10 pt font is about 13 px and an "m" would stay below 20, so this
    // proves that the layout took the sheet's own resolution.
    ASSERT_GT(d->Width / 8, 20) << "laid out at 192 ppi";
    int left = -1;
    // Columns are scanned from the left and the loops stop at the first hit, so left is the
    // leftmost pixel of the mark. The two extra rows catch a mark drawn just below the line; they
    // reach into the next line, which does no harm as the two marks have different colours.
    for (int x = 0; x < image.width() && left < 0; ++x)
      for (int y = d->Top; y < d->Top + d->Height + 2 && left < 0; ++y)
        if (image.pixelColor(x, y) == ToQColor(c.color)) left = x;
    // Two advances are expected, since the first two characters are unmarked. The 2 px of
    // tolerance absorb the integer division of the width and the rounding of glyph positions.
    EXPECT_NEAR(left, d->Left + 2 * (d->Width / 8), 2) << c.mark;
  }
}

// Painted in print mode (through the picture's print bitmap), a picture shown at another size than its own
// fills the box the layout gave it, as on screen.
TEST(ViewerPaint, APictureShownAtAnotherSizeFillsItsBoxInPrintModeToo) {
  // The bitmap is 20 x 10, so one case enlarges it and the other shrinks it, each on the screen
  // and in print mode.
  struct Case {
    int imageWidth, imageHeight;
  } cases[] = {{40, 20}, {10, 5}};
  for (const Case& c : cases)
    for (const bool printMode : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 x %2%3").arg(c.imageWidth).arg(c.imageHeight).arg(printMode ? ", print mode" : "")
                       .toStdString());
      TViewer v;
      QImage red(20, 10, QImage::Format_RGB32);
      red.fill(Qt::red);
      v.RVData->AddPictureEx("picture", std::make_unique<TBitmap>(red), 0, rvvaBaseline);
      auto* picture = static_cast<TRVGraphicItemInfo*>(v.RVData->GetItem(0));
      // Spacing and the shown size are set before Format, because the layout makes the picture's
      // box from them. Without spacing the expected red area is exactly ImageWidth x ImageHeight.
      picture->Spacing = 0;
      picture->ImageWidth = c.imageWidth;
      picture->ImageHeight = c.imageHeight;
      v.Format();
      const QImage image = PaintDoc(v, QRect(), false, printMode);
      // Starts as a null rectangle; uniting it with each red pixel makes it the bounding box of
      // what was drawn. It stays null when nothing red is found, which fails the size check.
      QRect drawn;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y) == QColor(Qt::red)) drawn |= QRect(x, y, 1, 1);
      EXPECT_EQ(drawn.size(), QSize(c.imageWidth, c.imageHeight));
    }
}

TEST(ViewerPaint, AParagraphBackgroundReachesTheRightEdgeOfATooWidePicture) {
  TViewer v;
  v.StyleSheet->ParaStyles().Items(0)->Background.Color = clYellow;
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 300, 20));
  v.Format();
  // The picture is wider than the default 200 px image, so a wider one is passed. It covers x
  // 5..304: 304 is the last column that must be yellow and 305 the first that must be white.
  const QImage image = PaintDoc(v, QRect(), false, false, 400, 100);
  EXPECT_EQ(image.pixelColor(5 + 299, 10), ToQColor(clYellow));
  EXPECT_EQ(image.pixelColor(5 + 300, 10), QColor(Qt::white));
}

TEST(ViewerPaint, AnItemIsGivenItsParagraphColourElseTheDocumentBackgroundBehindIt) {
  TViewer v;
  // Add appends paragraph style 1, which the second picture uses. The first picture uses style 0,
  // whose background has no colour here, so it falls back to the document's tiles.
  v.StyleSheet->ParaStyles().Add()->Background.Color = clYellow;
  auto tile = std::make_unique<TBitmap>(4, 4);
  tile->Image.fill(QColor(0, 128, 0));
  v.Background->Style = bsTiled;
  v.Background->Image = std::move(tile);
  v.RVData->AddPictureEx("", std::make_unique<TBitmap>(20, 10), 0, rvvaBaseline);
  v.RVData->AddPictureEx("", std::make_unique<TBitmap>(30, 12), 1, rvvaBaseline);
  v.Format();
  TColor color = clNone;
  std::unique_ptr<TBitmap> bmp;
  // Starts as the opposite of the first expected answer, so the false below has to come from the
  // call. color, bmp and useBitmap are passed on from call to call.
  bool useBitmap = true;
  TRVGraphicInterface& gi = v.StyleSheet->GraphicInterface();
  v.RVData->GetItemBackground(1, QRect(), true, color, bmp, useBitmap, gi, true, false);
  EXPECT_EQ(color, clYellow);
  EXPECT_FALSE(useBitmap);
  // Without a paragraph colour the answer is a bitmap cut to the item's own size, 20 x 10, and
  // filled with the part of the tiled background that lies behind it.
  v.RVData->GetItemBackground(0, QRect(), true, color, bmp, useBitmap, gi, true, false);
  ASSERT_TRUE(useBitmap);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Image.size(), QSize(20, 10));
  EXPECT_EQ(bmp->Image.pixelColor(3, 3), QColor(0, 128, 0)) << "the tiles behind the item";
  // useBitmap is still true from the call before, so this also shows that the call clears it when
  // its picture argument is false.
  v.RVData->GetItemBackground(0, QRect(), true, color, bmp, useBitmap, gi, false, false);
  EXPECT_FALSE(useBitmap) << "pictures not allowed";
}

TEST(ViewerPaint, SpecialCharacterMarksFollowParagraphsBreaksAndHeadingsButNotInPrintMode) {
  TViewer v;
  v.StyleSheet->ParaStyles().Add();
  // The outline level makes "Title" a heading. Such a paragraph gets a second mark behind its
  // paragraph sign, the circled number of its level, here U+2776 for level 1.
  v.StyleSheet->ParaStyles().Items(1)->OutlineLevel = 1;
  v.Options |= rvoShowSpecialCharacters;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddNL("cd", 0, 0);
  v.RVData->GetItem(1)->SetBR(true);  // a line break inside the first paragraph
  v.RVData->AddNL("Title", 0, 1);
  v.Format();
  PaintDoc(v);
  const QStringList texts = Texts(v);
  // The order follows the text: "ab" ends in a line break and gets the arrow, while "cd" ends the
  // paragraph and gets U+00B6. "Title" ends a paragraph too and adds its level mark.
  EXPECT_EQ(texts, (QStringList{"ab", QString(QChar(0x21B5)), "cd", QString(QChar(0xB6)), "Title",
                                QString(QChar(0xB6)), QString(QChar(0x2776))}));
  // The option stays on, so it is print mode alone that removes the marks.
  PaintDoc(v, QRect(), false, true);
  EXPECT_EQ(Texts(v), (QStringList{"ab", "cd", "Title"}));
}

// Print mode draws no marks: the dot of a space, the arrow of a tab and the sign of a soft hyphen stay off the
// picture, which is the one the same text gives without special characters shown.
TEST(ViewerPaint, PrintModeDrawsNoMarksOfSpacesTabsOrSoftHyphens) {
  struct Case {
    const char* Name;
    std::function<void(TCustomRVData&)> Fill;
  };
  const Case cases[] = {
      {"space", [](TCustomRVData& d) { d.AddNL(QStringLiteral("ab cd"), 0, 0); }},
      {"tab",
       [](TCustomRVData& d) {
         d.AddNL(QStringLiteral("ab"), 0, 0);
         d.AddTab(0, -1);
         d.AddNL(QStringLiteral("cd"), 0, -1);
       }},
      {"soft_hyphen", [](TCustomRVData& d) { d.AddNL(QStringLiteral("ab\u00ADcd"), 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Builds a new viewer for each picture, so two pictures differ through the two flags only and
    // no layout or selection is carried over.
    auto picture = [&](bool marks, bool printMode) {
      TViewer v;
      UsePlainRealFonts(v);
      if (marks) v.Options |= rvoShowSpecialCharacters;
      c.Fill(*v.RVData);
      v.Format();
      QImage image = White(200, 40);
      tavrino::rv::TCanvas canvas(&image);
      v.RVData->PaintTo(canvas, QRect(), false, false, false, printMode, true, 0, 0, 0, v.ItemCount() - 1);
      return image;
    };
    const QImage printed = picture(true, true);
    // The picture is saved before the checks, so it is there to look at even when one of them
    // fails.
    printed.save(OutputPath(QStringLiteral("viewer_print_no_marks_%1.png").arg(QLatin1String(c.Name))));
    // Guards the comparison below: if the marks were not drawn on the screen either, equal print
    // pictures would prove nothing.
    ASSERT_NE(picture(true, false), picture(false, false)) << "the screen shows the mark";
    EXPECT_EQ(printed, picture(false, true));
  }
}

TEST(ViewerPaint, AnActiveFloatShowsItsAnchorAndTheConnectingLine) {
  TViewer v;
  v.StyleSheet->FloatingLineColor = clRed;
  v.RVData->AddNL("text before", 0, 0);
  // rvvaRight makes the item a float: its box stands at the right side, while its draw item keeps
  // an anchor place in the text at Left and Top.
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 40, 30, rvvaRight), false);
  v.Format();
  const int floatNo = FloatDrawItemNo(v);
  ASSERT_GE(floatNo, 0);
  // Points into the current layout. It is used for the second paint as well, which is fine as long
  // as no Format comes in between.
  const auto* f = static_cast<TRVFloatingDrawLineInfo*>((*v.RVData->DrawItems)[floatNo]);
  auto redPixels = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == ToQColor(clRed);
    return n;
  };
  EXPECT_EQ(redPixels(PaintDoc(v)), 0) << "an inactive float without marks has no lines";
  // Setting the field directly makes the float active without a click. The text and the layout
  // stay the same, so the red pixels that appear come from the active state alone.
  v.RVData->FActiveItem = v.RVData->GetItem(1);
  const QImage image = PaintDoc(v);
  EXPECT_EQ(image.pixelColor(f->Left, f->Top), ToQColor(clRed)) << "the anchor line";
  // More than a few red pixels means that more than the probed anchor point was drawn.
  EXPECT_GT(redPixels(image), 5);
  image.save(OutputPath("viewer_floats_fake.png"));
}

// Measures like an ordinary fixed-size item, so Format succeeds and the exception first arises
// while painting.
class TThrowingItem : public TFixedSizeItem {
 public:
  using TFixedSizeItem::TFixedSizeItem;
  void Paint(int, int, tavrino::rv::TCanvas&, TRVItemDrawStates, const TRVDrawLineInfo&, TCustomRVData*) override {
    throw std::runtime_error("broken picture");
  }
};

TEST(ViewerPaint, APaintThatRaisesShowsErrorAndTheMessageInRedAtTheTopLeft) {
  TViewer v;
  v.RVData->AddItemR({}, std::make_unique<TThrowingItem>(v.RVData.get(), 20, 20));
  v.Format();
  QImage image = White(200, 100);
  {
    tavrino::rv::TCanvas canvas(&image);
    v.Paint(canvas, QRect(0, 0, 200, 100));
  }
  EXPECT_EQ(v.RVData->LastPaintError, "broken picture");
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 150; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Smoothed glyph edges are not pure red, so anything clearly red counts. The scanned area is
      // 150 x 16 px at the top left, where the message must begin.
      red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }
  EXPECT_GT(red, 20) << "\"Error:broken picture\" in red";
  image.save(OutputPath("viewer_error.png"));
}

// Image list markers show their image; once the image list is destroyed every level of every list style
// that showed it forgets it, and the document paints on without reading the freed list.
TEST(ViewerPaint, AnImageListDestroyedUnderItsMarkersIsForgottenByEveryLevel) {
  TViewer v;
  // Held by a pointer so that the test can destroy the list at a chosen moment. The levels do not
  // own it: they are given a plain pointer and must drop it when the list goes.
  auto images = std::make_unique<TCustomImageList>(10, 10);
  QImage red(10, 10, QImage::Format_ARGB32);
  red.fill(Qt::red);
  images->Add(red);
  TRVListInfos& lists = v.StyleSheet->ListStyles();
  for (int i = 0; i < 2; ++i) {
    TRVListLevel& level = *lists.Add()->Levels.Add();
    level.ListType = rvlstImageList;
    level.SetImageList(images.get());
  }
  // A copy made by merging styles, and a level copied into a list style of its own.
  TRVListInfo outside;
  // Assign copies the image list reference along with the other properties. The indent of 30 then
  // makes this style unlike the two in the sheet, so FindSuchStyle finds no match and adds it as
  // number 2.
  outside.Levels.Add()->Assign(*lists.Items(0)->Levels.Items(0));
  outside.Levels.Items(0)->LeftIndent = 30;
  ASSERT_EQ(lists.FindSuchStyle(outside, true), 2);
  for (int listNo = 0; listNo < 3; ++listNo) {
    // With item number -1 the marker goes to the end of the document, and the text added next with
    // paragraph -1 continues the marker's paragraph. This gives one marker for each of the three
    // list styles.
    v.SetListMarkerInfo(-1, listNo, 0, 1, 0, false);
    v.AddNL(QStringLiteral("item %1").arg(listNo), 0, -1);
  }
  v.Format();
  // Grabs the viewport, so the picture comes from the control's normal painting. Each marker image
  // is 10 x 10 of pure red, hence 100 pixels for each marker drawn.
  const auto redPixels = [&v] {
    const QImage picture = v.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, y) == QColor(Qt::red);
    return count;
  };
  const QImage before = v.viewport()->grab().toImage();
  EXPECT_EQ(redPixels(), 3 * 100) << "three markers";
  // From here on a level that still held the pointer would read freed memory in Format or in
  // painting. The picture "before" was therefore taken while the list was alive.
  images.reset();
  for (int i = 0; i < lists.Count(); ++i) EXPECT_EQ(lists.Items(i)->Levels.Items(0)->ImageList(), nullptr) << i;
  // The markers were laid out for images that no longer exist, so the document is formatted again
  // before it is painted.
  v.Format();
  EXPECT_EQ(redPixels(), 0);
  QImage both(before.width() * 2 + 6, before.height(), QImage::Format_RGB32);
  both.fill(Qt::gray);
  {
    // The inner block ends the painter before the image it paints on is saved.
    QPainter painter(&both);
    painter.drawImage(0, 0, before);
    painter.drawImage(before.width() + 6, 0, v.viewport()->grab().toImage());
  }
  both.save(OutputPath("viewer_image_list_freed.png"));

  // A style sheet destroyed first is not told by the list it used.
  auto later = std::make_unique<TCustomImageList>(4, 4);
  {
    TRVStyle sheet;
    sheet.ListStyles().Add()->Levels.Add()->SetImageList(later.get());
  }
  // No expectation follows: the step passes when destroying the list leaves alone the level that
  // was destroyed with its sheet. This is the reverse order of destruction to the one above.
  later.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

TEST(ViewerSelection, AnEndRightAfterADrawItemBoundaryOnOneLineIsEmptyAcrossALineStartItIsNot) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddNL("cd", 1, -1);  // the same line, another style
  v.RVData->AddNL("ef", 0, 0);
  v.Format();
  ASSERT_EQ(v.RVData->DrawItems->Count(), 3);
  TDaruZadeRVData& d = *v.RVData;
  // The fields hold draw item numbers and offsets and are set directly, so the selection takes
  // exactly this form. It runs from behind 'b' (0, 3) to before 'c' (1, 1): two ways to name one
  // place on one line, so nothing is selected.
  d.FSelStartNo = 0, d.FSelStartOffs = 3, d.FSelEndNo = 1, d.FSelEndOffs = 1;
  EXPECT_FALSE(d.SelectionExists(false, false));
  EXPECT_EQ(d.FSelStartNo, 0) << "kept without AllowReset";
  // With the first argument true an empty selection is also cleared, which the start number -1
  // shows. The call before it must leave the fields as they are.
  EXPECT_FALSE(d.SelectionExists(true, false));
  EXPECT_EQ(d.FSelStartNo, -1) << "reset";
  // From behind 'd' (1, 3) to before 'e' (2, 1). No character lies between them either, but the
  // line break does, so the selection exists.
  d.FSelStartNo = 1, d.FSelStartOffs = 3, d.FSelEndNo = 2, d.FSelEndOffs = 1;
  EXPECT_TRUE(d.SelectionExists(true, false)) << "the end begins a line";
}

// "first", then a numbered paragraph: its marker is item 1, its text "item" item 2.
void AddNumberedParagraph(TViewer& v) {
  // The marker below refers to list style 0, so the sheet must have no list styles before this
  // call.
  TRVListLevel* level = v.StyleSheet->ListStyles().Add()->Levels.Add();
  level->ListType = rvlstDecimal;
  level->FormatString = QStringLiteral("%0:s.");
  v.RVData->AddNL("first", 0, 0);
  v.RVData->AddNL("item", 0, 0);
  // Inserts the marker before item 1 and pushes the text "item" to number 2. Format comes
  // afterwards, so that the marker gets a draw item.
  ASSERT_EQ(v.RVData->SetListMarkerInfo(1, 0, 0, 1, 0, false), 1);
  v.Format();
  ASSERT_EQ(v.RVData->GetItemStyle(1), rvsListMarker);
}

TEST(ViewerSelection, AnEndOnAListMarkerMovesToTheStartOfItsParagraphText) {
  TViewer v;
  AddNumberedParagraph(v);
  // The end lies before the marker, at item 1 offset 0. A marker holds no selectable text, so the
  // end is moved to (2, 1), before the first letter of "item".
  v.RVData->SetSelectionBounds(0, 2, 1, 0);
  int s = 0, so = 0, e = 0, eo = 0;
  v.RVData->GetSelectionBounds(s, so, e, eo, false);
  EXPECT_EQ((std::vector<int>{s, so, e, eo}), (std::vector<int>{0, 2, 2, 1}));
}

TEST(ViewerSelection, WordModeDragSnapsToWholeWordsAndComingBackRestoresTheAnchor) {
  TViewer v;
  v.StyleSheet->SelectionMode = rvsmWord;
  v.RVData->AddNL("hello big world", 0, 0);
  v.Format();
  TDaruZadeRVData& d = *v.RVData;
  // Gives an x one pixel inside the character at a 1-based offset: xOf(3) is 5 + 16 + 1 = 22.
  auto xOf = [](int offs) { return 5 + (offs - 1) * 8 + 1; };
  // Stands in for a mouse press at offset 3: the anchor and the end are equal and the state says
  // that a selection is being made. StartMouseSelection needs this before the drag can be
  // extended.
  d.FSelStartNo = d.FSelEndNo = 0;
  d.FSelStartOffs = d.FSelEndOffs = 3;
  d.State |= rvstMakingSelection;
  d.StartMouseSelection(false, false, xOf(3), 10);
  // x = 70 falls on the 'g' of "big", which covers offsets 7..10. The drag has left the first
  // word, so the start snaps back to 1 and the end goes forward to 10.
  EXPECT_TRUE(d.ExtendSelectionTo(xOf(9), 10));  // inside "big"
  EXPECT_EQ(d.FSelStartOffs, 1) << "hello whole";
  EXPECT_EQ(d.FSelEndOffs, 10) << "big whole";
  // Both ends are now inside "hello", so characters count again: the anchor is 3 as pressed, not
  // the snapped 1, and the end 2 lies before it, which makes a backward selection.
  d.ExtendSelectionTo(xOf(2), 10);  // back into hello
  EXPECT_EQ(d.FSelStartOffs, 3) << "the anchor returns";
  EXPECT_EQ(d.FSelEndOffs, 2);
}

TEST(ViewerSelection, ParagraphModeSelectsWholeParagraphsOnceTheDragLeavesOne) {
  TViewer v;
  v.StyleSheet->SelectionMode = rvsmParagraph;
  v.RVData->AddNL("abc", 0, 0);
  v.RVData->AddNL("defg", 0, 0);
  v.Format();
  TDaruZadeRVData& d = *v.RVData;
  d.FSelStartNo = d.FSelEndNo = 0;
  d.FSelStartOffs = d.FSelEndOffs = 2;
  d.State |= rvstMakingSelection;
  d.StartMouseSelection(false, false, 0, 0);
  // x = 21 is the boundary behind "ab", offset 3. While the drag stays in the paragraph where it
  // began, the selection is not widened.
  d.ExtendSelectionTo(5 + 2 * 8, 10);  // inside "abc": characters
  EXPECT_EQ((std::vector<int>{d.FSelStartNo, d.FSelStartOffs, d.FSelEndNo, d.FSelEndOffs}),
            (std::vector<int>{0, 2, 0, 3}));
  d.ExtendSelectionTo(5 + 8, 20);  // into "defg"
  EXPECT_EQ((std::vector<int>{d.FSelStartNo, d.FSelStartOffs, d.FSelEndNo, d.FSelEndOffs}),
            (std::vector<int>{0, 1, 1, 5}));
}

TEST(ViewerSelection, ASinglePictureIsFoundWithTheEmptyTextEndsAroundIt) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddItemR({}, OnSameLine(std::make_unique<TFixedSizeItem>(v.RVData.get(), 10, 10)), false);
  v.RVData->AddNL("cd", 0, -1);
  ASSERT_EQ(v.RVData->GetItem(2)->SameAsPrev(), true);
  v.Format();
  // The start stands behind 'b' and the end before 'c', so both text ends hold no characters and
  // the picture between them is the only thing selected.
  v.RVData->SetSelectionBounds(0, 3, 2, 1);
  TCustomRVFormattedData* data = nullptr;
  int itemNo = -1;
  ASSERT_TRUE(v.RVData->GetSingleSelectedItem(data, itemNo));
  EXPECT_EQ(itemNo, 1);
  v.RVData->SetSelectionBounds(0, 2, 2, 1);
  EXPECT_FALSE(v.RVData->GetSingleSelectedItem(data, itemNo)) << "'b' is selected too";
}

TEST(ViewerSelection, DeleteParasDropsAFocusInsideAndShiftsOneAfter) {
  struct Case {
    int focused, expected;
  };
  // Paragraph 1 of three is deleted. A focus on it is lost (-1), a focus on item 2 follows its
  // item down to 1, and one on item 0 before the deleted part stays.
  for (const Case c : {Case{1, -1}, Case{2, 1}, Case{0, 0}}) {
    TViewer v;
    for (const char* s : {"one", "two", "three"}) v.RVData->AddNL(s, 0, 0);
    v.Format();
    v.RVData->FocusedItemNo = c.focused;
    v.RVData->DeleteParas(1, 1);
    EXPECT_EQ(v.RVData->FocusedItemNo, c.expected) << c.focused;
    ASSERT_EQ(v.RVData->ItemCount(), 2);
    // The draw items left must carry the new item numbers without a whole Format: "three" was item
    // 2 and is now 1.
    EXPECT_EQ((*v.RVData->DrawItems)[1]->ItemNo, 1);
  }
}

// Whole paragraphs deleted, the paragraphs around them are laid out again to their last line: the layout left is
// the one a fresh layout gives, whichever paragraph wraps or starts or ends with hidden text.
TEST(ViewerSelection, DeleteParasLeavesTheLayoutAFreshOneGives) {
  // Writes the layout as text, the document width first and then the place and size of each draw
  // item, so a failed comparison shows the numbers that differ.
  auto laidOut = [](TCustomRVFormattedData& d) {
    std::string s = "width " + std::to_string(d.DocumentWidth) + ":";
    for (int i = 0; i < d.DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* dli = (*d.DrawItems)[i];
      for (int v : {dli->ItemNo, dli->Left, dli->Top, dli->Width, dli->Height}) s += " " + std::to_string(v);
      s += ";";
    }
    return s;
  };
  enum : uint8_t { Plain, HiddenStart, HiddenEnd };
  struct Case {
    int first, last;
    uint8_t second;  // how the wrapped second paragraph is made
  };
  // first and last are item numbers. {0, 3} deletes the whole plain document. With HiddenStart,
  // items 1 and 2 are the hidden and the shown part of one paragraph, so naming either one must
  // delete both.
  const Case cases[] = {{0, 0, Plain},       {3, 3, Plain},       {0, 3, Plain},       {1, 2, Plain},
                        {2, 3, Plain},       {0, 0, HiddenStart}, {1, 1, HiddenStart}, {2, 2, HiddenStart},
                        {0, 0, HiddenEnd},   {3, 3, HiddenEnd},   {1, 1, HiddenEnd}};
  const QString wrapped = QStringLiteral("two two two two two two two two two");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " kind " << int(c.second));
    TViewer v;
    v.StyleSheet->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
    v.RVData->AddNL("one", 0, 0);
    if (c.second == HiddenStart) v.RVData->AddNL("h", 1, 0);
    // When the hidden item has already opened the paragraph, the wrapped text goes on in it (-1);
    // otherwise it opens paragraph style 0 itself.
    v.RVData->AddNL(wrapped, 0, c.second == HiddenStart ? -1 : 0);
    if (c.second == HiddenEnd) v.RVData->AddNL("h", 1, -1);
    v.RVData->AddNL("three", 0, 0);
    v.RVData->AddNL("four", 0, 0);
    v.Format();
    ASSERT_GT(v.RVData->DrawItems->Count(), 4) << "the second paragraph wraps";
    v.RVData->DeleteParas(c.first, c.last);
    // Must be taken before the Format below, which replaces the partial layout it is compared
    // with.
    const std::string partial = laidOut(*v.RVData);
    v.Format();
    EXPECT_EQ(partial, laidOut(*v.RVData));
  }
}

TEST(ViewerSelection, ASelectionSavedAsRVFReadsBackAsExactlyTheSelectedCharacters) {
  TViewer v;
  v.RVData->AddNL("hello world", 0, 0);
  v.RVData->AddNL("second", 0, 0);
  v.Format();
  // Offsets 3 to 8 cover the third to the seventh character of "hello world", which is "llo w".
  v.RVData->SetSelectionBounds(0, 3, 0, 8);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveRVFToStream(buffer, true));
  TViewer target;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(target.LoadRVFFromStream(in));
  ASSERT_EQ(target.ItemCount(), 1);
  EXPECT_EQ(target.RVData->GetItemText(0), "llo w");
  // The selected text comes as UTF-16 bytes: five characters of two bytes make the length 10.
  EXPECT_EQ(v.RVData->GetSelTextR(true), QByteArray(reinterpret_cast<const char*>(u"llo w"), 10));
  QByteArray rtf;
  QBuffer rtfBuffer(&rtf);
  rtfBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.RVData->SaveRTFToStream(rtfBuffer, QString(), true, 0, tavrino::clWhite, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, true, false));
  EXPECT_TRUE(rtf.contains("llo w"));
  EXPECT_FALSE(rtf.contains("hello")) << "only the selection";
  EXPECT_FALSE(rtf.contains("second"));
}

TEST(ViewerSelection, TheWordUnderAPointAndAControlAreSelectedWhole) {
  TViewer v;
  v.RVData->AddNL("hello world", 0, 0);
  // The test keeps this pointer only to find the control in the document again; it does not delete
  // it.
  auto* edit = new QLineEdit;
  v.RVData->AddControlEx("", edit, 0, rvvaBaseline);
  v.Format();
  auto bounds = [&] {
    int s = 0, so = 0, e = 0, eo = 0;
    v.RVData->GetSelectionBounds(s, so, e, eo, true);
    return std::vector<int>{s, so, e, eo};
  };
  // x = 70 lies on the 'r' of "world". The word covers the characters 7 to 11, so its end offset
  // is 12.
  v.RVData->SelectWordAt(5 + 8 * 8 + 1, 10);  // inside "world"
  EXPECT_EQ(bounds(), (std::vector<int>{0, 7, 0, 12}));
  ASSERT_TRUE(v.RVData->SelectControl(edit));
  EXPECT_EQ(bounds(), (std::vector<int>{1, 0, 1, 1}));
  // This control was never added to the document, so there is no item to select.
  QLineEdit other;
  EXPECT_FALSE(v.RVData->SelectControl(&other));
}

// A point on a delimiter has no word under it: the selection is the empty place at that character, not the
// start of the word before it.
TEST(ViewerSelection, SelectingTheWordAtADelimiterLeavesTheEmptyPlaceThere) {
  TViewer v;
  v.RVData->AddNL("one two, three", 0, 0);
  v.Format();
  const struct {
    const char* what;
    int ch;  // 0-based character under the point
    // The point for character ch is 5 + 8 * ch + 2, in the left half of its cell. For the comma,
    // ch = 7, the place is offset 8, which is also the end of "two"; the result must still be 8..8
    // and not the word's 5..8.
    std::vector<int> expected;
  } cases[] = {
      {"a word", 5, {0, 5, 0, 8}},
      {"the space after a word", 3, {0, 4, 0, 4}},
      {"the comma right after a word", 7, {0, 8, 0, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the result of the case before, so an expected empty place cannot come from an old
    // selection.
    v.RVData->Deselect(nullptr, false);
    v.RVData->SelectWordAt(5 + 8 * c.ch + 2, 10);
    int s = 0, so = 0, e = 0, eo = 0;
    v.RVData->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ((std::vector<int>{s, so, e, eo}), c.expected);
  }
}

TEST(ViewerSelection, JoiningTwoItemsKeepsOneWithBothTexts) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddNL("cd", 0, -1);
  // Joining works on the items alone, so no Format is needed here.
  v.RVData->JoinWithNextItem(0);
  ASSERT_EQ(v.ItemCount(), 1);
  EXPECT_EQ(v.RVData->GetItemText(0), "abcd");
  // An 8-bit item is dropped for a following UTF-16 one, which takes its place in the paragraph.
  TViewer w;
  w.RVData->AddNL("first", 0, 0);
  w.RVData->AddNL("", 0, 0);
  w.RVData->AddNL("text", 0, -1);
  // Taking the flag away turns the empty item into an 8-bit one, so the two neighbours have
  // different encodings and their texts cannot simply be put together.
  w.RVData->GetItem(1)->ItemOptions &= ~rvioUnicode;
  w.RVData->JoinWithNextItem(1);
  ASSERT_EQ(w.ItemCount(), 2);
  EXPECT_EQ(w.RVData->GetItemText(1), "text");
  EXPECT_FALSE(w.RVData->GetItem(1)->SameAsPrev()) << "it starts the paragraph as the dropped item did";
}

TEST(ViewerSelection, NormalizingJoinsItemsOfOneParagraphAndKeepsAPictureAfterAnEmptyText) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  v.RVData->AddNL("cd", 0, -1);
  v.RVData->AddNL("", 0, -1);
  v.RVData->AddItemR({}, OnSameLine(std::make_unique<TFixedSizeItem>(v.RVData.get(), 10, 10)), false);
  v.RVData->AddNL("ef", 0, 0);
  v.RVData->AddNL("gh", 1, -1);
  // Six items become four: "ab" and "cd" join, the empty text before the picture goes, and "ef"
  // and "gh" stay apart from their neighbours.
  v.RVData->Normalize();
  ASSERT_EQ(v.ItemCount(), 4);
  EXPECT_EQ(v.RVData->GetItemText(0), "abcd");
  EXPECT_EQ(v.RVData->GetItemStyle(1), rvsPicture) << "the empty text went, the picture stays";
  EXPECT_EQ(v.RVData->GetItemText(2), "ef") << "another paragraph";
  EXPECT_EQ(v.RVData->GetItemText(3), "gh") << "another style";
  // A single item has no neighbour to join with and must come through unchanged.
  TViewer one;
  one.RVData->AddNL("only", 0, 0);
  one.RVData->Normalize();
  EXPECT_EQ(one.ItemCount(), 1);
}

TEST(ViewerSelection, ClearingDeselectsWithTheEventAndForgetsTheFocusedItem) {
  TViewer v;
  v.RVData->AddNL("hello", 0, 0);
  v.RVData->AddNL("world", 0, 0);
  v.Format();
  v.RVData->SetSelectionBounds(0, 2, 1, 3);
  v.RVData->FocusedItemNo = 1;
  int selects = 0;
  // Counts the event: clearing a document with a selection must raise it exactly once.
  v.OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  v.Clear();
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(v.RVData->FocusedItemNo, -1);
  EXPECT_FALSE(v.RVData->SelectionExists(false, true));
}

TEST(ViewerSelection, AnItemHoldingTheMouseGetsItsFirstDrawItemsPlace) {
  TViewer v;
  v.RVData->AddNL("text", 0, 0);
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 20, 10));
  v.Format();
  TCustomRVItemInfo* item = v.RVData->GetItem(1);
  int left = -1, top = -1;
  // left and top are filled by the call with the place of the item's first draw item, so that the
  // item can work out mouse positions relative to itself.
  v.RVData->SetMouseCapture(item, left, top);
  EXPECT_EQ(v.RVData->FCaptureMouseItem, item);
  EXPECT_EQ(left, (*v.RVData->DrawItems)[1]->Left);
  EXPECT_EQ(top, (*v.RVData->DrawItems)[1]->Top);
  v.RVData->ReleaseMouseCapture(v.RVData->GetItem(0));
  EXPECT_EQ(v.RVData->FCaptureMouseItem, item) << "only its holder releases it";
  v.RVData->ReleaseMouseCapture(item);
  EXPECT_EQ(v.RVData->FCaptureMouseItem, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Hit testing

TEST(ViewerHitTest, PointsFindTheirDrawItemAndOffset) {
  TViewer v;
  v.StyleSheet->ParaStyles().Add();
  v.StyleSheet->ParaStyles().Items(1)->BiDiMode = rvbdRightToLeft;
  v.RVData->AddNL("abcd", 0, 0);                                                        // line 5..18
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 20, 13));     // 18..31
  v.RVData->AddNL("abcd", 0, 1);                                                        // RTL, 31..44
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 20, 13));     // 44..57
  // AddItemR gave the item its default paragraph; it is moved to the right-to-left style before
  // Format so that its two halves swap meaning.
  v.RVData->GetItem(3)->ParaNo = 1;
  v.Format();
  const TRVDrawLines& d = *v.RVData->DrawItems;
  ASSERT_EQ(d.Count(), 4);
  const int rtlLeft = d[2]->Left, picLeft = d[3]->Left;
  struct Case {
    const char* name;
    int x, y;
    bool strict;
    int no, offs;
  };
  // In the first line 'b' has the cell 13..21, so x = 17 is its middle and goes to the left
  // boundary, offset 2. In the right-to-left line the carets stand at 9 and 17, and their middle
  // 13 goes to the right one, offset 3. A picture gives 0 and 1 for its halves, swapped in the
  // right-to-left paragraph.
  const Case cases[] = {
      {"above the first line", 5 + 8 + 1, -50, false, 0, 2},
      {"below the last line", picLeft + 1, 500, false, 3, 1},
      {"right of a line, not strict", 190, 10, false, 0, 5},
      {"right of a line, strict", 190, 10, true, -1, -1},
      {"LTR midpoint goes left", 5 + 8 + 4, 10, false, 0, 2},
      // Right-to-left text is measured by its placement, whose carets stand at 1, 9, 17, ... px.
      {"RTL midpoint goes right", rtlLeft + 9 + 4, 35, false, 2, 3},
      {"picture left half", 5 + 3, 20, false, 1, 0},
      {"picture right half", 5 + 17, 20, false, 1, 1},
      {"RTL picture left half", picLeft + 3, 48, false, 3, 1},
      {"RTL picture right half", picLeft + 17, 48, false, 3, 0},
  };
  for (const Case& c : cases) {
    // The start value -2 differs from the -1 for "nothing found", so outputs left untouched are
    // noticed.
    int no = -2, offs = -2;
    v.RVData->FindDrawItemForSel(c.x, c.y, no, offs, c.strict);
    EXPECT_EQ(no, c.no) << c.name;
    EXPECT_EQ(offs, c.offs) << c.name;
  }
}

// Text of a style sheet with a resolution of its own for text, laid out at that resolution, is hit at the
// character boundaries it was laid out with: a point just right of the k-th "m" gives offset k + 1.
TEST(ViewerHitTest, TextOfACustomResolutionIsHitWhereItWasLaidOut) {
  TViewer v;
  UseRealFontOfItsOwnResolution(v);
  v.RVData->AddNL("mmmmmmmm", 0, 0);
  v.Format();
  const TRVDrawLineInfo* line = (*v.RVData->DrawItems)[0];
  const int advance = line->Width / 8;
  ASSERT_GT(advance, 20) << "laid out at 192 ppi";
  // An error in the advance would grow with k: had the hit test measured at a lower resolution
  // than the layout, the later characters would be missed by more than one place.
  for (const int k : {1, 3, 6}) {
    int no = -1, offs = -1;
    v.RVData->FindDrawItemForSel(line->Left + k * advance + 2, line->Top + 2, no, offs, false);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(offs, k + 1) << k;
  }
}

TEST(ViewerHitTest, AListMarkerGivesTheStartOfItsParagraphsFirstItem) {
  TViewer v;
  AddNumberedParagraph(v);
  int markerNo = -1;
  // Items and draw items are counted separately, since a wrapped text has several draw items, so
  // the number has to be looked up.
  v.RVData->Item2FirstDrawItem(1, markerNo);
  const TRVDrawLineInfo* marker = (*v.RVData->DrawItems)[markerNo];
  int no = -1, offs = -1;
  v.RVData->FindDrawItemForSel(marker->Left + 1, marker->Top + 2, no, offs, false);
  EXPECT_EQ(no, markerNo + 1);
  EXPECT_EQ(offs, 1);
}

TEST(ViewerHitTest, AFloatRectangleAnswersOffsetOneUnlessFloatsAreIgnored) {
  TViewer v;
  v.RVData->AddNL("text", 0, 0);
  v.RVData->AddItemR({}, std::make_unique<TFixedSizeItem>(v.RVData.get(), 40, 30, rvvaRight), false);
  v.RVData->AddNL("more", 0, 0);
  v.Format();
  const int floatNo = FloatDrawItemNo(v);
  ASSERT_GE(floatNo, 0);
  const auto* f = static_cast<TRVFloatingDrawLineInfo*>((*v.RVData->DrawItems)[floatNo]);
  int no = -1, offs = -1;
  // The point is taken from the float's own rectangle and not from its anchor at Left and Top.
  // With the last argument true, below, the same point is answered from the lines instead.
  v.RVData->FindDrawItemForSel(f->FloatLeft + 5, f->FloatTop + 20, no, offs, false);
  EXPECT_EQ(no, floatNo);
  EXPECT_EQ(offs, 1);
  v.RVData->FindDrawItemForSel(f->FloatLeft + 5, f->FloatTop + 20, no, offs, false, true);
  EXPECT_NE(no, floatNo);
}

TEST(ViewerHitTest, TheWordBeforeASpaceIsEmptyAfterItAndAtTheEndTheSecondWord) {
  TViewer v;
  v.RVData->AddNL("hello world", 0, 0);
  v.Format();
  // The space has the cell 45..53. x = 46 is nearest to offset 6 and gives no word, x = 54 is on
  // the 'w', and x = 92 is in the right half of the last letter 85..93, so it means the end,
  // offset 12.
  struct Case {
    int x;
    const char* word;
  };
  // Item offsets 6 (before the space), 7 (after it), 12 (the end).
  for (const Case c : {Case{5 + 5 * 8 + 1, ""}, Case{5 + 6 * 8 + 1, "world"}, Case{5 + 11 * 8 - 1, "world"}}) {
    TRVRawByteString word;
    int styleNo = 0, itemNo = -1, offs = 0;
    TCustomRVFormattedData* data = nullptr;
    ASSERT_TRUE(v.RVData->FindWordAtR_(word, c.x, 10, styleNo, itemNo, offs, data, false));
    EXPECT_EQ(RawUnicodeToString(word), QString::fromUtf8(c.word)) << c.x;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Partial formatting

struct TDrawItemRow {
  int Left, Top, Width, Height, ItemNo, Offs, Length;
  bool operator==(const TDrawItemRow&) const = default;
};

std::vector<TDrawItemRow> Rows(TCustomRVFormattedData& d) {
  std::vector<TDrawItemRow> rows;
  for (int i = 0; i < d.DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* r = (*d.DrawItems)[i];
    rows.push_back({r->Left, r->Top, r->Width, r->Height, r->ItemNo, r->Offs, r->Length});
  }
  return rows;
}

void AppendText(TCustomRVData& data, int itemNo, const QString& s) {
  // Changes the item's text only. The draw items still describe the old text until FormatParas or
  // Format runs.
  data.SetItemTextW(itemNo, data.GetItemTextW(itemNo) + s);
}

TEST(ViewerPartialFormat, ACharacterOfUnchangedHeightMovesNothingAndInvalidatesItsBand) {
  TViewer v;
  for (const char* s : {"first", "second", "third"}) v.RVData->AddNL(s, 0, 0);
  v.Format();
  const auto before = Rows(*v.RVData);
  AppendText(*v.RVData, 1, "x");
  // The arguments are the first and last draw item of the edited part as they stand in the old
  // layout, and the change in the number of items, here 0.
  v.RVData->FormatParas(1, 1, 0);
  const auto after = Rows(*v.RVData);
  EXPECT_EQ(after[2], before[2]) << "later draw item unmoved";
  EXPECT_EQ(after[1].Length, 7);
  // The paragraph is 18..31: the band reaches 10 px beyond it.
  EXPECT_EQ(v.RVData->LastPartialBand.top(), 18 - 10);
  EXPECT_EQ(v.RVData->LastPartialBand.bottom(), 31 + 10);
  EXPECT_EQ(after, Rows(*v.RVData));
  v.Format();
  EXPECT_EQ(after, Rows(*v.RVData)) << "equals a whole Format";
}

TEST(ViewerPartialFormat, AParagraphOneLineTallerMovesEverythingAfterItByThatLine) {
  TViewer v;
  for (const char* s : {"first", "second", "third", "fourth"}) v.RVData->AddNL(s, 0, 0);
  v.Format();
  const auto before = Rows(*v.RVData);
  const int height = v.RVData->DocumentHeight;
  AppendText(*v.RVData, 1, " and a good many more words");
  v.RVData->FormatParas(1, 1, 0);
  const auto after = Rows(*v.RVData);
  ASSERT_EQ(after.size(), before.size() + 1) << "the paragraph wraps";
  // The edited paragraph now has two draw items instead of one, so an old draw item i is found at
  // i + 1, one line of 13 px lower.
  for (size_t i = 2; i < before.size(); ++i) EXPECT_EQ(after[i + 1].Top, before[i].Top + 13) << i;
  EXPECT_EQ(v.RVData->DocumentHeight, height + 13);
  v.Format();
  EXPECT_EQ(after, Rows(*v.RVData)) << "equals a whole Format";
  EXPECT_EQ(v.RVData->DocumentHeight, height + 13);
}

TEST(ViewerPartialFormat, DeletedItemsShiftTheItemNumbersOfLaterDrawItems) {
  TViewer v;
  v.RVData->AddNL("a", 0, 0);
  v.RVData->AddNL("b", 0, 0);
  v.RVData->AddNL("c", 1, -1);
  v.RVData->AddNL("d", 0, -1);
  v.RVData->AddNL("e", 0, 0);
  v.Format();
  int start = -1, end = -1;
  // The draw item range is read before the items are deleted, because afterwards the item numbers
  // no longer match the old layout.
  v.RVData->Item2FirstDrawItem(1, start);
  v.RVData->Item2LastDrawItem(3, end);
  // The qualified call runs the base class version, which removes "c" and "d" from the item list.
  // FormatParas is then told about it with -2, so that later draw items get their numbers lowered:
  // 'e' goes from item 4 to 2.
  v.RVData->TCustomRVData::DeleteItems(2, 2);
  v.RVData->FormatParas(start, end, -2);
  const auto after = Rows(*v.RVData);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].ItemNo, 2) << "'e' was item 4";
  EXPECT_EQ(v.RVData->GetItem(2)->DrawItemNo, 2);
  v.Format();
  EXPECT_EQ(after, Rows(*v.RVData));
}

// Throws while it is measured, as often as the shared counter says. Each throw uses up one count,
// so with 1 the partial layout fails and the whole layout that follows it succeeds.
class TFailingItem : public TFixedSizeItem {
 public:
  TFailingItem(TCustomRVData* rvData, int* failures) : TFixedSizeItem(rvData, 10, 10), FFailures(failures) {}
  int GetWidth(const TRVStyle* style) const override {
    if (*FFailures > 0) {
      --*FFailures;
      throw std::runtime_error("measuring failed");
    }
    return TFixedSizeItem::GetWidth(style);
  }

 private:
  int* FFailures;
};

TEST(ViewerPartialFormat, ParagraphsAFloatStillReachesAreFormattedAgainToo) {
  TViewer v;
  v.RVData->AddNL("one", 0, 0);
  v.RVData->AddItemR({}, OnSameLine(std::make_unique<TFixedSizeItem>(v.RVData.get(), 60, 50, rvvaRight)), false);
  for (const char* s : {"a paragraph beside the float", "another one beside it", "below"}) v.RVData->AddNL(s, 0, 0);
  v.Format();
  int firstOfThird = -1;
  v.RVData->Item2FirstDrawItem(3, firstOfThird);
  // Makes sure the case is the intended one: the float is 50 px high and must still narrow a
  // paragraph that is not the edited one.
  ASSERT_TRUE((*v.RVData->DrawItems)[firstOfThird]->FloatingAboveUsed) << "the float reaches the third paragraph";
  // The first paragraph grows by a line: the paragraphs below move down along the float and wrap differently.
  AppendText(*v.RVData, 0, " and more words");
  // Only the first draw item is named as changed. The layout has to find out by itself that the
  // paragraphs beside the float need new line breaks as well.
  v.RVData->FormatParas(0, 0, 0);
  const auto partial = Rows(*v.RVData);
  const int height = v.RVData->DocumentHeight;
  v.Format();
  EXPECT_EQ(partial, Rows(*v.RVData)) << "equals a whole Format";
  EXPECT_EQ(height, v.RVData->DocumentHeight);
}

// A document whose last paragraph goes on in the next part (a cell continued on the next page) justifies that
// paragraph's last line too; laying out that paragraph again after an edit must keep it so.
TEST(ViewerPartialFormat, AnEditedParagraphThatGoesOnElsewhereKeepsItsLastLineJustified) {
  TViewer v;
  TParaInfo* justified = v.StyleSheet->ParaStyles().Add();
  justified->Alignment = rvaJustify;
  const int paraNo = v.StyleSheet->ParaStyles().Count() - 1;
  v.RVData->AddNL("first", 0, paraNo);
  v.RVData->AddNL("a paragraph of words that wraps on to more lines", 0, paraNo);
  // The flag marks the document's last paragraph as one that goes on elsewhere. It is set before
  // the first Format, so both layouts compared have it.
  v.RVData->State |= rvstLastParaAborted;
  v.Format();
  int start = -1, end = -1;
  v.RVData->Item2FirstDrawItem(1, start);
  v.RVData->Item2LastDrawItem(1, end);
  AppendText(*v.RVData, 1, " and so on");
  v.RVData->FormatParas(start, end, 0);
  const auto partial = Rows(*v.RVData);
  v.Format();
  EXPECT_EQ(partial, Rows(*v.RVData)) << "equals a whole Format";
}

// A paragraph whose first item is hidden text begins at its first shown item. An edit in the paragraph above it
// lays out that hidden item too: the space after the edited paragraph is its own, not the hidden paragraph's,
// so the paragraphs below stand where a whole layout puts them.
TEST(ViewerPartialFormat, AParagraphThatBeginsWithHiddenTextKeepsItsPlaceAfterAnEditAbove) {
  struct Item {
    const char* text;
    bool hidden;
    int paraNo;  // -1: goes on in the paragraph before
  };
  // Item 1 is the edited "second" in each document. They differ in what follows it: one hidden
  // item that opens a paragraph, two of them in a row, and hidden text that ends the document.
  const std::vector<std::vector<Item>> docs = {
      {{"first", false, 1}, {"second", false, 0}, {"h", true, 1}, {"third", false, -1}, {"fourth", false, 2}},
      {{"first", false, 1}, {"second", false, 1}, {"h", true, 2}, {"h2", true, 1}, {"third", false, -1}},
      {{"first", false, 2}, {"second", false, 1}, {"h", true, 2}},
  };
  for (size_t k = 0; k < docs.size(); ++k) {
    SCOPED_TRACE(k);
    TViewer v;
    TParaInfo* spaced = v.StyleSheet->ParaStyles().Add();
    // Style 1 has the spaces 7 and 11, style 2 has 3 and 5. The four values differ, so a space
    // taken from the wrong paragraph shows as a wrong Top.
    spaced->SetSpaceBefore(7);
    spaced->SetSpaceAfter(11);
    TParaInfo* other = v.StyleSheet->ParaStyles().Add();
    other->SetSpaceBefore(3);
    other->SetSpaceAfter(5);
    v.StyleSheet->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
    for (const Item& item : docs[k]) v.RVData->AddNL(item.text, item.hidden ? 1 : 0, item.paraNo);
    v.Format();
    // "second" wraps on to a second line, then shrinks back to one.
    for (const QString& text : {QStringLiteral("second and a good many more words"), QStringLiteral("x")}) {
      SCOPED_TRACE(text.toStdString());
      // The viewer is used again for the second text, whose partial layout starts from the whole
      // Format that ended the round before.
      v.RVData->SetItemTextW(1, text);
      int start = -1, end = -1;
      v.RVData->Item2FirstDrawItem(1, start);
      v.RVData->Item2LastDrawItem(1, end);
      v.RVData->FormatParas(start, end, 0);
      const auto partial = Rows(*v.RVData);
      const int height = v.RVData->DocumentHeight;
      v.Format();
      EXPECT_EQ(partial, Rows(*v.RVData)) << "equals a whole Format";
      EXPECT_EQ(height, v.RVData->DocumentHeight);
    }
  }
}

TEST(ViewerPartialFormat, AFailureDropsThePartialLayoutAndFormatsTheWholeDocument) {
  TViewer v;
  int failures = 0;
  v.RVData->AddNL("first", 0, 0);
  v.RVData->AddItemR({}, std::make_unique<TFailingItem>(v.RVData.get(), &failures));
  v.RVData->AddNL("third", 0, 0);
  v.Format();
  v.RVData->AddNL("fourth", 0, 0);  // an item the layout does not know yet
  // One failure is enough for the partial layout. The exception still reaches the caller, but the
  // document must by then have been laid out as a whole, with the new "fourth" included.
  failures = 1;
  EXPECT_THROW(v.RVData->FormatParas(1, 1, 0), std::runtime_error);
  const auto after = Rows(*v.RVData);
  v.Format();
  EXPECT_EQ(after, Rows(*v.RVData)) << "no draw item marked for deletion, no stale item number";
  EXPECT_FALSE(v.RVData->State & rvstFormattingPart);
}

// ---------------------------------------------------------------------------------------------------------------
// More painting: right-to-left selections, page breaks, checkpoints and text backgrounds

TEST(ViewerPaint, AHalfSelectedDrawItemOfARightToLeftParagraphIsDrawnWhereItsCharactersStand) {
  // With placement the whole run is drawn again, clipped to the selected characters; when the text cannot
  // be placed they are drawn by widths, as in a paragraph without a direction.
  for (const bool placementFails : {false, true}) {
    TViewer v;
    // Lets the fake interface refuse to place the characters, which leads the painting to the way
    // by widths.
    v.Fake->PlacementFails = placementFails;
    v.StyleSheet->SelColor = v.StyleSheet->InactiveSelColor = clBlue;
    v.StyleSheet->SelTextColor = v.StyleSheet->InactiveSelTextColor = clYellow;
    v.StyleSheet->ParaStyles().Items(0)->BiDiMode = rvbdRightToLeft;
    v.RVData->AddNL("hello", 0, 0);
    v.Format();
    v.RVData->SetSelectionBounds(0, 2, 0, 4);  // "el"
    const QImage image = PaintDoc(v);
    ASSERT_EQ(v.Fake->TextCalls.size(), 2u);
    // Call 0 is the whole run in its normal colours and call 1 is the selected part drawn over it.
    const auto& placed = v.Fake->TextCalls[1];
    const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[0];
    const int x0 = d->Left, baseLine = d->Top + 10;
    EXPECT_EQ(placed.Text, placementFails ? "el" : "hello") << placementFails;
    EXPECT_EQ(placed.X, placementFails ? x0 + 8 : x0);
    EXPECT_EQ(image.pixelColor(x0 + 2, baseLine - 2), ToQColor(clBlack)) << "'h' unselected";
    EXPECT_EQ(image.pixelColor(x0 + 8 + 2, baseLine - 2), ToQColor(clYellow)) << "'e' selected";
    EXPECT_EQ(image.pixelColor(x0 + 8 + 7, baseLine - 2), ToQColor(clBlue));
    // Matters most when the whole "hello" is drawn again: without the clip this 'l' would turn
    // yellow as well.
    EXPECT_EQ(image.pixelColor(x0 + 3 * 8 + 2, baseLine - 2), ToQColor(clBlack)) << "the second 'l' unselected";
  }
}

TEST(ViewerPaint, AHoveredHotPictureShowsItsHotImage) {
  TViewer v;
  TCustomImageList list(4, 4);
  QImage normal(4, 4, QImage::Format_RGB32), hot(4, 4, QImage::Format_RGB32);
  normal.fill(Qt::red);
  hot.fill(Qt::blue);
  list.Add(normal);
  list.Add(hot);
  // Image 0 of the list is the normal picture and image 1 the hot one.
  v.RVData->AddHotspotEx("h", 0, 1, &list, 0);
  v.Format();
  const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[0];
  const QPoint inside(d->Left + 1, d->Top + 1);
  EXPECT_EQ(PaintDoc(v).pixelColor(inside), QColor(Qt::red));
  // The state flag together with the range of draw items, here 0 to 0, says what the mouse is
  // over, so no mouse event is needed.
  v.RVData->State |= rvstDrawHover;
  v.RVData->LastJumpDIMovedAboveFirst = v.RVData->LastJumpDIMovedAboveLast = 0;
  EXPECT_EQ(PaintDoc(v).pixelColor(inside), QColor(Qt::blue)) << "under the mouse";
  EXPECT_EQ(PaintDoc(v, QRect(), false, true).pixelColor(inside), QColor(Qt::red)) << "not when printing";
  // Locals are destroyed in reverse order, so the image list goes before the viewer. Clearing
  // removes the item that uses the list while the list still exists.
  v.RVData->Clear();
}

struct TBreakCall {
  int Y;
  TRVPageBreakType Type;
  bool operator==(const TBreakCall&) const = default;
};
struct TCheckpointCall {
  int X, Y, ItemNo;
  bool RaiseEvent;
  bool operator==(const TCheckpointCall&) const = default;
};

TEST(ViewerPaint, PageBreaksAndCheckpointsShowWhereTheirOptionsAskCheckpointsNotInPrint) {
  TViewer v;
  std::vector<TBreakCall> breaks;
  std::vector<TCheckpointCall> checkpoints;
  v.StyleSheet->OnDrawPageBreak = [&](TRVStyle*, tavrino::rv::TCanvas&, int y, int, TRVPageBreakType type, void*, bool&) {
    breaks.push_back({y, type});
  };
  v.StyleSheet->OnDrawCheckpoint = [&](TRVStyle*, tavrino::rv::TCanvas&, int x, int y, int itemNo, int, bool raiseEvent, void*,
                                       bool&) { checkpoints.push_back({x, y, itemNo, raiseEvent}); };
  v.RVData->AddNL("ab", 0, 0);
  // The checkpoint is added before "cd" and belongs to the next item, number 1. The one added
  // after the last item has no item to belong to and is reported with -1.
  v.RVData->AddNamedCheckpointExTag("second", true, {});
  v.RVData->AddNL("cd", 0, 0);
  v.RVData->GetItem(1)->SetPageBreakBefore(true);
  v.RVData->AddNL("ef", 0, 0);
  v.RVData->AddNamedCheckpointExTag("end", false, {});  // after the last item
  v.Format();
  // A page start at draw item 0 shows nothing; one before "ef" lies on the top of its line.
  v.RVData->FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>(TRVSoftPageBreakList{{0, 1, -1}, {2, 1, -1}});
  v.Options &= ~TRVOptions(rvoShowPageBreaks | rvoShowCheckpoints);
  PaintDoc(v);
  EXPECT_TRUE(breaks.empty());
  EXPECT_TRUE(checkpoints.empty());

  v.Options |= rvoShowPageBreaks | rvoShowCheckpoints;
  // Lines 5..18, 18..31, 31..44; a break is drawn one pixel above its line.
  PaintDoc(v);
  // The soft break before "ef" is at 31 - 1 = 30 and the break before "cd" at 18 - 1 = 17. The
  // soft one is reported first, so the order of the list matters.
  EXPECT_EQ(breaks, (std::vector<TBreakCall>{{30, rvpbSoftPageBreak}, {17, rvpbPageBreak}}));
  EXPECT_EQ(checkpoints, (std::vector<TCheckpointCall>{{5, 18, 1, true},
                                                       {0, v.RVData->DocumentHeight - 5, -1, false}}));
  breaks.clear();
  checkpoints.clear();
  // The clip starts at y = 10 and its top becomes y = 0 on the canvas: 30 turns into 20, 17 into
  // 7, and the checkpoint at 18 into 8.
  PaintDoc(v, QRect(0, 10, 200, 90));
  EXPECT_EQ(breaks, (std::vector<TBreakCall>{{20, rvpbSoftPageBreak}, {7, rvpbPageBreak}})) << "shifted by the clip";
  ASSERT_EQ(checkpoints.size(), 2u);
  EXPECT_EQ(checkpoints[0].Y, 8);
  breaks.clear();
  checkpoints.clear();
  PaintDoc(v, QRect(), false, true);
  EXPECT_EQ(breaks.size(), 2u);
  EXPECT_TRUE(checkpoints.empty()) << "print mode";
}

struct TBackCall {
  QRect Rect;
  bool Hover;
  bool operator==(const TBackCall&) const = default;
};

TEST(ViewerPaint, TextBackgroundsCoverRunsOfOneStyleOrTheWholeLineAndLightAHoveredLink) {
  for (const TRVTextBackgroundKind kind : {rvtbkItems, rvtbkLines}) {
    TViewer v;
    v.StyleSheet->TextBackgroundKind = kind;
    v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
    std::vector<TBackCall> calls;
    v.StyleSheet->OnDrawTextBack = [&](TRVStyle*, tavrino::rv::TCanvas&, int, int left, int top, int width, int height,
                                       TRVTextDrawStates state, bool&) {
      calls.push_back({QRect(left, top, width, height), state.Has(rvtsHover)});
    };
    v.RVData->AddNL("ab", 0, 0);
    v.RVData->AddNL("xy", 0, -1);  // the same style goes on in a second item
    v.RVData->AddNL("cd", 1, -1);
    v.RVData->AddItemR({}, OnSameLine(std::make_unique<TFixedSizeItem>(v.RVData.get(), 10, 30)), false);
    v.RVData->AddNL("ef", 0, 0);
    v.Format();
    v.RVData->State |= rvstDrawHover;
    // Draw item 2 is "cd", the text in the link style. The hover state must reach its background
    // and no other.
    v.RVData->LastJumpDIMovedAboveFirst = v.RVData->LastJumpDIMovedAboveLast = 2;
    PaintDoc(v);
    const TRVDrawLines& d = *v.RVData->DrawItems;
    // The 30 px picture, draw item 3, reaches the top of its line, and the top of the next line,
    // draw item 4, serves as the bottom.
    const int textTop = d[0]->Top, lineTop = d[3]->Top, lineBottom = d[4]->Top;
    ASSERT_GT(textTop, lineTop) << "the picture makes the line taller than its text";
    const int top = kind == rvtbkLines ? lineTop : textTop;
    const int height = kind == rvtbkLines ? lineBottom - lineTop : 13;
    // "ab" and "xy" share a style and get one rectangle of 4 * 8 = 32 px. "cd" follows at 5 + 32 =
    // 37 with 16 px. "ef" is alone on its line, so its height is 13 for both kinds.
    EXPECT_EQ(calls, (std::vector<TBackCall>{{QRect(5, top, 32, height), false},
                                             {QRect(37, top, 16, height), true},
                                             {QRect(5, d[4]->Top, 16, 13), false}}))
        << int(kind);
  }
}

// A hovered link is lit on the screen only: printing draws it, and its text background, as if the mouse were away.
TEST(ViewerPaint, AHoveredLinkIsLitOnTheScreenButNotInPrint) {
  TViewer v;
  v.StyleSheet->TextBackgroundKind = rvtbkItems;
  v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
  std::vector<bool> text, back;
  v.StyleSheet->OnDrawStyleText = [&](TRVStyle*, const QByteArray&, tavrino::rv::TCanvas&, int, int, int, int, int,
                                      int, TRVTextDrawStates state, bool&) { text.push_back(state.Has(rvtsHover)); };
  v.StyleSheet->OnDrawTextBack = [&](TRVStyle*, tavrino::rv::TCanvas&, int, int, int, int, int,
                                     TRVTextDrawStates state, bool&) { back.push_back(state.Has(rvtsHover)); };
  v.RVData->AddNL("link", 1, 0);
  v.Format();
  v.RVData->State |= rvstDrawHover;
  v.RVData->LastJumpDIMovedAboveFirst = v.RVData->LastJumpDIMovedAboveLast = 0;
  for (const bool print : {false, true}) {
    text.clear();
    back.clear();
    PaintDoc(v, QRect(), false, print);
    // The expected vector has one element, so this also checks that the text was drawn exactly
    // once.
    EXPECT_EQ(text, std::vector<bool>{!print}) << print;
    EXPECT_EQ(back, std::vector<bool>{!print}) << print;
  }
}

// A word broken at a soft hyphen inside one text item ends its first line with "-" in the room the layout kept
// for it, and a click on the hyphen's left half lands before it, where the hyphen is drawn.
TEST(ViewerPaint, AWordBrokenAtASoftHyphenInsideItsItemEndsTheLineWithAHyphen) {
  TViewer v;
  v.RVData->AddNL(QStringLiteral("abc\u00ADdefgh"), 0, 0);
  // With margins of 5 px there is room for 50 px, six characters. The eight letters do not fit,
  // but "abc-" with 32 px and "defgh" with 40 px do.
  v.resize(60, 100);
  v.Format();
  const TRVDrawLines& d = *v.RVData->DrawItems;
  ASSERT_EQ(d.Count(), 2);
  ASSERT_EQ(d[0]->Length, 4) << "the soft hyphen ends the first line";
  ASSERT_EQ(d[0]->Width, 4 * 8) << "three letters and the hyphen";
  PaintDoc(v);
  EXPECT_EQ(Texts(v), (QStringList{"abc-", "defgh"}));
  PaintDoc(v, QRect(), false, true);
  EXPECT_EQ(Texts(v), (QStringList{"abc-", "defgh"})) << "in print mode too";
  // The hyphen stands at 24..32 after the draw item's left.
  const struct {
    int dx, offs;
  } clicks[] = {{27, 4}, {29, 5}, {20, 3}};
  // The middle of the hyphen's cell is 28, so 27 goes before it (offset 4) and 29 behind it
  // (offset 5). 20 is the middle of 'c' and goes left, to offset 3.
  for (const auto& c : clicks) {
    int no = -1, offs = -1;
    v.RVData->FindDrawItemForSel(d[0]->Left + c.dx, d[0]->Top + 2, no, offs, false);
    EXPECT_EQ(no, 0) << c.dx;
    EXPECT_EQ(offs, c.offs) << c.dx;
  }
  // The soft hyphen inside a line, and one shown as a special character, stay as they were.
  v.resize(200, 100);
  v.Format();
  PaintDoc(v);
  EXPECT_EQ(Texts(v), (QStringList{QStringLiteral("abc\u00ADdefgh")}));
}

// The same in a real font (test-output/viewer_soft_hyphen.png): the first line's ink reaches into the cell of
// the hyphen after "abc".
TEST(ViewerPaint, PictureOfAWordBrokenAtASoftHyphen) {
  TViewer v;
  v.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  TFontInfo* font = v.StyleSheet->TextStyles().Items(0);
  font->FontName = QStringLiteral("DejaVu Sans");
  font->Size = 14;
  v.RVData->AddNL(QStringLiteral("Hyphen\u00ADation"), 0, 0);
  v.resize(110, 100);
  v.Format();
  const TRVDrawLines& d = *v.RVData->DrawItems;
  ASSERT_EQ(d.Count(), 2);
  // Six letters and the soft hyphen: this shows that the line was broken at the hyphen.
  ASSERT_EQ(d[0]->Length, 7);
  QImage image = White(110, 100);
  tavrino::rv::TCanvas canvas(&image);
  v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
  image.save(OutputPath("viewer_soft_hyphen.png"));
  QSize hyphen;
  // Selects the font of text style 0 on the canvas, so that "-" is measured in the font the
  // document was drawn with.
  v.StyleSheet->ApplyStyle(canvas, 0, rvbdUnspecified, false, false, nullptr, false, false);
  v.StyleSheet->GraphicInterface().GetTextExtentPoint32_A(canvas, "-", hyphen);
  int inkRight = -1;
  for (int y = d[0]->Top; y < d[0]->Top + d[0]->Height; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 128) inkRight = std::max(inkRight, x);
  // Without a drawn hyphen the ink would end with the last letter, before the hyphen's cell
  // begins. The check after it makes sure the hyphen does not stick out of the width laid out.
  EXPECT_GE(inkRight, d[0]->Left + d[0]->Width - hyphen.width()) << "ink in the hyphen's cell";
  EXPECT_LT(inkRight, d[0]->Left + d[0]->Width);
}

// A soft hyphen inside a line is laid out without room; drawn, it takes none either: the word shows as the same
// letters without the hyphen and does not run into the item after it.
TEST(ViewerPaint, AWordWithASoftHyphenInsideALineIsDrawnAsWideAsItIsLaidOut) {
  auto picture = [](const QString& word) {
    TViewer v;
    v.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    TFontInfo* font = v.StyleSheet->TextStyles().Items(0);
    font->FontName = QStringLiteral("DejaVu Sans");
    font->Size = 14;
    v.RVData->AddNL(word, 0, 0);
    v.RVData->AddNL(QStringLiteral("X"), 1, -1);
    v.Format();
    // A lambda that returns a picture cannot use ASSERT_EQ, which needs a void function. Two draw
    // items mean that the word was not broken.
    EXPECT_EQ(v.RVData->DrawItems->Count(), 2);
    QImage image = White(200, 40);
    tavrino::rv::TCanvas canvas(&image);
    v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
    return image;
  };
  const QImage hyphenated = picture(QStringLiteral("ab\u00ADcdef"));
  hyphenated.save(OutputPath("viewer_inner_soft_hyphen.png"));
  EXPECT_EQ(hyphenated, picture(QStringLiteral("abcdef")));
}

// The same word drawn in place on another canvas than the one that measured it (its advances taken from the
// measuring canvas), and with its spaces marked (the marks placed by the measured advances): the soft hyphen
// takes no room there either, so letters and marks stand where they stand without it.
TEST(ViewerPaint, AWordWithASoftHyphenIsDrawnInPlaceAndWithItsSpacesMarkedAsWithoutIt) {
  // This setting is global and shared by the viewers of the whole program. The loop uses EXPECT,
  // which goes on after a failure, so the line that restores the value is still reached.
  const TRVSpecialCharacters saved = RVShownSpecialCharacters;
  RVShownSpecialCharacters = rvscSpace;  // the soft hyphen itself not shown
  auto picture = [](const QString& text, bool inplace, bool marks) {
    TViewer v;
    UsePlainRealFonts(v);
    if (marks) v.Options |= rvoShowSpecialCharacters;
    v.RVData->AddNL(text, 0, 0);
    v.RVData->AddNL(QStringLiteral("X"), 1, -1);
    v.Format();
    QImage image = White(200, 40);
    tavrino::rv::TCanvas canvas(&image);
    v.RVData->PaintTo(canvas, QRect(), false, false, inplace, false, true, 0, 0, 0, v.ItemCount() - 1);
    return image;
  };
  struct Case {
    const char* name;
    bool inplace, marks;
  };
  for (const Case& c : {Case{"in_place", true, false}, Case{"spaces_marked", false, true},
                        Case{"in_place_spaces_marked", true, true}}) {
    SCOPED_TRACE(c.name);
    const QImage hyphenated = picture(QStringLiteral("ab\u00ADcd ef"), c.inplace, c.marks);
    hyphenated.save(OutputPath(QStringLiteral("viewer_inner_soft_hyphen_%1.png").arg(QLatin1String(c.name))));
    EXPECT_EQ(hyphenated, picture(QStringLiteral("abcd ef"), c.inplace, c.marks));
  }
  RVShownSpecialCharacters = saved;
}

// A Latin sentence in a right-to-left paragraph reads from a right-to-left base, as the line orders it when its
// punctuation stands in items of its own: "abc." shows ".abc", and the brackets of "(abc)" face their word,
// whether the text is one item or cut into items at the punctuation (another style, the same font).
TEST(ViewerPaint, ALatinSentenceInARightToLeftParagraphShowsAsItsPiecesInItemsOfTheirOwnDo) {
  auto picture = [](const std::vector<QString>& items) {
    TViewer v;
    UsePlainRealFonts(v);
    TParaInfo* para = v.StyleSheet->ParaStyles().Items(0);
    para->BiDiMode = rvbdRightToLeft;
    para->Alignment = rvaRight;
    // The styles alternate between 0 and 1, so neighbouring pieces have different styles but the
    // same look. The first piece opens the paragraph and the others go on in it.
    for (size_t i = 0; i < items.size(); ++i) v.RVData->AddNL(items[i], static_cast<int>(i % 2), i == 0 ? 0 : -1);
    v.Format();
    QImage image = White(200, 40);
    tavrino::rv::TCanvas canvas(&image);
    v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
    return image;
  };
  struct Case {
    const char* name;
    QString whole;
    std::vector<QString> pieces;
  };
  for (const Case& c : {Case{"full_stop", QStringLiteral("abc."), {QStringLiteral("abc"), QStringLiteral(".")}},
                        Case{"brackets", QStringLiteral("(abc)"),
                             {QStringLiteral("("), QStringLiteral("abc"), QStringLiteral(")")}}}) {
    SCOPED_TRACE(c.name);
    const QImage whole = picture({c.whole});
    whole.save(OutputPath(QStringLiteral("viewer_rtl_latin_%1.png").arg(QLatin1String(c.name))));
    EXPECT_EQ(whole, picture(c.pieces));
  }
}

TEST(ViewerSelection, TheSelectionRectangleJoinsTheSelectedDrawItemsInTheViewAndOnTheScreen) {
  TViewer v;
  // Moves the viewer off the screen's corner, so that screen and view coordinates are not mistaken
  // for each other.
  v.move(30, 40);
  for (int i = 0; i < 20; ++i) v.RVData->AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  TDaruZadeRVData& d = *v.RVData;
  const QPoint origin = v.viewport()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(d.GetSelectionRect(), QRect(origin, QSize(d.GetWidth(), d.GetHeight()))) << "no selection: the view";
  // The bounds lie inside the texts of items 1 and 2, yet the expected rectangle covers both draw
  // items in full.
  d.SetSelectionBounds(1, 3, 2, 2);
  const TRVDrawLines& items = *d.DrawItems;
  const QRect both = QRect(items[1]->Left, items[1]->Top, items[1]->Width, items[1]->Height)
                         .united(QRect(items[2]->Left, items[2]->Top, items[2]->Width, items[2]->Height));
  EXPECT_EQ(d.GetSelectionClientRect(), both);
  EXPECT_EQ(d.GetSelectionRect(), both.translated(origin));
  EXPECT_EQ(v.GetSelectionRect(), both.translated(origin)) << "the control answers on the screen too";
  d.ScrollTo(20, true);
  ASSERT_GT(d.GetVOffs(), 0);
  // The selection covers y 18..44. Scrolled by 20 px, for example, it would begin at -2, and the
  // part above the view is cut off.
  const QRect scrolled = both.translated(0, -d.GetVOffs()).intersected(QRect(0, 0, d.GetWidth(), d.GetHeight()));
  EXPECT_EQ(d.GetSelectionRect(), scrolled.translated(origin)) << "cut to the view";
}

// A floating picture stands in its float rectangle, not at its anchor on the line.
TEST(ViewerSelection, ASelectedFloatingPictureGivesItsFloatRectangle) {
  TViewer v;
  v.RVData->AddNL("ab", 0, 0);
  auto bmp = std::make_unique<TBitmap>(30, 20);
  bmp->Image.fill(Qt::blue);
  v.RVData->AddPictureEx("", std::move(bmp), -1, rvvaRight);
  v.RVData->AddNL("cd", 0, -1);
  v.Format();
  TDaruZadeRVData& d = *v.RVData;
  // The item's DrawItemNo leads to its place in the layout. The cast gives null if the picture was
  // not laid out as a float.
  const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>((*d.DrawItems)[d.GetItem(1)->DrawItemNo]);
  ASSERT_TRUE(f);
  ASSERT_NE(QPoint(f->FloatLeft, f->FloatTop), QPoint(f->Left, f->Top));
  // Offsets 0 and 1 stand before and behind the picture, so it is selected as a whole.
  d.SetSelectionBounds(1, 0, 1, 1);
  EXPECT_EQ(d.GetSelectionClientRect(), QRect(f->FloatLeft, f->FloatTop, f->FloatWidth, f->FloatHeight));
}

}  // namespace
