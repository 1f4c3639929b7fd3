#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/colors.h"
#include "platform/system/inifile.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvclasses.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvtypes.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyletemplate.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

enum TRVFieldHighlightType : uint8_t { rvfhNever, rvfhCurrent, rvfhAlways };
enum TRVSeqType : uint8_t { rvseqDecimal, rvseqLowerAlpha, rvseqUpperAlpha, rvseqLowerRoman, rvseqUpperRoman };
enum TRVSelectionMode : uint8_t { rvsmChar, rvsmWord, rvsmParagraph };
enum TRVSelectionStyle : uint8_t { rvssItems, rvssLines };
enum TRVTextBackgroundKind : uint8_t { rvtbkSimple, rvtbkItems, rvtbkLines };
enum TRVLineWrapMode : uint8_t { rvWrapAnywhere, rvWrapSimple, rvWrapNormal };
enum TRVColorPart : uint8_t { rvcpBack, rvcpText };
using TRVColorParts = TRVSet<TRVColorPart>;

enum TFontQuality : uint8_t {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

// The style sheet of documents: text, paragraph and list styles, the colours and cursors of the viewer
// and editor, the unit of every style length, and conversions between units.
class TRVStyle : public TRVFreeNotifier {
 public:
  TRVStyle();
  TRVStyle(const TRVStyle&) = delete;
  TRVStyle& operator=(const TRVStyle&) = delete;
  virtual ~TRVStyle();

  TColor Color = clWindow;
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelColor = clHighlight;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = 0x00008000;
  TColor CheckpointEvColor = 0x0000FF00;
  TColor FloatingLineColor = 0x00BDA28A;
  TColor SpecialCharactersColor = clNone;
  TColor GridColor = clBtnFace;
  TColor GridReadOnlyColor = clBtnFace;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = 0x000000FF;
  TColor FieldHighlightColor = clBtnFace;
  TColor DisabledFontColor = clNone;
  int16_t JumpCursor = 101;
  int16_t LineSelectCursor = 106;
  bool FullRedraw = false;
  bool FootnotePageReset = true;
  bool DefaultUnicodeStyles = true;
  bool UseSound = true;
  int SpacesInTab = 0;
  TRVStyleLength DefTabWidth = 48;
  TRVFieldHighlightType FieldHighlightType = rvfhCurrent;
  TRVSeqType FootnoteNumbering = rvseqDecimal;
  TRVSeqType EndnoteNumbering = rvseqLowerRoman;
  int DefUnicodeStyle = -1;
  TRVCodePage DefCodePage = 0;
  TRVSelectionMode SelectionMode = rvsmWord;
  TRVSelectionStyle SelectionStyle = rvssItems;
  TRVTextBackgroundKind TextBackgroundKind = rvtbkItems;
  TPenStyle GridStyle = psDot;
  TPenStyle GridReadOnlyStyle = psClear;
  TRVLineWrapMode LineWrapMode = rvWrapNormal;
  TFontQuality FontQuality = fqDefault;
  bool SaveStyleTemplatesForNonMain = false;
  // Changes only through ConvertToDifferentUnits or loading.
  TRVStyleUnits Units = rvstuPixels;
  // Item and document being drawn, set before the drawing callbacks run.
  int ItemNo = 0;
  int OffsetInItem = 0;
  void* RVData = nullptr;
  // Set while a writer streams a style collection: templates are left alone.
  bool IgnoreStyleTemplates = false;

  TFontInfos& TextStyles() { return FTextStyles; }
  const TFontInfos& TextStyles() const { return FTextStyles; }
  TParaInfos& ParaStyles() { return FParaStyles; }
  const TParaInfos& ParaStyles() const { return FParaStyles; }
  TRVListInfos& ListStyles() { return FListStyles; }
  const TRVListInfos& ListStyles() const { return FListStyles; }
  void SetTextStyles(const TFontInfos& value) { FTextStyles.AssignFrom(value); }
  void SetParaStyles(const TParaInfos& value) { FParaStyles.AssignFrom(value); }
  void SetListStyles(const TRVListInfos& value) { FListStyles.AssignFrom(value); }

