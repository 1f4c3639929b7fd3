/*
 * Declares the records that hold the look of each kind of control, as plain public fields that are
 * filled from and written to one ini section. A record is built with the name of its section,
 * LoadFromFile then fills the fields, and SaveToFile replaces the section with their current
 * values. Both go through the keyed-record base, which relies on the virtual Keys of the concrete
 * class to pair fields with key names. Controls with a stretchable frame derive from
 * TbsDataSkinCustomControl, the rest from the root record. The initialisers describe a record
 * before its first load; the fallbacks in Keys may give other values afterwards.
 */
#pragma once
#include <QString>

#include "skin/data/skinkeys.h"

namespace tavrino::skin {

// The skin of one kind of control: its rectangles in an active picture per visual state, the points
// and stretch settings that scale it, fonts and colours. Its section is named by IDName.
class TbsDataSkinControl : public TbsKeyedRecord {
 public:
  // Stores the section name and reads nothing, so the fields keep their initialisers until
  // LoadFromFile is called. Being explicit, it keeps a plain string from turning into a record by
  // accident.
  explicit TbsDataSkinControl(QString AIDName) : IDName(std::move(AIDName)) {}

  // Looks in the section called IDName, so a changed IDName makes the next load read another
  // section. The parameter hides the type of the same name inside the body.
  void LoadFromFile(const IniFile& IniFile) { ReadSection(IniFile, IDName); }
  // Erases the section, then writes every key of the record.
  void SaveToFile(IniFile& IniFile) { WriteSection(IniFile, IDName, true); }
  // The word that follows the name in a SKINCONTROLS entry; empty for a class without one.
  virtual const char* KindWord() const { return ""; }
  // A derived class that adds fields must override this and call its base version first. Otherwise
  // the new fields, or the inherited ones, take no part in loading and saving.
  void Keys(TSkinKeys& K) override;

  // The section name and not a key of the section, which is why Keys leaves it out. Changing it
  // between a load and a save writes the record to a different section and leaves the old one in
  // place.
  QString IDName;
  // An index of -1 means no picture is chosen, since 0 is a valid position. The mask index below
  // works the same way and is set independently.
  int PictureIndex = -1;
  int MaskPictureIndex = -1;
  TRect SkinRect;
};

// Adds the frame: four corner points, a client rectangle and the settings for stretching. It does
// not override KindWord, so it has the empty word of the root and serves as a base for concrete
// kinds. A field added here reaches the classes derived from it, though not the tab record, which
// keeps its own copy of these fields.
class TbsDataSkinCustomControl : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  void Keys(TSkinKeys& K) override;

  // Left-top, right-top, left-bottom and right-bottom, as the key names in Keys show.
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  bool StretchEffect = false;
  // Has a value even while StretchEffect is false, so read the flag before acting on the type.
  TbsStretchType StretchType = bsstFull;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
};

// Inherits the constructors, so the section name is the single argument here too. The class covers
// captions, check images, a frame, a gripper and a button in one record; a skin can leave out the
// parts it does not use, whose rectangles then keep no useful area.
class TbsDataSkinPanelControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "panel"; }
  void Keys(TSkinKeys& K) override;

  TRect CaptionRect;
  TAlignment Alignment = taCenter;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  // Holds until the first load; Keys passes 14 as its fallback, so 12 does not survive reading a
  // section without fontheight.
  int FontHeight = 12;
  TColor FontColor = 0;
  int BGPictureIndex = -1;
  TRect CheckImageRect, UnCheckImageRect, MarkFrameRect, FrameRect;
  int FrameLeftOffset = 0, FrameRightOffset = 0;
  TRect FrameTextRect, GripperRect;
  bool GripperTransparent = false;
  // Has a meaning together with GripperTransparent. Keys falls back to 0 rather than to this value
  // when the section has no colour.
  TColor GripperTransparentColor = 0xFF00FF;
  TRect ButtonRect, ButtonActiveRect, ButtonDownRect;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0xFF00FF;
};

