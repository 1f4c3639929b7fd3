#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/graphics/font.h"
#include "richtext/base/rvtypes.h"
#include "richtext/document/rvdatatypes.h"

// The RTF pieces that items, list markers and the document writer share: picture groups, the marker font
// and the text of list levels.
namespace tavrino::rv {

class TCustomImageList;
class TCustomRVData;
class TCustomRVRTFTables;
class TGraphic;
class TRVAnimator;
class TRVListLevel;
class TRVMarkerItemInfo;
class TRVStyle;

// The code page 8-bit text is converted with when the style sheet names none (0): the system's ANSI one.
TRVCodePage RTFCodePage(const TRVStyle* rvStyle);

// One "{\pict...}" group of the graphic (nothing for null); with an animator, the frame it exports.
// imageWidth and imageHeight are the stretched size in style units, 0 or less for none. Pictures kept in no
// form of their own (icons, GIFs, JPEG and PNG without their options) go as a bitmap with
// rvrtfSaveBitmapDefault, else as a new metafile holding their picture.
void WriteRTFPicture(QIODevice& stream, const TRVStyle* rvStyle, const TGraphic* graphic, TRVAnimator* animator,
                     TRVRTFOptions options, int imageHeight, int imageWidth);
// The group of image index of the list, always hexadecimal; a bitmap with rvrtfSaveBitmapDefault, else a
// metafile; nothing for a missing list or index.
void WriteRTFImageListPicture(QIODevice& stream, const TCustomImageList* imageList, int index,
                              TRVRTFOptions options);
// The markers of data that restart numbering (by restarts), in the order the RTF and DOCX bodies write them and
// so take their list overrides: cells within their table, a note's text where its note stands (a note keeps
// a marker list of its own, which the document's list does not hold). Only those of the first itemCount
// items of data when itemCount is 0 or more.
std::vector<const TRVMarkerItemInfo*> RestartingMarkersInWritingOrder(
    TCustomRVData& data, const std::function<bool(const TRVMarkerItemInfo&)>& restarts, int itemCount = -1);
// Font, styles, size, language and colour of a list marker.
void WriteRTFMarkerFont(QIODevice& stream, const TCustomRVRTFTables& rtfTables, const TFont& font,
                        int textStyle0Charset);

// Expands "%s", "%N:s" (N from 0) and "%%" with args; any other "%" sequence, and a placeholder whose
// argument is missing, stays as it is written.
QString SubstituteListPlaceholders(const QString& format, const QStringList& args);
// The "{\leveltext...;}{\levelnumbers...;}" of a list level.
// uc1: a Unicode character is followed by its 8-bit fallback, as \uc1 in the header says.
QByteArray RTFListLevelText(const TRVListLevel& level, TRVCodePage codePage, bool uc1);

}  // namespace tavrino::rv
