// The two custom border lists, of the area page and of the program page: drawn as their patterns,
// filled from the border table of "SysParams.db", edited in the pattern editor, and written into the
// area or program with the design screen's border following.
#include <QKeyEvent>
#include <QPointer>

#include "app/base/guarded.h"
#include "app/dialogs/customborder.h"
#include "app/main/bordertable.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/document/areabounds.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richtextbase64.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/graphics/canvas.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

// The pattern a list entry stands for; a text that is no pattern gives none.
QImage PatternBitmap(const QString& Text) {
  QImage pattern;
  try {
    QByteArray stream;
    HexListToStream(Text, stream);
    DecodeBitPlanes(stream, pattern, false);
  } catch (const std::exception&) {
    return QImage();
  }
  return pattern;
}

// The border's thickness in dots: the pattern's height.
int PatternThickness(const QString& Text) { return PatternBitmap(Text).height(); }

QString NoBorderText() { return LangText(QStringLiteral("系统参数/无边框")); }

// Hands Delete on a list to the window's handler.
class TDeleteKeyFilter : public QObject {
 public:
  TDeleteKeyFilter(QWidget* Target, std::function<void()> OnDelete) : QObject(Target), FOnDelete(std::move(OnDelete)) {
    Target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
      RunGuarded(FOnDelete);
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnDelete;
};

}  // namespace

void TfmMain::InitBorderLists() {
  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  for (rz::TRzComboBox* list : {lstCustomBorder, lstCustomBorder1}) {
    list->SetStyle(rz::csOwnerDrawFixed);
    // The drop-down shows the patterns as wide as the list.
    list->SetDropDownWidth(list->width());
    list->OnDrawItem = [this, list](QObject*, TCanvas& Canvas, int Index, const TRect& Rect, rz::TOwnerDrawState State) {
      lstCustomBorderDrawItem(list, Canvas, Index, Rect.ToQRect(), State);
    };
  }
  lstCustomBorder1->OnChange = guarded(&TfmMain::lstCustomBorder1Change);
  lstCustomBorder->OnChange = guarded(&TfmMain::lstCustomBorderChange);
  SpeedButton5->OnClick = guarded(&TfmMain::SpeedButton5Click);
  SpeedButton4->OnClick = guarded(&TfmMain::SpeedButton4Click);
  new TDeleteKeyFilter(lstCustomBorder1, [this] { lstCustomBorder1KeyDown(); });
  new TDeleteKeyFilter(lstCustomBorder, [this] { lstCustomBorderKeyDown(); });
  tbQValue->SetMin(0);
  tbQValue->SetMax(kMaxThreshold);
}

void TfmMain::lstCustomBorderDrawItem(rz::TRzComboBox* List, TCanvas& Canvas, int Index, const QRect& Rect,
                                      uint16_t State) {
  Canvas.FillRect(Rect, clWhite);
  if (Index < 0 || Index >= List->Count()) return;
  const QString text = List->itemText(Index);
  if (text.isEmpty()) {
    // An entry without a pattern cannot stay selected; the change waits until the painting is over.
    QPointer<rz::TRzComboBox> list = List;
    QMetaObject::invokeMethod(
        List, [list] { if (list) list->SetItemIndex(0); }, Qt::QueuedConnection);
    return;
  }
  if (text == NoBorderText()) {
    Canvas.Font.Color = clRed;
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(Rect.left() + 2, Rect.top() + (Rect.height() - Canvas.TextHeight(text)) / 2, text);
    return;
  }
  const QImage pattern = PatternBitmap(text);
  if (pattern.isNull() || pattern.width() < 1) return;
  // The field shows the pattern up to its edge, the drop-down leaves room for its scroll bar.
  const int right = (State & rz::odComboBoxEdit) ? Rect.right() + 1 : Rect.right() + 1 - 20;
  const int top = Rect.top() + (Rect.height() - pattern.height()) / 2;
  for (int x = Rect.left(); x < right; x += pattern.width()) {
    const int w = std::min(pattern.width(), right - x);
    Canvas.DrawImage(QRect(x, top, w, pattern.height()), pattern.copy(0, 0, w, pattern.height()));
  }
}

