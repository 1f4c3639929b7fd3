// The viewer under the mouse: hyperlink hover and activation, mouse selection, clicks, dragging out, and the
// input side of the control (triple clicks, auto-scrolling, keys, the context menu, deferred events).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleHints>

#include "platform/base/colors.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "realinput.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::OutputPath;
namespace x11 = tavrino::test::x11;

namespace {

using tavrino::rv::test::TViewer;

// A viewer driven by mouse events with their own clock: presses 1 s apart are never double clicks.
struct TMouseViewer : TViewer {
  // The event clock in milliseconds, which Send stamps on each event. Only Press, Release and
  // SecondPress advance it, so the time between two presses is set by the test and does not depend
  // on how fast the machine runs.
  ulong Now = 100000;
  // Text of style 1 is a link in these tests and text of style 0 is plain. Links are added with
  // style 1 for this reason, and ids in the callbacks count only those items.
  TMouseViewer() { StyleSheet->TextStyles().GetItem(1)->Jump = true; }

  // Delivers one event synchronously to the viewport, with the local point and the matching global
  // one. When it returns the handlers have run, but whatever they posted is still queued until
  // sendPostedEvents.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers keys = {}) {
    QMouseEvent e(type, QPointF(p), QPointF(viewport()->mapToGlobal(p)), button, buttons, keys);
    e.setTimestamp(Now);
    QCoreApplication::sendEvent(viewport(), &e);
  }
  // A move has no button of its own: a drag is told from a hover by the held buttons passed in
  // `buttons`. It leaves the clock where it is.
  void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers keys = {}) {
    Send(QEvent::MouseMove, p, Qt::NoButton, buttons, keys);
  }
  // Moves the clock on by `after` before sending, so the default second keeps the press apart from
  // an earlier click. The pressed button is also in the held buttons, as Qt reports it for a
  // press.
  void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}, ulong after = 1000) {
    Now += after;
    Send(QEvent::MouseButtonPress, p, button, button, keys);
  }
  // The held buttons are empty, because Qt no longer counts the released button among them.
  void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
    Now += 10;
    Send(QEvent::MouseButtonRelease, p, button, Qt::NoButton, keys);
  }
  // The delay comes before the modifiers here, the other way round from Press.
  void ClickAt(QPoint p, ulong after = 1000, Qt::KeyboardModifiers keys = {}) {
    Press(p, Qt::LeftButton, keys, after);
    Release(p, Qt::LeftButton, keys);
  }
  // The second press of a double click, as X11 delivers it: only the double-click event.
  void SecondPress(QPoint p, ulong after = 50) {
    // Counted from the preceding release. In DoubleClickAt the first press is at 101000, its
    // release at 101010, this event at 101060 and the last release at 101070.
    Now += after;
    Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  }
  // A double click as X11 delivers it: press, release, double-click event, release.
  void DoubleClickAt(QPoint p, ulong after = 1000) {
    ClickAt(p, after);
    SecondPress(p);
    Release(p);
  }
  // Client point of the character `ch` (0-based) of draw item n, in its middle.
  QPoint At(int drawItemNo, int ch) {
    // Relies on a text font whose characters are all 8 pixels wide: character 5 is hit at Left + 5
    // * 8 + 4 = Left + 44. The scroll offsets are taken off to turn document coordinates into
    // viewport ones. The line must have been formatted, and the index counts draw items, which
    // differ from items once text wraps.
    const TRVDrawLineInfo* d = (*RVData->DrawItems)[drawItemNo];
    return QPoint(d->Left + ch * 8 + 4 - RVData->GetHOffs(), d->Top + 6 - RVData->GetVOffs());
  }
  // Start item and offset, then end item and offset. Offsets count from 1 and the end lies after
  // the last selected character: "this" in "drag this text" is (0,6)-(0,10). At counts characters
  // from 0, so its character 5 begins at offset 6.
  struct Sel {
    int s, so, e, eo;
    bool operator==(const Sel&) const = default;
  };
  Sel Selection() {
    Sel r{};
    GetSelectionBounds(r.s, r.so, r.e, r.eo, true);
    return r;
  }
};

// Lets a failed EXPECT_EQ print the bounds in readable form. It has to stay in the namespace of
// TMouseViewer, where googletest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const TMouseViewer::Sel& s) {
  return os << "(" << s.s << "," << s.so << ")-(" << s.e << "," << s.eo << ")";
}

