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

// What a list does with a value it already holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };

// Library-wide delay after the last searching key before a list's incremental search starts afresh.
inline constexpr int IncrementalSearchResetInterval = 1500;

// State bits of an owner-drawn item, as the system passes them.
using TOwnerDrawState = uint16_t;
inline constexpr TOwnerDrawState odSelected = 0x0001, odGrayed = 0x0002, odDisabled = 0x0004, odChecked = 0x0008,
                                 odFocused = 0x0010, odDefault = 0x0020, odHotLight = 0x0040, odInactive = 0x0080,
                                 odNoAccel = 0x0100, odNoFocusRect = 0x0200, odComboBoxEdit = 0x1000;

}  // namespace tavrino::rz
