// An optimised animation shows the same picture at every moment as the original, judged by giflib's
// decoding composed by the rules of the format, and gifsicle reads it.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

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

}  // namespace
}  // namespace tavrino::gif
