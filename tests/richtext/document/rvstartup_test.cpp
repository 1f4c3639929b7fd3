/*
 * Checks the start-up and shutdown of the rich-text library through the globals they set: the
 * graphic handler, the thumbnail maker and the graphic hooks. A registered environment runs
 * RVInitialize ahead of the tests, so each one expects these globals to be filled. The last test
 * empties them and fills them again, which keeps that expectation true for whatever runs after it.
 */
#include "richtext/document/rvstartup.h"

#include <gtest/gtest.h>

#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtypes.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvtextitem.h"

using namespace tavrino::rv;

namespace {

// Every test of the program runs after the start-up, as the application's documents do.
class RichTextStartup : public ::testing::Environment {
 public:
  void SetUp() override { RVInitialize(); }
};
::testing::Environment* const startup = ::testing::AddGlobalTestEnvironment(new RichTextStartup);

TEST(Startup, SetsTheSharedValuesOnce) {
  EXPECT_EQ(RVPrecisionFactor, 100);
  EXPECT_EQ(RVPrecisionPPI, 9600);
  EXPECT_EQ(ClipboardFormatName(RVClipboardFormatRVF()), QStringLiteral("DaruZade Format"));
  ASSERT_NE(RVGraphicHandler, nullptr);
  ASSERT_NE(RVThumbnailMaker, nullptr);
  EXPECT_EQ(RVThumbnailMaker->MaxThumbnailSize, 3000);
  TRVGraphicHandler* handler = RVGraphicHandler.get();
  // A repeated start-up must keep the handler object, so its address is compared with the one
  // taken before the call.
  RVInitialize();
  EXPECT_EQ(RVGraphicHandler.get(), handler);

  auto text = TextItemClass().Create(nullptr);
  EXPECT_NE(dynamic_cast<TRVTextItemInfo*>(text.get()), nullptr);
}

TEST(Startup, PictureClassesAreFoundByNameAndTheHooksReachTheHandler) {
  // The last name differs from TJPEGImage only in case, so the lookup has to ignore case.
  for (const char* name : {"TBitmap", "TIcon", "TMetafile", "TWICImage", "TJPEGImage", "TPngImage", "tjpegimage"})
    EXPECT_NE(RVGraphicHandler->GetGraphicClass(QString::fromLatin1(name)), nullptr) << name;
  // The GIF library's image: by its name and by its extension.
  EXPECT_EQ(RVGraphicHandler->GetGraphicClass(QStringLiteral("TGIFImage")), &TGIFImage::ClassInfo);
  EXPECT_EQ(TPicture::GraphicClassForExtension(QStringLiteral("GIF")), &TGIFImage::ClassInfo);
  TPngImage png;
  EXPECT_TRUE(RVGraphicHandler->IsHTMLGraphic(&png));
  // Asserted rather than expected, so that an unset hook ends the test before the next line calls
  // it.
  ASSERT_TRUE(RVCreateGraphicHook);
  EXPECT_EQ(RVCreateGraphicHook(&TJPEGImage::ClassInfo)->ClassName(), QStringLiteral("TJPEGImage"));
  ASSERT_TRUE(RVAfterImportGraphicHook);
}

TEST(Startup, FinalizeFreesWhatStartupMadeAndStartsAgain) {
  RVFinalize();
  EXPECT_EQ(RVGraphicHandler, nullptr);
  EXPECT_EQ(RVThumbnailMaker, nullptr);
  EXPECT_FALSE(RVCreateGraphicHook);
  // The globals belong to the whole program, so they are filled again before another test can meet
  // them empty.
  RVInitialize();
  EXPECT_NE(RVGraphicHandler, nullptr);
}

}  // namespace
