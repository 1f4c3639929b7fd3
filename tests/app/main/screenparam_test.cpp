// Screen parameters from the main window: a new screen through the dialog, "屏参设置" behind its
// password, and "屏参导入" of parameter files.
#include <QFile>
#include <QFileInfo>

#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/screenfiles.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/screendoc.h"
#include "../base/modaldialog.h"
#include "mainwindowfixture.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"

namespace tavrino::test {
namespace {

class ScreenParams : public OwnDataFolderFixture {
 protected:
  // Answers the password prompt with Typed and the parameter dialog with Edit, then its OK.
  void Answer(const QString& Typed, const std::function<void(TfmNewScreen&)>& Edit) {
    window->ShowDialog = [=, this](QDialog* shown) {
      if (auto* pass = qobject_cast<TfmCheckPass*>(shown)) {
        ++Prompts;
        if (Typed.isEmpty()) return int(QDialog::Rejected);
        pass->edtPassWord->setText(Typed);
        pass->RzButton1Click();
        return pass->result();
      }
      auto* dialog = qobject_cast<TfmNewScreen*>(shown);
      if (!dialog) return int(QDialog::Rejected);
      ++Shown;
      Caption = dialog->windowTitle();
      if (!Edit) return int(QDialog::Rejected);
      // Shown, so that the user's clicks reach it.
      dialog->show();
      Activate(*dialog);
      dialog->setResult(0);
      Edit(*dialog);
      dialog->RzButton1Click();
      dialog->hide();
      return dialog->result();
    };
  }
  static void UseCustomBoard(TfmNewScreen& d, int Index) {
    QTest::mouseClick(d.RadioButton5, Qt::LeftButton, {}, QPoint(6, 10));
    d.unitPadKindCustom->SetItemIndex(Index);
    d.unitPadKindCustomChange();
  }
  // A parameter file as the export writes it.
  QString ParamFile(const QString& Name, const QString& Missing = {}, const QString& NotANumber = {}) {
    IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
    const char* attributes[][2] = {
        {"设备编号", "5"},        {"设备名称", "西门"},     {"安装地址", "西门口"}, {"屏幕颜色INDEX", "1"},
        {"单元板类型", "单元板选择"}, {"单元板取值", "1"},   {"屏宽点数", "64"},     {"屏高点数", "32"},
        {"数据极性", "数据低有效"}, {"OE极性", "OE低有效"}, {"扫描类型", "1/16扫描"}, {"数据极性INDEX", "0"},
        {"OE极性INDEX", "0"},     {"扫描类型INDEX", "0"},   {"RGB类型INDEX", "0"},  {"语言", "1"}};
    for (const auto& a : attributes)
      if (QString::fromUtf8(a[0]) != Missing)
        root->SetAttribute(QString::fromUtf8(a[0]), QString::fromUtf8(a[0]) == NotANumber ? QStringLiteral("\x18""5")
                                                                                           : QString::fromUtf8(a[1]));
    const QString file = DataDir + u'/' + Name;
    root->SaveToFile(file);
    return file;
  }

  QString Caption;
  int Prompts = 0, Shown = 0;
};

TEST_F(ScreenParams, ANewScreenTakesTheDialogsValues) {
  Answer({}, [](TfmNewScreen& d) {
    EXPECT_EQ(d.edtDeviceNO->Text(), QStringLiteral("2"));
    EXPECT_EQ(d.edtDeviceName->Text(), QStringLiteral("显示屏2"));
    d.edtDeviceName->SetText(QStringLiteral("门口屏"));
    UseCustomBoard(d, 9);  // 64*32
    d.edtScreenWidth2->SetText(QStringLiteral("2"));
  });
  window->N1->trigger();
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Caption, QStringLiteral("新建显示屏"));
  rz::TTreeNode* node = Tree().Selected();
  ASSERT_EQ(node->Text(), QStringLiteral("门口屏"));
  const IFreeNode root = Root(node);
  const char* expected[][2] = {{"设备编号", "2"},          {"单元板类型", "自定义单元板"}, {"单元板取值", "9"},
                               {"屏宽点数", "128"},        {"屏高点数", "32"},            {"扫描类型INDEX", "4"},
                               {"显示等级", "1"},          {"语言", "0"},                 {"屏幕颜色", "单色"}};
  for (const auto& e : expected)
    EXPECT_EQ(root->GetAttribute(QString::fromUtf8(e[0])), QString::fromUtf8(e[1])) << e[0];
  EXPECT_TRUE(QFileInfo::exists(Devices(QStringLiteral("门口屏.led"))));
  EXPECT_EQ(Design(node)->LEDScreen1->OriginalWidth(), 128);

