#include <gtest/gtest.h>

#include <QImage>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"
#include "rvreporthost.h"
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

}  // namespace
