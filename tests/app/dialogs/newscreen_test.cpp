// The screen parameter dialog: boards and sizes, scan wiring, the OK checks, loading a screen, the card
// read and write over a simulated card, and parameter files.
#include "app/dialogs/newscreen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../base/modaldialog.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/radiogroup.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/screendoc.h"
#include "platform/system/folders.h"
#include "protocol/connection/dm.h"
#include "protocol/device/devicepackets.h"
#include "realinput.h"
#include "testsupport.h"

namespace tavrino::test {
namespace {

using cardsim::TCardSim;

class NewScreenDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    Folder = TempRoot() + QStringLiteral("/newscreen%1").arg(++n);
    QDir().mkpath(Folder);
    dm = std::make_unique<TDM>(Folder + QStringLiteral("/settings.ini"));
    dialog = std::make_unique<TfmNewScreen>();
    dialog->show();
    Activate(*dialog);
    Messages().clear();
  }
  void TearDown() override {
    dialog.reset();
    dm.reset();
  }

  QString Setting(const char* key) { return dm->Ini().ReadString(QStringLiteral("Setting"), QLatin1String(key)); }
  static QString Picture(const TfmNewScreen& d) { return d.img1->property("Picture").toString(); }
  static void Type(rz::TRzSpinEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Leaves an edit as a user does, by moving the focus on.
  void Leave() { dialog->edtDeviceName->setFocus(); }
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const RecordedMessage& m : Messages()) texts.push_back(m.Text);
    return texts;
  }
  // A copy of a node without one attribute, or with Value in its place.
  static IFreeNode CopyOf(const IFreeNode& node, const QString& name, const char* Value = nullptr) {
    IFreeNode copy = CreateRootFreeNode(node->NodeName());
    for (int i = 0; i < node->GetAttributeCount(); ++i) {
      const QString attribute = node->GetAttributeName(i);
      if (attribute != name)
        copy->SetAttribute(attribute, node->GetAttribute(attribute));
      else if (Value)
        copy->SetAttribute(attribute, QString::fromUtf8(Value));
    }
    return copy;
  }
  // A screen root as the screen document stores it.
  static IFreeNode ScreenNode() {
    IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
    const char* attributes[][2] = {
        {"设备编号", "7"},        {"设备名称", "大门"},     {"安装地址", "北门"},  {"屏幕颜色INDEX", "1"},
        {"单元板类型", "自定义单元板"}, {"单元板取值", "6"}, {"屏宽点数", "96"},  {"屏高点数", "64"},
        {"数据极性INDEX", "1"},   {"OE极性INDEX", "0"},    {"扫描类型INDEX", "15"}, {"RGB类型INDEX", "0"},
        {"语言", "1"}};
    for (const auto& a : attributes) root->SetAttribute(QString::fromUtf8(a[0]), QString::fromUtf8(a[1]));
    return root;
  }

  QString Folder;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TfmNewScreen> dialog;
};

