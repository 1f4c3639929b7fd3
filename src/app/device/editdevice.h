#pragma once
// The remarks of WiFi cards: a readable name per card address, kept in the ini file's [MacList] and shown
// in place of the card's own name.
#include <QDialog>
#include <functional>

class QLabel;

namespace tavrino {

class TEventNotify;
namespace rz {
class TRzButton;
class TRzComboBox;
class TRzEdit;
}  // namespace rz

class TfrmEditDevice : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmEditDevice(QWidget* parent = nullptr);
  void LoadLanguage();

  // The addresses of the listed cards; the first is chosen with its name in the edit.
  void RefreshNetPortList();
  void cbbWifMacListChange();
  void btnOkClick();

  // Rebuilds the main window's device menu once a remark is stored.
  std::function<void()> OnDeviceMenuChanged;

  QLabel *lblIpList, *lbl1;
  rz::TRzComboBox* cbbWifMacList;
  rz::TRzEdit* edtWifiName;
  rz::TRzButton *btnOk, *btnClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TEventNotify* Event1;
};

}  // namespace tavrino
