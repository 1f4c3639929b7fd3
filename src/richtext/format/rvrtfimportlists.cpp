// List markers of RTF numbered paragraphs (old \pn numbering and list tables) and the list styles they use.
#include <algorithm>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Turns the numbering of RTF paragraphs into marker items and the list styles they refer to. A
// paragraph gets its marker first, in InsertMarkerIfNeeded. UpdateMarker later settles the
// marker's list and look from the current paragraph and run properties. List tables are mapped to
// list styles as a whole before their first marker, while old numbering gets a one-level list
// style per paragraph format when the marker is updated. Both ways reuse a matching style before
// adding one, and both work only in rvrsAddIfNeeded mode. FLastMarkerRVData, FLastMarkerIndex and
// FLastMarkerIsList97 link the two steps.
constexpr int kNoTabPos = -1000;
// Text in a font of this charset is taken byte for byte as glyph codes instead of being decoded to
// Unicode.
constexpr int kSymbolCharset = 2;

// One RTF level in the terms of a list style. Format1 is what a new level receives; a search
// accepts either spelling, since both mean the same numbers. BulletW is filled only for
// rvlstUnicodeBullet.
struct TListFormat {
  TRVListType Type = rvlstDecimal;
  QString Format1, Format2;  // the level's own placeholders, and every placeholder numbered
  QString BulletW;           // the text of a Unicode bullet
};

// Types without a case here, rtf_pn_Default among them, count as decimal.
TRVListType ListTypeOf(TRVRTFParaListType type) {
  switch (type) {
    case rtf_pn_LowerLetter: return rvlstLowerAlpha;
    case rtf_pn_UpperLetter: return rvlstUpperAlpha;
    case rtf_pn_LowerRoman: return rvlstLowerRoman;
    case rtf_pn_UpperRoman: return rvlstUpperRoman;
    case rtf_pn_Bullet: return rvlstBullet;
    default: return rvlstDecimal;
  }
}

TRVMarkerAlignment MarkerAlignmentOf(TRVRTFAlignment alignment) {
  switch (alignment) {
    case rtf_al_Right: return rvmaRight;
    case rtf_al_Center: return rvmaCenter;
    default: return rvmaLeft;
  }
}

// The characters after the leading count, as many as it names.
QString CountedText(const QString& text) {
  // The first character is a length, not text: a count of 2 followed by three characters yields
  // the first two of them. A count larger than the rest is cut to what is there.
  if (text.isEmpty()) return {};
  return text.mid(1, std::min<qsizetype>(text[0].unicode(), text.size() - 1));
}

// Symbol fonts keep their glyphs at 0xF000 + code in Unicode text; such a bullet is the plain code.
bool SymbolFontBullet(const QString& fontName, const QString& text, QChar& plain) {
  // Only a single character qualifies, and plain is left untouched on false. In Symbol, 0xF0B7
  // lies within the range and becomes 0xB7.
  if (text.size() != 1) return false;
  const char16_t c = text[0].unicode();
  const bool symbol = fontName.compare(u"Symbol", Qt::CaseInsensitive) == 0 && c > 0xF0A0 && c <= 0xF0FE;
  const bool wingdings = fontName.compare(u"Wingdings", Qt::CaseInsensitive) == 0 && c > 0xF020 && c <= 0xF0FF;
  if (!symbol && !wingdings) return false;
  plain = QChar(char16_t(c - 0xF000));
  return true;
}

