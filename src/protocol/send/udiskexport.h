#pragma once
// Settings commands built from a screen document, and the file a card without a live link reads its
// programs and settings from: every frame the connection manager would send, unescaped, one after
// another.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/freenode.h"

class QIODevice;

namespace tavrino {

class TLEDScreenMgr;
class TProgramSender;

inline constexpr const char* kUDiskFileName = "QVLED.UD";

// The card's WiFi parameters as the communication settings keep them in [Setting].
struct TWifiSettings {
  int Mode = 0;  // 0 AP, 1 STA
  QString SSID = QStringLiteral("QUVAN_LED");
  QString PW = QStringLiteral("73915046");
  QString IP = QStringLiteral("192.168.5.1");
  int Port = 9090;
};
// The [Setting] Wifi keys of the current data module's ini; the defaults without one.
TWifiSettings WifiSettingsFromIni();

// Each sends one frame through LED (with a clock frame first where said) and fails on a missing
// attribute, a value that does not read or a failed send.
// The screen's hardware parameters as a set command; a screen without "语言" sends language 0 and
// gains "语言" = "0".
void SendScreenParamCommand(TLEDScreenMgr& LED, const IFreeNode& ANode);
// Brightness by "屏幕参数": fixed, automatic, or four periods of the day (after a clock frame when
// AWithClock is set); any other word is the fixed level, as the screen page shows it.
void SendLightCommand(TLEDScreenMgr& LED, const IFreeNode& ANode, bool AWithClock, const QDateTime& ANow);
void SendTimeCommand(TLEDScreenMgr& LED, const QDateTime& ANow);
// One period of the brightness schedule as the card takes it.
struct TLightPeriod {
  QTime Start;
  uint8_t Level = 255;
};
// The four periods of the screen's brightness schedule: each start time "屏幕参数_自定义_时间N", and its
// level "屏幕参数_自定义_亮度N", or 255 (unused) when "屏幕参数_自定义_启用N" does not say it is in use,
// whatever level it keeps. Every road that sends the schedule takes it from here.
std::array<TLightPeriod, 4> LightSchedule(const IFreeNode& AScreen);
// Timed power on and off by "定时开关机", after a clock frame when AWithClock is set.
void SendSwitchScreenCommand(TLEDScreenMgr& LED, const IFreeNode& ANode, bool AWithClock, const QDateTime& ANow);
void SendWifiCommand(TLEDScreenMgr& LED, const TWifiSettings& AWifi);

// A program to write: its document node, and its place among the screen's programs in the tree, which
// numbers it on the card.
struct TUDiskProgram {
  IFreeNode Program;
  int Position = 0;
};

struct TUDiskExportOptions {
  bool ScreenParam = true;
  bool LightSet = false;
  bool StateSet = false;
  bool TimeSet = false;
  bool ClearScreen = true;
  bool SetWifi = false;
  TWifiSettings Wifi;
  // The chosen programs in tree order.
  std::vector<TUDiskProgram> Programs;
};

// Writes the chosen frames into ATarget in the card's fixed order: screen parameters, brightness,
// clock, timed power, WiFi, clear screen, then every chosen program without end frames. Afterwards,
// also after a failure, the manager writes to the card again and the sender's USB flag is clear; the
// target keeps what was written.
void WriteUDiskFrames(TProgramSender& ASender, const IFreeNode& AScreen, QIODevice& ATarget,
                      const TUDiskExportOptions& AOptions);
// The same into AFolder + "/QVLED.UD", created anew. Returns the file's path; empty when the folder
// does not exist (nothing is written). A file that cannot be created fails with the file's error.
QString SaveToUDisk(TProgramSender& ASender, const IFreeNode& AScreen, const QString& AFolder,
                    const TUDiskExportOptions& AOptions);

}  // namespace tavrino
