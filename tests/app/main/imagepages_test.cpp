// The picture, GIF and background pages on the real main window: opening files through the file
// chooser, the threshold bars' single reduction after they stop, moving and sizing, the conversion of
// animated files off the main thread, and the background of an area.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>
#include <array>
#include <atomic>

#include "app/base/backgroundwork.h"
#include "app/dialogs/myrichedit.h"
#include "richtext/edit/rvedit.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "gif/gifimage.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/imageframes.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richtextbase64.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/base/timer.h"
#include "platform/system/trace.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// A picture with light and dark parts in every channel, so that each threshold matters.
QImage Artwork(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h)));
  QPainter p(&image);
  p.setBrush(Qt::red);
  p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
  return image;
}

// An animated GIF file of frames whose picture moves from frame to frame.
QString AnimatedFile(const QString& path, int w, int h, int frames) {
  gif::TGIFImage gif;
  for (int i = 0; i < frames; ++i) {
    QImage frame(w, h, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    p.fillRect(QRect(i * w / frames, h / 4, w / 4, h / 2), QColor(255, i * 2 % 256, 128));
    p.end();
    AddGifFrame(gif, frame, false, 10);
  }
  gif.SaveToFile(path);
  return path;
}

QByteArray Bytes(gif::TGIFImage& gif) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  gif.SaveToStream(buffer);
  return buffer.data();
}

class ImagePages : public OwnDataFolderFixture {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    OwnDataFolderFixture::SetUp();
    SetTickSource([this] { return now.load(); });
    NextFiles().clear();
    FileRequests().clear();
    // Long work is held until the test lets it run.
    window->FImageWork->Runner = [this](std::function<void()> job) { held.push_back(std::move(job)); };
    MakeScreen(1);
  }
  void TearDown() override {
    NextFiles().clear();
    SetTickSource({});
    OwnDataFolderFixture::TearDown();
    TTimer::UseManualClock(false);
  }

  // A new screen of the colour type (0 single, 1 dual, 2 three colours) with one program.
  void MakeScreen(int colorIndex, int width = 128, int height = 32) {
    window->EditNewScreen = [colorIndex, width, height](TScreenProps& p) {
      p.DeviceName = QStringLiteral("图片屏");
      p.ScreenWidth = width;
      p.ScreenHeight = height;
      p.ScreenColorIndex = colorIndex;
      return true;
    };
    window->N1->trigger();
    screen = Tree().Selected();
    window->rztbProgramClick();
    program = Tree().Selected();
    Messages().clear();
  }
  rz::TTreeNode* Add(rz::TRzToolButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    return Tree().Selected();
  }
  TLEDScreen* LED() { return Design(screen)->LEDScreen1; }
  template <class T = TLEDElement>
  T* ElementOf(rz::TTreeNode* node) {
    for (int i = 0; i < LED()->ElementCount(); ++i)
      if (LED()->Element(i)->GUID() == GUID(node)) return dynamic_cast<T*>(LED()->Element(i));
    return nullptr;
  }
  IFreeNode Area(rz::TTreeNode* node) { return window->GetElementXML(node); }
  QString ChildText(rz::TTreeNode* node, const QString& child) {
    const IFreeNode c = Area(node)->SelectSingleNode(child);
    return c ? c->Text() : QStringLiteral("<missing>");
  }
  // Runs the held jobs (newest first when asked) and hands their results back.
  void Finish(bool newestFirst = false) {
    std::vector<std::function<void()>> jobs;
    jobs.swap(held);
    if (newestFirst) std::reverse(jobs.begin(), jobs.end());
    for (auto& job : jobs) job();
    QCoreApplication::processEvents();
  }
  // The progress the status bar is given, recorded as well.
  const std::vector<int>& RecordProgress() {
    const auto shown = window->FImageWork->OnProgress;
    window->FImageWork->OnProgress = [this, shown](int percent) {
      progress.push_back(percent);
      shown(percent);
    };
    return progress;
  }
  QString Temp(const QString& name) { return FolderName + u'/' + name; }
  QString JpegFile() {
    const QString file = Temp(QStringLiteral("art.jpg"));
    Artwork(80, 40).save(file, "JPG", 95);
    return file;
  }
  // Chooses an entry as the user does.
  void Pick(rz::TRzComboBox* combo, int index) {
    combo->SetItemIndex(index);
    combo->OnChange(combo);
  }
  int Stored(rz::TTreeNode* node, const QString& key) { return Area(node)->GetAttribute(key).toInt(); }
  void Step(rz::TRzTrackBar* bar, int position) {
    bar->SetPosition(position);
    now += 50;
    TTimer::Advance(50);
  }

  // Read by the screen timer thread too.
  std::atomic<uint32_t> now{1000};
  rz::TTreeNode *screen = nullptr, *program = nullptr;
  std::vector<std::function<void()>> held;
  std::vector<int> progress;
};

TEST_F(ImagePages, AJpegIsKeptAsABitmapAndReducedIntoTheArea) {
  rz::TTreeNode* node = Add(window->rztbGraphic);
  auto* element = ElementOf<TLEDPicture>(node);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbPictureEdit);
  const QString jpeg = JpegFile();
  NextFiles() = {jpeg};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  ASSERT_EQ(FileRequests().size(), 1u);
  EXPECT_EQ(FileRequests().front().Kind, TFileDialogKind::fdOpen);

  const TDocPicture content = Base64ToGraphic(ChildText(node, dockey::Content));
  EXPECT_EQ(content.Kind, TDocPicture::pkBitmap);
  QImage loaded;
  ASSERT_TRUE(QImageReader(jpeg).read(&loaded));
  EXPECT_EQ(content.Bitmap.convertToFormat(QImage::Format_RGB32), loaded.convertToFormat(QImage::Format_RGB32));
  const QImage expected = window->GraphicToPic(loaded, Stored(node, dockey::Threshold), Stored(node, dockey::ThresholdG),
                                               Stored(node, dockey::ThresholdB), element->ClientWidth(),
                                               element->ClientHeight(), 2);
  const TDocPicture shown = Base64ToGraphic(ChildText(node, dockey::ShowPic));
  EXPECT_EQ(shown.Bitmap.convertToFormat(QImage::Format_RGB32), expected);
  EXPECT_EQ(element->Bitmap(), expected);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::MaxSize), QString::number(element->GetElementSize()));
  SaveWindow(QStringLiteral("picturepage.png"));

  // Cancelled: nothing changes.
  const QString before = ChildText(node, dockey::Content);
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  EXPECT_EQ(ChildText(node, dockey::Content), before);
}

