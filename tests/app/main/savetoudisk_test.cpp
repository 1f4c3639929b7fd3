// The USB-disk export from the main window: the removable volumes of a test shell, the copied tree,
// the file read back from the volume, and what the user is told when it cannot be written.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "../../protocol/send/sendtestsupport.h"
#include "../../support/fakeshell.h"
#include "app/device/savetoudisk.h"
#include "app/device/wifiset.h"
#include "controls/composite/checktree.h"
#include "controls/shell/selectfolderform.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldialogs.h"
#include "controls/shell/shelltree.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/send/sendprogram.h"

namespace tavrino::test {
namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const char* const kClearFrame = "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE";

class SaveToUDisk : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    shell = std::make_unique<TFakeShell>();
    Usb = shell->Root + "/usb";
    SetVolumes({{"/", {}, shellns::TDriveType::Fixed, false},
                {shell->Root + "/disk", QStringLiteral("Disk"), shellns::TDriveType::Fixed, false},
                {Usb, QStringLiteral("kingston"), shellns::TDriveType::Removable, false}});

    // Three programs of two text areas each.
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceNO = 3;
    props.DeviceName = QStringLiteral("U盘屏");
    props.ScreenColorIndex = 1;
    props.ScreenWidth = 128;
    props.ScreenHeight = 32;
    props.AutoPower = true;
    props.PowerOnTime = QTime(6, 30);
    props.PowerOffTime = QTime(22, 0);
    for (int n = 0; n < 4; ++n) props.LightPoints[size_t(n)] = {true, QTime(6 + 4 * n, 0), 3 + n};
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    for (int p = 0; p < 3; ++p) {
      IFreeNode program = ProgramNode({{dockey::ID, QStringLiteral("P%1").arg(p)},
                                       {dockey::Name, QStringLiteral("节目%1").arg(p + 1)}},
                                      screen);
      AreaNode(program, TAreaKind::akText, 0, 0, 64, 16, QStringLiteral("A%1").arg(p), {{dockey::FontSize, "16"}});
      AreaNode(program, TAreaKind::akText, 64, 0, 64, 16, QStringLiteral("B%1").arg(p), {{dockey::FontSize, "16"}});
    }
    static int n = 0;
    const QString folder = TempRoot() + QStringLiteral("/udisk%1").arg(++n);
    QDir().mkpath(folder);
    const QString fileName = folder + QStringLiteral("/usbscreen.led");
    screen->SaveToFile(fileName);
    ASSERT_TRUE(window->OpenScreenFile(fileName, true));
    Node = window->TreeView1->Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Node);
    ASSERT_EQ(Node->Count(), 3);
    // A program is selected: the export takes its whole screen.
    window->TreeView1->SetSelected(Node->Item(1));
    window->Sender().Now = [] { return kNow; };
  }
  void TearDown() override {
    DeviceWindowFixture::TearDown();
    shell.reset();
  }

  void SetVolumes(std::vector<shellns::TShellMount> Volumes) {
    shell->Env->MountList = std::move(Volumes);
    shellns::SetShellEnvironment(shell->Env);  // rereads them; the watcher knows them from now on
  }
  IFreeNode Doc() { return window->ScreenDocument(); }
  QString UsbPath() const { return QFile::decodeName(Usb); }
  QString UsbFile() const { return UsbPath() + QStringLiteral("/QVLED.UD"); }
  QByteArray FileBytes(const QString& Path) const {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::vector<RecordedMessage> Of(TMsgKind Kind) const {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == Kind) found.push_back(m);
    return found;
  }

  // Clicks the toolbar's "U盘" and runs Script in the shown dialog.
  void Export(const std::function<void(TfmSaveToUDisk&)>& Script) {
    bool ran = false;
    WhenModal([&](QDialog& shown) {
      TfmSaveToUDisk& dialog = window->SaveToUDiskDialog();
      ASSERT_EQ(&shown, &dialog);
      ran = true;
      Script(dialog);
    });
    QTest::mouseClick(window->rztbUSB, Qt::LeftButton);
    EXPECT_TRUE(ran);
  }
  // Save refused: the dialog stays with Save enabled, nothing is written and one alert says why.
  void ExpectSaveRefused(const std::function<void(TfmSaveToUDisk&)>& Prepare, const QString& Alert) {
    Export([&](TfmSaveToUDisk& d) {
      Prepare(d);
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      EXPECT_TRUE(d.isVisible());
      EXPECT_TRUE(d.RzButton1->isEnabled());
      QTest::mouseClick(d.RzButton2, Qt::LeftButton);
    });
    EXPECT_FALSE(QFile::exists(UsbFile()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
    EXPECT_EQ(Messages()[0].Text, Alert);
  }
  // The boxes of one export; the programs given are fully ticked, the others unticked.
  enum TBoxes { kNone = 0, kParam = 1, kLight = 2, kState = 4, kTime = 8, kClear = 16, kWifi = 32 };
  static void Choose(TfmSaveToUDisk& d, int Boxes, const std::vector<int>& Programs = {}) {
    d.cbScreenParam->SetChecked(Boxes & kParam);
    d.cbLightSet->SetChecked(Boxes & kLight);
    d.cbStateSet->SetChecked(Boxes & kState);
    d.cbTimeSet->SetChecked(Boxes & kTime);
    d.cbClearScreen->SetChecked(Boxes & kClear);
    d.RzCbSetWifi->SetChecked(Boxes & kWifi);
    rz::TTreeNode* root = d.ckTreeView->Items().GetFirstNode();
    d.ckTreeView->ChangeNodeCheckState(root, rz::csUnchecked);
    for (int p : Programs) d.ckTreeView->ChangeNodeCheckState(root->Item(p), rz::csChecked);
  }
  // Exports the choice to the volume and reads the file back.
  std::vector<QByteArray> ExportFrames(int Boxes, const std::vector<int>& Programs = {}) {
    QFile::remove(UsbFile());
    Export([&](TfmSaveToUDisk& d) {
      Choose(d, Boxes, Programs);
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      EXPECT_EQ(d.result(), 1);
    });
    return FramesOf(FileBytes(UsbFile()));
  }
  // Acts on the folder dialog once it runs.
  static void WhenFolderForm(TfmSaveToUDisk& d, const std::function<void(rz::TRzSelectFolderForm&)>& Action) {
    d.RzSelectFolderDialog1->OnFormShow = [&d, Action](QObject* form) {
      d.RzSelectFolderDialog1->OnFormShow = nullptr;
      auto* f = static_cast<rz::TRzSelectFolderForm*>(form);
      QTimer::singleShot(0, f, [f, Action] {
        Action(*f);
        if (f->isVisible()) {
          ADD_FAILURE() << "the folder dialog is still open";
          f->done(QDialog::Rejected);
        }
      });
    };
  }
  static std::vector<int> Commands(const std::vector<QByteArray>& Frames) {
    std::vector<int> commands;
    for (const QByteArray& f : Frames) commands.push_back(CommandOf(f));
    return commands;
  }

  std::unique_ptr<TFakeShell> shell;
  QByteArray Usb;
  rz::TTreeNode* Node = nullptr;
};

TEST_F(SaveToUDisk, ListsTheRemovableVolumesAndFollowsTheirArrivalAndRemoval) {
  const QString kingston = QStringLiteral("KINGSTON(") + UsbPath() + u')';
  Export([&](TfmSaveToUDisk& d) {
    ASSERT_EQ(d.ComboBox1->Count(), 1);
    EXPECT_EQ(d.ComboBox1->Item(0), kingston);
    EXPECT_EQ(d.ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(d.ComboBox1->Text(), kingston);
    EXPECT_EQ(d.GetDriveFromItem(kingston), UsbPath());
    EXPECT_EQ(d.GetDriveFromItem(Text("保存到U盘界面/未找到U盘")), QString());
    EXPECT_EQ(d.windowTitle(), Text("保存到U盘界面/标题"));
    EXPECT_EQ(d.RzCbSetWifi->Caption(), Text("通讯设置界面/wifi设置"));
    d.grab().save(OutputPath(QStringLiteral("savetoudisk.png")));

    // A stick without a label comes in before it: the list is read again, the first selected.
    const QByteArray second = shell->Root + "/a-stick";
    TFakeShell::MakeDir(second);
    shell->Env->MountList.insert(shell->Env->MountList.begin() + 1,
                                 {second, QString(), shellns::TDriveType::Removable, false});
    d.ComboBox1->SetItemIndex(0);
    shell->MountsChanged();
    const QString unnamed = Text("保存到U盘界面/可移动磁盘") + u'(' + QFile::decodeName(second) + u')';
    ASSERT_EQ(d.ComboBox1->Count(), 2);
    EXPECT_EQ(d.ComboBox1->Item(0), unnamed);
    EXPECT_EQ(d.ComboBox1->Item(1), kingston);
    EXPECT_EQ(d.ComboBox1->ItemIndex(), 0);

    // Other device events leave the list as it is.
    shell->Env->MountList.resize(2);
    shellns::InvalidateMounts();
    for (uint32_t event : {0x0007u, 0x8001u, 0x8003u, 0x8006u}) d.WMDeviceChange(event);
    EXPECT_EQ(d.ComboBox1->Count(), 2);
    shell->Env->MountList.resize(1);
    shell->MountsChanged();
    EXPECT_EQ(d.ComboBox1->Count(), 0);
    EXPECT_EQ(d.ComboBox1->Text(), Text("保存到U盘界面/未找到U盘"));
    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
    EXPECT_EQ(d.result(), 2);
  });
}

TEST_F(SaveToUDisk, CopiesTheSelectedScreenAllTicked) {
  Export([&](TfmSaveToUDisk& d) {
    rz::TRzCheckTree& tree = *d.ckTreeView;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    rz::TTreeNode* root = tree.Items().GetFirstNode();
    EXPECT_EQ(root->Data, Node);
    EXPECT_EQ(root->Text(), Node->Text());
    EXPECT_EQ(root->ImageIndex(), Node->ImageIndex());
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(tree.Images(), window->TreeView1->Images());
    // A cream tree in a flat frame, indented as the program's other check trees.
    EXPECT_EQ(tree.Color(), TColor(0xF7F5EE));
    EXPECT_TRUE(tree.FrameVisible());
    EXPECT_EQ(tree.Indent(), 19);
    ASSERT_EQ(root->Count(), 3);
    int items = 0;
    for (rz::TTreeNode* n : tree.Items().Flat()) {
      ++items;
      EXPECT_EQ(n->StateIndex(), rz::csChecked) << n->Text().toStdString();
    }
    EXPECT_EQ(items, 1 + 3 + 6);
    for (int p = 0; p < 3; ++p) {
      rz::TTreeNode* program = root->Item(p);
      EXPECT_EQ(program->Data, Node->Item(p));
      EXPECT_EQ(program->Text(), Node->Item(p)->Text());
      EXPECT_EQ(program->ImageIndex(), Node->Item(p)->ImageIndex());
      ASSERT_EQ(program->Count(), 2);
      for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(program->Item(a)->Data, Node->Item(p)->Item(a));
        EXPECT_EQ(program->Item(a)->Text(), Node->Item(p)->Item(a)->Text());
      }
      EXPECT_TRUE(program->Expanded());
    }
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), 2);
  });
  EXPECT_TRUE(LED().Aborted());
}

