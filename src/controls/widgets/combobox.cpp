#include "controls/widgets/combobox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <utility>

#include "controls/base/beep.h"
#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/base/framedstate.h"
#include "controls/base/glyphs.h"
#include "controls/base/liverollback.h"
#include "controls/base/texthelpers.h"
#include "platform/base/keychar.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"
#include "platform/base/timer.h"

namespace tavrino::rz {
namespace {

// Width of the sunken edge around the box and its button.
constexpr int kEdge = 2;

// The classic geometry of a combo box: a 2-pixel edge, the button at the far side, the field beside it.
class ClassicComboStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* option, SubControl sc,
                       const QWidget* widget) const override {
    if (cc != CC_ComboBox) return QProxyStyle::subControlRect(cc, option, sc, widget);
    const QRect r = option->rect;
    const bool rtl = option->direction == Qt::RightToLeft;
    const QRect button = rtl ? RectLTRB(kEdge, kEdge, kEdge + ScrollBarWidth, r.height() - kEdge)
                             : RectLTRB(r.width() - ScrollBarWidth - kEdge, kEdge, r.width() - kEdge, r.height() - kEdge);
    switch (sc) {
      case SC_ComboBoxArrow: return button;
      case SC_ComboBoxEditField:
        return rtl ? RectLTRB(RectRight(button) + 1, kEdge + 1, r.width() - kEdge - 1, r.height() - kEdge - 1)
                   : RectLTRB(kEdge + 1, kEdge + 1, button.x() - 1, r.height() - kEdge - 1);
      default: return r;
    }
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    switch (hint) {
      case SH_ComboBox_Popup:
      case SH_Menu_FlashTriggeredItem:
      case SH_Menu_FadeOutOnHide:
      case SH_ComboBox_UseNativePopup: return 0;
      case SH_ComboBox_ListMouseTracking: return 1;
      case SH_ComboBox_PopupFrameStyle: return QFrame::Box | QFrame::Plain;
      default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
  }
};

QStyle* ComboStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new ClassicComboStyle;
    style->setParent(qApp);
  }
  return style;
}

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

// Removes the last character, a surrogate pair as a whole.
void RemoveLastChar(QString& s) {
  if (s.size() >= 2 && s.back().isLowSurrogate() && s[s.size() - 2].isHighSurrogate())
    s.chop(2);
  else
    s.chop(1);
}

bool IsOwnerDraw(TComboBoxStyle style) { return style == csOwnerDrawFixed || style == csOwnerDrawVariable; }

}  // namespace

// Draws the list's items through the combo box's owner-draw dispatch.
class ComboItemDelegate : public QAbstractItemDelegate {
 public:
  explicit ComboItemDelegate(TRzCustomComboBox* combo) : QAbstractItemDelegate(combo), FCombo(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TCanvas canvas(painter);
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected | odFocused;
    if (!(option.state & QStyle::State_Enabled)) state |= odDisabled;
    FCombo->DispatchDrawItem(canvas, index.row(), TRect::FromQRect(option.rect), state);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return {FCombo->width(), FCombo->ItemHeightOf(index.row())};
  }

 private:
  TRzCustomComboBox* FCombo;
};

struct TRzCustomComboBox::Private {
  explicit Private(TRzCustomComboBox* combo) : FFrame(combo, [combo] { combo->update(); }) {}
  TComboBoxStyle Style = csDropDown;
  bool FAutoComplete = true;
  bool FAllowEdit = true;
  bool FBeepOnInvalidKey = true;
  bool FFlatButtons = false;
  TColor FFlatButtonColor = clBtnFace;
  TRzFramedState FFrame;
  bool FKeepSearchCase = false;
  QString FSearchString;
  int FDropDownWidth = 0;
  int FKeyCount = 0;
  TTimer FTimer;
  bool FTabOnEnter = false;
  bool FTyping = false;
  bool FEnterPressed = false;
  bool FReadOnly = false;
  bool FSysKeyDown = false;
  bool ParentColor = false;
  bool AutoDropDown = false;
  int MaxLength = 0;
  int ItemHeight = 16;
  bool CommitPending = false;  // the list is closing on a chosen item
  bool Hiding = false;         // inside Qt's hidePopup
  bool KeyPressDone = false;   // the key press event already ran for the key being completed
  // A completion is putting an item's text into the edit: the search string stays what was typed.
  bool Completing = false;

  void PopupClosed(TRzCustomComboBox* combo);
};

TRzCustomComboBox::TRzCustomComboBox(QWidget* parent) : QComboBox(parent), d(std::make_unique<Private>(this)) {
  setStyle(ComboStyle());
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setItemDelegate(new ComboItemDelegate(this));
  view()->installEventFilter(this);
  view()->viewport()->installEventFilter(this);
  if (QWidget* container = view()->parentWidget()) container->installEventFilter(this);
  d->FTimer.SetEnabled(false);
  d->FTimer.SetInterval(IncrementalSearchResetInterval);
  d->FTimer.OnTimer = [this] { SearchTimerFired(); };
  connect(this, &QComboBox::activated, this, [this](int index) { UserSelected(index); });
  ApplyStyle();
}

TRzCustomComboBox::~TRzCustomComboBox() {
  // The entries still listed go with the box; those carrying an object are reported as a deletion reports them.
  if (OnDeleteItem)
    for (int i = count() - 1; i >= 0; --i)
      if (const quintptr obj = Object(i)) OnDeleteItem(this, obj);
}

TComboBoxStyle TRzCustomComboBox::Style() const { return d->Style; }

void TRzCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (d->Style == value) return;
  d->Style = value;
  ApplyStyle();
}

void TRzCustomComboBox::ApplyStyle() {
  const bool editable = d->Style == csDropDown || d->Style == csSimple;
  if (editable && !isEditable()) {
    setEditable(true);
    QLineEdit* edit = lineEdit();
    // Our own completion replaces Qt's; only the user's choices change the selection.
    setCompleter(nullptr);
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
    disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this] { Change(); });
    // Whatever changes the text (a choice, the wheel, the program, an undo, a letter typed with Alt) leaves
    // the search at what the edit shows; a letter that completes nothing then adds to that text instead of
    // bringing back a stale search over it, and Backspace takes from it.
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (!d->Completing) d->FSearchString = Text();
    });
    edit->setReadOnly(d->FReadOnly);
    edit->setMaxLength(d->MaxLength > 0 ? d->MaxLength : 32767);
  } else if (!editable && isEditable()) {
    setEditable(false);
  }
  ApplyPalette();
  updateGeometry();
  update();
}

