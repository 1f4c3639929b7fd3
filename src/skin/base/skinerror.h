/*
 * Gives the skin code one exception type and the texts to raise it with. The functions only build
 * a string and the caller throws, as the PCX reader does with SkinErrorInvalidPcx. They are inline
 * so that several source files can include them without clashing at link time.
 */
#pragma once
#include <QString>

#include "platform/base/errors.h"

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
  // Both values go in with one call, so a "%2" inside the file name stays as it is instead of
  // being replaced by the reason.
  return QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, Reason);
}
inline QString SkinErrorOutOfResources() { return QStringLiteral("Out of system resources"); }
inline QString SkinErrorListIndex(int Index) { return QStringLiteral("List index out of bounds (%1)").arg(Index); }
inline QString SkinErrorStreamRead() { return QStringLiteral("Stream read error"); }
inline QString SkinErrorStreamWrite() { return QStringLiteral("Stream write error"); }
inline QString SkinErrorStoredSkinDamaged() { return QStringLiteral("The stored skin is damaged"); }
inline QString SkinErrorDibHandle() { return QStringLiteral("Can't allocate the DIB handle"); }
inline QString SkinErrorInvalidPcx() { return QStringLiteral("PCX image is not valid"); }

// Compressed streams.
inline QString ZlibErrorCompression() { return QStringLiteral("error"); }
inline QString ZlibErrorDecompression() { return QStringLiteral("compression error"); }
inline QString ZlibErrorInvalidOperation() { return QStringLiteral("Invalid stream operation"); }

}  // namespace tavrino::skin
