// Draws a small skin of our own: a form picture with its mask, one picture holding a tool panel (also
// one that stretches only sideways), a tool button and a resize button in three states, a label band
// and a panel with a caption band, and a popup window picture with its mask; writes them with the skin
// file, and, when a second path is given, the same skin packed as a compressed skin file.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "skin/data/skindata.h"
#include "skin/data/storedskin.h"

using namespace tavrino::skin;

namespace {

// Steps each channel from a towards b by num/den, so num 0 gives a and num equal to den gives b.
// den must not be zero. qRgb makes the result opaque, whatever alpha the inputs had.
QRgb Mix(QRgb a, QRgb b, int num, int den) {
  // Multiplying before dividing matters: num / den on its own would be 0 for every step short of
  // the end. A falling channel works too, as the difference is signed: from 60 to 30 at 5 of 11 is
  // 60 + (-150 / 11) = 47, truncated towards zero.
  auto ch = [&](int x, int y) { return x + (y - x) * num / den; };
  return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// A framed face: a one-pixel dark border, a light inner line and a vertical gradient inside.
void Face(QImage& img, const QRect& r, QRgb border, QRgb top, QRgb bottom) {
  // QRect's right() and bottom() are the last pixels inside the rectangle, hence <= in both loops.
  // The rectangle must lie wholly inside the image.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      // The border is tested before the light line, so it wins where both hold, as at the top
      // right end of the light line.
      const bool edge = x == r.left() || x == r.right() || y == r.top() || y == r.bottom();
      const bool inner = x == r.left() + 1 || y == r.top() + 1;
      // The light line is halfway from the top colour to white: 220 becomes 220 + 35 / 2 = 237.
      // The gradient divides by the full height, so the last row above the border stops just short
      // of the bottom colour.
      img.setPixel(x, y, edge ? border : inner ? Mix(top, qRgb(255, 255, 255), 1, 2)
                                               : Mix(top, bottom, y - r.top(), r.height()));
    }
  // Cut corners show where the corner pieces go.
  for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) img.setPixel(p, qRgb(255, 0, 255));
}

// The sheet that the control entries in main cut their faces from, so moving a face here means
// changing its rectangle there. QRect takes a width and height while the skin rectangles give
// right and bottom edges: QRect(48, 22, 24, 22) is {48, 22, 72, 44} in main.
QImage ControlsPicture() {
  QImage img(96, 112, QImage::Format_RGB32);
  // A new QImage has undefined pixels and the faces leave gaps, such as right of the resize
  // buttons, so the ground is filled first, in the colour Face gives its corners.
  img.fill(qRgb(255, 0, 255));
  Face(img, QRect(0, 0, 48, 24), qRgb(64, 80, 96), qRgb(220, 228, 236), qRgb(170, 184, 200));
  Face(img, QRect(48, 0, 24, 22), qRgb(60, 60, 60), qRgb(250, 250, 250), qRgb(200, 200, 200));
  Face(img, QRect(72, 0, 24, 22), qRgb(40, 80, 140), qRgb(230, 240, 255), qRgb(160, 200, 240));
  // The pressed face runs from dark to light, the reverse of the two above, which makes it look
  // sunk in.
  Face(img, QRect(48, 22, 24, 22), qRgb(40, 40, 40), qRgb(170, 170, 170), qRgb(220, 220, 220));
  Face(img, QRect(0, 24, 48, 40), qRgb(40, 60, 100), qRgb(236, 240, 244), qRgb(210, 218, 228));
  // Painted over the finished panel face, one pixel in from the sides so that its border survives.
  // Rows 25 to 35 are rows 1 to 11 of the panel, where its CaptionRect lies.
  for (int y = 25; y < 36; ++y)
    for (int x = 1; x < 47; ++x) img.setPixel(x, y, Mix(qRgb(60, 110, 190), qRgb(30, 60, 130), y - 25, 11));
  // The resize button at rest, hot and pressed.
  Face(img, QRect(0, 64, 24, 22), qRgb(90, 60, 30), qRgb(250, 236, 210), qRgb(214, 190, 150));
  Face(img, QRect(24, 64, 24, 22), qRgb(150, 90, 20), qRgb(255, 240, 190), qRgb(250, 200, 110));
  Face(img, QRect(48, 64, 24, 22), qRgb(70, 40, 10), qRgb(190, 140, 80), qRgb(230, 190, 130));
  // The label band of header rows.
  Face(img, QRect(0, 86, 48, 18), qRgb(20, 70, 40), qRgb(90, 170, 110), qRgb(40, 110, 60));
  // A tool panel that stretches only sideways.
  Face(img, QRect(48, 86, 48, 24), qRgb(100, 30, 90), qRgb(240, 210, 236), qRgb(200, 150, 190));
  return img;
}

