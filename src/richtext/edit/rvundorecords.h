#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "richtext/base/rvclasses.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/edit/rvitemprops.h"
#include "richtext/edit/rvundo.h"

namespace tavrino::rv {

class TFontInfos;
class TParaInfos;
class TRVEditRVData;
class TRVStyleTemplateCollection;
enum TRVVAlign : uint8_t;
enum TRVExtraItemProperty : uint8_t;
enum TRVExtraItemStrProperty : uint8_t;

// The editor data a record is performed on; "Undo error" when the document is not an editor's.
TRVEditRVData& UndoTarget(TDaruZadeRVData* rvData);
// Raises "Undo error" unless itemNo is an item of the document (a text item when text is asked for).
void CheckUndoItem(TCustomRVData& rvData, int itemNo, bool text = false);

// ---- intermediate bases

class TRVUndoItemNoInfo : public TRVUndoInfo {
 public:
  int ItemNo = 0;
  int LastAffectedItemNo = -1;
  bool SetItemsRange(int& startItem, int& endItem, TCustomRVData*) override;
};

class TRVUndoRawStringInfo : public TRVUndoItemNoInfo {
 public:
  TRVRawByteString s;
};

class TRVUndoSubStringInfo : public TRVUndoRawStringInfo {
 public:
  int Index = 0;
};

// A record that keeps an item removed from the document until it is put back or freed.
class TRVUndoItemInfo : public TRVUndoRawStringInfo {
 public:
  ~TRVUndoItemInfo() override;
  std::unique_ptr<TCustomRVItemInfo> Item;
};

// Items with their texts, kept in the order they were removed (last document item first).
struct TRVUndoItem {
  TRVRawByteString Text;
  std::unique_ptr<TCustomRVItemInfo> Item;
};
using TRVUndoItemList = std::vector<TRVUndoItem>;

class TRVUndoItemListInfo : public TRVUndoInfo {
 public:
  ~TRVUndoItemListInfo() override;
  TRVUndoItemList List;
};

class TRVUndoItemRangeInfo : public TRVUndoItemListInfo {
 public:
  int StartItemNo = 0;
  int LastAffectedItemNo = -1;
  bool SetItemsRange(int& startItem, int& endItem, TCustomRVData*) override;
};

class TRVUndoListInfo : public TRVUndoInfo {
 public:
  TRVIntegerList List;
};

// Width-rule records store the item's minimum width before performing and compare after it.
class TRVUndoWidthRuleInfo : public TRVUndoItemNoInfo {
 public:
  int OldWidth = 0;
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;

 protected:
  void RememberWidth(TCustomRVFormattedData* rvData);
};

// Properties of an item (or of one of its parts) set by name.
class TRVUndoModifyItemProps;
using TRVUndoInfoClass = std::unique_ptr<TRVUndoModifyItemProps> (*)();

class TRVUndoModifyItemProps : public TRVUndoItemNoInfo {
 public:
  int OldW = 0;
  bool AffectWidth = false;
  bool AffectSize = false;
  TRVSubObject* SubObject = nullptr;  // null: the item itself

