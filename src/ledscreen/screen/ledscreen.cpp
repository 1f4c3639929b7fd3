#include "ledscreen/screen/ledscreen.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ledscreen/document/areabounds.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "platform/base/clock.h"
#include "platform/base/colors.h"

namespace tavrino {

namespace {

int gScreenDot = 1;
int gScreenSpace = 1;

constexpr QRgb kUnlitDot = 0xFF333333u;
constexpr QRgb kGridLine = 0xFF000000u;
constexpr uint32_t kMoveDelay = 100;  // ms after a press before moves count
constexpr int kHandle = 8;  // also in TLEDElement::PaintExtent
constexpr int kMinStep = -1, kMaxStep = 4;  // the zoom steps with dot tiles

int RightOf(const QRect& r) { return r.x() + r.width(); }
int BottomOf(const QRect& r) { return r.y() + r.height(); }

// Every second pixel of the rectangle's edge, chosen by its place on the screen (the canvas's top-left
// pixel lies at AOrigin) so that any part of the screen redrawn alone comes out the same.
void DrawDottedOutline(QImage& ACanvas, const QRect& ARect, QRgb AColor, const QPoint& AOrigin) {
  if (ARect.width() <= 0 || ARect.height() <= 0) return;
  const int l = ARect.x(), t = ARect.y(), r = ARect.x() + ARect.width() - 1, b = ARect.y() + ARect.height() - 1;
  const int parity = (AOrigin.x() + AOrigin.y()) & 1;
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == parity && x >= 0 && y >= 0 && x < ACanvas.width() && y < ACanvas.height())
      reinterpret_cast<QRgb*>(ACanvas.scanLine(y))[x] = AColor | 0xFF000000u;
  };
  for (int x = std::max(l, -1); x <= std::min(r, ACanvas.width()); ++x) {
    dot(x, t);
    dot(x, b);
  }
  for (int y = std::max(t, -1); y <= std::min(b, ACanvas.height()); ++y) {
    dot(l, y);
    dot(r, y);
  }
}

// The picture a painter of a widget writes into when it is the window's own, unscaled, of 32-bit
// pixels; AAt receives where the widget's top-left pixel lies in it.
QImage* WindowPicture(QPainter& APainter, QPoint& AAt) {
  QPaintEngine* engine = APainter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  QImage* image = static_cast<QImage*>(device);
  switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: return nullptr;
  }
  const QTransform t = APainter.deviceTransform();
  if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate) return nullptr;
  AAt = QPoint(int(t.dx()), int(t.dy()));
  if (AAt.x() != t.dx() || AAt.y() != t.dy()) return nullptr;
  return image;
}

// Parts of rows narrower than this go into the window without a signature.
constexpr int kSignedWidth = 256;

// Pixels composed at a time for the window: a band of rows stays in the cache.
constexpr int kBandPixels = 64 * 1024;

// Rows shorter than this go into the window through the cache. Streaming stores pay only where they
// write whole cache lines in long runs; a part-written line costs a trip to memory of its own.
constexpr int kStreamPixels = 1024;

constexpr std::uintptr_t kCacheLine = 64;

// Pixels from APixel to the next cache line of the window.
int ToCacheLine(const QRgb* APixel) {
  return int((-reinterpret_cast<std::uintptr_t>(APixel) & (kCacheLine - 1)) / sizeof(QRgb));
}

// Pixels copied into the window's picture without reading its memory first, where a whole cache line
// is written: the picture is far larger than the caches, and each of its pixels is written once a frame.
void StreamLines(QRgb* ADest, const QRgb* ASource, int ACount) {
#if defined(__SSE2__)
  constexpr int kLinePixels = int(kCacheLine / sizeof(QRgb));
  int i = std::min(ACount, ToCacheLine(ADest));
  std::copy_n(ASource, i, ADest);
  for (; i + kLinePixels <= ACount; i += kLinePixels)
    for (int k = 0; k < kLinePixels; k += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(ADest + i + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASource + i + k)));
  std::copy_n(ASource + i, ACount - i, ADest + i);
#else
  std::copy_n(ASource, ACount, ADest);
#endif
}

// A composed row copied into the window's picture.
void StreamRow(QRgb* ADest, const QRgb* ASource, int ACount) {
  if (ACount >= kStreamPixels)
    StreamLines(ADest, ASource, ACount);
  else
    std::copy_n(ASource, ACount, ADest);
}

