// The card-side helpers are the second reading the packet tests rely on, so they get checks of their own.
#include "cardside/cardside.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace tavrino;
using cardside::FrameCheck;

TEST(CardSide, SplitsWireFramesAndKeepsTheUnfinishedOne) {
  QByteArray line = test::FromHex("00 FF A5 01 AA 05 AE 33 A5 02 AE A5 03");
  // SplitFrames edits the buffer in place: it takes out the finished frames and the stray 00 FF
  // and 33, and leaves the started A5 03 for the next call. The frames come back still escaped.
  const auto frames = cardside::SplitFrames(line);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(test::ToHex(frames[0]), QStringLiteral("A5 01 AA 05 AE"));
  EXPECT_EQ(test::ToHex(frames[1]), QStringLiteral("A5 02 AE"));
  EXPECT_EQ(test::ToHex(line), QStringLiteral("A5 03"));
  line.append(test::FromHex("04 AE"));
  EXPECT_EQ(test::ToHex(cardside::SplitFrames(line).at(0)), QStringLiteral("A5 03 04 AE"));
  EXPECT_TRUE(line.isEmpty());

  // Each AA pair becomes one byte: 05 gives A5, 0A gives AA and 0E gives AE, while the frame's own
  // A5 and AE stay.
  EXPECT_EQ(test::ToHex(cardside::UnescapeFrame(test::FromHex("A5 AA 05 AA 0A AA 0E AE")).value()),
            QStringLiteral("A5 A5 AA AE AE"));
  EXPECT_FALSE(cardside::UnescapeFrame(test::FromHex("A5 AA 07 AE")).has_value());
  EXPECT_FALSE(cardside::UnescapeFrame(test::FromHex("A5 AA")).has_value());
}

TEST(CardSide, ChecksFramesAndBuildsReplies) {
  // The frame is 19 bytes long, matching the 0x13 at index 3. The bytes before the checksum, A5
  // included, add up to 267 = 0x010B, stored low byte first as 0B 01.
  const QByteArray good = test::FromHex("A5 03 00 13 00 04 03 02 01 06 05 02 02 00 30 07 0B 01 AE");
  ASSERT_EQ(cardside::CheckFrame(good), FrameCheck::Ok);
  const auto h = cardside::ReadHeader(good).value();
  EXPECT_EQ(h.ProgramNO, 3);
  EXPECT_EQ(h.PacketNO, 0x01020304u);
  EXPECT_EQ(h.UserID, 0x0506);
  EXPECT_EQ(h.ReplyRead, 2);
  EXPECT_EQ(h.Resend, 2);
  EXPECT_EQ(h.Command, 0x30);
  EXPECT_EQ(test::ToHex(cardside::FrameBody(good).toByteArray()), QStringLiteral("07"));

  auto with = [&](int at, int value) {
    QByteArray b = good;
    b[at] = char(value);
    return b;
  };
  EXPECT_EQ(cardside::CheckFrame(good.left(17)), FrameCheck::TooShort);
  EXPECT_EQ(cardside::CheckFrame(with(0, 0xA4)), FrameCheck::BadStart);
  EXPECT_EQ(cardside::CheckFrame(with(18, 0)), FrameCheck::BadEnd);
  // This edit upsets the sum too, so getting BadLength shows that the length is checked before the
  // checksum.
  EXPECT_EQ(cardside::CheckFrame(with(3, 0x14)), FrameCheck::BadLength);
  EXPECT_EQ(cardside::CheckFrame(with(15, 8)), FrameCheck::BadChecksum);

  // The 4 goes in front of the data as the first body byte, the 21 bytes make the length 0x15, and
  // AA stays unescaped.
  const QByteArray reply = cardside::BuildReply(h, 4, test::FromHex("AA BB"));
  EXPECT_EQ(test::ToHex(reply), QStringLiteral("A5 03 00 15 00 04 03 02 01 06 05 02 02 00 30 04 AA BB 6F 02 AE"));
  EXPECT_EQ(cardside::CheckFrame(reply), FrameCheck::Ok);
  const QByteArray bare = cardside::BuildReply(h, 4, test::FromHex("AA BB"), false);
  EXPECT_EQ(test::ToHex(bare.right(3)), QStringLiteral("5A 02 AE"));  // 0x26F less 0x15
}
