#pragma once
#include <QIODevice>
#include <QString>
#include <memory>

#include "richtext/document/rvdata.h"

namespace tavrino::rv {

class TRVMarkerList;
class TRVSeqList;
class TRVUndoInfo;

// A document owned by an item of another document (a note's text): it keeps its own sequence and marker
// lists, so numbering inside it does not depend on the main document, and asks the main document's root
// everything else. The owner item frees it.
class TRVSubData : public TCustomRVData {
 public:
  TRVSubData(TCustomRVItemInfo* owner, TCustomRVData* mainRVData);
  ~TRVSubData() override;

  // The document this one is reached from; the owner repoints it when the owner moves.
  TCustomRVData* MainRVData = nullptr;
  TCustomRVItemInfo* Owner() const { return FOwner; }

  TRVFlags GetFlags() override { return FFlags; }
  void SetFlags(TRVFlags value) override { FFlags = value; }
  TCustomRVData* GetParentData() const override { return MainRoot(); }
  TCustomRVData* GetRootData() override { return MainRoot(); }
  TCustomRVData* GetAbsoluteParentData() const override { return MainRoot(); }
  TCustomRVData* GetAbsoluteRootData() override { return MainRoot(); }
  void ControlAction2(TCustomRVData*, TRVControlAction, int, QObject*&) override {}
  bool UseStyleTemplates() override { return MainRVData && MainRVData->UseStyleTemplates(); }
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override {
    return MainRVData ? MainRVData->StyleTemplateInsertMode() : rvstimUseTargetFormatting;
  }
  // Hyperlinks inside have no target text of their own.
  QString GetURL(int) const { return {}; }

  TRVSeqList* GetSeqList(bool allowCreate) override;
  TRVMarkerList* GetMarkers(bool allowCreate) override;
  void FreeSeqList() override;
  void FreeMarkerList() override;

  // Every item leaves for (or comes back from) an undo record with its owner, told the record the owner went
  // to: a table among them parks its cells there.
  void MovingToUndoList(TRVUndoInfo* containerUndoItem);
  void MovingFromUndoList();

  bool LoadRVF(const QString& fileName);
  // Replaces the content.
  bool LoadRVFFromStream(QIODevice& stream);
  bool AppendRVFFromStream(QIODevice& stream, int paraNo);
  bool SaveRVF(const QString& fileName);
  bool SaveRVFToStream(QIODevice& stream, bool root);
  bool LoadRTF(const QString& fileName);
  bool LoadRTFFromStream(QIODevice& stream);
  using TCustomRVData::SaveRTF;
  using TCustomRVData::SaveRTFToStream;
  bool SaveRTF(const QString& fileName);
  // A complete RTF document of this one alone.
  bool SaveRTFToStream(QIODevice& stream, const QString& path);

 private:
  TCustomRVData* MainRoot() const { return MainRVData ? MainRVData->GetAbsoluteRootData() : nullptr; }

  TRVFlags FFlags = rvflTrim | rvflMouseXYAlwaysCorrect | rvflCanUseCustomPPI;
  TCustomRVItemInfo* FOwner;

 protected:
  std::unique_ptr<TRVSeqList> FSeqList;
  std::unique_ptr<TRVMarkerList> FMarkers;
};

}  // namespace tavrino::rv
