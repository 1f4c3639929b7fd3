/*
 * Saves a rich text document, or the selected part of it, as RTF. The outermost call gathers
 * fonts, colors and list restarts into shared tables, writes them as the RTF header, and then runs
 * a body writer over the items; nested calls, such as those for page headers and footers, write
 * with the caller's tables and add no header of their own. The tables must be complete before the
 * first byte of the header goes out, because the body refers to fonts, colors, styles and list
 * overrides by number. The list table step turns the per-list restart counts into override
 * numbers, so it has to run before headers, footers and body. Markers must then be met in the same
 * order in which the override table listed them, or numbering restarts attach to the wrong lists.
 */
#include <QFile>
#include <QFileInfo>
#include <random>
#include <set>

#include "richtext/base/rvtext.h"
#include "platform/base/safefile.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvrtftables.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray Num(int v) { return QByteArray::number(v); }

// Letters and digits stay; everything else becomes "_".
QString BookmarkName(const QString& name) {
  QString s = name;
  // The replacement is one for one, so "Part 1.2" becomes "Part_1_2" and an empty name stays
  // empty, a case the caller has to handle.
  for (QChar& c : s)
    if (!c.isLetterOrNumber()) c = u'_';
  return s;
}

// The style-sheet names of the standard paragraph styles, then of the standard text styles. Unnamed styles
// all carry the default name, and a reader that keeps one style per name (LibreOffice does) would give
// them all the first one's formatting: each gets its index added, never a name another style has.
QStringList StyleSheetNames(const TRVStyle& style) {
  // One standard style of either kind. Index is the position in that style's own list, so a
  // paragraph style and a text style can share an index; DefaultName tells the two kinds apart.
  struct Entry {
    const TCustomFontOrParaRVInfo* Info;
    const QString* DefaultName;
    int Index;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < style.ParaStyles().Count(); ++i) {
    const TParaInfo* para = style.ParaStyles().Items(i);
    if (para->Standard) entries.push_back({para, &kDefaultParaStyleName, i});
  }
  for (int j = 0; j < style.TextStyles().Count(); ++j) {
    const TFontInfo* font = style.TextStyles().Items(j);
    if (font->Standard) entries.push_back({font, &kDefaultFontStyleName, j});
  }
  // The real names are collected before a single name is made up, so a generated name cannot clash
  // with a style that comes later in the list. They are compared case-folded, so names differing
  // just in case count as equal.
  QSet<QString> used;
  for (const Entry& e : entries)
    if (e.Info->StyleName != *e.DefaultName) used.insert(e.Info->StyleName.toCaseFolded());
  QStringList names;
  for (const Entry& e : entries) {
    QString name = e.Info->StyleName;
    if (name == *e.DefaultName) {
      // An unnamed style at index 3 becomes the default name plus " 3". If a style already bears
      // that name, the loop tries the same with " (2)", then " (3)", until one is free.
      name = QStringLiteral("%1 %2").arg(name).arg(e.Index);
      for (int k = 2; used.contains(name.toCaseFolded()); ++k)
        name = QStringLiteral("%1 %2 (%3)").arg(*e.DefaultName).arg(e.Index).arg(k);
      // Generated names are reserved too, so two of them cannot collide with each other.
      used.insert(name.toCaseFolded());
    }
    // One name is added per entry, in entry order. The style-sheet code takes them by a running
    // counter and relies on this order: standard paragraph styles first, then standard text
    // styles.
    names << name;
  }
  return names;
}

// Positive, below 2147483647 and not given before in this call.
int NewListId(std::mt19937& random, std::set<int>& given) {
  // The bounds are inclusive, which keeps out both 0 and 2147483647. List ids and list template
  // ids are drawn against the same set, so no two of them are equal within one list table.
  std::uniform_int_distribution<int> d(1, 2147483646);
  int id = d(random);
  while (given.count(id)) id = d(random);
  given.insert(id);
  return id;
}

// Gives the RTF number format of a list level: 0 for decimal, 1 and 2 for upper and lower roman, 3
// and 4 for upper and lower letters. Whatever has no number of its own becomes 23, the bullet
// format, for which the list table leaves out the start number.
int LevelNfc(TRVListType type) {
  switch (type) {
    case rvlstDecimal:
    case rvlstImageListCounter: return 0;
    case rvlstUpperRoman: return 1;
    case rvlstLowerRoman: return 2;
    case rvlstUpperAlpha: return 3;
    case rvlstLowerAlpha: return 4;
    default: return 23;
  }
}

// Gives the RTF justification of the marker: 0 is left, 1 is centered and 2 is right. An alignment
// not listed here falls back to left.
int LevelJc(TRVMarkerAlignment alignment) {
  switch (alignment) {
    case rvmaRight: return 2;
    case rvmaCenter: return 1;
    default: return 0;
  }
}

// RTF measures the first-line indent from the left indent, hence the subtraction. With a left
// indent of 720 twips, a marker indent of 360 and a first indent of 0, the result is
// \li720\fi-360\jclisttab\tx720. The list table and the marked paragraphs both use this method, so
// their indents agree.
QByteArray ListIndents(const TRVStyle& style, const TRVListLevel& level) {
  return "\\li" + Num(style.GetAsTwips(level.LeftIndent)) + "\\fi" +
         Num(style.GetAsTwips(level.MarkerIndent - level.LeftIndent)) + "\\jclisttab\\tx" +
         Num(style.GetAsTwips(level.FirstIndent + level.LeftIndent));
}

// A level without a font of its own draws with the default marker font.
TRVMarkerFont MarkerFontOf(const TRVListLevel& level) {
  const TRVMarkerFont* font = level.FontIfAny();
  return font ? *font : TRVMarkerFont();
}

// Whether a marker needs its own list override: it restarts a numbered level.
bool RestartsNumbering(const TRVMarkerItemInfo& marker, const TRVStyle* style) {
  // The same test chooses the markers that get an entry in the override table and those that are
  // stepped over when a selection is written. If the two used different tests, the override
  // numbers would drift apart. Past this line ListNo is not negative, so callers check just its
  // upper bound.
  if (!marker.Reset || marker.ListNo < 0 || marker.Level < 0) return false;
  const TRVListLevel* level = marker.GetLevelInfo(style);
  // An image list counter is left out here although LevelNfc writes it as a decimal level, so it
  // gets no override of its own.
  return level && level->HasNumbering() && level->ListType != rvlstImageListCounter;
}

// The state of one writer call.
class TRTFBodyWriter {
 public:
  // The tables and lists belong to the caller and must outlive the writer. The list pointers may
  // be null, in which case no override is stepped over here.
  TRTFBodyWriter(TCustomRVData& data, QIODevice& stream, const QString& path, int level,
                 TCustomRVRTFTables& tables, TRVIntegerList* styleToFont, TRVIntegerList* list1,
                 TRVIntegerList* list2, bool hiddenParent)
      : FData(data),
        FStream(stream),
        FPath(path),
        FLevel(level),
        FTables(tables),
        FStyleToFont(styleToFont),
        FList1(list1),
        FList2(list2),
        FHiddenParent(hiddenParent) {
    FStyle = data.GetRVStyle();
    FOptions = data.GetRTFOptions();
  }

