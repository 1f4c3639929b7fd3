// The LED road: subtitle texts stored in a screen file, drawn page by page by the report helper onto
// LED-sized bitmaps, must come out as pure dots: the background or a text colour, never a blend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <set>

#include "ledroadfixture.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/viewer/rvreport.h"
#include "ledscreen/render/richtextbase64.h"

using namespace tavrino;

namespace {

IFreeNode LedRoadArea(const IFreeNode& root, const QString& name) {
  IFreeNode program = root->ChildNodes(0);
  for (int i = 0; i < program->ChildCount(); ++i)
    if (program->ChildNodes(i)->GetAttribute(dockey::Name) == name) return program->ChildNodes(i);
  return {};
}

// The stored document drawn as the report route draws pages: the area width, pages one area high.
std::vector<QImage> LedRoadReportPages(const QByteArray& rvf, int width, int height) {
  rv::RVInitialize();  // picture classes
  rv::TRVStyle style;
  rv::TRVReportHelper helper;
  rv::TReportDaruZade& viewer = helper.DaruZade();
  viewer.SetStyle(&style);
  viewer.RVFOptions = test::kPanelRVFOptions;
  QByteArray bytes = rvf;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  if (!viewer.LoadRVFFromStream(in)) return {};
  viewer.Color = clBlack;  // documents with pictures are drawn on black

  QImage work(width, height, QImage::Format_RGB888);
  work.fill(Qt::black);
  rv::TCanvas canvas(&work);
  helper.Init(&canvas, width);
  int guard = 0;
  while (helper.FormatNextPage(height) && ++guard < 1000) {
  }
  std::vector<QImage> pages;
  for (int p = 1; p <= helper.PagesCount(); ++p) {
    canvas.FillRect(QRect(0, 0, width, height), clBlack);
    helper.DrawPage(p, canvas, true, height);
    pages.push_back(work.copy());
  }
  return pages;
}

}  // namespace

// Rewritten only on request:
//   build/test/tests/ledscreen_tests --gtest_filter='LedRoad.*' --regenerate-golden
TEST(LedRoad, ScreenFileHoldsTheStoredSubtitles) {
  if (test::RegenerateGolden()) test::BuildLedRoadScreen()->SaveToFile(test::LedRoadPath());
  ASSERT_TRUE(QFileInfo::exists(test::LedRoadPath()));
  IFreeNode root = LoadScreenDocument(test::LedRoadPath());
  EXPECT_EQ(ReadScreenProps(root).ScreenColorIndex, 1) << "dual colour";
  for (const QString& name : {test::kLedRoadLinkArea, test::kLedRoadPictureArea, test::kLedRoadTextArea}) {
    IFreeNode area = LedRoadArea(root, name);
    ASSERT_TRUE(area) << name.toStdString();
    const QByteArray rvf = ReadAreaRichText(area);
    EXPECT_FALSE(rvf.isEmpty()) << name.toStdString();
    // The stored text is packed: its Base64 does not decode to the document itself.
    EXPECT_NE(QByteArray::fromBase64(area->SelectSingleNode(dockey::Content)->Text().toLatin1()), rvf);
  }
}

