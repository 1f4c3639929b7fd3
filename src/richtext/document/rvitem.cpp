/*
 * Supplies the default behaviour of document items: size scaling, paragraph flags, word marks,
 * style renumbering and RVF text input and output, together with the factory that turns a style
 * number into an item object. TRVNonTextItemInfo and TRVFullLineItemInfo extend the
 * TCustomRVItemInfo defaults by handling their own cases and passing the rest to the base. On
 * saving, a header line is built from the item's fields and extra properties follow as name=value
 * lines; on loading, those lines are split and routed to the property setters. Item classes
 * outside the built-in set must be registered before CreateItemByStyleNo can build them. Word
 * marks live in WordPaintList, which is null while there are none.
 */
#include "richtext/document/rvitem.h"

#include <array>

#include "richtext/base/rvfprimitives.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The position in the array is the numeric value of TRVExtraItemProperty, so the order must follow
// the enum. These strings are also the names written to RVF, so renaming or moving one changes how
// saved documents are read.
const std::array<const char*, 23> kExtraIntNames = {
    "",        "vshift",      "vshiftabs", "width",         "height",        "transparent",
    "tmode",   "tcolor",      "minheightonpage", "spacing", "resizable",     "unremovable",
    "nohtmlsize", "ainterval", "visible",  "hidden",        "shared",        "borderwidth",
    "color",   "bordercolor", "outerhspacing", "outervspacing", "valign"};

// Indexed by TRVExtraItemStrProperty in the same way as the integer names above.
const std::array<const char*, 4> kExtraStrNames = {"", "hint", "alt", "filename"};

// The vector is a function-local static, built on first use, so a registration that runs during
// static initialisation of another source file still finds a constructed registry.
std::vector<TDaruZadeItemTypeInfo>& Registry() {
  static std::vector<TDaruZadeItemTypeInfo> registry;
  return registry;
}

}  // namespace

// A value past the end of the table gives an empty name instead of reading out of bounds.
QByteArray RVFExtraItemPropertyName(TRVExtraItemProperty prop) {
  return prop < kExtraIntNames.size() ? QByteArray(kExtraIntNames[prop]) : QByteArray();
}

QByteArray RVFExtraItemStrPropertyName(TRVExtraItemStrProperty prop) {
  return prop < kExtraStrNames.size() ? QByteArray(kExtraStrNames[prop]) : QByteArray();
}

TRVExtraItemProperty FindRVFExtraItemProperty(QByteArrayView name) {
  // Slot 0 holds an empty string. Starting at 1 keeps an empty name from matching it, so such a
  // name ends up as rvepUnknown.
  for (size_t i = 1; i < kExtraIntNames.size(); ++i)
    if (name == kExtraIntNames[i]) return static_cast<TRVExtraItemProperty>(i);
  return rvepUnknown;
}

TRVExtraItemStrProperty FindRVFExtraItemStrProperty(QByteArrayView name) {
  for (size_t i = 1; i < kExtraStrNames.size(); ++i)
    if (name == kExtraStrNames[i]) return static_cast<TRVExtraItemStrProperty>(i);
  return rvespUnknown;
}

TCustomRVItemInfo::TCustomRVItemInfo(TCustomRVData*) {}

TCustomRVItemInfo::~TCustomRVItemInfo() = default;

// The minimum is 5 screen pixels, converted to device pixels when sad is given. With ppixScreen 96
// and ppixDevice 192 the result is 5 * 192 / 96 = 10.
int TCustomRVItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData*) const {
  return sad ? RV_MulDiv(5, sad->ppixDevice, sad->ppixScreen) : 5;
}

bool TCustomRVItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpValid:
    case rvbpRequiresRVFLines:
    case rvbpSwitchToAssStyleNo:
    case rvbpDocXInRun:
      return true;
    default:
      return false;
  }
}

bool TCustomRVItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle*) const {
  return prop == rvbpPrintToBMP;
}

