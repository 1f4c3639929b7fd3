#include "richtext/base/rvctrlimage.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include "platform/graphics/font.h"
#include "platform/graphics/gdi.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

namespace {

void AssignWidgetFont(TCanvas& canvas, const QWidget& control) {
  const QFont& f = control.font();
  canvas.Font.Name = f.family();
  canvas.Font.Height = f.pixelSize() > 0 ? -f.pixelSize() : -MulDiv(qRound(f.pointSizeF()), canvas.DpiY(), 72);
  TFontStyles style = 0;
  if (f.bold()) style |= fsBold;
  if (f.italic()) style |= fsItalic;
  if (f.underline()) style |= fsUnderline;
  if (f.strikeOut()) style |= fsStrikeOut;
  canvas.Font.Style = style;
  canvas.Font.Color = FromQColor(control.palette().color(QPalette::WindowText));
}

// One-pixel lines along the four sides of r: top-left in one colour, bottom-right in the other.
void Frame(TCanvas& canvas, const QRect& r, TColor topLeft, TColor bottomRight) {
  const int l = r.x(), t = r.y(), rt = RectRight(r), b = RectBottom(r);
  canvas.FillRect(RectLTRB(l, t, rt - 1, t + 1), topLeft);
  canvas.FillRect(RectLTRB(l, t, l + 1, b - 1), topLeft);
  canvas.FillRect(RectLTRB(l, b - 1, rt, b), bottomRight);
  canvas.FillRect(RectLTRB(rt - 1, t, rt, b), bottomRight);
}

// A raised push button face, as the system draws an unpressed button.
void DrawButtonFace(TCanvas& canvas, const QRect& r) {
  canvas.FillRect(r, clBtnFace);
  Frame(canvas, r, clBtnHighlight, cl3DDkShadow);
  Frame(canvas, r.adjusted(1, 1, -1, -1), cl3DLight, clBtnShadow);
}

// Fills r with color and leaves r as the text rectangle: inside a sunken 2-pixel edge (3D) or a one-pixel
// rectangle, and one pixel of margin in every case.
void DrawEditFrame(TCanvas& canvas, QRect& r, TColor color, bool singleBorder, bool ctl3D) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(r);
  if (singleBorder) {
    if (ctl3D) {
      Frame(canvas, r, clBtnShadow, clBtnHighlight);
      Frame(canvas, r.adjusted(1, 1, -1, -1), cl3DDkShadow, cl3DLight);
      r.adjust(2, 2, -2, -2);
    } else {
      canvas.Rectangle(r.x(), r.y(), RectRight(r), RectBottom(r));
      r.adjust(1, 1, -1, -1);
    }
  }
  r.adjust(1, 1, -1, -1);
}

bool Ctl3D(const QWidget& control) {
  const QVariant v = control.property(kCtl3DProperty);
  return !v.isValid() || v.toBool();
}

