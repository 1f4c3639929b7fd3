/*
 * Turns the areas of a screen document into typed values and back, builds new areas with their
 * starting values, and finds damaged ones. One table gives each kind its element name and preview
 * child, and one set of field visits serves reading, writing and checking, so the visitor passed
 * in decides which way the values flow. A new area goes from NewArea through AddArea to WriteArea;
 * ReadArea takes the opposite path. Pictures and rich text stay encoded text in a TAreaNode and
 * are decoded by separate functions. CheckScreenAreas walks screen, programs and areas in turn,
 * and it changes the document when a child cannot be decoded.
 */
#include "ledscreen/document/screendoc_areas.h"

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_fields.h"
#include "platform/system/dmservices.h"

namespace tavrino {

using docfields::TDateTimeForm;
using docfields::TFieldReader;
using docfields::TFieldVisitor;
using docfields::TFieldWriter;
using docfields::TMissing;

namespace {

// What differs between kinds apart from their attributes. SingleLineForm is handed to the visitor
// for reading, writing and checking alike, while SingleLine is just the value that NewArea starts
// with.
struct TKindInfo {
  const char16_t* NodeName;
  const char16_t* Preview;  // preview child, nullptr for none
  TBoolForm SingleLineForm;  // the form of "单行显示" in a new area
  bool SingleLine;
};

// The rows must stand in the order of TAreaKind: Info uses the kind as an index and AreaKindOf
// turns the index of a matching row back into a kind. A row out of place would give an area the
// name and preview of another kind.
const TKindInfo kKinds[kAreaKindCount] = {
    {u"字幕", u"ShowStream", TBoolForm::bfLowerCase, false},
    {u"文本", nullptr, TBoolForm::bfTrueFalse, false},
    {u"时钟", nullptr, TBoolForm::bfNumber, false},
    {u"模拟时钟", nullptr, TBoolForm::bfTrueFalse, true},
    {u"倒计时", nullptr, TBoolForm::bfNumber, false},
    {u"计时文本", nullptr, TBoolForm::bfNumber, false},
    {u"温湿度", nullptr, TBoolForm::bfNumber, false},
    {u"图片", u"ShowPic", TBoolForm::bfTrueFalse, false},
    {u"动画", u"ShowGif", TBoolForm::bfTrueFalse, false},
    {u"炫酷字", u"WordGifShow", TBoolForm::bfTrueFalse, false},
    {u"语音", nullptr, TBoolForm::bfTrueFalse, false},
};

// There is no range check, so the kind must be one of the enumerators.
const TKindInfo& Info(TAreaKind kind) { return kKinds[static_cast<int>(kind)]; }

// Takes the values by mutable reference because a reader fills them while a writer takes them out.
// A field added here is therefore read, written and checked at once. The form of the single line
// flag is a parameter because it varies by kind.
void VisitCommon(TAreaCommon& c, TBoolForm singleLineForm, TFieldVisitor& v) {
  v.Text(dockey::ID, c.ID);
  v.Text(dockey::Name, c.Name);
  v.Int(dockey::Left, c.Left);
  v.Int(dockey::Top, c.Top);
  v.Int(dockey::AnimateStyle, c.AnimateStyle);
  v.Int(dockey::AnimateSpeed, c.AnimateSpeed);
  v.Int(dockey::StaySeconds, c.StaySeconds);
  v.Int(dockey::Width, c.Width);
  v.Int(dockey::Height, c.Height);
  v.Int(dockey::BorderColor, c.BorderColor);
  v.Int(dockey::BorderDirect, c.BorderDirect);
  v.Int(dockey::BorderStyle, c.BorderStyle);
  v.Int(dockey::BorderSize, c.BorderSize, TMissing::Keep);
  v.Text(dockey::BorderCustom, c.BorderCustom);
  v.Bool(dockey::SingleLine, c.SingleLine, singleLineForm, true);
}

// Pictures, cool words and backgrounds share the three colour thresholds.
template <class TProps>
void VisitThresholds(TProps& p, TFieldVisitor& v) {
  v.Int(dockey::Threshold, p.Threshold);
  v.Int(dockey::ThresholdG, p.ThresholdG);
  v.Int(dockey::ThresholdB, p.ThresholdB);
}

// Each kind's own attributes, after the common ones.
struct TKindVisitor {
  // Held by reference, so the reader, writer or checker must outlive the std::visit call.
  TFieldVisitor& v;

