/*
 * Keeps a rich text document in an editor widget that never appears on screen, moves it in and out
 * of RVF bytes, and draws it into bitmaps. Loading ends in LoadRVF, which empties the editor,
 * reads the bytes and reformats, so the document is laid out before it is drawn. Drawing picks
 * between a direct line renderer for text-only documents and a page renderer for the others, and a
 * flag can force the latter. The editor and the report viewer work with one shared style object.
 */
#include "ledscreen/render/richedithost.h"

#include <QBuffer>
#include <QPainter>

#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/render/richtextrender.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvback.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/document/rvstartup.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvreport.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino {

namespace {

constexpr rv::TRVFOptions kPanelRVFOptions =
    rv::rvfoSavePicturesBody | rv::rvfoSaveControlsBody | rv::rvfoIgnoreUnknownPicFmt | rv::rvfoIgnoreUnknownCtrls |
    rv::rvfoConvUnknownStylesToZero | rv::rvfoConvLargeImageIdxToZero | rv::rvfoSaveBinary | rv::rvfoSaveBack |
    rv::rvfoLoadBack | rv::rvfoSaveTextStyles | rv::rvfoSaveParaStyles | rv::rvfoSaveLayout | rv::rvfoLoadLayout;
constexpr rv::TRVOptions kPanelOptions =
    rv::rvoAllowSelection | rv::rvoScrollToEnd | rv::rvoShowPageBreaks | rv::rvoTagsArePChars | rv::rvoAutoCopyText |
    rv::rvoAutoCopyRVF | rv::rvoAutoCopyImage | rv::rvoAutoCopyRTF | rv::rvoFormatInvalidate |
    rv::rvoDblClickSelectsWord | rv::rvoRClickDeselects;

}  // namespace

TRichEditHost::TRichEditHost() : TRichEditHost(std::make_unique<rv::TCustomDaruZade>()) {}

TRichEditHost::TRichEditHost(std::unique_ptr<rv::TCustomDaruZade> AEditor)
    : FCanvas(rv::TCanvas::CreateMeasuringCanvas()),
      FStyle(std::make_unique<rv::TRVStyle>()),
      FEditor(std::move(AEditor)),
      FRptHelper(std::make_unique<rv::TRVReportHelper>()) {
  rv::RVTableInitialize();
  // The panel font: one text style of Arial 10 black on the panel's background, Unicode.
  rv::TFontInfos& texts = FStyle->TextStyles();
  while (texts.Count() > 1) texts.Delete(texts.Count() - 1);
  // The loop above leaves at most one style; an empty list gets one here, because the lines below
  // and SetBackGroundColor use Items(0) unchecked.
  if (texts.Count() == 0) texts.Add();
  texts.Items(0)->FontName = QStringLiteral("Arial");
  texts.Items(0)->Size = 10;
  texts.Items(0)->Color = clBlack;
  texts.Items(0)->Unicode = true;
  FEditor->SetStyle(FStyle.get());
  FEditor->SetCanvas(FCanvas.get());
  FEditor->Options = kPanelOptions;
  FEditor->RVFOptions = kPanelRVFOptions;
  FEditor->setAttribute(Qt::WA_DontShowOnScreen);
  // This size also matters for drawing: SaveToBitmap takes the editor's height as its page height,
  // and its width when PageWidth is -1.
  FEditor->resize(PanelWidth, PanelHeight - ToolBarHeight);
  FEditor->show();
  SetBackGroundColor(clWindow);
  FRptHelper->DaruZade().SetStyle(FStyle.get());
  ClearDocument();
}

// The helper and the editor hold plain pointers to the style, and the editor one to the canvas, so
// both go before the objects they point to.
TRichEditHost::~TRichEditHost() {
  FRptHelper.reset();
  FEditor.reset();
}

TColor TRichEditHost::BackGroundColor() const { return FEditor->Color; }

// The colour is kept twice, in the editor and in text style 0, and the two must change together.
void TRichEditHost::SetBackGroundColor(TColor AColor) {
  FEditor->Color = AColor;
  FStyle->TextStyles().Items(0)->BackColor = AColor;
}

