#pragma once
#include "controls/widgets/custombutton.h"

class QImage;

namespace tavrino::rz {

// The library's push button: classic, coloured-bevel and hot-track faces, Default and Cancel keys
// with the default following the focus, a modal result that ends the enclosing dialog, and latching
// Down buttons grouped by GroupIndex among the buttons of one parent.
class TRzButton : public TRzCustomButton {
  Q_OBJECT
 public:
  explicit TRzButton(QWidget* parent = nullptr);
  ~TRzButton() override;

  TAlignment Alignment() const { return FAlignment; }
  virtual void SetAlignment(TAlignment value);
  bool AllowAllUp() const { return FAllowAllUp; }
  virtual void SetAllowAllUp(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  bool Default() const { return FDefault; }
  virtual void SetDefault(bool value);
  bool DropDownOnEnter() const { return FDropDownOnEnter; }
  void SetDropDownOnEnter(bool value) { FDropDownOnEnter = value; }
  bool Down() const { return FDown; }
  virtual void SetDown(bool value);
  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  int GroupIndex() const { return FGroupIndex; }
  virtual void SetGroupIndex(int value);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  bool ShowDownPattern() const { return FShowDownPattern; }
  virtual void SetShowDownPattern(bool value);
  bool ShowFocusRect() const { return FShowFocusRect; }
  virtual void SetShowFocusRect(bool value);
  void SetHotTrack(bool value) override;

  TButtonState State() const { return FState; }
  // The button Enter presses: the focused button, or a Default one while no button has the focus.
  bool Active() const { return FActive; }

  // Hands the enclosing dialog the modal result (0 included), then OnClick; a non-zero result that the
  // handler left in place ends the dialog with it.
  void Click() override;
  // Enter (for the active button) or Escape (for a Cancel one) without Shift, Ctrl or Alt; True when
  // it clicked.
  virtual bool DialogKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void Paint(TCanvas& canvas) override;
  void RefreshFace() override { update(); }
  void ClickCompleted() override;
  virtual TRect GetTextRect() const;
  virtual void PaintCaption(TCanvas& canvas);
  // An 8 x 8 checker of the face and the pattern colour for a latched button.
  virtual void MakeDownPattern(QImage& bitmap) const;
  // A button of the same group on the same parent went down.
  virtual void GroupButtonDown(int groupIndex, TRzButton* sender);

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

  bool FKeyWasPressed = false;  // Enter or Escape caused the running click, with DropDownOnEnter off
  bool FClicking = false;       // a completed press runs Click

 private:
  void NotifyGroup();
  void FocusChanged(QWidget* focused);
  bool Pressed() const;

  TAlignment FAlignment = taCenter;
  bool FDefault = false;
  bool FCancel = false;
  bool FActive = false;
  int FModalResult = 0;
  bool FKeyToggle = false;
  bool FAllowAllUp = false;
  bool FDown = false;
  int FGroupIndex = 0;
  bool FShowDownPattern = true;
  bool FShowFocusRect = true;
  bool FDropDownOnEnter = true;
  TColor FFrameColor = cl3DDkShadow;
  TButtonState FState = bsUp;
};

}  // namespace tavrino::rz
