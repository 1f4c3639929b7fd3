/*
 * Draws and runs a one-column tree on top of QTreeWidget, with its own rows, branch lines, frame,
 * colours, wheel scrolling and right-button menus. Rows go from drawRow to drawBranches and
 * PaintNode, and LayoutRow gives painting and NodeRect the same label positions. Signals of the
 * base class pass through small hooks to the On... handlers. A handler may delete nodes or free
 * the tree, so code that runs after one checks a TTreeNodeGuard, a QPointer or a persistent index
 * first. Nodes are loaded from and saved to text lines in which the depth of indentation gives the
 * level. While Loading is set colour refreshes are held back, and Loaded makes up for them.
 */
#include "controls/composite/treeview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <optional>
#include <utility>

#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/base/imagelist.h"
#include "controls/base/popupmenu.h"
#include "controls/base/screenhelpers.h"
#include "platform/base/gbk.h"
#include "platform/base/safefile.h"

namespace tavrino::rz {

namespace {

// One override for every tree in the process; while it is unset, WheelScrollLines falls back to
// Qt's own setting.
std::optional<int> gWheelScrollLines;

// Splits at line feeds and drops one carriage return before each, so "a\r\n\r\nb\r\n" gives "a",
// an empty line and "b". Empty text gives an empty list.
QStringList SplitLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  // A final line break ends the last line; it starts no empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// With Default the byte order mark picks the encoding, and text without a mark is read as ANSI. A
// named encoding is followed as given, and only its own mark is skipped.
QString DecodeText(const QByteArray& bytes, TTextEncoding encoding) {
  // Joins byte pairs into UTF-16 units: 41 00 in little-endian order gives U+0041. The size is
  // halved rounding down, so an odd last byte is dropped: five bytes give two units.
  auto utf16 = [](QByteArrayView b, bool bigEndian) {
    QString s(b.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2) {
      const auto lo = uint8_t(b[i + (bigEndian ? 1 : 0)]), hi = uint8_t(b[i + (bigEndian ? 0 : 1)]);
      s[i / 2] = QChar(char16_t(lo | (hi << 8)));
    }
    return s;
  };
  if (encoding == TTextEncoding::Default) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return utf16(QByteArrayView(bytes).sliced(2), false);
    if (bytes.startsWith("\xFE\xFF")) return utf16(QByteArrayView(bytes).sliced(2), true);
    return FromAnsi(bytes);
  }
  switch (encoding) {
    case TTextEncoding::Utf8:
      return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    case TTextEncoding::Utf16:
      return utf16(QByteArrayView(bytes).sliced(bytes.startsWith("\xFF\xFE") ? 2 : 0), false);
    default: return FromAnsi(bytes);
  }
}

// Without an encoding the text is written in the ANSI code page, as a string list saves it.
QByteArray EncodeText(const QString& text, TTextEncoding encoding) {
  // Both Unicode forms start with the mark that DecodeText looks for, so such a file can be read
  // back with Default.
  switch (encoding) {
    case TTextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TTextEncoding::Utf16: {
      QByteArray out("\xFF\xFE");
      for (QChar c : text) {
        // The low byte goes first, to match the FF FE mark: U+0041 is written as 41 00.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
      }
      return out;
    }
    default: return ToAnsi(text);
  }
}

}  // namespace

// Gives every row the tree's row height (the rows themselves are drawn by the view) and hands an edited
// label to OnEdited before the node takes it.
class TRzCustomTreeView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TRzCustomTreeView* tree) : QStyledItemDelegate(tree), FTree(tree) {}
  // Only the height matters to the layout here, since drawRow places the contents itself.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(FTree->indentation(), FTree->RowHeight());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    TTreeNode* node = FTree->NodeOf(FTree->itemFromIndex(index));
    // Without a line edit, a node or a handler there is nothing to ask, so the standard storing
    // applies.
    if (!edit || !node || !FTree->OnEdited) return QStyledItemDelegate::setModelData(editor, model, index);
    QString text = edit->text();
    // The guard must exist before the handler runs: DeleteNotify empties it if the node is deleted
    // meanwhile.
    const TTreeNodeGuard edited(FTree, node);
    FTree->OnEdited(FTree, node, text);
    // A handler that deleted the node leaves no label to store.
    if (edited) model->setData(index, text, Qt::EditRole);
  }

 private:
  TRzCustomTreeView* FTree;
};

TRzCustomTreeView::TRzCustomTreeView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  header()->hide();
  header()->setStretchLastSection(true);
  // One row's height then counts for all of them, which holds because RowHeight is the same for
  // each node.
  setUniformRowHeights(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(true);
  setItemDelegate(new Delegate(this));
  // The same triggers that SetReadOnly(false) restores; the two places have to agree.
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  // The platform's client edge: two pixels around the contents and the scroll bars.
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setFocusPolicy(Qt::StrongFocus);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  ApplyColor();

  QAbstractItemModel* m = model();
  // FItems hears of every insertion, removal, move, new layout or reset in the model, whoever
  // caused it.
  auto shape = [this] { ShapeChanged(); };
  connect(m, &QAbstractItemModel::rowsInserted, this, shape);
  connect(m, &QAbstractItemModel::rowsRemoved, this, shape);
  connect(m, &QAbstractItemModel::rowsMoved, this, shape);
  connect(m, &QAbstractItemModel::layoutChanged, this, shape);
  connect(m, &QAbstractItemModel::modelReset, this, shape);
  connect(this, &QTreeWidget::itemExpanded, this, &TRzCustomTreeView::NodeExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &TRzCustomTreeView::NodeCollapsed);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // OnChange may delete either node, or free the tree. The node left may be on its way out already.
            const QPointer<TRzCustomTreeView> alive(this);
            // Persistent indexes outlive the items: if OnChange deletes one, its index turns
            // invalid, itemFromIndex gives null, and SingleExpand accepts null for either node.
            const QPersistentModelIndex now(indexFromItem(current)), left(indexFromItem(previous));
            Change(NodeOf(current));
            if (alive && FAutoExpand) SingleExpand(itemFromIndex(now), itemFromIndex(left));
          });
}