  // Cancelled: nothing is added.
  Answer({}, {});
  window->N1->trigger();
  EXPECT_EQ(Tree().topLevelItemCount(), 2);
}

// The card language picked for a new screen is the screen's: the screen parameter dialog shows it
// again and the screen-parameter command sends it.
TEST_F(ScreenParams, ANewScreenKeepsTheCardLanguageChosenInTheDialog) {
  Answer({}, [](TfmNewScreen& d) {
    ASSERT_GE(d.RzCbLanguage->Count(), 2);
    d.edtDeviceName->SetText(QStringLiteral("英文屏"));
    d.RzCbLanguage->SetItemIndex(1);
  });
  window->N1->trigger();
  rz::TTreeNode* node = Tree().Selected();
  ASSERT_EQ(node->Text(), QStringLiteral("英文屏"));
  EXPECT_EQ(Root(node)->GetAttribute(dockey::CardLanguage), QStringLiteral("1"));
  EXPECT_EQ(LoadScreenDocument(FileOf(node))->GetAttribute(dockey::CardLanguage), QStringLiteral("1"));

  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { EXPECT_EQ(d.RzCbLanguage->ItemIndex(), 1); });
  window->N3->trigger();
  EXPECT_EQ(Shown, 2);
  EXPECT_EQ(Root(node)->GetAttribute(dockey::CardLanguage), QStringLiteral("1"));
}

// The dialog is made once and kept; its installation address is hidden. A new screen took the address of the
// screen "屏参设置" showed last, and the screen page named it as the new screen's.
TEST_F(ScreenParams, ANewScreenTakesNoAddressFromTheScreenShownBefore) {
  rz::TTreeNode* screen = TopNode(0);
  Tree().SetSelected(screen);
  Root(screen)->SetAttribute(dockey::Address, QStringLiteral("西门口"));
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { EXPECT_EQ(d.edtDeviceMemo->Text(), QStringLiteral("西门口")); });
  window->N3->trigger();
  ASSERT_EQ(Shown, 1);
  Answer({}, [](TfmNewScreen& d) {
    EXPECT_EQ(d.edtDeviceMemo->Text(), QString());
    d.edtDeviceName->SetText(QStringLiteral("新屏"));
  });
  window->N1->trigger();
  rz::TTreeNode* added = Tree().Selected();
  ASSERT_EQ(added->Text(), QStringLiteral("新屏"));
  EXPECT_EQ(Root(added)->GetAttribute(dockey::Address), QString());
  EXPECT_EQ(window->lbMemo->text(), QString());
  EXPECT_EQ(Root(screen)->GetAttribute(dockey::Address), QStringLiteral("西门口"));
}

// The design window names its screen with one word whichever road the screen came by: the default screen of
// the first start, a new one, one opened, one whose parameters changed, one renamed; after a language switch
// every one takes that language's word.
TEST_F(ScreenParams, TheDesignWindowNamesItsScreenWithOneWordOnEveryRoad) {
  rz::TTreeNode* first = TopNode(0);
  Answer({}, [](TfmNewScreen& d) { d.edtDeviceName->SetText(QStringLiteral("新屏")); });
  window->N1->trigger();
  rz::TTreeNode* made = Tree().Selected();
  ASSERT_NE(made, first);
  const QString opened = FolderName + QStringLiteral("/opened.led");
  QFile::copy(DataPath(QStringLiteral("screendoc/areapages.led")), opened);
  QFile(opened).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  OpenThroughMenu(opened);
  rz::TTreeNode* open = TopNode(2);
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { d.edtDeviceName->SetText(QStringLiteral("改参屏")); });
  Click(made);
  window->N3->trigger();
  QString renamed = QStringLiteral("改名屏");
  window->TreeView1Edited(open, renamed);
  const auto titles = [&](const QString& word) {
    for (rz::TTreeNode* screen : {first, made, open}) {
      Click(screen);
      EXPECT_EQ(Design(screen)->windowTitle(), word + Root(screen)->GetAttribute(dockey::DeviceName));
    }
  };
  titles(QStringLiteral("屏幕:"));
  ChooseEnglish();
  titles(QStringLiteral("Screen:"));
}

