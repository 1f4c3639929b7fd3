// Adding areas from the toolbar, and moving and sizing them by mouse, keys, spin buttons and the
// position edits: what the document, the edits and the design window end with.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QTest>
#include <QTextBoundaryFinder>
#include <atomic>
#include <map>
#include <optional>

#include "app/dialogs/animatewordedit.h"
#include "app/main/screenfiles.h"
#include "gif/gifimage.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/render/richtextrender.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "protocol/send/sendprogram.h"
#include "protocol/content/areastream.h"
#include "protocol/content/picturestream.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "cardside/cardside.h"
#include "../../protocol/content/cardpages.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/spinbuttons.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/controlbutton.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/base/textout.h"
#include "app/dialogs/myrichedit.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/document/docvalues.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class AreaEdit : public OwnDataFolderFixture {
 protected:
  void SetUp() override {
    OwnDataFolderFixture::SetUp();
    SetTickSource([this] { return now.load(); });
    StartOnNewScreen();
  }
  // A new screen of 128x32 with one program, in the window.
  void StartOnNewScreen() {
    window->EditNewScreen = [](TScreenProps& p) {
      p.DeviceName = QStringLiteral("分区屏");
      p.ScreenWidth = 128;
      p.ScreenHeight = 32;
      return true;
    };
    window->N1->trigger();
    screen = Tree().Selected();
    ASSERT_EQ(screen->Level(), 0);
    window->rztbProgramClick();
    program = Tree().Selected();
    ASSERT_EQ(program->Level(), 1);
    Messages().clear();
  }
  void TearDown() override {
    SetTickSource({});
    OwnDataFolderFixture::TearDown();
  }

  TLEDScreen* LED() { return Design(screen)->LEDScreen1; }
  TLEDElement* ElementOf(rz::TTreeNode* node) {
    for (int i = 0; i < LED()->ElementCount(); ++i)
      if (LED()->Element(i)->GUID() == GUID(node)) return LED()->Element(i);
    return nullptr;
  }
  IFreeNode Area(rz::TTreeNode* node) { return window->GetElementXML(node); }
  QRect StoredRect(const IFreeNode& area) {
    return QRect(area->GetAttribute(dockey::Left).toInt(), area->GetAttribute(dockey::Top).toInt(),
                 area->GetAttribute(dockey::Width).toInt(), area->GetAttribute(dockey::Height).toInt());
  }
  static std::vector<std::pair<QString, QString>> Attributes(const IFreeNode& node) {
    std::vector<std::pair<QString, QString>> attrs;
    for (int i = 0; i < node->GetAttributeCount(); ++i)
      attrs.emplace_back(node->GetAttributeName(i), node->GetAttribute(node->GetAttributeName(i)));
    return attrs;
  }
  QStringList Alerts() const {
    QStringList texts;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == TMsgKind::mkAlert) texts << m.Text;
    return texts;
  }
  // A new screen of Width by Height dots with a new program on it, selected; returns the screen's node.
  rz::TTreeNode* AddScreenWithProgram(int Width, int Height) {
    window->EditNewScreen = [Width, Height](TScreenProps& p) {
      p.ScreenWidth = Width;
      p.ScreenHeight = Height;
      return true;
    };
    window->N1->trigger();
    rz::TTreeNode* own = Tree().Selected();
    window->rztbProgramClick();
    return own;
  }
  // The selected area sized as a user types its width and height into the edits and leaves each.
  void TypeAreaSize(int Width, int Height) {
    window->edtPW->SetText(QString::number(Width));
    window->edtPWExit();
    window->edtPH->SetText(QString::number(Height));
    window->edtPHExit();
  }
  // A text area, selected: 64 x 16 at the top left, one line of the card's 16-dot font.
  // The ways to size the selected area other than by the mouse: a width typed, the height's spin button, keys.
  struct TSizing {
    const char* Name;
    std::function<void()> Act;
  };
  std::vector<TSizing> SizingsBesideTheMouse() {
    return {
        {"width typed", [this] {
           Retype(window->edtPW, QStringLiteral("40"), Qt::Key_Return);
         }},
        {"height's spin button", [this] { QTest::mouseClick(window->RzSpinButtons4->UpRightButton(), Qt::LeftButton); }},
        {"Shift+Right in the tree", [this] { PressKey(&Tree(), Qt::Key_Right, Qt::ShiftModifier); }},
    };
  }

  rz::TTreeNode* AddText() {
    QTest::mouseClick(window->rztbText, Qt::LeftButton);
    return Tree().Selected();
  }
  void PressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    w->setFocus();
    QTest::keyClick(w, key, mods);
  }

  // Read by the screen timer thread too.
  std::atomic<uint32_t> now{1000};
  rz::TTreeNode *screen = nullptr, *program = nullptr;
};

