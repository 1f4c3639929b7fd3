/*
 * Maps true-colour pixels to palette indexes and passes a pixel's colour error on to neighbours
 * not yet coloured. A derived Dither corrects the pixel by the error gathered for it, lets the
 * base Dither ask the lookup and move the column, then spreads the new error. Floyd-Steinberg
 * manages with one error row and three carried sums, while the other filters add into a ring of
 * rows through a weight table. NextLine must follow a line walked to its end, since it closes the
 * error rows before turning round.
 */
#include "gif/dither.h"

#include <algorithm>

namespace tavrino::gif {

namespace {

// Sums arrive still multiplied by their weights and are divided here once. With rounding 8 and
// divisor 16 a sum of 8 adds 1, but -20 gives -12 / 16 = 0 and changes nothing. The clamp must
// come before the cast, or 260 would wrap to 4.
uint8_t Corrected(int value, int32_t error, int rounding, int divisor) {
  // Division truncates toward zero, as the filters were tuned with.
  return uint8_t(std::clamp(value + (error + rounding) / divisor, 0, 255));
}

// The weights add up to 42, the divisor TStuckiDitherer passes. The other tables match their
// divisors likewise; if one side changes alone, the picture gains or loses brightness.
constexpr TDiffusionWeight kStucki[] = {
    {0, 1, 8}, {0, 2, 4},                                          //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},       //
    {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1},
};
constexpr TDiffusionWeight kSierra[] = {
    {0, 1, 5}, {0, 2, 3},                                          //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},       //
    {2, -1, 2}, {2, 0, 3}, {2, 1, 2},
};
constexpr TDiffusionWeight kJaJuNi[] = {
    {0, 1, 7}, {0, 2, 5},                                          //
    {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},       //
    {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1},
};
// Reaches three columns to either side and three lines down, hence the margin of 3 and the four
// rows.
constexpr TDiffusionWeight kSteveArche[] = {
    {0, 2, 32},                                                    //
    {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},              //
    {2, -2, 12}, {2, 0, 26}, {2, 2, 12},                           //
    {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5},
};
constexpr TDiffusionWeight kBurkes[] = {
    {0, 1, 8}, {0, 2, 4},                                          //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
};

}  // namespace

TDitherEngine::TDitherEngine(int AWidth, TColorLookup* Lookup) : FLookup(Lookup), Width(AWidth) {}

uint8_t TDitherEngine::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  const uint8_t index = FLookup->Lookup(Red, Green, Blue, R, G, B);
  // The qualified call keeps out the Floyd-Steinberg override, which would shift the carried sums
  // before the derived Dither has used them.
  TDitherEngine::NextColumn();
  return index;
}

void TDitherEngine::DitherLine(const uint8_t* Line, uint8_t* Indexes) {
  uint8_t r, g, b;
  // Dither moves FColumn itself, so the loop reads it afresh instead of counting.
  for (int x = FColumn; x >= 0 && x < Width; x = FColumn)
    Indexes[x] = Dither(Line[3 * x + 2], Line[3 * x + 1], Line[3 * x], r, g, b);
}

void TDitherEngine::NextLine() {
  FDirection = -FDirection;
  // With Width 5, a rightward line leaves FColumn at 5 and the next starts at 4, going left.
  FColumn = FDirection == 1 ? 0 : Width - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int AWidth, TColorLookup* Lookup)
    : TDitherEngine(AWidth, Lookup), FErrors(size_t(std::max(AWidth, 0)) + 2) {}

