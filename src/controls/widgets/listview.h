#pragma once
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <map>
#include <tuple>

#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"
#include "controls/base/imagelist.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QListView;
class QLabel;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TRzCustomListView;

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TRzLVSortDirection { sdAscending, sdDescending };
enum TRzLVHeaderSortDisplayMode { hsdmNone, hsdmLeftAlign, hsdmRightOfText, hsdmRightAlign };

// One row of the list: the caption in column 0, subitem k in column k + 1.
class TListItem : public QTreeWidgetItem {
 public:
  TListItem() : QTreeWidgetItem(UserType) {}
  QString Caption() const { return text(0); }
  void SetCaption(const QString& value) { setText(0, value); }
  // Subitem k, or an empty text when the item has fewer subitems.
  QString SubItem(int k) const { return k + 1 < columnCount() ? text(k + 1) : QString(); }
  int SubItemCount() const { return std::max(columnCount() - 1, 0); }
  void AddSubItem(const QString& value) { setText(columnCount() < 1 ? 1 : columnCount(), value); }
  bool Checked() const { return checkState(0) == Qt::Checked; }
  void SetChecked(bool value) { setCheckState(0, value ? Qt::Checked : Qt::Unchecked); }
  bool Selected() const { return isSelected(); }
  void SetSelected(bool value) { setSelected(value); }
  void* Data = nullptr;
  // The image of the list's image lists (-1 none), an overlay slot (-1 none), and the dimmed look of a
  // cut item.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int value);
  bool Cut() const { return FCut; }
  void SetCut(bool value);

  // Check-state changes pass the list's veto first, whoever makes them.
  void setData(int column, int role, const QVariant& value) override;
  QVariant data(int column, int role) const override;

 protected:
  // The image drawn for the item; descendants may find it only when it is first shown.
  virtual int DisplayImageIndex() const { return FImageIndex; }

 private:
  int FImageIndex = -1, FOverlayIndex = -1;
  bool FCut = false;
};

using TRzLVCheckStateChanging =
    std::function<void(QObject* sender, TListItem* item, bool toBeChecked, bool& allowChange)>;
using TLVNotifyEvent = std::function<void(QObject* sender, TListItem* item)>;
using TRzLVOnItemContextMenuEvent =
    std::function<void(QObject* sender, TListItem* item, QPoint& pos, QMenu*& menu)>;
using TRzLVDrawHeaderEvent = std::function<void(QObject* sender, TCanvas& canvas, int index, QRect rect)>;
using TLVColumnClickEvent = std::function<void(QObject* sender, int column)>;
using TLVInfoTipEvent = std::function<void(QObject* sender, TListItem* item, QString& infoTip)>;

// Sort-arrow geometry inside a header section; rectangles are Windows-style (right and bottom
// exclusive).
struct THeaderArrow {
  // The arrow's square for a text rectangle: side (top + bottom) / 2 - 1, at the rectangle's left.
  static TRect Rect(const TRect& x);
  // The square moved so its right edge lies 5 px inside the text rectangle's right.
  static TRect AtRight(TRect a, const TRect& t);
  // The triangle's three points: the apex first, then the base from left to right.
  static std::array<QPoint, 3> Triangle(const TRect& a, TRzLVSortDirection direction);
};

// The header of the report view: every section is drawn by the list view.
class TRzListViewHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TRzListViewHeader(TRzCustomListView* list);
  int OverSection() const { return FOverSection; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TRzCustomListView* FList;
  int FOverSection = -1;
  bool FSectionDown = false;
  bool FTracking = false;
};

