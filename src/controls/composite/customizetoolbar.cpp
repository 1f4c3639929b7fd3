/*
 * Runs a modal window that edits a toolbar live: its list rows stand for the toolbar's controls by
 * index, and a tick or a move is applied to both at once. InstallToolbarCustomizeDialog registers
 * a function that builds the dialog, hands it the toolbar, places it, fills it and runs it. From
 * then on widget callbacks and an event filter on the list's viewport drive the handlers. Dragging
 * is done by hand in that filter, with a timer scrolling the list near its edges. Handlers that
 * reach the toolbar test the guarded pointer first, since it can become null.
 */
#include "controls/composite/customizetoolbar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls/base/childalign.h"
#include "controls/base/imagelist.h"
#include "controls/base/screenhelpers.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/label.h"
#include "controls/widgets/spacer.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

namespace {

constexpr TColor ButtonColor = static_cast<TColor>(15791348);

// The two spacer glyphs: a gap between two button edges, plain or with an etched line; the second
// frame is the disabled look. The bottom-left pixel is the see-through colour.
QImage SpacerGlyph(bool grooved) {
  // Two 16 x 16 frames side by side. The drawing leaves the outer border of each frame in the fill
  // colour, so the bottom-left pixel of either one can serve as the transparent key.
  QImage image(32, 16, QImage::Format_RGB32);
  image.fill(QColor(0, 128, 128));
  QPainter p(&image);
  for (int frame = 0; frame < 2; ++frame) {
    const int x0 = frame * 16;
    const QColor dark = frame == 0 ? QColor(0, 0, 0) : QColor(128, 128, 128);
    const QColor face = frame == 0 ? QColor(0, 0, 160) : QColor(192, 192, 192);
    p.fillRect(x0 + 1, 3, 3, 10, face);
    p.fillRect(x0 + 12, 3, 3, 10, face);
    p.setPen(dark);
    p.drawLine(x0 + 5, 7, x0 + 10, 7);  // the gap's arrows
    p.drawLine(x0 + 5, 8, x0 + 10, 8);
    p.drawLine(x0 + 6, 6, x0 + 6, 9);
    p.drawLine(x0 + 9, 6, x0 + 9, 9);
    if (grooved) {
      p.setPen(QColor(128, 128, 128));
      p.drawLine(x0 + 7, 1, x0 + 7, 14);
      p.setPen(QColor(255, 255, 255));
      p.drawLine(x0 + 8, 1, x0 + 8, 14);
    }
  }
  return image;
}

// Works on a converted copy, so the caller's frame stays as it is. The key is read after the
// conversion to ARGB32 so that it compares equal in the same format; each pixel matching it
// becomes 0, fully transparent, wherever it lies in the image and not just at the border.
void DrawTransparent(TCanvas& canvas, int x, int y, const QImage& frame) {
  QImage image = frame.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = image.pixel(0, image.height() - 1);
  for (int py = 0; py < image.height(); ++py)
    for (int px = 0; px < image.width(); ++px)
      if (image.pixel(px, py) == key) image.setPixel(px, py, 0);
  canvas.DrawImage(QRect(x, y, image.width(), image.height()), image);
}

}  // namespace

// The enum starts at 1 and the array at 0: ciTitle (1) reads FCaptions[0], ciSelectiveTextOnRight
// (9) reads FCaptions[8]. No other index is valid, and none is checked.
QString TRzCustomizeCaptions::Caption(TIndex index) const { return FCaptions[index - 1]; }

void TRzCustomizeCaptions::SetCaption(TIndex index, const QString& value) {
  FCaptions[index - 1] = value;
  FStoreCaptions = true;
}

// Defined here so that the header can do with a forward declaration. The unique_ptr needs the
// complete type where the dialog is constructed and destroyed, so this has to stay above both.
struct TRzFrmCustomizeToolbar::AutoScrollTimer : TTimer {};

