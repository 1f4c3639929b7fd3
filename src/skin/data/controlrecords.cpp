/*
 * Maps the fields of the control skin records to the key names they are kept under in an ini
 * section. One key list per class serves loading as well as saving, so a field that is missing
 * from its list is neither read nor written. Each override first runs the list of its direct base,
 * which visits a record from the root class down to its own fields. The key strings are the file
 * format: renaming one cuts the field off from skins saved under the old name. Number, colour and
 * text entries also pass a fallback, which in several classes differs from the field's initial
 * value in the header.
 */
#include "skin/data/controlrecords.h"

namespace tavrino::skin {

// The end of each chain of base calls. IDName is not listed because it names the section itself
// and has to be known before a key can be looked up. The fallback of -1 can't be a list position,
// so a section without the key stays distinct from one that picks picture 0.
void TbsDataSkinControl::Keys(TSkinKeys& K) {
  K.Integer("pictureindex", PictureIndex, -1);
  K.Integer("maskpictureindex", MaskPictureIndex, -1);
  K.Rect("skinrect", SkinRect);
}

// The keys spell the corners out while the fields shorten them: lefttoppoint fills LTPoint,
// righttoppoint RTPoint, leftbottompoint LBPoint and rightbottompoint RBPoint. The four fields
// have the same type, so swapping two of them here would compile and quietly exchange the corners
// in memory.
void TbsDataSkinCustomControl::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  K.Rect("clientrect", ClRect);
  // The side flags, the overall flag and the type are independent entries. Nothing here ties them
  // together, so a record can carry a stretch type other than bsstFull while StretchEffect is
  // false, and both values are kept on saving.
  K.Flag("leftstretch", LeftStretch);
  K.Flag("topstretch", TopStretch);
  K.Flag("rightstretch", RightStretch);
  K.Flag("bottomstretch", BottomStretch);
  K.Flag("stretcheffect", StretchEffect);
  K.StretchType("stretchtype", StretchType);
}

// The base has to be named in the call: Keys is virtual, so an unqualified call would come back to
// this method without end. Leaving the call out would drop the picture indexes, SkinRect and the
// frame keys from panels, both on load and on save.
void TbsDataSkinPanelControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Rect("captionrect", CaptionRect);
  K.Alignment("alignment", Alignment);
  K.Text("fontname", FontName, "Arial");
  // The fallback is 14 although the field starts at 12. A panel that was never read therefore has
  // 12, one read from a section without fontheight has 14, and one whose section says
  // fontheight=11 has 11.
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Rect("checkimagerect", CheckImageRect);
  K.Rect("uncheckimagerect", UnCheckImageRect);
  K.Rect("markframerect", MarkFrameRect);
  K.Rect("framerect", FrameRect);
  K.Rect("frametextrect", FrameTextRect);
  K.Integer("frameleftoffset", FrameLeftOffset, 0);
  K.Integer("framerightoffset", FrameRightOffset, 0);
  K.Rect("gripperrect", GripperRect);
  // Flag and colour are separate entries, so the colour is carried even while the flag is false.
  // The same holds for the button pair at the end of this list.
  K.Flag("grippertransparent", GripperTransparent);
  K.Colour("grippertransparentcolor", GripperTransparentColor, 0);
  K.Rect("buttonrect", ButtonRect);
  K.Rect("buttonactiverect", ButtonActiveRect);
  K.Rect("buttondownrect", ButtonDownRect);
  K.Flag("buttontransparent", ButtonTransparent);
  K.Colour("buttontransparentcolor", ButtonTransparentColor, 0);
}

