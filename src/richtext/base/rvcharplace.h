#pragma once
#include <vector>

#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TCanvas;
class TRVGraphicInterface;

// Character placement of item text (8-bit or UTF-16 by options) for right-to-left and complex scripts.

// carets[0..N]: the x offset of every caret position from the start of the run; all -1 when placement
// fails (the result is then false).
bool GetCharCaretOffsets(TCanvas& canvas, const TRVRawByteString& s, std::vector<int>& carets,
                         TRVGraphicInterface& gi, TRVItemOptions options);
// Left and right x of the characters from..from + count - 1 (from 1-based).
bool GetCharRangeBounds(TCanvas& canvas, const TRVRawByteString& s, int from, TRVGraphicInterface& gi, int& right,
                        int& left, TRVItemOptions options, int count);
// Shaped glyphs and their advances; both arrays get room for twice the characters.
bool GetGlyphPlacement(TCanvas& canvas, const TRVRawByteString& s, std::vector<int>& advances,
                       TRVGraphicInterface& gi, int& glyphCount, TRVItemOptions options, std::vector<char16_t>& glyphs);
// Draws characters fromIndex..toIndex (1-based) of s at (x, y) where they stand when the whole run is placed.
bool DrawTextWithPlacement(int x, int y, TRVGraphicInterface& gi, bool inPrecisionSpace, bool usePlacement,
                           TRVItemOptions options, int fromIndex, int toIndex, TCanvas& measureCanvas,
                           TCanvas& drawCanvas, const TRVRawByteString& s);

}  // namespace tavrino::rv
