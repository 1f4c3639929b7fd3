/*
 * Drives an off-screen editor with synthetic mouse events and checks the cursor it shows, the
 * selection a Shift press leaves, the drop caret, a selection dragged out, and a caret painted by
 * callbacks. Tests put text in, format it, and then turn item positions into viewport points,
 * since those points are read from the draw items that formatting makes. Two fixtures add shared
 * state: one records what a drag offers, the other counts caret drawings and compares grabbed
 * pixels. Caret checks that depend on the keyboard focus skip themselves where the platform does
 * not grant it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <stdexcept>

#include "rvedithost.h"
#include "richtext/base/rvwingraphic.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// Tells whether the focus really arrived, so that a caller can skip its caret checks where a
// window cannot be activated.
bool Focus(TEditor& ed) {
  ed.activateWindow();
  QApplication::setActiveWindow(&ed);
  ed.setFocus();
  return ed.hasFocus();
}

// The event is sent, not posted: its handlers have run by the time this returns, and the caller
// can look at the result at once.
void Hover(TEditor& ed, QPoint p) {
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(ed.viewport()->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(ed.viewport(), &move);
}

// A move event names no button of its own; the held left button stands in the button state, which
// is what tells a drag from hovering.
void MoveHeld(TEditor& ed, QPoint p) {
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(ed.viewport()->mapToGlobal(p)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ed.viewport(), &move);
}

// A document drawn turned by a quarter.
class TTurnedData : public TRVEditRVData {
 public:
  using TRVEditRVData::TRVEditRVData;
  // The rotation is the one thing changed, so a test that puts this object in RVData differs from
  // a plain editor by the direction of its text alone.
  TRVDocRotation GetRotation() override { return rvrot90; }
};

TEST(RVEditMouse, VerticalTextShowsTheLayingIBeam) {
  TEditor plain;
  plain.Data().AddNL("text", 0, 0);
  plain.Format();
  EXPECT_EQ(plain.Data().GetNormalCursor(), crIBeam);

  TEditor turned;
  turned.RVData = std::make_unique<TTurnedData>(&turned);
  // The constructor set the style while the former data object was in place, so it is set again
  // for the new one before text is added.
  turned.SetStyle(turned.StyleSheet.get());
  turned.Data().AddNL("vertical", 0, 0);
  turned.Format();
  EXPECT_EQ(turned.Data().GetNormalCursor(), 107);
  // The check above asks the data object; this one sends a mouse move and looks at the cursor the
  // widget ends up with.
  Hover(turned, QPoint(150, 150));
  EXPECT_EQ(turned.ShownCursor(), 107);
  turned.RVData->Clear();
}

// A press with Shift extends the selection from its anchor, and from the caret when nothing is selected.
TEST(RVEditMouse, AShiftPressExtendsFromTheAnchorOrTheCaret) {
  const struct {
    const char* what;
    int start, end;  // offsets of the selection (or caret) before, in "hello world again"
    int pressAt;
    std::vector<int> expected;  // normalized
  } cases[] = {
      {"caret before the press", 3, 3, 9, {0, 3, 0, 9}},
      {"caret after the press", 12, 12, 4, {0, 4, 0, 12}},
      {"forward selection", 3, 6, 10, {0, 3, 0, 10}},
      {"backward selection", 6, 3, 10, {0, 6, 0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TEditor ed;
    ed.Data().AddNL(QStringLiteral("hello world again"), 0, 0);
    ed.Format();
    // The first position is the anchor and the second the moving end; equal ones make a caret. In
    // the backward case 6 is the anchor and 3 the end, so a press at 10 must give 6 to 10 and drop
    // the part from 3 to 6.
    ed.Select(0, c.start, 0, c.end);
    const QPoint at = ed.PointOf(0, c.pressAt);
    // Press and release share one point, so no drag comes between. The button state is the one
    // after the event, hence empty for the release.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(at), QPointF(ed.viewport()->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
      QCoreApplication::sendEvent(ed.viewport(), &e);
    }
    int s = 0, so = 0, e = 0, eo = 0;
    // Asked for in document order: a caret at 12 with a press at 4 reads as 4 to 12, although the
    // anchor is the later end.
    ed.GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ((std::vector<int>{s, so, e, eo}), c.expected);
  }
}

// Two creations share one record and count 2. The first release brings it to 1 and keeps the
// record, the second takes it away, and a third finds none and must do nothing.
TEST(RVEditMouse, TheDragAndDropCaretRecordIsCounted) {
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  data.AddNL("text", 0, 0);
  ed.Format();
  EXPECT_EQ(data.GetDragDropCaretInfo(), nullptr);
  data.CreateDragDropCaretInfo();
  data.CreateDragDropCaretInfo();
  TRVDragDropCaretInfo* info = data.GetDragDropCaretInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->RefCount, 2);
  data.ReleaseDragDropCaretInfo();
  EXPECT_EQ(data.GetDragDropCaretInfo(), info) << "one release is not enough";
  EXPECT_EQ(info->RefCount, 1);
  // After this release info may no longer be read through, so the checks that follow ask the
  // getter instead.
  data.ReleaseDragDropCaretInfo();
  EXPECT_EQ(data.GetDragDropCaretInfo(), nullptr);
  data.ReleaseDragDropCaretInfo();
  EXPECT_EQ(data.GetDragDropCaretInfo(), nullptr) << "a release too many changes nothing";
}

// The drop caret stands where the editor's caret stands at the same position: at the first letter of a
// right-to-left word on its right, in a justified line after the widened space, in a paragraph of any direction.
TEST(RVEditMouse, TheDropCaretStandsWhereTheCaretStandsAtThatPosition) {
  for (TRVBiDiMode bidi : {rvbdUnspecified, rvbdLeftToRight, rvbdRightToLeft}) {
    for (TRVAlignment align : {rvaLeft, rvaJustify}) {
      for (const QString& text : {QStringLiteral("\u05D0\u05D1\u05D2 \u05D3\u05D4 ab"),
                                  QStringLiteral("abc de fg hijkl mnopqrst uvwxyz abc de fgh ijk lmn opq")}) {
        SCOPED_TRACE(testing::Message() << int(bidi) << " " << int(align) << " " << text.toStdString());
        TEditor ed;
        // Replaces the fixed-metric interface, in which a character is 8 px wide, with one that
        // measures real glyphs, so bidirectional and justified text get uneven positions.
        ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
        ed.Text(0)->FontName = QStringLiteral("DejaVu Sans");
        ed.Text(0)->Size = 12;
        ed.Para(0)->BiDiMode = bidi;
        ed.Para(0)->Alignment = align;
        ed.RVData->AddNL(text, 0, 0);
        ed.Format();
        TRVEditRVData& data = ed.Data();
        data.CreateDragDropCaretInfo();
        // Offsets count the gaps between characters from 1, so a text of n characters has n + 1 of
        // them: the first text has 9 characters and is tried at 1 to 10.
        for (int offs = 1; offs <= text.size() + 1; ++offs) {
          ed.Caret(0, offs);
          data.SetDragDropCaret(0, offs);
          // Both carets are compared in the same coordinates, and one pixel of difference is
          // allowed.
          EXPECT_LE(std::abs(data.GetDragDropCaretInfo()->X - data.CaretRect.x()), 1) << "offset " << offs;
        }
        data.ReleaseDragDropCaretInfo();
      }
    }
  }
}

class RVEditMoveDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes the place of the platform's drag, which would wait for a real pointer. It notes what
    // is offered and answers like a target that prefers moving and copies when moving is not
    // allowed.
    RVDragExecHook = [this](const QMimeData& data, Qt::DropActions actions) {
      Allowed = actions;
      Dragged = data.text();
      return actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
    };
    ed.Data().AddNL("hello world", 0, 0);
    ed.Format();
    // Offsets 1 to 6 enclose the five letters of "hello" and leave the space outside.
    ed.Select(0, 1, 0, 6);
  }
  // The hook is global and holds this fixture's pointer, so it must be gone before the fixture is.
  void TearDown() override { RVDragExecHook = nullptr; }
  // Presses inside the selection, at offset 3, because a press there may begin a drag, while one
  // elsewhere starts a new selection. The move of 40 and 20 px is well past Qt's usual drag
  // distance, and pending events are run before the button is let go.
  void DragSelectionOut() {
    const QPoint from = ed.PointOf(0, 3);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, from);
    MoveHeld(ed, from + QPoint(40, 20));
    QCoreApplication::processEvents();
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, from + QPoint(40, 20));
  }

  TEditor ed;
  Qt::DropActions Allowed;
  QString Dragged;
};

// The hook answers with a move, so the editor itself has to delete the dragged text. That must be
// a single undo step: one Undo brings back the same bytes.
TEST_F(RVEditMoveDrag, AMovingDragTakesTheSelectionOutUndoably) {
  const QByteArray before = ed.SaveRVF();
  DragSelectionOut();
  EXPECT_EQ(Dragged, QStringLiteral("hello"));
  EXPECT_TRUE(Allowed & Qt::MoveAction);
  EXPECT_TRUE(Allowed & Qt::CopyAction);
  EXPECT_EQ(ed.GetItemText(0), QStringLiteral(" world"));
  EXPECT_EQ(ed.UndoAction(), rvutDelete);
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVEditMoveDrag, AReadOnlyEditorOnlyLetsItBeCopied) {
  ed.SetReadOnly(true);
  DragSelectionOut();
  // Shows that the hook ran at all; without a drag, Allowed would be empty and the next check
  // would pass for nothing.
  EXPECT_EQ(Dragged, QStringLiteral("hello"));
  EXPECT_FALSE(Allowed & Qt::MoveAction);
  EXPECT_EQ(ed.GetItemText(0), QStringLiteral("hello world"));
}

// ---- the custom caret

class RVCustomCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    ed.CustomCaretInterval = 500;
    // Widens the rectangle by one pixel on each side, so a caret w pixels wide is drawn w + 2 wide
    // and the tests can tell that the callback's answer was used.
    ed.OnMeasureCustomCaret = [this](TCustomDaruZadeEdit* sender, QRect& rect) {
      EXPECT_EQ(sender, &ed);
      rect.adjust(-1, 0, 1, 0);
    };
    ed.OnDrawCustomCaret = Drawer();
    data.AddNL("hello", 0, 0);
    data.AddPictureEx("p", Picture(20, 10), -1, rvvaBaseline);
    Focused = Focus(ed);
    ed.Format();
  }
  // Fills the rectangle with one flat colour, so that the grabbed pixels can be checked exactly,
  // and counts its calls to show when nothing was drawn.
  std::function<void(TCustomDaruZadeEdit*, TCanvas&, const QRect&)> Drawer() {
    return [this](TCustomDaruZadeEdit* sender, TCanvas& canvas, const QRect& rect) {
      EXPECT_EQ(sender, &ed);
      ++Draws;
      canvas.FillRect(rect, 0xFF0000);  // blue
    };
  }
  // Grabbing paints the viewport at once, so Draws has its new value when this returns.
  QImage Grab() { return ed.viewport()->grab().toImage(); }
  // Both edges are included, and a null rectangle has no pixel to fail on and gives true. Callers
  // therefore check the rectangle first or expect false.
  static bool AllBlue(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixel(x, y) != qRgb(0, 0, 255)) return false;
    return true;
  }
  static bool SameIn(const QImage& a, const QImage& b, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
  }

  TEditor ed;
  // Bound to the data object that ed holds when the fixture is made, so ed must be declared before
  // it and must keep that object.
  TRVEditRVData& data = ed.Data();
  bool Focused = false;
  int Draws = 0;
};

TEST_F(RVCustomCaret, TheTimerRunsAtTheIntervalFromFormattingOn) {
  ASSERT_TRUE(data.CustomCaretTimer());
  EXPECT_TRUE(data.FCustomCaretActive);
  EXPECT_TRUE(data.CustomCaretTimer()->isActive());
  EXPECT_EQ(data.CustomCaretTimer()->interval(), 500);
  // Stops the timer but keeps the timer object, which the next formatting starts again.
  data.ClearTemporal();
  EXPECT_FALSE(data.FCustomCaretActive);
  EXPECT_FALSE(data.CustomCaretTimer()->isActive());
  ed.Format();
  EXPECT_TRUE(data.CustomCaretTimer()->isActive()) << "formatting starts it again";

  TEditor plain;
  plain.Data().AddNL("x", 0, 0);
  plain.Format();
  EXPECT_FALSE(plain.Data().FCustomCaretActive) << "no interval, no custom caret";
}

TEST_F(RVCustomCaret, EachTickDrawsItAtTheCaretAndAMoveLeavesNoTrace) {
  if (!Focused) GTEST_SKIP() << "no focus on this platform";
  ed.Caret(0, 1);
  // The tick is called by hand, so the test does not wait for the 500 ms interval.
  ed.CustomCaretTimerTick();
  const QRect first = data.FCustomCaretDrawnRect;
  EXPECT_EQ(first, data.CaretRect.adjusted(-1, 0, 1, 0)) << "measured from the caret's rectangle";
  Draws = 0;
  const QImage shown = Grab();
  EXPECT_GE(Draws, 1);
  EXPECT_TRUE(AllBlue(shown, first));

  QTest::keyClick(&ed, Qt::Key_Right);
  const QRect second = data.FCustomCaretDrawnRect;
  EXPECT_EQ(second, data.CaretRect.adjusted(-1, 0, 1, 0)) << "a caret key draws it at its new place at once";
  EXPECT_GT(second.left(), first.left());
  const QImage moved = Grab();
  EXPECT_TRUE(AllBlue(moved, second));
  // Without the callback the next grab shows the bare document. Comparing it with the earlier one
  // inside the first rectangle finds any blue left behind there.
  ed.OnDrawCustomCaret = nullptr;
  const QImage without = Grab();
  EXPECT_TRUE(SameIn(moved, without, first)) << "its old place shows the document, pixel for pixel";
  EXPECT_FALSE(AllBlue(without, second));
  moved.save(tavrino::test::OutputPath("editor_custom_caret.png"));
}

TEST_F(RVCustomCaret, NoCaretOverASelectedPictureADropCaretOrAFailingCallback) {
  if (!Focused) GTEST_SKIP() << "no focus on this platform";
  // For an item that is not text, offset 0 is before it and 1 after it, so this selects the
  // picture as a whole.
  ed.Select(1, 0, 1, 1);
  ASSERT_TRUE(data.FResizer);
  ed.CustomCaretTimerTick();
  EXPECT_TRUE(data.FCustomCaretDrawnRect.isNull()) << "the handles are shown";
  Grab();
  EXPECT_EQ(Draws, 0);

  ed.Caret(0, 2);
  data.CreateDragDropCaretInfo();
  ed.CustomCaretTimerTick();
  EXPECT_TRUE(data.FCustomCaretDrawnRect.isNull()) << "something is dragged over the editor";
  data.ReleaseDragDropCaretInfo();
  ed.CustomCaretTimerTick();
  EXPECT_FALSE(data.FCustomCaretDrawnRect.isNull());

  ed.OnMeasureCustomCaret = [](TCustomDaruZadeEdit*, QRect&) { throw std::runtime_error("measuring failed"); };
  ed.CustomCaretTimerTick();
  EXPECT_TRUE(data.FCustomCaretDrawnRect.isNull());
  ed.OnMeasureCustomCaret = nullptr;
  // With no measuring callback the rectangle is the caret's own, so this tick gets as far as
  // drawing and the failure comes from the drawing callback.
  ed.OnDrawCustomCaret = [](TCustomDaruZadeEdit*, TCanvas&, const QRect&) { throw std::runtime_error("drawing"); };
  ed.CustomCaretTimerTick();
  const QImage image = Grab();
  EXPECT_TRUE(data.LastPaintError.isEmpty()) << "the paint goes on";
  EXPECT_FALSE(image.isNull());
}

TEST_F(RVCustomCaret, AReadOnlyEditorThatHidesItsCaretHidesItToo) {
  if (!Focused) GTEST_SKIP() << "no focus on this platform";
  ed.Caret(0, 2);
  ed.SetReadOnly(true);
  ed.CustomCaretTimerTick();
  EXPECT_FALSE(data.FCustomCaretDrawnRect.isNull()) << "read-only alone keeps the caret";
  ed.EditorOptions |= rvoHideReadOnlyCaret;
  ed.SetReadOnly(true);
  ed.CustomCaretTimerTick();
  EXPECT_TRUE(data.FCustomCaretDrawnRect.isNull());
  Draws = 0;
  // The drawn rectangle is null here and would leave nothing to look at, so the editor's own caret
  // rectangle says where blue must be missing.
  const QRect caret = ed.CaretClientRect();
  const QImage hidden = Grab();
  EXPECT_EQ(Draws, 0);
  EXPECT_FALSE(AllBlue(hidden, caret));
  ed.SetReadOnly(false);
  ed.CustomCaretTimerTick();
  EXPECT_FALSE(data.FCustomCaretDrawnRect.isNull()) << "writable again, it is back";
  EXPECT_TRUE(AllBlue(Grab(), data.FCustomCaretDrawnRect));
}

// Across vertical text the caret lies down, and the custom one is drawn where it lies.
TEST(RVCustomCaretTurned, ItIsDrawnWhereTheCaretLies) {
  TEditor turned;
  turned.RVData = std::make_unique<TTurnedData>(&turned);
  turned.SetStyle(turned.StyleSheet.get());
  turned.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  turned.CustomCaretInterval = 500;
  turned.OnDrawCustomCaret = [](TCustomDaruZadeEdit*, TCanvas& canvas, const QRect& rect) {
    canvas.FillRect(rect, 0xFF0000);  // blue
  };
  turned.Data().AddNL("vertical", 0, 0);
  const bool focused = Focus(turned);
  turned.Format();
  if (!focused) {
    // GTEST_SKIP returns from the test, so the document is cleared here as well as at the end.
    turned.RVData->Clear();
    GTEST_SKIP() << "no focus on this platform";
  }
  turned.Caret(0, 3);
  turned.CustomCaretTimerTick();
  const QRect lying = turned.CaretClientRect();
  EXPECT_GT(lying.width(), lying.height());
  EXPECT_EQ(turned.Data().FCustomCaretDrawnRect, lying);
  const QImage image = turned.viewport()->grab().toImage();
  bool blue = true;
  // One row across the full width is enough: an upright caret would be blue for a few pixels of it
  // at most.
  for (int x = lying.left(); x <= lying.right(); ++x)
    if (image.pixel(x, lying.top()) != qRgb(0, 0, 255)) blue = false;
  EXPECT_TRUE(blue);
  turned.RVData->Clear();
}

}  // namespace
}  // namespace tavrino::rv::test
