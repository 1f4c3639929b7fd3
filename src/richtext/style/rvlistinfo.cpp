/*
 * Implements list styles, made of levels that describe a marker's type, text, font, picture and
 * indents, along with their ini storage, comparison and HTML output. A collection owns its list
 * styles, a list style owns its levels, and a level finds the style sheet by going back up that
 * chain. For HTML with CSS, the collection first writes the distinct rules and gathers their texts
 * in a TRVHTMLListCSSList. The opening tags then look their own CSS up in that same list, and the
 * position found is the class number. Both steps must therefore build identical text for a level.
 */
#include "richtext/style/rvlistinfo.h"

#include <QRandomGenerator>

#include "platform/base/gbk.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QString K(const QString& fs, const char* word) { return FormatKey(fs, QLatin1String(word)); }

// Counts read from ini files beyond these are not real.
const int kMaxLevelCount = 1000;
const int kMaxListCount = 100000;

// Without a style sheet the length is taken as pixels.
QByteArray CSSSize(const TRVStyle* st, TRVStyleLength v) {
  return st ? st->GetCSSSize(v) : TRVStyle::GetCSSSizeEx(v, rvstuPixels);
}

enum class BulletShape { None, Disc, Circle, Square };

// Sorts a bullet into one of the three shapes that HTML can name. Only a text of a single UTF-16
// unit qualifies, and the font decides whether the unit is a glyph code of a symbol font or an
// ordinary Unicode character. A level without a font counts as Arial.
BulletShape RecognizeBullet(const TRVListLevel& level) {
  QString text;
  if (level.ListType == rvlstBullet)
    text = level.FormatString;
  else if (level.ListType == rvlstUnicodeBullet)
    text = level.FormatStringW;
  else
    return BulletShape::None;
  if (text.size() != 1) return BulletShape::None;
  const char16_t c = text[0].unicode();
  const TRVMarkerFont* font = level.FontIfAny();
  const QString fontName = font ? font->Name : QStringLiteral("Arial");
  const bool symbol = fontName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
  const bool wingdings = fontName.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
  if (symbol || wingdings) {
    int b;
    // Symbol fonts have their glyphs in the private range U+F000 to U+F0FF, where the low byte is
    // the glyph code: U+F0B7 gives 0xB7, a disc in Symbol.
    if (c >= 0xF000 && c <= 0xF0FF) {
      b = c & 0xFF;
    } else {
      // Outside that range the glyph code is the character's 8-bit form, so a character that
      // converts to more than one byte is not recognized.
      QByteArray bytes = ToAnsi(text);
      if (bytes.size() != 1) return BulletShape::None;
      b = static_cast<unsigned char>(bytes[0]);
    }
    if (symbol) return b == 0xB7 ? BulletShape::Disc : BulletShape::None;
    for (int v : {0x6C, 0xAD, 0xAE})
      if (b == v) return BulletShape::Disc;
    for (int v : {0x6D, 0xA1, 0xA2, 0xA3, 0xA6})
      if (b == v) return BulletShape::Circle;
    for (int v : {0x6E, 0xA7})
      if (b == v) return BulletShape::Square;
    return BulletShape::None;
  }
  for (char16_t v : {0x00B7, 0x2022, 0x2219, 0x25CF, 0x2B24, 0x2B2C, 0x2B2E})
    if (c == v) return BulletShape::Disc;
  for (char16_t v : {u'o', u'O', char16_t(0x25EF), char16_t(0x25E6), char16_t(0x25CB), char16_t(0x2B2D),
                     char16_t(0x2B2F), char16_t(0x2B55), char16_t(0x2B58)})
    if (c == v) return BulletShape::Circle;
  for (char16_t v : {0x2B1B, 0x2B1D, 0x25A0, 0x25AA, 0x25AC, 0x25AE, 0x25FC, 0x25FE})
    if (c == v) return BulletShape::Square;
  return BulletShape::None;
}

