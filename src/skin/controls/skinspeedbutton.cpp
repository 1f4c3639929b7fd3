/*
 * Runs a skinned button that works as a momentary button (FGroupIndex 0), a member of an exclusive
 * group (above 0) or a check button (-1). The mouse handlers change FMouseIn and FDown, and these
 * two drive nearly all the rest: which face is painted, when a click is sent, and which of the
 * repeat, morph and animation timers run. Paint reloads the skin record first, since the
 * rectangles it then picks from may be replaced by the current animation frame; with FIndex at -1
 * it falls back to a plain drawn look. The faces and the see-through look share DrawContent for
 * the image and text. Click and mouse handlers may free the button, so code that runs after them
 * has to check that it still exists.
 */
#include "skin/controls/skinspeedbutton.h"

#include <QAction>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QShortcutEvent>

#include "controls/base/actions.h"
#include "controls/base/imagelist.h"
#include "controls/base/mousepress.h"
#include "platform/base/timer.h"
#include "skin/controls/facepaint.h"
#include "skin/controls/skinimagesmenu.h"
#include "skin/controls/skintoolbar.h"
#include "skin/data/skindata.h"
#include "skin/effects/effectbmp.h"

namespace tavrino::skin {

TbsSkinSpeedButton::TbsSkinSpeedButton(QWidget* AParent)
    : TbsGraphicSkinCustomControl(AParent), FPressWatch(new rz::TPressWatch(this, [this] {
        // AbandonPress resets the state without a repaint of its own, so the watch's callback adds
        // one.
        AbandonPress();
        Repaint();
      })) {
  SetSkinDataName(QStringLiteral("toolbutton"));
  PlaceWidget(x(), y(), 25, 25);
  RepeatTimer = std::make_unique<TTimer>();
  RepeatTimer->SetEnabled(false);
  RepeatTimer->OnTimer = [this] { RepeatTick(); };
  MorphTimer = std::make_unique<TTimer>();
  MorphTimer->SetEnabled(false);
  // MorphTick moves the blend by 0.2, so a full fade takes about five of these intervals.
  MorphTimer->SetInterval(20);
  MorphTimer->OnTimer = [this] { MorphTick(); };
  AnimateTimer = std::make_unique<TTimer>();
  AnimateTimer->SetEnabled(false);
  AnimateTimer->OnTimer = [this] { AnimateTick(); };
}

TbsSkinSpeedButton::~TbsSkinSpeedButton() = default;

void TbsSkinSpeedButton::SetCaption(const QString& Value) {
  FCaption = Value;
  UpdateMnemonic();
  Repaint();
}

// The old shortcut is released first, or its key would go on being grabbed for a caption that is
// gone. A caption such as "&Open" yields Alt+O; one without a mnemonic leaves the id at 0, which
// here means none.
void TbsSkinSpeedButton::UpdateMnemonic() {
  if (FMnemonic != 0) releaseShortcut(FMnemonic);
  const QKeySequence key = QKeySequence::mnemonic(FCaption);
  FMnemonic = key.isEmpty() ? 0 : grabShortcut(key);
}

void TbsSkinSpeedButton::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  // Both widths must be known before the button resizes. With 80 and 25 set, hiding the caption
  // narrows the button to 25; if either is 0 the width stays and just the content changes.
  if (WidthWithCaption > 0 && WidthWithoutCaption > 0)
    SetWidth(FShowCaption ? WidthWithCaption : WidthWithoutCaption);
  else
    Repaint();
}

// Checked mode borrows group index -1: being non-zero, it keeps the button looking pressed without
// the cursor, and not being above 0, it keeps SetDown from releasing siblings. Leaving the mode
// resets the index only if it is still -1, so a group number set meanwhile survives.
void TbsSkinSpeedButton::SetCheckedMode(bool Value) {
  if (FCheckedMode == Value) return;
  FCheckedMode = Value;
  if (FCheckedMode)
    FGroupIndex = -1;
  else if (FGroupIndex == -1)
    FGroupIndex = 0;
}

rz::TCustomImageList* TbsSkinSpeedButton::ImageList() const { return FButtonImages; }

// DrawContent reaches this list only when the button has no glyph, no images-menu item supplies
// the image and the parent is not a tool bar.
void TbsSkinSpeedButton::SetImageList(rz::TCustomImageList* Value) {
  FButtonImages = Value;
  Repaint();
}

