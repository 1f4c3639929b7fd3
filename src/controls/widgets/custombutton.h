#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "controls/base/controltypes.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QAction;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TPressWatch;

// The colour a control with ParentColor takes: its parent's "Color", or the button face.
TColor ParentColorOf(const QWidget* control);

// The base of the library's windowed buttons: a caption with 3-D text styles, a pressed face while the
// left button is held inside, hot tracking, and an action that supplies caption, state and click.
class TRzCustomButton : public QWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;

  explicit TRzCustomButton(QWidget* parent = nullptr);
  ~TRzCustomButton() override;

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  TColor Color() const;
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  QAction* Action() const { return FAction; }
  virtual void SetAction(QAction* action);
  void ParentColorChanged() override;

  TAlignmentVertical AlignmentVertical() const { return FAlignmentVertical; }
  virtual void SetAlignmentVertical(TAlignmentVertical value);
  bool HotTrack() const { return FHotTrack; }
  virtual void SetHotTrack(bool value);
  TColor HotTrackColor() const { return FHotTrackColor; }
  void SetHotTrackColor(TColor value);
  TRzHotTrackColorType HotTrackColorType() const { return FHotTrackColorType; }
  void SetHotTrackColorType(TRzHotTrackColorType value);
  TColor HighlightColor() const { return FHighlightColor; }
  virtual void SetHighlightColor(TColor value);
  bool LightTextStyle() const { return FLightTextStyle; }
  virtual void SetLightTextStyle(bool value);
  TTextStyle TextStyle() const { return FTextStyle; }
  virtual void SetTextStyle(TTextStyle value);
  TColor TextHighlightColor() const { return FTextHighlightColor; }
  virtual void SetTextHighlightColor(TColor value);
  TColor TextShadowColor() const { return FTextShadowColor; }
  virtual void SetTextShadowColor(TColor value);
  int TextShadowDepth() const { return FTextShadowDepth; }
  virtual void SetTextShadowDepth(int value);
  bool ThemeAware() const { return FThemeAware; }
  virtual void SetThemeAware(bool value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);

  // Visual themes are never active here.
  virtual bool UseThemes() const;
  virtual bool Focused() const { return hasFocus(); }
  // OnClick, or else the action.
  virtual void Click();

  TNotifyEvent OnClick;

 protected:
  // Paints under the control before Paint when Transparent; the parent already shows through here.
  virtual void DrawTransparentBackground(TCanvas& canvas) {}
  virtual void RefreshFace() {}
  virtual void RefreshFocus() { repaint(); }
  virtual QRect GetHoverRect() const { return rect(); }
  // Draws the caption with the text style into Rect, placed vertically by AlignmentVertical; Rect
  // leaves with the caption's place.
  virtual void DrawStyledCaption(TCanvas& canvas, TRect& rect, uint32_t flags);
  // A press completed inside the control, the space key released, or the accelerator.
  virtual void ClickCompleted() = 0;
  virtual void Paint(TCanvas& canvas) {}
  // The caption's accelerator was pressed.
  virtual void DialogChar();
  // Takes the action's caption, enabled state, hint and visibility; on linking only where the control
  // still has its default.
  virtual void ActionChange(QAction* action, bool checkDefaults);
  virtual void CaptionChanged() { repaint(); }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

  TAlignmentVertical FAlignmentVertical = avCenter;
  TColor FHotTrackColor = 0x00149BF0;
  TRzHotTrackColorType FHotTrackColorType = htctActual;
  TColor FHighlightColor = clHighlight;
  bool FLightTextStyle = false;
  TTextStyle FTextStyle = tsNormal;
  TColor FTextHighlightColor = clBtnHighlight;
  TColor FTextShadowColor = clBtnShadow;
  int FTextShadowDepth = 2;
  bool FDragging = false;          // the left button went down here and is held
  bool FHotTrack = false;
  bool FMouseOverButton = false;
  bool FShowDownVersion = false;   // paint the pressed face now
  bool FTransparent = false;
  bool FThemeAware = true;

 private:
  void UpdateAccelerator();
  // The left press ends without its release reaching the control: no click.
  void PressLost();

  QString FCaption;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  QPointer<QAction> FAction;
  int FShortcutId = 0;
  TPressWatch* FPressWatch;
};

}  // namespace tavrino::rz
