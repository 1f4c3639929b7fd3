// Which text and paragraph style an imported run and paragraph get.
#include <algorithm>
#include <cmath>

#include "richtext/base/rvsimilarity.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

TRVBiDiMode ToBiDi(TRVRTFBiDiMode mode) {
  switch (mode) {
    case rtf_bidi_LTR: return rvbdLeftToRight;
    case rtf_bidi_RTL: return rvbdRightToLeft;
    default: return rvbdUnspecified;
  }
}

// The whole name must match, in either letter case: "SYMBOL" counts, while a longer name that
// merely begins with one of the two does not.
bool IsSymbolFontName(const QString& name) {
  return name.compare(u"Symbol", Qt::CaseInsensitive) == 0 || name.compare(u"Wingdings", Qt::CaseInsensitive) == 0;
}

// A size of 0 becomes 1, which keeps the division in RunVShift valid and stops a style from
// getting a zero size.
int RunSize(const TRVRTFCharProperties& props) { return props.Size == 0 ? 1 : props.Size; }

// The raised or lowered distance is stored relative to the run's size, not as a length: a VShiftPt
// of 6 at size 12 gives 6 * 50 / 12 = 25. The sign survives, so lowered text stays negative.
int RunVShift(const TRVRTFCharProperties& props) {
  return RV_Round(props.VShiftPt * 50.0 / RunSize(props));
}

// The RTF type names the two lines in a fixed order, while the document's style says which one
// lies outside. On the right and bottom sides the outside is the other line, so the answer flips
// there. ThinThick is the mirror image.
TRVBorderStyle ThickThin(bool rightOrBottom) { return rightOrBottom ? rvbThickInside : rvbThickOutside; }
TRVBorderStyle ThinThick(bool rightOrBottom) { return rightOrBottom ? rvbThickOutside : rvbThickInside; }

// Gives the full thickness from the outer to the inner edge, in the units of the border itself. A
// double border with Width 2 and InternalWidth 3 takes 2 * 2 + 3 = 7. The remaining styles, the
// thick and thin pairs, count three line widths and one gap.
int BorderTotalWidth(const TRVBorder& border) {
  switch (border.Style) {
    case rvbNone: return 0;
    case rvbSingle: return border.Width;
    case rvbDouble: return 2 * border.Width + border.InternalWidth;
    case rvbTriple: return 3 * border.Width + 2 * border.InternalWidth;
    default: return 3 * border.Width + border.InternalWidth;
  }
}

// Indexed by the leader number of an RTF tab, with entry 0 meaning no leader. Both places that use
// it clamp the number to 5, so the clamp and the length of this array must change together.
const QString kLeaders[] = {QString(), QStringLiteral("."), QStringLiteral("\u00B7"), QStringLiteral("-"),
                            QStringLiteral("_"), QStringLiteral("=")};

// Decimal tabs have no counterpart here and become right-aligned ones. FindClosestParaStyle maps
// through this function too, so such a tab still matches the style made from it.
TRVTabAlign TabAlign(TRVRTFTabAlign align) {
  switch (align) {
    case rtf_tab_Right:
    case rtf_tab_Decimal: return rvtaRight;
    case rtf_tab_Center: return rvtaCenter;
    default: return rvtaLeft;
  }
}

}  // namespace

// Hands out the reader's live state, not a copy, so the values are those of the place reached in
// the RTF. A reader must be set: there is no null check here, unlike in RunFontName and
// RunCharset.
TRVRTFCharProperties& TRVRTFReaderProperties::CharProps() { return FReader->RTFState().CharProps; }
TRVRTFParaProperties& TRVRTFReaderProperties::ParaProps() { return FReader->RTFState().ParaProps; }

// A name stored with the run wins, then the font table entry it points to. With no reader or an
// index outside the table, the name comes from text style 0 of the document.
QString TRVRTFReaderProperties::RunFontName(const TRVRTFCharProperties& props) const {
  if (!props.FontName.isEmpty()) return props.FontName;
  if (FReader && props.FontIndex >= 0 && props.FontIndex < FReader->FontTable().Count())
    return FReader->FontTable()[props.FontIndex].Name;
  return FRVStyle->TextStyles().GetItem(0)->FontName;
}

int TRVRTFReaderProperties::RunCharset(const TRVRTFCharProperties& props, bool unicode) const {
  // This returns before the Unicode override below, so a run naming one of the symbol fonts keeps
  // its charset even when FUseCharsetForUnicode is on.
  if (IsSymbolFontName(props.FontName)) return 2;
  int charset = FReader && props.FontIndex >= 0 && props.FontIndex < FReader->FontTable().Count()
                    ? FReader->FontTable()[props.FontIndex].Charset
                    : FRVStyle->TextStyles().GetItem(0)->Charset;
  if (charset == 254 || charset == 77) charset = 0;
  // The override comes last and therefore replaces whatever the font table or text style 0 gave.
  if (unicode && FUseCharsetForUnicode) charset = FCharsetForUnicode;
  return charset;
}

// A run stores a direction only where it differs from its paragraph. In a right-to-left paragraph
// a right-to-left run gets rvbdUnspecified, while the same run in a left-to-right paragraph gets
// rvbdRightToLeft. A paraNo outside the style list, such as -1, skips that comparison.
// FCurrentRVData must be set.
TRVBiDiMode TRVRTFReaderProperties::RunBiDiMode(const TRVRTFCharProperties& props, int paraNo) const {
  if (FCurrentRVData->GetBiDiMode() == rvbdUnspecified) return rvbdUnspecified;
  const TRVBiDiMode mode = ToBiDi(props.BiDiMode);
  if (paraNo >= 0 && paraNo < FRVStyle->ParaStyles().Count() && FRVStyle->ParaStyles().Items(paraNo)->BiDiMode == mode)
    return rvbdUnspecified;
  return mode;
}

// Without a handler every style is allowed. Only the two closest-style searches ask; the exact
// searches and the styles added on demand do not pass through here.
bool TRVRTFReaderProperties::AllowStyle(int styleNo, bool textStyle) const {
  bool allow = true;
  if (OnAllowUseStyle) OnAllowUseStyle(styleNo, textStyle, allow);
  return allow;
}

// ---------------------------------------------------------------------------------------------------------
// Text styles

