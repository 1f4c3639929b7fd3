/*
 * Carries the settings of a screen and its programs between document nodes and plain structs, and
 * checks them against the limits of the dialogs. VisitScreen and VisitProgram each hold one field
 * list, which a reader, a writer or a checker walks, so all three agree on keys, formats and which
 * fields may be absent. Loading starts from an empty root, fills it from a file or bytes and then
 * passes through CompleteLoadedScreen, which supplies an identity and a zoom step where they are
 * absent. Captions and list names come from the language document held by TDMServices.
 */
#include "ledscreen/document/screendoc.h"

#include <algorithm>

#include "ledscreen/document/screendoc_fields.h"
#include "ledscreen/document/screendocsteps.h"
#include "platform/system/dmservices.h"

namespace tavrino {

using docfields::TFieldReader;
using docfields::TFieldVisitor;
using docfields::TFieldWriter;
using docfields::TMissing;

namespace dockey {
QString LightUse(int n) { return QStringLiteral("屏幕参数_自定义_启用%1").arg(n); }
QString LightTime(int n) { return QStringLiteral("屏幕参数_自定义_时间%1").arg(n); }
QString LightLevel(int n) { return QStringLiteral("屏幕参数_自定义_亮度%1").arg(n); }
}  // namespace dockey

QString LanguageListName(const QString& path, int index) {
  TDMServices* dm = TDMServices::Instance();
  // The services or the language document may not exist yet; callers then get an empty text, the
  // same as for an unknown path, a position outside the list or an entry without a name.
  if (!dm || !dm->Language) return {};
  IFreeNode list = dm->Language->SelectSingleNode(path);
  if (!list || index < 0 || index >= list->ChildCount()) return {};
  IFreeNode item = list->ChildNodes(index);
  return item->HasAttribute(dockey::Name) ? item->GetAttribute(dockey::Name) : QString();
}

namespace {

// The order of the screen commands: identity, card and board, then brightness, power and editing state.
// The default screen made at start-up writes the scan type and the polarity texts around the indexes.
enum class TScreenOrder { soNewScreen, soStartup };

// The order of calls is the order in which a writer sets the attributes, so moving a line changes
// the stored document. The struct is taken by non-const reference because a reader fills it
// through the same calls. Fields marked TMissing::Keep may be absent and then leave the struct's
// value as it was.
void VisitScreen(TScreenProps& p, TFieldVisitor& v, TScreenOrder order = TScreenOrder::soNewScreen) {
  const bool startup = order == TScreenOrder::soStartup;
  const QString clock = QStringLiteral("hh:mm:ss");
  v.OptText(dockey::ID, p.ID);
  v.Int(dockey::DeviceNO, p.DeviceNO);
  v.Text(dockey::DeviceName, p.DeviceName);
  v.Text(dockey::Address, p.Address, TMissing::Keep);
  v.Text(dockey::ScreenColor, p.ScreenColor, TMissing::Keep);
  v.Int(dockey::ScreenColorIndex, p.ScreenColorIndex);
  v.Text(dockey::UnitBoardKind, p.UnitBoardKind, TMissing::Keep);
  v.Int(dockey::UnitBoardValue, p.UnitBoardValue);
  v.Int(dockey::ScreenWidth, p.ScreenWidth);
  v.Int(dockey::ScreenHeight, p.ScreenHeight);
  // This block and the later startup block exclude each other, so each polarity text is visited
  // once in either order.
  if (!startup) {
    v.Text(dockey::DataPole, p.DataPole, TMissing::Keep);
    v.Text(dockey::OEPole, p.OEPole, TMissing::Keep);
  }
  v.Text(dockey::ScanType, p.ScanType, TMissing::Keep);
  v.Int(dockey::DataPoleIndex, p.DataPoleIndex);
  v.Int(dockey::OEPoleIndex, p.OEPoleIndex);
  v.Int(dockey::RGBTypeIndex, p.RGBTypeIndex, TMissing::Keep);
  if (startup) {
    v.Text(dockey::DataPole, p.DataPole, TMissing::Keep);
    v.Text(dockey::OEPole, p.OEPole, TMissing::Keep);
  }
  v.Int(dockey::ScanTypeIndex, p.ScanTypeIndex);
  v.Text(dockey::LightMode, p.LightMode);
  v.Int(dockey::FixLight, p.FixLight);
  for (int n = 1; n <= 4; ++n) {
    // Attribute names count from 1 and the array from 0: the attributes ending in 4 belong to
    // LightPoints[3].
    TLightPoint& point = p.LightPoints[static_cast<size_t>(n - 1)];
    v.Bool(dockey::LightUse(n), point.Use, TBoolForm::bfTrueFalse);
    v.Time(dockey::LightTime(n), point.Time, clock);
    v.Int(dockey::LightLevel(n), point.Level);
  }
  v.Bool(dockey::AutoPower, p.AutoPower, TBoolForm::bfTrueFalse);
  v.Time(dockey::PowerOnTime, p.PowerOnTime, clock);
  v.Time(dockey::PowerOffTime, p.PowerOffTime, clock);
  v.Int(dockey::ZoomStep, p.ZoomStep, TMissing::Keep);
  v.Int(dockey::Magnify, p.Magnify, TMissing::Keep);
  v.Int(dockey::CardLanguage, p.CardLanguage, TMissing::Keep);
}

// Works like VisitScreen, with a single order. The two Booleans are stored in different forms,
// "True"/"False" for the insert flag and "true"/"false" for the play time switch; keep them apart
// when editing.
void VisitProgram(TProgramProps& p, TFieldVisitor& v) {
  v.Text(dockey::ID, p.ID);
  v.Text(dockey::Name, p.Name);
  v.Int(dockey::PlayMode, p.PlayMode);
  v.Int(dockey::PlayModeValue, p.PlayModeValue);
  v.Bool(dockey::IsInsert, p.IsInsert, TBoolForm::bfTrueFalse);
  v.Int(dockey::BorderStyle, p.BorderStyle);
  v.Int(dockey::BorderSize, p.BorderSize, TMissing::Keep);
  v.Text(dockey::BorderCustom, p.BorderCustom);
  v.Int(dockey::BorderDirect, p.BorderDirect);
  v.Int(dockey::BorderColor, p.BorderColor);
  v.Date(dockey::FromDate, p.FromDate);
  v.Date(dockey::ToDate, p.ToDate);
  v.Text(dockey::Weeks, p.Weeks);
  v.Text(dockey::Periods, p.Periods);
  v.Bool(dockey::EnablePlayTime, p.EnablePlayTime, TBoolForm::bfLowerCase, true);
  v.OptInt(dockey::MaxSize, p.MaxSize);
}

}  // namespace

// ---- values as the dialogs take them ----

QString FieldName(const QString& key) {
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode names = dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("字段名称")) : IFreeNode();
  // An empty names node ends the loop at once, so without services or a language list the key
  // itself is returned.
  for (int i = 0; names && i < names->ChildCount(); ++i) {
    const IFreeNode entry = names->ChildNodes(i);
    if (entry->HasAttribute(QStringLiteral("键")) && entry->GetAttribute(QStringLiteral("键")) == key) return entry->Text();
  }
  return key;
}

