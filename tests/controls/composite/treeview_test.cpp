#include <gtest/gtest.h>

#include <QBuffer>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "../base/shownwidget.h"
#include "../base/virtualx11.h"
#include "controls/base/framecontroller.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/treeview.h"
#include "realinput.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Grab;
using tavrino::test::Pixel;
using tavrino::test::ShowAt;

namespace {

struct Tree {
  std::unique_ptr<TRzCustomTreeView> View = std::make_unique<TRzCustomTreeView>();
  TTreeNodes& Items() { return View->Items(); }
  TTreeNode* Add(TTreeNode* parent, const char* text) { return Items().AddChild(parent, QString::fromUtf8(text)); }
};

QStringList Saved(TRzCustomTreeView& view) {
  QStringList lines;
  view.SaveNodesToStrings(lines);
  return lines;
}

// Every node's text in pre-order with its level, as a check of the shape.
QStringList Shape(TRzCustomTreeView& view) {
  QStringList out;
  for (TTreeNode* n = view.Items().GetFirstNode(); n; n = n->GetNext())
    out << QString::number(n->Level()) + n->Text();
  return out;
}

TEST(TreeViewPaths, PathsRunFromTheRootAndLookupIgnoresCase) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "A");
  TTreeNode* b = t.Add(a, "B");
  TTreeNode* c = t.Add(b, "C");
  TTreeNode* other = t.Add(nullptr, "b");
  t.Add(a, "B");  // a second B: the first one wins

  EXPECT_EQ(t.View->PathFromNode(c), QStringLiteral("A\\B\\C\\"));
  EXPECT_EQ(t.View->PathFromNode(a), QStringLiteral("A\\"));
  EXPECT_EQ(t.View->PathFromNode(nullptr), QString());

  const struct {
    const char* Path;
    TTreeNode* Expected;
  } cases[] = {{"a\\b", b},     {"A\\B\\C\\", c}, {"a\\B\\c", c}, {"b", other},
               {"x\\b", nullptr}, {"a\\x", nullptr}, {"", nullptr}};
  for (const auto& k : cases) EXPECT_EQ(t.View->NodeFromPath(QString::fromUtf8(k.Path)), k.Expected) << k.Path;

  t.View->SetPathDelimiter(QLatin1Char('/'));
  EXPECT_EQ(t.View->PathFromNode(c), QStringLiteral("A/B/C/"));
  EXPECT_EQ(t.View->NodeFromPath(QStringLiteral("a/b/c")), c);
  t.View->SelectByPath(QStringLiteral("A/B"));
  EXPECT_EQ(t.View->Selected(), b);
}

TEST(TreeViewText, SavesTabIndentedLinesAndLoadsThemBack) {
  Tree t;
  TTreeNode* r = t.Add(nullptr, "R");
  t.Add(r, "C1");
  t.Add(r, "C2");
  EXPECT_EQ(Saved(*t.View), (QStringList{"R", "\tC1", "\tC2"}));

  Tree u;
  u.View->LoadNodesFromStrings(Saved(*t.View));
  EXPECT_EQ(Shape(*u.View), (QStringList{"0R", "1C1", "1C2"}));

  // Spaces count as indentation, the first line is a root whatever its level, and a line may climb
  // several levels at once.
  u.View->LoadNodesFromStrings({"\t\tTop", " Kid", "\t\tGrandkid", "Second", "\tKid2"});
  EXPECT_EQ(Shape(*u.View), (QStringList{"0Top", "1Kid", "2Grandkid", "0Second", "1Kid2"}));
  EXPECT_EQ(Saved(*u.View), (QStringList{"Top", "\tKid", "\t\tGrandkid", "Second", "\tKid2"}));
}

TEST(TreeViewText, ALevelJumpFailsAndKeepsTheNodesBeforeIt) {
  Tree t;
  try {
    t.View->LoadNodesFromStrings({"A", "\tB", "\t\t\tD", "E"});
    FAIL() << "no error";
  } catch (const ETreeViewError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid level (3) for item \"D\""));
  }
  EXPECT_EQ(Shape(*t.View), (QStringList{"0A", "1B"}));
}

