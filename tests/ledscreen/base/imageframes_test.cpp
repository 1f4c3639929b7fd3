// Picture files into GIF frames, whole or limited in size and frame count.
#include "ledscreen/base/imageframes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <tuple>

#include "gif/gifstream.h"
#include "ledscreen/base/graphicsaid.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// An animated GIF file of frames of one colour each, the colour changing from frame to frame. The frames
// are made with their one colour as their colour table, so that no colour reduction runs for them.
QString AnimatedFile(int w, int h, int frames) {
  const QString file = TempRoot() + QStringLiteral("/frames%1x%2x%3.gif").arg(w).arg(h).arg(frames);
  gif::TGIFImage gif;
  for (int i = 0; i < frames; ++i) {
    QImage frame(w, h, QImage::Format_Indexed8);
    frame.setColorTable({qRgb(i * 2 % 256, 255 - i * 2 % 256, i % 2 ? 255 : 0)});
    frame.fill(0);
    AddGifFrame(gif, frame, false, 10);
  }
  gif.SaveToFile(file);
  return file;
}

TEST(ImageFrames, LimitedConversionKeepsSmallAnimationsAndThinsLargeOnes) {
  const struct {
    int W, H, Frames;
    bool Limit;
    int Kept, OutW, OutH;
  } rows[] = {
      {64, 32, 40, true, 40, 64, 32},     // 2048 pixels: step round(0.156) is raised to 1
      {320, 240, 100, true, 34, 128, 96},  // every third frame and the last
      {320, 240, 80, true, 41, 128, 96},   // round(2.5) is 2, the even neighbour: every second and the last
      {320, 240, 100, false, 100, 320, 240},
      {10, 5000, 3, true, 3, 1, 128},      // the short side stays at least one dot
  };
  // Rows of the same picture read the file made for the first of them.
  std::map<std::tuple<int, int, int>, QString> files;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.W << "x" << r.H << " " << r.Frames << (r.Limit ? " limited" : ""));
    QString& file = files[{r.W, r.H, r.Frames}];
    if (file.isEmpty()) file = AnimatedFile(r.W, r.H, r.Frames);
    std::unique_ptr<gif::TGIFImage> gif = LoadImageFramesAsGif(file, r.Limit);
    ASSERT_EQ(gif->Images().Count(), r.Kept);
    EXPECT_EQ(gif->Images()[0]->Width(), r.OutW);
    EXPECT_EQ(gif->Images()[0]->Height(), r.OutH);
  }
}

TEST(ImageFrames, AnUnreadableFileGivesNoFrames) {
  EXPECT_EQ(LoadImageFramesAsGif(TempRoot() + QStringLiteral("/missing.gif"), true)->Images().Count(), 0);
}

}  // namespace
