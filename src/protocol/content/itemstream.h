#pragma once
// The item frames (command 0x4A) that carry an area's content, and the paging of content that goes
// to the card in pieces of 1024 bytes.
#include <QByteArray>
#include <QRect>
#include <concepts>
#include <cstdint>

#include "protocol/content/itemsettings.h"
#include "protocol/base/packstream.h"

namespace tavrino {

class TLEDScreenMgr;

inline constexpr int kPackDataSize = 1024;

// An item of one area of one program.
class TProgramBaseItemStream : public TPackStream {
 public:
  virtual void Init(int AScreenType, int AUserID, int AProgramID, int ABlockIndex);
  int BlockIndex() const { return FBlockIndex; }
  void SetBlockIndex(int Value) { FBlockIndex = Value; }
  uint8_t ProgramID() const { return FProgramID; }
  void SetProgramID(uint8_t Value) { FProgramID = Value; }

 protected:
  int FBlockIndex = 0;
  uint8_t FProgramID = 0;
};

// An item the card shows with an entry effect inside the area's border.
class TProgramShowItemStream : public TProgramBaseItemStream {
 public:
  void SetScreenType(int Value) override;
  // Effect, speed and stay time ("动画方式", "移动速度", "停留时间"), then the border of the area node.
  // A stay time that does not fit its byte fails.
  void LoadFromXML(const IFreeNode& AFN) override;
  TBorderObject& Border() { return FBorder; }
  TAnimateObject& Animate() { return FAnimate; }

 protected:
  // The low bytes of effect, speed and stay time, as every item frame carries them.
  void WriteAnimate(TMemoryStream& Stream) const;

  TBorderObject FBorder;
  TAnimateObject FAnimate;
};

// Content built once (CreateStream) and sent in pieces of 1024 bytes, one frame each. A frame carries
// the piece FCurrentPackNO; the piece counts as sent only once the connection manager delivered the
// frame (PieceDelivered, from Delivered), so a rebuilt frame carries the same piece again.
class TContentPieces {
 public:
  virtual ~TContentPieces() = default;
  int PackCount() const { return FPackCount; }
  int CurrentPackNO() const { return FCurrentPackNO; }
  bool SendFinish() const { return FCurrentPackNO >= FPackCount; }
  // Builds the content; every later call does nothing.
  virtual void CreateStream() {}
  // The whole content once built.
  const QByteArray& Content() const { return FStream; }

  // The 1024 bytes at Index x 1024 of the content, the missing tail filled with zeros.
  static QByteArray GetPackData(const QByteArray& Stream, int Index);

 protected:
  // Content length divided by 1024, rounded up; more than the 2-byte packet fields hold fails.
  virtual void CalcPackCount();
  // The head every piece's frame starts its body with: program, content attribute, area, one content
  // of one, the packet count and this packet's number.
  void WritePieceHead(TMemoryStream& Stream, uint8_t AProgramID, uint8_t AAttribute, int ABlockIndex) const;
  // Writes the piece the frame carries, while one is left, and remembers that this build carries it.
  void WriteNextPack(TMemoryStream& Stream);
  void PieceDelivered();

  int FCurrentPackNO = 0;
  QByteArray FStream;
  int FPackCount = 0;
  bool FHasCreateStream = false;

 private:
  int FBuiltPackNO = -1;
};

// An item shown in an area whose content goes in pieces: pictures and templates.
class TProgramShowItemPicStream : public TProgramShowItemStream, public TContentPieces {
 public:
  // The area's content rectangle in screen dots (inside its border).
  const QRect& BoundRect() const { return FBoundRect; }
  void SetBoundRect(const QRect& Value) { FBoundRect = Value; }
  void Delivered() override { PieceDelivered(); }

 protected:
  QRect FBoundRect;
};

// Sends every piece of an item, one frame at a time, each waiting for the card, and lets the user
// interface run between pieces. A failure raises and sends nothing more of the item. False when the
// send was aborted before the last piece.
bool SendContentPieces(TLEDScreenMgr& LED, TPackStream& AFrame, TContentPieces& APieces);
template <typename TItem>
  requires std::derived_from<TItem, TPackStream> && std::derived_from<TItem, TContentPieces>
bool SendContentPieces(TLEDScreenMgr& LED, TItem& Item) {
  return SendContentPieces(LED, Item, Item);
}

}  // namespace tavrino
