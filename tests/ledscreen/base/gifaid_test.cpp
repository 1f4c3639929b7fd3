// GIF animations built frame by frame from bitmaps, checked with gifsicle and giflib.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "../../gif/giflibpeer.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

// A lit shape moving across a black 6 x 4 bitmap, in pure LED colours.
QImage MovingDot(int step) {
  // The step must be 0 to 2, as it also picks the colour; it puts two dots, one above the other,
  // in column 0, 2 or 4.
  QImage bitmap(6, 4, QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0)};
  for (int y = 1; y < 3; ++y) bitmap.setPixel(step * 2, y, colours[step]);
  // This dot stays put in each frame, and the bottom-left corner stays black, which the
  // transparency test relies on.
  bitmap.setPixel(5, 0, qRgb(255, 255, 255));
  return bitmap;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRgb PeerColour(const peer::Gif& gif, const peer::Frame& frame, int x, int y) {
  // A frame's own colour map goes before the global one. A map has three bytes an entry, so index
  // 2 is read from bytes 6, 7 and 8.
  const std::vector<uint8_t>& map = frame.LocalColors.empty() ? gif.GlobalColors : frame.LocalColors;
  const int index = frame.Pixels[size_t(y * frame.Width + x)];
  return qRgb(map[3 * index], map[3 * index + 1], map[3 * index + 2]);
}

// What a frame's extensions say, in order: "loop n" and "delay d disposal m transparent i".
QStringList ExtensionsOf(TGIFSubImage& frame) {
  // A frame that isn't transparent reads -1, which can't be a colour index, and an unexpected kind
  // of block is listed as "other", so an extra extension fails a comparison instead of passing
  // unseen.
  QStringList out;
  for (int i = 0; i < frame.Extensions().Count(); ++i) {
    TGIFExtension* ext = frame.Extensions()[i];
    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext))
      out << QStringLiteral("loop %1").arg(loop->Loops());
    else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext))
      out << QStringLiteral("delay %1 disposal %2 transparent %3")
                 .arg(gce->Delay())
                 .arg(int(gce->Disposal()))
                 .arg(gce->Transparent() ? int(gce->TransparentColorIndex()) : -1);
    else
      out << QStringLiteral("other %1").arg(ext->ExtensionType());
  }
  return out;
}

TEST(GifAid, BuiltAnimationReadsBackEverywhere) {
  TGIFImage gif;
  // AddGifFrame hands back the index of the new frame. The delay is in hundredths of a second, so
  // 30 is the 0.30s looked for below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AddGifFrame(gif, MovingDot(i), false, 30), i);
  const QString path = test::TempRoot() + "/built.gif";
  gif.SaveToFile(path);
  const QByteArray bytes = FileBytes(path);
  ASSERT_TRUE(bytes.startsWith("GIF89a"));

  const QString gifsicle = QStandardPaths::findExecutable("gifsicle");
  // A missing tool counts as a failure but doesn't end the test, so the giflib check and the
  // reload below still run.
  if (gifsicle.isEmpty()) {
    ADD_FAILURE() << "gifsicle is not installed (scripts/install-deps)";
  } else {
    QProcess info;
    info.start(gifsicle, {"--info", path});
    ASSERT_TRUE(info.waitForFinished());
    const QString text = QString::fromLatin1(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains("3 images")) << text.toStdString();
    EXPECT_TRUE(text.contains("loop forever")) << text.toStdString();
    EXPECT_EQ(text.count("delay 0.30s"), 3) << text.toStdString();
  }

  const peer::Gif decoded = peer::Decode(bytes);
  ASSERT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
  EXPECT_EQ(decoded.Loops, 0);
  ASSERT_EQ(decoded.Frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const peer::Frame& frame = decoded.Frames[size_t(i)];
    EXPECT_EQ(frame.Delay, 30);
    EXPECT_EQ(frame.TransparentIndex, -1);
    const QImage source = MovingDot(i);
    ASSERT_EQ(QSize(frame.Width, frame.Height), source.size());
    for (int y = 0; y < frame.Height; ++y)
      for (int x = 0; x < frame.Width; ++x)
        ASSERT_EQ(PeerColour(decoded, frame, x, y), source.pixel(x, y)) << x << "," << y;
  }

  TGIFImage loaded;
  loaded.LoadFromFile(path);
  ASSERT_EQ(loaded.Images().Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TGIFSubImage& a = *gif.Images()[i];
    TGIFSubImage& b = *loaded.Images()[i];
    EXPECT_EQ(b.BoundsRect(), a.BoundsRect());
    // The raw bytes are compared along with their length, so the reload must give the same colour
    // indices and not only the same picture.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.Data()), b.DataSize()),
              QByteArray(reinterpret_cast<const char*>(a.Data()), a.DataSize()));
    EXPECT_EQ(b.ActiveColorMap().Count(), a.ActiveColorMap().Count());
    EXPECT_EQ(ExtensionsOf(b), ExtensionsOf(a));
    EXPECT_EQ(b.Bitmap().convertToFormat(QImage::Format_RGB32), MovingDot(i));
  }
  EXPECT_EQ(ExtensionsOf(*loaded.Images()[0]), QStringList({"loop 0", "delay 30 disposal 0 transparent -1"}));
  // The loop block holds for the whole animation, so only the first frame carries it.
  EXPECT_EQ(ExtensionsOf(*loaded.Images()[1]), QStringList({"delay 30 disposal 0 transparent -1"}));
}

