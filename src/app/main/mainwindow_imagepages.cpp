// The picture and GIF pages and the background page. A picture is kept as opened ("内容") and reduced to
// pure LED colours by per-channel thresholds into the area's result ("ShowPic", "ShowGif"), so that the
// thresholds can move back and forth without loss. Reductions run once after the bars stop moving;
// converting an animated file and reducing a GIF's frames run off the main thread.
#include <QBuffer>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>

#include "app/base/backgroundwork.h"
#include "app/base/guarded.h"
#include "app/device/formbuild.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/previewhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "gif/gifimage.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/imageframes.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/colors.h"
#include "platform/base/errors.h"
#include "platform/base/freenodebytes.h"
#include "platform/base/safefile.h"
#include "platform/base/timer.h"
#include "platform/system/dmservices.h"
#include "platform/system/filechooser.h"
#include "platform/system/folders.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

// The grey of a background preview group that cannot be used (red 160, green 160, blue 164).
constexpr TColor kDisabledGroupColor = 10789024;
// The value of the background list's entry that takes a picture of the user's.
const QString kCustomGifValue = QStringLiteral("自定义GIF");
constexpr int kCustomGifType = 3;

// Runs a handler after every resize of a control: the panels have no resize event of their own.
class TResizeHook : public QObject {
 public:
  TResizeHook(QWidget* Target, std::function<void()> OnResize) : QObject(Target), FOnResize(std::move(OnResize)) {
    Target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) RunGuarded(FOnResize);
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnResize;
};

rz::TRzTrackBar* ThresholdBar(QWidget* Parent, const char* Name, QRect Geometry, int Position,
                              rz::TOrientation Orientation = rz::orHorizontal) {
  auto* bar = MakeControl<rz::TRzTrackBar>(Parent, Name, Geometry);
  bar->SetOrientation(Orientation);
  StyleSlider(bar);
  bar->SetMin(0);
  bar->SetMax(kMaxThreshold);
  bar->SetPosition(Position);
  return bar;
}

// The open buttons stand on the pages as buttons, framed, not as flat toolbar buttons.
rz::TRzToolbarButton* OpenButton(QWidget* Parent, const char* Name, QRect Geometry) {
  auto* button = MakeControl<rz::TRzToolbarButton>(Parent, Name, Geometry);
  button->SetFlat(false);
  button->SetCaption(QStringLiteral("打开"));
  return button;
}

// A black box, as the LED screen is, without a bevel: its light edges drew stray lines across the
// preview wherever the result panel did not cover them.
rz::TRzPanel* PreviewPanel(QWidget* Parent, const char* Name, QRect Geometry) {
  auto* panel = MakeControl<rz::TRzPanel>(Parent, Name, Geometry);
  panel->SetColor(clBlack);
  panel->SetBorderOuter(rz::fsNone);
  return panel;
}

QLabel* PreviewImage(QWidget* Parent, const char* Name) {
  auto* image = MakeControl<QLabel>(Parent, Name, QRect(1, 1, 1, 1));
  image->setScaledContents(true);
  return image;
}

