#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "platform/graphics/font.h"
#include "platform/base/freenode.h"

namespace tavrino {

enum class TAreaKind {
  akSubtitle,      // 字幕
  akText,          // 文本
  akClock,         // 时钟
  akVirtualClock,  // 模拟时钟
  akBackClock,     // 倒计时
  akCount,         // 计时文本
  akWeather,       // 温湿度
  akPicture,       // 图片
  akGif,           // 动画
  akAnimateWord,   // 炫酷字
  akVoice,         // 语音
};
inline constexpr int kAreaKindCount = 11;

QString AreaNodeName(TAreaKind kind);
// Element names are compared ignoring case; nothing for a name of no area kind.
std::optional<TAreaKind> AreaKindOf(const QString& nodeName);
// The language text a new area's name starts with ("系统参数/字幕" ...).
QString AreaBaseName(TAreaKind kind);

namespace dockey {
inline const QString Left = QStringLiteral("起点X");
inline const QString Top = QStringLiteral("起点Y");
inline const QString AnimateStyle = QStringLiteral("动画方式");
inline const QString AnimateSpeed = QStringLiteral("移动速度");
inline const QString StaySeconds = QStringLiteral("停留时间");
inline const QString Width = QStringLiteral("区域宽度");
inline const QString Height = QStringLiteral("区域高度");
inline const QString SingleLine = QStringLiteral("单行显示");

inline const QString Content = QStringLiteral("内容");  // child element, and the text kinds' attribute
inline const QString ShowStream = QStringLiteral("ShowStream");
inline const QString ShowPic = QStringLiteral("ShowPic");
inline const QString ShowGif = QStringLiteral("ShowGif");
inline const QString WordGifShow = QStringLiteral("WordGifShow");
inline const QString Background = QStringLiteral("背景");
inline const QString BackKind = QStringLiteral("类型");
inline const QString Threshold = QStringLiteral("阙值");
inline const QString ThresholdG = QStringLiteral("阙值G");
inline const QString ThresholdB = QStringLiteral("阙值B");

inline const QString Angle = QStringLiteral("角度");
inline const QString LineInfo = QStringLiteral("行信息");
inline const QString HeadTailGap = QStringLiteral("首尾间隔");
inline const QString Continuous = QStringLiteral("连续移动");
inline const QString ControlWidth = QStringLiteral("控件宽");
inline const QString ControlHeight = QStringLiteral("控件高");
inline const QString Vertical = QStringLiteral("水平转垂直");
inline const QString RVESave = QStringLiteral("RVE保存");

inline const QString RealLeft = QStringLiteral("REAL起点X");
inline const QString RealTop = QStringLiteral("REAL起点Y");
inline const QString RealWidth = QStringLiteral("REAL区域宽度");
inline const QString RealHeight = QStringLiteral("REAL区域高度");
inline const QString FontSize = QStringLiteral("字体大小");
inline const QString FontSizeIndex = QStringLiteral("字体大小INDEX");
inline const QString FontColorIndex = QStringLiteral("字体颜色INDEX");
inline const QString FontColor = QStringLiteral("字体颜色");
inline const QString Font = QStringLiteral("字体");

inline const QString TimeFormatIndex = QStringLiteral("时间格式化INDEX");
inline const QString DateFormat = QStringLiteral("日期格式");
inline const QString TimeFormat = QStringLiteral("时间格式");
inline const QString WeekFormat = QStringLiteral("星期格式");
inline const QString DisplayFormat = QStringLiteral("时间格式化");
inline const QString DateEnabled = QStringLiteral("日期启用");
inline const QString TimeEnabled = QStringLiteral("时间启用");
inline const QString WeekEnabled = QStringLiteral("星期启用");
inline const QString DateColor = QStringLiteral("日期颜色");
inline const QString TimeColor = QStringLiteral("时间颜色");
inline const QString WeekColor = QStringLiteral("星期颜色");
inline const QString YearEnabled = QStringLiteral("年启用");
inline const QString MonthEnabled = QStringLiteral("月启用");
inline const QString DayEnabled = QStringLiteral("日启用");
inline const QString HourEnabled = QStringLiteral("时启用");
inline const QString MinuteEnabled = QStringLiteral("分启用");
inline const QString SecondEnabled = QStringLiteral("秒启用");
inline const QString ExtraText = QStringLiteral("附加文字");

inline const QString Format = QStringLiteral("格式化");
inline const QString FormatIndex = QStringLiteral("格式化INDEX");
inline const QString TargetTime = QStringLiteral("目标时间");
inline const QString FrontText = QStringLiteral("前附加文字");
inline const QString BehindText = QStringLiteral("后附加文字");
inline const QString CountDown = QStringLiteral("倒计时");

inline const QString WordMode = QStringLiteral("字模式");

inline const QString SyncSpeak = QStringLiteral("是否同步播报");
inline const QString Speaker = QStringLiteral("发音人");
inline const QString SpeakSpeed = QStringLiteral("语速");
inline const QString SpeakCount = QStringLiteral("播报次数");
inline const QString PromptTone = QStringLiteral("提示音");
}  // namespace dockey

// Attributes every area has, in the order they are written.
struct TAreaCommon {
  QString ID;
  QString Name;
  int Left = 0, Top = 0;
  int AnimateStyle = 1;  // entry effect number, -1 none, 0..45
  int AnimateSpeed = 10;
  int StaySeconds = 3;
  int Width = 64, Height = 16;
  int BorderColor = 0;   // TLEDBorderColor
  int BorderDirect = 2;  // TLEDBorderDirect
  int BorderStyle = 0;   // TLEDBorderStyle
  int BorderSize = 0;    // 0 when missing
  QString BorderCustom;
  bool SingleLine = false;  // read leniently: missing or not Boolean is false
  bool operator==(const TAreaCommon&) const = default;
};

// "背景": kind -1 none, 3 custom GIF, else list position - 1; Picture is picture data.
struct TAreaBackground {
  int Kind = -1;  // a text that is no integer reads as -1
  int Threshold = 187, ThresholdG = 255, ThresholdB = 255;
  int StaySeconds = 10;
  QString Picture;
  bool operator==(const TAreaBackground&) const = default;
};

struct TSubtitleProps {
  int Angle = 0;
  QString LineInfo;
  int HeadTailGap = 0;
  bool Continuous = false;  // lenient
  std::optional<int> ControlWidth, ControlHeight;
  std::optional<bool> Vertical, RVESave;  // lenient when present
  bool operator==(const TSubtitleProps&) const = default;
};

struct TTextProps {
  int RealLeft = 0, RealTop = 0, RealWidth = 120, RealHeight = 30;
  int FontSize = 16;  // pixels
  int FontSizeIndex = 0;
  int FontColorIndex = 0;
  TColor FontColor = 255;
  QString Text;
  QString FontName = QStringLiteral("宋体");  // a font name only; "宋体" when missing
  bool operator==(const TTextProps&) const = default;
};

struct TClockProps {
  int TimeFormatIndex = 2;
  TFont Font;
  QString DateFormat, TimeFormat, WeekFormat;
  QString DisplayFormat;
  bool DateEnabled = true, TimeEnabled = true, WeekEnabled = true;
  TColor DateColor = 255, TimeColor = 255, WeekColor = 255;
  bool YearEnabled = true, MonthEnabled = true, DayEnabled = true;
  bool HourEnabled = true, MinuteEnabled = true, SecondEnabled = true;
  QString ExtraText;
  bool operator==(const TClockProps&) const = default;
};

struct TVirtualClockProps {
  int FontColorIndex = 0;
  TColor FontColor = 255;
  bool operator==(const TVirtualClockProps&) const = default;
};

struct TBackClockProps {
  QString DisplayFormat;
  QString Format;
  int FormatIndex = 0;
  TFont Font;
  QDateTime TargetTime;  // written as a date alone at midnight
  QString ExtraText;
  bool operator==(const TBackClockProps&) const = default;
};

struct TCountProps {
  QString Format = QStringLiteral("ddddDhhHmmM");
  int FormatIndex = 0;
  QDateTime TargetTime;
  QString FrontText, BehindText;
  int CountDown = 1;  // 1 counts down to the target, 0 up from it
  int FontSize = 16;
  int FontSizeIndex = 0;
  int FontColorIndex = 0;
  TColor FontColor = 255;
  QString FontName = QStringLiteral("宋体");
  QString Text;
  bool operator==(const TCountProps&) const = default;
};

struct TWeatherProps {
  QString ExtraText;
  TFont Font;
  QString Format;
  int FormatIndex = 0;
  QString DisplayFormat;
  bool operator==(const TWeatherProps&) const = default;
};

struct TPictureProps {
  int Threshold = 128, ThresholdG = 128, ThresholdB = 128;
  bool operator==(const TPictureProps&) const = default;
};
struct TGifProps : TPictureProps {
  bool operator==(const TGifProps&) const = default;
};

struct TAnimateWordProps {
  int Threshold = 187, ThresholdG = 187, ThresholdB = 187;
  int WordMode = 0;
  bool operator==(const TAnimateWordProps&) const = default;
};

struct TVoiceProps {
  int FontSize = 12;
  int FontSizeIndex = 0;
  TColor FontColor = 255;
  int FontColorIndex = 0;
  QString Text;
  bool SyncSpeak = false;
  int Speaker = 0;
  int SpeakSpeed = 1;
  int SpeakCount = 1;
  int PromptTone = 0;
  bool operator==(const TVoiceProps&) const = default;
};

// One alternative per kind, in the order of TAreaKind.
using TAreaProps = std::variant<TSubtitleProps, TTextProps, TClockProps, TVirtualClockProps, TBackClockProps, TCountProps,
                                TWeatherProps, TPictureProps, TGifProps, TAnimateWordProps, TVoiceProps>;

// One area element: its attributes, its content texts and its background.
struct TAreaNode {
  TAreaCommon Common;
  TAreaProps Props;
  std::optional<int> MaxSize;
  QString Content;  // text of the child "内容": packed rich text or picture data (Base64), or empty
  QString Preview;  // text of "ShowStream", "ShowPic", "ShowGif" or "WordGifShow"
  TAreaBackground Background;