TEST_F(AreaEdit, TheAddButtonsFillTwoProgramsWithPlacedAreasThatSurviveSaving) {
  const struct {
    rz::TRzToolButton* TfmMain::*Button;
    const char16_t* Name;
    const char16_t* Kind;
    int Image;
  } adds[] = {{&TfmMain::rztbSubtitle, u"字幕1", u"字幕", 66},       {&TfmMain::rztbText, u"文本1", u"文本", 6},
              {&TfmMain::rztbClock, u"时钟1", u"时钟", 61},          {&TfmMain::rztbVirtualClock, u"模拟时钟1", u"模拟时钟", 67},
              {&TfmMain::rztbDownCount, u"倒计时1", u"倒计时", 62},   {&TfmMain::rztbCount, u"计时文本1", u"计时文本", 62},
              {&TfmMain::rztbTempAndHumid, u"温湿度1", u"温湿度", 63}, {&TfmMain::rztbGraphic, u"图片1", u"图片", 64},
              {&TfmMain::rztbGif, u"动画1", u"动画", 65},            {&TfmMain::rztbAudio, u"语音1", u"语音", 68}};
  rz::TTreeNode* second = nullptr;
  for (size_t i = 0; i < std::size(adds); ++i) {
    SCOPED_TRACE(QString::fromUtf16(adds[i].Name).toStdString());
    rz::TRzToolButton* button = window.get()->*adds[i].Button;
    if (i == 8) {
      // The ninth area is refused and nothing changes.
      const int elements = LED()->ElementCount();
      const int children = window->GetProgramXML(program)->ChildCount();
      QTest::mouseClick(button, Qt::LeftButton);
      EXPECT_EQ(Alerts(), QStringList{QStringLiteral("最多只支持 8 个分区")});
      EXPECT_EQ(program->Count(), 8);
      EXPECT_EQ(LED()->ElementCount(), elements);
      EXPECT_EQ(window->GetProgramXML(program)->ChildCount(), children);
      window->rztbProgramClick();
      second = Tree().Selected();
      ASSERT_EQ(second->Level(), 1);
    }
    if (button->isVisible())
      QTest::mouseClick(button, Qt::LeftButton);
    else
      button->Click();
    ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
    rz::TTreeNode* node = Tree().Selected();
    ASSERT_EQ(node->Level(), 2);
    EXPECT_EQ(node->Parent(), i < 8 ? program : second);
    EXPECT_EQ(node->Text(), QString::fromUtf16(adds[i].Name));
    EXPECT_EQ(node->ImageIndex(), adds[i].Image);
    const IFreeNode area = Area(node);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->NodeName(), QString::fromUtf16(adds[i].Kind));
    EXPECT_EQ(area->GetAttribute(dockey::Name), node->Text());
    TLEDElement* element = ElementOf(node);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(LED()->ActiveElement(), element);
    EXPECT_EQ(StoredRect(area), element->BoundsRect());
    EXPECT_EQ(window->edtPW->Text(), area->GetAttribute(dockey::Width));
  }
  EXPECT_EQ(Area(program->Item(2))->GetAttribute(dockey::SingleLine), QStringLiteral("False"));
  // Placed one after another into the free space: the second beside the first.
  EXPECT_EQ(StoredRect(Area(program->Item(0))), QRect(0, 0, 64, 16));
  EXPECT_EQ(StoredRect(Area(program->Item(1))), QRect(64, 0, 64, 16));  // a line of the card's 16-dot font
  SaveWindow(QStringLiteral("addareas.png"));

  std::map<QString, std::vector<std::pair<QString, QString>>> before;
  for (rz::TTreeNode* p : {program, second})
    for (int i = 0; i < p->Count(); ++i) before[GUID(p->Item(i))] = Attributes(Area(p->Item(i)));
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  IFreeNode saved = CreateRootFreeNode(QStringLiteral("显示屏"));
  saved->LoadFromFile(window->ScreenDataOf(screen)->FileName());
  ASSERT_EQ(saved->ChildCount(), 2);
  int areas = 0;
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < saved->ChildNodes(p)->ChildCount(); ++i, ++areas) {
      const IFreeNode area = saved->ChildNodes(p)->ChildNodes(i);
      const QString id = area->GetAttribute(dockey::ID);
      ASSERT_TRUE(before.count(id));
      EXPECT_EQ(Attributes(area), before[id]) << area->NodeName().toStdString();
      // The defaults of a new area, but for where it was placed and what its last step set.
      TAreaNode fresh = NewArea(*AreaKindOf(area->NodeName()), id, area->GetAttribute(dockey::Name),
                                TNewAreaContext::Current(saved->ChildNodes(p)));
      TAreaNode stored = ReadArea(area);
      fresh.Common.Left = stored.Common.Left;
      fresh.Common.Top = stored.Common.Top;
      fresh.Common.Width = stored.Common.Width;
      fresh.Common.Height = stored.Common.Height;
      fresh.Common.SingleLine = stored.Common.SingleLine;
      fresh.MaxSize = stored.MaxSize;
      EXPECT_EQ(fresh.Common, stored.Common) << area->NodeName().toStdString();
    }
  EXPECT_EQ(areas, 10);

  // Opened again, the tree and the design screen hold the same areas in the same places.
  const QString copy = FolderName + QStringLiteral("/again.led");
  QFile::remove(copy);
  ASSERT_TRUE(QFile::copy(window->ScreenDataOf(screen)->FileName(), copy));
  OpenThroughMenu(copy);
  rz::TTreeNode* reopened = TopNode(Tree().topLevelItemCount() - 1);
  ASSERT_NE(reopened, screen);
  ASSERT_EQ(reopened->Count(), 2);
  for (int p = 0; p < 2; ++p) {
    rz::TTreeNode* was = p == 0 ? program : second;
    rz::TTreeNode* now = reopened->Item(p);
    ASSERT_EQ(now->Count(), was->Count());
    Click(now);
    TLEDScreen* led = Design(reopened)->LEDScreen1;
    ASSERT_EQ(led->ElementCount(), now->Count());
    for (int i = 0; i < now->Count(); ++i) {
      EXPECT_EQ(now->Item(i)->Text(), was->Item(i)->Text());
      EXPECT_EQ(now->Item(i)->ImageIndex(), was->Item(i)->ImageIndex());
      EXPECT_EQ(led->Element(i)->BoundsRect(), StoredRect(Area(was->Item(i)))) << now->Item(i)->Text().toStdString();
    }
  }
}

// The default temperature text is two lines of an 8-point font, taller than the 16 rows the place finder
// gives a new area on a 128 x 32 screen: the area grows into the free rows below until both lines show,
// and the document, the edits and the caption know its height. Where rows below are taken it stays.
TEST_F(AreaEdit, ANewTemperatureAreaIsHighEnoughForBothLinesOfItsText) {
  QTest::mouseClick(window->rztbTempAndHumid, Qt::LeftButton);
  rz::TTreeNode* node = Tree().Selected();
  auto* weather = dynamic_cast<TLEDWeatherClock*>(ElementOf(node));
  ASSERT_TRUE(weather);
  const int line = QFontMetrics(LEDFont(weather->Font())).height();
  ASSERT_EQ(weather->DispalyFormat().count(QStringLiteral("\r\n")), 1);
  EXPECT_GE(weather->Height(), 2 * line);
  EXPECT_EQ(StoredRect(Area(node)), weather->BoundsRect());
  EXPECT_EQ(window->edtPH->Text(), QString::number(weather->Height()));
  // Both lines are drawn whole: lit dots reach below the first line, and the last row is dark.
  const QImage shown = weather->BmpShow();
  ASSERT_EQ(shown.height(), weather->Height());
  bool lowerLit = false, lastRowLit = false;
  for (int x = 0; x < shown.width(); ++x) {
    for (int y = line + 2; y < shown.height(); ++y) lowerLit |= (shown.pixel(x, y) & 0xFFFFFF) != 0;
    lastRowLit |= (shown.pixel(x, shown.height() - 1) & 0xFFFFFF) != 0;
  }
  EXPECT_TRUE(lowerLit);
  EXPECT_FALSE(lastRowLit);
  shown.scaled(shown.size() * 6).save(OutputPath(QStringLiteral("temperature_area_default.png")));

  // A second one beside it grows as well.
  QTest::mouseClick(window->rztbTempAndHumid, Qt::LeftButton);
  EXPECT_GE(ElementOf(Tree().Selected())->Height(), 2 * line);
}

// A new clock (three lines: date, week, time) and a new countdown (its words over its day count) grow from
// the place the finder gives them until their whole text shows, within the screen; the document, the edits
// and the drawn picture agree, and the last line is lit. Where no place on the screen could hold the lines
// but one line fits, the area shows its text on one line; where neither fits, the clock leaves its week out.
TEST_F(AreaEdit, ANewClockOrCountdownIsLargeEnoughForItsWholeText) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });
  const struct {
    const char* Name;
    int ScreenWidth, ScreenHeight;
    rz::TRzToolButton* TfmMain::*Button;
    int Lines;  // drawn
  } cases[] = {{"clock", 192, 64, &TfmMain::rztbClock, 3},
               {"countdown", 192, 64, &TfmMain::rztbDownCount, 2},
               {"countdown", 128, 32, &TfmMain::rztbDownCount, 1},
               // Three lines cannot show and one line is too wide: the week is left out.
               {"clock", 128, 32, &TfmMain::rztbClock, 2}};
  for (const auto& c : cases) {
    const QString name = QStringLiteral("new_%1_%2x%3").arg(QLatin1String(c.Name)).arg(c.ScreenWidth).arg(c.ScreenHeight);
    SCOPED_TRACE(name.toStdString());
    rz::TTreeNode* own = AddScreenWithProgram(c.ScreenWidth, c.ScreenHeight);
    QTest::mouseClick((*window).*c.Button, Qt::LeftButton);
    rz::TTreeNode* node = Tree().Selected();
    TLEDScreen* led = Design(own)->LEDScreen1;
    TLEDClock* area = nullptr;
    for (int i = 0; i < led->ElementCount(); ++i)
      if (led->Element(i)->GUID() == GUID(node)) area = dynamic_cast<TLEDClock*>(led->Element(i));
    ASSERT_TRUE(area);
    EXPECT_TRUE(led->ClientRect().contains(area->BoundsRect()));
    EXPECT_EQ(StoredRect(Area(node)), area->BoundsRect());
    EXPECT_EQ(window->edtPW->Text(), QString::number(area->Width()));
    EXPECT_EQ(window->edtPH->Text(), QString::number(area->Height()));
    EXPECT_EQ(TextToBool(Area(node)->GetAttribute(dockey::SingleLine)), area->SingleLine());
    EXPECT_EQ(Area(node)->GetAttribute(dockey::DisplayFormat), area->DispalyFormat());
    Design(own)->grab().save(OutputPath(name + QStringLiteral(".png")));
    const QSize needed = area->ContentExtent();
    const int line = QFontMetrics(LEDFont(area->Font())).height();
    EXPECT_EQ(needed.height(), c.Lines * line);
    EXPECT_EQ(area->SingleLine(), c.Lines == 1);
    EXPECT_GE(area->ClientWidth(), needed.width());
    EXPECT_GE(area->ClientHeight(), needed.height());
    const QImage shown = area->BmpShow();
    ASSERT_EQ(shown.size(), area->BoundsRect().size());
    bool lastLineLit = false;
    for (int y = (c.Lines - 1) * line; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) lastLineLit |= (shown.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(lastLineLit);
  }
  SetAreaNowSource({});
}

