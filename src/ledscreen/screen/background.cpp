/*
 * Keeps a source bitmap or GIF, turns it into a client-sized thresholded picture, and paints that
 * as LED dots behind an area's content. Work is deferred: RefreshBitmap records the size and
 * threshold wanted, and ShowPic, ShowFrame or ShowGif make the picture when painting or a caller
 * first needs it. A new source, threshold or client size therefore shows only after RefreshBitmap.
 * While the preview runs, the timer advances a shared frame index that PaintBackGround wraps to
 * the number of prepared frames.
 */
#include "ledscreen/screen/background.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/mmtimer.h"
#include "platform/base/errors.h"
#include "platform/system/dmservices.h"

namespace tavrino {

namespace {
constexpr int kMaxGifIndex = 10000;
constexpr int kPreparedFrameDelay = 30;
}  // namespace

TLEDBackGround::TLEDBackGround(TLEDElement* AE, std::shared_ptr<TMMTimerMgr> ATimerMgr)
    : FTimer(std::make_unique<TMMTimer>(nullptr, std::move(ATimerMgr))),
      FE(AE),
      FBGGif(std::make_unique<gif::TGIFImage>()),
      FShowGif(std::make_unique<gif::TGIFImage>()) {
  FTimer->SetOnTimer([this](TMMTimerObject*) { DoFrameTimer(); });
  FTimer->SetEnabled(false);
}

TLEDBackGround::~TLEDBackGround() {
  FTimer.reset();  // first, so that no tick reaches a half-destroyed background
}

// Tells of the source only; with no room in the client rectangle this is true while nothing is
// prepared to paint.
bool TLEDBackGround::HasPicture() const { return FPictureIsGif ? !FBGGif->Empty() : !FBGPicture.isNull(); }

void TLEDBackGround::SetPicture(const QImage& AValue) {
  // Must come before the GIF source is cleared: frames still to be made are read from it. With
  // five frames and two already painted, the other three are made here, so the prepared GIF stays
  // complete until the next RefreshBitmap.
  SettleGif();
  FBGPicture = AValue;
  FBGGif->Clear();
  FPictureIsGif = false;
}

void TLEDBackGround::SetPicture(gif::TGIFImage& AValue) {
  SettleGif();
  FBGGif->Assign(&AValue);
  FBGPicture = QImage();
  FPictureIsGif = true;
}

// Unlike SetPicture, drops the prepared pictures too, without finishing pending frames, so nothing
// of the old background can be painted or asked for.
void TLEDBackGround::ClearPicture() {
  FBGPicture = QImage();
  FBGGif->Clear();
  FPictureIsGif = false;
  FShowSource = QImage();
  FShowPic = QImage();
  FShowGif->Clear();
  FShowGifPending = false;
  FShowFrames.clear();
  FGifIndex = 0;
}

void TLEDBackGround::LoadPictureFromFile(const QString& AFileName) {
  QString reason;
  bool gif = false;
  QImage bitmap;
  auto picture = std::make_unique<gif::TGIFImage>();
  {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
      // The content decides, not the file extension. Peeking leaves the three bytes unread, so
      // either reader starts at the beginning of the file.
      reason = SystemReasonText(file.errorString());
    } else if (file.peek(3) == "GIF") {
      gif = true;
      try {
        picture->LoadFromStream(file);
      } catch (const Exception& e) {
        reason = e.Message();
        picture->Clear();
      }
      if (reason.isEmpty() && picture->Empty()) reason = QStringLiteral("no frames");
    } else {
      QImageReader reader(&file);
      bitmap = reader.read();
      if (bitmap.isNull()) reason = reader.errorString();
    }
  }
  if (!reason.isEmpty()) {
    ClearPicture();
    if (FE) FE->Paint();
    throw ELEDScreenError(
        LangText(QStringLiteral("主界面元素/背景图片无法读取")).arg(QFileInfo(AFileName).fileName(), reason));
  }
  if (gif)
    SetPicture(*picture);
  else
    SetPicture(bitmap.convertToFormat(QImage::Format_RGB32));
  RefreshBitmap();
}

uint32_t TLEDBackGround::Delay() const { return FTimer->Interval(); }
void TLEDBackGround::SetDelay(uint32_t AValue) { FTimer->SetInterval(AValue); }

