#pragma once
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QVBoxLayout;

namespace tavrino {
class TCanvas;
}
namespace tavrino::rz {
class TCustomImageList;
}
namespace tavrino::skin {
class TbsSkinToolBar;
}

namespace tavrino::gallery {

// A sample drawn with the controls' own routines on a button-face background.
class PaintedSample : public QWidget {
 public:
  PaintedSample(QSize size, std::function<void(TCanvas&)> paint, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(TCanvas&)> FPaint;
};

// The gallery window: titled sections one below the other, each a row of samples with captions.
class Gallery : public QWidget {
 public:
  explicit Gallery(QWidget* parent = nullptr);
  // Starts a new section; samples added after it go into its row.
  void AddSection(const QString& title);
  void AddSample(const QString& caption, QWidget* sample);

 private:
  QVBoxLayout* FColumn;
  QGridLayout* FRow = nullptr;
  int FCount = 0;
};

// Sections of one family of controls each.
void AddEdits(Gallery& g);
void AddSpinEdits(Gallery& g);
void AddPanels(Gallery& g);
void AddTabsAndTrees(Gallery& g);
void AddToolbars(Gallery& g);
void AddButtons(Gallery& g);
void AddStatusAndSliders(Gallery& g);
void AddSkinnedControls(Gallery& g);
void AddDateTimeControls(Gallery& g);
void AddLists(Gallery& g);
void AddListViewsAndShell(Gallery& g);
// The application's font panel; only the gallery program has this section (it links the application).
void AddFontPanels(Gallery& g);

// The screen view's zoom and page bar as the main window has it, on Parent, with test-drawn 24 x 24
// images (0 zoom in, 1 zoom out, 2 original size, 5 previous page, 6 next page).
std::unique_ptr<rz::TCustomImageList> CreateZoomImages();
skin::TbsSkinToolBar* CreateScreenControlBar(QWidget* Parent, rz::TCustomImageList* Images);

// The gallery with everything built so far.
Gallery* CreateGallery();
// Lays the window out offscreen and saves what it shows.
bool SaveGallery(QWidget* gallery, const QString& fileName);
// The window to show: the gallery in a scroll area that fits the available screen (at most
// Limit, by default 1366 x 768 less the window frame and a task bar).
std::unique_ptr<QWidget> CreateGalleryWindow(std::unique_ptr<Gallery> gallery, QSize limit = {1366, 768});

}  // namespace tavrino::gallery