void TRVRTFReaderProperties::CharPropsToStyle(TCustomRVFontInfo& style, const TRVRTFCharProperties& props,
                                              bool unicode, int paraNo) {
  // Serves both runs and style sheet entries. BuildStyleTemplates calls it with unicode false and
  // paraNo -1, as an entry belongs to no paragraph. Everything comes from props rather than from
  // the reader's current state, so the two uses cannot mix.
  style.Style = props.Style;
  style.Size = RunSize(props);
  style.Color = props.Color;
  style.BackColor = props.BackColor;
  style.FontName = RunFontName(props);
  style.Charset = uint8_t(RunCharset(props, unicode));
  style.CharScale = props.CharScaleX;
  style.CharSpacing = FRVStyle->TwipsToUnits(props.CharSpacingTw);
  style.SubSuperScriptType = TRVSubSuperScriptType(props.SScriptType);
  style.VShift = RunVShift(props);
  // All caps is the one StyleEx flag carried over from the RTF; other flags in props.StyleEx have
  // no effect here.
  style.StyleEx.Set(rvfsAllCaps, (props.StyleEx & rtf_fs_AllCaps) != 0);
  style.UnderlineType = TRVUnderlineType(props.UnderlineType);
  style.UnderlineColor = props.UnderlineColor;
  style.Options.Set(rvteoHidden, props.Hidden);
  // Without a current document, or in one with no direction set, the style keeps the direction it
  // came with. The null check matters because RunBiDiMode dereferences FCurrentRVData.
  if (FCurrentRVData && FCurrentRVData->GetBiDiMode() != rvbdUnspecified) style.BiDiMode = RunBiDiMode(props, paraNo);
  // The comparer runs after all the standard properties are in place, so it sees them filled and
  // may override them.
  if (FStyleComparer) FStyleComparer->AssignFromRTF(style, props);
}

// Builds the complete text style for the current run: first the plain properties, then its link to
// the style templates. The exact search and the adding path both use it, so a style added for one
// run is described in the same way when the next run looks for it.
void TRVRTFReaderProperties::FillTextStyle(TFontInfo& style, bool unicode, bool isProtected, bool jump, int paraNo) {
  style.Standard = false;
  style.Jump = jump;
  style.Unicode = unicode;
  CharPropsToStyle(style, CharProps(), unicode, paraNo);
  style.Protection = isProtected ? TRVProtectOptions{rvprDoNotAutoSwitch} : TRVProtectOptions{};
  if (!FRVData->UseStyleTemplates()) return;
  const TRVStyleTemplateCollection& templates = FRVStyle->StyleTemplates();
  if (ResetsToTargetFormatting()) {
    // What the run's RTF templates gave it is taken back and the document's templates of the same names
    // give it instead; what the RTF set by hand stays.
    const TRVStyleTemplate *rtfPara = nullptr, *docPara = nullptr;
    ParagraphTemplates(rtfPara, docPara);
    const int entry = CharProps().StyleSheetIndex;
    const TRVStyleTemplate* rtf = RTFStyleTemplate(entry);
    const TRVStyleTemplate* doc = MappedStyleTemplate(entry);
    // The two templates are used as a pair or not at all; taking the RTF's formatting away with
    // nothing to replace it would strip the run. An entry of paragraph kind is dropped as well,
    // because its text formatting comes in through rtfPara and docPara.
    if (!rtf || !doc || rtf->Kind() == rvstkPara) rtf = doc = nullptr;
    // This has to come before the template is applied. It settles, against the RTF's own
    // templates, which properties were set by hand, and applying the document's template then
    // leaves those alone.
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(rtf, style, rtfPara);
    TRVStyleTemplate::ApplyToTextStyle(doc, style, docPara);
  } else if (FStyleSheetMap) {
    // A run may point to an entry that became a pure paragraph template. That cannot serve as a
    // text template, so StyleTemplateId then stays as it was.
    if (const TRVStyleTemplate* t = MappedStyleTemplate(CharProps().StyleSheetIndex); t && t->Kind() != rvstkPara)
      style.StyleTemplateId = t->GetId();
  } else if (jump) {
    // Reached only when there is no style sheet map, so links are tied to the document's own
    // template by name. If no template has that name, the link gets none.
    if (const TRVStyleTemplate* link = templates.FindItemByName(QStringLiteral("Hyperlink")))
      style.StyleTemplateId = link->GetId();
  }
  if (paraNo >= 0 && paraNo < FRVStyle->ParaStyles().Count())
    style.ParaStyleTemplateId = FRVStyle->ParaStyles().Items(paraNo)->StyleTemplateId;
  // When run and paragraph share one template, the paragraph already supplies it, so the run's own
  // reference is cleared. This happens, for example, with a character entry linked to the
  // paragraph's entry, as both map to the same template.
  if (style.StyleTemplateId == style.ParaStyleTemplateId) style.StyleTemplateId = -1;
  // For inserted text, whatever differs from the templates just chosen is marked as set by hand,
  // so it must run after both ids are final. The reset mode did its own marking above.
  if ((InsertFlag || EditFlag) && !ResetsToTargetFormatting())
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(style.StyleTemplateId), style,
                                                        templates.FindItemById(style.ParaStyleTemplateId));
}

// Turns a style sheet entry number into a template of the document. The map holds positions in the
// collection, not template ids, so it is valid only while the templates keep their order. Null
// means no map, an entry out of range, or an entry that got no template.
TRVStyleTemplate* TRVRTFReaderProperties::MappedStyleTemplate(int styleSheetIndex) const {
  if (!FStyleSheetMap || styleSheetIndex < 0 || styleSheetIndex >= int(FStyleSheetMap->size())) return nullptr;
  const int no = (*FStyleSheetMap)[size_t(styleSheetIndex)];
  const TRVStyleTemplateCollection& templates = FRVStyle->StyleTemplates();
  return no >= 0 && no < templates.Count() ? templates.Items(no) : nullptr;
}

// The same lookup among the templates as the RTF defined them. StyleSheetRead keeps that separate
// collection only when it merges, so after a plain load this returns null.
const TRVStyleTemplate* TRVRTFReaderProperties::RTFStyleTemplate(int styleSheetIndex) const {
  if (!FRTFTemplates || styleSheetIndex < 0 || styleSheetIndex >= int(FRTFStyleSheetMap.size())) return nullptr;
  const int no = FRTFStyleSheetMap[size_t(styleSheetIndex)];
  return no >= 0 && no < FRTFTemplates->Count() ? FRTFTemplates->Items(no) : nullptr;
}

bool TRVRTFReaderProperties::LeavesSourceTemplatesOut() const {
  // The insert mode is for insertions: a load takes the RTF's style sheet as the templates whatever it says.
  return (InsertFlag || EditFlag) && FRVData->StyleTemplateInsertMode() == rvstimIgnoreSourceStyleTemplates;
}

// Both the text and the paragraph side ask this, so a run and its paragraph are handled by the
// same rule. Without a style sheet map there is nothing to translate between, and the answer is
// false.
bool TRVRTFReaderProperties::ResetsToTargetFormatting() const {
  return FStyleSheetMap && (InsertFlag || EditFlag) &&
         FRVData->StyleTemplateInsertMode() == rvstimUseTargetFormatting;
}

// Finds the current paragraph's template on both sides, the RTF's and the document's. They must
// correspond, because one is subtracted and the other applied.
void TRVRTFReaderProperties::ParagraphTemplates(const TRVStyleTemplate*& rtf, const TRVStyleTemplate*& doc) {
  const int entry = ParaProps().StyleSheetIndex;
  rtf = RTFStyleTemplate(entry);
  doc = MappedStyleTemplate(entry);
  // One unusable side replaces both: if entry 3 exists in the RTF but has no mapped template, the
  // result is the two Normal templates and not entry 3 paired with the document's Normal. Either
  // may still be null when its collection has no Normal.
  if (!rtf || !doc || rtf->Kind() == rvstkText || doc->Kind() == rvstkText) {
    rtf = FRTFTemplates ? FRTFTemplates->NormalStyleTemplate() : nullptr;
    doc = FRVStyle->StyleTemplates().NormalStyleTemplate();
  }
}

