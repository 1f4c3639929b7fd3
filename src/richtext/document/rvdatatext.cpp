/*
 * Reads plain text into a document and writes a document out as plain text. Loading splits the
 * input at line ends, form feeds and, if the style sheet wants them as items, tabs; 8-bit text
 * goes through one adder and UTF-16 through a loop of its own. Both hold back a paragraph start or
 * page break until the next piece is added, and switch the document's paragraph mode, which is
 * restored at the end. Saving walks the items in the chosen scope, converts each to the target
 * encoding and appends the endnotes of a root document. The stream functions turn standard
 * exceptions into a false result.
 */
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "richtext/base/rvcodepage.h"
#include "platform/base/safefile.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Restores the paragraph mode of the document however the adder ends.
class TAllowNewParaKeeper {
 public:
  // The adders switch FAllowNewPara while they run. Saving it here and restoring it in the
  // destructor also covers an exception, so later additions behave as before.
  explicit TAllowNewParaKeeper(TCustomRVData& data) : FData(data), FSaved(data.FAllowNewPara) {}
  ~TAllowNewParaKeeper() { FData.FAllowNewPara = FSaved; }

 private:
  TCustomRVData& FData;
  bool FSaved;
};

// The page break goes to the paragraph's list marker when the paragraph has one.
void SetPageBreakOnLastPara(TCustomRVData& data) {
  // An empty document has no paragraph to carry the break.
  if (data.ItemCount() == 0) return;
  const int first = data.GetFirstParaItem(data.ItemCount() - 1);
  data.GetItem(first)->SetPageBreakBefore(true);
}

// Tabs become items of their own only when SpacesInTab is zero or less. Without a style sheet, or
// with a positive value, they stay in the text.
bool TabsAsItems(TRVStyle* style) { return style && style->SpacesInTab <= 0; }

// Progress of one long load or save, told to the document's listener; ended however the work ends.
class TTextProgress {
 public:
  TTextProgress(TCustomRVData& data, TRVLongOperation operation) : FData(data), FOperation(operation) {}
  TTextProgress(const TTextProgress&) = delete;
  TTextProgress& operator=(const TTextProgress&) = delete;
  ~TTextProgress() {
    // The end is reported only if the start was, so a short text or a document with no listener
    // causes no calls.
    if (FActive) FData.SaveProgressDone(FOperation);
  }
  // Loading: reported for texts of more than a million bytes.
  void StartForBytes(qsizetype size) {
    if (size <= 1000000 || !FData.IsAssignedOnProgress()) return;
    FActive = true;
    FData.DoProgress(FOperation, rvpstgStarting, 0);
  }
  // Saving: reported for more than a thousand items.
  void StartForItems(int count) { FActive = FData.SaveProgressInit(FPercent, count, FOperation); }
  bool Active() const { return FActive; }
  void Run(qsizetype position, qsizetype max) {
    // Position is turned into percent, 250 of 1000 giving 25. The maximum is raised to at least 1,
    // so an empty range does not divide by zero.
    if (FActive) FData.SaveProgressRun(FPercent, int(position * 100 / std::max<qsizetype>(max, 1)), 100, FOperation);
  }

 private:
  TCustomRVData& FData;
  TRVLongOperation FOperation;
  bool FActive = false;
  int FPercent = 0;
};

}  // namespace

// Any selection gives the selection scope. Otherwise the state of the topmost document decides, so
// nested documents follow it while a page is being saved.
TRVFSaveScope SaveScopeOf(TCustomRVData& data, bool selectionOnly) {
  if (selectionOnly) return rvfss_Selection;
  return (data.GetAbsoluteRootData()->State & rvstSavingPage) ? rvfss_FullInPage : rvfss_Full;
}