TEST_F(SaveToUDisk, TheCaptionsFollowTheLanguage) {
  SetVolumes({{"/", {}, shellns::TDriveType::Fixed, false}});
  Export([&](TfmSaveToUDisk& d) {
    dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
    TEventNotify bus;
    bus.NotifyEvent(kMsgLanguageChanged);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Save to USB disk"));
    EXPECT_EQ(d.RzButton1->Caption(), Text("保存到U盘界面/确定按钮"));
    EXPECT_EQ(d.Label1->text(), Text("保存到U盘界面/请选择U盘"));
    EXPECT_EQ(d.cbClearScreen->Caption(), Text("保存到U盘界面/节目清除"));
    EXPECT_EQ(d.ComboBox1->Text(), QStringLiteral("No USB disk found"));
    d.grab().save(OutputPath(QStringLiteral("savetoudisk_english.png")));
    dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
    bus.NotifyEvent(kMsgLanguageChanged);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("保存到U盘"));
    d.reject();
  });
}

// USB disk > 保存 without a disk: the folder dialog's caption, tree and buttons speak the interface's language.
TEST_F(SaveToUDisk, TheFolderDialogSpeaksTheInterfaceLanguage) {
  SetVolumes({{"/", {}, shellns::TDriveType::Fixed, false}});
  const struct {
    const char* File;
    QString Title, Desktop, Computer, Ok, Root, SendTo, Warning, CannotCreate;
  } cases[] = {
      {"Chinese", QStringLiteral("查找目录"), QStringLiteral("桌面"), QStringLiteral("计算机"), QStringLiteral("确定"),
       QStringLiteral("文件系统 (/)"), QStringLiteral("发送到(&N)"), QStringLiteral("警告"),
       QStringLiteral("无法创建文件夹“新建文件夹”")},
      {"English", QStringLiteral("Browse for Folder"), QStringLiteral("Desktop"), QStringLiteral("Computer"),
       QStringLiteral("OK"), QStringLiteral("File System (/)"), QStringLiteral("Se&nd To"), QStringLiteral("Warning"),
       QStringLiteral("Unable to create the folder 'New Folder'")},
  };
  // The folders' context menu is read, not shown.
  QStringList menuTexts;
  rz::TRzCustomShellTree::SetMenuTrackHook([&](QMenu* menu, QPoint) {
    for (QAction* a : menu->actions()) menuTexts << a->text();
    return 0;
  });
  for (const auto& c : cases) {
    dm->LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(c.File)));
    QString title, desktop, ok;
    QStringList roots, volumes;
    Export([&](TfmSaveToUDisk& d) {
      Choose(d, kClear);
      WhenFolderForm(d, [&](rz::TRzSelectFolderForm& form) {
        title = form.windowTitle();
        ok = form.btnOk->Caption();
        rz::TTreeNode* top = form.ShellTree->Items().GetFirstNode();
        desktop = top->Text();
        for (int i = 0; i < top->Count(); ++i) {
          rz::TTreeNode* item = top->Item(i);
          roots << item->Text();
          // The volumes under the computer, the root volume named in the interface's language.
          if (item->Text() != c.Computer) continue;
          item->Expand(false);
          for (int k = 0; k < item->Count(); ++k) volumes << item->Item(k)->Text();
          menuTexts.clear();
          QPoint p(5, 5);
          if (item->Count()) form.ShellTree->ProcessMenu(item->Item(0), p);
        }
        form.grab().save(OutputPath(QStringLiteral("savetoudisk_folder_%1.png").arg(QLatin1String(c.File))));
        form.btnCancel->Click();
      });
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      Activate(d);
      QTest::mouseClick(d.RzButton2, Qt::LeftButton);
    });
    EXPECT_EQ(title, c.Title) << c.File;
    EXPECT_EQ(desktop, c.Desktop) << c.File;
    EXPECT_TRUE(roots.contains(c.Computer)) << c.File << ": " << roots.join(", ").toStdString();
    EXPECT_EQ(ok, c.Ok) << c.File;
    EXPECT_TRUE(volumes.contains(c.Root)) << c.File << ": " << volumes.join(", ").toStdString();
    EXPECT_TRUE(menuTexts.contains(c.SendTo)) << c.File << ": " << menuTexts.join(", ").toStdString();
    // The new folder's warning, where a folder without a path can take none.
    Messages().clear();
    QString made;
    EXPECT_FALSE(rz::CreateNewFolderIn(QString(), made));
    ASSERT_EQ(Messages().size(), 1u) << c.File;
    EXPECT_EQ(Messages()[0].Caption, c.Warning) << c.File;
    EXPECT_TRUE(Messages()[0].Text.startsWith(c.CannotCreate)) << c.File << ": " << Messages()[0].Text.toStdString();
  }
  rz::TRzCustomShellTree::SetMenuTrackHook({});
  dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
}

