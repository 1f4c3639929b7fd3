#pragma once
#include <cstdint>

namespace tavrino::rv {

// A piece of an item on a formatted line: what the items size and paint themselves into. The layout
// derives its kinds of draw items from it.
class TRVDrawLineInfo {
 public:
  virtual ~TRVDrawLineInfo() = default;

  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ItemNo = 0;
  int32_t Offs = 0;    // text: 1-based offset of the first character shown; 0 for other items
  int32_t Length = 0;  // text: characters shown; 0 for other items
  bool FromNewLine = false;
  bool FromNewPara = false;
  bool FloatingAboveUsed = false;
};

}  // namespace tavrino::rv
