// The send button of the main window: a screen file's programs sent to the simulated card, with the
// progress window up and the window disabled meanwhile, the mismatch question, and the failures.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <optional>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "ledscreen/base/eventnotify.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/treeview.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/screendoc.h"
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

}  // namespace
}  // namespace tavrino::test
