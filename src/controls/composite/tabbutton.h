#pragma once
#include <QWidget>

#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TRzCustomTabControl;

// The face of the tab control's scroller, close and menu buttons: a gradient (or plain) face from the
// control's ButtonColor, darker when down, lighter when hot, outlined in FrameColor.
void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TRzCustomTabControl& tabControl, bool enabled,
                    TColor frameColor, bool hot, bool down);

// What the small buttons of a tab control share: their owner, frame colour, pressed state and
// whether the mouse is over them.
class TRzTabButton : public QWidget {
  Q_OBJECT
 public:
  explicit TRzTabButton(TRzCustomTabControl* tabControl);

  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  bool Pressed() const { return FPressed; }
  bool Down() const { return FDown; }
  bool MouseOverButton() const { return FMouseOverButton; }
  // Enters or leaves by whether the control under the cursor is this one.
  void UpdateMouseOver();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The press, drag and release of the close and menu buttons; Clicked runs on a release over it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  virtual void Clicked() {}

  TRzCustomTabControl* FTabControl;
  TColor FFrameColor = clBtnShadow;
  bool FPressed = false, FDown = false, FMouseOverButton = false;
};

}  // namespace tavrino::rz
