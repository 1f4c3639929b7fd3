// The editor control: its defaults, focus, the gate and the change notification, read-only mode with
// hyperlinks, the redraw lock, items changing size in place, and errors raised under its event handlers.
#include <gtest/gtest.h>

#include "flatodt.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "platform/base/colors.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvrectitem.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// Gives the editor the keyboard focus; False where the platform gives none.
// A move of the mouse without buttons (QTest moves the system cursor instead, which off screen moves nothing).
void Hover(TEditor& ed, QPoint p) {
  // The event carries the same point in viewport and in screen coordinates. sendEvent delivers it
  // before returning, so the hover state is up to date when the caller goes on.
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(ed.viewport()->mapToGlobal(p)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ed.viewport(), &move);
}

// Keyboard focus needs an active window, so the window is activated first: activateWindow asks the
// window system, and setActiveWindow tells Qt directly. The outcome is read back from the widget,
// so a caller can skip its test where no focus was given.
bool Focus(TEditor& ed) {
  ed.activateWindow();
  QApplication::setActiveWindow(&ed);
  ed.setFocus();
  return ed.hasFocus();
}

// Every test of this fixture gets a fresh editor, a shortcut to its document data and a count of
// beeps starting at zero. The count is how the tests see a refused key press, which otherwise
// leaves no trace.
class RVEditControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    // The hook is global and captures this fixture, so TearDown has to clear it before the fixture
    // is destroyed; otherwise a later beep would call into a dead object.
    RVBeepHook = [this] { ++Beeps; };
  }
  void TearDown() override { RVBeepHook = nullptr; }

  TEditor ed;
  // The reference is bound to the editor declared above it. Members are initialised in the order
  // of declaration, so the editor must stay first.
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

TEST_F(RVEditControl, ANewEditorHasTheEditorsDefaults) {
  // A separate plain editor is used, because the fixture's one is a test subclass that SetUp has
  // already changed.
  TDaruZadeEdit editor;
  EXPECT_EQ(editor.EditorOptions, 18);
  EXPECT_EQ(editor.UndoLimit(), -1);
  EXPECT_EQ(editor.AcceptDragDropFormats, 191);
  EXPECT_EQ(editor.AcceptPasteFormats, 191);
  EXPECT_EQ(editor.Cursor, crIBeam);
  EXPECT_EQ(editor.LiveSpellingMode, rvlspOnChange);
  EXPECT_TRUE(editor.Flags & rvflRootEditor);
  EXPECT_FALSE(editor.Flags & rvflUseJumps);
  EXPECT_EQ(editor.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor.TabNavigation(), rvtnNone);
  // The setter reports an error for the editor, and the next check makes sure that the rejected
  // value was not stored before the error was raised.
  EXPECT_EQ(ErrorOf([&] { editor.SetTabNavigation(rvtnTab); }), "Not supported in editor");
  EXPECT_EQ(editor.TabNavigation(), rvtnNone);
  // An editor that is not nested in another one is its own top-level, root and active editor.
  EXPECT_EQ(editor.GetTopLevelEditor(), &editor);
  EXPECT_EQ(editor.GetRootEditor(), &editor);
  EXPECT_EQ(editor.SRVGetActiveEditor(true), &editor);
}

TEST_F(RVEditControl, TheFocusGivesAnEmptyEditorAParagraphWithTheCaretAtItsStart) {
  if (!Focus(ed)) GTEST_SKIP() << "no focus on this platform";
  // Nothing was added by the test, so the single item of length 0 is the empty paragraph that
  // gives the caret a place to stand.
  ASSERT_EQ(data.ItemCount(), 1);
  EXPECT_EQ(data.ItemLength(0), 0);
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_GT(data.CaretHeight, 0);
  EXPECT_EQ(data.CaretRect.left(), 5);
  EXPECT_TRUE(ed.CaretBlinkShown());
  EXPECT_TRUE(ed.CaretTimerActive());
  // Losing the focus must stop the blink timer, or an editor without the keyboard would keep
  // ticking.
  ed.clearFocus();
  EXPECT_FALSE(ed.CaretTimerActive());
}

TEST_F(RVEditControl, AClickTwoPixelsRightOfTheThirdCharacterPutsTheCaretAfterIt) {
  data.AddNL("abcdef", 0, 0);
  ed.Format();
  // Caret offsets in text count from 1, so offset 4 lies after the third character. The test font
  // is 8 pixels a character wide, and 2 pixels to the right is less than half of the next one, so
  // the click settles back on 4 and not on 5.
  const QPoint third = ed.PointOf(0, 4);
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, third + QPoint(2, 0));
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 4);
}

