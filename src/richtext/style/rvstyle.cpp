/*
 * Holds the text, paragraph, list and template styles of a document, draws with them, converts
 * their lengths, and stores them as ini, registry or CSS data. The drawing methods offer the work
 * to an event handler first, which can clear doDefault to replace part or all of the standard
 * drawing. Lengths are kept in the unit named by Units, so the conversion methods stand between
 * stored values and pixels, twips or points. A style may take its templates from a main style; the
 * two sides hold plain pointers to each other, which SetMainRVStyle and the destructor keep in
 * step.
 */
#include "richtext/style/rvstyle.h"

#include <QBuffer>
#include <QFile>
#include <cmath>

#include "platform/base/safefile.h"
#include "platform/system/registry.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. The value has to fit an int.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }


// The stored scalar keys, in writing order, with their defaults.
template <class F>
void ForEachKey(TRVStyle& s, F&& f) {
  // SaveToINI and LoadFromINI each run their own f over this list, so a key added here is written
  // and read under the same name and default.
  auto color = [&](const char* key, TColor& v, TColor def) { f(key, v, def); };
  // f takes an int by reference, so the enum travels through a local copy and is stored back
  // afterwards. On loading, that store is what sets Units; on saving, it puts the same value back.
  int units = s.Units;
  f("Units", units, 0);
  s.Units = static_cast<TRVStyleUnits>(units);
  color("Color", s.Color, clWindow);
  color("HoverColor", s.HoverColor, clNone);
  color("CurItemColor", s.CurrentItemColor, clNone);
  color("SelColor", s.SelColor, clHighlight);
  color("SelTextColor", s.SelTextColor, clHighlightText);
  color("ISelColor", s.InactiveSelColor, clHighlight);
  color("ISelTextColor", s.InactiveSelTextColor, clHighlightText);
  color("CheckpointColor", s.CheckpointColor, 0x00008000);
  color("CheckpointEvColor", s.CheckpointEvColor, 0x0000FF00);
  color("PageBreakColor", s.PageBreakColor, clBtnShadow);
  color("SoftPageBreakColor", s.SoftPageBreakColor, clBtnFace);
  color("LiveSpellingColor", s.LiveSpellingColor, 0x000000FF);
  color("FloatLineColor", s.FloatingLineColor, 0x00BDA28A);
  color("SpecCharColor", s.SpecialCharactersColor, clNone);
}

}  // namespace

// A new object already has two paragraph styles and six text styles, so index 0 exists in both
// lists before anything is loaded.
TRVStyle::TRVStyle() {
  CreateGraphicInterface();
  ResetParaStyles();
  ResetTextStyles();
}

// Undoes the main-style link in both directions and withdraws from the image lists, whose
// callbacks capture this and must not run once the object is gone.
TRVStyle::~TRVStyle() {
  SetMainRVStyle(nullptr);
  // The pointer is cleared directly, because calling SetMainRVStyle on a dependent would erase
  // from FDependentStyles while this loop walks it.
  for (TRVStyle* s : FDependentStyles) s->FMainRVStyle = nullptr;
  for (TCustomImageList* imageList : FImageLists) imageList->RemoveFreeNotification(this);
  NotifyFree();
}

// Null and an image list already watched are ignored, so repeated calls leave a single entry and a
// single callback per list.
void TRVStyle::WatchImageList(TCustomImageList* imageList) {
  if (!imageList || std::find(FImageLists.begin(), FImageLists.end(), imageList) != FImageLists.end()) return;
  FImageLists.push_back(imageList);
  // If the image list is destroyed first, the callback takes it out of FImageLists, so the
  // destructor does not call into a dead object, and then removes the references list styles hold
  // to it.
  imageList->FreeNotification(this, [this, imageList] {
    std::erase(FImageLists, imageList);
    FListStyles.RemoveImageListReferences(imageList);
  });
}

// Keeps FMainRVStyle and the main's FDependentStyles in agreement: the old main forgets this style
// before the new one records it. Passing the style itself counts as having no main. An unchanged
// value returns early, which prevents a second entry in the list.
void TRVStyle::SetMainRVStyle(TRVStyle* value) {
  if (value == this) value = nullptr;
  if (value == FMainRVStyle) return;
  if (FMainRVStyle) std::erase(FMainRVStyle->FDependentStyles, this);
  FMainRVStyle = value;
  if (value) value->FDependentStyles.push_back(this);
}

// Looks templates up by id in the collection that StyleTemplates() finds, which may belong to a
// main style. A text style is updated against two templates: its own and the one named by
// ParaStyleTemplateId.
void TRVStyle::UpdateModifiedProperties() {
  TRVStyleTemplateCollection& templates = StyleTemplates();
  for (int i = 0; i < FParaStyles.Count(); ++i) {
    TParaInfo* p = FParaStyles.Items(i);
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates.FindItemById(p->StyleTemplateId), *p);
  }
  for (int i = 0; i < FTextStyles.Count(); ++i) {
    TFontInfo* f = FTextStyles.Items(i);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(f->StyleTemplateId), *f,
                                                        templates.FindItemById(f->ParaStyleTemplateId));
  }
}

