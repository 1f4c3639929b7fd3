/*
 * Checks the binary component stream from both ends: values, headers and whole objects are written
 * to bytes, compared with known byte forms and read back. The helpers supply one sample of each
 * value type and a small object model whose property tables tell the stream code how to get, set,
 * nest and default its fields. The tests go from single values to components and collections, then
 * to input that is foreign, misfit, truncated or random. An error handler set on the reader turns
 * a misfit into a report and reading goes on; without one the reader throws. Most tests also check
 * that the reader stops exactly at the end of the bytes, since a value skipped by a wrong length
 * would shift all that follows.
 */
#include "platform/base/componentstream.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <limits>

#include "testsupport.h"

using namespace tavrino;

namespace {

// Collects what f writes into a fresh array. An exception from f passes through to the caller,
// which the check of an over-long WriteStr relies on.
QByteArray Written(const std::function<void(TComponentWriter&)>& f) {
  QByteArray out;
  TComponentWriter w(out);
  f(w);
  return out;
}

// The type is taken as given, with no check that v fits it, so the caller must pair them. Currency
// goes this way too, as its value is held in the integer field.
TStreamValue IntValue(TValueType t, int64_t v) {
  TStreamValue x;
  x.Type = t;
  x.Int = v;
  return x;
}

// One value of every type, nested where the type nests.
std::vector<std::pair<const char*, TStreamValue>> EveryValue() {
  std::vector<std::pair<const char*, TStreamValue>> all;
  auto add = [&](const char* name, TStreamValue v) { all.emplace_back(name, std::move(v)); };
  TStreamValue v;
  add("Null", v);
  v = {};
  v.Type = TValueType::vaInt8;
  v.Int = -5;
  TStreamValue list;
  list.Type = TValueType::vaList;
  list.List = {v, IntValue(TValueType::vaInt32, 70000)};
  add("List", list);
  add("Int8", IntValue(TValueType::vaInt8, -128));
  add("Int16", IntValue(TValueType::vaInt16, -30000));
  add("Int32", IntValue(TValueType::vaInt32, INT32_MIN));
  add("Int64", IntValue(TValueType::vaInt64, INT64_MAX));
  // v is reused from sample to sample, so it is reset wherever the next type uses other fields; a
  // leftover Int or Bytes would otherwise stay in the sample. Where only the tag or the same field
  // changes, as from String to Ident, no reset is needed.
  v = {};
  v.Type = TValueType::vaExtended;
  v.Extended = DoubleToExtended(-3.25);
  add("Extended", v);
  v = {};
  v.Type = TValueType::vaString;
  v.Bytes = "Arial";
  add("String", v);
  v.Type = TValueType::vaIdent;
  v.Bytes = "clWindowText";
  add("Ident", v);
  v = {};
  v.Type = TValueType::vaFalse;
  add("False", v);
  v.Type = TValueType::vaTrue;
  add("True", v);
  v = {};
  v.Type = TValueType::vaBinary;
  // The length is given because the first byte is zero and would end a plain C string at once.
  v.Bytes = QByteArray("\x00\x01\xff", 3);
  add("Binary", v);
  v = {};
  v.Type = TValueType::vaSet;
  v.Names = {"fsBold", "fsItalic"};
  add("Set", v);
  v = {};
  v.Type = TValueType::vaLString;
  // 300 bytes are more than the one length byte of a short string can count, so this sample needs
  // the four-byte length.
  v.Bytes = QByteArray(300, 'x');
  add("LString", v);
  v = {};
  v.Type = TValueType::vaNil;
  add("Nil", v);
  v = {};
  v.Type = TValueType::vaCollection;
  // The two items cover both optional parts: a has properties but no order number, b has an order
  // number but no properties.
  TStreamCollectionItem a, b;
  a.Properties = {{"FontName", [] { TStreamValue s; s.Type = TValueType::vaString; s.Bytes = "Tahoma"; return s; }()},
                  {"Size", IntValue(TValueType::vaInt8, 12)}};
  b.Order = 7;
  v.Items = {a, b};
  add("Collection", v);
  v = {};
  v.Type = TValueType::vaSingle;
  v.Float = 1.5f;
  add("Single", v);
  add("Currency", IntValue(TValueType::vaCurrency, -123456789012LL));
  v = {};
  v.Type = TValueType::vaDate;
  v.Float = 45000.75;
  add("Date", v);
  v = {};
  v.Type = TValueType::vaWString;
  v.Text = QString::fromUtf8("宋体 A");
  add("WString", v);
  v.Type = TValueType::vaUTF8String;
  add("UTF8String", v);
  v = {};
  v.Type = TValueType::vaDouble;
  v.Float = -0.1;
  add("Double", v);
  return all;
}

}  // namespace

