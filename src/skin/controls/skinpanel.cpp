/*
 * Paints a container panel with an optional caption band, which can hold a check box, an image,
 * text and a roll-up arrow, and lays out the panel's child widgets. FIndex tells the two looks
 * apart: -1 means plain drawing, other values mean drawing from a skin record. Paint reloads that
 * record and picks a transparent look or PaintFace, while Realign reloads it and hands the client
 * rectangle to the aligner. Painting a skinned caption also leaves NewCaptionRect behind, and
 * mouse releases are tested against it. Rolling up saves the full height in FRealHeight and holds
 * alignment off until the panel rolls down.
 */
#include "skin/controls/skinpanel.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include "controls/base/imagelist.h"
#include "skin/controls/facepaint.h"
#include "skin/data/skindata.h"

namespace tavrino::skin {
namespace {

tavrino::TRect ToGdi(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

// Qt reports "no maximum" as QWIDGETSIZE_MAX, while the saved limits use 0 for "none": an
// unlimited width is stored as 0, a limit of 300 as 300.
int ConstraintValue(int Qt) { return Qt >= QWIDGETSIZE_MAX ? 0 : Qt; }
// The way back from a saved limit. Passing 0 to Qt as a maximum would pin the widget to zero size,
// so "none" becomes QWIDGETSIZE_MAX for a maximum and stays 0 for a minimum.
int QtConstraint(int Value, bool Max) { return Value > 0 ? Value : (Max ? QWIDGETSIZE_MAX : 0); }

// Text drawn with a clear brush, clipped to Clip.
void ClippedText(TCanvas& Canvas, int X, int Y, const TRect& Clip, const QString& Text) {
  const QRect clip = Clip.ToQRect();
  Canvas.Brush.Style = bsClear;
  Canvas.ExtTextOut(X, Y, ETO_CLIPPED, &clip, Text, nullptr);
}

}  // namespace

TbsSkinPanel::TbsSkinPanel(QWidget* AParent) : TbsSkinCustomControl(AParent) {
  // PaintFace reads this flag: while it is set, a borderless panel without caption is tiled by
  // PaintClientPicture, and a stretched face does not go straight to the base class.
  FForceBackground = true;
  SetSkinDataName(QStringLiteral("panel"));
  PlaceWidget(x(), y(), 150, 150);
}

TbsSkinPanel::~TbsSkinPanel() = default;

// A skinned face draws the caption outside caption mode too, wherever its record has a caption rectangle.
void TbsSkinPanel::SetCaption(const QString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  if (FCaptionMode || FIndex != -1) Repaint();
}

void TbsSkinPanel::SetRibbonStyle(bool Value) {
  if (FRibbonStyle == Value) return;
  FRibbonStyle = Value;
  Repaint();
  Realign();  // the band moves, and the client area with it
}

void TbsSkinPanel::SetImagePosition(TbsImagePosition Value) {
  if (FImagePosition == Value) return;
  FImagePosition = Value;
  Repaint();
}

void TbsSkinPanel::SetTransparentMode(bool Value) {
  if (FTransparentMode == Value) return;
  FTransparentMode = Value;
  Repaint();
  BroadcastParentBackground();
}

rz::TCustomImageList* TbsSkinPanel::CaptionImageList() const { return FCaptionImageList; }

void TbsSkinPanel::SetCaptionImageList(rz::TCustomImageList* Value) {
  FCaptionImageList = Value;
  Repaint();
}

void TbsSkinPanel::SetCaptionImageIndex(int Value) {
  if (FCaptionImageIndex == Value) return;
  FCaptionImageIndex = Value;
  Repaint();
}

void TbsSkinPanel::SetCheckedMode(bool Value) {
  FCheckedMode = Value;
  Repaint();
}

// Runs in full even when Value equals the current state, so OnChecked fires on each call. In the
// automatic mode the direct child widgets are enabled or disabled with the check; their own
// descendants follow through Qt. Child windows, such as a dialog parented to the panel, are left
// alone.
void TbsSkinPanel::SetChecked(bool Value) {
  FChecked = Value;
  if (FCheckedMode) Repaint();
  if (FAutoEnabledControls && FCheckedMode)
    for (QObject* child : children())
      if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) w->setEnabled(FChecked);
  // Calling a copy keeps the handler's callable alive while it runs, even if it replaces OnChecked
  // or frees the panel. It comes last because no member may be touched afterwards.
  if (const TNotifyEvent handler = OnChecked) handler(this);
}

// Matters to the skinless caption alone; a skinned one takes its alignment from the record.
void TbsSkinPanel::SetDefaultAlignment(TAlignment Value) {
  FDefaultAlignment = Value;
  if (FIndex == -1 && FCaptionMode) Repaint();
}

void TbsSkinPanel::SetDefaultCaptionHeight(int Value) {
  FDefaultCaptionHeight = Value;
  if (FIndex == -1 && FCaptionMode) {
    Repaint();
    Realign();
  }
}

// A skinned panel without a border shows its skin's client part whole, with the client rectangle to match:
// the border matters to both looks.
void TbsSkinPanel::SetBorderStyle(TbsSkinBorderStyle Value) {
  FBorderStyle = Value;
  Repaint();
  Realign();
}

void TbsSkinPanel::SetCaptionMode(bool Value) {
  FCaptionMode = Value;
  Repaint();
  Realign();
}

// The skinned caption and the transparent frame draw the arrow too.
void TbsSkinPanel::SetRollUpMode(bool Value) {
  FRollUpMode = Value;
  if (FIndex != -1 || FCaptionMode) Repaint();
}

void TbsSkinPanel::SetGlyph(const QImage& Value) {
  FGlyph = Value;
  Repaint();
}

void TbsSkinPanel::SetNumGlyphs(int Value) {
  // CaptionImageWidth divides by this number, so it must not reach 0. A value of 0 becomes 1 and 5
  // becomes 2, the second picture being the disabled look.
  FNumGlyphs = std::clamp(Value, 1, 2);
  Repaint();
}

void TbsSkinPanel::SetSpacing(int Value) {
  FSpacing = Value;
  Repaint();
}

// Changes the state only in roll-up mode; otherwise the old state stays and OnChangeRollUpState
// does not fire. The handler runs after the new height is set, so it sees the finished layout.
void TbsSkinPanel::SetRollUpState(bool Value) {
  if (FRollUpState == Value) return;
  if (!FRollUpMode) {
    setMinimumSize(QtConstraint(FCMinWidth, false), QtConstraint(FCMinHeight, false));
    setMaximumSize(QtConstraint(FCMaxWidth, true), QtConstraint(FCMaxHeight, true));
    return;
  }
  FCMaxWidth = ConstraintValue(maximumWidth());
  FCMinWidth = ConstraintValue(minimumWidth());
  FCMaxHeight = ConstraintValue(maximumHeight());
  FCMinHeight = ConstraintValue(minimumHeight());
  // The limits must go before DoRollUp: a minimum height of 100 would keep the panel from
  // shrinking to a band of 23.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  FRollUpState = Value;
  DoRollUp(FRollUpState);
  if (const TNotifyEvent handler = OnChangeRollUpState) handler(this);
}

// FRealHeight is both the saved height and the flag for "collapsed", with -1 meaning expanded.
// Repeating a roll-up or roll-down therefore does nothing, which keeps the DisableAlign and
// EnableAlign calls paired. A skinless panel 150 high with a caption height of 22 saves 150 and
// shrinks to 23.
void TbsSkinPanel::DoRollUp(bool ARollUp) {
  const QScopedValueRollback<bool> changing(FInChangingRollUp, true);
  std::vector<QWidget*> kids;
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) kids.push_back(w);
  if (ARollUp) {
    if (FRealHeight == -1) {
      FRealHeight = height();
      // Comes before the children are hidden, since each hide reaches eventFilter and would
      // otherwise align the remaining children again.
      DisableAlign();
      for (QWidget* w : kids) w->hide();
      SetHeight(RolledUpHeight());
    }
  } else if (FRealHeight != -1) {
    // The full height returns before alignment is enabled, so the children are laid out in the
    // full client area and not in the collapsed one.
    SetHeight(FRealHeight);
    FRealHeight = -1;
    for (QWidget* w : kids) w->show();
    EnableAlign();
  }
}

