#include "app/base/coloregg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

namespace tavrino {
namespace {

// The key with the keypad flag: keypad 5 and the main 5 are different keys.
int KeyId(QKeyCombination Key) {
  return int(Key.key()) | (Key.keyboardModifiers().testFlag(Qt::KeypadModifier) ? int(Qt::KeypadModifier) : 0);
}

}  // namespace

QKeyCombination HotKeyTextToShortCut(const QString& Text) {
  QString text = Text;
  text.remove(u' ');
  text = text.trimmed();
  const qsizetype plus = text.lastIndexOf(u'+');
  // A lone "+" (or one after the last modifier) is the key itself.
  const QString modifiers = plus < 0 || plus == text.size() - 1 ? QString() : text.left(plus + 1);
  const QString key = text.mid(modifiers.size());
  if (key.size() == 4 && key.left(3).compare(QLatin1String("Num"), Qt::CaseInsensitive) == 0) {
    const QKeySequence seq(modifiers + key.at(3));
    if (seq.isEmpty()) return {};
    return QKeyCombination(seq[0].keyboardModifiers() | Qt::KeypadModifier, seq[0].key());
  }
  const QKeySequence seq(modifiers + key);
  return seq.isEmpty() ? QKeyCombination() : seq[0];
}

TColorEgg::TColorEgg(QObject* parent) : QObject(parent) {}

TColorEgg::~TColorEgg() { SetActive(false); }

void TColorEgg::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (Value)
      app->installEventFilter(this);
    else
      app->removeEventFilter(this);
  }
}

void TColorEgg::SetHotKeyList(const QStringList& Value) {
  FList = Value;
  CurrentPos = 0;
  FLastKey = 0;
}

void TColorEgg::KeyReleased(QKeyCombination Key) {
  const Qt::Key key = Key.key();
  if (FList.isEmpty() || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) return;
  const QKeyCombination expected = HotKeyTextToShortCut(FList.value(CurrentPos));
  const Qt::KeyboardModifiers held = Key.keyboardModifiers();
  for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier})
    if (expected.keyboardModifiers().testFlag(m) && !held.testFlag(m)) {
      CurrentPos = 0;
      return;
    }
  const int id = KeyId(Key);
  if (id == KeyId(expected)) {
    if (CurrentPos < FList.size() - 1) {
      ++CurrentPos;
    } else {
      CurrentPos = 0;
      if (OnGetEgg) {
        // The handler may free the watcher with its window.
        const QPointer<TColorEgg> alive(this);
        OnGetEgg(this);
        if (!alive) return;
      }
    }
  } else if (id != FLastKey) {
    CurrentPos = 0;
  }
  FLastKey = id;
}

bool TColorEgg::eventFilter(QObject* watched, QEvent* event) {
  // Every key event reaches its window first; watching only windows sees each release once however
  // far the event then travels through widgets.
  if (event->type() == QEvent::KeyRelease && watched->isWindowType()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) KeyReleased(key->keyCombination());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tavrino
