/*
 * Checks a shell namespace in which files, volumes and virtual roots are named by item ID lists.
 * Item and List build such lists by hand, and the tests compare them with what path conversion and
 * TFolder give back. The ShellNamespace tests work on the directory tree and mount list of a
 * TFakeShell, with files made as needed. A folder is first bound from a list, and then asked about
 * items relative to it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>

#include "fakeshell.h"
#include "platform/shellns/filenames.h"
#include "platform/shellns/itemidlist.h"
#include "platform/shellns/mountwatcher.h"
#include "platform/shellns/shellnamespace.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::shellns;
using tavrino::test::TFakeShell;

namespace {

// The payload is one kind byte followed by the raw name. The bytes returned form a complete list,
// terminator included, because List reads them back with FromBytes. A Folder named "a" becomes 04
// 00 04 61 00 00.
QByteArray Item(TItemKind kind, QByteArrayView name) {
  QByteArray payload(1, char(kind));
  payload.append(name);
  return TItemIDList::FromPayload(payload).Bytes().toByteArray();
}

// Dereferences the result of FromBytes unchecked, so each argument must be a well-formed list, as
// Item returns. No arguments give the empty list, which is not the same as a default-constructed
// one.
TItemIDList List(std::initializer_list<QByteArray> items) {
  TItemIDList list = TItemIDList::Empty();
  for (const QByteArray& item : items) list = list.Append(*TItemIDList::FromBytes(item));
  return list;
}

// Sorts by the folder's own comparison, so a test on the result checks Enumerate and Compare
// together, and the order in which Enumerate delivers does not matter.
std::vector<QString> Names(const TFolder& folder, uint32_t flags) {
  std::vector<TItemIDList> items;
  EXPECT_EQ(folder.Enumerate(flags, items), S_OK);
  std::sort(items.begin(), items.end(), [&](const TItemIDList& a, const TItemIDList& b) {
    return CompareOrder(folder.Compare(0, a, b)) < 0;
  });
  std::vector<QString> names;
  for (const TItemIDList& item : items) {
    QString name;
    folder.DisplayName(item, SHGDN_INFOLDER, name);
    names.push_back(name);
  }
  return names;
}

// Each item starts with a two-byte little-endian count that includes itself, and a count of zero
// ends the list. So 03 00 01 is an item with one payload byte, 09 00 asks for more bytes than
// there are, and 01 00 is too small to cover its own count.
TEST(ItemIdList, StoredBytesMustEndAtTheTerminator) {
  const struct {
    const char* Name;
    const char* Hex;
    bool Valid;
    int Items;
  } cases[] = {
      {"empty list", "00 00", true, 0},
      {"two items", "03 00 01 04 00 05 61 00 00", true, 2},
      {"no terminator", "03 00 01", false, 0},
      {"count past the end", "09 00 01 00 00", false, 0},
      {"count of one", "01 00 00 00", false, 0},
      {"bytes after the terminator", "03 00 01 00 00 00", false, 0},
      {"nothing", "", false, 0},
  };
  for (const auto& c : cases) {
    const auto list = TItemIDList::FromBytes(test::FromHex(c.Hex));
    EXPECT_EQ(list.has_value(), c.Valid) << c.Name;
    if (list) {
      EXPECT_EQ(list->ItemCount(), c.Items) << c.Name;
    }
  }
}

TEST(ItemIdList, PartsOfAListAreListsOfTheirOwn) {
  const TItemIDList abc = List({Item(TItemKind::Folder, "a"), Item(TItemKind::Folder, "bb"), Item(TItemKind::File, "c")});
  EXPECT_EQ(abc.ItemCount(), 3);
  // Each item takes two count bytes, a kind byte and its name: 4 for "a", 5 for "bb" and 4 for
  // "c". The terminator adds 2, making 15.
  EXPECT_EQ(abc.Size(), 4 + 5 + 4 + 2);
  EXPECT_EQ(abc.First(0), TItemIDList::Empty());
  EXPECT_EQ(abc.First(2).Append(abc.Skip(2)), abc);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x04
  // escape.
  EXPECT_EQ(abc.ItemAt(1).Payload(0), QByteArray("\x04" "bb"));
  EXPECT_EQ(abc.Last(), abc.Skip(2));
  // Asking for more items than the list holds gives no list at all, not a shorter one.
  EXPECT_TRUE(abc.First(4).IsNone());
  EXPECT_TRUE(abc.ItemAt(3).IsNone());
  EXPECT_TRUE(TItemIDList().First(0).IsNone());
  // A default-constructed list has size 0, without even a terminator. Appending to it gives the
  // other list unchanged.
  EXPECT_EQ(TItemIDList().Append(abc), abc);
  EXPECT_EQ(TItemIDList().Size(), 0);
}

TEST(ShellFileNames, BytesRoundTripThroughText) {
  // File names on Linux are bytes and need not be valid UTF-8. The rows include stray bytes, the
  // overlong form C0 AF and the encoded surrogate ED B2 80, and each must come back byte for byte.
  const QByteArray names[] = {"plain", "with space", "\xE4\xB8\xAD\xE6\x96\x87", "bad\xFF\xFE", "\xC0\xAF", "\xED\xB2\x80",
                              "\xF0\x9F\x98\x80 emoji"};
  for (const QByteArray& name : names) EXPECT_EQ(EncodeFileName(DecodeFileName(name)), name) << name.toHex().constData();
  EXPECT_EQ(DecodeFileName("\xE4\xB8\xAD"), QStringLiteral("中"));
  // Repeated and trailing slashes go, "." is dropped and ".." removes the component before it. A
  // relative path gives no result.
  EXPECT_EQ(CleanAbsolutePath("//a/./b/../c/"), QByteArray("/a/c"));
  EXPECT_FALSE(CleanAbsolutePath("a/b"));
}

class ShellNamespace : public ::testing::Test {
 protected:
  // googletest makes a new fixture object for each test, so files and mounts changed by one test
  // are not seen by the next.
  TFakeShell Shell;
};

TEST_F(ShellNamespace, PathsAndListsAreInverses) {
  const QByteArray home = Shell.Root + "/home";
  const QByteArray paths[] = {home + "/Documents",
                              home + "/with space",
                              home + "/\xE4\xB8\xAD\xE6\x96\x87",
                              home + "/raw\xFF\xFE",
                              Shell.Root + "/disk",
                              Shell.Root + "/disk/inner"};
  for (const QByteArray& path : paths) {
    // The directory has to exist first, because PathToIdList looks at the file system and refuses
    // a missing path.
    TFakeShell::MakeDir(path);
    TItemIDList list;
    ASSERT_EQ(PathToIdList(path, list), S_OK) << path.constData();
    QByteArray back;
    EXPECT_TRUE(IdListToPath(list, back));
    EXPECT_EQ(back, path);
    EXPECT_EQ(list.Payload(0), QByteArray(1, char(TItemKind::Computer)));
  }
  // The volume with the longest mount point starts the list.
  TItemIDList inner;
  PathToIdList(Shell.Root + "/disk/inner", inner);
  // The three items are the computer, the volume mounted at /disk and the folder "inner". Starting
  // from the root volume instead would give a longer list for the same path.
  EXPECT_EQ(inner.ItemCount(), 3);
  EXPECT_EQ(inner.Payload(1), QByteArray(1, char(TItemKind::Mount)) + Shell.Root + "/disk");
  TItemIDList docs;
  // Doubled and trailing slashes are accepted on input.
  PathToIdList(home + "//Documents/", docs);
  EXPECT_EQ(docs.Payload(1), QByteArray(1, char(TItemKind::Mount)) + "/");

  const struct {
    const char* Name;
    QByteArray Path;
    uint32_t Code;
  } refused[] = {
      {"missing", home + "/missing", ERROR_FILE_NOT_FOUND},
      {"relative", "home/x", ERROR_INVALID_NAME},
      {"component over NAME_MAX", home + "/" + QByteArray(256, 'n'), ERROR_FILENAME_EXCED_RANGE},
      {"path over PATH_MAX", "/" + QByteArray(PATH_MAX, 'p'), ERROR_FILENAME_EXCED_RANGE},
  };
  // The limits are tested one step past the edge: NAME_MAX is 255, so a name of 256 bytes is
  // refused. After a refusal the list must be none, not a part of the path.
  for (const auto& r : refused) {
    TItemIDList list;
    EXPECT_EQ(PathToIdList(r.Path, list), HResultFromWin32(r.Code)) << r.Name;
    EXPECT_TRUE(list.IsNone()) << r.Name;
  }
  QByteArray none;
  // The computer is a virtual item and has no path of its own.
  EXPECT_FALSE(IdListToPath(List({Item(TItemKind::Computer, {})}), none));
  // An item must name a single entry. A name with a separator or ".." could lead out of its parent
  // folder, so the list is refused.
  EXPECT_FALSE(IdListToPath(List({Item(TItemKind::File, "../x")}), none));
  // The empty list stands for the desktop, which has a real directory behind it.
  EXPECT_TRUE(IdListToPath(TItemIDList::Empty(), none));
  EXPECT_EQ(none, home + "/Desktop");
}

TEST_F(ShellNamespace, DesktopAndComputerHoldTheVirtualRoots) {
  const QByteArray desktop = Shell.Root + "/home/Desktop";
  TFakeShell::MakeDir(desktop + "/project");
  TFakeShell::MakeDir(desktop + "/.cache");
  TFakeShell::MakeFile(desktop + "/notes.txt");
  const TFolder top = TFolder::Desktop();
  // Without the other flags, files and dot names are left out; the virtual roots count as folders.
  EXPECT_EQ(Names(top, SHCONTF_FOLDERS),
            (std::vector<QString>{"Computer", "Home", "project"}));
  EXPECT_EQ(Names(top, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
            (std::vector<QString>{"Computer", "Home", ".cache", "project", "notes.txt"}));

  TFolder computer;
  ASSERT_EQ(TFolder::Bind(List({Item(TItemKind::Computer, {})}), computer), S_OK);
  // A volume's display name is its label followed by the mount point, and the root volume comes
  // first.
  EXPECT_EQ(Names(computer, SHCONTF_FOLDERS),
            (std::vector<QString>{"File System (/)", "Disk (" + QString::fromUtf8(Shell.Root) + "/disk)",
                                  "Stick (" + QString::fromUtf8(Shell.Root) + "/usb)"}));
  // The mask works both ways: the caller sets the bits it asks about, and the call leaves those
  // that hold. The computer loses SFGAO_FILESYSTEM because it only contains file-system items and
  // is not one itself.
  uint32_t mask = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
  EXPECT_EQ(top.Attributes(List({Item(TItemKind::Computer, {})}), mask), S_OK);
  EXPECT_EQ(mask, SFGAO_FOLDER | SFGAO_FILESYSANCESTOR);
  mask = SFGAO_REMOVABLE;
  computer.Attributes(List({Item(TItemKind::Mount, Shell.Root + "/usb")}), mask);
  EXPECT_EQ(mask, SFGAO_REMOVABLE);

  QString parsing;
  top.DisplayName(List({Item(TItemKind::Computer, {})}), SHGDN_FORPARSING, parsing);
  TItemIDList parsed;
  EXPECT_EQ(top.ParseName(parsing, parsed), S_OK);
  // The parsing name of a virtual item must lead back to the same item, although no path stands
  // behind it.
  EXPECT_EQ(parsed, List({Item(TItemKind::Computer, {})}));
  TFolder file;
  // The file exists, so what fails here is opening a file as a folder.
  EXPECT_TRUE(FAILED(top.BindToFolder(List({Item(TItemKind::File, "notes.txt")}), file)));
}

TEST_F(ShellNamespace, AttributesFollowTheFileSystem) {
  const QByteArray dir = Shell.Root + "/disk";
  TFakeShell::MakeDir(dir + "/folder");
  TFakeShell::MakeDir(dir + "/folder/sub");
  TFakeShell::MakeDir(dir + "/empty");
  TFakeShell::MakeFile(dir + "/file.txt", "12345");
  TFakeShell::MakeDir(dir + "/.hidden");
  TFakeShell::MakeFile(dir + "/locked.txt");
  ::chmod((dir + "/locked.txt").constData(), 0444);
  // The relative target is resolved from the link's own directory, so the link leads to the
  // "folder" next to it.
  ASSERT_EQ(::symlink("folder", (dir + "/link").constData()), 0);
  TFakeShell::MakeFile(dir + "/app.desktop", "[Desktop Entry]\nType=Link\nURL=file:///tmp\n");
  TItemIDList abs;
  ASSERT_EQ(PathToIdList(dir, abs), S_OK);
  TFolder folder;
  ASSERT_EQ(TFolder::Bind(abs, folder), S_OK);

  // Bits outside this set are not asked for, so the expected masks need not mention them.
  const uint32_t asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_STREAM | SFGAO_LINK |
                         SFGAO_HIDDEN | SFGAO_GHOSTED | SFGAO_READONLY | SFGAO_CANRENAME;
  const struct {
    const char* Name;
    TItemKind Kind;
    // The mask must match exactly, so an extra bit fails as well as a missing one. The link shows
    // SFGAO_HASSUBFOLDER because its target holds "sub", and app.desktop counts as a link through
    // its content although it is a regular file.
    uint32_t Expected;
  } cases[] = {
      {"folder", TItemKind::Folder, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_CANRENAME},
      {"empty", TItemKind::Folder, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_CANRENAME},
      {"file.txt", TItemKind::File, SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_CANRENAME},
      {".hidden", TItemKind::Folder,
       SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HIDDEN | SFGAO_GHOSTED | SFGAO_CANRENAME},
      {"locked.txt", TItemKind::File, SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_READONLY | SFGAO_CANRENAME},
      {"link", TItemKind::Folder,
       SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_LINK | SFGAO_CANRENAME},
      {"app.desktop", TItemKind::File, SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_LINK | SFGAO_CANRENAME},
  };
  for (const auto& c : cases) {
    // Set afresh for each row, because the call before has cleared bits in it.
    uint32_t mask = asked;
    EXPECT_EQ(folder.Attributes(List({Item(c.Kind, c.Name)}), mask), S_OK) << c.Name;
    EXPECT_EQ(mask, c.Expected) << c.Name;
  }
  uint32_t mask = asked;
  EXPECT_EQ(folder.Attributes(List({Item(TItemKind::File, "gone")}), mask), HResultFromWin32(ERROR_FILE_NOT_FOUND));
  mask = asked;
  // A name with a separator is an invalid argument, which differs from a well-formed name whose
  // file is gone.
  EXPECT_EQ(folder.Attributes(List({Item(TItemKind::File, "a/b")}), mask), E_INVALIDARG);
}

TEST_F(ShellNamespace, RenamesRefuseBadNames) {
  const QByteArray dir = Shell.Root + "/disk";
  TFakeShell::MakeFile(dir + "/old.txt", "x");
  TFakeShell::MakeFile(dir + "/taken.txt", "keep");
  TItemIDList abs;
  PathToIdList(dir, abs);
  TFolder folder;
  TFolder::Bind(abs, folder);
  const TItemIDList old = List({Item(TItemKind::File, "old.txt")});
  const struct {
    const char* Name;
    QString NewName;
    uint32_t Code;
  } refused[] = {
      {"empty", "", ERROR_INVALID_NAME},
      {"separator", "/", ERROR_INVALID_NAME},
      {"dot dot", "..", ERROR_INVALID_NAME},
      {"256 bytes", QString(256, u'n'), ERROR_FILENAME_EXCED_RANGE},
      {"existing", "taken.txt", ERROR_ALREADY_EXISTS},
  };
  // A refused rename must also leave old.txt where it is, as the successful rename further down
  // starts from it.
  for (const auto& r : refused) {
    TItemIDList renamed;
    EXPECT_EQ(folder.SetName(old, r.NewName, renamed), HResultFromWin32(r.Code)) << r.Name;
    EXPECT_TRUE(renamed.IsNone()) << r.Name;
  }
  QFile taken(QFile::decodeName(dir + "/taken.txt"));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  // A plain POSIX rename would silently replace the target, so the content shows that the existing
  // file was kept.
  EXPECT_EQ(taken.readAll(), "keep");

  TItemIDList renamed;
  ASSERT_EQ(folder.SetName(old, QStringLiteral("新 name.txt"), renamed), S_OK);
  // The list returned holds the one renamed item, relative to the folder, with its name as UTF-8
  // bytes.
  EXPECT_EQ(renamed, List({Item(TItemKind::File, "\xE6\x96\xB0 name.txt")}));
  EXPECT_TRUE(QFile::exists(QFile::decodeName(dir + "/\xE6\x96\xB0 name.txt")));
  TItemIDList computer = List({Item(TItemKind::Computer, {})});
  // Virtual items have no file to rename.
  EXPECT_EQ(TFolder::Desktop().SetName(computer, QStringLiteral("x"), renamed), E_INVALIDARG);
}

// The items are built by hand and most name no existing file, so the order has to come from kind
// and name. A folder and a file with one name are different items and must not compare equal.
TEST_F(ShellNamespace, ComparisonPutsVirtualItemsAndFoldersFirst) {
  const TFolder desktop = TFolder::Desktop();
  const QByteArray mountDisk = Item(TItemKind::Mount, Shell.Root + "/disk");
  const struct {
    const char* Name;
    TItemIDList A, B;
    int Order;
  } cases[] = {
      {"computer before home", List({Item(TItemKind::Computer, {})}), List({Item(TItemKind::Home, {})}), -1},
      {"home before a folder", List({Item(TItemKind::Home, {})}), List({Item(TItemKind::Folder, "a")}), -1},
      {"folder before file", List({Item(TItemKind::Folder, "z")}), List({Item(TItemKind::File, "a")}), -1},
      {"case ignored", List({Item(TItemKind::Folder, "apple")}), List({Item(TItemKind::Folder, "Banana")}), -1},
      {"case decides last", List({Item(TItemKind::Folder, "A")}), List({Item(TItemKind::Folder, "a")}), -1},
      {"same item", List({Item(TItemKind::Folder, "same")}), List({Item(TItemKind::Folder, "same")}), 0},
      {"a folder and a file of one name", List({Item(TItemKind::Folder, "x")}), List({Item(TItemKind::File, "x")}), -1},
      {"root volume first", List({Item(TItemKind::Computer, {}), Item(TItemKind::Mount, "/")}),
       List({Item(TItemKind::Computer, {}), mountDisk}), -1},
      {"parent before child", List({Item(TItemKind::Folder, "a")}),
       List({Item(TItemKind::Folder, "a"), Item(TItemKind::Folder, "b")}), -1},
      {"non-ASCII names", List({Item(TItemKind::Folder, "\xC3\xA4pfel")}), List({Item(TItemKind::Folder, "\xC3\x84PFEL")}), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareOrder(desktop.Compare(0, c.A, c.B)), c.Order) << c.Name;
    // Swapping the arguments must turn the sign round; sorting with Compare, as Names does,
    // depends on that.
    EXPECT_EQ(CompareOrder(desktop.Compare(0, c.B, c.A)), -c.Order) << c.Name;
  }
}

TEST_F(ShellNamespace, SpecialFoldersComeFromTheEnvironment) {
  const struct {
    int Csidl;
    QByteArray Path;  // empty: no file-system path; "-": fails
  } cases[] = {
      {CSIDL_DESKTOP, Shell.Root + "/home/Desktop"}, {CSIDL_PERSONAL, Shell.Root + "/home/Documents"},
      {CSIDL_PROFILE, Shell.Root + "/home"},         {CSIDL_SENDTO, Shell.Root + "/app/SendTo"},
      {CSIDL_DRIVES, ""},                             {CSIDL_TEMPLATES, "-"},
      {2 /* programs */, "-"},                        {50, "-"},
  };
  for (const auto& c : cases) {
    TItemIDList list;
    const HRESULT hr = SpecialFolderIdList(c.Csidl, list);
    if (c.Path == "-") {
      EXPECT_TRUE(FAILED(hr)) << c.Csidl;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.Csidl;
    QByteArray path;
    // The result is not checked, because CSIDL_DRIVES gives a valid list without a path; there the
    // fresh path stays empty as the table expects.
    IdListToPath(list, path);
    EXPECT_EQ(path, c.Path) << c.Csidl;
  }
}