// Skinless the band and its border; skinned the panel less its client part.
int TbsSkinPanel::RolledUpHeight() const {
  // With a default caption height of 22 the skinless result is 23. A skinned panel 150 high whose
  // client part is 120 high gives 30.
  return FIndex == -1 ? FDefaultCaptionHeight + 1 : height() - RectHeight(NewClRect);
}

// The count lets disabling calls nest: Realign returns early until it is back at 0. An unmatched
// call cannot push it below 0, and still realigns.
void TbsSkinPanel::EnableAlign() {
  if (FAlignDisabled > 0) --FAlignDisabled;
  Realign();
}

// Narrows R to the area left for children. Skinless, a bordered 150 by 150 panel with a caption
// height of 22 gives {1, 23, 149, 149}, or {1, 1, 149, 127} in ribbon style, where the band is at
// the bottom.
void TbsSkinPanel::AdjustClientRect(TRect& R) {
  if (FIndex == -1) {
    if (FBorderStyle != bvNone) R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    if (FCaptionMode) {
      if (FRibbonStyle)
        R.Bottom -= FDefaultCaptionHeight;
      else
        R.Top += FDefaultCaptionHeight;
    }
    return;
  }
  int W = width(), H = height();
  AdjustToSkinSize(W, H);
  // Here R stays the whole panel: either a background picture is set, or the borderless face is
  // tiled with the client part and has no frame to keep clear of.
  if (BGPictureIndex != -1 || (FBorderStyle == bvNone && !FCaptionMode && ResizeMode == 1)) return;
  R = NewClRect;
}

