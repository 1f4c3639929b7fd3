#pragma once
#include <memory>

#include "../viewer/rvreporthost.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtableprint.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/rvreport.h"

namespace tavrino::rv::test {

// The fake font's report (lines 13 px, characters 8 px wide, 7 px of ink and 10 px high from the line top,
// margins 5 px) with tables registered.
struct TFakeTableReport : TFakeReport {
  TFakeTableReport() { RVTableInitialize(); }
  TReportRVData& Main() { return Helper.DaruZade().ReportData(); }
  // A new table of rows x cols at the end of the document.
  TRVTableItemInfo* AddTable(int rows, int cols) {
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, &Data());
    TRVTableItemInfo* t = table.get();
    Data().AddItem(QString(), std::move(table));
    return t;
  }
  // The printed draw item of the first table.
  TRVTablePrintInfo* Info() {
    for (int n = 0; Main().DrawItems && n < Main().DrawItems->Count(); ++n)
      if (auto* info = dynamic_cast<TRVTablePrintInfo*>((*Main().DrawItems)[n])) return info;
    return nullptr;
  }
};

// A report in a real Chinese font (text styles 0 .. styles - 1): a title line in the last style, then a table
// of rows x cols, as the pictures a person looks at show them.
struct TRealFontTableReport {
  TRealFontTableReport(int rows, int cols, const QString& title, int fontSize, int styles = 1) {
    while (Style.TextStyles().Count() < styles) Style.TextStyles().Add();
    for (int i = 0; i < styles; ++i) {
      TFontInfo* font = Style.TextStyles().Items(i);
      font->FontName = QStringLiteral("WenQuanYi Zen Hei");
      font->Size = fontSize;
    }
    Helper.DaruZade().SetStyle(&Style);
    TCustomRVData& data = *Helper.DaruZade().RVData;
    data.AddNL(title, styles - 1, 0);
    auto owned = std::make_unique<TRVTableItemInfo>(rows, cols, &data);
    Table = owned.get();
    data.AddItem(QString(), std::move(owned));
  }

  TRVStyle Style;
  TRVReportHelper Helper;
  TRVTableItemInfo* Table = nullptr;
};

}  // namespace tavrino::rv::test