// A signature of a row of pixels, place by place: equal rows have equal ones, and rows that differ
// anywhere have the same one by a chance too small to meet. Eight words are mixed side by side, each
// into a state of its own that is a one-to-one function of the word, so that a change confined to one
// state always shows.
class TPixelHash {
 public:
  static constexpr size_t kBlock = 64;
  TPixelHash() {
    for (int k = 0; k < 8; ++k) FLane[k] = 0x243F6A8885A308D3u * uint64_t(2 * k + 1);
  }
  void Blocks(const QRgb* APixels, size_t ABlocks) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(APixels);
    for (size_t b = 0; b < ABlocks; ++b, bytes += kBlock)
      for (int k = 0; k < 8; ++k) {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * k, 8);
        FLane[k] = Mix(FLane[k], word);
      }
  }
  // ATail: the pixels after the whole blocks.
  uint64_t Finish(const QRgb* ATail, int ATailCount, int ACount) const {
    uint64_t h = Mix(0x452821E638D01377u, uint64_t(ACount));
    for (int i = 0; i < ATailCount; ++i) h = Mix(h, ATail[i]);
    for (uint64_t state : FLane) h = Mix(h, state);
    return Mix(h, h >> 32);
  }

 private:
  static uint64_t Mix(uint64_t AState, uint64_t AWord) {
    AState = (AState ^ AWord) * 0x9FB21C651E98DF25u;
    return AState ^ (AState >> 29);
  }
  uint64_t FLane[8];
};

constexpr int kBlockPixels = int(TPixelHash::kBlock / sizeof(QRgb));

uint64_t HashPixels(const QRgb* APixels, int ACount) {
  TPixelHash hash;
  const int count = std::max(ACount, 0), whole = count / kBlockPixels * kBlockPixels;
  hash.Blocks(APixels, size_t(whole / kBlockPixels));
  return hash.Finish(APixels + whole, count - whole, count);
}

// StreamRow and HashPixels in one pass, a piece at a time, so that the hashing is done while the
// window's memory takes the stores. Pieces end on the window's cache lines, so that none is left
// part-written between them.
uint64_t StreamRowHashed(QRgb* ADest, const QRgb* ASource, int ACount) {
  constexpr int kPiece = 16 * kBlockPixels;
  TPixelHash hash;
  const int count = std::max(ACount, 0), whole = count / kBlockPixels * kBlockPixels;
  const bool stream = count >= kStreamPixels;
  for (int at = 0, hashed = 0; at < count;) {
    int next = at + kPiece;
    next = next < count ? next + ToCacheLine(ADest + next) : count;
    next = std::min(next, count);
    if (stream)
      StreamLines(ADest + at, ASource + at, next - at);
    else
      std::copy_n(ASource + at, next - at, ADest + at);
    const int upto = std::min(whole, next / kBlockPixels * kBlockPixels);
    hash.Blocks(ASource + hashed, size_t((upto - hashed) / kBlockPixels));
    hashed = upto;
    at = next;
  }
  return hash.Finish(ASource + whole, count - whole, count);
}

// Streamed rows are seen by whoever reads the window's picture next.
void StreamRowsDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

void SetScreenDotSpace(int ADot, int ASpace) {
  gScreenDot = ADot;
  gScreenSpace = ASpace;
}
int ScreenDot() { return gScreenDot; }
int ScreenSpace() { return gScreenSpace; }

int StepDotSize(int AStep) { return AStep == -1 ? 1 : int(std::lround(std::pow(2.0, AStep))) + 1; }

QImage DotTile(int AStep) {
  const int n = StepDotSize(AStep);
  QImage tile(n, n, QImage::Format_RGB32);
  tile.fill(kUnlitDot);
  for (int i = 0; i < n; ++i) {
    tile.setPixel(i, 0, kGridLine);
    tile.setPixel(0, i, kGridLine);
  }
  return tile;
}

int SnapToDotGrid(int APixel, int ASize) {
  const int step = ASize * gScreenDot;
  if (step <= 0 || APixel < step) return 1;
  while ((APixel - 1) % step != 0) {
    if ((APixel - 1) % step <= step / 2)
      --APixel;
    else
      ++APixel;
  }
  return APixel;
}

TLEDScreen::TLEDScreen(QWidget* AOwner, std::shared_ptr<TMMTimerMgr> ATimerMgr)
    : QWidget(AOwner), FTimerMgr(std::move(ATimerMgr)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  FAutoAdsorbSpace = gScreenSpace;
  FCapBmp = DotTile(FStep);
  FLEDBorder = std::make_unique<TLEDBorder>(FTimerMgr);
  FLEDBorder->SetLEDScreen(this);
  FLEDBorder->SetBoundRect(BoundsRect());
  SetControlSize(FOriginalWidth * FSize + 1, FOriginalHeight * FSize + 1);
}

