/*
 * Plays the paged entry effects by composing one frame per call out of the old frame, FBmpLast,
 * and the new one, FBmpFormat. Reset calls the base Reset first and then puts the step counter and
 * rectangles at their start. OnAnimateExecute makes one step, raises FPageChange at the last one,
 * sends the frame and ends in TAnimateBase::OnAnimateExecute, which needs that flag to start the
 * stay. The reveal effects share the stepping in TAnimateOpen and supply the moving rectangles
 * through Advance. The random effect instead runs a second effect object and takes over from it
 * once that has finished.
 */
#include "ledscreen/screen/animateclass2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ledscreen/base/animationaid.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/pixels.h"
#include "platform/base/clock.h"

namespace tavrino {

namespace {

constexpr int kRandomEffects = 45;  // 0 .. 44 are drawn; 45 never
// Compared with a strict greater-than, so a flip comes on the first call more than 500 ms after
// the last one.
constexpr int kFlickerMs = 500;
constexpr int kSpacing = 4;  // lines a point effect spreads a line over
constexpr int kTile = 4;     // mosaic tile side
constexpr int kSlat = 8;     // shutter slat pitch

// Pixels per dot on the area's image; an element without a screen counts one pixel a dot.
int DotSizeOf(const TLEDElement* Element) { return Element->LEDScreen() ? Element->LEDScreen()->Size() : 1; }

// Fills the pixel rectangle (x1, y1) .. (x2, y2), right and bottom exclusive, clipped.
void FillPixels(QImage& AImage, int x1, int y1, int x2, int y2, TColor AColor) {
  // A QRect made from two points includes its second corner, hence the minus one. A rectangle
  // wholly outside the image becomes empty here and is dropped before a scan line is touched.
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(AImage.rect());
  if (r.isEmpty()) return;
  const QRgb c = Opaque(AColor);
  for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(Line(AImage, y) + r.left(), r.width(), c);
}

}  // namespace

// ---- 26 random

void TAnimateRandom::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FInf.reset();
  // Effect 0 never finishes and would hold the page for ever; 2 is left out as it always was.
  int number;
  do {
    // Numbers 0 and 2 are simply drawn again, so the other 43 stay equally likely. The draw does
    // not leave out 26, the number of this effect itself.
    number = AnimateRandom(kRandomEffects);
  } while (number == 2 || number == 0);
  FInf = GetElementAnimation(number);
  if (!FInf) return;
  // The drawn effect leads from the frame on show, as the effect itself would; fresh, it would start
  // from black and the page before would vanish at once.
  if (auto* inner = dynamic_cast<TAnimateBase*>(FInf.get())) inner->FBmpLast = FBmpLast.copy();
  // Read before the inner effect is set up and handed to it afterwards, so that it runs for the
  // page active on entry even if its set-up moves the active page.
  const int index = Element->ActivePageIndex();
  FInf->OnInitAnimateData(Element);
  FInf->SetActivePage(Element, index);
}

void TAnimateRandom::OnAnimateExecute(TLEDElement* Element) {
  // The end of the inner effect is noticed on the call after its last frame. It gets no further
  // call, so the stay and the page turn are run by this object alone, whose FPageChange stays
  // false until then.
  if (FInf) {
    if (FInf->HasFinished()) {
      FPageChange = true;
      FInf.reset();
      // Effects that finish before their first step (1) or whose first frame is a flash (30, 31)
      // would leave the old frame up for the whole stay.
      if (!Element->FbContinue) Element->SendToMartrix(FBmpFormat);
    } else {
      FInf->OnAnimateExecute(Element);
    }
  }
  TAnimateBase::OnAnimateExecute(Element);
}

void TAnimateRandom::ContentChanged(TLEDElement* Element) {
  // Both objects are told, because the inner effect composes its steps from its own frames while
  // this one shows its FBmpFormat once the inner effect is gone.
  TAnimateBase::ContentChanged(Element);
  if (FInf) FInf->ContentChanged(Element);
}

void TAnimateRandom::OnDrawExecute(TLEDElement* Element) {
  // While the inner effect exists, the frame on show is its work, so drawing belongs to it as
  // well.
  if (FInf)
    FInf->OnDrawExecute(Element);
  else
    TAnimateBase::OnDrawExecute(Element);
}

// ---- 1 show

void TAnimateShow::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  // There is no transition: the effect counts as finished from the start, and the first call
  // already leads to the stay.
  FPageChange = true;
}

