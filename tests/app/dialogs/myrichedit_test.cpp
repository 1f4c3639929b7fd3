// The rich-text editing panel: typing and undo, the toolbar's conversions, links, storage, the table
// and link dialogs and the spreadsheet import on a workbook held in memory.
#include "app/dialogs/myrichedit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include "app/dialogs/customborder.h"
#include "app/dialogs/tabledialogs.h"
#include "controls/base/beep.h"
#include "controls/base/popupmenu.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/button.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/render/richedithost.h"
#include "platform/base/freenode.h"
#include "platform/graphics/font.h"
#include "platform/system/dmservices.h"
#include "platform/system/filechooser.h"
#include "platform/system/messagebox.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablegrid.h"
#include "richtext/viewer/rvrvdata.h"
#include "testsupport.h"
#include "realinput.h"

namespace tavrino::test {
namespace {

namespace x11 = tavrino::test::x11;

// The common ground of the panel tests: a shown panel with the keyboard focus in its editor, beeps
// counted through a hook and message boxes gathered in a list. Dialogs are answered by a
// DialogRunner and file dialogs from the NextFiles queue, so no test waits for a user.
class MyRichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rz::SetBeepHook([this] { ++Beeps; });
    test::Messages().clear();
    Panel.show();
    Panel.rve->setFocus();
  }
  // The beep hook holds a pointer to this fixture, and the spreadsheet factory and the queued file
  // answers outlive a single test. Left in place, they would reach into the next one.
  void TearDown() override {
    rz::SetBeepHook({});
    SetSpreadsheetFactory({});
    NextFiles().clear();
  }
  // The document in its stored form. Comparing two of these finds differences that the visible
  // text hides, such as a changed style, tag or paragraph.
  QByteArray Rvf() { return Panel.Host().SaveRVF(); }
  // The document without the styles that undoing left unused; deleting them empties the undo history.
  QByteArray Doc() {
    // A conversion may add a style that undoing does not remove, so plain bytes would differ after
    // a complete undo. Since this also empties the undo history, it has to come after the last
    // undo or redo of a check.
    Panel.rve->DeleteUnusedStyles(true, true, true);
    return Rvf();
  }
  void Type(const char* text) {
    QTest::keyClicks(Panel.rve, QString::fromUtf8(text));
  }
  // Selects characters [from, to) of the first line with Shift+arrows, as a user does.
  void Select(int from, int to) {
    // Ctrl+Home first, so that the count starts at the beginning whatever was selected before. On
    // "ABCDE" Select(1, 3) steps over A and then extends over "BC".
    QTest::keyClick(Panel.rve, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < from; ++i) QTest::keyClick(Panel.rve, Qt::Key_Right);
    for (int i = from; i < to; ++i) QTest::keyClick(Panel.rve, Qt::Key_Right, Qt::ShiftModifier);
  }
  // Goes from the item to its style number and from there to the style in the panel's list. The
  // style is shared: writing to the result changes each item that has this number.
  rv::TFontInfo& ItemStyle(int item) {
    return *Panel.rvs->TextStyles().Items(Panel.rve->GetItemStyle(item));
  }
  rv::TParaInfo& ParaStyle(int item) {
    return *Panel.rvs->ParaStyles().Items(Panel.rve->GetItemPara(item));
  }
  static void Press(rz::TRzToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // The link dialog is answered with this text and target.
  void AnswerLink(const QString& text, const QString& target) {
    // Text and target are captured by value, as the runner is called after this method has
    // returned. The cast below is unchecked, so this answer fits the link dialog alone and must be
    // replaced before another dialog opens.
    Panel.DialogRunner = [text, target](QDialog& d) {
      auto& link = static_cast<TfmInsertLink&>(d);
      link.edtText->setText(text);
      link.edtLink->setText(target);
      return int(QDialog::Accepted);
    };
  }
  // Compared without printing both documents on a failure.
  static bool Same(const QByteArray& a, const QByteArray& b) { return a == b; }
  // Goes back as far as the history reaches, so a test that wants to return to its typed text
  // calls ClearUndo after the typing. Otherwise the typing would be undone as well.
  void UndoAll() {
    while (Panel.rve->EMCanUndo()) Step(false);
  }
  // With a cell being edited the document's step runs once the cell editor has closed, from the event loop.
  void Step(bool redo) {
    redo ? Panel.rve->Redo() : Panel.rve->Undo();
    // Runs the step that was put off until the cell editor had closed. Without it the document
    // would be read before the undo had happened.
    QCoreApplication::processEvents();
  }

  TMyRichEdit Panel;
  int Beeps = 0;
  // The texts of the messages shown since the last clear, in their order, so that a test can check
  // how many there were and what they said.
  static QStringList Texts() {
    QStringList texts;
    for (const auto& m : test::Messages()) texts << m.Text;
    return texts;
  }
};

TEST_F(MyRichEditTest, IsNeverNarrowerThanItsToolbarAndLaysItOutInOneOrTwoRows) {
  // Wider than 533 only for the toolbar: both colour lists hold the sixteen standard names, and every button
  // of the second row shows.
  EXPECT_GT(Panel.width(), 533);
  EXPECT_EQ(Panel.height(), 160);
  // The least width depends on the toolbar's contents, so it is taken from the panel and not
  // written as a number. Asking for 300 must give this same width.
  const int least = Panel.width();
  Panel.resize(300, 160);
  EXPECT_EQ(Panel.width(), least);
  EXPECT_EQ(Panel.pnToolBar->height(), 60);
  EXPECT_EQ(Panel.cboFonts->pos().x(), 3);
  EXPECT_EQ(Panel.btnNew->pos().x(), 3);
  EXPECT_GT(Panel.cboFonts->y(), 30);
  EXPECT_EQ(Panel.rve->y(), 60);
  EXPECT_EQ(Panel.cboFontSizes->count(), 195);
  EXPECT_EQ(Panel.cboLineSpace->count(), 171);
  EXPECT_EQ(Panel.cboLineSpace->Text(), QStringLiteral("100"));
  EXPECT_EQ(Panel.cboFonts->Text(), QStringLiteral("Arial"));  // the panel's own font, drawn with its metric twin
  // The last control of each row stays inside the toolbar's bevel.
  EXPECT_LE(Panel.seRotate->geometry().right(), Panel.pnToolBar->width() - 3);
  EXPECT_LE(Panel.btnTable->geometry().right(), Panel.pnToolBar->width() - 3);
  Panel.grab().save(OutputPath(QStringLiteral("panel_two_rows.png")));
  // The flag alone does not move the controls; updatePos lays them out again. The toolbar goes
  // from 60 to 30 high, the editor moves up to 30, and the buttons that began the second row now
  // stand behind the table button.
  Panel.FbLine = true;
  Panel.resize(1100, 160);
  Panel.updatePos();
  EXPECT_EQ(Panel.pnToolBar->height(), 30);
  EXPECT_LT(Panel.cboFonts->y(), 10);
  EXPECT_GT(Panel.btnNew->x(), Panel.btnTable->x());
  EXPECT_EQ(Panel.rve->y(), 30);
  EXPECT_LE(Panel.seRotate->geometry().right(), Panel.pnToolBar->width() - 3);
  Panel.grab().save(OutputPath(QStringLiteral("panel_one_row.png")));
  // Without the picture, link and table buttons (as on the subtitle page) the owner's width holds again,
  // and a request below 533 is raised to 533.
  Panel.FbLine = false;
  for (QWidget* w : {Panel.btnPicture, Panel.btnLink, Panel.btnTable}) w->hide();
  // With the three buttons hidden the toolbar needs less room, so the limit here is the fixed 533
  // and no longer the width measured at the start.
  Panel.resize(300, 160);
  EXPECT_EQ(Panel.width(), 533);
  EXPECT_LE(Panel.cbHorizontalToVertical->geometry().right(), Panel.pnToolBar->width() - 3);
}

TEST_F(MyRichEditTest, TypingBackspaceUndoAndRedoRestoreTheDocumentByteForByte) {
  int changes = 0;
  Panel.OnChange = [&] { ++changes; };
  const QByteArray empty = Rvf();
  Type("ABCDE");
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABCDE"));
  // At least one change for each letter; more are allowed, since hosts only need to hear that
  // something changed.
  EXPECT_GE(changes, 5);
  QTest::keyClick(Panel.rve, Qt::Key_Backspace);
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABCD"));
  const QByteArray typed = Rvf();
  // How typing is grouped into undo steps is left open. The steps are counted on the way back, and
  // the same number of redos must lead to the document as it was before the first undo.
  int undone = 0;
  while (Panel.rve->EMCanUndo()) Panel.rve->Undo(), ++undone;
  EXPECT_TRUE(Same(Rvf(), empty));
  for (int i = 0; i < undone; ++i) Panel.rve->Redo();
  EXPECT_TRUE(Same(Rvf(), typed));
  Panel.grab().save(OutputPath(QStringLiteral("panel_typed_alone.png")));
}

TEST_F(MyRichEditTest, ToolbarConversionsChangeTheSelectionAndUndoByteForByte) {
  Type("ABCDE");
  // Makes the typed text the earliest state that undo can reach, so that UndoAll takes back the
  // conversion and leaves "ABCDE".
  Panel.rve->ClearUndo();
  const QByteArray before = Rvf();
  // Three commands press a button. The others set a box first and then call the conversion by its
  // number, as the conversion takes its value from the box.
  const std::function<void()> commands[] = {
      [&] { Press(Panel.btnBold); },
      [&] { Press(Panel.btnItalic); },
      [&] { Press(Panel.btnUnderLine); },
      [&] {
        Panel.cboFontSizes->SetItemIndex(Panel.cboFontSizes->findText(QStringLiteral("24")));
        Panel.ApplyTextConversion(6);
      },
      [&] {
        Panel.cboForeColor->SetSelected(clRed);
        Panel.ApplyTextConversion(7);
      },
      [&] {
        Panel.cboWordSpace->SetItemIndex(3);
        Panel.ApplyTextConversion(11);
      },
  };
  for (const auto& command : commands) {
    // The selection is made again for each command, because undoing the one before need not leave
    // it as it was.
    Select(1, 3);
    command();
    EXPECT_FALSE(Same(Rvf(), before));
    UndoAll();
    EXPECT_TRUE(Same(Doc(), before));
  }
  Select(1, 3);
  Press(Panel.btnBold);
  // Bold on "BC" cuts the line into the items "A", "BC" and "DE". Item 1 is therefore the
  // selection and item 0 the untouched text before it.
  ASSERT_GE(Panel.rve->ItemCount(), 2);
  EXPECT_TRUE(ItemStyle(1).Style & fsBold);
  EXPECT_FALSE(ItemStyle(0).Style & fsBold);
  EXPECT_TRUE(ItemStyle(0).Unicode && ItemStyle(1).Unicode);
  UndoAll();
  Select(1, 3);
  Panel.cboFontSizes->SetItemIndex(Panel.cboFontSizes->findText(QStringLiteral("24")));
  Panel.ApplyTextConversion(6);
  EXPECT_EQ(ItemStyle(1).Size, 24);
  Panel.cboWordSpace->SetItemIndex(3);
  Panel.ApplyTextConversion(11);
  // The spacing is added to the selection that already has size 24, and entry 3 of the box stands
  // for a spacing of 3.
  EXPECT_EQ(ItemStyle(1).CharSpacing, 3);
}

// RTF pasted or dropped into the panel takes the panel's one style, even where a style like the RTF's exists.
TEST_F(MyRichEditTest, PastedAndDroppedRtfTakesThePanelsStyle) {
  Type("ABCDE");
  Select(1, 3);
  Press(Panel.btnBold);
  // Makes sure that a bold style is already there. An import that looked for a matching style
  // would find this one, and the bold RTF would then not end in style 0.
  ASSERT_GE(Panel.rvs->TextStyles().Count(), 2);
  const QByteArray rtf = QByteArrayLiteral("{\\rtf1\\ansi {\\b bold}}");
  // Makes a new object for each use because the owners differ: the clipboard takes over what it is
  // given, while the drop's data stays with the unique_ptr in the test.
  const auto rtfData = [&] {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), rtf);
    return data;
  };
  QTest::keyClick(Panel.rve, Qt::Key_End, Qt::ControlModifier);
  QApplication::clipboard()->setMimeData(rtfData());
  Panel.rve->Paste();
  std::unique_ptr<QMimeData> dropped(rtfData());
  const QPoint at(2, 2);
  // Enter, move and drop are sent in the order in which a real drag delivers them. They go to the
  // viewport, since that is the widget of a scroll area that receives the mouse and drag events.
  QDragEnterEvent enter(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Panel.rve->viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Panel.rve->viewport(), &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Panel.rve->viewport(), &drop);
  // In the panel's one style the pasted runs join the text around them.
  QString text;
  for (int i = 0; i < Panel.rve->ItemCount(); ++i) {
    const QString item = Panel.rve->GetItemTextW(i);
    text += item;
    if (item.contains(QStringLiteral("bold"))) {
      EXPECT_EQ(Panel.rve->GetItemStyle(i), 0) << i;
      EXPECT_EQ(Panel.rve->GetItemPara(i), 0) << i;
    }
  }
  // One from the paste and one from the drop. The text is joined from the items first, as the
  // number of items depends on how the runs were merged.
  EXPECT_EQ(text.count(QStringLiteral("bold")), 2) << text.toStdString();
}

