// Text, analog-clock, count-text, template and background items sent through the connection manager
// to the simulated card, and read back there the way the card reads them.
#include <gtest/gtest.h>

#include <map>

#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "../connection/mgrtestsupport.h"
#include "ledscreen/base/pixels.h"
#include "platform/system/dmservices.h"
#include "platform/base/gbk.h"
#include "protocol/content/areastream.h"
#include "protocol/content/backgroundstream.h"
#include "protocol/content/programstream.h"
#include "protocol/content/textstream.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using test::AreaNode;
using test::AreaRectOf;
using test::ErrorOf;
using test::ProgramNode;

namespace {

// SetBoundRect sits behind if constexpr, so a T without that method still compiles; for such a
// type bound is ignored. The rectangle goes in before LoadFromXML so that the load already has it.
// Callers must pass the block number that matches the position of the item's area in the program.
template <typename T>
std::unique_ptr<T> Item(const IFreeNode& node, int block, const QRect& bound = {}) {
  auto item = std::make_unique<T>();
  item->Init(2, 0, 5, block);
  if constexpr (std::is_base_of_v<TProgramShowItemPicStream, T> || std::is_same_v<T, TBackGroundStream>)
    item->SetBoundRect(bound);
  item->LoadFromXML(node);
  return item;
}

const QString kGreenFont = QStringLiteral("{Tahoma,12,65280,1,0}");

}  // namespace

// Members are destroyed in reverse order, so the manager goes before the simulated card it was
// opened on, and the data module outlives both. Opening is left to the tests because the
// connection type differs between them.
class CardSend : public ::testing::Test {
 protected:
  void Open(TLEDConnectType type) { test::OpenOnSim(mgr, sim, type, &announced); }
  TDMServices dm{test::TempRoot() + QStringLiteral("/templatesend.ini")};
  TCardSim sim;
  TLEDScreenMgr mgr;
  // Frames as the sending side built them, filled through the pointer Open hands over; the test
  // below compares them with what the card received.
  std::vector<QByteArray> announced;
};