// No item wraps, so draw items and items share their numbers: alpha 0, beta 1, the plain text 2,
// gamma 3, delta 4. The link ids skip the plain text, which makes beta 1 and gamma 2. Equal tags
// join neighbouring links into one lit range, and different tags keep gamma and delta apart
// although they touch.
TEST(ViewerHover, ItemsOfOneTagLightUpTogetherOthersAlone) {
  TMouseViewer v;
  v.StyleSheet->TextStyles().GetItem(1)->HoverColor = tavrino::clRed;
  v.AddNL(QStringLiteral("alpha"), 1, 0);
  v.SetItemTag(0, int32_t{5});
  v.AddTag(QStringLiteral("beta"), 1, int32_t{5});
  v.Add(QStringLiteral(" and "), 0);
  v.AddTag(QStringLiteral("gamma"), 1, int32_t{6});
  v.AddTag(QStringLiteral("delta"), 1, int32_t{7});
  v.Format();
  std::vector<int> moves;
  v.OnRVMouseMove = [&](TCustomDaruZade*, int id) { moves.push_back(id); };
  v.Move(v.At(1, 1));  // "beta"
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, 0);
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveLast, 1) << "alpha and beta share the tag";
  EXPECT_EQ(v.ShownCursor(), 101);
  // Taken while the pair is lit, since the next move changes what the viewport paints.
  const QImage both = v.viewport()->grab().toImage();
  v.Move(v.At(3, 1));  // "gamma"
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, 3);
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveLast, 3) << "delta has another tag";
  QImage shot = v.viewport()->grab().toImage();
  // Both pictures one above the other: first the pair lit, then gamma alone.
  QImage out(shot.width(), shot.height() * 2, QImage::Format_RGB32);
  out.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&out);
    p.drawImage(0, 0, both);
    p.drawImage(0, shot.height(), shot);
  }
  out.save(OutputPath(QStringLiteral("viewer_hover.png")));
  const QColor red(Qt::red);
  // Looks at a single pixel, 8 rows below the top of the line (6 from At and 2 here), and wants
  // the exact hover colour. A blended edge pixel would not count, so the point has to fall on a
  // full stroke of the character.
  auto redAt = [&](const QImage& img, QPoint p) { return img.pixelColor(p.x(), p.y() + 2) == red; };
  EXPECT_TRUE(redAt(both, v.At(0, 1)));
  EXPECT_TRUE(redAt(both, v.At(1, 1)));
  EXPECT_FALSE(redAt(both, v.At(3, 1)));
  EXPECT_TRUE(redAt(shot, v.At(3, 1)));
  EXPECT_FALSE(redAt(shot, v.At(4, 1)));
  EXPECT_FALSE(redAt(shot, v.At(0, 1)));
  v.Move(v.At(2, 1));  // plain text
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, -1);
  EXPECT_EQ(v.ShownCursor(), crDefault);
  // Three moves give three reports, and leaving for plain text is itself reported, as -1.
  EXPECT_EQ(moves, (std::vector<int>{1, 2, -1})) << "the jump numbers of beta and gamma, then none";
}

// The mouse going from a lit link straight onto a control in the document leaves the document's text: Qt then
// tells only the control, that the mouse entered it, and nothing to the viewport. The link goes dark and no link
// is reported under the mouse.
TEST(ViewerHover, ALitLinkGoesDarkWhenTheMouseGoesOntoAControlInTheText) {
  TMouseViewer v;
  v.StyleSheet->TextStyles().GetItem(1)->HoverColor = tavrino::clRed;
  v.AddNL(QStringLiteral("ab "), 0, 0);
  v.AddNL(QStringLiteral("link"), 1, -1);
  // Has no parent yet. The viewer makes it a child of its viewport, which is checked below because
  // only then does entering it concern the viewer.
  auto* control = new QWidget;
  control->resize(40, 20);
  v.AddControlExTag("control", control, -1, rvvaBaseline, TRVTag());
  v.Format();
  std::vector<int> moves;
  v.OnRVMouseMove = [&](TCustomDaruZade*, int id) { moves.push_back(id); };
  v.Move(v.At(1, 1));
  ASSERT_EQ(v.RVData->LastJumpDIMovedAboveFirst, 1);
  ASSERT_EQ(control->parentWidget(), v.viewport());
  const QPointF inControl(10, 10);
  // Sent by hand to the control alone, just as Qt would do it. The viewport gets no move or leave
  // event, so the viewer has to learn of the change from its child.
  QEnterEvent enter(inControl, inControl, QPointF(control->mapToGlobal(QPoint(10, 10))));
  QCoreApplication::sendEvent(control, &enter);
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, -1);
  // The range and the drawing flag are separate state, and both have to be reset or the link would
  // go on being painted as lit.
  EXPECT_FALSE(v.RVData->State & rvstDrawHover);
  EXPECT_EQ(moves, (std::vector<int>{0, -1}));
}

// The right button's menu belongs to the link under the mouse: the link stays lit while the menu shows, though
// the mouse leaves the viewer for the menu, and goes dark when the menu closes with the mouse elsewhere.
TEST(ViewerHover, ALinkStaysLitWhileTheRightButtonsMenuShows) {
  // The two passes differ only in where the pointer is when the menu closes. That position decides
  // whether the link stays lit, because the leave event that came while the menu was open was
  // passed over.
  for (const bool backOverTheViewer : {false, true}) {
    SCOPED_TRACE(backOverTheViewer ? "menu closed over the viewer" : "menu closed elsewhere");
    TMouseViewer v;
    v.StyleSheet->TextStyles().GetItem(1)->HoverColor = tavrino::clRed;
    v.AddNL(QStringLiteral("ab "), 0, 0);
    v.AddNL(QStringLiteral("link"), 1, -1);
    v.Format();
    v.resize(300, 200);
    v.show();
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    v.PopupMenu = &menu;
    v.Move(v.At(1, 1));
    ASSERT_EQ(v.RVData->LastJumpDIMovedAboveFirst, 1);
    v.Press(v.At(1, 1), Qt::RightButton);
    v.Release(v.At(1, 1), Qt::RightButton);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.property("PopupComponent").value<QObject*>(), &v) << "the viewer showed the menu";
    // Sent directly, as the menu's opening may not produce one in a test run. The same event
    // object is used again at the end, which is possible because sendEvent does not take
    // ownership.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&v, &leave);
    EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, 1) << "lit while the menu shows";
    // The pointer has to be in place before the menu is hidden, since the viewer judges by it on
    // closing. The point (5000, 5000) stands for anywhere outside the viewer.
    QCursor::setPos(backOverTheViewer ? v.viewport()->mapToGlobal(v.At(1, 1)) : QPoint(5000, 5000));
    menu.hide();
    // Runs what the closing has queued, so that the flag and the link are looked at in their final
    // state.
    QApplication::processEvents();
    EXPECT_FALSE(v.Flags & rvflIgnoreMouseLeave);
    EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, backOverTheViewer ? 1 : -1);
    // Once the menu is gone, leaving is leaving again.
    QCoreApplication::sendEvent(&v, &leave);
    EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, -1);
  }
}

