#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tavrino {

// The one place where text crosses the 8-bit "ANSI" code page, which is always GBK (code page 936)
// whatever the Linux locale says. Characters GBK cannot hold become '?'.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(QByteArrayView bytes);
// The text in the code page, at most maxBytes long and never ending inside a double-byte character.
QByteArray CodePageText(const QString& text, int maxBytes);
// The characters of the text the code page cannot hold, each once, in the order they first appear.
QString CharactersNotInCodePage(const QString& text);

// Converts with iconv between any two encodings it knows, replacing each unconvertible or malformed
// input unit (unitSize bytes) by `bad` and going on. False when iconv does not know an encoding.
bool IconvConvert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView bad,
                  QByteArray& out);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(QByteArrayView bytes);

}  // namespace tavrino
