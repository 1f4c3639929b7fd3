/*
 * A multi-line edit built on QPlainTextEdit that hands its state colours, frame settings and
 * controller link to a framed-state helper, FFrame. Most of the small accessors read straight from
 * Qt or from that helper, so the value has a single home and no copy can drift. The helper calls
 * back into the virtual RepaintFrame when it wants the frame redrawn. Caret and clipboard changes
 * go out through std::function members, and private int adapters let Qt's property system reach
 * the setters that take enums.
 */
#pragma once
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"

namespace tavrino {
// A forward declaration is enough because the class only takes TCanvas by reference, in
// PaintFrameArea.
class TCanvas;
}

namespace tavrino::rz {

// The values run 0 to 3, so ssBoth equals ssHorizontal | ssVertical; keep the order if the values
// are ever combined as bits.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The framed multi-line edit: the edit's state colours, frame and controller link, the caret's Line and
// Column (1-based, in lines of text), and notifications of caret and clipboard changes.
class TRzMemo : public QPlainTextEdit, public IParentColorClient {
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

  // Builds a new string from the whole document on each call, so keep the result instead of
  // calling this in a loop.
  QString Text() const { return toPlainText(); }
  // setPlainText replaces the document's content and resets the undo history, so the user cannot
  // undo past this call.
  void SetText(const QString& value) { setPlainText(value); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  TColor Color() const { return FFrame.Color(); }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // Derived from the wrap mode, so a direct setLineWrapMode call is reflected here as well.
  bool WordWrap() const { return lineWrapMode() != NoWrap; }
  void SetWordWrap(bool value);
  // The inverse of Qt's tabChangesFocus: a Tab key that moves the focus is not available as text.
  bool WantTabs() const { return !tabChangesFocus(); }
  void SetWantTabs(bool value) { setTabChangesFocus(!value); }

  TColor DisabledColor() const { return FFrame.DisabledColor(); }
  virtual void SetDisabledColor(TColor value);
  TColor FocusColor() const { return FFrame.FocusColor(); }
  virtual void SetFocusColor(TColor value);
  TColor ReadOnlyColor() const { return FFrame.ReadOnlyColor(); }
  virtual void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const { return FFrame.ReadOnlyColorOnFocus(); }
  void SetReadOnlyColorOnFocus(bool value);
  TColor FrameColor() const { return FFrame.FrameColor(); }
  // The frame setters pass the value on without storing it here. They are virtual, so an override
  // must call this version or FFrame never learns the new value.
  virtual void SetFrameColor(TColor value) { FFrame.SetFrameColor(value); }
  TColor FrameHotColor() const { return FFrame.FrameHotColor(); }
  virtual void SetFrameHotColor(TColor value) { FFrame.SetFrameHotColor(value); }
  bool FrameHotTrack() const { return FFrame.FrameHotTrack(); }
  virtual void SetFrameHotTrack(bool value) { FFrame.SetFrameHotTrack(value); }
  TFrameStyle FrameHotStyle() const { return FFrame.FrameHotStyle(); }
  virtual void SetFrameHotStyle(TFrameStyle value) { FFrame.SetFrameHotStyle(value); }
  TSides FrameSides() const { return FFrame.FrameSides(); }
  virtual void SetFrameSides(TSides value) { FFrame.SetFrameSides(value); }
  TFrameStyle FrameStyle() const { return FFrame.FrameStyle(); }
  virtual void SetFrameStyle(TFrameStyle value) { FFrame.SetFrameStyle(value); }
  bool FrameVisible() const { return FFrame.FrameVisible(); }
  virtual void SetFrameVisible(bool value) { FFrame.SetFrameVisible(value); }
  TFramingPreference FramingPreference() const { return FFrame.FramingPreference(); }
  virtual void SetFramingPreference(TFramingPreference value) { FFrame.SetFramingPreference(value); }
  TRzFrameController* FrameController() const { return FFrame.FrameController(); }
  virtual void SetFrameController(TRzFrameController* value) { FFrame.SetFrameController(value); }
  TRzFrameControllerNotifications FrameControllerNotifications() const {
    return FFrame.FrameControllerNotifications();
  }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrame.SetFrameControllerNotifications(value);
  }
  bool TabOnEnter() const { return FTabOnEnter; }
  // Only the flag is stored; nothing is repainted, as it has no visible effect by itself.
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  bool UseThemes() const;

  // Line beyond the last line, or Column beyond the end of its line, leaves the caret where it is.
  virtual int GetLine() const;
  virtual void SetLine(int value);
  virtual int GetColumn() const;
  virtual void SetColumn(int value);
  // Line, then Column only when the line was reached.
  void JumpTo(int line, int column);

  // Calling an empty std::function throws std::bad_function_call, so test each of these handlers
  // before calling it.
  std::function<void(QObject* Sender, int Line, int Column)> OnLineColChange;
  std::function<void(QObject* Sender, bool HasSelection, bool HasText)> OnClipboardChange;
  // With OnMouseWheel assigned the wheel takes its ordinary course through the three events; without
  // it the memo scrolls itself by the system's wheel lines.
  std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled)>
      OnMouseWheel;
  // Handled is passed by reference so that the handler can report back whether it dealt with the
  // wheel itself.
  std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled)> OnMouseWheelUp,
      OnMouseWheelDown;
  // The system's wheel setting; WheelPageScroll scrolls by pages. Tests set it.
  static constexpr int WheelPageScroll = 65535;
  // Has no initialiser here, so the constructor has to give it a value before anything reads it.
  int WheelScrollLines;

 protected:
  virtual void UpdateColors();
  virtual void UpdateFrame(bool viaMouse, bool value);
  // Reached through the callback given to FFrame. The call is virtual, so an override in a derived
  // class receives the helper's repaint requests once that class has been constructed.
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
  void showEvent(QShowEvent* event) override;

 private:
  // The properties are declared as int while the setters take enums, so these adapters convert.
  // The cast checks no range: an int outside the enum reaches the setter as it is. Where the
  // setter is virtual, a property write also passes through its override.
  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  TAlign FAlign = alNone;
  // The callback captures this, and FFrame is built before the constructor body runs and before
  // the fields declared below it. Code that the callback can reach during construction must not
  // rely on those later fields.
  TRzFramedState FFrame{this, [this] { RepaintFrame(); }};
  bool FParentColor = false;
  TScrollStyle FScrollBars = ssNone;
  bool FTabOnEnter = false;
  bool FWindowMade = false;
  // Qt counts 120 units to a wheel notch, and a fine-grained wheel may report less at a time, for
  // example three events of 40. The rest has to outlive a single event, which is why it is a field
  // and not a local.
  int FWheelRemainder = 0;  // parts of a notch not yet scrolled
};

}  // namespace tavrino::rz