TEST_F(RVEditControl, TheCaretBlinksAndEveryMoveShowsItAgain) {
  data.AddNL("abcdef", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  data.ChangeCaret(false, false, false, false);
  ASSERT_TRUE(ed.CaretBlinkShown());
  // The tick is called directly, so the test does not wait for the timer. One tick hides the
  // caret, and placing it at another offset must show it at once, without waiting for the next
  // tick.
  ed.CaretBlinkTick();
  EXPECT_FALSE(ed.CaretBlinkShown());
  ed.Caret(0, 3);
  data.ChangeCaret(false, false, false, false);
  EXPECT_TRUE(ed.CaretBlinkShown());
}

// ---- the gate and the notification

TEST_F(RVEditControl, AnItemHoldingTheMouseRefusesEditingButNotTheProgramsCheck) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.Caret(0, 4);
  // Setting the field by hand puts the editor in the state of an item holding the mouse, without a
  // real drag.
  data.FCaptureMouseItem = data.GetItem(0);
  // The whole saved document is compared before and after the key, so a change of text, style or
  // structure would show, not just a change in the number of items.
  const QByteArray before = ed.SaveRVF();
  QTest::keyClick(&ed, Qt::Key_Return);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  // The program's own check still answers true in this state: the refusal concerns the user's key,
  // not the document.
  EXPECT_TRUE(ed.CanChange());
  // The field is reset so that the editor is not destroyed while it still points to an item as the
  // holder of the mouse.
  data.FCaptureMouseItem = nullptr;
}

TEST_F(RVEditControl, AVetoOfOnChangingTurnsEnterIntoABeep) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.Caret(0, 4);
  TCustomDaruZadeEdit* asked = nullptr;
  // The answer goes back through the canEdit reference. The sender is kept as well, to prove that
  // the handler was really asked and that it was told the right editor.
  ed.OnChanging = [&](TCustomDaruZadeEdit* sender, bool& canEdit) {
    asked = sender;
    canEdit = false;
  };
  const QByteArray before = ed.SaveRVF();
  QTest::keyClick(&ed, Qt::Key_Return);
  EXPECT_EQ(asked, &ed);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVEditControl, ChangeClearsTheRedoListAndUndoKeepsIt) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  QList<TCustomDaruZadeEdit*> changes, caretMoves;
  ed.OnChange = [&](TCustomDaruZadeEdit* sender) { changes << sender; };
  ed.OnCaretMove = [&](TCustomDaruZadeEdit* sender) { caretMoves << sender; };
  ed.Caret(0, 4);
  QTest::keyClick(&ed, Qt::Key_Return);
  QTest::keyClick(&ed, Qt::Key_Return);
  ed.Undo();
  // Two Enters and one Undo leave one step to redo. The Enter that follows is a new change, after
  // which that step would no longer fit the document, so the list is emptied.
  EXPECT_EQ(data.RedoList->Count(), 1) << "undo keeps the redo list";
  ed.Caret(0, 2);
  QTest::keyClick(&ed, Qt::Key_Return);
  EXPECT_TRUE(data.RedoList->Empty()) << "a change clears it";
  // The four notifications are the two Enters, the Undo and the last Enter, so an undo reports a
  // change too.
  EXPECT_EQ(changes.size(), 4);
  // Comparing the number of entries equal to the editor with the size of the list checks the
  // sender of each notification at once.
  EXPECT_EQ(changes.count(&ed), changes.size());
  EXPECT_FALSE(caretMoves.isEmpty());
  EXPECT_EQ(caretMoves.count(&ed), caretMoves.size());
  EXPECT_TRUE(ed.Modified);
}

// ---- read-only

TEST_F(RVEditControl, ReadOnlyEnterBeepsAndHyperlinksWorkWithoutCtrl) {
  // The items that use text style 1 become hyperlinks, so item 1, "there", is the one to click.
  ed.Text(1)->Jump = true;
  data.AddNL("go ", 0, 0);
  data.AddNL("there", 1, -1);
  ed.Format();
  int jumps = 0;
  ed.OnJump = [&](TCustomDaruZade*, int) { ++jumps; };
  ed.SetReadOnly(true);
  // Read-only mode turns the hyperlink flag on by itself, with no Ctrl held, and leaving the mode
  // at the end takes it away again.
  EXPECT_TRUE(ed.Flags & rvflUseJumps);
  ed.Caret(1, 3);
  const QByteArray before = ed.SaveRVF();
  QTest::keyClick(&ed, Qt::Key_Return);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  // The 4 extra pixels move the point from the boundary at offset 2 into the body of a character,
  // clear of the edges of the link.
  const QPoint link = ed.PointOf(1, 2) + QPoint(4, 0);
  // A mouse normally reaches the link before it presses, but mouseClick sends no move of its own,
  // so the move is sent first.
  Hover(ed, link);
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, link);
  QCoreApplication::sendPostedEvents();  // the jump is a deferred event
  EXPECT_EQ(jumps, 1);
  ed.SetReadOnly(false);
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
}

