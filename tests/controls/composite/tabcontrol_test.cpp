#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QShortcut>
#include <QTest>
#include <functional>
#include <memory>

#include <QMenu>

#include "../base/shownwidget.h"
#include "controls/base/colormath.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabmenubutton.h"
#include "controls/composite/tabregioncache.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Grab;
using tavrino::test::Pixel;
using tavrino::test::ShowAt;

namespace {

// A tab control on a form of a known colour, with its events recorded.
struct Tabs {
  QWidget Form;
  TRzCustomTabControl* Control = nullptr;
  QStringList Events;
  bool Refuse = false;

  explicit Tabs(std::initializer_list<const char*> captions = {}) {
    Form.setProperty("Color", int(clBtnFace));
    QPalette palette = Form.palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    Form.setPalette(palette);
    Control = new TRzCustomTabControl(&Form);
    for (const char* c : captions) Control->Tabs().Add(QString::fromUtf8(c));
    Control->Recalculate();
    Control->OnChanging = [this](QObject*, int index, bool& allow) {
      Events << QStringLiteral("changing %1").arg(index);
      allow = !Refuse;
    };
    Control->OnChange = [this](QObject*) { Events << QStringLiteral("change"); };
    Control->OnPageChange = [this](QObject*) { Events << QStringLiteral("page change"); };
    Control->OnTabClick = [this](QObject*) { Events << QStringLiteral("click"); };
  }
  void Show(int w = 300, int h = 100) {
    ShowAt(Form, w, h);
    Control->setGeometry(0, 0, w, h);
    Control->UpdateLayout();
  }
  QPoint Centre(int index) {
    const TRect r = Control->TabClientRect(index);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + 1);
  }
};

TEST(TabControlModel, CurrentTabProtocol) {
  Tabs t{"One", "Two", "Three"};
  t.Show();
  t.Events.clear();
  t.Control->SetTabIndex(1);
  EXPECT_EQ(t.Events, (QStringList{"changing 1", "change", "page change"}));
  EXPECT_EQ(t.Control->TabIndex(), 1);

  // The same index again asks nothing.
  t.Events.clear();
  t.Control->SetTabIndex(1);
  EXPECT_TRUE(t.Events.isEmpty());

  // A refusal keeps the tab and fires neither change event.
  t.Refuse = true;
  t.Control->SetTabIndex(2);
  EXPECT_EQ(t.Events, (QStringList{"changing 2"}));
  EXPECT_EQ(t.Control->TabIndex(), 1);

  // The tab count and beyond give -1 without asking.
  t.Refuse = false;
  t.Events.clear();
  t.Control->SetTabIndex(3);
  EXPECT_EQ(t.Control->TabIndex(), -1);
  EXPECT_TRUE(t.Events.isEmpty());

  // A disabled or hidden tab cannot become current.
  t.Control->Tabs()[0]->Enabled = false;
  t.Control->Tabs()[2]->Visible = false;
  EXPECT_FALSE(t.Control->CanChange(0));
  EXPECT_FALSE(t.Control->CanChange(2));
  t.Control->SetTabIndex(0);
  EXPECT_EQ(t.Control->TabIndex(), -1);
}

TEST(TabControlModel, ACurrentTabThatGoesPassesToTheNextSelectableOne) {
  Tabs t{"A", "B", "C", "D"};
  t.Show();
  t.Control->SetTabIndex(1);
  t.Events.clear();
  t.Control->Tabs()[1]->Visible = false;
  t.Control->Tabs()[2]->Enabled = false;
  t.Control->Recalculate();
  t.Control->UpdateLayout();
  EXPECT_EQ(t.Control->TabIndex(), 3);
  EXPECT_EQ(t.Events, (QStringList{"changing 3", "change", "page change"}));

  // Nothing after it: the nearest before it.
  t.Control->Tabs()[3]->Visible = false;
  t.Control->Recalculate();
  t.Control->UpdateLayout();
  EXPECT_EQ(t.Control->TabIndex(), 0);

  // Loading keeps TabIndex as stored until the load ends, which shows tab 0.
  Tabs u{"A", "B", "C", "D"};
  u.Control->Loading = true;
  u.Control->SetTabIndex(3);
  EXPECT_EQ(u.Control->TabIndex(), 3);
  u.Control->Loaded();
  EXPECT_EQ(u.Control->TabIndex(), 0);
}

// The current last tab deleted while no other tab may take its place (disabled, or refused by OnChanging):
// no index is left past the tabs for the paint that follows, in coloured tabs too.
TEST(TabControlModel, ADeletedCurrentLastTabLeavesNoIndexPastTheTabs) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "disabled");
    Tabs t{"A", "B", "C"};
    t.Control->SetUseColoredTabs(true);
    t.Show();
    t.Control->SetTabIndex(2);
    ASSERT_EQ(t.Control->TabIndex(), 2);
    if (refuse) {
      t.Refuse = true;
    } else {
      t.Control->Tabs()[0]->Enabled = false;
      t.Control->Tabs()[1]->Enabled = false;
    }
    t.Events.clear();
    t.Control->Tabs().Delete(2);
    t.Control->Recalculate();
    const QImage painted = Grab(*t.Control);
    EXPECT_EQ(t.Control->TabIndex(), -1);
    EXPECT_FALSE(t.Events.contains(QStringLiteral("change")));
    EXPECT_FALSE(painted.isNull());
  }
}

