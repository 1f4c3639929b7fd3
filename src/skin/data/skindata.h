#pragma once
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "skin/data/controlrecords.h"
#include "skin/data/objectrecords.h"

namespace tavrino::skin {

class TbsSkinData;
class TbsCompressedStoredSkin;
class TbsCompressedSkinList;
class TbsResourceStrData;

// Notifications to the forms: Msg is one of the codes below, SkinData the sender, LParam 1000.
inline constexpr int WM_BEGINSKINCHANGE = 1225;
inline constexpr int WM_SKINCHANGED = 1226;
inline constexpr int WM_ENDSKINCHANGE = 1227;
inline constexpr int WM_RESSTRDATACHANGED = 1274;
inline constexpr int WM_SKINNABLEFORMCHANGED = 1294;
inline constexpr int WM_LAYEREDBORDERSCHANGED = 1427;
inline constexpr int WM_AEROBLURCHANGED = 1428;

class TbsSkinDataEvent : public QEvent {
 public:
  TbsSkinDataEvent(int AMsg, TbsSkinData* ASkinData) : QEvent(EventType()), Msg(AMsg), SkinData(ASkinData) {}
  static QEvent::Type EventType();

  int Msg;
  TbsSkinData* SkinData;
  int LParam = 1000;
};

// One skin: the form picture, its inactive twin and mask, the active pictures that records index,
// the form geometry, the window records, the skin colours and the named object and control records.
// Loads from and saves to skin files (an INI text with BMP pictures in the same folder).
class TbsSkinData : public QObject {
  Q_OBJECT
 public:
  explicit TbsSkinData(QObject* AOwner = nullptr);
  ~TbsSkinData() override;

  // Loads a skin file and its pictures. A file that lacks one of the five skin sections is ignored.
  // A picture that cannot be read or a malformed value ends the load with an error: the skin is
  // then cleared and the forms are told so before the error is raised.
  void LoadFromFile(const QString& FileName);
  // Writes the skin's sections into FileName (no pictures); other sections of the file stay first.
  void SaveToFile(const QString& FileName);
  // SaveToFile plus every picture, as files in the folder of AFileName.
  void StoreToDisk(const QString& AFileName);

  void ClearObjects();
  void ClearAll();
  void ClearSkin();

  int GetIndex(const QString& AIDName) const;         // ObjectList, case-sensitive; -1 when none
  int GetControlIndex(const QString& AIDName) const;  // CtrlList, case-sensitive; -1 when none

  void AddBitMap(const QString& FileName);
  void DeleteBitMap(int Index);

  void SendSkinDataMessage(int M);
  // Replaces the font name and shifts the font height of the hint window and of every record with a font.
  void GlobalChangeFont(const QString& ANewFontName, int AFontHeightCorrection);

  // Reads every section of a skin from Ini; pictures are opened from SkinFolder unless it is empty.
  // The caller frames it as a load (see LoadFromFile).
  void ReadSkinSections(const IniFile& Ini, const QString& SkinFolder);

  bool SkinnableForm() const { return FSkinnableForm; }
  void SetSkinnableForm(bool Value);
  bool ShowLayeredBorders() const { return FShowLayeredBorders; }
  void SetShowLayeredBorders(bool Value);
  bool AeroBlurEnabled() const { return FAeroBlurEnabled; }
  void SetAeroBlurEnabled(bool Value);
  TbsResourceStrData* ResourceStrData() const;
  void SetResourceStrData(TbsResourceStrData* Value);

  // Stored skins (their code lives with them, in storedskin.cpp).
  // Loads the skin a stored skin carries. A damaged one raises before anything changes, so the current
  // skin stays; one of a newer payload version clears the skin and loads nothing.
  void LoadCompressedStoredSkin(TbsCompressedStoredSkin* AStoredSkin);
  // A damaged file raises and leaves the current skin; one of a newer record version changes nothing.
  void LoadFromCompressedFile(const QString& FileName);
  void SaveToCompressedFile(const QString& FileName);
  TbsCompressedStoredSkin* CompressedStoredSkin() const;
  void SetCompressedStoredSkin(TbsCompressedStoredSkin* Value);
  TbsCompressedSkinList* SkinList() const;
  // Loads the skin at SkinIndex when the list has it.
  void SetSkinList(TbsCompressedSkinList* Value);
  int SkinIndex() const { return FSkinIndex; }
  // Without a list the index is only kept; with one, an index outside it is ignored.
  void SetSkinIndex(int Value);
  TbsSkinColors& SkinColors() { return *FSkinColors; }

