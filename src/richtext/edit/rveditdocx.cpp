/*
 * Builds the editor's jump information for a DocX save and clears it when the inherited saving
 * ends, by return or exception.
 */
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

bool TCustomDaruZadeEdit::SaveDocXToStream(QIODevice& stream, bool selectionOnly) {
  TRVEditRVData& data = EditData();
  data.BuildJumpsInfo(false);
  struct TDropJumps {
    TRVEditRVData& Data;
    ~TDropJumps() { Data.ClearJumpsInfo(); }
  } drop{data};
  return TCustomDaruZade::SaveDocXToStream(stream, selectionOnly);
}

}  // namespace tavrino::rv
