/*
 * Draws a looping busy bar in memory and plays it in a small frameless window. MakeBusyBar paints
 * the frames once, the constructor puts up the first, and a timer that runs only while the window
 * is visible moves on through NextFrame.
 */
#include "app/device/progressshow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "gif/frame.h"
#include "gif/gifimage.h"

namespace tavrino {
namespace {

constexpr int kBarWidth = 214, kBarHeight = 15, kBarFrames = 12, kBarDelay = 8;  // hundredths of a second

}  // namespace

std::unique_ptr<gif::TGIFImage> MakeBusyBar() {
  auto bar = std::make_unique<gif::TGIFImage>();
  for (int i = 0; i < kBarFrames; ++i) {
    QImage frame(kBarWidth, kBarHeight, QImage::Format_RGB32);
    frame.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&frame);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, kBarWidth - 1, kBarHeight - 1);
    // 212 / 12 gives columns of 17. Four neighbouring ones are filled, the rightmost brightest,
    // and they wrap round: frame 10 fills columns 10, 11, 0 and 1.
    const int step = (kBarWidth - 2) / kBarFrames;
    for (int k = 0; k < 4; ++k) {
      const int x = 2 + ((i + k) % kBarFrames) * step;
      p.fillRect(x, 2, step - 2, kBarHeight - 4, QColor(0x20, 0x80 + 0x20 * k, 0x20));
    }
    // The painter must let go of the image before it is handed on.
    p.end();
    bar->Add(frame);
  }
  return bar;
}

TfmProgressShow::TfmProgressShow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FBar(MakeBusyBar()),
      FTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("fmProgressShow"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kWidth, kHeight);
  imgProgress = new QLabel(this);
  imgProgress->setObjectName(QStringLiteral("imgProgress"));
  imgProgress->setScaledContents(true);
  imgProgress->setGeometry(rect());
  // 8 hundredths are 80 ms, so the 12 frames take 960 ms a round.
  FTimer->setInterval(kBarDelay * 10);
  connect(FTimer, &QTimer::timeout, this, &TfmProgressShow::NextFrame);
  // NextFrame adds one first, so -1 makes it show frame 0.
  FFrame = -1;
  NextFrame();
}

// Defined here because FBar's deleter needs the complete TGIFImage, which the header only
// declares.
TfmProgressShow::~TfmProgressShow() = default;

void TfmProgressShow::NextFrame() {
  FFrame = (FFrame + 1) % FBar->Images().Count();
  imgProgress->setPixmap(QPixmap::fromImage(FBar->Images()[FFrame]->Bitmap()));
}

void TfmProgressShow::ShowOver(const QWidget* Owner) {
  QRect area;
  if (Owner) area = QRect(Owner->mapToGlobal(QPoint(0, 0)), Owner->size());
  else if (const QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
  move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  show();
  raise();
}

void TfmProgressShow::showEvent(QShowEvent* event) {
  FTimer->start();
  QWidget::showEvent(event);
}

void TfmProgressShow::hideEvent(QHideEvent* event) {
  FTimer->stop();
  QWidget::hideEvent(event);
}

}  // namespace tavrino
