/*
 * Maps each control message code to its English text. The overload with an argument takes its text
 * from the plain lookup and fills in %1, so the wording is kept in the switch alone.
 */
#include "controls/controlerrors.h"

namespace tavrino::rz {

QString ControlMessage(TControlMessage message) {
  switch (message) {
    case TControlMessage::NoRegIniFile: return QStringLiteral("No TRzRegIniFile component specified");
    case TControlMessage::NoRegIniFileLoad:
      return QStringLiteral("Cannot load Custom Framing settings--No TRzRegIniFile component specified");
    case TControlMessage::NoRegIniFileSave:
      return QStringLiteral("Cannot save Custom Framing settings--No TRzRegIniFile component specified");
    case TControlMessage::ImageIndexOutOfRange: return QStringLiteral("Image list index out of bounds");
    case TControlMessage::ImageSizeMismatch: return QStringLiteral("Invalid image size");
    case TControlMessage::RegistryWriteFailed: return QStringLiteral("Failed to set data for '%1'");
  }
  // Reached by a value that has no case above; the caller then gets a null string.
  return {};
}

QString ControlMessage(TControlMessage message, const QString& arg) { return ControlMessage(message).arg(arg); }

}  // namespace tavrino::rz
