#pragma once
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/composite/tabbutton.h"
#include "controls/composite/tabdata.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

// Two arrow halves that scroll a single row of tabs; a held half repeats after 400 ms, then every
// 100 ms while the mouse stays on it, and once more when released over it. The halves overlap by a pixel.
class TRzTabScroller : public TRzTabButton {
  Q_OBJECT
 public:
  explicit TRzTabScroller(TRzCustomTabControl* tabControl);
  ~TRzTabScroller() override;

  TOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TOrientation value);
  // Whether each half has anything to scroll toward.
  bool HalfEnabled(TRzTabScrollerBtn half) const;
  TRzTabScrollerBtn Current() const { return FCurrent; }
  TRzTabScrollerBtn Over() const { return FOver; }

  std::function<void()> OnUpRightClick, OnDownLeftClick;

 protected:
  virtual void DoDownLeftClick();
  virtual void DoUpRightClick();
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TRzTabScrollerBtn HalfAt(QPoint p) const;
  void Fire();
  void Tick();

  TOrientation FOrientation = orHorizontal;
  TRzTabScrollerBtn FOver = sbDownLeft, FCurrent = sbDownLeft;
  std::unique_ptr<TTimer> FRepeatTimer;
  int FInitialDelay = 400, FDelay = 100;
};

}  // namespace tavrino::rz
