/*
 * Keeps the page layout, zoom and descriptive texts of a document and writes them as RVF property
 * lines, RTF control words or OOXML elements. Lengths are plain numbers in the current unit; they
 * are rescaled on a change of unit and turned into twips for RTF and OOXML. RVF output contains
 * only values that differ from the defaults, so an object must be reset before its lines are read
 * back one at a time. The line count, the RVF writer and the reader share one list of properties
 * and have to be changed together.
 */
#include "richtext/style/rvdocparams.h"

#include <QIODevice>
#include <cmath>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/style/rvoutput.h"

namespace tavrino::rv {

namespace {

// Defaults, in inches.
constexpr TRVLength kPageWidth = 8.2677165354;  // 210 mm
// The page is A4 upright: 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929 inches.
constexpr TRVLength kPageHeight = 11.692913386;  // 297 mm
constexpr TRVLength kSideMargin = 1.25;
constexpr TRVLength kTopBottomMargin = 1;
constexpr TRVLength kHeaderFooterY = 0.5;

// Whatever the units, the stored test compares with the inch default.
bool Differs(TRVLength value, TRVLength def) { return std::fabs(value - def) > 1e-20; }

// One call makes exactly one line, which GetRVFLineCount relies on, so value must not contain a
// line break.
void WriteLine(QIODevice& stream, const char* name, const QByteArray& value) {
  stream.write(name);
  stream.write("=");
  stream.write(value);
  stream.write("\r\n");
}

QByteArray RTFText(const QString& text) {
  bool wide = false;
  for (QChar c : text) wide = wide || c.unicode() > 127;
  if (!wide) return EscapeRTFTextW(text, CP_ACP, false, false, true, false);
  return "{\\upr{" + EscapeRTFTextA(UnicodeToCodePage(CP_ACP, text), false, false, true) + "}{\\*\\ud " +
         EscapeRTFTextW(text, CP_ACP, false, false, true, false) + "}}";
}

}  // namespace

// Units must be set before ResetLayout is called, because that method scales the defaults to the
// current unit.
void TRVDocParameters::Reset() {
  Units = rvuInches;
  Orientation = poPortrait;
  ZoomPercent = 100;
  ZoomMode = rvzmCustom;
  Author.clear();
  Title.clear();
  Comments.clear();
  ResetLayout();
}

// Keeps the unit, the zoom and the texts. The defaults are scaled to the unit in use: in points,
// at 72 per inch, the side margins become 90, the top and bottom margins 72 and the header
// distance 36.
void TRVDocParameters::ResetLayout() {
  const double k = UnitsPerInch(Units);
  Orientation = poPortrait;
  PageWidth = kPageWidth * k;
  PageHeight = kPageHeight * k;
  LeftMargin = RightMargin = kSideMargin * k;
  TopMargin = BottomMargin = kTopBottomMargin * k;
  HeaderY = FooterY = kHeaderFooterY * k;
  MirrorMargins = FacingPages = TitlePage = false;
}

// Returning early for the same unit spares the values a needless multiplication and its rounding.
void TRVDocParameters::ConvertToUnits(TRVUnits units) {
  if (units == Units) return;
  // The factor needs the old unit, so Units may change only after the lengths are scaled. From
  // inches to points it is 72, which turns a margin of 1.25 into 90. A new length member has to
  // join the list below, or it would keep its old number under the new unit.
  const double k = UnitsPerInch(units) / UnitsPerInch(Units);
  for (TRVLength* v : {&PageWidth, &PageHeight, &LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &HeaderY,
                       &FooterY})
    *v *= k;
  Units = units;
}

// The tolerance in Differs is so small that this is in effect an exact comparison. A length
// converted to another unit and back may therefore count as changed because of rounding.
bool TRVDocParameters::StorePageWidth() const { return Differs(PageWidth, kPageWidth); }
bool TRVDocParameters::StorePageHeight() const { return Differs(PageHeight, kPageHeight); }
bool TRVDocParameters::StoreLeftMargin() const { return Differs(LeftMargin, kSideMargin); }
bool TRVDocParameters::StoreRightMargin() const { return Differs(RightMargin, kSideMargin); }
bool TRVDocParameters::StoreTopMargin() const { return Differs(TopMargin, kTopBottomMargin); }
bool TRVDocParameters::StoreBottomMargin() const { return Differs(BottomMargin, kTopBottomMargin); }
bool TRVDocParameters::StoreHeaderY() const { return Differs(HeaderY, kHeaderFooterY); }
bool TRVDocParameters::StoreFooterY() const { return Differs(FooterY, kHeaderFooterY); }

// True exactly when there is nothing to save; a zoom percentage other than 100 counts even if the
// zoom mode does not use it.
bool TRVDocParameters::AreAllValuesDefault() const {
  return Units == rvuInches && Orientation == poPortrait && ZoomPercent == 100 && ZoomMode == rvzmCustom &&
         !MirrorMargins && !FacingPages && !TitlePage && !StorePageWidth() && !StorePageHeight() &&
         !StoreLeftMargin() && !StoreRightMargin() && !StoreTopMargin() && !StoreBottomMargin() &&
         !StoreHeaderY() && !StoreFooterY() && Author.isEmpty() && Title.isEmpty() && Comments.isEmpty();
}

// Must count what SaveToRVF writes, condition by condition. A landscape page in inches with both
// page sizes changed and an author gives 1 + 2 + 1 = 4. The two zoom terms exclude each other, so
// zoom adds one line at most.
int TRVDocParameters::GetRVFLineCount() const {
  return int(Units != rvuInches) + int(Orientation == poLandscape) + int(StorePageHeight()) +
         int(StorePageWidth()) + int(StoreLeftMargin()) + int(StoreRightMargin()) + int(StoreTopMargin()) +
         int(StoreBottomMargin()) + int(StoreHeaderY()) + int(StoreFooterY()) +
         int(ZoomMode == rvzmCustom && ZoomPercent != 100) + int(ZoomMode != rvzmCustom) + int(MirrorMargins) +
         int(FacingPages) + int(TitlePage) + int(!Author.isEmpty()) + int(!Title.isEmpty()) +
         int(!Comments.isEmpty());
}

// Lengths go out in the current unit without conversion. The percentage is written only for
// rvzmCustom, since the other zoom modes are saved by their number alone.
void TRVDocParameters::SaveToRVF(QIODevice& stream) const {
  if (Units != rvuInches) WriteLine(stream, "Units", IntToStrA(Units));
  if (Orientation == poLandscape) WriteLine(stream, "Orientation", "1");
  const struct {
    const char* name;
    bool stored;
    TRVLength value;
  } lengths[] = {
      {"PageHeight", StorePageHeight(), PageHeight},       {"PageWidth", StorePageWidth(), PageWidth},
      {"LeftMargin", StoreLeftMargin(), LeftMargin},       {"RightMargin", StoreRightMargin(), RightMargin},
      {"TopMargin", StoreTopMargin(), TopMargin},          {"BottomMargin", StoreBottomMargin(), BottomMargin},
      {"HeaderY", StoreHeaderY(), HeaderY},                {"FooterY", StoreFooterY(), FooterY},
  };
  for (const auto& l : lengths)
    if (l.stored) WriteLine(stream, l.name, FloatToStrA(l.value));
  if (ZoomMode == rvzmCustom && ZoomPercent != 100) WriteLine(stream, "ZoomPercent", IntToStrA(ZoomPercent));
  if (ZoomMode != rvzmCustom) WriteLine(stream, "ZoomMode", IntToStrA(ZoomMode));
  if (MirrorMargins) WriteLine(stream, "MirrorMargins", "1");
  if (FacingPages) WriteLine(stream, "FacingPages", "1");
  if (TitlePage) WriteLine(stream, "TitlePage", "1");
  if (!Author.isEmpty()) WriteLine(stream, "Author", EncodeRVFString(Author));
  if (!Title.isEmpty()) WriteLine(stream, "Title", EncodeRVFString(Title));
  if (!Comments.isEmpty()) WriteLine(stream, "Comments", EncodeRVFString(Comments));
}

// Handles one line written by SaveToRVF and changes only the property it names. A line without an
// equals sign or with an unknown name is ignored.
void TRVDocParameters::ReadProperyFromString(const QByteArray& s, bool utf8) {
  const qsizetype eq = s.indexOf('=');
  if (eq < 0) return;
  // Splitting at the first equals sign lets a title or comment contain further ones.
  const QByteArray name = s.left(eq), value = s.mid(eq + 1);
  struct Length {
    const char* name;
    TRVLength* field;
  } lengths[] = {{"PageWidth", &PageWidth},   {"PageHeight", &PageHeight}, {"LeftMargin", &LeftMargin},
                 {"RightMargin", &RightMargin}, {"TopMargin", &TopMargin},   {"BottomMargin", &BottomMargin},
                 {"HeaderY", &HeaderY},         {"FooterY", &FooterY}};
  for (const Length& l : lengths)
    if (name == l.name) {
      *l.field = StrToFloatA(value);
      return;
    }
  struct Flag {
    const char* name;
    bool* field;
  } flags[] = {{"MirrorMargins", &MirrorMargins}, {"FacingPages", &FacingPages}, {"TitlePage", &TitlePage}};
  // Any value except "0" switches the flag on, an empty one included.
  for (const Flag& f : flags)
    if (name == f.name) {
      *f.field = value != "0";
      return;
    }
  struct Text {
    const char* name;
    QString* field;
  } texts[] = {{"Author", &Author}, {"Title", &Title}, {"Comments", &Comments}};
  for (const Text& t : texts)
    if (name == t.name) {
      *t.field = DecodeRVFString(value, utf8);
      return;
    }
  // Enumerations outside their range would index tables later: they keep their value.
  if (name == "Units") {
    const int v = StrToIntA(value);
    // Only the unit changes here; the lengths are not rescaled, because they were saved as numbers
    // in this unit. A left margin of 1.25 points is not written, as it equals the default number,
    // and reading leaves the 1.25 from Reset in place.
    if (v >= rvuInches && v <= rvuPoints) Units = static_cast<TRVUnits>(v);
  } else if (name == "Orientation") {
    // Unlike the other enumerations, an unexpected number does not keep the old value but gives
    // portrait.
    Orientation = StrToIntA(value) == poLandscape ? poLandscape : poPortrait;
  } else if (name == "ZoomPercent") {
    ZoomPercent = StrToIntA(value);
  } else if (name == "ZoomMode") {
    const int v = StrToIntA(value);
    if (v >= rvzmFullPage && v <= rvzmCustom) ZoomMode = static_cast<TRVZoomMode>(v);
  }
}

void TRVDocParameters::SaveToRTF(QIODevice& stream, bool saveAnsi) const {
  QByteArray s;
  if (Orientation == poLandscape) s += "\\landscape";
  // Twips are 1/1440 inch, so a margin of 1.25 inches becomes 1800. Paper size and margins are
  // written even at their defaults, because an RTF reader assumes a different paper size without
  // them.
  s += "\\paperw" + QByteArray::number(ToTwips(PageWidth)) + "\\paperh" + QByteArray::number(ToTwips(PageHeight)) +
       "\\margl" + QByteArray::number(ToTwips(LeftMargin)) + "\\margr" + QByteArray::number(ToTwips(RightMargin)) +
       "\\margt" + QByteArray::number(ToTwips(TopMargin)) + "\\margb" + QByteArray::number(ToTwips(BottomMargin));
  if (StoreHeaderY()) s += "\\headery" + QByteArray::number(ToTwips(HeaderY));
  if (StoreFooterY()) s += "\\footery" + QByteArray::number(ToTwips(FooterY));
  switch (ZoomMode) {
    case rvzmFullPage:
      s += "\\viewzk1";
      break;
    case rvzmPageWidth:
      s += "\\viewzk2";
      break;
    case rvzmCustom:
      // The percentage goes out only in this mode; the other two let the reader work out the scale
      // from its window.
      s += "\\viewscale" + QByteArray::number(ZoomPercent) + "\\viewzk0";
      break;
  }
  if (FacingPages) s += "\\facingp";
  if (TitlePage) s += "\\titlepg";
  if (MirrorMargins) s += "\\margmirror";
  if (HasOOXMLCoreProperties()) {
    // Without ANSI output every text is the Unicode escape alone.
    auto text = [saveAnsi](const QString& t) {
      return saveAnsi ? RTFText(t) : EscapeRTFTextW(t, CP_ACP, false, false, true, false);
    };
    s += "{\\info";
    // The space after the control word ends it and is not part of the text. An empty text gets no
    // group at all.
    if (!Author.isEmpty()) s += "{\\author " + text(Author) + "}";
    if (!Title.isEmpty()) s += "{\\title " + text(Title) + "}";
    if (!Comments.isEmpty()) s += "{\\doccomm " + text(Comments) + "}";
    s += "}";
  }
  // The line break also ends the last control word, so that letters written next cannot become
  // part of it.
  s += "\r\n";
  stream.write(s);
}

// Writes bare elements, so the caller must supply the enclosing section properties. Their order
// follows the OOXML schema, which fixes the sequence. Landscape adds only an attribute; width and
// height go out as stored and are not swapped here.
void TRVDocParameters::SaveOOXMLSectionProperties(QIODevice& stream) const {
  QByteArray s = "<w:pgSz w:w=\"" + QByteArray::number(ToTwips(PageWidth)) + "\" w:h=\"" +
                 QByteArray::number(ToTwips(PageHeight)) + "\"" +
                 (Orientation == poLandscape ? " w:orient=\"landscape\"" : "") + "/>";
  // The schema requires all of these attributes, which is why header, footer and a gutter of 0 are
  // written even when they have default values.
  s += "<w:pgMar w:top=\"" + QByteArray::number(ToTwips(TopMargin)) + "\" w:right=\"" +
       QByteArray::number(ToTwips(RightMargin)) + "\" w:bottom=\"" + QByteArray::number(ToTwips(BottomMargin)) +
       "\" w:left=\"" + QByteArray::number(ToTwips(LeftMargin)) + "\" w:header=\"" +
       QByteArray::number(ToTwips(HeaderY)) + "\" w:footer=\"" + QByteArray::number(ToTwips(FooterY)) +
       "\" w:gutter=\"0\"/>";
  if (TitlePage) s += "<w:titlePg/>";
  stream.write(s);
}

// The percentage is a required attribute and is written in all zoom modes; rvzmCustom has no
// w:val, so there the percentage alone decides.
void TRVDocParameters::SaveOOXMLDocumentSettings(QIODevice& stream) const {
  const char* val = ZoomMode == rvzmFullPage    ? " w:val=\"fullPage\""
                    : ZoomMode == rvzmPageWidth ? " w:val=\"bestFit\""
                                                : "";
  QByteArray s = QByteArray("<w:zoom") + val + " w:percent=\"" + QByteArray::number(ZoomPercent) + "\"/>";
  if (MirrorMargins) s += "<w:mirrorMargins/>";
  if (FacingPages) s += "<w:evenAndOddHeaders/>";
  stream.write(s);
}

// Empty texts produce no element. The caller provides the surrounding element and the declaration
// of the dc prefix.
void TRVDocParameters::SaveOOXMLCoreProperties(QIODevice& stream) const {
  if (!Author.isEmpty()) stream.write("<dc:creator>" + EncodeOOXMLText(Author) + "</dc:creator>");
  if (!Title.isEmpty()) stream.write("<dc:title>" + EncodeOOXMLText(Title) + "</dc:title>");
  if (!Comments.isEmpty()) {
    // Line breaks are kept as the escaped CR, and a literal "_x" is escaped so that it is not read as one.
    QString comments = Comments;
    // The pair has to be replaced before the single CR, or one Windows line break would turn into
    // two.
    comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // This must come before the line breaks are encoded, because their code starts with "_x" too
    // and would be escaped again. A break followed by "b_x" ends up as "_x000d_b_x005f_x".
    comments.replace(QStringLiteral("_x"), QStringLiteral("_x005f_x"));
    comments.replace(u'\n', QStringLiteral("_x000d_"));
    stream.write("<dc:description>" + EncodeOOXMLText(comments) + "</dc:description>");
  }
}

}  // namespace tavrino::rv