class EveryKindSend : public CardSend, public ::testing::WithParamInterface<TLEDConnectType> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(EveryKindSend, ReachesTheCardByteForByte) {
  IFreeNode program = ProgramNode();
  IFreeNode text = AreaNode(program, TAreaKind::akText, 0, 0, 64, 16, {},
                            {{dockey::Content, "AB中"}, {dockey::FontSize, "16"}, {dockey::FontColorIndex, "1"}});
  IFreeNode face = AreaNode(program, TAreaKind::akVirtualClock, 64, 0, 32, 32);
  // The card gives this target back as 07 08 09 in the counter bytes and 18 05 06 in the tail,
  // where 0x18 is 24 for the year 2024.
  IFreeNode count = AreaNode(program, TAreaKind::akCount, 0, 16, 64, 16, {},
                             {{dockey::Format, "dd天hh时"}, {dockey::TargetTime, "2024-05-06 7:08:09"}});
  // Its two lines fit its height.
  IFreeNode clock = AreaNode(program, TAreaKind::akClock, 96, 0, 128, 32, {},
                             {{dockey::Font, "{Tahoma,9,65280,1,0}"}, {dockey::DisplayFormat, "yyyy-mm-dd\r\nhh:nn:ss ww"}});
  IFreeNode countdown = AreaNode(program, TAreaKind::akBackClock, 0, 32, 96, 32, {},
                                 {{dockey::Font, kGreenFont},
                                  {dockey::DisplayFormat, "还有%0.3d天"},
                                  {dockey::TargetTime, "2024-12-31"}});
  IFreeNode weather = AreaNode(program, TAreaKind::akWeather, 96, 32, 128, 32, {},
                               {{dockey::Font, kGreenFont}, {dockey::DisplayFormat, "TT℃ ZZ%"}});
  std::vector<QImage> frames;
  // Thirty frames go in and 25 are expected back, so the page limit is covered too. Even frames
  // are yellow and odd ones red, which makes a lost or swapped frame show up on the card's side.
  for (int i = 0; i < 30; ++i) {
    QImage f = BlackImage(128, 32);
    f.fill(i % 2 ? qRgb(255, 0, 0) : qRgb(255, 255, 0));
    for (QPoint corner : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 31), QPoint(127, 31)})
      f.setPixel(corner, qRgb(0, 0, 0));  // dark corners: no dark-on-light artwork
    frames.push_back(f);
  }
  // The background is a child node of the clock area, so its item below carries the clock's block
  // number 4 and the clock's rectangle.
  IFreeNode background = clock->SelectSingleNode(dockey::Background);
  background->SetText(test::GifBase64(frames));
  // The colour channels of the frames are either 0 or 255, so a threshold of 128 separates them
  // clearly.
  test::SetAttrs(background, {{dockey::Threshold, "128"}, {dockey::ThresholdG, "128"}});

  TProgramStream head;
  head.Init(2, 0, 5);
  head.LoadFromXML(program);
  auto textItem = Item<TTextStream>(text, 1);
  auto faceItem = Item<TVClockStream>(face, 2);
  auto countItem = Item<TCountStream>(count, 3);
  auto clockItem = Item<TTimeAreaStream>(clock, 4, AreaRectOf(clock));
  auto countdownItem = Item<TBackAreaStream>(countdown, 5, AreaRectOf(countdown));
  auto weatherItem = Item<TTempetureAreaStream>(weather, 6, AreaRectOf(weather));
  auto backItem = Item<TBackGroundStream>(background, 4, AreaRectOf(clock));
  backItem->SetAnimateStyle(kGifBackground);
  backItem->SetDelay(5);

  // The head goes first because the checks below read frame 0 as the program. Text kinds travel as
  // one frame each through SendStream, while templates and the background are split by
  // SendContentPieces. An empty string from ErrorOf means that nothing was thrown.
  EXPECT_EQ(ErrorOf([&] {
              mgr.SendStream(&head);
              for (TTextStream* t : std::initializer_list<TTextStream*>{textItem.get(), faceItem.get(), countItem.get()})
                mgr.SendStream(t);
              for (TAreaStream* t :
                   std::initializer_list<TAreaStream*>{clockItem.get(), countdownItem.get(), weatherItem.get()})
                EXPECT_TRUE(SendContentPieces(mgr, *t));
              EXPECT_TRUE(SendContentPieces(mgr, *backItem));
            }),
            QString());
  // Both must need several pieces, otherwise joining them on the card's side would prove nothing.
  EXPECT_GT(clockItem->PackCount(), 1);
  EXPECT_GT(backItem->PackCount(), 1);

  // Byte for byte what the packet classes built, in order.
  ASSERT_EQ(size_t(sim.Received().size()), announced.size());
  // The sizes were asserted equal just before, so one index is valid for both lists.
  for (qsizetype i = 0; i < sim.Received().size(); ++i) {
    EXPECT_TRUE(sim.Received()[i].ChecksumOK) << i;
    EXPECT_EQ(sim.Received()[i].Frame, announced[size_t(i)]) << i;
  }

  // The card's side.
  const auto programFrame = cardside::ReadProgramFrame(sim.Received()[0].Frame);
  ASSERT_TRUE(programFrame.has_value());
  ASSERT_EQ(programFrame->Areas.size(), 6u);
  std::map<uint8_t, cardside::TextItem> texts;
  std::map<int, std::vector<cardside::ItemPiece>> templates, backgrounds;
  // Frame 0 was the program, so sorting starts at 1. The first reader that accepts a frame decides
  // its kind, and pieces of a block stay in the order they arrived, as JoinPieces gets them.
  for (qsizetype i = 1; i < sim.Received().size(); ++i) {
    const QByteArray& f = sim.Received()[i].Frame;
    if (const auto t = cardside::ReadTextItem(f))
      texts[t->Block] = *t;
    else if (const auto p = cardside::ReadTemplatePiece(f))
      templates[p->Block].push_back(*p);
    else if (const auto b = cardside::ReadBackgroundPiece(f))
      backgrounds[b->Block].push_back(*b);
    else
      ADD_FAILURE() << "frame " << i << " is no item the card knows";
  }
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].Kind, 1);
  EXPECT_EQ(FromAnsi(texts[1].Text), QStringLiteral("AB中"));
  // The colour is the index plus one: FontColorIndex 1 arrives as 2.
  EXPECT_EQ(texts[1].Color, 2);
  EXPECT_EQ(texts[2].Kind, 8);
  EXPECT_TRUE(texts[2].Text.isEmpty());
  EXPECT_EQ(texts[3].Kind, 0x13);
  EXPECT_EQ(test::ToHex(texts[3].Counter + texts[3].Tail), "07 08 09 00 18 05 06 01 00");

  // One row for each template item. The countdown's 3 fields match the three digits that %0.3d
  // asks for.
  const struct {
    int block;
    int attribute;
    size_t fields, glyphs;
  } kinds[] = {{4, 2, 13, 17}, {5, 3, 3, 10}, {6, 4, 6, 12}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.block);
    const auto& pieces = templates[k.block];
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].Attribute, k.attribute);
    const auto content = cardside::JoinPieces(pieces);
    ASSERT_TRUE(content.has_value());
    // Blocks count from 1 and areas from 0, so block 4, the clock, is Areas[3].
    const auto& a = programFrame->Areas[size_t(k.block - 1)];
    const auto read = cardside::ReadTemplateContent(*content, a, 2);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Fields.size(), k.fields);
    EXPECT_EQ(read->Glyphs.size(), k.glyphs);
    // Field positions are screen coordinates, not offsets into the area: the weather area starts
    // at 96 and is 128 wide, so its fields must start between 96 and 223.
    for (const auto& f : read->Fields) {  // every field inside its area
      EXPECT_GE(f.X, a.X);
      EXPECT_LT(f.X, a.X + a.Width);
      EXPECT_GE(f.Y, a.Y);
      EXPECT_LT(f.Y, a.Y + a.Height);
    }
  }
  // The countdown's target date 2024-12-31 as bytes: 24, 12 and 31.
  EXPECT_EQ(test::ToHex(templates[5][0].Tail), "18 0C 1F 00 00");

  ASSERT_EQ(backgrounds.size(), 1u);
  // Key 4 is the clock's block; the background adds no area of its own, which is why the program
  // still has six.
  const auto& back = backgrounds[4];
  EXPECT_EQ(back[0].Pages, 25);
  EXPECT_EQ(back[0].BackStyle, kGifBackground);
  const auto content = cardside::JoinPieces(back);
  ASSERT_TRUE(content.has_value());
  const auto shown = cardside::ReadBackgroundFrames(*content, programFrame->Areas[3], 25, 2);
  ASSERT_TRUE(shown.has_value());
  // Yellow and red frames by turns, each filling the area.
  for (int i = 0; i < 25; ++i) {
    // Bit 1 is red and bit 2 green, so a yellow frame reads 3 and a red one 1. Frame 0 is yellow.
    EXPECT_EQ((*shown)[size_t(i)].At(20, 3), i % 2 ? 1 : 3) << i;
    EXPECT_EQ((*shown)[size_t(i)].At(5, 3), i % 2 ? 1 : 3) << i;
  }
}

