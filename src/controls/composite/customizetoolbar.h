#pragma once
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TRzButton;
class TRzCheckList;
class TRzComboBox;
class TRzLabel;
class TRzToolbar;
class TRzToolbarButton;

// The texts of the toolbar customization dialog, so that an application can translate them per toolbar.
class TRzCustomizeCaptions {
 public:
  enum TIndex { ciTitle = 1, ciHint, ciClose, ciMoveUp, ciMoveDown, ciTextOptions, ciNoTextLabels,
                ciShowTextLabels, ciSelectiveTextOnRight };
  QString Caption(TIndex index) const;
  // Any caption set makes all nine stored.
  void SetCaption(TIndex index, const QString& value);
  bool StoreCaptions() const { return FStoreCaptions; }

  QString Title() const { return Caption(ciTitle); }
  QString Hint() const { return Caption(ciHint); }
  QString Close() const { return Caption(ciClose); }
  QString MoveUp() const { return Caption(ciMoveUp); }
  QString MoveDown() const { return Caption(ciMoveDown); }
  QString TextOptions() const { return Caption(ciTextOptions); }
  QString NoTextLabels() const { return Caption(ciNoTextLabels); }
  QString ShowTextLabels() const { return Caption(ciShowTextLabels); }
  QString SelectiveTextOnRight() const { return Caption(ciSelectiveTextOnRight); }

 private:
  bool FStoreCaptions = false;
  QString FCaptions[9] = {QStringLiteral("Customize Toolbar"), QStringLiteral("Uncheck to hide control"),
                          QStringLiteral("Close"),             QStringLiteral("Move Up"),
                          QStringLiteral("Move Down"),         QStringLiteral("Text Options"),
                          QStringLiteral("No text labels"),    QStringLiteral("Show text labels"),
                          QStringLiteral("Selective text on right")};
};

// The modal dialog behind a toolbar's Customize: a check list of the toolbar's controls in layout
// order, where unchecking hides a control and dragging or two buttons reorder them, and a choice of
// the toolbar's text option. Every change reaches the toolbar at once; there is no cancel.
class TRzFrmCustomizeToolbar : public QDialog {
  Q_OBJECT
 public:
  explicit TRzFrmCustomizeToolbar(QWidget* parent = nullptr);
  ~TRzFrmCustomizeToolbar() override;

  // Beside the toolbar by its alignment, kept on the desktop.
  void Reposition();
  void UpdateControls(const TRzCustomizeCaptions& customizeCaptions, bool showTextOptions);

  // The handlers, public so that the dialog's steps can be run one by one.
  void FormCreate();
  void BtnMoveUpClick();
  void BtnMoveDownClick();
  void LstControlsClick();
  // Answers whether the drop would be accepted there (client point of the list).
  bool LstControlsDragOver(QPoint pos);
  void LstControlsDragDrop();
  void LstControlsEndDrag();
  void Timer1Timer();
  void CbxTextOptionsClick();
  void LstControlsChange(int index, bool checked);
  void ListBoxDrawItem(TCanvas& canvas, int index, const TRect& rect);
  bool AutoScrolling() const;

  TRzButton* BtnClose = nullptr;
  TRzCheckList* LstControls = nullptr;
  TRzLabel* LblHint = nullptr;
  TRzLabel* LblTextOptions = nullptr;
  TRzComboBox* CbxTextOptions = nullptr;
  TRzButton* BtnMoveUp = nullptr;
  TRzButton* BtnMoveDown = nullptr;

  TRzToolbarButton* SelectedBtn = nullptr;  // kept for callers; the dialog neither sets nor reads it
  QPointer<QWidget> CompOwner;
  QPointer<TRzToolbar> Toolbar;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateButtons(int index);
  void MoveItem(int from, int to);

  struct AutoScrollTimer;
  std::unique_ptr<AutoScrollTimer> Timer1;
  QImage FSpacerGlyph, FGrooveSpacerGlyph;  // 16 x 16, two frames each
  int OldIdx = -1;
  int NewIdx = -1;
  bool GoingUp = false;
  bool FDragging = false;
  QPoint FPressPos;
};

// Makes TRzToolbar::Customize open this dialog; Captions gives each toolbar its texts (the defaults
// without one).
void InstallToolbarCustomizeDialog(std::function<TRzCustomizeCaptions(const TRzToolbar&)> captions = {});

}  // namespace tavrino::rz