TRVStyleTemplateCollection& TRVStyle::StyleTemplates() {
  // A chain of main style sheets ends at one without a main; a cycle is cut where it closes.
  TRVStyle* s = this;
  // At most 64 links are followed, so the loop ends for a cycle too. With two styles that name
  // each other, 64 steps lead back to the starting one.
  for (int guard = 0; s->FMainRVStyle && guard < 64; ++guard) s = s->FMainRVStyle;
  return s->FStyleTemplates;
}

void TRVStyle::SetStyleTemplates(const TRVStyleTemplateCollection& value) {
  // With a main style set, StyleTemplates() reads the main's collection, so templates assigned
  // here would have no effect on lookups; hence the error.
  if (FMainRVStyle) RaiseRVError(TRVError::StyleTemplateWithMainRVStyle);
  FStyleTemplates.AssignStyleTemplates(value, true);
}

// Replaces the whole list, so a style number kept from before now refers to one of these six.
// Index 0 gets only a name, 1 to 3 a font style and a colour, and 4 and 5 are links. The links
// copy JumpCursor as it is at this moment and do not follow later changes to it.
void TRVStyle::ResetTextStyles() {
  FTextStyles.Clear();
  for (int i = 0; i < 6; ++i) FTextStyles.Add();
  FTextStyles.Items(0)->StyleName = QStringLiteral("Normal text");
  TFontInfo* f = FTextStyles.Items(1);
  f->StyleName = QStringLiteral("Heading");
  f->Style = fsBold;
  f->Color = 0x00FF0000;
  f = FTextStyles.Items(2);
  f->StyleName = QStringLiteral("Subheading");
  f->Style = fsBold;
  f->Color = 0x00800000;
  f = FTextStyles.Items(3);
  f->StyleName = QStringLiteral("Keywords");
  f->Style = fsItalic;
  f->Color = 0x00000080;
  for (int i : {4, 5}) {
    f = FTextStyles.Items(i);
    f->StyleName = i == 4 ? QStringLiteral("Jump 1") : QStringLiteral("Jump 2");
    f->Style = fsUnderline;
    f->Color = 0x00008000;
    f->Jump = true;
    f->JumpCursor = JumpCursor;
  }
}

// Leaves two styles: index 0 with the defaults of a new item and index 1 centred.
void TRVStyle::ResetParaStyles() {
  FParaStyles.Clear();
  FParaStyles.Add();
  TParaInfo* p = FParaStyles.Add();
  p->StyleName = QStringLiteral("Centered");
  p->Alignment = rvaCenter;
}

int TRVStyle::AddTextStyle() {
  FTextStyles.Add();
  return FTextStyles.Count() - 1;
}

void TRVStyle::DeleteTextStyle(int index) { FTextStyles.Delete(index); }

int TRVStyle::FindTextStyle(const TFontInfo& textStyle) {
  return FTextStyles.FindSuchStyleEx(0, textStyle, AllTextStyleProperties);
}

int TRVStyle::FindParaStyle(const TParaInfo& paraStyle) {
  return FParaStyles.FindSuchStyleEx(0, paraStyle, AllParagraphProperties);
}

// A style's own hover colour wins, and clNone there means the common HoverColor. The result is
// clNone only when both are unset.
TColor TRVStyle::GetHoverColor(int styleNo) const {
  TColor c = FTextStyles.GetItem(styleNo)->HoverColor;
  return c == clNone ? HoverColor : c;
}

// Tells whether hovering changes the look of the style. The hover background is compared with the
// normal background, not with clNone, since an equal colour would show no change. The handler runs
// last and can override the answer either way.
bool TRVStyle::StyleHoverSensitive(int styleNo) const {
  const TFontInfo* s = FTextStyles.GetItem(styleNo);
  bool sensitive = GetHoverColor(styleNo) != clNone || s->HoverBackColor != s->BackColor ||
                   s->HoverUnderlineColor != clNone || !s->HoverEffects.Empty();
  if (OnStyleHoverSensitive) OnStyleHoverSensitive(const_cast<TRVStyle*>(this), styleNo, sensitive);
  return sensitive;
}