TEST(GifAid, TransparentFramesUseTheBottomLeftColour) {
  TGIFImage gif;
  QImage first = MovingDot(0);
  // Row 3 is the last of four, so the bottom-left corner becomes blue, a colour found nowhere else
  // in this frame.
  first.setPixel(0, 3, qRgb(0, 0, 255));
  AddGifFrame(gif, first, true, 7);
  AddGifFrame(gif, MovingDot(1), true, 8);
  TGIFSubImage& frame0 = *gif.Images()[0];
  const int index = BottomLeftColorIndex(frame0);
  EXPECT_EQ(frame0.ActiveColorMap().ColorAt(index), clBlue);
  EXPECT_EQ(ExtensionsOf(frame0), QStringList({"loop 0", QStringLiteral("delay 7 disposal 0 transparent %1").arg(index)}));
  TGIFSubImage& frame1 = *gif.Images()[1];
  EXPECT_EQ(frame1.ActiveColorMap().ColorAt(BottomLeftColorIndex(frame1)), clBlack);
  EXPECT_EQ(ExtensionsOf(frame1).size(), 1);
  EXPECT_TRUE(gif.IsTransparent());
}

TEST(GifAid, SeeThroughBitmapGetsOneControlBlockWithTheDelay) {
  TGIFImage gif;
  QImage bitmap = MovingDot(0).convertToFormat(QImage::Format_ARGB32);
  // One fully clear pixel makes the frame transparent although AddGifFrame is told false. The
  // transparency and the delay must then share one control block, not sit in two.
  bitmap.setPixel(3, 3, qRgba(0, 0, 0, 0));
  AddGifFrame(gif, bitmap, false, 9);
  TGIFSubImage& frame = *gif.Images()[0];
  ASSERT_NE(frame.GraphicControlExtension(), nullptr);
  EXPECT_EQ(frame.GraphicControlExtension()->Delay(), 9);
  const QStringList extensions = ExtensionsOf(frame);
  EXPECT_EQ(extensions.filter(QStringLiteral("delay")).size(), 1) << extensions.join(u'|').toStdString();
  EXPECT_TRUE(frame.Transparent());
}

