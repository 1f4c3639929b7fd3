#include "controls/composite/checktree.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "platform/base/strutils.h"

namespace tavrino::rz {

namespace {

// The colour around the check glyph in the check images, keyed out when they are drawn.
constexpr TColor kCheckMaskColor = 0x008080;
constexpr int kCheckImageWidth = 20;

}  // namespace

TRzCheckTree::TRzCheckTree(QWidget* parent)
    : TRzCustomTreeView(parent), FCheckImages(std::make_unique<TCustomImageList>(kCheckImageWidth, 16)) {
  SetAutoSelect(false);
  FCheckImages->setObjectName(QStringLiteral("CheckImages"));
  SetStateImages(FCheckImages.get());
  BuildCheckImages();
  FBmpWidth = FCheckImages->Width();
  SetReadOnly(true);
}

TRzCheckTree::~TRzCheckTree() { SetStateImages(nullptr); }

TCustomImageList* TRzCheckTree::CheckImages() const { return FCheckImages.get(); }

void TRzCheckTree::SetHighlightColor(TColor value) {
  if (value == FHighlightColor) return;
  FHighlightColor = value;
  BuildCheckImages();
  viewport()->update();
}

void TRzCheckTree::SetFrameColor(TColor value) {
  if (value == FrameColor()) return;
  TRzCustomTreeView::SetFrameColor(value);
  BuildCheckImages();
  viewport()->update();
}

void TRzCheckTree::SetImages(TCustomImageList* value) {
  TRzCustomTreeView::SetImages(value);
  // A list that goes away leaves no image before the text, so the check cell moves up to it.
  if (value) connect(value, &QObject::destroyed, this, [this] { FImageWidth = 0; });
  RefreshImageWidth();
}

void TRzCheckTree::RefreshImageWidth() { FImageWidth = Images() ? Images()->Width() : 0; }

void TRzCheckTree::ApplyItemHeight() {
  TRzCustomTreeView::ApplyItemHeight();
  BuildCheckImages();
}

void TRzCheckTree::Loaded() {
  TRzCustomTreeView::Loaded();
  RefreshImageWidth();
}

// Themes are off here, so the images are drawn glyphs: a 13 x 13 box at (2, (H - 13) div 2) on the mask
// colour, in the order unchecked (never shown: state image 0 means none), unchecked, checked, mixed.
void TRzCheckTree::BuildCheckImages() {
  const int h = std::max(16, ItemHeight());
  FCheckImages->BeginUpdate();
  FCheckImages->SetSize(kCheckImageWidth, h);
  FCheckImages->Clear();
  TGlyphColors colors;
  colors.FrameColor = FrameColor();
  colors.TickColor = FHighlightColor;
  colors.FillColor = colors.FocusColor = colors.DisabledColor = colors.HotStartColor = colors.HotEndColor =
      colors.ReadOnlyColor = clWindow;
  const int y = (h - 13) / 2;
  for (TCheckBoxState state : {cbUnchecked, cbUnchecked, cbChecked, cbGrayed}) {
    QImage image(kCheckImageWidth, h, QImage::Format_RGB32);
    image.fill(ToQRgb(kCheckMaskColor));
    {
      TCanvas canvas(&image);
      DrawCheckBoxGlyph(canvas, {2, y, 15, y + 13}, state, dsNormal, false, htsFrame, colors);
    }
    FCheckImages->AddMasked(image, kCheckMaskColor);
  }
  FCheckImages->EndUpdate();
  FBmpWidth = FCheckImages->Width();
}

TRzCheckState TRzCheckTree::ItemState(int index) const {
  TTreeNode* node = Items().Item(index);
  if (!node) throw EControlError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
  return TRzCheckState(node->StateIndex() & 0xFF);
}

void TRzCheckTree::SetItemState(int index, TRzCheckState value) {
  TTreeNode* node = Items().Item(index);
  if (!node) throw EControlError(ControlMessage(TControlMessage::ListIndexOutOfBounds, QString::number(index)));
  if ((node->StateIndex() & 0xFF) != value) ChangeNodeCheckState(node, value);
}

bool TRzCheckTree::DoStateChanging(TTreeNode* node, TRzCheckState newState) {
  bool allow = true;
  if (!FSilentStateChanges && OnStateChanging) OnStateChanging(this, node, newState, allow);
  return allow;
}

void TRzCheckTree::DoStateChange(TTreeNode* node, TRzCheckState newState) {
  if (OnStateChange) OnStateChange(this, node, newState);
}

void TRzCheckTree::DoCascadeComplete(TTreeNode* node) {
  if (OnCascadeComplete) OnCascadeComplete(this, node);
}

// The handlers may delete any node or free the tree: every step after one goes on only with what is
// still there.
void TRzCheckTree::SetNodeState(TTreeNode* node, TRzCheckState newState) {
  if (newState == node->StateIndex()) return;
  const TTreeNodeGuard guard(this, node);
  if (!DoStateChanging(node, newState) || !guard) return;
  node->SetStateIndex(newState);
  if (!FSilentStateChanges) DoStateChange(node, newState);
}

// Down through the subtree and up through the ancestors, from the node's state as it now stands.
void TRzCheckTree::Cascade(TTreeNode* node) {
  const TTreeNodeGuard guard(this, node);
  const bool checked = node->StateIndex() == csChecked;
  SetChildrenStates(node, checked);
  if (guard) RecalcParentStates(node, checked);
}

void TRzCheckTree::ChangeNodeCheckState(TTreeNode* node, TRzCheckState newState) {
  FChangingState = false;
  const TTreeNodeGuard guard(this, node);
  if (newState != node->StateIndex()) SetNodeState(node, newState);
  if (guard && FCascadeChecks) Cascade(node);
}

// A node deleted by a handler of its own cascade has no cascade to complete.
void TRzCheckTree::ToggleCheckState(TTreeNode* node) {
  FChangingState = false;
  if (node->StateIndex() == csUnknown) return;
  const TTreeNodeGuard guard(this, node);
  SetNodeState(node, node->StateIndex() == csChecked ? csUnchecked : csChecked);
  if (guard && FCascadeChecks) Cascade(node);
  if (guard) DoCascadeComplete(node);
}

void TRzCheckTree::ForceCheckState(TTreeNode* node, TRzCheckState newState) {
  if (newState == node->StateIndex()) return;
  node->SetStateIndex(newState);
  if (!FSilentStateChanges) DoStateChange(node, newState);
}

void TRzCheckTree::SetAllNodes(TRzCheckState newState) {
  for (TTreeNode* node : Items().Flat()) node->SetStateIndex(newState);
}

void TRzCheckTree::UpdateCascadingStates(TTreeNode* node) {
  if (FCascadeChecks && (node->StateIndex() == csChecked || node->StateIndex() == csUnchecked)) Cascade(node);
}

std::vector<std::unique_ptr<TTreeNodeGuard>> TRzCheckTree::GuardChildren(TTreeNode* node) {
  std::vector<std::unique_ptr<TTreeNodeGuard>> children;
  children.reserve(size_t(node->Count()));
  for (int i = 0; i < node->Count(); ++i) children.push_back(std::make_unique<TTreeNodeGuard>(this, node->Item(i)));
  return children;
}

void TRzCheckTree::UpdateChildrenCascadingStates(TTreeNode* parentNode) {
  if (!parentNode || !FCascadeChecks) return;
  if (!parentNode->Count()) {
    UpdateCascadingStates(parentNode);
    return;
  }
  // The children as they were: one deleted meanwhile is passed over, none is visited twice.
  for (const auto& child : GuardChildren(parentNode)) {
    if (!*child) continue;
    if (child->get()->Count())
      UpdateChildrenCascadingStates(child->get());
    else
      UpdateCascadingStates(child->get());
  }
}

void TRzCheckTree::UpdateStateFromChildren(TTreeNode* parentNode, TTreeNode* deletedNode) {
  if (!FCascadeChecks) return;
  const TTreeNodeGuard guard(this, parentNode);
  SetNodeState(parentNode, parentNode->Count() ? Aggregate(parentNode, deletedNode) : csUnchecked);
  if (guard) UpdateCascadingStates(parentNode);
}

// Unknown and never-set children are not counted: all of them give unchecked, with checked ones checked.
TRzCheckState TRzCheckTree::Aggregate(TTreeNode* parent, TTreeNode* except) {
  int checked = 0, unchecked = 0;
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeNode* child = parent->Item(i);
    if (child == except) continue;
    switch (child->StateIndex()) {
      case csPartiallyChecked: return csPartiallyChecked;
      case csChecked: ++checked; break;
      case csUnchecked: ++unchecked; break;
      default: break;
    }
    if (checked && unchecked) return csPartiallyChecked;
  }
  return checked ? csChecked : csUnchecked;
}