void TbsSkinSpeedButton::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Repaint();
}

// Transparency has no field of its own. It is the inverse of Qt's opaque-paint attribute, which
// tells Qt that the widget covers its whole area and nothing behind it needs drawing.
bool TbsSkinSpeedButton::Transparent() const { return !testAttribute(Qt::WA_OpaquePaintEvent); }

void TbsSkinSpeedButton::SetTransparent(bool Value) {
  setAttribute(Qt::WA_OpaquePaintEvent, !Value);
  if (!FStopDraw) Repaint();
}

// For callers that repaint later themselves: the flag suppresses the repaint in SetTransparent,
// and the rollback object restores its previous value on leaving the scope.
void TbsSkinSpeedButton::SetTransparentQuietly(bool Value) {
  const QScopedValueRollback<bool> quiet(FStopDraw, true);
  SetTransparent(Value);
}

void TbsSkinSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  SetTransparent(Value);
  Repaint();
}

void TbsSkinSpeedButton::SetGlyph(const QImage& Value) {
  FGlyph = Value;
  Repaint();
}

// Limited to 1 to 4 because GlyphStateIndex tells at most four pictures apart.
void TbsSkinSpeedButton::SetNumGlyphs(int Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  Repaint();
}

void TbsSkinSpeedButton::SetMargin(int Value) {
  if (Value == FMargin || Value < -1) return;
  FMargin = Value;
  Repaint();
}

void TbsSkinSpeedButton::SetSpacing(int Value) {
  if (Value == FSpacing) return;
  FSpacing = Value;
  Repaint();
}

void TbsSkinSpeedButton::SetLayout(TbsButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Repaint();
}

bool TbsSkinSpeedButton::EffectsEnabled() const {
  const TbsSkinData* data = SkinData();
  return data && !data->Empty && data->EnableSkinEffects;
}

bool TbsSkinSpeedButton::MorphEnabled() const { return Morphing && EffectsEnabled(); }

// A momentary button looks pressed only while the cursor is over it, so dragging off shows it
// raised although FDown stays set. Grouped and checked buttons show FDown wherever the cursor is.
bool TbsSkinSpeedButton::Pressed() const { return FDown && ((FMouseIn && FGroupIndex == 0) || FGroupIndex != 0); }

bool TbsSkinSpeedButton::AnimationApplies() const {
  return FIndex != -1 && EffectsEnabled() && !IsNullRect(AnimateSkinRect) && !FFlat;
}

// Returns a picture number counted from 1, and the order of the tests decides. With three pictures
// a hovered, held button gets 3, but hovering alone gets 1, since the hover picture needs a
// fourth. A disabled button gets 2 if there are at least two.
int TbsSkinSpeedButton::GlyphStateIndex() const {
  if (FMouseIn && FDown && FNumGlyphs > 2) return 3;
  if (FMouseIn && FNumGlyphs > 3) return 4;
  if (!isEnabled() && FNumGlyphs > 1) return 2;
  return 1;
}

void TbsSkinSpeedButton::SetDown(bool Value) {
  FDown = Value;
  if (MorphEnabled()) {
    // The blend starts from the full active face. When the button goes up with the cursor
    // elsewhere, the timer then fades it to the normal face; with the cursor still over it, the
    // first tick finds nothing to do and stops.
    FMorphKf = 1;
    if (FDown)
      StopMorph();
    else
      StartMorph();
  }
  // MouseEnter and MouseLeave leave the transparency alone while a grouped button is down. A flat
  // button that goes up with the cursor elsewhere, as when a sibling is pressed, therefore has to
  // become transparent again here.
  if (!FMouseIn && FFlat && !Transparent() && !FDown) SetTransparentQuietly(true);
  Repaint();
  // Exclusive groups are formed among direct children of one parent with the same positive index.
  // The call on a sibling passes false, so it does not search the group again. With AllowAllUp set
  // the siblings are left as they are.
  if (FGroupIndex > 0 && FDown && !AllowAllUp && parentWidget())
    for (QObject* child : parentWidget()->children())
      if (auto* other = qobject_cast<TbsSkinSpeedButton*>(child);
          other && other != this && other->FGroupIndex == FGroupIndex && other->FDown)
        other->SetDown(false);
}

