/*
 * Turns an area's content into LED dots on its screen's back buffer. New content goes into a GIF
 * or a bitmap, SetActivePageIndex cuts one page of client size out of it, SendToMartrix makes dots
 * of a page, and Draw or DrawMatrix copies them to the canvas. The effect object steers this: a
 * timer tick lets it step, then the screen is asked to repaint. Position and size setters store
 * the value, carry the border along and then call the virtual hooks. SetLEDScreen has to run
 * before Create, which takes the timer manager from the screen.
 */
#include "ledscreen/screen/ledelement.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/document/areabounds.h"
#include "ledscreen/base/textout.h"

namespace tavrino {

namespace {

constexpr int kGifAnimateStyle = 1;
constexpr int kRightEndEffect = 27;  // continuous content that enters from the right end

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
// Integer division rounds towards zero, so negative values take their own branch to round down: -3
// gives -8, not 0. CeilTo8 mirrors it: 13 gives 16.
int FloorTo8(int v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); }
int CeilTo8(int v) { return -FloorTo8(-v); }

// Copies ASource's rectangle one to one onto ADest at ADestTopLeft.
void CopyRect(QImage& ADest, const QPoint& ADestTopLeft, const QImage& ASource, const QRect& ASourceRect) {
  QPainter painter(&ADest);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(ADestTopLeft, ASource, ASourceRect);
}

}  // namespace

TLEDElement::TLEDElement() : FGifShow(std::make_unique<gif::TGIFImage>()) {}

TLEDElement::~TLEDElement() {
  FAMTimer.reset();  // first, so that no tick reaches a half-destroyed area
  FBackGround.reset();
  FLEDBorder.reset();
  FAnimateIntf.reset();
}

void TLEDElement::SetLEDScreen(TLEDScreen* AValue) {
  FLEDScreen = AValue;
  FWidth = FHeight = 1;
}

void TLEDElement::Create() {
  auto mgr = FLEDScreen ? FLEDScreen->TimerManager() : std::shared_ptr<TMMTimerMgr>();
  FAMTimer = std::make_unique<TMMTimer>(nullptr, mgr);
  // An interval of 0 keeps the timer off even in preview, until SetAnimateSpeed sets one.
  FAMTimer->SetInterval(0);
  FAMTimer->SetEnabled(false);
  FAMTimer->SetOnTimer([this](TMMTimerObject*) { DoAnimateTimer(); });
  FActivePage = QImage();
  FMartrixBitmap = QImage();
  FMatrixDots = {};
  FMatrixPending = false;
  FMatrixDotsKey = 0;
  FBmpShow = QImage();
  FGifShow->Clear();
  FLEDBorder = std::make_unique<TLEDBorder>(mgr);
  FLEDBorder->SetLEDScreen(FLEDScreen);
  FLEDBorder->SetBoundRect(BoundsRect());
  // Made before the first resize, which area kinds answer by rebuilding content over it.
  FBackGround = std::make_unique<TLEDBackGround>(this, mgr);
  SetAnimateStyle(-1);
  SetLeft(1);
  SetTop(1);
  SetWidth(1);
  SetHeight(1);
  FbContinue = false;
  FbHtoV = false;
}

// Outside preview the effect starts over, which for effect -1 means page 0. In preview the running
// effect is left where it is and only a repaint is asked for.
void TLEDElement::RefreshBitmap() {
  if (FAnimateIntf && !IsPreview()) FAnimateIntf->OnInitAnimateData(this);
  Paint();
}

void TLEDElement::ResetPage() {
  // In preview nothing is edited: new content is the live kinds' next second or count, which the card draws
  // as it goes. The effect plays on over it from the page it is on, instead of holding the old picture
  // until its page ends.
  if (IsPreview() && FAnimateIntf) {
    // New content can have fewer pages: on index 3 with only 2 pages left, the effect goes back to
    // page 0. Otherwise the same page is cut again first, as ContentChanged may read ActivePage.
    if (FActivePageIndex < PageCount()) {
      SetActivePageIndex(FActivePageIndex);
      FAnimateIntf->ContentChanged(this);
    } else {
      FAnimateIntf->SetActivePage(this, 0);
    }
    Paint();
    return;
  }
  SetActivePageIndex(0);
  Paint();
}

void TLEDElement::PreviewChanged(bool) {}

void TLEDElement::DoResize() {
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  if (!IsGif()) RefreshBitmap();
}

void TLEDElement::DoResizeEnd() { Paint(); }

void TLEDElement::DoMove() {
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
}

void TLEDElement::DoMoveEnd() {}

