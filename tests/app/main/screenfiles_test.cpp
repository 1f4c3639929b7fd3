// Screen files: new screens, save, save as, renaming and the ini lists of recent and open files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>

#include <QMessageBox>

#include "../base/modaldialog.h"
#include "app/base/messageboxes.h"
#include "app/dialogs/myrichedit.h"
#include "app/dialogs/openprogress.h"
#include "app/main/screenfiles.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "mainwindowfixture.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"
#include "protocol/send/sendprogram.h"

namespace tavrino::test {
namespace {

class ScreenFiles : public OwnDataFolderFixture {
 protected:
  // A file as the application writes it, saved with 另存为 after every area was shown once (which gives each its
  // display format), and its design window gone.
  QString FileAsTheApplicationWritesIt() {
    const QString made = FolderName + QStringLiteral("/made.led");
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/areapages.led")));
    rz::TTreeNode* screen = TopNode(1);
    for (int a = 0; a < screen->Item(0)->Count(); ++a) Click(screen->Item(0)->Item(a));
    NextFiles() = {made};
    window->N2->trigger();
    Design(screen)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return made;
  }
  // "新建显示屏" as a user types the dialog's values and confirms.
  rz::TTreeNode* NewScreen(const QString& name, int width, int height, int* proposed = nullptr) {
    window->EditNewScreen = [=](TScreenProps& p) {
      if (proposed) *proposed = p.DeviceNO;
      p.DeviceName = name;
      p.ScreenWidth = width;
      p.ScreenHeight = height;
      return true;
    };
    window->N1->trigger();
    return Tree().Selected();
  }
  QStringList Keys(const QString& section) { return dm->Ini().ReadSection(section); }
};

TEST_F(ScreenFiles, ANewScreenWritesItsRootInOrderAndRecordsItsFile) {
  int proposed = 0;
  rz::TTreeNode* node = NewScreen(QStringLiteral("门口屏"), 64, 32, &proposed);
  EXPECT_EQ(proposed, 2);  // the default screen is number 1
  ASSERT_EQ(Tree().Items().GetFirstNode()->getNextSibling(), node);
  EXPECT_EQ(FileOf(node), Devices(QStringLiteral("门口屏.led")));
  ASSERT_TRUE(QFileInfo::exists(FileOf(node)));
  // After the default screen the start saved.
  EXPECT_EQ(Keys(QStringLiteral("ReOpen")), (QStringList{QStringLiteral("显示屏.led"), QStringLiteral("门口屏.led")}));
  EXPECT_EQ(dm->Ini().ReadString(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led")),
            QStringLiteral("Devices\\门口屏.led"));
  EXPECT_EQ(Design(node)->windowTitle(), QStringLiteral("屏幕:门口屏"));

  QFile saved(FileOf(node));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  const QString golden = DataPath(QStringLiteral("app/newscreen.led"));
  if (RegenerateGolden()) {
    QFile out(SourcePath(QStringLiteral("tests/data/app/newscreen.led")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  QFile expected(golden);
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(bytes, expected.readAll());
}

TEST_F(ScreenFiles, ZoomStepByHeightAndTheFirstFreeDeviceNumber) {
  const struct {
    int Height;
    const char* ZoomStep;
  } cases[] = {{8, "2"}, {16, "2"}, {32, "1"}, {128, "1"}};
  for (const auto& c : cases) {
    rz::TTreeNode* node = NewScreen(QStringLiteral("h%1").arg(c.Height), 64, c.Height);
    EXPECT_EQ(Root(node)->GetAttribute(dockey::ZoomStep), QLatin1String(c.ZoomStep)) << c.Height;
  }
  // Numbers 1 to 5 are taken; renumber to 1, 2, 4 and the proposal is 3.
  const char* numbers[] = {"1", "2", "4", " ", "4"};
  int i = 0;
  for (rz::TTreeNode* n = Tree().Items().GetFirstNode(); n; n = n->getNextSibling())
    Root(n)->SetAttribute(dockey::DeviceNO, QLatin1String(numbers[i++]));
  EXPECT_EQ(window->NextFreeDeviceNo(), 3);
  int proposed = 0;
  NewScreen(QStringLiteral("next"), 64, 32, &proposed);
  EXPECT_EQ(proposed, 3);
}

TEST_F(ScreenFiles, ACancelledNewScreenAddsNothing) {
  window->EditNewScreen = [](TScreenProps&) { return false; };
  window->N1->trigger();
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
  // Only the default screen the start saved.
  EXPECT_EQ(QDir(DataDir + QStringLiteral("/Devices")).entryList(QDir::Files), QStringList{QStringLiteral("显示屏.led")});
  EXPECT_EQ(Keys(QStringLiteral("ReOpen")), QStringList{QStringLiteral("显示屏.led")});
}

TEST_F(ScreenFiles, ReopeningAnOpenFileSelectsItAndTheEleventhFilePushesOutTheOldest) {
  rz::TTreeNode* first = NewScreen(QStringLiteral("s0"), 64, 32);
  const QString firstFile = FileOf(first);
  Tree().SetSelected(Tree().Items().GetFirstNode());
  OpenThroughMenu(Devices(QStringLiteral("S0.LED")));  // paths compare ignoring case
  EXPECT_EQ(Tree().Selected(), first);
  EXPECT_EQ(Tree().topLevelItemCount(), 2);
  for (int i = 1; i <= 10; ++i) NewScreen(QStringLiteral("s%1").arg(i), 64, 32);
  const QStringList keys = Keys(QStringLiteral("ReOpen"));
  ASSERT_EQ(keys.size(), 10);
  EXPECT_EQ(keys.first(), QStringLiteral("s1.led"));
  EXPECT_EQ(keys.last(), QStringLiteral("s10.led"));
  EXPECT_EQ(Keys(QStringLiteral("UnCloseFile")).size(), 12);  // with the default screen's
  // Saving a listed file again keeps its place.
  Tree().SetSelected(Tree().Items().GetFirstNode()->getNextSibling()->getNextSibling());
  window->S2->trigger();
  EXPECT_EQ(Keys(QStringLiteral("ReOpen")), keys);

  // The recent-file menu lists existing files and opens them.
  QFile::remove(Devices(QStringLiteral("s1.led")));
  window->LoadRecentFiles();
  QList<TLasMenuItem*> items = window->N19->findChildren<TLasMenuItem*>();
  ASSERT_EQ(items.size(), 9);
  EXPECT_EQ(items.first()->FileName, Devices(QStringLiteral("s2.led")));
}

TEST_F(ScreenFiles, AScreenWithoutIdentityGetsOneAndKeepsIt) {
  const QString file = FolderName + QStringLiteral("/noid.led");
  IFreeNode root = CreateDefaultScreen(true);
  root->SetAttribute(dockey::DeviceName, QStringLiteral("noid"));
  root->SaveToFile(file);
  ASSERT_FALSE(root->HasAttribute(dockey::ID));
  OpenThroughMenu(file);
  const QString id = Root(Tree().Selected())->GetAttribute(dockey::ID);
  EXPECT_TRUE(id.startsWith(u'P')) << id.toStdString();
  window->S2->trigger();
  EXPECT_EQ(LoadScreenDocument(file)->GetAttribute(dockey::ID), id);
  // Recorded with its full path: it is outside the data folder.
  EXPECT_EQ(dm->Ini().ReadString(QStringLiteral("ReOpen"), QStringLiteral("noid.led")), file);
}

TEST_F(ScreenFiles, SaveAsWritesACopyAndKeepsTheScreensFile) {
  rz::TTreeNode* node = NewScreen(QStringLiteral("own"), 64, 32);
  const QStringList before = Keys(QStringLiteral("ReOpen"));
  const QString copy = FolderName + QStringLiteral("/copy");
  NextFiles() = {copy};
  window->N2->trigger();
  EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral(".led")));
  EXPECT_EQ(FileOf(node), Devices(QStringLiteral("own.led")));
  EXPECT_EQ(Keys(QStringLiteral("ReOpen")), before + QStringList{QStringLiteral("copy.led")});
  Root(node)->SetAttribute(dockey::Address, QStringLiteral("changed"));
  window->S2->trigger();
  EXPECT_EQ(LoadScreenDocument(Devices(QStringLiteral("own.led")))->GetAttribute(dockey::Address), QStringLiteral("changed"));
}

// "另存为" onto the file of another open screen is refused as a rename onto it is: that screen, unchanged in
// its own eyes, would never write its file again, and the next start would reopen it holding the copy.
TEST_F(ScreenFiles, SaveAsNeverWritesOverAnotherOpenScreensFile) {
  rz::TTreeNode* first = NewScreen(QStringLiteral("aaa"), 64, 32);
  rz::TTreeNode* second = NewScreen(QStringLiteral("bbb"), 64, 32);
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray secondBytes = bytes(FileOf(second));
  const QStringList recent = Keys(QStringLiteral("ReOpen"));
  Tree().SetSelected(first);
  NextFiles() = {FileOf(second)};
  window->N2->trigger();
  EXPECT_EQ(bytes(FileOf(second)), secondBytes);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("“bbb”"))) << Messages()[0].Text.toStdString();
  EXPECT_EQ(Keys(QStringLiteral("ReOpen")), recent);
  // Onto its own file it is a save.
  Messages().clear();
  Root(first)->SetAttribute(dockey::Address, QStringLiteral("own"));
  NextFiles() = {FileOf(first)};
  window->N2->trigger();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(LoadScreenDocument(FileOf(first))->GetAttribute(dockey::Address), QStringLiteral("own"));
}

// A copy saved with "另存为" and opened beside its screen holds the same identities; the pages and the
// subtitle renderer find areas by identity, so an edit of the copy went into the first screen.
TEST_F(ScreenFiles, ACopyOpenedBesideItsScreenKeepsItsEditsToItself) {
  TTimer::UseManualClock(true);
  const std::unique_ptr<void, void (*)(void*)> eventLoopClock(this, [](void*) { TTimer::UseManualClock(false); });
  rz::TTreeNode* original = NewScreen(QStringLiteral("orig"), 64, 32);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  TTimer::Advance(1000);
  window->S2->trigger();
  const QString copy = FolderName + QStringLiteral("/twin.led");
  NextFiles() = {copy};
  window->N2->trigger();
  OpenThroughMenu(copy);
  rz::TTreeNode* opened = window->GetRootNode(Tree().Selected());
  ASSERT_NE(opened, original);
  ASSERT_EQ(opened->Count(), 1);
  ASSERT_EQ(opened->Item(0)->Count(), 1);
  // Every identity of the copy differs from the screen's it was copied from.
  QStringList ids{window->ScreenDataOf(original)->GUID()};
  for (int p = 0; p < Root(original)->ChildCount(); ++p) {
    ids << Root(original)->ChildNodes(p)->GetAttribute(dockey::ID);
    for (int a = 0; a < Root(original)->ChildNodes(p)->ChildCount(); ++a)
      ids << Root(original)->ChildNodes(p)->ChildNodes(a)->GetAttribute(dockey::ID);
  }
  EXPECT_FALSE(ids.contains(window->ScreenDataOf(opened)->GUID(), Qt::CaseInsensitive));
  const IFreeNode program = Root(opened)->ChildNodes(0);
  EXPECT_FALSE(ids.contains(program->GetAttribute(dockey::ID), Qt::CaseInsensitive));
  EXPECT_FALSE(ids.contains(program->ChildNodes(0)->GetAttribute(dockey::ID), Qt::CaseInsensitive));

  // The copy's subtitle edited through its page: the first screen's document does not change.
  const QString before = Root(original)->XML();
  const QString copyBefore = Root(opened)->XML();
  Click(opened->Item(0)->Item(0));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->MyRichEdit1->rve->setFocus();
  QTest::keyClicks(window->MyRichEdit1->rve, QStringLiteral("copy"));
  TTimer::Advance(1000);
  EXPECT_EQ(Root(original)->XML(), before);
  EXPECT_NE(Root(opened)->XML(), copyBefore);
  // Saved and opened again, the copy keeps the identities it was given.
  const QString given = program->ChildNodes(0)->GetAttribute(dockey::ID);
  Tree().SetSelected(opened);
  window->S2->trigger();
  EXPECT_EQ(LoadScreenDocument(copy)->ChildNodes(0)->ChildNodes(0)->GetAttribute(dockey::ID), given);
}

// Text typed into a subtitle reaches its area after a short quiet time; a save, or the save that starts
// every send, right after the last key wrote the area without it.
TEST_F(ScreenFiles, ASaveRightAfterTypingHoldsTheLastKeys) {
  TTimer::UseManualClock(true);
  const std::unique_ptr<void, void (*)(void*)> eventLoopClock(this, [](void*) { TTimer::UseManualClock(false); });
  const struct {
    const char* Route;
    std::function<void()> Save;
  } routes[] = {{"保存", [this] { window->S2->trigger(); }}, {"SaveAll", [this] { window->SaveAll(); }}};
  int n = 0;
  for (const auto& route : routes) {
    rz::TTreeNode* screen = NewScreen(QStringLiteral("typed%1").arg(++n), 64, 32);
    QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
    QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
    TTimer::Advance(1000);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->MyRichEdit1->rve->setFocus();
    QTest::keyClicks(window->MyRichEdit1->rve, QStringLiteral("last keys"));
    route.Save();
    // The program as saved is the program once every pending change has reached it.
    const QString saved = LoadScreenDocument(FileOf(screen))->ChildNodes(0)->XML();
    TTimer::Advance(1000);
    EXPECT_EQ(saved, Root(screen)->ChildNodes(0)->XML()) << route.Route;
  }
}

TEST_F(ScreenFiles, RenamingMovesTheFileSafely) {
  rz::TTreeNode* node = NewScreen(QStringLiteral("old"), 64, 32);
  const struct {
    const char* Typed;
    const char* Name;  // 设备名称 afterwards
    const char* File;  // in Devices
  } cases[] = {
      {" 大厅 ", " 大厅 ", " 大厅 .led"},
      {"   ", " 大厅 ", " 大厅 .led"},  // all blank: the old name, still saved
      {"../a/b", "../a/b", "___a_b.led"},  // stays inside Devices
      {"..", "..", "__.led"},
  };
  QString previous = FileOf(node);
  for (const auto& c : cases) {
    QString s = QString::fromUtf8(c.Typed);
    window->TreeView1Edited(node, s);
    node->SetText(s);
    EXPECT_EQ(s, QString::fromUtf8(c.Name)) << c.Typed;
    EXPECT_EQ(Root(node)->GetAttribute(dockey::DeviceName), QString::fromUtf8(c.Name)) << c.Typed;
    EXPECT_EQ(FileOf(node), Devices(QString::fromUtf8(c.File))) << c.Typed;
    EXPECT_TRUE(QFileInfo::exists(FileOf(node))) << c.Typed;
    if (previous != FileOf(node)) {
      EXPECT_FALSE(QFileInfo::exists(previous)) << c.Typed;
    }
    previous = FileOf(node);
  }
  EXPECT_EQ(Design(node)->windowTitle(), QStringLiteral("屏幕:.."));
  EXPECT_FALSE(Keys(QStringLiteral("UnCloseFile")).contains(QStringLiteral("old.led")));

  // A program's and an area's names change in the document only.
  window->rztbProgramClick();
  rz::TTreeNode* program = Tree().Selected();
  ASSERT_EQ(program->Level(), 1);
  QString s = QStringLiteral("节目甲");
  window->TreeView1Edited(program, s);
  EXPECT_EQ(window->GetProgramXML(program)->GetAttribute(dockey::Name), QStringLiteral("节目甲"));
}

TEST_F(ScreenFiles, ALabelTypedInTheTreesEditorRenamesTheScreenFile) {
  rz::TTreeNode* node = NewScreen(QStringLiteral("typed"), 64, 32);
  Tree().editItem(node);
  auto* edit = Tree().viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(edit);
  edit->setText(QStringLiteral("大厅"));
  QTest::keyClick(edit, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits an edit ended by Return from its queue
  EXPECT_EQ(node->Text(), QStringLiteral("大厅"));
  EXPECT_EQ(FileOf(node), Devices(QStringLiteral("大厅.led")));
  EXPECT_TRUE(QFileInfo::exists(FileOf(node)));
  // The screen page beside the tree names the screen as the tree does.
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbScreen);
  EXPECT_EQ(window->lbDeviceName->text(), QStringLiteral("大厅"));
}

TEST_F(ScreenFiles, TwoOpenScreensOfOneNameNeverShareOrLoseAFile) {
  rz::TTreeNode* first = NewScreen(QStringLiteral("大厅"), 64, 32);
  // A copy of its own under "另存为", opened beside it: a second node of the same name.
  const QString copyFile = FolderName + QStringLiteral("/own/大厅.led");
  QDir().mkpath(FolderName + QStringLiteral("/own"));
  NextFiles() = {copyFile};
  window->N2->trigger();
  OpenThroughMenu(copyFile);
  rz::TTreeNode* copy = Tree().Selected();
  ASSERT_NE(copy, first);
  ASSERT_EQ(copy->Text(), first->Text());
  Root(copy)->SetAttribute(dockey::Address, QStringLiteral("copy"));
  window->S2->trigger();
  const QString firstFile = FileOf(first);
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray firstBytes = bytes(firstFile), copyBytes = bytes(copyFile);
  ASSERT_FALSE(firstBytes.isEmpty());
  ASSERT_NE(firstBytes, copyBytes);

  // F2 and Return on a label typed over with Text (or left as it is).
  const auto rename = [&](rz::TTreeNode* node, const QString* text) {
    // A click on the node already selected would begin its own delayed edit.
    if (Tree().Selected() != node) Click(node);
    QTest::keyClick(&Tree(), Qt::Key_F2);
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : Tree().viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) edit = e;
    ASSERT_TRUE(edit);
    if (text) edit->setText(*text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
  };
  // The name unchanged or typed blank: the rename is committed as a save, to the file the screen has, which
  // stays in the folder it was opened from.
  const QString blank = QStringLiteral("   ");
  for (const QString* typed : {static_cast<const QString*>(nullptr), &blank}) {
    SCOPED_TRACE(typed ? "blank" : "unchanged");
    const QString address = typed ? QStringLiteral("blank") : QStringLiteral("unchanged");
    Root(copy)->SetAttribute(dockey::Address, address);
    rename(copy, typed);
    EXPECT_EQ(copy->Text(), first->Text());
    EXPECT_EQ(FileOf(copy), copyFile);
    EXPECT_EQ(FileOf(first), firstFile);
    EXPECT_EQ(LoadScreenDocument(copyFile)->GetAttribute(dockey::Address), address);
    EXPECT_EQ(bytes(firstFile), firstBytes);
    EXPECT_TRUE(Messages().empty());
  }

  // A new name moves the copy into the Devices folder, written before its old file goes.
  const QString other = QStringLiteral("门厅");
  rename(copy, &other);
  EXPECT_EQ(FileOf(copy), Devices(QStringLiteral("门厅.led")));
  EXPECT_TRUE(QFileInfo::exists(FileOf(copy)));
  EXPECT_FALSE(QFileInfo::exists(copyFile));
  const QByteArray movedBytes = bytes(FileOf(copy));

  // Back to the first screen's name: its file is refused with a message, and both screens stay as they were.
  const QString same = QStringLiteral("大厅");
  rename(copy, &same);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("大厅.led"))) << Messages()[0].Text.toStdString();
  EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("“大厅”"))) << Messages()[0].Text.toStdString();
  EXPECT_EQ(copy->Text(), other);
  EXPECT_EQ(Root(copy)->GetAttribute(dockey::DeviceName), other);
  EXPECT_EQ(FileOf(copy), Devices(QStringLiteral("门厅.led")));
  EXPECT_EQ(bytes(FileOf(copy)), movedBytes);
  EXPECT_EQ(bytes(firstFile), firstBytes);

  // A new screen of an open screen's name gets a file of its own.
  rz::TTreeNode* added = NewScreen(QStringLiteral("门厅"), 64, 32);
  ASSERT_NE(added, copy);
  EXPECT_EQ(added->Text(), QStringLiteral("门厅"));
  EXPECT_EQ(FileOf(added), Devices(QStringLiteral("门厅 (2).led")));
  EXPECT_TRUE(QFileInfo::exists(FileOf(added)));
  EXPECT_EQ(bytes(FileOf(copy)), movedBytes);
  EXPECT_EQ(Messages().size(), 1u);
}