  // Writes the items first to last, both included. The offsets cut the text of the two end items:
  // they count from 1, and lastOffs is one past the last character taken.
  void Write(int first, int firstOffs, int last, int lastOffs, bool selectionOnly, bool completeDocument);
  // Reports rvloRTFWrite over the items written when set (the outermost call of a long document).
  int* Progress = nullptr;
  // LibreOffice drops a paragraph end written while superscript is on: it is switched off first.
  void EndSuperscript() {
    if (FSuperscript) W("\\nosupersub");
    FSuperscript = false;
  }
  // Counts the bookmarks written by this writer; the number is used to make a name for an unnamed
  // bookmark at the end of the document.
  int BookmarkCount = 0;
  bool EndsWithOwnParagraph = false;  // the last item written closed its paragraph itself

 private:
  void W(const QByteArray& s) { FStream.write(s); }
  void TextCodes(int n);
  void ParaCodes(int p, const TCustomRVItemInfo* marker);
  // A paragraph number outside the style list, such as the -1 of a fresh writer, counts as not
  // right-to-left.
  bool ParaIsRTL(int p) const {
    return FStyle && p >= 0 && p < FStyle->ParaStyles().Count() &&
           FStyle->ParaStyles().Items(p)->BiDiMode == rvbdRightToLeft;
  }
  void Bidi(int styleNo, int paraNo, bool styleChanged);

  TCustomRVData& FData;
  QIODevice& FStream;
  QString FPath;
  int FLevel;
  TCustomRVRTFTables& FTables;
  // Maps a text style's index to its number in the font table.
  TRVIntegerList* FStyleToFont;
  // Holds an override number per list style. It is shared with the caller, so changes made here
  // carry over to whatever is written next with the same list.
  TRVIntegerList* FList1;
  TRVIntegerList* FList2;
  // When set, text in a style that is not hidden itself still gets the hidden code.
  bool FHiddenParent;
  TRVStyle* FStyle = nullptr;
  TRVRTFOptions FOptions = 0;
  // The text style whose codes are in force. Setting it to -1 makes the next styled item write
  // \plain and its full codes, which is needed wherever other output may have changed the
  // formatting.
  int FLastTextStyle = -1;
  // The paragraph style whose codes are in force; -1 makes the next paragraph that is not a mere
  // line break write them again.
  int FLastPara = -1;
  // The list level of the marker that opened the current paragraph codes, or null when there was
  // none. Levels are compared by address.
  const TRVListLevel* FLastListLevel = nullptr;
  // The paragraph for which a character direction was last written, or -1 when none holds for the
  // current text style.
  int FLastBidiPara = -1;
  bool FSuperscript = false;
  // Style-sheet numbers of the last text and paragraph templates looked up.
  int FLastTextTemplateId = -1, FLastTextTemplateIndex = -1;
  int FLastParaTemplateId = -1, FLastParaTemplateIndex = -1;
  // Remembers the last lookup, as neighboring items tend to share a template. A failed lookup is
  // remembered as -1 too, and callers then write no style code.
  int TemplateSheetIndex(int templateId, bool charStyle, int& lastId, int& lastIndex) {
    if (templateId != lastId) {
      lastId = templateId;
      const int no = FStyle->StyleTemplates().FindById(templateId);
      lastIndex = no < 0 ? -1 : FTables.GetStyleSheetIndex(no, charStyle);
    }
    return lastIndex;
  }
};

// Writes the character codes of text style n. It does not reset earlier formatting itself: the
// caller writes \plain first.
void TRTFBodyWriter::TextCodes(int n) {
  if (!FStyle) return;
  const TFontInfos& styles = FStyle->TextStyles();
  if (FData.UseStyleTemplates()) {
    if (n >= 0 && n < styles.Count() && styles.Items(n)->StyleTemplateId > 0)
      if (const int k = TemplateSheetIndex(styles.Items(n)->StyleTemplateId, true, FLastTextTemplateId,
                                           FLastTextTemplateIndex);
          k >= 0)
        W("\\cs" + Num(k));
  } else if ((FOptions & rvrtfSaveStyleSheet) && n >= 0 && n < styles.Count() && styles.Items(n)->Standard) {
    // Character styles are numbered after the paragraph styles: with 5 paragraph styles, text
    // style 2 is \cs7. The style sheet uses the same sum, so the two must change together.
    W("\\cs" + Num(FStyle->ParaStyles().Count() + n));
  }
  // The number is stored before the fallback below, because Write compares it with the item's own
  // style number. Storing the replaced number would make an out-of-range style look changed at
  // each item.
  FLastTextStyle = n;
  if (n >= styles.Count()) n = 0;
  if (n >= 0 && FStyleToFont && n < FStyleToFont->Count()) W("\\f" + Num((*FStyleToFont)[n]));
  // Remembered so that EndSuperscript can switch it off ahead of a paragraph end.
  FSuperscript = n >= 0 && styles.Items(n)->SubSuperScriptType == rvsssSuperScript;
  if (n >= 0) {
    const TFontInfo& info = *styles.Items(n);
    info.SaveRTFToStream(FStream, FTables, FStyle, false);
    if (FHiddenParent && !info.IsHidden()) W("\\v");
    W(FData.GetExtraRTFCode(rv_rtfs_TextStyle, &info, n, -1, false));
  }
  // The space ends the last control word; without it, following letters or digits would be read as
  // part of that word.
  W(" ");
}

// Writes the paragraph codes of style p, with the indents of the list level when the paragraph
// starts with a marker. The caller writes \pard first, so nothing of the previous paragraph
// remains.
void TRTFBodyWriter::ParaCodes(int p, const TCustomRVItemInfo* markerItem) {
  if (!FStyle) return;
  const TParaInfos& paras = FStyle->ParaStyles();
  if (p >= paras.Count()) p = 0;
  if (FData.UseStyleTemplates()) {
    if (p >= 0 && paras.Items(p)->StyleTemplateId > 0)
      if (const int k = TemplateSheetIndex(paras.Items(p)->StyleTemplateId, false, FLastParaTemplateId,
                                           FLastParaTemplateIndex);
          k >= 0)
        W("\\s" + Num(k));
  } else if ((FOptions & rvrtfSaveStyleSheet) && p >= 0 && paras.Items(p)->Standard) {
    W("\\s" + Num(p));
  }
  // From here on Write can tell whether the next paragraph needs its codes again; this line and
  // FLastListLevel below must stay in step with what was really written.
  FLastPara = p;
  QByteArray fili;
  TRVStyleLength minTab = 0;
  FLastListLevel = nullptr;
  if (const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(markerItem)) {
    if (const TRVListLevel* level = marker->GetLevelInfo(FStyle)) {
      FLastListLevel = level;
      // The indents of the list level are handed to the paragraph style's own writer instead of
      // being written here, together with the position of the tab after the marker, so that both
      // sets of codes come from one place.
      fili = ListIndents(*FStyle, *level);
      minTab = level->FirstIndent + level->LeftIndent;
    }
  }
  if (p >= 0) paras.Items(p)->SaveRTFToStream(FStream, FTables, minTab, fili, FStyle);
  // Nesting level 1 is a plain table cell. Other levels are given as a number, so text outside a
  // table gets \itap0 and a cell of a table inside a cell gets \itap2.
  W(FLevel == 1 ? QByteArray("\\intbl") : "\\itap" + Num(FLevel));
  if (p >= 0) W(FData.GetExtraRTFCode(rv_rtfs_ParaStyle, paras.Items(p), p, -1, false));
  W(" ");
}

