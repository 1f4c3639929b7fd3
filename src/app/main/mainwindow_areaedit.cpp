// Moving, sizing and adding areas: the design screen's mouse, the arrow keys on the tree, the position
// edits with their spin buttons, and the toolbar's add buttons. The element on the design screen is
// changed first and checked by its screen; the rectangle it ends with is what the document receives.
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <array>
#include <queue>

#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/fontpanel.h"
#include "app/dialogs/myrichedit.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinbuttons.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/textout.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/render/txtinfo.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/screen/background.h"
#include "ledscreen/screen/ledelement.h"
#include "platform/base/errors.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

// The area at R, written as the place found was: into the document, the edits and the caption.
void PlaceArea(TLEDElement& AArea, const QRect& R) {
  AArea.SetLeft(R.left());
  AArea.SetTop(R.top());
  AArea.SetWidth(R.width());
  AArea.SetHeight(R.height());
  AArea.RefreshBitmap();
  if (TLEDScreen* screen = AArea.LEDScreen(); screen && screen->OnElementMoveSize)
    screen->OnElementMoveSize(screen, &AArea);
  AArea.Paint();
}

// The place found for a new area is at most half the screen each way, which cuts the default text of a
// clock (three lines), a countdown or a temperature display (two lines each): the area grows into free
// dots of the screen, down and right first, then up and left, until ANeeded (border included) fits or
// nothing free is left beside it.
void GrowToShow(TLEDElement& AArea, const QSize& ANeeded) {
  TLEDScreen* screen = AArea.LEDScreen();
  if (!screen) return;
  const QRect client = screen->ClientRect();
  const auto free = [&](const QRect& Strip) {
    if (!client.contains(Strip)) return false;
    for (int i = 0; i < screen->ElementCount(); ++i) {
      const TLEDElement* e = screen->Element(i);
      if (e != &AArea && e->BoundsRect().intersects(Strip)) return false;
    }
    return true;
  };
  QRect r = AArea.BoundsRect();
  while (r.height() < ANeeded.height() && free(QRect(r.left(), r.bottom() + 1, r.width(), 1))) r.setBottom(r.bottom() + 1);
  while (r.height() < ANeeded.height() && free(QRect(r.left(), r.top() - 1, r.width(), 1))) r.setTop(r.top() - 1);
  while (r.width() < ANeeded.width() && free(QRect(r.right() + 1, r.top(), 1, r.height()))) r.setRight(r.right() + 1);
  while (r.width() < ANeeded.width() && free(QRect(r.left() - 1, r.top(), 1, r.height()))) r.setLeft(r.left() - 1);
  if (r != AArea.BoundsRect()) PlaceArea(AArea, r);
}

bool Holds(const QSize& ARoom, const QSize& ANeeded) {
  return ANeeded.width() <= ARoom.width() && ANeeded.height() <= ARoom.height();
}

int SizeOf(const QString& AText) {
  bool ok = false;
  const int size = AText.trimmed().toInt(&ok);
  return ok ? size : 0;
}

// The room one line of a text area takes: the rows its characters light, drawn as the area draws them
// (a font's line is taller than its ink), at least the height of its lines, which for a text the card draws
// is the card's font, and the widest character, since the text wraps to the area's width and pages by its
// height.
QSize TextRoom(const TLEDText& AText, const IFreeNode& AArea) {
  const int line = AText.LineDots();
  const QFontMetrics metrics(line > 0 ? CardStandInFont(AText.Font(), line) : LEDFont(AText.Font()));
  int widest = 0;
  for (const QChar c : AText.Text()) widest = std::max(widest, metrics.horizontalAdvance(c));
  const int width = metrics.horizontalAdvance(AText.Text()) + widest + 1;
  QImage drawn;
  if (line > 0)
    BuildCardTextWrap(drawn, width, AText.Text(), AText.Font(), line, clRed, clBlack, line);
  else
    BuildMatrixTextWrap(drawn, width, AText.Text(), FontToString(AText.Font()), clRed, clBlack, 4 * metrics.height() + 1);
  int rows = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if ((drawn.pixel(x, y) & 0xFFFFFF) != 0) {
        rows = y + 1;
        break;
      }
  return QSize(widest, std::max(rows, line > 0 ? line : SizeOf(AArea->GetAttribute(dockey::FontSize))));
}

