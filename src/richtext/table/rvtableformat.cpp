/*
 * Computes a table's minimal width and lays the table out, on the screen into its cells or for
 * printing into printed copies of them. FormatTable fixes the table's width first, then shares it
 * among the columns, places the cells across, formats their contents, derives the row heights and
 * places the cells down. This order matters, because heights depend on the widths the contents
 * were wrapped at, and turned cells wait until the heights are known. Column widths are kept
 * without cell padding, so the sums here keep adding twice the padding back. Cached minimal widths
 * and pending marks on the cells let a layout after a small change measure and format less.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtableprint.h"

namespace tavrino::rv {

namespace {

// Under the default rounding mode a half goes to the even neighbour: 5 / 2 gives 2 and 7 / 2 gives
// 4.
int RoundHalfEven(int a, int b) { return b == 0 ? 0 : int(std::nearbyint(double(a) / b)); }

int MulDivSafe(int a, int b, int c) { return c == 0 ? 0 : RV_MulDiv(a, b, c); }

}  // namespace

TTableMetrics Measure(const TRVTableItemInfo& t) {
  TTableMetrics m;
  m.p = t.ToPixX(t.FCellHPadding);
  m.vp = t.ToPixY(t.FCellVPadding);
  m.s = t.ToPixX(t.FCellHSpacing);
  m.vs = t.ToPixY(t.FCellVSpacing);
  m.bw = t.ToPixX(t.FCellBorderWidth);
  m.bwy = t.ToPixY(t.FCellBorderWidth);
  m.BW = t.ToPixX(t.FBorderWidth);
  m.BWy = t.ToPixY(t.FBorderWidth);
  m.BHS = t.ToPixX(t.FBorderHSpacing);
  m.BVS = t.ToPixY(t.FBorderVSpacing);
  m.cols = t.ColCount();
  m.rows = t.RowCount();
  return m;
}

namespace {

// The spreading of merged cells' widths over the columns they cover.
class TWidthSpreader {
 public:
  TWidthSpreader(TRVTableItemInfo& table, const TTableMetrics& m, std::vector<int>& widths, int& sum)
      : T(table), M(m), W(widths), Sum(sum) {}

  // A merged cell's minimum with its own best width raised in, spread evenly by rounds.
  void SpreadSpannedMinWidth(int col, int span, int need, int depth) {
    const int p2 = 2 * M.p;
    // Rounding can leave the columns short of the target, so rounds repeat until they reach it.
    // After round 30 a proportional split ends the loop for certain.
    for (;; ++depth) {
      if (need <= 0) return;
      const int target = need + p2;
      int have = (span - 1) * M.Gap(), weight = 0;
      for (int c = col; c < col + span; ++c) {
        have += W[c] + p2;
        // In the closing split a column of padded width 0 weighs 1, or it would get no share.
        weight += (depth > 30 && W[c] + p2 == 0) ? 1 : W[c] + p2;
      }
      if (depth > 30) {
        int remTarget = target - (span - 1) * M.Gap(), remWeight = weight;
        for (int c = col; c < col + span; ++c) {
          const int v = W[c] + p2 == 0 ? 1 : W[c] + p2;
          // Target and weight shrink together, so the last column takes exactly what is left.
          // Padded widths 10 and 20 with a target of 40 give 13, then 20 * 27 / 20 = 27.
          const int n = MulDivSafe(v, remTarget, remWeight);
          Sum += n - v;
          W[c] = n - p2;
          remTarget -= n;
          remWeight -= v;
        }
        return;
      }
      if (have >= target || span <= 0) return;
      int t = target - have + weight, n = span;
      // Columns at or above the average keep their width and leave the count; the second pass
      // raises the others. Padded widths 10, 50 and 20 with t = 120: the 50 drops out against an
      // average of 40, leaving 70 for two columns, and the result is 35, 50 and 35.
      for (int c = col; c < col + span && n > 0 && t > 0; ++c) {
        const int avg = RoundHalfEven(t, n);
        if (W[c] + p2 >= avg) {
          t -= W[c] + p2;
          --n;
        }
      }
      for (int c = col; c < col + span && n > 0 && t > 0; ++c) {
        const int avg = RoundHalfEven(t, n);
        if (W[c] + p2 < avg) {
          Sum += avg - p2 - W[c];
          W[c] = avg - p2;
          t -= avg;
          --n;
        }
      }
    }
  }

  // A merged cell's minimum spread with respect for the columns' fixed best widths.
  void SpreadCellMinWidth(int col, int span, int need) {
    if (need == 0) return;
    const int p2 = 2 * M.p;
    need += p2;
    int have = (span - 1) * M.Gap();
    for (int c = col; c < col + span; ++c) have += W[c] + p2;
    if (have >= need) return;
    const std::vector<int>& B = FixedBest();
    std::vector<int> withB, without;
    int haveB = 0, weight = 0, others = 0;
    for (int c = col; c < col + span; ++c)
      if (B[c] > 0) {
        withB.push_back(c);
        haveB += B[c] + p2;
        weight += B[c] + p2;
      } else {
        without.push_back(c);
        // Each column without a best width brings one gap into others, and ProportionalSplit takes
        // off the gaps among the rest, so all span - 1 gaps are deducted once.
        others += W[c] + p2 + M.Gap();
      }
    if (!withB.empty()) haveB += (int(withB.size()) - 1) * M.Gap();
    // Without best widths the need is split evenly. If all the columns have one, or the best
    // widths alone cover the need, those columns grow in proportion to them. Otherwise they grow
    // at most to their best widths, and the columns without one take the remainder.
    if (withB.empty()) {
      EqualSplit(without, span, need);
      return;
    }
    if (int(withB.size()) == span || haveB >= need) {
      ProportionalSplit(withB, need - others, weight, false);
      return;
    }
    ProportionalSplit(withB, need - others, weight, true);
    for (int c : withB) need -= W[c] + p2;
    EqualSplit(without, span, need);
  }

  const std::vector<int>& FixedBest() {
    // Filled on first use and kept for the spreader's lifetime, so the columns' best widths must
    // not change while it is in use.
    if (FBest.empty())
      for (int c = 0; c < M.cols; ++c) FBest.push_back(T.ToPixX(T.FRows->GetFixedColBestWidth(c)));
    return FBest;
  }

 private:
  // Raises columns towards shares proportional to their padded best widths and never narrows one.
  // With cap a share stops at the best width itself.
  void ProportionalSplit(const std::vector<int>& cols, int need, int weight, bool cap) {
    const int p2 = 2 * M.p;
    const std::vector<int>& B = FixedBest();
    int t = need - (int(cols.size()) - 1) * M.Gap();
    std::vector<int> active = cols;
    auto shareOf = [&](int c, int tt, int ww) {
      int share = MulDivSafe(B[c] + p2, tt, ww);
      return cap ? std::min(share, B[c] + p2) : share;
    };
    bool dropped = true;
    while (dropped && !active.empty()) {
      dropped = false;
      // Shares within a round are judged by the same totals. Padded best widths 30 and 60 with t =
      // 120 give shares 40 and 80; a first column already 50 wide drops out, leaving 70 for the
      // second, or 60 with cap.
      const int t0 = t, w0 = weight;
      std::vector<int> keep;
      for (int c : active) {
        if (W[c] + p2 > shareOf(c, t0, w0)) {
          t -= W[c] + p2;
          weight -= B[c] + p2;
          dropped = true;
        } else {
          keep.push_back(c);
        }
      }
      active = std::move(keep);
    }
    for (int c : active) {
      const int share = shareOf(c, t, weight);
      if (W[c] + p2 < share) {
        Sum += share - p2 - W[c];
        W[c] = share - p2;
      }
      weight -= B[c] + p2;
      t -= share;
    }
  }

  // Raises the narrower columns to an even share after those wider than the average have dropped
  // out. The need still includes the gaps of the whole span, even when cols is just a part of it.
  void EqualSplit(const std::vector<int>& cols, int span, int need) {
    if (cols.empty()) return;
    const int p2 = 2 * M.p;
    const int t0 = need - (span - 1) * M.Gap();
    int t = t0, n = int(cols.size());
    int avg = t / n;
    std::vector<int> active = cols;
    for (;;) {
      std::vector<int> keep;
      bool dropped = false;
      for (int c : active)
        if (W[c] + p2 > avg) {
          t -= W[c] + p2;
          --n;
          dropped = true;
        } else {
          keep.push_back(c);
        }
      // When no column is left, n is 0 as well, so the totals are restored before anything is
      // divided by it.
      if (keep.empty()) {
        active = cols;
        t = t0;
        n = int(cols.size());
        avg = t / n;
        break;
      }
      active = std::move(keep);
      if (!dropped) break;
      avg = t / n;
    }
    for (int c : active) {
      if (n <= 0) break;
      if (W[c] + p2 < avg) {
        Sum += avg - p2 - W[c];
        W[c] = avg - p2;
        t -= avg;
        --n;
        // Renewing the average hands the division's remainder on to later columns: 100 over three
        // empty columns gives 33, 33 and 34.
        if (n > 0) avg = t / n;
      } else {
        t -= W[c] + p2;
        --n;
        if (n > 0) avg = t / n;
      }
    }
  }

  TRVTableItemInfo& T;
  const TTableMetrics& M;
  std::vector<int>& W;
  int& Sum;
  std::vector<int> FBest;
};

// Restores a pointer field when a scope ends, also on an exception.
template <class T>
struct TRestore {
  T& Field;
  T Saved;
  explicit TRestore(T& field) : Field(field), Saved(field) {}
  ~TRestore() { Field = Saved; }
};

}  // namespace

int TRVTableItemInfo::GetHorzExtra() const { return Measure(*this).E(); }

int TRVTableItemInfo::CellMinWidth(TRVTableCellData* cell, const TRVScreenAndDevice* sad, TCanvas* canvas) {
  // Only the screen's measure of the cell's own content is kept: printing measures at its own resolution, an
  // edited cell's content lives in its editor, and a turned cell asks for no width. Reported cell changes
  // mark their cells, so the others are trusted until the layout they wait for.
  const bool keep = !sad && cell->FRotation != rvrot90 && cell->FRotation != rvrot270 && cell->GetRVData() == cell;
  // A kept width counts while a trust is held or cells are pending, and then just for a cell whose
  // stamp matches the table's.
  if (keep && (FMinWidthTrust > 0 || FCellsPending) && cell->FMinWidthStamp == FMinWidthStamp)
    return cell->FMinWidthCache;
  const int w = cell->GetMinWidth(sad, canvas);
  ++CellsMeasured;
  if (keep) {
    cell->FMinWidthCache = w;
    cell->FMinWidthStamp = FMinWidthStamp;
  }
  return w;
}

void TRVTableItemInfo::CellChanged(TRVTableCellData* cell) {
  if (!cell) return;
  // A zeroed stamp makes the kept width fail the comparison in CellMinWidth, which relies on the
  // table's own stamp not being 0. The two pending marks make FormatTable run even at an unchanged
  // table width and format this cell even at an unchanged cell width.
  cell->FMinWidthStamp = 0;
  cell->FLayoutPending = true;
  FCellsPending = true;
}

int TRVTableItemInfo::DeviceHeightFromScreen(int h) const {
  // Screen pixels become device pixels while cursad is set: 48 at 96 ppi is 300 at 600 ppi.
  return cursad ? RV_MulDiv(h, cursad->ppiyDevice, cursad->ppiyScreen) : h;
}

int TRVTableItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData*) const {
  // Measuring sets cursad for its duration and fills the cells' kept widths, which a const method
  // could not do directly.
  return const_cast<TRVTableItemInfo*>(this)->CalculateMinWidth(sad, canvas, true);
}

int TRVTableItemInfo::CalculateMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, bool useBestWidth) {
  TRestore<const TRVScreenAndDevice*> restore(cursad);
  // Set before Measure, so that the metrics are taken while the requested device is in force. The
  // guard puts the former one back on every return.
  cursad = sad;
  const TTableMetrics m = Measure(*this);
  if (m.rows == 0 || m.cols == 0) return 2 * (m.BW + m.BHS);
  const bool ignore = FOptions & rvtoIgnoreContentWidth;
  // Column and cell best widths count here just when the table has no best width of its own.
  const bool best = FBestWidth == 0 && useBestWidth;
  std::vector<int> w(size_t(m.cols), 0);
  int sum = 0;
  for (int c = 0; c < m.cols; ++c) {
    w[c] = ignore ? 0 : FRows->GetMinColWidth(c, sad, canvas);
    if (best) w[c] = std::max(w[c], ToPixX(FRows->GetFixedColBestWidth(c)));
    sum += w[c];
  }
  TWidthSpreader spreader(*this, m, w, sum);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell || cell->FColSpan <= 1) continue;
      int need = ignore ? 0 : CellMinWidth(cell, sad, canvas);
      if (best) {
        // A percentage is stored as a negative number, so the maximum leaves the content's minimum
        // in place for it.
        need = std::max(need, cell->FBestWidth > 0 ? ToPixX(cell->FBestWidth) : cell->FBestWidth);
        spreader.SpreadSpannedMinWidth(c, cell->FColSpan, need, 0);
      } else {
        spreader.SpreadCellMinWidth(c, cell->FColSpan, need);
      }
    }
  int result = m.E() + 2 * m.p * m.cols + sum;
  if (useBestWidth && FBestWidth > 0) result = std::max(result, ToPixX(FBestWidth));
  return result;
}

// True when the column widths alone can determine the table's width. No cell may have a
// percentage, and each column needs a cell that starts in it and one with a fixed width that ends
// in it. A single merged cell over two columns fails, since nothing ends in the first.
bool TRVTableItemInfo::HasFixedColumnWidths() const {
  const int rows = RowCount(), cols = ColCount();
  for (int c = 0; c < cols; ++c) {
    bool own = false, rightMost = false;
    for (int r = 0; r < rows; ++r) {
      int mr = 0, mc = 0;
      TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
      if (!cell) return false;
      if (cell->FBestWidth < 0) return false;
      if (mr == r && mc == c) own = true;
      if (mc + cell->FColSpan - 1 == c && cell->FBestWidth > 0) rightMost = true;
    }
    if (!own || !rightMost) return false;
  }
  return cols > 0;
}

void TRVTableItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                        TCustomRVData*, const TRVScreenAndDevice*, int& hShift, int& desc,
                                        bool noCaching, bool reformatting, bool) {
  hShift = desc = 0;
  if (printing) {
    // A printed document lays the table out at its resolution into the printed copies of the cells.
    auto* info = dynamic_cast<TRVTablePrintInfo*>(&dli);
    if (!info) return;
    // The guard brings the screen's setting back after printing, also when the layout throws.
    TRestore<const TRVScreenAndDevice*> restore(cursad);
    cursad = &info->sad;
    FormatTable(docWidth, info->Fmt, &canvas, false, false);
    dli.Width = info->Fmt.FWidth;
    dli.Height = info->Fmt.FHeight;
    return;
  }
  if (FState & rvtsModified) {
    FState &= ~TRVTableStates(rvtsModified);
    // A zero width defeats both the early return and the incremental path in FormatTable, so a
    // modified table is laid out in full.
    Fmt->FWidth = 0;
  }
  FormatTable(docWidth, *Fmt, &canvas, noCaching, reformatting);
  dli.Width = Fmt->FWidth;
  dli.Height = Fmt->FHeight;
}

// Runs in one of three modes: a full layout of the cells, an incremental one that formats again
// just the changed or resized cells, and a printing copy that reads the cells but writes to fmt
// and its printed documents.
void TRVTableItemInfo::FormatTable(int docWidth, TRVTableItemFormattingInfo& fmt, TCanvas* canvas, bool noCaching,
                                   bool reformatting) {
  const TTableMetrics m = Measure(*this);
  // A printing copy places and formats the printed copies of the cells instead of the cells.
  const bool printCopy = fmt.HasRows;
  if (m.rows == 0 || m.cols == 0) {
    fmt.Clear();
    fmt.FWidth = 2 * (m.BW + m.BHS);
    fmt.FHeight = 2 * (m.BWy + m.BVS);
    if (!printCopy) FCellsPending = false;
    return;
  }
  const int cols = m.cols, rows = m.rows, p2 = 2 * m.p;
  // With only some cells changed since the last layout, every cell measured before keeps its minimal width,
  // and a cell keeps its lines where it keeps its width.
  const bool pending = FCellsPending && !printCopy;
  const bool incremental = pending && !noCaching && fmt.FWidth != 0 && fmt.ColWidths.size() == size_t(cols) &&
                           fmt.RowHeights.size() == size_t(rows);
  TRVMinWidthTrust trust(this, incremental);
  const bool ignore = FOptions & rvtoIgnoreContentWidth;
  bool allFixed = false;
  int f = 0;
  if (FBestWidth > 0)
    f = ToPixX(FBestWidth);
  else if (FBestWidth < 0)
    f = int(int64_t(docWidth) * -FBestWidth / 100);
  else if (HasFixedColumnWidths())
    allFixed = true;
  else
    f = std::max(CalculateMinWidth(cursad, canvas, true), docWidth);
  if (f != 0 && f == fmt.FWidth && !noCaching && !pending) return;
  // Every cell was measured just now, or before within the trust.
  TRVMinWidthTrust measured(this);
  fmt.FWidth = f;
  // A is the room for padded cells and C the room for bare column widths. With f = 600, E = 20,
  // three columns and p2 = 10, A is 580 and C is 550; minima of 100 each then leave a spare of
  // 250.
  const int A = allFixed ? 0 : f - m.E();
  const int C = allFixed ? 0 : A - p2 * cols;
  fmt.QuickClear();
  std::vector<int>& cw = fmt.ColWidths;
  cw.assign(size_t(cols), 0);
  int sumCW = 0;
  for (int c = 0; c < cols; ++c) {
    cw[c] = ignore ? 0 : FRows->GetMinColWidth(c, cursad, canvas);
    sumCW += cw[c];
  }
  const int g = allFixed ? 0 : CalculateMinWidth(cursad, canvas, false);
  int dummySum = 0;
  TWidthSpreader spreader(*this, m, cw, dummySum);
  // With room beyond the minimum the columns' wishes are served in order: percentages, fixed
  // widths, merged cells' contents, merged cells' fixed widths, and last the leftover. Otherwise
  // the columns get their minima and the table grows to g.
  if (allFixed || g < fmt.FWidth) {
    // A tag tells what has claimed a column: 4 its percentage, 3 a merged cell's percentage, 2 its
    // fixed width, 1 a merged cell's fixed width, 0 nothing. Lower tags are widened first.
    std::vector<int> tags(size_t(cols), 0);
    int spare = C - sumCW;
    // Spreads a need over columns by the lowest tag level that has columns, capped by the spare.
    auto spreadOverColumns = [&](int first, int n, int need, int limit) {
      int level = 0;
      std::vector<int> eligible;
      for (; level <= limit; ++level) {
        eligible.clear();
        for (int c = first; c < first + n; ++c)
          if (tags[c] <= level) eligible.push_back(c);
        if (!eligible.empty()) break;
      }
      if (eligible.empty()) return;
      int weight = 0, have = (n - 1) * m.Gap(), zeros = 0;
      for (int c : eligible) {
        weight += cw[c] + p2 == 0 ? 1 : cw[c] + p2;
        if (cw[c] + p2 == 0) ++zeros;
      }
      for (int c = first; c < first + n; ++c) have += cw[c] + p2;
      if (have >= need + p2) return;
      int d = need + p2 - have;
      if (!allFixed) {
        d = std::min(d, std::max(spare, 0));
        // Columns of padded width 0 enter the split with a weight of 1, so each of them uses a
        // pixel beyond d.
        spare -= d + zeros;
      }
      // Eligible columns keep their proportions: padded widths 30 and 60 with d = 30 become 40 and
      // 80.
      int target = d + weight;
      for (int c : eligible) {
        const int v = cw[c] + p2 == 0 ? 1 : cw[c] + p2;
        const int n2 = MulDivSafe(v, target, weight);
        cw[c] = n2 - p2;
        target -= n2;
        weight -= v;
      }
    };
    // Merged cells whose best width passes the predicate, spread over their columns and the columns tagged.
    auto mergedWants = [&](bool percent, int limit, int tag) {
      for (int c = 0; c < cols; ++c) {
        // Collects, for the merged cells ending at column c, the largest want per span. Narrow
        // spans are served first, so a wider one asks just for what is then still lacking.
        std::vector<int> wants(size_t(cols + 1), 0);
        int largest = 0;
        for (int r = 0; r < rows; ++r)
          for (int c0 = 0; c0 <= c; ++c0) {
            TRVTableCellData* cell = GetCell(r, c0);
            if (!cell || cell->FColSpan < 2 || c0 + cell->FColSpan - 1 != c) continue;
            if (percent ? cell->FBestWidth >= 0 : cell->FBestWidth <= 0) continue;
            const int want = percent ? MulDivSafe(-cell->FBestWidth, A, 100) - p2 : ToPixX(cell->FBestWidth);
            wants[size_t(cell->FColSpan)] = std::max(wants[size_t(cell->FColSpan)], want);
            largest = std::max(largest, cell->FColSpan);
          }
        for (int span = 2; span <= largest; ++span)
          if (wants[size_t(span)] > 0) spreadOverColumns(c - span + 1, span, wants[size_t(span)], limit);
        // Columns claimed earlier keep their tags, so a merged cell can't lower the rank of a
        // column's own wish.
        for (int k = c - largest + 1; largest > 0 && k <= c; ++k)
          if (tags[k] == 0) tags[k] = tag;
      }
    };
    if (!allFixed) {
      std::vector<int> want(size_t(cols), 0);
      int mins = 0, wanted = 0;
      for (int c = 0; c < cols; ++c) {
        want[c] = std::max(0, FRows->GetPercentColWidth(c, A) - p2);
        if (want[c] > 0 && cw[c] < want[c]) {
          // Columns short of their percentage put their present width into the pool and get their
          // whole width back out of it below.
          spare += cw[c];
          mins += cw[c];
          wanted += want[c];
        }
      }
      if (wanted != 0) {
        // When the pool covers all wants, the division by it gives exactly the want; otherwise the
        // wants shrink in proportion. Widths 20 and 30 that want 60 and 120 with a spare of 100
        // share a pool of 150 and get 50 and 100.
        int denom = std::max(wanted, spare);
        for (int c = 0; c < cols; ++c) {
          if (want[c] <= 0) continue;
          if (cw[c] >= want[c]) {
            tags[c] = 4;
            continue;
          }
          int share = MulDivSafe(want[c], spare, denom);
          if (share > 0) tags[c] = 4;
          // The limit holds back the minima of the asking columns still to come.
          share = std::min(share, cw[c] + spare - mins);
          const int old = cw[c];
          cw[c] = std::max(cw[c], share);
          spare -= cw[c];
          mins -= old;
          denom -= want[c];
        }
      } else {
        // Percent columns that are all as wide as asked take none of the spare either, as one at or above its
        // percentage does while another still asks: a column of 10 % stays at 10 % (or at what its content
        // needs) and the free columns fill the table; only a table of percent columns alone widens them.
        for (int c = 0; c < cols; ++c)
          if (want[c] > 0) tags[c] = 4;
      }
      mergedWants(true, 4, 3);
    }
    if (allFixed) {
      for (int c = 0; c < cols; ++c) {
        const int b = ToPixX(FRows->GetFixedColBestWidth(c));
        if (tags[c] == 0 && b > 0) {
          tags[c] = 2;
          // No table width limits the columns in this case, so each simply grows to its best
          // width.
          cw[c] = std::max(cw[c], b);
        }
      }
    } else if (spare > 0) {
      int pool = spare, wantedTotal = 0;
      std::vector<int> asking;
      for (int c = 0; c < cols; ++c) {
        const int b = ToPixX(FRows->GetFixedColBestWidth(c));
        if (tags[c] != 0 || b <= 0) continue;
        tags[c] = 2;
        if (cw[c] < b) {
          pool += cw[c];
          wantedTotal += b;
          asking.push_back(c);
        }
      }
      // Fixed widths share their pool like the percentages do. Widths 20 and 30 with bests 60 and
      // 90 and a spare of 50 make a pool of 100 against 150 wanted, and give 40 and 60.
      const int denom = std::max(wantedTotal, pool);
      int left = pool;
      for (int c : asking) {
        const int b = ToPixX(FRows->GetFixedColBestWidth(c));
        const int share = std::min(MulDivSafe(b, pool, denom), left);
        cw[c] = std::max(cw[c], share);
        left -= cw[c];
      }
      if (!asking.empty()) spare = left;
    }
    if (!ignore)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          if (TRVTableCellData* cell = GetCell(r, c); cell && cell->FColSpan > 1)
            spreadOverColumns(c, cell->FColSpan, CellMinWidth(cell, cursad, canvas), 5);
    if (allFixed || spare > 0) mergedWants(false, 2, 1);
    if (allFixed) {
      fmt.FWidth = m.E() + p2 * cols + std::accumulate(cw.begin(), cw.end(), 0);
    } else if (spare > 0) {
      int free = int(std::count(tags.begin(), tags.end(), 0));
      const bool fixedTags = std::any_of(tags.begin(), tags.end(), [](int t) { return t == 1 || t == 2; });
      if (free > 0) {
        for (int c = 0; c < cols; ++c)
          if (tags[c] == 0) {
            // Dividing by the count still to serve uses up the spare: 10 over three columns gives
            // 3, 3 and 4.
            const int share = spare / free--;
            cw[c] += share;
            spare -= share;
          }
      } else if (!fixedTags) {
        int weight = 0;
        for (int c = 0; c < cols; ++c)
          if (FRows->IsPercentCol(c)) weight += std::max(1, FRows->GetPercentColWidth(c, A) - p2);
        for (int c = 0; c < cols && spare >= 1; ++c)
          if (FRows->IsPercentCol(c)) {
            const int wt = std::max(1, FRows->GetPercentColWidth(c, A) - p2);
            const int share = std::min(MulDivSafe(wt, spare, weight), spare);
            cw[c] += share;
            spare -= share;
            weight -= wt;
          }
      } else {
        // Fixed widths are involved, so percent columns stay as they are and the others stretch by
        // their best widths. The minimum weight of 1 keeps the total above 0.
        int weight = 0;
        for (int c = 0; c < cols; ++c)
          if (!FRows->IsPercentCol(c)) weight += std::max(1, FRows->GetFixedColBestWidth(c));
        for (int c = 0; c < cols; ++c)
          if (!FRows->IsPercentCol(c)) {
            const int wt = std::max(1, FRows->GetFixedColBestWidth(c));
            const int share = MulDivSafe(wt, spare, weight);
            cw[c] += share;
            spare -= share;
            weight -= wt;
          }
      }
    }
  } else {
    if (!ignore)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          if (TRVTableCellData* cell = GetCell(r, c); cell && cell->FColSpan > 1)
            spreader.SpreadCellMinWidth(c, cell->FColSpan, CellMinWidth(cell, cursad, canvas));
    fmt.FWidth = g;
  }

  // Columns and cells across.
  auto printDoc = [&](int r, int c) -> TCellPtblRVData* {
    // Printed copies are stored row by row, cols entries to a row.
    const size_t index = size_t(r) * size_t(cols) + size_t(c);
    return printCopy && index < fmt.Rows.size() ? fmt.Rows[index] : nullptr;
  };
  fmt.ColStarts.assign(size_t(cols), 0);
  fmt.ColStarts[0] = m.BW + m.BHS + m.bw;
  // With widths 100 and 50, p2 = 10, spacing 2 and border 1, the second column starts 100 + 2 + 10
  // + 2 = 114 after the first.
  for (int c = 1; c < cols; ++c) fmt.ColStarts[c] = fmt.ColStarts[c - 1] + cw[c - 1] + m.s + p2 + 2 * m.bw;
  std::vector<TRVTableCellData*> vertical;
  // The cells to lay out again, row by row.
  std::vector<char> again(incremental ? size_t(rows) * size_t(cols) : 0, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      // A merged cell also covers the spacing, padding and borders between its columns. With the
      // same numbers it is 10 + 14 + 150 = 174 wide and ends where the second column does.
      int w = p2 + (cell->FColSpan - 1) * (m.s + p2 + 2 * m.bw);
      for (int k = c; k < c + cell->FColSpan && k < cols; ++k) w += cw[k];
      if (printCopy) {
        if (TCellPtblRVData* doc = printDoc(r, c)) {
          // A printed copy is placed by its content box, so the padding is taken off; the cell's
          // own left edge and width include it.
          doc->Left = fmt.ColStarts[c] + m.p;
          doc->Width = w - p2;
        }
        continue;
      }
      // Compared before the mark is cleared and the old width overwritten below, which would lose
      // the answer.
      if (incremental) again[size_t(r) * size_t(cols) + size_t(c)] = cell->FLayoutPending || cell->FWidth != w;
      cell->FLayoutPending = false;
      cell->FLeft = fmt.ColStarts[c];
      cell->FWidth = w;
    }
  if (!printCopy) FCellsPending = false;
  TCustomRVData* root = FRows->FMainRVData && !printCopy ? FRows->FMainRVData->GetAbsoluteRootData() : nullptr;
  const bool wasPart = root && (root->State & rvstFormattingPart);
  struct PartState {
    TCustomRVData* root;
    bool was;
    ~PartState() {
      // The flag is cleared just if it was not set before, so a layout already running higher up
      // keeps it.
      if (root && !was) root->State &= ~TRVStates(rvstFormattingPart);
    }
  } partState{root, wasPart};
  if (root) root->State |= rvstFormattingPart;
  auto formatCell = [&](TRVTableCellData* cell, int r, int c) {
    if (printCopy) {
      if (TCellPtblRVData* doc = printDoc(r, c)) doc->FormatOnCanvas();
      return;
    }
    const TRVStates was = cell->State & rvstDoNotMoveChildren;
    // The flag covers the cell's formatting and the fitting of its editor. Its former value comes
    // back at the end of the scope, also on an exception.
    cell->State |= rvstDoNotMoveChildren;
    struct Back {
      TRVTableCellData* cell;
      TRVStates was;
      ~Back() { cell->State = (cell->State & ~TRVStates(rvstDoNotMoveChildren)) | was; }
    } back{cell, was};
    cell->Format(true);
    FitInplaceToCellWidth(*cell, reformatting);
    ++CellsFormatted;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      // A cell turned by 90 or 270 degrees is formatted at the very end, once the row heights have
      // given it its height.
      if (cell->FRotation == rvrot90 || cell->FRotation == rvrot270)
        vertical.push_back(cell);
      else if (!incremental || again[size_t(r) * size_t(cols) + size_t(c)])
        formatCell(cell, r, c);
    }

  // Rows and cells down.
  fmt.FHeight = 2 * (rows * m.vp + m.BWy + m.BVS) + (rows - 1) * m.vs + 2 * m.bwy * rows;
  std::vector<int>& rh = fmt.RowHeights;
  rh.assign(size_t(rows), 0);
  // The height of a cell's content in a printing copy: its printed copy's, else its own scaled.
  auto printedContentHeight = [&](TRVTableCellData* cell, int r, int c) {
    if (!cell->CanUseContentHeight()) return 0;
    if (TCellPtblRVData* doc = printDoc(r, c)) return doc->DocumentHeight;
    return DeviceHeightFromScreen(cell->DocumentHeight);
  };
  // A cell never laid out on the screen and without a printed copy is one line of its first text item high.
  auto unlaidLineHeight = [&](TRVTableCellData* cell) {
    TCustomRVData* content = cell->GetRVData();
    TRVStyle* style = GetRVStyle();
    if (!canvas || !style || content->ItemCount() == 0 || content->GetItem(0)->StyleNo < 0) return 0;
    const TCustomRVItemInfo* item = content->GetItem(0);
    style->ApplyStyle(*canvas, item->StyleNo, rvbdUnspecified, false, false, nullptr, false, false);
    QSize space;
    style->GraphicInterface().GetTextExtentPoint32_W(*canvas, u" ", space);
    const TParaInfo* para = style->ParaStyles().Items(item->ParaNo);
    return space.height() + ToPixY(para->SpaceBefore()) + ToPixY(para->SpaceAfter());
  };
  for (int r = 0; r < rows; ++r) {
    if (printCopy) {
      int h = 0;
      for (int c = 0; c < cols; ++c)
        if (TRVTableCellData* cell = GetCell(r, c); cell && cell->FRowSpan == 1) h = std::max(h, ToPixY(cell->FBestHeight));
      // Where a row has a set height and the table ignores content height, the set height stands
      // even if the content is taller.
      if (!(h > 0 && (FOptions & rvtoIgnoreContentHeight)))
        for (int c = 0; c < cols; ++c)
          if (TRVTableCellData* cell = GetCell(r, c); cell && cell->FRowSpan == 1) {
            int content = printedContentHeight(cell, r, c);
            if (content == 0 && cell->CanUseContentHeight() && !printDoc(r, c)) content = unlaidLineHeight(cell);
            h = std::max(h, content);
          }
      // A printed row without any height still gets 10.
      rh[r] = h == 0 ? 10 : h;
    } else {
      rh[r] = FRows->GetItem(r)->GetHeight();
    }
    fmt.FHeight += rh[r];
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell || cell->FRowSpan <= 1) continue;
      const int span = std::min(cell->FRowSpan, rows - r);
      // A cell over several rows is checked against the rows' present heights, including growth
      // that earlier merged cells caused. Just the shortfall is added to the rows and to the
      // table's height.
      const int need =
          (printCopy ? std::max(ToPixY(cell->FBestHeight), printedContentHeight(cell, r, c)) : cell->GetCellHeight()) +
          2 * m.vp;
      int have = (span - 1) * (m.vs + 2 * m.bwy);
      for (int k = r; k < r + span; ++k) have += rh[k] + 2 * m.vp;
      if (have >= need) continue;
      int deficit = need - have;
      fmt.FHeight += deficit;
      std::vector<int> takers;
      // Rows for which HasCellsInsideSpan is false take the growth; if there are none, all the
      // spanned rows do.
      for (int k = r; k < r + span; ++k)
        if (!FRows->GetItem(k)->HasCellsInsideSpan(k, r, span)) takers.push_back(k);
      if (takers.empty())
        for (int k = r; k < r + span; ++k) takers.push_back(k);
      int total = 0;
      for (int k : takers) total += rh[k];
      for (size_t i = 0; i < takers.size(); ++i) {
        const int k = takers[i];
        // Shares follow the rows' heights, and the last row takes the remainder, so the shortfall
        // is used up exactly. Heights 20 and 40 that lack 30 become 30 and 60. Rows without any
        // height share evenly.
        const int add = i + 1 == takers.size() ? deficit
                        : total > 0           ? MulDivSafe(rh[k], deficit, total)
                                              : deficit / int(takers.size() - i);
        rh[k] += add;
        deficit -= add;
        // Takes off the row's height from before the addition, which is what it had put into the
        // total.
        total -= rh[k] - add;
      }
    }
  fmt.RowStarts.assign(size_t(rows), 0);
  fmt.RowStarts[0] = m.BWy + m.BVS + m.bwy;
  for (int r = 1; r < rows; ++r) fmt.RowStarts[r] = fmt.RowStarts[r - 1] + rh[r - 1] + m.vs + 2 * m.vp + 2 * m.bwy;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) continue;
      // As with the width, a merged cell covers the spacing, padding and borders between its rows.
      int h = 2 * m.vp + (cell->FRowSpan - 1) * (m.vs + 2 * m.vp + 2 * m.bwy);
      for (int k = r; k < r + cell->FRowSpan && k < rows; ++k) h += rh[k];
      if (printCopy) {
        if (TCellPtblRVData* doc = printDoc(r, c)) {
          doc->Top = fmt.RowStarts[r] + m.vp;
          doc->Height = h - 2 * m.vp;
        }
        continue;
      }
      cell->FTop = fmt.RowStarts[r];
      cell->FHeight = h;
    }
  // By now the turned cells, or their printed copies, have both width and height, so they can be
  // formatted. Their contents no longer affect the row heights.
  for (TRVTableCellData* cell : vertical) {
    int r = 0, c = 0;
    GetCellPosition(cell, r, c);
    formatCell(cell, r, c);
  }
}

}  // namespace tavrino::rv
