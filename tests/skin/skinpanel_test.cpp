#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <QTest>

#include "controls/base/childalign.h"
#include "controls/base/imagelist.h"
#include "skin/controls/skinpanel.h"
#include "skin/data/skindata.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

using test::PixelAt;
using test::Render;
using test::Rgb;

// A skinless panel of 150 x 150 on a form.
struct TPanelForm {
  QWidget Form;
  TbsSkinPanel* Panel = new TbsSkinPanel(&Form);
  TPanelForm() {
    Form.resize(200, 200);
    Panel->SetBounds(10, 10, 150, 150);
  }
};

TEST(SkinPanel, SkinlessBorderStylesDrawTheirRingAndInsetTheClient) {
  struct Case {
    TbsSkinBorderStyle style;
    TColor topLeft, bottomRight;
    TRect client;
  } cases[] = {
      {bvNone, clBtnFace, clBtnFace, {0, 0, 150, 150}},
      {bvRaised, clBtnHighlight, clBtnShadow, {1, 1, 149, 149}},
      {bvLowered, clBtnShadow, clBtnHighlight, {1, 1, 149, 149}},
      {bvFrame, clBtnShadow, clBtnShadow, {1, 1, 149, 149}},
  };
  for (const Case& c : cases) {
    TPanelForm f;
    f.Panel->SetBorderStyle(c.style);
    const QImage face = Render(f.Panel);
    EXPECT_EQ(PixelAt(face, 0, 0), Rgb(c.topLeft)) << c.style;
    EXPECT_EQ(PixelAt(face, 0, 148), Rgb(c.topLeft)) << c.style;
    EXPECT_EQ(PixelAt(face, 148, 0), Rgb(c.topLeft)) << c.style;
    EXPECT_EQ(PixelAt(face, 149, 0), Rgb(c.bottomRight)) << c.style;  // the corners they share
    EXPECT_EQ(PixelAt(face, 0, 149), Rgb(c.bottomRight)) << c.style;
    EXPECT_EQ(PixelAt(face, 149, 149), Rgb(c.bottomRight)) << c.style;
    EXPECT_EQ(PixelAt(face, 75, 75), Rgb(clBtnFace)) << c.style;
    EXPECT_EQ(f.Panel->GetSkinClientRect(), c.client) << c.style;
  }
}

// BorderStyle matters to a skinned panel too: without a border a panel in resize mode 1 shows its skin's client
// part whole, and its children take the whole panel at once.
TEST(SkinPanel, ASkinnedPanelsBorderStyleRealignsItsChildren) {
  TPanelForm f;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  auto data = test::MemorySkin(picture);
  auto& r = test::AddRecord<TbsDataSkinPanelControl>(*data, QStringLiteral("panel"));
  r.PictureIndex = 0;
  r.SkinRect = {0, 0, 40, 30};
  r.LTPoint = {8, 8};
  r.RTPoint = {32, 8};
  r.LBPoint = {8, 22};
  r.RBPoint = {32, 22};
  r.ClRect = {8, 8, 32, 22};
  auto* child = new QWidget(f.Panel);
  rz::SetChildAlign(child, rz::alClient);
  child->show();
  f.Panel->SetSkinData(data.get());
  ASSERT_NE(f.Panel->FIndex, -1);
  EXPECT_EQ(child->geometry(), QRect(8, 8, 150 - 16, 150 - 16));
  f.Panel->SetBorderStyle(bvNone);
  EXPECT_EQ(child->geometry(), QRect(0, 0, 150, 150));
  f.Panel->SetBorderStyle(bvFrame);
  EXPECT_EQ(child->geometry(), QRect(8, 8, 150 - 16, 150 - 16));
}