// Holds the look of a panel that can roll up horizontally or vertically, with a separate skin,
// caption and button set for each direction. Its button flag and colour are shared by the close,
// roll and restore buttons.
class TbsDataSkinExPanelControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "expanel"; }
  void Keys(TSkinKeys& K) override;

  TRect RollHSkinRect, RollVSkinRect;
  int RollLeftOffset = 0, RollRightOffset = 0, RollTopOffset = 0, RollBottomOffset = 0;
  TRect RollVCaptionRect, RollHCaptionRect;
  TRect CloseButtonRect, CloseButtonActiveRect, CloseButtonDownRect;
  TRect HRollButtonRect, HRollButtonActiveRect, HRollButtonDownRect;
  TRect HRestoreButtonRect, HRestoreButtonActiveRect, HRestoreButtonDownRect;
  TRect VRollButtonRect, VRollButtonActiveRect, VRollButtonDownRect;
  TRect VRestoreButtonRect, VRestoreButtonActiveRect, VRestoreButtonDownRect;
  TRect CaptionRect;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0;
  bool ButtonsTransparent = false;
  TColor ButtonsTransparentColor = 0xFF00FF;
};

// Carries a font colour and a skin rectangle per state, plus optional animation, menu marker and
// glow data. TbsDataSkinMenuButtonControl extends it, so a field added here is also part of menu
// buttons.
class TbsDataSkinButtonControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "button"; }
  void Keys(TSkinKeys& K) override;

  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
  TRect ActiveSkinRect, DownSkinRect, DisabledSkinRect, FocusedSkinRect;
  bool Morphing = false;
  TbsMorphKind MorphKind = mkDefault;
  TRect AnimateSkinRect;
  // Both start at 0, but Keys passes 25 for a missing interval. An unread record thus has an
  // interval of 0, and code that starts a timer from it should look at FrameCount first.
  int FrameCount = 0, AnimateInterval = 0;
  bool ShowFocus = false;
  TRect MenuMarkerFlatRect, MenuMarkerRect, MenuMarkerActiveRect, MenuMarkerDownRect;
  TColor MenuMarkerTransparentColor = 0;
  int GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int GlowLayerOffsetLeft = 0, GlowLayerOffsetRight = 0, GlowLayerOffsetTop = 0, GlowLayerOffsetBottom = 0;
  int GlowLayerShowOffsetX = 0, GlowLayerShowOffsetY = 0;
  // Starts at 255, the same value as the fallback in Keys, so a missing key does not change it.
  int GlowLayerAlphaBlendValue = 255;
};

// Overrides KindWord again because it would otherwise inherit "button" and could not be told apart
// from a plain button in a SKINCONTROLS entry. The memo and check list box records do so for the
// same reason.
class TbsDataSkinMenuButtonControl : public TbsDataSkinButtonControl {
 public:
  using TbsDataSkinButtonControl::TbsDataSkinButtonControl;
  const char* KindWord() const override { return "menubutton"; }
  void Keys(TSkinKeys& K) override;

  TRect TrackButtonRect;
};

// One record describes check boxes as well as radio buttons; there is no field that tells which of
// the two it is for.
class TbsDataSkinCheckRadioControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "checkradio"; }
  void Keys(TSkinKeys& K) override;

  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0, ActiveFontColor = 0, UnEnabledFontColor = 0;
  TRect ActiveSkinRect, CheckImageArea, TextArea, CheckImageRect, UnCheckImageRect, ActiveCheckImageRect,
      ActiveUnCheckImageRect, UnEnabledCheckImageRect, UnEnabledUnCheckImageRect, GrayedCheckImageRect,
      ActiveGrayedCheckImageRect;
  bool Morphing = false;
  TbsMorphKind MorphKind = mkDefault;
  TColor FrameFontColor = 0;
};

// Unlike the panel or button, its font height starts at 14, equal to the fallback in Keys, so
// fresh and loaded records agree on it.
class TbsDataSkinGaugeControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "gauge"; }
  void Keys(TSkinKeys& K) override;

  TRect ProgressArea, ProgressRect;
  bool Vertical = false;
  // Separate from AnimationBeginOffset and AnimationEndOffset further down, which have keys of
  // their own.
  int BeginOffset = 0, EndOffset = 0;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0;
  bool ProgressTransparent = false;
  TColor ProgressTransparentColor = 0xFF00FF;
  bool ProgressStretch = false;
  TRect AnimationSkinRect;
  int AnimationCountFrames = 0, AnimationTimerInterval = 0;
  TRect ProgressAnimationSkinRect;
  int ProgressAnimationCountFrames = 0, ProgressAnimationTimerInterval = 0;
  int AnimationBeginOffset = 0, AnimationEndOffset = 0;
};

class TbsDataSkinSplitterControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "splitter"; }
  void Keys(TSkinKeys& K) override;

  TRect GripperRect;
  bool GripperTransparent = false;
  TColor GripperTransparentColor = 0xFF00FF;
};

// Vertical is part of the skin, so a horizontal and a vertical bar need two records with different
// section names.
class TbsDataSkinTrackBarControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "trackbar"; }
  void Keys(TSkinKeys& K) override;

  TRect ActiveSkinRect, TrackArea, ButtonRect, ActiveButtonRect;
  bool Vertical = false, ButtonTransparent = false;
  TColor ButtonTransparentColor = 0xFF00FF;
};

class TbsDataSkinLabelControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "label"; }
  void Keys(TSkinKeys& K) override;

  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0;
};

// The plain counterpart of the label record: it derives from the root, so code that expects a
// TbsDataSkinCustomControl can't be handed this one.
class TbsDataSkinStdLabelControl : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "stdlabel"; }
  void Keys(TSkinKeys& K) override;

  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0, ActiveFontColor = 0xFF0000;
};

// Its corner points and client rectangle are always zero, whatever its section says.
class TbsDataSkinUpDownControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "updown"; }
  void Keys(TSkinKeys& K) override;

  TRect UpButtonRect, ActiveUpButtonRect, DownUpButtonRect, DownButtonRect, ActiveDownButtonRect, DownDownButtonRect;

 protected:
  // Undoes what the base list read into the frame fields, so callers see zeros straight after a
  // load.
  void AfterRead() override { ClearFrame(); }
  // The fields are public and may have been set since the load, so they are cleared again before
  // saving. This changes the record itself, not just the saved copy, which is one reason a save
  // can't be done through a const record.
  void BeforeWrite() override { ClearFrame(); }

 private:
  // Private, so the two hooks above are its callers; code outside can't use it to reset a frame.
  void ClearFrame();
};

// Thumb and glyph have a transparency flag and colour each, and both are described for the plain,
// active and down states. The two offsets and the minimum sizes are stored without a check against
// ThumbRect.
class TbsDataSkinScrollBarControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "scrollbar"; }
  void Keys(TSkinKeys& K) override;

  TRect TrackArea, UpButtonRect, ActiveUpButtonRect, DownUpButtonRect, DownButtonRect, ActiveDownButtonRect,
      DownDownButtonRect, ThumbRect, ActiveThumbRect, DownThumbRect;
  int ThumbOffset1 = 0, ThumbOffset2 = 0;
  TRect GlyphRect, ActiveGlyphRect, DownGlyphRect;
  bool GlyphTransparent = false;
  TColor GlyphTransparentColor = 0xFF00FF;
  bool ThumbTransparent = false;
  TColor ThumbTransparentColor = 0xFF00FF;
  bool ThumbStretchEffect = false;
  int ThumbMinSize = 0, ThumbMinPageSize = 0;
};

class TbsDataSkinScrollBoxControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "scrollbox"; }
  void Keys(TSkinKeys& K) override;

  int BGPictureIndex = -1;
};

class TbsDataSkinBevel : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "bevel"; }
  void Keys(TSkinKeys& K) override;

  TColor LightColor = 0, DarkColor = 0;
};

// Holds horizontal and vertical parts side by side, so one record can serve both orientations.
class TbsDataSkinSlider : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "slider"; }
  void Keys(TSkinKeys& K) override;

  TRect HRulerRect, HThumbRect, VRulerRect, VThumbRect;
  int EdgeSize = 0;
  TColor BGColor = 0, PointsColor = 0;
};

class TbsDataSkinEditControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "edit"; }
  void Keys(TSkinKeys& K) override;

  TRect ActiveSkinRect;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0, DisabledFontColor = 0, ActiveFontColor = 0;
  TRect ButtonRect, ActiveButtonRect, DownButtonRect, UnEnabledButtonRect;
};

class TbsDataSkinMemoControl : public TbsDataSkinEditControl {
 public:
  using TbsDataSkinEditControl::TbsDataSkinEditControl;
  const char* KindWord() const override { return "memo"; }
  void Keys(TSkinKeys& K) override;

  TColor BGColor = 0, ActiveBGColor = 0;
};

