/*
 * Paints the document of a cell editor, turning the canvas first when the cell is rotated. An
 * upright document, one the table paints itself, or one without a style goes straight to the
 * inherited painting.
 */
#include "richtext/base/rvgraphic.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtinplace.h"

namespace tavrino::rv {

void TRVTableInplaceRVData::PaintTo(TCanvas& canvas, QRect clipRect, bool strictTop, bool strictBottom,
                                    bool inplaceOnMainCanvas, bool printMode, bool useWordPainters, int extraXOffs,
                                    int extraYOffs, int minItemNo, int maxItemNo, const TRVPaintItemPart* minItemPart,
                                    const TRVPaintItemPart* maxItemPart) {
  TRVStyle* style = GetRVStyle();
  if (DrawOnParentMode || GetRealRotation(false) == rvrotNone || !style) {
    TRVEditRVData::PaintTo(canvas, clipRect, strictTop, strictBottom, inplaceOnMainCanvas, printMode,
                           useWordPainters, extraXOffs, extraYOffs, minItemNo, maxItemNo, minItemPart, maxItemPart);
    return;
  }
  // A turned document is painted whole, from the control's corner: the canvas origin standing at the clip's
  // corner is taken back after the turn.
  TRVGraphicInterface& gi = style->GraphicInterface();
  const bool wasAdvanced = gi.SetGraphicsMode(canvas, true);
  TXForm saved;
  if (wasAdvanced) gi.GetWorldTransform(canvas, saved);
  const bool clipped = !clipRect.isNull() && !clipRect.isEmpty();
  // The translation takes back the clip's corner: a clip starting at (30, 12) gives (-30, -12),
  // and a null or empty clip gives no shift.
  const TXForm back{1, 0, 0, 1, clipped ? -float(clipRect.left()) : 0.f, clipped ? -float(clipRect.top()) : 0.f};
  gi.ModifyWorldTransform(canvas, back);
  TRVStoreDocTransform turn;
  // Undoes the steps in reverse order on every way out, exceptions included: first the turn, then
  // the world transform found on entry. A canvas that was not in the advanced mode has no saved
  // transform, so it only goes back to the plain mode.
  struct Restore {
    TRVTableInplaceRVData& data;
    TRVGraphicInterface& gi;
    TCanvas& canvas;
    TRVStoreDocTransform& turn;
    bool wasAdvanced;
    TXForm saved;
    ~Restore() {
      data.RestoreTransform(canvas, turn);
      if (wasAdvanced)
        gi.SetWorldTransform(canvas, saved);
      else
        gi.SetGraphicsMode(canvas, false);
    }
  } restore{*this, gi, canvas, turn, wasAdvanced, saved};
  PrepareTransform(canvas, turn, 0, 0, rvtrbRoot, -1);
  TRVEditRVData::PaintTo(canvas, clipRect, strictTop, strictBottom, inplaceOnMainCanvas, printMode, useWordPainters,
                         extraXOffs, extraYOffs, minItemNo, maxItemNo, minItemPart, maxItemPart);
}

}  // namespace tavrino::rv
