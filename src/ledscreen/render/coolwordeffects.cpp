/*
 * Turns a picture of a word into the frames of an animated effect and adds them to a GIF.
 * BuildGifByMode rejects an unusable mode or picture, fills a TBuild and hands it to one Gif...
 * function chosen by mode. That function cuts lines or characters out of the word by the layout's
 * boxes (GifMoveVX takes the lit content whole), transforms the pieces, pastes them on black
 * frames and passes these to TBuild::Append. Append also asks the caller whether to go on, and a
 * false result ends the effect. Black counts as empty when pieces are pasted. The layout stays the
 * caller's object, and GifRotate3D writes angles into it.
 */
#include "ledscreen/render/coolwordeffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "gif/gifimage.h"
#include "ledscreen/base/animationaid.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/render/coolwordblocks.h"

namespace tavrino {
namespace coolword {
namespace {

constexpr int kFrameDelay = 30;

// The second addition brings negative values into 0 .. APeriod - 1, which C++'s % alone would
// leave negative: Mod(-24, 360) is 336. APeriod must be positive.
int Mod(int AValue, int APeriod) { return ((AValue % APeriod) + APeriod) % APeriod; }

// Folds the angle by quadrant so that only table entries 0 to 90 are read; 200 gives
// -SinTable[20].
double SinDeg(int AAngle) {
  const int a = Mod(AAngle, 360);
  if (a <= 90) return SinTable[size_t(a)];
  if (a <= 180) return SinTable[size_t(180 - a)];
  if (a <= 270) return -SinTable[size_t(a - 180)];
  return -SinTable[size_t(360 - a)];
}
double CosDeg(int AAngle) { return SinDeg(AAngle + 90); }

// ANum / ADen to the nearest integer, halves to the even neighbour, exactly.
long long RoundRatio(long long ANum, long long ADen) {
  // The sign moves to the numerator so that the remainder test below works on positive numbers.
  // ADen must not be 0.
  if (ADen < 0) {
    ANum = -ANum;
    ADen = -ADen;
  }
  const bool negative = ANum < 0;
  const long long n = negative ? -ANum : ANum;
  long long q = n / ADen;
  const long long r = n % ADen;
  // A remainder of exactly half rounds up only from an odd quotient: 5 / 2 stays 2, while 7 / 2
  // goes from 3 to 4.
  if (2 * r > ADen || (2 * r == ADen && (q & 1))) ++q;
  return negative ? -q : q;
}

// Rounds towards minus infinity where C++ division truncates: -1 / 20 gives -1, not 0. DampedWave
// relies on this to fall silent after its third period.
long long FloorDiv(long long ANum, long long ADen) {
  const long long q = ANum / ADen;
  return (ANum % ADen != 0 && (ANum < 0) != (ADen < 0)) ? q - 1 : q;
}

// Copies AImage onto ADest with its top-left at (X, Y), leaving out black: pieces show through each other.
void Paste(QImage& ADest, const QImage& AImage, int X, int Y) {
  if (!AImage.isNull()) DrawBitmapTransparentAt(ADest, X, Y, 0, 0, AImage, clBlack);
}

// Both box and position are in the word's pixels. An empty image from BlackImage is returned
// undrawn, and Paste later skips it.
QImage CopyBox(const QImage& AWord, QPoint APos, QSize ASize) {
  QImage piece = BlackImage(ASize.width(), ASize.height());
  if (!piece.isNull()) DrawBitmapTransparentAt(piece, 0, 0, APos.x(), APos.y(), AWord, clBlack);
  return piece;
}

// 0, 6 .. 30, 24 .. 0, 6 .. 30, 24 .. 0 over the frames 0 .. 20 of the swinging effects.
int SwingAngle(int AFrame) {
  // Frame 0 lands in case 0 because -1 / 5 truncates to 0. Frame 5 still gives 30 there, frame 6
  // is the first of case 1 with 24, and frame 20 ends at 0.
  switch ((AFrame - 1) / 5) {
    case 0: return 6 * AFrame;
    case 1: return 60 - 6 * AFrame;
    case 2: return 6 * AFrame - 60;
    default: return 120 - 6 * AFrame;
  }
}

// Each thread seeds and keeps its own generator, so no lock is needed. ACount must be at least 1.
int DefaultRandom(int ACount) {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, ACount - 1)(generator);
}

// One build: the word, its layout and the GIF that the frames go to.
struct TBuild {
  // Only the picture is converted and held here; the GIF and the layout are references and must
  // outlive the build.
  TBuild(gif::TGIFImage& AGif, const QImage& AWord, TTxtInfo& ALayout)
      : Gif(AGif), Word(AsRGB32(AWord)), Layout(ALayout) {}

