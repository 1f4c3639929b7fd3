#include "richtext/viewer/daruzade.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QScrollBar>

#include "platform/base/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::OutputPath;

namespace {

using test::TViewer;

TEST(Viewer, SmallStepKeepsTheRangeWithin32000Steps) {
  struct Case {
    int value;
    bool barVisible;
    int expected;
  };
  // DocumentHeight 400000: steps below 13 would need more than 32000 positions.
  const Case cases[] = {{0, true, 10}, {-3, true, 10}, {12, true, 10}, {13, true, 13}, {12, false, 12}, {1, false, 1}};
  for (const Case& c : cases) {
    TViewer v;
    v.RVData->DocumentHeight = 400000;
    v.SetVScrollVisible(c.barVisible);
    v.SetVSmallStep(c.value);
    EXPECT_EQ(v.VSmallStep(), c.expected) << c.value << (c.barVisible ? " with bar" : " without bar");
  }
}

TEST(Viewer, StyleTemplateChangesReachTheCallbackThenTheHandlersLastFirst) {
  TViewer v;
  QObject a, b;
  std::vector<std::string> calls;
  v.OnStyleTemplatesChange = [&](TCustomDaruZade* sender) {
    EXPECT_EQ(sender, &v);
    calls.push_back("event");
  };
  v.RegisterStyleTemplatesChangeHandler(&a, [&](QObject*) { calls.push_back("a-old"); });
  v.RegisterStyleTemplatesChangeHandler(&b, [&](QObject* sender) {
    EXPECT_EQ(sender, &v);
    calls.push_back("b");
  });
  v.RegisterStyleTemplatesChangeHandler(&a, [&](QObject*) { calls.push_back("a"); });
  EXPECT_EQ(v.StyleTemplatesChangeHandlerCount(), 2) << "a component is held once";
  // The document asks the control.
  v.RVData->DoStyleTemplatesChange();
  EXPECT_EQ(calls, (std::vector<std::string>{"event", "b", "a"}));
  v.UnregisterStyleTemplatesChangeHandler(&b);
  v.UnregisterStyleTemplatesChangeHandler(&a);
  EXPECT_EQ(v.StyleTemplatesChangeHandlerCount(), 0);
}

TEST(Viewer, EventsAreCopiedToAnotherViewer) {
  TViewer source, target;
  int jumps = 0, urls = 0;
  source.OnJump = [&](TCustomDaruZade*, int) { ++jumps; };
  source.OnURLNeeded = [&](TCustomDaruZade*, int, QString&) { ++urls; };
  target.AssignEvents(source);
  target.OnJump(&target, 1);
  QString url;
  target.OnURLNeeded(&target, 1, url);
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(urls, 1);
  EXPECT_FALSE(target.OnRVMouseDown) << "unset callbacks stay unset";
  source.OnSelect = [](TCustomDaruZade*) {};
  source.OnRVDblClick = [](TCustomDaruZade*, const TRVRawByteString&, int) {};
  source.OnClick = [](TCustomDaruZade*) {};
  source.OnDrawHyperlink = [](TCustomDaruZade*, TCustomRVData*, int, const QRect&) {};
  target.AssignEvents(source);
  EXPECT_TRUE(target.OnSelect);
  EXPECT_TRUE(target.OnRVDblClick);
  EXPECT_TRUE(target.OnClick);
  EXPECT_FALSE(target.OnDrawHyperlink) << "not among the copied callbacks";
}

TEST(Viewer, DirectionChangeReformatsUnlessFormattingIsSkipped) {
  TViewer v;
  v.RVData->AddNL("text", 0, 0);
  v.RVData->State |= rvstSkipFormatting;
  v.SetBiDiMode(rvbdRightToLeft);
  EXPECT_EQ(v.RVData->DrawItems->Count(), 0) << "not formatted";
  EXPECT_EQ(v.layoutDirection(), Qt::RightToLeft);
  v.RVData->State &= ~rvstSkipFormatting;
  v.SetBiDiMode(rvbdLeftToRight);
  EXPECT_EQ(v.RVData->DrawItems->Count(), 1);
}

TEST(Viewer, PaintsItsBackgroundAndWithoutAStyleSheetSaysSo) {
  TViewer styled;
  styled.StyleSheet->Color = 0x00336699;  // BGR
  styled.viewport()->repaint();
  const QImage styledImage = styled.viewport()->grab().toImage();
  styledImage.save(OutputPath("viewer_background.png"));
  EXPECT_EQ(styledImage.pixelColor(5, 5), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(styledImage.pixelColor(styledImage.width() - 2, styledImage.height() - 2), QColor(0x99, 0x66, 0x33));
  styled.Color = tavrino::clWhite;
  const QImage white = styled.viewport()->grab().toImage();
  EXPECT_EQ(white.pixelColor(5, 5), QColor(Qt::white));

  TViewer unstyled(false);
  unstyled.setObjectName("Viewer1");
  unstyled.resize(300, 120);
  const QImage message = unstyled.viewport()->grab().toImage();
  message.save(OutputPath("viewer_no_style.png"));
  const QColor back = tavrino::ToQColor(tavrino::clWindow);
  int textPixels = 0;
  for (int y = 0; y < message.height(); ++y)
    for (int x = 0; x < message.width(); ++x) textPixels += message.pixelColor(x, y) != back;
  EXPECT_GT(textPixels, 50) << "the message is drawn";
}

}  // namespace

namespace {

QByteArray SaveRVF(TCustomDaruZade& v) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(v.SaveRVFToStream(buffer, false));
  return buffer.data();
}

bool LoadRVF(TCustomDaruZade& v, QByteArray data) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return v.LoadRVFFromStream(buffer);
}

