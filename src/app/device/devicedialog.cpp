/*
 * Counts a window's running commands and refuses or postpones closing it until the last one has
 * ended.
 */
#include "app/device/devicedialog.h"

#include <QShowEvent>

#include "protocol/connection/dm.h"

namespace tavrino {

void CheckLinkFree() {
  if (TDM* dm = TDM::Instance()) dm->LED().CheckFree();
}

TDeviceDialog::~TDeviceDialog() = default;

TDeviceDialog::TCommand::TCommand(TDeviceDialog& Dialog) : FDialog(&Dialog) {
  // Taken before the count rises: if it throws, no destructor runs to lower the count again.
  if (TDM* dm = TDM::Instance()) FHold = std::make_unique<TLinkHold>(dm->LED());
  ++Dialog.FCommands;
}

TDeviceDialog::TCommand::~TCommand() {
  // Released first, because CommandEnded may close the window.
  FHold.reset();
  if (FDialog) FDialog->CommandEnded();
}

void TDeviceDialog::CommandEnded() {
  if (--FCommands > 0 || !FCloseWhenDone) return;
  const int result = *FCloseWhenDone;
  FCloseWhenDone.reset();
  done(result);
}

bool TDeviceDialog::Opening(const QShowEvent* Event) const { return !Event->spontaneous() && !Busy(); }

void TDeviceDialog::done(int r) {
  if (Busy()) {
    if (CloseWhileBusy()) FCloseWhenDone = r;
    return;
  }
  QDialog::done(r);
}

}  // namespace tavrino
