/*
 * Shows serial traffic in a read-only text window that deletes itself on closing; callers hand it
 * text through AppendLine and can read the whole log back.
 */
#include "protocol/connection/serialmon.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavrino {

QPointer<TfmSerialMon> fmSerialMon;

TfmSerialMon::TfmSerialMon(QWidget* parent) : QWidget(parent), FMemo(new QPlainTextEdit(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("串口信息"));
  resize(920, 446);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FMemo);
  FMemo->setReadOnly(true);  // Ctrl+A still selects everything for copying
  // Only a vertical scroll bar: the long hex lines of big frames wrap.
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  FMemo->setFont(font);
}

void TfmSerialMon::AppendLine(const QString& line) {
  QString text = line;
  // appendPlainText starts a new paragraph itself, so one trailing line break is dropped: "AB\r\n"
  // becomes "AB\n", then "AB", and leaves no blank line behind it.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(u'\n')) text.chop(1);
  FMemo->appendPlainText(text);
}

QString TfmSerialMon::Text() const { return FMemo->toPlainText(); }

}  // namespace tavrino