// A screen file no open screen holds keeps its screen: a new screen, a screen renamed in the tree and one whose
// name comes from imported parameters, each named as that screen, get a file of their own beside it.
TEST_F(ScreenFiles, ANewOrRenamedScreenNeverWritesOverAClosedScreensFile) {
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const std::function<rz::TTreeNode*()> roads[] = {
      [&] { return NewScreen(QStringLiteral("hall"), 64, 32); },
      [&] {
        rz::TTreeNode* node = NewScreen(QStringLiteral("other"), 64, 32);
        QString s = QStringLiteral("hall");
        window->TreeView1Edited(node, s);
        node->SetText(s);
        return node;
      },
      [&] {
        rz::TTreeNode* node = NewScreen(QStringLiteral("other"), 64, 32);
        const IFreeNode params = CreateRootFreeNode(QStringLiteral("Screen"));
        for (int i = 0; i < Root(node)->GetAttributeCount(); ++i)
          params->SetAttribute(Root(node)->GetAttributeName(i), Root(node)->GetAttribute(Root(node)->GetAttributeName(i)));
        params->SetAttribute(dockey::DeviceName, QStringLiteral("hall"));
        window->SetScreenParamFromXML(params);
        return node;
      }};
  for (size_t road = 0; road < std::size(roads); ++road) {
    SCOPED_TRACE(road);
    rz::TTreeNode* closed = NewScreen(QStringLiteral("hall"), 64, 32);
    window->rztbProgramClick();
    window->S2->trigger();
    const QString file = FileOf(closed);
    ASSERT_EQ(file, Devices(QStringLiteral("hall.led")));
    const QByteArray kept = bytes(file);
    ASSERT_TRUE(window->CloseScreen(Design(closed), closed));
    rz::TTreeNode* named = roads[road]();
    EXPECT_EQ(Root(named)->GetAttribute(dockey::DeviceName), QStringLiteral("hall"));
    EXPECT_EQ(FileOf(named), Devices(QStringLiteral("hall (2).led")));
    EXPECT_TRUE(QFileInfo::exists(FileOf(named)));
    EXPECT_EQ(bytes(file), kept);
    EXPECT_TRUE(Messages().empty());
    // Named again as it is, it stays on its own file.
    QString same = QStringLiteral("hall");
    window->TreeView1Edited(named, same);
    EXPECT_EQ(FileOf(named), Devices(QStringLiteral("hall (2).led")));
    ASSERT_TRUE(window->CloseScreen(Design(named), named));
    QFile::remove(Devices(QStringLiteral("hall (2).led")));
    QFile::remove(file);
  }
}