void TRzCustomComboBox::ApplyPalette() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(d->FFrame.Color()));
  pal.setColor(QPalette::Text, ToQColor(clWindowText));
  pal.setColor(QPalette::Highlight, ToQColor(clHighlight));
  pal.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
  if (QLineEdit* edit = lineEdit()) edit->setPalette(pal);
  view()->setPalette(pal);
}

// Items.

int TRzCustomComboBox::Add(const QString& s) { return AddObject(s, 0); }

int TRzCustomComboBox::AddObject(const QString& s, quintptr object) {
  InsertObject(count(), s, object);
  return count() - 1;
}

void TRzCustomComboBox::Insert(int index, const QString& s) { InsertObject(index, s, 0); }

void TRzCustomComboBox::InsertObject(int index, const QString& s, quintptr object) {
  // Qt selects the first item of an empty list; a new list has no selection here.
  const bool none = currentIndex() < 0;
  insertItem(index, s, object ? QVariant(qulonglong(object)) : QVariant());
  if (none && currentIndex() >= 0) setCurrentIndex(-1);
}

void TRzCustomComboBox::Delete(int index) {
  if (index < 0 || index >= count()) return;
  if (const quintptr obj = Object(index)) {
    // OnDeleteItem may free the box or take items out.
    const QPointer<TRzCustomComboBox> alive(this);
    DeleteItem(obj);
    if (!alive || index >= count()) return;
    setItemData(index, QVariant());
  }
  // Deleting the selected item leaves no item selected, as the system's list does; Qt would select a
  // neighbour the user never chose, without a change event, and show its text in an editable box.
  const bool selected = index == currentIndex();
  const QString text = Text();
  removeItem(index);
  if (selected && currentIndex() >= 0) {
    setCurrentIndex(-1);
    if (QLineEdit* edit = lineEdit()) edit->setText(text);
  }
}

void TRzCustomComboBox::ClearItems() {
  // An editable box that showed one of the items loses that text with it; a text of its own stays.
  const bool selected = currentIndex() >= 0;
  for (int i = count() - 1; i >= 0; --i) Delete(i);
  if (QLineEdit* edit = lineEdit(); edit && selected) edit->clear();
}

void TRzCustomComboBox::Clear() {
  ClearItems();
  if (QLineEdit* edit = lineEdit()) edit->clear();
}

void TRzCustomComboBox::DeleteSelected() { Delete(currentIndex()); }

int TRzCustomComboBox::Count() const { return count(); }

QString TRzCustomComboBox::Item(int index) const { return itemText(index); }

quintptr TRzCustomComboBox::Object(int index) const {
  return static_cast<quintptr>(itemData(index).toULongLong());
}