TRzFrmCustomizeToolbar::TRzFrmCustomizeToolbar(QWidget* parent)
    : QDialog(parent), Timer1(std::make_unique<AutoScrollTimer>()) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f(QStringLiteral("Verdana"));
  f.setPixelSize(11);
  setFont(f);
  resize(337, 280);

  LblHint = new TRzLabel(this);
  LblHint->move(8, 8);
  LstControls = new TRzCheckList(this);
  LstControls->setGeometry(8, 24, 225, 205);
  // Leaves room for a 16 pixel glyph with 2 pixels above and below, the offset ListBoxDrawItem
  // uses.
  LstControls->SetItemHeight(20);
  LblTextOptions = new TRzLabel(this);
  LblTextOptions->move(8, 236);
  CbxTextOptions = new TRzComboBox(this);
  CbxTextOptions->setGeometry(8, 252, 225, 21);
  CbxTextOptions->SetStyle(csDropDownList);
  const auto button = [this](int top) {
    auto* b = new TRzButton(this);
    b->setGeometry(244, top, 85, b->height());
    b->SetHotTrack(true);
    b->SetColor(ButtonColor);
    return b;
  };
  BtnClose = button(24);
  BtnClose->SetModalResult(QDialog::Accepted);
  BtnMoveUp = button(84);
  BtnMoveDown = button(116);
  setTabOrder(LstControls, CbxTextOptions);
  setTabOrder(CbxTextOptions, BtnClose);
  setTabOrder(BtnClose, BtnMoveUp);
  setTabOrder(BtnMoveUp, BtnMoveDown);

  // One row per tick, so at most about ten rows a second. The timer stays off until a drag reaches
  // an edge of the list.
  Timer1->SetInterval(100);
  Timer1->SetEnabled(false);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  FSpacerGlyph = SpacerGlyph(false);
  FGrooveSpacerGlyph = SpacerGlyph(true);

  BtnClose->OnClick = [this](QObject*) { accept(); };
  BtnMoveUp->OnClick = [this](QObject*) { BtnMoveUpClick(); };
  BtnMoveDown->OnClick = [this](QObject*) { BtnMoveDownClick(); };
  LstControls->OnClick = [this](QObject*) { LstControlsClick(); };
  LstControls->OnChange = [this](QObject*, int index, TCheckBoxState state) {
    LstControlsChange(index, state == cbChecked);
  };
  LstControls->OnDrawItem = [this](QObject*, TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState) {
    ListBoxDrawItem(canvas, index, rect);
  };
  CbxTextOptions->OnClick = [this](QObject*) { CbxTextOptionsClick(); };
  // Mouse events of a scrolling list arrive at its viewport, not at the list itself, so the filter
  // has to sit there.
  LstControls->viewport()->installEventFilter(this);
  FormCreate();
}

// The list is a child widget and is destroyed later, by the base class. Unhooking first keeps its
// viewport from calling a filter whose object is already partly gone.
TRzFrmCustomizeToolbar::~TRzFrmCustomizeToolbar() { LstControls->viewport()->removeEventFilter(this); }

void TRzFrmCustomizeToolbar::FormCreate() { setWindowModality(Qt::ApplicationModal); }

void TRzFrmCustomizeToolbar::Reposition() {
  if (!Toolbar || !CompOwner) return;
  const QRect b = Toolbar->geometry();
  QPoint p;
  switch (ChildAlign(Toolbar)) {
    case alNone:
    case alTop: p = {b.left(), b.top() + b.height()}; break;
    case alBottom: p = {b.left(), b.top() - height() - 5}; break;
    case alLeft: p = {b.left() + b.width(), b.top()}; break;
    case alRight: p = {b.left() - width() - 5, b.top()}; break;
    default: p = {0, 0}; break;
  }
  // The toolbar's geometry is relative to its parent, so the parent does the mapping. A
  // top-aligned toolbar at (0, 0), 30 high, in a parent whose origin is at (100, 100) on screen
  // gives (100, 130), and the dialog goes to (115, 155) if it fits there.
  p = CompOwner->mapToGlobal(p);
  const int x = std::max(0, p.x() + 15), y = std::max(0, p.y() + 25);
  TRect w;
  GetDesktopAreaWithoutTaskbar(w);
  move(x + width() > w.Right ? w.Right - width() : x, y + height() > w.Bottom ? w.Bottom - height() : y);
}

