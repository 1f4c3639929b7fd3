#pragma once
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "../layout/rvlayouthost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv::test {

// A client area as its window shows it: built from the pixels scrolls moved and from the repaints.
inline QImage WindowPicture(const QWidget& client) {
  const QPoint at = client.mapTo(client.window(), QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(client.window()->winId(), at.x(), at.y(), client.width(), client.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// A viewer shown off screen, 200 x 100, on a measuring canvas; with the fixed-metric style sheet unless
// asked to go without one.
class TViewer : public TCustomDaruZade {
 public:
  explicit TViewer(bool withStyle = true) : Canvas_(TCanvas::CreateMeasuringCanvas()) {
    if (withStyle) {
      StyleSheet = MakeFakeStyle(Fake);
      SetStyle(StyleSheet.get());
    }
    SetCanvas(Canvas_.get());
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(200, 100);
    show();
  }
  ~TViewer() override { RVData->Clear(); }
  TDaruZadeRVData& Data() { return *RVData; }

  TRVFakeGraphicInterface* Fake = nullptr;
  std::unique_ptr<TRVStyle> StyleSheet;
  std::unique_ptr<TCanvas> Canvas_;
};

}  // namespace tavrino::rv::test