// The text sizes of the area's list from the one written down to the smallest, each written into the
// area and drawn.
std::vector<std::function<void()>> TextSizeStates(TLEDText& AText, const IFreeNode& AArea, rz::TRzComboBox* AList) {
  std::vector<std::function<void()>> states;
  const int written = SizeOf(AArea->GetAttribute(dockey::FontSize));
  std::vector<int> indexes;
  for (int i = 0; i < AList->Count(); ++i)
    if (SizeOf(AList->itemText(i)) > 0 && SizeOf(AList->itemText(i)) <= written) indexes.push_back(i);
  std::sort(indexes.begin(), indexes.end(), [AList](int A, int B) {
    return SizeOf(AList->itemText(A)) > SizeOf(AList->itemText(B));
  });
  if (indexes.empty()) return {[] {}};
  for (const int i : indexes)
    states.push_back([&AText, AArea, AList, i] {
      const QString size = AList->itemText(i);
      AArea->SetAttribute(dockey::FontSize, size);
      AArea->SetAttribute(dockey::FontSizeIndex, QString::number(i));
      AText.SetStoredSize(SizeOf(size));
      AText.RefreshBitmap();
    });
  return states;
}

// The sizes of a font panel's list from ACurrent down, ACurrent first.
std::vector<int> SmallerSizes(TFontPanel* APanel, int ACurrent) {
  std::vector<int> sizes{ACurrent};
  for (int i = 0; i < APanel->FontSizes()->Count(); ++i)
    if (const int size = SizeOf(APanel->FontSizes()->itemText(i)); size > 0 && size < ACurrent)
      sizes.push_back(size);
  std::sort(sizes.begin() + 1, sizes.end(), std::greater<>());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// A new clock takes from the attributes just written its line mode, formats, part switches, part
// colours, field switches and extra text, before anything is built: a field switch left false would
// make the first untick of its box change nothing.
void SetUpNewClock(TLEDTimeClock& AClock, const IFreeNode& AArea) {
  const auto flag = [&AArea](const QString& Key) { return TextToBoolDef(AArea->GetAttribute(Key), false); };
  AClock.SetIsLoading(true);
  AClock.SetSingleLine(flag(dockey::SingleLine));
  AClock.SetDateFormat(AArea->GetAttribute(dockey::DateFormat));
  AClock.SetTimeFormat(AArea->GetAttribute(dockey::TimeFormat));
  AClock.SetWeekFormat(AArea->GetAttribute(dockey::WeekFormat));
  AClock.SetDateEnable(flag(dockey::DateEnabled));
  AClock.SetTimeEnable(flag(dockey::TimeEnabled));
  AClock.SetWeekEnable(flag(dockey::WeekEnabled));
  ReadClockFields(AClock, AArea);
  AClock.SetText(AArea->GetAttribute(dockey::ExtraText));
  AClock.SetIsLoading(false);
}

constexpr int kMaxAreas = 8;
constexpr int kSmallestFace = 16;

// Hands a widget's key presses and focus loss to the window's handlers; a key set to 0 is consumed.
class TKeyExitFilter : public QObject {
 public:
  using TKeyHandler = std::function<void(int& Key, Qt::KeyboardModifiers Shift)>;
  TKeyExitFilter(TfmMain* Window, QWidget* Target, TKeyHandler OnKey, std::function<void()> OnExit = {})
      : QObject(Target), FWindow(Window), FOnKey(std::move(OnKey)), FOnExit(std::move(OnExit)) {
    Target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // While the window is destroyed its controls still lose the focus: nothing is left to write to.
    if (!dynamic_cast<TfmMain*>(static_cast<QObject*>(FWindow))) return false;
    if (Event->type() == QEvent::KeyPress && FOnKey) {
      auto* key = static_cast<QKeyEvent*>(Event);
      int k = key->key();
      RunGuarded([&] { FOnKey(k, key->modifiers()); });
      if (k == 0) return true;
    } else if (Event->type() == QEvent::FocusOut && FOnExit) {
      RunGuarded(FOnExit);
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QWidget* FWindow;
  TKeyHandler FOnKey;
  std::function<void()> FOnExit;
};

int PositionValue(const QString& Text, int Default) {
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : Default;
}

bool SameAreaID(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

}  // namespace

void TfmMain::InitAreaEditing() {
  // The spin buttons sit beside the position edits, which narrow to make room.
  rz::TRzEdit* edits[] = {edtPX, edtPY, edtPW, edtPH};
  rz::TRzSpinButtons** spins[] = {&RzSpinButtons1, &RzSpinButtons2, &RzSpinButtons3, &RzSpinButtons4};
  const char* names[] = {"RzSpinButtons1", "RzSpinButtons2", "RzSpinButtons3", "RzSpinButtons4"};
  for (int i = 0; i < 4; ++i) {
    const QRect r = edits[i]->geometry();
    edits[i]->setGeometry(r.x(), r.y(), r.width() - 10, r.height());
    auto* spin = new rz::TRzSpinButtons(GroupBox11);
    spin->setObjectName(QLatin1String(names[i]));
    spin->setGeometry(r.x() + r.width() - 10, r.y(), 12, r.height());
    spin->SetFocusControl(edits[i]);
    *spins[i] = spin;
  }
  const auto click = [](void (TfmMain::*Handler)(), TfmMain* Self) {
    return [Self, Handler](QObject*) { RunGuarded([&] { (Self->*Handler)(); }); };
  };
  RzSpinButtons1->OnUpRightClick = click(&TfmMain::RzSpinButtons1UpRightClick, this);
  RzSpinButtons1->OnDownLeftClick = click(&TfmMain::RzSpinButtons1DownLeftClick, this);
  RzSpinButtons2->OnUpRightClick = click(&TfmMain::RzSpinButtons2UpRightClick, this);
  RzSpinButtons2->OnDownLeftClick = click(&TfmMain::RzSpinButtons2DownLeftClick, this);
  RzSpinButtons3->OnUpRightClick = click(&TfmMain::RzSpinButtons3UpRightClick, this);
  RzSpinButtons3->OnDownLeftClick = click(&TfmMain::RzSpinButtons3DownLeftClick, this);
  RzSpinButtons4->OnUpRightClick = click(&TfmMain::RzSpinButtons4UpRightClick, this);
  RzSpinButtons4->OnDownLeftClick = click(&TfmMain::RzSpinButtons4DownLeftClick, this);

  void (TfmMain::*exits[])() = {&TfmMain::edtPXExit, &TfmMain::edtPYExit, &TfmMain::edtPWExit, &TfmMain::edtPHExit};
  for (int i = 0; i < 4; ++i) {
    rz::TRzEdit* edit = edits[i];
    const auto exit = exits[i];
    new TKeyExitFilter(
        this, edit, [this, edit](int& Key, Qt::KeyboardModifiers) { PositionEditKeyDown(edit, Key); },
        [this, exit] { (this->*exit)(); });
  }
  new TKeyExitFilter(this, TreeView1, [this](int& Key, Qt::KeyboardModifiers Shift) { TreeView1KeyDown(Key, Shift); });

  const struct {
    rz::TRzToolButton* Button;
    void (TfmMain::*Handler)();
  } adds[] = {{rztbSubtitle, &TfmMain::rztbSubtitleClick},     {rztbText, &TfmMain::rztbTextClick},
              {rztbClock, &TfmMain::rztbClockClick},           {rztbVirtualClock, &TfmMain::rztbVirtualClockClick},
              {rztbDownCount, &TfmMain::rztbDownCountClick},   {rztbCount, &TfmMain::rztbCountClick},
              {rztbTempAndHumid, &TfmMain::rztbTempAndHumidClick}, {rztbGraphic, &TfmMain::rztbGraphicClick},
              {rztbGif, &TfmMain::rztbGifClick},               {rztbAudio, &TfmMain::rztbAudioClick},
              {rztbCoolWord, &TfmMain::rztbCoolWordClick}};
  for (const auto& a : adds) a.Button->OnClick = click(a.Handler, this);
}

int TfmMain::MoveSizeStep() const {
  // The one dot step the mouse snaps to as well, read from the settings at start-up.
  return ScreenDot();
}

void TfmMain::ElementMoveSize(TfmScreenDesign* Sender, TLEDElement* Element) {
  try {
    if (!Sender || !Element) return;
    rz::TTreeNode* node = nullptr;
    std::queue<rz::TTreeNode*> pending;
    if (Sender->ScreenNode()) pending.push(Sender->ScreenNode());
    while (!pending.empty() && !node) {
      rz::TTreeNode* n = pending.front();
      pending.pop();
      if (const TNodeData* data = NodeData(n); data && SameAreaID(data->GUID(), Element->GUID()) && n->Level() == 2) {
        node = n;
        break;
      }
      for (int i = 0; i < n->Count(); ++i) pending.push(n->Item(i));
    }
    if (!node) return;
    if (TreeView1->Selected() != node) TreeView1->SetSelected(node);
    if (!IsChanging) TreeView1->setFocus();
    const IFreeNode area = FindElementXML(node);
    if (!area) return;
    const auto put = [&area](const QString& Key, rz::TRzEdit* Edit, int Value) {
      area->SetAttribute(Key, QString::number(Value));
      Edit->SetText(QString::number(Value));
    };
    put(dockey::Left, edtPX, Element->Left());
    put(dockey::Top, edtPY, Element->Top());
    const bool sized = area->GetAttribute(dockey::Width) != QString::number(Element->Width()) ||
                       area->GetAttribute(dockey::Height) != QString::number(Element->Height());
    put(dockey::Width, edtPW, Element->Width());
    put(dockey::Height, edtPH, Element->Height());
    Sender->UpdateTitle(Element);
    AreaMoveSized(Element, sized);
    Element->BackGround().RefreshBitmap();
  } catch (const std::exception& e) {
    WriteTraceLine(QStringLiteral("ElementMoveSize: ") + QString::fromUtf8(e.what()));
  }
}

void TfmMain::AreaMoveSized(TLEDElement* Element, bool Sized) {
  if (auto* picture = dynamic_cast<TLEDPicture*>(Element)) {
    // Moving keeps the reduced picture; only a new size reduces it again.
    if (Sized) {
      tbQValueChange();
    } else {
      ShowPictureResult(picture->Bitmap());
    }
  } else if (auto* gifArea = dynamic_cast<TLEDGIFAnimate*>(Element)) {
    if (Sized) {
      tbQValueGifChange();
    } else {
      ShowGifResult(gifArea->Gif());
    }
  } else if (auto* subtitle = dynamic_cast<TLEDWordShow*>(Element)) {
    // The gap is kept as a share of the room: the dots shown are those of the new room, or confirming
    // them would store another share.
    if (Sized) ShowInsertLength(subtitle);
    MyRichEdit1Change();
  } else if (auto* word = dynamic_cast<TLEDAnimateWord*>(Element)) {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    TfrmAnimateWord& editor = CoolWordEditor();
    Element->RefreshBitmap();
    editor.SetShowWidth(Element->Width());
    editor.SetShowHeight(Element->Height());
    // The animation is built again for the new size, as one pulled into the screen is: the card and the
    // design screen would otherwise get the old size's, cut or off centre.
    if (Sized) {
      if (SameAreaID(editor.AreaKey(), Element->GUID()))
        editor.cboAnimateModeChange();  // with the text as the editor holds it, edits not yet built included
      else if (const IFreeNode area = FindElementXML(FindAreaNode(Element->GUID())))
        RebuildCoolWordArea(area, word);
    }
  }
}

void TfmMain::SetElementBound(int Value, int Which) {
  TLEDElement* element = SelectedAreaElement();
  const IFreeNode area = SelectedArea();
  if (!element || !area) return;
  switch (Which) {
    case 0: element->SetLeft(Value); break;
    case 1: element->SetTop(Value); break;
    case 2: element->SetWidth(Value); break;
    case 3: element->SetHeight(Value); break;
    default: return;
  }
  element->LEDScreen()->CheckPosition(element);
  element->LEDScreen()->Refresh();
  // The check may have moved the area as well: every bound goes back, not only the typed one.
  if (StoreElementBounds(element, area)) AreaMoveSized(element, true);
}

bool TfmMain::StoreElementBounds(TLEDElement* Element, const IFreeNode& Area) {
  const bool sized = Area->GetAttribute(dockey::Width) != QString::number(Element->Width()) ||
                     Area->GetAttribute(dockey::Height) != QString::number(Element->Height());
  const auto put = [&Area](const QString& Key, rz::TRzEdit* Edit, int Value) {
    Area->SetAttribute(Key, QString::number(Value));
    Edit->SetText(QString::number(Value));
  };
  put(dockey::Left, edtPX, Element->Left());
  put(dockey::Top, edtPY, Element->Top());
  put(dockey::Width, edtPW, Element->Width());
  put(dockey::Height, edtPH, Element->Height());
  if (TfmScreenDesign* design = DesignOf(TreeView1->Selected())) design->UpdateTitle(Element);
  // The background is made at the client size, and the page boxes name the page the content made for the
  // new size shows, as after a resize by the mouse.
  if (sized) Element->BackGround().RefreshBitmap();
  NotifyDesignWindow();
  return sized;
}

void TfmMain::edtPXExit() { SetElementBound(PositionValue(edtPX->Text(), 0), 0); }
void TfmMain::edtPYExit() { SetElementBound(PositionValue(edtPY->Text(), 0), 1); }
void TfmMain::edtPWExit() { SetElementBound(PositionValue(edtPW->Text(), 1), 2); }
void TfmMain::edtPHExit() { SetElementBound(PositionValue(edtPH->Text(), 1), 3); }

void TfmMain::PositionEditKeyDown(rz::TRzEdit* Edit, int& Key) {
  const int which = Edit == edtPX ? 0 : Edit == edtPY ? 1 : Edit == edtPW ? 2 : Edit == edtPH ? 3 : -1;
  if (which < 0) return;
  IsChanging = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{IsChanging};
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    void (TfmMain::*exits[])() = {&TfmMain::edtPXExit, &TfmMain::edtPYExit, &TfmMain::edtPWExit, &TfmMain::edtPHExit};
    (this->*exits[which])();
    Key = 0;
  } else if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
    const bool up = Key == Qt::Key_Up;
    // On X the arrow keys run opposite to the spin buttons: Up moves right.
    void (TfmMain::*ups[])() = {&TfmMain::RzSpinButtons1DownLeftClick, &TfmMain::RzSpinButtons2UpRightClick,
                                &TfmMain::RzSpinButtons3UpRightClick, &TfmMain::RzSpinButtons4UpRightClick};
    void (TfmMain::*downs[])() = {&TfmMain::RzSpinButtons1UpRightClick, &TfmMain::RzSpinButtons2DownLeftClick,
                                  &TfmMain::RzSpinButtons3DownLeftClick, &TfmMain::RzSpinButtons4DownLeftClick};
    (this->*(up ? ups : downs)[which])();
    Key = 0;
  }
}

void TfmMain::MoveSizeByKey(int& Key, Qt::KeyboardModifiers Shift) {
  rz::TTreeNode* node = TreeView1->Selected();
  TLEDElement* element = node && node->Level() == 2 ? SelectedAreaElement() : nullptr;
  if (!element) return;
  const int step = MoveSizeStep();
  TLEDScreen* screen = element->LEDScreen();
  bool changed = false;
  const auto done = [&] {
    screen->CheckPosition(element);
    screen->Refresh();
    Key = 0;
    changed = true;
  };
  if (Shift & Qt::ShiftModifier) {
    switch (Key) {
      case Qt::Key_Left: element->SetWidth(element->Width() - step); done(); break;
      case Qt::Key_Up: element->SetHeight(element->Height() - step); done(); break;
      case Qt::Key_Right: element->SetWidth(element->Width() + step); done(); break;
      case Qt::Key_Down: element->SetHeight(element->Height() + step); done(); break;
      default: break;
    }
  }
  if (Shift & Qt::ControlModifier) {
    switch (Key) {
      case Qt::Key_Left: element->SetLeft(element->Left() - step); done(); break;
      case Qt::Key_Up: element->SetTop(element->Top() - step); done(); break;
      case Qt::Key_Right: element->SetLeft(element->Left() + step); done(); break;
      case Qt::Key_Down: element->SetTop(element->Top() + step); done(); break;
      default: break;
    }
  }
  if (changed) {
    if (const IFreeNode area = SelectedArea())
      if (StoreElementBounds(element, area)) AreaMoveSized(element, true);
  }
  if (Key == Qt::Key_Delete) {
    Key = 0;
    N17->trigger();
  }
}

void TfmMain::RzSpinButtons1UpRightClick() {
  int key = Qt::Key_Left;
  MoveSizeByKey(key, Qt::ControlModifier);
}
void TfmMain::RzSpinButtons1DownLeftClick() {
  int key = Qt::Key_Right;
  MoveSizeByKey(key, Qt::ControlModifier);
}
void TfmMain::RzSpinButtons2UpRightClick() {
  int key = Qt::Key_Up;
  MoveSizeByKey(key, Qt::ControlModifier);
}
void TfmMain::RzSpinButtons2DownLeftClick() {
  int key = Qt::Key_Down;
  MoveSizeByKey(key, Qt::ControlModifier);
}
void TfmMain::RzSpinButtons3UpRightClick() {
  int key = Qt::Key_Right;
  MoveSizeByKey(key, Qt::ShiftModifier);
}
void TfmMain::RzSpinButtons3DownLeftClick() {
  int key = Qt::Key_Left;
  MoveSizeByKey(key, Qt::ShiftModifier);
}
void TfmMain::RzSpinButtons4UpRightClick() {
  int key = Qt::Key_Down;
  MoveSizeByKey(key, Qt::ShiftModifier);
}
void TfmMain::RzSpinButtons4DownLeftClick() {
  int key = Qt::Key_Up;
  MoveSizeByKey(key, Qt::ShiftModifier);
}

bool TfmMain::CheckAreaCount(rz::TTreeNode* ProgramNode) {
  if (ProgramNode->Count() < kMaxAreas) return true;
  if (const TDMServices* dm = TDMServices::Instance())
    dm->ShowAlert(LangText(QStringLiteral("主界面元素/最多只支持")) + QStringLiteral(" %1 ").arg(ProgramNode->Count()) +
                  LangText(QStringLiteral("主界面元素/个分区")));
  return false;
}

QString TfmMain::MakeUniqueName(rz::TTreeNode* Parent, const QString& BaseName) const {
  for (int n = 1;; ++n) {
    const QString name = BaseName + QString::number(n);
    bool used = false;
    for (int i = 0; i < Parent->Count() && !used; ++i) used = Parent->Item(i)->Text().compare(name, Qt::CaseInsensitive) == 0;
    if (!used) return name;
  }
}

void TfmMain::AddArea(TAreaKind Kind) {
  rz::TTreeNode* selected = TreeView1->Selected();
  if (!selected || selected->Level() == 0) return;
  rz::TTreeNode* programNode = selected->Level() == 1 ? selected : selected->Parent();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (!CheckAreaCount(programNode)) return;
  const QString name = MakeUniqueName(programNode, AreaBaseName(Kind));
  TfmScreenDesign* design = DesignOf(programNode);
  const IFreeNode program = GetProgramXML(programNode);
  if (!design || !program) return;

  rz::TTreeNode* node = nullptr;
  IFreeNode area;
  TLEDElement* element = nullptr;
  try {
    // The element goes onto the design screen of its own program.
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    if (!SameAreaID(design->ProgramID, NodeData(programNode)->GUID())) ShowProgramOnDesignScreen(programNode, false);
    {
      TLoadingScope loading(IsLoading);
      node = TreeView1->Items().AddChild(programNode, name);
    }
    auto data = std::make_unique<TNodeData>();
    const QString id = data->GUID();
    node->SetOwnedData(std::move(data));
    TNewAreaContext context = TNewAreaContext::Current(program);
    // The stored index must name the stored size, which the page shows by the index.
    context.TextSizeIndex = std::max(0, RzComboBox1->IndexOf(QStringLiteral("16")));
    context.VoiceSizeIndex = std::max(0, RzComboBox1->IndexOf(QStringLiteral("12")));
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    if (Kind == TAreaKind::akAnimateWord) SetUpNewCoolWord(context);
    area = AddNewArea(program, Kind, id, name, context);
    bool sized = false;
    element = AddAreaElement(design->LEDScreen1, area, sized);
    // Its background plays as its program shown again would: with the stored threshold and delay.
    ApplyStoredBackground(element, area);
    if (auto* clock = dynamic_cast<TLEDTimeClock*>(element)) SetUpNewClock(*clock, area);
    if (auto* word = dynamic_cast<TLEDAnimateWord*>(element)) {
      word->SetWordMode(fmAnimateWord->Mode());
      word->SetWordBmp(fmAnimateWord->Bmp());
      word->SetAnimateSpeed(fmAnimateWord->Speed());
    }
    // lifetime: a test hook of the main window, which lives for the whole run
    if (OnAreaAdded) OnAreaAdded();

    const int image = AreaNodeImage(area->NodeName());
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    {
      TLoadingScope loading(IsLoading);
      programNode->Expand(false);
      TreeView1->SetSelected(node);
    }
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    TreeView1Change(node);
    TreeView1->setFocus();
    element->AutoFindPosition();

    switch (Kind) {
      case TAreaKind::akSubtitle:
        // Text typed into it takes the panel's font: the area is at least one line of it high, so the letters
        // are not cut at their tops.
        FitNewArea(*element, [this] { return QSize(1, SubtitleLineHeight()); }, {[] {}});
        break;
      case TAreaKind::akText:
      case TAreaKind::akVoice:
        if (auto* text = dynamic_cast<TLEDText*>(element))
          FitNewArea(*text, [text, area] { return TextRoom(*text, area); }, TextSizeStates(*text, area, RzComboBox1));
        TreeView1Change(node);
        break;
      case TAreaKind::akClock:
        RzRadioButton4->SetChecked(true);
        RzRadioButton4Click();
        if (auto* clock = dynamic_cast<TLEDTimeClock*>(element)) {
          // Where three lines cannot show, the parts go on one line, then the week, then the date and
          // at last the seconds are left out, as a user would untick them.
          const auto state = [this](bool Date, bool Week, bool Seconds, bool OneLine) {
            return [=, this] {
              RzCheckBox9->SetChecked(Date);
              RzCheckBox11->SetChecked(Week);
              RzCheckBox17->SetChecked(Seconds);
              (OneLine ? rzrbLineClock : RzRadioButton4)->SetChecked(true);
              if (OneLine) {
                rzrbLineClockClick();
              } else {
                RzRadioButton4Click();
              }
            };
          };
          // A single line the settings do not allow (LineClock) is never chosen for the user.
          std::vector<std::function<void()>> states;
          const bool oneLine = !rzrbLineClock->testAttribute(Qt::WA_ForceDisabled);
          for (const auto& [date, week, seconds, one] :
               {std::array{true, true, true, false}, std::array{true, true, true, true},
                std::array{true, false, true, false}, std::array{true, false, true, true},
                std::array{false, false, true, false}, std::array{false, false, false, false}})
            if (!one || oneLine) states.push_back(state(date, week, seconds, one));
          FitNewTimeArea(*clock, states);
        }
        break;
      // The page just loaded from the new area writes it back as a user's change would.
      case TAreaKind::akBackClock:
        RzEdit2Change();
        if (auto* countdown = dynamic_cast<TLEDBackClock*>(element)) {
          // Its words over the count at the size written, else on one line, each at the next smaller size of
          // its list; then with fewer digits; at last the count without the words.
          std::vector<std::function<void()>> states;
          const QString words = RzEdit2->Text();
          const std::vector<bool> lines = TimeAreaLineStates();
          for (const bool withWords : {true, false})
            for (int format = 0; format < std::max(1, EdtTimeFormat->Count()); ++format)
              for (const int size : SmallerSizes(FontPanel2, countdown->Font().Size))
                for (const bool one : lines)
                  states.push_back([this, countdown, area, words, withWords, format, size, one] {
                    const QString text = withWords ? words : QString();
                    if (RzEdit2->Text() != text) {
                      RzEdit2->SetText(text);
                      RzEdit2Change();
                    }
                    if (format < EdtTimeFormat->Count() && EdtTimeFormat->ItemIndex() != format) {
                      EdtTimeFormat->SetItemIndex(format);
                      EdtTimeFormatChange();
                    }
                    TFont font = countdown->Font();
                    font.Size = size;
                    area->SetAttribute(dockey::Font, FontToString(font));
                    countdown->SetFont(font);
                    rzcbLine->SetChecked(one);
                    rzcbLineClick();
                  });
          FitNewTimeArea(*countdown, states);
          TreeView1Change(node);  // the font panel shows the size chosen
        }
        break;
      case TAreaKind::akWeather:
        EdtTimeFormatChange();
        if (auto* weather = dynamic_cast<TLEDWeatherClock*>(element)) {
          // Both readings on two lines, then on one, then the temperature alone, then the humidity.
          std::vector<std::function<void()>> states;
          const std::vector<bool> lines = TimeAreaLineStates();
          for (int i = 0; i < std::max(1, EdtTimeFormat->Count()); ++i)
            for (const bool one : lines)
              states.push_back([this, i, one] {
                if (EdtTimeFormat->ItemIndex() != i && i < EdtTimeFormat->Count()) {
                  EdtTimeFormat->SetItemIndex(i);
                  EdtTimeFormatChange();
                }
                rzcbLine->SetChecked(one);
                rzcbLineClick();
              });
          FitNewTimeArea(*weather, states);
        }
        break;
      case TAreaKind::akCount:
        if (auto* count = dynamic_cast<TLEDCount*>(element)) {
          count->SetDown(true);
          count->BuildText();
          area->SetAttribute(dockey::Content, count->Text());
          FitNewArea(*count, [count, area] { return TextRoom(*count, area); },
                     TextSizeStates(*count, area, rzcbCount_size));
          TreeView1Change(node);  // the size list shows the size chosen
        }
        break;
      case TAreaKind::akAnimateWord:
        if (auto* word = dynamic_cast<TLEDAnimateWord*>(element)) {
          // The frames are the word as drawn for the area, and a word taller than its area comes out cut in
          // the preview and shrunk on the screen and the card: the welcome text at its size, else at the next
          // smaller size of the editor's list, each on as few lines as the screen's width allows, else wrapped
          // at the area's width; where none fits, the area's name instead, as a new text area shows. Lines
          // break between words, as a reader expects; a word wider than the room would be drawn broken, so
          // that state takes more room than there is.
          std::vector<std::function<void()>> states;
          const int room = word->LEDScreen()->ClientRect().width() - 2 * word->BorderSize();
          int width = room;
          qsizetype lines = 1;
          for (const QString& text : {LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")), name})
            // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
            for (const int size : NewCoolWordSizes())
              for (const bool wide : {true, false})
                states.push_back([this, area, word, text, size, wide, room, &width, &lines] {
                  width = wide ? room : word->ClientWidth();
                  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
                  const QStringList wrapped = WrapNewCoolWord(text, size, width);
                  lines = wrapped.size();
                  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
                  LoadNewCoolWord(wrapped, size);
                  WriteAreaRichText(area, fmAnimateWord->DocumentRVF());
                });
          FitNewArea(
              *word,
              [this, &width, &lines] {
                // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
                const TTxtInfo layout = CoolWordLayout(width);
                const QSize extent = CoolWordExtent(layout);
                return qsizetype(layout.FItems.size()) > lines ? QSize(width + 1, extent.height()) : extent;
              },
              states);
        }
        // The frames are built only now, of the word chosen and for the area's final size.
        fmAnimateWord->cboAnimateModeChange();
        break;
      case TAreaKind::akVirtualClock:
        area->SetAttribute(dockey::FontColor, QStringLiteral("255"));
        if (auto* dial = dynamic_cast<TLEDVirtualClock*>(element)) {
          dial->SetColor(255);
          // A face too small for its hour marks shows no time: at least 16 dots each way.
          FitNewArea(*dial, [] { return QSize(kSmallestFace, kSmallestFace); }, {[] {}});
        }
        break;
      default: break;
    }
  } catch (...) {
    // Nothing half made stays behind: a node without its document element could not be deleted.
    {
      TLoadingScope loading(IsLoading);
      if (element) design->LEDScreen1->DeleteElement(element);
      if (area) program->DeleteNode(area);
      if (node) node->Delete();
      TreeView1->SetSelected(selected);
    }
    try {
      TreeView1Change(selected);
    } catch (const std::exception&) {
      // The add's own failure is the one to show.
    }
    throw;
  }
}

void TfmMain::FitNewArea(TLEDElement& AArea, const std::function<QSize()>& Needed,
                         const std::vector<std::function<void()>>& States) {
  TLEDScreen* screen = AArea.LEDScreen();
  if (!screen || States.empty()) return;
  const QSize border(2 * AArea.BorderSize(), 2 * AArea.BorderSize());
  const QRect client = screen->ClientRect();
  // The first state whose content the screen can hold and the area can grow to hold.
  for (const auto& state : States) {
    state();
    const QSize needed = Needed() + border;
    if (!Holds(client.size(), needed)) continue;
    GrowToShow(AArea, needed);
    if (Holds(AArea.BoundsRect().size(), needed)) return;
  }
  // No room beside the place found holds any: as when nothing at all is free, the area goes to the screen's
  // top-left corner, a quarter of the screen or as large as the first state the screen holds needs.
  const QRect quarter(client.left(), client.top(), std::max(1, client.width() / 2), std::max(1, client.height() / 2));
  for (const auto& state : States) {
    state();
    const QSize needed = Needed() + border;
    if (!Holds(client.size(), needed)) continue;
    PlaceArea(AArea, quarter.united(QRect(client.topLeft(), needed)));
    return;
  }
  // Nothing shows whole on this screen: the last, smallest state shows what the area can.
}

void TfmMain::FitNewTimeArea(TLEDClock& AArea, const std::vector<std::function<void()>>& States) {
  // Each state tried is measured from its text; only the one kept is drawn.
  const TLEDClock::TDrawingHold hold(AArea);
  FitNewArea(AArea, [&AArea] { return AArea.ContentExtent(); }, States);
}

std::vector<bool> TfmMain::TimeAreaLineStates() const {
  // The single-line box the settings disable (LineTimeArea) keeps the area as it was made.
  if (rzcbLine->testAttribute(Qt::WA_ForceDisabled)) return {rzcbLine->Checked()};
  return {false, true};
}

int TfmMain::SubtitleLineHeight() const {
  const TMyFont& panel = MyRichEdit1->Font();
  TFont font;
  font.Name = panel.Name;
  font.Size = panel.Size;
  return QFontMetrics(LEDFont(font)).height();
}

void TfmMain::rztbSubtitleClick() { AddArea(TAreaKind::akSubtitle); }
void TfmMain::rztbTextClick() { AddArea(TAreaKind::akText); }
void TfmMain::rztbClockClick() { AddArea(TAreaKind::akClock); }
void TfmMain::rztbVirtualClockClick() { AddArea(TAreaKind::akVirtualClock); }
void TfmMain::rztbDownCountClick() { AddArea(TAreaKind::akBackClock); }
void TfmMain::rztbCountClick() { AddArea(TAreaKind::akCount); }
void TfmMain::rztbTempAndHumidClick() { AddArea(TAreaKind::akWeather); }
void TfmMain::rztbGraphicClick() { AddArea(TAreaKind::akPicture); }
void TfmMain::rztbGifClick() { AddArea(TAreaKind::akGif); }
void TfmMain::rztbAudioClick() { AddArea(TAreaKind::akVoice); }

}  // namespace tavrino
