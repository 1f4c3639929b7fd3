// The picture helpers of the pages: fitting sizes, the colour type a bitmap needs, preview panels, the
// temporary GIF files and the reductions of pictures and GIFs to LED colours.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/main/previewhelpers.h"
#include "controls/widgets/panel.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "mainwindowfixture.h"
#include "platform/system/folders.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

TEST(ImageHelpers, FitSizeShrinksProportionallyAndNeverEnlarges) {
  // One factor serves both sides and the tighter limit sets it: 400x100 in 200x200 is halved by
  // its width to 200x50, 300x300 in 200x100 is cut to a third by its height. Without a cap at 1
  // the 100x100 case would grow to 200x200.
  const struct {
    int W, H, MaxW, MaxH, WantW, WantH;
  } cases[] = {{400, 100, 200, 200, 200, 50}, {100, 100, 200, 200, 100, 100}, {100, 400, 200, 200, 50, 200},
               {300, 300, 200, 100, 100, 100}};
  for (const auto& c : cases) {
    int w = c.W, h = c.H;
    FitSize(w, h, c.MaxW, c.MaxH);
    EXPECT_EQ(QSize(w, h), QSize(c.WantW, c.WantH)) << c.W << "x" << c.H;
  }
}

TEST(ImageHelpers, BitmapColorTypeIsTheColoursABitmapNeeds) {
  // The pixels lie side by side in row 2 of a black picture, so a list longer than 8 would run out
  // of the row.
  const auto bitmap = [](std::initializer_list<QRgb> pixels) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    int x = 0;
    for (QRgb p : pixels) image.setPixel(x++, 2, p);
    return image;
  };
  EXPECT_EQ(BitmapColorType(bitmap({qRgb(255, 0, 0)})), 1);
  EXPECT_EQ(BitmapColorType(bitmap({qRgb(255, 0, 0), qRgb(0, 255, 0)})), 2);
  // Red with blue gives 3 although green is absent, so the result is not a count of the channels
  // in use.
  EXPECT_EQ(BitmapColorType(bitmap({qRgb(255, 0, 0), qRgb(0, 0, 255)})), 3);
  EXPECT_EQ(BitmapColorType(bitmap({qRgb(255, 255, 0)})), 2);  // yellow needs red and green
}

TEST(ImageHelpers, PreviewPanelsFitTheirPictures) {
  QWidget container;
  container.resize(200, 200);
  auto* panel = new rz::TRzPanel(&container);
  auto* image = new QLabel(panel);
  // The panel takes the fitted size and sits in the container's bottom right corner: 400x100
  // becomes 200x50 with its top at 200 - 50 = 150; 60x40 below fits as it is and starts at 200 -
  // 60 = 140, 200 - 40 = 160.
  FitPanelToGraphic(image, panel, &container, QSize(400, 100));
  EXPECT_EQ(panel->geometry(), QRect(0, 150, 200, 50));
  EXPECT_TRUE(image->hasScaledContents());
  FitPanelToGraphic(image, panel, &container, QSize(60, 40));
  EXPECT_EQ(panel->geometry(), QRect(140, 160, 60, 40));
  image->resize(400, 100);
  // Now the panel is the limit: 400x100 into 60x40 gives 60x15. The offset of 1 is not taken off
  // the panel's width.
  FitImageToPanel(image, panel);
  EXPECT_EQ(image->geometry(), QRect(1, 1, 60, 15));
}

TEST(ImageHelpers, TemporaryGifsTakeOnlyStoredIdentitiesAsNames) {
  gif::TGIFImage animation;
  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::red);
  AddGifFrame(animation, frame, false, 30);
  SaveGifToTemp(animation, QStringLiteral("N42"));
  const QString file = AppFolders::DataPath(QStringLiteral("tmp\\N42.gif"));
  ASSERT_TRUE(QFile::exists(file));
  const qint64 size = QFileInfo(file).size();
  SaveGifToTemp(animation, QStringLiteral("N42"));  // replaced, not appended
  EXPECT_EQ(QFileInfo(file).size(), size);
  // From the tmp folder this name leads one level up, so the next line looks for escape.gif beside
  // tmp and not in it.
  EXPECT_THROW(SaveGifToTemp(animation, QStringLiteral("../escape")), Exception);
  EXPECT_FALSE(QFile::exists(AppFolders::DataPath(QStringLiteral("escape.gif"))));
}

}  // namespace

namespace {

class PictureReduction : public MainWindowFixture {};

TEST_F(PictureReduction, GraphicToPicInvertsFitsAndReducesToLedColours) {
  // Dark artwork on white, twice as wide as high.
  QImage art(40, 20, QImage::Format_RGB32);
  art.fill(Qt::white);
  for (int y = 5; y < 15; ++y)
    for (int x = 10; x < 30; ++x) art.setPixel(x, y, qRgb(20, 20, 20));
  const QImage pic = window->GraphicToPic(art, 128, 128, 128, 20, 20, 1);
  ASSERT_EQ(pic.size(), QSize(20, 20));
  // Fitted 20 x 10 and centred: rows 0..4 and 15..19 stay black; the light background went dark and
  // the dark shape lit; every channel is fully on or off.
  EXPECT_EQ(pic.pixel(10, 2), qRgb(0, 0, 0));
  EXPECT_EQ(pic.pixel(10, 10), qRgb(255, 255, 255));
  // This dot is inside the fitted picture, left of the shape, which halving puts at about columns
  // 5 to 14. It was white, so it tests the inversion, while (10, 2) tests the margin.
  EXPECT_EQ(pic.pixel(1, 6), qRgb(0, 0, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c : {qRed(pic.pixel(x, y)), qGreen(pic.pixel(x, y)), qBlue(pic.pixel(x, y))})
        EXPECT_TRUE(c == 0 || c == 255) << x << "," << y;
}

TEST_F(PictureReduction, GraphicToGifFitsEveryFrameAndOtherGraphicsGiveAnEmptyGif) {
  gif::TGIFImage animation;
  for (int i = 0; i < 3; ++i) {
    QImage frame(30, 30, QImage::Format_RGB32);
    frame.fill(Qt::black);
    frame.setPixel(10 + i, 15, qRgb(0, 255, 0));
    AddGifFrame(animation, frame, false, 30);
  }
  const std::unique_ptr<gif::TGIFImage> fitted = window->GraphicToGif(&animation, 128, 128, 128, 16, 16, 2);
  EXPECT_EQ(fitted->Images().Count(), 3);
  EXPECT_EQ(QSize(fitted->Width(), fitted->Height()), QSize(16, 16));
  // A null graphic still yields an object, so the result can be asked for Empty() without a null
  // check.
  EXPECT_TRUE(window->GraphicToGif(nullptr, 128, 128, 128, 16, 16, 2)->Empty());
}

}  // namespace