TLEDScreen::~TLEDScreen() {
  FActiveElement = nullptr;
  FIsLock = true;
  FControlList.clear();
  FLEDBorder.reset();
}

TLEDElement* TLEDScreen::AddElement(std::unique_ptr<TLEDElement> AElement) {
  TLEDElement* element = AElement.get();
  element->SetLEDScreen(this);
  FControlList.push_back(std::move(AElement));
  element->Create();
  element->RefreshBitmap();
  return element;
}

int TLEDScreen::IndexOf(const TLEDElement* AElement) const {
  for (int i = 0; i < ElementCount(); ++i)
    if (FControlList[i].get() == AElement) return i;
  return -1;
}

void TLEDScreen::DeleteElement(TLEDElement* AElement) {
  const int index = IndexOf(AElement);
  if (index < 0) return;
  if (FActiveElement == AElement) FActiveElement = nullptr;
  if (FPaintedActive == AElement) FPaintedActive = nullptr;
  std::unique_ptr<TLEDElement> gone = std::move(FControlList[index]);
  FControlList.erase(FControlList.begin() + index);
  gone.reset();
  Paint();
}

void TLEDScreen::Clear() {
  FActiveElement = nullptr;
  FPaintedActive = nullptr;
  FIsPush = false;
  FControlList.clear();
  Paint();
}

void TLEDScreen::SetActiveElement(TLEDElement* AValue) {
  FActiveElement = AValue;
  if (AValue && OnElementActive) OnElementActive(this, AValue);
}

void TLEDScreen::SetIsPreview(bool AValue) {
  FIsPreview = AValue;
  FIsPush = false;
  FLEDBorder->SetPreview(AValue);
  for (auto& e : FControlList) e->SetElementPreview(AValue);
  Paint();
}

void TLEDScreen::SetScreenType(int AValue) {
  FScreenType = AValue;
  Paint();
}

void TLEDScreen::SetOriginalWidth(int AValue) {
  FOriginalWidth = AValue;
  SetControlSize(AValue * FSize + 1, height());
}

void TLEDScreen::SetOriginalHeight(int AValue) {
  FOriginalHeight = AValue;
  SetControlSize(width(), AValue * FSize + 1);
}

void TLEDScreen::SetStep(int AValue) {
  // Steps come from screen files; beyond the tiles there is no dot size to draw with.
  AValue = std::clamp(AValue, kMinStep, kMaxStep);
  if (AValue == FStep) return;
  FStep = AValue;
  FSize = StepDotSize(AValue);
  FAutoAdsorbSpace = gScreenSpace;
  FCapBmp = DotTile(AValue);
  FZoomChange = true;
  resize(FOriginalWidth * FSize + 1, FOriginalHeight * FSize + 1);
  // The dot size changed even where the control's size did not.
  if (FZoomChange) SizeChanged();
  FZoomChange = false;
  Refresh();
}

void TLEDScreen::SetControlSize(int AWidth, int AHeight) {
  resize(AWidth, AHeight);
  // A hidden control gets its size event only when shown; the buffer must follow at once.
  if (size() != FBufferSize) SizeChanged();
}

void TLEDScreen::resizeEvent(QResizeEvent*) {
  if (size() != FBufferSize) SizeChanged();
}

void TLEDScreen::SizeChanged() {
  FBufferSize = size();
  if (!MemBack.isNull()) MemBack = QImage(FBufferSize, QImage::Format_RGB32);
  FDirtyRegion = QRegion(QRect(QPoint(0, 0), FBufferSize));
  BuildGrid();
  FLEDBorder->SetBoundRect(BoundsRect());
  if (FZoomChange) {
    FZoomChange = false;
    // Only the rings' pictures follow the dot size: setting their patterns again would also make the
    // selected area's content again, which turns it back to its first page.
    FLEDBorder->DotSizeChanged();
    for (auto& e : FControlList) {
      e->LEDBorder().DotSizeChanged();
      if (FIsPreview)
        e->RebuildMatrix();
      else
        e->SendToMartrix(e->ActivePage());
    }
  } else {
    DoAutoAdsorbAll();
  }
  Paint();
}

void TLEDScreen::BuildGrid() {
  const int n = FCapBmp.width();
  FGridLine = FCapBmp.pixel(0, 0);
  FDotRow.resize(size_t(std::max(FBufferSize.width(), 0)));
  for (int x = 0; x < int(FDotRow.size()); ++x) FDotRow[x] = FCapBmp.pixel(x % n, std::min(1, n - 1));
}

