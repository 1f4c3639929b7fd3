#pragma once
#include "controls/widgets/panel.h"
#include "platform/graphics/canvas.h"

class QShortcut;

namespace tavrino::rz {

enum TRzGroupBoxStyle : uint8_t { gsStandard, gsCustom, gsTopLine, gsFlat, gsBanner, gsUnderline };

// A panel that frames its children under a caption in one of six looks; gsCustom is the plain panel
// with room for the caption on top.
class TRzCustomGroupBox : public TRzCustomPanel {
  Q_OBJECT
 public:
  explicit TRzCustomGroupBox(QWidget* parent = nullptr);

  TRzGroupBoxStyle GroupStyle() const { return FGroupStyle; }
  virtual void SetGroupStyle(TRzGroupBoxStyle value);
  int BannerHeight() const { return FBannerHeight; }
  virtual void SetBannerHeight(int value);
  // Follows the control's font until it is set on its own.
  const TCanvasFont& CaptionFont() const { return FCaptionFont; }
  virtual void SetCaptionFont(const TCanvasFont& value);

  void AdjustClientRect(TRect& rect) const override;
  void UpdateFromFrameController() override;

 protected:
  void Paint(TCanvas& canvas) override;
  void changeEvent(QEvent* event) override;
  // The caption's accelerator moves the focus to the first child that takes it.
  void CaptionChanged() override;

 private:
  TRzGroupBoxStyle FGroupStyle = gsFlat;
  int FBannerHeight = 0;
  TCanvasFont FCaptionFont;
  bool FCaptionFontChanged = false;
  QShortcut* FAccelerator = nullptr;
};

class TRzGroupBox : public TRzCustomGroupBox {
  Q_OBJECT
 public:
  using TRzCustomGroupBox::TRzCustomGroupBox;
};

}  // namespace tavrino::rz