TEST_F(MyRichEditTest, ParagraphButtonsAlignIndentWithinLimitsAndSetLineSpacing) {
  Type("ABCDE");
  Panel.rve->ClearUndo();
  const QByteArray before = Doc();
  Press(Panel.btnCenter);
  EXPECT_EQ(int(ParaStyle(0).Alignment), 2);
  Press(Panel.btnJustify);
  EXPECT_EQ(int(ParaStyle(0).Alignment), 3);
  // Eleven equal steps cannot add up to exactly 200, so the indent was held at its limit. Eleven
  // steps back then end at 0 and do not go below it.
  for (int i = 0; i < 11; ++i) Press(Panel.btnIndentInc);
  EXPECT_EQ(ParaStyle(0).LeftIndent, 200);
  for (int i = 0; i < 11; ++i) Press(Panel.btnIndentDec);
  EXPECT_EQ(ParaStyle(0).LeftIndent, 0);
  Panel.cboLineSpace->SetItemIndex(Panel.cboLineSpace->findText(QStringLiteral("150")));
  Panel.ApplyParaConversion(5);
  EXPECT_EQ(ParaStyle(0).LineSpacing, 150);
  UndoAll();
  EXPECT_TRUE(Same(Doc(), before));
}

TEST_F(MyRichEditTest, AStyleValueTheBoxesLackTakesThePanelFontsWhenTheCaretEntersIt) {
  Type("AB");
  // Writes a size that the box does not list straight into the style, behind the panel's back.
  // Updating the toolbar then changes the style itself to 10, not just what the box shows.
  Panel.rvs->TextStyles().Items(Panel.rve->GetItemStyle(0))->Size = 201;
  Panel.UpdateToolBarState();
  EXPECT_EQ(ItemStyle(0).Size, 10);
  EXPECT_EQ(Panel.cboFontSizes->Text(), QStringLiteral("10"));
}

TEST_F(MyRichEditTest, LinkGivesTheSelectionTheLinkStyleAndItsTargetAsOneUndoStep) {
  Type("ABC");
  Panel.rve->ClearUndo();
  const QByteArray before = Rvf();
  // Offsets count the places between characters from 1, so 1 to 4 in item 0 is the whole of "ABC".
  Panel.rve->SetSelectionBounds(0, 1, 0, 4);
  Panel.DialogRunner = [](QDialog& d) {
    // The runner fills in the target alone. The text stays as the dialog offered it, which is the
    // selected text.
    static_cast<TfmInsertLink&>(d).edtLink->setText(QStringLiteral("http://a.b"));
    return int(QDialog::Accepted);
  };
  Panel.btnLinkClick();
  rv::TFontInfo& link = ItemStyle(0);
  EXPECT_EQ(link.Color, TColor(0xFF0000));
  EXPECT_TRUE(link.Style & fsUnderline);
  EXPECT_TRUE(link.Jump);
  EXPECT_EQ(std::get<QString>(Panel.rve->GetItemTag(0)), QStringLiteral("http://a.b"));
  // The latest undo entry is the one for the tag, which names the whole step that also holds the
  // change of style.
  EXPECT_EQ(Panel.rve->UndoAction(), rv::rvutTag);
  UndoAll();
  EXPECT_TRUE(Same(Doc(), before));

  // No selection and a target: the text goes in with its tag; neither: a beep.
  AnswerLink(QStringLiteral("XY"), QStringLiteral("http://x.y"));
  Panel.btnLinkClick();
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABCXY"));
  EXPECT_EQ(std::get<QString>(Panel.rve->GetItemTag(Panel.rve->ItemCount() - 1)), QStringLiteral("http://x.y"));
  Panel.DialogRunner = [](QDialog& d) {
    // An empty target with nothing selected leaves nothing to insert. The single beep counted
    // below also shows that the two links before went in silently.
    static_cast<TfmInsertLink&>(d).edtLink->clear();
    return int(QDialog::Accepted);
  };
  Panel.btnLinkClick();
  EXPECT_EQ(Beeps, 1);
}

// The dialog accepted on a link as it is changes nothing, and leaves no step: one Ctrl+Z still takes the link
// back.
TEST_F(MyRichEditTest, ALinkAcceptedUnchangedLeavesNoUndoStep) {
  Type("ABC");
  Panel.rve->ClearUndo();
  const QByteArray before = Rvf();
  Panel.rve->SetSelectionBounds(0, 1, 0, 4);
  AnswerLink(QStringLiteral("ABC"), QStringLiteral("http://a.b"));
  Panel.btnLinkClick();
  const QByteArray linked = Rvf();
  ASSERT_FALSE(Same(linked, before));
  Panel.rve->SetSelectionBounds(0, 1, 0, 4);
  // Accepts without touching a field. The dialog already shows the link's own text and target, so
  // the answer equals what is in the document.
  Panel.DialogRunner = [](QDialog&) { return int(QDialog::Accepted); };
  Panel.btnLinkClick();
  EXPECT_TRUE(Same(Rvf(), linked));
  // One step has to be enough: it takes back the link itself. Had the second dialog left an entry,
  // this would undo that one and the history would not be empty.
  Step(false);
  EXPECT_FALSE(Panel.rve->EMCanUndo());
  EXPECT_TRUE(Same(Doc(), before));
}

TEST_F(MyRichEditTest, SpaceAfterATypedLinkGoesOnInThePlainStyle) {
  Type("AB");
  AnswerLink(QStringLiteral("XY"), QStringLiteral("http://x.y"));
  Panel.btnLinkClick();
  ASSERT_TRUE(ItemStyle(Panel.rve->ItemCount() - 1).Jump);
  QTest::keyClick(Panel.rve, Qt::Key_Space);
  Type("z");
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABXY z"));
  const int last = Panel.rve->ItemCount() - 1;
  // "z" is an item of its own: the space before it belongs to the item in front, and the plain
  // style starts with the character after the space.
  EXPECT_EQ(Panel.rve->GetItemText(last), QStringLiteral("z"));
  EXPECT_FALSE(ItemStyle(last).Jump);
  EXPECT_FALSE(ItemStyle(last).Style & fsUnderline);
}

