#pragma once
#include <QString>
#include <QWidget>
#include <functional>

#include "controls/composite/tabcontrol.h"
#include "platform/base/colors.h"

namespace tavrino::rz {

class TRzPageControl;
struct TRzTabData;

// One page of a page control: a container that fills the control's display area while it is the
// active page. Its tab shows its caption, images and colour while TabVisible.
class TRzTabSheet : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)

 public:
  explicit TRzTabSheet(QWidget* parent = nullptr);
  ~TRzTabSheet() override;

  TRzPageControl* PageControl() const { return FPageControl; }
  virtual void SetPageControl(TRzPageControl* value);
  // Position among the owner's pages, -1 without an owner.
  virtual int PageIndex() const;
  virtual void SetPageIndex(int value);
  // The tab of the page among the visible tabs, -1 while its tab is hidden.
  virtual int TabIndex() const;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& value);
  virtual TColor Color() const { return FColor; }
  virtual void SetColor(TColor value);
  int ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(int value);
  int DisabledIndex() const { return FDisabledIndex; }
  virtual void SetDisabledIndex(int value);
  bool TabEnabled() const { return FTabEnabled; }
  virtual void SetTabEnabled(bool value);
  bool TabVisible() const { return FTabVisible; }
  virtual void SetTabVisible(bool value);
  // The page's own flag: whether it is shown within its page control, wherever the control itself is.
  // Pages are shown and hidden by their page control only: setting it always fails.
  virtual bool Visible() const { return !isHidden(); }
  virtual void SetVisible(bool value);
  // Shown (show()) as a page of a page control, the page becomes its active page; the active page stays
  // shown, so exactly one page shows.
  void setVisible(bool visible) override;

  void* Data = nullptr;
  TRzPaintBackgroundEvent OnPaintBackground;
  std::function<void(QObject* sender)> OnShow, OnHide;

  // What a tab of this page shows.
  void AssignTo(TRzTabData& tab) const;

 protected:
  virtual void DoShow();
  virtual void DoHide();
  void TabChanged();
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend class TRzPageControl;
  // Runs a show or hide handler; its failure is reported, not passed on.
  void Notify(const std::function<void(QObject*)>& handler);

  TRzPageControl* FPageControl = nullptr;
  QString FCaption;
  TColor FColor = clBtnFace;
  int FImageIndex = -1, FDisabledIndex = -1;
  bool FTabEnabled = true, FTabVisible = true;
};

}  // namespace tavrino::rz
