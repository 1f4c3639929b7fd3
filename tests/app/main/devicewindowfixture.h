#pragma once
// A main window on its own settings and data module, its start-up connection done, the device
// dialogs' timers on the manual clock, and the device search pointed at simulated cards on the
// loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <memory>

#include "../../protocol/connection/ptypair.h"
#include "../base/modaldialog.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/mainwindow.h"
#include "cardsim.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "platform/base/timer.h"
#include "platform/system/folders.h"
#include "protocol/base/packstream.h"
#include "protocol/connection/devicesearch.h"
#include "protocol/connection/dm.h"
#include "testsupport.h"

namespace tavrino::test {

class DeviceWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    iniName = TempRoot() + QStringLiteral("/devicewindow%1.ini").arg(++n);
    QFile::remove(iniName);
    dm = std::make_unique<TDM>(iniName);
    TTimer::UseManualClock(true);
    QDir(AppFolders::DataPath(QStringLiteral("Devices"))).removeRecursively();
    window = std::make_unique<TfmMain>();
    window->resize(900, 600);
    window->show();
    // The delayed start finds no connection type and tries nothing.
    ASSERT_TRUE(PumpUntil([&] { return !window->FDevicesFinding; }));
    Messages().clear();
    DefaultUserID = 0;
  }
  void TearDown() override {
    window.reset();
    dm.reset();
    TTimer::UseManualClock(false);
    DefaultUserID = 0;
  }

  IniFile& Ini() { return dm->Ini(); }
  TLEDScreenMgr& LED() { return dm->LED(); }
  QString Text(const char* path) const { return dm->Text(QString::fromUtf8(path)); }
  QString Setting(const char* key) { return Ini().ReadString(QStringLiteral("Setting"), QLatin1String(key)); }
  QByteArray IniBytes() const {
    QFile f(iniName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The search looks on the loopback only, and finds no serial port. It waits for as many answers as
  // cards answer (each of Cards unless told), however slow the machine; with none it waits 300 ms.
  void SearchOnLoopback(quint16 Port, const QStringList& Cards, int Answering = -1) {
    TDeviceSearch& search = window->DeviceSearch();
    search.ListLocalAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    search.BroadcastAddresses.clear();
    for (const QString& card : Cards) search.BroadcastAddresses << QHostAddress(card);
    search.NetPort = Port;
    search.AnswersExpected = Answering < 0 ? int(Cards.size()) : Answering;
    search.AnswerWaitMs = search.AnswersExpected ? 60000 : 300;
    search.ListPorts = [] { return QStringList(); };
    search.ProbePort = [](const QString&) { return false; };
  }

  QString VersionText(const char* model, const char* version) const {
    return Text("系统参数/型号") + QStringLiteral(":EX-") + QLatin1String(model) + u' ' + Text("系统参数/版本") +
           QStringLiteral(":V ") + QLatin1String(version);
  }

  static int ImageOf(const QAction* item) { return item->property("ImageIndex").isValid() ? item->property("ImageIndex").toInt() : -1; }

  // "屏参设置" opened with the password; Edit changes the shown dialog before its OK.
  void EditScreenParams(std::function<void(TfmNewScreen&)> Edit) {
    window->ShowDialog = [Edit](QDialog* shown) {
      if (auto* pass = qobject_cast<TfmCheckPass*>(shown)) {
        pass->edtPassWord->setText(QStringLiteral("594"));
        pass->RzButton1Click();
        return pass->result();
      }
      auto* d = qobject_cast<TfmNewScreen*>(shown);
      if (!d) return int(QDialog::Rejected);
      d->show();
      Edit(*d);
      d->setResult(0);
      d->RzButton1Click();
      d->hide();
      return d->result();
    };
    window->N3->trigger();
  }

  // "屏参设置" with the board 32*16 and the screen this many boards across, two boards high.
  void SetScreenBoards(int BoardsAcross) {
    EditScreenParams([BoardsAcross](TfmNewScreen& d) {
      QTest::mouseClick(d.RadioButton5, Qt::LeftButton, {}, QPoint(6, 10));
      d.unitPadKindCustom->SetItemIndex(5);  // 32*16
      d.unitPadKindCustomChange();
      d.edtScreenWidth2->SetText(QString::number(BoardsAcross));
      d.edtScreenHeight2->SetText(QStringLiteral("2"));
    });
  }

  QString iniName;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TfmMain> window;
};

}  // namespace tavrino::test
