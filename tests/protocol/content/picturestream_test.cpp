// Picture, GIF, subtitle and cool-word items: their frames, their paging and their content, read back
// with the card-side reading.
#include "protocol/content/picturestream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <random>

#include "../../ledscreen/base/ledpictures.h"
#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "../connection/mgrtestsupport.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richtextbase64.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;
using test::AreaNode;
using test::AreaRectOf;
using test::ErrorOf;
using test::FromRows;
using test::ProgramNode;
using test::Rows;

namespace {

// The item comes back loaded but not built: the first Memory call builds the content on demand.
// Coding is set before that, since it can no longer change once the first piece has been
// delivered.
std::unique_ptr<TPictureStream> LoadItem(const IFreeNode& area, TPicType type, int screenType, bool compress = false) {
  auto item = std::make_unique<TPictureStream>();
  item->Init(screenType, 0, 5, 1);
  item->SetBoundRect(AreaRectOf(area));
  item->SetPicType(type);
  item->SetCompress(compress);
  item->LoadFromXML(area);
  return item;
}

// Delivers the item to its end, so afterwards it has no pieces left to send. Tests that want both
// a frame with data and the pages therefore load a second item from the same area.
std::vector<cardside::ItemPiece> Pieces(TPictureStream& item) {
  return test::DeliveredPieces(item, cardside::ReadItemPiece);
}

// The pages the card shows, as pictures of pure colours.
std::vector<QImage> CardPages(TPictureStream& item, int planes, bool coded) {
  // Takes the item through the card's side: deliver, join, cut into pages, turn into pictures. The
  // page count comes from the first piece, but planes and coded come from the caller and must
  // match the way the item was set up.
  const auto pieces = Pieces(item);
  if (pieces.empty()) return {};
  const auto content = cardside::JoinPieces(pieces);
  EXPECT_TRUE(content.has_value());
  if (!content) return {};
  const QRect r = item.BoundRect();
  const auto pages =
      cardside::ReadDotPages(*content, {r.x(), r.y(), r.width(), r.height()}, pieces[0].Pages, planes, coded);
  EXPECT_TRUE(pages.has_value());
  std::vector<QImage> out;
  for (const cardside::DotPage& p : pages.value_or(std::vector<cardside::DotPage>{})) {
    out.push_back(test::DotsToImage(p));
  }
  return out;
}

// Pure LED colours at random, the same for every run.
QImage RandomDots(int w, int h, int planes, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The range follows the planes: 1 gives black and red, 2 adds green and yellow, 3 gives all
      // eight colours. A colour beyond the screen's planes could not come back the same.
      const unsigned c = rng() % (1u << planes);
      img.setPixel(x, y, qRgb(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0));
    }
  // Dark corners: nothing is taken for dark-on-light artwork.
  for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) img.setPixel(p, qRgb(0, 0, 0));
  return img;
}

// A renderer that hands out a fixed bitmap and remembers what it was asked.
struct FakeRenderer {
  // Read at the time of the call, so a test may put another picture here between two loads.
  QImage Result;
  TRichTextRenderArgs Args;
  QByteArray Document;
  int Calls = 0;
  FakeRenderer() {
    // The renderer is a single shared setting, and the lambda points to this object. The
    // destructor therefore takes it out again, and two of these must not overlap: the first to go
    // would leave the other without its hook.
    SetRichTextRenderer([this](const QByteArray& rvf, const TRichTextRenderArgs& args) {
      ++Calls;
      Document = rvf;
      Args = args;
      return Result;
    });
  }
  ~FakeRenderer() { SetRichTextRenderer({}); }
};

// Packed as the document stores it, because loading unpacks it before the renderer is asked; the
// fake draws nothing from the text.
const QString kSomeRichText = RVFToBase64(QByteArrayLiteral("-8 1 3\n0 1 0\nsome text\n"));

}  // namespace

