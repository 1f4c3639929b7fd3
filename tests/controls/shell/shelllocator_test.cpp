/*
 * Exercises the shell locator against a fake folder tree: when it reports a change, how a special
 * folder and an item list displace each other, and which bytes it writes and reads. The fixture
 * counts notifications from one shared locator, so the tests compare that running count before and
 * after each step. Locators created inside a test have no handler and leave the count alone. The
 * byte tests go from exact records, through malformed ones with fixed expectations, to randomly
 * damaged ones that must survive a round trip.
 */
#include <gtest/gtest.h>

#include <random>

#include "controls/shell/shelllocator.h"
#include "fakeshell.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

class ShellLocator : public ::testing::Test {
 protected:
  // Both directories must exist before a test turns their paths into item lists.
  ShellLocator() {
    Locator.OnChange = [this](TRzShellLocator* sender) {
      EXPECT_EQ(sender, &Locator);
      ++Changes;
    };
    TFakeShell::MakeDir(Shell.Root + "/disk/a");
    TFakeShell::MakeDir(Shell.Root + "/disk/b");
  }
  // Each call resolves the path afresh, so two calls give separate lists that can only match by
  // content. A failed conversion is recorded but doesn't stop the test.
  PItemIDList Path(const char* relative) {
    PItemIDList list;
    EXPECT_EQ(PathToPidl(QString::fromUtf8(Shell.Root + relative), list), S_OK);
    return list;
  }
  // Declared ahead of the locator so that it is constructed first and destroyed last.
  TFakeShell Shell;
  TRzShellLocator Locator;
  int Changes = 0;
};

TEST_F(ShellLocator, ChangesAreAnnouncedOnlyWhenThePlaceChanges) {
  EXPECT_EQ(Locator.CSIDL(), csidlNone);
  EXPECT_FALSE(Locator.HasData());
  Locator.SetIdList(Path("/disk/a"));
  EXPECT_EQ(Changes, 1);
  Locator.SetIdList(Path("/disk/a"));  // the same place, another copy
  EXPECT_EQ(Changes, 1);
  Locator.SetIdList(Path("/disk/b"));
  EXPECT_EQ(Changes, 2);
  // Setting an empty list leaves the locator with none, which counts as a change once; repeating
  // it does not.
  Locator.SetIdList(PItemIDList::Empty());
  EXPECT_EQ(Changes, 3);
  EXPECT_TRUE(Locator.IdList().IsNone());
  Locator.SetIdList(PItemIDList::Empty());
  EXPECT_EQ(Changes, 3);

  Locator.SetCSIDL(csidlPersonal);
  EXPECT_EQ(Changes, 4);
  EXPECT_EQ(Locator.PathName(), QString::fromUtf8(Shell.Root + "/home/Documents"));
  Locator.SetCSIDL(csidlPersonal);
  EXPECT_EQ(Changes, 4);
  EXPECT_EQ(Locator.IdList(), Path("/home/Documents"));  // resolved again
  // This folder has an item list but no file system path, so an empty path name doesn't mean that
  // nothing is selected.
  Locator.SetCSIDL(csidlDrives);
  EXPECT_TRUE(Locator.PathName().isEmpty());
  EXPECT_FALSE(Locator.IdList().IsNone());
  Locator.SetPathName(QString::fromUtf8(Shell.Root + "/disk/a"));
  EXPECT_EQ(Locator.CSIDL(), csidlNone);
  EXPECT_EQ(Locator.IdList(), Path("/disk/a"));

  TRzShellLocator other;
  other.SetIdList(Path("/disk/a"));
  const int before = Changes;
  Locator.Assign(&Locator);
  Locator.Assign(&other);
  EXPECT_EQ(Changes, before);
  other.SetCSIDL(csidlPersonal);
  Locator.Assign(&other);
  EXPECT_EQ(Changes, before + 1);
  EXPECT_EQ(Locator.CSIDL(), csidlPersonal);
  // Clearing looks at the resolved list, not at the folder id. The IdList() call below resolves
  // the folder, which is why the next identical Assign does count.
  Locator.Assign(nullptr);  // nothing resolved yet: nothing to clear
  EXPECT_EQ(Changes, before + 1);
  EXPECT_FALSE(Locator.IdList().IsNone());
  Locator.Assign(nullptr);  // the resolved list is cleared
  EXPECT_EQ(Changes, before + 2);
  EXPECT_EQ(Locator.CSIDL(), csidlNone);
  Locator.Assign(nullptr);
  EXPECT_EQ(Changes, before + 2);
}

