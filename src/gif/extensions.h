#pragma once
#include <QByteArray>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gifstream.h"

namespace tavrino::gif {

class TGIFExtension;

// A class reference of the extension family: how to make one, and how to find a more specific class for
// the block at a stream position.
struct TGIFExtensionClass {
  const char* Name;
  const TGIFExtensionClass* Parent;
  std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* ASubImage);
  // The stream stands after the label; answers this class, a more specific one, or null.
  const TGIFExtensionClass* (*FindSubExtension)(const TGIFExtensionClass* Self, QIODevice& Stream);

  bool InheritsFrom(const TGIFExtensionClass* Ancestor) const;
};

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFSubImage* ASubImage);
  ~TGIFExtension() override;

  uint8_t ExtensionType() const { return GetExtensionType(); }
  TGIFSubImage* SubImage() const { return FSubImage; }
  TGIFVersion GetVersion() const override { return gv89a; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  virtual uint8_t GetExtensionType() const = 0;
  // The class registered for the label at the stream position, refined as far as the block tells.
  static const TGIFExtensionClass* FindExtensionClass(QIODevice& Stream);
  static const TGIFExtensionClass* FindSubExtension(const TGIFExtensionClass* Self, QIODevice& Stream);

 protected:
  TGIFSubImage* FSubImage;
};

class TGIFExtensionList : public TGIFList {
 public:
  explicit TGIFExtensionList(TGIFSubImage* SubImage);
  TGIFExtension* ExtensionAt(int Index) const;
  TGIFExtension* operator[](int Index) const { return ExtensionAt(Index); }
  // Parent is the owning frame.
  void LoadFromStream(QIODevice& Stream, TPersistent* Parent) override;
};

// Values 4 to 7 of the 3-bit field come from files too and are kept as they are; they act like dmNone.
enum TDisposalMethod : uint8_t { dmNone, dmNoDisposal, dmBackground, dmPrevious };

struct TGIFGCERec {
  uint8_t BlockSize = 4;
  uint8_t PackedFields = 0;
  uint16_t DelayTime = 0;
  uint8_t TransparentColorIndex = 0;
  uint8_t Terminator = 0;
};

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;
  explicit TGIFGraphicControlExtension(TGIFSubImage* ASubImage);
  ~TGIFGraphicControlExtension() override;

  uint8_t GetExtensionType() const override { return 0xF9; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  uint16_t Delay() const { return FGCExtension.DelayTime; }
  void SetDelay(uint16_t Value) { FGCExtension.DelayTime = Value; }
  bool Transparent() const { return FGCExtension.PackedFields & 0x01; }
  void SetTransparent(bool Value);
  uint8_t TransparentColorIndex() const { return FGCExtension.TransparentColorIndex; }
  void SetTransparentColorIndex(uint8_t Value);
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  bool UserInput() const { return FGCExtension.PackedFields & 0x02; }
  void SetUserInput(bool Value);
  // Values 4 to 7 of the 3-bit field are answered as they are.
  TDisposalMethod Disposal() const { return static_cast<TDisposalMethod>((FGCExtension.PackedFields >> 2) & 7); }
  void SetDisposal(TDisposalMethod Value);
  const TGIFGCERec& Record() const { return FGCExtension; }

 private:
  friend class TGIFSubImage;
  void SetIndex(uint8_t Value);
  void TransparencyChanged();

  TGIFGCERec FGCExtension;
};

struct TGIFPlainTextExtensionRec {
  uint8_t BlockSize = 12;
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t CellWidth = 0;
  uint8_t CellHeight = 0;
  uint8_t TextFGColorIndex = 0;
  uint8_t TextBGColorIndex = 0;
};

class TGIFTextExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;
  explicit TGIFTextExtension(TGIFSubImage* ASubImage);

  uint8_t GetExtensionType() const override { return 0x01; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  QStringList& Text() { return FText; }
  uint16_t Left() const { return FPlainTextExtension.Left; }
  void SetLeft(uint16_t Value) { FPlainTextExtension.Left = Value; }
  uint16_t Top() const { return FPlainTextExtension.Top; }
  void SetTop(uint16_t Value) { FPlainTextExtension.Top = Value; }
  uint16_t GridWidth() const { return FPlainTextExtension.Width; }
  void SetGridWidth(uint16_t Value) { FPlainTextExtension.Width = Value; }
  uint16_t GridHeight() const { return FPlainTextExtension.Height; }
  void SetGridHeight(uint16_t Value) { FPlainTextExtension.Height = Value; }
  uint8_t CharWidth() const { return FPlainTextExtension.CellWidth; }
  void SetCharWidth(uint8_t Value) { FPlainTextExtension.CellWidth = Value; }
  uint8_t CharHeight() const { return FPlainTextExtension.CellHeight; }
  void SetCharHeight(uint8_t Value) { FPlainTextExtension.CellHeight = Value; }
  uint8_t ForegroundColorIndex() const { return FPlainTextExtension.TextFGColorIndex; }
  void SetForegroundColorIndex(uint8_t Value) { FPlainTextExtension.TextFGColorIndex = Value; }
  uint8_t BackgroundColorIndex() const { return FPlainTextExtension.TextBGColorIndex; }
  void SetBackgroundColorIndex(uint8_t Value) { FPlainTextExtension.TextBGColorIndex = Value; }
  TColor ForegroundColor();
  TColor BackgroundColor();

 private:
  QStringList FText;
  TGIFPlainTextExtensionRec FPlainTextExtension;
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;
  explicit TGIFCommentExtension(TGIFSubImage* ASubImage) : TGIFExtension(ASubImage) {}

  uint8_t GetExtensionType() const override { return 0xFE; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;
  QStringList& Text() { return FText; }

 private:
  QStringList FText;
};

using TGIFApplicationIdent = std::array<uint8_t, 11>;

class TGIFApplicationExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;
  explicit TGIFApplicationExtension(TGIFSubImage* ASubImage) : TGIFExtension(ASubImage) {}

  uint8_t GetExtensionType() const override { return 0xFF; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  QString Identifier() const;
  void SetIdentifier(const QString& Value);
  QString Authentication() const;
  void SetAuthentication(const QString& Value);
  const TGIFApplicationIdent& Ident() const { return FIdent; }

  virtual void WriteSubBlocks(QIODevice& Stream) = 0;
  virtual void ReadSubBlocks(QIODevice& Stream) = 0;

  // Registers a class for an 11-byte application identifier; the latest registration wins.
  static void RegisterExtension(const TGIFApplicationIdent& eIdent, const TGIFExtensionClass* eClass);
  static const TGIFExtensionClass* FindSubExtension(const TGIFExtensionClass* Self, QIODevice& Stream);

 protected:
  TGIFApplicationIdent FIdent{};

 private:
  // A block read with another size than 11 is written back with it: with 10, the identifier's last byte
  // is the first byte of the sub-blocks; bytes beyond 11 are kept here. Written with size 11, its
  // identifier could name a class whose reader refuses its sub-blocks.
  uint8_t FBlockSize = 11;
  std::vector<uint8_t> FBlockRest;
};

// One data sub-block, kept as it was read.
class TGIFBlock {
 public:
  explicit TGIFBlock(int ASize);
  int Size() const { return static_cast<int>(FData.size()); }
  uint8_t* Data() { return FData.data(); }
  const uint8_t* Data() const { return FData.data(); }

 private:
  std::vector<uint8_t> FData;
};

// Application blocks nobody registered for: their sub-blocks are kept and written back unchanged.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass Class;
  using TGIFApplicationExtension::TGIFApplicationExtension;
  std::vector<TGIFBlock>& Blocks() { return FBlocks; }
  void WriteSubBlocks(QIODevice& Stream) override;
  void ReadSubBlocks(QIODevice& Stream) override;

 private:
  std::vector<TGIFBlock> FBlocks;
};

// A block under a label nobody registered for: readers pass over it, so it is kept and written back unchanged.
class TGIFUnknownExtension : public TGIFExtension {
 public:
  TGIFUnknownExtension(TGIFSubImage* ASubImage, uint8_t ALabel) : TGIFExtension(ASubImage), FLabel(ALabel) {}
  uint8_t GetExtensionType() const override { return FLabel; }
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;
  std::vector<TGIFBlock>& Blocks() { return FBlocks; }

 private:
  uint8_t FLabel;
  std::vector<TGIFBlock> FBlocks;
};

// The animation loop block ("NETSCAPE2.0", also read as "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass Class;
  explicit TGIFAppExtNSLoop(TGIFSubImage* ASubImage);
  uint16_t Loops() const { return FLoops; }
  void SetLoops(uint16_t Value) { FLoops = Value; }
  uint32_t BufferSize() const { return FBufferSize; }
  void SetBufferSize(uint32_t Value) { FBufferSize = Value; }
  void WriteSubBlocks(QIODevice& Stream) override;
  void ReadSubBlocks(QIODevice& Stream) override;

 private:
  uint16_t FLoops = 0;
  uint32_t FBufferSize = 0;
};

// The registries of extension classes by label byte and by application identifier.
class TExtensionList {
 public:
  TExtensionList();
  void Add(uint8_t eLabel, const TGIFExtensionClass* eClass);
  const TGIFExtensionClass* FindExt(uint8_t eLabel) const;
  void Remove(const TGIFExtensionClass* eClass);

 private:
  std::vector<std::pair<uint8_t, const TGIFExtensionClass*>> FEntries;
};

class TAppExtensionList {
 public:
  TAppExtensionList();
  void Add(const TGIFApplicationIdent& eIdent, const TGIFExtensionClass* eClass);
  const TGIFExtensionClass* FindExt(const TGIFApplicationIdent& eIdent) const;
  void Remove(const TGIFExtensionClass* eClass);

 private:
  std::vector<std::pair<TGIFApplicationIdent, const TGIFExtensionClass*>> FEntries;
};

TExtensionList& ExtensionList();
TAppExtensionList& AppExtensionList();
TGIFApplicationIdent MakeApplicationIdent(const char* Text11);

}  // namespace tavrino::gif
