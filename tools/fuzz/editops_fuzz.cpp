// Sequences of editing operations on the rich-text editor, in one of four places: the main text, an open
// table cell, an open cell of a table nested in a cell, and a note's text (edited in an editor of its own,
// then put back into the note). The bytes choose the starting document and 10 to 100 operations: keys,
// typing, styles, insertions (a table where a page break was just put among them),
// tables' rows, columns and cells, the clipboard in three formats, drags, line breaks ending a text, undo and
// redo. After every operation nothing escapes the editor, an editor holding items has a caret in them,
// and the layout shows every item once, in order. At the end, undoing everything gives the starting document
// back and redoing everything the final one, byte for byte; the document saves, loads and saves the same;
// RTF, DOCX and HTML export succeed and RTF read back keeps the text and its paragraphs. An input that begins
// with the extended mark also applies the hidden text style, styles and lists over selected cells, cuts and
// inserts the selection as RVF and RTF through the calls, and undoes and redoes everything mid-way. With
// TAVRINO_FUZZ_DIFF_DIR set, the two documents of a failed comparison are written there as files; with
// TAVRINO_FUZZ_LOG set, every input's operations are written to standard error (with 2, each with the document it
// left).
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <qscopeguard.h>

#include "edit/rveditor.h"
#include "fuzzapp.h"
#include "fuzztarget.h"
#include "platform/base/errors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/edit/rvundo.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablecommands.h"
#include "richtext/table/rvtableprint.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvreport.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

enum class TPlace { Text, Cell, NestedCell, Note };

// The mark that opens an input choosing among the later operations and styles too (the hidden text style,
// styles and lists over selected cells, the selection cut and pasted as RVF and RTF through the calls,
// everything undone and redone); inputs without it replay the sequences they always did.
constexpr char kExtendedMark[] = "\xED\x02";

// The bytes as a stream of choices; zeros once they run out.
class TChoices {
 public:
  explicit TChoices(QByteArrayView bytes, bool marked = false) : FBytes(bytes) {
    if (marked && FBytes.startsWith(QByteArrayView(kExtendedMark))) {
      Extended = true;
      FPos = 2;
    }
  }
  bool Extended = false;
  int Next(int range) {
    if (range <= 1) return 0;
    const int b = FPos < FBytes.size() ? uint8_t(FBytes[FPos]) : 0;
    ++FPos;
    return b % range;
  }
  bool Flag() { return Next(2) == 1; }
  bool Done() const { return FPos >= FBytes.size(); }

 private:
  QByteArrayView FBytes;
  qsizetype FPos = 0;
};

std::unique_ptr<TGraphic> Picture(int width, int height, QRgb color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return std::make_unique<TBitmap>(image);
}

// Text styles: 0 plain, 1 bold, 2 a link with a hover colour, 3 and 4 as a new sheet has them, 5 hidden (as
// RTF's \v brings it; the editors do not show it; the starting documents hold some). Paragraph styles: 0
// plain, 1 indented, 2 centred. Lists: 0 numbered "1.", 1 lettered "a)" on two levels.
constexpr int kHiddenStyle = 5;
constexpr int kTextStyles = 6;

// The text styles an operation chooses from: all of them in a marked input, the first three in others.
int TextStyleChoice(TChoices& in) { return in.Next(in.Extended ? kTextStyles : 3); }

void DressStyle(TRVStyle& style) {
  style.TextStyles().Items(1)->Style = fsBold;
  style.TextStyles().Items(kHiddenStyle)->Options.Set(rvteoHidden, true);
  TFontInfo* link = style.TextStyles().Items(2);
  link->Jump = true;
  link->Color = clBlue;
  link->HoverColor = clRed;
  style.ParaStyles().Items(1)->LeftIndent = 20;
  style.ParaStyles().Items(2)->Alignment = rvaCenter;
  test::AddNumberedList(style);
  TRVListInfo* lettered = style.ListStyles().Add();
  for (int i = 0; i < 2; ++i) {
    TRVListLevel* l = lettered->Levels.Add();
    l->ListType = rvlstLowerAlpha;
    l->FormatString = QStringLiteral("%%1:s)").arg(i);
    l->LeftIndent = 24 * (i + 1);
  }
}

// The controls of a document and its tables' cells, with where they stand.
void CollectControls(TCustomRVData& data, std::vector<std::pair<QWidget*, QPoint>>& out, int depth = 0) {
  if (depth > 8) return;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (auto* item = dynamic_cast<TRVControlItemInfo*>(data.GetItem(i)); item && item->Control())
      out.emplace_back(item->Control(), item->Control()->pos());
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i)))
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->Cells(r, c)) CollectControls(*cell->GetRVData(), out, depth + 1);
  }
}

// The tests' editor (fixed metrics, set up as the application's editing panel sets its editor), 320 x 240,
// on the fuzzing style sheet or on another editor's.
class TFuzzEditor : public test::TEditor {
 public:
  explicit TFuzzEditor(TRVStyle* sharedStyle = nullptr) : TEditor(6, 3) {
    if (sharedStyle)
      SetStyle(sharedStyle);
    else
      DressStyle(*StyleSheet);
    resize(320, 240);
    RVData->Clear();
  }

  static constexpr TRVFOptions kFullRVF = rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoIgnoreUnknownPicFmt |
                                          rvfoIgnoreUnknownCtrls | rvfoConvUnknownStylesToZero |
                                          rvfoConvLargeImageIdxToZero | rvfoSaveBinary | rvfoSaveBack | rvfoLoadBack |
                                          rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout | rvfoLoadLayout;

  // The document with its style sheet, as a file holds it.
  QByteArray SaveFull() { return Save(kFullRVF); }
  // The items alone: undo takes back what the document holds, not styles an insertion added to the sheet, nor
  // where the layout placed the controls (they are saved at the origin).
  QByteArray SaveItems() {
    std::vector<std::pair<QWidget*, QPoint>> placed;
    CollectControls(*RVData, placed);
    for (const auto& [control, at] : placed) control->move(0, 0);
    const QByteArray bytes = Save(kFullRVF & ~(rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout));
    for (const auto& [control, at] : placed) control->move(at);
    return bytes;
  }

 private:
  QByteArray Save(TRVFOptions options) {
    const TRVFOptions was = RVFOptions;
    RVFOptions = options;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool saved = SaveRVFToStream(buffer, false);
    RVFOptions = was;
    if (!saved) FuzzFailure("the document does not save as RVF");
    return bytes;
  }
};

struct TSetup;
TSetup& Setup();

struct TSetup {
  QTemporaryDir Pictures;
  TSetup() {
    EnsureApplication();
    RVTableInitialize();
    RVNoteInitialize();
    RegisterRVControlClass({"TFuzzButton", &QPushButton::staticMetaObject,
                            [] { return std::make_unique<QPushButton>(); }, nullptr, nullptr});
    // The set-up lives to the end of the process and is never destroyed, nor would its folder be.
    std::atexit([] { QDir(Setup().Pictures.path()).removeRecursively(); });
  }
};

TSetup& Setup() {
  static TSetup& setup = *new TSetup;
  return setup;
}

// The log of the operations run, shown when a property fails.
struct TLog {
  QByteArray Text;
  void Add(const QByteArray& line) { Text += line + '\n'; }
  [[noreturn]] void Fail(const char* what, const QByteArray& more = {}) { FuzzFailure(what, Text + more); }
};

// Where two saved documents part: their sizes and the bytes that differ, between what they share at each end.
QByteArray Difference(const QByteArray& a, const QByteArray& b) {
  // For a closer look: both documents as files.
  if (const char* dir = std::getenv("TAVRINO_FUZZ_DIFF_DIR")) {
    for (const auto& [name, bytes] : {std::pair{"/expected.rvf", &a}, std::pair{"/found.rvf", &b}}) {
      QFile out(QString::fromLocal8Bit(dir) + QLatin1String(name));
      if (out.open(QIODevice::WriteOnly)) out.write(*bytes);
    }
  }
  qsizetype head = 0, tail = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const qsizetype from = std::max<qsizetype>(0, head - 24);
  const auto middle = [&](const QByteArray& x) { return x.mid(from, std::min<qsizetype>(x.size() - tail - from + 24, 400)); };
  return "sizes " + QByteArray::number(a.size()) + " and " + QByteArray::number(b.size()) + ", first difference at " +
         QByteArray::number(head) + "\n" + middle(a) + "\n----\n" + middle(b);
}

// The requests the editors post to themselves run (a cell's step undone from the document runs once its
// editor is open again).
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// ---- the starting document

void AddTable(TCustomRVData& data, TChoices& in, bool nested) {
  auto table = std::make_unique<TRVTableItemInfo>(3, 3, &data);
  table->SetBorderWidth(1);
  table->SetCellBorderWidth(1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      TRVTableCellData* cell = table->Cells(r, c);
      cell->Clear();
      cell->AddNLWTag(QStringLiteral("c%1%2").arg(r).arg(c), r == 2 ? 1 : 0, 0, QString());
    }
  table->Rows().MergeCells(0, 0, 2, 1 + in.Next(2), true);
  if (nested) {
    TRVTableCellData* holder = table->Cells(2, 2);
    auto inner = std::make_unique<TRVTableItemInfo>(2, 2, holder);
    inner->SetBorderWidth(1);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        inner->Cells(r, c)->Clear();
        inner->Cells(r, c)->AddNLWTag(QStringLiteral("n%1%2").arg(r).arg(c), 0, 0, QString());
      }
    holder->AddItem(QString(), std::move(inner));
    if (in.Flag()) holder->AddNLWTag(QStringLiteral("after"), 0, 0, QString());
  }
  data.AddItem(QString(), std::move(table));
}

