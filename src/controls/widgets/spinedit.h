#pragma once
#include <QMenu>
#include <QPointer>
#include <functional>

#include "controls/widgets/edit.h"
#include "controls/widgets/spinbuttons.h"

namespace tavrino::rz {

enum TSpinButtonType : uint8_t { sbUp, sbDown };

// A framed numeric edit with a pair of arrow buttons inside its right edge. The text is the value's only
// store: Value parses it on every read. Buttons, arrow and page keys and the wheel step the value; with
// Min and Max apart (or CheckRange) it stays within them. "." is the decimal separator.
class TRzSpinEdit : public TRzCustomEdit {
  Q_OBJECT
 public:
  explicit TRzSpinEdit(QWidget* parent = nullptr);
  ~TRzSpinEdit() override;

  bool AllowBlank() const { return FAllowBlank; }
  void SetAllowBlank(bool value) { FAllowBlank = value; }
  double BlankValue() const { return FBlankValue; }
  void SetBlankValue(double value) { FBlankValue = value; }
  bool AllowKeyEdit() const { return FAllowKeyEdit; }
  void SetAllowKeyEdit(bool value);
  int ButtonWidth() const { return FButtonWidth; }
  virtual void SetButtonWidth(int value);
  bool CheckRange() const { return FCheckRange; }
  virtual void SetCheckRange(bool value);
  int Decimals() const { return FDecimals; }
  virtual void SetDecimals(int value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  bool IntegersOnly() const { return FIntegersOnly; }
  virtual void SetIntegersOnly(bool value);
  double Min() const { return FMin; }
  virtual void SetMin(double value);
  double Max() const { return FMax; }
  virtual void SetMax(double value);
  double PageSize() const { return FPageSize; }
  void SetPageSize(double value) { FPageSize = value; }
  virtual TSpinDirection GetDirection() const;
  virtual void SetDirection(TSpinDirection value);
  virtual TOrientation GetOrientation() const;
  virtual void SetOrientation(TOrientation value);
  QImage ButtonUpGlyph() const;
  void SetButtonUpGlyph(const QImage& value);
  QImage ButtonDownGlyph() const;
  void SetButtonDownGlyph(const QImage& value);
  int ButtonUpNumGlyphs() const;
  void SetButtonUpNumGlyphs(int value);
  int ButtonDownNumGlyphs() const;
  void SetButtonDownNumGlyphs(int value);

  // Reading an empty text without AllowBlank writes the minimum into it.
  virtual double GetValue();
  virtual void SetValue(double value);
  virtual double CheckValue(double value) const;
  // Value rounded to the nearest integer, halves to even.
  virtual int64_t GetIntValue();
  virtual void SetIntValue(int64_t value);

  virtual void StepUp(double amount);
  virtual void StepDown(double amount);
  virtual bool AcceptsChar(QChar key) const;

  TRzSpinButtons* Buttons() const { return FButtons; }
  TRzControlButton* UpRightButton() const;
  TRzControlButton* DownLeftButton() const;

  std::function<void(QObject* Sender, double NewValue, bool& AllowChange)> OnChanging;
  std::function<void(QObject* Sender, TSpinButtonType Button)> OnButtonClick;

  void SetFlatButtons(bool value) override;
  void SetFrameStyle(TFrameStyle value) override;

 protected:
  virtual void FitHeightAndButtons();
  virtual void UpdateEditMargins();
  virtual void UpRightClicked(QObject* sender);
  virtual void DownLeftClicked(QObject* sender);
  virtual bool DoSpinChanging(double newValue);
  virtual void DoSpinButtonClick(TSpinButtonType button);

  void UpdateFrame(bool viaMouse, bool value) override;
  TRect GetEditRect() const override;
  void ReadOnlyChanged() override;
  void ColorChanged() override;
  void BorderChanged() override;

  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString FormatValue(double value) const;

  bool FAllowKeyEdit = false;
  bool FAllowBlank = false;
  double FBlankValue = 0;
  TRzSpinButtons* FButtons = nullptr;
  int FButtonWidth = 17;
  bool FCheckRange = false;
  int FDecimals = 0;
  double FIncrement = 1.0;
  bool FIntegersOnly = true;
  double FMin = 0.0;
  double FMax = 100.0;
  double FPageSize = 10.0;
  int FWheelDelta = 0;  // wheel movement not yet turned into steps
  QPointer<QMenu> FMenu;  // the edit's own menu while it shows
  bool FTyping = false;   // a key or an input method edits the text
  // The text as its value: what leaving the edit does.
  void Normalise();
};

}  // namespace tavrino::rz
