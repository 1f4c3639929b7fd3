// The viewer's fast formatting (a canvas per text style) against the low-resource one: the option chooses the
// cache, and a table that measures its cells, in any turn, on screen and on pages, lays out the same either way.
#include <gtest/gtest.h>

#include <QImage>

#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/layout/rvfontcache.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/rvrvdata.h"
#include "../viewer/rvviewerhost.h"
#include "rvtablepixels.h"
#include "rvtableprinthost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// An item that notes which kind of font cache the formatting pass laying it out uses.
class TFontCacheProbe : public test::TFixedSizeItem {
 public:
  TFontCacheProbe(TCustomRVData* rvData, int* fast) : TFixedSizeItem(rvData, 10, 10), FFast(fast) {}
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override {
    TFixedSizeItem::OnDocWidthChange(docWidth, dli, printing, canvas, rvData, sad, hShift, desc, noCaching,
                                     reformatting, useFormatCanvas);
    auto* data = dynamic_cast<TCustomRVFormattedData*>(rvData);
    *FFast = dynamic_cast<TRVFontInfoCacheFast*>(data->GetFontInfoCache(&canvas, &canvas, data)) != nullptr;
  }

 private:
  int* FFast;
};

// Two real-font text styles, the second three times the size of the first.
void SetRealFonts(TRVStyle& style) {
  while (style.TextStyles().Count() < 2) style.TextStyles().Add();
  for (int i = 0; i < 2; ++i) {
    style.TextStyles().Items(i)->FontName = QStringLiteral("WenQuanYi Zen Hei");
    style.TextStyles().Items(i)->Size = i == 0 ? 10 : 30;
  }
}

struct TPlacedItem {
  int ItemNo, Left, Top, Width, Height;
  bool operator==(const TPlacedItem&) const = default;
};

std::vector<TPlacedItem> Placed(const TCustomRVFormattedData& data) {
  std::vector<TPlacedItem> result;
  for (int i = 0; i < data.DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* d = (*data.DrawItems)[i];
    result.push_back({d->ItemNo, d->Left, d->Top, d->Width, d->Height});
  }
  return result;
}

void PrintTo(const TPlacedItem& p, std::ostream* os) {
  *os << "item " << p.ItemNo << " at " << p.Left << "," << p.Top << " size " << p.Width << "x" << p.Height;
}

// Text in the small style, a table of four turned cells in the big one, text in the small style again.
void FillTurnedTable(TCustomRVData& data) {
  data.Clear();
  data.AddNL(QStringLiteral("前 small before"), 0, 0);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 4, &data);
  test::SetUpFourTurns(*owned, 110);
  for (int c = 0; c < 4; ++c) {
    TRVTableCellData* cell = owned->Cells(0, c);
    cell->Clear();
    cell->AddNL(QStringLiteral("大 %1").arg(c), 1, 0);
  }
  data.AddItem(QString(), std::move(owned));
  data.AddNL(QStringLiteral("后 small after the table"), 0, 0);
}

// A 500 x 300 viewer on the style sheet, laying out with the fast or the low-resource font cache.
void SetUpViewer(test::TViewer& v, TRVStyle& style, bool fast) {
  v.SetStyle(&style);
  v.resize(500, 300);
  if (fast)
    v.Options |= rvoFastFormatting;
  else
    v.Options &= ~TRVOptions(rvoFastFormatting);
}

TEST(FastFormatting, TheOptionChoosesTheFontCache) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "low resource");
    test::TViewer v;
    if (fast) v.Options |= rvoFastFormatting;
    else v.Options &= ~TRVOptions(rvoFastFormatting);
    int usedFast = -1;
    v.RVData->AddNL(QStringLiteral("text"), 0, 0);
    v.RVData->AddItem(QString(), std::make_unique<TFontCacheProbe>(v.RVData.get(), &usedFast));
    v.Format();
    EXPECT_EQ(usedFast, fast ? 1 : 0);
  }
}

