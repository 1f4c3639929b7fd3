/*
 * Builds a widget of captioned samples that shows controls and drawing routines side by side.
 * CreateGallery calls the Add functions in a fixed order; they open sections and put samples into
 * them. The gallery remembers the current row and the next free column, so a sample lands in the
 * section opened last. Frames, gradients and glyphs are drawing functions and not widgets, so
 * PaintedSample runs them at each paint event. The finished gallery can go to SaveGallery for a
 * picture or to CreateGalleryWindow for a scrolling window.
 */
#include "gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "controls/base/gradient.h"
#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"

namespace tavrino::gallery {
namespace {

using namespace tavrino::rz;

// Indexed by the value cast to TFrameStyleEx, so the order must follow that enumeration. AddFrames
// loops over all 12 entries.
const char* const kStyleNames[] = {"fsNone",  "fsFlat",  "fsGroove",   "fsBump",  "fsLowered",
                                   "fsButtonDown", "fsRaised", "fsButtonUp", "fsStatus", "fsPopup",
                                   "fsFlatBold",   "fsFlatRounded"};
// Indexed by the value cast to TGradientDirection in AddGradients, which loops over all 10
// entries.
const char* const kGradientNames[] = {"gdDiagonalUp",   "gdDiagonalDown", "gdHorizontalEnd", "gdHorizontalCenter",
                                      "gdHorizontalBox", "gdVerticalEnd",  "gdVerticalCenter", "gdVerticalBox",
                                      "gdSquareBox",     "gdBigSquareBox"};
// The index is also the state number passed to the check box and radio glyph functions.
const char* const kDrawStates[] = {"normal", "pressed", "hot", "disabled"};

// Fills only the two hot-track colours; the other fields keep their defaults. The frame colour is
// taken because the call delivers it, and is then dropped.
TGlyphColors GlyphColors() {
  TGlyphColors c;
  TColor frame;
  GetHotTrackColors(gcsSystem, frame, c.HotStartColor, c.HotEndColor);
  return c;
}

// The painting lambdas run long after this function has returned, so they capture loop values and
// table rows by copy. A reference would dangle.
void AddFrames(Gallery& g) {
  g.AddSection(QStringLiteral("Frames in system colours"));
  for (int s = 0; s < 12; ++s)
    g.AddSample(QString::fromLatin1(kStyleNames[s]), new PaintedSample({48, 32}, [s](TCanvas& c) {
                  DrawStyledBorder(c, {4, 4, 44, 28}, TFrameStyleEx(s));
                }));
  g.AddSection(QStringLiteral("Frames shaded from a face colour"));
  for (int s = 0; s < 12; ++s)
    g.AddSample(QString::fromLatin1(kStyleNames[s]), new PaintedSample({48, 32}, [s](TCanvas& c) {
                  // Both calls cover the same area: QRect takes a width and height (40 by 24),
                  // while the border's rectangle takes right and bottom edges (44 and 28).
                  c.FillRect(QRect(4, 4, 40, 24), 0x0080C0FF);
                  DrawColorBorder(c, {4, 4, 44, 28}, 0x0080C0FF, TFrameStyleEx(s));
                }));
  g.AddSection(QStringLiteral("Control frames, edges and focus"));
  const struct {
    const char* Name;
    TFrameStyleEx Style;
    TSides Sides;
  } frames[] = {{"flat", fsFlat, sdAllSides},
                {"flat, bottom", fsFlat, SideBit(sdBottom)},
                {"flat bold", fsFlatBold, sdAllSides},
                {"lowered", fsLowered, sdAllSides},
                {"groove, top", fsGroove, SideBit(sdTop)}};
  // The copy of the row in the lambda is needed because the table is local to this function.
  for (const auto& f : frames)
    g.AddSample(QString::fromLatin1(f.Name), new PaintedSample({64, 24}, [f](TCanvas& c) {
                  c.FillRect(QRect(0, 0, 64, 24), clWindow);
                  DrawControlFrame(c, 64, 24, f.Style, clWindow, clBtnShadow, f.Sides);
                }));
  g.AddSample(QStringLiteral("focus, brackets"), new PaintedSample({64, 24}, [](TCanvas& c) {
                DrawFocusBorder(c, {2, 2, 30, 22});
                DrawCornerBrackets(c, {34, 2, 62, 22}, clHighlight, 5);
              }));
  g.AddSample(QStringLiteral("panel borders"), new PaintedSample({64, 40}, [](TCanvas& c) {
                DrawInnerOuterBorders(c, {2, 2, 62, 38}, fsFlatRounded, fsLowered, 2, sdAllSides, 1, clBtnFace,
                                      clBtnHighlight, clBtnShadow, clBtnShadow, 0, clBtnFace, clBtnFace, false);
              }));
}

void AddGradients(Gallery& g) {
  g.AddSection(QStringLiteral("Gradients"));
  TColor light, dark;
  // The colours are read once, when the section is built, and copied into the lambda, so later
  // paints use the same pair.
  GetGradientPanelColors(gcsSystem, light, dark);
  for (int d = 0; d < 10; ++d)
    g.AddSample(QString::fromLatin1(kGradientNames[d]), new PaintedSample({96, 48}, [d](TCanvas& c) {
                  FillGradientRect(c, {0, 0, 96, 48}, TGradientDirection(d), 0x00FF8000, 0x000040FF, 1);
                }));
  g.AddSample(QStringLiteral("panel colours"), new PaintedSample({96, 48}, [light, dark](TCanvas& c) {
                FillGradientRect(c, {0, 0, 96, 48}, gdHorizontalEnd, light, dark, 1);
              }));
  g.AddSample(QStringLiteral("group bar"), new PaintedSample({96, 48}, [](TCanvas& c) {
                DrawGroupBarBackground(c, {0, 0, 96, 48}, vsGradient, gcsSystem, gpTopToBottom, clNone, clNone);
              }));
}

void AddGlyphs(Gallery& g) {
  g.AddSection(QStringLiteral("Check boxes: unchecked, checked, grayed in each state"));
  for (int s = 0; s < 4; ++s)
    g.AddSample(QString::fromLatin1(kDrawStates[s]), new PaintedSample({60, 20}, [s](TCanvas& c) {
                  // The glyphs are 13 pixels square and 20 apart: state 2 spans x 42 to 55 in the
                  // 60-pixel sample. Only the hot row, s equal to 2, asks for hot tracking of the
                  // interior; the others use the frame.
                  for (int state = 0; state < 3; ++state)
                    DrawCheckBoxGlyph(c, {2 + state * 20, 3, 15 + state * 20, 16}, TCheckBoxState(state), uint8_t(s),
                                      false, s == 2 ? htsInterior : htsFrame, GlyphColors());
                }));
  g.AddSection(QStringLiteral("Radio buttons: unchecked, checked in each state"));
  for (int s = 0; s < 4; ++s)
    g.AddSample(QString::fromLatin1(kDrawStates[s]), new PaintedSample({40, 20}, [s](TCanvas& c) {
                  // The loop value 0 or 1 serves both as the checked flag and as the column.
                  for (int checked = 0; checked < 2; ++checked)
                    DrawRadioGlyph(c, {2 + checked * 20, 3, 15 + checked * 20, 16}, checked, uint8_t(s), false,
                                   htsFrame, GlyphColors(), clBtnFace, false, clLime);
                }));
  g.AddSection(QStringLiteral("Arrows, drop-down and close glyphs"));
  g.AddSample(QStringLiteral("arrows"), new PaintedSample({80, 20}, [](TCanvas& c) {
                // Each value of d has a cell of its own, 20 pixels wide; the last one spans 60 to
                // 80.
                for (int d = 0; d < 4; ++d) DrawArrowGlyph(c, {d * 20, 0, d * 20 + 20, 20}, 0, uint8_t(d), false, true);
              }));
  g.AddSample(QStringLiteral("themed arrows"), new PaintedSample({80, 20}, [](TCanvas& c) {
                for (int d = 0; d < 4; ++d)
                  DrawArrowGlyph(c, {d * 20, 0, d * 20 + 20, 20}, gsThemed, uint8_t(d), false, true);
              }));
  g.AddSample(QStringLiteral("drop-down"), new PaintedSample({40, 20}, [](TCanvas& c) {
                DrawDropDownArrow(c, {0, 0, 20, 20}, 0, false, true);
                DrawDropDownArrow(c, {20, 0, 40, 20}, 0, false, false);
              }));
  g.AddSample(QStringLiteral("close"), new PaintedSample({40, 20}, [](TCanvas& c) {
                // The same glyph is drawn in a rectangle 10 pixels high and in one 20 high, which
                // shows how it follows its space.
                DrawCloseButtonGlyph(c, {0, 5, 20, 15}, 0, false, true);
                DrawCloseButtonGlyph(c, {20, 0, 40, 20}, 0, false, true);
              }));
  g.AddSample(QStringLiteral("image list, greyed"), new PaintedSample({40, 20}, [](TCanvas& c) {
                // The list is built anew at each paint and lives only for that call. The painter
                // draws without smoothing, its default, so no blended edge pixels escape the
                // fuchsia mask, and it is ended before the image is handed on.
                TImageList list(16, 16);
                QImage face(16, 16, QImage::Format_RGB32);
                face.fill(ToQRgb(clFuchsia));
                QPainter p(&face);
                p.setBrush(QColor(0, 128, 0));
                p.setPen(Qt::NoPen);
                p.drawEllipse(2, 2, 12, 12);
                p.end();
                list.AddMasked(face, clFuchsia);
                list.Draw(c, 2, 2, 0, true);
                list.Draw(c, 22, 2, 0, false);
              }));
}

}  // namespace

// The size is fixed, so the drawing function can use constant coordinates. The function is kept
// for the widget's lifetime, so whatever it captures must live as long.
PaintedSample::PaintedSample(QSize size, std::function<void(TCanvas&)> paint, QWidget* parent)
    : QWidget(parent), FPaint(std::move(paint)) {
  setFixedSize(size);
}

// Each paint starts from a new canvas with the face colour as background and brush, so nothing one
// paint sets carries over to the next.
void PaintedSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  canvas.FillRect(rect(), clBtnFace);
  canvas.Brush.Color = clBtnFace;
  FPaint(canvas);
}

