#pragma once
#include <QImage>

class QIODevice;

namespace tavrino::skin {

// A ZSoft PCX picture read from Stream's position to its end, as opaque colours of its palette: the
// 16-colour system palette for version 3, else the 256 colours at the end of the stream. Every byte of
// a line is taken as a palette index. Null when the stream does not start like a PCX file; raises
// "PCX image is not valid" when its headers, palette or lines do not hold together.
QImage ReadPcxImage(QIODevice& Stream);

}  // namespace tavrino::skin