// The table measures its cells with fonts of its own: with a canvas per style, those fonts must not land on
// a style's canvas, or the text after the table and the turned cells are measured in the wrong font.
TEST(FastFormatting, ATableOfTurnedCellsLaysOutAsWithTheLowResourceCache) {
  RVTableInitialize();
  TRVStyle style;
  SetRealFonts(style);
  std::vector<TPlacedItem> screen[2], cells[2];
  int pages[2] = {0, 0};
  std::vector<int> rowHeights[2];
  for (const int fast : {0, 1}) {
    SCOPED_TRACE(fast ? "fast" : "low resource");
    test::TViewer v;
    SetUpViewer(v, style, fast);
    FillTurnedTable(*v.RVData);
    v.Format();
    screen[fast] = Placed(*v.RVData);
    auto* table = static_cast<TRVTableItemInfo*>(v.RVData->GetItem(1));
    for (int c = 0; c < 4; ++c) {
      const std::vector<TPlacedItem> cell = Placed(*table->Cells(0, c));
      cells[fast].insert(cells[fast].end(), cell.begin(), cell.end());
    }
    v.RVData->Clear();

    test::TRealFontTableReport report(1, 1, QStringLiteral("标题 title"), 10);
    SetRealFonts(report.Style);
    TRVReportHelper& helper = report.Helper;
    if (fast) helper.DaruZade().Options |= rvoFastFormatting;
    else helper.DaruZade().Options &= ~TRVOptions(rvoFastFormatting);
    FillTurnedTable(*helper.DaruZade().RVData);
    QImage page(500, 300, QImage::Format_RGB32);
    TCanvas canvas(&page);
    helper.Init(&canvas, 500);
    for (int guard = 0; helper.FormatNextPage(300) && guard < 50; ++guard) {
    }
    pages[fast] = helper.PagesCount();
    const TCustomMainPtblRVData& main = helper.DaruZade().ReportData();
    for (int i = 0; i < main.DrawItems->Count(); ++i) rowHeights[fast].push_back((*main.DrawItems)[i]->Height);
  }
  EXPECT_EQ(screen[1], screen[0]);
  EXPECT_EQ(cells[1], cells[0]);
  EXPECT_EQ(pages[1], pages[0]);
  EXPECT_EQ(pages[0], 1);
  EXPECT_EQ(rowHeights[1], rowHeights[0]);
}

// A script style measured in the document, then again in turned cells, then after the table: each turn measures
// the style anew, and with a canvas per style the script keeps its size every time.
TEST(FastFormatting, ScriptTextAroundTurnedCellsLaysOutAsWithTheLowResourceCache) {
  RVTableInitialize();
  TRVStyle style;
  SetRealFonts(style);
  style.TextStyles().Items(1)->SubSuperScriptType = rvsssSubscript;
  std::vector<TPlacedItem> screen[2], cells[2];
  for (const int fast : {0, 1}) {
    SCOPED_TRACE(fast ? "fast" : "low resource");
    test::TViewer v;
    SetUpViewer(v, style, fast);
    TCustomRVData& data = *v.RVData;
    data.AddNL(QStringLiteral("H"), 0, 0);
    data.AddNL(QStringLiteral("2 sub"), 1, -1);
    auto owned = std::make_unique<TRVTableItemInfo>(1, 4, &data);
    test::SetUpFourTurns(*owned, 110);
    for (int c = 0; c < 4; ++c) {
      TRVTableCellData* cell = owned->Cells(0, c);
      cell->Clear();
      cell->AddNL(QStringLiteral("x"), 0, 0);
      cell->AddNL(QStringLiteral("2"), 1, -1);
    }
    auto* table = owned.get();
    data.AddItem(QString(), std::move(owned));
    data.AddNL(QStringLiteral("H"), 0, 0);
    data.AddNL(QStringLiteral("2 sub after"), 1, -1);
    v.Format();
    screen[fast] = Placed(*v.RVData);
    for (int c = 0; c < 4; ++c) {
      const std::vector<TPlacedItem> cell = Placed(*table->Cells(0, c));
      cells[fast].insert(cells[fast].end(), cell.begin(), cell.end());
    }
    v.RVData->Clear();
  }
  EXPECT_EQ(screen[1], screen[0]);
  EXPECT_EQ(cells[1], cells[0]);
}

}  // namespace
