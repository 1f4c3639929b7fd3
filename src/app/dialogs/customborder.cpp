/*
 * Lets the user draw a small border picture dot by dot on an enlarged grid, or import it from rich
 * text. The pad's pixel buffer is the only store of the dots while editing: a picture goes in
 * through LoadFromBitmap, mouse events recolour cells through the form's Paint, and SaveToBitmap
 * reads the cells back when the dialog ends with replace or add. The number boxes drive the pad's
 * size, and the form's layout follows the pad. Call SetEditWH before SetBitmap, because SetBitmap
 * clips the picture to the limits that SetEditWH gives the boxes.
 */
#include "app/dialogs/customborder.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <algorithm>

#include "app/base/followlanguage.h"
#include "app/dialogs/myrichedit.h"
#include "controls/widgets/button.h"
#include "ledscreen/base/graphicsaid.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

constexpr QRgb kGridColor = 0xFF555555;
// A pad wider than kMaxPadWidth makes WidthChanged widen the form to fit it; a narrower one is
// centred.
constexpr int kFormWidth = 611, kPadTop = 31, kMaxPadWidth = 610, kRichPanelHeight = 150;

}  // namespace

// ---- TDrawPad ----

TDrawPad::TDrawPad(QWidget* parent) : QWidget(parent), CapBmp(kCell, kCell, QImage::Format_RGB32) {
  // One cell as a tile: its top row and left column are grid lines, the rest is black. Tiling it
  // gives each cell only its upper and left lines, which is why every pad size has one extra pixel
  // for the closing line.
  CapBmp.fill(Qt::black);
  for (int i = 0; i < kCell; ++i) {
    CapBmp.setPixel(i, 0, kGridColor);
    CapBmp.setPixel(0, i, kGridColor);
  }
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(8 * kCell + 1, 8 * kCell + 1);
  Clear();
}

// The widget's size is what carries the column count. A negative count is taken as 0, which leaves
// a pad one pixel wide.
void TDrawPad::SetMartrixWidth(int Value) {
  resize(std::max(0, Value) * kCell + 1, height());
  GrowBackBuffer();
}

void TDrawPad::SetMartrixHeight(int Value) {
  resize(width(), std::max(0, Value) * kCell + 1);
  GrowBackBuffer();
}

// A hidden pad hears of its new size only when shown: cells drawn before then need the buffer now.
void TDrawPad::GrowBackBuffer() {
  // The buffer only ever grows here, so cells cut off by a smaller size keep their colours and
  // reappear when the pad is enlarged again. Clear is what drops them.
  if (MemBack.width() >= width() && MemBack.height() >= height()) return;
  QImage grown(MemBack.size().expandedTo(size()), QImage::Format_RGB32);
  QPainter p(&grown);
  p.fillRect(grown.rect(), QBrush(CapBmp));
  // The old picture goes over the fresh grid from the same corner, so existing cells stay in place
  // and only the added area is empty.
  p.drawImage(0, 0, MemBack);
  p.end();
  MemBack = grown;
}

void TDrawPad::Clear() {
  // At least one pixel each way, since a painter cannot work on an empty image.
  MemBack = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter p(&MemBack);
  p.fillRect(MemBack.rect(), QBrush(CapBmp));
  p.end();
  update();
}

// Rounds a pixel length to whole cells plus the closing line. The remainder r is what exceeds the
// last whole cell: below 10 it is cut off, from 10 on the length grows to the next cell.
int TDrawPad::Snapped(int Size) {
  const int r = (Size - 1) % kCell;
  if (r == 0) return Size;
  // Nearer the smaller whole cell shrinks, otherwise grows.
  return r < 10 ? Size - r : Size + kCell - r;
}

void TDrawPad::resizeEvent(QResizeEvent* event) {
  // The resize below can bring a nested resize event before it returns; the flag keeps that one
  // from snapping again.
  if (!FIsCheckSize) {
    const QScopedValueRollback checking(FIsCheckSize, true);
    const QSize snapped(Snapped(width()), Snapped(height()));
    if (snapped != size()) resize(snapped);
  }
  GrowBackBuffer();
  QWidget::resizeEvent(event);
}

