/*
 * Declares the values that describe the frame and the fill of a paragraph, with the operations on
 * them. Border and background both contain per-side offsets, and the border adds per-side
 * visibility flags. Lengths stay in style units until drawing, when the TRVStyle passed in
 * converts them to pixels. For a background the caller first enlarges its rectangle with
 * PrepareDraw or PrepareDrawSaD and then calls Draw, while a border enlarges its own copy.
 */
#pragma once
#include <QRect>
#include <QString>

#include "platform/base/colors.h"
#include "platform/system/inifile.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

// A forward declaration is enough, since TRVStyle is used here only by pointer and reference.
class TRVStyle;

// Four lengths, one per side: border and background offsets.
class TRVRect {
 public:
  TRVStyleLength Left = 0, Top = 0, Right = 0, Bottom = 0;

  void Assign(const TRVRect& source) { *this = source; }
  void AssignValidProperties(const TRVRect& source, bool valL, bool valT, bool valR, bool valB);
  void SetAll(TRVStyleLength value) { Left = Top = Right = Bottom = value; }
  // Grows rect by the sides converted to pixels (or to device pixels with sad).
  void InflateRect(QRect& rect, const TRVStyle& rvStyle) const;
  void InflateRectSaD(QRect& rect, const TRVStyle& rvStyle, const TRVScreenAndDevice& sad) const;
  // The four values unconverted, as left/top/right/bottom of rect.
  void AssignToRect(QRect& rect) const;
  // Can be called for several offset sets in turn to collect the largest value per side in rect.
  void AssignToRectIfGreater(QRect& rect) const;
  bool IsEqual(const TRVRect& value) const;
  bool IsAllEqual(TRVStyleLength value) const;
  bool IsEqualEx(const TRVRect& value, bool ignoreL, bool ignoreT, bool ignoreR, bool ignoreB) const;
  void ConvertToDifferentUnits(const TRVStyle* rvStyle, TRVStyleUnits newUnits);
  // The weight goes into the score of a single side, whereas wht divides the total.
  int SimilarityValue(const TRVRect& value, int weight, int wht) const;
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs, bool l, bool t, bool r, bool b) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
};

// Four flags: the visible sides of a border.
class TRVBooleanRect {
 public:
  // The constructor body runs after the member initialisers, so TRVBooleanRect(false) ends with
  // four false flags. The explicit keyword stops a plain bool from turning into four flags by
  // accident.
  explicit TRVBooleanRect(bool defValue = true) { SetAll(defValue); }
  bool Left = true, Top = true, Right = true, Bottom = true;

  void Assign(const TRVBooleanRect& source) { *this = source; }
  void SetAll(bool value) { Left = Top = Right = Bottom = value; }
  void SetValues(bool aLeft, bool aTop, bool aRight, bool aBottom);
  void AssignValidProperties(const TRVBooleanRect& source, bool valL, bool valT, bool valR, bool valB);
  bool IsEqual(const TRVBooleanRect& value) const;
  bool IsEqual2(bool aLeft, bool aTop, bool aRight, bool aBottom) const;
  bool IsAllEqual(bool value) const;
  bool IsEqualEx(const TRVBooleanRect& value, bool ignoreL, bool ignoreT, bool ignoreR, bool ignoreB) const;
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs, bool l, bool t, bool r, bool b) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
};

// A default border draws nothing because its style is rvbNone. Its width, colour and visible sides
// are already usable, so setting Style is enough to make it appear.
class TRVBorder {
 public:
  TRVBorder() = default;
  TRVBorder(const TRVBorder&) = default;
  TRVBorder& operator=(const TRVBorder&) = default;
  TColor Color = clWindowText;
  TRVBorderStyle Style = rvbNone;
  TRVStyleLength Width = 1;          // one line
  TRVStyleLength InternalWidth = 1;  // the gap between the lines of a multi-line border
  TRVBooleanRect VisibleBorders;
  TRVRect BorderOffsets;  // distance outside the paragraph rectangle

  // Copies a fresh object over this one, so the defaults are stated only once, in the member
  // initialisers.
  void Reset() { *this = TRVBorder(); }
  void Assign(const TRVBorder& source) { *this = source; }
  bool IsEqual(const TRVBorder& value) const;
  bool IsEqual_Para(const TRVBorder& value, TRVParaInfoProperties ignoreList) const;
  void AssignValidProperties(const TRVBorder& source, TRVParaInfoProperties validProperties);
  TRVStyleLength GetTotalWidth() const;
  // Drawn at all: a style and a colour.
  bool IsDrawn() const { return Style != rvbNone && Color != clNone; }
  // Converts the offsets as well as both widths; the other members have no unit.
  void ConvertToDifferentUnits(const TRVStyle* rvStyle, TRVStyleUnits newUnits);
  int SimilarityValue(const TRVBorder& value, int wht) const;
  // Lines around the paragraph rectangle rect, in pixels or (SaD) in device pixels.
  void Draw(QRect rect, TCanvas& canvas, const TRVStyle& rvStyle, TRVGraphicInterface& gi) const;
  void DrawSaD(QRect rect, TCanvas& canvas, const TRVStyle& rvStyle, const TRVScreenAndDevice& sad,
               TRVColorMode colorMode, TRVGraphicInterface& gi) const;
  // The pattern fs must contain %s where the property name goes. Properties outside the given set
  // are not written.
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs, TRVParaInfoProperties properties) const;
  // Takes no property set: a property whose key is missing goes back to its default.
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
};

// With Color at clNone nothing is filled, but the offsets still take effect in PrepareDraw, which
// does not look at the colour.
class TRVBackgroundRect {
 public:
  TRVRect BorderOffsets;
  TColor Color = clNone;

  void Reset() { *this = TRVBackgroundRect(); }
  void Assign(const TRVBackgroundRect& source) { *this = source; }
  // Changes the caller's rectangle, so it belongs once before a drawing: a second call would add
  // the offsets again.
  void PrepareDraw(QRect& rect, const TRVStyle& rvStyle) const { BorderOffsets.InflateRect(rect, rvStyle); }
  void PrepareDrawSaD(QRect& rect, const TRVStyle& rvStyle, const TRVScreenAndDevice& sad) const {
    BorderOffsets.InflateRectSaD(rect, rvStyle, sad);
  }
  // Fills rect, already inflated by PrepareDraw, with its right and bottom edges one pixel further out.
  void Draw(const QRect& rect, TCanvas& canvas, bool printing, TRVColorMode colorMode, TRVGraphicInterface& gi) const;
  bool IsEqual(const TRVBackgroundRect& value) const;
  bool IsEqual_Para(const TRVBackgroundRect& value, TRVParaInfoProperties ignoreList) const;
  void AssignValidProperties(const TRVBackgroundRect& source, TRVParaInfoProperties validProperties);
  int SimilarityValue(const TRVBackgroundRect& value, int wht) const;
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs, TRVParaInfoProperties properties) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
};

}  // namespace tavrino::rv
