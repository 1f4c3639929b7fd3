// The owner of an editor hears of every control it holds, in the main text as in a table cell: saving and
// loading RVF, moving to and from the undo list, and destruction.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <functional>

#include "../edit/rvedithost.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {
namespace {

void RegisterActionButton() {
  RegisterRVControlClass({"TActionButton", &QPushButton::staticMetaObject,
                          [] { return std::make_unique<QPushButton>(); }, [](const QWidget&, TComponentWriter&) {},
                          [](QWidget&, TComponentReader&, QByteArrayView) { return false; }});
}

TEST(RVControlActions, TheOwnerHearsOfControlsInTheMainTextAndInCells) {
  RVTableInitialize();
  RegisterActionButton();
  for (bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a cell" : "in the main text");
    TEditor ed;
    std::vector<TRVControlAction> heard;
    ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction action, int, QObject*& control) {
      EXPECT_NE(control, nullptr);
      heard.push_back(action);
    };
    TCustomRVData* target = &ed.Data();
    if (inCell) {
      auto table = std::make_unique<TRVTableItemInfo>(1, 1, &ed.Data());
      target = table->Cells(0, 0);
      target->Clear();
      ed.Data().AddItem(QString(), std::move(table));
    }
    target->AddNL(QStringLiteral("a"), 0, 0);
    target->AddControlEx("button", new QPushButton, -1, rvvaBaseline);
    ed.Format();

    const QByteArray rvf = ed.SaveRVF();
    EXPECT_EQ(heard, (std::vector<TRVControlAction>{rvcaBeforeRVFSave, rvcaAfterRVFSave}));
    heard.clear();

    QByteArray copy = rvf;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ed.LoadRVFFromStream(in));
    EXPECT_EQ(heard, (std::vector<TRVControlAction>{rvcaDestroy, rvcaAfterRVFLoad}));
    heard.clear();
    ed.Format();

    if (!inCell) {
      // The control (item 1) deleted and the deletion undone.
      ed.Select(1, 0, 1, 1);
      QTest::keyClick(&ed, Qt::Key_Delete);
      EXPECT_EQ(heard, std::vector<TRVControlAction>{rvcaMoveToUndoList});
      ed.Undo();
      EXPECT_EQ(heard, (std::vector<TRVControlAction>{rvcaMoveToUndoList, rvcaMoveFromUndoList}));
      heard.clear();
    }

    ed.Data().Clear();
    EXPECT_EQ(heard, std::vector<TRVControlAction>{rvcaDestroy});
  }
}

// A 1 x 1 table for host whose cell holds a button.
std::unique_ptr<TRVTableItemInfo> TableWithButton(TCustomRVData* host, QPointer<QPushButton>& button) {
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, host);
  TRVTableCellData* cell = table->Cells(0, 0);
  cell->Clear();
  button = new QPushButton;
  cell->AddControlEx("button", button.data(), 0, rvvaBaseline);
  return table;
}

// A note continuing the paragraph before it, its text the one item text makes for it.
template <class Note>
std::unique_ptr<TCustomRVItemInfo> NoteHolding(TCustomRVData* host,
                                               const std::function<std::unique_ptr<TCustomRVItemInfo>(TCustomRVData*)>& text) {
  auto note = std::make_unique<Note>(host, 0, 1, false);
  note->Document()->AddItem(QString(), text(note->Document()));
  note->ParaNo = -1;
  return note;
}

// A table holding a control stands anywhere in the editor's document: whatever sub-documents lie between, a
// deleted table's cell hands its control's notifications to the undo list's owner, and the owner hears the
// control go with the history, from the undo list and from the redo list.
TEST(RVControlActions, TheOwnerHearsOfAControlLeavingTheHistoryFromATableInAnySubDocument) {
  RVTableInitialize();
  RegisterActionButton();
  using Make = std::function<std::unique_ptr<TCustomRVItemInfo>(TCustomRVData*, QPointer<QPushButton>&)>;
  struct Place {
    const char* name;
    Make make;  // the item put after "a" in its own paragraph (a table) or in "a"'s (a note)
  } places[] = {
      {"main text", [](TCustomRVData* host, QPointer<QPushButton>& b) { return TableWithButton(host, b); }},
      {"footnote",
       [](TCustomRVData* host, QPointer<QPushButton>& b) {
         return NoteHolding<TRVFootnoteItemInfo>(host, [&](TCustomRVData* d) { return TableWithButton(d, b); });
       }},
      {"endnote",
       [](TCustomRVData* host, QPointer<QPushButton>& b) {
         return NoteHolding<TRVEndnoteItemInfo>(host, [&](TCustomRVData* d) { return TableWithButton(d, b); });
       }},
      {"table in a footnote's table",
       [](TCustomRVData* host, QPointer<QPushButton>& b) {
         return NoteHolding<TRVFootnoteItemInfo>(host, [&](TCustomRVData* d) {
           auto outer = std::make_unique<TRVTableItemInfo>(1, 1, d);
           TRVTableCellData* cell = outer->Cells(0, 0);
           cell->Clear();
           cell->AddItem(QString(), TableWithButton(cell, b));
           return outer;
         });
       }},
      {"footnote in a cell",
       [](TCustomRVData* host, QPointer<QPushButton>& b) {
         auto outer = std::make_unique<TRVTableItemInfo>(1, 1, host);
         TRVTableCellData* cell = outer->Cells(0, 0);
         cell->Clear();
         cell->AddNL(QStringLiteral("c"), 0, 0);
         cell->AddItem(QString(),
                       NoteHolding<TRVFootnoteItemInfo>(cell, [&](TCustomRVData* d) { return TableWithButton(d, b); }));
         return outer;
       }},
  };
  enum Path { Deleted, DeletedUndoneRedone, InsertedUndone };
  for (const Place& place : places)
    for (const Path path : {Deleted, DeletedUndoneRedone, InsertedUndone}) {
      SCOPED_TRACE(std::string(place.name) + (path == Deleted               ? ", deleted"
                                              : path == DeletedUndoneRedone ? ", deleted, undone, redone"
                                                                            : ", inserted, undone"));
      TEditor ed;
      ed.Data().AddNL(QStringLiteral("a"), 0, 0);
      QPointer<QPushButton> button;
      std::unique_ptr<TCustomRVItemInfo> item = place.make(&ed.Data(), button);
      if (item->StyleNo == rvsTable) item->ParaNo = 0;
      if (path == InsertedUndone) {
        ed.Format();
        ed.Caret(0, 1);
        ASSERT_TRUE(ed.InsertItem(QString(), std::move(item)));
        ed.Undo();
      } else {
        ed.Data().AddItem(QString(), std::move(item));
        ed.Format();
        ed.Data().SelectAll();
        ASSERT_TRUE(ed.DeleteSelection());
        if (path == DeletedUndoneRedone) {
          ed.Undo();
          ASSERT_TRUE(button);
          ed.Redo();
        }
      }
      ASSERT_TRUE(button) << "the control is kept with the history";
      std::vector<TRVControlAction> heard;
      ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction action, int, QObject*&) { heard.push_back(action); };
      ed.ClearUndo();
      ed.OnControlAction = nullptr;
      EXPECT_FALSE(button) << "the control goes with the history";
      EXPECT_EQ(heard, std::vector<TRVControlAction>{rvcaDestroyInUndoList});
    }
}