// With the settings' LineClock or LineTimeArea off, the single-line control is disabled, and a new clock,
// countdown or temperature area is fitted without it: it stays on several lines, leaving parts out or
// taking a smaller size instead, and the disabled control shows what the area stores.
TEST_F(AreaEdit, ANewTimeAreaKeepsToTheLinesTheSettingsAllow) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });
  const struct {
    const char* Name;
    int ScreenWidth, ScreenHeight;
    rz::TRzToolButton* TfmMain::*Button;
    bool Clock;  // LineClock, else LineTimeArea
  } cases[] = {{"clock", 256, 16, &TfmMain::rztbClock, true},
               {"countdown", 128, 32, &TfmMain::rztbDownCount, false},
               {"temperature", 64, 16, &TfmMain::rztbTempAndHumid, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Disabled as the setting leaves it.
    QWidget* oneLine = c.Clock ? static_cast<QWidget*>(window->rzrbLineClock) : window->rzcbLine;
    oneLine->setEnabled(false);
    rz::TTreeNode* own = AddScreenWithProgram(c.ScreenWidth, c.ScreenHeight);
    QTest::mouseClick((*window).*c.Button, Qt::LeftButton);
    rz::TTreeNode* node = Tree().Selected();
    auto* area = dynamic_cast<TLEDClock*>(Design(own)->LEDScreen1->ActiveElement());
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->SingleLine());
    EXPECT_FALSE(TextToBool(Area(node)->GetAttribute(dockey::SingleLine)));
    EXPECT_EQ(Area(node)->GetAttribute(dockey::DisplayFormat), area->DispalyFormat());
    EXPECT_FALSE(oneLine->isEnabled());
    if (!c.Clock) {
      EXPECT_FALSE(window->rzcbLine->Checked());
    } else {
      EXPECT_FALSE(window->rzrbLineClock->Checked());
      EXPECT_TRUE(window->RzRadioButton4->Checked());
    }
    // What it shows still fits.
    EXPECT_GE(area->ClientWidth(), area->ContentExtent().width());
    EXPECT_GE(area->ClientHeight(), area->ContentExtent().height());
    oneLine->setEnabled(true);
  }
  SetAreaNowSource({});
}

// A new clock takes its field switches and part colours from what was just written: unticking any of the
// six field boxes right after adding takes the field out of what the card gets and of the design screen.
TEST_F(AreaEdit, ANewClocksFieldBoxesAndColoursActAtOnce) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });
  const struct {
    rz::TRzCheckBox* TfmMain::*Box;
    const QString& Key;
    const char* Field;
  } fields[] = {{&TfmMain::RzCheckBox12, dockey::YearEnabled, "YYYY"}, {&TfmMain::RzCheckBox13, dockey::MonthEnabled, "MM"},
                {&TfmMain::RzCheckBox14, dockey::DayEnabled, "DD"},    {&TfmMain::RzCheckBox15, dockey::HourEnabled, "HH"},
                {&TfmMain::RzCheckBox16, dockey::MinuteEnabled, "NN"}, {&TfmMain::RzCheckBox17, dockey::SecondEnabled, "SS"}};
  // On a screen high enough for the clock's three lines, week included.
  window->EditNewScreen = [](TScreenProps& p) {
    p.ScreenWidth = 128;
    p.ScreenHeight = 64;
    return true;
  };
  window->N1->trigger();
  rz::TTreeNode* tall = Tree().Selected();
  for (const auto& f : fields) {
    SCOPED_TRACE(f.Field);
    window->rztbProgramClick();
    QTest::mouseClick(window->rztbClock, Qt::LeftButton);
    rz::TTreeNode* node = Tree().Selected();
    const IFreeNode area = Area(node);
    auto* clock = dynamic_cast<TLEDTimeClock*>(Design(tall)->LEDScreen1->ActiveElement());
    ASSERT_TRUE(clock);
    for (const QString& key : {dockey::DateColor, dockey::TimeColor, dockey::WeekColor})
      ASSERT_EQ(area->GetAttribute(key), QStringLiteral("255"));
    EXPECT_EQ(clock->DateColor(), TColor(255));
    EXPECT_EQ(clock->TimeColor(), TColor(255));
    EXPECT_EQ(clock->WeekColor(), TColor(255));
    const QString format = area->GetAttribute(dockey::DisplayFormat);
    ASSERT_TRUE(format.contains(QLatin1String(f.Field), Qt::CaseInsensitive)) << format.toStdString();
    rz::TRzCheckBox* box = (*window).*f.Box;
    ASSERT_TRUE(box->Checked());
    const QImage before = Design(tall)->grab().toImage();
    ASSERT_TRUE(box->isVisible() && box->isEnabled());
    box->SetChecked(false);  // as a click does: the box's own click handler runs
    EXPECT_EQ(area->GetAttribute(f.Key), QStringLiteral("False"));
    const QString after = area->GetAttribute(dockey::DisplayFormat);
    EXPECT_FALSE(after.contains(QLatin1String(f.Field), Qt::CaseInsensitive)) << after.toStdString();
    EXPECT_EQ(after, clock->DispalyFormat());
    for (const auto& other : fields)
      if (&other != &f) {
        EXPECT_TRUE(after.contains(QLatin1String(other.Field), Qt::CaseInsensitive)) << other.Field;
      }
    EXPECT_TRUE(after.contains(QStringLiteral("星期ww"))) << after.toStdString();
    EXPECT_NE(Design(tall)->grab().toImage(), before);
    if (f.Key == dockey::SecondEnabled)
      Design(tall)->grab().save(OutputPath(QStringLiteral("new_clock_without_seconds.png")));
  }
  SetAreaNowSource({});
}

TEST_F(AreaEdit, TheNextNameFillsTheFirstGapOfItsOwnProgram) {
  for (int i = 0; i < 3; ++i) QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  ASSERT_EQ(program->Count(), 3);
  Click(program->Item(1));
  NextAnswer = true;
  PressKey(&Tree(), Qt::Key_Delete);
  ASSERT_EQ(program->Count(), 2);
  EXPECT_EQ(window->GetProgramXML(program)->ChildCount(), 2);
  EXPECT_EQ(LED()->ElementCount(), 2);
  Click(program->Item(1));  // adding with an area selected adds to its program
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  EXPECT_EQ(Tree().Selected()->Text(), QStringLiteral("字幕2"));
  EXPECT_EQ(Tree().Selected()->Parent(), program);
}