TRzCustomTreeView::~TRzCustomTreeView() {
  // The items go with the base class, after this part of the view.
  disconnect(model(), nullptr, this, nullptr);
  // The tree's own signals are cut as well, because their slots use members that no longer exist
  // when the base class clears its items.
  disconnect(this, nullptr, this, nullptr);
}

void TRzCustomTreeView::ShapeChanged() { FItems.ShapeChanged(); }

// The guard enters itself in the tree's list, where DeleteNotify finds it and clears FNode. A
// guard made without a tree is in no list.
TTreeNodeGuard::TTreeNodeGuard(TRzCustomTreeView* tree, TTreeNode* node) : FTree(tree), FNode(node) {
  if (tree) tree->FNodeGuards.push_back(this);
}

TTreeNodeGuard::~TTreeNodeGuard() {
  if (!FTree) return;
  auto& guards = FTree->FNodeGuards;
  // Guards mostly end in the reverse order of their making.
  for (auto it = guards.rbegin(); it != guards.rend(); ++it)
    if (*it == this) {
      // A reverse iterator's base() lies one element past the one it names, so the step forward is
      // needed to erase this guard and not its neighbour.
      guards.erase(std::next(it).base());
      break;
    }
}

// The selected node opens and the one left closes, unless the new one lies inside it.
void TRzCustomTreeView::SingleExpand(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  // The node left may have been taken out of this tree, and then it must not be touched as one of
  // its rows.
  if (previous && previous->treeWidget() == this) {
    bool holds = false;
    // Climbs from the new node towards the root. Going from A to its child A1 meets A, so A stays
    // open; going from A1 to A's sibling B closes A1 but leaves A open.
    for (QTreeWidgetItem* p = current; p && !holds; p = p->parent()) holds = p == previous;
    if (!holds) previous->setExpanded(false);
  }
  if (current) current->setExpanded(true);
}

TTreeNode* TRzCustomTreeView::Selected() const {
  // While a right click is being handled, its node stands in for the current one if
  // FRightClickSelect is set, so menu commands act on the row that was clicked.
  if (FRightClickSelect && FRClickNode) return FRClickNode;
  return NodeOf(currentItem());
}

void TRzCustomTreeView::SetSelected(TTreeNode* node) {
  if (node)
    setCurrentItem(node);
  else {
    // Both have to go: the highlighted selection, and the current item that Selected reads.
    clearSelection();
    setCurrentItem(nullptr);
  }
}

// The node of the row at the point, its expand button and indentation included: a right click there, a
// right drag begun there and a drop there all act on that row's node.
TTreeNode* TRzCustomTreeView::GetNodeAt(int x, int y) const { return NodeOf(itemAt(x, y)); }

TCustomImageList* TRzCustomTreeView::Images() const { return FImages; }

TCustomImageList* TRzCustomTreeView::StateImages() const { return FStateImages; }

void TRzCustomTreeView::SetImages(TCustomImageList* value) {
  if (FImages == value) return;
  // The old list must stop repainting this tree before the new one is connected.
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = value;
  if (value) connect(value, &TCustomImageList::Change, this, [this] { viewport()->update(); });
  // RowHeight depends on the height of the images, so a new list needs a new layout and not just a
  // repaint.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void TRzCustomTreeView::SetStateImages(TCustomImageList* value) {
  if (FStateImages == value) return;
  if (FStateImages) disconnect(FStateImages, nullptr, this, nullptr);
  FStateImages = value;
  if (value) connect(value, &TCustomImageList::Change, this, [this] { viewport()->update(); });
  // State images count towards RowHeight too, so the rows are laid out again.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void TRzCustomTreeView::SetReadOnly(bool value) {
  FReadOnly = value;
  // Read-only works by taking away the triggers with which the user opens an editor.
  setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TRzCustomTreeView::SetHideSelection(bool value) {
  FHideSelection = value;
  viewport()->update();
}

void TRzCustomTreeView::SetShowButtons(bool value) {
  FShowButtons = value;
  viewport()->update();
}

void TRzCustomTreeView::SetShowLines(bool value) {
  FShowLines = value;
  viewport()->update();
}

QMenu* TRzCustomTreeView::PopupMenu() const { return FPopupMenu; }

void TRzCustomTreeView::SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

bool TRzCustomTreeView::IsEditing() const { return state() == QAbstractItemView::EditingState; }

// RowHeight, LayoutRow and PaintNode all take the font from here, so that measured and drawn text
// agree.
TCanvasFont TRzCustomTreeView::CanvasFont() const { return CanvasFontOf(font(), clWindowText); }

// AutoExpand and AutoSelect exclude each other, since one expands on selection and the other
// selects on expansion. Switching one on clears the other; switching it off leaves the other as it
// is.
void TRzCustomTreeView::SetAutoExpand(bool value) {
  FAutoExpand = value;
  if (value) FAutoSelect = false;
}

void TRzCustomTreeView::SetAutoSelect(bool value) {
  FAutoSelect = value;
  if (value) FAutoExpand = false;
}

// FFrame holds the colour, and this copies it into the palette from which the base class fills the
// background.
void TRzCustomTreeView::ApplyColor() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(FFrame.Color()));
  pal.setColor(QPalette::Window, ToQColor(FFrame.Color()));
  pal.setColor(QPalette::Text, ToQColor(clWindowText));
  setPalette(pal);
  viewport()->update();
}

