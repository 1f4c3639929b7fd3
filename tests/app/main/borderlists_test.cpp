// The custom border lists of the area and program pages on the real main window: what a choice writes
// and shows, the table "SysParams.db" behind them, the pattern editor and the lists' drawing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFile>
#include <QPainter>
#include <QTest>

#include "app/dialogs/customborder.h"
#include "app/main/bordertable.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/combobox.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"
#include "platform/base/timer.h"
#include "platform/system/folders.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// One plane, 8 dots wide: one row lit, and two rows.
const QString kThin = QStringLiteral("01 00 08 00 01 FF");
// Two rows give a BorderSize of 2, while the patterns around it give 1, so switching to or from
// this one also changes an element's client size.
const QString kThick = QStringLiteral("01 00 08 00 02 FF 0F");
// SetUp leaves this pattern out of the table, so a test can bring in one the lists do not know
// yet.
const QString kOther = QStringLiteral("01 00 08 00 01 3C");

// Starts each test with its own table of two patterns, a 128 by 32 screen and one program in it.
// Timers run on a manual clock, so delayed work happens only when a test calls TTimer::Advance.
class BorderLists : public OwnDataFolderFixture {
 protected:
  // The manual clock comes first, so timers started while the base sets up the window already
  // follow it.
  void SetUp() override {
    TTimer::UseManualClock(true);
    OwnDataFolderFixture::SetUp();
    // Written once the base has set up the data folder. The lists are then filled again, so that
    // they hold these two patterns.
    WriteSysParams("[CustomBorder]\r\n1=" + kThin.toLatin1() + "\r\n2=" + kThick.toLatin1() + "\r\n");
    window->FillFormatCombos();
    // Stands in for the new-screen dialog: it fills in the properties and returns true as if the
    // user had accepted. It must be set before N1 is triggered.
    window->EditNewScreen = [](TScreenProps& p) {
      p.DeviceName = QStringLiteral("边框屏");
      p.ScreenWidth = 128;
      p.ScreenHeight = 32;
      return true;
    };
    window->N1->trigger();
    screen = Tree().Selected();
    window->rztbProgramClick();
    program = Tree().Selected();
    // Drops what the set-up itself may have reported, so a test sees only its own messages.
    Messages().clear();
  }
  // Reverse order of SetUp: the window goes while the clock is still manual, then the real clock
  // is restored for the tests that follow.
  void TearDown() override {
    OwnDataFolderFixture::TearDown();
    TTimer::UseManualClock(false);
  }

