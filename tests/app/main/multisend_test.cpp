// The multi-card send dialog on two simulated UDP cards, and the tree popup's single-program send.
#include <QBuffer>
#include <QDir>
#include <optional>
#include <utility>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/main/treenodedata.h"
#include "controls/composite/checktree.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/device/devicepackets.h"
#include "protocol/send/sendprogram.h"

namespace tavrino::test {
namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const QString kCard1 = QStringLiteral("127.0.0.1"), kCard2 = QStringLiteral("127.0.0.2");

class MultiSend : public DeviceWindowFixture {
 public:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    static int n = 0;
    folder = TempRoot() + QStringLiteral("/multisend%1").arg(++n);
    QDir().mkpath(folder);
    // Screen A: programs at positions 0 and 2, position 1 empty; screen B: one program.
    A = OpenScreen("甲屏", 3, 1, 3);
    B = OpenScreen("乙屏", 4, 0, 1);
    window->Sender().Now = [] { return kNow; };
    ASSERT_TRUE(card1.ListenUdp(QHostAddress(kCard1)));
    ASSERT_TRUE(card2.ListenUdp(QHostAddress(kCard2), card1.UdpPort()));
    LED().SetConnectType(ctByUDP);
    LED().ClientSocket().SetHost(kCard1);
    LED().ClientSocket().SetPort(card1.UdpPort());
    LED().UDPServer().SetBinding(QHostAddress::LocalHost);
    LED().Comm().SetBaudRate(300);
    for (const QString& card : {kCard1, kCard2}) LED().FDeviceList.Add(card, {card, card, {}, {}});
  }

  // Stray: text between the file's programs and between their areas, which the tree skips.
  rz::TTreeNode* OpenScreen(const char* Name, int DeviceNO, int Colour, int Programs, bool Stray = false) {
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceNO = DeviceNO;
    props.DeviceName = QString::fromUtf8(Name);
    props.ScreenColorIndex = Colour;
    props.ScreenWidth = 256;
    props.ScreenHeight = 64;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    for (int i = 0; i < Programs; ++i) {
      IFreeNode program = i == 1 ? ProgramNode({}, screen) : FullProgram(screen);
      // Programs are found by their identities; the plays tell them apart on the card.
      program->SetAttribute(dockey::ID, QStringLiteral("N%1").arg(DeviceNO * 10 + i));
      program->SetAttribute(dockey::Name, QStringLiteral("节目%1").arg(i + 1));
      program->SetAttribute(dockey::PlayModeValue, QString::number(DeviceNO * 10 + i));
    }
    if (Stray) StrayText(screen->OleNode(), 2);
    const QString file = folder + u'/' + props.DeviceName + QStringLiteral(".led");
    screen->SaveToFile(file);
    EXPECT_TRUE(window->OpenScreenFile(file, true));
    rz::TTreeNode* node = window->TreeView1->Items().GetFirstNode();
    while (node->getNextSibling()) node = node->getNextSibling();
    return node;
  }
  IFreeNode Doc(rz::TTreeNode* Screen) { return window->ScreenDataOf(Screen)->XML(); }