// Writes the direction of a run whose text style leaves it open, taking it from the paragraph. A
// style with a direction of its own gets nothing here.
void TRTFBodyWriter::Bidi(int styleNo, int paraNo, bool styleChanged) {
  const bool unspecified =
      !FStyle || styleNo < 0 || FStyle->TextStyles().GetItem(styleNo)->BiDiMode == rvbdUnspecified;
  // The \plain written on a style change also drops the run direction, so the remembered one no
  // longer holds.
  if (styleChanged) FLastBidiPara = -1;
  // Within one text style the code is repeated just when the direction turns: two left-to-right
  // paragraphs in a row need one \ltrch between them.
  if (!styleChanged && FLastBidiPara >= 0 && (FLastBidiPara == paraNo || ParaIsRTL(FLastBidiPara) == ParaIsRTL(paraNo)))
    return;
  if (!unspecified) return;
  W(ParaIsRTL(paraNo) ? "\\rtlch " : "\\ltrch ");
  FLastBidiPara = paraNo;
}

// Whether the line ending before itemNo holds nothing the reader takes for content (empty text, a list marker,
// controls): the mark that closes such a line is read as an empty item in its place.
bool LineBeforeShowsNothing(const TCustomRVData& data, int itemNo, int first) {
  for (int i = itemNo - 1; i >= first; --i) {
    const TCustomRVItemInfo* item = data.GetItem(i);
    // A text item counts by its length, so an empty one shows nothing. Other items count as
    // content, except list markers and items of the rvsComponent kind.
    if (item->StyleNo >= 0 ? data.ItemLength(i) > 0 : item->StyleNo != rvsListMarker && item->StyleNo != rvsComponent)
      return false;
    // This item starts the line, and nothing from here up to itemNo showed anything.
    if (!item->SameAsPrev()) return true;
  }
  // Reached when there is no item before itemNo in the range, or when the line began before the
  // range; neither is treated as an empty line.
  return false;
}