// The drawing defaults have empty bodies, so an item type that doesn't override them simply leaves
// the canvas untouched.
void TCustomRVItemInfo::PaintFullWidth(int, int, int, TCanvas&, TRVItemDrawStates, TRVStyle&, const QRect&,
                                       const TRVDrawLineInfo&, int, int, const TRVPaintItemPart*) {}

void TCustomRVItemInfo::Paint(int, int, TCanvas&, TRVItemDrawStates, const TRVDrawLineInfo&, TCustomRVData*) {}

void TCustomRVItemInfo::Print(TCanvas&, int, int, int, bool, bool, const TRVScreenAndDevice*, const TRVDrawLineInfo&,
                              const TRVMultiDrawItemPart*, TRVColorMode, TCustomRVData*) {}

int TCustomRVItemInfo::GetImageWidth(const TRVStyle*) const { return 0; }

int TCustomRVItemInfo::GetImageHeight(const TRVStyle*) const { return 0; }

// GetImageWidth gives screen pixels and the ratio of the two resolutions turns them into device
// pixels: 100 at 96 ppi becomes 200 at 192 ppi. A null sad means no conversion. Width uses the
// ppix pair and height the ppiy pair, since a device may differ in the two directions.
int TCustomRVItemInfo::GetImageWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int w = GetImageWidth(rvStyle);
  return sad ? RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w;
}

int TCustomRVItemInfo::GetImageHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int h = GetImageHeight(rvStyle);
  return sad ? RV_MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h;
}

// The text is passed by reference, so a change made to it while the action is handled reaches the
// caller. Without rvData there is nobody to notify and the call does nothing.
void TCustomRVItemInfo::Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool) {
  if (rvData) rvData->ItemAction(rviaInserting, this, text, rvData);
}

void TCustomRVItemInfo::Inserted(TCustomRVData* rvData, int) {
  if (!rvData) return;
  // The animator is updated before the rviaInserted notification goes out, so handlers of that
  // action run after this step.
  UpdateAnimator(rvData);
  TRVRawByteString empty;
  rvData->ItemAction(rviaInserted, this, empty, rvData);
}

void TCustomRVItemInfo::OnDocWidthChange(int, TRVDrawLineInfo&, bool, TCanvas&, TCustomRVData*,
                                         const TRVScreenAndDevice*, int& hShift, int& desc, bool, bool, bool) {
  hShift = 0;
  desc = 1;
}

QByteArray TCustomRVItemInfo::SaveRVFHeaderTail(TCustomRVData*) const { return {}; }

// Uses the same condition as SaveRVFExtraProperties, one for each line written there. A new
// property must be added to both methods, or the count will disagree with the lines in the stream.
int TCustomRVItemInfo::GetRVFExtraPropertyCount() const { return Hint.isEmpty() ? 0 : 1; }

void TCustomRVItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  if (!Hint.isEmpty()) WriteRVFExtraStrProperty(stream, rvespHint, Hint);
}

// Tag, Checkpoint and the word painters are not copied here; CloneItem deals with the first two
// itself.
void TCustomRVItemInfo::Assign(const TCustomRVItemInfo& source) {
  // For non-text items StyleNo identifies the class, as CreateItemByStyleNo shows, so it is copied
  // only when both objects have exactly the same dynamic type. Otherwise the target would carry
  // the number of another class.
  if (typeid(*this) == typeid(source)) StyleNo = source.StyleNo;
  ParaNo = source.ParaNo;
  ItemOptions = source.ItemOptions;
  Hint = source.Hint;
}

QString TCustomRVItemInfo::AsText(int, TCustomRVData*, const TRVRawByteString&, bool, bool, TRVCodePage) const {
  return {};
}

bool TCustomRVItemInfo::ReadRVFHeaderTail(QByteArrayView&, TCustomRVData*, bool, bool&) { return true; }

// The default treats the line as one extra property and reports success even when the line holds
// nothing usable.
bool TCustomRVItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData*, int, int, int, QByteArray&, TRVFReadMode&,
                                    TRVFReadState&, bool utf8Strings, bool&) {
  ReadRVFExtraProperty(s, utf8Strings);
  return true;
}

