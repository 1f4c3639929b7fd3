#pragma once
#include <QPointer>
#include <functional>

#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "platform/base/colors.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// What every framed control (edit, memo, combo box, list box, tree view, list view, date-time picker)
// keeps alike: its frame settings with the controller link, and the colour it shows by state
// (disabled, focused, read-only, normal). The control holds one, feeds its frame repaint into it and
// keeps its own properties, which forward here.
class TRzFramedState {
 public:
  // Control is what the frame controller pushes its settings into; RepaintFrame redraws its frame.
  TRzFramedState(QObject* control, std::function<void()> repaintFrame);
  // Leaves the frame controller.
  ~TRzFramedState();
  TRzFramedState(const TRzFramedState&) = delete;
  TRzFramedState& operator=(const TRzFramedState&) = delete;

  // Runs instead of the repaint when FrameVisible changes (a control whose frame takes room).
  std::function<void()> OnFrameVisibleChanged;

  // Each setter repaints the frame when the setting changed.
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor value) { Set(FFrameColor, value); }
  TColor FrameHotColor() const { return FFrameHotColor; }
  void SetFrameHotColor(TColor value) { Set(FFrameHotColor, value); }
  TFrameStyle FrameHotStyle() const { return FFrameHotStyle; }
  void SetFrameHotStyle(TFrameStyle value) { Set(FFrameHotStyle, value); }
  TSides FrameSides() const { return FFrameSides; }
  void SetFrameSides(TSides value) { Set(FFrameSides, value); }
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  void SetFrameStyle(TFrameStyle value) { Set(FFrameStyle, value); }
  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool value);
  bool FrameHotTrack() const { return FFrameHotTrack; }
  // Hot tracking shows the frame, on every side unless KeepSides (a control reading its settings).
  // False when it was so already.
  bool SetFrameHotTrack(bool value, bool keepSides = false);
  TFramingPreference FramingPreference() const { return FFramingPreference; }
  void SetFramingPreference(TFramingPreference value);
  bool UseThemes() const;
  TRzFrameController* FrameController() const { return FFrameController; }
  void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrameControllerNotifications = value;
  }
  void RepaintFrame() const { FRepaintFrame(); }
  // Whether the mouse is over the control, as the last mouse change told.
  bool OverControl() const { return FOverControl; }
  // The mouse came in or left (ViaMouse), or the focus did: a hot-tracked frame is repainted.
  void RefreshFrameState(bool viaMouse, bool inside);
  // Draws the control's own frame (the hot one while Hot and hot tracking) over Width x Height; false
  // when the control shows no frame of its own (none, or the theme's).
  bool PaintFrame(TCanvas& canvas, int width, int height, bool hot) const {
    return PaintFrame(canvas, width, height, hot, FColor);
  }
  // The same inside Color instead of the colour shown.
  bool PaintFrame(TCanvas& canvas, int width, int height, bool hot, TColor color) const;

  // The colour shown now. Taking a new one from outside makes it the normal colour, and the focus
  // colour follows while it was the same, so a control whose focus colour was never set apart shows
  // one colour; a colour shown for a state changes neither. False when the colour was shown already.
  TColor Color() const { return FColor; }
  bool TakeColor(TColor value);
  // Whether the colour being taken is one shown for a state.
  bool UpdatingColor() const { return FUpdatingColor; }
  TColor NormalColor() const { return FNormalColor; }
  // Makes Value the normal colour, the focus colour following while it was the same.
  void SetNormalColor(TColor value);
  // The state colours: each setter tells whether the colour changed.
  TColor DisabledColor() const { return FDisabledColor; }
  bool SetDisabledColor(TColor value) { return Store(FDisabledColor, value); }
  TColor FocusColor() const { return FFocusColor; }
  bool SetFocusColor(TColor value) { return Store(FFocusColor, value); }
  TColor ReadOnlyColor() const { return FReadOnlyColor; }
  bool SetReadOnlyColor(TColor value) { return Store(FReadOnlyColor, value); }
  bool ReadOnlyColorOnFocus() const { return FReadOnlyColorOnFocus; }
  bool SetReadOnlyColorOnFocus(bool value) { return Store(FReadOnlyColorOnFocus, value); }
  // The colour for a state: disabled, else focused (read-only only with ReadOnlyColorOnFocus), else
  // read-only, else normal.
  TColor StateColor(bool enabled, bool focused, bool readOnly) const;
  // Shows the state's colour through the control's own colour setter.
  void RefreshColors(bool enabled, bool focused, bool readOnly, const std::function<void(TColor)>& setColor);

 private:
  template <class T>
  static bool Store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
  }
  template <class T>
  void Set(T& field, T value) {
    if (Store(field, value)) FRepaintFrame();
  }

  QObject* FControl;
  std::function<void()> FRepaintFrame;
  TColor FColor = clWindow;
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
  bool FOverControl = false;
};

}  // namespace tavrino::rz
