#pragma once
// Controls that grow with the caption the language file gives them, and rows that make room for them.
#include <initializer_list>

class QWidget;

namespace tavrino {

namespace rz {
class TColorBox;
class TRzButton;
class TRzCustomGlyphButton;
}  // namespace rz

// A check box or radio button on one line, as wide as its caption needs. A fixed height taller than a
// line would turn word wrap on at the first show and wrap the caption into the width of the last one.
void FitCaption(rz::TRzCustomGlyphButton* Box);
// A button at least MinWidth wide and as wide as its caption and glyph need.
void FitCaption(rz::TRzButton* Button, int MinWidth);
// A colour list at least MinWidth wide and as wide as its longest name needs beside the swatch and the
// drop button.
void FitItems(rz::TColorBox* Box, int MinWidth);
// Places Controls left to right from X, Gap apart; answers the right edge of the last (exclusive).
int PlaceRow(std::initializer_list<QWidget*> Controls, int X, int Gap);

}  // namespace tavrino
