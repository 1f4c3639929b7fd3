#pragma once
// Screens for the send road tests and the frames a send leaves in an export buffer.
#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "../content/contentdoc.h"
#include "cardside/cardside.h"
#include "testsupport.h"
#include "protocol/base/packstream.h"

namespace tavrino::test {

// A screen root with the six hardware parameters and a device number, nothing else.
inline IFreeNode BareScreen(int colourIndex = 1, int device = 3, int width = 256, int height = 64) {
  IFreeNode root = CreateScreenDocument();
  SetAttrs(root, {{dockey::DeviceNO, QString::number(device)},
                  {dockey::ScreenColorIndex, QString::number(colourIndex)},
                  {dockey::ScreenWidth, QString::number(width)},
                  {dockey::ScreenHeight, QString::number(height)},
                  {dockey::DataPoleIndex, QStringLiteral("0")},
                  {dockey::OEPoleIndex, QStringLiteral("1")},
                  {dockey::ScanTypeIndex, QStringLiteral("4")}});
  return root;
}

// A program of the screen holding a picture, a text, a clock with a stored GIF background of three
// frames (delay 6) and a count text.
inline IFreeNode FullProgram(const IFreeNode& screen) {
  IFreeNode program = ProgramNode({}, screen);
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::black);
  for (int x = 0; x < 64; x += 3) picture.setPixel(x, x / 2, qRgb(255, 0, 0));
  AreaNode(program, TAreaKind::akPicture, 0, 0, 64, 32, BitmapBase64(picture));
  AreaNode(program, TAreaKind::akText, 64, 0, 64, 16, {}, {{dockey::Content, "AB"}, {dockey::FontSize, "16"}});
  IFreeNode clock = AreaNode(program, TAreaKind::akClock, 128, 0, 128, 32, {},
                             {{dockey::Font, "{Tahoma,12,65280,1,0}"}, {dockey::DisplayFormat, "hh:nn"}});
  std::vector<QImage> frames;
  for (int i = 0; i < 3; ++i) {
    QImage f(128, 32, QImage::Format_RGB32);
    f.fill(Qt::black);
    for (int y = 4; y < 24; ++y)
      for (int x = 8 * i; x < 8 * i + 40; ++x) f.setPixel(x, y, qRgb(255, 0, 0));
    frames.push_back(f);
  }
  IFreeNode back = clock->SelectSingleNode(dockey::Background);
  SetAttrs(back, {{dockey::BackKind, "3"}, {dockey::StaySeconds, "6"}, {dockey::Threshold, "128"}});
  back->SetText(GifBase64(frames));
  AreaNode(program, TAreaKind::akCount, 64, 16, 64, 16, {},
           {{dockey::Format, "dd天hh时"}, {dockey::TargetTime, "2024-12-31 0:00:00"}});
  return program;
}

// Puts text before every child of the node and after the last, to Depth levels (2 for a screen: between
// its programs and between each program's areas): the stray text a hand-edited screen file may hold,
// which the project tree skips.
inline void StrayText(pugi::xml_node node, int Depth) {
  if (Depth <= 0) return;
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) children.push_back(c);
  for (pugi::xml_node c : children) {
    node.insert_child_before(pugi::node_pcdata, c).set_value("x");
    StrayText(c, Depth - 1);
  }
  node.append_child(pugi::node_pcdata).set_value("y");
}

// The frames of an export, in order.
inline std::vector<QByteArray> FramesOf(QByteArray bytes) {
  std::vector<QByteArray> frames;
  QByteArray frame;
  while (ExtractFrame(bytes, frame)) frames.push_back(frame);
  return frames;
}

inline uint8_t CommandOf(const QByteArray& frame) { return uint8_t(frame[kFrameHeadSize]); }

// What a frame is to the card: "P5" a program, "I1" a dot item of area 1, "T2" a text item, "M3" a
// template, "B3" a background, "E" an end frame, else its command in hex. Pieces of one item count once.
inline std::vector<std::string> Road(const std::vector<QByteArray>& frames) {
  std::vector<std::string> road;
  for (const QByteArray& f : frames) {
    std::string what;
    if (CommandOf(f) == 0x4B) what = "E";
    else if (const auto p = cardside::ReadProgramFrame(f)) what = "P" + std::to_string(p->ProgramID);
    else if (const auto t = cardside::ReadTextItem(f)) what = "T" + std::to_string(t->Block);
    else if (const auto m = cardside::ReadTemplatePiece(f)) what = "M" + std::to_string(m->Block);
    else if (const auto b = cardside::ReadBackgroundPiece(f)) what = "B" + std::to_string(b->Block);
    else if (const auto i = cardside::ReadItemPiece(f)) what = "I" + std::to_string(i->Block);
    else what = ToHex(f.mid(kFrameHeadSize, 1)).toStdString();
    if (road.empty() || road.back() != what || what == "E" || what[0] == 'P') road.push_back(what);
  }
  return road;
}

}  // namespace tavrino::test