TEST(TabControlModel, FrameOptionsForceEachOther) {
  Tabs t;
  t.Control->SetShowShadow(true);
  t.Control->SetShowFullFrame(false);
  EXPECT_FALSE(t.Control->ShowShadow());
  t.Control->SetShowShadow(true);
  EXPECT_TRUE(t.Control->ShowFullFrame());
  // Negative sizes are ignored.
  t.Control->SetTabHeight(-3);
  t.Control->SetMargin(-1);
  EXPECT_EQ(t.Control->TabHeight(), 0);
  EXPECT_EQ(t.Control->Margin(), 0);
  // BackgroundColor follows the parent until set to another colour; the colour it has changes nothing.
  EXPECT_TRUE(t.Control->ParentBackgroundColor());
  t.Control->SetBackgroundColor(t.Control->BackgroundColor());
  EXPECT_TRUE(t.Control->ParentBackgroundColor());
  t.Control->SetBackgroundColor(clRed);
  EXPECT_FALSE(t.Control->ParentBackgroundColor());
  t.Control->SetParentBackgroundColor(true);
  EXPECT_EQ(t.Control->BackgroundColor(), clBtnFace);
}

TEST(TabRegionCache, KeepsTheMostRecentRegionsUpToItsCapacity) {
  TRzTabRegionCache cache;
  const TRect a{0, 0, 10, 10}, b{10, 0, 20, 10}, c{20, 0, 30, 10};
  cache.Add(a, QRegion(0, 0, 1, 1));
  cache.Add(b, QRegion(0, 0, 2, 2));
  EXPECT_EQ(cache.Count(), 1);  // capacity 1 at creation
  EXPECT_EQ(cache.Find(a), nullptr);
  cache.SetCapacity(-1);
  cache.Add(a, QRegion(0, 0, 1, 1));
  cache.Add(c, QRegion(0, 0, 3, 3));
  cache.Add(b, QRegion(0, 0, 9, 9));  // already there: moves to the front, keeps its region
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(*cache.Find(b), QRegion(0, 0, 2, 2));
  cache.SetCapacity(2);  // drops from the end: a goes
  EXPECT_EQ(cache.Find(a), nullptr);
  EXPECT_NE(cache.Find(c), nullptr);
  for (int bad : {0, -2}) {
    try {
      cache.SetCapacity(bad);
      FAIL() << bad;
    } catch (const ERzTabControlError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Capacity must be -1 (to cache all regions) or > 0"));
    }
  }
  EXPECT_EQ(cache.Capacity(), 2);
}

TEST(TabLayout, AddTabDecorationByStyleAndSide) {
  const struct {
    TRzTabStyle Style;
    TRzTabOrientation Side;
    TOrientation Text;
    QSize Expected;  // for content 20 x 10 (w 22, h 12), CutCornerSize 6, TabOverlap -1, TabHeight 0
  } cases[] = {
      {tsSingleSlant, toTop, orHorizontal, {22 + 2 * 8 + 4, 16}},   // OverlapFor(16) = 8
      {tsBackSlant, toBottom, orHorizontal, {22 + 2 * 8 + 4, 16}},
      {tsDoubleSlant, toTop, orHorizontal, {22 + 2 * 12 + 4, 16}},  // OverlapFor(12) = 12
      {tsCutCorner, toTop, orHorizontal, {22 + 12 + 6, 17}},
      {tsCutCorner, toTop, orVertical, {30, 12 + 6 + 5}},
      {tsRoundCorners, toTop, orHorizontal, {26, 16}},
      {tsSquareCorners, toRight, orHorizontal, {26, 16}},
      {tsSingleSlant, toLeft, orHorizontal, {26, 12 + 2 * 13 + 4}},  // OverlapFor(26) = 13
      {tsDoubleSlant, toRight, orHorizontal, {26, 12 + 2 * 22 + 4}},
      {tsCutCorner, toLeft, orHorizontal, {22 + 6 + 5, 20}},
      {tsCutCorner, toLeft, orVertical, {27, 12 + 12 + 6}},
      {tsRoundCorners, toLeft, orVertical, {26, 16}},
  };
  for (const auto& k : cases) {
    Tabs t;
    t.Control->SetTabStyle(k.Style);
    t.Control->SetTabOrientation(k.Side);
    t.Control->SetTextOrientation(k.Text);
    EXPECT_EQ(t.Control->AddTabDecoration(QSize(20, 10)), k.Expected) << int(k.Style) << " " << int(k.Side);
  }
  Tabs t;
  t.Control->SetTabHeight(10);
  EXPECT_EQ(t.Control->AddTabDecoration(QSize(20, 10)).width(), 22 + 2 * 8 + 4 + 5);
}

