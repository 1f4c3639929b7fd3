// The send button of the main window: a screen file's programs sent to the simulated card, with the
// progress window up and the window disabled meanwhile, the mismatch question, and the failures.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <optional>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/content/cardpages.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/dialogs/fontpanel.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "ledscreen/base/eventnotify.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/treeview.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/screen/ledscreen.h"
#include "protocol/device/devicepackets.h"
#include "protocol/send/sendprogram.h"

namespace tavrino::test {
namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const char* const kClockFrame = "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE";

struct TSeen {
  bool ProgressVisible = false, WindowEnabled = true, Saved = false;
  QSize ProgressSize;
  QPoint ProgressCentre;
};

class SendButton : public DeviceWindowFixture, public ::testing::WithParamInterface<TLEDConnectType> {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    // Programs at positions 0 and 2, position 1 empty: numbers 5 and 7 on the card.
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceNO = 3;
    props.DeviceName = QStringLiteral("发送屏");
    props.ScreenColorIndex = 1;
    props.ScreenWidth = 256;
    props.ScreenHeight = 64;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    FullProgram(screen);
    ProgramNode({}, screen);
    FullProgram(screen);
    static int n = 0;
    const QString folder = TempRoot() + QStringLiteral("/sendbutton%1").arg(++n);
    QDir().mkpath(folder);
    FileName = folder + QStringLiteral("/journey.led");
    screen->SaveToFile(FileName);
    ASSERT_TRUE(window->OpenScreenFile(FileName, true));
    Node = Tree().Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Node);
    Tree().SetSelected(Node->Item(0));
    window->Sender().Now = [] { return kNow; };
  }
  void OpenCard(TLEDConnectType type) {
    OpenOnSim(LED(), sim, type);
    // Replies are allowed time by the line's rate: a slow line gives the card in this process room on a
    // loaded machine while the sped-up clock keeps the end frames' pauses short.
    LED().Comm().SetBaudRate(300);
    // The card holds the screen's parameters.
    LED().SetScreenParam(256, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
    sim.ClearReceived();
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  IFreeNode Doc() { return window->ScreenDataOf(Node)->XML(); }
  std::vector<QByteArray> Frames() {
    std::vector<QByteArray> frames;
    for (const auto& r : sim.Received()) frames.push_back(r.Frame);
    return frames;
  }
  // Watches the window at the first program frame.
  void WatchFirstProgram() {
    sim.OnFrame = [this](const cardsim::TReceivedFrame& f) {
      if (seen || !cardside::ReadProgramFrame(f.Frame)) return;
      seen = TSeen{};
      TfmProgressShow& progress = window->ProgressShow();
      seen->ProgressVisible = progress.isVisible();
      seen->ProgressSize = progress.size();
      seen->ProgressCentre = progress.geometry().center();
      seen->WindowEnabled = window->isEnabled();
      IFreeNode saved = CreateRootFreeNode(QStringLiteral("显示屏"));
      saved->LoadFromFile(FileName);
      seen->Saved = saved->GetAttribute(dockey::DeviceName) == QStringLiteral("发送前的改动");
      if (seen->ProgressVisible) progress.grab().save(OutputPath(QStringLiteral("send_progress.png")));
    };
  }
  std::vector<std::string> ProgramRoad() {
    const std::vector<std::string> program = {"I1", "T2", "M3", "B3", "T4", "E"};
    std::vector<std::string> road = {"P5"};
    road.insert(road.end(), program.begin(), program.end());
    road.push_back("P7");
    road.insert(road.end(), program.begin(), program.end());
    road.push_back("E");
    return road;
  }

  // End frames wait half a second of this clock; replies are allowed the same share of real time, which
  // a loaded machine still gives the card in this process.
  FastClock fast{5};
  cardsim::TCardSim sim;
  QString FileName;
  rz::TTreeNode* Node = nullptr;
  std::optional<TSeen> seen;
};

TEST_P(SendButton, SendsEveryProgramWithTheProgressWindowUp) {
  OpenCard(GetParam());
  Doc()->SetAttribute(dockey::DeviceName, QStringLiteral("发送前的改动"));
  WatchFirstProgram();
  window->btnSendProgram->Click();

  const auto frames = Frames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(cardside::ReadHeader(frames[0])->Command, 0x50);  // the parameter request, answered equal
  EXPECT_EQ(ToHex(frames[1]), kClockFrame);
  auto road = Road({frames.begin() + 2, frames.end()});
  EXPECT_EQ(road, ProgramRoad());
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->ProgressVisible);
  EXPECT_EQ(seen->ProgressSize, QSize(277, 17));
  EXPECT_EQ(seen->ProgressCentre, QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).center());
  EXPECT_FALSE(seen->WindowEnabled);
  EXPECT_TRUE(seen->Saved);
  for (const QByteArray& f : frames) EXPECT_EQ(cardside::ReadHeader(f)->UserID, 0);

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
  EXPECT_EQ(Messages()[0].Text, Text("发送节目界面/发送成功"));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(window->ProgressShow().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Roads, SendButton, ::testing::Values(ctByCOMM, ctByTCP),
                         [](const auto& info) { return info.param == ctByCOMM ? "Serial" : "Tcp"; });

