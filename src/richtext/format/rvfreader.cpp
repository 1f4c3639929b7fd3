#include "richtext/format/rvfreader.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/base/errors.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"

namespace tavrino::rv {

// ---- line framing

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
      const int32_t n = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      if (n < 0 || n > size - FPos - 4) return false;
      line = FData.sliced(FPos + 4, n);
      FPos += 4 + n;
      ReadMode = rmText;
      return true;
    }
    case rmUnicode:
    case rmAfterUnicode: {
      const qsizetype start = FPos;
      if constexpr (std::endian::native == std::endian::little) {
        // Four units at a time while none of them is U+2029 or 0.
        constexpr uint64_t ones = 0x0001000100010001, highs = 0x8000800080008000;
        constexpr uint64_t separators = 0x2029202920292029;
        while (size - FPos >= 8) {
          uint64_t units;
          std::memcpy(&units, FData.data() + FPos, 8);
          const uint64_t separated = units ^ separators;
          if (((units - ones) & ~units & highs) | ((separated - ones) & ~separated & highs)) break;
          FPos += 8;
        }
      }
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

// ---- reader

namespace {

struct TRVFStyleMappings {
  std::unique_ptr<TRVIntegerList>*Text = nullptr, *Para = nullptr, *List = nullptr;
  TRVStyleUnits* Units = nullptr;
};

struct TRVFHeader {
  int StyleNo = 0;
  int ParaNo = 0;
  int ReadType = 0;
  int ExtraValue = 0;  // the -9 subtype
  int DataCount = 0;
  int DataRead = 0;
  std::unique_ptr<TCustomRVItemInfo> Item;
  QByteArray Name;
  QByteArray ClassName;  // the background picture's graphic class
  int Version = 0, SubVersion = 0;
  bool UTF8Strings = false;
  int RaiseEvent = 0, PersistentCheckpoint = 0;
  TRVTag CheckPointTag = int32_t{0};
  bool AssociatedTextStyleNameUsed = false;
  bool ParaNameUsed = false;
};

class TRVFReader {
 public:
  TRVFReader(TCustomRVData& data, const TRVFStyleMappings& mappings, int index, bool allowReplaceStyles,
             bool editFlag, TColor& color, TRVBackground* background, TRVLayoutInfo* layout, int appendParaNo,
             bool append)
      : FData(data),
        FIndex(std::clamp(index, 0, data.ItemCount())),
        FAllowReplace(allowReplaceStyles),
        FEditFlag(editFlag),
        FColor(color),
        FBackground(background),
        FLayout(layout),
        FAppendParaNo(appendParaNo),
        FAppend(append),
        FStreamUnits(*mappings.Units),
        FTextMapping(*mappings.Text),
        FParaMapping(*mappings.Para),
        FListMapping(*mappings.List) {
    FStyle = data.GetRVStyle();
    FOptions = data.GetRVFOptions();
    FTagsArePChars = data.TagsArePChars();
    // Appended items take the document's own pending checkpoint first; inserted ones leave it at the end.
    if (FIndex >= FData.ItemCount() && FData.NotAddedCP) {
      FCP.reset(std::exchange(FData.NotAddedCP, nullptr));
      --FData.CPCount;
      FCPIsOwn = true;
    }
  }
  ~TRVFReader() {
    if (FCP) FreeWaitingCheckpoint();
  }

  bool Read(QByteArrayView bytes) {
    bool ok = false;
    const int startIndex = FIndex;
    try {
      ok = ReadLines(bytes);
    } catch (const std::exception& e) {
      ReportIfInternalError(e);
      ok = false;
    }
    // What was read stays, however the read ended, so it is made whole either way.
    try {
      AlignFirstParagraph(startIndex);
      // A marker never ends its paragraph: the paragraph gets an empty run, also when a fault ended the
      // stream after the marker (the document keeps what was read, and must load back the same).
      if (FIndex > startIndex && FData.GetItem(FIndex - 1)->StyleNo == rvsListMarker &&
          (FIndex == FData.ItemCount() || FData.IsParaStart(FIndex))) {
        if (FIndex == FData.ItemCount()) {
          FData.AddNLR(TRVRawByteString(), 0, -1);
        } else {
          auto empty = TextItemClass().Create(&FData);
          empty->StyleNo = 0;
          empty->ParaNo = FData.GetItem(FIndex - 1)->ParaNo;
          empty->ItemOptions |= rvioSameAsPrev;
          if (FStyle && FStyle->TextStyles().Count() > 0 && FStyle->TextStyles().Items(0)->Unicode)
            empty->ItemOptions |= rvioUnicode;
          FData.InsertItemAsIsR(FIndex, TRVRawByteString(), std::move(empty), false);
        }
      }
    } catch (const std::exception& e) {
      ReportIfInternalError(e);
      ok = false;
    }
    // A checkpoint no item took stays pending only after the last item of the document, and only when the
    // document has none of its own waiting there; the document's own is never lost.
    if (FCP) {
      if ((ok && FIndex >= FData.ItemCount() && !FData.NotAddedCP) || (FCPIsOwn && !FData.NotAddedCP))
        MakeWaitingCheckpointPending();
      else
        FreeWaitingCheckpoint();
    }
    if (FReadTemplates && FData.UseStyleTemplates() && !(FData.State & rvstLoadingAsSubDoc))
      FData.DoStyleTemplatesChange();
    return ok;
  }

 private:
  bool ReadLines(QByteArrayView bytes);
  void AlignFirstParagraph(int startIndex);
  bool ReadHeader(QByteArrayView line);
  bool MapTextStyle(int& styleNo);
  bool DataLine(QByteArrayView line);
  // A block line's bytes: a sized block as it is, hexadecimal text decoded (False when it is not hexadecimal).
  bool BlockBytes(QByteArrayView line, QByteArray& bytes) const;
  bool DocDataLine(QByteArrayView line);
  bool BackgroundLine(QByteArrayView line);
  bool ReadCollection(int subtype, QByteArrayView block);
  bool InsertItem(std::unique_ptr<TCustomRVItemInfo> item, TRVRawByteString text);
  // A marker's list number through the list mapping, and into the style sheet's list styles.
  void MapMarkerList(TRVMarkerItemInfo& marker);
  bool InsertText(QByteArrayView line);
  // Converts a text item's text to its style's Unicode or 8-bit form, with the warning of the conversion.
  void MatchTextStyle(TCustomRVItemInfo& item, TRVRawByteString& text);
  // A style block can follow items (it never does in what the writer makes): the items already in the
  // document must still name styles of the collection that replaces the style sheet's.
  bool ItemsFitStyles(int subtype, int count) const;
  // After such a replacement: numbers beyond the new styles become 0 (the option allowed it), and text
  // takes the Unicode or 8-bit form of its new style.
  void RevisitItems();
  void DiscardStreamCheckpoint();
  void MakeWaitingCheckpointPending();
  void FreeWaitingCheckpoint();
  void Warn(TRVFWarning w) { FData.SetRVFWarnings(FData.GetRVFWarnings() | w); }
  TRVStyleUnits StyleUnits() const { return FStyle ? FStyle->Units : rvstuPixels; }

  TCustomRVData& FData;
  int FIndex;  // where the next item read goes
  TRVStyle* FStyle = nullptr;
  TRVFOptions FOptions = 0;
  bool FTagsArePChars = false;
  bool FAllowReplace;
  bool FEditFlag;  // an editor's insertion: text protected against it stays out
  TColor& FColor;
  TRVBackground* FBackground;
  TRVLayoutInfo* FLayout;
  int FAppendParaNo;
  bool FAppend;
  // The checkpoint waiting for the next item read: from a -2 record of the stream, or the document's own
  // pending one when items are appended. Counted in CPCount only once it is attached or made pending.
  std::unique_ptr<TRVCPInfo> FCP;
  bool FCPIsOwn = false;
  bool FIsFirst = true;

  TRVFLineReader* FLines = nullptr;
  TRVFHeader FHeader;
  TRVFReadState FState = rstHeader;
  // Kept by the document's root for the whole read, nested reads (cells, notes) included.
  TRVStyleUnits& FStreamUnits;
  std::unique_ptr<TRVIntegerList>&FTextMapping, &FParaMapping, &FListMapping;
  std::unique_ptr<TRVStyleTemplateCollection> FReadTemplates;  // the stream's templates, once read
  bool ReadStyleTemplates(QByteArrayView block);
  // The template links of styles read from the stream, moved to the style sheet's templates.
  void AdjustStyleTemplateRefs(TCustomRVInfos& read);
};

bool TRVFReader::MapTextStyle(int& styleNo) {
  const bool toZero = (FOptions & rvfoConvUnknownStylesToZero) != 0;
  if (FTextMapping) {
    if (styleNo >= FTextMapping->Count()) {
      Warn(rvfwConvUnknownStyles);
      if (!toZero) return false;
      styleNo = 0;
    } else {
      styleNo = (*FTextMapping)[styleNo];
    }
  }
  const int count = FStyle ? FStyle->TextStyles().Count() : 0;
  if (styleNo >= count) {
    Warn(rvfwConvUnknownStyles);
    if (!toZero) return false;
    styleNo = 0;
  }
  return true;
}

bool TRVFReader::ReadHeader(QByteArrayView p) {
  FHeader.Item.reset();
  FHeader.Name.clear();
  FHeader.DataRead = 0;
  FHeader.AssociatedTextStyleNameUsed = false;
  FHeader.ParaNameUsed = false;
  FHeader.ReadType = 0;
  FHeader.ParaNo = 0;
  FHeader.DataCount = 0;
  int styleNo = 0;
  bool nameUsed = false;
  if (AtRVFLineEnd(p) || !ReadRVFStyleNo(FStyle, p, styleNo, nameUsed, FHeader.UTF8Strings)) return false;
  FHeader.StyleNo = styleNo;
  FHeader.AssociatedTextStyleNameUsed = nameUsed;
  if (styleNo == rvsVersionInfo) {
    if (!ParseRVFInteger(p, FHeader.Version) || !ParseRVFInteger(p, FHeader.SubVersion)) return false;
    int utf8 = 0;
    if (!AtRVFLineEnd(p) && ParseRVFInteger(p, utf8) && utf8 > 0) FHeader.UTF8Strings = true;
    return true;
  }
  if (!ParseRVFInteger(p, FHeader.DataCount) || FHeader.DataCount < 0) return false;
  if (!ReadRVFParaNo(FStyle, p, FHeader.ParaNo, FHeader.ParaNameUsed, FHeader.UTF8Strings)) return false;
  // ParaNo -1 continues the previous line; other negative numbers stand for nothing.
  if (FHeader.ParaNo < -1) return false;
  const bool record = styleNo == rvsDocProperty || styleNo == rvsBack || styleNo == rvsCheckpoint;
  if (!record) FHeader.Item = CreateItemByStyleNo(&FData, styleNo);
  if (FHeader.Version > 0 && FHeader.SubVersion > 1) {
    int options = 0;
    if (!ParseRVFInteger(p, options)) return false;
    if (FHeader.Item) FHeader.Item->ItemOptions = TRVItemOptions(options & 63);
    // A document that breaks no page (a table cell's, an open cell's) takes the paragraph without its break.
    if (FHeader.Item && !FData.SupportsPageBreaks())
      FHeader.Item->ItemOptions &= ~TRVItemOptions(rvioPageBreakBefore);
  }
  if (!ParseRVFInteger(p, FHeader.ReadType)) return false;
  TRVTag tag = int32_t{0};
  const bool quotedTags = FHeader.Version > 1 || FHeader.SubVersion > 2;
  const QByteArrayView beforeTag = p;
  if (!ReadRVFTag(p, FTagsArePChars, quotedTags, FHeader.UTF8Strings, tag)) {
    // Link targets are stored as text tags; a document of integer tags reads such a tag as none rather than
    // losing the whole text.
    p = beforeTag;
    TRVTag text;
    if (FTagsArePChars || p.isEmpty() || p.front() != '"' ||
        !ReadRVFTag(p, true, quotedTags, FHeader.UTF8Strings, text))
      return false;
    tag = int32_t{0};
    Warn(rvfwConvStringTags);
  }
  if (FHeader.Item)
    FHeader.Item->Tag = tag;
  else if (styleNo == rvsCheckpoint)
    FHeader.CheckPointTag = tag;
  if (styleNo == rvsDocProperty) {
    if (!ParseRVFInteger(p, FHeader.ExtraValue)) return false;
    // The stream lists only the parameters that differ from their defaults: the others must not keep the
    // values of the document read before.
    if (FHeader.ExtraValue == 7 && FAllowReplace && (FOptions & rvfoLoadDocProperties))
      if (TRVDocParameters* params = FData.GetAbsoluteRootData()->GetDocParameters(false)) params->Reset();
    return true;
  }
  if (styleNo >= 0 && !nameUsed && styleNo != rvsDefStyle) {
    if (!MapTextStyle(styleNo)) return false;
    FHeader.StyleNo = styleNo;
    if (FHeader.Item) FHeader.Item->StyleNo = styleNo;
  }
  if (FHeader.Item && FHeader.ParaNo >= 0 && !FHeader.ParaNameUsed) {
    const bool toZero = (FOptions & rvfoConvUnknownStylesToZero) != 0;
    if (FParaMapping) {
      if (FHeader.ParaNo >= FParaMapping->Count()) {
        Warn(rvfwConvUnknownStyles);
        return false;
      }
      FHeader.ParaNo = (*FParaMapping)[FHeader.ParaNo];
    }
    const int count = FStyle ? FStyle->ParaStyles().Count() : 0;
    if (FHeader.ParaNo >= count) {
      Warn(rvfwConvUnknownStyles);
      if (!toZero) return false;
      FHeader.ParaNo = 0;
    }
  }
  if (styleNo == rvsBack) {
    int backStyle = 0, backColor = 0;
    if (!ParseRVFInteger(p, backStyle) || !ParseRVFInteger(p, backColor)) return false;
    if ((FOptions & rvfoLoadBack) && FAllowReplace) {
      FColor = backColor;
      if (FBackground) {
        FBackground->Style = backStyle >= bsNoBitmap && backStyle <= bsBottomRight ? TBackgroundStyle(backStyle)
                                                                                  : bsNoBitmap;
        FBackground->FreeImage();
      }
    }
    return true;
  }
  if (styleNo == rvsCheckpoint) {
    FHeader.RaiseEvent = FHeader.PersistentCheckpoint = 0;
    if (!AtRVFLineEnd(p)) ParseRVFInteger(p, FHeader.RaiseEvent);
    if (!AtRVFLineEnd(p)) ParseRVFInteger(p, FHeader.PersistentCheckpoint);
    return true;
  }
  if (FHeader.Item)
    return FHeader.Item->ReadRVFHeaderTail(p, &FData, FHeader.UTF8Strings, FHeader.AssociatedTextStyleNameUsed);
  return true;
}

// The items of the paragraph the read began in take the paragraph style of its first item, so that a
// paragraph continued by the stream stays one paragraph style.
void TRVFReader::AlignFirstParagraph(int startIndex) {
  const int count = FData.ItemCount();
  if (startIndex >= count) return;
  int first = startIndex;
  while (first > 0 && !FData.GetItem(first)->ParaStart(false)) --first;
  const int paraNo = FData.GetItem(first)->ParaNo;
  for (int i = first + 1; i < count && !FData.GetItem(i)->ParaStart(false); ++i) FData.GetItem(i)->ParaNo = paraNo;
}

void TRVFReader::DiscardStreamCheckpoint() {
  if (FCP && !FCPIsOwn) FreeWaitingCheckpoint();
}

void TRVFReader::MakeWaitingCheckpointPending() {
  FData.NotAddedCP = FCP.release();
  ++FData.CPCount;
  FCPIsOwn = false;
}

void TRVFReader::FreeWaitingCheckpoint() {
  TRVCPInfo* cp = FCP.release();
  FData.FreeCheckpoint(cp, false, false);
  FCPIsOwn = false;
}

bool TRVFReader::InsertItem(std::unique_ptr<TCustomRVItemInfo> item, TRVRawByteString text) {
  TCustomRVItemInfo* prev = FIndex > 0 ? FData.GetItem(FIndex - 1) : nullptr;
  int paraNo = FHeader.ParaNo;
  if (FIsFirst && FAppend) paraNo = FAppendParaNo;
  const bool canContinue = prev && !prev->GetBoolValue(rvbpFullWidth);
  if (paraNo == -1 && canContinue) {
    item->ItemOptions |= rvioSameAsPrev;
    item->ParaNo = prev->ParaNo;
  } else {
    item->ItemOptions &= ~TRVItemOptions(rvioSameAsPrev);
    item->ParaNo = paraNo < 0 ? 0 : paraNo;
  }
  if (auto* marker = IsPlainTextItem(*item) ? nullptr : dynamic_cast<TRVMarkerItemInfo*>(item.get());
      marker && !FHeader.AssociatedTextStyleNameUsed)
    MapMarkerList(*marker);
  // The item takes the waiting checkpoint; the document's own pending one stays after its last item.
  if (FCP) {
    TRVCPInfo* own = std::exchange(FData.NotAddedCP, FCP.release());
    ++FData.CPCount;
    FCPIsOwn = false;
    FData.InsertItemAsIsR(FIndex, text, std::move(item), true);
    FData.NotAddedCP = own;
  } else {
    FData.InsertItemAsIsR(FIndex, text, std::move(item), false);
  }
  FData.ControlAction(&FData, rvcaAfterRVFLoad, FIndex, FData.GetItem(FIndex));
  ++FIndex;
  FIsFirst = false;
  return true;
}

void TRVFReader::MapMarkerList(TRVMarkerItemInfo& marker) {
  if (marker.ListNo < 0) return;
  if (FListMapping) {
    if (marker.ListNo < FListMapping->Count()) {
      marker.ListNo = (*FListMapping)[marker.ListNo];
    } else {
      Warn(rvfwConvUnknownStyles);
      marker.ListNo = 0;
    }
  }
  const int count = FStyle ? FStyle->ListStyles().Count() : 0;
  if (marker.ListNo >= count) {
    Warn(rvfwConvUnknownStyles);
    marker.ListNo = count > 0 ? 0 : -1;
  }
}

bool TRVFReader::InsertText(QByteArrayView line) {
  auto item = TextItemClass().Create(&FData);
  item->Assign(*FHeader.Item);
  item->StyleNo = FHeader.Item->StyleNo;
  item->Tag = CopyItemTag(FHeader.Item->Tag, FTagsArePChars);
  // Hexadecimal text holds Unicode text in text mode, and 8-bit text with line ends in either mode. Other
  // 8-bit lines are taken as they stand, bytes 1 and 2 included.
  const bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  TRVRawByteString text = FHeader.ReadType == 3 ? HexToString(line) : line.toByteArray();
  if (unicode && text.size() % 2) text.chop(1);
  MatchTextStyle(*item, text);
  if (FEditFlag && FStyle) {
    const int styleNo = FData.GetActualStyle(item.get());
    if (styleNo >= 0 && styleNo < FStyle->TextStyles().Count() &&
        FStyle->TextStyles().Items(styleNo)->Protection.Has(rvprRVFInsertProtect)) {
      DiscardStreamCheckpoint();
      return true;
    }
  }
  return InsertItem(std::move(item), text);
}

void TRVFReader::MatchTextStyle(TCustomRVItemInfo& item, TRVRawByteString& text) {
  const bool unicode = (item.ItemOptions & rvioUnicode) != 0;
  // Styles are taken as the stream gives them; the paragraph templates adjust them later, when shown.
  TCustomRVData* absRoot = FData.GetAbsoluteRootData();
  const bool hadNoAdjustment = (absRoot->State & rvstNoStyleTemplateAdustment) != 0;
  absRoot->State |= rvstNoStyleTemplateAdustment;
  const int styleNo = FData.GetActualStyle(&item);
  if (!hadNoAdjustment) absRoot->State &= ~TRVStates(rvstNoStyleTemplateAdustment);
  if (!FStyle || styleNo < 0 || styleNo >= FStyle->TextStyles().Count()) return;
  const TFontInfo* style = FStyle->TextStyles().Items(styleNo);
  const TRVCodePage codePage = FData.GetStyleCodePage(styleNo);
  if (unicode && !style->Unicode) {
    text = RawUnicodeToAnsi(codePage, text);
    item.ItemOptions &= ~TRVItemOptions(rvioUnicode);
    Warn(rvfwConvFromUnicode);
  } else if (!unicode && style->Unicode) {
    const bool symbol = style->Charset == 2 || style->FontName.compare("Symbol", Qt::CaseInsensitive) == 0 ||
                        style->FontName.compare("Wingdings", Qt::CaseInsensitive) == 0;
    text = symbol ? SymbolAnsiToRawUnicode(text) : AnsiToRawUnicode(codePage, text);
    item.ItemOptions |= rvioUnicode;
    Warn(rvfwConvToUnicode);
  }
}

bool TRVFReader::ItemsFitStyles(int subtype, int count) const {
  if (subtype != 1 && subtype != 2) return true;  // no item kind here refers to a list style
  for (int i = 0; i < FData.ItemCount(); ++i) {
    TCustomRVItemInfo* item = FData.GetItem(i);
    const int styleNo = subtype == 2 ? item->ParaNo
                        : item->StyleNo >= 0 ? item->StyleNo
                                             : item->GetAssociatedTextStyleNo();
    if (styleNo >= count && styleNo != rvsDefStyle) return false;
  }
  return true;
}

void TRVFReader::RevisitItems() {
  const int textCount = FStyle->TextStyles().Count(), paraCount = FStyle->ParaStyles().Count();
  for (int i = 0; i < FData.ItemCount(); ++i) {
    TCustomRVItemInfo* item = FData.GetItem(i);
    if (item->ParaNo >= paraCount) item->ParaNo = 0;
    if (item->StyleNo >= textCount && item->StyleNo != rvsDefStyle) item->StyleNo = 0;
    const int assStyle = item->GetAssociatedTextStyleNo();
    if (assStyle >= textCount && assStyle != rvsDefStyle) item->SetAssociatedTextStyleNo(0);
    if (item->StyleNo >= 0) MatchTextStyle(*item, item->ItemText);
  }
}

bool TRVFReader::ReadCollection(int subtype, QByteArrayView block) {
  if (block.isEmpty() || uint8_t(block[0]) != uint8_t(TValueType::vaCollection)) return false;
  const TRVFReaderStyleMode mode =
      subtype == 1 ? FData.GetRVFTextStylesReadMode() : FData.GetRVFParaStylesReadMode();
  if (!FStyle || (!FAllowReplace && mode == rvf_sIgnore)) return true;
  if (subtype != 4 && FAllowReplace && (FOptions & rvfoCanChangeUnits) && FStreamUnits != FStyle->Units)
    FStyle->ConvertToDifferentUnits(FStreamUnits);
  if (subtype != 4 && FStreamUnits != FStyle->Units) Warn(rvfwConvUnits);
  // Read in the stream's units, then brought to the style sheet's.
  TRVStyle scratch;
  scratch.Units = FStreamUnits;
  scratch.DefaultUnicodeStyles = FStyle->DefaultUnicodeStyles;
  auto onUnknown = [this](const QString&) { Warn(rvfwUnknownStyleProperties); };
  auto merge = [&](TCustomRVInfos& target, TCustomRVInfos& read, std::unique_ptr<TRVIntegerList>& mapping,
                   TRVFReaderStyleMode mode) {
    if (scratch.Units != FStyle->Units) read.ConvertToDifferentUnits(FStyle->Units);
    if (!(FAllowReplace && FReadTemplates)) AdjustStyleTemplateRefs(read);
    // Ignored styles are not taken over, not even by a load that may replace the style sheet's.
    if (mode == rvf_sIgnore || read.Count() == 0 || mapping) return true;
    if (FAllowReplace) {
      if (!ItemsFitStyles(subtype, read.Count())) {
        Warn(rvfwConvUnknownStyles);
        if (!(FOptions & rvfoConvUnknownStylesToZero)) return false;
      }
      // The list styles read keep their list ids, so that a load and a save leave them as they were.
      auto* lists = dynamic_cast<TRVListInfos*>(&target);
      if (lists) {
        const QScopedValueRollback keepIds(lists->FDaruZadeAllowAssignListID, true);
        target.AssignFrom(read);
      } else {
        target.AssignFrom(read);
      }
      RevisitItems();
      return true;
    }
    mapping = std::make_unique<TRVIntegerList>();
    target.MergeWith(read, mode == rvf_sInsertMap ? rvs_merge_Map : rvs_merge_SmartMerge, *mapping,
                     FTextMapping.get(), [this](TCustomRVInfo* style) { FData.AfterAddStyle(style); });
    return true;
  };
  if (subtype == 1) {
    TFontInfos read(&scratch);
    ReadStyleCollection(block, read, onUnknown);
    return merge(FStyle->TextStyles(), read, FTextMapping, FData.GetRVFTextStylesReadMode());
  }
  if (subtype == 2) {
    TParaInfos read(&scratch);
    ReadStyleCollection(block, read, onUnknown);
    return merge(FStyle->ParaStyles(), read, FParaMapping, FData.GetRVFParaStylesReadMode());
  }
  TRVListInfos read(&scratch);
  TRVFImageListSource imageLists(FData);
  read.FRVData = &imageLists;
  ReadStyleCollection(block, read, onUnknown);
  read.FRVData = nullptr;
  return merge(FStyle->ListStyles(), read, FListMapping, FData.GetRVFParaStylesReadMode());
}

bool TRVFReader::BlockBytes(QByteArrayView line, QByteArray& bytes) const {
  if (FHeader.ReadType == 2) {
    bytes = line.toByteArray();
    return true;
  }
  TRVMemoryStream ms;
  if (!HexToMemoryStream(line, ms)) return false;
  bytes = ms.Bytes();
  return true;
}

bool TRVFReader::DocDataLine(QByteArrayView line) {
  const int lineNo = FHeader.DataRead;
  const bool blockLine = lineNo == 1 && (FHeader.ExtraValue == 1 || FHeader.ExtraValue == 2 ||
                                         FHeader.ExtraValue == 3 || FHeader.ExtraValue == 4 ||
                                         FHeader.ExtraValue == 6 || FHeader.ExtraValue == 8 ||
                                         FHeader.ExtraValue == 10);
  QByteArray block;
  if (blockLine && !BlockBytes(line, block)) return false;
  switch (FHeader.ExtraValue) {
    case 9:
      if (lineNo == 0) {
        QByteArrayView p = line;
        int units = 0;
        if (!ParseRVFInteger(p, units) || units < rvstuPixels || units > rvstuTwips) return false;
        FStreamUnits = TRVStyleUnits(units);
      }
      return true;
    case 1:
    case 2:
    case 4:
      if (lineNo == 1) return ReadCollection(FHeader.ExtraValue, block);
      return true;
    case 3:
      if (lineNo == 1 && FAllowReplace && (FOptions & rvfoLoadLayout) && FLayout && FData.CanLoadLayout()) {
        FLayout->LoadBinary(block);
        if (FLayout->FirstMarkerListNo >= 0 && FListMapping && FLayout->FirstMarkerListNo < FListMapping->Count())
          FLayout->FirstMarkerListNo = (*FListMapping)[FLayout->FirstMarkerListNo];
      }
      return true;
    case 5:
      if ((FOptions & rvfoLoadDocProperties) && FAllowReplace)
        if (QStringList* props = FData.GetDocProperties())
          props->append(DecodeRVFString(line, FHeader.UTF8Strings));
      return true;
    case 7:
      if ((FOptions & rvfoLoadDocProperties) && FAllowReplace)
        if (TRVDocParameters* params = FData.GetAbsoluteRootData()->GetDocParameters(true)) {
          // A value that does not parse leaves that property as it was; the rest of the document loads.
          try {
            params->ReadProperyFromString(line.toByteArray(), FHeader.UTF8Strings);
          } catch (const EConvertError&) {
          }
        }
      return true;
    case 6:
      // The markers of the text before a saved page: the document continues their numbering.
      if (lineNo == 1 && FAllowReplace && (FOptions & rvfoLoadLayout))
        if (TRVMarkerList* prev = FData.GetPrevMarkers()) {
          if (!prev->LoadBinary(block, &FData)) return false;
          for (int k = 0; k < prev->Count(); ++k) {
            TRVMarkerItemInfo* marker = prev->Items(k);
            if (marker->ListNo >= 0 && FListMapping && marker->ListNo < FListMapping->Count())
              marker->ListNo = (*FListMapping)[marker->ListNo];
          }
        }
      return true;
    case 8:
      if (lineNo == 0) {
        FHeader.Name = DecodeRVFString(line, FHeader.UTF8Strings).toUtf8();
      } else if (FAllowReplace) {
        if (TRVExtraDocumentList* docs = FData.GetExtraDocuments()) {
          const QString name = QString::fromUtf8(FHeader.Name);
          for (const TRVExtraDocument& doc : *docs) {
            if (doc.Name != name || !doc.Document) continue;
            QBuffer buffer(&block);
            buffer.open(QIODevice::ReadOnly);
            TColor color = clNone;
            if (!LoadRVFFromStream(*doc.Document, buffer, color, nullptr, nullptr)) return false;
            break;
          }
        }
      }
      return true;
    case 10:
      if (lineNo == 1) return ReadStyleTemplates(block);
      return true;
    default:
      return true;
  }
}

bool TRVFReader::ReadStyleTemplates(QByteArrayView block) {
  if (block.isEmpty() || uint8_t(block[0]) != uint8_t(TValueType::vaCollection)) return false;
  if (!FStyle || !FData.UseStyleTemplates() || FData.GetRVFTextStylesReadMode() != rvf_sInsertMerge ||
      FData.GetRVFParaStylesReadMode() != rvf_sInsertMerge ||
      (!FAllowReplace && FData.StyleTemplateInsertMode() == rvstimIgnoreSourceStyleTemplates))
    return true;
  if (FReadTemplates) return false;  // one template block per stream
  auto templates = std::make_unique<TRVStyleTemplateCollection>();
  ReadStyleTemplateCollection(block, *templates, [this](const QString&) { Warn(rvfwUnknownStyleProperties); });
  templates->ConvertUnits(FStreamUnits, FStyle->Units);
  if (FAllowReplace)
    FStyle->StyleTemplates().AssignStyleTemplates(*templates, true);
  else
    FStyle->StyleTemplates().MergeWith(*templates, nullptr);
  FReadTemplates = std::move(templates);
  return true;
}

void TRVFReader::AdjustStyleTemplateRefs(TCustomRVInfos& read) {
  const bool used = FData.UseStyleTemplates() && FData.GetRVFTextStylesReadMode() == rvf_sInsertMerge &&
                    FData.GetRVFParaStylesReadMode() == rvf_sInsertMerge;
  if (!used || !FStyle) {
    if (FAllowReplace) return;
    for (int i = 0; i < read.Count(); ++i)
      if (auto* s = dynamic_cast<TCustomFontOrParaRVInfo*>(read.BaseItem(i))) {
        s->StyleTemplateId = -1;
        if (auto* f = dynamic_cast<TFontInfo*>(s)) f->ParaStyleTemplateId = -1;
      }
    return;
  }
  const TRVStyleTemplateInsertMode insertMode = FData.StyleTemplateInsertMode();
  // The insert mode is for insertions: a load keeps the templates it reads whatever the mode says.
  const bool ignoreSource = insertMode == rvstimIgnoreSourceStyleTemplates && !FAllowReplace;
  // Inserted styles lose what their own templates gave them and take it from the sheet's templates;
  // otherwise they keep their look, and what of it their new templates do not give counts as set by hand.
  const bool resetToTarget = insertMode == rvstimUseTargetFormatting && !FAllowReplace;
  const bool keepLook = !resetToTarget && !FAllowReplace;
  const TRVStyleTemplateCollection& mine = FStyle->StyleTemplates();
  auto source = [&](TRVStyleTemplateId id) -> const TRVStyleTemplate* {
    return FReadTemplates ? FReadTemplates->FindItemById(id) : nullptr;
  };
  // The template of the sheet named like the stream's template.
  auto sameNamed = [&](const TRVStyleTemplate* read) -> const TRVStyleTemplate* {
    return read && !ignoreSource ? mine.FindItemByName(read->Name()) : nullptr;
  };
  auto paraTarget = [&](const TRVStyleTemplate* read) -> const TRVStyleTemplate* {
    const TRVStyleTemplate* target = sameNamed(read);
    return target ? target : mine.NormalStyleTemplate();
  };
  for (int i = 0; i < read.Count(); ++i) {
    if (auto* p = dynamic_cast<TParaInfo*>(read.BaseItem(i))) {
      const TRVStyleTemplate* readPara = source(p->StyleTemplateId);
      const TRVStyleTemplate* target = paraTarget(readPara);
      p->StyleTemplateId = target ? target->GetId() : -1;
      if (resetToTarget) {
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(readPara, *p);
        TRVStyleTemplate::ApplyToParaStyle(target, *p);
      } else if (keepLook) {
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(target, *p);
      }
    } else if (auto* f = dynamic_cast<TFontInfo*>(read.BaseItem(i))) {
      const TRVStyleTemplate* readPara = source(f->ParaStyleTemplateId);
      const TRVStyleTemplate* readText = source(f->StyleTemplateId);
      const TRVStyleTemplate* para = paraTarget(readPara);
      const TRVStyleTemplate* text = sameNamed(readText);
      if (ignoreSource && f->Jump) text = mine.FindItemByName(QStringLiteral("Hyperlink"));
      if (text == para) text = nullptr;
      f->ParaStyleTemplateId = para ? para->GetId() : -1;
      f->StyleTemplateId = text ? text->GetId() : -1;
      if (resetToTarget && (text || para)) {
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(readText, *f, readPara);
        TRVStyleTemplate::ApplyToTextStyle(text, *f, para);
      } else if (keepLook) {
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(text, *f, para);
      }
    }
  }
}

bool TRVFReader::BackgroundLine(QByteArrayView line) {
  if (FHeader.DataRead == 0) {
    FHeader.ClassName = line.toByteArray();
    return true;
  }
  QByteArray data;
  if (!BlockBytes(line, data)) return false;
  // The picture follows the load option alone; style and colour also need leave to replace (see the header).
  if (!(FOptions & rvfoLoadBack)) return true;
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  TGraphicClass cls = handler.GetGraphicClass(QString::fromLatin1(FHeader.ClassName));
  if (!cls) {
    // As for pictures in the text: the read fails unless told to go on without the picture.
    Warn(rvfwUnknownPicFmt);
    return (FOptions & rvfoIgnoreUnknownPicFmt) != 0;
  }
  std::unique_ptr<TGraphic> graphic = handler.CreateGraphic(cls);
  try {
    LoadGraphicFromString(data, *graphic);
  } catch (const std::exception&) {
    // Damaged picture bytes leave the background without a picture; the document loads.
    Warn(rvfwInvalidPicture);
    return true;
  }
  if (FBackground) FBackground->AssignImage(std::move(graphic), nullptr, nullptr);
  return true;
}

bool TRVFReader::DataLine(QByteArrayView line) {
  switch (FHeader.StyleNo) {
    case rvsDocProperty:
      return DocDataLine(line);
    case rvsBack:
      return BackgroundLine(line);
    case rvsCheckpoint:
      if (!FCP) {
        FCP = std::make_unique<TRVCPInfo>();
        FCP->Name = DecodeRVFString(line, FHeader.UTF8Strings);
        FCP->Tag = FHeader.CheckPointTag;
        FCP->RaiseEvent = FHeader.RaiseEvent != 0;
        FCP->Persistent = FHeader.PersistentCheckpoint != 0;
      }
      return true;
    default:
      break;
  }
  if (FHeader.StyleNo >= 0 || FHeader.StyleNo == rvsDefStyle) return InsertText(line);
  TRVFReadMode mode = FLines->ReadMode;
  bool ok = FHeader.Item->ReadRVFLine(line.toByteArray(), &FData, FHeader.ReadType, FHeader.DataRead,
                                      FHeader.DataCount, FHeader.Name, mode, FState,
                                      FHeader.UTF8Strings, FHeader.AssociatedTextStyleNameUsed);
  FLines->ReadMode = mode;
  return ok;
}

bool TRVFReader::ReadLines(QByteArrayView bytes) {
  TRVFLineReader lines(bytes);
  FLines = &lines;
  auto finishItemRecord = [&]() -> bool {
    std::unique_ptr<TCustomRVItemInfo> item = std::move(FHeader.Item);
    if (!item || FHeader.StyleNo >= 0) {
      if (!item && FHeader.StyleNo != rvsCheckpoint && FHeader.StyleNo != rvsBack &&
          FHeader.StyleNo != rvsVersionInfo)
        DiscardStreamCheckpoint();
      return true;
    }
    if (FStyle && FStyle->Units != FStreamUnits) {
      // An item converts from the units of the style sheet it is given: here those of the stream.
      TRVStyle streamUnits;
      streamUnits.Units = FStreamUnits;
      item->ConvertToDifferentUnits(FStyle->Units, &streamUnits, false);
      Warn(rvfwConvUnits);
    }
    int assStyle = item->GetAssociatedTextStyleNo();
    if (assStyle >= 0 && assStyle != rvsDefStyle && !FHeader.AssociatedTextStyleNameUsed) {
      if (!MapTextStyle(assStyle)) {
        DiscardStreamCheckpoint();
        return true;  // dropped silently; the read goes on
      }
      item->SetAssociatedTextStyleNo(assStyle);
    }
    if (!item->GetBoolValue(rvbpValid)) {
      DiscardStreamCheckpoint();
      return true;
    }
    return InsertItem(std::move(item), FHeader.Name);
  };
  // Long reads tell the program how far they are, whenever the percentage changes; a nested document's
  // read is part of its owner's.
  const qsizetype total = bytes.size();
  const bool progress =
      total > 1000000 && !(FData.State & rvstLoadingAsSubDoc) && FData.IsAssignedOnProgress();
  int percent = 0;
  if (progress) FData.DoProgress(rvloRVFRead, rvpstgStarting, 0);
  const auto progressEnd = qScopeGuard([&] {
    if (progress) FData.DoProgress(rvloRVFRead, rvpstgEnding, 0);
  });
  while (!lines.AtEnd()) {
    QByteArrayView line;
    if (!lines.ReadLine(line)) return false;
    if (FState == rstHeader) {
      if (!ReadHeader(line)) return false;
      // Every data line takes at least one byte, so a count beyond the bytes left cannot be honest.
      if (FHeader.DataCount > lines.BytesLeft()) return false;
      if (FHeader.DataCount == 0) {
        if (!finishItemRecord()) return false;
      } else {
        const bool known = FHeader.Item || FHeader.StyleNo == rvsDocProperty || FHeader.StyleNo == rvsBack ||
                           FHeader.StyleNo == rvsCheckpoint;
        const bool text = FHeader.StyleNo >= 0 && FHeader.Item;
        if (known && (!FHeader.Item || text || FHeader.Item->GetBoolValue(rvbpRequiresRVFLines)))
          FState = rstData;
        else
          FState = rstSkip;
        if (!known) DiscardStreamCheckpoint();
        if (text && (FHeader.Item->ItemOptions & rvioUnicode) && FHeader.ReadType != 3)
          lines.ReadMode = rmBeforeUnicode;
        else if (FHeader.ReadType == 2 && FHeader.DataCount == 1 && FState == rstSkip)
          lines.ReadMode = rmBeforeBinary;
      }
    } else {
      if (FState == rstData) {
        if (!DataLine(line)) return false;
      }
      ++FHeader.DataRead;
      const bool last = FHeader.DataRead >= FHeader.DataCount;
      if (!last && FHeader.ReadType == 2) {
        const bool docBlock = FHeader.StyleNo == rvsDocProperty || FHeader.StyleNo == rvsBack;
        if ((docBlock || FState == rstSkip) && FHeader.DataRead == FHeader.DataCount - 1)
          lines.ReadMode = rmBeforeBinary;
      }
      if (last) {
        if (!finishItemRecord()) return false;
        FState = rstHeader;
        if (lines.ReadMode == rmUnicode) lines.ReadMode = rmAfterUnicode;
      }
    }
    if (!lines.EndLine()) return false;
    if (progress) {
      const int now = int((total - lines.BytesLeft()) * 100 / total);
      if (now != percent) {
        percent = now;
        FData.DoProgress(rvloRVFRead, rvpstgRunning, uint8_t(now));
      }
    }
  }
  return FState == rstHeader;
}

// What readAll gives; the bytes of a memory buffer read from its start are shared rather than copied.
QByteArray ReadAllBytes(QIODevice& stream) {
  auto* buffer = qobject_cast<QBuffer*>(&stream);
  if (!buffer || buffer->pos() != 0 || !buffer->isReadable() || buffer->isTextModeEnabled() ||
      buffer->isTransactionStarted() || buffer->bytesAvailable() != buffer->size())
    return stream.readAll();
  QByteArray bytes = buffer->data();
  buffer->seek(buffer->size());
  return bytes;
}

// The style mappings a reader finds at its document's root.
struct TRVFStyleMappingSlots {
  TRVFStyleMappings Slots;
  explicit TRVFStyleMappingSlots(TCustomRVData& data) {
    data.InitStyleMappings(Slots.Text, Slots.Para, Slots.List, Slots.Units);
  }
};

bool DoInsert(TCustomRVData& data, QIODevice& stream, int index, TColor& color, TRVBackground* background,
              TRVLayoutInfo* layout, bool allowReplaceStyles, bool append, int paraNo, bool editFlag) {
  try {
    // A read that starts while another runs on the same root (a cell's, a note's) maps its styles as that
    // one does, and leaves the mappings to it; its warnings add to that read's.
    const bool nested = data.StyleMappingsInUse();
    if (!nested) data.SetRVFWarnings(0);
    if (allowReplaceStyles) {
      if (QStringList* props = data.GetDocProperties()) props->clear();
      if (TRVExtraDocumentList* docs = data.GetExtraDocuments())
        for (const TRVExtraDocument& doc : *docs)
          if (doc.Document) doc.Document->Clear();
    }
    const TRVFStyleMappingSlots mappings(data);
    const auto done = qScopeGuard([&] { data.DoneStyleMappings(nested); });
    const QByteArray bytes = ReadAllBytes(stream);
    TRVFReader reader(data, mappings.Slots, append ? data.ItemCount() : index, allowReplaceStyles, editFlag, color,
                      background, layout, paraNo, append);
    return reader.Read(bytes);
  } catch (const std::exception& e) {
    ReportIfInternalError(e);
    return false;
  }
}

}  // namespace

bool InsertRVFFromStream(TCustomRVData& data, QIODevice& stream, int index, TColor& color,
                         TRVBackground* background, TRVLayoutInfo* layout, bool allowReplaceStyles, bool editFlag) {
  return DoInsert(data, stream, index, color, background, layout, allowReplaceStyles, false, 0, editFlag);
}

bool LoadRVFFromStream(TCustomRVData& data, QIODevice& stream, TColor& color, TRVBackground* background,
                       TRVLayoutInfo* layout) {
  data.Clear();
  return InsertRVFFromStream(data, stream, 0, color, background, layout, true);
}

bool AppendRVFFromStream(TCustomRVData& data, QIODevice& stream, int paraNo, TColor& color,
                         TRVBackground* background) {
  return DoInsert(data, stream, data.ItemCount(), color, background, nullptr, false, true, paraNo, false);
}

bool LoadRVF(TCustomRVData& data, const QString& fileName, TColor& color, TRVBackground* background,
             TRVLayoutInfo* layout) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadRVFFromStream(data, file, color, background, layout);
}

