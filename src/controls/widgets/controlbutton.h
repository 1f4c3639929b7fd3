#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QAction;

namespace tavrino {
class TCanvas;
class TTimer;
}  // namespace tavrino

namespace tavrino::rz {

class TPressWatch;

enum TRzControlButtonStyle : uint8_t { cbsNone, cbsLeft, cbsUp, cbsRight, cbsDown, cbsDropDown };

// A small button drawn as an arrow, a drop-down arrow or a glyph, which can repeat its click while it
// is held: first after InitialDelay, then every Delay milliseconds, on the library's timer.
class TRzControlButton : public QWidget {
  Q_OBJECT
 public:
  explicit TRzControlButton(QWidget* parent = nullptr);
  ~TRzControlButton() override;

  bool Down() const { return FDown; }
  bool Flat() const { return FFlat; }
  virtual void SetFlat(bool value);
  // A strip of 1 to 4 equal images: normal, disabled, down.
  const QImage& Glyph() const { return FGlyph; }
  virtual void SetGlyph(const QImage& value);
  int NumGlyphs() const { return FNumGlyphs; }
  virtual void SetNumGlyphs(int value);
  bool RepeatClicks() const { return FRepeatClicks; }
  void SetRepeatClicks(bool value) { FRepeatClicks = value; }
  int InitialDelay() const { return FInitialDelay; }
  void SetInitialDelay(int value) { FInitialDelay = static_cast<uint16_t>(value); }
  int Delay() const { return FDelay; }
  void SetDelay(int value) { FDelay = static_cast<uint16_t>(value); }
  TRzControlButtonStyle Style() const { return FStyle; }
  virtual void SetStyle(TRzControlButtonStyle value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool MouseOverButton() const { return FMouseOverButton; }
  // The caption an action gives: kept, not drawn (the button shows an arrow or its glyph).
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value) { FCaption = value; }
  QAction* Action() const { return FAction; }
  void SetAction(QAction* value);

  // The class library's click: fires OnClick, or runs the action when there is none.
  virtual void Click();
  TNotifyEvent OnClick;
  // Runs before the press is handled; setting Abort cancels the press silently.
  std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool& Abort)>
      OnMouseDown;
  // When set, replaces the button's own handling of a glyph change (which counts the images).
  std::function<void()> OnGlyphChanged;

 protected:
  virtual void Paint(TCanvas& canvas);
  virtual void PaintGlyphFace(TCanvas& canvas, TRect& rect);
  virtual void PaintArrowButton(TCanvas& canvas, TRect& rect);
  virtual void PaintDropDownButton(TCanvas& canvas, TRect& rect);
  virtual void PaintGlyph(TCanvas& canvas, const TRect& rect);
  virtual QPoint GetGlyphExtent() const;
  void ControlGlyphChanged();
  void UpdateControlHover();
  // What the button takes from its action: the share of every control, and its image as the glyph
  // while the button has no glyph of its own.
  virtual void ActionChange(QAction* sender, bool checkDefaults);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void TimerExpired();
  // Ends a press whose release will never arrive.
  void CancelPress();
  bool Active() const;
  // The arrow and drop-down faces: a border by state, then the fill.
  TRect PaintClassicFace(TCanvas& canvas, const TRect& rect, bool spinEditFace);

  bool FDown = false;
  bool FDragging = false;
  bool FFlat = false;
  bool FMouseOverButton = false;
  QImage FGlyph;
  int FNumGlyphs = 1;
  bool FRepeatClicks = false;
  std::unique_ptr<TTimer> FRepeatTimer;
  uint16_t FInitialDelay = 400;
  uint16_t FDelay = 100;
  TRzControlButtonStyle FStyle = cbsNone;
  TColor FColor = clBtnFace;
  QString FCaption;
  QPointer<QAction> FAction;
  // The glyph is the action's image, which a later image of the action replaces.
  bool FGlyphFromAction = false;
  // A mouse button went down here and has not come up: the window holds the capture.
  bool FCaptured = false;
  TPressWatch* FPressWatch;
};

}  // namespace tavrino::rz
