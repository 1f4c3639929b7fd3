#pragma once
// A framed list view of one shell folder's items: texts made when first shown and cached, the four
// detail columns, file masks, sorting through the folder's own comparison, and a refresh after changes
// on disk that keeps the items still there.
#include <QStringList>
#include <functional>
#include <memory>

#include "controls/shell/shelldata.h"
#include "controls/shell/shellintf.h"
#include "controls/shell/shelllocator.h"
#include "controls/widgets/listview.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

enum TRzShellListOption : uint16_t {
  sloAutoFill,
  sloNonFilesystemAncestors,
  sloDesignInteractive,
  sloDefaultKeyHandling,
  sloContextMenus,
  sloDontChangeFolder,
  sloDontGoBelowBase,
  sloDynamicRefresh,
  sloHideFoldersWhenLinkedToTree,
  sloOleDrag,
  sloOleDrop,
  sloFolderContextMenu,
  sloShowHidden,
  sloFilesCanBeFolders,
};
using TRzShellListOptions = uint16_t;
constexpr TRzShellListOptions Slo(TRzShellListOption o) { return TRzShellListOptions(1u << o); }
inline constexpr TRzShellListOptions kDefaultShellListOptions = 0x3E9B;

// The column widths last used in a file-system folder by any shell list of the process: an int32
// count and one int32 width per column, little-endian.
QByteArray ShellListColumnWidths();
void SetShellListColumnWidths(const QByteArray& stream);

// Whether a name matches one of the masks ("*" and "?" wildcards, case ignored).
bool MatchesFileMasks(const QString& name, const QStringList& masks);

class TRzCustomShellList : public TRzCustomListView, private TRzShellListOwner {
  Q_OBJECT
 public:
  explicit TRzCustomShellList(QWidget* parent = nullptr);
  ~TRzCustomShellList() override;

  TRzShellLocator& Folder() { return *FFolder; }
  TRzShellListOptions Options() const { return FOptions; }
  void SetOptions(TRzShellListOptions value) { FOptions = value; }
  bool HasOption(TRzShellListOption o) const { return FOptions & Slo(o); }
  // Masks separated by ";"; empty, "*" or "*.*" show every file.
  QString FileFilter() const { return FFileFilter; }
  void SetFileFilter(const QString& value);
  int SortColumn() const { return FSortColumn; }
  void SetSortColumn(int value);

  void FillItems();
  void RefreshItems();
  void SortList();
  TRzShellListData* GetDataFromItem(TListItem* item) const;
  int ShellSelCount() const;

  // Opening: folders are shown, other items run their default command unless OnDblClickOpen handles
  // them. Going up leaves the folder by levels. sloDontChangeFolder keeps the folder in both.
  void OpenItem(TListItem* item);
  void OpenSelectedItems();
  void GoUp(int levels);

  // A change on disk was reported: the refresh follows after 400 ms with the focus, else 2000 ms;
  // later reports restart the wait.
  void ChangeNotified();
  TTimer& RefreshTimer() { return *FTimer; }

  std::function<void(QObject* sender)> OnFillStart, OnFillComplete, OnFolderChanged;
  std::function<void(QObject* sender, bool& handled)> OnDblClickOpen;

 protected:
  virtual bool CanAddItem(uint32_t attribs, const PItemIDList& itemRelIdList);
  void ColumnClick(int column) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  IShellFolder_NRC* ListFolder() override { return FIShf.get(); }
  const PItemIDList& ListFolderIdList() override { return FIShfPidl; }
  bool FilesCanBeFolders() const override { return HasOption(sloFilesCanBeFolders); }

  void FolderChanged();
  void ShowFolder(const PItemIDList& absIdList);
  bool FireDblClickOpen();
  void InvokeDefaultCommand(const std::vector<PItemIDList>& items);
  void BuildColumns();
  void AddFolderColumns(IShellFolder2_NRC* details);
  void AddDefaultColumns();
  void SaveColumnWidths() const;
  void LoadColumnWidths();
  bool ShouldShowItem(const PItemIDList& relIdList, uint32_t& attribs);
  void AddShellItem(std::unique_ptr<TRzShellListData> data, uint32_t attribs);
  std::vector<PItemIDList> Enumerate();
  bool FilterActive() const;
  // Whether the masks apply: a filter is set and the folder has a file-system path.
  bool BuildFilter();

  std::unique_ptr<TRzShellLocator> FFolder;
  std::unique_ptr<IShellFolder_NRC> FIShf;
  PItemIDList FIShfPidl;
  TRzShellListOptions FOptions = kDefaultShellListOptions;
  QString FFileFilter;
  QStringList FFilterExtensions;
  int FSortColumn = 1;
  std::unique_ptr<TTimer> FTimer;
  int FIgnoreChanges = 0;
  bool FLastFolderWasDir = false;
  bool FFilterActive = false;
};

}  // namespace tavrino::rz
