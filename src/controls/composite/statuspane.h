/*
 * Declares a status bar cell that draws itself and takes its look from three sources: its own
 * properties, its parent's colour and an optional frame controller. Two flags chain the colours:
 * FillColor falls back to Color, and Color falls back to the parent's, until a setter gives either
 * a value of its own. Derived classes change the look by overriding GetTextRect, DrawFrame and
 * DrawCaption, which Paint brings together, and the width by overriding CalcAutoWidth. Call Loaded
 * once the properties have been set.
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

// One line of text in a framed cell of a status bar: sized to its text on request, blinking in step
// with every other blinking control, and showing the status tips of the application with AutoHint.
class TRzCustomStatusPane : public QWidget, public IRzFrameControllerClient, public TRzBlinkingClient,
                            public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE
                 SetFrameControllerNotifications)

 public:
  explicit TRzCustomStatusPane(QWidget* parent = nullptr);
  ~TRzCustomStatusPane() override;

  const QString& Caption() const { return FCaption; }
  virtual void SetCaption(const QString& value);
  TAlignment Alignment() const { return FAlignment; }
  virtual void SetAlignment(TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  // Switching it on resizes the pane at once; later changes of caption, offset, default width or
  // font do so too.
  void SetAutoSize(bool value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool value);
  // The width of an automatically sized pane without text; it has no effect while there is a
  // caption.
  int DefaultWidth() const { return FDefaultWidth; }
  virtual void SetDefaultWidth(int value);
  virtual void SetBlinkColor(TColor value);
  int BorderWidth() const { return FBorderWidth; }
  virtual void SetBorderWidth(int value);
  int CaptionOffset() const { return FCaptionOffset; }
  virtual void SetCaptionOffset(int value);
  TColor FillColor() const { return FParentFillColor ? Color() : FFillColor; }
  virtual void SetFillColor(TColor value);
  bool ParentFillColor() const { return FParentFillColor; }
  virtual void SetParentFillColor(bool value);
  TColor FlatColor() const { return FFlatColor; }
  virtual void SetFlatColor(TColor value);
  int FlatColorAdjustment() const { return FFlatColorAdjustment; }
  virtual void SetFlatColorAdjustment(int value);
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  virtual void SetFrameStyle(TFrameStyle value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  TColor Color() const;
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TColor FontColor() const;
  void SetFontColor(TColor value);
  // The colour the text is drawn in now.
  TColor CurrentColor() const { return FCurrentColor; }

  TRzFrameController* FrameController() const { return FFrameController; }
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  // Stores the mask only; it takes effect the next time UpdateFromFrameController runs.
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrameControllerNotifications = value;
  }
  void UpdateFromFrameController() override;

  // Themes are never on here.
  bool UseThemes() const { return false; }
  virtual void Loaded();
  // The width the text needs: DefaultWidth for an empty caption.
  virtual int CalcAutoWidth() const;

  // Draws frame and text without the bar's grip, which only paintEvent adds.
  void Paint(TCanvas& canvas);

 protected:
  // Repaints at once instead of queuing an update, so that the colour change shows without waiting
  // for the event loop.
  void RepaintBlink() override { repaint(); }
  virtual TRect GetTextRect() const;
  virtual void DrawCaption(TCanvas& canvas, const QString& text);
  virtual void DrawFrame(TCanvas& canvas);
  virtual void UpdateAutoWidth();
  // Whether Rect (pane coordinates) reaches the right edge of a status bar with a size grip.
  bool IsUnderSizeGrip(const QRect& rect) const;

  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FontChanged();

  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
  // True exactly while the pane is installed as an event filter on the application, so SetAutoHint
  // must remain the only place that changes it.
  bool FAutoHint = false;
  int FDefaultWidth = 40;
  int FBorderWidth = 1;
  QString FCaption;
  // Distance of the text from the edge of the text area it is aligned to; drawing adds one more
  // pixel. Centred text ignores it.
  int FCaptionOffset = 2;
  bool FParentFillColor = true;
  // Not read while FParentFillColor is true; switching that off copies the colour shown at that
  // moment into it.
  TColor FFillColor = clBtnFace;
  TColor FFlatColor = clBtnShadow;
  // Lightness change applied to FFlatColor for the flat outline only; a controller that supplies
  // the frame colour resets it to 0.
  int FFlatColorAdjustment = 30;
  TFrameStyle FFrameStyle = fsFlat;
  // Becomes null by itself when the controller is destroyed first, so the destructor and
  // SetFrameController do not call a dead object.
  QPointer<TRzFrameController> FFrameController;
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;
  // Decides about both fills: the background in Color and the text area in FillColor are drawn
  // only when it is false.
  bool FTransparent = true;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
};

// Adds nothing but a meta-object and name of its own to the base class.
class TRzStatusPane : public TRzCustomStatusPane {
  Q_OBJECT
 public:
  using TRzCustomStatusPane::TRzCustomStatusPane;
};

}  // namespace tavrino::rz