TEST(ComponentStream, EveryValueTypeRoundTripsAndRefusesEveryTruncation) {
  const auto all = EveryValue();
  // Types are numbered from zero, so the last one plus one is their count, here 22. A type added
  // to the enumeration without a sample above stops the test here.
  ASSERT_EQ(all.size(), size_t(kLastValueType) + 1);
  for (const auto& [name, value] : all) {
    SCOPED_TRACE(name);
    const QByteArray bytes = Written([&](TComponentWriter& w) { w.WriteValue(value); });
    TComponentReader r(bytes);
    EXPECT_EQ(r.ReadValue(), value);
    EXPECT_TRUE(r.AtEnd());
    // Cuts the encoding at each length from zero to one byte short of the whole. Each prefix must
    // throw, so no value may be taken as complete before its last byte is read.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
      TComponentReader t(QByteArrayView(bytes).first(cut));
      EXPECT_THROW(t.ReadValue(), EComponentStreamError) << "cut at " << cut;
    }
  }
}

// The rows sit on the edges where the writer changes form: 127 still fits Int8 and gives 02 7F,
// 128 needs Int16 and gives 03 80 00, and -32769 is one below Int16 and takes four bytes. Numbers
// are stored low byte first. A colour with a name is written as an identifier, another one as an
// integer. In the header row, F2 is the prefix F0 joined with flag 2, followed by position 3 as an
// Int8 value.
TEST(ComponentStream, WriterPicksTheSmallestFormOfEachValue) {
  struct Case {
    const char* name;
    std::function<void(TComponentWriter&)> write;
    const char* hex;
  } cases[] = {
      {"zero", [](auto& w) { w.WriteInteger(0); }, "02 00"},
      {"int8 max", [](auto& w) { w.WriteInteger(127); }, "02 7F"},
      {"int16", [](auto& w) { w.WriteInteger(128); }, "03 80 00"},
      {"int16 min", [](auto& w) { w.WriteInteger(-32768); }, "03 00 80"},
      {"int32", [](auto& w) { w.WriteInteger(-32769); }, "04 FF 7F FF FF"},
      {"int64", [](auto& w) { w.WriteInteger(int64_t(1) << 32); }, "13 00 00 00 00 01 00 00 00"},
      {"true", [](auto& w) { w.WriteBoolean(true); }, "09"},
      {"false", [](auto& w) { w.WriteBoolean(false); }, "08"},
      {"short ascii", [](auto& w) { w.WriteString("Ab"); }, "06 02 41 62"},
      {"empty", [](auto& w) { w.WriteString(""); }, "06 00"},
      {"wide", [](auto& w) { w.WriteString(QString::fromUtf8("宋")); }, "12 01 00 00 00 8B 5B"},
      {"named colour", [](auto& w) { w.WriteColor(clRed); }, "07 05 63 6C 52 65 64"},
      {"system colour", [](auto& w) { w.WriteColor(clWindowText); },
       "07 0C 63 6C 57 69 6E 64 6F 77 54 65 78 74"},
      {"unnamed colour", [](auto& w) { w.WriteColor(0x123456); }, "04 56 34 12 00"},
      {"extended 1", [](auto& w) { w.WriteExtended(1.0); }, "05 00 00 00 00 00 00 00 80 FF 3F"},
      {"set", [](auto& w) { std::vector<QByteArray> n{"a", "bc"}; w.WriteSet(n); }, "0B 01 61 02 62 63 00"},
      {"header with position",
       [](auto& w) { w.WriteComponentHeader({2, 3, "TButton", "B1"}); },
       "F2 02 03 07 54 42 75 74 74 6F 6E 02 42 31"},
  };
  // The expected text is turned into bytes and back, so its layout does not matter and a mismatch
  // is shown as readable hex.
  for (const auto& c : cases) EXPECT_EQ(test::ToHex(Written(c.write)), test::ToHex(test::FromHex(c.hex))) << c.name;

  // One character above the 255 a length byte can hold: the writer moves to the long form, a tag
  // and a four-byte length of 0x100. WriteStr has only the short form and has to throw instead.
  const QByteArray longAscii = Written([](auto& w) { w.WriteString(QString(256, u'x')); });
  EXPECT_EQ(test::ToHex(longAscii.first(5)), "0C 00 01 00 00");
  EXPECT_EQ(longAscii.size(), 5 + 256);
  EXPECT_THROW(Written([](auto& w) { w.WriteStr(QByteArray(256, 'n')); }), EComponentStreamError);
}

