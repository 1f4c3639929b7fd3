/*
 * Keeps one set of colour and frame settings and copies it into the registered controls. A setter
 * stores its value and calls UpdateControlFrames, which hands the listed controls to
 * UpdateControlFrame; that one lets a client fetch the settings itself or goes through Push, which
 * writes a Qt property by name. BeginUpdate and EndUpdate replace single pushes with one full
 * push, which Load and Assign rely on while they fill the fields directly. Load and Save need a
 * store set through SetRegIniFile first.
 */
#include "controls/base/framecontroller.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "controls/base/controlerrors.h"
#include "controls/base/regini.h"

namespace tavrino::rz {
namespace {

// Indexed by TRzFrameControllerProperty, so the order must match the enumeration: fcpFrameColor is
// 8 and entry 8 is "FrameColor". fcpAll (16) has no entry.
const char* const kPropertyNames[] = {"Color",         "FocusColor",    "DisabledColor", "ReadOnlyColor",
                                      "ReadOnlyColorOnFocus", "ParentColor", "FlatButtonColor", "FlatButtons",
                                      "FrameColor",    "FrameHotColor", "FrameHotTrack", "FrameHotStyle",
                                      "FrameSides",    "FrameStyle",    "FrameVisible",  "FramingPreference"};

// Writes a property only when the object declares it, so that no dynamic property is ever added.
bool WriteDeclared(QObject* object, const char* name, const QVariant& value) {
  const int index = object->metaObject()->indexOfProperty(name);
  if (index < 0) return false;
  return object->metaObject()->property(index).write(object, value);
}

}  // namespace

TRzFrameController::TRzFrameController(QObject* parent) : QObject(parent) {}

// Controls keep their own link and leave through RemoveControl; the list itself is only freed here.
TRzFrameController::~TRzFrameController() = default;

// Writes one setting into one control if the control's mask has its bit: fcpFrameColor is 8, so it
// needs 0x0100. For fcpAll the shift gives 0x10000, outside the 16-bit mask, and the first test
// ends the call.
void TRzFrameController::Push(QObject* control, TRzFrameControllerProperty prop,
                              TRzFrameControllerNotifications mask) {
  if (!(mask & (1u << prop))) return;
  QVariant value;
  switch (prop) {
    case fcpColor: value = FColor; break;
    case fcpFocusColor: value = FFocusColor; break;
    case fcpDisabledColor: value = FDisabledColor; break;
    case fcpReadOnlyColor: value = FReadOnlyColor; break;
    case fcpReadOnlyColorOnFocus: value = FReadOnlyColorOnFocus; break;
    case fcpParentColor: value = FParentColor; break;
    case fcpFlatButtonColor: value = FFlatButtonColor; break;
    case fcpFlatButtons: value = FFlatButtons; break;
    case fcpFrameColor: value = FFrameColor; break;
    case fcpFrameHotColor: value = FFrameHotColor; break;
    case fcpFrameHotTrack: value = FFrameHotTrack; break;
    // Enumerations and the side set travel as plain int, so the control's property has to accept
    // an int.
    case fcpFrameHotStyle: value = static_cast<int>(FFrameHotStyle); break;
    case fcpFrameSides: value = static_cast<int>(FFrameSides); break;
    case fcpFrameStyle: value = static_cast<int>(FFrameStyle); break;
    case fcpFrameVisible: value = FFrameVisible; break;
    case fcpFramingPreference: value = static_cast<int>(FFramingPreference); break;
    case fcpAll: return;
  }
  WriteDeclared(control, kPropertyNames[prop], value);
}

void TRzFrameController::UpdateControlFrame(QObject* control, TRzFrameControllerProperty prop) {
  if (!qobject_cast<QWidget*>(control)) return;
  TRzFrameControllerNotifications mask = fcpAllNotifications;
  const int index = control->metaObject()->indexOfProperty("FrameControllerNotifications");
  // A value that cannot be read as a number gives 0 here, and then Push writes nothing into the
  // control.
  if (index >= 0) mask = static_cast<TRzFrameControllerNotifications>(control->metaObject()->property(index).read(control).toUInt());
  // A client is told that something changed but not what: prop and mask are not handed on, so it
  // has to read the settings and apply its own notifications itself.
  if (auto* client = dynamic_cast<IRzFrameControllerClient*>(control)) {
    client->UpdateFromFrameController();
    return;
  }
  if (prop != fcpAll) {
    Push(control, prop, mask);
    return;
  }
  Push(control, fcpParentColor, mask);
  // With ParentColor on, Color is left out, since a colour setter may end the link to the parent,
  // as SetColor does here.
  if (!FParentColor) Push(control, fcpColor, mask);
  // The order matters to controls built on TRzFramedState: taking Color can move the focus colour
  // along, and turning on hot tracking can show the frame on all sides. FocusColor therefore
  // follows Color, and FrameSides and FrameVisible follow FrameHotTrack, so the controller's own
  // values stand at the end.
  for (TRzFrameControllerProperty p :
       {fcpDisabledColor, fcpReadOnlyColor, fcpReadOnlyColorOnFocus, fcpFocusColor, fcpFlatButtonColor,
        fcpFlatButtons, fcpFrameColor, fcpFrameHotColor, fcpFrameHotTrack, fcpFrameHotStyle, fcpFrameSides,
        fcpFrameStyle, fcpFrameVisible, fcpFramingPreference})
    Push(control, p, mask);
}

void TRzFrameController::UpdateControlFrames(TRzFrameControllerProperty prop) {
  if (FUpdateCount > 0 || !FFrameList) return;
  // A control may leave (or be freed) while it is updated.
  const std::vector<QPointer<QObject>> controls = *FFrameList;
  // The copied QPointers turn null when their object is destroyed, so a control freed by an
  // earlier push is skipped.
  for (const QPointer<QObject>& c : controls)
    if (c) UpdateControlFrame(c, prop);
}

// A null or already listed control changes nothing. A new one receives the settings at once, even
// while an update is open, because UpdateControlFrame does not look at FUpdateCount.
void TRzFrameController::AddControl(QObject* control) {
  if (!control) return;
  if (!FFrameList) FFrameList = std::make_unique<std::vector<QPointer<QObject>>>();
  if (std::find(FFrameList->begin(), FFrameList->end(), control) != FFrameList->end()) return;
  FFrameList->emplace_back(control);
  UpdateControlFrame(control, fcpAll);
}

void TRzFrameController::RemoveControl(QObject* control) {
  if (!FFrameList) return;
  auto& list = *FFrameList;
  list.erase(std::remove_if(list.begin(), list.end(), [control](const QPointer<QObject>& p) { return !p || p == control; }),
             list.end());
  if (list.empty()) FFrameList.reset();
}

void TRzFrameController::BeginUpdate() { ++FUpdateCount; }

void TRzFrameController::EndUpdate() {
  if (--FUpdateCount > 0) return;
  // A call without a matching BeginUpdate would leave -1, and the next BeginUpdate would then
  // reach just 0 and hold nothing back.
  FUpdateCount = 0;
  UpdateControlFrames(fcpAll);
}

void TRzFrameController::UpdateControls() { UpdateControlFrames(fcpAll); }

void TRzFrameController::Loaded() { UpdateControls(); }

void TRzFrameController::SetColor(TColor value) {
  if (value == FColor) return;
  if (FFocusColor == FColor) FFocusColor = value;  // the focus colour follows, without a push of its own
  FColor = value;
  FParentColor = false;
  UpdateControlFrames(fcpColor);
}

void TRzFrameController::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  UpdateControlFrames(fcpParentColor);
  // A full push leaves Color out while ParentColor is on, so it is sent now.
  if (!value) UpdateControlFrames(fcpColor);
}