void TAnimateShow::OnAnimateExecute(TLEDElement* Element) {
  // Runs on every call without asking CanStep, so the page is rebuilt and sent during the stay too
  // and a change in the area's content shows at the next call.
  FormatBmp(Element);
  Element->SendToMartrix(FBmpFormat);
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 2 to 5, 27 move in

void TAnimateMove::Reset(TLEDElement* Element) {
  // FRCD and FRCS hold where the new frame goes on the area and which part of it is taken;
  // FRClastD and FRClastS hold the same for the old frame. A paged run starts with the new pair
  // empty at the entry edge and the old pair covering everything.
  TAnimateBase::Reset(Element);
  const int w = FBmpWidth, h = FBmpHeight;
  FTick = 0;
  const TEdgeRect full{0, 0, w, h};
  FRCD = FRCS = FRClastD = FRClastS = full;
  if (Element->FbContinue) {
    // The old content starts where its last run ended.
    const bool horizontal = FDir == mdLeftIn || FDir == mdRightIn;
    const int extent = horizontal ? FBmpLast.width() : FBmpLast.height();
    const int area = horizontal ? w : h;
    // The content column or row that stood at the area's left or top edge when the old run ended.
    // On an area of 64, old content of 100 dots gives 36 for left and 0 for right; content of 40
    // gives 0 and -24, since it then stood against the right edge.
    FLastOrg = (FDir == mdLeftIn || FDir == mdUpIn) ? std::max(0, extent - area) : std::min(0, extent - area);
    // No start rectangles are needed here: StepContinuous works all four out from FTick at each
    // step.
    return;
  }
  switch (FDir) {
    case mdLeftIn:
      FRCD.Left = w;
      FRCS.Right = FRCS.Left = 0;
      FRClastD.Right = w;
      FRClastS.Left = FRClastS.Right - w;
      break;
    case mdRightIn:
      // The new frame enters with its right end first, so its source starts empty at the right
      // edge and grows to the left.
      FRCD.Right = 0;
      FRCS.Left = w;
      FRClastD.Left = 0;
      FRClastS.Right = w;
      break;
    case mdUpIn:
      FRCD.Top = h;
      FRCS.Bottom = FRCS.Top = 0;
      FRClastD.Bottom = h;
      FRClastS.Top = FRClastS.Bottom - h;
      break;
    case mdDownIn:
      FRCD.Bottom = 0;
      FRCS.Top = h;
      FRClastD.Top = 0;
      FRClastS.Bottom = h;
      break;
  }
}

void TAnimateMove::StepPaged() {
  switch (FDir) {
    case mdLeftIn:
      // Four edges move by one dot together, which keeps each source as wide as its destination,
      // so nothing is scaled. With a width of 64, after ten steps new columns 0 to 9 stand at 54
      // to 63 and old columns 10 to 63 at 0 to 53.
      --FRCD.Left, ++FRCS.Right, --FRClastD.Right, ++FRClastS.Left;
      if (FRCD.Left <= 0) {
        FRCD.Left = 0;
        FRCS.Right = FRCD.Right;
        FPageChange = true;
      }
      break;
    case mdRightIn:
      ++FRCD.Right, --FRCS.Left, ++FRClastD.Left, --FRClastS.Right;
      // FRCS.Right stays at the area's width throughout, so it serves as the end mark; the run
      // takes as many steps as the area is wide.
      if (FRCD.Right >= FRCS.Right) {
        FRCD.Right = FRCS.Right;
        FRCS.Left = FRCS.Right - FRCD.Right;
        FPageChange = true;
      }
      break;
    case mdUpIn:
      --FRCD.Top, ++FRCS.Bottom, --FRClastD.Bottom, ++FRClastS.Top;
      if (FRCD.Top <= 0) {
        FRCD.Top = 0;
        FRCS.Bottom = FRCD.Bottom;
        FPageChange = true;
      }
      break;
    case mdDownIn:
      ++FRCD.Bottom, --FRCS.Top, ++FRClastD.Top, --FRClastS.Bottom;
      if (FRCD.Bottom >= FRCS.Bottom) {
        FRCD.Bottom = FRCS.Bottom;
        FRCS.Top = FRCS.Bottom - FRCD.Bottom;
        FPageChange = true;
      }
      break;
  }
}

void TAnimateMove::StepContinuous(TLEDElement*) {
  // Scrolls content that may be longer or shorter than the area in one run, without page breaks.
  // Only FTick is carried from step to step.
  const int w = FBmpWidth, h = FBmpHeight;
  const bool horizontal = FDir == mdLeftIn || FDir == mdRightIn;
  const int area = horizontal ? w : h;
  const int content = horizontal ? FBmpFormat.width() : FBmpFormat.height();
  // The run must last for the whole area so that the old content gets out, and for the whole
  // content so that its far end comes into view. An area of 64 takes 100 ticks for 100 dots of
  // content and 64 ticks for 40.
  const int total = std::max(area, content);
  FTick = std::min(FTick + 1, total);
  const int t = FTick;
  const int in = std::min(t, area);  // how much of the area the new content covers
  // Along the travel axis: new destination, new source, old destination, old source.
  int nd0, nd1, ns0, ns1, od0, od1, os0, os1;
  if (FDir == mdLeftIn || FDir == mdUpIn) {
    // With an area of 64 and content of 100, tick 10 puts content 0 to 9 at 54 to 63 and the old
    // content, moved on by ten, at 0 to 53. At tick 70 the new content fills the area with 6 to 69
    // and the old span is empty.
    nd0 = area - in, nd1 = area;
    ns0 = std::max(0, t - area), ns1 = t;
    od0 = 0, od1 = area - in;
    os0 = FLastOrg + t, os1 = FLastOrg + t + (area - in);
  } else {
    // Here the content is shown from its end back to its start: with the same sizes, tick 10 puts
    // content 90 to 99 at 0 to 9, and tick 100 ends with 0 to 63. The old content keeps its origin
    // and is pushed along by the growing destination.
    nd0 = 0, nd1 = in;
    ns0 = content - t, ns1 = content - t + in;
    od0 = in, od1 = area;
    os0 = FLastOrg, os1 = FLastOrg + area - in;
  }
  if (horizontal) {
    FRCD = {nd0, 0, nd1, h}, FRCS = {ns0, 0, ns1, h};
    FRClastD = {od0, 0, od1, h}, FRClastS = {os0, 0, os1, h};
  } else {
    FRCD = {0, nd0, w, nd1}, FRCS = {0, ns0, w, ns1};
    FRClastD = {0, od0, w, od1}, FRClastS = {0, os0, w, os1};
  }
  if (t >= total) FPageChange = true;
}

void TAnimateMove::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    if (Element->FbContinue)
      StepContinuous(Element);
    else
      StepPaged();
    // The old frame is left out once the new one covers the area, and the new one is left out
    // while the old one still does. Whatever neither covers stays black from NewFrame.
    const TEdgeRect full{0, 0, FBmpWidth, FBmpHeight};
    QImage frame = NewFrame();
    if (!(FRCD == full) && !FRClastS.Empty())
      CopyRectStretch(frame, FRClastD.ToQRect(), FBmpLast, FRClastS.ToQRect());
    if (!(FRClastD == full && !FRClastS.Empty()) && !FRCS.Empty())
      CopyRectStretch(frame, FRCD.ToQRect(), FBmpFormat, FRCS.ToQRect());
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

void TAnimateArabRight::OnInitAnimateData(TLEDElement* Element) {
  // Set before the inherited set-up, so that any work done there already sees the flag.
  FTagForordReverse = true;
  TAnimateMoveRightIn::OnInitAnimateData(Element);
}

// ---- reveal family

void TAnimateOpen::OnInitAnimateData(TLEDElement* Element) {
  TAnimateBase::OnInitAnimateData(Element);
  // Outside preview no run is set up, yet a stray step must find its rectangles.
  if (!Element->IsPreview() && DestRectArr.empty()) StartRects(RectCount(Element));
}

void TAnimateOpen::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  // Counted after the base Reset, since the shutters work out their number from FBmpWidth and
  // FBmpHeight.
  StartRects(RectCount(Element));
}