// Finds the next stop to the right of x: first the paragraph's own tabs, with the indent acting as
// an extra stop that has no leader, then multiples of DefTabWidth. The search takes the first
// match, so Tabs has to be in ascending order. Both x and position include sad.LeftMargin, while
// the steps between work relative to it.
void TRVStyle::GetNextTab(int paraNo, int x, const TRVScreenAndDevice& sad, int& position, QString& leader,
                          TRVTabAlign& align, TRVBiDiMode defBiDiMode, int leftIndent, int rightIndent) const {
  const TParaInfo* para = FParaStyles.Items(paraNo);
  TRVBiDiMode mode = defBiDiMode;
  if (mode == rvbdUnspecified) mode = para->BiDiMode;
  x -= sad.LeftMargin;
  int indent = leftIndent;
  if (mode == rvbdRightToLeft) {
    // Right-to-left text is measured from the right indent, so x is shifted here and the shift is
    // taken back from position at the end. With leftIndent 10 and rightIndent 30, x grows by 20
    // and the result drops by 20.
    x += rightIndent - leftIndent;
    indent = rightIndent;
  }
  leader.clear();
  align = rvtaLeft;
  int result = 0;
  bool found = false;
  for (int i = 0; i < para->Tabs.Count() && !found; ++i) {
    const TRVTabInfo& tab = *para->Tabs.Items(i);
    const int p = GetAsDevicePixelsX(tab.Position(), &sad);
    // With x 5, indent 20 and a tab at 50, the indent comes first and gives 20 without a leader.
    // With the tab at 20 this test fails and the next branch returns the same place, but with the
    // tab's leader and alignment.
    if (x < indent && indent < p) {
      result = indent;
      found = true;
    } else if (x < p) {
      result = p;
      leader = tab.Leader;
      align = tab.Align;
      found = true;
    }
  }
  if (!found) {
    const int tabs = para->Tabs.Count();
    // Reached when no tab lies beyond x. An indent still ahead of x, and past the last tab, is
    // then the next stop.
    if (x < indent &&
        (tabs == 0 || GetAsDevicePixelsX(para->Tabs.Items(tabs - 1)->Position(), &sad) < indent)) {
      result = indent;
    } else {
      // With a width of 48, x 50 gives 96, and x 48 also gives 96 rather than staying put, so a
      // tab always moves forward. The minimum of 1 prevents a division by zero when the width
      // scales to nothing.
      const int d = std::max(GetAsDevicePixelsX(DefTabWidth, &sad), 1);
      result = d * ((x + d) / d);
    }
  }
  position = result + sad.LeftMargin;
  if (mode == rvbdRightToLeft) position += leftIndent - rightIndent;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing helpers

TBitmap& TRVStyle::InvalidPicture() {
  // Built on first use. SetInvalidPicture(nullptr) drops the bitmap, so the next call here brings
  // the standard picture back. A returned reference is valid only until the picture is replaced or
  // reset.
  if (!FInvalidPicture) FInvalidPicture = std::make_unique<TBitmap>(RVBadPictureImage());
  return *FInvalidPicture;
}

void TRVStyle::SetInvalidPicture(const TBitmap* picture) {
  if (!picture) {
    // The image is taken into a bitmap owned by this object, so the caller keeps its own. Passing
    // the bitmap already held changes nothing.
    FInvalidPicture.reset();
  } else if (picture != FInvalidPicture.get()) {
    FInvalidPicture = std::make_unique<TBitmap>(picture->Image);
  }
}

// Does nothing when an interface exists, so both the constructor and GraphicInterface() may call
// it.
void TRVStyle::CreateGraphicInterface() {
  if (!FGraphicInterface) FGraphicInterface = std::make_unique<TRVWinGraphicInterface>();
}

TRVGraphicInterface& TRVStyle::GraphicInterface() {
  CreateGraphicInterface();
  return *FGraphicInterface;
}

// OnAfterApplyStyle is raised only after the standard work, not when OnApplyStyle has cleared
// doDefault.
void TRVStyle::ApplyStyle(TCanvas& canvas, int styleNo, TRVBiDiMode defBiDiMode, bool canUseCustomPPI,
                          bool canUseFontQuality, const int* extraScriptHeight, bool ignoreSubSuperScript,
                          bool toFormatCanvas) {
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnApplyStyle) OnApplyStyle(this, canvas, styleNo, doDefault);
  if (doDefault) {
    FTextStyles.GetItem(styleNo)->Apply(canvas, defBiDiMode, canUseCustomPPI, canUseFontQuality, extraScriptHeight,
                                        ignoreSubSuperScript, toFormatCanvas, *this);
    if (OnAfterApplyStyle) OnAfterApplyStyle(this, canvas, styleNo);
  } else if (toFormatCanvas) {
    // A handler that replaces the standard work sets an ordinary font height, which is scaled here
    // for the formatting canvas. In the standard case Apply receives toFormatCanvas and this line
    // is not reached.
    canvas.Font.Height *= RVPrecisionFactor;
  }
}

// This method and the next two raise the same event and differ in the set passed to it, which
// tells the handler whether the background, the text colour or both are wanted.
void TRVStyle::ApplyStyleColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                               TRVColorMode colorMode) {
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnApplyStyleColor) OnApplyStyleColor(this, canvas, styleNo, drawState, {rvcpBack, rvcpText}, doDefault);
  if (doDefault) FTextStyles.GetItem(styleNo)->ApplyColor(canvas, *this, drawState, printing, colorMode);
}

void TRVStyle::ApplyStyleBackColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                                   TRVColorMode colorMode) {
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnApplyStyleColor) OnApplyStyleColor(this, canvas, styleNo, drawState, {rvcpBack}, doDefault);
  if (doDefault) FTextStyles.GetItem(styleNo)->ApplyBackColor(canvas, *this, drawState, printing, colorMode);
}

