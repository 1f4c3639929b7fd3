/*
 * Puts single pictures from an application's image list into the text as rectangular items, either
 * plain or as links with a second picture for the mouse-over state. An item holds a list pointer
 * and an index rather than pixels, and the choice of picture goes through one virtual call that
 * the link variant overrides. Sizing, painting, RVF reading and writing, and the HTML, RTF and
 * DocX exports are overrides of the rectangle item's interface. The link variant inherits most of
 * them and replaces those that its extra index or its behaviour as a link affects.
 */
#pragma once
#include <QString>

#include "richtext/document/rvrectitem.h"

namespace tavrino::rv {

// A forward declaration is enough because this header handles the list through pointers; code that
// calls the list needs its full type.
class TCustomImageList;

// One image of an image list in the text. The list is the application's: a document stores only its tag
// and asks for the list when it reads RVF.
class TRVBulletItemInfo : public TRVRectItemInfo {
 public:
  // Leaves ImageList null and ImageIndex 0, so an item made this way has no picture until a list
  // is set.
  explicit TRVBulletItemInfo(TCustomRVData* rvData);
  TRVBulletItemInfo(TCustomRVData* rvData, int imageIndex, TCustomImageList* imageList, TRVVAlign vAlign);
  // Makes an empty item of the same dynamic type and copies no fields; Assign is the separate step
  // for that. A derived class has to override this, or it would be recreated as a plain bullet.
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVBulletItemInfo>(rvData);
  }

  // The list must outlive each item that points to it, and code using it has to allow for null.
  TCustomImageList* ImageList = nullptr;  // not owned; null when the application gave none
  int ImageIndex = 0;
  bool NoHTMLImageSize = false;
  QString Alt;

  // The image drawn; hot: under the mouse.
  virtual int GetImageIndex(bool hot) const { return ImageIndex; }

  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  void Assign(const TCustomRVItemInfo& source) override;
  int GetImageWidth(const TRVStyle* rvStyle) const override;
  int GetImageHeight(const TRVStyle* rvStyle) const override;
  int GetWidth(const TRVStyle* rvStyle) const override;
  int GetHeight(const TRVStyle* rvStyle) const override;
  int GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  // The list's tag and the image index.
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  // The view is passed by reference, so a reader can move it past the bytes it has used. It must
  // take the fields in the order SaveRVFHeaderTail writes them.
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  bool PrintToBitmap(TBitmap& bkgnd, bool preview, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                     TRVColorMode colorMode, TCustomRVData* rvData) override;
  // imgSaveNo and bullets are modifiable references, so numbering and collected entries can carry
  // over from one item to the next within an export.
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;

 protected:
  // Checks an index read from RVF against the list: False fails the record.
  bool CheckImageIndex(int& index, TCustomRVData* rvData) const;
};

// An image-list image that is a hyperlink, with its own image under the mouse.
class TRVHotspotItemInfo : public TRVBulletItemInfo {
 public:
  explicit TRVHotspotItemInfo(TCustomRVData* rvData);
  TRVHotspotItemInfo(TCustomRVData* rvData, int imageIndex, int hotImageIndex, TCustomImageList* imageList,
                     TRVVAlign vAlign);
  // Without this override a hotspot would be recreated as a plain bullet and lose its second
  // index.
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVHotspotItemInfo>(rvData);
  }

  // Refers to the same ImageList as ImageIndex; there is no separate list for the mouse-over
  // picture.
  int HotImageIndex = 0;

  // With ImageIndex 2 and HotImageIndex 5 this gives 5 under the mouse and 2 otherwise. Inherited
  // code that asks through the virtual call gets the right picture without knowing about hotspots.
  int GetImageIndex(bool hot) const override { return hot ? HotImageIndex : ImageIndex; }
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  void Assign(const TCustomRVItemInfo& source) override;
  // The second index has to be stored too, hence a separate pair of header methods; this one and
  // ReadRVFHeaderTail must agree on the order of the fields.
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  void Execute(TCustomRVData* rvData) override;
};

}  // namespace tavrino::rv
