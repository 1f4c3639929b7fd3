// A table cell's editor answers to the main editor's handlers: the text-edit notification of typing and the
// application's paste handler reach the handlers the cell editor was given when it opened; a paste in the cell
// takes the formats and the picture alignment the program set on the main editor.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "richtext/viewer/rvthread.h"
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

// Ctrl+V in an open cell pastes what the main editor accepts, as the main editor's own paste does.
TEST_F(RVCellEditorEvents, PasteInACellTakesTheMainEditorsFormatsAndPictureAlignment) {
  QImage image(6, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  struct Case {
    const char* name;
    std::function<void(TEditor&)> set;
    std::function<void(QMimeData&)> fill;
    QString cellText;  // "<obj>" for a picture
  };
  const Case cases[] = {
      {"RTF refused: the text instead", [](TEditor& e) { e.AcceptPasteFormats &= ~rvddRTF; },
       [](QMimeData& m) {
         m.setData(ClipboardFormatMimeType(RVClipboardFormatRTF()), "{\\rtf1\\ansi RTF}");
         m.setText(QStringLiteral("plain"));
       },
       QStringLiteral("plain0.1")},
      {"URL accepted: a hyperlink", [](TEditor& e) { e.AcceptPasteFormats |= rvddURL; },
       [](QMimeData& m) { m.setData(ClipboardFormatMimeType(RVClipboardFormatURL()), "http://a.b/"); },
       QStringLiteral("http://a.b/|0.1")},
      {"bitmap", [](TEditor& e) { e.DefaultPictureVAlign = rvvaMiddle; },
       [&](QMimeData& m) { m.setImageData(image); }, QStringLiteral("<obj>|0.1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    ed.AcceptPasteFormats = 191;
    ed.DefaultPictureVAlign = rvvaBaseline;
    c.set(ed);
    // The link keeps its title, the address, and gets a tag of its own: an item of its own in the cell.
    ed.OnReadHyperlink = [](TCustomDaruZade*, const QString&, const QString&, TRVLoadFormat, int&, TRVTag& tag,
                            TRVRawByteString&) { tag = QStringLiteral("url"); };
    TRVTableItemInfo* t = Insert(1, 2);
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
    ASSERT_NE(cell, nullptr);
    auto* mime = new QMimeData;
    c.fill(*mime);
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    Settle();
    QStringList items;
    for (int i = 0; i < cell->ItemCount(); ++i)
      items << (cell->GetItemStyle(i) >= 0 ? cell->RVData->GetItemTextW(i) : QStringLiteral("<obj>"));
    EXPECT_EQ(items.join(u'|').toStdString(), c.cellText.toStdString());
    if (c.cellText.startsWith(u'<')) {
      EXPECT_EQ(cell->GetItemVAlign(0), rvvaMiddle);
    }
    ed.OnReadHyperlink = nullptr;
    data.DestroyInplaceEditor();
  }
}

// Live spelling follows the main editor's mode: a change typed into an open cell starts it only where a change
// typed into the main text would.
TEST_F(RVCellEditorEvents, TypingInACellStartsLiveSpellingOnlyWhenTheMainEditorStartsItOnChanges) {
  for (const TRVLiveSpellingMode mode : {rvlspManualStart, rvlspOnChange}) {
    SCOPED_TRACE(int(mode));
    ed.Clear();
    TRVTableItemInfo* t = Insert(1, 2);
    ed.LiveSpellingMode = mode;
    ed.OnSpellingCheck = [](TCustomDaruZade*, const QString&, int, bool& misspelled) { misspelled = false; };
    const auto end = qScopeGuard([&] {
      ed.ClearLiveSpellingResults();
      ed.OnSpellingCheck = nullptr;
    });
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, "z");
    Settle();
    ASSERT_TRUE(CellText(*t, 0, 0).contains(u'z'));
    EXPECT_EQ(ed.WordEnumThread() != nullptr, mode == rvlspOnChange);
  }
}

// An editor freed with a cell open (its owner, a panel or a dialog, going away) closes the cell without calling a
// handler: the owner that set them is already half gone, and the cell kept copies of them. The editor here is a
// bare one, without the test editor's own clean-up.
TEST(RVCellEditorFreed, FreeingTheEditorWithACellOpenCallsNoHandler) {
  RVTableInitialize();
  TRVFakeGraphicInterface* fake = nullptr;
  const std::unique_ptr<TRVStyle> style = MakeFakeStyle(fake, 3, 2);
  style->UseSound = false;
  const std::unique_ptr<TCanvas> canvas = TCanvas::CreateMeasuringCanvas();
  auto editor = std::make_unique<TDaruZadeEdit>();
  TDaruZadeEdit& ed = *editor;
  ed.SetStyle(style.get());
  ed.SetCanvas(canvas.get());
  ed.setAttribute(Qt::WA_DontShowOnScreen);
  ed.resize(300, 200);
  ed.show();
  ed.RVData->Clear();
  ed.AddNL("x", 0, 0);
  ed.Format();
  auto owned = std::make_unique<TRVTableItemInfo>(2, 2, ed.RVData.get());
  TRVTableItemInfo* t = owned.get();
  ed.InsertItem(QString(), std::move(owned));
  bool freeing = false;
  QStringList late;
  ed.OnChange = [&](TCustomDaruZadeEdit*) { if (freeing) late << QStringLiteral("change"); };
  ed.OnCaretMove = [&](TCustomDaruZadeEdit*) { if (freeing) late << QStringLiteral("caret"); };
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit*) { if (freeing) late << QStringLiteral("text style"); };
  ed.OnCurParaStyleChanged = [&](TCustomDaruZadeEdit*) { if (freeing) late << QStringLiteral("para style"); };
  ed.OnChanging = [&](TCustomDaruZadeEdit*, bool&) { if (freeing) late << QStringLiteral("changing"); };
  ed.Format();
  t->EditCell(1, 1);
  TCustomDaruZadeEdit* cell = ed.InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  // The caret in the cell in a style and paragraph other than the ones an emptied document starts with.
  QTest::keyClicks(cell, "ab");
  cell->ApplyParaStyle(1);
  cell->SetCurTextStyleNo(2);
  QTest::keyClicks(cell, "cd");
  freeing = true;
  editor.reset();
  EXPECT_EQ(late.join(u','), QString());
}

}  // namespace
}  // namespace tavrino::rv::test