  gif::TGIFImage& Gif;
  QImage Word;
  TTxtInfo& Layout;
  // Filled in by BuildGifByMode. F is the larger of word height and area height, and Top the gap
  // above the word when it is centred in F: H 16 in an area of 32 gives F 32 and Top 8.
  int W = 0, H = 0, AreaHeight = 0, F = 0, Top = 0;
  // May be empty; TrembleOffset then draws from DefaultRandom.
  TCoolWordRandom Random;
  std::function<bool(int)> Progress;
  int Frames = 0;
  bool Stopped = false;

  // False once the caller has asked to stop.
  bool Append(const QImage& AFrame) {
    if (Stopped) return false;
    AddGifFrame(Gif, AFrame, false, kFrameDelay);
    ++Frames;
    // Progress is called after the frame has been added, with the count so far starting at 1, so
    // the frame on which the caller says stop stays in the GIF.
    if (Progress && !Progress(Frames)) Stopped = true;
    return !Stopped;
  }

  // Top-level entries without a nested list are passed over.
  template <class Fn>
  void ForEachLine(Fn&& AFn) const {
    for (const TTxtEntry& e : Layout.FItems)
      if (TTxtInfo* line = e.List()) AFn(*line);
  }
  // The IsDrawnChar test also guarantees a box, so the pointer may be dereferenced without a check
  // of its own.
  template <class Fn>
  static void ForEachChar(const TTxtInfo& ALine, Fn&& AFn) {
    for (const TTxtEntry& e : ALine.FItems)
      if (IsDrawnChar(e)) AFn(*e.Box());
  }
};

// Leans each line right and back in frames 0 to 10, then left and back in frames 11 to 20.
void GifLineSwing(TBuild& b) {
  for (int i = 0; i <= 20; ++i) {
    const int angle = SwingAngle(i);
    QImage frame = BlackImage(b.W, b.H);
    b.ForEachLine([&](const TTxtInfo& line) {
      QImage piece, sheared;
      const QPoint pos = CutLine(piece, b.Word, line);
      const int s = ShearOffset(line.FInfo.FSize.height(), angle);
      ShearBitmap(sheared, piece, s, i <= 10);
      Paste(frame, sheared, pos.x() - std::abs(s) / 2, pos.y());
    });
    if (!b.Append(frame)) return;
  }
}

// Draws the whole word once leaning right and once leaning left, slides the right-leaning picture
// in from the right edge over 31 frames, then rocks between the leaning and upright pictures for 7
// more.
void GifCartoonMove(TBuild& b) {
  int tallest = 0;
  b.ForEachLine([&](const TTxtInfo& line) { tallest = std::max(tallest, line.FInfo.FSize.height()); });
  const int S = ShearOffset(tallest, 30);
  QImage right = BlackImage(b.W + S, b.H), left = BlackImage(b.W + S, b.H);
  b.ForEachLine([&](const TTxtInfo& line) {
    QImage piece, sheared;
    const QPoint pos = CutLine(piece, b.Word, line);
    const int s = ShearOffset(line.FInfo.FSize.height(), 30);
    ShearBitmap(sheared, piece, s, true);
    // Both pictures are widened for the tallest line's shear S. A lower line shears by less, so
    // half the difference keeps it centred with the others.
    Paste(right, sheared, pos.x() + (S - s) / 2, pos.y());
    ShearBitmap(sheared, piece, s, false);
    Paste(left, sheared, pos.x() + (S - s) / 2, pos.y());
  });
  // Declared outside the loop because its last state, the right-leaning word at rest, is used
  // again in the closing frames.
  QImage sliding;
  for (int i = 0; i <= 30; ++i) {
    sliding = BlackImage(b.W, b.H);
    // round(W - i (W + S / 2) / 30), exactly.
    Paste(sliding, right, int(RoundRatio(60LL * b.W - i * (2LL * b.W + S), 60)), 0);
    if (!b.Append(sliding)) return;
  }
  QImage leaning = BlackImage(b.W, b.H);
  // Starts S / 2 columns into the widened picture, which puts the word's middle back at the middle
  // of a frame W wide.
  DrawBitmapTransparentAt(leaning, 0, 0, S / 2, 0, left, clBlack);
  for (const QImage* frame : {&b.Word, &leaning, &b.Word, &sliding, &b.Word, &leaning, &b.Word})
    if (!b.Append(*frame)) return;
}

// Each line is drawn twice, squeezed into an upper and a lower part of its box. The dividing row r
// moves down with the sine of 3 to 90 degrees, so the upper part grows until it fills the box.
void GifNoticeFlip(TBuild& b) {
  for (int k = 0; k < 30; ++k) {
    const double f = SinDeg(3 * (k + 1));
    QImage frame = BlackImage(b.W, b.H);
    b.ForEachLine([&](const TTxtInfo& line) {
      QImage piece;
      const QPoint pos = CutLine(piece, b.Word, line);
      // Leaves out only this line; the lambda's return does not end the frame.
      if (piece.isNull()) return;
      const int lw = piece.width(), lh = piece.height();
      // The lit rows sit on the strip's bottom; columns keep their places.
      QPoint cropped;
      CropBitmapByColor(piece, clBlack, 2, cropped);
      QImage strip = BlackImage(lw, lh);
      Paste(strip, piece, 0, lh - piece.height());
      // With lh = 16 at 30 degrees r is 7: the upper part takes rows 0 to 7 and the lower one rows
      // 7 to 15. An r of -1 means the upper part has no rows yet and is not drawn.
      const int r = std::max(RoundHalfEven(lh * f) - 1, -1);
      QImage lower = BlackImage(lw, lh), upper = BlackImage(lw, lh);
      const int lowerTop = std::max(r, 0);
      ShrinkKeepLit(lower, strip, QRect(0, lowerTop, lw, lh - lowerTop), 3, strip.rect());
      if (r >= 0) ShrinkKeepLit(upper, strip, QRect(0, 0, lw, r + 1), 1, strip.rect());
      Paste(frame, lower, pos.x(), pos.y());
      Paste(frame, upper, pos.x(), pos.y());
    });
    if (!b.Append(frame)) return;
  }
}

void GifFlipVX(TBuild& b) {
  for (int i = 0; i <= 30; ++i) {
    QImage frame = BlackImage(b.W, b.H);
    b.ForEachLine([&](const TTxtInfo& line) {
      QImage piece, flipped;
      const QPoint pos = CutLine(piece, b.Word, line);
      // Frame 30 is back at 0 degrees, so the last frame shows the same as the first.
      FlipBitmap(flipped, piece, (12 * i) % 360, true);
      Paste(frame, flipped, pos.x(), pos.y());
    });
    if (!b.Append(frame)) return;
  }
}

void GifRotate3D(TBuild& b) {
  // Must come before the frames, since each character's starting angle is read from FExpand below.
  // It overwrites FExpand in the caller's layout.
  SetCylinderAngles(b.Layout, b.W);
  for (int i = 0; i <= 60; ++i) {
    const int turn = (6 * i) % 360;
    QImage frame = BlackImage(b.W, b.H);
    b.ForEachLine([&](const TTxtInfo& line) {
      // As wide as the frame, not as the line: RotateOnCylinder returns positions across the whole
      // cylinder, whose diameter is W.
      QImage strip = BlackImage(b.W, line.FInfo.FSize.height());
      TBuild::ForEachChar(line, [&](const TMyFontInfo& ch) {
        QImage piece;
        CutLineChar(piece, b.Word, line, ch);
        const int x = RotateOnCylinder(piece, ch.FExpand + turn, b.W / 2);
        Paste(strip, piece, x, ch.FPos.y());
      });
      Paste(frame, strip, 0, line.FInfo.FPos.y());
    });
    if (!b.Append(frame)) return;
  }
}

void GifSwingAndGrow(TBuild& b) {
  for (int i = 0; i <= 20; ++i) {
    // The growth follows the swing: 30 degrees gives 5 tenths, which ZoomBitmap turns into 1.5
    // times the size.
    const int angle = SwingAngle(i), tenths = angle / 6;
    QImage frame = BlackImage(b.W, b.H);
    b.ForEachLine([&](const TTxtInfo& line) {
      QImage strip = BlackImage(b.W, line.FInfo.FSize.height());
      TBuild::ForEachChar(line, [&](const TMyFontInfo& ch) {
        QImage piece, sheared, zoomed;
        const QPoint at = CutLineChar(piece, b.Word, line, ch);
        const int s = ShearOffset(ch.FSize.height(), angle);
        ShearBitmap(sheared, piece, s, i <= 10);
        QPoint offset;
        ZoomBitmap(zoomed, sheared, true, offset, tenths);
        // The zoom offset centres the enlarged piece on the sheared box, and half the shear
        // centres that box on the character's own. What outgrows the line's height is cut off by
        // the strip.
        Paste(strip, zoomed, line.FInfo.FPos.x() + at.x() + offset.x() - std::abs(s) / 2, at.y() + offset.y());
      });
      Paste(frame, strip, 0, line.FInfo.FPos.y());
    });
    if (!b.Append(frame)) return;
  }
}

// Frames here are AreaHeight high, not F, so without an area height there is nothing to draw and
// no frame is added.
void GifMoveVX(TBuild& b) {
  if (b.AreaHeight <= 0) return;
  QImage cropped = b.Word;
  QPoint corner;
  CropBitmapByColor(cropped, clBlack, 0, corner);
  QImage centred = BlackImage(b.W, b.F);
  const int margin = (b.W - cropped.width()) / 2;
  Paste(centred, cropped, margin, (b.F - cropped.height()) / 2);
  for (int i = 0; i <= 20; ++i) {
    // t climbs from 0 to 5, falls to -5 at frame 15 and returns to 0. At 5 the shift equals the
    // margin and the lit content touches the left edge; at -5 it has moved as far to the right.
    const int t = i <= 5 ? i : i <= 15 ? 10 - i : i - 20;
    // round(margin / 5 * t), exactly.
    const int shift = int(RoundRatio(static_cast<long long>(margin) * t, 5));
    QImage frame = BlackImage(b.W, b.AreaHeight);
    Paste(frame, centred, -shift, 0);
    if (!b.Append(frame)) return;
  }
}

// Runs one effect on all characters at once. count is the number of frames, and step turns the
// frame number into the mode's own measure: degrees, tenths or a wave phase.
void GifCharEffect(TBuild& b, TGifMode AMode) {
  int count = 0, step = 12;
  switch (AMode) {
    case TGifMode::Zoom:
    case TGifMode::Grow: count = 20; step = 1; break;  // tenths
    case TGifMode::Tremble: count = 9; step = 1; break;
    case TGifMode::Waves: count = 20; step = 1; break;
    case TGifMode::Jump: count = 70; step = 1; break;
    case TGifMode::FlipMoving:
    // One frame more than the plain turns, so that k reaches 30, where the spread is 0 and the
    // turn is a full 360 degrees.
    case TGifMode::RotateMoving: count = 31; break;
    default: count = 30; break;
  }
  for (int k = 0; k < count; ++k) {
    // Reset for each frame but shared by its characters. The staggered modes subtract from it
    // inside the character loop, so every character lags behind the one before, across line ends
    // too.
    int v = k * step;
    QImage frame = BlackImage(b.W, b.F);
    b.ForEachLine([&](const TTxtInfo& line) {
      TBuild::ForEachChar(line, [&](const TMyFontInfo& ch) {
        QImage piece, out;
        const QPoint at = CutLineChar(piece, b.Word, line, ch);
        const int x = line.FInfo.FPos.x() + at.x();
        // The fly-in of the moving effects: from spread places back to the character's own.
        const int spread = int(RoundRatio((30LL - k) * (ch.FSize.width() + 2LL * x - b.W) * 2, 30));
        QPoint offset;
        switch (AMode) {
          case TGifMode::Zoom: ZoomBitmap(out, piece, true, offset, v); break;
          case TGifMode::Grow: GrowBitmap(out, piece, offset, v); break;
          case TGifMode::Tremble: offset = TrembleOffset(out, piece, b.Random); break;
          case TGifMode::FlipHY: FlipBitmap(out, piece, v, false); break;
          case TGifMode::FlipSpiralX:
            // In frame 5, v starts at 60: the first character is turned to 36, the second to 12
            // and the third to -12, which FlipBitmap folds into a full turn.
            v -= 24;
            FlipBitmap(out, piece, v, true);
            break;
          case TGifMode::FontRotateZ:
            out = piece;
            RotateBitmapEx(out, v, clBlack, offset);
            break;
          case TGifMode::Waves:
            v -= 1;
            out = piece;
            // Negative because y grows downwards: the wave's positive half lifts the character, by
            // its full height at phase 5 of 20.
            offset.setY(-TriangleWave(ch.FSize.height(), v, 20));
            break;
          case TGifMode::Jump:
            // Characters follow each other two phases apart, or one phase apart while v is still
            // 60 or more. From 60 on the wave has died out and the character rests.
            v -= v < 60 ? 2 : 1;
            out = piece;
            if (v < 60) offset.setY(-DampedWave(2 * ch.FSize.height(), v, 20));
            break;
          case TGifMode::FlipMoving:
            FlipBitmap(out, piece, v, false);
            // spread is four times the distance of the character's centre from the middle at k = 0
            // and shrinks evenly to 0. With W = 100, x = 10 and width 20 it runs from -120 through
            // -60 at k = 15.
            offset.setX(spread);
            break;
          case TGifMode::RotateMoving:
            out = piece;
            RotateBitmapEx(out, v, clBlack, offset);
            // Added rather than set, to keep the offset that RotateBitmapEx may have left for the
            // turned glyph.
            offset.rx() += spread;
            break;
          default: break;
        }
        Paste(frame, out, x + offset.x(), b.Top + line.FInfo.FPos.y() + at.y() + offset.y());
      });
    });
    if (!b.Append(frame)) return;
  }
}

// Brings the characters in one after another. Each animates over the picture of those already
// placed, so the number of frames grows with the number of characters.
void GifVerbatim(TBuild& b, TGifMode AMode) {
  const int chars = CountLayoutChars(b.Layout);
  int last = 6, step = 15;
  switch (AMode) {
    case TGifMode::VerbatimZoom:
    case TGifMode::VerbatimGrow: last = 10; step = 1; break;  // tenths
    case TGifMode::VerbatimMoveL:
    // Rounded up so that the last step covers the full width: W = 100 gives 7 steps, up to 112.
    case TGifMode::VerbatimMoveR: last = (b.W + 15) / 16; step = 16; break;
    case TGifMode::VerbatimMoveT:
    case TGifMode::VerbatimMoveB: last = (b.F + 7) / 8; step = 8; break;
    default: break;
  }
  QImage done = BlackImage(b.W, b.F);
  for (int n = 0; n < chars; ++n) {
    QImage piece;
    QPoint pos;
    // CutNthChar applies the same IsDrawnChar test as CountLayoutChars, so the indexes below chars
    // match.
    if (!CutNthChar(piece, pos, b.Word, b.Layout, n)) break;
    const int x = pos.x(), y = pos.y(), w = piece.width(), h = piece.height();
    QImage frame;
    for (int c = 0; c <= last; ++c) {
      const int B = c * step;
      QImage out = piece;
      QPoint offset;
      bool ends = false;
      switch (AMode) {
        // Runs backwards from 10 tenths to 0, so the character starts at double size and shrinks
        // to its own.
        case TGifMode::VerbatimZoom: ZoomBitmap(out, piece, true, offset, last - c); break;
        case TGifMode::VerbatimGrow: GrowBitmap(out, piece, offset, B); break;
        case TGifMode::VerbatimMoveL:
          // The character's left edge is put at W - B, moving in from the right by 16 columns a
          // frame. Once that would reach or pass x, the offset stays 0 and this frame is the
          // character's last.
          if (x + B < b.W) offset.setX(b.W - B - x);
          else ends = true;
          break;
        case TGifMode::VerbatimMoveR:
          // The mirror case: the left edge is at B - w, so the character starts just outside the
          // left border.
          if (x > B - w) offset.setX(B - w - x);
          else ends = true;
          break;
        case TGifMode::VerbatimMoveT:
          if (y + B < b.F) offset.setY(b.F - B - y);
          else ends = true;
          break;
        case TGifMode::VerbatimMoveB:
          if (y > B - h) offset.setY(B - h - y);
          else ends = true;
          break;
        case TGifMode::VerbatimCurtainL: CurtainBitmap(out, piece, B, 0); break;
        case TGifMode::VerbatimCurtainR: CurtainBitmap(out, piece, B, 2); break;
        case TGifMode::VerbatimCurtainT: CurtainBitmap(out, piece, B, 1); break;
        case TGifMode::VerbatimCurtainB: CurtainBitmap(out, piece, B, 3); break;
        default: break;
      }
      // Whatever its place, a character rests at its own after its last step.
      if (c == last && !ends) offset = QPoint(0, 0);
      frame = done;
      Paste(frame, out, x + offset.x(), b.Top + y + offset.y());
      if (!b.Append(frame)) return;
      if (ends) break;
    }
    // The last frame, with the character at its own place, becomes the background for the next
    // one.
    done = frame;
  }
}

}  // namespace
}  // namespace coolword


