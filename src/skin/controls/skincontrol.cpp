/*
 * Finds a control's skin record, fits the control's size to it and paints the face through an
 * off-screen image. FIndex is the shared switch: -1 leads to the plain look, another value to the
 * skinned one, and LoadSkinRecord settles it before a paint, a skin change or a fitted resize uses
 * it. Skin notices arrive through the form's event filter or the control's own event handler.
 * AdjustToSkinSize works out the New points, so it has to run before drawing or mapping with them.
 */
#include "skin/controls/skincontrol.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include "skin/controls/skintoolbar.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {

QEvent::Type TbsParentBackgroundEvent::EventType() {
  static const int type = QEvent::registerEventType();
  return static_cast<QEvent::Type>(type);
}

TbsSkinnedWidget::TbsSkinnedWidget(QWidget* AParent) : QWidget(AParent) { WatchForm(); }

TbsSkinData* TbsSkinnedWidget::SkinData() const { return FSD; }

TbsSkinnedWidget::~TbsSkinnedWidget() {
  disconnect(FSDDestroyed);  // a skin data among the control's own children goes after this part of it
  if (FForm) FForm->removeEventFilter(this);
}

// The same pointer given again keeps its connection but still reloads the record. FSD has to be
// set before the branch, because ChangeSkinData and SkinDataLost both look the record up through
// it.
void TbsSkinnedWidget::SetSkinData(TbsSkinData* Value) {
  if (Value != FSD) {
    disconnect(FSDDestroyed);
    // A QPointer is already cleared when destroyed is emitted, so SkinDataLost finds FSD null and
    // LoadSkinRecord yields -1.
    if (Value) FSDDestroyed = connect(Value, &QObject::destroyed, this, [this] { SkinDataLost(); });
  }
  FSD = Value;
  if (FSD && !FSD->Empty)
    ChangeSkinData();
  else
    SkinDataLost();
}

void TbsSkinnedWidget::SkinDataLost() {
  LoadSkinRecord();
  Repaint();
}

void TbsSkinnedWidget::SetHint(const QString& Value) {
  FHint = Value;
  UpdateToolTip();
}

void TbsSkinnedWidget::SetShowHint(bool Value) {
  FShowHint = Value;
  UpdateToolTip();
}

void TbsSkinnedWidget::UpdateToolTip() { setToolTip(FShowHint ? FHint : QString()); }

TbsDataSkinControl* TbsSkinnedWidget::SkinRecord() const {
  // FIndex can outlive the list it was found in, so it is checked against the present size; -1 and
  // an index past the end both give null.
  if (!FSD || FIndex < 0 || FIndex >= static_cast<int>(FSD->CtrlList.size())) return nullptr;
  return FSD->CtrlList[FIndex].get();
}

void TbsSkinnedWidget::LoadSkinRecord() {
  FIndex = !FSD || FSD->Empty ? -1 : FSD->GetControlIndex(FSkinDataName);
}

void TbsSkinnedWidget::ChangeSkinData() {
  LoadSkinRecord();
  Repaint();
}

void TbsSkinnedWidget::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  PlaceWidget(ALeft, ATop, AWidth, AHeight);
}

void TbsSkinnedWidget::PlaceWidget(int ALeft, int ATop, int AWidth, int AHeight) {
  // Qt can call resizeEvent and moveEvent from inside setGeometry; the flag keeps them from
  // entering FollowGeometry, which would call SetBounds again. The earlier value is restored
  // rather than false, so a nested call does not end the guard of the outer one.
  const bool placing = FPlacing;
  FPlacing = true;
  setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  FPlacing = placing;
}

void TbsSkinnedWidget::FollowGeometry(QSize OldSize) {
  // The widget already has its new size here. After growing from 100 to 120, size() and the
  // request both say 120, which would pass for no change; CurrentSize answers 100 instead. An
  // invalid old size counts as 0 x 0.
  FPreviousSize = OldSize.isValid() ? OldSize : QSize(0, 0);
  SetBounds(x(), y(), width(), height());
  FPreviousSize.reset();
}

