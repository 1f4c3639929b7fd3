// The area property pages: the common page of position, border and entry effect beside one page per
// area kind. Loading fills them from the area's element; every control writes its change at once into
// the element and into the area's element on the design screen.
#include <QLabel>
#include <QMenu>

#include "app/main/bordertable.h"
#include "app/device/formbuild.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "app/base/guarded.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/errors.h"
#include "platform/base/strutils.h"
#include "platform/base/timer.h"
#include "platform/graphics/canvas.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

// A stored number a hand edit may have spoiled: the loader fails with the number's error.
int StoredInt(const IFreeNode& Area, const QString& Key) { return StrToInt(Area->GetAttribute(Key)); }

// The language group of the effects the card model offers; any model but these three has the plain list.
QString AnimateTypesGroup(const QString& Model) {
  // Model "30" gives 动画类型30, while a model such as "20" falls back to the plain 动画类型, so the
  // caller gets a usable group name for models without a list of their own.
  const bool known = Model == QLatin1String("10") || Model == QLatin1String("30") || Model == QLatin1String("50");
  return QStringLiteral("动画类型") + (known ? Model : QString());
}

// An effect's name in the effect lists of any card model, or its number where none has it.
QString AnimateTypeName(const QString& Effect) {
  // A missing services object or an unloaded language leaves the config node empty. The loops
  // below then find nothing and the number itself is returned.
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode config = dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("配置参数")) : IFreeNode();
  // The plain list is searched first, then 10, 30 and 50, and the first match wins: an effect
  // number named differently in two lists gets the name from the earlier one.
  for (const QString& model : {QString(), QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("50")}) {
    const IFreeNode list = config ? config->SelectSingleNode(AnimateTypesGroup(model)) : IFreeNode();
    // The test on the list inside the loop condition skips a model whose group is absent, without
    // ending the search in the others.
    for (int i = 0; list && i < list->ChildCount(); ++i) {
      const IFreeNode item = list->ChildNodes(i);
      // Values are compared as text, so a stored "07" does not match an entry "7". Entries without
      // a value are passed over.
      if (item->HasAttribute(QStringLiteral("值")) && item->GetAttribute(QStringLiteral("值")) == Effect)
        return item->GetAttribute(dockey::Name);
    }
  }
  return Effect;
}

}  // namespace

