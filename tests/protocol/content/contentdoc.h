#pragma once
// Program and area nodes of a screen document for the content packet tests, written through the
// document's own writers wherever they exist.
#include <QBuffer>
#include <QImage>
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

#include "gif/gifimage.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/base/freenode.h"

namespace tavrino::test {

using TAttrs = std::vector<std::pair<QString, QString>>;

inline void SetAttrs(const IFreeNode& node, const TAttrs& attrs) {
  for (const auto& [key, value] : attrs) node->SetAttribute(key, value);
}

// A program as the main window makes it, without "启用播放时间" (documents written before the
// setting existed), then the given attributes; appended to a screen, or alone in a new document.
inline IFreeNode ProgramNode(TAttrs attrs = {}, IFreeNode root = {}) {
  if (!root) root = CreateScreenDocument();
  IFreeNode program = root->AddChild(dockey::Program);
  SetAttrs(program, {{dockey::ID, QStringLiteral("N1")},
                     {dockey::Name, QStringLiteral("节目1")},
                     {dockey::PlayMode, QStringLiteral("0")},
                     {dockey::PlayModeValue, QStringLiteral("1")},
                     {dockey::IsInsert, QStringLiteral("False")},
                     {dockey::BorderStyle, QStringLiteral("0")},
                     {dockey::BorderCustom, QString()},
                     {dockey::BorderDirect, QStringLiteral("2")},
                     {dockey::BorderColor, QStringLiteral("0")},
                     {dockey::FromDate, QStringLiteral("2000-01-01")},
                     {dockey::ToDate, QStringLiteral("2179-06-05")},
                     {dockey::Weeks, QStringLiteral("11111111")},
                     {dockey::Periods, QString()}});
  SetAttrs(program, attrs);
  return program;
}

// The attributes of a new area of the kind, as the document's defaults have them.
template <size_t... I>
TAreaProps PropsOfKind(TAreaKind kind, std::index_sequence<I...>) {
  TAreaProps props;
  ((size_t(kind) == I ? void(props.emplace<I>()) : void()), ...);
  return props;
}

// An area of a kind at (x, y) of w x h dots with the defaults of a new area (effect 1, speed 10,
// stay 3, border direction 2); content is the text of its "内容".
inline IFreeNode AreaNode(const IFreeNode& program, TAreaKind kind, int x, int y, int w, int h,
                          const QString& content = {}, TAttrs attrs = {}) {
  TAreaNode area;
  area.Common.ID = QStringLiteral("N%1").arg(100 + program->ChildCount());
  area.Common.Name = QStringLiteral("分区%1").arg(program->ChildCount() + 1);
  area.Common.Left = x;
  area.Common.Top = y;
  area.Common.Width = w;
  area.Common.Height = h;
  area.Props = PropsOfKind(kind, std::make_index_sequence<kAreaKindCount>());
  area.Content = content;
  IFreeNode node = AddArea(program, area);
  SetAttrs(node, attrs);
  return node;
}

// An area element that has only the attributes every item reads (effect 1, speed 10, stay 3, no border
// turning 2), then the given ones: for documents that lack what the writers always put in.
inline IFreeNode BareAreaNode(const IFreeNode& program, const QString& nodeName, const QString& name,
                              const TAttrs& attrs) {
  IFreeNode area = program->AddChild(nodeName);
  SetAttrs(area, {{dockey::Name, name},
                  {dockey::AnimateStyle, QStringLiteral("1")},
                  {dockey::AnimateSpeed, QStringLiteral("10")},
                  {dockey::StaySeconds, QStringLiteral("3")},
                  {dockey::BorderStyle, QStringLiteral("0")},
                  {dockey::BorderDirect, QStringLiteral("2")},
                  {dockey::BorderColor, QStringLiteral("0")}});
  SetAttrs(area, attrs);
  return area;
}

// The area's rectangle as stored: x, y, width and height.
inline QRect AreaRectOf(const IFreeNode& area) {
  return QRect(area->GetAttribute(dockey::Left).toInt(), area->GetAttribute(dockey::Top).toInt(),
               area->GetAttribute(dockey::Width).toInt(), area->GetAttribute(dockey::Height).toInt());
}

inline QString BitmapBase64(const QImage& image) { return GraphicToBase64(PictureFromBitmap(image)); }

// A GIF of the frames (delay 10) as a document stores it.
inline QString GifBase64(const std::vector<QImage>& frames) {
  gif::TGIFImage g;
  for (const QImage& f : frames) AddGifFrame(g, f, false, 10);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  g.SaveToStream(buffer);
  return GraphicToBase64(PictureFromGifBytes(buffer.data()));
}

}  // namespace tavrino::test
