/*
 * Maps each skin record to an INI section by listing its keys once, in a Keys method that serves
 * reading and writing alike. LoadFromFile and SaveToFile pass a section name to ReadSection and
 * WriteSection, and the key list binds every key to a field, often with a default. Classes derived
 * from TbsDataSkinObject generally call their parent's Keys first, so a record's section holds the
 * inherited keys as well as its own. Some classes then use AfterRead to fill fields that depend on
 * others, which works only once all the keys are in.
 */
#include "skin/data/objectrecords.h"

namespace tavrino::skin {
namespace {

// A caption button whose state toggles shows "Restore" in its second state unless the skin names it.
void CompleteRestoreHint(QString& RestoreHint, const QString& Hint, TbsStdCommand Command) {
  // A text given by the skin is kept as it is; only an empty one is filled. The values come in as
  // separate arguments because TbsDataSkinStdButton and TbsDataSkinAnimate each declare their own
  // Command and RestoreHint and share no base that holds them.
  if (!RestoreHint.isEmpty()) return;
  // Hint and command must agree, and the comparison is case-sensitive. Hint "Maximize" with
  // cmMaximize gives "Restore"; "Maximize" with cmClose, or a translated hint with cmMaximize,
  // leaves RestoreHint empty. Roll-up accepts two spellings, with and without the space.
  if ((Hint == QLatin1String("Maximize") && Command == cmMaximize) ||
      (Hint == QLatin1String("Minimize") && Command == cmMinimize) ||
      ((Hint == QLatin1String("RollUp") || Hint == QLatin1String("Roll Up")) && Command == cmRollUp))
    RestoreHint = QStringLiteral("Restore");
}

// One constant per section keeps loading and saving on the same name. These are QString objects
// built during static initialisation, so records of these sections must not be loaded or saved
// from another file's static initialisers.
const QString PopupSection = QStringLiteral("POPUPWINDOW");
const QString LayerSection = QStringLiteral("LAYERFRAME");
const QString HintSection = QStringLiteral("HINTWINDOW");
const QString ColorsSection = QStringLiteral("SKINCOLORS");

}  // namespace

// Keys common to the skin objects. The strings are the file format: if one is renamed, skins
// already written with the old key no longer fill that field. A new field needs a line here to be
// both loaded and saved.
void TbsDataSkinObject::Keys(TSkinKeys& K) {
  K.Text("hint", Hint, "");
  // The picture indexes default to -1, the same value as their initialisers in the class, so a
  // record read from a section without them matches a freshly built one.
  K.Integer("activepictureindex", ActivePictureIndex, -1);
  K.Integer("activemaskpictureindex", ActiveMaskPictureIndex, -1);
  K.Flag("skinrectinapicture", SkinRectInAPicture);
  K.Rect("skinrect", SkinRect);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Rect("inactiveskinrect", InActiveSkinRect);
  K.Flag("morphing", Morphing);
  K.MorphKind("morphkind", MorphKind);
  K.Integer("glowlayerpictureindex", GlowLayerPictureIndex, -1);
  K.Integer("glowlayermaskpictureindex", GlowLayerMaskPictureIndex, -1);
  K.Integer("glowlayeroffsetx", GlowLayerOffsetX, 0);
  K.Integer("glowlayeroffsety", GlowLayerOffsetY, 0);
  K.Integer("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

void TbsDataSkinButton::Keys(TSkinKeys& K) {
  // The parent's list runs first; without this call the hint, the skin rectangles and the glow
  // layer settings would be neither read nor written for buttons.
  TbsDataSkinObject::Keys(K);
  K.Rect("downrect", DownRect);
  K.Rect("disableskinrsect", DisableSkinRect);
  K.Integer("alphamaskpictureindex", AlphaMaskPictureIndex, -1);
  K.Integer("alphamaskactivepictureindex", AlphaMaskActivePictureIndex, -1);
  K.Integer("alphamaskinactivepictureindex", AlphaMaskInActivePictureIndex, -1);
}

void TbsDataSkinStdButton::Keys(TSkinKeys& K) {
  TbsDataSkinButton::Keys(K);
  // AfterRead weighs this value against Hint, which comes from the base list, so both have to be
  // read before the restore hint can be completed.
  K.Command("command", Command);
  K.Rect("restorerect", RestoreRect);
  K.Rect("restoreactiverect", RestoreActiveRect);
  K.Rect("restoredownrect", RestoreDownRect);
  K.Rect("restoreinactiverect", RestoreInActiveRect);
  K.Text("restorehint", RestoreHint, "");
}

// Runs on the finished fields, since Hint, Command and RestoreHint are all inputs. The result is
// stored in RestoreHint itself, so a later save writes "Restore" as if the skin had named it.
// TbsDataSkinMainMenuBarButton inherits this step.
void TbsDataSkinStdButton::AfterRead() { CompleteRestoreHint(RestoreHint, Hint, Command); }

void TbsDataSkinAnimate::Keys(TSkinKeys& K) {
  TbsDataSkinObject::Keys(K);
  // The defaults here, 1 frame and an interval of 50, differ from the initialisers in the class,
  // which are 0. They apply to a section that lacks the keys, not to a record that was never
  // loaded.
  K.Integer("countframes", CountFrames, 1);
  K.Flag("cycle", Cycle);
  K.Flag("buttonstyle", ButtonStyle);
  K.Integer("timerinterval", TimerInterval, 50);
  K.Command("command", Command);
  K.Rect("downskinrect", DownSkinRect);
  K.Rect("restorerect", RestoreRect);
  K.Rect("restoreactiverect", RestoreActiveRect);
  K.Rect("restoredownrect", RestoreDownRect);
  K.Rect("restoreinactiverect", RestoreInActiveRect);
  K.Text("restorehint", RestoreHint, "");
}

void TbsDataSkinAnimate::AfterRead() {
  // Overrides whatever the "morphing" key held: a section with morphing switched on still ends up
  // with false. It has to happen after reading, because the inherited key list fills the field.
  Morphing = false;
  CompleteRestoreHint(RestoreHint, Hint, Command);
}

// Adds the item's own keys to the inherited ones. The active check, radio and arrow rectangles may
// be left out of a section, because AfterRead fills them in; the active colours have no such step
// and default to 0, not to the normal colour.
void TbsDataSkinMenuItem::Keys(TSkinKeys& K) {
  TbsDataSkinObject::Keys(K);
  K.Integer("itemleftoffset", ItemLO, 0);
  K.Integer("itemrightoffset", ItemRO, 0);
  K.Rect("dividerrect", DividerRect);
  K.Integer("dividerleftoffset", DividerLO, 0);
  K.Integer("dividerrightoffset", DividerRO, 0);
  K.Rect("textrect", TextRct);
  K.Rect("imagerect", ImageRct);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("unenabledfontcolor", UnEnabledFontColor, 0);
  K.Flag("stretcheffect", StretchEffect);
  K.Flag("inactivestretcheffect", InActiveStretchEffect);
  K.Flag("dividerstretcheffect", DividerStretchEffect);
  K.Rect("animateskinrect", AnimateSkinRect);
  K.Integer("framecount", FrameCount, 0);
  K.Integer("animateinterval", AnimateInterval, 25);
  K.Flag("inactiveanimation", InActiveAnimation);
  K.Flag("useimagecolor", UseImageColor);
  K.Colour("imagecolor", ImageColor, 0);
  K.Colour("activeimagecolor", ActiveImageColor, 0);
  K.Flag("inactivetransparent", InActiveTransparent);
  K.Rect("checkimagerect", CheckImageRect);
  K.Rect("activecheckimagerect", ActiveCheckImageRect);
  K.Rect("radioimagerect", RadioImageRect);
  K.Rect("activeradioimagerect", ActiveRadioImageRect);
  K.Rect("arrowimagerect", ArrowImageRect);
  K.Rect("activearrowimagerect", ActiveArrowImageRect);
}

void TbsDataSkinMenuItem::AfterRead() {
  // Each active rectangle is filled independently, so a skin can supply only some of them. With
  // CheckImageRect at 10,0,23,13 and no active one, both end up as 10,0,23,13. It is a copy made
  // once: changing CheckImageRect later does not move the active rectangle, and a save writes
  // both.
  if (IsNullRect(ActiveCheckImageRect)) ActiveCheckImageRect = CheckImageRect;
  if (IsNullRect(ActiveRadioImageRect)) ActiveRadioImageRect = RadioImageRect;
  if (IsNullRect(ActiveArrowImageRect)) ActiveArrowImageRect = ArrowImageRect;
}

// Shares many keys with TbsDataSkinMenuItem but is not derived from it, so a change to a common
// key, such as the "Arial" or 14 font defaults, has to be made in both lists.
void TbsDataSkinMainMenuItem::Keys(TSkinKeys& K) {
  TbsDataSkinObject::Keys(K);
  K.Integer("itemleftoffset", ItemLO, 0);
  K.Integer("itemrightoffset", ItemRO, 0);
  K.Rect("downrect", DownRect);
  K.Rect("textrect", TextRct);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("downfontcolor", DownFontColor, 0);
  K.Colour("unenabledfontColor", UnEnabledFontColor, 0);
  K.Flag("stretcheffect", StretchEffect);
  K.Rect("animateskinrect", AnimateSkinRect);
  K.Integer("framecount", FrameCount, 0);
  K.Integer("animateinterval", AnimateInterval, 25);
  K.Flag("inactiveanimation", InActiveAnimation);
}

// The longest list among the skin objects. There is no AfterRead for captions, so active and
// inactive variants such as ActiveFrameRect or InActiveDividerRect stay empty when the section
// omits them, rather than taking the normal value.
void TbsDataSkinCaption::Keys(TSkinKeys& K) {
  TbsDataSkinObject::Keys(K);
  K.Rect("textrect", TextRct);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Alignment("alignment", Alignment);
  K.Flag("light", Light);
  K.Colour("lightcolor", LightColor, 0);
  K.Colour("activelightcolor", ActiveLightColor, 0);
  K.Flag("shadow", Shadow);
  K.Colour("shadowcolor", ShadowColor, 0);
  K.Colour("activeshadowcolor", ActiveShadowColor, 0);
  K.Rect("framerect", FrameRect);
  K.Rect("activeframerect", ActiveFrameRect);
  K.Rect("frametextrect", FrameTextRect);
  K.Integer("frameleftoffset", FrameLeftOffset, 0);
  K.Integer("framerightoffset", FrameRightOffset, 0);
  K.Flag("stretcheffect", StretchEffect);
  K.Rect("animateskinrect", AnimateSkinRect);
  K.Integer("framecount", FrameCount, 0);
  K.Integer("animateinterval", AnimateInterval, 25);
  K.Flag("inactiveanimation", InActiveAnimation);
  K.Flag("fullframe", FullFrame);
  K.Flag("vistagloweffect", VistaGlowEffect);
  K.Flag("vistaglowinactiveeffect", VistaGlowInActiveEffect);
  K.Flag("gloweffect", GlowEffect);
  K.Flag("glowinactiveeffect", GlowInActiveEffect);
  // Defaults to 3 when read, while a caption that was never loaded has a GlowSize of 0.
  K.Integer("glowsize", GlowSize, 3);
  K.Colour("glowcolor", GlowColor, 0);
  K.Colour("glowactivecolor", GlowActiveColor, 0);
  K.Integer("glowoffset", GlowOffset, 0);
  K.Flag("reflectioneffect", ReflectionEffect);
  K.Colour("reflactioncolor", ReflectionColor, 0);
  K.Colour("reflactionactivecolor", ReflectionActiveColor, 0);
  K.Integer("reflectionoffset", ReflectionOffset, 0);
  K.Rect("dividerrect", DividerRect);
  K.Rect("inactivedividerrect", InActiveDividerRect);
  K.Flag("dividertransparent", DividerTransparent);
  K.Colour("dividertransparentcolor", DividerTransparentColor, 0);
}

// Deliberately leaves out the parent's Keys. The inherited hint, picture indexes and glow fields
// keep their initial values after a load, and a value set on them in code is lost on saving.
void TbsDataUserObject::Keys(TSkinKeys& K) { K.Rect("skinrect", SkinRect); }

void TbsDataSkinPopupWindow::LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, PopupSection); }
// The true argument has the section erased before writing, so keys that are not in the list below
// do not survive a save.
void TbsDataSkinPopupWindow::SaveToFile(IniFile& IniFile) { WriteSection(IniFile, PopupSection, true); }

void TbsDataSkinPopupWindow::Keys(TSkinKeys& K) {
  K.Integer("windowpictureindex", WindowPictureIndex, -1);
  K.Integer("maskpictureindex", MaskPictureIndex, -1);
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  K.Rect("itemsrect", ItemsRect);
  // These two fields are plain int and go through Integer, unlike the TColor fields, which go
  // through Colour. The field type and the call have to be changed together.
  K.Integer("scrollmarkercolor", ScrollMarkerColor, 0);
  K.Integer("scrollmarkeractivecolor", ScrollMarkerActiveColor, 0);
  K.Flag("leftstretch", LeftStretch);
  K.Flag("rightstretch", RightStretch);
  K.Flag("topstretch", TopStretch);
  K.Flag("bottomstretch", BottomStretch);
  K.Flag("stretcheffect", StretchEffect);
  K.StretchType("stretchtype", StretchType);
}

void TbsDataSkinLayerFrame::LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, LayerSection); }
void TbsDataSkinLayerFrame::SaveToFile(IniFile& IniFile) { WriteSection(IniFile, LayerSection, true); }

