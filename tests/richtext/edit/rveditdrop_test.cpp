/*
 * Tests what an editor does with drags and drops, from Qt's drag events down to the changed
 * document. A test fills an editor, sends it a drag carrying either its own selection, rendered by
 * InternalDrag, or a QMimeData built by hand, then checks the answered drop action, the text and
 * the undo state. Whole documents are compared through SaveRVF, so a refused or undone drop must
 * leave equal bytes. Item offsets count from 1 and name the gap before a character: in "alpha beta
 * gamma" "beta" spans 7 to 11, and 17 is the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "richtext/viewer/rvdragdrop.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// With all three actions on offer the drag's origin and the keys decide: a plain drag of the
// editor's own selection resolves to a move, the same drag with Ctrl to a copy, and foreign text
// to a copy.
constexpr Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Qt's drag events over the editor's window: enter and move to the point, then drop there.
Qt::DropAction DragAndDrop(TEditor& ed, const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys,
                           Qt::DropActions allowed = kAll) {
  return SendDragAndDrop(ed.viewport(), data, at, keys, allowed);
}

// A drag of the editor's selection, as a mouse drag out of it starts one: the source renders on demand.
struct InternalDrag {
  // The selection has to be made before this runs, since the drag is prepared from it. The editor
  // is held by reference and must outlive the object.
  explicit InternalDrag(TEditor& ed) : Ed(ed) {
    QObject* source = nullptr;
    int effects = 0;
    // EXPECT, not ASSERT: a fatal assertion returns from its function, which GoogleTest does not
    // support in a constructor.
    EXPECT_TRUE(ed.RVData->PrepareOleDrag(source, effects));
    // The flag is set by hand on the root data, because no real mouse drag has run here; it
    // belongs to the move case, where the dropped selection is deleted from its old place.
    ed.RVData->GetAbsoluteRootData()->State |= rvstCanDragDropDeleteSelection;
    Data.reset(ed.RVData->CreateDragData());
  }
  ~InternalDrag() {
    // Ends the drag only if the drop has not already ended it. This body runs before Data is
    // destroyed, so the editor leaves its dragging state while the mime data still exists.
    if (Ed.RVData->IsDragging()) Ed.RVData->FinishOleDrag(false);
  }
  TEditor& Ed;
  std::unique_ptr<QMimeData> Data;
};

class EditorDrop : public ::testing::Test {
 protected:
  // Each test starts with one paragraph holding one text item, number 0, in text style 0 and
  // paragraph style 0. Format lays it out, which PointOf needs to turn an offset into a point.
  void SetUp() override {
    ed.Data().AddNL("alpha beta gamma", 0, 0);
    ed.Format();
  }
  QString Text() { return ed.RVData->GetItemTextW(0); }
  QString Selected() { return RawUnicodeToString(ed.RVData->GetSelTextR(true)); }
  TEditor ed;
};

// One Ctrl+Z gives `before` back and one Shift+Ctrl+Z `after`, byte for byte.
void ExpectOneKeyStep(TEditor& ed, const QByteArray& before, const QByteArray& after) {
  // The keys go through the widget's own key handling instead of a call to Undo. The function
  // leaves the document in its `after` state, so it can be called again straight away.
  QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
  QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ed.SaveRVF(), after) << ed.Dump().toStdString();
}

TEST(EditorDropSteps, AMovedOrCopiedWordLandsAtTheDropPointSelectedAndOneKeyStepUndoesAndRedoesIt) {
  struct Case {
    Qt::KeyboardModifiers keys;
    Qt::DropAction action;
    const char* text;
  } cases[] = {{Qt::NoModifier, Qt::MoveAction, "alpha  gammabeta"},
               {Qt::ControlModifier, Qt::CopyAction, "alpha beta gammabeta"}};
  // A fresh editor for each case keeps the undo list and selection of one case out of the next.
  for (const Case& c : cases) {
    TEditor ed;
    ed.Data().AddNL("alpha beta gamma", 0, 0);
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    ed.Select(0, 7, 0, 11);  // "beta"
    {
      InternalDrag drag(ed);
      // Offset 17 is the end of the text. The move takes "beta" out, leaving "alpha" and "gamma"
      // with two spaces between them, and adds it at the end; the target offset thus has to shift
      // back by 4 as the text before it goes. The copy leaves the first "beta" in place.
      EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 17), c.keys), c.action);
    }
    EXPECT_EQ(ed.RVData->GetItemTextW(0), c.text);
    EXPECT_EQ(RawUnicodeToString(ed.RVData->GetSelTextR(true)), "beta");
    const QByteArray after = ed.SaveRVF();
    EXPECT_NE(after, before);
    ExpectOneKeyStep(ed, before, after);
    // Once more: the step stays whole after a round of undo and redo.
    ExpectOneKeyStep(ed, before, after);
  }
}

// Text dragged into another editor, whose style sheet has other styles, keeps its look as a pasted copy does.
TEST(EditorDropSteps, TextDraggedIntoAnotherEditorKeepsItsStyle) {
  // The dragged item uses style 3, an index the target's smaller style sheet does not have, so
  // keeping the number alone could not keep the look.
  TEditor source(4, 1);
  source.Text(3)->Color = clRed;
  source.Text(3)->Style = fsBold;
  source.Data().AddNL("plain ", 0, 0);
  // Paragraph -1 continues the current paragraph, so "red" is item 1 on the same line as "plain ".
  source.Data().AddNL("red", 3, -1);
  source.Format();
  source.Select(1, 1, 1, 4);
  // Dropping comes first and pasting second, from the same selection. The drop is made with Ctrl
  // as a copy, so the source still has its text when the second round copies it.
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "pasted" : "dropped");
    TEditor target(1, 1);
    target.Data().AddNL("x", 0, 0);
    target.Format();
    if (paste) {
      source.Copy();
      target.Caret(0, 2);
      target.Paste();
    } else {
      InternalDrag drag(source);
      EXPECT_EQ(DragAndDrop(target, *drag.Data, target.PointOf(0, 2), Qt::ControlModifier), Qt::CopyAction);
    }
    // Item 0 is the "x" and item 1 the arrived text, kept apart because their styles differ.
    // ASSERT stops here, as the lines below read item 1.
    ASSERT_EQ(target.ItemCount(), 2) << target.Dump().toStdString();
    EXPECT_EQ(target.RVData->GetItemTextW(1), "red");
    // The style is looked up through the item's own style number in the target, so the test does
    // not depend on which index the editor gave it.
    const TFontInfo* style = target.Text(target.RVData->GetItemStyle(1));
    EXPECT_EQ(style->Color, clRed);
    EXPECT_EQ(style->Style, fsBold);
  }
}

TEST_F(EditorDrop, AWordMovedBackwardsAndACopyBothLandWhereDropped) {
  ed.Select(0, 12, 0, 17);  // "gamma"
  {
    InternalDrag drag(ed);
    // The drop point lies before the selection, so the deleted text does not shift it, unlike a
    // move forwards.
    EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 1), Qt::NoModifier), Qt::MoveAction);
  }
  EXPECT_EQ(Text(), "gammaalpha beta ");
  EXPECT_EQ(Selected(), "gamma");
  // After the first move the text is "gammaalpha beta ": "gamma" takes 1 to 5, so "alpha" now
  // spans 6 to 11, and 17 is again the end, after the trailing space.
  ed.Select(0, 6, 0, 11);  // "alpha"
  {
    InternalDrag drag(ed);
    EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 17), Qt::ControlModifier), Qt::CopyAction);
  }
  EXPECT_EQ(Text(), "gammaalpha beta alpha");
  EXPECT_EQ(Selected(), "alpha");
}

// The program's drop event reads the dragged data before the editor inserts it; during a move the dragged
// text is deleted first, and both reads still get it.
TEST_F(EditorDrop, AMovedWordReadByTheDropEventStillLands) {
  ed.Select(0, 7, 0, 11);  // "beta"
  QString read;
  // The handler only reads the data and leaves the effect and the flag as they came, so the editor
  // goes on to insert the text itself.
  ed.OnOleDrop = [&read](TCustomDaruZadeEdit*, const QMimeData* data, Qt::KeyboardModifiers, int, int,
                         TRVOleDropEffects, TRVOleDropEffect&, bool&) { read = data->text(); };
  {
    InternalDrag drag(ed);
    EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 17), Qt::NoModifier), Qt::MoveAction);
  }
  EXPECT_EQ(read, "beta");
  EXPECT_EQ(Text(), "alpha  gammabeta");
}

TEST_F(EditorDrop, ADropOntoTheDraggedSelectionOnlyPlacesTheCaret) {
  const QByteArray before = ed.SaveRVF();
  ed.Select(0, 7, 0, 11);
  InternalDrag drag(ed);
  // Offset 9 is inside the selection of 7 to 11. The answer is no action, so nothing is deleted or
  // inserted, and the selection collapses to a caret at that offset without adding an undo step.
  EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 9), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_FALSE(ed.RVData->SelectionExists(false, false));
  EXPECT_EQ(ed.OffsetInCurItem(), 9);
  EXPECT_TRUE(ed.Data().UndoList->Empty());
}

TEST_F(EditorDrop, WithoutRVFAnInternalDragGoesAsRTF) {
  // Clearing the accepted formats one by one shows the order of preference for an internal drag:
  // RVF, then RTF, then plain Unicode text. RTF is put back before the drag, so the drop goes
  // through it.
  ed.AcceptDragDropFormats &= ~TRVDragDropFormats(rvddRVF);
  ed.Select(0, 7, 0, 11);
  EXPECT_EQ(ed.GetInternalDragFormat(), RVClipboardFormatRTF());
  ed.AcceptDragDropFormats &= ~TRVDragDropFormats(rvddRTF);
  EXPECT_EQ(ed.GetInternalDragFormat(), uint16_t(CF_UNICODETEXT));
  ed.AcceptDragDropFormats |= rvddRTF;
  InternalDrag drag(ed);
  EXPECT_EQ(DragAndDrop(ed, *drag.Data, ed.PointOf(0, 1), Qt::NoModifier), Qt::MoveAction);
  EXPECT_EQ(Text().left(4), "beta");
  // A count of one proves that the original was deleted: a copy would also begin with "beta" but
  // hold it twice.
  EXPECT_EQ(Text().count(u"beta"), 1);
}

TEST_F(EditorDrop, DroppedFilesInsertPicturesAndDocumentsAndSkipTheRest) {
  QTemporaryDir dir;
  const QString png = dir.filePath("dot.png"), rtf = dir.filePath("doc.rtf"), doc = dir.filePath("old.doc");
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(png));
  // The third file has a .doc name and bytes that are neither a picture nor RTF. Its readable tail
  // holds the word "picture", so the dump would show it if the file were inserted as text.
  for (const auto& [name, bytes] : {std::pair{rtf, QByteArray("{\\rtf1\\ansi dropped}")},
                                    std::pair{doc, QByteArray("\xD0\xCF\x11\xE0 not a picture")}}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(rtf), QUrl::fromLocalFile(doc)});
  const QByteArray before = ed.SaveRVF();
  EXPECT_NE(DragAndDrop(ed, files, ed.PointOf(0, 6), Qt::NoModifier), Qt::IgnoreAction);
  QString dump = ed.Dump();
  EXPECT_TRUE(dump.contains("<obj>")) << dump.toStdString();
  EXPECT_TRUE(dump.contains("dropped")) << dump.toStdString();
  EXPECT_FALSE(dump.contains("picture")) << dump.toStdString();
  // The second SaveRVF is evaluated before the call, so it holds the state just after the drop.
  // One undo must then take away the picture and the document together.
  ExpectOneKeyStep(ed, before, ed.SaveRVF());
}

TEST_F(EditorDrop, FilesTheApplicationLinkedCountAsDropped) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QDir::temp().filePath("linked.doc"))});
  QStringList told;
  // Clearing doDefault keeps the editor from inserting the files itself, and the action set here
  // tells it that they were handled. The drop is then answered as done though the document is
  // unchanged, and the file need not exist.
  ed.OnDropFiles = [&](TCustomDaruZadeEdit*, const QStringList& list, TRVDropFileAction& action, bool& doDefault) {
    told = list;
    action = rvdfLink;
    doDefault = false;
  };
  const QByteArray before = ed.SaveRVF();
  EXPECT_NE(DragAndDrop(ed, files, ed.PointOf(0, 6), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(ed.SaveRVF(), before);
  // Nothing done is no drop.
  ed.OnDropFiles = [](TCustomDaruZadeEdit*, const QStringList&, TRVDropFileAction&, bool& doDefault) {
    doDefault = false;
  };
  EXPECT_EQ(DragAndDrop(ed, files, ed.PointOf(0, 6), Qt::NoModifier), Qt::IgnoreAction);
}

TEST_F(EditorDrop, ADroppedURLIsReadAsAPastedOneIs) {
  const QString url = QStringLiteral("http://example.com/a");
  const QString withTitle = url + QStringLiteral("\nExample");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"UTF-16 with its title, as browsers write it",
       QByteArray(reinterpret_cast<const char*>(withTitle.utf16()), withTitle.size() * 2)},
      {"8-bit", url.toUtf8()},
  };
  ed.AcceptDragDropFormats |= rvddURL;
  const QByteArray before = ed.SaveRVF();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData link;
    link.setData(ClipboardFormatMimeType(RVClipboardFormatURL()), c.bytes);
    EXPECT_NE(DragAndDrop(ed, link, ed.PointOf(0, 6), Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_EQ(Text().toStdString(), ("alpha" + url + " beta gamma").toStdString());
    // Undoing after each case brings back the starting text, so both cases drop at offset 6, right
    // after "alpha", and expect the same result.
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
  }
}

TEST_F(EditorDrop, NothingIsDroppedIntoAReadOnlyParagraphOrOntoAProtectedPosition) {
  QMimeData text;
  text.setText(QStringLiteral("new"));
  // The two refusals come from different places: "locked" is item 1 in a read-only paragraph
  // style, while "guarded" is item 2 in an ordinary paragraph with a protected text style. Offset
  // 3 falls inside each word, away from edges where the rules could differ.
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  ed.Text(1)->Protection.Include(rvprModifyProtect);
  ed.Data().AddNL("locked", 0, 1);
  ed.Data().AddNL("guarded", 1, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  EXPECT_EQ(DragAndDrop(ed, text, ed.PointOf(1, 3), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(DragAndDrop(ed, text, ed.PointOf(2, 3), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(ed.SaveRVF(), before);
  // The last drop uses the same data on the plain first item, which shows that the refusals depend
  // on the position and not on the data.
  EXPECT_NE(DragAndDrop(ed, text, ed.PointOf(0, 1), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(Text(), "newalpha beta gamma");
}

// A drop the editor refuses to insert drops nothing: it answers no effect, so a moving source keeps its text, and
// tells of no change: the document stays unmodified and the redo list stays.
TEST_F(EditorDrop, ADropTheEditorRefusesAnswersNoEffectAndChangesNothing) {
  ed.Caret(0, 17);
  // Typing and undoing leaves an entry in the redo list, which any real edit would clear; it shows
  // whether the refused drop counted as one.
  QTest::keyClicks(&ed, "x");
  ed.Undo();
  ASSERT_EQ(ed.RedoAction(), rvutTyping);
  ed.Modified = false;
  int changes = 0;
  // Set only after the typing and undo, so the counter sees nothing but what the drops report.
  ed.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
  ed.OnChanging = [](TCustomDaruZadeEdit*, bool& canEdit) { canEdit = false; };
  QMimeData text;
  text.setText(QStringLiteral("new"));
  const QByteArray before = ed.SaveRVF();
  EXPECT_EQ(DragAndDrop(ed, text, ed.PointOf(0, 7), Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(ed.RedoAction(), rvutTyping);
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(changes, 0);
  // Allowed again, the same drop goes in and is told of.
  ed.OnChanging = nullptr;
  EXPECT_EQ(DragAndDrop(ed, text, ed.PointOf(0, 7), Qt::NoModifier), Qt::CopyAction);
  EXPECT_EQ(Text(), "alpha newbeta gamma");
  EXPECT_TRUE(ed.Modified);
  EXPECT_GE(changes, 1);
}

TEST_F(EditorDrop, TheTopBandScrollsUpAndTheCaretShowsWhereTheDropGoes) {
  QMimeData text;
  text.setText(QStringLiteral("new"));
  TRVDropTarget* target = ed.DropTarget();
  ASSERT_NE(target, nullptr);
  const TRVShiftState none{};
  // The drop target is called directly instead of through Qt events, so the drag can be held open
  // and its scroll direction read between moves.
  ASSERT_NE(target->DragEnter(&text, none, ed.PointOf(0, 7), kAll), Qt::IgnoreAction);
  EXPECT_TRUE(ed.ScrollTimerActive());
  // VScrollDelta follows the pointer's height: -1 within the band at the top, 0 in the middle, 1
  // near the bottom. Each move sets it anew, so going back to the middle stops the scrolling.
  target->DragOver(none, {40, 5}, kAll);
  EXPECT_EQ(ed.VScrollDelta, -1);
  target->DragOver(none, {40, ed.viewport()->height() / 2}, kAll);
  EXPECT_EQ(ed.VScrollDelta, 0);
  target->DragOver(none, {40, ed.viewport()->height() - 5}, kAll);
  EXPECT_EQ(ed.VScrollDelta, 1);
  // Back over the text, the drop caret must name the offset under the pointer, 7, the start of
  // "beta".
  target->DragOver(none, ed.PointOf(0, 7), kAll);
  const TRVDragDropCaretInfo* info = ed.RVData->GetDragDropCaretInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ItemOffs, 7);
  // The picture in real font metrics, the caret placed again under the same point.
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.Format();
  target->DragOver(none, ed.PointOf(0, 7), kAll);
  const QImage image = ed.viewport()->grab().toImage();
  // The picture is only saved for viewing; nothing compares it.
  ASSERT_TRUE(image.save(tavrino::test::OutputPath("drop_caret.png")));
  target->DragLeave();
  EXPECT_FALSE(ed.ScrollTimerActive());
  EXPECT_EQ(ed.RVData->GetDragDropCaretInfo(), nullptr);
}

// An application's handler that raises while a drag enters, moves over or leaves the editor is reported (a
// beep) and refuses the drag, as a drop's error is: the move answers no drop, the leave ends the drag with no
// drop caret, the text is untouched, and the next drag drops.
TEST_F(EditorDrop, AHandlerRaisingDuringTheDragRefusesItAndTheDragEndsCleanly) {
  // A generic lambda taking any arguments fits all four handler types, although their parameters
  // differ.
  const auto raise = [](auto&&...) { throw std::runtime_error("handler failed"); };
  const struct {
    const char* what;
    std::function<void()> install;
    bool refused;  // the move answers no drop
  } rows[] = {
      {"entering", [&] { ed.OnOleDragEnter = raise; }, true},
      {"moving", [&] { ed.OnOleDragOver = raise; }, true},
      {"the caret moving with the drag", [&] { ed.OnCaretMove = raise; }, true},
      {"leaving", [&] { ed.OnOleDragLeave = raise; }, false},
  };
  ed.StyleSheet->UseSound = true;
  int beeps = 0;
  RVBeepHook = [&beeps] { ++beeps; };
  // The hook is global and refers to the local counter, so it must be cleared on every way out.
  // Declared after the counter, the guard runs before the counter goes away.
  const auto noBeeps = qScopeGuard([] { RVBeepHook = nullptr; });
  QMimeData text;
  text.setText(QStringLiteral("new"));
  const QByteArray before = ed.SaveRVF();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    beeps = 0;
    row.install();
    QDragEnterEvent enter(ed.PointOf(0, 1), kAll, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ed.viewport(), &enter);
    QDragMoveEvent move(ed.PointOf(0, 2), kAll, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ed.viewport(), &move);
    // In the "entering" row the handler raises on the enter event, yet the following move must be
    // refused as well. In the "leaving" row the move comes before the error, so it is still
    // accepted as a copy.
    EXPECT_EQ(move.isAccepted(), !row.refused);
    EXPECT_EQ(move.dropAction(), row.refused ? Qt::IgnoreAction : Qt::CopyAction);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(ed.viewport(), &leave);
    EXPECT_GT(beeps, 0);
    EXPECT_EQ(ed.RVData->GetDragDropCaretInfo(), nullptr);
    EXPECT_FALSE(ed.ScrollTimerActive());
    EXPECT_EQ(ed.SaveRVF(), before);
    // All four handlers are cleared so that each row has a single one raising, and the drop after
    // the loop has none.
    ed.OnOleDragEnter = nullptr;
    ed.OnOleDragOver = nullptr;
    ed.OnOleDragLeave = nullptr;
    ed.OnCaretMove = nullptr;
  }
  EXPECT_EQ(DragAndDrop(ed, text, ed.PointOf(0, 5), Qt::NoModifier), Qt::CopyAction);
  EXPECT_TRUE(Text().contains(QStringLiteral("new"))) << Text().toStdString();
}

TEST_F(EditorDrop, QtsActionsReachTheCallbacksAsTheirOwnEffects) {
  struct Case {
    Qt::DropAction qt;
    TRVOleDropEffect expected;
  } cases[] = {{Qt::CopyAction, rvdeCopy},
               {Qt::MoveAction, rvdeMove},
               {Qt::LinkAction, rvdeLink},
               {Qt::IgnoreAction, rvdeNone},
               {Qt::DropAction(int(Qt::CopyAction) | int(Qt::MoveAction)), rvdeNone}};
  TRVOleDropEffect seen = rvdeNone;
  TRVOleDropEffects possible = 0;
  ed.OnOleDragOver = [&](TCustomDaruZadeEdit*, Qt::KeyboardModifiers, int, int, TRVOleDropEffects p,
                         TRVOleDropEffect& effect) {
    seen = effect;
    possible = p;
    // Seen is stored before the effect is overwritten, so it keeps what the editor proposed, while
    // the link written here must come back to the caller as Qt::LinkAction whatever went in.
    effect = rvdeLink;
  };
  for (const Case& c : cases) {
    Qt::DropAction effect = c.qt;
    ed.CallOleDragOverEvent({}, {3, 4}, effect, Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(seen, c.expected) << int(c.qt);
    EXPECT_EQ(effect, Qt::LinkAction);
    // The set of possible effects holds one bit per effect, at the position of its enum value;
    // move is not offered, so its bit stays clear.
    EXPECT_EQ(possible, TRVOleDropEffects((1u << rvdeCopy) | (1u << rvdeLink)));
  }
  // Through Qt's drag events: the effect the keys and the allowed actions choose.
  auto over = [&](const QMimeData& data, Qt::DropActions allowed, Qt::KeyboardModifiers keys) {
    // Reset first, so that a drag that never reaches the handler yields none instead of the value
    // of the drag before. The closing leave event lets the next call start a new drag.
    seen = rvdeNone;
    QDragEnterEvent enter(ed.PointOf(0, 1), allowed, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(ed.viewport(), &enter);
    QDragMoveEvent move(ed.PointOf(0, 2), allowed, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(ed.viewport(), &move);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(ed.viewport(), &leave);
    return seen;
  };
  QMimeData text;
  text.setText(QStringLiteral("new"));
  EXPECT_EQ(over(text, kAll, Qt::NoModifier), rvdeCopy);
  EXPECT_EQ(over(text, Qt::LinkAction, Qt::NoModifier), rvdeLink);
  ed.Select(0, 7, 0, 11);
  InternalDrag drag(ed);
  EXPECT_EQ(over(*drag.Data, kAll, Qt::NoModifier), rvdeMove);
  EXPECT_EQ(over(*drag.Data, kAll, Qt::ControlModifier), rvdeCopy);
}

}  // namespace
}  // namespace tavrino::rv::test