void TRzCustomTreeView::SetColor(TColor value) {
  // Only a colour set from outside ends the following of the parent. Calls from ParentColorChanged
  // or from the RefreshColors callback come through here too and must leave FParentColor alone.
  if (!FFrame.UpdatingColor() && !FAdoptingParentColor) FParentColor = false;
  if (FFrame.TakeColor(value)) ApplyColor();
  if (FFrame.FrameVisible() && !UseThemes()) RedrawFrame();
  // A colour set from outside is the normal one: a disabled or focused tree keeps showing its state's.
  if (!FFrame.UpdatingColor()) RefreshColors();
}

void TRzCustomTreeView::SetParentColor(bool value) {
  // Switching it on takes the parent's colour at once; switching it off keeps the colour now
  // shown.
  FParentColor = value;
  if (value) ParentColorChanged();
}

void TRzCustomTreeView::ParentColorChanged() {
  if (!FParentColor || !parentWidget()) return;
  // Tells SetColor that the colour is the parent's. The rollback clears the mark on every way out,
  // exceptions included.
  const QScopedValueRollback<bool> adopting(FAdoptingParentColor, true);
  SetColor(ParentWindowColor(this, Color()));
}

void TRzCustomTreeView::SetDisabledColor(TColor value) {
  FFrame.SetDisabledColor(value);
  // The new colour shows at once only if the tree is in that state now; otherwise it waits for the
  // next refresh.
  if (!isEnabled()) RefreshColors();
}

void TRzCustomTreeView::SetFocusColor(TColor value) {
  FFrame.SetFocusColor(value);
  if (hasFocus()) RefreshColors();
}

void TRzCustomTreeView::RefreshColors() {
  // Properties arrive one by one during loading, so Loaded refreshes the colours once they are all
  // there.
  if (Loading) return;
  // FFrame chooses the colour for the state and hands it back through SetColor, which skips its
  // own refresh while UpdatingColor holds; without that check the two would call each other.
  FFrame.RefreshColors(isEnabled(), hasFocus(), false, [this](TColor c) { SetColor(c); });
}

void TRzCustomTreeView::RefreshFrameState(bool viaMouse, bool inside) {
  FFrame.RefreshFrameState(viaMouse, inside);
  RefreshColors();
}

void TRzCustomTreeView::RedrawFrame() { RedrawWindowFrame(this, {0, 0, width(), height()}); }

// A tree being read keeps the sides it read.
void TRzCustomTreeView::SetFrameHotTrack(bool value) { FFrame.SetFrameHotTrack(value, Loading); }

void TRzCustomTreeView::SetItemHeight(int value) {
  if (value == FItemHeight) return;
  FItemHeight = value;
  ApplyItemHeight();
}

void TRzCustomTreeView::ApplyItemHeight() {
  // Zero stands for automatic height, and a negative value is stored as zero: -5 makes RowHeight
  // measure the font again.
  if (FItemHeight <= 0) FItemHeight = 0;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void TRzCustomTreeView::SetSelectionPen(const TPen& value) {
  FSelectionPen = value;
  viewport()->update();
}

// The platform's default: the font's height plus 3, made even, and at least the images' height.
int TRzCustomTreeView::RowHeight() const {
  // A height set explicitly wins even over taller images.
  if (FItemHeight > 0) return FItemHeight;
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = CanvasFont();
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  int h = tm.tmHeight + 3;
  // Makes an odd height even: a text height of 13 gives 16, and 14 gives 17, then 18. The images
  // are compared afterwards, so an image height of 19 may still make the row odd.
  h += h & 1;
  if (FImages) h = std::max(h, FImages->Height());
  if (FStateImages) h = std::max(h, FStateImages->Height());
  return h;
}

bool TRzCustomTreeView::UseThemes() const {
  // Visual themes are off on this platform: the custom frame always shows when visible.
  return false;
}

// Works out the horizontal positions in a row from where its indentation ends: state image, image,
// then label. A missing image list takes no room.
TRzCustomTreeView::RowLayout TRzCustomTreeView::LayoutRow(const TTreeNode* node, int left) const {
  RowLayout r{};
  r.StateLeft = left;
  // State images count from 1. An index of -1 becomes 0, and nothing is drawn or reserved for 0 or
  // less, while index 2 draws image 2.
  const int state = node->StateIndex() >= 0 ? node->StateIndex() : node->StateIndex() + 1;
  r.StateImage = FStateImages && state > 0 ? state : 0;
  r.ImageLeft = left + (r.StateImage ? FStateImages->Width() : 0);
  r.TextLeft = r.ImageLeft + (FImages ? FImages->Width() : 0);
  // Two pixels on each side of the text: a 30-pixel text gets a 34-pixel label, and PaintNode
  // starts writing 2 pixels in.
  r.TextWidth = QFontMetrics(CanvasFont().ToQFont()).horizontalAdvance(node->Text()) + 4;
  return r;
}

TRect TRzCustomTreeView::NodeRect(const TTreeNode* node, bool textOnly) const {
  const QRect item = visualItemRect(node);
  // A node inside a collapsed branch has no place in the view; callers get an empty rectangle and
  // test for it.
  if (!item.isValid()) return {};
  if (!textOnly) return TRect::FromQRect(item);
  // The item's rectangle begins after the indentation, which is the same left edge that drawRow
  // passes to PaintNode.
  const RowLayout l = LayoutRow(node, item.left());
  return {l.TextLeft, item.top(), l.TextLeft + l.TextWidth, item.top() + item.height()};
}

void TRzCustomTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  TTreeNode* node = NodeOf(itemFromIndex(index));
  if (!node) return;
  // With decorated roots the top level gets a branch column too. At an indentation of 20, a node
  // of level 2 then starts at 60 instead of 40.
  const int depth = node->Level() + (rootIsDecorated() ? 1 : 0);
  const int x = columnViewportPosition(0), indent = depth * indentation();
  const QRect row = option.rect;
  drawBranches(painter, QRect(x, row.top(), indent, row.height()), index);
  PaintNode(painter, QRect(x + indent, row.top(), columnWidth(0) - indent, row.height()), node);
}