TEST_F(AreaEdit, AFailureMidAddTakesBackWhatWasMade) {
  AddText();
  const int elements = LED()->ElementCount();
  window->OnAreaAdded = [] { throw Exception(QStringLiteral("注入的故障")); };
  QTest::mouseClick(window->rztbGraphic, Qt::LeftButton);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors().front().Text, QStringLiteral("注入的故障"));
  EXPECT_EQ(program->Count(), 1);
  EXPECT_EQ(window->GetProgramXML(program)->ChildCount(), 1);
  EXPECT_EQ(LED()->ElementCount(), elements);
  window->OnAreaAdded = {};
  QTest::mouseClick(window->rztbGraphic, Qt::LeftButton);
  EXPECT_EQ(Tree().Selected()->Text(), QStringLiteral("图片1"));
}

TEST_F(AreaEdit, DraggingAnAreaWritesItsPlaceIntoTheDocumentTheEditsAndTheCaption) {
  rz::TTreeNode* node = AddText();
  TLEDElement* e = ElementOf(node);
  ASSERT_EQ(e->BoundsRect(), QRect(0, 0, 64, 16));
  const int n = LED()->Size();
  const auto pixel = [n](int x, int y) { return QPoint(n * x + 1 + n / 2, n * y + 1 + n / 2); };
  QTest::mousePress(LED(), Qt::LeftButton, {}, pixel(30, 8));
  now += 150;
  QTest::mouseMove(LED(), pixel(50, 20));
  QTest::mouseRelease(LED(), Qt::LeftButton, {}, pixel(50, 20));
  ASSERT_NE(e->Left(), 0);
  const IFreeNode area = Area(node);
  EXPECT_EQ(StoredRect(area), e->BoundsRect());
  EXPECT_EQ(window->edtPX->Text(), QString::number(e->Left()));
  EXPECT_EQ(window->edtPY->Text(), QString::number(e->Top()));
  EXPECT_EQ(Design(screen)->windowTitle(),
            QStringLiteral("屏幕:分区屏  坐标:%1x%2  宽高:64x16").arg(e->Left()).arg(e->Top()));

  // The title follows the selection: the screen and its program show no area's place.
  const int left = e->Left(), top = e->Top();
  for (rz::TTreeNode* plain : {screen, program}) {
    Click(plain);
    EXPECT_EQ(Design(screen)->windowTitle(), QStringLiteral("屏幕:分区屏")) << plain->Text().toStdString();
  }
  Click(node);  // the screen node cleared the design screen: the area is drawn anew
  EXPECT_EQ(Design(screen)->windowTitle(), QStringLiteral("屏幕:分区屏  坐标:%1x%2  宽高:64x16").arg(left).arg(top));
  Click(screen);
  Design(screen)->grab().save(OutputPath(QStringLiteral("design_title_screen_selected.png")));
}

// The arrow keys take the one dot step the mouse snaps to, as the start read it; a step of 0 or less
// in the settings is one dot for both, and a step saved after the start waits for the next start.
TEST_F(AreaEdit, KeysMoveByTheStepTheMouseSnapsTo) {
  const struct {
    const char* Saved;
    int Step;
  } cases[] = {{"0", 1}, {"-3", 1}, {"2", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved);
    dm->Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ScreenDot"), QLatin1String(c.Saved));
    window.reset();
    window = std::make_unique<TfmMain>(nullptr, timers);
    window->resize(1200, 760);
    window->show();
    window->LoadStartupScreens();
    StartOnNewScreen();
    EXPECT_EQ(ScreenDot(), c.Step);
    rz::TTreeNode* node = AddText();
    TLEDElement* e = ElementOf(node);
    ASSERT_TRUE(e);
    Click(node);
    int width = e->Width();
    PressKey(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e->Width() - width, c.Step);
    dm->Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("ScreenDot"), QStringLiteral("6"));
    width = e->Width();
    PressKey(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e->Width() - width, c.Step);
  }
}

