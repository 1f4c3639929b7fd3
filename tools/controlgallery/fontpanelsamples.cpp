// Gallery section of the application's font panel, built into the gallery program only so that the
// controls' tests need not link the application.
#include "app/dialogs/fontpanel.h"
#include "controls/widgets/colorbox.h"
#include "gallery.h"

namespace tavrino::gallery {

void AddFontPanels(Gallery& g) {
  g.AddSection(QStringLiteral("Font panel: with all buttons, two buttons, none; a screen's three colours"));
  const struct {
    const char* Caption;
    TFontButton Buttons;
    TFontStyles Style;
  } samples[] = {{"all buttons, bold and underline", AllFontButtons, fsBold | fsUnderline},
                 {"bold and strike-out only", FontButtons({bkBold, bkStrickLine}), fsStrikeOut},
                 {"no buttons", 0, 0}};
  for (const auto& s : samples) {
    auto* panel = new TFontPanel;
    panel->OnListFontColor = [](QObject*, rz::TColorBox& colors) {
      colors.Clear();
      colors.AddColor(QStringLiteral("红色"), clRed);
      colors.AddColor(QStringLiteral("绿色"), clLime);
      colors.AddColor(QStringLiteral("黄色"), clYellow);
    };
    panel->SetButtons(s.Buttons);
    TFont font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 12;
    font.Color = clYellow;
    font.Style = s.Style;
    panel->SetFont(font);
    g.AddSample(QLatin1String(s.Caption), panel);
  }
}

}  // namespace tavrino::gallery