bool IsDrawnChar(const TTxtEntry& AEntry) {
  const TMyFontInfo* box = AEntry.Box();
  if (!box || box->FSize.width() <= 0 || box->FSize.height() <= 0) return false;
  // A record with no name at all still counts as drawn if it has a box; only a name made up of
  // white space rules it out.
  return AEntry.Name.isEmpty() || !AEntry.Name.trimmed().isEmpty();
}

int CountLayoutChars(const TTxtInfo& ALayout) {
  int count = 0;
  for (const TTxtEntry& line : ALayout.FItems)
    if (const TTxtInfo* list = line.List())
      count += int(std::count_if(list->FItems.begin(), list->FItems.end(), IsDrawnChar));
  return count;
}

void SetCylinderAngles(TTxtInfo& ALayout, int ADiameter) {
  if (ADiameter <= 0) return;
  // The centres below are measured in the same coordinates as the layout's width, so a character
  // in the word's middle gets angle 0.
  const int middle = ALayout.FInfo.FSize.width() / 2;
  for (TTxtEntry& line : ALayout.FItems) {
    TTxtInfo* list = line.List();
    if (!list) continue;
    for (TTxtEntry& e : list->FItems) {
      TMyFontInfo* ch = e.Box();
      if (!ch) continue;
      const double centre = list->FInfo.FPos.x() + ch->FPos.x() + ch->FSize.width() / 2.0;
      // Distance along the circumference turned into degrees: with ADiameter = 100, a centre 25
      // columns left of the middle gives 29, and one 25 columns to the right gives -29, stored as
      // 331.
      int angle = RoundHalfEven((middle - centre) / (ADiameter * M_PI) * 360);
      if (angle < 0) angle += 360;
      ch->FExpand = angle;
    }
  }
}

