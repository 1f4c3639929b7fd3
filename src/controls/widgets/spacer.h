#pragma once
#include <QWidget>

#include "controls/base/controltypes.h"

namespace tavrino::rz {

// Keeps a gap between toolbar buttons, optionally with an etched line along its longer side.
class TRzSpacer : public QWidget {
  Q_OBJECT
 public:
  explicit TRzSpacer(QWidget* parent = nullptr);

  bool Grooved() const { return FGrooved; }
  virtual void SetGrooved(bool value);
  TOrientation Orientation() const { return FOrientation; }
  // Turns the spacer: width and height swap.
  virtual void SetOrientation(TOrientation value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FGrooved = false;
  TOrientation FOrientation = orHorizontal;
};

}  // namespace tavrino::rz
