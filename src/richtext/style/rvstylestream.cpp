/*
 * Streams text, paragraph and list style collections, and style templates, as component data with
 * named properties. Each type has one property table, built on first use, that pairs property
 * names with the code to get and set them; the same table drives writing and reading, so both
 * sides stay in step. Tables nest: a list style leads to its levels, and these to a marker font.
 * Style collections are appended to the target and taken back if reading fails, while a template
 * collection replaces what was there and has its references updated once everything is read.
 */
#include "richtext/style/rvstylestream.h"

#include <QBuffer>

#include "platform/base/gbk.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The name tables stand in the order of their enum's values: setters cast the index to the enum,
// and in the property sets bit i belongs to name i. Inserting or reordering a name changes the
// meaning of values without a compile error, so a new enum value needs its name at the same
// position.
constexpr const char* kBiDiModes[] = {"rvbdUnspecified", "rvbdLeftToRight", "rvbdRightToLeft"};
constexpr const char* kUnderlineTypes[] = {
    "rvutNormal",    "rvutThick",        "rvutDouble",          "rvutDotted",        "rvutThickDotted",
    "rvutDashed",    "rvutThickDashed",  "rvutLongDashed",      "rvutThickLongDashed", "rvutDashDotted",
    "rvutThickDashDotted", "rvutDashDotDotted", "rvutThickDashDotDotted"};
constexpr const char* kHoverEffects[] = {"rvheUnderline"};
constexpr const char* kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* kFontStylesEx[] = {"rvfsOverline", "rvfsAllCaps"};
constexpr const char* kProtection[] = {
    "rvprStyleProtect", "rvprStyleSplitProtect", "rvprModifyProtect",   "rvprDeleteProtect", "rvprConcateProtect",
    "rvprRVFInsertProtect", "rvprDoNotAutoSwitch", "rvprParaStartProtect", "rvprSticking",    "rvprSticking2",
    "rvprSticking3",    "rvprStickToTop",        "rvprStickToBottom"};
constexpr const char* kTextOptions[] = {"rvteoHTMLCode", "rvteoRTFCode", "rvteoDocXCode", "rvteoDocXInRunCode",
                                        "rvteoHidden"};
constexpr const char* kSubSuperScript[] = {"rvsssNormal", "rvsssSubscript", "rvsssSuperScript"};
// The position is the bit number in TRVFontInfoProperties: rvfiFontName is bit 0 and rvfiBold bit
// 4. ModifiedProps and ValidTextProps both go through this table, which must stay within the 64
// bits of the mask.
constexpr const char* kFontInfoProperties[] = {
    "rvfiFontName",   "rvfiSize",        "rvfiCharset",       "rvfiUnicode",        "rvfiBold",
    "rvfiItalic",     "rvfiUnderline",   "rvfiStrikeout",     "rvfiOverline",       "rvfiAllCaps",
    "rvfiSubSuperScriptType", "rvfiVShift", "rvfiColor",       "rvfiBackColor",      "rvfiJump",
    "rvfiHoverBackColor", "rvfiHoverColor", "rvfiHoverUnderline", "rvfiJumpCursor",  "rvfiNextStyleNo",
    "rvfiProtection", "rvfiCharScale",   "rvfiBaseStyleNo",   "rvfiBiDiMode",       "rvfiCharSpacing",
    "rvfiHTMLCode",   "rvfiRTFCode",     "rvfiDocXCode",      "rvfiHidden",         "rvfiUnderlineType",
    "rvfiUnderlineColor", "rvfiHoverUnderlineColor", "rvfiCustom", "rvfiCustom2",  "rvfiCustom3",
    "rvfiCustom4",    "rvfiCustom5"};
constexpr const char* kAlignments[] = {"rvaLeft", "rvaRight", "rvaCenter", "rvaJustify"};
constexpr const char* kLineSpacingTypes[] = {"rvlsPercent", "rvlsSpaceBetween", "rvlsLineHeightAtLeast",
                                             "rvlsLineHeightExact"};
constexpr const char* kParaOptions[] = {"rvpaoNoWrap",           "rvpaoReadOnly",          "rvpaoStyleProtect",
                                        "rvpaoDoNotWantReturns", "rvpaoKeepLinesTogether", "rvpaoKeepWithNext",
                                        "rvpaoWidowOrphanControl"};
// Bit numbers for the ModifiedProps of paragraph styles and for ValidParaProps, with
// rvpiFirstIndent at bit 0. The 41 names fit the 64-bit mask that the readers and writers test by
// shifting.
constexpr const char* kParaInfoProperties[] = {
    "rvpiFirstIndent",        "rvpiLeftIndent",         "rvpiRightIndent",        "rvpiSpaceBefore",
    "rvpiSpaceAfter",         "rvpiAlignment",          "rvpiNextParaNo",         "rvpiDefStyleNo",
    "rvpiLineSpacing",        "rvpiLineSpacingType",    "rvpiBackground_Color",   "rvpiBackground_BO_Left",
    "rvpiBackground_BO_Top",  "rvpiBackground_BO_Right", "rvpiBackground_BO_Bottom", "rvpiBorder_Color",
    "rvpiBorder_Style",       "rvpiBorder_Width",       "rvpiBorder_InternalWidth", "rvpiBorder_BO_Left",
    "rvpiBorder_BO_Top",      "rvpiBorder_BO_Right",    "rvpiBorder_BO_Bottom",   "rvpiBorder_Vis_Left",
    "rvpiBorder_Vis_Top",     "rvpiBorder_Vis_Right",   "rvpiBorder_Vis_Bottom",  "rvpiNoWrap",
    "rvpiReadOnly",           "rvpiStyleProtect",       "rvpiDoNotWantReturns",   "rvpiKeepLinesTogether",
    "rvpiKeepWithNext",       "rvpiTabs",               "rvpiBiDiMode",           "rvpiOutlineLevel",
    "rvpiCustom",             "rvpiCustom2",            "rvpiCustom3",            "rvpiCustom4",
    "rvpiCustom5"};
