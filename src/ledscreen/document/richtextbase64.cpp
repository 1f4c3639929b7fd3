#include "ledscreen/document/richtextbase64.h"

#include "ledscreen/document/docvalues.h"
#include "ledscreen/base/ledscreenerror.h"
#include "platform/dmservices.h"

namespace tavrino {

namespace {

// Until the rich-text panel renders documents into LED bitmaps, a subtitle with content cannot be sent.
QImage BuiltInRenderer(const QByteArray&, const TRichTextRenderArgs&) {
  throw ELEDScreenError(LangText(QStringLiteral("提示框/富文本无法生成点阵")));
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

void SetRichTextRenderer(TRichTextRenderer ARenderer) {
  Renderer() = ARenderer ? std::move(ARenderer) : TRichTextRenderer(BuiltInRenderer);
}

}  // namespace tavrino
