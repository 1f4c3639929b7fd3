// The owner of an editor hears of every control it holds, in the main text as in a table cell: saving and
// loading RVF, moving to and from the undo list, and destruction.
#include <gtest/gtest.h>

#include <QPushButton>

#include "../edit/rvedithost.h"
#include "richtext/document/rvcontrolitem.h"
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

}  // namespace
}  // namespace tavrino::rv::test