void TLEDElement::Paint() {
  // Where the area was drawn last and where it is now; the rest of the screen stays.
  if (FLEDScreen) FLEDScreen->Paint(FPaintedRect.united(PaintExtent()));
}

QRect TLEDElement::PaintExtent() const {
  constexpr int kHandleReach = 5;  // selection handles stand 4 pixels outside the rectangle
  return ShowRect().adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach);
}

void TLEDElement::SetLeft(int AValue) {
  FLeft = AValue;
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  DoMove();
}

void TLEDElement::SetTop(int AValue) {
  FTop = AValue;
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  DoMove();
}

// The border has the new rectangle before the virtual DoResize runs, so an override finds it up to
// date whether or not it calls the base.
void TLEDElement::SetWidth(int AValue) {
  FWidth = AValue;
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  DoResize();
}

void TLEDElement::SetHeight(int AValue) {
  FHeight = AValue;
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  DoResize();
}

int TLEDElement::BorderSize() const { return FLEDBorder ? FLEDBorder->BorderSize() : 0; }

// Unlike ClientWidth and ClientHeight, this does not stop at 0: a width of 6 with a border of 4
// gives a rectangle of width -2.
QRect TLEDElement::ClientRect() const {
  const int b = BorderSize();
  return QRect(FLeft + b, FTop + b, FWidth - 2 * b, FHeight - 2 * b);
}

int TLEDElement::ClientWidth() const { return std::max(0, FWidth - 2 * BorderSize()); }
int TLEDElement::ClientHeight() const { return std::max(0, FHeight - 2 * BorderSize()); }

int TLEDElement::DotSize() const { return FLEDScreen ? FLEDScreen->Size() : 1; }

// From dot size 2 on, the picture starts one pixel in. At size 4, an area with left 2 and width 10
// starts at pixel 9 and is 40 wide; at size 1, dots and pixels are the same.
QRect TLEDElement::ShowRect() const {
  const int n = DotSize();
  if (n <= 1) return BoundsRect();
  return QRect(n * FLeft + 1, n * FTop + 1, n * FWidth, n * FHeight);
}

QRect TLEDElement::ClientPixelRect() const {
  const int n = DotSize();
  if (n < 2) return QRect(ClientLeft(), ClientTop(), ClientWidth(), ClientHeight());
  return QRect(n * ClientLeft() + 1, n * ClientTop() + 1, n * ClientWidth(), n * ClientHeight());
}

// Writes the fields directly, so neither DoMove nor DoResize runs and the page stays cut for the
// old size until something refreshes it. Only the border follows here.
bool TLEDElement::AdaptSize() {
  if (!FLEDScreen) return false;
  const QRect cut = CutIntoClient(BoundsRect(), FLEDScreen->ClientRect());
  if (cut == BoundsRect()) return false;
  FLeft = cut.x();
  FTop = cut.y();
  FWidth = cut.width();
  FHeight = cut.height();
  if (FLEDBorder) FLEDBorder->SetBoundRect(BoundsRect());
  return true;
}

void TLEDElement::AutoFindPosition() {
  if (!FLEDScreen) return;
  const int sl = FLEDScreen->ClientLeft(), st = FLEDScreen->ClientTop();
  const int sw = FLEDScreen->ClientWidth(), sh = FLEDScreen->ClientHeight();
  const QRect client = FLEDScreen->ClientRect();
  auto isFree = [&](int x, int y) {
    if (!client.contains(x, y)) return false;
    for (int i = 0; i < FLEDScreen->ElementCount(); ++i) {
      const TLEDElement* e = FLEDScreen->Element(i);
      // The area itself may already be on the screen's list and must not block its own place.
      if (e != this && e->BoundsRect().contains(x, y)) return false;
    }
    return true;
  };
  // Every point of the client area is tried, also below and right of the border's inset.
  int x0 = -1, y0 = -1;
  // The scan goes row by row from the top left; the test of x0 ends the outer loop once the inner
  // one has found a point.
  for (int y = st; y < st + sh && x0 < 0; ++y)
    for (int x = sl; x < sl + sw; ++x)
      if (isFree(x, y)) {
        x0 = x;
        y0 = y;
        break;
      }
  // The width is measured along the top row and the height along the left column, each up to half
  // the client area. On an empty screen 128 dots wide, the new area becomes 64 wide.
  if (x0 >= 0) {
    int right = x0, bottom = y0;
    while (isFree(right, y0) && right - x0 < sw / 2) ++right;
    while (isFree(x0, bottom) && bottom - y0 < sh / 2) ++bottom;
    SetLeft(x0);
    SetTop(y0);
    SetWidth(right - x0);
    SetHeight(bottom - y0);
  } else {
    // With no free point left, the area takes the top left quarter, over whatever is there.
    SetLeft(sl);
    SetTop(st);
    SetWidth(sw / 2);
    SetHeight(sh / 2);
  }
  // DoResize in the base leaves out GIF areas, so this call is the one that refreshes them.
  RefreshBitmap();
  if (FLEDScreen->OnElementMoveSize) FLEDScreen->OnElementMoveSize(FLEDScreen, this);
  Paint();
}

