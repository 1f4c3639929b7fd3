#include "richtext/viewer/daruzade.h"

#include <QResizeEvent>

#include "richtext/document/rvback.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

const QString TCustomDaruZade::DefaultDelimiters = QString::fromUtf16(
    u" .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E\u00AB\u00BB\u2026");

TCustomDaruZade::TCustomDaruZade(QWidget* parent)
    : TRVScroller(parent),
      Flags(rvflUseJumps | rvflTrim | rvflRoot | rvflCanUseCustomPPI | rvflCanProcessGetText),
      Color(clNone),
      Options(rvoAllowSelection | rvoScrollToEnd | rvoShowPageBreaks | rvoAutoCopyUnicodeText | rvoAutoCopyRVF |
              rvoAutoCopyImage | rvoAutoCopyRTF | rvoFormatInvalidate | rvoDblClickSelectsWord | rvoRClickDeselects |
              rvoShowGridLines | rvoFastFormatting),
      RVFOptions(rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoSaveBinary | rvfoSaveDocProperties |
                 rvfoLoadDocProperties),
      RTFOptions(rvrtfDuplicateUnicode | rvrtfSaveEMFAsWMF | rvrtfSaveJpegAsJpeg | rvrtfSavePngAsPng) {
  RVData = std::make_unique<TDaruZadeRVData>(this);
  Background = std::make_unique<TRVBackground>(false);
  SetBorderStyle(bsSingle);
  resize(100, 40);
}

TCustomDaruZade::~TCustomDaruZade() {
  FDestroying = true;
  // The document's thumbnail cache may still refer to the background: clear the document first.
  RVData->Clear();
  RVData.reset();
  Background.reset();
}

TColor TCustomDaruZade::GetEffectiveColor() const {
  if (Color != clNone) return Color;
  return FStyle ? FStyle->Color : clWindow;
}

TRVDocParameters* TCustomDaruZade::GetDocParameters() {
  if (!FDocParameters) FDocParameters = std::make_unique<TRVDocParameters>();
  return FDocParameters.get();
}

int TCustomDaruZade::DocumentHeight() const { return RVData->DocumentHeight; }
int TCustomDaruZade::ItemCount() const { return RVData->ItemCount(); }

void TCustomDaruZade::RunFormat(bool onlyResized, bool forceFormat, bool onlyTail, bool noCaching,
                                bool reformatting) {
  if (VSmallStep() == 0 || !FStyle || !FCanvas) return;
  RVData->Format_(onlyResized, forceFormat, false, 0, GetFormatCanvas(FCanvas), onlyTail, noCaching, reformatting,
                  true, false);
}

void TCustomDaruZade::Format() {
  if (FDestroying) return;
  RunFormat(false, true, false, true, false);
  if (Options & rvoFormatInvalidate) viewport()->update();
  if (AnimationMode == rvaniOnFormat) StartAnimation();
}

void TCustomDaruZade::Reformat() {
  if (RVData->State & rvstEditorUnformatted) return Format();
  RunFormat(true, true, false, true, true);
  if (Options & rvoFormatInvalidate) viewport()->update();
}

void TCustomDaruZade::FormatTail() {
  RunFormat(false, true, true, true, false);
  if (Options & rvoFormatInvalidate) viewport()->update();
}

void TCustomDaruZade::resizeEvent(QResizeEvent* event) {
  if (!(Flags & rvflPrinting) && RVData) RunFormat(true, false, false, false, false);
  TRVScroller::resizeEvent(event);
}

}  // namespace tavrino::rv