void TRVStyle::ApplyStyleTextColor(TCanvas& canvas, int styleNo, TRVTextDrawStates drawState, bool printing,
                                   TRVColorMode colorMode) {
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnApplyStyleColor) OnApplyStyleColor(this, canvas, styleNo, drawState, {rvcpText}, doDefault);
  if (doDefault) FTextStyles.GetItem(styleNo)->ApplyTextColor(canvas, *this, drawState, printing, colorMode);
}

void TRVStyle::DrawStyleText(const QByteArray& s, TCanvas& canvas, int itemNo, int offsetInItem, int styleNo,
                             void* rvData, int spaceBefore, int left, int top, int width, int height, int baseLine,
                             TRVTextDrawStates drawState, bool printing, bool previewCorrection,
                             bool canUseFontQuality, TRVColorMode colorMode, TRVBiDiMode defBiDiMode,
                             TCanvas* refCanvas) {
  // The event has no parameters for these three, so they are stored in the object beforehand,
  // where a handler can read them from the sender. They keep their values after the call, until
  // another drawing method overwrites them.
  ItemNo = itemNo;
  RVData = rvData;
  OffsetInItem = offsetInItem;
  bool doDefault = true;
  if (OnDrawStyleText)
    // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
    OnDrawStyleText(this, s, canvas, styleNo, spaceBefore, left, top, width, height, drawState, doDefault);
  if (doDefault)
    FTextStyles.GetItem(styleNo)->Draw(s, canvas, styleNo, spaceBefore, left, top, width, height, baseLine, *this,
                                       drawState, printing, previewCorrection, canUseFontQuality, colorMode,
                                       defBiDiMode, refCanvas, GraphicInterface());
}

void TRVStyle::DrawTextBack(TCanvas& canvas, int itemNo, int styleNo, void* rvData, int left, int top, int width,
                            int height, TRVTextDrawStates drawState, bool printing, TRVColorMode colorMode) {
  ItemNo = itemNo;
  RVData = rvData;
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnDrawTextBack) OnDrawTextBack(this, canvas, styleNo, left, top, width, height, drawState, doDefault);
  if (!doDefault && TextBackgroundKind != rvtbkSimple) return;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  ApplyStyleBackColor(canvas, styleNo, drawState, printing, colorMode);
  // The brush was set up by ApplyStyleBackColor or by its handler; a clear one means there is no
  // background to paint.
  if (canvas.Brush.Style != bsClear) GraphicInterface().FillRect(canvas, QRect(left, top, width, height));
}

void TRVStyle::DrawCheckpoint(TCanvas& canvas, int x, int y, int areaLeft, int width, void* rvData, int itemNo,
                              int xShift, bool raiseEvent, void* control) {
  RVData = rvData;
  ItemNo = itemNo;
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnDrawCheckpoint) OnDrawCheckpoint(this, canvas, x, y, itemNo, xShift, raiseEvent, control, doDefault);
  if (doDefault) {
    TRVGraphicInterface& gi = GraphicInterface();
    canvas.Pen.Width = 1;
    canvas.Pen.Color = raiseEvent ? CheckpointEvColor : CheckpointColor;
    canvas.Brush.Style = bsClear;
    // An itemNo of -1 gets only the dotted line; otherwise a small circle centred on x, y is drawn
    // as well. The circle uses x as given, while the line's ends have xShift subtracted.
    if (itemNo != -1) {
      canvas.Pen.Style = psSolid;
      gi.Ellipse(canvas, x - 2, y - 2, x + 2, y + 2);
    }
    canvas.Pen.Style = psDot;
    gi.Line(canvas, areaLeft - xShift, y, areaLeft + width - xShift, y);
  }
  // Runs after a handler's drawing as well, so the caller gets back a solid pen and a clear brush
  // in either case.
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsClear;
}

void TRVStyle::DrawPageBreak(TCanvas& canvas, int y, int xShift, TRVPageBreakType pageBreakType, void* control,
                             void* rvData, int itemNo, int documentWidth) {
  RVData = rvData;
  ItemNo = itemNo;
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnDrawPageBreak) OnDrawPageBreak(this, canvas, y, xShift, pageBreakType, control, doDefault);
  if (doDefault) {
    TRVGraphicInterface& gi = GraphicInterface();
    // With documentWidth 600 and xShift 100, w is 500: the line runs from -100 to 492, and the
    // triangle with corners (492, y), (500, y + 8) and (492, y + 8) forms a folded page corner at
    // its right end.
    const int w = documentWidth - xShift;
    canvas.Pen.Color = pageBreakType == rvpbPageBreak ? PageBreakColor : SoftPageBreakColor;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWindow;
    gi.Line(canvas, -xShift, y, w - 8, y);
    const QPoint triangle[] = {{w - 8, y}, {w, y + 8}, {w - 8, y + 8}};
    gi.Polygon(canvas, triangle);
  }
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsClear;
}

void TRVStyle::DrawParaBack(TCanvas& canvas, int paraNo, const QRect& rect, bool printing, TRVColorMode colorMode) {
  bool doDefault = true;
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnDrawParaBack) OnDrawParaBack(this, canvas, paraNo, rect, doDefault);
  if (doDefault) FParaStyles.Items(paraNo)->Background.Draw(rect, canvas, printing, colorMode, GraphicInterface());
}