void TbsSkinnedWidget::Paint(QPainter& Canvas) {
  if (width() <= 0 || height() <= 0) return;
  LoadSkinRecord();
  QImage B(width(), height(), QImage::Format_RGB32);
  B.fill(Qt::white);
  if (FIndex == -1)
    DrawDefaultImage(B);
  else
    DrawSkinImage(B);
  Canvas.drawImage(0, 0, B);
}

void TbsSkinnedWidget::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TbsSkinnedWidget::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TbsSkinnedWidget::TrackCursor(bool Inside) {
  if (Inside == FCursorInside) return;
  FCursorInside = Inside;
  if (Inside)
    MouseEnter();
  else
    MouseLeave();
}

void TbsSkinnedWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void TbsSkinnedWidget::enterEvent(QEnterEvent*) { TrackCursor(true); }
void TbsSkinnedWidget::leaveEvent(QEvent*) { TrackCursor(false); }

void TbsSkinnedWidget::resizeEvent(QResizeEvent* event) {
  if (!FPlacing) FollowGeometry(event->oldSize());
}

void TbsSkinnedWidget::moveEvent(QMoveEvent*) {
  if (!FPlacing) FollowGeometry(size());
}

// The skin data tells the forms; each control on a form follows the notices of its own skin data.
void TbsSkinnedWidget::SkinDataNotice(QEvent* event) {
  const auto* notice = static_cast<TbsSkinDataEvent*>(event);
  if (!FSD || notice->SkinData != FSD) return;
  switch (notice->Msg) {
    // BeforeChangeSkinData sets FIndex to -1, so SkinRecord gives nothing until WM_SKINCHANGED has
    // the record looked up again.
    case WM_BEGINSKINCHANGE: BeforeChangeSkinData(); break;
    case WM_SKINCHANGED: ChangeSkinData(); break;
    case WM_ENDSKINCHANGE: AfterChangeSkinData(); break;
    default: break;
  }
}

void TbsSkinnedWidget::WatchForm() {
  QWidget* form = window();
  if (form == FForm) return;
  if (FForm) FForm->removeEventFilter(this);
  // A control that is its own window gets the notices in event() directly; filtering itself as
  // well would handle each one twice.
  FForm = form != this ? form : nullptr;
  if (FForm) FForm->installEventFilter(this);
}

bool TbsSkinnedWidget::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == TbsSkinDataEvent::EventType()) {
    SkinDataNotice(event);
    return true;
  }
  if (type == TbsParentBackgroundEvent::EventType()) {
    ParentBackgroundChanged();
    return true;
  }
  if (type == QEvent::ParentChange || type == QEvent::Show) WatchForm();
  return QWidget::event(event);
}

bool TbsSkinnedWidget::eventFilter(QObject* watched, QEvent* event) {
  // The base result, false, is returned even after handling, so the form and the other controls
  // filtering it still get the notice.
  if (watched == FForm && event->type() == TbsSkinDataEvent::EventType()) SkinDataNotice(event);
  return QWidget::eventFilter(watched, event);
}