TEST_F(NewScreenDialog, ANewScreenIsOneBoardOfTheFirstCommonBoardAndAColourRefillsEveryList) {
  TfmNewScreen& d = *dialog;
  d.NewScreen(QStringLiteral("显示屏"), 3);
  EXPECT_TRUE(d.IsNew());
  EXPECT_EQ(d.edtDeviceNO->Text(), QStringLiteral("3"));
  EXPECT_EQ(d.edtDeviceName->Text(), QStringLiteral("显示屏3"));
  EXPECT_TRUE(d.RadioButton1->Checked());
  EXPECT_TRUE(d.RadioButton4->Checked());
  EXPECT_FALSE(d.unitPadKindCustom->isEnabled());
  EXPECT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 单色户外 32*16"));
  EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("32*16"));
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("32"));
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("16"));
  EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("1"));
  EXPECT_EQ(d.edtScreenHeight2->Text(), QStringLiteral("1"));
  EXPECT_EQ(d.edtScreenWidth->Increment(), 32);
  EXPECT_EQ(d.edtScreenWidth->Min(), 32);
  EXPECT_EQ(d.edtScreenHeight->Increment(), 16);
  EXPECT_EQ(d.edtScreenHeight->Min(), 16);
  EXPECT_EQ(d.Label10->Caption(), QStringLiteral("512"));
  EXPECT_EQ(d.Label3->Caption(), QStringLiteral("1"));
  EXPECT_EQ(d.edtDataKind->Text(), QStringLiteral("数据低有效"));
  EXPECT_EQ(d.edtOEKind->Text(), QStringLiteral("OE低有效"));
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 4);
  EXPECT_EQ(d.rgScan->ItemIndex(), 2);
  EXPECT_EQ(Picture(d), QStringLiteral("4_1.bmp"));
  EXPECT_FALSE(d.cbbRGBType->isVisible());
  EXPECT_EQ(d.RzCbLanguage->Count(), 2);
  EXPECT_EQ(d.GetDeviceColor(), 0);
  EXPECT_EQ(d.GetDeviceColorEx(), 1);
  d.grab().save(OutputPath(QStringLiteral("newscreen_single.png")));

  // Full colour: its own boards, polarities and scan; the RGB type shows.
  QTest::mouseClick(d.RadioButton3, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_TRUE(d.RadioButton3->Checked());
  EXPECT_FALSE(d.RadioButton1->Checked());
  EXPECT_EQ(d.unitPadKind->Count(), 4);
  EXPECT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 全彩户外 32*16"));
  EXPECT_EQ(d.edtOEKind->Text(), QStringLiteral("OE高有效"));
  EXPECT_TRUE(d.cbbRGBType->isVisible());
  EXPECT_EQ(d.cbbRGBType->Text(), QStringLiteral("RGB"));
  EXPECT_EQ(d.GetDeviceColor(), 2);
  EXPECT_EQ(d.GetDeviceColorEx(), 3);
  d.unitPadKind->SetItemIndex(3);  // "P8 全彩户外 32*16", 1/8 scan wiring 5
  d.unitPadKindChange();
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 15);
  EXPECT_EQ(Picture(d), QStringLiteral("8_4.bmp"));
  d.grab().save(OutputPath(QStringLiteral("newscreen_full.png")));

  // The custom list keeps polarity and scan, and sizes by its own text.
  QTest::mouseClick(d.RadioButton5, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_TRUE(d.unitPadKindCustom->isEnabled());
  EXPECT_FALSE(d.unitPadKind->isEnabled());
  EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("32*16"));  // still selected from the common board
  d.unitPadKindCustom->SetItemIndex(9);
  d.unitPadKindCustomChange();
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("64"));
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("32"));
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 15);
  // Another colour selects the first board of the list in use; the size stays, in whole boards.
  QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("4*4"));
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("64"));
  EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("16"));
  EXPECT_FALSE(d.cbbRGBType->isVisible());
}

// A colour chosen after the size was typed keeps the size, in whole boards of the board the colour
// brings, instead of going back to one board without a word.
TEST_F(NewScreenDialog, AColourChosenAfterTheSizeKeepsTheSize) {
  TfmNewScreen& d = *dialog;
  const struct {
    const char* Name;
    rz::TRzRadioButton* TfmNewScreen::*Colour;
    const char* Width;
    const char* Height;
    const char* ShownWidth;
    const char* ShownHeight;
  } cases[] = {
      {"dual, height typed", &TfmNewScreen::RadioButton2, "32", "48", "32", "48"},
      {"full, both typed", &TfmNewScreen::RadioButton3, "96", "64", "96", "64"},
      {"dual, not whole boards", &TfmNewScreen::RadioButton2, "100", "40", "96", "32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    d.NewScreen(QStringLiteral("显示屏"), 1);
    Type(d.edtScreenWidth, QLatin1String(c.Width));
    Type(d.edtScreenHeight, QLatin1String(c.Height));
    QTest::mouseClick(d.*c.Colour, Qt::LeftButton, {}, QPoint(6, 10));
    ASSERT_TRUE((d.*c.Colour)->Checked());
    EXPECT_EQ(d.edtScreenWidth->Text(), QLatin1String(c.ShownWidth));
    EXPECT_EQ(d.edtScreenHeight->Text(), QLatin1String(c.ShownHeight));
    EXPECT_EQ(d.edtScreenHeight2->Text(), QString::number(QString::fromLatin1(c.ShownHeight).toInt() / 16));
  }
}

TEST_F(NewScreenDialog, BoardsAndDotsFollowEachOther) {
  TfmNewScreen& d = *dialog;
  d.NewScreen(QStringLiteral("显示屏"), 1);
  ASSERT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 单色户外 32*16"));
  Type(d.edtScreenWidth, QStringLiteral("70"));
  EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("2"));
  Leave();
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("64"));
  Type(d.edtScreenWidth2, QStringLiteral("5"));
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("160"));
  Type(d.edtScreenWidth, QStringLiteral("100"));
  EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("3"));
  Type(d.edtScreenHeight2, QStringLiteral("4"));  // leaving the width snaps it to three boards
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("96"));
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("64"));
  EXPECT_EQ(d.Label10->Caption(), QStringLiteral("6144"));
  EXPECT_EQ(d.Label3->Caption(), QStringLiteral("12"));
  // A multiple of the board stays as typed; a value below one board becomes one board.
  Type(d.edtScreenHeight, QStringLiteral("48"));
  d.edtScreenWidth->setFocus();
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("48"));
  Type(d.edtScreenHeight, QStringLiteral("5"));
  Leave();
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("16"));
  EXPECT_EQ(d.edtScreenHeight2->Text(), QStringLiteral("1"));
}

