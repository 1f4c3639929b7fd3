#pragma once
// The borderless busy window shown while a long device operation runs: an animated bar, nothing else.
#include <QLabel>
#include <QWidget>
#include <memory>

class QTimer;

namespace tavrino {

namespace gif {
class TGIFImage;
}

class TfmProgressShow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 277, kHeight = 17;

  explicit TfmProgressShow(QWidget* parent = nullptr);
  ~TfmProgressShow() override;

  // Shows the window centred over Owner (the screen without one), without taking the focus from it.
  void ShowOver(const QWidget* Owner);
  // The frame of the bar on show.
  int FrameIndex() const { return FFrame; }

  QLabel* imgProgress;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void NextFrame();

  std::unique_ptr<gif::TGIFImage> FBar;
  QTimer* FTimer;
  int FFrame = 0;
};

// The busy bar: a GIF of 214 x 15 dots whose block runs from left to right.
std::unique_ptr<gif::TGIFImage> MakeBusyBar();

}  // namespace tavrino
