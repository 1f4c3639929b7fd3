#include "richtext/viewer/daruzade.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include "../layout/rvlayouthost.h"
#include "platform/colors.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::OutputPath;

namespace {

class TViewer : public TCustomDaruZade {
 public:
  explicit TViewer(bool withStyle = true) : Canvas_(TCanvas::CreateMeasuringCanvas()) {
    if (withStyle) {
      StyleSheet = test::MakeFakeStyle(Fake);
      SetStyle(StyleSheet.get());
    }
    SetCanvas(Canvas_.get());
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(200, 100);
    show();
  }
  ~TViewer() override { RVData->Clear(); }
  TRVFakeGraphicInterface* Fake = nullptr;
  std::unique_ptr<TRVStyle> StyleSheet;
  std::unique_ptr<TCanvas> Canvas_;
};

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
