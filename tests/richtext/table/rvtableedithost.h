#pragma once
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <qscopeguard.h>

#include "../edit/rvedithost.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"
#include "rvtablehost.h"
#include "testsupport.h"

namespace tavrino::rv::test {

// Every slot is covered once: by its own cell or by the merged cell of an empty slot.
inline ::testing::AssertionResult SpansHold(const TRVTableItemInfo& t) {
  const int rows = t.RowCount(), cols = t.ColCount();
  std::vector<int> cover(size_t(rows * cols), 0);
  for (int r = 0; r < rows; ++r) {
    if (t.Rows()[r]->Count() != cols) return ::testing::AssertionFailure() << "row " << r << " has another slot count";
    for (int c = 0; c < cols; ++c) {
      const TRVTableCellData* cell = t.GetCell(r, c);
      if (!cell) continue;
      if (cell->RowSpan() < 1 || cell->ColSpan() < 1 || r + cell->RowSpan() > rows || c + cell->ColSpan() > cols)
        return ::testing::AssertionFailure() << "cell " << r << "," << c << " leaves the grid";
      for (int rr = r; rr < r + cell->RowSpan(); ++rr)
        for (int cc = c; cc < c + cell->ColSpan(); ++cc) {
          if ((rr != r || cc != c) && t.GetCell(rr, cc))
            return ::testing::AssertionFailure() << "slot " << rr << "," << cc << " is covered but holds a cell";
          ++cover[size_t(rr * cols + cc)];
        }
    }
  }
  for (int i = 0; i < rows * cols; ++i)
    if (cover[size_t(i)] != 1)
      return ::testing::AssertionFailure() << "slot " << i / cols << "," << i % cols << " covered " << cover[size_t(i)];
  return ::testing::AssertionSuccess();
}

inline QString CellText(const TRVTableItemInfo& t, int r, int c) {
  // An edited cell's content is in its editor.
  TCustomRVData* cell = t.GetCell(r, c)->GetRVData();
  QString s;
  for (int i = 0; i < cell->ItemCount(); ++i) s += (i ? "|" : "") + cell->GetItemTextW(i);
  return s;
}

// The fixed metrics of the fake interface with the characters drawn in their cells, so that the pictures of
// these tests can be read.
class TLegibleGraphicInterface : public TRVFakeGraphicInterface {
 protected:
  void DrawGlyph(TCanvas& canvas, const QRect& cell, QChar ch) override {
    canvas.Prepare();
    QPainter& painter = canvas.Painter();
    QFont font = painter.font();
    font.setPixelSize(cell.height() + 1);
    font.setBold(canvas.Font.Style & fsBold);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(tavrino::ToQColor(canvas.Font.Color));
    painter.drawText(cell.adjusted(-1, -2, 1, 2), Qt::AlignCenter, QString(ch));
  }
};

// The lines of a document as laid out: where each draw item stands.
inline QString Lines(const TCustomRVFormattedData& d) {
  QString s = QStringLiteral("%1x%2:").arg(d.DocumentWidth).arg(d.DocumentHeight);
  for (int i = 0; d.DrawItems && i < d.DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* dli = (*d.DrawItems)[i];
    s += QStringLiteral(" %1@%2,%3,%4,%5").arg(dli->ItemNo).arg(dli->Left).arg(dli->Top).arg(dli->Width).arg(dli->Height);
  }
  return s;
}

// The document's layout down into the cells of its table.
inline QString Layout(TEditor& ed, TRVTableItemInfo& t) {
  QString s = Lines(ed.Data()) + QStringLiteral("\ntable %1x%2").arg(t.Fmt->FWidth).arg(t.Fmt->FHeight);
  for (const std::vector<int>* v : {&t.Fmt->ColStarts, &t.Fmt->RowStarts, &t.Fmt->ColWidths})
    for (const int x : *v) s += QStringLiteral(" %1").arg(x);
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c)
      if (const TRVTableCellData* cell = t.GetCell(r, c))
        s += QStringLiteral("\n%1,%2 [%3,%4,%5,%6] ").arg(r).arg(c).arg(cell->Left()).arg(cell->Top()).arg(cell->Width()).arg(
                 cell->Height()) +
             Lines(*cell);
  return s;
}

// A table's layout down into its cells and the tables nested in them: sizes, columns, rows, and each cell's
// box and lines.
inline QString TableLayout(TRVTableItemInfo& t, const QString& indent) {
  QString s = QStringLiteral("%1table %2x%3").arg(indent).arg(t.Fmt->FWidth).arg(t.Fmt->FHeight);
  for (const std::vector<int>* v : {&t.Fmt->ColStarts, &t.Fmt->RowStarts, &t.Fmt->ColWidths, &t.Fmt->RowHeights}) {
    s += QStringLiteral(" |");
    for (const int x : *v) s += QStringLiteral(" %1").arg(x);
  }
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c)
      if (TRVTableCellData* cell = t.GetCell(r, c)) {
        s += QStringLiteral("\n%1%2,%3 [%4,%5,%6,%7] ")
                 .arg(indent)
                 .arg(r)
                 .arg(c)
                 .arg(cell->Left())
                 .arg(cell->Top())
                 .arg(cell->Width())
                 .arg(cell->Height()) +
             Lines(*cell);
        for (int i = 0; i < cell->ItemCount(); ++i)
          if (auto* nested = dynamic_cast<TRVTableItemInfo*>(cell->GetItem(i)))
            s += QStringLiteral("\n") + TableLayout(*nested, indent + QStringLiteral("  "));
      }
  return s;
}

class RVTableEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    RVTableInitialize();
    auto gi = std::make_unique<TLegibleGraphicInterface>();
    ed.Fake = gi.get();
    ed.StyleSheet->SetGraphicInterface(std::move(gi));
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
    ed.setFocus();
  }
  void TearDown() override { RVBeepHook = nullptr; }

  // A table of rows x cols, its cells holding "r.c" unless told otherwise, inserted at the caret by the
  // editor's InsertItem; prepare changes it before it is inserted.
  TRVTableItemInfo* Insert(int rows, int cols, bool texts = true,
                           const std::function<void(TRVTableItemInfo&)>& prepare = nullptr) {
    data.AddNL("x", 0, 0);
    ed.Format();
    ed.Caret(0, 2);
    BeforeInsertion = ed.SaveRVF();
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols, &data);
    table->SetBorderWidth(1);  // visible in the pictures
    table->SetCellBorderWidth(1);
    if (texts)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) SetCellText(table->GetCell(r, c), QStringLiteral("%1.%2").arg(r).arg(c));
    if (prepare) prepare(*table);
    TRVTableItemInfo* t = table.get();
    EXPECT_TRUE(ed.InsertItem(QString(), std::move(table)));
    EXPECT_EQ(t->GetMyItemNo(), 1);
    EXPECT_NE(t->State() & rvtsInserted, 0);
    return t;
  }
  // A grid operation in an undo group of its own, as the table commands run them; then formatted.
  void InGroup(const std::function<void()>& op) {
    data.BeginUndoSequence(rvutModifyItem, true);
    data.SetUndoGroupMode(true);
    const auto end = qScopeGuard([this] {
      data.SetUndoGroupMode(false);
      data.UndoList->PopIfEmpty();
    });
    op();
  }
  void Reformat(TRVTableItemInfo* t) {
    t->Changed();
    ed.Format();
  }
  // The table laid out again as the editor's item modification does it: the selection stays.
  void ReformatItem(TRVTableItemInfo* t) {
    t->Changed();
    const int itemNo = t->GetMyItemNo();
    t->EndModify(itemNo, t->BeginModify(itemNo));
  }
  // One Ctrl+Z gives `before` back and one Shift+Ctrl+Z `after`, byte for byte.
  void ExpectOneStep(const QByteArray& before, const QByteArray& after) {
    // With a cell editor open the step would wait for it to close.
    data.DestroyInplaceEditor();
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), after);
  }
  int Groups() { return data.UndoList->Count(); }
  // The table's cell editor and the cell it edits.
  TRVTableInplaceEdit* Editor(TRVTableItemInfo* t, int* row = nullptr, int* col = nullptr) {
    int r = -1, c = -1;
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(t->GetEditedCell(r, c));
    if (row) *row = r;
    if (col) *col = c;
    return editor;
  }
  // The table laid out and its cell (row, col) opened in a cell editor; null when none opened.
  TRVTableInplaceEdit* OpenCell(TRVTableItemInfo* t, int row, int col) {
    ed.Format();
    t->EditCell(row, col);
    return Editor(t);
  }
  // The posted requests of the cell editors run.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The document painted on a canvas of its own, as a report or a picture of the editor would paint it.
  QImage PaintedOnOwnCanvas(bool inplaceOnMainCanvas) {
    QImage image(ed.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    data.PaintTo(canvas, QRect(), false, false, inplaceOnMainCanvas, false, true, 0, 0, 0, data.ItemCount() - 1);
    return image;
  }
  // The editor as it is shown (formatting it again would drop a cell selection).
  QImage Picture() { return ed.viewport()->grab().toImage(); }
  void SavePicture(const QString& name) { ASSERT_TRUE(Picture().save(tavrino::test::OutputPath(name))); }
  // Two states side by side, for a person to look at.
  static void SavePictures(const QString& name, const QImage& left, const QImage& right) {
    QImage both(left.width() + right.width() + 8, std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::gray);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 8, 0, right);
    painter.end();
    ASSERT_TRUE(both.save(tavrino::test::OutputPath(name)));
  }

  TEditor ed{4, 3};
  // The document as Insert found it, the text before the table in place.
  QByteArray BeforeInsertion;
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

}  // namespace tavrino::rv::test