void TLEDBackGround::SetBackGroundType(int AValue) {
  FBackGroundType = AValue;
  FAnimateIntf = GetBgAnimation(AValue);
}

QImage TLEDBackGround::Prepare(const QImage& AFrame, const TWanted& AWanted) const {
  QImage result(AWanted.Size, QImage::Format_RGB32);
  result.fill(Qt::black);
  DrawThresholdFit(result, AFrame, TThreshold(AWanted.QValue, 255, 255, 1));
  return result;
}

void TLEDBackGround::RefreshBitmap() {
  const bool fits = FE && FE->ClientWidth() > 0 && FE->ClientHeight() > 0;
  const TWanted wanted{fits ? QSize(FE->ClientWidth(), FE->ClientHeight()) : QSize(), FQValue};
  // Only marks the work: a null image per source frame, or a kept bitmap source, means still to be
  // made. Without room both stay empty and painting stops early.
  if (FPictureIsGif) {
    FGifWanted = wanted;
    FShowFrames.assign(fits ? size_t(FBGGif->Images().Count()) : 0, QImage());
    FShowGif = std::make_unique<gif::TGIFImage>();
    FShowGifPending = !FShowFrames.empty();
  } else if (!FBGPicture.isNull()) {
    // No settling is needed for a bitmap, since FShowSource holds its own image whatever later
    // happens to FBGPicture.
    FPicWanted = wanted;
    FShowPic = QImage();
    FShowSource = fits ? FBGPicture : QImage();
  }
  if (FE) FE->Paint();
}

const QImage& TLEDBackGround::ShowPic() const {
  if (!FShowSource.isNull()) {
    // Uses the size and threshold stored by RefreshBitmap, not the current ones. Clearing the
    // source afterwards marks the picture as made.
    FShowPic = Prepare(FShowSource, FPicWanted);
    FShowSource = QImage();
  }
  return FShowPic;
}

// AIndex must be within FShowFrames. A frame is made once and kept, so painting and ShowGif share
// the result.
const QImage& TLEDBackGround::ShowFrame(int AIndex) const {
  QImage& frame = FShowFrames[size_t(AIndex)];
  if (frame.isNull()) frame = Prepare(AsRGB32(FBGGif->Images()[AIndex]->Bitmap()), FGifWanted);
  return frame;
}

gif::TGIFImage& TLEDBackGround::ShowGif() const {
  if (FShowGifPending) {
    // Frames already painted are reused; the rest are made now, so once the pending flag is
    // cleared no frame depends on the source GIF.
    for (int i = 0; i < int(FShowFrames.size()); ++i) AddGifFrame(*FShowGif, ShowFrame(i), false, kPreparedFrameDelay);
    FShowGifPending = false;
  }
  return *FShowGif;
}

void TLEDBackGround::SettleGif() {
  if (FShowGifPending) ShowGif();
}

// Starting and stopping both return to frame 0 and set the animation back to its initial state.
void TLEDBackGround::SetBackGroundPreview(bool AValue) {
  FGifIndex = 0;
  FTimer->SetEnabled(AValue);
  if (FAnimateIntf) {
    FAnimateIntf->OnInitAnimateData(FE);
    FAnimateIntf->OnDrawExecute(FE);
  }
}

void TLEDBackGround::DoFrameTimer() {
  // Counts without regard to the number of frames; PaintBackGround puts an index past the last
  // frame back to 0.
  FGifIndex = FGifIndex + 1 > kMaxGifIndex ? 0 : FGifIndex + 1;
  if (FAnimateIntf) FAnimateIntf->OnAnimateExecute(FE);
  if (FE) FE->Paint();
}