void TCustomRVItemInfo::SaveRVF(QIODevice&, TCustomRVData*, int, int, const QByteArray&, const TRVMultiDrawItemPart*,
                                bool) {}

// Unlike Inserting and Inserted, this needs a non-null rvData. The text is a local variable, so
// nothing done to it during the action is written back to the item here.
void TCustomRVItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo*) {
  TRVRawByteString text = rvData->GetItemTextR(itemNo);
  rvData->ItemAction(rviaMovingToUndoList, this, text, rvData);
  // An index of 0 drops all painters and also clears rvisSpellChecked, so the item leaves the
  // document without marks from its last check.
  ClearWordPainters(0);
}

namespace {

bool IsMisspellPainter(const TRVWordPainter* painter) {
  return dynamic_cast<const TRVWordMisspellPainter*>(painter) != nullptr;
}

}  // namespace

// Resets the list once its last painter is gone, which keeps the rule that an existing list is not
// left empty by a deletion. Callers must therefore test WordPaintList again before touching it
// after this call.
void TCustomRVItemInfo::DeleteWordPainter(int index) {
  WordPaintList->Delete(index);
  if (WordPaintList->Count() == 0) WordPaintList.reset();
}

// Creates the list on demand. startOffs is 1-based, as the substring taken in
// ValidateMisspelledWord shows, and the mark covers startOffs up to but not including startOffs +
// length.
void TCustomRVItemInfo::AddMisspelling(int startOffs, int length) {
  if (!WordPaintList) WordPaintList = std::make_unique<TRVWordPainterList>();
  WordPaintList->Add(std::make_unique<TRVWordMisspellPainter>(startOffs, length));
}

// Removes misspelling marks but keeps painters of other kinds. The checked flag is cleared even
// when there are no marks.
void TCustomRVItemInfo::ClearLiveSpellingResult() {
  ItemState &= ~rvisSpellChecked;
  // Walking from the end means a deletion shifts only entries already visited. If the list
  // vanishes, i was 0 and the loop ends without another access.
  for (int i = WordPaintList ? WordPaintList->Count() - 1 : -1; i >= 0; --i)
    if (IsMisspellPainter((*WordPaintList)[i])) DeleteWordPainter(i);
}

// Drops the painters that reach past index and keeps those that end before or at it. A mark with
// StartOffs 3 and Length 4 covers 3 to 6, so its end value is 7: index 7 keeps it, index 6 removes
// it.
void TCustomRVItemInfo::ClearWordPainters(int index) {
  ItemState &= ~rvisSpellChecked;
  if (!WordPaintList) return;
  if (index <= 1) {
    WordPaintList.reset();
    return;
  }
  for (int i = WordPaintList->Count() - 1; i >= 0; --i) {
    const TRVWordPainter* p = (*WordPaintList)[i];
    if (p->StartOffs + p->Length > index) DeleteWordPainter(i);
  }
}

// Updates the marks for one character inserted at the 1-based position index. The result is true
// when the character is a delimiter or when a mark was removed; merely shifting marks does not set
// it. The delimiter result is returned even if the item has no marks.
bool TCustomRVItemInfo::AdjustWordPaintersOnInsert(int index, const QString& text, QChar ch, TCustomRVData* rvData) {
  const bool delimiter = rvData && rvData->IsDelimiterW(ch.unicode());
  bool result = delimiter;
  if (!WordPaintList) return result;
  // A letter typed against either edge of a word becomes part of it, so delta widens the affected
  // range by one. A delimiter at an edge leaves the word intact and needs no widening.
  const int delta = delimiter ? 0 : 1;
  int zone = delta;
  // text[index - 2] is the character just before the insertion point, because index is 1-based.
  // After an apostrophe the zone grows to 2: with "don" marked at 1 to 3 and an apostrophe at 4, a
  // letter typed at 5 extends the word, so 5 must still count as touching the mark that ends at 4.
  if (!delimiter && index - 1 >= 1 && index - 1 <= text.size()) {
    const QChar prev = text[index - 2];
    if (prev == QChar(0x27) || prev == QChar(0x2019)) zone = 2;
  }
  for (int i = WordPaintList->Count() - 1; i >= 0; --i) {
    TRVWordPainter* p = (*WordPaintList)[i];
    // For a mark with StartOffs 5 and Length 4, a delimiter at 9 gives 9 >= 9 and the mark stays
    // as it is. A letter at 9 gives 9 >= 10, which is false, so the mark goes on to the next test.
    if (index >= p->StartOffs + p->Length + zone) continue;
    // With StartOffs 5, a letter at 5 gives 5 < 6 and the mark is dropped, while a delimiter at 5
    // gives 5 < 5 and the mark moves to 6.
    if (p->StartOffs < index + delta) {
      DeleteWordPainter(i);
      result = true;
      if (!WordPaintList) break;
    } else {
      ++p->StartOffs;
    }
  }
  return result;
}

