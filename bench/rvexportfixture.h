/*
 * Builds one document in memory and hands the same instance to each caller. The data class answers
 * the base class's questions about flags, style sheet and RTF options from plain fields, which a
 * caller can set before an export. The fixture prepares the style sheet first, then adds
 * paragraphs until the counted content reaches a million bytes. Changes made through the shared
 * instance stay for later callers.
 */
#pragma once
// The document of about 1 MB that the export benchmarks write: UTF-16 text in several styles, list
// paragraphs and pictures.
#include <QImage>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::bench {

class BenchData : public TCustomRVData {
 public:
  explicit BenchData(TRVStyle* style) : Style(style) {}
  // Clears while this class's overrides still work; in the base destructor virtual calls no longer
  // reach them.
  ~BenchData() override { Clear(); }
  TRVStyle* Style;
  TRVRTFOptions RTFOptions = rvrtfDuplicateUnicode;
  TRVFlags Flags = rvflRoot;
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVStyle* GetRVStyle() override { return Style; }
  TRVRTFOptions GetRTFOptions() override { return RTFOptions; }
};

struct Fixture {
  // Must stay above Data, which keeps its address: members are destroyed in reverse order, so the
  // sheet outlives the document.
  TRVStyle Style;
  BenchData Data{&Style};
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
    // A paragraph adds (3 * 45 + 13) * 2 = 296 bytes and a picture 64 * 48 * 4 = 12,288, so the
    // loop ends after 1,641 paragraphs with 42 pictures.
    for (int p = 0; ContentBytes < 1000000; ++p) {
      if (p % 10 == 0) Data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      // In every tenth paragraph the list marker comes first, so the text follows it with -1
      // instead of starting a paragraph with style 0.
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

inline Fixture& Shared() {
  static Fixture f;
  return f;
}

}  // namespace tavrino::rv::bench
