/*
 * Turns the settings in a screen's document node into command streams and sends them through the
 * connection manager's SendStream. The file export reuses the same functions: WriteUDiskFrames
 * points the manager's ToStream at a device, sends the chosen settings and then the prepared
 * programs, and resets the manager on the way out. SaveToUDisk wraps that in a folder check and a
 * file writer, whose Commit comes after the last frame. Timed brightness and timed power can put a
 * clock frame ahead of their own.
 */
#include "protocol/send/udiskexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "platform/base/safefile.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/device/devicepackets.h"
#include "protocol/content/itemsettings.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/base/protocolerror.h"
#include "protocol/send/sendprogram.h"

namespace tavrino {

namespace {

QTime TimeOf(const IFreeNode& ANode, const QString& AName) {
  return StrToTimeByFormat(ANode->GetAttribute(AName), QStringLiteral("H:mm:ss"));
}

}  // namespace

// The struct's own initial values go in as the fallback of each read, so the defaults live in
// TWifiSettings alone. Without a data module they come back unchanged.
TWifiSettings WifiSettingsFromIni() {
  TWifiSettings w;
  TDMServices* dm = TDMServices::Instance();
  if (!dm) return w;
  const QString s = QStringLiteral("Setting");
  IniFile& ini = dm->Ini();
  w.Mode = ini.ReadInteger(s, QStringLiteral("WifiMode"), w.Mode);
  w.SSID = ini.ReadString(s, QStringLiteral("WifiSSID"), w.SSID);
  w.PW = ini.ReadString(s, QStringLiteral("WifiPw"), w.PW);
  w.IP = ini.ReadString(s, QStringLiteral("WifiIp"), w.IP);
  w.Port = ini.ReadInteger(s, QStringLiteral("WifiPort"), w.Port);
  return w;
}

void SendScreenParamCommand(TLEDScreenMgr& LED, const IFreeNode& ANode) {
  TScreenParamStream f;
  FillScreenParamFromXML(f, ANode);
  LED.SendStream(&f);
}

void SendLightCommand(TLEDScreenMgr& LED, const IFreeNode& ANode, bool AWithClock, const QDateTime& ANow) {
  TLightScreenStream f;
  f.SetReplyRead(rrSet);
  switch (ScreenBrightnessMode(ANode)) {
    case TBrightnessMode::bmFixed: {
      // The same range as the brightness command over a link: a file and a group of cards take no
      // level the card cannot show, nor one cut down to a byte.
      const int level = NodeInt(ANode, dockey::FixLight);
      // The check must come before the cast below: as a byte, 256 would turn into 0 and 271 into
      // 15, and both would pass for valid levels.
      if (level < 0 || level > 15) throw EProtocolError(LangText(QStringLiteral("提示框/亮度范围")));
      f.LightStyle = lsFixLight;
      f.LightValue = uint8_t(level);
      break;
    }
    case TBrightnessMode::bmAutoFit: f.LightStyle = lsAutoFit; break;
    case TBrightnessMode::bmByTime: {
      f.LightStyle = lsByTime;
      const auto p = LightSchedule(ANode);
      f.SetTimeLight1(p[0].Start, p[0].Level);
      f.SetTimeLight2(p[1].Start, p[1].Level);
      f.SetTimeLight3(p[2].Start, p[2].Level);
      f.SetTimeLight4(p[3].Start, p[3].Level);
      break;
    }
  }
  // Sent after the switch, so a level that is refused or a schedule that does not read throws
  // before the clock frame goes out. Fixed and automatic brightness do not depend on the time and
  // send no clock.
  if (AWithClock && f.LightStyle == lsByTime) SendTimeCommand(LED, ANow);
  LED.SendStream(&f);
}

std::array<TLightPeriod, 4> LightSchedule(const IFreeNode& AScreen) {
  std::array<TLightPeriod, 4> periods;
  for (int n = 1; n <= 4; ++n) {
    TLightPeriod& p = periods[size_t(n - 1)];
    // The start time is read for an unused period too, so its attribute has to be readable even
    // when the flag is off. Attribute names count from 1, the array from 0.
    p.Start = TimeOf(AScreen, dockey::LightTime(n));
    // The card reads a period's use from its level alone; the pages show it by the flag.
    if (NodeBool(AScreen, dockey::LightUse(n))) p.Level = uint8_t(NodeInt(AScreen, dockey::LightLevel(n)));
  }
  return periods;
}

void SendTimeCommand(TLEDScreenMgr& LED, const QDateTime& ANow) {
  TSetTimeStream f;
  f.Time = ANow;
  LED.SendStream(&f);
}

// With the timer off, the two time attributes are not read and the stream keeps its own initial
// times. Unlike the brightness command, this one sends the clock frame whenever AWithClock is set,
// in both states.
void SendSwitchScreenCommand(TLEDScreenMgr& LED, const IFreeNode& ANode, bool AWithClock, const QDateTime& ANow) {
  TSwitchScreenStream f;
  if (TextToBool(ANode->GetAttribute(dockey::AutoPower))) {
    f.SwitchState = ssTimingOn;
    f.TimeOn = TimeOf(ANode, dockey::PowerOnTime);
    f.TimeOff = TimeOf(ANode, dockey::PowerOffTime);
  } else {
    f.SwitchState = ssTimingOff;
  }
  if (AWithClock) SendTimeCommand(LED, ANow);
  LED.SendStream(&f);
}

void SendWifiCommand(TLEDScreenMgr& LED, const TWifiSettings& AWifi) {
  TSetWifiStream f;
  f.Mode = AWifi.Mode;
  f.SSID = AWifi.SSID;
  f.PW = AWifi.PW;
  f.IP = AWifi.IP;
  f.Port = AWifi.Port;
  LED.SendStream(&f);
}

void WriteUDiskFrames(TProgramSender& ASender, const IFreeNode& AScreen, QIODevice& ATarget,
                      const TUDiskExportOptions& AOptions) {
  TLEDScreenMgr& LED = ASender.Manager();
  // A destructor does the reset because building or sending can throw. If ToStream stayed set,
  // later commands would go on to a device that may no longer exist.
  struct Reset {
    TProgramSender& S;
    ~Reset() {
      S.Manager().ToStream = nullptr;
      S.FUSBSaving = false;
    }
  } reset{ASender};
  LED.ToStream = &ATarget;
  // The programs are checked and built before the first frame is written: a refused one writes nothing.
  const int type = GetScreenType(AScreen), id = GetScreenID(AScreen);
  // The number comes from the position in the tree, not from the index in this list, so leaving a
  // program out does not renumber the others: positions 0 and 2 give 5 and 7.
  std::vector<TProgramFrames> ready;
  for (const TUDiskProgram& chosen : AOptions.Programs)
    ready.push_back(ASender.PrepareProgram(type, id, chosen.Position + 5, chosen.Program));
  // Without the clock box, timed settings bring their own clock frame: the card needs the time first.
  const bool withClock = !AOptions.TimeSet;
  // The order of these calls is the order of the frames in the target. When timed brightness and
  // timed power are both chosen without the clock box, the clock is written twice, once before
  // each.
  if (AOptions.ScreenParam) SendScreenParamCommand(LED, AScreen);
  if (AOptions.LightSet) SendLightCommand(LED, AScreen, withClock, ASender.Now());
  if (AOptions.TimeSet) SendTimeCommand(LED, ASender.Now());
  if (AOptions.StateSet) SendSwitchScreenCommand(LED, AScreen, withClock, ASender.Now());
  if (AOptions.SetWifi) SendWifiCommand(LED, AOptions.Wifi);
  if (AOptions.ClearScreen) LED.ClearScreen();
  for (TProgramFrames& frames : ready) {
    // Raised after the settings frames, just before a program goes out; Reset lowers it when the
    // function ends.
    ASender.FUSBSaving = true;
    ASender.SendPrepared(frames);
  }
}

QString SaveToUDisk(TProgramSender& ASender, const IFreeNode& AScreen, const QString& AFolder,
                    const TUDiskExportOptions& AOptions) {
  if (AFolder.isEmpty() || !QFileInfo(AFolder).isDir()) return {};
  const QString path = QDir(AFolder).filePath(QString::fromLatin1(kUDiskFileName));
  // An exception from the frames leaves the function before Commit, so a path is returned only for
  // a file that was written to its end and committed.
  TSafeFileWriter file(path);
  WriteUDiskFrames(ASender, AScreen, file, AOptions);
  // The system's reason alone would not say which file, nor what became of it.
  if (!file.Commit())
    throw EProtocolError(LangText(QStringLiteral("保存到U盘界面/写入失败"), {AppFolders::ToNativeSeparators(path), file.ErrorText()}));
  return path;
}

}  // namespace tavrino
