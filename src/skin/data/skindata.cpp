/*
 * Moves a skin between its INI text, its picture files and the live object, and tells the
 * application's forms about each change. A load checks the text for the required sections, then
 * runs BeginSkinChange, ReadSkinSections and EndSkinChange, with AbandonSkinChange in place of the
 * last when reading throws. Saving goes the other way through WriteSkinSections into an INI held
 * in memory. Two word tables turn kind words into records, and the picture list and its name list
 * run in parallel because records refer to pictures by position.
 */
#include "skin/data/skindata.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/base/safefile.h"
#include "platform/system/inifile.h"
#include "skin/base/bmpfile.h"
#include "skin/base/skinerror.h"
#include "skin/data/storedskin.h"

namespace tavrino::skin {
namespace {

const QString VersionSection = QStringLiteral("VERSION");
const QString PicturesSection = QStringLiteral("PICTURES");
const QString FormInfoSection = QStringLiteral("FORMINFO");
const QString ObjectsSection = QStringLiteral("SKINOBJECTS");
const QString ControlsSection = QStringLiteral("SKINCONTROLS");
const QString ColorsSection = QStringLiteral("SKINCOLORS");
const QString ActivePicturesList = QStringLiteral("activepictures");

// Gives each record class a plain function of one common signature, so that its address fits in
// the kind tables below. The new record is handed back as a pointer to its base class.
template <class R, class Base>
std::unique_ptr<Base> Make(const QString& Name) {
  return std::make_unique<R>(Name);
}

// Pairs a kind word with the function that creates its record. WriteRecordIndex stores what
// KindWord returns, so a class whose word is absent from the table can be saved but is skipped by
// the next load.
struct TControlKind {
  const char* Word;
  std::unique_ptr<TbsDataSkinControl> (*Create)(const QString&);
};
// The order of the entries carries no meaning, since words are compared whole: "button" does not
// match "menubutton" or "stdbutton".
const TControlKind ControlKinds[] = {
    {"panel", Make<TbsDataSkinPanelControl, TbsDataSkinControl>},         {"expanel", Make<TbsDataSkinExPanelControl, TbsDataSkinControl>},
    {"menubutton", Make<TbsDataSkinMenuButtonControl, TbsDataSkinControl>}, {"button", Make<TbsDataSkinButtonControl, TbsDataSkinControl>},
    {"checkradio", Make<TbsDataSkinCheckRadioControl, TbsDataSkinControl>}, {"gauge", Make<TbsDataSkinGaugeControl, TbsDataSkinControl>},
    {"splitter", Make<TbsDataSkinSplitterControl, TbsDataSkinControl>},   {"trackbar", Make<TbsDataSkinTrackBarControl, TbsDataSkinControl>},
    {"label", Make<TbsDataSkinLabelControl, TbsDataSkinControl>},         {"stdlabel", Make<TbsDataSkinStdLabelControl, TbsDataSkinControl>},
    {"updown", Make<TbsDataSkinUpDownControl, TbsDataSkinControl>},       {"grid", Make<TbsDataSkinGridControl, TbsDataSkinControl>},
    {"tab", Make<TbsDataSkinTabControl, TbsDataSkinControl>},             {"mainmenubar", Make<TbsDataSkinMainMenuBar, TbsDataSkinControl>},
    {"controlbar", Make<TbsDataSkinControlBar, TbsDataSkinControl>},      {"appmenu", Make<TbsDataSkinAppMenu, TbsDataSkinControl>},
    {"memo", Make<TbsDataSkinMemoControl, TbsDataSkinControl>},           {"edit", Make<TbsDataSkinEditControl, TbsDataSkinControl>},
    {"checklistbox", Make<TbsDataSkinCheckListBox, TbsDataSkinControl>},  {"listbox", Make<TbsDataSkinListBox, TbsDataSkinControl>},
    {"combobox", Make<TbsDataSkinComboBox, TbsDataSkinControl>},          {"scrollbar", Make<TbsDataSkinScrollBarControl, TbsDataSkinControl>},
    {"spinedit", Make<TbsDataSkinSpinEditControl, TbsDataSkinControl>},   {"scrollbox", Make<TbsDataSkinScrollBoxControl, TbsDataSkinControl>},
    {"treeview", Make<TbsDataSkinTreeView, TbsDataSkinControl>},          {"bevel", Make<TbsDataSkinBevel, TbsDataSkinControl>},
    {"slider", Make<TbsDataSkinSlider, TbsDataSkinControl>},              {"listview", Make<TbsDataSkinListView, TbsDataSkinControl>},
    {"richedit", Make<TbsDataSkinRichEdit, TbsDataSkinControl>},
};

// Kept apart from the control table because a word can stand in both: "button" creates
// TbsDataSkinButton here and TbsDataSkinButtonControl there, so the index section decides which
// class is meant.
struct TObjectKind {
  const char* Word;
  std::unique_ptr<TbsDataSkinObject> (*Create)(const QString&);
};
const TObjectKind ObjectKinds[] = {
    {"menuitem", Make<TbsDataSkinMenuItem, TbsDataSkinObject>},   {"mainmenubaritem", Make<TbsDataSkinMainMenuBarItem, TbsDataSkinObject>},
    {"stdbutton", Make<TbsDataSkinStdButton, TbsDataSkinObject>}, {"mainmenubarbutton", Make<TbsDataSkinMainMenuBarButton, TbsDataSkinObject>},
    {"button", Make<TbsDataSkinButton, TbsDataSkinObject>},       {"caption", Make<TbsDataSkinCaption, TbsDataSkinObject>},
    {"animate", Make<TbsDataSkinAnimate, TbsDataSkinObject>},     {"userobject", Make<TbsDataUserObject, TbsDataSkinObject>},
};

// Reads an index section ("count", then "0", "1", ... holding name:kind) and appends one record per
// known kind, each loaded from the section of its name.
template <class R, class Kinds>
void ReadRecordIndex(const IniFile& Ini, const QString& Section, const Kinds& Table,
                     std::vector<std::unique_ptr<R>>& List) {
  const int count = BoundedCount(Ini, Section, QStringLiteral("count"));
  for (int i = 0; i < count; ++i) {
    // A missing number reads as an empty string, which has no colon and is skipped like an entry
    // of unknown kind.
    const QString entry = Ini.ReadString(Section, QString::number(i), QString());
    // The split is at the first colon: "close:stdbutton" gives the name "close" and the kind
    // "stdbutton", while "a:b:button" gives the kind "b:button", which no table holds. Without a
    // colon the kind is empty and matches nothing either.
    const qsizetype colon = entry.indexOf(u':');
    const QString name = colon < 0 ? QString() : entry.left(colon);
    const QString kind = colon < 0 ? QString() : entry.mid(colon + 1);
    for (const auto& k : Table) {
      if (kind != QLatin1String(k.Word)) continue;
      // The record joins the list before it is loaded, so a throw from LoadFromFile leaves it
      // there for the caller to clear. Skipped entries leave no gap: if entry 1 of 0, 1 and 2 is
      // unknown, entry 2 lands at position 1 and is saved under that number next time.
      List.push_back(k.Create(name));
      List.back()->LoadFromFile(Ini);
      break;
    }
  }
}

template <class R>
void WriteRecordIndex(IniFile& Ini, const QString& Section, const std::vector<std::unique_ptr<R>>& List) {
  // Without the erase, a list that shrank from five records to three would leave the old entries
  // "3" and "4" behind in the index.
  Ini.EraseSection(Section);
  Ini.WriteInteger(Section, QStringLiteral("count"), int(List.size()));
  for (size_t i = 0; i < List.size(); ++i) {
    Ini.WriteString(Section, QString::number(i), List[i]->IDName + u':' + QLatin1String(List[i]->KindWord()));
    List[i]->SaveToFile(Ini);
  }
}

// The application's forms in the order they were first shown, then those never shown.
std::vector<QWidget*> ScreenForms() {
  std::vector<QWidget*> forms;
  // Dialogs and tool windows count as forms too; only child widgets, popups, tooltips and the
  // desktop are left out.
  auto isForm = [](QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
  };
  const QWidgetList widgets = QApplication::topLevelWidgets();
  // The window list sets the order, so it drives the outer loop and the widgets are only matched
  // against it. A widget without a window handle cannot match here and is picked up by the second
  // pass.
  for (QWindow* window : QGuiApplication::topLevelWindows())
    for (QWidget* w : widgets)
      if (w->windowHandle() == window && isForm(w)) forms.push_back(w);
  for (QWidget* w : widgets)
    if (!w->windowHandle() && isForm(w)) forms.push_back(w);
  return forms;
}

// Changes the font of a record through its key table.
class TFontChanger : public TSkinKeys {
 public:
  TFontChanger(const QString& Name, int Correction) : FName(Name), FCorrection(Correction) {}
  void Integer(const char* Key, int& Field, int) override {
    // The correction is added to the present height, so 13 with a correction of -2 becomes 11. The
    // default passed by the key table plays no part.
    if (IsOneOf(Key, "fontheight", "fixedfontheight", "captionfontheight")) Field += FCorrection;
  }
  void Text(const char* Key, QString& Field, const char*) override {
    if (IsOneOf(Key, "fontname", "fixedfontname", "captionfontname")) Field = FName;
  }
  // A key table visits fields of every type, so the types that hold no font need empty overrides
  // to stay unchanged.
  void Flag(const char*, bool&) override {}
  void Rect(const char*, TRect&) override {}
  void Point(const char*, TPoint&) override {}
  void FontStyle(const char*, TFontStyles&) override {}
  void Alignment(const char*, TAlignment&) override {}
  void StretchType(const char*, TbsStretchType&) override {}
  void MorphKind(const char*, TbsMorphKind&) override {}
  void InActiveEffect(const char*, TbsInActiveEffect&) override {}
  void Command(const char*, TbsStdCommand&) override {}