// A copy saved with "另存为" is offered among the recent files at once and after a restart, as a file opened
// is, without being taken for an open screen; a screen renamed in "屏参设置" leaves no recent entry under its
// old name, whose file is gone.
TEST_F(ScreenParams, ACopySavedAsIsARecentFileAndARenamedScreenLeavesNoOldEntry) {
  const auto listed = [this] {
    QStringList files;
    for (QAction* a : window->N19->actions())
      if (auto* item = qobject_cast<TLasMenuItem*>(a)) files << item->FileName;
    return files;
  };
  const auto keys = [this](const char* Section) { return dm->Ini().ReadSection(QString::fromLatin1(Section)); };
  Answer({}, [](TfmNewScreen& d) { d.edtDeviceName->SetText(QStringLiteral("own")); });
  window->N1->trigger();
  rz::TTreeNode* node = Tree().Selected();
  ASSERT_EQ(FileOf(node), Devices(QStringLiteral("own.led")));
  const QString copy = FolderName + QStringLiteral("/copy");
  NextFiles() = {copy};
  window->N2->trigger();
  const QString copyFile = AppFolders::ToNativeSeparators(copy + QStringLiteral(".led"));
  ASSERT_TRUE(QFileInfo::exists(copyFile));
  EXPECT_TRUE(listed().contains(copyFile)) << listed().join(u',').toStdString();
  EXPECT_TRUE(keys("ReOpen").contains(QStringLiteral("copy.led")));
  EXPECT_FALSE(keys("UnCloseFile").contains(QStringLiteral("copy.led")));
  EXPECT_EQ(FileOf(node), Devices(QStringLiteral("own.led")));

  // Renamed through the screen parameters: the file moves and the old name leaves the list.
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { d.edtDeviceName->SetText(QStringLiteral("renamed")); });
  Click(node);
  window->N3->trigger();
  ASSERT_EQ(FileOf(node), Devices(QStringLiteral("renamed.led")));
  EXPECT_FALSE(keys("ReOpen").contains(QStringLiteral("own.led")));
  EXPECT_TRUE(keys("ReOpen").contains(QStringLiteral("renamed.led")));
  EXPECT_FALSE(listed().contains(Devices(QStringLiteral("own.led"))));

  // After a restart the menu offers the copy and the renamed screen.
  window.reset();
  window = std::make_unique<TfmMain>(nullptr, timers);
  window->show();
  window->LoadStartupScreens();
  EXPECT_TRUE(listed().contains(copyFile)) << listed().join(u',').toStdString();
  EXPECT_TRUE(listed().contains(Devices(QStringLiteral("renamed.led"))));
}

TEST_F(ScreenParams, ScreenParametersAskThePasswordOnceAndTheFileFollowsTheName) {
  rz::TTreeNode* screen = TopNode(0);
  Tree().SetSelected(screen);
  window->S2->trigger();
  const QString oldFile = FileOf(screen);
  ASSERT_TRUE(QFileInfo::exists(oldFile));

  // A cancelled prompt shows no dialog; it is asked again next time.
  Answer({}, {});
  window->N3->trigger();
  EXPECT_EQ(Prompts, 1);
  EXPECT_EQ(Shown, 0);

  Answer(QStringLiteral("594"), [](TfmNewScreen& d) {
    EXPECT_FALSE(d.IsNew());
    d.edtDeviceName->SetText(QStringLiteral("北门屏"));
    QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, 10));
    UseCustomBoard(d, 6);  // 32*32
  });
  window->N3->trigger();
  EXPECT_EQ(Prompts, 2);
  EXPECT_EQ(Caption, QStringLiteral("屏参设置"));
  const IFreeNode root = Root(screen);
  EXPECT_EQ(root->GetAttribute(dockey::DeviceName), QStringLiteral("北门屏"));
  EXPECT_EQ(root->GetAttribute(dockey::UnitBoardKind), QStringLiteral("自定义单元板"));
  EXPECT_EQ(root->GetAttribute(dockey::UnitBoardValue), QStringLiteral("6"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenColor), QStringLiteral("双色"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenColorIndex), QStringLiteral("1"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenWidth), QStringLiteral("32"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenHeight), QStringLiteral("32"));
  EXPECT_EQ(screen->Text(), QStringLiteral("北门屏"));
  EXPECT_EQ(Design(screen)->windowTitle(), QStringLiteral("屏幕:北门屏"));
  EXPECT_EQ(Design(screen)->LEDScreen1->OriginalHeight(), 32);
  EXPECT_EQ(FileOf(screen), Devices(QStringLiteral("北门屏.led")));
  EXPECT_TRUE(QFileInfo::exists(FileOf(screen)));
  EXPECT_FALSE(QFileInfo::exists(oldFile));
  EXPECT_TRUE(Errors().empty());

  // Asked once per run; the custom board comes back as the custom board.
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) {
    EXPECT_TRUE(d.RadioButton5->Checked());
    EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("32*32"));
    EXPECT_TRUE(d.RadioButton2->Checked());
  });
  window->N3->trigger();
  EXPECT_EQ(Prompts, 2);
  EXPECT_EQ(Shown, 2);

  // Cancelling the dialog changes nothing.
  const QString before = root->XML();
  Answer(QStringLiteral("594"), {});
  window->N3->trigger();
  EXPECT_EQ(root->XML(), before);
}