uint8_t TFloydSteinbergDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G,
                                        uint8_t& B) {
  // Taken before the base Dither moves FColumn on: the row is still written relative to this
  // pixel.
  const int cell = FColumn + 1;
  const int direction = FDirection;
  const TErrorTerm& above = FErrors[cell];
  const uint8_t r = Corrected(Red, above.R + CurrentError.R, 8, 16);
  const uint8_t g = Corrected(Green, above.G + CurrentError.G, 8, 16);
  const uint8_t b = Corrected(Blue, above.B + CurrentError.B, 8, 16);
  const uint8_t index = TDitherEngine::Dither(r, g, b, R, G, B);
  const TErrorTerm e{r - R, g - G, b - B};
  // An error of 16 completes the cell behind with 48, adds 80 for the cell below and leaves 16 for
  // the one ahead. That last cell cannot be written yet, as it still holds the next pixel's own
  // error.
  TErrorTerm& behind = FErrors[cell - direction];
  behind = {BelowPrevError.R + 3 * e.R, BelowPrevError.G + 3 * e.G, BelowPrevError.B + 3 * e.B};
  BelowPrevError = {BelowError.R + 5 * e.R, BelowError.G + 5 * e.G, BelowError.B + 5 * e.B};
  BelowError = e;
  CurrentError = {7 * e.R, 7 * e.G, 7 * e.B};
  return index;
}

// Dither pixel after pixel with the error terms held in registers and the lookup called directly.
template <typename TLookup>
void TFloydSteinbergDitherer::DitherLineWith(const uint8_t* Line, uint8_t* Indexes, TLookup& Lookup) {
  // The arithmetic must stay the same as in Dither, or whole lines and single pixels would come
  // out differently.
  const int direction = FDirection;
  TErrorTerm* errors = FErrors.data();
  TErrorTerm current = CurrentError, below = BelowError, belowPrev = BelowPrevError;
  uint8_t R = 0, G = 0, B = 0;
  int x = FColumn;
  for (; x >= 0 && x < Width; x += direction) {
    const int cell = x + 1;
    const TErrorTerm above = errors[cell];
    const uint8_t* p = Line + 3 * x;
    const uint8_t r = Corrected(p[2], above.R + current.R, 8, 16);
    const uint8_t g = Corrected(p[1], above.G + current.G, 8, 16);
    const uint8_t b = Corrected(p[0], above.B + current.B, 8, 16);
    Indexes[x] = Lookup.Lookup(r, g, b, R, G, B);
    const TErrorTerm e{r - R, g - G, b - B};
    errors[cell - direction] = {belowPrev.R + 3 * e.R, belowPrev.G + 3 * e.G, belowPrev.B + 3 * e.B};
    belowPrev = {below.R + 5 * e.R, below.G + 5 * e.G, below.B + 5 * e.B};
    below = e;
    current = {7 * e.R, 7 * e.G, 7 * e.B};
  }
  // The state goes back to the members so that NextLine can close the row; x is now Width or -1.
  FColumn = x;
  CurrentError = current;
  BelowError = below;
  BelowPrevError = belowPrev;
}

void TFloydSteinbergDitherer::DitherLine(const uint8_t* Line, uint8_t* Indexes) {
  // The type is tested once per line rather than per pixel; both branches compute the same result.
  if (auto* fast = dynamic_cast<TFastColorLookup*>(FLookup))
    DitherLineWith(Line, Indexes, *fast);
  else
    DitherLineWith(Line, Indexes, *FLookup);
}

// The one error row is rewritten a column behind the pixel: a passed-over pixel still moves the carried sums
// on, as a pixel without error, or the row would keep the error of the line above it for the line below.
void TFloydSteinbergDitherer::NextColumn() {
  if (FColumn >= 0 && FColumn < Width) FErrors[size_t(FColumn + 1 - FDirection)] = BelowPrevError;
  BelowPrevError = BelowError;
  BelowError = CurrentError = {};
  TDitherEngine::NextColumn();
}

void TFloydSteinbergDitherer::NextLine() {
  // The row is written one column late, so the last pixel's cell is still pending. With Width 4
  // going right, that is cell 4. This has to happen before the base NextLine flips FDirection.
  const int lastColumn = FDirection == 1 ? Width - 1 : 0;
  FErrors[size_t(lastColumn + 1)] = BelowPrevError;
  CurrentError = BelowError = BelowPrevError = {};
  TDitherEngine::NextLine();
}

