#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"

namespace tavrino::rv {

int TRVTableItemInfo::GetSoftPageBreakDY(int data) const {
  // A page that starts inside the table starts at a row's top; past the rows it starts under the table.
  if (data < 0) return 0;
  if (data >= RowCount() || data >= int(Fmt->RowStarts.size())) return Fmt->FHeight;
  return Fmt->RowStarts[size_t(data)];
}

void TRVTableItemInfo::ClearSoftPageBreaks() {
  // Pagination hands cut cells breaks of their own; they go with the document's, or each pass would add more.
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c)) cell->ClearSoftPageBreaks();
}

TRVSoftPageBreakList* TRVTableInplaceRVData::GetSoftBreakList() {
  TRVTableCellData* cell = Cell();
  return cell ? cell->GetSoftBreakList() : nullptr;
}

}  // namespace tavrino::rv