void TLEDScreen::Paint(const QRect& ARect) {
  const QRect all(QPoint(0, 0), FBufferSize);
  Paint(QRegion(ARect.isNull() ? all : ARect));
}

void TLEDScreen::Paint(const QRegion& ARegion) {
  if (FIsLock || FComposing) return;
  const QRegion r = ARegion.intersected(QRect(QPoint(0, 0), FBufferSize));
  if (r.isEmpty()) return;
  if (!MemBack.isNull()) FDirtyRegion += r;
  Request(r);
}

void TLEDScreen::Request(const QRegion& ARegion) {
  // A hidden control is painted whole when shown.
  if (!isVisible()) return;
  FRequested += ARegion;
  update(ARegion);
}

void TLEDScreen::ForgetShown() {
  for (std::vector<TShownRun>& row : FShown) row.clear();
}

bool TLEDScreen::event(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved: ForgetShown(); break;
    default: break;
  }
  return QWidget::event(AEvent);
}

uint64_t TLEDScreen::RowSignature(const QRgb* ARow, int AWidth, bool AGridRow, QRgb* ACopyTo) const {
  // A grid line that nothing was drawn on is by far the most common row; it is known without hashing.
  constexpr uint64_t kPlainGridLine = 0x9E3779B97F4A7C15u;
  if (AGridRow && std::all_of(ARow, ARow + AWidth, [&](QRgb p) { return p == FGridLine; })) {
    if (ACopyTo) StreamRow(ACopyTo, ARow, AWidth);
    return kPlainGridLine;
  }
  return ACopyTo ? StreamRowHashed(ACopyTo, ARow, AWidth) : HashPixels(ARow, AWidth);
}

const QImage& TLEDScreen::BackBuffer() {
  if (!FIsLock) Compose();
  return MemBack;
}

QRegion TLEDScreen::NoteMovedAreas() {
  QRegion stale;
  for (auto& e : FControlList) {
    const bool selection = (e.get() == FActiveElement) != (e.get() == FPaintedActive);
    if (selection || e->PaintExtent() != e->FPaintedRect) stale += e->FPaintedRect | e->PaintExtent();
    e->FPaintedRect = e->PaintExtent();
  }
  FPaintedActive = FActiveElement;
  stale &= QRect(QPoint(0, 0), FBufferSize);
  if (!MemBack.isNull()) FDirtyRegion += stale;
  return stale;
}

void TLEDScreen::Compose() {
  const QRect all(QPoint(0, 0), FBufferSize);
  if (MemBack.size() != FBufferSize) {
    MemBack = QImage(FBufferSize, QImage::Format_RGB32);
    FDirtyRegion = QRegion(all);
  }
  if (const QRegion stale = NoteMovedAreas(); !stale.isEmpty()) Request(stale);
  const QRegion region = FDirtyRegion & all;
  FDirtyRegion = QRegion();
  if (region.isEmpty()) return;
  FLastComposeRect = region.boundingRect();
  if (MemBack.isNull() || int(FDotRow.size()) != FBufferSize.width()) return;
  FComposing = true;
  for (const QRect& r : region) ComposeRect(MemBack, QPoint(), r);
  FCanvas = nullptr;
  FCanvasOrigin = QPoint();
  FComposing = false;
}

void TLEDScreen::ComposeRect(QImage& ATarget, const QPoint& AAt, const QRect& ARect, bool ARepeatRows) {
  // Everything is drawn into a view of the rectangle only, so that whatever lies outside it stays.
  const qsizetype stride = ATarget.bytesPerLine();
  uchar* origin = ATarget.bits() + (ARect.y() + AAt.y()) * stride + (ARect.x() + AAt.x()) * qsizetype(sizeof(QRgb));
  QImage view(origin, ARect.width(), ARect.height(), stride, QImage::Format_RGB32);
  const int n = FCapBmp.width();
  FCanvasRepeats = ARepeatRows && n >= 3 ? TRepeatedRows{n, ARect.y() % n} : TRepeatedRows();
  for (int y = 0; y < ARect.height(); ++y) {
    if (FCanvasRepeats.Back(y) > 0) continue;
    QRgb* line = reinterpret_cast<QRgb*>(origin + y * stride);
    if ((ARect.y() + y) % n == 0)
      std::fill_n(line, ARect.width(), FGridLine);
    else
      std::copy_n(FDotRow.data() + ARect.x(), ARect.width(), line);
  }
  FCanvas = &view;
  FCanvasOrigin = ARect.topLeft();
  if (!FLEDBorder->Paint(view)) FRowsDiffer = true;
  for (auto& e : FControlList) {
    if (!e->FPaintedRect.intersects(ARect)) continue;
    e->BackGround().PaintBackGround(view, e->ClientRect());
    if (!e->LEDBorder().Paint(view)) FRowsDiffer = true;
    e->DrawAnimation();
  }
  if (!FIsPreview) {
    for (auto& e : FControlList)
      DrawDottedOutline(view, e->ShowRect().translated(-FCanvasOrigin),
                        e.get() == FActiveElement ? ToQRgb(ColorToRGB(clWindow)) : qRgb(0x80, 0x80, 0x80),
                        FCanvasOrigin);
    if (FActiveElement) {
      QPainter painter(&view);
      painter.translate(-FCanvasOrigin);
      for (int h = 1; h <= 8; ++h) painter.fillRect(HandleRect(h), Qt::white);
    }
  }
}

