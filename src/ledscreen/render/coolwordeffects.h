#pragma once
// The cool-word effects: lines or single characters are cut out of the drawn word at the places its
// layout records, moved and reshaped, and every frame is appended to a GIF (delay 30, opaque, the first
// frame of a fresh GIF looping for ever). They touch only images, so a worker thread may build a GIF.
#include <QImage>
#include <functional>

#include "ledscreen/render/txtinfo.h"

namespace tavrino::gif {
class TGIFImage;
}

namespace tavrino {

// The effect of a cool word, by its stored number ("字模式").
enum class TGifMode : int {
  lineSwing,         // 21 frames
  lineCartoonMove,   // 38
  lineNoticeFlip,    // 30
  lineFlipVX,        // 31
  lineRotate3D,      // 61; leaves each character's cylinder angle in its record's FExpand
  SwingAndGrow,      // 21
  Zoom,              // 20
  Grow,              // 20
  MoveVX,            // 21
  Tremble,           // 9
  FlipHY,            // 30
  FlipSpiralX,       // 30
  FontRotateZ,       // 30
  Waves,             // 20
  Jump,              // 70
  FlipMoving,        // 31
  RotateMoving,      // 31
  VerbatimZoom,      // from here on the frames are counted per non-blank character
  VerbatimGrow,
  VerbatimMoveL,
  VerbatimMoveR,
  VerbatimMoveT,
  VerbatimMoveB,
  VerbatimCurtainL,
  VerbatimCurtainR,
  VerbatimCurtainT,
  VerbatimCurtainB,
  none,  // appends nothing
};

// The effect numbered 0 .. 26; none for any other number.
TGifMode IntToGifMode(int AValue);
// The effect's name as spelt above ("lineSwing" .. "none"), for file names and traces.
const char* GifModeName(TGifMode AMode);

// A number 0 .. ACount - 1, each equally likely.
using TCoolWordRandom = std::function<int(int ACount)>;

struct TCoolWordOptions {
  // Where Tremble draws its offsets; empty: a generator of the calling thread, seeded at random.
  TCoolWordRandom Random;
  // Hears the number of frames appended so far after each one; answering false stops the build, the GIF
  // keeping the frames appended until then.
  std::function<bool(int AFrames)> Progress;
};

// Appends the frames of the effect to AGif. ABitmap is the drawn word (text on black) and ATxtInfo the
// layout it was drawn with; AHeight is the cool-word area's height. Frames are the word's size for
// modes 0 .. 5, W x AHeight for MoveVX and W x max(H, AHeight) for the others, the word centred
// vertically. Modes past the last effect append nothing.
void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight);
void BuildGifByMode(gif::TGIFImage& AGif, const QImage& ABitmap, TGifMode AMode, TTxtInfo& ATxtInfo, int AHeight,
                    const TCoolWordOptions& AOptions);

}  // namespace tavrino
