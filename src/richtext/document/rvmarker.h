#pragma once
#include <functional>
#include <map>
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyletypes.h"

class QIODevice;

namespace tavrino::rv {

class TRVHTMLListCSSList;
class TRVListLevel;
class TRVMarkerList;

// The bullet, number or picture that begins a list paragraph, shown by one level of a list style.
class TRVMarkerItemInfo : public TRVSimpleRectItemInfo {
 public:
  // For the reader, which fills the values in.
  explicit TRVMarkerItemInfo(TCustomRVData* rvData);
  TRVMarkerItemInfo(TCustomRVData* rvData, int listNo, int level, int startFrom, bool reset);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVMarkerItemInfo>(rvData);
  }

  int ListNo = -1;  // negative: no list
  int Level = -1;   // negative: none
  int Counter = 1;
  bool Reset = false;
  int StartFrom = 0;
  QString DisplayString;
  bool NoHTMLImageSize = false;
  // Size of the last on-screen layout.
  int FWidth = 0, FHeight = 0, FDescent = 0, FOverhang = 0;
  int FCachedIndexInList = -1;

  // Level Level of list ListNo, clamped to the list's last level; null without one.
  TRVListLevel* GetLevelInfo(const TRVStyle* rvStyle) const;
  int GetIndexInList(const TRVMarkerList* list);
  // Recomputes DisplayString for the marker at index of list.
  void CalcDisplayString(const TRVStyle* rvStyle, const TRVMarkerList& list, int index);
  // The same with the parent of a marker of the chain (at index of its list) found by findParent, answering
  // as TRVMarkerList::FindParentMarker does.
  using TParentFinder = std::function<bool(const TRVMarkerList& list, int index, const TRVMarkerItemInfo* marker,
                                           const TRVMarkerList*& parentList, int& parentIndex)>;
  void CalcDisplayString(const TRVStyle* rvStyle, const TRVMarkerList& list, int index,
                         const TParentFinder& findParent);

  void Assign(const TCustomRVItemInfo& source) override;
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  int GetHeight(const TRVStyle*) const override { return FHeight; }
  int GetWidth(const TRVStyle*) const override { return FWidth; }
  int GetLeftOverhang() const override { return FOverhang; }
  int GetImageWidth(const TRVStyle* rvStyle) const override;
  int GetImageHeight(const TRVStyle* rvStyle) const override;
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;
  void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction, const TRVScreenAndDevice* sad,
             const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part, TRVColorMode colorMode,
             TCustomRVData* rvData) override;
  bool PrintToBitmap(TBitmap& bkgnd, bool preview, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                     TRVColorMode colorMode, TCustomRVData* rvData) override;
  // The list reference, level, start and reset flag.
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  // HTML list structure: closes the levels oldLevelNo down to newLevelNo + 1 and opens the levels
  // oldLevelNo + 1 up to newLevelNo of this marker's list (-1: outside the list), with a line break after
  // a change.
  void HTMLOpenOrCloseTags(QIODevice& stream, int oldLevelNo, int newLevelNo, const TRVStyle* rvStyle,
                           TRVSaveOptions saveOptions, bool useCSS, const TRVHTMLListCSSList* listBullets) const;
  // The tags between the previous marker (null: none) and this one.
  void SaveHTMLSpecial(QIODevice& stream, const TRVMarkerItemInfo* prev, const TRVStyle* rvStyle, bool useCSS,
                       TRVSaveOptions saveOptions, const TRVHTMLListCSSList* listBullets) const;
  // The style attribute of the list item (with its leading space): the marker's image file where one was
  // saved, the level's indents where the paragraph's differ, hidden items not shown; empty when nothing
  // applies.
  QByteArray GetLICSS(const TRVStyle* rvStyle, const QByteArray& imageURL = {}) const;
  // The marker as text (or its picture) at the start of its paragraph; only with rvsoMarkersAsText, as
  // list elements carry markers otherwise.
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;
  // A restarting marker of a numbered level needs its own RTF list override.
  void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                     TCustomRVData* rvData) override;
  // The marker's text as "{\listtext...}" followed by its list override and level when both override lists
  // are given; picture markers as a picture group.
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  // Markers in the undo list leave the document's marker list and come back with the item.
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;

 private:
  // Content size and descent (step 2 of sizing), with the level's font on canvas.
  void MeasureContent(const TRVListLevel& level, TCanvas& canvas, TRVStyle& style, const TRVScreenAndDevice* sad,
                      bool canUseCustomPPI, int& width, int& height, int& descent) const;
  void DoPaint(int x, int y, TCanvas& canvas, TRVStyle& style, TRVColorMode colorMode, bool disabled,
               bool canUseCustomPPI) const;
  TRVStyle* FStyle = nullptr;  // the style sheet of the document the marker was last laid out in
  friend class TRVMarkerList;
};

