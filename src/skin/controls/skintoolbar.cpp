/*
 * Lays out a row of child controls on a skinned panel and scrolls it sideways by moving the
 * children themselves. SetBounds is the usual way in: it takes the new width, then
 * UpdateScrollRange compares the row's extent with the client width, shows or hides the two arrow
 * widgets and sets SMax, SPage and SPosition. The arrows hold no state and pass painting and mouse
 * input back to the bar, where Buttons, TimerMode and a shared timer drive ScrollStep. The bar's
 * own moves go through Place, which records each position in FPlacedX; eventFilter relies on that
 * record to tell them from moves made by the program, so a direct move() here would be mistaken
 * for one of those.
 */
#include "skin/controls/skintoolbar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/controls/facepaint.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {

namespace {
// Serves as the width of an arrow widget, the shift of the row when the arrows appear and the
// margin taken from the client width, so these stay in step.
constexpr int ArrowWidth = 12;
}

// One scroll arrow: the bar paints it and takes its mouse input.
class TbsSkinToolBar::TScrollArrow : public QWidget {
 public:
  TScrollArrow(TbsSkinToolBar* Bar, int Index) : QWidget(Bar), FBar(Bar), FIndex(Index) {
    // DrawScrollButton covers the whole widget with its own image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FBar->DrawScrollButton(painter, FIndex);
  }
  void enterEvent(QEnterEvent*) override {
    // Entries made up when the arrow appears count only with the cursor on it.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) FBar->ArrowMouseMove(FIndex);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // While a button is held the arrow keeps the mouse: dragged off it, it cools down as when the mouse
    // moves into the row or off the bar.
    if (rect().contains(event->position().toPoint()))
      FBar->ArrowMouseMove(FIndex);
    else
      FBar->ArrowsCold();
  }
  void leaveEvent(QEvent*) override { FBar->ArrowsCold(); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) FBar->ArrowMouseDown(FIndex);
  }
  // Qt reports the second press of a quick pair as a double click; passing it on lets fast
  // clicking press the arrow every time.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) FBar->ArrowMouseUp(FIndex, rect().contains(event->position().toPoint()));
  }

 private:
  TbsSkinToolBar* FBar;
  int FIndex;
};

TbsSkinToolBar::TbsSkinToolBar(QWidget* AParent) : TbsSkinPanel(AParent) {
  FForceBackground = false;
  SetSkinDataName(QStringLiteral("toolpanel"));
  FDefaultHeight = 0;
  PlaceWidget(x(), y(), width(), 25);
  SetBorderStyle(bvNone);
  FScrollTimer = std::make_unique<TTimer>();
  FScrollTimer->SetEnabled(false);
  FScrollTimer->OnTimer = [this] {
    if (!FCanScroll) return;
    if (TimerMode == 1) ScrollStep(false);
    if (TimerMode == 2) ScrollStep(true);
  };
  for (int i = 0; i < 2; ++i) FArrows[i] = new TScrollArrow(this, i);
}

TbsSkinToolBar::~TbsSkinToolBar() = default;

// Child windows such as dialogs are left out, as they have their own place on the screen and must
// not scroll with the row.
std::vector<QWidget*> TbsSkinToolBar::RowControls() const {
  std::vector<QWidget*> row;
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w != FArrows[0] && w != FArrows[1])
      row.push_back(w);
  return row;
}

rz::TCustomImageList* TbsSkinToolBar::Images() const { return FImages; }
rz::TCustomImageList* TbsSkinToolBar::HotImages() const { return FHotImages; }
rz::TCustomImageList* TbsSkinToolBar::DisabledImages() const { return FDisabledImages; }

// Turning scrolling on only sets the flag; the arrows appear at the next UpdateScrollRange, which
// SetBounds calls.
void TbsSkinToolBar::SetCanScroll(bool Value) {
  if (FCanScroll == Value) return;
  FCanScroll = Value;
  if (!FCanScroll) {
    StopScrollTimer();
    // Without arrows nothing could scroll back what is scrolled out of sight.
    if (SPosition > 0) ScrollContents(-SPosition);
    FHSizeOffset = SMax = SPosition = SPage = SOldPosition = 0;
    ShowScrollButtons(false);
  }
}

