#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

#include "ledscreen/document/docvalues.h"
#include "platform/base/freenode.h"

namespace tavrino {

// Element and attribute names of a screen document. The texts are stored in every ".led" file.
namespace dockey {
inline const QString Screen = QStringLiteral("显示屏");
inline const QString Program = QStringLiteral("节目");

inline const QString ID = QStringLiteral("编号");
inline const QString Name = QStringLiteral("名称");
inline const QString MaxSize = QStringLiteral("MaxSize");

// screen root
inline const QString DeviceNO = QStringLiteral("设备编号");
inline const QString DeviceName = QStringLiteral("设备名称");
inline const QString Address = QStringLiteral("安装地址");
inline const QString ScreenColor = QStringLiteral("屏幕颜色");
inline const QString ScreenColorIndex = QStringLiteral("屏幕颜色INDEX");
inline const QString UnitBoardKind = QStringLiteral("单元板类型");
inline const QString UnitBoardValue = QStringLiteral("单元板取值");
inline const QString ScreenWidth = QStringLiteral("屏宽点数");
inline const QString ScreenHeight = QStringLiteral("屏高点数");
inline const QString DataPole = QStringLiteral("数据极性");
inline const QString OEPole = QStringLiteral("OE极性");
inline const QString ScanType = QStringLiteral("扫描类型");
inline const QString DataPoleIndex = QStringLiteral("数据极性INDEX");
inline const QString OEPoleIndex = QStringLiteral("OE极性INDEX");
inline const QString RGBTypeIndex = QStringLiteral("RGB类型INDEX");
inline const QString ScanTypeIndex = QStringLiteral("扫描类型INDEX");
inline const QString LightMode = QStringLiteral("屏幕参数");
inline const QString FixLight = QStringLiteral("屏幕参数_默认亮度");
QString LightUse(int n);    // "屏幕参数_自定义_启用n", n = 1..4
QString LightTime(int n);   // "屏幕参数_自定义_时间n"
QString LightLevel(int n);  // "屏幕参数_自定义_亮度n"
inline const QString AutoPower = QStringLiteral("定时开关机");
inline const QString PowerOnTime = QStringLiteral("定时开关机_开机时间");
inline const QString PowerOffTime = QStringLiteral("定时开关机_关机时间");
inline const QString ZoomStep = QStringLiteral("显示等级");
inline const QString Magnify = QStringLiteral("放大倍数");
inline const QString CardLanguage = QStringLiteral("语言");

// brightness modes, compared ignoring case
inline const QString LightFix = QStringLiteral("默认");
inline const QString LightAuto = QStringLiteral("自动调节");
inline const QString LightByTime = QStringLiteral("自定义");

// program
inline const QString PlayMode = QStringLiteral("播放方式");
inline const QString PlayModeValue = QStringLiteral("播放方式值");
inline const QString IsInsert = QStringLiteral("是否插播");
inline const QString BorderStyle = QStringLiteral("边框_类型");
inline const QString BorderSize = QStringLiteral("边框_尺码");
inline const QString BorderCustom = QStringLiteral("边框_自定义");
inline const QString BorderDirect = QStringLiteral("边框_方向");
inline const QString BorderColor = QStringLiteral("边框_颜色");
inline const QString FromDate = QStringLiteral("播放时间_起始日期");
inline const QString ToDate = QStringLiteral("播放时间_截至日期");
inline const QString Weeks = QStringLiteral("播放时间_星期");
inline const QString Periods = QStringLiteral("播放时段");
inline const QString EnablePlayTime = QStringLiteral("启用播放时间");
}  // namespace dockey

// ---- screen root ----

struct TLightPoint {
  bool Use = false;
  QTime Time{0, 0};
  int Level = 255;
  bool operator==(const TLightPoint&) const = default;
};

// The attributes of the root "显示屏". Initial values are those of the default screen, apart from the
// texts that come from the language document (DefaultScreenProps fills them).
struct TScreenProps {
  QString ID;  // empty: the attribute is absent
  int DeviceNO = 1;
  QString DeviceName;
  QString Address;
  QString ScreenColor;
  int ScreenColorIndex = 0;  // TScreenColorStyle: 0 single, 1 dual, 2 three colours
  QString UnitBoardKind;
  int UnitBoardValue = 0;
  int ScreenWidth = 32;
  int ScreenHeight = 16;
  QString DataPole, OEPole, ScanType;
  int DataPoleIndex = 0;
  int OEPoleIndex = 1;
  int RGBTypeIndex = 0;
  int ScanTypeIndex = 4;
  QString LightMode = dockey::LightFix;
  int FixLight = 15;
  std::array<TLightPoint, 4> LightPoints{};
  bool AutoPower = false;
  QTime PowerOnTime{0, 0};
  QTime PowerOffTime{0, 0};
  int ZoomStep = 1;
  int Magnify = 3;
  int CardLanguage = 0;
  bool operator==(const TScreenProps&) const = default;
};

// The default screen made at start-up when there is no screen file: 32 by 16 dots, single colour,
// with the names of the current language; "语言" is 0 only for the Chinese language file.
TScreenProps DefaultScreenProps(bool chineseLanguage);
// A new screen from the parameter dialog: the dialog's values (its card language included), then the
// fixed brightness and power defaults (custom time points 06:30, 10:30, 12:30 and 17:30) and a zoom
// step by height.
void ApplyNewScreenDefaults(TScreenProps& props);

IFreeNode CreateScreenDocument();

// What the screen dialogs and the screen page let a screen's numbers be; a screen file is read by the same.
inline constexpr int kMaxScreenSideDots = 9000;
inline constexpr int kMaxScreenDots = 524288;  // width times height: the most dots a card drives
inline constexpr int kMaxLightLevel = 15;
inline constexpr int kScanTypeCount = 18;  // "扫描类型INDEX" 0 to 17
// What the program page lets a program's play count or seconds be.
inline constexpr int kMaxPlayModeValue = 1000;

// A value of a read screen file that its dialog would not take, and the value the dialog would take in its
// place, which the document now holds.
struct TValueProblem {
  enum TRule {
    vrNotANumber,
    vrNotABoolean,
    vrOutside,    // outside Min to Max
    vrTooManyDots,  // the screen's width times its height is above Max
    vrMissing,      // not there at all
  };
  TRule Rule = vrNotANumber;
  QString Key, Text, StandIn;
  int Min = 0, Max = 0;
  bool operator==(const TValueProblem&) const = default;
};
// The name a document key goes by in the interface's language (the key itself where the language has none).
QString FieldName(const QString& key);
// The screen's and a program's own values checked as their dialogs take them.
std::vector<TValueProblem> CheckScreenValues(const IFreeNode& root);
std::vector<TValueProblem> CheckProgramValues(const IFreeNode& program);
// Writes every root attribute in the order the screen commands write them.
void WriteScreenProps(const IFreeNode& root, const TScreenProps& props);
// Required attributes fail as the XML layer does; "编号", "显示等级", "RGB类型INDEX", "语言" and the
// informational texts may be missing.
TScreenProps ReadScreenProps(const IFreeNode& root);
// A root with the default screen's attributes.
IFreeNode CreateDefaultScreen(bool chineseLanguage);


// Loads a ".led" file: a root without "编号" gets a new "P" identity, one without "显示等级" gets "1".
IFreeNode LoadScreenDocument(const QString& fileName);
// The same from the file's bytes; name stands for the file in error messages.
IFreeNode LoadScreenDocumentBytes(const QByteArray& bytes, const QString& name = {});
// The screen's identity; a new "P" identity is added when the root has none.
QString EnsureScreenID(const IFreeNode& root);

// The mode the screen's brightness goes by, from the word of "屏幕参数" compared ignoring case. A word of
// none of the three (a file made by hand or in another language) is the fixed level: the screen page and
// the brightness dialog show it so, and every road to the card sends it so, not as the frame's level 0.
enum class TBrightnessMode { bmFixed, bmAutoFit, bmByTime };
TBrightnessMode ScreenBrightnessMode(const IFreeNode& root);

// "屏幕颜色INDEX" + 1 (1 single, 2 dual, 3 three colours); 255 when it is no integer.
int ScreenTypeOf(const IFreeNode& root);

// "名称" of the entry at a position of a list of the language document; empty when there is none.
QString LanguageListName(const QString& path, int index);

// ---- programs ----

// The attributes of a program "节目", with the values a new program gets.
struct TProgramProps {
  QString ID;
  QString Name;
  int PlayMode = 0;  // TPlayMode: 0 by count, 1 by seconds
  int PlayModeValue = 1;
  bool IsInsert = false;
  int BorderStyle = 0;
  int BorderSize = 0;
  QString BorderCustom;
  int BorderDirect = 2;
  int BorderColor = 0;
  QDate FromDate{2000, 1, 1};
  QDate ToDate{2179, 6, 5};
  QString Weeks = QStringLiteral("11111111");  // see WeekTextToDays
  QString Periods;                             // see ParsePeriodList
  bool EnablePlayTime = false;
  std::optional<int> MaxSize;
  bool operator==(const TProgramProps&) const = default;
};

void WriteProgramProps(const IFreeNode& program, const TProgramProps& props);
TProgramProps ReadProgramProps(const IFreeNode& program);
// Appends a program with the defaults; an empty id gets a new identity, an empty name the lowest free
// "节目" + n of the screen.
IFreeNode AddProgram(const IFreeNode& root, QString id = {}, QString name = {});

// base + the smallest n from 1 that no child's "名称" holds (ignoring case).
QString MakeUniqueName(const IFreeNode& parent, const QString& baseName);
// The child whose "编号" equals the id, ignoring case; empty when there is none.
IFreeNode FindChildByID(const IFreeNode& parent, const QString& id);
// A screen's programs, or a program's areas, as the project tree holds them: the element children in
// order. Text a file holds between them is neither, and takes no program number or area block.
std::vector<IFreeNode> ChildElements(const IFreeNode& parent);

}  // namespace tavrino
