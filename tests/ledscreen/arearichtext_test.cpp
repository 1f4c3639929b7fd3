// Area texts are kept in screen files as Base64 of packed RVF; they must come back as the document saved.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../richtext/document/rvtestdata.h"
#include "ledscreen/docvalues.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstylestream.h"

using namespace tavrino;
using namespace tavrino::rv;

// Saves a two-item document with its styles as packed RVF and turns it into the Base64 text kept
// for an area. That text is then decoded and loaded into a second document with a style set of its
// own. Both texts, the first item's style number and the whole text style collection must come
// back the same.
TEST(AreaRichText, StoredAreaTextLoadsBackWithItsStyles) {
  auto style = test::MakeStyle(2, 1);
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

  // The target's style set is made smaller than the source's, so the missing style has to come
  // from the stored text.
  auto otherStyle = test::MakeStyle(1, 1);
  test::TTestRVData back(otherStyle.get());
  back.RVFOptions = doc.RVFOptions;
  // QBuffer reads this array through a pointer, so it must outlive the buffer and stay unchanged
  // during the load.
  QByteArray rvf = Base64ToRVF(stored);
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(LoadRVFFromStream(back, in, color, nullptr, nullptr));
  ASSERT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(back.GetItemTextW(0), QString::fromUtf8("欢迎光临"));
  EXPECT_EQ(back.GetItem(0)->StyleNo, 1);
  EXPECT_EQ(back.GetItemTextW(1), QStringLiteral("LED"));
  EXPECT_EQ(WriteStyleCollection(otherStyle->TextStyles()), WriteStyleCollection(style->TextStyles()));
}
