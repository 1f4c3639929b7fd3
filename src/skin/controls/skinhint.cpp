/*
 * Shows tool tips, and hints asked for by code, in a skinned window. An application-wide event
 * filter passes tool tip events to the active TbsSkinHint, which supplies the text, title and
 * image; a component can also show hints in a window of its own, at once or after a delay. Either
 * window looks up the active component, gathers record, picture, font and caption in Prepare,
 * measures the text, then places and shapes itself; its paint relies on what was gathered. With no
 * active component nothing new is shown.
 */
#include "skin/controls/skinhint.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/base/skinpaint.h"
#include "skin/base/skinplatform.h"
#include "skin/controls/facepaint.h"
#include "skin/controls/skincontrol.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {
namespace {

// Every live component in creation order; the first active one serves every hint window.
std::vector<TbsSkinHint*>& Hints() {
  static std::vector<TbsSkinHint*> hints;
  return hints;
}

// While a component exists, the application's tool tips come here and show in one skinned window;
// it goes away with the last component.
class TbsApplicationHints : public QObject {
 public:
  TbsApplicationHints() { qApp->installEventFilter(this); }
  ~TbsApplicationHints() override { qApp->removeEventFilter(this); }

  TbsSkinHintWindow Window;

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ToolTip: return ShowToolTip(watched, static_cast<QHelpEvent*>(event));
      case QEvent::Leave:
        if (watched == FControl) Window.HideHint();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Wheel:
      case QEvent::ApplicationDeactivate: Window.HideHint(); break;
      default: break;
    }
    return false;
  }

 private:
  // False lets the event go on, as when no component is active or the control has no tip. True
  // ends it, also when OnShowHint refused the hint and the window was hidden instead.
  bool ShowToolTip(QObject* watched, QHelpEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    TbsSkinHint* hint = TbsSkinHint::FindActiveSkinHint();
    if (!control || !hint || control->toolTip().isEmpty()) return false;
    QString text = control->toolTip();
    bool canShow = true;
    // OnShowHint may free the hint component or the control.
    const QPointer<TbsSkinHint> alive(hint);
    const QPointer<QWidget> shown(control);
    hint->AppShowHint(text, canShow, control);
    if (!alive || !shown) return false;
    if (!canShow || text.isEmpty()) {
      Window.HideHint();
      return true;
    }
    const QPoint p = event->globalPos() + QPoint(0, hint->GetCursorHeightMargin());
    FControl = control;
    Window.ActivateHint({p.x(), p.y(), p.x(), p.y()}, text);
    // Stopping first gives a new tip its full pause; the tick stops the timer itself, so it fires
    // once for a showing.
    FHide.SetEnabled(false);
    FHide.SetInterval(TbsSkinHint::HintHidePause);
    FHide.OnTimer = [this] {
      FHide.SetEnabled(false);
      Window.HideHint();
    };
    FHide.SetEnabled(true);
    return true;
  }

  QPointer<QObject> FControl;
  TTimer FHide;
};

std::unique_ptr<TbsApplicationHints>& ApplicationHints() {
  static std::unique_ptr<TbsApplicationHints> hints;
  return hints;
}

TbsDataSkinHintWindow* HintRecord(TbsSkinData* SkinData) { return SkinData ? SkinData->HintWindow.get() : nullptr; }

QImage HintPicture(TbsSkinData* SkinData) {
  const TbsDataSkinHintWindow* record = HintRecord(SkinData);
  if (!record) return {};
  const auto& pictures = SkinData->FActivePictures;
  const int index = record->WindowPictureIndex;
  return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : QImage();
}

TbsSkinParts HintParts(const TbsDataSkinHintWindow& R) {
  return {R.LTPoint, R.RTPoint, R.LBPoint, R.RBPoint, R.ClRect};
}

// The system's text drawing takes a line feed and a carriage return in either order as one break.
QString OneBreakPerPair(const QString& Text) {
  QString s = Text;
  s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  return s;
}

QSize MeasureText(TCanvas& Canvas, const QString& Text) {
  QRect r;
  // DT_CALCRECT fills r and draws nothing. Measuring and drawing share the same break rule, so a
  // text fits the rectangle computed for it.
  Canvas.DrawText(OneBreakPerPair(Text), r, DT_CALCRECT);
  return r.size();
}

void DrawHintText(TCanvas& Canvas, const QString& Text, QRect R) { Canvas.DrawText(OneBreakPerPair(Text), R, 0); }

}  // namespace

