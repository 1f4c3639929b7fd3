#pragma once
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "controls/widgets/panel.h"
#include "platform/graphics/font.h"

namespace tavrino {

namespace rz {
class TColorBox;
class TRzComboBox;
class TRzToolButton;
}  // namespace rz

enum TFontButtonKind : uint8_t { bkBold, bkItalic, bkUnderLine, bkStrickLine };
// A set of TFontButtonKind, one bit each.
using TFontButton = uint8_t;
constexpr TFontButton FontButtons(std::initializer_list<TFontButtonKind> Kinds) {
  TFontButton set = 0;
  for (TFontButtonKind k : Kinds) set |= TFontButton(1u << k);
  return set;
}
inline constexpr TFontButton AllFontButtons = FontButtons({bkBold, bkItalic, bkUnderLine, bkStrickLine});

// Edits one font on a row of three boxes (name, size, colour) and an optional row of style toggles,
// keeping its font and the boxes in step both ways and telling every change through OnFontChange.
class TFontPanel : public rz::TRzPanel {
  Q_OBJECT
 public:
  // Lets the owner change a list once it has been filled.
  using TOnListEvent = std::function<void(QObject* Sender, QStringList& Items)>;
  using TOnColorListEvent = std::function<void(QObject* Sender, rz::TColorBox& Items)>;

  explicit TFontPanel(QWidget* parent = nullptr);
  ~TFontPanel() override;

  const TFont& Font() const { return FFont; }
  // Copies the font in and shows it.
  void SetFont(const TFont& Value);
  TFontButton Buttons() const { return FButtons; }
  void SetButtons(TFontButton Value);
  // The component name; the buttons are named after it.
  void SetName(const QString& Value);
  void LoadLanguage(const QString& ABold, const QString& AItalic, const QString& AStricline,
                    const QString& AUnderline);

  rz::TRzComboBox* FontNames() const { return cbFontNames; }
  rz::TRzComboBox* FontSizes() const { return cbFontSizes; }
  rz::TColorBox* FontColors() const { return cbFontColors; }

  // The lists are filled, and the handlers told, when the panel is first shown.
  TOnListEvent OnListFontName, OnListFontSize;
  TOnColorListEvent OnListFontColor;
  std::function<void(QObject* Sender)> OnFontChange;

  rz::TRzToolButton *btnBold, *btnItalic, *btnUnderline, *btnStricline;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateWnd();
  void FontChanged();
  void ControlsChanged();
  void ShowFont();
  void Resize();

  TFont FFont;
  rz::TRzComboBox* cbFontNames;
  rz::TRzComboBox* cbFontSizes;
  rz::TColorBox* cbFontColors;
  bool FIsLoading = false;
  bool FListsFilled = false;
  TFontButton FButtons = 0;
};

}  // namespace tavrino