TEST_F(RVEditControl, WithNoReadOnlyJumpsAReadOnlyEditorKeepsHyperlinksDark) {
  ed.Text(1)->Jump = true;
  data.AddNL("go ", 0, 0);
  data.AddNL("there", 1, -1);
  ed.Format();
  int jumps = 0;
  ed.OnJump = [&](TCustomDaruZade*, int) { ++jumps; };
  // The option is set before SetReadOnly, so that it is already in force when the mode changes and
  // the flag is decided.
  ed.EditorOptions |= rvoNoReadOnlyJumps;
  ed.SetReadOnly(true);
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
  // These are the same move and click that cause one jump in the test above, so the missing jump
  // comes from the option and not from a missed target.
  Hover(ed, ed.PointOf(1, 2) + QPoint(4, 0));
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(1, 2) + QPoint(4, 0));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, 0);
}

TEST_F(RVEditControl, ACaretEnteringDoNotAutoSwitchTextKeepsThePreviousStyle) {
  // Text style 2 is marked so that the caret entering it does not make it the current style.
  ed.Text(2)->Protection.Include(rvprDoNotAutoSwitch);
  data.AddNL("plain", 1, 0);
  data.AddNL("field", 2, -1);
  ed.Format();
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(0, 3));
  EXPECT_EQ(ed.CurTextStyleNo(), 1);
  // The first click made style 1 current. The second one does move the caret into item 1, as the
  // item check shows, yet the current style stays 1 instead of becoming 2.
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(1, 3));
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.CurTextStyleNo(), 1);
}

// ---- redraw lock

TEST_F(RVEditControl, NestedUpdatesRepaintOnceAtTheOuterEndAndAnExtraEndChangesNothing) {
  // An EndUpdate without a BeginUpdate must leave the count at 0 and not take it to -1.
  ed.EndUpdate();
  EXPECT_EQ(ed.UpdateLockCount(), 0);
  EXPECT_TRUE(ed.updatesEnabled());
  ed.BeginUpdate();
  ed.BeginUpdate();
  EXPECT_FALSE(ed.updatesEnabled());
  ed.EndUpdate();
  EXPECT_FALSE(ed.updatesEnabled()) << "the inner end keeps the lock";
  ed.EndUpdate();
  EXPECT_TRUE(ed.updatesEnabled());
  ed.EndUpdate();
  EXPECT_EQ(ed.UpdateLockCount(), 0);
  // With a count of -1 this BeginUpdate would only bring it back to 0, and the editor would go on
  // painting during the update.
  ed.BeginUpdate();
  EXPECT_FALSE(ed.updatesEnabled()) << "one BeginUpdate locks again after an extra EndUpdate";
  ed.EndUpdate();
}

// ---- items changing size in place

// A picture-like item whose width the test changes.
class TGrowingItem : public TRVRectItemInfo {
 public:
  // The picture style number makes the document treat the item as a picture, although it draws no
  // image.
  explicit TGrowingItem(TCustomRVData* rvData) : TRVRectItemInfo(rvData) { StyleNo = rvsPicture; }
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TGrowingItem>(rvData);
  }
  // Changing the field tells the document nothing, so a test has to change it between
  // BeginItemModify and EndItemModify for the layout to follow.
  int Width = 50;
  int GetWidth(const TRVStyle*) const override { return Width; }
  int GetHeight(const TRVStyle*) const override { return 20; }
  // The minimum width equals the width, so the layout has no narrower size to fall back on when
  // the item does not fit.
  int GetMinWidth(const TRVScreenAndDevice*, TCanvas*, TCustomRVData*) const override { return Width; }
};