class SendButtonCases : public SendButton {};

TEST_F(SendButtonCases, In485ModeEveryFrameCarriesTheDeviceNumber) {
  OpenCard(ctByTCP);
  window->mi485NetClick();
  window->N26->trigger();  // the screen node's popup item clicks the button
  const auto frames = Frames();
  ASSERT_GT(frames.size(), 10u);
  for (const QByteArray& f : frames) EXPECT_EQ(cardside::ReadHeader(f)->UserID, 3);
}

// The page boxes describe the selected area: with the screen node selected, as for a send, they show no page,
// whichever area was selected before, during the send and after it.
TEST_F(SendButtonCases, WithTheScreenSelectedThePageBoxesShowNoPageThroughASend) {
  OpenCard(ctByTCP);
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);
  TfmScreenDesign* design = window->DesignOf(Node);
  ASSERT_TRUE(design);
  const auto pages = [&] { return window->stPage->text() + u'|' + design->StaticText1->text(); };
  const QString none = QStringLiteral("0/0页|0/0页"), picture = QStringLiteral("1/1页|1/1页");
  Tree().SetSelected(Node->Item(0)->Item(0));
  QCoreApplication::processEvents();
  ASSERT_EQ(pages(), picture);
  Tree().SetSelected(Node);
  QCoreApplication::processEvents();
  EXPECT_EQ(pages(), none);
  std::optional<QString> during;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (!during && cardside::ReadProgramFrame(f.Frame)) during = pages();
  };
  window->btnSendProgram->Click();
  sim.OnFrame = {};
  QCoreApplication::processEvents();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);
  EXPECT_EQ(during, std::optional<QString>(none));
  EXPECT_EQ(pages(), none);
  // The area selected again shows its page.
  Tree().SetSelected(Node->Item(0)->Item(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(pages(), picture);
}

TEST_F(SendButtonCases, TheMismatchDialogChoosesWhatGoesOut) {
  OpenCard(ctByTCP);
  const struct {
    const char* Name;
    int Answer;
    std::vector<std::string> Road;  // after the request
    bool Success;
  } cases[] = {
      {"send with the parameters", TFrmCheckSP::kSendWithParams, {"50", "54", "P5"}, true},
      {"continue", TFrmCheckSP::kContinue, {"54", "P5"}, true},
      {"back", TFrmCheckSP::kBack, {}, false},
  };
  LED().SetScreenParam(128, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LED().SetScreenParam(128, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
    sim.ClearReceived();
    Messages().clear();
    int asked = 0;
    window->ShowDialog = [&](QDialog* d) {
      ++asked;
      EXPECT_TRUE(qobject_cast<TFrmCheckSP*>(d));
      if (asked == 1 && c.Answer == TFrmCheckSP::kBack) {
        d->show();
        EXPECT_TRUE(d->isEnabled());  // not disabled with the main window
        d->grab().save(OutputPath(QStringLiteral("send_mismatch.png")));
        d->hide();
      }
      return c.Answer;
    };
    window->btnSendProgram->Click();
    EXPECT_EQ(asked, 1);
    auto frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(cardside::ReadHeader(frames[0])->Command, 0x50);
    auto road = Road({frames.begin() + 1, frames.end()});
    if (road.size() > c.Road.size()) road.resize(c.Road.size());
    EXPECT_EQ(road, c.Road);
    EXPECT_EQ(Messages().size(), c.Success ? 1u : 0u);
    EXPECT_TRUE(window->isEnabled());
  }
}

// "发送节目前检测屏参" as 屏参设置 saved it last: the multi-card dialog, made before and opened and
// cancelled after, neither decides for the send button nor writes its own old value back.
TEST_F(SendButtonCases, TheComparisonFollowsTheSettingSavedLast) {
  OpenCard(ctByTCP);
  const auto openAndCancelMultiSend = [this] {
    WhenModal([](QDialog& d) { d.reject(); });
    window->N6->trigger();
  };
  openAndCancelMultiSend();
  const auto saveComparison = [this](bool On) {
    EditScreenParams([On](TfmNewScreen& d) {
      Activate(d);
      EXPECT_NE(d.RzCbCheckSP->Checked(), On);
      QTest::mouseClick(d.RzCbCheckSP, Qt::LeftButton, {}, QPoint(6, d.RzCbCheckSP->height() / 2));
      EXPECT_EQ(d.RzCbCheckSP->Checked(), On);
    });
    EXPECT_EQ(Setting("ScreenParamCheck"), On ? QStringLiteral("1") : QStringLiteral("0"));
  };
  saveComparison(false);
  const auto firstSent = [this] {
    sim.ClearReceived();
    Messages().clear();
    window->btnSendProgram->Click();
    EXPECT_EQ(Messages().size(), 1u);
    return Road(Frames()).at(0);
  };
  EXPECT_EQ(firstSent(), "54");  // no parameter request
  openAndCancelMultiSend();
  EXPECT_EQ(Setting("ScreenParamCheck"), QStringLiteral("0"));
  EXPECT_EQ(firstSent(), "54");

  saveComparison(true);
  openAndCancelMultiSend();
  EXPECT_EQ(Setting("ScreenParamCheck"), QStringLiteral("1"));
  EXPECT_EQ(firstSent(), "50");
}

// The mismatch question's title is a word of the chosen language, not the form's inner name.
TEST_F(SendButtonCases, TheMismatchQuestionIsTitledInTheChosenLanguage) {
  TEventNotify bus;
  for (const char* language : {"English", "Chinese"}) {
    SCOPED_TRACE(language);
    dm->LoadLanguage(QStringLiteral("Language\\%1.xml").arg(QLatin1String(language)));
    bus.NotifyEvent(kMsgLanguageChanged);
    QString title;
    window->ShowDialog = [&](QDialog* d) {
      title = d->windowTitle();
      return int(TFrmCheckSP::kBack);
    };
    window->AskScreenParamMismatch();
    EXPECT_EQ(title, Text("屏参检测结果界面/标题"));
    EXPECT_NE(title, QStringLiteral("FrmCheckSP"));
  }
}

// A command that holds its busy guard while a dialog waits for the user (设置亮度, the mismatch question of
// the tree popup's send) shows the arrow over that dialog, as its message boxes do; the hourglass is
// gone when the command ends.
TEST_F(SendButtonCases, DialogsWaitingForTheUserShowTheArrow) {
  OpenCard(ctByTCP);
  LED().SetScreenParam(128, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  const struct {
    const char* Name;
    std::function<void()> Run;
  } cases[] = {
      {"设置亮度", [this] { window->RzButton3Click(); }},
      {"tree popup send", [this] { window->N25->trigger(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<Qt::CursorShape> shown;
    window->ShowDialog = [&](QDialog*) {
      shown = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
      return int(TFrmCheckSP::kBack);
    };
    c.Run();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A count text made lower than its font is refused as a text is: the card would cut its digits.
TEST_F(SendButtonCases, ACountTextLowerThanItsFontIsRefused) {
  OpenCard(ctByTCP);
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);
  rz::TTreeNode* count = Node->Item(0)->Item(3);
  Tree().SetSelected(count);
  ASSERT_EQ(window->PageControl3->ActivePage(), window->tbCount);
  // Size 16 in the area 16 high; the area made 12 high afterwards.
  window->rzcbCount_size->setFocus();
  QTest::keyClick(window->rzcbCount_size, Qt::Key_Down);
  ASSERT_EQ(window->rzcbCount_size->currentText(), QStringLiteral("16"));
  ASSERT_EQ(Doc()->ChildNodes(0)->ChildNodes(3)->GetAttribute(dockey::FontSize), QStringLiteral("16"));
  window->edtPH->SetText(QStringLiteral("12"));
  QTest::keyClick(window->edtPH, Qt::Key_Return);
  ASSERT_EQ(Doc()->ChildNodes(0)->ChildNodes(3)->GetAttribute(dockey::Height), QStringLiteral("12"));
  Messages().clear();
  window->btnSendProgram->Click();
  EXPECT_TRUE(Road(Frames()).empty());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text,
            Doc()->ChildNodes(0)->GetAttribute(dockey::Name) + u':' + Text("主界面元素/字高度超过分区高度"));
}

TEST_F(SendButtonCases, FailuresStopTheSendAndLeaveTheWindowUsable) {
  OpenCard(ctByTCP);
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);

  // A program with its play time ticked ending today: refused before anything goes out, the clock included.
  IFreeNode first = Doc()->ChildNodes(0);
  first->SetAttribute(dockey::EnablePlayTime, QStringLiteral("True"));
  first->SetAttribute(dockey::ToDate, kNow.date().toString(QStringLiteral("yyyy-MM-dd")));
  window->btnSendProgram->Click();
  EXPECT_TRUE(Road(Frames()).empty());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text, first->GetAttribute(dockey::Name) + u':' + Text("主界面元素/节目播放时间无效"));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(window->ProgressShow().isVisible());

  // A silent card: the time-out, then the next click with the card answering sends everything.
  first->SetAttribute(dockey::ToDate, QStringLiteral("2099-01-01"));
  sim.Behaviour.Mode = cardsim::TReplyMode::Never;
  sim.ClearReceived();
  Messages().clear();
  fast.SetRate(200);
  window->btnSendProgram->Click();
  fast.SetRate(5);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].Text.endsWith(Text("提示框/超时"))) << Errors()[0].Text.toStdString();
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(window->ProgressShow().isVisible());
  sim.Behaviour.Mode = cardsim::TReplyMode::Normal;
  sim.ClearReceived();
  Messages().clear();
  window->btnSendProgram->Click();
  EXPECT_EQ(Road(Frames()).front(), "54");
  EXPECT_EQ(Road(Frames()).back(), "E");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkInfo);

  // No program with areas: the alert, nothing sent, not even the clock.
  for (int i = 0; i < Doc()->ChildCount(); ++i)
    while (Doc()->ChildNodes(i)->ChildCount() > 0) Doc()->ChildNodes(i)->DeleteNode(Doc()->ChildNodes(i)->ChildNodes(0));
  sim.ClearReceived();
  Messages().clear();
  window->btnSendProgram->Click();
  EXPECT_TRUE(sim.Received().empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
  EXPECT_EQ(Messages()[0].Text, Text("主界面元素/未找到有效节目"));
}

// Clocks, countdowns and temperatures made on their pages and sent: what the card composes of the template it
// received (its background, each field's glyph at its place) against the design screen.
class TimeAreaSend : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    window->Sender().Now = [] { return kNow; };
    SetAreaNowSource([] { return kNow; });
    OpenOnSim(LED(), sim, ctByTCP);
  }
  void TearDown() override {
    SetAreaNowSource({});
    DeviceWindowFixture::TearDown();
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  // A new two-colour screen with one program; the program's node.
  rz::TTreeNode* NewScreen(const QString& AName, int AWidth, int AHeight) {
    window->EditNewScreen = [=](TScreenProps& p) {
      p.DeviceName = AName;
      p.ScreenWidth = AWidth;
      p.ScreenHeight = AHeight;
      p.ScreenColorIndex = 2;
      return true;
    };
    window->N1->trigger();
    Screen = Tree().Selected();
    QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
    LED().SetScreenParam(AWidth, AHeight, csMutilple, pkLow, pkHigh, st41, 0, 0, 0);
    return Tree().Selected();
  }
  void Place(rz::TTreeNode* AProgram, rz::TRzToolButton* AButton, const QRect& ARect) {
    Tree().SetSelected(AProgram);
    QTest::mouseClick(AButton, Qt::LeftButton);
    for (const auto& [edit, value] : {std::pair{window->edtPX, 0}, {window->edtPY, 0}, {window->edtPW, ARect.width()},
                                      {window->edtPH, ARect.height()}, {window->edtPX, ARect.x()},
                                      {window->edtPY, ARect.y()}}) {
      edit->SetText(QString::number(value));
      QTest::keyClick(edit, Qt::Key_Return);
    }
  }
  static void SetFont(TFontPanel& APanel, const char* AName, int ASize) {
    TFont font = APanel.Font();
    font.Name = QString::fromUtf8(AName);
    font.Size = ASize;
    font.Style = 0;
    APanel.SetFont(font);
  }
  static void Toggle(QWidget* ABox) { QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(6, ABox->height() / 2)); }
  IFreeNode AreaNode() { return window->ScreenDataOf(Screen)->XML()->ChildNodes(0)->ChildNodes(0); }
  // Saved, closed and opened again, as a file another program wrote would be.
  void Reopen() {
    const QString file = window->ScreenDataOf(Screen)->FileName();
    const QString name = Screen->Text();
    window->ScreenDataOf(Screen)->XML()->SaveToFile(file);
    ASSERT_TRUE(window->CloseScreen(window->DesignOf(Screen), Screen));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window->OpenScreenFile(file, true));
    Screen = Tree().Items().GetFirstNode();
    while (Screen && Screen->Text() != name) Screen = Screen->getNextSibling();
    ASSERT_TRUE(Screen);
  }
  struct TCardSide {
    cardside::TemplateContent Template;
    cardside::AreaRect Rect;
  };
  // Sends the screen; what the card received of its first area's template.
  std::optional<TCardSide> Send() {
    sim.ClearReceived();
    Messages().clear();
    Tree().SetSelected(Screen);
    window->btnSendProgram->Click();
    if (!Errors().empty()) ADD_FAILURE() << Errors()[0].Text.toStdString();
    std::optional<cardside::ProgramFrame> program;
    std::vector<cardside::ItemPiece> pieces;
    for (const auto& r : sim.Received()) {
      if (const auto read = cardside::ReadProgramFrame(r.Frame)) program = read;
      if (const auto piece = cardside::ReadTemplatePiece(r.Frame)) pieces.push_back(*piece);
    }
    if (!program || program->Areas.empty()) return std::nullopt;
    const auto content = cardside::JoinPieces(pieces);
    if (!content) return std::nullopt;
    const auto read = cardside::ReadTemplateContent(*content, program->Areas[0], 3);
    if (!read) return std::nullopt;
    return TCardSide{*read, program->Areas[0]};
  }
  static std::set<int> Codes(const TCardSide& ACard) {
    std::set<int> codes;
    for (const auto& f : ACard.Template.Fields) codes.insert(f.Code);
    return codes;
  }
  static QImage Composed(const TCardSide& ACard, int ADays = 0) {
    cardside::TemplateValues values{kNow.date().year(), kNow.date().month(), kNow.date().day(), kNow.time().hour(),
                                    kNow.time().minute(), kNow.time().second(), 1};
    values.Days = ADays;
    return DotsToImage(cardside::ComposeTemplate(ACard.Template, ACard.Rect, values));
  }
  TLEDClock* Element() { return dynamic_cast<TLEDClock*>(window->DesignOf(Screen)->LEDScreen1->Element(0)); }
  QImage Designed() {
    Tree().SetSelected(Screen->Item(0));
    QCoreApplication::processEvents();
    TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(0);
    element->SetActivePageIndex(0);
    return element->ActivePage().convertToFormat(QImage::Format_RGB32);
  }

  FastClock fast{5};
  cardsim::TCardSim sim;
  rz::TTreeNode* Screen = nullptr;
};