// OnClick takes precedence: a linked action is triggered only when no handler is set. The button
// may be gone when this returns.
void TbsSkinSpeedButton::ButtonClick() {
  // A copy runs, so that a handler which frees the button does not free itself meanwhile.
  if (const TNotifyEvent handler = OnClick)
    handler(this);
  else if (FAction)
    FAction->trigger();
}

void TbsSkinSpeedButton::SetAction(QAction* Value) {
  rz::LinkAction(this, FAction, Value, [this](QAction* A, bool CheckDefaults) { ActionChange(A, CheckDefaults); });
}

void TbsSkinSpeedButton::ActionChange(QAction* Sender, bool CheckDefaults) {
  // Decided before the action is applied, so that nothing the next call does to the hint can
  // affect the choice.
  const bool takeHint = !CheckDefaults || Hint().isEmpty();
  rz::ApplyActionToControl(this, Sender, CheckDefaults, FCaption, [this](const QString& Text) { SetCaption(Text); });
  // The action's hint becomes the button's, which shows only while ShowHint is on.
  SetHint(takeHint ? Sender->toolTip() : Hint());
  rz::TCustomImageList* images = rz::ActionImages(Sender);
  const int index = rz::ActionImageIndex(Sender);
  // The button's own glyph wins over the action's image, and an index outside the list is ignored.
  // The fields are set directly so that one repaint serves both.
  if (FGlyph.isNull() && images && index >= 0 && index < images->Count()) {
    FButtonImages = images;
    FImageIndex = index;
    Repaint();
  }
}

// Puts the button back to rest without a click. A morph timer that is still running needs no stop:
// its next tick finds the blend at 0 with the cursor out and ends itself.
void TbsSkinSpeedButton::RefreshButton() {
  FMouseIn = false;
  FDown = false;
  if (MorphEnabled()) FMorphKf = 0;
  if (EffectsEnabled()) StopAnimation();
  Repaint();
}

void TbsSkinSpeedButton::Loaded() {
  // A flat button is see-through at rest, but one that starts out down has to show its pressed
  // face and so becomes opaque.
  if (FFlat && Transparent() && FDown) SetTransparentQuietly(false);
}

void TbsSkinSpeedButton::StartMorph() {
  if (!MorphTimer->Enabled()) MorphTimer->SetEnabled(true);
}

void TbsSkinSpeedButton::StopMorph() { MorphTimer->SetEnabled(false); }

void TbsSkinSpeedButton::MorphTick() {
  // If the skin or its effects go away in the middle of a fade, the blend jumps to its end value
  // instead of stopping halfway.
  if (FIndex == -1 || !MorphEnabled()) {
    FMorphKf = FMouseIn ? 1 : 0;
    StopMorph();
    return;
  }
  if (FMouseIn && FMorphKf < 1) {
    FMorphKf += 0.2;
  } else if (!FMouseIn && FMorphKf > 0) {
    FMorphKf -= 0.2;
  } else {
    // The tick after the last step sets exactly 0 or 1. Paint compares the blend with these two
    // values to leave the mixing path, so a rounding remainder must not stay.
    FMorphKf = FMouseIn ? 1 : 0;
    StopMorph();
  }
  Repaint();
}

void TbsSkinSpeedButton::HoverChanged() {
  // The same conditions under which Paint can mix two faces. When they hold, the timer's ticks do
  // the repainting; otherwise the new state is drawn directly.
  if (MorphEnabled() && FIndex != -1 && !Transparent() && !FFlat)
    StartMorph();
  else
    Repaint();
}

void TbsSkinSpeedButton::StartAnimation(bool Forward) {
  StopAnimation();
  AnimateInc = Forward;
  // Frames count from 1. Entering plays them upwards from the first, leaving plays them downwards
  // from the last.
  CurrentFrame = Forward ? 1 : FrameCount;
  AnimateTimer->SetInterval(AnimateInterval);
  AnimateTimer->SetEnabled(true);
}

void TbsSkinSpeedButton::StopAnimation() {
  CurrentFrame = 0;
  AnimateTimer->SetEnabled(false);
}