TEST_F(NewScreenDialog, ScanTypesSelectGroupWiringAndPicture) {
  TfmNewScreen& d = *dialog;
  d.NewScreen(QStringLiteral("显示屏"), 1);
  d.GetcbbScanItem(15);
  EXPECT_EQ(d.rgScan->ItemIndex(), 1);
  EXPECT_EQ(d.cbbScan->ItemIndex(), 4);
  EXPECT_EQ(d.cbbScan->Text(), QStringLiteral("1/8扫描 走线5"));
  EXPECT_EQ(Picture(d), QStringLiteral("8_4.bmp"));
  EXPECT_FALSE(d.img1->pixmap().isNull());
  d.GetcbbScanItem(17);
  EXPECT_EQ(d.rgScan->ItemIndex(), 2);
  EXPECT_EQ(d.cbbScan->ItemIndex(), 9);
  EXPECT_TRUE(d.img1->pixmap().isNull());
  d.GetcbbScanItem(18);
  EXPECT_EQ(d.rgScan->ItemIndex(), 2);
  EXPECT_EQ(d.cbbScan->ItemIndex(), 9);
  // Every scan type comes back as itself, with its picture when it has one, and every named picture exists.
  for (int type = 0; type < 18; ++type) {
    d.GetcbbScanItem(type);
    EXPECT_EQ(d.GetTScanType(d.cbbScan), type);
    const QString picture = ScanTypePicture(type);
    EXPECT_EQ(Picture(d), picture) << type;
    if (!picture.isEmpty()) {
      EXPECT_TRUE(QFile::exists(SourcePath(QStringLiteral("resources/Scantype/")) + picture)) << type;
    }
  }
  // Choosing a group shows its first wiring.
  d.rgScan->SetItemIndex(0);
  EXPECT_EQ(d.cbbScan->Count(), 1);
  EXPECT_EQ(Picture(d), QStringLiteral("16_0.bmp"));
  d.rgScan->SetItemIndex(3);
  EXPECT_EQ(d.cbbScan->Count(), 2);
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 12);
}

TEST_F(NewScreenDialog, OkChecksInOrderAndLeavesTheValues) {
  TfmNewScreen& d = *dialog;
  // Each breaks one condition; OK reports the first broken one although the later ones fail too.
  const std::function<void()> breaks[] = {
      [&] { d.edtScreenWidth->SetText(QStringLiteral("1025")), d.edtScreenHeight->SetText(QStringLiteral("512")); },
      [&] { d.edtDeviceNO->SetText(QString()); },
      [&] { d.edtDeviceName->SetText(QString()); },
      [&] {
        for (rz::TRzRadioButton* b : {d.RadioButton1, d.RadioButton2, d.RadioButton3}) b->SetChecked(false);
      },
      [&] {
        for (rz::TRzRadioButton* b : {d.RadioButton4, d.RadioButton5}) b->SetChecked(false);
      },
      [&] { d.edtDataKind->SetItemIndex(-1); },
      [&] { d.edtOEKind->SetItemIndex(-1); },
      [&] { d.cbbScan->SetItemIndex(-1); }};
  const char* alerts[] = {"超范围",       "请输入设备编号", "请输入设备名称", "请选择屏种类",
                          "请选择单元板", "请选择数据极性", "请选择OE极性",   "请选择扫描类型"};
  for (size_t first = 0; first < std::size(breaks); ++first) {
    SCOPED_TRACE(alerts[first]);
    d.NewScreen(QStringLiteral("显示屏"), 1);
    for (size_t i = first; i < std::size(breaks); ++i) breaks[i]();
    const TScreenParamList before = d.ExportParams();
    Messages().clear();
    d.setResult(0);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
    EXPECT_EQ(Messages()[0].Text, dm->Text(QStringLiteral("显示屏编辑界面/") + QString::fromUtf8(alerts[first])));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ExportParams(), before);
  }
  // 1024 x 512 is the largest screen.
  d.NewScreen(QStringLiteral("显示屏"), 1);
  QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, 10));
  d.RzCbCheckSP->SetChecked(false);
  d.edtScreenWidth->SetText(QStringLiteral("1024"));
  d.edtScreenHeight->SetText(QStringLiteral("512"));
  Messages().clear();
  QTest::mouseClick(d.RzButton1, Qt::LeftButton);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Setting("ScreenParamCheck"), QStringLiteral("0"));
  EXPECT_EQ(Setting("ScreenColor"), QStringLiteral("2"));
}

