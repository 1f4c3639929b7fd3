#pragma once
#include <QByteArray>
#include <QIODevice>
#include <memory>

#include "platform/graphics/font.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgdi.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvinfo.h"
#include "richtext/style/rvoutput.h"

namespace tavrino::rv {

// The name of a text style nobody named.
inline const QString kDefaultFontStyleName = QStringLiteral("Font Style");

// How a run of text looks: font, colours, effects, hyperlink behaviour, protection, export options.
class TCustomRVFontInfo : public TCustomFontOrParaRVInfo {
 public:
  explicit TCustomRVFontInfo(TCustomRVInfos* collection = nullptr);

  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int16_t JumpCursor = 101;
  QString FontName = QStringLiteral("Arial");
  int Size = 10;
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;
  TColor HoverBackColor = clNone;
  TColor UnderlineColor = clNone;  // clNone: the text colour
  TColor HoverUnderlineColor = clNone;
  TRVUnderlineType UnderlineType = rvutNormal;
  TRVHoverEffects HoverEffects;
  TFontStyles Style = 0;
  TRVFontStyles StyleEx;
  int VShift = 0;  // percent of the font size, positive upwards
  uint8_t Charset = DEFAULT_CHARSET;
  TRVProtectOptions Protection;
  TRVTextOptions Options;
  int CharScale = 100;
  TRVStyleLength CharSpacing = 0;
  TRVSubSuperScriptType SubSuperScriptType = rvsssNormal;
  TRVStyleTemplateId ParaStyleTemplateId = -1;

  void Assign(const TCustomRVInfo& source) override;
  void AssignFont(const TFont& font);  // name, size, colour, style and character set only
  void AssignTo(TFont& font) const;
  void AssignSelectedProperties(const TCustomRVFontInfo& source, TRVFontInfoProperties props);

  void ResetMainProperties();
  void ResetHoverProperties();
  void Reset() override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits) override;

  virtual bool IsEqual(const TCustomRVFontInfo& value, TRVFontInfoProperties ignoreList) const;
  bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const override;
  int SimilarityValue(const TCustomRVInfo& value) const override;
  virtual TRVFontInfoProperties CalculateModifiedProperties(const TCustomRVFontInfo& source,
                                                            TRVFontInfoProperties possibleProps) const;
  virtual TRVFontInfoProperties CalculateModifiedProperties2(TRVFontInfoProperties possibleProps) const;
  bool HasFullEquality() const override { return true; }
  bool IsFullyEqual(const TCustomRVInfo& value) const override;

