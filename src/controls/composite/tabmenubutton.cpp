/*
 * Paints a drop-down button whose arrow points towards the card. Each click rebuilds the menu from
 * the tab list, so captions, pictures and states are as they stand at that moment. Every entry
 * carries its tab's index, and choosing it hands that index to the tab control's SetTabIndex.
 */
#include "controls/composite/tabmenubutton.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "controls/composite/tabcontrol.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzTabMenuButton::TRzTabMenuButton(TRzCustomTabControl* tabControl)
    : TRzTabButton(tabControl), FMenu(std::make_unique<QMenu>()) {}

TRzTabMenuButton::~TRzTabMenuButton() = default;

void TRzTabMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const TRect r{0, 0, width(), height()};
  DrawButtonFace(canvas, r, *FTabControl, true, LightenColor(FFrameColor, 30), FMouseOverButton, FDown);
  // Indexed by TabOrientation, so the entries must stay in the order of that enum.
  static constexpr uint8_t kTowardCard[] = {adDown, adRight, adUp, adLeft};
  DrawArrowGlyph(canvas, r, 0, kTowardCard[FTabControl->TabOrientation()], false, true);
}

void TRzTabMenuButton::DisplayMenu() {
  // Clearing deletes the old actions and their connections, so no entry of an earlier display can
  // still fire.
  FMenu->clear();
  TRzCustomTabControl* tc = FTabControl;
  const TRzTabDataList& tabs = tc->Tabs();
  std::vector<std::pair<QString, int>> entries;
  for (int i = 0; i < tabs.Count(); ++i) {
    if (!tabs[i]->Visible) continue;
    const QString caption = tabs[i]->Caption;
    // A sorted list keeps one entry per caption, whatever its case.
    if (tc->SortTabMenu() && std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
          return e.first.compare(caption, Qt::CaseInsensitive) == 0;
        }))
      continue;
    // The tab's own index goes along with the caption, since sorting changes the positions.
    entries.emplace_back(caption, i);
  }
  if (tc->SortTabMenu())
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
  for (const auto& [caption, index] : entries) {
    const TRzTabData* tab = tabs[index];
    QAction* action = FMenu->addAction(caption);
    action->setEnabled(tab->Enabled);
    action->setCheckable(true);
    action->setChecked(index == tc->TabIndex());
    action->setData(index);
    // A disabled tab falls back to ImageIndex when DisabledIndex is -1.
    const int image = !tab->Enabled && tab->DisabledIndex != -1 ? tab->DisabledIndex : tab->ImageIndex;
    if (tc->Images() && image >= 0 && image < tc->Images()->Count())
      action->setIcon(QIcon(QPixmap::fromImage(tc->Images()->Image(image))));
    connect(action, &QAction::triggered, tc, [tc, index = index] { tc->SetTabIndex(index); });
  }
  const bool reverse = tc->TabSequence() == tsReverse;
  QPoint at;
  bool rightAligned = false;
  switch (tc->TabOrientation()) {
    case toTop: at = reverse ? QPoint(0, height()) : QPoint(width() - 1, height()), rightAligned = !reverse; break;
    case toLeft: at = QPoint(width(), 0); break;
    case toBottom: at = reverse ? QPoint(0, 0) : QPoint(width(), 0), rightAligned = !reverse; break;
    case toRight: at = QPoint(0, 0), rightAligned = true; break;
  }
  QPoint global = mapToGlobal(at);
  // The menu may not have been laid out yet, so sizeHint gives its width: one 120 wide starts 120
  // pixels left of the chosen point.
  if (rightAligned) global.rx() -= FMenu->sizeHint().width();
  FMenu->popup(global);
}

}  // namespace tavrino::rz