// Returns the nested document that holds the selection. Null means that data itself is to be used,
// either because everything is saved or because the selection lies in data directly.
TCustomRVData* ChosenForSelection(TCustomRVData& data, bool selectionOnly) {
  if (!selectionOnly) return nullptr;
  TCustomRVData* chosen = data.GetChosenRVData();
  return chosen != &data ? chosen : nullptr;
}

// True only when the selection stays within one valid item that reports itself partially selected;
// such an item has to write its own part.
bool SelectionInsideItem(TCustomRVData& data, bool selectionOnly, int first, int last) {
  return selectionOnly && first == last && first >= 0 && first < data.ItemCount() &&
         data.GetItem(first)->PartiallySelected();
}

// ---- loading 8-bit text

namespace {

// The paragraph style the document ends in.
int LastParaNo(TCustomRVData& data) {
  return data.ItemCount() > 0 ? data.GetItem(data.ItemCount() - 1)->ParaNo : 0;
}

// Splits 8-bit text into lines and adds them one at a time. Run finds the pieces and records in P,
// NewPara and PageBreak how the next one starts; Flush adds the piece and clears those flags. The
// caller must hold a TAllowNewParaKeeper, since the adder changes the paragraph mode without
// restoring it.
struct TAnsiAdder {
  TCustomRVData& Data;
  int StyleNo;
  // The style for lines after the first; Run gets the style of the first line separately.
  int OtherParaNo;
  bool AsSingleParagraph;
  bool AnsiText;  // false: the text is already in the style's raw form
  TRVCodePage CodePage;
  // A reference, so the tag has to outlive the adder.
  const TRVTag& Tag;
  bool Tabs = false;
  bool PageBreakPossible = false;
  // The paragraph style for the next piece that opens a line; -1 means that it goes on in the last
  // paragraph.
  int P = -1;
  // Set at a line end and held until the next Flush.
  bool NewPara = false;
  // A form feed was met, but the paragraph that takes the break does not exist yet.
  bool PageBreak = false;
  bool FirstFlushDone = false;

  // Whether the text goes into a Unicode style, so that the code page given decodes it. The paragraph's
  // default style (a negative StyleNo) counts as well: the caller's code page is honoured either way.
  bool UnicodeBound(int paraNo) const {
    // Without a style sheet, or with a style number outside it, the answer is no and the bytes are
    // passed on undecoded.
    const TRVStyle* style = Data.GetRVStyle();
    if (!style) return false;
    int styleNo = StyleNo;
    // The default style depends on the paragraph. When the text continues the last paragraph, the
    // style of the last item decides, or 0 in an empty document.
    if (styleNo < 0 || styleNo == rvsDefStyle) {
      if (paraNo < 0) paraNo = Data.ItemCount() > 0 ? Data.GetItem(Data.ItemCount() - 1)->ParaNo : 0;
      styleNo = Data.GetActualStyleEx(rvsDefStyle, paraNo);
    }
    return styleNo >= 0 && styleNo < style->TextStyles().Count() && style->TextStyles().Items(styleNo)->Unicode;
  }

  void Flush(const TRVAnsiString& text) {
    // An empty piece still counts when a line was started: "a\n\nb" has to give three lines, the
    // middle one empty.
    if (text.isEmpty() && !NewPara) return;
    int paraNo = NewPara || PageBreak ? P : -1;
    // The later lines of one paragraph are line breaks in it, also when its text continued the last paragraph
    // (a line that follows only a leading break too).
    if (AsSingleParagraph && NewPara && paraNo < 0) {
      paraNo = LastParaNo(Data);
      Data.SetAddParagraphMode(false);
    }
    TRVAnsiString s = text;
    bool raw = !AnsiText;
    // Decoding happens only with a code page given and a Unicode target style; the result is then
    // raw text and must take the raw calls below. With code page 0 the bytes go on as they are.
    if (AnsiText && CodePage != 0 && UnicodeBound(paraNo)) {
      s = AnsiToRawUnicode(CodePage, s);
      raw = true;
    }
    // When tabs are items, Run has already cut them out, so the calls for text without tabs are
    // used.
    if (Tabs) {
      if (raw)
        Data.AddNLRTagNoTabs(s, StyleNo, paraNo, Tag);
      else
        Data.AddNLATagNoTabs(s, StyleNo, paraNo, Tag);
    } else {
      if (raw)
        Data.AddNLRTag(s, StyleNo, paraNo, Tag);
      else
        Data.AddNLATag(s, StyleNo, paraNo, Tag);
    }
    NewPara = false;
    // Done after the text is added, because only now does the last paragraph exist.
    if (PageBreak) {
      SetPageBreakOnLastPara(Data);
      PageBreak = false;
    }
    // The first piece is added in the mode the document was in, so it can start a paragraph. From
    // then on new lines are only line breaks within it.
    if (AsSingleParagraph && !FirstFlushDone) Data.SetAddParagraphMode(false);
    FirstFlushDone = true;
  }