// Milliseconds from a delayed request (ActivateHint2, ActivateHintEx2, ActivateHint3) to its
// showing; static, so one value serves all components.
int TbsSkinHint::HintPause = 500;
int TbsSkinHint::HintHidePause = 2500;

TbsSkinHintWindow::TbsSkinHintWindow(QWidget* AParent)
    : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint), FFadeTimer(std::make_unique<TTimer>()) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FFadeTimer->SetEnabled(false);
  FFadeTimer->SetInterval(4);  // more than 3 ms between steps
  FFadeTimer->OnTimer = [this] { FadeStep(); };
}

TbsSkinHintWindow::~TbsSkinHintWindow() = default;

bool TbsSkinHintWindow::Fading() const { return FFadeTimer->Enabled(); }

// A separator is replaced in one pass, so one holding a line break cannot come back.
void TbsSkinHintWindow::ReplaceLineSeparators(QString& S) const {
  if (!FspHint || FspHint->LineSeparator.isEmpty()) return;
  S.replace(FspHint->LineSeparator, QStringLiteral("\n\r"));
}

// The caller has to set FspHint first. Null means there is no active component, and the caller
// then leaves the window as it is.
std::unique_ptr<TCanvas> TbsSkinHintWindow::Prepare(const QString& AHint) {
  if (!FspHint || !FspHint->Active()) return nullptr;
  TbsSkinData* data = FspHint->SkinData();
  FSD = data && !data->Empty && data->HintWindow && data->HintWindow->WindowPictureIndex != -1 ? data : nullptr;
  // A record whose picture the skin lacks gives the plain look.
  FPicture = FSD ? HintPicture(FSD) : QImage();
  if (FPicture.isNull()) FSD = nullptr;
  FSkinned = FSD;
  // The record is copied and the picture held, so later paints match the measured size even if the
  // skin data has changed since.
  if (FSkinned) FRecord = *FSD->HintWindow;
  FFont = FspHint->DefaultFont;
  if (FSkinned && FspHint->UseSkinFont) {
    const TbsDataSkinHintWindow& r = FRecord;
    FFont.Height = r.FontHeight;
    FFont.Name = r.FontName;
    FFont.Style = r.FontStyle;
  }
  FCaption = AHint;
  ReplaceLineSeparators(FCaption);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = FFont;
  return canvas;
}

void TbsSkinHintWindow::ActivateHint(const TRect& Rect, const QString& AHint) {
  FspHint = TbsSkinHint::FindActiveSkinHint();
  AExtendedStyle = false;
  // A title or an image turns the simple request into the extended one, which also sets
  // AExtendedStyle for the paint.
  if (FspHint && (!FspHint->FHintTitle.isEmpty() || FspHint->FHintImageList)) {
    ActivateHintEx(Rect, FspHint->FHintTitle, AHint, FspHint->FHintImageIndex, FspHint->FHintImageList);
    return;
  }
  auto canvas = Prepare(AHint);
  if (!canvas) return;
  int W = 0, H = 0;
  CalcHintSize(*canvas, FCaption, W, H);
  resize(W, H);
  ShowHintAt(Rect.Left, Rect.Top);
}

void TbsSkinHintWindow::ActivateHintEx(const TRect& Rect, const QString& AHintTitle, const QString& AHint,
                                       int AImageIndex, rz::TCustomImageList* AImageList) {
  FspHint = TbsSkinHint::FindActiveSkinHint();
  AExtendedStyle = true;
  auto canvas = Prepare(AHint);
  if (!canvas) return;
  int W = 0, H = 0;
  // The size comes from the arguments, but PaintExtended reads the component's fields, so both
  // have to hold the same title and image.
  CalcHintSizeEx(*canvas, FCaption, AHintTitle, AImageIndex, AImageList, W, H);
  resize(W, H);
  ShowHintAt(Rect.Left, Rect.Top);
}

void TbsSkinHintWindow::ActivateHintFromRect(const TRect& ARect, const QString& AHint, bool ATop) {
  FspHint = TbsSkinHint::FindActiveSkinHint();
  auto canvas = Prepare(AHint);
  if (!canvas) return;
  int W = 0, H = 0;
  CalcHintSize(*canvas, FCaption, W, H);
  resize(W, H);
  // Centred on the rectangle: Left 100, width 60 and W 40 give X 110. The window stands on the top
  // edge or hangs from the bottom one.
  ShowHintAt(ARect.Left + RectWidth(ARect) / 2 - W / 2, ATop ? ARect.Top - H : ARect.Bottom);
}