bool TRichEditHost::RightToLeft() const { return FEditor->BiDiMode() == rv::rvbdRightToLeft; }

void TRichEditHost::ClearBackground() {
  FEditor->SetBackgroundBitmap(nullptr);
  FEditor->SetBackgroundStyle(rv::bsNoBitmap);
}

void TRichEditHost::ClearDocument() {
  FEditor->LeftMargin = FEditor->RightMargin = FEditor->TopMargin = FEditor->BottomMargin = 5;
  ClearBackground();
  FEditor->Clear();
  Reformat();
}

void TRichEditHost::Reformat() { FEditor->Format(); }

void TRichEditHost::Clear() { ClearDocument(); }

bool TRichEditHost::IsEmpty() const { return FEditor->RVData->ItemCount() == 0; }

// On failure the host is left with an empty, formatted document and throws, so the previous
// document is lost either way.
void TRichEditHost::LoadRVF(const QByteArray& ARVF) {
  // A document without a background picture of its own must not show or store the previous one's.
  ClearBackground();
  FEditor->Clear();
  // QBuffer takes a pointer to a non-const array, hence the local copy.
  QByteArray bytes = ARVF;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  if (!FEditor->LoadRVFFromStream(in)) {
    ClearDocument();
    throw ELEDScreenError(LangText(QStringLiteral("提示框/富文本无法读取")));
  }
  Reformat();
}

QByteArray TRichEditHost::SaveRVF() {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  FEditor->SaveRVFToStream(out, false);
  return out.data();
}

// A null or empty stream clears the document without an error. Otherwise the whole stream is read
// from its start, wherever it stood.
void TRichEditHost::LoadFromStream(QIODevice* AStream, bool ACompressed) {
  if (!AStream || AStream->size() == 0) return ClearDocument();
  AStream->seek(0);
  QByteArray bytes = AStream->readAll();
  if (ACompressed) {
    try {
      bytes = UnpackRVF(bytes);
    } catch (const Exception& e) {
      // Only unpacking is guarded here; LoadRVF clears and throws for itself.
      ClearDocument();
      throw ELEDScreenError(e.Message());
    }
  }
  LoadRVF(bytes);
}

void TRichEditHost::SaveToStream(QIODevice& AStream, bool ACompressed) {
  QByteArray bytes = SaveRVF();
  if (ACompressed) bytes = PackRVF(bytes);
  AStream.write(bytes);
}

