#include "richtext/viewer/rvpopup.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include "richtext/base/rvbitmap.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

// The key code of a character key on the US layout, from the character typed with or without Shift: the
// keyboard reports the character ("!" for Shift+1), a shortcut stores the key.
int KeyOfCharacter(int key) {
  static constexpr struct {
    char plain, shifted;
    uint8_t vk;
  } keys[] = {
      {'1', '!', 0x31}, {'2', '@', 0x32}, {'3', '#', 0x33}, {'4', '$', 0x34}, {'5', '%', 0x35},
      {'6', '^', 0x36}, {'7', '&', 0x37}, {'8', '*', 0x38}, {'9', '(', 0x39}, {'0', ')', 0x30},
      {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE},
      {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD},
      {'\'', '"', 0xDE},
  };
  for (const auto& k : keys)
    if (key == k.plain || key == k.shifted) return k.vk;
  return 0;
}

// The keypad's own codes: its digits and operators are other keys than the main block's.
int KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    default: return 0;
  }
}

int MainKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // the letters share their codes
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  if (key > 0x20 && key < 0x7F) return KeyOfCharacter(key);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

}  // namespace

TShortCut ShortCutOfQtKey(int key, Qt::KeyboardModifiers shift) {
  int vk = (shift & Qt::KeypadModifier) ? KeypadKey(key) : 0;
  if (vk == 0) vk = MainKey(key);
  if (vk == 0) return 0;
  TShortCut result = TShortCut(vk);
  if (shift & Qt::ShiftModifier) result |= scShift;
  if (shift & Qt::ControlModifier) result |= scCtrl;
  if (shift & Qt::AltModifier) result |= scAlt;
  return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

TRVSmartPopupProperties::~TRVSmartPopupProperties() {
  // A button still showing these settings must not paint or click with them after this.
  if (FButton) FButton->FSmartPopupProperties = nullptr;
  if (FImageList) FImageList->RemoveFreeNotification(this);
}

void TRVSmartPopupProperties::Assign(const TRVSmartPopupProperties& source) {
  if (&source == this) return;
  SetImageList(source.FImageList);
  FImageIndex = source.FImageIndex;
  FColor = source.FColor;
  FHoverColor = source.FHoverColor;
  FLineColor = source.FLineColor;
  FHoverLineColor = source.FHoverLineColor;
  FShortCut = source.FShortCut;
  FButtonType = source.FButtonType;
  FHint = source.FHint;
  FMenu = source.FMenu;
  FPosition = source.FPosition;
}

QMenu* TRVSmartPopupProperties::Menu() const { return FMenu; }

void TRVSmartPopupProperties::SetMenu(QMenu* value) { FMenu = value; }

void TRVSmartPopupProperties::SetButtonState(bool hot) {
  if (!FButton) return;
  FButton->FAlwaysHot = hot;
  if (hot)
    FButton->MouseEnter();
  else
    FButton->MouseLeave();
}

void TRVSmartPopupProperties::InvalidateButton() {
  if (FButton) FButton->update();
}

void TRVSmartPopupProperties::SetImageIndex(int value) {
  FImageIndex = value;
  InvalidateButton();
}

void TRVSmartPopupProperties::SetImageList(TCustomImageList* value) {
  if (value == FImageList) return;
  if (FImageList) FImageList->RemoveFreeNotification(this);
  FImageList = value;
  if (FImageList) FImageList->FreeNotification(this, [this] { SetImageList(nullptr); });
  InvalidateButton();
}

void TRVSmartPopupProperties::SetColor(TColor value) {
  FColor = value;
  InvalidateButton();
}

void TRVSmartPopupProperties::SetHoverColor(TColor value) {
  FHoverColor = value;
  InvalidateButton();
}

void TRVSmartPopupProperties::SetLineColor(TColor value) {
  FLineColor = value;
  InvalidateButton();
}

void TRVSmartPopupProperties::SetHoverLineColor(TColor value) {
  FHoverLineColor = value;
  InvalidateButton();
}

void TRVSmartPopupProperties::SetHint(const QString& value) {
  FHint = value;
  if (FButton) FButton->setToolTip(value);
}

// ---------------------------------------------------------------------------------------------------------------
// Button

TRVSmartPopupButton::TRVSmartPopupButton(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the painting covers the whole button
  setFocusPolicy(Qt::NoFocus);
  // Moves without a button come here too rather than to the document below.
  setMouseTracking(true);
  resize(20, 20);
}

TRVSmartPopupButton::~TRVSmartPopupButton() {
  if (FSmartPopupProperties && FSmartPopupProperties->FButton == this) FSmartPopupProperties->FButton = nullptr;
}

void TRVSmartPopupButton::SetSmartPopupProperties(TRVSmartPopupProperties* value) {
  if (FSmartPopupProperties && FSmartPopupProperties->FButton == this) FSmartPopupProperties->FButton = nullptr;
  FSmartPopupProperties = value;
  if (!value) return;
  value->FButton = this;
  setToolTip(value->Hint());
  if (const TCustomImageList* images = value->ImageList())
    resize(images->Width() + 4, images->Height() + 4);
  else
    resize(20, 20);
}

void TRVSmartPopupButton::MouseEnter() {
  if (FHot) return;
  if (FSmartPopupProperties && FSmartPopupProperties->ButtonType() != rvsptSimple)
    resize(width() + HotExtra, height());
  FHot = true;
  update();
}

void TRVSmartPopupButton::MouseLeave() {
  if (FAlwaysHot || !FHot) return;
  if (FSmartPopupProperties && FSmartPopupProperties->ButtonType() != rvsptSimple)
    resize(width() - HotExtra, height());
  FHot = false;
  update();
}

void TRVSmartPopupButton::enterEvent(QEnterEvent*) { MouseEnter(); }

void TRVSmartPopupButton::leaveEvent(QEvent*) { MouseLeave(); }

void TRVSmartPopupButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FClicked = true;
  event->accept();
}