  static QString SysParams() { return AppFolders::DataPath(QStringLiteral("SysParams.db")); }
  // WriteOnly empties the file first, so bytes is the whole new table. The lists do not follow by
  // themselves; call FillFormatCombos afterwards. A failed open ends only this helper, not the
  // test that called it.
  static void WriteSysParams(const QByteArray& bytes) {
    QFile f(SysParams());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that cannot be opened reads as empty, so a missing table shows up as a failed
  // comparison.
  static QByteArray ReadSysParams() {
    QFile f(SysParams());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Chooses an entry as the user does.
  void Pick(rz::TRzComboBox* combo, int index) {
    // The index goes first because OnChange receives only the combo and has to find the choice
    // there. Tests that want a selection without its effects call SetItemIndex alone.
    combo->SetItemIndex(index);
    combo->OnChange(combo);
  }
  QStringList Items(rz::TRzComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->Count(); ++i) items << combo->itemText(i);
    return items;
  }
  TLEDScreen* LED() { return Design(screen)->LEDScreen1; }
  // Links the tree to the drawing: node and element carry the same GUID. A node that is no area of
  // this screen gives nullptr, and most callers use the result unchecked, so pass an area's node.
  TLEDElement* ElementOf(rz::TTreeNode* node) {
    for (int i = 0; i < LED()->ElementCount(); ++i)
      if (LED()->Element(i)->GUID() == GUID(node)) return LED()->Element(i);
    return nullptr;
  }
  // The returned node is the live document entry: tests fetch it once and then read through it
  // what later choices wrote.
  IFreeNode Area(rz::TTreeNode* node) { return window->GetElementXML(node); }

  rz::TTreeNode *screen = nullptr, *program = nullptr;
};

TEST_F(BorderLists, BothListsAreFilledFromTheTableAndDropDownAsWideAsThemselves) {
  // The no-border entry takes index 0, so a pattern's list index equals its key in the table. The
  // other tests rely on this when they pick 1 or 2.
  const QStringList expected{QStringLiteral("无边框"), kThin, kThick};
  EXPECT_EQ(Items(window->lstCustomBorder1), expected);
  EXPECT_EQ(Items(window->lstCustomBorder), expected);
  for (rz::TRzComboBox* list : {window->lstCustomBorder, window->lstCustomBorder1}) {
    EXPECT_EQ(list->DropDownWidth(), list->width());
    EXPECT_EQ(list->Style(), rz::csOwnerDrawFixed);
  }
  EXPECT_EQ(window->tbQValue->Min(), 0);
  EXPECT_EQ(window->tbQValue->Max(), 255);
}

TEST_F(BorderLists, AnAreaPatternIsStoredWithItsThicknessAndNoBorderRemovesIt) {
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  rz::TTreeNode* node = Tree().Selected();
  const IFreeNode area = Area(node);
  TLEDElement* element = ElementOf(node);
  // The timer must be idle here, or finding it enabled after the choice would prove nothing.
  ASSERT_FALSE(window->tmrRVEChange->Enabled());

  Pick(window->lstCustomBorder1, 2);
  EXPECT_EQ(area->GetAttribute(dockey::BorderStyle), QStringLiteral("3"));
  EXPECT_EQ(area->GetAttribute(dockey::BorderCustom), kThick);
  EXPECT_EQ(area->GetAttribute(dockey::BorderSize), QStringLiteral("2"));
  EXPECT_EQ(element->LEDBorder().BorderStyle(), lbsUserCustom);
  EXPECT_EQ(element->LEDBorder().BorderSize(), 2);
  // This button opens the pattern editor, so it is enabled only while a pattern is chosen.
  EXPECT_TRUE(window->SpeedButton5->isEnabled());
  // The subtitle has less room now: it renders again once the changes stop.
  EXPECT_TRUE(window->tmrRVEChange->Enabled());
  TTimer::Advance(300);
  EXPECT_FALSE(window->tmrRVEChange->Enabled());

  // The same thickness renders nothing again.
  window->lstCustomBorder1->SetItemIndex(1);
  Pick(window->lstCustomBorder1, 1);
  Pick(window->lstCustomBorder1, 2);
  TTimer::Advance(300);
  Pick(window->lstCustomBorder1, 0);
  EXPECT_EQ(area->GetAttribute(dockey::BorderStyle), QStringLiteral("0"));
  EXPECT_EQ(area->GetAttribute(dockey::BorderSize), QStringLiteral("0"));
  EXPECT_EQ(element->LEDBorder().BorderStyle(), lbsNone);
  EXPECT_FALSE(window->SpeedButton5->isEnabled());
}

// A border takes room from the client area: the background is made again at the new client size.
// The gap of a continuous subtitle is shown and read back in dots of the room inside the border, the
// room the strip moves through: confirming what is shown keeps the stored percent, however often.
TEST_F(BorderLists, ASubtitleGapInsideABorderStaysAsStoredWhenConfirmedUnchanged) {
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  rz::TTreeNode* node = Tree().Selected();
  const IFreeNode area = Area(node);
  auto* subtitle = dynamic_cast<TLEDWordShow*>(ElementOf(node));
  ASSERT_TRUE(subtitle);
  // The numbers below rest on this width: a one-dot border on both sides leaves 64 - 2 = 62 dots
  // of room.
  ASSERT_EQ(subtitle->Width(), 64);
  // The click lands near the left edge, on the check mark's box.
  QTest::mouseClick(window->rzcbContinue, Qt::LeftButton, {}, QPoint(6, window->rzcbContinue->height() / 2));
  ASSERT_TRUE(window->rzrbContinueToLeft->Checked());
  Pick(window->lstCustomBorder1, 1);
  ASSERT_EQ(subtitle->ClientWidth(), 62);
  // Lets the rendering that the border change started finish before the gaps are tried.
  TTimer::Advance(300);

  // Confirms the field with its text untouched, as a user does who only presses Enter.
  const auto enter = [&] {
    window->rzedtInsetLen->setFocus();
    QTest::keyClick(window->rzedtInsetLen, Qt::Key_Return);
  };
  // Leaving the area and coming back fills the page anew from the stored values, so the field
  // cannot just keep its old text.
  const auto reselect = [&] {
    Click(program);
    Click(node);
  };
  // Percent of 62 dots, rounded: 50 gives 31, 51 gives 31.62 and so 32, 33 gives 20.46 and so 20.
  // Going back, 20 of 62 is 32.26 percent, which neither rounding nor truncating turns into 33.
  // The stored value therefore survives only if an unchanged field is not converted back.
  const struct {
    const char* Stored;
    const char* Shown;
  } gaps[] = {{"50", "31"}, {"51", "32"}, {"33", "20"}};
  for (const auto& g : gaps) {
    SCOPED_TRACE(g.Stored);
    // The gap lives both in the document and in the element. Both are set here directly, past the
    // page, and both are checked after each confirmation.
    area->SetAttribute(dockey::HeadTailGap, QString::fromLatin1(g.Stored));
    subtitle->FInsertLength = QString::fromLatin1(g.Stored).toInt();
    // Several rounds, because a small conversion error would add up with each confirmation.
    for (int round = 0; round < 3; ++round) {
      reselect();
      EXPECT_EQ(window->rzedtInsetLen->Text(), QString::fromLatin1(g.Shown));
      enter();
      EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QString::fromLatin1(g.Stored));
      EXPECT_EQ(subtitle->FInsertLength, QString::fromLatin1(g.Stored).toInt());
    }
  }
  // A typed gap comes back as typed.
  window->rzedtInsetLen->SetText(QStringLiteral("31"));
  enter();
  // 31 of 62 dots is exactly 50 percent. The loop left 33 stored, so this value can only come from
  // converting the typed text.
  EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("50"));
  reselect();
  EXPECT_EQ(window->rzedtInsetLen->Text(), QStringLiteral("31"));
  TTimer::Advance(300);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BorderLists, AnAreaPatternRemakesTheBackgroundAtTheNewClientSize) {
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  TLEDElement* element = ElementOf(Tree().Selected());
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  element->BackGround().SetPicture(picture);
  element->BackGround().RefreshBitmap();
  // Thickness 2, then 1, then none: the client size differs at each step, so a background left
  // over from the step before has the wrong size.
  for (int pattern : {2, 1, 0}) {
    SCOPED_TRACE(pattern);
    Pick(window->lstCustomBorder1, pattern);
    EXPECT_EQ(element->BackGround().ShowPic().size(), QSize(element->ClientWidth(), element->ClientHeight()));
  }
  // A picture and a GIF are reduced again for the new room, as after a resize.
  const std::pair<rz::TRzToolButton*, TTimer*> kinds[] = {{window->rztbGraphic, window->tmrPicRGBChange.get()},
                                                          {window->rztbGif, window->tmrGifRGBChange.get()}};
  for (const auto& [button, timer] : kinds) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(timer->Enabled());
    Pick(window->lstCustomBorder1, 2);
    EXPECT_TRUE(timer->Enabled());
    // Runs the pending work out before the next kind of area is added.
    TTimer::Advance(300);
  }
}

