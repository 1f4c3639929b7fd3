// The language menu, the manual command and the lists filled from the parameter file.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "app/main/bordertable.h"
#include "app/main/mainhelpers.h"
#include "app/base/followlanguage.h"
#include "app/main/mainwindow.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "ledscreen/base/eventnotify.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"

namespace tavrino {
namespace {

// The first twelve language items show pictures 78 .. 89, the next two 91 and 92.
constexpr int kLanguageImages[] = {78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

}  // namespace

// Compares as numbers, so "9" comes before "10". Text that is empty or no number counts as 0 and
// sorts ahead of positive keys.
int CompareLanguageSortKey(const QString& Key1, const QString& Key2) {
  const int a = Key1.trimmed().toInt(), b = Key2.trimmed().toInt();
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Keys pass through toInt before they become item values: "03" is stored as "3", and a key that is
// no number as "0".
void FillCombosFromSysParams(std::initializer_list<rz::TRzComboBox*> Combos, const QString& Section) {
  const IniFile params(AppFolders::DataPath(QString::fromLatin1(kSysParamsFile)));
  const auto entries = params.ReadSectionValues(Section);
  const bool borders = Section.compare(QLatin1String(kCustomBorderSection), Qt::CaseInsensitive) == 0;
  for (rz::TRzComboBox* combo : Combos) {
    combo->ClearItemsValues();
    // Must stay the first row: ShowProgramOnDesignScreen selects index 0 for a program without a
    // border.
    if (borders) combo->AddItemValue(LangText(QStringLiteral("系统参数/无边框")), QStringLiteral("-1"));
    for (const auto& [key, value] : entries) combo->AddItemValue(value, QString::number(key.toInt()));
  }
}

// Items are gathered first and added to L1 only once sorted, because the menu order decides which
// picture each one gets. Nothing is cleared here, so a second call would add every language again.
void TfmMain::BuildLanguageMenu() {
  struct Found {
    QString SortKey;
    TLanguageMenuItem* Item;
  };
  std::vector<Found> found;
  ForEachLanguageFile([&](const QString& Path, const IFreeNode& Root) {
    // A file without its language's name is no language file either (reading the name would raise).
    if (Root->NodeName() != QLatin1String("Message") || !Root->HasAttribute(QStringLiteral("名称"))) return;
    auto* item = new TLanguageMenuItem(static_cast<QObject*>(L1));
    item->FileName = Path;
    item->setText(Root->GetAttribute(QStringLiteral("名称")));
    connect(item, &QAction::triggered, this, [this, item] { RunGuarded([this, item] { LanguageMenuClick(item); }); });
    const QString sortKey = QStringLiteral("排序");
    found.push_back({Root->HasAttribute(sortKey) ? Root->GetAttribute(sortKey) : QString(), item});
  });
  // Stable, so files with equal keys keep the order they were found in: keys "2", "", "1" end up
  // as "", "1", "2".
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return CompareLanguageSortKey(a.SortKey, b.SortKey) < 0; });
  for (const Found& f : found) L1->addAction(f.Item);
}

std::vector<TLanguageMenuItem*> TfmMain::LanguageMenuItems() const {
  std::vector<TLanguageMenuItem*> items;
  for (QAction* a : L1->actions())
    if (auto* item = qobject_cast<TLanguageMenuItem*>(a)) items.push_back(item);
  return items;
}

// Pictures go by menu position, not by language: the thirteenth item gets 91, and items past the
// fourteenth get none. A language file sorted into the middle shifts the pictures of those after
// it.
void TfmMain::SetLanguageMenuIcons() {
  const auto items = LanguageMenuItems();
  for (size_t i = 0; i < items.size() && i < std::size(kLanguageImages); ++i) SetMenuImage(items[i], kLanguageImages[i]);
}

void TfmMain::LanguageMenuClick(TLanguageMenuItem* Item) {
  TDMServices* dm = TDMServices::Instance();
  if (!dm || !Item) return;
  // Read before the switch, so the same node can be selected again once the listeners have run.
  rz::TTreeNode* selected = TreeView1->Selected();
  const QString relative = QStringLiteral("Language\\") + QFileInfo(Item->FileName).fileName();
  // Loads and sets the font name ("宋体" for a Chinese file, "Tohoma" for any other).
  dm->LoadLanguage(relative);
  // Stored only after loading: if LoadLanguage raises, the old setting stays and no listener is
  // told.
  dm->Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Language"), relative);
  FEventNotify->NotifyEvent(kMsgLanguageChanged);
  if (selected) {
    TreeView1->SetSelected(selected);
    if (TreeView1->isVisible()) TreeView1->setFocus();
    // Called directly, so the node's page is refilled even if selecting the same node again
    // reports no change.
    TreeView1Change(selected);
  }
}

void TfmMain::N31Click() {
  TDMServices* dm = TDMServices::Instance();
  const QString language = dm ? dm->Ini().ReadString(QStringLiteral("Setting"), QStringLiteral("Language"),
                                                     QString::fromLatin1(kDefaultLanguage))
                              : QString::fromLatin1(kDefaultLanguage);
  // The stored path must match the default exactly; any other language opens the English manual.
  const QString manual = language == QLatin1String(kDefaultLanguage) ? QStringLiteral("Tavrino Manual Ch.chm")
                                                                      : QStringLiteral("Tavrino Manual En.chm");
  if (!OpenDocument(AppFolders::ResourcePath(manual)) && dm)
    dm->ShowAlert(LangText(QStringLiteral("提示框/帮助文件损坏")));
}

void TfmMain::InitLanguages() {
  // The existence check makes a missing manual return false, which leads N31Click to its alert.
  OpenDocument = [](const QString& FileName) {
    return QFileInfo::exists(FileName) && QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
  };
  connect(N31, &QAction::triggered, this, [this] { RunGuarded([this] { N31Click(); }); });
  BuildLanguageMenu();
}

}  // namespace tavrino
