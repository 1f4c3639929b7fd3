// Picture, GIF and cool-word areas: content set from stored, already reduced pictures, redrawn on
// content changes and at the end of a resize, never for thresholds alone.
#include "ledscreen/areas/ledpicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <set>
#include <typeinfo>

#include "areatestsupport.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// These tests drive the three areas that show pictures and check their pages, their redraw counts
// and the pixels that reach the screen. Small helpers build reduced pictures and GIFs in memory
// and turn a GIF into stored text and back. The first two tests hand that content straight to an
// area. The last one writes it into a document, reads it back and feeds it to areas side by side
// on one screen.
class CountingPicture : public TLEDPicture {
 public:
  // Being virtual, this also counts the redraws that the base class starts from its own setters,
  // which is what the tests compare.
  void RefreshBitmap() override {
    ++Refreshes;
    TLEDPicture::RefreshBitmap();
  }
  int Refreshes = 0;
};

// A photo-like picture reduced to LED colours by the area's thresholds, as the main window stores it.
QImage Reduced(int w, int h, int shift) {
  // The shift moves red by 40 and green by 60 before thresholding, so GIF frames start from
  // different colours: pixel (0, 0) is (0, 0, 90) for shift 0 and (80, 120, 90) for shift 2.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 9 + shift * 40) % 256, (y * 15 + shift * 60) % 256, 90));
  ThresholdBitmap(img, 187, 128, 255, 2);
  return img;
}

std::unique_ptr<gif::TGIFImage> Frames(int w, int h, int count) {
  auto gif = std::make_unique<gif::TGIFImage>();
  for (int i = 0; i < count; ++i) AddGifFrame(*gif, Reduced(w, h, i), false, 30);
  return gif;
}

QString GifText(gif::TGIFImage& gif) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  gif.SaveToStream(out);
  return QString::fromLatin1(out.data().toBase64());
}

std::unique_ptr<gif::TGIFImage> GifOf(const TDocPicture& picture) {
  auto gif = std::make_unique<gif::TGIFImage>();
  // QBuffer needs a non-const array, hence this copy. It is declared before the buffer because it
  // must outlive it. No base64 is decoded here, so Data must already hold the raw GIF bytes.
  QByteArray data = picture.Data;
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  gif->LoadFromStream(in);
  return gif;
}

class PictureAreas : public AreaFixture {};

}  // namespace

TEST_F(PictureAreas, PictureRedrawsOnContentAndResizeEndNotOnThresholds) {
  MakeScreen(128, 16);
  CountingPicture* area = AddArea<CountingPicture>(0, 0, 100, 16);
  area->Refreshes = 0;
  area->SetBitmap(Reduced(100, 16, 0));
  EXPECT_EQ(area->Refreshes, 2) << "the change handler, then the setter";
  EXPECT_EQ(area->BmpShow(), area->Bitmap());
  EXPECT_EQ(area->PageCount(), 1);

  area->SetQValueR(100);
  area->SetQValueG(10);
  area->SetQValueB(0);
  // The counter was not reset after SetBitmap, so a total still at 2 means the three setters added
  // no redraw.
  EXPECT_EQ(area->Refreshes, 2) << "thresholds are stored only";
  EXPECT_EQ((std::vector<int>{area->QValueR(), area->QValueG(), area->QValueB()}), (std::vector<int>{100, 10, 0}));

  area->SetWidth(32);
  // Reset after the width change, so that only redraws made by DoResizeEnd are counted.
  area->Refreshes = 0;
  area->DoResizeEnd();
  EXPECT_EQ(area->Refreshes, 1);
  // A 100 pixel wide picture in a 32 pixel wide area needs four pages: three full ones and a rest
  // of 4 columns.
  EXPECT_EQ(area->PageCount(), 4);
  area->SetActivePageIndex(3);
  // Page 3 starts at column 3 * 32 = 96, so only its first 4 columns hold picture.
  EXPECT_EQ(area->ActivePage().copy(0, 0, 4, 16), area->Bitmap().copy(96, 0, 4, 16));

  area->Refreshes = 0;
  area->SetBitmap(QImage());
  EXPECT_EQ(area->Refreshes, 1) << "an empty picture skips the change handler";
  EXPECT_TRUE(area->BmpShow().isNull()) << "and empties the content";
}

