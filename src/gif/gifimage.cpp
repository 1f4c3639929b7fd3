/*
 * Holds a GIF as a header and a list of frames, loads, saves and copies it, and shows it through
 * painters. FBitmap has two uses, the picture Bitmap() returns and the buffer an animation paints
 * into; DropCachedBitmap discards it when the content changes. Painters are kept in FPainters
 * under its lock, and Draw's own painter is also in FDrawPainter. Painters' handlers may call back
 * into the image or free it, so waiting code lets go of the lock first, and Draw and StopDraw
 * check the shared FAlive flag afterwards.
 */
#include "gif/gifimage.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <thread>

#include "gif/gifpainter.h"
#include "platform/base/safefile.h"

namespace tavrino::gif {

void TGIFPainterList::Add(TGIFPainter* Painter) {
  std::lock_guard lock(FLock);
  FList.push_back(Painter);
}

void TGIFPainterList::Remove(TGIFPainter* Painter) {
  std::lock_guard lock(FLock);
  auto it = std::find(FList.begin(), FList.end(), Painter);
  if (it != FList.end()) FList.erase(it);
}

int TGIFPainterList::Count() {
  std::lock_guard lock(FLock);
  return int(FList.size());
}

namespace {

// A frame's position alone grows the logical screen, so a few bytes can claim a screen of gigabytes that
// no pixel fills. A bitmap of the screen is made only within the allocation limit every picture reader
// here keeps to (none when the limit is switched off).
bool ScreenBitmapAllowed(int Width, int Height) {
  // Counts 4 bytes a pixel, in 64 bits because the product may pass the range of int: with a limit
  // of 256, 8192 x 8192 is exactly 256 MB and still allowed.
  const qint64 limitMb = QImageReader::allocationLimit();
  return limitMb <= 0 || qint64(Width) * Height * 4 <= limitMb * 1024 * 1024;
}

}  // namespace

TGIFImage::TGIFImage()
    : FImages(std::make_unique<TGIFImageList>(this)), FHeader(std::make_unique<TGIFHeader>(this)) {
  Clear();
}

// The flag is cleared before anything else, so that a Draw or StopDraw still on the stack, whose
// handler freed this image, knows not to touch it.
TGIFImage::~TGIFImage() {
  *FAlive = false;
  // An exception must not leave a destructor.
  try {
    PaintStop();
  } catch (...) {
  }
  {
    // Only painters running in a caller's own stack can be left; they find their image gone.
    auto lock = FPainters.LockList();
    for (auto it = FPainters.List().rbegin(); it != FPainters.List().rend(); ++it) {
      // The caller's variable is cleared only if it still points to this painter, since it may
      // have been given another.
      if ((*it)->PainterRef && *(*it)->PainterRef == *it) *(*it)->PainterRef = nullptr;
      (*it)->PainterRef = nullptr;
      (*it)->FImage = nullptr;
    }
    FPainters.List().clear();
  }
  FBitmapCanvas.reset();
  // Frames unlink themselves from the list as they go, so the list must still exist meanwhile.
  FImages->Clear();
}

void TGIFImage::Clear() {
  PaintStop();
  DropCachedBitmap();
  FImages->Clear();
  FHeader->ColorMap().Clear();
  FHeader->SetWidth(0);
  FHeader->SetHeight(0);
  FHeader->Prepare();
  // FBitmap is gone by now, so this drops the palette without calling Changed.
  SetPalette(nullptr);
}

void TGIFImage::LoadFromStream(QIODevice& Stream) {
  Progress(this, psStarting, 0, false, QString::fromLatin1(sProgressLoading));
  // The old content goes before the first byte is read, so a failed load does not bring it back;
  // the stream does return to where it stood.
  Clear();
  const qint64 start = Stream.pos();
  try {
    FHeader->LoadFromStream(Stream);
    FImages->LoadFromStream(Stream, this);
    // A frame may reach past the screen size in the header; the screen grows to hold it.
    FitScreenToFrames();
    TGIFTrailer(this).LoadFromStream(Stream);
  } catch (...) {
    Stream.seek(start);
    Progress(this, psEnding, 0, true, QString::fromLatin1(sProgressLoading));
    throw;
  }
  Progress(this, psEnding, 100, true, QString::fromLatin1(sProgressLoading));
}

void TGIFImage::SaveToStream(QIODevice& Stream) {
  Progress(this, psStarting, 0, false, QString::fromLatin1(sProgressSaving));
  try {
    FHeader->SaveToStream(Stream);
    FImages->SaveToStream(Stream);
    TGIFTrailer(this).SaveToStream(Stream);
  } catch (...) {
    Progress(this, psEnding, 0, true, QString::fromLatin1(sProgressSaving));
    throw;
  }
  Progress(this, psEnding, 100, true, QString::fromLatin1(sProgressSaving));
}

void TGIFImage::LoadFromFile(const QString& Filename) {
  QFile file(Filename);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(file.errorString());
  LoadFromStream(file);
}

void TGIFImage::LoadFromResourceName(const QString& ResName) {
  LoadFromFile(ResName.startsWith(QLatin1String(":/")) ? ResName : QStringLiteral(":/") + ResName);
}

void TGIFImage::SaveToFile(const QString& Filename) {
  TSafeFileWriter file(Filename);
  SaveToStream(file);
  // Reached only after the whole picture was written; an exception from SaveToStream skips the
  // commit.
  if (!file.Commit()) throw Exception(FileWriteErrorText(Filename, file.ErrorText()));
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> Frame) {
  const int index = FImages->Add(std::move(Frame));
  DropCachedBitmap();
  Changed();
  return index;
}

int TGIFImage::Add(const QImage& Source) {
  auto frame = std::make_unique<TGIFSubImage>(this);
  frame->Assign(Source);
  return Add(std::move(frame));
}

void TGIFImage::Assign(TGIFImage* Source) {
  if (Source == this) return;
  Clear();
  if (!Source) return;
  OnProgress = Source->OnProgress;
  // The source's progress and warning handlers are borrowed for the copying. This resets both
  // however the function is left, so the image ends up with neither, even if it had its own
  // before.
  struct ClearEvents {
    TGIFImage* Image;
    ~ClearEvents() {
      Image->OnProgress = nullptr;
      Image->OnWarning = nullptr;
    }
  } clearEvents{this};
  OnWarning = Source->OnWarning;
  const QString stage = QString::fromLatin1(sProgressCopying);
  Progress(this, psStarting, 0, false, stage);
  try {
    FHeader->Assign(*Source->FHeader);
    FThreadPriority = Source->FThreadPriority;
    FDrawBackgroundColor = Source->FDrawBackgroundColor;
    FDrawOptions = Source->FDrawOptions;
    FColorReduction = Source->FColorReduction;
    FDitherMode = Source->FDitherMode;
    FForceFrame = Source->FForceFrame;
    OnStartPaint = Source->OnStartPaint;
    OnPaint = Source->OnPaint;
    OnEndPaint = Source->OnEndPaint;
    OnAfterPaint = Source->OnAfterPaint;
    OnLoop = Source->OnLoop;
    const int count = Source->FImages->Count();
    for (int i = 0; i < count; ++i) {
      auto frame = std::make_unique<TGIFSubImage>(this);
      frame->Assign((*Source->FImages)[i]);
      Add(std::move(frame));
      Progress(this, psRunning, (i + 1) * 100 / count, false, stage);
    }
    FitScreenToFrames();
  } catch (...) {
    Progress(this, psEnding, 0, false, stage);
    throw;
  }
  Progress(this, psEnding, 100, false, stage);
}

void TGIFImage::Assign(const QImage& Source) {
  Clear();
  Add(Source);
}

const QImage& TGIFImage::Bitmap() {
  static const QImage kNone;
  if (Empty()) return kNone;
  // May be the buffer of an animation, showing the frame it has reached. The reference holds its
  // picture until DropCachedBitmap empties it.
  if (!FBitmap.isNull()) return FBitmap;
  TGIFSubImage* frame = (*FImages)[0];
  if (frame->Width() == Width() && frame->Height() == Height()) {
    FBitmap = frame->Bitmap().copy();
  } else {
    if (!ScreenBitmapAllowed(Width(), Height())) return kNone;
    FBitmap = QImage(Width(), Height(), QImage::Format_RGB32);
    FBitmap.fill(Qt::black);
    QPainter canvas(&FBitmap);
    frame->Draw(canvas, FBitmap.rect(), false, false);
  }
  return FBitmap;
}

HPALETTE TGIFImage::GetPalette() {
  // Raises instead of recursing without end when finding the palette leads back here.
  if (IsInsideGetPalette) RaiseGIFError(sNoColorTable);
  IsInsideGetPalette = true;
  struct Leave {
    bool& Flag;
    ~Leave() { Flag = false; }
  } leave{IsInsideGetPalette};
  // Sources in order: the table of the composed bitmap, the palette already kept, the web palette
  // when dithering, the global colour map, the first frame. Only the third and fourth results are
  // newly kept in FGlobalPalette, so a frame's palette is asked for anew each time.
  if (!FBitmap.isNull() && FBitmap.colorCount() > 0) {
    auto palette = std::make_shared<TPalette>();
    for (QRgb c : FBitmap.colorTable())
      palette->Entries.push_back({uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 0});
    return palette;
  }
  if (FGlobalPalette) return FGlobalPalette;
  if (UseDithering()) return FGlobalPalette = CreateWebPalette();
  if (FHeader->ColorMap().Count() > 0) return FGlobalPalette = FHeader->ColorMap().ExportPalette();
  if (!Empty()) return (*FImages)[0]->Palette();
  return nullptr;
}

void TGIFImage::DropCachedBitmap() {
  if (FDrawPainter) FDrawPainter->Stop();
  // The canvas paints on FBitmap, so it has to end before the bitmap is replaced.
  FBitmapCanvas.reset();
  FBitmap = QImage();
}

// Grows the screen and never shrinks it: a frame at 90 with width 20 turns a width of 100 into
// 110.
void TGIFImage::FitScreenToFrames() {
  for (int i = 0; i < FImages->Count(); ++i) {
    const TGIFSubImage* frame = (*FImages)[i];
    if (frame->Left() + frame->Width() > FHeader->Width()) FHeader->SetWidth(frame->Left() + frame->Width());
    if (frame->Top() + frame->Height() > FHeader->Height()) FHeader->SetHeight(frame->Top() + frame->Height());
  }
}

void TGIFImage::SetWidth(int Value) {
  // Checked before anything changes, so a refused width leaves the image as it was; a frame at 90
  // with width 20 needs at least 110.
  for (int i = 0; i < FImages->Count(); ++i)
    if ((*FImages)[i]->Left() + (*FImages)[i]->Width() > Value) RaiseGIFError(sBadWidth);
  if (Value == Width()) return;
  FHeader->SetWidth(Value);
  DropCachedBitmap();
  Changed();
}

void TGIFImage::SetHeight(int Value) {
  for (int i = 0; i < FImages->Count(); ++i)
    if ((*FImages)[i]->Top() + (*FImages)[i]->Height() > Value) RaiseGIFError(sBadHeight);
  if (Value == Height()) return;
  FHeader->SetHeight(Value);
  DropCachedBitmap();
  Changed();
}

TGIFVersion TGIFImage::Version() const { return VersionOfFrames(*FImages); }

int TGIFImage::ColorResolution() const {
  int result = FHeader->ColorResolution();
  for (int i = 0; i < FImages->Count(); ++i) result = std::max(result, (*FImages)[i]->ColorResolution());
  return result;
}

int TGIFImage::BitsPerPixel() const {
  int result = FHeader->BitsPerPixel();
  for (int i = 0; i < FImages->Count(); ++i) result = std::max(result, (*FImages)[i]->BitsPerPixel());
  return result;
}

bool TGIFImage::IsTransparent() const {
  for (int i = 0; i < FImages->Count(); ++i) {
    const TGIFGraphicControlExtension* gce = (*FImages)[i]->GraphicControlExtension();
    if (gce && gce->Transparent()) return true;
  }
  return false;
}

// Compares handles, not entries: another object with the same colours counts as a change.
void TGIFImage::SetPalette(HPALETTE Value) {
  // No palette given while a composed bitmap exists means the colours changed under it.
  if (Value == FGlobalPalette && (Value || FBitmap.isNull())) return;
  FGlobalPalette = std::move(Value);
  // The cached bitmap shows the old colours, whatever its format.
  if (!FBitmap.isNull()) {
    DropCachedBitmap();
    PaletteModified = true;
    Changed();
  }
}

void TGIFImage::SetDrawOptions(TGIFDrawOptions Value) {
  if (Value == FDrawOptions) return;
  // The painter was made with the old options; the next animated Draw makes a new one.
  if (FDrawPainter) FDrawPainter->Stop();
  FDrawOptions = Value;
  Pack();
  Changed();
}

bool TGIFImage::UseDithering() const {
  // While this is false, goAutoDither turns dithering off even if goDither is set.
  constexpr bool kPaletteDisplay = false;
  return FDrawOptions.Contains(goDither) && (!FDrawOptions.Contains(goAutoDither) || kPaletteDisplay);
}

void TGIFImage::SetReductionBits(int Value) {
  if (Value < 3 || Value > 8) RaiseGIFError(sInvalidBitSize);
  FReductionBits = Value;
}

void TGIFImage::Warning(TPersistent* Sender, TGIFSeverity Severity, const QString& Message) {
  if (OnWarning) OnWarning(Sender, Severity, Message);
}

void TGIFImage::Progress(TPersistent* Sender, TProgressStage Stage, int PercentDone, bool RedrawNow,
                         const QString& Msg) {
  if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, Msg);
}

