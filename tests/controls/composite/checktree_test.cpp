#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "../base/shownwidget.h"
#include "controls/base/imagelist.h"
#include "controls/composite/checktree.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Grab;
using tavrino::test::Pixel;
using tavrino::test::ShowAt;

namespace {

// A check tree R { A { A1, A2 }, B } with every event recorded as one line.
struct CheckTree {
  std::unique_ptr<TRzCheckTree> Tree = std::make_unique<TRzCheckTree>();
  TTreeNode *R, *A, *A1, *A2, *B;
  QStringList Events;
  QString Veto;  // a node whose changes are refused

  CheckTree() {
    TTreeNodes& items = Tree->Items();
    R = items.AddChild(nullptr, QStringLiteral("R"));
    A = items.AddChild(R, QStringLiteral("A"));
    A1 = items.AddChild(A, QStringLiteral("A1"));
    A2 = items.AddChild(A, QStringLiteral("A2"));
    B = items.AddChild(R, QStringLiteral("B"));
    Tree->SetAllNodes(csUnchecked);
    Tree->OnStateChanging = [this](QObject*, TTreeNode* n, TRzCheckState s, bool& allow) {
      Events << QStringLiteral("changing %1 %2").arg(n->Text()).arg(int(s));
      if (n->Text() == Veto) allow = false;
    };
    Tree->OnStateChange = [this](QObject*, TTreeNode* n, TRzCheckState s) {
      Events << QStringLiteral("change %1 %2").arg(n->Text()).arg(int(s));
    };
    Tree->OnUpdateChildren = [this](QObject*) { Events << QStringLiteral("children"); };
    Tree->OnCascadeComplete = [this](QObject*, TTreeNode* n) { Events << QStringLiteral("complete ") + n->Text(); };
  }
  // The states of R, A, A1, A2, B as digits.
  QString States() const {
    QString s;
    for (TTreeNode* n : {R, A, A1, A2, B}) s += QString::number(n->StateIndex());
    return s;
  }
};

TEST(CheckTreeToggle, EventsRunDownTheSubtreeThenUpTheAncestors) {
  const struct {
    const char* Name;
    const char* Start;  // states of R, A, A1, A2, B before the toggle
    int Node;           // 0 R, 1 A, 2 A1, 3 A2, 4 B
    const char* Veto;
    const char* End;
    QStringList Events;
  } cases[] = {
      {"a parent checks its subtree, then its ancestors follow",
       "11111", 1, "", "32221",
       {"changing A 2", "change A 2", "changing A1 2", "change A1 2", "changing A2 2", "change A2 2", "children",
        "changing R 3", "change R 3", "complete A"}},
      {"a leaf: no descendants, ancestors bottom-up",
       "11111", 2, "", "33211",
       {"changing A1 2", "change A1 2", "children", "changing A 3", "change A 3", "changing R 3", "change R 3",
        "complete A1"}},
      {"a partially checked parent becomes checked with everything below",
       "33211", 1, "", "32221",
       {"changing A 2", "change A 2", "changing A2 2", "change A2 2", "children", "complete A"}},
      {"a checked root unchecks the whole tree",
       "22222", 0, "", "11111",
       {"changing R 1", "change R 1", "changing A 1", "change A 1", "changing A1 1", "change A1 1", "changing A2 1",
        "change A2 1", "changing B 1", "change B 1", "children", "complete R"}},
      // Nothing runs back up from below the toggled node: A stays checked over an unchecked A1.
      {"a vetoed descendant keeps its state and the cascade goes on",
       "11111", 0, "A1", "22122",
       {"changing R 2", "change R 2", "changing A 2", "change A 2", "changing A1 2", "changing A2 2", "change A2 2",
        "changing B 2", "change B 2", "children", "complete R"}},
      {"a vetoed node cascades from the state it kept",
       "33211", 1, "A", "33111",
       {"changing A 2", "changing A1 1", "change A1 1", "children", "complete A"}},
      {"an unknown node fires nothing at all",
       "10111", 1, "", "10111", {}},
  };
  for (const auto& k : cases) {
    CheckTree t;
    TTreeNode* nodes[] = {t.R, t.A, t.A1, t.A2, t.B};
    for (int i = 0; i < 5; ++i) nodes[i]->SetStateIndex(QString::fromLatin1(k.Start).mid(i, 1).toInt());
    t.Veto = QString::fromLatin1(k.Veto);
    t.Tree->ToggleCheckState(nodes[k.Node]);
    EXPECT_EQ(t.States(), QString::fromLatin1(k.End)) << k.Name;
    EXPECT_EQ(t.Events, k.Events) << k.Name;
  }
}

TEST(CheckTreeToggle, SilentChangesLeaveOnlyTheCascadeEvents) {
  CheckTree t;
  t.Tree->SetSilentCheckChanges(true);
  t.Tree->ToggleCheckState(t.A);
  EXPECT_EQ(t.States(), QStringLiteral("32221"));
  EXPECT_EQ(t.Events, (QStringList{"children", "complete A"}));

  // Without CascadeChecks only the node changes, and the cascade still reports completion.
  CheckTree u;
  u.Tree->SetCascadeChecks(false);
  u.Tree->ToggleCheckState(u.A);
  EXPECT_EQ(u.States(), QStringLiteral("12111"));
  EXPECT_EQ(u.Events, (QStringList{"changing A 2", "change A 2", "complete A"}));
}

// A parent is checked only when all its counted children are, partially when they differ; unknown
// and never-set children are not counted.
TEST(CheckTreeStates, ParentsAggregateTheirChildren) {
  CheckTree t;
  t.Tree->ChangeNodeCheckState(t.A, csChecked);
  EXPECT_EQ(t.R->StateIndex(), csPartiallyChecked);  // A checked, B unchecked
  t.Tree->ChangeNodeCheckState(t.A, csUnchecked);
  EXPECT_EQ(t.R->StateIndex(), csUnchecked);
  t.Tree->ChangeNodeCheckState(t.B, csChecked);
  EXPECT_EQ(t.R->StateIndex(), csPartiallyChecked);  // A unchecked, B checked: not checked
  EXPECT_EQ(t.Events.filter(QStringLiteral("complete")), QStringList());

  t.A->SetStateIndex(csUnknown);
  t.B->SetStateIndex(-1);
  t.Tree->UpdateStateFromChildren(t.R, nullptr);
  EXPECT_EQ(t.R->StateIndex(), csUnchecked);  // nothing counted
  t.A->SetStateIndex(csUnknown);
  t.B->SetStateIndex(csChecked);
  t.Tree->UpdateStateFromChildren(t.R, nullptr);
  EXPECT_EQ(t.R->StateIndex(), csChecked);  // checked plus unknown
}

TEST(CheckTreeStates, ItemStateReadsTheLowByteAndCascadesOnWrite) {
  auto tree = std::make_unique<TRzCheckTree>();
  TTreeNode* root = tree->Items().AddChild(nullptr, QStringLiteral("screen"));
  tree->Items().AddChild(tree->Items().AddChild(root, QStringLiteral("program")), QStringLiteral("area"));
  tree->Items().AddChild(nullptr, QStringLiteral("other"));
  int events = 0;
  tree->OnStateChange = [&](QObject*, TTreeNode*, TRzCheckState) { ++events; };

  // Never given a state and never painted: none of the four states.
  EXPECT_EQ(int(tree->ItemState(0)), 255);
  tree->SetItemState(0, csChecked);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tree->ItemState(i), csChecked) << i;
  EXPECT_EQ(int(tree->ItemState(3)), 255);
  EXPECT_EQ(events, 3);
  EXPECT_THROW(tree->ItemState(4), EControlError);