// The popup window: a frame around a light ground.
QImage PopupPicture() {
  // Needs no fill, since the face covers the whole image. The plain ground painted next has the
  // same bounds as the popup's ItemsRect, {5, 5, 55, 45}.
  QImage img(60, 50, QImage::Format_RGB32);
  Face(img, QRect(0, 0, 60, 50), qRgb(30, 50, 90), qRgb(226, 234, 246), qRgb(196, 210, 232));
  for (int y = 5; y < 45; ++y)
    for (int x = 5; x < 55; ++x) img.setPixel(x, y, qRgb(250, 250, 252));
  return img;
}

QImage FormPicture() {
  QImage img(64, 48, QImage::Format_RGB32);
  Face(img, QRect(0, 0, 64, 48), qRgb(30, 50, 90), qRgb(240, 240, 240), qRgb(220, 220, 220));
  // The title band ends at row 19, so the client area in main can start at row 20.
  for (int y = 1; y < 20; ++y)
    for (int x = 1; x < 63; ++x) img.setPixel(x, y, Mix(qRgb(70, 120, 200), qRgb(40, 70, 140), y, 20));
  return img;
}

// Black is inside the window: everything but three-pixel rounded corners.
QImage RoundedMask(int W, int H) {
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  // Pixels cut from each of the first three rows, mirrored into the other corners. At width 64,
  // row 0 loses x 0 to 2 and 61 to 63.
  const int cut[] = {3, 2, 1};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < cut[y]; ++x)
      for (QPoint p : {QPoint(x, y), QPoint(W - 1 - x, y), QPoint(x, H - 1 - y), QPoint(W - 1 - x, H - 1 - y)})
        img.setPixel(p, qRgb(255, 255, 255));
  return img;
}