  // The dialog's node of a main tree node.
  static rz::TTreeNode* NodeOf(TfmSendProgram& d, rz::TTreeNode* MainNode) {
    for (rz::TTreeNode* n : d.ckTreeView->Items().Flat())
      if (n->Data == MainNode) return n;
    return nullptr;
  }
  // Ticks programs 1 and 3 of A and program 1 of B.
  void TickPrograms(TfmSendProgram& d) {
    for (rz::TTreeNode* program : {A->Item(0), A->Item(2), B->Item(0)})
      d.ckTreeView->ChangeNodeCheckState(NodeOf(d, program), rz::csChecked);
  }
  // What a card should get: the ticked programs, each with its screen's type and number, then one end frame.
  std::vector<QByteArray> Expected(bool Is485, bool Coded = false) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TLEDScreenMgr exporter;
    exporter.ToStream = &buffer;
    exporter.SetCompress(Coded);
    TProgramSender sender(exporter);
    sender.Now = [] { return kNow; };
    sender.FbIs485Net = Is485;
    sender.FSendProgramList = true;
    sender.SendProgram(2, 3, 5, Doc(A)->ChildNodes(0));
    sender.SendProgram(2, 3, 7, Doc(A)->ChildNodes(2));
    sender.SendProgram(1, 4, 5, Doc(B)->ChildNodes(0));
    sender.SendProgramEnd();
    return FramesOf(buffer.data());
  }
  static std::vector<QByteArray> FramesFrom(const cardsim::TCardSim& Card) {
    std::vector<QByteArray> frames;
    for (const auto& r : Card.Received()) frames.push_back(r.Frame);
    return frames;
  }
  QStringList MessageTexts(TMsgKind Kind) const {
    QStringList texts;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == Kind) texts << m.Text;
    return texts;
  }
  // Opens the dialog from the menu item and acts on it; the dialog is closed afterwards if still open.
  void Open(const std::function<void(TfmSendProgram&)>& Action) {
    WhenModal([&](QDialog& shown) {
      auto* d = qobject_cast<TfmSendProgram*>(&shown);
      ASSERT_TRUE(d);
      Action(*d);
      if (d->isVisible()) static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    window->N6->trigger();
  }

  // The roads that send program 3 of A: the send button on screen A, the popup on the program, and the
  // multi-card dialog with programs 1 and 3 of A and 1 of B ticked, sending to both cards or to the one
  // connected (which compares the screen parameters first); AfterDialogSend runs in the dialog after its
  // send button.
  struct TSendRoad {
    const char* Name;
    std::function<void()> Send;
  };
  std::vector<TSendRoad> SendRoads(const std::function<void(TfmSendProgram&)>& AfterDialogSend = {}) {
    const auto dialog = [this, AfterDialogSend](bool OneCard) {
      Open([&](TfmSendProgram& d) {
        if (OneCard) d.rzctDevices->hide();
        TickPrograms(d);
        d.RzButton1->Click();
        if (AfterDialogSend) AfterDialogSend(d);
      });
    };
    return {{"send button",
             [this] {
               window->TreeView1->SetSelected(A);
               window->btnSendProgram->Click();
             }},
            {"popup on the program",
             [this] {
               window->TreeView1->SetSelected(A->Item(2));
               window->N25->trigger();
             }},
            {"two cards", [dialog] { dialog(false); }},
            {"one card, compared first", [dialog] { dialog(true); }}};
  }

  FastClock fast{5};
  QString folder;
  rz::TTreeNode *A = nullptr, *B = nullptr;
  cardsim::TCardSim card1, card2;
};

TEST_F(MultiSend, EachCardGetsTheTickedProgramsAndOneEndFrame) {
  for (const bool is485 : {false, true}) {
    SCOPED_TRACE(is485 ? "485" : "plain");
    if (is485 != window->FbIs485Net) window->mi485NetClick();
    card1.ClearReceived();
    card2.ClearReceived();
    Messages().clear();
    Open([&](TfmSendProgram& d) {
      EXPECT_TRUE(d.rzctDevices->isVisible());
      EXPECT_EQ(d.ckTreeView->width(), TfmSendProgram::kTreesWidth - d.rzctDevices->width());
      EXPECT_EQ(d.rzctDevices->Items().Count(), 3);
      EXPECT_EQ(d.rzctDevices->Selected()->Text(), kCard1);
      EXPECT_EQ(d.ckTreeView->Items().GetFirstNode()->Text(), Text("发送节目界面/节目根结点"));
      EXPECT_EQ(d.ckTreeView->Color(), TColor(0xF7F5EE));
      EXPECT_TRUE(d.ckTreeView->FrameVisible());
      EXPECT_EQ(d.ckTreeView->Indent(), 19);
      EXPECT_EQ(d.rzctDevices->Indent(), 19);
      EXPECT_FALSE(d.rzctDevices->FrameVisible());
      // Below the toolbar, right-aligned to the send button.
      const QPoint sendRight = window->btnSendProgram->mapToGlobal(QPoint(window->btnSendProgram->width(), 0));
      EXPECT_EQ(d.frameGeometry().x() + d.frameGeometry().width(), sendRight.x());
      EXPECT_EQ(d.frameGeometry().y(), window->RzToolbar1->mapToGlobal(QPoint(0, window->RzToolbar1->height())).y());
      TickPrograms(d);
      if (!is485) {
        d.show();
        d.grab().save(OutputPath(QStringLiteral("multisend_dialog.png")));
      }
      std::optional<bool> busy;
      card1.OnFrame = [&](const cardsim::TReceivedFrame&) {
        if (!busy) busy = !d.RzButton1->isEnabled() && d.ProgressBar1->isVisible() && d.Image1->Playing();
      };
      d.RzButton1->Click();
      card1.OnFrame = {};
      EXPECT_EQ(busy, std::optional<bool>(true));
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    const auto expected = Expected(is485);
    for (const cardsim::TCardSim* card : {&card1, &card2}) {
      const auto frames = FramesFrom(*card);
      EXPECT_EQ(frames.size(), expected.size());
      EXPECT_TRUE(frames == expected);
      EXPECT_EQ(Road(frames).back(), "E");
      int ends = 0;
      for (const QByteArray& f : frames) ends += CommandOf(f) == 0x4B;
      EXPECT_EQ(ends, 1);
    }
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("发送节目界面/发送成功")});
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(LED().ClientSocket().Host(), kCard1);
  }
  // The road: A's 5 and 7, B's 5, each program as the send button sends it; no parameter request, no clock.
  const std::vector<std::string> program = {"I1", "T2", "M3", "B3", "T4"};
  std::vector<std::string> road;
  for (const char* p : {"P5", "P7", "P5"}) {
    road.push_back(p);
    road.insert(road.end(), program.begin(), program.end());
  }
  road.push_back("E");
  EXPECT_EQ(Road(FramesFrom(card2)), road);
}

// Each card gets its pictures coded as its own version reply says, whichever card the main window shows.
TEST_F(MultiSend, EachCardGetsItsPicturesCodedAsItTakesThem) {
  LED().FDeviceList.Object(0).FVersion = QStringLiteral("01 01 02 03 00");
  LED().FDeviceList.Object(1).FVersion = QStringLiteral("01 01 02 03 01");
  LED().SetCompress(true);  // the card shown last takes coded pictures
  Open([&](TfmSendProgram& d) {
    TickPrograms(d);
    d.RzButton1->Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_TRUE(FramesFrom(card1) == Expected(false, false));
  EXPECT_TRUE(FramesFrom(card2) == Expected(false, true));
  EXPECT_FALSE(FramesFrom(card1) == FramesFrom(card2));
  EXPECT_TRUE(LED().Compress());
}

TEST_F(MultiSend, ASilentCardIsListedWithItsErrorAndTheDialogStaysOpen) {
  card2.Behaviour.Mode = cardsim::TReplyMode::Never;
  card2.OnFrame = [&](const cardsim::TReceivedFrame&) { fast.SetRate(200); };
  Open([&](TfmSendProgram& d) {
    TickPrograms(d);
    d.RzButton1->Click();
    fast.SetRate(5);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
    EXPECT_FALSE(d.ProgressBar1->isVisible());
  });
  ASSERT_EQ(Messages().size(), 1u);
  const QString timeout = kCard2 + QStringLiteral(":  ") + Text("提示框/超时");
  EXPECT_EQ(Messages()[0].Text, kCard1 + u':' + Text("发送节目界面/发送成功") + QStringLiteral("\r\n") + kCard2 + u':' +
                                    timeout + QStringLiteral("\r\n"));
  EXPECT_EQ(Road(FramesFrom(card1)).back(), "E");
  EXPECT_EQ(Road(FramesFrom(card2)).front(), "P5");
}

// A card that is gone while its line is open answers nothing: every road shows its busy bar (the dialog's
// moving, with its cancel) from the first frame on, through the reply time, and then says why it stopped.
TEST_F(MultiSend, EveryRoadShowsItsBusyBarFromItsFirstFrameToACardThatNeverAnswers) {
  struct TBusy {
    bool Bar = false, Moving = false, Cancel = false, WindowEnabled = true;
  };
  for (const auto& road : SendRoads()) {
    SCOPED_TRACE(road.Name);
    const bool dialog = std::string(road.Name).find("card") != std::string::npos;
    std::optional<TBusy> first;
    for (cardsim::TCardSim* card : {&card1, &card2}) {
      card->ClearReceived();
      card->Behaviour.Mode = cardsim::TReplyMode::Never;
      card->OnFrame = [&, dialog](const cardsim::TReceivedFrame&) {
        // The reply time passes quickly once the bar was seen.
        fast.SetRate(200);
        if (first) return;
        first = TBusy{};
        if (dialog) {
          TfmSendProgram& d = window->SendProgramDialog();
          first->Bar = d.ProgressBar1->isVisible();
          first->Moving = d.Image1->Playing();
          first->Cancel = d.RzButton2->isEnabled();
        } else {
          first->Bar = window->ProgressShow().isVisible();
          first->Moving = first->Bar;
          first->Cancel = true;  // the main window's send has none
          first->WindowEnabled = window->isEnabled();
        }
      };
    }
    Messages().clear();
    road.Send();
    fast.SetRate(5);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->Bar);
    EXPECT_TRUE(first->Moving);
    EXPECT_TRUE(first->Cancel);
    if (!dialog) {
      EXPECT_FALSE(first->WindowEnabled);
    }
    ASSERT_FALSE(Messages().empty());
    EXPECT_TRUE(Messages().back().Text.contains(Text("提示框/超时"))) << Messages().back().Text.toStdString();
    EXPECT_FALSE(window->ProgressShow().isVisible());
    EXPECT_FALSE(window->SendProgramDialog().ProgressBar1->isVisible());
    EXPECT_TRUE(window->isEnabled());
  }
  for (cardsim::TCardSim* card : {&card1, &card2}) card->OnFrame = {};
}

TEST_F(MultiSend, NothingTickedSendsNothing) {
  const struct {
    const char* Name;
    std::function<void(TfmSendProgram&, MultiSend&)> Tick;
    const char* Alert;
  } cases[] = {
      {"no program", [](TfmSendProgram&, MultiSend&) {}, "发送节目界面/至少选择一个"},
      {"only an empty program",
       [](TfmSendProgram& d, MultiSend& t) { d.ckTreeView->ChangeNodeCheckState(NodeOf(d, t.A->Item(1)), rz::csChecked); },
       "发送节目界面/至少选择一个"},
      {"no card",
       [](TfmSendProgram& d, MultiSend& t) {
         t.TickPrograms(d);
         d.rzctDevices->SetAllNodes(rz::csUnchecked);
       },
       "添加设备备注界面/请选择一个设备"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages().clear();
    Open([&](TfmSendProgram& d) {
      c.Tick(d, *this);
      d.RzButton1->Click();
      EXPECT_TRUE(d.isVisible());
      EXPECT_TRUE(d.RzButton1->isEnabled());
      EXPECT_FALSE(d.ProgressBar1->isVisible());
    });
    EXPECT_EQ(MessageTexts(TMsgKind::mkAlert), QStringList{Text(c.Alert)});
    EXPECT_TRUE(card1.Received().empty());
    EXPECT_TRUE(card2.Received().empty());
  }
}

TEST_F(MultiSend, OneCardIsComparedFirstAndGoingBackSendsNothing) {
  // Without devices there is no card tree, and the comparison runs on the current connection.
  LED().FDeviceList.Clear();
  Open([&](TfmSendProgram& d) {
    EXPECT_FALSE(d.rzctDevices->isVisible());
    EXPECT_EQ(d.ckTreeView->width(), TfmSendProgram::kTreesWidth);
    TickPrograms(d);
    d.RzButton1->Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
  });
  // The manager refuses to talk to a card it does not list.
  EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList{Text("串口设置界面/请确认")});
  EXPECT_TRUE(card1.Received().empty());

  // One card the dialog sends to on the current connection: its parameters differ, the user goes back.
  Messages().clear();
  LED().FDeviceList.Add(kCard1, {kCard1, kCard1, {}, {}});
  int asked = 0;
  window->ShowDialog = [&](QDialog* d) {
    ++asked;
    EXPECT_TRUE(qobject_cast<TFrmCheckSP*>(d));
    return TFrmCheckSP::kBack;
  };
  Open([&](TfmSendProgram& d) {
    d.rzctDevices->hide();
    TickPrograms(d);
    d.RzButton1->Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Road(FramesFrom(card1)), std::vector<std::string>{"50"});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MultiSend, CancelWhileTheParametersAreReadAsksNothingAndSendsNothingMore) {
  // The card takes its time over the read: the user cancels before it answers.
  LED().FDeviceList.Clear();
  LED().FDeviceList.Add(kCard1, {kCard1, kCard1, {}, {}});
  card1.Behaviour.Mode = cardsim::TReplyMode::Never;
  int asked = 0;
  window->ShowDialog = [&](QDialog*) {
    ++asked;
    return TFrmCheckSP::kSendWithParams;
  };
  Open([&](TfmSendProgram& d) {
    d.rzctDevices->hide();
    TickPrograms(d);
    bool cancelled = false;
    card1.OnFrame = [&](const cardsim::TReceivedFrame&) {
      if (!std::exchange(cancelled, true)) d.RzButton2->Click();
    };
    d.RzButton1->Click();
    card1.OnFrame = {};
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
  });
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Road(FramesFrom(card1)), std::vector<std::string>{"50"});
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("发送节目界面/取消提示")});
}

