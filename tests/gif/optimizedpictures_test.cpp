// An optimised animation shows the same picture at every moment as the original, judged by giflib's
// decoding composed by the rules of the format, and gifsicle reads it.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <functional>
#include <string>

#include "gifcodec.h"
#include "giflibpeer.h"
#include "sampleanimations.h"
#include "testsupport.h"

namespace tavrino::gif {
namespace {

struct Moment {
  QImage Picture;
  int Delay;
};

// What is on the screen and for how long; a picture shown for no time is passed over and a picture that
// stays on through several frames is one moment.
std::vector<Moment> Timeline(const QByteArray& bytes) {
  const peer::Gif gif = peer::Decode(bytes);
  EXPECT_EQ(gif.Error, QString());
  const std::vector<QImage> screens = peer::Compose(gif, qRgba(0, 0, 0, 0));
  std::vector<Moment> moments;
  for (size_t i = 0; i < screens.size(); ++i) {
    const int delay = gif.Frames[i].Delay;
    if (delay == 0 && i + 1 < screens.size()) continue;
    if (!moments.empty() && moments.back().Picture == screens[i])
      moments.back().Delay += delay;
    else
      moments.push_back({screens[i], delay});
  }
  return moments;
}

int DistinctColours(const std::vector<Moment>& moments) {
  QSet<QRgb> colours;
  for (const Moment& m : moments)
    for (int y = 0; y < m.Picture.height(); ++y)
      for (int x = 0; x < m.Picture.width(); ++x) colours.insert(m.Picture.pixel(x, y));
  return int(colours.size());
}

QImage Sheet(const std::vector<Moment>& moments) {
  const QSize cell = moments.front().Picture.size() * 2;
  QImage sheet(cell.width(), cell.height() * int(moments.size()), QImage::Format_ARGB32);
  sheet.fill(Qt::darkGray);
  QPainter p(&sheet);
  for (size_t i = 0; i < moments.size(); ++i)
    p.drawImage(QRect(QPoint(0, cell.height() * int(i)), cell), moments[i].Picture);
  return sheet;
}

TEST(OptimizedPictures, EveryMomentOfTheSampleAnimationsIsKept) {
  const std::vector<giffixtures::TSampleAnimation> samples = giffixtures::SampleAnimations();
  for (const giffixtures::TSampleAnimation& sample : samples) {
    for (const bool colorMap : {false, true}) {
      SCOPED_TRACE((sample.Name + (colorMap ? " with one colour map" : "")).toStdString());
      ASSERT_FALSE(sample.Bytes.isEmpty());
      const std::vector<Moment> before = Timeline(sample.Bytes);

      TGIFImage image;
      const gifcodec::Loaded loaded = gifcodec::LoadInto(image, sample.Bytes);
      ASSERT_EQ(loaded.Error, QString());
      image.Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
      if (colorMap) image.OptimizeColorMap();
      const QByteArray optimized = gifcodec::SaveOf(image);
      const std::vector<Moment> after = Timeline(optimized);

      // One map of 256 entries cannot hold more colours (the see-through one counted): those pictures change.
      const bool lossless = !colorMap || DistinctColours(before) <= 256;
      ASSERT_EQ(after.size(), before.size());
      for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].Delay, before[i].Delay) << "moment " << i;
        if (lossless) {
          ASSERT_TRUE(after[i].Picture == before[i].Picture) << "moment " << i;
        }
      }
      // gifsicle's files are optimised already; ours never grow.
      if (!sample.Name.startsWith(QLatin1String("gifsicle"))) {
        EXPECT_LE(optimized.size(), sample.Bytes.size());
      }
      bool readable = false;
      const QString report = giffixtures::GifsicleInfo(optimized, readable);
      EXPECT_TRUE(readable) << report.toStdString();
      if (sample.Name == QLatin1String("subtitle") && !colorMap) {
        Sheet(before).save(test::OutputPath(QStringLiteral("gif-optimize-subtitle-before.png")));
        Sheet(after).save(test::OutputPath(QStringLiteral("gif-optimize-subtitle-after.png")));
      }
    }
  }
}

// Every set of the optimisation options, with a name for the trace.
std::vector<std::pair<TGIFOptimizeOptions, std::string>> EveryOptionSet() {
  const std::pair<TGIFOptimizeOption, const char*> all[] = {
      {ooCrop, "crop"}, {ooMerge, "merge"}, {ooCleanup, "cleanup"}, {ooColorMap, "colour map"}, {ooReduceColors, "reduce"}};
  std::vector<std::pair<TGIFOptimizeOptions, std::string>> sets;
  for (unsigned bits = 0; bits < 32; ++bits) {
    std::string name;
    TGIFOptimizeOption any = ooCrop;
    for (unsigned i = 0; i < 5; ++i)
      if (bits >> i & 1u) {
        any = all[i].first;
        name += std::string(name.empty() ? "" : ", ") + all[i].second;
      }
    auto pick = [&](unsigned i) { return bits >> i & 1u ? all[i].first : any; };
    sets.emplace_back(bits == 0 ? TGIFOptimizeOptions{} : TGIFOptimizeOptions{pick(0), pick(1), pick(2), pick(3), pick(4)},
                      name.empty() ? "none" : name);
  }
  return sets;
}

