/*
 * Implements list markers as document items: it works out their counters and texts, measures and
 * draws them, and writes them as RVF, plain text, HTML and RTF. A marker finds its level in the
 * style sheet when it needs it, while its counter and display string are stored in the item and
 * refreshed by the marker list. That list renumbers in one forward pass, and a batch object puts
 * the renumbering off until a group of edits is done. Layout, painting and export read the stored
 * counter and string, so renumbering has to come before them.
 */
#include "richtext/document/rvmarker.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <map>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvclasses.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// One saved marker: list, level, start and counter as four integers plus one reset byte, 4 * 4 + 1
// = 17.
constexpr int kTableEntrySize = 17;
// One argument slot for each level from 0 to 255. A marker's own number goes to the last slot when
// its level is deeper, and deeper parents are left out.
constexpr int kMaxFormatArguments = 256;

bool IsImageListType(TRVListType type) { return type == rvlstImageList || type == rvlstImageListCounter; }

// Types without a number give an empty string. An image list counter gives a decimal number, which
// matters when an inner level quotes the number of such an outer level.
QString NumberText(TRVListType type, int n) {
  switch (type) {
    case rvlstDecimal:
    case rvlstImageListCounter:
      return QString::number(n);
    case rvlstUpperAlpha:
      return QString::fromLatin1(IntToLetters(n));
    case rvlstLowerAlpha:
      return QString::fromLatin1(IntToLetters(n)).toLower();
    case rvlstUpperRoman:
      return QString::fromLatin1(IntToRoman(n));
    case rvlstLowerRoman:
      return QString::fromLatin1(IntToRoman(n)).toLower();
    default:
      return {};
  }
}

// The unit has to match that of the measured content which callers compare the result with, so
// both are given the same sad.
int Pixels(const TRVStyle& style, TRVStyleLength value, const TRVScreenAndDevice* sad) {
  return sad ? style.GetAsDevicePixelsX(value, sad) : style.GetAsPixels(value);
}

void WriteInt32(QByteArray& out, int32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

}  // namespace

// Expands the fields of a format in one pass over its characters. A field without an index takes
// the argument after the last one used, so with the arguments a, b, c the format "%1:s-%s" gives
// "b-c". A malformed field, or one without an argument, fails the whole format: ok becomes false
// and the result is empty.
QString RVFormatStrings(const QString& format, const QStringList& args, bool& ok) {
  ok = true;
  QString out;
  int next = 0;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    // A percent sign at the very end has no field after it and fails the format.
    if (++i >= n) return ok = false, QString();
    if (format[i] == u'%') {
      out += u'%';
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    auto readNumber = [&](int& value) {
      // Digits are taken only while the value is below 100000, so it cannot pass 999999 or
      // overflow. A digit left over is then met where the field type should be and fails the
      // format.
      const qsizetype start = i;
      value = 0;
      while (i < n && format[i].isDigit() && value < 100000) value = value * 10 + format[i++].digitValue();
      return i > start;
    };
    int number = 0;
    // The first number is an index only when a colon follows; otherwise it is already the width.
    // "%3:5s" is argument 3 in width 5, "%5s" the next argument in width 5.
    if (readNumber(number) && i < n && format[i] == u':') {
      next = number;
      ++i;
      number = -1;
      readNumber(number);
    }
    bool left = false;
    // A minus is accepted only while no positive width has been read, so "%5-s" fails at the type
    // check.
    if (number <= 0 && i < n && format[i] == u'-') {
      left = true;
      ++i;
      readNumber(number);
    }
    const int width = number > 0 ? number : 0;
    int precision = -1;
    if (i < n && format[i] == u'.') {
      ++i;
      // A dot without digits means precision 0, which cuts the argument to nothing.
      if (!readNumber(precision)) precision = 0;
    }
    // The index is checked here, before args is read; it cannot be negative because the number
    // reader takes no sign.
    if (i >= n || (format[i] != u's' && format[i] != u'S') || next >= args.size())
      return ok = false, QString();
    QString arg = args[next++];
    // Cutting comes before padding: "abc" with width 5 and precision 2 becomes three spaces and
    // "ab".
    if (precision >= 0) arg.truncate(precision);
    out += left ? arg.leftJustified(width) : arg.rightJustified(width);
  }
  return out;
}

// ---- the marker item

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* rvData) : TRVSimpleRectItemInfo(rvData) {
  StyleNo = rvsListMarker;
  SetSameAsPrev(false);
}

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* rvData, int listNo, int level, int startFrom, bool reset)
    : TRVMarkerItemInfo(rvData) {
  ListNo = listNo;
  Level = level;
  StartFrom = startFrom;
  Reset = reset;
}

// Gives null when there is no style, the list number is out of range, the level is negative or the
// list has no levels; callers then treat the marker as having nothing to show. A level deeper than
// the list defines falls back to the deepest one, so level 5 in a list of three levels uses the
// entry at index 2.
TRVListLevel* TRVMarkerItemInfo::GetLevelInfo(const TRVStyle* rvStyle) const {
  if (!rvStyle || ListNo < 0 || Level < 0 || ListNo >= rvStyle->ListStyles().Count()) return nullptr;
  const TRVListLevelCollection& levels = rvStyle->ListStyles().Items(ListNo)->Levels;
  if (levels.Count() == 0) return nullptr;
  return levels.Items(std::min(Level, levels.Count() - 1));
}

// The cached index is only a hint. Insertions and removals elsewhere in the list shift markers
// without telling them, so it is used only if its slot still holds this marker. Otherwise a linear
// search refreshes it, and -1 means the marker is not in the list.
int TRVMarkerItemInfo::GetIndexInList(const TRVMarkerList* list) {
  if (!list) return -1;
  if (FCachedIndexInList >= 0 && FCachedIndexInList < list->Count() && list->Items(FCachedIndexInList) == this)
    return FCachedIndexInList;
  FCachedIndexInList = list->IndexOf(this);
  return FCachedIndexInList;
}

// This form looks for parents by walking back through the list. Renumbering passes a finder of its
// own instead, which spares that walk for each marker.
void TRVMarkerItemInfo::CalcDisplayString(const TRVStyle* rvStyle, const TRVMarkerList& list, int index) {
  CalcDisplayString(rvStyle, list, index,
                    [](const TRVMarkerList& l, int i, const TRVMarkerItemInfo* m, const TRVMarkerList*& parentList,
                       int& parentIndex) { return l.FindParentMarker(i, m, parentList, parentIndex); });
}