void TLEDScreen::paintEvent(QPaintEvent* AEvent) {
  QPainter painter(this);
  const QRegion region = AEvent->region() & QRect(QPoint(0, 0), FBufferSize);
  if (const QRegion stale = NoteMovedAreas() - region; !stale.isEmpty()) Request(stale);
  if (region.isEmpty() || int(FDotRow.size()) != FBufferSize.width()) return;
  FLastComposeRect = region.boundingRect();
  FComposing = true;
  // The screen is composed a band of rows at a time in a small picture, where every layer meets the
  // others in the cache, and the band goes straight into the window's own picture where the painter
  // writes to one without scaling; elsewhere (a grab, an effect) it is drawn.
  QPoint at;
  QImage* window = WindowPicture(painter, at);
  QRegion target = region;
  // Whatever else asked for part of this repaint may have drawn over the window's picture.
  const bool onlyRequested = (AEvent->region() - FRequested).isEmpty();
  FRequested = QRegion();
  if (window) {
    target &= window->rect().translated(-at);
    const QRegion clip = painter.paintEngine()->systemClip();
    if (!clip.isEmpty()) target &= clip.translated(-at);
    const qint64 image = window->cacheKey() >> 32;
    if (!onlyRequested || image != FShownIn.Image || at != FShownIn.At || window->size() != FShownIn.Size ||
        window->bytesPerLine() != FShownIn.Stride) {
      ForgetShown();
      FShownIn = {image, at, window->size(), window->bytesPerLine()};
    }
    if (int(FShown.size()) != FBufferSize.height()) FShown.assign(size_t(std::max(FBufferSize.height(), 0)), {});
  }
  // In preview every layer draws whole dots, so of a dot's pixel rows only the first is composed and
  // the window gets it for the others too; bands then end on grid lines, keeping each dot whole.
  const int n = FSize;
  const bool repeat = FIsPreview && n >= 3;
  for (const QRect& r : target) {
    // Narrow rectangles (the sides of a ring) go in few bands.
    int rows = std::max(1, kBandPixels / r.width());
    // Only two rows a dot are composed, so a band of repeated rows reaches further for the same cache.
    if (repeat) rows = std::max(n, rows / 2 * n);
    FBand.resize(std::max(size_t(kBandPixels), size_t(rows) * size_t(r.width())));
    QImage band(reinterpret_cast<uchar*>(FBand.data()), r.width(), std::min(rows, r.height()),
                qsizetype(r.width()) * qsizetype(sizeof(QRgb)), QImage::Format_RGB32);
    for (int y = r.y(), next; y < r.y() + r.height(); y = next) {
      next = y + rows;
      if (repeat && next % n != 0 && next - next % n > y) next -= next % n;
      next = std::min(next, r.y() + r.height());
      const QRect part(r.x(), y, r.width(), next - y);
      FRowsDiffer = false;
      ComposeRect(band, -part.topLeft(), part, repeat);
      if (FRowsDiffer) ComposeRect(band, -part.topLeft(), part);
      const TRepeatedRows repeats = FCanvasRepeats;
      auto sourceRow = [&](int ARow) {
        return reinterpret_cast<const QRgb*>(band.constScanLine(ARow - repeats.Back(ARow)));
      };
      if (!window) {
        for (int row = 0; row < part.height(); ++row)
          if (repeats.Back(row) > 0)
            std::copy_n(sourceRow(row), part.width(), reinterpret_cast<QRgb*>(band.scanLine(row)));
        painter.drawImage(part.topLeft(), band, QRect(QPoint(0, 0), part.size()));
        continue;
      }
      uchar* dest = window->bits() + (at.y() + part.y()) * window->bytesPerLine();
      const QRgb* signed_ = nullptr;
      uint64_t signature = 0;
      for (int row = 0; row < part.height(); ++row, dest += window->bytesPerLine()) {
        const QRgb* source = sourceRow(row);
        QRgb* target = reinterpret_cast<QRgb*>(dest) + at.x() + part.x();
        std::vector<TShownRun>& shown = FShown[size_t(part.y() + row)];
        const auto overlaps = [&](const TShownRun& s) { return s.X < part.x() + part.width() && part.x() < s.X + s.Width; };
        // Narrow parts (the dots a ring steps) are copied as they are: signing them would cost more than
        // copying, and rows would gather many short runs.
        if (part.width() < kSignedWidth) {
          StreamRow(target, source, part.width());
          if (!shown.empty()) std::erase_if(shown, overlaps);
          continue;
        }
        const auto same = [&](const TShownRun& s) { return s.X == part.x() && s.Width == part.width(); };
        const auto held = std::find_if(shown.begin(), shown.end(), same);
        // A repeated row has the signature of the row it repeats. A row that changed in the last frame
        // most likely changes again, so it is copied while its signature is taken.
        bool copied = false;
        if (source != signed_) {
          copied = held == shown.end() || held->Changed;
          signature = RowSignature(source, part.width(), (part.y() + row) % n == 0, copied ? target : nullptr);
          signed_ = source;
        }
        if (held != shown.end()) {
          held->Changed = held->Signature != signature;
          if (held->Changed && !copied) StreamRow(target, source, part.width());
          held->Signature = signature;
          continue;
        }
        if (!copied) StreamRow(target, source, part.width());
        std::erase_if(shown, overlaps);
        shown.push_back({part.x(), part.width(), signature, true});
      }
    }
  }
  FCanvasRepeats = TRepeatedRows();
  StreamRowsDone();
  FCanvas = nullptr;
  FCanvasOrigin = QPoint();
  FComposing = false;
}