// Pins the frame byte for byte. Red at columns 0, 2, 5 and 7 gives the bits 10100101, leftmost dot
// in the highest bit, so the content is the single byte A5 at offset 42. Zeros fill the piece to
// 1024: 42 + 1024 + 3 closing bytes = 1069, which is 0x042D, the 2D 04 in bytes 3 and 4.
TEST(PictureStream, PictureItemFrame) {
  QImage dots = test::Filled(8, 1, clBlack);
  for (int x : {0, 2, 5, 7}) test::Set(dots, x, 0, clRed);
  IFreeNode program = ProgramNode();
  IFreeNode area = AreaNode(program, TAreaKind::akPicture, 0, 0, 8, 1, test::BitmapBase64(dots));
  auto item = LoadItem(area, ptPicture, 1);
  const QByteArray frame = item->Memory();
  EXPECT_EQ(frame.size(), 1069);
  EXPECT_EQ(test::ToHex(frame.left(43)),
            QStringLiteral("A5 00 00 2D 04 00 00 00 00 00 00 00 01 00 4A 05 05 01 01 01 01 00 00 00 01 00 01 0A 03 00 "
                           "02 00 00 00 00 00 00 00 00 00 00 00 A5"));
  EXPECT_EQ(frame.mid(43, 1023), QByteArray(1023, '\0'));
  EXPECT_EQ(test::ToHex(frame.right(3)), QStringLiteral("E5 01 AE"));
  EXPECT_EQ(cardside::CheckFrame(frame), cardside::FrameCheck::Ok);
  // A5 is also the byte a frame begins with, so inside the frame it goes out as the pair AA 05.
  // The pair still sits at offset 42, so nothing ahead of it needed escaping.
  EXPECT_EQ(test::ToHex(EscapeFrame(frame).mid(42, 3)), QStringLiteral("AA 05 00"));
  const auto piece = cardside::ReadItemPiece(frame);
  ASSERT_TRUE(piece.has_value());
  EXPECT_EQ(piece->Effect, 1);
  EXPECT_EQ(piece->Speed, 10);
  EXPECT_EQ(piece->Stay, 3);
  EXPECT_EQ(piece->BorderDirect, 2);
  EXPECT_FALSE(piece->Gif);
}

TEST(PictureStream, ThresholdsFollowTheScreen) {
  // 187 is the default for the planes a screen has; a plane it lacks stays at 255.
  const struct {
    int ScreenType;
    int R, G, B;
  } cases[] = {{1, 187, 255, 255}, {2, 187, 187, 255}, {3, 187, 187, 187}};
  for (const auto& c : cases) {
    TPictureStream p;
    p.Init(c.ScreenType, 0, 5, 1);
    EXPECT_EQ(p.QValueR(), c.R) << c.ScreenType;
    EXPECT_EQ(p.QValueG(), c.G) << c.ScreenType;
    EXPECT_EQ(p.QValueB(), c.B) << c.ScreenType;
  }
  // The area's thresholds count only for the planes the screen has.
  IFreeNode program = ProgramNode();
  IFreeNode area = AreaNode(program, TAreaKind::akPicture, 0, 0, 8, 8, {},
                            {{dockey::Threshold, "10"}, {dockey::ThresholdG, "20"}, {dockey::ThresholdB, "30"}});
  auto dual = LoadItem(area, ptPicture, 2);
  EXPECT_EQ(dual->QValueR(), 10);
  EXPECT_EQ(dual->QValueG(), 20);
  EXPECT_EQ(dual->QValueB(), 255);
}

TEST(PictureStream, ContentIsPagedInPiecesOf1024Bytes) {
  // Each row of a plane takes whole bytes counted from the screen's left edge, not from the
  // area's. Columns 3 to 12 touch byte columns 0 and 1, so 10 dots need 2 bytes a row and 4 rows
  // make 8 bytes. The 8 x 683 area has 683 bytes in each of 3 planes, 2049 together, one more than
  // two pieces hold.
  const struct {
    const char* Name;
    QRect Bound;
    int ScreenType;
    int ContentSize;
    int PackCount;
  } cases[] = {
      {"64 x 32 on a byte column, single colour: one padded piece", QRect(8, 0, 64, 32), 1, 256, 1},
      {"exactly two pieces", QRect(0, 0, 128, 128), 1, 2048, 2},
      {"one byte more makes three", QRect(0, 0, 8, 683), 3, 2049, 3},
      {"left edge at column 3, 10 wide: 2 bytes a row", QRect(3, 0, 10, 4), 1, 8, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage dots = RandomDots(c.Bound.width(), c.Bound.height(), c.ScreenType, 7);
    auto make = [&] {
      auto item = std::make_unique<TPictureStream>();
      item->Init(c.ScreenType, 0, 5, 1);
      item->SetBoundRect(c.Bound);
      item->SetPicture(dots);
      return item;
    };
    auto item = make();
    item->CreateStream();
    EXPECT_EQ(item->Content().size(), c.ContentSize);
    EXPECT_EQ(item->PackCount(), c.PackCount);
    const auto pieces = Pieces(*item);
    ASSERT_EQ(int(pieces.size()), c.PackCount);
    for (int i = 0; i < c.PackCount; ++i) {
      EXPECT_EQ(pieces[size_t(i)].PackNO, i);
      EXPECT_EQ(pieces[size_t(i)].Data.size(), 1024);
    }
    EXPECT_EQ(pieces.back().PackNO, c.PackCount - 1);
    const QByteArray joined = cardside::JoinPieces(pieces).value_or(QByteArray());
    EXPECT_EQ(joined.left(c.ContentSize), item->Content());
    EXPECT_EQ(joined.mid(c.ContentSize), QByteArray(c.PackCount * 1024 - c.ContentSize, '\0'));
    // Once every piece went, a frame carries none.
    EXPECT_TRUE(item->SendFinish());
    EXPECT_EQ(cardside::ReadItemPiece(item->Memory())->Data.size(), 0);

    const auto pages = CardPages(*make(), c.ScreenType, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], dots);
  }
}

