#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/framecontroller.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

enum TRzGridStyle : uint8_t { gsDots, gsDottedLines, gsSolidLines };

// The framed container of the controls: outer and inner borders with a band of border colour between,
// a plain or gradient background, an optional grid and an aligned caption. Children never overlap the
// borders: they are aligned inside AdjustClientRect.
class TRzCustomPanel : public QWidget, public IRzFrameControllerClient, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE SetAlignProperty)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE SetFrameControllerNotifications)

 public:
  explicit TRzCustomPanel(QWidget* parent = nullptr);
  ~TRzCustomPanel() override;

  // The class library's panel properties.
  TAlign Align() const;
  virtual void SetAlign(TAlign value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  int BevelWidth() const;
  void SetBevelWidth(int value);
  int BorderWidth() const;
  void SetBorderWidth(int value);
  const QString& Caption() const;
  void SetCaption(const QString& value);
  TColor Color() const;
  void SetColor(TColor value);
  bool ParentColor() const;
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  bool FullRepaint() const;
  void SetFullRepaint(bool value);

  TAlignmentVertical AlignmentVertical() const;
  void SetAlignmentVertical(TAlignmentVertical value);
  TFrameStyleEx BorderInner() const;
  virtual void SetBorderInner(TFrameStyleEx value);
  TFrameStyleEx BorderOuter() const;
  virtual void SetBorderOuter(TFrameStyleEx value);
  TSides BorderSides() const;
  virtual void SetBorderSides(TSides value);
  TColor BorderColor() const;
  void SetBorderColor(TColor value);
  TColor BorderHighlight() const;
  void SetBorderHighlight(TColor value);
  TColor BorderShadow() const;
  void SetBorderShadow(TColor value);
  TColor FlatColor() const;
  void SetFlatColor(TColor value);
  int FlatColorAdjustment() const;
  void SetFlatColorAdjustment(int value);
  TRzFrameController* FrameController() const;
  void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const;
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value);
  TRzGradientColorStyle GradientColorStyle() const;
  virtual void SetGradientColorStyle(TRzGradientColorStyle value);
  TColor GradientColorStart() const;
  void SetGradientColorStart(TColor value);
  TColor GradientColorStop() const;
  void SetGradientColorStop(TColor value);
  TGradientDirection GradientDirection() const;
  void SetGradientDirection(TGradientDirection value);
  TColor GridColor() const;
  void SetGridColor(TColor value);
  TRzGridStyle GridStyle() const;
  void SetGridStyle(TRzGridStyle value);
  int GridXSize() const;
  void SetGridXSize(int value);
  int GridYSize() const;
  void SetGridYSize(int value);
  void SetGridSize(int xSize, int ySize);
  bool PaintClientArea() const;
  void SetPaintClientArea(bool value);
  bool ShowGrid() const;
  void SetShowGrid(bool value);
  bool Transparent() const;
  virtual void SetTransparent(bool value);
  int TextMargin() const;
  void SetTextMargin(int value);
  int TextMarginVertical() const;
  void SetTextMarginVertical(int value);
  bool WordWrap() const;
  void SetWordWrap(bool value);
  TRzVisualStyle VisualStyle() const;
  virtual void SetVisualStyle(TRzVisualStyle value);

  // Called at the end of painting.
  std::function<void(TRzCustomPanel*)> OnPaint;

  // Keeps the bottom edge of a bottom-aligned panel and the right edge of a right-aligned one.
  virtual void SetBounds(int left, int top, int width, int height);
  void SetWidth(int value) { SetBounds(x(), y(), value, height()); }
  void SetHeight(int value) { SetBounds(x(), y(), width(), value); }

  // Shrinks Rect by the borders on the sides they are drawn (and by BorderWidth when asked).
  virtual void AdjustRectForBorders(TRect& rect, bool includeBorderWidth) const;
  // The rectangle inside the borders (the class library's ClientRect of this panel).
  virtual TRect GetClientRect() const;
  // Where the children are aligned.
  virtual void AdjustClientRect(TRect& rect) const;
  virtual TRect GetControlRect() const;
  virtual QPoint GetContentOffset() const;
  QPoint GetMousePos() const;
  virtual void GetGradientColors(TColor& start, TColor& stop) const;
  virtual void GetFlatColors(TColor& color, int& adjustment) const;
  // The area repainted when the panel is resized from its current size: all of it, or only the
  // strips holding the right and bottom borders.
  QRegion ResizeInvalidation(QSize newSize) const;

  void UpdateFromFrameController() override;
  // Lays the aligned children out again.
  void Realign();

 protected:
  virtual void Paint(TCanvas& canvas);
  virtual void DrawCaption(TCanvas& canvas, TRect rect);
  virtual void DrawGrid(TCanvas& canvas, const TRect& rect);
  virtual void AlignControls();
  virtual void CaptionChanged() {}
  // The state changes of the class library's component messages.
  virtual void EnabledChanged();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateStaticContents();

  struct Private;
  std::unique_ptr<Private> d;

  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }
};

class TRzPanel : public TRzCustomPanel {
  Q_OBJECT
 public:
  using TRzCustomPanel::TRzCustomPanel;
};

}  // namespace tavrino::rz