TbsSkinControl::TbsSkinControl(QWidget* AParent) : TbsSkinnedWidget(AParent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TbsSkinControl::paintEvent(QPaintEvent* event) {
  FromWMPaint = true;
  TbsSkinnedWidget::paintEvent(event);
  FromWMPaint = false;
}

TbsGraphicSkinControl::TbsGraphicSkinControl(QWidget* AParent) : TbsSkinnedWidget(AParent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TbsSkinFace::TbsSkinFace(TbsSkinnedWidget* AOwner) : FOwner(AOwner) {
  FDefaultFont.Name = QStringLiteral("Arial");
  FDefaultFont.Style = 0;
  FDefaultFont.Height = 14;
}

void TbsSkinFace::SetDefaultWidth(int Value) {
  FDefaultWidth = Value;
  if (FOwner->FIndex == -1 && Value > 0) FOwner->SetWidth(Value);
}

void TbsSkinFace::SetDefaultHeight(int Value) {
  FDefaultHeight = Value;
  if (FOwner->FIndex == -1 && Value > 0) FOwner->SetHeight(Value);
}

void TbsSkinFace::SetDefaultFont(const TCanvasFont& Value) {
  FDefaultFont = Value;
  DefaultFontChanged();
  if (FOwner->FIndex == -1) FOwner->Repaint();
}

// The order matters: a record with four corners also has a nonzero RTPt and would pass for mode 2
// if that were tested first. RBPt (30, 20) gives 1; RBPt (0, 0) with RTPt (30, 0) gives 2; with
// only LBPt set the answer is 3.
int TbsSkinFace::CalcResizeMode() const {
  if (IsNullRect(SkinRect)) return -1;
  if (RBPt.X != 0 && RBPt.Y != 0) return 1;
  if (RTPt.X != 0 || RTPt.Y != 0) return 2;
  if (LBPt.X != 0 || LBPt.Y != 0) return 3;
  return 0;
}

// With no record at all it returns early and leaves the geometry and picture from before, so
// callers go by FIndex or the returned pointer, not by Picture.
const TbsDataSkinCustomControl* TbsSkinFace::LoadFace() {
  const TbsDataSkinControl* record = FOwner->SkinRecord();
  if (!record) return nullptr;
  const auto* custom = dynamic_cast<const TbsDataSkinCustomControl*>(record);
  auto noFace = [this] {
    FOwner->FIndex = -1;
    ResizeMode = 0;
    Picture = QImage();
    return nullptr;
  };
  if (!custom) return noFace();
  LTPt = custom->LTPoint;
  RTPt = custom->RTPoint;
  LBPt = custom->LBPoint;
  RBPt = custom->RBPoint;
  SkinRect = custom->SkinRect;
  StretchEffect = custom->StretchEffect;
  StretchType = custom->StretchType;
  LeftStretch = custom->LeftStretch;
  TopStretch = custom->TopStretch;
  RightStretch = custom->RightStretch;
  BottomStretch = custom->BottomStretch;
  ClRect = custom->ClRect;
  const auto& pictures = FOwner->SkinData()->FActivePictures;
  const int index = custom->PictureIndex;
  // QImage shares its pixels on assignment, so taking the picture again at each load copies no
  // pixel data.
  Picture = index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : QImage();
  if (Picture.isNull()) return noFace();
  ResizeMode = CalcResizeMode();
  return custom;
}

// Right and bottom points move by the difference between the wanted size and the skin rectangle;
// the others stay. With SkinRect 100 wide, RTPt.X 90 and W 150, dx is 50 and NewRTPoint.X becomes
// 140 in modes 1 and 2. Mode -1 changes nothing, and the New values keep what they had.
void TbsSkinFace::AdjustToSkinSize(int& W, int& H) {
  if (FOwner->FIndex == -1) return;
  const int SW = RectWidth(SkinRect), SH = RectHeight(SkinRect), dx = W - SW, dy = H - SH;
  switch (ResizeMode) {
    case 0:
      W = SW;
      H = SH;
      NewClRect = ClRect;
      break;
    case 1:
      NewLTPoint = LTPt;
      NewRTPoint = {RTPt.X + dx, RTPt.Y};
      NewLBPoint = {LBPt.X, LBPt.Y + dy};
      NewRBPoint = {RBPt.X + dx, RBPt.Y + dy};
      NewClRect = {ClRect.Left, ClRect.Top, ClRect.Right + dx, ClRect.Bottom + dy};
      break;
    case 2:
      H = SH;
      NewLTPoint = LTPt;
      NewRTPoint = {RTPt.X + dx, RTPt.Y};
      NewClRect = {ClRect.Left, ClRect.Top, ClRect.Right + dx, ClRect.Bottom};
      break;
    case 3:
      W = SW;
      NewLTPoint = LTPt;
      NewLBPoint = {LBPt.X, LBPt.Y + dy};
      NewClRect = {ClRect.Left, ClRect.Top, ClRect.Right, ClRect.Bottom + dy};
      break;
    default: break;
  }
}

void TbsSkinFace::DrawSkinRect(QImage& B, const QImage& Source, const TRect& R, bool SkipFourCorners) const {
  const int W = FOwner->width(), H = FOwner->height();
  const int SW = RectWidth(SkinRect), SH = RectHeight(SkinRect);
  switch (ResizeMode) {
    case 0:
      // Mode 0 replaces B with a picture of R's size, whatever size B had.
      B = Source.copy(R.ToQRect()).convertToFormat(QImage::Format_RGB32);
      break;
    case 1:
      if (!SkipFourCorners)
        BuildSkinImage(Parts(), NewParts(), B, Source, R, W, H, true, LeftStretch, TopStretch, RightStretch,
                       BottomStretch, StretchEffect, StretchType);
      break;
    case 2: BuildHorzSkinImage(LTPt.X, SW - RTPt.X, B, Source, R, W, H, StretchEffect); break;
    case 3: BuildVertSkinImage(LTPt.Y, SH - LBPt.Y, B, Source, R, W, H, StretchEffect); break;
    default: break;
  }
}

void TbsSkinFace::FillButtonFace(QImage& B) { B.fill(ToQColor(clBtnFace)); }

// The record is loaded first since it decides whether a size change is fitted; a move alone skips
// the fit, the region and the repaint.
void TbsSkinFace::FaceSetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TbsSkinnedWidget& c = *FOwner;
  c.LoadSkinRecord();
  const QSize current = c.CurrentSize();
  const bool resize = c.FIndex != -1 && (AWidth != current.width() || AHeight != current.height());
  if (resize) {
    AdjustToSkinSize(AWidth, AHeight);
    if (ResizeMode == 0) NewClRect = ClRect;
  }
  // On such a tool bar the caller's ATop gives way to a centred one, worked out after the fit
  // because AHeight may have changed: R.Top 4, height 30 and AHeight 20 give 4 + 15 - 10 = 9.
  if (auto* bar = qobject_cast<TbsSkinToolBar*>(c.parentWidget()); bar && bar->AdjustControls()) {
    const TRect R = bar->GetSkinClientRect();
    ATop = R.Top + RectHeight(R) / 2 - AHeight / 2;
  }
  c.PlaceWidget(ALeft, ATop, AWidth, AHeight);
  // UpdateSkinRegion reads width() and height(), so it has to follow the placement.
  if (resize) {
    UpdateSkinRegion();
    c.Repaint();
  }
}

void TbsSkinFace::FaceChangeSkinData() {
  TbsSkinnedWidget& c = *FOwner;
  c.LoadSkinRecord();
  int W = c.width(), H = c.height();
  bool changed = false;
  if (c.FIndex == -1) {
    if (FDefaultWidth > 0) c.SetWidth(FDefaultWidth);
    if (FDefaultHeight > 0) c.SetHeight(FDefaultHeight);
  } else {
    AdjustToSkinSize(W, H);
    changed = W != c.width() || H != c.height();
    // SetBounds sees a new size, updates the region and repaints on its way, so the closing step
    // runs only when this call was not made.
    if (changed) c.SetBounds(c.x(), c.y(), W, H);
  }
  if (!changed) {
    UpdateSkinRegion();
    c.Repaint();
  }
}

TbsSkinCustomControl::TbsSkinCustomControl(QWidget* AParent) : TbsSkinControl(AParent), TbsSkinFace(this) {}

void TbsSkinCustomControl::LoadSkinRecord() {
  TbsSkinControl::LoadSkinRecord();
  const TbsDataSkinCustomControl* record = LoadFace();
  // LoadFace may have turned FIndex to -1. MaskPicture then keeps its old value, which
  // UpdateSkinRegion does not use because it tests FIndex first.
  if (FIndex == -1) return;
  const auto& pictures = SkinData()->FActivePictures;
  const int index = record ? record->MaskPictureIndex : -1;
  MaskPicture = index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[index] : QImage();
}

void TbsSkinCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FaceSetBounds(ALeft, ATop, AWidth, AHeight);
  if (FIndex != -1 && StretchEffect) BroadcastParentBackground();
}