int TRzCustomComboBox::IndexOf(const QString& s) const {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(s, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TRzCustomComboBox::FindItem(const QString& s) {
  const int i = IndexOf(s);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

bool TRzCustomComboBox::FindClosestItem(const QString& s) {
  const int i = FindItemPrefix(s);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

// An empty prefix finds nothing, so that clearing the text does not select the first item.
int TRzCustomComboBox::FindItemPrefix(const QString& s) const {
  if (s.isEmpty()) return -1;
  for (int i = 0; i < count(); ++i)
    if (itemText(i).startsWith(s, Qt::CaseInsensitive)) return i;
  return -1;
}

void TRzCustomComboBox::DeleteItem(quintptr obj) {
  if (OnDeleteItem) OnDeleteItem(this, obj);
}

QString TRzCustomComboBox::Text() const { return currentText(); }

void TRzCustomComboBox::SetText(const QString& value) {
  if (QLineEdit* edit = lineEdit()) {
    // A text that is not the selected item's leaves no item selected: the item kept selected under
    // another text came back over the next text pasted or dropped into the edit.
    if (currentIndex() >= 0 && itemText(currentIndex()) != value) setCurrentIndex(IndexOf(value));
    edit->setText(value);
    TextChanged();
  } else {
    setCurrentIndex(IndexOf(value));
  }
}

void TRzCustomComboBox::ForceText(const QString& value) {
  if (Text() == value) return;
  const bool autoComplete = d->FAutoComplete;
  d->FAutoComplete = false;
  SetText(value);
  d->FAutoComplete = autoComplete;
}

void TRzCustomComboBox::TextChanged() {
  if (d->FAutoComplete && !d->FTyping && !FDroppedDown && d->Style == csDropDown) {
    if (!d->FEnterPressed)
      d->FSearchString = Text();
    else
      d->FEnterPressed = false;
    const int i = FindItemPrefix(d->FSearchString);
    if (i >= 0) {
      const TLiveRollback<bool> completing(this, d->Completing, true);
      if (currentIndex() == i)
        lineEdit()->setText(itemText(i));
      else
        setCurrentIndex(i);
      const int start = static_cast<int>(d->FSearchString.size());
      lineEdit()->setSelection(start, static_cast<int>(itemText(i).size()) - start);
    }
  }
  d->FTyping = false;
}

int TRzCustomComboBox::DropDownWidth() const { return d->FDropDownWidth; }
void TRzCustomComboBox::SetDropDownWidth(int value) { d->FDropDownWidth = value; }

int TRzCustomComboBox::MaxLength() const { return d->MaxLength; }

void TRzCustomComboBox::SetMaxLength(int value) {
  d->MaxLength = std::max(0, value);
  if (QLineEdit* edit = lineEdit()) edit->setMaxLength(d->MaxLength > 0 ? d->MaxLength : 32767);
}

int TRzCustomComboBox::ItemHeight() const {
  if (IsOwnerDraw(d->Style)) return d->ItemHeight;
  return FontLineHeight(ControlCanvasFont(this)) - 2;
}

void TRzCustomComboBox::SetItemHeight(int value) {
  if (!IsOwnerDraw(d->Style) || value == d->ItemHeight || value <= 0) return;
  d->ItemHeight = value;
  updateGeometry();
  update();
}

int TRzCustomComboBox::ItemHeightOf(int index) {
  switch (d->Style) {
    case csOwnerDrawVariable: {
      int height = d->ItemHeight;
      MeasureItem(index, height);
      return height;
    }
    case csOwnerDrawFixed: return d->ItemHeight;
    default: return ItemHeight();
  }
}

void TRzCustomComboBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

bool TRzCustomComboBox::DroppedDown() const { return FDroppedDown; }

void TRzCustomComboBox::SetDroppedDown(bool value) {
  if (value)
    showPopup();
  else
    hidePopup();
}

QSize TRzCustomComboBox::sizeHint() const {
  const int height = IsOwnerDraw(d->Style) ? d->ItemHeight + 6 : ItemHeight() + 8;
  return {145, height};
}

QSize TRzCustomComboBox::minimumSizeHint() const { return {ScrollBarWidth + 2 * kEdge + 8, sizeHint().height()}; }

// Settings.

#define RZ_FLAG(Name, Field)                                      \
  bool TRzCustomComboBox::Name() const { return d->Field; }       \
  void TRzCustomComboBox::Set##Name(bool value) { d->Field = value; }
RZ_FLAG(AllowEdit, FAllowEdit)
RZ_FLAG(AutoComplete, FAutoComplete)
RZ_FLAG(AutoDropDown, AutoDropDown)
RZ_FLAG(BeepOnInvalidKey, FBeepOnInvalidKey)
RZ_FLAG(KeepSearchCase, FKeepSearchCase)
RZ_FLAG(TabOnEnter, FTabOnEnter)
#undef RZ_FLAG

QString TRzCustomComboBox::SearchString() const { return d->FSearchString; }
// An editable box's search starts again from what it shows: an empty search under a text would throw
// that text away at the next letter that completes nothing.
void TRzCustomComboBox::ClearSearchString() { d->FSearchString = isEditable() ? Text() : QString(); }

TColor TRzCustomComboBox::Color() const { return d->FFrame.Color(); }

// A colour set from outside becomes the normal colour; the focus colour follows it when it was the same.
void TRzCustomComboBox::SetColor(TColor value) {
  if (!d->FFrame.UpdatingColor()) d->ParentColor = false;
  if (!d->FFrame.TakeColor(value)) return;
  ApplyPalette();
  update();
  // A colour set from outside is the normal one: a disabled or focused box keeps showing its state's.
  if (!d->FFrame.UpdatingColor()) UpdateColors();
}

bool TRzCustomComboBox::ParentColor() const { return d->ParentColor; }

void TRzCustomComboBox::SetParentColor(bool value) {
  d->ParentColor = value;
  ParentColorChanged();
}

// The parent's colour becomes the normal one; a disabled, focused or read-only box keeps showing its state's.
void TRzCustomComboBox::ParentColorChanged() {
  if (!d->ParentColor || !parentWidget()) return;
  d->FFrame.SetNormalColor(ParentWindowColor(this, Color()));
  UpdateColors();
}

TColor TRzCustomComboBox::DisabledColor() const { return d->FFrame.DisabledColor(); }
void TRzCustomComboBox::SetDisabledColor(TColor value) {
  d->FFrame.SetDisabledColor(value);
  if (!isEnabled()) UpdateColors();
}
TColor TRzCustomComboBox::FocusColor() const { return d->FFrame.FocusColor(); }
void TRzCustomComboBox::SetFocusColor(TColor value) {
  d->FFrame.SetFocusColor(value);
  if (FIsFocused) UpdateColors();
}
TColor TRzCustomComboBox::ReadOnlyColor() const { return d->FFrame.ReadOnlyColor(); }
void TRzCustomComboBox::SetReadOnlyColor(TColor value) {
  d->FFrame.SetReadOnlyColor(value);
  if (d->FReadOnly) UpdateColors();
}
bool TRzCustomComboBox::ReadOnlyColorOnFocus() const { return d->FFrame.ReadOnlyColorOnFocus(); }
void TRzCustomComboBox::SetReadOnlyColorOnFocus(bool value) {
  d->FFrame.SetReadOnlyColorOnFocus(value);
  UpdateColors();
}
bool TRzCustomComboBox::ReadOnly() const { return d->FReadOnly; }
void TRzCustomComboBox::SetReadOnly(bool value) {
  if (d->FReadOnly == value) return;
  d->FReadOnly = value;
  if (QLineEdit* edit = lineEdit()) edit->setReadOnly(value);
  UpdateColors();
  update();
}

#define RZ_PAINTED(Type, Name, Field)                           \
  Type TRzCustomComboBox::Name() const { return d->Field; }     \
  void TRzCustomComboBox::Set##Name(Type value) {               \
    if (d->Field == value) return;                              \
    d->Field = value;                                           \
    update();                                                   \
  }
RZ_PAINTED(TColor, FlatButtonColor, FFlatButtonColor)
RZ_PAINTED(bool, FlatButtons, FFlatButtons)
#undef RZ_PAINTED

#define RZ_FRAMED(Type, Name)                                                          \
  Type TRzCustomComboBox::Name() const { return d->FFrame.Name(); }                    \
  void TRzCustomComboBox::Set##Name(Type value) { d->FFrame.Set##Name(value); }
RZ_FRAMED(TColor, FrameColor)
RZ_FRAMED(TColor, FrameHotColor)
RZ_FRAMED(TFrameStyle, FrameHotStyle)
RZ_FRAMED(TSides, FrameSides)
RZ_FRAMED(TFrameStyle, FrameStyle)
RZ_FRAMED(bool, FrameVisible)
RZ_FRAMED(TFramingPreference, FramingPreference)
RZ_FRAMED(TRzFrameController*, FrameController)
RZ_FRAMED(TRzFrameControllerNotifications, FrameControllerNotifications)
#undef RZ_FRAMED

bool TRzCustomComboBox::FrameHotTrack() const { return d->FFrame.FrameHotTrack(); }
void TRzCustomComboBox::SetFrameHotTrack(bool value) { d->FFrame.SetFrameHotTrack(value); }

bool TRzCustomComboBox::UseThemes() const { return d->FFrame.UseThemes(); }

void TRzCustomComboBox::Loaded() {
  UpdateColors();
  UpdateFrame(false, false);
}

// States and events.

void TRzCustomComboBox::UpdateColors() {
  d->FFrame.RefreshColors(isEnabled(), FIsFocused, d->FReadOnly, [this](TColor c) { SetColor(c); });
}

void TRzCustomComboBox::UpdateFrame(bool viaMouse, bool value) {
  if (viaMouse)
    FOverControl = value;
  else
    FInControl = value;
  if ((d->FFlatButtons || d->FFrame.FrameHotTrack()) && !FDroppedDown) {
    if (d->FFrame.FrameHotTrack())
      update();
    else
      update(ButtonRect().Inflated(1, 0).ToQRect());
  }
  UpdateColors();
}

bool TRzCustomComboBox::Hot() const { return FInControl || FOverControl; }

void TRzCustomComboBox::InvalidKeyPressed() {
  if (d->FBeepOnInvalidKey) Beep();
}

void TRzCustomComboBox::Click() {
  if (OnClick) OnClick(this);
}

void TRzCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TRzCustomComboBox::Select() {
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TRzCustomComboBox::MatchFound() {
  if (OnMatch) OnMatch(this);
}
void TRzCustomComboBox::NotInList() {
  if (OnNotInList) OnNotInList(this);
}
void TRzCustomComboBox::SelEndCancel() {
  if (OnSelEndCancel) OnSelEndCancel(this);
}
void TRzCustomComboBox::SelEndOk() {
  if (OnSelEndOk) OnSelEndOk(this);
}

void TRzCustomComboBox::UserSelected(int index) {
  if (FKeySelecting) {
    // An arrow key in the closed box chooses as a pick from the list does. The list's current row
    // follows the box, so that the ending step reads the chosen row in both cases.
    view()->setCurrentIndex(model()->index(index, modelColumn()));
    d->FTyping = true;
    SelEndOk();
  }
  if (isEditable()) SetText(itemText(index));
  // A choice ends the search as the navigation keys do: the chosen text stands as typed in an editable
  // box (also where it showed already as a completion), and the next letter in a list starts a new search.
  ClearSearchString();
  const QPointer<TRzCustomComboBox> alive(this);
  Click();
  if (!alive) return;
  Select();
}

void TRzCustomComboBox::DropDown() {
  const QPointer<TRzCustomComboBox> alive(this);
  if (OnDropDown) OnDropDown(this);
  if (!alive) return;  // freed by the handler
  if (d->FDropDownWidth > 0) {
    FActualDropDownWidth = d->FDropDownWidth;
    return;
  }
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, canvas->TextWidth(itemText(i)));
  if (count() > maxVisibleItems()) widest += ScrollBarWidth;
  FActualDropDownWidth = std::max(widest + 8, width());
}

void TRzCustomComboBox::CloseUp() {
  // The handler may free the box.
  const QPointer<TRzCustomComboBox> alive(this);
  if (OnCloseUp) OnCloseUp(this);
  if (alive) update();
}

void TRzCustomComboBox::showPopup() {
  if (d->FReadOnly || FDroppedDown) return;
  d->CommitPending = false;
  const QPointer<TRzCustomComboBox> alive(this);
  DropDown();
  if (!alive) return;
  QComboBox::showPopup();
  FDroppedDown = true;
  // No list to show (an empty one): the drop-down ends at once, as a cancelled one does.
  if (!view()->isVisible()) {
    d->PopupClosed(this);
    return;
  }
  QWidget* popup = view()->window();
  QRect g = popup->geometry();
  const int w = std::max(FActualDropDownWidth, width());
  if (layoutDirection() == Qt::RightToLeft) g.setLeft(g.right() + 1 - w);
  else g.setWidth(w);
  popup->setGeometry(g);
  update();
}

void TRzCustomComboBox::hidePopup() {
  {
    // The list's hiding would end the drop-down inside Qt's own hidePopup, whose code goes on with the box
    // after a handler may have freed it: it ends here, after that.
    const TLiveRollback<bool> hiding(this, d->Hiding, true);
    QComboBox::hidePopup();
  }
  d->PopupClosed(this);
}

// The list closed: through hidePopup, or by the system behind the box's back (the window losing its
// activation closes every popup), which must end the drop-down too, or the box would never open again.
void TRzCustomComboBox::Private::PopupClosed(TRzCustomComboBox* combo) {
  if (!combo->FDroppedDown) return;
  combo->FDroppedDown = false;
  const bool commit = std::exchange(CommitPending, false);
  // Either handler may free the box, and this with it.
  const QPointer<TRzCustomComboBox> alive(combo);
  if (commit) {
    FTyping = true;
    combo->SelEndOk();
  } else {
    combo->SelEndCancel();
  }
  if (alive) combo->CloseUp();
}

// Painting.

TRect TRzCustomComboBox::ButtonRect() const {
  const int b = UseThemes() ? 1 : kEdge;
  if (layoutDirection() == Qt::RightToLeft) return {b, b, b + ScrollBarWidth, height() - b};
  return {width() - ScrollBarWidth - b, b, width() - b, height() - b};
}

void TRzCustomComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  Paint(canvas);
  PaintFrame(canvas);
}

void TRzCustomComboBox::Paint(TCanvas& canvas) {
  const TRect client{0, 0, width(), height()};
  const TRect button = ButtonRect();
  canvas.FillRect(client.ToQRect(), d->FFrame.Color());
  // Without the 3-D look (the library's frame is on) the system draws a single dark line.
  if (d->FFrame.FrameVisible())
    DrawBox(canvas, client, clWindowFrame);
  else
    DrawSystemEdgeBorder(canvas, client, true);
  canvas.Brush.Color = clBtnFace;
  canvas.Brush.Style = bsSolid;
  if (FDroppedDown) {
    canvas.FillRect(DrawBox(canvas, button, clBtnShadow).ToQRect());
    DrawDropDownArrow(canvas, {button.Left + 1, button.Top + 1, button.Right + 1, button.Bottom + 1}, 0, true,
                      isEnabled());
  } else {
    canvas.FillRect(DrawSystemEdgeBorder(canvas, button, false).ToQRect());
    DrawDropDownArrow(canvas, button, 0, false, isEnabled());
  }
  if (!isEditable()) {
    const TRect r = layoutDirection() == Qt::RightToLeft
                        ? TRect{button.Right + 1, kEdge + 1, width() - kEdge - 1, height() - kEdge - 1}
                        : TRect{kEdge + 1, kEdge + 1, button.Left - 1, height() - kEdge - 1};
    TOwnerDrawState state = odComboBoxEdit;
    if (FIsFocused && !FDroppedDown) state |= odSelected | odFocused;
    if (!isEnabled()) state |= odDisabled;
    DispatchDrawItem(canvas, currentIndex(), r, state);
  }
}

void TRzCustomComboBox::PaintFrame(TCanvas& canvas) {
  const TRect client{0, 0, width(), height()};
  const TRect button = ButtonRect();
  const TColor color = d->FFrame.Color();
  if (d->FFrame.FrameVisible() && !UseThemes()) DrawBevelLines(canvas, client, color, color, 2, sdAllSides);

  canvas.Brush.Style = bsSolid;
  if (!d->FFlatButtons || d->FReadOnly) {
    if (d->FReadOnly) canvas.FillRect(button.ToQRect(), color);
  } else if (!Hot()) {
    canvas.Brush.Color = color;
    canvas.FillRect(button.ToQRect());
    DrawDropDownArrow(canvas, button, 0, false, isEnabled());
  } else {
    const TColor face = d->FFlatButtonColor;
    canvas.Brush.Color = face;
    TRect inner;
    if (face == clBtnFace)
      inner = FDroppedDown ? DrawSideLines(canvas, button, clBtnShadow, clBtnHighlight, sdAllSides)
                             : DrawSideLines(canvas, button, clBtnHighlight, clBtnShadow, sdAllSides);
    else
      inner = DrawColorBorder(canvas, button, face, FDroppedDown ? fsStatus : fsPopup);
    canvas.FillRect(inner.ToQRect());
    DrawDropDownArrow(canvas, inner, 0, FDroppedDown, isEnabled());
  }

  if (!d->FFrame.FrameVisible() || UseThemes()) return;
  const bool hot = d->FFrame.FrameHotTrack() && Hot();
  const TFrameStyle style = hot ? d->FFrame.FrameHotStyle() : d->FFrame.FrameStyle();
  const TColor frameColor = hot ? d->FFrame.FrameHotColor() : d->FFrame.FrameColor();
  if (style == fsFlat)
    DrawSideLines(canvas, client, frameColor, frameColor, d->FFrame.FrameSides());
  else if (style == fsFlatBold)
    DrawBevelLines(canvas, client, frameColor, frameColor, 2, d->FFrame.FrameSides());
  else if (color == clWindow)
    DrawStyledBorderSides(canvas, client, style, d->FFrame.FrameSides());
  else
    DrawColorBorderSides(canvas, client, color, style, d->FFrame.FrameSides());
}

void TRzCustomComboBox::DispatchDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  const int saved = canvas.SaveDC();
  canvas.State.Clip = canvas.LogicalToDevice(rect.ToQRect());
  canvas.Font = ControlCanvasFont(this);
  canvas.Brush.Color = d->FFrame.Color();
  canvas.Brush.Style = bsSolid;
  if (index >= 0) {
    if (state & odSelected) {
      canvas.Brush.Color = clHighlight;
      canvas.Font.Color = clHighlightText;
    }
    // lifetime: freeing the box from inside its own paint is the caller's error by Qt's convention
    DrawItem(canvas, index, rect, state);
    if ((state & odSelected) && FShowFocus) DrawFocusBorder(canvas, rect);
  } else if (state & odSelected) {
    DrawFocusBorder(canvas, rect);
  } else {
    canvas.FillRect(rect.ToQRect());
  }
  canvas.RestoreDC(saved);
}

void TRzCustomComboBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  const bool ownerDraw = IsOwnerDraw(d->Style);
  if (ownerDraw && OnDrawItem) {
    OnDrawItem(this, canvas, index, rect, state);
    return;
  }
  canvas.FillRect(rect.ToQRect());
  if (state & odDisabled) canvas.Font.Color = clGrayText;
  const QString text = itemText(index);
  // The owner-draw default writes at the top; the system centres its own items.
  const int top = ownerDraw ? rect.Top : rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
  canvas.TextOut(rect.Left + 2, top, text);
}

