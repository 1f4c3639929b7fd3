// The editor repaints only what an edit touched. The window's own picture, built from those partial repaints
// (and from the pixels moved by scrolling), must equal the editor painted afresh after every step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <functional>
#include <vector>

#include "../viewer/rvviewerhost.h"
#include "rvedithost.h"
#include "richtext/base/rvwingraphic.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// The pixels the paint events of a widget cover.
class TPaintedPixels : public QObject {
 public:
  qint64 Pixels = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) Pixels += qint64(r.width()) * r.height();
    return false;
  }
};

// An editor 360 x 240 in a window of its own (painted into the window's backing store as on screen), with
// real fonts: Latin, Chinese, an italic that leans out of its box and a large bold heading style.
class TRepaintEditor : public TEditor {
 public:
  TRepaintEditor() {
    setAttribute(Qt::WA_DontShowOnScreen, false);
    hide();
    StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    const struct {
      const char* Name;
      int Size;
      TFontStyles Style;
    } fonts[] = {{"DejaVu Sans", 10, 0},
                 {"WenQuanYi Zen Hei", 12, 0},
                 {"Liberation Serif", 13, fsItalic},
                 {"DejaVu Serif", 20, fsBold}};
    for (int i = 0; i < 4; ++i) {
      Text(i)->FontName = QString::fromLatin1(fonts[i].Name);
      Text(i)->Size = fonts[i].Size;
      Text(i)->Style = fonts[i].Style;
    }
    Para(1)->Alignment = rvaJustify;
    Para(2)->Alignment = rvaCenter;
    resize(360, 240);
    show();
    RVData->Clear();
    const QString latin = QStringLiteral("The screen shows rich text line by line, wrapped at the edge of the view ");
    const QString chinese = QString::fromUtf8("显示屏逐行显示多种字体的文字，中英文混排。");
    for (int p = 0; p < 24; ++p) {
      Data().AddNL(latin + QString::number(p), p % 3, p % 3);
      Data().AddNL(chinese, (p + 1) % 3, -1);
      if (p % 5 == 2) Data().AddNL(QStringLiteral("Heading %1").arg(p), 3, -1);
    }
    Format();
    activateWindow();
    QApplication::setActiveWindow(this);
    setFocus();
    viewport()->installEventFilter(&Painted);
    ProcessPaints();
  }
  TPaintedPixels Painted;

  // What the window does next: its exposure and the pending update requests paint into its backing store.
  void ProcessPaints() { QCoreApplication::processEvents(); }
  // The viewport as the window shows it.
  QImage WindowPicture() { return test::WindowPicture(*viewport()); }
  // The viewport painted afresh from the document.
  QImage FullRepaint() { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  void Key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(this, &press);
  }
  void Type(const QString& text) {
    for (QChar c : text) Key(0, {}, QString(c));
  }
  // The caret at an item position, scrolled into view.
  void CaretAt(int itemNo, int offs) {
    Caret(itemNo, offs);
    Data().ChangeCaret(false, true, false, false);
  }
};

