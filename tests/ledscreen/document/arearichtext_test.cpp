// Area texts are kept in screen files as Base64 of packed RVF; they must come back as the document saved.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../../richtext/document/rvtestdata.h"
#include "ledscreen/document/docvalues.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvstartup.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstylestream.h"

using namespace tavrino;
using namespace tavrino::rv;

// The round trip runs from document to RVF stream to Base64 string, then back through a second
// document with its own style object, so what the checks find there has come through the stored
// string.
TEST(AreaRichText, StoredAreaTextLoadsBackWithItsStyles) {
  auto style = test::MakeStyle(2, 1);
  // Style 1 gets a Chinese font, a colour and a charset so that it differs from style 0; a mix-up
  // of the two would show in the final comparison.
  style->TextStyles().Items(1)->FontName = QString::fromUtf8("宋体");
  style->TextStyles().Items(1)->Color = clRed;
  style->TextStyles().Items(1)->Charset = 134;
  test::TTestRVData doc(style.get());
  // The options the cool-word editor saves with.
  doc.RVFOptions = rvfoSaveBinary | rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveDocProperties |
                   rvfoLoadDocProperties | rvfoSavePicturesBody | rvfoSaveControlsBody |
                   rvfoConvUnknownStylesToZero | rvfoConvLargeImageIdxToZero;
  doc.AddNL(QString::fromUtf8("欢迎光临"), 1, 0);
  doc.AddNL(QStringLiteral("LED"), 0, 0);

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(SaveRVFToStream(doc, out, false, clBlack, nullptr, nullptr, true));
  const QString stored = RVFToBase64(out.data());

  // Made with 1 where the saved style had 2, so the two collections start out different and can
  // match at the end only if loading brings the text styles along.
  auto otherStyle = test::MakeStyle(1, 1);
  test::TTestRVData back(otherStyle.get());
  back.RVFOptions = doc.RVFOptions;
  // QBuffer reads this array through a pointer, so it needs a named variable that outlives the
  // buffer.
  QByteArray rvf = Base64ToRVF(stored);
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
  ASSERT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(back.GetItemTextW(0), QString::fromUtf8("欢迎光临"));
  EXPECT_EQ(back.GetItem(0)->StyleNo, 1);
  EXPECT_EQ(back.GetItemTextW(1), QStringLiteral("LED"));
  // Comparing the written form of both collections covers whatever the writer puts out for each
  // style, not just the three properties set above.
  EXPECT_EQ(WriteStyleCollection(otherStyle->TextStyles()), WriteStyleCollection(style->TextStyles()));
}

TEST(AreaRichText, StoredAreaTextKeepsItsPicture) {
  RVInitialize();
  auto style = test::MakeStyle(1, 1);
  test::TTestRVData doc(style.get());
  doc.RVFOptions = rvfoSaveBinary | rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSavePicturesBody |
                   rvfoConvUnknownStylesToZero | rvfoConvLargeImageIdxToZero;
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  // One green dot in the last corner of the 8 by 4 red picture makes a flipped or shifted copy
  // unequal.
  image.setPixel(7, 3, qRgb(0, 255, 0));
  auto png = std::make_unique<TPngImage>();
  png->Assign(TBitmap(image));
  // Taken now because png is moved into the document below and is null afterwards.
  const QByteArray pictureBytes = png->SaveToBytes();
  doc.AddNL(QString::fromUtf8("图"), 0, 0);
  doc.AddPictureEx("logo", std::move(png), -1, rvvaMiddle);

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(SaveRVFToStream(doc, out, false, clBlack, nullptr, nullptr, true));
  QByteArray rvf = Base64ToRVF(RVFToBase64(out.data()));
  auto otherStyle = test::MakeStyle(1, 1);
  test::TTestRVData back(otherStyle.get());
  back.RVFOptions = doc.RVFOptions;
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
  ASSERT_EQ(back.ItemCount(), 2);
  auto* picture = dynamic_cast<TRVGraphicItemInfo*>(back.GetItem(1));
  ASSERT_NE(picture, nullptr);
  // The picture was added with -1 where the text had paragraph 0, and must still continue the
  // text's line after loading.
  EXPECT_TRUE(picture->SameAsPrev());
  EXPECT_EQ(picture->VAlign, rvvaMiddle);
  EXPECT_EQ(picture->Image()->SaveToBytes(), pictureBytes);
  // QImage equality also compares the pixel format, so the decoded picture is first brought to the
  // format of the source.
  EXPECT_EQ(picture->Image()->ToImage().convertToFormat(QImage::Format_RGB32), image);
}