TEST(GifAid, InvertAndThresholdRebuildTheFrames) {
  TGIFImage gif;
  QImage light(4, 2, QImage::Format_RGB32);
  light.fill(Qt::white);
  // The bottom-right corner stays white here and black in the next picture, which decides below
  // which of the two gets inverted.
  light.setPixel(1, 1, qRgb(0, 0, 0));
  QImage dark(4, 2, QImage::Format_RGB32);
  dark.fill(Qt::black);
  dark.setPixel(2, 0, qRgb(255, 255, 255));
  AddGifFrame(gif, light, true, 5);
  AddGifFrame(gif, dark, false, 5);

  // White passes the red threshold of 128, while 255 for green and blue lets nothing through, so
  // the lit dot turns pure red. The frames are built anew: the delay of 5 becomes 30 and the
  // transparency is gone.
  std::unique_ptr<TGIFImage> red = ThresholdGif(gif, 128, 255, 255);
  ASSERT_EQ(red->Images().Count(), 2);
  EXPECT_EQ(red->Images()[1]->Bitmap().convertToFormat(QImage::Format_RGB32).pixel(2, 0), qRgb(255, 0, 0));
  EXPECT_EQ(ExtensionsOf(*red->Images()[0]), QStringList({"loop 0", "delay 30 disposal 0 transparent -1"}));
  // The source keeps its white dot, as the result is an animation of its own.
  EXPECT_EQ(gif.Images()[1]->Bitmap().convertToFormat(QImage::Format_RGB32).pixel(2, 0), qRgb(255, 255, 255));

  // This one changes the animation in place. White and black swap in frame 0 only, but the rebuild
  // still drops its transparency and sets its delay to 30.
  InvertGifLightBackground(gif);
  ASSERT_EQ(gif.Images().Count(), 2);
  const QImage inverted = gif.Images()[0]->Bitmap().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(inverted.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(inverted.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(gif.Images()[1]->Bitmap().convertToFormat(QImage::Format_RGB32), dark);
  EXPECT_EQ(ExtensionsOf(*gif.Images()[0]), QStringList({"loop 0", "delay 30 disposal 0 transparent -1"}));
  EXPECT_FALSE(gif.IsTransparent());
}

TEST(GifAid, FitGifToAreaMakesAreaSizedReducedFramesOfOneDelay) {
  // 8 x 4 frames into a 4 x 4 area: scaled down to the width and centred vertically; a 1 x 2 frame is
  // scaled up to touch the area's top and bottom.
  QImage wide(8, 4, QImage::Format_RGB32);
  wide.fill(Qt::black);
  // One dot in each column, on row 0 in the left half and on row 3 in the right. Halved to 4 x 2,
  // rows 0 and 1 merge and so do rows 2 and 3, giving RR.. over ..RR, which land on rows 1 and 2
  // of the area.
  for (int x = 0; x < 8; ++x) wide.setPixel(x, x < 4 ? 0 : 3, qRgb(255, 0, 0));
  QImage small(1, 2, QImage::Format_RGB32);
  small.fill(Qt::white);  // lit red on a single-colour screen
  QImage dim = wide;
  dim.setPixel(0, 0, qRgb(150, 0, 0));  // below the threshold
  TGIFImage source;
  const int delays[] = {10, 50, 100};
  const QImage frames[] = {wide, small, dim};
  for (int i = 0; i < 3; ++i) AddGifFrame(source, frames[i], false, delays[i]);

  const std::unique_ptr<TGIFImage> fitted = FitGifToArea(source, 187, 255, 255, 4, 4, 1);
  ASSERT_EQ(fitted->Images().Count(), 3);
  EXPECT_EQ(ExtensionsOf(*fitted->Images()[0]), QStringList({"loop 0", "delay 30 disposal 0 transparent -1"}));
  for (int i = 1; i < 3; ++i)
    EXPECT_EQ(ExtensionsOf(*fitted->Images()[i]), QStringList({"delay 30 disposal 0 transparent -1"}));
  auto rows = [&](int i) {
    QStringList out;
    const QImage f = fitted->Images()[i]->Bitmap().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(f.size(), QSize(4, 4));
    for (int y = 0; y < f.height(); ++y) {
      QString row;
      for (int x = 0; x < f.width(); ++x) {
        const QRgb px = f.pixel(x, y);
        // A reduced frame may hold only pure red and black here; a question mark shows a colour
        // left in between.
        row += px == qRgb(255, 0, 0) ? u'R' : px == qRgb(0, 0, 0) ? u'.' : u'?';
      }
      out << row;
    }
    return out.join(u'|');
  };
  EXPECT_EQ(rows(0), QStringLiteral("....|RR..|..RR|...."));
  // The 1 x 2 frame grows to 2 x 4 and starts at column (4 - 2) / 2 = 1.
  EXPECT_EQ(rows(1), QStringLiteral(".RR.|.RR.|.RR.|.RR."));
  // The first dot on row 1 stands for source columns 0 and 1. The red of 150 comes first and hides
  // the full red beside it, and being below 187 it goes dark.
  EXPECT_EQ(rows(2), QStringLiteral("....|.R..|..RR|...."));
  // An area without width gives an animation with no frames, not a null pointer.
  EXPECT_EQ(FitGifToArea(source, 187, 255, 255, 0, 4, 1)->Images().Count(), 0);
}

}  // namespace