// A large picture is read, kept and reduced off the main thread: the window answers meanwhile, the status
// bar shows the progress, and the area stores the picture as BMP data, fitted into its screen or its preview.
TEST_F(ImagePages, ALargePictureOpensOffTheMainThreadAndIsStoredAsBefore) {
  rz::TTreeNode* text = Add(window->rztbText);
  rz::TTreeNode* node = Add(window->rztbGraphic);
  const QString file = Temp(QStringLiteral("large.png"));
  const QImage large = Artwork(1600, 1200);
  ASSERT_TRUE(large.save(file, "PNG"));
  const std::vector<int>& progress = RecordProgress();
  const QString status = window->RzStatusPane1->Caption();
  const QString content = ChildText(node, dockey::Content);
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(window->RzStatusPane1->Caption(), QStringLiteral("正在处理 0%"));
  EXPECT_EQ(ChildText(node, dockey::Content), content);
  Click(text);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbTextEdit);

  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(window->RzStatusPane1->Caption(), status);
  const TDocPicture stored = Base64ToGraphic(ChildText(node, dockey::Content));
  EXPECT_EQ(stored.Kind, TDocPicture::pkBitmap);
  const QSize room = LED()->ClientRect().size().expandedTo(window->pnPreview->size());
  const QImage kept = large.scaled(large.size().scaled(room, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
  EXPECT_EQ(stored.Bitmap.convertToFormat(QImage::Format_RGB32), kept.convertToFormat(QImage::Format_RGB32));
  auto* element = ElementOf<TLEDPicture>(node);
  const QImage expected = TfmMain::GraphicToPic(kept, Stored(node, dockey::Threshold), Stored(node, dockey::ThresholdG),
                                                Stored(node, dockey::ThresholdB), element->ClientWidth(),
                                                element->ClientHeight(), 2);
  EXPECT_EQ(element->Bitmap(), expected);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowPic)).Bitmap.convertToFormat(QImage::Format_RGB32), expected);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::MaxSize), QString::number(element->GetElementSize()));

  // Shown again, the page previews the picture no larger than its panel.
  Click(node);
  EXPECT_LE(window->imgPreview->pixmap().width(), window->pnPreview->width());
  SaveWindow(QStringLiteral("picturepage_large.png"));
}

// The status bar shows the work's progress while it runs; what it was told meanwhile (a card answered, the
// language changed) is what it shows when the work ends, not the text it had when the work began.
TEST_F(ImagePages, WhatTheStatusBarIsToldDuringLongWorkShowsWhenItEnds) {
  rz::TTreeNode* node = Add(window->rztbGraphic);
  const QString file = Temp(QStringLiteral("art.png"));
  ASSERT_TRUE(Artwork(400, 300).save(file, "PNG"));
  const auto version = [this] {
    return dm->Text(QStringLiteral("系统参数/型号")) + QStringLiteral(":EX-01 ") + dm->Text(QStringLiteral("系统参数/版本")) +
           QStringLiteral(":V 1.2.3");
  };
  const struct {
    const char* Name;
    std::function<void()> Meanwhile;
  } cases[] = {
      {"a card answers", [&] { window->DisplayVersionToStatusBar(QStringLiteral("01 01 02 03 01")); }},
      {"the language changes", [&] { ChooseEnglish(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Click(node);
    NextFiles() = {file};
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(held.size(), 1u);
    const QString working = window->RzStatusPane1->Caption();
    ASSERT_TRUE(working.endsWith(QStringLiteral(" 0%")));
    c.Meanwhile();
    EXPECT_TRUE(window->RzStatusPane1->Caption().endsWith(QStringLiteral(" 0%")));
    Finish();
    EXPECT_EQ(window->RzStatusPane1->Caption(), version());
    EXPECT_EQ(window->StatusPaneCaption(), version());
  }
}

// A photograph far larger than its screen is kept no larger than the screen or the page's preview, whichever
// is larger: the screen file stays small and quick to save and open, and the area shows what the picture
// kept gives fitted into it, as every later reduction does.
TEST_F(ImagePages, APhotographLargerThanItsScreenIsKeptAtTheSizeTheScreenCanShow) {
  MakeScreen(2, 32, 16);
  rz::TTreeNode* node = Add(window->rztbGraphic);
  const QString file = Temp(QStringLiteral("photo.jpg"));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  QPainter(&photo).fillRect(QRect(600, 400, 1800, 1200), Qt::yellow);
  ASSERT_TRUE(photo.save(file, "JPG", 90));
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  const QSize room = LED()->ClientRect().size().expandedTo(window->pnPreview->size());
  const TDocPicture stored = Base64ToGraphic(ChildText(node, dockey::Content));
  ASSERT_EQ(stored.Kind, TDocPicture::pkBitmap);
  EXPECT_EQ(stored.Bitmap.size(), photo.size().scaled(room, Qt::KeepAspectRatio));
  auto* element = ElementOf<TLEDPicture>(node);
  ASSERT_TRUE(element);
  const auto reduced = [&] {
    return TfmMain::GraphicToPic(stored.Bitmap, Stored(node, dockey::Threshold), Stored(node, dockey::ThresholdG),
                                 Stored(node, dockey::ThresholdB), element->ClientWidth(), element->ClientHeight(), 3);
  };
  EXPECT_EQ(element->Bitmap(), reduced());
  // The save waits for work still running, which runs from the event loop from now on.
  window->FImageWork->Runner = [](std::function<void()> job) {
    QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
  };
  window->S2->trigger();
  // Its 24-bit bitmap alone would have made some 24 MB of text.
  EXPECT_LT(QFileInfo(window->ScreenDataOf(screen)->FileName()).size(), 1024 * 1024);
}

// The GIF page's preview box is a black box: nothing lit before a GIF is opened, then the first frame fitted
// into it and centred, with the reduced result shown apart in its corner.
TEST_F(ImagePages, TheGifPreviewShowsNoStrayLinesAndTheFirstFrameFittedAndCentred) {
  MakeScreen(2, 64, 32);
  Add(window->rztbGif);
  QCoreApplication::processEvents();
  const auto lit = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) > 40;
    return count;
  };
  EXPECT_EQ(lit(window->pnPreviewGif->grab().toImage()), 0);
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("ball.gif")), 100, 60, 3)};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  const QRect box = window->pnPreviewGif->rect();
  const QRect shown = window->imgPreviewGif->geometry();
  EXPECT_EQ(shown.size(), QSize(100, 60).scaled(box.size(), Qt::KeepAspectRatio));
  EXPECT_LE(std::abs(shown.center().x() - box.center().x()), 1);
  EXPECT_LE(std::abs(shown.center().y() - box.center().y()), 1);
  EXPECT_FALSE(window->pnShow->isHidden());
  window->GroupBox13->grab().save(OutputPath(QStringLiteral("gifpage_preview.png")));
}

