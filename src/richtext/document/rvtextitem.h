/*
 * Declares the document items for a run of text, a tab and a horizontal line, as sets of hooks the
 * document calls to measure, draw, save and convert them. NewOfSameClass hands out an item as its
 * constructor leaves it, so for a tab or a line Assign is the step that brings the values over.
 * Neither of these two carries a complete look of its own: the tab names a text style by number,
 * and the line may borrow the colour of text style 0. Both therefore depend on the style sheet
 * when they are drawn.
 */
#pragma once
#include <typeinfo>

#include "platform/base/colors.h"
#include "richtext/document/rvitem.h"

namespace tavrino::rv {

// DrawRV3DFrame below takes it by reference only, so this header needs no full definition.
class TRVGraphicInterface;

// The values run from 0 to 4 in this order; rvbsLine, the 0, is the default of
// TRVBreakItemInfo::Style.
enum TRVBreakStyle : uint8_t { rvbsLine, rvbsRectangle, rvbs3d, rvbsDotted, rvbsDashed };

// A run of text in text style StyleNo; the document and the text styles measure and draw it.
class TRVTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;
  // The result is a plain text item, so a derived class must override this: its new items would
  // otherwise lose their kind and pass IsPlainTextItem.
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVTextItemInfo>(rvData);
  }

  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  void Execute(TCustomRVData* rvData) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;
  // An optional quoted hint.
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
};

// True for a run of exactly the text class: such an item is none of the kinds the document keeps lists
// or caches of (markers, sequences, pictures), which one type comparison tells faster than casts that
// search the class tree.
inline bool IsPlainTextItem(const TCustomRVItemInfo& item) { return typeid(item) == typeid(TRVTextItemInfo); }

// A tab drawn in the font of its associated text style, optionally filled with a leader. The paragraph
// formatter decides its width.
class TRVTabItemInfo : public TRVSimpleRectItemInfo {
 public:
  explicit TRVTabItemInfo(TCustomRVData* rvData);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVTabItemInfo>(rvData);
  }

  // The number of a text style in the style sheet, not a copy of its font: a change to that style
  // shows in the tab, and a renumbering of the styles has to reach this field.
  int FTextStyleNo = 0;
  // Empty by default, which leaves the tab without a leader.
  QString Leader;

  int GetAssociatedTextStyleNo() const override { return FTextStyleNo; }
  void SetAssociatedTextStyleNo(int value) override { FTextStyleNo = value; }
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  // The source arrives as the base class and may be another kind of item, so its Leader and
  // FTextStyleNo can be reached only through a cast.
  void Assign(const TCustomRVItemInfo& source) override;
  // FTextStyleNo has to count as a use: a style that only a tab refers to would otherwise look
  // unused.
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  // Deleting styles moves the later numbers down: when unused style 1 goes, a tab in style 3 has
  // to end up with 2.
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;
  void ApplyStyleConversion(TCustomRVData* rvData, int itemNo, int userData, int convType, bool recursive) override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  // Must agree with ReadRVFHeaderTail in the order and form of the fields; a change to one needs
  // the matching change in the other, or saved tabs do not read back.
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;

 private:
  // Takes printing and colorMode as parameters, so that one routine can serve both the screen and
  // the printer.
  void DrawTab(TCanvas& canvas, int x, int y, const TRVDrawLineInfo& dli, uint64_t textDrawState,
               bool canUseCustomPPI, bool rtl, bool showSpecial, bool printing, TRVColorMode colorMode,
               TCustomRVData* rvData);
};

// A horizontal line across the text width.
class TRVBreakItemInfo : public TRVFullLineItemInfo {
 public:
  explicit TRVBreakItemInfo(TCustomRVData* rvData);
  // The width comes in as one byte, though LineWidth is wider: 255 is the largest that fits, and
  // an int of 300 would arrive as 44. A larger width has to be set in LineWidth itself.
  TRVBreakItemInfo(TCustomRVData* rvData, uint8_t aLineWidth, TRVBreakStyle aStyle, TColor aColor);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVBreakItemInfo>(rvData);
  }

  int32_t LineWidth = 0;  // in the style sheet's units
  TRVBreakStyle Style = rvbsLine;
  TColor Color = 0;  // clNone: the colour of text style 0

  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  void Assign(const TCustomRVItemInfo& source) override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  // The caller gives the extent as left and right, because the item stores a thickness but no
  // length.
  void PaintFullWidth(int left, int right, int top, TCanvas& canvas, TRVItemDrawStates state, TRVStyle& style,
                      const QRect& clipRect, const TRVDrawLineInfo& dli, int extraX, int extraY,
                      const TRVPaintItemPart* paintPart) override;
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  // LineWidth is a bare number in the style sheet's units, so it has to be converted together with
  // the sheet; left alone, the same number would mean another thickness.
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  // RTF text names a colour by its index in a table that stands in the file's header, so the
  // line's colour has to be in rtfTables before SaveRTF can refer to it.
  void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                     TCustomRVData* rvData) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;

 private:
  // Resolves clNone at each call and leaves Color as it is, so such a line follows a later change
  // of text style 0.
  TColor ActualColor(const TRVStyle& style) const;
};

// A one-pixel 3-D frame drawn width times, shrinking inwards.
void DrawRV3DFrame(TCanvas& canvas, TRVGraphicInterface& gi, QRect rect, int width, TColor topLeft,
                   TColor bottomRight);

}  // namespace tavrino::rv