TEST_F(RVEditControl, EndItemModifyLaysOutTheWholeDocumentOnlyWhenTheItemNoLongerFits) {
  // Whatever the frame and the scroll bar take is the difference between the two widths, so this
  // makes the viewport exactly 410 pixels wide. The document then gets 400, which is asserted
  // below because the rows depend on it.
  ed.resize(ed.width() + 410 - ed.viewport()->width(), 200);
  data.Clear();  // the resize laid out the empty document, which gave it a paragraph
  // The document takes ownership of the item. The raw pointer is kept just to change the width and
  // stays valid while the item is in the document.
  auto* item = new TGrowingItem(&data);
  data.AddItem(QString(), std::unique_ptr<TCustomRVItemInfo>(item));
  data.AddNL("other paragraph", 0, 0);
  ed.Format();
  ASSERT_EQ(data.DocumentWidth, 400);
  const TRVDrawLineInfo* other = (*data.DrawItems)[1];
  struct TRow {
    int width;
    bool full;
  } rows[] = {{60, false}, {60, false}, {401, true}};
  for (const TRow& row : rows) {
    // A full layout builds new draw items, so the address of the last one tells whether it
    // happened. The address is read again in each pass, since an earlier row may have replaced the
    // object.
    other = (*data.DrawItems)[data.DrawItems->Count() - 1];
    int modifyData = 0;
    // BeginItemModify leaves its notes in modifyData, and EndItemModify must get the same variable
    // back to see what changed.
    data.BeginItemModify(0, modifyData);
    item->Width = row.width;
    data.EndItemModify(0, modifyData);
    EXPECT_EQ((*data.DrawItems)[0]->Width, row.width);
    EXPECT_EQ((*data.DrawItems)[data.DrawItems->Count() - 1] != other, row.full) << row.width;
  }
}

TEST_F(RVEditControl, ControlPlacementIsForControlItemsAndAResizeToTheSameSizeRecordsNothing) {
  data.AddNL("text", 0, 0);
  auto* control = new QWidget;
  control->resize(40, 20);
  data.AddItem(QString(), std::make_unique<TRVControlItemInfo>(&data, control, rvvaBaseline));
  ed.Format();
  // Item 0 is text and has no control to place, so the call must end in an error instead of
  // treating the item as a control.
  EXPECT_EQ(ErrorOf([&] { data.AdjustControlPlacement(0); }),
            "Can't get or set this kind of information for this item");
  const int groups = data.UndoList->Count();
  // The control is already 40 by 20. Recording this call would give the user an undo step that
  // changes nothing.
  data.ResizeControl(1, 40, 20, true);
  EXPECT_EQ(data.UndoList->Count(), groups);
  data.ResizeControl(1, 60, 20, true);
  EXPECT_EQ(control->width(), 60);
  int d = -1;
  data.Item2FirstDrawItem(1, d);
  // The draw item is 62 wide for a control of 60: one pixel is kept free on each side, which is
  // also why the control stands at Left + 1 below.
  EXPECT_EQ((*data.DrawItems)[d]->Width, 62);
  data.AdjustControlPlacement(1);
  EXPECT_EQ(control->x(), (*data.DrawItems)[d]->Left + 1);
}

