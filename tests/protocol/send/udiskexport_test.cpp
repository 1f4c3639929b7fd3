// The settings-command builders and the USB-disk file.
#include "protocol/send/udiskexport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "../connection/mgrtestsupport.h"
#include "cardside/cardside.h"
#include "ledscreen/document/screendoc.h"
#include "platform/system/dmservices.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/base/protocolerror.h"
#include "protocol/send/sendprogram.h"
#include "sendtestsupport.h"
#include "testsupport.h"

using namespace tavrino;
using test::CommandOf;
using test::ToHex;

namespace {

// Each test builds a three-program screen, runs the export into a memory buffer, a folder or a
// device that fills up, and reads the result back as frames to compare command bytes, program
// numbers or exact hex. The fixture ties one sender to one manager and pins the sender's clock to
// this moment, so frames that carry the time have known bytes. An export borrows state from both
// objects, so several tests check afterwards that ToStream is null and FUSBSaving is false, after
// failures as well as successes.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));

// A screen with every root attribute, brightness by the given word, timed power on, three programs.
IFreeNode UsbScreen(const QString& lightMode) {
  IFreeNode root = CreateScreenDocument();
  TScreenProps props;
  props.DeviceNO = 3;
  props.ScreenColorIndex = 1;
  props.ScreenWidth = 256;
  props.ScreenHeight = 64;
  props.LightMode = lightMode;
  props.AutoPower = true;
  props.PowerOnTime = QTime(6, 30);
  props.PowerOffTime = QTime(22, 0);
  // Gives four enabled points four hours apart: 6:00 at level 3, 10:00 at 4, 14:00 at 5 and 18:00
  // at 6.
  for (int n = 0; n < 4; ++n) props.LightPoints[size_t(n)] = {true, QTime(6 + 4 * n, 0), 3 + n};
  WriteScreenProps(root, props);
  // The tests pick these programs by child index 0 to 2 and pass the same index as the position.
  for (int i = 0; i < 3; ++i) test::FullProgram(root);
  return root;
}

std::vector<int> Commands(const std::vector<QByteArray>& frames) {
  std::vector<int> commands;
  for (const QByteArray& f : frames) commands.push_back(CommandOf(f));
  return commands;
}

// Takes the first Limit bytes, then fails every write.
class TFullDisk : public QIODevice {
 public:
  explicit TFullDisk(qint64 limit) : FLimit(limit) { open(QIODevice::WriteOnly); }
  QByteArray Written;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    // A write that would pass the limit is refused whole, never cut short, so Written holds only
    // complete writes. The whole-frame check in the full-disk test depends on this.
    if (Written.size() + size > FLimit) return -1;
    Written.append(data, size);
    return size;
  }

 private:
  qint64 FLimit;
};

}  // namespace

// Member order matters: sender is constructed from mgr, so mgr must be declared before it.
class UDiskExport : public ::testing::Test {
 protected:
  UDiskExport() { sender.Now = [] { return kNow; }; }
  // Returns the export split into frames. If the export throws, the ToStream check here is
  // skipped, so tests that expect an error and care about that state check it themselves.
  std::vector<QByteArray> Write(const IFreeNode& screen, const TUDiskExportOptions& options) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteUDiskFrames(sender, screen, buffer, options);
    EXPECT_EQ(mgr.ToStream, nullptr);
    return test::FramesOf(buffer.data());
  }
  TDMServices dm{test::TempRoot() + QStringLiteral("/udisk.ini")};
  TLEDScreenMgr mgr;
  TProgramSender sender{mgr};
};