// Button rectangles come in threes: plain, active and down. The h and v families repeat the same
// shape for rolling and for restoring, so a further state has to be added to four groups, plus the
// close button, to keep them alike.
void TbsDataSkinExPanelControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("rollhskinrect", RollHSkinRect);
  K.Rect("rollvskinrect", RollVSkinRect);
  K.Integer("rollleftoffset", RollLeftOffset, 0);
  K.Integer("rollrightoffset", RollRightOffset, 0);
  K.Integer("rolltopoffset", RollTopOffset, 0);
  K.Integer("rollbottomoffset", RollBottomOffset, 0);
  K.Rect("rollvcaptionrect", RollVCaptionRect);
  K.Rect("rollhcaptionrect", RollHCaptionRect);
  K.Rect("closebuttonrect", CloseButtonRect);
  K.Rect("closebuttonactiverect", CloseButtonActiveRect);
  K.Rect("closebuttondownrect", CloseButtonDownRect);
  K.Rect("hrollbuttonrect", HRollButtonRect);
  K.Rect("hrollbuttonactiverect", HRollButtonActiveRect);
  K.Rect("hrollbuttondownrect", HRollButtonDownRect);
  K.Rect("hrestorebuttonrect", HRestoreButtonRect);
  K.Rect("hrestorebuttonactiverect", HRestoreButtonActiveRect);
  K.Rect("hrestorebuttondownrect", HRestoreButtonDownRect);
  K.Rect("vrollbuttonrect", VRollButtonRect);
  K.Rect("vrollbuttonactiverect", VRollButtonActiveRect);
  K.Rect("vrollbuttondownrect", VRollButtonDownRect);
  K.Rect("vrestorebuttonrect", VRestoreButtonRect);
  K.Rect("vrestorebuttonactiverect", VRestoreButtonActiveRect);
  K.Rect("vrestorebuttondownrect", VRestoreButtonDownRect);
  K.Rect("captionrect", CaptionRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  // The prefix is plural here, while the panel list uses buttontransparent. A section can't be
  // moved from one class to the other without renaming these two keys.
  K.Flag("buttonstransparent", ButtonsTransparent);
  K.Colour("buttonstransparentcolor", ButtonsTransparentColor, 0);
}

// This list also feeds TbsDataSkinMenuButtonControl, so a key added or renamed here changes the
// sections of both classes.
void TbsDataSkinButtonControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("downfontcolor", DownFontColor, 0);
  K.Colour("disabledfontcolor", DisabledFontColor, 0);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Rect("downskinrect", DownSkinRect);
  K.Rect("focusedskinrect", FocusedSkinRect);
  K.Rect("disabledskinrect", DisabledSkinRect);
  K.Flag("morphing", Morphing);
  K.MorphKind("morphkind", MorphKind);
  K.Rect("animateskinrect", AnimateSkinRect);
  K.Integer("framecount", FrameCount, 0);
  // A section that gives a framecount but no animateinterval gets 25. A button record that was
  // never read keeps the 0 of its initialiser instead.
  K.Integer("animateinterval", AnimateInterval, 25);
  K.Flag("showfocus", ShowFocus);
  K.Rect("menumarkerflatrect", MenuMarkerFlatRect);
  K.Rect("menumarkerrect", MenuMarkerRect);
  K.Rect("menumarkeractiverect", MenuMarkerActiveRect);
  K.Rect("menumarkerdownrect", MenuMarkerDownRect);
  K.Colour("menumarkertransparentcolor", MenuMarkerTransparentColor, 0);
  // The glow layer has a picture and mask index of its own, apart from pictureindex and
  // maskpictureindex in the root list. The fallbacks of this group (-1, 0 and 255) equal the
  // initial values of the fields, so reading a section without glow keys leaves the same state as
  // a fresh record. Change both places together to keep that true.
  K.Integer("glowlayerpictureindex", GlowLayerPictureIndex, -1);
  K.Integer("glowlayermaskpictureindex", GlowLayerMaskPictureIndex, -1);
  K.Integer("glowlayeroffsetleft", GlowLayerOffsetLeft, 0);
  K.Integer("glowlayeroffsetright", GlowLayerOffsetRight, 0);
  K.Integer("glowlayeroffsettop", GlowLayerOffsetTop, 0);
  K.Integer("glowlayeroffsetbottom", GlowLayerOffsetBottom, 0);
  K.Integer("glowlayershowoffsetx", GlowLayerShowOffsetX, 0);
  K.Integer("glowlayershowoffsety", GlowLayerShowOffsetY, 0);
  K.Integer("glowlayeralphablendvalue", GlowLayerAlphaBlendValue, 255);
}

// Three lists run before this one key: the root list, the frame list and the button list. With 3,
// 11 and 31 entries there, a menu button has 46 keys in its section.
void TbsDataSkinMenuButtonControl::Keys(TSkinKeys& K) {
  TbsDataSkinButtonControl::Keys(K);
  K.Rect("trackbuttonrect", TrackButtonRect);
}