// A control made wider than the document, or the control whose width set the document's, lays out the whole
// document: its width, and so the scrolling, follows the control, by the program's call and by the handles,
// and back on undo.
TEST_F(RVEditControl, AResizedControlWhoseWidthCountsLaysOutTheWholeDocument) {
  // Each row names a starting width, a new width and the call that makes the change. Both routes,
  // the program's and the handles', are tried in both directions, as growing and shrinking reach
  // the full layout for different reasons.
  struct Row {
    const char* name;
    int from, to;
    std::function<void(int width)> resize;
  };
  const std::vector<Row> rows = {
      {"the program grows it past the document", 50, 600, [this](int w) { ed.ResizeControl(1, w, 20); }},
      {"the program shrinks the widest item", 600, 50, [this](int w) { ed.ResizeControl(1, w, 20); }},
      {"the handles grow it past the document", 50, 600, [this](int w) { data.ResizeItem(1, w, 20); }},
      {"the handles shrink the widest item", 600, 50, [this](int w) { data.ResizeItem(1, w, 20); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one editor, so each starts from an emptied document.
    data.Clear();
    data.AddNL("ab", 0, 0);
    auto* control = new QWidget;
    control->resize(row.from, 20);
    data.AddControlEx("control", control, -1, rvvaBaseline);
    data.AddNL("cd", 0, -1);
    ed.Format();
    const std::string before = LaidOut(data);
    row.resize(row.to);
    // The layout is recorded right after the resize and again after an explicit Format. If the two
    // agree, the resize had already laid out the whole document and left nothing stale.
    const std::string after = LaidOut(data);
    ed.Format();
    EXPECT_EQ(after, LaidOut(data));
    // Undo must bring back the layout from before the resize, including the document width that
    // depends on the control.
    ed.Undo();
    EXPECT_EQ(LaidOut(data), before) << "undone";
  }
}

TEST_F(RVEditControl, AnRTFSaveNumbersTheHyperlinksAndLeavesThemDark) {
  ed.Text(1)->Jump = true;
  data.AddNL("see ", 0, 0);
  data.AddNL("one", 1, -1);
  data.AddNL(" and ", 0, -1);
  data.AddNL("two", 1, -1);
  ed.Format();
  // The handler builds the target from the number it is given, so the saved text shows which
  // numbers the links got: 0 for "one" and 1 for "two", with the plain items between them not
  // counted.
  ed.OnWriteHyperlink = [](TCustomDaruZade*, int id, TCustomRVData*, int, TRVSaveFormat, QString& target,
                           QString&) { target = QStringLiteral("http://tavrino/%1").arg(id); };
  QByteArray rtf;
  QBuffer buffer(&rtf);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(data.SaveRTFToStream(buffer, QString(), false, 0, clWindow, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, true, false));
  EXPECT_TRUE(rtf.contains("HYPERLINK \"http://tavrino/0\"")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("HYPERLINK \"http://tavrino/1\""));
  // Numbering the links for the save must not leave them active in an editor that is not
  // read-only.
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
}

// An editor keeps no hyperlink numbers: the DOCX save makes them for itself and drops them afterwards.
TEST_F(RVEditControl, ADocXSaveKeepsTheHyperlinks) {
  ed.Text(1)->Jump = true;
  data.AddNL("see ", 0, 0);
  data.AddNL("one", 1, -1);
  data.AddNL(" and ", 0, -1);
  data.AddNL("two", 1, -1);
  ed.Format();
  ed.OnWriteHyperlink = [](TCustomDaruZade*, int id, TCustomRVData*, int, TRVSaveFormat, QString& target,
                           QString&) { target = QStringLiteral("http://tavrino/%1").arg(id); };
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(ed.SaveDocXToStream(buffer, false));
  std::vector<tavrino::test::ZipMember> members;
  QString error;
  ASSERT_TRUE(tavrino::test::ReadZip(buffer.data(), members, error)) << error.toStdString();
  // DOCX keeps the targets of external hyperlinks in the relationships part and not in the
  // document text, so that part is searched.
  QByteArray rels;
  for (const auto& m : members)
    if (m.Name == "word/_rels/document.xml.rels") rels = m.Data;
  EXPECT_TRUE(rels.contains("Target=\"http://tavrino/0\"")) << rels.constData();
  EXPECT_TRUE(rels.contains("Target=\"http://tavrino/1\""));
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
}

TEST_F(RVEditControl, CtrlLightsTheHyperlinksAndItsReleaseTakesThemAway) {
  ed.Text(1)->Jump = true;
  data.AddNL("link", 1, 0);
  ed.Format();
  QTest::keyPress(&ed, Qt::Key_Control);
  EXPECT_TRUE(ed.Flags & rvflUseJumps);
  QTest::keyRelease(&ed, Qt::Key_Control);
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
  // The cast makes the complement in the option set's own type, so that this one option is cleared
  // and the others are kept.
  ed.EditorOptions &= ~TRVEditorOptions(rvoCtrlJumps);
  QTest::keyPress(&ed, Qt::Key_Control);
  EXPECT_FALSE(ed.Flags & rvflUseJumps);
  // The key is released although nothing lit up, so that Ctrl does not stay pressed for the
  // editor.
  QTest::keyRelease(&ed, Qt::Key_Control);
}

TEST_F(RVEditControl, AnInvalidCaretUnderAKeyPressBeepsAndTheProgramGoesOn) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  // The offsets of a text of three characters end at 4, so 99 cannot be reached by moving the
  // caret. It is written straight into the field to make the key handler fail.
  data.CaretOffs = 99;
  const QByteArray before = ed.SaveRVF();
  QTest::keyClick(&ed, Qt::Key_Return);
  // The error raised while the key is handled is turned into one beep and must not escape into the
  // event loop.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(data.CaretOffs, 0) << "reset to the document start";
  // The caret is valid again after the reset, so this Enter works and the single paragraph becomes
  // two.
  QTest::keyClick(&ed, Qt::Key_Return);
  EXPECT_EQ(data.ItemCount(), 2) << "the editor goes on working";
}

// ---- a look at the caret

// ---- the custom caret, repainting, scrolling and the hyperlink at the caret

TEST_F(RVEditControl, APositiveCustomCaretIntervalStopsTheBlinkingCaretUntilItIsZeroAgain) {
  data.AddNL("abcdef", 0, 0);
  ed.Format();
  if (!Focus(ed)) GTEST_SKIP() << "no focus on this platform";
  ed.Caret(0, 2);
  data.ChangeCaret(false, false, false, false);
  // The caret rectangle is in document coordinates, so the scroll offsets are subtracted to find
  // the pixel in the viewport.
  const QPoint at(data.CaretRect.left() - data.GetHOffs(), data.CaretRect.center().y() - data.GetVOffs());
  // Each call grabs the viewport anew, so the pixel shows the current state of the caret and not
  // an earlier picture.
  auto pixel = [&] { return ed.viewport()->grab().toImage().pixel(at); };
  const QRgb shown = pixel();
  ed.CaretBlinkTick();
  const QRgb hidden = pixel();
  ed.CaretBlinkTick();
  // If the two colours were equal, the comparisons that follow would pass whether or not the caret
  // is drawn, so the test stops here in that case.
  ASSERT_NE(shown, hidden);
  // The stored interval counts from the next placement of the caret.
  ed.CustomCaretInterval = 500;
  data.ChangeCaret(false, false, false, false);
  EXPECT_FALSE(ed.CaretTimerActive());
  EXPECT_EQ(pixel(), hidden);
  ed.CaretBlinkTick();  // a tick already queued draws nothing either
  EXPECT_EQ(pixel(), hidden);
  // A second tick is needed: if ticks still switched the caret, one of the two would show it.
  ed.CaretBlinkTick();
  EXPECT_EQ(pixel(), hidden);
  ed.CustomCaretInterval = 0;
  data.ChangeCaret(false, false, false, false);
  EXPECT_TRUE(ed.CaretTimerActive());
  EXPECT_EQ(pixel(), shown);
}

// Counts the Show events a widget receives.
class ShowCounter : public QObject {
 public:
  int Shows = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++Shows;
    // Returning false lets the event go on to the widget, so counting does not keep the widget
    // from being shown.
    return false;
  }
};

