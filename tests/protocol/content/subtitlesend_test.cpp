// Stored subtitle texts rendered into LED pages, sent as subtitle items through the connection manager
// to the simulated dual-colour card and read back there dot for dot.
#include <gtest/gtest.h>

#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/richtextbase64.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "protocol/content/picturestream.h"
#include "protocol/content/programstream.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using test::AreaNode;
using test::ErrorOf;
using test::ProgramNode;

namespace {

constexpr int kDualColour = 2;

// The stored texts of the LED-road screen file, by area name.
std::vector<std::pair<QString, QString>> StoredSubtitles() {
  // The document's first child is the program and its children are the areas, each of which needs
  // a Content node. Document order is kept, so a text's index here is also the index of the area
  // built from it below.
  IFreeNode root = LoadScreenDocument(test::DataPath(QStringLiteral("screendoc/ledroad.xml")));
  std::vector<std::pair<QString, QString>> texts;
  IFreeNode program = root->ChildNodes(0);
  for (int i = 0; i < program->ChildCount(); ++i) {
    IFreeNode area = program->ChildNodes(i);
    texts.emplace_back(area->GetAttribute(dockey::Name), area->SelectSingleNode(dockey::Content)->Text());
  }
  return texts;
}

// A dual-colour card shows red and green only.
QImage RedAndGreen(QImage page) {
  // Clears the lowest byte of each ARGB pixel, which is blue: white FFFFFFFF becomes yellow
  // FFFFFF00. The page is passed by value, so the caller's image stays as it was.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, page.pixel(x, y) & 0xFFFFFF00u);
  return page;
}

}  // namespace

// The fixture supplies sim and mgr, already joined over the channel given as the test parameter.
class SubtitleSend : public test::OnSimChannel {};

TEST_P(SubtitleSend, RenderedPagesReachTheCardDotForDot) {
  const auto subtitles = StoredSubtitles();
  ASSERT_EQ(subtitles.size(), 3u);
  // Both sizes hold 2048 dots but differ in shape, so line breaks and page cuts are tried at two
  // widths and two heights.
  for (const QSize& size : {QSize(64, 32), QSize(128, 16)}) {
    SCOPED_TRACE(size.width());
    // Drops the frames of the previous size; the checks below rely on index 0 being this round's
    // program frame.
    sim.ClearReceived();
    IFreeNode program = ProgramNode();
    std::vector<IFreeNode> areas;
    std::vector<std::vector<QImage>> expected;
    int x = 0;
    for (const auto& [name, stored] : subtitles) {
      areas.push_back(AreaNode(program, TAreaKind::akSubtitle, x, 0, size.width(), size.height(), stored));
      x += size.width();
      TRichTextRenderArgs args;
      args.Width = size.width();
      args.Height = size.height();
      // The expected pages come from rendering the text directly, apart from the stream. The
      // result is one tall image, cut at multiples of the area height: 96 rows at height 32 would
      // give pages from rows 0, 32 and 64.
      const QImage rendered = RenderRichTextBase64(stored, args);
      std::vector<QImage> pages;
      for (int top = 0; top < rendered.height(); top += size.height())
        pages.push_back(RedAndGreen(rendered.copy(0, top, size.width(), size.height())));
      expected.push_back(pages);
    }
    TProgramStream head;
    head.Init(kDualColour, 0, 5);
    head.LoadFromXML(program);
    // Kept outside the lambda because Compress() of each item is needed again when the card's
    // content is decoded.
    std::vector<std::unique_ptr<TPictureStream>> items;
    EXPECT_EQ(ErrorOf([&] {
                mgr.SendStream(&head);
                for (size_t i = 0; i < areas.size(); ++i) {
                  auto item = std::make_unique<TPictureStream>();
                  // Blocks are numbered from 1, so area index 0 is block 1. The program number 5
                  // matches the one in head.
                  item->Init(kDualColour, 0, 5, int(i) + 1);
                  item->SetBoundRect(test::AreaRectOf(areas[i]));
                  item->SetPicType(ptSubtitle);
                  item->LoadFromXML(areas[i]);
                  EXPECT_TRUE(SendContentPieces(mgr, *item));
                  items.push_back(std::move(item));
                }
              }),
              QString());

    const auto programFrame = cardside::ReadProgramFrame(sim.Received()[0].Frame);
    ASSERT_TRUE(programFrame.has_value());
    ASSERT_EQ(programFrame->Areas.size(), 3u);
    std::map<int, std::vector<cardside::ItemPiece>> byBlock;
    // Frame 0 was the program. An item may arrive in several pieces, so they are gathered by block
    // in order of arrival and joined before decoding.
    for (qsizetype i = 1; i < sim.Received().size(); ++i) {
      EXPECT_TRUE(sim.Received()[i].ChecksumOK);
      const auto piece = cardside::ReadItemPiece(sim.Received()[i].Frame);
      ASSERT_TRUE(piece.has_value());
      byBlock[piece->Block].push_back(*piece);
    }
    ASSERT_EQ(byBlock.size(), 3u);
    for (int block = 1; block <= 3; ++block) {
      SCOPED_TRACE(subtitles[size_t(block - 1)].first.toStdString());
      const auto& pieces = byBlock[block];
      const auto content = cardside::JoinPieces(pieces);
      ASSERT_TRUE(content.has_value());
      // The pieces alone are not enough to decode the dots: the area's size comes from the program
      // frame, the page count from the first piece, and colour type and compression from the
      // sending side.
      const auto pages = cardside::ReadDotPages(*content, programFrame->Areas[size_t(block - 1)], pieces[0].Pages,
                                                kDualColour, items[size_t(block - 1)]->Compress());
      ASSERT_TRUE(pages.has_value());
      const auto& want = expected[size_t(block - 1)];
      // Has to stop the test on a mismatch, since want[i] below is indexed by the received page
      // count.
      ASSERT_EQ(pages->size(), want.size());
      std::vector<QImage> got;
      for (size_t i = 0; i < pages->size(); ++i) {
        got.push_back(test::DotsToImage((*pages)[i]));
        EXPECT_EQ(got.back(), want[i]) << "page " << i;
      }
      test::SaveEnlarged(got, QStringLiteral("card_subtitle%1_%2x%3.png").arg(block).arg(size.width()).arg(size.height()));
    }
  }
}

