// The document as WordprocessingML: the main document part, the header and footer parts, and the block
// content of notes and cells.
#include <QIODevice>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// These prefixes are declared on each root element. The markup written below uses "w:" names and
// "r:id", and a part that used a prefix without declaring it would not be valid namespaced XML.
const QList<QByteArray> kPartPrefixes = {"o", "r", "m", "v", "wp", "w10", "w", "wne"};

// The name comes back without its "w:" prefix, which SaveOOXMLDocumentToStream adds both when it
// opens the root and when it closes it. Parts that are neither header nor footer fall to
// "document".
QByteArray RootName(TRVDocXPart part) {
  switch (part) {
    case rvdocxpHeader:
    case rvdocxpHeader1:
    case rvdocxpHeaderEven: return "hdr";
    case rvdocxpFooter:
    case rvdocxpFooter1:
    case rvdocxpFooterEven: return "ftr";
    default: return "document";
  }
}

// Letters and digits stay; everything else becomes "_".
QString BookmarkName(const QString& name) {
  // The length is kept, since characters are replaced one for one: "chap 1.2" becomes "chap_1_2".
  QString s = name;
  for (QChar& c : s)
    if (!c.isLetterOrNumber()) c = u'_';
  return s;
}

// The state of one call: the open paragraph, the open hyperlink, the marker of the first paragraph.
class TDocXBodyWriter {
 public:
  // The data, the stream and the saving state are held by reference and must outlive the writer.
  // The style sheet may be null, and the property builders check for that.
  TDocXBodyWriter(TCustomRVData& data, QIODevice& stream, const QString& path, bool hiddenParent,
                  TRVDocXSavingData& savingData)
      : FData(data), FStream(stream), FPath(path), FHiddenParent(hiddenParent), FSaving(savingData) {
    FStyle = data.GetRVStyle();
  }
  void Write(int first, int firstOffs, int last, int lastOffs, int* progress);
  void CloseParagraph();

 private:
  void W(const QByteArray& s) { FStream.write(s); }
  QByteArray ParaProperties(int p, int itemNo);
  QByteArray RunProperties(int s, int itemNo);
  void UpdateHyperlink(int itemNo);
  void CloseHyperlink();
  void ItemContent(int itemNo, TCustomRVItemInfo* item, const QString* text);
  void TextElement(const QByteArray& encoded);
  // Code options empty, or exactly one of the DOCX ones.
  bool SavedInDocX(int styleNo) const {
    return FData.IsTextStyleSavedIn(styleNo, rvteoDocXCode) || FData.IsTextStyleSavedIn(styleNo, rvteoDocXInRunCode);
  }

  TCustomRVData& FData;
  QIODevice& FStream;
  QString FPath;
  bool FHiddenParent;
  TRVDocXSavingData& FSaving;
  TRVStyle* FStyle = nullptr;
  // Paragraph style of the open w:p, or -1 when none is open; CloseParagraph looks only at the
  // sign.
  int FOpenPara = -1;
  // The target of the open w:hyperlink. No element is open when location and bookmark are both
  // empty, and extras alone do not open one.
  QString FLinkLocation, FLinkBookmark, FLinkExtras;
  // List marker of the paragraph the range starts in, or -1. ParaProperties uses it once and
  // resets it.
  int FFirstMarkerItem = -1;
};

// Takes text that is already encoded. Without xml:space="preserve" a reader may drop spaces at
// either end, which would join the words of neighbouring runs.
void TDocXBodyWriter::TextElement(const QByteArray& encoded) {
  const bool preserve = encoded.startsWith(' ') || encoded.endsWith(' ');
  W("<w:t" + QByteArray(preserve ? " xml:space=\"preserve\"" : "") + ">" + encoded + "</w:t>");
}