// One line, words typed in front and the seconds left out: the words stay apart from the date, the card
// gets the month (the words and the month ran together into "TodayMM", one word of the static text) and
// shows what the design screen shows.
TEST_F(TimeAreaSend, AOneLineClockWithWordsAndAFieldLeftOutSendsEveryField) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("时钟字"), 192, 32);
  Place(program, window->rztbClock, QRect(0, 0, 192, 32));
  SetFont(*window->FontPanel1, "Tahoma", 8);
  Toggle(window->rzrbLineClock);
  window->dtFormats->SetText(QStringLiteral("MM/DD/YYYY"));
  window->dtFormatsChange();
  window->tmFormats->SetText(QStringLiteral("HH:NN:SS"));
  window->tmFormatsChange();
  if (window->RzCheckBox11->Checked()) Toggle(window->RzCheckBox11);  // no weekday
  window->RzEdit1->SetText(QStringLiteral("Today"));
  window->RzEdit1Change();
  Toggle(window->RzCheckBox17);  // the seconds out
  EXPECT_EQ(AreaNode()->GetAttribute(dockey::DisplayFormat), QStringLiteral("Today MM/DD/YYYY HH:NN"));
  const auto card = Send();
  ASSERT_TRUE(card);
  EXPECT_EQ(Codes(*card), (std::set<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  const QImage designed = Designed();
  if (Composed(*card) != designed) SaveEnlarged({designed, Composed(*card)}, QStringLiteral("timearea_words_date.png"));
  EXPECT_TRUE(Composed(*card) == designed);
}

// While a clock is sent, its page's controls are drawn disabled with the window, and the three part colour
// boxes, disabled for good, look as before: disabled, not enabled.
TEST_F(TimeAreaSend, TheClockPagesDisabledColourBoxesStayDrawnDisabledThroughASend) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("时钟色"), 128, 32);
  Place(program, window->rztbClock, QRect(0, 0, 128, 32));
  Tree().SetSelected(program->Item(0));
  QCoreApplication::processEvents();
  const std::vector<QWidget*> boxes = {window->cbDate, window->cbTime, window->cbWeek};
  for (QWidget* b : boxes) ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  const auto grabs = [&] {
    std::vector<QImage> images;
    for (QWidget* b : boxes) images.push_back(b->grab().toImage());
    images.push_back(window->dtFormats->grab().toImage());
    return images;
  };
  const std::vector<QImage> before = grabs();
  std::optional<std::vector<QImage>> during;
  sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
    if (!during && cardside::ReadProgramFrame(f.Frame)) during = grabs();
  };
  // Sent with the clock selected, its page on show.
  Tree().SetSelected(program->Item(0));
  QCoreApplication::processEvents();
  Messages().clear();
  window->btnSendProgram->Click();
  sim.OnFrame = {};
  EXPECT_TRUE(Errors().empty());
  ASSERT_TRUE(during);
  const std::vector<QImage> after = grabs();
  SaveEnlarged({before[0], (*during)[0], before[3], (*during)[3]}, QStringLiteral("clock_colour_box_send.png"));
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(boxes[i]->objectName().toStdString());
    EXPECT_TRUE((*during)[i] == before[i]);
    EXPECT_TRUE(after[i] == before[i]);
    // Drawn as the date format list is while the window is disabled.
    EXPECT_EQ((*during)[i].pixelColor(3, 3), (*during)[3].pixelColor(3, 3));
  }
  EXPECT_TRUE(after[3] == before[3]);
}