// The same expectations hold for the serial and the UDP channel; the lambda puts the channel's
// name into the test name.
INSTANTIATE_TEST_SUITE_P(Channels, EveryKindSend, ::testing::Values(ctByCOMM, ctByUDP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });

TEST_F(CardSend, BadItemsAreRefusedBeforeAnythingIsSent) {
  Open(ctByCOMM);
  IFreeNode program = ProgramNode();
  // A template without its font.
  IFreeNode clock = test::BareAreaNode(program, QStringLiteral("时钟"), QStringLiteral("时钟1"),
                                       {{dockey::DisplayFormat, "hh:nn"}});
  // The lambda covers both loading and sending, so the refusal may come from either step as long
  // as the message names the area and the missing attribute.
  EXPECT_EQ(ErrorOf([&] {
              auto item = Item<TTimeAreaStream>(clock, 1, QRect(0, 0, 64, 16));
              SendContentPieces(mgr, *item);
            }),
            QStringLiteral("分区“时钟1”：xml can not find the Attribute![字体]"));

  // A Unicode text longer than one frame holds.
  IFreeNode text = AreaNode(program, TAreaKind::akText, 0, 0, 64, 16, {}, {{dockey::Content, "AB"}});
  // The item is loaded with a short text and gets the long one through SetText, because loading
  // would refuse it already. This way the refusal has to come from SendStream.
  auto item = Item<TTextStream>(text, 2);
  item->FbUnicode = true;
  item->SetText(QString(33000, u'中'));
  const QString error = ErrorOf([&] { mgr.SendStream(item.get()); });
  // 33000 characters of two bytes plus 45 bytes of frame make 66045, above the 65535 that 16 bits
  // can hold. Unlike an error raised while loading, this message has no area name in front.
  EXPECT_EQ(error, LangText(QStringLiteral("提示框/数据包过长")).arg(66045).arg(65535));
  // Checked once at the end, so it covers both refusals: not even a part of either item reached
  // the card.
  EXPECT_TRUE(sim.Received().isEmpty());
}
