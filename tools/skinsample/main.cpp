// Draws a small skin of our own: a form picture with its mask and one picture holding a tool panel,
// a tool button in three states and a panel with a caption band; writes them with the skin file, and,
// when a second path is given, the same skin packed as a compressed skin file.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "skin/data/skindata.h"
#include "skin/data/storedskin.h"

using namespace tavrino::skin;

namespace {

QRgb Mix(QRgb a, QRgb b, int num, int den) {
  auto ch = [&](int x, int y) { return x + (y - x) * num / den; };
  return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// A framed face: a one-pixel dark border, a light inner line and a vertical gradient inside.
void Face(QImage& img, const QRect& r, QRgb border, QRgb top, QRgb bottom) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const bool edge = x == r.left() || x == r.right() || y == r.top() || y == r.bottom();
      const bool inner = x == r.left() + 1 || y == r.top() + 1;
      img.setPixel(x, y, edge ? border : inner ? Mix(top, qRgb(255, 255, 255), 1, 2)
                                               : Mix(top, bottom, y - r.top(), r.height()));
    }
  // Cut corners show where the corner pieces go.
  for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) img.setPixel(p, qRgb(255, 0, 255));
}

QImage ControlsPicture() {
  QImage img(96, 64, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 255));
  Face(img, QRect(0, 0, 48, 24), qRgb(64, 80, 96), qRgb(220, 228, 236), qRgb(170, 184, 200));
  Face(img, QRect(48, 0, 24, 22), qRgb(60, 60, 60), qRgb(250, 250, 250), qRgb(200, 200, 200));
  Face(img, QRect(72, 0, 24, 22), qRgb(40, 80, 140), qRgb(230, 240, 255), qRgb(160, 200, 240));
  Face(img, QRect(48, 22, 24, 22), qRgb(40, 40, 40), qRgb(170, 170, 170), qRgb(220, 220, 220));
  Face(img, QRect(0, 24, 48, 40), qRgb(40, 60, 100), qRgb(236, 240, 244), qRgb(210, 218, 228));
  for (int y = 25; y < 36; ++y)
    for (int x = 1; x < 47; ++x) img.setPixel(x, y, Mix(qRgb(60, 110, 190), qRgb(30, 60, 130), y - 25, 11));
  return img;
}

QImage FormPicture() {
  QImage img(64, 48, QImage::Format_RGB32);
  Face(img, QRect(0, 0, 64, 48), qRgb(30, 50, 90), qRgb(240, 240, 240), qRgb(220, 220, 220));
  for (int y = 1; y < 20; ++y)
    for (int x = 1; x < 63; ++x) img.setPixel(x, y, Mix(qRgb(70, 120, 200), qRgb(40, 70, 140), y, 20));
  return img;
}