QPoint CutLine(QImage& APiece, const QImage& AWord, const TTxtInfo& ALine) {
  APiece = coolword::CopyBox(AWord, ALine.FInfo.FPos, ALine.FInfo.FSize);
  return ALine.FInfo.FPos;
}

QPoint CutLineChar(QImage& APiece, const QImage& AWord, const TTxtInfo& ALine, const TMyFontInfo& AChar) {
  APiece = coolword::CopyBox(AWord, ALine.FInfo.FPos + AChar.FPos, AChar.FSize);
  return AChar.FPos;
}

bool CutNthChar(QImage& APiece, QPoint& APos, const QImage& AWord, const TTxtInfo& ALayout, int AIndex) {
  int n = 0;
  for (const TTxtEntry& line : ALayout.FItems) {
    const TTxtInfo* list = line.List();
    if (!list) continue;
    for (const TTxtEntry& e : list->FItems) {
      // The counter moves only for drawn characters, because || skips n++ for the others. APiece
      // and APos keep their values when the index is not found.
      if (!IsDrawnChar(e) || n++ != AIndex) continue;
      APos = list->FInfo.FPos + e.Box()->FPos;
      APiece = coolword::CopyBox(AWord, APos, e.Box()->FSize);
      return true;
    }
  }
  return false;
}

