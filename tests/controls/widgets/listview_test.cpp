#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTest>
#include <memory>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/shownwidget.h"
#include "../base/virtualx11.h"
#include "controls/base/imagelist.h"
#include "controls/base/framecontroller.h"
#include "controls/widgets/listview.h"
#include "platform/graphics/canvas.h"
#include "realinput.h"
#include "testsupport.h"

namespace tavrino::rz {
namespace {

using test::ShowAt;

// A report view with no frame, so its client width is the widget's width.
struct ReportView {
  TRzCustomListView List;
  ReportView() { List.setFrameShape(QFrame::NoFrame); }
  void AddRows(const std::vector<QStringList>& rows) {
    for (const auto& row : rows) List.AddItem(row.value(0), row.mid(1));
  }
  QStringList Captions() const {
    QStringList out;
    for (int i = 0; i < List.Count(); ++i) out << List.Item(i)->Caption();
    return out;
  }
  // Rows "a" and "b" under one column, shown in the view style, with the focus on "a", which it returns.
  TListItem* ShowTwoRowsIn(TViewStyle style) {
    List.AddColumn("Name", 100);
    AddRows({{"a"}, {"b"}});
    ShowAt(List, 300, 200);
    List.SetViewStyle(style);
    TListItem* a = List.Item(0);
    List.setFocus();
    List.setCurrentItem(a);
    return a;
  }
  void ClickHeader(int column) {
    auto* h = List.Header();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  }
};

int CountPixels(const QImage& image, const QRect& area, TColor color) {
  const QRgb want = ToQColor(color).rgb();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
  return n;
}

TEST(ListView, LastColumnFillsTheFreeClientWidth) {
  const int scrollBar = TRzCustomListView().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  struct Case {
    int first, last;
    bool items, fill;
    int expected;
  } cases[] = {
      {100, 50, true, true, 300},
      {100, 50, false, true, 300 - scrollBar},
      {398, 50, true, true, 5},   // W - S = 2: never narrower than 5
      {396, 50, true, true, 5},   // W - S = 4
      {395, 50, true, true, 5},   // W - S = 5 is taken as it is
      {390, 50, true, true, 10},
      {450, 50, true, true, 50},  // no free width: left alone
      {100, 50, true, false, 50},
  };
  for (const auto& c : cases) {
    ReportView v;
    v.List.SetFillLastColumn(c.fill);
    v.List.AddColumn("Name", c.first);
    v.List.AddColumn("Size", c.last);
    if (c.items) v.AddRows({{"a", "1"}, {"b", "2"}});
    ShowAt(v.List, 400, 200);
    ASSERT_EQ(v.List.viewport()->width(), 400);
    v.List.AdjustLastColumn();
    EXPECT_EQ(v.List.ColumnWidth(1), c.expected) << c.first << " items " << c.items << " fill " << c.fill;
  }
}

TEST(ListView, ResizeAndFillSwitchStretchTheLastColumn) {
  ReportView v;
  v.List.SetFillLastColumn(false);
  v.List.AddColumn("Name", 100);
  v.List.AddColumn("Size", 50);
  v.AddRows({{"a", "1"}});
  ShowAt(v.List, 400, 200);
  EXPECT_EQ(v.List.ColumnWidth(1), 50);
  v.List.SetFillLastColumn(true);
  EXPECT_EQ(v.List.ColumnWidth(1), 300);
  v.List.resize(500, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(v.List.ColumnWidth(1), 400);
}

TEST(ListView, CompareItemTextsIgnoresCaseAndPutsEmptyTextsLast) {
  ReportView v;
  v.List.AddColumn("Name", 100);
  v.List.AddColumn("Type", 100);
  TListItem* a = v.List.AddItem("apple", {"x"});
  TListItem* b = v.List.AddItem("Banana");
  TListItem* c = v.List.AddItem("APPLE", {""});
  struct Case {
    const TListItem *l, *r;
    int column, expected;
  } cases[] = {
      {a, b, 0, -1}, {b, a, 0, 1}, {a, c, 0, 0},        // captions, case ignored
      {a, b, 1, -1}, {b, a, 1, 1},                      // a missing subitem sorts last
      {b, c, 1, 0},                                     // missing and empty are alike
      {a, nullptr, 0, 0}, {nullptr, a, 0, 0}, {a, b, -1, 0},
  };
  for (const auto& k : cases)
    EXPECT_EQ(TRzCustomListView::CompareItemTexts(k.l, k.r, k.column), k.expected)
        << (k.l ? k.l->Caption() : "-").toStdString() << " " << (k.r ? k.r->Caption() : "-").toStdString() << " col " << k.column;
}

TEST(ListView, HeaderClicksSortAscendingThenDescending) {
  ReportView v;
  v.List.SetAlphaSortAll(true);
  v.List.AddColumn("Name", 80);
  v.List.AddColumn("Type", 80);
  v.AddRows({{"c", "beta"}, {"a"}, {"d", "Alpha"}, {"b", "gamma"}});
  std::vector<int> clicked;
  v.List.OnColumnClick = [&](QObject*, int c) { clicked.push_back(c); };
  ShowAt(v.List, 300, 200);

  v.ClickHeader(1);
  EXPECT_EQ(v.Captions(), QStringList({"d", "c", "b", "a"}));  // "a" has no type: last
  EXPECT_EQ(v.List.HeaderSortColumn(), 1);
  EXPECT_EQ(v.List.HeaderSortDirection(), sdAscending);
  v.ClickHeader(1);
  EXPECT_EQ(v.Captions(), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(v.List.HeaderSortDirection(), sdDescending);
  v.ClickHeader(0);
  EXPECT_EQ(v.Captions(), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(v.List.HeaderSortDirection(), sdAscending);
  v.ClickHeader(1);  // another column starts ascending again
  EXPECT_EQ(v.Captions(), QStringList({"d", "c", "b", "a"}));
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 0, 1}));

  // Without AlphaSortAll a click only reports the column.
  v.List.SetAlphaSortAll(false);
  v.ClickHeader(0);
  EXPECT_EQ(v.Captions(), QStringList({"d", "c", "b", "a"}));
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 0, 1, 0}));
}

