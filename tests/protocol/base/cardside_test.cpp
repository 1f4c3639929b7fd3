// The card-side helpers are the second reading the packet tests rely on, so they get checks of their own.
#include "cardside/cardside.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace tavrino;
using cardside::FrameCheck;

// Bytes outside a frame are dropped: 00 FF before the first A5 and 33 between the frames. The
// escape pair AA 05 stays as it is, because splitting does not unescape. Complete frames are taken
// out of the buffer passed in, and the unfinished A5 03 remains there until 04 AE arrives.
TEST(CardSide, SplitsWireFramesAndKeepsTheUnfinishedOne) {
  QByteArray line = test::FromHex("00 FF A5 01 AA 05 AE 33 A5 02 AE A5 03");
  const auto frames = cardside::SplitFrames(line);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(test::ToHex(frames[0]), QStringLiteral("A5 01 AA 05 AE"));
  EXPECT_EQ(test::ToHex(frames[1]), QStringLiteral("A5 02 AE"));
  EXPECT_EQ(test::ToHex(line), QStringLiteral("A5 03"));
  line.append(test::FromHex("04 AE"));
  EXPECT_EQ(test::ToHex(cardside::SplitFrames(line).at(0)), QStringLiteral("A5 03 04 AE"));
  EXPECT_TRUE(line.isEmpty());

  // AA marks an escape and the next byte gives the low half of the real one: 05 stands for A5, 0A
  // for AA and 0E for AE. An AA followed by 07, or by nothing, gives no value.
  EXPECT_EQ(test::ToHex(cardside::UnescapeFrame(test::FromHex("A5 AA 05 AA 0A AA 0E AE")).value()),
            QStringLiteral("A5 A5 AA AE AE"));
  EXPECT_FALSE(cardside::UnescapeFrame(test::FromHex("A5 AA 07 AE")).has_value());
  EXPECT_FALSE(cardside::UnescapeFrame(test::FromHex("A5 AA")).has_value());
}

TEST(CardSide, ChecksFramesAndBuildsReplies) {
  // Numbers are stored low byte first. The length 13 00 is 19, the whole frame from A5 to AE, and
  // the checksum 0B 01 is 0x010B, the sum of all bytes before it. The body is the single byte 07.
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
  // A frame with an empty body has 18 bytes, so 17 is the longest that is too short. A changed
  // start or length byte also upsets the sum, so these results show that start and length are
  // reported ahead of the checksum.
  EXPECT_EQ(cardside::CheckFrame(good.left(17)), FrameCheck::TooShort);
  EXPECT_EQ(cardside::CheckFrame(with(0, 0xA4)), FrameCheck::BadStart);
  EXPECT_EQ(cardside::CheckFrame(with(18, 0)), FrameCheck::BadEnd);
  EXPECT_EQ(cardside::CheckFrame(with(3, 0x14)), FrameCheck::BadLength);
  EXPECT_EQ(cardside::CheckFrame(with(15, 8)), FrameCheck::BadChecksum);

  const QByteArray reply = cardside::BuildReply(h, 4, test::FromHex("AA BB"));
  EXPECT_EQ(test::ToHex(reply), QStringLiteral("A5 03 00 15 00 04 03 02 01 06 05 02 02 00 30 04 AA BB 6F 02 AE"));
  EXPECT_EQ(cardside::CheckFrame(reply), FrameCheck::Ok);
  // With false the length byte 0x15 is left out of the sum, while the default counts it.
  const QByteArray bare = cardside::BuildReply(h, 4, test::FromHex("AA BB"), false);
  EXPECT_EQ(test::ToHex(bare.right(3)), QStringLiteral("5A 02 AE"));  // 0x26F less 0x15
}

// Plane rows of a 10-dot area at column 3 (2 bytes a row), two pages of two planes, read back by
// the card with and without run-length coding.
TEST(CardSide, ReadsDotPagesOfAnArea) {
  const cardside::AreaRect area{3, 0, 10, 2};
  // Page 0: red dots at area columns 0 and 9 of row 0, green everywhere in row 1. Page 1: nothing.
  const QByteArray red0 = test::FromHex("10 08 00 00"), green0 = test::FromHex("00 00 1F F8");
  const QByteArray blank = QByteArray(4, '\0');
  const QByteArray plain = red0 + green0 + blank + blank;
  const auto pages = cardside::ReadDotPages(plain, area, 2, 2, false);
  ASSERT_TRUE(pages.has_value());
  ASSERT_EQ(pages->size(), 2u);
  const cardside::DotPage& p = (*pages)[0];
  EXPECT_EQ(p.Width, 10);
  // Each plane gives one bit of the dot value: 1 is red, the first plane, and 2 is green, the
  // second.
  EXPECT_EQ(p.At(0, 0), 1);
  EXPECT_EQ(p.At(9, 0), 1);
  EXPECT_EQ(p.At(1, 0), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.At(x, 1), 2) << x;
  EXPECT_EQ((*pages)[1].Dots, std::vector<uint8_t>(20, 0));

  // Coded: four lengths first, then each plane coded on its own.
  const QByteArray coded = test::FromHex("06 00 05 00 02 00 02 00") + test::FromHex("81 10 81 08 02 00") +
                           test::FromHex("02 00 82 1F F8") + test::FromHex("04 00") + test::FromHex("04 00");
  const auto decoded = cardside::ReadDotPages(coded, area, 2, 2, true);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ((*decoded)[0].Dots, p.Dots);

  EXPECT_FALSE(cardside::ReadDotPages(plain.left(15), area, 2, 2, false).has_value());
  // The lengths and the first two planes take 8 + 6 + 5 = 19 bytes, so a cut at 20 falls inside
  // the third plane.
  EXPECT_FALSE(cardside::ReadDotPages(coded.left(20), area, 2, 2, true).has_value());
  QByteArray wrongBlock = coded;
  wrongBlock[8 + 4] = char(0x03);  // a plane that decodes to 5 bytes
  EXPECT_FALSE(cardside::ReadDotPages(wrongBlock, area, 2, 2, true).has_value());
}