TEST_F(ScreenParams, TheDialogNeverPutsTwoOpenScreensOnOneFile) {
  // A copy of the default screen saved elsewhere and opened beside it, of the same name.
  rz::TTreeNode* first = TopNode(0);
  Tree().SetSelected(first);
  window->S2->trigger();
  const QString copyFile = FolderName + QStringLiteral("/copy.led");
  NextFiles() = {copyFile};
  window->N2->trigger();
  OpenThroughMenu(copyFile);
  rz::TTreeNode* copy = Tree().Selected();
  ASSERT_NE(copy, first);

  // The name left as it is: the parameters apply and the copy stays in its own file.
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { UseCustomBoard(d, 6); });  // 32*32
  window->N3->trigger();
  EXPECT_EQ(FileOf(copy), copyFile);
  EXPECT_EQ(LoadScreenDocument(copyFile)->GetAttribute(dockey::ScreenHeight), QStringLiteral("32"));
  EXPECT_TRUE(QFileInfo::exists(FileOf(first)));
  EXPECT_TRUE(Errors().empty());

  // A new name moves the copy into the Devices folder; the first screen renamed to it there is refused
  // before anything changes.
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) { d.edtDeviceName->SetText(QStringLiteral("北门屏")); });
  window->N3->trigger();
  EXPECT_EQ(FileOf(copy), Devices(QStringLiteral("北门屏.led")));
  Tree().SetSelected(first);
  const QString before = Root(first)->XML();
  const QString firstFile = FileOf(first);
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) {
    d.edtDeviceName->SetText(QStringLiteral("北门屏"));
    UseCustomBoard(d, 9);  // 64*32
  });
  window->N3->trigger();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Root(first)->XML(), before);
  EXPECT_EQ(FileOf(first), firstFile);
  EXPECT_EQ(FileOf(copy), Devices(QStringLiteral("北门屏.led")));
}