TEST(ListView, SortKeepsSelectionAndFocus) {
  ReportView v;
  v.List.SetAlphaSortAll(true);
  v.List.AddColumn("Name", 80);
  v.AddRows({{"b"}, {"c"}, {"a"}});
  TListItem* c = v.List.Item(1);
  v.List.setCurrentItem(c);
  v.List.SortByColumn(0, sdDescending);
  EXPECT_EQ(v.Captions(), QStringList({"c", "b", "a"}));
  EXPECT_EQ(v.List.ItemFocused(), c);
  EXPECT_EQ(v.List.Selected(), c);
  EXPECT_EQ(v.List.SelCount(), 1);
}

TEST(ListView, ArrowGeometry) {
  // A header text rectangle 2..18 high: side (2 + 18) / 2 - 1 = 9, top (2 + 18 - 9) / 2 - 1 = 4.
  const TRect t{10, 2, 110, 18};
  const TRect a = THeaderArrow::Rect(t);
  EXPECT_EQ(a, (TRect{10, 4, 20, 13}));
  EXPECT_EQ(THeaderArrow::AtRight(a, t), (TRect{95, 4, 105, 13}));
  // h = 9 * 3 / 4 = 6, w = 11, top = 13 - 6 = 7.
  const auto down = THeaderArrow::Triangle(a, sdDescending);
  EXPECT_EQ(down[0], QPoint(15, 12));
  EXPECT_EQ(down[1], QPoint(10, 7));
  EXPECT_EQ(down[2], QPoint(20, 7));
  const auto up = THeaderArrow::Triangle(a, sdAscending);
  EXPECT_EQ(up[0], QPoint(15, 7));
  EXPECT_EQ(up[1], QPoint(10, 12));
  EXPECT_EQ(up[2], QPoint(20, 12));
}

// Draws section `index` into an image of the section's size and counts the arrow's pixels.
int ArrowPixels(TRzCustomListView& list, int index, int height) {
  const int width = list.ColumnWidth(index);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    list.DrawHeaderSection(canvas, index, QRect(0, 0, width, height));
  }
  return CountPixels(image, image.rect(), clBtnShadow);
}

TEST(ListView, SortArrowOnlyWhereItFits) {
  // A 12 px section: inner rectangle 2..10, arrow square 6 px wide.
  struct Case {
    TRzLVHeaderSortDisplayMode mode;
    int width;
    bool arrow;
  } cases[] = {
      {hsdmLeftAlign, 15, false},  // 15 px or less in left-align mode
      {hsdmLeftAlign, 16, true},   {hsdmRightAlign, 12, false},  // not wider than twice the arrow
      {hsdmRightAlign, 13, true},  {hsdmRightOfText, 60, true},  {hsdmNone, 60, false},
  };
  for (const auto& c : cases) {
    TRzCustomListView list;
    list.AddColumn(QString(), c.width);
    list.SetHeaderSortDisplayMode(c.mode);
    list.SetHeaderSortColumn(0);
    EXPECT_EQ(ArrowPixels(list, 0, 12) > 0, c.arrow) << c.mode << " width " << c.width;
    list.SetHeaderSortColumn(-1);
    EXPECT_EQ(ArrowPixels(list, 0, 12), 0) << "not the sort column";
  }
}