constexpr const char* kBorderStyles[] = {"rvbNone", "rvbSingle", "rvbDouble", "rvbTriple", "rvbThickInside",
                                         "rvbThickOutside"};
constexpr const char* kTabAligns[] = {"rvtaLeft", "rvtaRight", "rvtaCenter"};
constexpr const char* kListTypes[] = {"rvlstBullet",     "rvlstPicture",     "rvlstImageList",     "rvlstDecimal",
                                      "rvlstLowerAlpha", "rvlstUpperAlpha",  "rvlstLowerRoman",    "rvlstUpperRoman",
                                      "rvlstImageListCounter", "rvlstUnicodeBullet"};
constexpr const char* kMarkerAlignments[] = {"rvmaLeft", "rvmaRight", "rvmaCenter"};
constexpr const char* kListLevelOptions[] = {"rvloContinuous", "rvloLevelReset", "rvloLegalStyleNumbering"};
constexpr const char* kFontPitches[] = {"fpDefault", "fpVariable", "fpFixed"};

// "ModifiedProps": a set whose unknown member names are passed by; anything but a set is refused.
template <class Style, class Props>
void AddModifiedProps(TPropertyTable<Style>& t, std::span<const char* const> names) {
  // Both lambdas keep a copy of the span, not of the names, so names has to point at storage that
  // lives as long as the table; the constexpr arrays above do.
  t.Add(
      "ModifiedProps",
      [names](const Style& s, TComponentWriter& w, const QByteArray& n) {
        const TRVStyle* sheet = s.GetRVStyle();
        // An empty set is left out, and so is any set while the sheet's IgnoreStyleTemplates is
        // on. A style without a sheet still writes its set.
        if (s.ModifiedProperties.Empty() || (sheet && sheet->IgnoreStyleTemplates)) return;
        std::vector<QByteArray> members;
        // With bits 0x11 in a font style, i = 0 and i = 4 match and the set holds rvfiFontName and
        // rvfiBold.
        for (size_t i = 0; i < names.size(); ++i)
          if (s.ModifiedProperties.Bits() & (uint64_t(1) << i)) members.emplace_back(names[i]);
        w.WritePropName(n);
        w.WriteSet(members);
      },
      [names](Style& s, TComponentReader& r, QByteArrayView, QByteArrayView) {
        const TStreamValue v = r.ReadValue();  // consumes the whole value before any error
        if (v.Type != TValueType::vaSet) RaiseRVError(TRVError::InvalidPropertyValue, QStringLiteral("ModifiedProps (text)"));
        // Names match without regard to case, and a repeated name sets the same bit again. The
        // finished mask replaces the old set, so properties that were in it and are not named here
        // are cleared.
        uint64_t bits = 0;
        for (const auto& member : v.Names)
          for (size_t i = 0; i < names.size(); ++i)
            if (member.compare(names[i], Qt::CaseInsensitive) == 0) bits |= uint64_t(1) << i;
        s.ModifiedProperties = Props::FromBits(bits);
      });
}

template <class Style>
void AddBaseProperties(TPropertyTable<Style>& t, const char* defaultName) {
  // The default passed last marks a value that need not be written. A reader then keeps what a new
  // style starts with, so the default here and the initial value in the style class have to agree;
  // changing one alters the meaning of streams already stored.
  t.Integer("BaseStyleNo", [](const Style& s) { return s.BaseStyleNo; },
            [](Style& s, int64_t v) { s.BaseStyleNo = int(v); }, -1)
      .String("StyleName", [](const Style& s) { return s.StyleName; }, [](Style& s, QString v) { s.StyleName = v; },
              QString::fromLatin1(defaultName))
      .Boolean("Standard", [](const Style& s) { return s.Standard; }, [](Style& s, bool v) { s.Standard = v; }, true);
}

template <class Style>
void AddStyleTemplateId(TPropertyTable<Style>& t) {
  // The style itself decides through StoreStyleTemplateId whether the id is written; reading takes
  // the number as it stands in the stream, without looking the template up.
  t.Integer("StyleTemplateId", [](const Style& s) { return s.StyleTemplateId; },
            [](Style& s, int64_t v) { s.StyleTemplateId = int(v); }, -1)
      .StoredWhen([](const Style& s) { return s.StoreStyleTemplateId(); });
}

// A function-local static builds the table once, on first use, and keeps it to the end of the
// program. That also settles the order: a table that nests another calls its function and gets it
// finished, with no dependence on the order of static initialization.
const TPropertyTable<TRVRect>& RectProperties() {
  static const TPropertyTable<TRVRect> t = [] {
    TPropertyTable<TRVRect> t("TRVRect");
    t.Integer("Top", [](const TRVRect& r) { return r.Top; }, [](TRVRect& r, int64_t v) { r.Top = int(v); }, 0)
        .Integer("Left", [](const TRVRect& r) { return r.Left; }, [](TRVRect& r, int64_t v) { r.Left = int(v); }, 0)
        .Integer("Right", [](const TRVRect& r) { return r.Right; }, [](TRVRect& r, int64_t v) { r.Right = int(v); }, 0)
        .Integer("Bottom", [](const TRVRect& r) { return r.Bottom; }, [](TRVRect& r, int64_t v) { r.Bottom = int(v); },
                 0);
    return t;
  }();
  return t;
}

