#pragma once
#include <QStringList>
#include <QWidget>

#include "controls/base/framecontroller.h"

namespace tavrino::test {

// A framed control as the controller sees it: the sixteen properties, each write recorded by name.
class FramedTestControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Color MEMBER Color WRITE SetColor)
  Q_PROPERTY(int FocusColor MEMBER FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor MEMBER DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int ReadOnlyColor MEMBER ReadOnlyColor WRITE SetReadOnlyColor)
  Q_PROPERTY(bool ReadOnlyColorOnFocus MEMBER ReadOnlyColorOnFocus WRITE SetReadOnlyColorOnFocus)
  Q_PROPERTY(bool ParentColor MEMBER ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FlatButtonColor MEMBER FlatButtonColor WRITE SetFlatButtonColor)
  Q_PROPERTY(int FrameColor MEMBER FrameColor WRITE SetFrameColor)
  Q_PROPERTY(int FrameHotColor MEMBER FrameHotColor WRITE SetFrameHotColor)
  Q_PROPERTY(bool FrameHotTrack MEMBER FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle MEMBER FrameHotStyle WRITE SetFrameHotStyle)
  Q_PROPERTY(int FrameSides MEMBER FrameSides WRITE SetFrameSides)
  Q_PROPERTY(int FrameStyle MEMBER FrameStyle WRITE SetFrameStyle)
  Q_PROPERTY(bool FrameVisible MEMBER FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference MEMBER FramingPreference WRITE SetFramingPreference)
  Q_PROPERTY(uint FrameControllerNotifications MEMBER Notifications)
  // No FlatButtons property: the controller must skip that setting.

 public:
  // Fields start at zero or false, so a pushed setting shows up as a changed value. The tests read
  // and write them directly, which leaves no entry in Writes.
  int Color = 0, FocusColor = 0, DisabledColor = 0, ReadOnlyColor = 0, FlatButtonColor = 0, FrameColor = 0,
      FrameHotColor = 0, FrameHotStyle = 0, FrameSides = 0, FrameStyle = 0, FramingPreference = 0;
  bool ReadOnlyColorOnFocus = false, ParentColor = false, FrameHotTrack = false, FrameVisible = false;
  // Read by the controller through FrameControllerNotifications; a test clears bits here to refuse
  // settings.
  uint Notifications = rz::fcpAllNotifications;
  // Names in the order written, including writes of an unchanged value. Tests clear it before the
  // step they measure.
  QStringList Writes;

// Name serves as field, setter suffix and logged text, so it must match the Q_PROPERTY. A new
// recorded property needs all three: declaration, field and a line below.
#define TEST_SETTER(Name, Type)  \
  void Set##Name(Type v) {       \
    Name = v;                    \
    Writes << QStringLiteral(#Name); \
  }
  TEST_SETTER(Color, int)
  TEST_SETTER(FocusColor, int)
  TEST_SETTER(DisabledColor, int)
  TEST_SETTER(ReadOnlyColor, int)
  TEST_SETTER(ReadOnlyColorOnFocus, bool)
  TEST_SETTER(ParentColor, bool)
  TEST_SETTER(FlatButtonColor, int)
  TEST_SETTER(FrameColor, int)
  TEST_SETTER(FrameHotColor, int)
  TEST_SETTER(FrameHotTrack, bool)
  TEST_SETTER(FrameHotStyle, int)
  TEST_SETTER(FrameSides, int)
  TEST_SETTER(FrameStyle, int)
  TEST_SETTER(FrameVisible, bool)
  TEST_SETTER(FramingPreference, int)
#undef TEST_SETTER
};

// A control that reads the controller itself.
class ClientTestControl : public QWidget, public rz::IRzFrameControllerClient {
  Q_OBJECT
  Q_PROPERTY(int FrameColor MEMBER FrameColor)
 public:
  // Nothing in this class sets it, so a value other than 0 would mean the controller wrote the
  // property.
  int FrameColor = 0;
  int Updates = 0;
  void UpdateFromFrameController() override { ++Updates; }
};

}  // namespace tavrino::test
