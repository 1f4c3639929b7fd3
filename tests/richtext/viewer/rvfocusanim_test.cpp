/*
 * Drives a rich-text viewer widget and checks its keyboard focus, scrolling, XOR drawing, frame
 * animation and painted pixels. A test typically fills the document through RVData, calls Format
 * to build the draw items, then acts and compares the result with positions read from those draw
 * items, so few coordinates are fixed. Item numbers start at 0 in the order of adding, and -1 in
 * FocusedItemNo means that no item has the focus. The animation tests call the timer handler by
 * hand instead of waiting, and the picture tests also save what they grab as PNG files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/layout/rvanimate.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::ToQColor;
using tavrino::clBlack;
using tavrino::clBlue;
using tavrino::clRed;
using tavrino::clYellow;
using tavrino::test::OutputPath;

namespace {

using tavrino::rv::test::TViewer;

// A window of an edit, a viewer and another edit, in that tab order.
struct TFocusWindow {
  // Deletes the widgets, its Qt children, along with itself; the pointers below own nothing.
  QWidget Window;
  QLineEdit* Before;
  TViewer* Viewer;
  QLineEdit* After;
  // With `alone` the viewer has no neighbours in the focus chain, and Before and After stay null.
  explicit TFocusWindow(bool alone = false) {
    auto* layout = new QHBoxLayout(&Window);
    Before = alone ? nullptr : new QLineEdit(&Window);
    Viewer = new TViewer();
    Viewer->setParent(&Window);
    Viewer->setFocusPolicy(Qt::StrongFocus);
    After = alone ? nullptr : new QLineEdit(&Window);
    if (Before) layout->addWidget(Before);
    layout->addWidget(Viewer);
    if (After) layout->addWidget(After);
    // The window counts as visible to Qt without appearing on the screen. It must also be made
    // active, since hasFocus() is true only inside the active window.
    Window.setAttribute(Qt::WA_DontShowOnScreen);
    Window.resize(500, 120);
    Window.show();
    Window.activateWindow();
    QApplication::setActiveWindow(&Window);
    // Text style 1 becomes a link, so text added with 1 as its second argument is a focus stop and
    // text added with 0 is not.
    Viewer->StyleSheet->TextStyles().GetItem(1)->Jump = true;
  }
  TDaruZadeRVData& D() { return *Viewer->RVData; }
};

TEST(ViewerFocus, WithoutFocusableItemsTabMovesToTheNextWidget) {
  TFocusWindow w;
  w.D().AddNL("plain text", 0, 0);
  w.Viewer->Format();
  w.Viewer->setFocus();
  w.D().DoTabNavigation(false, w.Viewer);
  EXPECT_TRUE(w.After->hasFocus());
  EXPECT_EQ(w.D().FocusedItemNo, -1);
}

// Items 0 and 2 are links. The focus goes from no item to 0, to 2, back to 0 and out to Before,
// each step relying on the one before.
TEST(ViewerFocus, ShiftTabFromTheFirstItemGoesToThePreviousWidget) {
  TFocusWindow w;
  w.D().AddNL("one", 1, 0);
  w.D().AddNL(" and ", 0, -1);
  w.D().AddNL("two", 1, -1);
  w.Viewer->Format();
  // A click's focus stays on the control itself.
  w.Viewer->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(w.D().FocusedItemNo, -1);
  w.D().DoTabNavigation(false, w.Viewer);
  EXPECT_EQ(w.D().FocusedItemNo, 0);
  w.D().DoTabNavigation(false, w.Viewer);
  EXPECT_EQ(w.D().FocusedItemNo, 2) << "the plain text between is skipped";
  w.D().DoTabNavigation(true, w.Viewer);
  EXPECT_EQ(w.D().FocusedItemNo, 0);
  w.D().DoTabNavigation(true, w.Viewer);
  EXPECT_EQ(w.D().FocusedItemNo, -1);
  EXPECT_TRUE(w.Before->hasFocus());
}

// Tab in a control of the document goes on to the document's next link (Shift+Tab to the one before), as
// from any other focus stop of the document; from its last one, to the next widget.
TEST(ViewerFocus, TabFromAControlInTheDocumentGoesOnThroughTheDocument) {
  // The items are 0 "one", 1 inner, 2 "two" and 3 last. Tab from 1 must reach 2, Shift+Tab from 1
  // must reach 0, and Tab from 3 finds no later stop.
  TFocusWindow w;
  w.D().AddNL("one", 1, 0);
  auto* inner = new QLineEdit();
  w.Viewer->AddControl(inner, false);
  w.D().AddNL("two", 1, 0);
  auto* last = new QLineEdit();
  w.Viewer->AddControl(last, false);
  w.Viewer->Format();
  const struct {
    const char* name;
    QLineEdit* from;
    int key;
    Qt::KeyboardModifiers mods;
    QWidget* focused;
    int focusedItemNo;
  } rows[] = {{"Tab", inner, Qt::Key_Tab, {}, w.Viewer, 2},
              {"Shift+Tab", inner, Qt::Key_Backtab, Qt::ShiftModifier, w.Viewer, 0},
              {"Tab from the last stop", last, Qt::Key_Tab, {}, w.After, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.from->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(row.from->hasFocus());
    QKeyEvent key(QEvent::KeyPress, row.key, row.mods);
    QApplication::sendEvent(row.from, &key);
    EXPECT_TRUE(row.focused->hasFocus());
    EXPECT_EQ(w.D().FocusedItemNo, row.focusedItemNo);
  }
  // Without Tab navigation the focus chain alone decides.
  w.Viewer->SetTabNavigation(rvtnNone);
  inner->setFocus(Qt::MouseFocusReason);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(inner, &key);
  // Only the viewer is ruled out here; which widget the focus chain picks is left open.
  EXPECT_FALSE(w.Viewer->hasFocus());
}

// Two Tabs reach items 0 and 1. The third finds no later link and no neighbouring widget, so it
// starts again at item 0.
TEST(ViewerFocus, AloneInItsWindowTheLastItemWrapsToTheFirst) {
  TFocusWindow w(true);
  w.D().AddNL("one", 1, 0);
  w.D().AddNL("two", 1, 0);
  w.Viewer->Format();
  w.Viewer->setFocus();
  w.D().DoTabNavigation(false, w.Viewer);
  w.D().DoTabNavigation(false, w.Viewer);
  ASSERT_EQ(w.D().FocusedItemNo, 1);
  w.D().DoTabNavigation(false, w.Viewer);
  EXPECT_EQ(w.D().FocusedItemNo, 0);
  EXPECT_EQ(w.D().TopLevelFocusedItemNo, 0);
}

TEST(ViewerFocus, TheFocusRectangleLiesOnePixelOutsideEveryDrawItemOfTheLink) {
  TFocusWindow w(true);
  w.D().AddNL("a link that wraps over two lines of the viewer because it is long enough to need them", 1, 0);
  w.Viewer->Format();
  ASSERT_GT(w.D().DrawItems->Count(), 1);
  w.D().DoTabNavigation(false, w.Viewer);
  const std::vector<QRect> rects = w.D().FocusedRects();
  ASSERT_EQ(int(rects.size()), w.D().DrawItems->Count());
  for (int i = 0; i < w.D().DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* d = (*w.D().DrawItems)[i];
    // One pixel on each side adds two to the size: a draw item at 5, 5 of 100 by 16 gives 4, 4 of
    // 102 by 18. No scroll offset is taken off, so the view must stand at the top.
    EXPECT_EQ(rects[size_t(i)], QRect(d->Left - 1, d->Top - 1, d->Width + 2, d->Height + 2)) << i;
  }
}

// A floating hot picture is where its float rectangle is: the focus rectangle surrounds that.
TEST(ViewerFocus, TheFocusRectangleOfAFloatingHotPictureSurroundsThePicture) {
  TFocusWindow w(true);
  // These are items 0 to 19 and "text" is item 20, which makes the picture item 21, the only focus
  // stop.
  for (int i = 0; i < 20; ++i) w.D().AddNL(QStringLiteral("plain line %1").arg(i), 0, 0);
  w.D().AddNL("text", 0, 0);
  auto bmp = std::make_unique<TBitmap>(30, 20);
  bmp->Image.fill(Qt::blue);
  w.D().AddHotPicture("", std::move(bmp), -1, rvvaRight);  // placed below the line it is anchored in
  w.Viewer->Format();
  TDaruZadeRVData& d = w.D();
  const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>((*d.DrawItems)[d.GetItem(21)->DrawItemNo]);
  ASSERT_TRUE(f);
  // The picture must sit lower than its anchoring draw item, or a view scrolled only to the anchor
  // could pass the checks below.
  ASSERT_GT(f->FloatTop, f->Top);
  d.DoTabNavigation(false, w.Viewer);
  ASSERT_EQ(d.TopLevelFocusedItemNo, 21);
  EXPECT_GE(f->FloatTop, d.GetVOffs());
  EXPECT_LE(f->FloatTop + f->FloatHeight, d.GetVOffs() + d.GetHeight()) << "scrolled into view whole";
  // FocusedRects answers in view coordinates while the float rectangle is in document coordinates,
  // so the expected value is moved up by the scroll offset.
  const std::vector<QRect> rects = d.FocusedRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], QRect(f->FloatLeft - 1, f->FloatTop - 1, f->FloatWidth + 2, f->FloatHeight + 2)
                          .translated(0, -d.GetVOffs()));
}

TEST(ViewerFocus, TabScrollsTheFocusedLinkIntoView) {
  TFocusWindow w(true);
  w.D().AddNL("top link", 1, 0);
  for (int i = 0; i < 20; ++i) w.D().AddNL(QStringLiteral("plain line %1").arg(i), 0, 0);
  w.D().AddNL("bottom link", 1, 0);
  w.Viewer->Format();
  TDaruZadeRVData& d = w.D();
  const int h = d.GetHeight();
  auto shown = [&](int itemNo) {
    const TRVDrawLineInfo* di = (*d.DrawItems)[d.GetItem(itemNo)->DrawItemNo];
    return di->Top >= d.GetVOffs() && di->Top + di->Height <= d.GetVOffs() + h;
  };
  w.D().DoTabNavigation(false, w.Viewer);
  ASSERT_EQ(d.FocusedItemNo, 0);
  EXPECT_EQ(d.GetVOffs(), 0) << "already in view";
  w.D().DoTabNavigation(false, w.Viewer);
  ASSERT_EQ(d.FocusedItemNo, 21);
  EXPECT_GT(d.GetVOffs(), 0);
  EXPECT_TRUE(shown(21));
  w.D().DoTabNavigation(true, w.Viewer);
  ASSERT_EQ(d.FocusedItemNo, 0);
  EXPECT_EQ(d.GetVOffs(), 0);
}

TEST(ViewerFocus, ShowRectangleScrollsJustEnoughAndKeepsARectangleTooTallForTheView) {
  TViewer v;
  for (int i = 0; i < 40; ++i) v.RVData->AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  TDaruZadeRVData& d = *v.RVData;
  const int h = d.GetHeight(), s = d.GetVSmallStep();
  d.ScrollTo(100, true);
  // The offset is read back instead of assuming 100, because the view may settle on a multiple of
  // the step.
  const int v0 = d.GetVOffs();
  ASSERT_GT(v0, 0);
  d.ShowRectangle(5, v0 + 10, 10, 10);
  EXPECT_EQ(d.GetVOffs(), v0) << "inside the view";
  // As tall as the view and starting s - 1 pixels below its top, the rectangle sticks out at the
  // bottom. Starting less than one step from the top, it must cause no scrolling.
  d.ShowRectangle(5, v0 + s - 1, 10, h);
  EXPECT_EQ(d.GetVOffs(), v0) << "too tall, starting near the top";
  d.ShowRectangle(5, v0 - 30, 10, 10);
  // The target is rounded down to a whole step: with v0 = 96 and s = 8, 66 becomes 66 - 2 = 64, so
  // the rectangle's top is not cut off.
  EXPECT_EQ(d.GetVOffs(), v0 - 30 - (v0 - 30) % s) << "above: its top comes to the top";
  const int v1 = d.GetVOffs();
  // The bottom edge lies at v1 + h + 20 + 10. The two checks let the view end between that edge
  // and one step beyond it, which leaves room for rounding.
  d.ShowRectangle(5, v1 + h + 20, 10, 10);
  EXPECT_GE(d.GetVOffs() + h, v1 + h + 30) << "below: its bottom comes into the view";
  EXPECT_LE(d.GetVOffs() + h, v1 + h + 30 + s);
}

TEST(ViewerFocus, AssigningAnXorRoutineWhileAnImageIsShownErasesItFirst) {
  TViewer v;
  int drawn = 0;
  // Only the addresses of these two matter: they tell the routines apart on assigning and
  // removing, so their equal values do no harm.
  const int first = 0, second = 0;
  v.RVData->AssignXorDrawing([&](TCustomRVFormattedData*, uint32_t, int, int) { ++drawn; }, &first);
  v.RVData->XorDrawingEx(10, 10);
  ASSERT_TRUE(v.RVData->XorImageDrawn);
  QImage image(200, 100, QImage::Format_RGB32);
  {
    TCanvas canvas(&image);
    v.Paint(canvas, image.rect());
  }
  EXPECT_EQ(drawn, 1) << "a shown image is drawn by the paint";
  v.RVData->UnAssignXorDrawing(&second);
  EXPECT_TRUE(v.RVData->XorImageDrawn) << "another routine's removal changes nothing";
  // This routine adds 100 and the first adds 1, so a count still at 1 after the second paint shows
  // that neither ran again.
  v.RVData->AssignXorDrawing([&](TCustomRVFormattedData*, uint32_t, int, int) { drawn += 100; }, &second);
  EXPECT_FALSE(v.RVData->XorImageDrawn);
  {
    TCanvas canvas(&image);
    v.Paint(canvas, image.rect());
  }
  EXPECT_EQ(drawn, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Animators

// A picture of frames stacked top to bottom, frame k filled with colours[k].
TRVGraphicItemInfo* AddFrames(TViewer& v, int width, int height, int frameW, int frameH, int interval,
                              const std::vector<QColor>& colours = {}) {
  // The frame count follows from the sizes: a 100 by 300 bitmap with frames of 100 by 100 holds
  // three.
  auto bmp = std::make_unique<TBitmap>(width, height);
  {
    // The block ends the painter before the bitmap is moved into the document; a QPainter must not
    // outlive its image.
    QPainter p(&bmp->Image);
    for (size_t k = 0; k < colours.size(); ++k) p.fillRect(0, int(k) * frameH, frameW, frameH, colours[k]);
  }
  v.RVData->AddPictureEx("", std::move(bmp), 0, rvvaBaseline);
  // The cast is unchecked and relies on the picture just added being the last item. The document
  // keeps ownership of it.
  auto* item = static_cast<TRVGraphicItemInfo*>(v.RVData->GetItem(v.ItemCount() - 1));
  item->ImageWidth = frameW;
  item->ImageHeight = frameH;
  item->Interval = interval;
  item->UpdateAnimator(v.RVData.get());
  return item;
}

// Draws the animator's frames one after another (100x100 each) and checks the colour at their centre.
void ExpectFrames(TRVGraphicItemInfo& item, std::initializer_list<QColor> colours) {
  // Drawing comes before the change, so the first colour is the current frame's and the animator
  // ends one frame past the last colour checked.
  for (const QColor expected : colours) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    item.Animator()->Draw(0, 0, canvas);
    EXPECT_EQ(image.pixelColor(50, 50), expected);
    item.Animator()->ChangeFrame();
  }
}

TEST(ViewerAnimation, AStripOfThreeFramesPlaysThemTopToBottom) {
  TViewer v;
  auto* item = AddFrames(v, 100, 300, 100, 100, 10, {Qt::red, Qt::green, Qt::blue});
  v.resize(200, 200);
  v.Format();
  ASSERT_TRUE(item->Animator());
  EXPECT_EQ(item->Animator()->GetFrameCount(), 3);
  ExpectFrames(*item, {Qt::red, Qt::green, Qt::blue, Qt::red});
  EXPECT_EQ(v.RVData->AnimatorList()->Count(), 1);
}

TEST(ViewerAnimation, NoAnimatorWithoutFrameSizeIntervalOrSecondFrame) {
  struct Case {
    const char* name;
    int width, height, frameW, frameH, interval;
  };
  // Every case breaks one condition of the working set 100, 300, 100, 100, 10 used after the loop,
  // so a failure points to that condition.
  for (const Case c : {Case{"ImageWidth 0", 100, 300, 0, 100, 10}, Case{"Interval 0", 100, 300, 100, 100, 0},
                       Case{"one frame", 100, 100, 100, 100, 10}}) {
    TViewer v;
    auto* item = AddFrames(v, c.width, c.height, c.frameW, c.frameH, c.interval);
    EXPECT_EQ(item->Animator(), nullptr) << c.name;
  }
  TViewer v;
  auto* item = AddFrames(v, 100, 300, 100, 100, 10);
  ASSERT_TRUE(item->Animator());
  item->Interval = 0;
  item->UpdateAnimator(v.RVData.get());
  EXPECT_EQ(item->Animator(), nullptr) << "an existing animator is freed";
  EXPECT_EQ(v.RVData->AnimatorList()->Count(), 0);
}

// Shown still first, the strip is painted from a thumbnail of one frame's size; once animation starts the frames
// are cut from the picture, not from that thumbnail. Both roads that start it: the viewer's mode and the interval.
TEST(ViewerAnimation, AnAnimationStartedAfterAThumbnailWasMadePlaysEachFrame) {
  for (const bool byMode : {true, false}) {
    SCOPED_TRACE(byMode ? "animation mode" : "interval");
    TViewer v;
    // The mode has to be off before AddFrames, which calls UpdateAnimator and could create the
    // animator at once. In the other pass an interval of 0 holds it back.
    if (byMode) v.SetAnimationMode(rvaniDisabled);
    auto* item = AddFrames(v, 100, 300, 100, 100, byMode ? 10 : 0, {Qt::red, Qt::green, Qt::blue});
    v.Format();
    ASSERT_EQ(item->Animator(), nullptr);
    {
      QImage screen(200, 200, QImage::Format_RGB32);
      TCanvas canvas(&screen);
      item->Paint(0, 0, canvas, rvidsUseWordPainters, *(*v.RVData->DrawItems)[item->DrawItemNo], v.RVData.get());
    }
    ASSERT_TRUE(item->HasThumbnail());
    if (byMode)
      v.SetAnimationMode(rvaniManualStart);
    else
      v.RVData->SetItemExtraIntProperty(v.ItemCount() - 1, rvepAnimationInterval, 10);
    ASSERT_TRUE(item->Animator());
    ExpectFrames(*item, {Qt::red, Qt::green, Qt::blue});
  }
}

// Item intervals are multiplied by 10: 5 and 12 become 50 and 120, and the timer takes the
// smaller. When it fires, a changes its frame and starts again at 50, while b keeps its frame with
// 120 - 50 = 70 left, so the next interval is 50 again.
TEST(ViewerAnimation, TwoIntervalsAreScheduledOnOneTimer) {
  TViewer v;
  auto* a = AddFrames(v, 10, 20, 10, 10, 5);
  auto* b = AddFrames(v, 10, 20, 10, 10, 12);
  v.Format();
  v.StartAnimation();
  ASSERT_TRUE(v.AnimationTimerActive());
  EXPECT_EQ(v.AnimationTimerInterval(), 50);
  v.AnimationTimerEvent();
  EXPECT_EQ(a->Animator()->FrameIndex, 1);
  EXPECT_EQ(a->Animator()->Interval, 50);
  EXPECT_EQ(b->Animator()->FrameIndex, 0);
  EXPECT_EQ(b->Animator()->Interval, 70);
  EXPECT_EQ(v.RVData->AnimatorList()->MinInterval, 50);
  EXPECT_EQ(v.AnimationTimerInterval(), 50);
  v.StopAnimation();
  EXPECT_FALSE(v.AnimationTimerActive());
}

TEST(ViewerAnimation, AFrameChangeRepaintsOnlyItsPictureAndNothingOutOfView) {
  TViewer v;
  auto* shown = AddFrames(v, 20, 40, 20, 20, 5);
  for (int i = 0; i < 20; ++i) v.RVData->AddNL("line", 0, 0);
  auto* hidden = AddFrames(v, 20, 40, 20, 20, 5);
  v.Format();
  v.StartAnimation();
  // A rectangle that matches no picture, so that a frame change without a repaint cannot pass for
  // a correct one.
  v.LastInvalidRect = QRect(1, 2, 3, 4);
  const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[shown->DrawItemNo];
  v.AnimationTimerEvent();
  EXPECT_EQ(shown->Animator()->FrameIndex, 1);
  EXPECT_EQ(hidden->Animator()->FrameIndex, 1) << "out of view the frame still changes";
  EXPECT_EQ(v.LastInvalidRect, QRect(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight()))
      << "the shown picture, not the hidden one";
}

// A short document shown in the middle or at the bottom of the viewer: the frame repaints the picture where it
// is drawn, the alignment's shift counted once.
TEST(ViewerAnimation, AFrameChangeRepaintsThePictureWhereTheVerticalAlignmentShowsIt) {
  for (const TRVVerticalAlign align : {rvveraMiddle, rvveraBottom}) {
    TViewer v;
    v.VAlign = align;
    auto* shown = AddFrames(v, 20, 40, 20, 20, 5);
    v.Format();
    v.StartAnimation();
    v.LastInvalidRect = QRect();
    v.AnimationTimerEvent();
    int left = 0, top = 0;
    ASSERT_TRUE(v.GetItemClientCoords(0, left, top));
    const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[shown->DrawItemNo];
    ASSERT_GT(v.RVData->GetRVDataExtraVOffs(), 0);
    // Draw items are in document coordinates; taking off GetHOffs and GetVOffs gives view
    // coordinates. The extra offset is not applied a second time.
    EXPECT_EQ(v.LastInvalidRect,
              QRect(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight())
                  .translated(-v.RVData->GetHOffs(), -v.RVData->GetVOffs()))
        << int(align);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures for a person to look at, with the real graphic interface.

struct TRealViewer : TViewer {
  TRealViewer() : TViewer(false) {
    StyleSheet = std::make_unique<TRVStyle>();
    while (StyleSheet->TextStyles().Count() < 3) StyleSheet->TextStyles().Add();
    // The loop above adds styles until there are three, whatever number a new sheet starts with,
    // so indexes 1 and 2 exist.
    StyleSheet->TextStyles().GetItem(1)->Jump = true;
    StyleSheet->TextStyles().GetItem(2)->FontName = QStringLiteral("Noto Sans CJK SC");
    SetStyle(StyleSheet.get());
    resize(320, 200);
  }
};

TEST(ViewerPictures, SelectionMarksFloatsChineseAndRightToLeft) {
  TRealViewer v;
  v.StyleSheet->ParaStyles().Add();
  v.StyleSheet->ParaStyles().Items(1)->BiDiMode = rvbdRightToLeft;
  v.Options |= rvoShowSpecialCharacters;
  v.RVData->AddNL("Selected text and a link", 0, 0);
  v.RVData->AddNL("link", 1, -1);
  v.RVData->AddNL(QString::fromUtf8("中文字幕显示在LED屏幕上"), 2, 0);
  v.RVData->AddNL(QString::fromUtf8("שלום עולם"), 0, 1);
  v.RVData->AddNL("Line one", 0, 0);
  v.RVData->AddNL("line two after a break", 0, 0);
  v.RVData->GetItem(5)->SetBR(true);
  v.Format();
  // Offsets count from 1 and the end is exclusive: 1 to 9 selects the eight letters of "Selected".
  v.RVData->SetSelectionBounds(0, 1, 0, 9);
  const QImage image = v.viewport()->grab().toImage();
  image.save(OutputPath("viewer_selection_marks.png"));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 200) << "text is drawn";
  // Removed first so that the second picture shows the focus without a selection. Tab then stops
  // at the only link, item 1.
  v.RVData->Deselect(nullptr, false);
  v.RVData->DoTabNavigation(false, &v);
  ASSERT_EQ(v.RVData->FocusedItemNo, 1);
  v.viewport()->grab().save(OutputPath("viewer_focus.png"));
}

TEST(ViewerPictures, AnActiveFloatingPictureWithItsAnchor) {
  TRealViewer v;
  v.RVData->AddNL("A picture floats at the right of these lines of text, anchored in the first one.", 0, 0);
  auto bmp = std::make_unique<TBitmap>(60, 50);
  bmp->Image.fill(QColor(40, 120, 200));
  v.RVData->AddPictureEx("", std::move(bmp), 0, rvvaRight);
  // Joins the picture to the paragraph of the text before it; this has to be set before Format
  // lays the document out.
  v.RVData->GetItem(1)->SetSameAsPrev(true);
  v.RVData->AddNL("More text flows beside the picture until it ends.", 0, 0);
  v.Format();
  v.RVData->FActiveItem = v.RVData->GetItem(1);
  const QImage image = v.viewport()->grab().toImage();
  image.save(OutputPath("viewer_floats.png"));
  const auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>((*v.RVData->DrawItems)[v.RVData->GetItem(1)->DrawItemNo]);
  ASSERT_TRUE(f);
  EXPECT_EQ(image.pixelColor(f->FloatLeft + f->FloatWidth / 2, f->FloatTop + f->FloatHeight / 2), QColor(40, 120, 200));
}

TEST(ViewerPictures, PageBreaksCheckpointsAndTextBackgrounds) {
  TRealViewer v;
  v.StyleSheet->TextBackgroundKind = rvtbkLines;
  v.StyleSheet->TextStyles().GetItem(0)->BackColor = tavrino::clYellow;
  v.StyleSheet->TextStyles().GetItem(1)->BackColor = tavrino::clAqua;
  v.Options |= rvoShowPageBreaks | rvoShowCheckpoints;
  v.RVData->AddNL("Backgrounds span the line ", 0, 0);
  v.RVData->AddNL("and a link", 1, -1);
  v.RVData->AddNamedCheckpointExTag("here", false, {});
  v.RVData->AddNL("A paragraph after a page break, with a checkpoint", 0, 0);
  // The checkpoint takes no item number, so item 2 is the paragraph added just above.
  v.RVData->GetItem(2)->SetPageBreakBefore(true);
  v.RVData->AddNL("A page a print started here", 0, 0);
  v.RVData->AddNamedCheckpointExTag("end", true, {});
  v.Format();
  v.RVData->FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>(TRVSoftPageBreakList{{3, 1, -1}});
  const QImage image = v.viewport()->grab().toImage();
  image.save(OutputPath("viewer_breaks_backgrounds.png"));
  const TRVDrawLineInfo* link = (*v.RVData->DrawItems)[1];
  EXPECT_EQ(image.pixelColor(link->Left + link->Width - 1, link->Top + 1), ToQColor(tavrino::clAqua));
  const int breakY = (*v.RVData->DrawItems)[2]->Top - 1;
  EXPECT_EQ(image.pixelColor(40, breakY), ToQColor(v.StyleSheet->PageBreakColor));
}

// Draws the zigzag and notes where.
class TNotingPainter : public TRVWordMisspellPainter {
 public:
  // The item's list will own the painter, so it reports through a pointer to a rectangle that must
  // exist whenever the item is painted.
  TNotingPainter(int startOffs, int length, QRect* drawnAt) : TRVWordMisspellPainter(startOffs, length), FAt(drawnAt) {}
  void Draw(TCanvas& canvas, const TRVDrawLineInfo& ditem, TCustomRVData* rvData, const QRect& r, int index) override {
    *FAt = r;
    TRVWordMisspellPainter::Draw(canvas, ditem, rvData, r, index);
  }

 private:
  QRect* FAt;
};

TEST(ViewerPictures, RightToLeftTextSelectedAndUnderlinedWhereItsWordsStand) {
  TRealViewer v;
  // Both selection colours are made the same, so the pixel search below works whether or not the
  // viewer has the focus.
  v.StyleSheet->SelColor = v.StyleSheet->InactiveSelColor = clBlue;
  v.StyleSheet->ParaStyles().Items(0)->BiDiMode = rvbdRightToLeft;
  v.RVData->AddNL(QString::fromUtf8("שלום עולם"), 0, 0);
  v.RVData->AddNL(QString::fromUtf8("مرحبا بالعالم"), 0, 0);
  QRect underlined;
  // The text is four letters, a space and four letters. The painter starts at offset 6 and takes
  // 4, the second word; the selection from 1 to 5 takes the first.
  TCustomRVItemInfo* item = v.RVData->GetItem(0);
  item->WordPaintList = std::make_unique<TRVWordPainterList>();
  item->WordPaintList->Add(std::make_unique<TNotingPainter>(6, 4, &underlined));  // the second word, on the left
  v.Format();
  v.RVData->SetSelectionBounds(0, 1, 0, 5);  // the first word, on the right
  const QImage image = v.viewport()->grab().toImage();
  image.save(OutputPath("viewer_rtl_selection.png"));
  const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[0];
  // Grows from empty to the bounding box of the blue pixels in the first draw item; the second
  // line is not searched.
  QRect selected;
  for (int y = d->Top; y < d->Top + d->Height; ++y)
    for (int x = d->Left; x < d->Left + d->Width; ++x)
      if (image.pixelColor(x, y) == ToQColor(clBlue)) selected |= QRect(x, y, 1, 1);
  EXPECT_GT(selected.width(), 10);
  // The item's last column is Left + Width - 1 and right() is the last column of the box, so one
  // pixel of slack is allowed.
  EXPECT_GE(selected.right(), d->Left + d->Width - 2) << "the first word stands at the right end";
  ASSERT_TRUE(underlined.isValid());
  EXPECT_LE(underlined.right(), selected.left()) << "the second word stands left of the first";
  EXPECT_GE(underlined.left(), d->Left);
}

}  // namespace
