#pragma once
#include <QAbstractScrollArea>
#include <functional>

#include "richtext/style/rvstyletypes.h"

class QMimeData;

namespace tavrino::rv {

struct TRVShiftState;

enum TBorderStyle : uint8_t { bsNone, bsSingle };

// A child control's document position lives unclamped in its "rvTag" property; its window position is
// that clamped to -10000..10000, which keeps far-away controls harmless while the document scrolls.
int GetControlTopFromTag(const QWidget& control);
void SetControlTopFromTag(QWidget& control);
// Keeps the client Y of a control laid over the document, for scrolling to move it.
void SetControlTag(QWidget& control, int top);

// The scrolling window under the viewer: a vertical position counted in small steps, a horizontal one in
// pixels, both kept in range and shown by the scroll bars; wheel and navigation keys scroll. It knows
// nothing of documents.
class TRVScroller : public QAbstractScrollArea {
 public:
  explicit TRVScroller(QWidget* parent = nullptr);

  // Scroll bar codes of the scroll requests (keys, wheel, bars).
  enum TScrollCode { sbLineUp, sbLineDown, sbPageUp, sbPageDown, sbThumbPosition, sbThumbTrack, sbTop, sbBottom };

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // This control and every parent enabled.
  bool EnabledEx() const;
  // This control or a control down the chain of in-place editors has the focus; the chain ends at a
  // control that is not a scroller.
  bool FocusedEx() const;
  // The control editing a sub-document in place (a table cell), null when none.
  virtual QWidget* InplaceEditorControl() const { return nullptr; }
  // Takes the focus without the focus handling reacting to it.
  void SetFocusSilent();
  bool SilentFocusing() const { return FSilentFocusing; }
  bool Tracking() const { return FTracking; }
  void SetTracking(bool value);
  bool FullRedraw = false;    // scroll by repainting everything
  bool KeyboardScroll = true;
  bool NoVScroll = false;     // the vertical position stays 0
  bool Loading = false;       // set while the control's properties are read, as a form loads it
  int WheelStep = 2;          // small steps per three wheel lines
  TRVBiDiMode BiDiMode() const { return FBiDiMode; }
  // Right to left puts the vertical bar on the left.
  virtual void SetBiDiMode(TRVBiDiMode value);
  std::function<void()> OnVScrolled, OnHScrolled, OnResize;

  int VSmallStep() const { return FSmallStep; }
  virtual void SetVSmallStep(int value) { FSmallStep = value; }
  int VScrollPos() const { return VPos; }
  void SetVScrollPos(int p) { SetVPos(p, true); }
  int HScrollPos() const { return HPos; }
  int AreaWidth() const { return XSize; }
  int AreaHeight() const { return YSize; }
  // The largest position a scroll can reach (range maximum - page + 1); a shown bar holds a page of at
  // most its range, so a document shorter than the client area gives 0.
  int VScrollMax() const;
  int HScrollMax() const;
  bool VScrollVisible() const { return FVScrollVisible; }
  void SetVScrollVisible(bool value);
  bool HScrollVisible() const { return FHScrollVisible; }
  void SetHScrollVisible(bool value);

  // The document is xs pixels wide and ys small steps high; positions are clamped to it.
  void UpdateScrollBars(int xs, int ys, bool updateH, bool useDNS);
  virtual void SetVPos(int p, bool redraw);
  virtual void SetHPos(int x);
  void ScrollTo(int y) { SetVPos(y / FSmallStep, true); }
  void ScrollToNoRedraw(int y) { SetVPos(y / FSmallStep, false); }
  // What a scroll bar message asks: pos is the thumb position for the thumb codes.
  void VScroll(TScrollCode code, int pos = 0);
  void HScroll(TScrollCode code, int pos = 0);

  // What the drop target (TRVDropTarget) asks of its owner; points are client coordinates. The scroller
  // takes no drops: it accepts no format and no point, leaves effects alone and performs nothing.
  virtual bool OleCanAcceptFormat(uint16_t /*format*/) { return false; }
  virtual bool OleDragEnter(int /*x*/, int /*y*/) { return false; }
  virtual void CallOleDragEnterEvent(const QMimeData* /*dataObj*/, const TRVShiftState& /*keyState*/,
                                     Qt::DropAction& /*effect*/, Qt::DropActions /*allowed*/, QPoint /*pt*/) {}
  virtual bool OleDragOver(int /*x*/, int /*y*/) { return false; }
  virtual void CallOleDragOverEvent(const TRVShiftState& /*keyState*/, QPoint /*pt*/, Qt::DropAction& /*effect*/,
                                    Qt::DropActions /*allowed*/) {}
  virtual void OleDragLeave() {}
  // Answers the effect performed.
  virtual Qt::DropAction OleDrop(const QMimeData* /*dataObj*/, bool /*move*/, const TRVShiftState& /*keyState*/,
                                 QPoint /*pt*/, Qt::DropActions /*allowed*/) {
    return Qt::IgnoreAction;
  }
  // The drop target is being destroyed: forget it without freeing it.
  virtual void ReleaseOleDropTargetObject() {}

 protected:
  virtual int GetDefSmallStep() const { return 10; }
  virtual void ResetScrollPos();
  virtual void AdjustScrollBars();
  virtual void BeforeScroll() {}
  virtual void DoVScrolled();
  virtual void DoHScrolled();
  virtual void DoResize();
  // The system's lines per wheel notch; negative: a page per notch.
  virtual int WheelScrollLines() const;
  // One wheel notch; False when nothing scrolls.
  bool DoMouseWheel(bool down);

  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // The vertical bar stays, disabled, when nothing scrolls (instead of going away).
  void SetVDisableNoScroll(bool value);

  int HPos = 0, VPos = 0;    // pixels; small steps
  int XSize = 0, YSize = 0;  // pixels; small steps
  int FScrollFactor = 1;

 private:
  void ShowPositions();
  void ApplyVScrollBarPolicy();
  // Moves the child controls along with the contents.
  void MoveChildControls(int dx, int dy);
  TBorderStyle FBorderStyle = bsNone;
  TRVBiDiMode FBiDiMode = rvbdUnspecified;
  bool FSilentFocusing = false;
  bool FTracking = true;
  bool FVScrollVisible = true, FHScrollVisible = true;
  bool FVDisableNoScroll = false;
  bool FUpdatingScrollBars = false;
  bool FSettingBars = false;  // bar changes made here are not scroll requests
  int FSmallStep = 1;
  int FWheelDelta = 0;  // wheel turned short of a whole notch (120), signed
  int FVScrollMax = 0, FVScrollPage = 0, FHScrollMax = 0, FHScrollPage = 0;
};

}  // namespace tavrino::rv
