// Style templates in the editor: replacing the template collection (every style derived again, equal styles
// merged), applying templates to the selection, and keeping the current styles valid across renumbering.
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv {

namespace {

// Deletes the styles that equal another one; map gets each old index's new index. False when none did.
bool MergeDuplicateStyles(TCustomRVInfos& styles, TRVIntegerList& map) {
  const int n = styles.Count();
  // Entries start at -1, meaning no duplicate. Standard styles are not looked up, so they keep -1,
  // then get their own index and are not deleted.
  map.InitWith(-1, n);
  for (int i = 0; i < n; ++i)
    if (!styles.BaseItem(i)->Standard) map[i] = styles.FindDuplicate(i);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (map[i] < 0) map[i] = i;
    any = any || map[i] != i;
  }
  if (!any) return false;
  // Going from the last index down keeps the indexes still to be visited valid after each
  // deletion. A map of 0, 0, 2, 2 first loses style 3; then style 1 goes, the entries above 1 drop
  // by one, and the result is 0, 0, 1, 1.
  for (int index = n - 1; index >= 0; --index) {
    if (map[index] == index) continue;
    // Entries that pointed at the style being deleted move on to its replacement. If styles 0 and
    // 1 name each other, the map is 1, 0: deleting 1 turns entry 0 into 0, so style 0 stays.
    // Without this step both would be deleted.
    for (int j = 0; j < n; ++j)
      if (j != index && map[j] == index) map[j] = map[index];
    for (int j = 0; j < n; ++j)
      if (map[j] > index) --map[j];
    styles.Delete(index);
  }
  return true;
}

const QString kNormalName = QStringLiteral("Normal");

// The paragraph style that paragraph style styleNo becomes under template templateNo.
int ParaTemplateRule(TCustomDaruZadeEdit* editor, int styleNo, int templateNo, bool reset) {
  TRVStyle* style = editor->Style();
  // A number outside the sheet is returned unchanged, so the paragraph keeps what it has.
  if (!style || styleNo < 0 || styleNo >= style->ParaStyles().Count()) return styleNo;
  const TParaInfo* s = style->ParaStyles().Items(styleNo);
  if (s->Options.Has(rvpaoStyleProtect)) return styleNo;
  // With templates switched off, "no template" means the plain first style, 0; with them on, it
  // means the same style with its format cleared below.
  if (templateNo < 0 && !editor->UseStyleTemplates) return 0;
  const TRVStyleTemplateCollection& templates = style->StyleTemplates();
  // Other paragraphs may use this style, so the change is made on a copy and the caller gets the
  // number of a style matching that copy.
  TParaInfo copy;
  copy.Assign(*s);
  if (templateNo < 0 || templateNo >= templates.Count()) {
    templates.ClearParaFormat(copy);
  } else {
    // A reset forgets which properties were changed by hand, so the template decides them all.
    // Otherwise they are worked out against the template the style had until now, which has to
    // happen before the new one is applied.
    if (reset)
      copy.ModifiedProperties = {};
    else
      TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates.FindItemById(s->StyleTemplateId), copy);
    TRVStyleTemplate::ApplyToParaStyle(templates.Items(templateNo), copy);
  }
  return editor->RVData->GetOrAddParaStyle(copy);
}

// The text style that text style styleNo, in a paragraph of style paraNo, becomes under template templateNo.
int TextTemplateRule(TCustomDaruZadeEdit* editor, int styleNo, int paraNo, int templateNo, bool reset) {
  TRVStyle* style = editor->Style();
  if (!style || styleNo < 0 || styleNo >= style->TextStyles().Count()) return styleNo;
  const TFontInfo* s = style->TextStyles().GetItem(styleNo);
  // Protected text keeps its style even when a template is applied with a reset.
  if (s->Protection.Has(rvprStyleProtect)) return styleNo;
  if (templateNo < 0 && !editor->UseStyleTemplates) return 0;
  const TRVStyleTemplateCollection& templates = style->StyleTemplates();
  TFontInfo copy;
  copy.Assign(*s);
  if (templateNo < 0 || templateNo >= templates.Count()) {
    templates.ClearTextFormat(copy);
  } else {
    // The look of text depends on its paragraph's template as well, so that one is found through
    // paraNo; a paragraph number outside the sheet gives none.
    const TRVStyleTemplate* paraTemplate =
        paraNo >= 0 && paraNo < style->ParaStyles().Count()
            ? templates.FindItemById(style->ParaStyles().Items(paraNo)->StyleTemplateId)
            : nullptr;
    if (reset)
      copy.ModifiedProperties = {};
    else
      TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(s->StyleTemplateId), copy,
                                                          paraTemplate);
    const TRVStyleTemplate* t = templates.Items(templateNo);
    // The paragraph's own template (or Normal under it) already gives the text its look.
    if (paraTemplate && (t == paraTemplate || t == templates.NormalStyleTemplate())) t = nullptr;
    // With t null, the paragraph's template alone shapes the text, and no separate text template
    // is laid over it.
    TRVStyleTemplate::ApplyToTextStyle(t, copy, paraTemplate);
  }
  return editor->RVData->GetOrAddTextStyle(copy);
}