void TAnimateOpen::StartRects(int ACount) {
  // Empty rectangles are skipped when the frame is composed, so an entry that a subclass leaves
  // alone draws nothing. FStep returns to 0 here, so a subclass that counts down must set its
  // start value after this.
  FStep = 0;
  FCount = ACount;
  DestRectArr.assign(ACount, TEdgeRect{});
  SrcRectArr.assign(ACount, TEdgeRect{});
}

void TAnimateOpen::SetRect(int AIndex, const TEdgeRect& ARect) {
  // Equal source and destination uncover the new frame in place, without shift or scaling. Effects
  // that stretch write the two arrays separately.
  DestRectArr[AIndex] = ARect;
  SrcRectArr[AIndex] = ARect;
}

void TAnimateOpen::OnAnimateExecute(TLEDElement* Element) {
  // Advance moves the rectangles first; then the parts of the new frame they name are laid over a
  // fresh copy of the old one, in array order, so a later rectangle covers an earlier one. Because
  // the frame is built anew at each step, the rectangles must describe the whole uncovered part
  // and not just its growth.
  const bool stepped = CanStep();
  if (stepped) {
    Advance();
    QImage frame = OldFrameCopy();
    for (int i = 0; i < FCount; ++i)
      if (!SrcRectArr[i].Empty())
        CopyRectStretch(frame, DestRectArr[i].ToQRect(), FBmpFormat, SrcRectArr[i].ToQRect());
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
  // AfterFrame paints straight onto the area's image and so has to follow ShowFrame. It is skipped
  // after the last frame, where its bar would remain on show for the stay. FlagWait is read again
  // because the base call may have changed it.
  if (stepped && !FPageChange && !FlagWait) AfterFrame(Element);
}

void TAnimateOpenLeft::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  SetRect(0, {0, 0, 0, FBmpHeight});
}

void TAnimateOpenLeft::Advance() {
  if (++FStep >= FBmpWidth) {
    FStep = FBmpWidth;
    FPageChange = true;
  }
  DestRectArr[0].Right = SrcRectArr[0].Right = FStep;
}

void TAnimateOpenRight::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  // Counts down and holds the left edge of the uncovered part. It must follow the inherited Reset,
  // which sets FStep to 0.
  FStep = FBmpWidth;
  SetRect(0, {FBmpWidth, 0, FBmpWidth, FBmpHeight});
}

void TAnimateOpenRight::Advance() {
  if (--FStep <= 0) {
    FStep = 0;
    FPageChange = true;
  }
  DestRectArr[0].Left = SrcRectArr[0].Left = FStep;
}

void TAnimateOpenUp::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  SetRect(0, {0, 0, FBmpWidth, 0});
}

void TAnimateOpenUp::Advance() {
  if (++FStep >= FBmpHeight) {
    FStep = FBmpHeight;
    FPageChange = true;
  }
  DestRectArr[0].Bottom = SrcRectArr[0].Bottom = FStep;
}

void TAnimateCloseHorizontal::Reset(TLEDElement* Element) {
  TAnimateOpenEx::Reset(Element);
  SetRect(0, {0, 0, 0, FBmpHeight});
  SetRect(1, {FBmpWidth, 0, FBmpWidth, FBmpHeight});
}

void TAnimateCloseHorizontal::Advance() {
  // An odd width has no exact half: at 65 the run ends on step 33 and FStep falls back to 32,
  // which leaves column 32 out of both rectangles. On a paged area ShowFrame fills it in by
  // showing the whole page.
  if (2 * ++FStep >= FBmpWidth) {
    FStep = FBmpWidth / 2;
    FPageChange = true;
  }
  DestRectArr[0].Right = SrcRectArr[0].Right = FStep;
  DestRectArr[1].Left = SrcRectArr[1].Left = FBmpWidth - FStep;
}

void TAnimateCloseVertical::Reset(TLEDElement* Element) {
  TAnimateOpenEx::Reset(Element);
  SetRect(0, {0, 0, FBmpWidth, 0});
  SetRect(1, {0, FBmpHeight, FBmpWidth, FBmpHeight});
}