void TDrawPad::paintEvent(QPaintEvent*) {
  if (FIsLock) return;
  QPainter p(this);
  p.drawImage(0, 0, MemBack, 0, 0, width(), height());
}

// Cells outside the pad are ignored, and a drag that leaves the pad relies on this. The fill
// starts one pixel in and is one pixel short of a cell, so the grid lines survive.
void TDrawPad::SetCellColor(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= MartrixWidth() || Y >= MartrixHeight()) return;
  QPainter p(&MemBack);
  p.fillRect(QRect(kCell * X + 1, kCell * Y + 1, kCell - 1, kCell - 1), ToQColor(Color));
  p.end();
  if (!FIsLock) update();
}

// Reads the pixel in the middle of the cell, clear of the grid lines. A cell beyond the buffer
// counts as black, the same as an undrawn one.
TColor TDrawPad::GetCellColor(int X, int Y) const {
  const QPoint at(kCell * X + kCell / 2, kCell * Y + kCell / 2);
  return MemBack.valid(at) ? FromQRgb(MemBack.pixel(at)) : clBlack;
}

void TDrawPad::LoadFromBitmap(const QImage& ABitmap) {
  // Clearing comes first because resizing keeps old cells. A null picture therefore leaves an
  // empty pad of unchanged size.
  Clear();
  if (ABitmap.isNull()) return;
  {
    // While locked, SetCellColor asks for no repaint; the single update after the block covers all
    // the cells.
    const QScopedValueRollback locked(FIsLock, true);
    SetMartrixWidth(ABitmap.width());
    SetMartrixHeight(ABitmap.height());
    for (int y = 0; y < ABitmap.height(); ++y)
      for (int x = 0; x < ABitmap.width(); ++x) SetCellColor(x, y, FromQRgb(ABitmap.pixel(x, y)));
  }
  update();
}

// One pixel per cell. A pad without rows or columns still gives a picture of at least 1 by 1,
// filled with black.
void TDrawPad::SaveToBitmap(QImage& ABitmap) const {
  ABitmap = QImage(std::max(1, MartrixWidth()), std::max(1, MartrixHeight()), QImage::Format_RGB32);
  ABitmap.fill(Qt::black);
  for (int y = 0; y < MartrixHeight(); ++y)
    for (int x = 0; x < MartrixWidth(); ++x) ABitmap.setPixel(x, y, ToQRgb(GetCellColor(x, y)));
}

// Turns a position into a cell. Subtracting 1 counts a grid line to the cell before it, and as the
// division truncates towards zero, pixel 0 still gives cell 0.
void TDrawPad::Raise(const TOnPadMouseEvent& Event, QMouseEvent* MouseEvent) {
  const QPoint p = MouseEvent->position().toPoint();
  if (Event) Event(this, (p.x() - 1) / kCell, (p.y() - 1) / kCell);
}

void TDrawPad::mousePressEvent(QMouseEvent* event) {
  // lifetime: the handler is this form's own and frees nothing
  Raise(OnMouseDown, event);
  QWidget::mousePressEvent(event);
}

void TDrawPad::mouseMoveEvent(QMouseEvent* event) {
  // Read from the event: no state of a press is kept that a release lost to a grab would leave behind.
  // lifetime: the handler is this form's own and frees nothing
  if (event->buttons() != Qt::NoButton) Raise(OnMouseMove, event);
  QWidget::mouseMoveEvent(event);
}

void TDrawPad::mouseReleaseEvent(QMouseEvent* event) {
  Raise(OnMouseUP, event);
  QWidget::mouseReleaseEvent(event);
}

// ---- TfmCustomBorderForm ----

