#pragma once
#include <vector>

#include "controls/base/integerlist.h"
#include "controls/widgets/listbox.h"

namespace tavrino::rz {

enum TRzTabStopsMode : uint8_t { tsmManual, tsmAutomatic };

// The header-control hook of the tabbed list box; this system has no header control.
class EHeaderError : public EControlError {
 public:
  using EControlError::EControlError;
};

// Draws Text with its tabs expanded: a positive stop starts the next column at Origin + stop, a
// negative one ends it there; past the last stop a single stop repeats, otherwise the tabs fall every
// DefaultTab pixels. Answers the width drawn; without a canvas only measures (on Measure).
int TabbedTextOut(TCanvas* canvas, TCanvas& measure, int x, int y, const QString& text,
                  const std::vector<int>& stops, int origin, int defaultTab);

// A list box whose items are columns separated by tabs, laid out at tab stops counted in average
// characters of its font, set by hand or computed from the widest text of each column.
class TRzCustomTabbedListBox : public TRzCustomListBox {
  Q_OBJECT
 public:
  explicit TRzCustomTabbedListBox(QWidget* parent = nullptr);
  ~TRzCustomTabbedListBox() override;

  TRzTabStopList& TabStops() { return FTabStops; }
  virtual void SetTabStops(const TRzIntegerList& value);
  TRzTabStopsMode TabStopsMode() const { return FTabStopsMode; }
  virtual void SetTabStopsMode(TRzTabStopsMode value);
  int DialogUnits() const { return FDialogUnits; }

  // The stops (at most 1000) in quarters of an average character, as the window takes them.
  virtual std::vector<int> GetTabStopArray() const;
  // Hands the stops to the window and repaints.
  void UpdateTabStops();
  // What the window holds since the last UpdateTabStops.
  const std::vector<int>& WindowTabStops() const { return FWindowTabStops; }
  // The stops in pixels as rows are painted.
  std::vector<int> PixelTabStops() const;

  virtual QString GetCell(int col, int row) const;
  virtual void SetCell(int col, int row, const QString& value);
  virtual void AdjustTabStops();
  // Accepts only a header control, which this system has none of: always raises EHeaderError.
  virtual void UpdateFromHeader(QObject* header);

  void Loaded() override;

 protected:
  virtual int FirstColumnOffset() const { return 0; }
  // The width of one cell of a row as AdjustTabStops measures it.
  virtual int CellWidth(const QString& cell, bool groupItem) const;
  // The item text at (X, Y) with the tabs at the painted stops, tab origin 0.
  void DrawTabbedText(TCanvas& canvas, int x, int y, const QString& text);
  void GroupFontUpdated() override;
  void DrawGroup(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
  void AdjustHorzExtent() override;
  void DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
  void ItemsChanged(bool deleted) override;
  void FontChanged() override;

  int FDialogUnits = 6;

 private:
  void CheckCell(int col, int row) const;
  bool AutoStops() const { return FTabStopsMode == tsmAutomatic && !Updating(); }

  TRzTabStopList FTabStops;
  TRzTabStopsMode FTabStopsMode = tsmManual;
  std::vector<int> FWindowTabStops;
  bool FAdjusting = false;
};

class TRzTabbedListBox : public TRzCustomTabbedListBox {
  Q_OBJECT
 public:
  using TRzCustomTabbedListBox::TRzCustomTabbedListBox;
};

}  // namespace tavrino::rz
