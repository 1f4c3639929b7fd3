#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/base/controltypes.h"
#include "controls/base/regini.h"
#include "platform/base/colors.h"

namespace tavrino::rz {

enum TRzFrameControllerProperty : uint8_t {
  fcpColor,
  fcpFocusColor,
  fcpDisabledColor,
  fcpReadOnlyColor,
  fcpReadOnlyColorOnFocus,
  fcpParentColor,
  fcpFlatButtonColor,
  fcpFlatButtons,
  fcpFrameColor,
  fcpFrameHotColor,
  fcpFrameHotTrack,
  fcpFrameHotStyle,
  fcpFrameSides,
  fcpFrameStyle,
  fcpFrameVisible,
  fcpFramingPreference,
  fcpAll
};
// The settings a control takes from its controller: bit n for property n (fcpAll is no member).
using TRzFrameControllerNotifications = uint16_t;
inline constexpr TRzFrameControllerNotifications fcpAllNotifications = 0xFFFF;

// A control that reads the controller's settings itself instead of having them pushed property by property.
class IRzFrameControllerClient {
 public:
  virtual ~IRzFrameControllerClient() = default;
  virtual void UpdateFromFrameController() = 0;
};

// Holds a master copy of the frame and colour settings and pushes them into every registered control:
// through the client interface, or else into the control's own properties of the same names
// ("Color", "FrameColor" ...), each only when the control has that property and its
// "FrameControllerNotifications" (all sixteen when it has none) takes that setting.
class TRzFrameController : public QObject {
  Q_OBJECT
 public:
  explicit TRzFrameController(QObject* parent = nullptr);
  ~TRzFrameController() override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TColor FlatButtonColor() const { return FFlatButtonColor; }
  void SetFlatButtonColor(TColor value);
  bool FlatButtons() const { return FFlatButtons; }
  void SetFlatButtons(bool value);
  TColor DisabledColor() const { return FDisabledColor; }
  void SetDisabledColor(TColor value);
  TColor ReadOnlyColor() const { return FReadOnlyColor; }
  void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const { return FReadOnlyColorOnFocus; }
  void SetReadOnlyColorOnFocus(bool value);
  TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(TColor value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor value);
  TColor FrameHotColor() const { return FFrameHotColor; }
  void SetFrameHotColor(TColor value);
  bool FrameHotTrack() const { return FFrameHotTrack; }
  void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const { return FFrameHotStyle; }
  void SetFrameHotStyle(TFrameStyle value);
  TSides FrameSides() const { return FFrameSides; }
  void SetFrameSides(TSides value);
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  void SetFrameStyle(TFrameStyle value);
  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool value);
  TFramingPreference FramingPreference() const { return FFramingPreference; }
  void SetFramingPreference(TFramingPreference value);
  TRzRegIniFile* RegIniFile() const { return FRegIniFile; }
  void SetRegIniFile(TRzRegIniFile* value);

  // Registers a control (once) and pushes every setting into it.
  void AddControl(QObject* control);
  void RemoveControl(QObject* control);
  int ControlCount() const { return FFrameList ? static_cast<int>(FFrameList->size()) : 0; }
  void BeginUpdate();
  // Pushes everything when the count comes back to 0 (or below: it stays 0).
  void EndUpdate();
  void UpdateControls();
  // Reads or writes every setting through RegIniFile; ENoRegIniFile without one.
  void Load(const QString& section);
  void Save(const QString& section);
  // Copies every setting (not the controls nor the store) in one update.
  void Assign(const TRzFrameController& source);
  // Streaming done: push everything.
  void Loaded();
  // Whether the controller is reading its settings from a stream (FrameHotTrack then leaves the sides).
  bool Loading = false;

  virtual void UpdateControlFrame(QObject* control, TRzFrameControllerProperty prop);
  virtual void UpdateControlFrames(TRzFrameControllerProperty prop);

 private:
  void Push(QObject* control, TRzFrameControllerProperty prop, TRzFrameControllerNotifications mask);

  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<std::vector<QPointer<QObject>>> FFrameList;
  TColor FFlatButtonColor = clBtnFace;
  bool FFlatButtons = true;
  TColor FDisabledColor = clBtnFace;
  TColor FReadOnlyColor = clInfoBk;
  bool FReadOnlyColorOnFocus = false;
  TColor FFocusColor = clWindow;
  TColor FFrameColor = clBtnShadow;
  TColor FFrameHotColor = clBtnShadow;
  bool FFrameHotTrack = false;
  TFrameStyle FFrameHotStyle = fsFlatBold;
  TSides FFrameSides = sdAllSides;
  TFrameStyle FFrameStyle = fsFlat;
  bool FFrameVisible = false;
  TFramingPreference FFramingPreference = fpXPThemes;
  int FUpdateCount = 0;
  QPointer<TRzRegIniFile> FRegIniFile;
};

}  // namespace tavrino::rz
