// The subtitle's share of the area pages: single line, continuous movement with its direction and
// head-tail gap, the vertical turn, and the rendering of the rich text into the area, which runs once
// after a quiet time rather than on every change.
#include <QBuffer>
#include <QLabel>
#include <QTransform>
#include <cmath>

#include "app/base/guarded.h"
#include "app/dialogs/myrichedit.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/toolbutton.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextbase64.h"
#include "ledscreen/render/richtextrender.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/strutils.h"
#include "platform/base/timer.h"
#include "platform/system/dmservices.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"

namespace tavrino {
namespace {

template <class T>
T* Sub(QWidget* Parent, const char* Name, QRect Geometry) {
  auto* w = new T(Parent);
  w->setObjectName(QLatin1String(Name));
  w->setGeometry(Geometry);
  return w;
}

// The gap is a percentage of the room the strip moves through, the client inside any border, as the
// renderer measures it: shown and read back on that one measure.
int GapRoom(const TLEDWordShow& Subtitle, bool Up) { return Up ? Subtitle.ClientHeight() : Subtitle.ClientWidth(); }

int GapDots(const TLEDWordShow& Subtitle, bool Up) {
  return int(std::nearbyint(GapRoom(Subtitle, Up) * Subtitle.FInsertLength / 100.0));
}

int TypedDots(const QString& Text) {
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

TLEDElement* ElementOf(TLEDScreen* Screen, const QString& GUID) {
  for (int i = 0; Screen && i < Screen->ElementCount(); ++i)
    if (Screen->Element(i)->GUID().compare(GUID, Qt::CaseInsensitive) == 0) return Screen->Element(i);
  return nullptr;
}

}  // namespace

void TfmMain::BuildSubtitlePage() {
  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  chkSingleLine = Sub<rz::TRzCheckBox>(TabSheet1, "chkSingleLine", QRect(8, 116, 196, 20));
  chkSingleLine->SetCaption(QStringLiteral("单行显示"));
  chkSingleLine->OnClick = guarded(&TfmMain::chkSingleLineClick);
  rzcbContinue = Sub<rz::TRzCheckBox>(TabSheet1, "rzcbContinue", QRect(8, 138, 196, 20));
  rzcbContinue->SetCaption(QStringLiteral("连续移动"));
  rzcbContinue->OnClick = guarded(&TfmMain::rzcbContinueClick);

  // The effect group: the effect list on the normal tab, directions and gap on the continuous one.
  GroupBox4->setGeometry(208, 4, 200, 160);
  pcEffect = Sub<rz::TRzPageControl>(GroupBox4, "pcEffect", QRect(4, 14, 192, 84));
  const auto sheet = [this](const char* Name, const QString& Caption) {
    auto* p = new rz::TRzTabSheet;
    p->setObjectName(QLatin1String(Name));
    p->SetCaption(Caption);
    p->SetPageControl(pcEffect);
    return p;
  };
  tbNormalEffect = sheet("tbNormalEffect", QStringLiteral("动画方式"));
  tbContinueEffect = sheet("tbContinueEffect", QStringLiteral("连续移动"));
  Label28->setParent(tbNormalEffect);
  Label28->move(4, 10);
  edtAnimateStyle->setParent(tbNormalEffect);
  edtAnimateStyle->setGeometry(60, 6, 122, 22);
  rzrbContinueToLeft = Sub<rz::TRzRadioButton>(tbContinueEffect, "rzrbContinueToLeft", QRect(4, 4, 58, 20));
  rzrbContinueToLeft->SetCaption(QStringLiteral("左移"));
  rzrbContinueToTop = Sub<rz::TRzRadioButton>(tbContinueEffect, "rzrbContinueToTop", QRect(62, 4, 58, 20));
  rzrbContinueToTop->SetCaption(QStringLiteral("上移"));
  rzrbContinueToRight = Sub<rz::TRzRadioButton>(tbContinueEffect, "rzrbContinueToRight", QRect(120, 4, 58, 20));
  rzrbContinueToRight->SetCaption(QStringLiteral("右移"));
  rzrbContinueToLeft->SetChecked(true);
  for (rz::TRzRadioButton* b : {rzrbContinueToLeft, rzrbContinueToTop, rzrbContinueToRight})
    b->OnClick = guarded(&TfmMain::rzrbContinueToLeftClick);
  lbInsert = new QLabel(QStringLiteral("首尾间隔"), tbContinueEffect);
  lbInsert->setObjectName(QStringLiteral("lbInsert"));
  lbInsert->move(4, 34);
  rzedtInsetLen = Sub<rz::TRzEdit>(tbContinueEffect, "rzedtInsetLen", QRect(70, 30, 50, 22));
  rzedtInsetLen->SetText(QStringLiteral("0"));
  connect(rzedtInsetLen, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { rzedtInsetLenChange(); }); });
  connect(rzedtInsetLen, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { rzedtInsetLenExit(); }); });
  RzButton2 = Sub<rz::TRzButton>(tbContinueEffect, "RzButton2", QRect(124, 30, 56, 22));
  RzButton2->SetCaption(QStringLiteral("确定"));
  RzButton2->OnClick = guarded(&TfmMain::RzButton2Click);
  tbContinueEffect->SetTabVisible(false);
  pcEffect->SetActivePage(tbNormalEffect);
  lbAnimateSpeed->move(6, 108);
  edtMoveSpeed->move(70, 104);
  Label30->move(6, 134);
  edtStayTime->move(70, 130);

  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  MyRichEdit1 = new TMyRichEdit(tbWordShowEdit);
  MyRichEdit1->setObjectName(QStringLiteral("MyRichEdit1"));
  MyRichEdit1->move(4, 4);
  for (QWidget* hidden : {MyRichEdit1->btnLink, MyRichEdit1->btnPicture, MyRichEdit1->btnNew,
                          MyRichEdit1->btnSave, MyRichEdit1->btnTable})
    hidden->hide();
  MyRichEdit1->SetOnInitBackColorList(&TfmMain::MyRichEdit1InitBackColorList);
  // Unlit dots: what is not a glyph stays dark on the card.
  MyRichEdit1->SetBackGroundColor(clBlack);
  MyRichEdit1->updatePos();
  MyRichEdit1->OnChange = [this] { RunGuarded([this] { MyRichEdit1TextChange(); }); };
  cbHorizontalToVertical = MyRichEdit1->cbHorizontalToVertical;
  cbHorizontalToVertical->SetCaption(QStringLiteral("水平转垂直"));
  cbHorizontalToVertical->OnClick = guarded(&TfmMain::HorizontalToVerticalClick);

  tmrRVEChange = std::make_unique<TTimer>();
  tmrRVEChange->SetEnabled(false);
  tmrRVEChange->SetInterval(300);
  tmrRVEChange->OnTimer = [this] { RunGuarded([this] { tmrRVEChangeTimer(); }); };
  tmrSpace = std::make_unique<TTimer>();
  tmrSpace->SetEnabled(false);
  tmrSpace->SetInterval(300);
  tmrSpace->OnTimer = [this] { RunGuarded([this] { tmrSpaceTimer(); }); };
}