// The controls of a document, found wherever they stand (cells included).
void CollectControls(TCustomRVData& data, std::vector<TRVControlItemInfo*>& out) {
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (auto* item = dynamic_cast<TRVControlItemInfo*>(data.GetItem(i))) out.push_back(item);
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i)))
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TCustomRVData* cell = table->Cells(r, c)) CollectControls(*cell, out);
  }
}

// Pasting RVF (or inserting it) reads it the way a load does: the owner of the editor hears of each control
// that arrived, once, with the control now in its document; in the main text and in an open cell, with the
// control's state in the RVF or asked of the application by name, and inside a pasted table.
TEST(RVControlActions, TheOwnerHearsOfControlsPastedAsRVF) {
  RVTableInitialize();
  RegisterActionButton();
  struct Case {
    const char* name;
    bool inCell, body, inTable;
  };
  for (const Case& c : {Case{"main text", false, true, false}, Case{"open cell", true, true, false},
                        Case{"main text, asked by name", false, false, false},
                        Case{"open cell, asked by name", true, false, false},
                        Case{"main text, in a table", false, true, true},
                        Case{"main text, in a table, asked by name", false, false, true}}) {
    SCOPED_TRACE(c.name);
    QByteArray rvf;
    {
      TEditor source;
      if (!c.body) source.RVFOptions &= ~TRVFOptions(rvfoSaveControlsBody);
      TCustomRVData* where = &source.Data();
      if (c.inTable) {
        auto table = std::make_unique<TRVTableItemInfo>(1, 1, &source.Data());
        where = table->Cells(0, 0);
        where->Clear();
        source.Data().AddNL(QStringLiteral("a"), 0, 0);
        source.Data().AddItem(QString(), std::move(table));
      }
      where->AddNL(QStringLiteral("a"), 0, 0);
      where->AddControlEx("button", new QPushButton, -1, rvvaBaseline);
      where->AddNL(QStringLiteral("z"), 0, -1);
      source.Format();
      rvf = source.SaveRVF();
    }
    std::vector<std::pair<TRVControlAction, QObject*>> heard;
    TEditor ed;
    int asked = 0;
    ed.OnRVFControlNeeded = [&](TCustomDaruZade*, const QString& name, const TRVTag&) -> QObject* {
      EXPECT_EQ(name, QStringLiteral("button"));
      ++asked;
      return new QPushButton;
    };
    ed.Data().AddNL(QStringLiteral("b"), 0, 0);
    TRVTableItemInfo* table = nullptr;
    if (c.inCell) {
      auto made = std::make_unique<TRVTableItemInfo>(1, 1, &ed.Data());
      table = made.get();
      ed.Data().AddItem(QString(), std::move(made));
    }
    ed.Format();
    TCustomDaruZadeEdit* target = &ed;
    if (c.inCell) {
      table->EditCell(0, 0);
      int row = -1, col = -1;
      target = dynamic_cast<TCustomDaruZadeEdit*>(table->GetEditedCell(row, col));
      ASSERT_NE(target, nullptr);
    }
    target->RVData->SetSelectionBounds(0, 1, 0, 1);
    ed.OnControlAction = [&](TCustomDaruZade*, TRVControlAction action, int, QObject*& control) {
      heard.emplace_back(action, control);
    };
    QByteArray copy = rvf;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ed.InsertRVFFromStreamEd(in));
    ed.OnControlAction = nullptr;
    EXPECT_EQ(asked, c.body ? 0 : 1);
    std::vector<TRVControlItemInfo*> pasted;
    CollectControls(*target->RVData, pasted);
    ASSERT_EQ(pasted.size(), 1u);
    ASSERT_NE(pasted[0]->Control(), nullptr) << "the pasted item holds a control";
    EXPECT_NE(pasted[0]->Control()->parentWidget(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::pair<TRVControlAction, QObject*>>{{rvcaAfterRVFLoad, pasted[0]->Control()}}));
  }
}

}  // namespace
}  // namespace tavrino::rv::test