// A class name's length byte of 240 or more looks like the prefix of flags: the header must still read back.
TEST(ComponentStream, HeadersWithClassNamesOfAnyLengthReadBack) {
  // 239 is the last length below the prefix range, 240 is 0xF0 itself, and 255 is the longest name
  // a length byte can hold.
  for (const int length : {1, 239, 240, 255}) {
    for (const uint8_t flags : {0, 1, 2}) {
      // The position is set only together with flag 2, because the stream carries it only then;
      // for other flags it must read back as zero.
      const TComponentHeader h{flags, flags & 2 ? 5 : 0, QByteArray(length, 'C'), "N"};
      const QByteArray bytes = Written([&](auto& w) { w.WriteComponentHeader(h); });
      TComponentReader r(bytes);
      const TComponentHeader back = r.ReadComponentHeader();
      EXPECT_TRUE(r.AtEnd()) << length << " " << int(flags);
      EXPECT_EQ(back.ClassName, h.ClassName) << length << " " << int(flags);
      EXPECT_EQ(back.Name, h.Name) << length << " " << int(flags);
      EXPECT_EQ(back.Flags, h.Flags) << length << " " << int(flags);
      EXPECT_EQ(back.ChildPos, h.ChildPos) << length << " " << int(flags);
    }
  }
}

TEST(ComponentStream, ExtendedConversionKeepsEveryDouble) {
  const double values[] = {0.0, -0.0, 1.0, -2.5, 1e300, -1e-300, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), INFINITY, -INFINITY, 3.141592653589793};
  for (double d : values) {
    const double back = ExtendedToDouble(DoubleToExtended(d));
    // Compares bits, since -0.0 == 0.0 would hide a lost sign. NaN is checked apart, by kind only,
    // so its payload bits are not promised.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d)) << d;
  }
  EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(NAN))));
  // Beyond the double range an extended becomes infinite instead of wrapping.
  std::array<uint8_t, 10> huge{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
  // The exponent field 0x7FFE less the bias 0x3FFF gives 2 to the power 16383, a finite extended,
  // while a double ends just below 2 to the power 1024.
  EXPECT_TRUE(std::isinf(ExtendedToDouble(huge)));
}

