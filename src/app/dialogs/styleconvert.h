#pragma once
// What the rich-text toolbars share: turning a toolbar choice into a text or paragraph style, and
// showing the caret's styles in the toolbar. The editing panel and the cool-word editor each hand over
// their own controls; a control a toolbar lacks stays null and its codes change nothing.
#include <QString>

#include "platform/base/colors.h"

namespace tavrino {

namespace rv {
class TFontInfo;
class TParaInfo;
class TRVStyle;
}  // namespace rv

namespace rz {
class TColorBox;
class TRzComboBox;
class TRzToolButton;
}  // namespace rz

// The codes the editors pass with a style conversion.
enum TTextCode { tcBold = 1, tcItalic, tcUnderline, tcFontName, tcFont, tcSize, tcColor, tcBackColor, tcLink,
                 tcPlain, tcSpacing };
enum TParaCode { pcAlign = 1, pcIndentInc, pcIndentDec, pcBackColor, pcLineSpacing };

struct TStyleControls {
  rz::TRzToolButton *Bold = nullptr, *Italic = nullptr, *Underline = nullptr;
  rz::TRzToolButton *Left = nullptr, *Center = nullptr, *Right = nullptr, *Justify = nullptr;
  rz::TRzComboBox *Fonts = nullptr, *Sizes = nullptr, *Spacing = nullptr, *LineSpacing = nullptr;
  // The text colour; the background colour box (text code 8).
  rz::TColorBox *ForeColor = nullptr, *BackColor = nullptr;
};

// What a style takes where a box has no entry for its value.
struct TStyleFallback {
  QString FontName;
  int Size = 10;
  TColor Color = clBlack;
  TColor BackColor = clNone;
};

// Changes the style as the code asks of the controls: the flags by their buttons, the font name, size,
// colours and character spacing by their boxes. False for a code this does not handle (5, 9, 10).
bool ConvertTextStyle(rv::TFontInfo& Style, int Code, const TStyleControls& Controls);
// Alignment by the pressed button, indents by 20 within 0 to 200, line spacing by its box (100 when no
// number). False for code 4, whose colour each editor chooses itself.
bool ConvertParaStyle(rv::TParaInfo& Style, int Code, const TStyleControls& Controls);
// Every text style Unicode, as the editors keep them after each change of text styles.
void KeepTextStylesUnicode(rv::TRVStyle& Styles);
// The number of an equal text style, or of the style appended as a non-standard one; Unicode always.
int FindOrAddTextStyle(rv::TRVStyle& Styles, rv::TFontInfo& Style);

// The controls show the styles at the caret. A value a box does not offer becomes the fallback's, in
// the style itself too; spacing falls back to 0.
void FollowTextStyle(rv::TFontInfo& Style, const TStyleControls& Controls, const TStyleFallback& Fallback);
void FollowParaStyle(const rv::TParaInfo& Para, const TStyleControls& Controls);

}  // namespace tavrino