TEST_F(MyRichEditTest, TheLinkButtonEditsTheWholeLinkUnderTheCaretOrSelection) {
  // "AB" then a link "LINK" to http://old, then "CD"; where the caret or selection stands, what the dialog
  // shows, and the document after it is answered.
  struct Case {
    const char* name;
    int from, to;  // characters of the line (a caret when equal)
    QString answerText, answerTarget;
    QString shownText, shownTarget;
    QStringList items;  // text|target of each item after
  };
  const Case cases[] = {
      {"caret inside the link, new target", 4, 4, QStringLiteral("LINK"), QStringLiteral("http://new"),
       QStringLiteral("LINK"), QStringLiteral("http://old"), {"AB|", "LINK|http://new", "CD|"}},
      {"caret inside the link, new text", 3, 3, QStringLiteral("SITE"), QStringLiteral("http://old"),
       QStringLiteral("LINK"), QStringLiteral("http://old"), {"AB|", "SITE|http://old", "CD|"}},
      {"part of the link selected", 3, 5, QStringLiteral("LINK"), QStringLiteral("http://new"),
       QStringLiteral("LINK"), QStringLiteral("http://old"), {"AB|", "LINK|http://new", "CD|"}},
      {"caret inside the link, target cleared", 4, 4, QStringLiteral("LINK"), QString(), QStringLiteral("LINK"),
       QStringLiteral("http://old"), {"AB|", "LINK|", "CD|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new panel for each case, so that neither the styles nor the undo history of one case can
    // help or disturb the next.
    TMyRichEdit panel;
    panel.show();
    panel.rve->setFocus();
    QTest::keyClicks(panel.rve, QStringLiteral("ABLINKCD"));
    panel.DialogRunner = [](QDialog& d) {
      static_cast<TfmInsertLink&>(d).edtLink->setText(QStringLiteral("http://old"));
      return int(QDialog::Accepted);
    };
    QTest::keyClick(panel.rve, Qt::Key_Home);
    for (int i = 0; i < 2; ++i) QTest::keyClick(panel.rve, Qt::Key_Right);
    // Steps over "AB" and selects the four letters of "LINK". Linking them gives the three items
    // that the cases start from.
    for (int i = 2; i < 6; ++i) QTest::keyClick(panel.rve, Qt::Key_Right, Qt::ShiftModifier);
    QTest::mouseClick(panel.btnLink, Qt::LeftButton);
    ASSERT_EQ(panel.rve->ItemCount(), 3);
    // Items as text|target|style.
    auto describe = [&panel] {
      QStringList out;
      for (int i = 0; i < panel.rve->ItemCount(); ++i) {
        // The tag is a variant and a plain item need not hold a string in it. std::get would throw
        // for such an item, so the kind is asked first and an empty target is shown instead.
        const rv::TRVTag tag = panel.rve->GetItemTag(i);
        out << panel.rve->GetItemText(i) + u'|' + (std::holds_alternative<QString>(tag) ? std::get<QString>(tag) : QString()) +
                   u'|' + QString::number(panel.rve->GetItemStyle(i));
      }
      return out;
    };
    // The style number is part of this description, so the single undo at the end must bring back
    // the look of the link as well as its text and target.
    const QStringList before = describe();
    QTest::keyClick(panel.rve, Qt::Key_Home);
    for (int i = 0; i < c.from; ++i) QTest::keyClick(panel.rve, Qt::Key_Right);
    for (int i = c.from; i < c.to; ++i) QTest::keyClick(panel.rve, Qt::Key_Right, Qt::ShiftModifier);
    QString shownText, shownTarget;
    panel.DialogRunner = [&](QDialog& d) {
      auto& link = static_cast<TfmInsertLink&>(d);
      shownText = link.edtText->text();
      shownTarget = link.edtLink->text();
      link.edtText->setText(c.answerText);
      link.edtLink->setText(c.answerTarget);
      return int(QDialog::Accepted);
    };
    QTest::mouseClick(panel.btnLink, Qt::LeftButton);
    EXPECT_EQ(shownText, c.shownText);
    EXPECT_EQ(shownTarget, c.shownTarget);
    QStringList items;
    for (int i = 0; i < panel.rve->ItemCount(); ++i) {
      const rv::TRVTag tag = panel.rve->GetItemTag(i);
      items << panel.rve->GetItemText(i) + u'|' + (std::holds_alternative<QString>(tag) ? std::get<QString>(tag) : QString());
    }
    EXPECT_EQ(items, c.items);
    panel.rve->Undo();
    EXPECT_EQ(describe(), before) << "one step back";
  }
}

TEST_F(MyRichEditTest, SpaceInsideALinkStaysInTheLink) {
  Type("AB");
  AnswerLink(QStringLiteral("LINK"), QStringLiteral("http://x.y"));
  QTest::mouseClick(Panel.btnLink, Qt::LeftButton);
  // The caret stands behind the inserted link, and two steps to the left put it between "LI" and
  // "NK". A space there is part of the link's text and must not end the link as a space behind it
  // does.
  QTest::keyClick(Panel.rve, Qt::Key_Left);
  QTest::keyClick(Panel.rve, Qt::Key_Left);
  QTest::keyClick(Panel.rve, Qt::Key_Space);
  Type("z");
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABLI zNK"));
  ASSERT_EQ(Panel.rve->ItemCount(), 2) << "the link stays one item";
  EXPECT_EQ(Panel.rve->GetItemText(1), QStringLiteral("LI zNK"));
  EXPECT_TRUE(ItemStyle(1).Jump);
}

TEST_F(MyRichEditTest, ClickingALinkGivesItsTextAndTarget) {
  Type("ABC");
  Panel.rve->SetSelectionBounds(0, 1, 0, 4);
  Panel.DialogRunner = [](QDialog& d) {
    static_cast<TfmInsertLink&>(d).edtLink->setText(QStringLiteral("http://a.b"));
    return int(QDialog::Accepted);
  };
  Panel.btnLinkClick();
  QStringList clicks;
  Panel.OnLinkClick = [&](const QString& text, const QString& link) { clicks << text + QLatin1Char('|') + link; };
  // A read-only editor follows links without Ctrl.
  Panel.SetReadOnly(true);
  QRect r;
  // The item's rectangle is in document coordinates. It is turned into viewport coordinates below,
  // so that the click hits the link wherever the view is scrolled.
  ASSERT_TRUE(Panel.rve->GetItemCoordsEx(Panel.rve->RVData.get(), 0, 0, false, r));
  const QPoint p = Panel.rve->DocumentToClient(r.center());
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(Panel.rve->viewport()->mapToGlobal(p)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // The pointer is moved onto the link before the click, as with a real mouse, so that the editor
  // has seen it there when the button goes down.
  QCoreApplication::sendEvent(Panel.rve->viewport(), &move);
  QTest::mouseClick(Panel.rve->viewport(), Qt::LeftButton, {}, p);
  // Delivers what the click left in the event queue, so that a link reported from there has
  // arrived before the check.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(clicks, QStringList{QStringLiteral("ABC|http://a.b")});
}

TEST_F(MyRichEditTest, PicturesGoInAtTheCaretFromTheChosenFileAndUndo) {
  Type("AB");
  Panel.rve->ClearUndo();
  const QByteArray before = Rvf();
  const QString png = TempRoot() + QStringLiteral("/panel_picture.png");
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(png));
  // The answer for the next file dialog. It is used up by one dialog, and a dialog that finds the
  // queue empty counts as cancelled; the second press after the bad file below relies on that.
  NextFiles() = {png};
  Panel.btnPictureClick();
  ASSERT_EQ(Panel.rve->ItemCount(), 2);
  auto* picture = dynamic_cast<rv::TRVGraphicItemInfo*>(Panel.rve->GetItem(1));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(Panel.rve->GetItemVAlign(1), rv::rvvaBaseline);
  // The width of the stored picture is compared with the 12 x 8 image that was written to the
  // file, so the picture really came from there.
  EXPECT_EQ(picture->Image()->Width(), 12);
  UndoAll();
  EXPECT_TRUE(Same(Rvf(), before));

  // A file that is no picture: an error naming it and nothing inserted; a cancelled dialog: nothing.
  const QString bad = TempRoot() + QStringLiteral("/panel_nopicture.png");
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture");
  }
  NextFiles() = {bad};
  Panel.btnPictureClick();
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_TRUE(Texts()[0].contains(QStringLiteral("panel_nopicture.png")));
  Panel.btnPictureClick();
  EXPECT_TRUE(Same(Rvf(), before));

  // Hosts add pictures as paragraphs of their own.
  Panel.AddPictrue(png, 0);
  EXPECT_EQ(Panel.rve->ItemCount(), 2);
  EXPECT_TRUE(Panel.rve->IsParaStart(1));
  // Here the caller gets an exception, whereas the button reports the same failure in a message.
  // The item count after it shows that the failed call inserted nothing.
  EXPECT_ANY_THROW(Panel.AddPictrue(bad, 0));
  EXPECT_EQ(Panel.rve->ItemCount(), 2);
}

TEST_F(MyRichEditTest, TheWholeFontAndTheParagraphBackgroundComeFromTheirDialogs) {
  Type("ABCDE");
  Panel.rve->ClearUndo();
  const QByteArray before = Doc();
  Select(1, 3);
  // The font dialog is answered in text form. The checks below find its first parts again as the
  // name Tahoma, the size 16 and the colour 255.
  NextFiles() = {QStringLiteral("{Tahoma,16,255,1,1}")};
  Panel.ApplyTextConversion(5);
  ASSERT_FALSE(FileRequests().empty());
  EXPECT_EQ(FileRequests().back().Kind, TFileDialogKind::fdFont);
  // The request carries the font to start from, in the same form as the answer: here Arial in size
  // 10, the panel's own.
  EXPECT_EQ(FileRequests().back().Filter, QStringLiteral("{Arial,10,0,1,0}"));
  ASSERT_GE(Panel.rve->ItemCount(), 2);
  EXPECT_EQ(ItemStyle(1).FontName, QStringLiteral("Tahoma"));
  EXPECT_EQ(ItemStyle(1).Size, 16);
  EXPECT_EQ(ItemStyle(1).Color, TColor(255));
  EXPECT_EQ(ItemStyle(1).Style & (fsBold | fsItalic), fsBold);
  EXPECT_TRUE(ItemStyle(1).Unicode);
  // Item 0 is the "A" before the selection. It keeps size 10, so the chosen font went to the
  // selected text alone.
  EXPECT_EQ(ItemStyle(0).Size, 10);
  UndoAll();
  EXPECT_TRUE(Same(Doc(), before));

  // A colour is answered as a decimal number: 65280 is 0x00FF00.
  NextFiles() = {QStringLiteral("65280")};
  Panel.ApplyParaConversion(4);
  EXPECT_EQ(FileRequests().back().Kind, TFileDialogKind::fdColor);
  EXPECT_EQ(ParaStyle(0).Background.Color, TColor(0x00FF00));
  UndoAll();
  EXPECT_TRUE(Same(Doc(), before));

  // Cancelled dialogs and answers that are no colour change nothing.
  Select(1, 3);
  Panel.ApplyTextConversion(5);
  // An empty answer, a word, a number below the range and one above it: 16777216 is 0x1000000, one
  // more than the largest 24-bit colour.
  for (const char* answer : {"", "green", "-1", "16777216"}) {
    NextFiles() = {QString::fromLatin1(answer)};
    Panel.ApplyParaConversion(4);
  }
  EXPECT_TRUE(Same(Doc(), before));
  // A refused or cancelled answer must not leave an undo step either, or the user's next undo
  // would seem to do nothing.
  EXPECT_FALSE(Panel.rve->EMCanUndo());
}

TEST_F(MyRichEditTest, LanguagesSetTheCaptionsTheHintsOnlyFromTheList) {
  QStringList texts;
  // Each text carries its own position, so a caption shows which argument it was given and two
  // swapped arguments are noticed.
  for (int i = 0; i < 31; ++i) texts << QStringLiteral("T%1").arg(i);
  const QString hint = Panel.lbWordSpace->toolTip();
  Panel.LoadLanguageEX(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8],
                       texts[9], texts[10], texts[11], texts[12], texts[13], texts[14], texts[15], texts[16],
                       texts[17], texts[18], texts[19], texts[20], texts[21], texts[22], texts[23], texts[24],
                       texts[25], texts[26], texts[27], texts[28], texts[29], texts[30]);
  EXPECT_EQ(Panel.lbWordSpace->Caption(), QStringLiteral("T0"));
  EXPECT_EQ(Panel.lbRotate->Caption(), QStringLiteral("T2"));
  EXPECT_EQ(Panel.lbWordSpace->toolTip(), hint);
  EXPECT_EQ(Panel.cbRightToLeft->Caption(), QStringLiteral("T12"));
  EXPECT_EQ(Panel.cbHorizontalToVertical->Caption(), QStringLiteral("T13"));
  EXPECT_EQ(Panel.mpdTable1->title(), QStringLiteral("T14"));
  EXPECT_EQ(Panel.TableMenuItem(1)->text(), QStringLiteral("T16"));
  EXPECT_EQ(Panel.TableMenuItem(6)->text(), QStringLiteral("T22"));
  EXPECT_EQ(Panel.TableMenuItem(12)->text(), QStringLiteral("T25")) << "split horizontally";
  EXPECT_EQ(Panel.TableMenuItem(11)->text(), QStringLiteral("T26")) << "split vertically";
  EXPECT_EQ(Panel.TableMenuItem(10)->text(), QStringLiteral("T30"));
  QString title, rows, ok, text, link;
  Panel.DialogRunner = [&](QDialog& d) {
    // One runner serves two dialogs. The checked cast recognises the table dialog, and what is
    // left is taken as the link dialog. Both are rejected, so the document stays unchanged while
    // the captions are read.
    if (auto* t = dynamic_cast<TF_SetTable*>(&d)) {
      title = t->windowTitle(), rows = t->Label1->Caption(), ok = t->Button1->Caption();
      return int(QDialog::Rejected);
    }
    auto& l = static_cast<TfmInsertLink&>(d);
    text = l.Label2->Caption(), link = l.Label1->Caption();
    return int(QDialog::Rejected);
  };
  Panel.btnTableClick();
  Panel.btnLinkClick();
  EXPECT_EQ(QStringList({title, rows, ok, text, link}),
            QStringList({QStringLiteral("T9"), QStringLiteral("T3"), QStringLiteral("T7"), QStringLiteral("T10"),
                         QStringLiteral("T11")}));

  // The language file's group as the main window passes it: captions with their hints, the link dialog's
  // buttons in its words too.
  const IFreeNode language = CreateRootFreeNode(QStringLiteral("Message"));
  language->LoadFromFile(SourcePath(QStringLiteral("resources/Language/Chinese.xml")));
  const IFreeNode group = language->SelectSingleNode(QStringLiteral("RVE"));
  ASSERT_TRUE(group);
  QStringList sl;
  // Turns each child of the language group into a "name=text" line, the form in which LoadLanguage
  // takes its list.
  for (int i = 0; i < group->ChildCount(); ++i)
    sl << group->ChildNodes(i)->NodeName() + QLatin1Char('=') + group->ChildNodes(i)->Text();
  Panel.LoadLanguage(sl);
  EXPECT_EQ(Panel.lbWordSpace->toolTip(), QStringLiteral("字间距"));
  EXPECT_EQ(Panel.cbRightToLeft->Caption(), QStringLiteral("从右到左"));
  EXPECT_EQ(Panel.cbRightToLeft->toolTip(), QStringLiteral("从右到左"));
  EXPECT_EQ(Panel.cbHorizontalToVertical->Caption(), QStringLiteral("水平转垂直"));
  // The translated captions have other widths, so the toolbar must have been laid out again for
  // its last controls to stay inside.
  EXPECT_LE(Panel.seRotate->geometry().right(), Panel.pnToolBar->width() - 3);
  EXPECT_LE(Panel.btnTable->geometry().right(), Panel.pnToolBar->width() - 3);
  QStringList buttons;
  Panel.DialogRunner = [&](QDialog& d) {
    auto& l = static_cast<TfmInsertLink&>(d);
    buttons << l.Button1->Caption() << l.Button2->Caption();
    l.edtText->setText(QStringLiteral("ABC"));
    l.edtLink->setText(QStringLiteral("http://a.b"));
    l.grab().save(OutputPath(QStringLiteral("dialog_insertlink.png")));
    return int(QDialog::Rejected);
  };
  Panel.btnLinkClick();
  EXPECT_EQ(buttons, QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
}

TEST_F(MyRichEditTest, PackedStreamsStartWithTheLengthAndEmptyStreamsEmptyTheDocument) {
  Type("ABC");
  QBuffer packed;
  packed.open(QIODevice::ReadWrite);
  Panel.SaveToStream(packed, true);
  const QByteArray rvf = Rvf();
  const QByteArray head = packed.data().left(4);
  // The first four bytes hold the size of the unpacked document, low byte first. The packed data
  // follows them, so the buffer's own size says nothing about this number.
  EXPECT_EQ(qFromLittleEndian<quint32>(head.constData()), quint32(rvf.size()));
  EXPECT_ANY_THROW(Panel.LoadFromStream(&packed, false));
  // The buffer is not rewound by the test, neither after the saving nor after the load that
  // failed, so the loading must find the start of the data by itself.
  Panel.LoadFromStream(&packed, true);
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABC"));

  Panel.cbRightToLeft->SetChecked(true);
  QBuffer empty;
  // The buffer was not even opened. An empty stream and a null one both mean an empty document and
  // are no error, and the right-to-left box keeps its state.
  Panel.LoadFromStream(&empty, true);
  EXPECT_TRUE(Panel.IsEmpty());
  EXPECT_TRUE(Panel.cbRightToLeft->Checked());
  Panel.LoadFromStream(nullptr, true);
  EXPECT_TRUE(Panel.IsEmpty());
}

TEST_F(MyRichEditTest, OpenGoesByTheExactExtensionAndKeepsTheTextOfAFileThatDoesNotLoad) {
  Type("ABC");
  const QByteArray before = Rvf();
  const QString dir = TempRoot();
  {
    QFile good(dir + QStringLiteral("/good.rvf"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(before);
  }
  // Each file holds a document that would load. The capital letters or the other extension alone
  // keep it out, and it is passed over without a message.
  for (const char* name : {"a.RVF", "a.XLS", "a.txt"}) {
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    Panel.rve->Clear();
    Panel.rve->Format();
    Panel.OpenFile(f.fileName());
    EXPECT_TRUE(Panel.IsEmpty()) << name;
  }
  EXPECT_TRUE(Texts().isEmpty());
  // The host hears of a loaded file and of New as of typing, and of nothing else here.
  int changes = 0;
  Panel.OnChange = [&] { ++changes; };
  Panel.OpenFile(dir + QStringLiteral("/good.rvf"));
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABC"));
  // Loading replaces the whole document, yet the host is told once.
  EXPECT_EQ(changes, 1);
  {
    QFile bad(dir + QStringLiteral("/bad.rvf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a document at all");
  }
  Panel.OpenFile(dir + QStringLiteral("/bad.rvf"));
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABC"));
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_TRUE(Texts()[0].contains(QStringLiteral("bad.rvf")));
  // No spreadsheet factory is set, so an .xls file ends in a second message, and the text that was
  // loaded before stays.
  Panel.OpenFile(dir + QStringLiteral("/sheet.xls"));
  EXPECT_EQ(Texts().size(), 2);
  EXPECT_EQ(Panel.Text(), QStringLiteral("ABC"));
  EXPECT_EQ(changes, 1) << "a file that did not load changed nothing";
  Panel.btnNew->Click();
  EXPECT_TRUE(Panel.IsEmpty());
  EXPECT_EQ(changes, 2);

  // A right-to-left file checks the box, a left-to-right one clears it again.
  TRichEditHost rtl;
  // Built with a host of its own, so that the panel has not been right-to-left before the file is
  // opened and the direction must come out of the file.
  rtl.rve().SetBiDiMode(rv::rvbdRightToLeft);
  rtl.rve().AddNL(QStringLiteral("RTL"), 0, 0);
  rtl.rve().Format();
  {
    QFile f(dir + QStringLiteral("/rtl.rvf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtl.SaveRVF());
  }
  Panel.OpenFile(dir + QStringLiteral("/rtl.rvf"));
  EXPECT_EQ(Panel.rve->BiDiMode(), rv::rvbdRightToLeft);
  EXPECT_TRUE(Panel.cbRightToLeft->Checked());
  Panel.OpenFile(dir + QStringLiteral("/good.rvf"));
  EXPECT_NE(Panel.rve->BiDiMode(), rv::rvbdRightToLeft);
  EXPECT_FALSE(Panel.cbRightToLeft->Checked());
}

// The panel's own Save button: a file that cannot be written says why in a message and keeps what it held.
TEST_F(MyRichEditTest, SaveButtonKeepsTheOldFileAndSaysWhyWhenTheWriteFails) {
  const QString file = TempRoot() + QStringLiteral("/saved.rvf");
  QFile::remove(file);
  Type("ABC");
  NextFiles() = {file};
  Press(Panel.btnSave);
  const QByteArray before = FileContent(file);
  ASSERT_EQ(before, Rvf());
  EXPECT_TRUE(Texts().isEmpty());
  // Makes the document longer than the saved file, so that it cannot fit under the limit set
  // below.
  Type(" and a good deal more text than the file had before");
  NextFiles() = {file};
  {
    // Holds files to the size of the old one while the button is pressed. The block ends the limit
    // before the test goes on, so nothing else it writes is cut short.
    FileSizeLimit limit(before.size());
    Press(Panel.btnSave);
  }
  // The old content must be complete. Writing straight over the file would have destroyed it
  // before the limit was reached.
  EXPECT_EQ(FileContent(file), before);
  ASSERT_EQ(Texts().size(), 1);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Texts()[0].contains(file)) << Texts()[0].toStdString();
  EXPECT_TRUE(Texts()[0].contains(QStringLiteral("large"), Qt::CaseInsensitive)) << Texts()[0].toStdString();
}

TEST_F(MyRichEditTest, FileErrorsSpeakTheLoadedLanguage) {
  // The services object belongs to this test, and the language loaded through it is the one the
  // panel's messages then use.
  TDMServices dm(TempRoot() + QStringLiteral("/language.ini"));
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  const QString dir = TempRoot();
  {
    QFile bad(dir + QStringLiteral("/bad.rvf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a document at all");
  }
  Panel.OpenFile(dir + QStringLiteral("/bad.rvf"));
  Panel.OpenFile(dir + QStringLiteral("/sheet.xls"));
  try {
    Panel.AddPictrue(dir + QStringLiteral("/bad.rvf"), 0);
    // Reached if nothing was thrown. Without this line the test would pass in that case, as the
    // check below stands in the catch block.
    ADD_FAILURE() << "a file that is no picture was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot open the file: ") + dir + QStringLiteral("/bad.rvf"));
  }
  ASSERT_EQ(Texts().size(), 2);
  EXPECT_EQ(Texts()[0], QStringLiteral("Cannot open the file: ") + dir + QStringLiteral("/bad.rvf"));
  EXPECT_EQ(Texts()[1], QStringLiteral("Importing tables from spreadsheets is not available on this system: ") + dir +
                            QStringLiteral("/sheet.xls"));
}

// The system's reason for a failed write shows in the interface's language, as the words around it do; a reason
// the language file has no words for keeps the system's own.
TEST_F(MyRichEditTest, AFailedWriteGivesTheSystemsReasonInTheChosenLanguage) {
  // The folder does not exist, so the write fails for a reason that has nothing to do with rights
  // or space on the disk.
  const QString file = TempRoot() + QStringLiteral("/no such folder/saved.rvf");
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  const struct {
    const char *Language, *Start;
  } cases[] = {{"Chinese", "无法写入文件 %1："}, {"English", "Cannot write the file %1: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    TDMServices dm(TempRoot() + QStringLiteral("/language.ini"));
    dm.LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(c.Language)));
    // The list is common to both languages, so it is emptied to leave one message for each pass.
    test::Messages().clear();
    NextFiles() = {file};
    Press(Panel.btnSave);
    ASSERT_EQ(Texts().size(), 1);
    // Cuts the message in two: the known start with the file name filled in, and the system's
    // reason after it. The file name may hold Latin letters, so the search for them covers the
    // reason alone.
    const QString start = QString::fromUtf8(c.Start).arg(file);
    ASSERT_TRUE(Texts()[0].startsWith(start)) << Texts()[0].toStdString();
    const QString reason = Texts()[0].mid(start.size());
    if (QLatin1String(c.Language) == QLatin1String("English"))
      EXPECT_EQ(reason, QStringLiteral("No such file or directory"));
    else
      EXPECT_FALSE(reason.isEmpty() || reason.contains(latin)) << reason.toStdString();
    EXPECT_EQ(SystemReasonText(QStringLiteral("Exec format error")), QStringLiteral("Exec format error"));
  }
}

TEST_F(MyRichEditTest, TheTableDialogInsertsATableOfTheTypedSizeBorderAndColour) {
  // The dialog takes its border colours from the panel's text colour box. With these two entries
  // in it, index 1 in the dialog is lime.
  Panel.cboForeColor->ClearItems();
  Panel.cboForeColor->AddColor(QStringLiteral("红"), clRed);
  Panel.cboForeColor->AddColor(QStringLiteral("绿"), clLime);
  Panel.DialogRunner = [](QDialog& d) {
    auto& t = static_cast<TF_SetTable&>(d);
    t.edtRow->SetIntValue(2);
    t.edtCol->SetIntValue(3);
    t.edtBorderWidth->SetIntValue(2);
    t.edtBoderColor->SetItemIndex(1);
    t.grab().save(OutputPath(QStringLiteral("dialog_settable.png")));
    return int(QDialog::Accepted);
  };
  const QByteArray empty = Rvf();
  Panel.btnTableClick();
  const QByteArray inserted = Rvf();
  // Taking the table out and putting it back is a single step each way, and both states must match
  // to the byte.
  Step(false);
  EXPECT_TRUE(Same(Rvf(), empty));
  Step(true);
  EXPECT_TRUE(Same(Rvf(), inserted));
  auto* table = dynamic_cast<rv::TRVTableItemInfo*>(Panel.rve->GetItem(Panel.rve->ItemCount() - 1));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->ColCount(), 3);
  EXPECT_EQ(table->Color(), clNone);
  EXPECT_EQ(table->BorderStyle(), rv::rvtbColor);
  EXPECT_EQ(table->BorderWidth(), 2);
  EXPECT_EQ(table->CellBorderWidth(), 2);
  EXPECT_EQ(table->BorderColor(), clLime);
  EXPECT_EQ(table->CellPadding(), 0);
  EXPECT_EQ(table->Cells(1, 2)->BestWidth(), 100);

  TF_SetTable dialog;
  dialog.show();
  dialog.Button1Click();
  // Accepting a dialog that nobody has filled in beeps and leaves it open, so that the input can
  // still be completed.
  EXPECT_EQ(Beeps, 1);
  EXPECT_TRUE(dialog.isVisible());
}

// The table menu on a 2 x 3 table inserted through the table dialog.
class MyRichEditTableMenu : public MyRichEditTest {
 protected:
  // Starts each case from an empty text with a fresh table and an empty undo history, so that the
  // next step undone is the command under test. The result is null if no table went in, which the
  // callers assert.
  rv::TRVTableItemInfo* NewTable() {
    Panel.Clear();
    Panel.DialogRunner = [](QDialog& d) {
      auto& t = static_cast<TF_SetTable&>(d);
      t.edtRow->SetIntValue(2);
      t.edtCol->SetIntValue(3);
      t.edtBoderColor->SetItemIndex(0);
      return int(QDialog::Accepted);
    };
    Panel.btnTableClick();
    Panel.rve->ClearUndo();
    return Table();
  }
  // Looks the table up again in the document. After a command the old pointer may not be used
  // blindly, as deleting the last row or column removes the table and this gives null.
  rv::TRVTableItemInfo* Table() {
    for (int i = 0; i < Panel.rve->ItemCount(); ++i)
      if (auto* t = dynamic_cast<rv::TRVTableItemInfo*>(Panel.rve->GetItem(i))) return t;
    return nullptr;
  }
  // Answers the split count with Text (or cancels with a null string).
  void AnswerCount(const QString& Text) {
    Panel.DialogRunner = [Text](QDialog& d) {
      auto& q = static_cast<TInputQueryForm&>(d);
      // A null string means cancel, while an empty one is an accepted but useless answer. The
      // split test needs both: the first stays silent and the second beeps.
      if (Text.isNull()) return int(QDialog::Rejected);
      q.edtValue->setText(Text);
      return int(QDialog::Accepted);
    };
  }
  static QString Size(const rv::TRVTableItemInfo* t) {
    return t ? QStringLiteral("%1x%2").arg(t->RowCount()).arg(t->ColCount()) : QStringLiteral("none");
  }
  // The command undoes to `before` and redoes to what it made, byte for byte.
  void ExpectUndoRedo(const QByteArray& before, const char* name) {
    // Compares plain bytes, because a command on the table must leave nothing behind when undone.
    // It ends with the command redone, so a caller that wants the old table must undo once more.
    const QByteArray after = Rvf();
    EXPECT_FALSE(Same(after, before)) << name;
    Step(false);
    EXPECT_TRUE(Same(Rvf(), before)) << name << " undone";
    Step(true);
    EXPECT_TRUE(Same(Rvf(), after)) << name << " redone";
  }
};

TEST_F(MyRichEditTableMenu, EachCommandChangesTheGridAndUndoesAndRedoesByteForByte) {
  // The selection is a starting cell and how far it extends from there: 0, 0, 1, 2 covers both
  // rows and all three columns. Splitting these six cells by two gives 2x6 or 4x3, while a merge
  // keeps the grid at 2x3 and joins cells within it.
  const struct {
    const char* name;
    int row, col, rowOffs, colOffs, tag;
    const char* count;
    const char* size;
  } cases[] = {
      {"row above", 0, 0, 0, 0, 1, nullptr, "3x3"},
      {"row below", 1, 1, 0, 0, 2, nullptr, "3x3"},
      {"column left", 0, 0, 0, 0, 3, nullptr, "2x4"},
      {"column right", 0, 2, 0, 0, 4, nullptr, "2x4"},
      {"delete row", 0, 0, 0, 2, 5, nullptr, "1x3"},
      {"delete a column", 0, 1, 1, 0, 6, nullptr, "2x2"},
      {"merge", 0, 0, 0, 1, 7, nullptr, "2x3"},
      {"split into columns", 0, 0, 1, 2, 11, "2", "2x6"},
      {"split into rows", 0, 0, 1, 2, 12, "2", "4x3"},
  };
  for (const auto& c : cases) {
    rv::TRVTableItemInfo* t = NewTable();
    ASSERT_NE(t, nullptr);
    t->Select(c.row, c.col, c.rowOffs, c.colOffs);
    int changes = 0;
    Panel.OnChange = [&] { ++changes; };
    if (c.count) AnswerCount(QString::fromLatin1(c.count));
    const QByteArray before = Rvf();
    // Opening the menu is what sets its items on or off, so this comes before the check of the
    // item and before it is triggered.
    Panel.RightMenuPopup();
    ASSERT_TRUE(Panel.TableMenuItem(c.tag)->isEnabled()) << c.name;
    Panel.TableMenuItem(c.tag)->trigger();
    EXPECT_EQ(Size(Table()), QLatin1String(c.size)) << c.name;
    EXPECT_GT(changes, 0) << c.name;
    ExpectUndoRedo(before, c.name);
    // The handler refers to a counter that ends with this pass. The next NewTable changes the
    // document and would otherwise call it.
    Panel.OnChange = nullptr;
  }
  EXPECT_EQ(Beeps, 0);
}

// With only the caret in a cell the commands work on that cell; merging needs more than one cell.
TEST_F(MyRichEditTableMenu, WithTheCaretInACellTheCommandsTakeThatCell) {
  const struct {
    const char* name;
    int tag;
    const char* count;
    const char* size;
  } cases[] = {
      {"row above", 1, nullptr, "3x3"},      {"column right", 4, nullptr, "2x4"},
      {"delete row", 5, nullptr, "1x3"},     {"delete a column", 6, nullptr, "2x2"},
      {"split into rows", 12, "2", "3x3"},
  };
  for (const auto& c : cases) {
    rv::TRVTableItemInfo* t = NewTable();
    ASSERT_NE(t, nullptr);
    // Opens the cell's editor without selecting a cell, the state a click into the table leaves.
    // The commands must take their cell from there.
    t->EditCell(1, 1);
    int row = -1, col = -1;
    ASSERT_NE(t->GetEditedCell(row, col), nullptr) << c.name;
    Panel.RightMenuPopup();
    // All twelve are offered but for 7, the merge, since one cell has nothing to be merged with.
    for (int tag = 1; tag <= 12; ++tag) EXPECT_EQ(Panel.TableMenuItem(tag)->isEnabled(), tag != 7) << c.name << tag;
    if (c.count) AnswerCount(QString::fromLatin1(c.count));
    Panel.TableMenuItem(c.tag)->trigger();
    EXPECT_EQ(Size(Table()), QLatin1String(c.size)) << c.name;
  }
  EXPECT_EQ(Beeps, 0);
}

// The Menu key (a context-menu event from the keyboard, then its key press) opens the menu below the caret, in the
// text and in a cell being edited, not at the editor's corner.
TEST_F(MyRichEditTableMenu, TheMenuKeyOpensTheMenuBelowTheCaret) {
  // The expected place is one pixel under the caret's lower left corner, in screen coordinates. It
  // is computed for the editor passed in, because the main text and an open cell each have a caret
  // of their own.
  const auto below = [](rv::TCustomDaruZadeEdit* editor) {
    const QRect caret = editor->CaretClientRect();
    return editor->viewport()->mapToGlobal(QPoint(caret.left(), caret.bottom() + 1));
  };
  Panel.resize(600, 300);
  Type("ABC");
  // A second line with some letters in it takes the caret away from the left edge and the top. A
  // menu opened at the editor's corner would then miss the expected place.
  QTest::keyClick(Panel.rve, Qt::Key_Return);
  Type("DEFGHIJ");
  ASSERT_GT(Panel.rve->CaretClientRect().left(), 20);
  x11::MenuKey(Panel.rve);
  EXPECT_TRUE(Panel.RightMenu->isVisible());
  EXPECT_EQ(Panel.RightMenu->pos(), below(Panel.rve));
  // Closed here so that the menu found visible later is the one opened from the cell.
  Panel.RightMenu->hide();

  rv::TRVTableItemInfo* t = NewTable();
  ASSERT_NE(t, nullptr);
  t->EditCell(1, 2);
  rv::TCustomDaruZadeEdit* cell = Panel.rve->GetTopLevelEditor();
  ASSERT_NE(cell, Panel.rve);
  // The key goes to the cell's editor and not to the panel's main one, so the menu has to be
  // opened for an editor that was created while the table was being edited.
  cell->setFocus();
  QTest::keyClicks(cell, QStringLiteral("XYZ"));
  x11::MenuKey(cell);
  EXPECT_TRUE(Panel.RightMenu->isVisible());
  EXPECT_EQ(Panel.RightMenu->pos(), below(cell));
  EXPECT_TRUE(Panel.TableMenuItem(1)->isEnabled());
  Panel.RightMenu->hide();
}

// Every insertion starts from the size and border a fresh dialog offers: what was typed last, accepted or
// cancelled, is not offered again.
TEST_F(MyRichEditTest, TheTableDialogOffersItsDefaultsEachTime) {
  // First a cancelled dialog and then an accepted one, with other numbers typed in both times. The
  // next dialog must offer 3 rows, 3 columns and a border of 1 again.
  for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    Panel.DialogRunner = [answer](QDialog& d) {
      auto& t = static_cast<TF_SetTable&>(d);
      t.edtRow->SetIntValue(7);
      t.edtCol->SetIntValue(5);
      t.edtBorderWidth->SetIntValue(4);
      return answer;
    };
    Panel.btnTableClick();
    QStringList offered;
    Panel.DialogRunner = [&offered](QDialog& d) {
      auto& t = static_cast<TF_SetTable&>(d);
      offered << t.edtRow->Text() << t.edtCol->Text() << t.edtBorderWidth->Text();
      return int(QDialog::Rejected);
    };
    Panel.btnTableClick();
    EXPECT_EQ(offered, QStringList({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")})) << answer;
  }
}

// The link button with text selected in a cell being edited: the dialog shows that text, and the link goes
// on it in the cell, as one undo step; the main text gains nothing and the cell editor stays open.
TEST_F(MyRichEditTableMenu, TheLinkGoesOnTheTextSelectedInACell) {
  rv::TRVTableItemInfo* t = NewTable();
  ASSERT_NE(t, nullptr);
  t->EditCell(1, 1);
  rv::TCustomDaruZadeEdit* cell = Panel.rve->InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClicks(cell, QStringLiteral("HELLO"));
  QTest::keyClick(cell, Qt::Key_Home);
  QTest::keyClick(cell, Qt::Key_Right);
  // From behind the H, three steps select "ELL" and leave text on both sides, so the link has to
  // cut the cell's text into parts.
  for (int i = 0; i < 3; ++i) QTest::keyClick(cell, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(cell->GetSelText(), QStringLiteral("ELL"));
  const int mainItems = Panel.rve->ItemCount();
  const QByteArray before = Rvf();
  QString shown;
  Panel.DialogRunner = [&shown](QDialog& d) {
    auto& link = static_cast<TfmInsertLink&>(d);
    shown = link.edtText->text();
    link.edtLink->setText(QStringLiteral("http://cell.example"));
    return int(QDialog::Accepted);
  };
  Press(Panel.btnLink);
  EXPECT_EQ(shown, QStringLiteral("ELL"));
  EXPECT_EQ(Panel.rve->ItemCount(), mainItems);
  // Compared with the same pointer as before: the cell editor must have stayed open and not have
  // been closed and replaced.
  ASSERT_EQ(Panel.rve->InplaceEditEditor(), cell);
  const rv::TCustomRVData& data = *cell->RVData;
  QString linked, plain;
  for (int i = 0; i < data.ItemCount(); ++i) {
    // The style number is used as an index into the text styles, so an item with a negative number
    // is sorted out before the look-up.
    const bool jump = data.GetItemStyle(i) >= 0 && Panel.rvs->TextStyles().Items(data.GetItemStyle(i))->Jump;
    (jump ? linked : plain) += data.GetItemTextW(i);
    if (jump) {
      EXPECT_EQ(std::get<QString>(data.GetItem(i)->Tag), QStringLiteral("http://cell.example"));
    }
  }
  EXPECT_EQ(linked, QStringLiteral("ELL"));
  EXPECT_EQ(plain, QStringLiteral("HO"));
  // Goes through Step, as a cell is open and the undo may be waiting for its editor to close.
  Step(false);
  EXPECT_TRUE(Same(Doc(), before));
}

// A link typed in a cell being edited ends at a space typed after it, as in the main text; a space typed
// inside it stays in the link.
TEST_F(MyRichEditTableMenu, SpaceAfterALinkTypedInACellGoesOnInThePlainStyle) {
  rv::TRVTableItemInfo* t = NewTable();
  ASSERT_NE(t, nullptr);
  t->EditCell(1, 1);
  rv::TCustomDaruZadeEdit* cell = Panel.rve->InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClicks(cell, QStringLiteral("AB"));
  AnswerLink(QStringLiteral("XY"), QStringLiteral("http://x.y"));
  Press(Panel.btnLink);
  ASSERT_EQ(Panel.rve->InplaceEditEditor(), cell);
  const rv::TCustomRVData& data = *cell->RVData;
  const auto jump = [&](int i) { return Panel.rvs->TextStyles().Items(data.GetItemStyle(i))->Jump; };
  // Its items: the linked text and what is plain after it.
  const auto describe = [&] {
    QString linked, plain;
    for (int i = 0; i < data.ItemCount(); ++i) (jump(i) ? linked : plain) += data.GetItemTextW(i) + u'|';
    return linked + QStringLiteral(" / ") + plain;
  };
  ASSERT_EQ(describe(), QStringLiteral("XY| / AB|"));
  // One step left puts the caret between X and Y, where the space joins the link. End and another
  // space then come behind it. The result "X Y " shows that this last space still belongs to the
  // link and that the plain style begins with the "z".
  QTest::keyClick(cell, Qt::Key_Left);
  QTest::keyClick(cell, Qt::Key_Space);
  QTest::keyClick(cell, Qt::Key_End);
  QTest::keyClick(cell, Qt::Key_Space);
  QTest::keyClicks(cell, QStringLiteral("z"));
  EXPECT_EQ(describe(), QStringLiteral("X Y | / AB|z|"));
}

// Ctrl+A in a cell being edited selects the cell's text, and what is typed then replaces it; the cell
// stays open.
TEST_F(MyRichEditTableMenu, CtrlAInACellSelectsTheCellsText) {
  rv::TRVTableItemInfo* t = NewTable();
  ASSERT_NE(t, nullptr);
  t->EditCell(0, 1);
  rv::TCustomDaruZadeEdit* cell = Panel.rve->InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClicks(cell, QStringLiteral("ab"));
  // Switching to bold between the letters gives the cell text in two styles, so Ctrl+A has to
  // select across more than one run.
  Press(Panel.btnBold);
  QTest::keyClicks(cell, QStringLiteral("CD"));
  QTest::keyClick(cell, Qt::Key_Home);
  QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(Panel.rve->InplaceEditEditor(), cell);
  EXPECT_EQ(cell->GetSelText(), QStringLiteral("abCD"));
  QTest::keyClicks(cell, QStringLiteral("Q"));
  QString text;
  for (int i = 0; i < cell->RVData->ItemCount(); ++i) text += cell->RVData->GetItemTextW(i);
  EXPECT_EQ(text, QStringLiteral("Q"));
}

// A panel freed (its dialog or the main window closing) while a cell is open, the caret on a link in it: the
// editor closes the cell as it goes and must not make the half-freed panel follow the caret's style.
TEST(MyRichEditFreed, APanelFreedWithACellOpenOnALinkGoesQuietly) {
  // Held by a pointer and not in the fixture, because the moment of freeing is what is tested
  // here.
  auto panel = std::make_unique<TMyRichEdit>();
  panel->show();
  panel->DialogRunner = [](QDialog& d) {
    auto& t = static_cast<TF_SetTable&>(d);
    t.edtRow->SetIntValue(2);
    t.edtCol->SetIntValue(2);
    return int(QDialog::Accepted);
  };
  panel->btnTableClick();
  rv::TRVTableItemInfo* table = nullptr;
  for (int i = 0; i < panel->rve->ItemCount() && !table; ++i)
    table = dynamic_cast<rv::TRVTableItemInfo*>(panel->rve->GetItem(i));
  ASSERT_NE(table, nullptr);
  table->EditCell(1, 1);
  rv::TCustomDaruZadeEdit* cell = panel->rve->InplaceEditEditor();
  ASSERT_NE(cell, nullptr);
  QTest::keyClicks(cell, QStringLiteral("HELLO"));
  // Selects the last three letters, "LLO". After the link is set the caret stands at text with the
  // link style, the state the panel would want to follow.
  for (int i = 0; i < 3; ++i) QTest::keyClick(cell, Qt::Key_Left, Qt::ShiftModifier);
  panel->DialogRunner = [](QDialog& d) {
    static_cast<TfmInsertLink&>(d).edtLink->setText(QStringLiteral("http://cell.example"));
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(panel->btnLink, Qt::LeftButton);
  ASSERT_EQ(panel->rve->InplaceEditEditor(), cell);
  // There is nothing to compare afterwards: the test passes if the panel can be destroyed here
  // without a crash.
  panel.reset();
}

TEST_F(MyRichEditTableMenu, MergedCellsUnmergeBackIntoTheirSlots) {
  rv::TRVTableItemInfo* t = NewTable();
  // Merges two rows and two columns straight through the table, so that cell (0, 0) spans both
  // ways. Clearing the history then makes the merged table the starting point.
  t->MergeCells(0, 0, 2, 2, true);
  Panel.rve->ClearUndo();
  ASSERT_EQ(t->Cells(0, 0)->ColSpan(), 2);
  ASSERT_EQ(t->Cells(0, 0)->RowSpan(), 2);
  t->Select(0, 0, 0, 0);
  const struct {
    // 8 divides the cell between its rows and keeps the width of two columns, 9 does the reverse,
    // and 10 does both. Slot (1, 1) gets a cell of its own in the last case alone; until then
    // another cell covers it.
    int tag, colSpan, rowSpan;
  } cases[] = {{8, 2, 1}, {9, 1, 2}, {10, 1, 1}};
  for (const auto& c : cases) {
    const QByteArray before = Rvf();
    Panel.TableMenuClick(c.tag);
    EXPECT_EQ(t->Cells(0, 0)->ColSpan(), c.colSpan) << c.tag;
    EXPECT_EQ(t->Cells(0, 0)->RowSpan(), c.rowSpan) << c.tag;
    EXPECT_EQ(t->GetCell(1, 1) != nullptr, c.tag == 10) << c.tag;
    ExpectUndoRedo(before, "unmerge");
    // The check before ended with the command redone. This goes back to the merged cell for the
    // next command, and the selection is made again.
    Panel.rve->Undo();
    t->Select(0, 0, 0, 0);
  }
}

TEST_F(MyRichEditTableMenu, DeletingEveryRowOrColumnDeletesTheTableInOneStep) {
  for (int tag : {5, 6}) {
    rv::TRVTableItemInfo* t = NewTable();
    // Covers both rows and all three columns, so either command would leave a table without cells.
    // The table goes instead, and one undo must bring it back whole.
    t->Select(0, 0, 1, 2);
    const QByteArray before = Rvf();
    Panel.TableMenuClick(tag);
    EXPECT_EQ(Table(), nullptr) << tag;
    ExpectUndoRedo(before, tag == 5 ? "every row" : "every column");
  }
}

TEST_F(MyRichEditTableMenu, ASplitCountOutsideOneToHundredSplitsNothingWithABeep) {
  rv::TRVTableItemInfo* t = NewTable();
  t->Select(0, 0, 1, 2);
  const QByteArray before = Rvf();
  for (const char* count : {"0", "abc", "1000", "-2", ""}) {
    AnswerCount(QString::fromLatin1(count));
    Panel.TableMenuClick(11);
    Panel.TableMenuClick(12);
    EXPECT_TRUE(Same(Rvf(), before)) << count;
  }
  // Five bad answers, each given to both split commands, make ten beeps.
  EXPECT_EQ(Beeps, 10);
  AnswerCount(QString());
  Panel.TableMenuClick(11);
  EXPECT_EQ(Beeps, 10) << "a cancelled question is no error";
  EXPECT_FALSE(Panel.rve->EMCanUndo());
  AnswerCount(QStringLiteral("100"));
  Panel.TableMenuClick(12);
  // 100 is still allowed: each of the two rows becomes a hundred.
  EXPECT_EQ(Size(Table()), QStringLiteral("200x3"));
}

TEST_F(MyRichEditTableMenu, WithoutATableEveryItemIsDisabledAndDoesNothing) {
  Type("AB");
  const QByteArray before = Rvf();
  Panel.RightMenuPopup();
  for (int tag = 1; tag <= 12; ++tag) {
    ASSERT_NE(Panel.TableMenuItem(tag), nullptr) << tag;
    EXPECT_FALSE(Panel.TableMenuItem(tag)->isEnabled()) << tag;
    // Calls the command itself, past the disabled menu item, so the command must also find out on
    // its own that there is no table.
    Panel.TableMenuClick(tag);
  }
  EXPECT_TRUE(Same(Rvf(), before));
  // A table without a cell selection or edited cell offers nothing either.
  NewTable();
  Panel.RightMenuPopup();
  for (int tag = 1; tag <= 12; ++tag) EXPECT_FALSE(Panel.TableMenuItem(tag)->isEnabled()) << tag;
  Table()->Select(0, 0, 0, 0);
  Panel.RightMenuPopup();
  EXPECT_FALSE(Panel.TableMenuItem(7)->isEnabled()) << "one cell cannot merge";
  EXPECT_TRUE(Panel.TableMenuItem(1)->isEnabled());
  QMenu* const menu = Panel.RightMenu;
  EXPECT_EQ(Panel.rve->PopupMenu.data(), menu);
  Panel.SetReadOnly(true);
  // Read-only takes the menu off the editor but does not destroy it, and the same menu is attached
  // again afterwards.
  EXPECT_TRUE(Panel.rve->PopupMenu.isNull());
  Panel.SetReadOnly(false);
  EXPECT_EQ(Panel.rve->PopupMenu.data(), menu);
}

TEST(MyRichEditBorder, ImportRendersThePanelsTextCroppedToItsLitDots) {
  TfmCustomBorderForm form;
  form.SetEditWH(96, 18);
  form.show();
  ASSERT_TRUE(form.Panel2->isVisible());
  form.MyRichEdit1->rve->setFocus();
  QTest::keyClicks(form.MyRichEdit1->rve, QStringLiteral("AB"));
  form.btRVESaveClick();
  const QImage& pattern = form.Bitmap();
  ASSERT_FALSE(pattern.isNull());
  // Two letters need far less than the 96 dots allowed. A pattern of the full width would mean
  // that the dark margin had not been cut off.
  EXPECT_LT(pattern.width(), 96);
  EXPECT_LE(pattern.height(), 16);
  EXPECT_GT(pattern.width(), 8);
  bool lit = false;
  // Looks for at least one dot that is not black. The alpha byte is masked out, as it is set in
  // black dots too.
  for (int y = 0; y < pattern.height(); ++y)
    for (int x = 0; x < pattern.width(); ++x) lit = lit || (pattern.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_TRUE(lit);
  form.grab().save(OutputPath(QStringLiteral("border_import.png")));
}

TEST(TableDialogs, TheLinkDialogTakesItsCaptions) {
  TfmInsertLink dialog;
  dialog.LoadLanguage(QStringLiteral("文本:"), QStringLiteral("链接:"));
  dialog.edtText->setText(QStringLiteral("ABC"));
  dialog.edtLink->setText(QStringLiteral("http://a.b"));
  EXPECT_EQ(dialog.Label2->Caption(), QStringLiteral("文本:"));
  EXPECT_EQ(dialog.Label1->Caption(), QStringLiteral("链接:"));
  EXPECT_EQ(dialog.size(), QSize(361, 112));
}

// A workbook in memory: sheet i has Rows x Cols used cells, "r,c" in each, 48 points wide.
class TMemoryWorkbook : public TSpreadsheetApp {
 public:
  // Sheets, rows and columns are numbered from 1 as the interface asks for them, hence the i - 1
  // at each look-up. The calls are not checked, so a number outside the list must not be passed.
  struct Sheet {
    QString Name;
    int Rows, Cols;
  };
  explicit TMemoryWorkbook(std::vector<Sheet> s) : Sheets(std::move(s)) {}
  void Open(const QString&) override {}
  int SheetCount() override { return int(Sheets.size()); }
  QString SheetName(int i) override { return Sheets[i - 1].Name; }
  int UsedRows(int i) override { return Sheets[i - 1].Rows; }
  int UsedColumns(int i) override { return Sheets[i - 1].Cols; }
  void Activate(int i) override { Active = i; }
  QString CellValue(int r, int c) override { return QStringLiteral("%1,%2").arg(r).arg(c); }
  double CellWidth(int, int) override { return 48; }
  void Quit() override { ++*Quits; }
  std::vector<Sheet> Sheets;
  int Active = 0;
  // Shared with the test, which keeps the count after the import has destroyed the workbook and
  // can still see whether it was closed.
  std::shared_ptr<int> Quits = std::make_shared<int>(0);
};

TEST(TableDialogs, TheImportOffersColoursByTypeAndCopiesAtMostTheUsedCells) {
  TfrmSetTable dialog;
  const struct {
    int Type, Count;
  } types[] = {{1, 1}, {2, 3}, {3, 7}};
  for (const auto& t : types) {
    dialog.SetColorType(t.Type);
    EXPECT_EQ(dialog.edtBorderColor->count(), t.Count);
  }
  dialog.SetExcelApp(std::make_unique<TMemoryWorkbook>(std::vector<TMemoryWorkbook::Sheet>{{"S1", 250, 4}}));
  // The sheet has 250 used rows, but the offer stops at 100. Its four columns are below the limit
  // and are offered as they are.
  EXPECT_EQ(dialog.edtRow->GetIntValue(), 100);
  EXPECT_EQ(dialog.edtCol->GetIntValue(), 4);
  dialog.grab().save(OutputPath(QStringLiteral("dialog_importtable.png")));

  auto quits = std::make_shared<int>(0);
  SetSpreadsheetFactory([quits] {
    auto book = std::make_unique<TMemoryWorkbook>(std::vector<TMemoryWorkbook::Sheet>{{"S1", 3, 2}});
    // Puts the test's counter in place of the workbook's own, so that Quit is counted outside the
    // object.
    book->Quits = quits;
    return book;
  });
  // Declared before the editor that uses it, so that it is destroyed after it.
  rv::TRVStyle style;
  rv::TDaruZadeEdit edit;
  edit.SetStyle(&style);
  ImportSpreadsheetTable(edit, QStringLiteral("a.xls"), 2, {}, [](TfrmSetTable& d) {
    // Asks for five rows although the sheet has three. The table gets all five, and the rows past
    // the used cells stay empty.
    d.edtRow->SetIntValue(5);
    return int(QDialog::Accepted);
  });
  SetSpreadsheetFactory({});
  ASSERT_EQ(edit.ItemCount(), 1);
  auto* table = dynamic_cast<rv::TRVTableItemInfo*>(edit.GetItem(0));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->RowCount(), 5);
  // The table counts from 0 and the workbook from 1, so cell (2, 1) holds the text "3,2".
  EXPECT_EQ(table->Cells(2, 1)->GetItemText(0), QStringLiteral("3,2"));
  EXPECT_EQ(table->Cells(3, 0)->GetItemText(0), QString());
  // The workbook gave 48 points for the cell, and the table cell is made 96 wide.
  EXPECT_EQ(table->Cells(0, 0)->BestWidth(), 96);
  EXPECT_EQ(*quits, 1);
}

// Shift+Tab, which X11 sends as Backtab with no text, types in the panel what Tab types, also in place of a
// selection, in the text and in an open table cell, where it goes back a cell as Tab goes on.
TEST_F(MyRichEditTest, ShiftTabTypesWhatTabTypesAndGoesBackACellInATable) {
  QByteArray afterTab;
  // Tab comes first, because its result is what Shift+Tab is compared with in the second pass.
  for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(keys ? "Shift+Tab" : "Tab");
    Panel.rve->Clear();
    Panel.rve->Format();
    Type("alpha beta");
    Select(6, 10);
    ASSERT_EQ(Panel.rve->GetSelTextW(), "beta");
    x11::Key(Panel.rve, Qt::Key_Tab, keys);
    EXPECT_FALSE(Panel.rve->GetItemTextW(0).contains("beta"));
    if (!keys)
      afterTab = Rvf();
    else
      EXPECT_TRUE(Same(Rvf(), afterTab)) << "as Tab";
  }
  // The two passes would also agree if neither key had typed anything. This makes sure that
  // something stands in the place of the deleted "beta".
  ASSERT_TRUE(Panel.rve->ItemCount() > 1 || Panel.rve->GetItemTextW(0) != "alpha ") << "something was typed";
  Panel.rve->Clear();
  Panel.rve->Format();
  Panel.rve->InsertItem(QString(), std::make_unique<rv::TRVTableItemInfo>(1, 2, Panel.rve->RVData.get()));
  auto* table = dynamic_cast<rv::TRVTableItemInfo*>(Panel.rve->GetItem(Panel.rve->ItemCount() - 1));
  ASSERT_NE(table, nullptr);
  // Starts in the second of the two cells, so there is a cell to go back to.
  table->EditCell(0, 1);
  int row = -1, col = -1;
  QWidget* cell = table->GetEditedCell(row, col);
  ASSERT_NE(cell, nullptr);
  x11::Key(cell, Qt::Key_Tab, Qt::ShiftModifier);
  // Lets the change of cell finish, as closing one cell editor and opening the next may run from
  // the event loop.
  QCoreApplication::processEvents();
  ASSERT_NE(table->GetEditedCell(row, col), nullptr);
  EXPECT_EQ(col, 0) << "back a cell";
}

}  // namespace
}  // namespace tavrino::test
