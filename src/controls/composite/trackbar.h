/*
 * Declares a Qt slider widget that holds an integer position within a range and reports changes of
 * it through std::function members. The property readers are inline and hand back stored fields,
 * while most setters are virtual and defined out of line. Input and painting arrive through the
 * protected Qt event overrides, with separate virtual steps for track, ticks and thumb so that a
 * subclass can replace one of them alone. The private fields are the state shared by those paths:
 * thumb geometry, cached pictures, and the flags for dragging and paging.
 */
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
class TTimer;
}  // namespace tavrino

namespace tavrino::rz {

class TPressWatch;

enum TThumbStyle : uint8_t { tsBox, tsCustom, tsMixer, tsPointer, tsFlat, tsXPPointer, tsXPBox };
enum TPointerType : uint8_t { ptStandard, ptWin95 };
enum TTickStyle : uint8_t { tkStandard, tkOwnerDraw };

// A slider drawn by itself: a framed track, ticks, and a thumb from pictures of seven styles (or one
// the application supplies). The thumb is dragged, a press on the track pages with repeat, and the
// keys move the position. Track and ticks are kept in a background picture the thumb is laid over.
class TRzTrackBar : public QWidget, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)

 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TPositionChangingEvent = std::function<void(QObject* sender, int newPos, bool& allowChange)>;
  using TRzDrawTrackEvent = std::function<void(TRzTrackBar* trackBar, TCanvas& canvas, const TRect& bounds)>;
  using TDrawTickEvent = std::function<void(TRzTrackBar* trackBar, TCanvas& canvas, QPoint location, int index)>;

  explicit TRzTrackBar(QWidget* parent = nullptr);
  // Has to be defined where TTimer is a complete type, because FRepeatTimer is a unique_ptr to a
  // class that is only forward declared here. An inline or defaulted destructor in this header
  // would not compile for users that see just the declaration.
  ~TRzTrackBar() override;

  int Max() const { return FMax; }
  // Virtual like the setters below it, but a call made from this class's constructor reaches this
  // class's version and not an override. A subclass that needs its own handling of the initial
  // values must apply it in its own constructor.
  virtual void SetMax(int value);
  int Min() const { return FMin; }
  virtual void SetMin(int value);
  int Position() const { return FPosition; }
  virtual void SetPosition(int value);
  int PageSize() const { return FPageSize; }
  // Stored in 16 bits without a range check, so the value wraps: 65536 becomes 0 and -1 becomes
  // 65535. Callers should pass 0 to 65535. Nothing is repainted by this call.
  void SetPageSize(int value) { FPageSize = static_cast<uint16_t>(value); }
  TOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TOrientation value);
  TThumbStyle ThumbStyle() const { return FThumbStyle; }
  virtual void SetThumbStyle(TThumbStyle value);
  TPointerType PointerType() const { return FPointerType; }
  virtual void SetPointerType(TPointerType value);
  const QImage& CustomThumb() const { return FCustomThumb; }
  virtual void SetCustomThumb(const QImage& value);
  TColor HighlightColor() const { return FHighlightColor; }
  virtual void SetHighlightColor(TColor value);
  TColor HotTrackColor() const { return FHotTrackColor; }
  virtual void SetHotTrackColor(TColor value);
  TRzHotTrackColorType HotTrackColorType() const { return FHotTrackColorType; }
  virtual void SetHotTrackColorType(TRzHotTrackColorType value);
  bool ThemeAware() const { return FThemeAware; }
  virtual void SetThemeAware(bool value);
  bool ShowTicks() const { return FShowTicks; }
  virtual void SetShowTicks(bool value);
  TColor TickColor() const { return FTickColor; }
  virtual void SetTickColor(TColor value);
  int TickStep() const { return FTickStep; }
  virtual void SetTickStep(int value);
  TTickStyle TickStyle() const { return FTickStyle; }
  virtual void SetTickStyle(TTickStyle value);
  TColor TrackColor() const { return FTrackColor; }
  virtual void SetTrackColor(TColor value);
  int TrackOffset() const { return FTrackOffset; }
  virtual void SetTrackOffset(int value);
  TFrameStyle TrackFrame() const { return FTrackFrame; }
  virtual void SetTrackFrame(TFrameStyle value);
  TColor TrackFrameColor() const { return FTrackFrameColor; }
  virtual void SetTrackFrameColor(TColor value);
  int TrackWidth() const { return FTrackWidth; }
  virtual void SetTrackWidth(int value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  bool ShowFocusRect() const { return FShowFocusRect; }
  void SetShowFocusRect(bool value);
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  TColor Color() const;
  void SetColor(TColor value);
  void ParentColorChanged() override;

  // The four handlers start out empty. Calling an empty std::function throws
  // std::bad_function_call, so each has to be tested before it is invoked.
  TNotifyEvent OnChange;
  // The last argument is a reference, so a handler answers by writing to it: setting it to false
  // is how the proposed position is refused.
  TPositionChangingEvent OnChanging;
  TRzDrawTrackEvent OnDrawTrack;
  TDrawTickEvent OnDrawTick;

  // Geometry, for callers and pictures.
  QRect ThumbRect() const { return FThumbRct.ToQRect(); }
  // Given as a TRect, whereas ThumbRect converts to a QRect; bring both to one type before
  // comparing them.
  TRect TrackRect() const;
  int ThumbWidth() const { return FThumbWidth; }
  int ThumbHeight() const { return FThumbHeight; }
  bool Sliding() const { return FSliding; }
  bool Paging() const { return FPaging; }
  // The thumb pictures in use: normal, hot, disabled and mask.
  const QImage& ThumbImage() const { return FThumbBmp; }
  // Like the other picture readers, this returns a reference to a member. Copy the QImage to keep
  // a picture past a reload or past the life of the control.
  const QImage& HotThumbImage() const { return FHotThumbBmp; }
  const QImage& DisabledThumbImage() const { return FDisabledBmp; }
  const QImage& MaskImage() const { return FMaskBmp; }

 protected:
  virtual void DrawTrack(TCanvas& canvas);
  virtual void DrawTicks(TCanvas& canvas);
  // Lays the thumb over the background picture, rebuilding that when stale.
  virtual void DrawThumb(QImage& surface);
  // Accepts every position unless overridden, which gives a subclass a place for a rule of its own
  // apart from the OnChanging handler.
  virtual bool CanChangePosition(int newPos) { return true; }
  virtual void DoChange();
  virtual bool DoChanging(int newPos);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FollowRange(int edge);
  void LoadThumbBitmaps();
  void EnsureBackground();
  void Stale();
  void ComputeThumbRect();
  int Travel() const;
  // A left-button press: takes hold of the thumb under the point, or pages towards the point.
  void PressAt(QPoint point);
  void PageAt(QPoint point);
  void EndPaging();
  void ReleaseHold();
  void hideEvent(QHideEvent* event) override;
  void TimerExpired();
  void UpdateCursor(QPoint point);

  int FBorderWidth = 4;
  // The initial range of 0 to 10 holds 11 positions, both ends included, and FPosition starts at
  // its lower end.
  int FMax = 10, FMin = 0;
  TOrientation FOrientation = orHorizontal;
  uint16_t FPageSize = 1;
  int FPosition = 0;
  TTickStyle FTickStyle = tkStandard;
  TColor FTickColor = clBtnShadow;
  int FTickStep = 1;
  TColor FHighlightColor = clHighlight;
  TColor FHotTrackColor = 0x00149BF0;
  TRzHotTrackColorType FHotTrackColorType = htctActual;
  bool FShowTicks = true;
  // Dragging and paging are separate states, and FMouseHeld is a third: the button can be down
  // without either of the other two being set. Code that ends a press has to consider all three.
  bool FSliding = false;
  bool FPaging = false;
  bool FPagingDirInc = false;
  bool FMouseHeld = false;  // the left button went down here and is not yet released
  std::unique_ptr<TTimer> FRepeatTimer;
  // Unlike the fields around it, this pointer has no default value, so the constructor must set it
  // before anything reads it. Being a raw pointer, it is not freed by the member's own
  // destruction.
  TPressWatch* FPressWatch;
  int FLastX = 0, FLastY = 0;
  bool FTabOnEnter = false;
  int FThumbCenterOffsetX = 0, FThumbCenterOffsetY = 0;
  // Thumb height, width and half width are zero until computed, so geometry that depends on them
  // is meaningful only after the thumb's size has been set.
  int FThumbHeight = 0;
  TRect FThumbRct;
  TThumbStyle FThumbStyle = tsPointer;
  int FThumbWidth = 0;
  int FHalfWidth = 0;
  TPointerType FPointerType = ptStandard;
  TColor FTrackColor = cl3DLight;
  // Held in 16 bits although the setter takes an int and the reader returns one, so only 0 to
  // 65535 can be kept. The same goes for FTrackWidth.
  uint16_t FTrackOffset = 20;
  TFrameStyle FTrackFrame = fsStatus;
  TColor FTrackFrameColor = clBtnShadow;
  uint16_t FTrackWidth = 8;
  bool FShowFocusRect = true;
  QImage FThumbBmp, FHotThumbBmp, FMaskBmp, FDisabledBmp, FBackgroundBmp;
  // Starts true because FBackgroundBmp is still a null image; the first drawing therefore finds
  // the background stale and has to build it.
  bool FUpdateBg = true;
  QImage FCustomThumb;
  bool FUseHotThumb = false;
  bool FTransparent = false;
  bool FThemeAware = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
};

}  // namespace tavrino::rz