void TbsSkinToolBar::SetScrollOffset(int Value) {
  if (Value >= 0) FScrollOffset = Value;
}

void TbsSkinToolBar::SetScrollTimerInterval(int Value) {
  if (Value > 0) FScrollTimerInterval = Value;
}

// The buttons follow only with AutoShowHideCaptions, and the bar changes its width only when both
// widths are set, as 0 means not given.
void TbsSkinToolBar::SetShowCaptions(bool Value) {
  if (FShowCaptions == Value) return;
  FShowCaptions = Value;
  if (AutoShowHideCaptions)
    for (QWidget* w : RowControls())
      if (auto* button = qobject_cast<TbsSkinSpeedButton*>(w)) button->SetShowCaption(Value);
  if (WidthWithCaptions != 0 && WidthWithoutCaptions != 0)
    SetWidth(FShowCaptions ? WidthWithCaptions : WidthWithoutCaptions);
}

// There is no early return for an equal value, so setting the same style again reaches buttons
// added since.
void TbsSkinToolBar::SetFlat(bool Value) {
  FFlat = Value;
  for (QWidget* w : RowControls())
    if (auto* button = qobject_cast<TbsSkinSpeedButton*>(w)) button->SetFlat(Value);
}

// A list that goes away is cleared through its setter.
void TbsSkinToolBar::WatchImages(QPointer<rz::TCustomImageList>& Field, rz::TCustomImageList* Value) {
  // The old list must no longer call back once it has been replaced.
  if (Field) disconnect(Field, &QObject::destroyed, this, nullptr);
  Field = Value;
  if (Value)
    connect(Value, &QObject::destroyed, this, [this] {
      // The field has already let go of the list; its setter tells the buttons.
      if (!FImages) SetImages(nullptr);
      // One list may fill several of the fields, so each is looked at. Clearing one that was empty
      // anyway changes nothing.
      if (!FHotImages) SetHotImages(nullptr);
      if (!FDisabledImages) SetDisabledImages(nullptr);
    });
}

void TbsSkinToolBar::SetImages(rz::TCustomImageList* Value) {
  WatchImages(FImages, Value);
  for (QWidget* w : RowControls())
    if (auto* button = qobject_cast<TbsSkinSpeedButton*>(w)) button->Repaint();
}

void TbsSkinToolBar::SetHotImages(rz::TCustomImageList* Value) { WatchImages(FHotImages, Value); }
void TbsSkinToolBar::SetDisabledImages(rz::TCustomImageList* Value) { WatchImages(FDisabledImages, Value); }

void TbsSkinToolBar::SetSkinData(TbsSkinData* Value) {
  TbsSkinPanel::SetSkinData(Value);
  for (QWidget* w : RowControls())
    if (auto* button = qobject_cast<TbsSkinSpeedButton*>(w)) button->SetSkinData(Value);
}

// ButtonData points into a list owned by the skin data, so it is reset before the early return:
// with no skin or an empty one, no pointer to an earlier record remains. A record of another type
// also leaves it null, and the arrows are then drawn in plain colours.
void TbsSkinToolBar::LoadSkinRecord() {
  TbsSkinPanel::LoadSkinRecord();
  ButtonData = nullptr;
  TbsSkinData* data = SkinData();
  if (!data || data->Empty) return;
  const int index = data->GetControlIndex(QStringLiteral("resizebutton"));
  if (index >= 0) ButtonData = dynamic_cast<const TbsDataSkinButtonControl*>(data->CtrlList[index].get());
}

// The fill spans the full bar width, margins included, not just the client area. The right part is
// measured from the skin's right edge: a SkinRect 100 wide with RTPt.X at 90 gives 10.
void TbsSkinToolBar::DrawSkinImage(QImage& B) {
  if (FCanScroll && Buttons[0].Visible && ResizeMode == 2) {
    BuildHorzFillImage(LTPt.X, RectWidth(SkinRect) - RTPt.X, B, Picture, SkinRect, width(), height(), StretchEffect);
    return;
  }
  TbsSkinPanel::DrawSkinImage(B);
}