const TRVStyleTemplate* TemplateAt(const TRVStyle* style, int templateNo) {
  // Null stands both for "no template" and for a number past the end; callers that must tell these
  // apart use TemplateNoInvalid.
  if (!style || templateNo < 0) return nullptr;
  const TRVStyleTemplateCollection& templates = const_cast<TRVStyle*>(style)->StyleTemplates();
  return templateNo < templates.Count() ? templates.Items(templateNo) : nullptr;
}

bool TemplateNoInvalid(const TRVStyle* style, int templateNo) {
  // A negative number is valid, as it asks for the template to be removed. With five templates, -1
  // and 4 pass while 5 is invalid.
  return templateNo >= 0 && !TemplateAt(style, templateNo);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Document data

bool TRVEditRVData::ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates) {
  TRVStyle* style = GetRVStyle();
  // A style sheet that takes its templates from a main one cannot replace them: its main sheet's editor does.
  if (!UseStyleTemplates() || !style || style->MainRVStyle()) {
    Beep();
    return false;
  }
  TRVUndoList* list = GetUndoList();
  // A header and a footer may share one sheet: derived twice, the second pass would take what the first
  // brought for changes by hand.
  std::vector<TRVStyle*> derived;
  if (TRVExtraDocumentList* docs = GetExtraDocuments())
    for (const TRVExtraDocument& doc : *docs) {
      TRVStyle* docStyle = doc.Document ? doc.Document->GetRVStyle() : nullptr;
      // Only sheets that take their templates from this one are derived here, each of them once.
      // Documents laid out with this very sheet are covered by the pass over this document below.
      if (!docStyle || docStyle->MainRVStyle() != style ||
          std::find(derived.begin(), derived.end(), docStyle) != derived.end())
        continue;
      derived.push_back(docStyle);
      // The derivation alters the styles in place, so they are handed to the undo list first.
      Do_RememberStyles(doc.Document, list);
      ApplyChangedStyleTemplatesToParagraphs(newStyleTemplates, doc.Document, list);
      ApplyChangedStyleTemplatesToText(newStyleTemplates, doc.Document, list);
    }
  Do_RememberStyles(this, list);
  ApplyChangedStyleTemplatesToParagraphs(newStyleTemplates, this, list);
  ApplyChangedStyleTemplatesToText(newStyleTemplates, this, list);
  // The new collection is stored last, because both derivation steps look up the old templates in
  // the sheet to find what was changed by hand. Stored earlier, old and new would be the same and
  // those changes could not be told apart.
  Do_ChangeStyleTemplates(newStyleTemplates);
  CallStyleChangeEvents();
  // The editor lays them out with the whole document.
  RefreshStyleSharingDocuments(false);
  return true;
}

// Tells the other documents on this sheet, or on sheets linked to it, that styles changed.
// Reformatting is optional, so a caller about to lay everything out anyway can ask for the events
// alone.
void TRVEditRVData::RefreshStyleSharingDocuments(bool reformat) {
  TRVStyle* style = GetRVStyle();
  TRVExtraDocumentList* docs = GetExtraDocuments();
  if (!style || !docs) return;
  for (const TRVExtraDocument& doc : *docs) {
    auto* viewerData = dynamic_cast<TDaruZadeRVData*>(doc.Document);
    TRVStyle* docStyle = viewerData ? viewerData->GetRVStyle() : nullptr;
    // Skips documents without viewer data or a sheet, this document itself, and those whose sheet
    // is neither this one nor linked to it.
    if (!docStyle || viewerData == this || (docStyle != style && docStyle->MainRVStyle() != style)) continue;
    if (TCustomDaruZade* viewer = viewerData->DaruZade(); viewer && reformat) viewer->Reformat();
    if (auto* editData = dynamic_cast<TRVEditRVData*>(viewerData)) editData->CallStyleChangeEvents();
  }
}