const char* BulletShapeName(BulletShape shape) {
  switch (shape) {
    case BulletShape::Disc: return "disc";
    case BulletShape::Circle: return "circle";
    case BulletShape::Square: return "square";
    default: return nullptr;
  }
}

// A numbering type overrides the bullet shape. A level with neither yields an empty string, which
// leaves the marker to the browser.
QByteArray ListStyleType(const TRVListLevel& level) {
  const char* x = BulletShapeName(RecognizeBullet(level));
  switch (level.ListType) {
    case rvlstDecimal: x = "decimal"; break;
    case rvlstLowerAlpha: x = "lower-alpha"; break;
    case rvlstUpperAlpha: x = "upper-alpha"; break;
    case rvlstLowerRoman: x = "lower-roman"; break;
    case rvlstUpperRoman: x = "upper-roman"; break;
    default: break;
  }
  return x ? QByteArray(" list-style-type: ") + x + ';' : QByteArray();
}

// A level without a font equals one whose font has default settings, so creating a font through
// Font() and leaving it unchanged does not make two levels differ.
bool FontsEqual(const TRVListLevel& a, const TRVListLevel& b) {
  const TRVMarkerFont* fa = a.FontIfAny();
  const TRVMarkerFont* fb = b.FontIfAny();
  const bool aDefault = !fa || fa->IsDefault(), bDefault = !fb || fb->IsDefault();
  if (aDefault && bDefault) return true;
  return fa && fb && fa->IsEqual(*fb);
}

// The bytes are taken in memory order, which LoadFromINI relies on when it copies them back. On a
// little-endian machine U+2022 becomes 2220.
QByteArray HexOfUtf16(const QString& s) {
  QByteArray bytes(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  return bytes.toHex().toUpper();
}

}  // namespace

int TRVHTMLListCSSList::Find(const QByteArray& text) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == text) return static_cast<int>(i);
  return -1;
}

// Returns false for a text that is already there. Positions do not shift on adding, so they can
// serve as class numbers.
bool TRVHTMLListCSSList::Add(const QByteArray& text) {
  if (Find(text) >= 0) return false;
  FItems.push_back(text);
  return true;
}

// ---------------------------------------------------------------------------------------------------------

TRVMarkerFont& TRVListLevel::Font() {
  // Asking for the font creates it, and SaveToINI then writes a Font key for the level. Use
  // FontIfAny to look without creating one.
  if (!FFont) FFont.emplace();
  return *FFont;
}

void TRVListLevel::SetFont(const TRVMarkerFont* font) {
  if (font)
    FFont = *font;
  else
    FFont.reset();
}

int TRVListLevel::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TRVListInfo* TRVListLevel::ListStyle() const { return FCollection ? FCollection->Owner() : nullptr; }

// The list is also handed to the sheet's WatchImageList. A level that is not yet connected to a
// sheet just stores the pointer.
void TRVListLevel::SetImageList(TCustomImageList* value) {
  FImageList = value;
  if (!value) return;
  if (const TRVListInfo* style = ListStyle())
    if (TRVStyle* sheet = style->GetRVStyle()) sheet->WatchImageList(value);
}

// The setters are used for the image list and the picture so that the list is registered with this
// level's own sheet and the picture is copied, not shared. An absent font is copied as absent.
void TRVListLevel::Assign(const TRVListLevel& s) {
  ListType = s.ListType;
  SetImageList(s.FImageList);
  ImageIndex = s.ImageIndex;
  FormatString = s.FormatString;
  FormatStringW = s.FormatStringW;
  LeftIndent = s.LeftIndent;
  FirstIndent = s.FirstIndent;
  MarkerIndent = s.MarkerIndent;
  MarkerAlignment = s.MarkerAlignment;
  Options = s.Options;
  StartFrom = s.StartFrom;
  FFont = s.FFont;
  SetPicture(s.Picture());
}