TEST_F(SaveToUDisk, AFreshIniTicksScreenParametersAndClearingAndTheBoxesAreKeptAtClose) {
  Export([&](TfmSaveToUDisk& d) {
    EXPECT_TRUE(d.cbScreenParam->Checked());
    EXPECT_TRUE(d.cbClearScreen->Checked());
    EXPECT_FALSE(d.cbLightSet->Checked());
    EXPECT_FALSE(d.cbStateSet->Checked());
    EXPECT_FALSE(d.cbTimeSet->Checked());
    EXPECT_FALSE(d.RzCbSetWifi->Checked());
    EXPECT_FALSE(Ini().ValueExists(QStringLiteral("Setting"), QStringLiteral("USBLightSet")));
    d.cbScreenParam->SetChecked(false);
    d.cbLightSet->SetChecked(true);
    d.cbTimeSet->SetChecked(true);
    d.RzCbSetWifi->SetChecked(true);
    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
  });
  const QString s = QStringLiteral("Setting");
  EXPECT_FALSE(Ini().ReadBool(s, QStringLiteral("USBScreenParam"), true));
  EXPECT_TRUE(Ini().ReadBool(s, QStringLiteral("USBLightSet"), false));
  EXPECT_TRUE(Ini().ReadBool(s, QStringLiteral("USBTimeSet"), false));
  // The boxes left as they were are not written: the file keeps their defaults.
  EXPECT_FALSE(Ini().ValueExists(s, QStringLiteral("USBStateSet")));
  EXPECT_FALSE(Ini().ValueExists(s, QStringLiteral("USBClearScreen")));
  EXPECT_FALSE(Ini().ValueExists(s, QStringLiteral("USBSetWifi")));
  EXPECT_TRUE(Messages().empty());
}

