/*
 * Builds small GIF animations in memory and derives more of them with the gifsicle program. The
 * subtitle, the word and the photos are drawn as QImages and go through AddFrame, which reduces
 * their colours; the sprite writes palette indices straight into its frames. A gifsicle sample
 * stays in the list with empty bytes when the program could not produce it, so users of the list
 * have to expect that.
 */
#include "sampleanimations.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "gif/gifimage.h"

namespace tavrino::giffixtures {
namespace {

using namespace tavrino::gif;

QByteArray Saved(TGIFImage& image) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.SaveToStream(out);
  return bytes;
}

TGIFGraphicControlExtension& ControlOf(TGIFSubImage& frame) {
  if (TGIFGraphicControlExtension* gce = frame.GraphicControlExtension()) return *gce;
  auto added = std::make_unique<TGIFGraphicControlExtension>(&frame);
  // The reference is taken before ownership moves to the extension list and stays good afterwards,
  // because moving a unique_ptr does not move the object.
  TGIFGraphicControlExtension& gce = *added;
  frame.Extensions().Add(std::move(added));
  return gce;
}

// A frame the way the application adds one: the bitmap reduced, a loop block on the first frame, the delay,
// and see-through where the bottom-left pixel's colour is.
void AddFrame(TGIFImage& image, const QImage& bitmap, int delay, bool transparent) {
  TGIFSubImage* frame = image.Images()[image.Add(bitmap)];
  if (image.Images().Count() == 1) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame));
  TGIFGraphicControlExtension& gce = ControlOf(*frame);
  gce.SetDelay(uint16_t(delay));
  if (transparent) {
    gce.SetTransparent(true);
    // The index comes from the reduced frame, since the bitmap itself has colours but no palette
    // indices.
    gce.SetTransparentColorIndex(frame->GetPixel(0, frame->Height() - 1));
  }
}

// Letters drawn as blocks of a 3 x 5 pattern each, so that no font is needed.
void DrawBlockText(QPainter& p, int x, int y, const char* text, const QColor& colour) {
  static const uint16_t glyphs[] = {0x7B6F, 0x749A, 0x73E7, 0x79E7, 0x49ED, 0x79CF, 0x7BCF, 0x4927, 0x7BEF, 0x79EF};
  for (int i = 0; text[i]; ++i, x += 8) {
    // There are ten patterns, so letters repeat: 'K' gives 10 % 10 = 0 and draws as 'A'. A
    // character below 'A', such as a space, would give a negative index, so the text must not hold
    // one.
    const uint16_t bits = glyphs[(text[i] - 'A') % 10];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (bits >> (row * 3 + col) & 1) p.fillRect(x + col * 2, y + row * 2, 2, 2, colour);
  }
}

}  // namespace