  // The templates of MainRVStyle (followed through its own) when set, else the own collection.
  TRVStyleTemplateCollection& StyleTemplates();
  // Raises EDaruZadeError while MainRVStyle is set.
  void SetStyleTemplates(const TRVStyleTemplateCollection& value);
  TRVStyle* MainRVStyle() const { return FMainRVStyle; }
  // The style sheet itself is never its own main style sheet. A main style sheet that is destroyed first
  // clears the reference, and the style sheet falls back to its own templates.
  void SetMainRVStyle(TRVStyle* value);
  // Recomputes every text and paragraph style's hand-made changes against its templates.
  void UpdateModifiedProperties();
  // The list styles forget an image list their levels show once it is destroyed.
  void WatchImageList(TCustomImageList* imageList);

  void ResetTextStyles();
  void ResetParaStyles();
  int AddTextStyle();
  void DeleteTextStyle(int index);
  // Index of an equal style, or of a copy appended with Standard False: never -1.
  virtual int FindTextStyle(const TFontInfo& textStyle);
  virtual int FindParaStyle(const TParaInfo& paraStyle);
  TColor GetHoverColor(int styleNo) const;
  bool StyleHoverSensitive(int styleNo) const;
  std::function<void(TRVStyle* sender, int styleNo, bool& sensitive)> OnStyleHoverSensitive;

  // Drawn in place of a picture that cannot be shown; made on first read.
  TBitmap& InvalidPicture();
  // nullptr frees the picture; otherwise its image is copied.
  void SetInvalidPicture(const TBitmap* picture);

  // All drawing and measuring of the component goes through this interface.
  TRVGraphicInterface& GraphicInterface();
  void SetGraphicInterface(std::unique_ptr<TRVGraphicInterface> gi) { FGraphicInterface = std::move(gi); }

