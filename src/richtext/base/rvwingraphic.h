/*
 * Puts the drawing, measuring and coordinate calls of a device context behind virtual overrides,
 * so that rich text code can paint through QPainter without naming it. The class adds no fields of
 * its own, so font, alignment and mapping have to be set on the same canvas before the drawing or
 * measuring that relies on them. Text comes as bytes in the _A methods and as UTF-16 in the
 * others; DecodeAnsiRun links the two by mapping bytes to code units and back.
 */
#pragma once
#include "richtext/base/rvgraphic.h"

namespace tavrino::rv {

// The graphic interface on QPainter, standing in for GDI: every canvas is a TCanvas whose logical
// coordinates, clipping, fonts and text alignment behave as a device context's.
class TRVWinGraphicInterface : public TRVGraphicInterface {
 public:
  void TextOut_A(TCanvas& canvas, int x, int y, QByteArrayView str) override;
  void TextOut_W(TCanvas& canvas, int x, int y, QStringView str) override;
  void TextOut_(TCanvas& canvas, int x, int y, QStringView str) override;
  // dx arrives without a length, so its size has to follow from str.
  void ExtTextOut_A(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QByteArrayView str,
                    const int* dx) override;
  void ExtTextOut_W(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                    const int* dx) override;
  void ExtTextOut_(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView str,
                   const int* dx) override;
  void DrawText(TCanvas& canvas, QStringView str, QRect& r, TAlignment alignment) override;
  void GetTextExtentPoint32_A(TCanvas& canvas, QByteArrayView str, QSize& size) override;
  void GetTextExtentPoint32_W(TCanvas& canvas, QStringView str, QSize& size) override;
  void GetTextExtentPoint32_(TCanvas& canvas, QStringView str, QSize& size) override;
  // Under GDI's rules pFit receives how many characters fit in maxExtent and pDX the running
  // widths: advances of 5, 7 and 6 give 5, 12 and 18, and a maxExtent of 13 fits two.
  void GetTextExtentExPoint_A(TCanvas& canvas, QByteArrayView str, int maxExtent, int* pFit, int* pDX,
                              QSize& size) override;
  void GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit, int* pDX,
                              QSize& size) override;
  uint32_t GetCharacterPlacement_A(TCanvas& canvas, QByteArrayView str, TGCPResults& results, bool ligate) override;
  uint32_t GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results, bool ligate) override;
  uint32_t GetOutlineTextMetrics(TCanvas& canvas, uint32_t size, TOutlineTextMetric* potm) override;
  bool GetTextMetrics(TCanvas& canvas, TTextMetric& tm) override;
  bool FontHasLigationGlyphs(TCanvas& canvas) override;
  void SetTextAlign(TCanvas& canvas, uint32_t flags) override;
  uint32_t GetTextAlign(TCanvas& canvas) override;
  int GetTextCharacterExtra(TCanvas& canvas) override;
  void SetTextCharacterExtra(TCanvas& canvas, int charExtra) override;
  void SetLogFont(TCanvas& canvas, const TLogFont& logFont) override;
  TFontHandle SetFontHandle(TCanvas& canvas, const TFontHandle& fontHandle) override;
  void SetDiagonalBrush(TCanvas& canvas, TColor backColor, TColor foreColor, int xOrg, int yOrg) override;
  // Ownership goes out with the returned pointer and comes back by value: the caller moves it into
  // the matching Destroy call and holds null afterwards.
  std::unique_ptr<TCanvas> CreateScreenCanvas() override;
  void DestroyScreenCanvas(std::unique_ptr<TCanvas> canvas) override;
  std::unique_ptr<TCanvas> CreateCompatibleCanvas(TCanvas& canvas) override;
  void DestroyCompatibleCanvas(std::unique_ptr<TCanvas> canvas) override;
  std::unique_ptr<TCanvas> CreatePrinterCanvas() override;
  void GetViewportExtEx(TCanvas& canvas, QSize& size) override;
  void GetViewportOrgEx(TCanvas& canvas, QPoint& point) override;
  void GetWindowExtEx(TCanvas& canvas, QSize& size) override;
  void GetWindowOrgEx(TCanvas& canvas, QPoint& point) override;
  // In device-context mapping, device = (logical - window origin) * viewport extent / window
  // extent + viewport origin. With extents 96 and 1440 and both origins 0, logical 720 lands on
  // 48.
  void SetViewportExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) override;
  void SetViewportOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) override;
  void SetWindowExtEx(TCanvas& canvas, int xExt, int yExt, QSize* previous) override;
  void SetWindowOrgEx(TCanvas& canvas, int x, int y, QPoint* previous) override;
  int GetMapMode(TCanvas& canvas) override;
  // GDI ignores extent changes in the fixed mapping modes, so the mode is set before the extents.
  int SetMapMode(TCanvas& canvas, int mode) override;
  bool SetGraphicsMode(TCanvas& canvas, bool advanced) override;
  bool IsAdvancedGraphicsMode(TCanvas& canvas) override;
  bool GetWorldTransform(TCanvas& canvas, TXForm& xform) override;
  // GDI accepts a world transform only in advanced graphics mode, so SetGraphicsMode comes first.
  bool SetWorldTransform(TCanvas& canvas, const TXForm& xform) override;
  bool ModifyWorldTransform(TCanvas& canvas, const TXForm& xform) override;
  void InvalidateRect(TRVInvalidateTarget* control, const QRect* rect) override;
  void IntersectClipRect(TCanvas& canvas, int x1, int y1, int x2, int y2) override;
  // The caller keeps rgn and rgnValid together and hands both to RestoreClipRgn.
  void IntersectClipRectEx(TCanvas& canvas, int x1, int y1, int x2, int y2, TRVRegion& rgn, bool& rgnValid) override;
  void RemoveClipRgn(TCanvas& canvas, TRVRegion& rgn, bool& rgnValid) override;
  void RestoreClipRgn(TCanvas& canvas, TRVRegion& rgn, bool rgnValid) override;
  int SaveCanvasState(TCanvas& canvas) override;
  void RestoreCanvasState(TCanvas& canvas, int state) override;
  void FillColorRect(TCanvas& canvas, const QRect& r, TColor color) override;
  void Polyline(TCanvas& canvas, std::span<const QPoint> points) override;
  void DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bmp) override;
  void StretchDrawBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) override;
  void PrintBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) override;
  void DrawImageList(TCanvas& canvas, const TCustomImageList& imageList, int index, int x, int y,
                     TColor blendColor) override;
  int GetDeviceCaps(TCanvas& canvas, int index) override;
};

// The 8-bit text of a canvas font's code page, split into characters: byte i belongs to code unit
// UnitOfByte[i] (a double-byte character gives one unit, a character outside the BMP two).
struct TAnsiRun {
  QString Text;
  // For an ASCII letter followed by a double-byte character, the three bytes give {0, 1, 1} here
  // and {0, 1} in FirstByteOfUnit.
  std::vector<int> UnitOfByte;
  // Test for -1 before using an entry as a byte index.
  std::vector<int> FirstByteOfUnit;  // -1 for the second unit of a pair
};
TAnsiRun DecodeAnsiRun(TRVCodePage codePage, QByteArrayView bytes);

// Theme entry points: visual themes are off here, so every one is absent and controls paint unthemed.
namespace RVXPTheme {
// A null function pointer must not be called, so callers test it first.
inline bool (*IsThemeActive)() = nullptr;
inline bool (*IsAppThemed)() = nullptr;
}  // namespace RVXPTheme

}  // namespace tavrino::rv
