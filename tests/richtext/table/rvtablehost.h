#pragma once
#include <memory>

#include "../viewer/rvviewerhost.h"
#include "richtext/document/rvstartup.h"
#include "richtext/table/rvtable.h"

namespace tavrino::rv::test {

// A viewer on the fixed-metric style sheet (8 px a character) with the given size and no margins, and the
// table item registered.
class TTableViewer : public TViewer {
 public:
  explicit TTableViewer(int width = 600, int height = 400) {
    RVTableInitialize();
    LeftMargin = RightMargin = TopMargin = BottomMargin = 0;
    Options |= rvoAllowSelection;
    resize(width, height);
  }
  // A new table of rows x cols added as the document's last item; the document owns it.
  TRVTableItemInfo* AddTable(int rows, int cols) {
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, RVData.get());
    TRVTableItemInfo* t = table.get();
    RVData->AddItem(QString(), std::move(table));
    return t;
  }
};

// Puts text into a cell in place of its content.
inline void SetCellText(TRVTableCellData* cell, const QString& text, int styleNo = 0) {
  cell->Clear();
  cell->AddNL(text, styleNo, 0);
}

}  // namespace tavrino::rv::test