// A width or height typed out of range or off the board's step shows, once OK is pressed, the value the
// screen gets: the largest whole number of boards within the range, or one board at least.
TEST_F(NewScreenDialog, ATypedSizeShowsWhatIsApplied) {
  TfmNewScreen& d = *dialog;
  const struct {
    bool Width;
    const char* Typed;
    int Applied;
  } cases[] = {{true, "99999", 8992}, {true, "100", 96}, {true, "9000", 8992}, {true, "20", 32}, {true, "64", 64},
               {false, "99999", 8992}, {false, "100", 96}, {false, "5", 16}};
  for (const bool leaveFirst : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Width ? "width " : "height ") + c.Typed + (leaveFirst ? " left" : " OK at once"));
      d.NewScreen(QStringLiteral("显示屏"), 1);
      d.show();
      Activate(d);
      ASSERT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 单色户外 32*16"));
      rz::TRzSpinEdit* typed = c.Width ? d.edtScreenWidth : d.edtScreenHeight;
      Type(typed, QLatin1String(c.Typed));
      if (leaveFirst) Leave();
      d.setResult(0);
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      ASSERT_EQ(d.result(), QDialog::Accepted);
      TScreenProps props;
      d.GetScreenProps(props);
      const int applied = c.Width ? props.ScreenWidth : props.ScreenHeight;
      EXPECT_EQ(applied, c.Applied);
      EXPECT_EQ(typed->Text(), QString::number(applied));
      EXPECT_EQ((c.Width ? d.edtScreenWidth2 : d.edtScreenHeight2)->Text(),
                QString::number(applied / (c.Width ? 32 : 16)));
    }
  }
}

// Boards typed across or down give the dots of whole boards within the dot fields' range, as dots typed
// there do; leaving the board field shows the boards that fit.
TEST_F(NewScreenDialog, TypedBoardsStayWithinTheDotRange) {
  TfmNewScreen& d = *dialog;
  const struct {
    bool Width;
    const char* Typed;
    int Dots, Boards;
  } cases[] = {{true, "300", 8992, 281}, {false, "600", 8992, 562}, {true, "5", 160, 5}, {false, "3", 48, 3}};
  for (const bool leaveFirst : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Width ? "across " : "down ") + c.Typed + (leaveFirst ? " left" : " OK at once"));
      d.NewScreen(QStringLiteral("显示屏"), 1);
      d.show();
      Activate(d);
      ASSERT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 单色户外 32*16"));
      rz::TRzSpinEdit* boards = c.Width ? d.edtScreenWidth2 : d.edtScreenHeight2;
      rz::TRzSpinEdit* dots = c.Width ? d.edtScreenWidth : d.edtScreenHeight;
      Type(boards, QLatin1String(c.Typed));
      EXPECT_EQ(dots->Text(), QString::number(c.Dots));
      if (leaveFirst) {
        Leave();
        EXPECT_EQ(boards->Text(), QString::number(c.Boards));
      }
      d.setResult(0);
      QTest::mouseClick(d.RzButton1, Qt::LeftButton);
      ASSERT_EQ(d.result(), QDialog::Accepted);
      TScreenProps props;
      d.GetScreenProps(props);
      EXPECT_EQ(c.Width ? props.ScreenWidth : props.ScreenHeight, c.Dots);
      EXPECT_EQ(boards->Text(), QString::number(c.Boards));
    }
  }
}