int ShearOffset(int ALength, int AAngle) {
  // The folds make a zigzag between 0 and 30: 45 and 75 both become 15, and 100 becomes 20. The
  // result carries no direction, which callers pass to ShearBitmap separately, and the divisor
  // below stays well away from 0.
  int a = coolword::Mod(AAngle, 120);
  if (a > 90) a = 120 - a;
  else if (a > 60) a -= 60;
  else if (a > 30) a = 60 - a;
  return RoundHalfEven(ALength * SinTable[size_t(a)] / SinTable[size_t(90 - a)]);
}

// ADest is replaced before ASource is read, so they must be different images.
void ShearBitmap(QImage& ADest, const QImage& ASource, int AShift, bool ARight) {
  const int s = std::abs(AShift), w = ASource.width(), h = ASource.height();
  ADest = BlackImage(w + s, h);
  if (ASource.isNull() || h <= 0) return;
  const QImage src = AsRGB32(ASource);
  for (int y = 0; y < h; ++y) {
    // With s = 9 and h = 16, leaning right shifts the top row by 9 and the bottom row by 0;
    // leaning left shifts them by 0 and 8. No shift exceeds s, so a copied row fits the widened
    // line.
    const int shift = ARight ? s * (h - y) / h : y * s / h;
    std::copy(Line(src, y), Line(src, y) + w, Line(ADest, y) + shift);
  }
}

