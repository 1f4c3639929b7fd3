#pragma once
#include <QString>
#include <memory>

#include "platform/graphics/font.h"
#include "richtext/base/rvclasses.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvoutput.h"

namespace tavrino::rv {

class TRVRTFFontTableItem {
 public:
  QString FontName;
  int Charset = 0;
};

// Index = RTF font number.
class TRVRTFFontTable : public TRVList<TRVRTFFontTableItem> {
 public:
  // First entry with the name (any case) and the charset; -1 when none.
  int Find(const QString& fontName, int charset) const;
  int AddUnique(const QString& fontName, int charset);
};

// The font, colour and style-sheet tables an RTF writer fills before writing a document.
class TRVRTFTables : public TCustomRVRTFTables {
 public:
  TRVRTFFontTable FFontTable;
  TRVColorList FColorList;        // index = RTF colour number
  TRVIntegerList FStyleSheetMap;  // style-template numbers in RTF style-sheet order

  void ClearColors() override { FColorList.Clear(); }
  void ClearFonts() override { FFontTable.Clear(); }
  void AddColor(TColor color) override { FColorList.AddUnique(color); }
  int AddFontFromStyle(const TCustomRVFontInfo& textStyle) override;
  int AddFontFromStyleEx(const TCustomRVFontInfo& textStyle, TRVFontInfoProperties validProperties,
                         bool root) override;
  int AddFont(const TFont& font) override;
  int GetColorIndex(TColor color) const override { return FColorList.IndexOf(color); }
  int GetFontStyleIndex(const TCustomRVFontInfo& textStyle) const override;
  int GetFontIndex(const TFont& font) const override;
  void ClearStyleSheetMap() override { FStyleSheetMap.Clear(); }
  void AddStyleSheetMap(int styleTemplateNo) override { FStyleSheetMap.Add(styleTemplateNo); }
  // With charStyle, a template listed twice in a row stands for its paragraph and then its character entry.
  int GetStyleSheetIndex(int styleTemplateNo, bool charStyle) const override;
};

}  // namespace tavrino::rv
