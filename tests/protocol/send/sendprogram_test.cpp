// The send road: a screen document's programs checked, packed and sent to the simulated card, and the
// comparison of the screen's parameters with the card's.
#include "protocol/send/sendprogram.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <map>

#include "cardside/cardside.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "protocol/device/devicepackets.h"
#include "protocol/content/programstream.h"
#include "sendtestsupport.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using cardsim::TReplyMode;
using test::AreaNode;
using test::CommandOf;
using test::ErrorOf;
using test::Road;
using test::ToHex;

namespace {

// Fixes both the clock frame and the end-date checks. In kClockFrame the date and time are plain
// binary bytes: 18 05 06 07 08 09 is year 24, month 5, day 6, then 07:08:09.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));
const char* const kClockFrame = "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE";
const char* const kEndFrame = "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 4B 03 01 AE";

// The clock, then programs 5 and 7 with the same areas each, then the end.
std::vector<std::string> RoadOfProgramsFiveAndSeven() {
  // The digit is the area's block number, counted from 1 within its program, so M3 and B3 are the
  // content and the background of the same area. Each program closes with E, and one more E closes
  // the whole send.
  const std::vector<std::string> program = {"I1", "T2", "M3", "B3", "T4", "E"};
  std::vector<std::string> road = {"54", "P5"};
  road.insert(road.end(), program.begin(), program.end());
  road.push_back("P7");
  road.insert(road.end(), program.begin(), program.end());
  road.push_back("E");
  return road;
}

// Keeps only the bytes of each frame; tests that need the card's checksum verdict go to the
// received list itself.
std::vector<QByteArray> FramesOf(const QList<cardsim::TReceivedFrame>& received) {
  std::vector<QByteArray> frames;
  for (const auto& r : received) frames.push_back(r.Frame);
  return frames;
}

// A sender whose manager writes into a buffer, its clock at kNow.
struct TExportSend {
  TExportSend() {
    buffer.open(QIODevice::ReadWrite);
    mgr.ToStream = &buffer;
    // A fixed time keeps the checks of program dates independent of the day the tests run.
    sender.Now = [] { return kNow; };
  }
  std::vector<QByteArray> Frames() const { return test::FramesOf(buffer.data()); }
  TLEDScreenMgr mgr;
  QBuffer buffer;
  // Declared after mgr because members are built in declaration order and this one takes mgr in
  // its initializer.
  TProgramSender sender{mgr};
};

}  // namespace

// Holds a sender, its manager and the simulated card. Nothing is connected until Open runs, so a
// test built directly on this class calls Open first with the channel it wants. The frames the
// manager reports are gathered in announced, to be compared with what the card received.
class SendRoad : public ::testing::Test {
 protected:
  void Open(TLEDConnectType type) {
    test::OpenOnSim(mgr, sim, type, &announced);
    sender.Now = [] { return kNow; };
  }
  TDMServices dm{test::TempRoot() + QStringLiteral("/sendprogram.ini")};
  test::FastClock fast{20};  // the end frames wait half a second of this clock
  TCardSim sim;
  TLEDScreenMgr mgr;
  TProgramSender sender{mgr};
  std::vector<QByteArray> announced;
};

// Runs its tests once for each channel and opens that channel before the test body starts.
class SendRoadChannel : public SendRoad, public ::testing::WithParamInterface<TLEDConnectType> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

