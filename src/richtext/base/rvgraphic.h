#pragma once
#include <QByteArrayView>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringView>
#include <memory>
#include <span>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgdi.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

// Something whose area can be declared invalid, to be repainted without erasing (a viewer control).
class TRVInvalidateTarget {
 public:
  virtual ~TRVInvalidateTarget() = default;
  virtual void InvalidateRect(const QRect* rect) = 0;  // nullptr: the whole client area
};

// A saved clipping region; RestoreClipRgn consumes it.
using TRVRegion = std::unique_ptr<QRegion>;

// Every measuring and drawing request of the rich-text component goes through one of these, so that a
// different back end (a recorder, a fake with fixed metrics) can replace all output at once.
// Rectangles are QRects; a GDI rectangle (L, T, R, B) is QRect(L, T, R - L, B - T). The _A text
// flavour takes 8-bit text in the code page of the canvas font's charset.
class TRVGraphicInterface {
 public:
  virtual ~TRVGraphicInterface() = default;

  virtual void TextOut_A(TCanvas& canvas, int x, int y, QByteArrayView str) = 0;
  virtual void TextOut_W(TCanvas& canvas, int x, int y, QStringView str) = 0;
  virtual void TextOut_(TCanvas& canvas, int x, int y, QStringView str) = 0;
  virtual void ExtTextOut_A(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QByteArrayView str,
                            const int* dx) = 0;
  virtual void ExtTextOut_W(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                            const int* dx) = 0;
  virtual void ExtTextOut_(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                           const int* dx) = 0;
  // One line inside r, aligned, not clipped, without prefix processing.
  virtual void DrawText(TCanvas& canvas, QStringView str, QRect& r, TAlignment alignment) = 0;
  virtual void GetTextExtentPoint32_A(TCanvas& canvas, QByteArrayView str, QSize& size) = 0;
  virtual void GetTextExtentPoint32_W(TCanvas& canvas, QStringView str, QSize& size) = 0;
  virtual void GetTextExtentPoint32_(TCanvas& canvas, QStringView str, QSize& size) = 0;
  // How many characters fit into maxExtent (pFit) and the cumulative advance after each one (pDX, one per
  // character); either pointer may be null.
  virtual void GetTextExtentExPoint_A(TCanvas& canvas, QByteArrayView str, int maxExtent, int* pFit, int* pDX,
                                      QSize& size) = 0;
  virtual void GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit, int* pDX,
                                      QSize& size) = 0;
  // Width in the low and height in the high 16 bits; 0 on failure.
  virtual uint32_t GetCharacterPlacement_A(TCanvas& canvas, QByteArrayView str, TGCPResults& results,
                                           bool ligate) = 0;
  virtual uint32_t GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results,
                                           bool ligate) = 0;
  // With potm null, the size of the record; otherwise fills it and answers its size (0 on failure).
  virtual uint32_t GetOutlineTextMetrics(TCanvas& canvas, uint32_t size, TOutlineTextMetric* potm) = 0;
  virtual bool GetTextMetrics(TCanvas& canvas, TTextMetric& tm) = 0;
  virtual bool FontHasLigationGlyphs(TCanvas& canvas) = 0;
  virtual void SetTextAlign(TCanvas& canvas, uint32_t flags) = 0;
  virtual uint32_t GetTextAlign(TCanvas& canvas) = 0;
  virtual int GetTextCharacterExtra(TCanvas& canvas) = 0;
  virtual void SetTextCharacterExtra(TCanvas& canvas, int charExtra) = 0;
  virtual void SetLogFont(TCanvas& canvas, const TLogFont& logFont) = 0;
  virtual TFontHandle GetFontHandle(TCanvas& canvas);
  virtual TFontHandle SetFontHandle(TCanvas& canvas, const TFontHandle& fontHandle) = 0;
  virtual void SetDiagonalBrush(TCanvas& canvas, TColor backColor, TColor foreColor, int xOrg, int yOrg) = 0;
  virtual std::unique_ptr<TCanvas> CreateScreenCanvas() = 0;
  virtual void DestroyScreenCanvas(std::unique_ptr<TCanvas> canvas) = 0;
  virtual std::unique_ptr<TCanvas> CreateCompatibleCanvas(TCanvas& canvas) = 0;
  virtual void DestroyCompatibleCanvas(std::unique_ptr<TCanvas> canvas) = 0;
  virtual std::unique_ptr<TCanvas> CreatePrinterCanvas() = 0;  // null when there is no printer
  virtual void GetViewportExtEx(TCanvas& canvas, QSize& size) = 0;
  virtual void GetViewportOrgEx(TCanvas& canvas, QPoint& point) = 0;
  virtual void GetWindowExtEx(TCanvas& canvas, QSize& size) = 0;
  virtual void GetWindowOrgEx(TCanvas& canvas, QPoint& point) = 0;
  virtual void SetViewportExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) = 0;
  virtual void SetViewportOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) = 0;
  virtual void SetWindowExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) = 0;
  virtual void SetWindowOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) = 0;
  virtual int GetMapMode(TCanvas& canvas) = 0;
  virtual int SetMapMode(TCanvas& canvas, int mode) = 0;
  // Answers whether the canvas was in advanced mode; leaving it resets the world transform first.
  virtual bool SetGraphicsMode(TCanvas& canvas, bool advanced) = 0;
  virtual bool IsAdvancedGraphicsMode(TCanvas& canvas) = 0;
  virtual bool GetWorldTransform(TCanvas& canvas, TXForm& xform) = 0;
  virtual bool SetWorldTransform(TCanvas& canvas, const TXForm& xform) = 0;
  // xform is applied before the current transform.
  virtual bool ModifyWorldTransform(TCanvas& canvas, const TXForm& xform) = 0;
  virtual void InvalidateRect(TRVInvalidateTarget* control, const QRect* rect) = 0;
  virtual void IntersectClipRect(TCanvas& canvas, int x1, int y1, int x2, int y2) = 0;
  virtual void IntersectClipRectEx(TCanvas& canvas, int x1, int y1, int x2, int y2, TRVRegion& rgn,
                                   bool& rgnValid) = 0;
  virtual void RemoveClipRgn(TCanvas& canvas, TRVRegion& rgn, bool& rgnValid) = 0;
  virtual void RestoreClipRgn(TCanvas& canvas, TRVRegion& rgn, bool rgnValid) = 0;
  virtual int SaveCanvasState(TCanvas& canvas) = 0;
  virtual void RestoreCanvasState(TCanvas& canvas, int state) = 0;
  virtual void FillRect(TCanvas& canvas, const QRect& r);
  virtual void FillColorRect(TCanvas& canvas, const QRect& r, TColor color) = 0;
  virtual void Rectangle(TCanvas& canvas, int x1, int y1, int x2, int y2);
  virtual void Polyline(TCanvas& canvas, std::span<const QPoint> points) = 0;
  virtual void Polygon(TCanvas& canvas, std::span<const QPoint> points);
  virtual void DrawFocusRect(TCanvas& canvas, const QRect& r);
  virtual void MoveTo(TCanvas& canvas, int x, int y);
  virtual void LineTo(TCanvas& canvas, int x, int y);  // the end point is not drawn
  virtual void DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bmp) = 0;
  virtual void StretchDrawBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) = 0;
  virtual void DrawGraphic(TCanvas& canvas, int x, int y, const TGraphic& graphic);
  virtual void StretchDrawGraphic(TCanvas& canvas, const QRect& r, const TGraphic& graphic);
  virtual void PrintBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp);
  virtual void CopyRect(TCanvas& destCanvas, const QRect& dest, TCanvas& sourceCanvas, const QRect& source);
  virtual void DrawImageList(TCanvas& canvas, const TCustomImageList& imageList, int index, int x, int y,
                             TColor blendColor) = 0;
  virtual int GetDeviceCaps(TCanvas& canvas, int index) = 0;
  // LOGPIXELSX and LOGPIXELSY of a screen canvas, read from one kept for the asking: every layout asks, and
  // making a canvas (an image and its painter) each time costs more than laying out a small document.
  void GetScreenResolution(int& ppix, int& ppiy);

  int TextWidth(TCanvas& canvas, QStringView s);
  int TextHeight(TCanvas& canvas, QStringView s);
  void Ellipse(TCanvas& canvas, int x1, int y1, int x2, int y2);
  void Line(TCanvas& canvas, int x1, int y1, int x2, int y2);
  // The dotted caret at the drop position while dragging: a 2-pixel dash on every even row.
  void LineDragDropCaret(TCanvas& canvas, int x, int y1, int y2);
  // The guides while a table column (row) is resized: three 1-pixel dashes in every 8 pixels.
  void DrawTableResizeVLine(TCanvas& canvas, int x, int y1, int y2);
  void DrawTableResizeHLine(TCanvas& canvas, int x1, int x2, int y);
  // Shifts later drawing by (dx, dy), through the world transform in advanced mode, else the window origin.
  void MoveWindowOrgAdvanced(TCanvas& canvas, int dx, int dy);

 private:
  std::unique_ptr<TCanvas> FScreenForResolution;
};

}  // namespace tavrino::rv