TEST(TreeViewText, FilesKeepTheirTextInEveryEncoding) {
  const struct {
    const char* Name;
    TTextEncoding Save;
    const char* Start;  // the first bytes written
  } cases[] = {{"ansi", TTextEncoding::Default, "\xB8\xF9"},  // 根 in GBK
               {"utf8", TTextEncoding::Utf8, "\xEF\xBB\xBF"},
               {"utf16", TTextEncoding::Utf16, "\xFF\xFE"}};
  for (const auto& k : cases) {
    Tree t;
    TTreeNode* root = t.Add(nullptr, "根");
    t.Add(root, "节目 1");
    const QString path = test::TempRoot() + QStringLiteral("/tree-") + QLatin1String(k.Name) + QStringLiteral(".txt");
    t.View->SaveToFile(path, k.Save);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(k.Start)) << k.Name;

    // Loading without an encoding finds the byte order mark, or reads the ANSI code page.
    Tree u;
    u.View->LoadFromFile(path);
    EXPECT_EQ(Shape(*u.View), (QStringList{"0根", "1节目 1"})) << k.Name;
  }
  Tree t;
  EXPECT_THROW(t.View->LoadFromFile(test::TempRoot() + QStringLiteral("/none.txt")), EControlError);
}

// Absolute indexes come from a cached pre-order list: every change of shape must renew it.
TEST(TreeViewNodes, AbsoluteIndexesFollowEveryChangeOfShape) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "a");
  TTreeNode* a1 = t.Add(a, "a1");
  t.Add(a, "a2");
  TTreeNode* b = t.Add(nullptr, "b");
  auto check = [&](const QStringList& expected) {
    QStringList texts;
    for (int i = 0; i < t.Items().Count(); ++i) {
      TTreeNode* n = t.Items().Item(i);
      EXPECT_EQ(n->AbsoluteIndex(), i);
      texts << n->Text();
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(t.Items().Item(t.Items().Count()), nullptr);
    EXPECT_EQ(t.Items().Item(-1), nullptr);
  };
  check({"a", "a1", "a2", "b"});
  t.Items().AddChildFirst(a, "a0");
  check({"a", "a0", "a1", "a2", "b"});
  a1->Delete();
  check({"a", "a0", "a2", "b"});
  t.Add(b, "b1");
  a->CustomSort([](TTreeNode* x, TTreeNode* y) { return -QString::compare(x->Text(), y->Text()); }, false);
  check({"a", "a2", "a0", "b", "b1"});
  EXPECT_EQ(a->getFirstChild()->getNextSibling()->Text(), QStringLiteral("a0"));
  EXPECT_EQ(a->getNextSibling(), b);
  EXPECT_EQ(b->getNextSibling(), nullptr);
  EXPECT_EQ(b->getPrevSibling(), a);
  EXPECT_EQ(b->Index(), 1);
  t.Items().Clear();
  check({});
}

TEST(TreeViewNodes, DeletionTellsChildrenBeforeTheirParent) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "a");
  t.Add(t.Add(a, "a1"), "a11");
  t.Add(a, "a2");
  t.Add(nullptr, "b");
  QStringList deleted;
  t.View->OnDeletion = [&](QObject*, TTreeNode* n) { deleted << n->Text(); };
  a->Delete();
  EXPECT_EQ(deleted, (QStringList{"a2", "a11", "a1", "a"}));
  deleted.clear();
  t.Items().Clear();
  EXPECT_EQ(deleted, (QStringList{"b"}));
}