namespace {

// The initial values here and in Thing must agree with the defaults given in the property tables.
// A property at its default is left out of the stream, so the reader's fresh object has to supply
// the same value.
struct TestFont {
  QString Name = "Arial";
  int Size = 10;
  uint64_t Style = 0;
  TColor Color = clWindowText;
};

struct Level {
  int Indent = 0;
  QString Format;
};

// The numeric values index kAlignNames, so both must keep the same order.
enum class Align { Left, Center, Right };

// Legacy is filled only by the read-only property OldCount and never written, so it stays out of
// the round-trip comparison.
struct Thing {
  int Count = 0;
  bool Visible = true;
  Align Alignment = Align::Left;
  double Ratio = 1.0;
  QString Caption;
  TColor Back = clNone;
  TestFont Font;
  std::vector<Level> Levels;
  int64_t Big = 0;
  int Legacy = 0;
  int Charset = 1;
};

// The position of a name is its bit in Style: 0b1010 has bits 1 and 3 and is written as fsItalic
// and fsStrikeOut.
constexpr const char* kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* kAlignNames[] = {"taLeft", "taCenter", "taRight"};

// The table is built once, on first call, and shared from then on. ThingProps calls this while
// building its own table, so the nested table exists by then whatever order the tests run in.
const TPropertyTable<TestFont>& FontProps() {
  static const TPropertyTable<TestFont> t = [] {
    TPropertyTable<TestFont> t("TFont");
    t.String("Name", [](const TestFont& f) { return f.Name; }, [](TestFont& f, QString v) { f.Name = v; }, "Arial")
        .Integer("Size", [](const TestFont& f) { return f.Size; }, [](TestFont& f, int64_t v) { f.Size = int(v); }, 10)
        .Set("Style", [](const TestFont& f) { return f.Style; }, [](TestFont& f, uint64_t v) { f.Style = v; }, 0, kStyleNames)
        .Color("Color", [](const TestFont& f) { return f.Color; }, [](TestFont& f, TColor v) { f.Color = v; }, clWindowText);
    return t;
  }();
  return t;
}

const TPropertyTable<Level>& LevelProps() {
  static const TPropertyTable<Level> t = [] {
    TPropertyTable<Level> t("TLevel");
    t.Integer("Indent", [](const Level& l) { return l.Indent; }, [](Level& l, int64_t v) { l.Indent = int(v); }, 0)
        .String("Format", [](const Level& l) { return l.Format; }, [](Level& l, QString v) { l.Format = v; });
    return t;
  }();
  return t;
}

const TPropertyTable<Thing>& ThingProps() {
  static const TPropertyTable<Thing> t = [] {
    TPropertyTable<Thing> t("TThing");
    // The nested table of Font gives dotted names such as Font.Size. The reference returned when a
    // level is appended holds only until the next append, which may move the vector's storage. Big
    // names the full 64-bit range itself, as an Integer without one refuses values beyond 32 bits,
    // and Charset takes 0 to 255, as an identifier or a number.
    t.Integer("Count", [](const Thing& o) { return o.Count; }, [](Thing& o, int64_t v) { o.Count = int(v); }, 0)
        .Boolean("Visible", [](const Thing& o) { return o.Visible; }, [](Thing& o, bool v) { o.Visible = v; }, true)
        .Enum("Alignment", [](const Thing& o) { return o.Alignment; },
              [](Thing& o, int v) { o.Alignment = Align(v); }, 0, kAlignNames)
        .Float("Ratio", [](const Thing& o) { return o.Ratio; }, [](Thing& o, double v) { o.Ratio = v; }, 1.0)
        .String("Caption", [](const Thing& o) { return o.Caption; }, [](Thing& o, QString v) { o.Caption = v; })
        .Color("Back", [](const Thing& o) { return o.Back; }, [](Thing& o, TColor v) { o.Back = v; }, clNone)
        .Object("Font", [](Thing& o) -> TestFont& { return o.Font; }, FontProps())
        .Collection(
            "Levels", [](const Thing& o) { return o.Levels.size(); },
            [](const Thing& o, int i) -> const Level& { return o.Levels[i]; }, [](Thing& o) { o.Levels.clear(); },
            [](Thing& o) -> Level& { return o.Levels.emplace_back(); }, LevelProps())
        .Integer("Big", [](const Thing& o) { return o.Big; }, [](Thing& o, int64_t v) { o.Big = v; }, 0, INT64_MIN,
                 INT64_MAX)
        .MappedInteger("Charset", [](const Thing& o) { return o.Charset; },
                       [](Thing& o, int64_t v) { o.Charset = int(v); }, 1, CharsetIdents(), 0, 255)
        .ReadOnly("OldCount", [](Thing& o, TComponentReader& r, QByteArrayView n, QByteArrayView) {
          // The handler must read the value itself; otherwise the reader would take the value's
          // bytes for the next property name.
          o.Legacy = int(r.ReadInteger(n));
        });
    return t;
  }();
  return t;
}

// Each top-level property and each font property differs from its default, so all of them reach
// the stream. The sizes also force wider forms: -40000 does not fit Int16, -(1 << 40) needs Int64,
// and the 400-character format needs a long string.
Thing FullThing() {
  Thing t;
  t.Count = -40000;
  t.Visible = false;
  t.Alignment = Align::Right;
  t.Ratio = 0.375;
  t.Caption = QString::fromUtf8("标题");
  t.Back = 0x00A0B0C0;
  t.Font.Name = "Tahoma";
  t.Font.Size = 12;
  t.Font.Style = 0b1010;
  t.Font.Color = clRed;
  t.Levels = {{10, "%0:s."}, {0, QString(400, u'y')}};
  t.Big = -(int64_t(1) << 40);
  t.Charset = 134;
  return t;
}

void ExpectSame(const Thing& a, const Thing& b) {
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Visible, b.Visible);
  EXPECT_EQ(a.Alignment, b.Alignment);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.Back, b.Back);
  EXPECT_EQ(a.Font.Name, b.Font.Name);
  EXPECT_EQ(a.Font.Size, b.Font.Size);
  EXPECT_EQ(a.Font.Style, b.Font.Style);
  EXPECT_EQ(a.Font.Color, b.Font.Color);
  // ASSERT leaves this function on a size mismatch, which keeps the loop below from indexing past
  // the shorter vector. The calling test still goes on.
  ASSERT_EQ(a.Levels.size(), b.Levels.size());
  for (size_t i = 0; i < a.Levels.size(); ++i) {
    EXPECT_EQ(a.Levels[i].Indent, b.Levels[i].Indent);
    EXPECT_EQ(a.Levels[i].Format, b.Levels[i].Format);
  }
  EXPECT_EQ(a.Big, b.Big);
  EXPECT_EQ(a.Charset, b.Charset);
}

}  // namespace

