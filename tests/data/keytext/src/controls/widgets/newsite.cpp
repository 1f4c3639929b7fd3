// A fixture of cmake/checkkeytext.py: key handlers that read a key's text themselves.
#include <QKeyEvent>
#include <QWidget>

class TNewSite : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->text() == QStringLiteral("a")) return;  // line 8: read without the helper
    QWidget::keyPressEvent(event);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(e);
      const QString t = key->text();  // line 14: read through a cast name
      if (static_cast<QKeyEvent*>(e)->text().isEmpty()) return false;  // line 15: read through a cast
      // keytext: forwarded unread, the receiver decides what the key typed
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
      return t.isEmpty();
    }
    return QWidget::event(e);
  }
};