TEST(TreeViewNodes, ExpansionEventsVetoesAndAutoSelect) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "a");
  TTreeNode* a1 = t.Add(a, "a1");
  t.Add(a1, "a11");
  TTreeNode* lazy = t.Add(nullptr, "lazy");
  lazy->SetHasChildren(true);
  QStringList events;
  t.View->OnExpanding = [&](QObject*, TTreeNode* n, bool& allow) {
    events << "expanding " + n->Text();
    allow = n != lazy;
  };
  t.View->OnExpanded = [&](QObject*, TTreeNode* n) {
    events << "expanded " + n->Text() + (t.View->Selected() == n ? " selected" : "");
  };
  t.View->OnCollapsed = [&](QObject*, TTreeNode* n) {
    events << "collapsed " + n->Text() + (t.View->Selected() == n ? " selected" : "");
  };
  t.View->SetAutoSelect(true);
  a->Expand(true);
  EXPECT_TRUE(a1->Expanded());
  lazy->Expand(false);
  EXPECT_FALSE(lazy->Expanded());
  EXPECT_TRUE(lazy->HasChildren());
  a->Collapse(false);
  // Expanding selects after the event, collapsing before it.
  EXPECT_EQ(events, (QStringList{"expanding a", "expanded a", "expanding a1", "expanded a1", "expanding lazy",
                                 "collapsed a selected"}));
  EXPECT_EQ(t.View->Selected(), a);

  // FullExpand suspends AutoSelect; AutoExpand and AutoSelect exclude each other.
  t.View->SetSelected(lazy);
  t.View->FullExpand();
  EXPECT_EQ(t.View->Selected(), lazy);
  t.View->SetAutoExpand(true);
  EXPECT_FALSE(t.View->AutoSelect());
  t.View->SetAutoSelect(true);
  EXPECT_FALSE(t.View->AutoExpand());
}

// A handler that raises ends FullExpand and FullCollapse; AutoSelect is back on after both.
TEST(TreeViewNodes, AutoSelectComesBackAfterAFullWalkThatARaiseEnds) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "a");
  t.Add(t.Add(a, "a1"), "a11");
  t.View->SetAutoSelect(true);
  t.View->OnExpanded = [](QObject*, TTreeNode*) { throw EControlError(QStringLiteral("expanded")); };
  EXPECT_THROW(t.View->FullExpand(), EControlError);
  EXPECT_TRUE(t.View->AutoSelect());
  t.View->OnExpanded = nullptr;
  t.View->FullExpand();
  t.View->OnCollapsed = [](QObject*, TTreeNode*) { throw EControlError(QStringLiteral("collapsed")); };
  EXPECT_THROW(t.View->FullCollapse(), EControlError);
  EXPECT_TRUE(t.View->AutoSelect());
}

// AutoExpand: the node selected opens, the one left closes unless it holds the new one.
TEST(TreeViewNodes, AutoExpandOpensTheSelectedBranchOnly) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "a");
  TTreeNode* a1 = t.Add(a, "a1");
  t.Add(a1, "a11");
  TTreeNode* b = t.Add(nullptr, "b");
  TTreeNode* b1 = t.Add(b, "b1");
  t.View->SetAutoExpand(true);
  t.View->SetSelected(a);
  EXPECT_TRUE(a->Expanded());
  t.View->SetSelected(a1);
  EXPECT_TRUE(a->Expanded() && a1->Expanded());
  t.View->SetSelected(b);
  EXPECT_TRUE(b->Expanded());
  EXPECT_FALSE(a1->Expanded());
  t.View->SetSelected(b1);
  EXPECT_TRUE(b->Expanded());
  t.View->SetAutoExpand(false);
  t.View->SetSelected(a);
  EXPECT_FALSE(a1->Expanded());
  EXPECT_TRUE(b->Expanded());
}