TEST_F(BorderLists, AProgramPatternGoesToTheDesignScreensBorderAndNoBorderRemovesIt) {
  Click(program);
  const IFreeNode node = window->GetProgramXML(program);
  Pick(window->lstCustomBorder, 1);
  EXPECT_EQ(node->GetAttribute(dockey::BorderStyle), QStringLiteral("3"));
  EXPECT_EQ(node->GetAttribute(dockey::BorderCustom), kThin);
  EXPECT_EQ(node->GetAttribute(dockey::BorderSize), QStringLiteral("1"));
  EXPECT_EQ(LED()->LEDBorder().BorderStyle(), lbsUserCustom);
  // The screen's border keeps the pattern as the same text that the table and the document hold.
  EXPECT_EQ(LED()->LEDBorder().BorderMatrixBmp(), kThin);
  EXPECT_TRUE(window->SpeedButton4->isEnabled());
  Pick(window->lstCustomBorder, 0);
  EXPECT_EQ(node->GetAttribute(dockey::BorderStyle), QStringLiteral("0"));
  EXPECT_EQ(node->GetAttribute(dockey::BorderSize), QStringLiteral("0"));
  EXPECT_EQ(LED()->LEDBorder().BorderStyle(), lbsNone);
  EXPECT_FALSE(window->SpeedButton4->isEnabled());
}