int TbsSkinToolBar::NCLeft() const { return FCanScroll && Buttons[0].Visible ? ArrowWidth : 0; }

// With both arrows shown, a bar 200 wide has a client width of 176.
int TbsSkinToolBar::ClientWidth() const {
  const int arrows = FCanScroll ? (Buttons[0].Visible ? ArrowWidth : 0) + (Buttons[1].Visible ? ArrowWidth : 0) : 0;
  return std::max(0, width() - arrows);
}

// While the arrows show, the rectangle covers the whole row, not just its visible part, and starts
// left of the client area by the scrolled distance. With SPosition 30, SMax 299 and a client width
// of 176 it runs from -30 to 269, so aligned children keep their scrolled places.
void TbsSkinToolBar::AdjustClientRect(TRect& R) {
  TbsSkinPanel::AdjustClientRect(R);
  if (!(FCanScroll && Buttons[0].Visible)) return;
  const int top = R.Top, bottom = R.Bottom;
  R = {-SPosition, 0, -SPosition + std::max(SMax, ClientWidth()), height()};
  if (FIndex == -1) {
    R.Top = 1;
    R.Bottom = height() - 1;
  } else if (!(BorderStyle() == bvNone && ResizeMode == 1)) {
    // The base class's vertical inset is kept here; without a border and with ResizeMode 1 the row
    // gets the full height instead.
    R.Top = top;
    R.Bottom = bottom;
  }
}

// Turns client coordinates into the bar's own, in which the children are placed.
void TbsSkinToolBar::AlignControls(TRect R) {
  const int dx = NCLeft();
  TbsSkinPanel::AlignControls({R.Left + dx, R.Top, R.Right + dx, R.Bottom});
}

// A child 16 high in a client area from 0 to 25 goes to 12 - 8 = 4. The horizontal position is
// left alone, so this does not disturb scrolling.
void TbsSkinToolBar::CenterChildControls() {
  const TRect R = GetSkinClientRect();
  for (QWidget* w : RowControls()) {
    if (qobject_cast<TbsSkinnedWidget*>(w) || rz::ChildAlign(w) != rz::alNone) continue;
    const int top = R.Top + RectHeight(R) / 2 - w->height() / 2;
    if (w->y() != top) Place(w, w->x(), top);
  }
}

void TbsSkinToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Read before the base class applies the new size, as the growth is worked out from it below.
  const int oldWidth = CurrentSize().width();
  TbsSkinPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FAdjustControls)
    for (QWidget* w : RowControls()) {
      if (auto* skinned = qobject_cast<TbsSkinnedWidget*>(w)) skinned->SetBounds(w->x(), w->y(), w->width(), w->height());
    }
  // Aligned or not, the range is taken with the new width: taken before the change, an unaligned bar
  // would show its arrows only at the change after the one that needs them.
  if (FCanScroll) {
    // Only growth counts: going from 200 to 230 gives 30, while shrinking or a first sizing from 0
    // gives 0.
    FHSizeOffset = oldWidth != 0 && width() > oldWidth ? width() - oldWidth : 0;
    UpdateScrollRange();
  }
  if (FAdjustControls || FCanScroll) CenterChildControls();
}