TEST(Viewer, RVFLoadTakesStoredColourAndLayoutOnlyAndNeverFormats) {
  TViewer source;
  source.RVFOptions |= rvfoSaveBack | rvfoSaveLayout;
  source.RVData->AddNL("hello", 0, 0);
  source.Color = 0x0000FF;
  source.LeftMargin = 11;
  source.TopMargin = 12;
  source.MaxTextWidth = 300;
  source.SetBiDiMode(rvbdRightToLeft);
  const QByteArray withAll = SaveRVF(source);
  source.RVFOptions &= ~(rvfoSaveBack | rvfoSaveLayout);
  const QByteArray bare = SaveRVF(source);

  TViewer target;
  target.RVFOptions |= rvfoLoadBack | rvfoLoadLayout;
  target.Color = 0x00FF00;
  ASSERT_TRUE(LoadRVF(target, withAll));
  EXPECT_EQ(target.RVData->GetItemText(0), "hello");
  EXPECT_EQ(target.Color, 0x0000FF);
  EXPECT_EQ(target.LeftMargin, 11);
  EXPECT_EQ(target.TopMargin, 12);
  EXPECT_EQ(target.RightMargin, 5);
  EXPECT_EQ(target.MaxTextWidth, 300);
  EXPECT_EQ(target.BiDiMode(), rvbdRightToLeft);
  EXPECT_EQ(target.RVData->DrawItems->Count(), 0) << "loading never formats";
  EXPECT_FALSE(target.RVData->State & rvstSkipFormatting) << "the layout's direction change is over";

  TViewer keeps;
  keeps.RVFOptions |= rvfoLoadBack | rvfoLoadLayout;
  keeps.Color = 0x00FF00;
  keeps.LeftMargin = 3;
  ASSERT_TRUE(LoadRVF(keeps, bare));
  EXPECT_EQ(keeps.RVData->GetItemText(0), "hello");
  EXPECT_EQ(keeps.Color, 0x00FF00) << "no stored colour: the old one stays";
  EXPECT_EQ(keeps.LeftMargin, 3) << "no stored layout: margins stay";
  EXPECT_EQ(keeps.BiDiMode(), rvbdUnspecified);

  // Appending keeps the document and adds the stream's items.
  QByteArray more = bare;
  QBuffer buffer(&more);
  buffer.open(QIODevice::ReadOnly);
  ASSERT_TRUE(keeps.AppendRVFFromStream(buffer, 0));
  EXPECT_EQ(keeps.ItemCount(), 2);
}

}  // namespace
