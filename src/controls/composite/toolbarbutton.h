#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "platform/base/colors.h"

class QAction;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// A flat speed button for toolbars: a glyph strip (normal, disabled, clicked, down), a caption that can be
// hidden and brought back, latching groups, and a hot glyph shown while the mouse is over it.
class TRzToolbarButton : public QWidget {
  Q_OBJECT
 public:
  explicit TRzToolbarButton(QWidget* parent = nullptr);

  // The caption shown; while ShowCaption is off it stays empty and a text set is kept in SaveCaption.
  QString GetCaption() const { return FCaption; }
  virtual void SetCaption(const QString& value);
  bool ShowCaption() const { return FShowCaption; }
  virtual void SetShowCaption(bool value);
  // The caption kept while ShowCaption is off.
  QString SaveCaption() const { return FSaveCaption; }
  // The glyph shown: the hot glyph while the pointer is over the button.
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);
  const QImage& HotGlyph() const { return FHotGlyph; }
  // Sets UseHotGlyph; the number of images follows the strip's shape.
  virtual void SetHotGlyph(const QImage& value);
  int HotNumGlyphs() const { return FHotNumGlyphs; }
  virtual void SetHotNumGlyphs(int value);
  bool UseHotGlyph() const { return FUseHotGlyph; }
  void SetUseHotGlyph(bool value);
  bool IgnoreActionCaption() const { return FIgnoreActionCaption; }
  void SetIgnoreActionCaption(bool value) { FIgnoreActionCaption = value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  bool Down() const { return FDown; }
  void SetDown(bool value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value) { FAllowAllUp = value; }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout value);
  QAction* Action() const { return FAction; }
  void SetAction(QAction* value);
  bool MouseOverControl() const { return FMouseOverControl; }

  virtual void Click();
  TNotifyEvent OnClick;

 protected:
  virtual void ActionChange(bool checkDefaults);
  void HotGlyphChanged();
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ShowGlyph(const QImage& glyph, int numGlyphs);
  void RestoreStdGlyph();
  // The accelerator follows the text shown.
  void CaptionChanged();

  bool FChangingGlyph = false;
  QImage FHotGlyph;
  int FHotNumGlyphs = 1;
  bool FUseHotGlyph = false;
  QImage FStdGlyph;
  int FStdNumGlyphs = 0;
  bool FIgnoreActionCaption = false;
  QString FSaveCaption;
  bool FShowCaption = true;
  bool FMouseOverControl = false;

  QString FCaption;
  QImage FGlyph;
  int FNumGlyphs = 1;
  bool FFlat = true;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FPressed = false;
  TButtonLayout FLayout = blGlyphLeft;
  QPointer<QAction> FAction;
  QObject* FAccelerator = nullptr;
};

}  // namespace tavrino::rz
