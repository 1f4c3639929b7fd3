#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ledscreen/render/dotrender.h"

namespace tavrino {

class TLEDBorder;
class TLEDElement;
class TLEDScreen;
class TMMTimerMgr;

using TOnElementEvent = std::function<void(TLEDScreen* Sender, TLEDElement* Element)>;
using TLEDScreenNotifyEvent = std::function<void(TLEDScreen* Sender)>;

// Process-wide: ScreenDot is the grid step of mouse positioning in dots and the size of an area that
// collapsed to nothing; ScreenSpace the snap distance in dots. Both 1 until set.
void SetScreenDotSpace(int ADot, int ASpace);
int ScreenDot();
int ScreenSpace();

// Pixels per dot of a zoom step (-1 .. 4): 1, 2, 3, 5, 9, 17.
int StepDotSize(int AStep);
// The dot tile "BackGround<step>": Size x Size pixels, the top row and left column black, the rest
// the dark grey of an unlit LED; one black pixel for step -1.
QImage DotTile(int AStep);
// The nearest pixel of the form 1 + k x ASize x ScreenDot, ties going down; 1 below the first step.
int SnapToDotGrid(int APixel, int ASize);

// The simulated LED screen: draws every dot of OriginalWidth x OriginalHeight dots magnified by a zoom
// step, with the screen's border and its areas on top. In design mode areas are selected, moved and
// sized with the mouse and snap to the edges, to each other and to the dot grid; in preview every
// area plays its effect, border and background.
class TLEDScreen : public QWidget {
 public:
  // Tests and benchmarks give their own timer manager; the program's one serves otherwise.
  explicit TLEDScreen(QWidget* AOwner = nullptr, std::shared_ptr<TMMTimerMgr> ATimerMgr = {});
  ~TLEDScreen() override;

  template <class T>
  T* AddElement() {
    return static_cast<T*>(AddElement(std::make_unique<T>()));
  }
  // Links the area, appends it, then runs its Create and RefreshBitmap.
  TLEDElement* AddElement(std::unique_ptr<TLEDElement> AElement);
  void DeleteElement(TLEDElement* AElement);
  void Clear();
  int ElementCount() const { return int(FControlList.size()); }
  TLEDElement* Element(int AIndex) const { return FControlList[AIndex].get(); }
  int IndexOf(const TLEDElement* AElement) const;

  TLEDElement* ActiveElement() const { return FActiveElement; }
  void SetActiveElement(TLEDElement* AValue);
  bool IsPreview() const { return FIsPreview; }
  void SetIsPreview(bool AValue);
  int ScreenType() const { return FScreenType; }
  void SetScreenType(int AValue);
  int OriginalWidth() const { return FOriginalWidth; }
  int OriginalHeight() const { return FOriginalHeight; }
  void SetOriginalWidth(int AValue);
  void SetOriginalHeight(int AValue);
  int Step() const { return FStep; }
  void SetStep(int AValue);
  // Pixels per dot.
  int Size() const { return FSize; }
  int AutoAdsorbSpace() const { return FAutoAdsorbSpace; }

  void Lock() { FIsLock = true; }
  void UnLock() { FIsLock = false; }
  bool IsLocked() const { return FIsLock; }
  void Refresh() { Paint(); }
  // Asks for the back buffer to be composed anew and shown: all of it, or only the pixels of ARect.
  void Paint(const QRect& ARect = {});
  // Only the pixels of ARegion: pieces far apart do not bring the screen between them along.
  void Paint(const QRegion& ARegion);

  void CheckPosition(TLEDElement* Element);
  void AdaptControlItems();
  void DoAutoAdsorb(TLEDElement* Element);
  void DoAutoAdsorbAll();

  // Client values in dots: the screen without its border.
  int ClientLeft() const;
  int ClientTop() const;
  int ClientWidth() const;
  int ClientHeight() const;
  QRect BoundsRect() const { return QRect(0, 0, FOriginalWidth, FOriginalHeight); }
  QRect ClientRect() const { return QRect(ClientLeft(), ClientTop(), ClientWidth(), ClientHeight()); }

