/*
 * Declares the arrow button pair and the state it shares with its two buttons. Glyphs, glyph
 * counts and delays live in the buttons and are read back from them, while alignment, direction,
 * orientation, colour and flatness are kept here. The protected virtual methods are the steps
 * between a button's event and the public notifications, so a subclass can change one step without
 * replacing the rest.
 */
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "platform/base/colors.h"

namespace tavrino::rz {

class TRzControlButton;

enum TSpinDirection : uint8_t { sdUpDown, sdLeftRight };

// A pair of repeating arrow buttons, stacked (vertical) or side by side (horizontal). A press first
// gives the focus to FocusControl (or to the pair when it is a tab stop); when that fails the press is
// dropped.
class TRzSpinButtons : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE SetAlignProperty)
  Q_PROPERTY(int Color READ GetColor WRITE SetColor)
 public:
  explicit TRzSpinButtons(QWidget* parent = nullptr);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  TSpinDirection Direction() const { return FDirection; }
  virtual void SetDirection(TSpinDirection value);
  TOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TOrientation value);
  virtual TColor GetColor() const { return FColor; }
  virtual void SetColor(TColor value);
  bool Flat() const { return FFlat; }
  virtual void SetFlat(bool value);
  int Delay() const;
  void SetDelay(int value);
  int InitialDelay() const;
  void SetInitialDelay(int value);
  QWidget* FocusControl() const { return FFocusControl; }
  // The control is not owned. The QPointer turns null when it is destroyed, and presses then skip
  // it.
  void SetFocusControl(QWidget* value) { FFocusControl = value; }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  // A glyph replaces the arrow; an empty one brings the arrow back.
  virtual QImage GetGlyphUpRight() const;
  virtual void SetGlyphUpRight(const QImage& value);
  virtual QImage GetGlyphDownLeft() const;
  virtual void SetGlyphDownLeft(const QImage& value);
  virtual int GetNumGlyphsUpRight() const;
  virtual void SetNumGlyphsUpRight(int value);
  virtual int GetNumGlyphsDownLeft() const;
  virtual void SetNumGlyphsDownLeft(int value);
  // Kept up to date by ArrowGlyphChanged: true while the button has a non-null glyph in place of
  // its arrow.
  bool CustomUpRightGlyph() const { return FCustomUpRightGlyph; }
  bool CustomDownLeftGlyph() const { return FCustomDownLeftGlyph; }

  TRzControlButton* UpRightButton() const { return FUpRightButton; }
  TRzControlButton* DownLeftButton() const { return FDownLeftButton; }

  // Either may stay empty; UpRightClick and DownLeftClick test it before calling.
  TNotifyEvent OnUpRightClick, OnDownLeftClick;

 protected:
  // Runs from the constructor, where a subclass's override is not yet in effect, so the two
  // initial buttons come from this class's version.
  virtual TRzControlButton* CreateArrowButton();
  virtual void ArrowButtonClicked(QObject* sender);
  virtual void ArrowButtonPressed(QObject* sender, Qt::MouseButton button, bool& abort);
  virtual void ArrowGlyphChanged(TRzControlButton* sender);
  virtual void ArrangeButtons(int width, int height);
  virtual void UpRightClick();
  virtual void DownLeftClick();

  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The Align property is declared as int, so its writer converts to TAlign.
  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }

  TAlign FAlign = alNone;
  TSpinDirection FDirection = sdUpDown;
  TOrientation FOrientation = orVertical;
  // Both buttons are created as children of the pair, so Qt deletes them with it.
  TRzControlButton* FUpRightButton = nullptr;
  TRzControlButton* FDownLeftButton = nullptr;
  QPointer<QWidget> FFocusControl;
  bool FFlat = false;
  bool FCustomUpRightGlyph = false;
  bool FCustomDownLeftGlyph = false;
  bool FTabStop = false;
  TColor FColor = clBtnFace;
};

}  // namespace tavrino::rz