// A text item that counts how often the mouse left it.
struct TLeaveCountingItem : TRVTextItemInfo {
  using TRVTextItemInfo::TRVTextItemInfo;
  // Points at a counter of the test, because the item itself is handed over to the viewer. It must
  // be set before the mouse can leave the item, as MouseLeave uses it unchecked.
  int* Leaves = nullptr;
  void MouseLeave() override { ++*Leaves; }
};

// One link on two screen lines is two draw items with the same item number. Going from one to the
// other reports the id again, hence {0, 0}, but the item is left only when the mouse reaches draw
// item 2, the plain text.
TEST(ViewerHover, MovingAlongAWrappedLinkReportsItAgainWithoutLeavingIt) {
  TMouseViewer v;
  int leaves = 0;
  auto item = std::make_unique<TLeaveCountingItem>(v.RVData.get());
  item->Leaves = &leaves;
  item->StyleNo = 1;
  // Has to agree with the raw text given to AddItemR, which StringToRawUnicode makes; the item is
  // built by hand, so its options are set by hand too.
  item->ItemOptions = rvioUnicode;
  v.AddItemR(StringToRawUnicode(u"a link long enough to wrap onto the next line"), std::move(item), true);
  v.Add(QStringLiteral(" plain"), 0);
  v.Format();
  ASSERT_EQ((*v.RVData->DrawItems)[1]->ItemNo, 0) << "the link wraps";
  std::vector<int> moves;
  v.OnRVMouseMove = [&](TCustomDaruZade*, int id) { moves.push_back(id); };
  v.Move(v.At(0, 2));
  v.Move(v.At(1, 2));
  EXPECT_EQ(leaves, 0);
  EXPECT_EQ(moves, (std::vector<int>{0, 0}));
  v.Move(v.At(2, 2));
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(moves.back(), -1);
}

// OnJump is posted by the release and not called from it, so each check is made after
// sendPostedEvents. Without that call the empty lists would prove nothing.
TEST(ViewerJump, OnlyAReleaseOverThePressedLinkWithoutASelectionJumps) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("link"), 1, 0);
  v.Add(QStringLiteral(" text"), 0);
  v.AddNL(QStringLiteral("other"), 1, 0);
  v.Format();
  std::vector<int> jumps;
  v.OnJump = [&](TCustomDaruZade*, int id) { jumps.push_back(id); };
  v.Move(v.At(0, 1));
  v.Press(v.At(0, 1));
  v.Move(v.At(1, 2), Qt::LeftButton);
  v.Release(v.At(1, 2));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(jumps.empty()) << "released elsewhere";
  // Drops the selection made by the drag before, so that the next click starts from an empty one.
  v.SetSelectionBounds(0, 1, 0, 1);
  v.Move(v.At(2, 1));
  v.Press(v.At(2, 1));
  v.Release(v.At(2, 1));
  EXPECT_TRUE(jumps.empty()) << "delivered after the release";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{1});
  // A press, a drag over two characters and a release on the same link: a selection, no jump.
  v.Press(v.At(2, 0));
  // The link under the press and under the release is the same one here, so only the selection
  // made in between can hold back the jump. The list keeps its single entry from the click before.
  v.Move(v.At(2, 3), Qt::LeftButton);
  v.Release(v.At(2, 3));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{1});
  EXPECT_TRUE(v.SelectionExists());
}

// The view is not formatted again after the deletion: the draw items and the link numbers must
// already fit the remaining two paragraphs. "one" and "two" had ids 1 and 2 and now have 0 and 1.
TEST(ViewerJump, LinksAreNumberedFromZeroAgainAfterParagraphsAreDeleted) {
  TMouseViewer v;
  for (const char* s : {"zero", "one", "two"}) v.AddNL(QString::fromLatin1(s), 1, 0);
  v.Format();
  v.DeleteParas(0, 0);
  ASSERT_EQ(v.ItemCount(), 2);
  std::vector<int> moves, jumps;
  v.OnRVMouseMove = [&](TCustomDaruZade*, int id) { moves.push_back(id); };
  v.OnJump = [&](TCustomDaruZade*, int id) { jumps.push_back(id); };
  for (int d = 0; d < 2; ++d) {
    v.Move(v.At(d, 1));
    v.ClickAt(v.At(d, 1));
    QCoreApplication::sendPostedEvents();
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 1}));
  EXPECT_EQ(jumps, (std::vector<int>{0, 1}));
  // The way back from a link id to its item must follow the new numbering as well.
  EXPECT_EQ(v.RVData->GetJumpPointItemNo(1), 1);
}