// Changes the document as well as reporting on it. Single fields are checked first, then width
// times height, because the product only makes sense on sides that already hold acceptable
// numbers.
std::vector<TValueProblem> CheckScreenValues(const IFreeNode& root) {
  using docfields::ListRule;
  using docfields::SpinRule;
  // What stands in for a missing value is what the default screen holds.
  TScreenProps defaults = DefaultScreenProps(true);
  // Gives the range for each integer key; a key not named here gets the default rule without a
  // range of its own.
  docfields::TFieldChecker checker(root, [](const QString& key) -> docfields::TIntRule {
    if (key == dockey::ScreenWidth || key == dockey::ScreenHeight) return SpinRule(1, kMaxScreenSideDots);
    if (key == dockey::ScreenColorIndex) return ListRule(0, 2);
    if (key == dockey::DataPoleIndex || key == dockey::OEPoleIndex) return ListRule(0, 1);
    if (key == dockey::ScanTypeIndex) return ListRule(0, kScanTypeCount - 1);
    if (key == dockey::FixLight) return SpinRule(0, kMaxLightLevel);
    return {};
  });
  VisitScreen(defaults, checker);
  // The dialog refuses more dots than a card drives; the widest screen it would take of that height stands in.
  const auto side = [&root](const QString& key) {
    // Reads the side from the root after the field check, so it sees any value put in place there.
    // A side that is absent or no integer counts as 0, which skips the product check below.
    bool ok = false;
    const int dots = root->HasAttribute(key) ? root->GetAttribute(key).trimmed().toInt(&ok) : 0;
    return ok ? dots : 0;
  };
  const int width = side(dockey::ScreenWidth), height = side(dockey::ScreenHeight);
  // The product is formed in 64 bits so that two large sides cannot overflow an int. For 9000 by
  // 100 dots it is 900000, above 524288, and the width becomes 524288 / 100 = 5242; the height is
  // left alone. The lower bound of 1 keeps the width positive even if the height alone exceeded
  // the limit.
  if (width >= 1 && height >= 1 && qint64(width) * height > kMaxScreenDots) {
    const QString standIn = IntToText(std::max(1, kMaxScreenDots / height));
    auto known = std::find_if(checker.Problems.begin(), checker.Problems.end(),
                              [](const TValueProblem& p) { return p.Key == dockey::ScreenWidth; });
    if (known != checker.Problems.end())
      known->StandIn = standIn;
    else
      checker.Problems.push_back({TValueProblem::vrTooManyDots, dockey::ScreenWidth,
                                  root->GetAttribute(dockey::ScreenWidth), standIn, 1, kMaxScreenDots});
    root->SetAttribute(dockey::ScreenWidth, standIn);
  }
  return checker.Problems;
}

