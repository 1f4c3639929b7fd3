/*
 * Fits the areas of a program into the client rectangle of their screen and names the areas that
 * overlap. Each axis is handled on its own: the near side is cut first, then the far side is
 * either pulled in or cut. PullProgramAreasIn does this for a whole program and writes the results
 * into its nodes. To report only fresh overlaps, take OverlappingAreaPairs before a change and
 * pass the result to NewOverlapsText afterwards; the pairs are positions, so no area may be added,
 * removed or reordered in between.
 */
#include "ledscreen/document/areabounds.h"

#include <algorithm>
#include <vector>

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

// Under a border on the near side an area is cut there, so that no neighbour moves; one that lies under
// the border alone keeps what of its size the client holds.
void CutNearSide(int& Pos, int& Extent, int Start, int Size) {
  if (Pos >= Start) return;
  // With Start 2 and Size 60, an area at -5 that is 20 long becomes 13 long at 2. One at -30 would
  // be left with -12, so it gets its 20 back.
  const int whole = Extent;
  Extent -= Start - Pos;
  Pos = Start;
  if (Extent < 1) Extent = std::min(whole, Size);
}

void PullAxis(int& Pos, int& Extent, int Start, int Size) {
  CutNearSide(Pos, Extent, Start, Size);
  if (Pos + Extent <= Start + Size) return;
  // The length is limited before the position is set, so that the position cannot fall before
  // Start. In a client from 0 to 64, an area at 50 that is 30 long moves to 34; one at 10 that is
  // 100 long becomes 64 long at 0.
  if (Extent > Size) Extent = Size;
  if (Pos + Extent > Start + Size) Pos = Start + Size - Extent;
}

// A missing attribute and one that is no whole number both count as 0.
int IntAttr(const IFreeNode& Node, const QString& Key) {
  bool ok = false;
  const int v = Node->HasAttribute(Key) ? Node->GetAttribute(Key).trimmed().toInt(&ok) : 0;
  return ok ? v : 0;
}

// Places to try for a rectangle of the size: the client's near edges and the far edges of the others.
bool FindFreePlace(QRect& Area, const QRect& Client, const std::vector<QRect>& Others) {
  std::vector<int> xs{Client.left()}, ys{Client.top()};
  for (const QRect& r : Others) {
    // This is the first column past the area; QRect::right() is one less and still belongs to it.
    xs.push_back(r.left() + r.width());
    ys.push_back(r.top() + r.height());
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (int y : ys)
    for (int x : xs) {
      const QRect place(x, y, Area.width(), Area.height());
      if (!Client.contains(place)) continue;
      bool free = true;
      for (const QRect& r : Others) free = free && !r.intersects(place);
      if (free) {
        Area = place;
        return true;
      }
    }
  // Area is untouched here, so a caller that ignores the result keeps the pulled position.
  return false;
}

}  // namespace

QRect PullIntoClient(const QRect& Area, const QRect& Client) {
  int x = Area.x(), y = Area.y(), w = Area.width(), h = Area.height();
  PullAxis(x, w, Client.x(), Client.width());
  PullAxis(y, h, Client.y(), Client.height());
  return QRect(x, y, w, h);
}

QRect CutIntoClient(const QRect& Area, const QRect& Client) {
  int pos[2] = {Area.x(), Area.y()}, extent[2] = {Area.width(), Area.height()};
  const int start[2] = {Client.x(), Client.y()}, size[2] = {Client.width(), Client.height()};
  for (int a = 0; a < 2; ++a) {
    CutNearSide(pos[a], extent[a], start[a], size[a]);
    // In a client from 0 to 64, an area at 70 that is 20 long moves to 44 and stays whole. One at
    // 50 that is 30 long keeps its place and is cut to 14 by the next line.
    if (pos[a] >= start[a] + size[a]) pos[a] = extent[a] > size[a] ? start[a] : start[a] + size[a] - extent[a];
    if (pos[a] + extent[a] > start[a] + size[a]) extent[a] = start[a] + size[a] - pos[a];
  }
  return QRect(pos[0], pos[1], extent[0], extent[1]);
}