void TRzCustomTreeView::PaintNode(QPainter* painter, const QRect& cell, TTreeNode* node) const {
  // Painting is const, but the image handlers receive the tree and node as changeable objects.
  auto* self = const_cast<TRzCustomTreeView*>(this);
  const bool selected = node->isSelected();
  // The handler may set the node's index just before it is drawn, so this has to come before the
  // index is read and the row laid out. Only the handler for the image about to be shown is asked.
  if (FImages) selected ? self->GetSelectedIndex(node) : self->GetImageIndex(node);
  const RowLayout l = LayoutRow(node, cell.left());
  TCanvas canvas(painter);
  if (l.StateImage)
    FStateImages->Draw(canvas, l.StateLeft, cell.top() + (cell.height() - FStateImages->Height()) / 2, l.StateImage);
  if (FImages) {
    // A cut node's image is drawn half transparent; the opacity goes back to 1 before the label,
    // which stays solid.
    if (node->Cut()) painter->setOpacity(0.5);
    FImages->DrawOverlay(canvas, l.ImageLeft, cell.top() + (cell.height() - FImages->Height()) / 2,
                         selected ? node->SelectedIndex() : node->ImageIndex(), node->OverlayIndex(), isEnabled());
    painter->setOpacity(1);
  }

  const QRect text(l.TextLeft, cell.top(), l.TextWidth, cell.height());
  const bool focused = hasFocus();
  TColor textColor = isEnabled() ? clWindowText : clGrayText;
  // With focus the label gets the highlight colours. Without it the label gets a button-face
  // background and keeps its text colour, or no background at all when FHideSelection is set.
  if (selected && (focused || !FHideSelection)) {
    canvas.FillRect(text, focused ? clHighlight : clBtnFace);
    if (focused) textColor = clHighlightText;
  }
  canvas.Font = CanvasFont();
  canvas.Font.Color = textColor;
  canvas.Brush.Style = bsClear;
  // Centres the text vertically: a 13-pixel text in a 16-pixel row starts 1 pixel down.
  canvas.TextOut(text.left() + 2, text.top() + (text.height() - canvas.TextHeight(node->Text())) / 2, node->Text());
  if (focused && currentItem() == node) canvas.DrawFocusRect(text);
}

// The classic look: dotted lines to the nodes and boxed plus and minus buttons.
void TRzCustomTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  TTreeNode* node = NodeOf(itemFromIndex(index));
  const int indent = indentation();
  // Top-level rows without root decoration have no branch column, so neither lines nor a button
  // fit.
  if (!node || rect.width() < indent) return;
  const int top = rect.top(), bottom = rect.bottom(), midY = top + rect.height() / 2;
  const QColor line = ToQColor(clGrayText);
  // A pixel is set only where x + y is even. All lines share this grid, so the dots stay regular
  // where lines cross and from one row to the next.
  auto dotsV = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if ((x + y) % 2 == 0) painter->fillRect(x, y, 1, 1, line);
  };
  auto dotsH = [&](int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x)
      if ((x + y) % 2 == 0) painter->fillRect(x, y, 1, 1, line);
  };
  // QRect::right() is the last pixel inside, hence the 1. For a rectangle from 0 to 59 and an
  // indentation of 20, the node's own column starts at 40 and its line runs at 50.
  const int ownLeft = rect.right() + 1 - indent, midX = ownLeft + indent / 2;
  if (FShowLines) {
    // The very first node has nothing above it, so its vertical line starts at the middle of the
    // row.
    const bool first = !node->Parent() && node->Index() == 0;
    dotsH(midX, ownLeft + indent - 1, midY);
    // The line goes on to the bottom only if a sibling follows; for a last child it ends at the
    // middle, as a corner.
    dotsV(midX, first ? midY : top, node->getNextSibling() ? bottom : midY);
    int column = ownLeft - indent;
    // Each step goes one ancestor up and one column left. An ancestor with a following sibling
    // needs its line carried through this row. The column check ends the walk when top-level nodes
    // have no column.
    for (TTreeNode* a = node->Parent(); a && column >= rect.left(); a = a->Parent(), column -= indent)
      if (a->getNextSibling()) dotsV(column + indent / 2, top, bottom);
  }
  if (FShowButtons && node->HasChildren()) {
    const QRect box(midX - 4, midY - 4, 9, 9);
    // The box is filled with the tree's colour to cover the dotted lines, so it must be drawn
    // after them.
    painter->fillRect(box, ToQColor(FFrame.Color()));
    painter->setPen(ToQColor(clBtnShadow));
    // A one-pixel pen paints one pixel beyond the rectangle's width and height, so it is made
    // smaller to keep the border inside the 9 by 9 box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->fillRect(midX - 2, midY, 5, 1, ToQColor(clWindowText));
    // The upright bar turns the minus into a plus while the node is closed.
    if (!node->isExpanded()) painter->fillRect(midX, midY - 2, 1, 5, ToQColor(clWindowText));
  }
}

