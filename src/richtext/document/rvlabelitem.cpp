/*
 * Implements inline text items that are measured and drawn as one box, and numbered items built on
 * them whose text comes from a counter. A label caches its screen size: setters mark it stale, and
 * the next size query or paint measures it again, while formatting for other resolutions measures
 * separately and leaves the cache alone. The numbered items are kept in a list in document order;
 * recalculating that list sets each counter from earlier items of the same name and writes the
 * resulting text into the label. Both kinds save themselves as a fixed sequence of RVF lines that
 * the reader takes back by line number, so writer and reader must change together. They are also
 * exported to RTF, DOCX and HTML.
 */
#include "richtext/document/rvlabelitem.h"

#include <QBuffer>
#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvclasses.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Used both to write and to recognise the property, so changing it would make the setting
// unreadable in documents already saved.
constexpr QByteArrayView kRemoveInternalLeading = "removeinternalleading";

// Only these three states reach the text colouring; the current-item and custom PPI states are
// examined by PaintLabel itself.
TRVTextDrawStates LabelDrawStates(TRVItemDrawStates state) {
  TRVTextDrawStates s;
  if (state & rvidsSelected) s.Include(rvtsSelected);
  if (state & rvidsControlFocused) s.Include(rvtsControlFocused);
  if (state & rvidsHover) s.Include(rvtsHover);
  return s;
}

// Per-character advances of text spread over width as text runs are: whole pixels to every character, then
// single pixels at evenly spaced characters.
std::vector<int> SpreadAdvances(std::vector<int> advances, int difference) {
  const int n = static_cast<int>(advances.size());
  if (n == 0 || difference == 0) return advances;
  // With 5 characters and a difference of 7, each one gets 1 pixel and 2 remain, which go to
  // characters 0 and 2. A negative difference works the same way, because division and remainder
  // both keep its sign.
  if (std::abs(difference) >= n) {
    for (int& a : advances) a += difference / n;
    difference %= n;
  }
  const int sign = difference < 0 ? -1 : 1;
  const int rest = std::abs(difference);
  // Here rest is less than n, so the indexes k * n / rest are all different and stay inside the
  // vector.
  for (int k = 0; k < rest; ++k) advances[size_t(k * n / rest)] += sign;
  return advances;
}

// The word's letter case selects the case of the letters or numerals in the field. Null means that
// no switch is needed, and both exporters then leave it out.
const char* SeqTypeSwitchWord(TRVSeqType type) {
  switch (type) {
    case rvseqLowerAlpha:
      return "alphabetic";
    case rvseqUpperAlpha:
      return "ALPHABETIC";
    case rvseqLowerRoman:
      return "roman";
    case rvseqUpperRoman:
      return "ROMAN";
    default:
      return nullptr;
  }
}

}  // namespace

// ---- label

TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* rvData) : TRVRectItemInfo(rvData) {
  StyleNo = rvsLabel;
  FParentRVData = rvData;
  FCanUseCustomPPI = rvData && (rvData->GetFlags() & rvflCanUseCustomPPI);
}

// Fields are set directly, without Changed, because a new item has FUpdated false and is measured
// on first use anyway.
TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* rvData, int textStyleNo, const QString& text)
    : TRVLabelItemInfo(rvData) {
  VAlign = rvvaBaseline;
  FTextStyleNo = textStyleNo;
  FText = text;
}

void TRVLabelItemInfo::SetText(const QString& value) {
  FText = value;
  Changed();
}

void TRVLabelItemInfo::SetTextStyleNo(int value) {
  FTextStyleNo = value;
  Changed();
}

void TRVLabelItemInfo::SetMinWidth(TRVStyleLength value) {
  // An equal value returns early and so keeps the cached size.
  if (value == FMinWidth) return;
  FMinWidth = value;
  Changed();
}

TRVStyle* TRVLabelItemInfo::RVStyle() const { return FParentRVData ? FParentRVData->GetRVStyle() : nullptr; }