// A document's list markers in document order. The list does not own the document's markers; the markers
// its LoadFromStream makes are its own.
class TRVMarkerList {
 public:
  // The markers of a preceding document part, searched for parents after this list.
  const TRVMarkerList* PrevMarkerList = nullptr;

  int Count() const { return static_cast<int>(FItems.size()); }
  TRVMarkerItemInfo* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  int IndexOf(const TRVMarkerItemInfo* marker) const;
  void Add(TRVMarkerItemInfo* marker) { FItems.push_back(marker); }
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  void Clear();
  // At 0 when afterMe is null, else right after it; the new index.
  int InsertAfter(TRVMarkerItemInfo* insertMe, TRVMarkerItemInfo* afterMe);
  // The nearest marker before index (of marker, by default the one at index) of the same list and an outer
  // level, continuing in PrevMarkerList.
  bool FindParentMarker(int index, const TRVMarkerItemInfo* marker, const TRVMarkerList*& parentList,
                        int& parentIndex) const;
  // The counters and display strings of the list of the marker at startFrom, from there on.
  void RecalcCounters(int startFrom, const TRVStyle* rvStyle);
  // The counters and display strings of the markers of list listNo from startFrom on.
  void RecalcListCounters(int startFrom, int listNo, const TRVStyle* rvStyle);
  void RecalcDisplayStrings(const TRVStyle* rvStyle);

  // The marker table: [size] reserved count, then per marker ListNo, Level, Reset (1 byte), StartFrom, Counter.
  void SaveToStream(QIODevice& stream, int count, bool includeSize) const;
  // False (the list left empty) for a table that is cut short or counts more entries than it holds.
  bool LoadFromStream(QIODevice& stream, TCustomRVData* rvData, bool includeSize);
  // Text RVF: the table without its size as upper-case hexadecimal.
  void SaveTextToStream(QIODevice& stream, int count) const;
  bool LoadText(const QByteArray& s, TCustomRVData* rvData);
  bool LoadBinary(const QByteArray& s, TCustomRVData* rvData);

 private:
  std::vector<TRVMarkerItemInfo*> FItems;
  std::vector<std::unique_ptr<TRVMarkerItemInfo>> FOwned;
  // One pass over the markers from 0 on: those of listNo (every list's when negative) from startFrom on get
  // their counters (unless countersToo is False) and display strings again.
  void Renumber(int startFrom, int listNo, bool countersToo, const TRVStyle* rvStyle);
};

// Markers joining or leaving a document's list within the scope are renumbered once when it ends, each list
// from the first place it changed, instead of from there on at every change.
class TRVMarkerBatch {
 public:
  explicit TRVMarkerBatch(TCustomRVData* data);
  ~TRVMarkerBatch();
  TRVMarkerBatch(const TRVMarkerBatch&) = delete;
  TRVMarkerBatch& operator=(const TRVMarkerBatch&) = delete;
  // Notes a change of list listNo at index of the markers of the document whose absolute root is root; false
  // when no batch of that document is open.
  static bool Note(TCustomRVData* root, int listNo, int index);

 private:
  TCustomRVData* FRoot;
  TRVMarkerBatch* FOuter;
  std::map<int, int> FFrom;  // list number: first index changed
};

// Delphi-style formatting of string arguments ("%s", "%1:s", "%-5s", "%.2s", "%%"); ok is False for any other
// conversion or an argument that is not there.
QString RVFormatStrings(const QString& format, const QStringList& args, bool& ok);

}  // namespace tavrino::rv