  virtual void SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                         TRVFontInfoProperties properties) const;
  virtual void LoadFromINI(IniFile& ini, const QString& section, const QString& fs, bool jumpByDefault,
                           int defJumpCursor);

  // CSS declarations, only those that differ from baseStyle when one is given.
  void SaveCSSToStream(QIODevice& stream, const TCustomRVFontInfo* baseStyle, bool multiline, bool utf8,
                       bool jump) const;
  // RTF character formatting control words (the font selection is the caller's).
  void SaveRTFToStream(QIODevice& stream, const TCustomRVRTFTables& rtfTables, const TRVStyle* rvStyle,
                       bool inheritedStyle) const;
  // WordprocessingML run properties for the named properties.
  QByteArray GetOOXMLStr(const TRVStyle* rvStyle, TRVFontInfoProperties properties) const;

  bool IsUnderlined() const { return (Style & fsUnderline) != 0; }
  bool IsHidden() const { return Options.Has(rvteoHidden); }

  // Putting the style on a canvas; every device call goes through the style sheet's graphic interface.
  // The font can go through the canvas font object only at 100 % scale and default quality.
  bool CanUseCanvasFont(const TRVStyle* rvStyle, bool canUseFontQuality) const;
  void AssignToLogFont(TLogFont& logFont, TCanvas& canvas, bool canUseCustomPPI, bool canUseFontQuality,
                       bool excludeUnderline, bool toFormatCanvas, const TRVStyle* rvStyle) const;
  // extraScriptHeight, when given, is the script height the caller measured already.
  void Apply(TCanvas& canvas, TRVBiDiMode defBiDiMode, bool canUseCustomPPI, bool canUseFontQuality,
             const int* extraScriptHeight, bool ignoreSubSuperScript, bool toFormatCanvas, TRVStyle& rvStyle) const;
  void ApplyBiDiMode(TCanvas& canvas, TRVBiDiMode defBiDiMode, bool toFormatCanvas, TRVStyle& rvStyle) const;
  // Text laid out or drawn at a resolution other than the screen's: the character spacing goes on the canvas
  // in the device pixels of sad (scaled up when measuring on a format canvas of higher precision). Only for a
  // style with spacing and without a reading direction of its own; answers whether it applied.
  bool ApplyDeviceCharSpacing(TCanvas& canvas, TRVStyle& rvStyle, const TRVScreenAndDevice& sad,
                              bool precision) const;
  void ApplyColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState, bool printing,
                  TRVColorMode colorMode) const;
  void ApplyTextColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState, bool printing,
                      TRVColorMode colorMode) const;
  void ApplyBackColor(TCanvas& canvas, const TRVStyle& rvStyle, TRVTextDrawStates drawState, bool printing,
                      TRVColorMode colorMode) const;

 private:
  int ScriptHeight(TCanvas& canvas, TRVGraphicInterface& gi) const;
};

// The style class of the text style collection.
class TFontInfo : public TCustomRVFontInfo {
 public:
  explicit TFontInfo(TCustomRVInfos* collection = nullptr);

  bool Unicode = true;  // text of this style is UTF-16, else 8-bit in Charset
  bool Jump = false;
  int NextStyleNo = -1;
  TRVFontInfoProperties ModifiedProperties;

  void Assign(const TCustomRVInfo& source) override;
  void Reset() override;
  bool IsEqual(const TCustomRVFontInfo& value, TRVFontInfoProperties ignoreList) const override;
  bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const override;
  bool IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const override;
  int SimilarityValue(const TCustomRVInfo& value) const override;
  TRVFontInfoProperties CalculateModifiedProperties(const TCustomRVFontInfo& source,
                                                    TRVFontInfoProperties possibleProps) const override;
  TRVFontInfoProperties CalculateModifiedProperties2(TRVFontInfoProperties possibleProps) const override;
  void IncludeModifiedProperties(const TCustomRVFontInfo& source, TRVFontInfoProperties possibleProps);
  void IncludeModifiedProperties2(TRVFontInfoProperties possibleProps);

  void SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                 TRVFontInfoProperties properties) const override;
  void LoadFromINI(IniFile& ini, const QString& section, const QString& fs, bool jumpByDefault,
                   int defJumpCursor) override;

  // Draws run text s (UTF-16LE bytes when Unicode, else 8-bit) in its formatted box; the canvas already
  // carries the font and colours. spaceAtLeft pixels of leading space lie inside the box.
  void Draw(const QByteArray& s, TCanvas& canvas, int thisStyleNo, int spaceAtLeft, int left, int top, int width,
            int height, int baseLine, TRVStyle& rvStyle, TRVTextDrawStates drawState, bool printing,
            bool previewCorrection, bool canUseFontQuality, TRVColorMode colorMode, TRVBiDiMode defBiDiMode,
            TCanvas* refCanvas, TRVGraphicInterface& gi) const;
  void DrawVertical(const QByteArray& s, TCanvas& canvas, int thisStyleNo, int spaceBefore, int left, int top,
                    int width, int height, TRVStyle& rvStyle, TRVTextDrawStates drawState) const;

  int MapPassCount() const override { return 4; }

 private:
  void DrawSpecialCharacters(const QByteArray& s, const QString& text, int count, TCanvas& canvas, int x, int top,
                             const TRVStyle& rvStyle, TRVTextDrawStates drawState, TRVBiDiMode biDiMode,
                             TRVGraphicInterface& gi) const;

 public:
  bool MapPassAccepts(int pass, const TCustomRVInfo& candidate) const override;
  void FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList* textStyleMapping) override;
};

