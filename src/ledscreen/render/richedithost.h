#pragma once
// The rich-text panel's document side without its toolbar: the editor with the panel's options, its
// own style and report helper, loaded and formatted at the panel's size. Stored subtitle texts are
// rendered through it, and the panel is built on it.
#include <QImage>
#include <QStringList>
#include <memory>

#include "platform/base/colors.h"

class QIODevice;

namespace tavrino::rv {
class TCanvas;
class TCustomDaruZade;
class TRVReportHelper;
class TRVStyle;
}  // namespace tavrino::rv

namespace tavrino {

class TRichEditHost {
 public:
  // The panel is 533 x 160 with a toolbar 60 high above the editor.
  static constexpr int PanelWidth = 533, PanelHeight = 160, ToolBarHeight = 60;

  TRichEditHost();
  // On the editing panel's editor instead of a viewer.
  explicit TRichEditHost(std::unique_ptr<rv::TCustomDaruZade> AEditor);
  ~TRichEditHost();

  rv::TRVStyle& rvs() const { return *FStyle; }
  rv::TCustomDaruZade& rve() const { return *FEditor; }
  rv::TRVReportHelper& RptHelper() const { return *FRptHelper; }

  TColor BackGroundColor() const;
  void SetBackGroundColor(TColor AColor);
  int Rotate = 0;  // 0 to 360
  bool RightToLeft() const;

  // Compressed: the packed form (length, then zlib). A missing or empty stream clears the document;
  // data that does not unpack or load as RVF fails (ELEDScreenError) and leaves an empty document.
  void LoadFromStream(QIODevice* AStream, bool ACompressed);
  void SaveToStream(QIODevice& AStream, bool ACompressed);
  // The unpacked document.
  void LoadRVF(const QByteArray& ARVF);
  QByteArray SaveRVF();
  void Clear();
  bool IsEmpty() const;

  // Pages of PageHeight (the tops in the list) for the custom border editor and the panel's preview.
  QStringList SaveToBitmap(QImage& ABitmap, int PageWidth, int PageHeight, bool bSaveByRve);
  // Into a bitmap whose size the caller set.
  void SaveToBitmapLine(QImage& ABitmap, bool ASaveByRve);
  void SaveToBmp_Continue(QImage& ABitmap, int AParam, bool ASaveByRve, bool AbVertical, int ARotate, int AAlign);
  void SaveToBmp_Rect(QImage&, int, int, int) {}

 private:
  void ClearDocument();
  void ClearBackground();
  void Reformat();

  std::unique_ptr<rv::TCanvas> FCanvas;
  std::unique_ptr<rv::TRVStyle> FStyle;
  std::unique_ptr<rv::TCustomDaruZade> FEditor;
  std::unique_ptr<rv::TRVReportHelper> FRptHelper;
};

}  // namespace tavrino