void TRzCustomTreeView::PaintFrame(TCanvas& canvas) {
  const int w = width(), h = height();
  // If FFrame draws no custom frame, the sunken system edge is drawn instead.
  if (!FFrame.PaintFrame(canvas, w, h, hasFocus() || FFrame.OverControl())) DrawSystemEdgeBorder(canvas, {0, 0, w, h}, true);
  // When both scroll bars show, neither covers the corner between them, so it is filled here.
  if (verticalScrollBar()->isVisible() && horizontalScrollBar()->isVisible()) {
    const QRect v = verticalScrollBar()->geometry(), hz = horizontalScrollBar()->geometry();
    canvas.FillRect(QRect(v.left(), hz.top(), v.width(), hz.height()), clBtnFace);
  }
}

bool TRzCustomTreeView::event(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // The non-client frame; the rows are the viewport's.
    QPainter painter(this);
    TCanvas canvas(&painter);
    PaintFrame(canvas);
    // Ending here keeps the base class from painting its own frame over this one. The viewport's
    // painting arrives through paintEvent instead.
    return true;
  }
  return QTreeWidget::event(event);
}

void TRzCustomTreeView::paintEvent(QPaintEvent* event) {
  BeforePaint();
  QTreeWidget::paintEvent(event);
  TTreeNode* selected = Selected();
  // The outline marks the selected label in a tree without focus. It is left out while a label is
  // edited, and FHideSelection turns it off.
  if (FHideSelection || hasFocus() || IsEditing() || !selected) return;
  const TRect r = NodeRect(selected, true);
  if (r.IsEmpty()) return;
  QPainter painter(viewport());
  TCanvas canvas(&painter);
  canvas.Pen = FSelectionPen;
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

QString TRzCustomTreeView::PathFromNode(TTreeNode* node) const {
  QString path;
  // Each text is followed by the delimiter, the last one too: with a backslash, B under A gives
  // "A\B\". A null node gives an empty path.
  for (; node; node = node->Parent()) path.prepend(node->Text() + FPathDelimiter);
  return path;
}

TTreeNode* TRzCustomTreeView::NodeFromPath(QString path) const {
  // The caller passes a path; an empty one names no node.
  if (path.isEmpty()) return nullptr;
  TWaitCursor wait;
  const QChar delimiter = FPathDelimiter.isNull() ? QLatin1Char('\\') : FPathDelimiter;
  // The closing delimiter is added so that the path has the form PathFromNode returns; both sides
  // are compared in upper case.
  if (path.back() != FPathDelimiter) path += FPathDelimiter;
  path = path.toUpper();
  const int levels = int(path.count(delimiter));
  TTreeNode* found = nullptr;
  int end = -1;
  // Goes down one level per delimiter. "a\b" becomes "A\B\": the first pass looks for "A\" among
  // the top nodes, the second for "A\B\" among the children of the node found.
  for (int k = 1; k <= levels; ++k) {
    end = int(path.indexOf(delimiter, end + 1));
    const QString prefix = path.left(end + 1);
    TTreeNode* candidate = k == 1 ? FItems.GetFirstNode() : found->getFirstChild();
    found = nullptr;
    // Among siblings with the same text, the first one is taken.
    for (; candidate; candidate = candidate->getNextSibling())
      if (PathFromNode(candidate).toUpper() == prefix) {
        found = candidate;
        break;
      }
    if (!found) return nullptr;
  }
  return found;
}

void TRzCustomTreeView::SelectByPath(const QString& path) {
  // A path that names no node leaves the selection as it was.
  if (TTreeNode* node = NodeFromPath(path)) SetSelected(node);
}

void TRzCustomTreeView::UpdateStateIndexDisplay(TTreeNode*) {
  // The view draws every node's state image from its StateIndex on each paint.
  viewport()->update();
}

void TRzCustomTreeView::InvalidateNode(TTreeNode* node, bool textOnly, bool) {
  const TRect r = NodeRect(node, textOnly);
  if (!r.IsEmpty()) viewport()->update(r.ToQRect());
}

// AutoSelect is back on when the walk ends, also when a handler raises.
void TRzCustomTreeView::FullCollapse() {
  // With AutoSelect on, the Collapse hook would select each node as it folds. A selection hidden
  // by the folding still moves up to the folded node.
  const QScopedValueRollback<bool> suspended(FAutoSelect, false);
  for (int i = 0; i < topLevelItemCount(); ++i) NodeOf(topLevelItem(i))->Collapse(true);
}

void TRzCustomTreeView::FullExpand() {
  // Otherwise the Expand hook would drag the selection along through the opened nodes.
  const QScopedValueRollback<bool> suspended(FAutoSelect, false);
  for (int i = 0; i < topLevelItemCount(); ++i) NodeOf(topLevelItem(i))->Expand(true);
}

void TRzCustomTreeView::LoadFromFile(const QString& fileName, TTextEncoding encoding) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EControlError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
  LoadFromStream(file, encoding);
}