TEST(ListView, SortByColumnDescendingDrawsADownArrow) {
  ReportView v;
  v.List.SetAlphaSortAll(true);
  for (auto [name, align] : {std::pair{"Name", Qt::AlignLeft}, {"Size", Qt::AlignRight}, {"Type", Qt::AlignLeft}})
    v.List.AddColumn(name, 110, align);
  v.AddRows({{"one.txt", "1 KB", "Text"}, {"two.png", "20 KB", "Image"}, {"three.c", "3 KB", ""}});
  v.List.SortByColumn(2, sdDescending);
  EXPECT_EQ(v.Captions(), QStringList({"three.c", "one.txt", "two.png"}));
  EXPECT_EQ(v.List.HeaderSortColumn(), 2);
  EXPECT_EQ(v.List.HeaderSortDirection(), sdDescending);
  ShowAt(v.List, 340, 120);
  const QImage image = test::Grab(v.List);
  image.save(test::OutputPath(QStringLiteral("listview-sorted.png")));

  auto* h = v.List.Header();
  const QRect section(h->sectionViewportPosition(2) + h->x(), h->y(), h->sectionSize(2), h->height());
  // The triangle's widest row is its first for a downward arrow.
  int widest = -1, widestCount = 0, firstRow = -1;
  for (int y = section.top(); y <= section.bottom(); ++y) {
    const int n = CountPixels(image, QRect(section.left(), y, section.width(), 1), clBtnShadow);
    if (n > 0 && firstRow < 0) firstRow = y;
    if (n > widestCount) widest = y, widestCount = n;
  }
  ASSERT_GT(widestCount, 2);
  EXPECT_EQ(widest, firstRow);
  const QRect other(h->sectionViewportPosition(0) + h->x(), h->y(), h->sectionSize(0), h->height());
  EXPECT_EQ(CountPixels(image, other, clBtnShadow), 0);

  v.List.SortByColumn(2, sdAscending);
  EXPECT_EQ(v.Captions(), QStringList({"two.png", "one.txt", "three.c"}));
  EXPECT_EQ(v.List.HeaderSortDirection(), sdAscending);
}

TEST(ListView, CheckStateChangesPassTheVeto) {
  ReportView v;
  v.List.SetCheckboxes(true);
  v.List.AddColumn("Name", 100);
  TListItem* item = v.List.AddItem("a");
  bool allow = false;
  std::vector<std::pair<TListItem*, bool>> asked;
  int changed = 0;
  v.List.OnCheckStateChanging = [&](QObject*, TListItem* it, bool toBeChecked, bool& allowChange) {
    asked.push_back({it, toBeChecked});
    allowChange = allow;
  };
  v.List.OnCheckStateChange = [&](QObject*, TListItem*) { ++changed; };

  // Both the item's own setter and the model (the path a click on the box takes).
  item->SetChecked(true);
  const QModelIndex index = v.List.model()->index(0, 0);
  v.List.model()->setData(index, Qt::Checked, Qt::CheckStateRole);
  EXPECT_FALSE(item->Checked());
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(item, true));

  allow = true;
  v.List.model()->setData(index, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(item->Checked());
  EXPECT_EQ(changed, 1);
  item->SetChecked(true);  // no change, no question
  EXPECT_EQ(asked.size(), 3u);
  item->SetChecked(false);
  EXPECT_EQ(asked.back(), std::make_pair(item, false));
  EXPECT_FALSE(item->Checked());
  EXPECT_EQ(changed, 2);
}

// The check box of the selected item changes with a click in every view style; no caption edit is asked for,
// so a can-edit hook that refuses does not keep the box as it was.
TEST(ListView, AClickOnTheSelectedItemsCheckBoxIsNoCaptionEdit) {
  struct TOpenDelegate : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  };
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon, vsList}) {
    SCOPED_TRACE(int(style));
    ReportView v;
    v.List.SetCheckboxes(true);
    TListItem* a = v.ShowTwoRowsIn(style);
    int asked = 0;
    v.List.OnEditing = [&](QObject*, TListItem*, bool& allowEdit) {
      ++asked;
      allowEdit = false;
    };
    QAbstractItemView* view = style == vsReport ? static_cast<QAbstractItemView*>(&v.List) : v.List.IconView();
    ASSERT_NE(view, nullptr);
    const QModelIndex index = view->model()->index(0, 0);
    QStyleOptionViewItem options;
    options.initFrom(view->viewport());
    TOpenDelegate().initStyleOption(&options, index);
    options.rect = view->visualRect(index);
    options.decorationPosition = style == vsIcon ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
    const QPoint box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &options, view).center();
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box, 1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->Checked());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->Checked());
    QApplication::setDoubleClickInterval(doubleClick);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(v.List.IsEditing());
    EXPECT_EQ(asked, 0);
  }
}

