#pragma once
#include <QImage>

namespace tavrino::skin {

class TbsSkinData;

// The sample skin's tool panel, tool button (normal, hot, pressed) and captioned panel painted at new
// sizes the way the skinned controls paint them, on one 300 x 170 sheet. Fails the test when the skin
// lacks one of those records.
QImage PaintSkinSample(const TbsSkinData& skin);

}  // namespace tavrino::skin
