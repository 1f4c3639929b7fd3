#pragma once
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"
#include "controls/base/parentcolor.h"
#include "platform/graphics/canvas.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino::rz {

enum TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

// The framed list box: frame and colour states, incremental search by a typed prefix that a timer
// resets, group header rows flagged by a text prefix, owner drawing with an indent, hints for clipped
// item texts and a horizontal scroll range that follows the widest item. Every row is painted by the
// control itself in the classic look; the items may carry an object (an integer or a pointer).
class TRzCustomListBox : public QListWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)
  Q_PROPERTY(int FrameHotColor READ FrameHotColor WRITE SetFrameHotColor)
  Q_PROPERTY(bool FrameHotTrack READ FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle READ FrameHotStyleProperty WRITE SetFrameHotStyleProperty)
  Q_PROPERTY(int FrameSides READ FrameSidesProperty WRITE SetFrameSidesProperty)
  Q_PROPERTY(int FrameStyle READ FrameStyleProperty WRITE SetFrameStyleProperty)
  Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference READ FramingPreferenceProperty WRITE SetFramingPreferenceProperty)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotifications)

 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TDrawItemEvent =
      std::function<void(QObject* control, TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state)>;
  // The key may be changed, or set to 0 to drop it.
  using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

  explicit TRzCustomListBox(QWidget* parent = nullptr);
  ~TRzCustomListBox() override;

  // Items, each with an optional object (0 for none). A sorted list puts a new item in its place
  // (ignoring case) and answers that index.
  int Count() const { return count(); }
  QString Item(int index) const;
  virtual void SetItem(int index, const QString& s);
  quintptr Object(int index) const;
  void SetObject(int index, quintptr object);
  int Add(const QString& s);
  int AddObject(const QString& s, quintptr object);
  int IndexOf(const QString& s) const;
  void Insert(int index, const QString& s);
  void InsertObject(int index, const QString& s, quintptr object);
  // Keeps a selection: the same index, or the new last one, and runs Click.
  void Delete(int index);
  void Clear();
  void MoveItem(int curIndex, int newIndex);
  QStringList ItemTexts() const;
  // Batches item changes: the extent and automatic tab stops follow at EndUpdate's next change.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  int ItemIndex() const;
  // No OnClick: only the user's choices run it.
  void SetItemIndex(int index);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  int TopIndex() const;
  void SetTopIndex(int index);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TListBoxStyle Style() const { return FStyle; }
  virtual void SetStyle(TListBoxStyle value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  TRect ItemRect(int index) const;
  // The item under a client point: -1 outside the items when Existing, else the row it would have.
  int ItemAtPos(QPoint pos, bool existing) const;

  QString SelectedItem() const;
  bool FindItem(const QString& s);
  void SelectAll();
  void UnselectAll();
  void DeleteSelectedItems();
  QString SearchString() const { return FSearchString; }
  void ClearSearchString() { FSearchString.clear(); }

  // Group headers: items that begin with GroupPrefix.
  int AddGroup(const QString& s);
  QString ItemCaption(int index) const;
  int ItemIndexOfGroup(int groupIndex) const;
  int ItemsInGroup(int groupIndex) const;
  int InsertItemIntoGroup(int groupIndex, int index, const QString& s);
  void AddItemToGroup(int groupIndex, const QString& s);
  virtual bool IsGroupItem(int index) const;
  virtual int ItemGroupIndex(int index) const;
  virtual bool ItemInsideGroup(int index) const { return ItemGroupIndex(index) != -1; }
  virtual int GroupIndexOfItem(int index) const;
  void ItemToGroup(int index);
  void GroupToItem(int index);

  TColor Color() const { return FFrame.Color(); }
  // A colour set from outside ends ParentColor.
  void SetColor(TColor value);
  // The list shows its parent's colour as its normal one and follows the parent's changes.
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
  virtual void SetFrameHotTrack(bool value) { FFrame.SetFrameHotTrack(value); }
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
  virtual bool UseThemes() const;

  bool IncrementalSearch() const { return FIncrementalSearch; }
  void SetIncrementalSearch(bool value) { FIncrementalSearch = value; }
  bool BeepOnInvalidKey() const { return FBeepOnInvalidKey; }
  void SetBeepOnInvalidKey(bool value) { FBeepOnInvalidKey = value; }
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  bool HorzScrollBar() const { return FHorzScrollBar; }
  virtual void SetHorzScrollBar(bool value);
  int HorzExtent() const { return FHorzExtent; }
  int OwnerDrawIndent() const { return FOwnerDrawIndent; }
  virtual void SetOwnerDrawIndent(int value);
  bool ShowItemHints() const { return FShowItemHints; }
  void SetShowItemHints(bool value) { FShowItemHints = value; }
  bool UseGradients() const { return FUseGradients; }
  virtual void SetUseGradients(bool value);
  TColor GroupColor() const { return FGroupColor; }
  virtual void SetGroupColor(TColor value);
  bool GroupColorFromTheme() const { return FGroupColorFromTheme; }
  virtual void SetGroupColorFromTheme(bool value);
  const TCanvasFont& GroupFont() const { return FGroupFont; }
  virtual void SetGroupFont(const TCanvasFont& value);
  QString GroupPrefix() const { return FGroupPrefix; }
  virtual void SetGroupPrefix(const QString& value);
  bool ShowGroups() const { return FShowGroups; }
  virtual void SetShowGroups(bool value);

  // Settings applied after a form set every property up.
  virtual void Loaded();
  // OnClick, as a user's choice runs it.
  virtual void Click();

  // The hint a clipped item at a client point shows: its text (tabs as 8 spaces) and the screen point
  // of the hint's top-left corner. False when the item fits or there is none.
  bool ItemHintAt(QPoint pos, QString& text, QPoint& screenPos) const;

  TNotifyEvent OnClick, OnMatch, OnDeleteItems;
  TDrawItemEvent OnDrawItem;
  TKeyPressEvent OnKeyPress;

  QSize sizeHint() const override;

 protected:
  virtual void UpdateColors();
  virtual void UpdateFrame(bool viaMouse, bool inside);
  virtual void RepaintFrame();
  virtual int GetOwnerDrawIndent() const;
  virtual void AdjustItemHeight();
  virtual QString GetExtentPrefix() const { return {}; }
  virtual void GroupFontUpdated() {}
  virtual int FindItemPrefix(const QString& s) const;
  virtual void DoDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  virtual void DrawGroup(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  virtual void DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  virtual void SetHorzExtent(int value);
  virtual void AdjustHorzExtent();
  // After an item was added, inserted or deleted, or the list emptied (what the window's list
  // messages do), unless the items are being updated.
  virtual void ItemsChanged(bool deleted);
  virtual void FontChanged();
  virtual void MatchFound();
  virtual void DoDeleteItems();
  void InvalidKeyBeep() const;
  bool OwnerDrawStyle() const { return FStyle != lbStandard && FStyle != lbVirtual; }
  // Fills Rect with a group header's background and chooses its text colour into the canvas font.
  void PrepareGroupRow(TCanvas& canvas, const TRect& rect, TOwnerDrawState state);
  // The row painting: header, OnDrawItem or the default, then the focus rectangle.
  void DispatchDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  TCanvasFont ItemFont() const;

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The incremental search above takes the place of the view's own, which stays for a list without it.
  void keyboardSearch(const QString& search) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;


 private:
  friend class ListItemDelegate;
  void CharPressed(const QString& typed);
  bool SearchStep(const QString& s, QChar key);
  void SearchTimerFired();
  void UpdateItemHint(QPoint pos);
  void HideItemHint();
  // The size of the hint window for Text: one line, limited to the screen's width.
  QSize HintSize(const QString& text) const;
  void KeyPressed(QChar& key);
  void ApplySelectionMode();
  void RowsChanged();
  int SortedIndexOf(const QString& s) const;

  int FrameHotStyleProperty() const { return FFrame.FrameHotStyle(); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  int FrameSidesProperty() const { return FFrame.FrameSides(); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  int FrameStyleProperty() const { return FFrame.FrameStyle(); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  int FramingPreferenceProperty() const { return FFrame.FramingPreference(); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  TRzFramedState FFrame{this, [this] { RepaintFrame(); }};
  bool FParentColor = false;
  bool FIncrementalSearch = true;
  bool FBeepOnInvalidKey = true;
  int FHorzExtent = 0;
  bool FHorzScrollBar = false;
  QString FSearchString;
  struct SearchTimer;
  std::unique_ptr<SearchTimer> FTimer;
  int FKeyCount = 0;
  bool FTabOnEnter = false;
  int FOwnerDrawIndent = 0;
  bool FShowItemHints = true;
  QPointer<QLabel> FHintWnd;
  bool FUseGradients = true;
  TColor FGroupColor = clInactiveCaptionText;
  bool FGroupColorFromTheme = true;
  TCanvasFont FGroupFont;
  bool FGroupFontChanged = false;
  QString FGroupPrefix = QStringLiteral("//");
  bool FShowGroups = false;

  TListBoxStyle FStyle = lbStandard;
  int FItemHeight = 13;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  int FUpdateCount = 0;
  bool FUserSelecting = false;
};

class TRzListBox : public TRzCustomListBox {
  Q_OBJECT
 public:
  using TRzCustomListBox::TRzCustomListBox;
};

}  // namespace tavrino::rz