// Program numbers start at 5 and follow the position in the screen. Positions 0 and 2 therefore go
// out as 5 and 7, and number 6 of the empty program in the middle is not given to the next one.
TEST_P(SendRoadChannel, ProgramsWithAreasGoOutByPositionWithTheirEndFrames) {
  IFreeNode screen = test::BareScreen();
  test::FullProgram(screen);
  test::ProgramNode({}, screen);  // position 1: no areas, yet it keeps its number
  test::FullProgram(screen);
  int saved = 0;
  TSendScreenOptions options;
  // With the check on, a parameter request would go out before the clock, and the clock could not
  // be the first frame.
  options.CheckScreenParam = false;
  options.SaveAll = [&] { ++saved; };

  TSendResult result{};
  EXPECT_EQ(ErrorOf([&] { result = sender.SendScreen(screen, options); }), QString());
  EXPECT_EQ(result, TSendResult::srSent);
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(mgr.ContinueSend());
  EXPECT_TRUE(mgr.WaitMode());

  const auto frames = FramesOf(sim.Received());
  // front() below needs at least one frame, so an empty list has to end the test here.
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(ToHex(frames.front()), kClockFrame);
  EXPECT_EQ(Road(frames), RoadOfProgramsFiveAndSeven());
  for (const QByteArray& f : frames) {
    if (CommandOf(f) == 0x4B) { EXPECT_EQ(ToHex(f), kEndFrame); }
  }
  // Byte for byte what the packet classes built, every frame checked by the card.
  ASSERT_EQ(frames.size(), announced.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(sim.Received()[qsizetype(i)].ChecksumOK) << i;
    EXPECT_EQ(frames[i], announced[i]) << i;
  }
  // The clock's stored GIF background goes as its three frames, which the card reads back.
  std::vector<cardside::ItemPiece> back;
  for (const QByteArray& f : frames) {
    // Both programs carry the same areas, so without the test for program 5 the pieces of program
    // 7 would be joined in as well.
    if (const auto b = cardside::ReadBackgroundPiece(f); b && b->ProgramID == 5) back.push_back(*b);
  }
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back[0].BackStyle, 3);
  EXPECT_EQ(back[0].Stay, 6);
  EXPECT_EQ(back[0].Pages, 3);
  const auto content = cardside::JoinPieces(back);
  ASSERT_TRUE(content.has_value());
  const auto shown = cardside::ReadBackgroundFrames(*content, {128, 0, 128, 32}, 3, 2);
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->size(), 3u);
  // Each frame over the area at (128, 0), one background dot for four of the screen: the red block
  // moves right by two dots a frame.
  for (int i = 0; i < 3; ++i) {
    // The block is ten dots wide and starts at column 2i: in frame 2 columns 4 to 13 are lit and
    // 14 is dark. Row 0 lies above the block and stays dark in all three frames.
    EXPECT_EQ((*shown)[size_t(i)].At(2 * i, 2), 1) << i;
    EXPECT_EQ((*shown)[size_t(i)].At(2 * i + 9, 2), 1) << i;
    EXPECT_EQ((*shown)[size_t(i)].At(2 * i + 10, 2), 0) << i;
    EXPECT_EQ((*shown)[size_t(i)].At(2 * i, 0), 0) << i;
  }
  // Program 7 carries its own number in every item.
  for (const QByteArray& f : frames) {
    if (const auto t = cardside::ReadTextItem(f)) { EXPECT_TRUE(t->ProgramID == 5 || t->ProgramID == 7); }
  }
}

// The last argument turns the channel into the test's name suffix, which googletest wants to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Channels, SendRoadChannel, ::testing::Values(ctByCOMM, ctByTCP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });

// Text between the programs and between the areas of a file is no program and no area, as in the
// project tree: the numbers and blocks are the tree's, and a program holding text alone is empty.
TEST_F(SendRoad, StrayTextInTheFileNeitherNumbersNorBreaksThePrograms) {
  Open(ctByCOMM);
  IFreeNode screen = test::BareScreen();
  test::FullProgram(screen);
  test::ProgramNode({}, screen);
  test::FullProgram(screen);
  // Added after the programs are complete, so the text nodes lie between finished programs and
  // areas. If they were counted, the third program would no longer be number 7.
  test::StrayText(screen->OleNode(), 2);
  TSendScreenOptions options;
  options.CheckScreenParam = false;
  TSendResult result{};
  EXPECT_EQ(ErrorOf([&] { result = sender.SendScreen(screen, options); }), QString());
  EXPECT_EQ(result, TSendResult::srSent);
  const auto frames = FramesOf(sim.Received());
  EXPECT_EQ(Road(frames), RoadOfProgramsFiveAndSeven());
  // Text nodes between the areas must not be counted in the program frame either: it lists the
  // four real areas.
  for (const QByteArray& f : frames)
    if (const auto p = cardside::ReadProgramFrame(f)) { EXPECT_EQ(p->Areas.size(), 4u); }

  // Drops the frames of the first send, so that the list can show the second one sent nothing.
  sim.ClearReceived();
  IFreeNode onlyText = test::BareScreen();
  test::ProgramNode({}, onlyText);
  test::StrayText(onlyText->OleNode(), 2);
  EXPECT_EQ(sender.SendScreen(onlyText, options), TSendResult::srNoProgram);
  EXPECT_TRUE(sim.Received().isEmpty());
}

