#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/gdi.h"

namespace tavrino {

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : uint8_t { pmCopy, pmNot, pmXor, pmNotXor };
enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// The font of a canvas. Height is in device pixels as GDI has it: negative for the character height,
// positive for the cell height; Size (points) goes through PixelsPerInch.
struct TCanvasFont {
  QString Name = QStringLiteral("Tahoma");
  int Height = -11;
  TColor Color = clWindowText;
  int Charset = DEFAULT_CHARSET;
  TFontStyles Style = 0;
  int PixelsPerInch = 96;
  int Width = 0;       // average character width, 0 for the natural one
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Weight = 0;      // 0: from fsBold

  int Size() const;
  void SetSize(int points);
  void Assign(const TFont& font);
  TFont ToFont() const;
  QFont ToQFont() const;
  bool operator==(const TCanvasFont&) const = default;
};

using TFontHandle = std::shared_ptr<const TCanvasFont>;

// The device-context state that SaveDC keeps.
struct TDCState {
  int MapMode = MM_TEXT;
  QPoint WindowOrg, ViewportOrg;
  QSize WindowExt{1, 1}, ViewportExt{1, 1};
  bool Advanced = false;
  TXForm World;
  std::optional<QRegion> Clip;  // device pixels; none = no clipping region
  uint32_t TextAlign = TA_LEFT | TA_TOP;
  int CharExtra = 0;
  TColor BkColor = clWhite;
  QPoint BrushOrg;
};

// A drawing target shaped after a GDI device context on a QPainter: logical coordinates go through the
// world transform and the window-to-viewport mapping; lines leave out their end pixel; text is never
// antialiased. Images and widgets count as 96 dpi, printers use their own resolution.
class TCanvas {
 public:
  explicit TCanvas(QPaintDevice* device);
  // Paints through a painter someone else began (a widget's paint event).
  explicit TCanvas(QPainter* painter);
  // A canvas on its own 1x1 image, for measuring.
  static std::unique_ptr<TCanvas> CreateMeasuringCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas();

  // Call Prepare() before drawing on the painter directly, so that transform and clipping apply.
  QPainter& Painter() { return *FPainter; }
  QPaintDevice* Device() const { return FDevice; }
  int DpiX() const { return FDpiX; }
  int DpiY() const { return FDpiY; }
  bool IsPrinter() const { return FPrinter; }
  // A measuring canvas standing in for another device takes that device's resolution.
  void SetResolution(int dpiX, int dpiY) {
    FDpiX = dpiX;
    FDpiY = dpiY;
  }

  TCanvasFont Font;
  TPen Pen;
  TBrush Brush;
  QPoint PenPos;
  TDCState State;
  // Text in the font's colour alone, whatever the font: for bitmaps whose dots become LED dots, where a
  // glyph of a colour font (an emoji the fallback found) would come out in its own, smoothed colours.
  bool OneColourText = false;

  int SaveDC();
  bool RestoreDC(int savedDC);  // a positive level, or -1 for the latest

  QTransform PageTransform() const;  // window -> viewport
  QTransform Transform() const;      // logical -> device
  QPoint LogicalToDevice(QPoint p) const;
  QRegion LogicalToDevice(const QRect& r) const;

  // Raster operations on the canvas's own pen, brush and font (the class library's canvas).
  void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
  void LineTo(int x, int y);
  void Polyline(std::span<const QPoint> points);
  void Polygon(std::span<const QPoint> points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void FillRect(const QRect& r);  // with the brush, right and bottom excluded
  void FillRect(const QRect& r, TColor color);
  void SetPixel(int x, int y, TColor color) { FillRect(QRect(x, y, 1, 1), color); }
  void DrawFocusRect(const QRect& r);
  void DrawImage(const QRect& dest, const QImage& image, bool smooth = false);
  void CopyRect(const QRect& dest, TCanvas& source, const QRect& sourceRect);
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text) { return TextExtent(text).width(); }
  int TextHeight(const QString& text) { return TextExtent(text).height(); }
  QSize TextExtent(const QString& text);

  // The system's DrawText on this canvas: "&" accelerators, line and word breaks, tabs, the three
  // ellipses, alignment and DT_CALCRECT. Returns the height of the text; Rect changes only for DT_CALCRECT.
  int DrawText(const QString& text, QRect& rect, uint32_t flags);

  // Text core shared by the graphic interface. Advances are per code unit (0 for the second half of a
  // surrogate pair and for combining marks), with the character extra included.
  void ExtTextOut(int x, int y, uint32_t options, const QRect* rect, QStringView text, const int* dx);
  std::vector<int> CharAdvances(QStringView text);
  const QFontMetrics& Metrics();
  const QFont& CurrentQFont();
  void GetTextMetrics(TTextMetric& tm);

  // The effective text and fill background: a hatch keeps its own background colour, otherwise the brush's.
  TColor BackgroundColor() const;
  bool BackgroundOpaque() const { return Brush.Style != bsClear; }

  // Applies transform, clip and pen mode to the painter before a primitive.
  void Prepare();

 protected:
  // A canvas on its own 1x1 image, for the measuring canvases of derived canvases.
  struct OwnImageTag {};
  explicit TCanvas(OwnImageTag);

 private:
  void Init();
  void PlotLine(QPoint from, QPoint to);  // device space, end pixel excluded
  QBrush ToQBrush() const;
  void SyncFont();

  QPaintDevice* FDevice = nullptr;
  QPainter* FPainter = nullptr;
  std::unique_ptr<QPainter> FOwnPainter;
  std::unique_ptr<QImage> FOwnImage;
  int FDpiX = 96, FDpiY = 96;
  bool FPrinter = false;
  QTransform FBaseTransform;  // what a borrowed painter had already (a widget's offset)
  std::vector<TDCState> FSaved;
  int FStyleStep = 0;  // position in the dash pattern, carried from segment to segment

  std::optional<TCanvasFont> FCachedFont;
  QFont FQFont;
  // Chinese, Japanese and Korean glyphs drawn unhinted: without smoothing, full hinting of those faces at
  // form sizes drops whole strokes. Their advances still come from the hinted font.
  QFont FQFontWide;
  std::optional<QFontMetrics> FMetrics;
  QHash<char32_t, int> FAdvances;
};

// Draws text in Colour alone and without smoothing, whatever the fonts: Draw paints the text with the
// painter it is given, which has Target's transform, font, hints and layout direction, and the text's dots
// become Colour where their coverage is at least half. Bounds (Target's device pixels) holds every dot the
// text may touch. Target's clip applies.
void DrawOneColourText(QPainter& Target, const QColor& Colour, QRect Bounds,
                       const std::function<void(QPainter& Painter)>& Draw);

}  // namespace tavrino