const TPropertyTable<TRVBooleanRect>& BooleanRectProperties() {
  static const TPropertyTable<TRVBooleanRect> t = [] {
    using B = TRVBooleanRect;
    TPropertyTable<B> t("TRVBooleanRect");
    t.Boolean("Left", [](const B& r) { return r.Left; }, [](B& r, bool v) { r.Left = v; }, true)
        .Boolean("Right", [](const B& r) { return r.Right; }, [](B& r, bool v) { r.Right = v; }, true)
        .Boolean("Top", [](const B& r) { return r.Top; }, [](B& r, bool v) { r.Top = v; }, true)
        .Boolean("Bottom", [](const B& r) { return r.Bottom; }, [](B& r, bool v) { r.Bottom = v; }, true);
    return t;
  }();
  return t;
}

const TPropertyTable<TRVBorder>& BorderProperties() {
  static const TPropertyTable<TRVBorder> t = [] {
    using B = TRVBorder;
    TPropertyTable<B> t("TRVBorder");
    t.Color("Color", [](const B& b) { return b.Color; }, [](B& b, TColor v) { b.Color = v; }, clWindowText)
        .Enum("Style", [](const B& b) { return b.Style; }, [](B& b, int v) { b.Style = TRVBorderStyle(v); }, 0,
              kBorderStyles)
        .Integer("Width", [](const B& b) { return b.Width; }, [](B& b, int64_t v) { b.Width = int(v); }, 1)
        .Integer("InternalWidth", [](const B& b) { return b.InternalWidth; },
                 [](B& b, int64_t v) { b.InternalWidth = int(v); }, 1)
        .Object("VisibleBorders", [](B& b) -> TRVBooleanRect& { return b.VisibleBorders; }, BooleanRectProperties())
        .Object("BorderOffsets", [](B& b) -> TRVRect& { return b.BorderOffsets; }, RectProperties());
    return t;
  }();
  return t;
}

const TPropertyTable<TRVBackgroundRect>& BackgroundProperties() {
  static const TPropertyTable<TRVBackgroundRect> t = [] {
    using B = TRVBackgroundRect;
    TPropertyTable<B> t("TRVBackgroundRect");
    t.Object("BorderOffsets", [](B& b) -> TRVRect& { return b.BorderOffsets; }, RectProperties())
        .Color("Color", [](const B& b) { return b.Color; }, [](B& b, TColor v) { b.Color = v; }, clNone);
    return t;
  }();
  return t;
}

const TPropertyTable<TRVTabInfo>& TabProperties() {
  static const TPropertyTable<TRVTabInfo> t = [] {
    using T = TRVTabInfo;
    TPropertyTable<T> t("TRVTabInfo");
    // The position has no default: it is always written.
    t.Integer("Position", [](const T& x) { return x.Position(); }, [](T& x, int64_t v) { x.SetPosition(int(v)); }, 0)
        .Always([](const T&) { return true; }, [](const T& x, TComponentWriter& w) { w.WriteInteger(x.Position()); })
        .String("Leader", [](const T& x) { return x.Leader; }, [](T& x, QString v) { x.Leader = v; })
        .Enum("Align", [](const T& x) { return x.Align; }, [](T& x, int v) { x.Align = TRVTabAlign(v); }, 0,
              kTabAligns);
    return t;
  }();
  return t;
}

// Serves the Font of a list level, with names such as Font.Height and Font.Name. The size is
// streamed as a pixel height: size 10 is written as -13 and read back through SetHeight as 13 * 72
// / 96 = 9.75, rounded to 10.
const TPropertyTable<TRVMarkerFont>& MarkerFontProperties() {
  static const TPropertyTable<TRVMarkerFont> t = [] {
    using F = TRVMarkerFont;
    // Height and Name decide by their own test whether to be written, against the Size 8 and Arial
    // that a new TRVMarkerFont starts with. The 0 given as the default of Height could not serve
    // for that, since size 8 has the height -11.
    TPropertyTable<F> t("TRVMarkerFont");
    t.MappedInteger("Charset", [](const F& f) { return f.Charset; }, [](F& f, int64_t v) { f.Charset = int(v); },
                    DEFAULT_CHARSET, CharsetIdents(), 0, 255)
        .Color("Color", [](const F& f) { return f.Color; }, [](F& f, TColor v) { f.Color = v; }, clWindowText)
        .Integer("Height", [](const F& f) { return f.Height(); }, [](F& f, int64_t v) { f.SetHeight(int(v)); }, 0)
        .Always([](const F& f) { return f.Size != 8; }, [](const F& f, TComponentWriter& w) { w.WriteInteger(f.Height()); })
        .String("Name", [](const F& f) { return f.Name; }, [](F& f, QString v) { f.Name = v; })
        .Always([](const F& f) { return f.Name != QLatin1String("Arial"); },
                [](const F& f, TComponentWriter& w) { w.WriteString(f.Name); })
        .Enum("Pitch", [](const F& f) { return f.Pitch; }, [](F& f, int v) { f.Pitch = TFontPitch(v); }, 0,
              kFontPitches)
        .Set("Style", [](const F& f) { return uint64_t(f.Style); }, [](F& f, uint64_t v) { f.Style = int(v); }, 0,
             kFontStyles);
    return t;
  }();
  return t;
}

// Text written as hexadecimal digits: a short string below 256 characters, else a long one.
void WriteHexCode(TComponentWriter& w, const QByteArray& hex) { w.WriteString(QString::fromLatin1(hex)); }

// Walks from the level over its list style to the collection and the document set there. The
// result is null when the level has no list style, when that list is in no TRVListInfos, or when
// FRVData is not set; callers then do without image lists.
TRVImageListSource* ImageListSourceOf(const TRVListLevel& level) {
  const TRVListInfo* list = level.ListStyle();
  const auto* lists = list ? dynamic_cast<const TRVListInfos*>(list->Collection()) : nullptr;
  return lists ? lists->FRVData : nullptr;
}