// The platform list view in report view (a caption column and subitem columns) with a last column
// stretched to the free width, click-to-sort with a sort arrow in an owner-drawn, hot-tracked header,
// a veto before an item's check box changes, a per-item context menu and caption editing held to the
// label in row-select view; its frame and its normal, focused and disabled colours are those of the
// framed tree view, and a frame controller can set them.
class TRzCustomListView : public QTreeWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColorProperty)
  Q_PROPERTY(int FrameHotColor READ FrameHotColor WRITE SetFrameHotColorProperty)
  Q_PROPERTY(bool FrameHotTrack READ FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle READ FrameHotStyleProperty WRITE SetFrameHotStyleProperty)
  Q_PROPERTY(int FrameSides READ FrameSidesProperty WRITE SetFrameSidesProperty)
  Q_PROPERTY(int FrameStyle READ FrameStyleProperty WRITE SetFrameStyleProperty)
  Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference READ FramingPreferenceProperty WRITE SetFramingPreferenceProperty)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotificationsProperty)

 public:
  explicit TRzCustomListView(QWidget* parent = nullptr);
  ~TRzCustomListView() override;

  // Items.
  TListItem* AddItem(const QString& caption, const QStringList& subItems = {});
  int Count() const { return topLevelItemCount(); }
  TListItem* Item(int i) const { return static_cast<TListItem*>(topLevelItem(i)); }
  TListItem* ItemFocused() const { return static_cast<TListItem*>(currentItem()); }
  TListItem* Selected() const;
  int SelCount() const { return int(selectedItems().size()); }
  // The item at a point of the client area, in whichever view shows the items.
  TListItem* GetItemAt(int x, int y) const;
  // An item's bounds in client coordinates.
  QRect ItemRect(TListItem* item) const;
  void Clear() { clear(); }
  // Sorts with a three-way comparison; equal items keep their order.
  void CustomSort(const std::function<int(TListItem*, TListItem*)>& compare);

  // Columns.
  int AddColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const { return columnCount(); }
  int ColumnWidth(int c) const { return header()->sectionSize(c); }
  void SetColumnWidth(int c, int width) { header()->resizeSection(c, width); }
  QString ColumnCaption(int c) const { return headerItem()->text(c); }
  Qt::Alignment ColumnAlignment(int c) const;
  // The column's image in the small image list, drawn before its caption; -1 for none.
  int ColumnImageIndex(int c) const;
  void SetColumnImageIndex(int c, int index);

  // Report view shows the columns under the header; the icon, small-icon and list views show the
  // captions with their images in a flowing grid.
  TViewStyle ViewStyle() const { return FViewStyle; }
  virtual void SetViewStyle(TViewStyle value);
  // Images of the small-icon, list and report views and of the icon view; the lists are not owned.
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* value);
  // The grid of the icon, small-icon and list views; none in report view.
  QListView* IconView() const { return FViewStyle == vsReport ? nullptr : FIconView; }

  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool value) { FRowSelect = value; }
  bool EditOnRowClick() const { return FEditOnRowClick; }
  void SetEditOnRowClick(bool value) { FEditOnRowClick = value; }
  bool AlphaSortAll() const { return FAlphaSortAll; }
  void SetAlphaSortAll(bool value) { FAlphaSortAll = value; }
  bool FillLastColumn() const { return FFillLastColumn; }
  virtual void SetFillLastColumn(bool value);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

  int HeaderSortColumn() const { return FHeaderSortColumn; }
  void SetHeaderSortColumn(int value);
  TRzLVSortDirection HeaderSortDirection() const { return FHeaderSortDirection; }
  void SetHeaderSortDirection(TRzLVSortDirection value);
  TRzLVHeaderSortDisplayMode HeaderSortDisplayMode() const { return FHeaderSortDisplayMode; }
  void SetHeaderSortDisplayMode(TRzLVHeaderSortDisplayMode value);
  bool HeaderDefaultDrawing() const { return FHeaderDefaultDrawing; }
  void SetHeaderDefaultDrawing(bool value);
  TRzListViewHeader* Header() const { return FHeader; }

  // Colours and frame.
  TColor Color() const { return FFrame.Color(); }
  void SetColor(TColor value);
  // The parent's colour, taken again whenever the parent's colour changes.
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
  // Whether the platform's themed border shows instead of the custom frame; themes are off here.
  virtual bool UseThemes() const;
  virtual void RefreshColors();
  virtual void RefreshFrameState(bool viaMouse, bool inside);
  virtual void RedrawFrame();
  // The frame as the non-client paint draws it, onto a canvas of the control's size.
  void PaintFrame(TCanvas& canvas);

  // Stretches the last column over what the others leave of the client width.
  virtual void AdjustLastColumn();
  // Sorts by a column in a direction as a column click would.
  virtual void SortByColumn(int index, TRzLVSortDirection direction);
  void SetTopIndex(int index);
  bool EditItemCaption(TListItem* item);
  bool IsEditing() const;
  bool EditSelectedCaption() { return EditItemCaption(Selected()); }
  // Streaming done.
  virtual void Loaded();

  // Ascending comparison of two items by a column: case ignored, empty texts last.
  static int CompareItemTexts(const TListItem* a, const TListItem* b, int column);

  // Draws one header section onto a canvas; the header's paint calls this.
  void DrawHeaderSection(TCanvas& canvas, int index, QRect r);

  TRzLVCheckStateChanging OnCheckStateChanging;
  TLVNotifyEvent OnCheckStateChange;
  TRzLVOnItemContextMenuEvent OnItemContextMenu;
  TRzLVDrawHeaderEvent OnDrawHeader;
  TLVColumnClickEvent OnColumnClick;
  // While assigned, the item under the mouse shows its caption (or what the handler makes of it) in a
  // hint window of the list's own.
  TLVInfoTipEvent OnInfoTip;
  QLabel* InfoTipWindow() const { return FHintWnd; }
  // The context-popup hook of the default popup, at Pos (client coordinates); Handled stops the popup.
  std::function<void(QObject* sender, QPoint pos, bool& handled)> OnContextPopup;
  // The can-edit hook: may refuse an in-place caption edit.
  std::function<void(QObject* sender, TListItem* item, bool& allowEdit)> OnEditing;

 protected:
  friend class TListItem;
  friend class TRzListViewHeader;
  virtual void DoDrawHeader(TCanvas& canvas, int index, QRect r);
  virtual void DoCheckStateChange(TListItem* item);
  virtual bool DoCheckStateChanging(TListItem* item, bool toBeChecked);
  virtual void ShowContextMenu(QPoint pos, bool rightClickOnItem);
  virtual void ShowItemContextMenu(QPoint pos);
  void ShowListMenu(QPoint pos);
  void PopupMenuAt(QMenu* menu, QPoint pos);
  virtual void DoItemContextMenu(TListItem* item, QPoint& pos, QMenu*& menu);
  virtual void ColumnClick(int column);
  // A double click on an item of the icon, small-icon or list view, with any button, as the rows
  // report theirs; IconViewDblClickButton says which.
  virtual void IconViewDblClick(TListItem* item);
  Qt::MouseButton IconViewDblClickButton() const;
  // After the grid of the icon, small-icon and list views painted its items, on its viewport.
  virtual void GridPainted(QPainter& painter) { (void)painter; }
  // Call after changing the list's drag or drop acceptance: the grid of the other views follows it.
  void ShareDragDropWithGrid();
  void DrawHeaderDefault(TCanvas& canvas, int index, QRect r);
  // Draws the arrow when the section is the sort column and wide enough; true when drawn.
  bool DrawSortArrow(TCanvas& canvas, int index, const TRect& a);

  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  bool event(QEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void updateGeometries() override;

  bool FMenuAlreadyHandled = false;
  bool FDragStarted = false;
  bool FLoading = false;

 private:
  void CheckChanged(TListItem* item);
  QIcon ItemIcon(int image, int overlay, bool cut) const;
  void PlaceIconView();
  void MouseDown(QMouseEvent* event, TListItem* hit);
  void WheelScroll(QWheelEvent* event);
  void WheelNotch(bool down);
  void InfoTip(QPoint pos);
  void HideInfoTip();
  void WatchParent();
  // Gives the rows and the space below them the control's Color.
  void ApplyColor();
  void SetFrameColorProperty(int v) { SetFrameColor(v); }
  void SetFrameHotColorProperty(int v) { SetFrameHotColor(v); }
  int FrameHotStyleProperty() const { return FFrame.FrameHotStyle(); }
  void SetFrameHotStyleProperty(int v) { SetFrameHotStyle(TFrameStyle(v)); }
  int FrameSidesProperty() const { return FFrame.FrameSides(); }
  void SetFrameSidesProperty(int v) { SetFrameSides(TSides(v)); }
  int FrameStyleProperty() const { return FFrame.FrameStyle(); }
  void SetFrameStyleProperty(int v) { SetFrameStyle(TFrameStyle(v)); }
  int FramingPreferenceProperty() const { return FFrame.FramingPreference(); }
  void SetFramingPreferenceProperty(int v) { SetFramingPreference(TFramingPreference(v)); }
  void SetFrameControllerNotificationsProperty(uint v) { FFrame.SetFrameControllerNotifications(uint16_t(v)); }

  TRzFramedState FFrame{this, [this] { RedrawFrame(); }};

  TRzListViewHeader* FHeader;
  bool FAlphaSortAll = false;
  int FLastIndex = -1;
  bool FFillLastColumn = true;
  bool FEditOnRowClick = false;
  bool FEditingCaption = false;
  bool FCheckboxes = false;
  bool FRowSelect = false;
  int FHeaderSortColumn = -1;
  TRzLVSortDirection FHeaderSortDirection = sdAscending;
  TRzLVHeaderSortDisplayMode FHeaderSortDisplayMode = hsdmRightOfText;
  bool FHeaderDefaultDrawing = true;
  bool FRightClicked = false;
  QPointer<QMenu> FPopupMenu;
  TViewStyle FViewStyle = vsReport;
  QListView* FIconView = nullptr;
  QAbstractItemDelegate* FGridDelegate = nullptr;
  QPointer<TCustomImageList> FSmallImages, FLargeImages;
  QMetaObject::Connection FSmallImagesLink, FLargeImagesLink;
  mutable std::map<std::tuple<int, int, bool>, QIcon> FIconCache;
  QLabel* FHintWnd = nullptr;
  bool FParentColor = false, FAdoptingParentColor = false;
  QPointer<QWidget> FWatchedParent;
  int FWheelRemainder = 0;
};

}  // namespace tavrino::rz
