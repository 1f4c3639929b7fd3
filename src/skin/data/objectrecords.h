/*
 * Declares the records that hold a skin's non-control parts, its window frames and its colours, as
 * plain public fields with a shared way to load and save them. Skin objects take their section
 * name from the constructor, while the popup, layer, hint and colour records each use a fixed
 * section. A subclass plugs into the shared reading and writing by overriding Keys, and AfterRead
 * where some fields depend on others. Field initialisers describe a record that has not been
 * loaded; the defaults passed in Keys apply on reading and are not always the same, so code that
 * builds a record by hand must set what it needs.
 */
#pragma once
#include <QString>

#include "skin/data/skinkeys.h"

namespace tavrino::skin {

// A part of a skinned form or menu that is not a control: caption texts and buttons, animated
// objects, menu items, user rectangles. Its section is named by IDName.
class TbsDataSkinObject : public TbsKeyedRecord {
 public:
  // Takes the name by value and moves it into IDName. It is needed before any load or save,
  // because it is the section name.
  explicit TbsDataSkinObject(QString AIDName) : IDName(std::move(AIDName)) {}

  // Not virtual, and it need not be: the section is read through the virtual Keys, so a subclass
  // is loaded in full even through a TbsDataSkinObject pointer.
  void LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, IDName); }
  // Erases the section named by IDName first, so keys a class does not list are dropped.
  void SaveToFile(IniFile& IniFile) { WriteSection(IniFile, IDName, true); }
  // The word that follows the name in a SKINOBJECTS entry; empty for a class without one.
  virtual const char* KindWord() const { return ""; }
  void Keys(TSkinKeys& K) override;

  // Not among the keys, so a load never changes it. If it is changed between saves, the next one
  // writes a new section and leaves the one under the old name in place.
  QString IDName;
  QString Hint;
  bool SkinRectInAPicture = false;
  TRect SkinRect, ActiveSkinRect;
  int ActivePictureIndex = -1, ActiveMaskPictureIndex = -1;
  TRect InActiveSkinRect;
  bool Morphing = false;
  TbsMorphKind MorphKind = mkDefault;
  int GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int GlowLayerOffsetX = 0, GlowLayerOffsetY = 0;
  int GlowLayerAlphaBlendValue = 255;
};

// Adds the pressed and disabled looks to the base object. Inactive and active looks are already
// covered by the inherited rectangles.
class TbsDataSkinButton : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  const char* KindWord() const override { return "button"; }
  void Keys(TSkinKeys& K) override;

  TRect DownRect, DisableSkinRect;
  int AlphaMaskPictureIndex = -1, AlphaMaskActivePictureIndex = -1, AlphaMaskInActivePictureIndex = -1;
};

// A button tied to a standard window command. Its Restore fields mirror the normal set for the
// second state of a toggling command, such as a maximize button on a maximized window.
class TbsDataSkinStdButton : public TbsDataSkinButton {
 public:
  using TbsDataSkinButton::TbsDataSkinButton;
  const char* KindWord() const override { return "stdbutton"; }
  void Keys(TSkinKeys& K) override;

  // cmClose is not one of the commands that receive an automatic restore hint, so a button left at
  // this value keeps RestoreHint as read.
  TbsStdCommand Command = cmClose;
  QString RestoreHint;
  TRect RestoreRect, RestoreActiveRect, RestoreDownRect, RestoreInActiveRect;

 protected:
  // Completes RestoreHint from Hint and Command; a subclass that overrides this must call it to
  // keep that behaviour.
  void AfterRead() override;
};

// Same fields, keys and restore hint handling as TbsDataSkinStdButton; only the kind word differs,
// which keeps the two apart in the SKINOBJECTS list.
class TbsDataSkinMainMenuBarButton : public TbsDataSkinStdButton {
 public:
  using TbsDataSkinStdButton::TbsDataSkinStdButton;
  const char* KindWord() const override { return "mainmenubarbutton"; }
};