TEST_F(SendRoad, NothingGoesOutWithoutAProgramWithAreas) {
  Open(ctByCOMM);
  IFreeNode screen = test::BareScreen();
  test::ProgramNode({}, screen);
  test::ProgramNode({}, screen);
  // Default options leave the parameter check on, yet not even its request may go out. A screen
  // without anything to send is reported by the result and not by an exception; the same holds
  // below for a screen with no program at all.
  EXPECT_EQ(sender.SendScreen(screen, {}), TSendResult::srNoProgram);
  EXPECT_TRUE(sim.Received().isEmpty());
  EXPECT_EQ(sender.SendScreen(test::BareScreen(), {}), TSendResult::srNoProgram);
  EXPECT_TRUE(sim.Received().isEmpty());
}

// Every program is checked and built before the first frame: a later program the card would refuse
// leaves the card as it was, with no parameter request, no clock and none of the earlier programs; nothing
// is saved and nothing asked. The frame's own checks count too (a user ID too large in 485-net mode).
TEST_F(SendRoad, ARefusedProgramAnywhereSendsNothingAtAll) {
  Open(ctByCOMM);
  const struct {
    const char* name;
    // Changes only the second program. The first stays sendable, so an empty list at the card
    // shows that checking was finished for both before sending began.
    std::function<void(const IFreeNode& second)> spoil;
    bool is485 = false;
    int device = 3;
  } cases[] = {
      {"overlapping areas", [](const IFreeNode& p) { p->ChildNodes(1)->SetAttribute(dockey::Left, QStringLiteral("60")); }},
      {"an end date passed",
       [](const IFreeNode& p) {
         // The end date is the day of kNow. The program counts as over from the start of its end
         // date, so it is already refused on that day.
         p->SetAttribute(dockey::EnablePlayTime, QStringLiteral("True"));
         p->SetAttribute(dockey::ToDate, QStringLiteral("2024-05-06"));
       }},
      {"a start after the end",
       [](const IFreeNode& p) {
         p->SetAttribute(dockey::EnablePlayTime, QStringLiteral("True"));
         p->SetAttribute(dockey::FromDate, QStringLiteral("2030-01-02"));
         p->SetAttribute(dockey::ToDate, QStringLiteral("2030-01-01"));
       }},
      {"a font taller than its area",
       [](const IFreeNode& p) { p->ChildNodes(1)->SetAttribute(dockey::FontSize, QStringLiteral("24")); }},
      {"a stay longer than a byte",
       [](const IFreeNode& p) { p->ChildNodes(0)->SetAttribute(dockey::StaySeconds, QStringLiteral("256")); }},
      {"a user ID longer than two bytes", [](const IFreeNode&) {}, true, 70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IFreeNode screen = test::BareScreen(1, c.device);
    test::FullProgram(screen);
    c.spoil(test::FullProgram(screen));
    // In 485-net mode the screen's device number goes out as the user ID. 70000 is above 65535 and
    // so fails when a frame is built, although the programs themselves are in order.
    sender.FbIs485Net = c.is485;
    sim.ClearReceived();
    int asked = 0, saved = 0, flushed = 0;
    TSendScreenOptions options;
    // The parameter check is left on here, so the zero count shows that a refused program stops
    // the send before the card is asked for its parameters.
    options.AskMismatch = [&] {
      ++asked;
      return TParamChoice::pcContinue;
    };
    options.SaveAll = [&] { ++saved; };
    options.FlushEdits = [&] { ++flushed; };
    EXPECT_NE(ErrorOf([&] { sender.SendScreen(screen, options); }), QString());
    EXPECT_TRUE(sim.Received().isEmpty()) << Road(FramesOf(sim.Received())).size();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(saved, 0);
    // Pending edits are flushed before the programs are checked, so this happens even for a
    // refused send. Saving comes after the checks and must not have happened.
    EXPECT_EQ(flushed, 1);
    EXPECT_FALSE(mgr.ContinueSend());
  }
  sender.FbIs485Net = false;
}

TEST_F(SendRoad, TheParameterCheckAsksOnlyWhenTheCardDiffers) {
  Open(ctByCOMM);
  IFreeNode screen = test::BareScreen();
  test::FullProgram(screen);
  // The card holds the screen's parameters.
  mgr.SetScreenParam(256, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  // Only the card's width varies: 256 equals the screen and 128 differs. In the equal case the
  // choice pcBack would stop the send if the question were asked, so srSent also shows that it was
  // not.
  const struct {
    const char* name;
    int width;  // of the card
    TParamChoice choice;
    TSendResult result;
    int asked;
    std::vector<std::string> road;  // after the request
  } cases[] = {
      {"equal", 256, TParamChoice::pcBack, TSendResult::srSent, 0, {"54", "P5"}},
      {"send with the parameters", 128, TParamChoice::pcSendWithParams, TSendResult::srSent, 1, {"50", "54", "P5"}},
      {"continue", 128, TParamChoice::pcContinue, TSendResult::srSent, 1, {"54", "P5"}},
      {"back", 128, TParamChoice::pcBack, TSendResult::srStopped, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the case that sends the parameters overwrites those of the
    // card. The frame this call sends is then cleared from the list.
    mgr.SetScreenParam(c.width, 64, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
    sim.ClearReceived();
    int asked = 0;
    TSendScreenOptions options;
    options.AskMismatch = [&] {
      ++asked;
      return c.choice;
    };
    EXPECT_EQ(sender.SendScreen(screen, options), c.result);
    EXPECT_EQ(asked, c.asked);
    auto frames = FramesOf(sim.Received());
    ASSERT_FALSE(frames.empty());
    const auto request = cardside::ReadHeader(frames.front());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->Command, 0x50);
    // Byte 11 tells reading from setting: 2 asks the card for its parameters, 1 in the later frame
    // sets them. Both use command 0x50.
    EXPECT_EQ(request->ReplyRead, 2);
    // The request is the same in each case, so it is taken out and the listed roads begin after
    // it.
    frames.erase(frames.begin());
    auto road = Road(frames);
    // A longer road is cut to the listed length, so the area frames after P5 need not be listed.
    if (road.size() > c.road.size()) road.resize(c.road.size());
    EXPECT_EQ(road, c.road);
    if (c.choice == TParamChoice::pcSendWithParams) {
      EXPECT_EQ(uint8_t(frames[0][11]), 0x01);  // a set command
      TScreenParamStream expected;
      // Built from the same screen node by the function under test elsewhere in this suite, so the
      // frame can be compared whole, checksum included.
      FillScreenParamFromXML(expected, screen);
      EXPECT_EQ(frames[0], expected.Memory());
    }
  }
}

TEST_F(SendRoad, ASilentCardOrACardErrorStopsTheSendThere) {
  Open(ctByCOMM);
  IFreeNode screen = test::BareScreen();
  test::FullProgram(screen);
  test::FullProgram(screen);

  sim.Behaviour.Mode = TReplyMode::Never;
  // The default options begin with the parameter request. When no reply comes, the send ends with
  // the timeout text and goes on to neither the clock nor a program.
  EXPECT_TRUE(ErrorOf([&] { sender.SendScreen(screen, {}); }).endsWith(LangText(QStringLiteral("提示框/超时"))));
  ASSERT_EQ(sim.Received().size(), 1);  // the parameter request only

  // The card refuses the first piece of the first picture: nothing after it goes out.
  sim.Behaviour.Mode = TReplyMode::Normal;
  sim.ClearReceived();
  // The card answers normally until the first picture piece arrives, then with an error. The clock
  // and the program frame are thus accepted, and the reply to that very piece is the first to
  // fail.
  sim.OnFrame = [this](const cardsim::TReceivedFrame& f) {
    if (cardside::ReadItemPiece(f.Frame)) sim.Behaviour.Mode = TReplyMode::CardError;
  };
  TSendScreenOptions options;
  options.CheckScreenParam = false;
  const QString error = ErrorOf([&] { sender.SendScreen(screen, options); });
  EXPECT_TRUE(error.contains(LangText(QStringLiteral("提示框/错误码")))) << error.toStdString();
  // The road breaks off at the refused piece: no further area, no end frame and nothing of the
  // second program.
  EXPECT_EQ(Road(FramesOf(sim.Received())), (std::vector<std::string>{"54", "P5", "I1"}));
  EXPECT_FALSE(mgr.ContinueSend());
}

TEST_F(SendRoad, ScreenNodesAndParameters) {
  Open(ctByCOMM);
  IFreeNode screen = test::BareScreen(2, 7);
  IFreeNode program = test::FullProgram(screen);
  IFreeNode area = program->ChildNodes(1);
  // Both lookups start from a node inside the screen, here an area two levels down, and find the
  // values on the screen node above it.
  EXPECT_EQ(GetScreenID(area), 7);
  EXPECT_EQ(GetScreenType(area), 3);
  // Text that is no number gives fallback values instead of an exception: 0 for the device number
  // and 255 for the type.
  screen->SetAttribute(dockey::DeviceNO, QStringLiteral("x"));
  screen->SetAttribute(dockey::ScreenColorIndex, QStringLiteral("y"));
  EXPECT_EQ(GetScreenID(program), 0);
  EXPECT_EQ(GetScreenType(program), 255);

  // A screen without "语言" sends language 0 and gains it.
  IFreeNode bare = test::BareScreen();
  TScreenParamStream p;
  // This call can also write to the document: a missing language attribute is added as 0, as
  // checked below. The caller's screen node may therefore differ afterwards.
  FillScreenParamFromXML(p, bare);
  EXPECT_EQ(p.ReplyRead(), rrSet);
  EXPECT_EQ(p.Width, 256);
  EXPECT_EQ(p.ColorStyle, csDouble);
  EXPECT_EQ(p.OEKind, pkHigh);
  EXPECT_EQ(p.ScanType, st41);
  EXPECT_EQ(p.Language, 0);
  EXPECT_EQ(bare->GetAttribute(dockey::CardLanguage), QStringLiteral("0"));
  bare->SetAttribute(dockey::CardLanguage, QStringLiteral("1"));
  FillScreenParamFromXML(p, bare);
  EXPECT_EQ(p.Language, 1);
  EXPECT_TRUE(SameScreenParams(p, bare));
  // One differing field, here the scan type, is enough to make the parameters unequal.
  p.ScanType = st42;
  EXPECT_FALSE(SameScreenParams(p, bare));
}

// ---------------------------------------------------------------------------------------------------------------------
// The checks of one program, written to an export buffer.

TEST(SendProgramChecks, EachCheckRefusesOrPassesTheProgram) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/sendchecks.ini"));
  // The expected texts begin with the program's name, then give the message in the loaded
  // language.
  const QString overlap = QStringLiteral("节目1:") + LangText(QStringLiteral("主界面元素/当前节目有相交区域"));
  const QString tall = QStringLiteral("节目1:") + LangText(QStringLiteral("主界面元素/字高度超过分区高度"));
  const QString ended = QStringLiteral("节目1:") + LangText(QStringLiteral("主界面元素/节目播放时间无效"));
  const QString reversed = QStringLiteral("节目1:") + LangText(QStringLiteral("主界面元素/起始日期晚于截止日期"));
  // Adds a text area to each program, since the accepted ones are recognised by P5 and T1. Against
  // kNow, 2024-05-06, an end date of that day is refused and one of the next day passes. Equal
  // start and end dates pass too; only a later start is refused.
  const auto timed = [](const IFreeNode& p, const char* On, const char* From, const char* To) {
    p->SetAttribute(dockey::EnablePlayTime, QString::fromLatin1(On));
    p->SetAttribute(dockey::FromDate, QString::fromLatin1(From));
    p->SetAttribute(dockey::ToDate, QString::fromLatin1(To));
    AreaNode(p, TAreaKind::akText, 0, 0, 32, 16, {}, {{dockey::Content, "A"}});
  };
  const struct {
    const char* name;
    std::function<void(const IFreeNode&)> fill;  // areas of the program
    QString error;
    std::vector<std::string> road;
  } cases[] = {
      {"areas sharing an edge",
       [](const IFreeNode& p) {
         // The first area covers columns 0 to 31 and the second begins at 32, so they touch
         // without sharing a dot.
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 16, {}, {{dockey::Content, "A"}});
         AreaNode(p, TAreaKind::akText, 32, 0, 32, 16, {}, {{dockey::Content, "B"}});
       },
       {}, {"P5", "T1", "T2"}},
      {"one dot of overlap",
       [](const IFreeNode& p) {
         // Columns 0 to 31 and rows 0 to 15 belong to the first area, so the dot (31, 15) is the
         // only one the two share.
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 16, {}, {{dockey::Content, "A"}});
         AreaNode(p, TAreaKind::akText, 31, 15, 32, 16, {}, {{dockey::Content, "B"}});
       },
       overlap, {}},
      {"font 16 in an area 15 high",
       [](const IFreeNode& p) {
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 15, {}, {{dockey::Content, "A"}, {dockey::FontSize, "16"}});
       },
       tall, {}},
      {"font 16 in an area 16 high",
       [](const IFreeNode& p) {
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 16, {}, {{dockey::Content, "A"}, {dockey::FontSize, "16"}});
       },
       {}, {"P5", "T1"}},
      // The card has no 12- or 20-dot font: it draws them in its 16- and 24-dot fonts.
      {"font 12 in an area 15 high",
       [](const IFreeNode& p) {
         // Drawn with the 16-dot font, the text is one dot taller than the area. Comparing the
         // nominal 12 with 15 would let it pass.
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 15, {}, {{dockey::Content, "A"}, {dockey::FontSize, "12"}});
       },
       tall, {}},
      {"font 12 in an area 16 high",
       [](const IFreeNode& p) {
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 16, {}, {{dockey::Content, "A"}, {dockey::FontSize, "12"}});
       },
       {}, {"P5", "T1"}},
      {"font 20 in an area 23 high",
       [](const IFreeNode& p) {
         // The 24-dot font is used for size 20, so 23 dots are one too few.
         AreaNode(p, TAreaKind::akText, 0, 0, 32, 23, {}, {{dockey::Content, "A"}, {dockey::FontSize, "20"}});
       },
       tall, {}},
      {"count text 12 in an area 15 high",
       [](const IFreeNode& p) { AreaNode(p, TAreaKind::akCount, 0, 0, 32, 15, {}, {{dockey::FontSize, "12"}}); },
       tall, {}},
      {"ending today", [&](const IFreeNode& p) { timed(p, "True", "2000-01-01", "2024-05-06"); }, ended, {}},
      {"ending tomorrow", [&](const IFreeNode& p) { timed(p, "True", "2000-01-01", "2024-05-07"); }, {}, {"P5", "T1"}},
      {"starting after its end", [&](const IFreeNode& p) { timed(p, "True", "2030-01-02", "2030-01-01"); }, reversed, {}},
      {"starting on its end", [&](const IFreeNode& p) { timed(p, "True", "2030-01-01", "2030-01-01"); }, {}, {"P5", "T1"}},
      // Unticked, the program plays always: its greyed dates are not read.
      {"unticked, ended", [&](const IFreeNode& p) { timed(p, "False", "2000-01-01", "2024-05-06"); }, {}, {"P5", "T1"}},
      {"unticked, reversed", [&](const IFreeNode& p) { timed(p, "False", "2030-01-02", "2030-01-01"); }, {}, {"P5", "T1"}},
      {"a voice area with a background",
       [](const IFreeNode& p) {
         // A voice area has no picture or text to send, only a background, so it appears on the
         // road as B1 alone.
         IFreeNode voice = AreaNode(p, TAreaKind::akVoice, 0, 0, 32, 16);
         voice->SelectSingleNode(dockey::Background)->SetAttribute(dockey::BackKind, QStringLiteral("0"));
         AreaNode(p, TAreaKind::akVoice, 32, 0, 32, 16);  // no background: nothing at all
       },
       {}, {"P5", "B1"}},
      {"an area without its font",
       [](const IFreeNode& p) {
         test::BareAreaNode(p, QStringLiteral("时钟"), QStringLiteral("时钟1"),
                            {{dockey::Left, "0"}, {dockey::Top, "0"}, {dockey::Width, "64"}, {dockey::Height, "16"}});
       },
       QStringLiteral("分区“时钟1”：xml can not find the Attribute![字体]"), {}},
      {"an area without its size",
       [](const IFreeNode& p) { test::BareAreaNode(p, QStringLiteral("时钟"), QStringLiteral("时钟1"), {}); },
       QStringLiteral("分区“时钟1”：xml can not find the Attribute![起点X]"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new buffer for each case, so the frames read from it below belong to that case alone.
    TExportSend out;
    IFreeNode screen = test::BareScreen();
    IFreeNode program = test::ProgramNode({}, screen);
    c.fill(program);
    // The third argument is the program number that goes out, hence P5 in the expected roads.
    const QString error = ErrorOf([&] { out.sender.SendProgram(2, 3, 5, program); });
    EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    // An empty expected text is contained in any message, so the line above cannot notice an
    // unexpected refusal. Comparing emptiness on both sides closes that gap.
    EXPECT_EQ(error.isEmpty(), c.error.isEmpty()) << error.toStdString();
    auto road = Road(out.Frames());
    // The end frame of an accepted program is taken off, so the cases list only the program and
    // its areas. A refused program has to leave the road empty.
    if (!road.empty() && road.back() == "E") road.pop_back();
    EXPECT_EQ(road, c.road);
  }
}

