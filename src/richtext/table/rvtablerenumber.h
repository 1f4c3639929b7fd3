#pragma once
#include <QString>
#include <map>

namespace tavrino::rv {

class TCustomRVData;

// Numbered items (list markers and sequence items) freed without undo leave their lists without renumbering
// the items after them: while this lives, each list and each sequence name of doc that lost items is numbered
// again from its start, unless the document itself is being cleared.
class TRVRenumberFreed {
 public:
  explicit TRVRenumberFreed(TCustomRVData* doc);
  ~TRVRenumberFreed();
  TRVRenumberFreed(const TRVRenumberFreed&) = delete;
  TRVRenumberFreed& operator=(const TRVRenumberFreed&) = delete;

 private:
  TCustomRVData* FDoc;
  // Items of each list and of each sequence name (lower case) when this began.
  std::map<int, int> FMarkers;
  std::map<QString, int> FSeqs;
  void Count(std::map<int, int>& markers, std::map<QString, int>& seqs) const;
};

}  // namespace tavrino::rv
