#pragma once
// Rich text turned into LED bitmaps: pages one area high, or one strip for continuous movement. Every
// pixel produced is the background or a text or picture colour; later steps treat anything but black
// as lit, so text is drawn without smoothing.
#include <QImage>
#include <QString>
#include <vector>

#include "ledscreen/render/txtinfo.h"
#include "platform/base/colors.h"

namespace tavrino::rv {
class TCustomDaruZade;
class TFontInfo;
class TRVReportHelper;
}  // namespace tavrino::rv

namespace tavrino {

class TLEDCanvas;

// Render modes: pages one area high stacked vertically, one horizontal strip, one vertical strip.
enum : int { rmPages = 0, rmHorizontalStrip = 1, rmVerticalStrip = 2 };

// The chief entry: the document of AEdit for an area of AWidth x AHeight. Text-only documents go the
// text route unless AForceReport or right-to-left; everything else goes through the report helper.
// ATile gives a text-route strip its gap and repetition (the report route always gets them).
void RenderRichTextArea(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AWidth, int AHeight, int AMode,
                        bool AForceReport, int APercent, int AAngle, int AAlign, bool ATile);
// The report route.
void RenderRichTextByReport(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AWidth, int AHeight, int AMode,
                            int APercent, int AAlign);
// The text route: lays the text items out character by character, draws them and records every
// drawn character in ATxtInfo (cleared first). AEdit must be formatted: its line numbers decide where
// paragraphs and lines begin. Lines break between any two characters, or, with AWordWrap, between words
// wherever a word fits a line alone.
void DrawRichTextLines(QImage& ABitmap, TTxtInfo& ATxtInfo, rv::TCustomDaruZade& AEdit, int AMaxWidth,
                       bool ASingleLine, int AAngle, bool AWordWrap = false);
// One right-to-left line placed in a horizontal strip AHeight high.
void DrawRichTextLineRTL(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AHeight, int AAlign);

// ---- helpers ----

bool IsTextOnly(rv::TCustomDaruZade& AEdit);
// Background of a rendering: the background colour of the first item's text style; black for none.
TColor FirstItemBackColor(rv::TCustomDaruZade& AEdit);
// First row with a pixel other than black, and one past the last; false when nothing is lit.
bool FindLitRows(const QImage& ABitmap, int& AFirst, int& AEnd);
// The helper's viewer gets the style and a copy of the editor's document.
void LoadIntoReport(rv::TRVReportHelper& AHelper, rv::TCustomDaruZade& AEdit);
// The drawn width of the first table; 0 without tables.
int MeasureFirstTableWidth(rv::TCustomDaruZade& AEdit);
// Line tops to page tops, each page holding whole lines of a total height of ATotal.
void BreakLinesIntoPages(std::vector<int>& ATops, int ATotal, int APageHeight);
// Cuts ABitmap at the page tops and packs the lit rows into pages exactly APageHeight high; ATops
// becomes the tops of the output pages.
void PackPages(std::vector<int>& ATops, QImage& ABitmap, int APageHeight, TColor ABackColor);
void ApplyFontInfo(TLEDCanvas& ACanvas, const rv::TFontInfo& AStyle);
int CountNonSpace(const QString& AText);
// ADest becomes ASource placed across a strip AN high (horizontal) or AN wide (vertical): AAlign 0 top
// or left, 1 centre, 2 bottom or right.
void PlaceStrip(QImage& ADest, const QImage& ASource, int AN, TColor ABackColor, int AAlign, bool AHorizontal);
// A gap of AGap black columns (rows) after the strip, then copies of it until it is at least AN long.
void AppendGapAndTile(QImage& ABitmap, int AN, int AGap, bool AHorizontal);
void ExtendRightColumn(QImage& ABitmap);
// Table borders and colours made visible on LEDs; true when a table was found.
bool NormalizeTables(rv::TCustomDaruZade& AEdit);
// Blank rows between the first and the second run of lit rows; 0 without a second run.
int MeasureLineGap(const QImage& ABitmap);
void CropToContent(QImage& ABitmap, TColor AColor);
void CropRowsToContent(QImage& ABitmap, TColor AColor);

}  // namespace tavrino