void ZoomBitmap(QImage& ADest, const QImage& ASource, bool AKeep, QPoint& AOffset, int ATenths) {
  int x = AKeep ? ATenths : 10 - ATenths;
  if (x > 10) x = 20 - x;
  const int w = ASource.width(), h = ASource.height();
  // A width of 16 at x = 5 becomes 24, and the offset of -4 below spreads the gain over both
  // sides.
  const int nw = int(coolword::RoundRatio(static_cast<long long>(w) * (10 + x), 10));
  const int nh = int(coolword::RoundRatio(static_cast<long long>(h) * (10 + x), 10));
  ADest = BlackImage(nw, nh);
  if (!ADest.isNull() && !ASource.isNull()) CopyRectStretch(ADest, ADest.rect(), AsRGB32(ASource), ASource.rect());
  AOffset = QPoint((w - nw) / 2, (h - nh) / 2);
}

void GrowBitmap(QImage& ADest, const QImage& ASource, QPoint& AOffset, int ATenths) {
  const int a = ATenths > 10 ? 20 - ATenths : ATenths;
  const int w = ASource.width(), h = ASource.height();
  AOffset = QPoint(0, 0);
  // Full size is copied outright, as the placement below would put it one pixel up and left of its
  // box.
  if (a == 10) {
    ADest = AsRGB32(ASource).copy();
    return;
  }
  ADest = BlackImage(w, h);
  if (a <= 0 || ASource.isNull()) return;
  const int nw = int(coolword::RoundRatio(static_cast<long long>(w) * a, 10));
  const int nh = int(coolword::RoundRatio(static_cast<long long>(h) * a, 10));
  const int left = (w - nw) / 2 - 1, top = (h - nh) / 2 - 1;
  // Shrinks in two passes, first the width into this helper picture and then its height into
  // ADest.
  QImage narrow = BlackImage(w, h);
  ShrinkKeepLit(narrow, ASource, QRect(left, 0, nw, h), 0, ASource.rect());
  ShrinkKeepLit(ADest, narrow, QRect(0, top, w, nh), 1, narrow.rect());
  AOffset = QPoint(left / 2, top / 2);
}