// The face colour goes into the palette and the background is filled by the widget itself, so the
// space between samples matches the background that PaintedSample paints.
Gallery::Gallery(QWidget* parent) : QWidget(parent), FColumn(new QVBoxLayout(this)) {
  setWindowTitle(QStringLiteral("Control gallery"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  setPalette(pal);
  setAutoFillBackground(true);
  FColumn->setSpacing(4);
}

// Each section gets a row widget and grid of its own. Earlier grids stay in the column, but FRow
// now points to the new one and the column count restarts at 0.
void Gallery::AddSection(const QString& title) {
  auto* label = new QLabel(title, this);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  FColumn->addWidget(label);
  auto* row = new QWidget(this);
  FRow = new QGridLayout(row);
  FRow->setContentsMargins(8, 0, 0, 4);
  FRow->setHorizontalSpacing(10);
  FRow->setAlignment(Qt::AlignLeft);
  FColumn->addWidget(row);
  FCount = 0;
}

// The sample goes into grid row 0 and its caption into row 1 of the same column: the fourth sample
// of a section uses column 3. Adding to the layout gives the sample a parent, so the gallery owns
// it from here on. A sample added before any section opens one without a title.
void Gallery::AddSample(const QString& caption, QWidget* sample) {
  if (!FRow) AddSection(QString());
  FRow->addWidget(sample, 0, FCount, Qt::AlignLeft | Qt::AlignBottom);
  auto* label = new QLabel(caption, FRow->parentWidget());
  QFont small = label->font();
  small.setPointSize(7);
  label->setFont(small);
  FRow->addWidget(label, 1, FCount, Qt::AlignLeft | Qt::AlignTop);
  ++FCount;
}

// The gallery has no parent, so the caller owns it. AddFontPanels is not called here, since that
// would make everything that links this function link the application too.
Gallery* CreateGallery() {
  auto* g = new Gallery;
  AddFrames(*g);
  AddGradients(*g);
  AddGlyphs(*g);
  AddEdits(*g);
  AddSpinEdits(*g);
  AddPanels(*g);
  AddTabsAndTrees(*g);
  AddToolbars(*g);
  AddButtons(*g);
  AddStatusAndSliders(*g);
  AddSkinnedControls(*g);
  AddDateTimeControls(*g);
  AddLists(*g);
  AddListViewsAndShell(*g);
  return g;
}

// The attribute must be set before show, so that the widget is laid out as a visible one without
// appearing on the screen. It stays set afterwards. The picture format follows from the file
// name's suffix, and false means that the file could not be written.
bool SaveGallery(QWidget* gallery, const QString& fileName) {
  gallery->setAttribute(Qt::WA_DontShowOnScreen);
  gallery->show();
  gallery->adjustSize();
  return gallery->grab().save(fileName);
}

// Wraps the gallery in a scroll area no larger than the limit allows. Title, palette and size are
// read before release, because the pointer is empty after it; from then on the scroll area owns
// the gallery.
std::unique_ptr<QWidget> CreateGalleryWindow(std::unique_ptr<Gallery> gallery, QSize limit) {
  auto area = std::make_unique<QScrollArea>();
  area->setWindowTitle(gallery->windowTitle());
  area->setBackgroundRole(QPalette::Window);
  area->setPalette(gallery->palette());
  gallery->adjustSize();
  const QSize content = gallery->size();
  area->setWidget(gallery.release());
  // Room for the window frame and title and a task bar.
  QSize room = limit - QSize(16, 72);
  // Without a screen only the limit counts. boundedTo takes the smaller width and the smaller
  // height separately.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    room = room.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
  // The width allows for a vertical scroll bar. With content of 1200 by 3000, a bar of 16, frames
  // of 2 in total and room of 1264 by 952, the window wants 1218 by 3002 and gets 1218 by 952.
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = 2 * area->frameWidth();
  area->resize(QSize(content.width() + bar + frame, content.height() + frame).boundedTo(room));
  return area;
}

}  // namespace tavrino::gallery