// A picture's stored text is decoded off the main thread, once: the open leaves the picture it read for the
// area, so showing the area again and moving its thresholds need no decoding; a picture not known yet is
// decoded for the preview while the window answers. Every reduction runs off the main thread and equals
// the reduction of the decoded stored picture.
TEST_F(ImagePages, AStoredPictureIsDecodedOffTheMainThreadOnceAndThresholdsReduceFromIt) {
  rz::TTreeNode* text = Add(window->rztbText);
  rz::TTreeNode* node = Add(window->rztbGraphic);
  const QString file = Temp(QStringLiteral("art.png"));
  ASSERT_TRUE(Artwork(400, 300).save(file, "PNG"));
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  const QImage stored = Base64ToGraphic(ChildText(node, dockey::Content)).Bitmap;
  ASSERT_TRUE(window->FSourcePictures.contains(GUID(node)));
  EXPECT_EQ(window->FSourcePictures[GUID(node)].Picture.convertToFormat(QImage::Format_RGB32),
            stored.convertToFormat(QImage::Format_RGB32));
  auto* element = ElementOf<TLEDPicture>(node);
  const auto reduced = [&](int red) {
    return TfmMain::GraphicToPic(stored, red, Stored(node, dockey::ThresholdG), Stored(node, dockey::ThresholdB),
                                 element->ClientWidth(), element->ClientHeight(), 2);
  };

  // Shown again: the preview at once, nothing to decode.
  Click(text);
  Click(node);
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(window->imgPreview->pixmap().isNull());

  // A threshold: stored at once, reduced off the main thread.
  const QString shown = ChildText(node, dockey::ShowPic);
  Step(window->tbQValue, 60);
  TTimer::Advance(200);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::Threshold), QStringLiteral("60"));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(window->RzStatusPane1->Caption(), QStringLiteral("正在处理 0%"));
  EXPECT_EQ(ChildText(node, dockey::ShowPic), shown);
  Finish();
  EXPECT_EQ(element->Bitmap(), reduced(60));
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowPic)).Bitmap.convertToFormat(QImage::Format_RGB32), reduced(60));

  // A picture not known (as after opening the screen file): the preview waits for its decoding, the tree
  // answers meanwhile, and then the picture is known.
  window->FSourcePictures.clear();
  Click(text);
  Click(node);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_TRUE(window->imgPreview->pixmap().isNull());
  EXPECT_EQ(window->RzStatusPane1->Caption(), QStringLiteral("正在处理 0%"));
  Click(text);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbTextEdit);
  Click(node);
  Finish();
  EXPECT_FALSE(window->imgPreview->pixmap().isNull());
  EXPECT_LE(window->imgPreview->pixmap().width(), window->pnPreview->width());
  EXPECT_TRUE(window->FSourcePictures.contains(GUID(node)));
  Click(text);
  Click(node);
  EXPECT_TRUE(held.empty());
  SaveWindow(QStringLiteral("picturepage_decoded.png"));

  // Thresholds moved while another file is read: the opened picture is kept and reduced with them, in
  // whichever order the two pieces of work end.
  for (bool reductionFirst : {true, false}) {
    SCOPED_TRACE(reductionFirst ? "reduction ends first" : "open ends first");
    const QString second = Temp(QStringLiteral("second.png"));
    ASSERT_TRUE(Artwork(300, 400).mirrored(true, false).save(second, "PNG"));
    NextFiles() = {second};
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    const int red = reductionFirst ? 90 : 120;
    Step(window->tbQValue, red);
    TTimer::Advance(200);
    ASSERT_EQ(held.size(), 2u);
    Finish(/*newestFirst=*/reductionFirst);
    Finish();  // the reduction the open asks for when the thresholds moved meanwhile
    EXPECT_TRUE(held.empty());
    const QImage opened = Base64ToGraphic(ChildText(node, dockey::Content)).Bitmap;
    // Kept no larger than its preview, the screen being smaller.
    ASSERT_EQ(opened.size(), QSize(300, 400).scaled(window->pnPreview->size(), Qt::KeepAspectRatio));
    EXPECT_EQ(element->Bitmap(), TfmMain::GraphicToPic(opened, red, Stored(node, dockey::ThresholdG),
                                                       Stored(node, dockey::ThresholdB), element->ClientWidth(),
                                                       element->ClientHeight(), 2));
    EXPECT_EQ(Area(node)->GetAttribute(dockey::Threshold), QString::number(red));
    QFile::remove(second);
  }
}

TEST_F(ImagePages, AnUnreadablePictureIsReportedAndLeavesTheAreaAsItWas) {
  rz::TTreeNode* node = Add(window->rztbGraphic);
  const QString bad = Temp(QStringLiteral("broken.jpg"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture at all");
  f.close();
  const auto attrs = Area(node)->GetAttributeCount();
  const QString show = ChildText(node, dockey::ShowPic), content = ChildText(node, dockey::Content);
  NextFiles() = {bad};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors().front().Text.contains(QStringLiteral("broken.jpg")));
  EXPECT_EQ(ChildText(node, dockey::Content), content);
  EXPECT_EQ(ChildText(node, dockey::ShowPic), show);
  EXPECT_EQ(Area(node)->GetAttributeCount(), attrs);
}

TEST_F(ImagePages, ThresholdStepsReduceOnceAfterTheBarsStopAndForTheirOwnArea) {
  rz::TTreeNode* first = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  rz::TTreeNode* second = Add(window->rztbGraphic);
  Click(first);
  const QString shown = ChildText(first, dockey::ShowPic);
  const QString red = Area(first)->GetAttribute(dockey::Threshold);
  const QString secondRed = Area(second)->GetAttribute(dockey::Threshold);
  const QString secondGreen = Area(second)->GetAttribute(dockey::ThresholdG);

  // Three steps within 200 ms: nothing until 200 ms after the last, then once.
  Step(window->tbQValue, 120);
  Step(window->tbQValue, 90);
  Step(window->tbQValue, 60);
  TTimer::Advance(149);
  EXPECT_EQ(Area(first)->GetAttribute(dockey::Threshold), red);
  EXPECT_EQ(ChildText(first, dockey::ShowPic), shown);
  TTimer::Advance(1);
  EXPECT_EQ(Area(first)->GetAttribute(dockey::Threshold), QStringLiteral("60"));
  // Reduced off the main thread.
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(ChildText(first, dockey::ShowPic), shown);
  Finish();
  EXPECT_NE(ChildText(first, dockey::ShowPic), shown);
  EXPECT_FALSE(window->tmrPicRGBChange->Enabled());
  EXPECT_EQ(ElementOf<TLEDPicture>(first)->QValueR(), 60);
  EXPECT_EQ(window->Label35->text(), QStringLiteral("阙值:60"));

  // A change still pending when another area is selected goes into its own area at once.
  window->tbQValueGreen->SetPosition(100);
  Click(second);
  EXPECT_EQ(Area(first)->GetAttribute(dockey::ThresholdG), QStringLiteral("100"));
  EXPECT_EQ(Area(second)->GetAttribute(dockey::ThresholdG), secondGreen);
  EXPECT_EQ(window->tbQValueGreen->Position(), secondGreen.toInt());  // the second area's own value
  TTimer::Advance(1000);
  EXPECT_EQ(Area(second)->GetAttribute(dockey::ThresholdG), secondGreen);
  EXPECT_EQ(Area(second)->GetAttribute(dockey::Threshold), secondRed);
}

TEST_F(ImagePages, StepsAndSizingPendingWhenAnotherAreaIsSelectedGoIntoTheirOwnAreaAtOnce) {
  rz::TTreeNode* first = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  rz::TTreeNode* second = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  const QString secondShown = ChildText(second, dockey::ShowPic), secondRed = Area(second)->GetAttribute(dockey::Threshold);
  const auto unchangedSecond = [&] {
    EXPECT_EQ(ChildText(second, dockey::ShowPic), secondShown);
    EXPECT_EQ(Area(second)->GetAttribute(dockey::Threshold), secondRed);
    EXPECT_EQ(Area(second)->GetAttribute(dockey::Width), QStringLiteral("64"));
  };

  // Three red steps, then the other area at once.
  Click(first);
  const QString shown = ChildText(first, dockey::ShowPic);
  Step(window->tbQValue, 120);
  Step(window->tbQValue, 90);
  Step(window->tbQValue, 60);
  Click(second);
  Finish();
  EXPECT_FALSE(window->tmrPicRGBChange->Enabled());
  EXPECT_EQ(Area(first)->GetAttribute(dockey::Threshold), QStringLiteral("60"));
  EXPECT_EQ(ElementOf<TLEDPicture>(first)->QValueR(), 60);
  EXPECT_NE(ChildText(first, dockey::ShowPic), shown);
  EXPECT_EQ(window->tbQValue->Position(), secondRed.toInt());
  TTimer::Advance(1000);
  unchangedSecond();

  // A resize still waiting for its reduction.
  Click(first);
  Tree().setFocus();
  QTest::keyClick(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_TRUE(window->tmrPicRGBChange->Enabled());
  Click(second);
  Finish();
  EXPECT_EQ(Base64ToGraphic(ChildText(first, dockey::ShowPic)).Bitmap.width(), ElementOf<TLEDPicture>(first)->ClientWidth());
  EXPECT_EQ(ElementOf<TLEDPicture>(first)->ClientWidth(), 68);
  TTimer::Advance(1000);
  unchangedSecond();

  // A GIF's reduction leaves for its own area too, and comes back there.
  rz::TTreeNode* gif = Add(window->rztbGif);
  const QString file = AnimatedFile(Temp(QStringLiteral("pending.gif")), 64, 32, 5);
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  Finish();
  window->tbQValueGif->SetPosition(100);
  Click(second);
  EXPECT_EQ(Area(gif)->GetAttribute(dockey::Threshold), QStringLiteral("100"));
  ASSERT_EQ(held.size(), 1u);
  Finish();
  auto* element = ElementOf<TLEDGIFAnimate>(gif);
  EXPECT_EQ(element->QValueR(), 100);
  auto converted = LoadImageFramesAsGif(file, true);
  auto expected = window->GraphicToGif(converted.get(), 100, Stored(gif, dockey::ThresholdG), Stored(gif, dockey::ThresholdB),
                                       element->ClientWidth(), element->ClientHeight(), 2);
  EXPECT_EQ(Base64ToGraphic(ChildText(gif, dockey::ShowGif)).Data, Bytes(*expected));
  unchangedSecond();
}

// Selecting the screen or another program empties the design screen of the area's element: a threshold
// still waiting for its quiet time went nowhere.
TEST_F(ImagePages, StepsPendingWhenTheScreenOrAnotherProgramIsSelectedGoIntoTheirArea) {
  rz::TTreeNode* picture = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  window->rztbProgramClick();
  rz::TTreeNode* other = Tree().Selected();
  const struct {
    const char* Route;
    rz::TTreeNode* Selected;
    int Red;
  } routes[] = {{"screen", screen, 60}, {"other program", other, 90}};
  for (const auto& route : routes) {
    Click(picture);
    const QString shown = ChildText(picture, dockey::ShowPic);
    Step(window->tbQValue, route.Red);
    Click(route.Selected);
    Finish();
    TTimer::Advance(1000);
    Finish();
    EXPECT_EQ(Area(picture)->GetAttribute(dockey::Threshold), QString::number(route.Red)) << route.Route;
    EXPECT_NE(ChildText(picture, dockey::ShowPic), shown) << route.Route;
  }
  // A GIF's the same.
  Click(program);
  rz::TTreeNode* gif = Add(window->rztbGif);
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("leaves.gif")), 64, 32, 5)};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  Finish();
  const QString shown = ChildText(gif, dockey::ShowGif);
  window->tbQValueGif->SetPosition(255);  // nothing lights
  Click(screen);
  Finish();
  TTimer::Advance(1000);
  Finish();
  EXPECT_EQ(Area(gif)->GetAttribute(dockey::Threshold), QStringLiteral("255"));
  EXPECT_NE(ChildText(gif, dockey::ShowGif), shown);
}