// The second press of a double click clicks no more.
void TRVSmartPopupButton::mouseDoubleClickEvent(QMouseEvent* event) {
  FClicked = false;
  event->accept();
}

void TRVSmartPopupButton::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void TRVSmartPopupButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FClicked) return;
  FClicked = false;
  if (rect().contains(event->position().toPoint())) Click();
}

void TRVSmartPopupButton::Click() {
  QMetaObject::invokeMethod(
      this, [self = QPointer<TRVSmartPopupButton>(this)] { if (self) self->ClickAction(); }, Qt::QueuedConnection);
}

void TRVSmartPopupButton::ClickAction() {
  TRVSmartPopupProperties* settings = FSmartPopupProperties;
  if (settings && settings->Menu()) {
    const QPoint at = mapToGlobal(QPoint(0, height()));
    QPointer<TRVSmartPopupButton> self(this);
    settings->SetButtonState(true);
    auto cool = qScopeGuard([&] {
      // The menu's handlers may have hidden the popup, or dropped the settings.
      if (self && self->FSmartPopupProperties) self->FSmartPopupProperties->SetButtonState(false);
    });
    settings->Menu()->exec(at);
    return;
  }
  auto* root = RVData ? dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData()) : nullptr;
  TCustomDaruZade* control = root ? root->DaruZade() : OwnerControl.data();
  if (control && control->OnSmartPopupClick) control->OnSmartPopupClick(control, this);
}

void TRVSmartPopupButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width(), h = height();
  const TRVSmartPopupProperties* settings = FSmartPopupProperties;
  const QColor pen = ToQColor(settings ? (FHot ? settings->HoverLineColor() : settings->LineColor())
                                       : (FHot ? clInfoText : clHighlight));
  const QColor brush =
      ToQColor(settings ? (FHot ? settings->HoverColor() : settings->Color()) : (FHot ? clInfoBk : clWindow));
  painter.fillRect(0, 0, w, h, brush);
  painter.setPen(pen);
  painter.drawRect(0, 0, w - 1, h - 1);
  if (settings && settings->ImageList() && settings->ImageIndex() >= 0 &&
      settings->ImageIndex() < settings->ImageList()->Count())
    painter.drawImage(2, 2, settings->ImageList()->Image(settings->ImageIndex()));
  if (!FHot || !settings) return;
  const int mid = h / 2;
  switch (settings->ButtonType()) {
    case rvsptDropDown: {
      painter.setBrush(pen);
      const QPoint corners[] = {{w - 10, mid - 2}, {w - 4, mid - 2}, {w - 7, mid + 1}};
      painter.drawPolygon(corners, 3);
      break;
    }
    case rvsptShowDialog:
      for (const int x : {w - 10, w - 7, w - 4}) painter.drawLine(x, mid + 1, x, mid + 3);
      break;
    case rvsptSimple:
      break;
  }
}

}  // namespace tavrino::rv