// The picture goes to the store that PageCount and CutPage read for this kind of area. ResetPage
// has to follow, as the page index and the cut page still belong to the old content.
void TLEDElement::SetSourceGraphic(const QImage& AValue) {
  if (IsGif()) {
    if (AValue.isNull())
      FGifShow->Clear();
    else
      FGifShow->Assign(AValue);
  } else {
    FBmpShow = AValue;
  }
  ResetPage();
}

void TLEDElement::SetSourceGraphic(gif::TGIFImage& AValue) {
  if (IsGif())
    FGifShow->Assign(&AValue);
  else
    FBmpShow = AValue.Empty() ? QImage() : AsRGB32(AValue.Bitmap());
  ResetPage();
}

int TLEDElement::PageCount() const {
  if (IsGif()) return FGifShow->Images().Count();
  const int w = FBmpShow.width(), h = FBmpShow.height();
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw < 1 || ch < 1) return 1;
  // Content larger both ways is paged along the side that exceeds the client area by the greater
  // factor, compared by cross-multiplying to avoid fractions. For a 64 x 32 client, 200 x 40
  // content compares 2560 < 6400 and gives 4 pages across; 100 x 100 compares 6400 < 3200 and
  // gives 4 pages down.
  if (w > cw && h > ch) return h * cw < w * ch ? CeilDiv(w, cw) : CeilDiv(h, ch);
  if (w > cw) return CeilDiv(w, cw);
  if (h > ch) return CeilDiv(h, ch);
  return 1;
}

// An index outside the pages is ignored and the present page stays; this also covers a GIF without
// frames, whose count is 0. Without a client area the index falls to 0 and nothing is cut. In
// preview the dots are left to the effect, which decides what goes into them.
void TLEDElement::SetActivePageIndex(int AValue) {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) {
    FActivePageIndex = 0;
    return;
  }
  const int pages = PageCount();
  if (AValue < 0 || AValue > pages - 1) return;
  FActivePageIndex = AValue;
  CutPage(AValue);
  if (!IsPreview()) SendToMartrix(FActivePage);
  Paint();
}

void TLEDElement::CutPage(int AIndex) {
  const int cw = ClientWidth(), ch = ClientHeight();
  FActivePage = QImage(cw, ch, QImage::Format_RGB32);
  FActivePage.fill(Qt::black);
  if (IsGif()) {
    DrawBitmapFit(FActivePage, AsRGB32(FGifShow->Images()[AIndex]->Bitmap()));
    return;
  }
  if (FBmpShow.isNull()) return;
  const int w = FBmpShow.width(), h = FBmpShow.height();
  const int pages = PageCount();
  // Rectangles as left, top, right, bottom.
  int sl = 0, st = 0, sr = cw, sb = ch;
  int dl = 0, dt = 0;
  if (h < ch) {
    sb = h;
    dt = (ch - h) / 2;
  }
  if (w < cw) {
    sr = w;
    dl = (cw - w) / 2;
  }
  // Content larger both ways is cut the way its pages were counted.
  const bool vertical = h > ch && (w <= cw || !(h * cw < w * ch));
  if (vertical) {
    st = ch * AIndex;
    sb = std::min(st + ch, h);
  } else if (w > cw && FbContinue && FLEDAnimateStyle == kRightEndEffect) {
    // Pages are counted back from the right end, so the last one is full and the first one carries
    // the gap on its left. With 150 columns and a 64 wide client there are 3 pages: page 0 takes
    // columns 0 to 21 and draws them at 42, page 2 takes 86 to 149.
    sr = w - cw * (pages - AIndex - 1);
    sl = sr - cw;
    if (sl < 0) {
      sl = 0;
      dl = cw * pages - w;
    }
  } else if (w > cw) {
    sl = cw * AIndex;
    sr = std::min(sl + cw, w);
  }
  if (sr > sl && sb > st) CopyRect(FActivePage, QPoint(dl, dt), FBmpShow, QRect(sl, st, sr - sl, sb - st));
}

void TLEDElement::SendToMartrix(const QImage& ABitmap) { BuildMatrixBitmap(ABitmap, clRed, clBlack, true); }

