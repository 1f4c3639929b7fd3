/*
 * Implements tree nodes as Qt tree items, together with the collection that creates, numbers and
 * deletes them. Absolute positions and forward steps rest on one cached pre-order list: Flat
 * rebuilds it on demand and writes each node's number into the node, so a stored number may be
 * read only after Flat has run. Insertion and deletion mark that list stale. Nodes reach the view
 * and the collection through their tree widget, and most operations have a separate answer for a
 * node outside any tree. Downcasts rely on every item in the tree being a TTreeNode.
 */
#include "controls/composite/treenode.h"

#include <algorithm>
#include <utility>

#include "controls/composite/treeview.h"

namespace tavrino::rz {

int TTreeNode::Level() const {
  int level = 0;
  for (QTreeWidgetItem* p = parent(); p; p = p->parent()) ++level;
  return level;
}

TRzCustomTreeView* TTreeNode::TreeView() const { return static_cast<TRzCustomTreeView*>(treeWidget()); }

int TTreeNode::AbsoluteIndex() const {
  if (!treeWidget()) return -1;
  // Called for its side effect: it renumbers the nodes if the list is stale, and without it the
  // field below could hold an old position.
  TreeView()->Items().Flat();
  return FAbsoluteIndex;
}

int TTreeNode::Index() const {
  // The parent is asked first, so a child in a detached branch still gets its index. A detached
  // node without a parent gives -1.
  if (parent()) return parent()->indexOfChild(const_cast<TTreeNode*>(this));
  return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode*>(this)) : -1;
}