void TfmMain::MyRichEdit1InitBackColorList(rz::TColorBox* ColorList) {
  ColorList->ClearItems();
  ColorList->AddColor(QStringLiteral("Black"), clBlack);
  ColorList->SetItemIndex(0);
}

void TfmMain::RestartTimer(TTimer& Timer) {
  Timer.SetEnabled(false);
  Timer.SetEnabled(true);
}

void TfmMain::LoadSubtitlePage(const IFreeNode& Area, TLEDElement* Element) {
  chkSingleLine->show();
  rzcbContinue->show();
  chkSingleLine->SetChecked(Area->HasAttribute(dockey::SingleLine) &&
                            TextToBoolDef(Area->GetAttribute(dockey::SingleLine), false));
  // Ticking continuous movement stores the checked direction: a subtitle that does not move continuously
  // starts from left, not from the direction of the continuous subtitle shown before it.
  const int effect = rzcbContinue->Checked() ? StrToInt(Area->GetAttribute(dockey::AnimateStyle)) : 0;
  (effect == 4 ? rzrbContinueToTop : effect == 27 ? rzrbContinueToRight : rzrbContinueToLeft)->SetChecked(true);
  ShowInsertLength(Element);
  cbHorizontalToVertical->SetChecked(Area->HasAttribute(dockey::Vertical) &&
                                     TextToBoolDef(Area->GetAttribute(dockey::Vertical), false));
  MyRichEdit1->SetRotate(Area->HasAttribute(dockey::Angle) ? StrToInt(Area->GetAttribute(dockey::Angle)) : 0);
  // A new subtitle's typed text starts in the first colour the screen lights; a stored document brings
  // its own styles.
  // The old document goes first: the new font replaces the styles it uses.
  MyRichEdit1->rve->Clear();
  // A stored document brings its own direction and paragraphs; a subtitle without one starts left to right
  // in plain paragraphs, not in those of the subtitle shown before it.
  MyRichEdit1->rve->SetBiDiMode(rv::rvbdUnspecified);
  MyRichEdit1->rvs->ResetParaStyles();
  TMyFont font = MyRichEdit1->Font();
  font.Color = FirstTextColor(TreeView1->Selected());
  MyRichEdit1->SetFont(font);
  MyRichEdit1->Host().LoadRVF(ReadAreaRichText(Area));
  // Documents stored on a light background light every dot of the card.
  MyRichEdit1->SetBackGroundColor(clBlack);
  MyRichEdit1->KeepRVSUnicode();
  MyRichEdit1->UpdateToolBarState();
}