void TLEDElement::BuildMatrixTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const QString& AFont,
                                      TColor ForeColor, TColor BackColor) {
  if (FWidth <= 0 || FHeight <= 0) return;
  // The namespace is named because the member of the same name hides the free function.
  tavrino::BuildMatrixTextWrap(ABitmap, AWidth, AText, AFont, ForeColor, BackColor, ClientHeight());
}

void TLEDElement::BuildMatrixTextLine(QImage& ABitmap, const QString& AText, const QString& AFont,
                                      TColor ForeColor, TColor BackColor) {
  tavrino::BuildMatrixTextLine(ABitmap, AText, AFont, ForeColor, BackColor);
}

// From dot size 2 on, only the small dot picture is made and the enlarged one is marked as
// pending; at size 1 the bitmap is made at once. The key goes back to 0 so that no earlier bitmap
// can pass for these dots.
void TLEDElement::BuildMatrixBitmap(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor,
                                    bool DrawColor) {
  FMatrixFrom = {AGrapicSource, ForeColor, BackColor, DrawColor};
  FMatrixDotsKey = 0;
  if (DotSize() >= 2) {
    FMatrixDots = tavrino::BuildMatrixDots(AGrapicSource, ForeColor, BackColor, DrawColor, DotSize());
    FMartrixBitmap = QImage();
    FMatrixPending = true;
  } else {
    FMatrixDots = {};
    FMartrixBitmap = tavrino::BuildMatrixBitmap(AGrapicSource, ForeColor, BackColor, DrawColor, DotSize());
    FMatrixPending = false;
  }
}

void TLEDElement::RebuildMatrix() {
  // Works from a copy because BuildMatrixBitmap assigns FMatrixFrom while its source argument is
  // still in use.
  const auto from = FMatrixFrom;
  BuildMatrixBitmap(from.Source, from.Fore, from.Back, from.DrawColor);
}

void TLEDElement::MakeMatrixBitmap() const {
  if (!FMatrixPending) return;
  FMatrixPending = false;
  FMartrixBitmap = EnlargedDots(FMatrixDots);
  // QImage changes its cache key when its pixels are written, so an equal key later proves the
  // bitmap still matches the dots. 0 stands for no match.
  FMatrixDotsKey = FMartrixBitmap.isNull() ? 0 : FMartrixBitmap.cacheKey();
}

const QImage& TLEDElement::MartrixBitmap() const {
  MakeMatrixBitmap();
  return FMartrixBitmap;
}

QImage& TLEDElement::MartrixBitmap() {
  MakeMatrixBitmap();
  return FMartrixBitmap;
}

int TLEDElement::GetTextMatrixWidth(const TLEDCanvas& ACanvas, const QString& Text) const {
  return ACanvas.TextWidth(Text) * DotSize();
}

int TLEDElement::GetTextMatrixHeight(const TLEDCanvas& ACanvas, const QString& Text) const {
  return ACanvas.TextHeight(Text) * DotSize();
}

QImage* TLEDElement::Canvas() const { return FLEDScreen ? &FLEDScreen->Canvas() : nullptr; }

void TLEDElement::Draw(int X, int Y, const QImage& ASource) {
  QImage* canvas = Canvas();
  if (!canvas || canvas->isNull() || ASource.isNull()) return;
  // The canvas need not start at the screen's first pixel, so screen pixels are moved by its
  // origin before drawing.
  const QRect rect = ClientPixelRect().translated(-FLEDScreen->CanvasOrigin());
  // The matrix bitmap as built is drawn from its dots, a fraction of its size; an effect that wrote
  // into it since has changed its key.
  const TRepeatedRows* repeats = FLEDScreen->CanvasRepeats();
  const bool same = FMatrixDotsKey != 0 && ASource.cacheKey() == FMatrixDotsKey
                        ? DrawShiftedTransparent(*canvas, rect, X, Y, FMatrixDots, clBlack, repeats)
                        : DrawShiftedTransparent(*canvas, rect, X, Y, ASource, clBlack, repeats);
  if (!same) FLEDScreen->CanvasRowsDiffer();
}

// While the enlarged bitmap is pending, the dots are drawn directly and the bitmap is not made at
// all. Once it exists, Draw compares its key to choose between the two.
void TLEDElement::DrawMatrix(int X, int Y) {
  if (!FMatrixPending) {
    Draw(X, Y, FMartrixBitmap);
    return;
  }
  QImage* canvas = Canvas();
  if (!canvas || canvas->isNull()) return;
  const QRect rect = ClientPixelRect().translated(-FLEDScreen->CanvasOrigin());
  if (!DrawShiftedTransparent(*canvas, rect, X, Y, FMatrixDots, clBlack, FLEDScreen->CanvasRepeats()))
    FLEDScreen->CanvasRowsDiffer();
}

