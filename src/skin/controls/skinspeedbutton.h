#pragma once
#include <memory>

#include "controls/base/childalign.h"
#include "skin/base/glyphpaint.h"
#include "skin/controls/skincontrol.h"
#include "skin/data/skinkeys.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {
class TPressWatch;
}

namespace tavrino::skin {

class TbsSkinImagesMenu;

using TbsButtonPaintEvent = std::function<void(QObject* Sender, QPainter& Cnvs, TRect& R, bool ADown, bool AMouseIn,
                                               bool& DrawDefault)>;

// A push button without a window of its own: an image from an image list or a glyph strip and an
// optional caption. It can be one of a group of exclusive buttons, a toggle (checked mode) or an
// auto-repeat button, flat (drawn only while the mouse is over it or it is down) and see-through.
// On a skinned tool bar it takes the bar's images.
class TbsSkinSpeedButton : public TbsGraphicSkinCustomControl {
  Q_OBJECT
 public:
  explicit TbsSkinSpeedButton(QWidget* AParent = nullptr);
  ~TbsSkinSpeedButton() override;

  rz::TAlign Align() const { return rz::ChildAlign(this); }
  void SetAlign(rz::TAlign Value) { rz::SetChildAlign(this, Value); }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool CheckedMode() const { return FCheckedMode; }
  void SetCheckedMode(bool Value);
  rz::TCustomImageList* ImageList() const;
  void SetImageList(rz::TCustomImageList* Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // See-through: the parent shows where the face draws nothing.
  bool Transparent() const;
  void SetTransparent(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  TbsButtonLayout Layout() const { return FLayout; }
  void SetLayout(TbsButtonLayout Value);
  // A click runs the action unless the button has a click handler of its own; the action's caption,
  // state, hint and image reach the button.
  QAction* Action() const { return FAction; }
  void SetAction(QAction* Value);

  bool UseSkinSize = true;
  bool UseSkinFontColor = true;
  int WidthWithCaption = 0, WidthWithoutCaption = 0;
  bool RepeatMode = false;
  int RepeatInterval = 100;
  bool AllowAllUp = false;

  TbsButtonPaintEvent OnPaint;
  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

  // From the skin's button record.
  QString FontName;
  TFontStyles FontStyle = 0;
  int FontHeight = 0;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, DisabledFontColor = 0;
  TRect ActiveSkinRect, DownSkinRect, DisabledSkinRect;
  bool Morphing = false;
  TbsMorphKind MorphKind = mkDefault;
  TRect AnimateSkinRect;
  int FrameCount = 0, AnimateInterval = 0;
  TRect MenuMarkerRect, MenuMarkerActiveRect, MenuMarkerDownRect, MenuMarkerFlatRect;
  TColor MenuMarkerTransparentColor = 0;

  // For descendants that open a menu: the down face while it is open, and the menu whose chosen item
  // the face may show.
  bool FMenuTracked = false;
  QPointer<TbsSkinImagesMenu> FSkinImagesMenu;
  bool FUseImagesMenuImage = false, FUseImagesMenuCaption = false;
  bool FDrawColorMarker = false;
  TColor FColorMarkerValue = 0;

  bool MouseIn() const { return FMouseIn; }
  double MorphKf() const { return FMorphKf; }
  int CurrentFrame = 0;  // of the frame animation, from 1; 0 while idle

  void SetTransparentQuietly(bool Value);
  virtual void DrawSkinFace(QImage& B, const TRect& R, bool AMouseIn, bool ADown);
  virtual void ButtonClick();
  // Forgets hover and down state and stops the effects.
  void RefreshButton();
  // After the button's properties are set: a flat, see-through button that is down turns opaque.
  void Loaded();

  void LoadSkinRecord() override;
  void DrawDefaultImage(QImage& B) override;
  void DrawSkinImage(QImage& B) override {}
  void AdjustToSkinSize(int& AWidth, int& AHeight) override;

 protected:
  virtual void ActionChange(QAction* Sender, bool CheckDefaults);
  void Paint(QPainter& Canvas) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool MorphEnabled() const;
  bool EffectsEnabled() const;
  bool Pressed() const;
  bool AnimationApplies() const;
  int GlyphStateIndex() const;
  TRect FrameRect(int Frame) const;
  void StartMorph();
  void StopMorph();
  void MorphTick();
  void HoverChanged();
  void StartAnimation(bool Forward);
  void StopAnimation();
  void AnimateTick();
  // Ends a press whose release will not come (the button was hidden while held, or a pop-up or modal window
  // took the release): no click, a repeat stops and a plain button is up again.
  void AbandonPress();
  void StartRepeat();
  void StopRepeat();
  void RepeatTick();
  void UpdateMnemonic();
  // The caption or the images menu's item, and the image, in R.
  void DrawContent(QPainter& P, const TCanvasFont& Font, const TRect& R, bool HotImages);
  // The face drawn straight on the control over what the parent painted.
  void PaintSeeThrough(QPainter& Canvas, const TCanvasFont& Font, const TRect& R);
  void PaintFace(QPainter& Canvas, const TRect& R, bool AMouseIn, bool ADown);

  QString FCaption;
  QPointer<QAction> FAction;
  bool FStopDraw = false;
  bool FCheckedMode = false;
  bool FStopMouseUp = false;
  bool AnimateInc = false;
  bool FShowCaption = true;
  QPointer<rz::TCustomImageList> FButtonImages;
  int FImageIndex = 0;
  bool FFlat = false;
  bool FAllowAllUpCheck = false;
  bool FDown = false;
  bool FMouseIn = false;
  bool FMouseDown = false;
  rz::TPressWatch* FPressWatch;
  int FGroupIndex = 0;
  QImage FGlyph;
  int FNumGlyphs = 1;
  int FMargin = -1;
  int FSpacing = 1;
  TbsButtonLayout FLayout = blGlyphLeft;
  double FMorphKf = 0;
  bool FRepeating = false;  // the repeat timer passed its first delay
  int FMnemonic = 0;
  // Timers are kept and switched off rather than freed, as a tick may stop its own timer.
  std::unique_ptr<TTimer> RepeatTimer, MorphTimer, AnimateTimer;
};

}  // namespace tavrino::skin