// 128 x 128 dots in one plane make two pieces of 1024 bytes. Memory and Size can be called
// repeatedly without changing the position; Delivered is what moves the item on. A resend depends
// on this to carry the piece that failed.
TEST(PictureStream, EveryBuildCarriesTheSamePieceUntilItIsDelivered) {
  TPictureStream item;
  item.Init(1, 0, 5, 2);
  item.SetBoundRect(QRect(0, 0, 128, 128));
  item.SetPicture(RandomDots(128, 128, 1, 3));
  const QByteArray first = item.Memory();
  EXPECT_EQ(item.Memory(), first);
  EXPECT_EQ(item.Size(), first.size());
  EXPECT_EQ(item.CurrentPackNO(), 0);
  item.Delivered();
  const QByteArray second = item.Memory();
  EXPECT_EQ(cardside::ReadItemPiece(second)->PackNO, 1);
  EXPECT_EQ(item.Memory(), second);
  // A reply loaded into the frame does not lose the piece.
  item.LoadFromBuffer(cardside::BuildReply(*cardside::ReadHeader(second), 0, {}));
  EXPECT_EQ(item.Memory(), second);
  item.Delivered();
  EXPECT_TRUE(item.SendFinish());
  item.Delivered();  // nothing left to move on to
  EXPECT_EQ(item.CurrentPackNO(), 2);
}

TEST(PictureStream, CodedDualColourSubtitlePutsItsLengthsInFront) {
  FakeRenderer renderer;
  renderer.Result = RandomDots(32, 32, 2, 11);  // two pages of a 32 x 16 area
  IFreeNode program = ProgramNode();
  IFreeNode area = AreaNode(program, TAreaKind::akSubtitle, 0, 0, 32, 16, kSomeRichText);
  auto item = LoadItem(area, ptSubtitle, 2, true);
  EXPECT_EQ(item->GetPageCount(), 2);
  item->CreateStream();
  const QByteArray content = item->Content();
  ASSERT_GE(content.size(), 8);
  int sum = 0;
  // The lengths are 16-bit, low byte first. Two pages of two planes make four of them, 8 bytes,
  // and the coded data follows with nothing between or after.
  for (int i = 0; i < 4; ++i) sum += uint8_t(content[2 * i]) | uint8_t(content[2 * i + 1]) << 8;
  EXPECT_EQ(content.size(), 8 + sum);

  auto again = LoadItem(area, ptSubtitle, 2, true);
  const auto pages = CardPages(*again, 2, true);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], renderer.Result.copy(0, 0, 32, 16));
  EXPECT_EQ(pages[1], renderer.Result.copy(0, 16, 32, 16));
}

TEST(PictureStream, CodingFollowsTheConnectionUntilTheFirstPieceWent) {
  TPictureStream item;
  item.Init(1, 0, 5, 1);
  item.SetBoundRect(QRect(0, 0, 64, 16));
  item.SetPicture(test::Filled(64, 16, clRed));
  item.CreateStream();  // built before the manager set coding
  EXPECT_EQ(item.Content().size(), 128);
  item.SetCompress(true);
  const QByteArray coded = item.Memory();
  // Memory built the content again for the new setting. It is now 6 bytes: a length of 4 and the
  // four bytes it counts.
  EXPECT_EQ(test::ToHex(item.Content()), QStringLiteral("04 00 7F FF 81 FF"));
  item.Delivered();
  item.SetCompress(false);  // too late: the card has the coded first piece
  item.Memory();
  // Still the coded 6 bytes: going back to 128 would no longer fit what the card already holds.
  EXPECT_EQ(item.Content().size(), 6);
}

