#include "app/dialogs/newscreen.h"

#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/label.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/radiogroup.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"
#include "protocol/device/devicepackets.h"
#include "platform/system/filechooser.h"
#include "platform/system/folders.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
constexpr int kMaxBoards = kMaxScreenSideDots;
constexpr int kMaxDeviceId = 20;

// The scan types of each scan group, by wiring position; the picture of each scan type.
const std::array<std::vector<int>, 4> kScanGroups = {
    std::vector<int>{0}, std::vector<int>{1, 2, 3, 14, 15}, std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 16, 17},
    std::vector<int>{12, 13}};

const char* const kCustomBoards[] = {"4*4",   "8*8",   "16*8",  "16*16", "32*8",
                                     "32*16", "32*32", "64*8",  "64*16", "64*32"};

// The attributes a screen node must hold, and those of them that must be numbers.
const QString kRequired[] = {dockey::DeviceNO,      dockey::DeviceName,    dockey::Address,
                             dockey::ScreenColorIndex, dockey::UnitBoardKind, dockey::UnitBoardValue,
                             dockey::ScreenWidth,   dockey::ScreenHeight,  dockey::DataPoleIndex,
                             dockey::OEPoleIndex,   dockey::ScanTypeIndex};
const QString kNumbers[] = {dockey::DeviceNO,      dockey::UnitBoardValue, dockey::ScreenWidth,
                            dockey::ScreenHeight,  dockey::DataPoleIndex,  dockey::OEPoleIndex,
                            dockey::ScanTypeIndex, dockey::RGBTypeIndex,   dockey::CardLanguage};

IniFile& Ini() { return TDMServices::Instance()->Ini(); }

IFreeNode LanguageNode(const QString& Path) {
  const TDMServices* dm = TDMServices::Instance();
  return dm && dm->Language ? dm->Language->SelectSingleNode(Path) : IFreeNode();
}

QString AttributeOf(const IFreeNode& Node, const QString& Name) {
  return Node->HasAttribute(Name) ? Node->GetAttribute(Name) : QString();
}

// A number as the screen node stores it; non-numbers count as 0 where the dialog is lenient.
int LenientInt(const QString& Text) { return Text.trimmed().toInt(); }

// Refills a list with the entries of a language list: text "名称", object "值".
void FillFromList(rz::TRzComboBox* Combo, const IFreeNode& List, const std::vector<int>* Positions = nullptr) {
  Combo->ClearItems();
  if (!List) return;
  auto add = [&](int i) {
    if (i < 0 || i >= List->ChildCount()) return;
    const IFreeNode item = List->ChildNodes(i);
    Combo->AddObject(AttributeOf(item, dockey::Name), quintptr(LenientInt(AttributeOf(item, QStringLiteral("值")))));
  };
  if (Positions) {
    for (int i : *Positions) add(i);
  } else {
    for (int i = 0; i < List->ChildCount(); ++i) add(i);
  }
}

// "P10 单色户外 32*16": the size after the last blank, its width (digits before the first "*") and its
// height (digits at the end).
QString GetUnitPadSizeText(const QString& Name) { return Name.mid(Name.lastIndexOf(u' ') + 1); }

int GetUnitPadWidth(const QString& Size) {
  const qsizetype star = Size.indexOf(u'*');
  if (star < 0) return 1;
  qsizetype start = star;
  while (start > 0 && Size[start - 1].isDigit()) --start;
  return std::max(1, Size.mid(start, star - start).toInt());
}

int GetUnitPadHeight(const QString& Size) {
  qsizetype start = Size.size();
  while (start > 0 && Size[start - 1].isDigit()) --start;
  return std::max(1, Size.mid(start).toInt());
}

void SelectByText(rz::TRzComboBox* Combo, const QString& Text) { Combo->SetItemIndex(Combo->IndexOf(Text)); }

int SpinInt(const rz::TRzSpinEdit* Edit) { return Edit->Text().trimmed().toInt(); }

void SetSpinText(rz::TRzSpinEdit* Edit, int Value) { Edit->SetText(QString::number(Value)); }

rz::TRzLabel* MakeRzLabel(QWidget* Parent, const char* Name, int X, int Y, int W = 80) {
  return MakeControl<rz::TRzLabel>(Parent, Name, X, Y, W, 20);
}

rz::TRzComboBox* MakeList(QWidget* Parent, const char* Name, int X, int Y, int W) {
  auto* c = MakeControl<rz::TRzComboBox>(Parent, Name, X, Y, W, 22);
  c->SetStyle(rz::csDropDownList);
  return c;
}

rz::TRzSpinEdit* MakeSpin(QWidget* Parent, const char* Name, int X, int Y, int W, int Max) {
  auto* s = MakeControl<rz::TRzSpinEdit>(Parent, Name, X, Y, W, 22);
  s->SetAllowKeyEdit(true);
  s->SetMax(Max);
  s->SetMin(1);
  s->SetCheckRange(true);
  return s;
}

}  // namespace

bool IsCustomUnitBoard(const QString& Kind) {
  const QString kind = Kind.trimmed();
  const QString caption = QStringLiteral("显示屏编辑界面/自定义单元板");
  if (kind == QStringLiteral("1") || kind == LangText(caption)) return true;
  // A screen written while another language was chosen holds that language's caption.
  bool found = false;
  ForEachLanguageFile([&](const QString&, const IFreeNode& Root) {
    const IFreeNode text = Root->SelectSingleNode(caption);
    found = found || (text && text->Text().trimmed() == kind);
  });
  return found;
}

void CheckScreenParamNode(const IFreeNode& AXML) {
  for (const QString& name : kRequired) AXML->GetAttribute(name);
  for (const QString& name : kNumbers) {
    if (!AXML->HasAttribute(name)) continue;
    bool ok = false;
    const QString text = AXML->GetAttribute(name);
    text.trimmed().toInt(&ok);
    if (!ok) throw EXmlError(QStringLiteral("'%1' is not a valid integer value for the Attribute![%2]").arg(text, name));
  }
  for (const QString& name : {dockey::ScreenWidth, dockey::ScreenHeight}) {
    const int dots = LenientInt(AXML->GetAttribute(name));
    if (dots < 1 || dots > kMaxBoards)
      throw EXmlError(QStringLiteral("%1 is outside 1 to %2 for the Attribute![%3]").arg(dots).arg(kMaxBoards).arg(name));
  }
}

