// A program's handler may free the viewer or editor that calls it, from inside the mouse or key event that
// reached the control: the control touches nothing of itself after such a handler (the sanitizer watches).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <memory>

#include "../viewer/rvviewerhost.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {


// The event handlers called as the window system calls them, on a control made on the heap.
class TFreedViewer : public TViewer {
 public:
  using TCustomDaruZade::keyPressEvent;
  using TCustomDaruZade::mouseDoubleClickEvent;
  using TCustomDaruZade::mousePressEvent;
  using TCustomDaruZade::mouseReleaseEvent;
};

class TFreedEditor : public TEditor {
 public:
  using TCustomDaruZadeEdit::keyPressEvent;
  using TCustomDaruZadeEdit::mouseDoubleClickEvent;
  using TCustomDaruZadeEdit::mousePressEvent;
};

std::unique_ptr<QMouseEvent> Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, ulong time) {
  auto e = std::make_unique<QMouseEvent>(type, QPointF(at), QPointF(at), Qt::LeftButton, buttons, Qt::NoModifier);
  e->setTimestamp(time);
  return e;
}

// Each row: a handler that frees the control, and the gesture that makes the control call it.
TEST(RVInputLifetime, AHandlerThatFreesTheControlLeavesNothingOfItTouched) {
  const QPoint word(4 * 8 + 4, 6);  // in "beta"
  struct Row {
    const char* name;
    std::function<void(TFreedViewer*, std::function<void()> free)> arm;
    std::function<void(TFreedViewer*)> gesture;
  };
  // A press and, while the viewer lives, its release on the word.
  const auto clickWord = [&](TFreedViewer* v) {
    QPointer<TFreedViewer> alive(v);
    const auto press = Mouse(QEvent::MouseButtonPress, word, Qt::LeftButton, 5000);
    v->mousePressEvent(press.get());
    ASSERT_TRUE(alive);
    const auto release = Mouse(QEvent::MouseButtonRelease, word, Qt::NoButton, 5010);
    v->mouseReleaseEvent(release.get());
  };
  const Row viewerRows[] = {
      {"OnDblClick, then the word and the press",
       [](TFreedViewer* v, auto free) { v->OnDblClick = [free](TCustomDaruZade*) { free(); }; },
       [&](TFreedViewer* v) {
         const auto dbl = Mouse(QEvent::MouseButtonDblClick, word, Qt::LeftButton, 5000);
         v->mouseDoubleClickEvent(dbl.get());
       }},
      {"OnRVDblClick, then the press",
       [](TFreedViewer* v, auto free) {
         v->OnRVDblClick = [free](TCustomDaruZade*, const TRVRawByteString&, int) { free(); };
       },
       [&](TFreedViewer* v) {
         const auto dbl = Mouse(QEvent::MouseButtonDblClick, word, Qt::LeftButton, 5000);
         v->mouseDoubleClickEvent(dbl.get());
       }},
      {"OnMouseDown, then the scroll timer",
       [](TFreedViewer* v, auto free) {
         v->OnMouseDown = [free](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { free(); };
       },
       [&](TFreedViewer* v) {
         const auto press = Mouse(QEvent::MouseButtonPress, word, Qt::LeftButton, 5000);
         v->mousePressEvent(press.get());
       }},
      {"OnClick, then the release",
       [](TFreedViewer* v, auto free) { v->OnClick = [free](TCustomDaruZade*) { free(); }; },
       clickWord},
      {"OnMouseUp, then the document's release",
       [](TFreedViewer* v, auto free) {
         v->OnMouseUp = [free](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { free(); };
       },
       clickWord},
      {"OnContextPopup of Shift+F10",
       [](TFreedViewer* v, auto free) {
         v->OnContextPopup = [free](TCustomDaruZade*, QPoint, bool&) { free(); };
       },
       [](TFreedViewer* v) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
         v->keyPressEvent(&key);
       }},
  };
  for (const Row& row : viewerRows) {
    SCOPED_TRACE(row.name);
    auto* v = new TFreedViewer();
    v->Options |= rvoDblClickSelectsWord;
    v->AddNL(QStringLiteral("alfa beta gamma"), 0, 0);
    v->Format();
    QPointer<TFreedViewer> alive(v);
    row.arm(v, [v] { delete v; });
    row.gesture(v);
    EXPECT_FALSE(alive) << "the handler ran";
    delete alive.data();
  }
}

// The caret leaving the document tells the program, which may free the editor (a cell's editor closes so).
TEST(RVInputLifetime, TheCaretLeavingTheDocumentMayFreeTheEditor) {
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Home}) {
    SCOPED_TRACE(key);
    auto* ed = new TFreedEditor();
    ed->Data().AddNL("abc", 0, 0);
    ed->Format();
    ed->Caret(0, 1);
    QPointer<TFreedEditor> alive(ed);
    ed->OnCaretGetOut = [ed](TCustomDaruZadeEdit*, TRVGetOutDirection) { delete ed; };
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
    ed->keyPressEvent(&press);
    EXPECT_FALSE(alive);
    delete alive.data();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