void TRVRTFReaderProperties::FillParaStyleTemplate(TParaInfo& style) {
  if (!FRVData->UseStyleTemplates()) return;
  if (ResetsToTargetFormatting()) {
    const TRVStyleTemplate *rtf = nullptr, *doc = nullptr;
    ParagraphTemplates(rtf, doc);
    // As in FillTextStyle, hand-set properties are worked out against the RTF's template first,
    // and only then does the document's template fill in the rest.
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(rtf, style);
    TRVStyleTemplate::ApplyToParaStyle(doc, style);
    return;
  }
  const TRVStyleTemplate* t = FStyleSheetMap ? MappedStyleTemplate(ParaProps().StyleSheetIndex) : nullptr;
  // A character template cannot carry a paragraph, so such a reference falls back to Normal, just
  // as a missing one does. With no Normal either, the id becomes -1.
  if (t && t->Kind() == rvstkText) t = nullptr;
  if (!t) t = FRVStyle->StyleTemplates().NormalStyleTemplate();
  style.StyleTemplateId = t ? t->GetId() : -1;
  // Inserted text keeps its look: what its template does not give counts as set by hand.
  if (InsertFlag || EditFlag) TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, style);
}

// Works in passes that depend on each other: create the templates, map linked character entries,
// set parents and followers, then reduce each template to what it changes. An entry may refer to a
// later one, so no link can be set before all templates exist. In map, -1 marks an entry without a
// template. Entries Normal, Default Paragraph Font, Heading 1 and a character style linked to
// Heading 1 give 0, -1, 1, 1.
void TRVRTFReaderProperties::BuildStyleTemplates(TRVRTFReader& reader, TRVStyleTemplateCollection& templates,
                                                 std::vector<int>& map) {
  TRVRTFStyleSheet& sheet = reader.StyleSheet();
  templates.Clear();
  map.assign(size_t(sheet.Count()), -1);
  // Includes the range check, so link numbers can be passed in unchecked; a negative one is simply
  // not a paragraph.
  auto isPara = [&](int i) { return i >= 0 && i < sheet.Count() && sheet[i].StyleType == rtf_sst_Par; };
  for (int i = 0; i < sheet.Count(); ++i) {
    TRVRTFStyleSheetEntry& e = sheet[i];
    const bool para = e.StyleType == rtf_sst_Par;
    if (!para && e.StyleType != rtf_sst_Char) continue;
    // Linked character entries are left at -1 here and pick up their paragraph's template in the
    // next pass. The default paragraph font gets no template and stays at -1.
    if (!para && (isPara(e.LinkIndex) || e.Name == QLatin1String("Default Paragraph Font"))) continue;
    TRVStyleTemplate* t = templates.Add();
    map[size_t(i)] = t->Index();
    t->SetName(e.Name);
    t->QuickAccess = e.QuickAccess;
    // A paragraph entry linked to something other than a paragraph entry can also be used on text,
    // which gives rvstkParaText. Without such a link it is rvstkPara, and character entries are
    // rvstkText.
    t->SetKind(!para ? rvstkText : e.LinkIndex >= 0 && !isPara(e.LinkIndex) ? rvstkParaText : rvstkPara);
    // This writes every text property, including those the entry merely inherits. The last pass
    // decides which of them count.
    CharPropsToStyle(t->TextStyle(), e.CharProps, false, -1);
    // ParaPropsToStyle fills a TParaInfo, so the values take a detour through a temporary one
    // before they reach the template.
    TParaInfo p;
    ParaPropsToStyle(p, e.ParaProps);
    t->ParaStyle().AssignSelectedProperties(p, AllParagraphProperties);
  }
  // A character style linked to a paragraph style is that paragraph's template.
  for (int i = 0; i < sheet.Count(); ++i)
    if (map[size_t(i)] < 0 && sheet[i].StyleType == rtf_sst_Char && isPara(sheet[i].LinkIndex))
      map[size_t(i)] = map[size_t(sheet[i].LinkIndex)];
  // Safe range handling for the based-on and next numbers, which come straight from the RTF: out
  // of range or unmapped gives null, and the link is then not set.
  auto templateOf = [&](int entry) -> TRVStyleTemplate* {
    return entry >= 0 && entry < sheet.Count() && map[size_t(entry)] >= 0 ? templates.Items(map[size_t(entry)])
                                                                            : nullptr;
  };
  for (int i = 0; i < sheet.Count(); ++i) {
    TRVStyleTemplate* t = templateOf(i);
    // A linked character entry shares the paragraph's template. Without this skip its own based-on
    // and next entries would overwrite the ones set for the paragraph.
    if (!t || (sheet[i].StyleType == rtf_sst_Char && isPara(sheet[i].LinkIndex))) continue;
    if (TRVStyleTemplate* parent = templateOf(sheet[i].BasedOnIndex); parent && parent != t) {
      // The kind is raised before SetParentId, so that a character template and its parent of
      // mixed kind agree when the link is made.
      if (t->Kind() == rvstkText && parent->Kind() == rvstkParaText) t->SetKind(rvstkParaText);
      try {
        t->SetParentId(parent->GetId());
      } catch (const EDaruZadeError&) {
        // A based-on chain that loops or mixes kinds: the template stands alone.
      }
    }
    // A style that names itself as the next one needs no link, so only a different template is
    // set.
    if (TRVStyleTemplate* next = templateOf(sheet[i].NextIndex); next && next != t) t->SetNextId(next->GetId());
  }
  // Templates without a parent are compared with freshly constructed styles, so for them the valid
  // properties are those that differ from the library's defaults.
  const TFontInfo defaultText;
  const TParaInfo defaultPara;
  for (int i = 0; i < templates.Count(); ++i) {
    TRVStyleTemplate* t = templates[i];
    const TRVStyleTemplate* parent = t->Parent();
    // Only differences from the parent count as the template's own. With a parent of size 11, a
    // child of size 11 leaves rvfiSize out and inherits it, while one of size 14 includes it.
    // Parents must be final by now, which is why this is a pass of its own.
    t->ValidTextProperties = t->TextStyle().CalculateModifiedProperties(
        parent ? static_cast<const TCustomRVFontInfo&>(parent->TextStyle()) : defaultText, AllTextStyleProperties);
    if (t->Kind() == rvstkText) {
      t->ValidParaProperties = {};
      // This applies only without a parent. Below a parent, size 12 or Times New Roman can be a
      // real difference from it and must stay valid.
      if (!parent) {
        // What RTF readers take for granted is not a property of a character style.
        if (t->TextStyle().Size == 12) t->ValidTextProperties.Exclude(rvfiSize);
        if (t->TextStyle().FontName == QLatin1String("Times New Roman")) t->ValidTextProperties.Exclude(rvfiFontName);
      }
    } else {
      t->ValidParaProperties = t->ParaStyle().CalculateModifiedProperties(
          parent ? static_cast<const TCustomRVParaInfo&>(parent->ParaStyle()) : defaultPara, AllParagraphProperties);
    }
  }
}