TScreenParamList ScreenParamsFromXML(const IFreeNode& AXML) {
  CheckScreenParamNode(AXML);
  // Refused as the dialog's OK refuses it: the file may come from its export, which takes any size.
  if (qint64(LenientInt(AXML->GetAttribute(dockey::ScreenWidth))) * LenientInt(AXML->GetAttribute(dockey::ScreenHeight)) >
      kMaxScreenDots)
    throw Exception(LangText(QStringLiteral("显示屏编辑界面/超范围")));
  bool ok = false;
  const int color = AXML->GetAttribute(dockey::ScreenColorIndex).trimmed().toInt(&ok);
  if (!ok || color < 0 || color > 2)
    throw EXmlError(QStringLiteral("'%1' is no colour index for the Attribute![%2]")
                        .arg(AXML->GetAttribute(dockey::ScreenColorIndex), dockey::ScreenColorIndex));
  TScreenParamList list;
  auto copy = [&](const QString& name) {
    if (AXML->HasAttribute(name)) list.emplace_back(name, AXML->GetAttribute(name));
  };
  copy(dockey::DeviceNO);
  copy(dockey::DeviceName);
  copy(dockey::Address);
  list.emplace_back(dockey::ScreenColor, LanguageListName(QStringLiteral("配置参数/屏幕颜色"), color));
  for (const QString& name : {dockey::ScreenColorIndex, dockey::UnitBoardKind, dockey::UnitBoardValue,
                              dockey::ScreenWidth, dockey::ScreenHeight, dockey::DataPole, dockey::OEPole,
                              dockey::ScanType, dockey::DataPoleIndex, dockey::OEPoleIndex, dockey::ScanTypeIndex,
                              dockey::RGBTypeIndex, dockey::CardLanguage})
    copy(name);
  return list;
}

bool ScanTypePlace(int ScanType, int& Group, int& Position) {
  for (int g = 0; g < int(kScanGroups.size()); ++g)
    for (int p = 0; p < int(kScanGroups[size_t(g)].size()); ++p)
      if (kScanGroups[size_t(g)][size_t(p)] == ScanType) {
        Group = g;
        Position = p;
        return true;
      }
  return false;
}

QString ScanTypePicture(int ScanType) {
  if (ScanType == 0) return QStringLiteral("16_0.bmp");
  if (ScanType >= 1 && ScanType <= 3) return QStringLiteral("8_%1.bmp").arg(ScanType - 1);
  if (ScanType == 14 || ScanType == 15) return QStringLiteral("8_%1.bmp").arg(ScanType - 11);
  if (ScanType >= 4 && ScanType <= 10) return QStringLiteral("4_%1.bmp").arg(ScanType - 3);
  return {};
}

// ---- the form ----

