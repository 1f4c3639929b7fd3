// A program and its dot content sent through the connection manager to the simulated card, and read
// back there piece by piece the way the card reads it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTimer>
#include <map>
#include <random>

#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "protocol/base/carderror.h"
#include "protocol/content/picturestream.h"
#include "protocol/content/programstream.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using cardsim::TReplyMode;
using test::AreaNode;
using test::ErrorOf;
using test::ProgramNode;

namespace {

// The same seed gives the same dots on every run, so a failure can be repeated. Each channel is 0
// or 255, on either side of the threshold of 187 used here, so reducing the picture to planes
// keeps it as it is.
QImage RandomDots(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned c = x == 0 || x == w - 1 ? 0 : rng() % 8;  // dark edges: no light background
      img.setPixel(x, y, qRgb(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0));
    }
  return img;
}

// Screen type, rectangle and picture type are set before LoadFromXML reads the area. The block
// number travels in the pieces and is how the card side later tells the two items apart, so items
// of one program need different blocks.
std::unique_ptr<TPictureStream> Item(const IFreeNode& area, TPicType type, int block, int screenType) {
  auto item = std::make_unique<TPictureStream>();
  item->Init(screenType, 0, 5, block);
  item->SetBoundRect(test::AreaRectOf(area));
  item->SetPicType(type);
  item->LoadFromXML(area);
  return item;
}

const test::TAttrs kThresholds = {{dockey::Threshold, "187"}, {dockey::ThresholdG, "187"}, {dockey::ThresholdB, "187"}};

// Frames cut from a byte stream of unescaped frames, one after another, by their length fields.
std::vector<QByteArray> FramesOf(const QByteArray& file) {
  std::vector<QByteArray> frames;
  for (qsizetype at = 0; at + 5 <= file.size();) {
    // The length is little-endian: 2D 04 gives 0x2D + 0x04 * 256 = 1069. The casts keep a byte
    // above 7F from turning negative.
    const int length = uint8_t(file[at + 3]) | uint8_t(file[at + 4]) << 8;
    // A length of 0 would leave the position where it is and loop forever, so a length too small
    // for a frame stops the cutting.
    if (length < 18) break;
    frames.push_back(file.mid(at, length));
    at += length;
  }
  return frames;
}

}  // namespace

class ContentSend : public test::OnSimChannel {};

TEST_P(ContentSend, AProgramAndItsItemsReachTheCardPageForPage) {
  // Coding is chosen on the manager, not on the items, and the pages are read back as coded
  // further down; the two must agree.
  mgr.SetCompress(true);
  const std::vector<QImage> frames = {RandomDots(64, 32, 1), RandomDots(64, 32, 2), RandomDots(64, 32, 3)};
  const QImage picture = RandomDots(128, 32, 4);
  IFreeNode program = ProgramNode();
  IFreeNode gifArea = AreaNode(program, TAreaKind::akGif, 0, 0, 64, 32, test::GifBase64(frames), kThresholds);
  IFreeNode pictureArea =
      AreaNode(program, TAreaKind::akPicture, 64, 0, 128, 32, test::BitmapBase64(picture), kThresholds);

  TProgramStream head;
  head.Init(3, 0, 5);
  head.LoadFromXML(program);
  // Blocks 1 and 2 follow the order in which the areas were added to the program, because the
  // reading below takes Areas[block - 1].
  auto gif = Item(gifArea, ptGif, 1, 3);
  auto still = Item(pictureArea, ptPicture, 2, 3);
  EXPECT_EQ(ErrorOf([&] {
              mgr.SendStream(&head);
              EXPECT_TRUE(SendContentPieces(mgr, *gif));
              EXPECT_TRUE(SendContentPieces(mgr, *still));
            }),
            QString());
  // Uncoded, the GIF takes 3 frames x 3 planes x 256 bytes = 2304 bytes and the picture 1536:
  // three and two pieces. Coded sizes depend on the dots, so the test checks that both items still
  // need more than one piece.
  EXPECT_GT(gif->PackCount(), 1);
  EXPECT_GT(still->PackCount(), 1);

  // The card's side.
  ASSERT_EQ(sim.Received().size(), 1 + gif->PackCount() + still->PackCount());
  for (const auto& f : sim.Received()) EXPECT_TRUE(f.ChecksumOK);
  const auto programFrame = cardside::ReadProgramFrame(sim.Received()[0].Frame);
  ASSERT_TRUE(programFrame.has_value());
  ASSERT_EQ(programFrame->Areas.size(), 2u);
  std::map<int, std::vector<cardside::ItemPiece>> byBlock;
  // Frame 0 was the program. The rest are sorted by block, which keeps the order of arrival within
  // each item for JoinPieces.
  for (qsizetype i = 1; i < sim.Received().size(); ++i) {
    const auto piece = cardside::ReadItemPiece(sim.Received()[i].Frame);
    ASSERT_TRUE(piece.has_value());
    byBlock[piece->Block].push_back(*piece);
  }
  ASSERT_EQ(byBlock.size(), 2u);
  const std::vector<QImage> expected[2] = {frames, {picture}};
  for (int block : {1, 2}) {
    SCOPED_TRACE(block);
    const auto& pieces = byBlock[block];
    const auto content = cardside::JoinPieces(pieces);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(pieces[0].Gif, block == 1);
    const auto pages = cardside::ReadDotPages(*content, programFrame->Areas[size_t(block - 1)], pieces[0].Pages, 3, true);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), expected[block - 1].size());
    for (size_t i = 0; i < pages->size(); ++i) EXPECT_EQ(test::DotsToImage((*pages)[i]), expected[block - 1][i]) << "page " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, ContentSend, ::testing::Values(ctByCOMM, ctByTCP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });

// ---------------------------------------------------------------------------------------------------------------------

class ContentSendSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.OpenPty());
    test::ConnectToSim(mgr, sim, ctByCOMM);
    mgr.FDeviceList.Add(QStringLiteral("card"));
    item.Init(1, 0, 5, 1);
    item.SetBoundRect(QRect(0, 0, 128, 192));  // three pieces
    // 128 x 192 dots in one plane are 3072 bytes, exactly 3 x 1024, so the last piece is full.
    item.SetPicture(RandomDots(128, 192, 9));
  }
  TCardSim sim;
  TLEDScreenMgr mgr;
  TPictureStream item;
};

TEST_F(ContentSendSerial, AResendAfterAFailedWriteCarriesTheSamePiece) {
  std::vector<QByteArray> announced;
  // Called at each attempt to send, not once per piece: the four calls expected are piece 0, piece
  // 1, piece 1 again after the port stopped, and piece 2, while the card receives three frames.
  mgr.OnSendStream = [&](TLEDScreenMgr*, TPackStream* p) {
    QByteArray f;
    p->SaveToStream(f);
    announced.push_back(f);
    if (announced.size() == 2) mgr.Comm().StopComm();  // the port goes away under the second piece
  };
  mgr.SetActive(true);
  EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(SendContentPieces(mgr, item)); }), QString());
  ASSERT_EQ(announced.size(), 4u);
  EXPECT_EQ(announced[1], announced[2]);
  ASSERT_EQ(sim.Received().size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cardside::ReadItemPiece(sim.Received()[i].Frame)->PackNO, i);
  EXPECT_EQ(sim.Received()[1].Frame, announced[2]);
}

TEST_F(ContentSendSerial, ACardErrorOnTheSecondPieceStopsTheItem) {
  int frames = 0;
  sim.OnFrame = [&](const cardsim::TReceivedFrame&) {
    // The mode changes while the second frame is being handled, so the first piece is confirmed
    // and the second gets the error; the item therefore stays at piece 1.
    if (++frames == 2) sim.Behaviour.Mode = TReplyMode::CardError;
  };
  const QString error = ErrorOf([&] { SendContentPieces(mgr, item); });
  EXPECT_EQ(error, sim.PtyPath() + QStringLiteral(":  ") + LangText(QStringLiteral("提示框/错误码")) +
                       QStringLiteral("03 ") + CardErrorText(3));
  EXPECT_EQ(sim.Received().size(), 2);
  EXPECT_EQ(item.CurrentPackNO(), 1);
  EXPECT_FALSE(item.SendFinish());
}

TEST_F(ContentSendSerial, AnAbortedWaitStopsTheItemWithoutAnError) {
  int frames = 0;
  sim.OnFrame = [&](const cardsim::TReceivedFrame&) {
    if (++frames == 2) {
      sim.Behaviour.Mode = TReplyMode::Never;
      // The abort is queued for the event loop, so it runs after this handler has returned, while
      // the manager waits for a reply that will not come.
      QTimer::singleShot(0, [&] { mgr.Abort(); });
    }
  };
  bool finished = true;
  EXPECT_EQ(ErrorOf([&] { finished = SendContentPieces(mgr, item); }), QString());
  EXPECT_FALSE(finished);
  EXPECT_EQ(item.CurrentPackNO(), 1);
  EXPECT_EQ(sim.Received().size(), 2);
}

TEST_F(ContentSendSerial, AnExportWritesEveryPieceOnce) {
  QBuffer file;
  file.open(QIODevice::ReadWrite);
  mgr.ToStream = &file;
  EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(SendContentPieces(mgr, item)); }), QString());
  // The target is a local buffer and the manager belongs to the fixture, so the pointer is cleared
  // before the buffer goes out of scope.
  mgr.ToStream = nullptr;
  const std::vector<QByteArray> frames = FramesOf(file.data());
  ASSERT_EQ(frames.size(), 3u);
  std::vector<cardside::ItemPiece> pieces;
  for (const QByteArray& f : frames) pieces.push_back(cardside::ReadItemPiece(f).value());
  EXPECT_EQ(cardside::JoinPieces(pieces).value().left(item.Content().size()), item.Content());
  EXPECT_TRUE(sim.Received().isEmpty());
}