void TfmMain::ShowInsertLength(TLEDElement* Element) {
  auto* subtitle = dynamic_cast<TLEDWordShow*>(Element);
  if (!subtitle) {
    rzedtInsetLen->SetText(QStringLiteral("0"));
    return;
  }
  rzedtInsetLen->SetText(QString::number(GapDots(*subtitle, rzrbContinueToTop->Checked())));
}

rz::TTreeNode* TfmMain::FindAreaNode(const QString& GUID) const {
  if (GUID.isEmpty()) return nullptr;
  for (int s = 0; s < TreeView1->topLevelItemCount(); ++s) {
    rz::TTreeNode* screen = TreeView1->NodeOf(TreeView1->topLevelItem(s));
    for (int p = 0; screen && p < screen->Count(); ++p)
      for (int a = 0; a < screen->Item(p)->Count(); ++a) {
        rz::TTreeNode* area = screen->Item(p)->Item(a);
        const TNodeData* data = NodeData(area);
        if (data && data->GUID().compare(GUID, Qt::CaseInsensitive) == 0) return area;
      }
  }
  return nullptr;
}

void TfmMain::StartSubtitleRender() {
  rz::TTreeNode* node = TreeView1->Selected();
  const TNodeData* data = node && node->Level() == 2 ? NodeData(node) : nullptr;
  if (!data) return;
  // A change of another subtitle still pending goes out first.
  if (tmrRVEChange->Enabled() && FRenderGUID.compare(data->GUID(), Qt::CaseInsensitive) != 0) FlushSubtitleRender();
  FRenderGUID = data->GUID();
  RestartTimer(*tmrRVEChange);
}

void TfmMain::FlushSubtitleRender() {
  if (!tmrRVEChange || !tmrRVEChange->Enabled()) return;
  tmrRVEChangeTimer();
}

void TfmMain::tmrRVEChangeTimer() {
  tmrRVEChange->SetEnabled(false);
  rz::TTreeNode* node = FindAreaNode(FRenderGUID);
  FRenderGUID.clear();
  RenderSubtitleFor(node);
}

void TfmMain::tmrSpaceTimer() {
  tmrSpace->SetEnabled(false);
  rzedtInsetLenExit();
}

void TfmMain::RenderSubtitle() { RenderSubtitleFor(TreeView1->Selected()); }

