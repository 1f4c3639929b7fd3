// A program shown on its design screen: its areas rebuilt as elements from the document, its page
// filled, and the picture reductions the picture pages share.
#include <QBuffer>
#include <cmath>

#include "app/main/bordertable.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/previewhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "controls/composite/toolbarbutton.h"
#include "gif/gifimage.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richtextbase64.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/datetime.h"
#include "platform/graphics/font.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

int IntKey(const IFreeNode& Node, const QString& Key) { return TextToInt(Node->GetAttribute(Key)); }

// Booleans present in the node; anything unreadable is false.
bool BoolKey(const IFreeNode& Node, const QString& Key) { return TextToBoolDef(Node->GetAttribute(Key), false); }

TFont FontKey(const IFreeNode& Node, const QString& Key) {
  TFont font;
  StringToFont(Node->GetAttribute(Key), font);
  return font;
}

QDateTime TargetTime(const IFreeNode& Node) {
  const QDateTime t = ParseDocDateTime(Node->GetAttribute(dockey::TargetTime));
  return t.isValid() ? t : QDateTime::currentDateTime();
}

// A clock's, countdown's or temperature's format properties from its node, and the display format they build
// stored back: it is what the card gets, and a file may hold one that is no longer built so (an older file ran
// a countdown's words into its format).
void LoadTimeFormat(TLEDClock& Element, const IFreeNode& Area) {
  if (auto* e = dynamic_cast<TLEDTimeClock*>(&Element)) {
    e->SetDispalyFormat(Area->GetAttribute(dockey::DisplayFormat));
    e->SetSingleLine(BoolKey(Area, dockey::SingleLine));
    e->SetIsRefresh(false);
    e->SetDateFormat(Area->GetAttribute(dockey::DateFormat));
    e->SetTimeFormat(Area->GetAttribute(dockey::TimeFormat));
    e->SetWeekFormat(Area->GetAttribute(dockey::WeekFormat));
    e->SetDateEnable(BoolKey(Area, dockey::DateEnabled));
    e->SetTimeEnable(BoolKey(Area, dockey::TimeEnabled));
    e->SetWeekEnable(BoolKey(Area, dockey::WeekEnabled));
    // The field boxes act on these switches, which would otherwise stay at their defaults.
    ReadClockFields(*e, Area);
    e->SetText(Area->GetAttribute(dockey::ExtraText));
    // A field left out stays out of what the card gets: the format is then built from the fields shown,
    // as their boxes build it, and drawn as such.
    const bool partial = LeavesClockFieldsOut(*e);
    e->SetIsRefresh(!partial);
    e->SetIsLoading(false);
    if (partial) e->RefreshBitmap();
  } else if (auto* e = dynamic_cast<TLEDBackClock*>(&Element)) {
    e->SetSingleLine(BoolKey(Area, dockey::SingleLine));
    e->SetTargetTime(TargetTime(Area));
    e->SetBackFormat(Area->GetAttribute(dockey::Format));
    e->SetText(Area->GetAttribute(dockey::ExtraText));
  } else if (auto* e = dynamic_cast<TLEDWeatherClock*>(&Element)) {
    e->SetSingleLine(BoolKey(Area, dockey::SingleLine));
    e->SetWetherFormat(Area->GetAttribute(dockey::Format));
    e->SetText(Area->GetAttribute(dockey::ExtraText));
  }
  Area->SetAttribute(dockey::DisplayFormat, Element.DispalyFormat());
}

