#pragma once
#include <array>
#include <memory>
#include <unordered_map>

#include "skin/controls/skinpanel.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::skin {

class TbsDataSkinButtonControl;

// A skinned panel holding tool buttons and other controls in one row. It keeps its children vertically
// centred, hands its image lists, flat style and skin to the speed buttons on it, and, when the row is
// wider than the bar, shows two arrows in 12-pixel margins at its ends that scroll the row sideways.
// The margins lie outside the client area: a child at client x 0 stands right of the left arrow.
class TbsSkinToolBar : public TbsSkinPanel {
  Q_OBJECT
 public:
  explicit TbsSkinToolBar(QWidget* AParent = nullptr);
  ~TbsSkinToolBar() override;

  bool CanScroll() const { return FCanScroll; }
  void SetCanScroll(bool Value);
  // Scroll while the mouse rests on an arrow.
  bool HotScroll = false;
  // Pixels per step; 0 is one client width. Negative values are ignored.
  int ScrollOffset() const { return FScrollOffset; }
  void SetScrollOffset(int Value);
  int ScrollTimerInterval() const { return FScrollTimerInterval; }
  void SetScrollTimerInterval(int Value);
  bool AdjustControls() const { return FAdjustControls; }
  void SetAdjustControls(bool Value) { FAdjustControls = Value; }
  int WidthWithCaptions = 0, WidthWithoutCaptions = 0;
  bool AutoShowHideCaptions = false;
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  rz::TCustomImageList* Images() const;
  void SetImages(rz::TCustomImageList* Value);
  rz::TCustomImageList* HotImages() const;
  void SetHotImages(rz::TCustomImageList* Value);
  rz::TCustomImageList* DisabledImages() const;
  void SetDisabledImages(rz::TCustomImageList* Value);

  struct TbsToolBarScrollButton {
    TRect R;  // in the bar's coordinates
    bool MouseIn = false, Down = false, Visible = false;
  };
  std::array<TbsToolBarScrollButton, 2> Buttons;  // left, right
  // 0 idle, 1 scrolling left, 2 scrolling right.
  int TimerMode = 0;
  int SMax = 0, SPosition = 0, SPage = 0, SOldPosition = 0;
  // The skin's "resizebutton" record for the arrows, or none.
  const TbsDataSkinButtonControl* ButtonData = nullptr;

  // The width between the arrows.
  int ClientWidth() const;
  void UpdateScrollRange();
  // One step left (Right false) or right.
  void ScrollStep(bool Right);
  // Vertically centres the children that are not skinned and not aligned.
  void CenterChildControls();
  void DrawScrollButton(QPainter& C, int Index);

  void SetSkinData(TbsSkinData* Value) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void AdjustClientRect(TRect& R) override;
  void LoadSkinRecord() override;
  void DrawSkinImage(QImage& B) override;

  // The arrows' input, as the non-client area gets it.
  void ArrowMouseMove(int Index);
  void ArrowMouseDown(int Index);
  void ArrowMouseUp(int Index, bool Inside);
  void ArrowsCold();

 protected:
  void AlignControls(TRect R) override;
  void MouseLeave() override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A child the program places stands in the client area, right of a shown left arrow.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  class TScrollArrow;
  int NCLeft() const;
  void ShowScrollButtons(bool V);
  void ScrollContents(int D);
  // Moves a child as the bar's own placement, not the program's.
  void Place(QWidget* W, int X, int Y);
  void StartScrollTimer(int Mode);
  void StopScrollTimer();
  void PlaceArrows();
  void RepaintArrows();
  // The children a row is made of: every child widget but the arrows.
  std::vector<QWidget*> RowControls() const;
  void WatchImages(QPointer<rz::TCustomImageList>& Field, rz::TCustomImageList* Value);

  bool FAdjustControls = true;
  bool FCanScroll = false;
  int FHSizeOffset = 0;
  int FScrollOffset = 0;
  int FScrollTimerInterval = 50;
  QPointer<rz::TCustomImageList> FImages, FDisabledImages, FHotImages;
  bool FFlat = false;
  bool FShowCaptions = false;
  std::unique_ptr<TTimer> FScrollTimer;
  std::array<QWidget*, 2> FArrows{};
  // Where the bar last saw or put each unaligned child; any other place is one the program gave.
  std::unordered_map<const QObject*, int> FPlacedX;
  bool FPlacing = false;
};

}  // namespace tavrino::skin