// The result is true only when a mark was removed; moving marks alone returns false.
bool TCustomRVItemInfo::AdjustWordPaintersOnDelete(int index, int count) {
  bool result = false;
  for (int i = WordPaintList ? WordPaintList->Count() - 1 : -1; i >= 0 && WordPaintList; --i) {
    TRVWordPainter* p = (*WordPaintList)[i];
    if (index + count - 1 > p->StartOffs + p->Length) continue;
    if (index + 1 < p->StartOffs) {
      p->StartOffs -= count;
    } else {
      DeleteWordPainter(i);
      result = true;
    }
  }
  return result;
}

// The end of the mark is inclusive here, so a position just behind the word still finds it:
// StartOffs 5 and Length 4 match offs 5 to 9. When nothing matches, misOffs and misLength keep
// their previous values.
bool TCustomRVItemInfo::GetMisspelling(int offs, int& misOffs, int& misLength) const {
  for (int i = WordPaintList ? WordPaintList->Count() - 1 : -1; i >= 0; --i) {
    const TRVWordPainter* p = (*WordPaintList)[i];
    if (IsMisspellPainter(p) && p->StartOffs <= offs && offs <= p->StartOffs + p->Length) {
      misOffs = p->StartOffs;
      misLength = p->Length;
      return true;
    }
  }
  return false;
}

// Here index names a character, not a position between characters, so the end is exclusive:
// StartOffs 5 and Length 4 match 5 to 8 but not 9, unlike in GetMisspelling.
bool TCustomRVItemInfo::IsMisspelled(int index) const {
  for (int i = 0; WordPaintList && i < WordPaintList->Count(); ++i) {
    const TRVWordPainter* p = (*WordPaintList)[i];
    if (IsMisspellPainter(p) && p->StartOffs <= index && index < p->StartOffs + p->Length) return true;
  }
  return false;
}

// Removes the misspelling marks whose text equals aWord, compared case-sensitively, and tells
// whether there were any. aItemText must be the text the marks currently refer to.
bool TCustomRVItemInfo::ValidateMisspelledWord(const QString& aItemText, const QString& aWord) {
  bool result = false;
  for (int i = WordPaintList ? WordPaintList->Count() - 1 : -1; i >= 0 && WordPaintList; --i) {
    const TRVWordPainter* p = (*WordPaintList)[i];
    // StartOffs counts from 1 and QString::mid from 0, hence the subtraction.
    if (IsMisspellPainter(p) && aItemText.mid(p->StartOffs - 1, p->Length) == aWord) {
      DeleteWordPainter(i);
      result = true;
    }
  }
  return result;
}

int TCustomRVItemInfo::GetHypertextCursor(const TRVStyle* rvStyle) const { return rvStyle ? rvStyle->JumpCursor : 0; }

// Only refreshes the control hint, and returns false whether or not it did so. The hint obtained
// from rvData with item number -1 is handed to the root document's lookup for the actual item.
bool TCustomRVItemInfo::MouseMove(Qt::KeyboardModifiers, Qt::MouseButtons, int, int, int itemNo,
                                  TCustomRVData* rvData) {
  if (!rvData || !(rvData->GetOptions() & rvoShowItemHints)) return false;
  const QString docHint = rvData->GetItemHint(rvData, -1, QString());
  rvData->SetControlHint(rvData->GetAbsoluteRootData()->GetItemHint(rvData, itemNo, docHint));
  return false;
}