// Keyboard.

void TRzCustomComboBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr: QComboBox::keyPressEvent(event); return;
    default: break;
  }
  const QChar ch = KeyTypedChar(event);
  const TLiveRollback<bool> keySelecting(this, FKeySelecting, !FDroppedDown);
  if (isEditable())
    EditKeyPress(event, ch);
  else
    ListKeyPress(event, ch);
}

void TRzCustomComboBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (commit.isEmpty()) {
    QComboBox::inputMethodEvent(event);
    return;
  }
  // What an input method composed (Chinese text) is typed, a character at a time, through the keys'
  // search, completion, AllowEdit and read-only gates; the composition still going on stays the edit's.
  QInputMethodEvent endComposition;
  QComboBox::inputMethodEvent(&endComposition);
  TypeCommittedText(commit, [this](QKeyEvent* key) { keyPressEvent(key); });
  if (!event->preeditString().isEmpty()) {
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QComboBox::inputMethodEvent(&composing);
  }
  event->accept();
}

void TRzCustomComboBox::KeyPress(QChar& key) {
  if (d->FTabOnEnter && key == QChar(13) && !FDroppedDown) {
    key = QChar();
    PostTab();
    return;
  }
  if (d->Style == csDropDown && d->MaxLength > 0 && key.unicode() >= 32 && lineEdit() &&
      Text().size() >= d->MaxLength && !lineEdit()->hasSelectedText()) {
    InvalidKeyPressed();
    key = QChar();
    return;
  }
  const QPointer<TRzCustomComboBox> alive(this);
  if (OnKeyPress) OnKeyPress(this, key);
  // A box freed by the handler has no key left to act on.
  if (!alive) {
    key = QChar();
    return;
  }
  if (d->AutoDropDown && !key.isNull()) {
    if (key == QChar(9)) {
      if (FDroppedDown) hidePopup();
    } else if (key != QChar(8) && key != QChar(27) && !FDroppedDown) {
      showPopup();
    }
  }
}