TEST_F(PictureAreas, GifAreaPlaysEffectOneFrameByFrame) {
  MakeScreen(32, 16);
  TLEDGIFAnimate* area = AddArea<TLEDGIFAnimate>(0, 0, 32, 16);
  EXPECT_EQ((std::vector<int>{area->QValueR(), area->QValueG(), area->QValueB()}), (std::vector<int>{187, 255, 255}));
  auto gif = Frames(32, 16, 3);
  area->SetGif(*gif);
  EXPECT_EQ(area->PageCount(), 3);
  area->SetAnimateStyle(12);
  EXPECT_EQ(area->AnimateStyle(), 12);
  // Has to stop the test on null, because typeid on a dereferenced null pointer throws.
  ASSERT_NE(area->AnimateIntf(), nullptr);
  // Style 12 is kept as the property value, yet the animation in use has the dynamic type of
  // element animation 1.
  EXPECT_EQ(typeid(*area->AnimateIntf()), typeid(*GetElementAnimation(1)));

  FScreen->SetIsPreview(true);
  std::set<int> shown;
  // The set drops repeats, so the loop ends once three different pages have been seen; the limit
  // of 400 ticks keeps a stalled animation from hanging the test.
  for (int t = 0; t < 400 && shown.size() < 3; ++t) {
    area->DoAnimateTimer();
    shown.insert(area->ActivePageIndex());
  }
  FScreen->SetIsPreview(false);
  EXPECT_EQ(shown, (std::set<int>{0, 1, 2})) << "the frames step in preview";

  area->SetHeight(8);
  area->DoResizeEnd();
  // Halving the height leaves three pages, as each frame is one page.
  EXPECT_EQ(area->PageCount(), 3);
}

TEST_F(PictureAreas, StoredContentShowsOnAZoomedScreen) {
  // The areas of a program as the main window shows them: content read from the document as stored.
  IFreeNode root = CreateDefaultScreen(true);
  IFreeNode program = AddProgram(root, QStringLiteral("N1"));
  TNewAreaContext context;
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  IFreeNode picture = AddNewArea(program, TAreaKind::akPicture, QStringLiteral("N2"), QStringLiteral("图片1"), context);
  WriteAreaPicture(picture, dockey::ShowPic, PictureFromBitmap(Reduced(24, 16, 1)));
  auto frames = Frames(20, 16, 3);
  IFreeNode gifNode = AddNewArea(program, TAreaKind::akGif, QStringLiteral("N3"), QStringLiteral("动画1"), context);
  gifNode->SelectSingleNode(dockey::ShowGif)->SetText(GifText(*frames));
  auto word = Frames(20, 16, 2);
  IFreeNode wordNode =
      AddNewArea(program, TAreaKind::akAnimateWord, QStringLiteral("N4"), QStringLiteral("炫酷字1"), context);
  wordNode->SelectSingleNode(dockey::WordGifShow)->SetText(GifText(*word));

  // The areas fill the 64 columns without overlap: 24 + 20 + 20.
  MakeScreen(64, 16, 2);
  TLEDPicture* p = AddArea<TLEDPicture>(0, 0, 24, 16);
  p->SetQValueR(std::get<TPictureProps>(ReadArea(picture).Props).Threshold);
  p->SetBitmap(ReadAreaPicture(picture, dockey::ShowPic).Bitmap);
  TLEDGIFAnimate* g = AddArea<TLEDGIFAnimate>(24, 0, 20, 16);
  auto storedGif = GifOf(ReadAreaPicture(gifNode, dockey::ShowGif));
  g->SetGif(*storedGif);
  TLEDAnimateWord* w = AddArea<TLEDAnimateWord>(44, 0, 20, 16);
  auto storedWord = GifOf(ReadAreaPicture(wordNode, dockey::WordGifShow));
  w->SetSourceGraphic(*storedWord);
  w->SetWordBmp(storedWord->Bitmap());
  w->RefreshBitmap();
  EXPECT_EQ(w->PageCount(), 2);
  EXPECT_FALSE(w->WordBmp().isNull());
  EXPECT_EQ(w->WordMode(), TGifMode::lineSwing);

  QDir().mkpath(OutputPath(QString()));
  FScreen->BackBuffer().save(OutputPath(QStringLiteral("area_design.png")));
  const QImage& page = p->ActivePage();
  // The picture area sits at the origin, so page and screen coordinates agree. The mask drops the
  // alpha byte, without which opaque black, 0xFF000000, would count as lit.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      EXPECT_EQ(Lit(x, y), (page.pixel(x, y) & 0xFFFFFF) != 0) << x << "," << y;
  FScreen->SetIsPreview(true);
  for (int frame = 0; frame < 3; ++frame) {
    for (int t = 0; t < 400; ++t) {
      g->DoAnimateTimer();
      // Stops at the first tick that shows the wanted frame, so the back buffer is saved before
      // the animation moves on.
      if (g->ActivePageIndex() == frame) break;
    }
    FScreen->BackBuffer().save(OutputPath(QStringLiteral("area_gif_frame%1.png").arg(frame)));
  }
  FScreen->SetIsPreview(false);
}