TEST(TreeViewColors, ColorsFollowFocusEnabledStateAndAssignments) {
  QWidget other;
  Tree t;
  t.View->setParent(&other);
  ShowAt(other, 200, 100);
  t.View->resize(200, 100);
  QApplication::setActiveWindow(&other);
  t.View->clearFocus();
  t.View->SetFocusColor(clYellow);
  t.View->SetDisabledColor(clSilver);
  EXPECT_EQ(t.View->Color(), clWindow);
  t.View->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(t.View->Color(), clYellow);
  t.View->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(t.View->Color(), clWindow);
  t.View->setEnabled(false);
  EXPECT_EQ(t.View->Color(), clSilver);
  t.View->setEnabled(true);
  EXPECT_EQ(t.View->Color(), clWindow);

  // A focus colour equal to the normal one follows a new Color; a distinct one stays.
  Tree u;
  u.View->SetColor(clAqua);
  EXPECT_EQ(u.View->FocusColor(), clAqua);
  u.View->SetFocusColor(clLime);
  u.View->SetColor(clRed);
  EXPECT_EQ(u.View->FocusColor(), clLime);

  // The frame controller pushes its settings through the properties.
  TRzFrameController controller;
  controller.SetFrameColor(clRed);
  controller.SetFrameVisible(true);
  controller.SetFocusColor(clFuchsia);
  u.View->SetFrameController(&controller);
  EXPECT_EQ(u.View->FrameColor(), clRed);
  EXPECT_TRUE(u.View->FrameVisible());
  EXPECT_EQ(u.View->FocusColor(), clFuchsia);
}