// The end tag depends on the same two strings that made UpdateHyperlink write the start tag, so
// tags stay paired. Clearing them makes the next linked item open an element of its own, even for
// the same target.
void TDocXBodyWriter::CloseHyperlink() {
  if (!FLinkLocation.isEmpty() || !FLinkBookmark.isEmpty()) W("</w:hyperlink>");
  FLinkLocation.clear();
  FLinkBookmark.clear();
  FLinkExtras.clear();
}

// A hyperlink is nested in its paragraph, so it has to end first. With no paragraph open the call
// does nothing, which lets callers use it before any block content.
void TDocXBodyWriter::CloseParagraph() {
  if (FOpenPara < 0) return;
  CloseHyperlink();
  W("</w:p>");
  FOpenPara = -1;
}

// Builds the w:pPr element for the paragraph that item itemNo opens. The style's own properties
// come first, then the list numbering, the application's extra code and the hidden paragraph mark.
QByteArray TDocXBodyWriter::ParaProperties(int p, int itemNo) {
  QByteArray s;
  if (!FStyle) return s;
  TParaInfos& paras = FStyle->ParaStyles();
  // An unknown paragraph style falls back to style 0, so the style sheet must hold at least one.
  if (p < 0 || p >= paras.Count()) p = 0;
  TParaInfo& para = *paras.Items(p);
  const TRVTabInfos* parentTabs = nullptr;
  if (FData.UseStyleTemplates()) {
    const TRVStyleTemplateCollection& templates = FStyle->StyleTemplates();
    const TRVStyleTemplate* t = templates.FindItemById(para.StyleTemplateId);
    // The normal template is not named, because a paragraph without w:pStyle takes the default
    // paragraph style.
    if (t && t != templates.NormalStyleTemplate())
      s += "<w:pStyle w:val=\"" + QByteArray::number(t->Index()) + "\"/>";
    // The set of modified properties is worked out anew in both branches, since GetOOXMLStr below
    // is given that set. It is stored in the shared style itself, not in a copy.
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, para);
    parentTabs = TRVStyleTemplate::GetTabs(t);
  } else {
    para.ModifiedProperties = para.CalculateModifiedProperties2(AllParagraphProperties);
  }
  // This is a copy, so the indents excluded for a list paragraph stay in the style's own set for
  // other paragraphs.
  TRVParaInfoProperties props = para.ModifiedProperties;
  TRVStyleLength minTab = 0;
  // When a range starts at text item 1 of a paragraph whose marker is item 0, Write has stored 0,
  // and the numbering comes from there although itemNo is 1. The reset makes later paragraphs look
  // at their own first item.
  const int markerItem = FFirstMarkerItem >= 0 ? FFirstMarkerItem : itemNo;
  FFirstMarkerItem = -1;
  const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(FData.GetItem(markerItem));
  const TRVListLevel* level = marker ? marker->GetLevelInfo(FStyle) : nullptr;
  // Indents of the style are left out for a list paragraph, so that they do not override those of
  // the list level. With a first indent of 10 and a left indent of 30, minTab becomes 40.
  if (marker) {
    props.Exclude(rvpiFirstIndent);
    props.Exclude(rvpiLeftIndent);
    if (level) minTab = level->FirstIndent + level->LeftIndent;
  }
  s += para.GetOOXMLStr(FStyle, minTab, parentTabs, props);
  if (marker && marker->ListNo >= 0 && marker->ListNo < FSaving.ListOverrideOffsetsList2.Count()) {
    int instance;
    // A marker that restarts its list uses the instance recorded for it. With none recorded it
    // takes the next number: a counter of 7 becomes 8, and 8 is used. Other markers share the
    // list's entry in the second table. Both tables are indexed by ListNo, so the first must be at
    // least as long as the second, the only one checked.
    if (DocXMarkerRestartsNumbering(*marker, FStyle)) {
      const auto written = FSaving.RestartInstances.find(marker);
      instance = written != FSaving.RestartInstances.end() ? written->second
                                                            : ++FSaving.ListOverrideOffsetsList1[marker->ListNo];
    } else
      instance = FSaving.ListOverrideOffsetsList2[marker->ListNo];
    // Levels in w:ilvl count from 0, so a negative marker level is written as 0.
    s += "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(std::max(marker->Level, 0)) + "\"/><w:numId w:val=\"" +
         QByteArray::number(instance) + "\"/></w:numPr>";
  }
  s += FData.GetExtraDocXCode(rv_docxs_ParaStyle, &para, p, -1);
  // Run properties inside w:pPr format the paragraph mark, so this hides the mark and not the
  // text.
  if (FHiddenParent || FData.IsHiddenParaEnd(itemNo)) s += "<w:rPr><w:vanish/></w:rPr>";
  return s.isEmpty() ? s : "<w:pPr>" + s + "</w:pPr>";
}

