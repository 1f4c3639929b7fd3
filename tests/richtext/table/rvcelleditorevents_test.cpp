// A table cell's editor answers to the main editor's handlers: the text-edit notification of typing and the
// application's paste handler reach the handlers the cell editor was given when it opened.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVCellEditorEvents : public RVTableEdit {};

TEST_F(RVCellEditorEvents, TypingInACellCallsTheHandlerTheCellWasGiven) {
  TRVTableItemInfo* t = Insert(1, 2);
  int calls = 0;
  TCustomDaruZadeEdit* sender = nullptr;
  ed.OnItemTextEdit = [&](TCustomDaruZadeEdit* s, const TRVRawByteString&, TCustomRVData*, int, TRVTag&, int&) {
    ++calls;
    sender = s;
  };
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  // The main editor's handler goes; the cell keeps its copy.
  ed.OnItemTextEdit = nullptr;
  QTest::keyClicks(cell, "z");
  Settle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &ed) << "the root editor is the sender";
  EXPECT_TRUE(CellText(*t, 0, 0).contains(u'z')) << CellText(*t, 0, 0).toStdString();
}

TEST_F(RVCellEditorEvents, PasteInACellAsksTheApplicationsPasteHandler) {
  TRVTableItemInfo* t = Insert(1, 2);
  int asked = 0;
  ed.OnPaste = [&](TCustomDaruZadeEdit* s, bool& doDefault) {
    ++asked;
    EXPECT_EQ(s, &ed);
    doDefault = false;
  };
  auto* mime = new QMimeData;
  mime->setText(QStringLiteral("pasted"));
  QGuiApplication::clipboard()->setMimeData(mime);
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  const QString before = CellText(*t, 0, 1);
  QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CellText(*t, 0, 1), before) << "the handler said no";
}

}  // namespace
}  // namespace tavrino::rv::test