// Areas of two programs may share a name: an area that cannot be sent is named with its program.
TEST(SendProgramChecks, AnAreaThatCannotBeSentIsNamedWithItsProgram) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/sendchecks.ini"));
  // The messages are nested: the program text takes the program's name and the area text, which in
  // turn takes the area's name and the reason.
  const QString program = LangText(QStringLiteral("提示框/节目数据错误"));
  const QString area = LangText(QStringLiteral("提示框/分区数据错误"));
  IFreeNode screen = test::BareScreen();
  IFreeNode first = test::ProgramNode({}, screen);
  IFreeNode second = test::ProgramNode({{dockey::Name, QStringLiteral("节目2")}}, screen);
  // Both areas are "分区1"; the second program's GIF has one frame more than the card takes.
  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::black);
  // 255 frames are the most that are accepted, so the first program has to pass while the second,
  // with 256, is refused.
  test::AreaNode(first, TAreaKind::akGif, 0, 0, 8, 8, test::GifBase64(std::vector<QImage>(255, frame)));
  test::AreaNode(second, TAreaKind::akGif, 0, 0, 8, 8, test::GifBase64(std::vector<QImage>(256, frame)));
  // An area without its place fails where the overlap check reads it.
  IFreeNode third = test::ProgramNode({{dockey::Name, QStringLiteral("节目3")}}, screen);
  // Has a name but no attributes. The error still has to carry both names, although it arises in
  // the overlap check, before the area's content is built.
  test::BareAreaNode(third, QStringLiteral("时钟"), QStringLiteral("分区1"), {});
  const struct {
    IFreeNode Program;
    QString Error;
  } cases[] = {
      {first, {}},
      {second, program.arg(QStringLiteral("节目2"), area.arg(QStringLiteral("分区1"),
                                                                 LangText(QStringLiteral("提示框/页数超范围")).arg(256)))},
      {third, program.arg(QStringLiteral("节目3"),
                          area.arg(QStringLiteral("分区1"), QStringLiteral("xml can not find the Attribute![起点X]")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Program->GetAttribute(dockey::Name).toStdString());
    TExportSend out;
    // Compared whole, so a name that is repeated, missing or in the wrong place fails the test. An
    // accepted program gives an empty text.
    EXPECT_EQ(ErrorOf([&] { out.sender.SendProgram(2, 3, 5, c.Program); }), c.Error);
  }
}

TEST(SendProgramChecks, UserIdsContentRectanglesAndBackgrounds) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/sendchecks.ini"));
  IFreeNode screen = test::BareScreen();
  IFreeNode program = test::ProgramNode({}, screen);
  // A picture the size of the content rectangle, lit at its two far corners.
  QImage picture(36, 12, QImage::Format_RGB32);
  picture.fill(Qt::black);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(35, 11, qRgb(255, 0, 0));
  // The border takes two dots on each side: the 40 x 16 area at (10, 16) leaves 36 x 12 at (12,
  // 18). The picture has just that size, so a shift or a cut would lose one of its lit corners.
  IFreeNode framed = AreaNode(program, TAreaKind::akPicture, 10, 16, 40, 16, test::BitmapBase64(picture),
                              {{dockey::BorderStyle, "1"}, {dockey::BorderSize, "2"}});
  EXPECT_EQ(AreaContentRect(framed), QRect(12, 18, 36, 12));  // content from 12 to 48

  std::vector<QImage> frames;
  for (int i = 0; i < 4; ++i) {
    QImage f(32, 16, QImage::Format_RGB32);
    // Even frames are yellow and odd ones red, so a frame that is lost or out of order shows in
    // the colours checked at the end.
    f.fill(i % 2 ? qRgb(255, 0, 0) : qRgb(255, 255, 0));
    for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 15), QPoint(31, 15)})
      f.setPixel(corner, qRgb(0, 0, 0));  // dark corners: no dark-on-light artwork
    frames.push_back(f);
  }
  IFreeNode gifBack = AreaNode(program, TAreaKind::akVoice, 0, 0, 32, 16);
  test::SetAttrs(gifBack->SelectSingleNode(dockey::Background),
                 {{dockey::BackKind, "3"}, {dockey::StaySeconds, "7"}, {dockey::Threshold, "128"}, {dockey::ThresholdG, "128"}});
  gifBack->SelectSingleNode(dockey::Background)->SetText(test::GifBase64(frames));
  IFreeNode plainBack = AreaNode(program, TAreaKind::akVoice, 96, 0, 32, 16);
  // A stay of 300 does not fit in a byte, yet this program must pass: for a background of this
  // kind the frame carries a stay of 0 and the attribute is not used.
  test::SetAttrs(plainBack->SelectSingleNode(dockey::Background), {{dockey::BackKind, "1"}, {dockey::StaySeconds, "300"}});

  for (bool is485 : {false, true}) {
    SCOPED_TRACE(is485);
    TExportSend out;
    out.sender.FbIs485Net = is485;
    // Packets take the global in their constructors, so it has to be set before SendProgram runs.
    // It is put back right after, to keep the value out of later tests.
    DefaultUserID = is485 ? 3 : 0;  // the selected screen's device number in 485-net mode
    EXPECT_EQ(ErrorOf([&] { out.sender.SendProgram(2, 3, 5, program); }), QString());
    DefaultUserID = 0;
    const auto written = out.Frames();
    EXPECT_EQ(Road(written), (std::vector<std::string>{"P5", "I1", "B2", "B3", "E"}));
    // Bytes 9 and 10 are the user ID, low byte first, and have to be the same in each frame of the
    // program, the end frame included.
    for (const QByteArray& f : written) EXPECT_EQ(ToHex(f.mid(9, 2)), is485 ? "03 00" : "00 00");

    // Pictures and backgrounds may be split over several frames, so their pieces are gathered by
    // block number before they are joined.
    std::map<int, std::vector<cardside::ItemPiece>> pieces;
    for (const QByteArray& f : written) {
      if (const auto p = cardside::ReadItemPiece(f)) pieces[p->Block].push_back(*p);
      else if (const auto b = cardside::ReadBackgroundPiece(f)) pieces[b->Block].push_back(*b);
    }
    // The framed picture fills its content rectangle, not the area.
    const auto content = cardside::JoinPieces(pieces[1]);
    ASSERT_TRUE(content.has_value());
    const auto pages = cardside::ReadDotPages(*content, {12, 18, 36, 12}, 1, 2, false);
    ASSERT_TRUE(pages.has_value());
    const cardside::DotPage& page = (*pages)[0];
    EXPECT_EQ(page.At(0, 0), 1);
    EXPECT_EQ(page.At(35, 11), 1);
    // All 36 x 12 = 432 dots are dark except the two corners, which leaves 430. This rules out a
    // border or a stray dot inside the content.
    EXPECT_EQ(std::count(page.Dots.begin(), page.Dots.end(), 0), 36 * 12 - 2);

    // A stored GIF background plays its frames at its own pace; a built-in one is one frame of zeros.
    EXPECT_EQ(pieces[2][0].BackStyle, 3);
    EXPECT_EQ(pieces[2][0].Stay, 7);
    EXPECT_EQ(pieces[2][0].Pages, 4);
    const auto gif = cardside::JoinPieces(pieces[2]);
    ASSERT_TRUE(gif.has_value());
    const auto shown = cardside::ReadBackgroundFrames(*gif, {0, 0, 32, 16}, 4, 2);
    ASSERT_TRUE(shown.has_value());
    // A dot's value is 1 for red plus 2 for green, so yellow reads as 3 and red as 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*shown)[size_t(i)].At(4, 2), i % 2 ? 1 : 3) << i;
    // The stored GIF keeps its kind 3 as the style, while the built-in background of kind 1 goes
    // out as style 0 with no stay.
    EXPECT_EQ(pieces[3][0].BackStyle, 0);
    EXPECT_EQ(pieces[3][0].Stay, 0);
    const auto plain = cardside::JoinPieces(pieces[3]);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, QByteArray(1024, '\0'));
  }
}
