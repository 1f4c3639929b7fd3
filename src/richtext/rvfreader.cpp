/*
 * Walks a byte buffer whose lines may be plain text, UTF-16 or sized blocks, with ReadMode
 * choosing the framing at each step. ReadLine hands out a view into the buffer without copying, so
 * the buffer must outlive the lines, and in the text modes it stops in front of the terminator for
 * EndLine to take. A block passes through rmBeforeBinary, rmBinary and back to rmText: EndLine
 * makes the first change, ReadLine the second.
 */
#include "richtext/rvfreader.h"

namespace tavrino::rv {

// The low byte comes first, so 0x2029 matches the bytes 29 20.
bool TRVFLineReader::SkipUnit(char16_t unit) {
  if (FData.size() - FPos >= 2 && uint8_t(FData[FPos]) == (unit & 0xFF) && uint8_t(FData[FPos + 1]) == (unit >> 8)) {
    FPos += 2;
    return true;
  }
  return false;
}

bool TRVFLineReader::ReadLine(QByteArrayView& line) {
  const qsizetype size = FData.size();
  switch (ReadMode) {
    case rmBinary: {
      if (size - FPos < 4) return false;
      const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
      // Lowest byte first: 05 00 00 00 is 5. A set top bit makes n negative, which the next check
      // refuses.
      const int32_t n = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      if (n < 0 || n > size - FPos - 4) return false;
      line = FData.sliced(FPos + 4, n);
      FPos += 4 + n;
      // Back to text before EndLine runs, so that it also takes a line end found after the block.
      ReadMode = rmText;
      return true;
    }
    case rmUnicode:
    case rmAfterUnicode: {
      const qsizetype start = FPos;
      while (size - FPos >= 2) {
        const char16_t u = char16_t(uint8_t(FData[FPos]) | uint8_t(FData[FPos + 1]) << 8);
        if (u == 0x2029 || u == 0) break;
        FPos += 2;
      }
      line = FData.sliced(start, FPos - start);
      return true;
    }
    default: {
      const qsizetype start = FPos;
      while (FPos < size) {
        const char c = FData[FPos];
        if (c == 0 || c == '\n' || c == '\r') break;
        ++FPos;
      }
      line = FData.sliced(start, FPos - start);
      return true;
    }
  }
}

bool TRVFLineReader::EndLine() {
  const qsizetype size = FData.size();
  switch (ReadMode) {
    case rmBeforeBinary:
    case rmBeforeUnicode:
      if (size - FPos < 2 || FData[FPos] != '\r' || FData[FPos + 1] != '\n') return false;
      FPos += 2;
      ReadMode = ReadMode == rmBeforeBinary ? rmBinary : rmUnicode;
      return true;
    case rmUnicode:
    case rmAfterUnicode:
      // A 0 unit ends a line like U+2029 does and is consumed too, so that the next line starts after it.
      if (!SkipUnit(0x2029) && !SkipUnit(0) && size - FPos == 1) ++FPos;
      if (ReadMode == rmAfterUnicode) ReadMode = rmText;
      return true;
    case rmBinary:
      return true;
    case rmText:
      break;
  }
  if (FPos < size && FData[FPos] == 0) {
    ++FPos;
    return true;
  }
  if (FPos < size && FData[FPos] == '\r') ++FPos;
  if (FPos < size && FData[FPos] == '\n') ++FPos;
  return true;
}

}  // namespace tavrino::rv
