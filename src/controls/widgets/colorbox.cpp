/*
 * Keeps each colour as the numeric object of its combo box item, so choosing, looking up and
 * painting a colour all read it back through Colors.
 */
#include "controls/widgets/colorbox.h"

#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TColorBox::TColorBox(QWidget* parent) : TRzComboBox(parent) {
  // Also makes the box non-editable, so the closed field is painted through DrawItem and shows the
  // swatch too.
  SetStyle(csOwnerDrawFixed);
  const struct {
    const char* Name;
    TColor Color;
  } standard[] = {{"Black", clBlack}, {"Maroon", clMaroon}, {"Green", clGreen},     {"Olive", clOlive},
                  {"Navy", clNavy},   {"Purple", clPurple}, {"Teal", clTeal},       {"Gray", clGray},
                  {"Silver", clSilver}, {"Red", clRed},     {"Lime", clLime},       {"Yellow", clYellow},
                  {"Blue", clBlue},   {"Fuchsia", clFuchsia}, {"Aqua", clAqua},     {"White", clWhite}};
  for (const auto& s : standard) AddColor(QLatin1String(s.Name), s.Color);
}

// A colour of value 0 is stored as no object and still reads back as 0.
int TColorBox::AddColor(const QString& Name, TColor Color) { return AddObject(Name, quintptr(uint32_t(Color))); }

TColor TColorBox::Selected() const { return ItemIndex() < 0 ? clBlack : Colors(ItemIndex()); }

void TColorBox::SetSelected(TColor Color) {
  for (int i = 0; i < Count(); ++i)
    if (Colors(i) == Color) {
      SetItemIndex(i);
      return;
    }
  // Selected then returns black, so only ItemIndex tells a miss from a chosen black.
  SetItemIndex(-1);
}

void TColorBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  // The brush comes from DispatchDrawItem: the highlight colour for a selected row, otherwise the
  // box's own.
  canvas.FillRect(rect.ToQRect());
  const int h = rect.Height();
  // With a height of 16 the swatch is 18 by 12, and the text starts 24 pixels from the left.
  const TRect swatch{rect.Left + 2, rect.Top + 2, rect.Left + 2 + (h - 4) * 3 / 2, rect.Bottom - 2};
  canvas.FillRect(swatch.ToQRect(), clBlack);
  canvas.FillRect(QRect(swatch.Left + 1, swatch.Top + 1, swatch.Width() - 2, swatch.Height() - 2), Colors(index));
  if (state & odDisabled) canvas.Font.Color = clGrayText;
  canvas.Brush.Style = bsClear;
  const QString text = Item(index);
  canvas.TextOut(swatch.Right + 4, rect.Top + (h - canvas.TextHeight(text)) / 2, text);
  canvas.Brush.Style = bsSolid;
}

}  // namespace tavrino::rz