TEST_F(RVEditControl, RefreshAllShowsEmbeddedControlsAgainAndLeavesHiddenOnesHidden) {
  data.AddNL("text", 0, 0);
  auto* visible = new QWidget(ed.viewport());
  // This widget is not shown by the test at any point, so it stands for a control that the program
  // hid on purpose.
  auto* hidden = new QWidget(ed.viewport());
  visible->show();
  ed.Format();
  ShowCounter visibleShows, hiddenShows;
  visible->installEventFilter(&visibleShows);
  hidden->installEventFilter(&hiddenShows);
  // The widget is visible already, so the one Show event counted proves that it was shown again
  // and not just left alone.
  ed.RefreshAll();
  EXPECT_EQ(visibleShows.Shows, 1);
  EXPECT_TRUE(visible->isVisible());
  EXPECT_EQ(hiddenShows.Shows, 0);
  EXPECT_TRUE(hidden->isHidden());
  // Enabling and the outermost EndUpdate both go through it.
  ed.setEnabled(false);
  EXPECT_EQ(visibleShows.Shows, 2);
  ed.setEnabled(true);
  EXPECT_EQ(visibleShows.Shows, 3);
  ed.BeginUpdate();
  ed.BeginUpdate();
  // The inner EndUpdate leaves the lock in place, so the count stays at 3. The outer one refreshes
  // and takes it to 4.
  ed.EndUpdate();
  EXPECT_EQ(visibleShows.Shows, 3);
  ed.EndUpdate();
  EXPECT_EQ(visibleShows.Shows, 4);
  EXPECT_EQ(hiddenShows.Shows, 0);
}

TEST_F(RVEditControl, ScrollingTellsTheProgramAndLeavesTheCaretWhereItIsOutOfView) {
  for (int i = 0; i < 60; ++i) data.AddNL(QStringLiteral("paragraph %1 with a rather long line of text").arg(i), 0, 0);
  ed.resize(120, 100);
  ed.Format();
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  // The rectangle is kept in document coordinates, which is why scrolling must leave it unchanged.
  const QRect caret = data.CaretRect;
  int vScrolls = 0, hScrolls = 0;
  ed.OnVScrolled = [&] { ++vScrolls; };
  ed.OnHScrolled = [&] { ++hScrolls; };
  ASSERT_GT(ed.verticalScrollBar()->maximum(), 200);
  ed.verticalScrollBar()->setValue(200);
  EXPECT_EQ(vScrolls, 1);
  EXPECT_GT(data.GetVOffs(), caret.bottom());  // the caret above does not pull the view back
  EXPECT_EQ(data.CaretRect, caret);
  // The text may wrap to the narrow view and need no horizontal scrolling, so this half runs when
  // there is a range to scroll.
  if (ed.horizontalScrollBar()->maximum() > 0) {
    ed.horizontalScrollBar()->setValue(ed.horizontalScrollBar()->maximum());
    EXPECT_EQ(hScrolls, 1);
    EXPECT_GT(data.GetHOffs(), 0);
    EXPECT_EQ(data.CaretRect, caret);
  }
}