TEST(ListView, RowSelectEditsStartOnlyOnTheLabel) {
  ReportView v;
  v.List.SetRowSelect(true);
  v.List.AddColumn("Name", 100);
  v.List.AddColumn("Type", 100);
  v.AddRows({{"a", "x"}, {"b", "y"}});
  ShowAt(v.List, 300, 150);
  TListItem* a = v.List.Item(0);
  v.List.setCurrentItem(a);
  const QRect label = v.List.visualItemRect(a).intersected(v.List.visualRect(v.List.model()->index(0, 0)));
  const QRect sub = v.List.visualRect(v.List.model()->index(0, 1));
  auto cancelEdit = [&] {
    if (auto* editor = v.List.viewport()->findChild<QLineEdit*>()) QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(v.List.IsEditing());
  };
  auto f2At = [&](QPoint p) {
    QCursor::setPos(v.List.viewport()->mapToGlobal(p));
    QTest::keyClick(&v.List, Qt::Key_F2);
    const bool editing = v.List.IsEditing();
    if (editing) cancelEdit();
    return editing;
  };
  if (QCursor::pos() != v.List.viewport()->mapToGlobal(sub.center())) {
    QCursor::setPos(v.List.viewport()->mapToGlobal(sub.center()));
    if (QCursor::pos() != v.List.viewport()->mapToGlobal(sub.center())) GTEST_SKIP() << "no cursor";
  }
  EXPECT_FALSE(f2At(sub.center()));
  EXPECT_TRUE(f2At(label.center()));
  // A caption edit asked for in code starts wherever the cursor is, and the limit holds afterwards.
  QCursor::setPos(v.List.viewport()->mapToGlobal(sub.center()));
  EXPECT_TRUE(v.List.EditItemCaption(a));
  cancelEdit();
  EXPECT_FALSE(f2At(sub.center()));
  // The can-edit hook may still refuse on the label.
  v.List.OnEditing = [](QObject*, TListItem*, bool& allowEdit) { allowEdit = false; };
  EXPECT_FALSE(f2At(label.center()));
  EXPECT_FALSE(v.List.EditItemCaption(nullptr));
  // A hook that raises ends a caption edit asked for in code; the limit holds afterwards too.
  v.List.OnEditing = [](QObject*, TListItem*, bool&) { throw EControlError(QStringLiteral("no edit")); };
  EXPECT_THROW(v.List.EditItemCaption(a), EControlError);
  v.List.OnEditing = nullptr;
  EXPECT_FALSE(f2At(sub.center()));
  EXPECT_TRUE(f2At(label.center()));
}

TEST(ListView, RightClickOnAnItemAsksForItsMenu) {
  ReportView v;
  v.List.AddColumn("Name", 100);
  v.AddRows({{"a"}, {"b"}});
  ShowAt(v.List, 200, 120);
  std::vector<TListItem*> asked;
  QMenu* given = reinterpret_cast<QMenu*>(1);
  v.List.OnItemContextMenu = [&](QObject*, TListItem* item, QPoint&, QMenu*& menu) {
    asked.push_back(item);
    given = menu;
    menu = nullptr;  // nothing pops up
  };
  const QPoint p = v.List.visualItemRect(v.List.Item(1)).center();
  test::x11::RightClick(v.List.viewport(), p);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], v.List.Item(1));
  EXPECT_EQ(given, nullptr);  // no PopupMenu assigned
  // From the keyboard: the focused, selected item, asked once for the context-menu event and the key press.
  test::x11::MenuKey(&v.List);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], v.List.Item(1));
}

// A right click on empty space offers the list's own menu, not the focused item's, in every view style:
// its context-menu event comes with the press, while the item is still selected. The Menu key's
// context-menu event and key press are one request: one menu, one OnContextPopup.
TEST(ListViewStyles, EmptySpaceAndTheMenuKeyOfferTheListsOwnMenuOnce) {
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon, vsList}) {
    SCOPED_TRACE(int(style));
    ReportView v;
    TListItem* a = v.ShowTwoRowsIn(style);
    QCoreApplication::processEvents();
    a->setSelected(true);
    std::vector<TListItem*> asked;
    std::vector<QPoint> popups;
    v.List.OnItemContextMenu = [&](QObject*, TListItem* item, QPoint&, QMenu*& menu) {
      asked.push_back(item);
      menu = nullptr;
    };
    v.List.OnContextPopup = [&](QObject*, QPoint pos, bool& handled) {
      popups.push_back(pos);
      handled = true;
    };
    QWidget* surface = v.List.IconView() ? v.List.IconView()->viewport() : v.List.viewport();
    const QPoint empty(surface->width() - 10, surface->height() - 10);
    ASSERT_EQ(v.List.GetItemAt(empty.x(), empty.y()), nullptr);
    test::x11::RightClick(surface, empty);
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], empty);
    EXPECT_FALSE(a->isSelected());  // the release deselected it

    // Nothing selected: the Menu key offers the list's menu once.
    popups.clear();
    test::x11::MenuKey(&v.List);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(popups.size(), 1u);
    // The focused, selected item: its menu once, and no list menu.
    popups.clear();
    a->setSelected(true);
    test::x11::MenuKey(&v.List);
    EXPECT_EQ(asked, std::vector<TListItem*>{a});
    EXPECT_TRUE(popups.empty());
  }
}

TEST(ListView, HeaderSectionsShowTheirColumnImage) {
  ReportView v;
  TCustomImageList images(8, 8);
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  images.Add(red);
  v.List.SetSmallImages(&images);
  v.List.AddColumn("Name", 100);
  v.List.AddColumn("Size", 80);
  v.List.SetColumnImageIndex(0, 0);
  EXPECT_EQ(v.List.ColumnImageIndex(1), -1);
  ShowAt(v.List, 240, 100);
  const QImage image = test::Grab(v.List);
  image.save(test::OutputPath(QStringLiteral("listview-header-image.png")));
  auto* h = v.List.Header();
  auto section = [&](int c) { return QRect(h->sectionViewportPosition(c) + h->x(), h->y(), h->sectionSize(c), h->height()); };
  EXPECT_EQ(CountPixels(image, section(0), clRed), 64);
  EXPECT_EQ(CountPixels(image, section(1), clRed), 0);
}

}  // namespace
}  // namespace tavrino::rz