  // A paint shows never-set nodes as unchecked, without events.
  ShowAt(*tree, 150, 100);
  Grab(*tree);
  EXPECT_EQ(tree->ItemState(3), csUnchecked);

  tree->SetAllNodes(csPartiallyChecked);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tree->ItemState(i), csPartiallyChecked);
  tree->ForceCheckState(root, csUnchecked);
  EXPECT_EQ(tree->ItemState(1), csPartiallyChecked);  // no cascade
  EXPECT_EQ(events, 4);
}

TEST(CheckTreeStates, DeletingANodeRecomputesItsParent) {
  CheckTree t;
  t.Tree->ChangeNodeCheckState(t.A2, csChecked);
  EXPECT_EQ(t.A->StateIndex(), csPartiallyChecked);
  t.Events.clear();
  t.A1->Delete();
  EXPECT_EQ(t.A->StateIndex(), csChecked);
  EXPECT_EQ(t.R->StateIndex(), csPartiallyChecked);
  // The nodes inside a deleted subtree and of a cleared tree are not recomputed on their way out;
  // the deleted node itself is still a child while its parent cascades.
  t.Events.clear();
  t.A->Delete();
  EXPECT_EQ(t.R->StateIndex(), csUnchecked);
  EXPECT_EQ(t.Events, (QStringList{"changing R 1", "change R 1", "changing A 1", "change A 1", "children"}));
  t.Events.clear();
  t.Tree->Items().Clear();
  EXPECT_EQ(t.Events, QStringList());
}

