#pragma once
#include <QKeyCombination>
#include <QObject>
#include <QStringList>
#include <functional>

namespace tavrino {

// A key text as a key and its modifiers: blanks are dropped, "Ctrl+Num5" is Ctrl with keypad 5
// (Qt::KeypadModifier marks the keypad), any other text is read as a key sequence.
QKeyCombination HotKeyTextToShortCut(const QString& Text);

// Watches the application's key releases for a sequence of keys, one key text per line of
// HotKeyList, and raises OnGetEgg when the whole sequence was released in order. Releasing another
// key restarts the sequence, releasing the same wrong key again does not, and Shift, Ctrl and Alt
// alone are ignored. Events are watched, never consumed.
class TColorEgg : public QObject {
  Q_OBJECT
 public:
  explicit TColorEgg(QObject* parent = nullptr);
  ~TColorEgg() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const QStringList& HotKeyList() const { return FList; }
  void SetHotKeyList(const QStringList& Value);
  std::function<void(QObject* Sender)> OnGetEgg;

  // One released key as the detector sees it (the key with the modifiers held at that moment).
  void KeyReleased(QKeyCombination Key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStringList FList;
  int CurrentPos = 0;
  int FLastKey = 0;
  bool FActive = false;
};

}  // namespace tavrino