QRect TLEDScreen::HandleRect(int AHandle) const {
  if (!FActiveElement) return {};
  const QRect r = FActiveElement->ShowRect();
  const int l = r.x(), t = r.y(), ri = RightOf(r), b = BottomOf(r);
  const int half = kHandle / 2;
  switch (AHandle) {
    case 1: return QRect(l - half, t - half, kHandle, kHandle);
    case 2: return QRect(l - half, b - half, kHandle, kHandle);
    case 3: return QRect(ri - half, t - half, kHandle, kHandle);
    case 4: return QRect(ri - half, b - half, kHandle, kHandle);
    case 5: return QRect(l + (r.width() - kHandle) / 2, t - half, kHandle, kHandle);
    case 6: return QRect(l + (r.width() - kHandle) / 2, b - half, kHandle, kHandle);
    case 7: return QRect(l - half, t + (r.height() - kHandle) / 2, kHandle, kHandle);
    case 8: return QRect(ri - half, t + (r.height() - kHandle) / 2, kHandle, kHandle);
  }
  return {};
}

int TLEDScreen::HandleAt(const QPoint& APoint) const {
  for (int h = 1; h <= 8; ++h)
    if (HandleRect(h).contains(APoint)) return h;
  return 0;
}

QPoint TLEDScreen::Snapped(const QPoint& APoint) const {
  return QPoint(SnapToDotGrid(APoint.x(), FSize), SnapToDotGrid(APoint.y(), FSize));
}

void TLEDScreen::mousePressEvent(QMouseEvent* AEvent) {
  if (FIsPreview) return;
  MouseDowning = true;
  const QPoint pt = AEvent->position().toPoint();
  FPushDriect = 0;
  FPushTick = GetTickCount();
  if (FActiveElement) {
    FPushDriect = HandleAt(pt);
    if (FPushDriect != 0) FIsPush = true;
    FOldP = Snapped(pt);
  }
  if (FPushDriect != 0) return;
  for (int i = 0; i < ElementCount(); ++i) {
    if (!FControlList[i]->ShowRect().contains(pt)) continue;
    std::swap(FControlList[0], FControlList[i]);
    TLEDElement* area = FControlList[0].get();
    FActiveElement = area;
    Paint();
    FIsPush = true;
    FOldP = Snapped(pt);
    if (OnElementActive) OnElementActive(this, area);
    return;
  }
  if (OnClick) OnClick(this);
}

