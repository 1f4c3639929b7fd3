#pragma once
// Small helpers the picture, GIF and background pages share to show a picture in a preview panel.
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/base/freenode.h"

class QLabel;
class QWidget;

namespace tavrino {

namespace gif {
class TGIFImage;
}
namespace rz {
class TRzPanel;
}

// Shrinks (never enlarges) a size proportionally to fit the maximum.
void FitSize(int& W, int& H, int MaxW, int MaxH);
// 1, 2 or 3: the colour type a bitmap needs (a blue channel of 255 needs three colours, a pure green
// two).
int BitmapColorType(const QImage& ABitmap);
// The image stretched inside the panel's border, its size shrunk to the panel.
void FitImageToPanel(QLabel* Image, rz::TRzPanel* Panel);
// The panel sized to the graphic (shrunk to the container) in the container's lower right corner.
void FitPanelToGraphic(QLabel* Image, rz::TRzPanel* Panel, QWidget* Container, QSize Graphic);
// Writes the GIF as "tmp\" + Name + ".gif" in the data folder, replacing an older one; Name must be
// an identity of the stored form ("N" or "P" and digits), so no other file can be reached.
void SaveGifToTemp(gif::TGIFImage& AGif, const QString& Name);
// The cool word's "tmp" file, which the card is sent from, written from the animation the area holds
// where it is missing or holds another (a file from another machine, a cleared folder, an identity
// given anew); an area without an animation or with an identity of another form writes nothing.
void RestoreCoolWordTemp(const IFreeNode& Area);
// The cool word's animation as the card lights it on a screen of AScreenType colours: every frame reduced
// by the area's thresholds before it is fitted to the area, as the card's packing does.
std::unique_ptr<gif::TGIFImage> WordGifAsCardLightsIt(gif::TGIFImage& AGif, const IFreeNode& Area, int AScreenType);

}  // namespace tavrino