TEST_F(RVEditControl, TheHyperlinkUnderTheCaretIsLitWhileTheCaretStaysInIt) {
  ed.Text(1)->Jump = true;
  ed.Text(1)->HoverColor = clRed;
  data.AddNL("go ", 0, 0);
  data.AddNL("there", 1, -1);
  data.AddNL(" now", 0, -1);
  ed.Format();
  struct Case {
    TRVEditorOptions extra;
    int itemNo, offs;
    bool lit;
  };
  // Item 1 is the hyperlink. The same position, 1:3, is tried with and without
  // rvoNoCaretHighlightJumps, and the other two cases put the caret in the plain text before and
  // after the link.
  const Case cases[] = {{0, 1, 3, true}, {0, 0, 2, false}, {0, 2, 3, false}, {rvoNoCaretHighlightJumps, 1, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.itemNo << " offset " << c.offs << " options " << c.extra);
    const TRVEditorOptions options = ed.EditorOptions;
    ed.EditorOptions |= c.extra;
    // The caret goes to the plain first item before each case, so a link lit by the previous case
    // cannot be taken for a result of this one.
    ed.Caret(0, 1);
    data.ChangeCaret(false, false, false, false);
    ed.Caret(c.itemNo, c.offs);
    data.ChangeCaret(false, false, false, false);
    EXPECT_EQ((data.State & rvstDrawHover) != 0, c.lit);
    if (c.lit) {
      int d = -1;
      data.Item2FirstDrawItem(1, d);
      // While a link is lit, this field holds the index of its first draw item. It is -1 when none
      // is lit, as the end of the test shows.
      EXPECT_EQ(data.LastJumpDIMovedAboveFirst, d);
    }
    ed.EditorOptions = options;
  }
  // Leaving the hyperlink darkens it again.
  ed.Caret(1, 3);
  data.ChangeCaret(false, false, false, false);
  ASSERT_TRUE(data.State & rvstDrawHover);
  ed.Caret(0, 1);
  data.ChangeCaret(false, false, false, false);
  EXPECT_FALSE(data.State & rvstDrawHover);
  EXPECT_EQ(data.LastJumpDIMovedAboveFirst, -1);
}

TEST_F(RVEditControl, APopupMenuAtTheCaretOpensBelowAMisspelledWordAndElsewhereStaysPut) {
  const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
  // indexOf counts from 0 and document offsets from 1, hence the added 1: "beta" is found at 6 and
  // starts at offset 7.
  const int kappa = text.indexOf("kappa") + 1, beta = text.indexOf("beta") + 1;
  data.AddNL(text, 0, 0);
  auto* control = new QWidget;
  control->resize(40, 20);
  data.AddItem(QString(), std::make_unique<TRVControlItemInfo>(&data, control, rvvaBaseline));
  data.AddNL("wrongg", 0, -1);
  // The words are marked by hand with their first offset and length, 5 letters for "kappa" and 6
  // for "wrongg", so no spelling checker is needed.
  data.GetItem(0)->AddMisspelling(kappa, 5);
  data.GetItem(2)->AddMisspelling(1, 6);
  ed.Format();
  ASSERT_GE(data.DrawItems->Count(), 3);
  const TRVDrawLineInfo* second = (*data.DrawItems)[1];  // the wrapped line that holds "kappa"
  ASSERT_EQ(second->ItemNo, 0);
  // The popup position is in viewport coordinates, so the vertical scroll offset is taken off the
  // bottom of the line.
  const int secondBottom = second->Top + second->Height - data.GetVOffs();
  int d = -1;
  data.Item2FirstDrawItem(2, d);
  const TRVDrawLineInfo* wrong = (*data.DrawItems)[d];
  const int wrongBottom = wrong->Top + wrong->Height - data.GetVOffs();
  struct Case {
    int itemNo, offs, y;
  };
  // The caret may be inside the misspelled word or at its very start. The case 1:1 stands after
  // the control, which is the same place as the start of "wrongg". In "beta", which is not marked,
  // y keeps the 7 it came with; x stays 11 in each case.
  const Case cases[] = {{0, kappa + 2, secondBottom}, {0, kappa, secondBottom}, {0, beta + 1, 7},
                        {1, 1, wrongBottom}, {2, 3, wrongBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "caret " << c.itemNo << ":" << c.offs);
    ed.Caret(c.itemNo, c.offs);
    QPoint pt(11, 7);
    ed.AdjustPopupMenuPos(pt);
    EXPECT_EQ(pt, QPoint(11, c.y));
  }
}