void TLEDScreen::mouseMoveEvent(QMouseEvent* AEvent) {
  if (FIsPreview || !FActiveElement) {
    unsetCursor();
    return;
  }
  const QPoint pt = AEvent->position().toPoint();
  switch (HandleAt(pt)) {
    case 1:
    case 4: setCursor(Qt::SizeFDiagCursor); break;
    case 2:
    case 3: setCursor(Qt::SizeBDiagCursor); break;
    case 5:
    case 6: setCursor(Qt::SizeVerCursor); break;
    case 7:
    case 8: setCursor(Qt::SizeHorCursor); break;
    default:
      if (FActiveElement->ShowRect().contains(pt))
        setCursor(Qt::SizeAllCursor);
      else
        unsetCursor();
  }
  if (!FIsPush || GetTickCount() - FPushTick < kMoveDelay) return;
  const QPoint p = Snapped(pt);
  const int dx = (p.x() - FOldP.x()) / FSize, dy = (p.y() - FOldP.y()) / FSize;
  TLEDElement* e = FActiveElement;
  switch (FPushDriect) {
    case 0: e->SetLeft(e->Left() + dx); e->SetTop(e->Top() + dy); break;
    case 1:
      e->SetLeft(e->Left() + dx); e->SetTop(e->Top() + dy);
      e->SetWidth(e->Width() - dx); e->SetHeight(e->Height() - dy);
      break;
    case 2: e->SetLeft(e->Left() + dx); e->SetWidth(e->Width() - dx); e->SetHeight(e->Height() + dy); break;
    case 3: e->SetTop(e->Top() + dy); e->SetWidth(e->Width() + dx); e->SetHeight(e->Height() - dy); break;
    case 4: e->SetWidth(e->Width() + dx); e->SetHeight(e->Height() + dy); break;
    case 5: e->SetTop(e->Top() + dy); e->SetHeight(e->Height() - dy); break;
    case 6: e->SetHeight(e->Height() + dy); break;
    case 7: e->SetLeft(e->Left() + dx); e->SetWidth(e->Width() - dx); break;
    case 8: e->SetWidth(e->Width() + dx); break;
  }
  CheckPosition(e);
  if (OnElementMoveSize) OnElementMoveSize(this, e);
  FOldP = p;
  Paint();
}

void TLEDScreen::mouseReleaseEvent(QMouseEvent*) {
  MouseDowning = false;
  if (FIsPush && FActiveElement) {
    TLEDElement* e = FActiveElement;
    DoAutoAdsorb(e);
    if (FPushDriect != 0)
      e->DoResizeEnd();
    else
      e->DoMoveEnd();
    if (OnElementMoveSize) OnElementMoveSize(this, e);
  }
  FIsPush = false;
  Paint();
}

int TLEDScreen::ClientLeft() const { return FLEDBorder ? FLEDBorder->BorderSize() : 0; }
int TLEDScreen::ClientTop() const { return ClientLeft(); }
int TLEDScreen::ClientWidth() const { return FOriginalWidth - 2 * ClientLeft(); }
int TLEDScreen::ClientHeight() const { return FOriginalHeight - 2 * ClientLeft(); }

void TLEDScreen::CheckPosition(TLEDElement* Element) {
  if (FIsPreview || !Element) return;
  const int cl = ClientLeft(), ct = ClientTop(), cw = ClientWidth(), ch = ClientHeight();
  const int border = Element->BorderSize();
  if (Element->Height() > ch) {
    Element->SetTop(ct);
    Element->SetHeight(ch);
  }
  if (Element->Height() < 2 * border) Element->SetHeight(2 * border);
  if (Element->Height() == 0) Element->SetHeight(gScreenDot);
  if (Element->Width() > cw) {
    Element->SetLeft(cl);
    Element->SetWidth(cw);
  }
  if (Element->Width() < 2 * border) Element->SetWidth(2 * border);
  if (Element->Width() == 0) Element->SetWidth(gScreenDot);
  if (Element->Left() < cl) Element->SetLeft(cl);
  if (Element->Left() > cl + cw - Element->Width()) Element->SetLeft(cl + cw - Element->Width());
  if (Element->Top() < ct) Element->SetTop(ct);
  if (Element->Top() > ct + ch - Element->Height()) Element->SetTop(ct + ch - Element->Height());
}