// A picture for a preview label of the given size: the label scales what it holds at every paint, so a
// larger picture is scaled down once, here.
QSize PreviewSizeOf(QSize Picture, QSize Size) {
  if (Size.isEmpty() || (Picture.width() <= Size.width() && Picture.height() <= Size.height())) return Picture;
  const QSize scaled = Picture.scaled(Size, Qt::KeepAspectRatio);
  return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

QImage PreviewOf(const QImage& Picture, QSize Size) {
  const QSize shown = PreviewSizeOf(Picture.size(), Size);
  return shown == Picture.size() ? Picture : Picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture shown fitted into its panel, its aspect ratio kept, and centred: a small picture left at its
// own size in the top left corner looked like a second, stray copy beside the result.
void ShowInPanel(QLabel* Image, rz::TRzPanel* Panel, const QImage& Picture) {
  if (Picture.isNull()) {
    Image->clear();
    Image->resize(1, 1);
    return;
  }
  const QImage shown = PreviewOf(Picture, Panel->size());
  Image->setPixmap(QPixmap::fromImage(shown));
  const QSize fitted = shown.size().scaled(Panel->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  Image->setScaledContents(true);
  Image->setGeometry((Panel->width() - fitted.width()) / 2, (Panel->height() - fitted.height()) / 2, fitted.width(),
                     fitted.height());
}

// A result shown in its panel, the panel sized to it in the lower right corner of its container.
void ShowResult(QLabel* Image, rz::TRzPanel* Panel, QWidget* Container, const QImage& Picture) {
  // No result yet: no empty box in the corner of the preview.
  Panel->setVisible(!Picture.isNull());
  if (Picture.isNull()) {
    Image->clear();
    return;
  }
  FitPanelToGraphic(Image, Panel, Container, Picture.size());
  Image->setPixmap(QPixmap::fromImage(Picture));
  const int border = Panel->BorderWidth();
  Image->setGeometry(border, border, std::max(1, Panel->width() - 2 * border), std::max(1, Panel->height() - 2 * border));
}

QByteArray GifBytes(gif::TGIFImage& Gif) {
  if (Gif.Empty()) return {};
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Gif.SaveToStream(buffer);
  return buffer.data();
}

std::unique_ptr<gif::TGIFImage> GifFromBytes(const QByteArray& Bytes) {
  auto gif = std::make_unique<gif::TGIFImage>();
  if (Bytes.isEmpty()) return gif;
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  gif->LoadFromStream(buffer);
  return gif;
}

// A GIF as picture data: an empty one leaves the text empty.
TDocPicture GifPicture(gif::TGIFImage& Gif) {
  const QByteArray bytes = GifBytes(Gif);
  return bytes.isEmpty() ? TDocPicture() : PictureFromGifBytes(bytes);
}

// The child of an area, appended when missing.
IFreeNode Child(const IFreeNode& Area, const QString& Name) {
  IFreeNode node = Area->SelectSingleNode(Name);
  return node ? node : Area->AddChild(Name);
}

int IntAttr(const IFreeNode& Node, const QString& Key, int Default) {
  bool ok = false;
  const int value = Node->GetAttribute(Key).trimmed().toInt(&ok);
  return ok ? value : Default;
}

// The decoded picture of a child: a still picture, a GIF's first frame, or nothing.
QImage ChildImage(const TDocPicture& Picture) {
  if (Picture.IsGif()) {
    auto gif = GifFromBytes(Picture.Data);
    return gif->Empty() ? QImage() : gif->Bitmap().copy();
  }
  return Picture.Bitmap;
}

// What every reduction takes: the thresholds, the area's client size and the screen's colour type.
struct TReductionParams {
  int R = 0, G = 0, B = 0, Width = 0, Height = 0, ColorType = 1;
};

// Those of a picture or GIF area's element.
template <class TElement>
TReductionParams ReductionParamsOf(const TElement& Element, int ColorType) {
  return {Element.QValueR(), Element.QValueG(), Element.QValueB(), Element.ClientWidth(), Element.ClientHeight(),
          ColorType};
}

// The thresholds an area stores, as its element and the card read them: green only on a screen of two or
// three colours and blue only on one of three; the others keep the element's defaults. A screen whose
// colours changed keeps what its areas stored for the old ones.
TReductionParams StoredThresholds(const IFreeNode& Area, int ColorType) {
  const TThresholds t =
      ReadAreaThresholds(ColorType, {}, [&](const QString& Key, int Kept) { return IntAttr(Area, Key, Kept); });
  TReductionParams p;
  p.ColorType = ColorType;
  p.R = t.R;
  p.G = t.G;
  p.B = t.B;
  return p;
}

// Those an area of a program not shown stores, for a room known from the element it had.
TReductionParams StoredReductionParams(const IFreeNode& Area, QSize Room, int ColorType) {
  TReductionParams p = StoredThresholds(Area, ColorType);
  p.Width = Room.width();
  p.Height = Room.height();
  return p;
}

// What reducing a GIF needs, copied so that it can run off the main thread.
struct TGifReduction : TReductionParams {
  QByteArray Source;  // GIF file bytes
};

// The reduction of the window's GraphicToGif, on copies only.
QByteArray ReduceGif(const TGifReduction& Job, const std::function<void(int, int)>& Progress = {}) {
  auto source = GifFromBytes(Job.Source);
  if (source->Empty()) return {};
  gif::TGIFImage copy;
  copy.Assign(source.get());
  InvertGifLightBackground(copy);
  auto result = FitGifToArea(copy, Job.R, Job.G, Job.B, Job.Height, Job.Width, Job.ColorType, Progress);
  return GifBytes(*result);
}

// What opening a picture file needs, copied so that it can run off the main thread.
struct TPictureOpening {
  QString Name;
  int R = 0, G = 0, B = 0, Width = 0, Height = 0, ColorType = 1;
  QSize PreviewSize;
  QSize Screen;  // the largest room the area can be given
};

// A picture as a picture area keeps it: no larger than the largest area it can fill after a resize (its
// screen) or than the page's preview of it, whichever is larger, since every reduction fits it into the area
// anyway. A 20-megapixel photograph would otherwise be kept as a 60 MB bitmap in the screen file.
QImage KeptPicture(const QImage& Picture, QSize Room) {
  const QImage rgb = Picture.convertToFormat(QImage::Format_RGB32);
  if (Room.isEmpty() || (rgb.width() <= Room.width() && rgb.height() <= Room.height())) return rgb;
  const QSize kept = rgb.size().scaled(Room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  return rgb.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What a picture area stores and shows of an opened picture file.
struct TOpenedPicture {
  QByteArray Content;  // the picture as opened, as picture data text: GIF files as GIF, all others as BMP
  size_t ContentHash = 0;
  QImage Source;   // what decoding Content gives
  QImage Preview;  // the picture as opened, no larger than its preview panel
  QImage Result;   // reduced to the area's client size
  QString Shown;   // the result as picture data text
};

// A picture area's source decoded from its stored text: a still picture, a GIF's first frame, or nothing.
QImage DecodeSource(const QByteArray& Text) {
  return Text.isEmpty() ? QImage() : ChildImage(Base64ToGraphic(QString::fromUtf8(Text)));
}

// What reducing a picture area's source needs, copied so that it can run off the main thread: the source
// when it is known, else the stored text to decode.
struct TPictureReduction : TReductionParams {
  QImage Source;
  QByteArray Text;
};

// Long work on a picture area: opening a file (keyed by the area's GUID), decoding its source for the
// preview, and reducing it. None supersedes another: a reduction started while a file is being opened
// must not drop the opened picture.
QString SourceWorkKey(const QString& GUID) { return GUID + QStringLiteral("/source"); }
QString ReductionWorkKey(const QString& GUID) { return GUID + QStringLiteral("/reduction"); }

// The design window shows its areas anew once the current event is done.
void NotifyDesign(TfmScreenDesign* Design) {
  QPointer<TfmScreenDesign> target = Design;
  QMetaObject::invokeMethod(
      Design, [target] { if (target) target->WMUserMessage(1); }, Qt::QueuedConnection);
}

// Reads the file and makes everything of it, on copies only. The stored form is the one the document
// always had, a bitmap no larger than the screen; decoding a 4000 x 3000 photograph is still long work.
TOpenedPicture OpenPicture(const TPictureOpening& Job, const TBackgroundWork::TReport& Report) {
  QImageReader reader(Job.Name);
  QImage loaded;
  if (!reader.read(&loaded))
    throw Exception(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(Job.Name), reader.errorString()));
  Report(25);
  TDocPicture stored;
  if (reader.format().compare("gif", Qt::CaseInsensitive) == 0) {
    QFile file(Job.Name);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(FileReadErrorText(QDir::toNativeSeparators(Job.Name), file.errorString()));
    stored = PictureFromGifBytes(file.readAll());
  } else {
    loaded = KeptPicture(loaded, Job.Screen.isEmpty() ? QSize() : Job.Screen.expandedTo(Job.PreviewSize));
    stored = PictureFromBitmap(loaded);
  }
  TOpenedPicture opened;
  opened.Content = GraphicToBase64(stored).toLatin1();
  opened.ContentHash = qHash(opened.Content);
  // What decoding the stored text gives, so that the area need not decode it when shown again.
  opened.Source = stored.IsGif() ? ChildImage(stored) : stored.Bitmap;
  stored = TDocPicture();
  Report(60);
  opened.Result = TfmMain::GraphicToPic(loaded, Job.R, Job.G, Job.B, Job.Width, Job.Height, Job.ColorType);
  opened.Shown = GraphicToBase64(PictureFromBitmap(opened.Result));
  Report(85);
  opened.Preview = PreviewOf(loaded, Job.PreviewSize);
  Report(100);
  return opened;
}

TLEDElement* ElementByGUID(TLEDScreen* Screen, const QString& GUID) {
  for (int i = 0; Screen && i < Screen->ElementCount(); ++i)
    if (Screen->Element(i)->GUID().compare(GUID, Qt::CaseInsensitive) == 0) return Screen->Element(i);
  return nullptr;
}

QString NodeGUID(rz::TTreeNode* Node) {
  const TNodeData* data = Node && Node->Level() == 2 ? NodeData(Node) : nullptr;
  return data ? data->GUID() : QString();
}

// An area's background is converted apart from its picture or GIF, neither superseding the other.
QString BackgroundWorkKey(const QString& GUID) { return GUID + QStringLiteral("/background"); }

// The thresholds the bars give, those of the screen's colours only, to the area and its element.
template <class TElement>
void StoreThresholds(TXMLFreeNode& area, TElement& element, int colorType, int red, int green, int blue) {
  area.SetAttribute(dockey::Threshold, QString::number(red));
  element.SetQValueR(red);
  if (ScreenKeepsThreshold(dockey::ThresholdG, colorType)) {
    element.SetQValueG(green);
    area.SetAttribute(dockey::ThresholdG, QString::number(green));
  }
  if (ScreenKeepsThreshold(dockey::ThresholdB, colorType)) {
    element.SetQValueB(blue);
    area.SetAttribute(dockey::ThresholdB, QString::number(blue));
  }
}

// The bars' thresholds into an image area of the element type found again; false when it is no such area.
template <class TElement>
bool StoreBarThresholds(const IFreeNode& Area, TLEDElement* Found, int ColorType,
                        std::initializer_list<rz::TRzTrackBar*> Bars) {
  auto* element = dynamic_cast<TElement*>(Found);
  if (!Area || !element) return false;
  const auto bar = Bars.begin();
  StoreThresholds(*Area, *element, ColorType, bar[0]->Position(), bar[1]->Position(), bar[2]->Position());
  return true;
}

// An area's "内容" as the document keeps it, for work off the main thread.
QByteArray StoredContent(const IFreeNode& Area) {
  const IFreeNode content = Area->SelectSingleNode(dockey::Content);
  return content ? TextBytes(*content) : QByteArray();
}

}  // namespace

void TfmMain::BuildImagePages() {
  // Picture page: the preview group on the left, the open button and the three bars on the right.
  GroupBox12 = MakeControl<rz::TRzGroupBox>(tbPictureEdit, "GroupBox12", QRect(4, 2, 250, 162));
  GroupBox12->SetCaption(QStringLiteral("图片预览"));
  pnPreview = PreviewPanel(GroupBox12, "pnPreview", QRect(6, 18, 238, 138));
  imgPreview = PreviewImage(pnPreview, "imgPreview");
  pnPic = PreviewPanel(pnPreview, "pnPic", QRect(174, 90, 64, 48));
  pnPic->hide();
  ImgPic = PreviewImage(pnPic, "ImgPic");
  SpeedButton2 = OpenButton(tbPictureEdit, "SpeedButton2", QRect(264, 6, 80, 24));
  Label35 = MakeCaption(tbPictureEdit, "Label35", QStringLiteral("阙值:"), 264, 38);
  tbQValue = ThresholdBar(tbPictureEdit, "tbQValue", QRect(264, 56, 240, 30), 187);
  tbQValue->SetTrackColor(clRed);  // the red channel
  tbQValueGreen = ThresholdBar(tbPictureEdit, "tbQValueGreen", QRect(264, 88, 240, 30), 255);
  tbQValueBlue = ThresholdBar(tbPictureEdit, "tbQValueBlue", QRect(264, 120, 240, 30), 255);

  // GIF page, laid out alike.
  GroupBox13 = MakeControl<rz::TRzGroupBox>(tbGifEdit, "GroupBox13", QRect(4, 2, 250, 162));
  GroupBox13->SetCaption(QStringLiteral("动画预览"));
  pnPreviewGif = PreviewPanel(GroupBox13, "pnPreviewGif", QRect(6, 18, 238, 138));
  imgPreviewGif = PreviewImage(pnPreviewGif, "imgPreviewGif");
  pnShow = PreviewPanel(pnPreviewGif, "pnShow", QRect(174, 90, 64, 48));
  pnShow->hide();
  imgShow = PreviewImage(pnShow, "imgShow");
  SpeedButton3 = OpenButton(tbGifEdit, "SpeedButton3", QRect(264, 6, 80, 24));
  Label42 = MakeCaption(tbGifEdit, "Label42", QStringLiteral("阙值:"), 264, 38);
  tbQValueGif = ThresholdBar(tbGifEdit, "tbQValueGif", QRect(264, 56, 240, 30), 3);
  tbQValueGif->SetTrackColor(clRed);  // the red channel
  tbQValueGifGreen = ThresholdBar(tbGifEdit, "tbQValueGifGreen", QRect(264, 88, 240, 30), 255);
  tbQValueGifBlue = ThresholdBar(tbGifEdit, "tbQValueGifBlue", QRect(264, 120, 240, 30), 255);

  // Background page.
  Label48 = MakeCaption(TabSheet2, "Label48", QStringLiteral("背景类型"), 8, 12);
  edtBgAnimateType = MakeControl<rz::TRzComboBox>(TabSheet2, "edtBgAnimateType", QRect(70, 8, 120, 22));
  edtBgAnimateType->SetStyle(rz::csDropDownList);
  Label53 = MakeCaption(TabSheet2, "Label53", QStringLiteral("停留时间"), 8, 42);
  edtBgDelay = MakeControl<rz::TRzSpinEdit>(TabSheet2, "edtBgDelay", QRect(70, 38, 60, 22));
  edtBgDelay->SetMin(kMinBackgroundDelay);
  edtBgDelay->SetMax(kMaxBackgroundDelay);
  edtBgDelay->SetValue(1);
  edtBgDelay->SetAllowKeyEdit(true);
  Label47 = MakeCaption(TabSheet2, "Label47", QStringLiteral("阙值:"), 8, 72);
  tbBackGround = ThresholdBar(TabSheet2, "tbBackGround", QRect(20, 88, 30, 76), 0, rz::orVertical);
  SpeedButton1 = OpenButton(TabSheet2, "SpeedButton1", QRect(70, 70, 80, 24));
  GroupBox9 = MakeControl<rz::TRzGroupBox>(TabSheet2, "GroupBox9", QRect(200, 2, 206, 162));
  GroupBox9->SetCaption(QStringLiteral("背景预览"));
  pnBackGround = PreviewPanel(GroupBox9, "pnBackGround", QRect(6, 18, 194, 138));
  imgBackGound = PreviewImage(pnBackGround, "imgBackGound");
  pnBGShow = PreviewPanel(pnBackGround, "pnBGShow", QRect(130, 90, 64, 48));
  pnBGShow->hide();
  ImgBGShow = PreviewImage(pnBGShow, "ImgBGShow");

  const auto timer = [this](void (TfmMain::*Work)()) {
    auto t = std::make_unique<TTimer>();
    t->SetEnabled(false);
    t->SetInterval(200);
    t->OnTimer = [this, Work] { RunGuarded([this, Work] { (this->*Work)(); }); };
    return t;
  };
  tmrPicRGBChange = timer(&TfmMain::ApplyPictureThresholds);
  tmrGifRGBChange = timer(&TfmMain::ApplyGifThresholds);
  FImageWork = new TBackgroundWork(this);
  FImageWork->OnProgress = [this](int Percent) { ShowImageWorkProgress(Percent); };
  FImageWork->OnIdle = [this] {
    if (!FWorkShown) return;
    FWorkShown = false;
    RzStatusPane1->SetCaption(FStatusText);
  };

  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  SpeedButton2->OnClick = guarded(&TfmMain::SpeedButton2Click);
  SpeedButton3->OnClick = guarded(&TfmMain::SpeedButton3Click);
  SpeedButton1->OnClick = guarded(&TfmMain::SpeedButton1Click);
  for (rz::TRzTrackBar* bar : {tbQValue, tbQValueGreen, tbQValueBlue}) bar->OnChange = guarded(&TfmMain::tbQValueChange);
  for (rz::TRzTrackBar* bar : {tbQValueGif, tbQValueGifGreen, tbQValueGifBlue})
    bar->OnChange = guarded(&TfmMain::tbQValueGifChange);
  tbBackGround->OnChange = guarded(&TfmMain::tbBackGroundChange);
  new TResizeHook(pnPreview, [this] { pnPreviewResize(); });
  new TResizeHook(pnPreviewGif, [this] { pnPreviewGifResize(); });
  edtBgAnimateType->OnChange = guarded(&TfmMain::edtBgAnimateTypeChange);
  connect(edtBgDelay, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtBgDelayChange(); }); });
}