void TGIFImage::Changed(TPersistent* Sender) {
  if (OnChange) OnChange(Sender);
}

void TGIFImage::SetAnimationSpeed(int Value) {
  Value = std::clamp(Value, 0, 1000);
  if (Value == FAnimationSpeed) return;
  FAnimationSpeed = Value;
  auto lock = FPainters.LockList();
  if (FDrawPainter) FDrawPainter->SetAnimationSpeed(Value);
}

void TGIFImage::SetAnimate(bool Value) {
  TGIFDrawOptions options = FDrawOptions;
  if (Value)
    options.Include(goAnimate);
  else
    options.Exclude(goAnimate);
  SetDrawOptions(options);
}

void TGIFImage::SetForceFrame(int Value) {
  // Not range-checked: Draw falls back to frame 0 for a number outside the list.
  FForceFrame = Value;
  Changed();
}

namespace {

// Waits for painters, running their calls to the main thread meanwhile (they may be blocked in one).
void LetPaintersRun() {
  if (!IsMainThread() || !CheckSynchronize()) std::this_thread::yield();
}

}  // namespace

void TGIFImage::Draw(QPainter& ACanvas, const QRect& Rect) {
  // IsDrawing turns away a Draw that a handler makes while this one waits.
  if (IsDrawing || Empty()) return;
  // Painters' handlers run while this waits, and one may free the image.
  const std::shared_ptr<bool> alive = FAlive;
  IsDrawing = true;
  struct Leave {
    TGIFImage* Image;
    const std::shared_ptr<bool>& Alive;
    ~Leave() {
      if (*Alive) Image->IsDrawing = false;
    }
  } leave{this, alive};

  if (FImages->Count() == 1 || !FDrawOptions.Contains(goAnimate)) {
    const int index = FForceFrame >= 0 && FForceFrame < FImages->Count() ? FForceFrame : 0;
    (*FImages)[index]->Draw(ACanvas, Rect, FDrawOptions.Contains(goTransparent), FDrawOptions.Contains(goTile));
    return;
  }
  const bool direct = FDrawOptions.Contains(goDirectDraw);
  // A buffer is already there, so its current picture is copied and no painter is started.
  if (!FBitmap.isNull() && !direct) {
    DrawBufferInto(ACanvas, Rect);
    return;
  }
  {
    auto lock = FPainters.LockList();
    // The same animation is already running on this canvas and rectangle; going on would stop it
    // and start a new one.
    if (FDrawPainter && FDrawPainter->Canvas() == &ACanvas && FDrawPainter->Rect() == Rect) return;
  }
  // Waits for the old painter, drops its buffer and may run handlers, hence the check that
  // follows.
  StopDraw();
  if (!*alive) return;
  QPainter* target = &ACanvas;
  QRect targetRect = Rect;
  if (!direct) {
    target = GetDrawBuffer();
    if (!target) return;
    // The painter fills the buffer at screen size; fitting it to Rect is left to DrawBufferInto.
    targetRect = FBitmap.rect();
    // What the caller's canvas shows there is the background the animation starts on.
    if (QPaintDevice* device = ACanvas.device(); device && device->devType() == QInternal::Image)
      target->drawImage(targetRect, *static_cast<QImage*>(device), Rect);
  }
  TGIFPainter* painter = CreatePainter(&FDrawPainter, target, targetRect, FDrawOptions);
  // Without goAsync the painter has already run to its end here and CreatePainter returned null.
  if (!*alive) return;
  if (painter) painter->Start();
  // A direct painter needs no copy. A buffered one is waited for until it has started or ended, so
  // that the copy below shows its picture.
  if (direct) return;
  while (*alive && FDrawPainter && !FDrawPainter->Started() && !FDrawPainter->Terminated()) LetPaintersRun();
  if (*alive && !FBitmap.isNull()) DrawBufferInto(ACanvas, Rect);
}