// For each item that starts a line, the separator and paragraph codes come first; then the
// bookmark, the opening of a hyperlink field, the character codes, the content and the end of the
// field. The codes are written just where they change, which is what the FLast fields are for.
void TRTFBodyWriter::Write(int first, int firstOffs, int last, int lastOffs, bool selectionOnly,
                           bool completeDocument) {
  const bool dupUnicode = (FOptions & rvrtfDuplicateUnicode) != 0;
  // There is no paragraph to close before the first one. The flag lives in the document and not in
  // this writer because items can set it as well while they write themselves; it is tested after
  // such an item below.
  FData.State |= rvstRTFSkipPar;
  const TCustomRVItemInfo* firstItem = FData.GetItem(first);
  // A range may start behind the last character of its first item: with 5 characters and an offset
  // of 6, nothing of it is taken. An empty text item is not skipped, since it stands for an empty
  // paragraph, and neither is the item of a range that holds just one.
  const bool firstSkipped =
      first != last && (firstItem->StyleNo >= 0 ? FData.ItemLength(first) > 0 && firstOffs > FData.ItemLength(first)
                                                : firstOffs >= 1);
  // A selection whose first written item lies inside a list paragraph keeps its marker; one that starts after
  // the last item of such a paragraph holds none of it.
  const int paraStart =
      selectionOnly && completeDocument ? FData.GetParaListMarkerBefore(first + (firstSkipped ? 1 : 0)) : -1;
  // The list-override table also holds the restarts the selection leaves out before it: their overrides are
  // stepped over, so that each restart written takes its own.
  if (selectionOnly && completeDocument && FList1) {
    const TCustomRVItemInfo* written = paraStart >= 0 ? FData.GetItem(paraStart) : nullptr;
    // If list 0 stands at override 1 and two of its restarts lie before the selection, its entry
    // moves on to 3 here. The marker about to be written below is left out, since it is not one of
    // those passed over. The walk stops at the first written item but goes into the sub-documents
    // of the items before it.
    for (const TRVMarkerItemInfo* marker : RestartingMarkersInWritingOrder(
             FData, [this](const TRVMarkerItemInfo& m) { return RestartsNumbering(m, FStyle); },
             first + (firstSkipped ? 1 : 0)))
      if (marker != written && marker->ListNo < FList1->Count()) ++(*FList1)[marker->ListNo];
  }
  if (paraStart >= 0) {
    TCustomRVItemInfo* marker = FData.GetItem(paraStart);
    // The marker lies outside the range, so the loop below will not meet it; its paragraph is
    // opened here by hand.
    W("\\pard");
    ParaCodes(marker->ParaNo, marker);
    marker->SaveRTF(FStream, FPath, &FData, paraStart, FLevel, FTables, FStyleToFont, FList1, FList2,
                    FHiddenParent);
    FLastTextStyle = -1;
    // The paragraph is open now, so the next one must be separated from it by a \par.
    FData.State &= ~rvstRTFSkipPar;
  }
  bool prevParaHasMarker = false;
  for (int i = first; i <= last; ++i) {
    if (Progress) FData.SaveProgressRun(*Progress, i - first, last - first + 1, rvloRTFWrite);
    TCustomRVItemInfo* item = FData.GetItem(i);
    const bool isText = item->StyleNo >= 0;
    const int itemLength = isText ? FData.ItemLength(i) : 1;
    if (i == first && firstSkipped) continue;
    if (i == last && first != last) {
      // The range can also end before its last item's content: an offset of 0 for an object, or of
      // 1 for text, takes nothing of it. Empty text is still written, because its paragraph
      // counts.
      if ((!isText && lastOffs <= 0) || (isText && itemLength > 0 && lastOffs <= 1)) continue;
    }
    if (!item->SameAsPrev()) {
      if (!item->BR() && !(FData.State & rvstRTFSkipPar)) EndSuperscript();
      W("\r\n");
      const bool fullWidth = item->GetBoolValue(rvbpFullWidth);
      // A full-width item's page break ends the paragraph before it, but after a line that shows nothing the
      // mark closing that line would be read as an item taking the break: the mark goes first there.
      const bool breakAfterMark = fullWidth && item->PageBreakBefore() && !item->BR() &&
                                  !(FData.State & rvstRTFSkipPar) && LineBeforeShowsNothing(FData, i, first);
      if (fullWidth && item->PageBreakBefore() && !breakAfterMark) {
        W("\\page ");
        // Two tables in a row would merge into one table on reading.
        if (i > first && item->StyleNo == rvsTable && FData.GetItem(i - 1)->StyleNo == rvsTable) W("\\par ");
      }
      // A table or a break line ends its paragraph: a line break right after it starts the text after it,
      // which RTF holds as a paragraph ("\\line" there would read as an empty paragraph before the line).
      const bool afterFullWidth = i > first && FData.GetItem(i - 1)->GetBoolValue(rvbpFullWidth);
      if (item->BR() && !afterFullWidth) {
        W("\\line ");
      } else {
        if (!(FData.State & rvstRTFSkipPar)) {
          // Ends the previous paragraph. RTF carries paragraph formatting over to the next one,
          // which is why the codes further down are written just on a change.
          W("\\par ");
          if (prevParaHasMarker) {
            // Character formatting from the marked paragraph is dropped here, so the next text
            // item must write its codes even if its style is the same.
            W("\\plain");
            FLastTextStyle = -1;
          }
        }
        // For an item that is not full-width the break goes after the \par, so that it belongs to
        // the new paragraph and not to the end of the old one.
        if ((!fullWidth && item->PageBreakBefore()) || breakAfterMark) W("\\page ");
        const bool isMarker = item->StyleNo == rvsListMarker;
        const TRVListLevel* markerLevel =
            isMarker ? static_cast<TRVMarkerItemInfo*>(item)->GetLevelInfo(FStyle) : nullptr;
        // Three plain paragraphs in style 2 get their codes once. A new style, a different list
        // level, or a paragraph without a marker after one with a marker makes them necessary
        // again, since the old indents would stay in force.
        if (item->ParaNo != FLastPara || (isMarker ? markerLevel != FLastListLevel : FLastListLevel != nullptr)) {
          W("\\pard");
          ParaCodes(item->ParaNo, isMarker ? item : nullptr);
        }
        prevParaHasMarker = isMarker;
      }
    }
    FData.State &= ~rvstRTFSkipPar;
    if (item->Checkpoint && !item->Checkpoint->Name.isEmpty()) {
      // The name goes through the same replacement as that of the bookmark after the last item, so
      // both kinds follow one rule. Start and end are written together: the bookmark marks a
      // position and spans no text.
      const QByteArray name = EscapeRTFTextW(BookmarkName(item->Checkpoint->Name), RTFCodePage(FStyle), false, false,
                                             dupUnicode, dupUnicode);
      W("{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}");
      ++BookmarkCount;
    }
    bool field = false;
    if (item->GetBoolValueEx(rvbpJump, FStyle)) {
      QString target, extras;
      FData.WriteHyperlink(item->JumpID + FData.FFirstJumpNo, &FData, i, rvsfRTF, target, extras);
      QString bookmark;
      // A target such as "#notes" points into the document itself: the target becomes empty and
      // "notes" is the bookmark. In other cases SplitURLAnchor gets both strings to work on.
      if (target.startsWith(u'#')) {
        bookmark = target.mid(1);
        target.clear();
      } else {
        SplitURLAnchor(target, bookmark);
      }
      auto esc = [&](const QString& s) {
        return EscapeRTFTextW(s, RTFCodePage(FStyle), false, false, dupUnicode, dupUnicode);
      };
      QByteArray instruction;
      // A link with just a bookmark has no quoted address, and its field instruction starts with
      // the \l switch.
      if (!target.isEmpty()) instruction = "\"" + esc(target) + "\"";
      if (!bookmark.isEmpty()) {
        // The backslash is doubled in the output because RTF escapes it; the field instruction
        // that is read back holds \l and the quoted bookmark.
        AppendWithSpaceA(instruction, "\\\\l \"" + esc(bookmark) + "\"");
        if (!extras.isEmpty()) AppendWithSpaceA(instruction, esc(extras));
      }
      // With neither target nor bookmark no field is opened, and the item is written as ordinary
      // content.
      if (!instruction.isEmpty()) {
        W("{\\field{\\*\\fldinst HYPERLINK " + instruction + "}{\\fldrslt ");
        // The field result is a group of its own, so the item has to write its character codes
        // inside it.
        FLastTextStyle = -1;
        field = true;
      }
    }
    // An object may be tied to a text style, as text is; a negative number means it has none, and
    // it then takes the branch without character codes.
    const int assoc = isText ? -1 : item->GetAssociatedTextStyleNo();
    const int styleNo = isText ? FData.GetActualStyle(item) : assoc;
    if ((isText && FData.IsTextStyleSavedIn(styleNo, rvteoRTFCode)) || (!isText && assoc >= 0)) {
      TRVRawByteString text;
      if (isText) {
        // For "hello" as the sole item with offsets 2 and 4, from is 2 and two characters are
        // taken: "el". Items between the two ends run from 1 to their length plus 1 and are taken
        // whole, without a copy.
        const int from = i == first ? firstOffs : 1;
        const int to = i == last ? lastOffs : itemLength + 1;
        text = (from <= 1 && to > itemLength) ? item->ItemText
                                              : ItemTextCopy(item->ItemText, from, to - from, item->ItemOptions);
      }
      const bool changed = styleNo != FLastTextStyle;
      if (changed) {
        // Resets the character formatting so that TextCodes needs to state just what the new style
        // sets.
        W("\\plain ");
        TextCodes(styleNo);
      }
      Bidi(styleNo, item->ParaNo, changed);
      // Text in such a style is RTF already, so it goes out without escaping.
      const bool rtfCode =
          FStyle && styleNo >= 0 && FStyle->TextStyles().GetItem(styleNo)->Options.Has(rvteoRTFCode);
      TRVRawByteString supplied;
      // SaveItemToFile is asked first: when it returns true, the bytes it supplied replace the
      // normal output of the item.
      if (FData.SaveItemToFile(FPath, &FData, i, rvsfRTF, false, supplied)) {
        W(supplied);
      } else if (!isText) {
        item->SaveRTF(FStream, FPath, &FData, i, FLevel, FTables, FStyleToFont, FList1, FList2, FHiddenParent);
      } else if (item->ItemOptions & rvioUnicode) {
        WriteRTFUnicodeText(FStream, text, FData.GetStyleCodePage(styleNo), false, false, rtfCode, dupUnicode,
                            dupUnicode);
      } else {
        W(rtfCode ? text : EscapeRTFTextA(text));
      }
    } else {
      // In a right-to-left paragraph the item is written under left-to-right paragraph direction,
      // which is put back right after it. FLastPara tells which paragraph codes are in force.
      const bool rtl = ParaIsRTL(FLastPara);
      if (rtl) W("\\ltrpar");
      TRVRawByteString supplied;
      if (FData.SaveItemToFile(FPath, &FData, i, rvsfRTF, false, supplied))
        W(supplied);
      else
        item->SaveRTF(FStream, FPath, &FData, i, FLevel, FTables, FStyleToFont, FList1, FList2, FHiddenParent);
      // The item wrote codes of its own, so the character formatting is no longer known.
      FLastTextStyle = -1;
      if (rtl) W("\\rtlpar");
      if (item->StyleNo == rvsBreak) {
        // A line ends its own paragraph and resets the paragraph formatting: the next paragraph needs no
        // separator of its own (it would add an empty one) but its codes again. The document's last line
        // leaves its paragraph to the end.
        FData.State |= rvstRTFSkipPar;
        FLastPara = -1;
        FLastListLevel = nullptr;
        EndsWithOwnParagraph = !FData.RTFEndClosesParagraphOf(i);
        continue;
      }
      // A table's rows leave their own paragraph codes in force: the next paragraph writes its codes again,
      // else the reader takes it for one more row.
      if (FData.State & rvstRTFSkipPar) {
        FLastPara = -1;
        FLastListLevel = nullptr;
      }
    }
    EndsWithOwnParagraph = false;
    if (field) {
      // Closes the result group and the field itself. Closing a group brings back the formatting
      // from before it, so the codes written inside no longer hold and the next item must write
      // its own.
      W("}}");
      FLastTextStyle = -1;
    }
  }
}

}  // namespace

bool TCustomRVData::SaveRTF(const QString& fileName, bool selectionOnly, TColor color,
                            const TRVBackground* background) {
  TSafeFileWriter file(fileName);
  // Level 0 together with a complete document makes the stream version build its own tables, so
  // null may be passed for them. The file is committed just when the whole write succeeded, as the
  // second operand is not reached otherwise.
  return SaveRTFToStream(file, QFileInfo(fileName).absolutePath() + u'/', selectionOnly, 0, color, background,
                         nullptr, nullptr, nullptr, nullptr, true, false) &&
         file.Commit();
}