// E is the right edge of the furthest visible child as it stands now, in client coordinates;
// adding SPosition gives T, the row's extent when not scrolled. A row of 300 on a bar 200 wide
// brings up the arrows, leaving a page of 176 and SMax 299, so the furthest position is 299 - 176
// + 1 = 124.
void TbsSkinToolBar::UpdateScrollRange() {
  if (!FCanScroll || width() == 0) return;
  int E = 0;
  for (QWidget* w : RowControls())
    if (!w->isHidden()) E = std::max(E, w->x() - NCLeft() + w->width());
  if (E == 0) {
    if (Buttons[0].Visible) ShowScrollButtons(false);
    return;
  }
  // This width is already reduced when the arrows show, so they go later than they come: a row of
  // 300 gets them below a width of 300 and loses them only from 324 on.
  int CW = ClientWidth();
  const int T = SPosition + E;
  if (CW < T) {
    if (!Buttons[0].Visible) {
      ShowScrollButtons(true);
      CW = ClientWidth();  // the page is what shows between the arrows
    }
    // The bar grew while scrolled and a gap opened after the last child, so the row is pulled back
    // by the growth, but never past its start. At position 124 with T 300, growing by 30 makes the
    // page 206 against E 176; the position becomes 94 and E 206, which closes the gap.
    if (SPosition > 0 && CW > E && FHSizeOffset > 0) {
      FHSizeOffset = std::min(FHSizeOffset, SPosition);
      SMax = T - 1;
      SPosition -= FHSizeOffset;
      SPage = CW;
      ScrollContents(-FHSizeOffset);
      SOldPosition = SPosition;
      return;
    }
    // The row became shorter while the bar did not grow, for instance when a child was hidden. The
    // gap is closed in full: at position 124 with a page of 176 and T down from 300 to 260, E is
    // 136 and the position drops by 40 to 84. As CW is below T here, the position cannot become
    // negative.
    if (FHSizeOffset == 0 && T - 1 < SMax && SPosition > 0 && CW > E) {
      SMax = T - 1;
      SPosition -= CW - E;
      SPage = CW;
      ScrollContents(-(CW - E));
    } else {
      SMax = T - 1;
      SPage = CW;
    }
    FHSizeOffset = 0;
    SOldPosition = SPosition;
    return;
  }
  // Everything fits, so the row returns to its start. The move needs the old SPosition and must
  // come before the reset.
  if (SPosition > 0) ScrollContents(-SPosition);
  FHSizeOffset = SMax = SPosition = SPage = 0;
  if (Buttons[0].Visible) ShowScrollButtons(false);
}

// The client area starts after the left arrow, so the row moves with it.
void TbsSkinToolBar::ShowScrollButtons(bool V) {
  // The shift below is relative, so it must run just once for each change of state.
  if (Buttons[0].Visible == V) return;
  Buttons[0].Visible = Buttons[1].Visible = V;
  const int dx = V ? ArrowWidth : -ArrowWidth;
  DisableAlign();
  for (QWidget* w : RowControls()) {
    // A hidden child the program placed while the arrows showed has not been moved right of the arrow
    // yet (its move is seen when it shows): it already stands where the client area now starts.
    const auto known = FPlacedX.find(w);
    if (!V && rz::ChildAlign(w) == rz::alNone && (known == FPlacedX.end() || known->second != w->x())) {
      FPlacedX[w] = w->x();
      continue;
    }
    Place(w, w->x() + dx, w->y());
  }
  PlaceArrows();
  for (QWidget* arrow : FArrows) {
    // Scrolled children extend into the margins, so the arrows are raised above them.
    arrow->setVisible(V);
    arrow->raise();
  }
  EnableAlign();
  Repaint();
}

// The row moves as one: aligning after each child's move would order the aligned children by a row
// that is half moved.
void TbsSkinToolBar::ScrollContents(int D) {
  // D is the change in scroll position: 10 moves the children 10 pixels left, a negative value
  // moves them right. SPosition itself is left to the caller.
  DisableAlign();
  for (QWidget* w : RowControls()) Place(w, w->x() - D, w->y());
  EnableAlign();
  Repaint();
}

void TbsSkinToolBar::Place(QWidget* W, int X, int Y) {
  // The earlier value is restored rather than set to false, so a placement made inside another
  // does not end the outer one's protection.
  const bool placing = FPlacing;
  FPlacing = true;
  W->move(X, Y);
  FPlacing = placing;
  // Qt delays the Move event of a hidden widget until it is shown, when FPlacing is no longer set.
  // The recorded x then still marks the move as the bar's own.
  FPlacedX[W] = X;
}