namespace tavrino::rz {
namespace {

// A report view of three rows in a form, so that it can take the focus.
struct FramedView {
  QWidget Form;
  TRzCustomListView* List = new TRzCustomListView(&Form);
  FramedView() {
    List->AddColumn(QStringLiteral("Name"), 90);
    List->AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
    for (const char* name : {"one.txt", "two.png", "three.c"}) List->AddItem(QString::fromUtf8(name), {"1 KB"});
    ShowAt(Form, 240, 140);
    List->resize(240, 140);
  }
  // A pixel of the first row's blank right end, in control coordinates.
  QPoint RowPoint() const {
    const QRect r = List->visualItemRect(List->Item(0));
    return List->viewport()->pos() + QPoint(List->columnWidth(0) - 4, r.center().y());  // right of the name
  }
  // A pixel of the blank space below the rows.
  QPoint BelowRows() const {
    return List->viewport()->pos() + QPoint(20, List->viewport()->height() - 4);
  }
};

TEST(ListViewLook, FrameStylesAndHotTracking) {
  FramedView v;
  v.List->SetFrameVisible(true);
  v.List->SetFrameColor(clBlue);
  QImage image = test::Grab(*v.List);
  image.save(test::OutputPath(QStringLiteral("listview-framed.png")));
  // A flat frame in FrameColor, then the two-pixel band in the control's colour.
  EXPECT_EQ(test::Pixel(image, 0, 0), ColorToRGB(clBlue));
  EXPECT_EQ(test::Pixel(image, 239, 139), ColorToRGB(clBlue));
  EXPECT_EQ(test::Pixel(image, 1, 70), ColorToRGB(clWindow));

  // Only the sides asked for are drawn.
  v.List->SetFrameSides(TSides(SideBit(sdLeft) | SideBit(sdTop)));
  image = test::Grab(*v.List);
  EXPECT_EQ(test::Pixel(image, 0, 70), ColorToRGB(clBlue));
  EXPECT_EQ(test::Pixel(image, 239, 70), ColorToRGB(clWindow));

  // Hot tracking restores all four sides; the mouse over the control gives the hot style and colour.
  v.List->SetFrameHotColor(clRed);
  v.List->SetFrameHotTrack(true);
  EXPECT_EQ(v.List->FrameSides(), sdAllSides);
  image = test::Grab(*v.List);
  EXPECT_EQ(test::Pixel(image, 239, 70), ColorToRGB(clBlue));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(v.List, &enter);
  image = test::Grab(*v.List);
  image.save(test::OutputPath(QStringLiteral("listview-framed-hot.png")));
  EXPECT_EQ(test::Pixel(image, 0, 70), ColorToRGB(clRed));
  EXPECT_EQ(test::Pixel(image, 1, 70), ColorToRGB(clRed)) << "flat bold is two pixels wide";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(v.List, &leave);
  EXPECT_EQ(test::Pixel(test::Grab(*v.List), 1, 70), ColorToRGB(clWindow));

  // Without the frame the platform's sunken client edge shows.
  v.List->SetFrameHotTrack(false);
  v.List->SetFrameVisible(false);
  image = test::Grab(*v.List);
  EXPECT_EQ(test::Pixel(image, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(test::Pixel(image, 239, 139), ColorToRGB(clBtnHighlight));
}

TEST(ListViewLook, ColorsFollowFocusAndTheDisabledLookFillsEveryRow) {
  FramedView v;
  QApplication::setActiveWindow(&v.Form);
  v.List->SetFocusColor(clYellow);
  v.List->SetDisabledColor(clSilver);
  v.List->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(v.List->Color(), clYellow);
  EXPECT_EQ(test::Pixel(test::Grab(*v.List), v.BelowRows().x(), v.BelowRows().y()), ColorToRGB(clYellow));
  v.List->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(v.List->Color(), clWindow);

  v.List->Item(1)->SetSelected(true);
  v.List->setEnabled(false);
  EXPECT_EQ(v.List->Color(), clSilver);
  const QImage image = test::Grab(*v.List);
  image.save(test::OutputPath(QStringLiteral("listview-disabled.png")));
  EXPECT_EQ(test::Pixel(image, v.RowPoint().x(), v.RowPoint().y()), ColorToRGB(clSilver));
  EXPECT_EQ(test::Pixel(image, v.BelowRows().x(), v.BelowRows().y()), ColorToRGB(clSilver));
  // The texts stay readable: grey on the disabled fill.
  const QRect text = v.List->visualItemRect(v.List->Item(0)).translated(v.List->viewport()->pos());
  int grey = 0;
  for (int y = text.top(); y <= text.bottom(); ++y)
    for (int x = text.left(); x < text.left() + 60; ++x) grey += qGray(image.pixel(x, y)) < 0x90;
  EXPECT_GT(grey, 10);
  v.List->setEnabled(true);
  EXPECT_EQ(v.List->Color(), clWindow);

  // A focus colour equal to the normal one follows a new Color; a distinct one stays.
  TRzCustomListView other;
  other.SetColor(clAqua);
  EXPECT_EQ(other.FocusColor(), clAqua);
  other.SetFocusColor(clLime);
  other.SetColor(clRed);
  EXPECT_EQ(other.FocusColor(), clLime);
}

TEST(ListViewLook, FrameControllerPushesItsSettingsUntilEitherSideGoes) {
  auto controller = std::make_unique<TRzFrameController>();
  controller->SetFrameColor(clRed);
  controller->SetFrameVisible(true);
  controller->SetDisabledColor(clGray);
  {
    TRzCustomListView list;
    list.SetFrameControllerNotifications(TRzFrameControllerNotifications(~(1u << fcpDisabledColor)));
    list.SetFrameController(controller.get());
    EXPECT_EQ(list.FrameColor(), clRed);
    EXPECT_TRUE(list.FrameVisible());
    EXPECT_EQ(list.DisabledColor(), clBtnFace) << "a setting left out of the notifications";
    controller->SetFrameStyle(fsGroove);
    EXPECT_EQ(list.FrameStyle(), fsGroove);
    EXPECT_EQ(controller->ControlCount(), 1);
  }
  EXPECT_EQ(controller->ControlCount(), 0) << "a destroyed list leaves its controller";

  TRzCustomListView list;
  list.SetFrameController(controller.get());
  controller.reset();
  EXPECT_EQ(list.FrameController(), nullptr);
}


// ---- view styles, images, wheel, info tips, parent colour ----

std::unique_ptr<TCustomImageList> SolidImages(int size, std::vector<QColor> colors) {
  auto list = std::make_unique<TCustomImageList>(size, size);
  for (const QColor& c : colors) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(c);
    list->Add(image);
  }
  return list;
}

TEST(ListViewStyles, GridViewsShowTheCaptionsAndShareTheSelection) {
  ReportView v;
  v.List.AddColumn("Name", 100);
  v.List.AddColumn("Size", 60);
  for (int i = 0; i < 12; ++i) v.List.AddItem(QStringLiteral("item %1").arg(i), {QString::number(i)});
  auto small = SolidImages(16, {Qt::red, Qt::green});
  auto large = SolidImages(32, {Qt::red, Qt::green});
  v.List.SetSmallImages(small.get());
  v.List.SetLargeImages(large.get());
  for (int i = 0; i < v.List.Count(); ++i) v.List.Item(i)->SetImageIndex(i % 2);
  ShowAt(v.List, 300, 200);
  EXPECT_EQ(v.List.IconView(), nullptr);

  struct Case {
    TViewStyle style;
    QListView::ViewMode mode;
    QListView::Flow flow;
    QSize icon;
  } cases[] = {{vsIcon, QListView::IconMode, QListView::LeftToRight, {32, 32}},
               {vsSmallIcon, QListView::ListMode, QListView::LeftToRight, {16, 16}},
               {vsList, QListView::ListMode, QListView::TopToBottom, {16, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    v.List.SetViewStyle(c.style);
    QCoreApplication::processEvents();
    QListView* grid = v.List.IconView();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(v.List.isHeaderHidden());
    EXPECT_EQ(grid->viewMode(), c.mode);
    EXPECT_EQ(grid->flow(), c.flow);
    EXPECT_EQ(grid->iconSize(), c.icon);
    EXPECT_EQ(grid->geometry(), v.List.viewport()->geometry());
    // Items are found where the grid shows them, and a click selects through the one selection.
    TListItem* fifth = v.List.Item(5);
    const QRect r = v.List.ItemRect(fifth);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(v.List.GetItemAt(r.center().x(), r.center().y()), fifth);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(fifth->isSelected());
    EXPECT_EQ(v.List.SelCount(), 1);
    EXPECT_EQ(v.List.ItemFocused(), fifth);
    test::Grab(v.List).save(test::OutputPath(QStringLiteral("listview-style%1.png").arg(int(c.style))));
  }
  // The item menu and double clicks come from the grid as from the rows.
  TListItem* menuItem = nullptr;
  v.List.OnItemContextMenu = [&](QObject*, TListItem* item, QPoint&, QMenu*&) { menuItem = item; };
  QListView* grid = v.List.IconView();
  const QPoint third = v.List.ItemRect(v.List.Item(3)).center();
  test::x11::RightClick(grid->viewport(), third);
  EXPECT_EQ(menuItem, v.List.Item(3));
  QTreeWidgetItem* doubleClicked = nullptr;
  QObject::connect(&v.List, &QTreeWidget::itemDoubleClicked, [&](QTreeWidgetItem* item, int) { doubleClicked = item; });
  test::x11::DoubleClick(grid->viewport(), third);
  EXPECT_EQ(doubleClicked, v.List.Item(3));

  v.List.SetViewStyle(vsReport);
  EXPECT_EQ(v.List.IconView(), nullptr);
  EXPECT_FALSE(v.List.isHeaderHidden());
  EXPECT_TRUE(v.List.Item(3)->isSelected());
  // The row carries its image, the cut one dimmed.
  const QIcon icon = v.List.Item(1)->data(0, Qt::DecorationRole).value<QIcon>();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
  v.List.Item(1)->SetCut(true);
  const QImage cut = v.List.Item(1)->data(0, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  EXPECT_LT(cut.pixelColor(8, 8).alpha(), 200);
}

// In the icon, small-icon and list views the caption edit opens on the grid that shows the items, F2 as
// well as the caption command, and the can-edit hook is asked there as in the report view.
TEST(ListViewStyles, GridViewsEditCaptionsWhereTheyShowAndAskTheHook) {
  for (TViewStyle style : {vsIcon, vsSmallIcon, vsList}) {
    SCOPED_TRACE(int(style));
    ReportView v;
    TListItem* a = v.ShowTwoRowsIn(style);
    QStringList asked;
    bool allow = true;
    v.List.OnEditing = [&](QObject*, TListItem* item, bool& allowEdit) {
      asked << item->Caption();
      allowEdit = allow;
    };
    QListView* grid = v.List.IconView();
    ASSERT_NE(grid, nullptr);
    auto closeEdit = [&] {
      if (auto* editor = grid->viewport()->findChild<QLineEdit*>()) QTest::keyClick(editor, Qt::Key_Escape);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(v.List.IsEditing());
    };

    QTest::keyClick(&v.List, Qt::Key_F2);
    EXPECT_TRUE(v.List.IsEditing());
    auto* editor = v.List.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid->viewport()->isAncestorOf(editor));
    EXPECT_TRUE(editor->isVisible());
    closeEdit();
    EXPECT_TRUE(v.List.EditItemCaption(a));
    closeEdit();
    EXPECT_EQ(asked, (QStringList{"a", "a"}));

    allow = false;
    QTest::keyClick(&v.List, Qt::Key_F2);
    EXPECT_FALSE(v.List.IsEditing());
    EXPECT_FALSE(v.List.EditItemCaption(a));
    EXPECT_FALSE(v.List.IsEditing());
    EXPECT_EQ(asked.size(), 4);

    // A click on the caption of the selected item edits it, as in the report rows; the first click
    // only selects. The edit waits out the double-click time, made nil here.
    allow = true;
    asked.clear();
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    v.List.setCurrentItem(v.List.Item(1));
    const QRect r = v.List.ItemRect(a);
    const QPoint caption = style == vsIcon ? QPoint(r.center().x(), r.bottom() - 4) : QPoint(r.right() - 4, r.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, caption);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.List.IsEditing());
    EXPECT_TRUE(a->isSelected());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, caption, 1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.List.IsEditing());
    EXPECT_FALSE(asked.isEmpty());
    closeEdit();
    // The hook refuses the click's edit too.
    allow = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, caption, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.List.IsEditing());
    QApplication::setDoubleClickInterval(doubleClick);
  }
}

int WheelOnce(QWidget* target, bool down) {
  QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, down ? -120 : 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
  return wheel.isAccepted();
}

TEST(ListViewStyles, WheelScrollsByLinesOfTheImagesHeight) {
  ReportView v;
  v.List.AddColumn("Name", 200);
  for (int i = 0; i < 200; ++i) v.List.AddItem(QStringLiteral("row %1").arg(i));
  ShowAt(v.List, 240, 160);
  const int lines = QApplication::wheelScrollLines();
  const int row = v.List.visualItemRect(v.List.Item(0)).height();
  QScrollBar* bar = v.List.verticalScrollBar();
  // Report view: 16-pixel lines without images, in whole rows.
  ASSERT_TRUE(WheelOnce(v.List.viewport(), true));
  EXPECT_EQ(bar->value(), (lines * 16 + row - 1) / row);
  WheelOnce(v.List.viewport(), false);
  EXPECT_EQ(bar->value(), 0);

  auto large = SolidImages(40, {Qt::blue});
  v.List.SetLargeImages(large.get());
  v.List.SetViewStyle(vsIcon);
  QCoreApplication::processEvents();
  QScrollBar* gridBar = v.List.IconView()->verticalScrollBar();
  ASSERT_GT(gridBar->maximum(), lines * 40);
  ASSERT_TRUE(WheelOnce(v.List.IconView()->viewport(), true));
  EXPECT_EQ(gridBar->value(), lines * 40);
  WheelOnce(v.List.IconView()->viewport(), false);
  EXPECT_EQ(gridBar->value(), 0);
  // The list view flows sideways: the wheel is taken and nothing moves.
  v.List.SetViewStyle(vsList);
  QCoreApplication::processEvents();
  const int h = v.List.IconView()->horizontalScrollBar()->value();
  EXPECT_TRUE(WheelOnce(v.List.IconView()->viewport(), true));
  EXPECT_EQ(v.List.IconView()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(v.List.IconView()->horizontalScrollBar()->value(), h);
}

// A finer wheel or a touchpad sends parts of a notch: nothing moves until they add up to a whole one,
// in the report rows and in the grid alike.
TEST(ListViewStyles, WheelPartsAddUpToNotches) {
  auto wheel = [](QWidget* target, int delta) {
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  };
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon}) {
    ReportView v;
    v.List.AddColumn("Name", 200);
    for (int i = 0; i < 300; ++i) v.List.AddItem(QStringLiteral("row %1").arg(i));
    v.List.SetViewStyle(style);
    ShowAt(v.List, 240, 160);
    QWidget* port = v.List.IconView() ? v.List.IconView()->viewport() : v.List.viewport();
    QScrollBar* bar = v.List.IconView() ? v.List.IconView()->verticalScrollBar() : v.List.verticalScrollBar();
    ASSERT_TRUE(wheel(port, -120)) << style;
    const int notch = bar->value();
    ASSERT_GT(notch, 0) << style;
    // Down by quarters: the fourth completes the second notch.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(wheel(port, -30)) << style;
      EXPECT_EQ(bar->value(), notch) << style << " quarter " << i;
    }
    wheel(port, -30);
    EXPECT_EQ(bar->value(), 2 * notch) << style;
    // Up by halves: one notch back after two.
    wheel(port, 60);
    EXPECT_EQ(bar->value(), 2 * notch) << style;
    wheel(port, 60);
    EXPECT_EQ(bar->value(), notch) << style;
  }
}

