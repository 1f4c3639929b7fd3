#pragma once
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

#include "controls/base/controlerrors.h"
#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"
#include "controls/base/parentcolor.h"
#include "controls/composite/treenode.h"
#include "platform/graphics/canvas.h"
#include "platform/base/colors.h"

class QIODevice;
class QMenu;

namespace tavrino::rz {

class TCustomImageList;
class TRzCustomTreeView;

// Follows one node of a tree across a handler call, a menu or a nested loop: empty once the node was
// deleted through the tree's nodes, or the tree itself was freed.
class TTreeNodeGuard {
 public:
  TTreeNodeGuard(TRzCustomTreeView* tree, TTreeNode* node);
  ~TTreeNodeGuard();
  TTreeNodeGuard(const TTreeNodeGuard&) = delete;
  TTreeNodeGuard& operator=(const TTreeNodeGuard&) = delete;

  TTreeNode* get() const { return FTree ? FNode : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // Whether the tree still exists, whatever became of the node.
  bool TreeAlive() const { return !FTree.isNull(); }

 private:
  friend class TRzCustomTreeView;
  QPointer<TRzCustomTreeView> FTree;
  TTreeNode* FNode;
};

// A tree text line more than one level below the line before it.
class ETreeViewError : public EControlError {
 public:
  using EControlError::EControlError;
};

// The encoding of tree text files: Default detects a byte order mark when loading (else the ANSI
// code page) and writes the ANSI code page.
enum class TTextEncoding { Default, Ansi, Utf8, Utf16 };

using TRzTreeNodeEvent = std::function<void(QObject* sender, TTreeNode* node)>;
using TRzTreeNodeAllowEvent = std::function<void(QObject* sender, TTreeNode* node, bool& allow)>;
// The label a user typed, which the handler may change before the node takes it.
using TRzTreeNodeEditedEvent = std::function<void(QObject* sender, TTreeNode* node, QString& text)>;
using TRzTvOnNodeContextMenuEvent =
    std::function<void(QObject* sender, TTreeNode* node, QPoint& pos, QMenu*& menu)>;

// The platform tree view with a frame of its own styles and colours, colours for the normal, focused
// and disabled states, an outline around the selected node while the focus is elsewhere, wheel
// scrolling by lines, a node-aware context menu, nodes found by a delimited path, and the whole tree
// loaded and saved as tab-indented text. Each row shows the node's state image, its image and its text.
class TRzCustomTreeView : public QTreeWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColorProperty)
  Q_PROPERTY(int FrameHotColor READ FrameHotColor WRITE SetFrameHotColor)
  Q_PROPERTY(bool FrameHotTrack READ FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle READ FrameHotStyleProperty WRITE SetFrameHotStyleProperty)
  Q_PROPERTY(int FrameSides READ FrameSidesProperty WRITE SetFrameSidesProperty)
  Q_PROPERTY(int FrameStyle READ FrameStyleProperty WRITE SetFrameStyleProperty)
  Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference READ FramingPreferenceProperty WRITE SetFramingPreferenceProperty)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotificationsProperty)

 public:
  explicit TRzCustomTreeView(QWidget* parent = nullptr);
  ~TRzCustomTreeView() override;

  TTreeNodes& Items() { return FItems; }
  const TTreeNodes& Items() const { return FItems; }
  // The selected node; with RightClickSelect the right-clicked one while a right click is handled, that
  // is while its menu shows and the command chosen in it runs.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* GetNodeAt(int x, int y) const;
  TTreeNode* NodeOf(QTreeWidgetItem* item) const { return static_cast<TTreeNode*>(item); }

  // The class library's tree view properties.
  TCustomImageList* Images() const;
  virtual void SetImages(TCustomImageList* value);
  TCustomImageList* StateImages() const;
  void SetStateImages(TCustomImageList* value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  bool RightClickSelect() const { return FRightClickSelect; }
  void SetRightClickSelect(bool value) { FRightClickSelect = value; }
  int Indent() const { return indentation(); }
  void SetIndent(int value) { setIndentation(value); }
  bool ShowRoot() const { return rootIsDecorated(); }
  void SetShowRoot(bool value) { setRootIsDecorated(value); }
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool value);
  bool IsEditing() const;
  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* menu);
  // The control's font in the class library's terms; Tahoma 8 at creation.
  TCanvasFont CanvasFont() const;

  virtual bool AutoExpand() const { return FAutoExpand; }
  virtual void SetAutoExpand(bool value);
  bool AutoSelect() const { return FAutoSelect; }
  virtual void SetAutoSelect(bool value);

  TColor Color() const { return FFrame.Color(); }
  void SetColor(TColor value);
  // With ParentColor the tree takes its parent's colour and follows its changes; a colour of its own
  // ends it.
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TColor DisabledColor() const { return FFrame.DisabledColor(); }
  virtual void SetDisabledColor(TColor value);
  TColor FocusColor() const { return FFrame.FocusColor(); }
  virtual void SetFocusColor(TColor value);
  TColor FrameColor() const { return FFrame.FrameColor(); }
  virtual void SetFrameColor(TColor value) { FFrame.SetFrameColor(value); }
  TColor FrameHotColor() const { return FFrame.FrameHotColor(); }
  virtual void SetFrameHotColor(TColor value) { FFrame.SetFrameHotColor(value); }
  bool FrameHotTrack() const { return FFrame.FrameHotTrack(); }
  virtual void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const { return FFrame.FrameHotStyle(); }
  virtual void SetFrameHotStyle(TFrameStyle value) { FFrame.SetFrameHotStyle(value); }
  TSides FrameSides() const { return FFrame.FrameSides(); }
  virtual void SetFrameSides(TSides value) { FFrame.SetFrameSides(value); }
  TFrameStyle FrameStyle() const { return FFrame.FrameStyle(); }
  virtual void SetFrameStyle(TFrameStyle value) { FFrame.SetFrameStyle(value); }
  bool FrameVisible() const { return FFrame.FrameVisible(); }
  virtual void SetFrameVisible(bool value) { FFrame.SetFrameVisible(value); }
  TFramingPreference FramingPreference() const { return FFrame.FramingPreference(); }
  virtual void SetFramingPreference(TFramingPreference value) { FFrame.SetFramingPreference(value); }
  TRzFrameController* FrameController() const { return FFrame.FrameController(); }
  virtual void SetFrameController(TRzFrameController* value) { FFrame.SetFrameController(value); }
  TRzFrameControllerNotifications FrameControllerNotifications() const {
    return FFrame.FrameControllerNotifications();
  }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrame.SetFrameControllerNotifications(value);
  }
  int ItemHeight() const { return FItemHeight; }
  virtual void SetItemHeight(int value);
  QChar PathDelimiter() const { return FPathDelimiter; }
  void SetPathDelimiter(QChar value) { FPathDelimiter = value; }
  const TPen& SelectionPen() const { return FSelectionPen; }
  virtual void SetSelectionPen(const TPen& value);
  // The row height in use: ItemHeight, or the platform's default for the font and images.
  int RowHeight() const;

  // Whether the platform's themed border shows instead of the custom frame; themes are off here.
  virtual bool UseThemes() const;

  QString PathFromNode(TTreeNode* node) const;
  TTreeNode* NodeFromPath(QString path) const;
  void SelectByPath(const QString& path);
  void UpdateStateIndexDisplay(TTreeNode* node);
  void InvalidateNode(TTreeNode* node, bool textOnly, bool eraseBackground);
  void FullCollapse();
  void FullExpand();

  void LoadFromFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Default);
  void LoadFromStream(QIODevice& stream, TTextEncoding encoding = TTextEncoding::Default);
  void SaveToFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Default);
  void SaveToStream(QIODevice& stream, TTextEncoding encoding = TTextEncoding::Default);
  virtual void LoadNodesFromStrings(const QStringList& strings);
  virtual void SaveNodesToStrings(QStringList& strings);

  // One scroll step (SB_LINEDOWN, SB_LINEUP, SB_PAGEDOWN, SB_PAGEUP) when there is anything to scroll.
  enum TScrollCode { sbLineUp, sbLineDown, sbPageUp, sbPageDown };
  void ScrollOnce(TScrollCode code);
  // One wheel notch: the wheel-scroll-lines setting in lines, or a page when it is -1.
  void ScrollByWheel(bool down);
  // The wheel-scroll-lines setting, the application's by default.
  static void SetWheelScrollLines(int lines);
  static int WheelScrollLines();

  virtual void ApplyItemHeight();
  virtual void RefreshColors();
  virtual void RefreshFrameState(bool viaMouse, bool inside);
  virtual void RedrawFrame();
  // Streaming done: item height, colours and frame state are applied.
  virtual void Loaded();
  bool Loading = false;

  // The frame as the non-client paint draws it, onto a canvas of the control's size.
  void PaintFrame(TCanvas& canvas);

  TRzTvOnNodeContextMenuEvent OnNodeContextMenu;
  TRzTreeNodeAllowEvent OnExpanding, OnCollapsing;
  TRzTreeNodeEvent OnExpanded, OnCollapsed, OnChange, OnDeletion, OnGetImageIndex, OnGetSelectedIndex;
  TRzTreeNodeEditedEvent OnEdited;

 protected:
  // The class library's hooks around the native notifications; each fires its event.
  virtual bool CanExpand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Expand(TTreeNode* node);
  virtual void Collapse(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  // A node is about to be deleted (children before their parent).
  virtual void Delete(TTreeNode* node);
  // Every node goes at once (Items().Clear()); DeleteAll deletes them.
  virtual void DeleteAllItems(const std::function<void()>& deleteAll) { deleteAll(); }
  virtual void GetImageIndex(TTreeNode* node);
  virtual void GetSelectedIndex(TTreeNode* node);
  // Runs before every paint of the nodes.
  virtual void BeforePaint() {}
  // One line of tree text without its indentation, and the line saved for a node (without it too).
  struct TNodeLine {
    QString Text;
    bool HasIndexes = false;  // the three indexes below were read
    int StateIndex = -1, ImageIndex = -1, SelectedIndex = -1;
  };
  virtual TNodeLine ParseNodeLine(const QString& line) const { return {line}; }
  virtual QString NodeLine(const TTreeNode* node) const { return node->Text(); }
  // The node whose deletion was asked for while it and its subtree are deleted.
  TTreeNode* DeletionRoot() const { return FDeletionRoot; }

  virtual void ShowContextMenuForSelection();
  virtual void ShowNodeContextMenu(TTreeNode* node, const QPoint& pos);
  virtual void DoNodeContextMenu(TTreeNode* node, QPoint& pos, QMenu*& menu);
  void PopupAt(QMenu* menu, const QPoint& clientPos);
  // The platform's begin-right-drag notification: a node was dragged with the right button in a view that
  // drags (dragEnabled). No right click follows it. Left drags come through startDrag.
  virtual void BeginRightDrag(TTreeNode* node) { (void)node; }

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  bool FMenuAlreadyHandled = false;
  TTreeNode* FRClickNode = nullptr;

 private:
  // A right press on a node that may become a right drag; once it has, its release is no right click.
  TTreeNode* FRightPressNode = nullptr;
  QPoint FRightPressPos;
  bool FRightDragged = false;

  friend class TTreeNode;
  friend class TTreeNodes;
  friend class TTreeNodeGuard;
  class Delegate;

  void ApplyColor();
  // The node's row, or the rectangle around its text, in client (viewport) coordinates.
  TRect NodeRect(const TTreeNode* node, bool textOnly) const;
  // Where the node's state image, image and text start within its row.
  struct RowLayout {
    int StateLeft, ImageLeft, TextLeft, TextWidth;
    int StateImage;  // the state image shown, 0 for none
  };
  RowLayout LayoutRow(const TTreeNode* node, int left) const;
  void PaintNode(QPainter* painter, const QRect& cell, TTreeNode* node) const;
  void ShapeChanged();
  void SingleExpand(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void NodeExpanded(QTreeWidgetItem* item);
  void NodeCollapsed(QTreeWidgetItem* item);
  void DeleteNotify(TTreeNode* node);
  bool RightClick(QPoint pos);
  bool AskNodeMenu(TTreeNode* node, QPoint& pos, QMenu*& menu);

  int FrameHotStyleProperty() const { return FFrame.FrameHotStyle(); }
  void SetFrameHotStyleProperty(int v) { SetFrameHotStyle(TFrameStyle(v)); }
  int FrameSidesProperty() const { return FFrame.FrameSides(); }
  void SetFrameSidesProperty(int v) { SetFrameSides(TSides(v)); }
  int FrameStyleProperty() const { return FFrame.FrameStyle(); }
  void SetFrameStyleProperty(int v) { SetFrameStyle(TFrameStyle(v)); }
  int FramingPreferenceProperty() const { return FFrame.FramingPreference(); }
  void SetFramingPreferenceProperty(int v) { SetFramingPreference(TFramingPreference(v)); }
  void SetFrameColorProperty(int v) { SetFrameColor(v); }
  void SetFrameControllerNotificationsProperty(uint v) { FFrame.SetFrameControllerNotifications(uint16_t(v)); }

  TTreeNodes FItems{this};
  TRzFramedState FFrame{this, [this] { RedrawFrame(); }};
  bool FParentColor = false, FAdoptingParentColor = false;
  bool FAutoSelect = false, FAutoExpand = false;
  TPen FSelectionPen{clBtnShadow, 1, psSolid, pmCopy};
  int FItemHeight = 0;
  QChar FPathDelimiter = QLatin1Char('\\');

  QPointer<TCustomImageList> FImages, FStateImages;
  QPointer<QMenu> FPopupMenu;
  bool FReadOnly = false, FHideSelection = true, FRightClickSelect = false, FShowButtons = true,
       FShowLines = true;
  bool FSettingExpansion = false;
  TTreeNode* FDeletionRoot = nullptr;
  int FWheelRemainder = 0;
  std::vector<TTreeNodeGuard*> FNodeGuards;
};

}  // namespace tavrino::rz