// Draw items 0 to at least 2 are the wrapped first paragraph and the last one is "second". The
// expected bounds are read from the draw items themselves, so the test does not depend on where
// the lines break, only on there being three or more.
TEST(ViewerMouseSelection, TheLeftMarginSelectsLinesParagraphModeWholeParagraphsShiftMakesItText) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("first paragraph that is long enough to wrap twice over the width of this view"), 0, 0);
  v.AddNL(QStringLiteral("second"), 0, 0);
  v.Format();
  ASSERT_GE(v.RVData->DrawItems->Count(), 4);
  const int secondItemDrawNo = v.RVData->DrawItems->Count() - 1;
  // x = 2 is left of the text, and the height is taken from the wanted line.
  auto margin = [&](int drawItemNo) { return QPoint(2, v.At(drawItemNo, 0).y()); };
  v.Press(margin(1));
  const TRVDrawLineInfo* line2 = (*v.RVData->DrawItems)[1];
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, line2->Offs, 0, line2->Offs + line2->Length}))
      << "the second screen line";
  EXPECT_EQ(v.ShownCursor(), 0) << "pressed: the margin cursor shows on moves";
  v.Move(margin(2), Qt::LeftButton);
  v.Release(margin(2));
  const TRVDrawLineInfo* line3 = (*v.RVData->DrawItems)[2];
  // The drag extends by whole lines: it starts at the beginning of the line pressed and ends at
  // the end of the line reached.
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, line2->Offs, 0, line3->Offs + line3->Length}));
  v.Move(margin(2));
  EXPECT_EQ(v.ShownCursor(), 106) << "the line-select cursor";
  // Shift in the margin: text, the end moves to the start of the line.
  v.Press(margin(secondItemDrawNo), Qt::LeftButton, Qt::ShiftModifier);
  v.Release(margin(secondItemDrawNo), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, line2->Offs, 1, 1}));
  v.StyleSheet->SelectionMode = rvsmParagraph;
  v.Press(margin(1));
  v.Move(margin(secondItemDrawNo), Qt::LeftButton);
  v.Release(margin(secondItemDrawNo));
  // The press was on the second line of the first paragraph, yet the selection begins at its
  // offset 1. The end is 7, one past the six characters of "second".
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 1, 1, 7})) << "whole paragraphs";
}

// Offsets in "one two three" are 1 to 3 for "one", 4 for the space and 5 to 7 for "two", so the
// word is selected as 5 to 8. A double click on the space selects nothing, and its callback gets
// an empty word.
TEST(ViewerClicks, DoubleOnASpaceIsAnEmptySelectionTripleThePargraph) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("one two three"), 0, 0);
  v.AddNL(QStringLiteral("next"), 0, 0);
  v.Format();
  std::vector<QByteArray> words;
  v.OnRVDblClick = [&](TCustomDaruZade*, const TRVRawByteString& w, int) { words.push_back(w); };
  x11::DoubleClick(v.viewport(), v.At(0, 5));
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 5, 0, 8})) << "two";
  v.ClickAt(v.At(0, 3));
  v.SecondPress(v.At(0, 3));
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 4, 0, 4})) << "the space";
  v.Release(v.At(0, 3));
  EXPECT_FALSE(v.SelectionExists()) << "the viewer keeps no empty selection";
  x11::TripleClick(v.viewport(), v.At(0, 5));
  // The paragraph selection is looked at once the posted events have run. It ends at 14, one past
  // the 13 characters.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 1, 0, 14})) << "the paragraph";
  // Three reports for two double clicks and one triple click: the triple click contains a double
  // click, which reports its word first.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(RawUnicodeToString(words[0]), QStringLiteral("two"));
  EXPECT_TRUE(words[1].isEmpty());
}

// Timing decides what a press is. The double click comes at 101060 and is released at 101070, so
// the third press at 101120 is 60 ms after it and counts as the triple click. It raises neither
// "down" nor "click".
TEST(ViewerClicks, ThreeQuickClicksAreClickDoubleAndTripleThenAPressIsOrdinary) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("one two"), 0, 0);
  v.AddNL(QStringLiteral("next"), 0, 0);
  v.Format();
  QStringList events;
  v.OnClick = [&](TCustomDaruZade*) { events << "click"; };
  v.OnDblClick = [&](TCustomDaruZade*) { events << "double"; };
  v.OnMouseDown = [&](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { events << "down"; };
  // Taken from the platform's setting, as the length of the interval differs from desktop to
  // desktop.
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  v.DoubleClickAt(v.At(0, 5));
  v.ClickAt(v.At(0, 5), 50);
  EXPECT_EQ(events, (QStringList{"down", "click", "double", "down"})) << "the third press is not seen";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 1, 0, 8})) << "the triple click selected the paragraph";
  events.clear();
  // The last release was 10 ms after the third press, so this one comes interval + 11 ms after it,
  // just past the limit. Character 1 from 0 is offset 2, where the empty selection stands.
  v.Press(v.At(1, 1), Qt::LeftButton, {}, ulong(interval) + 1);
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{1, 2, 1, 2})) << "an ordinary press puts the anchor there";
  v.Release(v.At(1, 1));
  EXPECT_EQ(events, (QStringList{"down", "click"}));
  // After a double click, a press later than the interval is ordinary too.
  v.DoubleClickAt(v.At(1, 1));
  events.clear();
  v.ClickAt(v.At(1, 1), ulong(interval) + 1);
  EXPECT_EQ(events, (QStringList{"down", "click"}));
}

