#include "gif/gifimage.h"

#include <QFile>

namespace tavrino::gif {

TGIFImage::TGIFImage()
    : FImages(std::make_unique<TGIFImageList>(this)), FHeader(std::make_unique<TGIFHeader>(this)) {
  Clear();
}

TGIFImage::~TGIFImage() {
  // Frames unlink themselves from the list as they go, so the list must still exist meanwhile.
  FImages->Clear();
}

void TGIFImage::Clear() {
  FImages->Clear();
  FHeader->ColorMap().Clear();
  FHeader->SetWidth(0);
  FHeader->SetHeight(0);
  FHeader->Prepare();
  SetPalette(nullptr);
}

void TGIFImage::LoadFromStream(QIODevice& Stream) {
  Progress(this, psStarting, 0, false, QString::fromLatin1(sProgressLoading));
  Clear();
  const qint64 start = Stream.pos();
  try {
    FHeader->LoadFromStream(Stream);
    FImages->LoadFromStream(Stream, this);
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

void TGIFImage::SaveToFile(const QString& Filename) {
  QFile file(Filename);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Exception(file.errorString());
  SaveToStream(file);
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> Frame) {
  const int index = FImages->Add(std::move(Frame));
  Changed();
  return index;
}

void TGIFImage::FitScreenToFrames() {
  for (int i = 0; i < FImages->Count(); ++i) {
    const TGIFSubImage* frame = (*FImages)[i];
    if (frame->Left() + frame->Width() > FHeader->Width()) FHeader->SetWidth(frame->Left() + frame->Width());
    if (frame->Top() + frame->Height() > FHeader->Height()) FHeader->SetHeight(frame->Top() + frame->Height());
  }
}

void TGIFImage::SetWidth(int Value) {
  for (int i = 0; i < FImages->Count(); ++i)
    if ((*FImages)[i]->Left() + (*FImages)[i]->Width() > Value) RaiseGIFError(sBadWidth);
  if (Value == Width()) return;
  FHeader->SetWidth(Value);
  Changed();
}

void TGIFImage::SetHeight(int Value) {
  for (int i = 0; i < FImages->Count(); ++i)
    if ((*FImages)[i]->Top() + (*FImages)[i]->Height() > Value) RaiseGIFError(sBadHeight);
  if (Value == Height()) return;
  FHeader->SetHeight(Value);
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

void TGIFImage::SetPalette(HPALETTE Value) {
  if (Value == FGlobalPalette) return;
  FGlobalPalette = std::move(Value);
}

void TGIFImage::SetDrawOptions(TGIFDrawOptions Value) {
  if (Value == FDrawOptions) return;
  FDrawOptions = Value;
  SetPalette(nullptr);
  for (int i = 0; i < FImages->Count(); ++i) {
    TGIFSubImage* frame = (*FImages)[i];
    frame->SetHasBitmap(false);
    frame->SetPalette(nullptr);
  }
  Changed();
}

bool TGIFImage::UseDithering() const {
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

void TGIFImage::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace tavrino::gif