TEST_F(ScreenParams, AnImportedFileAppliesWholeOrNotAtAll) {
  rz::TTreeNode* screen = TopNode(0);
  Tree().SetSelected(screen);
  const IFreeNode root = Root(screen);
  const QString before = root->XML();

  // A file without one value changes nothing and says which.
  const QString partial = ParamFile(QStringLiteral("partial.qv"), QStringLiteral("屏宽点数"));
  NextFiles() = {partial};
  window->mniN32->trigger();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].Text.contains(QStringLiteral("[屏宽点数]"))) << Errors()[0].Text.toStdString();
  EXPECT_EQ(root->XML(), before);
  EXPECT_FALSE(QFileInfo::exists(Devices(QStringLiteral("西门.led"))));

  // Nor does one whose device number is no number: the screen would no longer read.
  const QString noNumber = ParamFile(QStringLiteral("nonumber.qv"), {}, QStringLiteral("设备编号"));
  NextFiles() = {noNumber};
  window->mniN32->trigger();
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_TRUE(Errors()[1].Text.contains(QStringLiteral("[设备编号]"))) << Errors()[1].Text.toStdString();
  EXPECT_EQ(root->XML(), before);

  // Nor one of more dots than the dialog's OK takes, as its export writes them.
  Messages().clear();
  Answer(QStringLiteral("594"), [](TfmNewScreen& d) {
    d.edtScreenWidth->SetText(QStringLiteral("1024"));
    d.edtScreenHeight->SetText(QStringLiteral("1024"));
    d.RzBtExportClick();
  });
  const QString exported = DataDir + QStringLiteral("/DevSet/big.qv");
  NextFiles() = {exported};
  window->N3->trigger();
  ASSERT_TRUE(QFileInfo::exists(exported));
  ASSERT_EQ(Errors().size(), 0u);
  ASSERT_EQ(Messages().size(), 1u);  // the OK refused it
  EXPECT_EQ(root->XML(), before);
  NextFiles() = {exported};
  window->mniN32->trigger();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].Text, LangText(QStringLiteral("显示屏编辑界面/超范围")));
  EXPECT_EQ(root->XML(), before);
  Messages().clear();

  // Only ".qv" exactly.
  const QString capitals = ParamFile(QStringLiteral("CAPS.QV"));
  NextFiles() = {capitals};
  window->mniN32->trigger();
  EXPECT_EQ(root->XML(), before);

  Messages().clear();
  const QString whole = ParamFile(QStringLiteral("whole.qv"));
  NextFiles() = {whole};
  window->mniN32->trigger();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(root->GetAttribute(dockey::DeviceName), QStringLiteral("西门"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenColor), QStringLiteral("双色"));
  EXPECT_EQ(root->GetAttribute(dockey::ScreenWidth), QStringLiteral("64"));
  EXPECT_EQ(root->GetAttribute(dockey::CardLanguage), QStringLiteral("1"));
  EXPECT_EQ(screen->Text(), QStringLiteral("西门"));
  EXPECT_EQ(Design(screen)->LEDScreen1->OriginalWidth(), 64);
  EXPECT_TRUE(QFileInfo::exists(Devices(QStringLiteral("西门.led"))));
}

// A parameter file carries no device id: the one read from the card or typed in the dialog before the import
// is still the one a card write then sends.
TEST_F(ScreenParams, AnImportInTheDialogKeepsTheDeviceIdItHolds) {
  const QString file = ParamFile(QStringLiteral("keepid.qv"));
  int kept = -1;
  QString name;
  Answer({}, [&](TfmNewScreen& d) {
    d.RzSpinDeviceId->SetText(QStringLiteral("7"));
    NextFiles() = {file};
    d.RzBtLoadClick();
    name = d.edtDeviceName->Text();
    kept = int(d.RzSpinDeviceId->GetIntValue());
  });
  window->N1->trigger();
  EXPECT_EQ(name, QStringLiteral("西门"));
  EXPECT_EQ(kept, 7);
}

// Bytes that are no parameter file are named in the chosen language, never in the XML layer's English, and
// the screen stays as it was.
TEST_F(ScreenParams, AFileThatIsNoParameterFileIsToldSoInTheChosenLanguage) {
  rz::TTreeNode* screen = TopNode(0);
  Tree().SetSelected(screen);
  const QString before = Root(screen)->XML();
  QByteArray noise(512, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 167 + 13) % 256);
  const struct {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {
      {"noise.qv", noise},
      {"notes.qv", QByteArray("screen 64 x 32, two colours\n")},
      {"cut.qv", QStringLiteral("<Screen 设备名称=").toUtf8()},
      {"twice.qv", QByteArray("<Screen/><Screen/>")},
  };
  for (const char* language : {"中文", "English"}) {
    if (QLatin1String(language) == QLatin1String("English")) {
      for (TLanguageMenuItem* item : window->LanguageMenuItems())
        if (item->text() == QLatin1String("English")) item->trigger();
      ASSERT_EQ(LangText(QStringLiteral("提示框/错误")), QStringLiteral("Error"));
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.Name);
      const QString file = DataDir + u'/' + QString::fromLatin1(c.Name);
      {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
      }
      Messages().clear();
      NextFiles() = {file};
      window->mniN32->trigger();
      ASSERT_EQ(Errors().size(), 1u);
      const QString text = Errors()[0].Text;
      EXPECT_EQ(text, LangText(QStringLiteral("提示框/不是屏参文件"), {AppFolders::ToNativeSeparators(file)}));
      EXPECT_TRUE(text.contains(QLatin1String(c.Name)));
      EXPECT_FALSE(text.contains(QStringLiteral("XML"))) << text.toStdString();
      EXPECT_EQ(Root(screen)->XML(), before);
    }
  }
  EXPECT_NE(LangText(QStringLiteral("提示框/不是屏参文件")), QStringLiteral("提示框/不是屏参文件"));
}

}  // namespace
}  // namespace tavrino::test