// The hint window itself is ruled out, and a hidden main form too; null makes ShowHintAt use the
// screen's area.
QWidget* TbsSkinHintWindow::ReferenceForm() const {
  QWidget* form = QApplication::activeWindow();
  if (form && form != this) return form;
  QWidget* main = ApplicationMainForm();
  return main && main->isVisible() ? main : nullptr;
}

// Keeps the window on the work area, sets its opacity and shape, and shows it without activating it.
void TbsSkinHintWindow::ShowHintAt(int X, int Y) {
  const int W = width(), H = height();
  TRect area;
  if (QWidget* form = ReferenceForm())
    GetMonitorArea(form, true, area);
  else
    GetScreenArea(false, area);
  // Past the right or bottom edge the window flips to the other side of the point, 2 pixels away:
  // X 900, W 150 and area.Right 1000 give 748.
  if (X + W > area.Right) X -= W + 2;
  if (Y + H > area.Bottom) Y -= H + 2;
  setGeometry(X, Y, W, H);

  const TbsSkinHint& hint = *FspHint;
  // Stops a fade left from the last showing; its tick would otherwise go on changing the opacity
  // set below.
  FFadeTimer->SetEnabled(false);
  const int value = std::clamp(hint.AlphaBlendValue, 0, 255);
  if (!hint.AlphaBlend && FOldAlphaBlend) SetOpacity(255);
  FOldAlphaBlend = hint.AlphaBlend;
  const bool fade = hint.AlphaBlend && hint.AlphaBlendAnimation;
  // Set before show(), so that a fading window does not flash at its earlier opacity.
  if (fade)
    SetOpacity(0);
  else if (hint.AlphaBlend && value != FOldAlphaBlendValue)
    SetOpacity(value);
  // Needs the width and height given by setGeometry above, and comes before show() so that the
  // window first appears in its shape.
  SetHintRegion();
  show();
  raise();
  update();
  if (fade) {
    FFadeTarget = value;
    // Target 200 gives step 13, which reaches 195 after 15 ticks and 200 on the 16th. A target
    // from 1 to 14 would give step 0 and a fade without end, hence the minimum of 1.
    FFadeStep = std::max(1, FFadeTarget / 15);
    FFadeValue = 0;
    FFadeTimer->SetEnabled(true);
  }
}

// The fade rises step by step on a timer instead of holding the thread.
void TbsSkinHintWindow::FadeStep() {
  FFadeValue = std::min(FFadeValue + FFadeStep, FFadeTarget);
  update();
  SetOpacity(FFadeValue);
  if (FFadeValue >= FFadeTarget) FFadeTimer->SetEnabled(false);
}

// The opacity is compared with the one the window really has: a fade cut short, or a translucency
// switched off and on again, must not leave the window at another one than the next showing asks for.
void TbsSkinHintWindow::SetOpacity(int Alpha) {
  // The cast needs 0 to 255; ShowHintAt clamps its value and the fade stays between 0 and that
  // target.
  SetWindowAlpha(this, static_cast<uint8_t>(Alpha));
  FOldAlphaBlendValue = Alpha;
}

void TbsSkinHintWindow::HideHint() {
  FFadeTimer->SetEnabled(false);
  hide();
  move(0, 0);
}

void TbsSkinHintWindow::AddSkinFrame(int& W, int& H) {
  const TbsDataSkinHintWindow& r = FRecord;
  const QImage& P = FPicture;
  // Turns a client width into a window width: a picture 100 wide with its client part from 10 to
  // 85 adds 10 + 15 = 25.
  W += r.ClRect.Left + P.width() - r.ClRect.Right;
  H += r.ClRect.Top + P.height() - r.ClRect.Bottom;
}

// Large enough that the corner points do not cross; then the New values for W x H.
void TbsSkinHintWindow::FitToSkin(int& W, int& H) {
  const TbsDataSkinHintWindow& r = FRecord;
  const QImage& P = FPicture;
  // The second argument is where the right or lower point lands at the present size. P.width()
  // 100, RTPoint.X 80, LTPoint.X 30 and W 40 put it at 20, so W grows by 10 to 50 and the points
  // meet at 30. The New values are taken afterwards, from the final W and H.
  auto grow = [](int& value, int moved, int limit) {
    if (moved < limit) value += limit - moved;
  };
  grow(W, W - P.width() + r.RTPoint.X, r.LTPoint.X);
  grow(W, W - P.width() + r.RBPoint.X, r.LBPoint.X);
  grow(H, H - P.height() + r.LBPoint.Y, r.LTPoint.Y);
  grow(H, H - P.height() + r.RBPoint.Y, r.RTPoint.Y);
  const TbsSkinParts parts = NewSkinParts(HintParts(r), P.width(), P.height(), W, H);
  NewLTPoint = parts.LTPoint;
  NewRTPoint = parts.RTPoint;
  NewLBPoint = parts.LBPoint;
  NewRBPoint = parts.RBPoint;
  NewClRect = parts.ClRect;
}