// The bounds of the pixels where two pictures of one size differ.
QRect DifferingPixels(const QImage& a, const QImage& b) {
  QRect bounds;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

struct TRepaintStep {
  const char* Name;
  std::function<void(TRepaintEditor&)> Do;
};

struct TRepaintCase {
  const char* Name;
  std::vector<TRepaintStep> Steps;
};

// Item 3 holds "Heading 2"; the paragraphs of p = 1 are items 2 and 3 before it.
const std::vector<TRepaintCase>& RepaintCases() {
  static const std::vector<TRepaintCase> cases = {
      {"TypingInALine",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(2, 5); }},
        {"x", [](TRepaintEditor& e) { e.Type(QStringLiteral("x")); }},
        {"yz", [](TRepaintEditor& e) { e.Type(QStringLiteral("yz")); }},
        {"显", [](TRepaintEditor& e) { e.Type(QString::fromUtf8("显")); }}}},
      {"KeystrokesThatRewrapTheParagraph",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(0, 1); }},
        {"word", [](TRepaintEditor& e) { e.Type(QStringLiteral("Wonderfully ")); }},
        {"back", [](TRepaintEditor& e) {
           for (int i = 0; i < 12; ++i) e.Key(Qt::Key_Backspace);
         }}}},
      {"EnterMovesEverythingBelow",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(2, 10); }},
        {"enter", [](TRepaintEditor& e) { e.Key(Qt::Key_Return, {}, QStringLiteral("\r")); }},
        {"type", [](TRepaintEditor& e) { e.Type(QStringLiteral("new")); }},
        {"undo", [](TRepaintEditor& e) { e.Undo(); }},
        {"undo again", [](TRepaintEditor& e) { e.Undo(); }}}},
      {"BackspaceJoinsParagraphs",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(4, 1); }},
        {"join", [](TRepaintEditor& e) { e.Key(Qt::Key_Backspace); }},
        {"join again", [](TRepaintEditor& e) { e.Key(Qt::Key_Backspace); }},
        {"redo by typing", [](TRepaintEditor& e) { e.Key(Qt::Key_Return, {}, QStringLiteral("\r")); }}}},
      {"AStyleThatChangesTheLineHeight",
       {{"select", [](TRepaintEditor& e) {
           e.CaretAt(2, 5);
           for (int i = 0; i < 6; ++i) e.Key(Qt::Key_Right, Qt::ShiftModifier);
         }},
        {"bold heading style", [](TRepaintEditor& e) { e.ApplyTextStyle(3); }},
        {"type over it", [](TRepaintEditor& e) { e.Type(QStringLiteral("ab")); }},
        {"small again", [](TRepaintEditor& e) {
           for (int i = 0; i < 4; ++i) e.Key(Qt::Key_Left, Qt::ShiftModifier);
           e.ApplyTextStyle(0);
         }}}},
      {"SelectionChanges",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(2, 3); }},
        {"shift right", [](TRepaintEditor& e) {
           for (int i = 0; i < 4; ++i) e.Key(Qt::Key_Right, Qt::ShiftModifier);
         }},
        {"shift down", [](TRepaintEditor& e) { e.Key(Qt::Key_Down, Qt::ShiftModifier); }},
        {"left", [](TRepaintEditor& e) { e.Key(Qt::Key_Left); }},
        {"down", [](TRepaintEditor& e) { e.Key(Qt::Key_Down); }},
        {"typed over a selection", [](TRepaintEditor& e) {
           e.Key(Qt::Key_Right, Qt::ShiftModifier);
           e.Key(Qt::Key_Right, Qt::ShiftModifier);
           e.Type(QStringLiteral("Q"));
         }}}},
      {"ScrollingBetweenEdits",
       {{"caret", [](TRepaintEditor& e) { e.CaretAt(2, 3); }},
        {"scroll down", [](TRepaintEditor& e) { e.ScrollTo(37); }},
        {"type out of view", [](TRepaintEditor& e) { e.Type(QStringLiteral("hidden")); }},
        {"scroll back", [](TRepaintEditor& e) { e.ScrollTo(0); }},
        {"enter", [](TRepaintEditor& e) { e.Key(Qt::Key_Return, {}, QStringLiteral("\r")); }},
        {"scroll far", [](TRepaintEditor& e) { e.ScrollTo(400); }},
        {"caret below", [](TRepaintEditor& e) { e.CaretAt(e.ItemCount() - 6, 4); }},
        {"type there", [](TRepaintEditor& e) { e.Type(QStringLiteral("ok")); }}}},
  };
  return cases;
}

TEST(RVEditRepaint, TheWindowAfterPartialRepaintsEqualsAFullRepaintAfterEveryStep) {
  // A blinking caret would change the picture between the two looks.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  for (const TRepaintCase& c : RepaintCases()) {
    TRepaintEditor ed;
    for (const TRepaintStep& step : c.Steps) {
      step.Do(ed);
      ed.ProcessPaints();
      const QImage window = ed.WindowPicture();
      const QImage full = ed.FullRepaint();
      ASSERT_EQ(window.size(), full.size());
      if (window != full) {
        window.save(tavrino::test::OutputPath(QStringLiteral("repaint_%1_window.png").arg(c.Name)));
        full.save(tavrino::test::OutputPath(QStringLiteral("repaint_%1_full.png").arg(c.Name)));
      }
      const QRect diff = window == full ? QRect() : DifferingPixels(window, full);
      EXPECT_TRUE(diff.isNull()) << c.Name << ", after " << step.Name << ": the pixels in (" << diff.x() << ", "
                                 << diff.y() << ") " << diff.width() << " x " << diff.height() << " differ";
    }
    if (QByteArray(c.Name) == "EnterMovesEverythingBelow")
      ed.WindowPicture().save(tavrino::test::OutputPath(QStringLiteral("repaint_enter.png")));
  }
  QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// A keystroke that leaves the paragraph's lines where they were repaints its line and the caret, not the
// paragraph or the view.
TEST(RVEditRepaint, AKeystrokeRepaintsLittleMoreThanItsLine) {
  TRepaintEditor ed;
  ed.CaretAt(2, 5);
  ed.ProcessPaints();
  const int lineHeight = (*ed.Data().DrawItems)[ed.Data().CaretDrawItemNo]->Height;
  ed.Painted.Pixels = 0;
  ed.Type(QStringLiteral("x"));
  ed.ProcessPaints();
  EXPECT_GT(ed.Painted.Pixels, 0);
  EXPECT_LE(ed.Painted.Pixels, qint64(ed.viewport()->width()) * (lineHeight + 10));
}

}  // namespace
}  // namespace tavrino::rv::test
