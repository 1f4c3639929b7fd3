/*
 * Saves tables to and loads them from a binary component stream. TRVTableSW is the root component:
 * it holds the table's properties under "T", its cells under "C" and then the lists of row values,
 * while each cell goes through the TD wrapper. The rectangle, page or selection to write, and the
 * row where loading starts, travel in the table's FStreamSaveInfo, which TSaveInfoScope must set
 * before Write or Read and puts back afterwards. RVF saving and loading, Assign and the plain
 * stream methods all run through this pair and differ in how they fill that information.
 */
#include "richtext/table/rvtablestream.h"

#include <QBuffer>
#include <algorithm>

#include "platform/base/errors.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstylestream.h"
#include "richtext/document/rvlayout.h"
#include "richtext/table/rvtableprint.h"

namespace tavrino::rv {

namespace {

const QString kWrongEndOfCells = QStringLiteral("Wrong end of cells list");

const char* const kBackStyleNames[] = {"rvbsColor", "rvbsStretched", "rvbsTiled", "rvbsCentered"};
const char* const kRotationNames[] = {"rvrotNone", "rvrot90", "rvrot180", "rvrot270"};

// Little-endian, whatever the machine: bytes 1, 2, 0, 0 give 513. Going through uint8_t keeps
// bytes above 127 from being sign-extended. The caller must have checked that four bytes are
// there.
int32_t Int32At(QByteArrayView data, qsizetype pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + pos);
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The inverse of Int32At: 513 goes out as bytes 1, 2, 0, 0.
void AppendInt32(QByteArray& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
  out.append(b, 4);
}

// A cell's content: a 4-byte length, then the cell as RVF.
QByteArray CellData(TRVTableCellData& cell) {
  QByteArray rvf;
  QBuffer buffer(&rvf);
  buffer.open(QIODevice::WriteOnly);
  // An edited cell's content is in its editor.
  SaveRVFToStream(*cell.GetRVData(), buffer, false, clNone, nullptr, nullptr, false);
  // The RVF is made first because its length stands in front of it.
  QByteArray out;
  AppendInt32(out, int32_t(rvf.size()));
  out.append(rvf);
  return out;
}

// One printed page of a cell (or the pages from it on): a 4-byte length (0 for no page), then that page as RVF.
QByteArray CellPageData(TCellPtblRVData& printed, int page, bool fromPage) {
  QByteArray rvf;
  // For page 0 or below nothing is saved, and the result is just the four zero bytes of the
  // length.
  if (page > 0) {
    QBuffer buffer(&rvf);
    buffer.open(QIODevice::WriteOnly);
    TRVLayoutInfo layout;
    if (fromPage)
      printed.SaveFromPageAsRVF(buffer, page, clNone, nullptr, &layout);
    else
      printed.SavePageAsRVF(buffer, page, clNone, nullptr, &layout);
  }
  QByteArray out;
  AppendInt32(out, int32_t(rvf.size()));
  out.append(rvf);
  return out;
}

// The choice to save pictures belongs to the running save, so a table without save information, or
// a cell without a table, writes none.
bool SavesPicture(const TRVBackground* background, const TRVTableItemInfo* table) {
  return background && background->Image && !background->Image->Empty() && table && table->FStreamSaveInfo &&
         table->FStreamSaveInfo->SavePictures;
}

// Built on first use and shared afterwards. The plain properties go straight to fields or
// accessors; the content and the background picture have writers and readers of their own, because
// they depend on the save in progress.
const TPropertyTable<TRVTableCellData>& CellProperties() {
  static const TPropertyTable<TRVTableCellData> t = [] {
    using C = TRVTableCellData;
    TPropertyTable<C> t("TRVTableCellData");
    t.Color("Color", [](const C& c) { return c.FColor; }, [](C& c, TColor v) { c.FColor = v; }, clNone)
        .Color("BorderColor", [](const C& c) { return c.FBorderColor; }, [](C& c, TColor v) { c.FBorderColor = v; },
               clNone)
        .Color("BorderLightColor", [](const C& c) { return c.FBorderLightColor; },
               [](C& c, TColor v) { c.FBorderLightColor = v; }, clNone)
        .Integer("BestWidth", [](const C& c) { return c.FBestWidth; }, [](C& c, int64_t v) { c.FBestWidth = int(v); }, 0)
        .Integer("BestHeight", [](const C& c) { return c.FBestHeight; },
                 [](C& c, int64_t v) { c.FBestHeight = int(v); }, 0)
        .Object("VisibleBorders", [](C& c) -> TRVBooleanRect& { return c.FVisibleBorders; },
                BooleanRectStreamProperties())
        .Enum("VAlign", [](const C& c) { return c.FVAlign; }, [](C& c, int v) { c.FVAlign = TRVCellVAlign(v); },
              rvcVDefault, RVCellVAlignNames)
        .Enum("BackgroundStyle", [](const C& c) { return c.BackgroundStyle(); },
              [](C& c, int v) { c.SetBackgroundStyle(TRVItemBackgroundStyle(v)); }, rvbsColor, kBackStyleNames)
        .String("BackgroundImageFileName", [](const C& c) { return c.FBackgroundImageFileName; },
                [](C& c, const QString& v) { c.FBackgroundImageFileName = v; })
        .String("Hint", [](const C& c) { return c.FHint; }, [](C& c, const QString& v) { c.FHint = v; })
        .Enum("Rotation", [](const C& c) { return c.FRotation; }, [](C& c, int v) { c.FRotation = TRVDocRotation(v); },
              rvrotNone, kRotationNames)
        .Integer("Tag", [](const C& c) { return c.FTag; }, [](C& c, int64_t v) { c.FTag = int(v); }, 0)
        .Add(
            "Data",
            [](const C& c, TComponentWriter& w, const QByteArray& n) {
              // The writer is handed a const cell, but reaching its content takes a non-const one.
              C& cell = const_cast<C&>(c);
              // WriteCell sets this state for cells outside a saved selection: their colours,
              // sizes and other plain properties still go out, their content does not.
              if (cell.State & rvstDoNotSaveContent) return;
              const TRVTableItemInfo* table = cell.GetTable();
              const TRVTableStreamSaveInfo* info = table ? table->FStreamSaveInfo : nullptr;
              // When a printed page is saved, WriteCells has left the cell's printed copy and page
              // number in the save information, and only that piece is written. Without a printed
              // copy, or with one that has no pages, the whole content is saved below.
              if (auto* printed = info ? dynamic_cast<TCellPtblRVData*>(info->CellPtblRVData) : nullptr;
                  printed && printed->HasPages()) {
                w.WritePropName(n);
                w.WriteBinary(CellPageData(*printed, info->CellPage, info->FromPage));
                return;
              }
              if (!cell.HasData(true)) return;
              w.WritePropName(n);
              w.WriteBinary(CellData(cell));
            },
            [](C& c, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              QByteArray bytes = r.ReadBinary(n);
              QBuffer buffer(&bytes);
              buffer.open(QIODevice::ReadOnly);
              // The buffer still starts with the 4-byte length that CellData or CellPageData put
              // there.
              ReadRVFSubdocument(c, buffer);
            })
        .Add(
            "BackgroundImg",
            [](const C& c, TComponentWriter& w, const QByteArray& n) {
              // A cell whose content is suppressed leaves out its picture too.
              if ((c.State & rvstDoNotSaveContent) || !SavesPicture(c.FBackground.get(), c.GetTable())) return;
              w.WritePropName(n);
              w.WriteBinary(WriteBackgroundImage(*c.FBackground->Image));
            },
            [](C& c, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              const QByteArray bytes = r.ReadBinary(n);
              if (bytes.isEmpty()) return;
              std::unique_ptr<TGraphic> graphic = ReadBackgroundImage(bytes);
              // The graphic is freed when this lambda returns, so the cell must not keep the
              // pointer. For a class the graphic handler does not know it is null.
              c.SetBackgroundImage(graphic.get());
            });
    return t;
  }();
  return t;
}

const TPropertyTable<TD>& TDProperties() {
  static const TPropertyTable<TD> t = [] {
    TPropertyTable<TD> t("TD");
    // The object is looked up through FCell at each use, so one TD serves all cells in turn: FCell
    // must point to the right cell before TDProperties() writes or reads.
    t.Object("C", [](TD& d) -> TRVTableCellData& { return *d.FCell; }, CellProperties());
    return t;
  }();
  return t;
}

const TPropertyTable<TRVTableItemInfo>& TableProperties() {
  static const TPropertyTable<TRVTableItemInfo> t = [] {
    using T = TRVTableItemInfo;
    using L = TRVStyleLength;
    TPropertyTable<T> t("TRVTableItemInfo");
    // The helper uses t only while the table is being built, so a reference will do; the getters
    // and setters live on in the table and therefore capture field by value.
    auto length = [&t](const char* name, L T::* field, L def) {
      t.Integer(name, [field](const T& o) { return o.*field; }, [field](T& o, int64_t v) { o.*field = L(v); }, def);
    };
    auto color = [&t](const char* name, TColor T::* field, TColor def) {
      t.Color(name, [field](const T& o) { return o.*field; }, [field](T& o, TColor v) { o.*field = v; }, def);
    };
    t.Set("Options", [](const T& o) { return o.FOptions; }, [](T& o, uint64_t v) { o.FOptions = TRVTableOptions(v); },
          rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect, RVTableOptionNames)
        .Set("PrintOptions", [](const T& o) { return o.FPrintOptions; },
             [](T& o, uint64_t v) { o.FPrintOptions = TRVTablePrintOptions(v); }, rvtoHalftoneBorders | rvtoRowsSplit,
             RVTablePrintOptionNames)
        .Integer("BestWidth", [](const T& o) { return o.FBestWidth; }, [](T& o, int64_t v) { o.FBestWidth = int(v); }, 0);
    color("Color", &T::FColor, clWindow);
    t.Enum("BackgroundStyle", [](const T& o) { return o.BackgroundStyle(); },
           [](T& o, int v) { o.SetBackgroundStyle(TRVItemBackgroundStyle(v)); }, rvbsColor, kBackStyleNames)
        .Integer("HeadingRowCount", [](const T& o) { return o.FHeadingRowCount; },
                 [](T& o, int64_t v) { o.FHeadingRowCount = int(v); }, 0)
        .String("TextRowSeparator", [](const T& o) { return o.FTextRowSeparator; },
                [](T& o, const QString& v) { o.FTextRowSeparator = v; }, QStringLiteral("\r\n"))
        .String("TextColSeparator", [](const T& o) { return o.FTextColSeparator; },
                [](T& o, const QString& v) { o.FTextColSeparator = v; }, QStringLiteral("\r\n"));
    length("BorderWidth", &T::FBorderWidth, 0);
    color("BorderColor", &T::FBorderColor, clWindowText);
    color("BorderLightColor", &T::FBorderLightColor, clBtnHighlight);
    t.Enum("BorderStyle", [](const T& o) { return o.FBorderStyle; },
           [](T& o, int v) { o.FBorderStyle = TRVTableBorderStyle(v); }, rvtbRaised, RVTableBorderStyleNames);
    length("BorderVSpacing", &T::FBorderVSpacing, 2);
    length("BorderHSpacing", &T::FBorderHSpacing, 2);
    t.Object("VisibleBorders", [](T& o) -> TRVBooleanRect& { return o.FVisibleBorders; }, BooleanRectStreamProperties());
    length("CellBorderWidth", &T::FCellBorderWidth, 0);
    color("CellBorderColor", &T::FCellBorderColor, clWindowText);
    color("CellBorderLightColor", &T::FCellBorderLightColor, clBtnHighlight);
    // CellPadding stands for both directions at once: reading 5 sets FCellHPadding and
    // FCellVPadding to 5. Its own writer puts out the horizontal value.
    t.Integer("CellHPadding", [](const T& o) { return o.FCellHPadding; }, [](T& o, int64_t v) { o.FCellHPadding = L(v); },
              1)
        .Always([](const T& o) { return o.StoreCellHPadding(); },
                [](const T& o, TComponentWriter& w) { w.WriteInteger(o.FCellHPadding); })
        .Integer("CellVPadding", [](const T& o) { return o.FCellVPadding; }, [](T& o, int64_t v) { o.FCellVPadding = L(v); },
                 1)
        .Always([](const T& o) { return o.StoreCellVPadding(); },
                [](const T& o, TComponentWriter& w) { w.WriteInteger(o.FCellVPadding); })
        .Integer("CellPadding", [](const T& o) { return o.CellPadding(); },
                 [](T& o, int64_t v) { o.FCellHPadding = o.FCellVPadding = L(v); }, 1)
        .Always([](const T& o) { return o.StoreCellPadding(); },
                [](const T& o, TComponentWriter& w) { w.WriteInteger(o.FCellHPadding); })
        .Enum("CellBorderStyle", [](const T& o) { return o.FCellBorderStyle; },
              [](T& o, int v) { o.FCellBorderStyle = TRVTableBorderStyle(v); }, rvtbLowered, RVTableBorderStyleNames);
    length("VRuleWidth", &T::FVRuleWidth, 0);
    color("VRuleColor", &T::FVRuleColor, clWindowText);
    length("HRuleWidth", &T::FHRuleWidth, 0);
    color("HRuleColor", &T::FHRuleColor, clWindowText);
    length("CellVSpacing", &T::FCellVSpacing, 2);
    length("CellHSpacing", &T::FCellHSpacing, 2);
    t.Boolean("VOutermostRule", [](const T& o) { return o.FVOutermostRule; },
              [](T& o, bool v) { o.FVOutermostRule = v; }, false)
        .Boolean("HOutermostRule", [](const T& o) { return o.FHOutermostRule; },
                 [](T& o, bool v) { o.FHOutermostRule = v; }, false)
        .Add(
            "BackgroundImg",
            [](const T& o, TComponentWriter& w, const QByteArray& n) {
              // The same condition as for cells, with the table itself as the one that holds the
              // save information.
              if (!SavesPicture(o.FBackground.get(), &o)) return;
              w.WritePropName(n);
              w.WriteBinary(WriteBackgroundImage(*o.FBackground->Image));
            },
            [](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              const QByteArray bytes = r.ReadBinary(n);
              if (bytes.isEmpty()) return;
              std::unique_ptr<TGraphic> graphic = ReadBackgroundImage(bytes);
              o.SetBackgroundImageRaw(graphic.get());
              if (!graphic) o.SetBackgroundImageRaw(nullptr);
            });
    return t;
  }();
  return t;
}

}  // namespace

// Layout: the length of the class name, the name, then the picture as a block with its own length.
// With a name of 7 letters the block's length stands at offset 11 and its data at 15. The class
// name lets ReadBackgroundImage create the right kind of graphic.
QByteArray WriteBackgroundImage(const TGraphic& graphic) {
  QByteArray out;
  const QByteArray name(graphic.ClassType()->Name);
  AppendInt32(out, int32_t(name.size()));
  out.append(name);
  QBuffer buffer(&out);
  // Append makes the block follow the name; otherwise writing would start at the beginning of out,
  // over the name.
  buffer.open(QIODevice::WriteOnly | QIODevice::Append);
  SaveGraphicToSizedBlock(buffer, graphic);
  return out;
}

// Throws EReadError when the data is cut short or a length does not fit, and returns null when the
// class name is unknown, so callers have to deal with both.
std::unique_ptr<TGraphic> ReadBackgroundImage(QByteArrayView data) {
  const QString cut = QStringLiteral("Stream read error");
  if (data.size() < 4) throw EReadError(cut);
  const int32_t nameLength = Int32At(data, 0);
  // Each length is checked against the bytes that are left before it is used, because sliced()
  // must not be asked for a range outside the data.
  if (nameLength < 0 || nameLength > data.size() - 4) throw EReadError(cut);
  const QByteArray name = data.sliced(4, nameLength).toByteArray();
  qsizetype pos = 4 + nameLength;
  if (data.size() - pos < 4) throw EReadError(cut);
  const int32_t blockLength = Int32At(data, pos);
  pos += 4;
  if (blockLength < 0 || blockLength > data.size() - pos) throw EReadError(cut);
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  TGraphicClass cls = handler.GetGraphicClass(QString::fromLatin1(name));
  // An unknown picture class is not an error: the rest of the table can still be loaded without
  // this picture.
  if (!cls) return nullptr;
  std::unique_ptr<TGraphic> graphic = handler.CreateGraphic(cls);
  graphic->LoadFromBytes(data.sliced(pos, blockLength).toByteArray());
  return graphic;
}

// ---------------------------------------------------------------------------------------------------------------
// TRVTableSW

namespace {

const TPropertyTable<TRVTableSW>& SWProperties();

}  // namespace

// Lists table rows in the order they are streamed, clipped to the grid: with one heading row
// saved, TopRow 5 and RowCount 2 the result is 0, 5, 6. WriteCells and the row lists both use it,
// which keeps each row value in step with its row. FStreamSaveInfo must be set.
std::vector<int> TRVTableSW::StreamedRows() const {
  std::vector<int> rows;
  const TRVTableStreamSaveInfo& info = *FTable->FStreamSaveInfo;
  if (info.SaveHeadingRows)
    for (int r = 0; r < std::min(FTable->FHeadingRowCount, FTable->RowCount()); ++r) rows.push_back(r);
  for (int r = info.TopRow; r < info.TopRow + info.RowCount && r < FTable->RowCount(); ++r) rows.push_back(r);
  return rows;
}

QByteArray TRVTableSW::Write() {
  QByteArray out;
  TComponentWriter w(out);
  WriteComponent(w, "TRVTableSW", "", *this, SWProperties());
  return out;
}

namespace {

// Thrown past the component reader when a cell did not read: what follows it in the stream cannot be trusted.
struct TCellsReadEnded {};

}  // namespace

void TRVTableSW::Read(QByteArrayView data) {
  TComponentReader r(data);
  // Errors that the component reader hands to OnError are passed over in silence.
  r.OnError = [](const QString&) {};
  TComponentHeader header;
  try {
    header = ReadComponent(r, *this, SWProperties());
  } catch (const TCellsReadEnded&) {
    // The cells read so far stay in the table, and whatever follows them in the stream is not
    // applied. ReadCells has already set LoadResult to false, which is how callers learn of it.
    return;
  }
  // The class name is checked only after the component has been read, so the table may already
  // have changed when this throws.
  if (header.ClassName != "TRVTableSW") throw EComponentStreamError(QStringLiteral("Invalid stream format"));
}

void TRVTableSW::WriteCell(TComponentWriter& w, TRVTableCellData* cell, int colSpan, int rowSpan,
                           bool suppressContent) {
  // The spans stand before the cell component, since ReadCells has to merge the slots before it
  // reads the content.
  w.WriteInteger(colSpan);
  w.WriteInteger(rowSpan);
  // The state is borrowed as a signal to the Data and BackgroundImg writers. Restore clears it
  // only if this call has set it, so a cell that had it before keeps it, and as a destructor it
  // also runs when writing throws.
  const bool had = cell->State & rvstDoNotSaveContent;
  if (suppressContent) cell->State |= rvstDoNotSaveContent;
  struct Restore {
    TRVTableCellData* cell;
    bool had;
    ~Restore() {
      if (!had) cell->State &= ~TRVStates(rvstDoNotSaveContent);
    }
  } restore{cell, had || !suppressContent};
  FTD->FCell = cell;
  w.WriteComponentHeader({0, 0, "TD", ""});
  TDProperties().Write(*FTD, w);
  // Closes the list of properties; the next call closes the list of child components, which is
  // empty for a TD but is expected by ReadCell.
  w.WriteListEnd();
  w.WriteListEnd();
}

// Writes the number of rows, the number of columns and a list with the two spans and the component
// of each cell, row by row. Slots covered by a merged cell get no entry; ReadCells finds them by
// repeating the merges, so both must walk the grid in the same order.
void TRVTableSW::WriteCells(TComponentWriter& w) {
  TRVTableItemInfo& t = *FTable;
  t.StartExport();
  struct End {
    TRVTableItemInfo& t;
    ~End() { t.EndExport(); }
  } end{t};
  const TRVTableStreamSaveInfo& info = *t.FStreamSaveInfo;
  const std::vector<int> rows = StreamedRows();
  w.WriteInteger(int(rows.size()));
  // For no rows the zero is all there is, without a column count or a list; ReadCells returns at
  // the same point.
  if (rows.empty()) return;
  w.WriteInteger(info.ColCount);
  w.WriteListBegin();
  const int headings = info.SaveHeadingRows ? std::min(t.FHeadingRowCount, t.RowCount()) : 0;
  const int bottom = info.TopRow + info.RowCount, right = info.LeftCol + info.ColCount;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    // Judged by the position in the streamed list, not by the row number: the heading rows come
    // first there.
    const bool heading = int(i) < headings;
    TRVRowMainCells mains(*t.FRows, r);
    for (int c = info.LeftCol; c < right && c < t.ColCount(); ++c) {
      TRVTableCellData* cell = t.GetCell(r, c);
      int rowsLeft = 0, colsLeft = 0;
      const auto* page = dynamic_cast<const TRVTablePrintPart*>(info.Part);
      if (cell) {
        // A cell that starts in this slot; its spans are clipped to the written area further down.
        rowsLeft = cell->FRowSpan;
        colsLeft = cell->FColSpan;
      } else if (!heading && page) {
        // A page writes a cell cut at its top once, at the cell's left column of its first row.
        int mr = 0, mc = 0;
        TRVTableCellData* main = mains.Get(c, mr, mc);
        // Only slots of the page's first row whose main cell starts higher up pass. A cell of 4
        // rows starting at row 3, on a page that starts at row 5, is written with 3 + 4 - 5 = 2
        // rows.
        if (!main || r != info.TopRow || mc != c || mr >= r) continue;
        cell = main;
        rowsLeft = mr + main->FRowSpan - r;
        colsLeft = main->FColSpan;
      } else if (!heading) {
        // A merged cell starting outside the rectangle goes once, at the first slot of it inside.
        int mr = 0, mc = 0;
        TRVTableCellData* main = mains.Get(c, mr, mc);
        // A cell that starts inside the rectangle has been or will be written at its own slot.
        if (!main || (mr >= info.TopRow && mc >= info.LeftCol)) continue;
        // For a cell of 3 by 3 at row 1, column 1 and a rectangle starting at row 2, column 2,
        // only slot 2, 2 passes, and each span becomes 1 + 3 - 2 = 2.
        if (r != std::max(mr, info.TopRow) || c != std::max(mc, info.LeftCol)) continue;
        cell = main;
        rowsLeft = mr + main->FRowSpan - r;
        colsLeft = mc + main->FColSpan - c;
      }
      // Covered slots end up here without an entry, among them those in heading rows, for which
      // neither branch above looks up a main cell.
      if (!cell) continue;
      // A span must not reach past the written columns, or the merge on reading would not fit the
      // grid made from them.
      const int colSpan = std::min(colsLeft, right - c);
      // Heading rows are followed by the page's rows, so a heading cell may span only the headings
      // that are left: one of 3 rows at the first of 2 headings gets 2.
      const int rowSpan = heading ? std::min(rowsLeft, headings - int(i)) : std::min(rowsLeft, bottom - r);
      // The rectangle around a selection can hold unselected cells; they are written as empty
      // cells to keep the grid whole.
      const bool suppress = info.SelectionOnly && !t.IsCellSelected(r, c);
      if (const auto* page = dynamic_cast<const TRVTablePrintPart*>(info.Part)) {
        // Which page of the cell's printed copy lies on this page.
        TRVTableStreamSaveInfo& writable = *t.FStreamSaveInfo;
        // The cut line is indexed by column and matters only in the page's first row; in rows
        // further down each cell begins with its page 1.
        writable.CellPage = r == info.TopRow && page->FTableTopCutLine ? (*page->FTableTopCutLine)[size_t(c)] : 1;
        writable.CellPtblRVData = nullptr;
        // For heading rows the printed copy stays null, so the Data writer saves their cells whole
        // on each page.
        if (!heading)
          if (TRVTablePrintInfo* printInfo = page->FInfo) {
            int mr = 0, mc = 0;
            // Printed copies are looked up by the position of the main cell, which for a cut cell
            // differs from r.
            if (mains.Get(c, mr, mc)) writable.CellPtblRVData = printInfo->CellDoc(mr, mc);
          }
      }
      // The lower bound of 1 keeps a span of zero or less out of the stream.
      WriteCell(w, cell, std::max(colSpan, 1), std::max(rowSpan, 1), suppress);
    }
  }
  w.WriteListEnd();
}