void TRzFrmCustomizeToolbar::UpdateControls(const TRzCustomizeCaptions& captions, bool showTextOptions) {
  setWindowTitle(captions.Title());
  LblHint->SetCaption(captions.Hint());
  BtnClose->SetCaption(captions.Close());
  BtnMoveUp->SetCaption(captions.MoveUp());
  BtnMoveDown->SetCaption(captions.MoveDown());
  LblTextOptions->SetCaption(captions.TextOptions());
  CbxTextOptions->ClearItems();
  CbxTextOptions->Add(captions.NoTextLabels());
  CbxTextOptions->Add(captions.ShowTextLabels());
  CbxTextOptions->Add(captions.SelectiveTextOnRight());
  // The entries above are in the order of the option's values, so the value serves as the index. A
  // custom setting has no entry and shows as no selection.
  if (Toolbar) CbxTextOptions->SetItemIndex(Toolbar->TextOptions() == ttoCustom ? -1 : Toolbar->TextOptions());

  if (!showTextOptions) {
    CbxTextOptions->hide();
    LblTextOptions->hide();
    // Cuts the window off below the list, where the hidden combo box was: 24 + 205 + 8 gives a
    // height of 237.
    resize(width(), LstControls->y() + LstControls->height() + 8);
  }

  LstControls->Clear();
  if (Toolbar) {
    TRzToolbarControlList& controls = Toolbar->ToolbarControls();
    for (int i = 0; i < controls.Count(); ++i) {
      QWidget* control = controls.Items(i).Control;
      QString text;
      if (auto* tool = qobject_cast<TRzToolButton*>(control)) text = tool->Caption();
      // A control without a caption still needs a readable row: a spacer gets a fixed word, others
      // their tooltip, and the name is the last resort, also for an entry whose control is null.
      if (text.isEmpty()) {
        if (qobject_cast<TRzSpacer*>(control))
          text = QStringLiteral("Spacer");
        else if (control && !control->toolTip().isEmpty())
          text = control->toolTip();
        else
          text = controls.Items(i).Name();
      }
      // Adds a row for every entry, even one with a null control, because the other handlers use
      // the row number as the index into ToolbarControls. isHidden tells whether the control
      // itself was hidden; isVisible would also be false when just a parent is not showing.
      LstControls->AddEx(text, control && !control->isHidden());
    }
  }
  const bool any = LstControls->Count() > 0;
  BtnMoveUp->setEnabled(any);
  BtnMoveDown->setEnabled(any);
  if (any) {
    LstControls->SetItemIndex(0);
    UpdateButtons(0);
  }
}

// The first row cannot go up and the last cannot go down. With three rows, index 0 enables only
// Move Down, 1 enables both and 2 only Move Up.
void TRzFrmCustomizeToolbar::UpdateButtons(int index) {
  BtnMoveUp->setEnabled(index > 0);
  BtnMoveDown->setEnabled(index < LstControls->Count() - 1);
}

// The list and the toolbar's control list must make the same move, or ticks and glyphs would
// afterwards belong to the wrong controls. PositionControls then lays the toolbar out in the new
// order, and the selection follows the moved row so that repeated clicks carry it further.
void TRzFrmCustomizeToolbar::MoveItem(int from, int to) {
  LstControls->BeginUpdate();
  LstControls->MoveItem(from, to);
  if (Toolbar) {
    Toolbar->ToolbarControls().Move(from, to);
    Toolbar->PositionControls();
  }
  LstControls->SetItemIndex(to);
  LstControls->EndUpdate();
  UpdateButtons(to);
}