// Without a style the output arguments are left untouched, so callers must initialise them or
// check for a style first. The results are in the pixels of the canvas used, after any high
// precision scaling is removed.
void TRVLabelItemInfo::Measure(int& width, int& height, TCanvas* canvas, const QString& text, TCustomRVData* rvData,
                               bool applyMinWidth, bool canUseCustomPPI, int& descend, int& yOffs) const {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style) return;
  const int styleNo = rvData->GetActualTextStyle(const_cast<TRVLabelItemInfo*>(this));
  TRVGraphicInterface& gi = style->GraphicInterface();
  // Measured where the document's text is, so that a label lines up with text at every zoom.
  TCanvas* const formatCanvas = rvData->GetHighPrecisionCanvas();
  const bool precise = formatCanvas != nullptr;
  // The high precision canvas replaces even a canvas the caller passed in.
  if (precise) canvas = formatCanvas;
  std::unique_ptr<TCanvas> screen;
  if (!canvas) {
    screen = gi.CreateScreenCanvas();
    canvas = screen.get();
  }
  // Gives a screen canvas created here back to the graphic interface on every way out, exceptions
  // included. It is declared after the pointer it refers to, so it is destroyed first and finds
  // the pointer still valid.
  struct Release {
    TRVGraphicInterface& gi;
    std::unique_ptr<TCanvas>& canvas;
    ~Release() {
      if (canvas) gi.DestroyScreenCanvas(std::move(canvas));
    }
  } release{gi, screen};
  style->ApplyStyle(*canvas, styleNo, rvbdUnspecified, canUseCustomPPI, canUseCustomPPI, nullptr, false, precise);
  TTextMetric tm;
  gi.GetTextMetrics(*canvas, tm);
  descend = ScaleDownFromPrecision(tm.tmDescent, precise);
  // The box loses the internal leading and the text is drawn higher by the same amount. With a
  // height of 20 and a leading of 4, the height becomes 16 and yOffs becomes -4; the descent does
  // not change.
  if (RemoveInternalLeading) {
    height = ScaleDownFromPrecision(tm.tmHeight - tm.tmInternalLeading, precise);
    yOffs = ScaleDownFromPrecision(-tm.tmInternalLeading, precise);
  } else {
    height = ScaleDownFromPrecision(tm.tmHeight, precise);
    yOffs = 0;
  }
  QSize size;
  gi.GetTextExtentPoint32_W(*canvas, text, size);
  width = ScaleDownFromPrecision(size.width(), precise);
  // This converts the minimum to screen pixels. Callers measuring for another device pass
  // applyMinWidth as false and apply the minimum in device pixels themselves.
  if (applyMinWidth) width = std::max(width, style->GetAsPixels(FMinWidth));
}

// Const, yet it fills the mutable size fields. Without a style it returns with FUpdated still
// false, so a later call tries again once a style is available.
void TRVLabelItemInfo::UpdateMe() const {
  if (FUpdated || !RVStyle()) return;
  Measure(Width, Height, nullptr, FText, FParentRVData, true, FCanUseCustomPPI, Descend, YOffs);
  FUpdated = true;
}

int TRVLabelItemInfo::GetHeight(const TRVStyle*) const {
  UpdateMe();
  return Height;
}

int TRVLabelItemInfo::GetWidth(const TRVStyle*) const {
  UpdateMe();
  return Width;
}

int TRVLabelItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* rvData) const {
  UpdateMe();
  int w = Width;
  // The cached width is in screen pixels: 48 pixels at 96 ppi become 300 at 600 ppi. The minimum
  // is then converted to device pixels on its own and compared, as the scaled width carries the
  // rounding of the screen value.
  if (sad) w = RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen);
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : RVStyle();
  if (style) w = std::max(w, style->GetAsDevicePixelsX(FMinWidth, sad));
  return w;
}

bool TRVLabelItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpDrawingChangesFont:
    case rvbpCanSaveUnicode:
    case rvbpAlwaysInText:
      return true;
    case rvbpSwitchToAssStyleNo:
      // A protected label keeps its own text style when a style is applied to the text around it.
      return !ProtectTextStyleNo;
    default:
      return TRVRectItemInfo::GetBoolValue(prop);
  }
}

bool TRVLabelItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  // A missing style or a negative style number counts as not being a link, so the cases below can
  // use this result before touching rvStyle.
  const auto jump = [&] {
    const int s = GetActualTextStyleNo(rvStyle);
    return rvStyle && s >= 0 && rvStyle->TextStyles().GetItem(s)->Jump;
  };
  switch (prop) {
    case rvbpDisplayActiveState:
      return rvStyle && rvStyle->FieldHighlightType == rvfhCurrent;
    case rvbpPrintToBMP:
      return false;
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus:
      return jump();
    case rvbpHotColdJump:
      // The order matters: jump is false for a null rvStyle, which keeps the second call from
      // dereferencing it.
      return jump() && rvStyle->StyleHoverSensitive(GetActualTextStyleNo(rvStyle));
    case rvbpActualPrintSize:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValueEx(prop, rvStyle);
  }
}

