#pragma once
// Actions are QActions. What an action carries beyond a QAction, its image index and the image list
// of the action list it belongs to, travels as dynamic properties of the QAction.
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QObject;
class QWidget;

namespace tavrino::rz {

class TCustomImageList;

// The action's image index; -1 when it has none.
int ActionImageIndex(const QAction* action);
void SetActionImageIndex(QAction* action, int index);
// The image list of the action's list; none when it has none.
TCustomImageList* ActionImages(const QAction* action);
void SetActionImages(QAction* action, TCustomImageList* images);

// Links Control to Value in place of the action held in Link: Change hears the link itself (with
// CheckDefaults) and every later change of the action (without). An action freed clears the link.
void LinkAction(QObject* control, QPointer<QAction>& link, QAction* value,
                const std::function<void(QAction* action, bool checkDefaults)>& change);
// What every control takes from its action: caption, enabled state, hint and visibility; with
// CheckDefaults each only while the control still has its default.
void ApplyActionToControl(QWidget* control, QAction* action, bool checkDefaults, const QString& caption,
                          const std::function<void(const QString&)>& setCaption);
// The action's image as a one-image glyph of its list's size, on the fuchsia a glyph leaves
// see-through; empty when the action brings no image.
QImage ActionImageGlyph(const QAction* action);

}  // namespace tavrino::rz