TEST_F(ShellLocator, PidlRecordBytes) {
  Locator.SetIdList(Path("/disk/a"));
  const PItemIDList list = Locator.IdList();
  QByteArray expected = test::FromHex("00");
  const uint32_t l = uint32_t(list.Size());
  // The length is four bytes, lowest first: 300 would be 2C 01 00 00.
  expected.append(char(l & 0xFF)).append(char((l >> 8) & 0xFF)).append(char(l >> 16)).append(char(l >> 24));
  expected.append(list.Bytes());
  EXPECT_EQ(Locator.WriteData(), expected);
  TRzShellLocator back;
  back.ReadData(expected);
  EXPECT_EQ(back.IdList(), list);

  Locator.SetCSIDL(csidlDrives);
  EXPECT_EQ(test::ToHex(Locator.WriteData()), QStringLiteral("01 11"));
  const int changes = Changes;
  // A nonzero first byte means one folder id byte follows; zero means a four-byte length and then
  // the list. In the count chain row the length is 4, but the first item claims 9 bytes.
  const struct {
    const char* Name;
    const char* Hex;
    TRzShellLocator_Which Which;
    TCSIDL Csidl;
    bool HasList;
  } cases[] = {
      {"special folder, any nonzero byte", "07 05", useCSIDL, csidlPersonal, false},
      {"special folder above the last", "01 33", useCSIDL, csidlNone, false},
      {"length 0 is the desktop", "00 00 00 00 00", useCSIDL, csidlDesktop, false},
      {"terminator only", "00 02 00 00 00 00 00", usePidl, csidlNone, true},
      {"length beyond the data", "00 FF 00 00 00 00 00", usePidl, csidlNone, false},
      {"huge length", "00 FF FF FF FF 00 00", usePidl, csidlNone, false},
      {"count chain past its length", "00 04 00 00 00 09 00 00 00", usePidl, csidlNone, false},
      {"no terminator", "00 03 00 00 00 03 00 01", usePidl, csidlNone, false},
      {"cut short", "00 02", usePidl, csidlNone, false},
      {"nothing", "", usePidl, csidlNone, false},
  };
  for (const auto& c : cases) {
    TRzShellLocator locator;
    locator.ReadData(test::FromHex(c.Hex));
    EXPECT_EQ(locator.Which(), c.Which) << c.Name;
    EXPECT_EQ(locator.CSIDL(), c.Csidl) << c.Name;
    // HasList is compared only for list records; in the special folder rows it is just a filler.
    if (c.Which == usePidl) {
      EXPECT_EQ(!locator.IdList().IsNone(), c.HasList) << c.Name;
    }
  }
  Locator.ReadData(test::FromHex("00 00 00 00 00"));
  EXPECT_EQ(Changes, changes);  // reading announces nothing
  EXPECT_EQ(Locator.IdList(), PItemIDList::Empty());
}

TEST_F(ShellLocator, MalformedRecordsNeverCrash) {
  // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
  std::mt19937 random(20261212);
  const QByteArray valid = [&] {
    TRzShellLocator l;
    l.SetIdList(Path("/disk/a"));
    return l.WriteData();
  }();
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes = valid;
    // Flip, cut or extend the valid record.
    switch (random() % 3) {
      case 0: bytes[random() % bytes.size()] = char(random()); break;
      case 1: bytes.truncate(int(random() % bytes.size())); break;
      default: bytes.append(char(random())); break;
    }
    // Truncation can leave nothing, hence the emptiness check. Zeroing the first byte sends some
    // records whose kind byte was flipped back through the list parser.
    if (!bytes.isEmpty() && random() % 4 == 0) bytes[0] = 0;
    TRzShellLocator locator;
    locator.ReadData(bytes);
    // Whatever was read and is stored at all can be written and read back the same.
    if (locator.HasData()) {
      TRzShellLocator again;
      again.ReadData(locator.WriteData());
      EXPECT_EQ(again.WriteData(), locator.WriteData());
    }
    // The result is ignored: the call only has to return for whatever was read.
    locator.PathName();
  }
}

}  // namespace