// Builds the widgets once and connects their handlers; texts and list entries come later from
// LoadAreaPagesCaptions and FillAreaPageCombos, which dereference these pointers and so must run
// after it. PageControl1 must already exist, as the element sheet is put into it.
void TfmMain::BuildAreaPages() {
  tbElement = new rz::TRzTabSheet;
  tbElement->setObjectName(QStringLiteral("tbElement"));
  tbElement->SetPageControl(PageControl1);
  // The sheet has no tab for the user to click; LoadElementProperties brings it up through
  // ShowPropertyPage.
  tbElement->SetTabVisible(false);

  // The common pages take the left 420 pixels and end at x = 422; the pages per kind start at 426,
  // leaving a gap of 4.
  PageControl4 = MakeControl<rz::TRzPageControl>(tbElement, "PageControl4", QRect(2, 2, 420, 236));
  const auto sheet = [](rz::TRzPageControl* Control, const char* Name, const QString& Caption, bool TabVisible) {
    auto* p = new rz::TRzTabSheet;
    p->setObjectName(QLatin1String(Name));
    p->SetCaption(Caption);
    p->SetPageControl(Control);
    p->SetTabVisible(TabVisible);
    return p;
  };
  TabSheet1 = sheet(PageControl4, "TabSheet1", QStringLiteral("特效设置"), true);
  TabSheet2 = sheet(PageControl4, "TabSheet2", QStringLiteral("背景设置"), true);

  GroupBox11 = MakeControl<rz::TRzGroupBox>(TabSheet1, "GroupBox11", QRect(4, 4, 404, 48));
  GroupBox11->SetCaption(QStringLiteral("区域设置"));
  // Each row holds the addresses of the member pointers, so the loop below both creates the
  // controls and stores them in the window's fields.
  const struct {
    QLabel** Caption;
    const char* CaptionName;
    QString Text;
    rz::TRzEdit** Edit;
    const char* EditName;
  } position[] = {{&Label16, "Label16", QStringLiteral("起点X"), &edtPX, "edtPX"},
                  {&Label22, "Label22", QStringLiteral("起点Y"), &edtPY, "edtPY"},
                  {&Label23, "Label23", QStringLiteral("区域宽度"), &edtPW, "edtPW"},
                  {&Label24, "Label24", QStringLiteral("区域高度"), &edtPH, "edtPH"}};
  // Each pair takes 100 pixels: captions stand at 6, 106, 206 and 306, edits 50 further on. The
  // last edit ends at 356 + 44 = 400, just inside the box width of 404.
  int x = 6;
  for (const auto& p : position) {
    *p.Caption = MakeCaption(GroupBox11, p.CaptionName, p.Text, x, 22);
    *p.Edit = MakeControl<rz::TRzEdit>(GroupBox11, p.EditName, QRect(x + 50, 18, 44, 22));
    x += 100;
  }
  // The position box shares its corner with GroupBox3 and is hidden to leave that place free. Its
  // edits are still filled on loading, so they must exist even though the box is not shown.
  GroupBox11->hide();

  GroupBox3 = MakeControl<rz::TRzGroupBox>(TabSheet1, "GroupBox3", QRect(4, 4, 200, 110));
  Label26 = MakeCaption(GroupBox3, "Label26", QStringLiteral("边框方向"), 6, 20);
  edtDirect1 = MakeControl<rz::TRzComboBox>(GroupBox3, "edtDirect1", QRect(70, 16, 120, 22));
  Label44 = MakeCaption(GroupBox3, "Label44", QStringLiteral("边框样式"), 6, 50);
  lstCustomBorder1 = MakeControl<rz::TRzComboBox>(GroupBox3, "lstCustomBorder1", QRect(70, 46, 94, 22));
  SpeedButton5 = MakeControl<rz::TRzToolbarButton>(GroupBox3, "SpeedButton5", QRect(166, 46, 24, 22));
  SpeedButton5->SetCaption(QStringLiteral("..."));
  SpeedButton5->SetFlat(false);
  edtBorderColor1 = MakeControl<rz::TRzComboBox>(GroupBox3, "edtBorderColor1", QRect(70, 76, 120, 22));
  // The area stores an entry's value: a typed one would be shown and never stored.
  edtDirect1->SetStyle(rz::csDropDownList);
  edtBorderColor1->SetStyle(rz::csDropDownList);

  GroupBox4 = MakeControl<rz::TRzGroupBox>(TabSheet1, "GroupBox4", QRect(208, 4, 200, 110));
  Label28 = MakeCaption(GroupBox4, "Label28", QStringLiteral("动画方式"), 6, 20);
  edtAnimateStyle = MakeControl<rz::TRzComboBox>(GroupBox4, "edtAnimateStyle", QRect(70, 16, 120, 22));
  edtAnimateStyle->SetStyle(rz::csDropDownList);
  lbAnimateSpeed = MakeCaption(GroupBox4, "lbAnimateSpeed", QStringLiteral("动画速度"), 6, 50);
  edtMoveSpeed = MakeControl<rz::TRzSpinEdit>(GroupBox4, "edtMoveSpeed", QRect(70, 46, 60, 22));
  edtMoveSpeed->SetMin(kMinAnimateSpeed);
  edtMoveSpeed->SetMax(kMaxAnimateSpeed);
  // Typing is allowed, so the change handler also sees half-entered numbers; it passes the box
  // through KeptTypedValue before storing anything.
  edtMoveSpeed->SetAllowKeyEdit(true);
  Label30 = MakeCaption(GroupBox4, "Label30", QStringLiteral("停留时间"), 6, 80);
  edtStayTime = MakeControl<rz::TRzSpinEdit>(GroupBox4, "edtStayTime", QRect(70, 76, 60, 22));
  edtStayTime->SetMax(kMaxStaySeconds);
  edtStayTime->SetAllowKeyEdit(true);

  // None of these sheets has a visible tab. The kind of the loaded area decides which one
  // ShowEditPage activates.
  PageControl3 = MakeControl<rz::TRzPageControl>(tbElement, "PageControl3", QRect(426, 2, 520, 236));
  tbWordShowEdit = sheet(PageControl3, "tbWordShowEdit", QStringLiteral("字幕编辑"), false);
  tbTextEdit = sheet(PageControl3, "tbTextEdit", QStringLiteral("文本编辑"), false);
  tbClockEdit = sheet(PageControl3, "tbClockEdit", QStringLiteral("时钟编辑"), false);
  tbCOMEdit = sheet(PageControl3, "tbCOMEdit", QStringLiteral("计时温度编辑"), false);
  tbCount = sheet(PageControl3, "tbCount", QStringLiteral("计时文本"), false);
  tbPictureEdit = sheet(PageControl3, "tbPictureEdit", QStringLiteral("图片编辑"), false);
  tbGifEdit = sheet(PageControl3, "tbGifEdit", QStringLiteral("动画编辑"), false);
  tbVirutClock = sheet(PageControl3, "tbVirutClock", QStringLiteral("模拟时钟"), false);
  tbAnimateWord = sheet(PageControl3, "tbAnimateWord", QStringLiteral("炫酷字"), false);

  PageControl4->SetActivePage(TabSheet1);
  PageControl4->hide();

  // Turns a member function without parameters into the callback form the lists expect, dropping
  // the sender. The handler runs inside RunGuarded, as do the two text handlers connected below.
  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  edtDirect1->OnChange = guarded(&TfmMain::edtDirect1Change);
  edtBorderColor1->OnChange = guarded(&TfmMain::edtBorderColor1Change);
  edtAnimateStyle->OnChange = guarded(&TfmMain::edtAnimateStyleChange);
  // textChanged is emitted for text set by code as well as for typing, so loading an area also
  // lands in these handlers. Their check of IsLoading is what keeps the load from writing back.
  connect(edtMoveSpeed, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtMoveSpeedChange(); }); });
  connect(edtStayTime, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtStayTimeChange(); }); });
  // Setting Handled tells the page control that the background is already drawn. The tab index is
  // not used: the tabs share one background.
  PageControl4->OnPaintTabBackground = [this](QObject*, TCanvas& Canvas, int, const TRect& Rect, bool& Handled) {
    PageControl4DrawTab(Canvas, Rect.ToQRect());
    Handled = true;
  };
  // The text is black whatever the tab's index or text style, to match the plain window background
  // painted above.
  PageControl4->OnGetTextColor = [](QObject*, int, rz::TRzTextStyle, TColor& Color, bool& Handled) {
    Color = clBlack;
    Handled = true;
  };

  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildSubtitlePage();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildKindPages();
  BuildImagePages();
}

