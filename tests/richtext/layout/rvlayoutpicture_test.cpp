// Paragraphs laid out with the QPainter interface and the installed CJK font, drawn at their draw-item
// places into test-output/layout_*.png for a person to look at.
#include <QImage>
#include <gtest/gtest.h>

#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/layout/rvfdata.h"
#include "rvlayouthost.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::TFixedSizeItem;
using tavrino::rv::test::TTestFormattedData;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

// One image, one sheet and one document shared by all the pictures of a test. The test sets the
// paragraph style and adds items, Draw lays them out, paints and saves them, and the draw items
// stay in place afterwards for position checks.
class RVLayoutPictures : public ::testing::Test {
 protected:
  RVLayoutPictures() : image(420, 200, QImage::Format_RGB32), data(&style) {
    style.SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    while (style.TextStyles().Count() > 2) style.TextStyles().Delete(style.TextStyles().Count() - 1);
    while (style.TextStyles().Count() < 2) style.TextStyles().Add();
    while (style.ParaStyles().Count() > 1) style.ParaStyles().Delete(style.ParaStyles().Count() - 1);
    // The same font and size in both styles keeps a change of style from changing the line
    // metrics.
    for (int i = 0; i < 2; ++i) {
      TFontInfo* font = style.TextStyles().Items(i);
      font->FontName = QStringLiteral("WenQuanYi Zen Hei");
      font->Size = 12;
    }
    // Colour is the only difference set between the two styles, which makes the borders between
    // runs visible.
    style.TextStyles().Items(1)->Color = 0x00C00000;
    // A QImage made from a size and a format has undefined pixels until it is filled.
    image.fill(Qt::white);
    // Replaces the measuring canvas, so text is measured on the same surface it is drawn on.
    data.Canvas = std::make_unique<TCanvas>(&image);
    data.Width = image.width();
    data.Flags = rvflRoot | rvflTrim;  // as the viewer has it
    // Of the 420 px width, 400 are left between the side margins.
    data.LeftMargin = data.RightMargin = data.TopMargin = 10;
  }

  // The sheet has a single paragraph style, so a change made through this reaches every paragraph
  // of the test and lasts until it is undone.
  TParaInfo* Para() { return style.ParaStyles().Items(0); }

  // Draws every draw item where the layout put it: text through the style sheet, other items as boxes.
  void Draw(const QString& name) {
    // Comes first because TextWidth and DrawItems, read below, are results of the layout.
    data.Format(false);
    TCanvas& canvas = *data.Canvas;
    // Wipes the previous picture. The second fill marks the strip between the margins, so text
    // running out of it shows.
    canvas.FillRect(QRect(0, 0, image.width(), image.height()), clWhite);
    canvas.FillRect(QRect(data.LeftMargin, 0, data.TextWidth, image.height()), 0x00F4F4F4);
    // Boxes of the non-text items first, the text over them.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < data.DrawItems->Count(); ++i) {
        const TRVDrawLineInfo* d = (*data.DrawItems)[i];
        TCustomRVItemInfo* item = data.GetItem(d->ItemNo);
        if (pass == 0 && item->StyleNo < 0) {
          // The object's own rectangle is used because a float's place differs from its draw
          // item's place in the line.
          const QRect box(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight());
          canvas.FillRect(box, item->StyleNo == rvsTab ? 0x00E0FFE0 : 0x0060A0FF);
        } else if (pass == 1 && item->StyleNo >= 0) {
          const int styleNo = data.GetActualStyle(item);
          const TRVBiDiMode bidi = data.GetParaBiDiMode(item->ParaNo);
          style.ApplyStyle(canvas, styleNo, bidi, false, false, nullptr, false, false);
          style.ApplyStyleColor(canvas, styleNo, {}, false, rvcmColor);
          // Set after both style calls, so that no brush they leave paints a background over the
          // boxes.
          canvas.Brush.Style = bsClear;
          // One item may be split over several draw items: GetString gives this one's part and
          // Offs tells where it starts in the item. The space at the left carries the widened gap
          // of a justified line.
          style.DrawStyleText(data.DrawItems->GetString(i, data.Items()), canvas, d->ItemNo, d->Offs, styleNo,
                              &data, d->GetSpaceAtLeft(), d->Left, d->Top, d->Width, d->Height, 0, {}, false, false,
                              false, rvcmColor, bidi, nullptr);
        }
      }
    data.Canvas.reset();  // ends the painter
    ASSERT_TRUE(image.save(tavrino::test::OutputPath(QStringLiteral("layout_%1.png").arg(name))));
    // The next Format asks for a canvas through GetCanvas, so a new one is opened on the same
    // image.
    data.Canvas = std::make_unique<TCanvas>(&image);
  }

  // The order matters: data is destroyed first, while the image its canvas paints on and the sheet
  // it points to still exist.
  QImage image;
  TRVStyle style;
  TTestFormattedData data;
};