TEST_F(MultiSend, CancelEndsTheSendAndNoLaterCardGetsAFrame) {
  const struct {
    const char* Name;
    std::function<void(TfmSendProgram&)> Cancel;
  } ways[] = {{"cancel button", [](TfmSendProgram& d) { d.RzButton2->Click(); }},
              {"close box", [](TfmSendProgram& d) { d.close(); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    card1.ClearReceived();
    card2.ClearReceived();
    Messages().clear();
    Open([&](TfmSendProgram& d) {
      TickPrograms(d);
      card1.OnFrame = [&](const cardsim::TReceivedFrame& f) {
        const auto program = cardside::ReadProgramFrame(f.Frame);
        if (program && program->ProgramID == 7) way.Cancel(d);
      };
      d.RzButton1->Click();
      card1.OnFrame = {};
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.result(), QDialog::Rejected);
      EXPECT_TRUE(d.RzButton1->isEnabled());
    });
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("发送节目界面/取消提示")});
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(card2.Received().empty());
    // Nothing after the frame the cancel cut short, no end frame.
    EXPECT_EQ(Road(FramesFrom(card1)).back(), "P7");
  }
}

// A file with text between its programs and between their areas: the dialog and the popup number the programs and their areas as the tree shows them, and the text-only program is empty.
TEST_F(MultiSend, StrayTextInTheFileNeitherNumbersNorBreaksThePrograms) {
  rz::TTreeNode* C = OpenScreen("丙屏", 5, 1, 3, true);
  ASSERT_EQ(C->Count(), 3);
  EXPECT_EQ(C->Item(1)->Count(), 0);
  const std::vector<std::string> areas = {"I1", "T2", "M3", "B3", "T4"};
  const auto road = [&](std::vector<std::string> Head, std::initializer_list<const char*> Programs) {
    for (const char* p : Programs) {
      Head.push_back(p);
      Head.insert(Head.end(), areas.begin(), areas.end());
    }
    Head.push_back("E");
    return Head;
  };
  const auto eachHasFourAreas = [](const std::vector<QByteArray>& Frames) {
    int programs = 0;
    for (const QByteArray& f : Frames)
      if (const auto p = cardside::ReadProgramFrame(f)) {
        ++programs;
        EXPECT_EQ(p->Areas.size(), 4u);
      }
    return programs;
  };

  Open([&](TfmSendProgram& d) {
    for (rz::TTreeNode* program : {C->Item(0), C->Item(1), C->Item(2)})
      d.ckTreeView->ChangeNodeCheckState(NodeOf(d, program), rz::csChecked);
    d.RzButton1->Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList());
  for (const cardsim::TCardSim* card : {&card1, &card2}) {
    EXPECT_EQ(Road(FramesFrom(*card)), road({}, {"P5", "P7"}));
    EXPECT_EQ(eachHasFourAreas(FramesFrom(*card)), 2);
  }

  // The popup's single program, on the card the device menu shows.
  LED().SetScreenParam(256, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  card1.ClearReceived();
  window->TreeView1->SetSelected(C->Item(2));
  window->N25->trigger();
  EXPECT_EQ(Road(FramesFrom(card1)), road({"50"}, {"P7"}));
  EXPECT_EQ(eachHasFourAreas(FramesFrom(card1)), 1);

  EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList());
}

// A program the card would refuse stops every send road before its first frame, the card's clock and the
// parameter question included: no card gets anything, and the user reads the one reason.
TEST_F(MultiSend, AProgramTheCardWouldRefuseStopsEveryRoadBeforeItsFirstFrame) {
  const IFreeNode third = Doc(A)->ChildNodes(2);  // "节目3", sent after the good "节目1"
  const IFreeNode picture = third->ChildNodes(0), text = third->ChildNodes(1);
  const struct {
    const char* Name;
    IFreeNode Node;
    QString Key, Value, Error;
  } refusals[] = {
      {"overlapping areas", text, dockey::Left, QStringLiteral("60"),
       QStringLiteral("节目3:") + Text("主界面元素/当前节目有相交区域") + QStringLiteral(" (分区1, 分区2)")},
      {"an end date passed", third, dockey::ToDate, QStringLiteral("2024-05-06"),
       QStringLiteral("节目3:") + Text("主界面元素/节目播放时间无效")},
      {"a font taller than its area", text, dockey::FontSize, QStringLiteral("24"),
       QStringLiteral("节目3:") + Text("主界面元素/字高度超过分区高度")},
      {"a stay the card cannot take", picture, dockey::StaySeconds, QStringLiteral("300"), {}},
  };
  // The dialog stays open and ready for another try.
  const std::vector<TSendRoad> roads = SendRoads([](TfmSendProgram& d) {
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.RzButton1->isEnabled());
  });
  int asked = 0;
  window->ShowDialog = [&](QDialog*) {
    ++asked;
    return TFrmCheckSP::kContinue;
  };
  third->SetAttribute(dockey::EnablePlayTime, QStringLiteral("True"));  // its dates are checked
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.Name);
    const QString was = refusal.Node->GetAttribute(refusal.Key);
    refusal.Node->SetAttribute(refusal.Key, refusal.Value);
    for (const auto& road : roads) {
      SCOPED_TRACE(road.Name);
      card1.ClearReceived();
      card2.ClearReceived();
      Messages().clear();
      asked = 0;
      road.Send();
      const QStringList errors = MessageTexts(TMsgKind::mkError);
      ASSERT_EQ(errors.size(), 1);
      if (!refusal.Error.isEmpty()) {
        EXPECT_EQ(errors[0], refusal.Error);
      }
      EXPECT_EQ(Messages().size(), 1u);
      EXPECT_EQ(asked, 0);
      EXPECT_EQ(Road(FramesFrom(card1)), std::vector<std::string>());
      EXPECT_EQ(Road(FramesFrom(card2)), std::vector<std::string>());
      EXPECT_TRUE(window->isEnabled());
    }
    refusal.Node->SetAttribute(refusal.Key, was);
  }
  // Mended, the same program goes.
  card1.ClearReceived();
  Messages().clear();
  window->TreeView1->SetSelected(A->Item(2));
  window->N25->trigger();
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/节目发送成功")});
  EXPECT_EQ(Road(FramesFrom(card1)).back(), "E");
}

