#pragma once
#include <memory>

#include "richtext/base/rvgdi.h"
#include "richtext/base/rvtypes.h"
#include "richtext/layout/rvdrawlines.h"

namespace tavrino::rv {

class TCanvas;
class TRVFontInfoCache;

// The state of one formatting pass, handed to every step of line formatting and finishing. X is relative
// to the line's left edge, everything else absolute document pixels.
struct TRVLineFormattingState {
  int X = 0;
  int BaseLine = 0;
  int Descent = 0;  // below the baseline of the open line, then the pending space before the next one
  int Ascent = 0;
  bool NewLineFollows = true;  // the next line starts because an item starts one, not by wrapping
  int LineWidth = -1;
  int LineLeft = 0;
  int LineTop = 0;
  int Count = 0;  // where the next draw item goes
  int TextVOffset = 0;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  int CurTextStyle = -1;
  int MinLeft = 0, MaxRight = 0;  // the paragraph's edges, limits for floats
  int ParaFirstItem = -1;
  int ExactAbove = 0, ExactBelow = 0;
  int CharsOnLine = 0;
  int MaxLineChars = 0;
  bool NoLineYet = true;
  bool HasAbsAligned = false;
  bool HasFloats = false;
  int PendingTab = -1;
  TRVTabAlign PendingTabAlign = rvtaLeft;
  int PendingTabPos = 0;
  bool SpaceSkipped = false;
  TRVFontInfoCache* FontCache = nullptr;
  TCanvas* Canvas = nullptr;
  TTextMetric TextMetric;
  int EmptyLineHeight = 0;
  int HyphenWidth = 0;
  bool WordWrap = true;
  std::unique_ptr<TRVFloatingDrawItems> Floats;
  std::unique_ptr<TRVFloatingDrawItems> ClearIgnore;
  bool LineEmpty = true;
  bool MovedByFloats = false;
  bool Precision = false;  // measuring in the scaled precision space
  // Items with documents of their own (tables) lay them out again even at an unchanged width; and, while the
  // document is formatted again in place, their open cell editors too.
  bool NoCaching = false;
  bool Reformatting = false;
};

}  // namespace tavrino::rv
