/*
 * Holds the shared behaviour of items that fill a rectangle in a line: copying, unit conversion,
 * numbered properties, saving and reading in RVF, and painting. Numbered properties are the route
 * by which saved values return to the fields, so the setter, the getter, the count and the writer
 * must agree on the same set. Alignment is the exception in saving: it travels in the header tail
 * and not among the extra properties. Painting needs a style from the data, because it supplies
 * the graphic interface, the pixel conversions and the selection colours.
 */
#include "richtext/document/rvrectitem.h"

#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVRectItemInfo::Assign(const TCustomRVItemInfo& source) {
  // A source of another kind still passes on what the base class copies, while the rectangle's own
  // fields stay as they were.
  if (const auto* rect = dynamic_cast<const TRVRectItemInfo*>(&source)) {
    FMinHeightOnPage = rect->FMinHeightOnPage;
    VAlign = rect->VAlign;
    VShift = rect->VShift;
    VShiftAbs = rect->VShiftAbs;
    Spacing = rect->Spacing;
    BorderWidth = rect->BorderWidth;
    BorderColor = rect->BorderColor;
    BackgroundColor = rect->BackgroundColor;
    OuterVSpacing = rect->OuterVSpacing;
    OuterHSpacing = rect->OuterHSpacing;
  }
  TRVSimpleRectItemInfo::Assign(source);
}

void TRVRectItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVSimpleRectItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  if (!rvStyle) return;
  for (TRVStyleLength* length : {&Spacing, &BorderWidth, &OuterHSpacing, &OuterVSpacing})
    *length = rvStyle->GetAsDifferentUnits(*length, newUnits);
  // A percentage has no unit, so only an absolute shift is converted.
  if (VShiftAbs) VShift = rvStyle->GetAsDifferentUnits(VShift, newUnits);
}

// Lengths are raised to at least 0, but VShift keeps its sign. Properties not handled here go to
// the base class, whose answer tells whether the property was accepted.
bool TRVRectItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  switch (prop) {
    case rvepVShift: VShift = value; return true;
    case rvepVShiftAbs: VShiftAbs = value != 0; return true;
    case rvepSpacing: Spacing = std::max(value, 0); return true;
    case rvepBorderWidth: BorderWidth = std::max(value, 0); return true;
    case rvepOuterHSpacing: OuterHSpacing = std::max(value, 0); return true;
    case rvepOuterVSpacing: OuterVSpacing = std::max(value, 0); return true;
    case rvepColor: BackgroundColor = value; return true;
    case rvepBorderColor: BorderColor = value; return true;
    case rvepVAlign: {
      // Only the low byte counts; a value beyond the alignments is the baseline.
      const int v = value & 0xFF;
      // For example 0x105 gives 5, which is rvvaLeft, while 9 gives rvvaBaseline.
      VAlign = v <= rvvaRight ? TRVVAlign(v) : rvvaBaseline;
      return true;
    }
    default: return TRVSimpleRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TRVRectItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  switch (prop) {
    case rvepVShift: value = VShift; return true;
    case rvepVShiftAbs: value = VShiftAbs ? 1 : 0; return true;
    case rvepSpacing: value = Spacing; return true;
    case rvepBorderWidth: value = BorderWidth; return true;
    case rvepOuterHSpacing: value = OuterHSpacing; return true;
    case rvepOuterVSpacing: value = OuterVSpacing; return true;
    case rvepColor: value = BackgroundColor; return true;
    case rvepBorderColor: value = BorderColor; return true;
    case rvepVAlign: value = VAlign; return true;
    default: return TRVSimpleRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

// Each term adds 1 under the same condition that SaveRVFExtraProperties uses to write that
// property. The number goes into the record's header, so a condition changed in one place must
// change in the other.
int TRVRectItemInfo::GetRVFExtraPropertyCount() const {
  return TRVSimpleRectItemInfo::GetRVFExtraPropertyCount() + (VShift != 0) + VShiftAbs + (Spacing != 1) +
         (BorderWidth != 0) + (BorderColor != 0) + (BackgroundColor != clNone) + (OuterHSpacing != 0) +
         (OuterVSpacing != 0);
}

void TRVRectItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVSimpleRectItemInfo::SaveRVFExtraProperties(stream);
  if (VShift != 0) WriteRVFExtraIntProperty(stream, rvepVShift, VShift);
  if (VShiftAbs) WriteRVFExtraIntProperty(stream, rvepVShiftAbs, 1);
  // The default is 1, not 0, so a spacing of 0 has to be written or it would come back as 1.
  if (Spacing != 1) WriteRVFExtraIntProperty(stream, rvepSpacing, Spacing);
  if (BorderWidth != 0) WriteRVFExtraIntProperty(stream, rvepBorderWidth, BorderWidth);
  if (BorderColor != 0) WriteRVFExtraIntProperty(stream, rvepBorderColor, BorderColor);
  if (BackgroundColor != clNone) WriteRVFExtraIntProperty(stream, rvepColor, BackgroundColor);
  if (OuterHSpacing != 0) WriteRVFExtraIntProperty(stream, rvepOuterHSpacing, OuterHSpacing);
  if (OuterVSpacing != 0) WriteRVFExtraIntProperty(stream, rvepOuterVSpacing, OuterVSpacing);
}

QByteArray TRVRectItemInfo::SaveRVFHeaderTail(TCustomRVData*) const { return IntToStrA(VAlign); }

int TRVRectItemInfo::WriteRVFBodyRecordStart(QIODevice& stream, TCustomRVData* rvData, int paraNo,
                                             const QByteArray& name, TRVFOption bodyOption,
                                             bool forceSameAsPrev) const {
  const TRVFOptions options = rvData->GetRVFOptions();
  const int mode = !(options & bodyOption) ? 1 : (options & rvfoSaveBinary) ? 2 : 0;
  const int extra = GetRVFExtraPropertyCount();
  // With two extra properties the header announces 3 when there is no body, for the name and the
  // properties, and 5 when a body follows. In modes 0 and 2 the caller still has to write the
  // extra properties and the body.
  WriteRVFHeader(stream, rvData, extra + (mode == 1 ? 1 : 3), paraNo, mode, forceSameAsPrev);
  WriteLineToStream(stream, name);
  if (mode == 1) SaveRVFExtraProperties(stream);
  return mode;
}

bool TRVRectItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData*, bool, bool&) {
  if (AtRVFLineEnd(p)) {
    VAlign = rvvaBaseline;
    return true;
  }
  int32_t v = 0;
  // On a failed parse VAlign keeps its former value.
  if (!ParseRVFInteger(p, v)) return false;
  // A number beyond the alignments stands for none of them.
  VAlign = v >= rvvaBaseline && v <= rvvaRight ? TRVVAlign(v) : rvvaBaseline;
  return true;
}

void TRVRectItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                            TCustomRVData* rvData) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  const int w = dli.ObjectWidth(), h = dli.ObjectHeight();
  const int hs = style->GetAsPixels(OuterHSpacing), vs = style->GetAsPixels(OuterVSpacing);
  TColor color = clNone;
  int s = 0;
  if (state & rvidsSelected) {
    color = (state & rvidsControlFocused) ? style->SelColor : style->InactiveSelColor;
    s = 1;
  }
  // Also reached when the selection colour itself is clNone; the item's own background is then
  // filled, still enlarged by s.
  if (color == clNone) color = BackgroundColor;
  if (color != clNone) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color;
    // The fill leaves out the outer spacing and grows by s on each side. With x 10, w 50, hs 3 and
    // s 1 it starts at 12 and is 46 wide, against 13 and 44 when not selected.
    gi.FillRect(canvas, QRect(x + hs - s, y + vs - s, w + 2 * s - 2 * hs, h + 2 * s - 2 * vs));
  }
  if (BorderWidth > 0 && BorderColor != clNone) {
    canvas.Pen.Width = style->GetAsPixels(BorderWidth);
    canvas.Pen.Color = BorderColor;
    // An inside frame keeps a thick border within the rectangle, so it does not spread into the
    // outer spacing.
    canvas.Pen.Style = psInsideFrame;
    canvas.Brush.Style = bsClear;
    gi.Rectangle(canvas, x + hs, y + vs, x + w - hs, y + h - vs);
    // The pen goes back to a plain thin line, so that later drawing on this canvas does not
    // inherit the border's pen.
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
  }
  if ((state & rvidsCurrent) && style->CurrentItemColor != clNone) {
    canvas.Pen.Width = 1;
    canvas.Pen.Color = style->CurrentItemColor;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsClear;
    // Drawn one pixel outside the whole item, outer spacing included, so the frame does not cover
    // the border.
    gi.Rectangle(canvas, x - 1, y - 1, x + w + 1, y + h + 1);
  }
  // The line takes the colour of text style 0, hence the check that the list has one.
  if (Hidden && style->TextStyles().Count() > 0)
    DrawHiddenTextLine(canvas, style->TextStyles().GetItem(0)->Color, x, x + w, y + h + 1, gi);
}

}  // namespace tavrino::rv