// The children as they were when the step began: one deleted by a handler is passed over, and none is
// skipped or visited twice because the others moved up.
void TRzCheckTree::SetSubtreeStates(TTreeNode* node, TRzCheckState state) {
  for (const auto& child : GuardChildren(node)) {
    if (!*child) continue;
    SetNodeState(child->get(), state);
    if (*child) SetSubtreeStates(child->get(), state);
  }
}

void TRzCheckTree::SetChildrenStates(TTreeNode* node, bool checked) {
  const QPointer<TRzCheckTree> alive(this);
  SetSubtreeStates(node, checked ? csChecked : csUnchecked);
  if (alive && OnUpdateChildren) OnUpdateChildren(this);
}

void TRzCheckTree::RecalcParentStates(TTreeNode* node, bool) {
  for (TTreeNode* parent = node->Parent(); parent; parent = parent->Parent()) {
    const TTreeNodeGuard guard(this, parent);
    SetNodeState(parent, Aggregate(parent, nullptr));
    if (!guard) return;
  }
}

// Only a parent that outlives the deletion is recomputed: the parents inside a deleted subtree, and the
// nodes of a cleared tree, go with it.
void TRzCheckTree::Delete(TTreeNode* node) {
  const QPointer<TRzCheckTree> alive(this);
  if (node->Parent() && FCascadeChecks && node == DeletionRoot()) UpdateStateFromChildren(node->Parent(), node);
  if (alive) TRzCustomTreeView::Delete(node);
}

