// Every input route that changes an edit's text obeys the settings that forbid editing: keys, the
// context menu, the middle-click paste of the X11 selection and drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "../base/focuswindow.h"
#include "virtualx11.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/spinedit.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

struct EditSettings : ::testing::Test {
  test::FocusWindow window;
  TRzComboBox* combo = new TRzComboBox(&window);
  TRzSpinEdit* spin = new TRzSpinEdit(&window);
  TRzEdit* edit = new TRzEdit(&window);
  TRzMemo* memo = new TRzMemo(&window);
  EditSettings() {
    combo->setGeometry(10, 10, 120, 22);
    combo->SetStyle(csDropDown);
    spin->setGeometry(10, 40, 80, 22);
    edit->setGeometry(10, 70, 120, 22);
    memo->setGeometry(10, 100, 120, 60);
    for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(memo)})
      w->show();
  }
  // Drags text onto a widget and drops it there, as the platform's drag does.
  static void DropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }
  // Pastes "xyz" from the X11 selection with the middle button. Text selected in an edit becomes the
  // selection on X11, so it is set afresh for every click.
  static void MiddleClick(QWidget* target) {
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"), QClipboard::Selection);
    ASSERT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("xyz"));
    QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, target->rect().center());
  }
};

TEST_F(EditSettings, ADropIsAPasteThatOnlyEditingAllows) {
  combo->SetAllowEdit(false);
  combo->SetText(QStringLiteral("alpha"));
  DropText(combo->lineEdit(), QStringLiteral("xyz"));
  EXPECT_EQ(combo->Text(), QStringLiteral("alpha")) << "a combo box without AllowEdit";

  spin->SetValue(5);
  DropText(spin, QStringLiteral("abc"));
  EXPECT_EQ(spin->text(), QStringLiteral("5")) << "a spin edit without AllowKeyEdit";

  edit->setText(QStringLiteral("kept"));
  edit->SetReadOnly(true);
  DropText(edit, QStringLiteral("xyz"));
  EXPECT_EQ(edit->text(), QStringLiteral("kept")) << "a read-only edit";

  memo->setPlainText(QStringLiteral("kept"));
  memo->SetReadOnly(true);
  DropText(memo->viewport(), QStringLiteral("xyz"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("kept")) << "a read-only memo";

  combo->SetAllowEdit(true);
  combo->SetText(QString());
  DropText(combo->lineEdit(), QStringLiteral("xyz"));
  EXPECT_EQ(combo->Text(), QStringLiteral("xyz")) << "with AllowEdit the drop goes in";
  spin->SetAllowKeyEdit(true);
  DropText(spin, QStringLiteral("7"));
  EXPECT_TRUE(spin->text().contains(u'7')) << "with AllowKeyEdit the drop goes in";
}

// The middle click pastes the X11 selection only on X11: this case runs in a child on a virtual display.
TEST_F(EditSettings, TheMiddleClickPasteIsAPasteThatOnlyEditingAllows) {
  if (!test::OnX11()) {
    test::RunOnVirtualX11(QStringLiteral("EditSettings.TheMiddleClickPasteIsAPasteThatOnlyEditingAllows"));
    return;
  }
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());

  combo->SetAllowEdit(false);
  combo->SetText(QStringLiteral("alpha"));
  MiddleClick(combo->lineEdit());
  EXPECT_EQ(combo->Text(), QStringLiteral("alpha")) << "a combo box without AllowEdit";

  spin->SetValue(0);
  spin->setFocus();
  MiddleClick(spin);
  EXPECT_EQ(spin->text(), QStringLiteral("0")) << "a spin edit without AllowKeyEdit";
  edit->setFocus();
  EXPECT_EQ(spin->GetValue(), 0);

  edit->setText(QStringLiteral("kept"));
  edit->SetReadOnly(true);
  MiddleClick(edit);
  EXPECT_EQ(edit->text(), QStringLiteral("kept")) << "a read-only edit";

  memo->setPlainText(QStringLiteral("kept"));
  memo->SetReadOnly(true);
  MiddleClick(memo->viewport());
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("kept")) << "a read-only memo";

  // Where editing is allowed the selection goes in.
  combo->SetAllowEdit(true);
  combo->SetText(QString());
  MiddleClick(combo->lineEdit());
  EXPECT_EQ(combo->Text(), QStringLiteral("xyz"));
  spin->SetAllowKeyEdit(true);
  spin->setText(QString());
  MiddleClick(spin);
  EXPECT_EQ(spin->text(), QStringLiteral("xyz"));
}

// The clipboard keys are pastes and cuts too, gated by AllowEdit also without auto-completion.
TEST_F(EditSettings, ClipboardKeysObeyAllowEditWithOrWithoutCompletion) {
  combo->SetAllowEdit(false);
  combo->setFocus();
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "completing" : "not completing");
    combo->SetAutoComplete(complete);
    combo->SetText(QStringLiteral("alpha"));
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    combo->lineEdit()->setCursorPosition(5);
    QTest::keyClick(combo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(combo, Qt::Key_Insert, Qt::ShiftModifier);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(combo->Text(), QStringLiteral("alpha"));
  }
}

// Text dropped into a combo box with AllowEdit is completed like a pasted one.
TEST_F(EditSettings, ADropIntoAComboBoxIsCompletedLikeAPaste) {
  combo->Add(QStringLiteral("alpha"));
  combo->Add(QStringLiteral("xyzzy"));
  combo->SetText(QString());
  DropText(combo->lineEdit(), QStringLiteral("xy"));
  EXPECT_EQ(combo->Text(), QStringLiteral("xyzzy"));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("zzy")) << "the completed part stays selected";
}

// A text set over a selected item leaves no item selected, so text pasted or dropped afterwards stays.
TEST_F(EditSettings, ATextSetOverASelectedItemLetsAPasteStay) {
  combo->Add(QStringLiteral("alpha"));
  combo->Add(QStringLiteral("xyzzy"));
  combo->SetText(QStringLiteral("alpha"));
  ASSERT_EQ(combo->ItemIndex(), 0);
  combo->SetText(QString());
  EXPECT_EQ(combo->ItemIndex(), -1);
  DropText(combo->lineEdit(), QStringLiteral("q"));
  EXPECT_EQ(combo->Text(), QStringLiteral("q"));
  combo->SetText(QStringLiteral("xyzzy"));
  EXPECT_EQ(combo->ItemIndex(), 1) << "an item's text still selects the item";
}

}  // namespace