TEST_F(ScreenFiles, ARenameThatCannotWriteKeepsTheOldFile) {
  rz::TTreeNode* node = NewScreen(QStringLiteral("keep"), 64, 32);
  const QString file = FileOf(node);
  // A folder in the way of the new file fails the write even for a user whom permissions do not stop.
  QDir().mkpath(Devices(QStringLiteral("other.led")));
  QString s = QStringLiteral("other");
  EXPECT_ANY_THROW(window->TreeView1Edited(node, s));
  EXPECT_EQ(s, QStringLiteral("keep"));
  EXPECT_EQ(FileOf(node), file);
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(Root(node)->GetAttribute(dockey::DeviceName), QStringLiteral("keep"));
}

TEST_F(ScreenFiles, ClosingAScreenForgetsItAsOpen) {
  rz::TTreeNode* node = NewScreen(QStringLiteral("closing"), 64, 32);
  window->CloseScreen(Design(node), node);
  EXPECT_FALSE(Keys(QStringLiteral("UnCloseFile")).contains(QStringLiteral("closing.led")));
  EXPECT_TRUE(Keys(QStringLiteral("ReOpen")).contains(QStringLiteral("closing.led")));
}

// A screen is written when it is closed, or the program closes, only when something changed since it was opened
// or saved: looking at its programs and areas changes nothing, and neither do the identities a screen gets when
// it is opened beside a copy of itself. The file on disk is replaced behind the screen's back to see a write.
TEST_F(ScreenFiles, AnUnchangedScreenIsNotWrittenWhenItOrTheProgramCloses) {
  const QString made = FileAsTheApplicationWritesIt();
  const auto showAll = [this](rz::TTreeNode* screen) {
    for (int p = 0; p < screen->Count(); ++p) {
      Click(screen->Item(p));
      for (int a = 0; a < screen->Item(p)->Count(); ++a) Click(screen->Item(p)->Item(a));
    }
  };
  const QByteArray outside = "written by someone else";
  const struct {
    const char* Case;
    bool BesideACopy;  // opened while a copy of the same file is open: it gets identities of its own
    bool ShowAreas;    // every program and area clicked
    bool Edit;         // a program renamed
    bool ByProgramClose;
  } cases[] = {
      {"opened and closed", false, false, false, false},
      {"every area shown", false, true, false, false},
      {"new identities beside a copy", true, true, false, false},
      {"program closes", false, true, false, true},
      {"edited", false, true, true, false},
      {"edited, program closes", false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    while (Tree().topLevelItemCount() > 1) window->CloseScreen(Design(TopNode(1)), TopNode(1));
    if (c.BesideACopy) {
      QDir().mkpath(FolderName + QStringLiteral("/copy"));
      const QString copy = FolderName + QStringLiteral("/copy/made.led");
      QFile::remove(copy);
      QFile::copy(made, copy);
      OpenThroughMenu(copy);
    }
    const QString file = FolderName + QStringLiteral("/case.led");
    QFile::remove(file);
    QFile::copy(made, file);
    OpenThroughMenu(file);
    rz::TTreeNode* screen = TopNode(Tree().topLevelItemCount() - 1);
    ASSERT_EQ(window->ScreenDataOf(screen)->FileName(), file);
    if (c.ShowAreas) showAll(screen);
    if (c.Edit) {
      QString label = QStringLiteral("renamed");
      window->TreeView1Edited(screen->Item(0), label);
    }
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(outside);
    }
    if (c.ByProgramClose) {
      window->SaveAll();
    } else {
      NextAnswer = true;
      Design(screen)->close();
      QCoreApplication::processEvents();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll() != outside, c.Edit);
  }
}