void TGIFImage::DrawBufferInto(QPainter& ACanvas, const QRect& Rect) {
  if (!FDrawOptions.Contains(goTile)) {
    ACanvas.drawImage(Rect, FBitmap);
    return;
  }
  // At least 1, or the loops would never advance. Tiles are not shortened: with a width of 250 and
  // tiles of 100, the third one reaches to 300.
  const int w = std::max(Width(), 1), h = std::max(Height(), 1);
  for (int x = Rect.left(); x < Rect.left() + Rect.width(); x += w)
    for (int y = Rect.top(); y < Rect.top() + Rect.height(); y += h) ACanvas.drawImage(QRect(x, y, w, h), FBitmap);
}

// Buffer and canvas are made together, and the same canvas is returned until DropCachedBitmap.
// Null means the screen exceeds the bitmap limit. A zero size becomes 1, since a QPainter cannot
// open on an empty image.
QPainter* TGIFImage::GetDrawBuffer() {
  if (!FBitmapCanvas) {
    if (!ScreenBitmapAllowed(Width(), Height())) return nullptr;
    FBitmap = QImage(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_RGB32);
    FBitmap.fill(Qt::black);
    FBitmapCanvas = std::make_unique<QPainter>(&FBitmap);
  }
  return FBitmapCanvas.get();
}

