#pragma once
// Areas kept on their screen when the screen gets smaller or its program a wider border.
#include <QRect>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/base/freenode.h"

namespace tavrino {

// The area's rectangle pulled into the client rectangle, each axis on its own: an area that runs past
// the far edge keeps its size and moves in, made as large as the client where it is larger.
QRect PullIntoClient(const QRect& Area, const QRect& Client);

// The area's rectangle cut to the client rectangle, each axis on its own: cut at an edge it runs past on
// either side, moved in only when it starts beyond the far edge (cut there it would keep no dots).
// A design screen shows an area so; what it cuts stays cut when the program is shown again.
QRect CutIntoClient(const QRect& Area, const QRect& Client);

// Pulls every area of the program element into the client rectangle and writes the changed bounds
// back. An area the pull moved onto another one it did not overlap before goes to the first free place
// (top row first, then leftmost) where it fits whole, when there is one, so the program stays sendable.
// True when any bounds changed.
bool PullProgramAreasIn(const IFreeNode& Program, const QRect& Client);

// The message that areas of a program overlap: the program's name, the overlap text and the areas' names.
QString OverlapsText(const IFreeNode& Program, const QStringList& AreaNames);
// The areas that overlap now and did not in Before (OverlappingAreaPairs then): the program's name, the
// overlap text and their names, or empty when there are none.
QString NewOverlapsText(const IFreeNode& Program, const std::vector<std::pair<int, int>>& Before);

// Every pair of the program's areas that overlap (borders included; areas that only touch do not), as
// positions among its areas, the first smaller.
std::vector<std::pair<int, int>> OverlappingAreaPairs(const IFreeNode& Program);

// The client rectangle of a program on a screen of the given size: inset by the program border's size.
QRect ProgramClientRect(const IFreeNode& Program, int ScreenWidth, int ScreenHeight);

}  // namespace tavrino