// A move the bar did not make, seen now or when a hidden child shows, is the program's, in client
// coordinates: while the left arrow shows, the client area starts right of it.
bool TbsSkinToolBar::eventFilter(QObject* watched, QEvent* event) {
  const bool handled = TbsSkinPanel::eventFilter(watched, event);
  if (event->type() != QEvent::Move) return handled;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->parent() != this || w == FArrows[0] || w == FArrows[1] ||
      w->isWindow() || rz::ChildAlign(w) != rz::alNone || FPlacing)
    return handled;
  const auto known = FPlacedX.find(w);
  // With the left arrow shown, a child the program puts at 0 is moved on to 12. Place records
  // that, so the second Move event is not shifted again.
  if (NCLeft() > 0 && (known == FPlacedX.end() || known->second != w->x()))
    Place(w, w->x() + NCLeft(), w->y());
  else
    FPlacedX[w] = w->x();
  return handled;
}

void TbsSkinToolBar::childEvent(QChildEvent* event) {
  TbsSkinPanel::childEvent(event);
  // The map is keyed by address; a later child created at the same address would otherwise inherit
  // a stale position.
  if (event->removed()) FPlacedX.erase(event->child());
}

// Relies on the range set by UpdateScrollRange. With SMax 299 and SPage 176, a full-page step from
// 0 is cut from 176 to 124. A step that changes nothing means the end is reached, and the timer
// stops.
void TbsSkinToolBar::ScrollStep(bool Right) {
  const int step = FScrollOffset != 0 ? FScrollOffset : ClientWidth();
  if (Right)
    SPosition = std::min(SPosition + step, SMax - SPage + 1);
  else
    SPosition = std::max(0, SPosition - step);
  if (SPosition == SOldPosition) {
    StopScrollTimer();
    return;
  }
  ScrollContents(SPosition - SOldPosition);
  SOldPosition = SPosition;
}

void TbsSkinToolBar::StartScrollTimer(int Mode) {
  // Switching off first gives the new direction a full interval before its first step.
  FScrollTimer->SetEnabled(false);
  TimerMode = Mode;
  FScrollTimer->SetInterval(FScrollTimerInterval);
  FScrollTimer->SetEnabled(true);
}

void TbsSkinToolBar::StopScrollTimer() {
  FScrollTimer->SetEnabled(false);
  TimerMode = 0;
}

// Buttons[i].R also sets the size DrawScrollButton paints, so the rectangles and the widgets are
// updated together.
void TbsSkinToolBar::PlaceArrows() {
  Buttons[0].R = {0, 0, ArrowWidth, height()};
  Buttons[1].R = {width() - ArrowWidth, 0, width(), height()};
  for (int i = 0; i < 2; ++i) FArrows[i]->setGeometry(Buttons[i].R.ToQRect());
}

void TbsSkinToolBar::RepaintArrows() {
  for (QWidget* arrow : FArrows) arrow->update();
}

void TbsSkinToolBar::ArrowMouseMove(int Index) {
  // An arrow that is already hot is left alone; otherwise, with HotScroll, each mouse move would
  // restart the timer and put off the next step.
  if (!FCanScroll || !Buttons[Index].Visible || Buttons[Index].MouseIn) return;
  Buttons[Index].MouseIn = true;
  Buttons[1 - Index].MouseIn = false;
  RepaintArrows();
  if (HotScroll) StartScrollTimer(Index == 0 ? 1 : 2);
}

// Pressing does not scroll at once: the first step comes after one timer interval, or on release.
void TbsSkinToolBar::ArrowMouseDown(int Index) {
  if (!FCanScroll) return;
  Buttons[Index].Down = true;
  RepaintArrows();
  StartScrollTimer(Index == 0 ? 1 : 2);
}

// The release makes a step of its own, so a click shorter than the timer interval still scrolls.
// Letting go outside the arrow only stops the scrolling.
void TbsSkinToolBar::ArrowMouseUp(int Index, bool Inside) {
  if (!FCanScroll) return;
  Buttons[Index].Down = false;
  RepaintArrows();
  StopScrollTimer();
  if (Inside) ScrollStep(Index == 1);
}

