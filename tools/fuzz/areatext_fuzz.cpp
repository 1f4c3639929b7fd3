// The stored text of a rich-text area: Base64 of packed RVF. Any text unpacks or fails with the
// document's own error; what unpacks packs back to the same RVF, and goes through the RVF round trip in
// binary mode, as the application saves its areas.
#include "fuzztarget.h"
#include "ledscreen/document/docvalues.h"
#include "rvfroundtrip.h"

namespace tavrino::fuzz {
namespace {

void FuzzAreaText(QByteArrayView data) {
  QByteArray rvf;
  try {
    rvf = Base64ToRVF(QString::fromUtf8(data));
  } catch (const EScreenDocError&) {
    return;
  }
  if (Base64ToRVF(RVFToBase64(rvf)) != rvf) FuzzFailure("packed rich text unpacks otherwise", rvf);
  CheckRVFRoundTrip(rvf, true);
}

std::vector<QByteArray> AreaTextSeeds(const QString&) {
  std::vector<QByteArray> seeds;
  for (bool binary : {true, false})
    for (const QByteArray& rvf : MakeRVFSeeds(binary)) seeds.push_back(RVFToBase64(rvf).toLatin1());
  return seeds;
}

const TFuzzRegistrar kAreaText{{"areatext", FuzzAreaText, {}, AreaTextSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