// Repeats much of the edit record but is not derived from it, so a cast or a lookup for
// TbsDataSkinEditControl will not match a spin edit.
class TbsDataSkinSpinEditControl : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "spinedit"; }
  void Keys(TSkinKeys& K) override;

  TRect ActiveSkinRect;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 12;
  TColor FontColor = 0, ActiveFontColor = 0, DisabledFontColor = 0;
  TRect UpButtonRect, ActiveUpButtonRect, DownUpButtonRect, DownButtonRect, ActiveDownButtonRect, DownDownButtonRect;
};

// Also the base of the check list box. The caption has its own font fields, and the scroll bars
// are referred to by name instead of being part of the record.
class TbsDataSkinListBox : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "listbox"; }
  void Keys(TSkinKeys& K) override;

  TRect SItemRect, ActiveItemRect, FocusItemRect;
  int ItemLeftOffset = 0, ItemRightOffset = 0;
  TRect ItemTextRect;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0, ActiveFontColor = 0, FocusFontColor = 0;
  TRect CaptionRect;
  QString CaptionFontName = QStringLiteral("Arial");
  TFontStyles CaptionFontStyle = 0;
  int CaptionFontHeight = 14;
  TColor CaptionFontColor = 0;
  TRect UpButtonRect, ActiveUpButtonRect, DownUpButtonRect, DownButtonRect, ActiveDownButtonRect, DownDownButtonRect,
      CheckButtonRect, ActiveCheckButtonRect, DownCheckButtonRect;
  // Empty until the first load, after which Keys supplies "vscrollbar", "hscrollbar" and
  // "bothhscrollbar" for missing keys. Code that builds a record without loading it has to set the
  // names itself.
  QString HScrollBarName, VScrollBarName, BothScrollBarName;
  bool ShowFocus = false;
  TRect DisabledButtonsRect, ButtonsArea;
};

class TbsDataSkinCheckListBox : public TbsDataSkinListBox {
 public:
  using TbsDataSkinListBox::TbsDataSkinListBox;
  const char* KindWord() const override { return "checklistbox"; }
  void Keys(TSkinKeys& K) override;

  TRect UnCheckImageRect, CheckImageRect, ItemCheckRect;
};

// Describes the closed box, its button and the items. ListBoxName refers to something outside the
// record by name, so the record holds no pointer and owns nothing there.
class TbsDataSkinComboBox : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "combobox"; }
  void Keys(TSkinKeys& K) override;

  TRect SItemRect, ActiveItemRect, FocusItemRect;
  int ItemLeftOffset = 0, ItemRightOffset = 0;
  TRect ItemTextRect;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0, FocusFontColor = 0, ActiveFontColor = 0;
  TRect ButtonRect, ActiveButtonRect, DownButtonRect, UnEnabledButtonRect;
  bool ItemStretchEffect = false, FocusItemStretchEffect = false;
  TRect ActiveSkinRect;
  QString ListBoxName;
  bool ShowFocus = false;
};

// The records of tree, list and rich-edit views share their fields and keys.
class TbsDataSkinViewControl : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  // The three classes below inherit this list unchanged and differ just in KindWord. A field
  // needed by one of them alone belongs in that class, with an override that calls this one first.
  void Keys(TSkinKeys& K) override;

  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0, BGColor = 0xFFFFFF;
};

class TbsDataSkinTreeView : public TbsDataSkinViewControl {
 public:
  using TbsDataSkinViewControl::TbsDataSkinViewControl;
  const char* KindWord() const override { return "treeview"; }
};

class TbsDataSkinListView : public TbsDataSkinViewControl {
 public:
  using TbsDataSkinViewControl::TbsDataSkinViewControl;
  const char* KindWord() const override { return "listview"; }
};

class TbsDataSkinRichEdit : public TbsDataSkinViewControl {
 public:
  using TbsDataSkinViewControl::TbsDataSkinViewControl;
  const char* KindWord() const override { return "richedit"; }
};

