#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include "richtext/document/rvdata.h"
#include "richtext/style/rvlistinfo.h"

namespace tavrino::rv {

class TCustomRVData;
class TRVStyle;

// Style references: the style's name quoted and encoded when names are used (never for the paragraph
// default text style 2147483647 or a negative number), else the number.
QByteArray FormatRVFStyleNo(const TRVStyle* rvStyle, bool useStyleNames, int styleNo);
QByteArray FormatRVFParaNo(const TRVStyle* rvStyle, bool useStyleNames, int paraNo);
// With the document's style sheet and rvfoUseStyleNames; -1 when the item is forced onto the previous line.
QByteArray FormatItemRVFParaNo(int paraNo, TCustomRVData* rvData, bool forceSameAsPrev);

// A number, or a quoted style name looked up exactly (0 when no style has it; nameUsed tells which).
// False only for a malformed number.
bool ReadRVFStyleNo(const TRVStyle* rvStyle, QByteArrayView& p, int& styleNo, bool& nameUsed, bool utf8);
bool ReadRVFParaNo(const TRVStyle* rvStyle, QByteArrayView& p, int& paraNo, bool& nameUsed, bool utf8);

// The image lists of list styles stored in or read from RVF, found by tag through the document.
class TRVFImageListSource : public TRVImageListSource {
 public:
  explicit TRVFImageListSource(TCustomRVData& rvData) : FRVData(rvData) {}
  TCustomImageList* RVFImageListNeeded(int imageListTag) override { return FRVData.RVFImageListNeeded(imageListTag); }

 private:
  TCustomRVData& FRVData;
};

}  // namespace tavrino::rv