// No second press is sent: with the option set, press and release alone report the word, and do so
// before ClickAt returns.
TEST(ViewerClicks, SingleClickModeReportsTheDoubleClickCallbackOnOneClick) {
  TMouseViewer v;
  v.Options |= rvoSingleClick;
  v.AddNL(QStringLiteral("one two"), 0, 0);
  v.Format();
  QStringList words;
  v.OnRVDblClick = [&](TCustomDaruZade*, const TRVRawByteString& w, int) { words << RawUnicodeToString(w); };
  v.ClickAt(v.At(0, 5));
  EXPECT_EQ(words, QStringList{"two"});
}

// A press inside the selection is undecided until the mouse moves far enough or the button comes
// up. A release first makes it a click, which collapses the selection and notifies once; a move
// past the threshold makes it a drag.
TEST(ViewerDragOut, APressInsideTheSelectionCollapsesItOrDragsItOut) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("drag this text"), 0, 0);
  v.Format();
  v.SetSelectionBounds(0, 6, 0, 10);  // "this"
  int selects = 0;
  v.OnSelect = [&](TCustomDaruZade*) { ++selects; };
  v.Press(v.At(0, 7));
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 6, 0, 10})) << "kept while the press may become a drag";
  v.Release(v.At(0, 7));
  EXPECT_FALSE(v.SelectionExists()) << "collapsed at the click";
  EXPECT_EQ(selects, 1);
  v.OnSelect = nullptr;
  v.SetSelectionBounds(0, 6, 0, 10);
  QByteArray rvf;
  {
    QBuffer stream(&rvf);
    stream.open(QIODevice::WriteOnly);
    // The viewer's own writer gives the bytes to compare with, saved while the selection is the
    // one about to be dragged.
    ASSERT_TRUE(SaveRVFToStream(*v.RVData, stream, true, v.RVData->GetColor(), v.Background.get(), nullptr, true));
  }
  QByteArray block, text;
  Qt::DropActions offered;
  // Takes the place of the system's drag loop, which would wait for a real pointer. It notes what
  // is offered and answers as if the drop had been a copy.
  RVDragExecHook = [&](const QMimeData& data, Qt::DropActions actions) {
    block = data.data(QString::fromLatin1(RVFMimeType));
    text = data.text().toUtf8();
    offered = actions;
    return Qt::CopyAction;
  };
  // The hook is global and refers to local variables, so it must be cleared on the way out, also
  // when an ASSERT ends the test early.
  const auto reset = qScopeGuard([] { RVDragExecHook = nullptr; });
  // The threshold is half the start distance, rounded up. With a distance of 10, half is 5: a move
  // of 4 pixels starts nothing and one of 5 starts the drag.
  const int half = (QApplication::startDragDistance() + 1) / 2;
  v.Press(v.At(0, 7));
  v.Move(v.At(0, 7) + QPoint(half - 1, 0), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(block.isEmpty()) << "below the threshold";
  v.Move(v.At(0, 7) + QPoint(half, 0), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  // The block is the RVF data with a 4-byte length in front, so it is 4 bytes longer and matches
  // from byte 4 on.
  ASSERT_EQ(block.size(), rvf.size() + 4);
  EXPECT_EQ(block.mid(4), rvf);
  QByteArray unpacked;
  EXPECT_TRUE(UnpackRVFClipboardData(block, unpacked));
  EXPECT_EQ(unpacked, rvf);
  EXPECT_EQ(text, QByteArray("this"));
  EXPECT_EQ(offered, Qt::CopyAction);
  EXPECT_FALSE(v.RVData->IsDragging()) << "the drag ended";
  v.Release(v.At(0, 7) + QPoint(half, 0));
  EXPECT_EQ(v.Selection(), (TMouseViewer::Sel{0, 6, 0, 10})) << "a copy leaves the selection";
}

// Each move past the threshold asks for the drag until it starts: the requests still queued then start no other
// drag, and neither does one still queued when the button comes up.
TEST(ViewerDragOut, MovesPastTheThresholdStartOneDragAndAReleaseFirstStartsNone) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("drag this text"), 0, 0);
  v.Format();
  int drags = 0;
  RVDragExecHook = [&drags](const QMimeData&, Qt::DropActions) {
    ++drags;
    return Qt::CopyAction;
  };
  const auto reset = qScopeGuard([] { RVDragExecHook = nullptr; });
  const int half = (QApplication::startDragDistance() + 1) / 2;
  const QPoint p = v.At(0, 7);
  // With a start distance of 10 the moves are 5 and 7 pixels, so both queue a request. In the
  // first pass the queue runs with the button down and one drag results; in the second the release
  // comes before the queue and there is none.
  for (const bool releaseFirst : {false, true}) {
    SCOPED_TRACE(releaseFirst ? "released before the queue ran" : "moved on");
    drags = 0;
    // Set in both passes, as the press must land inside a selection to count as the beginning of a
    // drag.
    v.SetSelectionBounds(0, 6, 0, 10);
    v.Press(p);
    v.Move(p + QPoint(half, 0), Qt::LeftButton);
    v.Move(p + QPoint(half + 2, 0), Qt::LeftButton);
    if (releaseFirst) v.Release(p + QPoint(half + 2, 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drags, releaseFirst ? 0 : 1);
    if (!releaseFirst) v.Release(p + QPoint(half + 2, 0));
    EXPECT_FALSE(v.RVData->IsDragging());
  }
}

