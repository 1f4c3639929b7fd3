#include "richtext/viewer/rvpopup.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include "richtext/base/rvbitmap.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

TShortCut ShortCutOfQtKey(int key, Qt::KeyboardModifiers shift) {
  int vk = 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    vk = key;  // the letters share their codes
  else if (key >= Qt::Key_0 && key <= Qt::Key_9)
    vk = key;
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    vk = 0x70 + (key - Qt::Key_F1);
  else
    switch (key) {
      case Qt::Key_Backspace: vk = 0x08; break;
      case Qt::Key_Tab: vk = 0x09; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: vk = 0x0D; break;
      case Qt::Key_Escape: vk = 0x1B; break;
      case Qt::Key_Space: vk = 0x20; break;
      case Qt::Key_PageUp: vk = 0x21; break;
      case Qt::Key_PageDown: vk = 0x22; break;
      case Qt::Key_End: vk = 0x23; break;
      case Qt::Key_Home: vk = 0x24; break;
      case Qt::Key_Left: vk = 0x25; break;
      case Qt::Key_Up: vk = 0x26; break;
      case Qt::Key_Right: vk = 0x27; break;
      case Qt::Key_Down: vk = 0x28; break;
      case Qt::Key_Insert: vk = 0x2D; break;
      case Qt::Key_Delete: vk = 0x2E; break;
      default: return 0;
    }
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
