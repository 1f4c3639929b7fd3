#pragma once
#include "controls/widgets/glyphbutton.h"

namespace tavrino::rz {

// The library's radio button. Checking one unchecks the other radio buttons of its parent and runs
// OnClick; read-only spreads to them too. Focus by the keyboard checks it, and the arrow keys move the
// focus among them. Only a checked radio button is a tab stop.
class TRzRadioButton : public TRzCustomGlyphButton {
  Q_OBJECT
 public:
  explicit TRzRadioButton(QWidget* parent = nullptr);
  ~TRzRadioButton() override;

  bool Checked() const override { return FChecked; }
  void SetChecked(bool value) override;
  void SetReadOnly(bool value) override;

  TNotifyEvent OnDblClick;

 protected:
  void CreateGlyphs(QImage& bitmap) override;
  // Softens the rim of a drawn glyph into the background of a transparent control.
  void DrawGlyphMask(QImage& bitmap) override;
  void ClickCompleted() override;
  void DialogChar() override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool FChecked = false;
};

}  // namespace tavrino::rz