TGIFPainter* TGIFImage::CreatePainter(TGIFPainter** PainterVar, QPainter* ACanvas, const QRect& Rect,
                                      TGIFDrawOptions Options) {
  if (Empty() || Rect.isEmpty()) {
    if (PainterVar) *PainterVar = nullptr;
    return nullptr;
  }
  // One frame has nothing to animate, so it is painted within this call instead of in a thread.
  if (FImages->Count() == 1) {
    Options.Exclude(goAsync);
    Options.Exclude(goAnimate);
  }
  TGIFPainter* painter = TGIFPainter::CreateRef(PainterVar, this, ACanvas, Rect, Options);
  FPainters.Add(painter);
  // The handlers are set before the painter runs, as without goAsync it runs inside this call.
  painter->OnStartPaint = OnStartPaint;
  painter->OnPaint = OnPaint;
  painter->OnAfterPaint = OnAfterPaint;
  painter->OnLoop = OnLoop;
  painter->OnEndPaint = OnEndPaint;
  if (Options.Contains(goAsync)) {
    painter->SetPriority(FThreadPriority);
    return painter;
  }
  // Runs to its end and frees the painter, which clears PainterVar as it leaves. A handler may have
  // freed this image meanwhile, so nothing of it is touched afterwards.
  painter->Execute();
  return nullptr;
}