// Rebuilds the text from the level's format and the numbers of this marker and its outer markers.
// Argument n is the number of level n: with the format "%0:s.%1:s", a level 1 marker with counter
// 3 under a level 0 marker with counter 2 shows "2.3". The counters of this marker and its parents
// have to be up to date before the call.
void TRVMarkerItemInfo::CalcDisplayString(const TRVStyle* rvStyle, const TRVMarkerList& list, int index,
                                          const TParentFinder& findParent) {
  DisplayString.clear();
  const TRVListLevel* level = GetLevelInfo(rvStyle);
  if (!level) return;
  bool ok = true;
  if (level->ListType == rvlstBullet) {
    // A bullet has no number, yet its format is still expanded so that "%%" turns into one percent
    // sign. The empty arguments let fields in it vanish instead of failing the format.
    DisplayString = RVFormatStrings(level->FormatString, QStringList(20, QString()), ok);
    if (!ok) DisplayString = level->FormatString;
    return;
  }
  if (!level->HasVariableWidth()) return;

  QStringList args(kMaxFormatArguments);
  const bool legal = level->Options.Has(rvloLegalStyleNumbering);
  // Outer levels of a legal-style number are decimal whatever their own type.
  auto numberText = [&](TRVListType type, int levelNo, int n) {
    // The range test needs the letter and Roman types to stay next to each other in the
    // enumeration.
    const bool letters = type >= rvlstLowerAlpha && type <= rvlstUpperRoman;
    return NumberText(legal && levelNo < Level && letters ? rvlstDecimal : type, n);
  };
  const TRVListLevelCollection& ownLevels = rvStyle->ListStyles().Items(ListNo)->Levels;
  const int ownLevel = std::min(Level, kMaxFormatArguments - 1);
  // The marker's own number keeps its own type even in legal style. An upper Roman level 1 marker
  // with counter 4 under an upper alpha marker with counter 2 gives the arguments "2" and "IV".
  args[ownLevel] = NumberText(level->ListType, Counter);
  const TRVMarkerList* curList = &list;
  int curIndex = index;
  const TRVMarkerItemInfo* cur = this;
  // Each parent found has a lower level than the marker before it, so the climb ends at level 0 or
  // where no parent is left. Arguments of levels it does not fill stay empty.
  while (cur->Level > 0) {
    const TRVMarkerList* parentList = nullptr;
    int parentIndex = -1;
    if (!findParent(*curList, curIndex, cur, parentList, parentIndex)) break;
    const TRVMarkerItemInfo* parent = parentList->Items(parentIndex);
    // Levels skipped between the parent and this one count from their start.
    for (int l = std::max(parent->Level + 1, 0); l < std::min(cur->Level, kMaxFormatArguments); ++l) {
      if (ownLevels.Count() == 0) continue;
      // With a parent at level 0 and a marker at level 3, this fills levels 1 and 2. The depth is
      // clamped in the same way as in GetLevelInfo.
      const TRVListLevel* skipped = ownLevels.Items(std::min(l, ownLevels.Count() - 1));
      args[l] = numberText(skipped->ListType, l, skipped->StartFrom);
    }
    // A parent with a negative level, or one past the last slot, has no argument to fill, but the
    // climb still goes on through it.
    if (parent->Level >= 0 && parent->Level < kMaxFormatArguments) {
      const TRVListLevel* parentLevel = parent->GetLevelInfo(rvStyle);
      args[parent->Level] = parentLevel ? numberText(parentLevel->ListType, parent->Level, parent->Counter) : QString();
    }
    cur = parent;
    curList = parentList;
    curIndex = parentIndex;
  }
  DisplayString = RVFormatStrings(level->FormatString, args, ok);
  // A format that cannot be expanded is shown as it was typed, so the marker does not go blank.
  if (!ok) DisplayString = level->FormatString;
}

// Counter and DisplayString are not copied: they depend on the place in a marker list and are set
// when that list is renumbered.
void TRVMarkerItemInfo::Assign(const TCustomRVItemInfo& source) {
  if (const auto* marker = dynamic_cast<const TRVMarkerItemInfo*>(&source)) {
    ListNo = marker->ListNo;
    Level = marker->Level;
    StartFrom = marker->StartFrom;
    Reset = marker->Reset;
    NoHTMLImageSize = marker->NoHTMLImageSize;
  }
  TRVSimpleRectItemInfo::Assign(source);
}

bool TRVMarkerItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  // Drawing a text marker puts the level's font on the canvas, so whoever draws next has to select
  // its own font again.
  if (prop == rvbpDrawingChangesFont || prop == rvbpCanSaveUnicode) return true;
  return TRVSimpleRectItemInfo::GetBoolValue(prop);
}

// Image lists and raster pictures ask to be printed through a bitmap, while text and vector
// pictures are drawn straight on the printer's canvas. A marker without a level needs no bitmap,
// as there is nothing to draw.
bool TRVMarkerItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  if (prop == rvbpActualPrintSize) return true;
  if (prop == rvbpPrintToBMP) {
    const TRVListLevel* level = GetLevelInfo(rvStyle);
    if (!level) return false;
    if (IsImageListType(level->ListType)) return true;
    return level->ListType == rvlstPicture && level->HasPicture() &&
           !CurrentGraphicHandler().IsVectorGraphic(level->Picture());
  }
  return TRVSimpleRectItemInfo::GetBoolValueEx(prop, rvStyle);
}

bool TRVMarkerItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  if (prop != rvepNoHTMLImageSize) return TRVSimpleRectItemInfo::SetExtraIntProperty(prop, value);
  NoHTMLImageSize = value != 0;
  return true;
}

bool TRVMarkerItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  if (prop != rvepNoHTMLImageSize) return TRVSimpleRectItemInfo::GetExtraIntProperty(prop, value);
  value = NoHTMLImageSize ? 1 : 0;
  return true;
}

// The count is written ahead of the properties, so it has to agree with what
// SaveRVFExtraProperties writes: both add one entry only when NoHTMLImageSize is set.
int TRVMarkerItemInfo::GetRVFExtraPropertyCount() const {
  return TRVSimpleRectItemInfo::GetRVFExtraPropertyCount() + (NoHTMLImageSize ? 1 : 0);
}

void TRVMarkerItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVSimpleRectItemInfo::SaveRVFExtraProperties(stream);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(stream, rvepNoHTMLImageSize, 1);
}

// Text markers, and picture markers whose picture or image list is not set, report 0.
int TRVMarkerItemInfo::GetImageWidth(const TRVStyle* rvStyle) const {
  const TRVListLevel* level = GetLevelInfo(rvStyle);
  if (!level) return 0;
  if (level->ListType == rvlstPicture) return level->HasPicture() ? level->Picture()->Width() : 0;
  if (IsImageListType(level->ListType)) return level->ImageList() ? level->ImageList()->Width() : 0;
  return 0;
}

int TRVMarkerItemInfo::GetImageHeight(const TRVStyle* rvStyle) const {
  const TRVListLevel* level = GetLevelInfo(rvStyle);
  if (!level) return 0;
  if (level->ListType == rvlstPicture) return level->HasPicture() ? level->Picture()->Height() : 0;
  if (IsImageListType(level->ListType)) return level->ImageList() ? level->ImageList()->Height() : 0;
  return 0;
}

