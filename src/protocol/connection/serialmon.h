#pragma once
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

namespace tavrino {

// The hidden serial monitor: every frame sent to the card and every reply, as the data module's hooks
// write them, for as long as the window is open.
class TfmSerialMon : public QWidget {
  Q_OBJECT
 public:
  explicit TfmSerialMon(QWidget* parent = nullptr);

  void AppendLine(const QString& line);
  QString Text() const;
  QPlainTextEdit* Memo() const { return FMemo; }

 private:
  QPlainTextEdit* FMemo;
};

// The open monitor, or none; closing the window frees it and clears this.
extern QPointer<TfmSerialMon> fmSerialMon;

}  // namespace tavrino
