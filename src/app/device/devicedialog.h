#pragma once
// The base of every window that talks to the card, and the rule it keeps while one of its commands waits.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

class QShowEvent;

namespace tavrino {

class TLinkHold;

// Raises "通讯忙" while the link is busy: what would open a window that talks to the card, or open,
// close or re-aim the link, asks first.
void CheckLinkFree();

// A command of the window holds the link for its length (TCommand), and events keep running while it
// waits for the card, so the window system still reaches every window. Meanwhile:
// - a close request to this window (the close box, Alt+F4, Escape, its own OK or Cancel) is refused, or
//   becomes the cancel the window offers (CloseWhileBusy) and closes it once the command has ended;
// - a show that is no opening (a restore after minimizing) fills nothing anew: what a command's loop
//   holds stays (Opening);
// - no window starts another command, opens, closes or re-aims the link: the connection manager says
//   "通讯忙" (TLinkHold).
class TDeviceDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  ~TDeviceDialog() override;

  // A command of this window holds the link.
  bool Busy() const { return FCommands > 0; }
  // While a command runs: refused, or kept for its end (CloseWhileBusy).
  void done(int r) override;

  // Taken by a command of the window for its length. Raises "通讯忙", taking nothing, while the link is
  // another's.
  class TCommand {
   public:
    explicit TCommand(TDeviceDialog& Dialog);
    ~TCommand();
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

   private:
    std::unique_ptr<TLinkHold> FHold;
    QPointer<TDeviceDialog> FDialog;
  };

 protected:
  // A close request while a command runs: true closes the window once the command has ended (the
  // window's own cancel has been given), false refuses it.
  virtual bool CloseWhileBusy() { return false; }
  // The show opens the window, and no command runs: the window may fill itself from its sources.
  bool Opening(const QShowEvent* Event) const;

 private:
  void CommandEnded();

  int FCommands = 0;
  std::optional<int> FCloseWhenDone;
};

}  // namespace tavrino
