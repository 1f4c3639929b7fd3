// The entry the content packets render subtitle text through.
#include "ledscreen/render/richtextbase64.h"

#include <gtest/gtest.h>

#include "ledscreen/document/docvalues.h"
#include "ledscreen/base/ledscreenerror.h"

using namespace tavrino;

TEST(RichTextBase64, DecodesThePackedDocumentForTheRenderer) {
  const QByteArray document("-8 1 3\n0 1 0\nabc\n");
  const QString stored = RVFToBase64(document);
  TRichTextRenderArgs args;
  args.Width = 40;
  args.Mode = 2;

  int calls = 0;
  // The stub stands in for the real renderer and checks that the unpacked document and the
  // arguments arrive unchanged; its 3 x 2 image must come back as the result.
  SetRichTextRenderer([&](const QByteArray& rvf, const TRichTextRenderArgs& a) {
    ++calls;
    EXPECT_EQ(rvf, document);
    EXPECT_EQ(a.Width, 40);
    EXPECT_EQ(a.Mode, 2);
    return QImage(3, 2, QImage::Format_RGB32);
  });
  EXPECT_EQ(RenderRichTextBase64(stored, args).size(), QSize(3, 2));
  EXPECT_TRUE(RenderRichTextBase64(QString(), args).isNull());  // nothing to render: no call
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(RenderRichTextBase64(QStringLiteral("AAAA"), args), EScreenDocError);

  // The stub captures this test's locals by reference, so it must be unset before they go out of
  // scope.
  SetRichTextRenderer({});
}
