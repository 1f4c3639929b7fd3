#pragma once
#include <cstdint>

namespace tavrino::rv {

class TRVFootnoteRefList;
struct TRVScreenAndDevice;

// A piece of an item on a formatted line: one non-text item, or a run of characters of a text item, at a
// place in document pixels. Items size and paint themselves into it; the layout derives the kinds that
// carry justification, line spacing and floating rectangles. Properties without a field answer 0 and
// ignore what is written.
class TRVDrawLineInfo {
 public:
  TRVDrawLineInfo() = default;
  TRVDrawLineInfo(int32_t left, int32_t top, int32_t width, int32_t height, int32_t itemNo, bool fromNewLine) {
    SetData(left, top, itemNo, fromNewLine);
    SetSize(width, height);
  }
  TRVDrawLineInfo(const TRVDrawLineInfo&) = delete;
  TRVDrawLineInfo& operator=(const TRVDrawLineInfo&) = delete;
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
  // A floating item placed on an earlier line still reaches this one.
  bool FloatingAboveUsed = false;

  // Justification space at the draw item's left.
  virtual int32_t GetSpaceAtLeft() const { return 0; }
  virtual void SetSpaceAtLeft(int32_t) {}
  // Line spacing stored above and below the line.
  virtual int32_t GetExtraSpaceAbove() const { return 0; }
  virtual void SetExtraSpaceAbove(int32_t) {}
  virtual int32_t GetExtraSpaceBelow() const { return 0; }
  virtual void SetExtraSpaceBelow(int32_t) {}
  // The box of the object shown; a floating item answers its float rectangle.
  virtual int32_t ObjectHeight() const { return Height; }
  virtual int32_t ObjectLeft() const { return Left; }
  virtual int32_t ObjectTop() const { return Top; }
  virtual int32_t ObjectWidth() const { return Width; }
  virtual void SetData(int32_t left, int32_t top, int32_t itemNo, bool fromNewLine) {
    Left = left;
    Top = top;
    ItemNo = itemNo;
    FromNewLine = fromNewLine;
  }
  virtual void SetSize(int32_t width, int32_t height) {
    Width = width;
    Height = height;
  }
  // Splitting across pages; only draw items of items that can be split answer True.
  virtual bool InitSplit(const TRVScreenAndDevice&, bool /*ignorePageBreaks*/) { return false; }
  virtual bool CanSplitFirst(int /*y*/, const TRVScreenAndDevice&, bool /*firstOnPage*/, bool /*pageHasFootnotes*/,
                             bool /*footnotesChangeHeight*/, bool /*ignorePageBreaks*/) {
    return false;
  }
  virtual bool SplitAt(int /*y*/, const TRVScreenAndDevice&, bool /*firstOnPage*/,
                       TRVFootnoteRefList*& /*footnoteRVDataList*/, int& /*maxHeight*/,
                       bool /*footnotesChangeHeight*/, bool /*ignorePageBreaks*/) {
    return false;
  }
};

}  // namespace tavrino::rv
