#pragma once
#include <functional>

#include "controls/widgets/panel.h"

class QWindow;

namespace tavrino::rz {

// Starts the window system's resizing of Window from the given edges. Tests put a recorder in place
// of QWindow::startSystemResize; an empty hook restores it.
using TSystemResizeHook = std::function<void(QWidget* window, Qt::Edges edges)>;
void SetSystemResizeHook(TSystemResizeHook hook);
void StartSystemResize(QWidget* window, Qt::Edges edges);

// The one-pixel outline of flat status frames, its corner pixels left out.
void DrawCutCornerOutline(TCanvas& canvas, const TRect& rect, TColor color);

// The panel docked at the bottom of a window that hosts status panes, draws a size grip in its
// bottom-right corner that resizes the window, can hide its panes behind one simple caption, and can
// scale its panes with its width.
class TRzStatusBar : public TRzCustomPanel {
  Q_OBJECT
 public:
  explicit TRzStatusBar(QWidget* parent = nullptr);
  ~TRzStatusBar() override;

  bool AutoScalePanes() const { return FAutoScalePanes; }
  void SetAutoScalePanes(bool value) { FAutoScalePanes = value; }
  bool AutoStyle() const { return FAutoStyle; }
  void SetAutoStyle(bool value) { FAutoStyle = value; }
  bool ShowSizeGrip() const { return FShowSizeGrip; }
  virtual void SetShowSizeGrip(bool value);
  const QString& SimpleCaption() const { return FSimpleCaption; }
  virtual void SetSimpleCaption(const QString& value);
  TFrameStyle SimpleFrameStyle() const { return FSimpleFrameStyle; }
  virtual void SetSimpleFrameStyle(TFrameStyle value);
  bool SimpleStatus() const { return FSimpleStatus; }
  virtual void SetSimpleStatus(bool value);

  void SetBorderInner(TFrameStyleEx value) override;
  void SetBorderOuter(TFrameStyleEx value) override;
  void SetBorderSides(TSides value) override;

  TRect GetClientRect() const override;
  void GetGradientColors(TColor& start, TColor& stop) const override;
  // The grip's light and dark colours; the dark one also separates gradient panes.
  void GetGripColors(TColor& light, TColor& dark) const;
  // Whether the window can be sized from the grip: a window of its own that is neither maximized nor fixed.
  bool SizeGripValid() const;
  QRect SizeGripRect() const { return {width() - 13, 0, 13, height()}; }
  // The press of the grip, or of a pane over it: the window is sized from its bottom-right corner.
  bool GripPressed(QPoint position);
  // The grip again on the canvas of a child painted over it (in the child's coordinates): it stays on
  // top of the panes as it would on a bar that draws them itself.
  void DrawSizeGripOver(TCanvas& canvas, const QWidget* child);

  virtual void ApplyDefaultLook();
  virtual void Loaded();

 protected:
  void Paint(TCanvas& canvas) override;
  virtual void DrawSimpleFrame(TCanvas& canvas, const TRect& rect);
  virtual void DrawSizeGrip(TCanvas& canvas);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool FAutoStyle = true;
  bool FSimpleStatus = false;
  QString FSimpleCaption;
  TFrameStyle FSimpleFrameStyle = fsFlat;
  bool FShowSizeGrip = true;
  bool FAutoScalePanes = false;
  bool FFirst = true;
  int FDelta = 0;
  int FLastWidth = 0;
};

}  // namespace tavrino::rz