bool TRzCustomComboBox::TypedWithListOpen(const QKeyEvent& event) const {
  if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr: return false;
    case Qt::Key_Backspace: return true;
    default: break;
  }
  // The edit takes every other key; a drop-down list only its searching letters.
  if (isEditable()) return true;
  return !KeyPrintableText(&event).isEmpty();
}

void TRzCustomComboBox::ListFollowsBox() {
  const int index = currentIndex();
  view()->setCurrentIndex(index >= 0 ? model()->index(index, modelColumn()) : QModelIndex());
}

void TRzCustomComboBox::PostTab() {
  QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void TRzCustomComboBox::BaseKeyPress(QKeyEvent* event) {
  QKeyEvent asTyped = KeyEventAsTyped(*event);
  QComboBox::keyPressEvent(&asTyped);
  event->setAccepted(asTyped.isAccepted());
}

// The key press event, then Qt's own handling of what is left of the key.
void TRzCustomComboBox::PassKey(QKeyEvent* event, QChar ch) {
  QChar key = ch;
  if (!ch.isNull()) {
    const QPointer<TRzCustomComboBox> alive(this);
    KeyPress(key);
    if (!alive || key.isNull()) {
      event->accept();
      return;
    }
  }
  if (key == ch && (ch.isNull() || ch.unicode() >= 32 || isEditable())) {
    BaseKeyPress(event);
    return;
  }
  // A changed key, or a control character that Qt must not take for a searching letter.
  int code = event->key();
  if (key != ch) code = key == QChar(13) ? Qt::Key_Return : key == QChar(8) ? Qt::Key_Backspace : Qt::Key_unknown;
  QKeyEvent changed(event->type(), code, event->modifiers(), key.unicode() >= 32 ? QString(key) : QString());
  QComboBox::keyPressEvent(&changed);
  event->setAccepted(changed.isAccepted());
}

void TRzCustomComboBox::SelectSearchItem(const QString& s, QChar& key) {
  const int i = FindItemPrefix(s);
  if (i < 0) {
    InvalidKeyPressed();
    return;
  }
  setCurrentIndex(i);
  d->FSearchString = s;
  const QPointer<TRzCustomComboBox> alive(this);
  Click();
  if (!alive) return;
  Change();
  if (!alive) return;
  KeyPress(key);
}

void TRzCustomComboBox::SearchTimerFired() {
  if (d->FKeyCount != 0) return;
  d->FTimer.SetEnabled(false);
  d->FSearchString.clear();
}

// The list styles search the items as the user types.
void TRzCustomComboBox::ListKeyPress(QKeyEvent* event, QChar ch) {
  const int key = event->key();
  if (d->FReadOnly) {
    // Dropped; Enter and Escape still reach the form's default and cancel buttons.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
      event->ignore();
    else
      event->accept();
    return;
  }
  if (key == Qt::Key_Escape || IsNavigationKey(key)) d->FSearchString.clear();
  const ushort code = ch.unicode();
  QChar k = ch;
  if (code == 8) {
    QString s = d->FSearchString;
    if (s.isEmpty()) {
      InvalidKeyPressed();
    } else {
      RemoveLastChar(s);
      if (!s.isEmpty()) {
        SelectSearchItem(s, k);
      } else {
        if (count() > 0) setCurrentIndex(0);
        const QPointer<TRzCustomComboBox> alive(this);
        Click();
        if (!alive) return;
        Change();
        if (!alive) return;
        d->FSearchString.clear();
        KeyPress(k);
        if (!alive) return;
      }
    }
    event->accept();
    return;
  }
  if (code >= 32 && code <= 255) {
    d->FKeyCount = 1;
    // The search lapses after the interval also when a handler of the step raised or freed the box.
    const QPointer<TRzCustomComboBox> alive(this);
    const auto rearm = qScopeGuard([&alive] {
      if (!alive) return;
      Private& p = *alive->d;
      p.FTimer.SetEnabled(false);
      p.FTimer.SetInterval(IncrementalSearchResetInterval);
      p.FTimer.SetEnabled(true);
      p.FKeyCount = 0;
    });
    SelectSearchItem(d->FSearchString + ch, k);
    event->accept();
    return;
  }
  // Chinese and other wide characters, control characters and keys without one: Qt's own handling.
  PassKey(event, ch);
}

// The editable style completes what the user types from the items.
void TRzCustomComboBox::EditKeyPress(QKeyEvent* event, QChar ch) {
  Private& p = *d;
  const int key = event->key();
  if (event->modifiers() & Qt::AltModifier) {
    p.FSysKeyDown = true;  // flag: the state of the last key, not of an operation: the next key without Alt clears it
    if (p.FReadOnly && key != Qt::Key_F4) {
      event->accept();
      return;
    }
    BaseKeyPress(event);
    return;
  }
  // The clipboard keys reach the edit's paste and cut, which AllowEdit gates with or without completion.
  if (!p.FAllowEdit && (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))) {
    event->accept();
    return;
  }
  if (!p.FAutoComplete) {
    // Read-only holds without completion too: the paging keys, the arrows and F4 would change or open the list.
    const bool listKey = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
                         key == Qt::Key_Down || key == Qt::Key_F4;
    if (p.FReadOnly && listKey) {
      event->accept();
      return;
    }
    PassKey(event, ch);
    return;
  }
  p.FSysKeyDown = false;
  QLineEdit* edit = lineEdit();
  bool paste = false;
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      p.FTyping = true;
      ClearSearchString();
      if (p.FReadOnly) {
        event->accept();
        return;
      }
      break;
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right: p.FSearchString = Text(); break;
    case Qt::Key_Insert:
      paste = event->modifiers() & Qt::ShiftModifier;
      if (!p.FAllowEdit) {
        event->accept();
        return;
      }
      break;
    case Qt::Key_Delete: {
      // A Delete refused without AllowEdit leaves the text, and so the search, as they are.
      const bool all = edit->selectionStart() == 0 && edit->selectedText().size() == Text().size();
      if (!p.FAllowEdit && !all) {
        event->accept();
        return;
      }
      p.FSearchString = Text();
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int length = std::max(1, static_cast<int>(edit->selectedText().size()));
      p.FSearchString.remove(start, length);
      break;
    }
    case Qt::Key_F4:
      if (p.FReadOnly) {
        event->accept();
        return;
      }
      break;
    default: break;
  }
  if (ch.isNull()) {
    BaseKeyPress(event);
    if (paste && p.FAllowEdit) {
      p.FSearchString = Text();
      QChar none;
      AutoCompleteText(p.FSearchString, none);
    }
    return;
  }

  const ushort code = ch.unicode();
  if (p.FReadOnly) {
    if (p.FTabOnEnter && code == 13 && !FDroppedDown) {
      PostTab();
      event->accept();
    } else if (code == 3) {
      QComboBox::keyPressEvent(event);  // Ctrl+C copies
    } else if (code == 13 || code == 27) {
      event->ignore();
    } else {
      event->accept();
    }
    return;
  }
  switch (code) {
    case 8: BackspaceKeyPress(event, ch); return;
    case 13:
      if (FDroppedDown) SelEndOk();
      p.FEnterPressed = true;
      PassKey(event, ch);
      return;
    case 22:
    case 24:
      if (!p.FAllowEdit) {
        event->accept();
        return;
      }
      PassKey(event, ch);
      p.FSearchString = Text();
      {
        QChar none;
        AutoCompleteText(p.FSearchString, none);
      }
      return;
    case 27:
      ClearSearchString();
      event->ignore();  // the edit drops it; the form's cancel button still sees it
      return;
    default: break;
  }
  if (code < 32) {
    PassKey(event, ch);
    return;
  }
  PrintableKeyPress(event, KeyPrintableText(event));
}

