#include "richtext/document/rvstartup.h"

#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtypes.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv {

namespace {
bool Initialized = false;
}

void RVInitialize() {
  if (Initialized) return;
  Initialized = true;
  // Clipboard formats, registered in this order so their identifiers are the same in every process.
  RVClipboardFormatRVF();
  RVClipboardFormatRTF();
  RVClipboardFormatURL();
  RVClipboardFormatHTML();
  // The platform answers as the NT family: text is measured at 100 times the screen resolution.
  RVPrecisionFactor = 100;
  RVPrecisionPPI = 96 * RVPrecisionFactor;
  TextItemClass() = TCustomRVItemInfoClass::Of<TRVTextItemInfo>();
  RegisterItemClassForStyleNo(rvsLabel, TCustomRVItemInfoClass::Of<TRVLabelItemInfo>());
  RegisterItemClassForStyleNo(rvsSequence, TCustomRVItemInfoClass::Of<TRVSeqItemInfo>());
  // The GIF library's image is a picture class of its own, found by name and by extension.
  RegisterClass(&TGIFImage::ClassInfo);
  TPicture::RegisterFileFormat(QStringLiteral("gif"), QStringLiteral("GIF Image"), &TGIFImage::ClassInfo);
  RVCreateGraphicHook = CreateGraphicBridge;
  RVAfterImportGraphicHook = AfterImportGraphicBridge;
  RVThumbnailMaker = std::make_unique<TRVThumbnailMaker>();
  RVGraphicHandler = std::make_unique<TRVGraphicHandler>();
  RVGraphicHandler->RegisterHTMLGraphicFormat(&TPngImage::ClassInfo);
  for (TGraphicClass cls : {&TBitmap::ClassInfo, &TIcon::ClassInfo, &TMetafile::ClassInfo, &TWICImage::ClassInfo,
                            &TJPEGImage::ClassInfo, &TPngImage::ClassInfo})
    RegisterClass(cls);
}

void RVFinalize() {
  if (!Initialized) return;
  Initialized = false;
  RVThumbnailMaker.reset();
  RVGraphicHandler.reset();
  RVCreateGraphicHook = nullptr;
  RVAfterImportGraphicHook = nullptr;
}

}  // namespace tavrino::rv
