#pragma once
// What a table cell or a note replaces while the RTF importer reads into it, kept on a stack so that
// nested tables and notes in cells come back out in order.
namespace tavrino::rv {

class TCustomRVData;

class TSubDataInfo {
 public:
  virtual ~TSubDataInfo() = default;
  // An item went into the document this record made current.
  virtual void ItemAdded() {}

  TCustomRVData* PrevRVData = nullptr;
  int ParentRow = -1, ParentCol = -1;
};

}  // namespace tavrino::rv