// The count runs one step past the end before the timer stops. With three frames, forward goes 1,
// 2, 3, 4 and backward 3, 2, 1, 0; LoadSkinRecord ignores 4 and 0, so the sequence ends on the
// ordinary face.
void TbsSkinSpeedButton::AnimateTick() {
  if (AnimateInc) {
    if (CurrentFrame <= FrameCount) {
      ++CurrentFrame;
      Repaint();
    }
    if (CurrentFrame > FrameCount) StopAnimation();
  } else {
    if (CurrentFrame >= 0) {
      --CurrentFrame;
      Repaint();
    }
    if (CurrentFrame <= 0) StopAnimation();
  }
}

// The first tick only ends the delay before repeating; every later one clicks.
void TbsSkinSpeedButton::StartRepeat() {
  // Switching the timer off first makes the initial delay start anew each time the cursor comes
  // back to a held button.
  RepeatTimer->SetEnabled(false);
  FRepeating = false;
  RepeatTimer->SetInterval(500);
  RepeatTimer->SetEnabled(true);
}

void TbsSkinSpeedButton::StopRepeat() {
  RepeatTimer->SetEnabled(false);
  FRepeating = false;
}

void TbsSkinSpeedButton::RepeatTick() {
  if (!FRepeating) {
    FRepeating = true;
    RepeatTimer->SetInterval(RepeatInterval);
    return;
  }
  ButtonClick();
}

// A strip wider than the normal face holds its frames side by side, otherwise they are stacked.
// For a strip from 0 to 100 with four frames, frame 2 spans 25 to 50. The count is raised to at
// least 1 to avoid dividing by zero.
TRect TbsSkinSpeedButton::FrameRect(int Frame) const {
  const TRect& A = AnimateSkinRect;
  const int n = std::max(FrameCount, 1);
  if (RectWidth(A) > RectWidth(SkinRect)) {
    const int fw = RectWidth(A) / n;
    return {A.Left + fw * (Frame - 1), A.Top, A.Left + fw * Frame, A.Bottom};
  }
  const int fh = RectHeight(A) / n;
  return {A.Left, A.Top + fh * (Frame - 1), A.Right, A.Top + fh * Frame};
}

void TbsSkinSpeedButton::LoadSkinRecord() {
  TbsGraphicSkinCustomControl::LoadSkinRecord();
  if (FIndex == -1) {
    ActiveSkinRect = TRect();
    return;
  }
  const auto* record = dynamic_cast<const TbsDataSkinButtonControl*>(SkinRecord());
  if (!record) return;
  FontName = record->FontName;
  FontStyle = record->FontStyle;
  FontHeight = record->FontHeight;
  FontColor = record->FontColor;
  ActiveFontColor = record->ActiveFontColor;
  DownFontColor = record->DownFontColor;
  // A record whose disabled colour equals its normal one gives no visible difference, so gray is
  // used instead.
  DisabledFontColor = record->DisabledFontColor == record->FontColor ? clGray : record->DisabledFontColor;
  // Missing rectangles fall back in a chain, down to active to normal, so the order of these lines
  // matters. The disabled rectangle has no fallback here; Paint tests it for being empty.
  ActiveSkinRect = IsNullRect(record->ActiveSkinRect) ? record->SkinRect : record->ActiveSkinRect;
  DownSkinRect = IsNullRect(record->DownSkinRect) ? ActiveSkinRect : record->DownSkinRect;
  DisabledSkinRect = record->DisabledSkinRect;
  Morphing = record->Morphing && !Transparent();
  MorphKind = record->MorphKind;
  AnimateSkinRect = record->AnimateSkinRect;
  FrameCount = record->FrameCount;
  AnimateInterval = record->AnimateInterval;
  MenuMarkerRect = record->MenuMarkerRect;
  MenuMarkerActiveRect = IsNullRect(record->MenuMarkerActiveRect) ? MenuMarkerRect : record->MenuMarkerActiveRect;
  MenuMarkerDownRect = IsNullRect(record->MenuMarkerDownRect) ? MenuMarkerActiveRect : record->MenuMarkerDownRect;
  MenuMarkerFlatRect = IsNullRect(record->MenuMarkerFlatRect) ? MenuMarkerRect : record->MenuMarkerFlatRect;
  MenuMarkerTransparentColor = record->MenuMarkerTransparentColor;
  // The running frame replaces the face that Paint will pick: the active one while the cursor is
  // in, the normal one after it has left.
  if (EffectsEnabled() && AnimateTimer->Enabled() && CurrentFrame >= 1 && CurrentFrame <= FrameCount) {
    if (AnimateInc)
      ActiveSkinRect = FrameRect(CurrentFrame);
    else
      SkinRect = FrameRect(CurrentFrame);
  }
}

