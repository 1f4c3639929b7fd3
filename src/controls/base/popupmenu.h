#pragma once
#include <QMenu>
#include <QPointer>

namespace tavrino::rz {

enum TPopupAlignment : uint8_t { paLeft, paRight, paCenter };

// The class library's pop-up menu: Popup shows it at a screen point by its Alignment (the menu's left,
// right or centre there) and returns when it has closed.
class TPopupMenu : public QMenu {
  Q_OBJECT
  // By name too, for the controls of libraries below this one.
  Q_PROPERTY(QObject* PopupComponent READ PopupComponent WRITE SetPopupComponent)
 public:
  explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}

  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment value) { FAlignment = value; }
  // The control that showed the menu last.
  QObject* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(QObject* value) { FPopupComponent = value; }

  virtual void Popup(int x, int y);

 private:
  TPopupAlignment FAlignment = paLeft;
  QPointer<QObject> FPopupComponent;
};

}  // namespace tavrino::rz
