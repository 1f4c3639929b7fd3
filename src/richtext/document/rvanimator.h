#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <climits>
#include <functional>
#include <vector>

namespace tavrino::rv {

class TCanvas;
class TCustomRVData;
class TCustomRVItemInfo;
class TRVAnimatorList;

// Plays an animated picture on the canvas of its document; the item owns it, the document's animator list
// schedules it.
class TRVAnimator {
 public:
  TRVAnimator(TCustomRVData* rvData, TCustomRVItemInfo* item) { TRVAnimator::Update(rvData, item); }
  TRVAnimator(const TRVAnimator&) = delete;
  TRVAnimator& operator=(const TRVAnimator&) = delete;
  // Leaves its list and tells its item it is gone.
  virtual ~TRVAnimator();

  QRect FRVRVDataRect, FRVClientRect;  // the object's box in the document and in the control
  TRVAnimatorList* List = nullptr;
  int FrameIndex = 0;
  TCustomRVItemInfo* Item = nullptr;
  int Interval = 0;  // ms left until the next frame change
  bool Moved = false;
  TCustomRVData* RVData = nullptr;

  virtual int GetFrameCount() = 0;
  virtual void ResetBackground() {}
  virtual void Reset() = 0;
  virtual void ChangeFrame() = 0;
  virtual void Draw(int x, int y, TCanvas& canvas) = 0;
  virtual QSize GetExportImageSize();
  virtual void DrawForExport(TCanvas& canvas) = 0;
  virtual bool ExportIgnoresScale() { return false; }
  // The animator now serves this item (of this document, unless null).
  virtual void Update(TCustomRVData* rvData, TCustomRVItemInfo* item);

 protected:
  void CalcNextFrameIndex();
};

// The picture an animator exports: its export size, white where DrawForExport leaves it.
QImage AnimatorExportImage(TRVAnimator& animator);

// The animators of one document, in the order they were registered; it does not own them.
class TRVAnimatorList {
 public:
  TRVAnimatorList() = default;
  TRVAnimatorList(const TRVAnimatorList&) = delete;
  TRVAnimatorList& operator=(const TRVAnimatorList&) = delete;
  ~TRVAnimatorList() { Clear(); }

  bool Active = false;
  int LastMinInterval = INT_MAX;
  int MinInterval = INT_MAX;
  // A frame changed: the owner draws it when the picture is in view, else resets its background.
  std::function<void(TRVAnimator& animator)> OnFrameChanged;

  int Count() const { return int(FItems.size()); }
  TRVAnimator* Items(int index) const { return FItems[size_t(index)]; }
  // At 100000 animators the new one is freed and item becomes null.
  void Add(TRVAnimator*& item);
  void Remove(TRVAnimator* item);
  void Clear();
  void FreeAnimators();
  void Reset();
  void ResetBackground();
  // Called MinInterval ms after the last call; the owner re-arms its timer with the new MinInterval.
  void TimerEvent();

 private:
  std::vector<TRVAnimator*> FItems;
};

}  // namespace tavrino::rv
