#pragma once
#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <optional>
#include <vector>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvtypes.h"
#include "richtext/style/rvinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

class TCustomImageList;
class TRVListInfo;
class TRVListLevelCollection;

// The CSS rules of list levels that HTML output shares; a rule's number is its index.
class TRVHTMLListCSSList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const QByteArray& Text(int index) const { return FItems.at(static_cast<size_t>(index)); }
  int Find(const QByteArray& text) const;
  // False when the text is there already.
  bool Add(const QByteArray& text);
  void Clear() { FItems.clear(); }

 private:
  std::vector<QByteArray> FItems;
};

// One nesting level of a list style.
class TRVListLevel {
 public:
  explicit TRVListLevel(TRVListLevelCollection* collection = nullptr) : FCollection(collection) {}
  TRVListLevel(const TRVListLevel&) = delete;
  TRVListLevel& operator=(const TRVListLevel&) = delete;

  TRVListType ListType = rvlstBullet;
  int ImageIndex = 0;
  QString FormatString = QString(QChar(0x00B7));  // bullet character or numbering pattern
  QString FormatStringW;                          // the character of a Unicode bullet
  TRVStyleLength LeftIndent = 0;
  TRVStyleLength FirstIndent = 10;
  TRVStyleLength MarkerIndent = 0;
  TRVMarkerAlignment MarkerAlignment = rvmaLeft;
  TRVListLevelOptions Options{rvloContinuous, rvloLevelReset};
  int StartFrom = 1;

  // Not owned: the level's style sheet forgets it once it is destroyed.
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value);

  // The marker font exists only once read or assigned.
  bool HasFont() const { return FFont.has_value(); }
  TRVMarkerFont& Font();
  const TRVMarkerFont* FontIfAny() const { return FFont ? &*FFont : nullptr; }
  void SetFont(const TRVMarkerFont* font);

  int Index() const;
  TRVListInfo* ListStyle() const;
  void Assign(const TRVListLevel& source);
  QString GetDisplayName() const;

  bool HasNumbering() const { return ListType >= rvlstDecimal && ListType <= rvlstImageListCounter; }
  bool HasVariableWidth() const { return ListType >= rvlstDecimal && ListType <= rvlstUpperRoman; }
  bool UsesFont() const {
    return ListType == rvlstBullet || HasVariableWidth() || ListType == rvlstUnicodeBullet;
  }
  // The picture of rvlstPicture markers; none until one is set.
  bool HasPicture() const { return FPicture != nullptr; }
  TGraphic* Picture() const { return FPicture.get(); }
  // A copy of graphic, made see-through; null or an empty graphic removes the picture.
  void SetPicture(const TGraphic* graphic);
  bool IsEqual(const TRVListLevel& value) const;
  int SimilarityValue(const TRVListLevel& value) const;

  QByteArray GetHTMLOpenTagForCSS() const { return HasNumbering() ? "ol" : "ul"; }
  QByteArray GetIndentCSSForTextVersion(const TRVStyle* rvStyle) const;
  QByteArray GetHTMLOpenCSS(const TRVStyle* rvStyle) const;
  void HTMLOpenTag(QIODevice& stream, bool useCSS, const TRVStyle* rvStyle, TRVSaveOptions saveOptions,
                   const TRVHTMLListCSSList* listBullets) const;
  void HTMLCloseTag(QIODevice& stream, bool useCSS) const;

  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, const TRVStyle* rvStyle);

 private:
  friend class TRVListLevelCollection;
  TRVListLevelCollection* FCollection;
  TCustomImageList* FImageList = nullptr;
  std::optional<TRVMarkerFont> FFont;
  std::unique_ptr<TGraphic> FPicture;
};

class TRVListLevelCollection {
 public:
  explicit TRVListLevelCollection(TRVListInfo* owner = nullptr) : FOwner(owner) {}
  TRVListLevelCollection(const TRVListLevelCollection&) = delete;
  TRVListLevelCollection& operator=(const TRVListLevelCollection&) = delete;

  TRVListInfo* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVListLevel* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int IndexOf(const TRVListLevel* level) const;
  TRVListLevel* Add();
  TRVListLevel* Insert(int index);
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  void Clear() { FItems.clear(); }
  void Assign(const TRVListLevelCollection& source);
  bool IsSimpleEqual(const TRVListLevelCollection& value) const;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, const TRVStyle* rvStyle);

 private:
  TRVListInfo* FOwner;
  std::vector<std::unique_ptr<TRVListLevel>> FItems;
};

// A bulleted or numbered list with any number of nesting levels; level 0 is the outermost.
class TRVListInfo : public TCustomRVInfo {
 public:
  explicit TRVListInfo(TCustomRVInfos* collection = nullptr);

  TRVListLevelCollection Levels{this};
  bool OneLevelPreview = false;

  // Made on first read: a random number from 1 to 0x7FFFFFFE.
  int ListID() const;
  int StoredListID() const { return FListID; }
  void SetListIDRaw(int id) { FListID = id; }

  void Assign(const TCustomRVInfo& source) override;
  bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const override;
  bool IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const override;
  int SimilarityValue(const TCustomRVInfo& value) const override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits) override;

  bool HasNumbering() const;
  bool AllNumbered() const;
  bool HasVariableWidth() const;

  void SaveToINI(IniFile& ini, const QString& section, const QString& fs) const;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);
  void SaveCSSToStream(QIODevice* stream, TRVHTMLListCSSList& bullets, TRVSaveCSSOptions saveOptions, int& index,
                       const QByteArray& title) const;

  bool MayShareOnMerge() const override { return !(RVNumberedListsNotShared && HasNumbering()); }
  bool ReservesTargetOnMerge() const override { return HasNumbering(); }
  void AssignForMerge(const TCustomRVInfo& source) override;

 private:
  mutable int FListID = 0;
};

// The document that list styles find their image lists through while they are stored and read: lists
// are kept as their Tag, and the document gives the list of a tag back.
class TRVImageListSource {
 public:
  virtual TCustomImageList* RVFImageListNeeded(int imageListTag) = 0;

 protected:
  ~TRVImageListSource() = default;
};

class TRVListInfos : public TCustomRVInfos {
 public:
  explicit TRVListInfos(TRVStyle* owner) : TCustomRVInfos(owner) {}

  // The document data of the owning control, used to find image lists by tag.
  TRVImageListSource* FRVData = nullptr;
  // Copying a list style into this collection also copies its ListID.
  bool FDaruZadeAllowAssignListID = false;

  TRVListInfo* Items(int index) const { return static_cast<TRVListInfo*>(BaseItem(index)); }
  TRVListInfo* Add() { return static_cast<TRVListInfo*>(AddBase()); }
  TRVListInfo* Insert(int index) { return static_cast<TRVListInfo*>(InsertBase(index)); }

  int FindSuchStyle(const TRVListInfo& style, bool addIfNotFound);
  int FindStyleWithLevels(const TRVListLevelCollection& levels, const QString& styleNameForAdding,
                          bool addIfNotFound);
  void RemoveImageListReferences(const TCustomImageList* imageList);

  void SaveToINI(IniFile& ini, const QString& section) const;
  void LoadFromINI(const IniFile& ini, const QString& section);
  // A null stream only fills bullets.
  void SaveCSSToStream(QIODevice* stream, TRVHTMLListCSSList& bullets, TRVSaveCSSOptions saveOptions,
                       const QByteArray& title) const;

 protected:
  std::unique_ptr<TCustomRVInfo> NewItem() override { return std::make_unique<TRVListInfo>(this); }
};

}  // namespace tavrino::rv