// The words typed in front of a clock reach the design screen and the card as typed ("Pizza Butter" went out
// as "Pizzza Buttter").
TEST_F(TimeAreaSend, TheWordsInFrontOfAClockReachTheCardAsTyped) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("时钟词"), 192, 32);
  Place(program, window->rztbClock, QRect(0, 0, 192, 32));
  SetFont(*window->FontPanel1, "Tahoma", 8);
  Toggle(window->rzrbLineClock);
  if (window->RzCheckBox9->Checked()) Toggle(window->RzCheckBox9);    // no date
  if (window->RzCheckBox11->Checked()) Toggle(window->RzCheckBox11);  // no weekday
  window->tmFormats->SetText(QStringLiteral("HH:NN:SS"));
  window->tmFormatsChange();
  window->RzEdit1->SetText(QStringLiteral("Pizza Butter"));
  window->RzEdit1Change();
  const auto card = Send();
  ASSERT_TRUE(card);
  EXPECT_EQ(Codes(*card), (std::set<int>{17, 18, 19, 20, 23, 24}));
  const QImage designed = Designed();
  // The words and the time written out, as plain text in the area's font.
  TLEDClock* clock = Element();
  ASSERT_TRUE(clock);
  TGetKeyWord written;
  written.SetSingleLine(true);
  written.SetFont(clock->Font());
  written.SetBitmapSize(clock->ClientWidth(), clock->ClientHeight());
  written.SetFontDiv(clock->FontDiv());
  written.SetSourceText(QStringLiteral("Pizza Butter  ") + kNow.toString(QStringLiteral("HH:mm:ss")));
  SaveEnlarged({designed, Composed(*card), written.Bitmap()}, QStringLiteral("timearea_words_as_typed.png"));
  EXPECT_TRUE(designed == written.Bitmap());
  EXPECT_TRUE(Composed(*card) == designed);
}

