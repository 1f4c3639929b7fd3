#pragma once
#include "controls/widgets/glyphbutton.h"

namespace tavrino::rz {

// The library's check box: unchecked, checked and, with AllowGrayed, grayed. Any change of the state,
// by the user or the program, runs OnClick; setting the state it has runs nothing.
class TRzCustomCheckBox : public TRzCustomGlyphButton {
  Q_OBJECT
 public:
  explicit TRzCustomCheckBox(QWidget* parent = nullptr);
  ~TRzCustomCheckBox() override;

  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value) { FAllowGrayed = value; }
  TCheckBoxState State() const { return FState; }
  virtual void SetState(TCheckBoxState value);
  // Sets the state without OnClick.
  void InitState(TCheckBoxState value);
  bool Checked() const override { return FState == cbChecked; }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }

 protected:
  void CreateGlyphs(QImage& bitmap) override;
  // Unchecked goes to grayed (with AllowGrayed) or checked, checked to unchecked, grayed to checked.
  void ClickCompleted() override;
  void DialogChar() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;
  bool FKeyToggle = false;
};

class TRzCheckBox : public TRzCustomCheckBox {
  Q_OBJECT
 public:
  using TRzCustomCheckBox::TRzCustomCheckBox;
};

}  // namespace tavrino::rz
