#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <climits>
#include <optional>

namespace tavrino::shellns {

// File names are bytes. Text carries them without loss: well-formed UTF-8 decodes as usual and every
// other byte B becomes the lone surrogate U+DC00 + B, which EncodeFileName turns back into B.
QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(const QString& name);
// For showing only: malformed bytes become U+FFFD.
QString DisplayFileName(QByteArrayView bytes);

// The longest name and path the file system takes (NAME_MAX bytes; PATH_MAX with its terminator).
inline constexpr int kMaxNameBytes = NAME_MAX;
inline constexpr int kMaxPathBytes = PATH_MAX - 1;

// An absolute path with repeated and trailing separators and "." removed and ".." applied to the
// text; none for a relative path or one longer than kMaxPathBytes.
std::optional<QByteArray> CleanAbsolutePath(QByteArrayView path);
// Path followed by Name, with one separator between.
QByteArray JoinPath(QByteArrayView path, QByteArrayView name);
// True when Path is Prefix or lies below it (both cleaned).
bool PathIsBelow(QByteArrayView path, QByteArrayView prefix);

}  // namespace tavrino::shellns