TEST(TabLayout, WithoutVisibleTabsTheCardFillsTheControl) {
  Tabs t;
  t.Show(200, 120);
  EXPECT_EQ(t.Control->FixedDimension(), 0);
  EXPECT_EQ(t.Control->RowExtent(), 1);
  EXPECT_FALSE(t.Control->ScrollerNeeded());
  EXPECT_EQ(t.Control->DisplayRect(), (TRect{1, 1, 197, 117}));

  // A fixed size still gives the tab depth.
  t.Control->SetTabHeight(22);
  t.Control->UpdateLayout();
  EXPECT_EQ(t.Control->FixedDimension(), 22);

  // Without a card the tab area spans the control and children get an off-screen area.
  t.Control->SetShowCard(false);
  t.Control->UpdateLayout();
  EXPECT_EQ(t.Control->DisplayRect(), (TRect{-2, -2, -1, -1}));
  EXPECT_EQ(t.Control->TabAreaExtent(), 119);

  // Frame, shadow and nothing else: the picture of an empty control.
  Tabs u;
  u.Show(60, 40);
  const QImage image = Grab(*u.Control);
  EXPECT_EQ(Pixel(image, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(image, 57, 20), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(image, 20, 37), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(image, 30, 20), ColorToRGB(clBtnFace));
  // The shadow darkens the form's colour: 30 next to the frame, 15 on the outer edge.
  EXPECT_EQ(Pixel(image, 58, 20), BlendColors(clBlack, clBtnFace, 30));
  EXPECT_EQ(Pixel(image, 59, 20), BlendColors(clBlack, clBtnFace, 15));
  EXPECT_EQ(Pixel(image, 20, 39), BlendColors(clBlack, clBtnFace, 15));
}

TEST(TabLayout, TabsMapOntoEachSideInBothSequences) {
  const struct {
    TRzTabOrientation Side;
    TRzTabSequence Sequence;
    // Where tab 1 lies from tab 0: +1 after, -1 before, along x for top and bottom, y for the sides.
    int Direction;
  } cases[] = {{toTop, tsStandard, 1},  {toTop, tsReverse, -1},   {toBottom, tsStandard, 1}, {toBottom, tsReverse, -1},
               {toLeft, tsStandard, -1}, {toLeft, tsReverse, 1}, {toRight, tsStandard, 1}, {toRight, tsReverse, -1}};
  for (const auto& k : cases) {
    Tabs t{"One", "Two"};
    t.Control->SetTabOrientation(k.Side);
    t.Control->SetTabSequence(k.Sequence);
    t.Show(240, 240);
    const TRect a = t.Control->TabClientRect(0), b = t.Control->TabClientRect(1);
    const TRect card = t.Control->CardRect(0);
    const bool horizontal = k.Side == toTop || k.Side == toBottom;
    EXPECT_EQ(horizontal ? (b.Left > a.Left ? 1 : -1) : (b.Top > a.Top ? 1 : -1), k.Direction)
        << int(k.Side) << " " << int(k.Sequence);
    // Every tab touches the card on the card's side.
    switch (k.Side) {
      case toTop: EXPECT_EQ(a.Bottom, card.Top); break;
      case toBottom: EXPECT_EQ(a.Top, card.Bottom); break;
      case toLeft: EXPECT_EQ(a.Right, card.Left); break;
      case toRight: EXPECT_EQ(a.Left, card.Right); break;
    }
    // A point in the middle of a tab hits it.
    EXPECT_EQ(t.Control->TabAtPos((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2), 0);
    EXPECT_EQ(t.Control->TabAtPos((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), 1);
  }
}

TEST(TabLayout, AlignTabsSharesTheFreeRoomOutInOrder) {
  Tabs t{"First", "Second", "Third"};
  t.Control->SetMultiLine(true);
  t.Show(400, 100);
  auto edges = [&] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < 3; ++i) out.emplace_back(t.Control->Tabs()[i]->RawRect.Left, t.Control->Tabs()[i]->RawRect.Right);
    return out;
  };
  const auto wide = edges();
  const int used = wide[2].second - wide[0].first;
  // Room for exactly 8 more pixels: the tab area is the width less 1, less 2 for the shadow.
  t.Control->resize(used + 8 + 3, 100);
  t.Control->UpdateLayout();
  ASSERT_EQ(t.Control->RowExtent(), 1);
  const auto before = edges();
  t.Control->SetAlignTabs(true);
  t.Control->UpdateLayout();
  const auto after = edges();
  const int grown[] = {3, 3, 2};
  int shift = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after[size_t(i)].first, before[size_t(i)].first + shift) << i;
    shift += grown[i];
    EXPECT_EQ(after[size_t(i)].second, before[size_t(i)].second + shift) << i;
  }
}

TEST(TabLayout, ClickingATabInAFarRowBringsItsRowToTheCard) {
  Tabs t{"Alpha one", "Beta two", "Gamma three", "Delta four", "Epsilon five", "Zeta six"};
  t.Control->SetMultiLine(true);
  t.Show(220, 140);
  ASSERT_EQ(t.Control->RowExtent(), 3);
  // Which tabs lie in which row, counted from the card.
  auto rows = [&] {
    std::vector<std::vector<int>> out(3);
    for (int i = 0; i < t.Control->Tabs().Count(); ++i) out[size_t(t.Control->Tabs()[i]->Row)].push_back(i);
    return out;
  };
  t.Control->SetTabIndex(0);
  const auto start = rows();  // rows 1, 2, 3 as laid out
  int inRow2 = start[1].front();
  QTest::mouseClick(t.Control, Qt::LeftButton, Qt::NoModifier, t.Centre(inRow2));
  EXPECT_EQ(t.Control->TabIndex(), inRow2);
  const auto rotated = rows();
  EXPECT_EQ(rotated[0], start[1]);
  EXPECT_EQ(rotated[1], start[2]);
  EXPECT_EQ(rotated[2], start[0]);
  Grab(*t.Control).save(test::OutputPath(QStringLiteral("tabs-three-rows.png")));
}