void TRzCustomTreeView::LoadFromStream(QIODevice& stream, TTextEncoding encoding) {
  // The whole stream is read and decoded before the present nodes are cleared.
  LoadNodesFromStrings(SplitLines(DecodeText(stream.readAll(), encoding)));
}

void TRzCustomTreeView::SaveToFile(const QString& fileName, TTextEncoding encoding) {
  TSafeFileWriter file(fileName);
  SaveToStream(file, encoding);
  // Reached only if SaveToStream did not throw, so a failed write is not committed.
  if (!file.Commit())
    throw EControlError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.ErrorText()));
}

void TRzCustomTreeView::SaveToStream(QIODevice& stream, TTextEncoding encoding) {
  QStringList lines;
  SaveNodesToStrings(lines);
  QString text;
  // The last line gets a line break too, and SplitLines takes it away again when loading.
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  const QByteArray bytes = EncodeText(text, encoding);
  // A short write counts as a failure, just as an error does.
  if (stream.write(bytes) != bytes.size()) throw EControlError(stream.errorString());
}

// Replaces all nodes. Each line is placed relative to the node before it: on the same level, one
// deeper, or any number of levels back up. The first line becomes a top-level node however far it
// is indented.
void TRzCustomTreeView::LoadNodesFromStrings(const QStringList& strings) {
  FItems.BeginUpdate();
  try {
    FItems.Clear();
    TTreeNode* previous = nullptr;
    for (const QString& line : strings) {
      // Each leading tab or space counts as one level.
      int level = 0;
      while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' '))) ++level;
      const TNodeLine parsed = ParseNodeLine(line.mid(level));
      TTreeNode* parent = nullptr;
      if (previous) {
        const int pl = previous->Level();
        if (level == pl)
          parent = previous->Parent();
        else if (level == pl + 1)
          parent = previous;
        else if (level < pl) {
          // Climbs to the earlier node on the wanted level and takes its parent. After levels 0,
          // 1, 2 a line of level 1 finds the level 1 node and joins it under the level 0 node. The
          // previous node is deeper than level 0 here, so it has a parent.
          TTreeNode* a = previous->Parent();
          while (a->Level() > level) a = a->Parent();
          parent = a->Parent();
        } else
          throw ETreeViewError(ControlMessage(TControlMessage::InvalidTreeLevel, QString::number(level), parsed.Text));
      }
      previous = FItems.AddChild(parent, parsed.Text);
      if (parsed.HasIndexes) {
        previous->SetStateIndex(parsed.StateIndex);
        previous->SetImageIndex(parsed.ImageIndex);
        previous->SetSelectedIndex(parsed.SelectedIndex);
      }
    }
  } catch (...) {
    // The old nodes are gone and those added before the error stay. EndUpdate must still match
    // BeginUpdate before the error is passed on.
    viewport()->update();
    FItems.EndUpdate();
    throw;
  }
  FItems.EndUpdate();
}

void TRzCustomTreeView::SaveNodesToStrings(QStringList& strings) {
  // A node of level 2 gets two tabs, which LoadNodesFromStrings counts back into its level.
  for (TTreeNode* node : FItems.Flat()) strings.append(QString(node->Level(), QLatin1Char('\t')) + NodeLine(node));
}

void TRzCustomTreeView::SetWheelScrollLines(int lines) { gWheelScrollLines = lines; }

int TRzCustomTreeView::WheelScrollLines() {
  return gWheelScrollLines ? *gWheelScrollLines : QApplication::wheelScrollLines();
}

void TRzCustomTreeView::ScrollOnce(TScrollCode code) {
  QScrollBar* bar = verticalScrollBar();
  // With all rows in view there is nowhere to scroll.
  if (bar->maximum() - bar->minimum() <= 0) return;
  // Indexed by the scroll code, so the order has to stay line up, line down, page up, page down.
  static constexpr QAbstractSlider::SliderAction kActions[] = {
      QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
      QAbstractSlider::SliderPageStepAdd};
  bar->triggerAction(kActions[code]);
}

void TRzCustomTreeView::ScrollByWheel(bool down) {
  const int lines = WheelScrollLines();
  // A setting of -1 means a whole page for each notch.
  if (lines == -1) {
    ScrollOnce(down ? sbPageDown : sbPageUp);
    return;
  }
  // Only the low byte counts, which limits one notch to 255 steps; a setting of 0 does not scroll
  // at all.
  for (int i = 0; i < (lines & 0xFF); ++i) ScrollOnce(down ? sbLineDown : sbLineUp);
}

