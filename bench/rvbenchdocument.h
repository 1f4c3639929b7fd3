#pragma once
// The 1 MB document of the rich-text benchmarks: 10,000 paragraphs in four text styles, Chinese and Latin,
// laid out at a fixed width on a measuring canvas with the fixed-metric fake or the QPainter interface.
#include <QString>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"
#include "../tests/richtext/layout/rvlayouthost.h"

namespace tavrino::rv::bench {

// A root document 600 x 400 with margins 5.
struct TBenchDocument : test::TTestFormattedData {
  explicit TBenchDocument(TRVStyle* style) : TTestFormattedData(style) {
    Width = 600;
    Height = 400;
    LeftMargin = RightMargin = TopMargin = BottomMargin = 5;
    Flags = rvflRoot | rvflTrim;
  }
};

// Fills the 10,000 paragraphs into a document whose style sheet has four text styles; answers the text bytes.
inline qint64 AddBenchParagraphs(TCustomRVData& data) {
  qint64 bytes = 0;
  const QString latin = QStringLiteral("The LED screen shows rich text line by line, ");
  const QString chinese = QString::fromUtf8("显示屏逐行显示多种字体的文字，中英文混排。");
  for (int p = 0; p < 10000; ++p) {
    const QString first = (p % 2 ? chinese : latin) + QString::number(p);
    const QString second = p % 2 ? latin : chinese;
    data.AddNL(first, p % 4, p % 2);
    data.AddNL(second, (p + 1) % 4, -1);
    bytes += 2 * (first.size() + second.size());
  }
  return bytes;
}

// The document's real fonts: two Chinese and two Latin faces in four sizes.
inline void SetBenchFonts(TRVStyle& style) {
  const char* fonts[] = {"WenQuanYi Zen Hei", "DejaVu Sans", "WenQuanYi Zen Hei", "DejaVu Serif"};
  for (int i = 0; i < 4; ++i) {
    style.TextStyles().Items(i)->FontName = QString::fromLatin1(fonts[i]);
    style.TextStyles().Items(i)->Size = 9 + 2 * i;
  }
}

struct TBenchSetup {
  std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
  std::unique_ptr<TBenchDocument> Data;
  qint64 Bytes = 0;

  explicit TBenchSetup(bool fake) {
    if (fake) Style->SetGraphicInterface(std::make_unique<TRVFakeGraphicInterface>());
    else Style->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    while (Style->TextStyles().Count() < 4) Style->TextStyles().Add();
    SetBenchFonts(*Style);
    Style->ParaStyles().Add()->Alignment = rvaJustify;
    Data = std::make_unique<TBenchDocument>(Style.get());
    Bytes = AddBenchParagraphs(*Data);
  }
};

}  // namespace tavrino::rv::bench