void TfmMain::PageControl4DrawTab(TCanvas& Canvas, const QRect& Rect) { Canvas.FillRect(Rect, clWindow); }

// repaint draws at once instead of queueing an update. A null sender, or one that is no widget,
// fails the cast and is ignored.
void TfmMain::OnRefreshLEDScreen(QObject* Sender) {
  if (auto* w = qobject_cast<QWidget*>(Sender)) w->repaint();
}

bool TfmMain::TreeView1Editing(rz::TTreeNode*) { return true; }

// The menus and the actions that open them are switched together, and FDevicesFinding takes the
// opposite value: passing false greys out both menus and sets the flag to true.
void TfmMain::SetDeviceMenusEnabled(bool Enabled) {
  S1->setEnabled(Enabled);
  S1->menuAction()->setEnabled(Enabled);
  O1->setEnabled(Enabled);
  O1->menuAction()->setEnabled(Enabled);
  FDevicesFinding = !Enabled;
}

void TfmMain::LoadAreaPagesCaptions() {
  // A label keeps its old size when its text changes, so it is resized to fit the words of the
  // newly loaded language.
  const auto caption = [](QLabel* l, const QString& path) {
    l->setText(LangText(path));
    l->adjustSize();
  };
  GroupBox11->SetCaption(LangText(QStringLiteral("主界面元素/区域设置")));
  caption(Label16, QStringLiteral("主界面元素/起点X"));
  caption(Label22, QStringLiteral("主界面元素/起点Y"));
  caption(Label23, QStringLiteral("主界面元素/区域宽度"));
  caption(Label24, QStringLiteral("主界面元素/区域高度"));
  TabSheet1->SetCaption(LangText(QStringLiteral("主界面元素/特效设置")));
  TabSheet2->SetCaption(LangText(QStringLiteral("主界面元素/背景设置")));
  caption(Label26, QStringLiteral("主界面元素/边框方向"));
  caption(Label44, QStringLiteral("主界面元素/边框自定义"));
  caption(Label28, QStringLiteral("主界面元素/元素动画方式"));
  caption(lbAnimateSpeed, QStringLiteral("主界面元素/元素动画速度"));
  caption(Label30, QStringLiteral("主界面元素/停留时间"));
  chkSingleLine->SetCaption(LangText(QStringLiteral("主界面元素/字幕单行显示")));
  rzcbContinue->SetCaption(LangText(QStringLiteral("主界面元素/连续移动")));
  rzrbContinueToLeft->SetCaption(LangText(QStringLiteral("主界面元素/连续左移")));
  rzrbContinueToTop->SetCaption(LangText(QStringLiteral("主界面元素/连续上移")));
  rzrbContinueToRight->SetCaption(LangText(QStringLiteral("主界面元素/连续右移")));
  caption(lbInsert, QStringLiteral("主界面元素/首尾间隔"));
  RzButton2->SetCaption(LangText(QStringLiteral("显示屏编辑界面/确定按钮")));
  // The two effect tabs reuse the language entries of Label28 and rzcbContinue, so changing one of
  // those entries alters both places.
  tbNormalEffect->SetCaption(LangText(QStringLiteral("主界面元素/元素动画方式")));
  tbContinueEffect->SetCaption(LangText(QStringLiteral("主界面元素/连续移动")));
  LoadKindPagesCaptions();
  LoadImagePagesCaptions();
}