bool TRVEditRVData::ApplyChangedStyleTemplatesToParagraphs(const TRVStyleTemplateCollection& newStyleTemplates,
                                                           TCustomRVData* subDoc, TRVUndoList* list) {
  TRVStyle* style = subDoc->GetRVStyle();
  const TRVStyleTemplateCollection& current = style->StyleTemplates();
  TParaInfos& paras = style->ParaStyles();
  for (int i = 0; i < paras.Count(); ++i) {
    TParaInfo* p = paras.Items(i);
    // Styles bound to no template have nothing to derive and keep their formatting.
    if (p->StyleTemplateId <= 0) continue;
    // Hand-made changes are measured against the old template before the new one is applied over
    // the style; in the other order the old values would already be lost.
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(current.FindItemById(p->StyleTemplateId), *p);
    const TRVStyleTemplate* t = newStyleTemplates.FindItemById(p->StyleTemplateId);
    // The same id may now belong to a text-only template, which cannot shape a paragraph. The link
    // is cut and Normal takes over, as it does when the id is no longer found.
    if (t && t->Kind() == rvstkText) {
      p->StyleTemplateId = -1;
      t = nullptr;
    }
    if (!t) t = newStyleTemplates.NormalStyleTemplate();
    TRVStyleTemplate::ApplyToParaStyle(t, *p);
  }
  TRVIntegerList map;
  // The result tells whether style numbers changed, not whether formatting did: false means no
  // duplicates were merged and the documents' numbers still hold.
  if (!MergeDuplicateStyles(paras, map)) return false;
  // Every document laid out with the sheet (a header or footer may share it) takes the new numbers.
  for (TCustomRVData* doc : DocumentsOnStyleSheet(style)) Do_ChangeAllParas(&map, doc, list, nullptr);
  return true;
}

bool TRVEditRVData::ApplyChangedStyleTemplatesToText(const TRVStyleTemplateCollection& newStyleTemplates,
                                                     TCustomRVData* subDoc, TRVUndoList* list) {
  TRVStyle* style = subDoc->GetRVStyle();
  const TRVStyleTemplateCollection& current = style->StyleTemplates();
  TFontInfos& fonts = style->TextStyles();
  for (int i = 0; i < fonts.Count(); ++i) {
    TFontInfo* f = fonts.Items(i);
    // Either link is enough: text without a template of its own still follows that of its
    // paragraph.
    if (f->StyleTemplateId <= 0 && f->ParaStyleTemplateId <= 0) continue;
    const TRVStyleTemplate* oldT = current.FindItemById(f->StyleTemplateId);
    const TRVStyleTemplate* oldPT = current.FindItemById(f->ParaStyleTemplateId);
    // Both old templates are needed here, and the ids that lead to them may be cleared further
    // down, so this comes first.
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(oldT, *f, oldPT);
    const TRVStyleTemplate* t = newStyleTemplates.FindItemById(f->StyleTemplateId);
    const TRVStyleTemplate* pt = newStyleTemplates.FindItemById(f->ParaStyleTemplateId);
    // Kinds are checked crosswise: a paragraph-only template cannot serve as the text's own, nor a
    // text-only one as its paragraph's. A link that fails is cut.
    if (t && t->Kind() == rvstkPara) {
      f->StyleTemplateId = -1;
      t = nullptr;
    }
    if (pt && pt->Kind() == rvstkText) {
      f->ParaStyleTemplateId = -1;
      pt = nullptr;
    }
    // A text template equal to the paragraph's adds nothing. With both ids 5, the text's own
    // becomes -1 and the look comes through the paragraph's template.
    if (f->StyleTemplateId == f->ParaStyleTemplateId) {
      f->StyleTemplateId = -1;
      t = nullptr;
    }
    // Text whose paragraph template has vanished or changed kind follows Normal, as the paragraph
    // itself does. Its id is stored only if the new collection has a Normal.
    if (oldPT && !pt) {
      pt = newStyleTemplates.NormalStyleTemplate();
      if (pt) f->ParaStyleTemplateId = pt->GetId();
    }
    TRVStyleTemplate::ApplyToTextStyle(t, *f, pt);
  }
  TRVIntegerList map;
  if (!MergeDuplicateStyles(fonts, map)) return false;
  for (TCustomRVData* doc : DocumentsOnStyleSheet(style)) Do_ChangeAllTextStyles(&map, doc, list, nullptr);
  return true;
}

