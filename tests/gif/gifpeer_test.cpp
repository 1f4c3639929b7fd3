// Our encoders and decoder against giflib: each reads what the other writes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <random>

#include "gif/gifimage.h"
#include "gifcodec.h"
#include "giflibpeer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

// Runs, gradients and noise, so that both short and long strings occur.
std::vector<uint8_t> Pattern(int width, int height, int colors, unsigned seed) {
  // The fixed seed gives the same pixels on every run, so a failing case can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v;
      // Rows come in bands of seven, and the seed decides which kind comes first. With seed 0,
      // rows 0 to 6 hold runs of five equal pixels, rows 7 to 13 noise and rows 14 to 20 the
      // product pattern. Every value stays below colors, so it is a valid index.
      switch ((y / 7 + seed) % 3) {
        case 0: v = (x / 5 + y) % colors; break;
        case 1: v = int(rng() % colors); break;
        default: v = (x * y / 13) % colors; break;
      }
      pixels[size_t(y) * width + x] = uint8_t(v);
    }
  return pixels;
}

// The green part 255 - i differs for every entry up to 256, so no two colours are equal. The other
// parts wrap at 256: entry 7 is 3, 248, 77, where 3 is 7 * 37 = 259 less 256.
std::vector<uint8_t> TestPalette(int colors) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < colors; ++i) rgb.insert(rgb.end(), {uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11)});
  return rgb;
}

QByteArray Save(TGIFImage& image) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.SaveToStream(out);
  return bytes;
}

// Takes the bytes by value because QBuffer needs an array it may change. The warning handler stays
// on the image after the call, so a list passed in must last as long as the image can still warn.
// Errors come out as exceptions, not through the list.
void Load(TGIFImage& image, QByteArray bytes, QStringList* warnings = nullptr) {
  image.OnWarning = [warnings](TPersistent*, TGIFSeverity, const QString& m) {
    if (warnings) *warnings << m;
  };
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  image.LoadFromStream(in);
}

// A frame of the given pixels, with a local table of `colors` entries.
class TestFrame : public TGIFSubImage {
 public:
  // The pixels are table indices in display order, also for an interlaced frame. They must number
  // exactly width * height, as the copy at the end does not check.
  TestFrame(TGIFImage* image, int left, int top, int width, int height, int colors, const std::vector<uint8_t>& pixels,
            bool interlaced)
      : TGIFSubImage(image) {
    SetDescriptorBounds(left, top, width, height);
    SetInterlaced(interlaced);
    const std::vector<uint8_t> rgb = TestPalette(colors);
    for (int i = 0; i < colors; ++i) ColorMap().Add(TGIFColorMap::RGB2Color({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}));
    // Comes after the bounds are set, since the size of the buffer follows from them.
    AllocateData();
    std::copy(pixels.begin(), pixels.end(), Data());
  }
};

// One picture to encode. Colors is both the size of the local table and the limit for the pixel
// values.
struct EncodeCase {
  const char* Name;
  int Width, Height, Colors;
  bool Interlaced;
  TGIFCompression Compression;
};

class EncodeForGiflib : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeForGiflib, GiflibReadsOurPixels) {
  const EncodeCase& c = GetParam();
  TGIFImage image;
  image.SetCompression(c.Compression);
  // The seed depends on the size, so pictures of different sizes also begin with different bands.
  const std::vector<uint8_t> pixels = Pattern(c.Width, c.Height, c.Colors, c.Width * 31 + c.Height);
  image.Add(std::make_unique<TestFrame>(&image, 0, 0, c.Width, c.Height, c.Colors, pixels, c.Interlaced));
  image.SetWidth(c.Width);
  image.SetHeight(c.Height);
  const peer::Gif decoded = peer::Decode(Save(image));
  ASSERT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
  ASSERT_EQ(decoded.Frames.size(), 1u);
  // Checked by itself because giflib returns interlaced rows in display order, so equal pixels
  // alone would not show that the flag was written.
  EXPECT_EQ(decoded.Frames[0].Interlaced, c.Interlaced);
  EXPECT_EQ(decoded.Frames[0].Pixels, pixels);

  // The same picture also has to come back through our own decoder, so a fault can be traced to
  // one side.
  TGIFImage back;
  Load(back, Save(image));
  ASSERT_EQ(back.Images().Count(), 1);
  EXPECT_EQ(std::vector<uint8_t>(back.Images()[0]->Data(), back.Images()[0]->Data() + back.Images()[0]->DataSize()),
            pixels);
}

