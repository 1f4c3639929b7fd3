// Gallery sections of the tab and page controls, the framed tree view and the check tree.
#include "controls/composite/checktree.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/treeview.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

TRzCustomTabControl* TabSample(TRzTabStyle style, TRzTabOrientation side, bool multiLine) {
  auto* tabs = new TRzCustomTabControl;
  // The multi-line sample is narrower although it has twice as many tabs, which forces them into
  // rows; the extra height makes up for the space the rows take.
  tabs->setFixedSize(multiLine ? 190 : 220, multiLine ? 110 : 90);
  tabs->SetTabStyle(style);
  tabs->SetTabOrientation(side);
  tabs->SetMultiLine(multiLine);
  if (side == toLeft || side == toRight) tabs->SetTextOrientation(orVertical);
  const char* captions[] = {"&Program", "Areas", "Devices", "Settings", "Clock", "Preview"};
  // One-line samples get Program, Areas and Devices; the multi-line one gets all six.
  for (int i = 0; i < (multiLine ? 6 : 3); ++i) tabs->Tabs().Add(QString::fromUtf8(captions[i]));
  // Relies on at least three tabs, which both cases above give. Devices is the disabled one.
  tabs->Tabs()[2]->Enabled = false;
  // The tabs were changed through the collection, so the layout is worked out again before one of
  // them is selected.
  tabs->Recalculate();
  tabs->SetTabIndex(1);
  return tabs;
}

}  // namespace

void AddTabsAndTrees(Gallery& g) {
  const char* styles[] = {"single slant", "double slant", "cut corner", "round corners", "back slant", "square corners"};
  g.AddSection(QStringLiteral("Tab controls: six shapes"));
  // The number s is cast straight to the tab style, so the captions above must stay in the order
  // of the enumeration.
  for (int s = 0; s < 6; ++s) g.AddSample(QString::fromLatin1(styles[s]), TabSample(TRzTabStyle(s), toTop, false));
  g.AddSection(QStringLiteral("Tab controls: sides, rows and scrolling"));
  g.AddSample(QStringLiteral("left"), TabSample(tsRoundCorners, toLeft, false));
  g.AddSample(QStringLiteral("bottom"), TabSample(tsSingleSlant, toBottom, false));
  g.AddSample(QStringLiteral("right"), TabSample(tsCutCorner, toRight, false));
  g.AddSample(QStringLiteral("three rows"), TabSample(tsDoubleSlant, toTop, true));
  auto* scrolled = TabSample(tsSquareCorners, toTop, false);
  // Added to the three tabs TabSample made, which gives seven in 220 pixels, meant to be too many
  // for one row.
  for (const char* c : {"Clock", "Preview", "Text", "Picture"}) scrolled->Tabs().Add(QString::fromLatin1(c));
  scrolled->SetShowCloseButton(true);
  scrolled->SetShowMenuButton(true);
  // TabSample has already done its own layout, before the extra tabs and the two buttons were
  // there, so it is repeated.
  scrolled->Recalculate();
  g.AddSample(QStringLiteral("scrolled, close, menu"), scrolled);

  g.AddSection(QStringLiteral("Page control with hidden tabs; framed tree view; check tree"));
  auto* pages = new TRzPageControl;
  pages->setFixedSize(150, 110);
  for (const char* caption : {"Programs", "Devices"}) {
    auto* page = new TRzTabSheet;
    page->SetCaption(QString::fromLatin1(caption));
    // Hidden before the page joins the control, so its tab does not appear in between.
    page->SetTabVisible(false);
    page->SetPageControl(pages);
  }
  // With the tabs hidden there is none to click, so the page to show is chosen here: index 0,
  // Programs.
  pages->SetActivePage(pages->PageAt(0));
  g.AddSample(QStringLiteral("page control"), pages);

  auto* tree = new TRzCustomTreeView;
  tree->setFixedSize(150, 110);
  tree->SetFrameVisible(true);
  // Keeps the selected node marked while the tree does not have the focus.
  tree->SetHideSelection(false);
  // The number of leading tab characters gives the level: Subtitle with two lies under Program 1
  // with one, and that under Screen 1.
  tree->LoadNodesFromStrings({QStringLiteral("Screen 1"), QStringLiteral("\tProgram 1"), QStringLiteral("\t\tSubtitle"),
                              QStringLiteral("\t\tClock"), QStringLiteral("\tProgram 2")});
  tree->FullExpand();
  // The index counts nodes in outline order, across levels: 0 is Screen 1, 1 Program 1 and 2
  // Subtitle.
  tree->SetSelected(tree->Items().Item(2));
  g.AddSample(QStringLiteral("tree view, outline"), tree);

  auto* checks = new TRzCheckTree;
  checks->setFixedSize(150, 110);
  // Each string holds the tabs for the level, three numbers and the caption, split by bars. The
  // first number differs from node to node: 3 on the parent, 2, 1 and 2 on its children.
  checks->LoadNodesFromStrings({QStringLiteral("3|0|0|All cards"), QStringLiteral("\t2|0|0|Card 1"),
                                QStringLiteral("\t1|0|0|Card 2"), QStringLiteral("\t2|0|0|Card 3")});
  checks->FullExpand();
  g.AddSample(QStringLiteral("check tree"), checks);
}

}  // namespace tavrino::gallery