std::vector<TValueProblem> CheckProgramValues(const IFreeNode& program) {
  using docfields::ListRule;
  using docfields::SpinRule;
  TProgramProps defaults;
  docfields::TFieldChecker checker(program, [](const QString& key) -> docfields::TIntRule {
    if (key == dockey::PlayMode) return ListRule(0, 1);
    if (key == dockey::PlayModeValue) return SpinRule(0, kMaxPlayModeValue);
    if (key == dockey::BorderStyle || key == dockey::BorderDirect || key == dockey::BorderColor) return ListRule(0, 3);
    return {};
  });
  VisitProgram(defaults, checker);
  return checker.Problems;
}

// ---- screen root ----

TScreenProps DefaultScreenProps(bool chineseLanguage) {
  TScreenProps p;
  p.DeviceName = LangText(QStringLiteral("系统参数/显示屏"));
  // The list positions used here match the index fields' initial values in TScreenProps: colour 0,
  // scan type 4, data polarity 0 and OE polarity 1. Change a position and its index together, or
  // the stored name and number will disagree.
  p.ScreenColor = LanguageListName(QStringLiteral("配置参数/屏幕颜色"), 0);
  p.UnitBoardKind = LangText(QStringLiteral("显示屏编辑界面/单元板选择"));
  p.ScanType = LanguageListName(QStringLiteral("配置参数/扫描类型"), 4);
  p.DataPole = LanguageListName(QStringLiteral("配置参数/数据极性"), 0);
  p.OEPole = LanguageListName(QStringLiteral("配置参数/OE极性"), 1);
  // The card compares the mode word itself, so it is never the translated caption.
  p.LightMode = dockey::LightFix;
  p.CardLanguage = chineseLanguage ? 0 : 1;
  return p;
}

void ApplyNewScreenDefaults(TScreenProps& props) {
  props.LightMode = dockey::LightFix;
  props.FixLight = 15;
  const QTime times[4] = {QTime(6, 30), QTime(10, 30), QTime(12, 30), QTime(17, 30)};
  for (size_t i = 0; i < 4; ++i) props.LightPoints[i] = TLightPoint{false, times[i], 255};
  props.AutoPower = false;
  props.PowerOnTime = props.PowerOffTime = QTime(0, 0);
  // Needs ScreenHeight to be set by the caller beforehand: a height of 16 gives step 2, a height
  // of 32 gives step 1.
  props.ZoomStep = props.ScreenHeight <= 16 ? 2 : 1;
  props.Magnify = 3;
  // The card language stays as chosen in the dialog: the user picked it for this screen.
}

IFreeNode CreateScreenDocument() { return CreateRootFreeNode(dockey::Screen); }

void WriteScreenProps(const IFreeNode& root, const TScreenProps& props) {
  // VisitScreen needs a modifiable struct even for writing, hence the copy; the caller's values
  // stay untouched.
  TScreenProps copy = props;
  TFieldWriter writer(root);
  VisitScreen(copy, writer);
}

TScreenProps ReadScreenProps(const IFreeNode& root) {
  // Starts from the initial values of TScreenProps, which is what an absent optional attribute is
  // left with.
  TScreenProps props;
  TFieldReader reader(root);
  VisitScreen(props, reader);
  return props;
}

// The identity is left empty here, so the new root has no "编号" until EnsureScreenID gives it one.
IFreeNode CreateDefaultScreen(bool chineseLanguage) {
  IFreeNode root = CreateScreenDocument();
  TScreenProps props = DefaultScreenProps(chineseLanguage);
  TFieldWriter writer(root);
  VisitScreen(props, writer, TScreenOrder::soStartup);
  return root;
}

namespace {
// The common last step of the three loaders. It adds only what is absent, so values stored in the
// file are kept.
IFreeNode CompleteLoadedScreen(IFreeNode root) {
  EnsureScreenID(root);
  if (!root->HasAttribute(dockey::ZoomStep)) root->SetAttribute(dockey::ZoomStep, QStringLiteral("1"));
  return root;
}
}  // namespace