TRect TbsSkinPanel::GetSkinClientRect() {
  TRect R{0, 0, width(), height()};
  AdjustClientRect(R);
  return R;
}

void TbsSkinPanel::Realign() {
  // Aligning moves and resizes children, and those events come back here through eventFilter.
  // FAligning stops that recursion; FAlignDisabled keeps a rolled-up panel from being laid out.
  if (FAlignDisabled > 0 || FAligning) return;
  const QScopedValueRollback<bool> aligning(FAligning, true);
  // AdjustClientRect depends on FIndex, ResizeMode and BGPictureIndex, so the record has to be
  // current first.
  LoadSkinRecord();
  TRect R{0, 0, width(), height()};
  AdjustClientRect(R);
  AlignControls(R);
}

void TbsSkinPanel::AlignControls(TRect R) { rz::AlignChildren(this, ToGdi(R)); }

void TbsSkinPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TbsSkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FIndex == -1) Repaint();
}

void TbsSkinPanel::LoadSkinRecord() {
  TbsSkinCustomControl::LoadSkinRecord();
  // Reset before the record is checked, so a missing record or one of another type leaves no
  // background picture behind from an earlier skin.
  BGPictureIndex = -1;
  const auto* record = dynamic_cast<const TbsDataSkinPanelControl*>(SkinRecord());
  if (!record) return;
  FontName = record->FontName;
  FontStyle = record->FontStyle;
  FontHeight = record->FontHeight;
  FontColor = record->FontColor;
  Alignment = record->Alignment;
  CaptionRect = record->CaptionRect;
  BGPictureIndex = record->BGPictureIndex;
  CheckImageRect = record->CheckImageRect;
  UnCheckImageRect = record->UnCheckImageRect;
  MarkFrameRect = record->MarkFrameRect;
  FrameRect = record->FrameRect;
  FrameLeftOffset = record->FrameLeftOffset;
  FrameRightOffset = record->FrameRightOffset;
  FrameTextRect = record->FrameTextRect;
}

void TbsSkinPanel::ChangeSkinData() {
  TbsSkinCustomControl::ChangeSkinData();
  FollowSkin();
}

// A skin set to nil or freed goes as an emptied one does: the children take the skinless client rectangle
// and a rolled-up panel the skinless band's height.
void TbsSkinPanel::SkinDataLost() {
  TbsSkinCustomControl::SkinDataLost();
  FollowSkin();
}

// Fits the panel to a changed or lost skin. A collapsed panel gets its new height directly,
// because DoRollUp does nothing once FRealHeight is set; FRealHeight itself is kept for rolling
// down later.
void TbsSkinPanel::FollowSkin() {
  if (FRollUpState && FRealHeight != -1) {
    // Already rolled up: only the band's height follows the new skin; the alignment stays off once and
    // the children stay hidden, so that rolling down brings both back.
    const QScopedValueRollback<bool> changing(FInChangingRollUp, true);
    SetHeight(RolledUpHeight());
  } else if (FRollUpState) {
    // The state says rolled up but no height has been saved yet, so the collapse is carried out
    // now.
    DoRollUp(true);
  } else {
    Realign();
  }
}

// A glyph takes precedence over the image list. An index outside the list counts as no image, so
// the caption is then placed as if there were none.
bool TbsSkinPanel::HasCaptionListImage() const {
  return FGlyph.isNull() && FCaptionImageList && FCaptionImageIndex >= 0 &&
         FCaptionImageIndex < FCaptionImageList->Count();
}