TEST(TabLayout, ALongSingleRowScrolls) {
  Tabs t{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"};
  t.Show(150, 80);
  ASSERT_TRUE(t.Control->ScrollerNeeded());
  ASSERT_NE(t.Control->Scroller(), nullptr);
  EXPECT_TRUE(t.Control->Scroller()->isVisible());
  EXPECT_EQ(t.Control->FirstInView(), 0);
  int scrolled = 0;
  t.Control->OnScrolledTabs = [&](QObject*) { ++scrolled; };
  t.Control->ScrollTabs(true);
  EXPECT_EQ(t.Control->FirstInView(), 1);
  EXPECT_FALSE(t.Control->TabIndexInView(0));
  t.Control->ScrollTabs(false);
  t.Control->ScrollTabs(false);  // nothing before the first: still reported
  EXPECT_EQ(t.Control->FirstInView(), 0);
  EXPECT_EQ(scrolled, 3);
  // Choosing a tab out of view scrolls it in.
  t.Control->SetTabIndex(7);
  EXPECT_TRUE(t.Control->TabIndexInView(7));
  EXPECT_GT(t.Control->FirstInView(), 0);
}

TEST(TabCaption, AccelertorsAndDoubledAmpersands) {
  const struct {
    const char* Line;
    const char* Before;
    const char* Key;
    const char* After;
    bool Underlined;
  } cases[] = {{"&File", "", "F", "ile", true},     {"Save &as", "Save ", "a", "s", true},
               {"A&&B", "A", "&", "B", false},      {"Tail&", "Tail&", "", "", false},
               {"plain", "plain", "", "", false},   {"&a&b", "", "a", "&b", true}};
  for (const auto& k : cases) {
    const TAcceleratedLine parts = SplitAccelerator(QString::fromUtf8(k.Line));
    EXPECT_EQ(parts.Before, QString::fromUtf8(k.Before)) << k.Line;
    EXPECT_EQ(parts.Key, QString::fromUtf8(k.Key)) << k.Line;
    EXPECT_EQ(parts.After, QString::fromUtf8(k.After)) << k.Line;
    EXPECT_EQ(parts.Underlined, k.Underlined) << k.Line;
  }
  EXPECT_EQ(TRzCustomTabControl::SplitCaption(QStringLiteral("a\r\nb\r\n")), (QStringList{"a", "b"}));
  EXPECT_EQ(TRzCustomTabControl::SplitCaption(QStringLiteral("\r\nb")), (QStringList{"", "b"}));

  // "&&" and a single final "&" show the same: one ampersand, nothing underlined.
  Tabs doubled{"&&"}, single{"&"};
  doubled.Show(80, 50);
  single.Show(80, 50);
  EXPECT_EQ(doubled.Control->TextExtent(QStringLiteral("&&"), false), single.Control->TextExtent(QStringLiteral("&"), false));
  EXPECT_EQ(Grab(*doubled.Control), Grab(*single.Control));
  // Multi-line captions add their heights.
  const QSize one = doubled.Control->TextExtent(QStringLiteral("Ab"), false);
  EXPECT_EQ(doubled.Control->TextExtent(QStringLiteral("Ab\r\nAb"), false), QSize(one.width(), 2 * one.height()));
}

TEST(TabInput, MouseAndKeysSelectEnabledTabs) {
  Tabs t{"One", "Two", "Three", "Four"};
  t.Show();
  t.Control->SetTabIndex(0);
  t.Control->Tabs()[2]->Enabled = false;
  t.Events.clear();
  QTest::mouseClick(t.Control, Qt::LeftButton, Qt::NoModifier, t.Centre(2));
  EXPECT_EQ(t.Control->TabIndex(), 0);
  EXPECT_TRUE(t.Events.isEmpty());
  QTest::mouseClick(t.Control, Qt::LeftButton, Qt::NoModifier, t.Centre(1));
  EXPECT_EQ(t.Control->TabIndex(), 1);
  EXPECT_EQ(t.Events, (QStringList{"changing 1", "change", "page change", "click"}));
  // Clicking another tab leaves the focus where it was.
  EXPECT_FALSE(t.Control->hasFocus());

  const struct {
    int Key;
    int From, To;
  } keys[] = {{Qt::Key_Right, 1, 3}, {Qt::Key_Right, 3, 0}, {Qt::Key_Left, 0, 3}, {Qt::Key_Down, 0, 1},
              {Qt::Key_Home, 3, 0}, {Qt::Key_End, 0, 3},   {Qt::Key_Up, 1, 0}};
  for (const auto& k : keys) {
    t.Control->SetTabIndex(k.From);
    t.Events.clear();
    QTest::keyClick(t.Control, Qt::Key(k.Key));
    EXPECT_EQ(t.Control->TabIndex(), k.To) << k.Key << " from " << k.From;
    // The search asked OnChanging already; the assignment does not ask again.
    EXPECT_EQ(t.Events, (QStringList{QStringLiteral("changing %1").arg(k.To), "change", "page change", "click"}));
  }
  // With every other tab disabled the selection stays.
  for (int i : {0, 1, 2}) t.Control->Tabs()[i]->Enabled = false;
  t.Control->SetTabIndex(3);
  QTest::keyClick(t.Control, Qt::Key_Right);
  EXPECT_EQ(t.Control->TabIndex(), 3);
}

// An accelerator needs a control that can take the focus, which a control left out of the Tab order
// still can.
TEST(TabInput, AltAcceleratorSelectsTheTab) {
  for (bool tabStop : {true, false}) {
    SCOPED_TRACE(tabStop ? "tab stop" : "no tab stop");
    Tabs t{"&General", "&Network", "&Disabled"};
    t.Control->Tabs()[2]->Enabled = false;
    t.Control->SetTabStop(tabStop);
    t.Show();
    QApplication::setActiveWindow(&t.Form);
    t.Control->SetTabIndex(0);
    t.Events.clear();
    QTest::keyClick(&t.Form, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(t.Control->TabIndex(), 1);
    EXPECT_TRUE(t.Control->hasFocus());
    ASSERT_FALSE(t.Events.isEmpty());
    EXPECT_EQ(t.Events.last(), QStringLiteral("click"));
    QTest::keyClick(&t.Form, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(t.Control->TabIndex(), 1);
  }
}

// A tab that cannot be chosen (disabled or hidden) leaves its accelerator to the rest of the form: another
// control's shortcut on the same key still answers, every time; once the tab can be chosen again it
// answers itself.
TEST(TabInput, ATabThatCannotBeChosenLeavesItsAcceleratorToTheForm) {
  const struct {
    const char* Name;
    std::function<void(TRzTabData&, bool)> Set;
  } states[] = {{"disabled", [](TRzTabData& tab, bool on) { tab.Enabled = on; }},
                {"hidden", [](TRzTabData& tab, bool on) { tab.Visible = on; }}};
  for (const auto& state : states) {
    SCOPED_TRACE(state.Name);
    Tabs t{"&General", "&Next"};
    state.Set(*t.Control->Tabs()[1], false);
    t.Control->Recalculate();
    auto* other = new QShortcut(QKeySequence(QStringLiteral("Alt+N")), &t.Form);
    int answered = 0;
    QObject::connect(other, &QShortcut::activated, [&] { ++answered; });
    t.Show();
    QApplication::setActiveWindow(&t.Form);
    t.Control->SetTabIndex(0);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&t.Form, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(t.Control->TabIndex(), 0);

    delete other;
    state.Set(*t.Control->Tabs()[1], true);
    t.Control->InvalidateTabs();
    Grab(t.Form);
    QTest::keyClick(&t.Form, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(t.Control->TabIndex(), 1);
  }
}

// A move of the pointer without a button, straight to the widget.
void Hover(QWidget* w, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
}

TEST(TabInput, HotTrackingFollowsThePointerAndTheTimerEndsIt) {
  TTimer::UseManualClock(true);
  Tabs t{"One", "Two"};
  t.Control->Tabs()[1]->Hint = QStringLiteral("second tab");
  t.Control->SetHint(QStringLiteral("the control"));
  t.Control->SetTabHints(true);
  t.Show();
  Hover(t.Control, t.Centre(1));
  EXPECT_EQ(t.Control->HotTrackIndex(), 1);
  EXPECT_EQ(t.Control->toolTip(), QStringLiteral("second tab"));
  // Over the empty end of the tab row: no hint at all.
  const TRect area = t.Control->TabAreaRect();
  Hover(t.Control, QPoint(area.Right - 3, area.Bottom - 3));
  EXPECT_EQ(t.Control->HotTrackIndex(), -1);
  EXPECT_EQ(t.Control->toolTip(), QString());
  // Over the card: the control's own hint.
  Hover(t.Control, QPoint(150, 80));
  EXPECT_EQ(t.Control->toolTip(), QStringLiteral("the control"));

  // The pointer leaves the control without a move over it: the 60 ms poll notices.
  Hover(t.Control, t.Centre(0));
  EXPECT_EQ(t.Control->HotTrackIndex(), 0);
  QCursor::setPos(t.Control->mapToGlobal(QPoint(-50, -50)));
  TTimer::Advance(59);
  EXPECT_EQ(t.Control->HotTrackIndex(), 0);
  TTimer::Advance(1);
  EXPECT_EQ(t.Control->HotTrackIndex(), -1);
  TTimer::UseManualClock(false);
}

// Records the moves a tab drop asks for instead of making them.
struct MovingTabs : TRzCustomTabControl {
  using TRzCustomTabControl::TRzCustomTabControl;
  std::vector<int> Moves;
  void MoveActiveTab(int index) override { Moves.push_back(index); }
};

// The middle of tab i, where the drag tests press and drop.
QPoint TabCentre(const TRzCustomTabControl* control, int i) {
  const TRect r = control->TabClientRect(i);
  return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + 1);
}

TEST(TabInput, DraggingATabShowsTheIndicatorAndMovesOnDrop) {
  TTimer::UseManualClock(true);
  QWidget form;
  auto* control = new MovingTabs(&form);
  for (const char* c : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"})
    control->Tabs().Add(QString::fromLatin1(c));
  control->SetAllowTabDragging(true);
  control->Recalculate();
  ShowAt(form, 260, 80);
  control->setGeometry(0, 0, 260, 80);
  control->UpdateLayout();
  ASSERT_TRUE(control->ScrollerNeeded());
  control->SetTabIndex(0);
  auto centre = [&](int i) { return TabCentre(control, i); };
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, centre(0));
  QTest::mouseMove(control, centre(1));
  ASSERT_TRUE(control->Dragging());
  ASSERT_NE(control->DragIndicator(), nullptr);
  EXPECT_TRUE(control->DragIndicator()->isVisible());
  // Back over the current tab: no indicator, nothing to drop on.
  QTest::mouseMove(control, centre(0));
  EXPECT_FALSE(control->DragIndicator()->isVisible());
  int drops = 0;
  control->OnDragDrop = [&](QObject*, QObject*, int, int) { ++drops; };
  QTest::mouseMove(control, centre(2));
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, centre(2));
  EXPECT_EQ(control->Moves, std::vector<int>{2});
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(control->DragIndicator()->isVisible());
  // A release where the drag was refused (the current tab, the empty end of the row) drops nothing.
  const TRect row = control->TabAreaRect();
  for (QPoint refused : {centre(0), QPoint(row.Right - 1, row.Bottom - 1)}) {
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, centre(0));
    QTest::mouseMove(control, centre(1));
    QTest::mouseMove(control, refused);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, refused);
    EXPECT_FALSE(control->Dragging());
    EXPECT_FALSE(control->DragIndicator()->isVisible());
  }
  EXPECT_EQ(control->Moves, std::vector<int>{2});
  EXPECT_EQ(drops, 1);

  // Held past the right end of the row it scrolls forward after 400 ms, then every 300 ms.
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, centre(0));
  QTest::mouseMove(control, centre(1));
  const TRect area = control->TabAreaRect();
  QTest::mouseMove(control, QPoint(area.Right - 1, area.Bottom - 1));  // over no tab: the timer starts
  QTest::mouseMove(control, QPoint(control->width() + 20, 10));
  QCursor::setPos(control->mapToGlobal(QPoint(control->width() + 20, 10)));
  const int first = control->FirstInView();
  TTimer::Advance(399);
  EXPECT_EQ(control->FirstInView(), first);
  TTimer::Advance(1);
  EXPECT_EQ(control->FirstInView(), first + 1);
  TTimer::Advance(299);
  EXPECT_EQ(control->FirstInView(), first + 1);
  TTimer::Advance(1);
  EXPECT_EQ(control->FirstInView(), first + 2);
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() + 20, 10));
  TTimer::Advance(1000);
  EXPECT_EQ(control->FirstInView(), first + 2);
  EXPECT_EQ(control->Moves, std::vector<int>{2});  // released outside: no drop
  TTimer::UseManualClock(false);
}

