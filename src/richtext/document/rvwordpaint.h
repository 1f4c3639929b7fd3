#pragma once
#include <QRect>

#include "richtext/base/rvclasses.h"

namespace tavrino::rv {

class TCanvas;
class TCustomRVData;
class TRVDrawLineInfo;

// Decorates a character range of a text item, drawn after the text.
class TRVWordPainter {
 public:
  TRVWordPainter(int startOffs, int length) : StartOffs(startOffs), Length(length) {}
  virtual ~TRVWordPainter() = default;

  int StartOffs;  // 1-based, in characters
  int Length;

  virtual void Draw(TCanvas& canvas, const TRVDrawLineInfo& ditem, TCustomRVData* rvData, const QRect& r,
                    int index) = 0;
};

// A misspelled word: a zigzag under it in the style sheet's live-spelling colour.
class TRVWordMisspellPainter : public TRVWordPainter {
 public:
  using TRVWordPainter::TRVWordPainter;
  void Draw(TCanvas& canvas, const TRVDrawLineInfo& ditem, TCustomRVData* rvData, const QRect& r,
            int index) override;
};

// The painters of one item; deleting and clearing free them.
class TRVWordPainterList : public TRVList<TRVWordPainter> {};

}  // namespace tavrino::rv