TEST_F(AreaEdit, KeysSpinButtonsAndPositionEditsMoveAndSizeByTheDotStep) {
  rz::TTreeNode* node = AddText();
  TLEDElement* e = ElementOf(node);
  const IFreeNode area = Area(node);
  Click(node);
  PressKey(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(e->Width(), 68);
  EXPECT_EQ(area->GetAttribute(dockey::Width), QStringLiteral("68"));
  EXPECT_EQ(window->edtPW->Text(), QStringLiteral("68"));
  PressKey(&Tree(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(area->GetAttribute(dockey::Top), QStringLiteral("4"));

  window->GroupBox11->show();
  // Leaving an edit and pressing a spin button need the window to hold the focus.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Retype(window->edtPW, QStringLiteral("999"), Qt::Key_Tab);
  EXPECT_EQ(area->GetAttribute(dockey::Width), QStringLiteral("128"));
  EXPECT_EQ(window->edtPW->Text(), QStringLiteral("128"));
  EXPECT_EQ(area->GetAttribute(dockey::Left), QStringLiteral("0"));

  // X: the up spin button moves left, Up in the edit moves right.
  Retype(window->edtPW, QStringLiteral("32"), Qt::Key_Return);
  window->edtPX->setFocus();
  window->edtPX->selectAll();
  QTest::keyClicks(window->edtPX, QStringLiteral("40"));
  QTest::keyClick(window->edtPX, Qt::Key_Return);
  ASSERT_EQ(area->GetAttribute(dockey::Left), QStringLiteral("40"));
  QTest::mouseClick(window->RzSpinButtons1->UpRightButton(), Qt::LeftButton);
  EXPECT_EQ(area->GetAttribute(dockey::Left), QStringLiteral("36"));
  EXPECT_EQ(window->edtPX->Text(), QStringLiteral("36"));
  QTest::keyClick(window->edtPX, Qt::Key_Up);
  EXPECT_EQ(area->GetAttribute(dockey::Left), QStringLiteral("40"));
  QTest::mouseClick(window->RzSpinButtons4->UpRightButton(), Qt::LeftButton);
  EXPECT_EQ(area->GetAttribute(dockey::Height), QStringLiteral("20"));
  // Not a number: the smallest the screen allows.
  window->edtPH->setFocus();
  window->edtPH->selectAll();
  QTest::keyClicks(window->edtPH, QStringLiteral("x"));
  QTest::keyClick(window->edtPH, Qt::Key_Return);
  EXPECT_EQ(area->GetAttribute(dockey::Height), QString::number(e->Height()));
  EXPECT_EQ(e->Height(), 1);
}

// A typed size the screen's check answers by moving the area: every bound that changed reaches the
// document, the four edits and the caption, whichever control changed it.
TEST_F(AreaEdit, ABoundTheScreenMovesIsWrittenBackWithTheOthersAndTheCaption) {
  rz::TTreeNode* node = AddText();
  TLEDElement* e = ElementOf(node);
  const IFreeNode area = Area(node);
  Click(node);
  window->GroupBox11->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto type = [](rz::TRzEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  };
  const struct {
    const char* Name;
    std::function<void()> Act;
    QRect Expected;
  } steps[] = {
      {"X typed", [&] { type(window->edtPX, "64"); }, QRect(64, 0, 64, 16)},
      {"a width typed past the right edge moves the area left", [&] { type(window->edtPW, "100"); }, QRect(28, 0, 100, 16)},
      {"Y typed", [&] { type(window->edtPY, "8"); }, QRect(28, 8, 100, 16)},
      {"a height typed past the bottom moves it up", [&] { type(window->edtPH, "30"); }, QRect(28, 2, 100, 30)},
      {"a height above the screen's puts it on top", [&] { type(window->edtPH, "40"); }, QRect(28, 0, 100, 32)},
      {"the width's spin button at the right edge", [&] { QTest::mouseClick(window->RzSpinButtons3->UpRightButton(), Qt::LeftButton); },
       QRect(24, 0, 104, 32)},
      {"Up in the width edit", [&] { QTest::keyClick(window->edtPW, Qt::Key_Up); }, QRect(20, 0, 108, 32)},
      {"Shift+Right in the tree", [&] { PressKey(&Tree(), Qt::Key_Right, Qt::ShiftModifier); }, QRect(16, 0, 112, 32)},
      {"Ctrl+Left in the tree", [&] { PressKey(&Tree(), Qt::Key_Left, Qt::ControlModifier); }, QRect(12, 0, 112, 32)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Act();
    EXPECT_EQ(e->BoundsRect(), step.Expected);
    EXPECT_EQ(StoredRect(area), step.Expected);
    const QRect edits(window->edtPX->Text().toInt(), window->edtPY->Text().toInt(), window->edtPW->Text().toInt(),
                      window->edtPH->Text().toInt());
    EXPECT_EQ(edits, step.Expected);
    EXPECT_EQ(Design(screen)->windowTitle(), QStringLiteral("屏幕:分区屏  坐标:%1x%2  宽高:%3x%4")
                                                 .arg(step.Expected.x())
                                                 .arg(step.Expected.y())
                                                 .arg(step.Expected.width())
                                                 .arg(step.Expected.height()));
  }
}

// A new text, count text and voice store the size-list position of the size they store, so their
// pages show the size the screen and the card use.
TEST_F(AreaEdit, ANewAreasSizeIndexNamesItsSize) {
  const struct {
    const char* Name;
    void (TfmMain::*Add)();
    rz::TRzComboBox* TfmMain::*List;
    const char* Size;
  } cases[] = {{"text", &TfmMain::rztbTextClick, &TfmMain::RzComboBox1, "16"},
               {"count text", &TfmMain::rztbCountClick, &TfmMain::rzcbCount_size, "16"},
               {"voice", &TfmMain::rztbAudioClick, &TfmMain::RzComboBox1, "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Another size chosen on the page before must not leak into the new area.
    window->RzComboBox1->SetItemIndex(window->RzComboBox1->Count() - 1);
    (window.get()->*c.Add)();
    const IFreeNode area = Area(Tree().Selected());
    rz::TRzComboBox* list = window.get()->*c.List;
    EXPECT_EQ(area->GetAttribute(dockey::FontSize), QLatin1String(c.Size));
    EXPECT_EQ(area->GetAttribute(dockey::FontSizeIndex), QString::number(list->IndexOf(QLatin1String(c.Size))));
    EXPECT_EQ(list->currentText(), QLatin1String(c.Size));
  }
}

// The stay, effect and speed controls are offered only to the kinds whose effect the card plays.
TEST_F(AreaEdit, OnlySubtitlesTextsCountTextsAndPicturesGetTheEffectControls) {
  const struct {
    const char* Name;
    void (TfmMain::*Add)();
    bool Effects;
  } cases[] = {{"subtitle", &TfmMain::rztbSubtitleClick, true},  {"text", &TfmMain::rztbTextClick, true},
               {"count text", &TfmMain::rztbCountClick, true},   {"picture", &TfmMain::rztbGraphicClick, true},
               {"voice", &TfmMain::rztbAudioClick, false},       {"clock", &TfmMain::rztbClockClick, false},
               {"GIF", &TfmMain::rztbGifClick, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (program->Count() == 7) {
      window->rztbProgramClick();
      program = Tree().Selected();
    }
    (window.get()->*c.Add)();
    EXPECT_EQ(window->edtStayTime->isEnabled(), c.Effects);
    EXPECT_EQ(window->Label30->isEnabled(), c.Effects);
    EXPECT_EQ(window->edtAnimateStyle->isEnabled(), c.Effects);
    EXPECT_EQ(window->edtMoveSpeed->isHidden(), !c.Effects);
    EXPECT_EQ(window->lbAnimateSpeed->isHidden(), !c.Effects);
    EXPECT_EQ(window->pcEffect->isHidden(), !c.Effects);
  }
}

// A background follows its area's new size whichever control sized it, as it does for the mouse.
TEST_F(AreaEdit, TheBackgroundFollowsASizeFromTheEditsAndKeys) {
  rz::TTreeNode* node = AddText();
  TLEDElement* e = ElementOf(node);
  Click(node);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  e->BackGround().SetPicture(picture);
  e->BackGround().RefreshBitmap();
  ASSERT_EQ(e->BackGround().ShowPic().size(), QSize(e->ClientWidth(), e->ClientHeight()));
  window->GroupBox11->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const TSizing& step : SizingsBesideTheMouse()) {
    SCOPED_TRACE(step.Name);
    const QSize before(e->ClientWidth(), e->ClientHeight());
    step.Act();
    ASSERT_NE(QSize(e->ClientWidth(), e->ClientHeight()), before);
    EXPECT_EQ(e->BackGround().ShowPic().size(), QSize(e->ClientWidth(), e->ClientHeight()));
  }
}

// A size from the edits, spin buttons and keys lays a text out again from its first page, as the mouse's
// does: both page boxes name that page and the new count, not the page turned to before.
TEST_F(AreaEdit, PageBoxesFollowASizeFromTheEditsAndKeys) {
  rz::TTreeNode* node = AddText();
  TLEDElement* e = ElementOf(node);
  Click(node);
  window->RzMemo2->setFocus();
  QTest::keyClicks(window->RzMemo2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  window->GroupBox11->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  TfmScreenDesign* design = Design(screen);
  const auto boxes = [&] {
    QCoreApplication::sendPostedEvents();
    const QString page = QStringLiteral("%1/%2页").arg(e->ActivePageIndex() + 1).arg(e->PageCount());
    EXPECT_EQ(design->StaticText1->text(), page);
    EXPECT_EQ(window->stPage->text(), page);
  };
  for (const TSizing& step : SizingsBesideTheMouse()) {
    SCOPED_TRACE(step.Name);
    QTest::mouseClick(window->sbNext, Qt::LeftButton);
    ASSERT_EQ(e->ActivePageIndex(), 1) << "a text of several pages";
    boxes();
    const QSize before = e->BoundsRect().size();
    step.Act();
    ASSERT_NE(e->BoundsRect().size(), before);
    ASSERT_EQ(e->ActivePageIndex(), 0);
    boxes();
  }
}

TEST_F(AreaEdit, DeleteInTheTreeAsksAndRemovesNodeElementAndDocumentElement) {
  rz::TTreeNode* node = AddText();
  const QString id = GUID(node);
  NextAnswer = false;
  PressKey(&Tree(), Qt::Key_Delete);
  ASSERT_EQ(program->Count(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages().front().Kind, TMsgKind::mkQuestion);
  NextAnswer = true;
  PressKey(&Tree(), Qt::Key_Delete);
  EXPECT_EQ(program->Count(), 0);
  EXPECT_EQ(window->GetProgramXML(program)->ChildCount(), 0);
  EXPECT_EQ(LED()->ElementCount(), 0);
}


// Lit dots of an area's pages as the design screen shows them.
int LitDots(const QImage& Page) {
  int lit = 0;
  for (int y = 0; y < Page.height(); ++y)
    for (int x = 0; x < Page.width(); ++x) lit += (Page.pixel(x, y) & 0xFFFFFF) != 0;
  return lit;
}
int ShownLitDots(TLEDElement* Element) {
  int lit = 0;
  for (int i = 0; i < Element->PageCount(); ++i) {
    Element->SetActivePageIndex(i);
    lit += LitDots(Element->ActivePage());
  }
  Element->SetActivePageIndex(0);
  return lit;
}
// The same, were the area 64 rows taller: a row cut at the area's bottom edge lights fewer dots.
int LitDotsIfTaller(TLEDElement* Element) {
  const int height = Element->Height();
  Element->SetHeight(height + 64);
  const int lit = ShownLitDots(Element);
  Element->SetHeight(height);
  return lit;
}

// What the card gets of a clock, countdown or temperature area in Bound, read as the card reads it.
std::optional<cardside::TemplateContent> CardTemplate(const IFreeNode& Area, const QRect& Bound, int Planes) {
  std::unique_ptr<TAreaStream> item;
  switch (AreaKindOf(Area->NodeName()).value_or(TAreaKind::akVoice)) {
    case TAreaKind::akClock: item = std::make_unique<TTimeAreaStream>(); break;
    case TAreaKind::akBackClock: item = std::make_unique<TBackAreaStream>(); break;
    case TAreaKind::akWeather: item = std::make_unique<TTempetureAreaStream>(); break;
    default: return std::nullopt;
  }
  item->Init(Planes, 0, 5, 1);
  item->SetBoundRect(Bound);
  item->LoadFromXML(Area);
  item->CreateStream();
  const auto content = cardside::JoinPieces(DeliveredPieces(*item, cardside::ReadTemplatePiece));
  if (!content) return std::nullopt;
  return cardside::ReadTemplateContent(*content, {Bound.x(), Bound.y(), Bound.width(), Bound.height()}, Planes);
}
int LitDots(const cardside::DotPage& Page) {
  int lit = 0;
  for (uint8_t d : Page.Dots) lit += d != 0;
  return lit;
}
// The lit dots of every page the card gets of a cool word in Bound, read as the card reads them.
std::optional<int> CardCoolWordDots(const IFreeNode& Area, const QRect& Bound, int Planes) {
  TPictureStream item;
  item.Init(Planes, 0, 5, 1);
  item.SetBoundRect(Bound);
  item.SetPicType(ptCoolWord);
  item.LoadFromXML(Area);
  item.SetCompress(false);
  item.CreateStream();
  const auto pieces = DeliveredPieces(item, cardside::ReadItemPiece);
  const auto content = cardside::JoinPieces(pieces);
  if (!content || pieces.empty()) return std::nullopt;
  const auto pages = cardside::ReadDotPages(*content, {Bound.x(), Bound.y(), Bound.width(), Bound.height()},
                                            pieces[0].Pages, Planes, false);
  if (!pages) return std::nullopt;
  int lit = 0;
  for (const cardside::DotPage& page : *pages) lit += LitDots(page);
  return lit;
}

// Every kind of area that shows text, added one after another on screens 16, 32 and 64 dots high, shows
// its whole default content: on the design screen (as many lit dots as the same area would light were it
// taller) and in what the card gets (the template's glyphs inside the area and its static text lighting as
// many dots as in a taller area; a text size no taller than the area). Where the screen's height caps an
// area, what it shows is chosen to fit: one line, a smaller size of its list, or fewer parts.
TEST_F(AreaEdit, NewAreasShowTheirWholeContentOnScreensOfEveryHeight) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });
  const struct {
    int Width, Height;
  } screens[] = {{128, 16}, {64, 16}, {32, 16}, {128, 32}, {96, 32}, {64, 32}, {128, 64}, {64, 64}};
  const std::pair<rz::TRzToolButton* TfmMain::*, const char*> kinds[] = {
      {&TfmMain::rztbClock, "clock"},       {&TfmMain::rztbDownCount, "countdown"},
      {&TfmMain::rztbTempAndHumid, "temperature"}, {&TfmMain::rztbText, "text"},
      {&TfmMain::rztbAudio, "voice"},       {&TfmMain::rztbCount, "count text"},
      {&TfmMain::rztbVirtualClock, "analog clock"}, {&TfmMain::rztbCoolWord, "cool word"}};
  std::vector<QImage> shown;  // each new area's first page, for a person to look at
  const auto expectWhole = [this, &shown](rz::TTreeNode* Own, rz::TTreeNode* Node, const std::string& Where) {
    SCOPED_TRACE(Where);
    TLEDScreen* led = Design(Own)->LEDScreen1;
    TLEDElement* element = nullptr;
    for (int i = 0; i < led->ElementCount(); ++i)
      if (led->Element(i)->GUID() == GUID(Node)) element = led->Element(i);
    ASSERT_TRUE(element);
    const IFreeNode area = Area(Node);
    EXPECT_TRUE(led->ClientRect().contains(element->BoundsRect()));
    EXPECT_EQ(StoredRect(area), element->BoundsRect());
    const int lit = ShownLitDots(element);
    shown.push_back(element->ActivePage().convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(lit, 0);
    if (dynamic_cast<TLEDVirtualClock*>(element)) {
      // The face is drawn to the area's size: large enough for its hour marks.
      EXPECT_GE(std::min(element->ClientWidth(), element->ClientHeight()), 16);
    } else {
      EXPECT_EQ(lit, LitDotsIfTaller(element));
    }
    const auto size = [&area] { return area->GetAttribute(dockey::FontSize).toInt(); };
    if (dynamic_cast<TLEDVoiceText*>(element)) {
      // A voice is spoken, never drawn by the card: it shows at the size written.
      EXPECT_LE(size(), element->ClientHeight());
    } else if (dynamic_cast<TLEDText*>(element)) {
      // The card draws the text itself, in its font for the size written (a 12 in its 16-dot font).
      EXPECT_LE(CardFontDots(size()), element->ClientHeight());
      EXPECT_FALSE(IsFontTallerThanArea(area));
    }
    const int planes = Root(Own)->GetAttribute(dockey::ScreenColorIndex).toInt() + 1;
    const QRect bound = AreaContentRect(area);
    if (dynamic_cast<TLEDAnimateWord*>(element)) {
      // The card fits each frame into the area: a word taller than the area would come out shrunk.
      const auto card = CardCoolWordDots(area, bound, planes);
      const auto taller = CardCoolWordDots(area, bound.adjusted(0, 0, 0, 64), planes);
      ASSERT_TRUE(card && taller);
      EXPECT_GT(*card, 0);
      EXPECT_EQ(*card, *taller);
    }
    if (dynamic_cast<TLEDClock*>(element)) {
      const auto card = CardTemplate(area, bound, planes);
      const auto taller = CardTemplate(area, bound.adjusted(0, 0, 0, 64), planes);
      ASSERT_TRUE(card && taller);
      EXPECT_FALSE(card->Fields.empty());
      // Every dot a field's glyph lights stands inside the area (the card cuts a glyph's box at the
      // area's edges, and the send refuses a template whose lit rows would stand outside).
      int litBottom = 0;
      for (const cardside::DotPage& g : card->Glyphs)
        for (int y = 0; y < g.Height; ++y)
          for (int x = 0; x < g.Width; ++x)
            if (g.At(x, y)) litBottom = std::max(litBottom, y + 1);
      for (const cardside::TemplateField& f : card->Fields) {
        EXPECT_GE(f.Y, bound.top());
        EXPECT_LE(f.Y + litBottom, bound.bottom() + 1) << "field " << int(f.Code);
      }
      EXPECT_EQ(card->Fields.size(), taller->Fields.size());
      EXPECT_EQ(LitDots(card->Background), LitDots(taller->Background));
    }
  };
  for (const auto& s : screens) {
    const std::string screenName = QStringLiteral("%1x%2").arg(s.Width).arg(s.Height).toStdString();
    rz::TTreeNode* own = AddScreenWithProgram(s.Width, s.Height);
    rz::TTreeNode* programNode = Tree().Selected();
    for (const auto& [button, name] : kinds) {
      Tree().SetSelected(programNode);
      (*window.*button)->Click();
      // A cool word shows once its frames are rebuilt in the background.
      window->FinishCoolWordRebuilds();
      ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
      expectWhole(own, Tree().Selected(), screenName + " " + name);
    }
    EXPECT_TRUE(Alerts().isEmpty()) << Alerts().join(u'\n').toStdString();
    Tree().SetSelected(programNode);
    Design(own)->grab().save(OutputPath(QStringLiteral("new_areas_%1x%2.png").arg(s.Width).arg(s.Height)));
    SaveEnlarged(shown, QStringLiteral("new_area_pages_%1x%2.png").arg(s.Width).arg(s.Height));
    shown.clear();
  }

  // Below a temperature area 28 dots high only 4 rows are free: a voice and a countdown added there go to
  // the screen's top-left corner, as large as they need to show whole, instead of 4 rows that show nothing.
  rz::TTreeNode* own = AddScreenWithProgram(64, 32);
  window->rztbTempAndHumid->Click();
  TypeAreaSize(64, 28);
  ASSERT_EQ(StoredRect(Area(Tree().Selected())), QRect(0, 0, 64, 28));
  for (const auto& [button, name] : {std::pair{&TfmMain::rztbAudio, "voice"}, std::pair{&TfmMain::rztbDownCount, "countdown"}}) {
    (*window.*button)->Click();
    rz::TTreeNode* node = Tree().Selected();
    EXPECT_GE(StoredRect(Area(node)).height(), 8) << name;
    expectWhole(own, node, std::string("64x32 below a temperature area: ") + name);
  }
  Design(own)->grab().save(OutputPath(QStringLiteral("new_areas_below_temperature.png")));
  SaveEnlarged(shown, QStringLiteral("new_area_pages_below_temperature.png"));
  shown.clear();

  // Below a picture 18 dots high 14 rows are free: room for a 12 as the design screen once drew it, not for
  // the card's 16-dot font it is drawn in. A new text and count text take a size and a place the card's font
  // fits.
  own = AddScreenWithProgram(64, 32);
  window->rztbGraphic->Click();
  TypeAreaSize(64, 18);
  ASSERT_EQ(StoredRect(Area(Tree().Selected())), QRect(0, 0, 64, 18));
  for (const auto& [button, name] : {std::pair{&TfmMain::rztbText, "text"}, std::pair{&TfmMain::rztbCount, "count text"}}) {
    Tree().SetSelected(Tree().Selected()->Parent());
    (*window.*button)->Click();
    expectWhole(own, Tree().Selected(), std::string("64x32 below a picture: ") + name);
  }
  SaveEnlarged(shown, QStringLiteral("new_area_pages_below_picture.png"));
  SetAreaNowSource({});
}

// A new subtitle is at least one line of the panel's font high (10 points: more than 8 dots), wherever it is
// placed, so the letters typed into it are not cut at their tops; where the rows free are fewer, it goes to the
// screen's top-left corner as other new areas do.
// A date or week format typed into the clock's boxes stays when a field is left out: only that field goes,
// with its separator, from the document (which a send and the USB export read), from what the card gets
// and from the design screen.
TEST_F(AreaEdit, ATypedClockFormatLosesOnlyTheFieldLeftOut) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });  // a Tuesday
  rz::TTreeNode* own = AddScreenWithProgram(128, 64);
  QTest::mouseClick(window->rztbClock, Qt::LeftButton);
  const IFreeNode area = Area(Tree().Selected());
  auto* clock = dynamic_cast<TLEDTimeClock*>(Design(own)->LEDScreen1->ActiveElement());
  ASSERT_TRUE(clock);
  ASSERT_FALSE(clock->SingleLine());
  const auto type = [](rz::TRzComboBox* box, const QString& text) {
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
  };
  type(window->dtFormats, QStringLiteral("DD.MM.YYYY"));
  type(window->wkFormats, QStringLiteral("Tue"));
  ASSERT_EQ(area->GetAttribute(dockey::DateFormat), QStringLiteral("DD.MM.YYYY"));
  ASSERT_EQ(area->GetAttribute(dockey::WeekFormat), QStringLiteral("Tue"));
  const struct {
    rz::TRzCheckBox* Box;
    const char* Format;
    const char* Shown;
    int Fields;  // one a digit of the day, month, the year's last two, hour and minute; one the weekday
  } steps[] = {{window->RzCheckBox17, "DD.MM.YYYY\r\nwwENS\r\nHH:NN\r\n", "15.12.2026\r\nTUES\r\n14:25\r\n", 11},
               {window->RzCheckBox13, "DD.YYYY\r\nwwENS\r\nHH:NN\r\n", "15.2026\r\nTUES\r\n14:25\r\n", 9}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Format);
    step.Box->SetChecked(false);  // as a click does: the box's own click handler runs
    const QString format = QString::fromUtf8(step.Format);
    EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), format);
    EXPECT_EQ(clock->DispalyFormat(), format);
    TGetKeyWord drawn;
    drawn.SetSingleLine(false);
    drawn.SetFont(clock->Font());
    drawn.SetBitmapSize(clock->ClientWidth(), clock->ClientHeight());
    drawn.SetFontDiv(clock->FontDiv());
    drawn.SetSourceText(QString::fromUtf8(step.Shown));
    EXPECT_EQ(clock->BmpShow().convertToFormat(QImage::Format_RGB32), drawn.Bitmap().convertToFormat(QImage::Format_RGB32));
    const auto card = CardTemplate(area, clock->BoundsRect(), 3);
    ASSERT_TRUE(card);
    EXPECT_EQ(int(card->Fields.size()), step.Fields);
  }
  SetAreaNowSource({});
}

