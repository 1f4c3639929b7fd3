// The RTF reader: any bytes give a result code, never a crash, with every event hooked up the way an
// importer would; the same bytes read twice give the same result, text and warnings.
#include <memory>

#include "fuzztarget.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/format/rvrtfreader.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

struct Outcome {
  TRVRTFErrorCode Result;
  QString Text;
  QStringList Warnings;
};

Outcome ParseRtf(QByteArrayView data) {
  TRVRTFReader reader;
  reader.MaxGroupDepth = 200;  // the depth limit itself is tested; deep copies only slow the fuzzer
  Outcome out{};
  reader.OnNewText = [&](TRVRTFReader& r, const TRVAnsiString& t, TRVRTFPosition) {
    out.Text += r.AnsiToUnicode(t, r.GetCurrentCodePage());
  };
  reader.OnNewUnicodeText = [&](TRVRTFReader&, const TRVUnicodeString& t, TRVRTFPosition) { out.Text += t; };
  reader.OnNewPicture = [&](TRVRTFReader&, TRVRTFPicture*, std::unique_ptr<TGraphic>& g, TRVRTFPosition,
                            const QString&, bool& inserted) {
    inserted = g != nullptr;
    if (g) g->ToImage();
  };
  reader.OnNewObject = [](TRVRTFReader&, TRVRTFObject&, TRVRTFPosition, bool& inserted) { inserted = true; };
  reader.OnTable = [](TRVRTFReader& r, TRVRTFTableEventKind, bool&) { r.RTFState().RowProps(); };
  reader.OnNote = [](TRVRTFReader&, TRVRTFNoteEventType, TRVRTFPosition) {};
  reader.OnHeaderFooter = [](TRVRTFReader&, TRVRTFHeaderFooterType, bool, bool& supported) { supported = true; };
  reader.OnNewSeq = [](TRVRTFReader&, TRVRTFPosition, const QString&, TRVRTFSeqType, bool, int) {};
  reader.OnStyleSheet = [](TRVRTFReader&) {};
  reader.OnUpdateMarker = [](TRVRTFReader&) {};
  out.Result = reader.ReadFromBytes(data.toByteArray());
  out.Warnings = reader.Warnings();
  if (out.Result > rtf_ec_Aborted) FuzzFailure("a result code outside the list", data);
  return out;
}

void FuzzRtf(QByteArrayView data) {
  const Outcome first = ParseRtf(data), second = ParseRtf(data);
  if (first.Result != second.Result || first.Text != second.Text || first.Warnings != second.Warnings)
    FuzzFailure("the same bytes read twice differ", data);
}

const TFuzzRegistrar kRtf{{"rtf", FuzzRtf, {"richtext/rtf", "rtf/faults"}}};

}  // namespace
}  // namespace tavrino::fuzz