namespace {

// The style sheet refers to colors by number but is written after the color table, so the colors
// of the templates must be added beforehand. A property that the template does not set is passed
// over, since its stored value means nothing.
void AddStyleTemplateColors(TRVStyle& style, TRVRTFTables& tables) {
  const TRVStyleTemplateCollection& templates = style.StyleTemplates();
  for (int i = 0; i < templates.Count(); ++i) {
    const TRVStyleTemplate* t = templates[i];
    const TRVSTFontInfo& f = t->TextStyle();
    const std::pair<TRVFontInfoProperty, TColor> colors[] = {
        {rvfiColor, f.Color},           {rvfiBackColor, f.BackColor},          {rvfiHoverColor, f.HoverColor},
        {rvfiHoverBackColor, f.HoverBackColor}, {rvfiUnderlineColor, f.UnderlineColor},
        {rvfiHoverUnderlineColor, f.HoverUnderlineColor}};
    for (const auto& [prop, color] : colors)
      if (t->ValidTextProperties.Has(prop) && color != clNone) tables.AddColor(color);
    const TRVSTParaInfo& p = t->ParaStyle();
    if (t->ValidParaProperties.Has(rvpiBorder_Color) && p.Border.Color != clNone) tables.AddColor(p.Border.Color);
    if (t->ValidParaProperties.Has(rvpiBackground_Color) && p.Background.Color != clNone)
      tables.AddColor(p.Background.Color);
  }
}

// The style sheet made of the templates: a paragraph-and-text template is a paragraph style followed by its
// linked character style; "Default Paragraph Font" comes before the first template that is not paragraph-only.
void WriteStyleTemplateSheet(TCustomRVData& data, QIODevice& stream, TRVRTFTables& tables, TRVStyle& style,
                             const std::vector<int>& templateToFont, bool dup) {
  const TRVStyleTemplateCollection& templates = style.StyleTemplates();
  // The map is built in a pass of its own because a style can name a later one as its successor.
  // For a paragraph-only, a paragraph-and-text and a text template the numbers are: 0 for the
  // first, 1 for the default font, 2 and 3 for the second and its linked character style, and 4
  // for the third. The writing loop below must number them in exactly this order.
  tables.ClearStyleSheetMap();
  bool defaultFont = false;
  for (int i = 0; i < templates.Count(); ++i) {
    const TRVStyleTemplateKind kind = templates[i]->Kind();
    if (!defaultFont && kind != rvstkPara) {
      tables.AddStyleSheetMap(-1);
      defaultFont = true;
    }
    tables.AddStyleSheetMap(i);
    if (kind == rvstkParaText) tables.AddStyleSheetMap(i);
  }
  auto sheetIndex = [&](TRVStyleTemplateId id, bool charStyle) {
    const int no = templates.FindById(id);
    return no < 0 ? -1 : tables.GetStyleSheetIndex(no, charStyle);
  };
  const TRVCodePage codePage = RTFCodePage(&style);
  auto write = [&](const QByteArray& bytes) { stream.write(bytes); };
  write("{\\stylesheet");
  // n is the style number being written and has to match the position in the map. defaultSlot
  // keeps the number of the default character style and stays -1 until that one is written.
  int n = 0, defaultSlot = -1;
  defaultFont = false;
  for (int i = 0; i < templates.Count(); ++i) {
    const TRVStyleTemplate* t = templates[i];
    const TRVStyleTemplateKind kind = t->Kind();
    if (!defaultFont && kind != rvstkPara) {
      write("{\\*\\cs" + Num(n) + " \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}");
      defaultSlot = n++;
      defaultFont = true;
    }
    if (kind == rvstkText) {
      write("{\\*\\cs" + Num(n) + " \\additive");
    } else {
      write("{\\s" + Num(n));
      TParaInfo para;
      TRVStyleTemplate::ApplyToParaStyle(t, para);
      para.SaveRTFToStream(stream, tables, 0, {}, &style);
    }
    // Parent and successor are named by style number; an id that no longer leads to a template
    // gives -1, and the code is left out.
    if (t->ParentId() > 0)
      if (const int k = sheetIndex(t->ParentId(), kind == rvstkText); k >= 0) write("\\sbasedon" + Num(k));
    // A style that follows itself needs no code, as that is what RTF assumes without one.
    if (t->Next() && t->Next() != t)
      if (const int k = sheetIndex(t->NextId(), kind == rvstkText); k >= 0) write("\\snext" + Num(k));
    // The linked character style comes right after this one, so it is n + 1 here and links back
    // with n - 1 below. Nothing may be written between the two.
    if (kind == rvstkParaText) write("\\slink" + Num(n + 1));
    const int font = templateToFont[size_t(i)];
    // A negative entry means that the template sets no font and inherits one.
    if (font >= 0) write("\\f" + Num(font));
    TFontInfo text;
    TRVStyleTemplate::ApplyToTextStyle(t, text, nullptr);
    text.SaveRTFToStream(stream, tables, &style, kind == rvstkText || t->Parent());
    write(data.GetExtraRTFCode(rv_rtfs_StyleTemplate, t, i, -1, true));
    write(" " + EscapeRTFTextWDefault(t->Name(), codePage, dup) + ";}");
    ++n;
    // From here on the linked character style of a paragraph-and-text template is written, with
    // the same text properties and font.
    if (kind != rvstkParaText) continue;
    write("{\\*\\cs" + Num(n) + " \\additive\\slink" + Num(n - 1));
    if (t->Parent()) {
      // The linked style of a direct child of the normal template is based on the default
      // character style. A deeper one is based on the character style of its parent.
      const int k = t->Parent() == templates.NormalStyleTemplate() ? defaultSlot : sheetIndex(t->ParentId(), true);
      if (k >= 0) write("\\sbasedon" + Num(k));
    }
    if (font >= 0) write("\\f" + Num(font));
    text.SaveRTFToStream(stream, tables, &style, true);
    write(data.GetExtraRTFCode(rv_rtfs_StyleTemplateText, t, i, -1, true));
    // The linked style needs a name of its own, since a reader tells styles apart by name; the one
    // made from the template's name is therefore checked against the other templates.
    write(" " + EscapeRTFTextWDefault(templates.MakeNameUnique(t->Name() + QStringLiteral(" Text")), codePage, dup) +
          ";}");
    ++n;
  }
  write("}");
}

}  // namespace

// Collects the fonts of the text styles, the templates and the list levels, in this order. The two
// output lists run parallel to the text styles and to the templates, so they are read by style or
// template index. They are cleared first and stay empty when the document has no style.
void TCustomRVData::MakeFontTable(TCustomRVRTFTables& rtfTables, TRVIntegerList* styleToFont,
                                  std::vector<int>* styleTemplateToFont) {
  rtfTables.ClearFonts();
  if (styleToFont) styleToFont->Clear();
  if (styleTemplateToFont) styleTemplateToFont->clear();
  TRVStyle* style = GetRVStyle();
  if (!style) return;
  for (int i = 0; i < style->TextStyles().Count(); ++i) {
    const int index = rtfTables.AddFontFromStyle(*style->TextStyles().Items(i));
    if (styleToFont) styleToFont->Add(index);
  }
  // One entry per template: its font's index, or -1 when it sets no font and inherits one.
  if (UseStyleTemplates()) {
    const TRVStyleTemplateCollection& templates = style->StyleTemplates();
    for (int i = 0; i < templates.Count(); ++i) {
      const TRVStyleTemplate* t = templates[i];
      const int index =
          rtfTables.AddFontFromStyleEx(t->TextStyle(), t->ValidTextProperties, !t->Parent() && t->Kind() != rvstkText);
      if (styleTemplateToFont) styleTemplateToFont->push_back(index);
    }
  }
  for (int i = 0; i < style->ListStyles().Count(); ++i) {
    const TRVListLevelCollection& levels = style->ListStyles().Items(i)->Levels;
    // The number of a marker font is not kept here: the list table and its markers pass the font
    // itself and the font table along when they write.
    for (int k = 0; k < levels.Count(); ++k)
      if (levels.Items(k)->UsesFont()) rtfTables.AddFont(MarkerFontOf(*levels.Items(k)));
  }
}

