#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gif/gifcolors.h"

namespace tavrino::gif {

enum class TDitherMode { dmNearest, dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes };

// Walks a picture line by line in serpentine order. For each line the caller starts at Column and moves
// by Direction, calling Dither for each pixel it wants coloured (or NextColumn to pass over one), until
// Column leaves 0..Width-1, then calls NextLine. The base class maps to the nearest colour only.
class TDitherEngine {
 public:
  TDitherEngine(int AWidth, TColorLookup* Lookup);
  virtual ~TDitherEngine() = default;
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  // The palette index for the pixel; R, G, B receive the colour that index really has.
  virtual uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B);
  virtual void NextLine();
  // Passes over the pixel at Column: it neither takes nor gives any error.
  virtual void NextColumn() { FColumn += FDirection; }
  // Dither for every pixel left on the line, from Column in Direction: Line holds the line's pixels as
  // blue-green-red triples, Indexes receives their palette indexes. NextLine is still the caller's.
  virtual void DitherLine(const uint8_t* Line, uint8_t* Indexes);

  int Direction() const { return FDirection; }
  int Column() const { return FColumn; }

 protected:
  int FDirection = 1;
  int FColumn = 0;
  TColorLookup* FLookup;  // not owned
  int Width;
};

// Signed error sums of the three channels of one pixel.
struct TErrorTerm {
  int32_t R = 0, G = 0, B = 0;
};

class TFloydSteinbergDitherer : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int AWidth, TColorLookup* Lookup);
  uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  void NextLine() override;
  void NextColumn() override;
  void DitherLine(const uint8_t* Line, uint8_t* Indexes) override;

 private:
  template <typename TLookup>
  void DitherLineWith(const uint8_t* Line, uint8_t* Indexes, TLookup& Lookup);

  // The next line's errors, one extra cell on each side for weights that fall off the line.
  std::vector<TErrorTerm> FErrors;
  TErrorTerm CurrentError;    // share for the next pixel of this line
  TErrorTerm BelowError;      // error of the previous pixel
  TErrorTerm BelowPrevError;  // partial sum for the cell behind the current pixel
};

// One share of a pixel's error: Line 0 is the pixel's own line, Ahead counts columns in the walking
// direction (negative: behind).
struct TDiffusionWeight {
  int Line, Ahead, Weight;
};

// Error rows for the current line and the following ones, recycled by rotation at every line.
class TMultiLineDitherer : public TDitherEngine {
 public:
  uint8_t Dither(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
  void NextLine() override;

 protected:
  TMultiLineDitherer(int AWidth, TColorLookup* Lookup, int Lines, int Margin, int Divisor,
                     std::span<const TDiffusionWeight> Weights);

  int FDivisor;

 private:
  int FMargin;
  std::span<const TDiffusionWeight> FWeights;
  std::vector<std::vector<TErrorTerm>> FRows;
};

// The three-line filters of one family.
class T5by3Ditherer : public TMultiLineDitherer {
 protected:
  T5by3Ditherer(int AWidth, TColorLookup* Lookup, int Divisor, std::span<const TDiffusionWeight> Weights)
      : TMultiLineDitherer(AWidth, Lookup, 3, 2, Divisor, Weights) {}
};

class TStuckiDitherer : public T5by3Ditherer {
 public:
  TStuckiDitherer(int AWidth, TColorLookup* Lookup);
};

class TSierraDitherer : public T5by3Ditherer {
 public:
  TSierraDitherer(int AWidth, TColorLookup* Lookup);
};

class TJaJuNiDitherer : public T5by3Ditherer {
 public:
  TJaJuNiDitherer(int AWidth, TColorLookup* Lookup);
};

class TSteveArcheDitherer : public TMultiLineDitherer {
 public:
  TSteveArcheDitherer(int AWidth, TColorLookup* Lookup);
};

class TBurkesDitherer : public TMultiLineDitherer {
 public:
  TBurkesDitherer(int AWidth, TColorLookup* Lookup);
};

std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode Mode, int AWidth, TColorLookup* Lookup);

}  // namespace tavrino::gif
