#pragma once
#include <vector>

#include "richtext/base/rvwingraphic.h"

namespace tavrino::rv {

// A graphic interface with fixed metrics for layout tests: every character (every UTF-16 code unit, every
// byte of 8-bit text) is CharWidth pixels wide (the capitals A to Z CapitalWidth when that is set) plus the
// canvas's character extra, every font Ascent + Descent high, whatever the canvas font. Text is drawn as one
// filled box per non-space character (its width - 1 wide, from the cell top to the baseline, in the font
// colour) and every text output is recorded. Everything else (lines, fills, transforms, clipping) is the real
// QPainter implementation.
class TRVFakeGraphicInterface : public TRVWinGraphicInterface {
 public:
  struct TTextCall {
    int X, Y;  // the reference point as given
    QString Text;
    uint32_t Options;
  };

  int CharWidth = 8;
  int CapitalWidth = 0;  // when positive, the width of the capitals A to Z instead of CharWidth
  int Ascent = 10;
  int Descent = 3;
  bool PlacementFails = false;  // GetCharacterPlacement answers 0
  bool NoOutlineMetrics = false;  // a font without outline metrics (GetOutlineTextMetrics answers 0)
  std::vector<TTextCall> TextCalls;

  int Height() const { return Ascent + Descent; }

  void TextOut_A(TCanvas& canvas, int x, int y, QByteArrayView str) override;
  void TextOut_W(TCanvas& canvas, int x, int y, QStringView str) override;
  void TextOut_(TCanvas& canvas, int x, int y, QStringView str) override;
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
  void GetTextExtentExPoint_A(TCanvas& canvas, QByteArrayView str, int maxExtent, int* pFit, int* pDX,
                              QSize& size) override;
  void GetTextExtentExPoint_W(TCanvas& canvas, QStringView str, int maxExtent, int* pFit, int* pDX,
                              QSize& size) override;
  uint32_t GetCharacterPlacement_A(TCanvas& canvas, QByteArrayView str, TGCPResults& results, bool ligate) override;
  uint32_t GetCharacterPlacement_W(TCanvas& canvas, QStringView str, TGCPResults& results, bool ligate) override;
  uint32_t GetOutlineTextMetrics(TCanvas& canvas, uint32_t size, TOutlineTextMetric* potm) override;
  bool GetTextMetrics(TCanvas& canvas, TTextMetric& tm) override;

 protected:
  // One character in its cell (its width - 1 by Ascent): a block in the font colour, so that pixels show
  // where text went; a picture meant for a person may draw the glyph instead.
  virtual void DrawGlyph(TCanvas& canvas, const QRect& cell, QChar ch);

 private:
  int Advance(TCanvas& canvas, QChar ch) const;
  int Width(TCanvas& canvas, QStringView text) const;
  void Output(TCanvas& canvas, int x, int y, uint32_t options, const QRect* rect, QStringView text, int count,
              const int* dx);
  void ExtentEx(TCanvas& canvas, QStringView text, int maxExtent, int* pFit, int* pDX, QSize& size);
  uint32_t Placement(TCanvas& canvas, QStringView text, TGCPResults& results);
};

}  // namespace tavrino::rv