TEST(RVEditCaretPicture, TheCaretStandsAtTheEndOfADraggedSelectionOverChineseAndLatin) {
  TEditor ed;
  // The graphic interface is replaced so that the text is measured and drawn with real fonts, as
  // the caret has to meet true glyph widths in two scripts.
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.StyleSheet->SelColor = clHighlight;
  ed.Text(0)->FontName = QString::fromUtf8("宋体");
  ed.Text(0)->Size = 12;
  ed.Text(1)->FontName = QStringLiteral("Arial");
  ed.Text(1)->Size = 12;
  ed.resize(400, 200);
  TRVEditRVData& data = ed.Data();
  data.Clear();  // the resize laid out the empty document, which gave it a paragraph
  data.AddNL(QString::fromUtf8("显示屏节目编辑"), 0, 0);
  data.AddNL("LED screen programs", 1, 0);
  // The result is kept instead of skipping at once: the selection is checked and the picture saved
  // even without focus, and just the caret checks at the end need it.
  const bool focused = Focus(ed);
  ed.Format();
  // Real fonts: the points come from the caret stops, not from 8 px a character.
  auto pointOf = [&](int itemNo, int offs) {
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
    const QRect r = data.CaretRect;
    return QPoint(r.left() - data.GetHOffs(), r.center().y() - data.GetVOffs());
  };
  // Both points are worked out before the mouse is pressed, because finding them moves the caret
  // and would disturb a drag under way.
  const QPoint from = pointOf(0, 3), to = pointOf(1, 11);
  QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(ed.viewport(), to);
  QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, to);
  int s = 0, so = 0, e = 0, eo = 0;
  ed.GetSelectionBounds(s, so, e, eo, false);
  // The bounds are start item and offset, then end item and offset: from 0:3 in the Chinese text
  // to 1:11 in the Latin one.
  EXPECT_EQ(std::vector<int>({s, so, e, eo}), std::vector<int>({0, 3, 1, 11}));
  const QImage image = ed.viewport()->grab().toImage();
  image.save(tavrino::test::OutputPath("editor_caret_selection.png"));
  if (!focused) GTEST_SKIP() << "no focus on this platform";
  int d = -1, dOffs = 0;
  data.Item2DrawItem(1, 11, d, dOffs, rvdpBetterBelow);
  const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
  const QRect caret = data.CaretRect;
  EXPECT_EQ(caret.width(), 1);
  // The caret begins 2 pixels above its line and ends on the line's last pixel row. QRect::bottom
  // is top + height - 1, which is why 1 is subtracted below.
  EXPECT_EQ(caret.top(), dli->Top - 2);
  EXPECT_EQ(caret.bottom(), dli->Top + dli->Height - 1);
  // One tick hides the caret, and the grab then gives the same view without it. The selection is
  // the same in both pictures, so a pixel that differs belongs to the caret.
  const QImage clean = [&] {
    ed.CaretBlinkTick();
    return ed.viewport()->grab().toImage();
  }();
  ed.CaretBlinkTick();
  for (int y = caret.top(); y <= caret.bottom(); ++y)
    EXPECT_NE(image.pixel(caret.left(), y), clean.pixel(caret.left(), y)) << "caret pixel at y " << y;
  // The pixel above the caret and the one to its right must be equal in both pictures, which shows
  // that the drawn caret does not extend past its rectangle there.
  EXPECT_EQ(image.pixel(caret.left(), caret.top() - 1), clean.pixel(caret.left(), caret.top() - 1));
  EXPECT_EQ(image.pixel(caret.left() + 1, caret.center().y()), clean.pixel(caret.left() + 1, caret.center().y()));
}

// An editor's vertical bar stays, disabled, when nothing scrolls, also after it was switched off and on; a
// viewer's comes and goes with the need.
TEST_F(RVEditControl, SwitchingTheVerticalBarBackOnKeepsItsDisabledFormInAnEditor) {
  TCustomDaruZade viewer;
  // Both controls are cast to their common base, as the list needs one element type and the setter
  // under test is called through that base.
  for (TRVScroller* s : {static_cast<TRVScroller*>(&ed), static_cast<TRVScroller*>(&viewer)}) {
    const Qt::ScrollBarPolicy wanted = s == &ed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    EXPECT_EQ(s->verticalScrollBarPolicy(), wanted);
    s->SetVScrollVisible(false);
    EXPECT_EQ(s->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Switching the bar on must restore the policy each control started with. One fixed value for
    // both would either take the bar from the editor or force it on the viewer.
    s->SetVScrollVisible(true);
    EXPECT_EQ(s->verticalScrollBarPolicy(), wanted);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