TEST(TreeViewLook, FrameRowsAndTheSelectionOutline) {
  QWidget form;
  Tree t;
  TTreeNode* root = t.Add(nullptr, "Screen");
  TTreeNode* program = t.Add(root, "Program");
  t.Add(program, "Clock");
  root->Expand(true);
  t.View->SetHideSelection(false);
  t.View->SetSelectionPen(TPen{clRed, 1, psSolid, pmCopy});
  t.View->SetFrameVisible(true);
  t.View->SetFrameColor(clBlue);
  t.View->setParent(&form);
  ShowAt(form, 200, 120);
  t.View->resize(200, 120);
  t.View->SetSelected(program);

  const QImage image = Grab(*t.View);
  image.save(test::OutputPath(QStringLiteral("treeview.png")));
  // A flat frame in FrameColor, then the two-pixel band in the control's colour.
  EXPECT_EQ(Pixel(image, 0, 0), ColorToRGB(clBlue));
  EXPECT_EQ(Pixel(image, 199, 60), ColorToRGB(clBlue));
  EXPECT_EQ(Pixel(image, 1, 60), ColorToRGB(clWindow));
  // Without the focus the selected node's text is outlined in SelectionPen on the unfocused fill.
  const TRect r = program->DisplayRect(true);
  const QPoint origin = t.View->viewport()->pos();
  EXPECT_EQ(Pixel(image, origin.x() + r.Left, origin.y() + r.Top), ColorToRGB(clRed));
  EXPECT_EQ(Pixel(image, origin.x() + r.Right - 1, origin.y() + r.Bottom - 1), ColorToRGB(clRed));
  EXPECT_EQ(Pixel(image, origin.x() + r.Left + 1, origin.y() + r.Top + 1), ColorToRGB(clBtnFace));
  // Each level is indented and the rows are one height.
  const TRect rootRow = root->DisplayRect(false), row = program->DisplayRect(false);
  EXPECT_EQ(row.Left - rootRow.Left, t.View->Indent());
  EXPECT_EQ(row.Height(), t.View->RowHeight());
  EXPECT_EQ(row.Top, rootRow.Bottom);

  // Without the frame the platform's sunken client edge shows.
  t.View->SetFrameVisible(false);
  const QImage plain = Grab(*t.View);
  EXPECT_EQ(Pixel(plain, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(plain, 199, 119), ColorToRGB(clBtnHighlight));
}

TEST(TreeViewLook, ItemHeightBelowOneMeansTheDefault) {
  Tree t;
  const int standard = t.View->RowHeight();
  EXPECT_EQ(standard % 2, 0);
  t.View->SetItemHeight(-5);
  EXPECT_EQ(t.View->ItemHeight(), 0);
  EXPECT_EQ(t.View->RowHeight(), standard);
  t.View->SetItemHeight(25);
  EXPECT_EQ(t.View->RowHeight(), 25);
}

TEST(TreeViewInput, WheelScrollsByTheSettingsLinesOrAPage) {
  Tree t;
  for (int i = 0; i < 40; ++i) t.Add(nullptr, "node");
  ShowAt(*t.View, 150, 100);
  QScrollBar* bar = t.View->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 10);
  const struct {
    int Lines;
    bool Down;
    int From, To;
  } cases[] = {{3, true, 0, 3}, {3, false, 5, 2}, {1, true, 0, 1}, {-1, true, 0, bar->pageStep()}, {0, true, 4, 4}};
  for (const auto& k : cases) {
    TRzCustomTreeView::SetWheelScrollLines(k.Lines);
    bar->setValue(k.From);
    t.View->ScrollByWheel(k.Down);
    EXPECT_EQ(bar->value(), k.To) << k.Lines;
  }
  // A wheel notch goes the same way and is always taken.
  TRzCustomTreeView::SetWheelScrollLines(2);
  bar->setValue(0);
  QWheelEvent wheel(QPointF(20, 20), t.View->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(t.View->viewport(), &wheel);
  EXPECT_EQ(bar->value(), 2);
  EXPECT_TRUE(wheel.isAccepted());
  TRzCustomTreeView::SetWheelScrollLines(QApplication::wheelScrollLines());

  // Nothing to scroll: nothing moves.
  Tree few;
  few.Add(nullptr, "one");
  ShowAt(*few.View, 150, 100);
  few.View->ScrollOnce(TRzCustomTreeView::sbLineDown);
  EXPECT_EQ(few.View->verticalScrollBar()->value(), 0);
}

TEST(TreeViewInput, RightClickOffersTheNodeMenuWithoutMovingTheSelection) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "alpha");
  TTreeNode* b = t.Add(nullptr, "beta");
  QMenu popup, replacement;
  t.View->SetPopupMenu(&popup);
  t.View->SetRightClickSelect(true);
  ShowAt(*t.View, 150, 100);
  t.View->SetSelected(a);

  struct Call {
    TTreeNode* Node;
    QPoint Pos;
    TTreeNode* SelectedDuring;
  };
  std::vector<Call> calls;
  t.View->OnNodeContextMenu = [&](QObject*, TTreeNode* n, QPoint& pos, QMenu*& menu) {
    calls.push_back({n, pos, t.View->Selected()});
    menu = &replacement;
  };
  const TRect rb = b->DisplayRect(true);
  const QPoint click(rb.Left + 3, rb.Top + 3);
  // The menu holds the right click: the command chosen in it still finds the right-clicked node selected.
  QAction* command = replacement.addAction(QStringLiteral("command"));
  TTreeNode* selectedInCommand = nullptr;
  QObject::connect(command, &QAction::triggered, [&] { selectedInCommand = t.View->Selected(); });
  bool shown = false;
  QTimer::singleShot(0, &replacement, [&] {
    shown = replacement.isVisible();
    QTest::mouseClick(&replacement, Qt::LeftButton, Qt::NoModifier, replacement.actionGeometry(command).center());
  });
  test::x11::RightClick(t.View->viewport(), click);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Node, b);
  EXPECT_EQ(calls[0].Pos, click);
  EXPECT_EQ(calls[0].SelectedDuring, b);  // RightClickSelect
  EXPECT_TRUE(shown);
  EXPECT_EQ(selectedInCommand, b);
  EXPECT_FALSE(replacement.isVisible());
  EXPECT_EQ(t.View->Selected(), a);
  replacement.removeAction(command);

  // Over empty space with nothing selected the tree's own menu shows for no node.
  calls.clear();
  t.View->SetSelected(nullptr);
  auto record = t.View->OnNodeContextMenu;
  t.View->OnNodeContextMenu = [&](QObject*, TTreeNode* n, QPoint& pos, QMenu*&) { calls.push_back({n, pos, nullptr}); };
  // Each menu holds the click or the key until it closes.
  const auto closeWhenShown = [](QMenu& menu, bool& visible) {
    QTimer::singleShot(0, &menu, [&] {
      visible = menu.isVisible();
      menu.close();
    });
  };
  shown = false;
  closeWhenShown(popup, shown);
  test::x11::RightClick(t.View->viewport(), QPoint(100, 90));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Node, nullptr);
  EXPECT_TRUE(shown);
  t.View->OnNodeContextMenu = record;
  t.View->SetSelected(a);

  // The menu key shows the selected node's menu at the centre of its text.
  calls.clear();
  shown = false;
  closeWhenShown(replacement, shown);
  test::x11::MenuKey(t.View.get());
  ASSERT_EQ(calls.size(), 1u);
  const TRect ra = a->DisplayRect(true);
  EXPECT_EQ(calls[0].Node, a);
  EXPECT_EQ(calls[0].Pos, QPoint((ra.Left + ra.Right) / 2, (ra.Top + ra.Bottom) / 2));
  EXPECT_TRUE(shown);
}