TGIFPainter* TGIFImage::Paint(QPainter* ACanvas, const QRect& Rect, TGIFDrawOptions Options) {
  // Null means either nothing to paint or a painter that has already finished, not a failure.
  TGIFPainter* painter = CreatePainter(nullptr, ACanvas, Rect, Options);
  if (painter) painter->Start();
  return painter;
}

void TGIFImage::PaintStart() {
  auto lock = FPainters.LockList();
  for (TGIFPainter* painter : FPainters.List()) painter->Start();
}

void TGIFImage::PaintPause() {
  auto lock = FPainters.LockList();
  for (TGIFPainter* painter : FPainters.List()) painter->Suspend();
}

void TGIFImage::PaintResume() { PaintStart(); }

void TGIFImage::PaintRestart() {
  auto lock = FPainters.LockList();
  for (TGIFPainter* painter : FPainters.List()) painter->Restart();
}

void TGIFImage::PaintStop() {
  for (;;) {
    // Each round tells the painters to stop, last added first, and counts those that can be waited
    // for. One running further up this call stack cannot be, as it goes on only after this
    // function returns.
    int running = 0;
    {
      auto lock = FPainters.LockList();
      auto& list = FPainters.List();
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->CanBeAwaited()) ++running;
        (*it)->Stop();
      }
    }
    if (running == 0) break;
    // The lock is released by now, because a painter needs it to leave the list.
    LetPaintersRun();
  }
  DropCachedBitmap();
}

