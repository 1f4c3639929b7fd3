#pragma once
#include <QPoint>
#include <Qt>

class QWidget;

namespace tavrino::rz {

// Whether a press reached a control only because another mouse button, pressed on it before and still
// held, keeps the mouse there: Qt then hands the control every press, wherever it is, also after the
// control or its page was hidden. Outside or hidden, such a press is not on the control.
bool PressHandedOver(const QWidget* control, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);

}  // namespace tavrino::rz