// Builds w:rPr for text style n. A number outside the style sheet, such as -1 for an item without
// a text style, gives no font properties, but the item can still be hidden.
QByteArray TDocXBodyWriter::RunProperties(int n, int itemNo) {
  QByteArray s;
  if (FStyle && n >= 0 && n < FStyle->TextStyles().Count()) {
    TFontInfo& font = *FStyle->TextStyles().Items(n);
    if (FData.UseStyleTemplates()) {
      const TRVStyleTemplateCollection& templates = FStyle->StyleTemplates();
      const TRVStyleTemplate* t = templates.FindItemById(font.StyleTemplateId);
      // Paragraph styles use the bare template index and character styles put "c" before it, so
      // template 3 can be named as "3" and as "c3" without a clash.
      if (t) s += "<w:rStyle w:val=\"c" + QByteArray::number(t->Index()) + "\"/>";
      TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, font, templates.FindItemById(font.ParaStyleTemplateId));
    } else {
      font.ModifiedProperties = font.CalculateModifiedProperties2(AllTextStyleProperties);
    }
    s += font.GetOOXMLStr(FStyle, font.ModifiedProperties);
    s += FData.GetExtraDocXCode(rv_docxs_TextStyle, &font, n, -1);
  }
  // The font's own properties may already hold w:vanish, and the element may appear only once in
  // w:rPr.
  if ((FHiddenParent || FData.IsHiddenItem(itemNo)) && !s.contains("<w:vanish/>")) s += "<w:vanish/>";
  return s.isEmpty() ? s : "<w:rPr>" + s + "</w:rPr>";
}

// Neighbouring items with the same target share one w:hyperlink; a change of location, bookmark or
// extras closes it and opens another. An item without a link compares as three empty strings,
// which ends the link before it.
void TDocXBodyWriter::UpdateHyperlink(int itemNo) {
  TCustomRVItemInfo* item = FData.GetItem(itemNo);
  QString location, bookmark, extras;
  if (item->GetBoolValueEx(rvbpJump, FStyle)) {
    QString target;
    FData.WriteHyperlink(item->JumpID + FData.FFirstJumpNo, &FData, itemNo, rvsfDocX, target, extras);
    // "#top" is a place in this document: the bookmark is "top", the location stays empty and no
    // relation is made.
    if (target.startsWith(u'#')) {
      bookmark = target.mid(1);
    } else {
      location = target;
      SplitURLAnchor(location, bookmark);
    }
    if (location.size() >= 2 && location[1] == u':') location.prepend(QStringLiteral("file:///"));
  }
  if (location == FLinkLocation && bookmark == FLinkBookmark && extras == FLinkExtras) return;
  CloseHyperlink();
  if (location.isEmpty() && bookmark.isEmpty()) return;
  QByteArray s = "<w:hyperlink";
  if (!location.isEmpty()) {
    QStringList& links = FSaving.CurCatalog().Hyperlinks();
    // The relation id is the target's position in the current part's list, counted from 1: the
    // first link is "hrId1". Entries must therefore keep their order. A target opened twice is
    // listed twice.
    links << location;
    s += " r:id=\"hrId" + QByteArray::number(links.size()) + "\"";
  }
  if (!extras.isEmpty()) s += " " + extras.toUtf8();
  if (!bookmark.isEmpty()) s += " w:anchor=\"" + EncodeOOXMLAttr(bookmark) + "\"";
  W(s + ">");
  FLinkLocation = location;
  FLinkBookmark = bookmark;
  FLinkExtras = extras;
}