// ---------------------------------------------------------------------------------------------------------
// Units

int TRVStyle::GetAsPixelsEx(TRVStyleLength value, TRVStyleUnits units) {
  return units == rvstuTwips ? TwipsToPixels(value) : value;
}

// At 96 pixels per inch, 1440 twips give 96. A length of 5 twips comes to 0.33 and would round to
// 0, so it is raised to 1, and -5 becomes -1; thin lines and small gaps therefore do not vanish.
// Only 0 gives 0.
int TRVStyle::TwipsToPixels(int value) {
  int r = RoundHalfEven(value / 1440.0 * GetScreenPixelsPerInch());
  if (r == 0 && value != 0) r = value > 0 ? 1 : -1;
  return r;
}

// At 96 pixels per inch one pixel is 15 twips. Going to pixels and back is not exact: 5 twips
// become 1 pixel, which returns as 15 twips.
int TRVStyle::PixelsToTwips(int value) { return RoundHalfEven(double(value) / GetScreenPixelsPerInch() * 1440.0); }

int TRVStyle::GetAsTwipsEx(TRVStyleLength value, TRVStyleUnits units) {
  return units == rvstuTwips ? value : PixelsToTwips(value);
}

// A twip is 635 EMU, so one inch, 1440 twips, gives 914400. The result is unsigned, so the length
// is expected to be zero or more.
uint32_t TRVStyle::GetAsEMU(TRVStyleLength value) const { return static_cast<uint32_t>(GetAsTwips(value)) * 635u; }

// A point is 20 twips. A pixel value goes through inches: 16 pixels at 96 per inch give 12 points.
double TRVStyle::GetAsPoints(TRVStyleLength value) const {
  return Units == rvstuTwips ? value / 20.0 : double(value) / GetScreenPixelsPerInch() * 72.0;
}

// Without a device the result is in screen pixels. Twips depend only on the device resolution and
// keep at least one pixel of a non-zero length: at 600 per inch, 20 twips give 8 and 1 twip gives
// 1.
int TRVStyle::GetAsDevicePixelsX(TRVStyleLength value, const TRVScreenAndDevice* psad) const {
  if (!psad) return GetAsPixels(value);
  if (Units == rvstuTwips) {
    int r = RoundHalfEven(value / 1440.0 * psad->ppixDevice);
    if (r == 0 && value >= 1) r = 1;
    if (r == 0 && value < 0) r = -1;
    return r;
  }
  // Pixel lengths are tied to the screen, so they are rescaled by the ratio of the two
  // resolutions: 8 pixels at 96 per inch become 50 at 600.
  return RoundHalfEven(double(value) / psad->ppixScreen * psad->ppixDevice);
}

// Works as GetAsDevicePixelsX does, with the vertical resolutions, which may differ from the
// horizontal ones.
int TRVStyle::GetAsDevicePixelsY(TRVStyleLength value, const TRVScreenAndDevice* psad) const {
  if (!psad) return GetAsPixels(value);
  if (Units == rvstuTwips) {
    int r = RoundHalfEven(value / 1440.0 * psad->ppiyDevice);
    if (r == 0 && value >= 1) r = 1;
    if (r == 0 && value < 0) r = -1;
    return r;
  }
  return RoundHalfEven(double(value) / psad->ppiyScreen * psad->ppiyDevice);
}

TRVStyleLength TRVStyle::TwipsToUnitsEx(int value, TRVStyleUnits units) {
  return units == rvstuTwips ? value : TwipsToPixels(value);
}

TRVStyleLength TRVStyle::PixelsToUnitsEx(int value, TRVStyleUnits units) {
  return units == rvstuPixels ? value : PixelsToTwips(value);
}

int TRVStyle::GetAsDifferentUnits(TRVStyleLength value, TRVStyleUnits units) const {
  return units == rvstuTwips ? GetAsTwips(value) : GetAsPixels(value);
}

// Without a style the value is taken to be in the unit opposite to the one asked for: a request
// for twips treats it as pixels, and a request for pixels treats it as twips.
int TRVStyle::GetAsDifferentUnitsOf(const TRVStyle* style, TRVStyleLength value, TRVStyleUnits units) {
  if (style) return style->GetAsDifferentUnits(value, units);
  return units == rvstuTwips ? PixelsToTwips(value) : TwipsToPixels(value);
}

TRVStyleLength TRVStyle::DifferentUnitsToUnits(int value, TRVStyleUnits units) const {
  return units == rvstuTwips ? TwipsToUnits(value) : PixelsToUnits(value);
}

double TRVStyle::GetAsRVUnitsEx(TRVStyleLength value, TRVStyleUnits units, TRVUnits rvUnits) {
  // Pixels to pixels skips the detour through twips, whose rounding could alter the value. Other
  // combinations go through whole twips.
  if (units == rvstuPixels && rvUnits == rvuPixels) return value;
  // The rv:: prefix selects the free function; without it the name would resolve to the member
  // TwipsToUnits.
  return rv::TwipsToUnits(GetAsTwipsEx(value, units), rvUnits);
}