void TRVRTFReaderProperties::StyleSheetRead(TRVRTFReader& reader) {
  // With no map to fill, the style sheet is ignored and the document's templates and styles stay
  // untouched.
  if (!FStyleSheetMap) return;
  // A load starts the document's styles afresh only while nothing has been read: a style sheet met after
  // text (a second one) is merged as an insertion's is, so that what was read keeps valid styles. A note's
  // text shares the style sheet with the document around it, whose styles stay.
  const bool merge = InsertFlag || EditFlag || FStyleSheetsRead > 0 || FRVData->ItemCount() > 0 ||
                     FRVData->GetAbsoluteRootData() != FRVData;
  if (merge) {
    // The counter goes up on each merge, including those of a load. The first sheet of an
    // insertion makes it 1 and passes, the second makes it 2 and throws. A load may go on merging.
    if (++FStyleSheetsRead > 1 && (InsertFlag || EditFlag)) throw EDaruZadeError(TRVError::RTFSingleStyleSheet);
    // BuildStyleTemplates begins by clearing its target, so the RTF's templates are built in a
    // collection of their own and merged from there.
    auto read = std::make_unique<TRVStyleTemplateCollection>();
    std::vector<int> rtfMap;
    BuildStyleTemplates(reader, *read, rtfMap);
    TRVIntegerList merged;
    FRVStyle->StyleTemplates().MergeWith(*read, &merged);
    // Two maps are joined here: entry to position among the read templates, then that position to
    // one in the document. With rtfMap 0, -1, 1 and merged 0, 5 the result is 0, -1, 5. Entries
    // without a template keep -1.
    FStyleSheetMap->assign(rtfMap.size(), -1);
    for (size_t i = 0; i < rtfMap.size(); ++i)
      if (rtfMap[i] >= 0 && rtfMap[i] < merged.Count()) (*FStyleSheetMap)[i] = merged[rtfMap[i]];
    // The RTF's templates outlive the merge because the target-formatting mode needs them for each
    // later run and paragraph, to tell their formatting from what was set by hand. The map is
    // moved last, after the loop above has read it.
    FRTFTemplates = std::move(read);
    FRTFStyleSheetMap = std::move(rtfMap);
    return;
  }
  // Counting the load's first sheet makes any later one take the merging branch, even if no item
  // has been read in between.
  ++FStyleSheetsRead;
  TRVStyleTemplateCollection& templates = FRVStyle->StyleTemplates();
  BuildStyleTemplates(reader, templates, *FStyleSheetMap);
  // A loaded document starts from one default style of each kind, made from Normal.
  const bool unicode = FRVStyle->TextStyles().Count() > 0 && FRVStyle->TextStyles().Items(0)->Unicode;
  // The Unicode flag was read before this call because clearing removes the style that holds it.
  // All earlier text and paragraph style numbers end here, which is why this branch is limited to
  // a document with nothing read yet.
  FRVStyle->TextStyles().Clear();
  FRVStyle->ParaStyles().Clear();
  TFontInfo* text = FRVStyle->TextStyles().Add();
  text->Unicode = unicode;
  TParaInfo* para = FRVStyle->ParaStyles().Add();
  if (TRVStyleTemplate* normal = templates.NormalStyleTemplate()) {
    TRVStyleTemplate::ApplyToParaStyle(normal, *para);
    // No text template is passed: the default text style takes its look from Normal as the
    // paragraph's template. The line after records that in ParaStyleTemplateId.
    TRVStyleTemplate::ApplyToTextStyle(nullptr, *text, normal);
    text->ParaStyleTemplateId = normal->GetId();
  }
  // Both styles are announced only when they are complete, so whoever is told sees their final
  // properties.
  FRVData->AfterAddStyle(text);
  FRVData->AfterAddStyle(para);
}

// Gives the number of the text style for the current run. Only the rvrsAddIfNeeded mode can add
// styles to the document; the other two always answer with an existing number or the specified
// one.
int TRVRTFReaderProperties::GetCurrentTextStyleNo(bool unicode, bool isProtected, int paraNo) {
  switch (FTextStyleMode) {
    case rvrsUseSpecified: return FTextStyleNo;
    case rvrsUseClosest: return FindClosestTextStyle(unicode, isProtected, InHyperlink(), paraNo);
    case rvrsAddIfNeeded: break;
  }
  const bool jump = InHyperlink();
  if (FRVData->UseStyleTemplates()) {
    TFontInfo want;
    FillTextStyle(want, unicode, isProtected, jump, paraNo);
    const int before = FRVStyle->TextStyles().Count();
    const int found = FRVStyle->FindTextStyle(want);
    // An index equal to the old count means FindTextStyle has just appended the style. With 4
    // styles before, 4 is a new one that must be announced, while 0 to 3 were there already.
    if (found == before) FRVData->AfterAddStyle(FRVStyle->TextStyles().Items(found));
    return found;
  }
  int index = FindSameTextStyle(unicode, isProtected, jump, paraNo);
  if (index < 0) {
    TFontInfo* style = FRVStyle->TextStyles().Add();
    // Filled from the same arguments that FindSameTextStyle compared with, so the new style
    // describes the same run.
    FillTextStyle(*style, unicode, isProtected, jump, paraNo);
    index = FRVStyle->TextStyles().Count() - 1;
    FRVData->AfterAddStyle(style);
  }
  return index;
}