  // Goes through the text once. A negative firstParaNo makes the first line continue the last
  // paragraph, while any other value opens a new one.
  void Run(const TRVAnsiString& s, int firstParaNo) {
    TRVStyle* style = Data.GetRVStyle();
    Tabs = TabsAsItems(style);
    PageBreakPossible = Data.SupportsPageBreaks();
    P = firstParaNo;
    NewPara = firstParaNo >= 0;
    TTextProgress progress(Data, rvloTextRead);
    progress.StartForBytes(s.size());
    const bool reporting = progress.Active();
    // The character that would complete a two-character line end, or 0 when none is awaited.
    char partner = 0;
    qsizetype cut = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (reporting) progress.Run(i, s.size());
      const char c = s[i];
      // In "a\r\nb" the \r adds "a" and makes \n the partner; the \n is then skipped and cut moves
      // to "b". Two equal characters, as in "\n\n", remain two line ends.
      if (partner != 0 && c == partner) {
        partner = 0;
        cut = i + 1;
        continue;
      }
      partner = 0;
      if (c != '\n' && c != '\f' && c != '\r' && !(c == '\t' && Tabs)) continue;
      // What came before the separator is added first, while the flags still describe the line it
      // belongs to.
      Flush(s.mid(cut, i - cut));
      cut = i + 1;
      switch (c) {
        case '\t':
          // The flush above has already opened a pending line, with empty text if need be, so the
          // tab joins it.
          Data.AddTab(StyleNo, NewPara ? P : -1);
          NewPara = false;
          break;
        case '\n':
          NewPara = true;
          P = OtherParaNo;
          partner = '\r';
          break;
        case '\r':
          NewPara = true;
          P = OtherParaNo;
          partner = '\n';
          break;
        default:  // form feed
          // Where page breaks are not supported, a form feed still ends the line.
          if (PageBreakPossible) PageBreak = true;
          NewPara = true;
          P = OtherParaNo;
          break;
      }
    }
    // The rest after the last separator. Text that ends in a line end gives an empty last line,
    // because NewPara is still set.
    Flush(s.mid(cut));
    progress.Run(1, 1);
  }
};

}  // namespace

bool TCustomRVData::LoadText(const QString& fileName, int styleNo, int paraNo, bool asSingleParagraph,
                             TRVCodePage codePage) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadTextFromStream(file, styleNo, paraNo, asSingleParagraph, codePage);
}