// Closed without a change, the export leaves the settings file as it was, also before any box was stored.
TEST_F(SaveToUDisk, ClosedUnchangedItWritesNothing) {
  for (const char* close : {"cancel", "close again"}) {
    SCOPED_TRACE(close);
    const QByteArray before = IniBytes();
    Export([&](TfmSaveToUDisk& d) { QTest::mouseClick(d.RzButton2, Qt::LeftButton); });
    EXPECT_EQ(IniBytes(), before);
  }
}

TEST_F(SaveToUDisk, ClearingAloneWritesOneFrameAndASecondSaveReplacesTheFile) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Messages().clear();
    Export([&](TfmSaveToUDisk& d) {
      Choose(d, kClear);
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.result(), 1);
      EXPECT_TRUE(d.RzButton1->isEnabled());
    });
    EXPECT_EQ(ToHex(FileBytes(UsbFile())), kClearFrame);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
    EXPECT_EQ(Messages()[0].Text, Text("保存到U盘界面/U盘文件") + UsbFile() + Text("保存到U盘界面/导出成功"));
  }
  EXPECT_EQ(LED().ToStream, nullptr);
  EXPECT_FALSE(window->Sender().FUSBSaving);
}

// Areas of a program ticked without the whole program write nothing either: no empty file is reported
// as exported.
TEST_F(SaveToUDisk, NothingTickedWarnsAndWritesNothing) {
  for (const bool someAreas : {false, true}) {
    SCOPED_TRACE(someAreas ? "some areas of a program" : "nothing");
    Messages().clear();
    QFile::remove(UsbFile());
    ExpectSaveRefused(
        [&](TfmSaveToUDisk& d) {
          Choose(d, kNone);
          if (!someAreas) return;
          rz::TTreeNode* first = d.ckTreeView->Items().GetFirstNode()->Item(0);
          d.ckTreeView->ChangeNodeCheckState(first->Item(0), rz::csChecked);
          EXPECT_EQ(first->StateIndex(), rz::csPartiallyChecked);
        },
        Text("保存到U盘界面/至少应该选择一个节目"));
  }
}

