/*
 * Keeps track of the pictures and relations gathered while a DOCX package is written. Graphics go
 * straight into the zip under word/media, while the catalogs and image-list records remember what
 * has to be related to which part. An image-list image is stored once and may be used from several
 * parts, so CurPart has to be set before an image is added. HasImageListImagesFor then tells
 * whether a part uses such images.
 */
#include "richtext/document/rvdocxsaving.h"

#include <QBuffer>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvzip.h"

namespace tavrino::rv {

// The list is created on first use, so even a call that only reads makes an empty one.
QStringList& TRVDocXRelationCatalog::Hyperlinks() {
  if (!FHyperlinks) FHyperlinks = std::make_unique<QStringList>();
  return *FHyperlinks;
}

QStringList& TRVDocXRelationCatalog::Images() {
  if (!FImages) FImages = std::make_unique<QStringList>();
  return *FImages;
}

TRVDocXSavingData::TRVDocXSavingData(TRVZipPacker* zip) : FZip(zip) {}

void TRVDocXSavingData::AddGraphic(const TGraphic& gr, const QString& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  gr.SaveToStream(buffer);
  // A missing packer is treated like a failed write: both throw.
  if (!FZip || !FZip->Add(QByteArrayLiteral("word/media/") + fileName.toUtf8(), bytes))
    throw EDaruZadeError(TRVError::SavingImageToDocX);
}

void TRVDocXSavingData::AddImageListImage(const TCustomImageList* imageList, int imageIndex, QString& fileName,
                                          QString& relId) {
  fileName.clear();
  relId.clear();
  if (!imageList || imageIndex < 0 || imageIndex >= imageList->Count()) return;
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  // The image with its alpha channel as PNG where a PNG class is there, else as a bitmap.
  auto bitmap = std::make_unique<TBitmap>(imageList->Image(imageIndex).convertToFormat(QImage::Format_ARGB32));
  std::unique_ptr<TGraphic> graphic;
  TRVDocXImageListPicType type = rvdxilptBitmap;
  if (handler.IsPngClassAssigned()) {
    if (std::unique_ptr<TGraphic> png = handler.CreateGraphicByType(rvgtPNG)) {
      png->Assign(*bitmap);
      graphic = std::move(png);
      type = rvdxilptPng;
    }
  }
  // Without PNG the alpha channel is dropped.
  if (!graphic) {
    bitmap->Image = bitmap->Image.convertToFormat(QImage::Format_RGB32);
    graphic = std::move(bitmap);
  }
  (type == rvdxilptPng ? HasPng : HasBitmaps) = true;
  // The position of a record becomes part of file names and relation ids, so records must not be
  // moved or removed.
  int record = -1;
  for (size_t i = 0; i < FImageLists.size(); ++i)
    if (FImageLists[i].ImageList == imageList && FImageLists[i].PicsType == type) record = static_cast<int>(i);
  if (record < 0) {
    TRVDocXImageListItem item;
    item.ImageList = imageList;
    item.PicsType = type;
    for (int i = 0; i < imageList->Count(); ++i) item.SavedIndices.Add(0);
    FImageLists.push_back(std::move(item));
    record = static_cast<int>(FImageLists.size()) - 1;
  }
  TRVDocXPartsList& saved = FImageLists[size_t(record)].SavedIndices;
  // Has to be read before IncludePart changes the entry; zero means that no part has used this
  // image yet.
  const bool mustSave = saved[imageIndex] == 0;
  saved.IncludePart(imageIndex, CurPart);
  fileName = QStringLiteral("bullet%1_%2.%3").arg(record).arg(imageIndex).arg(handler.GetGraphicExt(graphic.get()));
  if (mustSave) AddGraphic(*graphic, fileName);
  // Record 0 and image 3 give the id prId0_3. The underscore keeps it apart from ids such as
  // prId3, which come from catalog positions.
  relId = QStringLiteral("prId%1_%2").arg(record).arg(imageIndex);
}

bool TRVDocXSavingData::HasImageListImagesFor(TRVDocXPart part) const {
  for (const TRVDocXImageListItem& item : FImageLists)
    for (int i = 0; i < item.SavedIndices.Count(); ++i)
      if (item.SavedIndices.HasPart(i, part)) return true;
  return false;
}

}  // namespace tavrino::rv