void TbsSkinHintWindow::CalcHintSize(TCanvas& Canvas, const QString& Text, int& W, int& H) {
  const QSize size = MeasureText(Canvas, Text);
  W = size.width();
  H = size.height();
  if (!FSkinned) {
    W += 4;
    H += 4;
    return;
  }
  AddSkinFrame(W, H);
  W += 5;
  FitToSkin(W, H);
}

// A sums the heights of title and image, which stand in one column. Text 120 x 30, title 80 x 15
// and image 16 x 16 give H 30 + 25 = 55, W 120 + 26 = 146 and A 15 + 21 = 36, so H stays 55; the
// plain border makes it 150 x 59.
void TbsSkinHintWindow::CalcHintSizeEx(TCanvas& Canvas, const QString& Text, const QString& AHintTitle,
                                       int AImageIndex, rz::TCustomImageList* AImageList, int& W, int& H) {
  const QSize size = MeasureText(Canvas, Text);
  W = size.width();
  H = size.height();
  int A = 0;
  if (!AHintTitle.isEmpty()) {
    const QSize title = TitleSize(Canvas, AHintTitle);
    H += title.height() + 10;
    W = std::max(W, title.width());
    A = title.height();
  }
  if (AImageList && AImageIndex >= 0 && AImageIndex < AImageList->Count()) {
    W += AImageList->Width() + 10;
    A += AImageList->Height() + 5;
    H = std::max(H, A);
  }
  if (!FSkinned) {
    W += 4;
    H += 4;
    return;
  }
  W += 10;
  AddSkinFrame(W, H);
  FitToSkin(W, H);
}

// Bold replaces the style rather than adding to it. The whole font is put back because
// PaintExtended goes on drawing with the same canvas.
QSize TbsSkinHintWindow::TitleSize(TCanvas& Canvas, const QString& Title) {
  const TCanvasFont plain = Canvas.Font;
  Canvas.Font.Style = fsBold;
  const QSize size = MeasureText(Canvas, Title);
  Canvas.Font = plain;
  return size;
}

void TbsSkinHintWindow::SetHintRegion() {
  // The mask picture is read from the skin data itself, not from a copy, so FSD must still be
  // there.
  const TbsDataSkinHintWindow* r = FSkinned && FSD ? &FRecord : nullptr;
  const auto& pictures = r ? FSD->FActivePictures : std::vector<QImage>();
  if (r && r->MaskPictureIndex >= 0 && r->MaskPictureIndex < static_cast<int>(pictures.size())) {
    const std::optional<QRegion> region =
        CreateSkinRegion(HintParts(*r), {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewClRect},
                         pictures[r->MaskPictureIndex], width(), height());
    if (region) {
      setMask(*region);
      FRgn = region;
      return;
    }
  }
  // An earlier shape has to go, or a plain hint after a skinned one would stay cut to it.
  if (FRgn) {
    clearMask();
    FRgn.reset();
  }
}

void TbsSkinHintWindow::PaintGround(QImage& B) {
  if (FSkinned) {
    const TbsDataSkinHintWindow& r = FRecord;
    const QImage& P = FPicture;
    BuildSkinImage(HintParts(r), {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewClRect}, B, P,
                   {0, 0, P.width(), P.height()}, width(), height(), true, r.LeftStretch, r.TopStretch,
                   r.RightStretch, r.BottomStretch, r.StretchEffect, r.StretchType);
    return;
  }
  QPainter P(&B);
  DrawFramedFace(P, {0, 0, width(), height()}, clBtnShadow, clInfoBk);
}

void TbsSkinHintWindow::paintEvent(QPaintEvent*) {
  if (!FspHint) return;
  QImage B(width(), height(), QImage::Format_RGB32);
  B.fill(Qt::white);
  PaintGround(B);
  if (AExtendedStyle)
    PaintExtended(B);
  else
    PaintText(B);
  QPainter painter(this);
  painter.drawImage(0, 0, B);
}