TEST_F(UDiskExport, SettingsFramesInTheirFixedOrder) {
  TUDiskExportOptions clearOnly;
  // ScreenParam and ClearScreen are on by default and the other settings off, so turning this one
  // off leaves a single 0x45 frame.
  clearOnly.ScreenParam = false;
  const auto cleared = Write(UsbScreen(dockey::LightByTime), clearOnly);
  ASSERT_EQ(cleared.size(), 1u);
  // The frame is 18 bytes long, hence 12 in the fourth byte. FD 00 is the sum of all bytes before
  // it, low byte first: A5 + 12 + 01 + 45 = FD.
  EXPECT_EQ(ToHex(cleared[0]), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE");

  // A clock frame, 0x54, comes before 0x52 in every row, even where TimeSet is off. Ticking the
  // clock in the second row does not add another one.
  const struct {
    const char* name;
    QString light;
    bool screenParam, timeSet;
    std::vector<int> commands;
  } cases[] = {
      {"by time, clock unticked", dockey::LightByTime, true, false, {0x50, 0x54, 0x49, 0x54, 0x52}},
      {"by time, clock ticked", dockey::LightByTime, false, true, {0x49, 0x54, 0x52}},
      {"fixed", dockey::LightFix, false, false, {0x49, 0x54, 0x52}},
      {"automatic", dockey::LightAuto, false, false, {0x49, 0x54, 0x52}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TUDiskExportOptions o;
    o.ScreenParam = c.screenParam;
    o.LightSet = o.StateSet = true;
    o.TimeSet = c.timeSet;
    o.ClearScreen = false;
    const auto frames = Write(UsbScreen(c.light), o);
    EXPECT_EQ(Commands(frames), c.commands);
    for (const QByteArray& f : frames) {
      // The data starts at byte 15, right after the command. The year is sent as an offset from
      // 2000, so 2024 becomes 24, or hex 18, and the rest of kNow follows as plain binary values.
      if (CommandOf(f) == 0x54) { EXPECT_EQ(ToHex(f.mid(15, 6)), "18 05 06 07 08 09"); }
    }
  }

  TUDiskExportOptions wifi;
  wifi.ScreenParam = wifi.ClearScreen = false;
  wifi.SetWifi = true;
  wifi.Wifi = {0, QStringLiteral("AB"), QString(), QStringLiteral("1.2.3.4"), 9090};
  const auto frames = Write(UsbScreen(dockey::LightFix), wifi);
  ASSERT_EQ(frames.size(), 1u);
  // The text fields are joined by commas, so the empty password shows as two 2C in a row. Port
  // 9090 is hex 2382 and goes low byte first as 82 23. The sum before the final AE is hex 0422,
  // also low byte first.
  EXPECT_EQ(ToHex(frames[0]), "A5 00 00 21 00 00 00 00 00 00 00 00 01 00 5B 00 41 42 2C 2C 31 2E 32 2E 33 2E 34 2C "
                              "82 23 22 04 AE");
}

TEST_F(UDiskExport, ChosenProgramsNumberedByTheirPlaceWithoutEndFrames) {
  IFreeNode screen = UsbScreen(dockey::LightFix);
  TUDiskExportOptions o;
  o.ScreenParam = o.ClearScreen = false;
  // The second value of each pair is the program's position, from which its number on the card
  // follows: position 0 gives 5 and position 1 gives 6.
  o.Programs = {{screen->ChildNodes(0), 0}, {screen->ChildNodes(1), 1}};
  const auto frames = Write(screen, o);
  std::vector<int> programs;
  for (const QByteArray& f : frames) {
    // An end frame, 0x4B, must not appear anywhere in the export.
    EXPECT_NE(CommandOf(f), 0x4B);
    if (const auto p = cardside::ReadProgramFrame(f)) programs.push_back(p->ProgramID);
  }
  EXPECT_EQ(programs, (std::vector<int>{5, 6}));
  EXPECT_FALSE(sender.FUSBSaving);

  // The third program alone keeps its position's number.
  o.Programs = {{screen->ChildNodes(2), 2}};
  programs.clear();
  for (const QByteArray& f : Write(screen, o))
    if (const auto p = cardside::ReadProgramFrame(f)) programs.push_back(p->ProgramID);
  EXPECT_EQ(programs, (std::vector<int>{7}));
}

TEST_F(UDiskExport, TheFileIsMadeAnewAndAFailedWriteReachesTheCaller) {
  const QString folder = test::TempRoot() + QStringLiteral("/udisk");
  // Removes what an earlier run left, so the first save really meets a missing folder. The save
  // returns an empty path then and does not create the folder.
  QDir(folder).removeRecursively();
  IFreeNode screen = UsbScreen(dockey::LightFix);
  TUDiskExportOptions all;
  all.Programs = {{screen->ChildNodes(0), 0}};
  EXPECT_EQ(SaveToUDisk(sender, screen, folder, all), QString());  // no such folder: nothing written
  QDir().mkpath(folder);
  const QString path = SaveToUDisk(sender, screen, folder, all);
  EXPECT_EQ(path, folder + QStringLiteral("/QVLED.UD"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const qint64 longer = file.size();
  file.close();
  TUDiskExportOptions clearOnly;
  clearOnly.ScreenParam = false;
  // The second export is much shorter than the first. Were the file overwritten without being
  // truncated, the tail of the old one would remain and both checks below would fail.
  SaveToUDisk(sender, screen, folder, clearOnly);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_LT(file.size(), longer);
  EXPECT_EQ(ToHex(file.readAll()), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE");

  // The disk fills up inside the program: what went before stays, and the manager writes to the card again.
  TFullDisk disk(200);
  QString error;
  try {
    WriteUDiskFrames(sender, screen, disk, all);
  } catch (const Exception& e) {
    error = e.Message();
  }
  // If nothing were thrown, error would stay empty and this comparison would fail.
  EXPECT_EQ(error, LangText(QStringLiteral("提示框/未知错误")));
  const auto kept = test::FramesOf(disk.Written);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(CommandOf(kept[0]), 0x50);
  EXPECT_EQ(CommandOf(kept[1]), 0x45);
  // FramesOf stops at an incomplete frame and drops it silently, so the sizes are added up to
  // prove that no partial frame trails the last whole one.
  qsizetype whole = 0;
  for (const QByteArray& f : kept) whole += f.size();
  EXPECT_EQ(whole, disk.Written.size());  // whole frames only
  EXPECT_EQ(mgr.ToStream, nullptr);
  EXPECT_FALSE(sender.FUSBSaving);
}

// A chosen program the card would refuse writes nothing at all, not the settings and programs before it,
// and the file already on the disk stays as it was.
TEST_F(UDiskExport, ARefusedProgramWritesNothing) {
  const QString folder = test::TempRoot() + QStringLiteral("/udiskrefused");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  IFreeNode screen = UsbScreen(dockey::LightFix);
  TUDiskExportOptions all;
  all.LightSet = all.TimeSet = all.StateSet = true;
  // The acceptable program comes first and the one spoiled below second, so an export that checked
  // each program only when reaching it would already have written frames.
  all.Programs = {{screen->ChildNodes(0), 0}, {screen->ChildNodes(1), 1}};
  const QString path = SaveToUDisk(sender, screen, folder, all);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  // Only the screen changes after the good export; the end date is the same day as kNow.
  screen->ChildNodes(1)->SetAttribute(dockey::EnablePlayTime, QStringLiteral("True"));
  screen->ChildNodes(1)->SetAttribute(dockey::ToDate, QStringLiteral("2024-05-06"));
  const QString refused = QStringLiteral("节目1:") + LangText(QStringLiteral("主界面元素/节目播放时间无效"));
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  EXPECT_EQ(test::ErrorOf([&] { WriteUDiskFrames(sender, screen, buffer, all); }), refused);
  EXPECT_EQ(buffer.data().size(), 0);
  // The same refusal through the file path must come before the old file is opened for writing,
  // since opening would truncate it.
  EXPECT_EQ(test::ErrorOf([&] { SaveToUDisk(sender, screen, folder, all); }), refused);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(mgr.ToStream, nullptr);
  EXPECT_FALSE(sender.FUSBSaving);
}

// A fixed level that the card cannot show, or that a byte would cut down to another one, is refused
// by the builder the export and the group command share, as the brightness command over a link is.
TEST_F(UDiskExport, AFixedBrightnessOutsideTheCardsRangeIsRefused) {
  IFreeNode screen = UsbScreen(dockey::LightFix);
  TUDiskExportOptions light;
  light.ScreenParam = false;
  light.ClearScreen = false;
  light.LightSet = true;
  light.TimeSet = true;
  // 16 is one above the highest level. 271 is hex 10F, whose low byte is 15, so a plain cast to a
  // byte would pass it off as a valid level; -1 would become 255.
  for (const char* level : {"16", "271", "-1"}) {
    SCOPED_TRACE(level);
    screen->SetAttribute(dockey::FixLight, QLatin1String(level));
    QString error;
    try {
      Write(screen, light);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, LangText(QStringLiteral("提示框/亮度范围")));
  }
  screen->SetAttribute(dockey::FixLight, QStringLiteral("15"));
  const auto frames = Write(screen, light);
  ASSERT_EQ(frames.size(), 2u);
  // 15 is the upper bound and is still accepted. The brightness frame precedes the clock frame and
  // carries the level in byte 16, the second data byte.
  EXPECT_EQ(uint8_t(frames[0].at(16)), 15);
}

TEST(UDiskWifi, SettingsComeFromTheIniWithTheirDefaults) {
  const QString ini = test::TempRoot() + QStringLiteral("/udiskwifi.ini");
  // Values stored by an earlier run would hide the defaults, so the ini must be gone before the
  // services open it.
  QFile::remove(ini);
  TDMServices dm(ini);
  const TWifiSettings defaults = WifiSettingsFromIni();
  EXPECT_EQ(defaults.Mode, 0);
  EXPECT_EQ(defaults.SSID, QStringLiteral("QUVAN_LED"));
  EXPECT_EQ(defaults.PW, QStringLiteral("73915046"));
  EXPECT_EQ(defaults.IP, QStringLiteral("192.168.5.1"));
  EXPECT_EQ(defaults.Port, 9090);
  // Written through the live services object, so the second read must see the new values without
  // the services being created again.
  dm.Ini().WriteInteger(QStringLiteral("Setting"), QStringLiteral("WifiMode"), 1);
  dm.Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("WifiSSID"), QStringLiteral("shop"));
  dm.Ini().WriteInteger(QStringLiteral("Setting"), QStringLiteral("WifiPort"), 8080);
  const TWifiSettings stored = WifiSettingsFromIni();
  EXPECT_EQ(stored.Mode, 1);
  EXPECT_EQ(stored.SSID, QStringLiteral("shop"));
  EXPECT_EQ(stored.Port, 8080);
}