void TRzCheckTree::BeforePaint() {
  for (TTreeNode* node : Items().Flat())
    if (node->StateIndex() == -1) node->SetStateIndexQuietly(csUnchecked);
}

TRzCustomTreeView::TNodeLine TRzCheckTree::ParseNodeLine(const QString& line) const {
  TNodeLine parsed;
  parsed.HasIndexes = true;
  QString rest = line;
  int* fields[] = {&parsed.StateIndex, &parsed.ImageIndex, &parsed.SelectedIndex};
  for (int* field : fields) {
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) break;
    *field = StrToInt(rest.left(bar));
    rest.remove(0, bar + 1);
  }
  parsed.Text = rest;
  return parsed;
}

QString TRzCheckTree::NodeLine(const TTreeNode* node) const {
  return QStringLiteral("%1|%2|%3|%4")
      .arg(node->StateIndex())
      .arg(node->ImageIndex())
      .arg(node->SelectedIndex())
      .arg(node->Text());
}

// The press is taken once the platform has selected the node under the pointer, so a click on any
// node's box is a press on that node's box.
void TRzCheckTree::mousePressEvent(QMouseEvent* event) {
  TRzCustomTreeView::mousePressEvent(event);
  RecordCheckPress(event);
}

// The second press of a quick double click comes only as a double click: it is a press on the box too,
// so two quick clicks toggle twice.
void TRzCheckTree::mouseDoubleClickEvent(QMouseEvent* event) {
  TRzCustomTreeView::mouseDoubleClickEvent(event);
  RecordCheckPress(event);
}

void TRzCheckTree::RecordCheckPress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  TTreeNode* node = Selected();
  if (!node) return;
  const TRect r = node->DisplayRect(true);
  const QPoint p = event->position().toPoint();
  if (r.Left - FImageWidth - FBmpWidth < p.x() && p.x() <= r.Left - FImageWidth && r.Top <= p.y() &&
      p.y() <= r.Bottom) {
    FChangingState = true;
    FSelectedItem = node->AbsoluteIndex();
  }
}

void TRzCheckTree::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FChangingState) {
    TTreeNode* node = Selected();
    // A press is pending until its own release only: a later click elsewhere toggles nothing.
    FChangingState = false;
    if (node && node->AbsoluteIndex() == FSelectedItem && viewport()->rect().contains(event->position().toPoint())) {
      const QPointer<TRzCheckTree> alive(this);
      ToggleCheckState(node);
      if (!alive) return;
    }
  }
  TRzCustomTreeView::mouseReleaseEvent(event);
}

void TRzCheckTree::keyPressEvent(QKeyEvent* event) {
  // The space toggles on its release and never starts an incremental search.
  if (event->key() == Qt::Key_Space) {
    event->accept();
    return;
  }
  TRzCustomTreeView::keyPressEvent(event);
}

void TRzCheckTree::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !IsEditing())
    if (TTreeNode* node = Selected()) {
      const QPointer<TRzCheckTree> alive(this);
      ToggleCheckState(node);
      if (!alive) return;
    }
  TRzCustomTreeView::keyReleaseEvent(event);
}

}  // namespace tavrino::rz