TEST(PictureStream, StripPagesLeftToRightAndRightToLeft) {
  // Column x of the strip carries x in its dots, so every page shows where it came from.
  auto strip = [](int w) {
    QImage img = test::Filled(w, 8, clBlack);
    // Eight rows hold the column number in binary, enough for columns up to 255, while the widest
    // strip has 250. Column 0 would be all dark, so it is marked with all eight dots, the pattern
    // of 255, which no other column uses.
    for (int x = 0; x < w; ++x)
      for (int bit = 0; bit < 8; ++bit)
        if (x & (1 << bit)) test::Set(img, x, bit, clRed);
    for (int y = 0; y < 8; ++y) test::Set(img, 0, y, clRed);  // column 0 is marked
    return img;
  };
  const struct {
    const char* Name;
    int StripWidth;
    int Effect;
    // From right to left the part page comes first: 250 columns on pages of 100 put strip columns
    // 0 to 49 at page columns 50 to 99, then come 50 to 149 and 150 to 249. With 200 columns there
    // is no part page, and the starts are those of left to right.
    std::vector<std::pair<int, int>> PageStarts;  // per page: first strip column, page column it lands on
  } cases[] = {
      {"left to right", 250, 1, {{0, 0}, {100, 0}, {200, 0}}},
      {"right to left: the last page ends at the strip's end", 250, 27, {{0, 50}, {50, 0}, {150, 0}}},
      {"right to left, whole pages: nothing is lost", 200, 27, {{0, 0}, {100, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeRenderer renderer;
    renderer.Result = strip(c.StripWidth);
    IFreeNode program = ProgramNode();
    IFreeNode area = AreaNode(program, TAreaKind::akSubtitle, 0, 0, 100, 8, kSomeRichText,
                              {{dockey::Continuous, "True"}, {dockey::AnimateStyle, QString::number(c.Effect)}});
    auto item = LoadItem(area, ptSubtitle, 1);
    const auto pages = CardPages(*item, 1, false);
    ASSERT_EQ(pages.size(), c.PageStarts.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      const auto [from, at] = c.PageStarts[i];
      // Bounded by what is left of the page and of the strip. On the 250-column strip, {200, 0}
      // gives min(100, 50) = 50 and {0, 50} gives min(50, 250) = 50.
      const int width = std::min(100 - at, c.StripWidth - from);
      QImage expected = test::Filled(100, 8, clBlack);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) expected.setPixel(at + x, y, renderer.Result.pixel(from + x, y));
      EXPECT_EQ(Rows(pages[i]), Rows(expected)) << "page " << i;
    }
    if (c.Effect == 27 && c.StripWidth == 250) test::SaveEnlarged(pages, QStringLiteral("strip_right_to_left_pages.png"));
  }
}

// The direction follows from how many pages the source is wide and high: 5 x 3 on a 2 x 2 page is
// 2.5 by 1.5, so tiles go by columns and the third row is cut off; 3 x 6 is 1.5 by 3 and goes by
// rows. Index counts tiles from 0, so index 1 by columns begins at source column 2.
TEST(PictureStream, CopyPictureTileCases) {
  const struct {
    const char* Name;
    QSize Page;
    std::vector<std::string> Source;
    int Index;
    std::vector<std::string> Page0;
  } cases[] = {
      {"wider and taller, relatively wider: columns", {2, 2}, {"RG..B", "GR..B", "...BB"}, 1, {"..", ".."}},
      {"wider and taller, relatively wider: second window", {2, 2}, {"RGW.B", "GRW.B", "...BB"}, 1, {"W.", "W."}},
      {"wider and taller, relatively taller: rows", {2, 2}, {"RGB", "GRB", "WWB", "B.B", "...", "..."}, 1,
       {"WW", "B."}},
      {"taller only: rows, centred across", {4, 2}, {"R", "G", "B", "W"}, 1, {".B..", ".W.."}},
      {"taller only: centring rounds down", {7, 1}, {"RG", "BW"}, 0, {"..RG..."}},
      {"taller only: centring rounds down, odd half", {9, 1}, {"RG", "BW"}, 0, {"...RG...."}},
      {"smaller: centred both ways, rounding down", {3, 4}, {"RG"}, 0, {"...", "RG.", "...", "..."}},
      {"smaller: centred across", {5, 1}, {"RG"}, 0, {".RG.."}},
      {"smaller: centred down, rounding down", {2, 4}, {"R", "G", "B"}, 0, {"R.", "G.", "B.", ".."}},
      {"wider only: columns, centred down", {2, 3}, {"RGBW"}, 1, {"..", "BW", ".."}},
      {"empty source leaves the page", {2, 1}, {}, 0, {".."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Black beforehand, since dots outside the copied tile keep what the page had. A smaller
    // source is centred with integer halves: 2 dots on 7 leave (7 - 2) / 2 = 2 on the left and 3
    // on the right.
    QImage page = test::Filled(c.Page.width(), c.Page.height(), clBlack);
    CopyPictureTile(page, c.Source.empty() ? QImage() : FromRows(c.Source), c.Index, false);
    EXPECT_EQ(Rows(page), c.Page0);
  }
}

// Layout and turning are checked through what the renderer is asked for. For vertical text the 40
// x 16 area is asked for as 16 x 40, and a drawn 16 x 100 is turned to 100 x 16 before paging.
// Mode 0 draws in pages; a single line or continuous text is drawn as one strip, in mode 1 when it
// runs across the drawing and in mode 2 when it runs down it.
TEST(PictureStream, SubtitleRenderingFollowsTheAreaSettings) {
  const struct {
    const char* Name;
    test::TAttrs Attrs;
    QSize Rendered;
    int Mode;
    QSize AskedFor;
    QSize Picture;  // after the turn of vertical text
    // Zero unless the text is continuous. In the continuous cases here it equals the part used on
    // the last page: 100 columns on pages of 40 leave 20, 50 rows on pages of 16 leave 2.
    int ValueLength;
    int Pages;
  } cases[] = {
      {"pages", {}, {40, 48}, 0, {40, 16}, {40, 48}, 0, 3},
      {"single line", {{dockey::SingleLine, "True"}}, {100, 16}, 1, {40, 16}, {100, 16}, 0, 3},
      {"continuous to the left", {{dockey::Continuous, "True"}, {dockey::HeadTailGap, "20"}}, {100, 16}, 1,
       {40, 16}, {100, 16}, 20, 3},
      {"continuous upwards", {{dockey::Continuous, "True"}, {dockey::AnimateStyle, "4"}}, {40, 50}, 2, {40, 16},
       {40, 50}, 2, 4},
      {"vertical text to the left", {{dockey::Continuous, "True"}, {dockey::Vertical, "True"}}, {16, 100}, 2,
       {16, 40}, {100, 16}, 20, 3},
      {"vertical text upwards", {{dockey::Continuous, "True"}, {dockey::Vertical, "True"}, {dockey::AnimateStyle, "4"}},
       {50, 40}, 1, {16, 40}, {40, 50}, 2, 4},
      {"not continuous: no value length", {{dockey::Vertical, "True"}}, {16, 100}, 0, {16, 40}, {100, 16}, 0, 3},
      {"single vertical line", {{dockey::SingleLine, "True"}, {dockey::Vertical, "True"}}, {16, 100}, 2, {16, 40},
       {100, 16}, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeRenderer renderer;
    renderer.Result = test::Filled(c.Rendered.width(), c.Rendered.height(), clRed);
    IFreeNode program = ProgramNode();
    IFreeNode area = AreaNode(program, TAreaKind::akSubtitle, 8, 0, 40, 16, kSomeRichText, c.Attrs);
    test::SetAttrs(area, {{dockey::Angle, "30"}, {dockey::RVESave, "True"}});
    auto item = LoadItem(area, ptSubtitle, 1);
    EXPECT_EQ(renderer.Calls, 1);
    EXPECT_EQ(renderer.Document, Base64ToRVF(kSomeRichText));
    EXPECT_EQ(item->GetRenderMode(), c.Mode);
    EXPECT_EQ(renderer.Args.Mode, c.Mode);
    EXPECT_EQ(QSize(renderer.Args.Width, renderer.Args.Height), c.AskedFor);
    EXPECT_EQ(renderer.Args.Angle, 30);
    EXPECT_TRUE(renderer.Args.ForceReport);
    EXPECT_EQ(item->PictureBitmap().size(), c.Picture);
    EXPECT_EQ(item->ValueLength(), c.ValueLength);
    EXPECT_EQ(item->GetPageCount(), c.Pages);
    const auto piece = cardside::ReadItemPiece(item->Memory());
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->ValueLength, c.ValueLength);
    EXPECT_EQ(piece->Pages, c.Pages);
  }
  // Rendered text is sent as it is: a colour no threshold would keep stays lit.
  FakeRenderer renderer;
  // 0x80 in the low byte is red at 128, below the default threshold of 187, yet the dots are
  // expected as full red.
  renderer.Result = test::Filled(40, 16, 0x000080);  // dark red
  IFreeNode program = ProgramNode();
  IFreeNode area = AreaNode(program, TAreaKind::akSubtitle, 0, 0, 40, 16, kSomeRichText);
  EXPECT_EQ(Rows(CardPages(*LoadItem(area, ptSubtitle, 1), 1, false).at(0)),
            Rows(test::Filled(40, 16, clRed)));
}

TEST(PictureStream, PageCountOfSubtitles) {
  // The side that is more pages long decides, rounded up: 100 x 50 on 40 x 16 is 2.5 by 3.125, so
  // 4 pages by rows; 121 x 20 is 3.025 by 1.25, so 4 by columns. An empty picture, or an area
  // without width, still counts as one page.
  const struct {
    QSize Rendered, Area;
    int Pages;
  } cases[] = {
      {{0, 0}, {40, 16}, 1},     {{40, 16}, {40, 16}, 1}, {{41, 16}, {40, 16}, 2}, {{40, 17}, {40, 16}, 2},
      {{121, 20}, {40, 16}, 4},  // wider and taller, relatively wider: by columns
      {{50, 40}, {40, 16}, 3},   // relatively taller: by rows
      {{100, 50}, {40, 16}, 4},  // relatively taller, though wider: by rows
      {{100, 10}, {0, 16}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubtitlePageCount(c.Rendered, c.Area), c.Pages)
        << c.Rendered.width() << "x" << c.Rendered.height() << " in " << c.Area.width() << "x" << c.Area.height();
}

TEST(PictureStream, GifItemsSendEveryFrameFittedToTheArea) {
  // Frames twice the area's size in halves of colour, and one with a light background.
  auto halves = [](TColor left, TColor right, TColor back) {
    // At half size the margin of 2 dots becomes 1 and the change of colour at column 16 falls on
    // column 8, so no page dot mixes two colours: one dark dot, seven red, seven green, one dark.
    QImage img = test::Filled(32, 16, back);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 30; ++x) test::Set(img, x, y, x < 16 ? left : right);
    return img;
  };
  const std::vector<QImage> frames = {halves(clRed, clLime, clBlack), halves(clLime, clRed, clBlack),
                                      halves(clBlack, clBlack, clWhite)};
  IFreeNode program = ProgramNode();
  const test::TAttrs thresholds = {{dockey::Threshold, "187"}, {dockey::ThresholdG, "187"}};
  IFreeNode area = AreaNode(program, TAreaKind::akGif, 0, 0, 16, 8, test::GifBase64(frames), thresholds);
  auto item = LoadItem(area, ptGif, 2);
  const auto piece = cardside::ReadItemPiece(item->Memory());
  ASSERT_TRUE(piece.has_value());
  EXPECT_TRUE(piece->Gif);
  EXPECT_EQ(piece->Pages, 3);
  const auto pages = CardPages(*LoadItem(area, ptGif, 2), 2, false);
  ASSERT_EQ(pages.size(), 3u);
  const std::vector<std::string> redGreen = {"................", ".RRRRRRRGGGGGGG.", ".RRRRRRRGGGGGGG.",
                                             ".RRRRRRRGGGGGGG.", ".RRRRRRRGGGGGGG.", ".RRRRRRRGGGGGGG.",
                                             ".RRRRRRRGGGGGGG.", "................"};
  EXPECT_EQ(Rows(pages[0]), redGreen);
  // Dark artwork on a light background comes out light on dark.
  EXPECT_EQ(Rows(pages[2])[4], std::string(".??????????????."));
  test::SaveEnlarged(pages, QStringLiteral("gif_item_pages.png"));

  // A picture area shows the first frame of a GIF as a still picture.
  IFreeNode still = AreaNode(program, TAreaKind::akPicture, 16, 0, 16, 8, test::GifBase64(frames), thresholds);
  auto picture = LoadItem(still, ptPicture, 2);
  EXPECT_FALSE(cardside::ReadItemPiece(picture->Memory())->Gif);
  EXPECT_EQ(Rows(CardPages(*LoadItem(still, ptPicture, 2), 2, false).at(0)), redGreen);
}

// The card shows a GIF area's frames as the design screen shows them: reduced once with the area's
// thresholds. Reduced again, a pure colour lights more channels than the user saw.
TEST(PictureStream, GifFramesReachTheCardAsTheDesignScreenShowsThem) {
  const struct {
    const char* Name;
    int ScreenType;
    int R, G;
    QRgb Colour;
  } cases[] = {
      {"dark green under a high red threshold", 2, 120, 100, qRgb(0, 150, 0)},
      {"dark red under a low green threshold", 2, 10, 50, qRgb(100, 0, 0)},
      {"the screen's defaults", 2, 187, 187, qRgb(0, 200, 0)},
      {"single colour", 1, 60, 255, qRgb(90, 0, 0)},
  };
  // The design side takes the area's green threshold only on a screen with more than one plane,
  // and 255 for blue, just as the item keeps 255 for a plane the screen lacks. Otherwise the two
  // sides would be reduced under different limits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage frame = test::Filled(16, 8, clBlack);
    // A block of 12 x 4 dots with a dark border all round, which keeps the frame from being taken
    // for dark artwork on a light background.
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < 14; ++x) frame.setPixel(x, y, c.Colour);
    const QString stored = test::GifBase64({frame});
    IFreeNode area = AreaNode(ProgramNode(), TAreaKind::akGif, 0, 0, 16, 8, stored,
                              {{dockey::Threshold, QString::number(c.R)}, {dockey::ThresholdG, QString::number(c.G)}});
    // What the GIF page and the design screen show.
    const auto design =
        AreaGifFromBase64(stored, c.R, c.ScreenType > 1 ? c.G : 255, 255, QSize(16, 8), c.ScreenType);
    ASSERT_TRUE(design && design->Images().Count() == 1);
    QImage shown = AsRGB32(design->Images()[0]->Bitmap());
    ReduceToPlanes(shown, c.ScreenType);
    const auto pages = CardPages(*LoadItem(area, ptGif, c.ScreenType), c.ScreenType, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], shown) << Rows(pages[0])[3] << " / " << Rows(shown)[3];
  }
}

TEST(PictureStream, CoolWordsSendTheirGifFileOrOneBlackPage) {
  IFreeNode program = ProgramNode();
  IFreeNode area = AreaNode(program, TAreaKind::akAnimateWord, 0, 0, 16, 8, kSomeRichText);
  const QString id = area->GetAttribute(dockey::ID);
  // The file is found by the area's ID, not through the area's content, so the name must be made
  // from the ID this area was given.
  const QString file = AppFolders::DataPath(CoolWordGifName(id));
  // A file left over from an earlier run would turn the first half of the test into the GIF case.
  QFile::remove(file);

  auto missing = LoadItem(area, ptCoolWord, 1);
  const auto black = CardPages(*missing, 1, false);
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0], QImage(test::Filled(16, 8, clBlack)));
  // The item has already been sent to its end, but a frame without data still tells whether it is
  // a GIF.
  EXPECT_FALSE(cardside::ReadItemPiece(missing->Memory())->Gif);

  QDir().mkpath(QFileInfo(file).path());
  gif::TGIFImage animation;
  for (int i = 0; i < 4; ++i) {
    QImage frame = test::Filled(16, 8, clBlack);
    // The frames light columns 0, 4, 8 and 12 in turn, so a dot at column 12 of the fourth page
    // shows that the last frame also came last.
    test::Set(frame, 4 * i, 3, clRed);
    AddGifFrame(animation, frame, false, 30);
  }
  animation.SaveToFile(file);
  const auto pages = CardPages(*LoadItem(area, ptCoolWord, 1), 1, false);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(Rows(pages[3])[3], std::string("............R..."));
  EXPECT_TRUE(cardside::ReadItemPiece(LoadItem(area, ptCoolWord, 1)->Memory())->Gif);
  QFile::remove(file);
}