IFreeNode LoadScreenDocument(const QString& fileName) {
  IFreeNode root = CreateScreenDocument();
  root->LoadFromFile(fileName);
  return CompleteLoadedScreen(root);
}

IFreeNode LoadScreenDocumentInSteps(const QString& fileName, const TReadProgress& progress) {
  IFreeNode root = CreateScreenDocument();
  // When the stepwise read reports false, the partly filled root is dropped and the caller gets a
  // null node, which it must test for before use.
  if (!LoadXmlFileInSteps(*root, fileName, progress)) return nullptr;
  return CompleteLoadedScreen(root);
}

IFreeNode LoadScreenDocumentBytes(const QByteArray& bytes, const QString& name) {
  IFreeNode root = CreateScreenDocument();
  root->LoadFromBytes(bytes, name);
  return CompleteLoadedScreen(root);
}

QString EnsureScreenID(const IFreeNode& root) {
  // Only the presence of the attribute counts: an identity that is there but empty is returned as
  // it is and not replaced.
  if (root->HasAttribute(dockey::ID)) return root->GetAttribute(dockey::ID);
  const QString id = NewScreenID();
  root->SetAttribute(dockey::ID, id);
  return id;
}

TBrightnessMode ScreenBrightnessMode(const IFreeNode& root) {
  const QString word = root->GetAttribute(dockey::LightMode);
  if (word.compare(dockey::LightAuto, Qt::CaseInsensitive) == 0) return TBrightnessMode::bmAutoFit;
  if (word.compare(dockey::LightByTime, Qt::CaseInsensitive) == 0) return TBrightnessMode::bmByTime;
  return TBrightnessMode::bmFixed;
}

int ScreenTypeOf(const IFreeNode& root) {
  bool ok = false;
  // Blanks around the number are accepted, so " 2 " gives 3. The range is not tested here;
  // CheckScreenValues is what holds the index to 0 to 2.
  const int index = root->GetAttribute(dockey::ScreenColorIndex).trimmed().toInt(&ok);
  return ok ? index + 1 : 255;
}

// ---- programs ----

void WriteProgramProps(const IFreeNode& program, const TProgramProps& props) {
  TProgramProps copy = props;
  TFieldWriter writer(program);
  VisitProgram(copy, writer);
}

TProgramProps ReadProgramProps(const IFreeNode& program) {
  TProgramProps props;
  TFieldReader reader(program);
  VisitProgram(props, reader);
  return props;
}

// An id or name passed in is used as given, without comparing it to those of existing programs;
// only an empty name goes through MakeUniqueName.
IFreeNode AddProgram(const IFreeNode& root, QString id, QString name) {
  if (id.isEmpty()) id = NewNodeID();
  if (name.isEmpty()) name = MakeUniqueName(root, LangText(QStringLiteral("系统参数/节目")));
  TProgramProps props;
  props.ID = id;
  props.Name = name;
  IFreeNode program = root->AddChild(dockey::Program);
  WriteProgramProps(program, props);
  return program;
}

QString MakeUniqueName(const IFreeNode& parent, const QString& baseName) {
  // Gaps are filled first: with "节目1" and "节目3" present, the base "节目" gives "节目2". The search
  // ends because each child can block at most one number.
  for (int n = 1;; ++n) {
    const QString candidate = baseName + QString::number(n);
    bool taken = false;
    for (int i = 0; i < parent->ChildCount() && !taken; ++i) {
      IFreeNode child = parent->ChildNodes(i);
      taken = child->HasAttribute(dockey::Name) &&
              child->GetAttribute(dockey::Name).compare(candidate, Qt::CaseInsensitive) == 0;
    }
    if (!taken) return candidate;
  }
}

// If several children share the id, the first in document order is returned.
IFreeNode FindChildByID(const IFreeNode& parent, const QString& id) {
  for (int i = 0; i < parent->ChildCount(); ++i) {
    IFreeNode child = parent->ChildNodes(i);
    if (child->HasAttribute(dockey::ID) && child->GetAttribute(dockey::ID).compare(id, Qt::CaseInsensitive) == 0)
      return child;
  }
  return nullptr;
}

std::vector<IFreeNode> ChildElements(const IFreeNode& parent) {
  std::vector<IFreeNode> elements;
  const int count = parent->ChildCount();
  for (int i = 0; i < count; ++i) {
    IFreeNode child = parent->ChildNodes(i);
    // Positions in the result can differ from those of ChildNodes: with an element, a text and an
    // element, the second element is at 1 here but at 2 there. Do not use one index for the other.
    if (child->OleNode().type() == pugi::node_element) elements.push_back(std::move(child));
  }
  return elements;
}

}  // namespace tavrino