TEST_F(NewScreenDialog, LoadingAScreenFillsTheDialogAndReadsTheBoardKindEitherWay) {
  TfmNewScreen& d = *dialog;
  dm->Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("SetDeciceId"), true);
  dm->Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);
  IFreeNode node = ScreenNode();
  d.NewScreen(QStringLiteral("显示屏"), 1);
  d.LoadScreen(node);
  EXPECT_FALSE(d.IsNew());
  EXPECT_EQ(d.edtDeviceNO->Text(), QStringLiteral("7"));
  EXPECT_EQ(d.edtDeviceName->Text(), QStringLiteral("大门"));
  EXPECT_EQ(d.edtDeviceMemo->Text(), QStringLiteral("北门"));
  EXPECT_TRUE(d.RadioButton2->Checked());
  EXPECT_TRUE(d.RadioButton5->Checked());
  EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("32*32"));
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("96"));
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("64"));
  EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("3"));
  EXPECT_EQ(d.edtScreenHeight2->Text(), QStringLiteral("2"));
  EXPECT_EQ(d.edtDataKind->ItemIndex(), 1);
  EXPECT_EQ(d.edtOEKind->ItemIndex(), 0);
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 15);
  EXPECT_EQ(d.RzCbLanguage->ItemIndex(), 1);
  EXPECT_FALSE(d.RzCbCheckSP->Checked());
  EXPECT_TRUE(d.RzSpinDeviceId->isVisible());

  // The stored kind is a caption; "1" and the custom caption mean the custom list, anything else the common one.
  const struct {
    const char* Kind;
    bool Custom;
  } kinds[] = {{"自定义单元板", true}, {"1", true}, {"单元板选择", false}, {"常用单元板", false}, {"0", false}};
  for (const auto& k : kinds) {
    node->SetAttribute(dockey::UnitBoardKind, QString::fromUtf8(k.Kind));
    node->SetAttribute(dockey::UnitBoardValue, QStringLiteral("2"));
    d.LoadScreen(node);
    EXPECT_EQ(d.RadioButton5->Checked(), k.Custom) << k.Kind;
    EXPECT_EQ(d.RadioButton4->Checked(), !k.Custom) << k.Kind;
    EXPECT_EQ((k.Custom ? d.unitPadKindCustom : d.unitPadKind)->ItemIndex(), 2) << k.Kind;
  }

  // A node without "语言" takes the first card language and gains the attribute.
  IFreeNode bare = CopyOf(ScreenNode(), dockey::CardLanguage);
  d.LoadScreen(bare);
  EXPECT_EQ(d.RzCbLanguage->ItemIndex(), 0);
  EXPECT_EQ(bare->GetAttribute(dockey::CardLanguage), QStringLiteral("0"));

  // A node that lacks a value or holds a non-number changes nothing and names the attribute.
  const TScreenParamList before = d.ExportParams();
  const struct {
    const char *Attribute, *Value;
  } faults[] = {{"屏宽点数", nullptr}, {"扫描类型INDEX", "x"}, {"单元板取值", nullptr}, {"屏高点数", "0"}};
  for (const auto& f : faults) {
    IFreeNode bad = ScreenNode();
    bad->SetAttribute(dockey::ScreenColorIndex, QStringLiteral("0"));  // would change the colour first
    const QString name = QString::fromUtf8(f.Attribute);
    IFreeNode copy = CopyOf(bad, name, f.Value);
    const QString error = ErrorOf([&] { d.LoadScreen(copy); });
    EXPECT_TRUE(error.contains(u'[' + name + u']')) << error.toStdString();
    EXPECT_EQ(d.ExportParams(), before) << f.Attribute;
  }
}

// The device id (and the card write that sends it) is offered on a new screen as on a loaded one, as the
// setting saved last asks, whichever the dialog was opened for first.
TEST_F(NewScreenDialog, TheDeviceIdShowsOnEveryOpeningAsTheSettingAsks) {
  TfmNewScreen& d = *dialog;
  const struct {
    bool Setting, Load;
  } openings[] = {{true, false}, {false, true}, {true, true}, {false, false}, {true, false}};
  for (const auto& o : openings) {
    SCOPED_TRACE(std::string(o.Load ? "load " : "new ") + (o.Setting ? "with id" : "without id"));
    dm->Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("SetDeciceId"), o.Setting);
    if (o.Load)
      d.LoadScreen(ScreenNode());
    else
      d.NewScreen(QStringLiteral("显示屏"), 1);
    EXPECT_EQ(d.RzSpinDeviceId->isVisible(), o.Setting);
    EXPECT_EQ(d.lblUseId->isVisible(), o.Setting);
  }
}

// The stored kind is the caption of the language the screen was written in: a screen written under one
// language keeps its custom board when opened under another.
TEST_F(NewScreenDialog, ACustomBoardWrittenUnderAnotherLanguageLoadsAsTheCustomBoard) {
  const struct {
    const char *Language, *Kind;
    bool Custom;
  } cases[] = {{"English", "自定义单元板", true}, {"English", "Custom board", true}, {"English", "单元板选择", false},
               {"Chinese", "Custom board", true}, {"Chinese", "Unit board", false}, {"Chinese", "Common board", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Language) + " reading " + c.Kind);
    dm->LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(c.Language)));
    TfmNewScreen d;
    IFreeNode node = ScreenNode();
    node->SetAttribute(dockey::UnitBoardKind, QString::fromUtf8(c.Kind));
    node->SetAttribute(dockey::UnitBoardValue, QStringLiteral("2"));
    d.LoadScreen(node);
    EXPECT_EQ(d.RadioButton5->Checked(), c.Custom);
    EXPECT_EQ(d.RadioButton4->Checked(), !c.Custom);
    EXPECT_EQ((c.Custom ? d.unitPadKindCustom : d.unitPadKind)->ItemIndex(), 2);
    if (c.Custom) {
      EXPECT_EQ(d.unitPadKindCustom->Text(), QStringLiteral("16*8"));
      EXPECT_EQ(d.edtScreenWidth2->Text(), QStringLiteral("6"));  // 96 dots of 16
    }
  }
}