void TRVLabelItemInfo::Inserted(TCustomRVData* rvData, int itemNo) {
  // A null rvData keeps the parent and the PPI flag the label already had.
  if (rvData) {
    FParentRVData = rvData;
    FCanUseCustomPPI = (rvData->GetFlags() & rvflCanUseCustomPPI) != 0;
  }
  TRVRectItemInfo::Inserted(rvData, itemNo);
}

void TRVLabelItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                        TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift, int& desc,
                                        bool noCaching, bool reformatting, bool useFormatCanvas) {
  TRVRectItemInfo::OnDocWidthChange(docWidth, dli, printing, canvas, rvData, sad, hShift, desc, noCaching,
                                    reformatting, useFormatCanvas);
  const bool otherResolution =
      sad && (sad->ppixScreen != sad->ppixDevice || sad->ppiyScreen != sad->ppiyDevice);
  // The cached size holds only for the screen, so this branch measures into local variables and
  // leaves the cache as it was. The text comes from GetMeasuredText, which derived items can
  // override.
  if (useFormatCanvas || otherResolution) {
    int w = 0, h = 0, d = 0, y = 0;
    const bool custom = rvData && (rvData->GetFlags() & rvflCanUseCustomPPI);
    Measure(w, h, &canvas, GetMeasuredText(rvData), rvData, false, custom, d, y);
    if (FMinWidth > 0 && rvData && rvData->GetRVStyle())
      w = std::max(w, rvData->GetRVStyle()->GetAsDevicePixelsX(FMinWidth, sad));
    dli.SetSize(w, h);
    desc = d;
    return;
  }
  // On the screen itself the cached size is enough, and it already includes the minimum width.
  UpdateMe();
  dli.SetSize(Width, Height);
  desc = Descend;
}

// Expects rect to have been sized during formatting. When its width differs from the text's width
// on this canvas, the characters are spread to fill it, so the label takes exactly the room the
// line gave it.
void TRVLabelItemInfo::PaintLabel(const QRect& rect, TCanvas& canvas, TCustomRVData* rvData, const QString& text,
                                  TRVColorMode colorMode, TRVItemDrawStates state) const {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : RVStyle();
  if (!style) return;
  const int styleNo = rvData ? rvData->GetActualTextStyle(const_cast<TRVLabelItemInfo*>(this)) : FTextStyleNo;
  const bool custom = (state & rvidsCanUseCustomPPI) != 0;
  style->ApplyStyle(canvas, styleNo, rvbdUnspecified, custom, custom, nullptr, false, false);
  // lifetime: a drawing handler: freeing the style or control while it draws is the caller's error by Qt's convention
  style->ApplyStyleColor(canvas, styleNo, LabelDrawStates(state), false, colorMode);
  const bool selected = (state & rvidsSelected) != 0;
  // Set after ApplyStyleColor so that the field highlight replaces the style's background. A
  // selected label is excluded and keeps its selection colours.
  if (!selected && (style->FieldHighlightType == rvfhAlways ||
                    (style->FieldHighlightType == rvfhCurrent && (state & rvidsCurrent) &&
                     (state & rvidsControlFocused)))) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = style->FieldHighlightColor;
  }
  if (canvas.Brush.Style != bsClear) canvas.FillRect(rect);
  const TFontInfo* textStyle = style->TextStyles().GetItem(styleNo);
  const bool hidden = Hidden || textStyle->IsHidden();
  // Hidden text gets its own line along the bottom of the rectangle below, so the font's underline
  // is turned off first.
  if (hidden) canvas.Font.Style &= ~fsUnderline;
  TRVGraphicInterface& gi = style->GraphicInterface();
  QSize size;
  gi.GetTextExtentPoint32_W(canvas, text, size);
  // Plain drawing is used where spreading would be wrong or pointless: a minimum width leaves room
  // to align in, equal widths need no change, text with an explicit direction is left to DrawText,
  // and empty text has no characters to move.
  if (FMinWidth > 0 || rect.width() == size.width() || textStyle->BiDiMode != rvbdUnspecified || text.isEmpty()) {
    QRect r = rect;
    gi.DrawText(canvas, text, r, Alignment);
  } else {
    std::vector<int> cumulative(size_t(text.size()), 0);
    QSize fit;
    gi.GetTextExtentExPoint_W(canvas, text, 0x7FFFFFFF, nullptr, cumulative.data(), fit);
    std::vector<int> advances(cumulative.size());
    // Turns running totals into single advances: 7, 12, 20 become 7, 5, 8. For a rectangle 22 wide
    // the 2 missing pixels go to the first two characters, giving 8, 6, 8.
    for (size_t i = 0; i < cumulative.size(); ++i) advances[i] = cumulative[i] - (i ? cumulative[i - 1] : 0);
    advances = SpreadAdvances(std::move(advances), rect.width() - size.width());
    // ExtTextOut_W places text relative to the current alignment, and the point passed below is
    // the top left corner.
    gi.SetTextAlign(canvas, TA_LEFT | TA_TOP);
    gi.ExtTextOut_W(canvas, rect.left(), rect.top(), 0, nullptr, text, advances.data());
  }
  if (hidden) DrawHiddenTextLine(canvas, canvas.Font.Color, rect.left(), rect.left() + rect.width(),
                                 rect.top() + rect.height(), gi);
  // Leaves no background brush behind for whatever is drawn next on this canvas.
  canvas.Brush.Style = bsClear;
}

void TRVLabelItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo&,
                             TCustomRVData* rvData) {
  UpdateMe();
  PaintLabel(QRect(x, y + YOffs, Width, Height), canvas, rvData, FText, rvcmColor, state);
}

// The width and height come from dli, where OnDocWidthChange stored them in device pixels, while
// YOffs is cached for the screen and has to be scaled vertically here.
void TRVLabelItemInfo::Print(TCanvas& canvas, int x, int y, int, bool, bool, const TRVScreenAndDevice* sad,
                             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart*, TRVColorMode colorMode,
                             TCustomRVData* rvData) {
  UpdateMe();
  const int yOffs = sad ? RV_MulDiv(YOffs, sad->ppiyDevice, sad->ppiyScreen) : YOffs;
  // No selection, focus or current state is passed on, so of the field highlights only rvfhAlways
  // can appear in print.
  const TRVItemDrawStates state =
      rvData && (rvData->GetFlags() & rvflCanUseCustomPPI) ? TRVItemDrawStates(rvidsCanUseCustomPPI) : 0;
  PaintLabel(QRect(x, y + yOffs, dli.Width, dli.Height), canvas, rvData, GetPrintedText(rvData, &dli), colorMode, state);
}

void TRVLabelItemInfo::Assign(const TCustomRVItemInfo& source) {
  // The parent data and its PPI flag are not copied, since they depend on where this item lives. A
  // source that is not a label still goes through the base class.
  if (const auto* label = dynamic_cast<const TRVLabelItemInfo*>(&source)) {
    FTextStyleNo = label->FTextStyleNo;
    FText = label->FText;
    ProtectTextStyleNo = label->ProtectTextStyleNo;
    FMinWidth = label->FMinWidth;
    Alignment = label->Alignment;
    Cursor = label->Cursor;
    Changed();
  }
  TRVRectItemInfo::Assign(source);
}

void TRVLabelItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVRectItemInfo::MarkStylesInUse(data);
  TRVIntegerList& used = data.UsedTextStyles();
  // Sets a flag for the style number; numbers outside the list are ignored.
  if (FTextStyleNo >= 0 && FTextStyleNo < used.Count()) used[FTextStyleNo] = 1;
}

void TRVLabelItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TRVRectItemInfo::UpdateStyles(data);
  const TRVIntegerList& shifts = data.UsedTextStyles();
  if (FTextStyleNo >= 0 && FTextStyleNo < shifts.Count()) {
    // By now the list holds shifts, each one larger by 1 than the amount to subtract. Style 5 with
    // a shift of 3 becomes 5 - 3 + 1 = 3.
    FTextStyleNo = FTextStyleNo - shifts[FTextStyleNo] + 1;
    Changed();
  }
}

// Unlike most methods here, this one needs a non-null rvData when the label is not protected. A
// protected label keeps its style number but is still measured again.
void TRVLabelItemInfo::ApplyStyleConversion(TCustomRVData* rvData, int itemNo, int userData, int convType,
                                            bool recursive) {
  TRVRectItemInfo::ApplyStyleConversion(rvData, itemNo, userData, convType, recursive);
  if (!ProtectTextStyleNo) {
    int styleNo = rvData->GetActualStyleEx(FTextStyleNo, ParaNo);
    rvData->DoCurrentTextStyleConversion(styleNo, ParaNo, itemNo, userData, false);
    SetTextStyleNo(styleNo);
  }
  Changed();
}

void TRVLabelItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVRectItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  // Written directly rather than through SetMinWidth, so the measured size stays cached.
  if (rvStyle) FMinWidth = rvStyle->GetAsDifferentUnits(FMinWidth, newUnits);
}

void TRVLabelItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  TRVRectItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
  // In the undo list the label belongs to the document owning the list (the root), which outlives a cell
  // editor the label may have been deleted in.
  if (rvData) FParentRVData = rvData->GetAbsoluteRootData();
}

void TRVLabelItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  // The parent is set before the base class runs, replacing the root document that
  // MovingToUndoList stored.
  FParentRVData = rvData;
  TRVRectItemInfo::MovingFromUndoList(itemNo, rvData);
}

bool TRVLabelItemInfo::MouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y, int itemNo,
                                 TCustomRVData* rvData) {
  bool result = TRVRectItemInfo::MouseMove(shift, buttons, x, y, itemNo, rvData);
  if (Cursor != 0 && rvData) {
    rvData->SetCursor(Cursor);
    // Reports the move as handled, whatever the base class returned, once the label's own cursor
    // is set.
    result = true;
  }
  return result;
}

void TRVLabelItemInfo::Execute(TCustomRVData* rvData) {
  // JumpID counts within this document data; adding FFirstJumpNo turns it into the number DoJump
  // expects.
  if (rvData && GetBoolValueEx(rvbpJump, rvData->GetRVStyle())) rvData->DoJump(rvData->FFirstJumpNo + JumpID);
}

bool TRVLabelItemInfo::SetExtraCustomProperty(const QByteArray& name, const QString& value) {
  if (name == kRemoveInternalLeading) {
    // Any value except "0" turns the option on. It changes both height and offset, hence the new
    // measurement.
    RemoveInternalLeading = value != u"0";
    Changed();
    return true;
  }
  return TRVRectItemInfo::SetExtraCustomProperty(name, value);
}

// SaveRVF puts this count into the header, so it must equal the number of lines
// SaveRVFExtraProperties writes. The option is written only when on, and its absence leaves the
// default of off.
int TRVLabelItemInfo::GetRVFExtraPropertyCount() const {
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + (RemoveInternalLeading ? 1 : 0);
}

void TRVLabelItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVRectItemInfo::SaveRVFExtraProperties(stream);
  if (RemoveInternalLeading) WriteRVFExtraCustomProperty(stream, kRemoveInternalLeading.toByteArray(), "1");
}

// The order of these four lines is the index that ReadLabelLine switches on.
void TRVLabelItemInfo::WriteLabelLines(QIODevice& stream, TCustomRVData* rvData) const {
  const bool names = rvData && (rvData->GetRVFOptions() & rvfoUseStyleNames);
  WriteLineToStream(stream, FormatRVFStyleNo(rvData ? rvData->GetRVStyle() : nullptr, names, FTextStyleNo));
  WriteLineToStream(stream, IntToStrA(FMinWidth));
  WriteLineToStream(stream, IntToStrA(Alignment));
  WriteLineToStream(stream, ProtectTextStyleNo ? "protect" : "no-protect");
}

void TRVLabelItemInfo::ReadLabelLine(const QByteArray& s, TCustomRVData* rvData, int index, bool utf8Strings,
                                     bool& assStyleNameUsed) {
  switch (index) {
    case 0: {
      QByteArrayView p(s);
      int styleNo = 0;
      bool nameUsed = false;
      if (!ReadRVFStyleNo(rvData ? rvData->GetRVStyle() : nullptr, p, styleNo, nameUsed, utf8Strings))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(s)));
      // The flag is only ever raised, never cleared, so it keeps a true value set by an earlier
      // item.
      if (nameUsed) assStyleNameUsed = true;
      SetTextStyleNo(styleNo);
      break;
    }
    case 1:
      SetMinWidth(StrToIntA(s));
      break;
    case 2: {
      const int a = StrToIntA(s);
      // An ordinal the type does not have reads as the default rather than as no alignment at all.
      Alignment = a >= taLeftJustify && a <= taCenter ? TAlignment(a) : taLeftJustify;
      break;
    }
    default:
      // Any text other than "protect" reads as not protected.
      ProtectTextStyleNo = s == "protect";
      break;
  }
}

void TRVLabelItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray& name,
                               const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  // The 6 is the text, the four label lines and the name. Extra properties follow them, and
  // ReadRVFLine treats every line from number 6 on as one.
  WriteRVFHeader(stream, rvData, 6 + GetRVFExtraPropertyCount(), paraNo, 0, forceSameAsPrev);
  WriteLineToStream(stream, EncodeRVFString(FText));
  WriteLabelLines(stream, rvData);
  WriteLineToStream(stream, name);
  SaveRVFExtraProperties(stream);
}

bool TRVLabelItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int, int lineNo, int,
                                   QByteArray& name, TRVFReadMode&, TRVFReadState&, bool utf8Strings,
                                   bool& assStyleNameUsed) {
  if (lineNo == 0) {
    SetText(DecodeRVFString(s, utf8Strings));
  } else if (lineNo <= 4) {
    ReadLabelLine(s, rvData, lineNo - 1, utf8Strings, assStyleNameUsed);
  } else if (lineNo == 5) {
    name = s;
    FParentRVData = rvData;
  } else {
    ReadRVFExtraProperty(s, utf8Strings);
  }
  return true;
}

void TRVLabelItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int, int,
                               TCustomRVRTFTables&, const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*,
                               bool hiddenParent) {
  // The text is encoded in the code page of the style actually shown, which may differ from
  // FTextStyleNo.
  const TRVCodePage codePage = rvData ? rvData->GetStyleCodePage(rvData->GetActualTextStyle(this)) : 0;
  const bool duplicate = rvData && (rvData->GetRTFOptions() & rvrtfDuplicateUnicode);
  const bool hidden = hiddenParent || Hidden;
  QByteArray out = EscapeRTFTextW(FText, codePage, false, false, duplicate, true);
  // The keyword's space ends it: text starting with a letter or digit would otherwise extend the keyword.
  if (hidden) out = "{\\v " + out + '}';
  WriteTextToStream(stream, out);
}

void TRVLabelItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData*, int) const {
  WriteTextToStream(stream, "<w:t>" + EncodeOOXMLText(FText) + "</w:t>");
}

QString TRVLabelItemInfo::AsText(int, TCustomRVData*, const TRVRawByteString&, bool, bool, TRVCodePage) const {
  return FText;
}

void TRVLabelItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVSaveOptions saveOptions,
                                  bool useCSS) const {
  const bool floating = useCSS && (VAlign == rvvaLeft || VAlign == rvvaRight);
  QByteArray out;
  if (floating) out += QByteArray("<div style=\"float: ") + (VAlign == rvvaLeft ? "left" : "right") + ";\">";
  QString text = EscapeHTMLTextW(FText);
  // HTML collapses neighbouring spaces, so one ending this item and one starting the next would
  // show as one. The entity is added after escaping, as its ampersand would otherwise be escaped
  // too.
  if (rvData && text.endsWith(u' ') && rvData->NextItemFromSpace(itemNo))
    text = text.left(text.size() - 1) + QStringLiteral("&nbsp;");
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  out += UnicodeToHTMLTextRef(text, saveOptions, style ? style->DefCodePage : 0);
  if (floating) out += "</div>";
  WriteTextToStream(stream, out);
}

// ---- sequence

TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* rvData) : TRVLabelItemInfo(rvData) { StyleNo = rvsSequence; }

// StyleNo is set last because the label constructor has already set it to rvsLabel. The text stays
// empty until CalcDisplayString runs.
TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* rvData, const QString& seqName, TRVSeqType numberType,
                               int textStyleNo, int startFrom, bool reset)
    : TRVLabelItemInfo(rvData, textStyleNo, QString()) {
  StartFrom = startFrom;
  Reset = reset;
  SeqName = seqName.isEmpty() ? kDefaultSeqName : seqName;
  FNumberType = numberType;
  StyleNo = rvsSequence;
}

// Does not rebuild the text; CalcDisplayString has to run before the new type shows.
void TRVSeqItemInfo::SetNumberType(TRVSeqType value) { FNumberType = value; }

