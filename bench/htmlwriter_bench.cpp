// Writing a document of about 1 MB (UTF-16 text in several styles, list paragraphs and pictures) as classic
// HTML and as HTML with CSS, in UTF-8 and in the GBK code page; the pictures go to files beside the page.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvstyle.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

class BenchData : public TCustomRVData {
 public:
  explicit BenchData(TRVStyle* style) : Style(style) {}
  ~BenchData() override { Clear(); }
  TRVStyle* Style;
  TRVFlags Flags = rvflRoot;
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVStyle* GetRVStyle() override { return Style; }
};

struct Fixture {
  TRVStyle Style;
  BenchData Data{&Style};
  QTemporaryDir Dir;
  qint64 ContentBytes = 0;  // UTF-16 text and picture pixels
  Fixture() {
    while (Style.TextStyles().Count() < 4) Style.TextStyles().Add();
    Style.TextStyles().Items(1)->Style = 1;
    Style.TextStyles().Items(2)->Color = 0x0000FF;
    Style.TextStyles().Items(3)->FontName = QStringLiteral("SimSun");
    Style.TextStyles().Items(3)->Charset = 134;
    TRVListInfo* list = Style.ListStyles().Add();
    TRVListLevel* level = list->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QStringLiteral("%0:s.");
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const QString chinese = QString::fromUtf8("敏捷的棕色狐狸跳过了懒狗。");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int p = 0; ContentBytes < 1000000; ++p) {
      if (p % 10 == 0) Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      Data.AddNL(latin + latin, 0, p % 10 == 0 ? -1 : 0);
      Data.AddNL(latin, 1 + p % 2, -1);
      Data.AddNL(chinese, 3, -1);
      ContentBytes += (3 * latin.size() + chinese.size()) * 2;
      if (p % 40 == 0) {
        Data.AddPictureEx("", std::make_unique<TBitmap>(image), -1, rvvaBaseline);
        ContentBytes += image.sizeInBytes();
      }
    }
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// Arguments: 0 classic, 1 CSS; 0 GBK, 1 UTF-8.
void BM_WriteHTML(benchmark::State& state) {
  Fixture& f = Shared();
  const bool css = state.range(0) != 0;
  TRVSaveOptions options{rvsoOverrideImages};
  if (state.range(1)) options.Include(rvsoUTF8);
  const QString path = f.Dir.path() + u'/';
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    int imgSaveNo = 0;
    TColor fileColor = clNone;
    const bool ok = css ? f.Data.SaveHTMLToStreamEx(b, path, QStringLiteral("bench"), QStringLiteral("img"), {}, {}, {},
                                                    options, clWhite, fileColor, imgSaveNo, 5, 5, 5, 5, nullptr,
                                                    nullptr, nullptr)
                        : f.Data.SaveHTMLToStream(b, path, QStringLiteral("bench"), QStringLiteral("img"), options,
                                                  clWhite, imgSaveNo, 5, 5, 5, 5, nullptr, nullptr);
    if (!ok) state.SkipWithError("write failed");
    written = b.data().size();
    bytes += f.ContentBytes;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1, %2, %3 bytes of HTML")
                     .arg(css ? "CSS" : "classic")
                     .arg(state.range(1) ? "UTF-8" : "GBK")
                     .arg(written)
                     .toStdString());
}

}  // namespace

BENCHMARK(BM_WriteHTML)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