// A drop moves the current tab, so a tab the press could not make current (OnChanging refused) is not
// dragged: dropping it would move the other tab.
TEST(TabInput, ATabThatDidNotBecomeCurrentIsNotDragged) {
  QWidget form;
  auto* control = new MovingTabs(&form);
  for (const char* c : {"One", "Two", "Three"}) control->Tabs().Add(QString::fromLatin1(c));
  control->SetAllowTabDragging(true);
  control->Recalculate();
  ShowAt(form, 300, 100);
  control->setGeometry(0, 0, 300, 100);
  control->UpdateLayout();
  control->SetTabIndex(0);
  control->OnChanging = [](QObject*, int, bool& allow) { allow = false; };
  auto centre = [&](int i) { return TabCentre(control, i); };
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, centre(1));
  ASSERT_EQ(control->TabIndex(), 0);
  QTest::mouseMove(control, centre(2));
  EXPECT_FALSE(control->Dragging());
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, centre(2));
  EXPECT_TRUE(control->Moves.empty());
  // The current tab itself still drags.
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, centre(0));
  QTest::mouseMove(control, centre(2));
  EXPECT_TRUE(control->Dragging());
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, centre(2));
  EXPECT_EQ(control->Moves, std::vector<int>{2});
}

TEST(TabButtons, AHeldScrollerHalfRepeats) {
  TTimer::UseManualClock(true);
  Tabs t{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
  t.Show(150, 80);
  QWidget* scroller = t.Control->Scroller();
  ASSERT_NE(scroller, nullptr);
  const QPoint right(scroller->width() - 3, scroller->height() / 2);
  QTest::mousePress(scroller, Qt::LeftButton, Qt::NoModifier, right);
  EXPECT_EQ(t.Control->FirstInView(), 0);
  TTimer::Advance(400);
  EXPECT_EQ(t.Control->FirstInView(), 1);
  TTimer::Advance(100);
  EXPECT_EQ(t.Control->FirstInView(), 2);
  // Dragged off the half: no more clicks; back on: they resume.
  QTest::mouseMove(scroller, QPoint(2, scroller->height() / 2));
  TTimer::Advance(300);
  EXPECT_EQ(t.Control->FirstInView(), 2);
  QTest::mouseMove(scroller, right);
  TTimer::Advance(100);
  EXPECT_EQ(t.Control->FirstInView(), 3);
  // The release over the half clicks once more.
  QTest::mouseRelease(scroller, Qt::LeftButton, Qt::NoModifier, right);
  EXPECT_EQ(t.Control->FirstInView(), 4);
  TTimer::Advance(1000);
  EXPECT_EQ(t.Control->FirstInView(), 4);
  TTimer::UseManualClock(false);
}

// At the start of the row the back half is drawn disabled, also when the first tab is hidden.
TEST(TabButtons, TheBackHalfIsIdleAtTheStartOfTheRow) {
  for (bool hideFirst : {false, true}) {
    SCOPED_TRACE(hideFirst ? "first tab hidden" : "all tabs shown");
    Tabs t{"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    t.Control->Tabs()[0]->Visible = !hideFirst;
    t.Control->Recalculate();
    t.Show(150, 80);
    QWidget* scroller = t.Control->Scroller();
    ASSERT_TRUE(scroller && t.Control->ScrollerNeeded());
    const QImage image = scroller->grab().toImage();
    image.save(test::OutputPath(hideFirst ? QStringLiteral("tabscroller-first-hidden.png")
                                          : QStringLiteral("tabscroller-start.png")));
    EXPECT_EQ(Pixel(image, 2, 2), ColorToRGB(LightenColor(clBtnShadow, 30)));
    EXPECT_NE(Pixel(image, image.width() - 3, 2), ColorToRGB(LightenColor(clBtnShadow, 30)));
  }
}

TEST(TabButtons, CloseButtonAndMenuButton) {
  Tabs t{"Beta", "alpha", "Alpha", "Gamma"};
  t.Control->SetShowCloseButton(true);
  t.Control->SetShowMenuButton(true);
  int closes = 0;
  t.Control->OnClose = [&](QObject*, bool& allow) {
    ++closes;
    allow = true;
  };
  t.Show();
  t.Control->SetTabIndex(3);
  QWidget* close = t.Control->CloseButton();
  ASSERT_TRUE(close && close->isVisible());
  QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(closes, 1);

  // The sorted menu holds one entry per caption, whatever its case; unsorted, every visible tab.
  auto* menuButton = t.Control->MenuButton();
  ASSERT_TRUE(menuButton && menuButton->isVisible());
  QTest::mouseClick(menuButton, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  auto texts = [&](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->text() + (a->isChecked() ? "*" : "");
    return out;
  };
  QMenu* shown = static_cast<TRzTabMenuButton*>(menuButton)->Menu();
  EXPECT_EQ(texts(shown), (QStringList{"alpha", "Beta", "Gamma*"}));
  shown->hide();
  t.Control->SetSortTabMenu(false);
  QTest::mouseClick(menuButton, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(texts(shown), (QStringList{"Beta", "alpha", "Alpha", "Gamma*"}));
  t.Events.clear();
  shown->actions()[0]->trigger();
  EXPECT_EQ(t.Control->TabIndex(), 0);
  EXPECT_EQ(t.Events, (QStringList{"changing 0", "change", "page change"}));
  shown->hide();
}

TEST(TabButtons, TheCloseGlyphOnTheCurrentTabClosesIt) {
  Tabs t{"One", "Two"};
  t.Control->SetShowCloseButtonOnActiveTab(true);
  int closes = 0;
  t.Control->OnClose = [&](QObject*, bool& allow) { allow = ++closes > 0; };
  t.Show();
  t.Control->SetTabIndex(1);
  Grab(*t.Control);
  QWidget* glyph = t.Control->ActiveTabCloseButton();
  ASSERT_TRUE(glyph && glyph->isVisible());
  // It sits at the far end of the current tab, room for it having been added to every tab.
  const TRect tab = t.Control->TabClientRect(1);
  EXPECT_TRUE(QRect(QPoint(tab.Left, tab.Top), QPoint(tab.Right, tab.Bottom)).contains(glyph->geometry()));
  EXPECT_GT(glyph->geometry().center().x(), (tab.Left + tab.Right) / 2);
  QTest::mouseClick(glyph, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(closes, 0);
  QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(closes, 1);
  t.Control->SetTabIndex(-1);
  EXPECT_FALSE(glyph->isVisible());
}

// The glyph belongs to the current tab as shown: with that tab hidden and no other to pass to, it must
// not stay where it was, over the card or another tab, ready to close a tab the user cannot see.
TEST(TabButtons, TheCloseGlyphGoesWithItsTab) {
  const struct {
    const char* Name;
    std::function<void(TRzCustomTabControl&)> Away;
  } cases[] = {
      {"every tab hidden",
       [](TRzCustomTabControl& c) {
         for (int i = 0; i < c.Tabs().Count(); ++i) c.Tabs()[i]->Visible = false;
         c.Recalculate();
       }},
      {"the current tab hidden, the others disabled",
       [](TRzCustomTabControl& c) {
         for (int i = 0; i < c.Tabs().Count(); ++i) c.Tabs()[i]->Enabled = false;
         c.Tabs()[1]->Visible = false;
         c.Recalculate();
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    Tabs t{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
    t.Control->SetShowCloseButtonOnActiveTab(true);
    t.Show(200, 80);
    t.Control->SetTabIndex(1);
    Grab(*t.Control);
    QWidget* glyph = t.Control->ActiveTabCloseButton();
    ASSERT_TRUE(glyph && glyph->isVisible() && !glyph->geometry().isEmpty());
    k.Away(*t.Control);
    const QImage image = Grab(*t.Control);
    image.save(test::OutputPath(QStringLiteral("tabs-glyph-away-%1.png").arg(&k - cases)));
    EXPECT_EQ(t.Control->TabIndex(), 1);
    EXPECT_FALSE(glyph->isVisible());
  }
}

// Text turned across the row leaves the current tab no room for the glyph: it must not stay where it
// was, over the caption.
TEST(TabButtons, TheCloseGlyphShrinksToNothingWhereItHasNoRoom) {
  const struct {
    const char* Name;
    TRzTabOrientation Side;
    TOrientation Text;
  } cases[] = {{"top tabs, turned text", toTop, orVertical}, {"left tabs, level text", toLeft, orHorizontal}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    Tabs t{"One", "Two"};
    t.Control->SetShowCloseButtonOnActiveTab(true);
    t.Show();
    t.Control->SetTabIndex(1);
    Grab(*t.Control);
    QWidget* glyph = t.Control->ActiveTabCloseButton();
    ASSERT_TRUE(glyph);
    t.Control->SetTabOrientation(k.Side);
    t.Control->SetTextOrientation(k.Text);
    Grab(*t.Control);
    EXPECT_TRUE(glyph->geometry().isEmpty()) << glyph->geometry().x() << "," << glyph->geometry().y();
  }
}

TEST(TabPaint, TabFacesByColourSource) {
  SetFullColorDisplay(false);  // flat faces: one colour per tab
  const struct {
    const char* Name;
    bool Colored;
    TColor TabColor;
    TColor Current, Other;
  } cases[] = {{"control colours", false, clBtnFace, clBtnFace, clWindow},
               {"coloured tabs", true, 0x0000C0FF, 0x0000C0FF, LightenColor(0x0000C0FF, 20)}};
  for (const auto& k : cases) {
    Tabs t{"One", "Two"};
    t.Control->SetUseColoredTabs(k.Colored);
    for (int i = 0; i < 2; ++i) t.Control->Tabs()[i]->Color = k.TabColor;
    t.Show();
    t.Control->SetTabIndex(0);
    const QImage image = Grab(*t.Control);
    const TRect current = t.Control->TabClientRect(0), other = t.Control->TabClientRect(1);
    EXPECT_EQ(Pixel(image, current.Left + 3, current.Bottom - 2), ColorToRGB(k.Current)) << k.Name;
    EXPECT_EQ(Pixel(image, (other.Left + other.Right) / 2, other.Top + 2), ColorToRGB(k.Other)) << k.Name;
    // The card takes the current tab's colour with coloured tabs.
    EXPECT_EQ(Pixel(image, 100, 60), ColorToRGB(k.Current)) << k.Name;
  }
  SetFullColorDisplay(true);
}

// Six styles on four sides, for a person to compare with the shapes they should have.
TEST(TabPaint, PictureOfEveryStyleOnEverySide) {
  const char* styles[] = {"single slant", "double slant", "cut corner", "round corners", "back slant", "square corners"};
  QImage sheet(4 * 230, 6 * 130, QImage::Format_RGB32);
  sheet.fill(ToQRgb(clBtnFace));
  QPainter painter(&sheet);
  for (int s = 0; s < 6; ++s)
    for (int side = 0; side < 4; ++side) {
      Tabs t{"&First", "Second", "Third"};
      t.Control->SetTabStyle(TRzTabStyle(s));
      t.Control->SetTabOrientation(TRzTabOrientation(side));
      if (side == toLeft || side == toRight) t.Control->SetTextOrientation(orVertical);
      t.Control->Tabs()[2]->Enabled = false;
      t.Show(220, 120);
      t.Control->SetTabIndex(1);
      const QImage image = Grab(*t.Control);
      painter.drawImage(side * 230 + 5, s * 130 + 5, image);
      // The current tab's face is the control's colour and its card frame opens under it.
      // (a pixel between the text and the card).
      const TRect r = t.Control->TabClientRect(1);
      const QPoint mid((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      const QPoint near[] = {{mid.x(), r.Bottom - 2}, {r.Right - 2, mid.y()}, {mid.x(), r.Top + 2}, {r.Left + 2, mid.y()}};
      EXPECT_EQ(Pixel(image, near[side].x(), near[side].y()), ColorToRGB(clBtnFace)) << styles[s] << " " << side;
    }
  painter.end();
  sheet.save(test::OutputPath(QStringLiteral("tabs-styles.png")));
}

}  // namespace