void TfmMain::LoadImagePagesCaptions() {
  const auto caption = [](QLabel* l, const char16_t* key) {
    l->setText(LangText(QStringLiteral("主界面元素/") + QString::fromUtf16(key)));
    l->adjustSize();
  };
  SpeedButton2->SetCaption(LangText(QStringLiteral("主界面元素/打开按钮_图片")));
  SpeedButton3->SetCaption(LangText(QStringLiteral("主界面元素/打开按钮_动画")));
  SpeedButton1->SetCaption(LangText(QStringLiteral("主界面元素/打开图片按钮")));
  Label35->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbQValue->Position()));
  Label35->adjustSize();
  Label42->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbQValueGif->Position()));
  Label42->adjustSize();
  Label47->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbBackGround->Position()));
  Label47->adjustSize();
  caption(Label48, u"背景类型");
  caption(Label53, u"停留时间");
  // The background page's fields stand right of its longest caption, the threshold at its highest value
  // included; the type list gives up width so that the preview keeps its place.
  const int fields = std::max({70, Label48->width() + 10, Label53->width() + 10,
                               QFontMetrics(Label47->font()).horizontalAdvance(
                                   LangText(QStringLiteral("主界面元素/阙值")) + QStringLiteral(":255")) + 10});
  edtBgAnimateType->setGeometry(fields, edtBgAnimateType->y(), std::max(96, 190 - fields), edtBgAnimateType->height());
  for (QWidget* w : std::initializer_list<QWidget*>{edtBgDelay, SpeedButton1}) w->move(fields, w->y());
  GroupBox9->move(std::max(200, edtBgAnimateType->geometry().right() + 6), GroupBox9->y());
  GroupBox12->SetCaption(LangText(QStringLiteral("主界面元素/图片预览")));
  GroupBox13->SetCaption(LangText(QStringLiteral("主界面元素/动画预览")));
  GroupBox9->SetCaption(LangText(QStringLiteral("主界面元素/背景预览")));
  pnPreview->SetCaption(LangText(QStringLiteral("主界面元素/图片预览区")));
  pnPreviewGif->SetCaption(LangText(QStringLiteral("主界面元素/动画预览区")));
  pnBackGround->SetCaption(LangText(QStringLiteral("主界面元素/背景预览区")));
  // The background types, keeping the position across a language switch.
  const bool loading = IsLoading;
  IsLoading = true;
  const int position = edtBgAnimateType->ItemIndex();
  FillCombosFromConfig({edtBgAnimateType}, QStringLiteral("背景类型"));
  edtBgAnimateType->SetItemIndex(position < 0 ? 0 : std::min(position, edtBgAnimateType->Count() - 1));
  IsLoading = loading;
}