// Carries the same command and restore fields as TbsDataSkinStdButton but derives from the plain
// object, so code that handles std buttons by type does not catch it.
class TbsDataSkinAnimate : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  const char* KindWord() const override { return "animate"; }
  void Keys(TSkinKeys& K) override;

  // Zero until loaded, whereas reading a section without the key gives 1. TimerInterval likewise
  // goes from 0 to 50, so a record made in code has to set both.
  int CountFrames = 0;
  bool Cycle = false, ButtonStyle = false;
  int TimerInterval = 0;
  TbsStdCommand Command = cmClose;
  TRect DownSkinRect;
  QString RestoreHint;
  TRect RestoreRect, RestoreActiveRect, RestoreDownRect, RestoreInActiveRect;

 protected:
  // An animated object never morphs, although "morphing" is still written.
  void AfterRead() override;
};

// One menu item look, including its divider, font, images and animation. FontName is empty and
// FontHeight 0 until a load supplies "Arial" and 14 or the skin's own values.
class TbsDataSkinMenuItem : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  const char* KindWord() const override { return "menuitem"; }
  void Keys(TSkinKeys& K) override;

  TRect DividerRect;
  int DividerLO = 0, DividerRO = 0, ItemLO = 0, ItemRO = 0;
  QString FontName;
  int FontHeight = 0;
  TFontStyles FontStyle = 0;
  TColor UnEnabledFontColor = 0, FontColor = 0, ActiveFontColor = 0;
  TRect TextRct, ImageRct;
  bool UseImageColor = false;
  TColor ImageColor = 0, ActiveImageColor = 0;
  bool StretchEffect = false, DividerStretchEffect = false, InActiveStretchEffect = false;
  TRect AnimateSkinRect;
  int FrameCount = 0, AnimateInterval = 0;
  bool InActiveAnimation = false, InActiveTransparent = false;
  // After a load, an active rectangle that equals the normal one may have been copied from it, so
  // equality does not show whether the skin named it.
  TRect CheckImageRect, ActiveCheckImageRect, RadioImageRect, ActiveRadioImageRect, ArrowImageRect,
      ActiveArrowImageRect;

 protected:
  // An empty active image rectangle takes the normal one.
  void AfterRead() override;
};

// Common data for main menu items. It does not override KindWord, so it reports the empty word;
// the bar item below supplies one.
class TbsDataSkinMainMenuItem : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  void Keys(TSkinKeys& K) override;

  TRect DownRect;
  QString FontName;
  int FontHeight = 0;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, UnEnabledFontColor = 0;
  TRect TextRct;
  int ItemLO = 0, ItemRO = 0;
  bool StretchEffect = false;
  TRect AnimateSkinRect;
  int FrameCount = 0, AnimateInterval = 0;
  bool InActiveAnimation = false;
};

// Adds no data: keys and fields are those of TbsDataSkinMainMenuItem, and only the kind word is
// new.
class TbsDataSkinMainMenuBarItem : public TbsDataSkinMainMenuItem {
 public:
  using TbsDataSkinMainMenuItem::TbsDataSkinMainMenuItem;
  const char* KindWord() const override { return "mainmenubaritem"; }
};

// Text, frame, glow, reflection and divider settings of a caption. The effects are off by default,
// each with its own flag, and their colours and offsets are read whether or not the flag is set.
class TbsDataSkinCaption : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  const char* KindWord() const override { return "caption"; }
  void Keys(TSkinKeys& K) override;

  QString FontName;
  int FontHeight = 0;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0, ActiveFontColor = 0, ShadowColor = 0, ActiveShadowColor = 0;
  bool Shadow = false;
  TAlignment Alignment = taLeftJustify;
  TRect TextRct, FrameRect, ActiveFrameRect;
  int FrameLeftOffset = 0, FrameRightOffset = 0;
  TRect FrameTextRect;
  bool Light = false;
  TColor LightColor = 0, ActiveLightColor = 0;
  bool StretchEffect = false;
  TRect AnimateSkinRect;
  int FrameCount = 0, AnimateInterval = 0;
  bool InActiveAnimation = false, FullFrame = false, GlowEffect = false, VistaGlowEffect = false,
       VistaGlowInActiveEffect = false, GlowInActiveEffect = false;
  int GlowSize = 0;
  TColor GlowColor = 0, GlowActiveColor = 0;
  int GlowOffset = 0;
  bool ReflectionEffect = false;
  TColor ReflectionColor = 0, ReflectionActiveColor = 0;
  int ReflectionOffset = 0;
  TRect DividerRect, InActiveDividerRect;
  bool DividerTransparent = false;
  TColor DividerTransparentColor = 0;
};