// A screen file edited by hand is read as the dialogs take its values: a number or a Boolean that does not
// read, or a number outside what its dialog allows, is named in the interface's language with its screen,
// program or area, its key and the value that stands in, the value the dialog would take. Every page opens;
// the file keeps what the user wrote until something is changed, and then holds the values that stood in.
TEST_F(ScreenFiles, AHandEditedFileNamesEachValueItsDialogWouldNotTakeAndOpens) {
  const QString made = FileAsTheApplicationWritesIt();
  enum TOwner { owScreen, owProgram, owArea };
  enum TRule { ruNumber, ruBoolean, ruRange };
  const struct {
    TOwner Owner;
    int Area;  // areapages.led: subtitle, text, voice, clock, countdown, temperature, count text, analog clock
    QString Key;
    const char* Text;
    TRule Rule;
    int Min, Max;
    const char* StandIn;
  } cases[] = {
      {owScreen, -1, dockey::ScreenWidth, "99999", ruRange, 1, kMaxScreenSideDots, "9000"},
      {owProgram, -1, dockey::PlayModeValue, "x1", ruNumber, 0, 0, "0"},
      {owProgram, -1, dockey::PlayMode, "5", ruRange, 0, 1, "0"},
      {owArea, 0, dockey::AnimateSpeed, "abc", ruNumber, 0, 0, "1"},
      {owArea, 1, dockey::AnimateSpeed, "99", ruRange, 1, 15, "15"},
      {owArea, 1, dockey::AnimateStyle, "99", ruRange, -1, 45, "1"},
      {owArea, 2, dockey::StaySeconds, "-5", ruRange, 0, 9999, "0"},
      {owArea, 2, dockey::SpeakSpeed, "12", ruRange, 1, 9, "1"},
      {owArea, 3, dockey::DateEnabled, "maybe", ruBoolean, 0, 0, "True"},
      {owArea, 4, dockey::Left, "x", ruNumber, 0, 0, "0"},
      {owArea, 5, dockey::Width, "0", ruRange, 1, kMaxScreenSideDots, "1"},
  };
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    if (english) ChooseEnglish();
    const QString file = FolderName + (english ? QStringLiteral("/hand-en.led") : QStringLiteral("/hand.led"));
    {
      IFreeNode root = LoadScreenDocument(made);
      const IFreeNode program = ChildElements(root)[0];
      for (const auto& c : cases) {
        const IFreeNode node = c.Owner == owScreen ? root : c.Owner == owProgram ? program : ChildElements(program)[c.Area];
        node->SetAttribute(c.Key, QString::fromUtf8(c.Text));
      }
      root->SaveToFile(file);
    }
    const QByteArray written = FileContent(file);
    Messages().clear();
    OpenThroughMenu(file);
    rz::TTreeNode* screen = TopNode(Tree().topLevelItemCount() - 1);
    ASSERT_EQ(window->ScreenDataOf(screen)->FileName(), file);
    const IFreeNode root = Root(screen);
    const IFreeNode program = ChildElements(root)[0];
    // One message for the screen, one for the program and one for each area with such values.
    ASSERT_EQ(Messages().size(), 8u);
    for (const auto& m : Messages())
      EXPECT_TRUE(m.Text.contains(english ? QStringLiteral("that its dialogs do not take")
                                          : QStringLiteral("对话框不接受")))
          << m.Text.toStdString();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Key.toStdString() + " " + c.Text);
      const IFreeNode node = c.Owner == owScreen ? root : c.Owner == owProgram ? program : ChildElements(program)[c.Area];
      const QString owner =
          c.Owner == owScreen    ? LangText(QStringLiteral("提示框/数值_显示屏"), {root->GetAttribute(dockey::DeviceName)})
          : c.Owner == owProgram ? LangText(QStringLiteral("提示框/数值_节目"), {program->GetAttribute(dockey::Name)})
                                 : LangText(QStringLiteral("提示框/数值_区域"),
                                            {node->GetAttribute(dockey::Name), program->GetAttribute(dockey::Name)});
      const QString text = QString::fromUtf8(c.Text), standIn = QString::fromUtf8(c.StandIn);
      // The field by the name the interface gives it: in English not by the file's Chinese key.
      const QString field = FieldName(c.Key);
      if (english) {
        EXPECT_NE(field, c.Key);
      }
      const QString line =
          c.Rule == ruNumber    ? LangText(QStringLiteral("提示框/数值_不是整数"), {field, text, standIn})
          : c.Rule == ruBoolean ? LangText(QStringLiteral("提示框/数值_不是逻辑值"), {field, text, standIn})
                                : LangText(QStringLiteral("提示框/数值_超出范围"),
                                           {field, text, QString::number(c.Min), QString::number(c.Max), standIn});
      bool named = false;
      for (const auto& m : Messages()) named |= m.Text.contains(owner) && m.Text.contains(line) && m.Text.contains(file);
      EXPECT_TRUE(named) << line.toStdString();
      if (english) {
        for (const auto& m : Messages()) EXPECT_FALSE(m.Text.contains(c.Key)) << m.Text.toStdString();
      }
      EXPECT_EQ(node->GetAttribute(c.Key), standIn);
    }
    // Every page opens without another word and shows what stood in.
    Messages().clear();
    Click(screen);
    Click(screen->Item(0));
    EXPECT_EQ(window->RzSpinEdit1->Text(), QStringLiteral("0"));
    for (int a = 0; a < screen->Item(0)->Count(); ++a) Click(screen->Item(0)->Item(a));
    EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? std::string() : Messages()[0].Text.toStdString());
    Click(screen->Item(0)->Item(0));
    EXPECT_EQ(window->edtMoveSpeed->Text(), QStringLiteral("1"));
    Click(screen->Item(0)->Item(1));
    EXPECT_EQ(window->edtMoveSpeed->Text(), QStringLiteral("15"));
    EXPECT_EQ(Design(screen)->LEDScreen1->OriginalWidth(), kMaxScreenSideDots);
    // Closed unchanged, the file is as the user wrote it.
    NextAnswer = true;
    Design(screen)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(FileContent(file), written);
    // Changed and closed, it holds what stood in, and opens without a word.
    OpenThroughMenu(file);
    screen = TopNode(Tree().topLevelItemCount() - 1);
    QString label = QStringLiteral("renamed");
    window->TreeView1Edited(screen->Item(0), label);
    Messages().clear();
    NextAnswer = true;
    Design(screen)->close();
    QCoreApplication::processEvents();
    Messages().clear();
    OpenThroughMenu(file);
    EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? std::string() : Messages()[0].Text.toStdString());
    screen = TopNode(Tree().topLevelItemCount() - 1);
    EXPECT_EQ(ChildElements(ChildElements(Root(screen))[0])[1]->GetAttribute(dockey::AnimateSpeed), QStringLiteral("15"));
    Design(screen)->close();
    // Gone, as the event loop leaves it, before the language changes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A hand edit that took keys out: the opening names each missing one with what stands in (what a new