TRVStyleLength TRVStyle::RVUnitsToUnitsEx(double value, TRVUnits rvUnits, TRVStyleUnits units) {
  if (units == rvstuPixels && rvUnits == rvuPixels) return RoundHalfEven(value);
  return TwipsToUnitsEx(UnitsToTwips(value, rvUnits), units);
}

int TRVStyle::RVUnitsToPixels(double value, TRVUnits rvUnits) {
  // A fractional pixel value is rounded, while other units go through twips and so keep at least
  // one pixel when their twip value is not zero.
  return rvUnits == rvuPixels ? RoundHalfEven(value) : TwipsToPixels(UnitsToTwips(value, rvUnits));
}

double TRVStyle::PixelsToRVUnits(int value, TRVUnits rvUnits) {
  return rvUnits == rvuPixels ? value : rv::TwipsToUnits(PixelsToTwips(value), rvUnits);
}

// Units changes last, because GetAsDifferentUnits reads it as the unit DefTabWidth is still in.
// The fallback items returned by InvalidItem() are converted by separate calls. Of the templates,
// only this object's own collection is converted, not one borrowed from a main style.
void TRVStyle::ConvertToDifferentUnits(TRVStyleUnits newUnits) {
  if (newUnits == Units) return;
  DefTabWidth = GetAsDifferentUnits(DefTabWidth, newUnits);
  FTextStyles.InvalidItem()->ConvertToDifferentUnits(newUnits);
  FParaStyles.InvalidItem()->ConvertToDifferentUnits(newUnits);
  FTextStyles.ConvertToDifferentUnits(newUnits);
  FParaStyles.ConvertToDifferentUnits(newUnits);
  FListStyles.ConvertToDifferentUnits(newUnits);
  FStyleTemplates.ConvertToDifferentUnits(newUnits);
  Units = newUnits;
}

namespace {

// Tenths of a point, the sign kept apart so that -0.5pt does not lose it.
QByteArray PointsToCSS(double points) {
  // For -0.5 this is 5, giving "-0.5pt"; 12 gives 120 and so "12pt" without a decimal. A value
  // such as -0.04 rounds to 0 tenths and is written as "0pt" without a sign.
  const int tenths = RoundHalfEven(std::abs(points) * 10.0);
  QByteArray s = points < 0 && tenths != 0 ? "-" : "";
  s += QByteArray::number(tenths / 10);
  if (tenths % 10 != 0) s += '.' + QByteArray::number(tenths % 10);
  return s + "pt";
}

}  // namespace

// Twips are written as points, which do not depend on the screen: 240 give "12pt". Pixels stay
// pixels.
QByteArray TRVStyle::GetCSSSizeEx(TRVStyleLength value, TRVStyleUnits units) {
  if (units == rvstuTwips) return PointsToCSS(value / 20.0);
  return QByteArray::number(GetAsPixelsEx(value, units)) + "px";
}

QByteArray TRVStyle::GetCSSSizeInPoints(TRVStyleLength value) const { return PointsToCSS(GetAsPoints(value)); }

// ---------------------------------------------------------------------------------------------------------
// Ini

void TRVStyle::SaveToINI(IniFile& ini, const QString& section) {
  // The section is emptied first, so that keys from an earlier save cannot survive and be read
  // back as current values.
  ini.EraseSection(section);
  ForEachKey(*this, [&](const char* key, int& value, int def) {
    WriteIntegerIfChanged(ini, section, QLatin1String(key), def, value);
  });
  auto wi = [&](const char* key, int def, int value) {
    WriteIntegerIfChanged(ini, section, QLatin1String(key), def, value);
  };
  auto wb = [&](const char* key, bool def, bool value) {
    WriteBoolIfChanged(ini, section, QLatin1String(key), def, value);
  };
  // The defaults from here on are repeated in LoadFromINI and have to match there, because a key
  // absent from the section is read as the default given by the loader.
  wi("JumpCursor", 101, JumpCursor);
  wb("UseSound", true, UseSound);
  wi("SelectionMode", rvsmWord, SelectionMode);
  wi("SelectionStyle", rvssItems, SelectionStyle);
  wi("SpacesInTab", 0, SpacesInTab);
  wi("DefTabWidth", 48, DefTabWidth);
  wi("DefUnicodeStyle", -1, DefUnicodeStyle);
  wi("DefCodePage", 0, DefCodePage);
  wi("FieldHighlightColor", clBtnFace, FieldHighlightColor);
  wi("DisabledFontColor", clNone, DisabledFontColor);
  wi("FieldHighlightType", rvfhCurrent, FieldHighlightType);
  wi("FootnoteNumbering", rvseqDecimal, FootnoteNumbering);
  wi("EndnoteNumbering", rvseqLowerRoman, EndnoteNumbering);
  wb("FootnotePageReset", true, FootnotePageReset);
  wi("LineWrapMode", rvWrapNormal, LineWrapMode);
  FParaStyles.SaveToINI(ini, section);
  FTextStyles.SaveToINI(ini, section);
  FListStyles.SaveToINI(ini, section);
  FStyleTemplates.SaveToINI(ini, section);
}

