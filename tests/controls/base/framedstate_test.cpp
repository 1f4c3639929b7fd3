/*
 * Tests the frame and colour state that a control keeps in TRzFramedState, with a bare QObject in
 * place of a real control. The state calls back when the frame needs repainting, and the tests
 * count those calls to separate real changes from repeated or invisible ones. Colours are checked
 * in both directions: those taken in from outside and those chosen for the enabled, focused and
 * read-only states. The last test covers how the state registers its control with a frame
 * controller.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>

#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// Member order matters: State is built last, from the address of Control, and destroyed first,
// while Control is still alive. The callback captures this, so the object must stay where it was
// built; the QObject member rules out copying.
struct Framed {
  QObject Control;
  int Repaints = 0;
  TRzFramedState State{&Control, [this] { ++Repaints; }};
};

TEST(FramedState, EachFrameSettingRepaintsOnlyWhenItChanges) {
  Framed f;
  f.State.SetFrameColor(clRed);
  f.State.SetFrameColor(clRed);
  f.State.SetFrameStyle(fsFlat);  // the default
  f.State.SetFrameSides(SideBit(sdTop));
  f.State.SetFrameVisible(true);
  // Colour, sides and visibility count once each; the repeated red and the default style do not.
  EXPECT_EQ(f.Repaints, 3);
  // Only a switch to custom framing shows in the frame.
  f.State.SetFramingPreference(fpCustomFraming);
  f.State.SetFramingPreference(fpXPThemes);
  EXPECT_EQ(f.Repaints, 4);
}

TEST(FramedState, MouseAndFocusChangesRepaintOnlyAHotTrackedFrame) {
  Framed f;
  // The first argument tells a mouse change from a focus change, the second whether it came or
  // left. A focus change does not touch OverControl.
  f.State.RefreshFrameState(true, true);
  EXPECT_EQ(f.Repaints, 0);
  EXPECT_TRUE(f.State.OverControl());
  f.State.SetFrameHotTrack(true);
  // Switching hot tracking on can repaint by itself, so counting starts after it.
  const int before = f.Repaints;
  f.State.RefreshFrameState(false, false);  // the focus left: the mouse is still over it
  EXPECT_TRUE(f.State.OverControl());
  f.State.RefreshFrameState(true, false);
  EXPECT_FALSE(f.State.OverControl());
  EXPECT_EQ(f.Repaints, before + 2);
}

TEST(FramedState, HotTrackingShowsTheFrameOnEverySideUnlessTheSidesAreKept) {
  for (bool keep : {false, true}) {
    Framed f;
    int shown = 0;
    f.State.OnFrameVisibleChanged = [&] { ++shown; };
    f.State.SetFrameSides(SideBit(sdTop));
    EXPECT_TRUE(f.State.SetFrameHotTrack(true, keep));
    // The result tells whether the setting changed. The repeated call also must not report
    // visibility again, so shown stays 1.
    EXPECT_FALSE(f.State.SetFrameHotTrack(true, keep));
    EXPECT_TRUE(f.State.FrameVisible());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.State.FrameSides(), keep ? SideBit(sdTop) : sdAllSides) << keep;
    // Switched off, the frame stays.
    f.State.SetFrameHotTrack(false);
    EXPECT_TRUE(f.State.FrameVisible());
  }
}

TEST(FramedState, ColourTakenFromOutsideBecomesNormalAndDrawsAnUnsetFocusColourAlong) {
  Framed f;
  // RefreshColors hands the state's colour to this callback, which feeds it back through
  // TakeColor. That must not be mistaken for a new normal colour.
  std::function<void(TColor)> show = [&](TColor c) { f.State.TakeColor(c); };
  EXPECT_TRUE(f.State.TakeColor(clYellow));
  EXPECT_FALSE(f.State.TakeColor(clYellow));
  EXPECT_EQ(f.State.NormalColor(), clYellow);
  EXPECT_EQ(f.State.FocusColor(), clYellow);  // never set apart: follows
  f.State.SetFocusColor(clAqua);
  f.State.TakeColor(clLime);
  EXPECT_EQ(f.State.FocusColor(), clAqua);  // set apart: stays
  // A colour shown for a state is neither the normal nor the focus colour.
  f.State.RefreshColors(true, true, false, show);
  EXPECT_EQ(f.State.Color(), clAqua);
  EXPECT_EQ(f.State.NormalColor(), clLime);
  EXPECT_FALSE(f.State.UpdatingColor());
}

TEST(FramedState, StateColours) {
  Framed f;
  f.State.SetDisabledColor(clGray);
  f.State.SetFocusColor(clAqua);
  f.State.SetReadOnlyColor(clInfoBk);
  f.State.SetNormalColor(clWhite);
  // Disabled wins over the rest. Focus comes next, unless the control is read-only and OnFocus is
  // set; then read-only, then normal. In the last case OnFocus alone changes nothing, as the
  // control is not read-only.
  const struct {
    bool Enabled, Focused, ReadOnly, OnFocus;
    TColor Expected;
  } cases[] = {
      {false, true, true, true, clGray},     {true, true, false, false, clAqua},
      {true, true, true, false, clAqua},     {true, true, true, true, clInfoBk},
      {true, false, true, false, clInfoBk},  {true, false, false, true, clWhite},
  };
  for (const auto& c : cases) {
    f.State.SetReadOnlyColorOnFocus(c.OnFocus);
    EXPECT_EQ(f.State.StateColor(c.Enabled, c.Focused, c.ReadOnly), c.Expected)
        << c.Enabled << c.Focused << c.ReadOnly << c.OnFocus;
  }
}

TEST(FramedState, TheControlLeavesItsControllerWithTheState) {
  TRzFrameController controller;
  auto f = std::make_unique<Framed>();
  f->State.SetFrameController(&controller);
  // Setting the same controller twice must not register the control twice.
  f->State.SetFrameController(&controller);
  EXPECT_EQ(controller.ControlCount(), 1);
  TRzFrameController other;
  f->State.SetFrameController(&other);
  EXPECT_EQ(controller.ControlCount(), 0);
  EXPECT_EQ(other.ControlCount(), 1);
  // Destroying the state takes the control off the list while the controller lives on to be asked.
  f.reset();
  EXPECT_EQ(other.ControlCount(), 0);
}

}  // namespace
