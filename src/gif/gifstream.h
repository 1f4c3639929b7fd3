#pragma once
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/colormap.h"
#include "gif/giferrors.h"

namespace tavrino::gif {

class TGIFImage;
class TGIFSubImage;
class TGIFHeader;

// Base of every block of a GIF: it knows the image it belongs to and reports warnings there.
class TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFImage* GIFImage) : FGIFImage(GIFImage) {}
  TGIFItem(const TGIFItem&) = delete;
  TGIFItem& operator=(const TGIFItem&) = delete;

  TGIFImage* Image() const { return FGIFImage; }
  TGIFVersion Version() const { return GetVersion(); }

  virtual TGIFVersion GetVersion() const { return gv87a; }
  virtual void Warning(TGIFSeverity Severity, const QString& Message);
  virtual void SaveToStream(QIODevice& Stream) = 0;
  virtual void LoadFromStream(QIODevice& Stream) = 0;
  void SaveToFile(const QString& Filename);
  void LoadFromFile(const QString& Filename);

 protected:
  TGIFImage* FGIFImage;
};

// An owning list of items. Delete and Clear free the items; Remove only takes the item out.
class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFImage* Image) : FImage(Image) {}
  ~TGIFList() override;
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TGIFImage* Image() const { return FImage; }
  const std::vector<TGIFItem*>& List() const { return FItems; }

  int Add(std::unique_ptr<TGIFItem> Item);
  void Insert(int Index, std::unique_ptr<TGIFItem> Item);
  void Delete(int Index);
  void Clear();
  // Takes the item out of the list without freeing it; the caller owns it then. -1 when absent.
  int Remove(TGIFItem* Item);
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  int IndexOf(const TGIFItem* Item) const;
  TGIFItem* First() const;
  TGIFItem* Last() const;
  TGIFItem* GetItem(int Index) const;
  TGIFItem* operator[](int Index) const { return GetItem(Index); }

  virtual void Warning(TGIFSeverity Severity, const QString& Message);
  virtual void SaveToStream(QIODevice& Stream);
  virtual void LoadFromStream(QIODevice& Stream, TPersistent* Parent) = 0;

 private:
  void CheckIndex(int Index) const;

  std::vector<TGIFItem*> FItems;
  TGIFImage* FImage;
};

class TGIFImageList : public TGIFList {
 public:
  using TGIFList::TGIFList;
  TGIFSubImage* GetImage(int Index) const;
  TGIFSubImage* operator[](int Index) const { return GetImage(Index); }

  void SaveToStream(QIODevice& Stream) override;
  // Parent is the owning image.
  void LoadFromStream(QIODevice& Stream, TPersistent* Parent) override;
};

// File records, little-endian on disk.
struct TLogicalScreenDescriptor {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t PackedFields = 0;
  uint8_t BackgroundColorIndex = 0;
  uint8_t AspectRatio = 0;
};

struct TImageDescriptor {
  uint8_t Separator = 0x2C;
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t PackedFields = 0;

  static constexpr int Size = 10;
  void Read(QIODevice& Stream);
  void Write(QIODevice& Stream) const;
};

// The global colour table of the header; its pixels are those of the frames without a local table.
class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader* HeaderItem) : FHeader(HeaderItem) {}
  ~TGIFGlobalColorMap() override;
  void Warning(TGIFSeverity Severity, const QString& Message) override;
  void CountColorUse(TColormapHistogram& Histogram) override;
  void RemapPixels(const TColormapReverse& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFHeader* FHeader;
};

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFImage* GIFImage);
  ~TGIFHeader() override;

  void Clear();
  void Assign(const TGIFHeader& Source);
  void Assign(const TGIFColorMap& Source);
  TGIFVersion GetVersion() const override;
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  int Width() const { return FLogicalScreenDescriptor.ScreenWidth; }
  void SetWidth(int Value) { FLogicalScreenDescriptor.ScreenWidth = static_cast<uint16_t>(Value); }
  int Height() const { return FLogicalScreenDescriptor.ScreenHeight; }
  void SetHeight(int Value) { FLogicalScreenDescriptor.ScreenHeight = static_cast<uint16_t>(Value); }
  uint8_t BackgroundColorIndex() const { return FLogicalScreenDescriptor.BackgroundColorIndex; }
  void SetBackgroundColorIndex(uint8_t Value);
  TColor BackgroundColor();
  void SetBackgroundColor(TColor Value);
  uint8_t AspectRatio() const { return FLogicalScreenDescriptor.AspectRatio; }
  void SetAspectRatio(uint8_t Value) { FLogicalScreenDescriptor.AspectRatio = Value; }
  uint8_t PackedFields() const { return FLogicalScreenDescriptor.PackedFields; }
  TGIFGlobalColorMap& ColorMap() { return *FColorMap; }
  const TGIFGlobalColorMap& ColorMap() const { return *FColorMap; }
  int BitsPerPixel() const { return FColorMap->BitsPerPixel(); }
  int ColorResolution() const { return FColorMap->BitsPerPixel() - 1; }
  // Recomputes the packed fields from the image, as they are written.
  void Prepare();

 private:
  TLogicalScreenDescriptor FLogicalScreenDescriptor;
  std::unique_ptr<TGIFGlobalColorMap> FColorMap;
};

class TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;
};

// The version a set of frames needs: gv89a as soon as one frame needs it, gvUnknown without frames.
TGIFVersion VersionOfFrames(const TGIFImageList& Images);

}  // namespace tavrino::gif