// A file opened into an area whose program leaves the design screen before the work comes back (the screen
// or another program shown meanwhile) still reaches the area: the picture as opened, its result with the
// threshold moved meanwhile, the background; the area shows them when its program is shown again.
TEST_F(ImagePages, AFileOpenedReachesItsAreaWhenTheScreenOrAnotherProgramIsShownMeanwhile) {
  window->LoadAnimateTypes(QStringLiteral("30"));
  window->rztbProgramClick();
  rz::TTreeNode* other = Tree().Selected();
  const QString jpeg = JpegFile();
  QImage loaded;
  ASSERT_TRUE(QImageReader(jpeg).read(&loaded));
  loaded = loaded.convertToFormat(QImage::Format_RGB32);
  auto animation = LoadImageFramesAsGif(AnimatedFile(Temp(QStringLiteral("turn.gif")), 64, 32, 5), true);
  auto back = LoadImageFramesAsGif(AnimatedFile(Temp(QStringLiteral("back.gif")), 40, 20, 4), true);
  const struct {
    const char* Route;
    rz::TTreeNode* Shown;
  } routes[] = {{"screen", screen}, {"other program", other}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Route);
    // Work comes back after the area's program left the design screen, and is shown again.
    const auto leave = [&] {
      Click(route.Shown);
      Finish();
      Finish();
      EXPECT_TRUE(held.empty());
      Click(program);
    };

    Click(program);
    rz::TTreeNode* picture = Add(window->rztbGraphic);
    NextFiles() = {jpeg};
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    Step(window->tbQValue, 99);
    leave();
    EXPECT_EQ(Base64ToGraphic(ChildText(picture, dockey::Content)).Bitmap.convertToFormat(QImage::Format_RGB32), loaded);
    auto* element = ElementOf<TLEDPicture>(picture);
    ASSERT_NE(element, nullptr);
    const QImage expected = window->GraphicToPic(loaded, 99, Stored(picture, dockey::ThresholdG),
                                                 Stored(picture, dockey::ThresholdB), element->ClientWidth(),
                                                 element->ClientHeight(), 2);
    EXPECT_EQ(Base64ToGraphic(ChildText(picture, dockey::ShowPic)).Bitmap.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(element->Bitmap(), expected);

    rz::TTreeNode* gif = Add(window->rztbGif);
    NextFiles() = {Temp(QStringLiteral("turn.gif"))};
    QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
    Step(window->tbQValueGif, 99);
    leave();
    EXPECT_EQ(Base64ToGraphic(ChildText(gif, dockey::Content)).Data, Bytes(*animation));
    auto* gifElement = ElementOf<TLEDGIFAnimate>(gif);
    ASSERT_NE(gifElement, nullptr);
    auto reduced = window->GraphicToGif(animation.get(), 99, Stored(gif, dockey::ThresholdG),
                                        Stored(gif, dockey::ThresholdB), gifElement->ClientWidth(),
                                        gifElement->ClientHeight(), 2);
    EXPECT_EQ(Base64ToGraphic(ChildText(gif, dockey::ShowGif)).Data, Bytes(*reduced));
    EXPECT_EQ(gifElement->Gif().Images().Count(), 5);

    Click(gif);
    window->PageControl4->SetActivePage(window->TabSheet2);
    Pick(window->edtBgAnimateType, window->edtBgAnimateType->findText(QStringLiteral("自定义GIF")));
    NextFiles() = {Temp(QStringLiteral("back.gif"))};
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    leave();
    EXPECT_EQ(Base64ToGraphic(ChildText(gif, dockey::Background)).Data, Bytes(*back));
    EXPECT_TRUE(ElementOf(gif)->BackGround().HasPicture());
  }
  EXPECT_TRUE(Errors().empty());
}