  virtual TRVUndoInfoClass GetOppositeClass() const = 0;
  // Copies this record's own extra fields into the record that performing it produced.
  virtual void SetOppositeUndoInfoProps(TRVUndoModifyItemProps*) {}
  bool RequiresFormat() override { return AffectSize; }
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;
};

class TRVUndoChangeAllInfos : public TRVUndoInfo {
 public:
  TCustomRVData* SubDoc = nullptr;
  TRVIntegerList Indices;
  bool ChangesStyles() override { return true; }
  bool RequiresFullReformat2(TCustomRVFormattedData*) override { return true; }
};

// ---- concrete records

class TRVUndoChangeSubDoc : public TRVUndoInfo {
 public:
  TCustomRVData* SubDoc = nullptr;
  QByteArray Stream;  // the sub-document in the component's own format
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
  bool RequiresRepagination(TCustomRVFormattedData*) override { return true; }
};

class TRVUndoReformateRange : public TRVUndoItemNoInfo {
 public:
  bool SuperReformat = false;
  // Numbers inside sub-documents of the range (table cells) changed: those are laid out afresh, not kept from
  // their last layout.
  bool SubDocs = false;
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresSuperFormat() override { return SuperReformat; }
};

class TRVUndoChangeVAlignInfo : public TRVUndoItemNoInfo {
 public:
  TRVVAlign VAlign{};
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoResizeInfo : public TRVUndoWidthRuleInfo {
 public:
  int Width = 0, Height = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoChangeTextInfo : public TRVUndoWidthRuleInfo {
 public:
  TRVRawByteString s;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoReplaceItemInfo : public TRVUndoItemInfo {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
};

class TRVUndoStyleNoInfo : public TRVUndoWidthRuleInfo {
 public:
  int WasStyleNo = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoAssociatedTextStyleNoInfo : public TRVUndoStyleNoInfo {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoDeleteItemInfo : public TRVUndoItemInfo {
 public:
  bool FR = false;
  void Undo(TDaruZadeRVData* rvData) override;
  int ItemsAdded() override { return 1; }
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;
};

class TRVUndoModifyItemInfo : public TRVUndoItemInfo {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;

 private:
  int FOldW = -1;  // the minimal width of the item's line before the replay
};

class TRVUndoNewLineInfo : public TRVUndoItemNoInfo {
 public:
  bool FR = false;
  bool WasSameAsPrev = false;
  int WasParaNo = 0;
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData*) override { return FR; }
};

class TRVUndoBRInfo : public TRVUndoItemNoInfo {
 public:
  bool WasBR = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoPageBreakInfo : public TRVUndoItemNoInfo {
 public:
  bool WasPageBreak = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoClearTextFlowInfo : public TRVUndoItemNoInfo {
 public:
  bool WasClearLeft = false, WasClearRight = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoExtraIntProperty : public TRVUndoWidthRuleInfo {
 public:
  int OldValue = 0;
  TRVExtraItemProperty Prop{};
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoExtraStrProperty : public TRVUndoItemNoInfo {
 public:
  QString OldValue;
  TRVExtraItemStrProperty Prop{};
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
};

class TRVUndoDeleteItemsInfo : public TRVUndoItemRangeInfo {
 public:
  bool FR = false;
  void Undo(TDaruZadeRVData* rvData) override;
  int ItemsAdded() override { return int(List.size()); }
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;

 private:
  int FEndItemNo = -1;
};

class TRVUndoDeleteSubstringInfo : public TRVUndoWidthRuleInfo {
 public:
  int Index = 0;
  TRVRawByteString s;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoInsertSubstringInfo : public TRVUndoWidthRuleInfo {
 public:
  int Index = 0;
  int Length = 0;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Characters typed one after another into one item; undone one character at a time.
class TRVUndoTypingInfo : public TRVUndoInsertSubstringInfo {
 public:
  bool Unicode = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

// Characters whose typing was undone, the earliest typed last; redone one character at a time.
class TRVRedoTypingInfo : public TRVUndoWidthRuleInfo {
 public:
  int Index = 0;
  TRVRawByteString s;
  bool Unicode = false;
  void Undo(TDaruZadeRVData* rvData) override;
  int CharCount() const;
};

class TRVUndoInsertItemsInfo : public TRVUndoItemNoInfo {
 public:
  bool FR = false;
  int Count = 0;
  void Undo(TDaruZadeRVData* rvData) override;
  int ItemsAdded() override { return -Count; }
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData*) override { return FR; }
};

class TRVUndoInsertItemInfo : public TRVUndoItemNoInfo {
 public:
  bool FR = false;
  void Undo(TDaruZadeRVData* rvData) override;
  int ItemsAdded() override { return -1; }
  bool RequiresFullReformat1(TCustomRVFormattedData* rvData) override;
  bool RequiresFullReformat2(TCustomRVFormattedData*) override { return FR; }
};

class TRVUndoTagInfo : public TRVUndoItemNoInfo {
 public:
  TRVTag WasTag = int32_t{0};
  bool TagsArePChars = false;
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
};

class TRVUndoAddCPInfo : public TRVUndoItemNoInfo {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoDeleteCPInfo : public TRVUndoItemNoInfo {
 public:
  std::unique_ptr<TRVCPInfo> Checkpoint;
  bool TagsArePChars = false;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoParaListInfo : public TRVUndoListInfo {
 public:
  bool FR = false;
  int StartItemNo = 0;
  void Undo(TDaruZadeRVData* rvData) override;
  bool SetItemsRange(int& startItem, int& endItem, TCustomRVData*) override;
  bool RequiresFullReformat2(TCustomRVFormattedData*) override { return FR; }
};

// Brackets a series of property records of one item, so that the series answers the width questions once.
class TRVUndoModifyItemTerminator : public TRVUndoModifyItemProps {
 public:
  TRVUndoModifyItemTerminator();
  bool Opening = false;
  TRVUndoInfoClass GetOppositeClass() const override;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoModifyItemIntProperty : public TRVUndoModifyItemProps {
 public:
  QString PropertyName;
  int Value = 0;
  TRVUndoInfoClass GetOppositeClass() const override;
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoModifyItemStrProperty : public TRVUndoModifyItemProps {
 public:
  QString PropertyName;
  QString Value;
  TRVUndoInfoClass GetOppositeClass() const override;
  void Undo(TDaruZadeRVData* rvData) override;
};

using TRVIntPropertyList = std::vector<std::pair<QString, int>>;

class TRVUndoModifyItemIntProperties : public TRVUndoModifyItemProps {
 public:
  TRVIntPropertyList PropList;  // name and old value, in the order recorded
  TRVUndoInfoClass GetOppositeClass() const override;
  void Undo(TDaruZadeRVData* rvData) override;
};

// A whole undo list of a nested editor, performed one group per step.
class TRVCompositeUndo : public TRVUndoInfo {
 public:
  int ItemNo = 0;
  bool IsRedo = false;
  std::unique_ptr<TRVUndoList> UndoList;
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
  bool SetItemsRange(int& startItem, int& endItem, TCustomRVData*) override;
};

class TRVUndoStyleTemplate : public TRVUndoInfo {
 public:
  TRVUndoStyleTemplate();
  ~TRVUndoStyleTemplate() override;
  std::unique_ptr<TRVStyleTemplateCollection> OldStyleTemplates;
  void Undo(TDaruZadeRVData* rvData) override;
  bool RequiresFormat() override { return false; }
};

class TRVUndoTextParaStyles : public TRVUndoInfo {
 public:
  TRVUndoTextParaStyles();
  ~TRVUndoTextParaStyles() override;
  TCustomRVData* SubDoc = nullptr;
  std::unique_ptr<TFontInfos> OldTextStyles;
  std::unique_ptr<TParaInfos> OldParaStyles;
  void Undo(TDaruZadeRVData* rvData) override;
  bool ChangesStyles() override { return true; }
  bool RequiresFullReformat2(TCustomRVFormattedData* rvData) override;
  bool RequiresRepagination(TCustomRVFormattedData* rvData) override;
};

class TRVUndoChangeAllParasInfo : public TRVUndoChangeAllInfos {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
};

class TRVUndoChangeAllTextStyleInfo : public TRVUndoChangeAllInfos {
 public:
  void Undo(TDaruZadeRVData* rvData) override;
};

}  // namespace tavrino::rv