void TRVListLevel::SetPicture(const TGraphic* graphic) {
  // Passing the level's own picture must leave it as it is.
  if (graphic == FPicture.get()) return;
  if (!graphic || graphic->Empty()) {
    FPicture.reset();
    return;
  }
  // The hook may supply a different object for the class; when it is unset or returns null, the
  // graphic makes one of its own class. FPicture is replaced last, so an exception while copying
  // leaves the old picture in place.
  std::unique_ptr<TGraphic> copy = RVCreateGraphicHook ? RVCreateGraphicHook(graphic->ClassType()) : nullptr;
  if (!copy) copy = graphic->NewOfSameClass();
  copy->Assign(*graphic);
  copy->SetTransparent(true);
  FPicture = std::move(copy);
}

QString TRVListLevel::GetDisplayName() const {
  return QStringLiteral("%1 %2/%3/%4").arg(RVListTypeName(ListType)).arg(LeftIndent).arg(MarkerIndent).arg(FirstIndent);
}

namespace {

// Pictures are equal when both are absent, or of one class and size and saving the same bytes.
bool PicturesEqual(const TGraphic* a, const TGraphic* b) {
  if (!a || !b) return !a && !b;
  // The cheap tests of class and size come first, so pictures are serialized only when those
  // agree.
  return a->ClassType() == b->ClassType() && a->Width() == b->Width() && a->Height() == b->Height() &&
         a->SaveToBytes() == b->SaveToBytes();
}

}  // namespace

// StartFrom has no effect on an unnumbered level, so it is ignored there. Image lists are compared
// by pointer, not by their contents.
bool TRVListLevel::IsEqual(const TRVListLevel& v) const {
  return ListType == v.ListType && (!HasNumbering() || StartFrom == v.StartFrom) && FImageList == v.FImageList &&
         ImageIndex == v.ImageIndex && FormatString == v.FormatString && FormatStringW == v.FormatStringW &&
         LeftIndent == v.LeftIndent && FirstIndent == v.FirstIndent && MarkerIndent == v.MarkerIndent &&
         MarkerAlignment == v.MarkerAlignment && FontsEqual(*this, v) && Options == v.Options &&
         PicturesEqual(Picture(), v.Picture());
}

// The type weighs 5000 while the other twelve properties give at most 1200 together, so a level of
// the same type beats any level of another type. Identical levels reach 6200.
int TRVListLevel::SimilarityValue(const TRVListLevel& v) const {
  int r = ListType == v.ListType ? 5000 : 0;
  for (bool same : {StartFrom == v.StartFrom, FImageList == v.FImageList, ImageIndex == v.ImageIndex,
                    FormatString == v.FormatString, FormatStringW == v.FormatStringW, LeftIndent == v.LeftIndent,
                    FirstIndent == v.FirstIndent, MarkerIndent == v.MarkerIndent,
                    MarkerAlignment == v.MarkerAlignment, Options == v.Options, FontsEqual(*this, v),
                    PicturesEqual(Picture(), v.Picture())})
    if (same) r += 100;
  return r;
}

// For a marker written as ordinary text. With LeftIndent 48 and MarkerIndent 24, d is -24: margin
// and padding of 24 each put the text at 48, and the negative text-indent pulls the first line
// back to 24. A marker at or right of the text indent needs no padding.
QByteArray TRVListLevel::GetIndentCSSForTextVersion(const TRVStyle* st) const {
  const int d = MarkerIndent - LeftIndent;
  if (d < 0)
    return "text-indent: " + CSSSize(st, d) + "; padding-left: " + CSSSize(st, -d) +
           "; margin-left: " + CSSSize(st, MarkerIndent) + ';';
  return "text-indent: " + CSSSize(st, d) + "; margin-left: " + CSSSize(st, LeftIndent) + ';';
}