void TfmMain::RenderSubtitleFor(rz::TTreeNode* Node) {
  if (!Node || Node->Level() != 2) return;
  const TNodeData* data = NodeData(Node);
  TfmScreenDesign* design = DesignOf(Node);
  auto* element = data && design ? dynamic_cast<TLEDWordShow*>(ElementOf(design->LEDScreen1, data->GUID())) : nullptr;
  if (!element || !element->hasValidRect()) return;
  IFreeNode area = FindElementXML(Node);
  if (!area) return;
  int mode = 0, gap = 0;
  if (element->FbContinue) {
    mode = element->AnimateStyle() == 4 ? rmVerticalStrip : rmHorizontalStrip;
    gap = element->FInsertLength;
  } else {
    mode = element->FisLine ? rmHorizontalStrip : rmPages;
  }
  const bool vertical = cbHorizontalToVertical->Checked();
  int width = element->ClientWidth(), height = element->ClientHeight();
  if (vertical) {
    std::swap(width, height);
    mode = (3 - mode) % 3;
  }
  QImage result;
  // Laid out by the route the card takes.
  const bool byReport =
      SubtitleByReport(area->HasAttribute(dockey::RVESave) && TextToBoolDef(area->GetAttribute(dockey::RVESave), false));
  RenderRichTextArea(result, MyRichEdit1->Host().rve(), width, height, mode, byReport, gap, MyRichEdit1->Rotate(), 1,
                     element->FbContinue);
  if (vertical && !result.isNull()) result = result.transformed(QTransform().rotate(90));
  // The design window shows the dots as the card lights them, in the colours this screen has.
  const int planes = GetScreenType(Node);
  if (planes >= 1 && planes <= 3) ReduceToPlanes(result, planes);
  if (result.isNull() || result.width() < 1 || result.height() < 1) {
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    element->SetSourceGraphic(black);
    // The stored picture stays: the card keeps showing what was last rendered.
    if (IFreeNode content = area->SelectSingleNode(dockey::Content)) content->SetText(QString());
  } else {
    element->SetSourceGraphic(result);
    WriteAreaRichText(area, MyRichEdit1->Host().SaveRVF());
    WriteAreaPicture(area, dockey::ShowStream, PictureFromBitmap(result));
  }
  area->SetAttribute(dockey::ControlWidth, QString::number(TRichEditHost::PanelWidth));
  area->SetAttribute(dockey::ControlHeight, QString::number(TRichEditHost::PanelHeight));
  area->SetAttribute(dockey::Angle, QString::number(MyRichEdit1->Rotate()));
  area->SetAttribute(dockey::MaxSize, QString::number(element->GetElementSize()));
  element->Paint();
  if (Node == TreeView1->Selected()) ShowMaxSize(area);
  QPointer<TfmScreenDesign> target = design;
  QMetaObject::invokeMethod(
      design, [target] { if (target) target->WMUserMessage(1); }, Qt::QueuedConnection);
}

// ---- handlers ----

void TfmMain::chkSingleLineClick() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  if (!area) return;
  area->SetAttribute(dockey::SingleLine, BoolToText(chkSingleLine->Checked()));
  if (auto* subtitle = dynamic_cast<TLEDWordShow*>(SelectedAreaElement())) {
    subtitle->FisLine = chkSingleLine->Checked();
    StartSubtitleRender();
  }
}

