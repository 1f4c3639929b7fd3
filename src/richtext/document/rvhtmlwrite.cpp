/*
 * Writes a rich-text document as an HTML page, either with presentational tags and attributes or
 * with CSS. Each public method builds a writer over the document, and WriteHTML runs its head,
 * body and end as the first-only, middle-only and last-only options select. A body is one pass
 * over the items that closes and opens paragraphs, headings and list levels, then writes each
 * item's content through shared routines. Footnotes and endnotes go through the same public
 * methods as middle parts, sharing the image list, the image number and the page's anchor counter.
 * The two file-level pointers hold that anchor state while the outermost writer runs.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <vector>

#include "richtext/base/rvbitmap.h"
#include "platform/base/safefile.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray Num(int v) { return QByteArray::number(v); }

// The charset name for a code page, such as "Windows-1251" for 1251. A code page outside both the
// listed ones and 1250 to 1258 gives an empty array, and the callers then leave the charset out of
// the page.
QByteArray CodePageCharsetName(TRVCodePage codePage) {
  switch (codePage == CP_ACP ? kAnsiCodePage : codePage) {
    case 936: return "GBK";
    case 950: return "big5";
    case 932: return "shift_jis";
    case 949: return "EUC-KR";
    case 874: return "Windows-874";
    default: break;
  }
  return codePage >= 1250 && codePage <= 1258 ? "Windows-" + Num(codePage) : QByteArray();
}

// Font names are compared without regard to case, so "symbol" and "Symbol" select the same
// conversion.
bool SameFont(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The anchor counter and anchor-name prefix of the page being written; the documents written into it (cells,
// notes) run while the page's own writer runs, and their anchors go on in the page's series. The model is
// used on one thread only.
int* PageCheckpoints = nullptr;
// Points into the outermost writer itself, so it is valid only while that writer's WriteHTML runs,
// which clears it on the way out.
const QString* PageCPPrefix = nullptr;

// What the classic and the CSS body writers share: the document, the options, the output and the state of
// one call.
class THTMLWriter {
 public:
  // Both public stream methods return before building a writer when the document has no style, so
  // the writers use St without testing it in most places.
  THTMLWriter(TCustomRVData& data, QIODevice& stream, TRVSaveOptions options, bool css)
      : D(data), S(stream), St(data.GetRVStyle()), O(options), CSS(css) {}

  TCustomRVData& D;
  QIODevice& S;
  TRVStyle* St;
  TRVSaveOptions O;
  bool CSS;
  // A generated anchor name is CPPrefix followed by the page counter. The CSS entry point replaces
  // the default with the caller's prefix, or with that of the page around it.
  QString Path, ImagesPrefix, CPPrefix = QStringLiteral("DaruZadeCheckpoint");
  // The address of the caller's counter, so that file numbers taken by pictures, notes and the
  // background all come from one series.
  int* ImgSaveNo = nullptr;
  TColor Color = clNone;
  // Set by the CSS writer only: the background behind the paragraph being written, on which its
  // images are drawn. Where it is null, ItemContent uses the page colour.
  TColor* CurrentFileColor = nullptr;
  // Valid only during Body: WriteHTML sets it just before and clears it just after. ItemContent
  // and MarkerImage dereference it without a test.
  TRVHTMLBulletList* Bullets = nullptr;
  // Null in classic output, and also with inline or external CSS unless the caller passes a list.
  TRVHTMLListCSSList* ListBullets = nullptr;
  // Counts the generated anchor names over the whole page: the cells and notes written into it share it.
  int* Checkpoints = nullptr;
  // Null when nobody is to be told, as for a document written with the image list of another one.
  int* Progress = nullptr;
  int LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  const TRVBackground* Background = nullptr;

  // Stores the addresses of imgSaveNo and background, not copies, so both must outlive the writer.
  // Call it before WriteHTML, because the background and the images use ImgSaveNo.
  void SetPage(const QString& path, const QString& imagesPrefix, int& imgSaveNo, TColor color, int leftMargin,
               int topMargin, int rightMargin, int bottomMargin, const TRVBackground* background) {
    Path = path;
    ImagesPrefix = imagesPrefix;
    ImgSaveNo = &imgSaveNo;
    Color = color;
    LeftMargin = leftMargin;
    TopMargin = topMargin;
    RightMargin = rightMargin;
    BottomMargin = bottomMargin;
    Background = background;
  }
  void W(const QByteArray& s) { S.write(s); }
  // Text of the page in its encoding.
  QByteArray T(const QString& s) const { return UnicodeToHTMLTextRef(s, O, CodePage()); }
  // Text for an attribute value or an element's content: escaped, then encoded.
  QByteArray E(const QString& s) const { return T(EscapeHTMLTextW(s)); }
  // The code page of the whole page's text. Eight-bit items are stored in the code page of their
  // own style, which TextContent asks for separately.
  TRVCodePage CodePage() const { return St ? St->DefCodePage : 0; }
  // Needs at least one text style in the collection; Charset tests the count before it calls this.
  const TFontInfo& Style0() const { return *St->TextStyles().GetItem(0); }
  // Null for a paragraph number outside the collection, so a caller must test the result before
  // reading alignment, colours or level.
  const TParaInfo* Para(int paraNo) const {
    return St && paraNo >= 0 && paraNo < St->ParaStyles().Count() ? St->ParaStyles().Items(paraNo) : nullptr;
  }
  // The outline level when it makes the paragraph a heading, else 0. The body writers use the
  // result both as a flag and as the digit of the h1 to h6 tag.
  int HeadingOf(int paraNo) const {
    const TParaInfo* p = Para(paraNo);
    return p && p->IsHeading(6) ? p->OutlineLevel : 0;
  }
  // The charset the page declares. Text style 0's charset names it; where that charset has no name (the
  // default one) the code page the text is written in does, so that a reader still decodes it.
  QByteArray Charset() const {
    // UTF-8 is decided first, because T then encodes as UTF-8 whatever the charset of text style 0
    // says.
    if (O.Has(rvsoUTF8)) return "UTF-8";
    QByteArray name = St->TextStyles().Count() > 0 ? CharsetToHTMLCharsetName(Style0().Charset) : QByteArray();
    if (name.isEmpty()) name = CodePageCharsetName(CodePage());
    return name;
  }
  // The application's code around a paragraph. The closing call must name the item that opened the
  // paragraph, which is why the body writers remember it in paraItem.
  QByteArray ParaCode(int itemNo, bool start) {
    return D.GetParaHTMLCode2(&D, itemNo, start, CSS, O, St);
  }

  // The background picture's file, written once per call; empty when there is none.
  QString BackgroundLocation();
  void XMLDeclaration();
  void ContentTypeMeta();
  void Anchor(const TRVCPInfo* cp, bool lineEnds);
  // The footnotes, then the endnotes, of a root document after its text, each under its anchor.
  void Notes();
  // The opening tag of an item's hyperlink ("" when it has none); attributes go inside the tag.
  QByteArray HyperlinkTag(int itemNo, const QByteArray& attributes);
  // The item's content where SaveItemToFile or the item itself supplies it; False when neither did.
  void ItemContent(int itemNo);
  // The text of a text item.
  void TextContent(int itemNo, int styleNo);
  void WriteNonText(int itemNo, const QByteArray& link);
  bool TextStyleSaved(int itemNo, int& styleNo) const;

 private:
  // A flag of its own rather than a test for an empty location, since an empty location is also a
  // valid answer and would otherwise save the picture again.
  bool FBackgroundDone = false;
  QString FBackgroundLocation;
};

// Saves the picture at the first call and returns the remembered location afterwards. The location
// is non-empty only when Background is set, so callers that get one may read Background->Style.
QString THTMLWriter::BackgroundLocation() {
  if (!FBackgroundDone) {
    FBackgroundDone = true;
    const TGraphic* picture = Background ? Background->Bitmap() : nullptr;
    if (Background && Background->Style != bsNoBitmap && picture && !picture->Empty())
      FBackgroundLocation = D.SaveBackgroundToHTML(*picture, Color, Path, ImagesPrefix, *ImgSaveNo, O);
  }
  return FBackgroundLocation;
}

// Must be the first output of the page, as XML allows nothing before its declaration. With no
// known charset the encoding is left out rather than written empty.
void THTMLWriter::XMLDeclaration() {
  if (!O.Has(rvsoXHTML)) return;
  const QByteArray charset = Charset();
  W("<?xml version=\"1.0\"" + (charset.isEmpty() ? QByteArray() : " encoding=\"" + charset + '"') + "?>\r\n");
}

void THTMLWriter::ContentTypeMeta() {
  const QByteArray charset = Charset();
  if (!charset.isEmpty())
    W("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + '"' + XHTMLEmptyTagEnd(O) +
      ">\r\n");
}

// Uses the checkpoint's own name when the option allows it and there is one, else a generated
// name. With lineEnds the anchor stands on a line of its own, as the classic body asks for
// checkpoints at items.
void THTMLWriter::Anchor(const TRVCPInfo* cp, bool lineEnds) {
  QString name = O.Has(rvsoUseCheckpointsNames) && cp && !cp->Name.isEmpty()
                     ? cp->Name
                     : CPPrefix + QString::number(*Checkpoints);
  // The counter advances for a named checkpoint too, so a number tells the anchor's position on
  // the page: with the second of three named "intro", the others end in 0 and 2.
  ++*Checkpoints;
  // XHTML 1.1 has no name attribute on anchors: the anchor is found by its id there.
  const QByteArray attribute = O.Has(rvsoXHTML) && CSS ? "id" : "name";
  if (lineEnds) W("\r\n");
  W("<a " + attribute + "=\"" + E(name) + "\"></a>");
  if (lineEnds) W("\r\n");
}

// Runs at the end of Body, while Bullets is still set. A cell or note document is not its own
// absolute root and returns at once, so notes are written once, after the root's text.
void THTMLWriter::Notes() {
  if (&D != D.GetAbsoluteRootData()) return;
  // XHTML 1.1 and HTML 4.01 Strict know neither the rule's presentation attributes nor inline elements
  // directly in the body: the rule is drawn by CSS and each note is a block that carries its anchor.
  const bool strict = CSS && (O.Has(rvsoXHTML) || O.Has(rvsoMarkersAsText));
  // Each kind that has notes gets its own rule above them; a kind without notes writes nothing at
  // all.
  for (const int kind : {rvsFootnote, rvsEndnote}) {
    const std::vector<TRVSeqItemInfo*> notes = NotesOfKind(D, kind);
    if (notes.empty()) continue;
    if (strict) {
      W("<hr style=\"width: 30%; height: 2px; margin-left: 0; border: none; color: #C0C0C0; "
        "background-color: #C0C0C0\"" + XHTMLEmptyTagEnd(O) + ">\r\n");
    } else {
      const QByteArray noshade = O.Has(rvsoXHTML) ? "noshade=\"noshade\"" : "noshade";
      const QByteArray color =
          CSS || O.Has(rvsoForceNonTextCSS) ? "style= \"color : #C0C0C0\"" : "color=\"#C0C0C0\"";
      W("<hr " + noshade + " " + color + " width=\"30%\" align=\"left\" size=\"2\" " + XHTMLEmptyTagEnd(O) +
        ">\r\n");
    }
    // A note is written into the middle of the running page, so its document must produce a body
    // without head or end, whatever part the outer call was asked for.
    TRVSaveOptions options = O;
    options.Set(rvsoMiddleOnly, true);
    options.Set(rvsoFirstOnly, false);
    options.Set(rvsoLastOnly, false);
    for (TRVSeqItemInfo* note : notes) {
      note->GetIndexInList(D.GetSeqList(false));
      const QByteArray name = E(note->GetHTMLAnchorName());
      if (strict)
        W("<div id=\"" + name + "\">");
      else
        W("<a " + QByteArray(O.Has(rvsoXHTML) && CSS ? "id" : "name") + "=\"" + name + "\"></a>");
      TCustomRVData& text = *note->GetNoteDocument();
      if (CSS) {
        // SaveHTMLToStreamEx resets the colour it is given and changes it per paragraph. A local
        // copy keeps the colour of the outer writer out of that.
        TColor fileColor = Color;
        // Passing the image list does two things: images already written are found again, and
        // WriteHTML starts no separate progress report for the note. The zero margins and null
        // background belong to the head, which a middle part does not write.
        text.SaveHTMLToStreamEx(S, Path, QString(), ImagesPrefix, QString(), QString(), CPPrefix, options, Color,
                                fileColor, *ImgSaveNo, 0, 0, 0, 0, nullptr, Bullets, ListBullets);
      } else {
        // This method takes no anchor prefix or list rules. The note's generated anchors still go
        // on in the page's count, through PageCheckpoints.
        text.SaveHTMLToStream(S, Path, QString(), ImagesPrefix, options, Color, *ImgSaveNo, 0, 0, 0, 0, nullptr,
                              Bullets);
      }
      if (strict) W("</div>\r\n");
    }
  }
}

// The result also tells the caller whether to write a closing tag, so it must be empty exactly
// when no tag is opened. The attributes must begin with a space, because they are joined directly
// to the tag name.
QByteArray THTMLWriter::HyperlinkTag(int itemNo, const QByteArray& attributes) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  if (!item->GetBoolValueEx(rvbpJump, St)) return {};
  QString target, extras;
  // JumpID counts within this document; adding FFirstJumpNo gives the number under which the
  // hyperlink is asked for.
  D.WriteHyperlink(item->JumpID + D.FFirstJumpNo, &D, itemNo, rvsfHTML, target, extras);
  if (target.isEmpty() && extras.isEmpty()) return {};
  QByteArray tag = "<a" + attributes;
  if (!target.isEmpty()) tag += " href=\"" + E(target) + '"';
  // Extras are attribute markup, so they are encoded but not escaped; escaping would damage their
  // quotes. The target is a plain value and is escaped.
  if (!extras.isEmpty()) tag += ' ' + T(extras);
  return tag + '>';
}

// Sets styleNo in every case, also when it returns false. A text item gives its actual style,
// another item the text style associated with it, and an index outside the collection means that
// nothing is written.
bool THTMLWriter::TextStyleSaved(int itemNo, int& styleNo) const {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  styleNo = item->StyleNo >= 0 ? D.GetActualStyle(item) : item->GetAssociatedTextStyleNo();
  return styleNo >= 0 && St && styleNo < St->TextStyles().Count() && D.IsTextStyleSavedIn(styleNo, rvteoHTMLCode);
}

// The application is asked first through SaveItemToFile. Only when it declines does the item write
// itself, with its images drawn on the current paragraph's colour.
void THTMLWriter::ItemContent(int itemNo) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  TRVRawByteString supplied;
  const bool utf8 = O.Has(rvsoUTF8);
  if (D.SaveItemToFile(Path, &D, itemNo, rvsfHTML, utf8, supplied)) {
    // With UTF-8 output the supplied bytes hold 16-bit characters, so the length is halved: 6
    // bytes make 3 characters. Otherwise the bytes go to the page unchanged and must already be in
    // its encoding.
    W(utf8 ? QString(reinterpret_cast<const QChar*>(supplied.constData()), supplied.size() / 2).toUtf8() : supplied);
    return;
  }
  item->SaveToHTML(S, &D, itemNo, item->ItemText, Path, ImagesPrefix, *ImgSaveNo,
                   CurrentFileColor ? *CurrentFileColor : Color, O, CSS, *Bullets, CSS ? ListBullets : nullptr);
}

// Expects a styleNo that TextStyleSaved accepted. A non-text item with an associated text style
// goes on to ItemContent; text is first offered to the application, then converted according to
// how it is stored.
void THTMLWriter::TextContent(int itemNo, int styleNo) {
  TCustomRVItemInfo* item = D.GetItem(itemNo);
  if (item->StyleNo < 0) {
    ItemContent(itemNo);
    return;
  }
  TRVRawByteString supplied;
  const bool utf8 = O.Has(rvsoUTF8);
  if (D.SaveItemToFile(Path, &D, itemNo, rvsfHTML, utf8, supplied)) {
    W(utf8 ? QString(reinterpret_cast<const QChar*>(supplied.constData()), supplied.size() / 2).toUtf8() : supplied);
    return;
  }
  const TRVRawByteString& raw = item->ItemText;
  // An empty line would collapse to no height in a browser, so it needs a break. An empty item
  // that continues a line, or one followed by a line break in the same paragraph, writes nothing.
  if (raw.isEmpty()) {
    // A line break after an empty line ends that line already; only the end of the paragraph needs a break.
    const bool endsPara = itemNo + 1 >= D.ItemCount() || D.IsParaStart(itemNo + 1);
    if (!item->SameAsPrev() && endsPara) W("<br" + XHTMLEmptyTagEnd(O) + '>');
    return;
  }
  const TFontInfo& font = *St->TextStyles().GetItem(styleNo);
  const bool code = font.Options.Has(rvteoHTMLCode);
  // Whether the next item begins with a space. A final space here must then be a hard one, since a
  // browser would merge the two into one.
  const bool hard = D.NextItemFromSpace(itemNo);
  // Text in these two fonts is converted through its font bytes in CSS output only, and not for a
  // style of HTML code, whose text must reach the page raw.
  const bool symbol = CSS && SameFont(font.FontName, "Symbol");
  const bool wingdings = CSS && SameFont(font.FontName, "Wingdings");
  // Unicode items hold 16-bit characters in ItemText and the others hold single bytes, so the two
  // need different escaping and conversion routines.
  if (item->ItemOptions & rvioUnicode) {
    const QString text = RawUnicodeView(raw);
    if ((symbol || wingdings) && !code) {
      const QByteArray bytes = RawUnicodeToFontBytes(raw);
      W(symbol ? SymbolFontTextToHTML(bytes, utf8, hard) : WingdingsTextToHTML(bytes, utf8, hard));
      return;
    }
    W(UnicodeItemTextToHTML(text, O, CodePage(), code, hard));
    return;
  }
  if ((symbol || wingdings) && !code) {
    W(symbol ? SymbolFontTextToHTML(raw, utf8, hard) : WingdingsTextToHTML(raw, utf8, hard));
    return;
  }
  // Escaping runs on the stored bytes. For UTF-8 they are then decoded with the code page of this
  // style, which may differ from that of the page; otherwise they are written as they stand.
  const QByteArray escaped = EscapeHTMLTextA(raw, code, hard);
  W(utf8 ? CodePageToUnicode(D.GetStyleCodePage(styleNo), escaped).toUtf8() : escaped);
}

// The link must come from HyperlinkTag: an empty one opens nothing, so nothing is closed.
void THTMLWriter::WriteNonText(int itemNo, const QByteArray& link) {
  if (!link.isEmpty()) W(link);
  ItemContent(itemNo);
  if (!link.isEmpty()) W("</a>");
  if (D.GetItem(itemNo)->StyleNo == rvsBreak) W("\r\n");
}

// The attribute with its leading space, or nothing, so it can follow a tag name directly. Clearing
// both sides is "all" in HTML, while ClearDeclaration says "both" in CSS.
QByteArray ClearAttribute(const TCustomRVItemInfo& item, TRVSaveOptions options) {
  const char* value = item.ClearLeft() && item.ClearRight() ? "all"
                      : item.ClearLeft()                    ? "left"
                      : item.ClearRight()                   ? "right"
                                                            : nullptr;
  return value ? " clear=" + QuoteHTMLAttribute(value, options) : QByteArray();
}

QByteArray ClearDeclaration(const TCustomRVItemInfo& item) {
  return item.ClearLeft() && item.ClearRight() ? "clear: both;"
         : item.ClearLeft()                    ? "clear: left;"
         : item.ClearRight()                   ? "clear: right;"
                                               : QByteArray();
}

// ---- classic

class TClassicWriter : public THTMLWriter {
 public:
  using THTMLWriter::THTMLWriter;
  void Head(const QString& title);
  void Body();
  void End();

 private:
  // The tags of text style 0. They surround the whole body, and runs of other styles are written
  // inside them; a heading opens and closes its own set.
  QByteArray Open0() const { return T(TextStyleToHTMLOpenTags(Style0(), Style0(), false, O)); }
  QByteArray Close0() const { return TextStyleToHTMLCloseTags(Style0(), Style0(), false); }
};

// Everything up to the start of the body's content. Titles and locations are escaped, while the
// application's extra code is markup and is only encoded, so it must already be valid HTML.
void TClassicWriter::Head(const QString& title) {
  XMLDeclaration();
  W("<html><head><title>" + E(title) + "</title>\r\n");
  ContentTypeMeta();
  W(T(D.GetExtraHTMLCode(rv_thms_Head, false)) + "</head>\r\n");
  W("<body");
  if (Color != clNone) W(" bgcolor=" + ColorToHTMLA(Color, true));
  const QString location = BackgroundLocation();
  if (!location.isEmpty()) {
    W(" background=\"" + E(location) + '"');
    // A fixed background is the choice for all styles but bsTiledAndScrolled, which moves with the
    // text.
    if (Background->Style != bsTiledAndScrolled) W(" bgproperties=" + QuoteHTMLAttribute("fixed", O));
  }
  const QString extra = D.GetExtraHTMLCode(rv_thms_BodyAttribute, false);
  if (!extra.isEmpty()) W(' ' + T(extra));
  W(" leftmargin=" + HTMLIntAttributeA(LeftMargin, O) + " topmargin=" + HTMLIntAttributeA(TopMargin, O) +
    " rightmargin=" + HTMLIntAttributeA(RightMargin, O) + " bottommargin=" + HTMLIntAttributeA(BottomMargin, O) +
    ">\r\n");
  W(T(D.GetExtraHTMLCode(rv_thms_Body, false)));
}

void TClassicWriter::End() { W(T(D.GetExtraHTMLCode(rv_thms_End, false)) + "</body></html>\r\n"); }

// Walks the items once. Where an item starts a new line it closes what the previous paragraph left
// open and opens the next; then the item's anchor, link, hint and content follow. At most one of
// liOpen and paraOpen is set at a time.
void TClassicWriter::Body() {
  const bool default0 = O.Has(rvsoDefault0Style);
  if (!default0) W(Open0() + "\r\n");
  const TRVMarkerItemInfo* marker = nullptr;  // the marker whose list item is open
  bool markerDiv = false, liOpen = false, paraOpen = false;
  int openHeading = 0, paraItem = -1;
  const int count = D.ItemCount();
  // Closes the list from its last marker's level and forgets the marker, so a second call does
  // nothing. The list item must already be closed by closeOpen.
  auto closeList = [&](int toLevel) {
    if (!marker) return;
    marker->HTMLOpenOrCloseTags(S, marker->Level, toLevel, St, O, false, nullptr);
    marker = nullptr;
  };
  // Ends the open list item or paragraph, then writes the application's closing code. Each flag is
  // cleared here, so calling it with nothing open writes nothing.
  auto closeOpen = [&]() {
    if (liOpen) {
      W(markerDiv ? "</li></div>" : "</li>");
      W(ParaCode(paraItem, false));
      liOpen = false;
    } else if (paraOpen) {
      // A heading holds style 0's tags inside it, opened after its start tag, so they must close
      // before its end tag. With rvsoDefault0Style they were not opened.
      if (openHeading)
        W((default0 ? QByteArray() : Close0()) + "</h" + Num(openHeading) + '>');
      else
        W("</div>");
      W(ParaCode(paraItem, false));
      paraOpen = false;
    }
  };
  for (int i = 0; i < count; ++i) {
    TCustomRVItemInfo* item = D.GetItem(i);
    if (!item->SameAsPrev()) {
      // A line break stays inside the open paragraph or list item, so nothing is closed and
      // paraItem keeps naming the item that opened it.
      if (item->BR()) {
        W("<br" + ClearAttribute(*item, O) + XHTMLEmptyTagEnd(O) + '>');
      } else {
        closeOpen();
        const TParaInfo* para = Para(item->ParaNo);
        QByteArray attributes;
        // Left is what the browser uses by default and gets no attribute. Any alignment other than
        // right and center is written as "justify".
        if (para && para->Alignment != rvaLeft)
          attributes += " align=" + QuoteHTMLAttribute(para->Alignment == rvaRight    ? "right"
                                                       : para->Alignment == rvaCenter ? "center"
                                                                                      : "justify",
                                                       O);
        if (para && para->BiDiMode != rvbdUnspecified)
          attributes += " dir=" + QuoteHTMLAttribute(para->BiDiMode == rvbdRightToLeft ? "RTL" : "LTR", O);
        // The page break has no HTML attribute, so in this output it appears only when CSS is
        // allowed for non-text parts.
        const QByteArray pageBreak = O.Has(rvsoForceNonTextCSS) && item->PageBreakBefore()
                                         ? QByteArray(" style=\"page-break-before: always;\"")
                                         : QByteArray();
        auto* newMarker = item->StyleNo == rvsListMarker ? static_cast<TRVMarkerItemInfo*>(item) : nullptr;
        // Only a marker with a level of 0 or more becomes a list item, and only when markers are
        // not asked for as text. Other markers fall to the paragraph branch and are written as
        // content.
        if (newMarker && newMarker->Level >= 0 && !O.Has(rvsoMarkersAsText)) {
          // Receives the previous marker as well as the new one, so it is called before marker is
          // replaced and without closing the list first.
          newMarker->SaveHTMLSpecial(S, marker, St, false, O, nullptr);
          W(ParaCode(i, true));
          // Alignment, direction and page break go on a div around the list item. The flag is
          // remembered so that closeOpen ends that div, and without attributes there is none.
          markerDiv = !(attributes + pageBreak).isEmpty();
          if (markerDiv) W("<div" + attributes + pageBreak + '>');
          const TRVListLevel* level = newMarker->GetLevelInfo(St);
          // The number is written into the item itself, so a list resumed after a paragraph goes
          // on: a Counter of 4 shows 4 even in a newly opened list.
          if (level && level->HasNumbering())
            W("<li value=" + HTMLIntAttributeA(newMarker->Counter, O) + pageBreak + '>');
          else
            W("<li" + pageBreak + '>');
          marker = newMarker;
          liOpen = true;
        } else {
          // A line between list items would stand inside the list element: the list ends first.
          if (!newMarker) closeList(-1);
          // A horizontal break stands alone, without a paragraph element. Neither flag is set for
          // it, so the next closeOpen has nothing to end.
          if (item->StyleNo != rvsBreak) {
            W(ParaCode(i, true));
            openHeading = HeadingOf(item->ParaNo);
            W('<' + (openHeading ? "h" + Num(openHeading) : QByteArray("div")) + attributes + pageBreak + '>');
            if (item->ClearLeft() || item->ClearRight())
              W("<font size=1><br" + ClearAttribute(*item, O) + XHTMLEmptyTagEnd(O) + "></font>");
            // Style 0's tags are opened again inside the heading, so that its text takes that
            // style's look over the browser's own for headings.
            if (openHeading && !default0) W(Open0());
            paraOpen = true;
          }
        }
        paraItem = i;
      }
    }
    if (item->Checkpoint) Anchor(item->Checkpoint, true);
    const QByteArray link = HyperlinkTag(i, {});
    QByteArray hint;
    // The hint gets a span of its own only when the item has no link tag.
    if (link.isEmpty() && !item->Hint.isEmpty()) hint = T(FormatHintAttribute(rvsfHTML, item->Hint));
    int styleNo = -1;
    // Three cases: an item without a text style is written directly, one whose text style is saved
    // to HTML is written with style tags, and one whose style is not saved writes no content.
    if (item->StyleNo < 0 && item->GetAssociatedTextStyleNo() < 0) {
      WriteNonText(i, link);
    } else if (TextStyleSaved(i, styleNo)) {
      if (!link.isEmpty()) W(link);
      if (!hint.isEmpty()) W("<span " + hint + '>');
      const TFontInfo& font = *St->TextStyles().Items(styleNo);
      // Style 0 already surrounds the body, so its runs add no tags. Other styles are written as
      // tags relative to style 0 and closed with the same pair of styles.
      if (styleNo != 0) W(T(TextStyleToHTMLOpenTags(font, Style0(), true, O)));
      TextContent(i, styleNo);
      if (styleNo != 0) W(TextStyleToHTMLCloseTags(font, Style0(), true));
      if (!hint.isEmpty()) W("</span>");
      if (!link.isEmpty()) W("</a>");
    }
    if (Progress) D.SaveProgressRun(*Progress, i, count, rvloHTMLWrite);
  }
  // The order matters for nesting: first the list item or paragraph, then the list around it, then
  // style 0's tags that were opened before the first item.
  closeOpen();
  closeList(-1);
  if (!default0) W(Close0() + "\r\n");
  // A checkpoint that the document holds without an item to carry it; its anchor goes after the
  // text.
  if (D.NotAddedCP) Anchor(D.NotAddedCP, false);
  Notes();
}

// ---- CSS

class TCSSWriter : public THTMLWriter {
 public:
  TCSSWriter(TCustomRVData& data, QIODevice& stream, TRVSaveOptions options) : THTMLWriter(data, stream, options, true) {
    const TFontInfos& fonts = St->TextStyles();
    // Tells whether a run of style 0 can go without a span. That needs an existing style 0 that is
    // neither hypertext nor has a background colour, and default styles left in the style sheet.
    Plain0 = fonts.Count() > 0 && !fonts.Items(0)->Jump && fonts.Items(0)->BackColor == clNone &&
             !O.Has(rvsoNoDefCSSStyle);
  }
  QString ExtraStyles, ExternalCSS;
  void Head(const QString& title);
  void Body();
  void End() { W(T(D.GetExtraHTMLCode(rv_thms_End, true)) + "</body></html>\r\n"); }

 private:
  QByteArray Q(const QByteArray& s) const { return QuoteHTMLAttribute(s, O); }
  QByteArray TextRef(int styleNo) const;
  QByteArray BreakDeclarations(const TCustomRVItemInfo& item) const;
  QByteArray ParaDeclarations(int paraNo, bool ignoreLeftIndents) const;
  QByteArray ParaRef(const TCustomRVItemInfo& item, bool ignoreLeftIndents) const;
  std::vector<QByteArray> BodyDeclarations(char quote);
  // The file of a picture or image-list marker's image; empty for other markers.
  QString MarkerImage(const TRVMarkerItemInfo& marker, int itemNo);
  bool Plain0 = false;
};

// The declarations of the body, one per entry, so Head can put them on separate lines or join them
// in an attribute. Margins follow the CSS order top, right, bottom, left: left 5, top 10, right 15
// and bottom 20 give "10px 15px 20px 5px". The quote must differ from the one around the result.
std::vector<QByteArray> TCSSWriter::BodyDeclarations(char quote) {
  std::vector<QByteArray> d;
  d.push_back("margin: " + Num(TopMargin) + "px " + Num(RightMargin) + "px " + Num(BottomMargin) + "px " +
              Num(LeftMargin) + "px;");
  if (Color != clNone) d.push_back("background-color: " + ColorToHTMLA(Color) + ';');
  const QString location = BackgroundLocation();
  if (location.isEmpty()) return d;
  d.push_back("background-image: url(" + QByteArray(1, quote) + E(location) + QByteArray(1, quote) + ");");
  const TBackgroundStyle style = Background->Style;
  // Only the two tiled styles repeat. The others show the picture once, stretched or at the
  // position chosen below.
  const bool repeat = style == bsTiled || style == bsTiledAndScrolled;
  d.push_back(QByteArray("background-repeat: ") + (repeat ? "repeat" : "no-repeat") + ';');
  d.push_back(QByteArray("background-attachment: ") + (style == bsTiledAndScrolled ? "scroll" : "fixed") + ';');
  const char* position = nullptr;
  switch (style) {
    case bsStretched: d.push_back("background-size: 100% 100%;"); break;
    case bsCentered: position = "center center"; break;
    case bsTopLeft: position = "top left"; break;
    case bsTopRight: position = "top right"; break;
    case bsBottomLeft: position = "bottom left"; break;
    case bsBottomRight: position = "bottom right"; break;
    default: break;
  }
  if (position) d.push_back(QByteArray("background-position: ") + position + ';');
  return d;
}

// Writes the document type, the style rules and the opening body tag. With inline CSS the body's
// declarations go into its tag; otherwise into the style element, also when the other rules come
// from an external sheet.
void TCSSWriter::Head(const QString& title) {
  const bool xhtml = O.Has(rvsoXHTML), inline_ = O.Has(rvsoInlineCSS);
  if (xhtml) {
    XMLDeclaration();
    W("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n");
    W("<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n");
  } else {
    // With markers as text the page has no list items with a number attribute, which the strict
    // document type does not know, so it can declare that type.
    if (O.Has(rvsoMarkersAsText))
      W("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n");
    else
      W("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n");
    W("<html>");
  }
  W("<head><title>" + E(title) + "</title>\r\n");
  ContentTypeMeta();
  W("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + XHTMLEmptyTagEnd(O) + ">\r\n");
  // With inline CSS the element is written only for extra styles, so that the page has no empty
  // style element.
  if (!inline_ || !ExtraStyles.isEmpty()) {
    // HTML hides the rules in a comment from readers that do not know the element. In XHTML a
    // parser may drop comments, and the rules with them, so they stand bare.
    W(xhtml ? "<style type=\"text/css\">\r\n" : "<style type=\"text/css\">\r\n<!--\r\n");
    if (!inline_) {
      W("body {\r\n");
      for (const QByteArray& d : BodyDeclarations('"')) W("  " + d + "\r\n");
      W("}\r\n");
      if (ExternalCSS.isEmpty()) {
        TRVSaveCSSOptions css;
        css.Set(rvcssNoDefCSSStyle, O.Has(rvsoNoDefCSSStyle));
        css.Set(rvcssUTF8, O.Has(rvsoUTF8));
        css.Set(rvcssDefault0Style, O.Has(rvsoDefault0Style));
        css.Set(rvcssMarkersAsText, O.Has(rvsoMarkersAsText));
        // Called without a stream, so no rules are written here; it gives the list rules a chance
        // to be collected in ListBullets before the markers use them. A list that already has
        // entries is left as it is.
        if (ListBullets && ListBullets->Count() == 0)
          St->ListStyles().SaveCSSToStream(nullptr, *ListBullets, css, QByteArray());
        St->SaveCSSToStream(S, css);
      }
    }
    if (!ExtraStyles.isEmpty()) W(T(ExtraStyles) + "\r\n");
    W(xhtml ? "</style>\r\n" : "-->\r\n</style>\r\n");
  }
  if (!ExternalCSS.isEmpty() && !inline_)
    W("<link type=\"text/css\" href=\"" + E(ExternalCSS) + "\" rel=\"stylesheet\"" + XHTMLEmptyTagEnd(O) + ">\r\n");
  W(T(D.GetExtraHTMLCode(rv_thms_Head, true)) + "</head>\r\n<body");
  if (inline_) {
    QByteArray declarations;
    // Single quotes around the picture's location, because the style attribute itself is delimited
    // by double quotes.
    for (const QByteArray& d : BodyDeclarations('\'')) AppendWithSpaceA(declarations, d);
    W(" style=\"" + declarations + '"');
  }
  const QString extra = D.GetExtraHTMLCode(rv_thms_BodyAttribute, true);
  if (!extra.isEmpty()) W(' ' + T(extra));
  W(">\r\n" + T(D.GetExtraHTMLCode(rv_thms_Body, true)));
}

// The attribute that gives a tag its text style: a class such as rvts3 for style 3, or the full
// declarations with inline CSS. It has no leading space, so the caller supplies one.
QByteArray TCSSWriter::TextRef(int styleNo) const {
  if (!O.Has(rvsoInlineCSS)) return "class=" + Q("rvts" + Num(styleNo));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const TFontInfo& font = *St->TextStyles().GetItem(styleNo);
  font.SaveCSSToStream(buffer, nullptr, false, O.Has(rvsoUTF8), font.Jump);
  return "style=\"" + buffer.data().trimmed() + '"';
}

QByteArray TCSSWriter::BreakDeclarations(const TCustomRVItemInfo& item) const {
  QByteArray s;
  if (item.PageBreakBefore()) s = "page-break-before: always;";
  AppendWithSpaceA(s, ClearDeclaration(item));
  return s;
}

// The paragraph's declarations for inline use. Empty for a number outside the collection, in which
// case only the item's breaks remain in ParaRef.
QByteArray TCSSWriter::ParaDeclarations(int paraNo, bool ignoreLeftIndents) const {
  const TParaInfo* para = Para(paraNo);
  if (!para) return {};
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  para->SaveCSSToStream(buffer, nullptr, false, false, ignoreLeftIndents);
  return buffer.data().trimmed();
}

// The paragraph's attributes without a leading space, possibly empty. Paragraph style 0 gets a
// class only with rvsoNoDefCSSStyle, and a negative number counts as 0. Style 2 with a page break
// gives class rvps2 and a style attribute holding the break.
QByteArray TCSSWriter::ParaRef(const TCustomRVItemInfo& item, bool ignoreLeftIndents) const {
  const QByteArray breaks = BreakDeclarations(item);
  if (O.Has(rvsoInlineCSS)) {
    QByteArray d = ParaDeclarations(item.ParaNo, ignoreLeftIndents);
    AppendWithSpaceA(d, breaks);
    return d.isEmpty() ? QByteArray() : "style=\"" + d + '"';
  }
  QByteArray ref;
  if (item.ParaNo > 0 || O.Has(rvsoNoDefCSSStyle)) ref = "class=" + Q("rvps" + Num(std::max(item.ParaNo, 0)));
  if (!breaks.isEmpty()) AppendWithSpaceA(ref, "style=\"" + breaks + '"');
  return ref;
}

// Draws the image on CurrentFileColor, so Body must set that colour for the marker's paragraph
// first.
QString TCSSWriter::MarkerImage(const TRVMarkerItemInfo& marker, int itemNo) {
  const TRVListLevel* level = marker.GetLevelInfo(St);
  if (!level) return {};
  if (level->ListType == rvlstPicture && level->HasPicture())
    return SaveHTMLBulletImage(nullptr, -1, level->Picture(), *Bullets, O, *CurrentFileColor, *ImgSaveNo,
                               ImagesPrefix, Path, itemNo, &D);
  if (level->ListType != rvlstImageList && level->ListType != rvlstImageListCounter) return {};
  // A counting image list shows a different image per number, starting at ImageIndex for 1: with
  // ImageIndex 4, a Counter of 3 selects image 6. An index outside the list gives no image.
  const int index = level->ImageIndex + (level->ListType == rvlstImageListCounter ? marker.Counter - 1 : 0);
  if (!level->ImageList() || index < 0 || index >= level->ImageList()->Count()) return {};
  return SaveHTMLBulletImage(level->ImageList(), index, nullptr, *Bullets, O, *CurrentFileColor, *ImgSaveNo,
                             ImagesPrefix, Path, itemNo, &D);
}

// Follows the same scheme as the classic body, but keeps the nesting of lists itself: browserNext,
// openLevel and marker change together through the helpers below. Text runs carry a class or style
// attribute instead of tags.
void TCSSWriter::Body() {
  // The open list: its last marker and its deepest open level. A deeper level nests inside the list item
  // of the level above, as the document types require (a list holds only list items).
  const TRVMarkerItemInfo* marker = nullptr;
  // -1 means that no list is open; levels count from 0.
  int openLevel = -1;
  bool liOpen = false, paraOpen = false, paraDiv = false;
  QByteArray paraElement;
  int heading = 0, paraItem = -1;
  const int count = D.ItemCount();
  // XHTML list items carry no number: per open level, the number the browser gives the next item, so that an
  // item numbered otherwise (a list resumed after a paragraph, a list starting elsewhere) sets the counter.
  std::vector<int> browserNext;
  // Records that an item of this level shows number, so the next one shows number + 1. A newly
  // opened list calls it with 0, which makes the first item 1.
  auto countItem = [&](int level, int number) {
    if (level < 0) return;
    if (int(browserNext.size()) <= level) browserNext.resize(level + 1, 1);
    browserNext[level] = number + 1;
  };
  // Closes the levels below level, each with the list item holding it; the item of openLevel is closed.
  auto closeListTo = [&](int level) {
    // From openLevel 2 down to 0 this ends list 2, the item holding it, list 1 and the item
    // holding that, leaving list 0 open. Level 0 stands in no item, so no item end follows it.
    for (int n = openLevel; n > level && marker; --n) {
      marker->HTMLOpenOrCloseTags(S, n, n - 1, St, O, true, ListBullets);
      if (n > 0) W("</li>");
    }
    openLevel = std::max(level, -1);
    if (openLevel < 0) marker = nullptr;
  };
  // Opens the levels down to level; the item of openLevel is still open. A level skipped gets an item
  // without a marker to stand in.
  auto openListTo = [&](const TRVMarkerItemInfo* newMarker, int level) {
    // From openLevel 0 to level 2, list 1 opens inside the item still open at level 0; then an
    // item without a marker is written at level 1, and list 2 opens in it.
    const int start = openLevel;
    for (int n = start + 1; n <= level; ++n) {
      if (n - 1 > start) {
        W("<li style=\"list-style-type: none\">");
        countItem(n - 1, 1);
      }
      newMarker->HTMLOpenOrCloseTags(S, n - 1, n, St, O, true, ListBullets);
      countItem(n, 0);
    }
    openLevel = std::max(level, openLevel);
    marker = newMarker;
  };
  auto closeOpen = [&](const TRVMarkerItemInfo* next) {
    if (liOpen) {
      // A deeper item of the same list must stand inside the current one, so its end tag is held
      // back; closeListTo writes it later, when the nested list ends. liOpen is cleared all the
      // same, since the next item takes over.
      const bool nests = next && marker && next->ListNo == marker->ListNo && next->Level > openLevel &&
                         !O.Has(rvsoMarkersAsText);
      W((nests ? QByteArray() : QByteArray("</li>\r\n")) + ParaCode(paraItem, false));
      liOpen = false;
    } else if (paraOpen) {
      W((paraDiv ? QByteArray("</div>") : "</" + paraElement + '>') + "\r\n" + ParaCode(paraItem, false));
      paraOpen = false;
    }
  };
  for (int i = 0; i < count; ++i) {
    TCustomRVItemInfo* item = D.GetItem(i);
    if (!item->SameAsPrev()) {
      if (!paraOpen && !liOpen && i > 0) W("\r\n");
      if (item->BR()) {
        const QByteArray clear = ClearDeclaration(*item);
        W("<br" + (clear.isEmpty() ? QByteArray() : " style=\"" + clear + '"') + XHTMLEmptyTagEnd(O) + '>');
      } else if (item->StyleNo == rvsBreak && liOpen && O.Has(rvsoXHTML)) {
        // XHTML list items carry no number: a list closed for the line would restart at 1 after it, so the
        // line stays inside the open list item.
      } else {
        auto* newMarker = item->StyleNo == rvsListMarker ? static_cast<TRVMarkerItemInfo*>(item) : nullptr;
        // A marker of negative level is not a list item, so it is passed as null and the open item
        // is closed in full.
        closeOpen(newMarker && newMarker->Level >= 0 ? newMarker : nullptr);
        const TParaInfo* para = Para(item->ParaNo);
        // Images in this paragraph are drawn on its own background where it has one, else on the
        // page colour. It must be set before MarkerImage and ItemContent run.
        if (CurrentFileColor)
          *CurrentFileColor = para && para->Background.Color != clNone ? para->Background.Color : Color;
        heading = HeadingOf(item->ParaNo);
        paraElement = heading ? "h" + Num(heading) : QByteArray("p");
        const TRVListLevel* level = newMarker ? newMarker->GetLevelInfo(St) : nullptr;
        if (newMarker && newMarker->Level >= 0 && O.Has(rvsoMarkersAsText)) {
          // As text, the marker is content of an ordinary paragraph, so no list element may stay
          // open around it.
          closeListTo(-1);
          W(ParaCode(i, true));
          const QByteArray indent = level ? level->GetIndentCSSForTextVersion(St) : QByteArray();
          // Paragraph style 0 has no class unless rvsoNoDefCSSStyle is set, so here it gets a
          // style attribute only. The list level supplies the indent, and inline declarations
          // leave out the paragraph's own left indents.
          if ((item->ParaNo == 0 && !O.Has(rvsoNoDefCSSStyle)) || O.Has(rvsoInlineCSS)) {
            QByteArray d = O.Has(rvsoInlineCSS) ? ParaDeclarations(item->ParaNo, true) : QByteArray();
            AppendWithSpaceA(d, BreakDeclarations(*item));
            AppendWithSpaceA(d, indent);
            W('<' + paraElement + " style=\"" + d + "\">");
          } else {
            // The class holds the paragraph's formatting; the item's breaks share the one style attribute.
            QByteArray d = BreakDeclarations(*item);
            AppendWithSpaceA(d, indent);
            W('<' + paraElement + " class=" + Q("rvps" + Num(item->ParaNo)) + " style=\"" + d + "\">");
          }
          paraOpen = true;
          paraDiv = false;
        } else if (newMarker && newMarker->Level >= 0) {
          // A marker of another list ends the open list at every level, even when it has the same
          // level; otherwise its items would continue the old list.
          if (marker && marker->ListNo != newMarker->ListNo) closeListTo(-1);
          // A deeper level opens lists inside the held item. For the same level closeListTo closes
          // nothing and the new item simply follows; for a shallower one it ends the lists
          // between.
          if (newMarker->Level > openLevel)
            openListTo(newMarker, newMarker->Level);
          else
            closeListTo(newMarker->Level);
          marker = newMarker;
          W(ParaCode(i, true));
          QByteArray li = "<li";
          if (level && level->HasNumbering() && !O.Has(rvsoXHTML)) li += " value=" + Q(Num(newMarker->Counter));
          QByteArray ref = ParaRef(*item, true);
          QByteArray liCSS = newMarker->GetLICSS(St, E(MarkerImage(*newMarker, i)));
          if (level && level->HasNumbering() && O.Has(rvsoXHTML)) {
            const int depth = newMarker->Level;
            // The counter is set only where the browser would show another number. After a
            // paragraph the list opens again and expects 1, so a Counter of 4 adds "counter-set:
            // list-item 4"; the following 5 is then expected and adds nothing.
            if (int(browserNext.size()) > depth && browserNext[depth] != newMarker->Counter) {
              const QByteArray counter = "counter-set: list-item " + Num(newMarker->Counter);
              // liCSS is either empty or a whole style attribute with a leading space. Its last
              // character is the closing quote, so the new declaration goes in just before it.
              if (liCSS.isEmpty())
                liCSS = " style=\"" + counter + '"';
              else
                liCSS.insert(liCSS.size() - 1, "; " + counter);
            }
            countItem(depth, newMarker->Counter);
          }
          // One style attribute: the paragraph's declarations and the list item's go together.
          const qsizetype at = ref.indexOf("style=\"");
          if (at >= 0 && !liCSS.isEmpty()) {
            // The 7 is the length of the attribute's opening up to and including its quote, so the
            // search finds the quote that closes the value, even an empty one.
            const qsizetype close = ref.indexOf('"', at + 7);
            // Cuts the value out of the attribute: 8 characters of space, name, equals sign and
            // quote in front and one quote behind. Of 13 characters holding "a: b", mid(8, 4)
            // takes just those four.
            const QByteArray declarations = liCSS.mid(8, liCSS.size() - 9) + ';';
            // A space separates the two groups only when the paragraph's value is not empty. liCSS
            // is then cleared, because a second style attribute on the tag would be an error.
            ref.insert(close, close > at + 7 ? ' ' + declarations : declarations);
            liCSS.clear();
          }
          if (!ref.isEmpty()) li += ' ' + ref;
          W(li + liCSS + '>');
          liOpen = true;
        } else {
          closeListTo(-1);
          if (item->StyleNo != rvsBreak) {
            W(ParaCode(i, true));
            const QByteArray ref = ParaRef(*item, false);
            // The first item of the paragraph decides whether the element is a div. closeOpen
            // tests the same flag, so the end tag matches, also where the paragraph is a heading.
            paraDiv = item->GetBoolValue(rvbpNoHTML_P);
            W('<' + (paraDiv ? QByteArray("div") : paraElement) + (ref.isEmpty() ? QByteArray() : ' ' + ref) + '>');
            paraOpen = true;
          }
        }
        paraItem = i;
      }
    }
    if (item->Checkpoint) Anchor(item->Checkpoint, false);
    int styleNo = -1;
    if (item->StyleNo < 0 && item->GetAssociatedTextStyleNo() < 0) {
      WriteNonText(i, HyperlinkTag(i, {}));
    } else if (TextStyleSaved(i, styleNo)) {
      // Text in a heading element is wrapped in style 0 first, so that what the run's own style
      // does not set comes from style 0 and not from the heading.
      const bool inHeading = heading && paraOpen;
      if (inHeading) W("<span " + TextRef(0) + '>');
      // The link tag carries the text style itself, so a linked run needs no span. The leading
      // space separates the attribute from the tag name.
      const QByteArray link = HyperlinkTag(i, ' ' + TextRef(styleNo));
      // A run of plain style 0 needs no span, except with inline CSS, where no style sheet
      // describes that style.
      const bool styleSpan = link.isEmpty() && !(styleNo == 0 && Plain0 && !O.Has(rvsoInlineCSS));
      if (!link.isEmpty())
        W(link);
      else if (styleSpan)
        W("<span " + TextRef(styleNo) + '>');
      // The hint's span goes inside the style's span, and the two are closed in reverse order
      // below.
      const bool hint = link.isEmpty() && !item->Hint.isEmpty();
      if (hint) W("<span " + T(FormatHintAttribute(rvsfHTML, item->Hint)) + '>');
      TextContent(i, styleNo);
      if (hint) W("</span>");
      if (!link.isEmpty())
        W("</a>");
      else if (styleSpan)
        W("</span>");
      if (inHeading) W("</span>");
    }
    if (Progress) D.SaveProgressRun(*Progress, i, count, rvloHTMLWrite);
  }
  // Null, since no marker follows that could nest in the open item: it gets its end tag here, and
  // then closeListTo ends the lists around it.
  closeOpen(nullptr);
  closeListTo(-1);
  if (D.NotAddedCP) Anchor(D.NotAddedCP, false);
  Notes();
}

// Ends the progress report also when writing fails.
struct TProgressEnd {
  // Set only after SaveProgressInit agreed to a report; while it is null the destructor does
  // nothing.
  TCustomRVData* Data = nullptr;
  ~TProgressEnd() {
    if (Data) Data->SaveProgressDone(rvloHTMLWrite);
  }
};


// Runs the parts that the options select: rvsoFirstOnly the head, rvsoMiddleOnly the body,
// rvsoLastOnly the end, none of them all three. The writer must be set up completely before the
// call.
template <class Writer>
bool WriteHTML(Writer& w, TRVSaveOptions options, const QString& title, TRVHTMLBulletList* bullets) {
  int ownCheckpoints = 0;
  // A writer that finds no counter is the page's own and supplies one. Cells and notes written
  // during its Body find it and go on counting.
  const bool outermost = !PageCheckpoints;
  if (outermost) {
    PageCheckpoints = &ownCheckpoints;
    PageCPPrefix = &w.CPPrefix;
  }
  // Runs on an exception too. Without it the pointers would keep addresses of a finished call, and
  // the next page would take itself for a nested document.
  const auto restore = qScopeGuard([&] {
    if (outermost) {
      PageCheckpoints = nullptr;
      PageCPPrefix = nullptr;
    }
  });
  w.Checkpoints = PageCheckpoints;
  const bool first = options.Has(rvsoFirstOnly), middle = options.Has(rvsoMiddleOnly),
             last = options.Has(rvsoLastOnly);
  if (!middle && !last) w.Head(title);
  if (!first && !last) {
    w.D.DoBeforeSaving();
    TRVHTMLBulletList ownBullets;
    // A nested document uses the list of its page, so that an image is written once per page. The
    // own list lives only in this block, which is why the pointer is cleared at its end.
    w.Bullets = bullets ? bullets : &ownBullets;
    int progress = 0;
    TProgressEnd progressEnd;
    // A passed list marks a document written as part of another one, whose own report is already
    // running.
    if (!bullets && w.D.SaveProgressInit(progress, w.D.ItemCount(), rvloHTMLWrite)) {
      progressEnd.Data = &w.D;
      w.Progress = &progress;
    }
    w.Body();
    // Reports the full count at the end, since the last call in the loop names an index below it.
    if (w.Progress) w.D.SaveProgressRun(progress, w.D.ItemCount(), w.D.ItemCount(), rvloHTMLWrite);
    w.Bullets = nullptr;
  }
  if (!first && !middle) w.End();
  return true;
}

// The absolute folder with a slash at its end, so that a file name can be appended to it directly.
QString FolderOf(const QString& fileName) { return QFileInfo(fileName).absolutePath() + u'/'; }

}  // namespace

// The application may save the picture itself in HTMLSaveImage and clear doDefault; its location
// is then used as given. The item number -1 stands for the page, not an item.
QString TCustomRVData::SaveBackgroundToHTML(const TGraphic& bmp, TColor color, const QString& path,
                                            const QString& imagesPrefix, int& imgSaveNo, TRVSaveOptions saveOptions) {
  QString location;
  bool doDefault = true;
  HTMLSaveImage(this, -1, path, color, location, doDefault);
  if (doDefault)
    location = BackslashToSlash(DoSavePicture(rvsfHTML, this, -1, imagesPrefix, path, imgSaveNo,
                                              saveOptions.Has(rvsoOverrideImages), color, bmp));
  return location;
}

// The classic page. In XHTML the output is collected in memory and reaches the stream only when
// the method ends.
bool TCustomRVData::SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title,
                                     const QString& imagesPrefix, TRVSaveOptions options, TColor color,
                                     int& imgSaveNo, int leftMargin, int topMargin, int rightMargin,
                                     int bottomMargin, const TRVBackground* background, TRVHTMLBulletList* bullets) {
  if (!GetRVStyle()) return false;
  // This page declares XML but no document type, so XML's own five entities are all it may use: every
  // writer of its pieces says "&nbsp;", which becomes the character reference here.
  const bool xhtml = options.Has(rvsoXHTML);
  QBuffer page;
  if (xhtml) page.open(QIODevice::WriteOnly);
  // Declared after the buffer, so it runs while the buffer still exists, on every way out, also
  // after a failure. A nested document has already replaced its entities, so the page's own pass
  // leaves that text as it is.
  const auto flush = qScopeGuard([&] {
    if (xhtml) stream.write(page.buffer().replace("&nbsp;", "&#160;"));
  });
  // An exception from a save becomes false here. The stream may already hold part of the page by
  // then, so the caller must discard it.
  try {
    TClassicWriter w(*this, xhtml ? page : stream, options, false);
    w.SetPage(path, imagesPrefix, imgSaveNo, color, leftMargin, topMargin, rightMargin, bottomMargin, background);
    return WriteHTML(w, options, title, bullets);
  } catch (const std::exception&) {
    return false;
  }
}

// The file is committed only when the whole page was written; after a failure Commit is not
// reached.
bool TCustomRVData::SaveHTML(const QString& fileName, const QString& title, const QString& imagesPrefix,
                             TRVSaveOptions options, TColor color, int& imgSaveNo, int leftMargin, int topMargin,
                             int rightMargin, int bottomMargin, const TRVBackground* background) {
  if (!GetRVStyle()) return false;
  TSafeFileWriter file(fileName);
  return SaveHTMLToStream(file, FolderOf(fileName), title, imagesPrefix, options, color, imgSaveNo, leftMargin,
                          topMargin, rightMargin, bottomMargin, background, nullptr) &&
         file.Commit();
}

// The CSS page, or a document within one. Notes pass their page's image list and list rules here;
// with a null image list the call makes its own and may report progress.
bool TCustomRVData::SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title,
                                       const QString& imagesPrefix, const QString& extraStyles,
                                       const QString& externalCSS, const QString& cpPrefix, TRVSaveOptions options,
                                       TColor color, TColor& currentFileColor, int& imgSaveNo, int leftMargin,
                                       int topMargin, int rightMargin, int bottomMargin,
                                       const TRVBackground* background, TRVHTMLBulletList* bullets,
                                       TRVHTMLListCSSList* listBullets) {
  if (!GetRVStyle()) return false;
  // Resets the caller's variable, and Body then changes it with each paragraph, so on return it
  // holds the last background used.
  currentFileColor = color;
  try {
    TCSSWriter w(*this, stream, options);
    w.SetPage(path, imagesPrefix, imgSaveNo, color, leftMargin, topMargin, rightMargin, bottomMargin, background);
    w.ExtraStyles = extraStyles;
    w.ExternalCSS = externalCSS;
    // A cell's document is asked without a prefix of its own: it names its anchors as the page does.
    if (!cpPrefix.isEmpty())
      w.CPPrefix = cpPrefix;
    else if (PageCPPrefix)
      w.CPPrefix = *PageCPPrefix;
    w.CurrentFileColor = &currentFileColor;
    // The list rules are shared by class only where the style element holds them.
    TRVHTMLListCSSList ownListBullets;
    // With inline or external CSS the list stays null, and the markers get no shared rules to
    // refer to. A list from the caller is used as it is.
    if (!listBullets && externalCSS.isEmpty() && !options.Has(rvsoInlineCSS)) listBullets = &ownListBullets;
    w.ListBullets = listBullets;
    return WriteHTML(w, options, title, bullets);
  } catch (const std::exception&) {
    return false;
  }
}

// Starts a page of its own: the two null lists make the stream method create an image list and,
// where the style element holds the rules, a list of list rules.
bool TCustomRVData::SaveHTMLEx(const QString& fileName, const QString& title, const QString& imagesPrefix,
                               const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                               TRVSaveOptions options, TColor color, TColor& currentFileColor, int& imgSaveNo,
                               int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                               const TRVBackground* background) {
  if (!GetRVStyle()) return false;
  TSafeFileWriter file(fileName);
  return SaveHTMLToStreamEx(file, FolderOf(fileName), title, imagesPrefix, extraStyles, externalCSS, cpPrefix,
                            options, color, currentFileColor, imgSaveNo, leftMargin, topMargin, rightMargin,
                            bottomMargin, background, nullptr, nullptr) &&
         file.Commit();
}

}  // namespace tavrino::rv