namespace {

// The level's font on the canvas, as markers draw with it.
void PrepareFont(TCanvas& canvas, const TRVListLevel& level, const TRVStyle& style, TRVColorMode colorMode,
                 bool disabled, bool canUseCustomPPI) {
  // A level without a font of its own is drawn and measured with a default marker font, so layout
  // and painting agree.
  const TRVMarkerFont defaultFont;
  const TRVMarkerFont& font = level.FontIfAny() ? *level.FontIfAny() : defaultFont;
  canvas.Font.Assign(font);
  TColor color = ColorForColorMode(font.Color, colorMode);
  // The disabled color replaces the converted one entirely, unless the style leaves it unset.
  if (disabled && style.DisabledFontColor != clNone) color = style.DisabledFontColor;
  canvas.Font.Color = color;
  // A negative height asks for the character height without the internal leading. Size 12 at 96
  // pixels per inch gives -(12 * 96 / 72) = -16.
  if (canUseCustomPPI && style.TextStyles().PixelsPerInch > 0)
    canvas.Font.Height = -RV_MulDiv(font.Size, style.TextStyles().PixelsPerInch, 72);
}

// Markers take the style sheet's custom resolution on screen, and in print only where the document's text may.
bool MarkerCanUseCustomPPI(TCustomRVData* rvData, bool printing) {
  return !printing || (rvData && (rvData->GetFlags() & rvflCanUseCustomPPI));
}

// A printable document lays its markers out for print.
bool LaidOutForPrint(TCustomRVData* rvData) { return rvData && (rvData->GetFlags() & rvflPrinting); }

}  // namespace

// Measures the bare content, without indents or alignment. All three results stay 0 when the
// picture or image list is not set. Text returns early because it is measured on the given canvas
// itself, while picture sizes still have to be scaled from screen to device resolution at the end.
void TRVMarkerItemInfo::MeasureContent(const TRVListLevel& level, TCanvas& canvas, TRVStyle& style,
                                       const TRVScreenAndDevice* sad, bool canUseCustomPPI, int& width, int& height,
                                       int& descent) const {
  width = height = descent = 0;
  if (level.ListType == rvlstPicture) {
    if (!level.HasPicture()) return;
    width = level.Picture()->Width();
    height = level.Picture()->Height();
  } else if (IsImageListType(level.ListType)) {
    if (!level.ImageList()) return;
    width = level.ImageList()->Width();
    height = level.ImageList()->Height();
  } else {
    PrepareFont(canvas, level, style, rvcmColor, false, canUseCustomPPI);
    TRVGraphicInterface& gi = style.GraphicInterface();
    QSize size;
    gi.GetTextExtentPoint32_W(canvas, level.ListType == rvlstUnicodeBullet ? level.FormatStringW : DisplayString,
                              size);
    TTextMetric tm;
    gi.GetTextMetrics(canvas, tm);
    width = size.width();
    // Empty text can measure as 0 high; the font's height then keeps the line from collapsing.
    height = size.height() > 0 ? size.height() : tm.tmHeight;
    descent = tm.tmDescent;
    return;
  }
  if (sad) {
    // At 96 screen and 600 device pixels per inch, a picture 16 pixels wide becomes 16 * 600 / 96
    // = 100.
    width = RV_MulDiv(width, sad->ppixDevice, sad->ppixScreen);
    height = RV_MulDiv(height, sad->ppiyDevice, sad->ppiyScreen);
  }
}

namespace {

// The part of the content before the marker position and the part after it. A value out of the
// enumeration's range (set through the API) counts as left alignment rather than leaving both unset.
void SplitByAlignment(TRVMarkerAlignment alignment, int width, int& before, int& after) {
  switch (alignment) {
    case rvmaLeft:
    default:
      before = 0;
      after = width;
      break;
    case rvmaRight:
      before = width;
      after = 0;
      break;
    case rvmaCenter:
      // An odd width puts the extra pixel before the position: 15 splits into 8 before and 7
      // after.
      after = width / 2;
      before = width - after;
      break;
  }
}

}  // namespace

// Only the part after the marker position counts towards the least width: the content on that
// side, or the gap up to the text of the first line if that is wider.
int TRVMarkerItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const TRVListLevel* level = GetLevelInfo(style);
  if (!level || !canvas) return 0;
  int w, h, d, before, after;
  MeasureContent(*level, *canvas, *style, sad, MarkerCanUseCustomPPI(rvData, LaidOutForPrint(rvData)), w, h, d);
  SplitByAlignment(level->MarkerAlignment, w, before, after);
  // The distance from the marker to the text of the first line: FirstIndent 5, LeftIndent 30 and
  // MarkerIndent 10 give 5 + 30 - 10 = 25, which is then turned into pixels.
  const int gap = Pixels(*style, level->FirstIndent + level->LeftIndent - level->MarkerIndent, sad);
  return std::max(after, gap);
}

// Lays the marker out as a box that reaches from the start of its content to the start of the
// text. In left to right paragraphs the box is moved back by the part of the content before the
// marker position. In right to left ones it is moved the other way, and the content sits at the
// right end of the box. Without a level the box is empty.
void TRVMarkerItemInfo::OnDocWidthChange(int, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                         TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift,
                                         int& desc, bool, bool, bool) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  FStyle = style;
  const TRVListLevel* level = GetLevelInfo(style);
  int width = 0, height = 0, descent = 0;
  hShift = 0;
  int spaceAtLeft = 0;
  if (level) {
    int w, before, after;
    MeasureContent(*level, canvas, *style, sad, MarkerCanUseCustomPPI(rvData, printing), w, height, descent);
    SplitByAlignment(level->MarkerAlignment, w, before, after);
    const int gap = Pixels(*style, level->FirstIndent + level->LeftIndent - level->MarkerIndent, sad);
    // Right-aligned content 20 wide with a gap of 30 gives before 20, after 30 and a box of 50. In
    // a right to left paragraph the space at left is then 50 - 20 = 30 and hShift is 20.
    after = std::max(after, gap);
    width = before + after;
    if (rvData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft) {
      hShift = before;
      spaceAtLeft = before + after - w;
    } else {
      hShift = -before;
    }
  }
  dli.SetSize(width, height);
  dli.SetSpaceAtLeft(spaceAtLeft);
  desc = descent;
  // Sizes kept in the item belong to the screen layout. A print layout works at another resolution
  // and must not overwrite them.
  if (!printing) {
    FWidth = width;
    FHeight = height;
    FDescent = descent;
    FOverhang = hShift;
  }
}

