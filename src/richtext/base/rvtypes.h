#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace tavrino::rv {

// 8-bit text in some code page.
using TRVAnsiString = QByteArray;
// 8-bit text, or the raw UTF-16LE bytes of Unicode item text (two bytes a character).
using TRVRawByteString = QByteArray;
using TRVUnicodeString = QString;
// A Windows code page number; 0 is the "ANSI" code page (GBK here), 1 the OEM one, 2 the Mac one.
using TRVCodePage = int;

// Item options, one byte, bit values as RVF stores them.
enum TRVItemOption : uint8_t {
  rvioSameAsPrev = 1,
  rvioPageBreakBefore = 2,
  rvioBR = 4,
  rvioUnicode = 8,
  rvioClearLeft = 16,
  rvioClearRight = 32,
  rvioGroupWithNext = 64,
};
using TRVItemOptions = uint8_t;

enum TRVListType : uint8_t {
  rvlstBullet,
  rvlstPicture,
  rvlstImageList,
  rvlstDecimal,
  rvlstLowerAlpha,
  rvlstUpperAlpha,
  rvlstLowerRoman,
  rvlstUpperRoman,
  rvlstImageListCounter,
  rvlstUnicodeBullet,
};

enum TRVTabAlign : uint8_t { rvtaLeft, rvtaRight, rvtaCenter };

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// Special characters shown when a document shows them, as bits of RVShownSpecialCharacters.
enum TRVSpecialCharacter : unsigned {
  rvscSpace = 1u << 0,
  rvscNBSP = 1u << 1,
  rvscTab = 1u << 2,
  rvscParagraph = 1u << 3,
  rvscSoftHyphen = 1u << 4,
  rvscParagraphAttrs = 1u << 5,
  rvscFloatingObjects = 1u << 6,
};
using TRVSpecialCharacters = unsigned;

// An item tag: an integer, or (when the document's tags are strings) a string, 0 standing for none.
using TRVTag = std::variant<int32_t, QString>;

// Process-wide settings of the text styles; every layer reads them.
inline TRVSpecialCharacters RVShownSpecialCharacters = 0x7F;
// The high-precision formatting space: coordinates multiplied by the factor, fonts at that resolution.
inline int RVPrecisionFactor = 100;
inline int RVPrecisionPPI = 9600;

}  // namespace tavrino::rv