// The 13 letters advance 104 pixels. The text starts just past the right edge at x = 64 and
// reaches 64 - 39 * 3 = -53 in the last frame, where the final letter still shows at 43.
QByteArray ScrollingSubtitle() {
  TGIFImage image;
  for (int step = 0; step < 40; ++step) {
    QImage bitmap(64, 16, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter p(&bitmap);
    DrawBlockText(p, 64 - step * 3, 3, "HELLOWORLDABC", QColor(255, 0, 0));
    p.end();
    AddFrame(image, bitmap, 5, false);
  }
  return Saved(image);
}

// Twelve hue steps of 30 go once round the colour circle while the word bobs between y = 2 and 4.
// Its lowest pixel row is 13 at most, so the bottom-left pixel that AddFrame makes see-through is
// background.
QByteArray CoolWord() {
  TGIFImage image;
  for (int step = 0; step < 12; ++step) {
    QImage bitmap(64, 16, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter p(&bitmap);
    DrawBlockText(p, 4, 3 + (step % 3) - 1, "CABBAGE", QColor::fromHsv(step * 30 % 360, 255, 255));
    p.end();
    AddFrame(image, bitmap, 8, true);
  }
  return Saved(image);
}

QByteArray PhotoSlideshow() {
  TGIFImage image;
  image.SetColorReduction(TColorReduction::rmQuantize);
  uint32_t seed = 12345;
  for (int photo = 0; photo < 3; ++photo) {
    QImage bitmap(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7. With the fixed seed it
        // is the same on each run.
        const int noise = int(seed >> 28) - 8;
        const double wave = std::sin((x + photo * 17) / 9.0) * std::cos((y - photo * 5) / 7.0);
        bitmap.setPixel(x, y, qRgb(qBound(0, 60 + photo * 50 + x + noise, 255), qBound(0, 90 + int(wave * 80) + noise, 255),
                                   qBound(0, 200 - y * 2 - photo * 30 + noise, 255)));
      }
    AddFrame(image, bitmap, 100, false);
  }
  return Saved(image);
}

QByteArray MovingSprite() {
  TGIFImage image;
  // The pixel functions below use positions in this map, such as 1 for white and 4 for blue, so
  // the order matters.
  for (TColor c : {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clFuchsia, clAqua}) image.GlobalColorMap().Add(c);
  auto add = [&](int left, int top, int width, int height, auto pixel) {
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetBounds(left, top, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) frame->RowAddress(y)[x] = uint8_t(pixel(x, y));
    TGIFSubImage& added = *frame;
    image.Add(std::move(frame));
    return &added;
  };
  TGIFSubImage* background = add(0, 0, 48, 32, [](int x, int y) { return ((x / 6 + y / 4) % 2) ? 4 : 1; });
  background->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(background));
  ControlOf(*background).SetDelay(20);
  for (int i = 0; i < 8; ++i) {
    // A round sprite: its corners are see-through (index 0), its rim changes colour as it moves.
    TGIFSubImage* sprite = add(4 * i, (i * 3) % 20, 12, 12, [i](int x, int y) {
      // Doubled coordinates keep the centre, 5.5, in whole numbers; 121 is the doubled radius
      // squared. At x = 1, y = 5, d is 81 + 1 = 82, on the rim; x = 2 gives 50, inside. The rim
      // uses 2 to 6, so it never meets 0 or 7.
      const int dx = 2 * x - 11, dy = 2 * y - 11, d = dx * dx + dy * dy;
      return d > 121 ? 0 : d > 64 ? 2 + i % 5 : 7;
    });
    TGIFGraphicControlExtension& gce = ControlOf(*sprite);
    gce.SetDelay(10);
    gce.SetTransparent(true);
    gce.SetTransparentColorIndex(0);
  }
  return Saved(image);
}

// Returns empty bytes on failure, be it a program that does not start, a run over 60 seconds or a
// nonzero exit code.
QByteArray Gifsicle(const QByteArray& Input, const QStringList& Arguments) {
  QTemporaryDir dir;
  QFile in(dir.filePath(QStringLiteral("in.gif")));
  if (!dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(Input) != Input.size()) return {};
  in.close();
  const QString out = dir.filePath(QStringLiteral("out.gif"));
  QProcess process;
  process.start(QStringLiteral("gifsicle"), QStringList(Arguments) << in.fileName() << QStringLiteral("-o") << out);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  QFile result(out);
  return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

QString GifsicleInfo(const QByteArray& Input, bool& Ok) {
  Ok = false;
  QTemporaryDir dir;
  QFile in(dir.filePath(QStringLiteral("in.gif")));
  if (!dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(Input) != Input.size()) return {};
  in.close();
  QProcess process;
  process.start(QStringLiteral("gifsicle"), {QStringLiteral("--info"), in.fileName()});
  if (!process.waitForFinished(60000)) return {};
  const QString report = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
  // A warning counts as failure even with exit code 0, so both output streams are searched. The
  // report is still returned then, to tell the caller why.
  Ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
       !report.contains(QLatin1String("error"), Qt::CaseInsensitive) &&
       !report.contains(QLatin1String("warning"), Qt::CaseInsensitive);
  return report;
}

std::vector<TSampleAnimation> SampleAnimations() {
  std::vector<TSampleAnimation> samples{{QStringLiteral("subtitle"), ScrollingSubtitle()},
                                        {QStringLiteral("coolword"), CoolWord()},
                                        {QStringLiteral("slideshow"), PhotoSlideshow()}};
  const QByteArray sprite = MovingSprite();
  for (const char* disposal : {"none", "asis", "background", "previous"})
    samples.push_back({QStringLiteral("gifsicle-%1").arg(QLatin1String(disposal)),
                       Gifsicle(sprite, {QStringLiteral("--disposal=%1").arg(QLatin1String(disposal))})});
  // Index 1 is the coolword sample, so this line depends on the order of the list above.
  samples.push_back({QStringLiteral("gifsicle-O2-coolword"), Gifsicle(samples[1].Bytes, {QStringLiteral("-O2")})});
  return samples;
}

}  // namespace tavrino::giffixtures