// Defines a setter that stores a changed value and pushes that one setting. Name has to match the
// field: FrameColor gives SetFrameColor and FFrameColor. Color, ParentColor and FrameHotTrack do
// more than this and are written by hand.
#define RZ_SIMPLE_SETTER(Name, Type, Prop)             \
  void TRzFrameController::Set##Name(Type value) {     \
    if (value == F##Name) return;                      \
    F##Name = value;                                   \
    UpdateControlFrames(Prop);                         \
  }

RZ_SIMPLE_SETTER(FlatButtonColor, TColor, fcpFlatButtonColor)
RZ_SIMPLE_SETTER(FlatButtons, bool, fcpFlatButtons)
RZ_SIMPLE_SETTER(DisabledColor, TColor, fcpDisabledColor)
RZ_SIMPLE_SETTER(ReadOnlyColor, TColor, fcpReadOnlyColor)
RZ_SIMPLE_SETTER(ReadOnlyColorOnFocus, bool, fcpReadOnlyColorOnFocus)
RZ_SIMPLE_SETTER(FocusColor, TColor, fcpFocusColor)
RZ_SIMPLE_SETTER(FrameColor, TColor, fcpFrameColor)
RZ_SIMPLE_SETTER(FrameHotColor, TColor, fcpFrameHotColor)
RZ_SIMPLE_SETTER(FrameHotStyle, TFrameStyle, fcpFrameHotStyle)
RZ_SIMPLE_SETTER(FrameSides, TSides, fcpFrameSides)
RZ_SIMPLE_SETTER(FrameStyle, TFrameStyle, fcpFrameStyle)
RZ_SIMPLE_SETTER(FrameVisible, bool, fcpFrameVisible)
RZ_SIMPLE_SETTER(FramingPreference, TFramingPreference, fcpFramingPreference)
#undef RZ_SIMPLE_SETTER