TEST_F(AreaEdit, ANewSubtitleIsOneLineOfItsFontHigh) {
  TFont font;
  font.Name = window->MyRichEdit1->Font().Name;
  font.Size = window->MyRichEdit1->Font().Size;
  const int line = QFontMetrics(LEDFont(font)).height();
  ASSERT_GT(line, 8);
  const struct {
    int Width, Height, Taken;  // Taken: rows a temperature area above takes first
  } cases[] = {{64, 32, 0}, {128, 16, 0}, {96, 48, 40}, {64, 32, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2 below %3").arg(c.Width).arg(c.Height).arg(c.Taken).toStdString());
    AddScreenWithProgram(c.Width, c.Height);
    rz::TTreeNode* program = Tree().Selected();
    if (c.Taken) {
      window->rztbTempAndHumid->Click();
      TypeAreaSize(c.Width, c.Taken);
      Tree().SetSelected(program);
    }
    window->rztbSubtitle->Click();
    const QRect placed = StoredRect(Area(Tree().Selected()));
    EXPECT_GE(placed.height(), line) << placed.y();
    EXPECT_LE(placed.bottom(), c.Height - 1);
  }
}

// A new cool word alone on its screen keeps its welcome text where a size of the editor's list shows it whole,
// at the largest such size, which the editor's size box shows; only where none does it shows its name. Its
// frames are built for the area it ends with.
TEST_F(AreaEdit, ANewCoolWordShowsItsWelcomeTextAtTheLargestSizeThatFits) {
  const QString welcome = LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字"));
  const struct {
    int Width, Height;
    const char16_t* Text;  // none: the welcome text
  } cases[] = {{128, 16, nullptr}, {64, 16, nullptr}, {64, 32, nullptr}, {64, 64, nullptr}, {32, 16, u"炫酷字1"}};
  std::vector<QImage> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.Width).arg(c.Height).toStdString());
    rz::TTreeNode* own = AddScreenWithProgram(c.Width, c.Height);
    window->rztbCoolWord->Click();
    window->FinishCoolWordRebuilds();
    rz::TTreeNode* node = Tree().Selected();
    const IFreeNode area = Area(node);
    TfrmAnimateWord& editor = *window->fmAnimateWord;
    // One centred paragraph per line, in one style.
    ASSERT_GE(editor.Rve->ItemCount(), 1);
    QStringList lines;
    for (int i = 0; i < editor.Rve->ItemCount(); ++i) {
      lines << editor.Rve->GetItemText(i);
      EXPECT_EQ(editor.Rve->GetItemStyle(i), editor.Rve->GetItemStyle(0));
      EXPECT_EQ(editor.Rve->GetItemPara(i), editor.Rve->GetItemPara(0));
    }
    EXPECT_EQ(editor.rvs->ParaStyles().Items(editor.Rve->GetItemPara(0))->Alignment, rv::rvaCenter);
    EXPECT_EQ(lines.join(welcome.contains(u' ') ? u" " : u""), c.Text ? QString::fromUtf16(c.Text) : welcome);
    EXPECT_EQ(ReadAreaRichText(area), editor.DocumentRVF());
    const int size = editor.rvs->TextStyles().Items(editor.Rve->GetItemStyle(0))->Size;
    EXPECT_EQ(editor.cboFontSizes->Text(), QString::number(size));
    TLEDElement* element = Design(own)->LEDScreen1->Element(0);
    const QImage frame = editor.Gif().Images()[0]->Bitmap();
    EXPECT_EQ(frame.width(), element->ClientWidth());
    EXPECT_LE(frame.height(), element->ClientHeight());
    // One size larger (up to the welcome text's own 10) would be taller than the screen, or a line would no
    // longer fit its width whole.
    if (size < 10) {
      QImage larger;
      TTxtInfo layout;
      editor.rvs->TextStyles().Items(editor.Rve->GetItemStyle(0))->Size = size + 1;
      DrawRichTextLines(larger, layout, *editor.Rve, c.Width, false, 0);
      editor.rvs->TextStyles().Items(editor.Rve->GetItemStyle(0))->Size = size;
      EXPECT_TRUE(larger.height() > c.Height || int(layout.FItems.size()) > lines.size()) << larger.height();
    }
    shown.push_back(element->ActivePage().convertToFormat(QImage::Format_RGB32));
  }
  SaveEnlarged(shown, QStringLiteral("new_cool_words.png"));
}