TEST_F(BorderLists, APatternMissingFromTheTableIsAppendedAndSelected) {
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  rz::TTreeNode* node = Tree().Selected();
  Area(node)->SetAttribute(dockey::BorderStyle, QStringLiteral("3"));
  Area(node)->SetAttribute(dockey::BorderCustom, kOther);
  // The attributes were changed behind the page's back, and the node is already selected. Only
  // going away and back makes the page read them.
  Click(program);
  Click(node);
  // The table held keys 1 and 2, so the new pattern gets 3. endsWith also shows that it goes to
  // the end of the section.
  EXPECT_TRUE(ReadSysParams().endsWith("3=" + kOther.toLatin1() + "\r\n"));
  EXPECT_EQ(window->lstCustomBorder1->itemText(window->lstCustomBorder1->ItemIndex()), kOther);
  // The program page's list grows too, though the pattern came from an area: no border plus three
  // patterns.
  EXPECT_EQ(window->lstCustomBorder->Count(), 4);

  // The program page does the same with its own pattern.
  const QString programPattern = QStringLiteral("01 00 08 00 01 81");
  window->GetProgramXML(program)->SetAttribute(dockey::BorderStyle, QStringLiteral("3"));
  window->GetProgramXML(program)->SetAttribute(dockey::BorderCustom, programPattern);
  Click(program);
  EXPECT_TRUE(ReadSysParams().endsWith("4=" + programPattern.toLatin1() + "\r\n"));
  EXPECT_EQ(window->lstCustomBorder->itemText(window->lstCustomBorder->ItemIndex()), programPattern);
  EXPECT_EQ(window->lstCustomBorder1->Count(), 5);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BorderLists, DeleteRewritesTheTableWithoutDuplicatesAndKeepsAtLeastOnePattern) {
  // Key 3 repeats key 1 in lower case, and a foreign section stands in front. The rewrite has to
  // cope with both.
  WriteSysParams("[Other]\r\nx=1\r\n[CustomBorder]\r\n1=" + kThin.toLatin1() + "\r\n2=" + kThick.toLatin1() + "\r\n3=" +
                 kThin.toLower().toLatin1() + "\r\n4=" + kOther.toLatin1() + "\r\n");
  window->FillFormatCombos();
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  window->lstCustomBorder1->SetItemIndex(2);
  window->lstCustomBorder1->setFocus();
  QTest::keyClick(window->lstCustomBorder1, Qt::Key_Delete);
  // Deleting key 2 also drops the lower-case double of key 1, so the old key 4 moves up to 2. The
  // foreign section stays as it was.
  EXPECT_EQ(ReadSysParams(), "[Other]\r\nx=1\r\n[CustomBorder]\r\n1=" + kThin.toLatin1() + "\r\n2=" + kOther.toLatin1() + "\r\n");
  const QStringList left{QStringLiteral("无边框"), kThin, kOther};
  EXPECT_EQ(Items(window->lstCustomBorder1), left);
  EXPECT_EQ(Items(window->lstCustomBorder), left);

  // The no-border entry stays, and so does a last pattern.
  window->lstCustomBorder1->SetItemIndex(0);
  QTest::keyClick(window->lstCustomBorder1, Qt::Key_Delete);
  EXPECT_EQ(window->lstCustomBorder1->Count(), 3);
  // Now from the program page's list: deleting there must change the area page's list as well.
  window->lstCustomBorder->SetItemIndex(1);
  window->lstCustomBorder->setFocus();
  QTest::keyClick(window->lstCustomBorder, Qt::Key_Delete);
  EXPECT_EQ(Items(window->lstCustomBorder1), (QStringList{QStringLiteral("无边框"), kOther}));
  QTest::keyClick(window->lstCustomBorder, Qt::Key_Delete);
  window->lstCustomBorder->SetItemIndex(1);
  // Only one pattern is left and it is selected, yet the key press leaves it in the table.
  QTest::keyClick(window->lstCustomBorder, Qt::Key_Delete);
  EXPECT_EQ(ReadSysParams(), "[Other]\r\nx=1\r\n[CustomBorder]\r\n1=" + kOther.toLatin1() + "\r\n");
}

