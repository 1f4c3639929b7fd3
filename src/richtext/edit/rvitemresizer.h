#pragma once
#include <Qt>
#include <cstdint>

namespace tavrino::rv {

class TCanvas;
class TCustomRVItemInfo;
class TRVDrawLineInfo;
class TRVGraphicInterface;

// The eight handles around a resizable item; the first four are the corners.
enum TRVResizeHandleIndex : uint8_t {
  rvrhLeftTop,
  rvrhRightTop,
  rvrhRightBottom,
  rvrhLeftBottom,
  rvrhTop,
  rvrhRight,
  rvrhBottom,
  rvrhLeft,
};
inline constexpr int RVResizeHandleCount = 8;

// Where the handles sit: 3 pixels inside the item's edges, or 3 pixels outside them.
enum TRVResizeHandlesPosition : uint8_t { rvhpInside, rvhpOutside };

// Corner handles keep the aspect ratio even without Shift.
inline bool KeepProportionsOnCornerResize = true;

// A frame in the item's pixels: right and bottom are exclusive edges, as GDI has them.
struct TRVResizeFrame {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRVResizeFrame&) const = default;
};

// The handles around the one resizable item (a picture or a control) an editor has selected, and the drag
// of one of them. Points are in document pixels; the frame is relative to the item's top-left corner.
class TRVItemResizer {
 public:
  TRVItemResizer(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item, int drawItemNo, int borderWidth,
                 int borderHeight, bool rotated);
  void UpdateItem(TRVDrawLineInfo* drawItem, TCustomRVItemInfo* item, int drawItemNo, int borderWidth,
                  int borderHeight, bool rotated);

  // The handle's point relative to the item's corner; shifted moves it 3 px in (or out, for outside handles).
  void GetResizeHandleCoords(TRVResizeHandleIndex index, bool shifted, int& x, int& y) const;
  // The first handle within 3 pixels of the document point (x, y).
  bool GetResizeHandleAt(int x, int y, TRVResizeHandleIndex& index) const;
  int GetResizeHandleCursor(TRVResizeHandleIndex index) const;
  void Draw(TCanvas& canvas, int hOffs, int vOffs, TRVGraphicInterface& gi) const;

  // A press on a handle starts a drag: True.
  bool MouseDown(int x, int y);
  void DragTo(Qt::KeyboardModifiers shift, int x, int y);
  // The dragged size becomes the size, unless the drag was cancelled.
  void MouseUp(int x, int y);
  void CancelDrag();
  // The dotted frame of the new size, inverting what it covers.
  void XorDrawing(TCanvas& canvas, int hOffs, int vOffs) const;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Rotated() const { return FRotated; }
  TRVDrawLineInfo* DrawItem() const { return FDrawItem; }
  int BorderWidth() const { return FBorderWidth; }
  int BorderHeight() const { return FBorderHeight; }
  int DrawItemNo() const { return FDrawItemNo; }
  int ItemNo() const { return FItemNo; }
  bool Dragging() const { return FDragging; }
  bool DragCancelled() const { return FDragCancelled; }
  const TRVResizeFrame& DragRect() const { return FDragRect; }
  TRVResizeHandleIndex DraggedResizeHandle() const { return FDraggedResizeHandle; }
  TCustomRVItemInfo* Item() const { return FItem; }
  TRVResizeHandlesPosition Position = rvhpInside;

 private:
  int ObjectLeft() const;
  int ObjectTop() const;

  int FWidth = 0, FHeight = 0;
  bool FRotated = false;
  TRVDrawLineInfo* FDrawItem = nullptr;
  int FBorderWidth = 0, FBorderHeight = 0;
  int FDrawItemNo = -1, FItemNo = -1;
  bool FDragging = false;
  bool FDragCancelled = false;
  int FDx = 0, FDy = 0;
  TRVResizeFrame FDragRect;
  TRVResizeHandleIndex FDraggedResizeHandle = rvrhLeftTop;
  TCustomRVItemInfo* FItem = nullptr;
};

}  // namespace tavrino::rv
