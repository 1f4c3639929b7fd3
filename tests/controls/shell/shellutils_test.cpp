/*
 * Exercises shell ID lists, the shell helper functions and the data objects behind tree nodes and
 * list rows, working on real directories and files below the root of a fake shell. Tests that
 * touch the namespace construct a TFakeShell first, create entries under its Root, and turn their
 * paths into ID lists with PathList, which the helpers or data objects then consume. Warnings and
 * handler errors are read back through test::Messages(), which outlives a single test, so tests
 * that count its entries clear it beforehand. Changes of mounted volumes are made by editing the
 * MountList of the fake environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>

#include "controls/base/imagelist.h"
#include "controls/shell/shellapi.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "platform/shellns/filenames.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

// A failed conversion is recorded with the path in its message, but execution goes on and the
// caller receives whatever the list then holds. That lets the function be used inside expressions,
// where an ASSERT could not return a value.
PItemIDList PathList(const QByteArray& path) {
  PItemIDList list;
  EXPECT_EQ(shellns::PathToIdList(path, list), S_OK) << path.constData();
  return list;
}

// Two "no list" states are kept apart throughout: a default-constructed list is none and has no
// bytes, while Empty() is a real list that holds just its two-byte terminator and stands for the
// desktop.
TEST(ShellIdLists, SizesCopiesAndComparisons) {
  TFakeShell shell;
  TFakeShell::MakeDir(shell.Root + "/disk/a");
  TFakeShell::MakeDir(shell.Root + "/disk/a/b");
  const PItemIDList two = PathList(shell.Root + "/disk");  // Computer, volume
  // Last() takes the final item alone, so this list is relative to the disk folder and has a
  // meaning only when joined to a parent list.
  const PItemIDList one = PathList(shell.Root + "/disk/a").Last();
  EXPECT_EQ(PidlSize(PItemIDList::Empty()), 2);
  EXPECT_EQ(PidlSize(PItemIDList()), 0);
  // Copying none yields the empty list, so a copy can be used as a list even when its source was
  // absent.
  EXPECT_EQ(CopyPidl(PItemIDList()), PItemIDList::Empty());
  const PItemIDList three = ConcatPidls(two, one);
  EXPECT_EQ(three.ItemCount(), 3);
  // Each input counts its own two-byte terminator, but the joined list needs a single one, hence
  // the subtraction of 2.
  EXPECT_EQ(PidlSize(three), PidlSize(two) + PidlSize(one) - 2);
  EXPECT_EQ(three, PathList(shell.Root + "/disk/a"));

  // None sorts before the empty list, and a parent sorts before its own descendant, as the last
  // comparison here shows.
  EXPECT_EQ(ComparePidls(PItemIDList(), PItemIDList::Empty()), -1);
  EXPECT_EQ(ComparePidls(PItemIDList(), PItemIDList()), 0);
  EXPECT_EQ(ComparePidls(PItemIDList::Empty(), PItemIDList::Empty()), 0);
  EXPECT_EQ(ComparePidls(three, PathList(shell.Root + "/disk/a")), 0);
  EXPECT_LT(ComparePidls(three, PathList(shell.Root + "/disk/a/b")), 0);

  // GoUp(n) drops n items from the end. With three items, GoUp(1) leaves the volume, GoUp(3)
  // leaves the desktop, and 4 or -1 is out of range and gives none instead of being clamped.
  const TRzIdListArray array(three);
  EXPECT_EQ(array.ItemCount(), 3);
  EXPECT_EQ(array.GoUp(1), two);
  EXPECT_EQ(array.GoUp(0), three);
  EXPECT_EQ(array.GoUp(3), PItemIDList::Empty());
  EXPECT_TRUE(array.GoUp(4).IsNone());
  EXPECT_TRUE(array.GoUp(-1).IsNone());
  EXPECT_EQ(array.Item(2), one);
  EXPECT_TRUE(array.Item(3).IsNone());
  // The empty list has no items, yet Item(0) answers with the empty list itself, so the desktop
  // can be treated as its own first item. An array built from none has nothing to give even for
  // GoUp(0).
  EXPECT_EQ(TRzIdListArray(PItemIDList::Empty()).Item(0), PItemIDList::Empty());
  EXPECT_TRUE(TRzIdListArray(PItemIDList()).GoUp(0).IsNone());
}

TEST(ShellIdLists, PathsSpecialFoldersAndNames) {
  TFakeShell shell;
  // The third name ends in a byte that cannot occur in UTF-8. File names here are plain bytes, so
  // the trip through QString and back has to restore such a byte exactly, or the file could no
  // longer be reached.
  const QByteArray names[] = {"with space", "\xE4\xB8\xAD\xE6\x96\x87", "raw\xFF"};
  for (const QByteArray& name : names) {
    const QByteArray path = shell.Root + "/home/" + name;
    TFakeShell::MakeDir(path);
    PItemIDList pidl;
    ASSERT_EQ(PathToPidl(shellns::DecodeFileName(path), pidl), S_OK);
    EXPECT_EQ(shellns::EncodeFileName(PidlToPath(pidl)), path);
  }
  // A failed conversion must leave the output as none, so that callers can test the list as well
  // as the result code.
  PItemIDList missing;
  EXPECT_TRUE(FAILED(PathToPidl(QStringLiteral("/no/such/place"), missing)));
  EXPECT_TRUE(missing.IsNone());

  PItemIDList computer;
  ASSERT_EQ(GetSpecialFolderPidl(nullptr, csidlDrives, computer), S_OK);
  EXPECT_EQ(PidlToCSIDL(computer), csidlDrives);
  // The numeric values are pinned along with the names, here 17 for the computer folder and 50
  // below for "no special folder"; renumbering the enumeration would fail these checks.
  EXPECT_EQ(int(PidlToCSIDL(computer)), 17);
  TFakeShell::MakeDir(shell.Root + "/disk/plain");
  EXPECT_EQ(PidlToCSIDL(PathList(shell.Root + "/disk/plain")), csidlNone);
  EXPECT_EQ(int(PidlToCSIDL(PathList(shell.Root + "/disk/plain"))), 50);
  EXPECT_EQ(PidlToCSIDL(PItemIDList::Empty()), csidlDesktop);
  EXPECT_EQ(GetSpecialFolderPath(nullptr, csidlPersonal), QString::fromUtf8(shell.Root + "/home/Documents"));
  // The computer folder is virtual and has no directory behind it, so the answer is an empty
  // string.
  EXPECT_EQ(GetSpecialFolderPath(nullptr, csidlDrives), QString());

  EXPECT_EQ(GetAbsPidlDisplayName(PItemIDList::Empty()), QStringLiteral("Desktop"));
  EXPECT_EQ(GetAbsPidlDisplayName(computer), QStringLiteral("Computer"));
  EXPECT_EQ(GetAbsPidlDisplayName(PathList(shell.Root + "/disk/plain")), QStringLiteral("plain"));
  QString name;
  // Passing 2 asks for the parsing name, which differs from the "Computer" shown to the user.
  GetPidlDisplayName(nullptr, computer, 2, name);
  EXPECT_EQ(name, QString::fromLatin1(shellns::kComputerParsingName));

  const PItemIDList folder = PathList(shell.Root + "/disk/plain");
  EXPECT_EQ(GetPidlIconIndex(folder, SHGFI_SMALLICON), int(TSystemIcon::Folder));
  // The open flag changes the picture of a plain folder; without it the closed folder is returned.
  EXPECT_EQ(GetPidlIconIndex(folder, SHGFI_SMALLICON | SHGFI_OPENICON), int(TSystemIcon::FolderOpen));
  EXPECT_EQ(GetPidlIconIndex(computer, SHGFI_SMALLICON), int(TSystemIcon::Computer));
  EXPECT_EQ(GetPidlIconIndex(PathList(shell.Root + "/usb"), SHGFI_SMALLICON), int(TSystemIcon::RemovableDrive));
  EXPECT_EQ(GetSystemImageList(0)->Width(), 16);
  EXPECT_EQ(GetSystemImageList(1)->Width(), 32);
  // An icon index is used with either the 16 or the 32 pixel list, so both need the same number of
  // entries.
  EXPECT_EQ(GetSystemImageList(0)->Count(), GetSystemImageList(1)->Count());
  // Repeated calls must hand back the same list object, not a new one each time.
  EXPECT_EQ(GetSystemImageList(0), GetSystemImageList(0));
}

// A name handed back in any of the three kinds comes out as its text alone: an ANSI buffer ends at its
// first NUL and holds at most 261 bytes, an offset reads from the item up to its NUL.
TEST(ShellIdLists, NamesOfEveryStrRetKind) {
  // The length is passed explicitly because the text contains a NUL, at which a plain C string
  // would end: 1 type byte, 4 letters, the NUL and 4 more letters make 10.
  const PItemIDList item = PItemIDList::FromPayload(QByteArrayView("\x04name\0rest", 10));
  QByteArray padded("abc");
  padded.append(QByteArray(258, '\0'));
  // Offset 3 skips the two-byte item size and the type byte to reach "name"; offset 200 lies
  // beyond the item and leaves the output alone, as does the unknown kind 7. The padded buffer is
  // 3 + 258 = 261 bytes, just full. A null Expected stands for 261 letters x, what remains of the
  // 300 supplied.
  const struct {
    uint32_t Type;
    QString Wide;
    uint32_t Offset;
    QByteArray Ansi;
    const char* Expected;
  } cases[] = {
      {STRRET_WSTR, QStringLiteral("wide"), 0, {}, "wide"},
      {STRRET_OFFSET, {}, 3, {}, "name"},
      {STRRET_OFFSET, {}, 200, {}, "unchanged"},
      {STRRET_CSTR, {}, 0, padded, "abc"},
      {STRRET_CSTR, {}, 0, QByteArray(300, 'x'), nullptr},
      {7, QStringLiteral("wide"), 0, "ansi", "unchanged"},
  };
  for (const auto& c : cases) {
    TStrRet strRet;
    strRet.uType = c.Type;
    strRet.pOleStr = c.Wide;
    strRet.uOffset = c.Offset;
    strRet.cStr = c.Ansi;
    QString name = QStringLiteral("unchanged");
    StrRetToString(&item, strRet, name);
    EXPECT_EQ(name, c.Expected ? QString::fromUtf8(c.Expected) : QString(261, u'x')) << c.Type << ' ' << c.Offset;
  }
}

TEST(ShellIdLists, SortedPidlListRefusesOrIgnoresDuplicates) {
  // The literals are split because a hex escape takes in every hex digit that follows: written as
  // one piece, the letters a to d would become part of the number.
  const PItemIDList a = PItemIDList::FromPayload("\x04" "a"), b = PItemIDList::FromPayload("\x04" "b"),
                    c = PItemIDList::FromPayload("\x04" "c");
  TRzPidlList list;
  list.Add(c);
  list.Add(a);
  // Switching sorting on also orders what is already there, so c, a becomes a, c, and b then goes
  // in at index 1.
  list.SetSorted(true);
  EXPECT_EQ(list.Pidls(0), a);
  EXPECT_EQ(list.Add(b), 1);
  // No duplicate mode has been set yet, so this checks the default: a sorted list refuses an equal
  // entry by throwing.
  try {
    list.Add(b);
    ADD_FAILURE() << "no exception";
  } catch (const EControlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TRzPidlList: Duplicate PIDL"));
  }
  // Ignoring a duplicate returns the index of the entry already present and leaves the count at 3.
  // Accepting one then gives a, b, b, c, which moves c to index 3.
  list.SetDuplicates(dupIgnore);
  EXPECT_EQ(list.Add(b), 1);
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(dupAccept);
  list.Add(b);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf(c), 3);
  EXPECT_EQ(list.IndexOf(PItemIDList::FromPayload("\x04" "d")), -1);
  // A shorter list with an equal prefix comes first.
  EXPECT_LT(ComparePidlBytes(PItemIDList::FromPayload("\x04" "a"), PItemIDList::FromPayload("\x04" "ab")), 0);
}

TEST(ShellHelpers, FormatStrPosAndTrailingChar) {
  // A placeholder may have two digits: "%12" with twelve arguments gives "z", whereas reading it
  // as "%1" followed by a 2 would give "z2". A number past the last argument inserts nothing, "%0"
  // ends the text, and the "!s!" format suffix is consumed.
  const struct {
    const char* Fmt;
    QStringList Args;
    const char* Expected;
  } cases[] = {
      {"%2-%1", {"a", "b"}, "b-a"},
      {"", {"a"}, ""},
      {"100%% of %1!s!", {"x"}, "100% of x"},
      {"line%nnext", {}, "line\nnext"},
      {"stop%0here", {}, "stop"},
      {"%3", {"a", "b"}, ""},
      {"%12", QStringList(12, QStringLiteral("z")), "z"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStrPos(QString::fromUtf8(c.Fmt), c.Args), QString::fromUtf8(c.Expected)) << c.Fmt;
  // Fifty substitution strings are the most accepted; the count is checked even though the format
  // uses just the first.
  EXPECT_EQ(FormatStrPos(QStringLiteral("%1"), QStringList(50, QStringLiteral("s"))), QStringLiteral("s"));
  try {
    FormatStrPos(QStringLiteral("%1"), QStringList(51, QStringLiteral("s")));
    ADD_FAILURE() << "no exception";
  } catch (const EControlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("FormatStrPos: Too many substitution strings"));
  }
  // An empty string stays empty, since adding the separator would turn "no path" into the root
  // directory.
  EXPECT_EQ(IncludeTrailingChar(QString(), u'/'), QString());
  EXPECT_EQ(IncludeTrailingChar(QStringLiteral("/a"), u'/'), QStringLiteral("/a/"));
  EXPECT_EQ(IncludeTrailingChar(QStringLiteral("/a/"), u'/'), QStringLiteral("/a/"));
}

TEST(ShellHelpers, SizesInKilobytes) {
  // Sizes are rounded up to whole kilobytes, so 1 byte shows as 1 and 1025 as 2. The two cases
  // around 5 GB would not fit in 32 bits: 5368709120 / 1024 = 5242880, and one byte more gives
  // 5242881.
  const struct {
    int64_t Bytes;
    const char* Digits;
  } cases[] = {{0, "0"}, {1, "1"}, {1023, "1"}, {1024, "1"}, {1025, "2"}, {5LL << 30, "5242880"}, {(5LL << 30) + 1, "5242881"}};
  for (const auto& c : cases) {
    QString text = FormatSizeKB(c.Bytes);
    ASSERT_TRUE(text.endsWith(QLatin1String("KB"))) << c.Bytes;
    text.chop(2);
    // Digit grouping depends on the locale of the machine, so the separators are removed before
    // the digits are compared.
    text.remove(QLocale().groupSeparator());
    EXPECT_EQ(text, QLatin1String(c.Digits)) << c.Bytes;
  }
}

TEST(ShellHelpers, NewFolderNamesAndRefusals) {
  TFakeShell shell;
  test::Messages().clear();
  const QString dir = QString::fromUtf8(shell.Root + "/disk");
  QString name;
  ASSERT_TRUE(CreateNewFolderIn(dir, name));
  EXPECT_EQ(name, QStringLiteral("New Folder"));
  // A trailing slash must lead to the same folder; the existing "New Folder" is found there, which
  // is why numbering starts at (2).
  ASSERT_TRUE(CreateNewFolderIn(dir + u'/', name));
  EXPECT_EQ(name, QStringLiteral("New Folder (2)"));
  ASSERT_TRUE(CreateNewFolderIn(dir, name));
  EXPECT_EQ(name, QStringLiteral("New Folder (3)"));
  // Numbers 4 to 50 are filled in directly. With 2 and 3 taken above, the numbered names are used
  // up, and creation falls back to the short name, then to its own numbered form.
  for (int n = 4; n <= 50; ++n) TFakeShell::MakeDir(shell.Root + "/disk/New Folder (" + QByteArray::number(n) + ")");
  ASSERT_TRUE(CreateNewFolderIn(dir, name));
  EXPECT_EQ(name, QStringLiteral("fldr"));
  ASSERT_TRUE(CreateNewFolderIn(dir, name));
  EXPECT_EQ(name, QStringLiteral("fldr2"));
  EXPECT_TRUE(test::Messages().empty());

  // A folder without a path, and one that cannot be written, are refused with a warning.
  EXPECT_FALSE(CreateNewFolderIn(QString(), name));
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_TRUE(test::Messages()[0].Text.startsWith(QStringLiteral("Unable to create the folder 'New Folder'\n\n")));
  const QByteArray locked = shell.Root + "/disk/locked";
  TFakeShell::MakeDir(locked);
  ::chmod(locked.constData(), 0555);
  {
    // A process running as root would pass over the 0555 mode, so the refusal is provoked inside
    // this scope, which ends before the messages are examined.
    test::TUnprivileged unprivileged;
    EXPECT_FALSE(CreateNewFolderIn(QString::fromUtf8(locked), name));
  }
  ASSERT_EQ(test::Messages().size(), 2u);
  EXPECT_EQ(test::Messages()[1].Text,
            QStringLiteral("Unable to create the folder 'New Folder'\n\n") + shellns::SysErrorMessage(shellns::ERROR_ACCESS_DENIED));
  // A refusal for lack of access ends the attempt; no folder with the short name may be left
  // behind.
  EXPECT_FALSE(QDir(QString::fromUtf8(locked)).exists(QStringLiteral("fldr")));
}

// In a folder whose path is so long that "New Folder" passes the path limit, the short name still fits.
TEST(ShellHelpers, NewFolderNearThePathLimitTakesTheShortName) {
  TFakeShell shell;
  test::Messages().clear();
  QByteArray dir = shell.Root + "/disk";
  // The target is 4087 bytes. Adding "/fldr" gives 4092, within the 4095 that a path may hold
  // besides its NUL, while "/New Folder" gives 4098.
  const int target = 4095 - 8;  // "/fldr" fits, "/New Folder" does not
  // Each pass adds a slash and up to 200 letters, below the usual 255-byte limit for one name. The
  // last component is shortened, with 1 taken off for its slash, so the length lands on the
  // target. Every level is created at once because mkdir does not make parents.
  while (dir.size() < target) {
    dir += '/' + QByteArray(std::min<qsizetype>(200, target - dir.size() - 1), 'd');
    ASSERT_EQ(::mkdir(dir.constData(), 0777), 0) << dir.size();
  }
  ASSERT_EQ(dir.size(), target);
  QString name;
  EXPECT_TRUE(CreateNewFolderIn(QString::fromUtf8(dir), name));
  EXPECT_EQ(name, QStringLiteral("fldr"));
  EXPECT_TRUE(test::Messages().empty());
}

TEST(ShellHelpers, LinksOfThisPlatform) {
  TFakeShell shell;
  const QByteArray dir = shell.Root + "/disk";
  TFakeShell::MakeDir(dir + "/target dir");
  TFakeShell::MakeFile(dir + "/target dir/file.txt", "12345");
  // The link text is relative, so the reader must resolve it against the directory of the link and
  // not the current directory.
  ASSERT_EQ(::symlink("target dir/file.txt", (dir + "/sym").constData()), 0);
  TFakeShell::MakeFile(dir + "/app.desktop",
                       "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/my app\" --open %f\nPath=/tmp\n"
                       "Comment=Opens things\nIcon=myapp\n");
  TFakeShell::MakeFile(dir + "/doc.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + dir + "/target%20dir\n");
  TFakeShell::MakeFile(dir + "/plain.txt", "x");

  TLinkData data;
  ASSERT_EQ(GetLinkData(QString::fromUtf8(dir + "/sym"), data, true), S_OK);
  EXPECT_EQ(data.pathName, QString::fromUtf8(dir + "/target dir/file.txt"));
  // The size is that of the target's five bytes; the link itself would report the 19 characters of
  // its text.
  EXPECT_EQ(data.w32fd.FileSize, 5);
  EXPECT_EQ(data.idList, PathList(dir + "/target dir/file.txt"));
  EXPECT_EQ(data.options, 0x3F);

  ASSERT_EQ(GetLinkData(QString::fromUtf8(dir + "/app.desktop"), data, false), S_OK);
  // The Exec line is taken apart: the quoted program loses its quotes and keeps its space, and the
  // field code %f is left out of the arguments.
  EXPECT_EQ(data.pathName, QStringLiteral("/usr/bin/my app"));
  EXPECT_EQ(data.args, QStringLiteral("--open"));
  EXPECT_EQ(data.workingDir, QStringLiteral("/tmp"));
  EXPECT_EQ(data.desc, QStringLiteral("Opens things"));
  EXPECT_EQ(data.iconPath, QStringLiteral("myapp"));
  EXPECT_TRUE(data.idList.IsNone());

  ASSERT_EQ(GetLinkData(QString::fromUtf8(dir + "/doc.desktop"), data, true), S_OK);
  // The file URL is percent-decoded, so "%20" in the link becomes the space in the directory name.
  EXPECT_EQ(data.pathName, QString::fromUtf8(dir + "/target dir"));
  EXPECT_EQ(data.w32fd.FileAttributes & shellns::FILE_ATTRIBUTE_DIRECTORY, shellns::FILE_ATTRIBUTE_DIRECTORY);

  // A link whose target is gone says nothing about it: not what the link read before it found.
  ASSERT_EQ(::symlink("target dir/gone.txt", (dir + "/broken").constData()), 0);
  // The good link is read into the same structure first, so it holds a size of 5, a time and an ID
  // list that would show up below if the next call did not reset them.
  ASSERT_EQ(GetLinkData(QString::fromUtf8(dir + "/sym"), data, true), S_OK);
  ASSERT_EQ(GetLinkData(QString::fromUtf8(dir + "/broken"), data, true), S_OK);
  EXPECT_EQ(data.pathName, QString::fromUtf8(dir + "/target dir/gone.txt"));
  EXPECT_EQ(data.w32fd.FileSize, 0);
  EXPECT_EQ(data.w32fd.FileAttributes, 0u);
  EXPECT_FALSE(data.w32fd.LastWriteTime.isValid());
  EXPECT_TRUE(data.idList.IsNone());

  // An existing file that is no link and a missing file give different codes, so a caller can tell
  // the two apart.
  EXPECT_EQ(GetLinkData(QString::fromUtf8(dir + "/plain.txt"), data, false), E_FAIL);
  EXPECT_EQ(GetLinkData(QString::fromUtf8(dir + "/gone"), data, false),
            shellns::HResultFromWin32(shellns::ERROR_FILE_NOT_FOUND));
}

TEST(ShellHelpers, DeviceChangesReachEveryHandlerAfterTheEvent) {
  TFakeShell shell;
  TRzDeviceChangeHandler handler;
  std::vector<std::pair<int, uintptr_t>> calls;
  // The first handler records its call and then throws. The second must still run, and the text of
  // the exception is expected among the messages instead of escaping from the event loop.
  handler.Add({&calls, 1, [&](QObject*, TMessage& m) {
                 calls.push_back({1, m.WParam});
                 throw EControlError(QStringLiteral("handler failed"));
               }});
  handler.Add({&calls, 2, [&](QObject* sender, TMessage& m) {
                 EXPECT_EQ(sender, &handler);
                 EXPECT_EQ(m.Msg, WM_DEVICECHANGE_QUEUED);
                 calls.push_back({2, m.WParam});
               }});
  test::Messages().clear();
  TFakeShell::MakeDir(shell.Root + "/card");
  shell.Env->MountList.push_back({shell.Root + "/card", QStringLiteral("Card"), shellns::TDriveType::Removable, false});
  shell.MountsChanged();
  EXPECT_TRUE(calls.empty());  // queued, not called from inside the event
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, (std::vector<std::pair<int, uintptr_t>>{{1, 0x8000}, {2, 0x8000}}));
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Text, QStringLiteral("handler failed"));

  // Inactive: nothing is called, and nothing is kept for later.
  calls.clear();
  // The event loop runs once while the handler is inactive and again after reactivation; a change
  // that had been stored for later would surface in the second run.
  handler.SetActive(false);
  shell.Env->MountList.pop_back();
  shell.MountsChanged();
  QCoreApplication::processEvents();
  handler.SetActive(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(calls.empty());

  // An entry is matched by its pointer and number together, so an empty function is enough to
  // remove it. The unmatched number 7 leaves the count unchanged.
  handler.Remove({&calls, 1, {}});
  EXPECT_EQ(handler.Count(), 1);
  handler.Remove({&calls, 7, {}});
  EXPECT_EQ(handler.Count(), 1);

  // A handler that removes a later one (as a control freed by it would) keeps that one from being
  // called; one added meanwhile waits for the next event.
  handler.Remove({&calls, 2, {}});
  calls.clear();
  // Entry 10 alters the list while it is being walked: it removes 11, which was still due, and
  // adds 12. The first event therefore records 10 alone.
  handler.Add({&calls, 10, [&](QObject*, TMessage&) {
                 calls.push_back({10, 0});
                 handler.Remove({&calls, 11, {}});
                 handler.Add({&calls, 12, [&](QObject*, TMessage&) { calls.push_back({12, 0}); }});
               }});
  handler.Add({&calls, 11, [&](QObject*, TMessage&) { calls.push_back({11, 0}); }});
  handler.DeviceChange(0x8004);
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, (std::vector<std::pair<int, uintptr_t>>{{10, 0}}));
  calls.clear();
  handler.Remove({&calls, 10, {}});
  // By the second event 10 has been removed too, and 12, which sat out the first one, is called.
  handler.DeviceChange(0x8004);
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, (std::vector<std::pair<int, uintptr_t>>{{12, 0}}));
}

TEST(ShellHelpers, DrivesValidationRereadsTheVolumesUnlessSuspended) {
  TFakeShell shell;
  TFakeShell::MakeDir(shell.Root + "/net");
  std::unique_ptr<IShellFolder_NRC> computer;
  PItemIDList drives;
  GetSpecialFolderPidl(nullptr, csidlDrives, drives);
  ASSERT_EQ(BindToShellFolder(drives, computer), S_OK);
  // Enumerates anew on each call but through the same bound folder object, so a change in the
  // count shows that the folder sees the new volumes without being bound again.
  auto volumes = [&] {
    std::unique_ptr<IEnumIDList_NRC> items;
    computer->EnumObjects(nullptr, shellns::SHCONTF_FOLDERS, items);
    PItemIDList item;
    int n = 0;
    while (items->Next(1, &item, nullptr) == S_OK) ++n;
    return n;
  };
  EXPECT_EQ(volumes(), 3);
  // MountsChanged is deliberately not called here, which leaves ValidateDrivesFolder as the way
  // for the new mount to be noticed.
  shell.Env->MountList.push_back({shell.Root + "/net", QStringLiteral("Share"), shellns::TDriveType::Remote, false});
  // Validation during suspension has no effect and the count stays 3. Each suspend needs its
  // resume, because these functions take no object and their state would reach beyond this test;
  // the check in between is an EXPECT, which does not return early.
  SuspendDrivesValidation();
  ValidateDrivesFolder();
  EXPECT_EQ(volumes(), 3);
  ResumeDrivesValidation();
  ValidateDrivesFolder();
  EXPECT_EQ(volumes(), 4);
  EXPECT_TRUE(IsNetDriveConnected(QString::fromUtf8(shell.Root + "/net")));
  EXPECT_FALSE(IsNetDriveConnected(QString::fromUtf8(shell.Root + "/gone")));
}

TEST(ShellItemData, TreeDataOfTheDesktopAndOfFolders) {
  TFakeShell shell;
  TFakeShell::MakeDir(shell.Root + "/disk/a");
  TFakeShell::MakeDir(shell.Root + "/disk/a/b");
  TRzShellTreeData desktop(nullptr);
  // With no parent the list passed in is absolute; with a parent, as for child below, it is a
  // single item relative to that parent.
  TRzShellTreeData::InitTreeData(desktop, nullptr, PItemIDList::Empty());
  EXPECT_EQ(desktop.RelativeIdList(), PItemIDList::Empty());
  EXPECT_EQ(desktop.AbsoluteIdList(), PItemIDList::Empty());
  EXPECT_FALSE(desktop.Editable());
  ASSERT_NE(desktop.ThisIShf(), nullptr);

  const PItemIDList disk = PathList(shell.Root + "/disk");
  TRzShellTreeData base(nullptr);
  TRzShellTreeData::InitTreeData(base, nullptr, disk);
  // Although the node was given the full list, its relative part is just the last item, the volume
  // within the computer folder.
  EXPECT_EQ(base.RelativeIdList(), disk.Last());
  EXPECT_TRUE(base.IsRootDir());
  EXPECT_FALSE(base.Editable());
  TRzShellTreeData child(nullptr);
  TRzShellTreeData::InitTreeData(child, &base, PathList(shell.Root + "/disk/a").Last());
  // The absolute list is put together from the parent's list and the node's own item.
  EXPECT_EQ(child.AbsoluteIdList(), PathList(shell.Root + "/disk/a"));
  EXPECT_EQ(child.PathName(), QString::fromUtf8(shell.Root + "/disk/a"));
  EXPECT_FALSE(child.IsRootDir());
  EXPECT_TRUE(child.Editable());
  const uint32_t a = child.Attributes();
  EXPECT_TRUE(a & shellns::SFGAO_FOLDER);
  // The subfolder flag is expected because directory b was created inside a.
  EXPECT_TRUE(a & shellns::SFGAO_HASSUBFOLDER);
  EXPECT_TRUE(a & shellns::SFGAO_FILESYSTEM);
  ASSERT_NE(child.ThisIShf(), nullptr);
  std::unique_ptr<IEnumIDList_NRC> items;
  ASSERT_EQ(child.ThisIShf()->EnumObjects(nullptr, shellns::SHCONTF_FOLDERS, items), S_OK);

  // A rename gives the node its new lists.
  ASSERT_EQ(::rename((shell.Root + "/disk/a").constData(), (shell.Root + "/disk/c").constData()), 0);
  child.ReplaceIdList(PathList(shell.Root + "/disk/c").Last());
  EXPECT_EQ(child.PathName(), QString::fromUtf8(shell.Root + "/disk/c"));

  EXPECT_TRUE(IsFolderItem(shellns::SFGAO_FOLDER, false));
  // An item that is both folder and stream is a file which can be opened like a folder. The second
  // argument decides whether it counts as one; a stream without the folder flag does not in either
  // case.
  EXPECT_FALSE(IsFolderItem(shellns::SFGAO_FOLDER | shellns::SFGAO_STREAM, false));
  EXPECT_TRUE(IsFolderItem(shellns::SFGAO_FOLDER | shellns::SFGAO_STREAM, true));
  EXPECT_FALSE(IsFolderItem(shellns::SFGAO_STREAM, true));
  // The stream bit is added to the node mask because IsFolderItem cannot tell such files from real
  // folders without it; the editable mask passes through unchanged.
  EXPECT_EQ(AttributeRequest(kTreeNodeAttributes), kTreeNodeAttributes | shellns::SFGAO_STREAM);
  EXPECT_EQ(AttributeRequest(kTreeEditableAttributes), kTreeEditableAttributes);
}

// Minimal owner for list rows: it supplies the bound folder and that folder's absolute list,
// against which the rows' relative items are resolved. Rows get a pointer to it, so it is declared
// before them and outlives them.
class TListOwner : public TRzShellListOwner {
 public:
  // The bind result is not checked here; if binding failed, ListFolder() would return null.
  explicit TListOwner(const PItemIDList& folder) : FList(folder) { BindToShellFolder(folder, FFolder); }
  // The folder stays owned by this object, and callers must not delete the pointer.
  IShellFolder_NRC* ListFolder() override { return FFolder.get(); }
  const PItemIDList& ListFolderIdList() override { return FList; }
  bool FilesCanBeFolders() const override { return false; }

 private:
  PItemIDList FList;
  std::unique_ptr<IShellFolder_NRC> FFolder;
};

TEST(ShellItemData, ListItemDetails) {
  TFakeShell shell;
  TFakeShell::MakeFile(shell.Root + "/disk/report.txt", QByteArray(1025, 'x'));
  TFakeShell::MakeDir(shell.Root + "/disk/sub");
  TFakeShell::MakeFile(shell.Root + "/usb/ro.txt", "x");
  ::chmod((shell.Root + "/usb/ro.txt").constData(), 0444);
  TListOwner owner(PathList(shell.Root + "/disk"));
  TRzShellListData file(&owner);
  // As with tree children, a row takes a single item, which is relative to the owner's folder.
  file.ReplaceIdList(PathList(shell.Root + "/disk/report.txt").Last());
  EXPECT_EQ(file.DisplayName(), QStringLiteral("report.txt"));
  EXPECT_EQ(file.FileName(), QStringLiteral("report.txt"));
  // 1025 bytes round up to 2KB. The type text is built from the upper-cased extension, and column
  // 0 is empty because the name is served by DisplayName().
  EXPECT_EQ(file.GetColumnText(1), QStringLiteral("2KB"));
  EXPECT_EQ(file.GetColumnText(2), QStringLiteral("TXT File"));
  EXPECT_FALSE(file.GetColumnText(3).isEmpty());
  EXPECT_EQ(file.GetColumnText(0), QString());
  EXPECT_FALSE(file.IsFolder());
  EXPECT_TRUE(file.IsValid());
  EXPECT_TRUE(file.Editable());
  TRzShellListData folder(&owner);
  folder.ReplaceIdList(PathList(shell.Root + "/disk/sub").Last());
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_EQ(folder.Size(), QString());
  EXPECT_EQ(folder.FileType(), QStringLiteral("File Folder"));

  // On a removable volume the read-only bit is not asked for.
  TListOwner usb(PathList(shell.Root + "/usb"));
  TRzShellListData ro(&usb);
  ro.ReplaceIdList(PathList(shell.Root + "/usb/ro.txt").Last());
  EXPECT_FALSE(ro.Attributes() & shellns::SFGAO_READONLY);
  // The counterpart on the fixed disk: a file with the same 0444 mode does report the read-only
  // flag there, so its absence above comes from the volume and not from the file.
  TRzShellListData ro2(&owner);
  TFakeShell::MakeFile(shell.Root + "/disk/ro.txt", "x");
  ::chmod((shell.Root + "/disk/ro.txt").constData(), 0444);
  ro2.ReplaceIdList(PathList(shell.Root + "/disk/ro.txt").Last());
  EXPECT_TRUE(ro2.Attributes() & shellns::SFGAO_READONLY);

  PItemIDList computer;
  GetSpecialFolderPidl(nullptr, csidlDrives, computer);
  // The attributes passed hold the folder flag without the file system one, and the result is
  // "System Folder" where the directory above gave "File Folder".
  EXPECT_EQ(GetTypeNameText(computer, shellns::SFGAO_FOLDER), QStringLiteral("System Folder"));
}

}  // namespace

namespace {

TEST(ShellItemData, FolderColumnDetails) {
  TFakeShell shell;
  TFakeShell::MakeFile(shell.Root + "/disk/data.bin", QByteArray(3000, 'x'));
  TFakeShell::MakeDir(shell.Root + "/disk/sub");
  std::unique_ptr<IShellFolder_NRC> folder;
  ASSERT_EQ(BindToShellFolder(PathList(shell.Root + "/disk"), folder), S_OK);
  std::unique_ptr<IUnknown_NRC> obj;
  ASSERT_EQ(folder->QueryInterface(TInterfaceId::ShellFolder2, obj), S_OK);
  // Ownership moves from the generic interface pointer into the typed one, so obj must not be used
  // afterwards.
  auto details = InterfaceCast<IShellFolder2_NRC>(std::move(obj));
  ASSERT_TRUE(details);
  // A null item asks for the heading of the column instead of the value of an item.
  auto text = [&](const PItemIDList* item, uint32_t column) {
    TShColInfo info;
    EXPECT_EQ(details->GetDetailsOf(item, column, info), S_OK) << column;
    return info.text.pOleStr;
  };
  EXPECT_EQ((QStringList{text(nullptr, 0), text(nullptr, 1), text(nullptr, 2), text(nullptr, 3)}),
            (QStringList{"Name", "Size", "Type", "Modified"}));
  const PItemIDList file = PathList(shell.Root + "/disk/data.bin").Last(), sub = PathList(shell.Root + "/disk/sub").Last();
  EXPECT_EQ(text(&file, 0), QStringLiteral("data.bin"));
  // 3000 bytes are about 2.93 kilobytes and are rounded up, as in the list rows.
  EXPECT_EQ(text(&file, 1), QStringLiteral("3KB"));
  EXPECT_EQ(text(&file, 2), QStringLiteral("BIN File"));
  EXPECT_FALSE(text(&file, 3).isEmpty());
  EXPECT_EQ(text(&sub, 1), QString());
  EXPECT_EQ(text(&sub, 2), QStringLiteral("File Folder"));
  TShColInfo info;
  // Columns are numbered 0 to 3, so 4 is the first invalid index and has to be reported as an
  // error, not as empty text.
  EXPECT_EQ(details->GetDetailsOf(&file, 4, info), E_INVALIDARG);
  uint32_t state = 0;
  EXPECT_EQ(details->GetDefaultColumnState(1, state), S_OK);
  EXPECT_EQ(state, SHCOLSTATE_TYPE_INT | SHCOLSTATE_ONBYDEFAULT);
}

}  // namespace