TEST(CheckTreeText, LinesCarryStateImageAndSelectedIndex) {
  auto tree = std::make_unique<TRzCheckTree>();
  TTreeNode* r = tree->Items().AddChild(nullptr, QStringLiteral("R"));
  r->SetStateIndex(csChecked);
  r->SetImageIndex(5);
  r->SetSelectedIndex(5);
  TTreeNode* c = tree->Items().AddChild(r, QStringLiteral("a|b"));
  c->SetImageIndex(-1);
  QStringList lines;
  tree->SaveNodesToStrings(lines);
  EXPECT_EQ(lines, (QStringList{"2|5|5|R", "\t-1|-1|0|a|b"}));

  int events = 0;
  tree->OnStateChanging = [&](QObject*, TTreeNode*, TRzCheckState, bool&) { ++events; };
  tree->LoadNodesFromStrings({"2|5|5|R", "\t-1|-1|0|a|b", "plain", "\t3|name"});
  QStringList again;
  tree->SaveNodesToStrings(again);
  EXPECT_EQ(again, (QStringList{"2|5|5|R", "\t-1|-1|0|a|b", "-1|-1|-1|plain", "\t3|-1|-1|name"}));
  EXPECT_EQ(events, 0);

  // A field that is not a number fails like a conversion, keeping the nodes before it.
  try {
    tree->LoadNodesFromStrings({"1|0|0|first", "x|0|0|second"});
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid integer value"));
  }
  EXPECT_EQ(tree->Items().Count(), 1);
}

// The check images: 20 wide, at least 16 high, a 13 x 13 box at (2, (H - 13) div 2) with the rest
// keyed out; the tick in HighlightColor, the box in FrameColor.
TEST(CheckTreeLook, CheckImagesFollowItemHeightAndColours) {
  auto tree = std::make_unique<TRzCheckTree>();
  tree->SetHighlightColor(clRed);
  for (int itemHeight : {0, 24}) {
    tree->SetItemHeight(itemHeight);
    TCustomImageList* images = tree->CheckImages();
    const int h = std::max(16, itemHeight), y = (h - 13) / 2;
    ASSERT_EQ(images->Width(), 20);
    ASSERT_EQ(images->Height(), h);
    ASSERT_EQ(images->Count(), 4);
    const QImage unchecked = images->Image(1), checked = images->Image(2), mixed = images->Image(3);
    EXPECT_EQ(qAlpha(checked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(checked.pixel(1, y)), 0);
    EXPECT_EQ(qAlpha(checked.pixel(15, y)), 0);
    EXPECT_EQ(FromQRgb(checked.pixel(2, y)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQRgb(checked.pixel(14, y + 12)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQRgb(checked.pixel(2 + 3, y + 5)), ColorToRGB(clRed));
    EXPECT_EQ(FromQRgb(unchecked.pixel(2 + 3, y + 5)), ColorToRGB(clWindow));
    EXPECT_EQ(FromQRgb(mixed.pixel(2 + 6, y + 6)), ColorToRGB(clRed));
  }
  tree->SetFrameColor(clBlue);
  EXPECT_EQ(FromQRgb(tree->CheckImages()->Image(1).pixel(2, 11)), ColorToRGB(clBlue));
}

TEST(CheckTreeInput, AClickOnTheBoxTogglesWhenReleasedOnTheSameNode) {
  TCustomImageList images(16, 16);
  QImage face(16, 16, QImage::Format_RGB32);
  face.fill(Qt::darkGreen);
  images.Add(face);
  CheckTree t;
  t.Tree->SetImages(&images);
  t.R->Expand(true);
  ShowAt(*t.Tree, 200, 150);
  auto cell = [&](TTreeNode* n) {
    const TRect r = n->DisplayRect(true);
    return QPoint(r.Left - 16 - 10, (r.Top + r.Bottom) / 2);  // inside the 20 pixels left of the image
  };
  QWidget* port = t.Tree->viewport();

  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, cell(t.B));
  EXPECT_EQ(t.B->StateIndex(), csChecked);
  EXPECT_EQ(t.Events.last(), QStringLiteral("complete B"));

  // On the image or the text nothing toggles.
  const TRect rb = t.B->DisplayRect(true);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(rb.Left - 8, rb.Top + 4));
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(rb.Left + 4, rb.Top + 4));
  EXPECT_EQ(t.B->StateIndex(), csChecked);

  // Pressed on A's box and released on B: nothing; nor does a later plain click on A.
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, cell(t.A));
  QTest::mouseMove(port, cell(t.B));
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, cell(t.B));
  const TRect ra = t.A->DisplayRect(true);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(ra.Left + 4, ra.Top + 4));
  EXPECT_EQ(t.A->StateIndex(), csUnchecked);
  EXPECT_EQ(t.B->StateIndex(), csChecked);

  // Two quick clicks on a box toggle twice, though the second press comes only as a double click.
  t.Events.clear();
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, cell(t.B));
  QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, cell(t.B));
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, cell(t.B));
  EXPECT_EQ(t.Events.count(QStringLiteral("complete B")), 2);
  EXPECT_EQ(t.B->StateIndex(), csChecked);
}

