// Gallery section of the framed list view in its styles and of the shell list and shell combo box.
#include "controls/base/imagelist.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shelllist.h"
#include "controls/widgets/listview.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

TRzCustomListView* ProgramList(TViewStyle style) {
  auto* list = new TRzCustomListView;
  list->setFixedSize(230, 96);
  list->SetFrameVisible(true);
  list->AddColumn(QStringLiteral("Program"), 90);
  // Wide enough for the caption beside the sort arrow.
  list->AddColumn(QStringLiteral("Areas"), 64, Qt::AlignRight);
  list->AddColumn(QStringLiteral("Play"), 60);
  const char* rows[][3] = {{"Morning", "3", "Loop"}, {"Notice", "1", "Once"}, {"Evening", "8", "Loop"},
                           {"Clock", "", "Loop"}};
  for (const auto& row : rows)
    list->AddItem(QString::fromLatin1(row[0]), {QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
  list->SetAlphaSortAll(true);
  list->SortByColumn(1, sdDescending);
  list->SetViewStyle(style);
  return list;
}

}  // namespace

void AddListViewsAndShell(Gallery& g) {
  g.AddSection(QStringLiteral("Framed list views, the shell list and the shell combo box"));
  g.AddSample(QStringLiteral("report view, sorted by Areas"), ProgramList(vsReport));
  g.AddSample(QStringLiteral("list view"), ProgramList(vsList));

  auto* combo = new TRzCustomShellCombo;
  combo->setFixedSize(180, 22);
  auto* list = new TRzCustomShellList;
  list->setFixedSize(440, 110);  // every column in view
  list->SetFrameVisible(true);
  combo->SetShellList(list);
  combo->FillItems();
  list->FillItems();
  g.AddSample(QStringLiteral("shell combo box"), combo);
  g.AddSample(QStringLiteral("shell list of the Desktop, linked"), list);
}

}  // namespace tavrino::gallery
