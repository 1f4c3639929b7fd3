#pragma once
#include <QWidget>

namespace tavrino::test {

// A container known by its class name to size the toolbars it holds itself.
class TToolbar : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};

}  // namespace tavrino::test