void TAnimateCloseVertical::Advance() {
  // Strictly greater, unlike the horizontal effect: at a height of 32, step 16 already covers the
  // area and step 17 ends the run.
  if (2 * ++FStep > FBmpHeight) {
    FStep = FBmpHeight / 2;
    FPageChange = true;
  }
  DestRectArr[0].Bottom = SrcRectArr[0].Bottom = FStep;
  DestRectArr[1].Top = SrcRectArr[1].Top = FBmpHeight - FStep;
}

void TAnimateOpenHorizontal::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  SetRect(0, {FBmpWidth / 2, 0, FBmpWidth / 2, FBmpHeight});
}

void TAnimateOpenHorizontal::Advance() {
  if (2 * ++FStep >= FBmpWidth) {
    FStep = FBmpWidth / 2;
    FPageChange = true;
  }
  // Grows by one dot on either side of the middle: a width of 64 shows columns 27 to 36 after five
  // steps.
  SetRect(0, {FBmpWidth / 2 - FStep, 0, FBmpWidth / 2 + FStep, FBmpHeight});
}

void TAnimateOpenVertical::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  SetRect(0, {0, FBmpHeight / 2, FBmpWidth, FBmpHeight / 2});
}

void TAnimateOpenVertical::Advance() {
  if (2 * ++FStep >= FBmpHeight) {
    FStep = FBmpHeight / 2;
    FPageChange = true;
  }
  SetRect(0, {0, FBmpHeight / 2 - FStep, FBmpWidth, FBmpHeight / 2 + FStep});
}

// Rounded up, so that a width that is no multiple of the pitch still gets a slat for its rest: 60
// dots take 8 slats.
int TAnimateShutterHorizontal::RectCount(TLEDElement*) const { return (FBmpWidth + kSlat - 1) / kSlat; }

void TAnimateShutterHorizontal::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  for (int i = 0; i < FCount; ++i) SetRect(i, {kSlat * i, 0, kSlat * i, FBmpHeight});
}

void TAnimateShutterHorizontal::Advance() {
  if (FStep < kSlat) ++FStep;
  for (int i = 0; i < FCount; ++i) {
    // The step number itself is added, so a slat opens faster and faster: 1, 3, 6, then 10 dots
    // after steps 1 to 4. Slats that overlap write the same dots, since source and destination are
    // equal.
    DestRectArr[i].Right += FStep;
    SrcRectArr[i].Right += FStep;
  }
  if (FStep >= kSlat) FPageChange = true;
}

int TAnimateShutterVertical::RectCount(TLEDElement*) const { return (FBmpHeight + kSlat - 1) / kSlat; }

void TAnimateShutterVertical::Reset(TLEDElement* Element) {
  TAnimateOpen::Reset(Element);
  for (int i = 0; i < FCount; ++i) SetRect(i, {0, kSlat * i, FBmpWidth, kSlat * i});
}

void TAnimateShutterVertical::Advance() {
  if (FStep < kSlat) ++FStep;
  for (int i = 0; i < FCount; ++i) {
    // Heights add up as the widths do in the horizontal shutter, 1, 3, 6, 10 and on, until the
    // eighth step ends the run.
    DestRectArr[i].Bottom += FStep;
    SrcRectArr[i].Bottom += FStep;
  }
  if (FStep >= kSlat) FPageChange = true;
}

void TAnimateExtrudeDown::Advance() {
  const int w = FBmpWidth, h = FBmpHeight;
  // The run has two phases over three times the height. In the first, the bottom rows of the page
  // are stretched about threefold and pushed in from the top; in the second, the finished rows
  // settle from the bottom up.
  if (++FStep >= 3 * h) {
    FStep = 3 * h;
    FPageChange = true;
  }
  if (FStep < h) {
    DestRectArr[0] = {0, 0, w, FStep};
    // At height 32, step 30 stretches the last 10 rows over rows 0 to 29. In steps 1 and 2 the
    // division gives 0, so the source is empty and nothing is drawn.
    SrcRectArr[0] = {0, h - FStep / 3, w, h};
    SetRect(1, {});
  } else {
    // The number of rows already in their final place. At height 32, step 62 gives 15: rows 17 to
    // 31 stand unscaled, while rows 12 to 16 are stretched over the whole area beneath them.
    // Rectangle 1 must therefore be copied after rectangle 0.
    const int a = (FStep - h) / 2;
    DestRectArr[0] = {0, 0, w, h};
    SrcRectArr[0] = {0, h - FStep / 3, w, h - a};
    SetRect(1, {0, h - a, w, h});
  }
}

void TAnimateLaserLeft::Reset(TLEDElement* Element) {
  TAnimateOpenEx::Reset(Element);
  DestRectArr[0] = {0, 0, FBmpWidth, FBmpHeight};
  SrcRectArr[0] = {0, 0, 1, FBmpHeight};
}

void TAnimateLaserLeft::Advance() {
  const int w = FBmpWidth, h = FBmpHeight;
  if (++FStep >= w) {
    FStep = w;
    FPageChange = true;
  }
  // The column next to the finished part is stretched over all the rest: at step 10, columns 0 to
  // 9 are in place and column 10 fills everything to their right.
  DestRectArr[0] = {FStep, 0, w, h};
  SrcRectArr[0] = {FStep, 0, FStep + 1, h};
  SetRect(1, {0, 0, FStep, h});
}

void TAnimateLaserUp::Reset(TLEDElement* Element) {
  TAnimateOpenEx::Reset(Element);
  DestRectArr[0] = {0, 0, FBmpWidth, FBmpHeight};
  SrcRectArr[0] = {0, 0, FBmpWidth, 1};
}

