/*
 * Maps each message code to its English text and fills in the arguments. The two overloads with
 * arguments fetch the raw template from the first one and substitute into it, so wording is
 * changed in one place.
 */
#include "controls/base/controlerrors.h"

namespace tavrino::rz {

// Templates come back with their %1 and %2 still in place, so codes that carry placeholders belong
// with the overload taking as many arguments.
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
    case TControlMessage::InvalidTreeLevel: return QStringLiteral("Invalid level (%1) for item \"%2\"");
    case TControlMessage::TabCacheCapacity:
      return QStringLiteral("Capacity must be -1 (to cache all regions) or > 0");
    case TControlMessage::TabSaveDC: return QStringLiteral("Error saving device context");
    case TControlMessage::TabCreateRegion: return QStringLiteral("Error creating region");
    case TControlMessage::TabShapePoints: return QStringLiteral("Incorrect number of points in tab shape");
    case TControlMessage::InvalidPageIndex:
      return QStringLiteral("%1 is an invalid PageIndex value. PageIndex must be between 0 and %2");
    case TControlMessage::PageVisible: return QStringLiteral("You cannot change the Visible property of a page");
    case TControlMessage::ListIndexOutOfBounds: return QStringLiteral("List index out of bounds (%1)");
    case TControlMessage::MaskEditError:
      return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
    case TControlMessage::NoParent: return QStringLiteral("No parent specified");
    case TControlMessage::DateExceedsMaximum: return QStringLiteral("Date exceeds maximum of %1");
    case TControlMessage::DateLessThanMinimum: return QStringLiteral("Date is less than minimum of %1");
    case TControlMessage::DateBeyondRange: return QStringLiteral("Date is beyond valid date range");
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
  // warn when a new code has no text.
  return {};
}

// Fills the lowest-numbered placeholder, so a template with two keeps its %2.
QString ControlMessage(TControlMessage message, const QString& arg) { return ControlMessage(message).arg(arg); }

// Both arguments are substituted in one pass, so a first argument that itself contains %2 stays as
// it is instead of being replaced by the second. InvalidTreeLevel with 3 and Node gives: Invalid
// level (3) for item "Node".
QString ControlMessage(TControlMessage message, const QString& arg1, const QString& arg2) {
  return ControlMessage(message).arg(arg1, arg2);
}

}  // namespace tavrino::rz
