#pragma once
#include <memory>
#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

#include "platform/graphics/gdi.h"

namespace tavrino::rz {

class TRzCustomTreeView;
class TTreeNodes;

// The base of what a node can own.
class TTreeNodeObject {
 public:
  virtual ~TTreeNodeObject() = default;
};

// One node of a framed tree view: the class library's tree node over a Qt tree item. Text, the three
// image indexes and the user's Data pointer live here; the view draws them (state image, image, text).
class TTreeNode : public QTreeWidgetItem {
 public:
  QString Text() const { return text(0); }
  void SetText(const QString& value) { setText(0, value); }

  TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
  int Level() const;
  // Position among its siblings.
  int Index() const;
  // Position in the whole tree in pre-order (every root followed by its subtree).
  int AbsoluteIndex() const;

  int Count() const { return childCount(); }
  TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
  // True with children, and for a node marked to show an expand button before it is filled.
  bool HasChildren() const;
  void SetHasChildren(bool value);
  TTreeNode* getFirstChild() const { return Item(0); }
  TTreeNode* GetLastChild() const { return childCount() ? Item(childCount() - 1) : nullptr; }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // The next node in pre-order, none after the last one.
  TTreeNode* GetNext() const;

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int value);
  // -1 at creation: no state image.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int value);
  // Stores the state without repainting: for a pass that runs right before a paint.
  void SetStateIndexQuietly(int value) { FStateIndex = value; }
  // The overlay slot of the image list laid over the node's image (-1 none), and the dimmed look of an
  // item that is cut or hidden.
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int value);
  bool Cut() const { return FCut; }
  void SetCut(bool value);

  void* Data = nullptr;
  // Data the node owns: freed with the node. Setting it also points Data at it.
  void SetOwnedData(std::unique_ptr<TTreeNodeObject> value) {
    FOwnedData = std::move(value);
    Data = FOwnedData.get();
  }
  TTreeNodeObject* OwnedData() const { return FOwnedData.get(); }

  bool Expanded() const { return isExpanded(); }
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool value);
  void MakeVisible();
  // The node's row in client coordinates, or only the rectangle around its text.
  TRect DisplayRect(bool textOnly) const;
  // Deletes the node with its subtree.
  void Delete();

  // Orders the children (and with Recurse their children) by Compare, a negative answer meaning a
  // before b; equal nodes keep their order.
  void CustomSort(const std::function<int(TTreeNode* a, TTreeNode* b)>& compare, bool recurse);
  bool operator<(const QTreeWidgetItem& other) const override;

  TRzCustomTreeView* TreeView() const;

 private:
  friend class TTreeNodes;
  TTreeNode() : QTreeWidgetItem(UserType) {}
  void Changed();

  int FImageIndex = 0, FSelectedIndex = 0, FStateIndex = -1, FOverlayIndex = -1;
  bool FCut = false;
  std::unique_ptr<TTreeNodeObject> FOwnedData;
  mutable int FAbsoluteIndex = -1;
};

// The node collection of a tree view.
class TTreeNodes {
 public:
  explicit TTreeNodes(TRzCustomTreeView* owner) : FOwner(owner) {}

  // A new last sibling of Sibling (a new root for none).
  TTreeNode* Add(TTreeNode* sibling, const QString& text);
  TTreeNode* AddObject(TTreeNode* sibling, const QString& text, void* data);
  // A new last child of Parent (a new root for none).
  TTreeNode* AddChild(TTreeNode* parent, const QString& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const QString& text, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const QString& text);
  void Delete(TTreeNode* node);
  void Clear();

  int Count() const;
  // The node at an absolute index, none outside the tree.
  TTreeNode* Item(int absoluteIndex) const;
  TTreeNode* GetNodeFromIndex(int absoluteIndex) const { return Item(absoluteIndex); }
  TTreeNode* GetFirstNode() const;
  TRzCustomTreeView* Owner() const { return FOwner; }

  void BeginUpdate();
  void EndUpdate();

  // The pre-order list behind absolute indexes, rebuilt after any change of the tree's shape.
  const std::vector<TTreeNode*>& Flat() const;
  void ShapeChanged() { FFlatValid = false; }

 private:
  friend class TTreeNode;
  TTreeNode* Insert(TTreeNode* parent, int index, const QString& text, void* data);

  TRzCustomTreeView* FOwner;
  int FUpdateCount = 0;
  mutable std::vector<TTreeNode*> FFlat;
  mutable bool FFlatValid = false;
};

}  // namespace tavrino::rz
