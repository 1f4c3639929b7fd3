#pragma once
// Subtitle rich text rendered for the card: the stored Base64 of a packed document in, the rendered
// LED bitmap out, through a hidden rich-text panel; the content packets only call this.
#include <QImage>
#include <QString>
#include <functional>

namespace tavrino {

struct TRichTextRenderArgs {
  int Width = 0;             // the area's size in dots, exchanged for text turned vertical
  int Height = 0;
  int Mode = 0;              // 0 pages, 1 one horizontal strip, 2 one vertical strip
  bool ForceReport = false;  // SubtitleByReport
  int Percent = 0;           // head-tail gap of a strip, in percent of the area length
  int Angle = 0;             // rotation of the characters
  bool Tile = false;         // continuous movement: gap and repetition on the text route
};

// Renders the unpacked document (the rich-text component's own format).
using TRichTextRenderer = std::function<QImage(const QByteArray& ARVF, const TRichTextRenderArgs& AArgs)>;

// Decodes the Base64 of the packed document and renders it; an empty text gives an empty bitmap.
// Corrupt Base64, packed data or RVF fails with a clear text and renders nothing.
QImage RenderRichTextBase64(const QString& AText, const TRichTextRenderArgs& AArgs);

// Whether a subtitle is laid out by the report route: the settings' SaveByRVE switch or the area's own
// "RVE保存" (AAreaKey). The design screen and the card take it from here alike.
bool SubtitleByReport(bool AAreaKey);

// The renderer in use; an empty function restores the built-in one.
void SetRichTextRenderer(TRichTextRenderer ARenderer);

}  // namespace tavrino