// The width of one picture: a glyph 32 wide with two pictures gives 16. Callers read 0 as "no
// image" and leave out the spacing too.
int TbsSkinPanel::CaptionImageWidth() const {
  if (HasCaptionListImage()) return FCaptionImageList->Width();
  return FGlyph.isNull() ? 0 : FGlyph.width() / FNumGlyphs;
}

int TbsSkinPanel::CaptionImageHeight() const {
  if (HasCaptionListImage()) return FCaptionImageList->Height();
  return FGlyph.isNull() ? 0 : FGlyph.height();
}

void TbsSkinPanel::DrawCaptionImage(QPainter& P, int X, int Y) {
  if (HasCaptionListImage()) {
    TCanvas canvas(&P);
    FCaptionImageList->Draw(canvas, X, Y, FCaptionImageIndex, isEnabled());
  } else if (!FGlyph.isNull()) {
    // The second picture is used only when the panel is disabled and the strip has one; a single
    // picture serves both states.
    DrawGlyphFromStrip(P, X, Y, FGlyph, FNumGlyphs, !isEnabled() && FNumGlyphs == 2 ? 2 : 1);
  }
}

QImage TbsSkinPanel::SkinPart(const TRect& R) const { return Picture.copy(R.ToQRect()); }

// For a 150 by 150 panel with a caption height of 22, bvFrame gives {0, 0, 150, 22}, or {0, 128,
// 150, 150} in ribbon style. Other borders keep one pixel clear: {1, 1, 149, 22} and {1, 127, 149,
// 149}. The ribbon hit test in mouseReleaseEvent uses this band too.
TRect TbsSkinPanel::DefaultCaptionBand() const {
  const int W = width(), H = height(), DCH = FDefaultCaptionHeight;
  if (FBorderStyle != bvFrame) return FRibbonStyle ? TRect{1, H - DCH - 1, W - 1, H - 1} : TRect{1, 1, W - 1, DCH};
  return FRibbonStyle ? TRect{0, H - DCH, W, H} : TRect{0, 0, W, DCH};
}

void TbsSkinPanel::DrawDefaultImage(QImage& B) {
  TbsSkinCustomControl::DrawDefaultImage(B);
  QPainter P(&B);
  TRect R{0, 0, width(), height()};
  switch (FBorderStyle) {
    case bvFrame: Frame3D(P, R, clBtnShadow, clBtnShadow); break;
    case bvRaised: Frame3D(P, R, clBtnHighlight, clBtnShadow); break;
    case bvLowered: Frame3D(P, R, clBtnShadow, clBtnHighlight); break;
    case bvNone: break;
  }
  if (!FCaptionMode) return;
  TRect T = DefaultCaptionBand();
  if (FBorderStyle != bvFrame) {
    Frame3D(P, T, clBtnShadow, clBtnHighlight);
    Frame3D(P, T, clBtnHighlight, clBtnShadow);
  } else {
    Frame3D(P, T, clBtnShadow, clBtnShadow);
    Frame3D(P, T, clBtnHighlight, clBtnFace);
  }
  // Room for the check box and the arrow is taken off before the text is placed, so alignment
  // works within what remains. The arrow is later drawn in the 10 pixels just right of T.
  if (FCheckedMode) T.Left += 20;
  if (FRollUpMode) T.Right -= 10;

  TCanvas canvas(&P);
  canvas.Font = DefaultFont();
  const QSize text = canvas.TextExtent(FCaption);
  // Image, spacing and text are aligned as one block. With an image of 16, a spacing of 4 and text
  // of 60, W is 80; in a band from 0 to 100 the block starts at 2, 12 or 20 for left, centre and
  // right.
  int W = text.width();
  if (const int imageW = CaptionImageWidth(); imageW > 0) W += imageW + FSpacing;
  const int c = T.Top + RectHeight(T) / 2;
  const int y = c - text.height() / 2;
  int x = T.Left + 2;
  if (FDefaultAlignment == taRightJustify)
    x = T.Right - W;
  else if (FDefaultAlignment == taCenter)
    x = T.Left + 2 + RectWidth(T) / 2 - W / 2;

  if (FCheckedMode) {
    TRect box{5, c - 7, 19, c + 7};
    // The canvas and P share one painter, so Prepare is called before P is used directly again
    // after canvas work.
    canvas.Prepare();
    Frame3D(P, box, clBtnShadow, clBtnShadow);
    if (FChecked) DrawCheckGlyph(P, 4 + 5, c - 7 + 3, clBtnText);
  }
  const int imageX = x, imageW = CaptionImageWidth();
  if (imageW > 0) x += imageW + FSpacing;
  ClippedText(canvas, x, y, T, FCaption);
  canvas.Prepare();
  DrawCaptionImage(P, imageX, c - CaptionImageHeight() / 2);
  if (FRollUpMode) DrawSmallArrow(P, {T.Right, T.Top, T.Right + 10, T.Bottom}, clBtnText, FRollUpState ? 4 : 3);
}

