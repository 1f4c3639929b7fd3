/*
 * Builds one reference image from a loaded skin. Three records are looked up by name and cast to
 * their control types, then each skin rectangle is stretched to a fixed size, given its text and
 * copied onto the sheet. Any lookup that fails ends the work before painting starts.
 */
#include "skinsamplepaint.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "skin/base/glyphpaint.h"
#include "skin/base/skinpaint.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {

QImage PaintSkinSample(const TbsSkinData& skin) {
  QImage sheet(300, 170, QImage::Format_RGB32);
  sheet.fill(QColor(250, 250, 250));
  const int p = skin.GetControlIndex("toolpanel"), b = skin.GetControlIndex("toolbutton");
  const int c = skin.GetControlIndex("panel");
  auto* toolpanel = p < 0 ? nullptr : dynamic_cast<TbsDataSkinPanelControl*>(skin.CtrlList[p].get());
  auto* toolbutton = b < 0 ? nullptr : dynamic_cast<TbsDataSkinButtonControl*>(skin.CtrlList[b].get());
  auto* panel = c < 0 ? nullptr : dynamic_cast<TbsDataSkinPanelControl*>(skin.CtrlList[c].get());
  if (!toolpanel || !toolbutton || !panel || toolpanel->PictureIndex < 0 ||
      size_t(toolpanel->PictureIndex) >= skin.FActivePictures.size()) {
    // ADD_FAILURE does not return by itself, so the caller still gets a valid sheet, blank but for
    // its ground.
    ADD_FAILURE() << "the sample's records are missing";
    return sheet;
  }
  // All three records are cut from this one picture, the tool panel's.
  const QImage& picture = skin.FActivePictures[toolpanel->PictureIndex];

  auto paint = [&](const TbsDataSkinCustomControl& r, const TRect& skinRect, int W, int H) {
    const TbsSkinParts parts{r.LTPoint, r.RTPoint, r.LBPoint, r.RBPoint, r.ClRect};
    QImage img;
    BuildSkinImage(parts, NewSkinParts(parts, RectWidth(skinRect), RectHeight(skinRect), W, H), img, picture,
                   skinRect, W, H, true, r.LeftStretch, r.TopStretch, r.RightStretch, r.BottomStretch,
                   r.StretchEffect, r.StretchType);
    return img;
  };
  QPainter s(&sheet);
  s.drawImage(10, 10, paint(*toolpanel, toolpanel->SkinRect, 280, 34));
  const TRect states[] = {toolbutton->SkinRect, toolbutton->ActiveSkinRect, toolbutton->DownSkinRect};
  for (int i = 0; i < 3; ++i) {
    QImage face = paint(*toolbutton, states[i], 60, 26);
    QPainter f(&face);
    QFont font(toolbutton->FontName);
    font.setPixelSize(12);
    f.setFont(font);
    // Only the hot face (i = 1) takes the active colour; the pressed one keeps the normal font
    // colour.
    f.setPen(ToQColor(i == 1 ? toolbutton->ActiveFontColor : toolbutton->FontColor));
    PaintGlyphAndText(f, {0, 0, 60, 26}, -1, 4, blGlyphLeft, "Zoom", QImage(), 1, 1, i == 2, false, 0);
    f.end();
    // Lefts are 14, 80 and 146: 60 wide with gaps of 6, inside the tool panel's 10 to 290.
    s.drawImage(14 + 66 * i, 14, face);
  }
  QImage captioned = paint(*panel, panel->SkinRect, 200, 110);
  {
    // The block ends this painter before the image is drawn onto the sheet.
    QPainter f(&captioned);
    QFont font(panel->FontName);
    font.setPixelSize(panel->FontHeight);
    font.setBold(panel->FontStyle & fsBold);
    f.setFont(font);
    f.setPen(ToQColor(panel->FontColor));
    TRect caption = panel->CaptionRect;
    // The caption widens as much as the panel does, keeping its right margin: from a 120 wide
    // record, Right 110 becomes 190.
    caption.Right += 200 - RectWidth(panel->SkinRect);
    DrawVCenteredText(f, "Sample panel", caption);
  }
  s.drawImage(10, 54, captioned);
  return sheet;
}

}  // namespace tavrino::skin