// The table sizes are powers of two from 2 to 256, with interlaced and plain frames for both
// compressions. The names become part of the test names, so gtest allows only letters, digits and
// underscores in them, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    Frames, EncodeForGiflib,
    ::testing::Values(EncodeCase{"OnePixelTwoColours", 1, 1, 2, false, gcLZW},
                    EncodeCase{"Mono", 61, 17, 2, false, gcLZW}, EncodeCase{"Bits3", 40, 40, 8, false, gcLZW},
                    EncodeCase{"Bits4Interlaced", 33, 29, 16, true, gcLZW},
                    EncodeCase{"Bits5", 100, 50, 32, false, gcLZW}, EncodeCase{"Bits6", 64, 64, 64, false, gcLZW},
                    EncodeCase{"Bits7Interlaced", 90, 45, 128, true, gcLZW},
                    EncodeCase{"Bits8LargeNoise", 300, 200, 256, false, gcLZW},
                    EncodeCase{"Bits8Interlaced", 257, 131, 256, true, gcLZW},
                    EncodeCase{"RleMono", 61, 17, 2, false, gcRLE}, EncodeCase{"RleBits3", 40, 40, 8, false, gcRLE},
                    EncodeCase{"RleBits4", 200, 100, 16, false, gcRLE},
                    EncodeCase{"RleBits8Interlaced", 120, 77, 256, true, gcRLE},
                    EncodeCase{"RleBits8Large", 400, 300, 256, false, gcRLE}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.Name); });

TEST(EncodeForGiflib, SingleColourRunsWithRle) {
  for (int colors : {2, 16, 256}) {
    TGIFImage image;
    image.SetCompression(gcRLE);
    // One run of 500 * 300 = 150000 equal pixels, the extreme case for run coding. The index is
    // the highest of the table: 1, 15 and 255.
    const std::vector<uint8_t> pixels(size_t(500) * 300, uint8_t(colors - 1));
    image.Add(std::make_unique<TestFrame>(&image, 0, 0, 500, 300, colors, pixels, false));
    const QByteArray bytes = Save(image);
    const peer::Gif decoded = peer::Decode(bytes);
    ASSERT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
    EXPECT_EQ(decoded.Frames[0].Pixels, pixels) << colors;
  }
}

// Transparent and Loops use -1 for "none", as peer::Gif does. A Loops of 0 is a loop block that
// holds 0.
struct DecodeCase {
  const char* Name;
  int Colors;
  bool Interlaced;
  int Frames;
  int Transparent;
  int Loops;
};

class DecodeFromGiflib : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFromGiflib, WeReadGiflibFiles) {
  const DecodeCase& c = GetParam();
  peer::Gif gif;
  gif.Width = 70;
  gif.Height = 45;
  gif.GlobalColors = TestPalette(c.Colors);
  gif.Loops = c.Loops;
  for (int i = 0; i < c.Frames; ++i) {
    peer::Frame f;
    // Frame i starts at (3i, 2i) and is 70 - 4i by 45 - 3i, so its right edge is at 70 - i and its
    // lower edge at 45 - i. Frame 4 is 54 x 33 at (12, 8). All of them differ in place and size
    // and stay inside the screen.
    f.Left = i * 3;
    f.Top = i * 2;
    f.Width = 70 - i * 3 - i;
    f.Height = 45 - i * 2 - i;
    f.Interlaced = c.Interlaced;
    f.Pixels = Pattern(f.Width, f.Height, c.Colors, unsigned(i + c.Colors));
    f.TransparentIndex = c.Transparent;
    // Never 0, so Encode writes a control block for every frame, which the check on gce below
    // relies on.
    f.Delay = 10 * (i + 1);
    f.Disposal = i % 3;
    // Odd frames have a local table and even ones use the global table, so a change in both
    // directions is covered from three frames on.
    if (i % 2 == 1) f.LocalColors = TestPalette(c.Colors);
    gif.Frames.push_back(f);
  }
  const QByteArray bytes = peer::Encode(gif);
  ASSERT_FALSE(bytes.isEmpty());