void TbsSkinPanel::DrawSkinImage(QImage& B) {
  if (FBorderStyle == bvNone && ResizeMode == 1 && !FCaptionMode && !StretchEffect) {
    // ClRect is relative to SkinRect, hence the sums: with SkinRect.Left at 100, a client part
    // from 5 to 45 is cut from 105 to 145 of Picture.
    const QImage part = SkinPart({SkinRect.Left + ClRect.Left, SkinRect.Top + ClRect.Top, SkinRect.Left + ClRect.Right,
                                  SkinRect.Top + ClRect.Bottom});
    QPainter P(&B);
    // An empty part would make the loops step by 0 and never end.
    if (part.width() > 0 && part.height() > 0)
      for (int y = 0; y < B.height(); y += part.height())
        for (int x = 0; x < B.width(); x += part.width()) P.drawImage(x, y, part);
    return;
  }
  TbsSkinCustomControl::DrawSkinImage(B);
  // These modes use the record's rectangle as it is; the others map it to the panel's present
  // size. In transparent mode it is not mapped, because PaintTransparentGroup sets its own
  // rectangle, which the mouse test relies on.
  if (ResizeMode == 0 || ResizeMode == -1)
    NewCaptionRect = CaptionRect;
  else if (!FTransparentMode)
    MapSkinRect(CaptionRect, NewCaptionRect);
  if (!FCaption.isEmpty() && !IsNullRect(CaptionRect)) DrawSkinCaption(B);
}

// Takes room for the arrow from the right of the caption rectangle and for the check image from
// the left, then places image and text in the rest. The plate is drawn before the text so that it
// lies beneath it.
void TbsSkinPanel::DrawSkinCaption(QImage& B) {
  QPainter P(&B);
  TCanvas canvas(&P);
  TRect R = NewCaptionRect;
  if (FRollUpMode) R.Right -= 12;
  if (FCheckedMode) {
    const QImage check = SkinPart(FChecked ? CheckImageRect : UnCheckImageRect);
    canvas.Prepare();
    P.drawImage(R.Left, R.Top + RectHeight(R) / 2 - check.height() / 2, check);
    R.Left += check.width() + 2;
  }
  canvas.Font = UseSkinFont ? SkinFont(FontName, FontHeight, FontStyle, FontColor) : DefaultFont();
  canvas.Font.Color = FontColor;
  const QSize text = canvas.TextExtent(FCaption);
  const int tw = text.width();
  int ty = R.Top + RectHeight(R) / 2 - text.height() / 2;
  // Comparing with 0 also catches negative odd heights, for which the remainder is -1.
  if (canvas.Font.Height % 2 != 0) --ty;
  auto alignedX = [&](int W) {
    if (Alignment == taRightJustify) return R.Right - W;
    if (Alignment == taCenter) return R.Left + RectWidth(R) / 2 - W / 2;
    return R.Left;
  };
  const int iw = CaptionImageWidth();
  int tx, ix = 0;
  if (iw == 0) {
    tx = alignedX(tw);
  } else if (FImagePosition == bsipLeft) {
    // The image stays at the left edge and the text is aligned separately, but pushed clear of it.
    // With R.Left at 0, an image of 16 and a spacing of 4, text that would be centred at 10 starts
    // at 22.
    ix = R.Left + 2;
    tx = Alignment == taLeftJustify ? ix + iw + FSpacing : std::max(alignedX(tw), ix + iw + FSpacing);
  } else {
    // In the other positions image and text are aligned together as one block.
    ix = alignedX(tw + iw + FSpacing);
    tx = ix + iw + FSpacing;
  }
  if (FRollUpMode) {
    const TRect marker{R.Right, R.Top, R.Right + 10, R.Bottom};
    canvas.Prepare();
    if (!IsNullRect(MarkFrameRect)) {
      const QImage frame = SkinPart(MarkFrameRect);
      P.drawImage(marker.Left + RectWidth(marker) / 2 - frame.width() / 2,
                  marker.Top + RectHeight(marker) / 2 - frame.height() / 2, frame);
    }
    DrawSmallArrow(P, marker, FontColor, FRollUpState ? 4 : 3);
  }
  if (!IsNullRect(FrameRect)) {
    // d is the plate's margin around the text: a frame 40 wide with a text part of 30 gives 10, so
    // text of 60 gets a plate of 70.
    const int d = RectWidth(FrameRect) - RectWidth(FrameTextRect);
    QImage plate;
    BuildHorzSkinImage(FrameLeftOffset, FrameRightOffset, plate, Picture, FrameRect, tw + d,
                       RectHeight(FrameRect), false);
    int px = tx;
    // In all three alignments the text ends up FrameTextRect.Left to the right of the plate's
    // edge. For right alignment with tx 100, text of 60, d 10 and an offset of 4, the plate starts
    // at 90 and the text at 94; the plate ends at 160, where the text alone would have ended.
    if (Alignment == taRightJustify) {
      px = tx - d;
      tx += FrameTextRect.Left - d;
      ix -= d;
    } else if (Alignment == taCenter) {
      px = tx - FrameTextRect.Left - 2;
      ix -= FrameTextRect.Left;
      tx -= 2;
    } else {
      tx += FrameTextRect.Left;
    }
    canvas.Prepare();
    P.drawImage(px, CaptionRect.Top, plate);
  }
  ClippedText(canvas, tx, ty, R, FCaption);
  canvas.Prepare();
  if (iw > 0) DrawCaptionImage(P, ix, R.Top + RectHeight(R) / 2 - CaptionImageHeight() / 2);
}

