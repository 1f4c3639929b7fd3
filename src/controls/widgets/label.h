/*
 * Declares a caption label as a QWidget that takes part in three shared schemes through its other
 * bases: a frame controller, blinking, and following the parent's colour. Each setting is a
 * private field whose default describes a plain label, with no rotation, no border and normal
 * text. The getters mostly answer the field inline, while nearly every setter is compiled
 * elsewhere and is virtual for the drawing settings, so a derived label can step in. Painting can
 * go to a canvas supplied from outside as well as to the screen. The frame controller is watched
 * and not owned, so it may vanish at any time.
 */
#pragma once
#include <QPointer>
#include <QWidget>

#include "controls/base/blinking.h"
#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

enum TRotation : uint8_t { roNone, roFlat, roCurve };
// The values run row by row from the top, left to right, so value / 3 is the row and value % 3 the
// column: cpCenter is 4, row 1 and column 1. Adding or moving a value breaks that order.
enum TCenterPoint : uint8_t {
  cpUpperLeft,
  cpUpperCenter,
  cpUpperRight,
  cpLeftCenter,
  cpCenter,
  cpRightCenter,
  cpLowerLeft,
  cpLowerCenter,
  cpLowerRight
};
enum TRzCondenseCaption : uint8_t { ccNone, ccAtEnd, ccWithinPath };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// A windowless label with raised, recessed and shadowed text, text turned by any angle or set along an
// arc, a compound border, an ellipsis for a caption that does not fit, a hover colour and blinking in
// step with every other blinking control.
class TRzLabel : public QWidget, public IRzFrameControllerClient, public TRzBlinkingClient, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotifications)

 public:
  explicit TRzLabel(QWidget* parent = nullptr);
  ~TRzLabel() override;

  // The class library's label.
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TColor Color() const;
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TColor FontColor() const;
  void SetFontColor(TColor value);

  int Angle() const { return FAngle; }
  // The setters from here on are virtual but the fields are private, so an override has to call
  // the inherited setter for the value to be stored.
  virtual void SetAngle(int value);
  TRotation Rotation() const { return FRotation; }
  virtual void SetRotation(TRotation value);
  TCenterPoint CenterPoint() const { return FCenterPoint; }
  virtual void SetCenterPoint(TCenterPoint value);
  // Unlike the other colours, this one has neither a getter nor a field in this class.
  virtual void SetBlinkColor(TColor value);
  int BevelWidth() const { return FBevelWidth; }
  virtual void SetBevelWidth(int value);
  TFrameStyleEx BorderInner() const { return FBorderInner; }
  virtual void SetBorderInner(TFrameStyleEx value);
  TFrameStyleEx BorderOuter() const { return FBorderOuter; }
  virtual void SetBorderOuter(TFrameStyleEx value);
  TSides BorderSides() const { return FBorderSides; }
  virtual void SetBorderSides(TSides value);
  TColor BorderColor() const { return FBorderColor; }
  virtual void SetBorderColor(TColor value);
  TColor BorderHighlight() const { return FBorderHighlight; }
  virtual void SetBorderHighlight(TColor value);
  TColor BorderShadow() const { return FBorderShadow; }
  virtual void SetBorderShadow(TColor value);
  int BorderWidth() const { return FBorderWidth; }
  virtual void SetBorderWidth(int value);
  TRzCondenseCaption CondenseCaption() const { return FCondenseCaption; }
  virtual void SetCondenseCaption(TRzCondenseCaption value);
  TColor FlatColor() const { return FFlatColor; }
  virtual void SetFlatColor(TColor value);
  int FlatColorAdjustment() const { return FFlatColorAdjustment; }
  virtual void SetFlatColorAdjustment(int value);
  TColor FlyByColor() const { return FFlyByColor; }
  virtual void SetFlyByColor(TColor value);
  bool FlyByEnabled() const { return FFlyByEnabled; }
  virtual void SetFlyByEnabled(bool value);
  bool LightTextStyle() const { return FLightTextStyle; }
  virtual void SetLightTextStyle(bool value);
  TTextStyle TextStyle() const { return FTextStyle; }
  virtual void SetTextStyle(TTextStyle value);
  TColor HighlightColor() const { return FHighlightColor; }
  virtual void SetHighlightColor(TColor value);
  TColor ShadowColor() const { return FShadowColor; }
  virtual void SetShadowColor(TColor value);
  int ShadowDepth() const { return FShadowDepth; }
  virtual void SetShadowDepth(int value);
  int TextMargin() const { return FTextMargin; }
  virtual void SetTextMargin(int value);

  // Answers null when no controller is set and also once the controller has been destroyed, so
  // test the result on each use and do not keep the pointer.
  TRzFrameController* FrameController() const { return FFrameController; }
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  // Only stores the mask. Nothing is read again from the controller and nothing is repainted here.
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrameControllerNotifications = value;
  }
  void UpdateFromFrameController() override;

  // The form has set every property.
  virtual void Loaded();
  // Sizes the label to its text, borders and margin (with AutoSize).
  virtual void AdjustBounds();

  // Painting, exposed for pictures.
  void Paint(TCanvas& canvas);

 protected:
  // repaint() paints a visible label before it returns, where update() would wait for the event
  // loop and let controls of one blink step change at different moments.
  void RepaintBlink() override { repaint(); }
  // This method and RemoveFrameExtent change the caller's rectangle in place and, being const,
  // leave the label's own settings alone.
  virtual void AddFrameExtent(TRect& rect) const;
  virtual void RemoveFrameExtent(TRect& rect, bool withBorderWidth) const;

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DrawStraightCaption(TCanvas& canvas);
  void DrawCurvedCaption(TCanvas& canvas);
  void PlaceTextVertically(TCanvas& canvas, uint32_t flags, TRect& rect) const;
  QPoint GetRotationCenter() const;
  QPoint GetCurveRadii() const;
  uint32_t CondenseFlag() const;
  TAlignment MirroredAlignment() const;
  void FontChanged();
  int FrameWidth(TFrameStyleEx style) const;
  void SwitchToOutlineFont();

  QString FCaption;
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  // While FParentColor keeps its default of true the label is meant to follow its parent, so this
  // value is only the starting colour.
  TColor FColor = clBtnFace;
  bool FParentColor = true;

  // Zero here goes with roNone in FRotation, so a label nobody configures starts with level,
  // straight text.
  int FAngle = 0;
  int FBevelWidth = 1;
  TFrameStyleEx FBorderInner = fsNone;
  TFrameStyleEx FBorderOuter = fsNone;
  TSides FBorderSides = sdAllSides;
  TColor FBorderColor = clBtnFace;
  TColor FBorderHighlight = clBtnHighlight;
  TColor FBorderShadow = clBtnShadow;
  int FBorderWidth = 0;
  TColor FFlatColor = clBtnShadow;
  int FFlatColorAdjustment = 30;
  // A QPointer, because the controller is a separate object with its own lifetime: it turns null
  // by itself when the controller is destroyed first, and no dangling pointer is left.
  QPointer<TRzFrameController> FFrameController;
  // Starts with every notification accepted, so narrowing what a controller may change is an
  // explicit step.
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;
  // Set explicitly because the enumeration's zero value is cpUpperLeft, not the centre.
  TCenterPoint FCenterPoint = cpCenter;
  TColor FOrigColor = clWindowText;
  bool FFlyByEnabled = false;
  TColor FFlyByColor = clHighlight;
  bool FLightTextStyle = false;
  TTextStyle FTextStyle = tsNormal;
  TRotation FRotation = roNone;
  TColor FHighlightColor = clBtnHighlight;
  TColor FShadowColor = clBtnShadow;
  int FShadowDepth = 2;
  int FTextMargin = 0;
  TRzCondenseCaption FCondenseCaption = ccNone;
  // Has no accessor, so only the class's own code can raise or lower it.
  bool FSettingFontColor = false;
};

}  // namespace tavrino::rz
