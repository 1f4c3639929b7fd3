/*
 * Checks a viewer control by driving it in code and reading back its state, the calls its
 * callbacks receive and its painted pixels. Tests build TViewer objects and fill the document
 * through the control or its RVData; layout and selection are checked after a format pass. SaveRVF
 * and LoadRVF carry a document between viewers through memory. The scrolling tests use
 * TWindowViewer and compare what the window holds after a scroll with a fresh paint of the same
 * viewport, so pixels moved wrongly or left stale show up as a difference.
 */
#include "richtext/viewer/daruzade.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::OutputPath;

namespace {

using test::TViewer;

// With the bar, 12 is refused because 400000 / 12 gives 33333 positions, while 400000 / 13 gives
// 30769. A refused value ends as 10, not as the nearest allowed 13, so it is not clamped. Without
// the bar even 1 is taken.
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
    // The height and the bar must be in place before the step is set, because the outcome depends
    // on them.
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
  // Registering a again swaps its callback but keeps its first place. The list stays a, b, so last
  // first gives b, then a; had a moved to the end, the order would be a, then b.
  v.RegisterStyleTemplatesChangeHandler(&a, [&](QObject*) { calls.push_back("a"); });
  EXPECT_EQ(v.StyleTemplatesChangeHandlerCount(), 2) << "a component is held once";
  // The document asks the control.
  v.RVData->DoStyleTemplatesChange();
  EXPECT_EQ(calls, (std::vector<std::string>{"event", "b", "a"}));
  // a and b are declared after v and so are destroyed before it; they leave the list while they
  // still exist.
  v.UnregisterStyleTemplatesChangeHandler(&b);
  v.UnregisterStyleTemplatesChangeHandler(&a);
  EXPECT_EQ(v.StyleTemplatesChangeHandlerCount(), 0);
}

TEST(Viewer, EventsAreCopiedToAnotherViewer) {
  TViewer source, target;
  int jumps = 0, urls = 0;
  source.OnJump = [&](TCustomDaruZade*, int) { ++jumps; };
  source.OnURLNeeded = [&](TCustomDaruZade*, int, QString&) { ++urls; };
  // The copied callbacks still refer to this test's counters, so calling them on target raises
  // jumps and urls.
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
  // Adding an item does not lay it out, so draw items counted below can only come from
  // SetBiDiMode.
  v.RVData->AddNL("text", 0, 0);
  v.RVData->State |= rvstSkipFormatting;
  v.SetBiDiMode(rvbdRightToLeft);
  EXPECT_EQ(v.RVData->DrawItems->Count(), 0) << "not formatted";
  EXPECT_EQ(v.layoutDirection(), Qt::RightToLeft);
  v.RVData->State &= ~rvstSkipFormatting;
  v.SetBiDiMode(rvbdLeftToRight);
  EXPECT_EQ(v.RVData->DrawItems->Count(), 1);
}