// The active and inactive pictures, masks and alpha values are separate keys with their own
// defaults. Nothing copies the active value to the inactive one when the latter is missing.
void TbsDataSkinLayerFrame::Keys(TSkinKeys& K) {
  K.Integer("pictureindex", PictureIndex, -1);
  K.Integer("maskpictureindex", MaskPictureIndex, -1);
  K.Integer("inactivepictureindex", InActivePictureIndex, -1);
  K.Integer("inactivemaskpictureindex", InActiveMaskPictureIndex, -1);
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  // The key is "clientrect" although the field is ClRect; the hint window uses the same pairing.
  K.Rect("clientrect", ClRect);
  K.Integer("alphablendvalue", AlphaBlendValue, 255);
  K.Integer("inactivealphablendvalue", InActiveAlphaBlendValue, 255);
  K.Rect("borderrect", BorderRect);
  K.Flag("hittestenable", HitTestEnable);
  K.Flag("fullborder", FullBorder);
  K.Integer("hittestsize", HitTestSize, 0);
  K.Rect("captionrect", CaptionRect);
  K.Point("hittestlefttoppoint", HitTestLTPoint);
  K.Point("hittestrighttoppoint", HitTestRTPoint);
  K.Point("hittestleftbottompoint", HitTestLBPoint);
  K.Point("hittestrightbottompoint", HitTestRBPoint);
  K.Rect("buttonsrect", ButtonsRect);
  K.Rect("sysmenubuttonrect", SysMenuButtonRect);
  K.Flag("fullstretch", FullStretch);
  K.Integer("rollupformheight", RollUpFormHeight, 0);
  K.Integer("buttonstopoffset", ButtonsTopOffset, 0);
  K.Integer("sysbuttontopoffset", SysButtonTopOffset, 0);
  K.Integer("blurmaskpictureindex", BlurMaskPictureIndex, -1);
  K.Rect("intersectblurmaskrect", IntersectBlurMaskRect);
  K.Rect("excludeblurmaskrect", ExcludeBlurMaskRect);
  K.Integer("leftoffset", LeftOffset, 0);
  K.Integer("topoffset", TopOffset, 0);
  K.Integer("widthoffset", WidthOffset, 0);
  K.Integer("heightoffset", HeightOffset, 0);
}