// The play dates bind only with "启用播放时间" ticked, as the card reads them: unticked, the program goes out
// to play always whatever its greyed dates say; ticked, an ended program or one starting after its end is
// refused on every road before anything goes out.
TEST_F(MultiSend, ThePlayTimeSwitchDecidesOnEveryRoadWhetherTheDatesAreChecked) {
  const IFreeNode third = Doc(A)->ChildNodes(2);
  const QByteArray always = QByteArray::fromHex("000001B30605");
  const struct {
    const char* Name;
    const char* Enabled;  // nullptr: no switch in the file
    const char *From, *To;
    const char* Error;  // the refusal's text; nullptr: sent with Dates
    QByteArray Dates;
  } cases[] = {
      {"unticked, ended", "False", "2020-01-01", "2024-05-06", nullptr, always},
      {"unticked, starting after its end", "False", "2025-01-01", "2024-12-31", nullptr, always},
      {"no switch, ended", nullptr, "2020-01-01", "2024-05-01", nullptr, always},
      {"ticked, ended", "True", "2020-01-01", "2024-05-06", "主界面元素/节目播放时间无效", {}},
      {"ticked, starting after its end", "True", "2025-01-01", "2024-12-31", "主界面元素/起始日期晚于截止日期", {}},
      {"ticked, one day", "True", "2024-05-07", "2024-05-07", nullptr, QByteArray::fromHex("180507180507")},
  };
  const std::vector<TSendRoad> roads = SendRoads();
  window->ShowDialog = [](QDialog*) { return TFrmCheckSP::kContinue; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Enabled)
      third->SetAttribute(dockey::EnablePlayTime, QString::fromLatin1(c.Enabled));
    else
      third->OleNode().remove_attribute(dockey::EnablePlayTime.toStdString().c_str());
    third->SetAttribute(dockey::FromDate, QString::fromLatin1(c.From));
    third->SetAttribute(dockey::ToDate, QString::fromLatin1(c.To));
    for (const auto& road : roads) {
      SCOPED_TRACE(road.Name);
      card1.ClearReceived();
      card2.ClearReceived();
      Messages().clear();
      road.Send();
      std::optional<cardside::ProgramFrame> sent;
      for (const QByteArray& f : FramesFrom(card1))
        if (auto p = cardside::ReadProgramFrame(f); p && p->ProgramID == 7) sent = p;
      if (c.Error) {
        EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList{QStringLiteral("节目3:") + Text(c.Error)});
        EXPECT_TRUE(FramesFrom(card1).empty());
        EXPECT_TRUE(FramesFrom(card2).empty());
      } else {
        EXPECT_EQ(MessageTexts(TMsgKind::mkError), QStringList());
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->Dates.toHex(' ').toStdString(), c.Dates.toHex(' ').toStdString());
      }
      EXPECT_TRUE(window->isEnabled());
    }
  }
}