void TCustomRVItemInfo::ApplyStyleConversion(TCustomRVData*, int, int userData, int convType, bool recursive) {
  if (recursive) ApplyStyleConversionToSubRVDatas(userData, false, convType);
}

// First half of removing unused styles: the list holds a flag for each paragraph style, and a
// ParaNo outside it is ignored.
void TCustomRVItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVIntegerList& used = data.UsedParaStyles();
  if (ParaNo >= 0 && ParaNo < used.Count()) used[ParaNo] = 1;
}

void TCustomRVItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  const TRVIntegerList& shifts = data.UsedParaStyles();
  // At this stage the same list holds offsets, each one greater than the distance to move down.
  // With ParaNo 5 and an entry of 3 the new number is 5 + 1 - 3 = 3, and an entry of 1 leaves the
  // number unchanged.
  if (ParaNo >= 0 && ParaNo < shifts.Count()) ParaNo = ParaNo + 1 - shifts[ParaNo];
}

bool TCustomRVItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) {
  if (prop != rvespHint) return false;
  Hint = value;
  return true;
}

bool TCustomRVItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const {
  if (prop != rvespHint) return false;
  value = Hint;
  return true;
}

// Replaces ParaNo either through a map looked up by the old number or, without a map, by the next
// value of newIndices, so one of the two lists must be given. index is shared by successive calls
// and moves once for each item changed. Old numbers are added to oldIndices in that same sequence;
// items with a negative ParaNo use no slot.
void TCustomRVItemInfo::ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                              TRVIntegerList* oldIndices, int& index) {
  if (ParaNo < 0) return;
  if (oldIndices) oldIndices->Add(ParaNo);
  ParaNo = paraMapList ? (*paraMapList)[ParaNo] : (*newIndices)[index];
  ++index;
}

// Works like ChangeParagraphStyles, but a non-text item has its associated text style changed
// instead of StyleNo, which names its class. Items without a text style, or with rvsDefStyle, are
// skipped and don't advance index.
void TCustomRVItemInfo::ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                         TRVIntegerList* oldIndices, int& index) {
  const bool text = StyleNo >= 0;
  const int current = text ? StyleNo : GetAssociatedTextStyleNo();
  if (current < 0 || current == rvsDefStyle) return;
  if (oldIndices) oldIndices->Add(current);
  const int changed = textMapList ? (*textMapList)[current] : (*newIndices)[index];
  if (text)
    StyleNo = changed;
  else
    SetAssociatedTextStyleNo(changed);
  ++index;
}

// The order matters. SetClearLeft and SetClearRight refuse to set their flags while rvioSameAsPrev
// is on, so the target's old value of that flag must be replaced first.
void TCustomRVItemInfo::AssignParaProperties(const TCustomRVItemInfo& source) {
  SetSameAsPrev(source.SameAsPrev());
  SetBR(source.BR());
  SetPageBreakBefore(source.PageBreakBefore());
  SetClearLeft(source.ClearLeft());
  SetClearRight(source.ClearRight());
}

// An item after a line break counts as a start only if countBR is true; an item continuing the
// previous line never does.
bool TCustomRVItemInfo::ParaStart(bool countBR) const {
  if (ItemOptions & rvioSameAsPrev) return false;
  return !((ItemOptions & rvioBR) && !countBR);
}

int TCustomRVItemInfo::GetActualTextStyleNo() const { return StyleNo >= 0 ? StyleNo : GetAssociatedTextStyleNo(); }

int TCustomRVItemInfo::GetActualTextStyleNo(const TCustomRVData* rvData) const {
  const int s = GetActualTextStyleNo();
  return rvData ? rvData->GetActualStyleEx(s, ParaNo) : s;
}

