// Every window that writes the settings file, driven as a user does: closed with OK or Cancel without a
// change it leaves the file as it was, byte for byte; with one control changed only that control's key
// changes. And settings that several windows read: changed in one, the other takes the new value.
#include <QTest>
#include <map>

#include "app/device/device.h"
#include "app/device/savetoudisk.h"
#include "app/device/wifiset.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"

using namespace tavrino;
using cardsim::TCardSim;

namespace {

enum class TClose { kOk, kCancel, kChange };

class SettingsDialogs : public test::DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    TDeviceSearch& search = window->DeviceSearch();
    search.ListPorts = [this] { return Ports; };
    search.ProbePort = [](const QString&) { return false; };
    window->SetWifiDialog().ListPorts = [this] { return Ports; };
    // The settings as these windows leave them once every key has been written.
    const std::pair<const char*, const char*> settled[] = {
        {"ConnectType", "0"},      {"Comm", "/dev/tavrino-no-such-port"}, {"BaudRate", "9600"},
        {"AutoSearch", "0"},       {"ScreenParamCheck", "1"},           {"ScreenColor", "1"},
        {"USBScreenParam", "1"},   {"USBLightSet", "0"},                {"USBStateSet", "0"},
        {"USBTimeSet", "0"},       {"USBClearScreen", "1"},             {"Language", "Language\\Chinese.xml"}};
    for (const auto& [key, value] : settled) Ini().WriteString(kSetting, QLatin1String(key), QLatin1String(value));
    window->TreeView1->SetSelected(window->TreeView1->Items().GetFirstNode());
  }

  // The file as sections of keys and values.
  std::map<QString, QString> Parsed() const {
    std::map<QString, QString> keys;
    QString section;
    for (const QByteArray& raw : IniBytes().split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.startsWith(u'[')) {
        section = line;
      } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
        keys[section + line.left(eq)] = line.mid(eq + 1);
      }
    }
    return keys;
  }
  static QStringList Changed(const std::map<QString, QString>& Before, const std::map<QString, QString>& After) {
    QStringList changed;
    for (const auto& [key, value] : After)
      if (!Before.count(key) || Before.at(key) != value) changed << key;
    for (const auto& [key, value] : Before)
      if (!After.count(key)) changed << key;
    return changed;
  }
  static std::map<QString, QString> SettingOnly(const std::map<QString, QString>& All) {
    std::map<QString, QString> setting;
    for (const auto& [key, value] : All)
      if (key.startsWith(QLatin1String("[Setting]"))) setting[key] = value;
    return setting;
  }

  // 屏参设置 (with its password) or 新建显示屏, acting on the dialog and closing it as Close says.
  void AnswerScreenDialog(TClose Close, const std::function<void(TfmNewScreen&)>& Look = {}) {
    window->ShowDialog = [=, this](QDialog* shown) {
      if (auto* pass = qobject_cast<TfmCheckPass*>(shown)) {
        pass->edtPassWord->setText(QStringLiteral("594"));
        pass->RzButton1Click();
        return pass->result();
      }
      auto* d = qobject_cast<TfmNewScreen*>(shown);
      if (!d) return shown->exec();
      d->show();
      test::Activate(*d);
      if (Look) Look(*d);
      if (Close == TClose::kChange) ClickBox(d->RzCbCheckSP);
      int result = QDialog::Rejected;
      if (Close != TClose::kCancel) {
        d->setResult(0);
        d->RzButton1Click();
        result = d->result();
      }
      d->hide();
      return result;
    };
  }
  static void ClickBox(QWidget* Box) { QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2)); }
  // Runs the device search in its window and closes it with OK or Cancel once it ended.
  void Search(bool Ok) {
    test::WhenModal([Ok](QDialog& shown) {
      auto& d = static_cast<TfmDevice&>(shown);
      TTimer::Advance(1000);
      ASSERT_TRUE(d.btnOK->isEnabled());
      QTest::mouseClick(Ok ? d.btnOK : d.btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(window->btnFindCard, Qt::LeftButton);
  }
  // Closes whatever dialog opens next without a word.
  static void CloseNextDialog() {
    test::WhenModal([](QDialog& d) { d.reject(); });
  }
  TLanguageMenuItem* LanguageItem(const char* Name) {
    for (TLanguageMenuItem* item : window->LanguageMenuItems())
      if (item->FileName.endsWith(QLatin1String(Name))) return item;
    return nullptr;
  }

  const QString kSetting = QStringLiteral("Setting");
  QStringList Ports;
  TCardSim card;
};

TEST_F(SettingsDialogs, UnchangedLeavesTheFileAndOneChangeWritesOnlyItsKey) {
  ASSERT_TRUE(card.OpenPty());
  LED().Comm().SetReadIntervalTimeout(1);
  struct Row {
    const char* Name;
    std::function<void(TClose)> Run;
    const char* ChangedKey;  // none: nothing of it is a setting the user changes
    bool AddsScreen = false;  // OK makes a screen, which the list of open files records
  };
  const Row rows[] = {
      {"通讯设置",
       [this](TClose c) {
         test::WhenModal([c](QDialog& shown) {
           auto& d = static_cast<TfmSetWifi&>(shown);
           if (c == TClose::kChange) d.RzCbRate->SetText(QStringLiteral("57600"));
           QTest::mouseClick(c == TClose::kCancel ? d.RzBtCancel : d.RzBtOK, Qt::LeftButton);
         });
         window->mniWifi->trigger();
       },
       "[Setting]BaudRate"},
      {"device search",
       [this](TClose c) {
         // A card on a port listed now: the port that answered is the one change.
         Ports = c == TClose::kChange ? QStringList{card.PtyPath()} : QStringList();
         Search(c != TClose::kCancel);
       },
       "[Setting]Comm"},
      {"屏参设置",
       [this](TClose c) {
         AnswerScreenDialog(c);
         window->N3->trigger();
       },
       "[Setting]ScreenParamCheck"},
      {"新建显示屏",
       [this](TClose c) {
         AnswerScreenDialog(c);
         window->N1->trigger();
       },
       "[Setting]ScreenParamCheck", true},
      {"集群发送",
       [this](TClose) {
         CloseNextDialog();
         window->N6->trigger();
       },
       nullptr},
      {"设置亮度",
       [this](TClose) {
         CloseNextDialog();
         window->RzBitBtn2Click();
       },
       nullptr},
      {"定时开关机",
       [this](TClose) {
         CloseNextDialog();
         window->RzBitBtn3Click();
       },
       nullptr},
      {"USB export",
       [this](TClose c) {
         test::WhenModal([c](QDialog& shown) {
           auto& d = static_cast<TfmSaveToUDisk&>(shown);
           if (c == TClose::kChange) ClickBox(d.cbLightSet);
           QTest::mouseClick(d.RzButton2, Qt::LeftButton);
         });
         window->rztbUSBClick();
       },
       "[Setting]USBLightSet"},
      {"firmware upgrade",
       [this](TClose) {
         window->ShowDialog = [this](QDialog* shown) {
           if (shown == window->fmUpdatePass) {
             window->fmUpdatePass->edtPassWord->setText(QStringLiteral("wq4715"));
             window->fmUpdatePass->RzButton1Click();
             return window->fmUpdatePass->result();
           }
           CloseNextDialog();
           return shown->exec();
         };
         window->N5->trigger();
       },
       nullptr},
      {"language",
       [this](TClose c) { window->LanguageMenuClick(LanguageItem(c == TClose::kChange ? "English.xml" : "Chinese.xml")); },
       "[Setting]Language"},
      {"closing",
       [this](TClose) {
         bool close = false;
         window->FormCloseQuery(close);
         EXPECT_TRUE(close);
       },
       nullptr},
  };
  // The close writes the main window's own keys: once, so that they are all there.
  bool close = false;
  window->FormCloseQuery(close);
  test::Messages().clear();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    for (const TClose c : {TClose::kOk, TClose::kCancel, TClose::kChange}) {
      if (c == TClose::kChange && !row.ChangedKey) continue;
      SCOPED_TRACE(c == TClose::kOk ? "OK" : c == TClose::kCancel ? "Cancel" : "one change");
      dm->IsCancelCheckCOM = false;
      const QByteArray before = IniBytes();
      const auto parsed = Parsed();
      row.Run(c);
      if (c == TClose::kChange) {
        EXPECT_EQ(Changed(row.AddsScreen ? SettingOnly(parsed) : parsed, row.AddsScreen ? SettingOnly(Parsed()) : Parsed()),
                  QStringList{QLatin1String(row.ChangedKey)});
        // Back as it was for the next row.
        const QString key = QLatin1String(row.ChangedKey).mid(int(qstrlen("[Setting]")));
        Ini().WriteString(kSetting, key, parsed.at(QLatin1String(row.ChangedKey)));
      } else if (row.AddsScreen && c == TClose::kOk) {
        EXPECT_EQ(Changed(SettingOnly(parsed), SettingOnly(Parsed())), QStringList());
      } else {
        EXPECT_EQ(IniBytes(), before);
      }
    }
  }
  window->LanguageMenuClick(LanguageItem("Chinese.xml"));
  LED().SetActive(false);
}

// "发送节目前检测屏参" is read by 屏参设置 and 新建显示屏, which share one window: 新建显示屏 shows it as saved,
// not as a cancelled 屏参设置 left it, and its OK does not store that.
TEST_F(SettingsDialogs, TheComparisonSettingIsShownAsSavedNotAsACancelledWindowLeftIt) {
  AnswerScreenDialog(TClose::kCancel, [](TfmNewScreen& d) { ClickBox(d.RzCbCheckSP); });
  window->N3->trigger();  // unticked, then cancelled
  ASSERT_EQ(Setting("ScreenParamCheck"), QStringLiteral("1"));
  bool shownTicked = false;
  AnswerScreenDialog(TClose::kOk, [&](TfmNewScreen& d) { shownTicked = d.RzCbCheckSP->Checked(); });
  window->N1->trigger();
  EXPECT_TRUE(shownTicked);
  EXPECT_EQ(Setting("ScreenParamCheck"), QStringLiteral("1"));
}

}  // namespace