QByteArray TRVListLevel::GetHTMLOpenCSS(const TRVStyle* st) const {
  // HTML lists nest, so the margin is counted from the level before: with left indents of 24 and
  // 48 both levels get a margin of 24. The first level, or one outside a collection, counts from
  // zero.
  int previous = 0;
  const int i = Index();
  if (i > 0) previous = FCollection->Items(i - 1)->LeftIndent;
  // A marker left of the text hangs outside the text block and the first line is shifted by
  // FirstIndent. Otherwise the marker is part of the first line, which starts at the marker's
  // indent.
  if (MarkerIndent < LeftIndent)
    return "text-indent: " + CSSSize(st, FirstIndent) + "; margin-left: " + CSSSize(st, LeftIndent - previous) +
           "; list-style-position: outside;" + ListStyleType(*this);
  return "text-indent: " + CSSSize(st, MarkerIndent - LeftIndent) +
         "; margin-left: " + CSSSize(st, LeftIndent - previous) + "; list-style-position: inside;" +
         ListStyleType(*this);
}

// With CSS the tag refers to a rule already written by SaveCSSToStream, or carries the same
// declarations inline if the list is null or lacks them. Without CSS just the type attribute
// remains, and a decimal level gets none.
void TRVListLevel::HTMLOpenTag(QIODevice& stream, bool useCSS, const TRVStyle* st, TRVSaveOptions saveOptions,
                               const TRVHTMLListCSSList* listBullets) const {
  QByteArray attributes;
  if (useCSS) {
    const QByteArray css = GetHTMLOpenCSS(st);
    const int n = listBullets ? listBullets->Find(css) : -1;
    if (n >= 0) {
      QByteArray name = "list" + QByteArray::number(n);
      // XHTML demands quotes around attribute values, while HTML accepts a plain word such as
      // list3.
      attributes = "class=" + (saveOptions.Has(rvsoXHTML) ? '"' + name + '"' : name);
    } else {
      attributes = "style=\"" + css + '"';
    }
  } else {
    const char* type = BulletShapeName(RecognizeBullet(*this));
    switch (ListType) {
      case rvlstLowerAlpha: type = "a"; break;
      case rvlstUpperAlpha: type = "A"; break;
      case rvlstLowerRoman: type = "i"; break;
      case rvlstUpperRoman: type = "I"; break;
      default: break;
    }
    if (type) attributes = QByteArray("type=\"") + type + '"';
  }
  if (!attributes.isEmpty()) attributes.prepend(' ');
  StreamWriteText(stream, (HasNumbering() ? "<ol" : "<ul") + attributes + '>');
}

// HasNumbering must give the same answer as when the opening tag was written, or the tags will not
// match.
void TRVListLevel::HTMLCloseTag(QIODevice& stream, bool) const {
  StreamWriteText(stream, HasNumbering() ? "</ol>" : "</ul>");
}

// Values equal to their default are left out, so the defaults here and in LoadFromINI must stay
// the same: a changed default on one side alters the indents or options of files already saved.
void TRVListLevel::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  WriteIntegerIfChanged(ini, section, K(fs, "ListType"), 0, ListType);
  WriteIntegerIfChanged(ini, section, K(fs, "ImageIndex"), 0, ImageIndex);
  ini.WriteString(section, K(fs, "FormatString"), FormatString);
  WriteIntegerIfChanged(ini, section, K(fs, "LeftIndent"), 0, LeftIndent);
  WriteIntegerIfChanged(ini, section, K(fs, "FirstIndent"), 10, FirstIndent);
  WriteIntegerIfChanged(ini, section, K(fs, "MarkerIndent"), 0, MarkerIndent);
  WriteIntegerIfChanged(ini, section, K(fs, "MarkerAlignment"), 0, MarkerAlignment);
  // Without it a list made to start from another number would start from 1 again once read back.
  WriteIntegerIfChanged(ini, section, K(fs, "StartFrom"), 1, StartFrom);
  if (FPicture) {
    ini.WriteString(section, K(fs, "GraphicClass"), FPicture->ClassName());
    WriteLongString(ini, section, K(fs, "Picture"), QString::fromLatin1(GraphicToHex(*FPicture)));
  }
  if (FFont) ini.WriteString(section, K(fs, "Font"), ListFontToText(*FFont));
  WriteBoolIfChanged(ini, section, K(fs, "Continuous"), true, Options.Has(rvloContinuous));
  WriteBoolIfChanged(ini, section, K(fs, "LevelReset"), true, Options.Has(rvloLevelReset));
  if (!FormatStringW.isEmpty()) ini.WriteString(section, K(fs, "FormatStringW"), QString::fromLatin1(HexOfUtf16(FormatStringW)));
}