TEST_F(SaveToUDisk, TimedSettingsBringAClockFrameOnlyWithoutTheClockBox) {
  struct TCase {
    const char* Name;
    QString LightMode;
    bool TimeSet;
    std::vector<int> Commands;
  };
  const TCase cases[] = {
      {"by time, no clock box", dockey::LightByTime, false, {0x50, 0x54, 0x49, 0x54, 0x52}},
      {"by time, clock box", dockey::LightByTime, true, {0x50, 0x49, 0x54, 0x52}},
      {"fixed, clock box", dockey::LightFix, true, {0x50, 0x49, 0x54, 0x52}},
      {"fixed, no clock box", dockey::LightFix, false, {0x50, 0x49, 0x54, 0x52}},
      {"automatic, no clock box", dockey::LightAuto, false, {0x50, 0x49, 0x54, 0x52}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc()->SetAttribute(dockey::LightMode, c.LightMode);
    const auto frames = ExportFrames(kParam | kLight | kState | (c.TimeSet ? kTime : kNone));
    EXPECT_EQ(Commands(frames), c.Commands);
    for (const QByteArray& f : frames) {
      if (CommandOf(f) == 0x54) {
        EXPECT_EQ(ToHex(f), "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE");
      }
    }
  }
}

// A mode word of none of the three (a screen file made by hand or in another language) is the fixed level
// the screen page shows, not level 0.
TEST_F(SaveToUDisk, AModeWordOfNoneOfTheThreeWritesTheFixedLevel) {
  Doc()->SetAttribute(dockey::LightMode, QStringLiteral("Fixed"));
  Doc()->SetAttribute(dockey::FixLight, QStringLiteral("7"));
  const auto frames = ExportFrames(kLight);
  ASSERT_EQ(Commands(frames), std::vector<int>{0x49});
  EXPECT_EQ(uint8_t(frames[0].at(15)), 0);  // fixed
  EXPECT_EQ(uint8_t(frames[0].at(16)), 7);
}

// A period marked unused in a screen file made by hand keeps a level of its own: it goes as unused (255).
TEST_F(SaveToUDisk, APeriodNotInUseIsWrittenAsUnused) {
  Doc()->SetAttribute(dockey::LightMode, dockey::LightByTime);
  Doc()->SetAttribute(dockey::LightUse(2), QStringLiteral("False"));
  const auto frames = ExportFrames(kLight | kTime);
  ASSERT_EQ(Commands(frames), (std::vector<int>{0x49, 0x54}));
  EXPECT_EQ(ToHex(frames[0].mid(24, 4)), QStringLiteral("03 FF 05 06"));
}

TEST_F(SaveToUDisk, WritesTheFullyTickedProgramsByTheirPlace) {
  const auto programs = [](const std::vector<QByteArray>& frames) {
    std::vector<int> ids;
    for (const QByteArray& f : frames) {
      EXPECT_NE(CommandOf(f), 0x4B);
      if (const auto p = cardside::ReadProgramFrame(f)) ids.push_back(p->ProgramID);
    }
    return ids;
  };
  EXPECT_EQ(programs(ExportFrames(kNone, {0, 1})), (std::vector<int>{5, 6}));

  // One area of the first program left out: the program is not written at all.
  QFile::remove(UsbFile());
  Export([&](TfmSaveToUDisk& d) {
    Choose(d, kNone, {0, 1});
    rz::TTreeNode* first = d.ckTreeView->Items().GetFirstNode()->Item(0);
    d.ckTreeView->ChangeNodeCheckState(first->Item(1), rz::csUnchecked);
    EXPECT_EQ(first->StateIndex(), rz::csPartiallyChecked);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
  });
  EXPECT_EQ(programs(FramesOf(FileBytes(UsbFile()))), (std::vector<int>{6}));
}

// The play dates bind only with "启用播放时间" ticked: unticked, an ended program is written to play always;
// ticked, an ended one or one starting after its end is refused before the file is written.
TEST_F(SaveToUDisk, ThePlayTimeSwitchDecidesWhetherTheDatesAreChecked) {
  const IFreeNode second = Doc()->ChildNodes(1);
  const struct {
    const char* Name;
    const char *Enabled, *From, *To;
    const char* Error;  // nullptr: written with Dates
    QByteArray Dates;
  } cases[] = {
      {"unticked, ended", "False", "2020-01-01", "2024-05-06", nullptr, QByteArray::fromHex("000001B30605")},
      {"unticked, starting after its end", "False", "2025-01-01", "2024-12-31", nullptr, QByteArray::fromHex("000001B30605")},
      {"ticked, ended", "True", "2020-01-01", "2024-05-06", "主界面元素/节目播放时间无效", {}},
      {"ticked, starting after its end", "True", "2025-01-01", "2024-12-31", "主界面元素/起始日期晚于截止日期", {}},
      {"ticked", "True", "2024-05-07", "2025-01-31", nullptr, QByteArray::fromHex("18050719011F")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    second->SetAttribute(dockey::EnablePlayTime, QString::fromLatin1(c.Enabled));
    second->SetAttribute(dockey::FromDate, QString::fromLatin1(c.From));
    second->SetAttribute(dockey::ToDate, QString::fromLatin1(c.To));
    Messages().clear();
    QFile::remove(UsbFile());
    Export([&](TfmSaveToUDisk& d) {
      Choose(d, kClear, {0, 1});
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      if (d.isVisible()) QTest::mouseClick(d.RzButton2, Qt::LeftButton);
    });
    if (c.Error) {
      ASSERT_EQ(Of(TMsgKind::mkError).size(), 1u);
      EXPECT_EQ(Of(TMsgKind::mkError)[0].Text, QStringLiteral("节目2:") + LangText(QString::fromUtf8(c.Error)));
      EXPECT_FALSE(QFile::exists(UsbFile()));
      continue;
    }
    EXPECT_TRUE(Of(TMsgKind::mkError).empty());
    std::optional<cardside::ProgramFrame> written;
    for (const QByteArray& f : FramesOf(FileBytes(UsbFile())))
      if (auto p = cardside::ReadProgramFrame(f); p && p->ProgramID == 6) written = p;
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->Dates.toHex(' ').toStdString(), c.Dates.toHex(' ').toStdString());
  }
}

// Programs are taken by their "编号": text between the programs of the document (a file written by
// hand or by another tool) shifts their places among the screen's children, not what is written.
TEST_F(SaveToUDisk, WritesEachProgramByItsIdentityWhateverLiesBetweenThem) {
  const std::vector<QByteArray> clean = ExportFrames(kNone, {0, 1, 2});
  ASSERT_FALSE(clean.empty());
  pugi::xml_node root = Doc()->OleNode();
  root.insert_child_before(pugi::node_pcdata, root.first_child()).set_value("x");
  root.insert_child_after(pugi::node_pcdata, root.first_child().next_sibling()).set_value("y");
  ASSERT_EQ(Doc()->ChildCount(), 5);
  EXPECT_EQ(ExportFrames(kNone, {0, 1, 2}), clean);
}

// The WiFi frame carries the WiFi settings as saved last: those 通讯设置 saved, not what was typed in it
// and cancelled, and the card address a WiFi search stored after.
TEST_F(SaveToUDisk, WifiFrameComesFromTheSavedCommunicationSettings) {
  const auto setWifi = [this](const QString& SSID, bool Save) {
    WhenModal([&](QDialog&) {
      TfmSetWifi& d = window->SetWifiDialog();
      QTest::mouseClick(d.rbWifi, Qt::LeftButton, {}, QPoint(8, d.rbWifi->height() / 2));
      QTest::mouseClick(d.rbAP, Qt::LeftButton, {}, QPoint(8, d.rbAP->height() / 2));
      d.edtSSID->SetText(SSID);
      d.edtpw->SetText(QString());
      d.edtIP->SetText(QStringLiteral("1.2.3.4"));
      QTest::mouseClick(Save ? d.RzBtOK : d.RzBtCancel, Qt::LeftButton);
    });
    window->mniWifi->trigger();
  };
  setWifi(QStringLiteral("AB"), true);
  setWifi(QStringLiteral("XY"), false);
  auto frames = ExportFrames(kWifi);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(ToHex(frames[0]),
            "A5 00 00 21 00 00 00 00 00 00 00 00 01 00 5B 00 41 42 2C 2C 31 2E 32 2E 33 2E 34 2C 82 23 22 04 AE");

  // A WiFi search that found a card stores its address and port.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiIp"), QStringLiteral("1.2.3.5"));
  frames = ExportFrames(kWifi);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(ToHex(frames[0]).mid(0, 80), "A5 00 00 21 00 00 00 00 00 00 00 00 01 00 5B 00 41 42 2C 2C 31 2E 32 2E 33 2E 35");

  // A port out of range, as only a hand-edited file holds it, stops the save with the settings' own text.
  Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiPort"), QStringLiteral("70000"));
  QFile::remove(UsbFile());
  Messages().clear();
  Export([&](TfmSaveToUDisk& d) {
    Choose(d, kWifi);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
  });
  EXPECT_FALSE(QFile::exists(UsbFile()));
  ASSERT_EQ(Of(TMsgKind::mkError).size(), 1u);
  EXPECT_EQ(Of(TMsgKind::mkError)[0].Text, Text("通讯设置界面/端口无效"));
}

TEST_F(SaveToUDisk, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
  // The volume refuses the file: a folder holds its name and the volume is read-only to others.
  QDir().mkpath(UsbFile());
  ::chmod(Usb.constData(), 0555);
  Export([&](TfmSaveToUDisk& d) {
    Choose(d, kClear);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
  });
  ::chmod(Usb.constData(), 0755);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  // Said in the interface's language with the file's name, the system's reason after it.
  const QString said = Text("保存到U盘界面/写入失败");
  const QString head = said.left(said.indexOf(QStringLiteral("%2"))).replace(QStringLiteral("%1"), UsbFile());
  EXPECT_TRUE(Messages()[0].Text.startsWith(head)) << Messages()[0].Text.toStdString();
  EXPECT_GT(Messages()[0].Text.size(), head.size());
  EXPECT_EQ(LED().ToStream, nullptr);
}

TEST_F(SaveToUDisk, AVolumePulledOutAfterListingIsNamedAndNothingIsWritten) {
  ExpectSaveRefused(
      [&](TfmSaveToUDisk& d) {
        Choose(d, kClear);
        ::rmdir(Usb.constData());
      },
      LangText(QStringLiteral("保存到U盘界面/目标不存在"), {UsbPath()}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].Text.contains(UsbPath()));
}

TEST_F(SaveToUDisk, WithoutAVolumeTheFolderDialogChoosesWhereTheFileGoes) {
  SetVolumes({{"/", {}, shellns::TDriveType::Fixed, false}});
  const QString folder = QFile::decodeName(shell->Root + "/home/Documents");
  // Cancelled: nothing happens.
  Export([&](TfmSaveToUDisk& d) {
    EXPECT_EQ(d.ComboBox1->Text(), Text("保存到U盘界面/未找到U盘"));
    Choose(d, kClear);
    WhenFolderForm(d, [](rz::TRzSelectFolderForm& form) {
      form.grab().save(OutputPath(QStringLiteral("savetoudisk_folder.png")));
      form.btnCancel->Click();
    });
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
    Activate(d);  // the offscreen platform gives the window back no focus after the folder dialog
    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
  });
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/QVLED.UD")));

  // A folder chosen: the file goes there.
  Export([&](TfmSaveToUDisk& d) {
    Choose(d, kClear);
    WhenFolderForm(d, [&](rz::TRzSelectFolderForm& f) {
      f.SetSelectedPathname(folder);
      EXPECT_EQ(f.SelectedPathname(), folder);
      f.btnOk->Click();
    });
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
  });
  EXPECT_EQ(ToHex(FileBytes(folder + QStringLiteral("/QVLED.UD"))), kClearFrame);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
}

// A folder typed into the drive box is where the file goes, without the folder dialog; a typed folder that
// is not there is named and nothing is written.
TEST_F(SaveToUDisk, AFolderTypedIntoTheDriveBoxTakesTheFile) {
  SetVolumes({{"/", {}, shellns::TDriveType::Fixed, false}});
  const QString folder = QFile::decodeName(shell->Root + "/home/Documents");
  Export([&](TfmSaveToUDisk& d) {
    Choose(d, kClear);
    WhenFolderForm(d, [](rz::TRzSelectFolderForm& form) {
      ADD_FAILURE() << "the folder dialog opened";
      form.btnCancel->Click();
    });
    d.ComboBox1->setFocus();
    d.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(d.ComboBox1->lineEdit(), folder);
    ASSERT_EQ(d.ComboBox1->Text(), folder);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    d.RzSelectFolderDialog1->OnFormShow = nullptr;
  });
  EXPECT_EQ(ToHex(FileBytes(folder + QStringLiteral("/QVLED.UD"))), kClearFrame);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);

  Messages().clear();
  const QString missing = folder + QStringLiteral("/gone");
  ExpectSaveRefused(
      [&](TfmSaveToUDisk& d) {
        Choose(d, kClear);
        d.ComboBox1->SetText(missing);
      },
      LangText(QStringLiteral("保存到U盘界面/目标不存在"), {missing}));
}

TEST_F(SaveToUDisk, TheFileMenuOpensTheSameDialogAndASearchKeepsItClosed) {
  bool shown = false;
  WhenModal([&](QDialog& d) {
    shown = &d == &window->SaveToUDiskDialog();
    d.reject();
  });
  window->U1->trigger();
  EXPECT_TRUE(shown);
  window->FDevicesFinding = true;
  window->rztbUSBClick();
  window->FDevicesFinding = false;
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tavrino::test
