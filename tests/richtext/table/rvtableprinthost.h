#pragma once
#include <memory>

#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvreport.h"

namespace tavrino::rv::test {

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