// The off state is spelled "unenabled" here, while the button list says disabledfontcolor. The
// difference is part of the file format, so the two spellings can't be unified without losing
// values from existing sections.
void TbsDataSkinCheckRadioControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("framefontcolor", FrameFontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("unenabledfontcolor", UnEnabledFontColor, 0);
  K.Rect("activeskinrect", ActiveSkinRect);
  // The two area keys stand beside the image rectangles and are not tied to a state: there is one
  // checkimagearea and one textarea, against eight image rectangles for the checked, unchecked and
  // grayed states.
  K.Rect("checkimagearea", CheckImageArea);
  K.Rect("textarea", TextArea);
  K.Rect("checkimagerect", CheckImageRect);
  K.Rect("uncheckimagerect", UnCheckImageRect);
  K.Rect("activecheckimagerect", ActiveCheckImageRect);
  K.Rect("activeuncheckimagerect", ActiveUnCheckImageRect);
  K.Rect("unenabledcheckimagerect", UnEnabledCheckImageRect);
  K.Rect("unenableduncheckimagerect", UnEnabledUnCheckImageRect);
  K.Rect("grayedcheckimagerect", GrayedCheckImageRect);
  K.Rect("activegrayedcheckimagerect", ActiveGrayedCheckImageRect);
  K.Flag("morphing", Morphing);
  K.MorphKind("morphkind", MorphKind);
}

// The text "vertical" flag and the offsets below are stored as they come; this list does not check
// that beginoffset and endoffset fit inside progressarea.
void TbsDataSkinGaugeControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("progressarea", ProgressArea);
  K.Rect("progressrect", ProgressRect);
  K.Integer("beginoffset", BeginOffset, 0);
  K.Integer("endoffset", EndOffset, 0);
  K.Flag("vertical", Vertical);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Flag("progresstransparent", ProgressTransparent);
  K.Colour("progresstransparentcolor", ProgressTransparentColor, 0);
  K.Flag("progressstretch", ProgressStretch);
  // There are two independent animations, one under the plain prefix and one under "progress",
  // each with its own rectangle, frame count and interval. The begin and end offsets exist just
  // for the plain prefix. Both intervals fall back to 0, unlike the button's animateinterval, so a
  // section that wants a running time has to state it.
  K.Rect("animationskinrect", AnimationSkinRect);
  K.Integer("animationcountframes", AnimationCountFrames, 0);
  K.Integer("animationtimerinterval", AnimationTimerInterval, 0);
  K.Rect("progressanimationskinrect", ProgressAnimationSkinRect);
  K.Integer("progressanimationcountframes", ProgressAnimationCountFrames, 0);
  K.Integer("progressanimationtimerinterval", ProgressAnimationTimerInterval, 0);
  K.Integer("animationbeginoffset", AnimationBeginOffset, 0);
  K.Integer("animationendoffset", AnimationEndOffset, 0);
}

// These gripper keys are spelled as in the panel list, but the classes are siblings and declare
// the fields separately. A change to one list does not reach the other.
void TbsDataSkinSplitterControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("gripperrect", GripperRect);
  K.Flag("grippertransparent", GripperTransparent);
  K.Colour("grippertransparentcolor", GripperTransparentColor, 0);
}

// The state word comes first here, as in activebuttonrect, while the panel list has it in the
// middle, as in buttonactiverect. Copying entries between the two needs care, because a misspelled
// key still compiles.
void TbsDataSkinTrackBarControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Rect("trackarea", TrackArea);
  K.Rect("buttonrect", ButtonRect);
  K.Rect("activebuttonrect", ActiveButtonRect);
  K.Flag("vertical", Vertical);
  K.Flag("buttontransparent", ButtonTransparent);
  K.Colour("buttontransparentcolor", ButtonTransparentColor, 0);
}

void TbsDataSkinLabelControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
}

// Starts from the root list rather than the frame list, so a stdlabel section has no corner
// points, client rectangle or stretch keys. That is the main difference from
// TbsDataSkinLabelControl, which has them.
void TbsDataSkinStdLabelControl::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  // The fallback repeats the initial value of the field, so a record has the same active colour
  // whether it is fresh or read from a section without the key. Both places must change together.
  K.Colour("activefontcolor", ActiveFontColor, 0xFF0000);
}