void TbsSkinCustomControl::UpdateSkinRegion() {
  if (!parentWidget()) return;
  // Without a mask, a record or a skin rectangle to shape by, no region stays from an earlier skin.
  std::optional<QRegion> region;
  if (FIndex != -1 && !MaskPicture.isNull() && ResizeMode == 0) {
    region = CreateRegionFromMask(MaskPicture);
  } else if (FIndex != -1 && !MaskPicture.isNull() && ResizeMode != -1) {
    TbsSkinParts parts = Parts(), newParts = NewParts();
    if (ResizeMode == 2) {
      // A horizontal face is placed by its top points alone, so the bottom ones are laid on them
      // to give CreateSkinRegion four corners. With SkinRect 100 wide, RTPt.X 90 and width 150,
      // right.X is 140.
      const TPoint right{RTPt.X + width() - RectWidth(SkinRect), RTPt.Y};
      parts.LBPoint = LTPt;
      parts.RBPoint = RTPt;
      newParts.LTPoint = newParts.LBPoint = LTPt;
      newParts.RTPoint = newParts.RBPoint = right;
    } else if (ResizeMode == 3) {
      const TPoint bottom{LBPt.X, LBPt.Y + height() - RectHeight(SkinRect)};
      parts.RTPoint = LTPt;
      parts.RBPoint = LBPt;
      newParts.LTPoint = newParts.RTPoint = LTPt;
      newParts.LBPoint = newParts.RBPoint = bottom;
    }
    region = CreateSkinRegion(parts, newParts, MaskPicture, width(), height());
  }
  if (region) {
    setMask(*region);
    FRgn = region;
  } else if (FRgn) {
    clearMask();
    FRgn.reset();
  }
}