  // Drawing hooks: each callback runs first with doDefault true; the default is drawn only while it stays so.
  std::function<void(TRVStyle* sender, TCanvas& canvas, int styleNo, bool& doDefault)> OnApplyStyle;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int styleNo)> OnAfterApplyStyle;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int styleNo, TRVTextDrawStates drawState,
                     TRVColorParts applyTo, bool& doDefault)>
      OnApplyStyleColor;
  std::function<void(TRVStyle* sender, const QByteArray& s, TCanvas& canvas, int styleNo, int spaceBefore, int left,
                     int top, int width, int height, TRVTextDrawStates drawState, bool& doDefault)>
      OnDrawStyleText;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int styleNo, int left, int top, int width, int height,
                     TRVTextDrawStates drawState, bool& doDefault)>
      OnDrawTextBack;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int x, int y, int itemNo, int xShift, bool raiseEvent,
                     void* control, bool& doDefault)>
      OnDrawCheckpoint;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int y, int xShift, TRVPageBreakType pageBreakType,
                     void* control, bool& doDefault)>
      OnDrawPageBreak;
  std::function<void(TRVStyle* sender, TCanvas& canvas, int paraNo, const QRect& rect, bool& doDefault)>
      OnDrawParaBack;

  void ApplyStyle(TCanvas& canvas, int styleNo, TRVBiDiMode defBiDiMode, bool canUseCustomPPI,
                  bool canUseFontQuality, const int* extraScriptHeight, bool ignoreSubSuperScript,
                  bool toFormatCanvas);
  void ApplyStyleColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                       TRVColorMode colorMode);
  void ApplyStyleBackColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                           TRVColorMode colorMode);
  void ApplyStyleTextColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                           TRVColorMode colorMode);
  void DrawStyleText(const QByteArray& s, TCanvas& canvas, int itemNo, int offsetInItem, int styleNo, void* rvData,
                     int spaceBefore, int left, int top, int width, int height, int baseLine,
                     TRVTextDrawStates drawState, bool printing, bool previewCorrection, bool canUseFontQuality,
                     TRVColorMode colorMode, TRVBiDiMode defBiDiMode, TCanvas* refCanvas);
  void DrawTextBack(TCanvas& canvas, int itemNo, int styleNo, void* rvData, int left, int top, int width, int height,
                    TRVTextDrawStates drawState, bool printing, TRVColorMode colorMode);
  void DrawCheckpoint(TCanvas& canvas, int x, int y, int areaLeft, int width, void* rvData, int itemNo, int xShift,
                      bool raiseEvent, void* control);
  // documentWidth: the visible width of the document being drawn.
  void DrawPageBreak(TCanvas& canvas, int y, int xShift, TRVPageBreakType pageBreakType, void* control,
                     void* rvData, int itemNo, int documentWidth);
  void DrawParaBack(TCanvas& canvas, int paraNo, const QRect& rect, bool printing, TRVColorMode colorMode);

  // Next tab stop after x (device pixels), with its leader and alignment.
  void GetNextTab(int paraNo, int x, const TRVScreenAndDevice& sad, int& position, QString& leader,
                  TRVTabAlign& align, TRVBiDiMode defBiDiMode, int leftIndent, int rightIndent) const;

  // Conversions between the sheet's units, pixels, device pixels, twips, points and EMU.
  int GetAsPixels(TRVStyleLength value) const { return GetAsPixelsEx(value, Units); }
  static int GetAsPixelsEx(TRVStyleLength value, TRVStyleUnits units);
  static int TwipsToPixels(int value);
  static int PixelsToTwips(int value);
  int GetAsTwips(TRVStyleLength value) const { return GetAsTwipsEx(value, Units); }
  static int GetAsTwipsEx(TRVStyleLength value, TRVStyleUnits units);
  uint32_t GetAsEMU(TRVStyleLength value) const;
  double GetAsPoints(TRVStyleLength value) const;
  int GetAsDevicePixelsX(TRVStyleLength value, const TRVScreenAndDevice* psad) const;
  int GetAsDevicePixelsY(TRVStyleLength value, const TRVScreenAndDevice* psad) const;
  TRVStyleLength TwipsToUnits(int value) const { return TwipsToUnitsEx(value, Units); }
  static TRVStyleLength TwipsToUnitsEx(int value, TRVStyleUnits units);
  TRVStyleLength PixelsToUnits(int value) const { return PixelsToUnitsEx(value, Units); }
  static TRVStyleLength PixelsToUnitsEx(int value, TRVStyleUnits units);
  int GetAsDifferentUnits(TRVStyleLength value, TRVStyleUnits units) const;
  // As GetAsDifferentUnits; without a style sheet the value is taken to be in the other unit.
  static int GetAsDifferentUnitsOf(const TRVStyle* style, TRVStyleLength value, TRVStyleUnits units);
  TRVStyleLength DifferentUnitsToUnits(int value, TRVStyleUnits units) const;
  double GetAsRVUnits(TRVStyleLength value, TRVUnits rvUnits) const { return GetAsRVUnitsEx(value, Units, rvUnits); }
  static double GetAsRVUnitsEx(TRVStyleLength value, TRVStyleUnits units, TRVUnits rvUnits);
  TRVStyleLength RVUnitsToUnits(double value, TRVUnits rvUnits) const {
    return RVUnitsToUnitsEx(value, rvUnits, Units);
  }
  static TRVStyleLength RVUnitsToUnitsEx(double value, TRVUnits rvUnits, TRVStyleUnits units);
  static int RVUnitsToPixels(double value, TRVUnits rvUnits);
  static double PixelsToRVUnits(int value, TRVUnits rvUnits);
  void ConvertToDifferentUnits(TRVStyleUnits newUnits);
  virtual void CreateGraphicInterface();
  void ConvertToTwips() { ConvertToDifferentUnits(rvstuTwips); }
  void ConvertToPixels() { ConvertToDifferentUnits(rvstuPixels); }

  QByteArray GetCSSSize(TRVStyleLength value) const { return GetCSSSizeEx(value, Units); }
  static QByteArray GetCSSSizeEx(TRVStyleLength value, TRVStyleUnits units);
  QByteArray GetCSSSizeInPoints(TRVStyleLength value) const;

  void SaveToINI(IniFile& ini, const QString& section);
  void LoadFromINI(IniFile& ini, const QString& section);
  void SaveINI(const QString& fileName, const QString& section);
  void LoadINI(const QString& fileName, const QString& section);
  // The registry stand-in: the key baseKey\RVStyle of the settings store.
  void SaveReg(const QString& baseKey);
  void LoadReg(const QString& baseKey);
  void SaveCSSToStream(QIODevice& stream, TRVSaveCSSOptions options) const;
  bool SaveCSS(const QString& fileName, TRVSaveCSSOptions options) const;

 private:
  TFontInfos FTextStyles{this};
  TParaInfos FParaStyles{this};
  TRVListInfos FListStyles{this};
  TRVStyleTemplateCollection FStyleTemplates{this};
  TRVStyle* FMainRVStyle = nullptr;
  std::vector<TRVStyle*> FDependentStyles;  // style sheets whose MainRVStyle this is
  std::vector<TCustomImageList*> FImageLists;  // the image lists that tell this sheet when destroyed
  std::unique_ptr<TRVGraphicInterface> FGraphicInterface;
  std::unique_ptr<TBitmap> FInvalidPicture;
};

}  // namespace tavrino::rv