  TGIFImage image;
  QStringList warnings;
  Load(image, bytes, &warnings);
  // The file is valid, so even a mild warning counts as a failure.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
  EXPECT_EQ(image.Width(), 70);
  EXPECT_EQ(image.Height(), 45);
  // A table in the file has a power of two entries; the counts used here are powers of two
  // already.
  EXPECT_EQ(image.GlobalColorMap().Count(), 1 << BitsForColorCount(c.Colors));
  ASSERT_EQ(image.Images().Count(), c.Frames);
  for (int i = 0; i < c.Frames; ++i) {
    SCOPED_TRACE(i);
    TGIFSubImage* frame = image.Images()[i];
    const peer::Frame& expected = gif.Frames[i];
    EXPECT_EQ(frame->BoundsRect(), QRect(expected.Left, expected.Top, expected.Width, expected.Height));
    EXPECT_EQ(frame->Interlaced(), c.Interlaced);
    // The local table must be there for odd frames only; colours from the global table must not
    // turn up as a local one.
    EXPECT_EQ(frame->ColorMap().Count() > 0, !expected.LocalColors.empty());
    EXPECT_EQ(std::vector<uint8_t>(frame->Data(), frame->Data() + frame->DataSize()), expected.Pixels);
    TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
    ASSERT_NE(gce, nullptr);
    EXPECT_EQ(gce->Delay(), expected.Delay);
    EXPECT_EQ(int(gce->Disposal()), expected.Disposal);
    EXPECT_EQ(frame->Transparent(), c.Transparent >= 0);
    if (c.Transparent >= 0) {
      EXPECT_EQ(gce->TransparentColorIndex(), c.Transparent);
    }
  }
  TGIFSubImage* first = image.Images()[0];
  TGIFAppExtNSLoop* loop = nullptr;
  // Looks at the first frame only, because Encode puts the loop block there.
  for (int e = 0; e < first->Extensions().Count(); ++e)
    if (auto* l = dynamic_cast<TGIFAppExtNSLoop*>(first->Extensions()[e])) loop = l;
  EXPECT_EQ(loop != nullptr, c.Loops >= 0);
  if (loop) {
    EXPECT_EQ(loop->Loops(), c.Loops);
  }

  // What we write back, giflib reads as the same animation.
  const peer::Gif again = peer::Decode(Save(image));
  ASSERT_TRUE(again.Error.isEmpty()) << again.Error.toStdString();
  ASSERT_EQ(again.Frames.size(), gif.Frames.size());
  for (size_t i = 0; i < gif.Frames.size(); ++i) {
    EXPECT_EQ(again.Frames[i].Pixels, gif.Frames[i].Pixels);
    // Saving must keep the index itself, including -1 for frames without transparency.
    EXPECT_EQ(again.Frames[i].TransparentIndex, gif.Frames[i].TransparentIndex);
  }
  EXPECT_EQ(again.Loops, c.Loops);
}

