#pragma once
#include "controls/widgets/combobox.h"

namespace tavrino::rz {

// A drop-down list of named colours, each shown as a swatch before its name. It starts with the sixteen
// standard colours; owners may clear it and list their own.
class TColorBox : public TRzComboBox {
  Q_OBJECT
 public:
  explicit TColorBox(QWidget* parent = nullptr);

  int AddColor(const QString& Name, TColor Color);
  TColor Colors(int Index) const { return TColor(Object(Index)); }
  // The chosen colour; black when nothing is chosen.
  TColor Selected() const;
  // Chooses the first entry of that colour; none when the list lacks it. Runs no event.
  void SetSelected(TColor Color);

 protected:
  void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
};

}  // namespace tavrino::rz