void TRzFrmCustomizeToolbar::BtnMoveUpClick() {
  const int i = LstControls->ItemIndex();
  if (i > 0) MoveItem(i, i - 1);
}

void TRzFrmCustomizeToolbar::BtnMoveDownClick() {
  const int i = LstControls->ItemIndex();
  if (i >= 0 && i < LstControls->Count() - 1) MoveItem(i, i + 1);
}

void TRzFrmCustomizeToolbar::LstControlsClick() { UpdateButtons(LstControls->ItemIndex()); }

bool TRzFrmCustomizeToolbar::LstControlsDragOver(QPoint pos) {
  NewIdx = LstControls->ItemAtPos(pos, true);
  if (NewIdx == -1) return false;
  const int itemHeight = LstControls->ItemHeight();
  // One row's height at either end is the scrolling zone. With rows of 20 in a viewport 200 high,
  // y above 180 scrolls down, y below 20 scrolls up, and anything between stops the timer.
  if (pos.y() > LstControls->viewport()->height() - itemHeight) {
    GoingUp = false;
    Timer1->SetEnabled(true);
  } else if (pos.y() < itemHeight) {
    GoingUp = true;
    Timer1->SetEnabled(true);
  } else {
    Timer1->SetEnabled(false);
  }
  // The selection marks the drop target while dragging, which is why the dragged row is remembered
  // in OldIdx and not read back from the selection.
  LstControls->SetItemIndex(NewIdx);
  return true;
}

void TRzFrmCustomizeToolbar::LstControlsDragDrop() {
  // Either index is -1 when the press or the last move was not over a row; nothing is moved then.
  if (NewIdx == -1 || OldIdx == -1) return;
  if (OldIdx != NewIdx)
    MoveItem(OldIdx, NewIdx);
  else
    UpdateButtons(NewIdx);
  LstControls->viewport()->update();
}

void TRzFrmCustomizeToolbar::LstControlsEndDrag() {
  Timer1->SetEnabled(false);
  FDragging = false;
}

bool TRzFrmCustomizeToolbar::AutoScrolling() const { return Timer1->Enabled(); }

// Scrolls one row per tick in the direction the last drag move chose, and switches itself off once
// the top index reaches the first or the last row.
void TRzFrmCustomizeToolbar::Timer1Timer() {
  const int top = LstControls->TopIndex();
  if (GoingUp) {
    if (top == 0)
      Timer1->SetEnabled(false);
    else
      LstControls->SetTopIndex(top - 1);
  } else if (top >= LstControls->Count() - 1) {
    Timer1->SetEnabled(false);
  } else {
    LstControls->SetTopIndex(top + 1);
  }
}

void TRzFrmCustomizeToolbar::CbxTextOptionsClick() {
  const int i = CbxTextOptions->ItemIndex();
  // The range check keeps the cast within the three listed options; an index of -1, shown for a
  // custom setting, leaves the toolbar as it is.
  if (Toolbar && i >= 0 && i <= 2) Toolbar->SetTextOptions(static_cast<TRzToolbarTextOptions>(i));
}

void TRzFrmCustomizeToolbar::LstControlsChange(int index, bool checked) {
  if (!Toolbar || index < 0 || index >= Toolbar->ToolbarControls().Count()) return;
  if (QWidget* control = Toolbar->ToolbarControls().Items(index).Control) control->setVisible(checked);
  // Showing or hiding a control changes the room the others have, so the toolbar is laid out
  // again.
  Toolbar->PositionControls();
}

