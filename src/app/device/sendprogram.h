#pragma once
// The dialogs of the send road: the question asked when the card's screen parameters differ from the
// document's, and the multi-card send dialog, whose hidden box holds whether to compare them at all.
#include <QDialog>

#include "platform/base/freenode.h"

namespace tavrino {

class TEventNotify;
namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzLabel;
}  // namespace rz

// Modal; ends with 1 ("带屏参发送": send the parameters first), 6 ("继续发送": send without them) or
// 2 ("返回" and the close box: send nothing).
class TFrmCheckSP : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kSendWithParams = 1, kContinue = 6, kBack = 2;

  explicit TFrmCheckSP(QWidget* parent = nullptr);
  void LoadLanguage();
  void reject() override { done(kBack); }

  rz::TRzLabel* Label1;
  rz::TRzButton *RzButton1, *RzButton2, *RzButton3;
  TEventNotify* Event1;
};

class TfmSendProgram : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSendProgram(QWidget* parent = nullptr);
  void LoadLanguage();
  // Writes the comparison setting back to [Setting] ScreenParamCheck.
  void FormClose();

  // Compare the screen parameters with the card's before sending; never shown.
  rz::TRzCheckBox* cbCheckScreenParam;
  rz::TRzButton *RzButton1, *RzButton2;
  TEventNotify* Event1;
  IFreeNode ScreenXML;
  // Set while this dialog drives the sends: each program then goes without its own end frame.
  bool FSendProgramList = false;

 protected:
  void done(int r) override;
};

}  // namespace tavrino