void TRzCustomComboBox::BackspaceKeyPress(QKeyEvent* event, QChar ch) {
  Private& p = *d;
  QLineEdit* edit = lineEdit();
  QChar key = ch;
  QString s = p.FSearchString;
  if (s.isEmpty()) {
    InvalidKeyPressed();
    PassKey(event, ch);
    return;
  }
  const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  // Inside the text only AllowEdit lets Backspace take anything, as it gates Delete there.
  bool refused = false;
  // A mark inside the search text goes, and nothing more: completing what is left would bring back what was
  // taken out when it still begins an item ("Apple" with "ple" marked stayed "Apple").
  bool tookMark = false;
  if (selStart >= s.size()) {
    RemoveLastChar(s);
  } else if (edit->hasSelectedText() && p.FAllowEdit) {
    // The edit's own Backspace takes the mark out below, and nothing more: collapsing the mark first
    // would let it take the character before it too.
    s.remove(selStart, edit->selectedText().size());
    tookMark = true;
  } else if (p.FAllowEdit && selStart > 0) {
    s.remove(selStart - 1, 1);
  } else {
    refused = !p.FAllowEdit;
  }
  const QPointer<TRzCustomComboBox> alive(this);
  Change();
  if (!alive) return;
  if (s.isEmpty()) {
    setCurrentIndex(-1);
    if (p.FKeepSearchCase) edit->clear();
    p.FSearchString.clear();
    Click();
    if (!alive) return;
    Change();
    if (!alive) return;
    KeyPress(key);
    if (!alive) return;
  }
  p.FSearchString = s;
  if (tookMark) {
    // The text the edit's Backspace leaves is not completed on its change either.
    const TLiveRollback<bool> typing(this, p.FTyping, true);
    PassKey(event, ch);
    return;
  }
  if (AutoCompleteText(s, key) || refused) {
    event->accept();
    return;
  }
  PassKey(event, ch);
}