// A save while an opened file or a reduction is still under way waits for it: the file holds the picture,
// its result and the background, not what the area held before.
TEST_F(ImagePages, ASaveWhileAFileIsOpenedWritesWhatTheWorkGives) {
  // The work runs from the event loop, as the results of a pool thread come back.
  window->FImageWork->Runner = [](std::function<void()> job) {
    QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
  };
  window->LoadAnimateTypes(QStringLiteral("30"));
  rz::TTreeNode* picture = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Step(window->tbQValue, 99);
  Click(program);
  rz::TTreeNode* gif = Add(window->rztbGif);
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("turn.gif")), 64, 32, 5)};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  window->PageControl4->SetActivePage(window->TabSheet2);
  Pick(window->edtBgAnimateType, window->edtBgAnimateType->findText(QStringLiteral("自定义GIF")));
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("back.gif")), 40, 20, 4)};
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  ASSERT_GT(window->FImageWork->Running(), 0);

  window->S2->trigger();
  EXPECT_EQ(window->FImageWork->Running(), 0);
  const IFreeNode root = LoadScreenDocument(window->ScreenDataOf(screen)->FileName());
  const auto saved = [&](rz::TTreeNode* node) {
    const QString id = Area(node)->GetAttribute(dockey::ID);
    for (int p = 0; p < root->ChildCount(); ++p)
      for (int a = 0; a < root->ChildNodes(p)->ChildCount(); ++a)
        if (root->ChildNodes(p)->ChildNodes(a)->GetAttribute(dockey::ID) == id) return root->ChildNodes(p)->ChildNodes(a);
    return IFreeNode();
  };
  ASSERT_TRUE(saved(picture));
  ASSERT_TRUE(saved(gif));
  const struct {
    rz::TTreeNode* Node;
    QString Child;
  } cases[] = {{picture, dockey::Content}, {picture, dockey::ShowPic}, {gif, dockey::Content},
               {gif, dockey::ShowGif}, {gif, dockey::Background}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Child.toStdString());
    const IFreeNode child = saved(c.Node)->SelectSingleNode(c.Child);
    ASSERT_TRUE(child);
    EXPECT_NE(child->Text(), QString());
  }
  EXPECT_EQ(saved(picture)->GetAttribute(dockey::Threshold), QStringLiteral("99"));
  // Nothing came back after the save.
  QCoreApplication::processEvents();
  EXPECT_EQ(saved(picture)->XML(), Area(picture)->XML());
  EXPECT_EQ(saved(gif)->XML(), Area(gif)->XML());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ImagePages, OnASingleColourScreenGreenAndBlueChangeNothing) {
  MakeScreen(0);
  rz::TTreeNode* node = Add(window->rztbGraphic);
  ASSERT_EQ(window->GetScreenType(node), 1);
  const QString green = Area(node)->GetAttribute(dockey::ThresholdG), blue = Area(node)->GetAttribute(dockey::ThresholdB);
  EXPECT_FALSE(window->tbQValueGreen->isEnabled());
  EXPECT_FALSE(window->tbQValueBlue->isEnabled());
  window->tbQValueGreen->SetPosition(10);
  window->tbQValueBlue->SetPosition(20);
  TTimer::Advance(200);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::ThresholdG), green);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::ThresholdB), blue);
  EXPECT_EQ(ElementOf<TLEDPicture>(node)->QValueG(), green.toInt());
}

TEST_F(ImagePages, MovingKeepsTheReducedPictureAndSizingReducesItOnce) {
  rz::TTreeNode* node = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  auto* element = ElementOf<TLEDPicture>(node);
  const QString shown = ChildText(node, dockey::ShowPic);
  Click(node);
  // Moving, by the keys and by the mouse.
  Tree().setFocus();
  QTest::keyClick(&Tree(), Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(Area(node)->GetAttribute(dockey::Left), QStringLiteral("4"));
  const int n = LED()->Size();
  const auto pixel = [n](int x, int y) { return QPoint(n * x + 1 + n / 2, n * y + 1 + n / 2); };
  QTest::mousePress(LED(), Qt::LeftButton, {}, pixel(20, 8));
  now += 150;
  QTest::mouseMove(LED(), pixel(40, 12));
  QTest::mouseRelease(LED(), Qt::LeftButton, {}, pixel(40, 12));
  ASSERT_NE(Area(node)->GetAttribute(dockey::Left), QStringLiteral("4"));
  EXPECT_FALSE(window->tmrPicRGBChange->Enabled());
  TTimer::Advance(1000);
  EXPECT_EQ(ChildText(node, dockey::ShowPic), shown);

  // Sizing: reduced once, 200 ms after the last change, at the new size.
  Tree().setFocus();
  QTest::keyClick(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
  now += 50;
  TTimer::Advance(50);
  QTest::keyClick(&Tree(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(window->tmrPicRGBChange->Enabled());
  TTimer::Advance(199);
  EXPECT_EQ(ChildText(node, dockey::ShowPic), shown);
  TTimer::Advance(1);
  Finish();
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowPic)).Bitmap.width(), element->ClientWidth());
  EXPECT_EQ(element->ClientWidth(), 72);
  EXPECT_FALSE(window->tmrPicRGBChange->Enabled());
}

// The size estimate follows the room the reduced picture has: 256 x 128 dots in three colours are 12 KB,
// 64 x 128 dots 3 KB.
// The status bar shows the selected area's size estimate as it changes, as it does for subtitles and cool
// words: a picture or GIF opened, or reduced into a new size; a result that comes back for an area not
// selected leaves the selected area's.
TEST_F(ImagePages, TheSizePaneFollowsThePictureOrGifOfTheSelectedArea) {
  MakeScreen(2, 512, 256);
  const auto pane = [&](rz::TTreeNode* node) { return Area(node)->GetAttribute(dockey::MaxSize) + u'k'; };
  rz::TTreeNode* picture = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  ASSERT_EQ(Stored(picture, dockey::MaxSize), 12);
  EXPECT_EQ(window->rzspMaxSize->Caption(), pane(picture));

  window->GroupBox11->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Retype(window->edtPW, QStringLiteral("64"), Qt::Key_Tab);
  TTimer::Advance(200);
  Finish();
  ASSERT_EQ(Stored(picture, dockey::MaxSize), 3);
  EXPECT_EQ(window->rzspMaxSize->Caption(), pane(picture));

  rz::TTreeNode* gif = Add(window->rztbGif);
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("size.gif")), 80, 40, 4)};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  Finish();
  ASSERT_GT(Stored(gif, dockey::MaxSize), 12);
  EXPECT_EQ(window->rzspMaxSize->Caption(), pane(gif));

  // Opened into the GIF area, come back while the picture area is selected.
  NextFiles() = {AnimatedFile(Temp(QStringLiteral("later.gif")), 80, 40, 8)};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  Click(picture);
  Finish();
  EXPECT_EQ(window->rzspMaxSize->Caption(), pane(picture));
}

TEST_F(ImagePages, ASizedPictureAreaStoresTheSizeEstimateOfItsNewRoom) {
  MakeScreen(2, 512, 256);
  rz::TTreeNode* node = Add(window->rztbGraphic);
  NextFiles() = {JpegFile()};
  QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
  Finish();
  auto* element = ElementOf<TLEDPicture>(node);
  ASSERT_EQ(element->ClientWidth(), 256);
  ASSERT_EQ(element->ClientHeight(), 128);
  EXPECT_EQ(Stored(node, dockey::MaxSize), 12);

  window->GroupBox11->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Retype(window->edtPW, QStringLiteral("64"), Qt::Key_Tab);
  ASSERT_EQ(element->ClientWidth(), 64);
  TTimer::Advance(200);
  Finish();
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowPic)).Bitmap.width(), 64);
  EXPECT_EQ(Stored(node, dockey::MaxSize), 3);
}