// Margin must cover the largest Ahead and Lines must exceed the largest Line in Weights, as Dither
// indexes the rows unchecked. The weights are only referred to, so the table must outlive the
// ditherer.
TMultiLineDitherer::TMultiLineDitherer(int AWidth, TColorLookup* Lookup, int Lines, int Margin, int Divisor,
                                       std::span<const TDiffusionWeight> Weights)
    : TDitherEngine(AWidth, Lookup),
      FDivisor(Divisor),
      FMargin(Margin),
      FWeights(Weights),
      FRows(size_t(Lines), std::vector<TErrorTerm>(size_t(std::max(AWidth, 0)) + 2 * size_t(Margin))) {}

uint8_t TMultiLineDitherer::Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  const int cell = FColumn + FMargin;
  const TErrorTerm& error = FRows[0][cell];
  const int rounding = FDivisor / 2;
  const uint8_t r = Corrected(Red, error.R, rounding, FDivisor);
  const uint8_t g = Corrected(Green, error.G, rounding, FDivisor);
  const uint8_t b = Corrected(Blue, error.B, rounding, FDivisor);
  const int direction = FDirection;
  const uint8_t index = TDitherEngine::Dither(r, g, b, R, G, B);
  const TErrorTerm e{r - R, g - G, b - B};
  if (e.R != 0 || e.G != 0 || e.B != 0) {
    for (const TDiffusionWeight& w : FWeights) {
      // Multiplying by direction mirrors the filter: going left from cell 10, a weight one column
      // ahead lands in cell 9.
      TErrorTerm& t = FRows[size_t(w.Line)][size_t(cell + w.Ahead * direction)];
      t.R += e.R * w.Weight;
      t.G += e.G * w.Weight;
      t.B += e.B * w.Weight;
    }
  }
  return index;
}

void TMultiLineDitherer::NextLine() {
  // Clearing comes before rotating: the spent row becomes the farthest one, and the row after it,
  // with its sums, becomes current.
  std::fill(FRows[0].begin(), FRows[0].end(), TErrorTerm{});
  std::rotate(FRows.begin(), FRows.begin() + 1, FRows.end());
  TDitherEngine::NextLine();
}

TStuckiDitherer::TStuckiDitherer(int AWidth, TColorLookup* Lookup) : T5by3Ditherer(AWidth, Lookup, 42, kStucki) {}
TSierraDitherer::TSierraDitherer(int AWidth, TColorLookup* Lookup) : T5by3Ditherer(AWidth, Lookup, 32, kSierra) {}
TJaJuNiDitherer::TJaJuNiDitherer(int AWidth, TColorLookup* Lookup) : T5by3Ditherer(AWidth, Lookup, 48, kJaJuNi) {}
TSteveArcheDitherer::TSteveArcheDitherer(int AWidth, TColorLookup* Lookup)
    : TMultiLineDitherer(AWidth, Lookup, 4, 3, 200, kSteveArche) {}
TBurkesDitherer::TBurkesDitherer(int AWidth, TColorLookup* Lookup)
    : TMultiLineDitherer(AWidth, Lookup, 2, 2, 32, kBurkes) {}

// The caller owns the engine but must keep Lookup alive as long as it. dmNearest gets the plain
// base class, without diffusion.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode Mode, int AWidth, TColorLookup* Lookup) {
  switch (Mode) {
    case TDitherMode::dmFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(AWidth, Lookup);
    case TDitherMode::dmStucki: return std::make_unique<TStuckiDitherer>(AWidth, Lookup);
    case TDitherMode::dmSierra: return std::make_unique<TSierraDitherer>(AWidth, Lookup);
    case TDitherMode::dmJaJuNI: return std::make_unique<TJaJuNiDitherer>(AWidth, Lookup);
    case TDitherMode::dmSteveArche: return std::make_unique<TSteveArcheDitherer>(AWidth, Lookup);
    case TDitherMode::dmBurkes: return std::make_unique<TBurkesDitherer>(AWidth, Lookup);
    case TDitherMode::dmNearest: break;
  }
  return std::make_unique<TDitherEngine>(AWidth, Lookup);
}

}  // namespace tavrino::gif