void TfmMain::ReloadBorderLists() {
  // Both lists keep the entry they showed, by its text.
  const QString area = lstCustomBorder1->ItemIndex() >= 0 ? lstCustomBorder1->itemText(lstCustomBorder1->ItemIndex()) : QString();
  const QString program = lstCustomBorder->ItemIndex() >= 0 ? lstCustomBorder->itemText(lstCustomBorder->ItemIndex()) : QString();
  const bool loading = IsLoading;
  IsLoading = true;
  FillCombosFromSysParams({lstCustomBorder, lstCustomBorder1}, QString::fromLatin1(kCustomBorderSection));
  lstCustomBorder1->SetItemIndex(area.isEmpty() ? -1 : lstCustomBorder1->findText(area));
  lstCustomBorder->SetItemIndex(program.isEmpty() ? -1 : lstCustomBorder->findText(program));
  IsLoading = loading;
}

void TfmMain::lstCustomBorder1Change() {
  if (IsLoading) return;
  const IFreeNode area = SelectedArea();
  TLEDElement* element = SelectedAreaElement();
  if (!area || !element) return;
  const int index = lstCustomBorder1->ItemIndex();
  const QString text = index >= 0 ? lstCustomBorder1->itemText(index) : QString();
  const QString size = area->GetAttribute(dockey::BorderSize);
  TLEDBorder& border = element->LEDBorder();
  if (index > 0 && text != NoBorderText()) {
    area->SetAttribute(dockey::BorderStyle, QString::number(lbsUserCustom));
    area->SetAttribute(dockey::BorderCustom, text);
    area->SetAttribute(dockey::BorderSize, QString::number(PatternThickness(text)));
    border.SetBorderMatrixBmp(text);
    border.SetBorderStyle(lbsUserCustom);
    SpeedButton5->setEnabled(true);
  } else {
    area->SetAttribute(dockey::BorderStyle, QStringLiteral("0"));
    area->SetAttribute(dockey::BorderSize, QStringLiteral("0"));
    border.SetBorderStyle(lbsNone);
    SpeedButton5->setEnabled(false);
  }
  border.SetBoundRect(element->BoundsRect());
  element->RefreshBitmap();
  // A thicker or thinner border changes the client area, as a new size does: the content and the
  // background are made again for it.
  if (area->GetAttribute(dockey::BorderSize) != size) {
    if (auto* subtitle = dynamic_cast<TLEDWordShow*>(element)) {
      ShowInsertLength(subtitle);
      StartSubtitleRender();
    }
    else
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      AreaMoveSized(element, true);
    element->BackGround().RefreshBitmap();
  }
  NotifyDesignWindow();
}

void TfmMain::lstCustomBorderChange() {
  if (IsLoading) return;
  rz::TTreeNode* node = TreeView1->Selected();
  const IFreeNode program = SelectedProgram();
  TfmScreenDesign* design = DesignOf(node);
  if (!program || !design) return;
  const int index = lstCustomBorder->ItemIndex();
  const QString text = index >= 0 ? lstCustomBorder->itemText(index) : QString();
  TLEDScreen* screen = design->LEDScreen1;
  TLEDBorder& border = screen->LEDBorder();
  if (index > 0 && text != NoBorderText()) {
    program->SetAttribute(dockey::BorderStyle, QString::number(lbsUserCustom));
    program->SetAttribute(dockey::BorderCustom, text);
    program->SetAttribute(dockey::BorderSize, QString::number(PatternThickness(text)));
    border.SetBorderMatrixBmp(text);
    border.SetBorderStyle(lbsUserCustom);
    SpeedButton4->setEnabled(true);
  } else {
    program->SetAttribute(dockey::BorderStyle, QStringLiteral("0"));
    program->SetAttribute(dockey::BorderSize, QStringLiteral("0"));
    border.SetBorderStyle(lbsNone);
    SpeedButton4->setEnabled(false);
  }
  border.SetBoundRect(screen->BoundsRect());
  // The program is shown again inside its new border: its areas are cut on all four sides now, as the card
  // and the next opening of the file will have them, and resized subtitles are laid out again.
  const auto before = OverlappingAreaPairs(program);
  design->ProgramID.clear();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  ShowProgramOnDesignScreen(node->Level() == 1 ? node : node->Parent(), false);
  // Areas the cut left on others: told now, not first at sending.
  if (const QString stacked = NewOverlapsText(program, before); !stacked.isEmpty())
    if (const TDMServices* dm = TDMServices::Instance()) dm->ShowAlert(stacked);
  screen->Refresh();
}