// Content that would overflow a field of the frame fails, naming the area, before any frame is built.
TEST(PictureStream, FieldsThatWouldWrapFailBeforeAnythingIsBuilt) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/picturestream.ini"));  // the Chinese texts
  const QString named = LangText(QStringLiteral("提示框/分区数据错误"));
  IFreeNode program = ProgramNode();

  // 256 is the first page count over the limit of 255. Loading still succeeds; the error comes
  // when the frame is to be built.
  std::vector<QImage> frames(256, test::Filled(8, 8, clBlack));
  IFreeNode gif = AreaNode(program, TAreaKind::akGif, 0, 0, 8, 8, test::GifBase64(frames));
  auto frames256 = LoadItem(gif, ptGif, 1);
  EXPECT_EQ(ErrorOf([&] { frames256->Memory(); }),
            named.arg(QStringLiteral("分区1"), LangText(QStringLiteral("提示框/页数超范围")).arg(256)));

  FakeRenderer renderer;
  // A single row of 256 area widths, so one page more than the frame can state; the same strip
  // with 255 pages passes below.
  renderer.Result = test::Filled(8 * 256, 8, clRed);
  IFreeNode subtitle = AreaNode(program, TAreaKind::akSubtitle, 8, 0, 8, 8, kSomeRichText);
  auto pages256 = LoadItem(subtitle, ptSubtitle, 1);
  EXPECT_EQ(ErrorOf([&] { pages256->CreateStream(); }),
            named.arg(QStringLiteral("分区2"), LangText(QStringLiteral("提示框/页数超范围")).arg(256)));
  renderer.Result = test::Filled(8 * 255, 8, clRed);
  EXPECT_EQ(ErrorOf([&] { LoadItem(subtitle, ptSubtitle, 1)->CreateStream(); }), QString());

  // 65536 pieces and one byte: the packet numbers would wrap.
  struct THugeItem : TProgramShowItemPicStream {
    void CreateStream() override {
      // 65535 full pieces and one byte more make 65536 pieces, one above the highest 16-bit
      // number. This item has loaded no area, so the message expected below names none.
      FStream = QByteArray(65535 * 1024 + 1, '\0');
      CalcPackCount();
    }
  } huge;
  EXPECT_EQ(ErrorOf([&] { huge.CreateStream(); }), LangText(QStringLiteral("提示框/包数超范围")).arg(65536));
}