void TAnimateLaserUp::Advance() {
  const int w = FBmpWidth, h = FBmpHeight;
  if (++FStep >= h) {
    FStep = h;
    FPageChange = true;
  }
  DestRectArr[0] = {0, FStep, w, h};
  // One row, the next to be finished, is stretched down to the bottom edge.
  SrcRectArr[0] = {0, FStep, w, FStep + 1};
  SetRect(1, {0, 0, w, FStep});
}

void TAnimateLaserDown::Reset(TLEDElement* Element) {
  TAnimateOpenEx::Reset(Element);
  DestRectArr[0] = {0, 0, FBmpWidth, FBmpHeight};
  SrcRectArr[0] = {0, FBmpHeight - 1, FBmpWidth, FBmpHeight};
}

void TAnimateLaserDown::Advance() {
  const int w = FBmpWidth, h = FBmpHeight;
  if (++FStep >= h) {
    FStep = h;
    FPageChange = true;
  }
  DestRectArr[0] = {0, 0, w, h - FStep};
  // Mirrors the upward effect: at height 32, step 10 has rows 22 to 31 in place and row 21
  // stretched over rows 0 to 21.
  SrcRectArr[0] = {0, h - FStep - 1, w, h - FStep};
  SetRect(1, {0, h - FStep, w, h});
}

// Bars are painted on the area's dot image, in pixels: s pixels a dot.
void TAnimatePictureLeft::AfterFrame(TLEDElement* Element) {
  // The bar is three dots wide and runs just ahead of the uncovered part. With 4 pixels a dot,
  // step 10 paints pixels 40 to 51; near the end the bar is cut at the area's width. The extra
  // pixel row in hc + 1 is clipped by FillPixels if the image ends there.
  const int s = DotSizeOf(Element), hc = FBmpHeight * s;
  FillPixels(Element->MartrixBitmap(), s * FStep, 0, std::min(s * (FStep + 3), s * FBmpWidth), hc + 1,
             MaskLineColor(FMask));
}

void TAnimatePictureRight::AfterFrame(TLEDElement* Element) {
  // FStep is the left edge of the uncovered part here, so the bar lies to its left and is cut at
  // 0.
  const int s = DotSizeOf(Element), hc = FBmpHeight * s;
  FillPixels(Element->MartrixBitmap(), std::max(s * (FStep - 3), 0), 0, s * FStep, hc + 1, MaskLineColor(FMask));
}

void TAnimatePictureClose::AfterFrame(TLEDElement* Element) {
  if (2 * FStep > FBmpWidth) return;
  const int s = DotSizeOf(Element), hc = FBmpHeight * s, w = FBmpWidth;
  // Stops at the middle of the area, so that the two bars coming from the sides do not run across
  // each other.
  const int a = std::min(s * (FStep + 3), (s * w) / 2);
  const TColor color = MaskLineColor(FMask);
  FillPixels(Element->MartrixBitmap(), s * FStep, 0, a - 1, hc, color);
  FillPixels(Element->MartrixBitmap(), s * w - a, 0, s * (w - FStep), hc, color);
}

void TAnimatePictureOpen::AfterFrame(TLEDElement* Element) {
  const int s = DotSizeOf(Element), hc = FBmpHeight * s;
  const int c = (s * FBmpWidth) / 2;
  // Measured from the middle outwards and limited to half the width, which keeps both bars inside
  // the area. With 4 pixels a dot, a width of 64 and step 5, the left bar covers pixels 96 to 107.
  const int a = std::min(s * (FStep + 3), c);
  const TColor color = MaskLineColor(FMask);
  FillPixels(Element->MartrixBitmap(), c - a, 0, c - s * FStep, hc, color);
  FillPixels(Element->MartrixBitmap(), c + s * FStep + 1, 0, c + a, hc, color);
}

// ---- 41, 42 oblique

void TAnimateMoveLine::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
}

void TAnimateMoveLine::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    const int w = FBmpWidth, h = FBmpHeight;
    // The limit is the number of diagonals, 95 for an area of 64 by 32. Row y is uncovered up to
    // FStep - y, so each row trails the one above it by a dot and the edge slants.
    if (++FStep >= w + h - 1) {
      FStep = w + h - 1;
      FPageChange = true;
    }
    QImage frame = OldFrameCopy();
    for (int y = 0; y < h && y <= FStep; ++y) {
      const int reach = std::min(w - 1, FStep - y);  // dots of the row the wipe has passed
      // Without FTagLeft the same number of dots is taken from the right end of the row, which
      // mirrors the slant.
      const int x0 = FTagLeft ? 0 : w - 1 - reach;
      CopyRectStretch(frame, QRect(x0, y, reach + 1, 1), FBmpFormat, QRect(x0, y, reach + 1, 1));
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 9, 10, 11 points

void TAnimatePoint::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
  // Outside preview the spread picture is not prepared here; a step that finds none builds it
  // itself.
  if (Element->IsPreview())
    FBmpTmp = SpreadBitmap(FBmpFormat, QRect(0, 0, FBmpWidth, FBmpHeight), kSpacing, FTagToDir);
}

