#pragma once
#include "platform/graphics/gdi.h"

class QWidget;

namespace tavrino::rz {

// The class library's child alignment: aligned children stick to an edge of their container, or fill
// what is left, in the order top, bottom, left, right, client.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// A child's alignment is its "Align" property: a control's own, or one set here on any widget.
TAlign ChildAlign(const QWidget* child);
void SetChildAlign(QWidget* child, TAlign align);
// Asks the child's container to align its children again (a layout request, answered at once).
void RequestParentRealign(QWidget* child);

// Lays out the visible children of Container inside ClientRect: top and bottom children keep their
// height and take the full width left, left and right children keep their width and take the height
// left, client children fill the rest. Within one kind the order is their position (the top-most of the
// top children first, the bottom-most of the bottom ones first ...), ties by child order. Answers the
// rectangle left over.
TRect AlignChildren(QWidget* container, const TRect& clientRect);

}  // namespace tavrino::rz