void TRVStyle::LoadFromINI(IniFile& ini, const QString& section) {
  ForEachKey(*this, [&](const char* key, int& value, int def) {
    value = ReadInt(ini, section, QLatin1String(key), def);
  });
  if (Units > rvstuTwips) Units = rvstuPixels;
  auto ri = [&](const char* key, int def) { return ReadInt(ini, section, QLatin1String(key), def); };
  // The upper bound is the last value accepted for each enum, so that a stored number is held to
  // the range 0 to hi before the cast.
  auto rr = [&](const char* key, int def, int hi) { return ReadIntInRange(ini, section, QLatin1String(key), def, 0, hi); };
  auto rb = [&](const char* key, bool def) { return ReadBool(ini, section, QLatin1String(key), def); };
  JumpCursor = static_cast<int16_t>(ReadIntInRange(ini, section, QStringLiteral("JumpCursor"), 101, INT16_MIN, INT16_MAX));
  UseSound = rb("UseSound", true);
  SelectionMode = static_cast<TRVSelectionMode>(rr("SelectionMode", rvsmWord, rvsmParagraph));
  SelectionStyle = static_cast<TRVSelectionStyle>(rr("SelectionStyle", rvssItems, rvssLines));
  SpacesInTab = ri("SpacesInTab", 0);
  DefTabWidth = ri("DefTabWidth", 48);
  DefUnicodeStyle = ri("DefUnicodeStyle", -1);
  DefCodePage = ri("DefCodePage", 0);
  FieldHighlightColor = ri("FieldHighlightColor", clBtnFace);
  DisabledFontColor = ri("DisabledFontColor", clNone);
  FieldHighlightType = static_cast<TRVFieldHighlightType>(rr("FieldHighlightType", rvfhCurrent, rvfhAlways));
  FootnoteNumbering = static_cast<TRVSeqType>(rr("FootnoteNumbering", rvseqDecimal, rvseqUpperRoman));
  EndnoteNumbering = static_cast<TRVSeqType>(rr("EndnoteNumbering", rvseqLowerRoman, rvseqUpperRoman));
  FootnotePageReset = rb("FootnotePageReset", true);
  LineWrapMode = static_cast<TRVLineWrapMode>(rr("LineWrapMode", rvWrapNormal, rvWrapNormal));
  FParaStyles.LoadFromINI(ini, section);
  // JumpCursor has to be loaded before this call, which passes it on to the text styles.
  FTextStyles.LoadFromINI(ini, section, JumpCursor);
  FListStyles.LoadFromINI(ini, section);
  FStyleTemplates.LoadFromINI(ini, section);
}

void TRVStyle::SaveINI(const QString& fileName, const QString& section) {
  IniFile ini(fileName);
  SaveToINI(ini, section);
}

void TRVStyle::LoadINI(const QString& fileName, const QString& section) {
  IniFile ini(fileName);
  LoadFromINI(ini, section);
}

namespace {
// Saving and loading both build their path here, so they meet at the same key: the base
// "Software\Demo" becomes "Software\Demo\RVStyle".
QString RegistrySection(const QString& baseKey) { return baseKey + QStringLiteral("\\RVStyle"); }
}  // namespace

void TRVStyle::SaveReg(const QString& baseKey) { SaveToINI(SettingsStore(), RegistrySection(baseKey)); }

void TRVStyle::LoadReg(const QString& baseKey) { LoadFromINI(SettingsStore(), RegistrySection(baseKey)); }

// ---------------------------------------------------------------------------------------------------------
// CSS

