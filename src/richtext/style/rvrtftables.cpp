/*
 * Gives fonts and style templates the numbers by which an RTF writer refers to them. Every font
 * added goes through AddUnique, which searches with Find first, so a name and charset pair keeps
 * one entry and its position is its RTF number. The index getters only search and add nothing, so
 * fonts have to be added before they are looked up.
 */
#include "richtext/style/rvrtftables.h"

namespace tavrino::rv {

int TRVRTFFontTable::Find(const QString& fontName, int charset) const {
  for (int i = 0; i < Count(); ++i) {
    const TRVRTFFontTableItem* item = (*this)[i];
    if (item->Charset == charset && item->FontName.compare(fontName, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

int TRVRTFFontTable::AddUnique(const QString& fontName, int charset) {
  const int found = Find(fontName, charset);
  if (found >= 0) return found;
  auto item = std::make_unique<TRVRTFFontTableItem>();
  item->FontName = fontName;
  item->Charset = charset;
  return Add(std::move(item));
}

int TRVRTFTables::AddFontFromStyle(const TCustomRVFontInfo& textStyle) {
  return FFontTable.AddUnique(textStyle.FontName, textStyle.Charset);
}

int TRVRTFTables::AddFontFromStyleEx(const TCustomRVFontInfo& textStyle, TRVFontInfoProperties validProperties,
                                     bool root) {
  const bool nameValid = validProperties.Has(rvfiFontName);
  const bool charsetValid = validProperties.Has(rvfiCharset);
  // Without root, a style that sets neither property gets -1 and adds no entry. The root style
  // still gets a font, Arial with DEFAULT_CHARSET.
  if (!nameValid && !charsetValid && !root) return -1;
  return FFontTable.AddUnique(nameValid ? textStyle.FontName : QStringLiteral("Arial"),
                              charsetValid ? textStyle.Charset : DEFAULT_CHARSET);
}

int TRVRTFTables::AddFont(const TFont& font) { return FFontTable.AddUnique(font.Name, font.Charset); }

int TRVRTFTables::GetFontStyleIndex(const TCustomRVFontInfo& textStyle) const {
  return FFontTable.Find(textStyle.FontName, textStyle.Charset);
}

int TRVRTFTables::GetFontIndex(const TFont& font) const { return FFontTable.Find(font.Name, font.Charset); }

int TRVRTFTables::GetStyleSheetIndex(int styleTemplateNo, bool charStyle) const {
  const int index = FStyleSheetMap.IndexOf(styleTemplateNo);
  // With the map {7, 7, 9}, template 7 gives 0, or 1 with charStyle; 9 gives 2 either way.
  if (index >= 0 && charStyle && index + 1 < FStyleSheetMap.Count() && FStyleSheetMap[index + 1] == styleTemplateNo)
    return index + 1;
  return index;
}

}  // namespace tavrino::rv
