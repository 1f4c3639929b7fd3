#pragma once
#include <QLineEdit>
#include <functional>
#include <memory>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "controls/base/framecontroller.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

enum TBorderStyle : uint8_t { bsNone, bsSingle };

// The framed single-line edit: a background colour by state (disabled, focused, read-only, normal), a
// frame of its own with hot tracking, frame-controller settings, and an optional drop button in the
// frame area at the right (left in right-to-left layout) for descendants that drop something down.
// The frame area plays the part of a window's non-client area: text never enters it.
class TRzCustomEdit : public QLineEdit, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE SetAlignProperty)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int ReadOnlyColor READ ReadOnlyColor WRITE SetReadOnlyColor)
  Q_PROPERTY(bool ReadOnlyColorOnFocus READ ReadOnlyColorOnFocus WRITE SetReadOnlyColorOnFocus)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FlatButtonColor READ FlatButtonColor WRITE SetFlatButtonColor)
  Q_PROPERTY(bool FlatButtons READ FlatButtons WRITE SetFlatButtons)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)
  Q_PROPERTY(int FrameHotColor READ FrameHotColor WRITE SetFrameHotColor)
  Q_PROPERTY(bool FrameHotTrack READ FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle READ FrameHotStyle WRITE SetFrameHotStyleProperty)
  Q_PROPERTY(int FrameSides READ FrameSides WRITE SetFrameSidesProperty)
  Q_PROPERTY(int FrameStyle READ FrameStyle WRITE SetFrameStyleProperty)
  Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference READ FramingPreference WRITE SetFramingPreferenceProperty)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE SetFrameControllerNotifications)

 public:
  explicit TRzCustomEdit(QWidget* parent = nullptr);
  ~TRzCustomEdit() override;

  QString Text() const { return text(); }
  void SetText(const QString& value) { setText(value); }
  TAlign Align() const;
  void SetAlign(TAlign value);
  // The colour shown now; setting it from outside also sets the normal colour (and the focus
  // colour while that was the same), so a control whose focus colour was never set apart shows one colour.
  TColor Color() const;
  void SetColor(TColor value);
  bool ParentColor() const;
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TBorderStyle BorderStyle() const;
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const;
  void SetCtl3D(bool value);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value) { setReadOnly(value); }
  // The edit mask, in the input-mask notation of the line edit.
  QString EditMask() const { return inputMask(); }
  void SetEditMask(const QString& value) { setInputMask(value); }
  QString TextHint() const;
  void SetTextHint(const QString& value);
  bool TextHintVisibleOnFocus() const;
  void SetTextHintVisibleOnFocus(bool value);
  bool AutoSelect() const;
  void SetAutoSelect(bool value);

  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment value);
  bool TabOnEnter() const;
  void SetTabOnEnter(bool value);
  bool BeepOnInvalidKey() const;
  void SetBeepOnInvalidKey(bool value);
  TColor DisabledColor() const;
  virtual void SetDisabledColor(TColor value);
  TColor FocusColor() const;
  virtual void SetFocusColor(TColor value);
  TColor FrameColor() const;
  virtual void SetFrameColor(TColor value);
  TColor FrameHotColor() const;
  virtual void SetFrameHotColor(TColor value);
  bool FrameHotTrack() const;
  virtual void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const;
  virtual void SetFrameHotStyle(TFrameStyle value);
  TSides FrameSides() const;
  virtual void SetFrameSides(TSides value);
  TFrameStyle FrameStyle() const;
  virtual void SetFrameStyle(TFrameStyle value);
  bool FrameVisible() const;
  virtual void SetFrameVisible(bool value);
  TFramingPreference FramingPreference() const;
  virtual void SetFramingPreference(TFramingPreference value);
  TRzFrameController* FrameController() const;
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const;
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value);
  TColor ReadOnlyColor() const;
  virtual void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const;
  void SetReadOnlyColorOnFocus(bool value);
  bool FlatButtons() const;
  virtual void SetFlatButtons(bool value);
  TColor FlatButtonColor() const;
  void SetFlatButtonColor(TColor value);

  bool DroppedDown() const;
  bool ShowingDropButton() const;
  TButtonState ButtonState() const;
  // The drop button in widget coordinates; empty while it is not shown.
  TRect DropButtonRect() const;
  // Beeps when BeepOnInvalidKey; descendants call it when they refuse a key.
  void InvalidKeyPressed();
  bool UseThemes() const;
  bool UseRightToLeftLayout() const { return layoutDirection() == Qt::RightToLeft; }
  TAlignment GetControlsAlignment() const { return Alignment(); }
  // Checks the text against the mask: EDBEditError when it does not fit.
  void ValidateEdit();

  TNotifyEvent OnDropDown, OnCloseUp;
  // Called with an empty message when the mask rejects the text; a message set here is raised instead of
  // the standard one.
  std::function<void(QObject* Sender, QString& ErrorMsg)> OnValidateError;

 protected:
  virtual void UpdateColors();
  virtual void UpdateFrame(bool viaMouse, bool value);
  virtual void RepaintFrame();
  // The text area in widget coordinates: the client area of a window.
  virtual TRect GetEditRect() const;
  virtual void HideDropButton();
  virtual void ShowDropButton();
  virtual void DrawDropButton(TCanvas& canvas, const TRect& rect);
  virtual void SetButtonState(TButtonState value);
  virtual void SetDropButtonVisible(bool value);
  virtual void SetShowDropButton(bool value);
  virtual void ReadOnlyChanged();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void ValidateError();
  // The colour changed, from outside or by state.
  virtual void ColorChanged() {}
  // The border's room changed (its style, the 3-D look, the frame), as when the window is made anew:
  // the margins follow, and a descendant places what it keeps inside the border again.
  virtual void BorderChanged() { UpdateMargins(); }
  // Runs DropDown and CloseUp with the button held down; only while the button is shown.
  void DoDropDownSequence();

  bool DropButtonVisible() const;
  bool InControl() const;
  bool OverControl() const;
  // The client area: the widget less the border and the drop button.
  TRect ClientRect() const;
  // Space kept free inside the client area on each side, as the edit control's margins.
  void SetEditMargins(int left, int right);
  // The frame area (border and drop button) is painted after the text.
  virtual void PaintFrameArea(TCanvas& canvas);

  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Committed text is typed a character at a time, so that descendants' key gates judge it.
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void UpdateMargins();
  // Whether the mouse is over the drop button, and the cursor that goes with it.
  void UpdateMouseOverButton();
  void ReleaseButton();
  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  struct Private;
  std::unique_ptr<Private> d;
};

class TRzEdit : public TRzCustomEdit {
  Q_OBJECT
 public:
  using TRzCustomEdit::TRzCustomEdit;
};

}  // namespace tavrino::rz