TEST_F(NewScreenDialog, TheCardWriteSendsTheDialogsValuesAndTheReadFillsTheDialog) {
  TCardSim sim;
  OpenOnSim(dm->LED(), sim, ctByCOMM);
  TfmNewScreen& d = *dialog;
  int applied = 0;
  d.OnApplyToScreen = [&] { ++applied; };
  d.NewScreen(QStringLiteral("显示屏"), 1);
  QTest::mouseClick(d.RadioButton3, Qt::LeftButton, {}, QPoint(6, 10));
  d.GetcbbScanItem(15);
  d.edtDataKind->SetItemIndex(1);
  d.cbbRGBType->SetItemIndex(2);
  d.RzCbLanguage->SetItemIndex(1);
  d.edtScreenWidth->SetText(QStringLiteral("160"));
  d.edtScreenHeight->SetText(QStringLiteral("64"));

  // Over the limit: refused before anything is sent.
  d.edtScreenWidth->SetText(QStringLiteral("1025"));
  d.edtScreenHeight->SetText(QStringLiteral("512"));
  QTest::mouseClick(d.btnWriteScreenParam, Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), std::vector<QString>{dm->Text(QStringLiteral("显示屏编辑界面/超范围"))});
  EXPECT_TRUE(sim.Received().empty());
  d.edtScreenWidth->SetText(QStringLiteral("160"));
  d.edtScreenHeight->SetText(QStringLiteral("64"));
  Messages().clear();

  QTest::mouseClick(d.btnWriteScreenParam, Qt::LeftButton);
  ASSERT_EQ(sim.Received().size(), 1);
  const QByteArray frame = sim.Received()[0].Frame;
  // Command, width and height in 8-dot units, colour + 1, data, OE, scan, language, RGB type, device id.
  EXPECT_EQ(ToHex(frame.mid(14, 12)),
            QStringLiteral("50 14 00 08 00 03 01 01 %1 01 02 00").arg(ScanTypeByte(st86), 2, 16, QLatin1Char('0')).toUpper());
  EXPECT_EQ(MessageTexts(), std::vector<QString>{dm->Text(QStringLiteral("显示屏编辑界面/屏参设置成功"))});
  EXPECT_EQ(applied, 0);  // a new screen has no screen to apply it to yet
  EXPECT_EQ(Setting("ScreenColor"), QStringLiteral("3"));
  EXPECT_TRUE(d.btnWriteScreenParam->isEnabled());
  EXPECT_EQ(d.btnWriteScreenParam->Caption(), dm->Text(QStringLiteral("显示屏编辑界面/设置屏参")));

  // The card keeps what it was sent; the read puts it back into a dialog showing something else.
  d.NewScreen(QStringLiteral("显示屏"), 1);
  Messages().clear();
  QTest::mouseClick(d.btnReadScreenParam, Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), std::vector<QString>{dm->Text(QStringLiteral("显示屏编辑界面/屏参读取成功"))});
  EXPECT_TRUE(d.RadioButton3->Checked());
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("160"));
  EXPECT_EQ(d.edtScreenHeight->Text(), QStringLiteral("64"));
  EXPECT_EQ(d.edtDataKind->ItemIndex(), 1);
  EXPECT_EQ(d.edtOEKind->ItemIndex(), 1);
  EXPECT_EQ(d.GetTScanType(d.cbbScan), 15);
  EXPECT_EQ(d.RzCbLanguage->ItemIndex(), 1);
  EXPECT_EQ(d.cbbRGBType->ItemIndex(), 2);
  EXPECT_TRUE(d.btnReadScreenParam->isEnabled());

  // A screen that was loaded takes the written values at once.
  d.LoadScreen(ScreenNode());
  Messages().clear();
  QTest::mouseClick(d.btnWriteScreenParam, Qt::LeftButton);
  EXPECT_EQ(applied, 1);
}