// Has the same corner, client and stretch fields as the frame class but declares them itself,
// because it derives from the root. Code that works on TbsDataSkinCustomControl does not cover
// tabs and needs a separate path for them.
class TbsDataSkinTabControl : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "tab"; }
  void Keys(TSkinKeys& K) override;

  TRect TabRect, ActiveTabRect, FocusTabRect, MouseInTabRect, ClRect, TabsBGRect;
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  int TabLeftOffset = 0, TabRightOffset = 0;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0, ActiveFontColor = 0, FocusFontColor = 0, MouseInFontColor = 0;
  QString UpDown;
  int BGPictureIndex = -1;
  bool TabStretchEffect = false, ShowFocus = false;
  int FocusOffsetX = 0, FocusOffsetY = 0;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false, StretchEffect = false;
  TbsStretchType StretchType = bsstFull;
  TRect CloseButtonRect, CloseButtonActiveRect, CloseButtonDownRect;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0xFF00FF;
  TRect DividerRect;
  bool DividerTransparent = false;
  TColor DividerTransparentColor = 0xFF00FF;
  TRect MDICloseRect, MDICloseActiveRect, MDICloseDownRect, MDIRestoreRect, MDIRestoreActiveRect,
      MDIRestoreDownRect, MDIMinRect, MDIMinActiveRect, MDIMinDownRect;
  bool MDIButtonsTransparent = false;
  TColor MDIButtonsTransparentColor = 0;
};

// The plain font fields belong to ordinary cells and the Fixed ones to fixed cells; the two sets
// are read independently, so setting one does not affect the other.
class TbsDataSkinGridControl : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "grid"; }
  void Keys(TSkinKeys& K) override;

  TRect FixedCellRect, SelectCellRect, FocusCellRect;
  int FixedCellLeftOffset = 0, FixedCellRightOffset = 0;
  TRect FixedCellTextRect;
  int CellLeftOffset = 0, CellRightOffset = 0;
  TRect CellTextRect;
  TColor LinesColor = 0, BGColor = 0;
  QString FontName = QStringLiteral("Arial");
  TFontStyles FontStyle = 0;
  int FontHeight = 14;
  TColor FontColor = 0, SelectFontColor = 0, FocusFontColor = 0;
  QString FixedFontName = QStringLiteral("Arial");
  TFontStyles FixedFontStyle = 0;
  int FixedFontHeight = 14;
  TColor FixedFontColor = 0;
  bool FixedCellStretchEffect = false, CellStretchEffect = false, ShowFocus = false;
  int BGPictureIndex = -1;
};

class TbsDataSkinMainMenuBar : public TbsDataSkinControl {
 public:
  using TbsDataSkinControl::TbsDataSkinControl;
  const char* KindWord() const override { return "mainmenubar"; }
  void Keys(TSkinKeys& K) override;

  TRect ItemsRect;
  QString MenuBarItem, CloseButton, MaxButton, MinButton, SysMenuButton;
  // Kept as int and paired with Integer in Keys, unlike the TColor fields of the other records.
  int TrackMarkColor = 0, TrackMarkActiveColor = 0;
  bool StretchEffect = false, ItemTransparent = false;
};

class TbsDataSkinControlBar : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "controlbar"; }
  void Keys(TSkinKeys& K) override;

  TRect ItemRect;
  int BGPictureIndex = -1;
  TRect HGripRect, VGripRect;
  int GripOffset1 = 0, GripOffset2 = 0;
  bool ItemStretchEffect = false;
  // These start at 0, while a load without the keys gives 3 for each.
  int ItemOffset1 = 0, ItemOffset2 = 0;
  bool ItemTransparent = false;
  TColor ItemTransparentColor = 0;
  bool GripTransparent = false;
  TColor GripTransparentColor = 0;
};

class TbsDataSkinAppMenu : public TbsDataSkinCustomControl {
 public:
  using TbsDataSkinCustomControl::TbsDataSkinCustomControl;
  const char* KindWord() const override { return "appmenu"; }
  void Keys(TSkinKeys& K) override;

  int BGPictureIndex = -1;
  bool BGStretchEffect = false;
  TRect ItemRect, PageItemRect, PageItemActiveRect;
  int ItemOffset1 = 0, ItemOffset2 = 0, PageItemOffset1 = 0, PageItemOffset2 = 0, PageOffset = 0;
  // This record starts without a font name and with heights of 0, unlike the other records with
  // fonts, which begin with Arial and a height. It takes a load, or explicit assignments, before
  // the font fields are fit for use: Keys then supplies Arial, 14 and 16 for whatever the section
  // leaves out.
  QString FontName;
  TFontStyles FontStyle = 0;
  int FontHeight = 0, FontPageHeight = 0;
  TColor FontColor = 0, DisabledFontColor = 0, FontPageColor = 0, ActiveFontColor = 0, ActiveFontPageColor = 0;
  TRect GripperRect;
  // There is no flag beside this colour, unlike in the panel and splitter records, so the record
  // can't say by itself whether transparency is on.
  TColor GripperTransparentColor = 0;
};

}  // namespace tavrino::skin
