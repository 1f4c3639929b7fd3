#pragma once
#include <QString>
#include <vector>

#include "richtext/layout/rvfdata.h"

class QWidget;

namespace tavrino::rv {

enum TRVTabNavigationType : uint8_t { rvtnNone, rvtnTab, rvtnCtrlTab };

// The document of a focusable control: which item (a hyperlink, a control, a hot picture, or one inside a
// table cell) has the keyboard focus, moving it with Tab, its focus rectangle, and the control's paint.
// Drawings that GDI drew twice to erase (the focus rectangle, the XOR image) are shown flags here: the
// control repaints, and its paint draws what is shown.
class TRVControlData : public TCustomRVFormattedData {
 public:
  TRVControlData();

  int TopLevelFocusedItemNo = -1;
  TCustomRVFormattedData* TopLevelFocusedRVData = nullptr;
  TRVTabNavigationType TabNavigation = rvtnTab;

  // The control this document shows in.
  QWidget* ControlWidget();

  int GetNextFocusedItem(int itemNo, bool goForward, TCustomRVFormattedData*& topLevelRVData, int& topLevelItemNo);
  void ClearFocus();
  void AdjustFocus(int newFocusedItemNo, TCustomRVFormattedData* topLevelRVData, int topLevelItemNo) override;
  bool UsesTabNavigation() override { return TabNavigation != rvtnNone; }
  // Tab (shift: backwards) from the control itself, or the focus arriving from prevCtrl (null: from nowhere).
  void DoTabNavigation(bool shift, QWidget* prevCtrl);
  // The focus rectangle: 1 px around every draw item of the top-level focused item, in client coordinates.
  std::vector<QRect> FocusedRects();
  void DrawFocusedRect(TCanvas& canvas);
  void ExecuteFocused();
  // Paints the document into the part clip of the control's canvas; a failure shows "Error:" and its text.
  virtual void PaintBuffered(TCanvas& canvas, const QRect& clip);
  // The message of the last paint that failed; empty when it succeeded.
  QString LastPaintError;

  // XOR drawing: the installed routine draws at the mouse position while its image is shown.
  virtual void XorDrawing();
  void XorDrawingEx(int x, int y) override;
  bool ClearXorDrawing() override;
  void AssignXorDrawing(const std::function<void(TCustomRVFormattedData*, uint32_t, int, int)>& p, const void* id);
  void UnAssignXorDrawing(const void* id);
  bool UsingThisXorDrawing(const void* id) const { return id && id == FXorDrawingId; }

  void ClearTemporal() override;
  void DeleteParas(int firstItemNo, int lastItemNo) override;
  void Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) override;

 protected:
  // The drag-and-drop caret (shown only over an editor) and the custom caret of an editor draw here.
  virtual void PaintCarets(TCanvas& canvas);

 private:
  const void* FXorDrawingId = nullptr;
};

}  // namespace tavrino::rv