// An image list that goes away takes its image from before the text, and the check cell with it.
TEST(CheckTreeInput, TheBoxFollowsWhenTheImagesGo) {
  auto images = std::make_unique<TCustomImageList>(16, 16);
  QImage face(16, 16, QImage::Format_RGB32);
  face.fill(Qt::darkGreen);
  images->Add(face);
  CheckTree t;
  t.Tree->SetImages(images.get());
  t.R->Expand(true);
  ShowAt(*t.Tree, 200, 150);
  images.reset();
  Grab(*t.Tree).save(test::OutputPath(QStringLiteral("checktree-images-gone.png")));
  const TRect r = t.B->DisplayRect(true);
  QTest::mouseClick(t.Tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left - 10, (r.Top + r.Bottom) / 2));
  EXPECT_EQ(t.B->StateIndex(), csChecked);
}

TEST(CheckTreeInput, SpaceTogglesOnReleaseAndTypesNothing) {
  CheckTree t;
  TTreeNode* spaced = t.Tree->Items().AddChild(nullptr, QStringLiteral(" spaced"));
  ShowAt(*t.Tree, 200, 150);
  t.Tree->SetSelected(t.B);
  QTest::keyPress(t.Tree.get(), Qt::Key_Space);
  EXPECT_EQ(t.B->StateIndex(), csUnchecked);
  QTest::keyRelease(t.Tree.get(), Qt::Key_Space);
  EXPECT_EQ(t.B->StateIndex(), csChecked);
  // No incremental search for " " moved the selection.
  EXPECT_EQ(t.Tree->Selected(), t.B);
  EXPECT_EQ(spaced->StateIndex(), csUnchecked);
}

TEST(CheckTreeLook, PictureOfTheThreeStates) {
  CheckTree t;
  t.Tree->ChangeNodeCheckState(t.A1, csChecked);
  t.Tree->SetFrameVisible(true);
  t.R->Expand(true);
  ShowAt(*t.Tree, 180, 110);
  const QImage image = Grab(*t.Tree);
  image.save(test::OutputPath(QStringLiteral("checktree.png")));
  // The boxes sit 2 pixels into the 20-pixel cell left of each node's text.
  auto boxPixel = [&](TTreeNode* n, int dx, int dy) {
    const TRect r = n->DisplayRect(true);
    const QPoint at = t.Tree->viewport()->pos();
    const int top = r.Top + (r.Height() - 16) / 2 + (16 - 13) / 2;
    return Pixel(image, at.x() + r.Left - 20 + 2 + dx, at.y() + top + dy);
  };
  EXPECT_EQ(boxPixel(t.A1, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(boxPixel(t.A1, 3, 5), ColorToRGB(clHighlight));      // tick
  EXPECT_EQ(boxPixel(t.A, 6, 6), ColorToRGB(clHighlight));       // mixed
  EXPECT_EQ(boxPixel(t.B, 6, 6), ColorToRGB(clWindow));          // unchecked
}

}  // namespace