TEST(LedRoad, StoredSubtitlesDrawAsPureDotsPageByPage) {
  IFreeNode root = LoadScreenDocument(test::LedRoadPath());
  const std::set<QRgb> textColours = {ToQColor(clBlack).rgb(), ToQColor(test::kLedRoadRed).rgb(),
                                      ToQColor(test::kLedRoadGreen).rgb(), ToQColor(test::kLedRoadLink).rgb()};
  const struct {
    QString Area, Word;
  } areas[] = {{test::kLedRoadLinkArea, QStringLiteral("link")}, {test::kLedRoadPictureArea, QStringLiteral("picture")}};
  const QSize sizes[] = {{64, 32}, {128, 16}};
  QDir().mkpath(test::OutputPath(QString()));
  for (const auto& a : areas) {
    const QByteArray rvf = ReadAreaRichText(LedRoadArea(root, a.Area));
    for (const QSize& size : sizes) {
      SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(a.Word).arg(size.width()).arg(size.height()).toStdString());
      const std::vector<QImage> pages = LedRoadReportPages(rvf, size.width(), size.height());
      ASSERT_GE(pages.size(), 2u);
      std::set<QRgb> seen;
      QRect picture;
      for (size_t p = 0; p < pages.size(); ++p) {
        const QImage& page = pages[p];
        page.save(test::OutputPath(
            QStringLiteral("led_%1_%2x%3_p%4.png").arg(a.Word).arg(size.width()).arg(size.height()).arg(p + 1)));
        EXPECT_EQ(page.size(), size);
        // The picture is the one yellow thing drawn; outside its box only the background and text colours.
        QRect yellow;
        for (int y = 0; y < page.height(); ++y)
          for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == ToQColor(test::kLedRoadYellow).rgb()) yellow |= QRect(x, y, 1, 1);
        if (!yellow.isEmpty()) picture = yellow;
        for (int y = 0; y < page.height(); ++y)
          for (int x = 0; x < page.width(); ++x) {
            if (yellow.contains(x, y)) continue;
            const QRgb c = page.pixel(x, y);
            seen.insert(c);
            EXPECT_TRUE(textColours.count(c)) << "page " << p + 1 << " pixel " << x << "," << y << " is "
                                              << QColor(c).name().toStdString();
            if (!textColours.count(c)) return;
          }
      }
      EXPECT_TRUE(seen.count(ToQColor(test::kLedRoadRed).rgb()));
      EXPECT_TRUE(seen.count(ToQColor(test::kLedRoadGreen).rgb()));
      if (a.Word == QStringLiteral("link")) EXPECT_TRUE(seen.count(ToQColor(test::kLedRoadLink).rgb()));
      else EXPECT_FALSE(picture.isEmpty()) << "the picture is drawn";
    }
  }
}

// Stored subtitles through the card's entry: the text-only one by both routes ("RVE保存" forces the
// report route), the others always by the report route; pages exactly one area high and strips one
// area high, in the background and text colours only.
TEST(LedRoad, StoredSubtitlesRenderAsPagesAndStripsByBothRoutes) {
  IFreeNode root = LoadScreenDocument(test::LedRoadPath());
  const std::set<QRgb> allowed = {ToQColor(clBlack).rgb(), ToQColor(test::kLedRoadRed).rgb(),
                                  ToQColor(test::kLedRoadGreen).rgb(), ToQColor(test::kLedRoadLink).rgb(),
                                  ToQColor(test::kLedRoadYellow).rgb()};
  const struct {
    QString Area, Word;
    bool Force;
  } cases[] = {{test::kLedRoadTextArea, QStringLiteral("text"), false},
               {test::kLedRoadTextArea, QStringLiteral("text_rve"), true},
               {test::kLedRoadLinkArea, QStringLiteral("link"), false},
               {test::kLedRoadPictureArea, QStringLiteral("picture"), false}};
  QDir().mkpath(test::OutputPath(QString()));
  for (const auto& c : cases) {
    const QString stored = LedRoadArea(root, c.Area)->SelectSingleNode(dockey::Content)->Text();
    for (const QSize& size : {QSize(64, 32), QSize(128, 16)})
      for (int mode : {0, 1}) {
        const QString name = QStringLiteral("subtitle_%1_%2_%3x%4.png")
                                 .arg(c.Word, mode == 0 ? QStringLiteral("pages") : QStringLiteral("strip"))
                                 .arg(size.width())
                                 .arg(size.height());
        SCOPED_TRACE(name.toStdString());
        TRichTextRenderArgs args;
        args.Width = size.width();
        args.Height = size.height();
        args.Mode = mode;
        args.ForceReport = c.Force;
        args.Percent = 10;
        args.Tile = mode == 1;
        const QImage image = RenderRichTextBase64(stored, args);
        ASSERT_FALSE(image.isNull());
        image.save(test::OutputPath(name));
        if (mode == 0) {
          EXPECT_EQ(image.width(), size.width());
          EXPECT_EQ(image.height() % size.height(), 0);
          EXPECT_GE(image.height(), size.height());
        } else {
          EXPECT_EQ(image.height(), size.height());
          EXPECT_GE(image.width(), size.width());
        }
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y) | 0xFF000000u);
        for (QRgb colour : seen) EXPECT_TRUE(allowed.count(colour)) << QColor(colour).name().toStdString();
        EXPECT_TRUE(seen.count(ToQColor(test::kLedRoadRed).rgb())) << "red text shows";
      }
  }
}