int RotateOnCylinder(QImage& AGlyph, int AAngle, int ARadius) {
  const int a = coolword::Mod(AAngle, 360);
  // The scale stands for distance: 1 in front, 2/3 at the sides and 1/2 at the back.
  const double c = coolword::CosDeg(a), scale = 2 / (1 - c + 2);
  const int w = AGlyph.width(), h = AGlyph.height();
  // The turn narrows only the width. A 16 by 16 glyph at 60 degrees has scale 0.8 and becomes 6
  // wide and 13 high; at 90 and 270 degrees the width is 0 and nothing is drawn.
  const int nw = RoundHalfEven(w * scale * std::abs(c)), nh = RoundHalfEven(h * scale);
  QImage glyph = AsRGB32(AGlyph);
  if (a >= 91 && a <= 269) {
    QImage mirrored = BlackImage(w, h);
    MirrorCanvas(mirrored, glyph, glyph.rect(), true);
    glyph = mirrored;
  }
  QImage narrow = BlackImage(nw, h);
  ShrinkKeepLit(narrow, glyph, narrow.rect(), 0, glyph.rect());
  QImage scaled = BlackImage(nw, nh);
  ShrinkKeepLit(scaled, narrow, scaled.rect(), 1, narrow.rect());
  AGlyph = BlackImage(w, h);
  coolword::Paste(AGlyph, scaled, (w - nw) / 2, (h - nh) / 2);
  // The position falls as the angle grows: for radius 50 it is 50 at 0 degrees, 0 at 90 and 100 at
  // 270, before half the narrowed width is taken off.
  return RoundHalfEven(ARadius * (1 - coolword::SinDeg(a)) - nw / 2);
}

QPoint TrembleOffset(QImage& ADest, const QImage& ASource, const TCoolWordRandom& ARandom) {
  ADest = ASource;
  // The clamp keeps a caller's generator that strays outside 0 .. 8 within the nine places.
  const int pick = std::clamp(ARandom ? ARandom(9) : coolword::DefaultRandom(9), 0, 8);
  // The pick is read as a 3 by 3 grid, where 4 means no move. For a 16 by 16 piece, 5 gives an
  // offset of (4, 0).
  return QPoint((pick % 3 - 1) * (ASource.width() / 4), (pick / 3 - 1) * (ASource.height() / 4));
}

void FlipBitmap(QImage& ADest, const QImage& ASource, int AAngle, bool AHorizontalAxis) {
  int a = coolword::Mod(AAngle, 360);
  const int w = ASource.width(), h = ASource.height();
  QImage glyph = AsRGB32(ASource);
  ADest = BlackImage(w, h);
  if (glyph.isNull()) return;
  // Here the glyph is seen from behind, so it is mirrored first, and the folding below then treats
  // it like a front view: 120 and 300 both become 60, 200 becomes 20.
  if (a >= 91 && a <= 270) {
    QImage mirrored = BlackImage(w, h);
    MirrorCanvas(mirrored, glyph, glyph.rect(), !AHorizontalAxis);
    glyph = mirrored;
  }
  if (a > 270) a = 360 - a;
  else if (a > 180) a -= 180;
  else if (a > 90) a = 180 - a;
  const int L = AHorizontalAxis ? h : w, half = L / 2;
  // The inset at each edge, counted from 1. With L = 16, 0 degrees gives 1 and the halves keep
  // their full spans 0 to 8 and 8 to 15; 60 degrees gives 4, so they shrink to 3 to 8 and 8 to 12.
  const int g = std::max(1, RoundHalfEven((L - L * coolword::CosDeg(a)) / 2));
  // The near half from the edge g - 1 to the middle, the far half from the middle to L - g.
  auto span = [&](int from, int to) {
    return AHorizontalAxis ? QRect(0, from, w, to - from + 1) : QRect(from, 0, to - from + 1, h);
  };
  ShrinkKeepLit(ADest, glyph, span(g - 1, half), AHorizontalAxis ? 3 : 2, span(0, half));
  ShrinkKeepLit(ADest, glyph, span(half, L - g), AHorizontalAxis ? 1 : 0, span(half, L - 1));
}

void CurtainBitmap(QImage& ADest, const QImage& ASource, int AAngle, int ASide) {
  const int w = ASource.width(), h = ASource.height();
  ADest = BlackImage(w, h);
  if (ASource.isNull()) return;
  const bool columns = ASide == 0 || ASide == 2;
  // A length of 16 at 15 degrees gives 4, and at 90 the full 16. The minimum of 1 keeps a line
  // visible at angle 0.
  const int d = std::max(1, RoundHalfEven((columns ? w : h) * coolword::SinDeg(AAngle)));
  QRect target;
  switch (ASide) {
    case 0: target = QRect(w - d, 0, d, h); break;
    case 2: target = QRect(0, 0, d, h); break;
    case 1: target = QRect(0, h - d, w, d); break;
    default: target = QRect(0, 0, w, d); break;
  }
  ShrinkKeepLit(ADest, ASource, target, columns ? 0 : 1, ASource.rect());
}