// Black is inside the window: everything but three-pixel rounded corners.
QImage FormMask() {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  const int cut[] = {3, 2, 1};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < cut[y]; ++x)
      for (QPoint p : {QPoint(x, y), QPoint(63 - x, y), QPoint(x, 47 - y), QPoint(63 - x, 47 - y)})
        img.setPixel(p, qRgb(255, 255, 255));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: skinsample <folder> [compressed file]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const QString ini = folder + QStringLiteral("/skin.ini");
  QFile::remove(ini);

  TbsSkinData skin;
  skin.SkinName = QStringLiteral("Tavrino sample");
  skin.SkinAuthor = QStringLiteral("Tavrino tests");
  skin.SkinComments = QStringLiteral("Drawn by tools/skinsample");
  skin.FPicture = FormPicture();
  skin.FPictureName = QStringLiteral("form.bmp");
  skin.FMask = FormMask();
  skin.FMaskName = QStringLiteral("mask.bmp");
  skin.FActivePictures.push_back(ControlsPicture());
  skin.FActivePicturesNames << QStringLiteral("controls.bmp");
  skin.LTPoint = {8, 20};
  skin.RTPoint = {56, 20};
  skin.LBPoint = {8, 44};
  skin.RBPoint = {56, 44};
  skin.ClRect = {4, 20, 60, 44};
  skin.MaskRectArea = skin.ClRect;
  skin.HitTestLTPoint = skin.LTPoint;
  skin.HitTestRTPoint = skin.RTPoint;
  skin.HitTestLBPoint = skin.LBPoint;
  skin.HitTestRBPoint = skin.RBPoint;
  skin.CaptionRect = {6, 2, 58, 18};
  skin.TopStretch = skin.BottomStretch = true;
  skin.SkinColors().SetColorsToDefault();
  skin.SkinColors().cBtnFace = 0xECE4DC;
  skin.SkinColors().cHighLight = 0xBE6E3C;

  auto caption = std::make_unique<TbsDataSkinCaption>(QStringLiteral("caption"));
  caption->SkinRect = {0, 0, 64, 20};
  caption->TextRct = {6, 2, 58, 18};
  caption->FontName = QStringLiteral("Tahoma");
  caption->FontHeight = 14;
  caption->FontColor = 0xFFFFFF;
  skin.ObjectList.push_back(std::move(caption));
  auto close = std::make_unique<TbsDataSkinStdButton>(QStringLiteral("close"));
  close->Hint = QStringLiteral("Close");
  close->SkinRect = {46, 4, 58, 16};
  close->Command = cmClose;
  skin.ObjectList.push_back(std::move(close));

  auto toolpanel = std::make_unique<TbsDataSkinPanelControl>(QStringLiteral("toolpanel"));
  toolpanel->PictureIndex = 0;
  toolpanel->SkinRect = {0, 0, 48, 24};
  toolpanel->LTPoint = {4, 2};
  toolpanel->RTPoint = {44, 2};
  toolpanel->LBPoint = {4, 22};
  toolpanel->RBPoint = {44, 22};
  toolpanel->ClRect = {2, 2, 46, 22};
  toolpanel->StretchEffect = true;
  toolpanel->FontHeight = 14;
  skin.CtrlList.push_back(std::move(toolpanel));

  auto toolbutton = std::make_unique<TbsDataSkinButtonControl>(QStringLiteral("toolbutton"));
  toolbutton->PictureIndex = 0;
  toolbutton->SkinRect = {48, 0, 72, 22};
  toolbutton->ActiveSkinRect = {72, 0, 96, 22};
  toolbutton->DownSkinRect = {48, 22, 72, 44};
  toolbutton->LTPoint = {3, 3};
  toolbutton->RTPoint = {21, 3};
  toolbutton->LBPoint = {3, 19};
  toolbutton->RBPoint = {21, 19};
  toolbutton->ClRect = {3, 3, 21, 19};
  toolbutton->StretchEffect = true;
  toolbutton->FontName = QStringLiteral("Tahoma");
  toolbutton->FontHeight = 14;
  toolbutton->ActiveFontColor = 0x8C5028;
  toolbutton->AnimateInterval = 25;
  skin.CtrlList.push_back(std::move(toolbutton));

  auto panel = std::make_unique<TbsDataSkinPanelControl>(QStringLiteral("panel"));
  panel->PictureIndex = 0;
  panel->SkinRect = {0, 24, 48, 64};
  panel->CaptionRect = {4, 1, 44, 11};
  panel->Alignment = taLeftJustify;
  panel->FontName = QStringLiteral("Tahoma");
  panel->FontHeight = 12;
  panel->FontStyle = tavrino::fsBold;
  panel->FontColor = 0xFFFFFF;
  panel->LTPoint = {6, 12};
  panel->RTPoint = {42, 12};
  panel->LBPoint = {6, 38};
  panel->RBPoint = {42, 38};
  panel->ClRect = {2, 12, 46, 38};
  panel->TopStretch = true;
  panel->StretchEffect = true;
  skin.CtrlList.push_back(std::move(panel));

  try {
    skin.StoreToDisk(ini);
    if (argc == 3) {
      TbsCompressedStoredSkin stored;
      stored.LoadFromIniFile(ini);
      stored.SaveToCompressFile(QString::fromLocal8Bit(argv[2]));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skinsample: %s\n", e.what());
    return 1;
  }
  return 0;
}
