#pragma once
#include <QWidget>
#include <memory>

#include "controls/base/childalign.h"
#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

class QAction;

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TCustomImageList;
class TPopupMenu;

enum TRzToolStyle : uint8_t { tsButton, tsDropDown };
enum TRzToolButtonState : uint8_t { tbsUp, tbsDisabled, tbsDown, tbsExclusive, tbsDropDown };

// What a tool button takes from the toolbar it sits on, unless told otherwise.
class IRzToolButtonHost {
 public:
  virtual ~IRzToolButtonHost() = default;
  virtual TCustomImageList* HostImages() const = 0;
  virtual bool HostShowButtonCaptions() const = 0;
  virtual TButtonLayout HostButtonLayout() const = 0;
  virtual int HostButtonWidth() const = 0;
  virtual int HostButtonHeight() const = 0;
  virtual TRzVisualStyle HostVisualStyle() const = 0;
  virtual TRzGradientColorStyle HostGradientColorStyle() const = 0;
};

// A toolbar button: an image-list picture chosen by state, an optional caption, an optional drop-down
// menu (the whole button, or a 14-pixel arrow part beside a clickable face), latching Down groups and
// three looks. On a toolbar it takes the toolbar's images, size, layout, captions and look.
class TRzToolButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE SetAlignProperty)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
 public:
  explicit TRzToolButton(QWidget* parent = nullptr);
  ~TRzToolButton() override;

  TAlign Align() const;
  void SetAlign(TAlign value);
  const QString& Caption() const;
  void SetCaption(const QString& value);
  TColor Color() const;
  void SetColor(TColor value);
  // Clicking runs OnClick, or else triggers the action; with either a drop-down button splits.
  QAction* Action() const;
  void SetAction(QAction* value);

  bool AllowAllUp() const;
  virtual void SetAllowAllUp(bool value);
  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment value);
  bool Down() const;
  virtual void SetDown(bool value);
  bool Flat() const;
  virtual void SetFlat(bool value);
  int GroupIndex() const;
  virtual void SetGroupIndex(int value);
  int ImageIndex() const;
  virtual void SetImageIndex(int value);
  int DownIndex() const;
  virtual void SetDownIndex(int value);
  int DisabledIndex() const;
  virtual void SetDisabledIndex(int value);
  int HotIndex() const;
  virtual void SetHotIndex(int value);
  TCustomImageList* Images() const;
  virtual void SetImages(TCustomImageList* value);
  // The list drawn from: the own one, or the toolbar's.
  TCustomImageList* ImageList() const;
  TButtonLayout Layout() const;
  virtual void SetLayout(TButtonLayout value);
  TPopupMenu* DropDownMenu() const;
  virtual void SetDropDownMenu(TPopupMenu* value);
  TRzToolStyle ToolStyle() const;
  virtual void SetToolStyle(TRzToolStyle value);
  bool ShowCaption() const;
  virtual void SetShowCaption(bool value);
  bool Transparent() const;
  virtual void SetTransparent(bool value);
  TRzVisualStyle VisualStyle() const;
  virtual void SetVisualStyle(TRzVisualStyle value);
  TRzGradientColorStyle GradientColorStyle() const;
  virtual void SetGradientColorStyle(TRzGradientColorStyle value);
  TColor SelectionColorStart() const;
  virtual void SetSelectionColorStart(TColor value);
  TColor SelectionColorStop() const;
  virtual void SetSelectionColorStop(TColor value);
  TColor SelectionFrameColor() const;
  virtual void SetSelectionFrameColor(TColor value);
  bool UseToolbarButtonLayout() const;
  virtual void SetUseToolbarButtonLayout(bool value);
  bool UseToolbarButtonSize() const;
  virtual void SetUseToolbarButtonSize(bool value);
  bool UseToolbarShowCaption() const;
  virtual void SetUseToolbarShowCaption(bool value);
  bool UseToolbarVisualStyle() const;
  virtual void SetUseToolbarVisualStyle(bool value);
  // Sizes set here no longer follow the toolbar.
  virtual void SetWidth(int value);
  virtual void SetHeight(int value);

  TRzToolButtonState State() const;
  bool MouseOverButton() const;
  bool InDropDown() const;
  // The tick count when the menu last closed, 0 for none.
  uint32_t DropTime() const;

  // The toolbar's four notices: its captions, button layout, button size or look changed.
  virtual void ToolbarShowCaptionChanged();
  virtual void ToolbarButtonLayoutChanged();
  virtual void ToolbarButtonSizeChanged();
  virtual void ToolbarVisualStyleChanged();
  // Takes every setting from the toolbar at once.
  virtual void SyncWithToolbar();

  // Clicks when allowed: always for tsButton, otherwise unless a menu was just shown.
  virtual void Click();
  virtual void ShowDropDownMenu();
  virtual QPoint GetImageExtent() const;
  virtual void ComputeLayout(TRect& imageRect, TRect& textRect);

  TNotifyEvent OnClick;
  // Fired with the drop-down menu as sender before it shows.
  TNotifyEvent OnDropDown;

 protected:
  virtual void Paint(TCanvas& canvas);
  virtual void PaintFace(TCanvas& canvas, TRect& rect);
  virtual void PaintImage(TCanvas& canvas, const TRect& rect);
  virtual void PaintDropDownArrow(TCanvas& canvas);
  virtual void PaintCaptionText(TCanvas& canvas, const TRect& rect);
  virtual void DropDown();
  virtual void ActionChange(bool checkDefaults);
  // Tells the other buttons of the group that this one went down.
  void NotifyToolGroup();
  void ButtonPressed(int groupIndex, TRzToolButton* sender);
  void UpdateHover();
  // The cursor in client coordinates.
  virtual QPoint CursorPos() const;
  bool FlatLook() const;
  // A drop-down button without OnClick or action: every press shows the menu.
  bool WholeDropDown() const;
  bool Pressed() const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, QPoint pos);
  void MouseUp(Qt::MouseButton button, QPoint pos);
  // The left press ends without its release reaching the button: no click.
  void PressLost();
  void GrowToImages();
  void ImagesChanged();
  IRzToolButtonHost* Host() const;
  void SetAlignProperty(int value) { SetAlign(TAlign(value)); }

  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace tavrino::rz
