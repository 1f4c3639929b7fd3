// Area backgrounds: the fixed frame of a still background, and GIF frames sampled to the card's
// background dots, paged like the area content.
#include "protocol/content/backgroundstream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;
using test::AreaNode;
using test::ErrorOf;
using test::ProgramNode;
using test::ToHex;

namespace {

// Colours that the thresholds keep as they are on a screen of so many planes (the background's
// single-colour rule lights red and blue wherever the grey level is high).
std::vector<QRgb> Palette(int planes) {
  const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
  if (planes == 1) return {black, red};
  if (planes == 2) return {black, red, qRgb(255, 255, 0)};
  return {black, red, qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(255, 255, 255)};
}

// A frame of 4 x 4 blocks whose colour follows the block and the frame number, with a dark block in
// every corner so that no frame reads as dark-on-light.
QImage BlockFrame(int dotsX, int dotsY, int planes, int n) {
  const std::vector<QRgb> palette = Palette(planes);
  QImage img(dotsX * 4, dotsY * 4, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int bx = x / 4, by = y / 4;
      const bool corner = (bx == 0 || bx == dotsX - 1) && (by == 0 || by == dotsY - 1);
      img.setPixel(x, y, corner ? palette[0] : palette[size_t(bx + 2 * by + n) % palette.size()]);
    }
  return img;
}

// The frame as the card keeps it: one dot per block.
QImage Dots(const QImage& frame) {
  QImage dots(frame.width() / 4, frame.height() / 4, QImage::Format_RGB32);
  for (int y = 0; y < dots.height(); ++y)
    for (int x = 0; x < dots.width(); ++x) dots.setPixel(x, y, frame.pixel(x * 4, y * 4));
  return dots;
}

std::unique_ptr<TBackGroundStream> LoadBackground(const QRect& bound, int screenType, const QString& picture,
                                                  const test::TAttrs& attrs = {}) {
  IFreeNode area = AreaNode(ProgramNode(), TAreaKind::akPicture, bound.x(), bound.y(), bound.width(), bound.height());
  IFreeNode node = area->SelectSingleNode(dockey::Background);
  node->SetText(picture);
  test::SetAttrs(node, attrs);
  auto item = std::make_unique<TBackGroundStream>();
  item->Init(screenType, 0, 5, 1);
  item->SetBoundRect(bound);
  item->LoadFromXML(node);
  return item;
}

std::vector<cardside::ItemPiece> Pieces(TBackGroundStream& item) {
  return test::DeliveredPieces(item, cardside::ReadBackgroundPiece);
}

}  // namespace

TEST(BackGroundStream, AStillBackgroundSendsOneFrameOfZeros) {
  auto item = LoadBackground(QRect(0, 0, 64, 32), 1, {});
  const QByteArray frame = item->Memory();
  ASSERT_EQ(frame.size(), 1062);
  EXPECT_EQ(ToHex(frame.left(35)), "A5 00 00 26 04 00 00 00 00 00 00 00 01 00 4A 05 07 01 01 01 01 00 00 00 01 00 00 "
                                   "00 00 00 00 00 00 00 00");
  EXPECT_EQ(frame.mid(35, 1024), QByteArray(1024, '\0'));
  EXPECT_EQ(ToHex(frame.right(3)), "2B 01 AE");
  item->Memory();
  EXPECT_FALSE(item->RuleData().contains(QStringLiteral("解析过程出错")));
}