TEST(ComponentStreamProperties, ComponentAndCollectionRoundTrip) {
  const Thing full = FullThing();
  const QByteArray bytes = Written([&](auto& w) { WriteComponent(w, "TThing", "Thing1", full, ThingProps()); });
  // The literals are split after a length byte wherever the name starts with a hex digit:
  // "\x05Count" would read the C as part of the escape. The final \x04 is the Int32 tag of Count.
  EXPECT_TRUE(bytes.startsWith("TPF0\x06TThing\x06Thing1\x05" "Count\x04"));
  EXPECT_TRUE(bytes.contains("\x09" "Font.Name\x06\x06Tahoma"));
  EXPECT_TRUE(bytes.contains("\x0A" "Font.Style\x0B\x08" "fsItalic\x0B" "fsStrikeOut\x00"));
  EXPECT_TRUE(bytes.contains("\x07" "Charset\x07\x0E" "GB2312_CHARSET"));
  Thing back;
  TComponentReader r(bytes);
  const TComponentHeader h = ReadComponent(r, back, ThingProps());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(h.ClassName, "TThing");
  EXPECT_EQ(h.Name, "Thing1");
  ExpectSame(full, back);

  // A bare collection of several items.
  const Thing empty;
  // The stated return type makes the callback hand out a reference to empty or full instead of a
  // copy. Item 0 has only defaults and item 1 none, so an item's end must be found with and
  // without properties before it.
  const QByteArray coll = Written(
      [&](auto& w) { WriteCollection(w, 2, [&](int i) -> const Thing& { return i ? full : empty; }, ThingProps()); });
  EXPECT_EQ(coll.at(0), char(14));
  std::vector<Thing> items;
  TComponentReader rc(coll);
  ReadCollection(rc, [&]() -> Thing& { return items.emplace_back(); }, ThingProps());
  EXPECT_TRUE(rc.AtEnd());
  ASSERT_EQ(items.size(), 2u);
  ExpectSame(Thing{}, items[0]);
  ExpectSame(full, items[1]);
}