TEST_F(ShellNamespace, MountChangesBecomeDeviceEvents) {
  // The spy records only signals sent after its creation, so it has to exist before the first
  // change.
  QSignalSpy events(&TMountWatcher::Instance(), &TMountWatcher::DeviceChange);
  TFakeShell::MakeDir(Shell.Root + "/card");
  Shell.Env->MountList.push_back({Shell.Root + "/card", QStringLiteral("Card"), TDriveType::Removable, false});
  // Editing the list announces nothing by itself; this call makes the watcher notice. Two events
  // in all show that each call reports just what changed since the one before.
  Shell.MountsChanged();
  // Index 2 relies on the order root, disk, usb; the card was added behind them.
  Shell.Env->MountList.erase(Shell.Env->MountList.begin() + 2);  // the usb stick goes
  Shell.MountsChanged();
  ASSERT_EQ(events.count(), 2);
  EXPECT_EQ(events[0][0].toUInt(), DBT_DEVICEARRIVAL);
  EXPECT_EQ(events[0][1].toByteArray(), Shell.Root + "/card");
  EXPECT_EQ(events[1][0].toUInt(), DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(events[1][1].toByteArray(), Shell.Root + "/usb");
  // A path below a mount point finds that volume, even though "x" was never created.
  EXPECT_EQ(MountOf(Shell.Root + "/card/x").Label, QStringLiteral("Card"));
}

}  // namespace