// Closes the menu each time it shows, counting the times.
struct MenuCloser {
  int Shown = 0;
  QMetaObject::Connection Connection;
  explicit MenuCloser(QMenu& menu) {
    Connection = QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu] {
      ++Shown;
      QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
    });
  }
  ~MenuCloser() { QObject::disconnect(Connection); }
};

// A right click on a row's expand button or indentation is a click on that row's node: its menu, not the
// selected node's, and the node a right drag or a drop there finds.
TEST(TreeViewInput, TheButtonAndIndentOfARowAreItsNode) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "alpha");
  TTreeNode* b = t.Add(nullptr, "beta");
  TTreeNode* b1 = t.Add(b, "beta one");
  t.Add(b1, "beta one one");
  t.View->SetShowButtons(true);
  t.View->FullExpand();
  QMenu popup;
  t.View->SetPopupMenu(&popup);
  ShowAt(*t.View, 200, 150);
  t.View->SetSelected(a);
  std::vector<TTreeNode*> asked;
  t.View->OnNodeContextMenu = [&](QObject*, TTreeNode* n, QPoint&, QMenu*& menu) {
    asked.push_back(n);
    menu = nullptr;
  };
  const auto rowOf = [&](TTreeNode* n) { return t.View->visualItemRect(n); };
  const struct {
    const char* Name;
    TTreeNode* Node;
    QPoint At;
  } points[] = {
      {"the expand button of a root", b, QPoint(rowOf(b).left() - t.View->indentation() / 2, rowOf(b).center().y())},
      {"the expand button of a child", b1, QPoint(rowOf(b1).left() - t.View->indentation() / 2, rowOf(b1).center().y())},
      {"the indentation of a child", b1, QPoint(2, rowOf(b1).center().y())},
      {"right of the text", b, QPoint(rowOf(b).right() - 2, rowOf(b).center().y())},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.Name);
    asked.clear();
    EXPECT_EQ(t.View->GetNodeAt(p.At.x(), p.At.y()), p.Node);
    test::x11::RightClick(t.View->viewport(), p.At);
    EXPECT_EQ(asked, std::vector<TTreeNode*>{p.Node});
    EXPECT_EQ(t.View->Selected(), a);
    EXPECT_TRUE(b->Expanded());
    EXPECT_TRUE(b1->Expanded());
  }
}