TfmNewScreen::TfmNewScreen(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmNewScreen"));
  setWindowTitle(QStringLiteral("显示屏参数"));
  setFixedSize(640, 500);

  Label7 = MakeRzLabel(this, "Label7", 12, 14);
  edtDeviceNO = MakeSpin(this, "edtDeviceNO", 100, 12, 80, 100);
  Label8 = MakeRzLabel(this, "Label8", 12, 14);
  edtDeviceName = MakeControl<rz::TRzEdit>(this, "edtDeviceName", 100, 12, 200, 22);
  Label14 = MakeRzLabel(this, "Label14", 12, 40);
  edtDeviceMemo = MakeControl<rz::TRzEdit>(this, "edtDeviceMemo", 100, 38, 200, 22);
  // The device number and the address are kept for the screen but not edited here.
  for (QWidget* w : std::initializer_list<QWidget*>{Label7, edtDeviceNO, Label14, edtDeviceMemo}) w->hide();
  edtDeviceNO->setEnabled(false);

  GroupBox1 = MakeControl<rz::TRzGroupBox>(this, "GroupBox1", 10, 44, 300, 54);
  RadioButton1 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton1", 10, 22, 90, 20);
  RadioButton2 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton2", 105, 22, 90, 20);
  RadioButton3 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton3", 200, 22, 90, 20);

  // A common board's name takes the whole width of the group: some languages name them at length.
  GroupBox2 = MakeControl<rz::TRzGroupBox>(this, "GroupBox2", 10, 104, 300, 110);
  RadioButton4 = MakeControl<rz::TRzRadioButton>(GroupBox2, "RadioButton4", 10, 20, 200, 20);
  unitPadKind = MakeList(GroupBox2, "unitPadKind", 10, 44, 280);
  RadioButton5 = MakeControl<rz::TRzRadioButton>(GroupBox2, "RadioButton5", 10, 77, 110, 20);
  unitPadKindCustom = MakeList(GroupBox2, "unitPadKindCustom", 122, 76, 168);

  GroupBox3 = MakeControl<rz::TRzGroupBox>(this, "GroupBox3", 10, 220, 300, 150);
  Label9 = MakeRzLabel(GroupBox3, "Label9", 70, 20);
  Label1 = MakeRzLabel(GroupBox3, "Label1", 180, 20);
  Label13 = MakeRzLabel(GroupBox3, "Label13", 10, 44, 56);
  edtScreenWidth2 = MakeSpin(GroupBox3, "edtScreenWidth2", 70, 42, 100, kMaxBoards);
  edtScreenWidth = MakeSpin(GroupBox3, "edtScreenWidth", 180, 42, 100, kMaxBoards);
  Label15 = MakeRzLabel(GroupBox3, "Label15", 10, 72, 56);
  edtScreenHeight2 = MakeSpin(GroupBox3, "edtScreenHeight2", 70, 70, 100, kMaxBoards);
  edtScreenHeight = MakeSpin(GroupBox3, "edtScreenHeight", 180, 70, 100, kMaxBoards);
  Label3 = MakeRzLabel(GroupBox3, "Label3", 70, 98, 60);
  Label3->SetAlignment(rz::taRightJustify);
  Label18 = MakeRzLabel(GroupBox3, "Label18", 134, 98, 36);
  Label10 = MakeRzLabel(GroupBox3, "Label10", 180, 98, 60);
  Label10->SetAlignment(rz::taRightJustify);
  Label20 = MakeRzLabel(GroupBox3, "Label20", 244, 98, 40);
  Edit2 = MakeControl<rz::TRzEdit>(GroupBox3, "Edit2", 70, 98, 100, 22);
  Edit3 = MakeControl<rz::TRzEdit>(GroupBox3, "Edit3", 180, 98, 100, 22);
  Edit2->hide();
  Edit3->hide();
  Label2 = MakeRzLabel(GroupBox3, "Label2", 10, 124, 280);

  LbLanguage = MakeRzLabel(this, "LbLanguage", 12, 380, 110);
  RzCbLanguage = MakeList(this, "RzCbLanguage", 126, 378, 184);
  lblUseId = MakeRzLabel(this, "lblUseId", 12, 408, 110);
  RzSpinDeviceId = MakeSpin(this, "RzSpinDeviceId", 126, 406, 80, kMaxDeviceId);
  RzSpinDeviceId->SetMin(0);
  SetSpinText(RzSpinDeviceId, 0);
  lblUseId->SetCaption(QStringLiteral("ID"));
  lblUseId->hide();
  RzSpinDeviceId->hide();
  RzCbCheckSP = MakeControl<rz::TRzCheckBox>(this, "RzCbCheckSP", 12, 434, 298, 20);
  ReadScreenParamCheck();

  GroupBox4 = MakeControl<rz::TRzGroupBox>(this, "GroupBox4", 320, 10, 310, 430);
  Label4 = MakeRzLabel(GroupBox4, "Label4", 10, 24, 90);
  edtDataKind = MakeList(GroupBox4, "edtDataKind", 104, 22, 196);
  Label5 = MakeRzLabel(GroupBox4, "Label5", 10, 54, 90);
  edtOEKind = MakeList(GroupBox4, "edtOEKind", 104, 52, 196);
  lblRGBType = MakeRzLabel(GroupBox4, "lblRGBType", 10, 84, 90);
  cbbRGBType = MakeList(GroupBox4, "cbbRGBType", 104, 82, 196);
  Label6 = MakeRzLabel(GroupBox4, "Label6", 10, 84, 90);
  edtScanType = MakeList(GroupBox4, "edtScanType", 104, 82, 196);
  Label6->hide();
  edtScanType->hide();
  rgScan = MakeControl<rz::TRzRadioGroup>(GroupBox4, "rgScan", 10, 112, 290, 54);
  rgScan->SetColumns(4);
  rgScan->SetItems({QStringLiteral("1/16"), QStringLiteral("1/8"), QStringLiteral("1/4"), QStringLiteral("静态")});
  grpLine = MakeControl<rz::TRzGroupBox>(GroupBox4, "grpLine", 10, 172, 290, 248);
  cbbScan = MakeList(grpLine, "cbbScan", 10, 22, 270);
  img1 = MakeControl<QLabel>(grpLine, "img1", 10, 54, 270, 184);
  img1->setAlignment(Qt::AlignCenter);

  btnReadScreenParam = MakeControl<rz::TRzButton>(this, "btnReadScreenParam", 10, 460, 100, 28);
  btnWriteScreenParam = MakeControl<rz::TRzButton>(this, "btnWriteScreenParam", 116, 460, 100, 28);
  RzBtLoad = MakeControl<rz::TRzButton>(this, "RzBtLoad", 320, 460, 96, 28);
  RzBtExport = MakeControl<rz::TRzButton>(this, "RzBtExport", 422, 460, 96, 28);
  RzButton1 = MakeControl<rz::TRzButton>(this, "RzButton1", 534, 460, 96, 28);
  RzButton1->SetDefault(true);

  for (rz::TRzRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
    b->OnClick = Guarded([this] { RadioButton1Click(); });
  RadioButton4->OnClick = Guarded([this] { RadioButton4Click(); });
  RadioButton5->OnClick = Guarded([this] { RadioButton5Click(); });
  unitPadKind->OnChange = Guarded([this] { unitPadKindChange(); });
  unitPadKindCustom->OnChange = Guarded([this] { unitPadKindCustomChange(); });
  cbbScan->OnChange = Guarded([this] { cbbScanChange(); });
  rgScan->OnClick = Guarded([this] { rgScanClick(); });
  connect(edtScreenWidth, &QLineEdit::textChanged, this, [this] { edtScreenWidthChange(); });
  connect(edtDeviceNO, &QLineEdit::textChanged, this, [this] { edtScreenWidthChange(); });
  connect(edtScreenHeight, &QLineEdit::textChanged, this, [this] { edtScreenHeightChange(); });
  connect(edtScreenWidth2, &QLineEdit::textChanged, this, [this] { edtScreenWidth2Change(); });
  connect(edtScreenHeight2, &QLineEdit::textChanged, this, [this] { edtScreenHeight2Change(); });
  edtScreenWidth->installEventFilter(this);
  edtScreenHeight->installEventFilter(this);
  edtScreenWidth2->installEventFilter(this);
  edtScreenHeight2->installEventFilter(this);
  btnReadScreenParam->OnClick = Guarded([this] { SpeedButtonReadScreenParam1Click(btnReadScreenParam); });
  btnWriteScreenParam->OnClick = Guarded([this] { SpeedButtonWriteScreenParam1Click(btnWriteScreenParam); });
  RzBtExport->OnClick = Guarded([this] { RzBtExportClick(); });
  RzBtLoad->OnClick = Guarded([this] { RzBtLoadClick(); });
  RzButton1->OnClick = Guarded([this] { RzButton1Click(); });

  Edit2->setAlignment(Qt::AlignCenter);
  Edit3->setAlignment(Qt::AlignCenter);
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
  rgScan->SetItemIndex(0);
  lblRGBType->hide();
  cbbRGBType->hide();
}

TfmNewScreen::~TfmNewScreen() = default;

void TfmNewScreen::LoadLanguage() {
  Label7->SetCaption(LangText(QStringLiteral("显示屏编辑界面/设备编号")));
  Label8->SetCaption(LangText(QStringLiteral("显示屏编辑界面/设备名称")));
  Label14->SetCaption(LangText(QStringLiteral("显示屏编辑界面/安装地址")));
  GroupBox1->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏种类选择")));
  GroupBox2->SetCaption(LangText(QStringLiteral("显示屏编辑界面/单元板选择")));
  GroupBox3->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏大小设定")));
  GroupBox4->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏参数")));
  RadioButton4->SetCaption(LangText(QStringLiteral("显示屏编辑界面/常用单元板")));
  RadioButton5->SetCaption(LangText(QStringLiteral("显示屏编辑界面/自定义单元板")));
  Label13->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏宽文本")));
  Label15->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏高文本")));
  Label9->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏张数")));
  Label1->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏点数")));
  Label18->SetCaption(LangText(QStringLiteral("显示屏编辑界面/张")));
  Label20->SetCaption(LangText(QStringLiteral("显示屏编辑界面/点")));
  Label2->SetCaption(LangText(QStringLiteral("显示屏编辑界面/屏大小备注")));
  Label4->SetCaption(LangText(QStringLiteral("显示屏编辑界面/数据极性")));
  Label5->SetCaption(LangText(QStringLiteral("显示屏编辑界面/OE极性")));
  Label6->SetCaption(LangText(QStringLiteral("显示屏编辑界面/扫描类型")));
  rgScan->SetCaption(LangText(QStringLiteral("显示屏编辑界面/扫描类型")));
  QStringList scans = rgScan->Items();
  if (scans.size() == 4) {
    scans[3] = LangText(QStringLiteral("显示屏编辑界面/静态扫描"));
    const int index = rgScan->ItemIndex();
    rgScan->SetItems(scans);
    if (index >= 0 && rgScan->ItemIndex() != index) rgScan->SetItemIndex(index);
  }
  grpLine->SetCaption(LangText(QStringLiteral("显示屏编辑界面/走线方式")));
  lblRGBType->SetCaption(LangText(QStringLiteral("显示屏编辑界面/点阵类型")));
  btnReadScreenParam->SetCaption(LangText(QStringLiteral("显示屏编辑界面/读取屏参")));
  btnWriteScreenParam->SetCaption(LangText(QStringLiteral("显示屏编辑界面/设置屏参")));
  RzButton1->SetCaption(LangText(QStringLiteral("显示屏编辑界面/确定按钮")));
  RzCbCheckSP->SetCaption(LangText(QStringLiteral("显示屏编辑界面/发送节目前检测屏参")));
  LbLanguage->SetCaption(LangText(QStringLiteral("显示屏编辑界面/显示屏提示语言")));
  RzBtLoad->SetCaption(LangText(QStringLiteral("显示屏编辑界面/导入")));
  RzBtExport->SetCaption(LangText(QStringLiteral("显示屏编辑界面/导出")));
  rz::TRzRadioButton* colours[] = {RadioButton1, RadioButton2, RadioButton3};
  for (int i = 0; i < 3; ++i) colours[i]->SetCaption(LanguageListName(QStringLiteral("配置参数/屏幕颜色"), i));
  RzCbLanguage->ClearItems();
  if (const IFreeNode languages = LanguageNode(QStringLiteral("显示屏编辑界面/显示屏语言")))
    for (int i = 0; i < languages->ChildCount(); ++i) RzCbLanguage->Add(languages->ChildNodes(i)->Text());
  RzCbLanguage->SetItemIndex(0);
}

// ---- colours, boards, lists ----

QString TfmNewScreen::GetColorWord() const {
  if (RadioButton2->Checked()) return QStringLiteral("双基色");
  if (RadioButton3->Checked()) return QStringLiteral("三基色");
  return QStringLiteral("单色");
}

IFreeNode TfmNewScreen::CommonBoards() const {
  return LanguageNode(QStringLiteral("配置参数/") + GetColorWord() + QStringLiteral("常用单元板"));
}

int TfmNewScreen::ColorIndex() const {
  if (RadioButton1->Checked()) return 0;
  if (RadioButton2->Checked()) return 1;
  if (RadioButton3->Checked()) return 2;
  return -1;
}

int TfmNewScreen::GetDeviceColor() const { return ColorIndex() < 0 ? 1 : ColorIndex(); }
int TfmNewScreen::GetDeviceColorEx() const { return ColorIndex() < 0 ? 1 : ColorIndex() + 1; }

void TfmNewScreen::FillParamLists() {
  FillFromList(unitPadKind, CommonBoards());
  unitPadKindCustom->ClearItems();
  for (int i = 0; i < int(std::size(kCustomBoards)); ++i)
    unitPadKindCustom->AddObject(QString::fromLatin1(kCustomBoards[i]), quintptr(i));
  FillFromList(edtDataKind, LanguageNode(QStringLiteral("配置参数/数据极性")));
  FillFromList(edtOEKind, LanguageNode(QStringLiteral("配置参数/OE极性")));
  FillFromList(cbbRGBType, LanguageNode(QStringLiteral("配置参数/RGB类型")));
  for (rz::TRzComboBox* c : {edtDataKind, edtOEKind, cbbRGBType}) c->SetItemIndex(0);
  FillFromList(edtScanType, LanguageNode(QStringLiteral("配置参数/扫描类型")));
  FillScanList();
  cbbScan->SetItemIndex(0);
  // The static group has no picture of its own: the last one stays.
  if (rgScan->ItemIndex() >= 0 && rgScan->ItemIndex() < 3) ShowScanPicture(GetTScanType(cbbScan));
  const bool full = RadioButton3->Checked();
  lblRGBType->setVisible(full);
  cbbRGBType->setVisible(full);
  if (!RadioButton4->Checked() && !RadioButton5->Checked()) {
    RadioButton4->SetChecked(true);
    return;
  }
  if (RadioButton4->Checked()) {
    unitPadKind->SetItemIndex(0);
    unitPadKindChange();
  } else {
    unitPadKindCustom->SetItemIndex(0);
    unitPadKindCustomChange();
  }
}

void TfmNewScreen::RadioButton1Click() {
  // The colour brings its own boards; the size typed before stays, in whole boards of the board chosen.
  const int width = ScreenWidth(), height = ScreenHeight();
  FillParamLists();
  const std::pair<rz::TRzSpinEdit*, int> sizes[] = {{edtScreenWidth, width}, {edtScreenHeight, height}};
  for (const auto& [dots, value] : sizes) {
    SetSpinText(dots, value);
    DotsLeft(dots);
  }
}

void TfmNewScreen::RadioButton4Click() {
  unitPadKind->setEnabled(true);
  unitPadKindCustom->setEnabled(false);
  if (unitPadKind->Count() == 0) return;
  if (unitPadKind->ItemIndex() < 0) unitPadKind->SetItemIndex(0);
  unitPadKindChange();
}

void TfmNewScreen::RadioButton5Click() {
  unitPadKindCustom->setEnabled(true);
  unitPadKind->setEnabled(false);
  if (unitPadKindCustom->Count() == 0) return;
  if (unitPadKindCustom->ItemIndex() < 0) unitPadKindCustom->SetItemIndex(0);
  unitPadKindCustomChange();
}

void TfmNewScreen::SetBoardSteps(int Width, int Height) {
  for (rz::TRzSpinEdit* e : {edtScreenWidth2, edtScreenHeight2, edtScreenWidth, edtScreenHeight}) e->setEnabled(true);
  const std::pair<rz::TRzSpinEdit*, int> axes[] = {{edtScreenWidth, Width}, {edtScreenHeight, Height}};
  for (const auto& [dots, step] : axes) {
    dots->SetIncrement(step);
    dots->SetMin(step);
    SetSpinText(dots, step);
  }
}

void TfmNewScreen::ClearBoardSteps() {
  for (rz::TRzSpinEdit* dots : {edtScreenWidth, edtScreenHeight}) {
    dots->SetIncrement(1);
    dots->SetMin(1);
  }
  edtScreenWidthChange();
  edtScreenHeightChange();
}

void TfmNewScreen::unitPadKindChange() {
  const int index = unitPadKind->ItemIndex();
  if (index < 0) return ClearBoardSteps();
  const QString size = GetUnitPadSizeText(unitPadKind->Item(index));
  SelectByText(unitPadKindCustom, size);
  SetBoardSteps(GetUnitPadWidth(size), GetUnitPadHeight(size));
  const IFreeNode boards = CommonBoards();
  if (!boards) return;
  for (int i = 0; i < boards->ChildCount(); ++i) {
    const IFreeNode board = boards->ChildNodes(i);
    if (LenientInt(AttributeOf(board, QStringLiteral("值"))) != index) continue;
    SelectByText(edtDataKind, AttributeOf(board, dockey::DataPole));
    SelectByText(edtOEKind, AttributeOf(board, dockey::OEPole));
    GetcbbScanItem(LenientInt(AttributeOf(board, QStringLiteral("扫描方式"))));
    break;
  }
}

void TfmNewScreen::unitPadKindCustomChange() {
  const int index = unitPadKindCustom->ItemIndex();
  if (index < 0) return ClearBoardSteps();
  const QString size = unitPadKindCustom->Item(index);
  SetBoardSteps(GetUnitPadWidth(size), GetUnitPadHeight(size));
}

// ---- sizes ----

int TfmNewScreen::ScreenWidth() const { return SpinInt(edtScreenWidth); }
int TfmNewScreen::ScreenHeight() const { return SpinInt(edtScreenHeight); }

void TfmNewScreen::ShowProducts() {
  const QString dots = QString::number(qint64(ScreenWidth()) * ScreenHeight());
  Edit3->SetText(dots);
  Label10->SetCaption(dots);
  const QString boards = QString::number(qint64(SpinInt(edtScreenWidth2)) * SpinInt(edtScreenHeight2));
  Edit2->SetText(boards);
  Label3->SetCaption(boards);
}

void TfmNewScreen::DotsChanged(rz::TRzSpinEdit* Dots, rz::TRzSpinEdit* Boards) {
  ShowProducts();
  if (FIsBusy) return;
  const QScopedValueRollback busy(FIsBusy, true);
  const int step = std::max(1, int(Dots->Increment()));
  SetSpinText(Boards, SpinInt(Dots) / step);
}

// The dots of whole boards within the dot field's range, as leaving the dot field gives them.
void TfmNewScreen::BoardsChanged(rz::TRzSpinEdit* Boards, rz::TRzSpinEdit* Dots) {
  ShowProducts();
  if (FIsBusy) return;
  const QScopedValueRollback busy(FIsBusy, true);
  const int step = std::max(1, int(Dots->Increment()));
  const qint64 most = std::max<qint64>(step, qint64(Dots->Max()) / step * step);
  SetSpinText(Dots, int(std::clamp<qint64>(qint64(SpinInt(Boards)) * step, step, most)));
}

// Leaving a board field shows the boards the dot field holds.
void TfmNewScreen::BoardsLeft(rz::TRzSpinEdit* Boards, rz::TRzSpinEdit* Dots) {
  const int boards = SpinInt(Dots) / std::max(1, int(Dots->Increment()));
  if (SpinInt(Boards) != boards) SetSpinText(Boards, boards);
}

// The value left is the one the screen gets: within the field's range first, then whole boards, so
// that 99999 shows 8992 with 32-dot boards rather than the range's 9000 that is no whole board.
void TfmNewScreen::DotsLeft(rz::TRzSpinEdit* Dots) {
  const int step = std::max(1, int(Dots->Increment()));
  const int dots = std::clamp(SpinInt(Dots), int(Dots->Min()), std::max(int(Dots->Min()), int(Dots->Max())));
  if (dots != SpinInt(Dots)) SetSpinText(Dots, dots);
  if (dots % step != 0) SetSpinText(Dots, std::max(step, dots / step * step));
}

void TfmNewScreen::edtScreenWidthChange() { DotsChanged(edtScreenWidth, edtScreenWidth2); }
void TfmNewScreen::edtScreenHeightChange() { DotsChanged(edtScreenHeight, edtScreenHeight2); }
void TfmNewScreen::edtScreenWidth2Change() { BoardsChanged(edtScreenWidth2, edtScreenWidth); }
void TfmNewScreen::edtScreenHeight2Change() { BoardsChanged(edtScreenHeight2, edtScreenHeight); }
void TfmNewScreen::edtScreenWidthExit() { DotsLeft(edtScreenWidth); }
void TfmNewScreen::edtScreenHeightExit() { DotsLeft(edtScreenHeight); }

bool TfmNewScreen::eventFilter(QObject* Watched, QEvent* Event) {
  // Before the spin edit clamps what was typed, the value snaps to whole boards.
  if (Event->type() == QEvent::FocusOut) {
    if (Watched == edtScreenWidth) edtScreenWidthExit();
    if (Watched == edtScreenHeight) edtScreenHeightExit();
    if (Watched == edtScreenWidth2) BoardsLeft(edtScreenWidth2, edtScreenWidth);
    if (Watched == edtScreenHeight2) BoardsLeft(edtScreenHeight2, edtScreenHeight);
  }
  return QDialog::eventFilter(Watched, Event);
}

// ---- scan ----

void TfmNewScreen::FillScanList() {
  const int group = rgScan->ItemIndex();
  if (group < 0 || group >= int(kScanGroups.size())) {
    cbbScan->ClearItems();
    return;
  }
  FillFromList(cbbScan, LanguageNode(QStringLiteral("配置参数/扫描类型")), &kScanGroups[size_t(group)]);
}

void TfmNewScreen::rgScanClick() {
  FillScanList();
  cbbScan->SetItemIndex(0);
  ShowScanPicture(GetTScanType(cbbScan));
}

void TfmNewScreen::cbbScanChange() {
  const int group = rgScan->ItemIndex(), position = cbbScan->ItemIndex();
  if (group < 0 || group >= int(kScanGroups.size()) || position < 0 || position >= int(kScanGroups[size_t(group)].size()))
    return;
  ShowScanPicture(GetTScanType(cbbScan));
}

int TfmNewScreen::GetTScanType(rz::TRzComboBox* AComBox) const {
  const int group = rgScan->ItemIndex(), position = AComBox->ItemIndex();
  if (group <= 0 || group >= int(kScanGroups.size())) return 0;
  const std::vector<int>& types = kScanGroups[size_t(group)];
  return position >= 0 && position < int(types.size()) ? types[size_t(position)] : 0;
}

void TfmNewScreen::GetcbbScanItem(int Index) {
  int group = 0, position = 0;
  if (!ScanTypePlace(Index, group, position)) return;
  if (rgScan->ItemIndex() != group) rgScan->SetItemIndex(group);
  cbbScan->SetItemIndex(position);
  ShowScanPicture(Index);
}

void TfmNewScreen::ShowScanPicture(int ScanType) {
  const QString name = ScanTypePicture(ScanType);
  const QString path = name.isEmpty() ? QString() : AppFolders::ResourcePath(QStringLiteral("Scantype\\") + name);
  QPixmap picture;
  if (!path.isEmpty() && QFileInfo::exists(path)) picture.load(path);
  if (picture.isNull())
    img1->clear();
  else
    img1->setPixmap(picture);
  img1->setProperty("Picture", picture.isNull() ? QString() : name);
}

// ---- opening ----

void TfmNewScreen::NewScreen(const QString& AName, int ADevNO) {
  FIsNew = true;
  SetSpinText(edtDeviceNO, ADevNO);
  edtDeviceName->SetText(AName + QString::number(ADevNO));
  // The dialog is kept: a new screen takes none of the screen shown or the card read before it, neither the
  // hidden address nor the card language nor the device id.
  edtDeviceMemo->SetText(QString());
  RzCbLanguage->SetItemIndex(0);
  SetSpinText(RzSpinDeviceId, 0);
  for (rz::TRzRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
    b->SetChecked(false);
  for (rz::TRzComboBox* c : {unitPadKind, unitPadKindCustom, edtDataKind, edtOEKind, edtScanType, cbbScan})
    c->SetItemIndex(-1);
  for (rz::TRzSpinEdit* e : {edtScreenWidth2, edtScreenHeight2, edtScreenWidth, edtScreenHeight}) {
    e->setEnabled(false);
    e->SetText(QStringLiteral("1"));
  }
  RadioButton1->SetChecked(true);
  ReadScreenParamCheck();
  ShowDeviceId();
}

void TfmNewScreen::ReadScreenParamCheck() {
  FScreenParamCheckShown = Ini().ReadBool(kSetting, QStringLiteral("ScreenParamCheck"), true);
  RzCbCheckSP->SetChecked(FScreenParamCheckShown);
}

// The card write sends the device id on a new screen as on a loaded one: where it is used, it is shown
// on both, whichever the dialog opened for first.
void TfmNewScreen::ShowDeviceId() {
  const bool useId = Ini().ReadBool(kSetting, QStringLiteral("SetDeciceId"), false);
  lblUseId->setVisible(useId);
  RzSpinDeviceId->setVisible(useId);
}

void TfmNewScreen::LoadScreen(const IFreeNode& AXML) {
  CheckScreenParamNode(AXML);
  FillParamLists();
  FIsNew = false;
  edtDeviceNO->SetText(AXML->GetAttribute(dockey::DeviceNO));
  edtDeviceName->SetText(AXML->GetAttribute(dockey::DeviceName));
  edtDeviceMemo->SetText(AXML->GetAttribute(dockey::Address));
  const int color = LenientInt(AXML->GetAttribute(dockey::ScreenColorIndex));
  rz::TRzRadioButton* colours[] = {RadioButton1, RadioButton2, RadioButton3};
  if (color >= 0 && color <= 2) {
    colours[color]->SetChecked(true);
    lblRGBType->setVisible(color == 2);
    cbbRGBType->setVisible(color == 2);
  }
  const int board = LenientInt(AXML->GetAttribute(dockey::UnitBoardValue));
  if (IsCustomUnitBoard(AXML->GetAttribute(dockey::UnitBoardKind))) {
    RadioButton5->SetChecked(true);
    unitPadKindCustom->SetItemIndex(board);
    unitPadKindCustomChange();
  } else {
    RadioButton4->SetChecked(true);
    unitPadKind->SetItemIndex(board);
    unitPadKindChange();
  }
  edtDataKind->SetItemIndex(LenientInt(AXML->GetAttribute(dockey::DataPoleIndex)));
  edtOEKind->SetItemIndex(LenientInt(AXML->GetAttribute(dockey::OEPoleIndex)));
  cbbRGBType->SetItemIndex(LenientInt(AttributeOf(AXML, dockey::RGBTypeIndex)));
  GetcbbScanItem(LenientInt(AXML->GetAttribute(dockey::ScanTypeIndex)));
  edtScreenWidth->SetText(AXML->GetAttribute(dockey::ScreenWidth).trimmed());
  edtScreenHeight->SetText(AXML->GetAttribute(dockey::ScreenHeight).trimmed());
  if (AXML->HasAttribute(dockey::CardLanguage)) {
    RzCbLanguage->SetItemIndex(LenientInt(AXML->GetAttribute(dockey::CardLanguage)));
  } else {
    RzCbLanguage->SetItemIndex(0);
    AXML->SetAttribute(dockey::CardLanguage, QStringLiteral("0"));
  }
  // The screen document keeps no device id: a card read for another screen gives this one none.
  SetSpinText(RzSpinDeviceId, 0);
  ReadScreenParamCheck();
  ShowDeviceId();
}

// ---- results ----

void TfmNewScreen::GetScreenProps(TScreenProps& Props) const {
  Props.DeviceNO = LenientInt(edtDeviceNO->Text());
  Props.DeviceName = edtDeviceName->Text();
  Props.Address = edtDeviceMemo->Text();
  if (ColorIndex() >= 0) {
    Props.ScreenColorIndex = ColorIndex();
    Props.ScreenColor = LanguageListName(QStringLiteral("配置参数/屏幕颜色"), ColorIndex());
  }
  if (RadioButton4->Checked()) {
    Props.UnitBoardKind = LangText(QStringLiteral("显示屏编辑界面/常用单元板"));
    Props.UnitBoardValue = SelectedBoard();
  } else if (RadioButton5->Checked()) {
    Props.UnitBoardKind = LangText(QStringLiteral("显示屏编辑界面/自定义单元板"));
    Props.UnitBoardValue = SelectedBoard();
  }
  Props.ScreenWidth = ScreenWidth();
  Props.ScreenHeight = ScreenHeight();
  Props.DataPole = edtDataKind->Text();
  Props.OEPole = edtOEKind->Text();
  Props.ScanType = cbbScan->Text();
  Props.DataPoleIndex = edtDataKind->ItemIndex();
  Props.OEPoleIndex = edtOEKind->ItemIndex();
  Props.RGBTypeIndex = cbbRGBType->ItemIndex();
  Props.ScanTypeIndex = GetTScanType(cbbScan);
  Props.CardLanguage = std::max(0, RzCbLanguage->ItemIndex());
}

int TfmNewScreen::SelectedBoard() const {
  const rz::TRzComboBox* list = RadioButton5->Checked() ? unitPadKindCustom : unitPadKind;
  return list->ItemIndex() >= 0 ? int(list->Object(list->ItemIndex())) : 0;
}

TScreenParamList TfmNewScreen::ParamList(bool FileOrder) const {
  TScreenParamList list{{dockey::DeviceNO, edtDeviceNO->Text()},
                        {dockey::DeviceName, edtDeviceName->Text()},
                        {dockey::Address, edtDeviceMemo->Text()}};
  if (ColorIndex() >= 0) {
    if (!FileOrder)
      list.emplace_back(dockey::ScreenColor, LanguageListName(QStringLiteral("配置参数/屏幕颜色"), ColorIndex()));
    list.emplace_back(dockey::ScreenColorIndex, QString::number(ColorIndex()));
  }
  if (RadioButton4->Checked())
    list.emplace_back(dockey::UnitBoardKind, LangText(QStringLiteral("显示屏编辑界面/单元板选择")));
  else if (RadioButton5->Checked())
    list.emplace_back(dockey::UnitBoardKind, LangText(QStringLiteral("显示屏编辑界面/自定义单元板")));
  if (RadioButton4->Checked() || RadioButton5->Checked())
    list.emplace_back(dockey::UnitBoardValue, QString::number(SelectedBoard()));
  const std::pair<QString, QString> rgb{dockey::RGBTypeIndex, QString::number(cbbRGBType->ItemIndex())};
  const std::pair<QString, QString> scan{dockey::ScanTypeIndex, QString::number(GetTScanType(cbbScan))};
  const std::pair<QString, QString> rest[] = {{dockey::ScreenWidth, edtScreenWidth->Text()},
                                              {dockey::ScreenHeight, edtScreenHeight->Text()},
                                              {dockey::DataPole, edtDataKind->Text()},
                                              {dockey::OEPole, edtOEKind->Text()},
                                              {dockey::ScanType, cbbScan->Text()},
                                              {dockey::DataPoleIndex, QString::number(edtDataKind->ItemIndex())},
                                              {dockey::OEPoleIndex, QString::number(edtOEKind->ItemIndex())},
                                              FileOrder ? scan : rgb,
                                              FileOrder ? rgb : scan,
                                              {dockey::CardLanguage, QString::number(RzCbLanguage->ItemIndex())}};
  list.insert(list.end(), std::begin(rest), std::end(rest));
  return list;
}

TScreenParamList TfmNewScreen::ScreenParams() const { return ParamList(false); }
TScreenParamList TfmNewScreen::ExportParams() const { return ParamList(true); }

// ---- commands ----

bool TfmNewScreen::Refused(bool Failed, const QString& Text) {
  if (Failed) TDMServices::Instance()->ShowAlert(Text);
  return Failed;
}

void TfmNewScreen::WriteIni() {
  // Only what changed: the comparison box as the user left it, the colour when it is another one.
  if (RzCbCheckSP->Checked() != FScreenParamCheckShown) {
    FScreenParamCheckShown = RzCbCheckSP->Checked();
    Ini().WriteBool(kSetting, QStringLiteral("ScreenParamCheck"), FScreenParamCheckShown);
  }
  if (Ini().ReadInteger(kSetting, QStringLiteral("ScreenColor"), 0) != GetDeviceColorEx())
    Ini().WriteInteger(kSetting, QStringLiteral("ScreenColor"), GetDeviceColorEx());
}

bool TfmNewScreen::SidesOutside() const {
  const auto side = [](int Dots) { return Dots < 1 || Dots > kMaxBoards; };
  return side(ScreenWidth()) || side(ScreenHeight());
}

void TfmNewScreen::LeaveTypedSize() {
  QWidget* focused = focusWidget();
  for (rz::TRzSpinEdit* size : {edtScreenWidth, edtScreenHeight, edtScreenWidth2, edtScreenHeight2}) {
    if (focused != size) continue;
    QFocusEvent leave(QEvent::FocusOut, Qt::OtherFocusReason);
    eventFilter(size, &leave);
    size->SetIntValue(size->GetIntValue());
  }
}

void TfmNewScreen::RzButton1Click() {
  // Enter confirms a size typed in its field without leaving it: it counts as a click does, which leaves it.
  LeaveTypedSize();
  // lifetime: the main window keeps this modal dialog for the whole run
  if (Refused(SidesOutside(), LangText(QStringLiteral("显示屏编辑界面/屏宽屏高超范围"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(qint64(ScreenWidth()) * ScreenHeight() > kMaxScreenDots, LangText(QStringLiteral("显示屏编辑界面/超范围"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtDeviceNO->Text().isEmpty(), LangText(QStringLiteral("显示屏编辑界面/请输入设备编号"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtDeviceName->Text().isEmpty(), LangText(QStringLiteral("显示屏编辑界面/请输入设备名称"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(ColorIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择屏种类"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(!RadioButton4->Checked() && !RadioButton5->Checked(), LangText(QStringLiteral("显示屏编辑界面/请选择单元板"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtDataKind->ItemIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择数据极性"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtOEKind->ItemIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择OE极性"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(cbbScan->ItemIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择扫描类型"))))
    return;
  WriteIni();
  accept();
}

QStringList TfmNewScreen::OutsideTheDialog(const TScreenParamStream& Card) const {
  QStringList outside;
  const auto check = [&](bool Inside, const QString& Caption, int Value) {
    if (!Inside) outside << QStringLiteral("%1 %2").arg(LangText(Caption)).arg(Value);
  };
  const auto side = [](int Dots) { return Dots >= 1 && Dots <= kMaxBoards; };
  const auto item = [](const rz::TRzComboBox* List, int Index) { return Index >= 0 && Index < List->Count(); };
  check(side(Card.Width), QStringLiteral("显示屏编辑界面/屏宽文本"), Card.Width);
  check(side(Card.Height), QStringLiteral("显示屏编辑界面/屏高文本"), Card.Height);
  check(item(edtDataKind, int(Card.DataKind)), QStringLiteral("显示屏编辑界面/数据极性"), int(Card.DataKind));
  check(item(edtOEKind, int(Card.OEKind)), QStringLiteral("显示屏编辑界面/OE极性"), int(Card.OEKind));
  int group = 0, position = 0;
  check(ScanTypePlace(int(Card.ScanType), group, position), QStringLiteral("显示屏编辑界面/扫描类型"), int(Card.ScanType));
  check(item(RzCbLanguage, Card.Language), QStringLiteral("显示屏编辑界面/显示屏提示语言"), Card.Language);
  check(item(cbbRGBType, Card.RGBType), QStringLiteral("显示屏编辑界面/点阵类型"), Card.RGBType);
  if (Card.DeviceId < 0 || Card.DeviceId > kMaxDeviceId) outside << QStringLiteral("ID %1").arg(Card.DeviceId);
  return outside;
}

void TfmNewScreen::SpeedButtonReadScreenParam1Click(QWidget* Sender) {
  auto busy = StartWaitCtrl(Sender, LangText(QStringLiteral("显示屏编辑界面/读取中")));
  TScreenParamStream card;
  TLEDScreenMgr& led = TDM::Instance()->LED();
  {
    const TCommand command(*this);
    led.GetScreenParam(&card);
  }
  // Stopped (the program closing): nothing was read, and nothing is said to have been.
  if (led.Aborted()) return;
  // A card never written answers zeros: a reply the fields cannot hold would become a screen no dialog
  // opens again, so it changes nothing.
  const QStringList outside = OutsideTheDialog(card);
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  if (Refused(!outside.isEmpty(), LangText(QStringLiteral("显示屏编辑界面/读到的屏参超范围"), {outside.join(QStringLiteral(", "))})))
    return;
  const int color = int(card.ColorStyle);
  rz::TRzRadioButton* colours[] = {RadioButton1, RadioButton2, RadioButton3};
  colours[color]->SetChecked(true);
  lblRGBType->setVisible(color == 2);
  cbbRGBType->setVisible(color == 2);
  RzCbLanguage->SetItemIndex(card.Language);
  edtDataKind->SetItemIndex(int(card.DataKind));
  edtOEKind->SetItemIndex(int(card.OEKind));
  GetcbbScanItem(int(card.ScanType));
  SetSpinText(edtScreenWidth, card.Width);
  SetSpinText(edtScreenHeight, card.Height);
  RzCbLanguage->SetItemIndex(card.Language);
  cbbRGBType->SetItemIndex(card.RGBType);
  SetSpinText(RzSpinDeviceId, card.DeviceId);
  TDMServices::Instance()->ShowInfo(LangText(QStringLiteral("显示屏编辑界面/屏参读取成功")));
}

void TfmNewScreen::SpeedButtonWriteScreenParam1Click(QWidget* Sender) {
  LeaveTypedSize();
  auto busy = StartWaitCtrl(Sender, LangText(QStringLiteral("系统参数/处理中")));
  // lifetime: the main window keeps this modal dialog for the whole run
  if (Refused(edtDeviceNO->Text().isEmpty(), LangText(QStringLiteral("显示屏编辑界面/请输入设备编号"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtDeviceName->Text().isEmpty(), LangText(QStringLiteral("显示屏编辑界面/请输入设备名称"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(ColorIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请输入设备颜色"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(SidesOutside(), LangText(QStringLiteral("显示屏编辑界面/屏宽屏高超范围"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(qint64(ScreenWidth()) * ScreenHeight() > kMaxScreenDots, LangText(QStringLiteral("显示屏编辑界面/超范围"))) ||
      // An unselected list would reach the card as 255.
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtDataKind->ItemIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择数据极性"))) ||
      // lifetime: the main window keeps this modal dialog for the whole run
      Refused(edtOEKind->ItemIndex() < 0, LangText(QStringLiteral("显示屏编辑界面/请选择OE极性"))))
    return;
  {
    const TCommand command(*this);
    // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
    TDM::Instance()->LED().SetScreenParam(
        ScreenWidth(), ScreenHeight(), TScreenColorStyle(GetDeviceColor()), TPoleKind(edtDataKind->ItemIndex()),
        TPoleKind(edtOEKind->ItemIndex()), TScanType(GetTScanType(cbbScan)),
        uint8_t(std::max(0, RzCbLanguage->ItemIndex())), std::max(0, cbbRGBType->ItemIndex()), SpinInt(RzSpinDeviceId));
  }
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  TDMServices::Instance()->ShowInfo(LangText(QStringLiteral("显示屏编辑界面/屏参设置成功")));
  if (!FIsNew && OnApplyToScreen) {
    // The main window's handler redraws the screen, and may free this dialog with it.
    const QPointer<TfmNewScreen> alive(this);
    OnApplyToScreen();
    if (!alive) return;
  }
  WriteIni();
}

QString ParamFileFilter() {
  // A language file without the text keeps a filter that still finds the files.
  const QString filter = LangText(QStringLiteral("显示屏编辑界面/屏参文件"));
  return filter.contains(u'|') ? filter : QStringLiteral("file(*.qv)|*.qv");
}

void TfmNewScreen::RzBtExportClick() {
  const QString folder = AppFolders::DataPath(QStringLiteral("DevSet\\"));
  QDir().mkpath(folder);
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  QString name = ChooseFile({TFileDialogKind::fdSave, QString(), folder, ParamFileFilter()});
  if (name.isEmpty()) return;
  const QString file = QFileInfo(name).fileName();
  const qsizetype dot = file.lastIndexOf(u'.');
  if (dot < 0)
    name += QStringLiteral(".qv");
  else if (file.mid(dot) != QStringLiteral(".qv"))
    throw Exception(QStringLiteral("no valid file name!"));
  const IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  for (const auto& [attribute, value] : ExportParams()) root->SetAttribute(attribute, value);
  root->SaveToFile(AppFolders::ToNativeSeparators(name));
}

IFreeNode ChooseScreenParamFile() {
  const QString folder = AppFolders::DataPath(QStringLiteral("DevSet\\"));
  QDir().mkpath(folder);
  // lifetime: the main window keeps this modal dialog for the whole run
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), folder, ParamFileFilter()});
  const QString path = AppFolders::ToNativeSeparators(name);
  // Only ".qv" exactly, as the export writes it.
  if (name.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(path).fileName().endsWith(QStringLiteral(".qv"))) return {};
  const IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  try {
    root->LoadFromFile(path);
  } catch (const EXmlFormatError& e) {
    // Bytes of another kind are told apart in the user's language; the XML layer's words are for the trace.
    DebugPrint("Import screen parameters:", path, e.Message());
    throw Exception(LangText(QStringLiteral("提示框/不是屏参文件"), {path}));
  }
  return root;
}

void TfmNewScreen::RzBtLoadClick() {
  // lifetime: the main window keeps this modal dialog for the whole run
  const IFreeNode root = ChooseScreenParamFile();
  if (!root) return;
  // The imported values fill the dialog; what it was opened for (a new screen or a given one) stays, and so
  // does the device id, which no parameter file carries.
  const bool isNew = FIsNew;
  const int deviceId = SpinInt(RzSpinDeviceId);
  LoadScreen(root);
  FIsNew = isNew;
  SetSpinText(RzSpinDeviceId, deviceId);
}

}  // namespace tavrino