void TfmMain::FillAreaPageCombos() {
  FillCombosFromConfig({edtDirect1}, QStringLiteral("边框方向"));
  FillCombosFromConfig({edtBorderColor1}, QStringLiteral("边框颜色"));
  FillCombosFromSysParams({lstCustomBorder1}, QString::fromLatin1(kCustomBorderSection));
  // The effect list depends on the card model, so it is filled by its own method, here with the
  // model already in force.
  LoadAnimateTypes(FCardModel);
  FillKindPageCombos();
}

void TfmMain::LoadAnimateTypes(const QString& Model) {
  // Must be stored before the list is filled: ShowAreaEffect takes the model from this field and
  // not from a parameter.
  FCardModel = Model;
  // Taken before the refill, because the branch without an area's effect to show restores the
  // choice by position.
  const int position = edtAnimateStyle->ItemIndex();
  // The list shows the effect of the area on the pages, not whatever now stands at the old place.
  const IFreeNode area = SelectedArea();
  // Only a subtitle counts as continuous, and a missing or unreadable flag counts as false. Such
  // an area stores a direction in the effect attribute, which must not be looked up in the effect
  // list.
  const bool continuous = area && area->NodeName().compare(QStringLiteral("字幕"), Qt::CaseInsensitive) == 0 &&
                          area->HasAttribute(dockey::Continuous) &&
                          TextToBoolDef(area->GetAttribute(dockey::Continuous), false);
  if (area && !continuous) {
    ShowAreaEffect(area);
  } else {
    FillCombosFromConfig({edtAnimateStyle}, AnimateTypesGroup(Model));
    // The old position is cut to the new length: position 5 in a list of 4 entries becomes 3. No
    // choice stays no choice (-1), and an empty list gives -1 as well.
    edtAnimateStyle->SetItemIndex(std::min(position, edtAnimateStyle->Count() - 1));
  }
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode entry =
      dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("配置参数/动画类型") + Model) : IFreeNode();
  const QString key = QStringLiteral("背景显示");
  // The model is appended as it is, without the fallback of AnimateTypesGroup. A model with no
  // group of its own, or a group without the flag, therefore hides the background tab even though
  // the plain effect list is in use.
  TabSheet2->SetTabVisible(entry && entry->HasAttribute(key) && TextToBoolDef(entry->GetAttribute(key), false));
}

// Fills the effect list for the current model and selects the area's stored effect by value, not
// by position. The area must not be null; both callers make sure of that.
void TfmMain::ShowAreaEffect(const IFreeNode& Area) {
  FillCombosFromConfig({edtAnimateStyle}, AnimateTypesGroup(FCardModel));
  const QString effect = Area->GetAttribute(dockey::AnimateStyle);
  int index = edtAnimateStyle->Values().indexOf(effect);
  if (index < 0) {
    // An effect this card's list does not offer is still what the area plays and sends: it is named, with
    // a word that the list lacks it, so that the list never shows another effect than the area's.
    edtAnimateStyle->AddItemValue(LangText(QStringLiteral("主界面元素/动画不在列表")).arg(AnimateTypeName(effect)), effect);
    // The entry just added is the last one: after 12 listed effects it has index 12, and Count() -
    // 1 gives the same.
    index = edtAnimateStyle->Count() - 1;
  }
  edtAnimateStyle->SetItemIndex(index);
}