// rvsDefStyle is resolved through the paragraph style's DefStyleNo, with style 0 used when that is
// negative. In that case ParaNo must be a valid index into the paragraph styles.
int TCustomRVItemInfo::GetActualTextStyleNo(const TRVStyle* rvStyle) const {
  const int s = GetActualTextStyleNo();
  if (!rvStyle || s != rvsDefStyle) return s;
  const int def = rvStyle->ParaStyles().Items(ParaNo)->DefStyleNo;
  return def < 0 ? 0 : def;
}

// Continuing the previous line excludes both a line break and a page break before the item, so
// setting the flag clears those two. Clearing it does not bring them back.
void TCustomRVItemInfo::SetSameAsPrev(bool value) {
  if (value) {
    ItemOptions &= ~(rvioPageBreakBefore | rvioBR);
    ItemOptions |= rvioSameAsPrev;
  } else {
    ItemOptions &= ~rvioSameAsPrev;
  }
}

void TCustomRVItemInfo::SetBR(bool value) {
  // A full-width item can't follow a line break within a paragraph, so for it a request for true
  // only clears rvioBR and leaves rvioSameAsPrev alone.
  if (value && !GetBoolValue(rvbpFullWidth)) {
    ItemOptions |= rvioBR;
    ItemOptions &= ~rvioSameAsPrev;
  } else {
    ItemOptions &= ~rvioBR;
  }
}

void TCustomRVItemInfo::SetPageBreakBefore(bool value) {
  if (value) {
    ItemOptions &= ~(rvioSameAsPrev | rvioBR);
    ItemOptions |= rvioPageBreakBefore;
  } else {
    ItemOptions &= ~rvioPageBreakBefore;
  }
}

// Setting is silently ignored for an item that continues the previous line; clearing works in
// either state.
void TCustomRVItemInfo::SetClearLeft(bool value) {
  if (!value)
    ItemOptions &= ~rvioClearLeft;
  else if (!(ItemOptions & rvioSameAsPrev))
    ItemOptions |= rvioClearLeft;
}

void TCustomRVItemInfo::SetClearRight(bool value) {
  if (!value)
    ItemOptions &= ~rvioClearRight;
  else if (!(ItemOptions & rvioSameAsPrev))
    ItemOptions |= rvioClearRight;
}

// options is a by-value copy, so forcing the flags affects the saved header and not the item. The
// final mask keeps the low six bits, and any higher bit is not written.
int TCustomRVItemInfo::RVFHeaderOptions(TRVItemOptions options, bool forceSameAsPrev) {
  if (forceSameAsPrev) {
    options |= rvioSameAsPrev;
    options &= ~(rvioPageBreakBefore | rvioBR | rvioClearLeft | rvioClearRight);
  }
  return options & 0x3F;
}

// The fields are separated by spaces and their sequence is part of the format. The tail from
// SaveRVFHeaderTail comes last; for the base class it is empty, so the line then ends with the
// space after the tag.
void TCustomRVItemInfo::WriteRVFHeader(QIODevice& stream, TCustomRVData* rvData, int lineCount, int paraNo,
                                       int bodyMode, bool forceSameAsPrev) const {
  QByteArray line = IntToStrA(StyleNo) + ' ' + IntToStrA(lineCount) + ' ' +
                    FormatItemRVFParaNo(paraNo, rvData, forceSameAsPrev) + ' ' +
                    IntToStrA(RVFHeaderOptions(ItemOptions, forceSameAsPrev)) + ' ' + IntToStrA(bodyMode) + ' ' +
                    FormatRVFTag(rvData->TagsArePChars(), Tag) + ' ' + SaveRVFHeaderTail(rvData);
  WriteLineToStream(stream, line);
}

