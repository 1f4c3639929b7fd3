#pragma once
// The one way the system puts a file on disk: the new bytes go to a temporary file beside the old one,
// and only when every byte and the final flush reached the disk does it take the old file's place.
// Otherwise the old file keeps its bytes and the caller learns the system's reason.
#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "platform/base/errors.h"

namespace tavrino {

class EFileWriteError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// True when fileName now holds exactly Bytes; else false with the system's reason in Reason.
bool WriteFileSafely(const QString& fileName, const QByteArray& bytes, QString* reason = nullptr);
// The same, failing with EFileWriteError "Cannot write the file <name>: <reason>".
void WriteFileOrThrow(const QString& fileName, const QByteArray& bytes);
// The message of a failed write, naming the file and the system's reason, in the interface's language.
QString FileWriteErrorText(const QString& fileName, const QString& reason);
// The message of a file that cannot be opened or read, likewise.
QString FileReadErrorText(const QString& fileName, const QString& reason);

// A device for writers that stream into a file: what they write gathers in memory and reaches the file
// at Commit, whole or not at all. Opened for writing on construction.
class TSafeFileWriter : public QBuffer {
 public:
  explicit TSafeFileWriter(QString fileName);
  const QString& FileName() const { return FFileName; }
  // Writes what was gathered; false leaves the old file as it was and ErrorText says why.
  bool Commit();
  // Commit, failing with EFileWriteError.
  void CommitOrThrow();
  const QString& ErrorText() const { return FError; }

 private:
  QString FFileName;
  QByteArray FBytes;
  QString FError;
};

}  // namespace tavrino