// Besides plain fields, a level has properties that need their own reader and writer: the picture,
// the marker font, the image list tag and the format strings in hexadecimal. Each such reader has
// to consume its value on all paths, or the next property would be read from the middle of this
// one.
const TPropertyTable<TRVListLevel>& ListLevelProperties() {
  static const TPropertyTable<TRVListLevel> t = [] {
    using L = TRVListLevel;
    TPropertyTable<L> t("TRVListLevel");
    t.Enum("ListType", [](const L& l) { return l.ListType; }, [](L& l, int v) { l.ListType = TRVListType(v); }, 0,
           kListTypes)
        // The picture container's "Data": the class name as a short string, then the graphic's own data.
        .Add(
            "Picture",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              const TGraphic* g = l.Picture();
              if (!g) return;
              QByteArray data;
              QBuffer buffer(&data);
              buffer.open(QIODevice::WriteOnly);
              const QByteArray name = g->ClassType()->Name;
              // The length takes one byte, so a class name can have at most 255 characters. A name
              // of 7 characters puts 7 at offset 0, the name at 1 to 7 and the graphic's data from
              // offset 8.
              buffer.putChar(char(name.size()));
              buffer.write(name);
              g->WriteData(buffer);
              w.WritePropName(n + ".Data");
              w.WriteBinary(data);
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView sub) {
              // sub is the part of the name after the dot. The value of any other part is skipped
              // before it is reported, so the reader already stands at the next property if the
              // report returns.
              if (sub.compare("Data", Qt::CaseInsensitive) != 0) {
                r.SkipValue();
                r.UnknownProperty("TRVListLevel", n);
                return;
              }
              QByteArray data = r.ReadBinary(n);
              // The cast to uint8_t keeps lengths from 128 up positive. The size test makes sure
              // that the whole name is present: a length of 7 needs at least 8 bytes. Empty data
              // or a cut name leaves cls null.
              const int nameLength = data.isEmpty() ? 0 : uint8_t(data[0]);
              TGraphicClass cls = nameLength > 0 && data.size() > nameLength
                                      ? CurrentGraphicHandler().GetGraphicClass(QString::fromLatin1(data.mid(1, nameLength)))
                                      : nullptr;
              std::unique_ptr<TGraphic> graphic = cls ? cls->Create() : nullptr;
              try {
                // Thrown inside the try block so that a picture of no usable class ends in the
                // same property error as data that ReadData rejects. The bytes have been taken
                // from the stream by then, so the reader is already past the value when the error
                // is raised.
                if (!graphic) throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
                QBuffer buffer(&data);
                buffer.open(QIODevice::ReadOnly);
                buffer.seek(1 + nameLength);
                graphic->ReadData(buffer);
              } catch (const std::exception&) {
                throw EComponentPropertyError(
                    QStringLiteral("Invalid property value: %1").arg(QString::fromLatin1(n)));
              }
              l.SetPicture(graphic.get());
            })
        .Integer("ImageIndex", [](const L& l) { return l.ImageIndex; }, [](L& l, int64_t v) { l.ImageIndex = int(v); },
                 0)
        .Integer("LeftIndent", [](const L& l) { return l.LeftIndent; }, [](L& l, int64_t v) { l.LeftIndent = int(v); },
                 0)
        .Integer("FirstIndent", [](const L& l) { return l.FirstIndent; },
                 [](L& l, int64_t v) { l.FirstIndent = int(v); }, 10)
        .Integer("MarkerIndent", [](const L& l) { return l.MarkerIndent; },
                 [](L& l, int64_t v) { l.MarkerIndent = int(v); }, 0)
        .Enum("MarkerAlignment", [](const L& l) { return l.MarkerAlignment; },
              [](L& l, int v) { l.MarkerAlignment = TRVMarkerAlignment(v); }, 0, kMarkerAlignments)
        .Add(
            "Font",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              // FontIfAny gives null for a level without a font of its own, and then nothing is
              // written; the dot makes names such as Font.Color.
              if (const TRVMarkerFont* f = l.FontIfAny()) MarkerFontProperties().Write(*f, w, n + '.');
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView sub) {
              if (sub.isEmpty()) {
                r.SkipValue();
                r.UnknownProperty("TRVListLevel", n);
                return;
              }
              MarkerFontProperties().ReadNamed(l.Font(), r, sub, n);
            })
        .Set("Options", [](const L& l) { return l.Options.Bits(); },
             [](L& l, uint64_t v) { l.Options = TRVListLevelOptions::FromBits(v); },
             TRVListLevelOptions{rvloContinuous, rvloLevelReset}.Bits(), kListLevelOptions)
        .Integer("StartFrom", [](const L& l) { return l.StartFrom; }, [](L& l, int64_t v) { l.StartFrom = int(v); }, 1)
        // A level's image list travels as its Tag, given back by the document the styles are read for.
        // Without a document no list can be named, so none is written and a stored tag is dropped.
        .Add(
            "ILTag",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              if (!l.ImageList() || !ImageListSourceOf(l)) return;
              w.WritePropName(n);
              w.WriteInteger(l.ImageList()->Tag);
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              // The tag is read before the document is looked for, so the value is consumed also
              // when there is no document to ask.
              const int tag = int(r.ReadInteger(n));
              if (TRVImageListSource* source = ImageListSourceOf(l)) l.SetImageList(source->RVFImageListNeeded(tag));
            })
        .ReadOnly("ImageList", [](L&, TComponentReader& r, QByteArrayView, QByteArrayView) { r.SkipValue(); })
        .Add(
            "FormatStringWCode",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              if (l.FormatStringW.isEmpty()) return;
              w.WritePropName(n);
              WriteHexCode(w, UnicodeToHex4(l.FormatStringW));
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              l.FormatStringW = Hex4ToUnicode(r.ReadString(n).toLatin1());
            })
        .Add(
            "FormatStringCode",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              // FormatString is written twice, here through ToAnsi and below as FormatStringCodeW
              // in Unicode, also when it is empty. Both readers assign the same field, so with
              // both present the one later in the stream decides; the Unicode form does not depend
              // on what ToAnsi can express.
              w.WritePropName(n);
              WriteHexCode(w, StringToHex(ToAnsi(l.FormatString)));
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              l.FormatString = FromAnsi(HexToString(r.ReadString(n).toLatin1()));
            })
        .Add(
            "FormatStringCodeW",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              w.WritePropName(n);
              WriteHexCode(w, UnicodeToHex4(l.FormatString));
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView) {
              l.FormatString = Hex4ToUnicode(r.ReadString(n).toLatin1());
            });
    return t;
  }();
  return t;
}

