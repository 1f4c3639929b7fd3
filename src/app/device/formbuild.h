#pragma once
#include <QLabel>
#include <QWidget>

namespace tavrino {

// A named control placed at fixed pixels, as the device forms lay out their controls.
template <typename Control>
Control* MakeControl(QWidget* Parent, const char* Name, int X, int Y, int W, int H) {
  auto* c = new Control(Parent);
  c->setObjectName(QLatin1String(Name));
  c->setGeometry(X, Y, W, H);
  return c;
}

inline QLabel* MakeLabel(QWidget* Parent, const char* Name, int X, int Y, int W = 90) {
  return MakeControl<QLabel>(Parent, Name, X, Y, W, 20);
}

}  // namespace tavrino