// The stand-in returned for an invalid style number; it belongs to no collection.
class TErrFontInfo : public TFontInfo {
 public:
  explicit TErrFontInfo(TRVStyle* rvStyle) : FRVStyle(rvStyle) {}
  TRVStyle* GetRVStyle() const override { return FRVStyle; }

 private:
  TRVStyle* FRVStyle;
};

class TFontInfos : public TCustomRVInfos {
 public:
  explicit TFontInfos(TRVStyle* owner) : TCustomRVInfos(owner) {}

  // Set: replaces the screen resolution when fonts are sized (0: not set).
  int PixelsPerInch = 0;

  TFontInfo* Items(int index) const { return static_cast<TFontInfo*>(BaseItem(index)); }
  // The style at index, or InvalidItem outside the collection.
  TFontInfo* GetItem(int index) const;
  TFontInfo* Add() { return static_cast<TFontInfo*>(AddBase()); }
  TFontInfo* AddFont(const QString& name, int size, TColor color, TColor backColor, TFontStyles style);
  TFontInfo* AddFontEx(const QString& name, int size, TColor color, TColor backColor, TFontStyles style,
                       int charset);

  TFontInfo* InvalidItem() const;
  void SetInvalidItem(const TFontInfo& value);

  int FindSuchStyle(int baseStyle, const TFontInfo& style, TRVFontInfoProperties mask) const;
  int FindSuchStyleEx(int baseStyle, const TFontInfo& style, TRVFontInfoProperties mask);
  int FindStyleWithFont(int baseStyle, const TFont& font) const;
  int FindStyleWithFontSize(int baseStyle, int size) const;
  int FindStyleWithColor(int baseStyle, TColor color, TColor backColor) const;
  int FindStyleWithFontName(int baseStyle, const QString& fontName) const;
  int FindStyleWithCharset(int baseStyle, int charset) const;
  int FindStyleWithFontStyle(int baseStyle, TFontStyles value, TFontStyles mask) const;

  void SaveToINI(IniFile& ini, const QString& section) const;
  void LoadFromINI(IniFile& ini, const QString& section, int defJumpCursor);

 protected:
  std::unique_ptr<TCustomRVInfo> NewItem() override { return std::make_unique<TFontInfo>(this); }

 private:
  int FindWith(int baseStyle, TRVFontInfoProperties ignore, const std::function<bool(const TFontInfo&)>& wanted) const;
  mutable std::unique_ptr<TErrFontInfo> FInvalidItem;
};

// CSS helpers shared with the paragraph and style sheet writers.
QByteArray GetCSSDirection(TRVBiDiMode biDiMode);
QByteArray GetCSSTextDecoration(const TCustomRVFontInfo& style, bool hover);
QByteArray GetCSSUnderlineBorder(const TCustomRVFontInfo& style, bool hover);

// A patterned underline from left to right at y; a thick kind doubles the thickness.
void DrawUnderline(TCanvas& canvas, TRVUnderlineType underlineType, TColor color, int left, int right, int y,
                   int thickness, TRVGraphicInterface& gi);
// One-pixel dots every three pixels: the line under hidden text.
void DrawHiddenTextLine(TCanvas& canvas, TColor color, int left, int right, int y, TRVGraphicInterface& gi);

// Printing with a reference canvas always takes glyph positions from character placement.
inline bool RVPrintWithCharacterPlacement = false;

// Returns Round(value / RVPrecisionFactor) when flag is set.
int ScaleDownFromPrecision(int value, bool flag);
int ScaleUpToPrecision(int value, bool flag);

}  // namespace tavrino::rv