// Draws the content with its top left corner at x, y. Callers that place it on a line have already
// added the space at left from the layout. The stored DisplayString and Counter are used as they
// are, so a marker that was not renumbered shows its old number.
void TRVMarkerItemInfo::DoPaint(int x, int y, TCanvas& canvas, TRVStyle& style, TRVColorMode colorMode,
                                bool disabled, bool canUseCustomPPI) const {
  const TRVListLevel* level = GetLevelInfo(&style);
  if (!level) return;
  TRVGraphicInterface& gi = style.GraphicInterface();
  if (level->ListType == rvlstPicture) {
    if (level->HasPicture()) gi.DrawGraphic(canvas, x, y, *level->Picture());
    return;
  }
  if (IsImageListType(level->ListType)) {
    if (!level->ImageList()) return;
    // Counter 1 picks the image at ImageIndex itself: ImageIndex 4 with Counter 3 gives 4 + 3 - 1
    // = 6. An index outside the image list draws nothing.
    const int index = level->ImageIndex + (level->ListType == rvlstImageListCounter ? Counter - 1 : 0);
    if (index >= 0 && index < level->ImageList()->Count())
      gi.DrawImageList(canvas, *level->ImageList(), index, x, y, clNone);
    return;
  }
  PrepareFont(canvas, *level, style, colorMode, disabled, canUseCustomPPI);
  // The background is left to show through. Alignment and character spacing are set again because
  // text drawn earlier on this canvas may have changed them.
  canvas.Brush.Style = bsClear;
  gi.SetTextAlign(canvas, TA_LEFT | TA_TOP);
  gi.SetTextCharacterExtra(canvas, 0);
  gi.TextOut_W(canvas, x, y, level->ListType == rvlstUnicodeBullet ? level->FormatStringW : DisplayString);
}

void TRVMarkerItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                              TCustomRVData* rvData) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style) return;
  // Remembered for PrintToBitmap, which takes the style from the item and not from rvData.
  FStyle = style;
  DoPaint(x + dli.GetSpaceAtLeft(), y, canvas, *style, rvcmColor, (state & rvidsControlDisabled) != 0,
          MarkerCanUseCustomPPI(rvData, false));
}

// Differs from Paint in taking the caller's color mode, ignoring the disabled state and using the
// custom resolution only where the document allows it in print.
void TRVMarkerItemInfo::Print(TCanvas& canvas, int x, int y, int, bool, bool, const TRVScreenAndDevice*,
                              const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart*, TRVColorMode colorMode,
                              TCustomRVData* rvData) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style) return;
  FStyle = style;
  DoPaint(x + dli.GetSpaceAtLeft(), y, canvas, *style, colorMode, false, MarkerCanUseCustomPPI(rvData, true));
}

// Relies on the style remembered by an earlier layout, paint or print, so one of them has to run
// first, and that style must still exist. Without it nothing is drawn, yet the result is still
// true. The content starts at 0, 0, without the space at left.
bool TRVMarkerItemInfo::PrintToBitmap(TBitmap& bkgnd, bool, const TRVDrawLineInfo&, const TRVMultiDrawItemPart*,
                                      TRVColorMode colorMode, TCustomRVData* rvData) {
  if (!FStyle) return true;
  TCanvas canvas(&bkgnd.Image);
  DoPaint(0, 0, canvas, *FStyle, colorMode, false, MarkerCanUseCustomPPI(rvData, true));
  return true;
}

// Writes the list, level, start and reset flag in the order in which ReadRVFHeaderTail takes them.
// The list goes out as a quoted name, with quotes inside it doubled, only if names are wanted and
// the index exists in the style sheet; otherwise it is a number. The leading quote is what tells
// the reader which form it has.
QByteArray TRVMarkerItemInfo::SaveRVFHeaderTail(TCustomRVData* rvData) const {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  QString listRef = QString::number(ListNo);
  if (rvData && (rvData->GetRVFOptions() & rvfoUseStyleNames) && style && ListNo >= 0 &&
      ListNo < style->ListStyles().Count()) {
    QString name = style->ListStyles().Items(ListNo)->StyleName;
    listRef = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
  }
  return EncodeRVFString(QStringLiteral("%1 %2 %3 %4").arg(listRef).arg(Level).arg(StartFrom).arg(Reset ? 1 : 0));
}

// Reads the fields in the order they were saved and stops with false at the first that does not
// parse. ListNo may already have changed by then, while Level, StartFrom and Reset are stored only
// once all three have been read.
bool TRVMarkerItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                                          bool& assStyleNameUsed) {
  if (!p.isEmpty() && p.front() == '"') {
    QByteArray quoted;
    ExtractQuotedStrA(p, '"', quoted);
    if (!p.isEmpty() && p.front() == ' ') p = p.sliced(1);
    const QString name = DecodeRVFString(quoted, utf8Strings);
    const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
    // A name no list has takes the first list, and no list where there is none, as a list number would:
    // a marker of a list that is not there loads back as one without a list.
    ListNo = style && style->ListStyles().Count() == 0 ? -1 : 0;
    if (style) {
      for (int i = 0; i < style->ListStyles().Count(); ++i)
        if (style->ListStyles().Items(i)->StyleName == name) {
          // When several lists share the name, the first one is taken.
          ListNo = i;
          break;
        }
    }
    // Set for any quoted reference, even when no list has that name.
    assStyleNameUsed = true;
  } else {
    int32_t listNo = 0;
    if (!ParseRVFInteger(p, listNo)) return false;
    ListNo = listNo;
  }
  int32_t level = 0, startFrom = 0, reset = 0;
  if (!ParseRVFInteger(p, level) || !ParseRVFInteger(p, startFrom) || !ParseRVFInteger(p, reset)) return false;
  Level = level;
  StartFrom = startFrom;
  Reset = reset != 0;
  return true;
}

void TRVMarkerItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray&,
                                const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount(), paraNo, 0, forceSameAsPrev);
  SaveRVFExtraProperties(stream);
}

// Pictures become an asterisk, and whatever text there is gets a space after it to part it from
// the paragraph. A marker without a level gives nothing at all, not even the space. With unicode
// off, each character that the code page cannot hold is replaced by an asterisk, so the text keeps
// its shape.
QString TRVMarkerItemInfo::AsText(int, TCustomRVData* rvData, const TRVRawByteString&, bool, bool unicode,
                                  TRVCodePage codePage) const {
  const TRVListLevel* level = GetLevelInfo(rvData ? rvData->GetRVStyle() : nullptr);
  if (!level) return {};
  if (level->ListType == rvlstPicture || IsImageListType(level->ListType)) return QStringLiteral("* ");
  QString text;
  if (level->ListType == rvlstUnicodeBullet) {
    text = level->FormatStringW;
  } else {
    text = DisplayString;
    const TRVMarkerFont* font = level->FontIfAny();
    if (font && font->Name.compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0) {
      // Symbol's arrows and bullets in plain characters.
      QString plain;
      for (QChar c : text) {
        switch (c.unicode()) {
          case 167: case 168: case 169: case 170: case 183: case 215: case 224: plain += u'*'; break;
          case 219: plain += QStringLiteral("<=>"); break;
          case 220: plain += QStringLiteral("<="); break;
          case 222: plain += QStringLiteral("=>"); break;
          case 171: plain += QStringLiteral("<->"); break;
          case 172: plain += QStringLiteral("<-"); break;
          case 174: plain += QStringLiteral("->"); break;
          default: plain += c;
        }
      }
      text = plain;
    }
  }
  if (!unicode) {
    // A character that does not come back from the code page unchanged cannot be written in it.
    QString held;
    for (qsizetype i = 0; i < text.size();) {
      // A surrogate pair is tested as one character, so one that the code page cannot hold gives
      // one asterisk and not two.
      const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
      const QStringView c = QStringView(text).mid(i, n);
      bool ok = true;
      const QByteArray bytes = UnicodeToCodePage(codePage, c, &ok);
      if (ok && CodePageToUnicode(codePage, bytes) == c)
        held += c;
      else
        held += u'*';
      i += n;
    }
    text = held;
  }
  return text + u' ';
}

