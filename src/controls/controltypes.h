#pragma once
#include <cstdint>

namespace tavrino::rz {

// Frame styles; TFrameStyle is the subrange fsNone..fsFlatBold.
enum TFrameStyleEx : uint8_t {
  fsNone,
  fsFlat,
  fsGroove,
  fsBump,
  fsLowered,
  fsButtonDown,
  fsRaised,
  fsButtonUp,
  fsStatus,
  fsPopup,
  fsFlatBold,
  fsFlatRounded
};
using TFrameStyle = TFrameStyleEx;

enum TSide : uint8_t { sdLeft, sdTop, sdRight, sdBottom };
// A set of TSide, bit n = side n; all four (15) is the usual default.
using TSides = uint8_t;
inline constexpr TSides sdAllSides = 15;
inline constexpr TSides SideBit(TSide side) { return static_cast<TSides>(1u << side); }
inline constexpr bool HasSide(TSides sides, TSide side) { return sides & SideBit(side); }

enum TFramingPreference : uint8_t { fpCustomFraming, fpXPThemes };
enum TBlinkState : uint8_t { bsOn, bsOff };
enum TAlignmentVertical : uint8_t { avTop, avCenter, avBottom };
enum TTextStyle : uint8_t { tsNormal, tsRaised, tsRecessed, tsShadow };
enum TOrientation : uint8_t { orHorizontal, orVertical };
enum TRzHotTrackColorType : uint8_t { htctComplement, htctActual };
enum TRzVisualStyle : uint8_t { vsClassic, vsWinXP, vsGradient };
enum TRzGradientColorStyle : uint8_t { gcsSystem, gcsMSOffice, gcsCustom };
enum TRzButtonHotTrackStyle : uint8_t { htsInterior, htsFrame };
enum TRzGroupBarGradientPath : uint8_t { gpTopToBottom, gpBottomToTop };

enum TGradientDirection : uint8_t {
  gdDiagonalUp,
  gdDiagonalDown,
  gdHorizontalEnd,
  gdHorizontalCenter,
  gdHorizontalBox,
  gdVerticalEnd,
  gdVerticalCenter,
  gdVerticalBox,
  gdSquareBox,
  gdBigSquareBox
};

enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };

// Library-wide delay after the last searching key before a list's incremental search starts afresh.
inline constexpr int IncrementalSearchResetInterval = 1500;

}  // namespace tavrino::rz