void TfmMain::ShowImageWorkProgress(int Percent) {
  FWorkShown = true;
  RzStatusPane1->SetCaption(LangText(QStringLiteral("主界面元素/正在处理")) + QStringLiteral(" %1%").arg(Percent));
}

// ---- loading ----

void TfmMain::LoadImagePage(const IFreeNode& Area, TLEDElement* Element) {
  const int colorType = GetScreenType(TreeView1->Selected());
  const auto bars = [&](rz::TRzTrackBar* R, rz::TRzTrackBar* G, rz::TRzTrackBar* B) {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SetLevel(R, IntAttr(Area, dockey::Threshold, R->Position()));
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SetLevel(G, IntAttr(Area, dockey::ThresholdG, G->Position()));
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SetLevel(B, IntAttr(Area, dockey::ThresholdB, B->Position()));
    G->setEnabled(ScreenKeepsThreshold(dockey::ThresholdG, colorType));
    B->setEnabled(ScreenKeepsThreshold(dockey::ThresholdB, colorType));
  };
  const QString threshold = LangText(QStringLiteral("主界面元素/阙值")) + u':';
  if (auto* picture = dynamic_cast<TLEDPicture*>(Element)) {
    bars(tbQValue, tbQValueGreen, tbQValueBlue);
    Label35->setText(threshold + QString::number(tbQValue->Position()));
    Label35->adjustSize();
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    ShowPictureSource(Element->GUID(), Area, imgPreview, pnPreview);
    ShowResult(ImgPic, pnPic, pnPreview, picture->Bitmap());
  } else if (auto* gifArea = dynamic_cast<TLEDGIFAnimate*>(Element)) {
    bars(tbQValueGif, tbQValueGifGreen, tbQValueGifBlue);
    Label42->setText(threshold + QString::number(tbQValueGif->Position()));
    Label42->adjustSize();
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    ShowPictureSource(Element->GUID(), Area, imgPreviewGif, pnPreviewGif);
    ShowResult(imgShow, pnShow, pnPreviewGif, gifArea->Gif().Empty() ? QImage() : gifArea->Gif().Bitmap());
  }

  // The background page shows what is stored for the area.
  const IFreeNode background = Area->SelectSingleNode(dockey::Background);
  // An area without a background shows the defaults, not the threshold and delay of the area shown before.
  int position = 0, backThreshold = 0, delay = kMinBackgroundDelay;
  if (background) {
    const int type = IntAttr(background, dockey::BackKind, -1);
    if (type == kCustomGifType) {
      position = edtBgAnimateType->Values().indexOf(kCustomGifValue);
    } else if (type >= 0) {
      position = type + 1;
    }
    if (position < 0 || position >= edtBgAnimateType->Count()) position = 0;
    backThreshold = std::clamp(IntAttr(background, dockey::Threshold, 0), 0, kMaxThreshold);
    delay = std::clamp(IntAttr(background, dockey::StaySeconds, kMinBackgroundDelay), kMinBackgroundDelay,
                       kMaxBackgroundDelay);
  }
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  SetLevel(tbBackGround, backThreshold);
  edtBgDelay->SetValue(delay);
  edtBgAnimateType->SetItemIndex(position);
  edtBgAnimateTypeChange();
  imgBackGound->clear();
  const TLEDBackGround& shown = Element->BackGround();
  if (shown.HasPicture()) {
    if (shown.IsGifPicture()) {
      ShowInPanel(imgBackGound, pnBackGround, shown.GifPicture().Empty() ? QImage() : shown.GifPicture().Bitmap());
      ShowResult(ImgBGShow, pnBGShow, pnBackGround, shown.ShowGif().Empty() ? QImage() : shown.ShowGif().Bitmap());
    } else {
      ShowInPanel(imgBackGound, pnBackGround, shown.Picture());
      ShowResult(ImgBGShow, pnBGShow, pnBackGround, shown.ShowPic());
    }
  } else {
    ShowResult(ImgBGShow, pnBGShow, pnBackGround, QImage());
  }
}