void TLEDElement::DrawRect(const QRect& ADestRect, const QImage& ASource, const QRect& ASourceRect) {
  QImage* canvas = Canvas();
  if (!canvas || canvas->isNull() || ASource.isNull() || ADestRect.isEmpty() || ASourceRect.isEmpty()) return;
  // Fast scaling repeats pixels without mixing them. Smooth scaling would blend black into
  // neighbouring colours, and those pixels would no longer be left out as black.
  const QImage part = AsRGB32(ASource).copy(ASourceRect).scaled(ADestRect.size(), Qt::IgnoreAspectRatio,
                                                                  Qt::FastTransformation);
  if (!DrawShiftedTransparent(*canvas, ADestRect.translated(-FLEDScreen->CanvasOrigin()), 0, 0, part, clBlack,
                              FLEDScreen->CanvasRepeats()))
    FLEDScreen->CanvasRowsDiffer();
}

// Both edges are widened to multiples of 8 on the screen's grid, so the position counts as well as
// the width: 12 dots from left 6 end at 18 and span 0 to 24, which is 3 bytes a row.
int TLEDElement::GetClientRectSize() const {
  const int left = ClientLeft(), right = ClientLeft() + ClientWidth();
  return ClientHeight() * (CeilTo8(right) - FloorTo8(left)) / 8;
}

int TLEDElement::GetElementSize() const {
  const int type = FLEDScreen ? FLEDScreen->ScreenType() : 1;
  const double kb = double(PageCount()) * type * GetClientRectSize() / 1024.0;
  // An estimate of 2.5 becomes 2 and 3.5 becomes 4; 0.2 rounds to 0 and is raised to 1.
  return std::max(1, int(std::nearbyint(kb)));  // the default rounding mode: halves to even
}

// Paged content gives 1 for a single line, else 0. Continuous content gives 2 for style 4 and 1
// for other styles, and FbHtoV swaps the two.
int TLEDElement::getSaveBmpType() const {
  if (!FbContinue) return FisLine ? 1 : 0;
  int type = FLEDAnimateStyle == 4 ? 2 : 1;
  if (FbHtoV) type = type == 1 ? 2 : 1;
  return type;
}

void TLEDElement::SetAnimateStyle(int AValue) {
  FLEDAnimateStyle = AValue;
  FAnimateIntf.reset();
  // A GIF area gets the GIF effect whatever number is asked for, while AnimateStyle still returns
  // that number. The object is new each time, so no progress carries over from the effect before.
  FAnimateIntf = GetElementAnimation(IsGif() ? kGifAnimateStyle : AValue);
  if (FAnimateIntf) FAnimateIntf->OnInitAnimateData(this);
  Paint();
}

// The speed is not stored but read back from the timer. Before one is set, the interval of 0 is
// not in the table and reads as 16.
int TLEDElement::AnimateSpeed() const { return FAMTimer ? IntervalToAnimateSpeed(FAMTimer->Interval()) : 16; }

void TLEDElement::SetAnimateSpeed(int AValue) {
  if (FAMTimer) FAMTimer->SetInterval(AnimateSpeedToInterval(AValue));
}

void TLEDElement::SetHAlign(TLEDAlign AValue) {
  FHAlign = AValue;
  Paint();
}

void TLEDElement::SetVAlign(TLEDAlign AValue) {
  FVAlign = AValue;
  Paint();
}

void TLEDElement::DoAnimateTimer() {
  if (FAnimateIntf) FAnimateIntf->OnAnimateExecute(this);
  Paint();
}

void TLEDElement::DrawAnimation() {
  if (FAnimateIntf) FAnimateIntf->OnDrawExecute(this);
}

// IsPreview reads the screen's state and not AValue, so the screen has to switch its state first
// for the effect to start in the right mode. PreviewChanged runs before the effect starts, so
// content an area kind changes there is already in place.
void TLEDElement::SetElementPreview(bool AValue) {
  if (FAMTimer) FAMTimer->SetEnabled(AValue && FAMTimer->Interval() != 0);
  if (FBackGround) FBackGround->SetBackGroundPreview(AValue);
  if (FLEDBorder) FLEDBorder->SetPreview(AValue);
  PreviewChanged(AValue);
  if (FAnimateIntf) {
    FAnimateIntf->OnInitAnimateData(this);
    FAnimateIntf->OnDrawExecute(this);
  }
}

bool TLEDElement::IsPreview() const { return FLEDScreen && FLEDScreen->IsPreview(); }

}  // namespace tavrino