// screen or area holds), in the interface's language, and the program then goes to the card as shown.
TEST_F(ScreenFiles, AHandEditedFileWithoutKeysNamesThemAndTheProgramIsSent) {
  // A new screen with a text area, saved as the application writes it.
  rz::TTreeNode* made = NewScreen(QStringLiteral("键屏"), 32, 16);
  window->rztbProgramClick();
  window->rztbText->Click();
  window->S2->trigger();
  const QString saved = window->ScreenDataOf(made)->FileName();
  NextAnswer = false;
  Design(made)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const struct {
    bool Screen;  // else the text area
    QString Key;
    const char* StandIn;
  } cases[] = {
      {true, dockey::ScreenWidth, "32"},
      {true, dockey::ScreenHeight, "16"},
      {false, dockey::Width, "64"},
      {false, dockey::Height, "16"},
  };
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    if (english) ChooseEnglish();
    const QString file = FolderName + (english ? QStringLiteral("/keys-en.led") : QStringLiteral("/keys.led"));
    {
      IFreeNode root = LoadScreenDocument(saved);
      const IFreeNode area = ChildElements(ChildElements(root)[0])[0];
      for (const auto& c : cases) (c.Screen ? root : area)->OleNode().remove_attribute(c.Key.toUtf8().constData());
      root->SaveToFile(file);
    }
    Messages().clear();
    OpenThroughMenu(file);
    rz::TTreeNode* screen = TopNode(Tree().topLevelItemCount() - 1);
    const IFreeNode root = Root(screen);
    const IFreeNode program = ChildElements(root)[0];
    const IFreeNode area = ChildElements(program)[0];
    ASSERT_EQ(Messages().size(), 2u);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Key.toStdString());
      const QString line = LangText(QStringLiteral("提示框/数值_缺少"), {FieldName(c.Key), QString::fromUtf8(c.StandIn)});
      EXPECT_TRUE(Messages()[c.Screen ? 0 : 1].Text.contains(line)) << Messages()[c.Screen ? 0 : 1].Text.toStdString();
      if (english) {
        EXPECT_FALSE(Messages()[c.Screen ? 0 : 1].Text.contains(c.Key));
      }
      EXPECT_EQ((c.Screen ? root : area)->GetAttribute(c.Key), QString::fromUtf8(c.StandIn));
    }
    // The screen page shows the size that stood in, and the program's frames are built as for the send.
    Click(screen);
    EXPECT_EQ(window->lbScreenWidth->text(), QStringLiteral("32"));
    TLEDScreenMgr mgr;
    TProgramSender sender(mgr);
    try {
      sender.PrepareProgram(GetScreenType(root), 0, 5, program);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the send refuses: " << e.what();
    }
    NextAnswer = false;
    Design(screen)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ScreenFiles, ClosingTheSelectedScreenShowsWhatTheNodeLeftSelectedShows) {
  rz::TTreeNode* left = TopNode(0);
  const QString leftName = Root(left)->GetAttribute(dockey::DeviceName);
  // Whichever node of the closing screen is selected, the selection passes to the screen that stays.
  const struct {
    const char* Case;
    int Program, Area;  // -1: none
  } selections[] = {{"screen", -1, -1}, {"program", 1, -1}, {"area", 0, 2}};
  for (const auto& c : selections) {
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/programs.xml")));
    rz::TTreeNode* closing = TopNode(1);
    ASSERT_NE(closing, left) << c.Case;
    rz::TTreeNode* node = closing;
    if (c.Program >= 0) node = node->Item(c.Program);
    if (c.Area >= 0) node = node->Item(c.Area);
    Click(node);
    ASSERT_EQ(Tree().Selected(), node) << c.Case;
    NextAnswer = true;
    Design(closing)->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Tree().topLevelItemCount(), 1) << c.Case;
    ASSERT_EQ(Tree().Selected(), left) << c.Case;
    EXPECT_EQ(window->PageControl1->ActivePage(), window->tbScreen) << c.Case;
    EXPECT_EQ(window->lbDeviceName->text(), leftName) << c.Case;
  }

  // Closing a screen that is not selected leaves the selected area and its page as they are.
  OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/programs.xml")));
  rz::TTreeNode* area = TopNode(1)->Item(0)->Item(0);
  Click(area);
  NextAnswer = true;
  Design(left)->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
  EXPECT_EQ(Tree().Selected(), area);
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbElement);
}