// A picture or GIF area that its program's display pulls into the screen is cut narrower: its picture is
// reduced again into the new room from the picture as opened, as the card gets it, instead of showing the
// old result cut into pages.
TEST_F(ImagePages, AnImageAreaPulledNarrowerIsReducedIntoItsNewRoom) {
  for (rz::TRzToolButton* button : {window->rztbGraphic, window->rztbGif}) {
    SCOPED_TRACE(button->objectName().toStdString());
    if (button == window->rztbGif) MakeScreen(1);
    rz::TTreeNode* node = Add(button);
    const bool gif = button == window->rztbGif;
    NextFiles() = {gif ? AnimatedFile(Temp(QStringLiteral("pulled.gif")), 80, 40, 3) : JpegFile()};
    QTest::mouseClick(gif ? window->SpeedButton3 : window->SpeedButton2, Qt::LeftButton);
    Finish();
    const QString shown = gif ? dockey::ShowGif : dockey::ShowPic;
    const auto storedWidth = [&] {
      const TDocPicture stored = Base64ToGraphic(ChildText(node, shown));
      if (!stored.IsGif()) return stored.Bitmap.width();
      gif::TGIFImage frames;
      QBuffer buffer;
      buffer.setData(stored.Data);
      buffer.open(QIODevice::ReadOnly);
      frames.LoadFromStream(buffer);
      return frames.Bitmap().width();
    };
    const int width = ElementOf(node)->ClientWidth();
    ASSERT_EQ(storedWidth(), width);
    // Stored reaching out of the 128 dots of the screen by half its width, as a hand-edited file or an
    // older screen size leaves it.
    Area(node)->SetAttribute(dockey::Left, QString::number(128 - width / 2));
    window->rztbProgramClick();
    Click(program);
    Finish();
    TLEDElement* element = ElementOf(node);
    ASSERT_EQ(element->ClientWidth(), width / 2);
    EXPECT_EQ(storedWidth(), width / 2);
    const QImage result = gif ? ElementOf<TLEDGIFAnimate>(node)->Gif().Bitmap() : ElementOf<TLEDPicture>(node)->Bitmap();
    EXPECT_EQ(result.width(), width / 2);
    if (!gif) {
      EXPECT_EQ(element->PageCount(), 1);
    }
    // Shown again as it stands now, nothing is left to reduce.
    window->rztbProgramClick();
    Click(program);
    EXPECT_TRUE(held.empty());
  }
}

// A subtitle that its program's display pulls into the screen is cut narrower: its text is laid out
// again in the new room, as the card lays it out, instead of showing lines laid out for the old width.
TEST_F(ImagePages, ASubtitlePulledNarrowerIsLaidOutAgainInItsNewRoom) {
  rz::TTreeNode* node = Add(window->rztbSubtitle);
  QTest::keyClicks(window->MyRichEdit1->rve, QStringLiteral("ABCDEFGH IJKLMNOP QRSTUVWX"));
  TTimer::Advance(300);
  const auto stored = [&] { return Base64ToGraphic(ChildText(node, dockey::ShowStream)).Bitmap; };
  const int width = ElementOf(node)->ClientWidth();
  ASSERT_EQ(stored().width(), width);
  Area(node)->SetAttribute(dockey::Left, QString::number(128 - width / 2));
  window->rztbProgramClick();
  Click(program);
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  TLEDElement* element = ElementOf(node);
  ASSERT_EQ(element->ClientWidth(), width / 2);
  TRichTextRenderArgs args;
  args.Width = element->ClientWidth();
  args.Height = element->ClientHeight();
  QImage card = RenderRichTextBase64(ChildText(node, dockey::Content), args);
  ReduceToPlanes(card, 2);
  ASSERT_EQ(card.width(), width / 2);
  EXPECT_EQ(stored().size(), card.size());
  EXPECT_EQ(stored(), card);
  EXPECT_EQ(element->BmpShow(), card);
}

TEST_F(ImagePages, AGifAreaWithoutContentGetsAnEmptyResult) {
  rz::TTreeNode* node = Add(window->rztbGif);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbGifEdit);
  EXPECT_EQ(window->tbQValueGif->Max(), 255);
  window->tbQValueGif->SetPosition(40);
  EXPECT_EQ(window->Label42->text(), QStringLiteral("阙值:40"));
  TTimer::Advance(200);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(Area(node)->GetAttribute(dockey::Threshold), QStringLiteral("40"));
  EXPECT_EQ(ChildText(node, dockey::ShowGif), QString());
  EXPECT_TRUE(ElementOf<TLEDGIFAnimate>(node)->Gif().Empty());
}

TEST_F(ImagePages, OpeningAnAnimationConvertsOffTheMainThreadWithProgressAndTheSynchronousResult) {
  rz::TTreeNode* text = Add(window->rztbText);
  rz::TTreeNode* node = Add(window->rztbGif);
  const QString file = AnimatedFile(Temp(QStringLiteral("walk.gif")), 320, 240, 100);
  const std::vector<int>& progress = RecordProgress();
  const QString status = window->RzStatusPane1->Caption();
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  ASSERT_EQ(FileRequests().back().Filter, QStringLiteral("GIF Image (*.gif)|*.gif"));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(window->RzStatusPane1->Caption(), QStringLiteral("正在处理 0%"));
  EXPECT_EQ(ChildText(node, dockey::Content), QString());

  // The window answers while the work runs.
  Click(text);
  EXPECT_EQ(Tree().Selected(), text);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbTextEdit);

  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(window->RzStatusPane1->Caption(), status);

  // Byte for byte what the conversion and the reduction give when called directly.
  auto converted = LoadImageFramesAsGif(file, true);
  ASSERT_EQ(converted->Images().Count(), 34);
  const TDocPicture content = Base64ToGraphic(ChildText(node, dockey::Content));
  ASSERT_TRUE(content.IsGif());
  EXPECT_EQ(content.Data, Bytes(*converted));
  auto* element = ElementOf<TLEDGIFAnimate>(node);
  auto expected = window->GraphicToGif(converted.get(), Stored(node, dockey::Threshold), Stored(node, dockey::ThresholdG),
                                       Stored(node, dockey::ThresholdB), element->ClientWidth(), element->ClientHeight(), 2);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowGif)).Data, Bytes(*expected));
  EXPECT_EQ(element->Gif().Images().Count(), 34);

  Click(node);
  SaveWindow(QStringLiteral("gifpage.png"));

  // Reducing again: a newer change supersedes one still running.
  window->tbQValueGif->SetPosition(100);
  TTimer::Advance(200);
  window->tbQValueGif->SetPosition(30);
  TTimer::Advance(200);
  ASSERT_EQ(held.size(), 2u);
  Finish(/*newestFirst=*/false);
  auto newest = window->GraphicToGif(converted.get(), 30, Stored(node, dockey::ThresholdG), Stored(node, dockey::ThresholdB),
                                     element->ClientWidth(), element->ClientHeight(), 2);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowGif)).Data, Bytes(*newest));
  EXPECT_EQ(Area(node)->GetAttribute(dockey::Threshold), QStringLiteral("30"));
}

// A GIF threshold moved while a file is converted neither drops the converted GIF nor is lost: the GIF is
// stored and reduced with the new threshold. Shown again, the area's first frame needs no decoding.
TEST_F(ImagePages, AGifThresholdMovedWhileAFileConvertsKeepsTheGifAndReducesItWithTheNewThreshold) {
  rz::TTreeNode* text = Add(window->rztbText);
  rz::TTreeNode* node = Add(window->rztbGif);
  const QString file = AnimatedFile(Temp(QStringLiteral("moving.gif")), 64, 32, 6);
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  window->tbQValueGif->SetPosition(77);
  TTimer::Advance(200);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::Threshold), QStringLiteral("77"));
  Finish(/*newestFirst=*/true);
  Finish();
  EXPECT_TRUE(held.empty());
  auto converted = LoadImageFramesAsGif(file, true);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::Content)).Data, Bytes(*converted));
  auto* element = ElementOf<TLEDGIFAnimate>(node);
  auto expected = window->GraphicToGif(converted.get(), 77, Stored(node, dockey::ThresholdG),
                                       Stored(node, dockey::ThresholdB), element->ClientWidth(),
                                       element->ClientHeight(), 2);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowGif)).Data, Bytes(*expected));
  Click(text);
  Click(node);
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(window->imgPreviewGif->pixmap().isNull());
}

