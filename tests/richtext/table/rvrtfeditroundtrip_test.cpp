// Texts an editing session leaves behind, in the main text and in an open cell, written as RTF and read back:
// they come back with the paragraphs and line breaks they had.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <utility>

#include "../edit/rvedithost.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"

namespace tavrino::rv::test {
namespace {

// A text as its paragraphs: "¶" starts one, "↵" a line, "⇟" a page break; a table's cells stand in "[" "]",
// one "|" between cells.
QString Outline(TCustomRVData& d) {
  QString out;
  for (int i = 0; i < d.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = d.GetItem(i);
    out += d.IsParaStart(i) ? u"¶" : item->BR() ? u"↵" : u"";
    if (item->PageBreakBefore()) out += u'⇟';
    if (item->StyleNo >= 0) {
      out += d.GetItemTextW(i);
    } else if (auto* table = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) {
      out += u'[';
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->Cells(r, c)) {
            if (r + c > 0) out += u'|';
            out += Outline(*cell->GetRVData());
          }
      out += u']';
    } else {
      out += QStringLiteral("<%1>").arg(item->StyleNo);
    }
  }
  return out;
}

// The editor's document written as RTF and read into a fresh editor: the outline read back, and the RTF.
std::pair<QString, QByteArray> ReadBackThroughRTF(TEditor& ed) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(ed.SaveRTFToStream(out, false));
  TEditor back;
  QBuffer in;
  in.setData(out.data());
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(back.LoadRTFFromStream(in));
  return {Outline(back.Data()), out.data()};
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(w, &release);
}

std::unique_ptr<TRVTableItemInfo> NewTable(TCustomRVData* data, int rows, int cols, const QString& prefix) {
  auto table = std::make_unique<TRVTableItemInfo>(rows, cols, data);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(prefix + QString::number(r * cols + c), 0, 0);
    }
  return table;
}

class RTFEditRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { RVTableInitialize(); }

  // "x", a table of one row (with table), "y"; the editor to work in: the main one, or the editor of the open
  // cell 0,0 of the table.
  TCustomDaruZadeEdit& Place(bool inCell, bool withTable) {
    ed.Data().AddNL(QStringLiteral("x"), 0, 0);
    if (inCell || withTable) ed.Data().AddItem(QString(), NewTable(ed.RVData.get(), 1, 2, QStringLiteral("c")));
    ed.Data().AddNL(QStringLiteral("y"), 0, 0);
    ed.Format();
    if (!inCell) return ed;
    auto* table = static_cast<TRVTableItemInfo*>(ed.Data().GetItem(1));
    table->EditCell(0, 0);
    EXPECT_TRUE(ed.InplaceEditEditor());
    return *ed.GetTopLevelEditor();
  }

  // The main text, with any cell closed, is as expected, and written as RTF reads back the same.
  void ExpectRoundTrip(const QString& expected) {
    ed.Data().DestroyInplaceEditor();
    const QString written = Outline(ed.Data());
    ASSERT_EQ(written, expected);
    const auto [read, rtf] = ReadBackThroughRTF(ed);
    EXPECT_EQ(read, written) << rtf.constData();
  }

  TEditor ed;
};

