/*
 * Implements a document that lives inside an item of another one: it creates its own sequence and
 * marker lists on demand, passes undo moves on to its items, and loads and saves its content.
 * Apart from the clearing and the file opening done here, reading and writing go to the shared RVF
 * and RTF routines, with clNone as the colour and null for the optional arguments. RTF loading
 * reduces the error code to a bool, so a caller learns only whether it was rtf_ec_OK.
 */
#include "richtext/format/rvsubdata.h"

#include <QFile>

#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/format/rvrtfimport.h"

namespace tavrino::rv {

TRVSubData::TRVSubData(TCustomRVItemInfo* owner, TCustomRVData* mainRVData)
    : MainRVData(mainRVData), FOwner(owner) {}

TRVSubData::~TRVSubData() {
  // The items leave the own lists while those still exist.
  Clear();
}

TRVSeqList* TRVSubData::GetSeqList(bool allowCreate) {
  if (!FSeqList && allowCreate) FSeqList = std::make_unique<TRVSeqList>();
  return FSeqList.get();
}

TRVMarkerList* TRVSubData::GetMarkers(bool allowCreate) {
  // The link to the previous list is made once, at creation; after FreeMarkerList the next
  // creating call looks it up again. Without allowCreate the result may be null.
  if (!FMarkers && allowCreate) {
    FMarkers = std::make_unique<TRVMarkerList>();
    FMarkers->PrevMarkerList = GetPrevMarkers();
  }
  return FMarkers.get();
}

void TRVSubData::FreeSeqList() { FSeqList.reset(); }

void TRVSubData::FreeMarkerList() { FMarkers.reset(); }

void TRVSubData::MovingToUndoList(TRVUndoInfo* containerUndoItem) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, containerUndoItem);
}

void TRVSubData::MovingFromUndoList() {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

bool TRVSubData::LoadRVF(const QString& fileName) {
  QFile file(fileName);
  // The file is opened before anything is cleared, so a name that cannot be opened leaves the
  // content as it was.
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadRVFFromStream(file);
}

bool TRVSubData::LoadRVFFromStream(QIODevice& stream) {
  Clear();
  TColor color = clNone;
  return InsertRVFFromStream(*this, stream, 0, color, nullptr, nullptr, false);
}

bool TRVSubData::AppendRVFFromStream(QIODevice& stream, int paraNo) {
  TColor color = clNone;
  // The qualified name is needed: inside the class the plain name would find this member, not the
  // free function.
  return tavrino::rv::AppendRVFFromStream(*this, stream, paraNo, color, nullptr);
}

bool TRVSubData::SaveRVF(const QString& fileName) {
  return tavrino::rv::SaveRVF(*this, fileName, false, clNone, nullptr, nullptr, false);
}

bool TRVSubData::SaveRVFToStream(QIODevice& stream, bool root) {
  return tavrino::rv::SaveRVFToStream(*this, stream, false, clNone, nullptr, nullptr, root);
}

bool TRVSubData::LoadRTF(const QString& fileName) { return tavrino::rv::LoadRTF(*this, fileName) == rtf_ec_OK; }

bool TRVSubData::LoadRTFFromStream(QIODevice& stream) {
  return tavrino::rv::LoadRTFFromStream(*this, stream) == rtf_ec_OK;
}

bool TRVSubData::SaveRTF(const QString& fileName) { return TCustomRVData::SaveRTF(fileName, false, clNone, nullptr); }

bool TRVSubData::SaveRTFToStream(QIODevice& stream, const QString& path) {
  return TCustomRVData::SaveRTFToStream(stream, path, false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        true, false);
}

}  // namespace tavrino::rv
