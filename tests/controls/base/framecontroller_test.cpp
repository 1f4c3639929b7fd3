/*
 * Drives TRzFrameController through its setters and watches what reaches registered controls.
 * FramedTestControl records each property write by name, so the tests can tell a full push of
 * fifteen settings from a single one, and see its order. ClientTestControl stands for controls
 * that are called to update themselves. The last test runs the settings through a TRzRegIniFile
 * and Assign, where a whole set must arrive as one push.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "controls/base/controlerrors.h"
#include "controls/base/framecontroller.h"
#include "controls/base/regini.h"
#include "framedtestcontrol.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::ClientTestControl;
using tavrino::test::FramedTestControl;

namespace {

TEST(FrameController, RegisteringPushesEverySettingInOrder) {
  TRzFrameController controller;
  FramedTestControl control;
  controller.AddControl(&control);
  // The whole list is compared, so a changed order fails as well as a missing setting. FlatButtons
  // is absent because the control has no such property.
  EXPECT_EQ(control.Writes, (QStringList{"ParentColor", "Color", "DisabledColor", "ReadOnlyColor",
                                         "ReadOnlyColorOnFocus", "FocusColor", "FlatButtonColor", "FrameColor",
                                         "FrameHotColor", "FrameHotTrack", "FrameHotStyle", "FrameSides",
                                         "FrameStyle", "FrameVisible", "FramingPreference"}));
  EXPECT_EQ(control.Color, clWindow);
  EXPECT_EQ(control.FrameHotStyle, fsFlatBold);
  EXPECT_EQ(control.FrameSides, sdAllSides);
  EXPECT_EQ(control.FramingPreference, fpXPThemes);
  // No property the control lacks was added on the fly.
  EXPECT_TRUE(control.dynamicPropertyNames().isEmpty());

  control.Writes.clear();
  controller.AddControl(&control);  // already registered
  EXPECT_TRUE(control.Writes.isEmpty());
  EXPECT_EQ(controller.ControlCount(), 1);

  // With ParentColor on, fcpAll leaves Color alone.
  controller.SetParentColor(true);
  // SetParentColor may have written to the control itself; only the writes of UpdateControls
  // should count here.
  control.Writes.clear();
  controller.UpdateControls();
  EXPECT_FALSE(control.Writes.contains("Color"));
  EXPECT_TRUE(control.ParentColor);
}

TEST(FrameController, SettersPushOnlyWhatTheControlTakes) {
  TRzFrameController controller;
  FramedTestControl all, noFrameColor;
  // The mask has one bit per setting, at the position given by its fcp constant. Clearing a bit
  // makes the controller pass over that property on this control.
  noFrameColor.Notifications = fcpAllNotifications & ~(1u << fcpFrameColor);
  controller.AddControl(&all);
  controller.AddControl(&noFrameColor);
  // Assigned straight to the field, this marker would be overwritten if the push ignored the mask.
  noFrameColor.FrameColor = 0x123456;
  controller.SetFrameColor(clRed);
  EXPECT_EQ(all.FrameColor, clRed);
  EXPECT_EQ(noFrameColor.FrameColor, 0x123456);

  all.Writes.clear();
  controller.SetFrameColor(clRed);  // unchanged: no push
  controller.SetFlatButtons(false);  // no such property: skipped silently
  EXPECT_TRUE(all.Writes.isEmpty());
  EXPECT_TRUE(all.dynamicPropertyNames().isEmpty());

  // The focus colour follows the colour it equalled, but reaches controls only with the next full push.
  controller.SetColor(clYellow);
  EXPECT_EQ(controller.FocusColor(), clYellow);
  EXPECT_EQ(all.Writes, QStringList{"Color"});
  EXPECT_EQ(all.FocusColor, clWindow);
  controller.UpdateControls();
  EXPECT_EQ(all.FocusColor, clYellow);

  all.Writes.clear();
  // Hot tracking needs a visible frame, so FrameVisible is switched on and pushed first.
  // FrameSides is not written, since the control already has sdAllSides from registering.
  controller.SetFrameHotTrack(true);
  EXPECT_EQ(all.Writes, (QStringList{"FrameVisible", "FrameHotTrack"}));
  EXPECT_TRUE(all.FrameVisible);

  controller.RemoveControl(&noFrameColor);
  // Removing a control that is no longer registered has no effect.
  controller.RemoveControl(&noFrameColor);
  controller.RemoveControl(&all);
  EXPECT_EQ(controller.ControlCount(), 0);
  TRzFrameController empty;
  empty.RemoveControl(&all);  // no list at all
}

TEST(FrameController, UpdatesBatchAndClientsReadThemselves) {
  TRzFrameController controller;
  FramedTestControl control;
  ClientTestControl client;
  // A plain QObject has none of the frame properties; adding it and the pushes that follow must
  // still work.
  QObject notAControl;
  controller.AddControl(&control);
  controller.AddControl(&client);
  controller.AddControl(&notAControl);
  EXPECT_EQ(client.Updates, 1);
  EXPECT_EQ(client.FrameColor, 0);  // its own update replaces the push

  control.Writes.clear();
  // Updates nest: the inner EndUpdate pushes nothing, and the outer one makes a full push although
  // only FrameStyle changed. The client's count goes from 1 to 2, so it too is called just once
  // for the batch.
  controller.BeginUpdate();
  controller.BeginUpdate();
  controller.SetFrameStyle(fsGroove);
  controller.EndUpdate();
  EXPECT_TRUE(control.Writes.isEmpty());
  controller.EndUpdate();
  EXPECT_EQ(control.Writes.size(), 15);
  EXPECT_EQ(control.FrameStyle, fsGroove);
  EXPECT_EQ(client.Updates, 2);

  // EndUpdate without BeginUpdate resets the count and pushes everything.
  control.Writes.clear();
  controller.EndUpdate();
  EXPECT_EQ(control.Writes.size(), 15);
  // The stray EndUpdate must not leave the count off balance, or this setter would not push at
  // once.
  controller.SetFrameColor(clBlue);
  EXPECT_EQ(control.FrameColor, clBlue);

  {
    FramedTestControl shortLived;
    controller.AddControl(&shortLived);
  }
  controller.UpdateControls();  // a freed control is passed over
}

TEST(FrameController, LoadSaveAndAssign) {
  TRzFrameController controller;
  // FAIL returns from the test, so passing this block means that Load threw and did not just
  // return.
  try {
    controller.Load(QStringLiteral("Frames"));
    FAIL();
  } catch (const ENoRegIniFile& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot load Custom Framing settings--No TRzRegIniFile component specified"));
  }
  try {
    controller.Save(QStringLiteral("Frames"));
    FAIL();
  } catch (const ENoRegIniFile& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot save Custom Framing settings--No TRzRegIniFile component specified"));
  }

  const QString path = test::TempRoot() + QStringLiteral("/frames.ini");
  // Values left in the file by an earlier run would spoil the empty section and the key count
  // below.
  QFile::remove(path);
  // Store and control are declared after the controller and so are destroyed before it; the
  // controller has to cope with losing both.
  TRzRegIniFile store;
  store.SetPath(path);
  controller.SetRegIniFile(&store);
  FramedTestControl control;
  controller.AddControl(&control);
  // Values other than the defaults, so that the load below has something to reset.
  controller.SetFrameStyle(fsGroove);
  controller.SetFrameSides(SideBit(sdTop));
  control.Writes.clear();
  controller.Load(QStringLiteral("Empty"));
  // An empty section gives the defaults, pushed once at the end.
  EXPECT_EQ(controller.FrameHotStyle(), fsFlatBold);
  EXPECT_EQ(controller.FrameStyle(), fsFlat);
  EXPECT_EQ(controller.FramingPreference(), fpXPThemes);
  EXPECT_EQ(controller.FrameSides(), sdAllSides);
  EXPECT_TRUE(controller.FlatButtons());
  EXPECT_EQ(controller.ReadOnlyColor(), clInfoBk);
  EXPECT_EQ(control.Writes.size(), 15);
  EXPECT_EQ(control.FrameStyle, fsFlat);
  // A stored style the property cannot hold keeps the default.
  store.WriteInteger(QStringLiteral("Odd"), QStringLiteral("FrameStyle"), int(fsFlatRounded));
  store.WriteInteger(QStringLiteral("Odd"), QStringLiteral("FrameHotStyle"), -1);
  controller.Load(QStringLiteral("Odd"));
  EXPECT_EQ(controller.FrameStyle(), fsFlat);
  EXPECT_EQ(controller.FrameHotStyle(), fsFlatBold);

  controller.SetFrameStyle(fsBump);
  // These two sides do not survive: SetFrameHotTrack(true) below widens them to sdAllSides, and
  // that is what Save writes.
  controller.SetFrameSides(SideBit(sdLeft) | SideBit(sdBottom));
  controller.SetColor(0x00C0FFEE);
  controller.SetFrameHotTrack(true);
  controller.Save(QStringLiteral("Frames"));
  EXPECT_EQ(store.ReadInteger(QStringLiteral("Frames"), QStringLiteral("FrameStyle"), -1), int(fsBump));
  EXPECT_EQ(store.ReadSection(QStringLiteral("Frames")).first(), QStringLiteral("Color"));
  // More keys are stored than the fifteen settings a FramedTestControl receives.
  EXPECT_EQ(store.ReadSection(QStringLiteral("Frames")).size(), 18);

  TRzFrameController other;
  other.SetRegIniFile(&store);
  other.Load(QStringLiteral("Frames"));
  EXPECT_EQ(other.FrameStyle(), fsBump);
  EXPECT_EQ(other.FrameSides(), sdAllSides);  // hot tracking set all four before the save
  EXPECT_EQ(other.Color(), 0x00C0FFEE);
  EXPECT_TRUE(other.FrameHotTrack());

  TRzFrameController copy;
  FramedTestControl copied;
  copy.AddControl(&copied);
  copied.Writes.clear();
  // Assign copies the settings and pushes them once to the copy's own control, but it does not
  // take over the store.
  copy.Assign(other);
  EXPECT_EQ(copy.FrameStyle(), fsBump);
  EXPECT_EQ(copy.RegIniFile(), nullptr);
  EXPECT_EQ(copied.Writes.size(), 15);

  {
    // Destroyed at the end of this block while the controller still refers to it.
    TRzRegIniFile gone;
    copy.SetRegIniFile(&gone);
  }
  EXPECT_EQ(copy.RegIniFile(), nullptr);  // a freed store is forgotten
}

}  // namespace