// Moves the nesting of HTML lists from one level to another, where -1 means that no list is open.
// Going from 0 to 2 opens levels 1 and 2; going from 2 to 0 closes 2 and then 1, innermost first.
// Equal levels write nothing.
void TRVMarkerItemInfo::HTMLOpenOrCloseTags(QIODevice& stream, int oldLevelNo, int newLevelNo,
                                            const TRVStyle* rvStyle, TRVSaveOptions saveOptions, bool useCSS,
                                            const TRVHTMLListCSSList* listBullets) const {
  if (!rvStyle || ListNo < 0 || ListNo >= rvStyle->ListStyles().Count()) return;
  const TRVListLevelCollection& levels = rvStyle->ListStyles().Items(ListNo)->Levels;
  if (levels.Count() == 0) return;
  // The depth is clamped as in GetLevelInfo, so opening and closing a level that is too deep use
  // the same list level and their tags pair up.
  auto level = [&](int n) { return levels.Items(std::min(n, levels.Count() - 1)); };
  for (int n = oldLevelNo; n > newLevelNo && n >= 0; --n) level(n)->HTMLCloseTag(stream, useCSS);
  for (int n = std::max(oldLevelNo + 1, 0); n <= newLevelNo; ++n)
    level(n)->HTMLOpenTag(stream, useCSS, rvStyle, saveOptions, listBullets);
  if (oldLevelNo != newLevelNo) StreamWriteLine(stream, {});
}

// Takes the output from the nesting left by the previous marker to the one this marker needs.
// Within one list only the difference in levels is written. Between two lists the old one is
// closed completely before the new one is opened from its outermost level.
void TRVMarkerItemInfo::SaveHTMLSpecial(QIODevice& stream, const TRVMarkerItemInfo* prev, const TRVStyle* rvStyle,
                                        bool useCSS, TRVSaveOptions saveOptions,
                                        const TRVHTMLListCSSList* listBullets) const {
  if (prev && prev->ListNo == ListNo) {
    HTMLOpenOrCloseTags(stream, prev->Level, Level, rvStyle, saveOptions, useCSS, listBullets);
    return;
  }
  // Called on prev because the closing tags come from the levels of its list, not of this one.
  if (prev) prev->HTMLOpenOrCloseTags(stream, prev->Level, -1, rvStyle, saveOptions, useCSS, listBullets);
  HTMLOpenOrCloseTags(stream, -1, Level, rvStyle, saveOptions, useCSS, listBullets);
}

// Builds the whole style attribute with its leading space, or nothing when no rule is needed, so
// the caller can append it directly to the tag.
QByteArray TRVMarkerItemInfo::GetLICSS(const TRVStyle* rvStyle, const QByteArray& imageURL) const {
  QByteArray css;
  if (!imageURL.isEmpty()) css = "list-style-image: url('" + imageURL + "')";
  const TRVListLevel* level = GetLevelInfo(rvStyle);
  if (level && rvStyle && ParaNo >= 0 && ParaNo < rvStyle->ParaStyles().Count()) {
    const TParaInfo& para = *rvStyle->ParaStyles().Items(ParaNo);
    // The zero margin overrides the paragraph style's left indent, which would otherwise be added
    // to the indentation of the HTML list.
    if (para.LeftIndent != 0) AppendWithSeparatorA(css, "margin-left: " + rvStyle->GetCSSSize(0), "; ");
    // With the marker at or past the left indent, the first line starts at the marker:
    // MarkerIndent 40 and LeftIndent 24 give 16. Otherwise the level's FirstIndent applies. The
    // rule is written only if it differs from what the paragraph style already says.
    const TRVStyleLength indent =
        level->MarkerIndent >= level->LeftIndent ? level->MarkerIndent - level->LeftIndent : level->FirstIndent;
    if (indent != para.FirstIndent) AppendWithSeparatorA(css, "text-indent: " + rvStyle->GetCSSSize(indent), "; ");
  }
  if (Hidden) AppendWithSeparatorA(css, "display : none", "; ");
  return css.isEmpty() ? QByteArray() : " style=\"" + css + '"';
}

