#pragma once
#include <QImage>
#include <QPointer>

#include "controls/base/imagelist.h"
#include "controls/widgets/button.h"

namespace tavrino::rz {



enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// The stock picture of a kind: 32 x 16, the normal and the disabled image. Loaded once and shared; a
// kind without a picture, or one whose picture cannot be read, gives an empty image.
const QImage& GetKindGlyph(TBitBtnKind kind);
// The caption and modal result a stock kind gives its button.
QString KindCaption(TBitBtnKind kind);
int KindModalResult(TBitBtnKind kind);

// The push button with a picture beside its caption: a strip of up to four state images, an image of
// an image list, or the stock picture of a dialog button kind, which also brings that button's caption,
// Default, Cancel and ModalResult.
class TRzBitBtn : public TRzButton {
  Q_OBJECT
 public:
  explicit TRzBitBtn(QWidget* parent = nullptr);
  ~TRzBitBtn() override;

  const QImage& Glyph() const { return FGlyph; }
  virtual void SetGlyph(const QImage& value);
  // A kind other than bkCustom reads bkCustom once Default, Cancel, ModalResult or Glyph no longer
  // match it.
  TBitBtnKind Kind();
  virtual void SetKind(TBitBtnKind value);
  TButtonLayout Layout() const { return FLayout; }
  virtual void SetLayout(TButtonLayout value);
  int Margin() const { return FMargin; }
  virtual void SetMargin(int value);
  int NumGlyphs() const { return FNumGlyphs; }
  virtual void SetNumGlyphs(int value);
  int Spacing() const { return FSpacing; }
  virtual void SetSpacing(int value);
  TCustomImageList* Images() const { return FImages; }
  virtual void SetImages(TCustomImageList* value);
  int ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(int value);
  int DisabledIndex() const { return FDisabledIndex; }
  virtual void SetDisabledIndex(int value);

  // Where the picture goes, in control coordinates.
  QRect ImageRect() const;
  // Where the caption goes before its vertical placement.
  TRect TextRect() const { return GetTextRect(); }

 protected:
  TRect GetTextRect() const override;
  void PaintCaption(TCanvas& canvas) override;
  void ActionChange(QAction* action, bool checkDefaults) override;
  virtual QPoint GetImageExtent() const;
  virtual void GetImageRect(TRect& rect) const;
  virtual void DrawListImage(TCanvas& canvas, const TRect& rect);
  virtual void DrawGlyphImage(TCanvas& canvas, const TRect& rect);

 private:
  void GlyphBitmapChanged();
  bool HasImage() const;
  bool UsesImageList() const { return FImages && FImageIndex != -1; }
  // The caption's height as the caption painting measures it.
  int CaptionHeight() const;

  QImage FGlyph;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = 2;
  int FNumGlyphs = 1;
  int FSpacing = 4;
  bool FModifiedGlyph = false;
  int FImageIndex = -1;
  int FDisabledIndex = -1;
  QPointer<TCustomImageList> FImages;
};

}  // namespace tavrino::rz
