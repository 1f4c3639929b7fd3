#pragma once
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvlayout.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// A root document answering the control's questions from plain fields, recording what it is told.
class TTestRVData : public TCustomRVData {
 public:
  explicit TTestRVData(TRVStyle* style = nullptr) : Style(style) {}
  ~TTestRVData() override { Clear(); }

  TRVStyle* Style;
  TRVOptions Options = 0;
  TRVFOptions RVFOptions = 0;
  TRVFWarnings RVFWarnings = 0;
  TRVFlags Flags = rvflRoot;
  QString Delimiters = QStringLiteral(" .;,:(){}\"/\\<>!?[]");
  struct Action {
    TRVItemAction Kind;
    TCustomRVItemInfo* Item;
    TRVRawByteString Text;
  };
  std::vector<Action> Actions;
  TRVThumbnailCache ThumbnailCache;
  QStringList DocProperties;
  // Pictures and image lists asked for while reading RVF.
  std::function<std::unique_ptr<TGraphic>(const QString& name)> PictureNeeded;
  QStringList PicturesAsked;
  std::map<int, TCustomImageList*> ImageLists;
  // Made on first request that allows it, as the viewer's are.
  std::unique_ptr<TRVDocParameters> DocParameters;

  // The control's RTF reader settings; none unless a test gives them.
  TRVRTFReaderProperties* RTFReadProperties = nullptr;
  TRVRTFReaderProperties* GetRTFReadProperties() override { return RTFReadProperties; }

  bool StyleTemplatesUsed = false;
  bool UseStyleTemplates() override { return StyleTemplatesUsed; }
  TRVStyleTemplateInsertMode InsertMode = rvstimUseTargetFormatting;
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override { return InsertMode; }
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVStyle* GetRVStyle() override { return Style; }
  TRVOptions GetOptions() override { return Options; }
  void SetOptions(TRVOptions value) override { Options = value; }
  TRVFOptions GetRVFOptions() override { return RVFOptions; }
  void SetRVFOptions(TRVFOptions value) override { RVFOptions = value; }
  TRVFWarnings GetRVFWarnings() override { return RVFWarnings; }
  void SetRVFWarnings(TRVFWarnings value) override { RVFWarnings = value; }
  QString GetDelimiters() override { return Delimiters; }
  TRVThumbnailCache* GetThumbnailCache() override { return &ThumbnailCache; }
  TRVDocParameters* GetDocParameters(bool allowCreate) override {
    if (!DocParameters && allowCreate) DocParameters = std::make_unique<TRVDocParameters>();
    return DocParameters.get();
  }
  QStringList* GetDocProperties() override { return &DocProperties; }
  std::unique_ptr<TGraphic> RVFPictureNeeded(const QString& name, TCustomRVItemInfo*, int, int, bool) override {
    PicturesAsked << name;
    return PictureNeeded ? PictureNeeded(name) : nullptr;
  }
  TCustomImageList* RVFImageListNeeded(int tag) override {
    auto it = ImageLists.find(tag);
    return it == ImageLists.end() ? nullptr : it->second;
  }
  void ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text, TCustomRVData*) override {
    Actions.push_back({action, item, text});
  }
};

// An item of any kind, for the kinds whose classes live elsewhere (list markers, registered kinds).
class TTestItem : public TRVSimpleRectItemInfo {
 public:
  explicit TTestItem(TCustomRVData* rvData) : TRVSimpleRectItemInfo(rvData) {}
  TTestItem(TCustomRVData* rvData, int styleNo) : TRVSimpleRectItemInfo(rvData) { StyleNo = styleNo; }
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TTestItem>(rvData);
  }
  using TCustomRVItemInfo::RVFHeaderOptions;
};

// A style sheet with `count` text styles (Arial 10) and `paraCount` paragraph styles.
inline std::unique_ptr<TRVStyle> MakeStyle(int count = 2, int paraCount = 1) {
  auto style = std::make_unique<TRVStyle>();
  while (style->TextStyles().Count() < count) style->TextStyles().Add();
  while (style->TextStyles().Count() > count) style->TextStyles().Delete(style->TextStyles().Count() - 1);
  while (style->ParaStyles().Count() < paraCount) style->ParaStyles().Add();
  while (style->ParaStyles().Count() > paraCount) style->ParaStyles().Delete(style->ParaStyles().Count() - 1);
  return style;
}

// List 0: decimal levels "%0:s." and "%0:s.%1:s", then a third level; list 1 named "Bullets".
inline std::unique_ptr<TRVStyle> MakeListStyle() {
  auto style = MakeStyle(1, 1);
  TRVListInfo* numbered = style->ListStyles().Add();
  numbered->StyleName = QStringLiteral("Numbers");
  const char* formats[] = {"%0:s.", "%0:s.%1:s", "%0:s.%1:s.%2:s"};
  for (const char* format : formats) {
    TRVListLevel* level = numbered->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QString::fromLatin1(format);
  }
  TRVListInfo* bullets = style->ListStyles().Add();
  bullets->StyleName = QStringLiteral("Bullets");
  bullets->Levels.Add();
  return style;
}

// A picture of one colour as a bitmap ("bmp"), a PNG ("png") or a JPEG (any other kind), with a black line
// across its middle when asked.
inline std::unique_ptr<TGraphic> MakePicture(const char* kind, int width, int height, QColor color,
                                             bool line = false) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  for (int x = 0; line && x < width; ++x) image.setPixelColor(x, height / 2, Qt::black);
  auto bitmap = std::make_unique<TBitmap>(image);
  if (QByteArray(kind) == "bmp") return bitmap;
  std::unique_ptr<TGraphic> g = QByteArray(kind) == "png" ? std::unique_ptr<TGraphic>(std::make_unique<TPngImage>())
                                                          : std::make_unique<TJPEGImage>();
  g->Assign(*bitmap);
  return g;
}

// The message of the component's error the call raises; empty when it raises none.
inline QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDaruZadeError& e) {
    return e.Message();
  }
  return {};
}

}  // namespace tavrino::rv::test