// The application is asked first, and what it supplies replaces the content whole and unencoded.
// Otherwise text is encoded here, and a null text means the item writes itself.
void TDocXBodyWriter::ItemContent(int itemNo, TCustomRVItemInfo* item, const QString* text) {
  TRVRawByteString supplied;
  if (FData.SaveItemToFile(FPath, &FData, itemNo, rvsfDocX, true, supplied)) {
    // Unicode answers come as raw UTF-16.
    W(RawUnicodeToString(supplied).toUtf8());
    return;
  }
  if (text) {
    TextElement(EncodeOOXMLText(*text));
    return;
  }
  item->SaveOOXML(FStream, &FData, itemNo, FSaving, FHiddenParent);
}

// Writes items first to last. Text offsets count from 1 and lastOffs is the offset after the last
// character taken; for other items 0 is before the item and 1 after it.
void TDocXBodyWriter::Write(int first, int firstOffs, int last, int lastOffs, int* progress) {
  FFirstMarkerItem = FData.GetFirstParaItem(first);
  if (FData.GetItem(FFirstMarkerItem)->StyleNo != rvsListMarker) FFirstMarkerItem = -1;
  for (int i = first; i <= last; ++i) {
    // The marker numbers the paragraph the range starts in, never a later one (the range may begin at that
    // paragraph's very end and write nothing of it).
    if (i > first && FData.IsParaStart(i)) FFirstMarkerItem = -1;
    TCustomRVItemInfo* item = FData.GetItem(i);
    const bool isText = item->StyleNo >= 0;
    const int itemLength = isText ? FData.ItemLength(i) : 1;
    // Items at the ends of a longer range are skipped when nothing of them is chosen. For the text
    // "abc" that is a start offset of 4, or an end offset of 1. Empty text is kept, since its
    // paragraph still counts.
    if (i == first && first != last) {
      if ((!isText && firstOffs >= 1) || (isText && itemLength > 0 && firstOffs > itemLength)) continue;
    }
    if (i == last && first != last) {
      if ((!isText && lastOffs <= 0) || (isText && itemLength > 0 && lastOffs <= 1)) continue;
    }
    // The page break gets a paragraph of its own, so it also works before an item that cannot
    // stand in a run.
    if (item->PageBreakBefore() && FData.IsParaStart(i)) {
      CloseParagraph();
      W("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
    }
    // Such an item writes block content, which may not be nested in w:p, so the open paragraph
    // ends first.
    if (!item->GetBoolValue(rvbpDocXInRun)) {
      CloseParagraph();
      item->SaveOOXML(FStream, &FData, i, FSaving, FHiddenParent);
    } else {
      // A new w:p is also needed when the range starts inside a paragraph, and when a block item
      // has just closed the one before.
      if (i == first || FData.IsParaStart(i) || FOpenPara < 0) {
        CloseParagraph();
        W("<w:p>");
        FOpenPara = item->ParaNo;
        W(ParaProperties(item->ParaNo, i));
      }
      // This has to follow ParaProperties, because w:pPr must be the first child of w:p.
      UpdateHyperlink(i);
      if (item->BR()) W("<w:r><w:br/></w:r>");
      if (item->Checkpoint) W(FData.GetOOXMLCheckpointStr(item->Checkpoint, FSaving));
      if (isText) {
        const int styleNo = FData.GetActualStyle(item);
        const bool saved = SavedInDocX(styleNo);
        QString text;
        // Part of a text is taken by offsets: for "Hello" with firstOffs 2 and lastOffs 4, from is
        // 2, to is 4 and two characters, "el", are copied.
        const int from = i == first ? firstOffs : 1;
        const int to = i == last ? lastOffs : itemLength + 1;
        if (from <= 1 && to > itemLength)
          text = FData.GetItemTextW(i);
        else
          text = FData.GetItemTextExW(i, ItemTextCopy(item->ItemText, std::max(from, 1), to - std::max(from, 1),
                                                      item->ItemOptions));
        const TRVTextOptions options =
            FStyle && styleNo >= 0 ? FStyle->TextStyles().GetItem(styleNo)->Options : TRVTextOptions{};
        // Code is the application's to replace first, as in RTF and HTML.
        auto code = [&] {
          TRVRawByteString supplied;
          return FData.SaveItemToFile(FPath, &FData, i, rvsfDocX, true, supplied) ? RawUnicodeToString(supplied).toUtf8()
                                                                                 : text.toUtf8();
        };
        // Text in a DOCX code style goes out as markup directly in the paragraph, and in-run code
        // goes inside w:r. Other text is encoded by ItemContent.
        if (saved && options.Has(rvteoDocXCode)) {
          W(code());
        } else if (saved) {
          W("<w:r>" + RunProperties(styleNo, i));
          if (options.Has(rvteoDocXInRunCode))
            W(code());
          else
            ItemContent(i, item, &text);
          W("</w:r>");
        } else {
          // The style is not meant for DOCX, so the text is left out, yet the application may
          // still supply content, which goes into a plain run.
          W("<w:r>");
          TRVRawByteString supplied;
          if (FData.SaveItemToFile(FPath, &FData, i, rvsfDocX, true, supplied))
            W(RawUnicodeToString(supplied).toUtf8());
          W("</w:r>");
        }
      } else {
        const int assoc = item->GetAssociatedTextStyleNo();
        const bool needsStyle = item->StyleNo == rvsListMarker || assoc >= 0;
        const int styleNo = assoc >= 0 ? FData.GetActualStyleEx(assoc, item->ParaNo) : -1;
        // A non-text item is dropped only when it has a valid text style that is not saved in
        // DOCX; without a style it is written with no font properties.
        if (!needsStyle || styleNo < 0 || SavedInDocX(styleNo)) {
          item->SaveOOXMLBeforeRun(FStream, &FData, i, FSaving);
          W("<w:r>" + RunProperties(styleNo, i));
          ItemContent(i, item, nullptr);
          W("</w:r>");
          item->SaveOOXMLAfterRun(FStream, &FData, i, FSaving);
        }
      }
    }
    // Progress counts from 1: in a range of items 4 to 8, item 4 reports 1 of 5. Skipped items
    // report nothing.
    if (progress) FData.SaveProgressRun(*progress, i - first + 1, last - first + 1, rvloDocXWrite);
  }
  // A bookmark after the last item (a file read with a bookmark at its very end) belongs to a range that
  // reaches the document's end, as in RTF and RVF; dropped here it would be lost for good.
  if (FData.NotAddedCP && last == FData.ItemCount() - 1 && lastOffs >= FData.GetOffsAfterItem(last))
    W(FData.GetOOXMLCheckpointStr(FData.NotAddedCP, FSaving));
  // The paragraph is closed only now, so a bookmark written just above still lands inside it when
  // one is open.
  CloseParagraph();
}

}  // namespace