// A skinned face shows the caption and the roll-up arrow outside caption mode too (where its record has a
// caption rectangle): changing either paints the panel again.
TEST(SkinPanel, ASkinnedPanelRepaintsForItsCaptionAndArrow) {
  TPanelForm f;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  auto data = test::MemorySkin(picture);
  auto& r = test::AddRecord<TbsDataSkinPanelControl>(*data, QStringLiteral("panel"));
  r.PictureIndex = 0;
  r.SkinRect = {0, 0, 40, 30};
  r.ClRect = {8, 8, 32, 22};
  r.CaptionRect = {8, 0, 32, 8};
  f.Panel->SetSkinData(data.get());
  f.Form.show();
  int paints = 0;
  struct TPaintCounter : QObject {
    int& Count;
    explicit TPaintCounter(int& count) : Count(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++Count;
      return false;
    }
  } counter(paints);
  f.Panel->installEventFilter(&counter);
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"caption", [&] { f.Panel->SetCaption(QStringLiteral("Ab")); }},
      {"roll-up arrow", [&] { f.Panel->SetRollUpMode(true); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    QCoreApplication::processEvents();
    paints = 0;
    change();
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);
  }
  f.Panel->removeEventFilter(&counter);
}

TEST(SkinPanel, TheCaptionBandTakesTheClientTopAndCentresItsText) {
  TPanelForm f;
  f.Panel->SetBorderStyle(bvRaised);
  f.Panel->SetCaption(QStringLiteral("Panel"));
  f.Panel->SetCaptionMode(true);
  EXPECT_EQ(f.Panel->GetSkinClientRect(), (TRect{1, 23, 149, 149}));
  auto* child = new QWidget(f.Panel);
  child->resize(10, 30);
  rz::SetChildAlign(child, rz::alTop);
  EXPECT_EQ(child->geometry(), QRect(1, 23, 148, 30));

  // The text lies inside the band's inner rectangle, vertically centred in it.
  const QImage face = Render(f.Panel);
  int top = 150, bottom = -1;
  for (int y = 0; y < 150; ++y)
    for (int x = 4; x < 100; ++x)
      if (PixelAt(face, x, y) == Rgb(clWindowText)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_LE(top, bottom);
  EXPECT_GE(top, 3);
  EXPECT_LE(bottom, 19);
  EXPECT_LE(std::abs((top - 3) - (19 - bottom)), 4);

  f.Panel->SetRibbonStyle(true);
  EXPECT_EQ(f.Panel->GetSkinClientRect(), (TRect{1, 1, 149, 127}));
  EXPECT_EQ(child->geometry(), QRect(1, 1, 148, 30));  // the band went to the bottom, the child up
}

TEST(SkinPanel, ARightAlignedCaptionMakesRoomForItsImage) {
  // The same right-aligned caption without and with an image-list image: the text keeps its place
  // and stays whole, the image goes in front of it.
  rz::TCustomImageList images(16, 16);
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::blue);
  images.AddMasked(image, clWhite);
  struct TText {
    int Left = 1000, Pixels = 0, ImageRight = -1;
  };
  auto caption = [&](bool withImage) {
    TPanelForm f;
    f.Panel->SetCaption(QStringLiteral("Right aligned words"));
    f.Panel->SetCaptionMode(true);
    f.Panel->SetDefaultAlignment(taRightJustify);
    if (withImage) {
      f.Panel->SetCaptionImageList(&images);
      f.Panel->SetCaptionImageIndex(0);
    }
    const QImage face = Render(f.Panel);
    TText t;
    for (int y = 2; y < 20; ++y)
      for (int x = 2; x < 148; ++x) {
        if (PixelAt(face, x, y) == Rgb(clWindowText)) {
          t.Left = std::min(t.Left, x);
          ++t.Pixels;
        }
        if (PixelAt(face, x, y) == 0xFF0000) t.ImageRight = std::max(t.ImageRight, x);
      }
    return t;
  };
  const TText plain = caption(false), withImage = caption(true);
  ASSERT_GT(plain.Pixels, 0);
  EXPECT_EQ(withImage.Left, plain.Left);
  EXPECT_EQ(withImage.Pixels, plain.Pixels);
  EXPECT_GE(withImage.ImageRight, 0);
  EXPECT_LT(withImage.ImageRight, withImage.Left);
}