void TbsSkinSpeedButton::AdjustToSkinSize(int& AWidth, int& AHeight) {
  if (UseSkinSize || ResizeMode == 1) return TbsGraphicSkinCustomControl::AdjustToSkinSize(AWidth, AHeight);
  if (FIndex == -1) return;
  // The button keeps its size and the client rectangle takes up the difference. With a 20 by 20
  // face, a client area of 3, 3, 17, 17 and a 50 by 30 button, the result is 3, 3, 47, 27.
  const int dw = AWidth - RectWidth(SkinRect), dh = AHeight - RectHeight(SkinRect);
  NewClRect = {ClRect.Left, ClRect.Top, ClRect.Right + dw, ClRect.Bottom + dh};
}

// Picks one image source in a fixed order: the selected item of the images menu, the parent tool
// bar's lists, the button's own list, then the glyph. A glyph rules out both lists but not the
// menu item.
void TbsSkinSpeedButton::DrawContent(QPainter& P, const TCanvasFont& Font, const TRect& R, bool HotImages) {
  const QString text = FShowCaption ? FCaption : QString();
  P.setFont(Font.ToQFont());
  P.setPen(ToQColor(Font.Color));
  const TbsImagesMenuItem* item = FSkinImagesMenu ? FSkinImagesMenu->SelectedItem() : nullptr;
  if (item && FUseImagesMenuImage) {
    const TbsListImages images(FSkinImagesMenu->Images());
    PaintListImageAndText(P, R, FMargin, FSpacing, FLayout, FUseImagesMenuCaption ? item->Caption() : text,
                          item->ImageIndex(), &images, false, isEnabled(), FDrawColorMarker, FColorMarkerValue);
    return;
  }
  auto* bar = qobject_cast<TbsSkinToolBar*>(parentWidget());
  if (FGlyph.isNull() && bar) {
    const rz::TCustomImageList* list = bar->Images();
    bool enabled = isEnabled();
    if (!isEnabled() && bar->DisabledImages()) {
      list = bar->DisabledImages();
      // The separate list already holds the disabled pictures, so they are drawn as enabled ones.
      enabled = true;
    } else if (HotImages && (FMouseIn || FDown) && bar->HotImages()) {
      list = bar->HotImages();
    }
    const TbsListImages images(list);
    // Without a list on the tool bar no images are passed on; the button's own list is not tried.
    PaintListImageAndText(P, R, FMargin, FSpacing, FLayout, text, FImageIndex, list ? &images : nullptr, false,
                          enabled, FDrawColorMarker, FColorMarkerValue);
    return;
  }
  if (FGlyph.isNull() && FButtonImages && FImageIndex >= 0 && FImageIndex < FButtonImages->Count()) {
    const TbsListImages images(FButtonImages);
    PaintListImageAndText(P, R, FMargin, FSpacing, FLayout, text, FImageIndex, &images, false, isEnabled(),
                          FDrawColorMarker, FColorMarkerValue);
    return;
  }
  PaintGlyphAndText(P, R, FMargin, FSpacing, FLayout, text, FGlyph, FNumGlyphs, GlyphStateIndex(), false,
                    FDrawColorMarker, FColorMarkerValue);
}

void TbsSkinSpeedButton::DrawDefaultImage(QImage& B) {
  const TRect R{0, 0, width(), height()};
  QPainter P(&B);
  // Pressed is tested before hover because a held momentary button has the cursor over it too.
  if (Pressed())
    DrawFramedFace(P, R, HotFrameColor, DownFillColor);
  else if (FMouseIn)
    DrawFramedFace(P, R, HotFrameColor, HotFillColor);
  else if (!FFlat)
    DrawFramedFace(P, R, clBtnShadow, clBtnFace);
  else if (!Transparent())
    P.fillRect(R.ToQRect(), ToQColor(clBtnFace));
  TCanvasFont font = DefaultFont();
  if (!isEnabled()) font.Color = clBtnShadow;
  if (OnPaint) {
    TRect r = R;
    bool drawDefault = true;
    // lifetime: freeing the button from inside its own paint is the caller's error by Qt's convention
    OnPaint(this, P, r, FDown, FMouseIn, drawDefault);
    // The background is already drawn by now, so a handler that clears the flag replaces just the
    // image and text.
    if (!drawDefault) return;
  }
  DrawContent(P, font, R, true);
}