uint32_t AlignmentFlag(const QWidget& control) {
  switch (control.property(kAlignmentProperty).toInt()) {
    case taRightJustify:
      return DT_RIGHT;
    case taCenter:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

// The windowless controls of the class library: a panel paints them as part of itself.
bool IsGraphicControl(const QWidget& control) { return qobject_cast<const QLabel*>(&control) != nullptr; }

bool IsPanel(const QWidget& control) {
  const auto* frame = qobject_cast<const QFrame*>(&control);
  return frame && !IsGraphicControl(control) && !qobject_cast<const QAbstractScrollArea*>(&control);
}

// The widget's own painting: its background only where it fills one itself, as a window or on request.
void Render(QWidget& control, TCanvas& canvas, int x, int y, QWidget::RenderFlags flags) {
  if (control.isWindow() || control.autoFillBackground()) flags |= QWidget::DrawWindowBackground;
  canvas.Prepare();
  QPainter& painter = canvas.Painter();
  painter.save();
  control.render(&painter, QPoint(x, y), QRegion(0, 0, control.width(), control.height()), flags);
  painter.restore();
}

}  // namespace

std::unique_ptr<TBitmap> GetControlImage(QWidget& control, TColor color) {
  auto bitmap = std::make_unique<TBitmap>(std::max(control.width(), 1), std::max(control.height(), 1));
  {
    TCanvas canvas(&bitmap->Image);
    if (color != clNone) {
      canvas.Brush.Color = color;
      canvas.Brush.Style = bsSolid;
      canvas.FillRect(QRect(0, 0, control.width() + 1, control.height() + 1));
    }
    DrawControlImage(control, canvas, 0, 0);
  }
  return bitmap;
}

void DrawControlImage(QWidget& control, TCanvas& canvas, int x, int y) {
  QRect r(x, y, control.width(), control.height());
  if (auto* button = qobject_cast<QPushButton*>(&control)) {
    DrawButtonFace(canvas, r);
    AssignWidgetFont(canvas, control);
    canvas.Font.Color = FromQColor(button->palette().color(QPalette::ButtonText));
    canvas.Brush.Style = bsClear;
    canvas.DrawText(button->text(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return;
  }
  // Only the plain edit is drawn from its properties: an edit class of its own (a framed edit with its own
  // border, colours and buttons) is another control and paints itself.
  auto* edit = qobject_cast<QLineEdit*>(&control);
  if (edit && control.metaObject() == &QLineEdit::staticMetaObject) {
    DrawEditFrame(canvas, r, FromQColor(edit->palette().color(QPalette::Base)), edit->hasFrame(), Ctl3D(control));
    AssignWidgetFont(canvas, control);
    canvas.Font.Color = FromQColor(edit->palette().color(QPalette::Text));
    canvas.Brush.Style = bsClear;
    // What the edit shows: a password stays masked in the image, an ampersand is a character, not a mnemonic.
    canvas.DrawText(edit->displayText(), r, DT_EDITCONTROL | DT_SINGLELINE | DT_NOPREFIX);
    return;
  }
  // Likewise only the plain memos: a framed memo draws its own frame and wraps its words.
  QString memoText;
  bool memo = false;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&control);
      plain && control.metaObject() == &QPlainTextEdit::staticMetaObject) {
    memoText = plain->toPlainText();
    memo = true;
  } else if (auto* rich = qobject_cast<QTextEdit*>(&control);
             rich && control.metaObject() == &QTextEdit::staticMetaObject) {
    memoText = rich->toPlainText();
    memo = true;
  }
  if (memo) {
    const auto* frame = static_cast<QFrame*>(&control);
    DrawEditFrame(canvas, r, FromQColor(control.palette().color(QPalette::Base)),
                  frame->frameShape() != QFrame::NoFrame, Ctl3D(control));
    AssignWidgetFont(canvas, control);
    canvas.Font.Color = FromQColor(control.palette().color(QPalette::Text));
    canvas.Brush.Style = bsClear;
    // Lines break only where the text breaks; an ampersand is drawn as typed.
    canvas.DrawText(memoText, r, DT_EDITCONTROL | DT_NOPREFIX | AlignmentFlag(control));
    return;
  }
  if (IsPanel(control)) {
    // The panel itself with its windowless children, then each windowed child as an image of its own.
    Render(control, canvas, x, y, {});
    const QList<QWidget*> children = control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
      if (IsGraphicControl(*child) && child->isVisibleTo(&control))
        Render(*child, canvas, x + child->x(), y + child->y(), QWidget::DrawChildren);
    // A hidden control is no part of what the panel shows.
    for (QWidget* child : children)
      if (!IsGraphicControl(*child) && child->isVisibleTo(&control))
        DrawControlImage(*child, canvas, x + child->x(), y + child->y());
    return;
  }
  if (IsGraphicControl(control)) {
    Render(control, canvas, x, y, QWidget::DrawChildren);
    return;
  }
  // Any other widget paints itself with its children, shown or not.
  control.ensurePolished();
  Render(control, canvas, x, y, QWidget::DrawChildren);
}

QWidget* RVClientWidget(QObject* control) {
  auto* w = qobject_cast<QWidget*>(control);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

}  // namespace tavrino::rv
