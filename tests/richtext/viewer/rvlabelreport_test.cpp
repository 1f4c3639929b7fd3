#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "richtext/viewer/rvreport.h"
#include "rvreporthost.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// Labels and sequence numbers take their place in the lines and draw in their text styles.
TEST(LabelReport, LabelsAndSequencesAreLaidOutAndDrawn) {
  auto style = std::make_unique<TRVStyle>();
  while (style->TextStyles().Count() < 2) style->TextStyles().Add();
  style->TextStyles().Items(0)->Color = tavrino::clBlack;
  style->TextStyles().Items(1)->Color = tavrino::clRed;
  style->TextStyles().Items(1)->Size = 14;
  style->FieldHighlightType = rvfhNever;
  TRVReportHelper helper;
  helper.DaruZade().SetStyle(style.get());
  TCustomRVData& data = *helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("Fig. "), 0, 0);
  auto seq = std::make_unique<TRVSeqItemInfo>(&data, QStringLiteral("Fig"), rvseqUpperRoman, 1, 4, true);
  seq->ParaNo = -1;
  data.AddItem(QString(), std::move(seq));
  auto label = std::make_unique<TRVLabelItemInfo>(&data, 1, QStringLiteral("[label]"));
  label->SetMinWidth(90);
  label->Alignment = taRightJustify;
  label->ParaNo = -1;
  data.AddItem(QString(), std::move(label));
  auto measuring = TCanvas::CreateMeasuringCanvas();
  ASSERT_EQ(test::PaginateReport(helper, *measuring, 240, 60), 1);
  QImage page(240, 60, QImage::Format_RGB888);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  helper.DrawPage(1, canvas, true, 60);
  page.save(tavrino::test::OutputPath(QStringLiteral("label_report.png")));
  int firstRed = page.width(), lastRed = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
        firstRed = std::min(firstRed, x);
        lastRed = std::max(lastRed, x);
      }
    }
  ASSERT_GE(lastRed, 0) << "the red sequence number and label are drawn";
  // The label's text sits at the right of its 90-pixel box, after the number.
  EXPECT_GE(lastRed - firstRed, 90);
  const auto* drawnLabel = static_cast<TRVLabelItemInfo*>(data.GetItem(2));
  EXPECT_EQ(drawnLabel->GetWidth(style.get()), 90) << "the label keeps its box";
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(data.GetItem(1))->Text(), "IV");
}

// A viewer formatting in the high-precision space, as a page-layout extension has it: the format canvas
// is one of its own.
class TPrecisionViewer : public test::TViewer {
 public:
  TPrecisionViewer() : test::TViewer(false), FormatCanvas(TCanvas::CreateMeasuringCanvas()) {}
  TCanvas* GetFormatCanvas(TCanvas*) override { return FormatCanvas.get(); }
  std::unique_ptr<TCanvas> FormatCanvas;
};

// The rows and columns holding dark pixels inside columns [left, right) of the image; null when none.
QRect InkBox(const QImage& image, int left, int right) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

// A label is measured where the text is, in the high-precision space scaled down: it takes the place a
// text run of its text and style takes, and draws on the same baseline at every zoom.
TEST(LabelPrecision, ALabelTakesThePlaceOfItsTextAndSitsOnItsBaseline) {
  TPrecisionViewer v;
  auto style = std::make_unique<TRVStyle>();
  while (style->TextStyles().Count() < 2) style->TextStyles().Add();
  style->TextStyles().Items(0)->FontName = QStringLiteral("DejaVu Sans");
  style->TextStyles().Items(0)->Size = 11;
  style->TextStyles().Items(0)->Color = tavrino::clBlack;
  style->TextStyles().Items(1)->FontName = QStringLiteral("DejaVu Serif");
  style->TextStyles().Items(1)->Size = 20;
  style->TextStyles().Items(1)->Color = tavrino::clBlack;
  style->FieldHighlightType = rvfhNever;
  v.SetStyle(style.get());
  v.resize(700, 120);
  const QString text = QStringLiteral("Sphinx of black quartz, judge my vow 1111");
  TCustomRVData& data = *v.RVData;
  data.AddNL(text, 0, 0);
  auto label = std::make_unique<TRVLabelItemInfo>(&data, 0, text);
  label->ParaNo = -1;
  data.AddItem(QString(), std::move(label));
  data.AddNL(QStringLiteral("Big"), 1, -1);
  v.Format();
  ASSERT_EQ(v.RVData->DrawItems->Count(), 3);
  const TRVDrawLineInfo& run = *(*v.RVData->DrawItems)[0];
  const TRVDrawLineInfo& labelItem = *(*v.RVData->DrawItems)[1];
  EXPECT_EQ(labelItem.Width, run.Width);
  EXPECT_EQ(labelItem.Height, run.Height);
  EXPECT_EQ(labelItem.Top, run.Top) << "the same baseline below the larger run";
  EXPECT_GT(labelItem.Top, (*v.RVData->DrawItems)[2]->Top);

  for (const int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    QImage image(700 * zoom / 100, 120 * zoom / 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.scale(zoom / 100.0, zoom / 100.0);
      TCanvas canvas(&painter);
      v.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, v.ItemCount() - 1);
    }
    image.save(tavrino::test::OutputPath(QStringLiteral("label_precision_%1.png").arg(zoom)));
    auto columns = [&](const TRVDrawLineInfo& d) { return std::pair(d.Left * zoom / 100, (d.Left + d.Width) * zoom / 100); };
    const QRect runInk = InkBox(image, columns(run).first, columns(run).second);
    const QRect labelInk = InkBox(image, columns(labelItem).first, columns(labelItem).second);
    ASSERT_FALSE(runInk.isNull());
    ASSERT_FALSE(labelInk.isNull());
    EXPECT_EQ(labelInk.bottom(), runInk.bottom()) << "descenders end on the same row";
    EXPECT_EQ(labelInk.top(), runInk.top());
    // The label spreads its text over its box; the run keeps its own advances, which at a zoom may add up
    // to a little more or less.
    EXPECT_NEAR(labelInk.width(), runInk.width(), 3 * zoom / 100);
  }
}

}  // namespace