// Clears and refills the color table from the styles and sets up the restart counts. It must run
// before FillRTFTables, whose additions it would otherwise wipe out. Either output may be null and
// is then left alone.
void TCustomRVData::MakeRTFTables(TCustomRVRTFTables* rtfTables, TRVIntegerList* listOverrideCountList,
                                  bool addDefColors) {
  if (listOverrideCountList) listOverrideCountList->Clear();
  TRVStyle* style = GetRVStyle();
  if (rtfTables) {
    rtfTables->ClearColors();
    // Added ahead of the other colors, because the header writes entry 0 as the empty default
    // color and gives values from entry 1 on.
    if (addDefColors) rtfTables->AddColor(clWindowText);
  }
  if (!style) return;
  if (rtfTables) {
    for (int i = 0; i < style->TextStyles().Count(); ++i) {
      const TFontInfo& f = *style->TextStyles().Items(i);
      for (TColor c : {f.Color, f.BackColor, f.HoverColor, f.HoverBackColor, f.UnderlineColor, f.HoverUnderlineColor})
        if (c != clNone) rtfTables->AddColor(c);
    }
    for (int i = 0; i < style->ParaStyles().Count(); ++i) {
      const TParaInfo& p = *style->ParaStyles().Items(i);
      // The color of a border that is not drawn is of no use in the table; a background color
      // counts whenever it is set.
      if (p.Border.Style != rvbNone && p.Border.Color != clNone) rtfTables->AddColor(p.Border.Color);
      if (p.Background.Color != clNone) rtfTables->AddColor(p.Background.Color);
    }
    for (int i = 0; i < style->ListStyles().Count(); ++i) {
      const TRVListLevelCollection& levels = style->ListStyles().Items(i)->Levels;
      for (int k = 0; k < levels.Count(); ++k)
        if (levels.Items(k)->UsesFont()) rtfTables->AddColor(MarkerFontOf(*levels.Items(k)).Color);
    }
  }
  // Each list has at least one override, the plain one without a restart, so its count starts at
  // 1. A count above 1 tells the list table that there are restarts to write.
  if (listOverrideCountList)
    for (int i = 0; i < style->ListStyles().Count(); ++i) listOverrideCountList->Add(1);
}

// Lists the markers that the given test accepts, going into notes and sub-documents at the place
// where their item stands. The order matters more than the set, since override numbers are handed
// out along it. The item count limits just the outer document: with 3, items 0 to 2 are visited,
// along with everything inside them; a negative count means no limit.
std::vector<const TRVMarkerItemInfo*> RestartingMarkersInWritingOrder(
    TCustomRVData& data, const std::function<bool(const TRVMarkerItemInfo&)>& restarts, int itemCount) {
  std::vector<const TRVMarkerItemInfo*> markers;
  std::function<void(TCustomRVData&, int)> walk = [&](TCustomRVData& d, int count) {
    for (int i = 0; i < d.ItemCount() && (count < 0 || i < count); ++i) {
      TCustomRVItemInfo* item = d.GetItem(i);
      if (item->StyleNo == rvsListMarker) {
        const auto* marker = static_cast<const TRVMarkerItemInfo*>(item);
        if (restarts(*marker)) markers.push_back(marker);
        // A marker has nothing inside it to visit.
        continue;
      }
      // The text of a note is visited before the other sub-documents of the same item.
      if (const auto* note = item->StyleNo < 0 ? dynamic_cast<const TRVSeqItemInfo*>(item) : nullptr)
        if (TCustomRVData* text = note->GetNoteDocument()) walk(*text, -1);
      std::unique_ptr<TRVStoreSubRVData> store;
      for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
        walk(*sub->GetRVData(), -1);
    }
  };
  walk(data, itemCount);
  return markers;
}

void TCustomRVData::FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    // Text items are passed over because their fonts and colors come from the text styles, which
    // are in the tables already. Other items add what they need, and may raise the restart counts.
    if (item->StyleNo < 0) item->FillRTFTables(rtfTables, listOverrideCountList, this);
  }
}

