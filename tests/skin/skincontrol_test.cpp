/*
 * Drives TbsSkinCustomControl with skins built in memory and checks the size, resize mode, window
 * shape and pixels that come out. Most tests put a picture and one record into a MemorySkin, give
 * the control the record's name, then hand it the skin, which makes it look the record up and
 * adapt. A resize after that step shows stretching, while bounds set before it show what the skin
 * itself does to the size. Other tests send the skin's notices through a form or change the record
 * in place and call ChangeSkinData again. Painting is judged by single pixels of a rendered image.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWindow>

#include "skin/controls/skincontrol.h"
#include "skinfixtures.h"

namespace tavrino::skin {
namespace {

using test::AddRecord;
using test::MemorySkin;
using test::PixelAt;
using test::Render;
using test::Rgb;

// The geometry part of a record. ClRect comes last and has a default, so a test that does not care
// about the client area can stop its initialiser after the four points.
struct TGeometry {
  TRect SkinRect;
  TPoint LT, RT, LB, RB;
  TRect ClRect{2, 2, 8, 8};
};

// Adds a custom-control record that draws from picture 0, the one given to MemorySkin. The
// returned reference is to the record inside the skin, so a test can go on changing it after the
// control has taken the skin.
TbsDataSkinCustomControl& AddCustom(TbsSkinData& Data, const QString& Name, const TGeometry& G) {
  auto& r = AddRecord<TbsDataSkinCustomControl>(Data, Name);
  r.PictureIndex = 0;
  r.SkinRect = G.SkinRect;
  r.LTPoint = G.LT;
  r.RTPoint = G.RT;
  r.LBPoint = G.LB;
  r.RBPoint = G.RB;
  r.ClRect = G.ClRect;
  return r;
}

// A custom control that writes down the parent-background events it gets.
class TProbe : public TbsSkinCustomControl {
 public:
  using TbsSkinCustomControl::TbsSkinCustomControl;
  int ParentBackgrounds = 0;
  // Counts and does not call the base class, so the number shows only how often the event arrived.
  void CheckParentBackground() override { ++ParentBackgrounds; }
  using TbsSkinCustomControl::BroadcastParentBackground;
};

// The corner points choose the mode: 1 with all four corners, 2 for a horizontal stretch, 3 for a
// vertical one, 0 for a fixed size. A right-bottom point of (8, 0) counts as unset, so that case
// falls to mode 2 instead of 1.
TEST(SkinControl, ResizeModeFollowsTheCornerPoints) {
  struct Case {
    const char* name;
    TGeometry g;
    int mode;
  } cases[] = {
      {"empty skin rectangle", {{5, 5, 5, 20}, {2, 2}, {8, 2}, {2, 8}, {8, 8}}, -1},
      {"four corners", {{0, 0, 10, 10}, {2, 2}, {8, 2}, {2, 8}, {8, 8}}, 1},
      {"right-bottom with one zero coordinate", {{0, 0, 10, 10}, {2, 0}, {8, 0}, {}, {8, 0}}, 2},
      {"right-top only", {{0, 0, 10, 10}, {2, 0}, {8, 0}, {}, {}}, 2},
      {"left-bottom only", {{0, 0, 10, 10}, {0, 2}, {}, {0, 8}, {}}, 3},
      {"no points", {{0, 0, 10, 10}, {}, {}, {}, {}}, 0},
  };
  for (const Case& c : cases) {
    auto data = MemorySkin(QImage(10, 10, QImage::Format_RGB32));
    AddCustom(*data, QStringLiteral("c"), c.g);
    TbsSkinCustomControl control;
    control.SetSkinDataName(QStringLiteral("c"));
    control.SetSkinData(data.get());
    // The index is 0 even for the empty rectangle: the record is found, and -1 as a mode comes
    // from its geometry alone.
    EXPECT_EQ(control.FIndex, 0) << c.name;
    EXPECT_EQ(control.ResizeMode, c.mode) << c.name;
  }
}

// The side that cannot stretch takes the record's length, the other keeps the control's. In mode 2
// a 30 x 20 record in a 100 x 60 control gives 100 x 20, and the client's right edge moves by 100
// - 30 = 70, from 28 to 98. In mode 3 the bottom moves by 60 - 20 = 40, from 18 to 58.
TEST(SkinControl, ChangeSkinDataTakesTheSizeTheRecordAllows) {
  struct Case {
    const char* name;
    TGeometry g;
    QSize expected;
    TRect newClient;
  } cases[] = {
      {"mode 0 takes the picture's size", {{0, 0, 30, 20}, {}, {}, {}, {}, {2, 2, 28, 18}}, {30, 20}, {2, 2, 28, 18}},
      {"mode 2 takes its height", {{0, 0, 30, 20}, {4, 0}, {26, 0}, {}, {}, {2, 2, 28, 18}}, {100, 20}, {2, 2, 98, 18}},
      {"mode 3 takes its width", {{0, 0, 30, 20}, {0, 4}, {}, {0, 16}, {}, {2, 2, 28, 18}}, {30, 60}, {2, 2, 28, 58}},
      {"mode 1 keeps the size", {{0, 0, 30, 20}, {4, 4}, {26, 4}, {4, 16}, {26, 16}, {2, 2, 28, 18}}, {100, 60},
       {2, 2, 98, 58}},
      {"mode -1 keeps everything", {{0, 0, 0, 20}, {}, {}, {}, {}, {2, 2, 28, 18}}, {100, 60}, {}},
  };
  for (const Case& c : cases) {
    auto data = MemorySkin(QImage(30, 20, QImage::Format_RGB32));
    AddCustom(*data, QStringLiteral("c"), c.g);
    // The skin, the form and the control are declared in this order because locals die in reverse:
    // the control leaves its parent before the form would delete it, and the skin outlives both.
    QWidget form;
    TbsSkinCustomControl control(&form);
    // The bounds differ from the record in both directions and are set before the skin, so each
    // change of size can be traced to the mode.
    control.SetBounds(5, 5, 100, 60);
    control.SetSkinDataName(QStringLiteral("c"));
    control.SetSkinData(data.get());
    EXPECT_EQ(control.size(), c.expected) << c.name;
    EXPECT_EQ(control.NewClRect, c.newClient) << c.name;
    EXPECT_EQ(control.pos(), QPoint(5, 5)) << c.name;
  }
}

TEST(SkinControl, WithoutARecordTheFaceIsButtonFaceAndDefaultsSetTheSize) {
  QWidget form;
  TbsSkinCustomControl control(&form);
  control.SetBounds(0, 0, 40, 30);
  const QImage face = Render(&control);
  // The two opposite corners and the middle stand for the whole face.
  for (QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)}) EXPECT_EQ(PixelAt(face, p.x(), p.y()), Rgb(clBtnFace));

  // Without a skin a default takes effect at once: the width goes from 40 to 70.
  control.SetDefaultWidth(70);
  control.SetDefaultHeight(0);  // 0 keeps the height
  EXPECT_EQ(control.size(), QSize(70, 30));

  // A skin without a record of the control's name is no skin either; then the defaults apply again.
  auto data = MemorySkin(QImage(10, 10, QImage::Format_RGB32));
  control.SetSkinDataName(QStringLiteral("missing"));
  // Spoils the size first, so that a width of 70 afterwards can only come from the defaults being
  // applied again. The height stays 10 because its default is 0.
  control.resize(10, 10);
  control.SetSkinData(data.get());
  EXPECT_EQ(control.FIndex, -1);
  EXPECT_EQ(control.size(), QSize(70, 10));

  // With a record the defaults do not resize.
  AddCustom(*data, QStringLiteral("c"), {{0, 0, 30, 20}, {}, {}, {}, {}});
  control.SetSkinDataName(QStringLiteral("c"));
  // The record was added after the skin was first set, so the same skin is set once more to have
  // the new name looked up. With no corner points the control takes the record's 30 x 20.
  control.SetSkinData(data.get());
  control.SetDefaultWidth(90);
  EXPECT_EQ(control.size(), QSize(30, 20));
}

TEST(SkinControl, EmptySkinsAreTakenAtTheNextPaintAndFreedSkinsLetGo) {
  auto data = MemorySkin(QImage(30, 20, QImage::Format_RGB32));
  AddCustom(*data, QStringLiteral("c"), {{0, 0, 30, 20}, {}, {}, {}, {}});
  // The record is there and would fit; only this flag keeps the control from using it.
  data->Empty = true;
  QWidget form;
  TbsSkinCustomControl control(&form);
  control.SetBounds(0, 0, 100, 60);
  control.SetSkinDataName(QStringLiteral("c"));
  control.SetSkinData(data.get());
  EXPECT_EQ(control.size(), QSize(100, 60));  // no ChangeSkinData for an empty skin
  EXPECT_EQ(control.FIndex, -1);

  // Destroys the skin while the control still refers to it. The control must have dropped its
  // pointer by the time the destructor is done.
  data.reset();
  EXPECT_EQ(control.SkinData(), nullptr);
  Render(&control);  // paints skinless without touching the freed skin
  EXPECT_EQ(control.FIndex, -1);
}

TEST(SkinControl, ARecordThatCannotGiveAFaceCountsAsNone) {
  // The control keeps its size and paints the plain face, not nothing over what was there.
  struct Case {
    const char* name;
    bool otherClass;
    int pictureIndex;
    bool forced;
  } cases[] = {
      {"picture index past the list, fixed size", false, 3, false},
      {"no picture, forced background", false, -1, true},
      {"a record of another class", true, 0, false},
  };
  for (const Case& c : cases) {
    auto data = MemorySkin(QImage(30, 20, QImage::Format_RGB32));
    if (c.otherClass) {
      // Picture and rectangle are valid here, so the class of the record is the only reason to
      // refuse it.
      auto& r = AddRecord<TbsDataSkinControl>(*data, QStringLiteral("c"));
      r.PictureIndex = 0;
      r.SkinRect = {0, 0, 30, 20};
    } else {
      // The forced case gets all four corners, the other one lacks the right-bottom corner.
      AddCustom(*data, QStringLiteral("c"), {{0, 0, 30, 20}, {4, 4}, {26, 4}, {4, 16}, c.forced ? TPoint{26, 16} : TPoint{}})
          .PictureIndex = c.pictureIndex;
    }
    QWidget form;
    TbsSkinCustomControl control(&form);
    // Set before the skin, because whether the record is usable is decided when the skin is taken.
    control.FForceBackground = c.forced;
    control.SetBounds(0, 0, 100, 60);
    control.SetSkinDataName(QStringLiteral("c"));
    control.SetSkinData(data.get());
    EXPECT_EQ(control.FIndex, -1) << c.name;
    EXPECT_EQ(control.size(), QSize(100, 60)) << c.name;
    QImage face(100, 60, QImage::Format_RGB32);
    // A pixel the control failed to paint would stay magenta, which a plain check of a fresh image
    // could miss.
    face.fill(Qt::magenta);
    control.render(&face);
    for (QPoint p : {QPoint(0, 0), QPoint(50, 30), QPoint(99, 59)})
      EXPECT_EQ(PixelAt(face, p.x(), p.y()), Rgb(clBtnFace)) << c.name;
  }
}

TEST(SkinControl, ControlsFollowTheSkinNoticesTheirFormReceives) {
  auto data = MemorySkin(QImage(30, 20, QImage::Format_RGB32));
  AddCustom(*data, QStringLiteral("c"), {{0, 0, 30, 20}, {}, {}, {}, {}});
  data->Empty = true;
  QWidget form;
  // The control sits one level below a plain widget, so the form's notice has to travel further
  // than to its direct children.
  QWidget inner(&form);
  TbsSkinCustomControl control(&inner);
  control.SetBounds(0, 0, 100, 60);
  control.SetSkinDataName(QStringLiteral("c"));
  control.SetSkinData(data.get());
  form.show();

  // The flag alone changes nothing for the control; the notice on the next line makes it look
  // again.
  data->Empty = false;
  data->SendSkinDataMessage(WM_SKINCHANGED);
  EXPECT_EQ(control.FIndex, 0);
  EXPECT_EQ(control.size(), QSize(30, 20));

  data->SendSkinDataMessage(WM_BEGINSKINCHANGE);
  EXPECT_EQ(control.FIndex, -1);

  // Another skin's notices are not ours.
  auto other = MemorySkin(QImage(1, 1, QImage::Format_RGB32));
  // The notice above reset the index, so it is put back by hand to see whether the foreign skin's
  // notice would clear it.
  control.FIndex = 0;
  other->SendSkinDataMessage(WM_BEGINSKINCHANGE);
  EXPECT_EQ(control.FIndex, 0);
}

TEST(SkinControl, TheMaskShapesTheWindowAndItsRemovalUnshapesIt) {
  QImage mask(30, 20, QImage::Format_RGB32);
  mask.fill(Qt::white);
  // The black part is what remains of the window: columns 5 to 24, with five white columns cut off
  // on either side. The painter is a temporary and ends with the statement, before the mask is
  // copied into the skin.
  QPainter(&mask).fillRect(5, 0, 20, 20, Qt::black);
  auto data = MemorySkin(QImage(30, 20, QImage::Format_RGB32));
  data->FActivePictures.push_back(mask);
  auto& record = AddCustom(*data, QStringLiteral("c"), {{0, 0, 30, 20}, {}, {}, {}, {}});
  // The mask was pushed behind the picture, which holds index 0.
  record.MaskPictureIndex = 1;
  QWidget form;
  TbsSkinCustomControl control(&form);
  control.SetSkinDataName(QStringLiteral("c"));
  control.SetSkinData(data.get());
  ASSERT_TRUE(control.WindowRegion().has_value());
  EXPECT_EQ(control.WindowRegion()->boundingRect(), QRect(5, 0, 20, 20));
  EXPECT_EQ(control.mask().boundingRect(), QRect(5, 0, 20, 20));

  record.MaskPictureIndex = -1;
  // Changing the record tells the control nothing, so the test calls this itself.
  control.ChangeSkinData();
  EXPECT_FALSE(control.WindowRegion().has_value());
  EXPECT_TRUE(control.mask().isEmpty());

  // A record without a skin rectangle has nothing to shape by: the old shape goes too.
  record.MaskPictureIndex = 1;
  // Brings the shape back first; otherwise its absence below would prove nothing.
  control.ChangeSkinData();
  ASSERT_TRUE(control.WindowRegion().has_value());
  record.SkinRect = {0, 0, 0, 20};
  control.ChangeSkinData();
  EXPECT_EQ(control.ResizeMode, -1);
  EXPECT_FALSE(control.WindowRegion().has_value());
  EXPECT_TRUE(control.mask().isEmpty());
}

// An edge beyond the stretching middle moves with its corner, an edge before it stays. The top
// band (2, 2, 38, 8) keeps its left at 2 while its right goes to 38 + 60 = 98. The right-bottom
// rectangle moves whole: 32 + 60 = 92 and 22 + 20 = 42.
TEST(SkinControl, MapSkinRectMovesRectanglesWithTheCorners) {
  // A 40 x 30 skin rectangle shown at 100 x 50: dx 60, dy 20.
  struct Case {
    const char* name;
    TGeometry g;
    TRect in, out;
  } cases[] = {
      {"left-top corner stays", {{0, 0, 40, 30}, {10, 10}, {30, 10}, {10, 20}, {30, 20}}, {2, 2, 8, 8}, {2, 2, 8, 8}},
      {"right-top corner moves right", {{0, 0, 40, 30}, {10, 10}, {30, 10}, {10, 20}, {30, 20}}, {32, 2, 38, 8},
       {92, 2, 98, 8}},
      {"right-bottom corner moves both ways", {{0, 0, 40, 30}, {10, 10}, {30, 10}, {10, 20}, {30, 20}},
       {32, 22, 38, 28}, {92, 42, 98, 48}},
      {"top band stretches", {{0, 0, 40, 30}, {10, 10}, {30, 10}, {10, 20}, {30, 20}}, {2, 2, 38, 8}, {2, 2, 98, 8}},
      {"horizontal: across the middle", {{0, 0, 40, 30}, {10, 0}, {30, 0}, {}, {}}, {5, 2, 35, 8}, {5, 2, 95, 8}},
      {"horizontal: right part", {{0, 0, 40, 30}, {10, 0}, {30, 0}, {}, {}}, {31, 2, 38, 8}, {91, 2, 98, 8}},
      {"vertical: lower part", {{0, 0, 40, 30}, {0, 10}, {}, {0, 20}, {}}, {2, 22, 8, 28}, {2, 42, 8, 48}},
  };
  for (const Case& c : cases) {
    auto data = MemorySkin(QImage(40, 30, QImage::Format_RGB32));
    AddCustom(*data, QStringLiteral("c"), c.g);
    QWidget form;
    TbsSkinCustomControl control(&form);
    control.SetSkinDataName(QStringLiteral("c"));
    control.SetSkinData(data.get());
    // Comes after the skin, since taking the skin would pull a fixed side back to the record's
    // length.
    control.SetBounds(0, 0, 100, 50);
    TRect out;
    control.MapSkinRect(c.in, out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// At 30 x 20 the 12 x 12 face grows by 18 and 8. Pixel (29, 19) lies in the right-bottom corner
// and so comes from (29 - 18, 19 - 8) = (11, 11). Inside the client the source repeats every 6
// pixels: x = 10 is 7 past the edge at 3, 7 mod 6 is 1, so it shows column 4.
TEST(SkinControl, AForcedBackgroundIsComposedFromBorderStripsAndATiledClient) {
  // A 12 x 12 face: a 3-pixel border, a client area (3, 3, 9, 9) that is tiled.
  const QImage picture = test::PositionPicture(12, 12);
  auto data = MemorySkin(picture);
  AddCustom(*data, QStringLiteral("c"), {{0, 0, 12, 12}, {3, 3}, {9, 3}, {3, 9}, {9, 9}, {3, 3, 9, 9}});
  QWidget form;
  TbsSkinCustomControl control(&form);
  control.FForceBackground = true;
  control.SetSkinDataName(QStringLiteral("c"));
  control.SetSkinData(data.get());
  control.SetBounds(0, 0, 30, 20);
  const QImage face = Render(&control);
  // Converts to RGB32 so that the comparison does not depend on the format the picture was made
  // in.
  auto source = [&](int x, int y) { return test::PixelAt(picture.convertToFormat(QImage::Format_RGB32), x, y); };
  EXPECT_EQ(PixelAt(face, 0, 0), source(0, 0));
  EXPECT_EQ(PixelAt(face, 29, 19), source(11, 11));
  EXPECT_EQ(PixelAt(face, 3, 3), source(3, 3));    // first tile
  EXPECT_EQ(PixelAt(face, 9, 3), source(3, 3));    // second tile, 6 pixels on
  EXPECT_EQ(PixelAt(face, 10, 10), source(4, 4));  // tiles repeat down too
}

TEST(SkinControl, BroadcastParentBackgroundReachesEveryChild) {
  QWidget form;
  TProbe parent(&form);
  TProbe first(&parent), second(&parent);
  // A child that is no skin control must be passed over without upsetting the broadcast.
  QWidget plain(&parent);
  parent.BroadcastParentBackground();
  EXPECT_EQ(first.ParentBackgrounds, 1);
  EXPECT_EQ(second.ParentBackgrounds, 1);
  // The broadcast goes to the children and not to the sender itself.
  EXPECT_EQ(parent.ParentBackgrounds, 0);
}

TEST(SkinControl, MouseEntryEventsNameTheControl) {
  QWidget form;
  form.resize(100, 100);
  TbsSkinCustomControl control(&form);
  control.SetBounds(10, 10, 40, 40);
  std::vector<QString> log;
  control.OnMouseEnter = [&](QObject* s) { log.push_back(s == &control ? "enter" : "?"); };
  control.OnMouseLeave = [&](QObject* s) { log.push_back(s == &control ? "leave" : "?"); };
  form.show();
  // The window handle exists only once the form has been shown. Moves are sent to the window and
  // not to the control, so Qt itself has to find the widget under the pointer.
  QWindow* window = form.windowHandle();
  // Parks the pointer outside the control, whose area runs from 10 to 49, so that the next move is
  // a real entry.
  QTest::mouseMove(window, QPoint(80, 80));
  QTest::mouseMove(window, QPoint(20, 20));
  QTest::mouseMove(window, QPoint(80, 80));
  EXPECT_EQ(log, (std::vector<QString>{"enter", "leave"}));
}

}  // namespace
}  // namespace tavrino::skin
