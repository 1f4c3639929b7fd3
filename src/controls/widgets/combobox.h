#pragma once
#include <QComboBox>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The framed combo box: the library's frame and colour states around Qt's combo box, flat drop-down
// buttons, a read-only mode, tab-on-Enter, a drop-down list as wide as its widest item, keyboard
// search in the list styles and auto-completion in the editable one. It paints the classic look
// itself. Items may carry an object (an integer or a pointer) that OnDeleteItem is told of.
class TRzCustomComboBox : public QComboBox, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int ReadOnlyColor READ ReadOnlyColor WRITE SetReadOnlyColor)
  Q_PROPERTY(bool ReadOnlyColorOnFocus READ ReadOnlyColorOnFocus WRITE SetReadOnlyColorOnFocus)
  Q_PROPERTY(int FlatButtonColor READ FlatButtonColor WRITE SetFlatButtonColor)
  Q_PROPERTY(bool FlatButtons READ FlatButtons WRITE SetFlatButtons)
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
  // Draws item Index (-1 for none) into Rect; odComboBoxEdit in State tells the closed box's own field.
  using TDrawItemEvent =
      std::function<void(QObject* control, TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state)>;
  using TMeasureItemEvent = std::function<void(QObject* control, int index, int& height)>;
  // The key may be changed, or set to 0 to drop it.
  using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;
  using TDeleteComboItemEvent = std::function<void(QObject* sender, quintptr obj)>;

  explicit TRzCustomComboBox(QWidget* parent = nullptr);
  ~TRzCustomComboBox() override;

  TComboBoxStyle Style() const;
  virtual void SetStyle(TComboBoxStyle value);

  // Items, each with an optional object (0 for none).
  int Add(const QString& s);
  int AddObject(const QString& s, quintptr object);
  void Insert(int index, const QString& s);
  void InsertObject(int index, const QString& s, quintptr object);
  // Removing an item that carries an object tells OnDeleteItem first.
  void Delete(int index);
  virtual void ClearItems();
  // Items and text.
  void Clear();
  void DeleteSelected();
  int Count() const;
  QString Item(int index) const;
  quintptr Object(int index) const;
  // The item whose text equals S ignoring case, or -1.
  virtual int IndexOf(const QString& s) const;
  // Selects the item whose text equals S; False and no change when there is none.
  bool FindItem(const QString& s);
  // Selects the first item beginning with S.
  bool FindClosestItem(const QString& s);

  int ItemIndex() const { return currentIndex(); }
  // No events: only the user's choices run OnClick and OnChange.
  void SetItemIndex(int index) { setCurrentIndex(index); }
  QString Text() const;
  // An editable box completes a text that begins an item (see AutoComplete).
  void SetText(const QString& value);
  // Sets the text without completing it.
  virtual void ForceText(const QString& value);

  int DropDownCount() const { return maxVisibleItems(); }
  void SetDropDownCount(int value) { setMaxVisibleItems(value); }
  int DropDownWidth() const;
  void SetDropDownWidth(int value);
  // The width the list took when it last dropped down.
  int ActualDropDownWidth() const { return FActualDropDownWidth; }
  int MaxLength() const;
  void SetMaxLength(int value);
  // The owner-draw item height; the other styles take their font's.
  int ItemHeight() const;
  virtual void SetItemHeight(int value);
  bool DroppedDown() const;
  void SetDroppedDown(bool value);

  bool AllowEdit() const;
  void SetAllowEdit(bool value);
  bool AutoComplete() const;
  void SetAutoComplete(bool value);
  bool AutoDropDown() const;
  void SetAutoDropDown(bool value);
  bool BeepOnInvalidKey() const;
  void SetBeepOnInvalidKey(bool value);
  bool KeepSearchCase() const;
  void SetKeepSearchCase(bool value);
  bool TabOnEnter() const;
  void SetTabOnEnter(bool value);
  QString SearchString() const;
  void ClearSearchString();

  TColor Color() const;
  // A colour set from outside ends ParentColor.
  void SetColor(TColor value);
  // The box shows its parent's colour as its normal one and follows the parent's changes.
  bool ParentColor() const;
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TColor DisabledColor() const;
  virtual void SetDisabledColor(TColor value);
  TColor FocusColor() const;
  virtual void SetFocusColor(TColor value);
  TColor ReadOnlyColor() const;
  virtual void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const;
  void SetReadOnlyColorOnFocus(bool value);
  bool ReadOnly() const;
  virtual void SetReadOnly(bool value);
  TColor FlatButtonColor() const;
  virtual void SetFlatButtonColor(TColor value);
  bool FlatButtons() const;
  virtual void SetFlatButtons(bool value);
  TColor FrameColor() const;
  virtual void SetFrameColor(TColor value);
  TColor FrameHotColor() const;
  virtual void SetFrameHotColor(TColor value);
  bool FrameHotTrack() const;
  virtual void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const;
  virtual void SetFrameHotStyle(TFrameStyle value);
  TSides FrameSides() const;
  virtual void SetFrameSides(TSides value);
  TFrameStyle FrameStyle() const;
  virtual void SetFrameStyle(TFrameStyle value);
  bool FrameVisible() const;
  virtual void SetFrameVisible(bool value);
  TFramingPreference FramingPreference() const;
  virtual void SetFramingPreference(TFramingPreference value);
  TRzFrameController* FrameController() const;
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const;
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value);

  // Visual themes are never active here, so this is False and the own frame is always drawn.
  virtual bool UseThemes() const;
  bool Focused() const { return FIsFocused; }
  // Settings applied after a form set every property up.
  virtual void Loaded();

  // Run the events as a user action does.
  virtual void Click();
  virtual void Change();

  TNotifyEvent OnChange, OnClick, OnCloseUp, OnDropDown, OnSelect, OnMatch, OnNotInList, OnSelEndCancel, OnSelEndOk;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TKeyPressEvent OnKeyPress;
  TDeleteComboItemEvent OnDeleteItem;

  void showPopup() override;
  void hidePopup() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  virtual void UpdateColors();
  virtual void UpdateFrame(bool viaMouse, bool value);
  virtual void InvalidKeyPressed();
  virtual void SelectSearchItem(const QString& s, QChar& key);
  virtual bool AutoCompleteText(const QString& s, QChar& key);
  virtual int FindItemPrefix(const QString& s) const;
  virtual void DeleteItem(quintptr obj);
  // The item painting of the owner-draw styles: OnDrawItem, or the item's text.
  virtual void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  virtual void KeyPress(QChar& key);
  virtual void MatchFound();
  virtual void NotInList();
  virtual void SelEndCancel();
  virtual void SelEndOk();
  virtual void DropDown();
  virtual void CloseUp();
  // A user's choice in the list: the text follows, then OnClick and OnSelect (or OnChange).
  virtual void Select();
  // What follows a change of the text through Text: an editable box completes it.
  virtual void TextChanged();

  // The classic combo box, then the library's ring, button and frame over it.
  virtual void Paint(TCanvas& canvas);
  virtual void PaintFrame(TCanvas& canvas);

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Shared with descendants, as the class library's protected fields.
  bool FShowFocus = true;
  bool FInControl = false;   // focused
  bool FOverControl = false;  // under the mouse
  bool FIsFocused = false;
  bool FDroppedDown = false;
  int FActualDropDownWidth = 0;

 private:
  friend class ComboItemDelegate;
  void ApplyStyle();
  void ApplyPalette();
  bool Hot() const;
  TRect ButtonRect() const;
  int ItemHeightOf(int index);
  void DispatchDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
  void ListKeyPress(QKeyEvent* event, QChar ch);
  void EditKeyPress(QKeyEvent* event, QChar ch);
  void PrintableKeyPress(QKeyEvent* event, const QString& text);
  void BackspaceKeyPress(QKeyEvent* event, QChar ch);
  void PassKey(QKeyEvent* event, QChar ch);
  // Qt's own handling of the key as typed: no text for a key that typed nothing (Alt+a, Ctrl+Alt+q).
  void BaseKeyPress(QKeyEvent* event);
  void SearchTimerFired();
  void UserSelected(int index);
  void PostTab();
  // A key pressed in the open list that belongs to the box rather than to the list.
  bool TypedWithListOpen(const QKeyEvent& event) const;
  // The list's lit row shows the box's item.
  void ListFollowsBox();
  // A key is being handled while the list is closed: a selection it makes ends there, as a pick does.
  bool FKeySelecting = false;

  int FrameHotStyleProperty() const { return FrameHotStyle(); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  int FrameSidesProperty() const { return FrameSides(); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  int FrameStyleProperty() const { return FrameStyle(); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  int FramingPreferenceProperty() const { return FramingPreference(); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  struct Private;
  std::unique_ptr<Private> d;
};

// The framed combo box with a parallel list of values: Value reports the selected item's value (its
// text when the value is empty) and selects the item of a value.
class TRzComboBox : public TRzCustomComboBox {
  Q_OBJECT
 public:
  explicit TRzComboBox(QWidget* parent = nullptr);
  ~TRzComboBox() override;

  const QStringList& Values() const;
  virtual void SetValues(const QStringList& values);
  QString Value() const { return GetValue(); }

  // The same operation on the items and the values, items first.
  void AddItemValue(const QString& item, const QString& value);
  void InsertItemValue(int index, const QString& item, const QString& value);
  void DeleteItemValue(int index);
  void ClearItemsValues();

  virtual QString GetItemValue(int index) const;
  virtual QString GetValue() const;
  virtual void SetValue(const QString& value);

  void Change() override;
  void Click() override;

 protected:
  void ValuesChanged();

 private:
  // The first item whose value is Value, or -1.
  int IndexOfValue(const QString& value) const;
  void FollowSelection();

  QString FValue;
  QStringList FValues;
  bool FInSetValue = false;
  bool FForceSetValue = false;
};

}  // namespace tavrino::rz