void TfmMain::ApplyStoredBackground(TLEDElement* Element, const IFreeNode& Area) {
  const IFreeNode background = Area->SelectSingleNode(dockey::Background);
  if (!Element || !background) return;
  TLEDBackGround& shown = Element->BackGround();
  shown.SetBackGroundType(IntAttr(background, dockey::BackKind, -1));
  shown.SetQValue(IntAttr(background, dockey::Threshold, 0));
  shown.SetDelay(uint32_t(std::max(0, IntAttr(background, dockey::StaySeconds, 1))));
  const QString text = background->Text();
  if (text.isEmpty()) return;
  try {
    const TDocPicture picture = Base64ToGraphic(text);
    if (!picture.IsGif()) return;
    auto gif = GifFromBytes(picture.Data);
    if (gif->Empty()) return;
    // Opened pictures were stored as converted; the design screen shows them as they were shown then.
    InvertGifLightBackground(*gif);
    shown.SetPicture(*gif);
    shown.RefreshBitmap();
  } catch (const std::exception& e) {
    // A spoilt background leaves the area without one; the rest of the area still shows.
    WriteTraceLine(QStringLiteral("ApplyStoredBackground: ") + QString::fromUtf8(e.what()));
  }
}

// ---- picture ----

void TfmMain::SpeedButton2Click() {
  // lifetime: the main window lives for the whole run
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), QString(),
                                   QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png)|*.gif;*.jpg;*.jpeg;*.bmp;*.png")});
  if (name.isEmpty()) return;
  rz::TTreeNode* node = TreeView1->Selected();
  const QString id = NodeGUID(node);
  const IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDPicture*>(SelectedAreaElement());
  if (id.isEmpty() || !area || !element) return;
  // Decoding a large picture, keeping it as BMP data and reducing it take seconds: they run off the main
  // thread on copies, with progress in the status bar; the area is written when they come back, unless a
  // newer change of it came first. A file that cannot be read leaves the area as it was.
  TPictureOpening job;
  job.Name = name;
  const TReductionParams stored = StoredThresholds(area, GetScreenType(node));
  job.R = stored.R;
  job.G = stored.G;
  job.B = stored.B;
  job.Width = element->ClientWidth();
  job.Height = element->ClientHeight();
  job.ColorType = stored.ColorType;
  job.PreviewSize = pnPreview->size();
  if (TLEDScreen* screen = element->LEDScreen()) job.Screen = screen->ClientRect().size();
  const auto write = [this, id, job](const TOpenedPicture& Opened) {
    const TImageArea target = ImageAreaOf(id);
    auto* element = dynamic_cast<TLEDPicture*>(target.Element);
    if (!target.Area) return;
    SetTextBytes(*Child(target.Area, dockey::Content), Opened.Content);
    RememberSourcePicture(id, Opened.Content.size(), Opened.ContentHash, Opened.Source);
    // What was decoded or reduced from the picture this one replaces is of no use any more.
    FImageWork->Cancel(SourceWorkKey(id));
    FImageWork->Cancel(ReductionWorkKey(id));
    if (TreeView1->Selected() == target.Node) ShowInPanel(imgPreview, pnPreview, Opened.Preview);
    StorePictureResult(target.Node, target.Area, element, Opened.Result, Opened.Shown);
    // Thresholds moved or the area sized while the file was read: reduced again, from the picture at hand.
    const TReductionParams now = StoredThresholds(target.Area, job.ColorType);
    if (now.R != job.R || now.G != job.G || now.B != job.B ||
        (element && (element->ClientWidth() != job.Width || element->ClientHeight() != job.Height)))
      ReducePictureArea(id, QSize(job.Width, job.Height));
  };
  ShowImageWorkProgress(0);
  FImageWork->Start(
      id,
      [job, write](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        TOpenedPicture opened = OpenPicture(job, Report);
        return [write, opened = std::move(opened)] { RunGuarded([&] { write(opened); }); };
      },
      [](const QString& Message) { ShowError(Message); });
}

void TfmMain::PicToXmlAndShow(const QImage& AGraphic) {
  rz::TTreeNode* node = TreeView1->Selected();
  const IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDPicture*>(SelectedAreaElement());
  if (!area || !element) return;
  const TReductionParams t = StoredThresholds(area, GetScreenType(node));
  const QImage result =
      GraphicToPic(AGraphic, t.R, t.G, t.B, element->ClientWidth(), element->ClientHeight(), t.ColorType);
  StorePictureResult(node, area, element, result, GraphicToBase64(PictureFromBitmap(result)));
}

void TfmMain::StorePictureResult(rz::TTreeNode* Node, const IFreeNode& Area, TLEDPicture* Element, const QImage& Result,
                                 const QString& Shown) {
  Child(Area, dockey::ShowPic)->SetText(Shown);
  // Showing the program builds the element from the area and writes its size estimate.
  if (!Element) return;
  Element->SetBitmap(Result);
  Area->SetAttribute(dockey::MaxSize, QString::number(Element->GetElementSize()));
  if (TreeView1->Selected() == Node) {
    ShowResult(ImgPic, pnPic, pnPreview, Element->Bitmap());
    ShowMaxSize(Area);
  }
  if (TfmScreenDesign* design = DesignOf(Node)) NotifyDesign(design);
}

TfmMain::TImageArea TfmMain::ImageAreaOf(const QString& GUID) const {
  TImageArea found;
  found.Node = FindAreaNode(GUID);
  found.Area = FindElementXML(found.Node);
  if (!found.Area) return found;
  found.Design = DesignOf(found.Node);
  found.Element = found.Design ? ElementByGUID(found.Design->LEDScreen1, GUID) : nullptr;
  return found;
}

TfmMain::TSourcePicture* TfmMain::SourcePictureOf(const QString& GUID, qsizetype Length, size_t Hash) {
  const auto known = FSourcePictures.find(GUID);
  if (known == FSourcePictures.end() || known->Length != Length || known->Hash != Hash) return nullptr;
  FSourceOrder.removeAll(GUID);
  FSourceOrder.append(GUID);
  return &*known;
}

void TfmMain::RememberSourcePicture(const QString& GUID, qsizetype Length, size_t Hash, const QImage& Picture) {
  FSourcePictures.insert(GUID, {Length, Hash, Picture, QImage()});
  FSourceOrder.removeAll(GUID);
  FSourceOrder.append(GUID);
  // A 4000 x 3000 picture holds 48 MB: only the areas used last keep theirs.
  while (FSourceOrder.size() > kSourcePictures) FSourcePictures.remove(FSourceOrder.takeFirst());
}