// Writes the marker as ordinary content, and only when markers are saved as text. Pictures and
// image lists become an image tag. Text becomes a span with a style or a shared class, or is
// wrapped in font tags when CSS is not used. Hiding needs CSS; without it a hidden marker is
// written like a visible one.
void TRVMarkerItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&,
                                   const QString& path, const QString& imgSavePrefix, int& imgSaveNo,
                                   TColor currentFileColor, TRVSaveOptions saveOptions, bool useCSS,
                                   TRVHTMLBulletList& bullets, const TRVHTMLListCSSList* listBullets) {
  if (!saveOptions.Has(rvsoMarkersAsText)) return;
  const TRVStyle* style = rvData->GetRVStyle();
  const TRVListLevel* level = GetLevelInfo(style);
  if (!level) return;
  const bool hidden = useCSS && Hidden;
  const bool imageList = level->ListType == rvlstImageList || level->ListType == rvlstImageListCounter;
  if (level->ListType == rvlstPicture || imageList) {
    int index = level->ImageIndex + (level->ListType == rvlstImageListCounter ? Counter - 1 : 0);
    const TCustomImageList* list = imageList ? level->ImageList() : nullptr;
    // Leaving here, before the image is saved, means that a marker with no image to show produces
    // neither a file nor a tag.
    if (imageList && (!list || index < 0 || index >= list->Count())) return;
    if (!imageList && !level->HasPicture()) return;
    const QString location =
        SaveHTMLBulletImage(list, imageList ? index : -1, imageList ? nullptr : level->Picture(), bullets, saveOptions,
                            currentFileColor, imgSaveNo, imgSavePrefix, path, itemNo, rvData);
    const int width = imageList ? list->Width() : level->Picture()->Width();
    const int height = imageList ? list->Height() : level->Picture()->Height();
    const bool span = useCSS && imageList && level->MarkerIndent >= level->LeftIndent;
    if (span)
      stream.write("<span style=\"width : " +
                   style->GetCSSSize(level->LeftIndent + level->FirstIndent - level->MarkerIndent) + ';' +
                   (hidden ? " display : none;" : "") + "\">");
    stream.write("<img" + MakeHTMLImageAttributes(saveOptions, width, height, NoHTMLImageSize) + "alt=\"\" src=\"" +
                 UnicodeToHTMLTextRef(EscapeHTMLTextW(location), saveOptions, style->DefCodePage) + '"' +
                 (hidden ? " style=\"display : none;\"" : "") + XHTMLEmptyTagEnd(saveOptions) + '>');
    if (span) stream.write("</span>");
    return;
  }
  const TRVMarkerFont defaultFont;
  const TRVMarkerFont& font = level->FontIfAny() ? *level->FontIfAny() : defaultFont;
  // Symbol and Wingdings show glyphs by character code, so plain escaping would give the wrong
  // signs in another font. Their text goes back to symbol codes first and is then mapped by a
  // converter for that font.
  QByteArray text;
  const bool utf8 = saveOptions.Has(rvsoUTF8);
  if (level->ListType == rvlstUnicodeBullet)
    text = UnicodeItemTextToHTML(level->FormatStringW, saveOptions, style->DefCodePage, false, false);
  else if (font.Name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
    text = SymbolFontTextToHTML(UnicodeToCodePage(CP_SYMBOL, DisplayString), utf8, false);
  else if (font.Name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
    text = WingdingsTextToHTML(UnicodeToCodePage(CP_SYMBOL, DisplayString), utf8, false);
  else
    text = UnicodeItemTextToHTML(DisplayString, saveOptions, style->DefCodePage, false, false);
  if (!useCSS) {
    // The opening and closing calls must get the same font and the same base style, or their tags
    // would not pair up.
    const TFontInfo& style0 = *style->TextStyles().GetItem(0);
    stream.write(UnicodeToHTMLTextRef(FontToHTMLOpenTags(font, style0, true, saveOptions), saveOptions,
                                      style->DefCodePage) +
                 text + FontToHTMLCloseTags(font, style0, true));
    return;
  }
  QByteArray css = FontToCSS(font, true);
  // The font's CSS comes as UTF-8 and has to be in the same encoding as the rest of the output.
  if (!utf8) css = UnicodeToCodePage(style->DefCodePage, QString::fromUtf8(css));
  // Room reserved for the marker so that the text after it lines up: LeftIndent 24 with
  // FirstIndent 0 and MarkerIndent 0 gives 24. Zero or less adds no rule.
  const int width = level->LeftIndent + level->FirstIndent - level->MarkerIndent;
  if (width > 0)
    AppendWithSpaceA(css, "display: inline-block; text-indent: " + style->GetCSSSize(0) +
                              "; min-width: " + style->GetCSSSize(width) + ';');
  // The lookup is made before any rule for hiding is added, so hidden and visible markers can
  // share one class and the hidden ones add an attribute of their own.
  const int shared = listBullets ? listBullets->Find(css) : -1;
  if (shared >= 0) {
    stream.write("<span class=" + QuoteHTMLAttribute("bullet" + QByteArray::number(shared), saveOptions) +
                 (hidden ? " style=\"display: none;\"" : "") + '>');
  } else {
    if (hidden) {
      // The display value is replaced where there is one, because a rule with two display
      // properties would depend on their order.
      if (css.contains("display: inline-block; "))
        css.replace("display: inline-block; ", "display: none; ");
      else
        AppendWithSpaceA(css, "display: none;");
    }
    stream.write("<span style=\"" + css + "\">");
  }
  stream.write(text + "</span>");
}

// Counts how many extra overrides a list needs in RTF, one for each marker that restarts its
// numbering. SaveRTF steps through the overrides under the same conditions, so the two tests have
// to be changed together. GetLevelInfo has already turned away a negative ListNo, which leaves
// only the upper bound to check.
void TRVMarkerItemInfo::FillRTFTables(TCustomRVRTFTables&, TRVIntegerList* listOverrideCountList,
                                      TCustomRVData* rvData) {
  if (!Reset || !listOverrideCountList || !rvData) return;
  const TRVListLevel* level = GetLevelInfo(rvData->GetRVStyle());
  if (level && level->HasNumbering() && level->ListType != rvlstImageListCounter &&
      ListNo < listOverrideCountList->Count())
    ++(*listOverrideCountList)[ListNo];
}

// A marker held for undo must not stay in the marker list, where it would still count in the
// numbering. GetIndexInList accepts a null list and answers -1, so a document without markers is
// covered as well.
void TRVMarkerItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  TRVSimpleRectItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
  if (GetIndexInList(rvData->GetMarkers(false)) >= 0) rvData->DeleteMarkerFromList(this, false);
}

// The counterpart of MovingToUndoList: the marker joins the list again, at the place that belongs
// to its item number.
void TRVMarkerItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  TRVSimpleRectItemInfo::MovingFromUndoList(itemNo, rvData);
  rvData->AddMarkerInList(itemNo);
}

// First of two steps: flags the list as used. UpdateStyles later reads the same array, by then
// filled with shifts.
void TRVMarkerItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVSimpleRectItemInfo::MarkStylesInUse(data);
  TRVIntegerList& used = data.UsedListStyles();
  if (ListNo >= 0 && ListNo < used.Count()) used[ListNo] = 1;
}

void TRVMarkerItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TRVSimpleRectItemInfo::UpdateStyles(data);
  const TRVIntegerList& shifts = data.UsedListStyles();
  // At this point an entry holds one plus the number of places the list moves down. List 5 with
  // the entry 3 becomes 5 + 1 - 3 = 3.
  if (data.ListStyles() && ListNo >= 0 && ListNo < shifts.Count()) ListNo = ListNo + 1 - shifts[ListNo];
}

// ---- the marker list