TEST(ComponentStreamProperties, DefaultsAreNotWritten) {
  const QByteArray bytes = Written([&](auto& w) { WriteComponent(w, "TThing", "", Thing{}, ThingProps()); });
  // After the signature and class name come three zeros: the empty name, the end of the properties
  // and the end of the children. The length 14 is given because of those zeros.
  EXPECT_EQ(test::ToHex(bytes), test::ToHex(QByteArray("TPF0\x06TThing\x00\x00\x00", 14)));
}

TEST(ComponentStreamProperties, ReadsEveryValueFormThatFitsAndNamesThePropertyThatDoesNot) {
  // Each property written in a form our writer would not choose but another writer might.
  QByteArray lenient;
  {
    TComponentWriter w(lenient);
    w.WriteValueType(TValueType::vaCollection);
    w.WriteInteger(0);  // item order
    w.WriteListBegin();
    w.WritePropName("Count");
    w.WriteValue(IntValue(TValueType::vaInt64, 5));
    // The lower-case name must still find Visible, and the identifier False must serve as a
    // Boolean.
    w.WritePropName("visible");
    w.WriteIdent("False");
    w.WritePropName("Caption");
    w.WriteUTF8String(QString::fromUtf8("ü"));
    w.WritePropName("Back");
    // As a positive number this is 4278190088, too large for Int32, so it is stored as Int64 and
    // the reader has to bring it back to the 32-bit colour.
    w.WriteInteger(int64_t(0xFF000008));  // clWindowText stored unsigned
    w.WritePropName("Ratio");
    w.WriteInteger(3);
    w.WritePropName("Font.Color");
    w.WriteIdent("clBlue");
    w.WritePropName("OldCount");
    w.WriteInteger(9);
    w.WritePropName("Charset");
    w.WriteInteger(2);
    // The first end closes the item's properties, the second the collection.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  std::vector<Thing> items;
  TComponentReader r(lenient);
  ReadCollection(r, [&]() -> Thing& { return items.emplace_back(); }, ThingProps());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Count, 5);
  EXPECT_FALSE(items[0].Visible);
  EXPECT_EQ(items[0].Caption, QString::fromUtf8("ü"));
  EXPECT_EQ(items[0].Back, clWindowText);
  EXPECT_EQ(items[0].Ratio, 3.0);
  EXPECT_EQ(items[0].Font.Color, clBlue);
  EXPECT_EQ(items[0].Legacy, 9);
  EXPECT_EQ(items[0].Charset, 2);

  struct Bad {
    const char* name;
    const char* prop;
    std::function<void(TComponentWriter&)> value;
  } bad[] = {
      {"integer out of range", "Count", [](auto& w) { w.WriteInteger(int64_t(1) << 33); }},
      {"text for an integer", "Count", [](auto& w) { w.WriteString("5"); }},
      {"unknown enum value", "Alignment", [](auto& w) { w.WriteIdent("taJustify"); }},
      {"unknown set member", "Font.Style", [](auto& w) { std::vector<QByteArray> n{"fsBlink"}; w.WriteSet(n); }},
      {"unknown colour name", "Back", [](auto& w) { w.WriteIdent("clSunset"); }},
      {"unknown charset name", "Charset", [](auto& w) { w.WriteIdent("KLINGON_CHARSET"); }},
      {"charset beyond a byte", "Charset", [](auto& w) { w.WriteInteger(300); }},
      {"integer for a string", "Caption", [](auto& w) { w.WriteInteger(1); }},
      {"list for a collection", "Levels", [](auto& w) { w.WriteListBegin(); w.WriteListEnd(); }},
  };
  for (const auto& b : bad) {
    QByteArray bytes = Written([&](auto& w) {
      w.WriteSignature();
      w.WriteComponentHeader({0, 0, "TThing", ""});
      w.WritePropName(b.prop);
      b.value(w);
      // One end for the properties and one for the children; a component needs both even when it
      // has no children.
      w.WriteListEnd();
      w.WriteListEnd();
    });
    Thing t;
    TComponentReader br(bytes);
    try {
      ReadComponent(br, t, ThingProps());
      ADD_FAILURE() << b.name << " was accepted";
    } catch (const EComponentStreamError& e) {
      // The message must hold the full dotted name, such as Font.Style, so that a user can find
      // the value in question.
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(b.prop))) << b.name << ": " << e.what();
    }
  }
}