void ReadRVFSubdocument(TCustomRVData& data, QIODevice& stream) {
  char sizeBytes[4];
  if (stream.read(sizeBytes, 4) != 4) RaiseRVError(TRVError::ReadingRVFSubdocument);
  const auto* p = reinterpret_cast<const uint8_t*>(sizeBytes);
  const int32_t size = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  if (size < 0 || (!stream.isSequential() && size > stream.bytesAvailable()))
    RaiseRVError(TRVError::ReadingRVFSubdocument);
  QByteArray bytes = stream.read(size);
  if (bytes.size() != size) RaiseRVError(TRVError::ReadingRVFSubdocument);
  const TRVStates flags = rvstLoadingAsPartOfItem | rvstLoadingAsSubDoc;
  data.State |= flags;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TColor color = clNone;
  TRVLayoutInfo layout;
  const TRVFWarnings parentWarnings = data.GetParentData() ? data.GetParentData()->GetRVFWarnings() : 0;
  const bool ok = LoadRVFFromStream(data, buffer, color, nullptr, &layout);
  data.State &= ~flags;
  if (TCustomRVData* parent = data.GetParentData())
    parent->SetRVFWarnings(parentWarnings | data.GetRVFWarnings());
  if (!ok) RaiseRVError(TRVError::ReadingRVFSubdocument);
  if (layout.Loaded) ApplyAbortedParagraphs(data, layout);
}

void ApplyAbortedParagraphs(TCustomRVData& data, const TRVLayoutInfo& layout) {
  if (layout.FirstParaAborted) {
    data.State |= rvstFirstParaAborted;
    data.FFirstParaListNo = layout.FirstMarkerListNo;
    data.FFirstParaLevel = layout.FirstMarkerLevel;
  } else {
    data.State &= ~TRVStates(rvstFirstParaAborted);
    data.FFirstParaListNo = -1;
    data.FFirstParaLevel = -1;
  }
  if (layout.LastParaAborted)
    data.State |= rvstLastParaAborted;
  else
    data.State &= ~TRVStates(rvstLastParaAborted);
}

}  // namespace tavrino::rv