// Several lines: 年, 月 and 日 unticked one by one leave the weekday and the time where unticking the date's
// own box puts them, not below an empty line.
TEST_F(TimeAreaSend, UntickingTheDatesThreeFieldsLeavesNoEmptyLine) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("时钟行"), 128, 64);
  Place(program, window->rztbClock, QRect(0, 0, 128, 48));
  SetFont(*window->FontPanel1, "宋体", 8);
  if (!window->RzRadioButton4->Checked()) Toggle(window->RzRadioButton4);
  for (rz::TRzCheckBox* part : {window->RzCheckBox9, window->RzCheckBox10, window->RzCheckBox11})
    if (!part->Checked()) Toggle(part);
  for (rz::TRzCheckBox* field : {window->RzCheckBox12, window->RzCheckBox13, window->RzCheckBox14}) Toggle(field);
  EXPECT_FALSE(AreaNode()->GetAttribute(dockey::DisplayFormat).startsWith(QStringLiteral("\r\n")));
  const QImage fieldsOut = Designed();
  const auto card = Send();
  ASSERT_TRUE(card);
  EXPECT_TRUE(Composed(*card) == fieldsOut);
  Tree().SetSelected(Screen->Item(0)->Item(0));
  Toggle(window->RzCheckBox9);  // the date's own box
  const QImage dateOut = Designed();
  SaveEnlarged({fieldsOut, dateOut}, QStringLiteral("timearea_date_fields_out.png"));
  EXPECT_TRUE(fieldsOut == dateOut);
}