bool TTreeNode::HasChildren() const {
  return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TTreeNode::SetHasChildren(bool value) {
  // Passing false removes only the forced button. A node that has children still answers true from
  // HasChildren.
  setChildIndicatorPolicy(value ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Siblings come from the pre-order list: asking a long sibling list for a position one by one would
// make a walk over it quadratic.
TTreeNode* TTreeNode::getNextSibling() const {
  TRzCustomTreeView* tree = TreeView();
  if (!tree) return nullptr;
  const auto& flat = tree->Items().Flat();
  const int level = Level();
  // Deeper nodes are descendants and are skipped; the first node at the same level is the sibling,
  // and a shallower one means the branch has ended. With levels 0, 1, 2, 1, 0, the node at 1 skips
  // 2 and finds 3, while the node at 3 meets level 0 at 4 and returns null.
  for (size_t i = size_t(FAbsoluteIndex) + 1; i < flat.size(); ++i) {
    const int l = flat[i]->Level();
    if (l == level) return flat[i];
    if (l < level) return nullptr;
  }
  return nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const int index = Index();
  // Covers both a first sibling (0) and a detached root (-1), so the tree widget used below for
  // roots cannot be null.
  if (index <= 0) return nullptr;
  if (parent()) return static_cast<TTreeNode*>(parent()->child(index - 1));
  return static_cast<TTreeNode*>(treeWidget()->topLevelItem(index - 1));
}

TTreeNode* TTreeNode::GetNext() const {
  TRzCustomTreeView* tree = TreeView();
  if (!tree) return nullptr;
  const auto& flat = tree->Items().Flat();
  const size_t next = size_t(FAbsoluteIndex) + 1;
  return next < flat.size() ? flat[next] : nullptr;
}

void TTreeNode::Changed() {
  // Repaints the whole viewport, not just this row. Outside a tree the new value is simply stored.
  if (TRzCustomTreeView* tree = TreeView()) tree->viewport()->update();
}

void TTreeNode::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  Changed();
}

void TTreeNode::SetSelectedIndex(int value) {
  if (value == FSelectedIndex) return;
  FSelectedIndex = value;
  Changed();
}

void TTreeNode::SetStateIndex(int value) {
  if (value == FStateIndex) return;
  FStateIndex = value;
  Changed();
}

void TTreeNode::SetOverlayIndex(int value) {
  if (value == FOverlayIndex) return;
  FOverlayIndex = value;
  Changed();
}

void TTreeNode::SetCut(bool value) {
  if (value == FCut) return;
  FCut = value;
  Changed();
}

void TTreeNode::Expand(bool recurse) {
  // Runs before the loop, which reads childCount afresh on each pass, so children added while this
  // node opens are expanded too.
  if (HasChildren()) setExpanded(true);
  if (recurse)
    for (int i = 0; i < childCount(); ++i) Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  setExpanded(false);
  // Descendants are closed as well, so opening this node again later shows its children folded.
  if (recurse)
    for (int i = 0; i < childCount(); ++i) Item(i)->Collapse(true);
}

// The tree's selected node is its current one: a mouse press makes a node current before the view
// selects it, and the change is told in between.
bool TTreeNode::Selected() const {
  return isSelected() || (treeWidget() && treeWidget()->currentItem() == this);
}

void TTreeNode::SetSelected(bool value) {
  TRzCustomTreeView* tree = TreeView();
  if (tree && value)
    tree->SetSelected(this);
  else if (tree && Selected())
    tree->SetSelected(nullptr);  // the tree then has no selected node
  else
    setSelected(value);
}

void TTreeNode::MakeVisible() {
  if (TRzCustomTreeView* tree = TreeView()) tree->scrollToItem(this);
}

TRect TTreeNode::DisplayRect(bool textOnly) const {
  TRzCustomTreeView* tree = TreeView();
  if (!tree) return {};
  return tree->NodeRect(this, textOnly);
}

void TTreeNode::Delete() {
  if (TRzCustomTreeView* tree = TreeView())
    tree->Items().Delete(this);
  else
    delete this;
}

namespace {
// The order of the sort running now; Qt's sort asks the items themselves.
thread_local const std::function<int(TTreeNode*, TTreeNode*)>* gSortOrder = nullptr;
}  // namespace

bool TTreeNode::operator<(const QTreeWidgetItem& other) const {
  // Outside CustomSort, or against an item of another type, Qt's own comparison applies. The type
  // test also guards the downcast below.
  if (!gSortOrder || other.type() != UserType) return QTreeWidgetItem::operator<(other);
  return (*gSortOrder)(const_cast<TTreeNode*>(this), static_cast<TTreeNode*>(const_cast<QTreeWidgetItem*>(&other))) < 0;
}

// The view's own sort moves the rows in place: open branches stay open and the selection stays on its
// node, where taking the children out and back would fold them up and move the current node.
void TTreeNode::CustomSort(const std::function<int(TTreeNode* a, TTreeNode* b)>& compare, bool recurse) {
  if (childCount() > 1) {
    // The previous order is put back when this block ends, even if the comparison throws, so a
    // sort started from inside a comparison does not disturb the outer one. The pointer refers to
    // the caller's function and must not outlive this call.
    const auto* outer = std::exchange(gSortOrder, &compare);
    struct TRestore {
      const std::function<int(TTreeNode*, TTreeNode*)>* Order;
      ~TRestore() { gSortOrder = Order; }
    } restore{outer};
    if (treeWidget()) {
      sortChildren(0, Qt::AscendingOrder);
    } else {
      // Qt's sortChildren does nothing for an item without a tree widget, so a detached branch is
      // sorted by hand. The stable sort keeps equal nodes in order, and comparing the items goes
      // through operator< above.
      QList<QTreeWidgetItem*> children = takeChildren();
      std::stable_sort(children.begin(), children.end(),
                       [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return *a < *b; });
      addChildren(children);
    }
  }
  if (recurse)
    for (int i = 0; i < childCount(); ++i) Item(i)->CustomSort(compare, true);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, int index, const QString& text, void* data) {
  // Text, flags and Data are set before the node is linked in, so whatever reacts to the insertion
  // already sees a complete node. A negative index appends; the callers here pass only -1 or 0.
  auto* node = new TTreeNode;
  node->setText(0, text);
  node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
  node->Data = data;
  if (parent)
    parent->insertChild(index < 0 ? parent->childCount() : index, node);
  else
    FOwner->insertTopLevelItem(index < 0 ? FOwner->topLevelItemCount() : index, node);
  FFlatValid = false;
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const QString& text) {
  // Only the sibling's parent matters, not its place: with X, Y, Z under one parent, adding at X
  // puts the new node after Z.
  return Insert(sibling ? sibling->Parent() : nullptr, -1, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const QString& text, void* data) {
  return Insert(sibling ? sibling->Parent() : nullptr, -1, text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text) { return Insert(parent, -1, text, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const QString& text, void* data) {
  return Insert(parent, -1, text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const QString& text) { return Insert(parent, 0, text, nullptr); }

// Children go before their parent, each told to the view while it is still in the tree, as the
// platform's tree deletes them.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  // Only the outermost call sets and clears FDeletionRoot; the recursive calls find it set and
  // leave it. Deleting A with children B and C notifies C, B, then A, with A as the root
  // throughout.
  const bool root = !FOwner->FDeletionRoot;
  if (root) FOwner->FDeletionRoot = node;
  try {
    while (node->childCount()) Delete(node->Item(node->childCount() - 1));
    // Comes before the delete, so an exception here leaves this node in the tree, though children
    // already deleted stay gone.
    FOwner->DeleteNotify(node);
  } catch (...) {
    if (root) FOwner->FDeletionRoot = nullptr;
    throw;
  }
  if (root) FOwner->FDeletionRoot = nullptr;
  // Qt's destructor takes the item out of its parent, which is what lowers childCount and lets the
  // loop in the calling level end.
  delete node;
  FFlatValid = false;
}

void TTreeNodes::Clear() {
  if (!FOwner->topLevelItemCount()) return;
  FOwner->DeleteAllItems([this] {
    BeginUpdate();
    try {
      while (FOwner->topLevelItemCount())
        Delete(static_cast<TTreeNode*>(FOwner->topLevelItem(FOwner->topLevelItemCount() - 1)));
    } catch (...) {
      // Balances BeginUpdate on failure; otherwise the count would stay raised and the view would
      // remain without repaints.
      EndUpdate();
      throw;
    }
    EndUpdate();
  });
}

const std::vector<TTreeNode*>& TTreeNodes::Flat() const {
  if (FFlatValid) return FFlat;
  FFlat.clear();
  std::vector<QTreeWidgetItem*> stack;
  // Pushed in reverse so that the first root is popped first. With roots A and D, and B and C
  // under A, the numbers become A 0, B 1, C 2, D 3. An explicit stack keeps deep trees from using
  // up the call stack.
  for (int i = FOwner->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(FOwner->topLevelItem(i));
  while (!stack.empty()) {
    auto* node = static_cast<TTreeNode*>(stack.back());
    stack.pop_back();
    node->FAbsoluteIndex = static_cast<int>(FFlat.size());
    FFlat.push_back(node);
    for (int i = node->childCount() - 1; i >= 0; --i) stack.push_back(node->child(i));
  }
  FFlatValid = true;
  // The reference is to the cache itself, so it should not be held across a change of the tree
  // followed by another call.
  return FFlat;
}

int TTreeNodes::Count() const { return static_cast<int>(Flat().size()); }

TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
  const auto& flat = Flat();
  return absoluteIndex >= 0 && absoluteIndex < int(flat.size()) ? flat[size_t(absoluteIndex)] : nullptr;
}

TTreeNode* TTreeNodes::GetFirstNode() const { return static_cast<TTreeNode*>(FOwner->topLevelItem(0)); }

void TTreeNodes::BeginUpdate() {
  // Calls may nest: only the first disables painting, and only the matching last EndUpdate enables
  // it again.
  if (FUpdateCount++ == 0) FOwner->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  // A surplus call finds the count at zero and does nothing, so the count cannot go negative.
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    FOwner->setUpdatesEnabled(true);
    FOwner->viewport()->update();
  }
}

}  // namespace tavrino::rz
