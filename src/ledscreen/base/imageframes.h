#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "gif/gifimage.h"

namespace tavrino {

// Every frame of a picture file (animated or not) as an opaque GIF frame of delay 30. With ALimit a
// large picture is scaled so that its longer side is 128 dots (the shorter at least 1), and long
// animations keep only every step-th frame and the last. A file that cannot be read gives no frames.
// AProgress, when given, hears after each frame read how many are read of how many.
std::unique_ptr<gif::TGIFImage> LoadImageFramesAsGif(const QString& AFileName, bool ALimit,
                                                     const std::function<void(int Done, int Total)>& AProgress = {});

}  // namespace tavrino
