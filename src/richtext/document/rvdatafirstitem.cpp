/*
 * Clamps the requested index to 0..ItemCount(), so an out-of-range position becomes an insertion
 * at the nearest end, and reports success.
 */
#include "richtext/document/rvdata.h"

namespace tavrino::rv {

bool TCustomRVData::InsertFirstRVFItem(int& index, TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo>& item,
                                       bool /*editFlag*/, bool& /*fullReformat*/, int& /*newListNo*/) {
  index = std::clamp(index, 0, ItemCount());
  InsertItemAsIsR(index, text, std::move(item), false);
  return true;
}

}  // namespace tavrino::rv