void TRzFrameController::SetFrameHotTrack(bool value) {
  if (value == FFrameHotTrack) return;
  FFrameHotTrack = value;
  if (value) {
    // A hot-tracked frame needs a visible frame; this pushes FrameVisible itself when it was off.
    // Turning hot tracking off later leaves the frame and its sides as they are.
    SetFrameVisible(true);
    if (!Loading) FFrameSides = sdAllSides;
  }
  UpdateControlFrames(fcpFrameHotTrack);
}

void TRzFrameController::SetRegIniFile(TRzRegIniFile* value) { FRegIniFile = value; }

void TRzFrameController::Load(const QString& section) {
  if (!FRegIniFile) throw ENoRegIniFile(TControlMessage::NoRegIniFileLoad);
  TRzRegIniFile& ini = *FRegIniFile;
  // The fields are filled directly, not through the setters, so Color does not drag FocusColor
  // along and FrameHotTrack does not reset the sides.
  BeginUpdate();
  try {
    FColor = ini.ReadInteger(section, QStringLiteral("Color"), clWindow);
    FFlatButtonColor = ini.ReadInteger(section, QStringLiteral("FlatButtonColor"), clBtnFace);
    FFlatButtons = ini.ReadBool(section, QStringLiteral("FlatButtons"), true);
    FDisabledColor = ini.ReadInteger(section, QStringLiteral("DisabledColor"), clBtnFace);
    FReadOnlyColor = ini.ReadInteger(section, QStringLiteral("ReadOnlyColor"), clInfoBk);
    FReadOnlyColorOnFocus = ini.ReadBool(section, QStringLiteral("ReadOnlyColorOnFocus"), false);
    FFocusColor = ini.ReadInteger(section, QStringLiteral("FocusColor"), clWindow);
    FFrameColor = ini.ReadInteger(section, QStringLiteral("FrameColor"), clBtnShadow);
    FFrameHotColor = ini.ReadInteger(section, QStringLiteral("FrameHotColor"), clBtnShadow);
    // A stored style outside the range the property can hold keeps its default.
    auto style = [&](const char* name, TFrameStyle def) {
      const int v = ini.ReadInteger(section, QString::fromLatin1(name), def);
      return v >= fsNone && v <= fsFlatBold ? TFrameStyle(v) : def;
    };
    FFrameHotStyle = style("FrameHotStyle", fsFlatBold);
    FFrameHotTrack = ini.ReadBool(section, QStringLiteral("FrameHotTrack"), false);
    // The store keeps the sides as four separate flags and a missing flag counts as on, so an
    // empty section yields the full frame.
    TSides sides = 0;
    if (ini.ReadBool(section, QStringLiteral("FrameSides_Left"), true)) sides |= SideBit(sdLeft);
    if (ini.ReadBool(section, QStringLiteral("FrameSides_Top"), true)) sides |= SideBit(sdTop);
    if (ini.ReadBool(section, QStringLiteral("FrameSides_Right"), true)) sides |= SideBit(sdRight);
    if (ini.ReadBool(section, QStringLiteral("FrameSides_Bottom"), true)) sides |= SideBit(sdBottom);
    FFrameSides = sides;
    FFrameStyle = style("FrameStyle", fsFlat);
    FFrameVisible = ini.ReadBool(section, QStringLiteral("FrameVisible"), false);
    const int preference = ini.ReadInteger(section, QStringLiteral("FramingPreference"), fpXPThemes);
    // A stored number other than fpCustomFraming is taken as fpXPThemes.
    FFramingPreference = preference == fpCustomFraming ? fpCustomFraming : fpXPThemes;
  } catch (...) {
    // Keeps the update count balanced when a read throws. The values read so far stay and are
    // pushed before the exception goes on.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Writes under the key names that Load reads, so the two have to change together. ParentColor has
// no key: it is not saved, and Load leaves it alone.
void TRzFrameController::Save(const QString& section) {
  if (!FRegIniFile) throw ENoRegIniFile(TControlMessage::NoRegIniFileSave);
  TRzRegIniFile& ini = *FRegIniFile;
  ini.WriteInteger(section, QStringLiteral("Color"), FColor);
  ini.WriteInteger(section, QStringLiteral("FlatButtonColor"), FFlatButtonColor);
  ini.WriteBool(section, QStringLiteral("FlatButtons"), FFlatButtons);
  ini.WriteInteger(section, QStringLiteral("DisabledColor"), FDisabledColor);
  ini.WriteInteger(section, QStringLiteral("ReadOnlyColor"), FReadOnlyColor);
  ini.WriteBool(section, QStringLiteral("ReadOnlyColorOnFocus"), FReadOnlyColorOnFocus);
  ini.WriteInteger(section, QStringLiteral("FocusColor"), FFocusColor);
  ini.WriteInteger(section, QStringLiteral("FrameColor"), FFrameColor);
  ini.WriteInteger(section, QStringLiteral("FrameHotColor"), FFrameHotColor);
  ini.WriteInteger(section, QStringLiteral("FrameHotStyle"), FFrameHotStyle);
  ini.WriteBool(section, QStringLiteral("FrameHotTrack"), FFrameHotTrack);
  ini.WriteBool(section, QStringLiteral("FrameSides_Left"), HasSide(FFrameSides, sdLeft));
  ini.WriteBool(section, QStringLiteral("FrameSides_Top"), HasSide(FFrameSides, sdTop));
  ini.WriteBool(section, QStringLiteral("FrameSides_Right"), HasSide(FFrameSides, sdRight));
  ini.WriteBool(section, QStringLiteral("FrameSides_Bottom"), HasSide(FFrameSides, sdBottom));
  ini.WriteInteger(section, QStringLiteral("FrameStyle"), FFrameStyle);
  ini.WriteBool(section, QStringLiteral("FrameVisible"), FFrameVisible);
  ini.WriteInteger(section, QStringLiteral("FramingPreference"), FFramingPreference);
}

void TRzFrameController::Assign(const TRzFrameController& source) {
  if (&source == this) return;
  BeginUpdate();
  FColor = source.FColor;
  FParentColor = source.FParentColor;
  FFlatButtonColor = source.FFlatButtonColor;
  FFlatButtons = source.FFlatButtons;
  FDisabledColor = source.FDisabledColor;
  FReadOnlyColor = source.FReadOnlyColor;
  FReadOnlyColorOnFocus = source.FReadOnlyColorOnFocus;
  FFocusColor = source.FFocusColor;
  FFrameColor = source.FFrameColor;
  FFrameHotColor = source.FFrameHotColor;
  FFrameHotTrack = source.FFrameHotTrack;
  FFrameHotStyle = source.FFrameHotStyle;
  FFrameSides = source.FFrameSides;
  FFrameStyle = source.FFrameStyle;
  FFrameVisible = source.FFrameVisible;
  FFramingPreference = source.FFramingPreference;
  EndUpdate();
}

}  // namespace tavrino::rz
