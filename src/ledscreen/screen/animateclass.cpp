/*
 * Runs the stay and page change shared by the page effects, plus an endless run to the left, and
 * registers the effects by number. In the base class FBmpFormat holds the incoming page and
 * FBmpLast the outgoing one. While FPageChange is clear OnAnimateExecute leaves the page alone;
 * once it is set, the stay is timed, the pages are swapped and Reset starts the next entry.
 * OnDrawExecute then places what was last sent to the matrix.
 */
#include "ledscreen/screen/animateclass.h"

#include <random>

#include "ledscreen/screen/animateclass2.h"
#include "ledscreen/base/animationaid.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/clock.h"

namespace tavrino {

namespace {

int DotSizeOf(const TLEDElement* Element) { return Element->LEDScreen() ? Element->LEDScreen()->Size() : 1; }

// The whole content as the continuous effects run over it.
QImage SourcePicture(const TLEDElement* Element) {
  // A GIF without frames gives a null image, which FormatBmp replaces by a black frame.
  if (Element->IsGif()) return Element->GifShow().Empty() ? QImage() : Element->GifShow().Bitmap();
  return Element->BmpShow();
}

// One engine for all effects, seeded once on first use; SetAnimateRandomSeed restarts it, so the
// same seed repeats the same sequence.
std::mt19937& RandomEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

void SetAnimateRandomSeed(uint32_t ASeed) { RandomEngine().seed(ASeed); }

int AnimateRandom(int AUpper) {
  // The distribution needs a lower bound no greater than the upper one, which zero or a negative
  // AUpper would break. Both bounds are inclusive, hence AUpper - 1 below.
  if (AUpper <= 1) return 0;
  return std::uniform_int_distribution<int>(0, AUpper - 1)(RandomEngine());
}

// The client size must be stored before Reset, because FormatBmp sizes its frames by it. A screen
// type other than 1 to 3 leaves FMask as it was. Outside preview page 0 is sent as it is, without
// building frames.
void TAnimateBase::OnInitAnimateData(TLEDElement* Element) {
  const int type = Element->LEDScreen() ? Element->LEDScreen()->ScreenType() : 1;
  if (type == 1) FMask = 1;
  if (type == 2) FMask = 3;
  if (type == 3) FMask = 7;
  FBmpWidth = Element->ClientWidth();
  FBmpHeight = Element->ClientHeight();
  if (Element->IsPreview()) {
    if (Element->PageCount() > 0)
      Element->SetActivePageIndex(FTagForordReverse ? Element->PageCount() - 1 : 0);
    Reset(Element);
  } else {
    Element->SetActivePageIndex(0);
    Element->SendToMartrix(Element->ActivePage());
  }
  // Until the next OnAnimateExecute sets it, OnDrawExecute uses the page's own height for
  // centring, even in preview.
  FStart = false;
}

void TAnimateBase::OnAnimateExecute(TLEDElement* Element) {
  FStart = true;
  if (!FPageChange) return;
  const uint32_t now = GetTickCount();
  // The first call after the entry has finished just notes the time, so the stay counts from here.
  // A GIF frame spends this one call too.
  if (!FlagWait) {
    FTmrPos = now;
    FlagWait = true;
    return;
  }
  // GIF frames follow each other without the stay.
  const bool stay = !(Element->IsGif() && Element->ActivePageIndex() < Element->PageCount());
  // Counted wide and signed: a negative stay is none, and a long one must not wrap round.
  if (stay && int64_t(Element->StaySeconds()) * 1000 >= int64_t(now - FTmrPos)) return;
  // The finished page has to be kept before Reset, which replaces FBmpFormat.
  FBmpLast = FBmpFormat.copy();
  // Continuous content keeps its page index and simply starts over. Otherwise the index wraps at
  // both ends: three pages run 0, 1, 2, 0 forwards and 0, 2, 1, 0 in reverse.
  if (!Element->FbContinue) {
    const int count = Element->PageCount();
    int index = Element->ActivePageIndex();
    if (FTagForordReverse)
      index = index <= 0 ? count - 1 : index - 1;
    else
      index = index + 1 > count - 1 ? 0 : index + 1;
    Element->SetActivePageIndex(index);
  }
  Reset(Element);
}

void TAnimateBase::OnDrawExecute(TLEDElement* Element) {
  if (Element->IsPreview() && FStart) {
    Element->DrawMatrix(0, 0);
    return;
  }
  const int pageHeight = Element->ActivePage().height();
  const int clientHeight = Element->ClientHeight();
  // Halved in whole dots before scaling, so the picture stays on the dot grid: a page 15 high in
  // an area of 32 at dot size 4 gives 17 / 2 = 8 dots, that is 32.
  const int dy = pageHeight < clientHeight ? (clientHeight - pageHeight) / 2 * DotSizeOf(Element) : 0;
  Element->DrawMatrix(0, dy);
}

void TAnimateBase::SetActivePage(TLEDElement* AElement, int AIndex) {
  // A page turned to while the finished one stays comes in over it, as the next page would.
  if (AElement->IsPreview() && FlagWait && !AElement->FbContinue) FBmpLast = FBmpFormat.copy();
  AElement->SetActivePageIndex(AIndex < AElement->PageCount() ? AIndex : 0);
  // In preview the effect starts over for the page now shown, so that the pictures an effect derives
  // from the new frame (spread, interlaced, upside down) are made from this page, not the one before.
  if (AElement->IsPreview())
    Reset(AElement);
  else
    FormatBmp(AElement);
}

// Rebuilds the frame but leaves FlagWait and FPageChange alone, so a running entry or stay goes on
// from where it is.
void TAnimateBase::ContentChanged(TLEDElement* Element) {
  FormatBmp(Element);
  // Steps only compose frames while the effect runs: during the stay the page shows as it is now.
  if (FPageChange && !Element->FbContinue) Element->SendToMartrix(FBmpFormat);
}

// A caller that wants the present page as the outgoing one must copy FBmpFormat to FBmpLast first,
// as FormatBmp replaces it.
void TAnimateBase::Reset(TLEDElement* Element) {
  FlagWait = false;
  FPageChange = false;
  FormatBmp(Element);
}

// Continuous content is kept at its own size, while a page goes into a frame of the client size.
// An FBmpLast of another size is replaced by black, so old and new frames match in paged mode.
void TAnimateBase::FormatBmp(TLEDElement* Element) {
  if (Element->FbContinue) {
    FBmpFormat = AsRGB32(SourcePicture(Element)).copy();
    if (FBmpFormat.isNull()) FBmpFormat = BlackFrame(FBmpWidth, FBmpHeight);
    if (FBmpLast.isNull()) FBmpLast = BlackFrame(FBmpFormat.width(), FBmpFormat.height());
    return;
  }
  if (FBmpLast.isNull() || FBmpLast.width() != FBmpWidth || FBmpLast.height() != FBmpHeight)
    FBmpLast = BlackFrame(FBmpWidth, FBmpHeight);
  FBmpFormat = BlackFrame(FBmpWidth, FBmpHeight);
  const QImage page = AsRGB32(Element->ActivePage());
  if (page.isNull()) return;
  int top = 0;
  // A page 20 high in an area of 32 starts at row 6; a taller page and GIF frames start at row 0.
  // Source and target rectangles are equal in size, so nothing is scaled.
  if (page.height() < FBmpHeight && !Element->IsGif()) top = (FBmpHeight - page.height()) / 2;
  CopyRectStretch(FBmpFormat, QRect(0, top, page.width(), page.height()), page, page.rect());
}

// Once the entry has finished, the complete page replaces AFrame, whatever the last step composed.
void TAnimateBase::ShowFrame(TLEDElement* Element, const QImage& AFrame) {
  if (FPageChange && !Element->FbContinue)
    Element->SendToMartrix(FBmpFormat);
  else
    Element->SendToMartrix(AFrame);
}

QImage TAnimateBase::NewFrame() const { return BlackFrame(FBmpWidth, FBmpHeight); }

// A separate image, so that a step can draw the new page over the old one without changing
// FBmpLast.
QImage TAnimateBase::OldFrameCopy() const {
  QImage frame = BlackFrame(FBmpWidth, FBmpHeight);
  CopyRectStretch(frame, frame.rect(), FBmpLast, frame.rect());
  return frame;
}

void TAnimateMoveToLeft::ShowTwice(TLEDElement* Element) {
  const QImage source = AsRGB32(SourcePicture(Element));
  // The wrap length for OnAnimateExecute. The second copy fills the area up to its right edge as
  // long as the source is at least as wide as the area.
  FLen = source.width();
  // Two copies side by side, so that the wrap from -FLen back to 0 shows no jump.
  QImage twice = BlackFrame(2 * FLen, source.height());
  CopyRectStretch(twice, QRect(0, 0, FLen, source.height()), source, source.rect());
  CopyRectStretch(twice, QRect(FLen, 0, FLen, source.height()), source, source.rect());
  Element->SendToMartrix(twice);
}

// Does not call the base method, so FMask and the stored client size are not set here. In preview
// the strip starts just beyond the right edge.
void TAnimateMoveToLeft::OnInitAnimateData(TLEDElement* Element) {
  if (Element->IsPreview()) {
    P = QPoint(Element->ClientWidth(), 0);
    FbFirst = true;
    ShowTwice(Element);
  } else {
    Element->SetActivePageIndex(0);
    Element->SendToMartrix(Element->ActivePage());
    P.setX(0);
  }
}

// P is kept, so the run goes on from its place. If the new strip is shorter, the next step wraps:
// at -80 with a new FLen of 50, P.x goes to 0 and then -1.
void TAnimateMoveToLeft::ContentChanged(TLEDElement* Element) { ShowTwice(Element); }

void TAnimateMoveToLeft::OnAnimateExecute(TLEDElement*) {
  // Wraps before stepping: with FLen 100, the position after -100 is -1, not 0. As -100 and 0 show
  // the same picture, the movement stays at one dot a step.
  if (P.x() <= -FLen) {
    P.setX(0);
    FbFirst = false;
  }
  P.rx() -= 1;
}

void TAnimateMoveToLeft::OnDrawExecute(TLEDElement* Element) {
  const int n = DotSizeOf(Element);
  Element->DrawMatrix(P.x() * n, P.y() * n);
}

namespace {

struct TEntryAnimation {
  int No;
  TAnimateClassObj Class;
};

// The numbers do not follow the row order: the eighth row is 8, the ninth 22. When a row is moved,
// its number must move with its class.
const TEntryAnimation kEntryAnimations[] = {
    {1, AnimateClassOf<TAnimateShow>()},
    {2, AnimateClassOf<TAnimateMoveLeftIn>()},
    {3, AnimateClassOf<TAnimateMoveRightIn>()},
    {4, AnimateClassOf<TAnimateMoveUpIn>()},
    {5, AnimateClassOf<TAnimateMoveDownIn>()},
    {6, AnimateClassOf<TAnimateOpenLeft>()},
    {7, AnimateClassOf<TAnimateOpenUp>()},
    {8, AnimateClassOf<TAnimateOpenRight>()},
    {22, AnimateClassOf<TAnimateCloseHorizontal>()},
    {24, AnimateClassOf<TAnimateCloseVertical>()},
    {23, AnimateClassOf<TAnimateOpenHorizontal>()},
    {25, AnimateClassOf<TAnimateOpenVertical>()},
    {9, AnimateClassOf<TAnimateSnow>()},
    {10, AnimateClassOf<TAnimatebubble>()},
    {11, AnimateClassOf<TAnimatePointToLeft>()},
    {12, AnimateClassOf<TAnimateExtrudeDown>()},
    {33, AnimateClassOf<TAnimateRangleUp>()},
    {34, AnimateClassOf<TAnimateRangleDown>()},
    {15, AnimateClassOf<TAnimateLaserLeft>()},
    {13, AnimateClassOf<TAnimateLaserUp>()},
    {14, AnimateClassOf<TAnimateLaserDown>()},
    {16, AnimateClassOf<TAnimatePictureClose>()},
    {17, AnimateClassOf<TAnimatePictureOpen>()},
    {18, AnimateClassOf<TAnimatePictureLeft>()},
    {19, AnimateClassOf<TAnimatePictureRight>()},
    {20, AnimateClassOf<TAnimateInterlaceHorizontal>()},
    {21, AnimateClassOf<TAnimateInterlaceUpDown>()},
    {26, AnimateClassOf<TAnimateRandom>()},
    {27, AnimateClassOf<TAnimateArabRight>()},
    {28, AnimateClassOf<TAnimateShutterHorizontal>()},
    {29, AnimateClassOf<TAnimateShutterVertical>()},
    {30, AnimateClassOf<TAnimateFlickerBlack>()},
    {31, AnimateClassOf<TAnimateFlickerLight>()},
    {32, AnimateClassOf<TAnimateTurn>()},
    {35, AnimateClassOf<TAnimateCircleClose>()},
    {36, AnimateClassOf<TAnimateCircleOpen>()},
    {37, AnimateClassOf<TAnimateTurnPageLeft>()},
    {38, AnimateClassOf<TAnimateTurnPageRight>()},
    {40, AnimateClassOf<TAnimateSectorClose>()},
    {39, AnimateClassOf<TAnimateSectorOpen>()},
    {41, AnimateClassOf<TAnimateObliqueLeft>()},
    {42, AnimateClassOf<TAnimateObliqueRight>()},
    {43, AnimateClassOf<TAnimateClockwiseEx>()},
    {44, AnimateClassOf<TAnimateCounterclockwiseEx>()},
    {45, AnimateClassOf<TAnimateMosaics>()},
};

}  // namespace

// Number 0, the continuous run, is registered apart; the table covers 1 to 45 without gaps or
// duplicates.
void RegisterEntryAnimations(TAnimateMgr& AMgr) {
  AMgr.Register(0, AnimateClassOf<TAnimateMoveToLeft>());
  for (const TEntryAnimation& e : kEntryAnimations) AMgr.Register(e.No, e.Class);
}

}  // namespace tavrino
