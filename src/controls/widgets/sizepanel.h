#pragma once
#include <QPointer>
#include <functional>

#include "controls/widgets/panel.h"
#include "platform/base/componentstream.h"

namespace tavrino::rz {

enum TSplitterStyle : uint8_t { ssStandard, ssGroove, ssBump, ssGroupBar };

// A panel docked to one side of its parent with a size bar along its inner edge: dragging the bar
// resizes the panel within a least size and a space left free in the parent, and a hot spot in the
// middle of the bar collapses the panel to the bar and restores it.
class TRzCustomSizePanel : public TRzCustomPanel {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  // Asked before a dragged or restored width applies; the handler may change the width or refuse.
  using TCanResizeEvent = std::function<void(QObject* sender, int& newWidth, int& newHeight, bool& resize)>;

  explicit TRzCustomSizePanel(QWidget* parent = nullptr);
  ~TRzCustomSizePanel() override;

  int MarginMin() const { return FMarginMin; }
  virtual void SetMarginMin(int value);
  int MarginMax() const { return FMarginMax; }
  virtual void SetMarginMax(int value);
  int MarginOffset() const { return FMarginOffset; }
  bool LockBar() const { return FLockBar; }
  void SetLockBar(bool value) { FLockBar = value; }
  int SizeBarWidth() const { return FSizeBarWidth; }
  virtual void SetSizeBarWidth(int value);
  TSplitterStyle SizeBarStyle() const { return FSizeBarStyle; }
  virtual void SetSizeBarStyle(TSplitterStyle value);
  bool HotSpotVisible() const { return FHotSpotVisible; }
  virtual void SetHotSpotVisible(bool value);
  TColor HotSpotHighlight() const { return FHotSpotHighlight; }
  virtual void SetHotSpotHighlight(TColor value);
  TColor HotSpotColor() const { return FHotSpotColor; }
  void SetHotSpotColor(TColor value);
  TColor HotSpotDotColor() const { return FHotSpotDotColor; }
  void SetHotSpotDotColor(TColor value);
  TColor HotSpotFrameColor() const { return FHotSpotFrameColor; }
  void SetHotSpotFrameColor(TColor value);
  bool HotSpotIgnoreMargins() const { return FHotSpotIgnoreMargins; }
  void SetHotSpotIgnoreMargins(bool value) { FHotSpotIgnoreMargins = value; }
  int HotSpotSizePercent() const { return FHotSpotSizePercent; }
  virtual void SetHotSpotSizePercent(int value);
  bool HotSpotClosed() const { return FHotSpotClosed; }
  int HotSpotPosition() const { return FHotSpotPosition; }
  TSide Side() const { return FSide; }
  virtual void SetSide(TSide value);
  int GradientColorAdjustment() const { return FGradientColorAdjustment; }
  virtual void SetGradientColorAdjustment(int value);
  TRzGroupBarGradientPath GradientPath() const { return FGradientPath; }
  virtual void SetGradientPath(TRzGroupBarGradientPath value);
  bool RealTimeDrag() const { return FRealTimeDrag; }
  void SetRealTimeDrag(bool value) { FRealTimeDrag = value; }
  void SetAlign(TAlign value) override;

  TNotifyEvent OnHotSpotClick;
  TCanResizeEvent OnCanResize;

  void RestoreHotSpot();
  void CloseHotSpot();
  virtual void ResetHotSpot() { FHotSpotClosed = false; }

  // The side the bar acts for; false for a client-aligned panel, which has no bar.
  bool EffectiveSide(TSide& side) const;
  virtual bool SizeBarIsHorizontal() const;
  virtual TRect GetSizeBarRect();
  TRect HotSpotRect() {
    GetSizeBarRect();
    return FHotSpotRect;
  }
  bool Resizing() const { return FResizing; }
  // The drag line shown over the parent while the bar is dragged, else null.
  QWidget* DragLine() const { return FDragLine; }

  TRect GetClientRect() const override;
  TRect GetControlRect() const override;
  void AdjustRectForBorders(TRect& rect, bool includeBorderWidth) const override;

  // What is left of the parent's client area after its aligned children; raises without a parent.
  virtual TRect GetParentAvailableRect() const;

  // The panel's own share of a form stream: "HotSpotClosed" and "HotSpotPosition", written only while
  // collapsed, so that a panel stored collapsed reloads collapsed and can be restored.
  static const TPropertyTable<TRzCustomSizePanel>& StreamProperties();
  virtual void ConstrainSize(int& position) const;
  virtual int GetMaxSize() const;

 protected:
  void Paint(TCanvas& canvas) override;
  virtual void DrawSizeBar(TCanvas& canvas);
  virtual void DrawHotSpot(TCanvas& canvas, bool highlight);
  virtual void CalcHotSpotRect(const TRect& bar);
  virtual void UpdateHotSpotHighlight();
  virtual void DrawDragLine(int position);
  virtual void HotSpotClick();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Applies a new extent across the bar, the new size asked of OnCanResize first.
  void ApplyExtent(int extent);
  void EndDrag(bool cancelled);
  void ToggleHotSpot();
  void ClampMargins();
  bool OverHotSpot(QPoint point) const;
  void UpdateCursor(QPoint point);

  int FMarginMin = 0;
  int FMarginMax = 0;
  int FMarginOffset = 1;
  bool FLockBar = false;
  int FSizeBarWidth = 4;
  TSplitterStyle FSizeBarStyle = ssStandard;
  bool FResizing = false;
  bool FOutsideHotSpot = true;
  bool FHotSpotVisible = false;
  TColor FHotSpotHighlight = clWindow;
  TColor FHotSpotColor = clBtnFace;
  TColor FHotSpotDotColor = clHighlight;
  TColor FHotSpotFrameColor = clBtnShadow;
  TRect FHotSpotRect;
  bool FHotSpotClosed = false;
  bool FHotSpotting = false;
  int FHotSpotPosition = 100;
  TSide FSide = sdLeft;
  bool FHotSpotIgnoreMargins = false;
  int FHotSpotSizePercent = 40;
  bool FRefreshHotSpot = false;
  bool FRealTimeDrag = false;
  int FOrigPos = 0, FOrigWidth = 0, FOrigHeight = 0;
  QPoint FOrigTopLeft;  // where the panel stood in its parent when the drag began
  int FCenterOffset = 0;
  int FLastPos = 0;
  int FGradientColorAdjustment = 30;
  TRzGroupBarGradientPath FGradientPath = gpTopToBottom;
  QPointer<QWidget> FDragLine;
};

class TRzSizePanel : public TRzCustomSizePanel {
  Q_OBJECT
 public:
  using TRzCustomSizePanel::TRzCustomSizePanel;
};

}  // namespace tavrino::rz