void TfmMain::ShowPictureSource(const QString& GUID, const IFreeNode& Area, QLabel* Image, rz::TRzPanel* Panel) {
  const QByteArray text = StoredContent(Area);
  const size_t hash = qHash(text);
  if (TSourcePicture* known = SourcePictureOf(GUID, text.size(), hash)) {
    if (known->Preview.isNull() || known->Preview.size() != PreviewSizeOf(known->Picture.size(), Panel->size()))
      known->Preview = PreviewOf(known->Picture, Panel->size());
    ShowInPanel(Image, Panel, known->Preview);
    return;
  }
  // Decoding a large picture takes seconds: the preview stays empty until it is done.
  ShowInPanel(Image, Panel, QImage());
  if (text.isEmpty()) return;
  const QSize size = Panel->size();
  const auto write = [this, GUID, Image, Panel, length = text.size(), hash](const QImage& Picture, const QImage& Preview) {
    RememberSourcePicture(GUID, length, hash, Picture);
    FSourcePictures[GUID].Preview = Preview;
    const TImageArea target = ImageAreaOf(GUID);
    if (target.Area && TreeView1->Selected() == target.Node) ShowInPanel(Image, Panel, Preview);
  };
  ShowImageWorkProgress(0);
  FImageWork->Start(
      SourceWorkKey(GUID),
      [text, size, write](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        QImage picture = DecodeSource(text);
        Report(80);
        QImage preview = PreviewOf(picture, size);
        Report(100);
        return [write, picture, preview] { RunGuarded([&] { write(picture, preview); }); };
      },
      [](const QString& Message) { WriteTraceLine(QStringLiteral("ShowPictureSource: ") + Message); });
}

void TfmMain::tbQValueChange() {
  if (IsLoading) return;
  rz::TTreeNode* node = TreeView1->Selected();
  const QString id = NodeGUID(node);
  if (id.isEmpty()) return;
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (tmrPicRGBChange->Enabled() && FPicRGBGUID.compare(id, Qt::CaseInsensitive) != 0) FlushImageThresholds();
  FPicRGBGUID = id;
  RestartTimer(*tmrPicRGBChange);
}

void TfmMain::ApplyPictureThresholds() {
  tmrPicRGBChange->SetEnabled(false);
  rz::TTreeNode* node = FindAreaNode(FPicRGBGUID);
  FPicRGBGUID.clear();
  ApplyPictureThresholdsFor(node);
}

void TfmMain::ApplyPictureThresholdsFor(rz::TTreeNode* Node) {
  Label35->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbQValue->Position()));
  Label35->adjustSize();
  if (IsLoading || !Node) return;
  const QString id = NodeGUID(Node);
  const TImageArea target = ImageAreaOf(id);
  if (StoreBarThresholds<TLEDPicture>(target.Area, target.Element, GetScreenType(Node),
                                      {tbQValue, tbQValueGreen, tbQValueBlue}))
    ReducePictureArea(id);
}

void TfmMain::ReducePictureArea(const QString& GUID, QSize Room) {
  const TImageArea target = ImageAreaOf(GUID);
  auto* element = dynamic_cast<TLEDPicture*>(target.Element);
  if (!target.Area || (!element && Room.isEmpty())) return;
  TPictureReduction job;
  static_cast<TReductionParams&>(job) = element ? ReductionParamsOf(*element, GetScreenType(target.Node))
                                                : StoredReductionParams(target.Area, Room, GetScreenType(target.Node));
  const QByteArray text = StoredContent(target.Area);
  const size_t hash = qHash(text);
  if (const TSourcePicture* known = SourcePictureOf(GUID, text.size(), hash))
    job.Source = known->Picture;
  else
    job.Text = text;
  const auto write = [this, GUID, length = text.size(), hash](const QImage& Decoded, const QImage& Result,
                                                               const QString& Shown) {
    if (!Decoded.isNull()) RememberSourcePicture(GUID, length, hash, Decoded);
    // Its program left the design screen meanwhile: the document, which the card gets, still follows
    // the thresholds it already holds.
    const TImageArea target = ImageAreaOf(GUID);
    if (target.Area)
      StorePictureResult(target.Node, target.Area, dynamic_cast<TLEDPicture*>(target.Element), Result, Shown);
  };
  ShowImageWorkProgress(0);
  FImageWork->Start(
      ReductionWorkKey(GUID),
      [job, write](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        QImage decoded;
        if (job.Source.isNull() && !job.Text.isEmpty()) {
          decoded = DecodeSource(job.Text);
          Report(60);
        }
        QImage source = job.Source.isNull() ? decoded : job.Source;
        if (source.isNull()) {
          source = QImage(std::max(1, job.Width), std::max(1, job.Height), QImage::Format_RGB32);
          source.fill(Qt::black);
        }
        QImage result = GraphicToPic(source, job.R, job.G, job.B, job.Width, job.Height, job.ColorType);
        QString shown = GraphicToBase64(PictureFromBitmap(result));
        Report(100);
        return [write, decoded, result, shown] { RunGuarded([&] { write(decoded, result, shown); }); };
      },
      // A broken "内容" leaves the previous result on screen.
      [](const QString& Message) { WriteTraceLine(QStringLiteral("ApplyPictureThresholds: ") + Message); });
}

// ---- GIF ----