// The first word is the state and the next the button: downupbuttonrect is the up button while
// pressed, and downdownbuttonrect the down button while pressed. The frame keys still take part
// through the base list, but ClearFrame overrides what they bring.
void TbsDataSkinUpDownControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("upbuttonrect", UpButtonRect);
  K.Rect("activeupbuttonrect", ActiveUpButtonRect);
  K.Rect("downupbuttonrect", DownUpButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("activedownbuttonrect", ActiveDownButtonRect);
  K.Rect("downdownbuttonrect", DownDownButtonRect);
}

// Runs after reading and before writing, because the base list still handles the frame keys. A
// section with a client rectangle of 5,5,50,50 thus leaves ClRect zero in memory, and the next
// save writes zeros in its place. The stretch flags and StretchType are not touched and survive a
// round trip.
void TbsDataSkinUpDownControl::ClearFrame() {
  // The chain assigns from the right, so one default-constructed point reaches all four corners.
  LTPoint = RTPoint = LBPoint = RBPoint = TPoint();
  ClRect = TRect();
}

// The six up and down button keys match those of TbsDataSkinUpDownControl, but here the frame
// points and client rectangle keep what the section says.
void TbsDataSkinScrollBarControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("trackarea", TrackArea);
  K.Rect("upbuttonrect", UpButtonRect);
  K.Rect("activeupbuttonrect", ActiveUpButtonRect);
  K.Rect("downupbuttonrect", DownUpButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("activedownbuttonrect", ActiveDownButtonRect);
  K.Rect("downdownbuttonrect", DownDownButtonRect);
  K.Rect("thumbrect", ThumbRect);
  K.Rect("activethumbrect", ActiveThumbRect);
  K.Rect("downthumbrect", DownThumbRect);
  K.Integer("thumboffset1", ThumbOffset1, 0);
  K.Integer("thumboffset2", ThumbOffset2, 0);
  K.Flag("thumbtransparent", ThumbTransparent);
  // The fallback is 0 while the field starts at 0xFF00FF, and the glyph colour below behaves the
  // same way. A section that sets the flag without the colour therefore ends up with 0 and not
  // with the initial value.
  K.Colour("thumbtransparentcolor", ThumbTransparentColor, 0);
  K.Flag("thumbstretcheffect", ThumbStretchEffect);
  K.Integer("thumbminsize", ThumbMinSize, 0);
  K.Integer("thumbminpagesize", ThumbMinPageSize, 0);
  K.Rect("glyphrect", GlyphRect);
  K.Rect("activeglyphrect", ActiveGlyphRect);
  K.Rect("downglyphrect", DownGlyphRect);
  K.Flag("glyphtransparent", GlyphTransparent);
  K.Colour("glyphtransparentcolor", GlyphTransparentColor, 0);
}

// The background index is separate from the inherited pictureindex, so a section may give either
// one without the other.
void TbsDataSkinScrollBoxControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
}

void TbsDataSkinBevel::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Colour("lightcolor", LightColor, 0);
  K.Colour("darkcolor", DarkColor, 0);
}

// Rulers and thumbs for both orientations sit in one record. There is no vertical flag as in the
// gauge and track bar lists, so the choice between the h and v rectangles is not stored here.
void TbsDataSkinSlider::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Colour("bgcolor", BGColor, 0);
  K.Rect("hrulerrect", HRulerRect);
  K.Rect("hthumbrect", HThumbRect);
  K.Rect("vrulerrect", VRulerRect);
  K.Rect("vthumbrect", VThumbRect);
  K.Integer("edgesize", EdgeSize, 0);
  K.Colour("pointscolor", PointsColor, 0);
}