TEST(ListViewStyles, InfoTipsShowBelowTheItemUnderTheMouse) {
  test::ControlWindow window;
  auto* list = new TRzCustomListView(&window);
  list->setGeometry(10, 10, 300, 200);
  list->AddColumn("Name", 200);
  list->AddItem("alpha");
  list->AddItem("beta");
  window.Show();
  const QRect second = list->ItemRect(list->Item(1));
  auto move = [&](QPoint p) {
    QMouseEvent event(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  };
  // No handler: no tip, and the native one is swallowed.
  move(second.center());
  EXPECT_EQ(list->InfoTipWindow(), nullptr);
  QHelpEvent help(QEvent::ToolTip, second.center(), list->viewport()->mapToGlobal(second.center()));
  EXPECT_TRUE(QApplication::sendEvent(list->viewport(), &help));

  list->OnInfoTip = [](QObject*, TListItem* item, QString& tip) { tip += QStringLiteral(" (tip)"); };
  move(second.center());
  QLabel* tip = list->InfoTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), QStringLiteral("beta (tip)"));
  EXPECT_EQ(tip->geometry().topLeft(), list->viewport()->mapToGlobal(QPoint(second.left() + 5, second.bottom() + 1 - 3)));
  // Off the items, and out of the control, the tip goes.
  move(QPoint(5, 190));
  EXPECT_FALSE(tip->isVisible());
  move(second.center());
  EXPECT_TRUE(tip->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list->viewport(), &leave);
  EXPECT_FALSE(tip->isVisible());
  // Coming in over an item shows its tip at once.
  QEnterEvent enter(second.center(), second.center(), list->viewport()->mapToGlobal(second.center()));
  QApplication::sendEvent(list->viewport(), &enter);
  EXPECT_TRUE(tip->isVisible());
  QApplication::sendEvent(list->viewport(), &leave);
  // Another application in front: no tip.
  QApplication::setActiveWindow(nullptr);
  move(second.center());
  EXPECT_FALSE(tip->isVisible());
}

