#pragma once
#include <QImage>
#include <memory>

#include "../layout/rvlayouthost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvreport.h"

namespace tavrino::rv::test {

// Lays the document out at the page width and cuts it into pages of at most maxHeight; the page count.
// The guard keeps a pagination that never ends from hanging the test.
inline int PaginateReport(TRVReportHelper& helper, TCanvas& canvas, int pageWidth, int maxHeight) {
  helper.Init(&canvas, pageWidth);
  int calls = 0;
  while (helper.FormatNextPage(maxHeight) && ++calls < 1000) {
  }
  return helper.PagesCount();
}

// Draws a page on a 24-bit bitmap first filled with magenta, as the area renderer does with its own colour.
inline QImage DrawReportPage(TRVReportHelper& helper, int pageNo, int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(Qt::magenta);
  TCanvas canvas(&image);
  helper.DrawPage(pageNo, canvas, true, height);
  return image;
}

// A report helper over the fake font: lines 13 px high, characters 8 px wide, margins 5 px, on a 96 dpi
// canvas.
struct TFakeReport {
  TFakeReport() : Canvas(TCanvas::CreateMeasuringCanvas()) {
    StyleSheet = MakeFakeStyle(Fake);
    Helper.DaruZade().SetStyle(StyleSheet.get());
  }
  TCustomRVData& Data() { return *Helper.DaruZade().RVData; }
  int Paginate(int pageWidth, int maxHeight) { return PaginateReport(Helper, *Canvas, pageWidth, maxHeight); }
  QImage DrawPage(int pageNo, int width, int height) { return DrawReportPage(Helper, pageNo, width, height); }

  TRVFakeGraphicInterface* Fake = nullptr;
  std::unique_ptr<TRVStyle> StyleSheet;
  std::unique_ptr<TCanvas> Canvas;
  TRVReportHelper Helper;
};

}  // namespace tavrino::rv::test
