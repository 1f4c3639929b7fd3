#pragma once
#include <QPointer>
#include <vector>

#include "controls/composite/tabcontrol.h"

namespace tavrino::rz {

class TRzTabSheet;

// A tab control whose tabs stand for its pages: one tab for each page whose TabVisible is True, in
// page order. Exactly one page, the active page, is visible and fills the display area.
class TRzPageControl : public TRzCustomTabControl {
  Q_OBJECT
 public:
  explicit TRzPageControl(QWidget* parent = nullptr);
  ~TRzPageControl() override;

  virtual TRzTabSheet* PageAt(int index) const;
  virtual int PageCount() const;
  int IndexOfPage(const TRzTabSheet* page) const;
  TRzTabSheet* ActivePage() const;
  virtual void SetActivePage(TRzTabSheet* page);
  virtual int ActivePageIndex() const;
  // Outside the pages only TabIndex becomes -1; the active page stays.
  virtual void SetActivePageIndex(int value);
  // A page that replaces ActivePage after loading.
  TRzTabSheet* ActivePageDefault() const;
  void SetActivePageDefault(TRzTabSheet* page);
  // Kept for forms; pages keep their windows here.
  bool SaveResources() const { return FSaveResources; }
  virtual void SetSaveResources(bool value) { FSaveResources = value; }
  bool DblClickUndocks() const { return FDblClickUndocks; }
  void SetDblClickUndocks(bool value) { FDblClickUndocks = value; }

  // The first page of a tab index, none for a negative index or no such page.
  TRzTabSheet* PageForTab(int tabIndex) const;
  // The next page from CurPage, wrapping at both ends; only pages with visible tabs when asked.
  TRzTabSheet* FindNextPage(TRzTabSheet* curPage, bool goForward, bool checkTabVisible) const;
  void SelectNextPage(bool goForward);
  // Makes the page that holds AControl (or the first page) the active one.
  void MakeControlVisible(QWidget* control);

  void Loaded() override;
  void Recalculate() override;
  void DoChanging(int newIndex, bool& allowChange) override;
  int TabAfterChanging(const TRzTabData* tab) const override;
  void Change() override;
  void PageChange() override;
  void RemoveActiveTab() override;
  void MoveActiveTab(int index) override;
  void DoPaintCardBackground(TCanvas& canvas, int row, const TRect& rect, bool& handled) override;
  void HideAllTabs() override;
  void ShowAllTabs() override;
  void SetUseColoredTabs(bool value) override;

 protected:
  friend class TRzTabSheet;
  void InsertPage(TRzTabSheet* page);
  void RemovePage(TRzTabSheet* page);
  void MovePage(int from, int to);
  void ChangeActivePage(TRzTabSheet* page);
  void ColorChanged() override;
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  std::vector<TRzTabSheet*> FPages;
  QPointer<TRzTabSheet> FActivePage, FActivePageDefault;
  bool FDblClickUndocks = true, FSaveResources = false, FInitActivePage = false;
  int FNextPageShortcut = 0, FPreviousPageShortcut = 0, FPreviousPageBacktab = 0;
};

}  // namespace tavrino::rz
