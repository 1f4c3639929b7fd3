#include "platform/base/safefile.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace tavrino {

bool WriteFileSafely(const QString& fileName, const QByteArray& bytes, QString* reason) {
  QSaveFile file(fileName);
  const auto fail = [&] {
    if (reason) *reason = file.errorString();
    file.cancelWriting();
    return false;
  };
  // Unbuffered, so that a full disk or a size limit shows in the write that meets it: a buffered
  // device would only meet it when flushed, and the rename would still put a short file in place.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
  for (qsizetype done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return fail();
    done += n;
  }
  if (!file.flush() || file.error() != QFileDevice::NoError) return fail();
  if (!file.commit()) {
    if (reason) *reason = file.errorString();
    return false;
  }
  return true;
}

QString FileWriteErrorText(const QString& fileName, const QString& reason) {
  return QCoreApplication::translate("FileError", "Cannot write the file %1: %2").arg(fileName, SystemReasonText(reason));
}

QString FileReadErrorText(const QString& fileName, const QString& reason) {
  return QCoreApplication::translate("FileError", "Cannot read the file %1: %2").arg(fileName, SystemReasonText(reason));
}

void WriteFileOrThrow(const QString& fileName, const QByteArray& bytes) {
  QString reason;
  if (!WriteFileSafely(fileName, bytes, &reason)) throw EFileWriteError(FileWriteErrorText(fileName, reason));
}

TSafeFileWriter::TSafeFileWriter(QString fileName) : FFileName(std::move(fileName)) {
  setBuffer(&FBytes);
  open(QIODevice::WriteOnly);
}

bool TSafeFileWriter::Commit() {
  FError.clear();
  if (WriteFileSafely(FFileName, FBytes, &FError)) return true;
  if (FError.isEmpty()) FError = QStringLiteral("unknown error");
  return false;
}

void TSafeFileWriter::CommitOrThrow() {
  if (!Commit()) throw EFileWriteError(FileWriteErrorText(FFileName, FError));
}

}  // namespace tavrino