void TbsSkinHintWindow::PaintText(QImage& B) {
  TCanvas canvas(&B);
  canvas.Font = FFont;
  canvas.Brush.Style = bsClear;
  if (FSkinned) {
    canvas.Font.Color = FRecord.FontColor;
    const QSize text = MeasureText(canvas, FCaption);
    // Centred in the client part: Left 10, width 100 and a text 60 wide give 10 + 50 - 30 = 30.
    const int x = NewClRect.Left + RectWidth(NewClRect) / 2 - text.width() / 2;
    const int y = NewClRect.Top + RectHeight(NewClRect) / 2 - text.height() / 2;
    QRect r(x, y, text.width(), text.height());
    DrawHintText(canvas, FCaption, r);
  } else {
    canvas.Font.Color = clInfoText;
    QRect r = RectLTRB(2, 2, width() - 2, height() - 2);
    DrawHintText(canvas, FCaption, r);
  }
}

// Two running values lay out the parts: A is the height taken by the title with its gap, X1 the
// left edge for the caption after an image. Zero in either means that part is absent.
void TbsSkinHintWindow::PaintExtended(QImage& B) {
  TCanvas canvas(&B);
  canvas.Font = FFont;
  canvas.Font.Color = FSkinned ? FRecord.FontColor : clInfoText;
  canvas.Brush.Style = bsClear;
  const QString& title = FspHint->FHintTitle;
  rz::TCustomImageList* images = FspHint->FHintImageList;
  const int index = FspHint->FHintImageIndex;
  const bool image = images && index >= 0 && index < images->Count();
  const TRect C = FSkinned ? NewClRect : TRect{2, 2, width() - 2, height() - 2};
  // These 5 pixels come out of the 10 that CalcHintSizeEx adds to a skinned width.
  const int left = FSkinned ? C.Left + 5 : C.Left;
  int A = 0, X1 = 0;
  if (!title.isEmpty()) {
    const QSize size = TitleSize(canvas, title);
    const TCanvasFont plain = canvas.Font;
    canvas.Font.Style = fsBold;
    QRect r(left, C.Top, size.width(), size.height());
    DrawHintText(canvas, title, r);
    canvas.Font = plain;
    A = size.height() + 5;
  }
  if (image) {
    const int top = A != 0 ? (FSkinned ? C.Top + A : A) : C.Top + RectHeight(C) / 2 - images->Height() / 2;
    images->Draw(canvas, left, top, index, true);
    X1 = left + images->Width() + 5;
  }
  if (FSkinned) {
    const QSize text = MeasureText(canvas, FCaption);
    const int x = X1 != 0 ? X1 : C.Left + 5;
    const int y = A != 0 ? C.Top + A : C.Top + RectHeight(C) / 2 - text.height() / 2;
    QRect r(x, y, text.width(), text.height());
    DrawHintText(canvas, FCaption, r);
  } else {
    QRect r = RectLTRB(C.Left + X1, C.Top + A, C.Right, C.Bottom);
    DrawHintText(canvas, FCaption, r);
  }
}

TbsSkinHint::TbsSkinHint(QObject* AOwner) : QObject(AOwner), HW(std::make_unique<TbsSkinHintWindow>()) {
  HintTimer = std::make_unique<TTimer>();
  HintTimer->SetEnabled(false);
  HintTimer->OnTimer = [this] { TimerTick(); };
  Hints().push_back(this);
  if (!ApplicationHints()) ApplicationHints() = std::make_unique<TbsApplicationHints>();
}

TbsSkinHint::~TbsSkinHint() {
  auto& hints = Hints();
  hints.erase(std::remove(hints.begin(), hints.end(), this), hints.end());
  // The entry is erased first, so an empty list means this was the last component; the filter and
  // its window then go too.
  if (hints.empty()) ApplicationHints().reset();
}

TbsSkinData* TbsSkinHint::SkinData() const { return FSD; }
void TbsSkinHint::SetSkinData(TbsSkinData* Value) { FSD = Value; }

TbsSkinHintWindow* TbsSkinHint::ApplicationHintWindow() {
  return ApplicationHints() ? &ApplicationHints()->Window : nullptr;
}

TbsSkinHint* TbsSkinHint::FindActiveSkinHint() {
  for (TbsSkinHint* hint : Hints())
    if (hint->FActive) return hint;
  return nullptr;
}

// After a call with true, no other component is active. False clears this one and hands on to
// none, so hints may stop altogether.
void TbsSkinHint::SetActive(bool Value) {
  FActive = Value;
  if (!Value) return;
  for (TbsSkinHint* hint : Hints())
    if (hint != this) hint->FActive = false;
}

