/*
 * Turns stored colours into plain RGB, Qt colours and identifier names, and back. ToQRgb and
 * ToQColor go through ColorToRGB, which resolves system colours from a fixed table. The name
 * lookups instead compare the unresolved value, with one table for both directions, so a named
 * system colour survives being stored by name.
 */
#include "platform/base/colors.h"

#include <array>
#include <utility>

namespace tavrino {
namespace {

// Nothing is masked, so each part must be 0 .. 255: Rgb(0, 102, 204) is 0xCC6600.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The position is the system colour's index, so the order must stay: clHighlight is index 13,
// Rgb(51, 153, 255). Index 25 has no constant but keeps the later entries in place.
constexpr std::array<TColor, 31> kSystemColors = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219), Rgb(240, 240, 240),
    Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(180, 180, 180), Rgb(244, 247, 252), Rgb(171, 171, 171), Rgb(51, 153, 255),  Rgb(255, 255, 255),
    Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(67, 78, 84),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234), Rgb(215, 228, 242), Rgb(51, 153, 255),
    Rgb(240, 240, 240)};

const std::pair<TColor, const char*> kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {Rgb(192, 220, 192), "clMoneyGreen"},
    {Rgb(166, 202, 240), "clSkyBlue"},
    {Rgb(255, 251, 240), "clCream"},
    {Rgb(164, 160, 160), "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

}  // namespace

// Only a top byte of 0xFF marks a system colour. Other top bytes are cut off, so clNone comes out
// as white and clDefault as black.
TColor ColorToRGB(TColor color) {
  if ((static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u) {
    uint32_t index = static_cast<uint32_t>(color) & 0xFF;
    // An index past the table gives black instead of reading beyond it.
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
  }
  return color & 0x00FFFFFF;
}

QRgb ToQRgb(TColor color) {
  TColor c = ColorToRGB(color);
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor ToQColor(TColor color) { return QColor(ToQRgb(color)); }

// Alpha is dropped, since a stored colour has no place for it.
TColor FromQRgb(QRgb rgb) { return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

TColor FromQColor(const QColor& color) { return Rgb(color.red(), color.green(), color.blue()); }

// Matches the exact value: 0xFFFFFF gives "clWhite", while clWindow, which resolves to the same
// white, gives "clWindow".
std::optional<QString> ColorToIdent(TColor color) {
  for (const auto& [value, name] : kColorNames)
    if (value == color) return QString::fromLatin1(name);
  return std::nullopt;
}

// Case is ignored here, while ColorToIdent gives the table's spelling.
std::optional<TColor> IdentToColor(const QString& ident) {
  for (const auto& [value, name] : kColorNames)
    if (ident.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}

}  // namespace tavrino
