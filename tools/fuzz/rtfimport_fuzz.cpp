// The RTF importer with tables and lists: any bytes give a result code, never a crash, and every table it
// makes is a whole grid (each slot covered by exactly one cell) whose list markers name existing styles.
#include <memory>

#include <QBuffer>

#include "fuzztarget.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

// A bare document with no view around it. It does not own Style, which has to outlive it. Flags
// starts as rvflRoot because this is the outermost document; the table cells inside are documents
// of their own.
struct TFuzzDoc : TCustomRVData {
  explicit TFuzzDoc(TRVStyle* style) : Style(style) {}
  // Clearing here and not in the base destructor matters: virtual calls made while the items go
  // still reach the overrides of this class.
  ~TFuzzDoc() override { Clear(); }
  TRVStyle* Style;
  TRVFlags Flags = rvflRoot;
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
};

// Walks the items and goes down into the cells of each table, since a cell is itself a
// TCustomRVData. The root has depth 0 and anything nested beyond depth 64 is left unchecked, which
// bounds the recursion on hostile nesting.
void CheckDocument(TCustomRVData& data, const TRVStyle& style, QByteArrayView input, int depth) {
  if (depth > 64) return;
  for (int i = 0; i < data.ItemCount(); ++i) {
    TCustomRVItemInfo* item = data.GetItem(i);
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item))
      if (marker->ListNo >= style.ListStyles().Count()) FuzzFailure("a marker names a list style that is not there", input);
    auto* table = dynamic_cast<TRVTableItemInfo*>(item);
    if (!table) continue;
    // Tested first because the loops below would pass over a table without rows or columns in
    // silence.
    if (table->RowCount() == 0 || table->ColCount() == 0) FuzzFailure("an empty table went into the document", input);
    for (int r = 0; r < table->RowCount(); ++r) {
      // Every row must be as wide as the table, or the column loop would ask for slots that the
      // row does not have.
      if (table->Rows()[r]->Count() != table->ColCount()) FuzzFailure("a table row of another width", input);
      for (int c = 0; c < table->ColCount(); ++c) {
        int mr = -1, mc = -1;
        // Only the result counts here; mr and mc just receive the position of the covering cell. A
        // slot inside a merged area has no cell of its own, so the null test below skips it and
        // merged content is walked once.
        if (!table->Rows().GetMainCell(r, c, mr, mc)) FuzzFailure("a table slot no cell covers", input);
        if (TRVTableCellData* cell = table->Cells(r, c)) CheckDocument(*cell, style, input, depth + 1);
      }
    }
  }
}

void FuzzRtfImport(QByteArrayView input) {
  RVTableInitialize();
  for (TRVReaderStyleMode mode : {rvrsAddIfNeeded, rvrsUseClosest}) {
    // Declared before data so that it is destroyed after it; data keeps a pointer to this style.
    // Both are new for each mode, so styles added in the first run cannot affect the second.
    TRVStyle style;
    TFuzzDoc data(&style);
    TRVRTFReaderProperties props;
    props.SetTextStyleMode(mode);
    props.SetParaStyleMode(mode);
    props.SetUseSingleCellPadding(mode == rvrsUseClosest);
    QBuffer buffer;
    buffer.setData(input.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    const TRVRTFErrorCode result = props.ReadFromStream(buffer, &data, false);
    if (result > rtf_ec_Aborted) FuzzFailure("a result code outside the list", input);
    // Runs whatever the result code was: what a failed import leaves behind must be a whole
    // document too.
    CheckDocument(data, style, input, 0);
  }
}

std::vector<QByteArray> RtfImportSeeds(const QString&) {
  // Leaves the outer RTF group open; each seed closes it with its last brace. It defines \ls1 as a
  // numbered list and \ls2 as a bulleted one, with one level each.
  const QByteArray head =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}{\\list\\listtemplateid2{\\listlevel\\levelnfc23"
      "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}}";
  // The first seed merges cells both ways over rows whose edges disagree (2000 against 2001) and
  // asks for level \ilvl3 of a one-level list. The second nests a table; the third uses the older
  // \pn lists and a row with two cells but one \cellx.
  return {
      head + "\\trowd\\trgaph108\\trpaddl100\\trpaddfl3\\clvmgf\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000"
             "\\pard\\intbl\\ls1 A\\cell B\\cell\\cell\\row\\trowd\\trleft720\\clvmrg\\cellx1000\\cellx2001\\cellx4000"
             "\\pard\\intbl\\cell\\ls2\\ilvl3 C\\cell D\\cell\\row\\pard after\\par}",
      head + "\\trowd\\cellx3000\\pard\\intbl outer\\par\\itap2 inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000"
             "\\nestrow}\\pard\\intbl\\itap1 \\cell\\row\\pard\\ls2 item\\par}",
      head + "{\\pntext\\f1\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 one\\par"
             "\\pard{\\*\\pn\\pnlvl3\\pndec\\pnstart4{\\pntxta .}}two\\par\\trowd\\lastrow\\cellx500\\pard\\intbl x\\cell"
             "y\\cell\\row}",
  };
}

const TFuzzRegistrar kRtfImport{{"rtfimport", FuzzRtfImport, {"rtf", "rtf/faults", "richtext/rtf"}, RtfImportSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