void TRzFrmCustomizeToolbar::ListBoxDrawItem(TCanvas& canvas, int index, const TRect& rect) {
  canvas.FillRect(rect.ToQRect());
  if (Toolbar && index < Toolbar->ToolbarControls().Count()) {
    QWidget* control = Toolbar->ToolbarControls().Items(index).Control;
    // The list the button draws from: its own, or else the toolbar's.
    if (auto* tool = qobject_cast<TRzToolButton*>(control); tool && tool->ImageList())
      tool->ImageList()->Draw(canvas, rect.Left + 2, rect.Top + 2, tool->ImageIndex());
    else if (auto* speed = qobject_cast<TRzToolbarButton*>(control); speed && !speed->Glyph().isNull())
      DrawTransparent(canvas, rect.Left + 2, rect.Top + 2,
                      speed->Glyph().copy(0, 0, speed->Glyph().width() / speed->NumGlyphs(), speed->Glyph().height()));
    else if (auto* spacer = qobject_cast<TRzSpacer*>(control))
      DrawTransparent(canvas, rect.Left + 2, rect.Top + 2,
                      (spacer->Grooved() ? FGrooveSpacerGlyph : FSpacerGlyph).copy(0, 0, 16, 16));
  }
  QRect r = rect.ToQRect();
  // Text is clipped to start at 28, right of the glyph column, so a long caption cannot paint over
  // the glyph. The clip is held in device coordinates, hence the conversion, and the saved state
  // takes it off again afterwards.
  r.setLeft(rect.Left + 28);
  const int saved = canvas.SaveDC();
  canvas.State.Clip = canvas.LogicalToDevice(r);
  canvas.Brush.Style = bsClear;
  canvas.TextOut(rect.Left + 30,
                 rect.Top + (LstControls->ItemHeight() - canvas.TextHeight(QStringLiteral("Pp"))) / 2,
                 LstControls->Item(index));
  canvas.RestoreDC(saved);
  canvas.Brush.Style = bsSolid;
}

bool TRzFrmCustomizeToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != LstControls->viewport()) return QDialog::eventFilter(watched, event);
  const auto mouseEvent = [event] { return static_cast<QMouseEvent*>(event); };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (QMouseEvent* mouse = mouseEvent(); mouse->button() == Qt::LeftButton) {
        FPressPos = mouse->position().toPoint();
        // The row the press selects.
        OldIdx = LstControls->ItemAtPos(FPressPos, true);
      }
      break;
    case QEvent::MouseMove:
      // A drag begins only after the pointer has travelled the platform's drag distance, so an
      // unsteady click does not reorder rows. With a distance of 10, a move by 6 across and 4 down
      // is enough. Once begun it goes on even if the pointer returns to the press point. Moves of
      // a drag are consumed, while the press was let through so that the list handles it as usual.
      if (QMouseEvent* mouse = mouseEvent(); (mouse->buttons() & Qt::LeftButton) &&
          (FDragging || (mouse->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())) {
        FDragging = true;
        LstControlsDragOver(mouse->position().toPoint());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (FDragging && mouseEvent()->button() == Qt::LeftButton) {
        // The drop has to use the indices before the drag is ended; ending it also stops a scroll
        // still running at an edge.
        LstControlsDragDrop();
        LstControlsEndDrag();
        return true;
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void InstallToolbarCustomizeDialog(std::function<TRzCustomizeCaptions(const TRzToolbar&)> captions) {
  TRzToolbar::SetCustomizeDialog([captions](TRzToolbar& toolbar, bool showTextOptions) {
    // The window may be freed while the dialog shows, and its children with it: the dialog is one of
    // them, freed here only when it is still there.
    const QPointer<TRzFrmCustomizeToolbar> dialog = new TRzFrmCustomizeToolbar(toolbar.window());
    // Both pointers must be set before the next two calls: Reposition returns at once without
    // them, and UpdateControls would leave the list empty. The captions function is asked at each
    // opening, so changed texts show up the next time.
    dialog->CompOwner = toolbar.parentWidget();
    dialog->Toolbar = &toolbar;
    dialog->Reposition();
    dialog->UpdateControls(captions ? captions(toolbar) : TRzCustomizeCaptions(), showTextOptions);
    dialog->exec();
    delete dialog.data();
  });
}

}  // namespace tavrino::rz
