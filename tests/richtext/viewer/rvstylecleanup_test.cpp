/*
 * Builds a small report whose items use only some of its text and paragraph styles, draws it,
 * deletes the unused styles and draws it again. The style counts show that the deletion took
 * place, and the image comparison shows that the remaining items kept their look.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"
#include "rvreporthost.h"
#include "testsupport.h"

using tavrino::TColor;
using namespace tavrino::rv;

namespace {

// Paginates afresh on each call, so the second picture is laid out with the renumbered styles;
// only page 1 is drawn.
QImage DrawWhole(TRVReportHelper& helper, int width, int height) {
  std::unique_ptr<TCanvas> measuring = TCanvas::CreateMeasuringCanvas();
  test::PaginateReport(helper, *measuring, width, height);
  return test::DrawReportPage(helper, 1, width, height);
}

// Cleaning a document's styles changes which numbers its items use, never how it looks.
TEST(StyleCleanup, TheReportDrawsTheSamePixelsBeforeAndAfter) {
  auto style = std::make_unique<TRVStyle>();
  const TColor colours[] = {tavrino::clBlack, tavrino::clRed, tavrino::clGreen, tavrino::clBlue, tavrino::clMaroon, tavrino::clNavy};
  while (style->TextStyles().Count() < 6) style->TextStyles().Add();
  for (int i = 0; i < 6; ++i) {
    TFontInfo* f = style->TextStyles().Items(i);
    f->Standard = false;
    f->Color = colours[i];
    // Sizes run 9, 11, up to 19, so an item pointed at the wrong style differs in size as well as
    // colour.
    f->Size = 9 + 2 * i;
  }
  while (style->ParaStyles().Count() < 4) style->ParaStyles().Add();
  for (int i = 0; i < 4; ++i) style->ParaStyles().Items(i)->Standard = false;
  style->ParaStyles().Items(1)->Alignment = rvaCenter;
  style->ParaStyles().Items(3)->Alignment = rvaRight;
  // Text style 5 is reached only through this default, by the item added with style -1.
  style->ParaStyles().Items(3)->DefStyleNo = 5;

  TRVReportHelper helper;
  helper.DaruZade().SetStyle(style.get());
  TCustomRVData& data = *helper.DaruZade().RVData;
  data.AddNL(QStringLiteral("red"), 1, 1);
  data.AddNL(QStringLiteral("blue"), 3, -1);
  data.AddNL(QStringLiteral("default"), -1, 3);
  data.AddNL(QStringLiteral("maroon"), 4, 3);

  const QImage before = DrawWhole(helper, 160, 120);
  before.save(tavrino::test::OutputPath(QStringLiteral("stylecleanup_before.png")));
  data.DeleteUnusedStyles(true, true, true);
  // Styles 1, 3, 4 and 5 stay; 0 and 2 go.
  EXPECT_EQ(style->TextStyles().Count(), 4);
  EXPECT_EQ(style->ParaStyles().Count(), 2);
  const QImage after = DrawWhole(helper, 160, 120);
  after.save(tavrino::test::OutputPath(QStringLiteral("stylecleanup_after.png")));
  EXPECT_EQ(after, before);
}

}  // namespace