TEST(CardSide, JoinsItemPiecesByNumber) {
  // Builds a piece with its number, counted from 0, and the count it claims for the whole item;
  // all pieces share one block.
  auto piece = [](int no, int count, const char* data) {
    cardside::ItemPiece p;
    p.Block = 1;
    p.PackNO = uint16_t(no);
    p.PackCount = uint16_t(count);
    p.Data = test::FromHex(data);
    return p;
  };
  // Pieces may come in any order, and a piece sent twice is accepted as long as both copies hold
  // the same data.
  EXPECT_EQ(test::ToHex(cardside::JoinPieces({piece(1, 3, "02"), piece(0, 3, "01"), piece(2, 3, "03"),
                                              piece(1, 3, "02")})
                            .value()),
            QStringLiteral("01 02 03"));
  EXPECT_FALSE(cardside::JoinPieces({piece(0, 3, "01"), piece(2, 3, "03")}).has_value());  // one missing
  // These are refused: two different contents for piece 0, pieces that disagree about the count,
  // number 2 where a count of 2 allows only 0 and 1, and no pieces at all.
  EXPECT_FALSE(cardside::JoinPieces({piece(0, 2, "01"), piece(0, 2, "09"), piece(1, 2, "02")}).has_value());
  EXPECT_FALSE(cardside::JoinPieces({piece(0, 2, "01"), piece(1, 3, "02")}).has_value());
  EXPECT_FALSE(cardside::JoinPieces({piece(2, 2, "01")}).has_value());
  EXPECT_FALSE(cardside::JoinPieces({}).has_value());
}

TEST(CardSide, ReadsTemplateContentAndRefusesItShort) {
  // One field (code 17 at x 3, y 2), two 3 x 2 glyphs of one plane in 2-byte slots, an 8 x 2 background.
  QByteArray content = test::FromHex("11 00 03 00 02 00");
  // Zeros fill the field table up to offset 97, where the glyph table begins.
  content.append(97 - content.size(), '\0');
  // 08 00 is the glyph table length, two slots of 4 bytes, and 03 02 the largest glyph size. Each
  // slot repeats its own width and height before its rows: A0 sets dots 0 and 2, 40 sets dot 1.
  // The last two bytes are the background rows.
  content += test::FromHex("08 00 03 02  03 02 A0 40  03 02 E0 00  FF 81");
  const auto read = cardside::ReadTemplateContent(content, {0, 0, 8, 2}, 1);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->Fields.size(), 1u);
  EXPECT_EQ(read->Fields[0].Code, 17);
  EXPECT_EQ(read->Fields[0].X, 3);
  ASSERT_EQ(read->Glyphs.size(), 2u);
  EXPECT_EQ(read->Glyphs[0].At(0, 0), 1);
  EXPECT_EQ(read->Glyphs[0].At(1, 0), 0);
  EXPECT_EQ(read->Glyphs[0].At(1, 1), 1);
  EXPECT_EQ(read->Background.At(7, 1), 1);
  EXPECT_EQ(read->Background.At(6, 1), 0);

  // Each entry damages one part of the content above and leaves the rest alone. A length of 7 is
  // not a multiple of the 4-byte slot, and a width of 5 exceeds the largest width of 3.
  const struct {
    const char* name;
    QByteArray content;
  } bad[] = {
      {"field table cut short", content.left(50)},
      {"glyph table length that is no whole number of slots", content.left(97) + test::FromHex("07 00 03 02") +
                                                                  content.mid(101)},
      {"glyph wider than the largest", content.left(101) + test::FromHex("05 02") + content.mid(103)},
      {"background missing", content.left(content.size() - 1)},
  };
  for (const auto& b : bad) EXPECT_FALSE(cardside::ReadTemplateContent(b.content, {0, 0, 8, 2}, 1)) << b.name;
  EXPECT_FALSE(cardside::ReadBackgroundFrames(QByteArray(1, '\0'), {0, 0, 16, 8}, 1, 2));  // 4 x 2 dots, 2 planes
  EXPECT_EQ(cardside::ReadBackgroundFrames(QByteArray(2, '\0'), {0, 0, 16, 8}, 1, 2)->size(), 1u);
}
