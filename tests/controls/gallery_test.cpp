#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "gallery.h"
#include "testsupport.h"

namespace {

// The gallery is for a person to look at: this leaves its picture in test-output.
TEST(Gallery, SavesThePictureOfEverything) {
  std::unique_ptr<tavrino::gallery::Gallery> gallery(tavrino::gallery::CreateGallery());
  const QString path = tavrino::test::OutputPath(QStringLiteral("controlgallery.png"));
  ASSERT_TRUE(tavrino::gallery::SaveGallery(gallery.get(), path));
  QImage image(path);
  EXPECT_GT(image.width(), 400);
  EXPECT_GT(image.height(), 300);
}

// The window scrolls through everything and fits a 1366 x 768 screen.
TEST(Gallery, WindowScrollsAndFitsTheScreen) {
  std::unique_ptr<tavrino::gallery::Gallery> gallery(tavrino::gallery::CreateGallery());
  tavrino::gallery::Gallery* content = gallery.get();
  const std::unique_ptr<QWidget> window = tavrino::gallery::CreateGalleryWindow(std::move(gallery), {1366, 768});
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  EXPECT_LE(window->width(), 1366);
  EXPECT_LE(window->height(), 768);
  auto* area = qobject_cast<QScrollArea*>(window.get());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->widget(), content);
  EXPECT_GT(content->height(), window->height());
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
}

}  // namespace