TEST(ScreenFileNames, ListLedFilesTakesNamesEndingInLed) {
  const QString dir = TempRoot() + QStringLiteral("/listled");
  QDir().mkpath(dir + QStringLiteral("/folder.led"));
  for (const char* name : {"a.led", "b.LED", ".hidden.led", "cled", "d.led.bak"}) {
    QFile f(dir + u'/' + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList list{QStringLiteral("kept")};
  ListLedFiles(dir, list);
  list.sort();
  EXPECT_EQ(list, (QStringList{dir + QStringLiteral("/a.led"), dir + QStringLiteral("/cled"),
                               dir + QStringLiteral("/folder.led"), QStringLiteral("kept")}));
}

// A screen file of many programs with pictures, one of them damaged, saved twice under two names.
std::pair<QString, QString> SaveManyPrograms(const QString& first, const QString& second) {
  IFreeNode root = CreateDefaultScreen(true);
  EnsureScreenID(root);
  TNewAreaContext context;
  QImage picture(64, 64, QImage::Format_RGB32);
  for (int p = 0; p < 40; ++p) {
    IFreeNode program = AddProgram(root, {}, QStringLiteral("节目%1").arg(p + 1));
    picture.fill(QColor::fromRgb(p * 6, 255 - p * 6, 0));
    IFreeNode area = AddNewArea(program, TAreaKind::akPicture, {}, QStringLiteral("图片%1").arg(p + 1), context);
    WriteAreaPicture(area, dockey::Content, PictureFromBitmap(picture));
    AddNewArea(program, TAreaKind::akClock, {}, QStringLiteral("时钟%1").arg(p + 1), context);
  }
  // "QUJDREVGR0g=" is "ABCDEFGH": no picture.
  root->ChildNodes(7)->ChildNodes(0)->SelectSingleNode(dockey::Content)->SetText(QStringLiteral("QUJDREVGR0g="));
  root->SaveToFile(first);
  QFile::remove(second);
  QFile::copy(first, second);
  return {first, second};
}

// The tree below a screen as the user sees it: each node's level, text and picture.
QStringList TreeText(rz::TTreeNode* screen) {
  QStringList lines;
  const std::function<void(rz::TTreeNode*)> walk = [&](rz::TTreeNode* node) {
    lines << QStringLiteral("%1 %2 %3").arg(node->Level()).arg(node->Text()).arg(node->ImageIndex());
    for (int i = 0; i < node->Count(); ++i) walk(node->Item(i));
  };
  walk(screen);
  return lines;
}

// A large file is read off the main thread: the event loop serves what waits meanwhile, the progress
// rises to its end, and the screen, its tree and its messages are those the file opens to at once.
TEST_F(ScreenFiles, ALargeFileOpensWithItsProgressToTheSameScreenWhileTheEventLoopRuns) {
  const auto [direct, large] = SaveManyPrograms(Devices(QStringLiteral("direct.led")), Devices(QStringLiteral("large.led")));
  window->LargeScreenFileBytes = std::numeric_limits<qint64>::max();
  ASSERT_TRUE(window->OpenScreenFile(direct));
  rz::TTreeNode* directScreen = Tree().Selected();
  const QString directXml = Root(directScreen)->XML();
  const QStringList directTree = TreeText(directScreen);
  const QStringList directErrors = window->ScreenDataOf(directScreen)->LoadErrors;
  ASSERT_EQ(Errors().size(), 1u);
  const QString directMessage = Errors()[0].Text;
  ASSERT_FALSE(window->OpenProgress().isVisible());
  ASSERT_TRUE(window->CloseScreen(Design(directScreen), directScreen));
  Messages().clear();

  window->LargeScreenFileBytes = QFileInfo(large).size();
  const int screens = Tree().topLevelItemCount();
  bool served = false;
  int positionThen = -1, screensThen = -1;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        served = true;
        positionThen = window->OpenProgress().Position();
        screensThen = Tree().topLevelItemCount();
        EXPECT_TRUE(window->OpenProgress().isVisible());
        window->OpenProgress().grab().save(OutputPath(QStringLiteral("openprogress.png")));
      },
      Qt::QueuedConnection);
  QList<int> positions;
  QTimer sample;
  sample.setInterval(0);
  QObject::connect(&sample, &QTimer::timeout, [&] {
    const int position = window->OpenProgress().Position();
    if (!positions.isEmpty() && positions.last() == position) return;
    positions << position;
    if (position > 0 && position < 100 && window->OpenProgress().isVisible())
      window->OpenProgress().grab().save(OutputPath(QStringLiteral("openprogress-under-way.png")));
  });
  sample.start();
  ASSERT_TRUE(window->OpenScreenFile(large));
  sample.stop();

  EXPECT_TRUE(served);
  EXPECT_LT(positionThen, 100);
  EXPECT_EQ(screensThen, screens);
  EXPECT_EQ(window->OpenProgress().Position(), 100);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << positions.size();
  EXPECT_FALSE(window->OpenProgress().isVisible());
  rz::TTreeNode* largeScreen = Tree().Selected();
  EXPECT_EQ(Tree().topLevelItemCount(), screens + 1);
  EXPECT_EQ(Root(largeScreen)->XML(), directXml);
  EXPECT_EQ(TreeText(largeScreen), directTree);
  EXPECT_EQ(window->ScreenDataOf(largeScreen)->LoadErrors, directErrors);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text, QString(directMessage).replace(direct, large));
}