TfmCustomBorderForm::TfmCustomBorderForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmCustomBorderForm"));
  setWindowTitle(QStringLiteral("自定义边框"));
  const auto label = [this](const char* Name, int X) {
    auto* l = new rz::TRzLabel(this);
    l->setObjectName(QLatin1String(Name));
    l->move(X, 7);
    return l;
  };
  const auto spin = [this](const char* Name, int X) {
    auto* s = new rz::TRzSpinEdit(this);
    s->setObjectName(QLatin1String(Name));
    s->setGeometry(X, 4, 56, 22);
    s->SetIntegersOnly(true);
    s->SetMax(8);
    return s;
  };
  // With minimum and maximum both 8 the width is fixed until SetEditWH raises the maximum and
  // enables the box.
  Label15 = label("Label15", 8);
  RzSpinEdit1 = spin("RzSpinEdit1", 44);
  RzSpinEdit1->SetMin(8);
  RzSpinEdit1->SetIncrement(8);
  RzSpinEdit1->SetIntValue(8);
  RzSpinEdit1->setEnabled(false);
  Label1 = label("Label1", 108);
  RzSpinEdit2 = spin("RzSpinEdit2", 144);
  RzSpinEdit2->SetMin(1);
  RzSpinEdit2->SetIntValue(8);

  const auto colourButton = [this](const char* Name, TColor Colour, int Slot) {
    auto* b = new rz::TRzToolbarButton(this);
    b->setObjectName(QLatin1String(Name));
    // A glyph's lower left pixel is its transparent colour: a frame of olive keeps the swatch itself.
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(ToQColor(clOlive));
    QPainter p(&glyph);
    p.fillRect(2, 2, 12, 12, ToQColor(clGray));
    p.fillRect(3, 3, 10, 10, ToQColor(Colour));
    p.end();
    b->SetGlyph(glyph);
    // The shared group makes the colour buttons exclusive, so the pressed one shows the colour in
    // use.
    b->SetGroupIndex(1);
    b->setGeometry(212 + 24 * Slot, 4, 23, 23);
    b->OnClick = [this, Colour](QObject*) { ThisColor = Colour; };
    return b;
  };
  SpeedButton2 = colourButton("SpeedButton2", clRed, 0);
  SpeedButton1 = colourButton("SpeedButton1", clLime, 1);
  SpeedButton3 = colourButton("SpeedButton3", clYellow, 2);
  SpeedButton7 = colourButton("SpeedButton7", clBlue, 3);
  SpeedButton8 = colourButton("SpeedButton8", clFuchsia, 4);
  SpeedButton9 = colourButton("SpeedButton9", clAqua, 5);
  SpeedButton10 = colourButton("SpeedButton10", clWhite, 6);
  SpeedButton4 = colourButton("SpeedButton4", clBlack, 7);
  SpeedButton2->SetDown(true);
  const auto actionButton = [this](const char* Name, int X) {
    auto* b = new rz::TRzToolbarButton(this);
    b->setObjectName(QLatin1String(Name));
    b->setGeometry(X, 4, 80, 23);
    // Raised, so that they read as the buttons that end the dialog.
    b->SetFlat(false);
    return b;
  };
  SpeedButton5 = actionButton("SpeedButton5", 420);
  SpeedButton6 = actionButton("SpeedButton6", 506);
  SpeedButton5->OnClick = [this](QObject*) { SpeedButton5Click(); };
  SpeedButton6->OnClick = [this](QObject*) { SpeedButton6Click(); };

  DrawPad1 = new TDrawPad(this);
  DrawPad1->setObjectName(QStringLiteral("DrawPad1"));
  DrawPad1->OnMouseDown = [this](QObject*, int MX, int MY) { Paint(MX, MY); };
  DrawPad1->OnMouseMove = [this](QObject*, int MX, int MY) { Paint(MX, MY); };
  DrawPad1->OnMouseUP = [this](QObject*, int MX, int MY) { Paint(MX, MY); };

  Panel2 = new rz::TRzPanel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->resize(kFormWidth, kRichPanelHeight);
  // Hidden until SetEditWH meets an area wide enough for text.
  Panel2->hide();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  MyRichEdit1 = new TMyRichEdit(Panel2);
  MyRichEdit1->setObjectName(QStringLiteral("MyRichEdit1"));
  MyRichEdit1->setGeometry(0, 0, TMyRichEdit::PanelWidth, kRichPanelHeight);
  MyRichEdit1->updatePos();
  // Written as the dots light: red on black.
  MyRichEdit1->SetBackGroundColor(clBlack);
  TMyFont font = MyRichEdit1->Font();
  font.Color = clRed;
  MyRichEdit1->SetFont(font);
  // Must exist before FormWidth is first called below, as that reads its geometry.
  btRVESave = new rz::TRzButton(Panel2);
  btRVESave->setObjectName(QStringLiteral("btRVESave"));
  btRVESave->SetCaption(QStringLiteral("导入"));
  btRVESave->setGeometry(MyRichEdit1->width() + 8, 60, 60, 25);
  btRVESave->OnClick = [this](QObject*) { btRVESaveClick(); };

  connect(RzSpinEdit1, &QLineEdit::textChanged, this, [this] { WidthChanged(); });
  connect(RzSpinEdit2, &QLineEdit::textChanged, this, [this] { HeightChanged(); });
  setFixedSize(FormWidth(), 8 * TDrawPad::kCell + 1 + 64);
  // The boxes got their values before the signals were connected, so the first layout has to be
  // asked for.
  WidthChanged();
  HeightChanged();
  EventNotify1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