void TRVTableSW::ReadCell(TComponentReader& r, TRVTableCellData* cell) {
  FTD->FCell = cell;
  (void)r.ReadComponentHeader();
  // Reads up to the end of the property list; child components, which WriteCell never writes, are
  // then skipped so that the reader stands at the next cell's spans.
  TDProperties().Read(*FTD, r);
  while (!r.EndOfList()) SkipComponent(r);
  r.ReadListEnd();
}

// Rebuilds the grid from what WriteCells wrote. A stream that does not match the grid throws
// EReadError, while a failure inside one cell ends the load and keeps the cells before it.
void TRVTableSW::ReadCells(TComponentReader& r) {
  TRVTableItemInfo& t = *FTable;
  TRVTableStreamSaveInfo& info = *t.FStreamSaveInfo;
  t.ClearTemporal();
  const int64_t rows = r.ReadInteger("C");
  if (rows <= 0) {
    t.FRows->Reset(0, 0);
    return;
  }
  const int64_t cols = r.ReadInteger("C");
  // Every slot becomes a document: a grid far larger than the data could describe is not made.
  const int64_t budget = 64 * int64_t(r.BytesLeft()) + 64;
  // With 1000 bytes left the limit is 64 * 1000 + 64 = 64064 slots, and it never exceeds
  // 4,000,000. Zero columns count as one, so that the number of rows is limited as well.
  if (cols < 0 || rows * std::max<int64_t>(cols, 1) > std::min<int64_t>(budget, 4'000'000))
    throw EReadError(kWrongEndOfCells);
  const int top = info.TopRow;
  // Starting at row 0 replaces the whole grid. Any other start fills rows that must already exist:
  // in a table of 10 rows, loading from row 8 takes at most 2 rows, and no more columns than the
  // table has.
  if (top == 0) {
    t.FRows->Reset(int(rows), int(cols));
  } else if (t.ColCount() < cols || top + rows > t.RowCount()) {
    throw EReadError(kWrongEndOfCells);
  }
  r.ReadListBegin();
  for (int row = top; row < top + rows; ++row)
    for (int col = 0; col < cols; ++col) {
      TRVTableCellData* cell = t.GetCell(row, col);
      // Covered by a cell merged earlier in this loop, so the stream has no entry for it: after a
      // cell at column 0 spanning 2 columns, the next entry belongs to column 2.
      if (!cell) continue;
      if (r.EndOfList()) throw EReadError(kWrongEndOfCells);
      const int colSpan = int(r.ReadInteger("C"));
      const int rowSpan = int(r.ReadInteger("C"));
      // Must come before the following slots are visited, since the test above relies on the
      // covered ones being gone.
      t.FRows->MergeCells(row, col, colSpan, rowSpan, true);
      // Whatever goes wrong within a cell, the reader's position is no longer known, so the load
      // stops here. LoadResult is set first because the thrown type carries no message.
      try {
        ReadCell(r, cell);
      } catch (...) {
        info.LoadResult = false;
        throw TCellsReadEnded();
      }
      ++FTD->FCellCount;
    }
  // Entries left over mean that the merges did not reproduce the grid that was written.
  if (!r.EndOfList()) throw EReadError(kWrongEndOfCells);
  r.ReadListEnd();
}

