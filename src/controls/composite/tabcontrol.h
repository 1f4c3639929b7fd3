#pragma once
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/base/parentcolor.h"
#include "controls/composite/tabdata.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
struct TCanvasFont;
}  // namespace tavrino

namespace tavrino::rz {

class TCustomImageList;
class TRzTabRegionCache;

// A tab's caption line split at its accelerator: the part before the first "&", the character after
// it (none for "&&", which stands for one "&", or for a final "&") and the rest.
struct TAcceleratedLine {
  QString Before, Key, After;
  bool Underlined = false;
};
TAcceleratedLine SplitAccelerator(const QString& line);
// The accelerator character of a caption, or a null character.
QChar CaptionAccelerator(const QString& caption);

using TRzTabChangingEvent = std::function<void(QObject* sender, int newIndex, bool& allowChange)>;
using TRzTabCloseEvent = std::function<void(QObject* sender, bool& allowClose)>;
using TRzGetTextColorEvent =
    std::function<void(QObject* sender, int tabIndex, TRzTextStyle style, TColor& color, bool& handled)>;
using TRzPaintBackgroundEvent =
    std::function<void(QObject* sender, TCanvas& canvas, const TRect& rect, bool& handled)>;
using TRzPaintCardBackgroundEvent =
    std::function<void(QObject* sender, TCanvas& canvas, int row, const TRect& rect, bool& handled)>;
using TRzPaintTabBackgroundEvent =
    std::function<void(QObject* sender, TCanvas& canvas, int tabIndex, const TRect& rect, bool& handled)>;
using TRzTabOrderChangeEvent = std::function<void(QObject* sender, int oldIndex, int newIndex)>;
using TRzTabDraggingEvent = std::function<void(QObject* sender, int tabIndex, bool& allowDrag)>;
using TRzNotifyEvent = std::function<void(QObject* sender)>;

// A row, or several rows, of tabs along one side of a card, with one current tab. Everything is drawn
// into one off-screen image: the stacked cards of the rows, each tab as a polygon in one of six styles,
// the card frame that opens under the current tab and its shadow. Tabs are laid out as if they stood
// on top of the card running left to right ("layout coordinates") and mapped onto the chosen side.
// A single row too long for the control scrolls; a scroller, a close button, a close glyph on the
// current tab and a tab menu button live in it as children.
class TRzCustomTabControl : public QWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)

 public:
  explicit TRzCustomTabControl(QWidget* parent = nullptr);
  ~TRzCustomTabControl() override;

  TRzTabDataList& Tabs();
  const TRzTabDataList& Tabs() const;

  // The class library's control colour (the card), clBtnFace at creation.
  TColor Color() const;
  void SetColor(TColor value);
  // The control's own hint, shown where no tab hint replaces it.
  QString Hint() const;
  void SetHint(const QString& value);
  // Whether the Tab key stops at the control; a click takes the focus only on the current tab.
  bool TabStop() const;
  void SetTabStop(bool value);

  bool AlignTabs() const;
  virtual void SetAlignTabs(bool value);
  bool AllowTabDragging() const;
  void SetAllowTabDragging(bool value);
  TColor BackgroundColor() const;
  virtual void SetBackgroundColor(TColor value);
  bool BoldCurrentTab() const;
  virtual void SetBoldCurrentTab(bool value);
  TColor ButtonColor() const;
  virtual void SetButtonColor(TColor value);
  bool UseColoredTabs() const;
  virtual void SetUseColoredTabs(bool value);
  int CutCornerSize() const;
  virtual void SetCutCornerSize(int value);
  TColor DragIndicatorColor() const;
  void SetDragIndicatorColor(TColor value);
  TColor FlatColor() const;
  virtual void SetFlatColor(TColor value);
  int FlatColorAdjustment() const;
  virtual void SetFlatColorAdjustment(int value);
  TRzHorizontalAlignment ImageAlignment() const;
  virtual void SetImageAlignment(TRzHorizontalAlignment value);
  int ImageMargin() const;
  virtual void SetImageMargin(int value);
  TRzImagePosition ImagePosition() const;
  virtual void SetImagePosition(TRzImagePosition value);
  TRzVerticalAlignment ImageAlignmentVertical() const;
  virtual void SetImageAlignmentVertical(TRzVerticalAlignment value);
  bool HotTrack() const;
  virtual void SetHotTrack(bool value);
  TColor HotTrackColor() const;
  virtual void SetHotTrackColor(TColor value);
  TRzTabHotTrackColorSource HotTrackColorSource() const;
  virtual void SetHotTrackColorSource(TRzTabHotTrackColorSource value);
  TRzHotTrackColorType HotTrackColorType() const;
  virtual void SetHotTrackColorType(TRzHotTrackColorType value);
  TRzTabHotTrackStyle HotTrackStyle() const;
  virtual void SetHotTrackStyle(TRzTabHotTrackStyle value);
  TCustomImageList* Images() const;
  virtual void SetImages(TCustomImageList* value);
  int Margin() const;
  virtual void SetMargin(int value);
  bool MultiLine() const;
  virtual void SetMultiLine(bool value);
  bool ParentBackgroundColor() const;
  virtual void SetParentBackgroundColor(bool value);
  int RowIndent() const;
  virtual void SetRowIndent(int value);
  int RowOverlap() const;
  virtual void SetRowOverlap(int value);
  bool ShowCardFrame() const;
  virtual void SetShowCardFrame(bool value);
  bool ShowCloseButton() const;
  virtual void SetShowCloseButton(bool value);
  bool ShowCloseButtonOnActiveTab() const;
  virtual void SetShowCloseButtonOnActiveTab(bool value);
  bool ShowMenuButton() const;
  virtual void SetShowMenuButton(bool value);
  bool SortTabMenu() const;
  void SetSortTabMenu(bool value);
  bool ShowFocusRect() const;
  virtual void SetShowFocusRect(bool value);
  bool ShowFullFrame() const;
  virtual void SetShowFullFrame(bool value);
  bool ShowShadow() const;
  virtual void SetShowShadow(bool value);
  bool SoftCorners() const;
  virtual void SetSoftCorners(bool value);
  int TabOverlap() const;
  virtual void SetTabOverlap(int value);
  TOrientation TextOrientation() const;
  virtual void SetTextOrientation(TOrientation value);
  TRzTabColors& TabColors();
  virtual void SetTabColors(const TRzTabColors& value);
  int TabHeight() const;
  virtual void SetTabHeight(int value);
  bool TabHints() const;
  virtual void SetTabHints(bool value);
  int TabIndex() const;
  virtual void SetTabIndex(int value);
  TRzTabOrientation TabOrientation() const;
  virtual void SetTabOrientation(TRzTabOrientation value);
  virtual void SetTabRegionCacheSize(int value);
  TRzTabSequence TabSequence() const;
  virtual void SetTabSequence(TRzTabSequence value);
  TRzTabStyle TabStyle() const;
  virtual void SetTabStyle(TRzTabStyle value);
  int TabWidth() const;
  virtual void SetTabWidth(int value);
  TRzTextColors& TextColors();
  virtual void SetTextColors(const TRzTextColors& value);
  TRzHorizontalAlignment TextAlignment() const;
  virtual void SetTextAlignment(TRzHorizontalAlignment value);
  TRzVerticalAlignment TextAlignmentVertical() const;
  virtual void SetTextAlignmentVertical(TRzVerticalAlignment value);
  bool Transparent() const;
  virtual void SetTransparent(bool value);
  bool UseGradients() const;
  virtual void SetUseGradients(bool value);

  // The tab depth across the row, computed by the layout; stored in forms as "FixedDimension".
  int FixedDimension() const;
  void SetFixedDimension(int value);
  int RowExtent() const;
  int FirstInView() const;
  bool ScrollerNeeded() const;
  TRzTabRegionCache& TabRegionCache();
  // The hot (under the pointer) tab, -1 for none.
  int HotTrackIndex() const;

  // Streaming: while Loading, TabIndex is only stored; Loaded validates everything.
  bool Loading = false;
  virtual void Loaded();

  // Layout (the tab layout rules), in client coordinates unless said otherwise.
  void UpdateLayout();
  TRect ClientBox() const;  // right and bottom inclusive
  int TabAreaExtent() const;
  TRect TabAreaRect() const;  // inclusive
  int TabAreaLength() const;
  int ButtonWidth() const;
  int ButtonHeight() const;
  // A tab's size from its content size.
  QSize AddTabDecoration(QSize content) const;
  int OverlapFor(int x) const;
  QPoint MapLogicalPoint(QPoint p) const;
  TRect MapLogicalRect(const TRect& r) const;
  TRect TabLayoutRect(int index) const;
  TRect TabClientRect(int index) const;
  TRect CardRect(int row) const;  // inclusive; (0, 0, 0, 0) when there is none
  // Where the children go: right and bottom excluded.
  TRect DisplayRect() const;
  int ScrollOffset() const;
  bool TabInView(const TRzTabData* tab) const;
  bool TabIndexInView(int index) const;
  void ScrollTabs(bool forward);
  int GetExtentOfAllTabs() const;
  void ScrollUpRight();
  void ScrollDownLeft();

  // Shapes (tab polygons in layout and client coordinates, and their regions).
  std::vector<QPoint> TabPolygon(int index) const;
  std::vector<QPoint> TabClientPolygon(int index) const;
  // None (an empty region) for a polygon of fewer than 3 points.
  QRegion TabRegion(int index, const TRect& clientRect);
  // The content rectangle of a tab whose client rectangle is Rect.
  TRect TabContentRect(const TRect& rect) const;
  // The current tab's close glyph within its content rectangle; (0, 0, 0, 0) where it has no room.
  TRect ActiveTabCloseRect(const TRect& content) const;

  // Input.
  int TabAtPos(int x, int y);
  bool CanChange(int index);
  void CloseActiveTab();

  // Measuring in the tab font.
  QSize TextExtent(const QString& caption, bool bold);
  QSize SampleMetric();
  QSize TabContentSize(int index);
  static QStringList SplitCaption(const QString& caption);

  TRzNotifyEvent OnChange, OnPageChange, OnTabClick, OnScrolledTabs;
  TRzTabChangingEvent OnChanging;
  TRzTabCloseEvent OnClose;
  TRzGetTextColorEvent OnGetTextColor;
  TRzPaintBackgroundEvent OnPaintBackground;
  TRzPaintCardBackgroundEvent OnPaintCardBackground;
  TRzPaintTabBackgroundEvent OnPaintTabBackground;
  TRzTabOrderChangeEvent OnTabOrderChange;
  TRzTabDraggingEvent OnTabDragging;
  // A tab dropped on the control: the class library's drop event, after the tab moved.
  std::function<void(QObject* sender, QObject* source, int x, int y)> OnDragDrop;

  virtual void DoChanging(int newIndex, bool& allowChange);
  virtual void DoGetTextColor(int tabIndex, TRzTextStyle style, TColor& color, bool& handled);
  virtual void Recalculate();
  virtual void DoTabClick();
  virtual void InvalidateTabs();
  virtual void DoPaintBackground(TCanvas& canvas, const TRect& rect, bool& handled);
  virtual void DoPaintCardBackground(TCanvas& canvas, int row, const TRect& rect, bool& handled);
  virtual void DoPaintTabBackground(TCanvas& canvas, int tabIndex, const TRect& rect, bool& handled);
  // Shows the drop indicator at Rect, or takes it away when it is shown there.
  virtual void DrawDragIndicator(const TRect& rect);
  virtual void RemoveActiveTab() {}
  virtual void MoveActiveTab(int) {}
  virtual bool TabIndexLocked() { return false; }
  // The tabs were renumbered under the current one (a tab before it hidden or shown): the index follows
  // its tab without the change protocol, for the current tab stays the same.
  void FollowCurrentTab(int value);
  // The index of the tab an OnChanging handler was asked about, after the handler changed the tabs;
  // -1 when it is gone.
  virtual int TabAfterChanging(const TRzTabData* tab) const;
  virtual void SetCalcNeeded(bool value);
  virtual void SetShowCard(bool value);
  virtual void SetRowExtent(int value);
  virtual void Change();
  virtual void HideAllTabs() {}
  virtual void ShowAllTabs() {}
  virtual void DoTabOrderChange(int oldIndex, int newIndex);
  virtual bool DoTabDragging(int tabIndex);
  virtual void PageChange();
  virtual bool CanClose();

  // The frame colour of the outlines and of the buttons: FlatColor adjusted.
  TColor FrameColor() const;
  // The scroller, close button, close glyph and menu button, each made on first need.
  QWidget* Scroller() const;
  QWidget* CloseButton() const;
  QWidget* ActiveTabCloseButton() const;
  QWidget* MenuButton() const;
  // Timing of drag auto-scrolling.
  int DragScrollInitialDelay() const;
  int DragScrollDelay() const;
  bool Dragging() const;
  // The drop indicator's overlay, none until a drag shows it.
  QWidget* DragIndicator() const;

 protected:
  // Paints everything into the buffer; the paint event copies it out.
  virtual void Paint(TCanvas& canvas);
  void PaintTab(TCanvas& canvas, int index);
  void PaintCard(TCanvas& canvas, int row);
  void PaintTabBackground(TCanvas& canvas, int index, const TRect& rect);
  void PaintTabContent(TCanvas& canvas, int index, const TRect& rect);
  void RunCommands(TCanvas& canvas);
  void DrawTabTextLine(TCanvas& canvas, int x, int y, const QString& line);
  bool CloseGlyphFits() const;
  void AddCardOutline(int row);
  void AddShadow(const TRect& card);

  void CalcTabRects();
  // A tab's along-row length cut to the room of its row.
  int TabLength(int index, int room) const;
  int ButtonBase() const;
  int CountRows();
  void PlaceTabs();
  void JustifyRows();
  void MoveRowToFront();
  bool MakeCurrent(int value);
  bool CheckScrollerNeeded() const;
  void PositionScroller();
  void PositionCloseButton();
  void PositionMenuButton();
  QPoint ButtonPosition(int offset, int w, int h) const;
  // The close glyph shows only while the current tab is in view: a hidden tab or one scrolled away
  // has no place for it, and a glyph left where it was would close a tab the user cannot see.
  void UpdateActiveTabCloseButton();
  // Positions the buttons and aligns the children inside DisplayRect.
  virtual void AlignControls();
  // The parent's colour, for ParentBackgroundColor.
  void ParentColorChanged() override;
  // The control's colour changed.
  virtual void ColorChanged();

  void SelectTabFont(TCanvas& canvas, bool bold);
  void RestoreTabFont(TCanvas& canvas);
  QSize LineExtent(TCanvas& canvas, const QString& line);
  TCanvas& Measure();

  void EndHotTrack();
  void HotTrackTick();
  void DragScrollTick();
  void UpdateAccelerators();
  void DragOver(QPoint pos, bool& accept);
  void DragLeave();
  void DragDrop(QPoint pos);
  void CancelDrag();
  TRect IndicatorRect(int index) const;

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace tavrino::rz