void TfmMain::rzcbContinueClick() {
  const bool continuous = rzcbContinue->Checked();
  tbContinueEffect->SetTabVisible(continuous);
  tbNormalEffect->SetTabVisible(!continuous);
  pcEffect->SetActivePage(continuous ? tbContinueEffect : tbNormalEffect);
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  if (continuous) area->SetAttribute(dockey::StaySeconds, QStringLiteral("0"));
  if (auto* subtitle = dynamic_cast<TLEDWordShow*>(element)) {
    subtitle->FbContinue = continuous;
    if (continuous) {
      subtitle->SetAnimateStyle(rzrbContinueToTop->Checked() ? 4 : rzrbContinueToRight->Checked() ? 27 : 0);
      subtitle->SetStaySeconds(0);
    } else {
      subtitle->SetAnimateStyle(GetComboValue(edtAnimateStyle));
    }
  }
  area->SetAttribute(dockey::Continuous, BoolToText(continuous));
  area->SetAttribute(dockey::AnimateStyle, QString::number(element->AnimateStyle()));
  if (continuous) {
    TLoadingScope loading(IsLoading);
    edtStayTime->SetText(QStringLiteral("0"));
  }
  StartSubtitleRender();
}

void TfmMain::rzrbContinueToLeftClick() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  auto* subtitle = dynamic_cast<TLEDWordShow*>(SelectedAreaElement());
  if (!area || !subtitle) return;
  const int effect = rzrbContinueToTop->Checked() ? 4 : rzrbContinueToRight->Checked() ? 27 : 0;
  area->SetAttribute(dockey::AnimateStyle, QString::number(effect));
  area->SetAttribute(dockey::StaySeconds, QStringLiteral("0"));
  subtitle->SetAnimateStyle(effect);
  subtitle->SetStaySeconds(0);
  {
    TLoadingScope loading(IsLoading);
    edtStayTime->SetText(QStringLiteral("0"));
    ShowInsertLength(subtitle);
  }
  StartSubtitleRender();
}

void TfmMain::rzedtInsetLenChange() {
  if (IsLoading || MyRichEdit1->IsEmpty()) return;
  RestartTimer(*tmrSpace);
}

void TfmMain::rzedtInsetLenKeyDown(int& Key) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) rzedtInsetLenExit();
}

void TfmMain::rzedtInsetLenExit() {
  if (IsLoading) return;
  tmrSpace->SetEnabled(false);
  IFreeNode area = SelectedArea();
  auto* subtitle = dynamic_cast<TLEDWordShow*>(SelectedAreaElement());
  if (!area || !subtitle) return;
  const bool up = subtitle->AnimateStyle() == 4;
  const int length = GapRoom(*subtitle, up);
  if (length <= 0) return;
  // A negative gap would be stored as it is and reach the card: none is no gap.
  const int dots = std::clamp(TypedDots(rzedtInsetLen->Text()), 0, length);
  if (rzedtInsetLen->Text() != QString::number(dots)) rzedtInsetLen->SetText(QString::number(dots));
  // Dots and percent do not convert back and forth exactly: the gap shown and confirmed unchanged keeps
  // its stored percent instead of creeping each time the area is selected again.
  const int percent = dots == GapDots(*subtitle, up) ? subtitle->FInsertLength
                                                     : int(std::nearbyint(dots * 100.0 / length));
  if (subtitle->FInsertLength == percent && area->GetAttribute(dockey::HeadTailGap) == QString::number(percent)) return;
  subtitle->FInsertLength = percent;
  area->SetAttribute(dockey::HeadTailGap, QString::number(percent));
  StartSubtitleRender();
}

void TfmMain::MyRichEdit1Change() {
  if (IsLoading || MyRichEdit1->IsEmpty()) return;
  StartSubtitleRender();
}

void TfmMain::MyRichEdit1TextChange() {
  // Text deleted down to the empty line a formatted editor keeps is an edit too: without its rendering
  // the area keeps the deleted text, and shows it again when selected.
  if (!IsLoading && MyRichEdit1->IsEmpty() && MyRichEdit1->rve->ItemCount() > 0) return StartSubtitleRender();
  MyRichEdit1Change();
}

void TfmMain::HorizontalToVerticalClick() {
  const bool vertical = cbHorizontalToVertical->Checked();
  MyRichEdit1->SetRotate(vertical ? 270 : 0);
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  if (!area || !dynamic_cast<TLEDWordShow*>(SelectedAreaElement())) return;
  area->SetAttribute(dockey::Vertical, BoolToText(vertical));
  RenderSubtitle();
}

}  // namespace tavrino