QImage BlackBitmap(const TLEDElement& Element) {
  QImage image(std::max(1, Element.ClientWidth()), std::max(1, Element.ClientHeight()), QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

TDocPicture ChildPicture(const IFreeNode& Area, const QString& Child) {
  const IFreeNode node = Area->SelectSingleNode(Child);
  return node ? Base64ToGraphic(node->Text()) : TDocPicture();
}

QImage PictureBitmap(const IFreeNode& Area, const QString& Child, const TLEDElement& Element) {
  const TDocPicture picture = ChildPicture(Area, Child);
  if (picture.IsEmpty() || picture.Bitmap.isNull()) return BlackBitmap(Element);
  return picture.Bitmap;
}

std::unique_ptr<gif::TGIFImage> PictureGif(const IFreeNode& Area, const QString& Child, const TLEDElement& Element) {
  auto result = std::make_unique<gif::TGIFImage>();
  const TDocPicture picture = ChildPicture(Area, Child);
  if (picture.IsGif()) {
    QBuffer buffer;
    buffer.setData(picture.Data);
    buffer.open(QIODevice::ReadOnly);
    result->LoadFromStream(buffer);
  } else {
    result->Assign(picture.IsEmpty() || picture.Bitmap.isNull() ? BlackBitmap(Element) : picture.Bitmap);
  }
  return result;
}

// Picture and GIF areas.
template <class TArea>
void ReadThresholds(TArea& Element, const IFreeNode& Area, int ScreenType) {
  const TThresholds t = ReadAreaThresholds(ScreenType, {Element.QValueR(), Element.QValueG(), Element.QValueB()},
                                           [&](const QString& Key, int) { return IntKey(Area, Key); });
  Element.SetQValueR(t.R);
  Element.SetQValueG(t.G);
  Element.SetQValueB(t.B);
}

// How the card lays out a subtitle's stored text in the area's client room: the send road's arguments.
TRichTextRenderArgs SubtitleRenderArgs(const IFreeNode& Area, const TLEDWordShow& Element, bool& Vertical) {
  // Optional keys, as the card's reader takes them.
  const auto flag = [&Area](const QString& Key) { return Area->HasAttribute(Key) && BoolKey(Area, Key); };
  Vertical = flag(dockey::Vertical);
  const int w = Element.ClientWidth(), h = Element.ClientHeight();
  TRichTextRenderArgs args;
  args.Width = Vertical ? h : w;
  args.Height = Vertical ? w : h;
  int mode = Element.FisLine ? 1 : 0;
  if (Element.FbContinue) mode = Element.AnimateStyle() == 4 ? 2 : 1;
  args.Mode = Vertical ? (3 - mode) % 3 : mode;
  args.ForceReport = SubtitleByReport(flag(dockey::RVESave));
  args.Percent = Element.FbContinue && Area->HasAttribute(dockey::HeadTailGap) ? IntKey(Area, dockey::HeadTailGap) : 0;
  args.Angle = Area->HasAttribute(dockey::Angle) ? IntKey(Area, dockey::Angle) : 0;
  args.Tile = Element.FbContinue;
  return args;
}

// A rendering laid out for the room: pages as wide as it and a whole number of its heights, vertical strips
// as wide, a horizontal strip as high (turned a quarter for vertical text).
bool RenderFitsRoom(const QImage& Rendered, const TRichTextRenderArgs& Args, bool Vertical) {
  const int across = Vertical ? Rendered.height() : Rendered.width();
  const int down = Vertical ? Rendered.width() : Rendered.height();
  if (Args.Mode == 1) return down == Args.Height;
  return across == Args.Width && (Args.Mode == 2 || down % Args.Height == 0);
}

// Lit only in the colours the screen has: a rendering made while the screen had more colours (屏参设置
// changed it since) shows dots the card no longer lights.
bool LitInPlanesOnly(const QImage& Shown, int Planes) {
  if (Planes < 1 || Planes > 3) return true;
  const QImage stored = AsRGB32(Shown);
  QImage reduced = stored;
  ReduceToPlanes(reduced, Planes);
  return reduced == stored;
}

}  // namespace

void FillCombosFromConfig(std::initializer_list<rz::TRzComboBox*> Combos, const QString& Name) {
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode list = dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("配置参数/") + Name) : IFreeNode();
  for (rz::TRzComboBox* combo : Combos) {
    combo->ClearItemsValues();
    if (!list) continue;
    for (int i = 0; i < list->ChildCount(); ++i) {
      const IFreeNode item = list->ChildNodes(i);
      combo->AddItemValue(item->GetAttribute(dockey::Name), item->GetAttribute(QStringLiteral("值")));
    }
  }
}

