#pragma once
#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "controls/widgets/panel.h"
#include "controls/widgets/toolbutton.h"
#include "platform/base/componentstream.h"

namespace tavrino::rz {

class TRzRegIniFile;
class TRzToolbar;
class TRzToolbarPopupButton;

enum TRzToolbarTextOptions : uint8_t { ttoNoTextLabels, ttoShowTextLabels, ttoSelectiveTextOnRight, ttoCustom };

// One managed control of a toolbar and the name it was added under.
struct TRzToolbarControl {
  QPointer<QWidget> Control;
  QString ControlName;
  const QObject* Key = nullptr;  // the control it was added for, also while that is being freed
  // The control's name now, or the stored one when the control is gone.
  QString Name() const { return Control ? Control->objectName() : ControlName; }
};

// The toolbar's controls in layout order.
class TRzToolbarControlList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRzToolbarControl& Items(int index) { return FItems[static_cast<size_t>(index)]; }
  const TRzToolbarControl& Items(int index) const { return FItems[static_cast<size_t>(index)]; }
  int IndexOf(const QWidget* control) const;
  // Names compare without regard to case.
  int IndexOfName(const QString& controlName) const;
  // The existing index, or the new one at the end.
  int AddControl(QWidget* control);
  int AddControlName(const QString& controlName);
  // The index the entry had, or -1.
  int RemoveControl(const QObject* control);
  int RemoveControlName(const QString& controlName);
  void Move(int from, int to);

 private:
  std::vector<TRzToolbarControl> FItems;
};

// A framed panel that lays its children out itself: one after another in rows of RowHeight (columns when
// vertical), wrapping when a control does not fit, or, with WrapControls off, a chevron at the right end
// that pops up the buttons that do not fit. It sends its button settings to its tool buttons, sizes them
// all by a text-options preset, and saves and restores its controls' order and visibility.
class TRzToolbar : public TRzCustomPanel, public IRzToolButtonHost {
  Q_OBJECT
 public:
  explicit TRzToolbar(QWidget* parent = nullptr);
  ~TRzToolbar() override;