QRect ProgramClientRect(const IFreeNode& Program, int ScreenWidth, int ScreenHeight) {
  // A border style of 0, or none, means no inset whatever size is stored. A wide border can leave
  // a width or height below 1, which PullProgramAreasIn turns down.
  const int border = IntAttr(Program, dockey::BorderStyle) == 0 ? 0 : IntAttr(Program, dockey::BorderSize);
  return QRect(border, border, ScreenWidth - 2 * border, ScreenHeight - 2 * border);
}

std::vector<std::pair<int, int>> OverlappingAreaPairs(const IFreeNode& Program) {
  std::vector<QRect> rects;
  for (int i = 0; i < Program->ChildCount(); ++i) {
    const IFreeNode area = Program->ChildNodes(i);
    // Other children are skipped without using up a position, so the pairs count areas and not
    // child nodes.
    if (!AreaKindOf(area->NodeName())) continue;
    rects.emplace_back(IntAttr(area, dockey::Left), IntAttr(area, dockey::Top), IntAttr(area, dockey::Width),
                       IntAttr(area, dockey::Height));
  }
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) pairs.emplace_back(int(i), int(j));
  return pairs;
}

bool PullProgramAreasIn(const IFreeNode& Program, const QRect& Client) {
  if (Client.width() < 1 || Client.height() < 1) return false;
  std::vector<IFreeNode> areas;
  std::vector<QRect> before, after;
  for (int i = 0; i < Program->ChildCount(); ++i) {
    const IFreeNode area = Program->ChildNodes(i);
    if (!AreaKindOf(area->NodeName())) continue;
    areas.push_back(area);
    before.emplace_back(IntAttr(area, dockey::Left), IntAttr(area, dockey::Top), IntAttr(area, dockey::Width),
                        IntAttr(area, dockey::Height));
    after.push_back(PullIntoClient(before.back(), Client));
  }
  bool changed = false;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (after[i] == before[i]) continue;
    std::vector<QRect> others;
    // Only an area that moved looks for another place; one that was only cut stays where the user put it.
    bool newOverlap = false;
    for (size_t j = 0; j < areas.size(); ++j) {
      if (j == i) continue;
      others.push_back(after[j]);
      newOverlap = newOverlap || (after[j].intersects(after[i]) && !before[j].intersects(before[i]));
    }
    // An earlier area's new place is already in after, so a later one is not sent to the same
    // spot.
    if (newOverlap && after[i].topLeft() != before[i].topLeft()) FindFreePlace(after[i], Client, others);
    const IFreeNode& area = areas[i];
    area->SetAttribute(dockey::Left, QString::number(after[i].x()));
    area->SetAttribute(dockey::Top, QString::number(after[i].y()));
    area->SetAttribute(dockey::Width, QString::number(after[i].width()));
    area->SetAttribute(dockey::Height, QString::number(after[i].height()));
    changed = true;
  }
  return changed;
}

QString NewOverlapsText(const IFreeNode& Program, const std::vector<std::pair<int, int>>& Before) {
  std::vector<IFreeNode> areas;
  for (int i = 0; i < Program->ChildCount(); ++i)
    if (AreaKindOf(Program->ChildNodes(i)->NodeName())) areas.push_back(Program->ChildNodes(i));
  // Flags keep an area that is in several new pairs from being named twice, and list the names in
  // the program's order.
  std::vector<bool> stacked(areas.size(), false);
  for (const auto& pair : OverlappingAreaPairs(Program))
    if (std::find(Before.begin(), Before.end(), pair) == Before.end())
      stacked[size_t(pair.first)] = stacked[size_t(pair.second)] = true;
  QStringList names;
  for (size_t i = 0; i < areas.size(); ++i)
    if (stacked[i]) names << areas[i]->GetAttribute(dockey::Name);
  if (names.isEmpty()) return {};
  return OverlapsText(Program, names);
}

QString OverlapsText(const IFreeNode& Program, const QStringList& AreaNames) {
  const QString name = Program->HasAttribute(dockey::Name) ? Program->GetAttribute(dockey::Name) : QString();
  return LangText(QStringLiteral("提示框/节目的问题"), {name, LangText(QStringLiteral("主界面元素/当前节目有相交区域"))}) +
         QStringLiteral(" (") + AreaNames.join(QStringLiteral(", ")) + u')';
}

}  // namespace tavrino