// Paragraphs in two text styles, a link, a picture, a list, a label, a note and a table with a merged cell
// and a nested table; the bytes leave some out and add more. The places that need a table or a note have one.
void BuildDocument(TCustomRVData& data, TChoices& in, TPlace place, bool inNote) {
  const int kinds = in.Next(256);
  data.AddNLWTag(QStringLiteral("Alpha beta"), 0, 0, QString());
  if (kinds & 1) data.AddNLWTag(QStringLiteral(" gamma"), 1, -1, QString());
  // Hidden text inside a paragraph, and a paragraph of hidden text alone.
  if ((kinds & 3) == 3) data.AddNLWTag(QStringLiteral(" secret"), kHiddenStyle, -1, QString());
  if ((kinds & 5) == 5) data.AddNLWTag(QStringLiteral("hidden para"), kHiddenStyle, 0, QString());
  if (kinds & 2) {
    data.AddNLWTag(QStringLiteral(" link"), 2, -1, QStringLiteral("http://example.com/"));
    data.AddNLWTag(QStringLiteral(" after"), 0, -1, QString());
  }
  if (kinds & 4) data.AddPictureEx("picture", Picture(12, 10, qRgb(200, 0, 0)), -1, rvvaBaseline);
  if (kinds & 8) {
    data.SetListMarkerInfo(-1, in.Next(2), 0, 1, 0, false);
    data.AddNLWTag(QStringLiteral("item one"), 0, -1, QString());
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNLWTag(QStringLiteral("item two"), 1, -1, QString());
    if (kinds & 4) data.AddPictureEx("p2", Picture(6, 6, qRgb(0, 120, 0)), -1, rvvaMiddle);
  }
  if (kinds & 16) {
    data.AddNLWTag(QString::fromUtf8("标签 "), 0, 1, QString());
    auto label = std::make_unique<TRVLabelItemInfo>(&data, 1, QStringLiteral("label"));
    label->ParaNo = -1;
    data.AddItem(QString(), std::move(label));
  }
  if (!inNote && ((kinds & 32) || place == TPlace::Note)) {
    data.AddNLWTag(QStringLiteral("Noted"), 0, 2, QString());
    auto note = std::make_unique<TRVFootnoteItemInfo>(&data, 0, 1, false);
    // The note's own text is a document of the same kinds, without notes and tables.
    BuildDocument(*note->Document(), in, place, true);
    note->ParaNo = -1;
    data.AddItem(QString(), std::move(note));
  }
  if (!inNote && ((kinds & 64) || place == TPlace::Cell || place == TPlace::NestedCell))
    AddTable(data, in, (kinds & 128) || place == TPlace::NestedCell);
  data.AddNLWTag(QStringLiteral("End"), 0, 0, QString());
}

// ---- looking at the editors

TCustomDaruZadeEdit* Innermost(TCustomDaruZadeEdit* ed) { return ed->GetTopLevelEditor(); }

// The items and draw items of a document, for a message.
QByteArray Shown(TCustomRVFormattedData& data, int itemNo) {
  QByteArray s = ": item " + QByteArray::number(itemNo) + " of " + QByteArray::number(data.ItemCount()) + "; items:";
  for (int i = 0; i < data.ItemCount() && i < 60; ++i)
    s += " " + QByteArray::number(data.GetItem(i)->StyleNo) +
         (data.GetItem(i)->StyleNo >= 0 ? "\"" + data.GetItemTextW(i).toUtf8() + "\"" : QByteArray());
  s += "; draw items:";
  for (int d = 0; data.DrawItems && d < data.DrawItems->Count() && d < 80; ++d) {
    const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
    s += " " + QByteArray::number(dli->ItemNo) + "/" + QByteArray::number(dli->Offs) + "+" + QByteArray::number(dli->Length);
  }
  return s;
}

// Every draw item stands for an item of the document, items in order, each shown once: a text item's
// characters in consecutive pieces from its first to its last, but for the blanks where a line wraps, which
// no line shows.
void CheckLayout(TCustomRVFormattedData& data, TLog& log, const QByteArray& where, int depth = 0) {
  if (!data.DrawItems || data.ItemCount() == 0) return;
  int current = -1, nextOffs = 1;
  // Characters from..to-1 (1-based) of the current item, left out by the layout, are blanks.
  const auto onlyBlanks = [&](int from, int to) {
    const QString text = data.GetItemTextW(current);
    for (int i = from; i < to; ++i)
      if (i < 1 || i > text.size() || text[i - 1] != u' ') return false;
    return true;
  };
  // The item before the next one is shown whole.
  const auto finish = [&] {
    if (current >= 0 && data.GetItem(current)->StyleNo >= 0 &&
        !onlyBlanks(nextOffs, data.GetItemTextW(current).size() + 1))
      log.Fail("the layout does not show the whole of a text item", where + Shown(data, current));
  };
  for (int d = 0; d < data.DrawItems->Count(); ++d) {
    const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
    const int itemNo = dli->ItemNo;
    if (itemNo < 0 || itemNo >= data.ItemCount()) log.Fail("a draw item stands for no item", where + Shown(data, itemNo));
    const bool text = data.GetItem(itemNo)->StyleNo >= 0;
    if (itemNo == current) {
      if (!text || dli->Offs < nextOffs || !onlyBlanks(nextOffs, dli->Offs))
        log.Fail("the layout shows a piece of an item twice or out of order", where + Shown(data, itemNo));
      nextOffs = dli->Offs + dli->Length;
      continue;
    }
    // Hidden items have no draw items.
    int expected = current + 1;
    while (expected < itemNo && data.IsInvisibleItem(expected)) ++expected;
    if (itemNo != expected)
      log.Fail("the layout leaves an item out or shows it out of order", where + Shown(data, itemNo));
    finish();
    current = itemNo;
    if (text && (dli->Offs < 1 || !onlyBlanks(1, dli->Offs)))
      log.Fail("a text item's first piece does not start at its first character", where + Shown(data, itemNo));
    nextOffs = text ? dli->Offs + dli->Length : 1;
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(itemNo)); table && depth < 4)
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->Cells(r, c); cell && !table->InplaceEditorOf(cell))
            CheckLayout(*cell, log,
                        where + " > cell " + QByteArray::number(r) + "," + QByteArray::number(c) + " of item " +
                            QByteArray::number(itemNo),
                        depth + 1);
  }
  int last = data.ItemCount() - 1;
  while (last > current && data.IsInvisibleItem(last)) --last;
  if (current != last) log.Fail("the layout leaves the last items out", where + Shown(data, current));
  finish();
}

// An editor holding items has its caret on one of them, at an offset the item has.
void CheckCaret(TCustomDaruZadeEdit& ed, TLog& log) {
  TRVEditRVData& data = ed.EditData();
  if (data.ItemCount() == 0) return;
  const int itemNo = ed.CurItemNo(), offs = ed.OffsetInCurItem();
  if (itemNo < 0 || itemNo >= data.ItemCount()) log.Fail("an editor holding items has no caret");
  const int last = data.GetItem(itemNo)->StyleNo >= 0 ? data.GetItemTextW(itemNo).size() + 1 : 1;
  if (offs < (data.GetItem(itemNo)->StyleNo >= 0 ? 1 : 0) || offs > last)
    log.Fail("the caret stands outside its item", "offset " + QByteArray::number(offs) + Shown(data, itemNo));
}

void CheckAfterOperation(TCustomDaruZadeEdit& root, TLog& log) {
  for (TCustomDaruZadeEdit* ed = &root; ed; ed = ed->InplaceEditEditor()) {
    if (ed->UpdateLockCount() == 0) CheckLayout(ed->EditData(), log, ed == &root ? "the editor" : "an open cell");
    CheckCaret(*ed, log);
  }
}

// Where a text ends with a table and an empty paragraph after it, the paragraph's first item, else -1. A
// paragraph of controls or of a list marker is an empty one: RTF holds a control as nothing of its own, and
// the read-back takes no lists.
int EmptyParagraphAfterTableAtEnd(TCustomRVData& data) {
  for (int i = data.ItemCount() - 1; i >= 1; --i) {
    const int style = data.GetItemStyle(i);
    if (style >= 0 ? !data.GetItemTextW(i).isEmpty() : style != rvsComponent && style != rvsListMarker) return -1;
    if (data.IsParaStart(i)) return data.GetItemStyle(i - 1) == rvsTable ? i : -1;
  }
  return -1;
}

bool EndsWithTable(TCustomRVData& data) {
  const int n = data.ItemCount();
  return (n >= 1 && data.GetItemStyle(n - 1) == rvsTable) || EmptyParagraphAfterTableAtEnd(data) >= 0;
}

// The k-th table and the k-th note of a document, null when it has fewer.
template <class T>
T* NthOf(TCustomRVData* data, int k) {
  for (int i = 0; data && i < data->ItemCount(); ++i)
    if (auto* item = dynamic_cast<T*>(data->GetItem(i)); item && k-- == 0) return item;
  return nullptr;
}