void TbsSkinCustomControl::SkinDataLost() {
  TbsSkinControl::SkinDataLost();
  UpdateSkinRegion();
}

void TbsSkinCustomControl::MapSkinRect(const TRect& R, TRect& Result) const {
  Result = R;
  const int SW = RectWidth(SkinRect), SH = RectHeight(SkinRect);
  const int dx = width() - SW, dy = height() - SH;
  auto move = [&Result](int mx, int my) {
    Result.Left += mx;
    Result.Right += mx;
    Result.Top += my;
    Result.Bottom += my;
  };
  switch (ResizeMode) {
    case 1: {
      const TRect LT{0, 0, LTPt.X, LTPt.Y}, RT{RTPt.X, 0, SW, RTPt.Y}, LB{0, LBPt.Y, LBPt.X, SH},
          RB{RBPt.X, RBPt.Y, SW, SH};
      // A rectangle wholly inside one corner is settled first and at most moves. The later tests
      // are for one that spans two corners, which makes it grow.
      if (RectInsideRect(R, LT)) return;
      if (RectInsideRect(R, RT)) return move(dx, 0);
      if (RectInsideRect(R, LB)) return move(0, dy);
      if (RectInsideRect(R, RB)) return move(dx, dy);
      const TPoint tl{R.Left, R.Top}, br{R.Right, R.Bottom};
      if (PointInsideRect(LT, tl) && PointInsideRect(RB, br)) {
        Result.Right += dx;
        Result.Bottom += dy;
      } else if (PointInsideRect(LT, tl) && PointInsideRect(RT, br)) {
        Result.Right += dx;
      } else if (PointInsideRect(LB, tl) && PointInsideRect(RB, br)) {
        Result.Right += dx;
        move(0, dy);
      } else if (PointInsideRect(LT, tl) && PointInsideRect(LB, br)) {
        Result.Bottom += dy;
      } else if (PointInsideRect(RT, tl) && PointInsideRect(RB, br)) {
        move(dx, 0);
        Result.Bottom += dy;
      }
      break;
    }
    case 2:
      if (R.Left <= LTPt.X && R.Right >= RTPt.X)
        Result.Right += dx;
      else if (R.Left >= RTPt.X && R.Right > RTPt.X)
        move(dx, 0);
      break;
    case 3:
      if (R.Top <= LTPt.Y && R.Bottom >= LBPt.Y)
        Result.Bottom += dy;
      else if (R.Top >= LBPt.Y && R.Bottom > LBPt.Y)
        move(0, dy);
      break;
    default: break;
  }
}