int TRVMarkerList::IndexOf(const TRVMarkerItemInfo* marker) const {
  const auto it = std::find(FItems.begin(), FItems.end(), marker);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// FItems points to the markers, and FOwned keeps alive those that LoadFromStream created. Both are
// emptied together, since FItems would otherwise point to destroyed markers.
void TRVMarkerList::Clear() {
  FItems.clear();
  FOwned.clear();
}

// A null afterMe, or one that is not in the list, puts the marker first, because IndexOf gives -1
// and -1 + 1 is 0. Ownership stays with the caller. Nothing is renumbered here; the returned index
// is the place to renumber from.
int TRVMarkerList::InsertAfter(TRVMarkerItemInfo* insertMe, TRVMarkerItemInfo* afterMe) {
  const int index = afterMe ? IndexOf(afterMe) + 1 : 0;
  FItems.insert(FItems.begin() + index, insertMe);
  insertMe->FCachedIndexInList = index;
  return index;
}

// Walks back to the nearest marker of the same list with a lower level, and goes on in
// PrevMarkerList when this list has none. With a null marker, the one at index is meant. With a
// marker given, index may equal Count() to search from the end, which is how the previous list is
// entered.
bool TRVMarkerList::FindParentMarker(int index, const TRVMarkerItemInfo* marker, const TRVMarkerList*& parentList,
                                     int& parentIndex) const {
  parentList = nullptr;
  parentIndex = -1;
  if (!marker) {
    if (index < 0 || index >= Count()) return false;
    marker = Items(index);
  }
  for (int i = std::min(index, Count()) - 1; i >= 0; --i) {
    const TRVMarkerItemInfo* m = Items(i);
    if (m->ListNo == marker->ListNo && m->Level < marker->Level) {
      parentList = this;
      parentIndex = i;
      return true;
    }
  }
  return PrevMarkerList && PrevMarkerList->FindParentMarker(PrevMarkerList->Count(), marker, parentList, parentIndex);
}

namespace {

// What a walk back from a place in the marker list would meet, for each list: the last marker of each level
// before the place, and the deepest level before it.
struct TMarkerListScan {
  struct TLast {
    int Index = -1;
    const TRVMarkerItemInfo* Marker = nullptr;
  };
  std::map<int, TLast> Levels;
  // The lowest integer stands for "nothing passed yet", so the first marker never counts as
  // following a deeper one.
  int Deepest = INT_MIN;

  // Has to be called after the marker itself was numbered; otherwise it would find itself as the
  // last of its level. Counters are read later through the stored pointer, so the marker must stay
  // in place during the pass.
  void Pass(const TRVMarkerItemInfo* m, int index) {
    Levels[m->Level] = {index, m};
    Deepest = std::max(Deepest, m->Level);
  }
  // The nearest marker before the place of a level below level.
  TLast Outer(int level) const {
    TLast best;
    // The map is sorted by level, so the loop ends at the first level that is not outer. With
    // level 0 last seen at index 2 and level 1 at index 5, a level 2 marker gets index 5.
    for (auto it = Levels.begin(); it != Levels.end() && it->first < level; ++it)
      if (it->second.Index > best.Index) best = it->second;
    return best;
  }
  // The counter of marker m at the place: the last of its level plus one, unless a nearer outer level resets
  // it; without either its level's start, one more when a deeper level came before.
  int Counter(const TRVMarkerItemInfo* m, const TRVListLevel& level) const {
    // With level reset and starts of 1, the levels 0, 1, 1, 0, 1 are numbered 1, 1, 2, 2, 1. The
    // last marker restarts because the level 0 marker at index 3 is nearer than the level 1 marker
    // at index 2.
    const auto same = Levels.find(m->Level);
    const int sameIndex = same == Levels.end() ? -1 : same->second.Index;
    if (level.Options.Has(rvloLevelReset)) {
      const TLast outer = Outer(m->Level);
      if (outer.Index > sameIndex) return level.StartFrom;
    }
    if (sameIndex >= 0) return same->second.Marker->Counter + 1;
    // For the levels 1, 0 with starts of 1, the second marker has no earlier one of its level but
    // follows a deeper one, so it gets 2.
    return Deepest > m->Level ? level.StartFrom + 1 : level.StartFrom;
  }
};

}  // namespace

// The pass runs from the first marker even when startFrom is later: the markers before it are not
// changed but feed the scan, so their counters must already be right. A negative listNo takes in
// all lists, each with its own scan. Without countersToo only the texts are rebuilt from the
// counters as they stand.
void TRVMarkerList::Renumber(int startFrom, int listNo, bool countersToo, const TRVStyle* rvStyle) {
  std::map<int, TMarkerListScan> scans;
  for (int i = 0; i < Count(); ++i) {
    TRVMarkerItemInfo* m = Items(i);
    if (listNo >= 0 && m->ListNo != listNo) continue;
    TMarkerListScan& scan = scans[m->ListNo];
    if (i >= startFrom) {
      if (countersToo) {
        // A restarting marker takes its own StartFrom whatever its level says, and a marker
        // without a level gets 0.
        const TRVListLevel* level = m->Reset ? nullptr : m->GetLevelInfo(rvStyle);
        m->Counter = m->Reset ? m->StartFrom : level ? scan.Counter(m, *level) : 0;
      }
      // The outer markers before this one are its parent's chain: those between a parent and this marker
      // are all as deep as this one or deeper.
      m->CalcDisplayString(rvStyle, *this, i,
                           [&scan, this](const TRVMarkerList& list, int index, const TRVMarkerItemInfo* marker,
                                         const TRVMarkerList*& parentList, int& parentIndex) {
                             // Once the climb has moved into an earlier list, the scan of this one
                             // no longer applies and the plain walk back takes over.
                             if (&list != this) return list.FindParentMarker(index, marker, parentList, parentIndex);
                             if (const TMarkerListScan::TLast outer = scan.Outer(marker->Level); outer.Marker) {
                               parentList = this;
                               parentIndex = outer.Index;
                               return true;
                             }
                             parentList = nullptr;
                             parentIndex = -1;
                             return PrevMarkerList && PrevMarkerList->FindParentMarker(PrevMarkerList->Count(), marker,
                                                                                      parentList, parentIndex);
                           });
    }
    scan.Pass(m, i);
  }
}

// Renumbers just the list to which the marker at startFrom belongs. An index out of range, or a
// marker without a list, changes nothing.
void TRVMarkerList::RecalcCounters(int startFrom, const TRVStyle* rvStyle) {
  if (startFrom < 0 || startFrom >= Count() || Items(startFrom)->ListNo < 0) return;
  Renumber(startFrom, Items(startFrom)->ListNo, true, rvStyle);
}

// Here the marker at startFrom may belong to another list, so a place from which a marker was
// taken out can be passed. A place past the end has nothing after it to renumber.
void TRVMarkerList::RecalcListCounters(int startFrom, int listNo, const TRVStyle* rvStyle) {
  if (startFrom >= 0 && startFrom < Count() && listNo >= 0) Renumber(startFrom, listNo, true, rvStyle);
}

namespace {
// The innermost open batch of this thread; FOuter links it to those around it.
thread_local TRVMarkerBatch* OpenMarkerBatch = nullptr;
}  // namespace

// Batches form a stack, so they have to end in the reverse order of their creation, as local
// objects do. One made without data has no root and does nothing at its end.
TRVMarkerBatch::TRVMarkerBatch(TCustomRVData* data)
    : FRoot(data ? data->GetAbsoluteRootData() : nullptr), FOuter(OpenMarkerBatch) {
  OpenMarkerBatch = this;
}

TRVMarkerBatch::~TRVMarkerBatch() {
  // Taken off the stack first, so that Note below reaches the outer batches and not this one.
  OpenMarkerBatch = FOuter;
  if (!FRoot || FFrom.empty()) return;
  // An outer batch of the same document takes the changes over.
  for (TRVMarkerBatch* b = FOuter; b; b = b->FOuter)
    if (b->FRoot == FRoot) {
      for (const auto& [listNo, from] : FFrom) Note(FRoot, listNo, from);
      return;
    }
  // Each list that was noted is renumbered once, from its earliest noted place, however many edits
  // were made.
  if (TRVMarkerList* list = FRoot->GetMarkers(false))
    for (const auto& [listNo, from] : FFrom) list->RecalcListCounters(from, listNo, FRoot->GetRVStyle());
}

// Records that a list needs renumbering from index on. True means that an open batch for this
// document will do the work, false that the caller has to do it now. Only the smallest index is
// kept: notes at 7 and then 3 leave 3, and the pass from there covers both.
bool TRVMarkerBatch::Note(TCustomRVData* root, int listNo, int index) {
  for (TRVMarkerBatch* b = OpenMarkerBatch; b; b = b->FOuter)
    if (b->FRoot == root) {
      auto [it, fresh] = b->FFrom.emplace(listNo, index);
      if (!fresh) it->second = std::min(it->second, index);
      return true;
    }
  return false;
}

// For changes that affect the texts but not the numbers, such as another format string.
void TRVMarkerList::RecalcDisplayStrings(const TRVStyle* rvStyle) { Renumber(0, -1, false, rvStyle); }

// Saves the first count markers, with count cut to the size of the list. The layout is an optional
// size, a zero, the number of entries and the entries. The size covers the two integers after it
// but not itself: two markers give 2 * 17 + 8 = 42.
void TRVMarkerList::SaveToStream(QIODevice& stream, int count, bool includeSize) const {
  count = std::clamp(count, 0, Count());
  QByteArray out;
  if (includeSize) WriteInt32(out, count * kTableEntrySize + 8);
  WriteInt32(out, 0);
  WriteInt32(out, count);
  for (int i = 0; i < count; ++i) {
    const TRVMarkerItemInfo* m = Items(i);
    WriteInt32(out, m->ListNo);
    WriteInt32(out, m->Level);
    out.append(char(m->Reset ? 1 : 0));
    WriteInt32(out, m->StartFrom);
    WriteInt32(out, m->Counter);
  }
  stream.write(out);
}

// Replaces the content with markers that this list owns. Entries are added only after the whole
// table has been read, so a failure leaves the list empty and never half filled. Counters come
// from the stream, but display strings do not and have to be rebuilt afterwards.
bool TRVMarkerList::LoadFromStream(QIODevice& stream, TCustomRVData* rvData, bool includeSize) {
  Clear();
  const QByteArray header = stream.read(includeSize ? 12 : 8);
  if (header.size() != (includeSize ? 12 : 8)) return false;
  // The count is the last integer of the header with or without the size, so it is taken from the
  // end.
  const int32_t count = qFromLittleEndian<int32_t>(header.constData() + header.size() - 4);
  // The count comes from the file: an entry table longer than what is left is refused, not allocated.
  if (count < 0 || qint64(count) * kTableEntrySize > stream.bytesAvailable()) return false;
  const QByteArray table = stream.read(qint64(count) * kTableEntrySize);
  if (table.size() != qsizetype(count) * kTableEntrySize) return false;
  const char* p = table.constData();
  for (int i = 0; i < count; ++i, p += kTableEntrySize) {
    // The offsets follow SaveToStream: list at 0, level at 4, reset byte at 8, start at 9, counter
    // at 13. The constructor takes the start before the reset flag, unlike the stream.
    auto marker = std::make_unique<TRVMarkerItemInfo>(rvData, qFromLittleEndian<int32_t>(p),
                                                      qFromLittleEndian<int32_t>(p + 4),
                                                      qFromLittleEndian<int32_t>(p + 9), p[8] != 0);
    marker->Counter = qFromLittleEndian<int32_t>(p + 13);
    // The raw pointer is taken first, because the move leaves marker empty.
    FItems.push_back(marker.get());
    FOwned.push_back(std::move(marker));
  }
  return true;
}

void TRVMarkerList::SaveTextToStream(QIODevice& stream, int count) const {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer, count, false);
  stream.write(StringToHex(buffer.data()));
}