// A new cool word's welcome text breaks only where a line may break (between English words, between Chinese
// characters) in the word drawn for its area, which the design screen and the editor's preview play; and its
// first frame lights as many dots as the word drawn with room to spare, so no letter is cut at either side.
TEST_F(AreaEdit, ANewCoolWordBreaksItsWelcomeTextOnlyBetweenWords) {
  const struct {
    bool English;
    int Width, Height;
  } cases[] = {{false, 64, 64}, {false, 64, 32}, {false, 64, 16}, {true, 64, 64}, {true, 64, 32},
               {true, 96, 32},  {true, 128, 16}, {true, 128, 64}};
  bool english = false;
  for (const auto& c : cases) {
    if (c.English && !std::exchange(english, true)) {
      ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
    }
    const QString name = QStringLiteral("%1%2x%3").arg(c.English ? u"en" : u"zh").arg(c.Width).arg(c.Height);
    SCOPED_TRACE(name.toStdString());
    rz::TTreeNode* own = AddScreenWithProgram(c.Width, c.Height);
    window->rztbCoolWord->Click();
    window->FinishCoolWordRebuilds();
    const QString welcome = LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字"));
    TfrmAnimateWord& editor = *window->fmAnimateWord;
    TLEDElement* element = Design(own)->LEDScreen1->ActiveElement();
    ASSERT_TRUE(element);
    QImage drawn;
    TTxtInfo layout;
    DrawRichTextLines(drawn, layout, *editor.Rve, element->ClientWidth(), false, 0);
    ASSERT_FALSE(layout.FItems.empty());
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, welcome);
    int at = 0;
    for (const TTxtEntry& line : layout.FItems) {
      while (at < welcome.size() && welcome[at].isSpace()) ++at;
      const QString words = line.Name.trimmed();
      breaks.setPosition(at);
      EXPECT_TRUE(at == 0 || breaks.isAtBoundary()) << "a line begins inside a word: " << words.toStdString();
      EXPECT_EQ(welcome.mid(at, words.size()), words);
      at += words.size();
    }
    EXPECT_EQ(at, welcome.size());
    QImage wide;
    DrawRichTextLines(wide, layout, *editor.Rve, element->ClientWidth() + 64, false, 0);
    element->SetActivePageIndex(0);
    EXPECT_EQ(LitDots(element->ActivePage().convertToFormat(QImage::Format_RGB32)),
              LitDots(wide.convertToFormat(QImage::Format_RGB32)));
    EXPECT_LE(drawn.height(), element->ClientHeight());
    QCoreApplication::processEvents();
    Design(own)->grab().save(OutputPath(QStringLiteral("new_cool_word_%1.png").arg(name)));
    editor.ShowWordFrame(1);
    editor.grab().save(OutputPath(QStringLiteral("new_cool_word_preview_%1.png").arg(name)));
  }
}