// Draws no face at all, so whatever lies behind the button stays visible. Both callers in Paint
// come here only without hover or press, hence no hot images.
void TbsSkinSpeedButton::PaintSeeThrough(QPainter& Canvas, const TCanvasFont& Font, const TRect& R) {
  if (OnPaint) {
    TRect r = R;
    bool drawDefault = true;
    // lifetime: freeing the button from inside its own paint is the caller's error by Qt's convention
    OnPaint(this, Canvas, r, FDown, FMouseIn, drawDefault);
    if (!drawDefault) return;
  }
  DrawContent(Canvas, Font, R, false);
}

void TbsSkinSpeedButton::PaintFace(QPainter& Canvas, const TRect& R, bool AMouseIn, bool ADown) {
  QImage B(width(), height(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels; the fill gives a colour to those the skin face does not
  // cover.
  B.fill(Qt::white);
  DrawSkinFace(B, R, AMouseIn, ADown);
  Canvas.drawImage(0, 0, B);
}

void TbsSkinSpeedButton::Paint(QPainter& Canvas) {
  if (width() <= 0 || height() <= 0) return;
  LoadSkinRecord();
  if (FIndex == -1) {
    if (Pressed() || FMouseIn || !Transparent()) return TbsGraphicSkinCustomControl::Paint(Canvas);
    TCanvasFont font = DefaultFont();
    if (!isEnabled()) font.Color = clBtnShadow;
    return PaintSeeThrough(Canvas, font, {0, 0, width(), height()});
  }
  int W = width(), H = height();
  AdjustToSkinSize(W, H);
  const bool morph = MorphEnabled();
  // Only values between the ends need two faces. At exactly 0 or 1 the branches below draw a
  // single one.
  if (morph && !Transparent() && FMorphKf != 0 && FMorphKf != 1) {
    QImage normal(width(), height(), QImage::Format_RGB32), active(width(), height(), QImage::Format_RGB32);
    // lifetime: freeing the button from inside its own paint is the caller's error by Qt's convention
    DrawSkinFace(normal, SkinRect, false, false);
    // lifetime: as above, inside the paint
    DrawSkinFace(active, ActiveSkinRect, true, false);
    TbsEffectBmp a(normal);
    const TbsEffectBmp b(active);
    switch (MorphKind) {
      case mkDefault: a.Morph(b, FMorphKf); break;
      case mkGradient: a.MorphGrad(b, FMorphKf); break;
      case mkLeftGradient: a.MorphLeftGrad(b, FMorphKf); break;
      case mkRightGradient: a.MorphRightGrad(b, FMorphKf); break;
      case mkLeftSlide: a.MorphLeftSlide(b, FMorphKf); break;
      case mkRightSlide: a.MorphRightSlide(b, FMorphKf); break;
      case mkPush: a.MorphPush(b, FMorphKf); break;
    }
    a.Draw(Canvas, 0, 0);
  } else if (FMenuTracked || Pressed()) {
    // An open menu keeps the button looking pressed, even with the cursor elsewhere.
    PaintFace(Canvas, DownSkinRect, true, true);
  } else if (FMouseIn || (morph && FMorphKf == 1)) {
    PaintFace(Canvas, ActiveSkinRect, true, false);
  } else if (Transparent()) {
    const TbsSkinData& data = *SkinData();
    TCanvasFont font = UseSkinFont ? SkinFont(FontName, FontHeight, FontStyle, FontColor) : DefaultFont();
    // The text lies on the background behind the button rather than on a skin face, so its colour
    // comes from the skin's general button colours instead of the record.
    if (!isEnabled())
      font.Color = const_cast<TbsSkinData&>(data).SkinColors().cBtnShadow;
    else if (UseSkinFontColor)
      font.Color = const_cast<TbsSkinData&>(data).SkinColors().cBtnText;
    else
      font.Color = DefaultFont().Color;
    PaintSeeThrough(Canvas, font, NewClRect);
  } else {
    PaintFace(Canvas, !isEnabled() && !IsNullRect(DisabledSkinRect) ? DisabledSkinRect : SkinRect, false, false);
  }
}

void TbsSkinSpeedButton::DrawSkinFace(QImage& B, const TRect& R, bool AMouseIn, bool ADown) {
  TRect client = NewClRect;
  if (!UseSkinSize && ResizeMode != 1) {
    // Measured against the face being drawn, not SkinRect, since the two may differ in size.
    const int dw = B.width() - RectWidth(R), dh = B.height() - RectHeight(R);
    if (ResizeMode == 0) {
      // This painter must end with its block: Qt allows one active painter on an image at a time,
      // and another is opened below for the content.
      QPainter P(&B);
      P.drawImage(QRect(0, 0, B.width(), B.height()), Picture, R.ToQRect());
    } else if (ResizeMode == 2 || ResizeMode == 3) {
      StretchSkinRect(B, Picture, R, ClRect, true);
    }
    client = {ClRect.Left, ClRect.Top, ClRect.Right + dw, ClRect.Bottom + dh};
  } else {
    DrawSkinRect(B, Picture, R);
  }
  TCanvasFont font = UseSkinFont ? SkinFont(FontName, FontHeight, FontStyle, FontColor) : DefaultFont();
  // A disabled button takes the record's disabled colour even when skin font colours are switched
  // off.
  if (isEnabled() && !UseSkinFontColor)
    font.Color = DefaultFont().Color;
  else if (!isEnabled())
    font.Color = DisabledFontColor;
  else if (AMouseIn && ADown)
    font.Color = DownFontColor;
  else if (AMouseIn)
    font.Color = ActiveFontColor;
  else
    font.Color = FontColor;
  QPainter P(&B);
  if (OnPaint) {
    TRect r = NewClRect;
    bool drawDefault = true;
    // lifetime: freeing the button from inside its own paint is the caller's error by Qt's convention
    OnPaint(this, P, r, ADown, AMouseIn, drawDefault);
    if (!drawDefault) return;
  }
  DrawContent(P, font, client, true);
}

void TbsSkinSpeedButton::MouseEnter() {
  // False for a grouped or checked button that is down: hovering must not change its look.
  const bool free = (FGroupIndex == 0 || !FDown) && isEnabled();
  if (FFlat && free) SetTransparentQuietly(false);
  TbsGraphicSkinCustomControl::MouseEnter();
  if (!isEnabled()) return;
  FMouseIn = true;
  if (free) {
    // The cursor has come back to a momentary button that is still held, so it shows pressed at
    // once, without a fade or animation.
    if (FDown) {
      if (MorphEnabled()) FMorphKf = 1;
      Repaint();
    } else {
      if (AnimationApplies()) StartAnimation(true);
      HoverChanged();
    }
  }
  if (FDown && RepeatMode && FGroupIndex == 0) StartRepeat();
}

void TbsSkinSpeedButton::MouseLeave() {
  const bool free = (FGroupIndex == 0 || !FDown) && isEnabled();
  if (FFlat && free) SetTransparentQuietly(true);
  TbsGraphicSkinCustomControl::MouseLeave();
  if (!isEnabled()) return;
  // FDown is kept, so a held button looks pressed again when the cursor returns, and a repeat that
  // is stopped below starts again in MouseEnter.
  FMouseIn = false;
  if (FGroupIndex == 0 || !FDown) {
    if (AnimationApplies()) StartAnimation(false);
    HoverChanged();
  }
  if (FDown && RepeatMode && RepeatTimer->Enabled() && FGroupIndex == 0) StopRepeat();
}

void TbsSkinSpeedButton::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const QPointer<TbsSkinSpeedButton> alive(this);  // every handler below may free the button
  if (const TMouseEvent handler = OnMouseDown) handler(this, event->button(), event->modifiers(), p.x(), p.y());
  // OnMouseDown has run by now for any mouse button and may have freed or disabled this one.
  if (!alive || event->button() != Qt::LeftButton || !isEnabled()) return;
  if (AnimationApplies()) StopAnimation();
  FMouseDown = true;
  FPressWatch->Start();
  TrackCursor(true);
  if (!FDown) {
    // Pressed needs the hover flag for a momentary button, so it is set before SetDown repaints.
    FMouseIn = true;
    SetDown(true);
    if (FCheckedMode) {
      // A check button goes down and clicks on the press. The flag tells the matching release not
      // to undo that; the next press finds FDown set and leaves the flag clear, so its release
      // raises the button.
      FStopMouseUp = true;
      ButtonClick();
    } else if (RepeatMode && FGroupIndex == 0) {
      StartRepeat();
    } else if (FGroupIndex != 0) {
      ButtonClick();
    }
    if (alive) FAllowAllUpCheck = false;
  } else if (FGroupIndex != 0) {
    // Marks a press on a button that was already down, the one case in which the release may raise
    // a grouped button. The press that put it down clears the flag.
    FAllowAllUpCheck = true;
  }
}

// Qt delivers the second press of a quick pair as a double click; treating it as a press keeps
// fast clicking from losing every other click.
void TbsSkinSpeedButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TbsSkinSpeedButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The platform leaves the capturing control unaware of the mouse going out and back.
  if (FMouseDown) TrackCursor(rect().contains(p));
  if (OnMouseMove) OnMouseMove(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TbsSkinSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const QPointer<TbsSkinSpeedButton> alive(this);  // every handler below may free the button
  if (const TMouseEvent handler = OnMouseUp) handler(this, event->button(), event->modifiers(), p.x(), p.y());
  if (!alive || event->button() != Qt::LeftButton || !FMouseDown) return;
  // Cleared before any click is sent, so that a handler which hides the button makes AbandonPress
  // return early instead of cancelling a press that has already ended.
  FMouseDown = false;
  FPressWatch->Stop();
  // A button disabled while held has lost the mouse (see changeEvent): its release does not click.
  const bool over = isEnabled() && rect().contains(p);
  // Remembered because SetDown clears FDown before the click is decided.
  const bool wasDown = FDown;
  if (FCheckedMode) {
    if (FStopMouseUp) {
      FStopMouseUp = false;
    } else {
      SetDown(false);
      ButtonClick();
    }
  } else if (FGroupIndex == 0) {
    if (over) {
      // The button goes up and the repeat ends before the click, so the handler sees the final
      // state and no member is used after it. In repeat mode this click is what a short press
      // yields, as the first timer tick sends none.
      SetDown(false);
      if (RepeatMode) StopRepeat();
      if (wasDown) ButtonClick();
    } else {
      // Released outside: the press ends without a click.
      FDown = false;
      if (RepeatTimer->Enabled()) StopRepeat();
    }
  } else if (wasDown && AllowAllUp && FAllowAllUpCheck && over) {
    SetDown(false);
    ButtonClick();
  }
  if (alive && !over) TrackCursor(false);
}

// Ends a press whose release will not be handled, without clicking. A momentary button goes up,
// while grouped and checked buttons keep their state. Calling it with no press in progress just
// stops the watch.
void TbsSkinSpeedButton::AbandonPress() {
  FPressWatch->Stop();
  if (!FMouseDown) return;
  FMouseDown = false;
  FStopMouseUp = false;
  FAllowAllUpCheck = false;
  if (!FCheckedMode && FGroupIndex == 0) FDown = false;
  StopRepeat();
  TrackCursor(false);
}

void TbsSkinSpeedButton::changeEvent(QEvent* event) {
  TbsGraphicSkinCustomControl::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  if (MorphEnabled()) {
    StopMorph();
    FMorphKf = 0;
  }
  // MouseLeave returns early on a disabled button, so the hover flag has to be dropped here or it
  // would stick.
  FMouseIn = false;
  Repaint();
}

bool TbsSkinSpeedButton::event(QEvent* event) {
  // The button that holds the mouse hears its release also when it was disabled while held, as the
  // class library's mouse capture gives it: the press ends and a repeat stops. Qt hands a disabled
  // widget's mouse events to no handler.
  if (event->type() == QEvent::MouseButtonRelease && !isEnabled() && FMouseDown) {
    mouseReleaseEvent(static_cast<QMouseEvent*>(event));
    return true;
  }
  // A hidden button hears no release at all.
  if (event->type() == QEvent::Hide) AbandonPress();
  if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->shortcutId() == FMnemonic) {
    // A mnemonic sends the click alone: it neither shows the button pressed nor changes FDown or
    // the group. The event counts as handled even when the button cannot click.
    if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible()) ButtonClick();
    return true;
  }
  return TbsGraphicSkinCustomControl::event(event);
}

}  // namespace tavrino::skin
