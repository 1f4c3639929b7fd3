#pragma once
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "platform/base/colors.h"
#include "richtext/base/rvgdi.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TCanvas;
class TRVGraphicInterface;
class TGraphic;
struct TGraphicClassInfo;

struct TRVScreenAndDevice {
  int ppixScreen = 96, ppiyScreen = 96, ppixDevice = 96, ppiyDevice = 96;
  int LeftMargin = 0, RightMargin = 0;
};

// When above 0, replaces the screen resolution in every unit conversion.
inline int PixelsPerInchOverride = 0;
// Asked first whether a text is a URL.
inline std::function<bool(const QString&)> URLDetectionHook;
// The sound of a refused edit; the application sets it (this library draws no widgets).
inline std::function<void()> RVBeepHook;
// Bitmaps reach printers smoothed (halftone) instead of pixel for pixel.
inline bool PrintBitmapsHalftone = false;

// The graphic handler installs these, so that list styles and the application reach it without depending on
// it: a new graphic of a registered class (null when there is none), and the hook on every imported graphic.
inline std::function<std::unique_ptr<TGraphic>(const TGraphicClassInfo* graphicClass)> RVCreateGraphicHook;
inline std::function<void(TGraphic& graphic)> RVAfterImportGraphicHook;

enum TRVUnits : uint8_t { rvuInches, rvuCentimeters, rvuMillimeters, rvuPicas, rvuPixels, rvuPoints };
enum TRVColorMode : uint8_t { rvcmColor, rvcmPrinterColor, rvcmGrayScale, rvcmBlackAndWhite, rvcmBlackOnWhite };
enum TRVDocRotation : uint8_t { rvrotNone, rvrot90, rvrot180, rvrot270 };

// a * b / c rounded to the nearest, ties away from zero; -1 when c is 0.
int RV_MulDiv(int a, int b, int c);
// Round to the nearest integer, ties to even.
int RV_Round(double value);

int ScreenToDeviceX(int x, const TRVScreenAndDevice* psad);
int ScreenToDeviceY(int y, const TRVScreenAndDevice* psad);
int DeviceToScreenX(int x, const TRVScreenAndDevice* psad);
int DeviceToScreenY(int y, const TRVScreenAndDevice* psad);
void DeviceToScreenRect(QRect& r, const TRVScreenAndDevice* psad);
void InitScreenAndDevice(TRVScreenAndDevice& psad, TCanvas& canvas, TRVGraphicInterface& gi);
int GetScreenPixelsPerInch();
bool PointInBox(int x, int y, int left, int top, int width, int height);

double UnitsPerInch(TRVUnits units);
int UnitsToTwips(double value, TRVUnits units);
double TwipsToUnits(int twips, TRVUnits units);
int SubSuperScriptFontSize(int size);

// The transform that draws a document rotated inside a box; valign 1 centres, 2 puts the content at the bottom.
void MakeRotationTransform(TXForm& xform, TRVDocRotation rotation, int x, int y, int width, int height,
                           int contentHeight, int valign);

int ColorLuminance(TColor color);
TColor ColorToGray(TColor color);
TColor SystemColorToFixed(TColor color);
TColor ColorForColorMode(TColor color, TRVColorMode colorMode);
TColor BackColorForColorMode(TColor color, TRVColorMode colorMode);

TRVTag CopyItemTag(const TRVTag& tag, bool tagsArePChars);
bool SameItemTags(const TRVTag& tag1, const TRVTag& tag2, bool tagsArePChars);

bool LooksLikeURL(const QString& text);
bool LooksLikeEmail(const QString& text);
QString DecodeURLPercent(const QString& text, bool decodeCRLF);
QString GetLinkRoot(const QString& text);
QString GetPathRoot(const QString& text);
QString GetPathFolderPart(const QString& text);
QString MakeRelativePath(const QString& base, const QString& fileName);

// Opens the clipboard, retrying up to five times after 250, 500, 750 and 1000 ms while the attempt raises
// one of our exceptions; other exceptions and the fifth failure pass to the caller. The clipboard of this
// platform needs no opening, so open does nothing unless a caller supplies it; sleep is replaceable for tests.
bool OpenClipboardWithRetry(const std::function<void()>& open = {}, const std::function<void(int)>& sleep = {});

}  // namespace tavrino::rv