TEST(ListViewStyles, ParentColorFollowsTheParent) {
  QWidget parent;
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(0x11, 0x22, 0x33));
  parent.setPalette(pal);
  auto* list = new TRzCustomListView(&parent);
  list->SetParentColor(true);
  EXPECT_EQ(list->Color(), FromQColor(QColor(0x11, 0x22, 0x33)));
  pal.setColor(QPalette::Window, QColor(0x44, 0x55, 0x66));
  parent.setPalette(pal);
  EXPECT_EQ(list->Color(), FromQColor(QColor(0x44, 0x55, 0x66)));
  EXPECT_TRUE(list->ParentColor());
  // It is adopted like a Color of its own: the focus colour follows it.
  EXPECT_EQ(list->FocusColor(), list->Color());
  // A parent with the framed controls' Color property gives that.
  TRzCustomListView framedParent;
  framedParent.SetColor(clYellow);
  list->setParent(&framedParent);
  EXPECT_EQ(list->Color(), clYellow);
  list->SetColor(clRed);
  EXPECT_FALSE(list->ParentColor());
  list->setParent(&parent);
  EXPECT_EQ(list->Color(), clRed);
}

// Right clicks on empty space and the Menu key as a real X11 display delivers them.
TEST(ListViewStyles, MenusOnAVirtualDisplay) {
  if (test::OnX11()) return;  // the child runs the cases themselves
  test::RunOnVirtualX11(QStringLiteral("ListViewStyles.EmptySpaceAndTheMenuKeyOfferTheListsOwnMenuOnce"));
}

}  // namespace

}  // namespace tavrino::rz