void TLEDBackGround::PaintBackGround(QImage& ACanvas, const QRect& ARect) {
  if (!HasPicture() || ACanvas.isNull()) return;
  // The size is known before the picture is made, so visibility can be tested without preparing
  // anything.
  QSize size = FShowSource.isNull() ? FShowPic.size() : FPicWanted.Size;
  if (FPictureIsGif) {
    if (FShowFrames.empty()) return;
    if (FGifIndex > int(FShowFrames.size()) - 1) FGifIndex = 0;
    size = FShowFrames[size_t(FGifIndex)].isNull() ? FGifWanted.Size : FShowFrames[size_t(FGifIndex)].size();
  }
  if (size.isEmpty()) return;
  const int n = FE && FE->LEDScreen() ? FE->LEDScreen()->Size() : 1;
  // A dot of pitch n is n - 1 lit pixels after one gap pixel: at n = 4, three after one. At n = 1
  // the dot fills its pixel and there is no gap.
  const int side = n >= 2 ? n - 1 : 1, d = n >= 2 ? 1 : 0;
  const QPoint origin = FE && FE->LEDScreen() ? FE->LEDScreen()->CanvasOrigin() : QPoint();
  // Every pixel row of a dot is the same, so rows that repeat another are left to the screen.
  const TRepeatedRows* repeats = FE && FE->LEDScreen() ? FE->LEDScreen()->CanvasRepeats() : nullptr;
  EnsureRGB32(ACanvas);
  const int cw = ACanvas.width(), ch = ACanvas.height();
  uchar* bits = ACanvas.bits();
  const qsizetype stride = ACanvas.bytesPerLine();
  // Only the dots that reach into the canvas, which may be a thin part of the area: dot i covers the
  // pixels from n x (start + i) + d - origin on.
  auto reaching = [&](int start, int originAt, int extent, int count) {
    // Rounds down for negative values too, where C++ division rounds towards zero: -1 by 4 gives
    // -1, not 0.
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // With n = 4, start 0, origin 10 and extent 8, first is 2 (dot 2 covers pixels 9 to 11) and
    // last is 4 (17 to 19). The pair returned is 2 and 5, its end exclusive.
    const int first = floorDiv(originAt - d - side, n) + 1 - start;
    const int last = floorDiv(originAt + extent - d - 1, n) - start;
    return std::pair(std::max(first, 0), std::min(last + 1, count));
  };
  const auto [yFrom, yTo] = reaching(ARect.y(), origin.y(), ch, size.height());
  const auto [xFrom, xTo] = reaching(ARect.x(), origin.x(), cw, size.width());
  if (yFrom >= yTo || xFrom >= xTo) return;  // the picture is made only once a dot of it is in sight
  const QImage src = AsRGB32(FPictureIsGif ? ShowFrame(FGifIndex) : ShowPic());
  const int rowFrom = yFrom, rowTo = yTo, dotFrom = xFrom, dotTo = xTo;  // for the lambdas
  // Dots are whole in a row but at the canvas's edges: those go apart, and the others are filled a
  // pixel row at a time with the dot's width known to the compiler.
  const int firstX = n * ARect.x() + d - origin.x();
  // In the same example firstX is -9: dot 2 starts at -1 and is clipped, dot 3 fills pixels 3 to 5
  // whole, and dot 4 starts at 7 and is cut at the canvas width of 8.
  int whole = dotFrom, wholeTo = dotTo;
  while (whole < wholeTo && firstX + n * whole < 0) ++whole;
  while (wholeTo > whole && firstX + n * (wholeTo - 1) + side > cw) --wholeTo;
  auto rows = [&](auto AWidth) {
    for (int y = rowFrom; y < rowTo; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      const int py = n * (ARect.y() + y) + d - origin.y();
      const int y0 = std::max(py, 0), y1 = std::min(py + side, ch);
      for (int yy = y0; yy < y1; ++yy) {
        if (repeats && repeats->Back(yy) > 0) continue;
        QRgb* line = reinterpret_cast<QRgb*>(bits + yy * stride);
        auto dot = [&](int x, int x0, int x1) {
          // The top byte is forced to opaque so that the test for black depends on the colour
          // alone.
          const QRgb px = s[x] | 0xFF000000u;
          if (px != 0xFF000000u && x0 < x1) std::fill(line + x0, line + x1, px);  // black is transparent
        };
        for (int x = dotFrom; x < whole; ++x) dot(x, std::max(firstX + n * x, 0), std::min(firstX + n * x + side, cw));
        for (int x = whole; x < wholeTo; ++x) {
          const QRgb px = s[x] | 0xFF000000u;
          if (px == 0xFF000000u) continue;
          QRgb* p = line + firstX + n * x;
          for (int i = 0; i < AWidth(); ++i) p[i] = px;
        }
        for (int x = std::max(wholeTo, whole); x < dotTo; ++x)
          dot(x, std::max(firstX + n * x, 0), std::min(firstX + n * x + side, cw));
      }
    }
  };
  WithDotWidth(side, rows);
}

}  // namespace tavrino
