#pragma once
#include <QObject>
#include <memory>

#include "platform/graphics/gdi.h"
#include "richtext/document/rvmarker.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvnotepages.h"
#include "richtext/viewer/rvprintdata.h"

namespace tavrino::rv {

class TCustomPrintableRV;
class TCustomRVPrint;

// The main text flow of a printed or rendered document: the device canvas it is laid out on, the page
// margins in device pixels and the colour conversion used when drawing.
class TCustomMainPtblRVData : public TCustomMultiPagePtblRVData {
 public:
  explicit TCustomMainPtblRVData(TCustomDaruZade* daruZade);

  TCanvas* PrinterCanvas = nullptr;
  int TmpTMPix = 0, TmpBMPix = 0;
  TRVScreenAndDevice PrnSad;
  int FTopMarginPix = 0, FBottomMarginPix = 0;
  bool Transparent = false;
  TRect TmpM, PhysM;
  TRVColorMode ColorMode = rvcmPrinterColor;
  bool FIsDestinationReady = false;

  TCustomPrintableRV* PrintableRV() const;

  // The markers of the document part before this one (a saved page's marker state); made when first asked,
  // freed by Clear.
  TRVMarkerList* GetPrevMarkers() override;
  void Clear() override;
  TCustomRVPrint* RVPrint() const;

  TCanvas* GetCanvas() override { return PrinterCanvas; }
  // The print component's OnPrintComponent draws printed controls when it is set.
  std::unique_ptr<TBitmap> PrintComponentImage(QWidget& control, bool& supplied) override;
  TColor GetColor() override { return Transparent ? clNone : TCustomMultiPagePtblRVData::GetColor(); }
  const TRVScreenAndDevice& GetPrintSAD() override { return PrnSad; }
  virtual int GetPageHeight() { return 0; }
  virtual int GetPageWidth() { return 0; }

  int GetPageTopCoord(int pageNo) override;
  int GetPageTopCoord2(int pageNo) override;
  TRVBackground* GetPageBackground() override;
  int GetPrintableAreaTop() override { return TmpM.Top; }
  int GetPrintableAreaLeft(int) override { return TmpM.Left; }
  void CheckPageNo(int pageNo) override;
  TRVColorMode GetColorMode() override { return ColorMode; }
  TCustomRVData* GetSourceDataForPrinting() override { return this; }
  bool IgnorePageBreaks() override;
  int GetFirstPageStartAt() override;
  void GetPrintableItemsRange(int& minItemNo, int& maxItemNo) override;
  void DrawPage(int pgNo, TCanvas& canvas, bool preview, bool correction) override {
    if (pgNo > 0) TCustomMultiPagePtblRVData::DrawPage(pgNo, canvas, preview, correction);
  }
  void SetEndAt(int value) override;
  void AddStartAtToEndAt(int pageNo) override;
  bool KeepsPageFootnotes() override { return true; }
  // Footnotes come from the printable control's list and are drawn at the bottom of their pages.
  TRVFootnotePtblRVData* GetFootnoteRVData(TRVFootnoteItemInfo* footnote) override;
  int GetNoteSeparatorHeight() override;
  void CalcFootnotesCoords(TRVFootnoteRefList& references, int pageNo) override;
  void DrawNotes(TCanvas& canvas, int pageNo, bool preview) override;

  // Resolutions from PrinterCanvas (or the custom screen resolution) and the margins in device pixels.
  void PrepareDevice();
  // Formats the document on the printer canvas at the control's page width; without a canvas only forgets
  // the formatting.
  void InitFormatPages();
  int FormatPages();
  void FinalizeFormatPages() { PrinterCanvas = nullptr; }

 private:
  std::unique_ptr<TRVMarkerList> FPrevMarkers;
};

// The hidden control whose document a print component paginates.
class TCustomPrintableRV : public TCustomDaruZade {
 public:
  explicit TCustomPrintableRV(QWidget* parent = nullptr);

  TCustomRVPrint* RVPrint = nullptr;

  TCustomMainPtblRVData& MainData() const { return static_cast<TCustomMainPtblRVData&>(*RVData); }
  virtual bool CanUseCustomPPI() { return false; }
  void InitFormatPages();
  int FormatPages() { return MainData().FormatPages(); }
  void FinalizeFormatPages() { MainData().FinalizeFormatPages(); }
  // Formats on the canvas the document currently answers.
  void FormatOnPrinterCanvas();
  // Pages outside the document's are not drawn; pages after the text's show the endnotes.
  void DrawPage(int pageNo, TCanvas& canvas, bool preview, bool correction);
  // A saved page remembers whether it continues and ends inside a paragraph, and the list and level of the
  // first paragraph's marker, which stayed on an earlier page.
  void ApplyLayoutInfo(const TRVLayoutInfo& layout) override;