// A large screen is written off the main thread from a copy of its document: the event loop serves what
// waits meanwhile, the save's progress window (which cannot be cancelled) rises to its end, and the file
// holds what a direct save writes. The save returns once the file is written.
TEST_F(ScreenFiles, ALargeScreenIsSavedWithItsProgressWhileTheEventLoopRuns) {
  const auto [direct, unused] = SaveManyPrograms(Devices(QStringLiteral("direct.led")), Devices(QStringLiteral("other.led")));
  ASSERT_TRUE(window->OpenScreenFile(direct));
  rz::TTreeNode* screen = Tree().Selected();
  const QString expected = Devices(QStringLiteral("expected.led"));
  Root(screen)->SaveToFile(expected);
  // Something the save did not write before: the file must change.
  Root(screen)->SetAttribute(dockey::Name, QStringLiteral("大屏"));
  const QString changed = Devices(QStringLiteral("changed.led"));
  Root(screen)->SaveToFile(changed);
  window->LargeScreenSaveBytes = 1;
  bool served = false;
  int positionThen = -1;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        served = true;
        TfmOpenProgress& progress = window->OpenProgress();
        positionThen = progress.Position();
        EXPECT_TRUE(progress.isVisible());
        EXPECT_EQ(progress.windowTitle(), LangText(QStringLiteral("打开文件界面/保存标题")));
        EXPECT_FALSE(progress.btCancel->isEnabled());
        progress.grab().save(OutputPath(QStringLiteral("saveprogress.png")));
      },
      Qt::QueuedConnection);
  window->S2Click();
  EXPECT_TRUE(served);
  EXPECT_LT(positionThen, 100);
  EXPECT_EQ(window->OpenProgress().Position(), 100);
  EXPECT_FALSE(window->OpenProgress().isVisible());
  const auto bytes = [](const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_NE(bytes(direct), bytes(expected));
  EXPECT_EQ(bytes(direct), bytes(changed));

  // An opening afterwards shows its own title and may be cancelled again.
  window->OpenProgress().Begin(direct);
  EXPECT_EQ(window->OpenProgress().windowTitle(), LangText(QStringLiteral("打开文件界面/标题")));
  EXPECT_TRUE(window->OpenProgress().btCancel->isEnabled());
  window->OpenProgress().hide();
}

// A large screen is written from a copy while the event loop runs: what changes meanwhile is not in the
// file, and a later save (as at a close) still writes it.
TEST_F(ScreenFiles, AChangeMadeWhileALargeScreenIsWrittenIsSavedLater) {
  const auto [file, unused] = SaveManyPrograms(Devices(QStringLiteral("meanwhile.led")), Devices(QStringLiteral("other.led")));
  ASSERT_TRUE(window->OpenScreenFile(file));
  rz::TTreeNode* screen = Tree().Selected();
  window->LargeScreenSaveBytes = 1;
  const QString meanwhile = QStringLiteral("写入时改名");
  QMetaObject::invokeMethod(
      qApp, [&] { Root(screen)->SetAttribute(dockey::Name, meanwhile); }, Qt::QueuedConnection);
  window->S2Click();
  ASSERT_EQ(Root(screen)->GetAttribute(dockey::Name), meanwhile);
  const auto holds = [&](const QString& text) {  // screen files are UTF-16
    QFile f(file);
    return f.open(QIODevice::ReadOnly) &&
           f.readAll().contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  };
  EXPECT_FALSE(holds(meanwhile));
  window->SaveAll();
  EXPECT_TRUE(holds(meanwhile));
}