// A page break put before a table, then a table put there: two tables in a row, the second on a new page. RTF keeps them apart by a paragraph holding the page break (other readers join
// tables that touch); read back, that paragraph is the second table's page break, not a paragraph of its own.
// In an open cell the page break is refused and the table goes in at the caret.
TEST_F(RTFEditRoundTrip, TableInsertedWhereAPageBreakWasPut) {
  const struct {
    const char* Name;
    bool InCell;
    int ItemNo, Offs;  // the caret, in the text or in the cell
    const char* Written;
  } cases[] = {
      {"before a table", false, 1, 0, "¶x¶⇟[¶t0]¶⇟[¶c0|¶c1]¶y"},
      {"at the start of the paragraph after a table", false, 2, 1, "¶x¶[¶c0|¶c1]¶[¶t0]¶⇟y"},
      {"in a cell", true, 0, 3, "¶x¶[¶c0¶[¶t0]|¶c1]¶y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ed.Data().DestroyInplaceEditor();
    ed.Clear();
    TCustomDaruZadeEdit& e = Place(c.InCell, true);
    e.EditData().SetSelectionBounds(c.ItemNo, c.Offs, c.ItemNo, c.Offs);
    e.InsertPageBreak();
    e.InsertItem(QString(), NewTable(e.RVData.get(), 1, 1, QStringLiteral("t")));
    ExpectRoundTrip(QString::fromUtf8(c.Written));
  }
}

// An empty paragraph of its own on a new page between two tables stays a paragraph: only the bare mark that
// keeps two tables apart is the next table's page break.
TEST_F(RTFEditRoundTrip, EmptyParagraphOnANewPageBetweenTablesStays) {
  ed.Data().AddNL(QStringLiteral("x"), 0, 0);
  ed.Data().AddItem(QString(), NewTable(ed.RVData.get(), 1, 1, QStringLiteral("a")));
  ed.Data().AddNL(QString(), 0, 0);
  ed.Data().GetItem(2)->SetPageBreakBefore(true);
  ed.Data().AddItem(QString(), NewTable(ed.RVData.get(), 1, 1, QStringLiteral("b")));
  ed.Data().AddNL(QStringLiteral("y"), 0, 0);
  ed.Format();
  ExpectRoundTrip(QStringLiteral("¶x¶[¶a0]¶⇟¶[¶b0]¶y"));
}

// Line breaks ending the text or a cell, taken back and put again: read back, the text ends with as many
// empty lines, and no empty paragraph after them.
TEST_F(RTFEditRoundTrip, LineBreaksEndingATextUndoneAndRedone) {
  for (const bool inCell : {false, true})
    for (int lines = 1; lines <= 2; ++lines)
      for (int undone = 0; undone <= lines; ++undone) {
        SCOPED_TRACE(testing::Message() << (inCell ? "cell, " : "text, ") << lines << " lines, " << undone << " undone");
        ed.Data().DestroyInplaceEditor();
        ed.Clear();
        TCustomDaruZadeEdit& e = Place(inCell, false);
        SendKey(&e, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < lines; ++i) SendKey(&e, Qt::Key_Return, Qt::ShiftModifier);
        for (int i = 0; i < undone; ++i) e.Undo();
        for (int i = 0; i < undone; ++i) e.Redo();
        const QString breaks(lines, u'↵');
        ExpectRoundTrip(inCell ? "¶x¶[¶c0" + breaks + "|¶c1]¶y" : "¶x¶y" + breaks);
      }
}

// Line breaks right after a table (Shift+Enter at the end of a text or cell that ends with a table): the first
// line starts the text after the table, which RTF holds as a paragraph; read back, no empty paragraph comes
// before it.
TEST_F(RTFEditRoundTrip, LineBreaksRightAfterATable) {
  const struct {
    int Depth;  // 0: the main text, 1: a cell, 2: a cell of a table nested in a cell
    std::vector<std::pair<const char*, bool>> After;  // items after the inner table: text, line break
    const char* Read;
  } cases[] = {
      {0, {{"", true}}, "¶x¶[¶n0]¶¶y"},
      {0, {{"", true}, {"t", true}}, "¶x¶[¶n0]¶↵t¶y"},
      {0, {{"t", true}}, "¶x¶[¶n0]¶t¶y"},
      {1, {{"", true}, {"", true}}, "¶x¶[¶[¶n0]¶↵|¶c1]¶y"},
      {1, {{"", true}, {"t", true}}, "¶x¶[¶[¶n0]¶↵t|¶c1]¶y"},
      {2, {{"", true}, {"", true}}, "¶x¶[¶[¶[¶n0]¶↵|¶m1]|¶c1]¶y"},
      {2, {{"", true}, {"t", true}}, "¶x¶[¶[¶[¶n0]¶↵t|¶m1]|¶c1]¶y"},
      {2, {{"t", true}}, "¶x¶[¶[¶[¶n0]¶t|¶m1]|¶c1]¶y"},
  };
  for (const auto& c : cases) {
    ed.Data().DestroyInplaceEditor();
    ed.Clear();
    ed.Data().AddNL(QStringLiteral("x"), 0, 0);
    // The tables holding the text, outermost first; each goes into its holder once its cell is filled (a
    // table put in with an empty cell gets an empty paragraph there).
    std::vector<std::pair<TCustomRVData*, std::unique_ptr<TRVTableItemInfo>>> holders;
    TCustomRVData* d = ed.RVData.get();
    for (int level = 0; level < c.Depth; ++level) {
      auto table = NewTable(d, 1, 2, QString(u"cm"[level]));
      TCustomRVData* cell = table->Cells(0, 0);
      cell->Clear();
      holders.emplace_back(d, std::move(table));
      d = cell;
    }
    d->AddItem(QString(), NewTable(d, 1, 1, QStringLiteral("n")));
    for (const auto& [text, line] : c.After) {
      d->AddNL(QString::fromUtf8(text), 0, 0);
      if (line) d->GetItem(d->ItemCount() - 1)->ItemOptions |= rvioBR;
    }
    for (auto h = holders.rbegin(); h != holders.rend(); ++h) h->first->AddItem(QString(), std::move(h->second));
    ed.Data().AddNL(QStringLiteral("y"), 0, 0);
    ed.Format();
    SCOPED_TRACE(Outline(ed.Data()).toStdString());
    const auto [read, rtf] = ReadBackThroughRTF(ed);
    EXPECT_EQ(read, QString::fromUtf8(c.Read)) << rtf.constData();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