// A card never written answers zeros; a reply the fields cannot hold changes no field and names what it held,
// so that OK cannot store a screen that no dialog opens again.
TEST_F(NewScreenDialog, ACardReplyOutsideTheDialogsRangesChangesNoFieldAndSaysSo) {
  const struct {
    const char* Name;
    std::function<void(TLEDScreenMgr&)> Write;
    const char* Outside;
  } cases[] = {
      {"never written", {}, "屏宽 0, 屏高 0"},
      {"too wide", [](TLEDScreenMgr& led) { led.SetScreenParam(9008, 16, csDouble, pkHigh, pkLow, st10, 1, 0, 0); }, "屏宽 9008"},
      {"unknown dot matrix and id",
       [](TLEDScreenMgr& led) { led.SetScreenParam(64, 32, csSingle, pkLow, pkLow, st00, 0, 7, 30); },
       "点阵类型 7, ID 30"},
  };
  TCardSim sim;
  OpenOnSim(dm->LED(), sim, ctByCOMM);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Write) c.Write(dm->LED());
    TfmNewScreen& d = *dialog;
    d.NewScreen(QStringLiteral("显示屏"), 1);
    d.show();
    Activate(d);
    QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, 10));
    d.edtScreenWidth2->SetText(QStringLiteral("3"));
    d.RzSpinDeviceId->SetText(QStringLiteral("4"));
    const TScreenParamList before = d.ExportParams();
    Messages().clear();
    QTest::mouseClick(d.btnReadScreenParam, Qt::LeftButton);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
    EXPECT_EQ(Messages()[0].Text, LangText(QStringLiteral("显示屏编辑界面/读到的屏参超范围"), {QString::fromUtf8(c.Outside)}));
    EXPECT_EQ(d.ExportParams(), before);
    EXPECT_EQ(d.RzSpinDeviceId->Text(), QStringLiteral("4"));
    EXPECT_TRUE(d.btnReadScreenParam->isEnabled());
    d.setResult(0);
    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TScreenProps props;
    d.GetScreenProps(props);
    EXPECT_EQ(props.ScreenWidth, 96);
    EXPECT_EQ(props.ScreenHeight, 16);
  }
}

// Enter in a size field presses OK without leaving the field: what is typed counts as leaving it would, so a 0
// typed there never reaches the screen.
TEST_F(NewScreenDialog, EnterInASizeFieldAppliesWhatLeavingItDoes) {
  TfmNewScreen& d = *dialog;
  const struct {
    rz::TRzSpinEdit* TfmNewScreen::*Field;
    const char* Typed;
    int Width, Height;
  } cases[] = {{&TfmNewScreen::edtScreenWidth, "0", 32, 16},     {&TfmNewScreen::edtScreenHeight, "0", 32, 16},
               {&TfmNewScreen::edtScreenWidth, "99999", 8992, 16}, {&TfmNewScreen::edtScreenWidth, "100", 96, 16},
               {&TfmNewScreen::edtScreenWidth2, "0", 32, 16},    {&TfmNewScreen::edtScreenHeight2, "4", 32, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string((d.*c.Field)->objectName().toStdString()) + " " + c.Typed);
    d.NewScreen(QStringLiteral("显示屏"), 1);
    d.show();
    Activate(d);
    rz::TRzSpinEdit* field = d.*c.Field;
    field->setFocus();
    field->selectAll();
    x11::Type(field, QLatin1String(c.Typed));
    Messages().clear();
    d.setResult(0);
    x11::Key(field, Qt::Key_Return);
    EXPECT_EQ(MessageTexts(), std::vector<QString>{});
    ASSERT_EQ(d.result(), QDialog::Accepted);
    TScreenProps props;
    d.GetScreenProps(props);
    EXPECT_EQ(props.ScreenWidth, c.Width);
    EXPECT_EQ(props.ScreenHeight, c.Height);
  }
  // A side no field can hold, however it got there, is refused first.
  d.NewScreen(QStringLiteral("显示屏"), 1);
  d.edtScreenHeight->SetText(QStringLiteral("0"));
  Messages().clear();
  d.setResult(0);
  d.RzButton1Click();
  EXPECT_EQ(MessageTexts(), std::vector<QString>{dm->Text(QStringLiteral("显示屏编辑界面/屏宽屏高超范围"))});
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(NewScreenDialog, ASilentCardShowsAnErrorAndChangesNothing) {
  TCardSim sim;
  OpenOnSim(dm->LED(), sim, ctByCOMM);
  FastClock pace(20);
  sim.Behaviour.Mode = cardsim::TReplyMode::Never;
  TfmNewScreen& d = *dialog;
  d.NewScreen(QStringLiteral("显示屏"), 1);
  const TScreenParamList before = d.ExportParams();
  QTest::mouseClick(d.btnReadScreenParam, Qt::LeftButton);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_EQ(d.ExportParams(), before);
  EXPECT_TRUE(d.btnReadScreenParam->isEnabled());
  EXPECT_EQ(d.btnReadScreenParam->Caption(), dm->Text(QStringLiteral("显示屏编辑界面/读取屏参")));
}

TEST_F(NewScreenDialog, ExportAndImportParameterFiles) {
  TfmNewScreen& d = *dialog;
  d.NewScreen(QStringLiteral("显示屏"), 4);
  QTest::mouseClick(d.RadioButton3, Qt::LeftButton, {}, QPoint(6, 10));
  d.edtDeviceMemo->SetText(QStringLiteral("南门"));
  d.edtScreenWidth2->SetText(QStringLiteral("3"));
  QString chosen = Folder + QStringLiteral("/门口");
  NextFiles() = {chosen};
  QTest::mouseClick(d.RzBtExport, Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), std::vector<QString>{});
  ASSERT_TRUE(QFile::exists(chosen + QStringLiteral(".qv")));
  IFreeNode file = CreateRootFreeNode(QStringLiteral("Screen"));
  file->LoadFromFile(chosen + QStringLiteral(".qv"));
  EXPECT_EQ(file->NodeName(), QStringLiteral("Screen"));
  QStringList names, values;
  for (int i = 0; i < file->GetAttributeCount(); ++i) {
    names << file->GetAttributeName(i);
    values << file->GetAttribute(file->GetAttributeName(i));
  }
  EXPECT_EQ(names.join(u','), QStringLiteral("设备编号,设备名称,安装地址,屏幕颜色INDEX,单元板类型,单元板取值,屏宽点数,屏高点数,"
                                             "数据极性,OE极性,扫描类型,数据极性INDEX,OE极性INDEX,扫描类型INDEX,RGB类型INDEX,语言"));
  EXPECT_EQ(values.join(u','), QStringLiteral("4,显示屏4,南门,2,单元板选择,0,96,16,数据低有效,OE高有效,1/4扫描 走线1,0,1,4,0,0"));

  // Any other extension, even in capitals, is refused and writes nothing.
  for (const char* wrong : {"/other.xml", "/other.QV"}) {
    chosen = Folder + QLatin1String(wrong);
    Messages().clear();
    NextFiles() = {chosen};
    QTest::mouseClick(d.RzBtExport, Qt::LeftButton);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, QStringLiteral("no valid file name!"));
    EXPECT_FALSE(QFile::exists(chosen));
  }

  // Importing: a file in capitals is ignored; the ".qv" fills the dialog, which stays a new screen's.
  d.NewScreen(QStringLiteral("显示屏"), 5);
  Messages().clear();
  const TScreenParamList fresh = d.ExportParams();
  QFile::copy(Folder + QStringLiteral("/门口.qv"), Folder + QStringLiteral("/CAPS.QV"));
  NextFiles() = {Folder + QStringLiteral("/CAPS.QV")};
  QTest::mouseClick(d.RzBtLoad, Qt::LeftButton);
  EXPECT_EQ(d.ExportParams(), fresh);
  NextFiles() = {Folder + QStringLiteral("/门口.qv")};
  QTest::mouseClick(d.RzBtLoad, Qt::LeftButton);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(d.edtDeviceName->Text(), QStringLiteral("显示屏4"));
  EXPECT_EQ(d.edtScreenWidth->Text(), QStringLiteral("96"));
  EXPECT_TRUE(d.RadioButton3->Checked());
  EXPECT_TRUE(d.IsNew());
}