// Until the tree is built the opening may be cancelled: nothing is added, nothing said, the file untouched.
// A file that does not load fails as it does when read at once.
TEST_F(ScreenFiles, ALargeFileCanBeCancelledAndFailsAsAnyFile) {
  const auto [first, large] = SaveManyPrograms(Devices(QStringLiteral("first.led")), Devices(QStringLiteral("large.led")));
  QFile in(large);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  in.close();
  window->LargeScreenFileBytes = 1;
  const int screens = Tree().topLevelItemCount();
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        Activate(window->OpenProgress());
        QTest::mouseClick(window->OpenProgress().btCancel, Qt::LeftButton);
      },
      Qt::QueuedConnection);
  QString failure = QStringLiteral("none");
  EXPECT_FALSE(window->OpenScreenFile(large, true, &failure));
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(Tree().topLevelItemCount(), screens);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(window->OpenProgress().isVisible());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), bytes);
  in.close();

  // Cut in the middle: the reason is the one the file gives when read at once.
  const QString cut = Devices(QStringLiteral("cut.led"));
  {
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
  }
  QString direct, stepped;
  window->LargeScreenFileBytes = std::numeric_limits<qint64>::max();
  EXPECT_FALSE(window->OpenScreenFile(cut, false, &direct));
  window->LargeScreenFileBytes = 1;
  EXPECT_FALSE(window->OpenScreenFile(cut, false, &stepped));
  EXPECT_FALSE(direct.isEmpty());
  EXPECT_EQ(stepped, direct);
  EXPECT_EQ(Tree().topLevelItemCount(), screens);
}


// A file that is no screen, opened through "打开", is named in a box in the chosen language that says so,
// never in the XML layer's English; nothing is added to the tree. The start-up list says the same.
TEST_F(ScreenFiles, AFileThatIsNoScreenIsToldSoInTheChosenLanguage) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  QByteArray random(512, '\0');
  for (int i = 0; i < random.size(); ++i) random[i] = char((i * 167 + 13) % 256);
  const Case cases[] = {
      {"notes.led", QByteArray("note to self: buy LEDs\n")},
      {"random.led", random},
      {"page.led", QByteArray("<html><body>no screen</body></html>")},
      {"cut.led", QStringLiteral("<显示屏 设备名称=").toUtf8()},
      // A screen with another one after it: the second would be lost with the next save.
      {"twice.led", QStringLiteral("<显示屏 设备名称=\"一\"/><显示屏 设备名称=\"二\"/>").toUtf8()},
  };
  for (const char* language : {"中文", "English"}) {
    if (QString::fromUtf8(language) == QLatin1String("English")) {
      for (TLanguageMenuItem* item : window->LanguageMenuItems())
        if (item->text() == QLatin1String("English")) item->trigger();
      ASSERT_EQ(LangText(QStringLiteral("提示框/错误")), QStringLiteral("Error"));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.Name);
      const QString file = Devices(QString::fromLatin1(c.Name));
      {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
      }
      const int screens = Tree().topLevelItemCount();
      Messages().clear();
      NextFiles() = {file};
      window->O2->trigger();
      ASSERT_EQ(Errors().size(), 1u);
      const QString text = Errors()[0].Text;
      EXPECT_EQ(text, LangText(QStringLiteral("提示框/不是显示屏文件"), {file}));
      EXPECT_TRUE(text.contains(file));
      EXPECT_FALSE(text.contains(QStringLiteral("XML"))) << text.toStdString();
      EXPECT_EQ(Tree().topLevelItemCount(), screens);
      QString failure;
      EXPECT_FALSE(window->OpenScreenFile(file, false, &failure));
      EXPECT_EQ(FileFailureText(file, failure), text);
      if (QLatin1String(c.Name) == QLatin1String("notes.led")) {
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(window.get(), TMsgKind::mkError, Errors()[0].Caption, text);
        box->show();
        box->grab().save(OutputPath(QStringLiteral("notascreen_%1.png")
                                        .arg(QString::fromUtf8(language) == QLatin1String("English") ? "english"
                                                                                                     : "chinese")));
        box->hide();
      }
    }
  }
  EXPECT_NE(LangText(QStringLiteral("提示框/不是显示屏文件")), QStringLiteral("提示框/不是显示屏文件"));
}


// The recent-file menu follows files while the program runs: a screen made and saved, and a file opened
// from elsewhere, are offered at once; an item opens its file, which it records again as the newest.
TEST_F(ScreenFiles, TheRecentFileMenuListsFilesSavedAndOpenedWhileRunning) {
  const auto listed = [this] {
    QStringList files;
    for (QAction* a : window->N19->actions())
      if (auto* item = qobject_cast<TLasMenuItem*>(a)) files << item->FileName;
    return files;
  };
  EXPECT_EQ(listed(), QStringList{Devices(QStringLiteral("显示屏.led"))});
  rz::TTreeNode* made = NewScreen(QStringLiteral("门口屏"), 64, 32);
  EXPECT_EQ(listed(), (QStringList{Devices(QStringLiteral("显示屏.led")), Devices(QStringLiteral("门口屏.led"))}));

  const QString elsewhere = FolderName + QStringLiteral("/elsewhere.led");
  IFreeNode root = CreateDefaultScreen(true);
  root->SetAttribute(dockey::DeviceName, QStringLiteral("elsewhere"));
  root->SaveToFile(elsewhere);
  OpenThroughMenu(elsewhere);
  ASSERT_EQ(Tree().topLevelItemCount(), 3);
  EXPECT_EQ(listed().last(), elsewhere);

  ASSERT_TRUE(window->CloseScreen(Design(made), made));
  ASSERT_EQ(Tree().topLevelItemCount(), 2);
  for (QAction* a : window->N19->actions())
    if (auto* item = qobject_cast<TLasMenuItem*>(a); item && item->FileName == Devices(QStringLiteral("门口屏.led")))
      item->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(Tree().topLevelItemCount(), 3);
  EXPECT_EQ(Root(Tree().Selected() ? window->GetRootNode(Tree().Selected()) : nullptr)->GetAttribute(dockey::DeviceName),
            QStringLiteral("门口屏"));
  EXPECT_EQ(listed().size(), 3);
}

}  // namespace
}  // namespace tavrino::test