// Formats any counter without changing the item. Upper Roman with counter 4 and the format "Fig.
// %s" gives "Fig. IV". An unknown number type gives an empty string, even when there is a format.
QString TRVSeqItemInfo::GetDisplayString(const TRVSeqList*, int counter) const {
  QString text;
  switch (NumberType()) {
    case rvseqDecimal:
      text = QString::number(counter);
      break;
    case rvseqLowerAlpha:
      text = QString::fromLatin1(IntToLetters(counter)).toLower();
      break;
    case rvseqUpperAlpha:
      text = QString::fromLatin1(IntToLetters(counter));
      break;
    case rvseqLowerRoman:
      text = QString::fromLatin1(IntToRoman(counter)).toLower();
      break;
    case rvseqUpperRoman:
      text = QString::fromLatin1(IntToRoman(counter));
      break;
    default:
      return {};
  }
  if (FormatString.isEmpty()) return text;
  // The format comes from the document: a malformed one is shown as it is, never interpreted further.
  bool ok = false;
  const QString formatted = RVFormatStrings(FormatString, {text}, ok);
  return ok ? formatted : FormatString;
}

// Going through SetText also marks the size for measuring, since a new number may have a different
// width.
void TRVSeqItemInfo::CalcDisplayString(const TRVSeqList* list) { SetText(GetDisplayString(list, Counter)); }

// The cached index is only a hint: inserting or deleting shifts other items without updating
// theirs. It is therefore used only if the list still holds this item there, and otherwise a
// linear search replaces it. Returns -1 when the item or the list is absent.
int TRVSeqItemInfo::GetIndexInList(const TRVSeqList* list) {
  if (!list) return -1;
  if (FCachedIndexInList >= 0 && FCachedIndexInList < list->Count() && list->Items(FCachedIndexInList) == this)
    return FCachedIndexInList;
  FCachedIndexInList = list->IndexOf(this);
  return FCachedIndexInList;
}

// Counter and the cached index are not copied, as they belong to a place in a list. The text is
// copied by the label's Assign, so the copy shows the source's number until it is recalculated.
void TRVSeqItemInfo::Assign(const TCustomRVItemInfo& source) {
  if (const auto* seq = dynamic_cast<const TRVSeqItemInfo*>(&source)) {
    FNumberType = seq->FNumberType;
    StartFrom = seq->StartFrom;
    Reset = seq->Reset;
    SeqName = seq->SeqName;
    FormatString = seq->FormatString;
  }
  TRVLabelItemInfo::Assign(source);
}

void TRVSeqItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  TRVLabelItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
  // An item that is not in the list, or a document without one, is skipped, so nothing is deleted
  // twice.
  if (rvData && GetIndexInList(rvData->GetSeqList(false)) >= 0) rvData->DeleteSeqFromList(this, false);
}

void TRVSeqItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  TRVLabelItemInfo::MovingFromUndoList(itemNo, rvData);
  if (rvData) rvData->AddSeqInList(itemNo);
}

void TRVSeqItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray& name,
                             const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  // The 10 is four sequence lines, four label lines, the name and the format string. The displayed
  // text is not saved and has to be calculated after loading.
  WriteRVFHeader(stream, rvData, 10 + GetRVFExtraPropertyCount(), paraNo, 0, forceSameAsPrev);
  WriteLineToStream(stream, EncodeRVFString(SeqName));
  WriteLineToStream(stream, IntToStrA(FNumberType));
  WriteLineToStream(stream, Reset ? "1" : "0");
  WriteLineToStream(stream, IntToStrA(StartFrom));
  WriteLabelLines(stream, rvData);
  WriteLineToStream(stream, name);
  WriteLineToStream(stream, EncodeRVFString(FormatString));
  SaveRVFExtraProperties(stream);
}

bool TRVSeqItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int, int lineNo, int, QByteArray& name,
                                 TRVFReadMode&, TRVFReadState&, bool utf8Strings, bool& assStyleNameUsed) {
  switch (lineNo) {
    case 0:
      SeqName = DecodeRVFString(s, utf8Strings);
      break;
    case 1: {
      const int type = StrToIntA(s);
      // A number outside the known types reads as decimal.
      FNumberType = type >= rvseqDecimal && type <= rvseqUpperRoman ? TRVSeqType(type) : rvseqDecimal;
      break;
    }
    case 2:
      Reset = s != "0";
      break;
    case 3:
      StartFrom = StrToIntA(s);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      ReadLabelLine(s, rvData, lineNo - 4, utf8Strings, assStyleNameUsed);
      break;
    case 8:
      name = s;
      FParentRVData = rvData;
      break;
    case 9:
      FormatString = DecodeRVFString(s, utf8Strings);
      break;
    default:
      ReadRVFExtraProperty(s, utf8Strings);
      break;
  }
  return true;
}

void TRVSeqItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int, int, TCustomRVRTFTables&,
                             const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*, bool hiddenParent) {
  const TRVCodePage codePage = rvData ? rvData->GetDefaultCodePage() : 0;
  // The doubled backslashes reach the stream as an escaped pair, which RTF reads as the single
  // backslash that starts a field switch. The current text is written as the field's result.
  QByteArray out = "{\\field{\\*\\fldinst {SEQ " + EscapeRTFTextW(SeqName, codePage, false, false, true, true);
  if (const char* word = SeqTypeSwitchWord(FNumberType)) out += QByteArray(" \\\\* ") + word;
  if (Reset) out += " \\\\r " + QByteArray::number(StartFrom);
  out += " \\\\* MERGEFORMAT }}{\\fldrslt {" + EscapeRTFTextW(Text(), codePage, false, false, true, true) + "}}}";
  // No space is needed after this keyword, because the brace that follows already ends it.
  if (hiddenParent || Hidden) out = "{\\v" + out + '}';
  WriteTextToStream(stream, out);
}

// Opens an element that SaveOOXMLAfterRun closes, so the two must be called as a pair around the
// run. Switches take a single backslash here, as XML does not escape it.
void TRVSeqItemInfo::SaveOOXMLBeforeRun(QIODevice& stream) const {
  QByteArray instr = " SEQ " + EncodeOOXMLAttr(SeqName);
  if (const char* word = SeqTypeSwitchWord(FNumberType)) instr += QByteArray(" \\* ") + word;
  if (Reset) instr += " \\r " + QByteArray::number(StartFrom);
  instr += " \\* MERGEFORMAT ";
  WriteTextToStream(stream, "<w:fldSimple w:instr=\"" + instr + "\">");
}

void TRVSeqItemInfo::SaveOOXMLAfterRun(QIODevice& stream) const { WriteTextToStream(stream, "</w:fldSimple>"); }

// ---- sequence list

int TRVSeqList::IndexOf(const TRVSeqItemInfo* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Removes only the pointer and leaves the item alive. An index out of range throws.
void TRVSeqList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(index);
  FItems.erase(FItems.begin() + index);
}

int TRVSeqList::InsertAfter(TRVSeqItemInfo* insertMe, TRVSeqItemInfo* afterMe) {
  int index = 0;
  if (afterMe) {
    const int after = afterMe->GetIndexInList(this);
    // When afterMe is not in this list, the new item goes to the end.
    index = after < 0 ? Count() : after + 1;
  }
  FItems.insert(FItems.begin() + index, insertMe);
  insertMe->FCachedIndexInList = index;
  return index;
}

void TRVSeqList::RecalcCounters(int startFrom, const TRVStyle*) {
  if (startFrom < 0 || startFrom >= Count()) return;
  // Names are compared without regard to case, so "Fig" and "fig" share one numbering.
  const QString name = Items(startFrom)->SeqName.toLower();
  for (int i = startFrom; i < Count(); ++i) {
    TRVSeqItemInfo* item = Items(i);
    if (item->SeqName.toLower() != name) continue;
    if (item->Reset) {
      item->Counter = item->StartFrom;
    } else {
      // Stays 1 when no earlier item has this name. StartFrom has no effect without Reset.
      item->Counter = 1;
      // The nearest earlier item of the same name may lie before startFrom, so counters there must
      // already be right. Numbering from the first of five items named a, b, a, a, a, where the
      // fourth resets to 5, gives the items named a the counters 1, 2, 5, 6.
      for (int j = i - 1; j >= 0; --j)
        if (Items(j)->SeqName.toLower() == name) {
          // The largest number stays: a count from a document does not wrap round.
          item->Counter = Items(j)->Counter < INT32_MAX ? Items(j)->Counter + 1 : INT32_MAX;
          break;
        }
    }
    item->CalcDisplayString(this);
  }
}

// The pointers are borrowed from the sequence list, not owned. An item of the right style but
// without a note document is left out, and a document without a list gives an empty result.
std::vector<TRVSeqItemInfo*> NotesOfKind(TCustomRVData& data, int styleNo) {
  std::vector<TRVSeqItemInfo*> notes;
  if (const TRVSeqList* list = data.GetSeqList(false))
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->StyleNo == styleNo && list->Items(i)->GetNoteDocument()) notes.push_back(list->Items(i));
  return notes;
}

// Keeps the counters and only rebuilds the texts, which is enough when number types or formats
// change but the order does not.
void TRVSeqList::RecalcDisplayStrings(const TRVStyle*) {
  for (TRVSeqItemInfo* item : FItems) item->CalcDisplayString(this);
}

}  // namespace tavrino::rv
