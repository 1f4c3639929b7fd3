#pragma once
#include <functional>

#include "controls/composite/tabbutton.h"

namespace tavrino::rz {

// The small cross on the current tab itself: only a cross until the mouse is over it, then a button.
// Only the left button presses it.
class TRzActiveTabCloseButton : public TRzTabButton {
  Q_OBJECT
 public:
  explicit TRzActiveTabCloseButton(TRzCustomTabControl* tabControl);
  std::function<void()> OnClose;

 protected:
  virtual void DoClose();
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tavrino::rz