  void operator()(TSubtitleProps& p) {
    v.Int(dockey::Angle, p.Angle);
    v.Text(dockey::LineInfo, p.LineInfo, TMissing::Keep);
    v.Int(dockey::HeadTailGap, p.HeadTailGap, TMissing::Keep);
    // The boolean forms belong to the single attribute, not to the kind: this one uses
    // bfLowerCase, the two optional ones below bfTrueFalse.
    v.Bool(dockey::Continuous, p.Continuous, TBoolForm::bfLowerCase, true);
    v.OptInt(dockey::ControlWidth, p.ControlWidth);
    v.OptInt(dockey::ControlHeight, p.ControlHeight);
    v.OptBool(dockey::Vertical, p.Vertical, TBoolForm::bfTrueFalse);
    v.OptBool(dockey::RVESave, p.RVESave, TBoolForm::bfTrueFalse);
  }
  void operator()(TTextProps& p) {
    v.Int(dockey::RealLeft, p.RealLeft, TMissing::Keep);
    v.Int(dockey::RealTop, p.RealTop, TMissing::Keep);
    v.Int(dockey::RealWidth, p.RealWidth, TMissing::Keep);
    v.Int(dockey::RealHeight, p.RealHeight, TMissing::Keep);
    v.Int(dockey::FontSize, p.FontSize);
    v.Int(dockey::FontSizeIndex, p.FontSizeIndex);
    v.Int(dockey::FontColorIndex, p.FontColorIndex);
    v.Int(dockey::FontColor, p.FontColor);
    v.Text(dockey::Content, p.Text);
    // The same key is visited as plain text here and in the count area, but as a whole font in the
    // clock, countdown and weather areas. The two ways are not interchangeable.
    v.Text(dockey::Font, p.FontName, TMissing::Keep);
  }
  void operator()(TClockProps& p) {
    v.Int(dockey::TimeFormatIndex, p.TimeFormatIndex, TMissing::Keep);
    v.Font(dockey::Font, p.Font);
    v.Text(dockey::DateFormat, p.DateFormat);
    v.Text(dockey::TimeFormat, p.TimeFormat);
    v.Text(dockey::WeekFormat, p.WeekFormat);
    v.Text(dockey::DisplayFormat, p.DisplayFormat);
    v.Bool(dockey::DateEnabled, p.DateEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::TimeEnabled, p.TimeEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::WeekEnabled, p.WeekEnabled, TBoolForm::bfTrueFalse);
    v.Int(dockey::DateColor, p.DateColor);
    v.Int(dockey::TimeColor, p.TimeColor);
    v.Int(dockey::WeekColor, p.WeekColor);
    v.Bool(dockey::YearEnabled, p.YearEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::MonthEnabled, p.MonthEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::DayEnabled, p.DayEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::HourEnabled, p.HourEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::MinuteEnabled, p.MinuteEnabled, TBoolForm::bfTrueFalse);
    v.Bool(dockey::SecondEnabled, p.SecondEnabled, TBoolForm::bfTrueFalse);
    v.Text(dockey::ExtraText, p.ExtraText);
  }
  void operator()(TVirtualClockProps& p) {
    v.Int(dockey::FontColorIndex, p.FontColorIndex);
    v.Int(dockey::FontColor, p.FontColor);
  }
  void operator()(TBackClockProps& p) {
    v.Text(dockey::DisplayFormat, p.DisplayFormat);
    v.Text(dockey::Format, p.Format);
    v.Int(dockey::FormatIndex, p.FormatIndex);
    v.Font(dockey::Font, p.Font);
    // This kind passes DateOrDateTime, where the count area passes DateTime for the same key.
    // NewArea gives the countdown a target at midnight and the count area one with a time of day.
    v.DateTime(dockey::TargetTime, p.TargetTime, TDateTimeForm::DateOrDateTime);
    v.Text(dockey::ExtraText, p.ExtraText);
  }
  void operator()(TCountProps& p) {
    v.Text(dockey::Format, p.Format);
    v.Int(dockey::FormatIndex, p.FormatIndex);
    v.DateTime(dockey::TargetTime, p.TargetTime, TDateTimeForm::DateTime);
    v.Text(dockey::FrontText, p.FrontText);
    v.Text(dockey::BehindText, p.BehindText);
    v.Int(dockey::CountDown, p.CountDown);
    v.Int(dockey::FontSize, p.FontSize);
    v.Int(dockey::FontSizeIndex, p.FontSizeIndex);
    v.Int(dockey::FontColorIndex, p.FontColorIndex);
    v.Int(dockey::FontColor, p.FontColor);
    v.Text(dockey::Font, p.FontName, TMissing::Keep);
    v.Text(dockey::Content, p.Text);
  }
  void operator()(TWeatherProps& p) {
    v.Text(dockey::ExtraText, p.ExtraText);
    v.Font(dockey::Font, p.Font);
    v.Text(dockey::Format, p.Format);
    v.Int(dockey::FormatIndex, p.FormatIndex);
    v.Text(dockey::DisplayFormat, p.DisplayFormat);
  }
  // Serves TGifProps too, which has no overload of its own and binds here through its base.
  // Attributes meant for just one of the two would need a separate overload.
  void operator()(TPictureProps& p) { VisitThresholds(p, v); }
  void operator()(TAnimateWordProps& p) {
    VisitThresholds(p, v);
    v.Int(dockey::WordMode, p.WordMode);
  }
  void operator()(TVoiceProps& p) {
    v.Int(dockey::FontSize, p.FontSize);
    v.Int(dockey::FontSizeIndex, p.FontSizeIndex);
    v.Int(dockey::FontColor, p.FontColor);
    v.Int(dockey::FontColorIndex, p.FontColorIndex);
    v.Text(dockey::Content, p.Text);
    v.Bool(dockey::SyncSpeak, p.SyncSpeak, TBoolForm::bfTrueFalse);
    v.Int(dockey::Speaker, p.Speaker);
    v.Int(dockey::SpeakSpeed, p.SpeakSpeed);
    v.Int(dockey::SpeakCount, p.SpeakCount);
    v.Int(dockey::PromptTone, p.PromptTone);
  }
};

// The background's attributes after its kind, which reading takes apart.
void VisitBackgroundValues(TAreaBackground& b, TFieldVisitor& v) {
  VisitThresholds(b, v);
  v.Int(dockey::StaySeconds, b.StaySeconds);
}

// For writing, where the kind is always an integer. ReadArea parses the kind itself and then calls
// VisitBackgroundValues, as CheckAreaValues does without the kind.
void VisitBackground(TAreaBackground& b, TFieldVisitor& v) {
  v.Int(dockey::BackKind, b.Kind);
  VisitBackgroundValues(b, v);
}

// Reusing a child that is there keeps a second write from adding a duplicate, and leaves the child
// in its place among its siblings.
IFreeNode ChildOrAdd(const IFreeNode& element, const QString& name) {
  if (IFreeNode child = element->SelectSingleNode(name)) return child;
  return element->AddChild(name);
}

void SetChildText(const IFreeNode& element, const QString& name, const QString& text) {
  ChildOrAdd(element, name)->SetText(text);
}

// A missing child reads as an empty string, so the caller cannot tell it from a child without
// text.
QString ChildText(const IFreeNode& element, const QString& name) {
  IFreeNode child = element->SelectSingleNode(name);
  return child ? child->Text() : QString();
}

// Names an area in messages, for example "图片 12" for a picture whose ID is 12, or just "图片" when
// it has no ID.
QString AreaLabel(const IFreeNode& element) {
  QString label = element->NodeName();
  if (element->HasAttribute(dockey::ID)) label += u' ' + element->GetAttribute(dockey::ID);
  return label;
}

// The last day of the month the moment falls in.
QDate MonthEnd(const QDate& day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

// Picture thresholds by the screen's colour type: single colour keeps only red, dual red and green.
int PictureThresholdG(int colorIndex) { return colorIndex == 0 ? 255 : 128; }
// An unknown colour type, passed as -1, matches neither test here nor the one for green, so both
// thresholds become 128 as on a full colour screen. Index 1 gives 128 for green and 255 for blue.
int PictureThresholdB(int colorIndex) { return colorIndex == 0 || colorIndex == 1 ? 255 : 128; }

// Choosing the alternative is what later makes std::visit run the right field list, so this must
// happen before an area is read or checked. A value outside the enumeration falls through to the
// variant's first alternative.
TAreaProps EmptyProps(TAreaKind kind) {
  switch (kind) {
    case TAreaKind::akSubtitle: return TSubtitleProps{};
    case TAreaKind::akText: return TTextProps{};
    case TAreaKind::akClock: return TClockProps{};
    case TAreaKind::akVirtualClock: return TVirtualClockProps{};
    case TAreaKind::akBackClock: return TBackClockProps{};
    case TAreaKind::akCount: return TCountProps{};
    case TAreaKind::akWeather: return TWeatherProps{};
    case TAreaKind::akPicture: return TPictureProps{};
    case TAreaKind::akGif: return TGifProps{};
    case TAreaKind::akAnimateWord: return TAnimateWordProps{};
    case TAreaKind::akVoice: return TVoiceProps{};
  }
  return {};
}

}  // namespace

QString AreaNodeName(TAreaKind kind) { return QString::fromUtf16(Info(kind).NodeName); }

// Ignores case. An empty result is a normal answer: CheckScreenAreas uses it to pass over children
// that are no areas, while ReadArea and WriteArea throw on it.
std::optional<TAreaKind> AreaKindOf(const QString& nodeName) {
  for (int i = 0; i < kAreaKindCount; ++i)
    if (nodeName.compare(QString::fromUtf16(kKinds[i].NodeName), Qt::CaseInsensitive) == 0)
      return static_cast<TAreaKind>(i);
  return std::nullopt;
}

// The literals are lookup paths for LangText, so changing their wording breaks the lookup, not
// just the displayed name.
QString AreaBaseName(TAreaKind kind) {
  switch (kind) {
    case TAreaKind::akSubtitle: return LangText(QStringLiteral("系统参数/字幕"));
    case TAreaKind::akText: return LangText(QStringLiteral("系统参数/文本"));
    case TAreaKind::akClock: return LangText(QStringLiteral("系统参数/时钟"));
    case TAreaKind::akVirtualClock: return LangText(QStringLiteral("系统参数/模拟时钟"));
    case TAreaKind::akBackClock: return LangText(QStringLiteral("系统参数/倒计时"));
    case TAreaKind::akCount: return LangText(QStringLiteral("系统参数/计时文本"));
    case TAreaKind::akWeather: return LangText(QStringLiteral("系统参数/温湿度"));
    case TAreaKind::akPicture: return LangText(QStringLiteral("系统参数/图片"));
    case TAreaKind::akGif: return LangText(QStringLiteral("系统参数/动画"));
    case TAreaKind::akAnimateWord: return LangText(QStringLiteral("系统参数/炫酷字"));
    case TAreaKind::akVoice: return LangText(QStringLiteral("系统参数/语音"));
  }
  return {};
}

// Empty for kinds without a preview child. Callers must test for that before they use the result
// as a node name.
QString AreaPreviewName(TAreaKind kind) {
  const char16_t* name = Info(kind).Preview;
  return name ? QString::fromUtf16(name) : QString();
}

void WriteArea(const IFreeNode& element, const TAreaNode& area) {
  const TAreaKind kind = area.Kind();
  // An element name that belongs to no kind gives an empty optional, which also differs from the
  // kind, so it throws as well. The test comes first so that a refused element is left untouched.
  if (AreaKindOf(element->NodeName()) != kind)
    throw EScreenDocError(QStringLiteral("An area of the kind %1 cannot be written into the element %2")
                              .arg(AreaNodeName(kind), element->NodeName()));
  // The visitors take mutable references, which a const area cannot give; the copy lets writing
  // share the field lists with reading.
  TAreaNode copy = area;
  TFieldWriter writer(element);
  VisitCommon(copy.Common, Info(kind).SingleLineForm, writer);
  std::visit(TKindVisitor{writer}, copy.Props);
  writer.OptInt(dockey::MaxSize, copy.MaxSize);

  // A new area's children: 内容, the preview, 背景; the cool word's preview is added after 背景.
  SetChildText(element, dockey::Content, area.Content);
  const QString preview = AreaPreviewName(kind);
  if (kind != TAreaKind::akAnimateWord && !preview.isEmpty()) SetChildText(element, preview, area.Preview);
  IFreeNode background = ChildOrAdd(element, dockey::Background);
  TFieldWriter backWriter(background);
  VisitBackground(copy.Background, backWriter);
  // The picture is the text of the background element itself, beside its attributes, and not a
  // child as the previews are.
  background->SetText(area.Background.Picture);
  if (kind == TAreaKind::akAnimateWord) SetChildText(element, preview, area.Preview);
}

// Throws when the element name is no kind of area. Missing children are no error: content and
// preview come out empty, and without a background element the defaults of TAreaBackground stay.
TAreaNode ReadArea(const IFreeNode& element) {
  const std::optional<TAreaKind> kind = AreaKindOf(element->NodeName());
  if (!kind) throw EScreenDocError(QStringLiteral("%1 is no kind of area").arg(element->NodeName()));
  TAreaNode area;
  // Must come before the visit below, which picks the attributes to read by the alternative held
  // in Props.
  area.Props = EmptyProps(*kind);
  TFieldReader reader(element);
  VisitCommon(area.Common, Info(*kind).SingleLineForm, reader);
  std::visit(TKindVisitor{reader}, area.Props);
  reader.OptInt(dockey::MaxSize, area.MaxSize);

  area.Content = ChildText(element, dockey::Content);
  const QString preview = AreaPreviewName(*kind);
  if (!preview.isEmpty()) area.Preview = ChildText(element, preview);
  if (IFreeNode background = element->SelectSingleNode(dockey::Background)) {
    // The send road takes a kind that is no integer as "none".
    bool ok = false;
    // Blanks around the number are accepted, so " 2 " gives 2. A missing attribute leaves ok
    // false, just as text that is no number does.
    area.Background.Kind = background->HasAttribute(dockey::BackKind)
                               ? background->GetAttribute(dockey::BackKind).trimmed().toInt(&ok)
                               : -1;
    // Needed because toInt returns 0 on failure, which would otherwise pass for a real kind.
    if (!ok) area.Background.Kind = -1;
    TFieldReader backReader(background);
    VisitBackgroundValues(area.Background, backReader);
    area.Background.Picture = background->Text();
  }
  return area;
}

// The element takes its name from the area's own kind, so the kind test in WriteArea holds.
IFreeNode AddArea(const IFreeNode& program, const TAreaNode& area) {
  IFreeNode element = program->AddChild(AreaNodeName(area.Kind()));
  WriteArea(element, area);
  return element;
}

// Collects what NewArea needs from outside, so that NewArea can also be given a context made by
// hand. Without the services the font stays 宋体 and IsFontSize keeps its default; without a program
// the colour index keeps its default too.
TNewAreaContext TNewAreaContext::Current(const IFreeNode& program) {
  TNewAreaContext c;
  c.Now = QDateTime::currentDateTime();
  c.FontName = QStringLiteral("宋体");
  if (TDMServices* dm = TDMServices::Instance()) {
    if (!dm->FFontName.isEmpty()) c.FontName = dm->FFontName;
    c.IsFontSize = dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("IsFontSize"), true);
  }
  if (program) {
    IFreeNode root = program->Parent();
    // The index counts from 0 while ScreenTypeOf counts from 1, so type 3 becomes index 2. The
    // order of the tests matters: the attribute is asked for only on a root that exists and is
    // valid. -1 means the type is unknown.
    c.ScreenColorIndex = root && root->IsValid() && root->HasAttribute(dockey::ScreenColorIndex)
                             ? ScreenTypeOf(root) - 1
                             : -1;
  }
  return c;
}

// Builds the area in memory without touching a document; AddNewArea is the variant that also
// stores it. Props decides the kind of the result, so each case has to assign it.
TAreaNode NewArea(TAreaKind kind, const QString& id, const QString& name, const TNewAreaContext& context) {
  TAreaNode area;
  area.Common.ID = id.isEmpty() ? NewNodeID() : id;
  area.Common.Name = name;
  area.Common.SingleLine = Info(kind).SingleLine;
  // A context without a valid time falls back to the clock. One moment is taken for the whole
  // call, so date and time parts cannot come from two different readings.
  const QDateTime now = context.Now.isValid() ? context.Now : QDateTime::currentDateTime();
  const QString clockFontName = context.IsFontSize ? QStringLiteral("宋体") : QStringLiteral("Tahoma");
  // Shared by the clock, countdown and weather areas, which differ in size alone: 8, 12 and 8.
  // Their font name follows IsFontSize and not context.FontName, which goes to the text and count
  // areas.
  auto clockFont = [&](int size) {
    TFont font;
    font.Name = clockFontName;
    font.Size = size;
    font.Color = 255;
    font.Charset = DEFAULT_CHARSET;
    font.Style = 0;
    return font;
  };
  switch (kind) {
    case TAreaKind::akSubtitle:
      area.Props = TSubtitleProps{};
      break;
    case TAreaKind::akText: {
      TTextProps p;
      p.FontSizeIndex = context.TextSizeIndex;
      p.Text = name;
      p.FontName = context.FontName;
      area.Props = p;
      break;
    }
    case TAreaKind::akClock: {
      TClockProps p;
      p.Font = clockFont(8);
      p.DateFormat = LanguageListName(QStringLiteral("配置参数/日期格式化"), 0);
      p.TimeFormat = LanguageListName(QStringLiteral("配置参数/时间格式化"), 0);
      p.WeekFormat = LanguageListName(QStringLiteral("配置参数/星期格式化"), 0);
      // Joins entry 0 of each of the three format lists in the order date, week, time, with one
      // space between them.
      p.DisplayFormat = p.DateFormat + u' ' + p.WeekFormat + u' ' + p.TimeFormat;
      area.Props = p;
      break;
    }
    case TAreaKind::akVirtualClock:
      area.Props = TVirtualClockProps{};
      break;
    case TAreaKind::akBackClock: {
      TBackClockProps p;
      const QString monthEnd = LangText(QStringLiteral("主界面元素/离月末"));
      const QString days = LangText(QStringLiteral("主界面元素/天"));
      // The placeholder is stored as it stands and not filled in here. In printf notation it pads
      // to four digits, so 12 days would show as 0012. Format is the same text without the leading
      // label, which is also kept apart in ExtraText.
      p.DisplayFormat = monthEnd + QStringLiteral("%0.4d") + days;
      p.Format = QStringLiteral("%0.4d") + days;
      p.Font = clockFont(12);
      // Midnight at the start of the month's last day: any moment in February of a leap year gives
      // 29 February, 00:00. On the last day itself the target therefore already lies in the past
      // or is just reached.
      p.TargetTime = QDateTime(MonthEnd(now.date()), QTime(0, 0));
      p.ExtraText = monthEnd;
      area.Props = p;
      break;
    }
    case TAreaKind::akCount: {
      TCountProps p;
      p.Format = context.CountFormat;
      // Rebuilding the time from its parts drops the milliseconds, so 14:05:09.730 becomes
      // 14:05:09.
      p.TargetTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
      p.FontSizeIndex = context.TextSizeIndex;
      p.FontName = context.FontName;
      p.Text = context.CountText;
      area.Props = p;
      break;
    }
    case TAreaKind::akWeather: {
      TWeatherProps p;
      const QString temperature = LangText(QStringLiteral("播放项初始化/温度"));
      const QString humidity = LangText(QStringLiteral("播放项初始化/湿度"));
      p.Font = clockFont(8);
      p.Format = temperature + QStringLiteral(" TT℃") + humidity + QStringLiteral(" ZZ%");
      // Differs from Format only by the line break after the temperature, which puts the humidity
      // on a second line.
      p.DisplayFormat = temperature + QStringLiteral(" TT℃\r\n") + humidity + QStringLiteral(" ZZ%");
      area.Props = p;
      break;
    }
    case TAreaKind::akPicture:
    case TAreaKind::akGif: {
      TPictureProps p;
      p.ThresholdG = PictureThresholdG(context.ScreenColorIndex);
      p.ThresholdB = PictureThresholdB(context.ScreenColorIndex);
      if (kind == TAreaKind::akPicture)
        area.Props = p;
      else
        area.Props = TGifProps{p};
      break;
    }
    case TAreaKind::akAnimateWord:
      area.Props = TAnimateWordProps{};
      // The rich text goes into Content in its encoded form, because WriteArea stores that string
      // unchanged.
      area.Content = RVFToBase64(context.CoolWordRVF);
      break;
    case TAreaKind::akVoice: {
      TVoiceProps p;
      p.FontSizeIndex = context.VoiceSizeIndex;
      p.Text = name;
      area.Props = p;
      break;
    }
  }
  return area;
}

IFreeNode AddNewArea(const IFreeNode& program, TAreaKind kind, const QString& id, const QString& name,
                     const TNewAreaContext& context) {
  return AddArea(program, NewArea(kind, id, name, context));
}

// A missing child gives an empty picture, while text that cannot be decoded throws. The error is
// rethrown with the place in front, such as "图片 12/内容: ", since the decoder does not know which
// area it works for.
TDocPicture ReadAreaPicture(const IFreeNode& element, const QString& childName) {
  IFreeNode child = element->SelectSingleNode(childName);
  if (!child) return {};
  try {
    return Base64ToGraphic(child->Text());
  } catch (const EScreenDocError& e) {
    throw EScreenDocError(AreaLabel(element) + u'/' + childName + QStringLiteral(": ") + e.Message());
  }
}

// Follows the same rules as ReadAreaPicture: empty bytes for a missing child, and an error that
// names the area for text that cannot be decoded.
QByteArray ReadAreaRichText(const IFreeNode& element) {
  IFreeNode child = element->SelectSingleNode(dockey::Content);
  if (!child) return {};
  try {
    return Base64ToRVF(child->Text());
  } catch (const EScreenDocError& e) {
    throw EScreenDocError(AreaLabel(element) + u'/' + dockey::Content + QStringLiteral(": ") + e.Message());
  }
}

// The colour type counts from 1 here, unlike the colour index, so callers holding an index must
// add 1. Type 1 keeps red, type 2 red and green, type 3 all three. Any other key counts as kept.
bool ScreenKeepsThreshold(const QString& key, int colorType) {
  if (key == dockey::ThresholdG) return colorType > 1;
  if (key == dockey::ThresholdB) return colorType == 3;
  return true;
}

// Read is not called for a channel the screen does not keep; that channel comes back as it was
// passed in. With type 2, red and green are read and blue stays.
TThresholds ReadAreaThresholds(int colorType, TThresholds Kept,
                               const std::function<int(const QString& key, int kept)>& Read) {
  Kept.R = Read(dockey::Threshold, Kept.R);
  if (ScreenKeepsThreshold(dockey::ThresholdG, colorType)) Kept.G = Read(dockey::ThresholdG, Kept.G);
  if (ScreenKeepsThreshold(dockey::ThresholdB, colorType)) Kept.B = Read(dockey::ThresholdB, Kept.B);
  return Kept;
}

void WriteAreaPicture(const IFreeNode& element, const QString& childName, const TDocPicture& picture) {
  GraphicToXmlNode(ChildOrAdd(element, childName), picture);
}

void WriteAreaRichText(const IFreeNode& element, const QByteArray& rvf) {
  ChildOrAdd(element, dockey::Content)->SetText(RVFToBase64(rvf));
}

namespace {

// The length a BMP file's header gives for the whole file; 0 when the data is no BMP.
qsizetype BmpStoredLength(const QByteArray& data) {
  // The length needs bytes 2 to 5, hence the minimum of six.
  if (data.size() < 6 || data[0] != 'B' || data[1] != 'M') return 0;
  // The cast to unsigned char stops bytes from 0x80 up turning negative, which would spoil the
  // combined value.
  const auto byte = [&](int i) { return qsizetype(static_cast<unsigned char>(data[i])); };
  // The lowest byte comes first: 36 10 00 00 in hex gives 0x36 + 0x10 * 256 = 54 + 4096 = 4150.
  return byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
}

// The reason a stored child cannot be read, or nothing. A child not readable at all is emptied.
QString CheckStoredChild(const IFreeNode& child, bool richText) {
  const QString text = child->Text();
  // A child without text is simply unused and counts as undamaged.
  if (text.trimmed().isEmpty()) return {};
  try {
    if (richText) {
      // The result is dropped; the call is made for the exception it throws on bad data.
      Base64ToRVF(text);
      return {};
    }
    const TDocPicture picture = Base64ToGraphic(text);
    const qsizetype stored = picture.Kind == TDocPicture::pkBitmap ? BmpStoredLength(picture.Data) : 0;
    // Anything but a bitmap has a stored length of 0 and passes. A bitmap whose header says 4150
    // bytes but which holds 4000 is reported, yet its text stays, unlike data that cannot be
    // decoded.
    if (stored > picture.Data.size())
      return child->NodeName() + QStringLiteral(": the picture is cut short (%1 of %2 bytes)")
                                     .arg(picture.Data.size())
                                     .arg(stored);
    return {};
  } catch (const EScreenDocError& e) {
    child->SetText(QString());
    return child->NodeName() + QStringLiteral(": ") + e.Message();
  }
}

}  // namespace

namespace {

using docfields::ListRule;
using docfields::SpinRule;
using docfields::TIntRule;

TIntRule ThresholdRule(const QString& key, int colorIndex) {
  TIntRule rule = SpinRule(0, kMaxThreshold);
  // A track bar has no text to misread: what a new picture on this screen gets stands in.
  rule.Unread.reset();
  // The rule works with the colour type, so the index is raised by 1. Index 1 becomes type 2:
  // green is checked and blue is skipped.
  rule.Skip = !ScreenKeepsThreshold(key, colorIndex + 1);
  return rule;
}

// What the area pages let an area's numbers be. The position edits take a text that is no number as 0 and
// a size as 1, and the screen's own check then keeps the area on the screen.
TIntRule AreaRule(const QString& key, int colorIndex) {
  if (key == dockey::Left || key == dockey::Top) return SpinRule(0, kMaxScreenSideDots);
  if (key == dockey::Width || key == dockey::Height) return SpinRule(1, kMaxScreenSideDots);
  if (key == dockey::AnimateSpeed) return SpinRule(kMinAnimateSpeed, kMaxAnimateSpeed);
  if (key == dockey::StaySeconds) return SpinRule(0, kMaxStaySeconds);
  if (key == dockey::AnimateStyle) return ListRule(-1, kMaxAnimateStyle);
  if (key == dockey::BorderStyle || key == dockey::BorderDirect || key == dockey::BorderColor) return ListRule(0, 3);
  if (key == dockey::HeadTailGap) return SpinRule(0, kMaxHeadTailGap);
  if (key == dockey::SpeakSpeed) return ListRule(1, kMaxSpeakSpeed);
  if (key == dockey::SpeakCount) return ListRule(1, kMaxSpeakCount);
  if (key == dockey::Threshold || key == dockey::ThresholdG || key == dockey::ThresholdB)
    return ThresholdRule(key, colorIndex);
  // Keys without a limit of their own, such as the font size, get a default rule.
  return {};
}

// Separate from AreaRule because the stay time has other limits for a background than for an area.
// The remaining keys visited for a background are the thresholds, so they need no test.
TIntRule BackgroundRule(const QString& key, int colorIndex) {
  if (key == dockey::StaySeconds) return SpinRule(kMinBackgroundDelay, kMaxBackgroundDelay);
  return ThresholdRule(key, colorIndex);
}

// Runs the same field lists as reading, but over default values and with a checker as the visitor.
// The defaults carry the colour dependent thresholds of a new picture, so the colour index must be
// known before the visit.
std::vector<TValueProblem> CheckAreaValues(const IFreeNode& area, TAreaKind kind, int colorIndex) {
  TAreaNode defaults;
  defaults.Props = EmptyProps(kind);
  if (auto* picture = std::get_if<TPictureProps>(&defaults.Props)) {
    picture->ThresholdG = PictureThresholdG(colorIndex);
    picture->ThresholdB = PictureThresholdB(colorIndex);
  } else if (auto* gif = std::get_if<TGifProps>(&defaults.Props)) {
    gif->ThresholdG = PictureThresholdG(colorIndex);
    gif->ThresholdB = PictureThresholdB(colorIndex);
  }
  docfields::TFieldChecker checker(area, [colorIndex](const QString& key) { return AreaRule(key, colorIndex); });
  VisitCommon(defaults.Common, Info(kind).SingleLineForm, checker);
  std::visit(TKindVisitor{checker}, defaults.Props);
  if (IFreeNode background = area->SelectSingleNode(dockey::Background)) {
    docfields::TFieldChecker back(background,
                                  [colorIndex](const QString& key) { return BackgroundRule(key, colorIndex); });
    VisitBackgroundValues(defaults.Background, back);
    // The background has its own checker because it is another element with other rules; its
    // problems follow those of the area in one list.
    checker.Problems.insert(checker.Problems.end(), back.Problems.begin(), back.Problems.end());
  }
  return checker.Problems;
}

QString NameOf(const IFreeNode& node, const QString& nameKey) {
  return node->HasAttribute(nameKey) ? node->GetAttribute(nameKey) : node->NodeName();
}

}  // namespace

// Returns one entry for each damaged screen, program or area, the screen first and each program
// ahead of its areas. It is not a pure check: CheckStoredChild empties what cannot be decoded, so
// the caller's document may differ afterwards.
std::vector<TDamagedArea> CheckScreenAreas(const IFreeNode& root) {
  static const QString kPictureChildren[] = {dockey::Content, dockey::Background, dockey::ShowPic, dockey::ShowGif,
                                             dockey::ShowStream, dockey::WordGifShow};
  std::vector<TDamagedArea> damaged;
  // A file of another kind is refused by its reader; nothing is filled in to make it look like a screen.
  if (!root->HasAttribute(dockey::DeviceName)) return damaged;
  const QString screenName = NameOf(root, dockey::DeviceName);
  if (std::vector<TValueProblem> values = CheckScreenValues(root); !values.empty())
    damaged.push_back({screenName, QString(), std::move(values), TDamagedArea::doScreen, QString()});
  // Read once the screen's own values stand.
  bool ok = false;
  // ok stays false both for a missing attribute and for one that is no integer; the areas are then
  // checked with index 0, as on a single colour screen.
  const int colorIndex =
      root->HasAttribute(dockey::ScreenColorIndex) ? root->GetAttribute(dockey::ScreenColorIndex).trimmed().toInt(&ok) : 0;
  for (int p = 0; p < root->ChildCount(); ++p) {
    const IFreeNode program = root->ChildNodes(p);
    // Text between the programs is no program.
    if (program->NodeName() != dockey::Program) continue;
    const QString programName = NameOf(program, dockey::Name);
    if (std::vector<TValueProblem> values = CheckProgramValues(program); !values.empty())
      damaged.push_back({programName, QString(), std::move(values), TDamagedArea::doProgram, QString()});
    for (int a = 0; a < program->ChildCount(); ++a) {
      const IFreeNode area = program->ChildNodes(a);
      const std::optional<TAreaKind> kind = AreaKindOf(area->NodeName());
      if (!kind) continue;
      // "内容" holds a picture, a rich text or, in the other kinds, text of their own.
      const bool pictureContent = *kind == TAreaKind::akPicture || *kind == TAreaKind::akGif;
      const bool richContent = *kind == TAreaKind::akSubtitle || *kind == TAreaKind::akAnimateWord;
      QStringList reasons;
      for (const QString& name : kPictureChildren)
        if (IFreeNode child = area->SelectSingleNode(name)) {
          // In the other kinds the content is ordinary text. Decoding it would fail in most cases,
          // and CheckStoredChild would then erase it.
          if (name == dockey::Content && !pictureContent && !richContent) continue;
          // Only the content of a subtitle or cool word is rich text. The previews and the
          // background of the same area are still pictures.
          const QString reason = CheckStoredChild(child, richContent && name == dockey::Content);
          if (!reason.isEmpty()) reasons << reason;
        }
      std::vector<TValueProblem> values = CheckAreaValues(area, *kind, ok ? colorIndex : 0);
      if (reasons.isEmpty() && values.empty()) continue;
      // An area without a name attribute is listed by its element name and ID, which tells it from
      // others of its kind.
      const QString name = area->HasAttribute(dockey::Name) ? area->GetAttribute(dockey::Name) : AreaLabel(area);
      damaged.push_back({name, reasons.join(QStringLiteral("; ")), std::move(values), TDamagedArea::doArea, programName});
    }
  }
  return damaged;
}

}  // namespace tavrino