// The text of a bullet needs the Unicode form when the level has a TextW of its own or when a
// counted character does not fit in one byte.
bool HasUnicodeText(const TRVRTFListLevel97& level) {
  if (!level.TextW.isEmpty()) return true;
  const QString text = CountedText(level.Text);
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Markers

bool TRVRTFReaderProperties::InsertMarker(std::unique_ptr<TRVMarkerItemInfo> marker, int paraNo) {
  // Takes ownership of the marker, so callers must not use it after the call, whatever the result.
  marker->ParaNo = paraNo;
  TRVRawByteString empty;
  TCustomRVData* const data = FCurrentRVData;
  const int count = data->ItemCount();
  InsertItem(empty, std::move(marker), rtf_ts_NewPara);
  // FLastMarkerRVData alone cannot tell this marker from an earlier one in the same document, so
  // for the main document the item count must have grown as well.
  return !FAborted && FLastMarkerRVData == data && (data != FRVData || data->ItemCount() > count);
}

// Asks the same questions as InsertMarkerIfNeeded but changes nothing: no list table is mapped and
// no level map is cleared. A list override goes before old numbering in both.
bool TRVRTFReaderProperties::ParaIsListItem() {
  if (FIgnoreLists || FParaStyleMode != rvrsAddIfNeeded || !FReader) return false;
  const TRVRTFParaProperties& props = ParaProps();
  if (props.ListOverrideIndex >= 0 && props.ListOverrideIndex < FReader->ListOverrideTable().Count()) return true;
  const TRVRTFMarkerProperties* old = props.FindMarkerProps();
  return old && old->Level >= 1;
}

// Inserts the marker with what is known at the start of the paragraph; false means that the
// paragraph goes on without one.
bool TRVRTFReaderProperties::InsertMarkerIfNeeded(int paraNo) {
  if (FParaStyleMode != rvrsAddIfNeeded || !FReader) return false;
  const TRVRTFParaProperties& props = ParaProps();
  const TRVRTFMarkerProperties* old = props.FindMarkerProps();
  const bool oldStyle = old && old->Level >= 1;
  // A paragraph without old numbering ends the old lists. The next numbered paragraph then finds
  // no mapped level, so its marker restarts the count instead of continuing the earlier list.
  if (!oldStyle) FOldLevelMap.clear();
  TRVRTFListOverrideTable97& overrides = FReader->ListOverrideTable();
  if (props.ListOverrideIndex >= 0 && props.ListOverrideIndex < overrides.Count()) {
    MapListTable97();
    TRVRTFListOverride97& override = overrides[props.ListOverrideIndex];
    const std::vector<int>& map = FListTableMaps[FCurrentKind];
    // The map holds one list style index for each entry of the list table, in table order, so
    // ListIndex addresses it directly. An override that points outside it gives no marker.
    if (override.ListIndex < 0 || override.ListIndex >= int(map.size())) return false;
    const int level = std::clamp(props.ListLevel, 0, 8);
    int start = 1;
    bool reset = false;
    // The start value of an override serves only the first paragraph that uses that level. With
    // Start 5 and UseStart set, the first marker restarts at 5, and later ones get start 1 without
    // a reset and so continue the list.
    if (level < override.Count() && !override[level].Used) {
      start = override[level].Start;
      reset = override[level].UseStart;
      override[level].Used = true;
    }
    auto marker = std::make_unique<TRVMarkerItemInfo>(FCurrentRVData, map[size_t(override.ListIndex)], level, start,
                                                      reset);
    if (!InsertMarker(std::move(marker), paraNo)) return false;
    FLastMarkerIsList97 = true;  // flag: what the last marker read was, not an operation's mark
    return true;
  }
  if (!oldStyle) return false;
  if (FOldLevelMap.empty()) FOldLevelMap.assign(11, -1);
  // The test for Level > 11 comes first because the map has 11 entries and the index would leave
  // it. The map is filled by UpdateMarker, so the first paragraph of a level resets the count and
  // the following ones do not.
  const bool reset = old->Level > 11 || FOldLevelMap[size_t(old->Level - 1)] < 0;
  // List and level stay at -1 until UpdateMarker finds or creates the list style.
  auto marker = std::make_unique<TRVMarkerItemInfo>(FCurrentRVData, -1, -1, old->Start, reset);
  if (!InsertMarker(std::move(marker), paraNo)) return false;
  FLastMarkerIsList97 = false;
  return true;
}

// Completes the marker inserted last. ParaProps and CharProps must still describe its paragraph,
// because indents and font are taken from them.
void TRVRTFReaderProperties::UpdateMarker() {
  TCustomRVData* const data = FLastMarkerRVData;
  const int index = FLastMarkerIndex;
  // Forgotten before any check, so each marker is updated at most once and no early return leaves
  // a stale index behind.
  FLastMarkerRVData = nullptr;
  FLastMarkerIndex = -1;
  if (FParaStyleMode != rvrsAddIfNeeded || !data || !FReader || index < 0 || index >= data->ItemCount()) return;
  auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data->GetItem(index));
  if (!marker) return;
  if (!FLastMarkerIsList97) {
    const TRVRTFMarkerProperties* props = ParaProps().FindMarkerProps();
    if (!props) return;
    const int listNo = GetOldMarkerListNo(*props);
    if (listNo < 0) return;
    marker->ListNo = listNo;
    // Old numbering has no multilevel lists here: each list style made for it has a single level,
    // whatever the RTF level was.
    marker->Level = 0;
    data->RecalcMarker(index, true);
    return;
  }
  // UpdateListMarker97 checks only the upper bound of this index, so a negative one must stop
  // here.
  if (ParaProps().ListOverrideIndex < 0) return;
  UpdateListMarker97(*marker);
  data->RecalcMarker(index, true);
}

