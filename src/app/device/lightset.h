#pragma once
#include "app/device/devicedialog.h"
#include <array>

#include "platform/base/freenode.h"

class QLabel;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzDateTimePicker;
class TRzGroupBox;
class TRzPageControl;
class TRzRadioButton;
class TRzTabSheet;
class TRzTrackBar;
}  // namespace rz

class TEventNotify;

// Edits the brightness of a screen's card: a fixed level, automatic by the card's light sensor, or
// four periods of the day with a level each. Every change goes straight into the screen's document;
// the set command sends what the document holds, the read command shows what the card holds.
class TfmLightSet : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmLightSet(QWidget* parent = nullptr);
  ~TfmLightSet() override;

  void LoadLanguage();
  // Fills the controls from FN.
  void InitData();

  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void RzTrackBar1Change();
  // Period 0 to 3: its slider, time picker and box.
  void PeriodTrackBarChange(int Period);
  void PeriodTimeChange(int Period);
  void PeriodCheckBoxClick(int Period);
  // Read from the card; set on the card (closes the dialog when done).
  void RzButton4Click();
  void RzButton3Click();
  void Rzbtn1Click() { accept(); }

  // The screen's root node.
  IFreeNode FN;

  rz::TRzGroupBox* GroupBox1;
  rz::TRzRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
  rz::TRzPageControl* PageControl2;
  rz::TRzTabSheet *tbDefault, *tbAutoCalc, *tbCustoms;
  rz::TRzTrackBar* RzTrackBar1;
  QLabel *lbTrackBar, *Lb1, *Lb2, *Lb3, *Lb4, *Label1;
  // Periods 1 to 4: RzCheckBox1, 2, 3, 7; RzDateTimePicker1, 2, 3, 6; RzTrackBar2 to 5; Label2, 3, 7, 45.
  std::array<rz::TRzCheckBox*, 4> PeriodBoxes;
  std::array<rz::TRzDateTimePicker*, 4> PeriodTimes;
  std::array<rz::TRzTrackBar*, 4> PeriodBars;
  std::array<QLabel*, 4> PeriodLabels;
  rz::TRzButton *RzButton4, *RzButton3, *Rzbtn1;

 private:
  void ShowLightPage(rz::TRzTabSheet* Page);
  void SetMode(const QString& Word);
  void SetAttr(const QString& Name, const QString& Value);
  void ShowPeriods();

  TEventNotify* EventNotify1;
  bool FShowingPeriods = false;
};

}  // namespace tavrino