// Accepts the text only if all of it decodes. An odd length, or fewer bytes than half the
// characters, shows a bad digit, and the list is then emptied as on any other failure.
bool TRVMarkerList::LoadText(const QByteArray& s, TCustomRVData* rvData) {
  if (s.size() % 2 != 0) return Clear(), false;
  const QByteArray bytes = HexToString(s);
  if (bytes.size() * 2 != s.size()) return Clear(), false;
  return LoadBinary(bytes, rvData);
}

bool TRVMarkerList::LoadBinary(const QByteArray& s, TCustomRVData* rvData) {
  // A copy, since QBuffer needs a byte array that it may modify.
  QByteArray bytes = s;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return LoadFromStream(buffer, rvData, false);
}

// Picture markers are written as pictures, with no link to a list. Other markers write their text
// and a tab in a group that readers with list support skip, followed by the reference to the list
// override and level. Without the override tables the group is plain text and is all that is
// written.
void TRVMarkerItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int, int,
                                TCustomRVRTFTables& rtfTables, const TRVIntegerList*,
                                TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
                                bool) {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const TRVListLevel* level = GetLevelInfo(style);
  if (!level) return;
  const TRVRTFOptions options = rvData->GetRTFOptions();
  switch (level->ListType) {
    case rvlstPicture:
      WriteRTFPicture(stream, style, level->Picture(), nullptr, options, 0, 0);
      return;
    case rvlstImageList:
    case rvlstImageListCounter:
      WriteRTFImageListPicture(stream, level->ImageList(),
                               level->ImageIndex + (level->ListType == rvlstImageListCounter ? Counter - 1 : 0),
                               options);
      return;
    default: break;
  }
  const bool withLists = listOverrideOffsetsList1 && listOverrideOffsetsList2;
  const bool uc1 = (options & rvrtfDuplicateUnicode) != 0;
  stream.write(withLists ? "{\\listtext\\pard\\plain" : "{\\pard\\plain");
  const TRVMarkerFont* own = level->FontIfAny();
  const TRVMarkerFont font = own ? *own : TRVMarkerFont();
  WriteRTFMarkerFont(stream, rtfTables, font,
                     style->TextStyles().Count() > 0 ? style->TextStyles().Items(0)->Charset : DEFAULT_CHARSET);
  stream.write(" ");
  const QString text = level->ListType == rvlstUnicodeBullet ? level->FormatStringW : DisplayString;
  stream.write(EscapeRTFTextW(text, RTFCodePage(style), false, false, uc1, uc1));
  stream.write("\\tab}");
  if (!withLists || ListNo < 0 || ListNo >= listOverrideOffsetsList1->Count()) return;
  // A marker that restarts numbering takes the next override of its list; the markers after it continue
  // in that override.
  int& current = (*listOverrideOffsetsList1)[ListNo];
  // The entry names the override now in use for the list: a restart takes it from 4 to 5, and
  // later markers of the list write 5 until the next restart. Document order matters here, as does
  // an entry for each step, which FillRTFTables has counted.
  if (Reset && Level >= 0 && level->HasNumbering() && level->ListType != rvlstImageListCounter) ++current;
  stream.write("\\ls" + QByteArray::number(current) + "\\ilvl" + QByteArray::number(std::max(Level, 0)) + " ");
}

}  // namespace tavrino::rv
