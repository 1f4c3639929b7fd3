#pragma once
// The custom border editor: a dot-matrix pad on which the user paints a border pattern cell by cell.
#include <QDialog>
#include <QImage>
#include <functional>

#include "platform/base/colors.h"

namespace tavrino {

class TEventNotify;
class TMyRichEdit;

namespace rz {
class TRzButton;
class TRzLabel;
class TRzPanel;
class TRzSpinEdit;
class TRzToolbarButton;
}  // namespace rz

using TOnPadMouseEvent = std::function<void(QObject* Sender, int MX, int MY)>;

// A grid of 18-pixel cells over a back buffer: cell (x, y) fills pixels 18x + 1 .. 18x + 17 each way,
// the multiples of 18 are grey grid lines. Its size snaps to whole cells, and cells drawn survive a resize.
class TDrawPad : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCell = 18;

  explicit TDrawPad(QWidget* parent = nullptr);

  int MartrixWidth() const { return (width() - 1) / kCell; }
  int MartrixHeight() const { return (height() - 1) / kCell; }
  void SetMartrixWidth(int Value);
  void SetMartrixHeight(int Value);

  void Clear();
  void LoadFromBitmap(const QImage& ABitmap);
  void SaveToBitmap(QImage& ABitmap) const;
  TColor GetCellColor(int X, int Y) const;
  void SetCellColor(int X, int Y, TColor Color);
  const QImage& BackBuffer() const { return MemBack; }

  // OnMouseMove is raised while a button is held: the pad does not follow a pointer passing over it.
  TOnPadMouseEvent OnMouseDown, OnMouseMove, OnMouseUP;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static int Snapped(int Size);
  void GrowBackBuffer();
  void Raise(const TOnPadMouseEvent& Event, QMouseEvent* MouseEvent);

  QImage MemBack;
  QImage CapBmp;
  bool FIsCheckSize = false;
  bool FIsLock = false;
};

// The pattern editor. ShowModal ends with 1 after "修改" (replace), 6 after "另存" (save as new) and 2
// on close or Esc; Bitmap() then holds the drawn pattern.
class TfmCustomBorderForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResultReplace = 1, kResultCancel = 2, kResultAdd = 6;

  explicit TfmCustomBorderForm(QWidget* parent = nullptr);

  // Limits for the next edit: a width from 9 allows 8 .. 96 dots in steps of 8 (and the rich-text
  // panel), a height from 18 allows 16 dots; otherwise both stay at 8.
  void SetEditWH(int AW, int AH);
  // Loads a pattern: its size is taken within the limits, the width raised to a multiple of 8, and
  // what is missing padded black.
  void SetBitmap(const QImage& Value);
  const QImage& Bitmap() const { return FBitmap; }
  void LoadLanguage();

  void SpeedButton5Click();  // "修改"
  void SpeedButton6Click();  // "另存"
  void reject() override;

  TColor ThisColor = clRed;
  rz::TRzSpinEdit *RzSpinEdit1, *RzSpinEdit2;
  rz::TRzLabel *Label15, *Label1;
  TDrawPad* DrawPad1;
  rz::TRzToolbarButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton7, *SpeedButton8,
      *SpeedButton9, *SpeedButton10;
  rz::TRzToolbarButton *SpeedButton5, *SpeedButton6;
  // Holds the rich-text panel and its "导入" button of wide patterns.
  rz::TRzPanel* Panel2;
  TMyRichEdit* MyRichEdit1;
  rz::TRzButton* btRVESave;
  // "导入": the panel's text rendered at the widest pattern and cropped to its lit dots becomes the pattern.
  void btRVESaveClick();
  // The main window's switch forcing the report route of the rendering.
  bool SaveByRVE = false;
  TEventNotify* EventNotify1;

 private:
  void BitmapChanged();
  void WidthChanged();
  void HeightChanged();
  int FormWidth() const;
  void Paint(int MX, int MY);
  void Finish(int Result);

  QImage FBitmap;
  bool FIsLoading = false;
};

}  // namespace tavrino