// In English a temperature area on a screen 64 dots wide shows its readings in every format it offers: the
// words before them leave room for the numbers at the smallest size.
TEST_F(AreaEdit, EveryEnglishTemperatureFormatShowsItsReadingsOn64Dots) {
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  rz::TTreeNode* own = AddScreenWithProgram(64, 32);
  window->rztbTempAndHumid->Click();
  rz::TTreeNode* node = Tree().Selected();
  TypeAreaSize(64, 32);
  TLEDScreen* led = Design(own)->LEDScreen1;
  auto* weather = dynamic_cast<TLEDWeatherClock*>(led->ActiveElement());
  ASSERT_TRUE(weather);
  ASSERT_EQ(weather->ClientWidth(), 64);
  ASSERT_GE(window->EdtTimeFormat->Count(), 3);
  for (int i = 0; i < window->EdtTimeFormat->Count(); ++i) {
    const QString format = window->EdtTimeFormat->itemText(i);
    SCOPED_TRACE(format.toStdString());
    window->EdtTimeFormat->SetItemIndex(i);
    window->EdtTimeFormatChange();
    EXPECT_EQ(Area(node)->GetAttribute(dockey::FormatIndex), QString::number(i));
    EXPECT_LE(weather->ContentExtent().width(), weather->ClientWidth());
    EXPECT_LE(weather->ContentExtent().height(), weather->ClientHeight());
    SaveEnlarged({weather->BmpShow()}, QStringLiteral("temperature_english_64_format%1.png").arg(i));
  }
}

}  // namespace