// Goes straight to PaintFace and so gives the opaque face even in transparent mode, over a white
// ground.
void TbsSkinPanel::PaintskinTo(QPainter& C, int X, int Y) {
  if (width() <= 0 || height() <= 0) return;
  LoadSkinRecord();
  QImage B(width(), height(), QImage::Format_RGB32);
  B.fill(Qt::white);
  QPainter P(&B);
  PaintFace(P);
  P.end();
  C.drawImage(X, Y, B);
}

void TbsSkinPanel::PaintTransparentFrame(QPainter& Canvas) {
  QImage B(width(), height(), QImage::Format_RGB32);
  QPainter P(&B);
  // A new QImage is uninitialised, so the parent's picture has to fill it before anything is drawn
  // on top.
  PaintParentImage(this, P);
  if (FBorderStyle != bvNone) {
    TRect R{0, 0, width(), height()};
    const TColor shadow = SkinData()->SkinColors().cBtnShadow;
    Frame3D(P, R, shadow, shadow);
  }
  DrawTransparentExtras(P);
  P.end();
  Canvas.drawImage(0, 0, B);
}

// Draws a group box over the parent's picture: the caption sits on the top line of the frame,
// which is interrupted around it. Paint comes here only with a skin record in use, and SkinData()
// is dereferenced on that ground.
void TbsSkinPanel::PaintTransparentGroup(QPainter& Canvas) {
  QImage B(width(), height(), QImage::Format_RGB32);
  QPainter P(&B);
  PaintParentImage(this, P);
  TbsSkinData& data = *SkinData();
  TCanvas canvas(&P);
  canvas.Font = UseSkinFont ? SkinFont(FontName, FontHeight, FontStyle, FontColor) : DefaultFont();
  const int stdLabel = data.GetControlIndex(QStringLiteral("stdlabel"));
  const auto* label =
      stdLabel >= 0 ? dynamic_cast<const TbsDataSkinStdLabelControl*>(data.CtrlList[stdLabel].get()) : nullptr;
  canvas.Font.Color = label ? label->FontColor : data.SkinColors().cBtnText;
  const int th = canvas.TextHeight(QStringLiteral("Wq")) + 5;
  // Stored for mouseReleaseEvent, so that clicks are tested against the strip drawn here.
  NewCaptionRect = {5, 0, width(), th};
  int x = 5;
  canvas.Prepare();
  if (FCheckedMode) {
    const QImage check = SkinPart(FChecked ? CheckImageRect : UnCheckImageRect);
    QImage keyed = check.convertToFormat(QImage::Format_ARGB32);
    if (!keyed.isNull()) {
      // The bottom-left pixel gives the colour to drop. Pixels equal to it are set to 0, fully
      // transparent in ARGB32, so the parent's picture shows around the check image.
      const QRgb key = keyed.pixel(0, keyed.height() - 1);
      for (int yy = 0; yy < keyed.height(); ++yy)
        for (int xx = 0; xx < keyed.width(); ++xx)
          if (keyed.pixel(xx, yy) == key) keyed.setPixel(xx, yy, 0);
    }
    P.drawImage(5, th / 2 - check.height() / 2, keyed);
    x = check.width() + 10;
  }
  const int iw = CaptionImageWidth();
  if (iw > 0) {
    DrawCaptionImage(P, x, th / 2 - CaptionImageHeight() / 2);
    x += iw + 2;
  }
  const int w = canvas.TextWidth(FCaption);
  P.setFont(canvas.Font.ToQFont());
  P.setPen(ToQColor(canvas.Font.Color));
  DrawVCenteredText(P, FCaption, {x, 0, width(), th});
  // The top line resumes 3 pixels after the text, or 12 when the arrow stands between. With x at 5
  // and text of 60 that is 68 or 77.
  int lineStart = x + w + 3;
  if (FRollUpMode) {
    DrawSmallArrow(P, {x + w + 3, 0, x + w + 10, th}, canvas.Font.Color, FRollUpState ? 4 : 3);
    lineStart = x + w + 12;
  }
  const QColor pen = ToQColor(data.SkinColors().cBtnShadow);
  const int h = th / 2, W = width(), H = height();
  auto hline = [&](int x0, int x1, int yy) {
    // A caption wider than the panel puts the start beyond the end; nothing is drawn then.
    if (x1 > x0) P.fillRect(x0, yy, x1 - x0, 1, pen);
  };
  hline(lineStart, W, h);
  hline(0, 4, h);
  P.fillRect(W - 1, h, 1, H - h, pen);
  hline(0, W, H - 1);
  P.fillRect(0, h, 1, H - h, pen);
  DrawTransparentExtras(P);
  P.end();
  Canvas.drawImage(0, 0, B);
}

