/*
 * Checks how a layout block is stored and read back in binary and hexadecimal text, and how a
 * bounded thumbnail cache chooses what to drop. Saved and Loaded work on memory buffers, and
 * Loaded fills a new object, so a value survives only through the bytes. Damaged blocks are
 * expected to throw.
 */
#include "richtext/document/rvlayout.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

QByteArray Saved(const TRVLayoutInfo& l, bool includeSize, bool onlyPageInfo) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  l.SaveToStream(b, includeSize, onlyPageInfo);
  return b.data();
}

TRVLayoutInfo Loaded(const QByteArray& bytes, bool includeSize) {
  QByteArray copy = bytes;
  QBuffer b(&copy);
  b.open(QIODevice::ReadOnly);
  TRVLayoutInfo l;
  l.LoadFromStream(b, includeSize);
  return l;
}

}  // namespace

TEST(RVLayoutInfo, BlockBytes) {
  TRVLayoutInfo def;
  EXPECT_EQ(def.FirstMarkerListNo, -1);
  // 37 bytes are a 4-byte size, an 8-byte header and 25 bytes of payload. The size, 0x21 or 33,
  // does not count itself; the header is kind 0 and length 0x19, or 25.
  const QByteArray full = Saved(def, true, false);
  ASSERT_EQ(full.size(), 37);
  EXPECT_EQ(tavrino::test::ToHex(full.first(12)), "21 00 00 00 00 00 00 00 19 00 00 00");

  TRVLayoutInfo page;
  page.FirstParaAborted = 1;
  // Kind 1 holds just the page part, 16 bytes in four integers; the FF bytes are the default
  // FirstMarkerListNo, -1.
  EXPECT_EQ(tavrino::test::ToHex(Saved(page, false, true)),
            "01 00 00 00 10 00 00 00 01 00 00 00 00 00 00 00 FF FF FF FF 00 00 00 00");
  // A page field that is set makes the full block carry both parts: 25 + 16 = 41.
  EXPECT_EQ(Saved(page, true, false).size(), 4 + 8 + 41);
}

TEST(RVLayoutInfo, RoundTripsInBinaryAndText) {
  TRVLayoutInfo l;
  l.LeftMargin = 5;
  l.RightMargin = -6;
  l.TopMargin = 70000;
  l.BottomMargin = 8;
  l.MinTextWidth = 100;
  l.MaxTextWidth = 2000;
  l.BiDiMode = rvbdRightToLeft;
  l.LastParaAborted = 1;
  l.FirstMarkerListNo = 3;
  l.FirstMarkerLevel = 2;
  for (bool size : {false, true}) {
    const TRVLayoutInfo back = Loaded(Saved(l, size, false), size);
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.LeftMargin, 5);
    EXPECT_EQ(back.RightMargin, -6);
    EXPECT_EQ(back.TopMargin, 70000);
    EXPECT_EQ(back.MaxTextWidth, 2000);
    EXPECT_EQ(back.BiDiMode, rvbdRightToLeft);
    EXPECT_EQ(back.LastParaAborted, 1);
    EXPECT_EQ(back.FirstMarkerListNo, 3);
    EXPECT_EQ(back.FirstMarkerLevel, 2);
  }
  QBuffer text;
  text.open(QIODevice::WriteOnly);
  l.SaveTextToStream(text, false);
  EXPECT_TRUE(text.data().endsWith("\r\n"));
  EXPECT_TRUE(text.data().startsWith("0000000029000000050000"));
  TRVLayoutInfo fromText;
  // The CR LF is cut off first, and lower-case digits must read as well.
  fromText.LoadText(text.data().chopped(2).toLower());
  EXPECT_EQ(fromText.TopMargin, 70000);
  EXPECT_EQ(fromText.FirstMarkerLevel, 2);

  // A page-only block keeps what the layout had.
  TRVLayoutInfo page;
  page.LeftMargin = 9;
  page.LoadBinary(Saved(l, false, true));
  EXPECT_EQ(page.LeftMargin, 9);
  EXPECT_EQ(page.LastParaAborted, 1);
}

TEST(RVLayoutInfo, ShortOrOverlongBlocksFailCleanly) {
  // Builds a block whose stated length need not match its payload. Going through uint32_t stores a
  // negative length byte by byte, lowest first.
  auto block = [](int32_t kind, int32_t length, int payload) {
    QByteArray b = tavrino::test::FromHex("00 00 00 00 00 00 00 00");
    b[0] = char(kind);
    for (int i = 0; i < 4; ++i) b[4 + i] = char(uint32_t(length) >> (8 * i));
    return b + QByteArray(payload, '\x01');
  };
  // 20 bytes cannot hold the 25 of the margins: a format error, unlike the stream errors for cut
  // data below.
  EXPECT_THROW(Loaded(block(0, 20, 20), false), EDaruZadeError);
  try {
    Loaded(block(0, 20, 20), false);
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), "Invalid RVF format");
  }
  // 30 bytes: 25 read, 5 skipped, nothing left behind.
  QByteArray thirty = block(0, 30, 30) + "Z";
  QBuffer b(&thirty);
  b.open(QIODevice::ReadOnly);
  TRVLayoutInfo l;
  l.LoadFromStream(b, false);
  EXPECT_EQ(l.LeftMargin, 0x01010101);
  EXPECT_EQ(b.read(1), "Z");

  struct Case {
    const char* name;
    QByteArray bytes;
  } bad[] = {
      {"cut inside the margins", block(0, 25, 10)},
      {"length beyond the bytes", block(1, 1000, 4)},
      {"negative length", block(1, -8, 0)},
      {"cut in the header", QByteArray("\x00\x00", 2)},
  };
  for (const auto& c : bad) EXPECT_THROW(Loaded(c.bytes, false), EStreamError) << c.name;
  TRVLayoutInfo t;
  EXPECT_THROW(t.LoadText("0000000019000000zz"), EStreamError);
}

namespace {
// Records the call and deletes nothing, since the owners are locals of the test.
struct Owner : TRVThumbnailOwner {
  explicit Owner(std::vector<Owner*>* freed) : Freed(freed) {}
  void FreeThumbnail() override { Freed->push_back(this); }
  std::vector<Owner*>* Freed;
};
}  // namespace

TEST(RVThumbnailCache, KeepsOrderOfUseAndFreesTheLastOneWhenFull) {
  std::vector<Owner*> freed;
  Owner a(&freed), b(&freed), c(&freed);
  TRVThumbnailCache cache;
  EXPECT_EQ(cache.MaxCount, 20);
  cache.MaxCount = 2;
  cache.AddThumbnail(&a);
  cache.AddThumbnail(&b);
  // Adding a thumbnail again moves it to the end, turning a, b into b, a.
  cache.AddThumbnail(&a);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache[0], &b);
  EXPECT_EQ(cache[1], &a);
  EXPECT_TRUE(freed.empty());
  // The full cache gives up its last entry, a, and not the least recently used b.
  cache.AddThumbnail(&c);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache[0], &b);
  EXPECT_EQ(cache[1], &c);
  EXPECT_EQ(freed, std::vector<Owner*>{&a});
  cache.RemoveThumbnail(&b);
  // a has already gone, so this changes nothing. Removal does not call FreeThumbnail either: freed
  // still has one entry.
  cache.RemoveThumbnail(&a);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(freed.size(), 1u);

  TRVThumbnailCache off;
  off.MaxCount = -1;
  off.AddThumbnail(&a);
  EXPECT_EQ(off.Count(), 0);
}