TEST_F(ImagePages, ABackgroundStillConvertingIsDroppedByATypeChangeAndAnUnreadableOneChangesNothing) {
  rz::TTreeNode* node = Add(window->rztbText);
  window->PageControl4->SetActivePage(window->TabSheet2);
  const int custom = window->edtBgAnimateType->findText(QStringLiteral("自定义GIF"));
  ASSERT_GT(custom, 0);
  Pick(window->edtBgAnimateType, custom);
  const IFreeNode background = Area(node)->SelectSingleNode(dockey::Background);

  const QString bad = Temp(QStringLiteral("broken.gif"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GIF89a but nothing after");
  f.close();
  NextFiles() = {bad};
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors().front().Text.contains(QStringLiteral("broken.gif")));
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(background->Text(), QString());
  Messages().clear();

  NextFiles() = {AnimatedFile(Temp(QStringLiteral("late.gif")), 40, 20, 4)};
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(held.size(), 1u);
  Pick(window->edtBgAnimateType, custom);
  Finish();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(background->Text(), QString());
  EXPECT_FALSE(ElementOf(node)->BackGround().HasPicture());
  EXPECT_EQ(window->RzStatusPane1->Caption().contains(QStringLiteral("%")), false);
}

// A stored background that does not read is not shown to the user: it goes to the trace output, which
// stays silent unless tracing is switched on.
TEST_F(ImagePages, ASpoiltStoredBackgroundIsTracedOnlyWhenTracingIsOn) {
  rz::TTreeNode* node = Add(window->rztbText);
  const IFreeNode background = Area(node)->SelectSingleNode(dockey::Background);
  ASSERT_TRUE(background);
  background->SetAttribute(dockey::BackKind, QStringLiteral("3"));
  background->SetText(QStringLiteral("%%% no Base64 %%%"));
  ASSERT_FALSE(TraceEnabled);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    TraceEnabled = on;
    testing::internal::CaptureStdout();
    Click(screen);
    Click(program);
    const std::string traced = testing::internal::GetCapturedStdout();
    TraceEnabled = false;
    EXPECT_EQ(traced.find("ApplyStoredBackground") != std::string::npos, on) << traced;
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(ElementOf(node)->BackGround().HasPicture());
  }
}

TEST_F(ImagePages, TheResultPanelsStayAtTheBottomOfTheirPreviewPanels) {
  const struct {
    rz::TRzToolButton* Add;
    rz::TRzPanel *Preview, *Result;
  } pages[] = {{window->rztbGraphic, window->pnPreview, window->pnPic}, {window->rztbGif, window->pnPreviewGif, window->pnShow}};
  for (const auto& [button, preview, result] : pages) {
    SCOPED_TRACE(preview->objectName().toStdString());
    Add(button);
    ASSERT_TRUE(preview->isVisible());
    preview->resize(preview->width(), 100);
    EXPECT_EQ(result->y(), 100 - result->height());
    preview->resize(preview->width(), 138);
    EXPECT_EQ(result->y(), 138 - result->height());
  }
}

TEST_F(ImagePages, AReductionOnAWorkerThreadEndsAsTheSynchronousOne) {
  window->FImageWork->Runner = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
  rz::TTreeNode* node = Add(window->rztbGif);
  const QString file = AnimatedFile(Temp(QStringLiteral("small.gif")), 64, 32, 12);
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->FImageWork->Running() == 0; }, 60000));
  auto converted = LoadImageFramesAsGif(file, true);
  auto* element = ElementOf<TLEDGIFAnimate>(node);
  auto expected = window->GraphicToGif(converted.get(), Stored(node, dockey::Threshold), Stored(node, dockey::ThresholdG),
                                       Stored(node, dockey::ThresholdB), element->ClientWidth(), element->ClientHeight(), 2);
  EXPECT_EQ(Base64ToGraphic(ChildText(node, dockey::ShowGif)).Data, Bytes(*expected));
}

// A new area's background plays with the threshold and delay its document holds and its page shows, the
// ones the card gets, not with none at all until the screen is opened again.
TEST_F(ImagePages, ANewAreasBackgroundPlaysWithTheStoredThresholdAndDelay) {
  window->LoadAnimateTypes(QStringLiteral("30"));
  for (rz::TRzToolButton* button : {window->rztbSubtitle, window->rztbGraphic}) {
    rz::TTreeNode* node = Add(button);
    const IFreeNode background = Area(node)->SelectSingleNode(dockey::Background);
    ASSERT_TRUE(background);
    const int threshold = background->GetAttribute(dockey::Threshold).toInt();
    const int delay = background->GetAttribute(dockey::StaySeconds).toInt();
    ASSERT_EQ(threshold, 187);
    EXPECT_EQ(window->tbBackGround->Position(), threshold);
    EXPECT_EQ(window->edtBgDelay->GetIntValue(), delay);

    Pick(window->edtBgAnimateType, window->edtBgAnimateType->findText(QStringLiteral("自定义GIF")));
    NextFiles() = {AnimatedFile(Temp(QStringLiteral("back.gif")), 40, 20, 3)};
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    Finish();
    ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
    const TLEDBackGround& shown = ElementOf(node)->BackGround();
    ASSERT_TRUE(shown.HasPicture());
    EXPECT_EQ(shown.QValue(), threshold);
    EXPECT_EQ(shown.Delay(), uint32_t(delay));
    Click(program);
  }
}

