#pragma once
#include <QImage>
#include <QPointer>

#include "controls/base/framecontroller.h"
#include "controls/base/imagelist.h"
#include "controls/widgets/custombutton.h"

namespace tavrino::rz {

// What the check box and the radio button share: a state glyph beside the caption, drawn by the
// hot-track routines, the classic look or custom glyphs (a strip of equal cells or an image list, where
// TransparentColor shows what lies behind and WinMaskColor becomes the window colour), auto-sizing,
// read-only mode, colours pushed by a frame controller and an action that carries Checked.
class TRzCustomGlyphButton : public TRzCustomButton, public IRzFrameControllerClient {
  Q_OBJECT
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotifications)

 public:
  explicit TRzCustomGlyphButton(QWidget* parent = nullptr);
  ~TRzCustomGlyphButton() override;

  // taRightJustify puts the glyph left of the caption, taLeftJustify right of it.
  TAlignment Alignment() const { return FAlignment; }
  virtual void SetAlignment(TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return FWordWrap; }
  virtual void SetWordWrap(bool value);
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool value) {}

  const QImage& CustomGlyphs() const { return FCustomGlyphs; }
  virtual void SetCustomGlyphs(const QImage& value);
  TCustomImageList* CustomGlyphImages() const { return FCustomGlyphImages; }
  virtual void SetCustomGlyphImages(TCustomImageList* value);
  bool UseCustomGlyphs() const { return FUseCustomGlyphs; }
  virtual void SetUseCustomGlyphs(bool value);
  int GlyphWidth() const { return FGlyphWidth; }
  int GlyphHeight() const { return FGlyphHeight; }

  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  TColor FillColor() const { return FFillColor; }
  virtual void SetFillColor(TColor value);
  TColor FocusColor() const { return FFocusColor; }
  virtual void SetFocusColor(TColor value);
  TColor DisabledColor() const { return FDisabledColor; }
  virtual void SetDisabledColor(TColor value);
  TColor ReadOnlyColor() const { return FReadOnlyColor; }
  virtual void SetReadOnlyColor(TColor value);
  bool ReadOnlyColorOnFocus() const { return FReadOnlyColorOnFocus; }
  void SetReadOnlyColorOnFocus(bool value);
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value);
  TColor TransparentColor() const { return FTransparentColor; }
  virtual void SetTransparentColor(TColor value);
  TColor WinMaskColor() const { return FWinMaskColor; }
  virtual void SetWinMaskColor(TColor value);
  TRzButtonHotTrackStyle HotTrackStyle() const { return FHotTrackStyle; }
  void SetHotTrackStyle(TRzButtonHotTrackStyle value);
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  void SetTransparent(bool value) override;

  TRzFrameController* FrameController() const { return FFrameController; }
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrameControllerNotifications = value;
  }
  void UpdateFromFrameController() override;

  // The form has set every property: a fixed height taller than a line turns word wrap on.
  virtual void Loaded();
  // Sizes the control to its caption and glyph.
  virtual void AdjustBounds();

 protected:
  // Draws the state glyph (FGlyphWidth x FGlyphHeight) into Bitmap.
  virtual void CreateGlyphs(QImage& bitmap) = 0;
  virtual void DrawGlyphMask(QImage& bitmap) {}
  virtual void DrawGlyph(TCanvas& canvas, QImage& surface);
  // Copies cell Index of the custom strip.
  virtual void ExtractGlyph(int index, QImage& bitmap, int height, int width, const QImage& source);
  QPoint GlyphPosition() const;
  // Whether the glyph shows hot: the mouse over a hot-tracking control.
  bool GlyphHot() const { return FMouseOverButton && FHotTrack; }
  // The drawing state of the hot-track routines: disabled, pressed, mouse over or normal.
  uint8_t GlyphDrawState() const;
  void HotTrackColors(TColor& start, TColor& end) const;
  // The classic glyph: a sunken 13 x 13 edge, or the same edge around a circle for a radio button.
  // The classic sunken box or ring; Greyed shows the button face inside, as a grayed check box does.
  void DrawClassicFace(QImage& bitmap, bool round, bool greyed = false) const;
  // Sets Checked without a click.
  void SetCheckedSilently(bool value);

  void Paint(TCanvas& canvas) override;
  void RefreshFace() override { repaint(); }
  void RefreshFocus() override { repaint(); }
  QRect GetHoverRect() const override;
  void ActionChange(QAction* action, bool checkDefaults) override;
  void CaptionChanged() override;

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  int FNumGlyphs = 2;
  int FGlyphWidth = 13, FGlyphHeight = 13;
  bool FClicksDisabled = false;  // a state change does not run Click
  bool FUsingMouse = false;      // a mouse button went down here and is not yet released

 private:
  void UpdateUseCustomGlyphs();

  TAlignment FAlignment = taRightJustify;
  bool FAutoSize = true;
  bool FWordWrap = false;
  TColor FFrameColor = clBtnShadow;
  QImage FCustomGlyphs;
  QPointer<TCustomImageList> FCustomGlyphImages;
  bool FUseCustomGlyphs = false;
  TColor FTransparentColor = clOlive;
  TColor FWinMaskColor = clLime;
  TColor FFillColor = clWindow;
  TColor FFocusColor = clWindow;
  TColor FDisabledColor = clBtnFace;
  bool FReadOnly = false;
  bool FReadOnlyColorOnFocus = false;
  TColor FReadOnlyColor = clInfoBk;
  bool FTabOnEnter = false;
  TRzButtonHotTrackStyle FHotTrackStyle = htsInterior;
  QPointer<TRzFrameController> FFrameController;
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;
  bool FLoaded = false;
};

}  // namespace tavrino::rz
