#include <gtest/gtest.h>

#include <QImage>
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

}  // namespace