// Scores each permitted style by its likeness to the run and returns the highest. The weights set
// the priorities. Only a strictly higher score replaces the best, so the earlier of two equal
// styles wins, and 0 is returned when no style scores above zero.
int TRVRTFReaderProperties::FindClosestTextStyle(bool unicode, bool isProtected, bool jump, int paraNo) {
  const TRVRTFCharProperties& props = CharProps();
  const QString fontName = RunFontName(props);
  const int charset = RunCharset(props, unicode);
  const int size = RunSize(props);
  const TRVBiDiMode bidi = RunBiDiMode(props, paraNo);
  const bool docBiDi = FCurrentRVData->GetBiDiMode() != rvbdUnspecified;
  const bool allCaps = (props.StyleEx & rtf_fs_AllCaps) != 0;
  const TRVProtectOptions wantProtection = isProtected ? TRVProtectOptions{rvprDoNotAutoSwitch} : TRVProtectOptions{};
  const int runShift = RunVShift(props);
  int best = 0, bestScore = 0;
  const TFontInfos& styles = FRVStyle->TextStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = *styles.Items(i);
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    if (s.Unicode != unicode || !AllowStyle(i, true)) continue;
    // A link accepts only hypertext styles. Ordinary text avoids them unless FUseHypertextStyles
    // permits them.
    if (jump ? !s.Jump : (s.Jump && !FUseHypertextStyles)) continue;
    int score = 0;
    if (s.FontName.compare(fontName, Qt::CaseInsensitive) == 0) score += 10000;
    // Equal charsets earn the full amount. If they differ but one of them is 1, a quarter of it is
    // still given.
    if (s.Charset == charset)
      score += 50000;
    else if (s.Charset == 1 || charset == 1)
      score += 12500;
    if (docBiDi && s.BiDiMode == bidi) score += 1000;
    score += CompareInts(size, s.Size, 10000);
    score += CompareColors(s.Color, props.Color, 3333, 3000);
    score += CompareColors(s.BackColor, props.BackColor, 10000, 50000);
    score += CompareColors(s.UnderlineColor, props.UnderlineColor, 10000, 50000);
    if (s.StyleEx.Has(rvfsAllCaps) == allCaps) score += 50000;
    for (TFontStyle bit : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
      if (((s.Style & bit) != 0) == ((props.Style & bit) != 0)) score += 50000;
    // The underline bit alone already earned points above. Two underlined texts with different
    // line types lose half of that again, so a style with the right type ranks higher.
    if ((s.Style & fsUnderline) && (props.Style & fsUnderline) && s.UnderlineType != TRVUnderlineType(props.UnderlineType))
      score -= 25000;
    // Rewards agreement on being plain at all, on top of the single bits. For a bold run, a plain
    // style falls 100000 behind a bold one: 50000 for the bit and 50000 here.
    if ((s.Style == 0) == (props.Style == 0)) score += 50000;
    // Scales of 100 and 80 give (1 - 0.2) * 300 = 240. A difference of more than 100 turns the
    // term negative.
    score += RV_Round((1 - std::abs(s.CharScale - props.CharScaleX) / 100.0) * 300);
    score += CompareInts(props.CharSpacingTw, FRVStyle->GetAsTwips(s.CharSpacing), 10000);
    if (s.IsHidden() == props.Hidden) score += 5000;
    if (s.SubSuperScriptType == TRVSubSuperScriptType(props.SScriptType)) score += 50000;
    // The amounts are compared only when both texts are shifted the same way, with zero counted as
    // not lowered. Otherwise the style is penalised, however small the two shifts are.
    if ((s.VShift < 0) == (runShift < 0))
      score += CompareInts(s.VShift, runShift, 50000);
    else
      score -= 50000;
    // Styles with extra effects lose three quarters of what they have collected: 400000 becomes
    // 100000. The position matters, as the protection and comparer points below are added at full
    // weight.
    if (!s.StyleEx.Empty()) score /= 4;
    if (s.Protection.Bits() == wantProtection.Bits()) score += 100000;
    if (FStyleComparer) score += FStyleComparer->SimilarityValue(s, props);
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// Looks for a style equal to the one FillTextStyle would build and returns the first, or -1 as the
// signal to add one. AllowStyle is not asked here.
int TRVRTFReaderProperties::FindSameTextStyle(bool unicode, bool isProtected, bool jump, int paraNo) {
  TFontInfo want;
  FillTextStyle(want, unicode, isProtected, jump, paraNo);
  // FillTextStyle leaves the direction alone in a document without one. Setting it here gives the
  // comparison a definite value in both cases.
  want.BiDiMode = RunBiDiMode(CharProps(), paraNo);
  const TFontInfos& styles = FRVStyle->TextStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = *styles.Items(i);
    // The font name is compared without regard to case and the rest by value. Underline type and
    // colour count even for a run that is not underlined.
    if (s.FontName.compare(want.FontName, Qt::CaseInsensitive) != 0 || s.Size != want.Size || s.Color != want.Color ||
        s.BackColor != want.BackColor || s.Style != want.Style || s.BiDiMode != want.BiDiMode ||
        s.Charset != want.Charset || s.CharScale != want.CharScale ||
        FRVStyle->GetAsTwips(s.CharSpacing) != CharProps().CharSpacingTw ||
        s.SubSuperScriptType != want.SubSuperScriptType || s.VShift != want.VShift ||
        s.Protection.Bits() != want.Protection.Bits() || s.UnderlineType != want.UnderlineType ||
        s.UnderlineColor != want.UnderlineColor || s.Unicode != unicode || s.IsHidden() != want.IsHidden() ||
        !s.StyleEx.Empty() || want.StyleEx.Has(rvfsAllCaps))
      continue;
    if (jump ? !s.Jump : (s.Jump && !FUseHypertextStyles)) continue;
    // The comparer can reject a style that agrees on all the standard properties, so it is asked
    // last.
    if (FStyleComparer && !FStyleComparer->AreMatched(s, CharProps())) continue;
    return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Paragraph styles

void TRVRTFReaderProperties::ConvertRTFBorder(const TRVStyle& rvStyle, TRVRTFBorderType type, int w,
                                              bool rightOrBottom, TRVBorderStyle& style, int& width,
                                              int& internalWidth) {
  // The RTF gives one width w in twips, while the document wants the width of a thin line and the
  // gap between lines, both in its own units. Each case splits w according to its type. Gaps are
  // mostly derived from the converted width, so the proportions hold after rounding.
  auto U = [&](int twips) { return rvStyle.TwipsToUnits(twips); };
  switch (type) {
    case rtf_brdr_None:
      style = rvbNone;
      width = internalWidth = 0;
      break;
    // The doubling happens before the conversion, so the result is rounded once.
    case rtf_brdr_DoubleThickness:
      style = rvbSingle;
      width = U(2 * w);
      internalWidth = 0;
      break;
    // The document has no wavy lines, so both types become straight double ones. A converted width
    // of 2 gives a gap of 3.
    case rtf_brdr_Double:
    case rtf_brdr_DoubleWavy:
      style = rvbDouble;
      width = U(w);
      internalWidth = 2 * width - 1;
      break;
    // A hairline ignores w and is one document unit wide.
    case rtf_brdr_Hairline:
      style = rvbSingle;
      width = 1;
      internalWidth = 0;
      break;
    case rtf_brdr_Triple:
      style = rvbTriple;
      width = U(w);
      internalWidth = 2 * width - 1;
      break;
    // The gap is one and a half line widths, with the half rounded up: a width of 3 gives 3 + 2 =
    // 5.
    case rtf_brdr_ThickThinSmall:
      style = ThickThin(rightOrBottom);
      width = U(RV_Round(w / 2.0));
      internalWidth = width + (width + 1) / 2;
      break;
    // For w = 24 the width before conversion is 9 + 15 = 24 twips. The gap follows the same rule
    // as in the case above.
    case rtf_brdr_ThinThickSmall:
      style = ThinThick(rightOrBottom);
      width = U(RV_Round(3 * w / 8.0) + 15);
      internalWidth = width + (width + 1) / 2;
      break;
    case rtf_brdr_ThinThickThinSmall:
      style = rvbTriple;
      width = U(RV_Round(w / 3.0));
      internalWidth = 2 * width - 1;
      break;
    case rtf_brdr_ThickThinMed:
    case rtf_brdr_ThinThickMed:
      style = type == rtf_brdr_ThickThinMed ? ThickThin(rightOrBottom) : ThinThick(rightOrBottom);
      width = U(RV_Round(w / 2.0));
      internalWidth = 2 * width + (width + 1) / 2;
      break;
    case rtf_brdr_ThinThickThinMed:
      style = rvbTriple;
      width = U(RV_Round(w / 2.0));
      internalWidth = 3 * width - 1;
      break;
    // The large types work the other way round: the lines keep a fixed width and w sets the gap.
    case rtf_brdr_ThickThinLarge:
    case rtf_brdr_ThinThickLarge:
      style = type == rtf_brdr_ThickThinLarge ? ThickThin(rightOrBottom) : ThinThick(rightOrBottom);
      width = U(15);
      internalWidth = U(w + 15);
      break;
    case rtf_brdr_ThinThickThinLarge:
      style = rvbTriple;
      width = U(15);
      internalWidth = U(w);
      break;
    // Types without a case of their own still show as a single line of the given width, so a
    // border is not lost.
    default:
      style = rvbSingle;
      width = U(w);
      internalWidth = 0;
      break;
  }
}

// The RTF describes four sides separately, but the document has one style, width and colour for
// all of them plus a visibility flag per side. One side therefore supplies the look, and the
// others say only whether they are drawn.
void TRVRTFReaderProperties::GetParaBorder(const TRVRTFParaProperties& props, TRVBorder& border) const {
  border.Reset();
  const TRVRTFParaBorder* rtf = props.FindBorder();
  // A side that is present but of type none counts as missing, both for visibility and for the
  // choice of the leading side.
  auto sideOf = [&](TRVRTFSide side) -> const TRVRTFBorderSide* {
    const TRVRTFBorderSide* s = rtf ? rtf->FindSide(side) : nullptr;
    return s && s->BorderType != rtf_brdr_None ? s : nullptr;
  };
  const TRVRTFBorderSide *l = sideOf(rtf_side_Left), *t = sideOf(rtf_side_Top), *r = sideOf(rtf_side_Right),
                         *b = sideOf(rtf_side_Bottom);
  if (!l && !t && !r && !b) {
    border.Style = rvbNone;
    border.Width = border.InternalWidth = 0;
    border.Color = clNone;
    return;
  }
  // Uses FindSide and not sideOf, so an undrawn side still contributes its distance. The null
  // check on rtf is not needed here, since at least one visible side was found above.
  auto space = [&](TRVRTFSide side) {
    const TRVRTFBorderSide* s = rtf->FindSide(side);
    return s ? FRVStyle->TwipsToUnits(s->SpaceTw) : 0;
  };
  border.BorderOffsets.Left = space(rtf_side_Left);
  border.BorderOffsets.Top = space(rtf_side_Top);
  border.BorderOffsets.Right = space(rtf_side_Right);
  border.BorderOffsets.Bottom = space(rtf_side_Bottom);
  // The first visible side in the order top, left, bottom, right leads. With a red single top and
  // a blue double left border, both sides are drawn as red single lines.
  const TRVRTFBorderSide* main = t ? t : l ? l : b ? b : r;
  border.Color = main->Color;
  int width = 0, internal = 0;
  // The flag tells which way round a thick and thin pair lies, so it must describe the side that
  // was chosen.
  ConvertRTFBorder(*FRVStyle, main->BorderType, main->WidthTw, main == r || main == b, border.Style, width, internal);
  border.Width = width;
  border.InternalWidth = internal;
  border.VisibleBorders.SetValues(l != nullptr, t != nullptr, r != nullptr, b != nullptr);
}

// Raises each distance to the room the border needs and never lowers one. With an offset of 4 and
// a total width of 3 the minimum is 4 + 2 = 6: an indent of 0 becomes 6, one of 20 stays. Without
// a border it must return early, because the width term would be -1.
void TRVRTFReaderProperties::ExtendByBorderOffsets(const TRVBorder& border, TRVStyleLength& left,
                                                   TRVStyleLength& top, TRVStyleLength& right,
                                                   TRVStyleLength& bottom) {
  if (border.Style == rvbNone) return;
  const int t = BorderTotalWidth(border) - 1;
  left = std::max(left, border.BorderOffsets.Left + t);
  top = std::max(top, border.BorderOffsets.Top + t);
  right = std::max(right, border.BorderOffsets.Right + t);
  bottom = std::max(bottom, border.BorderOffsets.Bottom + t);
}

void TRVRTFReaderProperties::ParaPropsToStyle(TParaInfo& style, const TRVRTFParaProperties& props) {
  style.Alignment = TRVAlignment(props.Alignment);
  style.FirstIndent = FRVStyle->TwipsToUnits(props.FirstIndentTw);
  // The border comes first because the indents and spacing below depend on its size. It is copied
  // into the style only at the end.
  TRVBorder border;
  GetParaBorder(props, border);
  TRVStyleLength left = FRVStyle->TwipsToUnits(props.LeftIndentTw), right = FRVStyle->TwipsToUnits(props.RightIndentTw),
                 before = FRVStyle->TwipsToUnits(props.SpaceBeforeTw),
                 after = FRVStyle->TwipsToUnits(props.SpaceAfterTw);
  // Space before and after take the places of top and bottom, so a border widens the vertical
  // distances as well as the indents.
  ExtendByBorderOffsets(border, left, before, right, after);
  style.LeftIndent = left;
  style.RightIndent = right;
  style.SetSpaceBefore(before);
  style.SetSpaceAfter(after);
  style.OutlineLevel = props.OutlineLevel;
  if (FCurrentRVData && FCurrentRVData->GetBiDiMode() != rvbdUnspecified) style.BiDiMode = ToBiDi(props.BiDiMode);
  // \sl0 is automatic spacing whatever the multiple flag says; 0 % would stack the lines.
  if (props.LineSpacing == 0) {
    style.LineSpacingType = rvlsPercent;
    style.LineSpacing = 100;
  } else if (props.LineSpacingMulti) {
    style.LineSpacingType = rvlsPercent;
    // A single line is 240 in the RTF: 360 gives 150 %. The integer division drops fractions, so
    // 250 gives 104 %.
    style.LineSpacing = props.LineSpacing * 100 / 240;
  } else if (props.LineSpacing < 0) {
    // A negative value asks for an exact height, with the sign as a mere marker. Heights of up to
    // 3 pixels would make the lines overlap, so they count as automatic. At 15 twips a pixel, -30
    // is 2 pixels and gives 100 %, while -240 is 16 pixels and is kept.
    if (std::abs(props.LineSpacing) * FPixelsPerTwip > 3) {
      style.LineSpacingType = rvlsLineHeightExact;
      style.LineSpacing = FRVStyle->TwipsToUnits(-props.LineSpacing);
    } else {
      style.LineSpacingType = rvlsPercent;
      style.LineSpacing = 100;
    }
  } else {
    // A positive value that is not a multiple is a minimum: taller content still gets the room it
    // needs.
    style.LineSpacingType = rvlsLineHeightAtLeast;
    style.LineSpacing = FRVStyle->TwipsToUnits(props.LineSpacing);
  }
  style.Background.Color = props.Color;
  style.Options.Set(rvpaoKeepLinesTogether, props.KeepLinesTogether);
  style.Options.Set(rvpaoKeepWithNext, props.KeepWithNext);
  style.Tabs.Clear();
  // Tabs() is not const, hence the cast, although the list is only read. HasTabs is asked first,
  // so Tabs() is not called for a paragraph that has none.
  if (const TRVRTFTabList* tabs = props.HasTabs() ? &const_cast<TRVRTFParaProperties&>(props).Tabs() : nullptr) {
    for (const TRVRTFTab& tab : *tabs) {
      TRVTabInfo* info = style.Tabs.Add();
      info->SetPosition(FRVStyle->TwipsToUnits(tab.PositionTW));
      info->Leader = kLeaders[std::min<int>(tab.Leader, 5)];
      info->Align = TabAlign(tab.Align);
    }
  }
  style.Border = border;
  // The background takes the same offsets as the border, so the fill reaches as far as the frame.
  // FindSameParaStyle compares both sets.
  style.Background.BorderOffsets = border.BorderOffsets;
}

// The paragraph counterpart of GetCurrentTextStyleNo, with the same three modes and the same rule
// that only rvrsAddIfNeeded adds styles.
int TRVRTFReaderProperties::GetCurrentParaNo() {
  switch (FParaStyleMode) {
    case rvrsUseSpecified: return FParaStyleNo;
    case rvrsUseClosest: return FindClosestParaStyle();
    case rvrsAddIfNeeded: break;
  }
  if (FRVData->UseStyleTemplates()) {
    TParaInfo want;
    want.Standard = false;
    ParaPropsToStyle(want, ParaProps());
    // Needs the finished properties, since it may compare them with the template to find those set
    // by hand.
    FillParaStyleTemplate(want);
    const int before = FRVStyle->ParaStyles().Count();
    const int found = FRVStyle->FindParaStyle(want);
    // As for text styles, an index equal to the old count is a newly appended style and has to be
    // announced.
    if (found == before) FRVData->AfterAddStyle(FRVStyle->ParaStyles().Items(found));
    return found;
  }
  int index = FindSameParaStyle();
  if (index < 0) {
    TParaInfo* style = FRVStyle->ParaStyles().Add();
    style->Standard = false;
    ParaPropsToStyle(*style, ParaProps());
    index = FRVStyle->ParaStyles().Count() - 1;
    FRVData->AfterAddStyle(style);
  }
  return index;
}

// Finds or adds a style that differs from paragraph style 0 only in alignment and indents. It does
// not use the reader's current paragraph properties. In the closest mode it settles for style 0
// without a search.
int TRVRTFReaderProperties::GetSimpleParaNo(TRVRTFAlignment alignment, int leftTw) {
  switch (FParaStyleMode) {
    case rvrsUseSpecified: return FParaStyleNo;
    case rvrsUseClosest: return 0;
    case rvrsAddIfNeeded: break;
  }
  // Only the plain case, left-aligned without an indent, is remembered; other combinations are
  // searched for on each call. A negative FSimpleParaNo means nothing is remembered yet.
  const bool cacheable = alignment == rtf_al_Left && leftTw == 0;
  if (cacheable && FSimpleParaNo >= 0) return FSimpleParaNo;
  TParaInfos& styles = FRVStyle->ParaStyles();
  const TParaInfo& first = *styles.Items(0);
  int result = -1;
  // Style 0 is tried first and used as it stands when its indents and alignment already fit. The
  // document must have at least one paragraph style.
  if (FRVStyle->GetAsTwips(first.LeftIndent) == leftTw && first.RightIndent == 0 && first.FirstIndent == 0 &&
      first.Alignment == TRVAlignment(alignment)) {
    result = 0;
  } else {
    TParaInfo want;
    // Starting from a copy of style 0 lets spacing, background and the other properties follow the
    // document's default paragraph.
    want.Assign(first);
    want.LeftIndent = FRVStyle->TwipsToUnits(leftTw);
    want.RightIndent = want.FirstIndent = 0;
    want.Alignment = TRVAlignment(alignment);
    want.Standard = false;
    if (FRVData->UseStyleTemplates())
      if (const TRVStyleTemplate* normal = FRVStyle->StyleTemplates().NormalStyleTemplate())
        want.StyleTemplateId = normal->GetId();
    for (int i = 0; i < styles.Count() && result < 0; ++i)
      if (styles.Items(i)->IsSimpleEqual(want, true, true)) result = i;
    if (result < 0) {
      TParaInfo* added = styles.Add();
      added->Assign(want);
      result = styles.Count() - 1;
      FRVData->AfterAddStyle(added);
    }
  }
  if (cacheable) FSimpleParaNo = result;
  return result;
}

// Scores the permitted styles like FindClosestTextStyle, with the same tie rule and the same
// fallback to 0. Lengths of a style are converted to twips before they are compared with the RTF's
// values.
int TRVRTFReaderProperties::FindClosestParaStyle() {
  const TRVRTFParaProperties& props = ParaProps();
  const bool docBiDi = FCurrentRVData->GetBiDiMode() != rvbdUnspecified;
  TRVBorder rtfBorder;
  GetParaBorder(props, rtfBorder);
  const bool hasBorder = rtfBorder.Style != rvbNone;
  const TParaInfos& styles = FRVStyle->ParaStyles();
  // Holds a percentage for multiple spacing, so 360 becomes 150, and otherwise the signed twips
  // value. The switch on LineSpacingType below must read it accordingly.
  const double v = props.LineSpacingMulti ? props.LineSpacing * 100.0 / 240 : props.LineSpacing;
  int best = 0, bestScore = 0;
  for (int i = 0; i < styles.Count(); ++i) {
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    if (!AllowStyle(i, false)) continue;
    const TParaInfo& s = *styles.Items(i);
    auto tw = [&](TRVStyleLength value) { return FRVStyle->GetAsTwips(value); };
    int score = 0;
    if (s.Alignment == TRVAlignment(props.Alignment)) score += 50000;
    if (docBiDi && s.BiDiMode == ToBiDi(props.BiDiMode)) score += 10000;
    // These options restrict editing or wrapping, which the imported paragraph did not ask for, so
    // such a style wins only if the alternatives are much worse.
    if (s.Options.Has(rvpaoNoWrap) || s.Options.Has(rvpaoReadOnly) || s.Options.Has(rvpaoStyleProtect) ||
        s.Options.Has(rvpaoDoNotWantReturns))
      score -= 100000;
    const int b = tw(BorderTotalWidth(s.Border));
    score += CompareInts(b + props.LeftIndentTw, tw(s.LeftIndent), 66);
    score += CompareInts(b + props.RightIndentTw, tw(s.RightIndent), 66);
    score += CompareInts(b + props.SpaceBeforeTw, tw(s.SpaceBefore()), 66);
    score += CompareInts(b + props.SpaceAfterTw, tw(s.SpaceAfter()), 66);
    score += CompareInts(props.FirstIndentTw, tw(s.FirstIndent), 66);
    score += CompareColors(s.Background.Color, props.Color, 10000, 50000);
    if (s.OutlineLevel == props.OutlineLevel) score += 50000;
    if (s.Options.Has(rvpaoKeepLinesTogether) == props.KeepLinesTogether) score += 500;
    if (s.Options.Has(rvpaoKeepWithNext) == props.KeepWithNext) score += 500;
    // A percentage cannot be measured against a height, so a mismatch of that kind costs 20000.
    // Exact against minimum height is a smaller mismatch and costs 15000: -240 in the RTF loses
    // that with an at-least style, while an exact style of 240 twips compares 240 with 240.
    switch (s.LineSpacingType) {
      case rvlsPercent:
        score += props.LineSpacingMulti ? CompareInts(RV_Round(v), s.LineSpacing, 5000) : -20000;
        break;
      case rvlsLineHeightAtLeast:
        score += props.LineSpacingMulti ? -20000 : v < 0 ? -15000 : CompareInts(RV_Round(v), tw(s.LineSpacing), 333);
        break;
      case rvlsLineHeightExact:
        score += props.LineSpacingMulti ? -20000 : v > 0 ? -15000 : CompareInts(RV_Round(-v), tw(s.LineSpacing), 333);
        break;
      default:
        score -= 20000;
        break;
    }
    if (hasBorder) {
      const TRVRect& ro = rtfBorder.BorderOffsets;
      const TRVRect& so = s.Border.BorderOffsets;
      const TRVRect& bo = s.Background.BorderOffsets;
      // Each RTF offset is compared twice, with the style's border and with its background,
      // because an imported style carries the same offsets in both.
      for (auto [a, c] : {std::pair{ro.Left, so.Left}, {ro.Top, so.Top}, {ro.Right, so.Right}, {ro.Bottom, so.Bottom},
                          {ro.Left, bo.Left}, {ro.Top, bo.Top}, {ro.Right, bo.Right}, {ro.Bottom, bo.Bottom}})
        score += CompareInts(tw(a), tw(c), 66);
      const bool visible[4] = {rtfBorder.VisibleBorders.Left, rtfBorder.VisibleBorders.Top,
                               rtfBorder.VisibleBorders.Right, rtfBorder.VisibleBorders.Bottom};
      const bool candVisible[4] = {s.Border.VisibleBorders.Left, s.Border.VisibleBorders.Top,
                                   s.Border.VisibleBorders.Right, s.Border.VisibleBorders.Bottom};
      for (int side = 0; side < 4; ++side) {
        // A side the RTF does not draw earns points only if the style does not draw it either. A
        // side drawn in the RTF but missing from the style earns nothing.
        if (!visible[side]) {
          score += s.Border.Style == rvbNone || !candVisible[side] ? 20000 : 0;
        } else if (s.Border.Style != rvbNone && candVisible[side]) {
          score += CompareInts(tw(rtfBorder.Width), tw(s.Border.Width), 66) +
                   CompareInts(tw(rtfBorder.InternalWidth), tw(s.Border.InternalWidth), 1000) +
                   CompareColors(s.Border.Color, rtfBorder.Color, 3333, 3000) +
                   (s.Border.Style == rtfBorder.Style ? 6000 : 5000);
        }
      }
      if (FRVStyle->SpacesInTab <= 0) {
        const int rtfTabs = props.HasTabs() ? int(const_cast<TRVRTFParaProperties&>(props).Tabs().size()) : 0;
        const int n = std::min(rtfTabs, s.Tabs.Count());
        for (int k = 0; k < n; ++k) {
          const TRVRTFTab& rt = const_cast<TRVRTFParaProperties&>(props).Tabs()[size_t(k)];
          const TRVTabInfo& st = *s.Tabs.Items(k);
          score += CompareInts(rt.PositionTW, tw(st.Position()), 13);
          if (TabAlign(rt.Align) == st.Align) score += 100;
          if (kLeaders[std::min<int>(rt.Leader, 5)] == st.Leader) score += 50;
        }
        // Corrects for the number of tabs. Three on both sides give 2400 - 1200 - 1200 = 0; one
        // against three gives 800 - 400 - 1200 = -800, so each tab without a partner costs 400.
        score += 800 * n - 400 * s.Tabs.Count() - 400 * rtfTabs;
      }
    } else if (s.Border.Style == rvbNone) {
      score += 20000;
    }
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// Builds the style the paragraph would get and returns the first existing one that equals it, or
// -1 so that GetCurrentParaNo adds it. As ParaPropsToStyle makes both, lengths are compared after
// the same rounding and border adjustment.
int TRVRTFReaderProperties::FindSameParaStyle() {
  TParaInfo want;
  ParaPropsToStyle(want, ParaProps());
  if (FCurrentRVData->GetBiDiMode() == rvbdUnspecified) want.BiDiMode = rvbdUnspecified;
  const bool hasBorder = want.Border.Style != rvbNone;
  const TParaInfos& styles = FRVStyle->ParaStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TParaInfo& s = *styles.Items(i);
    if (s.Alignment != want.Alignment || s.LeftIndent != want.LeftIndent || s.RightIndent != want.RightIndent ||
        s.FirstIndent != want.FirstIndent || s.SpaceBefore() != want.SpaceBefore() ||
        s.SpaceAfter() != want.SpaceAfter() || s.OutlineLevel != want.OutlineLevel ||
        s.Background.Color != want.Background.Color || s.BiDiMode != want.BiDiMode)
      continue;
    // ParaPropsToStyle does not set these options, so a style that has one would bring a
    // restriction the RTF never contained.
    if (s.Options.Has(rvpaoNoWrap) || s.Options.Has(rvpaoReadOnly) || s.Options.Has(rvpaoStyleProtect) ||
        s.Options.Has(rvpaoDoNotWantReturns))
      continue;
    if (s.Options.Has(rvpaoKeepLinesTogether) != want.Options.Has(rvpaoKeepLinesTogether) ||
        s.Options.Has(rvpaoKeepWithNext) != want.Options.Has(rvpaoKeepWithNext))
      continue;
    if (s.LineSpacingType != want.LineSpacingType || s.LineSpacing != want.LineSpacing) continue;
    // Tab stops matter only while SpacesInTab is zero or less; otherwise styles that differ only
    // in their tabs count as equal.
    if (FRVStyle->SpacesInTab <= 0 && !s.Tabs.IsEqual(want.Tabs)) continue;
    if (!hasBorder) {
      if (s.Border.Style != rvbNone) continue;
    } else {
      const TRVBorder& a = s.Border;
      const TRVBorder& b = want.Border;
      // The gap is skipped for single borders, which have just one line; BorderTotalWidth ignores
      // it for them too.
      if (a.Style != b.Style || a.Width != b.Width || a.Color != b.Color ||
          (b.Style != rvbSingle && a.InternalWidth != b.InternalWidth) ||
          !a.VisibleBorders.IsEqual(b.VisibleBorders) || !a.BorderOffsets.IsEqual(b.BorderOffsets) ||
          !s.Background.BorderOffsets.IsEqual(want.Background.BorderOffsets))
        continue;
    }
    return i;
  }
  return -1;
}

}  // namespace tavrino::rv
