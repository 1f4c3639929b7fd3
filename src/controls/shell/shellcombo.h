#pragma once
// An address-box drop-down of the upper shell levels: the Desktop, its folders, the drives under
// Computer and the path down to the selected folder, each indented by its depth; a linked shell tree
// or shell list follows the chosen folder and pushes its own changes back.
#include <QPointer>
#include <memory>
#include <unordered_set>
#include <vector>

#include "controls/shell/shellintf.h"
#include "controls/shell/shelllocator.h"
#include "controls/widgets/imagecombobox.h"

namespace tavrino::rz {

class TRzCustomShellTree;
class TRzCustomShellList;
class TRzShellComboData;
class TTreeNode;

enum TRzShellComboOption : uint8_t { scoAutofill, scoNonFilesystemAncestors };
using TRzShellComboOptions = uint8_t;
constexpr TRzShellComboOptions Sco(TRzShellComboOption o) { return TRzShellComboOptions(1u << o); }
inline constexpr TRzShellComboOptions kDefaultShellComboOptions = Sco(scoAutofill) | Sco(scoNonFilesystemAncestors);

class TRzCustomShellCombo : public TRzCustomImageComboBox {
  Q_OBJECT
 public:
  explicit TRzCustomShellCombo(QWidget* parent = nullptr);
  ~TRzCustomShellCombo() override;

  TRzShellLocator& SelectedFolder() { return *FSelectedFolder; }
  // Takes the other locator's place; the change fills the box and reaches the linked controls.
  void SetSelectedFolder(TRzShellLocator* value) { FSelectedFolder->Assign(value); }
  TRzShellComboOptions Options() const { return FOptions; }
  void SetOptions(TRzShellComboOptions value) { FOptions = value; }
  bool HasOption(TRzShellComboOption o) const { return FOptions & Sco(o); }
  bool AutoDropDownCount() const { return FAutoDropDownCount; }
  void SetAutoDropDownCount(bool value) { FAutoDropDownCount = value; }

  // The links: setting one also tells the tree or list of this combo box.
  TRzCustomShellTree* ShellTree() const;
  void SetShellTree(TRzCustomShellTree* value);
  TRzCustomShellList* ShellList() const;
  void SetShellList(TRzCustomShellList* value);

  void FillItems();
  // Selects the folder Levels above the selected entry; nothing from the Desktop.
  void GoUp(int levels);
  void Synchronize(bool applyToGroup);
  // A linked tree selected a node.
  virtual void TreeNodeSelected(TTreeNode* node);
  TRzShellComboData* GetDataFromIndex(int index) const;

  void Loaded() override;

 protected:
  // The hook for descendants: whether a folder gets an entry.
  virtual bool CanAddEntry(IShellFolder_NRC* folder, const PItemIDList& parentAbsIdList, int level, uint32_t attribs,
                           const PItemIDList& relIdList);
  virtual void FolderChanged();
  // Entries of Folder's sub-folders at Level (-1: the Desktop entry first), following Path while it
  // matches; Path becomes none once the selected folder's entry is made.
  virtual void AddFolderEntries(IShellFolder_NRC* folder, const PItemIDList& parentAbsIdList, int level,
                                const std::vector<PItemIDList>*& path);
  // Captions and icons are asked of the shell only when an entry is drawn.
  void DoGetItemData(TRzImageComboBoxItem* item) override;
  void DeleteItem(quintptr obj) override;
  void SelEndOk() override;
  void DropDown() override;
  void Paint(TCanvas& canvas) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The closed box shows the group's folder: an entry it was moved to from Before is picked.
  void PickShownEntry(int before);
  void AddPathEntries(IShellFolder_NRC* folder, const PItemIDList& childAbsIdList, const PItemIDList& child, int level,
                      const std::vector<PItemIDList>& path);
  TRzImageComboBoxItem* AddEntry(const QString& caption, int image, int level, IShellFolder_NRC* folder,
                                 const PItemIDList& parentAbsIdList, const PItemIDList& relIdList, uint32_t attribs);

  int FIgnoreChanges = 0;
  // The data this box gave its entries: a program's own Data on an item it added is no shell data.
  std::unordered_set<const void*> FShellData;
  QPointer<QObject> FShellTree, FShellList;
  std::unique_ptr<TRzShellLocator> FSelectedFolder;
  TRzShellComboOptions FOptions = kDefaultShellComboOptions;
  bool FAutoDropDownCount = true;
  bool FLoading = false;
  bool FDestroying = false;
  bool FFirstShow = true;
};

using TRzShellCombo = TRzCustomShellCombo;

}  // namespace tavrino::rz
