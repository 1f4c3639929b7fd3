#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "platform/base/errors.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

// The component's own error messages, raised as EDaruZadeError.
enum class TRVError {
  NilParameter,
  NotFormatted,
  NoMemory,
  CantGetSetItemInfo,
  CantPerformUnicode,
  InvalidCheckpointIndex,  // %d
  TagsTypesMismatch,
  InvalidCheckpointData,
  ItemIndexOutOfBounds,
  CheckpointExists,
  PrintStyleNotAssigned,
  InvalidPageNumber,
  NotSupportedForItemFormattedData,
  NotSupportedInEditor,
  Undo,
  Checkpoint,
  StyleNoAlreadyRegistered,
  CantModifyEmptyUndoList,
  IncorrectUndoAdding,
  UndoBufferEmpty,
  NegativeValue,
  InvalidRVF,
  InvalidCaretPosition,
  InternalPrinting,
  ComparingPositions,
  PropertyNotValidHere,
  Generic,
  CircularStyleTemplates,
  WrongStyleTemplateParent,
  ReadingRVFSubdocument,
  ReportHelperFormat,
  InvalidPropertyValue,  // %s
  RTFSingleStyleSheet,
  StyleTemplateWithMainRVStyle,
  HeaderStyleTemplates,
  HeaderStyleTemplateMismatch,
  SavingImageToDocX,
};

QString RVErrorText(TRVError code);

class EDaruZadeError : public Exception {
 public:
  using Exception::Exception;
  explicit EDaruZadeError(TRVError code) : Exception(RVErrorText(code)) {}
};

// Failures of the run-time conversions and streams the component relies on.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
// An index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(int index) : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};
// A broken internal rule; the text is always "Assertion failure".
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed() : Exception(QStringLiteral("Assertion failure")) {}
};

[[noreturn]] void RaiseRVError(TRVError code);
[[noreturn]] void RaiseRVError(TRVError code, int arg);
[[noreturn]] void RaiseRVError(TRVError code, const QString& arg);

QString RVListTypeName(TRVListType type);  // "bullet", "1,2,3" ...
QString RVTabAlignName(TRVTabAlign align);  // "left", "right", "center"

// Clipboard formats the component exchanges, registered by name once per process in the order RVF, RTF,
// URL, HTML. Each identifier stands for a MIME type of its own (ClipboardFormatMimeType).
uint16_t RVClipboardFormatRVF();
uint16_t RVClipboardFormatRTF();
uint16_t RVClipboardFormatURL();
uint16_t RVClipboardFormatHTML();

// The component's formats travel as MIME types of their own (RVF), or as the MIME types other programs know
// (RTF "text/rtf", URL "text/x-moz-url", HTML "text/html"); 8-bit text in the "ANSI" code page has its own
// type beside Qt's Unicode text.
inline constexpr const char* RVFMimeType = "application/x-daruzade-rvf";
inline constexpr const char* RVAnsiTextMimeType = "text/plain;charset=gbk";
// The RVF block on the clipboard: a 32-bit little-endian byte count, then the RVF.
QByteArray PackRVFClipboardData(const QByteArray& rvf);
// False when the block is shorter than its count says.
bool UnpackRVFClipboardData(QByteArrayView block, QByteArray& rvf);

// Registers a clipboard format by name: the same name always gives the same identifier (0xC000 up).
uint16_t RegisterClipboardFormat(const QString& name);
QString ClipboardFormatName(uint16_t format);  // empty for an unknown identifier
// The MIME type under which a registered format travels through QMimeData: the component's four formats as
// above, other names in Qt's own spelling of a named Windows clipboard format.
QString ClipboardFormatMimeType(uint16_t format);

}  // namespace tavrino::rv
