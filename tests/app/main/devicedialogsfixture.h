#pragma once
// The main window with the simulated card on a pseudo-terminal as its serial card, for the dialogs
// that talk to the card.
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "devicewindowfixture.h"
#include "platform/base/freenode.h"

namespace tavrino::test {

class DeviceDialogsFixture : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    ASSERT_TRUE(sim.OpenPty());
    ConnectToSim(LED(), sim, ctByCOMM);
    LED().FDeviceList.Add(QStringLiteral("card"));
  }

  IFreeNode Screen() const { return window->ScreenDocument(); }
  // The frames the card got, unescaped, as hex.
  QStringList Frames() const {
    QStringList frames;
    for (const cardsim::TReceivedFrame& f : sim.Received()) frames << ToHex(f.Frame);
    return frames;
  }
  QStringList MessageTexts(TMsgKind Kind) const {
    QStringList texts;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == Kind) texts << m.Text;
    return texts;
  }
  // Stores a setting on the card as a set frame would.
  void StoreOnCard(TPackStream& Set) {
    Set.SetReplyRead(rrSet);
    ASSERT_FALSE(sim.ReplyTo(Set.Memory(), 0).isEmpty());
  }
  static void Click(QWidget* W) { QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(8, W->height() / 2)); }

  cardsim::TCardSim sim;
};

}  // namespace tavrino::test