// Two spellings of the off state meet in this list: disabledfontcolor for the text and
// unenabledbuttonrect for the button. Both have to stay as they are for existing sections to be
// read in full. The memo list builds on this one.
void TbsDataSkinEditControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("disabledfontcolor", DisabledFontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Rect("buttonrect", ButtonRect);
  K.Rect("activebuttonrect", ActiveButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("unenabledbuttonrect", UnEnabledButtonRect);
}

// Runs the edit list first, so a memo section also carries the edit button rectangles and fonts,
// whether or not a given skin fills them.
void TbsDataSkinMemoControl::Keys(TSkinKeys& K) {
  TbsDataSkinEditControl::Keys(K);
  K.Colour("bgcolor", BGColor, 0);
  K.Colour("activebgcolor", ActiveBGColor, 0);
}

// Builds on the frame list and repeats the font and active-skin keys of the edit list. Since it
// does not call that list, a key added for edits has to be added here as well if spin edits need
// it.
void TbsDataSkinSpinEditControl::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("disabledfontcolor", DisabledFontColor, 0);
  K.Rect("upbuttonrect", UpButtonRect);
  K.Rect("activeupbuttonrect", ActiveUpButtonRect);
  K.Rect("downupbuttonrect", DownUpButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("activedownbuttonrect", ActiveDownButtonRect);
  K.Rect("downdownbuttonrect", DownDownButtonRect);
}

void TbsDataSkinListBox::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  // The key is itemrect although the field is SItemRect; the combo box list has the same pairing.
  K.Rect("itemrect", SItemRect);
  K.Rect("activeitemrect", ActiveItemRect);
  K.Rect("focusitemrect", FocusItemRect);
  K.Integer("itemleftoffset", ItemLeftOffset, 0);
  K.Integer("itemrightoffset", ItemRightOffset, 0);
  K.Rect("itemtextrect", ItemTextRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("focusfontcolor", FocusFontColor, 0);
  K.Rect("captionrect", CaptionRect);
  // The caption has a full font set of its own. It does not fall back to the item font: a section
  // with fontname=Tahoma and no captionfontname gives an Arial caption.
  K.Text("captionfontname", CaptionFontName, "Arial");
  K.Integer("captionfontheight", CaptionFontHeight, 14);
  K.FontStyle("captionfontstyle", CaptionFontStyle);
  K.Colour("captionfontcolor", CaptionFontColor, 0);
  K.Rect("upbuttonrect", UpButtonRect);
  K.Rect("activeupbuttonrect", ActiveUpButtonRect);
  K.Rect("downupbuttonrect", DownUpButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("activedownbuttonrect", ActiveDownButtonRect);
  K.Rect("downdownbuttonrect", DownDownButtonRect);
  K.Rect("checkbuttonrect", CheckButtonRect);
  K.Rect("activecheckbuttonrect", ActiveCheckButtonRect);
  K.Rect("downcheckbuttonrect", DownCheckButtonRect);
  // These entries hold names, not rectangles. The fallbacks are real words, while the fields start
  // out empty, so a list box has usable default names just after it has been read. Nothing here
  // checks that something by that name exists.
  K.Text("vscrollbarname", VScrollBarName, "vscrollbar");
  K.Text("hscrollbarname", HScrollBarName, "hscrollbar");
  // The key has a double h that the field name lacks, and the fallback is spelled like the key.
  // Sections are matched by this exact spelling.
  K.Text("bothhscrollbarname", BothScrollBarName, "bothhscrollbar");
  K.Flag("showfocus", ShowFocus);
  K.Rect("disabledbuttonsrect", DisabledButtonsRect);
  K.Rect("buttonsarea", ButtonsArea);
}

void TbsDataSkinCheckListBox::Keys(TSkinKeys& K) {
  TbsDataSkinListBox::Keys(K);
  K.Rect("itemcheckrect", ItemCheckRect);
  K.Rect("uncheckimagerect", UnCheckImageRect);
  K.Rect("checkimagerect", CheckImageRect);
}

// The item keys are the same as in the list box list, but they are repeated rather than inherited.
// A change to the item keys of one class has to be made in the other by hand.
void TbsDataSkinComboBox::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("activeskinrect", ActiveSkinRect);
  K.Rect("itemrect", SItemRect);
  K.Rect("activeitemrect", ActiveItemRect);
  K.Rect("focusitemrect", FocusItemRect);
  K.Integer("itemleftoffset", ItemLeftOffset, 0);
  K.Integer("itemrightoffset", ItemRightOffset, 0);
  K.Rect("itemtextrect", ItemTextRect);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("focusfontcolor", FocusFontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Rect("buttonrect", ButtonRect);
  K.Rect("activebuttonrect", ActiveButtonRect);
  K.Rect("downbuttonrect", DownButtonRect);
  K.Rect("unenabledbuttonrect", UnEnabledButtonRect);
  // Just the name is stored. The record does not look it up or check it, so whoever uses
  // ListBoxName has to handle a name that leads nowhere.
  K.Text("listboxname", ListBoxName, "");
  K.Flag("itemstretcheffect", ItemStretchEffect);
  K.Flag("focusitemstretcheffect", FocusItemStretchEffect);
  K.Flag("showfocus", ShowFocus);
}

// The tree view, list view and rich-edit classes add no list of their own, so an edit here changes
// the sections of three kinds at once.
void TbsDataSkinViewControl::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("bgcolor", BGColor, 0);
}

// Runs the root list and then repeats the frame keys itself, since the class does not derive from
// TbsDataSkinCustomControl. The spelling is the same as there, but a key added to the frame list
// will not reach tab sections.
void TbsDataSkinTabControl::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Rect("tabrect", TabRect);
  K.Rect("activetabrect", ActiveTabRect);
  K.Rect("focustabrect", FocusTabRect);
  K.Rect("mouseintabrect", MouseInTabRect);
  K.Rect("clientrect", ClRect);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  K.Integer("tableftoffset", TabLeftOffset, 0);
  K.Integer("tabrightoffset", TabRightOffset, 0);
  K.Rect("tabsbgrect", TabsBGRect);
  K.Flag("tabstretcheffect", TabStretchEffect);
  K.Flag("leftstretch", LeftStretch);
  K.Flag("topstretch", TopStretch);
  K.Flag("rightstretch", RightStretch);
  K.Flag("bottomstretch", BottomStretch);
  K.Flag("stretcheffect", StretchEffect);
  K.StretchType("stretchtype", StretchType);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("focusfontcolor", FocusFontColor, 0);
  K.Colour("mouseinfontcolor", MouseInFontColor, 0);
  // This is a text entry that shares its word with the updown kind; the record holds the text and
  // no up-down rectangles.
  K.Text("updown", UpDown, "");
  K.Flag("showfocus", ShowFocus);
  K.Integer("focusoffsetx", FocusOffsetX, 0);
  K.Integer("focusoffsety", FocusOffsetY, 0);
  K.Rect("closebuttonrect", CloseButtonRect);
  K.Rect("closebuttonactiverect", CloseButtonActiveRect);
  K.Rect("closebuttondownrect", CloseButtonDownRect);
  K.Flag("buttontransparent", ButtonTransparent);
  K.Colour("buttontransparentcolor", ButtonTransparentColor, 0);
  K.Rect("dividerrect", DividerRect);
  K.Flag("dividertransparent", DividerTransparent);
  K.Colour("dividertransparentcolor", DividerTransparentColor, 0);
  // Three buttons with plain, active and down rectangles each. They share one transparency flag
  // and colour, separate from the buttontransparent pair above, so changing one pair leaves the
  // other as it was.
  K.Rect("mdicloserect", MDICloseRect);
  K.Rect("mdicloseactiverect", MDICloseActiveRect);
  K.Rect("mdiclosedownrect", MDICloseDownRect);
  K.Rect("mdirestorerect", MDIRestoreRect);
  K.Rect("mdirestoreactiverect", MDIRestoreActiveRect);
  K.Rect("mdirestoredownrect", MDIRestoreDownRect);
  K.Rect("mdiminrect", MDIMinRect);
  K.Rect("mdiminactiverect", MDIMinActiveRect);
  K.Rect("mdimindownrect", MDIMinDownRect);
  K.Flag("mdibuttonstransparent", MDIButtonsTransparent);
  K.Colour("mdibuttonstransparentcolor", MDIButtonsTransparentColor, 0);
}