// Reads the number to store for the chosen entry. With nothing chosen in a list of two or more, it
// selects the second entry and returns 1 without reading that entry's value, so calling it can
// change the list.
int TfmMain::GetComboValue(rz::TRzComboBox* Combo) {
  if (Combo->ItemIndex() < 0 && Combo->Count() > 1) {
    Combo->SetItemIndex(1);
    return 1;
  }
  // A colour box holds its colours as the items' objects.
  if (auto* colors = qobject_cast<rz::TColorBox*>(Combo)) return Combo->ItemIndex() < 0 ? Combo->Count() - 1 : colors->Colors(Combo->ItemIndex());
  bool ok = false;
  const int value = Combo->GetItemValue(Combo->ItemIndex()).toInt(&ok);
  // An entry whose value is no number yields the last index instead: in a list of 8 entries, 7.
  return ok ? value : Combo->Count() - 1;
}

void TfmMain::ShowEditPage(rz::TRzTabSheet* Page) {
  PageControl3->SetActivePage(Page);
  // The page is redrawn at once rather than on the next pass of the event loop, except while
  // IsComBusy is set.
  if (!IsComBusy) PageControl3->repaint();
}

// Gives the design screen's active element, not one looked up by the node. The two agree because
// LoadElementProperties makes the node's element active; the change handlers rely on that when
// they write to both the area and the element.
TLEDElement* TfmMain::SelectedAreaElement() const {
  rz::TTreeNode* node = TreeView1->Selected();
  TfmScreenDesign* design = node && node->Level() == 2 ? DesignOf(node) : nullptr;
  return design ? design->LEDScreen1->ActiveElement() : nullptr;
}

// The result may be empty, so callers test it before use.
IFreeNode TfmMain::SelectedArea() const { return FindElementXML(TreeView1->Selected()); }