// Returns the top row of each piece of the picture: the text lines' own positions on the direct
// path, multiples of PageHeight on the paged one. A PageHeight of zero or less returns an empty
// list and leaves ABitmap alone; the division further down relies on that.
QStringList TRichEditHost::SaveToBitmap(QImage& ABitmap, int PageWidth, int PageHeight, bool bSaveByRve) {
  QStringList tops;
  if (PageHeight <= 0) return tops;
  if (IsTextOnly(*FEditor) && !bSaveByRve) {
    TTxtInfo layout;
    DrawRichTextLines(ABitmap, layout, *FEditor, PageWidth, false, Rotate);
    for (const TTxtEntry& e : layout.FItems)
      if (const TTxtInfo* line = e.List()) tops << QString::number(line->FInfo.FPos.y());
    return tops;
  }
  DebugPrint(QStringLiteral("按原RVE剪裁: 宽高为"), PageWidth, PageHeight);
  NormalizeTables(*FEditor);
  rv::TReportDaruZade& viewer = FRptHelper->DaruZade();
  viewer.Clear();
  viewer.SetStyle(FStyle.get());
  {
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    FEditor->SaveRVFToStream(stream, false);
    // Writing leaves the buffer at its end, so it is rewound before the viewer reads it.
    stream.seek(0);
    viewer.LoadRVFFromStream(stream);
  }
  viewer.Color = BackGroundColor();
  const int width = PageWidth == -1 ? FEditor->width() : PageWidth;
  const int height = FEditor->height();
  // A QImage with a zero side is null and cannot be painted on, hence at least 1 by 1.
  QImage page(std::max(width, 1), std::max(height, 1), QImage::Format_RGB888);
  page.fill(Qt::black);
  auto canvas = std::make_unique<rv::TCanvas>(&page);
  canvas->OneColourText = true;
  FRptHelper->Init(canvas.get(), width);
  // The body is empty because each call lays out one page, until none is left.
  while (FRptHelper->FormatNextPage(height)) {
  }
  QImage acc(width, 0, QImage::Format_RGB32);
  int gap = 0;
  const int pages = FRptHelper->PagesCount();
  for (int p = 1; p <= pages; ++p) {
    // The last page as high as its text with the margins: EndAt alone counts from below the top margin and
    // would cut the last line's bottom rows.
    const int h = p == pages ? FRptHelper->GetLastPageHeight() : height;
    QImage drawnPage(std::max(width, 1), std::max(h, 1), QImage::Format_RGB888);
    drawnPage.fill(Qt::black);
    {
      rv::TCanvas pageCanvas(&drawnPage);
      pageCanvas.OneColourText = true;
      FRptHelper->DrawPage(p, pageCanvas, true, h);
    }
    QImage drawn = drawnPage.convertToFormat(QImage::Format_RGB32);
    // Measured once, on the first page before its rows are cropped, then used for all pages.
    if (p == 1) gap = MeasureLineGap(drawn);
    CropRowsToContent(drawn, clBlack);
    const int previous = acc.height();
    // Each page adds its cropped rows plus one gap, half of it above. With a gap of 6, a 40-row
    // page gives 46 rows and starts at 3; a 20-row page after it starts at 49 and makes 72.
    QImage grown(width, previous + drawn.height() + gap, QImage::Format_RGB32);
    grown.fill(Opaque(clBlack));
    QPainter painter(&grown);
    painter.drawImage(0, 0, acc);
    painter.drawImage(0, previous + gap / 2, drawn);
    painter.end();
    acc = grown;
  }
  FRptHelper->DaruZade().Clear();
  CropToContent(acc, clBlack);
  // The height is rounded up to whole pages: with PageHeight 32, 72 rows become 96 and the tops
  // are 0, 32 and 64, while 64 rows stay as they are.
  if (acc.height() % PageHeight == 0) {
    ABitmap = acc;
  } else {
    QImage padded(acc.width(), PageHeight * (acc.height() / PageHeight + 1), QImage::Format_RGB32);
    padded.fill(Opaque(clBlack));
    QPainter(&padded).drawImage(0, 0, acc);
    ABitmap = padded;
  }
  for (int y = 0; y < ABitmap.height(); y += PageHeight) tops << QString::number(y);
  return tops;
}

void TRichEditHost::SaveToBitmapLine(QImage& ABitmap, bool ASaveByRve) {
  SaveToBmp_Continue(ABitmap, 0, ASaveByRve, true, 0, 1);
}

// ABitmap's size on entry is the drawing area, so the caller sizes it first. Right-to-left text is
// tested before ASaveByRve and takes its own renderer whatever that flag says. The unnamed
// parameters are ignored.
void TRichEditHost::SaveToBmp_Continue(QImage& ABitmap, int, bool ASaveByRve, bool AbVertical, int, int) {
  if (IsEmpty()) {
    ABitmap.fill(Opaque(BackGroundColor()));
    return;
  }
  if (RightToLeft()) return DrawRichTextLineRTL(ABitmap, *FEditor, ABitmap.height(), 1);
  if (IsTextOnly(*FEditor) && !ASaveByRve) {
    TTxtInfo layout;
    DrawRichTextLines(ABitmap, layout, *FEditor, 0, true, Rotate);
    CropToContent(ABitmap, BackGroundColor());
    return;
  }
  RenderRichTextByReport(ABitmap, *FEditor, ABitmap.width(), ABitmap.height(),
                         AbVertical ? rmHorizontalStrip : rmVerticalStrip, 0, 1);
}

}  // namespace tavrino