void TfmMain::SpeedButton3Click() {
  const QString folder = AppFolders::ResourcePath(QStringLiteral("gif"));
  // lifetime: the main window lives for the whole run
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), QDir(folder).exists() ? folder : QString(),
                                   QStringLiteral("GIF Image (*.gif)|*.gif")});
  if (name.isEmpty()) return;
  rz::TTreeNode* node = TreeView1->Selected();
  const QString id = NodeGUID(node);
  const IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDGIFAnimate*>(SelectedAreaElement());
  if (id.isEmpty() || !area || !element) return;
  QImageReader reader(name);
  QImage first;
  if (!reader.read(&first))
    throw Exception(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), reader.errorString()));
  // The old picture's preview, still being decoded, must not come back over the new one.
  FImageWork->Cancel(SourceWorkKey(id));
  ShowInPanel(imgPreviewGif, pnPreviewGif, first);

  // The conversion and the reduction run off the main thread on copies; the area is written when
  // they come back, unless a newer change of the same area came first.
  TGifReduction reduction;
  static_cast<TReductionParams&>(reduction) = StoredThresholds(area, GetScreenType(node));
  reduction.Width = element->ClientWidth();
  reduction.Height = element->ClientHeight();
  const bool limit = FbGifThumbnail;
  const auto write = [this, id, reduction](const QByteArray& Content, size_t ContentHash, const QImage& First,
                                           const QByteArray& Shown) {
    const TImageArea target = ImageAreaOf(id);
    auto* element = dynamic_cast<TLEDGIFAnimate*>(target.Element);
    if (!target.Area) return;
    SetTextBytes(*Child(target.Area, dockey::Content), Content);
    RememberSourcePicture(id, Content.size(), ContentHash, First);
    // A reduction of the GIF this one replaces is of no use any more.
    FImageWork->Cancel(ReductionWorkKey(id));
    StoreGifResult(target, element, Shown);
    // Thresholds moved or the area sized while the file was converted: reduced again.
    const TReductionParams now = StoredThresholds(target.Area, reduction.ColorType);
    if (now.R != reduction.R || now.G != reduction.G || now.B != reduction.B ||
        (element && (element->ClientWidth() != reduction.Width || element->ClientHeight() != reduction.Height)))
      ReduceGifArea(id, QSize(reduction.Width, reduction.Height));
  };
  ShowImageWorkProgress(0);
  FImageWork->Start(
      id,
      [name, limit, reduction, write](const TBackgroundWork::TReport& Report) mutable -> std::function<void()> {
        // Reading the frames is the first half of the work, reducing them the second.
        auto converted = LoadImageFramesAsGif(name, limit, [&](int Done, int Total) { Report(Done * 50 / Total); });
        if (converted->Empty()) throw Exception(QDir::toNativeSeparators(name));
        reduction.Source = GifBytes(*converted);
        // The text "内容" keeps, and the first frame that decoding it gives, for the preview.
        QByteArray content = GraphicToBase64(PictureFromGifBytes(reduction.Source)).toLatin1();
        const size_t hash = qHash(content);
        QImage first = ChildImage(PictureFromGifBytes(reduction.Source));
        QByteArray shown = ReduceGif(reduction, [&](int Done, int Total) { Report(50 + Done * 50 / Total); });
        return [write, content, hash, first, shown] { RunGuarded([&] { write(content, hash, first, shown); }); };
      },
      [](const QString& Message) { ShowError(Message); });
}

void TfmMain::GifToXmlAndShow(gif::TGIFImage& Gif) {
  rz::TTreeNode* node = TreeView1->Selected();
  const IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDGIFAnimate*>(SelectedAreaElement());
  if (!area || !element) return;
  GraphicToXmlNode(Child(area, dockey::Content), GifPicture(Gif));
  const TReductionParams t = StoredThresholds(area, GetScreenType(node));
  const IFreeNode showGif = Child(area, dockey::ShowGif);
  auto result = GraphicToGif(&Gif, t.R, t.G, t.B, element->ClientWidth(), element->ClientHeight(), t.ColorType);
  GraphicToXmlNode(showGif, GifPicture(*result));
  element->SetGif(*result);
  ShowResult(imgShow, pnShow, pnPreviewGif, element->Gif().Empty() ? QImage() : element->Gif().Bitmap());
  area->SetAttribute(dockey::MaxSize, QString::number(element->GetElementSize()));
  ShowMaxSize(area);
}

void TfmMain::tbQValueGifChange() {
  if (IsLoading) return;
  rz::TTreeNode* node = TreeView1->Selected();
  const QString id = NodeGUID(node);
  if (id.isEmpty()) return;
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (tmrGifRGBChange->Enabled() && FGifRGBGUID.compare(id, Qt::CaseInsensitive) != 0) FlushImageThresholds();
  FGifRGBGUID = id;
  RestartTimer(*tmrGifRGBChange);
  Label42->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbQValueGif->Position()));
  Label42->adjustSize();
}

void TfmMain::ApplyGifThresholds() {
  tmrGifRGBChange->SetEnabled(false);
  rz::TTreeNode* node = FindAreaNode(FGifRGBGUID);
  FGifRGBGUID.clear();
  ApplyGifThresholdsFor(node);
}

void TfmMain::ApplyGifThresholdsFor(rz::TTreeNode* Node) {
  if (IsLoading || !Node) return;
  const QString id = NodeGUID(Node);
  const TImageArea target = ImageAreaOf(id);
  if (StoreBarThresholds<TLEDGIFAnimate>(target.Area, target.Element, GetScreenType(Node),
                                         {tbQValueGif, tbQValueGifGreen, tbQValueGifBlue}))
    ReduceGifArea(id);
}

void TfmMain::ReduceGifArea(const QString& GUID, QSize Room) {
  const TImageArea target = ImageAreaOf(GUID);
  auto* element = dynamic_cast<TLEDGIFAnimate*>(target.Element);
  if (!target.Area || (!element && Room.isEmpty())) return;
  TGifReduction reduction;
  static_cast<TReductionParams&>(reduction) =
      element ? ReductionParamsOf(*element, GetScreenType(target.Node))
              : StoredReductionParams(target.Area, Room, GetScreenType(target.Node));
  const QByteArray text = StoredContent(target.Area);
  const auto write = [this, GUID](const QByteArray& Shown) {
    // As for pictures, also when its program left the design screen meanwhile.
    const TImageArea target = ImageAreaOf(GUID);
    if (target.Area) StoreGifResult(target, dynamic_cast<TLEDGIFAnimate*>(target.Element), Shown);
  };
  if (text.isEmpty()) {
    write(QByteArray());
    return;
  }
  ShowImageWorkProgress(0);
  FImageWork->Start(
      ReductionWorkKey(GUID),
      [reduction, text, write](const TBackgroundWork::TReport& Report) mutable -> std::function<void()> {
        // Stored data that is no GIF reduces to an empty result.
        const TDocPicture source = Base64ToGraphic(QString::fromUtf8(text));
        if (source.IsGif()) reduction.Source = source.Data;
        QByteArray shown =
            reduction.Source.isEmpty() ? QByteArray()
                                       : ReduceGif(reduction, [&](int Done, int Total) { Report(Done * 100 / Total); });
        return [write, shown] { RunGuarded([&] { write(shown); }); };
      },
      [](const QString& Message) { WriteTraceLine(QStringLiteral("ApplyGifThresholds: ") + Message); });
}

void TfmMain::ReduceImageAreasOf(const IFreeNode& Root) {
  // An area whose program is not shown keeps the room its stored result has.
  for (const IFreeNode& program : ChildElements(Root))
    for (const IFreeNode& area : ChildElements(program)) {
      const std::optional<TAreaKind> kind = AreaKindOf(area->NodeName());
      const QString id = area->GetAttribute(dockey::ID);
      if (kind == TAreaKind::akPicture) {
        const IFreeNode shown = area->SelectSingleNode(dockey::ShowPic);
        const QString text = shown ? shown->Text() : QString();
        // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
        ReducePictureArea(id, text.isEmpty() ? QSize() : ChildImage(Base64ToGraphic(text)).size());
      } else if (kind == TAreaKind::akGif) {
        const IFreeNode shown = area->SelectSingleNode(dockey::ShowGif);
        const QString text = shown ? shown->Text() : QString();
        // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
        ReduceGifArea(id, text.isEmpty() ? QSize() : ChildImage(Base64ToGraphic(text)).size());
      }
    }
}