// Runs the suite once per channel. The lambda supplies the test name's suffix, which must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Channels, SubtitleSend, ::testing::Values(ctByCOMM, ctByTCP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });

// Bad stored content fails with the area's name before anything of the area goes out; the document
// stays as it was and the next area is sent as usual.
TEST(SubtitleSendBadInput, FailsNamingTheAreaAndSendsNothingOfIt) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/subtitlesend.ini"));  // the Chinese texts
  TCardSim sim;
  TLEDScreenMgr mgr;
  test::OpenOnSim(mgr, sim, ctByTCP);
  const QString good = StoredSubtitles().at(2).second;
  const QString named = LangText(QStringLiteral("提示框/分区数据错误"));
  // The cases break at successive layers: a character outside the Base64 alphabet, valid Base64
  // around bad packed data, proper packing around bytes that are no document, and a picture with
  // only a bitmap's first two letters. The explicit length 13 keeps the zero bytes, which would
  // otherwise end the string.
  const struct {
    const char* Name;
    TAreaKind Kind;
    TPicType Type;
    QString Content;
  } cases[] = {
      {"corrupt Base64", TAreaKind::akSubtitle, ptSubtitle, QStringLiteral("Qk0=*")},
      {"packed data that does not unpack", TAreaKind::akSubtitle, ptSubtitle,
       QString::fromLatin1(QByteArray("\x10\x00\x00\x00 not zlib", 13).toBase64())},
      {"a document that is no RVF", TAreaKind::akSubtitle, ptSubtitle, RVFToBase64(QByteArrayLiteral("\x01\x02 no"))},
      {"an unreadable picture", TAreaKind::akPicture, ptPicture,
       QString::fromLatin1(QByteArray("BMxxxxxxxxxxxxxxxxx").toBase64())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    IFreeNode program = ProgramNode();
    IFreeNode bad = AreaNode(program, c.Kind, 0, 0, 64, 32, c.Content);
    IFreeNode next = AreaNode(program, TAreaKind::akSubtitle, 64, 0, 64, 32, good);
    const QString before = program->XML();
    // Without this, the good item sent in the previous round would still be listed and the isEmpty
    // check below would fail.
    sim.ClearReceived();
    // Covers loading and sending together, so the error may come from either step; the empty
    // receive list then shows that it came before the first frame.
    const QString error = ErrorOf([&] {
      TPictureStream item;
      item.Init(kDualColour, 0, 5, 1);
      item.SetBoundRect(test::AreaRectOf(bad));
      item.SetPicType(c.Type);
      item.LoadFromXML(bad);
      SendContentPieces(mgr, item);
    });
    const QString prefix = named.arg(bad->GetAttribute(dockey::Name), QString());
    EXPECT_TRUE(error.startsWith(prefix) && error.size() > prefix.size()) << error.toStdString();
    if (std::string(c.Name) == "a document that is no RVF") {
      // This case also pins the reason, as the second slot of the message; the others only need
      // some text there.
      EXPECT_EQ(error, named.arg(bad->GetAttribute(dockey::Name), LangText(QStringLiteral("提示框/富文本无法读取"))));
    }
    EXPECT_TRUE(sim.Received().isEmpty());
    EXPECT_EQ(program->XML(), before) << "the document is unchanged";

    // Uses the same manager after the failure, which shows that a bad item leaves the connection
    // usable.
    TPictureStream item;
    item.Init(kDualColour, 0, 5, 2);
    item.SetBoundRect(test::AreaRectOf(next));
    item.SetPicType(ptSubtitle);
    EXPECT_EQ(ErrorOf([&] {
                item.LoadFromXML(next);
                EXPECT_TRUE(SendContentPieces(mgr, item));
              }),
              QString());
    // No program frame is sent in this test, so the received frames are exactly the pieces of this
    // item.
    EXPECT_EQ(sim.Received().size(), item.PackCount());
  }
}