void TbsDataSkinHintWindow::LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, HintSection); }
void TbsDataSkinHintWindow::SaveToFile(IniFile& IniFile) { WriteSection(IniFile, HintSection, true); }

// Repeats the corner, stretch and picture keys of the popup window instead of inheriting them,
// since both derive directly from TbsKeyedRecord. A key added to one is not picked up by the
// other.
void TbsDataSkinHintWindow::Keys(TSkinKeys& K) {
  K.Integer("windowpictureindex", WindowPictureIndex, -1);
  K.Integer("maskpictureindex", MaskPictureIndex, -1);
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  K.Rect("clientrect", ClRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Flag("leftstretch", LeftStretch);
  K.Flag("rightstretch", RightStretch);
  K.Flag("topstretch", TopStretch);
  K.Flag("bottomstretch", BottomStretch);
  K.Flag("stretcheffect", StretchEffect);
  K.StretchType("stretchtype", StretchType);
}

// Assigns the same system colours that Keys passes as defaults. Keep the two lists in step, or a
// reset and a load from a section without these keys would give different colours.
void TbsSkinColors::SetColorsToDefault() {
  cBtnFace = clBtnFace;
  cBtnText = clBtnText;
  cWindow = clWindow;
  cWindowText = clWindowText;
  cHighLight = clHighlight;
  cHighLightText = clHighlightText;
  cBtnHighLight = clBtnHighlight;
  cBtnShadow = clBtnShadow;
}

void TbsSkinColors::LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, ColorsSection); }
// Passing false keeps whatever else the section holds; the listed colour keys are overwritten and
// other entries stay.
void TbsSkinColors::SaveToFile(IniFile& IniFile) { WriteSection(IniFile, ColorsSection, false); }

void TbsSkinColors::Keys(TSkinKeys& K) {
  // Each default is the matching system colour, so a skin may name just a few. A section with only
  // "cbtnface" changes cBtnFace and leaves the other fields at clBtnText, clWindow and so on, not
  // at 0.
  K.Colour("cbtnface", cBtnFace, clBtnFace);
  K.Colour("cbtntext", cBtnText, clBtnText);
  K.Colour("cwindow", cWindow, clWindow);
  K.Colour("cwindowtext", cWindowText, clWindowText);
  K.Colour("chighlight", cHighLight, clHighlight);
  K.Colour("chighlighttext", cHighLightText, clHighlightText);
  K.Colour("cbtnhighlight", cBtnHighLight, clBtnHighlight);
  K.Colour("cbtnshadow", cBtnShadow, clBtnShadow);
}

}  // namespace tavrino::skin