void TfmMain::ApplyAreaCommonAttributes(TLEDElement* Element, const IFreeNode& Area) {
  Element->SetGUID(Area->GetAttribute(dockey::ID));
  Element->SetLeft(IntKey(Area, dockey::Left));
  Element->SetTop(IntKey(Area, dockey::Top));
  Element->SetWidth(IntKey(Area, dockey::Width));
  Element->SetHeight(IntKey(Area, dockey::Height));
  TLEDBorder& border = Element->LEDBorder();
  const auto style = TLEDBorderStyle(IntKey(Area, dockey::BorderStyle));
  border.SetBorderStyle(style);
  border.SetBorderDirect(TLEDBorderDirect(IntKey(Area, dockey::BorderDirect)));
  if (style == lbsUserCustom) border.SetBorderMatrixBmp(Area->GetAttribute(dockey::BorderCustom));
  border.SetBorderStyle(style);
  border.SetBoundRect(Element->BoundsRect());
  border.SetBorderStyle(style);
  Element->SetAnimateSpeed(IntKey(Area, dockey::AnimateSpeed));
  Element->SetStaySeconds(IntKey(Area, dockey::StaySeconds));
  Element->SetAnimateStyle(IntKey(Area, dockey::AnimateStyle));
}

QImage TfmMain::GraphicToPic(const QImage& AGraphic, int R, int G, int B, int CW, int CH, int AColorType) {
  QImage bitmap(std::max(1, CW), std::max(1, CH), QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  QImage source = AsRGB32(AGraphic);
  InvertLightBackground(source);
  DrawBitmapFit(bitmap, source);
  ThresholdBitmap(bitmap, R, G, B, AColorType);
  QImage result(bitmap.size(), QImage::Format_RGB32);
  result.fill(Qt::black);
  DrawBitmapTransparentAt(result, 0, 0, 0, 0, bitmap, clBlack);
  return result;
}

std::unique_ptr<gif::TGIFImage> TfmMain::GraphicToGif(gif::TGIFImage* AGraphic, int R, int G, int B, int CW, int CH,
                                                      int AColorType) const {
  if (!AGraphic) return std::make_unique<gif::TGIFImage>();
  gif::TGIFImage copy;
  copy.Assign(AGraphic);
  InvertGifLightBackground(copy);
  return FitGifToArea(copy, R, G, B, CH, CW, AColorType);
}

void TfmMain::FillFormatCombos() {
  FillCombosFromConfig({edtDirect}, QStringLiteral("边框方向"));
  FillCombosFromConfig({edtBorderColor}, QStringLiteral("边框颜色"));
  FillCombosFromSysParams({lstCustomBorder}, QString::fromLatin1(kCustomBorderSection));
  FillAreaPageCombos();
}

// Areas the card draws in a colour keep the colour stored and show what the card lights of it on this screen.
TLEDElement* TfmMain::AddAreaElement(TLEDScreen* Screen, const IFreeNode& Area, bool& Sized) {
  const std::optional<TAreaKind> kind = AreaKindOf(Area->NodeName());
  if (!kind) return nullptr;
  TLEDElement* element = nullptr;
  Sized = false;
  switch (*kind) {
    case TAreaKind::akSubtitle: {
      auto* e = Screen->AddElement<TLEDWordShow>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      if (Area->HasAttribute(dockey::Continuous)) e->FbContinue = BoolKey(Area, dockey::Continuous);
      if (Area->HasAttribute(dockey::HeadTailGap)) e->FInsertLength = IntKey(Area, dockey::HeadTailGap);
      if (Area->HasAttribute(dockey::SingleLine)) e->FisLine = BoolKey(Area, dockey::SingleLine);
      e->FbHtoV = false;
      e->SetSourceGraphic(PictureBitmap(Area, dockey::ShowStream, *e));
      Sized = true;
      break;
    }
    case TAreaKind::akGif: {
      auto* e = Screen->AddElement<TLEDGIFAnimate>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      ReadThresholds(*e, Area, Screen->ScreenType());
      e->SetGif(*PictureGif(Area, dockey::ShowGif, *e));
      Sized = true;
      break;
    }
    case TAreaKind::akVirtualClock: {
      auto* e = Screen->AddElement<TLEDVirtualClock>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetColor(ReduceColorToPlanes(TextToColor(Area->GetAttribute(dockey::FontColor)), Screen->ScreenType()));
      break;
    }
    case TAreaKind::akClock: {
      auto* e = Screen->AddElement<TLEDTimeClock>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetFontDiv(TemplateFontDiv(FontKey(Area, dockey::Font)));
      e->SetFont(FontOnScreen(FontKey(Area, dockey::Font), Screen->ScreenType()));
      LoadTimeFormat(*e, Area);
      break;
    }
    case TAreaKind::akWeather: {
      auto* e = Screen->AddElement<TLEDWeatherClock>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetFontDiv(TemplateFontDiv(FontKey(Area, dockey::Font)));
      e->SetFont(FontOnScreen(FontKey(Area, dockey::Font), Screen->ScreenType()));
      LoadTimeFormat(*e, Area);
      break;
    }
    case TAreaKind::akText:
    case TAreaKind::akVoice: {
      TLEDText* e = *kind == TAreaKind::akText ? Screen->AddElement<TLEDText>() : Screen->AddElement<TLEDVoiceText>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetText(Area->GetAttribute(dockey::Content));
      e->SetStoredSize(IntKey(Area, dockey::FontSize));
      e->SetFontColor(ReduceColorToPlanes(TextToColor(Area->GetAttribute(dockey::FontColor)), Screen->ScreenType()));
      if (*kind == TAreaKind::akText) e->SetIsRefresh(true);
      break;
    }
    case TAreaKind::akBackClock: {
      auto* e = Screen->AddElement<TLEDBackClock>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetFontDiv(TemplateFontDiv(FontKey(Area, dockey::Font)));
      e->SetFont(FontOnScreen(FontKey(Area, dockey::Font), Screen->ScreenType()));
      LoadTimeFormat(*e, Area);
      break;
    }
    case TAreaKind::akCount: {
      auto* e = Screen->AddElement<TLEDCount>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      e->SetStoredSize(IntKey(Area, dockey::FontSize));
      e->SetFontColor(ReduceColorToPlanes(TextToColor(Area->GetAttribute(dockey::FontColor)), Screen->ScreenType()));
      e->SetTarget_dateTime(TargetTime(Area));
      e->SetDown(BoolKey(Area, dockey::CountDown));
      e->SetAppendFront(Area->GetAttribute(dockey::FrontText));
      e->SetAppendBehind(Area->GetAttribute(dockey::BehindText));
      e->SetBackFormat(Area->GetAttribute(dockey::Format));
      e->RefreshBitmap();
      break;
    }
    case TAreaKind::akPicture: {
      auto* e = Screen->AddElement<TLEDPicture>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      ReadThresholds(*e, Area, Screen->ScreenType());
      e->SetBitmap(PictureBitmap(Area, dockey::ShowPic, *e));
      Sized = true;
      break;
    }
    case TAreaKind::akAnimateWord: {
      auto* e = Screen->AddElement<TLEDAnimateWord>();
      element = e;
      ApplyAreaCommonAttributes(e, Area);
      bool ok = false;
      const int mode = Area->GetAttribute(dockey::WordMode).toInt(&ok);
      e->SetWordMode(IntToGifMode(ok ? mode : 0));
      std::unique_ptr<gif::TGIFImage> gif = PictureGif(Area, dockey::WordGifShow, *e);
      e->SetSourceGraphic(*WordGifAsCardLightsIt(*gif, Area, Screen->ScreenType()));
      e->SetWordBmp(gif->Bitmap());
      e->RefreshBitmap();
      Sized = true;
      break;
    }
  }
  return element;
}

void TfmMain::ShowProgramOnDesignScreen(rz::TTreeNode* ProgramNode, bool ShowPage) {
  IsLoading = true;
  IFreeNode program;
  TfmScreenDesign* design = DesignOf(ProgramNode);
  bool locked = false;
  // Picture and GIF areas whose stored result was reduced for another room than they have now.
  QStringList stalePictures, staleGifs;
  // Cool words cut smaller: their animation was built for the size they had.
  QStringList staleWords;
  // Subtitles likewise: laid out again from their text, as the card lays them out.
  // Resized, a subtitle is laid out again whatever its stored picture measures: pages cut for the old
  // height can measure like the new ones and still break their lines elsewhere than the card will.
  const auto layOutAgain = [](TLEDWordShow& Element, const IFreeNode& Area, bool Resized) {
    try {
      bool vertical = false;
      const TRichTextRenderArgs args = SubtitleRenderArgs(Area, Element, vertical);
      const IFreeNode content = Area->SelectSingleNode(dockey::Content);
      if (args.Width < 1 || args.Height < 1 || !content || content->Text().isEmpty()) return;
      const QImage shown = ChildPicture(Area, dockey::ShowStream).Bitmap;
      const int planes = Element.LEDScreen()->ScreenType();
      if (shown.isNull() || (!Resized && RenderFitsRoom(shown, args, vertical) && LitInPlanesOnly(shown, planes))) return;
      QImage rendered = RenderRichTextBase64(content->Text(), args);
      if (rendered.isNull()) return;
      if (vertical) rendered = rendered.transformed(QTransform().rotate(90));
      ReduceToPlanes(rendered, Element.LEDScreen()->ScreenType());
      Element.SetSourceGraphic(rendered);
      WriteAreaPicture(Area, dockey::ShowStream, PictureFromBitmap(rendered));
    } catch (const std::exception& e) {
      // A text or setting that does not read keeps what was shown.
      WriteTraceLine(QStringLiteral("Subtitle layout: ") + QString::fromUtf8(e.what()));
    }
  };
  const auto finish = [&] {
    if (locked) design->LEDScreen1->UnLock();
    IsLoading = false;
    if (program) {
      if (!program->HasAttribute(dockey::MaxSize)) program->SetAttribute(dockey::MaxSize, QStringLiteral("1"));
      ShowMaxSize(program);
    }
  };
  try {
    program = GetProgramXML(ProgramNode);
    if (!program || !design) {
      finish();
      return;
    }
    if (const TScreenData* data = ScreenDataOf(ProgramNode)) {
      const IFreeNode root = data->XML();
      FillAreaColorLists(root->HasAttribute(dockey::ScreenColorIndex) ? root->GetAttribute(dockey::ScreenColorIndex).toInt() : 0);
    }
    const int borderStyle = IntKey(program, dockey::BorderStyle);
    if (borderStyle == lbsUserCustom) {
      const QString pattern = program->GetAttribute(dockey::BorderCustom);
      // A pattern the table lacks joins it, and both lists show it.
      if (lstCustomBorder->findText(pattern) < 0) {
        AddCustomBorderRow(pattern);
        ReloadBorderLists();
      }
      lstCustomBorder->SetItemIndex(lstCustomBorder->findText(pattern));
      SpeedButton4->setEnabled(true);
    } else if (borderStyle == lbsNone) {
      lstCustomBorder->SetItemIndex(0);
      SpeedButton4->setEnabled(false);
    }
    const TNodeData* data = NodeData(ProgramNode);
    if (!data || design->ProgramID.compare(data->GUID(), Qt::CaseInsensitive) != 0) {
      design->ProgramID = program->GetAttribute(dockey::ID);
      TLEDScreen* screen = design->LEDScreen1;
      screen->Lock();
      locked = true;
      try {
        TLEDBorder& border = screen->LEDBorder();
        border.SetBorderStyle(TLEDBorderStyle(borderStyle));
        // The program's own direction: the page's box still shows the previous program's here.
        border.SetBorderDirect(TLEDBorderDirect(IntKey(program, dockey::BorderDirect)));
        if (borderStyle == lbsUserCustom) border.SetBorderMatrixBmp(program->GetAttribute(dockey::BorderCustom));
        border.SetBorderStyle(TLEDBorderStyle(borderStyle));
        border.SetBoundRect(screen->BoundsRect());
        screen->Clear();
        int m = 1;
        for (int i = 0; i < program->ChildCount(); ++i) {
          const IFreeNode area = program->ChildNodes(i);
          const std::optional<TAreaKind> kind = AreaKindOf(area->NodeName());
          if (!kind) continue;
          bool sized = false;
          TLEDElement* element = AddAreaElement(screen, area, sized);
          const QSize stored = element->BoundsRect().size();
          const bool adapted = element->AdaptSize();
          if (adapted && dynamic_cast<TLEDAnimateWord*>(element) && element->BoundsRect().size() != stored)
            staleWords << element->GUID();
          if (auto* subtitle = dynamic_cast<TLEDWordShow*>(element))
            layOutAgain(*subtitle, area, element->BoundsRect().size() != stored);
          if (sized) {
            m = std::max(m, element->GetElementSize());
            area->SetAttribute(dockey::MaxSize, QString::number(m));
          }
          if (adapted) {
            area->SetAttribute(dockey::Left, QString::number(element->Left()));
            area->SetAttribute(dockey::Top, QString::number(element->Top()));
            area->SetAttribute(dockey::Width, QString::number(element->Width()));
            area->SetAttribute(dockey::Height, QString::number(element->Height()));
          }
          element->RefreshBitmap();
          ApplyStoredBackground(element, area);
          const QSize room(std::max(1, element->ClientWidth()), std::max(1, element->ClientHeight()));
          if (const auto* picture = dynamic_cast<TLEDPicture*>(element)) {
            if (picture->Bitmap().size() != room) stalePictures << element->GUID();
          } else if (auto* gif = dynamic_cast<TLEDGIFAnimate*>(element)) {
            if (!gif->Gif().Empty() && gif->Gif().Bitmap().size() != room) staleGifs << element->GUID();
          }
        }
        program->SetAttribute(dockey::MaxSize, QString::number(m));
        screen->SetIsPreview(screen->IsPreview());
      } catch (...) {
        // A program that failed to load is built again at its next selection.
        design->ProgramID.clear();
        throw;
      }
    }
    if (ShowPage) {
      FillProgramPage(program);
      ShowPropertyPage(tbProgram);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Pulled into the screen, or stored before the screen was made smaller: reduced again from the picture
  // as opened into the room they have, as the card gets them, instead of showing the old result in pages.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  for (const QString& id : std::as_const(stalePictures)) ReducePictureArea(id);
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  for (const QString& id : std::as_const(staleGifs)) ReduceGifArea(id);
  for (const QString& id : std::as_const(staleWords)) {
    rz::TTreeNode* node = FindAreaNode(id);
    TLEDScreen* screen = design ? design->LEDScreen1 : nullptr;
    TLEDAnimateWord* element = nullptr;
    for (int i = 0; screen && i < screen->ElementCount(); ++i)
      if (screen->Element(i)->GUID() == id) element = dynamic_cast<TLEDAnimateWord*>(screen->Element(i));
    if (const IFreeNode area = FindElementXML(node)) RebuildCoolWordArea(area, element);
  }
}

void TfmMain::FillProgramPage(const IFreeNode& Program) {
  const auto attr = [&Program](const QString& Key) { return Program->HasAttribute(Key) ? Program->GetAttribute(Key) : QString(); };
  RzRadioButton1->SetChecked(false);
  RzRadioButton2->SetChecked(false);
  RzSpinEdit1->setEnabled(false);
  RzSpinEdit2->setEnabled(false);
  RzSpinEdit1->SetValue(0);
  RzSpinEdit2->SetValue(0);
  const QString mode = attr(dockey::PlayMode);
  if (mode == QLatin1String("0") || mode == QLatin1String("1")) {
    rz::TRzRadioButton* radio = mode == QLatin1String("0") ? RzRadioButton1 : RzRadioButton2;
    rz::TRzSpinEdit* spin = mode == QLatin1String("0") ? RzSpinEdit1 : RzSpinEdit2;
    radio->SetChecked(true);
    spin->setEnabled(true);
    spin->SetValue(TextToInt(attr(dockey::PlayModeValue)));
  }
  RzCheckBox5->SetChecked(TextToBoolDef(attr(dockey::IsInsert), false));
  const bool enableTime = TextToBoolDef(attr(dockey::EnablePlayTime), false);
  rzcbEnableTime->SetChecked(enableTime);
  pnl1->setEnabled(enableTime);
  edtDirect->SetItemIndex(TextToInt(attr(dockey::BorderDirect)));
  edtBorderColor->SetItemIndex(attr(dockey::BorderColor).toInt());
  dtBegin->SetDate(ToDateTime(QDateTime(TextToDate(attr(dockey::FromDate)), QTime(0, 0))));
  dtEnd->SetDate(ToDateTime(QDateTime(TextToDate(attr(dockey::ToDate)), QTime(0, 0))));
  const QString week = attr(dockey::Weeks);
  for (int k = 0; k < 7; ++k) rzcbWeek[k]->SetChecked(!IsValidWeekString(week) || week.at(k + 1) == u'1');
  rzlistbox1->clear();
  const QString periods = attr(dockey::Periods);
  if (!periods.isEmpty())
    for (const QString& p : periods.split(u',')) rzlistbox1->Add(p);
}

void StoreBuiltTimeFormat(const IFreeNode& AArea) {
  std::unique_ptr<TLEDClock> element;
  switch (AreaKindOf(AArea->NodeName()).value_or(TAreaKind::akText)) {
    case TAreaKind::akClock: element = std::make_unique<TLEDTimeClock>(); break;
    case TAreaKind::akBackClock: element = std::make_unique<TLEDBackClock>(); break;
    case TAreaKind::akWeather: element = std::make_unique<TLEDWeatherClock>(); break;
    default: return;
  }
  LoadTimeFormat(*element, AArea);
}

}  // namespace tavrino