// The dialog's import tells a file that is no parameter file in the interface's language, as the main
// menu's import does, and leaves the dialog as it was.
TEST_F(NewScreenDialog, AnImportedFileThatIsNoParameterFileIsToldSoInTheChosenLanguage) {
  TfmNewScreen& d = *dialog;
  const struct {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {{"notes.qv", QByteArray("screen 64 x 32, two colours\n")},
               {"cut.qv", QStringLiteral("<Screen 设备名称=").toUtf8()},
               {"twice.qv", QByteArray("<Screen/><Screen/>")}};
  for (const char* language : {"Chinese", "English"}) {
    dm->LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(language)));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.Name);
      d.NewScreen(QStringLiteral("显示屏"), 1);
      const TScreenParamList before = d.ExportParams();
      const QString file = Folder + u'/' + QString::fromLatin1(c.Name);
      {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
      }
      Messages().clear();
      NextFiles() = {file};
      QTest::mouseClick(d.RzBtLoad, Qt::LeftButton);
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_EQ(Errors()[0].Text, LangText(QStringLiteral("提示框/不是屏参文件"), {AppFolders::ToNativeSeparators(file)}));
      EXPECT_FALSE(Errors()[0].Text.contains(QStringLiteral("XML"))) << Errors()[0].Text.toStdString();
      EXPECT_EQ(d.ExportParams(), before);
      EXPECT_TRUE(d.IsNew());
    }
  }
}

TEST_F(NewScreenDialog, CaptionsFollowTheLanguage) {
  dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
  TfmNewScreen d;
  d.NewScreen(dm->Text(QStringLiteral("系统参数/显示屏")), 1);
  d.show();
  EXPECT_EQ(d.RadioButton4->Caption(), QStringLiteral("Common board"));
  EXPECT_EQ(d.unitPadKind->Text(), QStringLiteral("P10 single colour outdoor 32*16"));
  EXPECT_EQ(d.RzCbLanguage->Item(0), QStringLiteral("Chinese"));
  EXPECT_EQ(d.rgScan->Items().value(3), QStringLiteral("Static"));
  d.grab().save(OutputPath(QStringLiteral("newscreen_english.png")));
}

}  // namespace
}  // namespace tavrino::test
