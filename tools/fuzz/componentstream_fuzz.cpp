// The component stream: a "TPF0" component or a bare value reads without a fault and writes back bytes
// that read and write the same again; a collection also reads as each kind of style collection, whose
// styles write, read and write the same bytes again.
#include <functional>

#include "fuzztarget.h"
#include "platform/base/componentstream.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

// One component of the stream as a tree; properties and children keep the order they were read in,
// so that writing them back can give the same bytes.
struct TComponent {
  TComponentHeader Header;
  std::vector<TStreamPropertyValue> Properties;
  std::vector<TComponent> Children;
};

// Bounds the recursion, so that deeply nested input ends in the stream's own error rather than a
// stack overflow. The root is depth 0, so 33 levels read and the next one throws.
constexpr int kMaxDepth = 32;

TComponent ReadComponent(TComponentReader& r, int depth) {
  if (depth > kMaxDepth) throw EComponentStreamError(QStringLiteral("nested too deep"));
  TComponent c;
  c.Header = r.ReadComponentHeader();
  // An empty name ends the property list, and reading it also consumes that end mark.
  for (QByteArray name = r.ReadPropName(); !name.isEmpty(); name = r.ReadPropName())
    c.Properties.push_back({name, r.ReadValue()});
  while (!r.EndOfList()) c.Children.push_back(ReadComponent(r, depth + 1));
  r.ReadListEnd();
  return c;
}

void WriteComponent(TComponentWriter& w, const TComponent& c) {
  w.WriteComponentHeader(c.Header);
  for (const TStreamPropertyValue& p : c.Properties) {
    w.WritePropName(p.Name);
    w.WriteValue(p.Value);
  }
  // Two ends per component: this one closes the properties, the last one the children. Both are
  // written even when the lists are empty, because ReadComponent expects both.
  w.WriteListEnd();
  for (const TComponent& child : c.Children) WriteComponent(w, child);
  w.WriteListEnd();
}

// Reads the bytes and writes what was read; empty when they do not read.
QByteArray Rewrite(QByteArrayView data) {
  QByteArray out;
  try {
    TComponentReader r(data);
    TComponentWriter w(out);
    if (data.startsWith("TPF0")) {
      r.ReadSignature();
      const TComponent c = ReadComponent(r, 0);
      w.WriteSignature();
      WriteComponent(w, c);
    } else {
      w.WriteValue(r.ReadValue());
    }
  } catch (const EComponentStreamError&) {
    // Drops whatever was written before the error, so a partial result is never compared.
    return {};
  }
  return out;
}

template <class Styles>
void CheckStyles(QByteArrayView data) {
  TRVStyle sheet;
  Styles read(&sheet);
  try {
    ReadStyleCollection(data, read, [](const QString&) {});
  } catch (const Exception&) {
    // Bytes that do not read as this kind of collection are no failure; only what was accepted has
    // to survive the round trip.
    return;
  }
  const QByteArray written = WriteStyleCollection(read);
  Styles again(&sheet);
  try {
    ReadStyleCollection(written, again, [](const QString&) {});
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("written styles do not read: ") + e.Message()), written);
  }
  if (WriteStyleCollection(again) != written) FuzzFailure("styles read back write other bytes", written);
}

void FuzzComponentStream(QByteArrayView data) {
  const QByteArray written = Rewrite(data);
  // The input itself may differ from its rewritten form, so the first rewrite is the reference for
  // the second. If the rewrite does not read, again is empty and differs from it, which is
  // reported too.
  if (const QByteArray again = Rewrite(written); !written.isEmpty() && again != written)
    FuzzFailure("a value read back writes other bytes", written + "\n----\n" + again);
  if (!data.isEmpty() && uint8_t(data[0]) == uint8_t(TValueType::vaCollection)) {
    CheckStyles<TFontInfos>(data);
    CheckStyles<TParaInfos>(data);
    CheckStyles<TRVListInfos>(data);
  }
}

std::vector<QByteArray> ComponentStreamSeeds(const QString&) {
  TRVStyle sheet;
  // A list level and a tab stop put nested items into the style seeds.
  sheet.ListStyles().Add()->Levels.Add();
  sheet.ParaStyles().Items(0)->Tabs.Add()->SetPosition(100);
  std::vector<QByteArray> seeds{WriteStyleCollection(sheet.TextStyles()), WriteStyleCollection(sheet.ParaStyles()),
                                WriteStyleCollection(sheet.ListStyles())};
  QByteArray component;
  TComponentWriter w(component);
  w.WriteSignature();
  w.WriteComponentHeader({2, 3, "TForm", "Form1"});
  w.WritePropName("Caption");
  w.WriteString(QString::fromUtf8("标题"));
  w.WritePropName("Left");
  // Below the signed 16-bit range, so the value needs a wider integer.
  w.WriteInteger(-70000);
  w.WritePropName("Scale");
  w.WriteExtended(1.5);
  w.WritePropName("Data");
  w.WriteBinary("\x01\x02");
  w.WriteListEnd();
  // The child stands between the form's two list ends; the three ends after it close its
  // properties, its children and the form's children.
  w.WriteComponentHeader({0, 0, "TButton", "B"});
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  seeds.push_back(component);
  return seeds;
}

const TFuzzRegistrar kComponentStream{{"componentstream", FuzzComponentStream, {}, ComponentStreamSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