void TbsSkinHint::AppShowHint(QString& HintStr, bool& CanShow, QWidget* Control) {
  FHintTitle.clear();
  FHintImageIndex = 0;
  FHintImageList = nullptr;
  if (auto* skinned = qobject_cast<TbsSkinnedWidget*>(Control)) {
    FHintTitle = skinned->HintTitle;
    FHintImageIndex = skinned->HintImageIndex;
    FHintImageList = skinned->HintImageList;
  }
  // The handler may free this component, so no member is touched after it.
  if (OnShowHint) OnShowHint(HintStr, CanShow, Control);
}

void TbsSkinHint::ActivateHint(QPoint P, const QString& AHint) {
  // A title left over would make HW->ActivateHint turn to the extended form when this component is
  // the active one.
  FHintTitle.clear();
  FHintImageList = nullptr;
  FHintImageIndex = 0;
  HW->ActivateHint({P.x(), P.y(), P.x(), P.y()}, AHint);
}

// The window paints the title and image the component holds, so they are held first.
void TbsSkinHint::ActivateHintEx(QPoint P, const QString& AHintTitle, const QString& AHint, int AImageIndex,
                                 rz::TCustomImageList* AImageList) {
  FHintTitle = AHintTitle;
  FHintImageIndex = AImageIndex;
  FHintImageList = AImageList;
  HW->ActivateHintEx({P.x(), P.y(), P.x(), P.y()}, AHintTitle, AHint, AImageIndex, AImageList);
}

// One timer serves both the delay and the hiding, so a new request replaces whatever was pending,
// even the hiding of a hint that still shows.
void TbsSkinHint::StartTimer(TPending What, int Interval) {
  HintTimer->SetEnabled(false);
  FPending = What;
  HintTimer->SetInterval(Interval);
  HintTimer->SetEnabled(true);
}

void TbsSkinHint::ActivateHint2(const QString& AHint) {
  HintText = AHint;
  FHintTitle.clear();
  FHintImageList = nullptr;
  FHintImageIndex = 0;
  StartTimer(TPending::Hint, HintPause);
}

void TbsSkinHint::ActivateHintEx2(const QString& AHintTitle, const QString& AHint, int AImageIndex,
                                  rz::TCustomImageList* AImageList) {
  FHintTitle = AHintTitle;
  FHintImageIndex = AImageIndex;
  FHintImageList = AImageList;
  HintText = AHint;
  StartTimer(TPending::HintEx, HintPause);
}

void TbsSkinHint::ActivateHint3(const TRect& AFromRect, const QString& AHint, bool ATop) {
  FromRect = AFromRect;
  Top = ATop;
  HintText = AHint;
  FHintTitle.clear();
  FHintImageList = nullptr;
  FHintImageIndex = 0;
  StartTimer(TPending::FromRect, HintPause);
}

void TbsSkinHint::ShowAtCursor(bool Extended) {
  // The cursor is read when the delay is over, so the hint appears where the mouse is then, not
  // where it was at the request.
  QPoint p = QCursor::pos();
  p.ry() += GetCursorHeightMargin();
  const TRect r{p.x(), p.y(), p.x(), p.y()};
  if (Extended)
    HW->ActivateHintEx(r, FHintTitle, HintText, FHintImageIndex, FHintImageList);
  else
    HW->ActivateHint(r, HintText);
}

// A tick that shows a hint moves on to Hide: with the initial pauses it appears after 500 ms and
// goes 2500 ms later. The Hide tick returns early, which ends the chain.
void TbsSkinHint::TimerTick() {
  switch (FPending) {
    case TPending::Hint: ShowAtCursor(false); break;
    case TPending::HintEx: ShowAtCursor(true); break;
    case TPending::FromRect: HW->ActivateHintFromRect(FromRect, HintText, Top); break;
    case TPending::Hide:
    case TPending::None: HideHint(); return;
  }
  StartTimer(TPending::Hide, HintHidePause);
}

void TbsSkinHint::HideHint() {
  // The timer stops before the visibility test, so a hint still waiting to appear is cancelled as
  // well; its title and image are then kept.
  HintTimer->SetEnabled(false);
  FPending = TPending::None;
  if (!HW->isVisible()) return;
  HW->HideHint();
  FHintTitle.clear();
  FHintImageList = nullptr;
  FHintImageIndex = 0;
}

bool TbsSkinHint::IsVisible() const { return HW->isVisible(); }

}  // namespace tavrino::skin