void TbsSkinCustomControl::BroadcastParentBackground() {
  for (QObject* child : children())
    if (child->isWidgetType()) {
      // sendEvent delivers before it returns, so the event can live on the stack. The loop walks
      // the live child list, so a handler must not add or remove children of this control.
      TbsParentBackgroundEvent event;
      QCoreApplication::sendEvent(child, &event);
    }
}

void TbsSkinCustomControl::Paint(QPainter& Canvas) {
  if (width() <= 0 || height() <= 0) return;
  LoadSkinRecord();
  // A skin emptied under the control shows at its next paint: the window loses the old skin's shape then.
  if (FRgn && (FIndex == -1 || MaskPicture.isNull())) UpdateSkinRegion();
  int W = width(), H = height();
  // W and H are not read again; the call is made for the New points and NewClRect, which the
  // drawing below needs.
  AdjustToSkinSize(W, H);
  if (FIndex == -1 || !FForceBackground || ResizeMode != 1) {
    TbsSkinControl::Paint(Canvas);
    return;
  }
  QImage left, top, right, bottom;
  BuildBorderStrips(Parts(), NewParts(), left, top, right, bottom, Picture, SkinRect, width(), height(), LeftStretch,
                    TopStretch, RightStretch, BottomStretch);
  // With FForceBackground on and mode 1, this class's own DrawSkinImage leaves the strip
  // unchanged; an override can draw on it here.
  DrawSkinImage(top);
  if (FDrawbackground) {
    // ClRect is relative to SkinRect: SkinRect.Left 20 and ClRect.Left 5 start the tile at 25 in
    // Picture.
    const QImage tile = Picture.copy(QRect(SkinRect.Left + ClRect.Left, SkinRect.Top + ClRect.Top,
                                           RectWidth(ClRect), RectHeight(ClRect)));
    const TRect& C = NewClRect;
    const int cw = RectWidth(C), ch = RectHeight(C), tw = tile.width(), th = tile.height();
    Canvas.save();
    // The tile loops run one past the whole tiles: cw 100 and tw 30 give four tiles over 120
    // pixels, and the clip cuts the last 20.
    Canvas.setClipRect(C.ToQRect());
    if (tw > 0 && th > 0) {
      if (StretchEffect && !IsNullRect(C)) {
        if (StretchType == bsstFull) {
          Canvas.drawImage(C.ToQRect(), tile);
        } else if (StretchType == bsstHorz) {
          const QImage strip = tile.scaled(tw, ch);
          for (int i = 0; i <= cw / tw; ++i) Canvas.drawImage(C.Left + i * tw, C.Top, strip);
        } else {
          const QImage strip = tile.scaled(cw, th);
          for (int j = 0; j <= ch / th; ++j) Canvas.drawImage(C.Left, C.Top + j * th, strip);
        }
      } else if (!StretchEffect) {
        for (int i = 0; i <= cw / tw; ++i)
          for (int j = 0; j <= ch / th; ++j) Canvas.drawImage(C.Left + i * tw, C.Top + j * th, tile);
      }
    } else {
      Canvas.fillRect(C.ToQRect(), ToQColor(clBtnFace));  // an empty client part: the plain face
    }
    Canvas.restore();
  }
  Canvas.drawImage(0, 0, top);
  Canvas.drawImage(0, top.height(), left);
  Canvas.drawImage(width() - right.width(), top.height(), right);
  Canvas.drawImage(0, height() - bottom.height(), bottom);
}

TbsGraphicSkinCustomControl::TbsGraphicSkinCustomControl(QWidget* AParent)
    : TbsGraphicSkinControl(AParent), TbsSkinFace(this) {}

}  // namespace tavrino::skin