// Shared by TFontInfo and the text part of a style template, so both stream the same names and
// defaults. F has to offer all the fields used here; properties streamed for text styles alone,
// such as Unicode and Jump, are added in FontInfoStreamProperties instead.
template <class F>
void AddCustomFontProperties(TPropertyTable<F>& t) {
  // The bounds given for JumpCursor and Charset are those of the int16_t and uint8_t they are cast
  // to. They have to change together, as a number outside the type would be cut by the cast: 256
  // would become charset 0.
  t.Enum("BiDiMode", [](const F& f) { return f.BiDiMode; }, [](F& f, int v) { f.BiDiMode = TRVBiDiMode(v); }, 0,
           kBiDiModes)
        .MappedInteger("JumpCursor", [](const F& f) { return f.JumpCursor; },
                       [](F& f, int64_t v) { f.JumpCursor = int16_t(v); }, 101, CursorIdents(), INT16_MIN, INT16_MAX)
        .String("FontName", [](const F& f) { return f.FontName; }, [](F& f, QString v) { f.FontName = v; }, "Arial")
        .Integer("Size", [](const F& f) { return f.Size; }, [](F& f, int64_t v) { f.Size = int(v); }, 10)
        .Color("Color", [](const F& f) { return f.Color; }, [](F& f, TColor v) { f.Color = v; }, clWindowText)
        .Color("BackColor", [](const F& f) { return f.BackColor; }, [](F& f, TColor v) { f.BackColor = v; }, clNone)
        .Color("HoverColor", [](const F& f) { return f.HoverColor; }, [](F& f, TColor v) { f.HoverColor = v; }, clNone)
        .Color("HoverBackColor", [](const F& f) { return f.HoverBackColor; },
               [](F& f, TColor v) { f.HoverBackColor = v; }, clNone)
        .Color("UnderlineColor", [](const F& f) { return f.UnderlineColor; },
               [](F& f, TColor v) { f.UnderlineColor = v; }, clNone)
        .Color("HoverUnderlineColor", [](const F& f) { return f.HoverUnderlineColor; },
               [](F& f, TColor v) { f.HoverUnderlineColor = v; }, clNone)
        .Enum("UnderlineType", [](const F& f) { return f.UnderlineType; },
              [](F& f, int v) { f.UnderlineType = TRVUnderlineType(v); }, 0, kUnderlineTypes)
        .Set("HoverEffects", [](const F& f) { return f.HoverEffects.Bits(); },
             [](F& f, uint64_t v) { f.HoverEffects = TRVHoverEffects::FromBits(v); }, 0, kHoverEffects)
        .Set("Style", [](const F& f) { return uint64_t(f.Style); }, [](F& f, uint64_t v) { f.Style = int(v); }, 0,
             kFontStyles)
        .Set("StyleEx", [](const F& f) { return f.StyleEx.Bits(); },
             [](F& f, uint64_t v) { f.StyleEx = TRVFontStyles::FromBits(v); }, 0, kFontStylesEx)
        .Integer("VShift", [](const F& f) { return f.VShift; }, [](F& f, int64_t v) { f.VShift = int(v); }, 0)
        .MappedInteger("Charset", [](const F& f) { return f.Charset; }, [](F& f, int64_t v) { f.Charset = uint8_t(v); },
                       DEFAULT_CHARSET, CharsetIdents(), 0, 255)
        .Set("Protection", [](const F& f) { return f.Protection.Bits(); },
             [](F& f, uint64_t v) { f.Protection = TRVProtectOptions::FromBits(v); }, 0, kProtection)
        .Set("Options", [](const F& f) { return f.Options.Bits(); },
             [](F& f, uint64_t v) { f.Options = TRVTextOptions::FromBits(v); }, 0, kTextOptions)
        .Integer("CharScale", [](const F& f) { return f.CharScale; }, [](F& f, int64_t v) { f.CharScale = int(v); }, 100)
        .Integer("CharSpacing", [](const F& f) { return f.CharSpacing; },
                 [](F& f, int64_t v) { f.CharSpacing = int(v); }, 0)
        .Enum("SubSuperScriptType", [](const F& f) { return f.SubSuperScriptType; },
              [](F& f, int v) { f.SubSuperScriptType = TRVSubSuperScriptType(v); }, 0, kSubSuperScript)
        .Integer("ParaStyleTemplateId", [](const F& f) { return f.ParaStyleTemplateId; },
                 [](F& f, int64_t v) { f.ParaStyleTemplateId = int(v); }, -1);
}