  // Notes: the footnote documents of the formatted document and the endnote documents of its pagination,
  // the height of the space above them and the width of the line in it, in device pixels.
  std::unique_ptr<TRVFootnoteList> FootnoteList;
  std::unique_ptr<TRVEndnoteList> EndnoteList;
  int NoteSeparatorHeight = 0;
  int FNoteLineWidth = 1;
  bool IgnoreEndnotes = false;
  void ClearNotes();
  TRVFootnotePtblRVData* GetFootnoteRVData(TRVFootnoteItemInfo* footnote);
  // Lays every footnote's text out at the text width; run once the document is formatted.
  void FormatFootnotes();
  // Stacks the footnotes of a page up from its bottom in number order; per-page numbers re-measure marks.
  void CalcFootnotesCoords(TRVFootnoteRefList& references, int pageNo);
  // Once paginated: no page's footnotes start above its text and the separator.
  void AdjustFootnotesOnPages();
  // Once paginated: the endnotes follow the text from where it ended; the endnote pages beyond the text's.
  int FormatEndnotes();
  int EndnotePageCount() const;
  // A 0x808080 line above y: the text width, or a third of it at the reading side.
  void DrawNoteSeparatorAbove(int pageNo, int y, TCanvas& canvas, bool fullSize);
  int NotePageHeight();

 protected:
  // The printed document is drawn page by page on other canvases, never on the window.
  void paintEvent(QPaintEvent*) override {}
};

// The component through which a document is paginated and drawn page by page.
class TCustomRVPrint : public QObject {
 public:
  explicit TCustomRVPrint(QObject* owner = nullptr);
  ~TCustomRVPrint() override;

  std::unique_ptr<TCustomPrintableRV> rv;
  bool Ready = false;
  int StartAt = 0;
  int EndAt = 0;
  int FormattingID = 0;
  bool PreviewCorrection = true;
  int MinPrintedItemNo = 0;
  int MaxPrintedItemNo = -1;
  bool IgnorePageBreaks = false;
  // Supplies the picture of a control inserted into the document when it is printed (null prints nothing);
  // without it the control's own picture is printed.
  std::function<void(TCustomRVPrint* sender, QWidget* printMe, std::unique_ptr<TBitmap>& componentImage)>
      OnPrintComponent;

  TRVColorMode ColorMode() const { return rv->MainData().ColorMode; }
  void SetColorMode(TRVColorMode value) { rv->MainData().ColorMode = value; }
  bool TransparentBackground() const { return rv->MainData().Transparent; }
  void SetTransparentBackground(bool value) { rv->MainData().Transparent = value; }
  bool IsDestinationReady() const { return rv->MainData().FIsDestinationReady; }

  virtual void Clear();
  int PagesCount() const;
  // The pages that hold the printed item range (MinPrintedItemNo to MaxPrintedItemNo).
  int FirstPageNo() const;
  int LastPageNo() const;
  int GetPageNo(TCustomRVData* rvData, int itemNo, int offsetInItem) const;
  // Item and offset that begin a page; -1 values for a page beyond the last.
  void GetFirstItemOnPageEx(int pageNo, int& itemNo, int& offsetInItem, int& extraData) const;
  void GetFirstItemOnPage(int pageNo, int& itemNo, int& offsetInItem) const;
  bool IsComplexSoftPageBreak(int pageNo) const;
  void AssignComplexSoftPageBreakToItem(int pageNo, TCustomRVData* rvData) const;
  // A page (or the pages from one) in the component's own format with the control's colour, background
  // and layout; False when writing failed.
  bool SavePageAsRVF(QIODevice& stream, int pageNo) const;
  bool SaveFromPageAsRVF(QIODevice& stream, int firstPageNo) const;
  // The minimal unprintable margins of the device, in device pixels or converted to the screen's.
  void GetMinimalMargins(TRect& marginsRect, bool screenResolution) const;
  int Preview100PercentWidth() const;
  int Preview100PercentHeight() const;
  // Draws page pgNo scaled into pageRect of a screen canvas, over white, text measured at the device's
  // resolution; nothing without a style sheet.
  void DrawPreview(int pgNo, TCanvas& canvas, const QRect& pageRect);
  // The text area of page pageNo scaled into pageRect, with the canvas's pen and brush.
  void DrawMarginsRect(TCanvas& canvas, const QRect& pageRect, int pageNo);

 protected:
  // Made by descendants' constructors: the base has no printable control of its own.
  void SetPrintableRV(std::unique_ptr<TCustomPrintableRV> control);
};

// No printer exists here: asking for a printer device context answers none.
inline void* CreatePrinterDC() { return nullptr; }

}  // namespace tavrino::rv