TEST(SkinPanel, RollingUpKeepsTheCaptionBandAndRollingDownRestores) {
  TPanelForm f;
  f.Panel->SetCaptionMode(true);
  f.Panel->SetRollUpMode(true);
  auto* child = new QWidget(f.Panel);
  f.Form.show();
  f.Panel->setMaximumHeight(400);
  std::vector<bool> states;
  f.Panel->OnChangeRollUpState = [&](QObject*) { states.push_back(f.Panel->RollUpState()); };

  f.Panel->SetRollUpState(true);
  EXPECT_EQ(f.Panel->height(), 23);
  EXPECT_EQ(f.Panel->RealHeight(), 150);
  EXPECT_TRUE(child->isHidden());
  EXPECT_EQ(f.Panel->maximumHeight(), QWIDGETSIZE_MAX);  // constraints are cleared while rolled up

  f.Panel->SetRollUpState(false);
  EXPECT_EQ(f.Panel->height(), 150);
  EXPECT_EQ(f.Panel->RealHeight(), -1);
  EXPECT_FALSE(child->isHidden());
  EXPECT_EQ(states, (std::vector<bool>{true, false}));

  // The constraints saved by the last assignment in roll-up mode come back only through an assignment
  // outside it, which changes no state.
  f.Panel->setMaximumHeight(400);
  f.Panel->SetRollUpState(true);
  f.Panel->SetRollUpMode(false);
  f.Panel->SetRollUpState(false);
  EXPECT_TRUE(f.Panel->RollUpState());
  EXPECT_EQ(f.Panel->maximumHeight(), 400);
}

// A skin change while rolled up redoes the roll-up for the new skin; after rolling down the aligned
// children follow the panel again.
TEST(SkinPanel, ASkinChangeWhileRolledUpLeavesTheAlignmentToComeBack) {
  TPanelForm f;
  TbsSkinData data;
  f.Panel->SetSkinData(&data);
  f.Panel->SetCaptionMode(true);
  f.Panel->SetRollUpMode(true);
  auto* child = new QWidget(f.Panel);
  child->resize(10, 30);
  rz::SetChildAlign(child, rz::alTop);
  f.Form.show();
  f.Panel->SetRollUpState(true);
  for (int change = 0; change < 2; ++change) data.ClearSkin();
  EXPECT_EQ(f.Panel->height(), 23);
  EXPECT_EQ(f.Panel->RealHeight(), 150);
  EXPECT_TRUE(child->isHidden());
  f.Panel->SetRollUpState(false);
  EXPECT_EQ(f.Panel->height(), 150);
  EXPECT_FALSE(child->isHidden());
  f.Panel->SetBounds(10, 10, 180, 150);
  EXPECT_EQ(child->geometry(), QRect(1, 23, 178, 30));
}

TEST(SkinPanel, CheckingEnablesTheChildrenAndAlwaysTellsOnChecked) {
  TPanelForm f;
  auto* a = new QWidget(f.Panel);
  auto* b = new QWidget(f.Panel);
  int checked = 0;
  f.Panel->OnChecked = [&](QObject* s) { checked += s == f.Panel; };

  f.Panel->SetChecked(false);  // outside checked mode: the children keep their state
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(a->isEnabled());

  f.Panel->SetCheckedMode(true);
  f.Panel->SetChecked(false);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  f.Panel->SetChecked(true);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_EQ(checked, 3);

  f.Panel->SetAutoEnabledControls(false);
  f.Panel->SetChecked(false);
  EXPECT_TRUE(b->isEnabled());
}

TEST(SkinPanel, AClickOnTheBandTogglesWhereTheBandIsDrawn) {
  struct Case {
    bool ribbon;
    QPoint at;
    bool toggles;
  } cases[] = {
      {false, {75, 10}, true},
      {false, {75, 140}, false},
      {true, {75, 140}, true},  // the ribbon band lies at the bottom, and so does its click area
      {true, {75, 10}, false},
  };
  for (const Case& c : cases) {
    TPanelForm f;
    f.Panel->SetCaptionMode(true);
    f.Panel->SetCheckedMode(true);
    f.Panel->SetRibbonStyle(c.ribbon);
    f.Form.show();
    int ups = 0;
    f.Panel->OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };
    QTest::mouseClick(f.Panel, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(f.Panel->Checked(), c.toggles) << c.ribbon << " " << c.at.y();
    EXPECT_EQ(ups, 1);
  }
}

