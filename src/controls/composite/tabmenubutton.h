#pragma once
#include <memory>

#include "controls/composite/tabbutton.h"

class QMenu;

namespace tavrino::rz {

// A drop-down button listing the visible tabs in a menu (sorted when SortTabMenu); choosing one makes
// it the current tab.
class TRzTabMenuButton : public TRzTabButton {
  Q_OBJECT
 public:
  explicit TRzTabMenuButton(TRzCustomTabControl* tabControl);
  ~TRzTabMenuButton() override;
  QMenu* Menu() const { return FMenu.get(); }
  // Fills the menu and pops it up against the button.
  virtual void DisplayMenu();

 protected:
  void Clicked() override { DisplayMenu(); }
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<QMenu> FMenu;
};

}  // namespace tavrino::rz
