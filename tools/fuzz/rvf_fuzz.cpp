// RVF in text and in binary mode: any bytes load without a fault, and what loads saves, loads again and
// saves the same bytes.
#include "fuzztarget.h"
#include "rvfroundtrip.h"

namespace tavrino::fuzz {
namespace {

const TFuzzRegistrar kText{{"rvf_text", [](QByteArrayView data) { CheckRVFRoundTrip(data, false); },
                            {"rvf"},
                            [](const QString&) { return MakeRVFSeeds(false); }}};
const TFuzzRegistrar kBinary{{"rvf_binary", [](QByteArrayView data) { CheckRVFRoundTrip(data, true); },
                              {"rvf"},
                              [](const QString&) { return MakeRVFSeeds(true); }}};

}  // namespace
}  // namespace tavrino::fuzz