// Wide enough for the text panel (as wide as its toolbar needs) and its import button beside it.
int TfmCustomBorderForm::FormWidth() const { return std::max(kFormWidth, btRVESave->geometry().right() + 11); }

void TfmCustomBorderForm::btRVESaveClick() {
  QImage bitmap;
  MyRichEdit1->SaveToBitmap(bitmap, int(RzSpinEdit1->Max()), int(RzSpinEdit2->Max()), SaveByRVE);
  if (bitmap.isNull()) return;
  QPoint topLeft;
  // Black is the background the text is written on, so it is the colour to crop by. SetBitmap then
  // brings the rest to a valid size.
  CropBitmapByColor(bitmap, clBlack, 0, topLeft);
  SetBitmap(bitmap);
}

void TfmCustomBorderForm::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("自定义边框界面/标题")));
  Label15->SetCaption(LangText(QStringLiteral("自定义边框界面/宽度")));
  Label1->SetCaption(LangText(QStringLiteral("自定义边框界面/高度")));
  SpeedButton6->SetCaption(LangText(QStringLiteral("自定义边框界面/另存")));
  SpeedButton5->SetCaption(LangText(QStringLiteral("自定义边框界面/修改")));
  btRVESave->SetCaption(LangText(QStringLiteral("自定义边框界面/导入")));
  // Its rich-text panel speaks the same language as the main window's.
  MyRichEdit1->LoadLanguage(RichEditLanguageLines());
}

// From a width of 9 on, the box opens up to 96 and the text panel appears. The height limit uses
// whole division: AH = 17 gives 8 and stays at 8, AH = 18 gives 9 and allows 16.
void TfmCustomBorderForm::SetEditWH(int AW, int AH) {
  const bool wide = AW >= 9;
  RzSpinEdit1->SetMax(wide ? 96 : 8);
  RzSpinEdit1->setEnabled(wide);
  Panel2->setVisible(wide);
  RzSpinEdit2->SetMax(AH / 2 > 8 ? 16 : 8);
  // Showing or hiding the panel changes the form's height.
  HeightChanged();
}