void TRzCustomComboBox::PrintableKeyPress(QKeyEvent* event, const QString& text) {
  Private& p = *d;
  QLineEdit* edit = lineEdit();
  QChar key = text[0];
  const QPointer<TRzCustomComboBox> alive(this);
  KeyPress(key);
  if (!alive || key.isNull()) {
    event->accept();
    return;
  }
  const QString typed = key == text[0] ? text : QString(key);
  if (key.unicode() < 32) {
    QKeyEvent changed(event->type(), key == QChar(13) ? Qt::Key_Return : Qt::Key_unknown, event->modifiers(), typed);
    QComboBox::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
    return;
  }
  const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const QString before = p.FSearchString;
  if (edit->hasSelectedText()) p.FSearchString.remove(selStart, edit->selectedText().size());
  const QString old = p.FSearchString;
  p.FSearchString.insert(std::min(selStart, static_cast<int>(p.FSearchString.size())), typed);
  p.KeyPressDone = true;
  const bool completed = AutoCompleteText(p.FSearchString, key);
  p.KeyPressDone = false;
  if (completed) {
    event->accept();
    return;
  }
  if (p.FAllowEdit) {
    p.FTyping = true;
    SetText(old);
    edit->setCursorPosition(selStart);
    QKeyEvent insert(event->type(), key == text[0] ? event->key() : Qt::Key_unknown, event->modifiers(), typed);
    QComboBox::keyPressEvent(&insert);
    event->setAccepted(insert.isAccepted());
  } else {
    // Refused: the mark stays in the text, so it stays in the search too.
    InvalidKeyPressed();
    p.FSearchString = before;
    event->accept();
  }
}

bool TRzCustomComboBox::AutoCompleteText(const QString& s, QChar& key) {
  QLineEdit* edit = lineEdit();
  if (!edit) return false;
  const int old = currentIndex();
  const int i = FindItemPrefix(s);
  if (i < 0) return false;
  const QString item = itemText(i);
  {
    const TLiveRollback<bool> completing(this, d->Completing, true);
    if (d->FKeepSearchCase) {
      // The typed letters keep their case.
      d->FTyping = true;
      SetText(s + item.mid(s.size()));
    } else {
      setCurrentIndex(-1);
      setCurrentIndex(i);
    }
  }
  // The box freed by a handler has completed nothing more.
  const QPointer<TRzCustomComboBox> alive(this);
  Click();
  if (!alive) return true;
  Change();
  if (!alive) return true;
  if (!d->KeyPressDone) KeyPress(key);
  if (!alive) return true;
  edit->setSelection(static_cast<int>(s.size()), static_cast<int>(item.size() - s.size()));
  if (currentIndex() != old) MatchFound();
  return true;
}

// Mouse, focus and state.

void TRzCustomComboBox::mousePressEvent(QMouseEvent* event) {
  if (d->FReadOnly) {
    event->accept();
    return;
  }
  QComboBox::mousePressEvent(event);
}

void TRzCustomComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (d->FReadOnly) {
    event->accept();
    return;
  }
  QComboBox::mouseDoubleClickEvent(event);
}

// A choice by the wheel ends the search as one by the arrow keys does.
void TRzCustomComboBox::wheelEvent(QWheelEvent* event) {
  event->accept();
  // An open list scrolls itself.
  if (d->FReadOnly || FDroppedDown) return;
  const int delta = event->angleDelta().y();
  const int index = currentIndex();
  if (delta < 0) {
    if (index >= count() - 1) return;
    setCurrentIndex(index + 1);
    ClearSearchString();
    const QPointer<TRzCustomComboBox> alive(this);
    Click();
    if (alive) Change();
  } else if (delta > 0) {
    if (index > 0) {
      setCurrentIndex(index - 1);
      ClearSearchString();
      const QPointer<TRzCustomComboBox> alive(this);
      Click();
      if (alive) Change();
    } else if (count() > 0) {
      setCurrentIndex(0);
      ClearSearchString();
    }
  }
}

// Opening the list and switching windows are no focus changes for the control.
void TRzCustomComboBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (event->reason() == Qt::PopupFocusReason || FIsFocused) return;
  FIsFocused = true;
  UpdateFrame(false, true);
}

void TRzCustomComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;
  ClearSearchString();
  if (event->reason() == Qt::ActiveWindowFocusReason) return;
  FIsFocused = false;
  UpdateFrame(false, false);
  if (d->Style == csDropDown && !Text().isEmpty() && IndexOf(Text()) < 0) NotInList();
}

// The menu key and a right click beside the edit open the edit's menu too, through the same gate.
void TRzCustomComboBox::contextMenuEvent(QContextMenuEvent* event) {
  QLineEdit* edit = lineEdit();
  if (!edit) {
    QComboBox::contextMenuEvent(event);
    return;
  }
  QContextMenuEvent forwarded(event->reason(), edit->mapFromGlobal(event->globalPos()), event->globalPos(),
                              event->modifiers());
  QApplication::sendEvent(edit, &forwarded);
  event->setAccepted(forwarded.isAccepted());
}

void TRzCustomComboBox::enterEvent(QEnterEvent* event) {
  QComboBox::enterEvent(event);
  UpdateFrame(true, true);
}

void TRzCustomComboBox::leaveEvent(QEvent* event) {
  QComboBox::leaveEvent(event);
  UpdateFrame(true, false);
}

void TRzCustomComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateColors();
  if (event->type() == QEvent::FontChange) updateGeometry();
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