// Moves the pages to the area of a tree node. The two checks throw before anything is touched;
// after them the boxes are filled, the matching screen element is found and set, and the page of
// the kind is loaded. Both the normal and the failing path end in finish.
void TfmMain::LoadElementProperties(rz::TTreeNode* Node) {
  if (!Node) throw Exception(LangText(QStringLiteral("主界面元素/当前元素结点不存在")));
  if (Node->Level() != 2) throw Exception(LangText(QStringLiteral("主界面元素/当前不是元素级别")));
  // This flush and the two after it run before IsLoading is set and before the boxes take the new
  // area's values, so pending work still meets the boxes as they were.
  FlushSubtitleRender();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushImageThresholds();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushCoolWordRebuild();
  tmrRVEChange->SetEnabled(false);
  // While this is set the change handlers return at once. Without it, filling a box would store
  // its value as if the user had typed it.
  IsLoading = true;
  chkSingleLine->hide();
  rzcbContinue->hide();
  // Each kind enables what applies to it.
  edtStayTime->setEnabled(false);
  Label30->setEnabled(false);
  edtAnimateStyle->setEnabled(false);
  // Declared outside the try block so that finish can see it. It stays empty when the lookup
  // itself throws, and finish then leaves out the size step.
  IFreeNode area;
  // Also the page shown when loading fails before the kind is known, or when the kind matches no
  // row of the table below.
  rz::TRzTabSheet* page = tbWordShowEdit;
  const auto finish = [&] {
    PageControl4->show();
    PageControl4->SetActivePage(TabSheet1);
    ShowPropertyPage(tbElement);
    ShowEditPage(page);
    // Cleared on the failing path too; otherwise the change handlers would stay silent and later
    // edits would be lost.
    IsLoading = false;
    if (!area) return;
    // An area without this attribute gets "1" written into the document, so merely selecting an
    // area can add it.
    if (!area->HasAttribute(dockey::MaxSize)) area->SetAttribute(dockey::MaxSize, QStringLiteral("1"));
    ShowMaxSize(area);
  };
  try {
    area = GetElementXML(Node);
    // Reading through StoredInt makes a spoiled position fail the load here, before the screen
    // element is looked up or changed.
    edtPX->SetText(QString::number(StoredInt(area, dockey::Left)));
    edtPY->SetText(QString::number(StoredInt(area, dockey::Top)));
    edtPW->SetText(QString::number(StoredInt(area, dockey::Width)));
    edtPH->SetText(QString::number(StoredInt(area, dockey::Height)));

    const int borderType = StoredInt(area, dockey::BorderStyle);
    // Only the custom style is taken over from the stored number; another stored value is loaded
    // as no border.
    TLEDBorderStyle borderStyle = lbsNone;
    if (borderType == lbsUserCustom) {
      borderStyle = lbsUserCustom;
      const QString pattern = area->GetAttribute(dockey::BorderCustom);
      // A pattern the list lacks, for instance from a document made elsewhere, is first added as a
      // row. Both lists are filled from the same section, so both are refilled, and the pattern is
      // then searched again because it had no index before.
      if (lstCustomBorder1->findText(pattern) < 0) {
        AddCustomBorderRow(pattern);
        FillCombosFromSysParams({lstCustomBorder, lstCustomBorder1}, QString::fromLatin1(kCustomBorderSection));
      }
      lstCustomBorder1->SetItemIndex(lstCustomBorder1->findText(pattern));
      SpeedButton5->setEnabled(true);
    } else {
      lstCustomBorder1->SetItemIndex(0);
      SpeedButton5->setEnabled(false);
    }
    edtDirect1->SetItemIndex(StoredInt(area, dockey::BorderDirect));
    if (area->HasAttribute(dockey::BorderColor)) edtBorderColor1->SetItemIndex(StoredInt(area, dockey::BorderColor));
    // The speed and stay time go into the boxes as raw text. Their check as numbers comes further
    // down, when they are handed to the element.
    edtMoveSpeed->SetText(area->GetAttribute(dockey::AnimateSpeed));
    edtStayTime->SetText(area->GetAttribute(dockey::StaySeconds));
    const bool continuous =
        area->HasAttribute(dockey::Continuous) && TextToBoolDef(area->GetAttribute(dockey::Continuous), false);
    rzcbContinue->SetChecked(continuous);
    // Called directly, so the handler runs even when the box already had this state and setting it
    // changed nothing.
    rzcbContinueClick();
    gbVoice->hide();

    const TNodeData* data = NodeData(Node);
    TfmScreenDesign* design = DesignOf(Node);
    TLEDScreen* screen = design ? design->LEDScreen1 : nullptr;
    TLEDElement* element = nullptr;
    // The node and the screen element are matched by GUID, ignoring case, and the search stops at
    // the first hit. A missing design window or missing node data leaves the element null and
    // leads to the exception below.
    for (int i = 0; screen && data && i < screen->ElementCount() && !element; ++i)
      if (screen->Element(i)->GUID().compare(data->GUID(), Qt::CaseInsensitive) == 0) element = screen->Element(i);
    if (!element)
      throw Exception(LangText(QStringLiteral("主界面元素/找不到")) + Node->Text() +
                      (area->HasAttribute(LangText(QStringLiteral("主界面元素/编号")))
                           ? area->GetAttribute(LangText(QStringLiteral("主界面元素/编号")))
                           : QString()));
    // From here on SelectedAreaElement returns this element, which the change handlers need.
    screen->SetActiveElement(element);
    screen->Refresh();
    TLEDBorder& border = element->LEDBorder();
    // The custom pattern is handed over before the style that draws with it is switched on.
    if (borderStyle == lbsUserCustom) border.SetBorderMatrixBmp(area->GetAttribute(dockey::BorderCustom));
    border.SetBorderStyle(borderStyle);
    border.SetBorderDirect(TLEDBorderDirect(edtDirect1->ItemIndex()));
    element->SetAnimateStyle(StoredInt(area, dockey::AnimateStyle));
    element->SetAnimateSpeed(StoredInt(area, dockey::AnimateSpeed));
    element->SetStaySeconds(StoredInt(area, dockey::StaySeconds));

    const QString kind = area->NodeName();
    const bool isSubtitle = kind.compare(QStringLiteral("字幕"), Qt::CaseInsensitive) == 0;
    if (!(isSubtitle && continuous)) {
      ShowAreaEffect(area);
    } else {
      // Its stored effect is the direction, no entry of the list: the list holds no choice, as in a window
      // that showed nothing before, so that unticking gives no effect of the area shown before it.
      FillCombosFromConfig({edtAnimateStyle}, AnimateTypesGroup(FCardModel));
      edtAnimateStyle->SetItemIndex(-1);
    }
    // Some kinds share a page: text and voice use tbTextEdit, countdown and temperature use
    // tbCOMEdit. Code that must tell them apart has to look at the kind, not at the page.
    const struct {
      const char16_t* Name;
      rz::TRzTabSheet* Page;
    } pages[] = {{u"字幕", tbWordShowEdit}, {u"文本", tbTextEdit},     {u"语音", tbTextEdit},
                 {u"时钟", tbClockEdit},    {u"倒计时", tbCOMEdit},    {u"温湿度", tbCOMEdit},
                 {u"计时文本", tbCount},    {u"图片", tbPictureEdit}, {u"动画", tbGifEdit},
                 {u"模拟时钟", tbVirutClock}, {u"炫酷字", tbAnimateWord}};
    for (const auto& p : pages)
      if (kind.compare(QString::fromUtf16(p.Name), Qt::CaseInsensitive) == 0) page = p.Page;
    // By kind, not by page: the voice shares the text page, and the card plays no effect of it.
    const bool played = page != tbTextEdit || kind.compare(QStringLiteral("语音"), Qt::CaseInsensitive) != 0;
    // The three controls were disabled at the start, so a kind outside these four pages, such as a
    // clock, keeps them disabled.
    if (played && (page == tbWordShowEdit || page == tbTextEdit || page == tbCount || page == tbPictureEdit)) {
      edtStayTime->setEnabled(true);
      Label30->setEnabled(true);
      edtAnimateStyle->setEnabled(true);
    }
    if (isSubtitle)
      LoadSubtitlePage(area, element);
    else
      ShowInsertLength(nullptr);
    LoadKindPage(area, element);
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    LoadImagePage(area, element);
    if (page == tbAnimateWord) LoadCoolWordPage(area, element);
    // The speed row and the effect pages follow the enabled state of the effect list. It is read
    // after the pages of the kind have loaded, so a change they make to that state counts.
    lbAnimateSpeed->setVisible(edtAnimateStyle->isEnabled());
    edtMoveSpeed->setVisible(edtAnimateStyle->isEnabled());
    pcEffect->setVisible(edtAnimateStyle->isEnabled());
  } catch (...) {
    // The property page is shown even for a broken area, and the error then goes on to the caller.
    finish();
    throw;
  }
  finish();
}

