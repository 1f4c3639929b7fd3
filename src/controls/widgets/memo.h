#pragma once
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "platform/colors.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The framed multi-line edit: the edit's state colours, frame and controller link, the caret's Line and
// Column (1-based, in lines of text), and notifications of caret and clipboard changes.
class TRzMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE SetAlignProperty)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int ReadOnlyColor READ ReadOnlyColor WRITE SetReadOnlyColor)
  Q_PROPERTY(bool ReadOnlyColorOnFocus READ ReadOnlyColorOnFocus WRITE SetReadOnlyColorOnFocus)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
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
  explicit TRzMemo(QWidget* parent = nullptr);
  ~TRzMemo() override;

  QString Text() const { return toPlainText(); }
  void SetText(const QString& value) { setPlainText(value); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  bool WordWrap() const { return lineWrapMode() != NoWrap; }
  void SetWordWrap(bool value);
  bool WantTabs() const { return !tabChangesFocus(); }
  void SetWantTabs(bool value) { setTabChangesFocus(!value); }

  TColor DisabledColor() const { return FDisabledColor; }
  virtual void SetDisabledColor(TColor value);
  TColor FocusColor() const { return FFocusColor; }
  virtual void SetFocusColor(TColor value);
  TColor ReadOnlyColor() const { return FReadOnlyColor; }
  virtual void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const { return FReadOnlyColorOnFocus; }
  void SetReadOnlyColorOnFocus(bool value);
  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  TColor FrameHotColor() const { return FFrameHotColor; }
  virtual void SetFrameHotColor(TColor value);
  bool FrameHotTrack() const { return FFrameHotTrack; }
  virtual void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const { return FFrameHotStyle; }
  virtual void SetFrameHotStyle(TFrameStyle value);
  TSides FrameSides() const { return FFrameSides; }
  virtual void SetFrameSides(TSides value);
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  virtual void SetFrameStyle(TFrameStyle value);
  bool FrameVisible() const { return FFrameVisible; }
  virtual void SetFrameVisible(bool value);
  TFramingPreference FramingPreference() const { return FFramingPreference; }
  virtual void SetFramingPreference(TFramingPreference value);
  TRzFrameController* FrameController() const;
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) { FFrameControllerNotifications = value; }
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  bool UseThemes() const;

  // Line beyond the last line, or Column beyond the end of its line, leaves the caret where it is.
  virtual int GetLine() const;
  virtual void SetLine(int value);
  virtual int GetColumn() const;
  virtual void SetColumn(int value);
  // Line, then Column only when the line was reached.
  void JumpTo(int line, int column);

  std::function<void(QObject* Sender, int Line, int Column)> OnLineColChange;
  std::function<void(QObject* Sender, bool HasSelection, bool HasText)> OnClipboardChange;
  // With OnMouseWheel assigned the wheel takes its ordinary course through the three events; without
  // it the memo scrolls itself by the system's wheel lines.
  std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled)>
      OnMouseWheel;
  std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled)> OnMouseWheelUp,
      OnMouseWheelDown;
  // The system's wheel setting; WheelPageScroll scrolls by pages. Tests set it.
  static constexpr int WheelPageScroll = 65535;
  int WheelScrollLines;

 protected:
  virtual void UpdateColors();
  virtual void UpdateFrame(bool viaMouse, bool value);
  virtual void RepaintFrame();
  virtual void LineColChange();
  virtual void ClipboardChange();
  virtual void PaintFrameArea(TCanvas& canvas);

  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  TAlign FAlign = alNone;
  TColor FColor = clWindow;
  bool FParentColor = false;
  TScrollStyle FScrollBars = ssNone;
  bool FUpdatingColor = false;
  TColor FDisabledColor = clBtnFace;
  TColor FReadOnlyColor = clInfoBk;
  bool FReadOnlyColorOnFocus = false;
  TColor FFocusColor = clWindow;
  TColor FNormalColor = clWindow;
  TColor FFrameColor = clBtnShadow;
  QPointer<TRzFrameController> FFrameController;
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;
  TColor FFrameHotColor = clBtnShadow;
  bool FFrameHotTrack = false;
  TFrameStyle FFrameHotStyle = fsFlatBold;
  TSides FFrameSides = sdAllSides;
  TFrameStyle FFrameStyle = fsFlat;
  bool FFrameVisible = false;
  TFramingPreference FFramingPreference = fpXPThemes;
  bool FTabOnEnter = false;
  bool FOverControl = false;
};

}  // namespace tavrino::rz
