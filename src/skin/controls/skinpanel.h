#pragma once
#include "controls/base/childalign.h"
#include "skin/controls/skincontrol.h"

namespace tavrino::skin {

enum TbsImagePosition { bsipDefault, bsipLeft };
enum TbsSkinBorderStyle { bvFrame, bvRaised, bvLowered, bvNone };

// The skinned container. Besides its children it can show a caption band (at the bottom in ribbon
// style) with a text, a glyph or an image-list image, a check box that enables or disables the
// children, and an arrow that rolls the panel up to its band. Children are aligned inside the client
// rectangle.
class TbsSkinPanel : public TbsSkinCustomControl {
  Q_OBJECT
 public:
  explicit TbsSkinPanel(QWidget* AParent = nullptr);
  ~TbsSkinPanel() override;

  rz::TAlign Align() const { return rz::ChildAlign(this); }
  void SetAlign(rz::TAlign Value) { rz::SetChildAlign(this, Value); }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);

  bool RibbonStyle() const { return FRibbonStyle; }
  void SetRibbonStyle(bool Value);
  TbsImagePosition ImagePosition() const { return FImagePosition; }
  void SetImagePosition(TbsImagePosition Value);
  bool TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(bool Value);
  rz::TCustomImageList* CaptionImageList() const;
  void SetCaptionImageList(rz::TCustomImageList* Value);
  int CaptionImageIndex() const { return FCaptionImageIndex; }
  void SetCaptionImageIndex(int Value);
  // The height before the roll-up; -1 while not rolled up.
  int RealHeight() const { return FRealHeight; }
  void SetRealHeight(int Value) { FRealHeight = Value; }
  bool AutoEnabledControls() const { return FAutoEnabledControls; }
  void SetAutoEnabledControls(bool Value) { FAutoEnabledControls = Value; }
  bool CheckedMode() const { return FCheckedMode; }
  void SetCheckedMode(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TAlignment DefaultAlignment() const { return FDefaultAlignment; }
  void SetDefaultAlignment(TAlignment Value);
  int DefaultCaptionHeight() const { return FDefaultCaptionHeight; }
  virtual void SetDefaultCaptionHeight(int Value);
  TbsSkinBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TbsSkinBorderStyle Value);
  bool CaptionMode() const { return FCaptionMode; }
  virtual void SetCaptionMode(bool Value);
  bool RollUpMode() const { return FRollUpMode; }
  void SetRollUpMode(bool Value);
  bool RollUpState() const { return FRollUpState; }
  void SetRollUpState(bool Value);
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);

  TNotifyEvent OnChecked, OnChangeRollUpState, OnClick;
  TMouseEvent OnMouseDown, OnMouseUp;

  // From the skin's panel record.
  QString FontName;
  TFontStyles FontStyle = 0;
  int FontHeight = 0;
  TColor FontColor = 0;
  TAlignment Alignment = taLeftJustify;
  TRect CaptionRect;
  int BGPictureIndex = -1;
  TRect CheckImageRect, UnCheckImageRect, MarkFrameRect, FrameRect;
  int FrameLeftOffset = 0, FrameRightOffset = 0;
  TRect FrameTextRect;
  TRect NewCaptionRect, NewRollUpMarkerRect;

  void DoRollUp(bool ARollUp);
  // The panel's client rectangle: where its children are aligned.
  TRect GetSkinClientRect();
  // The default or skinned face, drawn on C at (X, Y).
  void PaintskinTo(QPainter& C, int X, int Y);
  // The class library's client-rectangle adjustment.
  virtual void AdjustClientRect(TRect& R);
  void Realign();
  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();
  int RolledUpHeight() const;
  // The children and a rolled-up height follow the skin the panel now shows.
  void FollowSkin();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void LoadSkinRecord() override;
  void DrawDefaultImage(QImage& B) override;
  void DrawSkinImage(QImage& B) override;
  void ChangeSkinData() override;
  void SkinDataLost() override;

 protected:
  // Called at the end of both transparent paint paths.
  virtual void DrawTransparentExtras(QPainter& C) {}
  // The skinless caption band (where check box and arrow are clicked).
  TRect DefaultCaptionBand() const;
  // Lays out the children; the tool bar adds its scroll offset.
  virtual void AlignControls(TRect R);

  void Paint(QPainter& Canvas) override;
  void ParentBackgroundChanged() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The opaque face, composed as the panel paints it (without the transparent variants).
  void PaintFace(QPainter& Canvas);
  void PaintTransparentFrame(QPainter& Canvas);
  void PaintTransparentGroup(QPainter& Canvas);
  void PaintClientPicture(QPainter& Canvas, const QImage& Part, const TRect& Area);
  void DrawSkinCaption(QImage& B);
  // The caption image: the list's image or the glyph, with its width on the band.
  bool HasCaptionListImage() const;
  int CaptionImageWidth() const;
  void DrawCaptionImage(QPainter& P, int X, int Y);
  int CaptionImageHeight() const;
  QImage SkinPart(const TRect& R) const;

  QString FCaption;
  bool FRibbonStyle = false;
  bool FInChangingRollUp = false;
  TbsImagePosition FImagePosition = bsipDefault;
  bool FTransparentMode = false;
  int FCMaxWidth = 0, FCMinWidth = 0, FCMaxHeight = 0, FCMinHeight = 0;
  bool FCheckedMode = false;
  bool FChecked = false;
  QImage FGlyph;
  int FNumGlyphs = 1;
  int FSpacing = 2;
  int FRealHeight = -1;
  bool FRollUpState = false;
  bool FRollUpMode = false;
  bool FCaptionMode = false;
  TbsSkinBorderStyle FBorderStyle = bvFrame;
  int FDefaultCaptionHeight = 22;
  TAlignment FDefaultAlignment = taLeftJustify;
  bool FAutoEnabledControls = true;
  QPointer<rz::TCustomImageList> FCaptionImageList;
  int FCaptionImageIndex = -1;
  int FAlignDisabled = 0;
  bool FAligning = false;
  bool FPressed = false;
};

}  // namespace tavrino::skin