// Down is kept, so an arrow dragged off and back on looks pressed again. When no arrow was hot
// nothing happens, which spares a repaint on each mouse move over the bar.
void TbsSkinToolBar::ArrowsCold() {
  if (!FCanScroll) return;
  bool changed = false;
  for (auto& b : Buttons)
    if (b.Visible && b.MouseIn) {
      b.MouseIn = false;
      changed = true;
    }
  if (!changed) return;
  if (FScrollTimer->Enabled()) StopScrollTimer();
  RepaintArrows();
}

void TbsSkinToolBar::MouseLeave() {
  TbsSkinPanel::MouseLeave();
  ArrowsCold();
}

void TbsSkinToolBar::mouseMoveEvent(QMouseEvent* event) {
  ArrowsCold();
  TbsSkinPanel::mouseMoveEvent(event);
}

void TbsSkinToolBar::resizeEvent(QResizeEvent* event) {
  TbsSkinPanel::resizeEvent(event);
  if (FCanScroll && Buttons[0].Visible) {
    PlaceArrows();
    RepaintArrows();
  }
}

void TbsSkinToolBar::DrawScrollButton(QPainter& C, int Index) {
  // Reloaded at each paint so that ButtonData belongs to the current skin. When it is set,
  // SkinData() is not null either.
  LoadSkinRecord();
  const TbsToolBarScrollButton& b = Buttons[Index];
  const int w = RectWidth(b.R), h = RectHeight(b.R);
  if (w < 1 || h < 1) return;
  QImage B(w, h, QImage::Format_RGB32);
  B.fill(Qt::white);
  // With HotScroll merely resting on the arrow scrolls, so hovering shows the pressed face.
  const bool pressed = (b.Down && b.MouseIn) || (b.MouseIn && HotScroll);
  TColor arrow = clBtnText;
  const QImage* picture = nullptr;
  if (ButtonData) {
    const auto& pictures = SkinData()->FActivePictures;
    const int index = ButtonData->PictureIndex;
    if (index >= 0 && index < static_cast<int>(pictures.size())) picture = &pictures[index];
  }
  if (ButtonData && picture) {
    const TbsDataSkinButtonControl& d = *ButtonData;
    TRect source = d.SkinRect;
    arrow = d.FontColor;
    // The arrow's colour changes only together with its face: a state without a rectangle of its
    // own keeps the normal face and FontColor.
    if (pressed && !IsNullRect(d.DownSkinRect)) {
      source = d.DownSkinRect;
      arrow = d.DownFontColor;
    } else if (b.MouseIn && !IsNullRect(d.ActiveSkinRect)) {
      source = d.ActiveSkinRect;
      arrow = d.ActiveFontColor;
    }
    const TbsSkinParts parts{d.LTPoint, d.RTPoint, d.LBPoint, d.RBPoint, d.ClRect};
    // The stretched parts are worked out from the size of SkinRect, whichever state's rectangle
    // supplies the pixels.
    BuildSkinImage(parts, NewSkinParts(parts, RectWidth(d.SkinRect), RectHeight(d.SkinRect), w, h), B, *picture,
                   source, w, h, true, d.LeftStretch, d.TopStretch, d.RightStretch, d.BottomStretch, d.StretchEffect,
                   d.StretchType);
  } else {
    QPainter P(&B);
    if (pressed)
      DrawFramedFace(P, {0, 0, w, h}, HotFrameColor, DownFillColor);
    else if (!b.MouseIn)
      DrawFramedFace(P, {0, 0, w, h}, clBtnShadow, clBtnFace);
    else
      DrawFramedFace(P, {0, 0, w, h}, HotFrameColor, HotFillColor);
  }
  {
    // A second painter on the same image may begin only after the one above has ended, hence the
    // separate scopes.
    QPainter P(&B);
    DrawSmallArrow(P, {0, 0, w, h}, arrow, Index == 0 ? 1 : 2);
  }
  C.drawImage(0, 0, B);
}

}  // namespace tavrino::skin