// Keeps only its rectangle: it reads and writes "skinrect" alone.
class TbsDataUserObject : public TbsDataSkinObject {
 public:
  using TbsDataSkinObject::TbsDataSkinObject;
  const char* KindWord() const override { return "userobject"; }
  void Keys(TSkinKeys& K) override;
};

// The frame of popup menus and drop-down windows (section POPUPWINDOW).
class TbsDataSkinPopupWindow : public TbsKeyedRecord {
 public:
  // Unlike the skin objects, this record takes no name: the section is fixed, so a file holds at
  // most one popup window description.
  void LoadFromFile(const IniFile& IniFile);
  void SaveToFile(IniFile& IniFile);
  void Keys(TSkinKeys& K) override;

  int WindowPictureIndex = -1, MaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ItemsRect;
  int ScrollMarkerColor = 0, ScrollMarkerActiveColor = 0;
  bool TopStretch = false, LeftStretch = false, RightStretch = false, BottomStretch = false, StretchEffect = false;
  TbsStretchType StretchType = bsstFull;
};

// The layered border window of a skinned form (section LAYERFRAME).
class TbsDataSkinLayerFrame : public TbsKeyedRecord {
 public:
  void LoadFromFile(const IniFile& IniFile);
  void SaveToFile(IniFile& IniFile);
  void Keys(TSkinKeys& K) override;

  // All picture indexes start at -1 and the alpha values at 255, matching the defaults used when
  // reading.
  int PictureIndex = -1, MaskPictureIndex = -1, InActivePictureIndex = -1, InActiveMaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  int AlphaBlendValue = 255, InActiveAlphaBlendValue = 255;
  TRect BorderRect;
  bool HitTestEnable = false, FullBorder = false;
  int HitTestSize = 0;
  TRect CaptionRect;
  TPoint HitTestLTPoint, HitTestRTPoint, HitTestLBPoint, HitTestRBPoint;
  TRect ButtonsRect, SysMenuButtonRect;
  bool FullStretch = false;
  int RollUpFormHeight = 0, ButtonsTopOffset = 0, SysButtonTopOffset = 0;
  int BlurMaskPictureIndex = -1;
  TRect IntersectBlurMaskRect, ExcludeBlurMaskRect;
  int LeftOffset = 0, TopOffset = 0, WidthOffset = 0, HeightOffset = 0;
};

// The frame and font of hint windows (section HINTWINDOW).
class TbsDataSkinHintWindow : public TbsKeyedRecord {
 public:
  void LoadFromFile(const IniFile& IniFile);
  void SaveToFile(IniFile& IniFile);
  void Keys(TSkinKeys& K) override;

  int WindowPictureIndex = -1, MaskPictureIndex = -1;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  // This record starts with a usable font, unlike the menu and caption records, whose FontName
  // starts empty. The height starts at 12, while reading a section without "fontheight" gives 14.
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0;
  bool TopStretch = false, LeftStretch = false, RightStretch = false, BottomStretch = false, StretchEffect = false;
  TbsStretchType StretchType = bsstFull;
};

// The colours skinned controls use in place of the system's (section SKINCOLORS). All 0 until
// loaded or reset to the system colours.
class TbsSkinColors : public TbsKeyedRecord {
 public:
  // Changes only the fields in memory; nothing reaches a file until SaveToFile is called.
  void SetColorsToDefault();
  void LoadFromFile(const IniFile& IniFile);
  // Writes the eight keys without erasing the section first.
  void SaveToFile(IniFile& IniFile);
  void Keys(TSkinKeys& K) override;

  // Each field corresponds to one key and one system colour. A new colour needs an entry here, in
  // Keys and in SetColorsToDefault.
  TColor cBtnFace = 0, cBtnText = 0, cWindow = 0, cWindowText = 0, cHighLight = 0, cHighLightText = 0,
         cBtnHighLight = 0, cBtnShadow = 0;
};

}  // namespace tavrino::skin
