#pragma once
#include <memory>

#include "richtext/document/rvanimator.h"

namespace tavrino::rv {

class TRVGraphicItemInfo;

// Plays a bitmap cut into frames of ImageWidth x ImageHeight, laid out row by row.
class TRVBitmapAnimator : public TRVAnimator {
 public:
  using TRVAnimator::TRVAnimator;
  int GetFrameCount() override;
  void Reset() override;
  void ChangeFrame() override;
  void Draw(int x, int y, TCanvas& canvas) override;
  void DrawForExport(TCanvas& canvas) override;
  bool ExportIgnoresScale() override { return true; }

 private:
  TRVGraphicItemInfo& Picture() const;
};

// Gives a picture of more than one frame with a positive interval its animator (registered with a
// document that animates), and takes it from any other picture.
void MakeBitmapAnimator(TRVGraphicItemInfo& item, TCustomRVData* rvData, std::unique_ptr<TRVAnimator>& animator);
// Installs MakeBitmapAnimator as the pictures' animator maker, once.
void InstallBitmapAnimator();

}  // namespace tavrino::rv