void TRzCustomTreeView::wheelEvent(QWheelEvent* event) {
  // Fine wheels send parts of a notch, which add up here until 120 is reached. Four events of 30
  // scroll once, and a single 150 scrolls once and leaves 30 for the next event.
  FWheelRemainder += event->angleDelta().y();
  for (; FWheelRemainder >= 120; FWheelRemainder -= 120) ScrollByWheel(false);
  for (; FWheelRemainder <= -120; FWheelRemainder += 120) ScrollByWheel(true);
  event->accept();
}

bool TRzCustomTreeView::CanExpand(TTreeNode* node) {
  // Without a handler, expanding is allowed.
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}

bool TRzCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, node, allow);
  return allow;
}

void TRzCustomTreeView::Expand(TTreeNode* node) {
  if (OnExpanded) OnExpanded(this, node);
  if (FAutoSelect) SetSelected(node);
}

void TRzCustomTreeView::Collapse(TTreeNode* node) {
  // A selection folded out of sight moves to the folded node, as the platform's tree moves it.
  bool hidden = false;
  // Looks for a child of the folded node on the way up from the current one. With C under B under
  // A and C current, folding A stops at B, so A is selected before OnCollapsed runs.
  for (TTreeNode* p = NodeOf(currentItem()); p && !hidden; p = p->Parent()) hidden = p != node && p->Parent() == node;
  if (FAutoSelect || hidden) SetSelected(node);
  if (OnCollapsed) OnCollapsed(this, node);
}

void TRzCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

void TRzCustomTreeView::Delete(TTreeNode* node) {
  if (OnDeletion) OnDeletion(this, node);
}

void TRzCustomTreeView::DeleteNotify(TTreeNode* node) {
  // All kept pointers to the node are dropped before the handler is told, so nothing it calls can
  // get the dying node from them. A further member that holds a node needs its own line here.
  if (FRClickNode == node) FRClickNode = nullptr;
  if (FRightPressNode == node) FRightPressNode = nullptr;
  for (TTreeNodeGuard* guard : FNodeGuards)
    if (guard->FNode == node) guard->FNode = nullptr;
  Delete(node);
}

void TRzCustomTreeView::GetImageIndex(TTreeNode* node) {
  if (OnGetImageIndex) OnGetImageIndex(this, node);
}

void TRzCustomTreeView::GetSelectedIndex(TTreeNode* node) {
  if (OnGetSelectedIndex) OnGetSelectedIndex(this, node);
}

// The view has expanded or collapsed already; a refusal turns it back.
void TRzCustomTreeView::NodeExpanded(QTreeWidgetItem* item) {
  // Turning a refused change back raises the opposite signal. The flag makes both slots ignore it,
  // so no handler is asked about or told of the reversal.
  if (FSettingExpansion) return;
  TTreeNode* node = NodeOf(item);
  if (!CanExpand(node)) {
    const QScopedValueRollback<bool> setting(FSettingExpansion, true);
    item->setExpanded(false);
    return;
  }
  Expand(node);
}

void TRzCustomTreeView::NodeCollapsed(QTreeWidgetItem* item) {
  if (FSettingExpansion) return;
  TTreeNode* node = NodeOf(item);
  if (!CanCollapse(node)) {
    const QScopedValueRollback<bool> setting(FSettingExpansion, true);
    item->setExpanded(true);
    return;
  }
  Collapse(node);
}

void TRzCustomTreeView::DoNodeContextMenu(TTreeNode* node, QPoint& pos, QMenu*& menu) {
  if (OnNodeContextMenu) OnNodeContextMenu(this, node, pos, menu);
}

// The menu pops up as the tree's own: it learns the tree as the control that showed it and places itself
// by its alignment. It returns once the menu has closed; its commands may have freed the tree meanwhile.
void TRzCustomTreeView::PopupAt(QMenu* menu, const QPoint& clientPos) {
  const QPoint global = viewport()->mapToGlobal(clientPos);
  if (auto* popup = qobject_cast<TPopupMenu*>(menu)) {
    popup->SetPopupComponent(this);
    popup->Popup(global.x(), global.y());
  } else {
    menu->exec(global);
  }
}

// OnNodeContextMenu may free the tree, or the menu it was offered. Answers false when the tree is gone.
bool TRzCustomTreeView::AskNodeMenu(TTreeNode* node, QPoint& pos, QMenu*& menu) {
  const QPointer<TRzCustomTreeView> alive(this);
  QMenu* const offered = menu;
  const QPointer<QMenu> offeredAlive(offered);
  DoNodeContextMenu(node, pos, menu);
  if (!alive) return false;
  // A handler may delete the offered menu and leave the pointer in place; it is cleared so that no
  // caller opens a dead menu. The check covers only the offered menu, not one the handler put in
  // its stead.
  if (menu && menu == offered && !offeredAlive) menu = nullptr;
  return true;
}

