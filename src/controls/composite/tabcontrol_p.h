/*
 * Holds the tabs, the property values and whatever must last from one event to the next. A mouse
 * press records a tab and a point, a long enough move with the left button down raises the drag
 * flag, and a drop or a cancel clears it. Hover tracking and drag scrolling run on two timers that
 * StartTimer makes on demand. Tab indexes are positions in the tab list, so they need a range
 * check before a tab is fetched with them.
 */
#pragma once
// The state of TRzCustomTabControl, shared by the files that implement it.
#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

#include "controls/base/imagelist.h"
#include "controls/composite/activetabclosebutton.h"
#include "controls/composite/tabclosebutton.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabdropindicator.h"
#include "controls/composite/tabmenubutton.h"
#include "controls/composite/tabregioncache.h"
#include "controls/composite/tabscroller.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

// Outline commands: 0 takes the frame colour as pen; the others carry (x, y).
enum TOutlineCommand : int { ocPen = 0, ocResetColor = 2, ocMove = 3, ocLine = 4, ocShadow30 = 5, ocShadow15 = 6 };

struct TRzCustomTabControl::Private {
  // The colour objects only store the owner here; they call it later, when a colour changes.
  explicit Private(TRzCustomTabControl* owner) : TabColors(owner), TextColors(owner) {}

  QImage FBuffer;
  bool FCalcNeeded = false;
  // True while the key handler assigns the index: its search has already asked CanChange, so the
  // question is not put twice.
  bool FChangingDone = false;
  std::vector<int> FCommands;
  bool FDoneTabIndexDefault = false;
  // Hit testing tries the current tab, then starts here and wraps round: with 5 tabs and a value
  // of 3 the order is 3, 4, 0, 1, 2. It stays 0 in an empty list, where it is no valid index.
  int FFirstInView = 0;
  int FFixedDimension = 0;
  std::vector<TCanvasFont> FHFonts;  // fonts to restore, innermost last
  int FHotTrackIndex = -1;
  bool FHotTracking = false;
  // The control's own hint. The tool tip is overwritten with tab hints during hover, and
  // EndHotTrack restores it from here.
  QString FOriginalHint;
  TRect FPrevDisplayRect{-1, -1, -1, -1};
  int FRowExtent = 1;
  QPointer<TRzTabScroller> FScroller;
  bool FScrollerNeeded = false;
  QPointer<TRzTabControlCloseButton> FCloseButton;
  QPointer<TRzActiveTabCloseButton> FActiveTabCloseButton;
  QPointer<TRzTabMenuButton> FMenuButton;
  TRzTabDataList FTabDataList;
  TRzTabRegionCache FTabRegionCache;
  TCanvasFont FTextFont;
  std::unique_ptr<TTimer> FHotTrackTimer;
  std::unique_ptr<TTimer> FScrollTimer;
  // Milliseconds: the first drag scroll comes after 400, and each tick then sets the interval to
  // 300.
  int FInitialDelay = 400, FDelay = 300;
  // The tab under the last press, even a disabled one, or -1; a drag starts only if it is enabled
  // and current.
  int FRawDragTabIndex = -1;
  // Must stay exactly as last drawn, since the arrow goes away only when the same rectangle is
  // toggled again.
  TRect FLastDragOverRect;
  int FLastMoveTabIndex = -1;
  bool FMoveTabIndicatorVisible = false;
  bool FShowCard = true;
  std::unique_ptr<TCanvas> FMeasure;
  TCanvas* FPaintCanvas = nullptr;  // the buffer's canvas while painting
  QImage FParentImage;              // the parent's picture under the control, for shadow lines
  // The control's window is the parent and may delete the indicator first; the guarded pointer
  // then turns null.
  QPointer<TRzTabDropIndicator> FDropIndicator;
  bool FDragging = false;
  QPoint FDragStart;
  std::vector<int> FShortcutIds;
  QString FShortcutKeys;  // the accelerators FShortcutIds hold, upper case
  std::vector<int> FRawLengths;  // along-row lengths of the tabs before cutting, by index