// Gives a list level the indents and text look of the first paragraph that uses it.
// FIndentsUpdated and FFontSizeDefined on the RTF level make each part happen once; later
// paragraphs leave the level alone.
void TRVRTFReaderProperties::UpdateListMarker97(TRVMarkerItemInfo& marker) {
  TRVRTFParaProperties& props = ParaProps();
  props.Finalize();
  TRVRTFListOverrideTable97& overrides = FReader->ListOverrideTable();
  if (props.ListOverrideIndex >= overrides.Count()) return;
  const int listIndex = overrides[props.ListOverrideIndex].ListIndex;
  if (listIndex < 0 || listIndex >= FReader->ListTable().Count()) return;
  TRVRTFList97& list = FReader->ListTable()[listIndex];
  const int level = marker.Level;
  const int listNo = marker.ListNo;
  if (list.Count() == 0 || level < 0 || level > 8 || listNo < 0 || listNo >= FRVStyle->ListStyles().Count()) return;
  TRVRTFListLevel97& rtfLevel = list.Items(level);
  TRVListInfo& style = *FRVStyle->ListStyles().Items(listNo);
  const auto sheet = std::find_if(FListStylesBefore.begin(), FListStylesBefore.end(),
                                  [&](const auto& entry) { return entry.first == FRVStyle; });
  // Only styles added since the first mapping may be changed. If the sheet had 3 list styles then,
  // indexes 0 to 2 belong to the document and keep their look even when a list was matched to
  // them.
  const bool addedByRead = sheet != FListStylesBefore.end() && listNo >= sheet->second;
  if (!rtfLevel.FIndentsUpdated) {
    AddMissingListLevels(listNo, list);
    if (addedByRead && level < style.Levels.Count()) {
      TRVListLevel& l = *style.Levels.Items(level);
      // Kept because the case without a tab below needs the old distance from marker to text after
      // these fields are overwritten.
      const int oldLeft = l.LeftIndent, oldFirst = l.FirstIndent, oldMarker = l.MarkerIndent;
      l.MarkerIndent = FRVStyle->TwipsToUnits(props.LeftIndentTw + props.FirstIndentTw);
      l.LeftIndent = FRVStyle->TwipsToUnits(props.LeftIndentTw);
      int tab = props.MarkerTabTw;
      // With a hanging indent the text starts at the left indent unless a tab comes earlier. For
      // left 720 and first -360, no tab or a tab at 1080 both become 720, so FirstIndent is 0 and
      // the marker stands at 360 twips.
      if (props.FirstIndentTw < 0 && (tab == kNoTabPos || tab > props.LeftIndentTw)) tab = props.LeftIndentTw;
      // FirstIndent is relative to LeftIndent. Without a tab the old gap is kept: old left 48,
      // first 0 and marker 24 give a gap of 24, so a new marker at 60 with left 40 gets
      // FirstIndent 44, and the text starts at 84.
      if (tab != kNoTabPos)
        l.FirstIndent = FRVStyle->TwipsToUnits(tab) - l.LeftIndent;
      else
        l.FirstIndent = l.MarkerIndent + oldLeft + oldFirst - l.LeftIndent - oldMarker;
    }
    rtfLevel.FIndentsUpdated = true;
  }
  if (!rtfLevel.FFontSizeDefined) {
    AddMissingListLevels(listNo, list);
    const TRVRTFCharProperties& run = CharProps();
    if (addedByRead && level < style.Levels.Count()) {
      TRVMarkerFont& font = style.Levels.Items(level)->Font();
      font.Size = run.Size;
      // Added to the level's own font styles rather than replacing them, which is what the style
      // comparison in FindListStyle97 expects.
      font.Style |= run.Style;
      font.Color = run.Color;
    }
    rtfLevel.FontSize = run.Size;
    rtfLevel.FFontSizeDefined = true;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Old paragraph numbering

int TRVRTFReaderProperties::GetOldMarkerListNo(const TRVRTFMarkerProperties& props) {
  const TRVRTFFontList& fonts = FReader->FontTable();
  if (FParaStyleMode != rvrsAddIfNeeded || props.FontIndex < 0 || props.FontIndex >= fonts.Count() ||
      props.Level < 1 || props.Level > 11)
    return -1;
  if (FOldLevelMap.empty()) FOldLevelMap.assign(11, -1);
  int& mapped = FOldLevelMap[size_t(props.Level - 1)];
  // Levels 1 to 10 stay with the list found for their first paragraph, even if later ones are
  // formatted differently. Level 11 is searched for each time, so bullets of different looks get
  // different lists.
  if (props.Level <= 10 && mapped >= 0 && mapped < FRVStyle->ListStyles().Count()) return mapped;

  const TRVRTFFont& font = fonts[props.FontIndex];
  auto decode = [&](const TRVAnsiString& s) {
    if (font.Charset == kSymbolCharset) return QString::fromLatin1(s);
    return FReader->FontBytesToUnicode(s, props.FontIndex);
  };
  const QString before = decode(props.TextBefore), after = decode(props.TextAfter);
  TRVListType type;
  QString format1, format2;
  // For bullets the text before the number is the bullet itself, and the text after it is not
  // used.
  if (props.Level == 11 || (props.Level == 10 && props.ListType == rtf_pn_Default)) {
    type = rvlstBullet;
    format1 = format2 = before;
  } else {
    type = ListTypeOf(props.ListType);
    // With "(" before and ")" after, the two spellings are "(%s)" and "(%0:s)".
    format1 = before + QStringLiteral("%s") + after;
    format2 = before + QStringLiteral("%0:s") + after;
  }
  const TRVMarkerAlignment alignment = props.Level == 11 ? rvmaLeft : MarkerAlignmentOf(props.Alignment);
  const TRVRTFParaProperties& para = ParaProps();
  const int left = FRVStyle->TwipsToUnits(para.LeftIndentTw), first = FRVStyle->TwipsToUnits(para.FirstIndentTw),
            indent = FRVStyle->TwipsToUnits(props.IndentTw), space = FRVStyle->TwipsToUnits(props.SpaceTw);
  // The distance from the left indent to the text. With first -360, indent 360 and space 100,
  // hanging gives max(100, 0) = 100, otherwise max(0, 0) = 0.
  const int firstIndent = props.Hanging ? std::max(space, first + indent) : std::max(0, std::max(indent, space) + first);
  // Must agree with the MarkerIndent set on a new list below, or the search would never find a
  // list made here. With left 48, first -24 and firstIndent 0, the marker is at 24 for left, 36
  // for centre and 48 for right alignment.
  auto markerIndent = [&](int leftIndent) {
    switch (alignment) {
      case rvmaRight: return firstIndent + leftIndent;
      case rvmaCenter: return (left + first + firstIndent + leftIndent) / 2;
      default: return left + first;
    }
  };

  TRVListInfos& lists = FRVStyle->ListStyles();
  for (int i = 0; i < lists.Count(); ++i) {
    const TRVListInfo& list = *lists.Items(i);
    // Only the first level is compared, so a document list with several levels can match too.
    if (list.Levels.Count() == 0) continue;
    TRVListLevel& l = *list.Levels.Items(0);
    const TRVMarkerFont* f = l.FontIfAny();
    const TRVMarkerFont defaults;
    if (!f) f = &defaults;
    if (l.ListType == type && l.MarkerAlignment == alignment && l.LeftIndent == left &&
        l.FirstIndent == firstIndent && l.MarkerIndent == markerIndent(l.LeftIndent) && f->Size == props.FontSize &&
        f->Style == props.FontStyle && f->Color == props.Color &&
        f->Name.compare(font.Name, Qt::CaseInsensitive) == 0 &&
        (l.FormatString == format1 || l.FormatString == format2)) {
      mapped = i;
      return i;
    }
  }
  TRVListInfo* list = lists.Add();
  list->Standard = false;
  TRVListLevel& l = *list->Levels.Add();
  l.ListType = type;
  l.LeftIndent = left;
  l.MarkerIndent = left + first;
  l.FirstIndent = firstIndent;
  l.MarkerAlignment = alignment;
  if (alignment == rvmaRight) l.MarkerIndent = l.FirstIndent + l.LeftIndent;
  if (alignment == rvmaCenter) l.MarkerIndent = (l.FirstIndent + l.LeftIndent + l.MarkerIndent) / 2;
  TRVMarkerFont& f = l.Font();
  f.Size = props.FontSize;
  f.Style = props.FontStyle;
  f.Color = props.Color;
  f.Name = font.Name;
  l.FormatString = format1;
  mapped = lists.Count() - 1;
  // Called once the level is complete, so the document is told of a finished style.
  FRVData->AfterAddStyle(list);
  return mapped;
}

// ---------------------------------------------------------------------------------------------------------
// List tables

namespace {

TListFormat ListLevel97Format(const TRVRTFListLevel97& level, const QString& fontName) {
  TListFormat result;
  result.Type = ListTypeOf(level.ListType);
  const QString text = CountedText(level.Text);
  // Characters 0 to 9 are placeholders for level numbers. The characters 0, full stop, 1 give
  // "%s.%1:s" and "%0:s.%1:s"; in the literal, arg replaces only %1 and the percent sign before it
  // stays.
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    const char16_t c = text[i].unicode();
    if (c <= 9) {
      result.Format1.prepend(c == 0 ? QStringLiteral("%s") : QStringLiteral("%%1:s").arg(int(c)));
      result.Format2.prepend(QStringLiteral("%%1:s").arg(int(c)));
    } else {
      result.Format1.prepend(text[i]);
      result.Format2.prepend(text[i]);
    }
  }
  if (result.Type == rvlstBullet && HasUnicodeText(level)) {
    result.Type = rvlstUnicodeBullet;
    result.BulletW = level.TextW.isEmpty() ? text : CountedText(level.TextW);
    QChar plain;
    // A symbol font glyph goes back to an ordinary bullet: 0xF0B7 in Symbol becomes the
    // one-character format 0xB7, and BulletW is emptied.
    if (SymbolFontBullet(fontName, result.BulletW, plain)) {
      result.Type = rvlstBullet;
      result.Format1 = result.Format2 = QString(plain);
      result.BulletW.clear();
    }
  }
  return result;
}

}  // namespace

// Expects a newly added level, since the options are only adjusted from their defaults. The values
// must be derived as in FindListStyle97, or a list made here would not be recognised when the same
// RTF is read again.
void TRVRTFReaderProperties::AssignListLevel97(TRVListLevel& level, const TRVRTFListLevel97& rtfLevel) {
  const TRVRTFFontList& fonts = FReader->FontTable();
  // A level without a font uses the first one of the table. If the index lies beyond the table,
  // name and charset keep their defaults.
  const int fontIndex = rtfLevel.FontIndex < 0 ? 0 : rtfLevel.FontIndex;
  const TRVRTFFont* font = fontIndex < fonts.Count() ? &fonts[fontIndex] : nullptr;
  const TListFormat format = ListLevel97Format(rtfLevel, font ? font->Name : QString());
  level.ListType = format.Type;
  level.FormatString = format.Format1;
  level.FormatStringW = format.BulletW;
  level.MarkerAlignment = MarkerAlignmentOf(rtfLevel.Alignment);
  TRVMarkerFont& f = level.Font();
  if (font) {
    f.Name = font->Name;
    f.Charset = font->Charset;
  }
  f.Style = rtfLevel.FontStyle;
  f.Color = rtfLevel.Color;
  f.Size = rtfLevel.FontSize;
  level.LeftIndent = FRVStyle->TwipsToUnits(rtfLevel.LeftIndentTw);
  level.MarkerIndent = FRVStyle->TwipsToUnits(rtfLevel.FirstIndentTw + rtfLevel.LeftIndentTw);
  // The tab is measured from the left indent: a tab at 1080 with left 720 gives 360 twips. Without
  // a tab it is 0.
  level.FirstIndent =
      rtfLevel.TabPosTw != kNoTabPos ? FRVStyle->TwipsToUnits(rtfLevel.TabPosTw) - level.LeftIndent : 0;
  level.StartFrom = rtfLevel.Start;
  if (rtfLevel.NoRestart) level.Options.Exclude(rvloLevelReset);
  if (rtfLevel.Legal) level.Options.Include(rvloLegalStyleNumbering);
}

void TRVRTFReaderProperties::AddMissingListLevels(int listNo, TRVRTFList97& list) {
  TRVListInfo& style = *FRVStyle->ListStyles().Items(listNo);
  for (int i = style.Levels.Count(); i < list.Count(); ++i) AssignListLevel97(*style.Levels.Add(), list.Items(i));
}

// Finds a list style whose leading levels all match the RTF list; further levels of the style do
// not matter. Styles in used are passed over, so two equal lists of one table get separate styles
// and are numbered apart.
int TRVRTFReaderProperties::FindListStyle97(TRVRTFList97& list, const std::vector<int>& used) {
  const TRVRTFFontList& fonts = FReader->FontTable();
  const TRVListInfos& styles = FRVStyle->ListStyles();
  auto levelMatches = [&](const TRVListLevel& l, const TRVRTFListLevel97& r) {
    const int fontIndex = r.FontIndex < 0 ? 0 : r.FontIndex;
    const QString fontName = fontIndex < fonts.Count() ? fonts[fontIndex].Name : QString();
    const TListFormat format = ListLevel97Format(r, fontName);
    const TRVMarkerFont defaults;
    const TRVMarkerFont& f = l.FontIfAny() ? *l.FontIfAny() : defaults;
    const int left = FRVStyle->TwipsToUnits(r.LeftIndentTw);
    // A level without a font size of its own has the look of the text of its first paragraph: a list
    // this read made from the same level took the text's size, colour and font styles (on top of its own).
    const bool lookOfText = !r.FFontSizeDefined;
    // For a level without its own size, a bold RTF level matches a bold italic style but not a
    // plain italic one, and size and colour are not compared.
    const bool fontDiffers = lookOfText ? (f.Style & r.FontStyle) != r.FontStyle
                                        : f.Style != r.FontStyle || f.Color != r.Color || f.Size != r.FontSize;
    // NoRestart is the opposite of rvloLevelReset, so equal values there mean a mismatch, while
    // for the legal numbering option unequal values do.
    if (l.ListType != format.Type || l.StartFrom != r.Start || l.MarkerAlignment != MarkerAlignmentOf(r.Alignment) ||
        l.LeftIndent != left || l.MarkerIndent != FRVStyle->TwipsToUnits(r.FirstIndentTw + r.LeftIndentTw) ||
        l.Options.Has(rvloLevelReset) == r.NoRestart || l.Options.Has(rvloLegalStyleNumbering) != r.Legal ||
        fontDiffers || f.Name.compare(fontName, Qt::CaseInsensitive) != 0 ||
        l.FirstIndent != (r.TabPosTw != kNoTabPos ? FRVStyle->TwipsToUnits(r.TabPosTw) - left : 0))
      return false;
    if (format.Type == rvlstUnicodeBullet) return l.FormatStringW == format.BulletW;
    return l.FormatString == format.Format1 || l.FormatString == format.Format2;
  };
  for (int i = 0; i < styles.Count(); ++i) {
    if (std::find(used.begin(), used.end(), i) != used.end()) continue;
    const TRVListInfo& style = *styles.Items(i);
    if (style.Levels.Count() < list.Count()) continue;
    bool all = true;
    for (int k = 0; k < list.Count() && all; ++k) all = levelMatches(*style.Levels.Items(k), list.Items(k));
    if (all) return i;
  }
  return -1;
}

// Maps every list of the table to a list style, once for each kind of text, because a header or
// footer may have its own style sheet.
void TRVRTFReaderProperties::MapListTable97() {
  if (FParaStyleMode != rvrsAddIfNeeded) return;
  // A list table read after the maps were made replaces the old one: its lists are mapped afresh.
  if (FMappedListTables != FReader->ListTablesRead()) {
    FListTableMapped.fill(false);
    FMappedListTables = FReader->ListTablesRead();
  }
  if (FListTableMapped[FCurrentKind]) return;
  // The count must be taken before the loop below adds styles; UpdateListMarker97 uses it to tell
  // the styles of this read from the document's own.
  if (std::none_of(FListStylesBefore.begin(), FListStylesBefore.end(),
                   [&](const auto& entry) { return entry.first == FRVStyle; }))
    FListStylesBefore.emplace_back(FRVStyle, FRVStyle->ListStyles().Count());
  FListTableMapped[FCurrentKind] = true;
  std::vector<int>& map = FListTableMaps[FCurrentKind];
  map.clear();
  TRVRTFListTable97& table = FReader->ListTable();
  for (int i = 0; i < table.Count(); ++i) {
    TRVRTFList97& list = table[i];
    // The map built so far serves as the used list.
    int index = FindListStyle97(list, map);
    if (index < 0) {
      TRVListInfo* style = FRVStyle->ListStyles().Add();
      style->Standard = false;
      for (int k = 0; k < list.Count(); ++k) AssignListLevel97(*style->Levels.Add(), list.Items(k));
      index = FRVStyle->ListStyles().Count() - 1;
      FRVData->AfterAddStyle(style);
    }
    map.push_back(index);
  }
}

}  // namespace tavrino::rv