// Reads the stream to its end. Empty input is a success that adds nothing. On an exception the
// result is false, but the lines already added stay in the document.
bool TCustomRVData::LoadTextFromStream(QIODevice& stream, int styleNo, int paraNo, bool asSingleParagraph,
                                       TRVCodePage codePage) {
  try {
    TRVAnsiString s = stream.readAll();
    if (s.isEmpty()) return true;
    // Zero bytes become question marks, so none gets into the item text.
    s.replace('\0', '?');
    TAllowNewParaKeeper keeper(*this);
    TAnsiAdder{*this, styleNo, paraNo, asSingleParagraph, true, codePage, int32_t{0}}.Run(s, paraNo);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Takes text already in the raw form of the style, so no code page applies. The first line and the
// later ones can have different paragraph styles.
void TCustomRVData::AddTextNLR(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo,
                               const TRVTag& tag) {
  TAllowNewParaKeeper keeper(*this);
  TAnsiAdder{*this, styleNo, otherParaNo, false, false, 0, tag}.Run(s, firstParaNo);
}

// Differs from AddTextNLR only in that s is 8-bit text still to be brought into the form the style
// needs.
void TCustomRVData::AddTextNLA(const TRVAnsiString& s, int styleNo, int firstParaNo, int otherParaNo,
                               const TRVTag& tag) {
  TAllowNewParaKeeper keeper(*this);
  TAnsiAdder{*this, styleNo, otherParaNo, false, true, 0, tag}.Run(s, firstParaNo);
}

// Adds the whole text as one paragraph, with its later lines as line breaks. AddTextNLA makes
// paragraphs of them.
void TCustomRVData::AddTextBlockNLA(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag) {
  TAllowNewParaKeeper keeper(*this);
  TAnsiAdder{*this, styleNo, paraNo, true, true, 0, tag}.Run(s, paraNo);
}

// ---- loading UTF-16 text

bool TCustomRVData::LoadTextW(const QString& fileName, int styleNo, int paraNo, bool defAsSingleParagraph) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadTextFromStreamW(file, styleNo, paraNo, defAsSingleParagraph);
}

// Passes paraNo for the first line and the later ones alike. As in the 8-bit version, lines added
// before an exception remain.
bool TCustomRVData::LoadTextFromStreamW(QIODevice& stream, int styleNo, int paraNo, bool defAsSingleParagraph) {
  try {
    AddTextNLWRaw(stream.readAll(), styleNo, paraNo, paraNo, defAsSingleParagraph);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TCustomRVData::AddTextNLW(const QString& s, int styleNo, int firstParaNo, int otherParaNo,
                               bool defAsSingleParagraph) {
  AddTextNLWRaw(StringToRawUnicode(s), styleNo, firstParaNo, otherParaNo, defAsSingleParagraph);
}

// The UTF-16 counterpart of TAnsiAdder::Run. It also knows the vertical tab and the Unicode line
// and paragraph separators, and each kind of break sets whether the next line starts a paragraph
// or only a new line.
void TCustomRVData::AddTextNLWRaw(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo,
                                  bool defAsSingleParagraph) {
  // The length has to be even from here on: the copy below writes s.size() bytes into s.size() / 2
  // units.
  CheckRawUnicodeLength(s);
  std::u16string units(static_cast<size_t>(s.size() / 2), u'\0');
  if (!units.empty()) memcpy(units.data(), s.constData(), static_cast<size_t>(s.size()));
  size_t start = 0;
  // A byte order mark in either order is handled in the copy. The pointer comes back moved past
  // what was consumed, and start takes over that distance.
  if (!units.empty() && (units[0] == 0xFEFF || units[0] == 0xFFFE)) {
    char16_t* p = units.data();
    ApplyUnicodeBOM(p, static_cast<int>(units.size()));
    start = static_cast<size_t>(p - units.data());
  }
  auto rawOf = [&](size_t from, size_t to) {
    return TRVRawByteString(reinterpret_cast<const char*>(units.data() + from),
                            static_cast<qsizetype>((to - from) * 2));
  };
  // Empty input, or input with nothing after the mark, still adds an empty paragraph, unless
  // firstParaNo is -1 and the text was to continue the last one.
  if (start >= units.size()) {
    if (firstParaNo != -1) AddNLR(TRVRawByteString(), styleNo, firstParaNo);
    return;
  }
  TAllowNewParaKeeper keeper(*this);
  TTextProgress progress(*this, rvloTextRead);
  progress.StartForBytes(s.size());
  int p = firstParaNo;
  bool newPara = firstParaNo >= 0;
  bool pageBreak = false;
  const bool pageBreakPossible = SupportsPageBreaks();
  const bool tabs = TabsAsItems(GetRVStyle());
  const bool allowNewPara = !defAsSingleParagraph;
  size_t cut = start;
  // The later lines of one paragraph are line breaks in it, also when its text continued the last paragraph:
  // whatever item opens the line, text or tab.
  auto lineParaNo = [&]() {
    // With -1 for the paragraph, a second line would run on directly after the first. In
    // single-paragraph mode it therefore gets the style of the last item, and the mode that is
    // switched off makes it a line break.
    const int paraNo = newPara || pageBreak ? p : -1;
    return defAsSingleParagraph && newPara && paraNo < 0 ? LastParaNo(*this) : paraNo;
  };
  auto flush = [&](size_t end, bool force) {
    // Empty text is added only when force is set and a line is pending, so blank lines survive. A
    // tab does not force it, since the tab itself can open the line.
    if (end > cut || (force && newPara)) {
      AddNLWTagRaw(rawOf(cut, end), styleNo, lineParaNo(), int32_t{0});
      newPara = false;
      if (pageBreak) {
        SetPageBreakOnLastPara(*this);
        pageBreak = false;
      }
    }
  };
  char16_t partner = 0;
  for (size_t i = start; i < units.size(); ++i) {
    // Progress is reported once in 500 units, starting at multiples of 500.
    if (progress.Active() && i % 500 == 0) progress.Run(qsizetype(i), qsizetype(units.size()));
    const char16_t c = units[i];
    // Skips the second half of a "\r\n" or "\n\r" pair, as the 8-bit adder does.
    if (partner != 0 && c == partner) {
      partner = 0;
      cut = i + 1;
      continue;
    }
    partner = 0;
    switch (c) {
      case u'\t':
        // The continue passes over the cut below, so the tab stays in the running piece and is
        // added with the text around it.
        if (!tabs) continue;
        flush(i, false);
        // The flush may have left the line pending, in which case the tab opens it. If text has
        // been added, the tab follows that text.
        AddTab(styleNo, newPara ? lineParaNo() : -1);
        newPara = false;
        // A tab that opens the page's first line takes its break; left pending, the break would split the
        // text after the tab into a paragraph of its own.
        if (pageBreak) {
          SetPageBreakOnLastPara(*this);
          pageBreak = false;
        }
        // Once the line has been opened, the next one falls back to the caller's choice, whatever
        // the last separator had set.
        SetAddParagraphMode(allowNewPara);
        break;
      case u'\n':
      case u'\r':
        // The finished line is added before the mode changes, so it is still subject to the break
        // that came before it. The other separators below keep the same order.
        flush(i, true);
        SetAddParagraphMode(allowNewPara);
        p = otherParaNo;
        newPara = true;
        partner = c == u'\n' ? u'\r' : u'\n';
        break;
      case u'\v':
      case 0x2028:
        flush(i, true);
        // These two always give a line break within the paragraph, even when ordinary line ends
        // start new paragraphs.
        SetAddParagraphMode(false);
        p = otherParaNo;
        newPara = true;
        break;
      case 0x2029:
        flush(i, true);
        // Always a real paragraph end, even when the caller asked for a single paragraph.
        SetAddParagraphMode(true);
        p = otherParaNo;
        newPara = true;
        break;
      case u'\f':
        flush(i, true);
        // Only remembered here; the next text or tab added passes it to its paragraph. The
        // paragraph mode is left as it was.
        if (pageBreakPossible) pageBreak = true;
        p = otherParaNo;
        newPara = true;
        break;
      default:
        // An ordinary character leaves cut alone and so extends the current piece.
        continue;
    }
    cut = i + 1;
  }
  // Forced, so that text ending in a separator gives an empty last line.
  flush(units.size(), true);
  progress.Run(1, 1);
}

// ---- saving

namespace {

// The result tells whether the font is one of the two; symbol tells which one and is false for
// Wingdings.
bool IsSymbolOrWingdings(const QString& fontName, bool& symbol) {
  symbol = fontName.compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0;
  return symbol || fontName.compare(QStringLiteral("Wingdings"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The file is committed only when all of the text was written. In a Unicode file the signature is
// written too.
bool TCustomRVData::SaveText(const QString& fileName, int lineWidth, bool unicode, TRVCodePage codePage) {
  TSafeFileWriter file(fileName);
  return SaveTextToStream(QFileInfo(fileName).absolutePath() + u'/', file, lineWidth, false, false, unicode, unicode,
                          codePage, true) &&
         file.Commit();
}

// Writes the scope as text and returns true also when there is nothing to write. The root argument
// only decides whether progress is reported. Embedded saves pass false for it and for the
// signature, so neither turns up in the middle of the output.
bool TCustomRVData::SaveTextToStream(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly,
                                     bool textOnly, bool unicode, bool unicodeWriteSignature, TRVCodePage codePage,
                                     bool root) {
  TTextProgress progress(*this, rvloTextWrite);
  try {
    const TRVStyle* style = GetRVStyle();
    // Code page 0 stands for the default one of the style sheet and stays 0 without a sheet.
    if (codePage == 0 && style) codePage = style->DefCodePage;
    if (!selectionOnly) DoBeforeSaving();
    int first = 0, firstOffs = 0, last = -1, lastOffs = 0;
    GetSaveScopeBounds(SaveScopeOf(*this, selectionOnly), first, firstOffs, last, lastOffs);
    // An empty document or selection ends here, before the signature, so the stream stays
    // untouched.
    if (last < first || first < 0 || last >= ItemCount()) return true;
    // Cells selected inside a table: the table writes them itself.
    if (SelectionInsideItem(*this, selectionOnly, first, last)) {
      GetItem(first)->SaveTextSelection(stream, this, lineWidth, path, textOnly, unicode, codePage);
      return true;
    }
    if (root) progress.StartForItems(last - first);
    if (unicode && unicodeWriteSignature) stream.write("\xFF\xFE", 2);
    // The length is given explicitly because the UTF-16 form contains zero bytes, at which a plain
    // string would stop.
    const QByteArray lineEnd = unicode ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n");
    auto fromString = [&](const QString& s) {
      return unicode ? StringToRawUnicode(s) : UnicodeToCodePage(codePage, s);
    };
    // A selection starting after the non-text item that ends a list paragraph holds none of that paragraph:
    // its marker is not written.
    const bool firstSkipped = first < last && GetItem(first)->StyleNo < 0 && firstOffs >= GetOffsAfterItem(first);
    // A selection starting on the marker itself writes it too (the item loop skips it as a non-text item).
    const int firstWritten = first + (firstSkipped ? 1 : 0);
    // The marker is either the first written item itself or the one that starts its paragraph.
    const int paraStart =
        GetItemStyle(firstWritten) == rvsListMarker ? firstWritten : GetParaListMarkerBefore(firstWritten);
    // A selection in the middle of a list paragraph still gets its marker text, so the first line
    // reads as a list item. A full save needs no such step, since the loop reaches the marker.
    if (selectionOnly && firstWritten <= last && paraStart >= 0) {
      TCustomRVItemInfo* marker = GetItem(paraStart);
      stream.write(fromString(marker->AsText(lineWidth, this, marker->ItemText, textOnly, unicode, codePage)));
    }
    for (int i = first; i <= last; ++i) {
      progress.Run(i - first, last - first + 1);
      TCustomRVItemInfo* item = GetItem(i);
      const bool hidden = IsHiddenItem(i);
      // Line ends are written before the items that start a paragraph, not after them, so the text
      // gets none at its end. Hidden items in text-only output start no line.
      if (i > first && !item->SameAsPrev() && !(hidden && textOnly)) stream.write(lineEnd);
      // Only the first and last items can be cut by the selection; those between are taken whole.
      const int from = i == first ? firstOffs : GetOffsBeforeItem(i);
      const int to = i == last ? lastOffs : GetOffsAfterItem(i);
      TRVRawByteString supplied;
      if (item->StyleNo >= 0) {
        const int styleNo = GetActualStyle(item);
        TRVRawByteString text;
        // With textOnly the hidden text stays empty. The length is kept from going negative.
        if (!(textOnly && hidden))
          text = ItemTextCopy(item->ItemText, from, std::max(to - from, 0), item->ItemOptions);
        // SaveItemToFile may supply the output itself; what it leaves in text is then written
        // without conversion.
        if (SaveItemToFile(path, this, i, rvsfText, unicode, text)) {
          stream.write(text);
          continue;
        }
        const bool itemUnicode = (item->ItemOptions & rvioUnicode) != 0;
        bool symbol = false;
        const bool symbolFont =
            style && styleNo >= 0 && IsSymbolOrWingdings(style->TextStyles().GetItem(styleNo)->FontName, symbol);
        // The text must end up in the target encoding. 8-bit text is decoded by the code page of
        // its style, while the two symbol fonts need tables of their own, since their characters
        // do not follow a code page. 8-bit text for 8-bit output is written unchanged.
        if (unicode && !itemUnicode) {
          text = symbolFont ? (symbol ? SymbolTextToRawUnicode(text) : WingdingsTextToRawUnicode(text))
                            : AnsiToRawUnicode(GetStyleCodePage(styleNo), text);
        } else if (unicode && symbolFont) {
          text = symbol ? SymbolRawToUnicode(text) : WingdingsRawToUnicode(text);
        } else if (!unicode && itemUnicode) {
          text = RawUnicodeToAnsi(codePage, text);
        }
        stream.write(text);
        continue;
      }
      // A selection boundary can leave nothing of a non-text item, for instance when it starts
      // just after it.
      if (to <= from) continue;
      // Text-only output keeps just the non-text items that declare themselves always part of the
      // text.
      if (textOnly && (hidden || !item->GetBoolValue(rvbpAlwaysInText))) continue;
      if (SaveItemToFile(path, this, i, rvsfText, unicode, supplied)) {
        stream.write(supplied);
        continue;
      }
      // Items that cannot save Unicode are asked for plain text, but fromString still brings the
      // result into the encoding of the stream.
      const QString text = item->AsText(lineWidth, this, item->ItemText, textOnly,
                                        unicode && item->GetBoolValue(rvbpCanSaveUnicode), codePage);
      stream.write(fromString(text));
    }
    // Endnotes follow the body only when a whole root document is saved. Selections and text-only
    // output leave them out.
    if (!selectionOnly && !textOnly && (GetFlags() & rvflRoot)) {
      const std::vector<TRVSeqItemInfo*> endnotes = NotesOfKind(*this, rvsEndnote);
      if (!endnotes.empty()) {
        stream.write(lineEnd);
        // A third of the line width is drawn as a separator, 26 dashes for a width of 80. Widths
        // of 2 or less give no line at all.
        if (lineWidth > 2) {
          stream.write(fromString(QString(lineWidth / 3, u'-')));
          stream.write(lineEnd);
        }
        for (size_t i = 0; i < endnotes.size(); ++i) {
          if (i > 0) stream.write(lineEnd);
          // Each note document is saved by this same function, without signature or progress, and
          // with the code page already resolved. Its line width is 0.
          endnotes[i]->GetNoteDocument()->SaveTextToStream(path, stream, 0, false, false, unicode, false, codePage,
                                                            false);
        }
      }
    }
    progress.Run(1, 1);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tavrino::rv