// The client part (ClRect of the record) covering Area, stretched or tiled from its top-left corner.
void TbsSkinPanel::PaintClientPicture(QPainter& Canvas, const QImage& Part, const TRect& Area) {
  const int pw = Part.width(), ph = Part.height(), W = RectWidth(Area), H = RectHeight(Area);
  QImage B(width(), height(), QImage::Format_RGB32);
  B.fill(ToQColor(clBtnFace));
  QPainter P(&B);
  if (pw < 1 || ph < 1 || W < 1 || H < 1) {
    // Nothing to tile: the plain face, not what was on the screen before.
  } else if (StretchEffect) {
    if (StretchType == bsstFull) {
      P.drawImage(Area.ToQRect(), Part);
    } else if (StretchType == bsstHorz) {
      // Only the height is stretched, and the strip is repeated across. A part of 20 by 50 on a
      // 150 by 150 panel becomes 20 by 150 and is drawn eight times.
      const QImage strip = Part.scaled(pw, height());
      for (int x = 0; x < width(); x += pw) P.drawImage(x, 0, strip);
    } else {
      const QImage strip = Part.scaled(width(), ph);
      for (int y = 0; y < height(); y += ph) P.drawImage(0, y, strip);
    }
  } else {
    for (int y = 0; y < height(); y += ph)
      for (int x = 0; x < width(); x += pw) P.drawImage(x, y, Part);
  }
  P.end();
  Canvas.drawImage(0, 0, B);
}

// Both transparent looks need a skin record; a skinless panel goes to PaintFace even in
// transparent mode. The record is loaded first because FIndex decides the route.
void TbsSkinPanel::Paint(QPainter& Canvas) {
  if (width() <= 0 || height() <= 0) return;
  LoadSkinRecord();
  const bool skinned = FIndex != -1;
  if (skinned && FTransparentMode && !FCaptionMode) return PaintTransparentFrame(Canvas);
  if (skinned && FTransparentMode) return PaintTransparentGroup(Canvas);
  PaintFace(Canvas);
}