// Shared by TParaInfo and the paragraph part of a style template. Border and Background are nested
// objects, handed out by reference so that their parts are read into the paragraph's own members,
// while Tabs is a collection that is cleared through one callback and filled through another, one
// Add for each stored tab.
template <class P>
void AddCustomParaProperties(TPropertyTable<P>& t) {
  t.Integer("FirstIndent", [](const P& p) { return p.FirstIndent; }, [](P& p, int64_t v) { p.FirstIndent = int(v); },
              0)
        .Integer("LeftIndent", [](const P& p) { return p.LeftIndent; }, [](P& p, int64_t v) { p.LeftIndent = int(v); },
                 0)
        .Integer("RightIndent", [](const P& p) { return p.RightIndent; },
                 [](P& p, int64_t v) { p.RightIndent = int(v); }, 0)
        .Integer("SpaceBefore", [](const P& p) { return p.SpaceBefore(); },
                 [](P& p, int64_t v) { p.SetSpaceBefore(int(v)); }, 0)
        .Integer("SpaceAfter", [](const P& p) { return p.SpaceAfter(); },
                 [](P& p, int64_t v) { p.SetSpaceAfter(int(v)); }, 0)
        .Integer("LineSpacing", [](const P& p) { return p.LineSpacing; },
                 [](P& p, int64_t v) { p.LineSpacing = int(v); }, 100)
        .Enum("LineSpacingType", [](const P& p) { return p.LineSpacingType; },
              [](P& p, int v) { p.LineSpacingType = TRVLineSpacingType(v); }, 0, kLineSpacingTypes)
        .Enum("Alignment", [](const P& p) { return p.Alignment; }, [](P& p, int v) { p.Alignment = TRVAlignment(v); },
              0, kAlignments)
        .Object("Border", [](P& p) -> TRVBorder& { return p.Border; }, BorderProperties())
        .Object("Background", [](P& p) -> TRVBackgroundRect& { return p.Background; }, BackgroundProperties())
        .Set("Options", [](const P& p) { return p.Options.Bits(); },
             [](P& p, uint64_t v) { p.Options = TRVParaOptions::FromBits(v); }, 0, kParaOptions)
        .Enum("BiDiMode", [](const P& p) { return p.BiDiMode; }, [](P& p, int v) { p.BiDiMode = TRVBiDiMode(v); }, 0,
              kBiDiModes)
        .Integer("OutlineLevel", [](const P& p) { return p.OutlineLevel; },
                 [](P& p, int64_t v) { p.OutlineLevel = int(v); }, 0)
        .Collection(
            "Tabs", [](const P& p) { return p.Tabs.Count(); },
            [](const P& p, int i) -> const TRVTabInfo& { return *p.Tabs.Items(i); }, [](P& p) { p.Tabs.Clear(); },
            [](P& p) -> TRVTabInfo& { return *p.Tabs.Add(); }, TabProperties());
}

}  // namespace

// The table of text styles joins the parts shared with other tables, the fields of text styles
// alone, and ModifiedProps. Adding a field to the style class does not stream it: it needs an
// entry here or, if templates should carry it too, in AddCustomFontProperties.
const TPropertyTable<TFontInfo>& FontInfoStreamProperties() {
  static const TPropertyTable<TFontInfo> t = [] {
    using F = TFontInfo;
    TPropertyTable<F> t("TFontInfo");
    AddBaseProperties(t, "Font Style");
    AddStyleTemplateId(t);
    AddCustomFontProperties(t);
    // Unicode is written even when it equals the default, so a stream states it for each text
    // style and a reader does not have to assume the value.
    t.Boolean("Unicode", [](const F& f) { return f.Unicode; }, [](F& f, bool v) { f.Unicode = v; }, true)
        .Always([](const F&) { return true; }, [](const F& f, TComponentWriter& w) { w.WriteBoolean(f.Unicode); })
        .Boolean("Jump", [](const F& f) { return f.Jump; }, [](F& f, bool v) { f.Jump = v; }, false)
        .Integer("NextStyleNo", [](const F& f) { return f.NextStyleNo; },
                 [](F& f, int64_t v) { f.NextStyleNo = int(v); }, -1);
    AddModifiedProps<F, TRVFontInfoProperties>(t, kFontInfoProperties);
    // SingleSymbols is accepted but not written. True is translated into two protection options,
    // added to those already in the set; false changes nothing. ReadBoolean runs in both cases and
    // consumes the value.
    t.ReadOnly("SingleSymbols", [](F& f, TComponentReader& r, QByteArrayView n, QByteArrayView) {
      if (r.ReadBoolean(n)) {
        f.Protection.Include(rvprStyleProtect);
        f.Protection.Include(rvprDoNotAutoSwitch);
      }
    });
    return t;
  }();
  return t;
}

const TPropertyTable<TParaInfo>& ParaInfoStreamProperties() {
  static const TPropertyTable<TParaInfo> t = [] {
    using P = TParaInfo;
    TPropertyTable<P> t("TParaInfo");
    AddBaseProperties(t, "Paragraph Style");
    AddStyleTemplateId(t);
    AddCustomParaProperties(t);
    // The numbers of NextParaNo and DefStyleNo are stored as read, with no check against the
    // collections: a style read early may name one that comes later in the stream.
    t.Integer("NextParaNo", [](const P& p) { return p.NextParaNo; }, [](P& p, int64_t v) { p.NextParaNo = int(v); },
                 -1)
        .Integer("DefStyleNo", [](const P& p) { return p.DefStyleNo; }, [](P& p, int64_t v) { p.DefStyleNo = int(v); },
                 -1);
    AddModifiedProps<P, TRVParaInfoProperties>(t, kParaInfoProperties);
    return t;
  }();
  return t;
}