// The Menu key sends a context-menu event and then its key press: one request, one menu, with or without a
// selected node.
TEST(TreeViewInput, TheMenuKeyShowsOneMenu) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "alpha");
  QMenu popup;
  t.View->SetPopupMenu(&popup);
  ShowAt(*t.View, 200, 150);
  int asked = 0;
  t.View->OnNodeContextMenu = [&](QObject*, TTreeNode*, QPoint&, QMenu*&) { ++asked; };
  // A handler that offers a menu of its own: each Menu key shows it once, the second as the first.
  QMenu own;
  {
    t.View->SetSelected(a);
    auto kept = t.View->OnNodeContextMenu;
    t.View->OnNodeContextMenu = [&](QObject*, TTreeNode*, QPoint&, QMenu*& menu) { menu = &own; };
    MenuCloser closer(own);
    test::x11::MenuKey(t.View.get());
    test::x11::MenuKey(t.View.get());
    EXPECT_EQ(closer.Shown, 2);
    t.View->OnNodeContextMenu = kept;
  }
  for (TTreeNode* selected : {static_cast<TTreeNode*>(nullptr), a}) {
    SCOPED_TRACE(selected ? "a selected node" : "no selected node");
    t.View->SetSelected(selected);
    asked = 0;
    MenuCloser closer(popup);
    test::x11::MenuKey(t.View.get());
    EXPECT_EQ(closer.Shown, 1);
    EXPECT_EQ(asked, selected ? 1 : 0);
    // Shift+F10 has no context-menu event: its key press alone.
    test::x11::Key(t.View.get(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(closer.Shown, 2);
  }
}

// Every menu route of the tree shows the menu as the tree's own pop-up menu: the menu learns the tree as
// the control that showed it and places itself by its alignment at the route's point.
TEST(TreeViewInput, MenusPopUpAsTheTreesOwnByTheirAlignment) {
  Tree t;
  TTreeNode* a = t.Add(nullptr, "alpha");
  t.View->move(400, 200);
  ShowAt(*t.View, 200, 150);
  TPopupMenu menu;
  menu.addAction(QStringLiteral("a command of some length"));
  menu.SetAlignment(paRight);
  t.View->SetPopupMenu(&menu);
  const TRect ra = a->DisplayRect(true);
  const QPoint nodeCentre((ra.Left + ra.Right) / 2, (ra.Top + ra.Bottom) / 2);
  const struct {
    const char* Name;
    TTreeNode* Selected;
    std::function<void()> Open;
    QPoint At;
  } routes[] = {
      {"right click on a node", nullptr,
       [&] { test::x11::RightClick(t.View->viewport(), nodeCentre); }, nodeCentre},
      {"right click on the background", nullptr,
       [&] { test::x11::RightClick(t.View->viewport(), QPoint(150, 120)); }, QPoint(150, 120)},
      {"menu key on the selected node", a, [&] { test::x11::MenuKey(t.View.get()); }, nodeCentre},
      {"menu key with nothing selected", nullptr, [&] { test::x11::MenuKey(t.View.get()); }, QPoint(0, 0)},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Name);
    t.View->SetSelected(route.Selected);
    menu.SetPopupComponent(nullptr);
    QObject* component = nullptr;
    QRect geometry;
    QTimer::singleShot(0, &menu, [&] {
      component = menu.PopupComponent();
      geometry = menu.geometry();
      menu.close();
    });
    route.Open();
    EXPECT_EQ(component, t.View.get());
    const QPoint global = t.View->viewport()->mapToGlobal(route.At);
    EXPECT_EQ(geometry.right() + 1, global.x());
    EXPECT_EQ(geometry.top(), global.y());
  }
}

// The Menu key and right clicks on a row's button as a real X11 display delivers them.
TEST(TreeViewInput, MenusOnAVirtualDisplay) {
  if (tavrino::test::OnX11()) return;  // the child runs the cases themselves
  tavrino::test::RunOnVirtualX11(QStringLiteral("TreeViewInput.TheMenuKeyShowsOneMenu"));
  tavrino::test::RunOnVirtualX11(QStringLiteral("TreeViewInput.TheButtonAndIndentOfARowAreItsNode"));
}

}  // namespace
