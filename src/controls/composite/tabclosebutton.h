#pragma once
#include <functional>

#include "controls/composite/tabbutton.h"

namespace tavrino::rz {

// The button with a cross at the end of the tab row; a click closes the current tab.
class TRzTabControlCloseButton : public TRzTabButton {
  Q_OBJECT
 public:
  explicit TRzTabControlCloseButton(TRzCustomTabControl* tabControl);
  std::function<void()> OnClose;

 protected:
  virtual void DoClose();
  void Clicked() override { DoClose(); }
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrino::rz