TEST(ViewerDragOut, TheRVFBlockIsCheckedAgainstItsLength) {
  QByteArray rvf;
  // The count takes four bytes, lowest first. Three bytes cannot hold it, so the block is refused
  // before any length is read.
  EXPECT_FALSE(UnpackRVFClipboardData(QByteArray("\x05\x00\x00", 3), rvf));
  // The sizes are passed because the data contains zero bytes. The literal is split before "abc",
  // as a, b and c are hex digits and would otherwise be read as part of the \x00 escape.
  EXPECT_FALSE(UnpackRVFClipboardData(QByteArray("\x05\x00\x00\x00" "abc", 7), rvf)) << "shorter than its count";
  // A block longer than its count is accepted and the rest is cut off: a count of 2 over "abc"
  // gives "ab".
  EXPECT_TRUE(UnpackRVFClipboardData(QByteArray("\x02\x00\x00\x00" "abc", 7), rvf));
  EXPECT_EQ(rvf, QByteArray("ab"));
  // 300 is 0x012C, written lowest byte first as 2C 01 00 00.
  EXPECT_EQ(PackRVFClipboardData(QByteArray(300, 'x')).left(4), QByteArray("\x2C\x01\x00\x00", 4));
}

// An item that takes the mouse for itself on a press.
struct TCapturingItem : TRVTextItemInfo {
  using TRVTextItemInfo::TRVTextItemInfo;
  bool MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int, int, TCustomRVData* rvData) override {
    int left = 0, top = 0;
    // The cast is unchecked, so this item may only be put into a document whose data is a
    // TRVControlData, such as the viewer's.
    static_cast<TRVControlData*>(rvData)->SetMouseCapture(this, left, top);
    return true;
  }
};

TEST(ViewerMouseCapture, WhileAnItemHoldsTheMouseHoverAndSelectionStay) {
  TMouseViewer v;
  auto item = std::make_unique<TCapturingItem>(v.RVData.get());
  item->StyleNo = 0;
  item->ItemOptions = rvioUnicode;
  v.AddItemR(StringToRawUnicode(u"capture"), std::move(item), true);
  v.AddNL(QStringLiteral("link"), 1, 0);
  v.Format();
  v.Press(v.At(0, 1));
  ASSERT_NE(v.RVData->FCaptureMouseItem, nullptr);
  // Read after the press, so that only what the move does can make a difference.
  const auto before = v.Selection();
  v.Move(v.At(1, 1), Qt::LeftButton);
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, -1) << "no hover over the link";
  EXPECT_EQ(v.Selection(), before) << "the move extends nothing";
  v.Release(v.At(1, 1));
  EXPECT_EQ(v.RVData->LastJumpDIMovedAboveFirst, -1);
}

// The step grows with the distance from the view: 1 pixel below h gives 1, 21 pixels give 10, and
// above the view the sign is negative. The position h itself still gives 0. The last row, back
// inside, shows that an earlier step does not linger.
TEST(ViewerInput, AutoScrollStepsFollowThePointerOutsideTheClientArea) {
  TMouseViewer v;
  const int h = v.viewport()->height();
  struct {
    int y, delta;
  } const rows[] = {{-25, -10}, {-5, -1}, {h, 0}, {h + 1, 1}, {h + 21, 10}, {50, 0}};
  for (const auto& row : rows) {
    v.Move(QPoint(50, row.y));
    EXPECT_EQ(v.VScrollDelta, row.delta) << row.y;
  }
  v.ActivateScrollTimer(true);
  // The timer is already running here, so this call must leave its interval alone.
  v.ActivateScrollTimer(false);
  EXPECT_EQ(v.ScrollTimerInterval(), 300) << "the first interval stays";
  v.DeactivateScrollTimer();
  EXPECT_FALSE(v.ScrollTimerActive());
  // A press starts it at the fast rate, the release stops it.
  v.AddNL(QStringLiteral("x"), 0, 0);
  v.Format();
  v.Press(QPoint(10, 10));
  EXPECT_EQ(v.ScrollTimerInterval(), 100);
  v.Release(QPoint(10, 10));
  EXPECT_FALSE(v.ScrollTimerActive());
}