class SendOneProgram : public MultiSend {};

TEST_F(SendOneProgram, ThePopupSendsTheSelectedProgramAloneWithItsEndFrame) {
  LED().SetScreenParam(256, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  card1.ClearReceived();
  window->TreeView1->SetSelected(A->Item(2));
  Doc(A)->SetAttribute(dockey::DeviceName, QStringLiteral("发送前的改动"));
  std::optional<bool> enabled;
  card1.OnFrame = [&](const cardsim::TReceivedFrame&) {
    if (!enabled) enabled = window->isEnabled() || window->TreeView1->isEnabled();
  };
  window->N25->trigger();
  card1.OnFrame = {};
  EXPECT_EQ(enabled, std::optional<bool>(false));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(window->TreeView1->isEnabled());
  auto road = Road(FramesFrom(card1));
  const std::vector<std::string> expected = {"50", "P7", "I1", "T2", "M3", "B3", "T4", "E"};
  EXPECT_EQ(road, expected);
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/节目发送成功")});
  IFreeNode saved = CreateRootFreeNode(QStringLiteral("显示屏"));
  saved->LoadFromFile(window->ScreenDataOf(A)->FileName());
  EXPECT_EQ(saved->GetAttribute(dockey::DeviceName), QStringLiteral("发送前的改动"));
}

}  // namespace
}  // namespace tavrino::test