void TRVEditRVData::ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                          TRVIntegerList* oldIndices, int& index) {
  TDaruZadeRVData::ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
  // A map means pure renumbering: with 0, 0, 1 a current style of 2 becomes 1 and still names the
  // same formatting. The field is written directly, not through the setter. Without a map,
  // paragraphs got other styles, so the current one is read again from the caret's paragraph.
  if (paraMapList) {
    if (FCurParaStyleNo >= 0 && FCurParaStyleNo < paraMapList->Count())
      FCurParaStyleNo = (*paraMapList)[FCurParaStyleNo];
    return;
  }
  // The caret's item is asked for only in a formatted document; otherwise the current style stays
  // as it is.
  if (NotFormatted()) return;
  const int itemNo = GetCurItemNo();
  if (itemNo >= 0) SetCurParaStyleNo(GetItemParaSkippingInvisible(itemNo));
}

void TRVEditRVData::ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                     TRVIntegerList* oldIndices, int& index) {
  TDaruZadeRVData::ChangeTextStyles(textMapList, newIndices, oldIndices, index);
  if (textMapList) {
    if (FCurTextStyleNo >= 0 && FCurTextStyleNo < textMapList->Count())
      FCurTextStyleNo = (*textMapList)[FCurTextStyleNo];
    // Protected text entered later falls back to this style: it must name the same formatting.
    if (FPrevTextStyleNo >= 0 && FPrevTextStyleNo < textMapList->Count())
      FPrevTextStyleNo = (*textMapList)[FPrevTextStyleNo];
    return;
  }
  if (NotFormatted()) return;
  const int itemNo = GetCurItemNo();
  if (itemNo < 0) return;
  const TCustomRVItemInfo* item = GetItem(itemNo);
  // An item that is not text has a negative style number, so its associated text style is used. If
  // that is missing too, or is the default marker, style 0 is taken.
  int styleNo = item->StyleNo >= 0 ? item->StyleNo : item->GetAssociatedTextStyleNo();
  if (styleNo < 0 || styleNo == rvsDefStyle) styleNo = 0;
  const TRVStyle* style = GetRVStyle();
  // A style marked rvprDoNotAutoSwitch must not become current merely because the caret stands in
  // it.
  if (style && styleNo < style->TextStyles().Count() &&
      style->TextStyles().GetItem(styleNo)->Protection.Has(rvprDoNotAutoSwitch))
    styleNo = 0;
  SetCurTextStyleNo(styleNo);
}

void TRVEditRVData::MarkOwnStylesInUse(TRVDeleteUnusedStylesData& data) {
  TDaruZadeRVData::MarkOwnStylesInUse(data);
  MarkCurStylesInUse(data);
}

void TRVEditRVData::MarkCurStylesInUse(TRVDeleteUnusedStylesData& data) {
  // The current styles survive a clean-up: the next typed text takes them.
  if (FCurTextStyleNo != -1) {
    // The current number is replaced by the actual one before marking, so the style kept in the
    // sheet is the one this field names afterwards.
    FCurTextStyleNo = GetActualCurStyleNo();
    if (data.TextStyles() && FCurTextStyleNo >= 0 && FCurTextStyleNo < data.UsedTextStyles().Count())
      data.UsedTextStyles()[FCurTextStyleNo] = 1;
  }
  if (FCurParaStyleNo != -1 && data.ParaStyles() && FCurParaStyleNo >= 0 &&
      FCurParaStyleNo < data.UsedParaStyles().Count())
    data.UsedParaStyles()[FCurParaStyleNo] = 1;
}