// Takes a picture of any size and fits it to the boxes: cut at their maxima, padded with black
// where too small. A null picture becomes 8 by 1 black dots.
void TfmCustomBorderForm::SetBitmap(const QImage& Value) {
  FBitmap = Value.isNull() ? QImage() : Value.convertToFormat(QImage::Format_RGB32);
  BitmapChanged();
  // WidthChanged only ever widens the form, so the width left by an earlier wide pad is undone
  // here.
  setFixedWidth(FormWidth());
  const int maxW = int(RzSpinEdit1->Max()), maxH = int(RzSpinEdit2->Max());
  int w = std::min(FBitmap.width(), maxW), h = std::min(FBitmap.height(), maxH);
  // Rounds up to a multiple of 8: 13 gives (13 + 7) / 8 * 8 = 16. The maxima, 8 and 96, are
  // multiples themselves, so rounding cannot exceed them.
  w = std::max(8, (w + 7) / 8 * 8);
  h = std::max(1, h);
  RzSpinEdit1->SetIntValue(w);
  RzSpinEdit2->SetIntValue(h);
  // One side may be short while the other is too long; drawing into the w by h image pads the
  // first and clips the second.
  if (FBitmap.width() < w || FBitmap.height() < h) {
    QImage padded(w, h, QImage::Format_RGB32);
    padded.fill(Qt::black);
    if (!FBitmap.isNull()) QPainter(&padded).drawImage(0, 0, FBitmap);
    FBitmap = padded;
  } else {
    FBitmap = FBitmap.copy(0, 0, w, h);
  }
  // Loaded again because the pad so far holds the picture as it came, before cutting and padding.
  DrawPad1->LoadFromBitmap(FBitmap);
  HeightChanged();
  // Centred across the screen; down the screen as well, where the form would otherwise open at its top.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
  // The lower bound of 0 keeps the upper left corner on the screen when the form is larger than
  // the available area.
  move(available.x() + std::max(0, (available.width() - width()) / 2),
       available.y() + std::max(0, (available.height() - height()) / 2));
}

void TfmCustomBorderForm::BitmapChanged() {
  if (FIsLoading) return;
  const QScopedValueRollback loading(FIsLoading, true);
  if (FBitmap.isNull()) {
    WidthChanged();
    HeightChanged();
  } else {
    DrawPad1->LoadFromBitmap(FBitmap);
  }
}

void TfmCustomBorderForm::WidthChanged() {
  DrawPad1->SetMartrixWidth(int(RzSpinEdit1->GetIntValue()));
  if (DrawPad1->width() > kMaxPadWidth) {
    setFixedWidth(DrawPad1->width());
    DrawPad1->move(0, kPadTop);
  } else {
    DrawPad1->move((width() - DrawPad1->width()) / 2, kPadTop);
  }
}

void TfmCustomBorderForm::HeightChanged() {
  // Text that is no number, such as an emptied box, reads as 0 and leaves the pad one pixel high
  // until a digit is typed.
  DrawPad1->SetMartrixHeight(RzSpinEdit2->text().toInt());
  DrawPad1->move(DrawPad1->x(), kPadTop);
  // Asks for isHidden because isVisible would also be false while the form itself is not yet
  // shown.
  const bool rich = !Panel2->isHidden();
  Panel2->setGeometry(0, kPadTop + DrawPad1->height() + 30, width(), kRichPanelHeight);
  // The 64 is the 31 above the pad, the 30 below it and 3 at the bottom edge.
  setFixedHeight((rich ? Panel2->height() : 0) + DrawPad1->height() + 64);
}

void TfmCustomBorderForm::Paint(int MX, int MY) { DrawPad1->SetCellColor(MX, MY, ThisColor); }

// The dots are copied into FBitmap before done ends the dialog, so the result and the picture
// agree when the dialog returns.
void TfmCustomBorderForm::Finish(int Result) {
  {
    const QScopedValueRollback loading(FIsLoading, true);
    DrawPad1->SaveToBitmap(FBitmap);
  }
  done(Result);
}

void TfmCustomBorderForm::SpeedButton5Click() { Finish(kResultReplace); }
void TfmCustomBorderForm::SpeedButton6Click() { Finish(kResultAdd); }
// Escape and closing the window come here too. The pad is not saved, so FBitmap stays as SetBitmap
// left it.
void TfmCustomBorderForm::reject() { done(kResultCancel); }

}  // namespace tavrino
