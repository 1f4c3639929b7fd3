/*
 * Builds the starting state shared by the table editing benchmarks: the cells are filled while the
 * table still stands alone, then the editor takes ownership and Table remains as a plain pointer
 * to it.
 */
#pragma once
#include <QString>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

// An editor off screen holding a paragraph and a rows x cols table inserted by the editor, each cell one
// line "LED n".
struct TTableInEditor {
  // Style and Canvas come before Editor, so they outlive the editor that points to them.
  tavrino::rv::TRVStyle Style;
  std::unique_ptr<tavrino::rv::TCanvas> Canvas = tavrino::rv::TCanvas::CreateMeasuringCanvas();
  tavrino::rv::TDaruZadeEdit Editor;
  tavrino::rv::TRVTableItemInfo* Table = nullptr;

  TTableInEditor(int rows, int cols) {
    using namespace tavrino::rv;
    RVTableInitialize();
    Editor.SetStyle(&Style);
    Editor.SetCanvas(Canvas.get());
    Editor.setAttribute(Qt::WA_DontShowOnScreen);
    Editor.resize(800, 600);
    Editor.show();
    Editor.RVData->Clear();
    Editor.RVData->AddNL(QStringLiteral("x"), 0, 0);
    Editor.Format();
    // Both ends are equal, so nothing is selected and InsertItem works from this caret position.
    Editor.EditData().SetSelectionBounds(0, 2, 0, 2);
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, Editor.RVData.get());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        TRVTableCellData* cell = table->Cells(r, c);
        cell->Clear();
        cell->AddNL(QStringLiteral("LED %1").arg(r * cols + c), 0, 0);
      }
    // Taken before the move below, which leaves the unique_ptr empty.
    Table = table.get();
    Editor.InsertItem(QString(), std::move(table));
  }
  ~TTableInEditor() { Editor.RVData->Clear(); }
};