// List styles have no StyleTemplateId and no ModifiedProps here, just the base properties, the
// levels, OneLevelPreview and the list id.
const TPropertyTable<TRVListInfo>& ListInfoStreamProperties() {
  static const TPropertyTable<TRVListInfo> t = [] {
    using L = TRVListInfo;
    TPropertyTable<L> t("TRVListInfo");
    AddBaseProperties(t, "List Style");
    t.Collection(
         "Levels", [](const L& l) { return l.Levels.Count(); },
         [](const L& l, int i) -> const TRVListLevel& { return *l.Levels.Items(i); }, [](L& l) { l.Levels.Clear(); },
         [](L& l) -> TRVListLevel& { return *l.Levels.Add(); }, ListLevelProperties())
        .Boolean("OneLevelPreview", [](const L& l) { return l.OneLevelPreview; },
                 [](L& l, bool v) { l.OneLevelPreview = v; }, false)
        // Always written; reading ListID makes an id when there is none yet.
        .Add(
            "LstID",
            [](const L& l, TComponentWriter& w, const QByteArray& n) {
              w.WritePropName(n);
              w.WriteInteger(l.ListID());
            },
            [](L& l, TComponentReader& r, QByteArrayView n, QByteArrayView) { l.SetListIDRaw(int(r.ReadInteger(n))); });
    return t;
  }();
  return t;
}

namespace {

// The static_cast is unchecked: Item has to be the real element type of Infos. The
// WriteStyleCollection overloads are where the pairs are matched, each collection with the table
// of its own item type.
template <class Infos, class Item>
QByteArray WriteInfos(const Infos& styles, const TPropertyTable<Item>& table) {
  QByteArray out;
  TComponentWriter w(out);
  WriteCollection(w, styles.Count(), [&](int i) -> const Item& { return *static_cast<const Item*>(styles.BaseItem(i)); },
                  table);
  return out;
}

// Appends the stored styles to those already in the collection, so a caller that wants to replace
// them has to clear it first. data is a view, and its bytes have to stay alive during the call.
template <class Infos, class Item>
void ReadInfos(QByteArrayView data, Infos& styles, const TPropertyTable<Item>& table, const TStreamWarning& onUnknown) {
  TComponentReader r(data);
  r.OnError = onUnknown;
  // With 3 styles present and an error in the third stored one, the count has grown to 6, and
  // items 5, 4 and 3 are deleted again. Going from the end leaves the indexes of the earlier
  // styles alone.
  const int before = styles.Count();
  try {
    ReadCollection(r, [&]() -> Item& { return *static_cast<Item*>(styles.AddBase()); }, table);
  } catch (...) {
    // No style half read, and none of a collection that did not read, stays behind.
    while (styles.Count() > before) styles.Delete(styles.Count() - 1);
    throw;
  }
}

}  // namespace

QByteArray WriteStyleCollection(const TFontInfos& styles) { return WriteInfos(styles, FontInfoStreamProperties()); }
QByteArray WriteStyleCollection(const TParaInfos& styles) { return WriteInfos(styles, ParaInfoStreamProperties()); }
QByteArray WriteStyleCollection(const TRVListInfos& styles) { return WriteInfos(styles, ListInfoStreamProperties()); }

void ReadStyleCollection(QByteArrayView data, TFontInfos& styles, const TStreamWarning& onUnknown) {
  ReadInfos(data, styles, FontInfoStreamProperties(), onUnknown);
}
void ReadStyleCollection(QByteArrayView data, TParaInfos& styles, const TStreamWarning& onUnknown) {
  ReadInfos(data, styles, ParaInfoStreamProperties(), onUnknown);
}
void ReadStyleCollection(QByteArrayView data, TRVListInfos& styles, const TStreamWarning& onUnknown) {
  ReadInfos(data, styles, ListInfoStreamProperties(), onUnknown);
}

// Gives code outside the unnamed namespace access to the same single table, not a copy.
const TPropertyTable<TRVBooleanRect>& BooleanRectStreamProperties() { return BooleanRectProperties(); }

// The index in the span is the bit number in the property set, so a caller can turn a bit into a
// name: index 12 is rvfiColor. The span points at constant static data and stays valid.
std::span<const char* const> FontInfoPropertyNames() { return kFontInfoProperties; }
std::span<const char* const> ParaInfoPropertyNames() { return kParaInfoProperties; }