namespace {

// A list of one value per streamed row, written when some row differs from the default; values for rows the
// grid does not have are skipped when read.
void AddRowList(TPropertyTable<TRVTableSW>& t, const char* name, int (*get)(const TRVTableRow&),
                void (*set)(TRVTableRow&, int), bool booleans) {
  t.Add(
      name,
      [get, booleans](const TRVTableSW& sw, TComponentWriter& w, const QByteArray& n) {
        const std::vector<int> rows = sw.StreamedRows();
        // Zero is the default of these lists; when each streamed row has it, the property is left
        // out entirely.
        if (std::none_of(rows.begin(), rows.end(), [&](int r) { return get(*sw.FTable->FRows->GetItem(r)) != 0; }))
          return;
        w.WritePropName(n);
        w.WriteListBegin();
        for (int r : rows) {
          const int v = get(*sw.FTable->FRows->GetItem(r));
          if (booleans)
            w.WriteBoolean(v != 0);
          else
            w.WriteInteger(v);
        }
        w.WriteListEnd();
      },
      [set, booleans](TRVTableSW& sw, TComponentReader& r, QByteArrayView n, QByteArrayView) {
        TRVTableItemInfo& table = *sw.FTable;
        // The values start at the row where the cells were loaded, as in ReadCells.
        const int top = table.FStreamSaveInfo ? table.FStreamSaveInfo->TopRow : 0;
        r.ReadListBegin();
        for (int row = top; !r.EndOfList(); ++row) {
          const int v = booleans ? int(r.ReadBoolean(n)) : int(r.ReadInteger(n));
          // A value without a row is still read, which keeps the reader in step up to the end of
          // the list.
          if (row >= 0 && row < table.RowCount()) set(*table.FRows->GetItem(row), v);
        }
        r.ReadListEnd();
      });
}

const TPropertyTable<TRVTableSW>& SWProperties() {
  static const TPropertyTable<TRVTableSW> t = [] {
    TPropertyTable<TRVTableSW> t("TRVTableSW");
    t.Object("T", [](TRVTableSW& sw) -> TRVTableItemInfo& { return *sw.FTable; }, TableProperties());
    t.Add(
        "C",
        [](const TRVTableSW& sw, TComponentWriter& w, const QByteArray& n) {
          w.WritePropName(n);
          // WriteCells changes the cell pointer in FTD and the page fields of the save
          // information, so it is not const.
          const_cast<TRVTableSW&>(sw).WriteCells(w);
        },
        [](TRVTableSW& sw, TComponentReader& r, QByteArrayView, QByteArrayView) { sw.ReadCells(r); });
    // The row lists are registered after the cells: values for rows that do not exist yet are
    // dropped on reading, so the grid has to be there first.
    AddRowList(
        t, "RowVAlign", [](const TRVTableRow& row) { return int(row.FVAlign); },
        [](TRVTableRow& row, int v) {
          // A number outside the enumeration is ignored and the row keeps its alignment.
          if (v >= rvcTop && v <= rvcVDefault) row.FVAlign = TRVCellVAlign(v);
        },
        false);
    AddRowList(
        t, "RowPageBreakBefore", [](const TRVTableRow& row) { return int(row.FPageBreakBefore); },
        [](TRVTableRow& row, int v) { row.FPageBreakBefore = v != 0; }, true);
    AddRowList(
        t, "RowKeepTogether", [](const TRVTableRow& row) { return int(row.FKeepTogether); },
        [](TRVTableRow& row, int v) { row.FKeepTogether = v != 0; }, true);
    return t;
  }();
  return t;
}

}  // namespace

}  // namespace tavrino::rv

