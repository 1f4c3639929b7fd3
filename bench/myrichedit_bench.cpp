// The rich-text panel must keep up with typing on a large document: one character typed into the
// panel holding 1 MB in 10,000 paragraphs, and the document saved packed as the subtitle stores it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>

#include "app/dialogs/myrichedit.h"
#include "qtbenchmain.h"
#include "richtext/edit/rvedit.h"

using namespace tavrino;

namespace {

struct Panel {
  TMyRichEdit panel;
  qint64 bytes = 0;
  Panel() {
    const QString latin = QStringLiteral("The LED screen shows rich text line by line, ");
    const QString chinese = QString::fromUtf8("显示屏逐行显示多种字体的文字，中英文混排。");
    for (int p = 0; p < 10000; ++p) {
      const QString text = (p % 2 ? chinese : latin) + (p % 2 ? latin : chinese) + QString::number(p);
      panel.rve->AddNL(text, 0, 0);
      bytes += 2 * text.size();
    }
    panel.rve->Format();
    panel.show();
    panel.rve->setFocus();
  }
};

void BM_TypeOneCharacterInto1MB(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(p.panel.rve, &press);
  }
  state.SetLabel(QStringLiteral("%1 bytes of text").arg(p.bytes).toStdString());
}
BENCHMARK(BM_TypeOneCharacterInto1MB)->Unit(benchmark::kMillisecond);

void BM_SavePacked1MB(benchmark::State& state) {
  Panel p;
  qint64 packed = 0;
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.panel.SaveToStream(out, true);
    packed = out.size();
  }
  state.SetLabel(QStringLiteral("%1 bytes packed").arg(packed).toStdString());
}
BENCHMARK(BM_SavePacked1MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