void TLEDScreen::AdaptControlItems() {
  // The rule the document's areas are pulled in by, so that the screen shows what will be stored.
  for (auto& e : FControlList) {
    const QRect pulled = PullIntoClient(e->BoundsRect(), ClientRect());
    if (pulled == e->BoundsRect()) continue;
    e->SetLeft(pulled.x());
    e->SetTop(pulled.y());
    e->SetWidth(pulled.width());
    e->SetHeight(pulled.height());
  }
}

void TLEDScreen::DoAutoAdsorb(TLEDElement* Element) {
  if (!Element) return;
  const int s = FAutoAdsorbSpace;
  const int cl = ClientLeft(), ct = ClientTop(), cw = ClientWidth(), ch = ClientHeight();
  TLEDElement* const e = Element;

  // Vertical pass: neighbours share some of the area's columns.
  {
    const QRect box = e->BoundsRect();
    int c = INT_MAX;
    TLEDElement* p = nullptr;
    for (auto& q : FControlList) {
      if (q.get() == e) continue;
      const QRect qb = q->BoundsRect();
      if (!QRect(qb.x(), ct, qb.width(), ch).intersects(box)) continue;
      for (int v : {std::abs(qb.y() - box.y()), std::abs(BottomOf(qb) - box.y()), std::abs(qb.y() - BottomOf(box))})
        if (v < c) {
          c = v;
          p = q.get();
        }
    }
    bool edge = false;
    if (p) {
      if (std::abs(e->Top() - ct) < c && s >= c) {
        e->SetTop(ct);
        edge = true;
      }
      if (std::abs(e->Top() + e->Height() - (ct + ch)) < c && s >= c) {
        e->SetTop(ct + ch - e->Height());
        edge = true;
      }
    }
    if (edge || !p) {
      if (e->Height() > ch) e->SetHeight(ch);
      if (std::abs(e->Top()) <= ct + s)
        e->SetTop(ct);
      else if (e->Top() > ct + ch - e->Height() - s)
        e->SetTop(ct + ch - e->Height());
    } else if (c > s) {
      if (e->Top() <= ct + s)
        e->SetTop(ct);
      else if (e->Top() > ct + ch - e->Height() - s)
        e->SetTop(ct + ch - e->Height());
    } else {
      const QRect pb = p->BoundsRect();
      if (c == std::abs(pb.y() - e->Top()))
        e->SetTop(pb.y());
      else if (c == std::abs(pb.y() - (e->Top() + e->Height())))
        e->SetTop(pb.y() - e->Height());
      else
        e->SetTop(std::min(BottomOf(pb), ct + ch - e->Height()));
    }
  }

  // Horizontal pass: neighbours share some of the area's rows.
  [&] {
    const QRect box = e->BoundsRect();
    int d = INT_MAX;
    TLEDElement* q0 = nullptr;
    for (auto& q : FControlList) {
      if (q.get() == e) continue;
      const QRect qb = q->BoundsRect();
      if (!QRect(cl, qb.y(), cw, qb.height()).intersects(box)) continue;
      for (int v : {std::abs(qb.x() - box.x()), std::abs(RightOf(qb) - box.x()), std::abs(qb.x() - RightOf(box))})
        if (v < d) {
          d = v;
          q0 = q.get();
        }
    }
    if (q0) {
      if (std::abs(e->Left() - cl) < d && s >= d) {
        e->SetLeft(cl);
        return;
      }
      if (std::abs(e->Left() + e->Width() - (cl + cw)) < d && s >= d) {
        e->SetLeft(cl + cw - e->Width());
        return;
      }
    }
    if (!q0) {
      if (e->Width() > cw) e->SetWidth(cw);
      if (e->Left() <= cl + s)
        e->SetLeft(cl);
      else if (e->Left() > cl + cw - e->Width() - s)
        e->SetLeft(cl + cw - e->Width());
    } else if (d > s) {
      if (e->Left() <= cl + s)
        e->SetLeft(cl);
      else if (e->Left() > cl + cw - e->Width() - s)
        e->SetLeft(cl + cw - e->Width());
    } else {
      const QRect qb = q0->BoundsRect();
      if (d == std::abs(qb.x() - e->Left()))
        e->SetLeft(qb.x());
      else if (d == std::abs(qb.x() - (e->Left() + e->Width())))
        e->SetLeft(qb.x() - e->Width());
      else
        e->SetLeft(std::min(RightOf(qb), cl + cw - e->Width()));
    }
  }();

  if (OnElementMoveSize) OnElementMoveSize(this, Element);
}

void TLEDScreen::DoAutoAdsorbAll() {
  for (int i = 0; i < ElementCount(); ++i) DoAutoAdsorb(FControlList[i].get());
}

}  // namespace tavrino