// The change goes to the document node and to the element on screen with the same value, and is
// dropped if either is missing, so the two cannot drift apart.
void TfmMain::edtDirect1Change() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const int value = GetComboValue(edtDirect1);
  area->SetAttribute(dockey::BorderDirect, QString::number(value));
  element->LEDBorder().SetBorderDirect(TLEDBorderDirect(value));
  element->Paint();
  // The border's step shows the area from its first page again: the page boxes follow.
  NotifyDesignWindow();
}

void TfmMain::edtBorderColor1Change() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const int value = GetComboValue(edtBorderColor1);
  area->SetAttribute(dockey::BorderColor, QString::number(value));
  // The element receives the number that was just stored, not the index of the entry.
  element->LEDBorder().SetBorderColor(value);
  element->Paint();
  NotifyDesignWindow();
}

void TfmMain::edtAnimateStyleChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  // Choosing the second entry here, before GetComboValue, makes that method read the entry's own
  // value. Left to itself it would return a fixed 1, which need not be the effect standing at that
  // place.
  if (edtAnimateStyle->ItemIndex() < 0 && edtAnimateStyle->Count() > 1) edtAnimateStyle->SetItemIndex(1);
  const int value = GetComboValue(edtAnimateStyle);
  area->SetAttribute(dockey::AnimateStyle, QString::number(value));
  // The new effect starts from the first page: the page boxes follow.
  element->SetAnimateStyle(value);
  NotifyDesignWindow();
}

void TfmMain::edtMoveSpeedChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const std::optional<int> speed = KeptTypedValue(edtMoveSpeed);
  // Without a usable number nothing is written: the document and the element both keep the
  // previous speed while the user goes on typing.
  if (!speed) return;
  area->SetAttribute(dockey::AnimateSpeed, QString::number(*speed));
  element->SetAnimateSpeed(*speed);
}

// Works like edtMoveSpeedChange, for the seconds the area stays: both targets get the number
// KeptTypedValue returned, never the raw text of the box.
void TfmMain::edtStayTimeChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const std::optional<int> stay = KeptTypedValue(edtStayTime);
  if (!stay) return;
  area->SetAttribute(dockey::StaySeconds, QString::number(*stay));
  element->SetStaySeconds(*stay);
}

}  // namespace tavrino
