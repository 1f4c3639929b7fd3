/*
 * Tests the shell context menu, its shortcut table and the Send To menu against a throwaway folder
 * tree instead of the user's own files. Most cases run in a fixture that builds that tree and
 * replaces the open, confirm and start hooks with recorders, so a test can read what would have
 * been opened, asked or launched. Menu handlers come from a folder's item ids, as a shell view
 * would get them, and verbs then act on real files and on the application's clipboard. The hooks
 * and the Send To list outlive a single test, so the fixture resets them around it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include "controls/shell/shellapi.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

TEST(ShellKeys, DefaultKeysAndShortcutTexts) {
  InitDefaultKeys();
  // A shortcut is a key code plus modifier bits: 0x2000 for Shift, 0x4000 for Ctrl, 0x8000 for
  // Alt. The first entry is 0x4000 + 0x41, Ctrl+A. The order here must follow DefaultKeyTable,
  // since the two are compared index by index.
  const int kValues[] = {0x4041, 0x002E, 0x4043, 0x4058, 0x4056, 0x0074, 0x0071};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(DefaultKeyTable[i].shortcut, kValues[i]) << i;

  // Parsing ignores case, takes "^" for Ctrl and accepts the modifiers in any order used here.
  // Shift+Ctrl+Alt+Home adds up as 0x2000 + 0x4000 + 0x8000 + 0x24 = 0xE024. Text without a key it
  // knows, such as a bare "Ctrl+", gives 0 rather than the modifier bits alone.
  const struct {
    const char* text;
    int value;
  } kTexts[] = {{"ctrl+a", 0x4041}, {"^A", 0x4041},  {"Ctrl+A", 0x4041}, {"Shift+Del", 0x202E},
                {"F24", 0x0087},    {"Alt+F4", 0x8073}, {"Shift+Ctrl+Alt+Home", 0xE024}, {"Pause", 0},
                {"", 0},            {"Ctrl+", 0},    {"Num 5", 0}};
  for (const auto& c : kTexts) EXPECT_EQ(ShellTextToShortCut(QString::fromLatin1(c.text)), c.value) << c.text;

  // The way back yields one fixed spelling, with Shift written before Ctrl. A code without a name
  // is written as its decimal number: 0x88 is one past F24 and becomes "#136".
  const struct {
    int value;
    const char* text;
  } kNames[] = {{0x6041, "Shift+Ctrl+A"}, {0x0008, "BkSp"}, {0x0022, "PgDn"}, {0x0060, "0"},
                {0x0069, "9"},            {0x0087, "F24"},  {0x0088, "#136"}, {0x802D, "Alt+Ins"}};
  for (const auto& c : kNames) EXPECT_EQ(ShellShortCutToText(c.value), QString::fromLatin1(c.text)) << c.value;

  EXPECT_EQ(ShortCutOfKey(Qt::Key_Delete, Qt::ShiftModifier), 0x202E);
  EXPECT_EQ(ShortCutOfKey(Qt::Key_V, Qt::ControlModifier), 0x4056);
  EXPECT_EQ(ShortCutOfKey(Qt::Key_F2, {}), 0x0071);
  // A key with no shortcut code gives 0, the same value the text parser returns for text it cannot
  // read.
  EXPECT_EQ(ShortCutOfKey(Qt::Key_Menu, {}), 0);
  // Shift+Tab comes from X11 as Backtab with Shift, the keypad's Enter with the keypad modifier.
  EXPECT_EQ(ShortCutOfKey(Qt::Key_Backtab, Qt::ShiftModifier), 0x2009);
  EXPECT_EQ(ShortCutOfKey(Qt::Key_Enter, Qt::KeypadModifier), 0x000D);
}

// Fixture with folders a, b and a/inner and the file a/f.txt below /disk in the fake shell's root.
// Tests set Answer before a verb that asks, then compare Opened, Questions and Started with what
// they expect.
class ShellMenu : public ::testing::Test {
 protected:
  ShellMenu() {
    for (const char* dir : {"/disk/a", "/disk/b", "/disk/a/inner"}) TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/a/f.txt", "f");
    // The hooks capture this, so they must not outlive the fixture; the destructor replaces them
    // with empty ones.
    ShellHooks().Open = [this](const QString& url) {
      Opened << url;
      return true;
    };
    ShellHooks().Confirm = [this](const QString& text) {
      Questions << text;
      return Answer;
    };
    ShellHooks().Start = [this](const QString& program, const QStringList& args) {
      Started << program << args;
      return true;
    };
    // The list is shared by the whole process, so entries filled in by an earlier test would
    // otherwise still be there and shift the numbers of the new ones.
    SendToList().clear();
  }
  ~ShellMenu() override { ShellHooks() = {}; }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  // The menu handler of one item of /disk.
  std::unique_ptr<IContextMenu_NRC> MenuOf(const char* name) {
    std::unique_ptr<IShellFolder_NRC> folder;
    PItemIDList parent, item;
    PathToPidl(Path("/disk"), parent);
    EXPECT_TRUE(SUCCEEDED(BindToShellFolder(parent, folder)));
    PathToPidl(Path("/disk/") + name, item);
    // GetUIObjectOf wants ids relative to the folder it is called on. Both lists start at the
    // root, so skipping as many ids as the parent has leaves the part below /disk, which for
    // "a/f.txt" still names both a and f.txt.
    const PItemIDList relative = item.Skip(parent.ItemCount());
    std::unique_ptr<IUnknown_NRC> obj;
    EXPECT_EQ(folder->GetUIObjectOf(nullptr, 1, &relative, TInterfaceId::ContextMenu, obj), S_OK);
    return InterfaceCast<IContextMenu_NRC>(std::move(obj));
  }
  // Names of the items now in the trash of the fake home folder. Hidden entries are not listed,
  // because the filter does not ask for them.
  QStringList Trashed() const {
    return QDir(Path("/home/.local/share/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  // Declared first, so its root exists before the constructor body creates files there and is
  // still valid while the other members are destroyed.
  TFakeShell Shell;
  QStringList Opened, Questions, Started;
  // What the Confirm hook replies; false stands for a user who declines.
  bool Answer = true;
};

TEST_F(ShellMenu, MenuOffersVerbsAtTheirIds) {
  auto handler = MenuOf("a");
  ASSERT_TRUE(handler);
  QMenu menu;
  // 1000 is the first id the handler may use, so a command's id is 1000 plus its verb offset.
  // GetCommandString and FindVerbOffset work with the offset, the menu's actions with the full id.
  ASSERT_EQ(handler->QueryContextMenu(&menu, 0, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME), S_OK);
  QStringList verbs;
  for (QAction* action : menu.actions()) {
    const int id = action->data().toInt();
    // Entries that carry no command id, such as separators, read as 0 and are passed over.
    if (id < 1000) continue;
    QByteArray verb;
    ASSERT_EQ(handler->GetCommandString(id - 1000, GCS_VERBA, verb), S_OK);
    verbs << QString::fromLatin1(verb);
  }
  EXPECT_EQ(verbs, (QStringList{"open", "cut", "copy", "paste", "delete", "rename", "newfolder"}));
  // Verbs are found whatever their case. Offset 18 is the id 1018 whose help text is asked for
  // below; an unknown verb gives -1, which cannot be mistaken for open at offset 0.
  EXPECT_EQ(FindVerbOffset(handler.get(), "RENAME"), 18);
  EXPECT_EQ(FindVerbOffset(handler.get(), "properties"), -1);
  EXPECT_FALSE(MenuHelpText(handler.get(), 1018).isEmpty());
  EXPECT_TRUE(MenuHelpText(handler.get(), 5).isEmpty());

  // Without CMF_CANRENAME there is no rename; a file has no paste and no new folder.
  auto file = MenuOf("a/f.txt");
  QMenu fileMenu;
  file->QueryContextMenu(&fileMenu, 0, 1000, 0x7FFF, CMF_EXPLORE);
  EXPECT_EQ(FindVerbOffset(file.get(), "paste"), -1);
  QStringList ids;
  for (QAction* action : fileMenu.actions())
    if (action->data().toInt() >= 1000) ids << QString::number(action->data().toInt());
  // Menu order, not number order: open, cut, copy, delete. Delete is offset 17 and still comes
  // last. The offsets belong to the verbs, so leaving out paste and rename does not renumber the
  // rest.
  EXPECT_EQ(ids, (QStringList{"1000", "1024", "1025", "1017"}));
}

// The verbs' texts speak the language of the forms around them, as Qt's own dialogs do.
TEST_F(ShellMenu, VerbTextsSpeakTheFormsLanguage) {
  const struct {
    const char* Locale;
    QStringList Texts;
    QString Question, NewFolder;
  } cases[] = {
      {"", {"&Open", "Cu&t", "&Copy", "&Paste", "&Delete", "Rena&me", "New &Folder"},
       "Are you sure you want to permanently delete \"b\"?", "New Folder"},
      {"zh_CN",
       {QStringLiteral("打开(&O)"), QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)"),
        QStringLiteral("删除(&D)"), QStringLiteral("重命名(&R)"), QStringLiteral("新建文件夹(&N)")},
       QStringLiteral("您确定要删除“b”吗？"), QStringLiteral("新建文件夹")},
  };
  for (const auto& c : cases) {
    // Lives for one round of the loop, so the next language starts without it.
    QTranslator translator;
    if (*c.Locale) {
      ASSERT_TRUE(translator.load(QStringLiteral("qt_") + c.Locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
      QCoreApplication::installTranslator(&translator);
    }
    auto handler = MenuOf("a");
    QMenu menu;
    // The texts are stored in the actions here, while the translator is installed, which is why
    // they can be compared after it has been removed.
    handler->QueryContextMenu(&menu, 0, 1000, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
    // The question before deleting for good, and the name a new folder gets.
    Answer = false;
    Questions.clear();
    InvokeVerb(nullptr, MenuOf("b").get(), "delete", 0, CMIC_MASK_SHIFT_DOWN);
    QString created;
    const bool made = CreateNewFolderIn(Path("/disk/a"), created);
    // Taken out before the expectations, so that nothing after this point depends on the language
    // under test.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(Questions, QStringList{c.Question}) << c.Locale;
    EXPECT_TRUE(made && created == c.NewFolder) << c.Locale << ": " << created.toStdString();
    QDir(Path("/disk/a/") + created).removeRecursively();
    QStringList texts;
    for (QAction* action : menu.actions())
      if (action->data().toInt() >= 1000) texts << action->text();
    EXPECT_EQ(texts, c.Texts) << c.Locale;
  }
}

TEST_F(ShellMenu, UnknownVerbDoesNothing) {
  auto handler = MenuOf("a");
  EXPECT_EQ(InvokeVerb(nullptr, handler.get(), "properties"), E_FAIL);
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_EQ(InvokeVerb(nullptr, handler.get(), "open"), S_OK);
  // Exactly one URL: the unknown verb before it neither opened anything nor fell back to the
  // default verb.
  EXPECT_EQ(Opened, QStringList{QUrl::fromLocalFile(Path("/disk/a")).toString()});
  EXPECT_EQ(InvokeMenuCommand(nullptr, handler.get(), 500), E_FAIL);
}

// Copy and cut put the same kind of file list on the clipboard; the paste afterwards has to learn
// from the clipboard whether to copy or to move.
TEST_F(ShellMenu, CopyCutAndPasteGoThroughTheClipboard) {
  auto file = MenuOf("a/f.txt");
  ASSERT_EQ(InvokeVerb(nullptr, file.get(), "copy"), S_OK);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(Path("/disk/a/f.txt"))});
  // The first line of this format names the operation, "copy" or "cut", and the URLs follow it.
  // The plain URL list cannot tell the two apart.
  EXPECT_TRUE(mime->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
  ASSERT_EQ(InvokeVerb(nullptr, MenuOf("b").get(), "paste"), S_OK);
  EXPECT_TRUE(QFile::exists(Path("/disk/b/f.txt")));
  EXPECT_TRUE(QFile::exists(Path("/disk/a/f.txt")));

  ASSERT_EQ(InvokeVerb(nullptr, MenuOf("a/inner").get(), "cut"), S_OK);
  // The clipboard is asked again because its data object is replaced by each new copy or cut; the
  // pointer taken earlier must not be used after that.
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("x-special/gnome-copied-files").startsWith("cut\n"));
  ASSERT_EQ(InvokeVerb(nullptr, MenuOf("b").get(), "paste"), S_OK);
  // Pasting after a cut moves a whole folder: it appears in b and is gone from a, while the copied
  // file above stayed in both places.
  EXPECT_TRUE(QFileInfo(Path("/disk/b/inner")).isDir());
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/a/inner")));
}

TEST_F(ShellMenu, DeleteTrashesAndShiftDeleteAsksFirst) {
  ASSERT_EQ(InvokeVerb(nullptr, MenuOf("a/f.txt").get(), "delete"), S_OK);
  EXPECT_FALSE(QFile::exists(Path("/disk/a/f.txt")));
  EXPECT_EQ(Trashed(), QStringList{"f.txt"});
  QFile info(Path("/home/.local/share/Trash/info/f.txt.trashinfo"));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QByteArray text = info.readAll();
  // The trash keeps the original path beside the item, in an info file named after it, so that the
  // item can be put back.
  EXPECT_TRUE(text.startsWith("[Trash Info]\nPath=" + (Shell.Root + "/disk/a/f.txt") + "\nDeletionDate="));
  // A second item of the same name gets a name of its own in the trash.
  TFakeShell::MakeFile(Shell.Root + "/disk/a/f.txt", "again");
  ASSERT_EQ(InvokeVerb(nullptr, MenuOf("a/f.txt").get(), "delete"), S_OK);
  EXPECT_EQ(Trashed().size(), 2);

  Answer = false;
  // With Shift the item is to be deleted for good, so the question comes first. A refusal returns
  // S_FALSE, which still counts as success for SUCCEEDED, so callers that care must compare with
  // S_OK.
  EXPECT_EQ(InvokeVerb(nullptr, MenuOf("b").get(), "delete", 0, CMIC_MASK_SHIFT_DOWN), S_FALSE);
  EXPECT_TRUE(QFileInfo(Path("/disk/b")).isDir());
  // One question in all: the two plain deletes before it went to the trash without asking.
  ASSERT_EQ(Questions.size(), 1);
  EXPECT_TRUE(Questions[0].contains("permanently delete \"b\""));
  Answer = true;
  EXPECT_EQ(InvokeVerb(nullptr, MenuOf("b").get(), "delete", 0, CMIC_MASK_SHIFT_DOWN), S_OK);
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/b")));
  // Still two items, since a permanent delete bypasses the trash.
  EXPECT_EQ(Trashed().size(), 2);
}

TEST_F(ShellMenu, SendToListsFilesAndDeliversToThem) {
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  ASSERT_FALSE(sendTo.isEmpty());
  const QByteArray dir = QFile::encodeName(sendTo);
  // Neither a real subfolder nor a hidden file becomes an entry, but a link to a folder does, as
  // Backup shows below.
  TFakeShell::MakeDir(dir + "/subfolder");
  TFakeShell::MakeFile(dir + "/.hidden", "");
  TFakeShell::MakeFile(dir + "/Viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer --new %F\n");
  ASSERT_TRUE(QFile::link(Path("/disk/b"), sendTo + "/Backup"));

  QMenu menu;
  AddSendToMenu(&menu);
  QMenu* sub = menu.actions().first()->menu();
  ASSERT_TRUE(sub);
  QStringList entries;
  for (QAction* a : sub->actions()) entries << a->text() + "=" + a->data().toString();
  // The menu shows the name without ".desktop", and the action's data is the entry's number,
  // counted from 1.
  EXPECT_EQ(entries, (QStringList{"Backup=1", "Viewer=2"}));
  AddSendToMenu(&menu);  // a second fill adds nothing twice
  EXPECT_EQ(SendToList().size(), 2u);

  QByteArray hDrop;
  BuildHDrop({Path("/disk/a/f.txt")}, hDrop);
  TShellDataObject data({}, hDrop);
  // SendToEntry takes the file name inside the Send To folder, not the menu text:
  // "Viewer.desktop", where the menu says "Viewer".
  SendToEntry("Backup", &data);
  EXPECT_TRUE(QFile::exists(Path("/disk/b/f.txt")));
  SendToEntry("Viewer.desktop", &data);
  // %F is replaced by the paths of the items as arguments of their own; the program name and its
  // fixed option come before them.
  EXPECT_EQ(Started, (QStringList{"viewer", "--new", Path("/disk/a/f.txt")}));
  EXPECT_THROW(SendToEntry("Missing", &data), std::exception);
  // A copy into the folder that fails is told, as a drop's is.
  QByteArray gone;
  BuildHDrop({Path("/disk/a/gone.txt")}, gone);
  TShellDataObject missing({}, gone);
  EXPECT_THROW(SendToEntry("Backup", &missing), std::exception);
}

// An entry is only done with when something received the items: a program gets them as its arguments,
// a plain file has nothing to take them and says so.
TEST_F(ShellMenu, SendingToAnEntryThatTakesNothingFails) {
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  const QByteArray dir = QFile::encodeName(sendTo);
  TFakeShell::MakeFile(dir + "/Notes.txt", "text");
  TFakeShell::MakeFile(dir + "/mailer", "#!/bin/sh\n");
  // The owner's execute permission is what makes mailer a program to start; Notes.txt has none and
  // is refused.
  QFile::setPermissions(sendTo + "/mailer", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QByteArray hDrop;
  BuildHDrop({Path("/disk/a/f.txt")}, hDrop);
  TShellDataObject data({}, hDrop);
  EXPECT_THROW(SendToEntry("Notes.txt", &data), std::exception);
  EXPECT_TRUE(Started.isEmpty());
  SendToEntry("mailer", &data);
  EXPECT_EQ(Started, (QStringList{sendTo + "/mailer", Path("/disk/a/f.txt")}));
}

// A desktop link is this platform's shortcut: one to a folder takes copies as the folder does, and no
// entry passes the items themselves off as the program to run. A program that does not start has taken
// nothing and says so.
TEST_F(ShellMenu, DesktopLinksAndProgramsThatCannotStart) {
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  const QByteArray dir = QFile::encodeName(sendTo);
  TFakeShell::MakeFile(dir + "/Backup.desktop",
                       "[Desktop Entry]\nType=Link\nName=Backup\nURL=file://" + Shell.Root + "/disk/b\n");
  // A link that leads to no folder has nowhere to copy the items, and an application entry without
  // Exec names no program. Both must throw without calling the Start hook.
  TFakeShell::MakeFile(dir + "/Web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
  TFakeShell::MakeFile(dir + "/Bare.desktop", "[Desktop Entry]\nType=Application\nName=Bare\n");
  TFakeShell::MakeFile(dir + "/Viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer %F\n");
  TFakeShell::MakeFile(dir + "/mailer", "#!/bin/sh\n");
  QFile::setPermissions(sendTo + "/mailer", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QByteArray hDrop;
  BuildHDrop({Path("/disk/a/f.txt")}, hDrop);
  TShellDataObject data({}, hDrop);

  SendToEntry("Backup.desktop", &data);
  EXPECT_TRUE(QFile::exists(Path("/disk/b/f.txt")));
  EXPECT_THROW(SendToEntry("Web.desktop", &data), std::exception);
  EXPECT_THROW(SendToEntry("Bare.desktop", &data), std::exception);
  EXPECT_TRUE(Started.isEmpty()) << Started.join(u' ').toStdString();

  bool starts = false;
  // Replaces the fixture's hook with one that reports failure. It refers to a local of this test,
  // so it may be called only while the test body runs.
  ShellHooks().Start = [&](const QString& program, const QStringList& args) {
    Started << program << args;
    return starts;
  };
  for (const char* entry : {"Viewer.desktop", "mailer"}) {
    SCOPED_TRACE(entry);
    Started.clear();
    EXPECT_THROW(SendToEntry(QString::fromLatin1(entry), &data), std::exception);
    // The program and its one argument, the dropped file.
    EXPECT_EQ(Started.size(), 2);  // it was tried with the file
  }
}

// The choice works on plain names, so it needs no menu or fixture. A letter shared by several
// entries only moves the highlight, a letter with a single match runs that entry, and one without
// a match closes the menu with position -1.
TEST(SendToMenuChar, PicksTheNextEntryBeginningWithTheLetter) {
  const QStringList names{"Backup", "beta", "Mail", "Viewer"};
  struct Case {
    int highlighted;
    QChar ch;
    TMenuCharResult result;
    int position;
  } cases[] = {
      {-1, 'b', TMenuCharResult::Select, 0},   // nothing highlighted: from the top, case ignored
      {0, 'B', TMenuCharResult::Select, 1},    // the next one after the highlighted entry
      {1, 'b', TMenuCharResult::Select, 0},    // wrapping round
      {0, 'v', TMenuCharResult::Execute, 3},   // the only one: run
      {3, 'V', TMenuCharResult::Execute, 3},   // even when it is the highlighted one
      {2, 'x', TMenuCharResult::Close, -1},
  };
  for (const Case& c : cases) {
    const TMenuCharAnswer a = SendToMenuChar(names, c.highlighted, c.ch);
    EXPECT_EQ(a.Result, c.result) << c.highlighted << " " << c.ch.toLatin1();
    EXPECT_EQ(a.Position, c.position) << c.highlighted << " " << c.ch.toLatin1();
  }
}

TEST_F(ShellMenu, TypingInTheSendToSubmenuPicksAnEntry) {
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  const QByteArray dir = QFile::encodeName(sendTo);
  for (const char* name : {"/Backup", "/Mail", "/Viewer.desktop"}) TFakeShell::MakeFile(dir + name, "");
  // Gives the letter B two entries, Backup and Bin, while V has just Viewer. That is what
  // separates moving the highlight from running an entry below.
  ASSERT_TRUE(QFile::link(Path("/disk/b"), sendTo + "/Bin"));
  QMenu menu;
  AddSendToMenu(&menu);
  QMenu* sub = menu.actions().first()->menu();
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->actions().size(), 4);
  for (QAction* a : sub->actions()) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  // The submenu has to be open before it can take the typed keys and keep an active action.
  sub->popup(QPoint(10, 10));
  sub->grab().save(test::OutputPath("shellmenu-sendto.png"));
  QStringList run;
  QObject::connect(sub, &QMenu::triggered, [&](QAction* a) { run << a->text(); });
  QTest::keyClick(sub, Qt::Key_B);
  ASSERT_TRUE(sub->activeAction());
  EXPECT_EQ(sub->activeAction()->text(), "Backup");
  QTest::keyClick(sub, Qt::Key_B);
  EXPECT_EQ(sub->activeAction()->text(), "Bin");
  // Two presses of B moved from Backup to Bin without running either.
  EXPECT_TRUE(run.isEmpty());
  QTest::keyClick(sub, Qt::Key_V);
  EXPECT_EQ(run, QStringList{"Viewer"});
  EXPECT_FALSE(sub->isVisible());
}

}  // namespace