// The characters of the text items (tables' cells and notes included), without the blanks and line breaks
// the formats may write another way. With paragraphs, every paragraph starts with "¶", a table's cells stand
// between "[" and "]" and a note's text between "{" and "}".
// RTF cannot end a text (the document, a cell, a note's text) with a table: the mark that closes the text
// (the document's last \par, \cell, the note's end) closes a paragraph after the table's last row, so a
// text that ends with a table and one that ends with it and an empty paragraph are the same RTF. Where the
// text the RTF was written from (model; its tables and notes matched in order) ends so, an empty paragraph
// after the table at the end is left out.
void CollectText(TCustomRVData& data, QString& out, bool paragraphs = false, TCustomRVData* model = nullptr,
                 int depth = 0) {
  if (depth > 8) return;
  int count = data.ItemCount();
  if (paragraphs && model && EndsWithTable(*model))
    if (const int from = EmptyParagraphAfterTableAtEnd(data); from >= 0) count = from;
  int tables = 0, notes = 0;
  for (int i = 0; i < count; ++i) {
    TCustomRVItemInfo* item = data.GetItem(i);
    // An item after a table or a break line starts a line of its own, which RTF holds as a paragraph.
    const bool afterFullWidth = i > 0 && data.GetItem(i - 1)->GetBoolValue(rvbpFullWidth);
    if (paragraphs && (data.IsParaStart(i) || afterFullWidth)) out += u'¶';
    if (item->StyleNo >= 0) {
      for (const QChar ch : data.GetItemTextW(i))
        if (!ch.isSpace() && ch.unicode() >= 32) out += ch;
    } else if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
      TRVTableItemInfo* twin = NthOf<TRVTableItemInfo>(model, tables++);
      if (twin && (twin->RowCount() != table->RowCount() || twin->ColCount() != table->ColCount())) twin = nullptr;
      if (paragraphs) out += u'[';
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c)
          if (TRVTableCellData* cell = table->Cells(r, c)) {
            TRVTableCellData* twinCell = twin ? twin->Cells(r, c) : nullptr;
            CollectText(*cell->GetRVData(), out, paragraphs, twinCell ? twinCell->GetRVData() : nullptr, depth + 1);
          }
      if (paragraphs) out += u']';
    } else if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
      TCustomRVNoteItemInfo* twin = NthOf<TCustomRVNoteItemInfo>(model, notes++);
      if (paragraphs) out += u'{';
      CollectText(*note->Document(), out, paragraphs, twin ? twin->Document() : nullptr, depth + 1);
      if (paragraphs) out += u'}';
    } else if (auto* label = dynamic_cast<TRVLabelItemInfo*>(item); label && !dynamic_cast<TRVSeqItemInfo*>(item)) {
      // RTF holds a label as the text it shows.
      for (const QChar ch : label->Text())
        if (!ch.isSpace() && ch.unicode() >= 32) out += ch;
    }
  }
}

// ---- the operations