void TRVEditRVData::AfterDeleteStyles(TRVDeleteUnusedStylesData& data) {
  // The history speaks of style numbers that no longer exist.
  if (TCustomDaruZadeEdit* editor = Editor()) editor->ClearUndo();
  // Each entry of a kept style is one more than the places it moves down: an entry of 1 leaves
  // style 5 at 5, an entry of 3 makes it 3. Numbers outside the list pass unchanged.
  auto renumber = [](int styleNo, const TRVIntegerList& shifts) {
    if (styleNo < 0 || styleNo >= shifts.Count()) return styleNo;
    return styleNo + 1 - shifts[styleNo];
  };
  int curText = FCurTextStyleNo, curPara = FCurParaStyleNo;
  if (data.TextStyles()) {
    const TRVIntegerList& shifts = data.UsedTextStyles();
    if (curText != -1) curText = renumber(curText, shifts);
    // The previous text style is not marked by MarkCurStylesInUse and may have been deleted. An
    // entry below 1 gives no new number, so 0 is taken instead.
    if (FPrevTextStyleNo >= 0 && FPrevTextStyleNo < shifts.Count())
      FPrevTextStyleNo = shifts[FPrevTextStyleNo] < 1 ? 0 : renumber(FPrevTextStyleNo, shifts);
  }
  if (data.ParaStyles() && curPara != -1) curPara = renumber(curPara, data.UsedParaStyles());
  // The setters run only when no cell editor is open; with one open, the numbers are just stored
  // and no change is announced from here.
  if (!GetInplaceEditor()) {
    State |= rvstForceStyleChangeEvent;
    SetCurTextStyleNo(curText);
    // The flag is raised again before the second setter so that it does not matter whether the
    // first one left it set.
    State |= rvstForceStyleChangeEvent;
    SetCurParaStyleNo(curPara);
    State &= ~TRVStates(rvstForceStyleChangeEvent);
  } else {
    FCurTextStyleNo = curText;
    FCurParaStyleNo = curPara;
  }
  TDaruZadeRVData::AfterDeleteStyles(data);
}

// Announces the current styles again although their numbers are the same, because the formatting
// behind them changed. It works on the top-level editor's data, whichever nested editor it was
// called for.
void TRVEditRVData::CallStyleChangeEvents() {
  TCustomDaruZadeEdit* editor = Editor();
  if (!editor) return;
  TCustomDaruZadeEdit* top = editor->GetTopLevelEditor();
  TRVEditRVData& data = top->EditData();
  // The flag is cleared at the end only if it was not set on entry, so an outer caller that raised
  // it does not lose it through this cleanup. The guard does this on an exception as well.
  const bool had = (data.State & rvstForceStyleChangeEvent) != 0;
  const auto restore = RVFinally([&] {
    if (!had) data.State &= ~TRVStates(rvstForceStyleChangeEvent);
  });
  data.State |= rvstForceStyleChangeEvent;
  data.SetCurParaStyleNo(data.FCurParaStyleNo);
  data.State |= rvstForceStyleChangeEvent;
  data.SetCurTextStyleNo(data.FCurTextStyleNo);
}

// ---------------------------------------------------------------------------------------------------------
// Editor

void TCustomDaruZadeEdit::ApplyParaStyleTemplate(int templateNo, bool resetAdditionalFormatting, bool recursive) {
  const TRVStyleTemplate* t = TemplateAt(Style(), templateNo);
  // The arguments are checked before the call is passed to a cell editor. A negative number is
  // accepted even with templates off; ParaTemplateRule then returns style 0.
  if ((!UseStyleTemplates && templateNo >= 0) || TemplateNoInvalid(Style(), templateNo) ||
      (t && t->Kind() == rvstkText)) {
    RVData->Beep();
    return;
  }
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->ApplyParaStyleTemplate(templateNo, resetAdditionalFormatting, recursive);
  if (!BeforeChange(false)) return;
  const bool reset = resetAdditionalFormatting;
  // Only reset is captured; the template number reaches the lambda as the value given to
  // ApplyParaStyle below.
  FCurStyleConversion = [reset](TCustomDaruZadeEdit* sender, int styleNo, int, int templateNo, bool, int& newStyleNo) {
    newStyleNo = ParaTemplateRule(sender, styleNo, templateNo, reset);
  };
  TRVEditRVData& data = EditData();
  data.BeginUndoSequence(rvutPara, true);
  data.ApplyParaStyle(templateNo, reset ? rvscParaStyleTemplateReset : rvscParaStyleTemplateNoReset, recursive, true);
  data.EndUndoSequence();
}