// The size has to match FormPicture, as the popup mask's 60 x 50 matches PopupPicture.
QImage FormMask() { return RoundedMask(64, 48); }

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
  // Clears the result of an earlier run, so the skin is stored without an old file in place. A
  // missing file does no harm.
  QFile::remove(ini);

  TbsSkinData skin;
  skin.SkinName = QStringLiteral("Tavrino sample");
  skin.SkinAuthor = QStringLiteral("Tavrino tests");
  skin.SkinComments = QStringLiteral("Drawn by tools/skinsample");
  skin.FPicture = FormPicture();
  skin.FPictureName = QStringLiteral("form.bmp");
  skin.FMask = FormMask();
  skin.FMaskName = QStringLiteral("mask.bmp");
  // The order of these pushes fixes the picture indexes used below: 0 for the controls, 1 for the
  // popup, 2 for its mask. The list of names has to grow in step.
  skin.FActivePictures.push_back(ControlsPicture());
  skin.FActivePicturesNames << QStringLiteral("controls.bmp");
  skin.FActivePictures.push_back(PopupPicture());
  skin.FActivePicturesNames << QStringLiteral("popup.bmp");
  skin.FActivePictures.push_back(RoundedMask(60, 50));
  skin.FActivePicturesNames << QStringLiteral("popupmask.bmp");
  skin.LTPoint = {8, 20};
  skin.RTPoint = {56, 20};
  skin.LBPoint = {8, 44};
  skin.RBPoint = {56, 44};
  skin.ClRect = {4, 20, 60, 44};
  // Copied from ClRect, as the hit-test points are from the corner points, so the originals must
  // be set first.
  skin.MaskRectArea = skin.ClRect;
  skin.HitTestLTPoint = skin.LTPoint;
  skin.HitTestRTPoint = skin.RTPoint;
  skin.HitTestLBPoint = skin.LBPoint;
  skin.HitTestRBPoint = skin.RBPoint;
  skin.CaptionRect = {6, 2, 58, 18};
  skin.TopStretch = skin.BottomStretch = true;
  // Comes before the single colours, which it would otherwise overwrite.
  skin.SkinColors().SetColorsToDefault();
  // Read from the low byte up, this is 220, 228, 236, the tool panel's top colour; the highlight
  // below gives 60, 110, 190, the start of the panel's caption band.
  skin.SkinColors().cBtnFace = 0xECE4DC;
  skin.SkinColors().cHighLight = 0xBE6E3C;

  auto caption = std::make_unique<TbsDataSkinCaption>(QStringLiteral("caption"));
  caption->SkinRect = {0, 0, 64, 20};
  caption->TextRct = {6, 2, 58, 18};
  caption->FontName = QStringLiteral("Tahoma");
  caption->FontHeight = 14;
  caption->FontColor = 0xFFFFFF;
  // The move leaves the local pointer null, so every field has to be set before it. The same goes
  // for each entry below.
  skin.ObjectList.push_back(std::move(caption));
  auto close = std::make_unique<TbsDataSkinStdButton>(QStringLiteral("close"));
  close->Hint = QStringLiteral("Close");
  close->SkinRect = {46, 4, 58, 16};
  close->Command = cmClose;
  skin.ObjectList.push_back(std::move(close));

  // The skin already holds its popup window, so this one is filled in place and not pushed to a
  // list.
  TbsDataSkinPopupWindow& popup = *skin.PopupWindow;
  popup.WindowPictureIndex = 1;
  popup.MaskPictureIndex = 2;
  popup.LTPoint = {8, 8};
  popup.RTPoint = {52, 8};
  popup.LBPoint = {8, 42};
  popup.RBPoint = {52, 42};
  popup.ItemsRect = {5, 5, 55, 45};
  popup.StretchEffect = true;
  auto menuitem = std::make_unique<TbsDataSkinMenuItem>(QStringLiteral("menuitem"));
  // The same rectangle as the resize button at rest; of the pictures here only the controls sheet
  // reaches down to row 86.
  menuitem->SkinRect = {0, 64, 24, 86};
  menuitem->FontName = QStringLiteral("Tahoma");
  menuitem->FontHeight = 14;
  menuitem->FontColor = 0x0000C0;
  menuitem->ActiveFontColor = 0x00C000;
  skin.ObjectList.push_back(std::move(menuitem));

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
  // Counted from the face's own corner, not the sheet's, so one set of points fits all three
  // states, each 24 x 22.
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
  // The upper points sit at row 12, just under the caption band, which keeps the band out of the
  // middle piece.
  panel->LTPoint = {6, 12};
  panel->RTPoint = {42, 12};
  panel->LBPoint = {6, 38};
  panel->RBPoint = {42, 38};
  panel->ClRect = {2, 12, 46, 38};
  panel->TopStretch = true;
  panel->StretchEffect = true;
  skin.CtrlList.push_back(std::move(panel));

  auto resizebutton = std::make_unique<TbsDataSkinButtonControl>(QStringLiteral("resizebutton"));
  resizebutton->PictureIndex = 0;
  resizebutton->SkinRect = {0, 64, 24, 86};
  resizebutton->ActiveSkinRect = {24, 64, 48, 86};
  resizebutton->DownSkinRect = {48, 64, 72, 86};
  resizebutton->LTPoint = {3, 3};
  resizebutton->RTPoint = {21, 3};
  resizebutton->LBPoint = {3, 19};
  resizebutton->RBPoint = {21, 19};
  resizebutton->ClRect = {3, 3, 21, 19};
  resizebutton->StretchEffect = true;
  resizebutton->FontName = QStringLiteral("Tahoma");
  resizebutton->FontHeight = 14;
  resizebutton->FontColor = 0x204060;
  resizebutton->ActiveFontColor = 0x008000;
  resizebutton->DownFontColor = 0xC00000;
  skin.CtrlList.push_back(std::move(resizebutton));

  auto label = std::make_unique<TbsDataSkinLabelControl>(QStringLiteral("label"));
  label->PictureIndex = 0;
  label->SkinRect = {0, 86, 48, 104};
  // Only the upper pair of points is set, as for the sideways tool panel below.
  label->LTPoint = {6, 0};
  label->RTPoint = {42, 0};
  label->ClRect = {6, 2, 42, 16};
  label->StretchEffect = true;
  label->FontName = QStringLiteral("Tahoma");
  label->FontHeight = 13;
  label->FontStyle = tavrino::fsBold;
  label->FontColor = 0xFFFFFF;
  skin.CtrlList.push_back(std::move(label));

  // Corner points only at the top: it stretches sideways and keeps its height.
  auto resizetoolpanel = std::make_unique<TbsDataSkinPanelControl>(QStringLiteral("resizetoolpanel"));
  resizetoolpanel->PictureIndex = 0;
  resizetoolpanel->SkinRect = {48, 86, 96, 110};
  resizetoolpanel->LTPoint = {4, 0};
  resizetoolpanel->RTPoint = {44, 0};
  resizetoolpanel->ClRect = {4, 2, 44, 22};
  resizetoolpanel->StretchEffect = true;
  resizetoolpanel->FontHeight = 14;
  skin.CtrlList.push_back(std::move(resizetoolpanel));

  // Packing reads the skin back from the ini file, so it has to be stored first. If packing then
  // throws, the files already written stay in the folder and the exit code is 1.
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