 private:
  static bool IsOneOf(const char* Key, const char* A, const char* B, const char* C) {
    return qstrcmp(Key, A) == 0 || qstrcmp(Key, B) == 0 || qstrcmp(Key, C) == 0;
  }
  // A reference, so the string given to the constructor has to outlive the changer.
  const QString& FName;
  int FCorrection;
};

}  // namespace

// FORMINFO is a key table of the skin data's own fields.
class TbsSkinData::TFormInfo : public TbsKeyedRecord {
 public:
  explicit TFormInfo(TbsSkinData& Data) : FData(Data) {}
  void Keys(TSkinKeys& K) override { FData.FormInfoKeys(K); }
  void Read(const IniFile& Ini) { ReadSection(Ini, FormInfoSection); }
  // The section is erased first, so keys that FormInfoKeys does not name vanish from a file that
  // is saved over.
  void Write(IniFile& Ini) { WriteSection(Ini, FormInfoSection, true); }

 protected:
  // ReadSection calls this after the last key is read, when the corner points, the client
  // rectangle and the mask area are all in place to be compared.
  void AfterRead() override { FData.CompleteFormInfo(); }

 private:
  TbsSkinData& FData;
};

QEvent::Type TbsSkinDataEvent::EventType() {
  // The type is registered once, on the first call, and shared by all events of this class, so a
  // receiver can recognise them by comparing type() with this value.
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

// The window records and the colours are created here and afterwards only reset in place, which is
// why the methods below use them without a null check.
TbsSkinData::TbsSkinData(QObject* AOwner)
    : QObject(AOwner),
      PopupWindow(std::make_unique<TbsDataSkinPopupWindow>()),
      LayerFrame(std::make_unique<TbsDataSkinLayerFrame>()),
      HintWindow(std::make_unique<TbsDataSkinHintWindow>()),
      FSkinColors(std::make_unique<TbsSkinColors>()) {}

TbsSkinData::~TbsSkinData() {
  // Empty is raised before the records go, so anything that checks it meanwhile sees no skin. The
  // forms get no message from here.
  Empty = true;
  ClearObjects();
}

// One table serves both directions: a reading visitor fills each field and a writing one stores
// it. The numbers passed along are the values for a missing key, -1 for picture indexes and 0 for
// sizes. Changing a key string makes existing skin files fall back to those values.
void TbsSkinData::FormInfoKeys(TSkinKeys& K) {
  K.Point("lefttoppoint", LTPoint);
  K.Point("righttoppoint", RTPoint);
  K.Point("leftbottompoint", LBPoint);
  K.Point("rightbottompoint", RBPoint);
  K.Rect("clientrect", ClRect);
  K.Integer("bgpictureindex", BGPictureIndex, -1);
  K.Integer("mdibgpictureindex", MDIBGPictureIndex, -1);
  K.Flag("leftstretch", LeftStretch);
  K.Flag("rightstretch", RightStretch);
  K.Flag("topstretch", TopStretch);
  K.Flag("bottomstretch", BottomStretch);
  K.Flag("stretcheffect", StretchEffect);
  K.StretchType("stretchtype", StretchType);
  K.Flag("mdibgstretcheffect", MDIBGStretchEffect);
  K.StretchType("mdibgstretchtype", MDIBGStretchType);
  K.Rect("maskrectarea", MaskRectArea);
  K.Point("hittestlefttoppoint", HitTestLTPoint);
  K.Point("hittestrighttoppoint", HitTestRTPoint);
  K.Point("hittestleftbottompoint", HitTestLBPoint);
  K.Point("hittestrightbottompoint", HitTestRBPoint);
  K.Rect("buttonsrect", ButtonsRect);
  K.Rect("captionrect", CaptionRect);
  K.Integer("buttonsoffset", ButtonsOffset, 0);
  K.Flag("buttonsinleft", CapButtonsInLeft);
  K.Flag("mainmenupopupup", MainMenuPopupUp);
  K.Integer("borderwidth", BorderW, 0);
  K.Flag("autorenderinginactiveimage", AutoRenderingInActiveImage);
  K.InActiveEffect("inactiveeffect", InActiveEffect);
  K.Integer("formminwidth", FormMinWidth, 0);
  K.Integer("formminheight", FormMinHeight, 0);
  K.Flag("mditabstransparent", MDITabsTransparent);
  K.Flag("mainmenubartransparent", MainMenuBarTransparent);
}

// Settles values that depend on each other once FORMINFO is read. Unset hit-test points take the
// corners as stored, then the corners are limited to the client rectangle, and a second fill
// serves points whose corner was itself zero until then. Swapping the first fill and the limiting
// would give the hit test the moved corners.
void TbsSkinData::CompleteFormInfo() {
  // A hit-test point is unset while it is the zero point, which a missing key reads as; a point with one
  // zero coordinate lies on the picture's edge and stays as stored, so a stored skin loads as it was.
  TPoint* const hitTest[4] = {&HitTestLTPoint, &HitTestRTPoint, &HitTestLBPoint, &HitTestRBPoint};
  const TPoint* const corner[4] = {&LTPoint, &RTPoint, &LBPoint, &RBPoint};
  const auto fillUnsetHitTestPoints = [&] {
    for (int i = 0; i < 4; ++i)
      if (*hitTest[i] == TPoint()) *hitTest[i] = *corner[i];
  };
  // The name decides, not the picture, because a read with an empty folder fills in the names
  // while FMask is not loaded.
  const bool masked = !FMaskName.isEmpty();
  if (masked) {
    if (IsNullRect(MaskRectArea)) {
      MaskRectArea = ClRect;
    } else {
      // The mask area grows until it covers the client rectangle. With a client rectangle of 10,
      // 10, 90, 90 and a mask area of 20, 5, 80, 95 (left, top, right, bottom) the result is 10,
      // 5, 90, 95.
      MaskRectArea.Left = std::min(MaskRectArea.Left, ClRect.Left);
      MaskRectArea.Top = std::min(MaskRectArea.Top, ClRect.Top);
      MaskRectArea.Right = std::max(MaskRectArea.Right, ClRect.Right);
      MaskRectArea.Bottom = std::max(MaskRectArea.Bottom, ClRect.Bottom);
    }
    fillUnsetHitTestPoints();
  }
  // Corners that share an X or a Y, as when all of them are missing and read as zero, span no area
  // and are left alone.
  if (RBPoint.X != LTPoint.X && RBPoint.Y != LTPoint.Y) {
    // Each corner moves inward to the client edges on its own two sides if it lies beyond them.
    // With client left 8 and top 30, a top left point of (5, 5) becomes (8, 30), while (12, 40)
    // stays.
    LTPoint.X = std::max(LTPoint.X, ClRect.Left);
    LBPoint.X = std::max(LBPoint.X, ClRect.Left);
    LTPoint.Y = std::max(LTPoint.Y, ClRect.Top);
    RTPoint.Y = std::max(RTPoint.Y, ClRect.Top);
    RTPoint.X = std::min(RTPoint.X, ClRect.Right);
    RBPoint.X = std::min(RBPoint.X, ClRect.Right);
    LBPoint.Y = std::min(LBPoint.Y, ClRect.Bottom);
    RBPoint.Y = std::min(RBPoint.Y, ClRect.Bottom);
  }
  // A point still unset, as its corner was, takes the corner where it now lies, as the next load would.
  if (masked) fillUnsetHitTestPoints();
}

// SKINCOLORS is not among the sections asked for, so a skin without it still counts as one.
bool IsSkinIniFile(const IniFile& IniFile) {
  for (const QString* s : {&VersionSection, &PicturesSection, &FormInfoSection, &ObjectsSection, &ControlsSection})
    if (!IniFile.SectionExists(*s)) return false;
  return true;
}

// The new record has its name but has not been read from any INI and is in no list yet; both are
// up to the caller, who also has to handle the null for an unknown word.
std::unique_ptr<TbsDataSkinControl> CreateSkinControlRecord(const QString& Kind, const QString& AIDName) {
  for (const TControlKind& k : ControlKinds)
    if (Kind == QLatin1String(k.Word)) return k.Create(AIDName);
  return nullptr;
}

std::unique_ptr<TbsDataSkinObject> CreateSkinObjectRecord(const QString& Kind, const QString& AIDName) {
  for (const TObjectKind& k : ObjectKinds)
    if (Kind == QLatin1String(k.Word)) return k.Create(AIDName);
  return nullptr;
}

// Expects a cleared skin, because the active pictures and both record lists are appended to, not
// replaced. An exception leaves the skin partly filled, and the caller has to clear it.
void TbsSkinData::ReadSkinSections(const IniFile& Ini, const QString& SkinFolder) {
  SkinName = Ini.ReadString(VersionSection, QStringLiteral("skinname"));
  SkinAuthor = Ini.ReadString(VersionSection, QStringLiteral("skinauthor"));
  AuthorEmail = Ini.ReadString(VersionSection, QStringLiteral("authoremail"));
  AuthorURL = Ini.ReadString(VersionSection, QStringLiteral("authorurl"));
  SkinComments = Ini.ReadString(VersionSection, QStringLiteral("skincomments"));
  FPictureName = PictureFileName(Ini.ReadString(PicturesSection, QStringLiteral("picture")));
  FInActivePictureName = PictureFileName(Ini.ReadString(PicturesSection, QStringLiteral("inactivepicture")));
  FMaskName = PictureFileName(Ini.ReadString(PicturesSection, QStringLiteral("mask")));
  QStringList names;
  IniReadStrings(Ini, PicturesSection, ActivePicturesList, names);
  for (QString& name : names) name = PictureFileName(name);
  // With an empty folder only the names are taken over, and the picture members stay as they were.
  if (!SkinFolder.isEmpty()) {
    FPicture = LoadSkinPicture(SkinFolder, FPictureName);
    FInActivePicture = LoadSkinPicture(SkinFolder, FInActivePictureName);
    FMask = LoadSkinPicture(SkinFolder, FMaskName);
    // The pictures are appended in the order of their names, so picture i belongs to name i and
    // the indexes stored in the records find the right one.
    for (const QString& name : names) FActivePictures.push_back(ReadBitmapFile(SkinPicturePath(SkinFolder, name)));
  }
  FActivePicturesNames = names;
  // Has to come after the mask name is set, since CompleteFormInfo looks at FMaskName to decide
  // whether the mask area and hit-test points need filling.
  TFormInfo(*this).Read(Ini);
  PopupWindow->LoadFromFile(Ini);
  LayerFrame->LoadFromFile(Ini);
  HintWindow->LoadFromFile(Ini);
  FSkinColors->LoadFromFile(Ini);
  ReadRecordIndex(Ini, ObjectsSection, ObjectKinds, ObjectList);
  ReadRecordIndex(Ini, ControlsSection, ControlKinds, CtrlList);
}

void TbsSkinData::LoadFromFile(const QString& FileName) {
  IniFile ini;
  // The check and the read both work on this one copy of the text.
  ini.SetText(IniFile(FileName).Text());
  // Leaves before BeginSkinChange, so the current skin stays and no form hears of the attempt.
  if (!IsSkinIniFile(ini)) return;
  BeginSkinChange();
  const QString folder = QFileInfo(FileName).absolutePath() + u'/';
  try {
    ReadSkinSections(ini, folder);
  } catch (...) {
    // Half a skin is no skin: the forms learn that the old one is gone before the error goes up.
    AbandonSkinChange();
    throw;
  }
  // Stands outside the try block, so an exception from OnLoadData does not throw away a skin that
  // was read in full. Nothing may touch the object after this call, as the handler may have
  // deleted it.
  EndSkinChange();
}

// The forms are told before ClearAll, while the old pictures and records still exist, but Empty
// and ChangeSkinDataProcess are already set, so a handler can tell that the skin is on its way
// out.
void TbsSkinData::BeginSkinChange() {
  Empty = true;
  ChangeSkinDataProcess = true;
  SendSkinDataMessage(WM_BEGINSKINCHANGE);
  ClearAll();
}

void TbsSkinData::EndSkinChange() {
  // Cleared before the callback and the messages, so that they all see a loaded skin.
  // ChangeSkinDataProcess stays set through WM_SKINCHANGED and drops just before WM_ENDSKINCHANGE.
  Empty = false;
  // OnLoadData may delete this object; the guard then reads null and the method returns without
  // touching a member.
  const QPointer<TbsSkinData> alive(this);
  if (OnLoadData) OnLoadData(this);
  if (!alive) return;
  SendSkinDataMessage(WM_SKINCHANGED);
  ChangeSkinDataProcess = false;
  SendSkinDataMessage(WM_ENDSKINCHANGE);
}

void TbsSkinData::AbandonSkinChange() {
  // ClearAll also sets Empty, so both messages below find a skin that holds nothing.
  ClearAll();
  ChangeSkinDataProcess = false;
  SendSkinDataMessage(WM_SKINCHANGED);
  SendSkinDataMessage(WM_ENDSKINCHANGE);
}

void WriteSkinSections(TbsSkinData& D, IniFile& Ini) {
  Ini.EraseSection(VersionSection);
  Ini.WriteInteger(VersionSection, QStringLiteral("ver"), 1);
  Ini.WriteString(VersionSection, QStringLiteral("skinname"), D.SkinName);
  Ini.WriteString(VersionSection, QStringLiteral("skinauthor"), D.SkinAuthor);
  Ini.WriteString(VersionSection, QStringLiteral("authoremail"), D.AuthorEmail);
  Ini.WriteString(VersionSection, QStringLiteral("authorurl"), D.AuthorURL);
  Ini.WriteString(VersionSection, QStringLiteral("skincomments"), D.SkinComments);

  Ini.EraseSection(PicturesSection);
  // A picture that is not held is written with an empty name, so the saved skin does not ask for a
  // file that StoreToDisk would not write.
  auto name = [](const QImage& picture, const QString& n) { return picture.isNull() ? QString() : PictureFileName(n); };
  Ini.WriteString(PicturesSection, QStringLiteral("picture"), name(D.FPicture, D.FPictureName));
  Ini.WriteString(PicturesSection, QStringLiteral("inactivepicture"), name(D.FInActivePicture, D.FInActivePictureName));
  Ini.WriteString(PicturesSection, QStringLiteral("mask"), name(D.FMask, D.FMaskName));
  QStringList names;
  // The names are written in list order, without dropping any, because a record's picture index
  // counts positions in this list.
  for (const QString& n : D.FActivePicturesNames) names << PictureFileName(n);
  IniWriteStrings(Ini, PicturesSection, ActivePicturesList, names);

  TbsSkinData::TFormInfo(D).Write(Ini);
  D.PopupWindow->SaveToFile(Ini);
  D.LayerFrame->SaveToFile(Ini);
  D.HintWindow->SaveToFile(Ini);
  Ini.EraseSection(ColorsSection);
  D.SkinColors().SaveToFile(Ini);
  WriteRecordIndex(Ini, ObjectsSection, D.ObjectList);
  WriteRecordIndex(Ini, ControlsSection, D.CtrlList);
}

void TbsSkinData::SaveToFile(const QString& FileName) {
  // The whole text is built in memory and replaces the file in one step.
  IniFile ini;
  // Starting from the present text keeps the sections that are not a skin's own; a new file starts
  // from an empty INI.
  if (QFileInfo::exists(FileName)) ini.SetText(IniFile(FileName).Text());
  WriteSkinSections(*this, ini);
  QString reason;
  if (!WriteFileSafely(FileName, ini.Text().toUtf8(), &reason)) throw ESkinError(SkinErrorCannotWrite(FileName, reason));
}

void TbsSkinData::StoreToDisk(const QString& AFileName) {
  // The INI goes first, so when it cannot be written the exception stops the method before any
  // picture file is touched.
  SaveToFile(AFileName);
  const QString folder = QFileInfo(AFileName).absolutePath() + u'/';
  auto store = [&](const QImage& picture, const QString& name) {
    const QString file = PictureFileName(name);
    // A picture without a name has no file to go to, and a name without a picture has nothing to
    // write; both are passed over.
    if (!picture.isNull() && !file.isEmpty()) WriteBitmapFile(picture, folder + file);
  };
  store(FPicture, FPictureName);
  store(FInActivePicture, FInActivePictureName);
  store(FMask, FMaskName);
  // The two lists can differ in length, for instance when only names were read. Three names with
  // two pictures store two files.
  const size_t n = std::min<size_t>(FActivePictures.size(), size_t(FActivePicturesNames.size()));
  for (size_t i = 0; i < n; ++i) store(FActivePictures[i], FActivePicturesNames[qsizetype(i)]);
}

// Empties what the records and active pictures hold but keeps the form picture, its inactive twin,
// the mask and their names, which ClearAll drops. No message is sent.
void TbsSkinData::ClearObjects() {
  ObjectList.clear();
  CtrlList.clear();
  FActivePictures.clear();
  // These indexes point into FActivePictures, which is now empty, so they go back to -1, meaning
  // no picture.
  LayerFrame->PictureIndex = -1;
  PopupWindow->WindowPictureIndex = -1;
  HintWindow->WindowPictureIndex = -1;
  FActivePicturesNames.clear();
  FSkinColors->SetColorsToDefault();
}

// Sends no message itself; the methods that call it decide when the forms are told.
void TbsSkinData::ClearAll() {
  ClearObjects();
  FPicture = QImage();
  FMask = QImage();
  FInActivePicture = QImage();
  FPictureName.clear();
  FInActivePictureName.clear();
  FMaskName.clear();
  Empty = true;
}

void TbsSkinData::ClearSkin() {
  // Unlike a load, this clears before the first message, so the forms find an empty skin in all
  // three.
  ClearAll();
  SendSkinDataMessage(WM_BEGINSKINCHANGE);
  SendSkinDataMessage(WM_SKINCHANGED);
  SendSkinDataMessage(WM_ENDSKINCHANGE);
}

// With duplicate names the first record wins. The result is a position in the list, so it is good
// only until the list changes.
int TbsSkinData::GetIndex(const QString& AIDName) const {
  for (size_t i = 0; i < ObjectList.size(); ++i)
    if (ObjectList[i]->IDName == AIDName) return int(i);
  return -1;
}

int TbsSkinData::GetControlIndex(const QString& AIDName) const {
  for (size_t i = 0; i < CtrlList.size(); ++i)
    if (CtrlList[i]->IDName == AIDName) return int(i);
  return -1;
}

void TbsSkinData::AddBitMap(const QString& FileName) {
  // Read before either list is touched, so a failed read that throws leaves pictures and names in
  // step.
  QImage picture = ReadBitmapFile(FileName);
  FActivePicturesNames << PictureFileName(FileName);
  FActivePictures.push_back(std::move(picture));
}

// Later pictures move down by one: after deleting index 1 of four, the former picture 2 is at 1.
// Indexes held by records are not adjusted here.
void TbsSkinData::DeleteBitMap(int Index) {
  if (Index < 0 || size_t(Index) >= FActivePictures.size()) throw ESkinError(SkinErrorListIndex(Index));
  // The name list has its own check because it may be shorter than the picture list.
  if (Index < FActivePicturesNames.size()) FActivePicturesNames.removeAt(Index);
  FActivePictures.erase(FActivePictures.begin() + Index);
}

// Delivers M to the forms one after another and returns when all have handled it. An owner that is
// a window is served first unless layered borders are on; then it takes its ordinary place among
// the others.
void TbsSkinData::SendSkinDataMessage(int M) {
  if (FBuilderMode) return;
  auto send = [&](QWidget* form) {
    // Each form gets a fresh event, so one handler's changes to it do not reach the next form. It
    // can live on the stack because sendEvent is synchronous and does not take ownership.
    TbsSkinDataEvent event(M, this);
    QCoreApplication::sendEvent(form, &event);
  };
  auto* owner = qobject_cast<QWidget*>(parent());
  QWidget* served = nullptr;
  if (owner && owner->isWindow() && !FShowLayeredBorders) {
    send(owner);
    served = owner;
  }
  std::vector<QPointer<QWidget>> forms;
  // The class is matched by its exact name, which needs no header for it; a subclass with its own
  // meta-object would not be left out.
  for (QWidget* w : ScreenForms())
    if (w != served && qstrcmp(w->metaObject()->className(), "TbsFormLayerWindow") != 0) forms.emplace_back(w);
  // With layered borders and a layer frame picture, the form shown last is served first. The index
  // is read at each call, so during a load WM_BEGINSKINCHANGE follows the old skin and
  // WM_SKINCHANGED the new one.
  if (FShowLayeredBorders && LayerFrame->PictureIndex != -1) std::reverse(forms.begin(), forms.end());
  // A form may close another while it handles the message.
  for (const QPointer<QWidget>& form : forms)
    if (form) send(form);
}

void TbsSkinData::SetSkinnableForm(bool Value) {
  if (FSkinnableForm == Value) return;
  // Stored before the message goes out, so handlers already read the new value; setting the same
  // value again sends nothing.
  FSkinnableForm = Value;
  SendSkinDataMessage(WM_SKINNABLEFORMCHANGED);
}

void TbsSkinData::SetShowLayeredBorders(bool Value) {
  if (FShowLayeredBorders == Value) return;
  // The new value already decides the order in which this very message is delivered.
  FShowLayeredBorders = Value;
  SendSkinDataMessage(WM_LAYEREDBORDERSCHANGED);
}

void TbsSkinData::SetAeroBlurEnabled(bool Value) {
  if (FAeroBlurEnabled == Value) return;
  FAeroBlurEnabled = Value;
  SendSkinDataMessage(WM_AEROBLURCHANGED);
}

TbsResourceStrData* TbsSkinData::ResourceStrData() const { return FResourceStrData; }

void TbsSkinData::SetResourceStrData(TbsResourceStrData* Value) {
  // There is no test for an equal value here, so setting the same component again still notifies
  // the forms.
  FResourceStrData = Value;
  SendSkinDataMessage(WM_RESSTRDATACHANGED);
}

// Key tables pass their fields by reference, so the changer edits the records in place and a later
// save writes the new values. Corrections add up: two calls with 2 raise the heights by 4. No
// message is sent, so the forms do not learn of the change from here.
void TbsSkinData::GlobalChangeFont(const QString& ANewFontName, int AFontHeightCorrection) {
  TFontChanger changer(ANewFontName, AFontHeightCorrection);
  HintWindow->Keys(changer);
  for (const auto& object : ObjectList) object->Keys(changer);
  for (const auto& control : CtrlList) control->Keys(changer);
}

}  // namespace tavrino::skin

// Included here so the meta-object code is generated even when the header joins an existing build.
#include "moc_skindata.cpp"
