// Cool-word areas in the main window: the editor embedded in the "炫酷字" page, loading an area into
// it, writing its rebuilds back into the area, and the add button's setup of a new cool word.
#include <QBuffer>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "app/base/guarded.h"
#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/styleconvert.h"
#include "app/main/mainwindow.h"
#include "app/main/previewhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/toolbutton.h"
#include "gif/gifimage.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/richtextrender.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvstyle.h"

namespace tavrino {
namespace {

int EditValue(const QString& Text) {
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

std::unique_ptr<gif::TGIFImage> StoredWordGif(const IFreeNode& Area) {
  auto gif = std::make_unique<gif::TGIFImage>();
  const IFreeNode show = Area->SelectSingleNode(dockey::WordGifShow);
  const TDocPicture picture = show ? Base64ToGraphic(show->Text()) : TDocPicture();
  if (!picture.IsGif()) return gif;
  QBuffer buffer;
  buffer.setData(picture.Data);
  buffer.open(QIODevice::ReadOnly);
  gif->LoadFromStream(buffer);
  return gif;
}

}  // namespace

TfrmAnimateWord& TfmMain::CoolWordEditor() {
  if (fmAnimateWord) return *fmAnimateWord;
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  fmAnimateWord = new TfrmAnimateWord(tbAnimateWord);
  fmAnimateWord->Embed(tbAnimateWord);
  fmAnimateWord->RzbtnEditor->show();
  fmAnimateWord->FindArea = [this](const QString& Key) {
    TCoolWordTarget target;
    const TImageArea found = ImageAreaOf(Key);
    if (!found.Area || AreaKindOf(found.Area->NodeName()) != TAreaKind::akAnimateWord) return target;
    target.Area = found.Area;
    target.Element = dynamic_cast<TLEDAnimateWord*>(found.Element);
    return target;
  };
  fmAnimateWord->FOnWordAnimateChange = [this](const IFreeNode& Area, TLEDAnimateWord* Element,
                                               const TCoolWordBuild& Build) { CoolWordChanged(Area, Element, Build); };
  return *fmAnimateWord;
}

void TfmMain::LoadCoolWordPage(const IFreeNode& Area, TLEDElement* Element) {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  TfrmAnimateWord& editor = CoolWordEditor();
  const auto change = std::exchange(editor.FOnWordAnimateChange, {});
  struct TReattach {
    TfrmAnimateWord& Editor;
    decltype(editor.FOnWordAnimateChange) Change;
    ~TReattach() { Editor.FOnWordAnimateChange = std::move(Change); }
  } reattach{editor, change};
  // The stored document first: one that does not load leaves the editor on the area it holds.
  QByteArray packed;
  if (const IFreeNode content = Area->SelectSingleNode(dockey::Content)) packed = DecodeBase64Lines(content->Text());
  QBuffer stream(&packed);
  stream.open(QIODevice::ReadOnly);
  editor.LoadWordDocument(&stream, true);
  editor.SetAreaKey(Element->GUID());
  editor.SetShowWidth(EditValue(edtPW->Text()));
  editor.SetShowHeight(EditValue(edtPH->Text()));
  bool ok = false;
  const int mode = Area->GetAttribute(dockey::WordMode).toInt(&ok);
  editor.SetModeIndex(ok ? mode : 0);
  editor.show();
  // The preview plays the area's own animation until an edit rebuilds it.
  editor.SetGif(StoredWordGif(Area));
}

void TfmMain::CoolWordChanged(const IFreeNode& Area, TLEDAnimateWord* Element, const TCoolWordBuild& Build) {
  try {
    Area->SetAttribute(dockey::WordMode, QString::number(Build.ModeIndex));
    if (!IsLoading) WriteAreaRichText(Area, Build.Document);
    const QString id = Area->GetAttribute(dockey::ID);
    // Only identities of the system's own form may name a file.
    if (IsFileSafeID(id) && Build.Gif) SaveGifToTemp(*Build.Gif, id);
    // An area of a program not shown now has no element: showing the program builds it from the area
    // and writes its size estimate.
    if (!Element) return;
    Element->SetWordMode(Build.Mode);
    if (auto gif = StoredWordGif(Area); !gif->Empty()) {
      // The editor offers colours the screen may not have: the design screen shows what the card lights.
      const int colours = Element->LEDScreen() ? Element->LEDScreen()->ScreenType() : 1;
      Element->SetSourceGraphic(*WordGifAsCardLightsIt(*gif, Area, colours));
      Element->SetWordBmp(gif->Bitmap());
    }
    Element->RefreshBitmap();
    Area->SetAttribute(dockey::MaxSize, QString::number(Element->GetElementSize()));
    if (SelectedArea() == Area) ShowMaxSize(Area);
    if (TfmScreenDesign* design = DesignOf(FindAreaNode(Element->GUID()))) design->LEDScreen1->Refresh();
  } catch (const std::exception& e) {
    WriteTraceLine(QStringLiteral("CoolWordChanged: ") + QString::fromUtf8(e.what()));
  }
}

void TfmMain::RebuildCoolWordArea(const IFreeNode& Area, TLEDAnimateWord* Element) {
  try {
    const IFreeNode content = Area->SelectSingleNode(dockey::Content);
    if (!content || content->Text().isEmpty()) return;
    bool ok = false;
    const int index = Area->GetAttribute(dockey::WordMode).toInt(&ok);
    TCoolWordBuild build;
    build.Key = Area->GetAttribute(dockey::ID);
    build.ModeIndex = ok ? index : 0;
    build.Mode = IntToGifMode(build.ModeIndex);
    build.Gif = BuildStoredWordGif(DecodeBase64Lines(content->Text()), build.Mode,
                                   Area->GetAttribute(dockey::Width).trimmed().toInt(),
                                   Area->GetAttribute(dockey::Height).trimmed().toInt());
    if (!build.Gif) return;
    build.Bitmap = build.Gif->Bitmap();
    IFreeNode show = Area->SelectSingleNode(dockey::WordGifShow);
    if (!show) show = Area->AddChild(dockey::WordGifShow);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    build.Gif->SaveToStream(bytes);
    GraphicToXmlNode(show, PictureFromGifBytes(bytes.data()));
    // The text stays as stored.
    const bool loading = std::exchange(IsLoading, true);
    CoolWordChanged(Area, Element, build);
    IsLoading = loading;
  } catch (const std::exception& e) {
    // A text that does not read keeps the animation it has.
    WriteTraceLine(QStringLiteral("RebuildCoolWordArea: ") + QString::fromUtf8(e.what()));
  }
}

void TfmMain::FlushCoolWordRebuild() {
  if (fmAnimateWord) fmAnimateWord->FlushRebuild();
}

void TfmMain::FinishCoolWordRebuilds() {
  if (fmAnimateWord) fmAnimateWord->FinishRebuilds();
}

void TfmMain::SetUpNewCoolWord(TNewAreaContext& Context) {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  TfrmAnimateWord& editor = CoolWordEditor();
  // An edit of the area shown before still waiting for its rebuild is built now, at that area's size and
  // with its effect, before the new area's take their place.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  editor.FlushRebuild();
  editor.Embed(tbAnimateWord);
  editor.RzbtnEditor->show();
  editor.SetShowWidth(64);
  editor.SetShowHeight(32);
  editor.SetModeIndex(0);
  // The welcome text is loaded as a document, so that no rebuild starts for the area shown before.
  QBuffer none;
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  editor.LoadWordDocument(&none, true);
  editor.SetAreaKey(QString());
  LoadNewCoolWord({LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字"))}, editor.rvs->TextStyles().Items(0)->Size);
  Context.CoolWordRVF = editor.DocumentRVF();
}

void TfmMain::LoadNewCoolWord(const QStringList& Lines, int Size) {
  TfrmAnimateWord& editor = CoolWordEditor();
  rv::TFontInfo style;
  style.Assign(*editor.rvs->TextStyles().Items(0));
  style.Size = Size;
  const int styleNo = FindOrAddTextStyle(*editor.rvs, style);
  editor.Rve->Clear();  // not even the empty line a formatted editor keeps
  editor.Rve->AddNL(Lines.value(0), styleNo, 0);
  editor.Rve->Format();
  editor.BtnCenterJustify->SetDown(true);
  editor.btnApplyParaClick(1);
  // Each further line a paragraph of its own, centred as the first.
  const int paraNo = editor.Rve->GetItemPara(0);
  for (qsizetype i = 1; i < Lines.size(); ++i) editor.Rve->AddNL(Lines[i], styleNo, paraNo);
  editor.Rve->Format();
}

QStringList TfmMain::WrapNewCoolWord(const QString& Text, int Size, int Width) {
  const auto trimmedEnd = [](QString Line) {
    while (!Line.isEmpty() && Line.back().isSpace()) Line.chop(1);
    return Line;
  };
  // One line fits when the word drawn of it alone keeps it one line: the drawing breaks a line only where it
  // runs out of room, be it inside a word.
  const auto fits = [&](const QString& Line) {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    LoadNewCoolWord({Line}, Size);
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    return CoolWordLayout(Width).FItems.size() <= 1;
  };
  QStringList lines;
  QString line;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, Text);
  qsizetype from = 0;
  for (qsizetype to = breaks.toNextBoundary(); to > 0; to = breaks.toNextBoundary()) {
    const QString piece = Text.mid(from, to - from);
    from = to;
    if (!line.isEmpty() && !fits(trimmedEnd(line + piece))) {
      lines << trimmedEnd(line);
      line.clear();
    }
    line += piece;
  }
  if (lines.isEmpty() || !trimmedEnd(line).isEmpty()) lines << trimmedEnd(line);
  return lines;
}

std::vector<int> TfmMain::NewCoolWordSizes() {
  TfrmAnimateWord& editor = CoolWordEditor();
  const int first = editor.rvs->TextStyles().Items(0)->Size;
  std::vector<int> sizes{first};
  for (int i = 0; i < editor.cboFontSizes->Count(); ++i)
    if (const int size = EditValue(editor.cboFontSizes->itemText(i)); size > 0 && size < first)
      sizes.push_back(size);
  std::sort(sizes.begin() + 1, sizes.end(), std::greater<>());
  return sizes;
}

TTxtInfo TfmMain::CoolWordLayout(int Width) {
  QImage drawn;
  TTxtInfo layout;
  DrawRichTextLines(drawn, layout, *CoolWordEditor().Rve, Width, false, 0, true);
  return layout;
}

QSize TfmMain::CoolWordExtent(const TTxtInfo& Layout) {
  int widest = 0;
  for (const TTxtEntry& line : Layout.FItems)
    if (const TTxtInfo* list = line.List()) widest = std::max(widest, list->FInfo.FSize.width());
  return QSize(widest, Layout.FInfo.FSize.height());
}

void TfmMain::rztbCoolWordClick() { AddArea(TAreaKind::akAnimateWord); }

}  // namespace tavrino