namespace tavrino::rv {

namespace {

// Holds the table's save information for one save or load and puts the previous one back afterwards.
struct TSaveInfoScope {
  TRVTableItemInfo& Table;
  TRVTableStreamSaveInfo* Saved;
  TRVTableStreamSaveInfo Info;
  explicit TSaveInfoScope(TRVTableItemInfo& table) : Table(table), Saved(table.FStreamSaveInfo), Info(table) {
    // The table points into this object, so it must stay in place until its destructor runs. Saved
    // was set before this line, which lets scopes on one table nest.
    table.FStreamSaveInfo = &Info;
  }
  ~TSaveInfoScope() { Table.FStreamSaveInfo = Saved; }
};

}  // namespace

void TRVTableItemInfo::SaveRVFCore(QIODevice& stream, TCustomRVData* rvData, bool selectionOnly, int paraNo,
                                   const TRVMultiDrawItemPart* part, bool forceSameAsPrev) {
  const TRVFOptions options = rvData->GetRVFOptions();
  const bool binary = options & rvfoSaveBinary;
  const bool pictures = options & rvfoSavePicturesBody;
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount() + 3, paraNo, binary ? 2 : 0, forceSameAsPrev);
  WriteLineToStream(stream, ItemText);
  SaveRVFExtraProperties(stream);
  // "1" says that background pictures are inside the data, "2" that they are not and have to be
  // asked for on loading.
  WriteLineToStream(stream, pictures ? "1" : "2");
  QByteArray bytes;
  {
    TSaveInfoScope scope(*this);
    scope.Info.SavePictures = pictures;
    if (const auto* page = dynamic_cast<const TRVTablePrintPart*>(part); page && page->RowCount() > 0) {
      // A printed page: the heading rows, then the page's rows with only its piece of each cut cell; saved
      // from the page on, every row from the page's first one, each cut cell from its piece on the page.
      scope.Info.SaveHeadingRows = true;
      scope.Info.Part = page;
      scope.Info.TopRow = page->FRowIndices.front();
      const auto* pages = dynamic_cast<const TCustomMultiPagePtblRVData*>(rvData);
      scope.Info.FromPage = pages && pages->StreamSaveFromPage;
      // Saving from a page on takes all rows to the table's end: with 10 rows and a page starting
      // at row 4 that is 6, however many the page itself holds.
      scope.Info.RowCount = scope.Info.FromPage ? RowCount() - scope.Info.TopRow : page->RowCount();
    }
    if (selectionOnly) {
      scope.Info.SelectionOnly = true;
      // Replaces the whole-table rectangle by the one around the selection; unselected cells in it
      // then lose their content in WriteCells.
      GetSelectionRect(scope.Info.TopRow, scope.Info.LeftCol, scope.Info.RowCount, scope.Info.ColCount);
    }
    TRVTableSW sw(this);
    bytes = sw.Write();
  }
  WriteBlockLine(stream, bytes, binary);
}

void TRVTableItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray&,
                               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) {
  SaveRVFCore(stream, rvData, false, paraNo, part, forceSameAsPrev);
}

void TRVTableItemInfo::SaveRVFSelection(QIODevice& stream, TCustomRVData* rvData, int, int paraNo) {
  SaveRVFCore(stream, rvData, true, paraNo, nullptr, false);
}

// Called once for each line of the item, with the meaning taken from the line's position. Only the
// last line builds the grid; false means that the item could not be read.
bool TRVTableItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo,
                                   int lineCount, QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState,
                                   bool utf8Strings, bool&) {
  if (lineCount < 3) return false;
  if (lineNo == 0) {
    name = s;
    FReadPicturesOutside = false;
    return true;
  }
  if (lineNo == lineCount - 2) {
    // Announces that the line after this one is binary and not text.
    if (readType == 2) readMode = rmBeforeBinary;
    if (s == "2") FReadPicturesOutside = true;
    return true;
  }
  if (lineNo != lineCount - 1) {
    ReadRVFExtraProperty(s, utf8Strings);
    return true;
  }
  // Set before any check, so that the state is the same whether the data is accepted or refused.
  readState = rstSkip;
  if (readType != 0 && readType != 2) return false;
  QByteArray data;
  if (readType == 0) {
    // Two digits make one byte, so text of odd length or with another character is refused before
    // it is converted.
    if (s.size() % 2) return false;
    for (char ch : s)
      if (HexDigitValue(ch) < 0) return false;
    data = HexToString(s);
  } else {
    data = s;
  }
  bool ok = false;
  {
    TSaveInfoScope scope(*this);
    TRVTableSW sw(this);
    try {
      sw.Read(data);
      // Read does not throw when a cell fails, so its return alone does not mean success;
      // LoadResult tells. Other damage arrives as an exception and becomes false as well.
      ok = scope.Info.LoadResult;
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (ok && FReadPicturesOutside && rvData) {
    // The table's own picture is asked for with -1, -1 and the item's name, those of the cells
    // with column before row and an empty name. Slots under merged cells are not asked for.
    if (std::unique_ptr<TGraphic> g = rvData->RVFPictureNeeded(QString::fromLatin1(name), this, -1, -1, false))
      SetBackgroundImageRaw(g.get());
    for (int r = 0; r < RowCount(); ++r)
      for (int c = 0; c < ColCount(); ++c)
        if (TRVTableCellData* cell = GetCell(r, c))
          if (std::unique_ptr<TGraphic> g = rvData->RVFPictureNeeded(QString(), this, c, r, false))
            cell->SetBackgroundImage(g.get());
  }
  return ok;
}

void TRVTableItemInfo::Assign(const TCustomRVItemInfo& source) {
  // A copy of a table is a table with the same cells and content: its grid travels through the table's own
  // stream, pictures included, the way the table reads from RVF.
  if (const auto* table = dynamic_cast<const TRVTableItemInfo*>(&source); table && table != this) {
    // Saving sets the source's save information for a while, which takes a non-const table; the
    // scope puts the old value back.
    auto& from = const_cast<TRVTableItemInfo&>(*table);
    QByteArray bytes;
    {
      TSaveInfoScope scope(from);
      scope.Info.SavePictures = true;
      TRVTableSW sw(&from);
      bytes = sw.Write();
    }
    TSaveInfoScope scope(*this);
    TRVTableSW sw(this);
    try {
      sw.Read(bytes);
    } catch (const std::exception& e) {
      // Assign does not fail on a stream error: after this call it goes on with what has been
      // read.
      ReportIfInternalError(e);
    }
    // The background's file name is no part of the stream (documents store it as an extra property).
    FBackgroundImageFileName = table->FBackgroundImageFileName;
  }
  // Runs for any source; one that is not a table, or is this table itself, leaves the cells alone.
  TRVFullLineItemInfo::Assign(source);
}

void TRVTableItemInfo::SaveToStream(QIODevice& stream) { SaveRowsToStream(stream, 0, RowCount()); }

void TRVTableItemInfo::SaveRowsToStream(QIODevice& stream, int index, int count) {
  SaveRectangleToStream(stream, index, 0, count, ColCount(), false);
}

void TRVTableItemInfo::SaveRectangleToStream(QIODevice& stream, int topRow, int leftCol, int rowCount, int colCount,
                                             bool selectionOnly) {
  // Refused while another save or load of this table is running, since that one still relies on
  // its own save information.
  if (FStreamSaveInfo) RaiseRVError(TRVError::Generic);
  TSaveInfoScope scope(*this);
  // A table without a main document has no options to ask, so its pictures are saved.
  scope.Info.SavePictures = !FRows->FMainRVData || (FRows->FMainRVData->GetRVFOptions() & rvfoSavePicturesBody);
  scope.Info.TopRow = topRow;
  scope.Info.LeftCol = leftCol;
  scope.Info.RowCount = rowCount;
  scope.Info.ColCount = colCount;
  scope.Info.SelectionOnly = selectionOnly;
  TRVTableSW sw(this);
  const QByteArray bytes = sw.Write();
  stream.write(bytes);
}

bool TRVTableItemInfo::LoadFromStreamEx(QIODevice& stream, int startRow) {
  if (FStreamSaveInfo) RaiseRVError(TRVError::Generic);
  TSaveInfoScope scope(*this);
  // Row 0 rebuilds the grid from the stream; another row loads into rows that must already exist.
  scope.Info.TopRow = startRow;
  scope.Info.RowCount = 0;
  TRVTableSW sw(this);
  // Takes everything up to the stream's end, so nothing can be read from it after the table. A
  // failed cell gives the result false, while other damage throws to the caller.
  sw.Read(stream.readAll());
  return scope.Info.LoadResult;
}

}  // namespace tavrino::rv