// Tries integer names first, then string names, and passes anything else on as a custom property.
// A line without '=' is ignored, and the results of the setters are not checked.
void TCustomRVItemInfo::ReadRVFExtraProperty(const QByteArray& line, bool utf8Strings) {
  const qsizetype eq = line.indexOf('=');
  if (eq < 0) return;
  // Only the first '=' separates, so the value may contain more of them: "hint=a=b" gives the name
  // "hint" and the value "a=b".
  const QByteArray name = line.left(eq), value = line.mid(eq + 1);
  if (TRVExtraItemProperty prop = FindRVFExtraItemProperty(name); prop != rvepUnknown) {
    // A value that doesn't parse as a number becomes 0.
    SetExtraIntProperty(prop, StrToIntDefA(value, 0));
  } else if (TRVExtraItemStrProperty sprop = FindRVFExtraItemStrProperty(name); sprop != rvespUnknown) {
    SetExtraStrProperty(sprop, DecodeRVFString(value, utf8Strings));
  } else {
    SetExtraCustomProperty(name, DecodeRVFString(value, utf8Strings));
  }
}

void TCustomRVItemInfo::WriteRVFExtraIntProperty(QIODevice& stream, TRVExtraItemProperty prop, int value) {
  WriteLineToStream(stream, RVFExtraItemPropertyName(prop) + '=' + IntToStrA(value));
}

void TCustomRVItemInfo::WriteRVFExtraStrProperty(QIODevice& stream, TRVExtraItemStrProperty prop,
                                                 const QString& value) {
  WriteLineToStream(stream, RVFExtraItemStrPropertyName(prop) + '=' + EncodeRVFString(value));
}

void TCustomRVItemInfo::WriteRVFExtraCustomProperty(QIODevice& stream, const QByteArray& name,
                                                    const QString& value) {
  WriteLineToStream(stream, name + '=' + EncodeRVFString(value));
}

int TRVNonTextItemInfo::GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int h = GetHeight(rvStyle);
  return sad ? RV_MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h;
}

int TRVNonTextItemInfo::GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int w = GetWidth(rvStyle);
  return sad ? RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w;
}

void TRVNonTextItemInfo::Assign(const TCustomRVItemInfo& source) {
  // Text items have no such flags, so when one is the source the target keeps its own values.
  if (const auto* nonText = dynamic_cast<const TRVNonTextItemInfo*>(&source)) {
    DeleteProtect = nonText->DeleteProtect;
    Hidden = nonText->Hidden;
  }
  TCustomRVItemInfo::Assign(source);
}

// Any non-zero value turns the flag on, while saving writes 1. Properties not handled here go to
// the base class, whose result tells whether they are known.
bool TRVNonTextItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  switch (prop) {
    case rvepDeleteProtect:
      DeleteProtect = value != 0;
      return true;
    case rvepHidden:
      Hidden = value != 0;
      return true;
    default:
      return TCustomRVItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TRVNonTextItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  switch (prop) {
    case rvepDeleteProtect:
      value = DeleteProtect ? 1 : 0;
      return true;
    case rvepHidden:
      value = Hidden ? 1 : 0;
      return true;
    default:
      return TCustomRVItemInfo::GetExtraIntProperty(prop, value);
  }
}

// Adds to the inherited count under the same conditions as the writes in SaveRVFExtraProperties
// below; the two have to change together.
int TRVNonTextItemInfo::GetRVFExtraPropertyCount() const {
  return TCustomRVItemInfo::GetRVFExtraPropertyCount() + (DeleteProtect ? 1 : 0) + (Hidden ? 1 : 0);
}

void TRVNonTextItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TCustomRVItemInfo::SaveRVFExtraProperties(stream);
  // The flags are written only when set, so a missing line in the stream stands for false.
  if (DeleteProtect) WriteRVFExtraIntProperty(stream, rvepDeleteProtect, 1);
  if (Hidden) WriteRVFExtraIntProperty(stream, rvepHidden, 1);
}

// SetBR asks for rvbpFullWidth, so answering true here also stops these items from taking a line
// break flag.
bool TRVFullLineItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  return prop == rvbpFullWidth || TRVNonTextItemInfo::GetBoolValue(prop);
}

// Returns a modifiable reference: assigning to it changes the class that CreateItemByStyleNo uses
// for text items from then on.
TCustomRVItemInfoClass& TextItemClass() {
  static TCustomRVItemInfoClass textItemClass = TCustomRVItemInfoClass::Of<TRVTextItemInfo>();
  return textItemClass;
}