  bool DlgTreeViewDrawSkin = true;
  QString DlgTreeViewItemSkinDataName = QStringLiteral("listbox");
  bool DlgListViewDrawSkin = true;
  QString DlgListViewItemSkinDataName = QStringLiteral("listbox");
  bool AnimationForAllWindows = false;
  bool EnableSkinEffects = true;
  bool ShowButtonGlowFrames = true;
  bool ShowCaptionButtonGlowFrames = true;
  std::function<void(TbsSkinData*)> OnLoadData;

  bool FBuilderMode = false;  // no notifications at all while set
  TRect ButtonsRect, CaptionRect;
  int ButtonsOffset = 0;
  bool CapButtonsInLeft = false, AutoRenderingInActiveImage = false;
  TbsInActiveEffect InActiveEffect = ieBrightness;
  std::unique_ptr<TbsDataSkinPopupWindow> PopupWindow;
  std::unique_ptr<TbsDataSkinLayerFrame> LayerFrame;
  std::unique_ptr<TbsDataSkinHintWindow> HintWindow;
  bool Empty = true;
  QImage FPicture, FInActivePicture, FMask;
  std::vector<QImage> FActivePictures;
  QString FPictureName, FInActivePictureName, FMaskName;
  QStringList FActivePicturesNames;
  std::vector<std::unique_ptr<TbsDataSkinObject>> ObjectList;
  std::vector<std::unique_ptr<TbsDataSkinControl>> CtrlList;
  // FORMINFO
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  int BGPictureIndex = -1, MDIBGPictureIndex = -1;
  bool MainMenuPopupUp = false;
  TRect MaskRectArea;
  TPoint HitTestLTPoint, HitTestRTPoint, HitTestLBPoint, HitTestRBPoint;
  TRect ClRect;
  int BorderW = 0, FormMinWidth = 0, FormMinHeight = 0;
  bool MDITabsTransparent = false, MainMenuBarTransparent = false;
  bool TopStretch = false, LeftStretch = false, RightStretch = false, BottomStretch = false, StretchEffect = false;
  TbsStretchType StretchType = bsstFull;
  bool MDIBGStretchEffect = false;
  TbsStretchType MDIBGStretchType = bsstFull;
  // VERSION
  QString SkinName, SkinAuthor, AuthorURL, AuthorEmail, SkinComments;
  bool ChangeSkinDataProcess = false;

 private:
  friend void WriteSkinSections(TbsSkinData& SkinData, IniFile& IniFile);
  class TFormInfo;
  void FormInfoKeys(TSkinKeys& K);
  void CompleteFormInfo();
  // A load tells the forms, clears the skin, and ends by telling them about the new one.
  void BeginSkinChange();
  void EndSkinChange();
  // Ends a change that loaded nothing: the forms learn that the skin is gone and that the change is over.
  void AbandonSkinChange();

  bool FSkinnableForm = true, FShowLayeredBorders = true, FAeroBlurEnabled = true;
  // Components referred to, not owned: a reference clears itself when its component goes.
  QPointer<TbsResourceStrData> FResourceStrData;
  QPointer<TbsCompressedStoredSkin> FCompressedStoredSkin;
  QPointer<TbsCompressedSkinList> FSkinList;
  int FSkinIndex = 0;
  std::unique_ptr<TbsSkinColors> FSkinColors;
};

// True when the INI has all five skin sections: VERSION, PICTURES, FORMINFO, SKINOBJECTS, SKINCONTROLS.
bool IsSkinIniFile(const IniFile& IniFile);
// Writes every section of a skin into IniFile, each erased first, in the skin file's order.
void WriteSkinSections(TbsSkinData& SkinData, IniFile& IniFile);

// The record a kind word names, or none for an unknown word (compared exactly).
std::unique_ptr<TbsDataSkinControl> CreateSkinControlRecord(const QString& Kind, const QString& AIDName);
std::unique_ptr<TbsDataSkinObject> CreateSkinObjectRecord(const QString& Kind, const QString& AIDName);

}  // namespace tavrino::skin