  TColor Color = clBtnFace;
  bool AlignTabs = false, AllowTabDragging = false;
  TColor BackgroundColor = clBtnFace;
  bool BoldCurrentTab = false;
  TColor ButtonColor = clBtnFace;
  bool UseColoredTabs = false;
  int CutCornerSize = 6;
  TColor DragIndicatorColor = 5263440;
  TColor FlatColor = clBtnShadow;
  int FlatColorAdjustment = 0;
  TRzHorizontalAlignment ImageAlignment = haCenter;
  int ImageMargin = 2;
  TRzImagePosition ImagePosition = ipLeft;
  TRzVerticalAlignment ImageAlignmentVertical = vaCenter;
  bool HotTrack = true;
  TColor HotTrackColor = 0x149BF0;
  TRzTabHotTrackColorSource HotTrackColorSource = htcsTabColor;
  TRzHotTrackColorType HotTrackColorType = htctActual;
  TRzTabHotTrackStyle HotTrackStyle = htsTab;
  QPointer<TCustomImageList> Images;
  int Margin = 0;
  bool MultiLine = false;
  bool ParentBackgroundColor = true;
  int RowIndent = 5, RowOverlap = 5;
  bool ShowCardFrame = true, ShowCloseButton = false, ShowCloseButtonOnActiveTab = false, ShowMenuButton = false;
  bool SortTabMenu = true, ShowFocusRect = true, ShowFullFrame = true, ShowShadow = true, SoftCorners = false;
  int TabOverlap = -1;
  TOrientation TextOrientation = orHorizontal;
  TRzTabColors TabColors;
  int TabHeight = 0;
  bool TabHints = false;
  int TabIndex = -1;
  TRzTabOrientation TabOrientation = toTop;
  TRzTabSequence TabSequence = tsStandard;
  TRzTabStyle TabStyle = tsSingleSlant;
  int TabWidth = 0;
  TRzTextColors TextColors;
  TRzHorizontalAlignment TextAlignment = haCenter;
  TRzVerticalAlignment TextAlignmentVertical = vaCenter;
  bool Transparent = false, UseGradients = true;

  bool Horizontal() const { return TabOrientation == toTop || TabOrientation == toBottom; }
  bool RoundOrSquare() const { return TabStyle == tsRoundCorners || TabStyle == tsSquareCorners; }
  bool VerticalText() const { return TextOrientation == orVertical; }
  bool Reverse() const { return TabSequence == tsReverse; }
  int TabCount() const { return FTabDataList.Count(); }
  // Does no range check; test with ValidIndex first, which also rejects -1.
  TRzTabData* Tab(int i) const { return FTabDataList.Item(i); }
  bool ValidIndex(int i) const { return i >= 0 && i < TabCount(); }
  // Goes by the Visible flag alone, not by scrolling; -1 when the list is empty or every tab is
  // hidden.
  int FirstVisible() const {
    for (int i = 0; i < TabCount(); ++i)
      if (Tab(i)->Visible) return i;
    return -1;
  }
  int LastVisible() const {
    for (int i = TabCount() - 1; i >= 0; --i)
      if (Tab(i)->Visible) return i;
    return -1;
  }
};

// (Re)starts a timer at an interval, making it on first use; timers are made stopped.
inline void StartTimer(std::unique_ptr<TTimer>& timer, int interval, std::function<void()> onTimer) {
  // The callback is taken only on the first call; later calls for the same timer keep the old one.
  if (!timer) {
    timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->OnTimer = std::move(onTimer);
  }
  // Stopping first makes the wait start afresh, and a scroll timer left at 300 by its tick goes
  // back to 400.
  timer->SetEnabled(false);
  timer->SetInterval(interval);
  timer->SetEnabled(true);
}

}  // namespace tavrino::rz
