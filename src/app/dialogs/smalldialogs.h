#pragma once
// The password prompt, the play-period picker and the about box. Each relabels itself from the
// language document when created and when the language changes.
#include <QDialog>
#include <QTime>

class QLabel;

namespace tavrino {

class TEventNotify;
namespace rz {
class TRzButton;
class TRzDateTimePicker;
class TRzEdit;
class TRzLabel;
}  // namespace rz

// True when the typed text is the password, ignoring case; an empty text matches no password.
bool PasswordMatches(const QString& Typed, const QString& PassWord);

class TfmCheckPass : public QDialog {
  Q_OBJECT
 public:
  explicit TfmCheckPass(QWidget* parent = nullptr);
  void SetPassWord(const QString& Value) { FPassWord = Value; }
  void LoadLanguage();
  // OK: closes with Accepted when the typed text matches, else shows the error and stays open.
  void RzButton1Click();

  rz::TRzEdit* edtPassWord;
  rz::TRzLabel *lbTip, *Label1;
  rz::TRzButton *RzButton1, *RzButton2;
  TEventNotify* Event1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString FPassWord;
};

class TfmSelectTime : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelectTime(QWidget* parent = nullptr);
  void LoadLanguage();
  // OK: closes with Accepted unless the end lies before the begin, which is refused with an alert.
  void Button1Click();
  QTime Begin() const;
  QTime End() const;

  rz::TRzDateTimePicker *tmBegin, *tmEnd;
  rz::TRzLabel *Label8, *Label10;
  rz::TRzButton *Button1, *Button2;
  TEventNotify* Event1;

 protected:
  void showEvent(QShowEvent* event) override;
};

// "V " and the first three characters of a version text: "1.25.0.3" shows "V 1.2".
QString AboutVersionText(const QString& FileVersion);

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  void LoadLanguage();

  QLabel* ProgramIcon;
  rz::TRzLabel *ProductName, *Version, *Copyright, *Comments;
  rz::TRzButton* OKButton;
  TEventNotify* Event1;
};

}  // namespace tavrino
