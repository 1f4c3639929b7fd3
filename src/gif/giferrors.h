/*
 * Gives the codec its message texts, its exception types and the callback type for warnings. A
 * failure goes through RaiseGIFError, which turns a text into a thrown GIFException, while a
 * warning is passed to a TGIFWarning handler with its sender and severity. Exhausted resources and
 * overflow have types of their own beside GIFException, so a handler for one does not catch the
 * others.
 */
#pragma once
#include <QString>
#include <functional>

#include "platform/base/errors.h"

namespace tavrino::gif {

// Every message and warning text of the codec lives here; callers raise or warn by these names.
inline constexpr const char* sOutOfData = "Premature end of data";
inline constexpr const char* sTooManyColors = "Color table overflow";
inline constexpr const char* sBadColorIndex = "Invalid color index";
inline constexpr const char* sBadVersion = "Unsupported GIF version";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
inline constexpr const char* sScreenBadColorSize = "Invalid number of colors specified in Screen Descriptor";
inline constexpr const char* sImageBadColorSize = "Invalid number of colors specified in Image Descriptor";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
inline constexpr const char* sBadExtensionLabel = "Invalid extension introducer";
inline constexpr const char* sOutOfMemDIB = "Failed to allocate memory for GIF DIB";
inline constexpr const char* sDecodeTooFewBits = "Decoder bit buffer under-run";
inline constexpr const char* sDecodeCircular = "Circular decoder table entry";
inline constexpr const char* sBadTrailer = "Invalid Image trailer";
inline constexpr const char* sBadExtensionInstance = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sBadBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* sBadBlock = "Unknown GIF block type";
inline constexpr const char* sUnsupportedClass = "Object type not supported for operation";
inline constexpr const char* sInvalidData = "Invalid GIF data";
inline constexpr const char* sBadHeight = "Image height too small for contained frames";
inline constexpr const char* sBadWidth = "Image width too small for contained frames";
inline constexpr const char* sFailedPaste = "Failed to store GIF on clipboard";
inline constexpr const char* sScreenSizeExceeded = "Image exceeds Logical Screen size";
inline constexpr const char* sNoColorTable = "No global or local color table defined";
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sInvalidPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sBadDimension = "Invalid image dimensions";
inline constexpr const char* sNoDIB = "Image has no DIB";
// WriteCheck throws this as a plain Exception, so a handler for GIFException misses a failed
// write.
inline constexpr const char* sInvalidStream = "Invalid stream operation";
inline constexpr const char* sInvalidColor = "Color not in color table";
inline constexpr const char* sInvalidBitSize = "Invalid Bits Per Pixel value";
inline constexpr const char* sEmptyColorMap = "Color table is empty";
inline constexpr const char* sEmptyImage = "Image is empty";
inline constexpr const char* sInvalidReduction = "Invalid reduction method";
inline constexpr const char* sUnsupportedClipboardFormat = "Unsupported clipboard format";
inline constexpr const char* sGIFImage = "GIF Image";
inline constexpr const char* sOutOfResources = "Out of system resources";
inline constexpr const char* sIntOverflow = "Integer overflow";

// In TGIFImage a stage text goes with the first and the last Progress call of an operation alike.
inline constexpr const char* sProgressLoading = "Loading...";
inline constexpr const char* sProgressSaving = "Saving...";
inline constexpr const char* sProgressConverting = "Converting...";
inline constexpr const char* sProgressRendering = "Rendering...";
inline constexpr const char* sProgressCopying = "Copying...";
inline constexpr const char* sProgressOptimizing = "Optimizing...";

enum TGIFVersion { gvUnknown, gv87a, gv89a };
enum TGIFSeverity { gsInfo, gsWarning, gsError };

// Root of the codec's objects, so that a warning can name whichever object raised it.
class TPersistent {
 public:
  // Virtual, so that the type is polymorphic and a handler can tell senders apart with
  // dynamic_cast.
  virtual ~TPersistent() = default;
};

using TGIFWarning = std::function<void(TPersistent* Sender, TGIFSeverity Severity, const QString& Message)>;

// The graphics framework's "not a valid picture" error, which the codec's own error refines.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// Caught as EInvalidGraphic too, so code that handles bad pictures in general needs no knowledge
// of the codec.
class GIFException : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

// Thrown by CheckGdiHandle for an empty handle; it derives straight from Exception and so passes
// handlers for EInvalidGraphic.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// Thrown by AlignedLineBytes for a negative size, an alignment of zero or less, or a line whose
// byte count does not fit an int.
class EIntOverflow : public Exception {
 public:
  using Exception::Exception;
};

// The noreturn mark matters to callers such as ReadStreamByte, which go on to use a value that is
// set only if this was not called.
[[noreturn]] void RaiseGIFError(const QString& message);
// Takes the constants above directly; they have to stay Latin-1, since the conversion reads one
// character per byte.
[[noreturn]] inline void RaiseGIFError(const char* message) { RaiseGIFError(QString::fromLatin1(message)); }

}  // namespace tavrino::gif
