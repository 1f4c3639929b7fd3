#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavrino::giffixtures {

struct TSampleAnimation {
  QString Name;
  QByteArray Bytes;  // a GIF file
};

// A subtitle scrolling across a 64 x 16 area, one full-size frame per step, as the subtitle areas save it.
QByteArray ScrollingSubtitle();
// Letters changing colour over a see-through background, frame after frame, as the cool-word areas make them.
QByteArray CoolWord();
// Three photographs, each frame with its own colour table.
QByteArray PhotoSlideshow();
// A sprite with see-through corners moving over a still background, in frames of its own size.
QByteArray MovingSprite();

// The file gifsicle writes for Input with Arguments; empty when it fails or is missing.
QByteArray Gifsicle(const QByteArray& Input, const QStringList& Arguments);
// gifsicle's report on the file; Ok is false when it cannot read it.
QString GifsicleInfo(const QByteArray& Input, bool& Ok);

// Every sample: the application's three, gifsicle's rewrites of the sprite with each disposal method and
// gifsicle's own optimisation of the cool word.
std::vector<TSampleAnimation> SampleAnimations();

}  // namespace tavrino::giffixtures