void TAnimatePoint::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    const int w = FBmpWidth, h = FBmpHeight;
    if (FBmpTmp.isNull()) FBmpTmp = SpreadBitmap(FBmpFormat, QRect(0, 0, w, h), kSpacing, FTagToDir);
    const bool vertical = FTagToDir == 1 || FTagToDir == 3;
    // Horizontal runs last one spacing longer than the spread width: 260 steps at a width of 64,
    // against 128 vertical ones at a height of 32.
    const int last = vertical ? kSpacing * h : kSpacing * w + kSpacing;
    if (++FStep >= last) {
      FStep = last;
      FPageChange = true;
    }
    QImage frame = NewFrame();
    const int extent = vertical ? h : w;
    const int n = FStep;
    if (n < extent) {
      // The leading lines of the spread picture come in at the entry edge, one to one and over the
      // whole area: squeezing n lines into n - 1 and leaving out the last row or column would drop
      // dots while they travel.
      const int sw = FBmpTmp.width(), sh = FBmpTmp.height();
      switch (FTagToDir) {
        // Directions 0 and 1 come in at the right and bottom edge with the first columns or rows
        // of the spread picture; 2 and 3 come in at the left and top edge with its last ones.
        case 0: CopyRectStretch(frame, QRect(w - n, 0, n, h), FBmpTmp, QRect(0, 0, n, h)); break;
        case 1: CopyRectStretch(frame, QRect(0, h - n, w, n), FBmpTmp, QRect(0, 0, w, n)); break;
        case 2: CopyRectStretch(frame, QRect(0, 0, n, h), FBmpTmp, QRect(sw - n, 0, n, h)); break;
        default: CopyRectStretch(frame, QRect(0, 0, w, n), FBmpTmp, QRect(0, sh - n, w, n)); break;
      }
    } else {
      // Takes over as soon as the step count reaches the area's extent, when the incoming lines
      // would span the whole area.
      GatherSpreadBitmap(frame, FBmpTmp, n, kSpacing, FTagToDir);
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 20, 21 interlace

void TAnimateInterlace::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
  if (!Element->IsPreview()) return;
  const int w = FBmpWidth, h = FBmpHeight;
  // Two strips of double width hold old and new rows side by side, and each strip takes half of
  // the rows. The other half stays black there, and black is left out in drawing, so the strips
  // can be laid over one another.
  FBmpTmp1 = BlackFrame(2 * w, h);
  FBmpTmp2 = BlackFrame(2 * w, h);
  for (int r = 0; r < h; ++r) {
    // Either alternate rows or the upper and lower halves move against each other.
    const bool first = FIsHorize ? r % 2 == 0 : r < h / 2;
    // The first set carries the new row on the left, the second on the right.
    QImage& target = first ? FBmpTmp1 : FBmpTmp2;
    CopyRectStretch(target, QRect(first ? 0 : w, r, w, 1), FBmpFormat, QRect(0, r, w, 1));
    CopyRectStretch(target, QRect(first ? w : 0, r, w, 1), FBmpLast, QRect(0, r, w, 1));
  }
}

