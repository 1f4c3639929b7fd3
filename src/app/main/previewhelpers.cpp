/*
 * Fits preview pictures into panels, classifies an image's colours, and moves GIF animations
 * between an area's document node and the temporary file that CoolWordGifName names under the data
 * folder. FitSize does the scaling for both layout helpers. SaveGifToTemp and RestoreCoolWordTemp
 * write to the same path scheme, the first from a GIF object, the second from base64 text held in
 * the area. Nothing is kept between calls.
 */
#include "app/main/previewhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "controls/widgets/panel.h"
#include "gif/extensions.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/base/safefile.h"
#include "platform/system/folders.h"
#include "protocol/content/picturestream.h"

namespace tavrino {

void FitSize(int& W, int& H, int MaxW, int MaxH) {
  if (W <= MaxW && H <= MaxH) return;
  // The larger ratio wins, so both sides fit: 200x100 into 100x80 gives d = 2 and a result of
  // 100x50.
  const double d = std::max(double(W) / MaxW, double(H) / MaxH);
  W = int(W / d);
  H = int(H / d);
}

int BitmapColorType(const QImage& ABitmap) {
  const QImage image = ABitmap.convertToFormat(QImage::Format_RGB32);
  int result = 1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Full blue settles the answer at once, white included; yellow only raises it to 2, and the
      // scan goes on because a later pixel may still hold full blue.
      if (qBlue(line[x]) == 255) return 3;
      if (result < 2 && qGreen(line[x]) == 255 && qBlue(line[x]) == 0) result = 2;
    }
  }
  return result;
}

void FitImageToPanel(QLabel* Image, rz::TRzPanel* Panel) {
  Image->setScaledContents(true);
  const int border = Panel->BorderWidth() + 1;
  int w = Image->width(), h = Image->height();
  FitSize(w, h, Panel->width(), Panel->height());
  Image->setGeometry(border, border, w, h);
}

void FitPanelToGraphic(QLabel* Image, rz::TRzPanel* Panel, QWidget* Container, QSize Graphic) {
  int w = Graphic.width() + Panel->BorderWidth(), h = Graphic.height() + Panel->BorderWidth();
  const QRect client = Container->contentsRect();
  FitSize(w, h, client.width(), client.height());
  Panel->setGeometry(client.width() - w, client.height() - h, w, h);
  Image->setScaledContents(true);
}

void SaveGifToTemp(gif::TGIFImage& AGif, const QString& Name) {
  const QString file = AppFolders::DataPath(CoolWordGifName(Name));
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile::remove(file);
  AGif.SaveToFile(file);
}

void RestoreCoolWordTemp(const IFreeNode& Area) {
  const QString id = Area->GetAttribute(dockey::ID);
  const IFreeNode show = Area->SelectSingleNode(dockey::WordGifShow);
  // The identity is checked before it becomes part of a path.
  if (!IsFileSafeID(id) || !show || show->Text().isEmpty()) return;
  const TDocPicture picture = Base64ToGraphic(show->Text());
  if (!picture.IsGif()) return;
  const QString name = AppFolders::DataPath(CoolWordGifName(id));
  QFile file(name);
  // A file with the same bytes stays untouched; one that is missing, unreadable or different falls
  // through to the write.
  if (file.open(QIODevice::ReadOnly) && file.readAll() == picture.Data) return;
  QDir().mkpath(QFileInfo(name).absolutePath());
  WriteFileOrThrow(name, picture.Data);
}

std::unique_ptr<gif::TGIFImage> WordGifAsCardLightsIt(gif::TGIFImage& AGif, const IFreeNode& Area, int AScreenType) {
  // Starting values, which the screen type may adjust for green and blue before the area's own
  // thresholds are loaded; the order lets the area have the last word.
  uint8_t qr = 187, qg = 255, qb = 255;
  ThresholdsFollowScreen(AScreenType, qg, qb);
  LoadThresholds(Area, AScreenType, qr, qg, qb);
  auto result = std::make_unique<gif::TGIFImage>();
  for (int i = 0; i < AGif.Images().Count(); ++i) {
    gif::TGIFSubImage* frame = AGif.Images()[i];
    QImage bitmap = AsRGB32(frame->Bitmap());
    ThresholdBitmap(bitmap, qr, qg, qb, AScreenType);
    const gif::TGIFGraphicControlExtension* control = frame->GraphicControlExtension();
    // The delay is carried over so the reduced animation keeps its pace; a frame without a control
    // extension gets 0.
    AddGifFrame(*result, bitmap, false, control ? control->Delay() : 0);
  }
  return result;
}

}  // namespace tavrino