// A delay typed into the box is kept within 1 to 15 at once, before the box is left: the box shows what is
// stored, and a save or a send meanwhile gives the card and the file that, not 40 or nothing. Cleared, the
// box holds 1, selected so that the next digit takes its place.
TEST_F(ImagePages, ATypedBackgroundDelayIsStoredWithinItsRange) {
  window->LoadAnimateTypes(QStringLiteral("30"));
  rz::TTreeNode* node = Add(window->rztbText);
  window->PageControl4->SetActivePage(window->TabSheet2);
  Pick(window->edtBgAnimateType, window->edtBgAnimateType->findText(QStringLiteral("自定义GIF")));
  const IFreeNode background = Area(node)->SelectSingleNode(dockey::Background);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->edtBgDelay->setFocus();
  const struct {
    const char* Typed;
    const char* Stored;
  } cases[] = {{"7", "7"}, {"40", "15"}, {"0", "1"}, {"", "1"}, {"12", "12"}, {"", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    window->edtBgDelay->selectAll();
    QTest::keyClick(window->edtBgDelay, Qt::Key_Delete);
    QTest::keyClicks(window->edtBgDelay, QString::fromLatin1(c.Typed));
    EXPECT_EQ(window->edtBgDelay->Text(), QString::fromLatin1(c.Stored));
    EXPECT_EQ(background->GetAttribute(dockey::StaySeconds), QString::fromLatin1(c.Stored));
    EXPECT_EQ(ElementOf(node)->BackGround().Delay(), QString::fromLatin1(c.Stored).toUInt());
  }
  QTest::keyClicks(window->edtBgDelay, QStringLiteral("99"));
  QTest::keyClick(window->edtBgDelay, Qt::Key_S, Qt::ControlModifier);
  const IFreeNode root = LoadScreenDocument(window->ScreenDataOf(screen)->FileName());
  const QString id = Area(node)->GetAttribute(dockey::ID);
  QString saved;
  for (int p = 0; p < root->ChildCount(); ++p)
    for (int a = 0; a < root->ChildNodes(p)->ChildCount(); ++a)
      if (root->ChildNodes(p)->ChildNodes(a)->GetAttribute(dockey::ID) == id)
        saved = root->ChildNodes(p)->ChildNodes(a)->SelectSingleNode(dockey::Background)->GetAttribute(dockey::StaySeconds);
  EXPECT_EQ(saved, QStringLiteral("15"));
  QTest::keyClick(window->edtBgDelay, Qt::Key_Tab);
  EXPECT_EQ(window->edtBgDelay->Text(), QStringLiteral("15"));
  EXPECT_EQ(background->GetAttribute(dockey::StaySeconds), QStringLiteral("15"));
}

TEST_F(ImagePages, TheBackgroundPageStoresTypeThresholdDelayAndAPictureThatTheDesignScreenPlays) {
  window->LoadAnimateTypes(QStringLiteral("30"));
  rz::TTreeNode* node = Add(window->rztbSubtitle);
  window->PageControl4->SetActivePage(window->TabSheet2);
  const IFreeNode background = Area(node)->SelectSingleNode(dockey::Background);
  ASSERT_TRUE(background);
  EXPECT_EQ(window->edtBgAnimateType->ItemIndex(), 0);
  EXPECT_FALSE(window->GroupBox9->isEnabled());
  EXPECT_EQ(window->GroupBox9->Color(), TColor(10789024));
  EXPECT_FALSE(window->edtBgDelay->isEnabled());

  const int custom = window->edtBgAnimateType->findText(QStringLiteral("自定义GIF"));
  ASSERT_GT(custom, 0);
  Pick(window->edtBgAnimateType, custom);
  EXPECT_EQ(background->GetAttribute(dockey::BackKind), QStringLiteral("3"));
  EXPECT_TRUE(window->GroupBox9->isEnabled());
  EXPECT_TRUE(window->SpeedButton1->isEnabled());
  EXPECT_EQ(window->GroupBox9->Color(), clWindow);

  const QString file = AnimatedFile(Temp(QStringLiteral("back.gif")), 40, 20, 6);
  NextFiles() = {file};
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  // Converted off the main thread, with progress; the area takes the result when it comes back.
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(window->RzStatusPane1->Caption(), QStringLiteral("正在处理 0%"));
  EXPECT_EQ(background->Text(), QString());
  Finish();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();
  auto converted = LoadImageFramesAsGif(file, true);
  EXPECT_EQ(Base64ToGraphic(background->Text()).Data, Bytes(*converted));
  TLEDElement* element = ElementOf(node);
  ASSERT_TRUE(element->BackGround().HasPicture());
  EXPECT_TRUE(element->BackGround().IsGifPicture());
  EXPECT_EQ(element->BackGround().GifPicture().Images().Count(), 6);

  window->tbBackGround->SetPosition(90);
  EXPECT_EQ(background->GetAttribute(dockey::Threshold), QStringLiteral("90"));
  EXPECT_EQ(element->BackGround().QValue(), 90);
  EXPECT_EQ(window->Label47->text(), QStringLiteral("阙值:90"));
  window->edtBgDelay->SetValue(7);
  EXPECT_EQ(background->GetAttribute(dockey::StaySeconds), QStringLiteral("7"));
  SaveWindow(QStringLiteral("backgroundpage.png"));

  // Saved and opened again, the design screen plays the stored background.
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  const QString copy = Temp(QStringLiteral("again.led"));
  QFile::remove(copy);
  ASSERT_TRUE(QFile::copy(window->ScreenDataOf(screen)->FileName(), copy));
  OpenThroughMenu(copy);
  rz::TTreeNode* reopened = TopNode(Tree().topLevelItemCount() - 1);
  ASSERT_NE(reopened, screen);
  Click(reopened->Item(0)->Item(0));
  TLEDScreen* led = Design(reopened)->LEDScreen1;
  ASSERT_EQ(led->ElementCount(), 1);
  EXPECT_TRUE(led->Element(0)->BackGround().HasPicture());
  EXPECT_EQ(led->Element(0)->BackGround().QValue(), 90);
  EXPECT_EQ(window->edtBgAnimateType->ItemIndex(), custom);
  EXPECT_EQ(window->tbBackGround->Position(), 90);
  EXPECT_EQ(window->edtBgDelay->GetIntValue(), 7);

  // Any change of type drops the picture.
  Pick(window->edtBgAnimateType, 0);
  const IFreeNode again = Area(reopened->Item(0)->Item(0))->SelectSingleNode(dockey::Background);
  EXPECT_EQ(again->GetAttribute(dockey::BackKind), QStringLiteral("-1"));
  EXPECT_EQ(again->Text(), QString());
  EXPECT_FALSE(led->Element(0)->BackGround().HasPicture());
  EXPECT_FALSE(window->GroupBox9->isEnabled());
}

}  // namespace

// The card reduces a picture or GIF area's "内容" with the screen's colour type at every send. A colour type
// changed in the screen's parameters reduces every such area again for the new colours, those of a
// program not shown too, so that the design screen and the stored result show what the card gets.
TEST_F(ImagePages, AColourTypeChangedInTheScreenParametersReducesEveryImageAreaForTheNewColours) {
  struct Case {
    const char* Name;
    int From, To;  // colour indexes: 0 single, 1 dual, 2 three colours
  };
  const Case cases[] = {{"three colours to single", 2, 0}, {"single to three colours", 0, 2}, {"dual to three colours", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeScreen(c.From);
    rz::TTreeNode* picture = Add(window->rztbGraphic);
    NextFiles() = {JpegFile()};
    QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
    Finish();
    const QSize pictureRoom(ElementOf(picture)->ClientWidth(), ElementOf(picture)->ClientHeight());
    // A GIF area in a second program, which is not shown when the colours change.
    window->rztbProgramClick();
    rz::TTreeNode* gif = Add(window->rztbGif);
    NextFiles() = {AnimatedFile(Temp(QStringLiteral("colours.gif")), 80, 40, 3)};
    QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
    Finish();
    const QSize gifRoom(ElementOf(gif)->ClientWidth(), ElementOf(gif)->ClientHeight());
    Click(program);
    Finish();
    ASSERT_TRUE(Errors().empty());

    // As "屏参导入" or the dialog's OK gives it: only the colour changes.
    const IFreeNode params = CreateRootFreeNode(QStringLiteral("Screen"));
    params->SetXML(Root(screen)->XML());
    params->SetAttribute(dockey::ScreenColorIndex, QString::number(c.To));
    window->SetScreenParamFromXML(params);
    Finish();
    ASSERT_EQ(window->GetScreenType(picture), c.To + 1);

    // As the card reads them: green only with two or three colours, blue only with three.
    const auto thresholds = [&](rz::TTreeNode* node) {
      return std::array<int, 3>{Stored(node, dockey::Threshold), c.To > 0 ? Stored(node, dockey::ThresholdG) : 255,
                                c.To == 2 ? Stored(node, dockey::ThresholdB) : 255};
    };
    const auto t = thresholds(picture);
    const QImage expected = window->GraphicToPic(Base64ToGraphic(ChildText(picture, dockey::Content)).Bitmap, t[0], t[1],
                                                 t[2], pictureRoom.width(), pictureRoom.height(), c.To + 1);
    EXPECT_EQ(Base64ToGraphic(ChildText(picture, dockey::ShowPic)).Bitmap.convertToFormat(QImage::Format_RGB32), expected);
    ASSERT_NE(ElementOf<TLEDPicture>(picture), nullptr);
    EXPECT_EQ(ElementOf<TLEDPicture>(picture)->Bitmap(), expected);

    gif::TGIFImage source;
    QBuffer buffer;
    buffer.setData(Base64ToGraphic(ChildText(gif, dockey::Content)).Data);
    buffer.open(QIODevice::ReadOnly);
    source.LoadFromStream(buffer);
    const auto g = thresholds(gif);
    auto reduced = window->GraphicToGif(&source, g[0], g[1], g[2], gifRoom.width(), gifRoom.height(), c.To + 1);
    EXPECT_EQ(Base64ToGraphic(ChildText(gif, dockey::ShowGif)).Data, Bytes(*reduced));
  }
}
