#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <vector>

#include "richtext/base/rvclasses.h"

// The state of one DOCX export that the document writer, the part writers and the items share.
namespace tavrino::rv {

class TCustomImageList;
class TGraphic;
class TRVZipPacker;
class TRVMarkerItemInfo;

enum TRVDocXPart : uint8_t {
  rvdocxpMain,
  rvdocxpNumbering,
  rvdocxpFootnotes,
  rvdocxpEndnotes,
  rvdocxpHeader,
  rvdocxpFooter,
  rvdocxpHeader1,
  rvdocxpFooter1,
  rvdocxpHeaderEven,
  rvdocxpFooterEven,
};
inline constexpr int RVDocXPartCount = 10;

// The relations of one part: its hyperlink targets and picture files, each list made on first use.
class TRVDocXRelationCatalog {
 public:
  QStringList& Hyperlinks();
  QStringList& Images();
  // True until either list has been asked for.
  bool IsEmpty() const { return !FHyperlinks && !FImages; }
  const QStringList* HyperlinksIfAny() const { return FHyperlinks.get(); }
  const QStringList* ImagesIfAny() const { return FImages.get(); }

 private:
  std::unique_ptr<QStringList> FHyperlinks, FImages;
};

enum TRVDocXImageListPicType : uint8_t { rvdxilptBitmap, rvdxilptIcon, rvdxilptPng };

// Per image of a list, the parts that use it: bit n for the part of ordinal n; 0 until it is saved.
class TRVDocXPartsList : public TRVIntegerList {
 public:
  void IncludePart(int index, TRVDocXPart part) { (*this)[index] = (*this)[index] | (1 << part); }
  bool HasPart(int index, TRVDocXPart part) const { return ((*this)[index] & (1 << part)) != 0; }
};

// The images of one image list saved in one form.
struct TRVDocXImageListItem {
  const TCustomImageList* ImageList = nullptr;
  TRVDocXImageListPicType PicsType = rvdxilptPng;
  TRVDocXPartsList SavedIndices;
};

class TRVDocXSavingData {
 public:
  explicit TRVDocXSavingData(TRVZipPacker* zip);
  TRVDocXSavingData(const TRVDocXSavingData&) = delete;
  TRVDocXSavingData& operator=(const TRVDocXSavingData&) = delete;

  TRVDocXRelationCatalog& GetCatalog(TRVDocXPart part) { return FCatalogs[part]; }
  const TRVDocXRelationCatalog& GetCatalog(TRVDocXPart part) const { return FCatalogs[part]; }
  TRVDocXRelationCatalog& CurCatalog() { return FCatalogs[CurPart]; }
  // Stores the picture under "word/media/" + fileName; raises EDaruZadeError when the package refuses it.
  void AddGraphic(const TGraphic& gr, const QString& fileName);
  // The file name and relation id of an image of a list, stored once per list and kind for the whole
  // package; both empty for a missing list or image.
  void AddImageListImage(const TCustomImageList* imageList, int imageIndex, QString& fileName, QString& relId);
  bool HasImageListImagesFor(TRVDocXPart part) const;
  const std::vector<TRVDocXImageListItem>& ImageLists() const { return FImageLists; }

  TRVDocXPart CurPart = rvdocxpMain;
  bool HasNumPics = false, HasBitmaps = false, HasIcons = false, HasPng = false;
  int BookmarkIndex = 0;
  int ImageIndex = 0;       // picture files written: "img1", "img2", ...
  int TotalImageIndex = 0;  // drawing objects written, their ids
  int BreakIndex = 0;       // horizontal lines written, their shape ids
  TRVIntegerList ListOverrideOffsetsList1, ListOverrideOffsetsList2;
  // The numbering instance written for each marker that restarts its list: a paragraph names its own even when
  // markers before it are not written (a selection).
  std::map<const TRVMarkerItemInfo*, int> RestartInstances;
  int FootnoteIndex = 0, EndnoteIndex = 0;
  QByteArray FootnotesStream, EndnotesStream;  // the note bodies collected while the main part is written
  QByteArray SectProps;
  bool CallProgress = false;

 private:
  TRVZipPacker* FZip;
  std::array<TRVDocXRelationCatalog, RVDocXPartCount> FCatalogs;
  std::vector<TRVDocXImageListItem> FImageLists;
};

}  // namespace tavrino::rv

namespace tavrino::rv {

enum TRVVAlign : uint8_t;

// The w:drawing element of one picture (sizes in EMU); left and right alignments float it with the text
// wrapping on the other side, the others place it inline.
void WriteDOCXDrawing(QIODevice& stream, const QByteArray& name, const QByteArray& relId, int drawingId,
                      uint32_t distH, uint32_t distV, TRVVAlign vAlign, uint32_t cy, uint32_t cx, const QString& alt);

}  // namespace tavrino::rv