// A level without numbering has nothing to restart, so its reset flag is ignored, as it is for a
// marker with no list or no level.
bool DocXMarkerRestartsNumbering(const TRVMarkerItemInfo& marker, const TRVStyle* style) {
  if (!marker.Reset || marker.ListNo < 0 || marker.Level < 0) return false;
  const TRVListLevel* level = marker.GetLevelInfo(style);
  return level && level->HasNumbering();
}

QByteArray TCustomRVData::GetOOXMLCheckpointStr(const TRVCPInfo* cp, TRVDocXSavingData& savingData) {
  if (!cp || cp->Name.isEmpty()) return {};
  // The counter lives in the shared saving state, so ids stay unique across all content written
  // with it. Start and end carry the same id and stand together, marking a point.
  const QByteArray id = QByteArray::number(savingData.BookmarkIndex++);
  return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + EncodeOOXMLText(BookmarkName(cp->Name)) +
         "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
}

// A root call writes a whole part: the XML declaration, the root element, the content and its
// closing tags. Any other call writes only block content into a stream the caller has opened.
void TCustomRVData::SaveOOXMLDocumentToStream(QIODevice& stream, const QString& path, bool selectionOnly,
                                              bool rootDocument, bool inCell, bool hiddenParent, TColor color,
                                              const TRVBackground*, TRVDocXSavingData& savingData) {
  const QByteArray root = RootName(savingData.CurPart);
  if (rootDocument) {
    stream.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:" + root + " " +
                 MakeOOXMLNamespaces(kPartPrefixes) + ">");
    if (savingData.CurPart == rvdocxpMain && color != clNone && color != clWindow)
      stream.write("<w:background w:color=\"" + ColorToOOXMLHex(ColorToRGB(color)) + "\"/>");
    // Header and footer roots hold the paragraphs themselves: a body inside them makes readers drop the text.
    if (savingData.CurPart == rvdocxpMain) stream.write("<w:body>");
  }
  int first = 0, firstOffs = 0, last = -1, lastOffs = 0;
  // A selection inside an item's sub-document (a cell being edited) is that document's to write, as in RTF.
  TCustomRVData* chosen = ChosenForSelection(*this, selectionOnly);
  if (chosen)
    chosen->SaveOOXMLDocumentToStream(stream, path, true, false, false, hiddenParent, color, nullptr, savingData);
  else
    GetSaveScopeBounds(SaveScopeOf(*this, selectionOnly), first, firstOffs, last, lastOffs);
  // With no valid range, as in an empty document, the content is skipped but the root is still
  // closed below.
  if (!chosen && first >= 0 && last >= first && last < ItemCount() &&
      !SelectionInsideItem(*this, selectionOnly, first, last)) {
    int progress = 0;
    int* progressPtr = nullptr;
    // Progress is reported only by the root call of the main part, so nested documents do not
    // start a count of their own.
    if (rootDocument && savingData.CurPart == rvdocxpMain) {
      savingData.CallProgress = SaveProgressInit(progress, last - first, rvloDocXWrite);
      if (savingData.CallProgress) progressPtr = &progress;
    }
    TDocXBodyWriter body(*this, stream, path, hiddenParent, savingData);
    body.Write(first, firstOffs, last, lastOffs, progressPtr);
    // A table cell must end with a paragraph, so one is added after a last item written as a
    // block. Under a hidden parent its mark is hidden too.
    if (inCell && !GetItem(ItemCount() - 1)->GetBoolValue(rvbpDocXInRun))
      stream.write(hiddenParent ? "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>" : "<w:p/>");
  }
  if (!rootDocument) return;
  // Section properties must be the last child of w:body, and the element is left out when nothing
  // would go into it.
  if (savingData.CurPart == rvdocxpMain) {
    const QByteArray extra = GetExtraDocXCode(rv_docxs_SectProps, nullptr, -1, -1);
    const TRVDocParameters* params = (GetRTFOptions() & rvrtfSaveDocParameters) ? GetDocParameters(false) : nullptr;
    if (params || !savingData.SectProps.isEmpty() || !extra.isEmpty()) {
      stream.write("<w:sectPr>" + savingData.SectProps);
      if (params) params->SaveOOXMLSectionProperties(stream);
      stream.write(extra + "</w:sectPr>");
    }
  }
  stream.write((savingData.CurPart == rvdocxpMain ? "</w:body></w:" : "</w:") + root + ">");
}

}  // namespace tavrino::rv
