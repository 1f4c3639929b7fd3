#pragma once
#include <QWidget>

#include "platform/graphics/gdi.h"

namespace tavrino::rz {

class TRzCustomTabControl;

// The arrow shown between tabs while one is dragged: a small shaped overlay over the tab control's
// window, standing in for the picture XOR-drawn onto the screen.
class TRzTabDropIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit TRzTabDropIndicator(TRzCustomTabControl* tabControl);
  // Shows the arrow at Rect (the tab control's client coordinates), or takes it away when it is
  // shown there already, as drawing the XOR picture twice does.
  void Toggle(const TRect& rect);
  // Where it is shown, in the tab control's coordinates; empty while hidden.
  TRect Shown() const { return FShown; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TRzCustomTabControl* FTabControl;
  TRect FShown;
};

}  // namespace tavrino::rz
