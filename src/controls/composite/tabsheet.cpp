/*
 * Implements a page widget that holds its tab's caption, colour, images and flags and leaves
 * layout and switching to the page control. Setters store a value and call TabChanged, which has
 * the control recalculate. Joining or leaving a control goes through InsertPage and RemovePage,
 * and showing an owned page becomes a request to activate it. Real show and hide events, however
 * caused, run OnShow and OnHide.
 */
#include "controls/composite/tabsheet.h"

#include <QCoreApplication>
#include <QPainter>

#include "controls/base/childalign.h"
#include "controls/base/parentcolor.h"
#include "controls/composite/pagecontrol.h"
#include "platform/graphics/canvas.h"
#include "platform/base/errors.h"
#include "platform/system/messagebox.h"

namespace tavrino::rz {

TRzTabSheet::TRzTabSheet(QWidget* parent) : QWidget(parent) {
  // An explicit hide keeps Qt from showing the page along with its parent.
  QWidget::setVisible(false);
  // Qt no longer erases the background, so paintEvent, or a handler that sets handled there, has
  // to cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetChildAlign(this, alClient);
}

TRzTabSheet::~TRzTabSheet() {
  // Going away hides nothing the user would be told of.
  OnShow = nullptr;
  OnHide = nullptr;
  if (FPageControl) FPageControl->RemovePage(this);
}

void TRzTabSheet::SetPageControl(TRzPageControl* value) {
  if (value == FPageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // Reparenting hides the widget, and the explicit hide after it keeps the page from appearing
  // with its new parent. The qualified call bypasses the override below. With null the page is
  // left without a parent to delete it.
  setParent(value);
  QWidget::setVisible(false);
  if (value) value->InsertPage(this);
}

int TRzTabSheet::PageIndex() const { return FPageControl ? FPageControl->IndexOfPage(this) : -1; }

void TRzTabSheet::SetPageIndex(int value) {
  if (!FPageControl) return;
  const int count = FPageControl->PageCount();
  // With three pages, 0 to 2 are accepted, and 3 throws naming 2 as the highest.
  if (value < 0 || value >= count)
    throw ERzTabControlError(
        ControlMessage(TControlMessage::InvalidPageIndex, QString::number(value), QString::number(count - 1)));
  const int old = PageIndex();
  if (value == old) return;
  FPageControl->MovePage(old, value);
  TabChanged();
  FPageControl->DoTabOrderChange(old, value);
}

int TRzTabSheet::TabIndex() const {
  if (!FTabVisible || !FPageControl) return -1;
  // Counts the visible tabs before this page: with pages A, hidden B and C, C gets 1.
  int index = 0;
  for (int i = 0; i < FPageControl->PageCount(); ++i) {
    const TRzTabSheet* page = FPageControl->PageAt(i);
    if (page == this) return index;
    if (page->FTabVisible) ++index;
  }
  return -1;
}

void TRzTabSheet::TabChanged() {
  if (FPageControl) FPageControl->Recalculate();
}

void TRzTabSheet::SetCaption(const QString& value) {
  if (value == FCaption) return;
  FCaption = value;
  TabChanged();
}

void TRzTabSheet::SetHint(const QString& value) {
  // The hint lives in the widget's tool tip, where AssignTo reads it.
  setToolTip(value);
  TabChanged();
}

void TRzTabSheet::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  TabChanged();
}

void TRzTabSheet::SetDisabledIndex(int value) {
  if (value == FDisabledIndex) return;
  FDisabledIndex = value;
  TabChanged();
}

void TRzTabSheet::SetTabEnabled(bool value) {
  if (value == FTabEnabled) return;
  FTabEnabled = value;
  TabChanged();
}

void TRzTabSheet::SetTabVisible(bool value) {
  if (value == FTabVisible) return;
  FTabVisible = value;
  TabChanged();
}

// A colour other than the page control's switches coloured tabs on; while they stay off only a page
// that strays from the control's colour is brought back to it.
void TRzTabSheet::SetColor(TColor value) {
  if (value == FColor) return;
  if (FPageControl && !FPageControl->UseColoredTabs() && value != FPageControl->Color())
    FPageControl->SetUseColoredTabs(true);
  // With coloured tabs off, a grey control and a red page, SetColor(grey) gets past this test,
  // since red is not the control's colour, and the page turns grey.
  if (FPageControl && !FPageControl->UseColoredTabs() && FColor == FPageControl->Color()) return;
  FColor = value;
  update();
  TabChanged();
  NotifyParentColorChanged(this);
}

void TRzTabSheet::SetVisible(bool) { throw ERzTabControlError(TControlMessage::PageVisible); }

// The page control shows and hides its pages through the plain widget call; this is everyone else.
void TRzTabSheet::setVisible(bool visible) {
  if (!FPageControl) {
    QWidget::setVisible(visible);
    return;
  }
  // Hiding an owned page is ignored here, as is showing the one already active.
  if (visible && FPageControl->ActivePage() != this) FPageControl->SetActivePage(this);
}

void TRzTabSheet::AssignTo(TRzTabData& tab) const {
  tab.Caption = FCaption;
  tab.Color = FColor;
  tab.Enabled = FTabEnabled;
  tab.Visible = FTabVisible;
  tab.Hint = toolTip();
  tab.ImageIndex = FImageIndex;
  tab.DisabledIndex = FDisabledIndex;
}

void TRzTabSheet::DoShow() { Notify(OnShow); }
void TRzTabSheet::DoHide() { Notify(OnHide); }

void TRzTabSheet::Notify(const std::function<void(QObject*)>& handler) {
  if (!handler) return;
  // Called from Qt event handlers, through which an exception must not travel.
  try {
    handler(this);
  } catch (const Exception& e) {
    ShowMessage(TMsgKind::mkError, QCoreApplication::applicationName(), e.Message());
  } catch (const std::exception& e) {
    ShowMessage(TMsgKind::mkError, QCoreApplication::applicationName(), QString::fromUtf8(e.what()));
  }
}

void TRzTabSheet::showEvent(QShowEvent* event) {
  // Also reached when an ancestor's showing brings the active page on screen, not only on a page
  // switch.
  QWidget::showEvent(event);
  DoShow();
}

void TRzTabSheet::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  DoHide();
}

void TRzTabSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const TRect r{0, 0, width(), height()};
  bool handled = false;
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  if (OnPaintBackground) OnPaintBackground(this, canvas, r, handled);
  if (!handled) canvas.FillRect(r.ToQRect(), FColor);
}

}  // namespace tavrino::rz
