// A colour change of a container reaches every child that takes its parent's colour.
#include <gtest/gtest.h>

#include <functional>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/framecontroller.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinner.h"

namespace tavrino::rz {
namespace {

TEST(ParentColor, AContainersNewColourReachesItsChildren) {
  test::ControlWindow window;
  auto* outer = new TRzPanel(&window);
  outer->setGeometry(0, 0, 320, 200);
  outer->SetColor(clBtnFace);
  // A child of the outer panel at Geometry that takes its parent's colour.
  auto child = [](auto* control, QRect geometry) {
    control->setGeometry(geometry);
    control->SetParentColor(true);
    return control;
  };
  auto* inner = child(new TRzPanel(outer), {10, 10, 140, 60});
  auto* nested = new TRzLabel(inner);  // two levels down, through the inner panel
  nested->setGeometry(10, 10, 60, 20);
  auto* edit = child(new TRzEdit(outer), {160, 10, 100, 21});
  auto* memo = child(new TRzMemo(outer), {160, 40, 100, 40});
  auto* button = child(new TRzButton(outer), {10, 80, 75, 25});
  auto* spinner = child(new TRzSpinner(outer), {100, 80, 85, 21});
  auto* list = child(new TRzCustomListView(outer), {200, 90, 100, 50});
  auto* listBox = child(new TRzListBox(outer), {270, 10, 45, 40});
  auto* combo = child(new TRzComboBox(outer), {10, 115, 100, 21});
  auto* tabs = new TRzCustomTabControl(outer);
  tabs->setGeometry(10, 150, 100, 40);
  tabs->SetParentBackgroundColor(true);
  auto* track = new TRzTrackBar(outer);  // takes its parent's colour from the start
  track->setGeometry(120, 150, 180, 35);
  track->setFocusPolicy(Qt::NoFocus);
  window.Show();
  test::Render(*outer);  // the track bar's background is made now, in the old colour

  outer->SetColor(clAqua);
  const struct {
    const char* name;
    std::function<TColor()> color;
  } children[] = {
      {"panel", [&] { return inner->Color(); }},     {"label in it", [&] { return nested->Color(); }},
      {"edit", [&] { return edit->Color(); }},       {"memo", [&] { return memo->Color(); }},
      {"button", [&] { return button->Color(); }},   {"spinner", [&] { return spinner->Color(); }},
      {"list", [&] { return list->Color(); }},       {"tabs", [&] { return tabs->BackgroundColor(); }},
      {"list box", [&] { return listBox->Color(); }}, {"combo box", [&] { return combo->Color(); }},
      {"track bar", [&] { return track->Color(); }},
  };
  for (const auto& c : children) EXPECT_EQ(c.color(), clAqua) << c.name;
  const QImage image = test::Render(*outer);
  image.save(test::OutputPath(QStringLiteral("parentcolor.png")));
  // The track bar paints its background anew in the new colour.
  EXPECT_EQ(test::PixelAt(image, 121, 151), ColorToRGB(clAqua));
  EXPECT_EQ(test::PixelAt(image, 12, 12), ColorToRGB(clAqua));  // the inner panel
  EXPECT_EQ(test::PixelAt(image, 100 + 22, 80 + 3), ColorToRGB(clAqua));  // the spinner's value field

  // A child with a colour of its own keeps it.
  edit->SetColor(clYellow);
  outer->SetColor(clLime);
  EXPECT_EQ(edit->Color(), clYellow);
  EXPECT_EQ(inner->Color(), clLime);
}

TEST(ParentColor, AFrameControllerHandsItToTheTreeAndListViews) {
  test::ControlWindow window;
  auto* panel = new TRzPanel(&window);
  panel->setGeometry(0, 0, 200, 100);
  panel->SetColor(clYellow);
  auto* tree = new TRzCustomTreeView(panel);
  auto* list = new TRzCustomListView(panel);
  auto* listBox = new TRzListBox(panel);
  auto* combo = new TRzComboBox(panel);
  TRzFrameController controller;
  controller.SetParentColor(true);
  tree->SetFrameController(&controller);
  list->SetFrameController(&controller);
  listBox->SetFrameController(&controller);
  combo->SetFrameController(&controller);
  EXPECT_TRUE(tree->ParentColor());
  EXPECT_TRUE(list->ParentColor());
  EXPECT_TRUE(listBox->ParentColor());
  EXPECT_TRUE(combo->ParentColor());
  EXPECT_EQ(tree->Color(), clYellow);
  EXPECT_EQ(list->Color(), clYellow);
  EXPECT_EQ(listBox->Color(), clYellow);
  EXPECT_EQ(combo->Color(), clYellow);
  panel->SetColor(clLime);
  EXPECT_EQ(tree->Color(), clLime);
  EXPECT_EQ(listBox->Color(), clLime);
  EXPECT_EQ(combo->Color(), clLime);
  // The controller's own colour, pushed once it no longer hands on the parent's, ends it.
  controller.SetColor(clWhite);
  EXPECT_FALSE(combo->ParentColor());
  EXPECT_FALSE(listBox->ParentColor());
  EXPECT_EQ(combo->Color(), clWhite);
  EXPECT_EQ(listBox->Color(), clWhite);
  controller.SetParentColor(true);
  // A colour of its own ends it.
  tree->SetColor(clWhite);
  EXPECT_FALSE(tree->ParentColor());
  panel->SetColor(clAqua);
  EXPECT_EQ(tree->Color(), clWhite);
  EXPECT_EQ(list->Color(), clAqua);
}

}  // namespace
}  // namespace tavrino::rz