  TLEDBorder& LEDBorder() const { return *FLEDBorder; }
  // What areas draw into: while the back buffer is composed, the part of it being redrawn, whose
  // top-left pixel lies at CanvasOrigin in the control; otherwise the whole back buffer.
  QImage& Canvas() { return FCanvas ? *FCanvas : MemBack; }
  QPoint CanvasOrigin() const { return FCanvasOrigin; }
  // While the window's repaint is composed in preview, the canvas rows that repeat an earlier one:
  // whatever draws leaves them alone, and the window gets copies. Null when every row is drawn.
  const TRepeatedRows* CanvasRepeats() const { return FCanvasRepeats.Period != 0 ? &FCanvasRepeats : nullptr; }
  // Something drawn would differ in a repeated row: the part is composed again, every row drawn.
  void CanvasRowsDiffer() { FRowsDiffer = true; }
  // The whole screen as a picture, composed first where something asked for a repaint. The window
  // does not use it: it is made on the first call and kept up from then on.
  const QImage& BackBuffer();
  // The bounds of the pixels redrawn by the last composition.
  const QRect& LastComposeRect() const { return FLastComposeRect; }
  const QImage& CapBmp() const { return FCapBmp; }
  std::shared_ptr<TMMTimerMgr> TimerManager() const { return FTimerMgr; }
  int PushDirection() const { return FPushDriect; }
  bool IsPushed() const { return FIsPush; }

  TOnElementEvent OnElementMoveSize;
  TOnElementEvent OnElementActive;
  TLEDScreenNotifyEvent OnClick;
  bool MouseDowning = false;

  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  // The pixels of one row of the window's picture known to hold what was composed for them, by a
  // signature of their values.
  struct TShownRun {
    int X, Width;
    uint64_t Signature;
    bool Changed;  // in the frame that put it in
  };
  // Asks for a repaint of what the control itself changed.
  void Request(const QRegion& ARegion);
  // Forgets what the window's picture holds: it may have been drawn over, moved or made anew.
  void ForgetShown();
  // With ACopyTo the row is also copied there.
  uint64_t RowSignature(const QRgb* ARow, int AWidth, bool AGridRow, QRgb* ACopyTo = nullptr) const;
  void SetControlSize(int AWidth, int AHeight);
  void SizeChanged();
  void Compose();
  // Where areas moved or selected without asking for a repaint were and are.
  QRegion NoteMovedAreas();
  // Composes the pixels of ARect into ATarget, where the control's top-left pixel lies at AAt. With
  // ARepeatRows the rows that repeat another are left out (see CanvasRepeats).
  void ComposeRect(QImage& ATarget, const QPoint& AAt, const QRect& ARect, bool ARepeatRows = false);
  void BuildGrid();
  QRect HandleRect(int AHandle) const;  // 1 .. 8 around the active area
  int HandleAt(const QPoint& APoint) const;
  QPoint Snapped(const QPoint& APoint) const;

  QImage MemBack;           // null until BackBuffer is asked for
  std::vector<QRgb> FBand;  // a few rows of the window, composed before they go into the window's picture
  // The dot grid, a row at a time: every row but the grid lines repeats the dot tile's second row, so
  // no picture of the control's size is kept for it.
  std::vector<QRgb> FDotRow;
  QRgb FGridLine = 0;
  QImage FCapBmp;
  bool FIsPreview = false;
  std::vector<std::unique_ptr<TLEDElement>> FControlList;
  TLEDElement* FActiveElement = nullptr;
  bool FIsPush = false;
  int FPushDriect = 0;
  QPoint FOldP;
  std::unique_ptr<TLEDBorder> FLEDBorder;
  bool FIsLock = false;
  uint32_t FPushTick = 0;
  int FScreenType = 1;
  int FOriginalWidth = 0;
  int FOriginalHeight = 0;
  int FStep = 1;
  int FSize = 3;
  int FAutoAdsorbSpace = 1;
  bool FZoomChange = false;
  QRegion FDirtyRegion;  // pixels of MemBack waiting to be composed
  QRect FLastComposeRect;
  const TLEDElement* FPaintedActive = nullptr;  // the area drawn with handles last
  QImage* FCanvas = nullptr;
  QPoint FCanvasOrigin;
  TRepeatedRows FCanvasRepeats;
  bool FRowsDiffer = false;
  bool FComposing = false;
  QSize FBufferSize;
  std::shared_ptr<TMMTimerMgr> FTimerMgr;
  // Rows of the window's picture are copied only where what was composed differs from what they hold:
  // most of a screen stays the same from one frame to the next. What they hold is known only for the
  // picture painted last, while nothing but this control asked for repaints.
  std::vector<std::vector<TShownRun>> FShown;  // a list per row of the control
  QRegion FRequested;  // asked for by the control since the last paint
  struct {
    qint64 Image = 0;  // the picture's serial number
    QPoint At;
    QSize Size;
    qsizetype Stride = 0;
  } FShownIn;
};

}  // namespace tavrino
