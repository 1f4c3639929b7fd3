#pragma once
#include <QString>
#include <QStringList>

namespace tavrino {

// The comma text of a string list: items holding a blank, a control character, a comma or a quote
// are enclosed in double quotes (inner quotes doubled); an empty item is "".
QString CommaTextJoin(const QStringList& items);
// Reads comma text the way a string list does: commas and unquoted blanks both separate items.
QStringList CommaTextSplit(const QString& text);

// Decimal conversion that fails like the original: "'x' is not a valid integer value".
int StrToInt(const QString& text);

}  // namespace tavrino