  TAreaKind Kind() const { return static_cast<TAreaKind>(Props.index()); }
  bool operator==(const TAreaNode&) const = default;
};

// The preview child of a kind ("ShowStream", "ShowPic", "ShowGif", "WordGifShow"), empty for none.
QString AreaPreviewName(TAreaKind kind);

// Writes the attributes and children; a fresh element gets them in the order a new area has them.
void WriteArea(const IFreeNode& element, const TAreaNode& area);
// Fails with the XML layer's message for a missing required attribute and with the conversion's
// message for an integer that is no number. Content and preview stay as stored (see the decoders).
TAreaNode ReadArea(const IFreeNode& element);
// Appends the area under its program element.
IFreeNode AddArea(const IFreeNode& program, const TAreaNode& area);

// What a new area's defaults depend on besides its kind.
struct TNewAreaContext {
  QDateTime Now;               // count-text target, countdown's month end
  QString FontName;            // the data module's default font name (text and count text)
  bool IsFontSize = true;      // [Setting] IsFontSize: clock fonts "宋体" rather than "Tahoma"
  int ScreenColorIndex = 0;    // the screen's "屏幕颜色INDEX"; -1 when it is no integer
  int TextSizeIndex = 0;       // position of "16" in the text-size list
  int VoiceSizeIndex = 0;      // the text-size list's selected position
  QString CountFormat = QStringLiteral("ddddDhhHmmM");  // current text of the count-format list
  QString CountText;           // the count text the element shows
  QByteArray CoolWordRVF;      // the cool-word editor's document (unpacked)