void TfmMain::StoreGifResult(const TImageArea& Target, TLEDGIFAnimate* Element, const QByteArray& Shown) {
  auto result = GifFromBytes(Shown);
  GraphicToXmlNode(Child(Target.Area, dockey::ShowGif), GifPicture(*result));
  // Showing the program builds the element from the area and writes its size estimate.
  if (!Element) return;
  Element->SetGif(*result);
  Target.Area->SetAttribute(dockey::MaxSize, QString::number(Element->GetElementSize()));
  if (TreeView1->Selected() == Target.Node) {
    ShowResult(imgShow, pnShow, pnPreviewGif, Element->Gif().Empty() ? QImage() : Element->Gif().Bitmap());
    ShowMaxSize(Target.Area);
  }
  if (Target.Design) NotifyDesign(Target.Design);
}

void TfmMain::FlushImageThresholds() {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (tmrPicRGBChange && tmrPicRGBChange->Enabled()) ApplyPictureThresholds();
  if (tmrGifRGBChange && tmrGifRGBChange->Enabled()) ApplyGifThresholds();
}

void TfmMain::ShowPictureResult(const QImage& Result) { ShowResult(ImgPic, pnPic, pnPreview, Result); }

void TfmMain::ShowGifResult(gif::TGIFImage& Result) {
  ShowResult(imgShow, pnShow, pnPreviewGif, Result.Empty() ? QImage() : Result.Bitmap());
}

void TfmMain::pnPreviewResize() { pnPic->move(pnPic->x(), pnPreview->height() - pnPic->height()); }
void TfmMain::pnPreviewGifResize() { pnShow->move(pnShow->x(), pnPreviewGif->height() - pnShow->height()); }

// ---- background ----

void TfmMain::edtBgAnimateTypeChange() {
  imgBackGound->clear();
  const int position = edtBgAnimateType->ItemIndex();
  const bool custom = position >= 0 && edtBgAnimateType->GetItemValue(position) == kCustomGifValue;
  if (!IsLoading) {
    if (const IFreeNode area = SelectedArea()) {
      const IFreeNode background = Child(area, dockey::Background);
      background->SetAttribute(dockey::BackKind, custom ? QString::number(kCustomGifType) : QString::number(position - 1));
      // A chosen picture is dropped whenever the type changes, also one still being converted.
      background->SetText(QString());
      FImageWork->Cancel(BackgroundWorkKey(NodeGUID(TreeView1->Selected())));
      if (TLEDElement* element = SelectedAreaElement()) {
        element->BackGround().SetBackGroundType(custom ? kCustomGifType : position - 1);
        element->BackGround().ClearPicture();
        element->BackGround().RefreshBitmap();
      }
      ShowResult(ImgBGShow, pnBGShow, pnBackGround, QImage());
    }
  }
  const bool typed = position > 0;
  edtBgDelay->setEnabled(typed);
  Label53->setEnabled(typed);
  Label47->setEnabled(typed);
  const bool group = typed && custom;
  GroupBox9->setEnabled(group);
  SpeedButton1->setEnabled(group);
  const TColor color = group ? clWindow : kDisabledGroupColor;
  GroupBox9->SetColor(color);
  pnBackGround->SetColor(color);
  tbBackGround->SetColor(color);
}

void TfmMain::SpeedButton1Click() {
  // lifetime: the main window lives for the whole run
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), QString(),
                                   QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png)|*.gif;*.jpg;*.jpeg;*.bmp;*.png")});
  if (name.isEmpty()) return;
  const QString id = NodeGUID(TreeView1->Selected());
  if (id.isEmpty() || !SelectedArea() || !SelectedAreaElement()) return;
  QImageReader reader(name);
  QImage first;
  // An unreadable file fails here, before anything of the area changed.
  if (!reader.read(&first))
    throw Exception(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), reader.errorString()));
  ShowInPanel(imgBackGound, pnBackGround, first);

  // The conversion runs off the main thread; the area takes its result unless the area went or its
  // background type changed meanwhile.
  const bool limit = FbGifThumbnail;
  const bool isGif = reader.format().compare("gif", Qt::CaseInsensitive) == 0;
  const auto write = [this, id](const QByteArray& Stored) {
    const TImageArea target = ImageAreaOf(id);
    TLEDElement* element = target.Element;
    if (!target.Area) return;
    GraphicToXmlNode(Child(target.Area, dockey::Background), PictureFromGifBytes(Stored));
    // Showing the program plays the stored background.
    if (!element) return;
    auto gif = GifFromBytes(Stored);
    InvertGifLightBackground(*gif);
    TLEDBackGround& shown = element->BackGround();
    shown.SetPicture(*gif);
    shown.RefreshBitmap();
    if (TreeView1->Selected() == target.Node)
      ShowResult(ImgBGShow, pnBGShow, pnBackGround, shown.ShowGif().Empty() ? QImage() : shown.ShowGif().Bitmap());
  };
  ShowImageWorkProgress(0);
  FImageWork->Start(
      BackgroundWorkKey(id),
      [name, limit, isGif, write](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        auto gif = LoadImageFramesAsGif(name, limit, [&](int Done, int Total) { Report(Done * 100 / Total); });
        if (gif->Empty()) throw Exception(QDir::toNativeSeparators(name));
        if (isGif) {
          gif::TGIFImage original;
          original.LoadFromFile(name);
          gif->SetAnimationSpeed(original.AnimationSpeed());
        }
        return [write, stored = GifBytes(*gif)] { RunGuarded([&] { write(stored); }); };
      },
      [](const QString& Message) { ShowError(Message); });
}

void TfmMain::tbBackGroundChange() {
  Label47->setText(LangText(QStringLiteral("主界面元素/阙值")) + u':' + QString::number(tbBackGround->Position()));
  Label47->adjustSize();
  if (IsLoading) return;
  const IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const int position = tbBackGround->Position();
  Child(area, dockey::Background)->SetAttribute(dockey::Threshold, QString::number(position));
  TLEDBackGround& shown = element->BackGround();
  shown.SetQValue(position);
  shown.RefreshBitmap();
  if (!shown.HasPicture()) return;
  if (shown.IsGifPicture()) {
    auto reduced = ThresholdGif(shown.GifPicture(), position, 255, 255);
    ShowResult(ImgBGShow, pnBGShow, pnBackGround, reduced->Empty() ? QImage() : reduced->Bitmap());
  } else {
    QImage copy = shown.Picture().copy();
    ThresholdBitmap(copy, position, 255, 255, 1);
    ShowResult(ImgBGShow, pnBGShow, pnBackGround, copy);
  }
}

void TfmMain::edtBgDelayChange() {
  if (IsLoading) return;
  const IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const std::optional<int> delay = KeptTypedValue(edtBgDelay);
  if (!delay) return;
  Child(area, dockey::Background)->SetAttribute(dockey::StaySeconds, QString::number(*delay));
  element->BackGround().SetDelay(uint32_t(*delay));
}

}  // namespace tavrino
