#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "richtext/document/rvanimator.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvrectitem.h"

namespace tavrino::rv {

class TBitmap;
class TGraphic;

class TRVGraphicItemInfo;
// Set by the animation unit: creates or updates the animator of a picture of a document that animates, or
// frees it. Without it pictures never animate.
inline std::function<void(TRVGraphicItemInfo& item, TCustomRVData* rvData, std::unique_ptr<TRVAnimator>& animator)>
    RVAnimatorMaker;

// A picture in the text, optionally stretched to a stored size. Large pictures are painted from a thumbnail
// of the size shown, kept in the document's thumbnail cache.
class TRVGraphicItemInfo : public TRVRectItemInfo, public TRVThumbnailOwner {
 public:
  explicit TRVGraphicItemInfo(TCustomRVData* rvData);
  // Takes the picture.
  TRVGraphicItemInfo(TCustomRVData* rvData, std::unique_ptr<TGraphic> image, TRVVAlign vAlign);
  ~TRVGraphicItemInfo() override;
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVGraphicItemInfo>(rvData);
  }

  TRVStyleLength ImageWidth = 0;   // 0 or less: the picture's own width
  TRVStyleLength ImageHeight = 0;
  int Interval = 0;  // the animation interval the animator is given
  bool NoHTMLImageSize = false;
  QString Alt;
  QString ImageFileName;

  TGraphic* Image() const { return FImage; }
  const TGraphic* ImageCopy() const { return FImageCopy.get(); }
  // Replaces the picture (the item takes it) and drops its thumbnail.
  void SetImage(std::unique_ptr<TGraphic> image, TCustomRVData* rvData);
  // A picture that stays someone else's: the item never frees it.
  void SetSharedImage(TGraphic* image, TCustomRVData* rvData);
  bool Shared() const { return FShared; }
  bool Resizable() const { return FResizable; }
  TRVAnimator* Animator() const { return FAnimator.get(); }

  void FreeThumbnail() override;
  bool HasThumbnail() const override { return FImageCopy && FHasThumbnail; }
  const TGraphic* AsImage() const override { return FImage; }
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  int GetImageWidth(const TRVStyle* rvStyle) const override;
  int GetImageHeight(const TRVStyle* rvStyle) const override;
  int GetImageWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetImageHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetWidth(const TRVStyle* rvStyle) const override;
  int GetHeight(const TRVStyle* rvStyle) const override;
  int GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  // A picture with a least height on a page may be split over pages, unless it is stretched vertically.
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo* para,
                                                          const TRVScreenAndDevice* sad) override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  void Assign(const TCustomRVItemInfo& source) override;
  void TransferProperties(const TCustomRVItemInfo& source, TCustomRVData* rvData) override;
  void UpdateAnimator(TCustomRVData* rvData) override;
  void RemoveLinkToAnimator() override { FAnimator.release(); }
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  // A picture group, stretched as the item is.
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  // Vector pictures are printed directly, at device size.
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  bool PrintToBitmap(TBitmap& bkgnd, bool preview, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                     TRVColorMode colorMode, TCustomRVData* rvData) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;

 private:
  void DrawGraphic(const TGraphic& graphic, int x, int y, int w, int h, TCanvas& canvas, TRVGraphicInterface& gi);
  // Drops the thumbnail and its entry in the document's cache.
  void DropThumbnail(TCustomRVData* rvData);

  TGraphic* FImage = nullptr;
  std::unique_ptr<TGraphic> FOwnedImage;  // what the item frees; null for a shared picture
  std::unique_ptr<TGraphic> FImageCopy;   // the thumbnail
  std::unique_ptr<TRVAnimator> FAnimator;
  bool FResizable = true;
  bool FShared = false;
  bool FHasThumbnail = false;
};

// A picture that is a hyperlink.
class TRVHotGraphicItemInfo : public TRVGraphicItemInfo {
 public:
  explicit TRVHotGraphicItemInfo(TCustomRVData* rvData);
  TRVHotGraphicItemInfo(TCustomRVData* rvData, std::unique_ptr<TGraphic> image, TRVVAlign vAlign);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVHotGraphicItemInfo>(rvData);
  }
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  void Execute(TCustomRVData* rvData) override;
};

}  // namespace tavrino::rv