TEST(PictureStream, BadInputFailsNamingTheArea) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/picturestream.ini"));  // the Chinese texts
  const QString named = LangText(QStringLiteral("提示框/分区数据错误"));
  const struct {
    const char* Name;
    TAreaKind Kind;
    TPicType Type;
    QString Content;
    test::TAttrs Attrs;
  } cases[] = {
      {"corrupt Base64", TAreaKind::akPicture, ptPicture, QStringLiteral("Qk0=*"), {}},
      {"a BMP that is none", TAreaKind::akPicture, ptPicture, QString::fromLatin1(QByteArray("BMxxxxxxxxxxxxxxxxx").toBase64()), {}},
      {"a GIF that is none", TAreaKind::akGif, ptGif, QString::fromLatin1(QByteArray("GIF89a\x01").toBase64()), {}},
      {"a border pattern that is no bit-plane stream", TAreaKind::akPicture, ptPicture, {},
       {{dockey::BorderStyle, "3"}, {dockey::BorderCustom, "01 00 10 00 04 FF"}}},
      {"subtitle content that is no packed document", TAreaKind::akSubtitle, ptSubtitle, QStringLiteral("AAAA"), {}},
      {"an effect that is no number", TAreaKind::akPicture, ptPicture, {}, {{dockey::AnimateStyle, "fast"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    IFreeNode program = ProgramNode();
    IFreeNode area = AreaNode(program, c.Kind, 0, 0, 16, 8, c.Content, c.Attrs);
    // The message with an empty detail is the prefix; the length check then demands that some
    // detail follows the area's name.
    const QString prefix = named.arg(QStringLiteral("分区1"), QString());
    const QString error = ErrorOf([&] { LoadItem(area, c.Type, 1); });
    EXPECT_TRUE(error.startsWith(prefix) && error.size() > prefix.size()) << error.toStdString();
  }
  // Packed data that is no rich-text document fails naming the area; the next area renders as usual.
  IFreeNode program = ProgramNode();
  // Packing succeeds here, so the failure has to come from the bytes inside. No fake renderer is
  // installed in this test, as it would accept them.
  IFreeNode subtitle =
      AreaNode(program, TAreaKind::akSubtitle, 0, 0, 16, 8, RVFToBase64(QByteArrayLiteral("\x01\x02 no document")));
  const QString error = ErrorOf([&] { LoadItem(subtitle, ptSubtitle, 1); });
  EXPECT_TRUE(error.startsWith(named.arg(QStringLiteral("分区1"), QString())) &&
              error.size() > named.arg(QStringLiteral("分区1"), QString()).size())
      << error.toStdString();
  // An empty one sends a black page.
  IFreeNode empty = AreaNode(program, TAreaKind::akSubtitle, 16, 0, 16, 8);
  EXPECT_EQ(CardPages(*LoadItem(empty, ptSubtitle, 1), 1, false).at(0), QImage(test::Filled(16, 8, clBlack)));
}