// Replaces the level's values with those read, with defaults for absent keys. The image list is
// not kept in ini files, so the level's current one stays.
void TRVListLevel::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  ListType = static_cast<TRVListType>(ReadIntInRange(ini, section, K(fs, "ListType"), 0, 0, rvlstUnicodeBullet));
  ImageIndex = ReadInt(ini, section, K(fs, "ImageIndex"), 0);
  FormatString = ini.ReadString(section, K(fs, "FormatString"));
  LeftIndent = ReadInt(ini, section, K(fs, "LeftIndent"), 0);
  FirstIndent = ReadInt(ini, section, K(fs, "FirstIndent"), 10);
  MarkerIndent = ReadInt(ini, section, K(fs, "MarkerIndent"), 0);
  MarkerAlignment =
      static_cast<TRVMarkerAlignment>(ReadIntInRange(ini, section, K(fs, "MarkerAlignment"), 0, 0, rvmaCenter));
  StartFrom = ReadInt(ini, section, K(fs, "StartFrom"), 1);
  // A picture of an unknown class, or one that does not load, leaves the level without a picture.
  FPicture.reset();
  if (TGraphicClass cls = CurrentGraphicHandler().GetGraphicClass(ini.ReadString(section, K(fs, "GraphicClass")))) {
    std::unique_ptr<TGraphic> graphic = RVCreateGraphicHook ? RVCreateGraphicHook(cls) : cls->Create();
    try {
      // The hook may return null, which the first test catches. If loading throws, FPicture is
      // still empty from the reset above.
      if (graphic && LoadGraphicFromHex(ReadLongString(ini, section, K(fs, "Picture")).toLatin1(), *graphic))
        FPicture = std::move(graphic);
    } catch (const std::exception&) {
    }
  }
  const QString font = ini.ReadString(section, K(fs, "Font"));
  if (font.isEmpty()) {
    FFont.reset();
  } else {
    FFont.emplace();
    TextToListFont(font, *FFont);
  }
  Options = {};
  if (ReadBool(ini, section, K(fs, "Continuous"), true)) Options.Include(rvloContinuous);
  if (ReadBool(ini, section, K(fs, "LevelReset"), true)) Options.Include(rvloLevelReset);
  // Text that is not whole hexadecimal UTF-16 is dropped rather than turned into garbage characters.
  const QByteArray hex = ini.ReadString(section, K(fs, "FormatStringW")).toLatin1();
  FormatStringW.clear();
  const bool isHex = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  // One UTF-16 unit takes four digits, so a text of six digits is dropped. An absent key gives no
  // digits, passes the test and leaves the string empty.
  if (isHex && hex.size() % 4 == 0) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    FormatStringW = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  }
}

void TRVListLevel::ConvertToDifferentUnits(TRVStyleUnits newUnits, const TRVStyle* st) {
  // Only the three indents are lengths; the start number and the image index must stay as they
  // are.
  for (TRVStyleLength* v : {&LeftIndent, &FirstIndent, &MarkerIndent})
    *v = TRVStyle::GetAsDifferentUnitsOf(st, *v, newUnits);
}

// ---------------------------------------------------------------------------------------------------------