// The space at the end keeps two joined copies from running together into one word.
const char* kLatin = "The quick brown fox jumps over the lazy dog while the LED screen scrolls. ";
// Has no spaces, so its lines can only break between characters.
const char* kChinese = "显示屏上的文字按行排列，两端对齐时空格均匀分布。";

// Clear removes the items but not the paragraph settings, so each part sets or undoes what the one
// before it left. The justified and centred pictures have no position checks and are judged by
// eye.
TEST_F(RVLayoutPictures, JustifiedCentredTabbedRightToLeftAndFloating) {
  Para()->Alignment = rvaJustify;
  data.AddNL(QString::fromUtf8(kLatin) + QString::fromUtf8(kLatin), 0, 0);
  // Paragraph number -1 continues the paragraph begun by the item before, while 0 starts a new
  // one.
  data.AddNL(QString::fromUtf8(kChinese), 1, -1);
  Draw(QStringLiteral("justified"));

  data.Clear();
  Para()->Alignment = rvaCenter;
  data.AddNL(QString::fromUtf8(kChinese), 0, 0);
  data.AddNL(QString::fromUtf8(kLatin), 1, -1);
  Draw(QStringLiteral("centred"));

  data.Clear();
  Para()->Alignment = rvaLeft;
  // Stops count from the left margin: 120, 260 and 400 fall at x 130, 270 and 410 in the image.
  for (auto [pos, align] : std::vector<std::pair<int, TRVTabAlign>>{{120, rvtaLeft}, {260, rvtaCenter}, {400, rvtaRight}}) {
    TRVTabInfo* tab = Para()->Tabs.Add();
    tab->SetPosition(pos);
    tab->Align = align;
  }
  // First words of different widths show that the columns line up by the stops and not by the text
  // before them.
  for (const char* row : {"名称", "Tavrino", "屏幕参数"}) {
    data.AddNL(QString::fromUtf8(row), 0, 0);
    data.AddTab(0, -1);
    data.AddNL(QStringLiteral("left"), 1, -1);
    data.AddTab(0, -1);
    data.AddNL(QString::fromUtf8("居中文字"), 0, -1);
    data.AddTab(0, -1);
    data.AddNL(QStringLiteral("right 12"), 1, -1);
  }
  Draw(QStringLiteral("tabs"));

  // The right-aligned text of each row ends at the stop.
  const TRVDrawLineInfo* last = (*data.DrawItems)[data.DrawItems->Count() - 1];
  // 400 + 10 = 410, which is also the right edge of the text area.
  EXPECT_EQ(last->Left + last->Width, 400 + data.LeftMargin);

  data.Clear();
  Para()->Tabs.Clear();
  Para()->BiDiMode = rvbdRightToLeft;
  Para()->Alignment = rvaRight;
  data.AddNL(QString::fromUtf8("שלום עולם"), 0, 0);
  data.AddNL(QString::fromUtf8(" LED "), 1, -1);
  data.AddNL(QString::fromUtf8("מסך תצוגה"), 0, -1);
  Draw(QStringLiteral("rtl"));
  // Visual order, right to left: the first run, the Latin word, the last run.
  ASSERT_EQ(data.DrawItems->Count(), 3);
  // Draw items keep the logical order of the text, so falling Left values prove the right-to-left
  // placement.
  EXPECT_GT((*data.DrawItems)[0]->Left, (*data.DrawItems)[1]->Left);
  EXPECT_GT((*data.DrawItems)[1]->Left, (*data.DrawItems)[2]->Left);
  EXPECT_EQ((*data.DrawItems)[0]->Left + (*data.DrawItems)[0]->Width, data.LeftMargin + data.TextWidth);

  data.Clear();
  Para()->BiDiMode = rvbdUnspecified;
  Para()->Alignment = rvaLeft;
  data.AddItemR({}, std::make_unique<TFixedSizeItem>(&data, 90, 70, rvvaLeft));
  data.AddNL(QString::fromUtf8(kLatin) + QString::fromUtf8(kChinese) + QString::fromUtf8(kLatin), 0, -1);
  auto right = std::make_unique<TFixedSizeItem>(&data, 60, 40, rvvaRight);
  // Keeps the float in the paragraph of the text before it instead of starting a new one.
  right->SetSameAsPrev(true);
  data.AddItemR({}, std::move(right));
  data.AddNL(QString::fromUtf8(kChinese) + QString::fromUtf8(kLatin), 1, -1);
  Draw(QStringLiteral("float"));
  // Draw item 0 is the left float, so item 1 is the first text, starting at 10 + 90 = 100.
  EXPECT_EQ((*data.DrawItems)[1]->Left, data.LeftMargin + 90);
}

}  // namespace