  // The clock, the data module's font name and ini, and the colour type of the program's screen.
  static TNewAreaContext Current(const IFreeNode& program = {});
};

// A new area of a kind with its defaults; an empty id gets a new identity.
TAreaNode NewArea(TAreaKind kind, const QString& id, const QString& name, const TNewAreaContext& context);
// NewArea written under the program.
IFreeNode AddNewArea(const IFreeNode& program, TAreaKind kind, const QString& id, const QString& name,
                     const TNewAreaContext& context);

// Decoded content. Failures name the area and the child; the document itself stays as it is.
TDocPicture ReadAreaPicture(const IFreeNode& element, const QString& childName);
QByteArray ReadAreaRichText(const IFreeNode& element);  // unpacked document of "内容"
void WriteAreaPicture(const IFreeNode& element, const QString& childName, const TDocPicture& picture);
void WriteAreaRichText(const IFreeNode& element, const QByteArray& rvf);

// What the area pages let an area's numbers be; a screen file is read by the same.
inline constexpr int kMinAnimateSpeed = 1, kMaxAnimateSpeed = 15;
inline constexpr int kMaxStaySeconds = 9999;
inline constexpr int kMaxAnimateStyle = 45;  // entry effects -1 (none) to 45
inline constexpr int kMaxThreshold = 255;

// The thresholds that reduce an area's picture, GIF or background to the screen's colours: red always,
// green on a screen of two or three colours, blue on one of three (colour type 1 to 3). Those of colours the
// screen does not have are neither read nor written, so a screen whose colours changed keeps what its areas
// stored for the old ones.
struct TThresholds {
  int R = 187, G = 255, B = 255;
};
bool ScreenKeepsThreshold(const QString& key, int colorType);
// The thresholds of the screen's colours as Read(key, kept value) gives them; the others stay as in Kept.
TThresholds ReadAreaThresholds(int colorType, TThresholds Kept,
                               const std::function<int(const QString& key, int kept)>& Read);
inline constexpr int kMaxHeadTailGap = 100;  // percent of the area's room
inline constexpr int kMaxSpeakSpeed = 9, kMaxSpeakCount = 15;
inline constexpr int kMinBackgroundDelay = 1, kMaxBackgroundDelay = 15;

// A screen, program or area of a loaded screen whose stored data could not be read whole, or whose values
// its dialogs would not take.
struct TDamagedArea {
  enum TOwner { doArea, doScreen, doProgram };
  QString Name;    // as the tree shows it
  QString Reason;  // the first damaged part of its stored data and why; empty when the data reads
  std::vector<TValueProblem> Values;
  TOwner Owner = doArea;
  QString Program;  // an area's program, as the tree shows it
};
// Reads every stored picture and rich text of every area of a loaded screen. Data that cannot be read
// at all is taken out of the document, so that no page or preview meets it again; data cut short but
// readable in part stays. The screen's, each program's and each area's numbers and Booleans are checked
// as their dialogs and pages take them: one that does not read, or that lies outside what its dialog
// allows, is replaced by the value the dialog would take, so that every page opens. Thresholds of a
// colour the screen does not have are never read and stay as they are. Each screen, program or area with
// such data or values is named once; the rest of it stays as read.
std::vector<TDamagedArea> CheckScreenAreas(const IFreeNode& root);

}  // namespace tavrino