// A countdown and a temperature opened from a file whose stored display format is not the one the area
// builds from its words and format (an older file ran the words into the format): the file's format went to
// the card ("Closing inbbb|天", no count) while the design screen showed the one built. Opening stores the
// built one, as it does for the clock.
TEST_F(TimeAreaSend, AnOpenedCountdownOrTemperatureSendsWhatTheDesignScreenShows) {
  const struct {
    rz::TRzToolButton* Button;
    const char* Text;
    const char* Format;
    const char* Built;
    std::set<int> Codes;
  } rows[] = {
      {window->rztbDownCount, "Closing in", "%0.4d天", "Closing in %0.4d天", {28, 29, 30, 31}},
      {window->rztbTempAndHumid, "Temp", "TT℃", "Temp TT℃", {1, 2, 3}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Built);
    rz::TTreeNode* program = NewScreen(QStringLiteral("旧文件%1").arg(++n), 192, 32);
    Place(program, row.Button, QRect(0, 0, 192, 32));
    IFreeNode area = AreaNode();
    TFont font;
    StringToFont(area->GetAttribute(dockey::Font), font);
    font.Name = QStringLiteral("Tahoma");
    font.Size = 8;
    font.Style = 0;
    area->SetAttribute(dockey::Font, FontToString(font));
    area->SetAttribute(dockey::SingleLine, BoolToText(true));
    area->SetAttribute(dockey::ExtraText, QString::fromUtf8(row.Text));
    area->SetAttribute(dockey::Format, QString::fromUtf8(row.Format));
    // As the older file stored it: the words and the format run together.
    area->SetAttribute(dockey::DisplayFormat, QString::fromUtf8(row.Text) + QString::fromUtf8(row.Format));
    Reopen();
    EXPECT_EQ(AreaNode()->GetAttribute(dockey::DisplayFormat), QString::fromUtf8(row.Built));
    const auto card = Send();
    ASSERT_TRUE(card);
    EXPECT_EQ(Codes(*card), row.Codes);
    const QImage designed = Designed();
    TLEDClock* element = Element();
    ASSERT_TRUE(element);
    int days = 0;
    if (auto* back = dynamic_cast<TLEDBackClock*>(element))
      days = int(std::abs(QDateTime(kNow.date(), QTime(0, 0)).msecsTo(back->TargetTime())) / 86400000);
    cardside::TemplateValues values{kNow.date().year(), kNow.date().month(), kNow.date().day(), kNow.time().hour(),
                                    kNow.time().minute(), kNow.time().second(), 1};
    values.Days = days;
    if (auto* weather = dynamic_cast<TLEDWeatherClock*>(element)) {
      values.Temperature = weather->A;
      values.Humidity = weather->B;
    }
    const QImage composed = DotsToImage(cardside::ComposeTemplate(card->Template, card->Rect, values));
    if (composed != designed) SaveEnlarged({designed, composed}, QStringLiteral("timearea_opened_%1.png").arg(n));
    EXPECT_TRUE(composed == designed);
  }
}

}  // namespace
}  // namespace tavrino::test
