#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

#include "platform/base/colors.h"
#include "richtext/document/rvdatatypes.h"

namespace tavrino::rv {

class TCustomRVData;
class TRVBackground;
class TRVLayoutInfo;

// The records of the scope. An empty document writes nothing. False when anything failed; the stream then
// holds what was written before. Writing never raises. The base document saves its whole item range for
// every scope (selections and pages are the formatted document's).
bool SaveRVFToStreamEx(TCustomRVData& data, QIODevice& stream, TRVFSaveScope saveScope, TColor color,
                       const TRVBackground* background, const TRVLayoutInfo* layout, bool root);
TRVFSaveScope GetRVFSaveScope(TCustomRVData& data, bool selectionOnly);
bool SaveRVFToStream(TCustomRVData& data, QIODevice& stream, bool selectionOnly, TColor color,
                     const TRVBackground* background, const TRVLayoutInfo* layout, bool root);
// Creates or overwrites the file.
bool SaveRVF(TCustomRVData& data, const QString& fileName, bool selectionOnly, TColor color,
             const TRVBackground* background, const TRVLayoutInfo* layout, bool root);

}  // namespace tavrino::rv