void TCustomDaruZadeEdit::ApplyTextStyleTemplate(int templateNo, bool resetAdditionalFormatting, bool recursive) {
  const TRVStyleTemplate* t = TemplateAt(Style(), templateNo);
  // A paragraph template is refused for text, except the collection's Normal, which
  // TextTemplateRule treats as adding nothing over the paragraph's template.
  if ((!UseStyleTemplates && templateNo >= 0) || TemplateNoInvalid(Style(), templateNo) ||
      (t && t->Kind() == rvstkPara && t != t->Collection()->NormalStyleTemplate())) {
    RVData->Beep();
    return;
  }
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->ApplyTextStyleTemplate(templateNo, resetAdditionalFormatting, recursive);
  if (!BeforeChange(false)) return;
  const bool reset = resetAdditionalFormatting;
  FCurStyleConversion = [reset](TCustomDaruZadeEdit* sender, int styleNo, int paraNo, int templateNo, bool,
                                int& newStyleNo) {
    newStyleNo = TextTemplateRule(sender, styleNo, paraNo, templateNo, reset);
  };
  // Unlike the paragraph version, this opens no undo sequence of its own around the conversion.
  EditData().ApplyStyleConversion_(templateNo, reset ? rvscTextStyleTemplateReset : rvscTextStyleTemplateNoReset,
                                   recursive);
}

void TCustomDaruZadeEdit::ApplyStyleTemplate(int templateNo, bool recursive) {
  if ((!UseStyleTemplates && templateNo >= 0) || TemplateNoInvalid(Style(), templateNo)) {
    RVData->Beep();
    return;
  }
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ApplyStyleTemplate(templateNo, recursive);
  const TRVStyleTemplate* t = TemplateAt(Style(), templateNo);
  TRVEditRVData& data = EditData();
  const bool selection = data.SelectionExists(true, false);
  // A paragraph template not named Normal goes to paragraphs, a text template to text. The rest,
  // meaning Normal, no template or one for both, depend on the selection: none, several paragraphs
  // or a whole one means paragraphs. Normal applied to one selected word therefore changes only
  // that text.
  const bool paraMode = (t && t->Kind() == rvstkPara && t->Name() != kNormalName) ||
                        (!(t && t->Kind() == rvstkText) &&
                         (!selection || data.IsMultiParagraphSelection() || data.IsWholeParagraphSelection()));
  if (!BeforeChange(false)) return;
  data.BeginUndoSequence(paraMode ? rvutPara : rvutStyleNo, true);
  // Group mode inside one sequence lets the paragraph and the text pass below be undone together.
  // The guard ends them in reverse order, also when a pass throws.
  data.SetUndoGroupMode(true);
  const auto endGroup = RVFinally([&] {
    data.SetUndoGroupMode(false);
    data.EndUndoSequence();
  });
  if (paraMode) {
    FCurStyleConversion = [](TCustomDaruZadeEdit* sender, int styleNo, int, int no, bool, int& newStyleNo) {
      newStyleNo = ParaTemplateRule(sender, styleNo, no, true);
    };
    data.ApplyParaStyle(templateNo, rvscParaStyleTemplateReset, recursive, true);
  }
  // Removing a template from a selection needs both passes: the paragraphs are cleared first, then
  // the text in them. In the other cases one pass is enough.
  if (!paraMode || (templateNo < 0 && selection)) {
    // Normal on part of a paragraph is passed as -1, so the text's format is cleared instead of
    // getting a template of its own.
    const int textNo = t && t->Name() == kNormalName ? -1 : templateNo;
    // The conversion is replaced between the passes, since ParaTemplateRule would return paragraph
    // style numbers for text.
    FCurStyleConversion = [](TCustomDaruZadeEdit* sender, int styleNo, int paraNo, int no, bool, int& newStyleNo) {
      newStyleNo = TextTemplateRule(sender, styleNo, paraNo, no, true);
    };
    data.ApplyStyleConversion_(textNo, rvscTextStyleTemplateReset, recursive);
  }
}

void TCustomDaruZadeEdit::ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates) {
  // Another active editor takes over the change if it has a sheet of its own. If it shares this
  // sheet, the call is refused with a beep.
  TCustomDaruZadeEdit* owner = SRVGetActiveEditor(true);
  if (owner && owner != this) {
    if (owner->Style() == Style())
      RVData->Beep();
    else
      owner->ChangeStyleTemplates(newStyleTemplates);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  data.BeginUndoSequence(rvutPara, true);
  const bool changed = data.ChangeStyleTemplates(newStyleTemplates);
  // The sequence is closed before the result is looked at, so a refusal does not leave it open.
  data.EndUndoSequence();
  if (!changed) return;
  // Reached only when the templates were replaced; a refusal reports no change and causes no new
  // layout.
  Change();
  // The documents sharing the templates were restyled too; the caret and the selection stay where they are.
  ReformatAll();
}

}  // namespace tavrino::rv