void TRzCustomTreeView::ShowContextMenuForSelection() {
  if (TTreeNode* selected = Selected()) {
    // The keyboard gives no pointer position, so the menu opens at the middle of the label.
    const TRect r = NodeRect(selected, true);
    ShowNodeContextMenu(selected, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  } else if (FPopupMenu) {
    PopupAt(FPopupMenu, QPoint(0, 0));
  }
}

void TRzCustomTreeView::ShowNodeContextMenu(TTreeNode* node, const QPoint& pos) {
  QMenu* menu = FPopupMenu;
  QPoint p = pos;
  if (!AskNodeMenu(node, p, menu)) return;
  // Marks the click as answered when the handler put in another menu or took the menu away.
  if (menu != FPopupMenu) FMenuAlreadyHandled = true;
  if (menu) PopupAt(menu, p);
}

// The platform's right-click notification: the node under the pointer (or the selected one) gets its
// menu. Answers whether there was such a node.
bool TRzCustomTreeView::RightClick(QPoint pos) {
  FRClickNode = GetNodeAt(pos.x(), pos.y());
  // A right click beside the rows falls back to the current node.
  if (!FRClickNode) FRClickNode = NodeOf(currentItem());
  if (!FRClickNode) return false;
  QMenu* menu = FPopupMenu;
  // The tree may be gone here, so the method returns without touching a member. The answer is
  // still true, because there was a node.
  if (!AskNodeMenu(FRClickNode, pos, menu)) return true;
  // The menu holds the right click until it closes, as the platform's popup does: the command chosen in
  // it runs meanwhile, so that it finds the right-clicked node as the selected one.
  const QPointer<TRzCustomTreeView> alive(this);
  if (menu) PopupAt(menu, pos);
  if (!alive) return true;
  FRClickNode = nullptr;
  FMenuAlreadyHandled = true;
  return true;
}

void TRzCustomTreeView::mousePressEvent(QMouseEvent* event) {
  // A right click does not move the selection.
  if (event->button() == Qt::RightButton) {
    FRightPressPos = event->position().toPoint();
    // Only remembered as the possible start of a right drag; the menu waits for the release.
    FRightPressNode = GetNodeAt(FRightPressPos.x(), FRightPressPos.y());
    FRightDragged = false;
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void TRzCustomTreeView::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::RightButton) && FRightPressNode && !FRightDragged && dragEnabled() &&
      (event->position().toPoint() - FRightPressPos).manhattanLength() >= QApplication::startDragDistance()) {
    FRightDragged = true;
    event->accept();
    // The node is cleared before the drag begins, so later moves cannot start a second one. No
    // member is used after the call.
    BeginRightDrag(std::exchange(FRightPressNode, nullptr));
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void TRzCustomTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mouseReleaseEvent(event);
    return;
  }
  FRightPressNode = nullptr;
  // A release that ends a right drag opens no menu.
  if (std::exchange(FRightDragged, false)) {
    event->accept();
    return;
  }
  const QPoint pos = event->position().toPoint();
  const QPointer<TRzCustomTreeView> alive(this);
  // If there is a node, its menu has been dealt with here; if not, the background menu follows
  // below with a null node.
  RightClick(pos);
  if (!alive) return;  // a command of the menu closed the tree's window
  // Then the context-menu message, which acts only when no node is selected.
  if (!FMenuAlreadyHandled && !Selected()) ShowNodeContextMenu(nullptr, pos);
  if (!alive) return;
  // The mark only keeps this click's own context-menu message from offering a second menu: it ends with
  // the click, with or without a PopupMenu, so a later click on the background is offered its menu.
  FMenuAlreadyHandled = false;
  event->accept();
}

void TRzCustomTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a quick double right click arrives here and is kept from the base class;
  // its release still goes through RightClick.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void TRzCustomTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // Mouse menus come from the right-button release. The keyboard's context-menu event is the Menu key's
  // request (its key press follows and only echoes it), or the accessibility's "show menu"; it is no click's
  // echo, so a menu a handler replaced before does not hold it back.
  event->accept();
  if (event->reason() == QContextMenuEvent::Keyboard) ShowContextMenuForSelection();
}

void TRzCustomTreeView::keyPressEvent(QKeyEvent* event) {
  // The keypad flag says where a key sits, not that a modifier is held, so it must not spoil the
  // comparisons.
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  // The Menu key's context-menu event came first and showed the menu: one request, one menu.
  if (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) {
    event->accept();
    return;
  }
  // Shift+F10 sends no context-menu event.
  if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
    event->accept();
    ShowContextMenuForSelection();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TRzCustomTreeView::focusInEvent(QFocusEvent* event) {
  // Focus events pass false and mouse events true as the first argument, so FFrame can tell the
  // two causes apart.
  RefreshFrameState(false, true);
  QTreeWidget::focusInEvent(event);
}

void TRzCustomTreeView::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  RefreshFrameState(false, false);
}

void TRzCustomTreeView::enterEvent(QEnterEvent* event) {
  QTreeWidget::enterEvent(event);
  RefreshFrameState(true, true);
}

void TRzCustomTreeView::leaveEvent(QEvent* event) {
  QTreeWidget::leaveEvent(event);
  RefreshFrameState(true, false);
}

void TRzCustomTreeView::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) RefreshColors();
  // The new parent may have another colour, which is taken over only if FParentColor is set.
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

void TRzCustomTreeView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  // The right and bottom edges move with the size, so the whole frame is drawn anew.
  if (FFrame.FrameVisible() && !UseThemes()) RedrawFrame();
}

void TRzCustomTreeView::Loaded() {
  // This must come first, since RefreshColors does nothing while Loading is set.
  Loading = false;
  ApplyItemHeight();
  RefreshColors();
  RefreshFrameState(false, false);
}

}  // namespace tavrino::rz