int TRVListLevelCollection::IndexOf(const TRVListLevel* level) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == level) return static_cast<int>(i);
  return -1;
}

TRVListLevel* TRVListLevelCollection::Add() {
  FItems.push_back(std::make_unique<TRVListLevel>(this));
  return FItems.back().get();
}

TRVListLevel* TRVListLevelCollection::Insert(int index) {
  index = std::clamp(index, 0, Count());
  return FItems.insert(FItems.begin() + index, std::make_unique<TRVListLevel>(this))->get();
}

void TRVListLevelCollection::Assign(const TRVListLevelCollection& source) {
  // Clear would destroy the levels about to be copied.
  if (&source == this) return;
  Clear();
  for (const auto& level : source.FItems) Add()->Assign(*level);
}

// Levels are compared position by position, so the same levels in another order are not equal.
bool TRVListLevelCollection::IsSimpleEqual(const TRVListLevelCollection& v) const {
  if (Count() != v.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(*v.Items(i))) return false;
  return true;
}

void TRVListLevelCollection::ConvertToDifferentUnits(TRVStyleUnits newUnits, const TRVStyle* st) {
  for (auto& level : FItems) level->ConvertToDifferentUnits(newUnits, st);
}

// ---------------------------------------------------------------------------------------------------------

TRVListInfo::TRVListInfo(TCustomRVInfos* collection) : TCustomRVInfo(collection) {
  StyleName = QStringLiteral("List Style");
}

// The id is made on first use, even from const code such as a comparison, and then stays. Zero
// means not yet made. The upper bound is exclusive, so ids run from 1 to 0x7FFFFFFE, which is also
// the largest that LoadFromINI accepts.
int TRVListInfo::ListID() const {
  while (FListID == 0) FListID = static_cast<int>(QRandomGenerator::global()->bounded(1, 0x7FFFFFFF));
  return FListID;
}

void TRVListInfo::Assign(const TCustomRVInfo& source) {
  if (auto* s = dynamic_cast<const TRVListInfo*>(&source)) {
    Levels.Assign(s->Levels);
    OneLevelPreview = s->OneLevelPreview;
    auto* lists = dynamic_cast<TRVListInfos*>(Collection());
    // Normally the copy keeps an id of its own and so remains a separate list. The flag on the
    // target collection makes it take over the source's id.
    if (lists && lists->FDaruZadeAllowAssignListID) FListID = s->ListID();
  }
  TCustomRVInfo::Assign(source);
}

// A merged style takes over the source's id whatever the flag says, so a later smart merge of the
// same source can recognize the list by its id.
void TRVListInfo::AssignForMerge(const TCustomRVInfo& source) {
  Assign(source);
  if (auto* s = dynamic_cast<const TRVListInfo*>(&source)) FListID = s->ListID();
}

// Style name and base style are not compared. With ignoreID false, a style whose id is still zero
// gets one here.
bool TRVListInfo::IsSimpleEqual(const TCustomRVInfo& value, bool, bool ignoreID) const {
  auto* v = dynamic_cast<const TRVListInfo*>(&value);
  return v && OneLevelPreview == v->OneLevelPreview && Levels.Count() == v->Levels.Count() &&
         (ignoreID || ListID() == v->ListID()) && Levels.IsSimpleEqual(v->Levels);
}

// The id must match as well, so two lists that merely look alike stay apart in a smart merge.
bool TRVListInfo::IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList&) const {
  return IsSimpleEqual(value, true, false);
}

int TRVListInfo::SimilarityValue(const TCustomRVInfo& value) const {
  auto* v = dynamic_cast<const TRVListInfo*>(&value);
  if (!v) return 0;
  int r = (ListID() == v->ListID() ? 50 : 0) + (OneLevelPreview == v->OneLevelPreview ? 100 : 0);
  const int n = std::min(Levels.Count(), v->Levels.Count());
  for (int i = 0; i < n; ++i) r += Levels.Items(i)->SimilarityValue(*v->Levels.Items(i));
  // Levels without a counterpart cost 100 each, so the result can be negative: no common level,
  // three extra ones and nothing else equal give -300.
  return r - 100 * std::abs(Levels.Count() - v->Levels.Count());
}

void TRVListInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  Levels.ConvertToDifferentUnits(newUnits, GetRVStyle());
}

bool TRVListInfo::HasNumbering() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (Levels.Items(i)->HasNumbering()) return true;
  return false;
}

// A style without levels counts as all numbered; combine it with HasNumbering where that matters.
bool TRVListInfo::AllNumbered() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (!Levels.Items(i)->HasNumbering()) return false;
  return true;
}

bool TRVListInfo::HasVariableWidth() const {
  for (int i = 0; i < Levels.Count(); ++i)
    if (Levels.Items(i)->HasVariableWidth()) return true;
  return false;
}

void TRVListInfo::SaveToINI(IniFile& ini, const QString& section, const QString& fs) const {
  TCustomRVInfo::SaveToINI(ini, section, fs);
  WriteIntegerIfChanged(ini, section, K(fs, "LevelsCount"), 0, Levels.Count());
  WriteBoolIfChanged(ini, section, K(fs, "OneLevelPreview"), false, OneLevelPreview);
  // The field is written, not ListID(), so saving does not create an id for a style that has none.
  WriteIntegerIfChanged(ini, section, K(fs, "ListId"), 0, FListID);
  // The prefix keeps its %s for the key formatting done by the level and ends with the level's
  // number, which keeps the keys of different levels apart. LoadFromINI must build it the same
  // way.
  const QString prefix = FormatKey(fs, QString()) + QStringLiteral("Lvl%s");
  for (int i = 0; i < Levels.Count(); ++i) Levels.Items(i)->SaveToINI(ini, section, prefix + QString::number(i));
}

void TRVListInfo::LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) {
  TCustomRVInfo::LoadFromINI(ini, section, fs, QStringLiteral("List Style"));
  OneLevelPreview = ReadBool(ini, section, K(fs, "OneLevelPreview"), false);
  // A missing id reads as zero, so ListID makes a new one when it is first asked for.
  FListID = ReadIntInRange(ini, section, K(fs, "ListId"), 0, 0, 0x7FFFFFFE);
  const int count = ReadIntInRange(ini, section, K(fs, "LevelsCount"), 0, 0, kMaxLevelCount);
  Levels.Clear();
  const QString prefix = FormatKey(fs, QString()) + QStringLiteral("Lvl%s");
  for (int i = 0; i < count; ++i) Levels.Add()->LoadFromINI(ini, section, prefix + QString::number(i));
}

// Writes one rule for each distinct declaration text. bullets and index run on across all list
// styles of a collection, so levels that look the same share a rule even between styles. A null
// stream just fills bullets.
void TRVListInfo::SaveCSSToStream(QIODevice* stream, TRVHTMLListCSSList& bullets, TRVSaveCSSOptions options,
                                  int& index, const QByteArray& title) const {
  const TRVStyle* st = GetRVStyle();
  for (int i = 0; i < Levels.Count(); ++i) {
    const TRVListLevel& level = *Levels.Items(i);
    QByteArray text;
    const char* pattern;
    if (options.Has(rvcssMarkersAsText)) {
      if (!level.UsesFont()) continue;
      // Stands in for a level without a font of its own, so that such a level is described by the
      // default marker font.
      const TRVMarkerFont defaultFont;
      const TRVMarkerFont& font = level.FontIfAny() ? *level.FontIfAny() : defaultFont;
      text = FontToCSS(font, true);
      if (!options.Has(rvcssUTF8)) text = ToAnsi(QString::fromUtf8(text));
      // The room from the marker to the text of the first line: LeftIndent 24, FirstIndent 10 and
      // MarkerIndent 0 give a minimum width of 34. Without positive room the marker gets no box.
      const int width = level.LeftIndent + level.FirstIndent - level.MarkerIndent;
      if (width > 0)
        AppendWithSpaceA(text, "display: inline-block; text-indent: " + CSSSize(st, 0) +
                                   "; min-width: " + CSSSize(st, width) + ';');
      pattern = "span.bullet";
    } else {
      text = level.GetHTMLOpenCSS(st);
      pattern = ".list";
    }
    // Add must come before the stream test, because the opening tags need the text in bullets even
    // when nothing is written.
    if (!bullets.Add(text) || !stream) continue;
    // The title precedes the first rule, so output without rules has no title either.
    if (index == 0) StreamWriteLine(*stream, title);
    StreamWriteLine(*stream, pattern + QByteArray::number(index) + " {" + text + '}');
    // Raised together with bullets, so the number in a written rule equals the position that
    // HTMLOpenTag finds. This holds because the caller starts with an empty list and index 0.
    ++index;
  }
}