namespace {

constexpr const char* kTemplateKinds[] = {"rvstkParaText", "rvstkPara", "rvstkText"};

// A template's holders publish the collection-link properties only to refuse them.
template <class Holder>
void AddRefusedProperties(TPropertyTable<Holder>& t) {
  // These are the names that AddBaseProperties and AddStyleTemplateId give to real styles. The
  // value is skipped before the error is raised, so whoever catches it finds the reader at the
  // next property.
  for (const char* name : {"StyleTemplateId", "StyleName", "Standard", "BaseStyleNo"})
    t.ReadOnly(name, [](Holder&, TComponentReader& r, QByteArrayView, QByteArrayView) {
      r.SkipValue();
      RaiseRVError(TRVError::PropertyNotValidHere);
    });
}

// The text part of a template has the same custom font properties as a text style, while the links
// into a style collection are refused. Unicode, Jump, NextStyleNo and ModifiedProps have no entry
// here.
const TPropertyTable<TRVSTFontInfo>& STFontInfoProperties() {
  static const TPropertyTable<TRVSTFontInfo> t = [] {
    TPropertyTable<TRVSTFontInfo> t("TRVSTFontInfo");
    AddRefusedProperties(t);
    AddCustomFontProperties(t);
    return t;
  }();
  return t;
}

const TPropertyTable<TRVSTParaInfo>& STParaInfoProperties() {
  static const TPropertyTable<TRVSTParaInfo> t = [] {
    TPropertyTable<TRVSTParaInfo> t("TRVSTParaInfo");
    AddRefusedProperties(t);
    AddCustomParaProperties(t);
    return t;
  }();
  return t;
}

// "ValidParaProps"/"ValidTextProps": a set, written only when not empty; names not in the table are ignored.
template <class Props>
void AddValidProps(TPropertyTable<TRVStyleTemplate>& t, const char* name, std::span<const char* const> names,
                   Props TRVStyleTemplate::*field) {
  // One function serves both sets, as field, a pointer to member, selects the one to work on.
  // Unlike ModifiedProps, these sets are written without a look at IgnoreStyleTemplates.
  t.Add(
      name,
      [names, field](const TRVStyleTemplate& st, TComponentWriter& w, const QByteArray& n) {
        const Props v = st.*field;
        if (v.Empty()) return;
        std::vector<QByteArray> members;
        for (size_t i = 0; i < names.size(); ++i)
          if (v.Bits() & (uint64_t(1) << i)) members.emplace_back(names[i]);
        w.WritePropName(n);
        w.WriteSet(members);
      },
      [names, field](TRVStyleTemplate& st, TComponentReader& r, QByteArrayView n, QByteArrayView) {
        // The whole value is read before its type is judged, so an error leaves the reader behind
        // the value and not inside it.
        const TStreamValue v = r.ReadValue();
        if (v.Type != TValueType::vaSet)
          RaiseRVError(TRVError::InvalidPropertyValue, QString::fromLatin1(n.toByteArray()));
        uint64_t bits = 0;
        for (const auto& member : v.Names)
          for (size_t i = 0; i < names.size(); ++i)
            if (member.compare(names[i], Qt::CaseInsensitive) == 0) bits |= uint64_t(1) << i;
        st.*field = Props::FromBits(bits);
      });
}

// ParentId and NextId are read through Raw setters, since the template they point to may stand
// later in the stream: a first template can name the second as its next one before that exists.
// ReadStyleTemplateCollection calls UpdateReferences when all templates are there.
const TPropertyTable<TRVStyleTemplate>& StyleTemplateProperties() {
  static const TPropertyTable<TRVStyleTemplate> t = [] {
    using S = TRVStyleTemplate;
    TPropertyTable<S> t("TRVStyleTemplate");
    t.Object("TextStyle", [](S& s) -> TRVSTFontInfo& { return s.TextStyle(); }, STFontInfoProperties())
        .Object("ParaStyle", [](S& s) -> TRVSTParaInfo& { return s.ParaStyle(); }, STParaInfoProperties())
        .String("Name", [](const S& s) { return s.Name(); }, [](S& s, QString v) { s.SetName(v); })
        .Integer("ParentId", [](const S& s) { return s.ParentId(); }, [](S& s, int64_t v) { s.SetParentIdRaw(int(v)); },
                 -1)
        .Integer("NextId", [](const S& s) { return s.NextId(); }, [](S& s, int64_t v) { s.SetNextIdRaw(int(v)); }, -1)
        .Boolean("QuickAccess", [](const S& s) { return s.QuickAccess; }, [](S& s, bool v) { s.QuickAccess = v; }, true)
        .Enum("Kind", [](const S& s) { return s.Kind(); }, [](S& s, int v) { s.SetKindRaw(TRVStyleTemplateKind(v)); },
              rvstkParaText, kTemplateKinds)
        .Add(
            "IDProp",
            [](const S& s, TComponentWriter& w, const QByteArray& n) {
              // The id is written without a default test, because ParentId and NextId of other
              // templates refer to it by number.
              w.WritePropName(n);
              w.WriteInteger(s.GetId());
            },
            [](S& s, TComponentReader& r, QByteArrayView n, QByteArrayView) { s.SetIdRaw(int(r.ReadInteger(n))); });
    AddValidProps<TRVParaInfoProperties>(t, "ValidParaProps", kParaInfoProperties, &S::ValidParaProperties);
    AddValidProps<TRVFontInfoProperties>(t, "ValidTextProps", kFontInfoProperties, &S::ValidTextProperties);
    return t;
  }();
  return t;
}

}  // namespace

// Items go out in collection order. Links between templates are stored as ids and not as
// positions, so they do not depend on that order.
QByteArray WriteStyleTemplateCollection(const TRVStyleTemplateCollection& templates) {
  QByteArray out;
  TComponentWriter w(out);
  WriteCollection(w, templates.Count(), [&](int i) -> const TRVStyleTemplate& { return *templates.Items(i); },
                  StyleTemplateProperties());
  return out;
}

// Replaces the templates, unlike ReadStyleCollection, which appends. After a failed read the
// collection is empty: the templates it had before are gone, so a caller that needs them has to
// keep a copy.
void ReadStyleTemplateCollection(QByteArrayView data, TRVStyleTemplateCollection& templates,
                                 const TStreamWarning& onUnknown) {
  TComponentReader r(data);
  r.OnError = onUnknown;
  templates.Clear();
  {
    // The braces limit the loading state to the reading itself. The scope object ends on both ways
    // out, after the last template or by an exception, and before UpdateReferences runs.
    TRVStyleTemplateCollection::TLoadingScope loading(templates);
    try {
      ReadCollection(r, [&]() -> TRVStyleTemplate& { return *templates.Add(); }, StyleTemplateProperties());
    } catch (...) {
      templates.Clear();
      throw;
    }
  }
  // Reached only after a complete read. Parents and next templates can be found now, as all ids
  // are known.
  templates.UpdateReferences();
}

}  // namespace tavrino::rv
