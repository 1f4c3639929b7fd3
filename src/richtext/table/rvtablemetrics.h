#pragma once
#include "richtext/table/rvtable.h"

namespace tavrino::rv {

// The table's lengths in pixels of the current screen-and-device record.
struct TTableMetrics {
  int p, vp, s, vs, bw, bwy, BW, BWy, BHS, BVS, cols, rows;
  int E() const { return 2 * BW + 2 * BHS + s * (cols - 1) + 2 * bw * cols; }
  int Gap() const { return s + 2 * bw; }
};

TTableMetrics Measure(const TRVTableItemInfo& t);

}  // namespace tavrino::rv
