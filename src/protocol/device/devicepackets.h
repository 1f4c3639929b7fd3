#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

#include "protocol/base/packstream.h"

namespace tavrino {

enum TSwitchScreenState : uint8_t { ssNone, ssOn, ssOff, ssTimingOn, ssTimingOff };
enum TLightScreenStyle : uint8_t { lsFixLight, lsByTime, lsAutoFit };
enum TProgramStyle : uint8_t { psCustom, psAll, psInsert, psWarn };
enum TScreenColorStyle : uint8_t { csSingle, csDouble, csMutilple };
enum TPoleKind : uint8_t { pkLow, pkHigh };
enum TScanType : uint8_t {
  st00, st80, st81, st82, st41, st42, st43, st44, st45,
  st46, st47, st48, st10, st11, st85, st86, st4A, st4B
};

// Byte the card knows a scan type by, and back (nullopt for a byte the card never sends).
uint8_t ScanTypeByte(TScanType Value);
std::optional<TScanType> ScanTypeFromByte(uint8_t Value);

// 0x52: screen on, off, or on and off at times of day.
class TSwitchScreenStream : public TPackStream {
 public:
  TSwitchScreenState SwitchState = ssNone;
  QTime TimeOn{0, 0}, TimeOff{0, 0};

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void ParseReply(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x49: brightness, fixed, by time of day (four periods) or automatic; levels 0 to 15.
class TLightScreenStream : public TPackStream {
 public:
  TLightScreenStyle LightStyle = lsFixLight;
  uint8_t LightValue = 0;

  QTime Time1() const { return FTimes[0]; }
  QTime Time2() const { return FTimes[1]; }
  QTime Time3() const { return FTimes[2]; }
  QTime Time4() const { return FTimes[3]; }
  uint8_t LightValue1() const { return FValues[0]; }
  uint8_t LightValue2() const { return FValues[1]; }
  uint8_t LightValue3() const { return FValues[2]; }
  uint8_t LightValue4() const { return FValues[3]; }
  void SetTimeLight1(const QTime& ATime, uint8_t ALightValue) { SetTimeLight(0, ATime, ALightValue); }
  void SetTimeLight2(const QTime& ATime, uint8_t ALightValue) { SetTimeLight(1, ATime, ALightValue); }
  void SetTimeLight3(const QTime& ATime, uint8_t ALightValue) { SetTimeLight(2, ATime, ALightValue); }
  void SetTimeLight4(const QTime& ATime, uint8_t ALightValue) { SetTimeLight(3, ATime, ALightValue); }

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void ParseReply(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  void SetTimeLight(int i, const QTime& t, uint8_t v) {
    FTimes[i] = t;
    FValues[i] = v;
  }
  std::array<QTime, 4> FTimes{QTime(0, 0), QTime(0, 0), QTime(0, 0), QTime(0, 0)};
  std::array<uint8_t, 4> FValues{};
};

// 0x45 without a body: clears the screen (deletes every program).
class TClearScreenStream : public TPackStream {
 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x54: sets the card clock.
class TSetTimeStream : public TPackStream {
 public:
  QDateTime Time{QDate(1899, 12, 30), QTime(0, 0)};

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void ParseReply(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x45: deletes listed programs (numbers above 5), all programs, or the inserted or warning program.
class TDeleteProgramStream : public TPackStream {
 public:
  TProgramStyle ProgramStyle = psCustom;
  QStringList ProgramList;  // program numbers as decimal text

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x50: the screen's hardware parameters; the reply carries the card's own.
class TScreenParamStream : public TPackStream {
 public:
  int Width = 0, Height = 0;  // dots
  TScreenColorStyle ColorStyle = csSingle;
  TPoleKind DataKind = pkLow, OEKind = pkLow;
  TScanType ScanType = st00;
  uint8_t Language = 0;
  int RGBType = 0, DeviceId = 0;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void ParseReply(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x5A: the card's version bytes, as hex text.
class TDeviceVersionStream : public TPackStream {
 public:
  TDeviceVersionStream() { SetWaiteTimeEx(0); }
  const QString& Version() const { return FVersion; }

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void ParseReply(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  QString FVersion;
};

// Whether a card whose version reply is Version (hex bytes parted by blanks) takes run-length coded
// pictures: a numeric reply says so in bit 0 of its fifth byte. A reply that does not say so (a text
// reply, a short or unread one) means plain pictures, which every card takes.
bool VersionAcceptsCodedContent(const QString& Version);

// 0x36: the card's IP address ("a.b.c.d") and MAC address ("xx-xx-xx-xx-xx-xx").
class TSetIPStream : public TPackStream {
 public:
  QString IP, Mac;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x5B: WiFi mode, network name, password, address and port; texts go one byte per character.
class TSetWifiStream : public TPackStream {
 public:
  int Mode = 0;
  QString SSID, PW, IP;
  int Port = 9090;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
};

// 0x30: switches the card to another program.
class TSwitchPage : public TPackStream {
 public:
  int ProgramId = 5;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x4B: ends a program transfer; the card does not answer it.
class TProgramEndStream : public TPackStream {
 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

}  // namespace tavrino