bool TRzCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* edit = lineEdit();
  if (edit && watched == edit) {
    if (event->type() == QEvent::MouseButtonPress && d->Style == csDropDown && d->FAutoComplete)
      d->FSearchString = Text();
    // The middle click pastes the X11 selection and a drop inserts its text: both are pastes, so
    // without AllowEdit they do nothing, and with it the new text is completed like a pasted one.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
      QClipboard* clipboard = QGuiApplication::clipboard();
      if (d->FAllowEdit && !d->FReadOnly && clipboard->supportsSelection()) {
        edit->deselect();
        edit->insert(clipboard->text(QClipboard::Selection));
        if (d->FAutoComplete) {
          d->FSearchString = Text();
          QChar none;
          AutoCompleteText(d->FSearchString, none);
        }
      }
      return true;
    }
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) &&
        !d->FAllowEdit) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop && d->FAutoComplete && !d->FReadOnly) {
      auto* drop = static_cast<QDropEvent*>(event);
      // Text dropped from elsewhere is pasted at the drop point and completed like a paste; a move inside
      // the edit stays the edit's own.
      if (drop->source() != edit && drop->mimeData()->hasText()) {
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
        edit->insert(drop->mimeData()->text());
        d->FSearchString = Text();
        QChar none;
        AutoCompleteText(d->FSearchString, none);
        drop->acceptProposedAction();
        return true;
      }
    }
    if (event->type() == QEvent::ContextMenu) {
      // Without AllowEdit the menu only copies; a paste is completed like a typed one.
      // The menu is the edit's child: a box freed while its menu shows takes the menu with it, and
      // nothing of either may be touched once the menu's loop returns.
      const QPointer<TRzCustomComboBox> self(this);
      const QPointer<QMenu> menu(edit->createStandardContextMenu());
      for (QAction* action : menu->actions()) {
        const TEditMenuCommand command = EditMenuCommand(*action);
        if (!d->FAllowEdit && (command == TEditMenuCommand::Cut || command == TEditMenuCommand::Paste ||
                               command == TEditMenuCommand::Delete))
          action->setEnabled(false);
      }
      QAction* chosen = menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      if (!self || !menu) return true;
      const bool pasted = chosen && EditMenuCommand(*chosen) == TEditMenuCommand::Paste;
      delete menu.data();
      if (pasted && d->FAllowEdit && d->FAutoComplete) {
        d->FSearchString = Text();
        QChar none;
        AutoCompleteText(d->FSearchString, none);
      }
      return true;
    }
    return QComboBox::eventFilter(watched, event);
  }
  QAbstractItemView* list = view();
  if (watched == list || watched == list->viewport() || watched == list->parentWidget()) {
    // Tells a choice from a cancel before the list closes.
    switch (event->type()) {
      case QEvent::Hide:
        if (watched == list->parentWidget() && !d->Hiding) d->PopupClosed(this);
        break;
      case QEvent::MouseButtonPress: d->CommitPending = false; break;
      case QEvent::MouseButtonRelease:
        if (watched == list->viewport()) {
          const QModelIndex index = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
          d->CommitPending = index.isValid() && (index.flags() & Qt::ItemIsEnabled);
        } else {
          d->CommitPending = false;
        }
        break;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        d->CommitPending =
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list->currentIndex().isValid();
        // Tab leaves the box with its list open as with it closed: the list closes as it does when the
        // focus goes elsewhere, keeping the chosen item, and the focus moves on.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && event->type() == QEvent::KeyPress && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
          const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
          hidePopup();
          focusNextPrevChild(forward);
          return true;
        }
        if (event->type() != QEvent::KeyPress || watched != list) break;
        // What is typed while the list is open is the box's as with the list closed: the search of a
        // drop-down list, the text and its completion in an editable box. The list keeps its arrows.
        if (TypedWithListOpen(*key)) {
          keyPressEvent(static_cast<QKeyEvent*>(event));
          ListFollowsBox();
          return true;
        }
        if (key->key() == Qt::Key_Escape || IsNavigationKey(key->key())) ClearSearchString();
        // Enter takes what an editable box holds also when its text is no item, as the list has none lit.
        if (isEditable() && !d->CommitPending && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
          d->CommitPending = true;
          hidePopup();
          return true;
        }
        break;
      }
      case QEvent::InputMethod:
        if (watched == list && isEditable()) {
          inputMethodEvent(static_cast<QInputMethodEvent*>(event));
          ListFollowsBox();
          return true;
        }
        break;
      default: break;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

// Item values.

TRzComboBox::TRzComboBox(QWidget* parent) : TRzCustomComboBox(parent) {}
TRzComboBox::~TRzComboBox() = default;

const QStringList& TRzComboBox::Values() const { return FValues; }

void TRzComboBox::SetValues(const QStringList& values) {
  FValues = values;
  ValuesChanged();
}

void TRzComboBox::AddItemValue(const QString& item, const QString& value) {
  Add(item);
  FValues.append(value);
  ValuesChanged();
}

void TRzComboBox::InsertItemValue(int index, const QString& item, const QString& value) {
  Insert(index, item);
  FValues.insert(std::clamp(index, 0, static_cast<int>(FValues.size())), value);
  ValuesChanged();
}

void TRzComboBox::DeleteItemValue(int index) {
  Delete(index);
  if (index >= 0 && index < FValues.size()) FValues.removeAt(index);
  ValuesChanged();
}

void TRzComboBox::ClearItemsValues() {
  ClearItems();
  FValues.clear();
  ValuesChanged();
}

void TRzComboBox::ValuesChanged() {
  if (FForceSetValue) SetValue(GetValue());
}

QString TRzComboBox::GetItemValue(int index) const {
  if (index >= 0 && index < FValues.size() && !FValues[index].isEmpty()) return FValues[index];
  if (index >= 0 && index < Count()) return Item(index);
  return {};
}

QString TRzComboBox::GetValue() const {
  int index;
  if (Style() == csDropDown || Style() == csSimple)
    index = Text().isEmpty() ? -1 : IndexOf(Text());
  else
    index = ItemIndex();
  if (index >= 0 && index < FValues.size() && !FValues[index].isEmpty()) return FValues[index];
  return Text();
}

int TRzComboBox::IndexOfValue(const QString& value) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItemValue(i) == value) return i;
  return -1;
}

// The stored value alone does not decide: a selection changed by the program since the value was set
// is still moved back to the item of the value.
void TRzComboBox::SetValue(const QString& value) {
  if (value == FValue && GetValue() == value && !FForceSetValue) return;
  {
    const TLiveRollback<bool> setting(this, FInSetValue, true);
    SetItemIndex(IndexOfValue(value));
  }
  FValue = value;
}

// The value follows the selected item. While the user edits the text, the item stays selected and its
// value is already the stored one: selecting the item again would put its text back over the edit.
void TRzComboBox::FollowSelection() {
  const int index = ItemIndex();
  if (index < 0) return;
  const QString value = GetItemValue(index);
  if (value == FValue) return;
  if (IndexOfValue(value) == index) {
    FValue = value;
    return;
  }
  SetValue(value);
}

void TRzComboBox::Change() {
  if (FInSetValue || FForceSetValue) return;
  const QPointer<TRzComboBox> alive(this);
  TRzCustomComboBox::Change();
  if (alive) FollowSelection();
}

void TRzComboBox::Click() {
  if (FInSetValue) return;
  const QPointer<TRzComboBox> alive(this);
  TRzCustomComboBox::Click();
  if (alive) FollowSelection();
}

}  // namespace tavrino::rz
