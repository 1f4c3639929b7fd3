#pragma once
#include <QEvent>
#include <QObject>
#include <QPointer>

#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

// Events the documents want fired after the current mouse or key event has been handled completely (a mouse
// capture ended, a nested document left): posted to the root viewer, which dispatches them in posting order.
// Qt owns a posted event and frees it after dispatch, whatever it carried.
enum TRVEventType : uint8_t {
  rvetRVDblClick,
  rvetJump,
  rvetRVMouseUp,
  rvetRVMouseDown,
  rvetClick,
  rvetDblClick,
  rvetTripleClick,
  rvetMouseMove,
  rvetDragDrop,
  rvetEndDrag,
};

// The event types the viewer handles itself: a deferred event, and the start of dragging the selection out.
QEvent::Type RVDeferredEventType();
QEvent::Type RVBeginDragEventType();

class TRVMessageData : public QEvent {
 public:
  explicit TRVMessageData(TRVEventType event) : QEvent(RVDeferredEventType()), Event(event) {}
  TRVEventType Event;
};

class TRVClickMessageData : public TRVMessageData {
 public:
  TRVClickMessageData() : TRVMessageData(rvetClick) {}
};

class TRVTripleClickMessageData : public TRVMessageData {
 public:
  TRVTripleClickMessageData() : TRVMessageData(rvetTripleClick) {}
};

class TRVDblClickMessageData : public TRVMessageData {
 public:
  TRVDblClickMessageData(TRVRawByteString clickedWord, int styleNo)
      : TRVMessageData(rvetRVDblClick), ClickedWord(std::move(clickedWord)), StyleNo(styleNo) {}
  TRVRawByteString ClickedWord;
  int StyleNo;
};

class TRVJumpMessageData : public TRVMessageData {
 public:
  explicit TRVJumpMessageData(int id) : TRVMessageData(rvetJump), id(id) {}
  int id;
};

class TRVMouseMoveMessageData : public TRVMessageData {
 public:
  TRVMouseMoveMessageData(TRVEventType event, int x, int y, int itemNo, Qt::KeyboardModifiers shift)
      : TRVMessageData(event), X(x), Y(y), ItemNo(itemNo), Shift(shift) {}
  int X, Y, ItemNo;
  Qt::KeyboardModifiers Shift;
};

class TRVMouseUpDownMessageData : public TRVMouseMoveMessageData {
 public:
  TRVMouseUpDownMessageData(TRVEventType event, Qt::MouseButton button, int x, int y, int itemNo,
                            Qt::KeyboardModifiers shift)
      : TRVMouseMoveMessageData(event, x, y, itemNo, shift), Button(button) {}
  Qt::MouseButton Button;
};

class TRVDNDMessageData : public TRVMessageData {
 public:
  TRVDNDMessageData(TRVEventType event, int x, int y, QObject* obj) : TRVMessageData(event), X(x), Y(y), Obj(obj) {}
  int X, Y;
  QPointer<QObject> Obj;
};

}  // namespace tavrino::rv
