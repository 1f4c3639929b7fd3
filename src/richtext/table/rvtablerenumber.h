#pragma once

namespace tavrino::rv {

class TCustomRVData;

// Numbered items (list markers and sequence items) freed without undo leave their lists without renumbering
// the items after them: while this lives, the lists of doc are numbered again from the start when they lost
// items, unless the document itself is being cleared.
class TRVRenumberFreed {
 public:
  explicit TRVRenumberFreed(TCustomRVData* doc);
  ~TRVRenumberFreed();
  TRVRenumberFreed(const TRVRenumberFreed&) = delete;
  TRVRenumberFreed& operator=(const TRVRenumberFreed&) = delete;

 private:
  TCustomRVData* FDoc;
  int FMarkers = 0, FSeqs = 0;
};

}  // namespace tavrino::rv