// Writes the list table and the override table, then replaces each restart count in the list by
// the number of that list's first override. The list is thus input and output at once, and calling
// this twice with the same one would take numbers for counts.
void TCustomRVData::SaveRTFListTable97(QIODevice& stream, TCustomRVRTFTables& rtfTables,
                                       TRVIntegerList& listOverrideOffsetsList,
                                       const std::vector<TCustomRVData*>& headersAndFooters) {
  const TRVStyle* style = GetRVStyle();
  if (!style || style->ListStyles().Count() == 0) {
    StreamWriteLine(stream, {});
    return;
  }
  const TRVListInfos& lists = style->ListStyles();
  const bool uc1 = (GetRTFOptions() & rvrtfDuplicateUnicode) != 0;
  const TRVCodePage codePage = RTFCodePage(style);
  const int charset0 = style->TextStyles().Count() > 0 ? style->TextStyles().Items(0)->Charset : DEFAULT_CHARSET;
  std::random_device seed;
  // The ids are random, so two saves of the same document differ in them.
  std::mt19937 random(seed());
  std::set<int> given;
  std::vector<int> listIds;
  QByteArray s = "{\\*\\listtable";
  for (int i = 0; i < lists.Count(); ++i) {
    const TRVListLevelCollection& levels = lists.Items(i)->Levels;
    s += "{\\list\\listtemplateid" + Num(NewListId(random, given));
    if (levels.Count() == 1) s += "\\listsimple1";
    s += GetExtraRTFCode(rv_rtfs_ListStyle, lists.Items(i), i, -1, false);
    s += "\r\n";
    // An RTF list has either one level or nine. A list with 3 levels is therefore filled up:
    // levels 3 to 8 repeat the last real one.
    const int written = levels.Count() == 0 ? 0 : levels.Count() == 1 ? 1 : 9;
    for (int k = 0; k < written; ++k) {
      const TRVListLevel& level = *levels.Items(std::min(k, levels.Count() - 1));
      const int nfc = LevelNfc(level.ListType);
      s += "{\\listlevel\\levelnfc" + Num(nfc) + "\\leveljc" + Num(LevelJc(level.MarkerAlignment)) +
           ListIndents(*style, level);
      // A bullet has no number to start from.
      if (nfc != 23) s += "\\levelstartat" + Num(level.StartFrom);
      if (level.Options.Has(rvloLegalStyleNumbering)) s += "\\levellegal1";
      // The RTF flag says the opposite of the option: it is written when the level does not
      // restart after a higher one.
      if (!level.Options.Has(rvloLevelReset)) s += "\\levelnorestart1";
      s += RTFListLevelText(level, codePage, uc1);
      // The marker font is written straight to the stream, so the text gathered so far has to go
      // out before it to keep the order.
      stream.write(s);
      s.clear();
      if (level.UsesFont()) WriteRTFMarkerFont(stream, rtfTables, MarkerFontOf(level), charset0);
      s = GetExtraRTFCode(rv_rtfs_ListStyle, lists.Items(i), i, k, false) + "}\r\n";
    }
    // The overrides below refer to a list by this id; the template id drawn earlier is a separate
    // number.
    listIds.push_back(NewListId(random, given));
    s += "\\listid" + Num(listIds.back()) + "}\r\n";
  }
  s += "}\r\n{\\*\\listoverridetable\r\n";
  // The running override number, counted from 1 across the lists. Paragraphs name an override by
  // this number.
  int a = 1;
  std::vector<const TRVMarkerItemInfo*> restarting;
  // Headers and footers come before the body here because they are also written before it, and
  // restarts take their overrides in writing order.
  std::vector<TCustomRVData*> parts = headersAndFooters;
  parts.push_back(this);
  for (TCustomRVData* part : parts)
    if (part)
      for (const TRVMarkerItemInfo* marker : RestartingMarkersInWritingOrder(
               *part, [style](const TRVMarkerItemInfo& m) { return RestartsNumbering(m, style); }))
        restarting.push_back(marker);
  for (int i = 0; i < lists.Count(); ++i) {
    s += "{\\listoverride\\listid" + Num(listIds[size_t(i)]) + "\\listoverridecount0\\ls" + Num(a++) + "}\r\n";
    // A list without counted restarts has just its plain override.
    if (i >= listOverrideOffsetsList.Count() || listOverrideOffsetsList[i] <= 1) continue;
    for (const TRVMarkerItemInfo* marker : restarting) {
      if (marker->ListNo != i) continue;
      // For a marker on level 2 the override covers three levels: two empty ones that leave levels
      // 0 and 1 as they are, and a third with the new start number.
      s += "{\\listoverride\\listid" + Num(listIds[size_t(i)]) + "\\listoverridecount" + Num(marker->Level + 1);
      for (int k = 0; k < marker->Level; ++k) s += "{\\lfolevel}";
      s += "{\\lfolevel\\listoverridestartat\\levelstartat" + Num(marker->StartFrom) + "}\\ls" + Num(a++) + "}\r\n";
    }
  }
  s += "}\r\n";
  stream.write(s);
  // Turns counts into first numbers. With two lists and counts of 3 and 1, the overrides are 1 to
  // 3 and 4, so the list becomes 1 and 4. This agrees with the loop above as long as a count is
  // one more than the number of restarts found.
  int offset = 1;
  for (int i = 0; i < listOverrideOffsetsList.Count(); ++i) {
    const int count = listOverrideOffsetsList[i];
    listOverrideOffsetsList[i] = offset;
    offset += count;
  }
}

// The range [first, last up to lastOffs] ends where a paragraph ends: it takes its last item whole and a
// paragraph starts after it (or the document ends), or it stops at the very start of a paragraph it does not
// write, having taken the whole paragraph before it.
namespace {
bool RangeEndsParagraph(const TCustomRVData& data, int first, int last, int lastOffs) {
  // The test for more than one item matters: a range that stops at the start of its sole item
  // holds no paragraph before it whose end it could take.
  if (last > first && lastOffs <= data.GetOffsBeforeItem(last) && data.IsParaStart(last)) return true;
  return lastOffs >= data.GetOffsAfterItem(last) && (last + 1 >= data.ItemCount() || data.IsParaStart(last + 1));
}
}  // namespace