TEST(ViewerInput, AutoScrollTicksScrollAndExtendTheSelection) {
  TMouseViewer v;
  for (int i = 0; i < 30; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  v.Press(v.At(0, 0));
  v.Move(QPoint(20, v.viewport()->height() + 30), Qt::LeftButton);
  EXPECT_EQ(v.VScrollDelta, 10);
  // The tick gets no position as an argument. The pointer is put back inside the view while the
  // step of 10 from the drag remains, as no further move has been handled.
  QCursor::setPos(v.viewport()->mapToGlobal(QPoint(20, v.viewport()->height() - 2)));
  // Called directly, so the test need not wait for the timer and knows the number of steps.
  v.ScrollTimerTick();
  EXPECT_EQ(v.VScrollPos(), 10);
  v.Release(QPoint(20, v.viewport()->height() - 2));
  EXPECT_GT(v.Selection().e, 7) << "the end followed the document under the pointer";
}

// The pointer held still below the view: each tick scrolls, and the selection's end goes along with the document
// under the pointer, without a move of the mouse.
TEST(ViewerInput, AutoScrollWithTheStillPointerOutsideExtendsTheSelection) {
  TMouseViewer v;
  for (int i = 0; i < 30; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  v.Press(v.At(0, 0));
  const QPoint below(20, v.viewport()->height() + 30);
  v.Move(below, Qt::LeftButton);
  int end = v.Selection().e;
  QCursor::setPos(v.viewport()->mapToGlobal(below));
  // The end is compared with the one before each tick, so it has to advance every time and not
  // just once. Each paragraph is one item, so a larger item number means a lower line. The scroll
  // position goes to 10 and then 20.
  for (int tick = 1; tick <= 2; ++tick) {
    v.ScrollTimerTick();
    EXPECT_EQ(v.VScrollPos(), 10 * tick);
    EXPECT_GT(v.Selection().e, end) << "tick " << tick;
    end = v.Selection().e;
  }
  v.Release(below);
}

// Ctrl+Insert copies, Shift+Insert pastes and Shift+Delete cuts, so for these keys the modifier is
// what tells the commands apart. Alt together with Ctrl rules a shortcut out, while an added Shift
// still leaves Ctrl+C a copy.
TEST(ViewerInput, ClipboardShortcuts) {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
  EXPECT_TRUE(IsCopyShortcut(ctrl | shift, Qt::Key_C));
  EXPECT_TRUE(IsCopyShortcut(ctrl, Qt::Key_Insert));
  EXPECT_FALSE(IsCopyShortcut(ctrl | alt, Qt::Key_C));
  EXPECT_FALSE(IsCopyShortcut(shift, Qt::Key_Insert));
  EXPECT_TRUE(IsPasteShortcut(shift, Qt::Key_Insert));
  EXPECT_TRUE(IsPasteShortcut(ctrl, Qt::Key_V));
  EXPECT_FALSE(IsPasteShortcut(ctrl | alt, Qt::Key_V));
  EXPECT_TRUE(IsCutShortcut(shift, Qt::Key_Delete));
  EXPECT_TRUE(IsCutShortcut(ctrl, Qt::Key_X));
  EXPECT_FALSE(IsCutShortcut(ctrl, Qt::Key_Delete));
}

// Sends the press alone, whether or not the widget has the focus. Qt passes a key press that is
// not accepted on to the parent widget, which is how a key refused by the viewer reaches a dialog.
void PressKey(QWidget& w, int key, Qt::KeyboardModifiers mods = {}) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(&w, &e);
}

// FocusedItemNo is an item number and OnJump gets a link id. The second link is therefore item 2
// when focused, after the plain text at 1, but jumps as 1.
TEST(ViewerInput, TabOrCtrlTabMovesBetweenLinksAndEnterFollowsOne) {
  TMouseViewer v;
  v.AddNL(QStringLiteral("one"), 1, 0);
  v.Add(QStringLiteral(" and "), 0);
  v.Add(QStringLiteral("two"), 1);
  v.Format();
  std::vector<int> jumps;
  v.OnJump = [&](TCustomDaruZade*, int id) { jumps.push_back(id); };
  PressKey(v, Qt::Key_Tab);
  EXPECT_EQ(v.RVData->FocusedItemNo, 0);
  v.SetTabNavigation(rvtnCtrlTab);
  PressKey(v, Qt::Key_Tab);
  EXPECT_EQ(v.RVData->FocusedItemNo, 0) << "a plain Tab does not move";
  PressKey(v, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(v.RVData->FocusedItemNo, 2);
  PressKey(v, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{1});
}

// Enter is the viewer's only to follow its focused link: otherwise it presses the dialog's default button.
TEST(ViewerInput, EnterIsTheDialogsUnlessALinkHasTheFocus) {
  QDialog dialog;
  // The dialog owns the viewer as its child and deletes it, so nothing here does.
  auto* v = new TMouseViewer();
  v->setParent(&dialog);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QHBoxLayout(&dialog);
  layout->addWidget(v);
  layout->addWidget(ok);
  dialog.setAttribute(Qt::WA_DontShowOnScreen);
  dialog.show();
  v->AddNL(QStringLiteral("one"), 1, 0);
  v->Add(QStringLiteral(" and text"), 0);
  v->Format();
  std::vector<int> jumps;
  v->OnJump = [&](TCustomDaruZade*, int id) { jumps.push_back(id); };
  v->setFocus();
  PressKey(*v, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << "no link has the focus";
  // Undoes the first acceptance, so that a second one would show. The dialog has been closed by
  // it, but the keys are sent directly and still arrive.
  dialog.setResult(QDialog::Rejected);
  PressKey(*v, Qt::Key_Tab);
  ASSERT_EQ(v->RVData->FocusedItemNo, 0);
  PressKey(*v, Qt::Key_Enter);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{0});
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the link took it";
  // The viewer lives until the dialog is destroyed, which is after `jumps` is gone, so the
  // callback that refers to the list is taken off first.
  v->OnJump = nullptr;
}

TEST(ViewerInput, TheFocusArrivingByTabGoesToTheFirstOrLastLink) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* v = new TMouseViewer();
  v->setParent(&window);
  auto* after = new QLineEdit(&window);
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(before);
  layout->addWidget(v);
  layout->addWidget(after);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  // Widgets receive focus events only in the active window, and the links react to those events.
  QApplication::setActiveWindow(&window);
  v->AddNL(QStringLiteral("one"), 1, 0);
  v->Add(QStringLiteral(" and "), 0);
  v->Add(QStringLiteral("two"), 1);
  v->Format();
  before->setFocus(Qt::OtherFocusReason);
  v->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(v->RVData->FocusedItemNo, 0);
  // The viewer must lose the focus first: setting it on a widget that already has it sends no
  // event. The focused item is also cleared by hand, so that the result comes from the way the
  // focus arrives.
  after->setFocus(Qt::OtherFocusReason);
  v->RVData->FocusedItemNo = -1;
  v->setFocus(Qt::BacktabFocusReason);
  EXPECT_EQ(v->RVData->FocusedItemNo, 2) << "Shift+Tab from the next control";
  after->setFocus(Qt::OtherFocusReason);
  v->RVData->FocusedItemNo = -1;
  v->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(v->RVData->FocusedItemNo, -1) << "a click focuses the control, not a link";
}

// The right button and the menu key (or Shift+F10) both ask the notification first: the mouse with its point,
// the keyboard with none. Each asks once and opens one menu, though X11 sends the right click's context-menu
// event between its press and release, the menu key's before its key press, and none for Shift+F10.
TEST(ViewerInput, TheRightButtonAndTheMenuKeyOpenTheMenuUnlessTheNotificationHandlesIt) {
  // One way of asking for the menu and the point the notification should get: the click's own, or
  // (-1, -1) from the keyboard.
  struct Case {
    const char* name;
    std::function<void(TMouseViewer&)> ask;
    QPoint point;
  };
  const Case cases[] = {
      {"right button", [](TMouseViewer& v) { x11::RightClick(v.viewport(), QPoint(20, 10)); }, QPoint(20, 10)},
      {"menu key", [](TMouseViewer& v) { x11::MenuKey(&v); }, QPoint(-1, -1)},
      // X11 sends Shift+F10 as the key alone, no context-menu event.
      {"Shift+F10", [](TMouseViewer& v) { x11::Key(&v, Qt::Key_F10, Qt::ShiftModifier); }, QPoint(-1, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMouseViewer v;
    v.AddNL(QStringLiteral("text"), 0, 0);
    v.Format();
    QMenu menu;
    v.PopupMenu = &menu;
    int shown = 0;
    // Counts openings, since a menu opened twice would look the same to isVisible.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++shown; });
    // A value that none of the cases reports, so a notification that never came cannot pass for
    // one.
    QPoint notified(-7, -7);
    int notifications = 0;
    bool handle = true;
    v.OnContextPopup = [&](TCustomDaruZade*, QPoint p, bool& handled) {
      notified = p;
      ++notifications;
      handled = handle;
    };
    c.ask(v);
    EXPECT_EQ(notified, c.point);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(v.Flags & rvflIgnoreMouseLeave);
    // The same request again, now left unhandled: the notification is asked once more and the menu
    // opens this time.
    handle = false;
    c.ask(v);
    EXPECT_EQ(notifications, 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(shown, 1) << "one menu";
    menu.hide();
  }
}

// The notification deletes the viewer, so the test has no delete of its own. MouseUp is called
// directly because an event sent to the viewport would have its receiver destroyed during
// delivery.
TEST(ViewerInput, ANotificationThatFreesTheControlLeavesNothingTouched) {
  auto* v = new TMouseViewer();
  v->AddNL(QStringLiteral("text"), 0, 0);
  v->Format();
  v->OnContextPopup = [v](TCustomDaruZade*, QPoint, bool&) { delete v; };
  v->Press(QPoint(20, 10), Qt::RightButton);
  // The release handler returns into a freed control: it must not touch it (the sanitizer watches).
  v->MouseUp(Qt::RightButton, TRVShiftState{}, 20, 10);
  SUCCEED();
}

TEST(ViewerInput, DeferredEventsFireInPostingOrderAndAreFreedWhateverTheyAre) {
  TMouseViewer v;
  QStringList fired;
  v.OnJump = [&](TCustomDaruZade*, int id) { fired << QStringLiteral("jump %1").arg(id); };
  v.OnClick = [&](TCustomDaruZade*) { fired << "click"; };
  v.OnRVMouseDown = [&](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int itemNo, int, int) {
    fired << QStringLiteral("down %1").arg(itemNo);
  };
  // Posted events have to come from new, as Qt takes them over and deletes them after delivery.
  QCoreApplication::postEvent(&v, new TRVJumpMessageData(3));
  QCoreApplication::postEvent(&v, new TRVClickMessageData());
  QCoreApplication::postEvent(&v, new TRVMouseUpDownMessageData(rvetRVMouseDown, Qt::LeftButton, 1, 2, 7, {}));
  // A type that the viewer has no notification for: nothing is fired for it and the events around
  // it are not disturbed.
  QCoreApplication::postEvent(&v, new TRVMessageData(static_cast<TRVEventType>(99)));
  EXPECT_TRUE(fired.isEmpty());
  QCoreApplication::sendPostedEvents(&v);
  EXPECT_EQ(fired, (QStringList{"jump 3", "click", "down 7"}));
}

}  // namespace