TEST_F(BorderLists, TheEditorReplacesOrAddsAPatternOnAnEightByEightGrid) {
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  const IFreeNode area = Area(Tree().Selected());
  Pick(window->lstCustomBorder1, 1);
  // Both start with the opposite of what is expected, so the checks fail if the editor does not
  // open.
  int heightMax = 0;
  bool widthEnabled = true;
  // The user lights the first dot of a second row and presses the given button.
  const auto draw = [&](bool replace) {
    window->ShowDialog = [&, replace](QDialog* dialog) {
      auto* editor = static_cast<TfmCustomBorderForm*>(dialog);
      heightMax = int(editor->RzSpinEdit2->Max());
      widthEnabled = editor->RzSpinEdit1->isEnabled();
      // The height is raised first, so that the second row exists when its dot is lit.
      editor->RzSpinEdit2->SetValue(2);
      editor->DrawPad1->SetCellColor(0, 1, clRed);
      // These are the editor's own buttons: its SpeedButton5 replaces the pattern, its
      // SpeedButton6 adds a new one.
      replace ? editor->SpeedButton5Click() : editor->SpeedButton6Click();
      return editor->result();
    };
  };
  draw(true);
  QTest::mouseClick(window->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(heightMax, 8);
  EXPECT_FALSE(widthEnabled);
  // The first row stays FF. The new row has only its leftmost dot lit, which is the highest bit,
  // hence 80, and the row count goes from 01 to 02.
  const QString replaced = QStringLiteral("01 00 08 00 02 FF 80");
  EXPECT_EQ(ReadSysParams(), "[CustomBorder]\r\n1=" + replaced.toLatin1() + "\r\n2=" + kThick.toLatin1() + "\r\n");
  EXPECT_EQ(window->lstCustomBorder1->ItemIndex(), 1);
  EXPECT_EQ(window->lstCustomBorder->itemText(1), replaced);
  EXPECT_EQ(area->GetAttribute(dockey::BorderCustom), replaced);
  EXPECT_EQ(area->GetAttribute(dockey::BorderSize), QStringLiteral("2"));

  // Saved as new from the second pattern: appended and selected.
  Pick(window->lstCustomBorder1, 2);
  draw(false);
  QTest::mouseClick(window->SpeedButton5, Qt::LeftButton);
  // The second pattern's lower row was 0F; lighting its first dot adds 80 and makes 8F.
  const QString added = QStringLiteral("01 00 08 00 02 FF 8F");
  EXPECT_TRUE(ReadSysParams().endsWith("3=" + added.toLatin1() + "\r\n"));
  EXPECT_EQ(window->lstCustomBorder1->ItemIndex(), 3);
  EXPECT_EQ(area->GetAttribute(dockey::BorderCustom), added);

  // Cancelled: nothing.
  window->ShowDialog = [](QDialog*) { return int(TfmCustomBorderForm::kResultCancel); };
  const QByteArray before = ReadSysParams();
  QTest::mouseClick(window->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(ReadSysParams(), before);
}

TEST_F(BorderLists, TheListsDrawTheirPatternsAndNoBorderInRed) {
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  Pick(window->lstCustomBorder1, 2);
  QCoreApplication::processEvents();
  const QImage field = window->lstCustomBorder1->grab().toImage();
  int red = 0;
  // The last 24 columns are left out, so that the drop-down button at the right does not count.
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < field.width() - 24; ++x) red += field.pixel(x, y) == qRgb(255, 0, 0);
  // Two rows of the pattern tiled across the field.
  EXPECT_GT(red, 60);

  window->lstCustomBorder1->showPopup();
  QCoreApplication::processEvents();
  // The popup is a window of its own, so grabbing the combo box would not show it.
  QWidget* popup = window->lstCustomBorder1->view()->window();
  const QImage list = popup->grab().toImage();
  // Field and list are put one above the other in a picture to look at; no check depends on it.
  QImage shot(std::max(field.width(), list.width()), field.height() + list.height(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  QPainter p(&shot);
  p.drawImage(0, 0, field);
  p.drawImage(0, field.height(), list);
  p.end();
  shot.save(OutputPath(QStringLiteral("borderlist.png")));
  window->lstCustomBorder1->hidePopup();
  // The no-border entry is written in red.
  int redText = 0;
  // The bottom of the first entry limits the search, so red dots of the patterns below are not
  // taken for text.
  const int row = window->lstCustomBorder1->view()->visualRect(window->lstCustomBorder1->model()->index(0, 0)).bottom();
  for (int y = 0; y < std::min(row, list.height()); ++y)
    for (int x = 0; x < list.width(); ++x) redText += list.pixel(x, y) == qRgb(255, 0, 0);
  // Only pure red counts. Smoothed edges of the letters are blended with the background, so the
  // bound is low.
  EXPECT_GT(redText, 10);
}

}  // namespace