void TAnimateInterlace::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    const int w = FBmpWidth;
    // Two dots a step, so a width of 64 takes 32 steps; an odd width is caught by the clamp below.
    FStep += 2;
    if (FStep >= w) {
      FStep = w;
      FPageChange = true;
    }
    QImage frame = NewFrame();
    if (!FBmpTmp1.isNull()) {
      // The strips are read through windows moving in opposite directions. With a width of 64 and
      // FStep 10, the first starts at column 54 and shows new columns 54 to 63, then old 0 to 53;
      // the second starts at 10 and shows old 10 to 63, then new 0 to 9.
      DrawBitmapTransparentAt(frame, 0, 0, w - FStep, 0, FBmpTmp1, clBlack);
      DrawBitmapTransparentAt(frame, 0, 0, FStep, 0, FBmpTmp2, clBlack);
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 30, 31 flicker

void TAnimateFlicker::Reset(TLEDElement* Element) {
  // FLastTime and FFlicker are not touched here, so the rhythm of the flashes runs on from one
  // page to the next.
  FIsMask = FInverse;
  TAnimateBase::Reset(Element);
}

void TAnimateFlicker::OnAnimateExecute(TLEDElement* Element) {
  // Flashing has no last step, so the page counts as finished from the first call and goes on
  // flashing through the stay.
  FPageChange = true;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 4294967196 to 100 it gives
  // 200.
  if (now - FLastTime > uint32_t(kFlickerMs)) {
    FLastTime = now;
    if (FFlicker) {
      Element->SendToMartrix(FBmpFormat);
    } else {
      QImage frame = NewFrame();
      if (FIsMask) XorRecolorBitmap(frame, FBmpFormat, FMask);
      // Sent directly, because ShowFrame would put the whole page in place of this frame now that
      // FPageChange is set.
      Element->SendToMartrix(frame);
    }
    FFlicker = !FFlicker;
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 35, 36 circle

void TAnimateCircle::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  const int cx = FBmpWidth / 2, cy = FBmpHeight / 2;
  // Distance from the centre to a corner, so that the largest circle reaches the whole area: 64 by
  // 32 gives 36, which is also the number of steps.
  FRadius = int(std::lrint(std::sqrt(double(cx) * cx + double(cy) * cy)));
  FTag = FClosing;
  FStep = FClosing ? FRadius : 0;
}

void TAnimateCircle::OnAnimateExecute(TLEDElement* Element) {
  // The stay begins only on the call after the last frame. The test of FPageChange keeps that call
  // from making one more step.
  if (CanStep() && !FPageChange) {
    FStep += FTag ? -1 : 1;
    if (FStep < 0) FStep = 0;
    if (FTag ? FStep == 0 : FStep >= FRadius) FPageChange = true;
    const int w = FBmpWidth, h = FBmpHeight;
    const int cx = w / 2, cy = h / 2;
    const long long r2 = (long long)FStep * FStep;
    QImage frame = OldFrameCopy();
    const TDotView<QRgb> target = WriteDots(frame);
    const TDotView<const QRgb> source = ReadDots(FBmpFormat);
    // Copies a dot if the circle has passed it and otherwise returns false to end the line. Along
    // a line the distance to the centre only falls or only rises, so the first refusal holds for
    // the rest. The loops visit just the upper left quarter and leave the other three to
    // CopyPixelQuad.
    auto take = [&](int x, int y) {
      const long long d2 = (long long)(cx - x) * (cx - x) + (long long)(cy - y) * (cy - y);
      if (FTag ? d2 < r2 : d2 > r2) return false;
      CopyPixelQuad(target, source, x, y);
      return true;
    };
    // Closing runs each line from its outer end inwards, opening from the centre outwards; both stop
    // at the circle.
    if (w >= h) {
      for (int y = 0; y <= cy; ++y) {
        if (FTag)
          for (int x = 0; x <= cx && take(x, y); ++x) {
          }
        else
          for (int x = cx; x >= 0 && take(x, y); --x) {
          }
      }
    } else {
      for (int x = 0; x <= cx; ++x) {
        if (FTag)
          for (int y = 0; y <= cy && take(x, y); ++y) {
          }
        else
          for (int y = cy; y >= 0 && take(x, y); --y) {
          }
      }
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 37, 38 turn page

void TAnimateAnger::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
}

void TAnimateAnger::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    const int w = FBmpWidth, h = FBmpHeight;
    // One degree a step, so the angle between head and tail is also the length of the run.
    const int span = std::abs(FAngerHead - FAngerTail);
    if (++FStep >= span) {
      FStep = span;
      FPageChange = true;
    }
    QPoint pivot;
    // The sum is the same whichever end is the head, so both turning directions share a corner: 90
    // with 180 gives 3, 180 with 270 gives 5, 270 with 360 gives 7, and 0 with 90 falls to the
    // default.
    switch ((FAngerHead + FAngerTail) / 90) {
      case 3: pivot = QPoint(0, 0); break;
      case 5: pivot = QPoint(w - 1, 0); break;
      case 7: pivot = QPoint(w - 1, h - 1); break;
      default: pivot = QPoint(0, h - 1); break;
    }
    const bool down = FAngerHead > FAngerTail;
    const int angle = down ? FAngerHead - FStep : FAngerHead + FStep;
    const TColor line = MaskLineColor(FMask);
    QImage frame = NewFrame();
    // The ray has to be in the frame before the fills, which are given its colour as their border.
    if (angle != FAngerTail) DrawRay(frame, frame, angle, line, true, pivot);
    if (FStep == span) {
      frame = FBmpFormat.copy();
    } else {
      // The side numbers swap with the turning direction, so that the old frame keeps the part the
      // ray has yet to sweep.
      FillToLine(frame, FBmpLast, angle, line, down ? 0 : 1, 0, 0, w - 1, h - 1);
      FillToLine(frame, FBmpFormat, angle, line, down ? 1 : 0, 0, 0, w - 1, h - 1);
      if (!FLineShow) DrawRay(frame, FBmpFormat, angle, line, false, pivot);
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 43, 44 clockwise

void TAnimateAngerEx::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
}

void TAnimateAngerEx::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    // Three degrees a step over a half turn makes 60 steps.
    FStep += 3;
    if (FStep >= 180) {
      FStep = 180;
      FPageChange = true;
    }
    QImage frame;
    if (FPageChange) {
      frame = FBmpFormat.copy();
    } else {
      const bool clockwise = FAngerHead < FAngerTail;
      const QPoint centre((FBmpWidth + 1) / 2, (FBmpHeight + 1) / 2);
      // Clockwise runs from 3 up to 177, the other way from 177 down to 3; the last step draws no
      // ray and takes the page whole.
      const int angle = clockwise ? FStep : 180 - FStep;
      const TColor line = MaskLineColor(FMask);
      frame = NewFrame();
      DrawRay(frame, frame, angle, line, true, centre);
      FillSector(frame, FBmpLast, angle, line, clockwise ? 3 : 2, centre);
      FillSector(frame, FBmpFormat, angle, line, clockwise ? 2 : 3, centre);
      DrawRay(frame, FBmpFormat, angle, line, false, centre);
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 39, 40 sector

void TAnimateSector::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
}

void TAnimateSector::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep()) {
    const int w = FBmpWidth, h = FBmpHeight;
    if (++FStep > 89) {
      FStep = 90;
      FPageChange = true;
    }
    const bool opening = FAngerHead == 0;
    // Both rays start at the bottom edge in neighbouring columns, so the halves share none: a
    // width of 64 splits into 0 to 30 and 31 to 63.
    const int cx = (w - 1) / 2, cy = h - 1;
    const TColor line = MaskLineColor(FMask);
    QImage frame = NewFrame();
    if (!FPageChange) {
      if (opening) {
        DrawRay(frame, frame, FStep, line, true, QPoint(cx, cy));
        DrawRay(frame, frame, 360 - FStep, line, true, QPoint(cx - 1, cy));
      } else {
        DrawRay(frame, frame, 90 - FStep, line, true, QPoint(cx, cy));
        DrawRay(frame, frame, 270 + FStep, line, true, QPoint(cx - 1, cy));
      }
    }
    if (FStep == 90) {
      frame = FBmpFormat.copy();
    } else {
      const int m = opening ? 0 : 1;
      FillToLine(frame, FBmpLast, FStep - 1, line, 1 - m, cx, 0, w - 1, cy);
      FillToLine(frame, FBmpFormat, FStep - 1, line, m, cx, 0, w - 1, cy);
      FillToLine(frame, FBmpLast, 360 - FStep, line, m, 0, 0, cx - 1, cy);
      FillToLine(frame, FBmpFormat, 360 - FStep, line, 1 - m, 0, 0, cx - 1, cy);
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 45 mosaic

// Tiles are counted here rather than at the start of preview, so that every run fits the area as it is.
void TAnimateMosaics::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  // Rounded up, so that tiles cut off by the right or bottom edge count too: 64 by 30 dots give 16
  // by 8 tiles.
  FCountW = (FBmpWidth + kTile - 1) / kTile;
  FCountH = (FBmpHeight + kTile - 1) / kTile;
  FCount = FCountW * FCountH;
  FSelect.assign(FCount, false);
  FNumbersUsed = 0;
  FFrame = QImage();
}

int TAnimateMosaics::GetRandom() {
  // Without this test the loop below would never end once all tiles are taken. Draws repeat until
  // a free tile turns up, so the last few tiles need the most tries.
  if (FNumbersUsed >= FCount) return -1;
  for (;;) {
    const int n = AnimateRandom(FCount);
    if (FSelect[n]) continue;
    FSelect[n] = true;
    ++FNumbersUsed;
    return n;
  }
}

void TAnimateMosaics::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep() && !FPageChange) {
    // The result is not needed, since the drawn tile is marked in FSelect. Drawing the last one
    // ends the run at once with the whole page; an area without tiles ends at its first step.
    GetRandom();
    QImage frame;
    if (FNumbersUsed >= FCount) {
      FPageChange = true;
      frame = FBmpFormat.copy();
    } else {
      // FFrame is kept between steps so that only new tiles are copied. It is started over if the
      // size or either picture has changed, which cacheKey reveals, or if a tile already drawn is
      // no longer selected.
      bool whole = FFrame.isNull() || FFrame.size() != QSize(FBmpWidth, FBmpHeight) ||
                   FFormatKey != FBmpFormat.cacheKey() || FLastKey != FBmpLast.cacheKey() ||
                   FDrawn.size() != FSelect.size();
      for (int i = 0; i < FCount && !whole; ++i) whole = FDrawn[i] && !FSelect[i];
      if (whole) {
        FFrame = OldFrameCopy();
        // With no tile marked as drawn, the loop below copies all selected ones again onto the
        // fresh frame.
        FDrawn.assign(FSelect.size(), false);
        FFormatKey = FBmpFormat.cacheKey();
        FLastKey = FBmpLast.cacheKey();
      }
      for (int i = 0; i < FCount; ++i) {
        if (!FSelect[i] || FDrawn[i]) continue;
        // Tiles are numbered row by row: with 16 in a row, tile 18 is column 2 of row 1 and starts
        // at dot (8, 4).
        const QRect tile(kTile * (i % FCountW), kTile * (i / FCountW), kTile, kTile);
        CopyRectStretch(FFrame, tile, FBmpFormat, tile);
        FDrawn[i] = true;
      }
      frame = FFrame;
    }
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 33, 34 squeeze

void TAnimateRangle::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
}

void TAnimateRangle::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep() && !FPageChange) {
    const int w = FBmpWidth, h = FBmpHeight;
    if (++FStep > 89) {
      FStep = 90;
      FPageChange = true;
    }
    const int extent = FDirect % 2 != 0 ? h : w;
    // The step is an angle in degrees, so growth is quick at first and slows towards the end: a
    // width of 64 reaches 32 at step 30 and 64 at step 90.
    const int d = int(std::lrint(extent * SinTable[FStep]));
    QRect target;
    // FDirect names the edge the picture grows from: 0 left, 1 top, 2 right, otherwise bottom.
    switch (FDirect) {
      case 0: target = QRect(0, 0, d, h); break;
      case 1: target = QRect(0, 0, w, d); break;
      case 2: target = QRect(w - d, 0, d, h); break;
      default: target = QRect(0, h - d, w, d); break;
    }
    QImage frame = NewFrame();
    ShrinkKeepLit(frame, FBmpFormat, target, FDirect, FBmpFormat.rect());
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

// ---- 32 turn

void TAnimateTurn::Reset(TLEDElement* Element) {
  TAnimateBase::Reset(Element);
  FStep = 0;
  // The page flipped top to bottom, used while the back of the turning page faces the viewer.
  FBmpTmp = FBmpFormat.mirrored(false, true);
}

void TAnimateTurn::OnAnimateExecute(TLEDElement* Element) {
  if (CanStep() && !FPageChange) {
    const int w = FBmpWidth, h = FBmpHeight;
    if (++FStep > 359) {
      FStep = 360;
      FPageChange = true;
    }
    // Folds the full turn into a tilt of 0 to 90 degrees: 100 becomes 80, 200 becomes 20, 300
    // becomes 60. This keeps the index 90 - a within 0 to 90.
    int a = FStep % 360;
    if (a >= 270)
      a = 360 - a;
    else if (a >= 180)
      a = a - 180;
    else if (a >= 90)
      a = 180 - a;
    // The empty rows above the picture, and as many below. At height 32 a tilt of 60 leaves 16
    // rows, so hh is 8 and rows 8 to 23 are filled.
    const int hh = (h - int(std::lrint(h * SinTable[90 - a]))) / 2;
    const QImage& source = (FStep < 91 || FStep > 270) ? FBmpFormat : FBmpTmp;
    QImage frame = NewFrame();
    // Seen edge on, at a tilt of 90, no rows are left and the frame stays black.
    if (h - 2 * hh > 0) ShrinkKeepLit(frame, source, QRect(0, hh, w, h - 2 * hh), 3, source.rect());
    ShowFrame(Element, frame);
  }
  TAnimateBase::OnAnimateExecute(Element);
}

}  // namespace tavrino
