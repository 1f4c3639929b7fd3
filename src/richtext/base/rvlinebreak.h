#pragma once
#include <QStringView>

namespace tavrino::rv {

// Line-breaking classes of UTF-16 code units (UAX #14 names); the pair table works on these numbers.
enum TRVLineBreakClass : int {
  lbcOP = 0, lbcCL = 1, lbcQU = 2, lbcGL = 3, lbcNS = 4, lbcEX = 5, lbcSY = 6, lbcUnused = 7, lbcPR = 8,
  lbcPO = 9, lbcNU = 10, lbcAL = 11, lbcIS = 12, lbcID = 13, lbcIN = 14, lbcHY = 15, lbcBA = 16, lbcBB = 17,
  lbcB2 = 18, lbcZW = 19, lbcCM = 20,
};

int GetLineBreakClass(char16_t ch);
// 0: a break is permitted between the two classes; 1: only when a space follows the first character; 2: never.
int LineBreakPairValue(int before, int after);

// Searching back from text[index], the index of the character after which the line may end, or -1.
int FindLineBreakBackward(QStringView text, int index, bool isLast, bool skipSpaces);
// The number of characters of s that stay before its first permitted break (trailing spaces not counted),
// -1 for a break before its first non-space character when reportLeadingBreak; without any break, the
// length without trailing spaces, and lastChar the last non-space character (a space for spaces only).
int FindLineBreakForward(QStringView s, char16_t prevChar, bool reportLeadingBreak, char16_t& lastChar);

}  // namespace tavrino::rv
