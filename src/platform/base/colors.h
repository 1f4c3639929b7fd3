#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavrino {

// Documents, packets and styles keep colours as 0x00BBGGRR (red in the lowest byte).
// System colours are 0xFF000000 | index, as the stored files have them.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
inline constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                        clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                        clMenu = clSystemColor | 4, clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6,
                        clMenuText = clSystemColor | 7, clWindowText = clSystemColor | 8,
                        clCaptionText = clSystemColor | 9, clActiveBorder = clSystemColor | 10,
                        clInactiveBorder = clSystemColor | 11, clAppWorkSpace = clSystemColor | 12,
                        clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                        clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                        clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                        clInactiveCaptionText = clSystemColor | 19, clBtnHighlight = clSystemColor | 20,
                        cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                        clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24,
                        clHotLight = clSystemColor | 26, clGradientActiveCaption = clSystemColor | 27,
                        clGradientInactiveCaption = clSystemColor | 28, clMenuHighlight = clSystemColor | 29,
                        clMenuBar = clSystemColor | 30;

// The width of a vertical scroll bar (and height of a horizontal one) in the classic look.
inline constexpr int ScrollBarWidth = 17;

// Resolves system colours through the fixed table (classic Windows 7 defaults) and gives 0x00BBGGRR.
TColor ColorToRGB(TColor color);

// The one conversion point between stored colours and Qt's.
QColor ToQColor(TColor color);
QRgb ToQRgb(TColor color);
TColor FromQColor(const QColor& color);
TColor FromQRgb(QRgb rgb);

// Standard colour names ("clBlack" .. "clWindowText") as the component stream stores them.
std::optional<QString> ColorToIdent(TColor color);
std::optional<TColor> IdentToColor(const QString& ident);

}  // namespace tavrino