int TriangleWave(int AAmplitude, int APhase, int APeriod) {
  const int q = APeriod / 4;
  if (q <= 0) return 0;
  int p = coolword::Mod(APhase, APeriod);
  const int quarter = p / q;
  // The middle half of the period falls from q to -q and the rest climbs back to 0. With amplitude
  // 16 and period 20, phase 7 gives p = 3 and a result of 10, phase 12 gives -2 and -6, and phase
  // 17 gives -3 and -10.
  if (quarter == 1 || quarter == 2) p = 2 * q - p;
  else if (quarter >= 3) p -= APeriod;
  return int(coolword::RoundRatio(static_cast<long long>(p) * AAmplitude, q));
}

int DampedWave(int AAmplitude, int APhase, int APeriod) {
  if (APeriod <= 0) return 0;
  // Thirds left of the amplitude: 3 in the first period, 2, 1, then none.
  const long long thirds = std::max(0LL, coolword::FloorDiv(3LL * APeriod - 1 - APhase, APeriod) + 1);
  // At phase 25 of period 20 two thirds are left, so an amplitude of 32 becomes 21. At phase -2
  // there are four thirds, which makes it 43.
  const int amplitude = int(coolword::RoundRatio(AAmplitude * thirds, 3));
  return TriangleWave(amplitude, coolword::Mod(APhase, APeriod), APeriod);
}

TGifMode IntToGifMode(int AValue) {
  return AValue >= 0 && AValue < static_cast<int>(TGifMode::none) ? static_cast<TGifMode>(AValue) : TGifMode::none;
}

const char* GifModeName(TGifMode AMode) {
  // Indexed by the enum's value, so the names must stay in the enum's order. IntToGifMode turns a
  // value out of range into none first.
  static const char* const names[] = {
      "lineSwing",     "lineCartoonMove",  "lineNoticeFlip",   "lineFlipVX",       "lineRotate3D",
      "SwingAndGrow",  "Zoom",             "Grow",             "MoveVX",           "Tremble",
      "FlipHY",        "FlipSpiralX",      "FontRotateZ",      "Waves",            "Jump",
      "FlipMoving",    "RotateMoving",     "VerbatimZoom",     "VerbatimGrow",     "VerbatimMoveL",
      "VerbatimMoveR", "VerbatimMoveT",    "VerbatimMoveB",    "VerbatimCurtainL", "VerbatimCurtainR",
      "VerbatimCurtainT", "VerbatimCurtainB", "none"};
  return names[static_cast<int>(IntToGifMode(static_cast<int>(AMode)))];
}

void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight) {
  BuildGifByMode(AGif, ABitmap, AMode, ATxtInfo, AHeight, {});
}

void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight,
                    const TCoolWordOptions& AOptions) {
  const int mode = static_cast<int>(AMode);
  // A GIF holds no frame without pixels.
  if (mode < 0 || mode >= static_cast<int>(TGifMode::none) || ABitmap.width() <= 0 || ABitmap.height() <= 0) return;
  coolword::TBuild b(AGif, ABitmap, ATxtInfo);
  b.W = ABitmap.width();
  b.H = ABitmap.height();
  b.AreaHeight = AHeight;
  // The single-character effects draw on frames this high, while the line effects keep the word's
  // own height.
  b.F = std::max(b.H, AHeight);
  b.Top = (b.F - b.H) / 2;
  b.Random = AOptions.Random;
  b.Progress = AOptions.Progress;
  switch (AMode) {
    case TGifMode::lineSwing: coolword::GifLineSwing(b); break;
    case TGifMode::lineCartoonMove: coolword::GifCartoonMove(b); break;
    case TGifMode::lineNoticeFlip: coolword::GifNoticeFlip(b); break;
    case TGifMode::lineFlipVX: coolword::GifFlipVX(b); break;
    case TGifMode::lineRotate3D: coolword::GifRotate3D(b); break;
    case TGifMode::SwingAndGrow: coolword::GifSwingAndGrow(b); break;
    case TGifMode::MoveVX: coolword::GifMoveVX(b); break;
    default:
      // Relies on the enum's order: of the modes without a case above, those up to RotateMoving
      // move all characters together and the later ones bring them in singly. A new mode must be
      // placed accordingly.
      if (mode <= static_cast<int>(TGifMode::RotateMoving)) coolword::GifCharEffect(b, AMode);
      else coolword::GifVerbatim(b, AMode);
      break;
  }
}

}  // namespace tavrino