TEST(ComponentStreamProperties, UnknownPropertiesAndChildrenAreSkippedAndReported) {
  QByteArray bytes;
  {
    TComponentWriter w(bytes);
    w.WriteSignature();
    w.WriteComponentHeader({1, 0, "TThing", "T"});
    w.WritePropName("Gone");
    TStreamValue nested;
    nested.Type = TValueType::vaList;
    nested.List = {IntValue(TValueType::vaInt8, 1), EveryValue()[16].second};  // a collection inside a list
    w.WriteValue(nested);
    // Font itself is known, so the lookup fails only at the second part of the name. The report
    // must still carry the whole path.
    w.WritePropName("Font.Gone");
    w.WriteBinary("abc");
    w.WritePropName("Count");
    w.WriteInteger(3);
    w.WriteListEnd();
    // one child component with its own child
    w.WriteComponentHeader({2, 1, "TChild", "C"});
    w.WritePropName("X");
    w.WriteInteger(1);
    w.WriteListEnd();
    w.WriteComponentHeader({0, 0, "TGrandChild", ""});
    // The ends close from the inside out: the properties and children of TGrandChild, then the
    // children of TChild, then those of TThing. One end too few or too many would fail the AtEnd
    // check.
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
  }
  QStringList warnings;
  Thing t;
  TComponentReader r(bytes);
  r.OnError = [&](const QString& m) { warnings << m; };
  const TComponentHeader h = ReadComponent(r, t, ThingProps());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(h.Flags, 1);
  // Count follows two unknown properties, so it reads as 3 only if both values were skipped to
  // their exact end.
  EXPECT_EQ(t.Count, 3);
  // Only the two unknown properties are reported; the skipped child and its own child add no
  // message.
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains("Gone"));
  EXPECT_TRUE(warnings[1].contains("Font.Gone"));
}

// In the doubling row a count of 0x7FFFFFFF gives -2 when doubled in 32 bits, which a plain size
// check would let pass, so the count has to be checked before it is doubled. The type 0x16 is 22,
// one above the last known type. In the last row the item's order is followed by 05 where the list
// tag 01 is required.
TEST(ComponentStreamRobustness, LengthsAreCheckedBeforeUseAndNestingIsBounded) {
  struct Case {
    const char* name;
    const char* hex;
  } cases[] = {
      {"huge LString", "0C FF FF FF 7F 41"},
      {"negative binary length", "0A FF FF FF FF"},
      {"WString count beyond the bytes", "12 03 00 00 00 41 00 42 00"},
      {"WString count overflowing when doubled", "12 FF FF FF 7F"},
      {"UTF8 count beyond", "14 05 00 00 00 41"},
      {"unknown value type", "16"},
      {"short string beyond", "06 05 41 42"},
      {"unterminated set", "0B 01 61"},
      {"collection item without list begin", "0E 02 00 05 41"},
  };
  for (const auto& c : cases) {
    const QByteArray bytes = test::FromHex(c.hex);
    TComponentReader r(bytes);
    EXPECT_THROW(r.ReadValue(), EComponentStreamError) << c.name;
  }
  // Each byte opens a list as the first element of the one before, 100000 levels deep. Recursion
  // without a bound could exhaust the stack instead of throwing.
  QByteArray deep(100000, char(TValueType::vaList));
  TComponentReader r(deep);
  EXPECT_THROW(r.ReadValue(), EComponentStreamError);

  QByteArray deepComponent("TPF0");
  for (int i = 0; i < 10000; ++i) deepComponent.append("\x01X\x00\x00", 4);  // class X, no name, no props, child
  Thing t;
  TComponentReader rc(deepComponent);
  EXPECT_THROW(ReadComponent(rc, t, ThingProps()), EComponentStreamError);

  // A child without a class name (behind a prefix without flags, which writers leave out).
  const QByteArray classless = test::FromHex("54 50 46 30 01 58 00 00 F0 00 00 00 00 00");
  TComponentReader rn(classless);
  EXPECT_THROW(ReadComponent(rn, t, ThingProps()), EComponentStreamError);
}