// Fixed cells and ordinary cells have separate offsets, text rectangles and stretch flags. Values
// are not inherited between them: leaving out fixedcellleftoffset gives 0, even if cellleftoffset
// is 6.
void TbsDataSkinGridControl::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Rect("fixedcellrect", FixedCellRect);
  K.Rect("selectcellrect", SelectCellRect);
  K.Rect("focuscellrect", FocusCellRect);
  K.Integer("fixedcellleftoffset", FixedCellLeftOffset, 0);
  K.Integer("fixedcellrightoffset", FixedCellRightOffset, 0);
  K.Rect("fixedcelltextrect", FixedCellTextRect);
  K.Integer("cellleftoffset", CellLeftOffset, 0);
  K.Integer("cellrightoffset", CellRightOffset, 0);
  K.Rect("celltextrect", CellTextRect);
  K.Colour("linescolor", LinesColor, 0);
  K.Colour("bgcolor", BGColor, 0);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("selectfontcolor", SelectFontColor, 0);
  K.Colour("focusfontcolor", FocusFontColor, 0);
  // A second font set for the fixed cells, with the same fallbacks as the first. There is a single
  // fixed colour, whereas the ordinary cells also have select and focus colours.
  K.Text("fixedfontname", FixedFontName, "Arial");
  K.Integer("fixedfontheight", FixedFontHeight, 14);
  K.FontStyle("fixedfontstyle", FixedFontStyle);
  K.Colour("fixedfontcolor", FixedFontColor, 0);
  K.Flag("cellstretcheffect", CellStretchEffect);
  K.Flag("fixedcellstretcheffect", FixedCellStretchEffect);
  K.Flag("showfocus", ShowFocus);
}