void TbsSkinPanel::PaintFace(QPainter& Canvas) {
  if (FIndex == -1 || (!FForceBackground && StretchEffect)) return TbsSkinCustomControl::Paint(Canvas);
  if (FBorderStyle == bvNone && ResizeMode == 1 && !FCaptionMode && FForceBackground)
    return PaintClientPicture(Canvas,
                              SkinPart({SkinRect.Left + ClRect.Left, SkinRect.Top + ClRect.Top,
                                        SkinRect.Left + ClRect.Right, SkinRect.Top + ClRect.Bottom}),
                              {0, 0, width(), height()});
  const auto& pictures = SkinData()->FActivePictures;
  // LoadSkinRecord leaves -1 when there is no background picture, and an index beyond the active
  // pictures is treated alike: the base class paints the face.
  if (BGPictureIndex < 0 || BGPictureIndex >= static_cast<int>(pictures.size()))
    return TbsSkinCustomControl::Paint(Canvas);
  int W = width(), H = height();
  AdjustToSkinSize(W, H);
  // Full stretching confines the background picture to the client part; otherwise it covers the
  // whole panel.
  const bool overClient = StretchEffect && StretchType == bsstFull;
  PaintClientPicture(Canvas, pictures[BGPictureIndex], overClient ? NewClRect : TRect{0, 0, width(), height()});
}

void TbsSkinPanel::ParentBackgroundChanged() {
  // An opaque panel hides its parent's background, so neither it nor its children need to follow
  // the change.
  if (!FTransparentMode) return;
  Repaint();
  BroadcastParentBackground();
}

void TbsSkinPanel::mousePressEvent(QMouseEvent* event) {
  FPressed = event->button() == Qt::LeftButton;
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

// A left release on the band toggles the check first and the roll-up state second, then OnMouseUp
// and OnClick follow. The alive test is repeated after each step that runs handlers, before any
// member is used again.
void TbsSkinPanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const QPointer<TbsSkinPanel> alive(this);  // every handler below may free the panel
  if (event->button() == Qt::LeftButton && FCaptionMode && (FCheckedMode || FRollUpMode)) {
    // Without a skin the band is hit where it is drawn, at the bottom in ribbon style too.
    TRect area = NewCaptionRect;
    if (FIndex == -1 && !FRibbonStyle) {
      area = {1, 1, width() - 1, FDefaultCaptionHeight};
    } else if (FIndex == -1) {
      const TRect band = DefaultCaptionBand();
      area = {1, band.Top, width() - 1, band.Bottom - 1};
    }
    if (PointInsideRect(area, {p.x(), p.y()})) {
      if (FCheckedMode) SetChecked(!FChecked);
      if (alive && FRollUpMode) SetRollUpState(!FRollUpState);
    }
  }
  if (!alive) return;
  if (const TMouseEvent handler = OnMouseUp) handler(this, event->button(), event->modifiers(), p.x(), p.y());
  if (!alive) return;
  // A click needs both the press and the release of the left button, with the release inside the
  // panel. FPressed is cleared before OnClick, since that handler may free the panel.
  const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(p);
  FPressed = false;
  if (const TNotifyEvent handler = click ? OnClick : nullptr) handler(this);
}

void TbsSkinPanel::resizeEvent(QResizeEvent* event) {
  TbsSkinCustomControl::resizeEvent(event);
  Realign();
}

void TbsSkinPanel::moveEvent(QMoveEvent* event) {
  TbsSkinCustomControl::moveEvent(event);
  // The transparent looks copy the parent's picture from behind the panel, so a new position needs
  // a new copy.
  ParentBackgroundChanged();
}

void TbsSkinPanel::changeEvent(QEvent* event) {
  TbsSkinCustomControl::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) Repaint();
}

void TbsSkinPanel::childEvent(QChildEvent* event) {
  TbsSkinCustomControl::childEvent(event);
  if (!event->child()->isWidgetType()) return;
  // Adding a child does not align yet; showing it or setting its "Align" property does, through
  // the event filter installed here.
  if (event->added()) event->child()->installEventFilter(this);
  if (event->removed()) {
    event->child()->removeEventFilter(this);
    Realign();
  }
}

// A child that changes its size, visibility or alignment asks its container to align again.
bool TbsSkinPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only direct children trigger alignment, and the event still goes on to the base class. The
  // ToParent events are also sent while the panel itself is hidden, so the layout is kept current
  // then too.
  if (watched->parent() == this) {
    switch (event->type()) {
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::Resize:
      case QEvent::Move: Realign(); break;
      case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Align") Realign();
        break;
      default: break;
    }
  }
  return TbsSkinCustomControl::eventFilter(watched, event);
}

}  // namespace tavrino::skin
