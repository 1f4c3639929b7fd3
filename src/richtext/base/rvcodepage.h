#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

// Windows code pages through iconv; the "ANSI" code page (0) and the OEM one (1) are GBK, as everywhere in
// the application. Bytes a code page cannot decode and characters it cannot hold become "?". ok is false
// only when the code page itself is not available.
QString CodePageToUnicode(TRVCodePage codePage, QByteArrayView bytes, bool* ok = nullptr);
QByteArray UnicodeToCodePage(TRVCodePage codePage, QStringView text, bool* ok = nullptr);
bool IsCodePageSupported(TRVCodePage codePage);
bool IsMultiByteCodePage(TRVCodePage codePage);

inline constexpr TRVCodePage CP_ACP = 0, CP_OEMCP = 1, CP_MACCP = 2, CP_THREAD_ACP = 3, CP_SYMBOL = 42,
                             CP_UTF8 = 65001;
// The system's "ANSI" code page.
inline constexpr TRVCodePage kAnsiCodePage = 936;

}  // namespace tavrino::rv
