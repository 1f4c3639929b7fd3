// The hidden rich-text panel: stored texts in, formatted at the panel's size, rendered as the panel.
#include "ledscreen/render/richedithost.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "ledroadfixture.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/document/docvalues.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

using namespace tavrino;

TEST(RichEditHost, HasThePanelsEditorOptionsAndSize) {
  TRichEditHost host;
  EXPECT_EQ(host.rve().RVFOptions, test::kPanelRVFOptions);
  EXPECT_EQ(host.rve().Options, test::kPanelOptions);
  EXPECT_EQ(host.rve().width(), 533);
  EXPECT_EQ(host.rve().height(), 100) << "below a toolbar 60 high";
  EXPECT_EQ(host.BackGroundColor(), clWindow);
  EXPECT_EQ(host.Rotate, 0);
  EXPECT_TRUE(host.IsEmpty());
}

TEST(RichEditHost, LoadsThePackedFormAndKeepsItsDirection) {
  TRichEditHost host;
  // The document is packed before loading because the second argument of LoadFromStream, true
  // here, selects the packed form.
  QByteArray packed = PackRVF(test::LedRoadTextDocument());
  QBuffer in(&packed);
  in.open(QIODevice::ReadOnly);
  in.seek(in.size());  // read from the start whatever the position
  host.LoadFromStream(&in, true);
  ASSERT_EQ(host.rve().RVData->ItemCount(), 4);
  EXPECT_EQ(host.rve().RVData->GetItemTextW(0), QStringLiteral("欢迎LED"));
  EXPECT_FALSE(host.RightToLeft());
  EXPECT_GT(host.rve().RVData->DocumentHeight, 0) << "formatted";

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  host.SaveToStream(out, true);
  // Just the first four bytes are compared after unpacking, so the save is held to the document's
  // opening and not to a byte-for-byte copy of the rest.
  EXPECT_EQ(UnpackRVF(out.data()).left(4), test::LedRoadTextDocument().left(4));

  // Right to left as stored.
  TRichEditHost rtl;
  rtl.rve().RVData->AddNL(QStringLiteral("abc"), 0, 0);
  rtl.rve().SetBiDiMode(rv::rvbdRightToLeft);
  const QByteArray stored = rtl.SaveRVF();
  // The host still holds the left-to-right document here, so this load must replace the direction
  // as well as the text.
  host.LoadRVF(stored);
  EXPECT_TRUE(host.RightToLeft());

  QBuffer empty;
  empty.open(QIODevice::ReadOnly);
  // The right-to-left text is still loaded at this point, so an empty stream has to clear the
  // document rather than leave it alone.
  host.LoadFromStream(&empty, true);
  EXPECT_TRUE(host.IsEmpty());
  host.LoadFromStream(nullptr, true);
  EXPECT_TRUE(host.IsEmpty());
}

TEST(RichEditHost, UnreadableDataFailsAndLeavesAnEmptyDocument) {
  TRichEditHost host;
  // A readable document goes in first; without it, IsEmpty after the failed load would hold even
  // if the load had cleared nothing.
  host.LoadRVF(test::LedRoadTextDocument());
  QByteArray notPacked = test::LedRoadTextDocument();
  QBuffer in(&notPacked);
  in.open(QIODevice::ReadOnly);
  EXPECT_THROW(host.LoadFromStream(&in, true), ELEDScreenError) << "the document itself is no packed form";
  EXPECT_TRUE(host.IsEmpty());
  EXPECT_THROW(host.LoadRVF(QByteArrayLiteral("\x01\x02 no document")), ELEDScreenError);
  EXPECT_TRUE(host.IsEmpty());
}

TEST(RichEditHost, LineRenderingFillsEmptyDocumentsAndCropsText) {
  TRichEditHost host;
  QImage line(40, 16, QImage::Format_RGB32);
  host.SetBackGroundColor(clBlack);
  // The image starts white on purpose: a dot the call left unpainted would count as lit against
  // the black background and widen the bounds.
  line.fill(Qt::white);
  host.SaveToBitmapLine(line, false);
  EXPECT_EQ(LitBounds(line, clBlack), QRect()) << "an empty document fills the background";

  host.LoadRVF(test::LedRoadTextDocument());
  QImage strip(40, 16, QImage::Format_RGB32);
  host.SaveToBitmapLine(strip, false);
  // Bounds equal to the whole rectangle mean that lit dots touch all four edges, whatever size the
  // call gave the strip.
  EXPECT_EQ(LitBounds(strip, clBlack), strip.rect()) << "the single line cropped to its dots";
  QImage byReport(64, 16, QImage::Format_RGB32);
  host.SaveToBmp_Continue(byReport, 0, true, false, 0, 0);
  EXPECT_EQ(byReport.width(), 64) << "a vertical strip of the bitmap's width";
}

TEST(RichEditHost, RightToLeftLineStartsAtTheRight) {
  TRichEditHost host;
  host.SetBackGroundColor(clBlack);
  rv::TFontInfos& texts = host.rvs().TextStyles();
  while (texts.Count() < 2) texts.Add();
  texts.Items(0)->Color = clRed;
  texts.Items(1)->Color = clLime;
  host.rve().RVData->AddNL(QStringLiteral("ab"), 0, 0);
  // Paragraph -1 continues the current paragraph, so both items share one line and their order on
  // it can be compared.
  host.rve().RVData->AddNL(QStringLiteral("cd"), 1, -1);
  host.rve().SetBiDiMode(rv::rvbdRightToLeft);
  QImage line(10, 20, QImage::Format_RGB32);
  host.SaveToBitmapLine(line, false);
  ASSERT_EQ(line.height(), 20);
  // The start values lie outside the image: lastGreen stays -1 if no green dot is found, which the
  // check for at least 0 catches.
  int firstRed = line.width(), lastGreen = -1;
  for (int y = 0; y < line.height(); ++y)
    for (int x = 0; x < line.width(); ++x) {
      // The comparison is exact, alpha included, so a smoothed edge dot of a mixed colour would
      // not count for either item.
      if (line.pixel(x, y) == 0xFFFF0000u) firstRed = std::min(firstRed, x);
      if (line.pixel(x, y) == 0xFF00FF00u) lastGreen = std::max(lastGreen, x);
    }
  EXPECT_GE(lastGreen, 0);
  EXPECT_LT(lastGreen, firstRed) << "the first item stands rightmost";
  EXPECT_EQ(LitBounds(line, clBlack).left(), 0) << "cropped to its dots";
}
