// Every framed control the frame controller serves, alike: each setting the controller pushes reaches a
// property of the control's own, ParentColor included, and a colour set from outside becomes the normal one
// while a disabled or focused control goes on showing its state's colour.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "../base/controlwindow.h"
#include "controls/base/framecontroller.h"
#include "controls/composite/checktree.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"

namespace tavrino::rz {
namespace {

// Single bits, so a row can OR together the optional property groups its control has, while a push
// names the one bit it depends on. kNone marks a push that every control must take.
enum Extra { kNone = 0, kReadOnly = 1, kFlatButtons = 2, kNotifications = 4 };

// One control under test. Face stands last with a default, so a row lists it only when the colour
// shows on an inner widget instead of the control itself.
struct FramedRow {
  const char* Name;
  std::function<QWidget*(QWidget*)> Make;
  int Extras;
  // The widget whose background shows the control's colour.
  std::function<QWidget*(QWidget*)> Face = [](QWidget* w) { return w; };
};

// The cast is unchecked and lineEdit() is null for a combo box that is not editable, so this fits
// only a row whose factory makes an editable combo box.
static QWidget* ComboFace(QWidget* w) { return static_cast<QComboBox*>(w)->lineEdit(); }

template <class T>
std::function<QWidget*(QWidget*)> Make() {
  // The parent owns the new control: each test deletes it by letting its stack-allocated parent go
  // out of scope at the end of the row.
  return [](QWidget* parent) { return new T(parent); };
}

// A control added here also needs a matching branch in Link, and its flags must agree exactly with
// the properties it declares.
const FramedRow kRows[] = {
    {"edit", Make<TRzEdit>(), kReadOnly | kFlatButtons | kNotifications},
    {"spin edit", Make<TRzSpinEdit>(), kReadOnly | kFlatButtons | kNotifications},
    {"memo", Make<TRzMemo>(), kReadOnly | kNotifications},
    {"combo box",
     [](QWidget* parent) {
       auto* c = new TRzComboBox(parent);
       // Creates the line edit that ComboFace returns.
       c->setEditable(true);
       return c;
     },
     kReadOnly | kFlatButtons | kNotifications, ComboFace},
    {"list box", Make<TRzListBox>(), kNotifications},
    {"check list", Make<TRzCheckList>(), kNotifications},
    {"list view", Make<TRzCustomListView>(), kNotifications},
    {"tree view", Make<TRzCustomTreeView>(), kNotifications},
    {"check tree", Make<TRzCheckTree>(), kNotifications},
    {"date-time picker", Make<TRzDateTimePicker>(), kFlatButtons},
};

// QWidget::palette() picks the colour group by the widget's state, so a disabled control is read
// through its disabled group.
TColor Shown(const FramedRow& row, QWidget* control) {
  return FromQColor(row.Face(control)->palette().color(QPalette::Base));
}

// What the controller pushes, each with a value other than the control's default.
struct Push {
  // Looked up by name in the control's meta-object, so it must match the declared property
  // exactly.
  const char* Property;
  int Extra;
  std::function<void(TRzFrameController&)> Set;
  QVariant Expected;
};

// A value equal to the default would let the check pass even if the push never reached the
// control.
const Push kPushes[] = {
    {"Color", kNone, [](TRzFrameController& c) { c.SetColor(clYellow); }, int(clYellow)},
    {"FocusColor", kNone, [](TRzFrameController& c) { c.SetFocusColor(clAqua); }, int(clAqua)},
    {"DisabledColor", kNone, [](TRzFrameController& c) { c.SetDisabledColor(clSilver); }, int(clSilver)},
    {"ReadOnlyColor", kReadOnly, [](TRzFrameController& c) { c.SetReadOnlyColor(clLime); }, int(clLime)},
    {"ReadOnlyColorOnFocus", kReadOnly, [](TRzFrameController& c) { c.SetReadOnlyColorOnFocus(true); }, true},
    {"FlatButtonColor", kFlatButtons, [](TRzFrameController& c) { c.SetFlatButtonColor(clOlive); }, int(clOlive)},
    {"FlatButtons", kFlatButtons, [](TRzFrameController& c) { c.SetFlatButtons(false); }, false},
    {"FrameColor", kNone, [](TRzFrameController& c) { c.SetFrameColor(clRed); }, int(clRed)},
    {"FrameHotColor", kNone, [](TRzFrameController& c) { c.SetFrameHotColor(clBlue); }, int(clBlue)},
    {"FrameHotTrack", kNone, [](TRzFrameController& c) { c.SetFrameHotTrack(true); }, true},
    {"FrameHotStyle", kNone, [](TRzFrameController& c) { c.SetFrameHotStyle(fsGroove); }, int(fsGroove)},
    {"FrameSides", kNone, [](TRzFrameController& c) { c.SetFrameSides(TSides(1 << sdLeft)); }, int(TSides(1 << sdLeft))},
    {"FrameStyle", kNone, [](TRzFrameController& c) { c.SetFrameStyle(fsBump); }, int(fsBump)},
    {"FrameVisible", kNone, [](TRzFrameController& c) { c.SetFrameVisible(true); }, true},
    {"FramingPreference", kNone, [](TRzFrameController& c) { c.SetFramingPreference(fpCustomFraming); },
     int(fpCustomFraming)},
};

// The check list and the spin edit have no branch of their own and rely on the cast to a base
// class succeeding. A null controller unlinks.
void Link(QWidget* control, TRzFrameController* controller) {
  if (auto* e = qobject_cast<TRzCustomEdit*>(control)) e->SetFrameController(controller);
  else if (auto* m = qobject_cast<TRzMemo*>(control)) m->SetFrameController(controller);
  else if (auto* c = qobject_cast<TRzCustomComboBox*>(control)) c->SetFrameController(controller);
  else if (auto* l = qobject_cast<TRzCustomListBox*>(control)) l->SetFrameController(controller);
  else if (auto* v = qobject_cast<TRzCustomListView*>(control)) v->SetFrameController(controller);
  else if (auto* t = qobject_cast<TRzCustomTreeView*>(control)) t->SetFrameController(controller);
  else if (auto* p = qobject_cast<TRzDateTimePicker*>(control)) p->SetFrameController(controller);
  else ADD_FAILURE() << "no frame controller link";
}

TEST(FramedControls, EverySettingTheControllerPushesReachesTheControl) {
  for (const FramedRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    QWidget parent;
    QWidget* control = row.Make(&parent);
    const QMetaObject* meta = control->metaObject();
    // No push covers this property, so its presence is compared with the row's flag here.
    EXPECT_EQ(meta->indexOfProperty("FrameControllerNotifications") >= 0, bool(row.Extras & kNotifications));
    for (const Push& push : kPushes) {
      SCOPED_TRACE(push.Property);
      const bool has = meta->indexOfProperty(push.Property) >= 0;
      // Works both ways: a missing property fails, and so does one the row does not announce. The
      // picker's Extras is 2, so for ReadOnlyColor 2 & 1 is 0: the property must be absent and the
      // push is skipped.
      ASSERT_EQ(has, push.Extra == kNone || (row.Extras & push.Extra));
      if (!has) continue;
      TRzFrameController controller;
      Link(control, &controller);
      // Set only after linking, so the value has to travel through a live link.
      push.Set(controller);
      // Colours, enums and booleans share one comparison as integers; true counts as 1.
      EXPECT_EQ(control->property(push.Property).toInt(), push.Expected.toInt());
      // The controller dies with this iteration while the control lives on for the next push, so
      // the link is cut first.
      Link(control, nullptr);
    }
  }
}

TEST(FramedControls, TheControllersParentColourShowsTheParentsAndFollowsIt) {
  for (const FramedRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    TRzPanel parent;
    parent.SetColor(clTeal);
    QWidget* control = row.Make(&parent);
    ASSERT_GE(control->metaObject()->indexOfProperty("ParentColor"), 0);
    TRzFrameController controller;
    Link(control, &controller);
    controller.SetParentColor(true);
    EXPECT_TRUE(control->property("ParentColor").toBool());
    EXPECT_EQ(Shown(row, control), clTeal);
    // Changed after ParentColor was switched on, to show that the control follows the parent and
    // did not just take its colour once.
    parent.SetColor(clNavy);
    EXPECT_EQ(Shown(row, control), clNavy);
    // Off again: the controller's own colour comes back.
    controller.SetParentColor(false);
    EXPECT_FALSE(control->property("ParentColor").toBool());
    // Shown() yields a plain RGB value, so the controller's colour is converted to one before
    // comparing.
    EXPECT_EQ(Shown(row, control), ColorToRGB(controller.Color()));
    Link(control, nullptr);
  }
}

TEST(FramedControls, AColourSetFromOutsideWaitsWhileAStateColourShows) {
  for (const FramedRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    test::ControlWindow window;
    QWidget* control = row.Make(&window);
    control->setGeometry(10, 10, 120, 60);
    // Set by property name because the rows' classes are handled here only as QWidget.
    control->setProperty("DisabledColor", int(clSilver));
    control->setProperty("FocusColor", int(clAqua));
    window.Show();

    control->setEnabled(false);
    // The face must stay silver now; yellow shows only once the control is enabled again.
    control->setProperty("Color", int(clYellow));
    EXPECT_EQ(Shown(row, control), clSilver) << "disabled";
    control->setEnabled(true);
    EXPECT_EQ(Shown(row, control), clYellow) << "enabled again";

    control->setFocus();
    QCoreApplication::processEvents();
    // Focus may land on a child, such as the editable combo box's line edit, so an inner focus
    // widget counts too.
    ASSERT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    // Differs from the earlier yellow, so the last check proves that this later colour was kept
    // while aqua was showing.
    control->setProperty("Color", int(clLime));
    EXPECT_EQ(Shown(row, control), clAqua) << "focused";
    control->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(row, control), clLime) << "focus gone";
  }
}

}  // namespace
}  // namespace tavrino::rz