// The fixed seed gives the same inputs on each run, so a failure can be repeated. No result is
// checked, because a changed byte may still leave a valid stream; a test fails on a crash or on an
// exception of another type than the one caught.
TEST(ComponentStreamRobustness, RandomAndMutatedInputNeverCrashes) {
  QRandomGenerator rng(20261212);
  const QByteArray seed =
      Written([&](auto& w) { WriteComponent(w, "TThing", "Thing1", FullThing(), ThingProps()); });
  for (int iter = 0; iter < 3000; ++iter) {
    QByteArray data;
    // Odd rounds change one to four bytes of a valid component and sometimes cut it short, which
    // reaches deep into the reader. Even rounds use up to 63 random bytes, and half of them get
    // the signature, without which ReadComponent would not get past the start.
    if (iter % 2) {
      data = seed;
      const int flips = 1 + rng.bounded(4);
      for (int f = 0; f < flips; ++f) data[rng.bounded(int(data.size()))] = char(rng.bounded(256));
      if (rng.bounded(4) == 0) data.truncate(rng.bounded(int(data.size())));
    } else {
      data.resize(rng.bounded(64));
      for (auto& c : data) c = char(rng.bounded(256));
      if (iter % 4 == 0) data.prepend("TPF0");
    }
    Thing t;
    TComponentReader r(data);
    try {
      ReadComponent(r, t, ThingProps());
    } catch (const EComponentStreamError&) {
    }
    // The same bytes are read again as a bare value, with a new reader because the first has
    // already moved on.
    TComponentReader v(data);
    try {
      v.ReadValue();
    } catch (const EComponentStreamError&) {
    }
  }
}

// The three misfits come before Count, so Count reads as 7 only if each refused value was consumed
// whole. Alignment must keep its default, and the reports must come in stream order.
TEST(ComponentStreamProperties, AHandlerTakesValuesThatDoNotFitAndReadingGoesOn) {
  QByteArray bytes;
  {
    TComponentWriter w(bytes);
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "TThing", ""});
    w.WritePropName("Alignment");
    w.WriteIdent("taJustify");  // a value the enumeration does not have
    w.WritePropName("Font.Style");
    const QByteArray members[] = {"fsBold", "fsShadow"};
    w.WriteSet(members);
    w.WritePropName("Levels");
    w.WriteInteger(5);  // not a collection
    w.WritePropName("Count");
    w.WriteInteger(7);
    w.WriteListEnd();
    w.WriteListEnd();
  }
  {
    QStringList errors;
    Thing t;
    TComponentReader r(bytes);
    r.OnError = [&](const QString& m) { errors << m; };
    ReadComponent(r, t, ThingProps());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(t.Count, 7);
    EXPECT_EQ(t.Alignment, Align::Left);
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("Alignment"));
    EXPECT_TRUE(errors[1].contains("Font.Style"));
    EXPECT_TRUE(errors[2].contains("Levels"));
  }
  // The same bytes without a handler: the first misfit ends the reading with an exception.
  Thing t;
  TComponentReader r(bytes);
  EXPECT_THROW(ReadComponent(r, t, ThingProps()), EComponentPropertyError);
}