void TfmMain::EditCustomBorder(rz::TRzComboBox* List) {
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  if (!fmCustomBorder) fmCustomBorder = new TfmCustomBorderForm(this);
  fmCustomBorder->SaveByRVE = SubtitleByReport(false);
  fmCustomBorder->SetEditWH(8, 8);
  const int index = List->ItemIndex();
  const QString old = index > 0 ? List->itemText(index) : QString();
  fmCustomBorder->SetBitmap(PatternBitmap(old.isEmpty() ? QStringLiteral("01 00 08 00") : old));
  const int result = ShowDialog(fmCustomBorder);
  if (result != TfmCustomBorderForm::kResultReplace && result != TfmCustomBorderForm::kResultAdd) return;
  const QString text = BitmapToBorderText(fmCustomBorder->Bitmap());
  if (result == TfmCustomBorderForm::kResultReplace) {
    if (!ReplaceCustomBorderRow(text, index)) return;
    ReloadBorderLists();
    const bool loading = IsLoading;
    IsLoading = true;
    List->SetItemIndex(index);
    IsLoading = loading;
  } else {
    AddCustomBorderRow(text);
    ReloadBorderLists();
    const bool loading = IsLoading;
    IsLoading = true;
    List->SetItemIndex(List->findText(text));
    IsLoading = loading;
  }
  if (text == old) return;
  if (List == lstCustomBorder1)
    lstCustomBorder1Change();
  else
    lstCustomBorderChange();
}

void TfmMain::SaveCustomBorderList(rz::TRzComboBox* Edited, rz::TRzComboBox* Other) {
  const bool loading = IsLoading;
  IsLoading = true;
  for (int i = Edited->Count() - 1; i > 0; --i)
    for (int j = 0; j < i; ++j)
      if (Edited->itemText(i).compare(Edited->itemText(j), Qt::CaseInsensitive) == 0) {
        Edited->DeleteItemValue(i);
        break;
      }
  QStringList patterns;
  for (int i = 1; i < Edited->Count(); ++i) patterns << Edited->itemText(i);
  IsLoading = loading;
  RewriteCustomBorderSection(patterns);
  const QString other = Other->ItemIndex() >= 0 ? Other->itemText(Other->ItemIndex()) : QString();
  IsLoading = true;
  FillCombosFromSysParams({Other}, QString::fromLatin1(kCustomBorderSection));
  Other->SetItemIndex(other.isEmpty() ? -1 : Other->findText(other));
  IsLoading = loading;
}

void TfmMain::DeleteBorderEntry(rz::TRzComboBox* Edited, rz::TRzComboBox* Other) {
  const int index = Edited->ItemIndex();
  // The no-border entry is not in the table: taking it out would cost the first pattern its place.
  if (Edited->Count() <= 2 || index <= 0) return;
  const bool loading = IsLoading;
  IsLoading = true;
  Edited->DeleteItemValue(index);
  Edited->SetItemIndex(-1);
  IsLoading = loading;
  SaveCustomBorderList(Edited, Other);
}

void TfmMain::lstCustomBorder1KeyDown() { DeleteBorderEntry(lstCustomBorder1, lstCustomBorder); }
void TfmMain::lstCustomBorderKeyDown() { DeleteBorderEntry(lstCustomBorder, lstCustomBorder1); }
void TfmMain::SpeedButton5Click() { EditCustomBorder(lstCustomBorder1); }
void TfmMain::SpeedButton4Click() { EditCustomBorder(lstCustomBorder); }

}  // namespace tavrino