TEST(Viewer, SelectAllAndDeselectTellTheSelectCallback) {
  TViewer v;
  v.RVData->AddNL("one", 0, 0);
  v.RVData->AddNL("two", 0, 0);
  v.Format();
  int selects = 0;
  v.OnSelect = [&](TCustomDaruZade*) { ++selects; };
  v.SelectAll();
  EXPECT_TRUE(v.SelectionExists());
  EXPECT_EQ(v.GetSelText(), QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(selects, 1);
  v.Deselect();
  EXPECT_FALSE(v.SelectionExists());
  EXPECT_EQ(selects, 2);
  // selects is destroyed before v, so the callback that refers to it is removed first.
  v.OnSelect = nullptr;
}

TEST(Viewer, PaintsItsBackgroundAndWithoutAStyleSheetSaysSo) {
  TViewer styled;
  // Red is the low byte and blue the high one, so this reads as red 0x99, green 0x66, blue 0x33.
  styled.StyleSheet->Color = 0x00336699;  // BGR
  styled.viewport()->repaint();
  const QImage styledImage = styled.viewport()->grab().toImage();
  styledImage.save(OutputPath("viewer_background.png"));
  EXPECT_EQ(styledImage.pixelColor(5, 5), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(styledImage.pixelColor(styledImage.width() - 2, styledImage.height() - 2), QColor(0x99, 0x66, 0x33));
  // The viewer's own Color, once set, wins over the style sheet's.
  styled.Color = tavrino::clWhite;
  const QImage white = styled.viewport()->grab().toImage();
  EXPECT_EQ(white.pixelColor(5, 5), QColor(Qt::white));

  TViewer unstyled(false);
  unstyled.setObjectName("Viewer1");
  unstyled.resize(300, 120);
  const QImage message = unstyled.viewport()->grab().toImage();
  message.save(OutputPath("viewer_no_style.png"));
  const QColor back = tavrino::ToQColor(tavrino::clWindow);
  // Counting pixels that differ from the window colour keeps the check independent of the font and
  // the wording.
  int textPixels = 0;
  for (int y = 0; y < message.height(); ++y)
    for (int x = 0; x < message.width(); ++x) textPixels += message.pixelColor(x, y) != back;
  EXPECT_GT(textPixels, 50) << "the message is drawn";
}

}  // namespace

namespace {

// Uses EXPECT because ASSERT macros need a function returning void; after a failed save the caller
// still gets whatever was written.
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
  // The same document is saved again without colour and layout, to tell values missing from the
  // stream from values the reader ignores.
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
  // A flag left set would keep later direction changes from formatting.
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

namespace {

// A viewer in a window of its own: the window's picture is built from the pixels scrolls move and from the
// repaints, as on screen.
class TWindowViewer : public TViewer {
 public:
  explicit TWindowViewer(bool transparent = false) : FTransparent(transparent) {
    // The attribute takes effect when a widget is shown, hence the hide and show around the
    // resize.
    setAttribute(Qt::WA_DontShowOnScreen, false);
    hide();
    resize(220, 150);
    show();
    // At 13 pixels a line, 40 lines take 520 pixels, well over the 150 of the window, so there is
    // room to scroll.
    for (int i = 0; i < 40; ++i) AddNL(QStringLiteral("line %1 of the scrolled text").arg(i), 0, 0);
    Format();
    QCoreApplication::processEvents();
  }
  // While the base constructor runs, this override is not yet in effect.
  bool IsTransparent() const override { return FTransparent; }
  QImage WindowPicture() {
    QCoreApplication::processEvents();
    return test::WindowPicture(*viewport());
  }
  // Converted to RGB32 because QImage counts pictures of different formats as unequal.
  QImage FullRepaint() { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

 private:
  bool FTransparent;
};

// Rows and diagonals of colour: a picture moved by any number of pixels shows it.
TBitmap BackgroundPicture() {
  QImage image(70, 50, QImage::Format_RGB32);
  // The stripes repeat every 10 pixels, but each row also shifts its colour by 4: a 10-pixel move
  // lines the stripes up and still changes a channel by 40. The highest value, 40 + 4 * 49 = 236,
  // stays within a byte.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, (x + y) % 10 < 5 ? QColor(40 + 4 * y, 150, 60) : QColor(230, 200, 4 * y));
  return TBitmap(image);
}

QImage SideBySide(const QImage& a, const QImage& b) {
  QImage both(a.width() * 2 + 6, a.height(), QImage::Format_RGB32);
  both.fill(Qt::gray);
  QPainter painter(&both);
  painter.drawImage(0, 0, a);
  painter.drawImage(a.width() + 6, 0, b);
  return both;
}

// A background that stays where it is makes every scroll repaint the view: what the window shows after
// scrolling equals the view painted afresh. A background moving with the text (or none) is scrolled by
// moving pixels, which gives the same picture.
TEST(ViewerScrolling, AFixedBackgroundAfterAScrollEqualsAFreshPaint) {
  const TBitmap picture = BackgroundPicture();
  // FullRedraw is expected for a picture that stays in place or a transparent viewer. A centred
  // style without a picture pins nothing, so it expects false.
  const struct {
    const char* Name;
    TBackgroundStyle Style;
    bool WithPicture, Transparent, FullRedraw;
  } cases[] = {
      {"centred", bsCentered, true, false, true},
      {"stretched", bsStretched, true, false, true},
      {"tiled", bsTiled, true, false, true},
      {"bottom right", bsBottomRight, true, false, true},
      {"tiles moving with the text", bsTiledAndScrolled, true, false, false},
      {"colour only", bsNoBitmap, true, false, false},
      {"centred without a picture", bsCentered, false, false, false},
      {"a viewer drawn over what is under it", bsNoBitmap, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowViewer v(c.Transparent);
    v.SetBackgroundBitmap(c.WithPicture ? &picture : nullptr);
    v.SetBackgroundStyle(c.Style);
    EXPECT_EQ(v.FullRedraw, c.FullRedraw);
    const QImage before = v.WindowPicture();
    // The pictures must agree before scrolling, or a later difference would not point to the
    // scroll.
    EXPECT_EQ(before, v.FullRepaint());
    // The steps go down, back up and down again, so pixels are moved in both directions.
    for (int step : {3, 7, 2, 12}) {
      v.SetVScrollPos(step);
      const QImage window = v.WindowPicture();
      // Stops at the first mismatch, since moved pixels carry an error on into the next picture.
      ASSERT_EQ(window, v.FullRepaint()) << "scrolled to step " << step;
    }
    v.VScroll(TRVScroller::sbLineUp);
    EXPECT_EQ(v.WindowPicture(), v.FullRepaint()) << "one line up";
    if (c.Style == bsCentered && c.WithPicture) {
      // Without this check, a scroll that moved nothing would pass the comparisons above.
      EXPECT_NE(before, v.WindowPicture()) << "the text moved";
      ASSERT_TRUE(SideBySide(before, v.WindowPicture())
                      .save(OutputPath(QStringLiteral("viewer_centred_background_scrolled.png"))));
    }
  }
}

// The background an RVF file brings repaints fully as well; a picture replaced by none scrolls by pixels again.
TEST(ViewerScrolling, AFixedBackgroundReadFromRVFRepaintsOnScrolling) {
  TViewer source;
  source.RVFOptions |= rvfoSaveBack;
  const TBitmap picture = BackgroundPicture();
  source.SetBackgroundBitmap(&picture);
  source.SetBackgroundStyle(bsStretched);
  source.AddNL(QStringLiteral("text"), 0, 0);
  const QByteArray rvf = SaveRVF(source);

  TWindowViewer v;
  v.RVFOptions |= rvfoLoadBack;
  // Makes sure that the full redraw seen later comes from the loaded background.
  ASSERT_FALSE(v.FullRedraw);
  ASSERT_TRUE(LoadRVF(v, rvf));
  // The stream holds a single line, so more are added to give the view something to scroll;
  // loading does not format, so Format has to follow.
  for (int i = 0; i < 40; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  EXPECT_EQ(v.BackgroundStyle(), bsStretched);
  ASSERT_NE(v.BackgroundBitmap(), nullptr);
  EXPECT_TRUE(v.FullRedraw);
  // The result is dropped: the call handles pending paints, so the scroll starts from an
  // up-to-date window.
  v.WindowPicture();
  v.SetVScrollPos(9);
  const QImage window = v.WindowPicture();
  EXPECT_EQ(window, v.FullRepaint());
  window.save(OutputPath(QStringLiteral("viewer_rvf_background_scrolled.png")));
  // The style is still bsStretched here; removing the picture alone is enough to end full redraws.
  v.SetBackgroundBitmap(nullptr);
  EXPECT_FALSE(v.FullRedraw);
}

}  // namespace
