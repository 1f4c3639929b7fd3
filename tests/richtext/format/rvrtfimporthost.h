/*
 * Gives RTF reads a root document whose answers come from public fields that a test sets
 * beforehand: style sheet, flags, reader properties and, once asked for, document parameters.
 * Hyperlinks go through ReadHyperlink, which stores each one in Links and may change the item's
 * style and text. MakeImportStyle builds the sheet; the document keeps only a raw pointer to it,
 * so the caller must keep the sheet alive longer than the document.
 */
#pragma once
#include <memory>

#include "richtext/document/rvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// A root document for RTF reads: a style sheet, document parameters made on request, hyperlinks recorded.
class TImportRVData : public TCustomRVData {
 public:
  explicit TImportRVData(TRVStyle* style) : Style(style) {}
  // Clearing here lets virtual calls still reach the overrides of this class; from the base
  // destructor they no longer would.
  ~TImportRVData() override { Clear(); }
  TRVStyle* Style;
  TRVFlags Flags = rvflRoot;
  std::unique_ptr<TRVDocParameters> DocParameters;
  struct Link {
    QString Target, Extras;
  };
  std::vector<Link> Links;
  int LinkStyle = -1;
  bool UpperLinkText = false;  // the owner gives a link's item text in capitals
  TRVRTFReaderProperties* Props = nullptr;

  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVStyle* GetRVStyle() override { return Style; }
  TRVRTFReaderProperties* GetRTFReadProperties() override { return Props; }
  TRVDocParameters* GetDocParameters(bool allowCreate) override {
    if (!DocParameters && allowCreate) DocParameters = std::make_unique<TRVDocParameters>();
    return DocParameters.get();
  }
  void ReadHyperlink(const QString& target, const QString& extras, TRVLoadFormat, int& styleNo, TRVTag& tag,
                     TRVRawByteString& itemText) override {
    Links.push_back({target, extras});
    if (UpperLinkText) itemText = itemText.toUpper();
    // The default -1 leaves the style number as the reader passed it.
    if (LinkStyle >= 0) styleNo = LinkStyle;
    tag = QStringLiteral("link");
  }
};

// `count` text styles (Arial 10) and `paraCount` paragraph styles.
inline std::unique_ptr<TRVStyle> MakeImportStyle(int count = 1, int paraCount = 1) {
  // A new sheet may start with some styles of its own, so both collections are grown or cut from
  // the end to the exact count.
  auto style = std::make_unique<TRVStyle>();
  while (style->TextStyles().Count() < count) style->TextStyles().Add();
  while (style->TextStyles().Count() > count) style->TextStyles().Delete(style->TextStyles().Count() - 1);
  while (style->ParaStyles().Count() < paraCount) style->ParaStyles().Add();
  while (style->ParaStyles().Count() > paraCount) style->ParaStyles().Delete(style->ParaStyles().Count() - 1);
  return style;
}

}  // namespace tavrino::rv::test