// The transparent index is tried at 0, in the middle and at the last entry, such as 31 of 32. The
// loop counts run from none and 0 up to 65535, the largest that two bytes hold.
INSTANTIATE_TEST_SUITE_P(Files, DecodeFromGiflib,
                         ::testing::Values(DecodeCase{"Bits1", 2, false, 1, -1, -1},
                                         DecodeCase{"Bits2Interlaced", 4, true, 2, 3, 0},
                                         DecodeCase{"Bits3", 8, false, 3, 0, 5},
                                         DecodeCase{"Bits4Interlaced", 16, true, 1, 7, -1},
                                         DecodeCase{"Bits5", 32, false, 4, 31, 65535},
                                         DecodeCase{"Bits6Interlaced", 64, true, 3, -1, 2},
                                         DecodeCase{"Bits7", 128, false, 2, 100, 0},
                                         DecodeCase{"Bits8Interlaced", 256, true, 5, 255, 1}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// Files written by another encoder (gifsicle: interlaced, optimised, loops, transparency).
TEST(DecodeFromGiflib, SeedFilesDecodeLikeGiflib) {
  const QDir dir(test::DataPath(QStringLiteral("gif/seeds")));
  const QStringList files = dir.entryList({QStringLiteral("*.gif")}, QDir::Files);
  // An absent or emptied folder would leave the loop below nothing to do, and the test would pass
  // without testing.
  ASSERT_GE(files.size(), 4);
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const peer::Gif expected = peer::Decode(bytes);
    ASSERT_TRUE(expected.Error.isEmpty());
    TGIFImage image;
    QStringList warnings;
    Load(image, bytes, &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
    ASSERT_EQ(image.Images().Count(), int(expected.Frames.size()));
    for (int i = 0; i < image.Images().Count(); ++i) {
      TGIFSubImage* frame = image.Images()[i];
      EXPECT_EQ(std::vector<uint8_t>(frame->Data(), frame->Data() + frame->DataSize()), expected.Frames[i].Pixels);
      // giflib's answer is the measure: a frame counts as transparent when its control block names
      // an index.
      EXPECT_EQ(frame->Transparent(), expected.Frames[i].TransparentIndex >= 0);
    }
  }
}

}  // namespace

namespace {

// Damaged files the fuzzer found: whatever we load saves as a file that we load back to the same bytes
// and that giflib reads as the same frames.
TEST(EncodeForGiflib, DamagedFilesSaveAsValidFiles) {
  const QDir dir(test::DataPath(QStringLiteral("fuzz/gif")));
  int checked = 0;
  for (const QString& name : dir.entryList(QDir::Files)) {
    SCOPED_TRACE(name.toStdString());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Other entries of this folder have no GIF header and are not meant for the image loader.
    if (!bytes.startsWith("GIF")) continue;  // image data for the bare decoder
    TGIFImage image;
    // Files we refuse to load are passed over; the promise covers only those that load.
    if (!gifcodec::ErrorOf([&] { Load(image, bytes); }).isEmpty()) continue;
    const QByteArray saved = Save(image);
    TGIFImage reloaded;
    ASSERT_EQ(gifcodec::ErrorOf([&] { Load(reloaded, saved); }), QString());
    // Compares the second saving with the first, not with the damaged input: one round of saving
    // has to reach a form that no longer changes.
    EXPECT_EQ(Save(reloaded), saved);

    std::vector<std::vector<uint8_t>> ours;
    for (int i = 0; i < reloaded.Images().Count(); ++i) {
      const TGIFSubImage* frame = reloaded.Images()[i];
      // Frames without pixels are left out, so that the rest matches giflib's list by position.
      if (!frame->Empty()) ours.emplace_back(frame->Data(), frame->Data() + frame->DataSize());
    }
    if (ours.empty()) continue;  // giflib refuses a file without pictures
    const peer::Gif theirs = peer::Decode(saved);
    ASSERT_TRUE(theirs.Error.isEmpty()) << theirs.Error.toStdString();
    ASSERT_EQ(theirs.Frames.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(theirs.Frames[i].Pixels, ours[i]);
    ++checked;
  }
  // Every file could be passed over by the conditions above, so at least one must have gone all
  // the way.
  EXPECT_GE(checked, 1);
}

// Sorting a colour table by use moves the transparent index with its colour; an index past the table, as files
// often hold it, or one the sort left past the shortened table, must go on marking no pixel (giflib reads what
// a viewer would show see-through).
TEST(EncodeForGiflib, SortedTablesKeepTheSeeThroughPixels) {
  // Local chooses where the table goes. The table has four entries, so the index 9 lies outside it
  // and marks no pixel.
  struct Case {
    const char* Name;
    bool Local;
    int Transparent;
  };
  const Case cases[] = {
      {"GlobalIndexPastTheTable", false, 9},
      {"LocalIndexPastTheTable", true, 9},
      {"UnusedIndexInTheTable", true, 1},
      {"UsedIndex", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Four colours, the last the most used: sorting puts it at 0.
    const std::vector<uint8_t> rgb = {10, 20, 30, 200, 0, 0, 0, 200, 0, 0, 0, 200};
    peer::Gif in;
    in.Width = 6;
    in.Height = 2;
    if (!c.Local) in.GlobalColors = rgb;
    peer::Frame frame;
    frame.Width = 6;
    frame.Height = 2;
    if (c.Local) frame.LocalColors = rgb;
    // Index 3 occurs 8 times, index 2 three times, index 0 once and index 1 not at all. Sorting by
    // use therefore moves 3 to 0 and 2 to 1. If the unused transparent index 1 simply stayed, it
    // would make the three pixels of the former colour 2 see-through.
    frame.Pixels = {3, 3, 3, 3, 3, 2, 3, 3, 2, 2, 0, 3};
    frame.TransparentIndex = c.Transparent;
    in.Frames.push_back(frame);
    // Compares which pixels are see-through rather than the index, as sorting gives the colours
    // new numbers. For the transparent index 3 that is 8 pixels, for the other cases none.
    auto seeThrough = [](const peer::Frame& f) {
      std::vector<bool> clear;
      for (uint8_t p : f.Pixels) clear.push_back(p == f.TransparentIndex);
      return clear;
    };

    TGIFImage image;
    Load(image, peer::Encode(in));
    // The second round starts from a table already sorted and shortened, so a transparent index
    // left past its end has to come through the sorting again.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      image.Optimize(TGIFOptimizeOptions{ooColorMap}, TColorReduction::rmNone, TDitherMode::dmNearest, 0);
      const peer::Gif out = peer::Decode(Save(image));
      ASSERT_TRUE(out.Error.isEmpty()) << out.Error.toStdString();
      ASSERT_EQ(out.Frames.size(), 1u);
      EXPECT_EQ(seeThrough(out.Frames[0]), seeThrough(frame));
    }
  }
}

}  // namespace