void TRVStyle::SaveCSSToStream(QIODevice& stream, TRVSaveCSSOptions options) const {
  const bool utf8 = options.Has(rvcssUTF8);
  // Only styles marked Standard get their name as a comment. The text is encoded like the rest of
  // the sheet, as UTF-8 or in DefCodePage, because a style name may hold characters outside ASCII.
  auto comment = [&](const TCustomRVInfo& style) -> QByteArray {
    if (!style.Standard) return {};
    const QString text = QStringLiteral(" /* %1 */").arg(style.StyleName);
    return utf8 ? text.toUtf8() : UnicodeToCodePage(DefCodePage, text);
  };

  StreamWriteLine(stream, "/* ========== Text Styles ========== */");
  StreamWriteLine(stream, "hr { color: " + ColorToCSS(FTextStyles.GetItem(0)->Color) + "}");
  const TFontInfo* style0 = FTextStyles.Count() > 0 ? FTextStyles.Items(0) : nullptr;
  // Text style 0 can serve as the rule for body and table only if it is neither a link nor has a
  // background, since the whole page would take these on. When it qualifies, later styles are
  // compared with it.
  const bool plain0 =
      style0 && !style0->Jump && style0->BackColor == clNone && !options.Has(rvcssNoDefCSSStyle);
  // With rvcssDefault0Style the rule for style 0 is left out, though the style can still be the
  // base for the others.
  for (int i = options.Has(rvcssDefault0Style) ? 1 : 0; i < FTextStyles.Count(); ++i) {
    const TFontInfo& s = *FTextStyles.Items(i);
    const QByteArray n = QByteArray::number(i);
    if (i == 0 && plain0)
      StreamWriteLine(stream, "body, table, span.rvts0" + comment(s));
    else if (s.Jump)
      StreamWriteLine(stream, "a.rvts" + n + ", span.rvts" + n + comment(s));
    else
      StreamWriteLine(stream, "span.rvts" + n + comment(s));
    const TFontInfo* base = nullptr;
    // A valid BaseStyleNo takes precedence when only differences are wanted; next comes style 0 if
    // it was fit for the page rule. Otherwise base stays null, as it does for style 0 itself
    // unless it names a base.
    if (options.Has(rvcssOnlyDifference) && s.BaseStyleNo >= 0 && s.BaseStyleNo < FTextStyles.Count())
      base = FTextStyles.Items(s.BaseStyleNo);
    else if (i >= 1 && plain0)
      base = style0;
    StreamWriteLine(stream, "{");
    s.SaveCSSToStream(stream, base, true, utf8, s.Jump);
    StreamWriteLine(stream, "}");

    const TColor hover = GetHoverColor(i);
    // A hover rule is written only for links that have some hover colour or effect, so the output
    // has no empty ":hover" blocks.
    if (s.Jump && (hover != clNone || s.HoverBackColor != clNone || !s.HoverEffects.Empty())) {
      StreamWriteText(stream, "a.rvts" + n + ":hover {");
      const bool baseJump = base && base->Jump;
      const TColor baseHover = base ? GetHoverColor(base->Index()) : clNone;
      // The colour is written when the base is not a link and this style has one, or when it
      // differs from the base's. A link whose base link has the same hover colour gets no entry.
      // The background and the decoration below follow the same pattern.
      if ((!baseJump && hover != clNone) || (base && baseHover != hover))
        StreamWriteText(stream, " color: " + ColorToCSS(hover) + ';');
      if ((!baseJump && s.HoverBackColor != clNone) || (base && base->HoverBackColor != s.HoverBackColor))
        StreamWriteText(stream, " background-color: " + ColorToCSS(s.HoverBackColor) + ';');
      const QByteArray decoration = GetCSSTextDecoration(s, true);
      const bool hoverUnderline = s.HoverEffects.Has(rvheUnderline);
      const bool baseHoverUnderline = base && base->HoverEffects.Has(rvheUnderline);
      if (!decoration.isEmpty() && ((!baseJump && hoverUnderline) || (base && baseHoverUnderline != hoverUnderline)))
        StreamWriteText(stream, " text-decoration: " + decoration + ';');
      // An underline colour matters only if there is an underline, either permanent or appearing
      // on hover.
      if ((hoverUnderline || s.IsUnderlined()) && s.HoverUnderlineColor != clNone)
        StreamWriteText(stream, ' ' + GetCSSUnderlineBorder(s, true) + ';');
      StreamWriteLine(stream, " }");
    }
  }

  StreamWriteLine(stream, "/* ========== Para Styles ========== */");
  for (int i = 0; i < FParaStyles.Count(); ++i) {
    const TParaInfo& p = *FParaStyles.Items(i);
    // Paragraph style 0 becomes the rule for plain p, ul and ol elements unless rvcssNoDefCSSStyle
    // is set; then it gets the class rvps0 like the others.
    if (i == 0 && !options.Has(rvcssNoDefCSSStyle))
      StreamWriteLine(stream, "p,ul,ol" + comment(p));
    else
      StreamWriteLine(stream, ".rvps" + QByteArray::number(i) + comment(p));
    const TParaInfo* base = nullptr;
    if (options.Has(rvcssOnlyDifference) && p.BaseStyleNo >= 0 && p.BaseStyleNo < FParaStyles.Count())
      base = FParaStyles.Items(p.BaseStyleNo);
    else if (i >= 1 && !options.Has(rvcssNoDefCSSStyle))
      base = FParaStyles.Items(0);
    // The p,ul,ol selector does not match HTML heading elements, so differences against style 0
    // would lack the values they rely on. Headings are therefore written without a base, even when
    // they name one.
    if (p.IsHeading(6)) base = nullptr;
    StreamWriteLine(stream, "{");
    p.SaveCSSToStream(stream, base, true, options.Has(rvcssIgnoreLeftAlignment), false);
    StreamWriteLine(stream, "}");
  }
  // The call needs a list to work with; nothing here uses it afterwards, and it is discarded on
  // return.
  TRVHTMLListCSSList bullets;
  FListStyles.SaveCSSToStream(&stream, bullets, options, "/* ========== Lists ========== */");
}

// Commit comes last, so it is reached only once the whole sheet has been written. An exception on
// the way is turned into false, which leaves callers a single failure result to check.
bool TRVStyle::SaveCSS(const QString& fileName, TRVSaveCSSOptions options) const {
  try {
    TSafeFileWriter file(fileName);
    SaveCSSToStream(file, options);
    return file.Commit();
  } catch (...) {
    return false;
  }
}

}  // namespace tavrino::rv