// Style numbers from 0 up produce text items and negative ones select an item type. Built-in types
// are matched before the registry is searched. The result is null for a negative number that is
// neither built in nor registered, so callers must check it.
std::unique_ptr<TCustomRVItemInfo> CreateItemByStyleNo(TCustomRVData* rvData, int styleNo) {
  std::unique_ptr<TCustomRVItemInfo> item;
  if (styleNo >= 0) {
    item = TextItemClass().Create(rvData);
  } else {
    switch (styleNo) {
      case rvsTab:
        item = std::make_unique<TRVTabItemInfo>(rvData);
        break;
      case rvsBreak:
        item = std::make_unique<TRVBreakItemInfo>(rvData);
        break;
      case rvsPicture:
        item = std::make_unique<TRVGraphicItemInfo>(rvData);
        break;
      case rvsHotPicture:
        item = std::make_unique<TRVHotGraphicItemInfo>(rvData);
        break;
      case rvsBullet:
        item = std::make_unique<TRVBulletItemInfo>(rvData);
        break;
      case rvsHotspot:
        item = std::make_unique<TRVHotspotItemInfo>(rvData);
        break;
      case rvsListMarker:
        item = std::make_unique<TRVMarkerItemInfo>(rvData);
        break;
      case rvsComponent:
        item = std::make_unique<TRVControlItemInfo>(rvData);
        break;
      default:
        for (const TDaruZadeItemTypeInfo& entry : Registry())
          if (entry.StyleNo == styleNo) {
            item = entry.ItemClass.Create(rvData);
            break;
          }
        break;
    }
  }
  // Set here for every branch, because the constructors are given rvData and not the style number.
  if (item) item->StyleNo = styleNo;
  return item;
}

// Custom types must use numbers below rvsDocProperty. Registering the same class again under its
// number is a harmless no-op, while a different class under a number already taken raises an
// error.
void RegisterItemClassForStyleNo(int styleNo, const TCustomRVItemInfoClass& itemClass) {
  std::vector<TDaruZadeItemTypeInfo>& registry = Registry();
  if (styleNo >= rvsDocProperty) RaiseRVError(TRVError::StyleNoAlreadyRegistered);
  for (const TDaruZadeItemTypeInfo& entry : registry)
    if (entry.StyleNo == styleNo) {
      if (entry.ItemClass == itemClass) return;
      RaiseRVError(TRVError::StyleNoAlreadyRegistered);
    }
  registry.push_back({styleNo, itemClass});
}

// This is the live vector, not a copy, so a later registration may invalidate iterators and
// element references taken from it.
const std::vector<TDaruZadeItemTypeInfo>& ItemTypeRegistry() { return Registry(); }

// Creates an object of the source's own class, lets Assign copy the contents, then copies what
// Assign leaves out. A null rvData means tags are treated as not being PChars.
std::unique_ptr<TCustomRVItemInfo> CloneItem(const TCustomRVItemInfo& source, TCustomRVData* rvData,
                                             bool copyCheckpointToo) {
  const bool tagsArePChars = rvData && rvData->TagsArePChars();
  std::unique_ptr<TCustomRVItemInfo> copy = source.NewOfSameClass(rvData);
  copy->StyleNo = source.StyleNo;
  copy->Assign(source);
  if (copyCheckpointToo && source.Checkpoint) {
    copy->FCopiedCheckpoint = source.Checkpoint->CreateCopy(tagsArePChars);
    // Checkpoint is a plain pointer to the object held by FCopiedCheckpoint, so the clone owns its
    // own checkpoint and doesn't share the source's.
    copy->Checkpoint = copy->FCopiedCheckpoint.get();
  }
  // The tag is copied with the same tagsArePChars setting as the checkpoint, since that setting
  // decides how a tag has to be duplicated.
  copy->Tag = CopyItemTag(source.Tag, tagsArePChars);
  return copy;
}

}  // namespace tavrino::rv
