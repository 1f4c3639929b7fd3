#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/composite/treeview.h"

namespace tavrino::rz {

class TCustomImageList;

// csUnknown shows no check box and cannot be toggled; a node's StateIndex holds the ordinal, -1 for a
// node never given a state.
enum TRzCheckState : uint8_t { csUnknown, csUnchecked, csChecked, csPartiallyChecked };

using TRzCheckTreeChangingEvent =
    std::function<void(QObject* sender, TTreeNode* node, TRzCheckState newState, bool& allowChange)>;
using TRzCheckTreeChangeEvent = std::function<void(QObject* sender, TTreeNode* node, TRzCheckState newState)>;
using TRzCheckTreeCascadeCompleteEvent = std::function<void(QObject* sender, TTreeNode* node)>;

// A framed tree view whose nodes carry a tri-state check box as their state image. A click on the box
// or the space key toggles the selected node; with CascadeChecks the change runs down through the
// node's subtree and up through its ancestors, each recomputed from its children. Every single change
// can be vetoed.
class TRzCheckTree : public TRzCustomTreeView {
  Q_OBJECT
 public:
  explicit TRzCheckTree(QWidget* parent = nullptr);
  ~TRzCheckTree() override;

  bool CascadeChecks() const { return FCascadeChecks; }
  void SetCascadeChecks(bool value) { FCascadeChecks = value; }
  // No OnStateChanging and no OnStateChange fire while True.
  bool SilentCheckChanges() const { return FSilentStateChanges; }
  void SetSilentCheckChanges(bool value) { FSilentStateChanges = value; }
  // The tick colour of the check images.
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor value);
  void SetImages(TCustomImageList* value) override;
  void SetFrameColor(TColor value) override;
  // The tree's own check images, which are its state images.
  TCustomImageList* CheckImages() const;

  // The state of the node at an absolute index, the low byte of its StateIndex (255 for -1).
  TRzCheckState ItemState(int index) const;
  void SetItemState(int index, TRzCheckState value);

  void ChangeNodeCheckState(TTreeNode* node, TRzCheckState newState);
  void ToggleCheckState(TTreeNode* node);
  void ForceCheckState(TTreeNode* node, TRzCheckState newState);
  // Every node takes the state directly: no events, no cascade.
  void SetAllNodes(TRzCheckState newState);
  void UpdateCascadingStates(TTreeNode* node);
  void UpdateChildrenCascadingStates(TTreeNode* parentNode);
  void UpdateStateFromChildren(TTreeNode* parentNode, TTreeNode* deletedNode);

  virtual void RefreshImageWidth();
  virtual void BuildCheckImages();
  virtual void RecalcParentStates(TTreeNode* node, bool checked);
  virtual void SetChildrenStates(TTreeNode* node, bool checked);

  void ApplyItemHeight() override;
  void Loaded() override;

  TRzCheckTreeChangingEvent OnStateChanging;
  TRzCheckTreeChangeEvent OnStateChange;
  std::function<void(QObject* sender)> OnUpdateChildren;
  TRzCheckTreeCascadeCompleteEvent OnCascadeComplete;

 protected:
  virtual void DoCascadeComplete(TTreeNode* node);
  virtual bool DoStateChanging(TTreeNode* node, TRzCheckState newState);
  virtual void DoStateChange(TTreeNode* node, TRzCheckState newState);
  void SetNodeState(TTreeNode* node, TRzCheckState newState);

  void Delete(TTreeNode* node) override;
  void BeforePaint() override;
  // "state|image|selected|text"; a line without a bar has no numbers.
  TNodeLine ParseNodeLine(const QString& line) const override;
  QString NodeLine(const TTreeNode* node) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  static TRzCheckState Aggregate(TTreeNode* parent, TTreeNode* except);
  void Cascade(TTreeNode* node);
  // A left press in the selected node's check cell waits for its release.
  void RecordCheckPress(QMouseEvent* event);
  void SetSubtreeStates(TTreeNode* node, TRzCheckState state);
  std::vector<std::unique_ptr<TTreeNodeGuard>> GuardChildren(TTreeNode* node);

  int FSelectedItem = -1;
  int FBmpWidth = 20;
  int FImageWidth = 0;
  bool FChangingState = false;
  std::unique_ptr<TCustomImageList> FCheckImages;
  bool FCascadeChecks = true;
  bool FSilentStateChanges = false;
  TColor FHighlightColor = clHighlight;
};

}  // namespace tavrino::rz
