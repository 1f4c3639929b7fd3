#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

namespace tavrino::skin {

class TbsSkinData;
class TbsCompressedSkinList;

// One skin carried whole as zlib-compressed bytes: its pictures and its INI text, in the stored-skin
// payload of the skin format note. The compressed skin record around it (file and list item) is
// version 3, the byte count N and N compressed bytes.
class TbsCompressedStoredSkin : public QObject {
 public:
  explicit TbsCompressedStoredSkin(QObject* AOwner = nullptr);
  ~TbsCompressedStoredSkin() override;

  bool Empty() const { return FCompressedStream.isEmpty(); }
  // Packs a skin file with its pictures. A file without the five skin sections changes nothing; a
  // picture that cannot be read raises and leaves the stored skin empty.
  void LoadFromIniFile(const QString& AFileName);
  // Packs the loaded skin of a skin data component.
  void LoadFromSkinData(TbsSkinData& ASkinData);
  // Read a compressed skin record. A version above 3 leaves the stored skin empty. A record whose byte
  // count is negative or runs past the data also leaves it empty, and these answer false for it.
  bool LoadFromCompressFile(const QString& AFileName);
  bool LoadFromCompressStream(QIODevice& Stream);
  // An empty stored skin writes no file.
  void SaveToCompressFile(const QString& AFileName) const;
  // Writes the record at the stream's position, also when empty (3, 0).
  void SaveToCompressStream(QIODevice& Stream) const;
  // The payload, at S's position. False when the compressed data stops before its end.
  bool DeCompressToStream(QIODevice& S) const;

  // The form property "CompressedData": the compressed bytes as they stand.
  void ReadData(const QByteArray& Data) { FCompressedStream = Data; }
  const QByteArray& WriteData() const { return FCompressedStream; }

  // Names only: no form is designed here, so setting them loads nothing.
  QString Description, FileName, CompressedFileName;

 private:
  QByteArray FCompressedStream;  // raw zlib bytes, without the record around them
};

// The texts of the skin library's own windows and dialogs as NAME=text lines, and the character set of
// the skinned controls' fonts.
class TbsResourceStrData : public QObject {
 public:
  explicit TbsResourceStrData(QObject* AOwner = nullptr);
  // The text after the first "=" of the first line whose name matches, letter case ignored; "" for none.
  QString GetResStr(const QString& ResName) const;

  QStringList ResStrings;
  int CharSet = 1;  // the default character set
};

class TbsSkinListItems;

class TbsSkinListItem {
 public:
  explicit TbsSkinListItem(TbsSkinListItems& Collection);
  ~TbsSkinListItem();
  TbsSkinListItem(const TbsSkinListItem&) = delete;
  TbsSkinListItem& operator=(const TbsSkinListItem&) = delete;

  // Copies the names and the stored skin.
  void Assign(const TbsSkinListItem& Source);
  const QString& GetDisplayName() const { return Name; }
  int Index() const;
  TbsSkinListItems& Collection() const { return FCollection; }
  TbsCompressedStoredSkin& Skin() const { return *FSkin; }

  // The form property "Skin": a compressed skin record.
  void ReadData(const QByteArray& Data);
  QByteArray WriteData() const;

  QString Description, FileName, CompressedFileName, Name;

 private:
  TbsSkinListItems& FCollection;
  std::unique_ptr<TbsCompressedStoredSkin> FSkin;
};

class TbsSkinListItems {
 public:
  explicit TbsSkinListItems(TbsCompressedSkinList* ASkinList = nullptr) : FSkinList(ASkinList) {}
  TbsSkinListItems(const TbsSkinListItems&) = delete;
  TbsSkinListItems& operator=(const TbsSkinListItems&) = delete;

  // A new item at the end, named "bsSkin" and its index.
  TbsSkinListItem& Add();
  int Count() const { return int(FItems.size()); }
  TbsSkinListItem& Items(int Index) const { return *FItems.at(size_t(Index)); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  // Replaces the items by copies of Source's.
  void Assign(const TbsSkinListItems& Source);
  TbsCompressedSkinList* Owner() const { return FSkinList; }

  TbsCompressedSkinList* FSkinList;

 private:
  friend class TbsSkinListItem;
  std::vector<std::unique_ptr<TbsSkinListItem>> FItems;
};

// A list of stored skins, of which a skin data component loads the one at its SkinIndex.
class TbsCompressedSkinList : public QObject {
 public:
  explicit TbsCompressedSkinList(QObject* AOwner = nullptr) : QObject(AOwner), FSkins(this) {}
  TbsSkinListItems& Skins() { return FSkins; }
  const TbsSkinListItems& Skins() const { return FSkins; }
  void SetSkins(const TbsSkinListItems& Value) { FSkins.Assign(Value); }

 private:
  TbsSkinListItems FSkins;
};

}  // namespace tavrino::skin