TEST(BackGroundStream, GifFramesAreLimitedByTheScreensColours) {
  const struct {
    int screenType;
    int frames;
    int sent;
  } cases[] = {{1, 40, 40}, {2, 40, 25}, {3, 40, 16}, {3, 7, 7}, {1, 60, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenType);
    std::vector<QImage> frames;
    for (int i = 0; i < c.frames; ++i) frames.push_back(BlockFrame(16, 8, c.screenType, i));
    auto item = LoadBackground(QRect(8, 4, 64, 32), c.screenType, test::GifBase64(frames),
                               {{dockey::Threshold, "128"}, {dockey::ThresholdG, "128"}, {dockey::ThresholdB, "128"}});
    item->SetAnimateStyle(kGifBackground);
    item->SetDelay(7);
    item->CreateStream();
    EXPECT_EQ(item->FrameCount(), c.sent);

    const auto pieces = Pieces(*item);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].Pages, c.sent);
    EXPECT_EQ(pieces[0].BackStyle, kGifBackground);
    EXPECT_EQ(pieces[0].Stay, 7);
    EXPECT_EQ(pieces.size(), size_t((c.sent * c.screenType * 16 * 8 / 8 + 1023) / 1024));
    const auto content = cardside::JoinPieces(pieces);
    ASSERT_TRUE(content.has_value());
    // Each frame fills the area (8, 4, 64 x 32), away from the screen's corner, whole.
    const auto card = cardside::ReadBackgroundFrames(*content, {8, 4, 64, 32}, c.sent, c.screenType);
    ASSERT_TRUE(card.has_value());
    ASSERT_EQ(card->size(), size_t(c.sent));
    std::vector<QImage> shown;
    for (int i = 0; i < c.sent; ++i) {
      QImage expected = BlackImage(64, 32);
      DrawBitmapFit(expected, frames[size_t(i)]);
      shown.push_back(test::DotsToImage((*card)[size_t(i)]));
      EXPECT_EQ(shown.back(), Dots(expected)) << "frame " << i;
    }
    if (c.screenType == 3 && c.sent == 7) test::SaveEnlarged(shown, QStringLiteral("gif_background_frames.png"));
  }
}

TEST(BackGroundStream, PiecesMoveOnOnlyWhenDelivered) {
  std::vector<QImage> frames;
  for (int i = 0; i < 25; ++i) frames.push_back(BlockFrame(32, 16, 2, i));
  auto item = LoadBackground(QRect(0, 0, 128, 64), 2, test::GifBase64(frames));
  item->SetAnimateStyle(kGifBackground);
  item->CreateStream();
  ASSERT_EQ(item->PackCount(), 4);  // 25 frames of 2 x 32 x 16 dots
  const QByteArray first = item->Memory();
  EXPECT_EQ(item->Memory(), first);  // a resend carries the same piece
  item->Delivered();
  const QByteArray second = item->Memory();
  EXPECT_EQ(cardside::ReadBackgroundPiece(second)->PackNO, 1);
  EXPECT_EQ(second.mid(35, 1024), item->Content().mid(1024, 1024));
}

TEST(BackGroundStream, ThresholdsFollowTheScreenAndTheNode) {
  const struct {
    int screenType;
    int r, g, b;
  } cases[] = {{1, 10, 255, 255}, {2, 10, 20, 255}, {3, 10, 20, 30}};
  for (const auto& c : cases) {
    auto item = LoadBackground(QRect(0, 0, 16, 8), c.screenType, {},
                               {{dockey::Threshold, "10"}, {dockey::ThresholdG, "20"}, {dockey::ThresholdB, "30"}});
    EXPECT_EQ(item->QValueR(), c.r) << c.screenType;
    EXPECT_EQ(item->QValueG(), c.g) << c.screenType;
    EXPECT_EQ(item->QValueB(), c.b) << c.screenType;
  }
}

TEST(BackGroundStream, AnUnreadablePictureFailsNamingTheArea) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/backgroundstream.ini"));  // the Chinese texts
  const QString error = ErrorOf([] { LoadBackground(QRect(0, 0, 16, 8), 1, QStringLiteral("R0lGOD!!")); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("分区“分区1”："))) << error.toStdString();
  // A GIF style without a picture has nothing to send.
  auto empty = LoadBackground(QRect(0, 0, 16, 8), 1, {});
  empty->SetAnimateStyle(kGifBackground);
  empty->CreateStream();
  EXPECT_EQ(empty->PackCount(), 0);
  EXPECT_TRUE(empty->SendFinish());
}