struct TKey {
  int Key;
  Qt::KeyboardModifiers Mods;
  const char* Name;
};
const TKey kMoves[] = {{Qt::Key_Left, {}, "Left"},        {Qt::Key_Right, {}, "Right"},
                       {Qt::Key_Up, {}, "Up"},            {Qt::Key_Down, {}, "Down"},
                       {Qt::Key_Home, {}, "Home"},        {Qt::Key_End, {}, "End"},
                       {Qt::Key_PageUp, {}, "PageUp"},    {Qt::Key_PageDown, {}, "PageDown"},
                       {Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"},
                       {Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right"},
                       {Qt::Key_Home, Qt::ControlModifier, "Ctrl+Home"},
                       {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"}};

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(target, &release);
}

// A click, or a double click as the system sends it: press, release, press, double click, release. The
// editor tells a double click by the presses' times, so separate clicks stand far apart in time.
void SendClick(QWidget* target, QPoint at, Qt::KeyboardModifiers mods, bool twice) {
  static ulong clock = 0;
  clock += 100000;
  const QPointF p(at), g(target->mapToGlobal(at));
  QPointer<QWidget> window = target;
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, g, Qt::LeftButton, buttons, mods);
    event.setTimestamp(clock);
    if (window) QCoreApplication::sendEvent(window, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (twice) {
    ++clock;
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }
}

// The choices are taken one statement at a time: the order a call evaluates its arguments in is the
// compiler's, and a finding must replay the same in every build.
QPoint PointIn(QWidget* w, TChoices& in) {
  const int x = in.Next(std::max(1, w->width()));
  const int y = in.Next(std::max(1, w->height()));
  return QPoint(x, y);
}

// A position in the editor's document: an item and an offset it has.
void ChoosePosition(TCustomDaruZadeEdit& ed, TChoices& in, int& itemNo, int& offs) {
  TRVEditRVData& data = ed.EditData();
  itemNo = in.Next(data.ItemCount());
  offs = data.GetItem(itemNo)->StyleNo >= 0 ? 1 + in.Next(data.GetItemTextW(itemNo).size() + 1) : in.Next(2);
}

TRVTableItemInfo* AnyTable(TCustomDaruZadeEdit& ed, TChoices& in) {
  std::vector<TRVTableItemInfo*> tables;
  TRVEditRVData& data = ed.EditData();
  for (int i = 0; i < data.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i))) tables.push_back(t);
  return tables.empty() ? nullptr : tables[size_t(in.Next(int(tables.size())))];
}

std::unique_ptr<TRVTableItemInfo> NewTable(TCustomRVData* data, TChoices& in) {
  const int rows = 1 + in.Next(3), cols = 1 + in.Next(3);
  auto table = std::make_unique<TRVTableItemInfo>(rows, cols, data);
  table->SetBorderWidth(1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNLWTag(QStringLiteral("t%1").arg(r * cols + c), 0, 0, QString());
    }
  if (cols > 1 && in.Flag()) table->Rows().MergeCells(0, 0, 2, 1, true);
  return table;
}

// A drag of the selection as a mouse drag starts it, dropped at a point of the editor that holds the selection
// or of the root editor.
void Drag(TCustomDaruZadeEdit& ed, TCustomDaruZadeEdit& root, TChoices& in, TLog& log) {
  if (!ed.SelectionExists()) return;
  TCustomDaruZadeEdit& target = in.Flag() ? root : ed;
  QPointer<QWidget> window = target.viewport();
  const QPoint at = PointIn(window, in);
  const Qt::KeyboardModifiers keys = in.Flag() ? Qt::ControlModifier : Qt::NoModifier;
  log.Add(QStringLiteral("drag to %1,%2 of the %3 editor%4")
              .arg(at.x())
              .arg(at.y())
              .arg(&target == &root ? "root" : "current")
              .arg(keys ? " with Ctrl" : "")
              .toUtf8());
  RVDragExecHook = [&](const QMimeData& dragged, Qt::DropActions allowed) {
    if (!window) return Qt::IgnoreAction;
    QDragEnterEvent enter(at, allowed, &dragged, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(window, &enter);
    if (!window) return Qt::IgnoreAction;
    QDragMoveEvent move(at, allowed, &dragged, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(window, &move);
    if (!window) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), allowed, &dragged, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  };
  const auto done = qScopeGuard([] { RVDragExecHook = nullptr; });
  // The root editor starts every drag, also of a selection in an open cell.
  root.RVData->DoDrag();
}

// A selection kept by the calls that save it, as a program copies without the clipboard.
struct TSaved {
  QByteArray Bytes;
  bool Rtf = false;
};

void CheckUndoRedo(TFuzzEditor& ed, const QByteArray& start, TLog& log);

// The fragments pasted through the calls when nothing was saved yet: a list paragraph with a line break in
// it, and the same as RTF.
QByteArray CannedFragment(TFuzzEditor& root, bool rtf) {
  TFuzzEditor source(root.Style());
  source.RVData->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  source.RVData->AddNLWTag(QStringLiteral("listed"), 1, -1, QString());
  source.RVData->AddNLWTag(QStringLiteral("line"), 0, 0, QString());
  source.RVData->GetItem(source.RVData->ItemCount() - 1)->SetBR(true);
  source.Format();
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  if (rtf ? !source.SaveRTFToStream(out, false) : !source.SaveRVFToStream(out, false))
    FuzzFailure("a fragment to paste does not save");
  return bytes;
}

// One operation on the innermost open editor (the root, or the open cell's editor). The operations after
// the first 33 are chosen only in a marked input.
void RunOperation(TFuzzEditor& root, TChoices& in, TLog& log, TPlace place, TSaved& saved, const QByteArray& start) {
  TCustomDaruZadeEdit& ed = *Innermost(&root);
  TRVEditRVData& data = ed.EditData();
  QWidget* keys = &ed;
  const bool inCell = &ed != &root;
  switch (in.Next(in.Extended ? 37 : 33)) {
    case 0:
    case 1:
    case 2: {
      const TKey& k = kMoves[size_t(in.Next(int(std::size(kMoves))))];
      const bool shift = in.Flag();
      log.Add(QByteArray(shift ? "Shift+" : "") + k.Name);
      SendKey(keys, k.Key, k.Mods | (shift ? Qt::ShiftModifier : Qt::NoModifier));
      break;
    }
    case 3: {
      static const char16_t* const kTyped[] = {u"x", u"Q", u" ", u"字", u"word ", u"\t"};
      const QString text = QString::fromUtf16(kTyped[in.Next(int(std::size(kTyped)))]);
      log.Add("type \"" + text.toUtf8() + '"');
      if (text == u"\t")
        SendKey(keys, Qt::Key_Tab, Qt::NoModifier, text);
      else
        for (const QChar ch : text) SendKey(keys, 0, Qt::NoModifier, QString(ch));
      break;
    }
    case 4:
      log.Add("Enter");
      SendKey(keys, Qt::Key_Return, Qt::NoModifier);
      break;
    case 5:
      log.Add("Shift+Enter");
      SendKey(keys, Qt::Key_Return, Qt::ShiftModifier);
      break;
    case 6: {
      const bool ctrl = in.Flag();
      log.Add(ctrl ? "Ctrl+Backspace" : "Backspace");
      SendKey(keys, Qt::Key_Backspace, ctrl ? Qt::ControlModifier : Qt::NoModifier);
      break;
    }
    case 7: {
      const bool ctrl = in.Flag();
      log.Add(ctrl ? "Ctrl+Delete" : "Delete");
      SendKey(keys, Qt::Key_Delete, ctrl ? Qt::ControlModifier : Qt::NoModifier);
      break;
    }
    case 8: {
      int startItem, startOffs, endItem, endOffs;
      ChoosePosition(ed, in, startItem, startOffs);
      if (in.Flag()) {
        endItem = startItem;
        endOffs = startOffs;
      } else {
        ChoosePosition(ed, in, endItem, endOffs);
      }
      log.Add(QStringLiteral("select %1:%2 to %3:%4").arg(startItem).arg(startOffs).arg(endItem).arg(endOffs).toUtf8());
      data.SetSelectionBounds(startItem, startOffs, endItem, endOffs);
      break;
    }
    case 9:
      switch (in.Next(3)) {
        case 0:
          log.Add("select all");
          ed.SelectAll();
          break;
        case 1:
          log.Add("select the word");
          ed.SelectCurrentWord();
          break;
        default:
          log.Add("select the line");
          ed.SelectCurrentLine();
      }
      break;
    case 10: {
      const int style = TextStyleChoice(in);
      log.Add("text style " + QByteArray::number(style));
      ed.ApplyTextStyle(style);
      break;
    }
    case 11: {
      const int style = in.Next(3);
      log.Add("paragraph style " + QByteArray::number(style));
      ed.ApplyParaStyle(style);
      break;
    }
    case 12:
      switch (in.Next(4)) {
        case 0:
        case 1: {
          const int list = in.Next(2), level = in.Next(2), start = 1 + in.Next(3);
          const bool useStart = in.Flag();
          log.Add(QStringLiteral("list %1 level %2 from %3%4").arg(list).arg(level).arg(start).arg(useStart ? "" : " (go on)").toUtf8());
          ed.ApplyListStyle(list, level, start, useStart);
          break;
        }
        case 2:
          log.Add("remove lists");
          ed.RemoveLists();
          break;
        default: {
          const int delta = in.Flag() ? 1 : -1;
          log.Add("list level " + QByteArray::number(delta));
          ed.ChangeListLevels(delta);
        }
      }
      break;
    case 13: {
      const bool hot = in.Flag();
      log.Add(hot ? "insert a hot picture" : "insert a picture");
      const int w = 1 + in.Next(20), h = 1 + in.Next(20);
      if (hot)
        ed.InsertHotPicture("hot", Picture(w, h, qRgb(0, 0, 200)), rvvaBaseline);
      else
        ed.InsertPicture("pic", Picture(w, h, qRgb(0, 0, 200)), in.Flag() ? rvvaMiddle : rvvaBaseline);
      break;
    }
    case 14:
      switch (in.Next(3)) {
        case 0:
          log.Add("insert a break line");
          ed.InsertBreak(1, rvbsLine, clNone);
          break;
        case 1:
          log.Add("insert a page break");
          ed.InsertPageBreak();
          break;
        default:
          log.Add("insert a tab");
          ed.InsertTab();
      }
      break;
    case 15: {
      log.Add("insert a table");
      ed.InsertItem(QString(), NewTable(ed.RVData.get(), in));
      break;
    }
    case 16: {
      const int kind = in.Next(3);
      if (kind == 0 && place != TPlace::Note) {
        log.Add("insert a note");
        auto note = std::make_unique<TRVFootnoteItemInfo>(ed.RVData.get(), 0, 1, false);
        note->Document()->AddNLWTag(QStringLiteral("new note"), 0, 0, QString());
        ed.InsertItem(QString(), std::move(note));
      } else if (kind == 1) {
        log.Add("insert a label");
        ed.InsertItem(QString(), std::make_unique<TRVLabelItemInfo>(ed.RVData.get(), 0, QStringLiteral("lbl")));
      } else {
        log.Add("insert a control");
        auto button = std::make_unique<QPushButton>();
        button->resize(24, 12);
        ed.InsertControl("button", std::move(button), rvvaBaseline);
      }
      break;
    }
    case 17: {
      // The table commands as the application's table menu runs them, on the current table of the innermost
      // editor.
      TCustomDaruZadeEdit* holder = nullptr;
      TRVTableItemInfo* table = nullptr;
      if (!root.CanChange() || !root.GetCurrentItemEx(holder, table)) {
        log.Add("(no table for a table command)");
        break;
      }
      const int command = in.Next(10);
      static const char* const kNames[] = {"rows above",         "rows below",   "columns left", "columns right",
                                           "delete rows",        "delete columns", "merge cells", "split vertically",
                                           "split horizontally", "unmerge"};
      log.Add(QByteArray(kNames[command]) + (inCell ? " (open cell)" : ""));
      static const TRVTableCommand kCommands[] = {
          TRVTableCommand::InsertRowsAbove, TRVTableCommand::InsertRowsBelow, TRVTableCommand::InsertColsLeft,
          TRVTableCommand::InsertColsRight, TRVTableCommand::DeleteRows,      TRVTableCommand::DeleteCols,
          TRVTableCommand::MergeCells,      TRVTableCommand::SplitVertically, TRVTableCommand::SplitHorizontally};
      // Splits of a selection that grows with each split double the table: past a size no sequence needs to
      // show a fault, the time goes into laying out thousands of cells (the wide-table benchmark's subject).
      constexpr int kMaxSide = 64;
      const bool grows = command < 4 || command == 7 || command == 8;
      if (grows && std::max(table->RowCount(), table->ColCount()) > kMaxSide) {
        log.Add("(the table is too large to grow)");
        break;
      }
      if (command < 9) {
        RunTableCommand(root, kCommands[command]);
        break;
      }
      const bool rows = in.Flag();
      const bool cols = in.Flag();
      if (rows || cols)
        RunTableCommand(root, rows && cols ? TRVTableCommand::Unmerge
                              : rows       ? TRVTableCommand::UnmergeRows
                                           : TRVTableCommand::UnmergeCols);
      break;
    }
    case 18: {
      // A cell selection of the table at the caret (the table the caret is on is the current item).
      auto* table = dynamic_cast<TRVTableItemInfo*>(ed.GetCurrentItem());
      if (!table) {
        log.Add("(no table at the caret to select cells in)");
        break;
      }
      const int r = in.Next(table->RowCount()), c = in.Next(table->ColCount());
      const int dr = in.Next(table->RowCount() - r), dc = in.Next(table->ColCount() - c);
      log.Add(QStringLiteral("select cells %1,%2 +%3,%4").arg(r).arg(c).arg(dr).arg(dc).toUtf8());
      table->Select(r, c, dr, dc);
      break;
    }
    case 19: {
      // Opening a cell: of the table at the caret, else of any table of the current editor.
      TRVTableItemInfo* table = dynamic_cast<TRVTableItemInfo*>(ed.GetCurrentItem());
      if (!table) table = AnyTable(ed, in);
      if (!table) {
        log.Add("(no table to open a cell of)");
        break;
      }
      const int r = in.Next(table->RowCount()), c = in.Next(table->ColCount());
      int mr = r, mc = c;
      table->Rows().GetMainCell(r, c, mr, mc);
      log.Add(QStringLiteral("open cell %1,%2 of table %3").arg(mr).arg(mc).arg(table->GetMyItemNo()).toUtf8());
      table->EditCell(mr, mc);
      break;
    }
    case 20: {
      const bool inRoot = in.Flag();
      QWidget* window = inRoot ? root.viewport() : ed.viewport();
      const QPoint at = PointIn(window, in);
      const bool shift = in.Flag(), twice = !shift && in.Next(4) == 0;
      log.Add(QStringLiteral("%1click at %2,%3 of the %4 editor%5")
                  .arg(shift ? "Shift+" : "")
                  .arg(at.x())
                  .arg(at.y())
                  .arg(inRoot ? "root" : "current")
                  .arg(twice ? " twice" : "")
                  .toUtf8());
      SendClick(window, at, shift ? Qt::ShiftModifier : Qt::NoModifier, twice);
      break;
    }
    case 21:
    case 22: {
      const int how = in.Next(5);
      static const char* const kNames[] = {"copy", "copy RVF", "copy RTF", "copy text", "cut"};
      log.Add(kNames[how]);
      switch (how) {
        case 0: ed.Copy(); break;
        case 1: ed.CopyRVF(); break;
        case 2: ed.CopyRTF(); break;
        case 3: ed.CopyTextW(); break;
        default: ed.CutDef();
      }
      break;
    }
    case 23: {
      const int how = in.Next(4);
      static const char* const kNames[] = {"paste", "paste RVF", "paste RTF", "paste text"};
      log.Add(kNames[how]);
      switch (how) {
        case 0: ed.Paste(); break;
        case 1: ed.PasteRVF(); break;
        case 2: ed.PasteRTF(); break;
        default: ed.PasteTextW();
      }
      break;
    }
    case 24:
      Drag(ed, root, in, log);
      break;
    case 25:
    case 26: {
      const bool byKey = in.Flag();
      log.Add(byKey ? "Ctrl+Z" : "undo");
      if (byKey)
        SendKey(keys, Qt::Key_Z, Qt::ControlModifier);
      else
        ed.Undo();
      break;
    }
    case 27: {
      const bool byKey = in.Flag();
      log.Add(byKey ? "Shift+Ctrl+Z" : "redo");
      if (byKey)
        SendKey(keys, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      else
        ed.Redo();
      break;
    }
    case 28: {
      static const char16_t* const kTexts[] = {u"one\r\ntwo", u"plain", u"\r\n", u"a\tb", u"终"};
      const QString text = QString::fromUtf16(kTexts[in.Next(int(std::size(kTexts)))]);
      const bool before = in.Flag();
      log.Add("insert text \"" + text.toUtf8().replace("\r\n", "\\r\\n") + '"' + (before ? " (caret before)" : ""));
      ed.InsertText(text, before);
      break;
    }
    case 29: {
      const int style = TextStyleChoice(in);
      log.Add("current text style " + QByteArray::number(style) + ", then type \"s\"");
      ed.SetCurTextStyleNo(style);
      SendKey(keys, 0, Qt::NoModifier, QStringLiteral("s"));
      break;
    }
    case 30: {
      // A table where a page break was just inserted: it goes into the new page's empty paragraph. (A cell
      // refuses the page break and takes the table at the caret.)
      log.Add("insert a page break, then a table there");
      ed.InsertPageBreak();
      Settle();
      TCustomDaruZadeEdit& now = *Innermost(&root);
      now.InsertItem(QString(), NewTable(now.RVData.get(), in));
      break;
    }
    case 31: {
      // Line breaks ending the text (in a cell: the cell), perhaps undone and redone.
      const int lines = 1 + in.Next(2);
      const bool again = in.Flag();
      log.Add("Ctrl+End, Shift+Enter " + QByteArray::number(lines) + " times" + (again ? ", undo, redo" : ""));
      SendKey(keys, Qt::Key_End, Qt::ControlModifier);
      for (int i = 0; i < lines; ++i) SendKey(Innermost(&root), Qt::Key_Return, Qt::ShiftModifier);
      if (again) {
        Innermost(&root)->Undo();
        Settle();
        Innermost(&root)->Redo();
      }
      break;
    }
    case 33: {
      // Cells selected in a table of the innermost editor, perhaps given a style or a list at once, as the
      // table commands and a drag over the cells leave them.
      TRVTableItemInfo* table = AnyTable(ed, in);
      if (!table) {
        log.Add("(no table to select cells in)");
        break;
      }
      const int r = in.Next(table->RowCount()), c = in.Next(table->ColCount());
      const int dr = in.Next(table->RowCount() - r), dc = in.Next(table->ColCount() - c);
      log.Add(QStringLiteral("select cells %1,%2 +%3,%4 of table %5").arg(r).arg(c).arg(dr).arg(dc)
                  .arg(table->GetMyItemNo()).toUtf8());
      table->Select(r, c, dr, dc);
      Settle();
      TCustomDaruZadeEdit& now = *Innermost(&root);
      switch (in.Next(4)) {
        case 0: {
          const int style = TextStyleChoice(in);
          log.Add("text style " + QByteArray::number(style) + " over the cells");
          now.ApplyTextStyle(style);
          break;
        }
        case 1: {
          const int style = in.Next(3);
          log.Add("paragraph style " + QByteArray::number(style) + " over the cells");
          now.ApplyParaStyle(style);
          break;
        }
        case 2: {
          const int list = in.Next(2), level = in.Next(2);
          log.Add(QStringLiteral("list %1 level %2 over the cells").arg(list).arg(level).toUtf8());
          now.ApplyListStyle(list, level, 1, false);
          break;
        }
        default:
          break;
      }
      break;
    }
    case 34: {
      // The selection saved as RVF or RTF through the calls (no clipboard), and deleted for a cut.
      const bool rtf = in.Flag(), cut = in.Flag();
      log.Add(QByteArray("save the selection as ") + (rtf ? "RTF" : "RVF") + (cut ? ", delete it" : ""));
      saved.Rtf = rtf;
      saved.Bytes.clear();
      QBuffer out(&saved.Bytes);
      out.open(QIODevice::WriteOnly);
      if (rtf)
        ed.SaveRTFToStream(out, true);
      else
        ed.SaveRVFToStream(out, true);
      if (cut) ed.DeleteSelection();
      break;
    }
    case 35: {
      // What was saved (else a list paragraph with a line break) inserted through the calls, over the
      // selection; the root editor hands the insertion to an open cell.
      const bool rtf = saved.Bytes.isEmpty() ? in.Flag() : saved.Rtf;
      const bool viaRoot = in.Flag();
      QByteArray bytes = saved.Bytes.isEmpty() ? CannedFragment(root, rtf) : saved.Bytes;
      log.Add(QByteArray("insert ") + (saved.Bytes.isEmpty() ? "a list paragraph" : "what was saved") + " as " +
              (rtf ? "RTF" : "RVF") + (viaRoot ? " through the root editor" : ""));
      QBuffer from(&bytes);
      from.open(QIODevice::ReadOnly);
      TCustomDaruZadeEdit& target = viaRoot ? static_cast<TCustomDaruZadeEdit&>(root) : ed;
      if (rtf)
        target.InsertRTFFromStreamEd(from);
      else
        target.InsertRVFFromStreamEd(from);
      break;
    }
    case 36:
      // Everything undone gives the start back and everything redone this document; the sequence goes on
      // from there in the root editor.
      log.Add("undo everything, redo everything");
      CheckUndoRedo(root, start, log);
      break;
    default: {
      log.Add("undo, redo");
      ed.Undo();
      Settle();
      Innermost(&root)->Redo();
    }
  }
}

// ---- the run

struct TRun {
  TFuzzEditor Root;
  std::unique_ptr<TFuzzEditor> NoteEditor;
  TCustomRVNoteItemInfo* Note = nullptr;
};

// Opens the place's cell; false when the document has none.
bool OpenPlace(TRun& run, TPlace place, TChoices& in) {
  TRVEditRVData& data = run.Root.EditData();
  TRVTableItemInfo* table = nullptr;
  for (int i = 0; i < data.ItemCount() && !table; ++i) table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(i));
  if (!table) return false;
  if (place == TPlace::Cell) {
    int r = in.Next(table->RowCount()), c = in.Next(table->ColCount());
    table->Rows().GetMainCell(r, c, r, c);
    table->EditCell(r, c);
    return run.Root.InplaceEditEditor() != nullptr;
  }
  table->EditCell(2, 2);
  TCustomDaruZadeEdit* cell = run.Root.InplaceEditEditor();
  if (!cell) return false;
  TRVEditRVData& cellData = cell->EditData();
  TRVTableItemInfo* inner = nullptr;
  for (int i = 0; i < cellData.ItemCount() && !inner; ++i) inner = dynamic_cast<TRVTableItemInfo*>(cellData.GetItem(i));
  if (!inner) return false;
  const int row = in.Next(2);
  const int col = in.Next(2);
  inner->EditCell(row, col);
  return cell->InplaceEditEditor() != nullptr;
}

// The steps a redo list holds. A group of typing gives its characters back one a step, and a character undone
// right before others joins their group as typing does, so the groups alone do not count them.
int RedoSteps(const TRVUndoList& list) {
  int steps = 0;
  for (int g = 0; g < list.Count(); ++g) {
    const auto* typing = dynamic_cast<const TRVRedoTypingInfo*>(list[g]->First());
    steps += typing ? typing->CharCount() : 1;
  }
  return steps;
}

// Undo until nothing is left gives the start back, and redo the end, byte for byte.
void CheckUndoRedo(TFuzzEditor& ed, const QByteArray& start, TLog& log) {
  ed.EditData().DestroyInplaceEditor();
  Settle();
  const QByteArray end = ed.SaveItems();
  const int redoAtEnd = RedoSteps(*ed.EditData().RedoList);
  int steps = 0;
  while (ed.UndoAction() != rvutNone) {
    // Typing is taken back a character a step.
    if (++steps > 5000) log.Fail("undo does not come to an end");
    ed.Undo();
    Settle();
    ed.EditData().DestroyInplaceEditor();
    Settle();
    CheckAfterOperation(ed, log);
  }
  const QByteArray undone = ed.SaveItems();
  if (undone != start) log.Fail("undoing everything does not give the starting document back", Difference(start, undone));
  // Redo until the redo list is as it was at the end: steps undone before the end stay for redo beyond it.
  while (RedoSteps(*ed.EditData().RedoList) > redoAtEnd) {
    if (--steps < -5000) log.Fail("redo does not come to an end");
    ed.Redo();
    Settle();
    ed.EditData().DestroyInplaceEditor();
    Settle();
    CheckAfterOperation(ed, log);
  }
  const QByteArray redone = ed.SaveItems();
  if (redone != end) log.Fail("redoing everything does not give the final document back", Difference(end, redone));
}

// ---- routes that must agree

// Keys at a caret of the innermost editor; what the document became, then the change taken back (undo must
// give the document back). False when the keys or the undo left that editor (a cell closed).
// The items of a text with their options (1 continues the line, 2 page break, 4 line break), for a message.
QByteArray ItemsWithOptions(TCustomRVData& data) {
  QByteArray s;
  for (int i = 0; i < data.ItemCount() && i < 60; ++i)
    s += " " + QByteArray::number(data.GetItem(i)->StyleNo) +
         (data.GetItem(i)->StyleNo >= 0 ? "\"" + data.GetItemTextW(i).toUtf8() + "\"" : QByteArray()) + "/" +
         QByteArray::number(data.GetItem(i)->ItemOptions & (rvioSameAsPrev | rvioPageBreakBefore | rvioBR));
  return s;
}

bool AfterKeys(TFuzzEditor& top, TCustomDaruZadeEdit* ed, int itemNo, int offs,
               std::initializer_list<std::pair<int, Qt::KeyboardModifiers>> keys, const QByteArray& before,
               QByteArray& after, QByteArray& shown, TLog& log, const QByteArray& what) {
  ed->EditData().SetSelectionBounds(itemNo, offs, itemNo, offs);
  for (const auto& [key, mods] : keys) SendKey(ed, key, mods);
  Settle();
  if (Innermost(&top) != ed) return false;
  after = top.SaveItems();
  shown = ItemsWithOptions(*ed->RVData);
  if (after == before) return true;
  ed->Undo();
  Settle();
  if (Innermost(&top) != ed) return false;
  if (const QByteArray undone = top.SaveItems(); undone != before)
    log.Fail("undoing a deletion does not give the document back", what + "\n" + Difference(before, undone));
  return true;
}

// Delete moves one caret stop right and runs Backspace there; only at the end of a line has it steps of its
// own. Where those join two paragraphs they give what Backspace at the next paragraph's start gives, but for
// what Backspace there takes first or alone: a page break, a list marker, a full-width item on either side; a
// wrapped line's end (Backspace at a continuation line's start takes the previous line's last character), and
// the document's end (Delete does nothing there), part the routes.
bool DeleteIsBackspaceFurtherOn(TRVEditRVData& data, int itemNo, int offs) {
  int d = -1, dOffs = 0;
  data.Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
  if (d < 0 || d >= data.DrawItems->Count()) return false;
  const int count = data.DrawItems->Count();
  if (dOffs < data.GetOffsAfterDrawItem(d) || (d + 1 < count && !data.IsDrawItemLineStart(d + 1))) return true;
  if (d + 1 >= count || !data.IsDrawItemParaStart(d + 1) && !data.GetItem((*data.DrawItems)[d + 1]->ItemNo)->BR())
    return false;
  // An empty item right after a list marker: Delete takes the marker with it, Backspace from the next line
  // keeps the marker for that line.
  const int iNo = (*data.DrawItems)[d]->ItemNo;
  if (iNo > 0 && data.GetItemStyle(iNo - 1) == rvsListMarker && data.GetItemStyle(iNo) >= 0 &&
      data.ItemLength(iNo) == 0)
    return false;
  const TCustomRVItemInfo* i = data.GetItem(iNo);
  const int jNo = (*data.DrawItems)[d + 1]->ItemNo;
  const TCustomRVItemInfo* j = data.GetItem(jNo);
  // Two empty lines in a row: Delete on the first removes its own empty item (the next line stays, taking the
  // line start over), Backspace on the second removes that one. Each key keeps the other line's styles, tag
  // and paragraph or line break.
  if (i->StyleNo >= 0 && data.ItemLength(iNo) == 0 && j->StyleNo >= 0 && data.ItemLength(jNo) == 0) return false;
  return !i->GetBoolValue(rvbpFullWidth) && !j->GetBoolValue(rvbpFullWidth) && !j->PageBreakBefore() &&
         j->StyleNo != rvsListMarker;
}

// Delete at a caret gives the document that Right and then Backspace give; Ctrl+Delete at a word's start
// (after a blank, inside a text item and a line) the one that Ctrl+Right and then Ctrl+Backspace give, the
// latter taking the blanks before the caret with the word before them, so at a word's start and nowhere else
// they take the same characters. RVF compared.
void CheckDeleteTwins(TFuzzEditor& top, TChoices& in, TLog& log) {
  Settle();
  TCustomDaruZadeEdit* ed = Innermost(&top);
  TRVEditRVData& data = ed->EditData();
  for (int round = 0; round < 6 && data.ItemCount() > 0 && Innermost(&top) == ed; ++round) {
    int itemNo = 0, offs = 0;
    ChoosePosition(*ed, in, itemNo, offs);
    // Where SetSelectionBounds puts the caret (past a list marker, into a shown item).
    data.SetSelectionBounds(itemNo, offs, itemNo, offs);
    Settle();
    if (Innermost(&top) != ed) return;
    itemNo = ed->CurItemNo();
    offs = ed->OffsetInCurItem();
    const bool ctrl = round % 3 == 2;
    if (ctrl) {
      if (data.GetItemStyle(itemNo) < 0 || offs < 2 || offs > data.ItemLength(itemNo)) continue;
      const QString text = data.GetItemTextW(itemNo);
      if (!text[offs - 2].isSpace() || text[offs - 1].isSpace()) continue;
      data.SetSelectionBounds(itemNo, offs, itemNo, offs);
      int lineStart = -1, d = -1, dOffs = 0;
      data.Item2DrawItem(itemNo, offs, lineStart, dOffs, rvdpBetterBelow);
      SendKey(ed, Qt::Key_Right, Qt::ControlModifier);
      if (Innermost(&top) != ed) return;
      data.Item2DrawItem(ed->CurItemNo(), ed->OffsetInCurItem(), d, dOffs, rvdpBetterBelow);
      // Ctrl+Right past the item or onto the next line: Ctrl+Backspace would take another item's characters.
      if (ed->CurItemNo() != itemNo || ed->OffsetInCurItem() <= offs || d != lineStart) continue;
    } else if (!DeleteIsBackspaceFurtherOn(data, itemNo, offs)) {
      continue;
    }
    const QByteArray before = top.SaveItems();
    const QByteArray where = QStringLiteral("at %1:%2 of").arg(itemNo).arg(offs).toUtf8() + ItemsWithOptions(*ed->RVData);
    QByteArray deleted, backspaced, deletedShown, backspacedShown;
    const auto mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const QByteArray what = (ctrl ? "Ctrl+Delete " : "Delete ") + where;
    if (!AfterKeys(top, ed, itemNo, offs, {{Qt::Key_Delete, mods}}, before, deleted, deletedShown, log, what) ||
        !AfterKeys(top, ed, itemNo, offs, {{Qt::Key_Right, mods}, {Qt::Key_Backspace, mods}}, before, backspaced,
                   backspacedShown, log, what))
      return;
    if (deleted != backspaced)
      log.Fail(ctrl ? "Ctrl+Delete does not give what Ctrl+Right and Ctrl+Backspace give"
                    : "Delete does not give what Right and Backspace give",
               what + "\ndeleted:" + deletedShown + "\nbackspaced:" + backspacedShown + "\n" +
                   Difference(deleted, backspaced));
  }
}

// What a selection route left: the normalized bounds, the selected text and how often OnSelect fired.
struct TSelected {
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  QString Text;
  int News = 0;
  QByteArray Show() const {
    return QStringLiteral("%1:%2 to %3:%4, \"%5\", OnSelect %6 times")
        .arg(StartNo).arg(StartOffs).arg(EndNo).arg(EndOffs).arg(Text).arg(News).toUtf8();
  }
};

// The mouse point of an item position of a text draw item (the tests' font: 8 px a character), in the
// editor's window; false when the window does not show it.
bool TextPoint(TCustomDaruZadeEdit& ed, int d, int dOffs, QPoint& at) {
  TRVEditRVData& data = ed.EditData();
  const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
  at = QPoint(dli->Left + (dOffs - 1) * 8 - data.GetHOffs() + 1, dli->Top + dli->Height / 2 - data.GetVOffs());
  if (!ed.viewport()->rect().adjusted(2, 2, -2, -2).contains(at)) return false;
  // Only a point the editor itself finds at that position: the routes are compared, not the hit test.
  TCustomRVFormattedData* found = nullptr;
  int itemNo = -1, offs = 0;
  return ed.GetItemAt(at.x(), at.y(), found, itemNo, offs, false) && found == ed.RVData.get() &&
         itemNo == dli->ItemNo && offs == dli->Offs + dOffs - 1;
}

// Selection routes agree: the mouse, the keys and the API selecting the same range give the same bounds and
// text, and each call of the API and each key fires OnSelect once (a drag fires it as it goes, so only its
// result is compared). Ranges: the whole text (SelectAll; Ctrl+Home then Shift+Ctrl+End; SetSelectionBounds
// from the first position to the last), a run of characters in one line of a text item (SetSelectionBounds;
// Shift+Right from its start; a mouse drag; a Shift+click), a control (SelectControl; SetSelectionBounds over
// it; Shift+Right from before it) and a word (SelectWordAt; a double click).
void CheckSelectionTwins(TFuzzEditor& top, TChoices& in, TLog& log) {
  Settle();
  TCustomDaruZadeEdit* ed = Innermost(&top);
  TRVEditRVData& data = ed->EditData();
  if (data.ItemCount() == 0 || !data.DrawItems || data.DrawItems->Count() == 0) return;
  int news = 0;
  top.OnSelect = [&news](TCustomDaruZade*) { ++news; };
  const auto noHandler = qScopeGuard([&top] { top.OnSelect = nullptr; });
  const auto stillHere = [&] { return Innermost(&top) == ed; };
  // A caret for the next route; false when that closed the editor (a cell's move posted by a key).
  const auto caretAt = [&](int itemNo, int offs) {
    data.SetSelectionBounds(itemNo, offs, itemNo, offs);
    Settle();
    news = 0;
    return stillHere();
  };
  const auto read = [&] {
    TSelected s;
    ed->GetSelectionBounds(s.StartNo, s.StartOffs, s.EndNo, s.EndOffs, true);
    // One place, two names: SetSelectionBounds moves an end on a list marker to the item after it, where
    // SelectAll and the keys may leave it before the marker; and the end of an item is the start of the next
    // one on its line. Both are read as the latter.
    // Hidden items take no room: a place before, inside or after them is the place after them.
    for (auto [no, offs] : {std::pair{&s.StartNo, &s.StartOffs}, std::pair{&s.EndNo, &s.EndOffs}})
      while (*no >= 0 && *no + 1 < data.ItemCount() &&
             (data.GetItemStyle(*no) == rvsListMarker || data.IsInvisibleItem(*no) ||
              (*offs >= data.GetOffsAfterItem(*no) &&
               (data.GetItem(*no + 1)->SameAsPrev() || data.IsInvisibleItem(*no + 1))))) {
        ++*no;
        *offs = data.GetOffsBeforeItem(*no);
      }
    s.Text = ed->GetSelTextW();
    s.News = news;
    return s;
  };
  // A route's result against the API's: the same bounds and text; the API fired OnSelect once.
  const auto compare = [&](const char* range, const TSelected& api, const TSelected& other, const char* route,
                           bool countNews) {
    if (api.News != 1) log.Fail("selecting through the API does not fire OnSelect once", QByteArray(range) + ": " + api.Show());
    if (api.StartNo != other.StartNo || api.StartOffs != other.StartOffs || api.EndNo != other.EndNo ||
        api.EndOffs != other.EndOffs || api.Text != other.Text || (countNews && other.News != 1))
      log.Fail("two routes to one selection part",
               QByteArray(range) + ": the API gives " + api.Show() + "; " + route + " gives " + other.Show());
  };

  // The whole text.
  {
    const int last = data.ItemCount() - 1;
    if (!caretAt(0, data.GetOffsBeforeItem(0))) return;
    data.SetSelectionBounds(0, data.GetOffsBeforeItem(0), last, data.GetOffsAfterItem(last));
    const TSelected api = read();
    if (!caretAt(0, data.GetOffsBeforeItem(0))) return;
    ed->SelectAll();
    const TSelected all = read();
    if (!stillHere()) return;
    // SelectAll starts on the first draw item, while SetSelectionBounds moves an end on a list marker to the
    // item after it: in a text of only a marker and an empty item that leaves the API an empty range, which
    // selects nothing, where SelectAll selects the marker.
    const bool onlyAnEmptyListItem = data.ItemCount() == 2 && data.GetItemStyle(0) == rvsListMarker &&
                                     data.GetItemStyle(1) >= 0 && data.ItemLength(1) == 0;
    if (!onlyAnEmptyListItem) compare("the whole text", api, all, "SelectAll", true);
    SendKey(ed, Qt::Key_Home, Qt::ControlModifier);
    news = 0;
    SendKey(ed, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    if (!stillHere()) return;
    compare("the whole text", api, read(), "Ctrl+Home, Shift+Ctrl+End", true);
  }

  // A run of characters in one line of a text item.
  for (int round = 0; round < 2; ++round) {
    const int d = in.Next(data.DrawItems->Count());
    const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
    const int itemNo = dli->ItemNo;
    if (data.GetItemStyle(itemNo) < 0 || dli->Length < 1) continue;
    const int a = 1 + in.Next(dli->Length + 1), b = 1 + in.Next(dli->Length + 1);
    if (a >= b) continue;
    QPoint from, to;
    if (!TextPoint(*ed, d, a, from) || !TextPoint(*ed, d, b, to)) continue;
    const int sOffs = dli->Offs + a - 1, eOffs = dli->Offs + b - 1;
    const QByteArray range = QStringLiteral("characters %1 to %2 of item %3").arg(sOffs).arg(eOffs).arg(itemNo).toUtf8();
    if (!caretAt(itemNo, sOffs)) return;
    data.SetSelectionBounds(itemNo, sOffs, itemNo, eOffs);
    const TSelected api = read();
    if (!caretAt(itemNo, sOffs)) return;
    for (int k = a; k < b; ++k) {
      news = 0;
      SendKey(ed, Qt::Key_Right, Qt::ShiftModifier);
      if (!stillHere()) return;
      if (news != 1) log.Fail("Shift+Right does not fire OnSelect once", range + ": " + read().Show());
    }
    compare(range, api, read(), "Shift+Right", true);
    // The keys scroll to the caret: the points are taken again where the mouse goes.
    if (!caretAt(itemNo, sOffs)) return;
    if (!TextPoint(*ed, d, a, from) || !TextPoint(*ed, d, b, to)) continue;
    QPointer<QWidget> window = ed->viewport();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    if (window) QTest::mouseMove(window, to);
    if (window) QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    Settle();
    if (!stillHere()) return;
    compare(range, api, read(), "a drag", false);
    if (!caretAt(itemNo, sOffs)) return;
    if (!TextPoint(*ed, d, b, to)) continue;
    SendClick(ed->viewport(), to, Qt::ShiftModifier, false);
    Settle();
    if (!stillHere()) return;
    compare(range, api, read(), "a Shift+click", false);
  }

  // A control of the text.
  for (int i = 0; i < data.ItemCount(); ++i) {
    auto* item = dynamic_cast<TRVControlItemInfo*>(data.GetItem(i));
    if (!item || !item->Control()) continue;
    const QByteArray range = "the control of item " + QByteArray::number(i);
    if (!caretAt(i, 0)) return;
    data.SetSelectionBounds(i, 0, i, 1);
    const TSelected api = read();
    if (!caretAt(i, 0)) return;
    if (!ed->SelectControl(item->Control())) log.Fail("SelectControl does not find a control of the text", range);
    if (!stillHere()) return;
    compare(range, api, read(), "SelectControl", true);
    if (!caretAt(i, 0)) return;
    SendKey(ed, Qt::Key_Right, Qt::ShiftModifier);
    if (!stillHere()) return;
    compare(range, api, read(), "Shift+Right", true);
    break;
  }

  // The word under a point of a text line.
  {
    const int d = in.Next(data.DrawItems->Count());
    const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
    const int itemNo = dli->ItemNo;
    QPoint at;
    // The caret is placed first: placing it may scroll, and the point is taken where the mouse goes.
    const int dOffs = data.GetItemStyle(itemNo) >= 0 && dli->Length > 0 ? 1 + in.Next(dli->Length) : 0;
    const auto pointInside = [&] {
      if (!TextPoint(*ed, d, dOffs, at)) return false;
      at.rx() += 3;  // inside the character
      return true;
    };
    if (dOffs > 0 && caretAt(itemNo, data.GetOffsBeforeItem(itemNo)) && pointInside()) {
      const QByteArray range = QStringLiteral("the word at %1,%2").arg(at.x()).arg(at.y()).toUtf8();
      ed->SelectWordAt(at.x(), at.y());
      const TSelected word = read();
      if (!stillHere()) return;
      if (word.News != 1) log.Fail("SelectWordAt does not fire OnSelect once", range + ": " + word.Show());
      if (!caretAt(itemNo, data.GetOffsBeforeItem(itemNo))) return;
      if (!pointInside()) return;
      SendClick(ed->viewport(), at, Qt::NoModifier, true);
      Settle();
      if (!stillHere()) return;
      const TSelected clicked = read();
      if (word.StartNo != clicked.StartNo || word.StartOffs != clicked.StartOffs || word.EndNo != clicked.EndNo ||
          word.EndOffs != clicked.EndOffs || word.Text != clicked.Text)
        log.Fail("two routes to one selection part", range + ": SelectWordAt gives " + word.Show() +
                                                          "; a double click gives " + clicked.Show());
    }
  }
  if (stillHere()) caretAt(0, data.GetOffsBeforeItem(0));
}

// The draw items of a laid-out text and of its tables' cells, one line each: item, piece, place and size.
// Tops are taken from the first draw item's: a page holds its top margin outside the text, the screen inside.
void PlacedItems(TCustomRVFormattedData& data, QByteArray& out, int depth = 0) {
  if (!data.DrawItems || data.DrawItems->Count() == 0 || depth > 8) return;
  const int top = (*data.DrawItems)[0]->Top;
  for (int d = 0; d < data.DrawItems->Count(); ++d) {
    const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
    out += QByteArray(depth * 2, ' ') + QStringLiteral("%1/%2+%3 at %4,%5 size %6x%7\n")
                                            .arg(dli->ItemNo).arg(dli->Offs).arg(dli->Length).arg(dli->Left)
                                            .arg(dli->Top - top).arg(dli->Width).arg(dli->Height).toUtf8();
    // A table on a page lays its cells out in printed copies of their own.
    const auto* printed = dynamic_cast<const TRVTablePrintInfo*>(dli);
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(data.GetItem(dli->ItemNo)))
      for (int r = 0; r < table->RowCount(); ++r)
        for (int c = 0; c < table->ColCount(); ++c) {
          TCustomRVFormattedData* cell = printed ? static_cast<TCustomRVFormattedData*>(printed->CellDoc(r, c))
                                                 : table->Cells(r, c);
          if (!cell || !cell->DrawItems || cell->DrawItems->Count() == 0) continue;
          out += QByteArray(depth * 2 + 1, ' ') + "cell " + QByteArray::number(r) + "," + QByteArray::number(c) + "\n";
          PlacedItems(*cell, out, depth + 1);
        }
  }
}

// The page and the screen agree: the text laid out for pages (the report route, on a canvas of the screen's
// resolution, a page as wide as the screen's window) places the same pieces of the same items where the
// screen places them. What pages leave off (marks, the selection, hover, checkpoints) is only drawn, and
// places nothing.
void CheckPageAgainstScreen(TFuzzEditor& ed, TLog& log) {
  TRVReportHelper helper;
  TReportDaruZade& page = helper.DaruZade();
  page.SetStyle(ed.Style());
  page.RVFOptions = TFuzzEditor::kFullRVF & ~(rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout);
  QByteArray items = ed.SaveItems();
  QBuffer in(&items);
  in.open(QIODevice::ReadOnly);
  if (!page.LoadRVFFromStream(in)) log.Fail("a document does not load into the report");
  const std::unique_ptr<rv::TCanvas> canvas = rv::TCanvas::CreateMeasuringCanvas();
  helper.Init(canvas.get(), ed.viewport()->width());
  for (int pages = 0; helper.FormatNextPage(1 << 20) && pages < 1000; ++pages) {
  }
  // Items wider than the window (a wide table) widen the screen's text, while a page keeps its width.
  if (ed.RVData->TextWidth > page.RVData->TextWidth) return;
  QByteArray screen, printed;
  PlacedItems(*ed.RVData, screen);
  PlacedItems(*page.RVData, printed);
  if (screen != printed) log.Fail("the page places the items otherwise than the screen", Difference(screen, printed));
}

// The document saves, loads and saves the same; exports succeed and RTF read back keeps the text.
void CheckFormats(TFuzzEditor& ed, TLog& log) {
  const QByteArray saved = ed.SaveFull();
  {
    TFuzzEditor other;
    QBuffer in;
    in.setData(saved);
    in.open(QIODevice::ReadOnly);
    if (!other.LoadRVFFromStream(in)) log.Fail("a saved document does not load");
    const QByteArray again = other.SaveFull();
    if (again != saved) log.Fail("a saved document loads and saves other bytes", Difference(saved, again));
  }
  QString text;
  CollectText(*ed.RVData, text);
  QByteArray rtf;
  {
    QBuffer out(&rtf);
    out.open(QIODevice::WriteOnly);
    if (!ed.SaveRTFToStream(out, false)) log.Fail("RTF export fails");
  }
  {
    QByteArray docx;
    QBuffer out(&docx);
    out.open(QIODevice::WriteOnly);
    if (!ed.SaveDocXToStream(out, false)) log.Fail("DOCX export fails");
  }
  {
    QByteArray html;
    QBuffer out(&html);
    out.open(QIODevice::WriteOnly);
    // The pictures' path is a prefix of their names: without its separator they would land beside the folder.
    if (!ed.SaveHTMLToStream(out, Setup().Pictures.path() + u'/', QStringLiteral("t"), QStringLiteral("img"), {}))
      log.Fail("HTML export fails");
    QDir pictures(Setup().Pictures.path());
    for (const QString& name : pictures.entryList(QDir::Files)) pictures.remove(name);
  }
  TFuzzEditor back;
  // Hidden text is read back too (a reader drops it by default), so that the writer's hidden text is checked.
  back.RTFReadProperties().SetSkipHiddenText(false);
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  if (!back.LoadRTFFromStream(in)) log.Fail("exported RTF does not read back", rtf);
  QString backText;
  CollectText(*back.RVData, backText);
  if (backText != text) {
    Difference(ed.SaveFull(), rtf);  // both files for a closer look
    log.Fail("exported RTF reads back with other text", text.toUtf8() + "\n----\n" + backText.toUtf8());
  }
  QString paras, backParas;
  CollectText(*ed.RVData, paras, true, ed.RVData.get());
  CollectText(*back.RVData, backParas, true, ed.RVData.get());
  if (backParas != paras) {
    Difference(ed.SaveFull(), rtf);
    log.Fail("exported RTF reads back with other paragraphs", paras.toUtf8() + "\n----\n" + backParas.toUtf8());
  }
}

void RunSequence(QByteArrayView bytes, TPlace place) {
  Setup();
  TChoices in(bytes, true);
  TLog log;
  TRun run;
  BuildDocument(*run.Root.RVData, in, place, false);
  run.Root.Format();
  run.Root.setFocus();
  TFuzzEditor* editor = &run.Root;
  if (place == TPlace::Note) {
    TRVEditRVData& data = run.Root.EditData();
    for (int i = 0; i < data.ItemCount() && !run.Note; ++i) run.Note = dynamic_cast<TCustomRVNoteItemInfo*>(data.GetItem(i));
    if (!run.Note) FuzzFailure("the starting document has no note");
    // The note's text in an editor of its own, as a note is edited, with the sheet of the document.
    run.NoteEditor = std::make_unique<TFuzzEditor>(run.Root.StyleSheet.get());
    QByteArray noteRVF;
    QBuffer out(&noteRVF);
    out.open(QIODevice::WriteOnly);
    if (!SaveRVFToStream(*run.Note->Document(), out, false, clNone, nullptr, nullptr, false))
      FuzzFailure("a note's text does not save");
    QBuffer noteIn(&noteRVF);
    noteIn.open(QIODevice::ReadOnly);
    if (!run.NoteEditor->LoadRVFFromStream(noteIn)) FuzzFailure("a note's text does not load into an editor");
    run.NoteEditor->Format();
    run.NoteEditor->setFocus();
    editor = run.NoteEditor.get();
  }
  const QByteArray start = editor->SaveItems();
  const QByteArray rootStart = run.Root.SaveItems();
  if (place == TPlace::Cell || place == TPlace::NestedCell) {
    if (!OpenPlace(run, place, in)) FuzzFailure("the place's cell does not open");
    if (run.Root.SaveItems() != start) FuzzFailure("opening a cell changes the saved document", Difference(start, run.Root.SaveItems()));
  }
  const int count = 10 + in.Next(91);
  TSaved saved;
  for (int i = 0; i < count && !in.Done(); ++i) {
    try {
      RunOperation(*editor, in, log, place, saved, start);
      Settle();
    } catch (const std::exception& e) {
      log.Fail("an exception escapes the editor", e.what());
    }
    CheckAfterOperation(*editor, log);
    // TAVRINO_FUZZ_LOG=2: the document's size and digest after each operation, to see which one changed it.
    if (const char* level = std::getenv("TAVRINO_FUZZ_LOG"); level && QByteArrayView(level) == "2") {
      const QByteArray items = editor->SaveItems();
      log.Add("  = " + QByteArray::number(items.size()) + " bytes, " +
              QCryptographicHash::hash(items, QCryptographicHash::Md5).toHex().left(8) + ":" +
              ItemsWithOptions(*Innermost(editor)->RVData));
    }
  }
  try {
    // The routes' places come from the whole input, so the operations read the bytes as they always did.
    const QByteArray salt = QCryptographicHash::hash(bytes.toByteArray(), QCryptographicHash::Sha256).repeated(2);
    TChoices twins(salt);
    CheckDeleteTwins(*editor, twins, log);
    CheckSelectionTwins(*editor, twins, log);
    CheckUndoRedo(*editor, start, log);
    CheckPageAgainstScreen(*editor, log);
    CheckFormats(*editor, log);
    if (place == TPlace::Note) {
      // The edited text goes back into the note as one step of the document.
      const QByteArray before = run.Root.SaveItems();
      if (before != rootStart) log.Fail("editing a note's text in its own editor changed the document");
      QByteArray text = run.NoteEditor->SaveItems();
      QBuffer noteIn(&text);
      noteIn.open(QIODevice::ReadOnly);
      if (!run.Note->ReplaceDocumentEd(&noteIn)) log.Fail("the edited text does not go back into the note");
      run.Root.Format();
      CheckAfterOperation(run.Root, log);
      const QByteArray after = run.Root.SaveItems();
      CheckUndoRedo(run.Root, rootStart, log);
      if (run.Root.SaveItems() != after) log.Fail("the note's new text is not redone");
      CheckFormats(run.Root, log);
    }
  } catch (const std::exception& e) {
    log.Fail("an exception escapes the editor", e.what());
  }
  // The operations run, for a look at what an input does.
  if (std::getenv("TAVRINO_FUZZ_LOG")) std::fprintf(stderr, "%s", log.Text.constData());
  QGuiApplication::clipboard()->clear();
}

// Seeds: a few sequences of each kind of operation over the whole document.
std::vector<QByteArray> Seeds(const QString&) {
  std::vector<QByteArray> seeds;
  // Hex: the document's choices, the place's cell, the count, then the operations and their choices.
  const char* const kSeeds[] = {
      "ff00000000140301030204050601070019001b000a010b02",
      "7f01000100300805020903080101150017011604170219001901",
      "2f00010101400c000002010d0105050e000f0101011101110012000001011106011301011000100110021801013020",
      "cf010100002814004020000008000102051800003040011c00011d02011e010406001a001a011b00",
      // Hidden text, a page break with a table put where it broke, line breaks ending the text undone and
      // redone.
      "070a1e0101011f010121200020011e0000190019001b001b00",
      "40000200141f0100211f00011e000005001a001b00200121",
      // Marked: a cell typed in with a style between, Ctrl+Home out of it, a picture there, a style over the
      // table from the text after it back to the picture, everything undone and redone.
      "ed0240001413010103000a010304000a000d000505000803010000000a0224",
      // Marked: a line break cut, a paragraph style, RVF pasted; the same through the saving calls.
      "ed02400000001403000500000115040b0117010300050000012200010b012300",
      // Marked: paragraphs typed, a list over some, cut, all selected, RTF pasted, Ctrl+Shift+Right, three undos.
      "ed024000000050030404030404030404030404030404030404030404030404080701000402"
      "0c000000000015040900170200090119001900190024",
  };
  for (const char* s : kSeeds) seeds.push_back(QByteArray::fromHex(s));
  return seeds;
}

void RunText(QByteArrayView b) { RunSequence(b, TPlace::Text); }
void RunCell(QByteArrayView b) { RunSequence(b, TPlace::Cell); }
void RunNestedCell(QByteArrayView b) { RunSequence(b, TPlace::NestedCell); }
void RunNote(QByteArrayView b) { RunSequence(b, TPlace::Note); }

const TFuzzRegistrar kText{{"editops_text", RunText, {}, Seeds}};
const TFuzzRegistrar kCell{{"editops_cell", RunCell, {}, Seeds}};
const TFuzzRegistrar kNestedCell{{"editops_nested", RunNestedCell, {}, Seeds}};
const TFuzzRegistrar kNote{{"editops_note", RunNote, {}, Seeds}};

}  // namespace
}  // namespace tavrino::fuzz