// ---------------------------------------------------------------------------------------------------------

int TRVListInfos::FindSuchStyle(const TRVListInfo& style, bool addIfNotFound) {
  // Ids are ignored here, so a style that looks the same is reused whichever list it came from.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->IsSimpleEqual(style, false, true)) return i;
  if (!addIfNotFound) return -1;
  TRVListInfo* copy = Add();
  copy->Assign(style);
  // Assign has just copied the source's Standard flag, so it has to be cleared afterwards.
  copy->Standard = false;
  return Count() - 1;
}

// Looser than FindSuchStyle: only the levels decide, and the name and OneLevelPreview of a style
// that is found may differ from those given to an added one.
int TRVListInfos::FindStyleWithLevels(const TRVListLevelCollection& levels, const QString& styleNameForAdding,
                                      bool addIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Levels.IsSimpleEqual(levels)) return i;
  if (!addIfNotFound) return -1;
  TRVListInfo* style = Add();
  style->Standard = false;
  style->StyleName = styleNameForAdding;
  style->OneLevelPreview = true;
  style->Levels.Assign(levels);
  return Count() - 1;
}

// Levels refer to an image list by plain pointer; after this call no level of the collection
// points to imageList.
void TRVListInfos::RemoveImageListReferences(const TCustomImageList* imageList) {
  for (int i = 0; i < Count(); ++i)
    for (int j = 0; j < Items(i)->Levels.Count(); ++j)
      if (Items(i)->Levels.Items(j)->ImageList() == imageList) Items(i)->Levels.Items(j)->SetImageList(nullptr);
}

void TRVListInfos::SaveToINI(IniFile& ini, const QString& section) const {
  ini.WriteInteger(section, QStringLiteral("ListCount"), Count());
  for (int i = 0; i < Count(); ++i) Items(i)->SaveToINI(ini, section, QStringLiteral("List%s") + QString::number(i));
}

// Replaces the present list styles. A section without ListCount leaves the collection empty.
void TRVListInfos::LoadFromINI(const IniFile& ini, const QString& section) {
  const int count = ReadIntInRange(ini, section, QStringLiteral("ListCount"), 0, 0, kMaxListCount);
  Clear();
  for (int i = 0; i < count; ++i) Add()->LoadFromINI(ini, section, QStringLiteral("List%s") + QString::number(i));
}

void TRVListInfos::SaveCSSToStream(QIODevice* stream, TRVHTMLListCSSList& bullets, TRVSaveCSSOptions options,
                                   const QByteArray& title) const {
  // Class numbers start at zero for each run, so tags written afterwards must use this bullets
  // list and not one from an earlier run.
  bullets.Clear();
  int index = 0;
  for (int i = 0; i < Count(); ++i) Items(i)->SaveCSSToStream(stream, bullets, options, index, title);
}

}  // namespace tavrino::rv
