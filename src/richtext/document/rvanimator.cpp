/*
 * Advances the animated pictures of a document on one shared countdown. The list keeps the
 * smallest remaining Interval in MinInterval; TimerEvent takes that much off the animators,
 * changes the frames that fall due and works out the next minimum. Animators and list point at
 * each other, so whichever goes first clears the link.
 */
#include "richtext/document/rvanimator.h"

#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

TRVAnimator::~TRVAnimator() {
  if (List) List->Remove(this);
  if (Item) Item->RemoveLinkToAnimator();
}

void TRVAnimator::Update(TCustomRVData* rvData, TCustomRVItemInfo* item) {
  if (rvData) RVData = rvData;
  Item = item;
}

QSize TRVAnimator::GetExportImageSize() {
  TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
  return QSize(Item->GetImageWidth(style), Item->GetImageHeight(style));
}

QImage AnimatorExportImage(TRVAnimator& animator) {
  // An empty export size becomes 1 x 1, so there is a valid image for the canvas to paint on.
  QImage image(animator.GetExportImageSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  animator.DrawForExport(canvas);
  return image;
}

void TRVAnimator::CalcNextFrameIndex() {
  ++FrameIndex;
  if (FrameIndex >= GetFrameCount()) FrameIndex = 0;
}

void TRVAnimatorList::Add(TRVAnimator*& item) {
  if (FItems.size() >= 100000) {
    delete item;
    item = nullptr;
    return;
  }
  item->Reset();
  MinInterval = std::min(MinInterval, item->Interval);
  FItems.push_back(item);
  item->List = this;
}

void TRVAnimatorList::Remove(TRVAnimator* item) {
  std::erase(FItems, item);
  if (FItems.empty()) Active = false;
}

void TRVAnimatorList::Clear() {
  for (TRVAnimator* a : FItems) a->List = nullptr;
  FItems.clear();
  Active = false;
}

void TRVAnimatorList::FreeAnimators() {
  std::vector<TRVAnimator*> items;
  // The list is emptied first, and List cleared before each delete, so no destructor calls back
  // into Remove.
  items.swap(FItems);
  for (TRVAnimator* a : items) {
    a->List = nullptr;
    delete a;
  }
  Active = false;
}

void TRVAnimatorList::Reset() {
  MinInterval = INT_MAX;
  for (TRVAnimator* a : FItems) {
    a->Reset();
    MinInterval = std::min(MinInterval, a->Interval);
  }
}

void TRVAnimatorList::ResetBackground() {
  for (TRVAnimator* a : FItems) a->ResetBackground();
}

void TRVAnimatorList::TimerEvent() {
  // With Intervals 40 and 100, 40 passes: the first reaches 0 and changes its frame, the second
  // keeps 60.
  const int elapsed = MinInterval;
  MinInterval = INT_MAX;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TRVAnimator* a = FItems[i];
    a->Interval -= elapsed;
    if (a->Interval < 1) {
      a->ChangeFrame();
      if (OnFrameChanged) OnFrameChanged(*a);
    }
    MinInterval = std::min(MinInterval, a->Interval);
  }
}

}  // namespace tavrino::rv
