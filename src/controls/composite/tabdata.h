#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/base/controlerrors.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino::rz {

class TRzCustomTabControl;

// Every failure of the tab and page controls.
class ERzTabControlError : public EControlError {
 public:
  using EControlError::EControlError;
};

enum TRzTabStyle : uint8_t { tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners, tsBackSlant, tsSquareCorners };
enum TRzTabSequence : uint8_t { tsStandard, tsReverse };
enum TRzTabOrientation : uint8_t { toTop, toLeft, toBottom, toRight };
enum TRzImagePosition : uint8_t { ipLeft, ipTop, ipRight, ipBottom, ipBack, ipStretch };
enum TRzHorizontalAlignment : uint8_t { haLeft, haCenter, haRight };
enum TRzVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
// The text style asked of OnGetTextColor.
enum TRzTextStyle : uint8_t { tsHotTrack, tsSelected, tsUnselected, tsDisabled };
enum TRzTabHotTrackStyle : uint8_t { htsTab, htsText, htsTabBar };
enum TRzTabHotTrackColorSource : uint8_t { htcsTabColor, htcsHotTrackColorProp };
enum TRzTabScrollerBtn : uint8_t { sbDownLeft, sbUpRight };

// One tab: its caption (lines separated by CR LF, one "&" accelerator), colour, images, hint and the
// rectangle and row the layout gives it.
struct TRzTabData {
  QString Caption;
  TColor Color = clBtnFace;
  int DisabledIndex = -1;
  bool Enabled = true;
  QString Hint;
  int ImageIndex = -1;
  TRect RawRect;  // layout coordinates, written by the layout
  bool Visible = true;
  int Row = 0;  // row 0 lies next to the card

  // Copies what describes the tab, not where the layout put it.
  void Assign(const TRzTabData& source);
};

// The tabs of a control; owns them.
class TRzTabDataList {
 public:
  TRzTabData* Add();
  TRzTabData* Add(const QString& caption);
  TRzTabData* Insert(int index);
  void Delete(int index);
  // Answers the former index, -1 when the tab is not in the list.
  int Remove(TRzTabData* item);
  void Clear();
  // Moves without freeing; nothing when the indexes are equal.
  void Move(int curIndex, int newIndex);
  void Replace(int index, std::unique_ptr<TRzTabData> item);
  int IndexOf(const TRzTabData* item) const;
  TRzTabData* First() const { return Items.empty() ? nullptr : Items.front().get(); }
  TRzTabData* Last() const { return Items.empty() ? nullptr : Items.back().get(); }
  virtual int Count() const { return static_cast<int>(Items.size()); }
  virtual TRzTabData* Item(int index) const { return Items[size_t(index)].get(); }
  TRzTabData* operator[](int index) const { return Item(index); }
  // Clears the list and appends a copy of every tab of Source.
  void Assign(const TRzTabDataList& source);
  // Counts the changes of the list's membership and order, so a caller sees whether a handler changed it.
  uint32_t Generation() const { return FGeneration; }
  virtual ~TRzTabDataList() = default;

 private:
  std::vector<std::unique_ptr<TRzTabData>> Items;
  uint32_t FGeneration = 0;
};

// The tab faces: the bar of the current tab with htsTabBar, and the gradient of unselected tabs.
class TRzTabColors {
 public:
  explicit TRzTabColors(TRzCustomTabControl* owner) : FTabControl(owner) {}
  TColor HighlightBar() const { return FHighlightBar; }
  virtual void SetHighlightBar(TColor value);
  TColor Shadow() const { return FShadow; }
  virtual void SetShadow(TColor value);
  TColor Unselected() const { return FUnselected; }
  virtual void SetUnselected(TColor value);
  virtual ~TRzTabColors() = default;
  void Assign(const TRzTabColors& source);

 private:
  TRzCustomTabControl* FTabControl;
  TColor FHighlightBar = clHighlight, FShadow = clBtnFace, FUnselected = clWindow;
};

class TRzTextColors {
 public:
  explicit TRzTextColors(TRzCustomTabControl* owner) : FTabControl(owner) {}
  TColor Disabled() const { return FDisabled; }
  virtual void SetDisabled(TColor value);
  TColor Selected() const { return FSelected; }
  virtual void SetSelected(TColor value);
  TColor Unselected() const { return FUnselected; }
  virtual void SetUnselected(TColor value);
  virtual ~TRzTextColors() = default;
  void Assign(const TRzTextColors& source);

 private:
  TRzCustomTabControl* FTabControl;
  TColor FDisabled = clGrayText, FSelected = clBtnText, FUnselected = clBtnText;
};

}  // namespace tavrino::rz
