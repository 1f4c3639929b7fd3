/*
 * Keeps an image index and an image list on a QAction and carries the action's state over to a
 * control. LinkAction runs the caller's callback once at linking and again on each changed signal;
 * ApplyActionToControl does the copying such a callback needs. The setters emit that signal
 * themselves, so a new image reaches linked controls too.
 */
#include "controls/base/actions.h"

#include <QAction>
#include <QPainter>
#include <QWidget>

#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

namespace {
constexpr const char* kImageIndex = "ImageIndex";
constexpr const char* kImages = "Images";
}  // namespace

int ActionImageIndex(const QAction* action) {
  const QVariant v = action ? action->property(kImageIndex) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

void SetActionImageIndex(QAction* action, int index) {
  action->setProperty(kImageIndex, index);
  emit action->changed();
}

TCustomImageList* ActionImages(const QAction* action) {
  return action ? qobject_cast<TCustomImageList*>(action->property(kImages).value<QObject*>()) : nullptr;
}

void SetActionImages(QAction* action, TCustomImageList* images) {
  action->setProperty(kImages, QVariant::fromValue<QObject*>(images));
  emit action->changed();
}

void LinkAction(QObject* control, QPointer<QAction>& link, QAction* value,
                const std::function<void(QAction*, bool)>& change) {
  if (link == value) return;
  // Drops every connection from the old action to this control, not just the one made below. An
  // action already freed has left the link null and needs no disconnect.
  if (link) QObject::disconnect(link, nullptr, control, nullptr);
  link = value;
  if (!value) return;
  QObject::connect(value, &QAction::changed, control, [value, change] { change(value, false); });
  change(value, true);
}

void ApplyActionToControl(QWidget* control, QAction* action, bool checkDefaults, const QString& caption,
                          const std::function<void(const QString&)>& setCaption) {
  if (!checkDefaults || caption.isEmpty()) setCaption(action->text());
  if (!checkDefaults || control->isEnabled()) control->setEnabled(action->isEnabled());
  if (!checkDefaults || control->toolTip().isEmpty()) control->setToolTip(action->toolTip());
  // Asks isHidden rather than isVisible: a child of a window not yet shown is not visible, yet it
  // still counts as having its default.
  if (!checkDefaults || !control->isHidden()) control->setVisible(action->isVisible());
}

QImage ActionImageGlyph(const QAction* action) {
  TCustomImageList* images = ActionImages(action);
  const int index = ActionImageIndex(action);
  if (!images || index < 0 || index >= images->Count()) return {};
  QImage glyph(images->Width(), images->Height(), QImage::Format_RGB32);
  glyph.fill(ToQColor(clFuchsia));
  QPainter painter(&glyph);
  TCanvas canvas(&painter);
  images->Draw(canvas, 0, 0, index);
  return glyph;
}

}  // namespace tavrino::rz