TEST(SkinPanel, TheSkinnedCaptionSitsOnAPlateWithBothEndsWhole) {
  // The plate's picture: 5 red columns on the left, green in the middle, 7 blue on the right.
  QImage picture(100, 60, QImage::Format_RGB32);
  picture.fill(qRgb(200, 200, 200));
  QPainter painter(&picture);
  painter.fillRect(0, 40, 5, 18, Qt::red);
  painter.fillRect(5, 40, 18, 18, Qt::green);
  painter.fillRect(23, 40, 7, 18, Qt::blue);
  painter.end();
  auto data = test::MemorySkin(picture);
  auto& r = test::AddRecord<TbsDataSkinPanelControl>(*data, QStringLiteral("panel"));
  r.PictureIndex = 0;
  r.SkinRect = {0, 0, 100, 40};
  r.ClRect = {2, 22, 98, 38};
  r.CaptionRect = {4, 2, 96, 20};
  r.Alignment = taLeftJustify;
  r.FrameRect = {0, 40, 30, 58};
  r.FrameTextRect = {5, 2, 23, 16};
  r.FrameLeftOffset = 5;
  r.FrameRightOffset = 7;
  QWidget form;
  form.resize(120, 60);
  auto* panel = new TbsSkinPanel(&form);
  panel->SetBounds(0, 0, 100, 40);
  panel->SetSkinData(data.get());
  panel->SetCaption(QStringLiteral("Hi"));
  form.show();
  const QImage shot = Render(panel);
  EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QStringLiteral("skinpanel-plate.png"))));
  // Along the plate's top row (above the text): the left end, the middle and the right end in turn.
  std::vector<std::pair<TColor, int>> runs;
  for (int x = 4; x < 100; ++x) {
    const TColor c = PixelAt(shot, x, 2);
    if (runs.empty() || runs.back().first != c)
      runs.push_back({c, 1});
    else
      ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0], std::make_pair(Rgb(clRed), 5));
  EXPECT_EQ(runs[1].first, Rgb(clLime));
  EXPECT_EQ(runs[2], std::make_pair(Rgb(clBlue), 7));
  EXPECT_EQ(runs[3].first, Rgb(TColor(0xC8C8C8)));
}

TEST(SkinPanel, ModesLookRight) {
  // A gallery of the skinless modes for a person to compare with the description.
  QWidget form;
  form.resize(5 * 130 + 10, 120);
  QImage glyph(16, 16, QImage::Format_RGB32);
  glyph.fill(Qt::magenta);
  QPainter(&glyph).fillRect(3, 3, 10, 10, Qt::darkGreen);
  glyph.setPixel(0, 15, qRgb(255, 0, 255));
  struct Mode {
    const char* caption;
    std::function<void(TbsSkinPanel&)> set;
  } modes[] = {
      {"bvNone", [](TbsSkinPanel& p) { p.SetBorderStyle(bvNone); }},
      {"Raised", [](TbsSkinPanel& p) { p.SetBorderStyle(bvRaised); }},
      {"Caption",
       [&](TbsSkinPanel& p) {
         p.SetCaptionMode(true);
         p.SetGlyph(glyph);
       }},
      {"Checked",
       [](TbsSkinPanel& p) {
         p.SetBorderStyle(bvLowered);
         p.SetCaptionMode(true);
         p.SetCheckedMode(true);
         p.SetChecked(true);
         p.SetRollUpMode(true);
       }},
      {"Ribbon",
       [](TbsSkinPanel& p) {
         p.SetCaptionMode(true);
         p.SetRibbonStyle(true);
         p.SetDefaultAlignment(taCenter);
       }},
  };
  int x = 5;
  for (const Mode& m : modes) {
    auto* panel = new TbsSkinPanel(&form);
    panel->SetBounds(x, 5, 120, 100);
    panel->SetCaption(QString::fromLatin1(m.caption));
    m.set(*panel);
    x += 130;
  }
  form.show();
  const QImage shot = Render(&form);
  EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QStringLiteral("skinpanel-modes.png"))));
}

}  // namespace
}  // namespace tavrino::skin