// Writes the document, the selection or a nested part. A nested call needs the caller's tables,
// writes body codes alone and leaves closing the last paragraph to the caller; the outermost one
// adds the header and the final brace. Failures derived from std::exception are reported as false,
// with whatever was already written left in the stream.
bool TCustomRVData::SaveRTFToStream(QIODevice& stream, const QString& path, bool selectionOnly, int level,
                                    TColor color, const TRVBackground*, TCustomRVRTFTables* rtfTables,
                                    TRVIntegerList* styleToFont, TRVIntegerList* listOverrideOffsetsList1,
                                    TRVIntegerList* listOverrideOffsetsList2, bool completeDocument,
                                    bool hiddenParent, TCustomRVData* header, TCustomRVData* footer,
                                    TCustomRVData* firstPageHeader, TCustomRVData* firstPageFooter,
                                    TCustomRVData* evenPagesHeader, TCustomRVData* evenPagesFooter) {
  // True just for the outermost call. Headers and footers also come in at level 0 but not as a
  // complete document, so they do not start a second RTF header.
  const bool own = level == 0 && completeDocument;
  const std::vector<std::pair<TCustomRVData*, const char*>> hf = {
      {header, "header"},          {footer, "footer"},          {firstPageHeader, "headerf"},
      {firstPageFooter, "footerf"}, {evenPagesHeader, "headerl"}, {evenPagesFooter, "footerl"}};
  try {
    // A selection inside an item's sub-document (a cell) is that document's to write.
    if (TCustomRVData* chosen = ChosenForSelection(*this, selectionOnly))
      return chosen->SaveRTFToStream(stream, path, true, level, color, nullptr, rtfTables, styleToFont,
                                     listOverrideOffsetsList1, listOverrideOffsetsList2, true, hiddenParent, header,
                                     footer, firstPageHeader, firstPageFooter, evenPagesHeader, evenPagesFooter);
    int first = 0, firstOffs = 0, last = -1, lastOffs = 0;
    GetSaveScopeBounds(SaveScopeOf(*this, selectionOnly), first, firstOffs, last, lastOffs);
    // An empty range counts as success and leaves the stream untouched, without even an RTF
    // header.
    if (last < first || first < 0 || last >= ItemCount() || SelectionInsideItem(*this, selectionOnly, first, last))
      return true;
    if (!selectionOnly) DoBeforeSaving();
    TRVStyle* style = GetRVStyle();
    const TRVRTFOptions options = GetRTFOptions();
    TRVRTFTables ownTables;
    TRVIntegerList ownStyleToFont, ownList1, ownList2;
    if (own) {
      // The outermost call works with its own tables, whatever was passed in.
      rtfTables = &ownTables;
      styleToFont = &ownStyleToFont;
      listOverrideOffsetsList1 = &ownList1;
      listOverrideOffsetsList2 = &ownList2;
      const bool templates = style && UseStyleTemplates();
      std::vector<int> templateToFont;
      // Fonts and colors are gathered from the styles, the templates, the headers and footers and
      // the body before the header is written: the font and color tables stand at its start and
      // cannot be extended later.
      MakeFontTable(ownTables, &ownStyleToFont, &templateToFont);
      MakeRTFTables(&ownTables, &ownList1, true);
      if (templates) AddStyleTemplateColors(*style, ownTables);
      std::vector<TCustomRVData*> headersAndFooters;
      for (const auto& [doc, name] : hf)
        if (doc) {
          doc->FillRTFTables(ownTables, &ownList1);
          headersAndFooters.push_back(doc);
        }
      FillRTFTables(ownTables, &ownList1);
      if (color != clWindow) ownTables.AddColor(color);

      const bool dup = (options & rvrtfDuplicateUnicode) != 0;
      const int language =
          style && style->TextStyles().Count() > 0 ? CharsetToLanguage(style->TextStyles().Items(0)->Charset) : 0;
      QByteArray head = "{\\rtf1\\fbidis\\ansi\\ansicpg" + Num(RTFCodePage(style)) + "\\uc" + Num(dup ? 1 : 0) +
                        "\\deff0\\deflang" + Num(language) + "\\deflangfe" + Num(language);
      if (GetBiDiMode() == rvbdLeftToRight) head += "\\ltrdoc";
      if (GetBiDiMode() == rvbdRightToLeft) head += "\\rtldoc";
      if (!NotesOfKind(*this, rvsEndnote).empty())
        head += "\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}";
      if (!NotesOfKind(*this, rvsFootnote).empty())
        head += "\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}";
      stream.write(head);
      if (options & rvrtfSaveDocParameters) {
        // Without document parameters the page is A4, 11906 by 16838 twips, with side margins of
        // 1800 twips (1.25 inch) and 1440 (1 inch) above and below.
        if (const TRVDocParameters* params = GetDocParameters(false))
          params->SaveToRTF(stream, dup);
        else
          StreamWriteLine(stream, "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440");
      }
      QByteArray tables = "{\\fonttbl";
      for (int i = 0; i < ownTables.FFontTable.Count(); ++i) {
        const TRVRTFFontTableItem& font = *ownTables.FFontTable[i];
        tables += "{\\f" + Num(i) + "\\fnil";
        if (font.Charset != DEFAULT_CHARSET) tables += "\\fcharset" + Num(font.Charset);
        tables += " " + EscapeRTFTextWDefault(font.FontName, RTFCodePage(style), dup) + ";}";
      }
      tables += "}{\\colortbl;";
      // Entry 0 is the lone semicolon already written, which means the reader's default color; the
      // loop therefore starts at 1.
      for (int i = 1; i < ownTables.FColorList.Count(); ++i) {
        // The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255.
        const TColor c = ColorToRGB(ownTables.FColorList[i]);
        tables += "\\red" + Num(c & 0xFF) + "\\green" + Num((c >> 8) & 0xFF) + "\\blue" + Num((c >> 16) & 0xFF) + ";";
      }
      tables += "}";
      if (templates) {
        // The style sheet writes directly to the stream, so the tables gathered so far must go out
        // first. Clearing them keeps the common write further down from sending them twice.
        stream.write(tables);
        tables.clear();
        WriteStyleTemplateSheet(*this, stream, ownTables, *style, templateToFont, dup);
      } else if ((options & rvrtfSaveStyleSheet) && style) {
        tables += "{\\stylesheet";
        stream.write(tables);
        tables.clear();
        TRTFBodyWriter sheet(*this, stream, path, 0, ownTables, &ownStyleToFont, nullptr, nullptr, false);
        const QStringList names = StyleSheetNames(*style);
        // Runs on through both loops, so it must advance for standard styles only, in the order
        // used by StyleSheetNames.
        qsizetype nameNo = 0;
        for (int i = 0; i < style->ParaStyles().Count(); ++i) {
          const TParaInfo& para = *style->ParaStyles().Items(i);
          if (!para.Standard) continue;
          // The number is the style's index in the full list, gaps included, because ParaCodes
          // refers to it by that index.
          stream.write("{\\s" + Num(i));
          para.SaveRTFToStream(stream, ownTables, 0, {}, style);
          stream.write(GetExtraRTFCode(rv_rtfs_ParaStyle, &para, i, -1, true));
          stream.write(" " + EscapeRTFTextWDefault(names[nameNo++], RTFCodePage(style), dup) + ";}");
        }
        for (int j = 0; j < style->TextStyles().Count(); ++j) {
          const TFontInfo& font = *style->TextStyles().Items(j);
          if (!font.Standard) continue;
          stream.write("{\\*\\cs" + Num(style->ParaStyles().Count() + j) + "\\f" + Num(ownStyleToFont[j]));
          font.SaveRTFToStream(stream, ownTables, style, false);
          stream.write(GetExtraRTFCode(rv_rtfs_TextStyle, &font, j, -1, true));
          stream.write(" " + EscapeRTFTextWDefault(names[nameNo++], RTFCodePage(style), dup) + ";}");
        }
        tables += "}";
      }
      stream.write(tables);
      // Has to come before headers, footers and body: until it has run, the list holds counts and
      // not override numbers.
      SaveRTFListTable97(stream, ownTables, ownList1, headersAndFooters);
      // Copied after the conversion, so both lists start from the same numbers and then change
      // independently.
      ownList2.Assign(ownList1);
      for (const auto& [doc, name] : hf) {
        if (!doc) continue;
        stream.write(QByteArray("{\\") + name + " ");
        // The tables and both lists are shared with the body, which goes on from the override
        // numbers the headers and footers have reached.
        doc->SaveRTFToStream(stream, path, false, 0, clNone, nullptr, &ownTables, &ownStyleToFont, &ownList1,
                             &ownList2, false, false);
        // The nested call leaves its last paragraph open, so it is closed here together with the
        // group.
        stream.write("\\par}");
      }
      StreamWriteLine(stream, GetExtraRTFCode(rv_rtfs_Doc, nullptr, -1, -1, false));
    }
    // A nested call without tables has nothing to take font and color numbers from.
    if (!rtfTables) return false;
    TRTFBodyWriter body(*this, stream, path, level, *rtfTables, styleToFont, listOverrideOffsetsList1,
                        listOverrideOffsetsList2, hiddenParent);
    int progress = 0;
    // Ended also when writing fails.
    struct TProgressEnd {
      TCustomRVData* data = nullptr;
      ~TProgressEnd() {
        if (data) data->SaveProgressDone(rvloRTFWrite);
      }
    } progressEnd;
    // Progress is reported by the outermost call alone, so nested parts do not restart it.
    if (own && SaveProgressInit(progress, last - first, rvloRTFWrite)) {
      progressEnd.data = this;
      body.Progress = &progress;
    }
    body.Write(first, firstOffs, last, lastOffs, selectionOnly, completeDocument);
    if (body.Progress) SaveProgressRun(progress, last - first + 1, last - first + 1, rvloRTFWrite);
    // The bookmark after the last item goes with a range that reaches it: a copied word must not carry it.
    if (NotAddedCP && last == ItemCount() - 1 && lastOffs >= GetOffsAfterItem(last)) {
      QString name = BookmarkName(NotAddedCP->Name);
      // An unnamed bookmark gets a fixed word followed by the number of bookmarks the body wrote;
      // after three of them the suffix is 3.
      if (name.isEmpty()) name = QStringLiteral("DaruZadeCheckpoint") + QString::number(body.BookmarkCount);
      const QByteArray escaped = EscapeRTFTextWDefault(name, RTFCodePage(style), false);
      stream.write("{\\*\\bkmkstart " + escaped + "}{\\*\\bkmkend " + escaped + "}");
    }
    if (own) {
      body.EndSuperscript();
      // A selection closes its last paragraph only when it takes the paragraph's end: copying a word must
      // not paste a paragraph break.
      const bool closePara = !body.EndsWithOwnParagraph && (!selectionOnly || RangeEndsParagraph(*this, first, last, lastOffs));
      // The brace is needed in either case, as it closes the group opened at the start of the
      // header.
      stream.write(closePara ? "\\par}" : "}");
    }
    // The flag is part of the document's state, so it is cleared on success and on failure alike;
    // left set, it would outlast this call.
    State &= ~rvstRTFSkipPar;
    return true;
  } catch (const std::exception&) {
    State &= ~rvstRTFSkipPar;
    return false;
  }
}

}  // namespace tavrino::rv
