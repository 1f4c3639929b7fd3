/*
 * Decodes stored subtitle text and passes the document to a replaceable renderer, held in one
 * static object that both rendering and replacing reach by reference through the same accessor.
 */
#include "ledscreen/render/richtextbase64.h"

#include "ledscreen/document/docvalues.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "platform/system/dmservices.h"

namespace tavrino {

namespace {

// The stored document goes through a hidden panel, as the card's packets always rendered it.
QImage BuiltInRenderer(const QByteArray& ARVF, const TRichTextRenderArgs& AArgs) {
  TRichEditHost host;
  host.LoadRVF(ARVF);
  QImage bitmap;
  RenderRichTextArea(bitmap, host.rve(), AArgs.Width, AArgs.Height, AArgs.Mode, AArgs.ForceReport, AArgs.Percent,
                     AArgs.Angle, 1, AArgs.Tile);
  return bitmap;
}

TRichTextRenderer& Renderer() {
  static TRichTextRenderer renderer = BuiltInRenderer;
  return renderer;
}

}  // namespace

QImage RenderRichTextBase64(const QString& AText, const TRichTextRenderArgs& AArgs) {
  const QByteArray rvf = Base64ToRVF(AText);
  if (rvf.isEmpty()) return {};
  return Renderer()(rvf, AArgs);
}

bool SubtitleByReport(bool AAreaKey) {
  if (AAreaKey) return true;
  TDMServices* dm = TDMServices::Instance();
  // Without a services instance there are no settings to read, and the report route stays off.
  return dm && dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("SaveByRVE"), false);
}

void SetRichTextRenderer(TRichTextRenderer ARenderer) {
  // Calling an empty std::function throws, so an empty argument is swapped for the built-in
  // renderer before it is stored.
  Renderer() = ARenderer ? std::move(ARenderer) : TRichTextRenderer(BuiltInRenderer);
}

}  // namespace tavrino
