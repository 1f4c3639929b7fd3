#pragma once
#include <QString>

#include "platform/errors.h"

namespace tavrino::skin {

// Errors of the skin library; its texts live here, in English like the class library's.
class ESkinError : public Exception {
 public:
  using Exception::Exception;
};

inline QString SkinErrorCannotOpen(const QString& FileName) {
  return QStringLiteral("Cannot open file \"%1\"").arg(FileName);
}
inline QString SkinErrorInvalidBitmap(const QString& FileName) {
  return QStringLiteral("Bitmap image is not valid: \"%1\"").arg(FileName);
}
inline QString SkinErrorCannotWrite(const QString& FileName, const QString& Reason) {
  return QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, Reason);
}
inline QString SkinErrorListIndex(int Index) { return QStringLiteral("List index out of bounds (%1)").arg(Index); }

}  // namespace tavrino::skin
