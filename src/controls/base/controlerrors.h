#pragma once
#include "platform/base/errors.h"

namespace tavrino::rz {

// The controls' own failure texts, kept in one table.
enum class TControlMessage {
  NoRegIniFile,      // "No TRzRegIniFile component specified"
  NoRegIniFileLoad,  // the frame controller's Load without a store
  NoRegIniFileSave,  // the frame controller's Save without a store
  ImageIndexOutOfRange,
  ImageSizeMismatch,
  RegistryWriteFailed,  // "Failed to set data for '%1'"
  InvalidTreeLevel,     // a tree text line two levels below the previous one: level %1, text %2
  TabCacheCapacity,
  TabSaveDC,
  TabCreateRegion,
  TabShapePoints,
  InvalidPageIndex,  // %1 the value, %2 the last page index
  PageVisible,
  ListIndexOutOfBounds,  // "List index out of bounds (%1)"
  MaskEditError,        // an edit's text that its mask rejects
  NoParent,             // "No parent specified": a size panel's limits without a parent
  DateExceedsMaximum,   // "Date exceeds maximum of %1"
  DateLessThanMinimum,  // "Date is less than minimum of %1"
  DateBeyondRange,      // "Date is beyond valid date range"
};
QString ControlMessage(TControlMessage message);
QString ControlMessage(TControlMessage message, const QString& arg);
QString ControlMessage(TControlMessage message, const QString& arg1, const QString& arg2);

// Every failure of the controls library; the kinds below let callers tell them apart.
class EControlError : public Exception {
 public:
  explicit EControlError(TControlMessage message) : Exception(ControlMessage(message)) {}
  using Exception::Exception;
};

// A settings user (frame controller, toolbar) was asked to load or save without a settings store.
class ENoRegIniFile : public EControlError {
 public:
  using EControlError::EControlError;
};

// Image list operations on an index it does not hold, or an image of another size.
class EInvalidOperation : public EControlError {
 public:
  using EControlError::EControlError;
};

// An edit mask rejected the text.
class EDBEditError : public EControlError {
 public:
  using EControlError::EControlError;
};

}  // namespace tavrino::rz