TEST(OptimizedPictures, AFrameWhoseSeeThroughIndexNoColourHoldsSavesAfterEveryOptimisation) {
  // Frame 1 is marked see-through by an index no pixel takes. The sort by use drops that colour, and a file
  // may name an index beyond its table from the start; merging must not write such an index into pixels.
  const auto issueExample = [](TGIFImage& image, int firstDelay) {
    for (TColor c : {clBlack, clRed, clLime, clBlue}) image.GlobalColorMap().Add(c);
    image.SetBackgroundColorIndex(1);
    const auto add = [&](std::initializer_list<uint8_t> pixels) {
      auto frame = std::make_unique<TGIFSubImage>(&image);
      frame->SetBounds(0, 0, 4, 1);
      std::copy(pixels.begin(), pixels.end(), frame->Data());
      TGIFSubImage* added = frame.get();
      image.Add(std::move(frame));
      return added;
    };
    const auto control = [](TGIFSubImage& frame, int delay, int transparent) {
      auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
      gce->SetDelay(uint16_t(delay));
      if (transparent >= 0) {
        gce->SetTransparent(true);
        gce->SetTransparentColorIndex(uint8_t(transparent));
      }
      frame.Extensions().Add(std::move(gce));
    };
    TGIFSubImage* first = add({1, 2, 1, 2});
    if (firstDelay >= 0) control(*first, firstDelay, -1);
    control(*add({2, 2, 1, 1}), 10, 3);
  };
  peer::Gif file;
  file.Width = 4;
  file.Height = 1;
  file.GlobalColors = {255, 0, 0, 0, 255, 0};
  file.Frames.push_back({0, 0, 4, 1, false, {}, {0, 1, 0, 1}, -1, 10, 0});
  file.Frames.push_back({0, 0, 4, 1, false, {}, {1, 1, 0, 0}, 5, 10, 0});
  const QByteArray fileBytes = peer::Encode(file);
  // The same with frame 1 drawn from colours of its own, blue unused.
  file.Frames[1].LocalColors = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  file.Frames[1].Pixels = {2, 2, 1, 1};
  file.Frames[1].TransparentIndex = 3;
  const QByteArray localBytes = peer::Encode(file);

  struct Case {
    const char* Name;
    std::function<void(TGIFImage&)> Build;
  } cases[] = {
      {"four colours, index 3 unused", [&](TGIFImage& image) { issueExample(image, -1); }},
      {"four colours, index 3 unused, first frame shown", [&](TGIFImage& image) { issueExample(image, 5); }},
      {"loaded, index 5 of two colours",
       [&](TGIFImage& image) { ASSERT_EQ(gifcodec::LoadInto(image, fileBytes).Warnings, QStringList()); }},
      {"loaded, own colours, index 3 unused",
       [&](TGIFImage& image) { ASSERT_EQ(gifcodec::LoadInto(image, localBytes).Warnings, QStringList()); }},
  };
  for (const Case& c : cases) {
    for (const auto& [options, optionNames] : EveryOptionSet()) {
      SCOPED_TRACE(std::string(c.Name) + ": " + optionNames);
      TGIFImage image;
      c.Build(image);
      QByteArray original;
      ASSERT_EQ(gifcodec::ErrorOf([&] { original = gifcodec::SaveOf(image); }), QString());
      const std::vector<Moment> before = Timeline(original);

      const auto expectSameMoments = [&](const QByteArray& bytes) {
        const std::vector<Moment> after = Timeline(bytes);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
          EXPECT_EQ(after[i].Delay, before[i].Delay) << "moment " << i;
          EXPECT_TRUE(after[i].Picture == before[i].Picture) << "moment " << i;
        }
      };

      image.Optimize(options, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
      QByteArray optimized;
      ASSERT_EQ(gifcodec::ErrorOf([&] { optimized = gifcodec::SaveOf(image); }), QString());
      expectSameMoments(optimized);

      // Read back by us and saved once more, it still shows the same.
      TGIFImage back;
      const gifcodec::Loaded loaded = gifcodec::LoadInto(back, optimized);
      EXPECT_EQ(loaded.Error, QString());
      EXPECT_EQ(loaded.Warnings, QStringList());
      QByteArray again;
      ASSERT_EQ(gifcodec::ErrorOf([&] { again = gifcodec::SaveOf(back); }), QString());
      expectSameMoments(again);
    }
  }
}

}  // namespace
}  // namespace tavrino::gif