// Does for FDrawPainter alone what PaintStop does for the whole list; painters made by Paint keep
// running.
void TGIFImage::StopDraw() {
  const std::shared_ptr<bool> alive = FAlive;
  for (;;) {
    {
      auto lock = FPainters.LockList();
      if (!FDrawPainter) break;
      FDrawPainter->Stop();
      if (!FDrawPainter->CanBeAwaited()) break;
    }
    LetPaintersRun();
    if (!*alive) return;  // freed by a handler of another painter
  }
  DropCachedBitmap();
}

void TGIFImage::LoadFromClipboardFormat(const QString& AFormat, const QMimeData* AData) {
  if (!AData && QGuiApplication::instance()) AData = QGuiApplication::clipboard()->mimeData();
  if (AData && AFormat == QLatin1String(GIFClipboardFormat) && AData->hasFormat(AFormat)) {
    // QBuffer reads from this array in place, so bytes has to outlive stream.
    QByteArray bytes = AData->data(AFormat);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    LoadFromStream(stream);
    return;
  }
  if (AData && AFormat == QLatin1String(BitmapClipboardFormat) && AData->hasImage()) {
    Assign(qvariant_cast<QImage>(AData->imageData()));
    return;
  }
  // Also reached for a known format that the data does not hold, and when there is no data at all.
  RaiseGIFError(sUnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(QMimeData& AData) {
  if (Empty()) return;
  // The plain picture goes along with the GIF data, for programs that cannot read the GIF format.
  AData.setImageData(Bitmap());
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  SaveToStream(stream);
  AData.setData(QLatin1String(GIFClipboardFormat), stream.data());
}

void TGIFImage::CopyToClipboard() {
  if (Empty()) return;
  auto data = std::make_unique<QMimeData>();
  SaveToClipboardFormat(*data);
  QClipboard* clipboard = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
  if (!clipboard) RaiseGIFError(sFailedPaste);
  // The clipboard takes ownership of the data from here on.
  clipboard->setMimeData(data.release());
  const QMimeData* placed = clipboard->mimeData();
  if (!placed || !placed->hasFormat(QLatin1String(GIFClipboardFormat))) RaiseGIFError(sFailedPaste);
}

}  // namespace tavrino::gif