  void SetAlign(TAlign value) override;
  bool AutoResize() const { return FAutoResize; }
  virtual void SetAutoResize(bool value);
  bool AutoStyle() const { return FAutoStyle; }
  void SetAutoStyle(bool value) { FAutoStyle = value; }
  // Tiled over the area inside the borders.
  const QImage& Background() const { return FBackground; }
  virtual void SetBackground(const QImage& value);
  TCustomImageList* Images() const { return FImages; }
  virtual void SetImages(TCustomImageList* value);
  int Margin() const { return FMargin; }
  virtual void SetMargin(int value);
  int TopMargin() const { return FTopMargin; }
  virtual void SetTopMargin(int value);
  TOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TOrientation value);
  int RowHeight() const { return FRowHeight; }
  virtual void SetRowHeight(int value);
  bool ShowButtonCaptions() const { return FShowButtonCaptions; }
  virtual void SetShowButtonCaptions(bool value);
  TButtonLayout ButtonLayout() const { return FButtonLayout; }
  virtual void SetButtonLayout(TButtonLayout value);
  int ButtonWidth() const { return FButtonWidth; }
  virtual void SetButtonWidth(int value);
  int ButtonHeight() const { return FButtonHeight; }
  virtual void SetButtonHeight(int value);
  bool ShowDivider() const { return FShowDivider; }
  virtual void SetShowDivider(bool value);
  TRzToolbarTextOptions TextOptions() const { return FTextOptions; }
  virtual void SetTextOptions(TRzToolbarTextOptions value);
  bool WrapControls() const { return FWrapControls; }
  virtual void SetWrapControls(bool value);
  TRzRegIniFile* RegIniFile() const { return FRegIniFile; }
  virtual void SetRegIniFile(TRzRegIniFile* value);

  void SetBorderInner(TFrameStyleEx value) override;
  void SetBorderOuter(TFrameStyleEx value) override;
  void SetBorderSides(TSides value) override;
  void SetVisualStyle(TRzVisualStyle value) override;
  void SetGradientColorStyle(TRzGradientColorStyle value) override;
  QPoint GetContentOffset() const override;

  TRzToolbarControlList& ToolbarControls() { return FToolbarControls; }
  // The toolbar's own share of a form stream: "ToolbarControls", the managed controls' names in layout order.
  static const TPropertyTable<TRzToolbar>& StreamProperties();
  // After a form stream was read: the streamed names become the layout order of the controls they name.
  void Loaded();
  // The chevron, once it was first needed.
  TRzToolbarPopupButton* ToolbarPopupButton() const { return FToolbarPopupButton; }
  bool ShowToolbarPopupButton() const { return FShowToolbarPopupButton; }
  // How far a control reaches in the direction the controls run: right-to-left they start at the right
  // edge, and those that do not fit pass the left one.
  int ControlEnd(const QWidget* control) const;

  virtual int GetRowHeight(int row) const;
  virtual void PositionControls();
  virtual void UpdateButtonSize(int newWidth, int newHeight, bool showCaptions);
  virtual void AdjustStyleForAlign(TAlign value);
  // Order and visibility of the controls in the settings store, in the section named after the toolbar.
  void SaveLayout();
  void RestoreLayout();
  // Opens the customization dialog, when one is installed.
  void Customize(bool showTextOptions = true);
  using TCustomizeDialog = std::function<void(TRzToolbar& toolbar, bool showTextOptions)>;
  static void SetCustomizeDialog(TCustomizeDialog dialog);

  // The class library's click of the panel (the chevron's pop-up toolbar closes on it).
  virtual void Click();
  TNotifyEvent OnClick;
  TNotifyEvent OnVisibleChanged;

  TCustomImageList* HostImages() const override { return FImages; }
  bool HostShowButtonCaptions() const override { return FShowButtonCaptions; }
  TButtonLayout HostButtonLayout() const override { return FButtonLayout; }
  int HostButtonWidth() const override { return FButtonWidth; }
  int HostButtonHeight() const override { return FButtonHeight; }
  TRzVisualStyle HostVisualStyle() const override { return VisualStyle(); }
  TRzGradientColorStyle HostGradientColorStyle() const override { return GradientColorStyle(); }

 protected:
  virtual void PositionControl(int index, int row, int& pos);
  virtual void CheckAutoResize(bool& value) const;
  virtual void VisibleChanged();
  void AlignControls() override;
  void Paint(TCanvas& canvas) override;
  void DrawCaption(TCanvas&, TRect) override {}
  void childEvent(QChildEvent* event) override;
  bool event(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ForEachToolButton(void (TRzToolButton::*notice)());
  // The last control ends beyond the right margin.
  bool ChevronWanted() const;
  void SetChevronShown(bool shown);
  void PlaceChevron();
  void TellParentOfNewSize();

  bool FAutoResize = true;
  bool FAutoStyle = true;
  QImage FBackground;
  QPointer<TCustomImageList> FImages;
  QMetaObject::Connection FImagesConnection;
  TOrientation FOrientation = orHorizontal;
  int FRowHeight = 25;
  bool FShowDivider = true;
  bool FShowButtonCaptions = false;
  TButtonLayout FButtonLayout = blGlyphLeft;
  int FButtonWidth = 25;
  int FButtonHeight = 25;
  TRzToolbarTextOptions FTextOptions = ttoNoTextLabels;
  bool FUpdatingTextOptions = false;
  bool FWrapControls = true;
  TRzToolbarPopupButton* FToolbarPopupButton = nullptr;
  bool FShowToolbarPopupButton = false;
  bool FCreatingChevron = false;
  QPointer<TRzRegIniFile> FRegIniFile;
  TRzToolbarControlList FToolbarControls;
  std::optional<QStringList> FStreamedNames;
  int FMargin = 4;
  int FTopMargin = 2;
  int FCalculatedRowHeight = 25;
};

// The chevron at the right end of a toolbar that does not wrap: it pops up mirrors of the buttons that do
// not fit, and a mirror clicks the button it stands for.
class TRzToolbarPopupButton : public QWidget {
  Q_OBJECT
 public:
  explicit TRzToolbarPopupButton(TRzToolbar* toolbar);

  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  TRzToolbar* Toolbar() const { return FToolbar; }
  TRzToolButton* SelectedButton() const { return FSelectedButton; }
  void SetSelectedButton(TRzToolButton* value) { FSelectedButton = value; }
  bool IsDown() const { return FDown; }
  // Pops up the buttons beyond the toolbar's right margin; a chosen mirror clicks its button afterwards.
  void ShowPopup();

 protected:
  virtual void DrawBackground(TCanvas& canvas, const TRect& rect, bool down);
  virtual void DrawArrow(TCanvas& canvas, const TRect& rect);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TColor FFrameColor = clBtnShadow;
  TRzToolbar* FToolbar;
  QPointer<TRzToolButton> FSelectedButton;
  bool FPressed = false;
  bool FDown = false;
};

// A button of the chevron's pop-up standing for a button of the toolbar.
class TRzPopupToolButton : public TRzToolButton {
  Q_OBJECT
 public:
  explicit TRzPopupToolButton(TRzToolbar* popupToolbar);

  void SetToolbarPopupButton(TRzToolbarPopupButton* value) { FToolbarPopupButton = value; }
  TRzToolButton* MappedButton() const { return FMappedButton; }
  // Copies the look and state of a button and stands for it.
  void Assign(TRzToolButton* source);
  // Chooses the mapped button and closes the pop-up; the mirror's own click event does not fire.
  void Click() override;

 private:
  TRzToolbar* FToolbar;
  QPointer<TRzToolButton> FMappedButton;
  TRzToolbarPopupButton* FToolbarPopupButton = nullptr;
};

}  // namespace tavrino::rz