void TbsDataSkinMainMenuBar::Keys(TSkinKeys& K) {
  TbsDataSkinControl::Keys(K);
  K.Rect("itemsrect", ItemsRect);
  // These five entries hold text where other records hold button rectangles. The record passes the
  // names on without resolving them.
  K.Text("menubaritem", MenuBarItem, "");
  K.Text("closebutton", CloseButton, "");
  K.Text("minbutton", MinButton, "");
  K.Text("maxbutton", MaxButton, "");
  K.Text("sysmenubutton", SysMenuButton, "");
  // The two mark colours go through Integer and not Colour, in line with their int fields.
  // Switching the call would also mean changing the field type, and could change how the value is
  // written.
  K.Integer("trackmarkcolor", TrackMarkColor, 0);
  K.Integer("trackmarkactivecolor", TrackMarkActiveColor, 0);
  K.Flag("stretcheffect", StretchEffect);
  K.Flag("itemtransparent", ItemTransparent);
}

void TbsDataSkinControlBar::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Rect("itemrect", ItemRect);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Rect("hgriprect", HGripRect);
  K.Rect("vgriprect", VGripRect);
  K.Integer("gripoffset1", GripOffset1, 0);
  K.Integer("gripoffset2", GripOffset2, 0);
  // The fallback of 3 applies to a section that leaves the key out; a record that was never read
  // has 0. To get no offset from a file, the section must say itemoffset1=0 outright.
  K.Integer("itemoffset1", ItemOffset1, 3);
  K.Integer("itemoffset2", ItemOffset2, 3);
  K.Flag("itemstretcheffect", ItemStretchEffect);
  K.Flag("itemtransparent", ItemTransparent);
  K.Colour("itemtransparentcolor", ItemTransparentColor, 0);
  K.Flag("griptransparent", GripTransparent);
  K.Colour("griptransparentcolor", GripTransparentColor, 0);
}

// Items and page items have separate rectangles and offsets, with fallbacks of 3 and 10. The
// fields themselves start at 0, so the spacing of an unread record differs from that of one read
// from an empty section.
void TbsDataSkinAppMenu::Keys(TSkinKeys& K) {
  TbsDataSkinCustomControl::Keys(K);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Flag("bgstretcheffect", BGStretchEffect);
  K.Rect("itemrect", ItemRect);
  K.Rect("pageitemrect", PageItemRect);
  K.Rect("pageitemactiverect", PageItemActiveRect);
  K.Integer("itemoffset1", ItemOffset1, 3);
  K.Integer("itemoffset2", ItemOffset2, 3);
  K.Integer("pageitemoffset1", PageItemOffset1, 10);
  K.Integer("pageitemoffset2", PageItemOffset2, 10);
  K.Integer("pageoffset", PageOffset, 0);
  // Name and style are shared by the item text and the page text; height and colours are separate,
  // with fallbacks of 14 and 16 for the heights. A disabled colour exists for the items alone.
  K.Text("fontname", FontName, "Arial");
  K.Integer("fontheight", FontHeight, 14);
  K.Integer("fontpageheight", FontPageHeight, 16);
  K.FontStyle("fontstyle", FontStyle);
  K.Colour("fontcolor", FontColor, 0);
  K.Colour("disabledfontcolor", DisabledFontColor, 0);
  K.Colour("activefontcolor", ActiveFontColor, 0);
  K.Colour("fontpagecolor", FontPageColor, 0);
  K.Colour("activefontpagecolor", ActiveFontPageColor, 0);
  K.Rect("gripperrect", GripperRect);
  K.Colour("grippertransparentcolor", GripperTransparentColor, 0);
}

}  // namespace tavrino::skin
