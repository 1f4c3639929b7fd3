#pragma once
#include <QString>
#include <QStringList>

namespace tavrino {

// The comma text of a string list: items holding a blank, a control character, a comma or a quote
// are enclosed in double quotes (inner quotes doubled); an empty item is "".
QString CommaTextJoin(const QStringList& items);
// Reads delimited text the way a string list does: the delimiter and unquoted blanks both separate
// items, blanks and control characters around items are skipped, an item may be double-quoted (inner
// quotes doubled), a delimiter at the end adds an empty item, and the text ends at a NUL character.
QStringList DelimitedTextSplit(const QString& text, QChar delimiter);
// Reads comma text the way a string list does: commas and unquoted blanks both separate items.
QStringList CommaTextSplit(const QString& text);

// Decimal conversion that fails like the original: "'x' is not a valid integer value".
int StrToInt(const QString& text);

}  // namespace tavrino
