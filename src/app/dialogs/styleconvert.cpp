/*
 * Moves style settings in both directions between the rich-text toolbars and the style objects.
 * The Convert functions read the controls and write one attribute, picked by the code, into the
 * style passed in. The Follow functions go the other way at a new caret position, and the text one
 * may also correct the style it was given. A changed text style then gets its number in the
 * document's style table through FindOrAddTextStyle. No state is kept here between calls.
 */
#include "app/dialogs/styleconvert.h"

#include <algorithm>

#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/font.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino {
namespace {

// Surrounding blanks are allowed, other text is not: " 12 " gives 12, while "12pt" or an empty
// text gives Default.
int ToIntOr(const QString& Text, int Default) {
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok);
  return ok ? v : Default;
}

// Touches one bit and leaves the other flags, so bold can change without losing italic.
void SetFlag(rv::TFontInfo& Style, int Flag, const rz::TRzToolButton* Button) {
  if (!Button) return;
  Style.Style = Button->Down() ? (Style.Style | Flag) : (Style.Style & ~Flag);
}

}  // namespace

// True means the code is known, not that the style changed: a null control still returns true.
bool ConvertTextStyle(rv::TFontInfo& Style, int Code, const TStyleControls& Controls) {
  switch (Code) {
    case tcBold: SetFlag(Style, fsBold, Controls.Bold); return true;
    case tcItalic: SetFlag(Style, fsItalic, Controls.Italic); return true;
    case tcUnderline: SetFlag(Style, fsUnderline, Controls.Underline); return true;
    case tcFontName:
      if (Controls.Fonts) Style.FontName = Controls.Fonts->Text();
      return true;
    case tcSize:
      // Text that is no number keeps the present size, unlike spacing below, which drops to 0.
      if (Controls.Sizes) Style.Size = ToIntOr(Controls.Sizes->Text(), Style.Size);
      return true;
    case tcColor:
      if (Controls.ForeColor) Style.Color = Controls.ForeColor->Selected();
      return true;
    case tcBackColor:
      if (Controls.BackColor) Style.BackColor = Controls.BackColor->Selected();
      return true;
    case tcSpacing:
      if (Controls.Spacing) Style.CharSpacing = ToIntOr(Controls.Spacing->Text(), 0);
      return true;
    default: return false;
  }
}

bool ConvertParaStyle(rv::TParaInfo& Style, int Code, const TStyleControls& Controls) {
  const auto down = [](const rz::TRzToolButton* b) { return b && b->Down(); };
  switch (Code) {
    // Tested in turn, first pressed button wins. Justify is what remains when none of the three is
    // down or present, so its own button is not consulted.
    case pcAlign:
      Style.Alignment = down(Controls.Left)     ? rv::rvaLeft
                        : down(Controls.Right)  ? rv::rvaRight
                        : down(Controls.Center) ? rv::rvaCenter
                                                : rv::rvaJustify;
      return true;
    // Clamping makes the two steps uneven at the ends: 190 goes up to 200, and from there down to
    // 180.
    case pcIndentInc: Style.LeftIndent = std::min(Style.LeftIndent + 20, 200); return true;
    case pcIndentDec: Style.LeftIndent = std::max(Style.LeftIndent - 20, 0); return true;
    case pcLineSpacing:
      if (Controls.LineSpacing) Style.LineSpacing = ToIntOr(Controls.LineSpacing->Text(), 100);
      return true;
    default: return false;
  }
}

void KeepTextStylesUnicode(rv::TRVStyle& Styles) {
  rv::TFontInfos& texts = Styles.TextStyles();
  for (int i = 0; i < texts.Count(); ++i) texts.Items(i)->Unicode = true;
}

int FindOrAddTextStyle(rv::TRVStyle& Styles, rv::TFontInfo& Style) {
  // Set before the lookup, so that the style searched for or appended already carries it; the
  // caller's object changes too.
  Style.Unicode = true;
  return Styles.FindTextStyle(Style);
}

void FollowParaStyle(const rv::TParaInfo& Para, const TStyleControls& Controls) {
  // Indexed by the alignment's number, so this order must match the enum's: left, right, center,
  // justify.
  rz::TRzToolButton* const buttons[] = {Controls.Left, Controls.Right, Controls.Center, Controls.Justify};
  const int a = int(Para.Alignment);
  if (a >= 0 && a < 4 && buttons[a]) buttons[a]->SetDown(true);
  if (Controls.LineSpacing) {
    const int i = Controls.LineSpacing->findText(QString::number(Para.LineSpacing));
    // A spacing the box does not list leaves its present choice standing.
    if (i >= 0) Controls.LineSpacing->SetItemIndex(i);
  }
}

void FollowTextStyle(rv::TFontInfo& Style, const TStyleControls& Controls, const TStyleFallback& Fallback) {
  if (Controls.Bold) Controls.Bold->SetDown(Style.Style & fsBold);
  if (Controls.Italic) Controls.Italic->SetDown(Style.Style & fsItalic);
  if (Controls.Underline) Controls.Underline->SetDown(Style.Style & fsUnderline);
  // Hands findText's result straight on, -1 included, and reports whether the value was found.
  const auto select = [](rz::TRzComboBox* box, const QString& value) {
    const int i = box->findText(value);
    box->SetItemIndex(i);
    return i >= 0;
  };
  if (Controls.Fonts && !select(Controls.Fonts, Style.FontName)) {
    Style.FontName = Fallback.FontName;
    select(Controls.Fonts, Style.FontName);
  }
  if (Controls.Sizes && !select(Controls.Sizes, QString::number(Style.Size))) {
    Style.Size = Fallback.Size;
    select(Controls.Sizes, QString::number(Style.Size));
  }
  if (rz::TColorBox* box = Controls.ForeColor) {
    box->SetSelected(Style.Color);
    // An empty box has nothing to fall back to, so the style then keeps its colour.
    if (box->ItemIndex() < 0 && box->count() > 0) {
      Style.Color = Fallback.Color;
      box->SetSelected(Style.Color);
    }
  }
  if (rz::TColorBox* box = Controls.BackColor) {
    box->SetSelected(Style.BackColor);
    if (box->ItemIndex() < 0 && box->count() > 0) {
      Style.BackColor = Fallback.BackColor;
      box->SetSelected(Style.BackColor);
    }
  }
  if (Controls.Spacing && !select(Controls.Spacing, QString::number(Style.CharSpacing))) {
    Style.CharSpacing = 0;
    // Chosen by position, not by searching for 0, so the list's first entry has to be 0 for box
    // and style to agree.
    Controls.Spacing->SetItemIndex(0);
  }
}

}  // namespace tavrino
