#pragma once
// What saving a document with headers and footers prepares: header and footer documents of another style
// sheet are written from copies in the main one, and the styles added for the copies go again afterwards.
#include <memory>
#include <vector>

namespace tavrino::rv {

class TCustomRVData;
class TRVStyle;
class TRVRTFReaderProperties;

// Whether the settings name any of the six header and footer documents.
bool AnyHeaderFooter(const TRVRTFReaderProperties& p);

class TRVHFSavingData {
 public:
  explicit TRVHFSavingData(TRVStyle* mainStyle);
  ~TRVHFSavingData();
  TRVHFSavingData(const TRVHFSavingData&) = delete;
  TRVHFSavingData& operator=(const TRVHFSavingData&) = delete;

  // The document to write for rvData: itself when it shares the main style sheet, else a copy in it; null
  // for null. Raises EDaruZadeError when its style templates do not fit the main document's.
  TCustomRVData* ProcessRVData(TCustomRVData* rvData, TCustomRVData* mainData);

 private:
  TRVStyle* FStyle;
  int FTextCount = 0, FParaCount = 0, FListCount = 0;
  std::vector<std::unique_ptr<TCustomRVData>> FCopies;
};

}  // namespace tavrino::rv
