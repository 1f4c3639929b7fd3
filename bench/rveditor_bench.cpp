// The editor on the 1 MB document of the layout benchmarks (10,000 paragraphs, fixed-metric fake interface):
// a picture inserted into paragraph 5,000; paragraphs 4,000 to 6,000 deleted, the deletion undone and redone.
// With the QPainter interface and real fonts: a keystroke and the repaint of the window it causes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/edit/rvedit.h"

using namespace tavrino::rv;

namespace {

using TEditorSetup = bench::TBenchEditor;

// Items 2p and 2p + 1 make paragraph p.
constexpr int kParagraph5000 = 10000;

void BM_EditorInsertPicture(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    data.BeginUndoSequence(rvutInsert, true);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    auto item = std::make_unique<TRVGraphicItemInfo>(&data, std::make_unique<TBitmap>(image), rvvaBaseline);
    TRVRawByteString name, split;
    data.InsertSomething(std::move(item), name, split, false, false, false);
    data.EndUndoSequence();
    data.Change();
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

enum class TStep { Delete, Undo, Redo };

void DeleteParagraphs(benchmark::State& state, TStep step) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  auto deleteRange = [&] {
    data.SetSelectionBounds(8000, 1, 12002, 1);
    setup.Editor->DeleteSelection();
  };
  for (auto _ : state) {
    if (step != TStep::Delete) state.PauseTiming();
    deleteRange();
    if (step == TStep::Delete) state.PauseTiming();
    if (step == TStep::Undo) state.ResumeTiming();
    setup.Editor->Undo();
    if (step == TStep::Undo) state.PauseTiming();
    if (step == TStep::Redo) {
      state.ResumeTiming();
      setup.Editor->Redo();
      state.PauseTiming();
      setup.Editor->Undo();
    }
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

void BM_EditorDeleteParagraphs(benchmark::State& state) { DeleteParagraphs(state, TStep::Delete); }
void BM_EditorUndoDeleteParagraphs(benchmark::State& state) { DeleteParagraphs(state, TStep::Undo); }
void BM_EditorRedoDeleteParagraphs(benchmark::State& state) { DeleteParagraphs(state, TStep::Redo); }

// Enter in the middle of paragraph 5,000, undone outside the timing.
void BM_EditorEnter(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    data.ChangeCaret(false, false, false, false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(setup.Editor.get(), &press);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}

// A keystroke in the middle of paragraph 5,000 (Latin, Chinese), undone outside the timing.
void TypeKey(benchmark::State& state, const QString& text) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  for (auto _ : state) {
    data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    data.ChangeCaret(false, false, false, false);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(setup.Editor.get(), &press);
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["items"] = data.ItemCount();
}
void BM_EditorKeystrokeLatin(benchmark::State& state) { TypeKey(state, QStringLiteral("a")); }
void BM_EditorKeystrokeChinese(benchmark::State& state) { TypeKey(state, QString::fromUtf8("显")); }

// A click placing the caret in paragraph 5,000, scrolled into view first.
void BM_EditorClickPlacesCaret(benchmark::State& state) {
  TEditorSetup setup;
  TRVEditRVData& data = setup.Data();
  data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
  data.ChangeCaret(false, true, false, false);
  const QPoint p(data.CaretRect.left() - data.GetHOffs() + 8, data.CaretRect.center().y() - data.GetVOffs());
  ulong time = 0;
  for (auto _ : state) {
    // Presses a second apart: never a double click.
    time += 1000;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, {});
    press.setTimestamp(time);
    QCoreApplication::sendEvent(setup.Editor->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(time + 10);
    QCoreApplication::sendEvent(setup.Editor->viewport(), &release);
  }
  state.counters["caretItem"] = setup.Editor->CurItemNo();
}

// The paint events of a widget and the pixels they cover.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  qint64 Pixels = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) Pixels += qint64(r.width()) * r.height();
    }
    return false;
  }
};

// The editor 600 x 400 shown, with the QPainter interface and real fonts, paragraph 5,000 in the middle of it.
struct TShownEditor : bench::TBenchEditor {
  TPaintCounter Counter;
  TShownEditor()
      : TBenchEditor(4, [](TRVStyle& style, TDaruZadeEdit&) {
          style.SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
          bench::SetBenchFonts(style);
        }) {
    Editor->viewport()->installEventFilter(&Counter);
    Editor->setFocus();
    TRVEditRVData& data = Data();
    data.SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    data.ChangeCaret(false, false, false, false);
    Editor->ScrollTo(data.CaretRect.top() - 200);
    PlaceCaret();
  }
  // Everything the window has to do next: the posted update requests paint into its backing store.
  void ProcessPaints() { QCoreApplication::sendPostedEvents(); }
  void PlaceCaret() {
    Data().SetSelectionBounds(kParagraph5000, 3, kParagraph5000, 3);
    Data().ChangeCaret(false, false, false, false);
    ProcessPaints();
    Counter.Paints = 0;
    Counter.Pixels = 0;
  }
};

// A keystroke in the middle of paragraph 5,000 and the repaint it causes; undone outside the timing.
void TypeKeyAndRepaint(benchmark::State& state, const QString& text) {
  TShownEditor setup;
  int paints = 0;
  qint64 pixels = 0;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(setup.Editor.get(), &press);
    setup.ProcessPaints();
    state.PauseTiming();
    paints += setup.Counter.Paints;
    pixels += setup.Counter.Pixels;
    setup.Editor->Undo();
    setup.PlaceCaret();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["paints"] = paints / n;
  state.counters["pixels"] = double(pixels) / n;
}
void BM_EditorKeystrokeRepaintLatin(benchmark::State& state) { TypeKeyAndRepaint(state, QStringLiteral("a")); }
void BM_EditorKeystrokeRepaintChinese(benchmark::State& state) { TypeKeyAndRepaint(state, QString::fromUtf8("显")); }

BENCHMARK(BM_EditorInsertPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorDeleteParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorUndoDeleteParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRedoDeleteParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorEnter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorClickPlacesCaret)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKeystrokeLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKeystrokeChinese)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKeystrokeRepaintLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKeystrokeRepaintChinese)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
