#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

namespace tavrino {

// Registers the "Tahoma" faces (regular, bold) that the install script brings (Debian's fonts-wine; they
// keep the metrics forms and LED text were laid out for), maps the font names that documents and forms
// store ("宋体", "Tahoma", the stored spelling "Tohoma", "MS Sans Serif" ...) onto the installed fonts,
// with the CJK face after the Latin ones for Chinese text, and makes the forms' font the application's
// default.
// Call once the application object exists; later calls do nothing.
void RegisterFontSubstitutions();

// The font names a font list offers: the installed families and the stored names that draw with an
// installed stand-in ("Arial" with Liberation Sans, "宋体" with the CJK face), sorted.
QStringList ScreenFonts();

// Where the registered faces come from.
QString MetricFontFolder();

// The font forms use: "MS Sans Serif" 8 (11 pixels at 96 dots per inch), drawn with Tahoma.
QFont FormFont();

}  // namespace tavrino
