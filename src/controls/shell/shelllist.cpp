/*
 * Shows the items of one shell folder and keeps them in step with the folder, the disk and a
 * linked tree or combo box. A new folder comes in through the locator, whose change runs
 * FolderChanged and then a full FillItems: bind, build columns, enumerate, add, sort. A change on
 * disk comes in as a posted message, restarts a timer and ends in RefreshItems, which applies just
 * the differences. FIShf and FIShfPidl stand for the folder the present items came from, so a fill
 * clears the items before replacing them. FIgnoreChanges keeps linked controls from echoing a
 * change back.
 */
#include "controls/shell/shelllist.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "controls/shell/changethread.h"
#include "controls/shell/shellapi.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shellstrings.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "platform/base/postedmessage.h"
#include "platform/system/messagebox.h"
#include "platform/shellns/changenotify.h"
#include "platform/shellns/hresult.h"
#include "platform/shellns/mountwatcher.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

namespace {

// The attribute bits asked of the folder for each item. GetAttributesOf answers for the bits
// asked, so a flag that the code below tests has to be in this mask.
constexpr uint32_t kListAttributes = 0x724BC000;
constexpr int kRefreshFocusedMs = 400, kRefreshUnfocusedMs = 2000;

// A list item of a shell item: its texts are asked of the shell data when first shown, then cached.
class TShellListItem : public TListItem {
 public:
  TShellListItem(TRzCustomShellList* list, std::unique_ptr<TRzShellListData> data)
      : FList(list), FData(std::move(data)) {}
  // The handler runs before the members are destroyed, so the data it receives is still valid. It
  // is reached through FList, so the items must go before the list's own members do.
  ~TShellListItem() override {
    if (FList->OnDeleteItem) FList->OnDeleteItem(FList, this, FData.get());
  }
  TRzShellListData* ShellData() const { return FData.get(); }
  // A text stored in the item wins over the shell's. An empty stored text counts as none, so
  // clearing a column's text brings the shell's text back.
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      const QString stored = TListItem::data(column, role).toString();
      if (!stored.isEmpty()) return stored;
      return column == 0 ? FData->DisplayName() : FData->GetColumnText(column);
    }
    return TListItem::data(column, role);
  }

 protected:
  // The system icon of the item, asked for when first shown; the same index serves both lists.
  int DisplayImageIndex() const override {
    // An image index of 1 or more set on the item wins; 0 and below are taken as not set and lead
    // to the system icon.
    if (ImageIndex() >= 1) return ImageIndex();
    if (FIcon < 0) FIcon = GetPidlIconIndex(FData->AbsoluteIdList(), SHGFI_SMALLICON);
    return FIcon;
  }

 private:
  // Below 0 means not yet known, so the shell is asked again at the next painting until it gives
  // an index. Mutable because the icon is looked up in a const method.
  mutable int FIcon = -1;
  TRzCustomShellList* FList;
  std::unique_ptr<TRzShellListData> FData;
};

// One stream for all lists of the process, created at first use. Access to it takes no lock.
QByteArray& WidthStream() {
  static QByteArray stream;
  return stream;
}

}  // namespace

QByteArray ShellListColumnWidths() { return WidthStream(); }
void SetShellListColumnWidths(const QByteArray& stream) { WidthStream() = stream; }

// The first matching mask decides, and an empty list of masks matches nothing. The whole name has
// to match: "*.txt" takes "A.TXT" but not "a.txt.bak".
bool MatchesFileMasks(const QString& name, const QStringList& masks) {
  for (const QString& mask : masks) {
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    mask, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    // The conversion above leaves the pattern unanchored, so it is anchored here; without this a
    // mask would match inside a longer name. The options are handed over again to keep case
    // ignored.
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
    if (anchored.match(name).hasMatch()) return true;
  }
  return false;
}

TRzCustomShellList::TRzCustomShellList(QWidget* parent)
    : TRzCustomListView(parent), FFolder(std::make_unique<TRzShellLocator>()), FTimer(std::make_unique<TTimer>()) {
  SetFillLastColumn(false);
  FFolder->OnChange = [this](TRzShellLocator*) { FolderChanged(); };
  InstallEditDelegate();
  ApplyDragDropOptions();
  // The system's lists, shared and never freed here.
  SetSmallImages(GetSystemImageList(0));
  SetLargeImages(GetSystemImageList(1));
  // The list and 0 identify this entry; the destructor removes it by the same pair.
  DeviceChangeHandler().Add({this, 0, [this](QObject*, TMessage& message) { DeviceChanged(message); }});
  FTimer->SetEnabled(false);
  // One shot: the timer is switched off first. That also ends the recursion, since Synchronize
  // calls this handler for a timer still enabled, and here it finds it off.
  FTimer->OnTimer = [this] {
    FTimer->SetEnabled(false);
    // While this is raised, a folder pushed in by the combo box or tree does not fill at once;
    // FolderChanged sets FFillDeferred and RefreshItems below does the one fill.
    TRaise ignore(this, FIgnoreChanges);
    const QPointer<TRzCustomShellList> alive(this);
    Synchronize(true);
    if (alive) RefreshItems();
  };
}

// The items are cleared here and not left to the base class, because their destructors use
// OnDeleteItem, a member that is gone by the time the base destructor runs.
TRzCustomShellList::~TRzCustomShellList() {
  // The window's end: a file-system folder's widths are kept for the next list.
  if (ColumnCount() > 0 && FLastFolderWasDir) SaveColumnWidths();
  DeviceChangeHandler().Remove({this, 0, {}});
  FChangeHandlerThread.reset();
  // The items' data reach back into this list's folder.
  clear();
}

// Blank parts are dropped: "*.txt; ;*.log" gives the two masks "*.txt" and "*.log". The items
// already listed are not tested again here; the masks count when items are next added.
void TRzCustomShellList::SetFileFilter(const QString& value) {
  FFileFilter = value;
  FFilterExtensions.clear();
  for (const QString& mask : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!mask.trimmed().isEmpty()) FFilterExtensions << mask.trimmed();
}

bool TRzCustomShellList::FilterActive() const { return FFilterActive; }

// Reads FIShfPidl, so it has to run after the folder was replaced. The filter text is compared as
// a whole: "*.*" alone switches filtering off, but beside other masks it is an ordinary mask.
bool TRzCustomShellList::BuildFilter() {
  const bool everything =
      FFileFilter.isEmpty() || FFileFilter == QLatin1String("*") || FFileFilter == QLatin1String("*.*");
  FFilterActive = !everything && !PidlToPath(FIShfPidl.IsNone() ? PItemIDList::Empty() : FIShfPidl).isEmpty();
  return FFilterActive;
}

void TRzCustomShellList::SetSortColumn(int value) {
  FSortColumn = value;
  ShowSortInHeader();
  SortList();
}

// FSortColumn holds the column index plus one, negative for descending, and 0 for sorting by
// caption. So -3 shows a descending arrow on column 2, and 0 gives -1, no column.
void TRzCustomShellList::ShowSortInHeader() {
  SetHeaderSortColumn(FSortColumn == 0 ? -1 : std::abs(FSortColumn) - 1);
  SetHeaderSortDirection(FSortColumn < 0 ? sdDescending : sdAscending);
}

// Runs for each change of the locator. With the counter at 0 it tells the linked control and
// fills; otherwise the change came from the group or the timer, and the fill is just noted.
void TRzCustomShellList::FolderChanged() {
  if (FIgnoreChanges <= 0) {
    // The fill's handlers may free the list.
    const QPointer<TRzCustomShellList> alive(this);
    {
      // A fill that fails must not leave the list deaf to its links.
      TRaise ignore(this, FIgnoreChanges);
      // One link is told, the tree before the combo box; the combo box is addressed directly when
      // no tree is linked.
      if (TRzCustomShellTree* tree = ShellTree())
        tree->SetSelectedFolder(FFolder.get());
      else if (TRzCustomShellCombo* combo = ShellCombo())
        combo->SetSelectedFolder(FFolder.get());
      FillItems();
    }
    if (!alive) return;
  } else {
    // A folder taken from the group while the list brings it up to date (its refresh timer): the refresh
    // that follows must show the new folder, not the items of the old one.
    FFillDeferred = true;
  }
  if (OnFolderChanged) OnFolderChanged(this);
}

// Needs FIShf and FIShfPidl of the new folder, while FLastFolderWasDir still describes the columns
// on show. Widths are saved first because both ways of adding columns start by removing the old
// ones.
void TRzCustomShellList::BuildColumns() {
  if (ColumnCount() > 0 && FLastFolderWasDir) SaveColumnWidths();
  // File-system folders show the built-in columns; the others describe their own.
  const bool isDir = !PidlToPath(FIShfPidl).isEmpty();
  // Owns the interface that the details pointer below merely borrows, so it has to live until the
  // columns are added.
  std::unique_ptr<IUnknown_NRC> unknown;
  IShellFolder2_NRC* details = nullptr;
  if (!isDir && SUCCEEDED(FIShf->QueryInterface(TInterfaceId::ShellFolder2, unknown)))
    details = dynamic_cast<IShellFolder2_NRC*>(unknown.get());
  if (details)
    AddFolderColumns(details);
  else
    AddDefaultColumns();
  // The new folder may have fewer columns: a sort by -5 in a folder with four columns becomes 1,
  // the first column ascending.
  if (std::abs(FSortColumn) > ColumnCount()) FSortColumn = 1;
  ShowSortInHeader();
}

void TRzCustomShellList::AddFolderColumns(IShellFolder2_NRC* details) {
  setColumnCount(0);
  // The loop has no bound of its own. A folder that cannot tell a column's state is still asked
  // for its details, and the first failure there ends the loop.
  for (uint32_t i = 0;; ++i) {
    uint32_t state = 0;
    // Only the columns shown by default, up to the first that is not.
    if (SUCCEEDED(details->GetDefaultColumnState(i, state)) && !(state & SHCOLSTATE_ONBYDEFAULT)) break;
    TShColInfo info;
    // With no item given, the folder returns the column's own title, width and alignment.
    if (FAILED(details->GetDetailsOf(nullptr, i, info))) break;
    QString title;
    StrRetToString(nullptr, info.text, title);
    const Qt::Alignment align = info.justify == 1 ? Qt::AlignRight : info.justify == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // The reported width is in characters: 20 becomes 140 pixels.
    AddColumn(title, info.width * 7, align);
  }
  FLastFolderWasDir = false;
}

void TRzCustomShellList::AddDefaultColumns() {
  setColumnCount(0);
  AddColumn(QStringLiteral("Name"), 200);
  AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
  AddColumn(QStringLiteral("Type"), 100);
  AddColumn(QStringLiteral("Modified"), 120);
  if (!WidthStream().isEmpty()) LoadColumnWidths();
  // Set also for a folder without a path that offers no column details. The flag thus tells that
  // the built-in columns are on show, which is what the saved widths belong to.
  FLastFolderWasDir = true;
}

// Four columns give 20 bytes: the count and four widths of four bytes each. The byte order is set
// because QDataStream defaults to big-endian, and LoadColumnWidths has to use the same one.
void TRzCustomShellList::SaveColumnWidths() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out << qint32(ColumnCount());
  for (int c = 0; c < ColumnCount(); ++c) out << qint32(ColumnWidth(c));
  WidthStream() = bytes;
}

void TRzCustomShellList::LoadColumnWidths() {
  QDataStream in(WidthStream());
  in.setByteOrder(QDataStream::LittleEndian);
  qint32 count = 0;
  in >> count;
  // Bounded by both counts, so a stream from a list with more or fewer columns does no harm;
  // columns without a stored width keep their default.
  for (int c = 0; c < count && c < ColumnCount(); ++c) {
    qint32 width = 0;
    in >> width;
    // Checked before the width is applied: a stream that ends early would otherwise set a column
    // to 0.
    if (in.status() != QDataStream::Ok) break;
    SetColumnWidth(c, width);
  }
}

// Folders pass without a mask test, so one can still go into them under a filter such as "*.txt".
// The handler is asked last, and just about items that passed the masks.
bool TRzCustomShellList::CanAddItem(uint32_t attribs, const PItemIDList& itemRelIdList) {
  bool result = true;
  if (FilterActive() && !IsFolderItem(attribs, HasOption(sloFilesCanBeFolders))) {
    QString name;
    GetPidlDisplayName(FIShf.get(), itemRelIdList, 2, name);
    // Keeps what follows the last slash: "/home/u/a.txt" becomes "a.txt". Without a slash the
    // search gives -1, so the name is kept from position 0.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    result = MatchesFileMasks(name, FFilterExtensions);
  }
  if (result && OnAddItem) OnAddItem(this, FIShf.get(), FIShfPidl, itemRelIdList, attribs, result);
  return result;
}

// On entry to GetAttributesOf the value is the mask of wanted bits, on return the item's own bits,
// which the caller passes on to AddShellItem. An item whose attributes cannot be read is not
// shown.
bool TRzCustomShellList::ShouldShowItem(const PItemIDList& relIdList, uint32_t& attribs) {
  attribs = kListAttributes;
  if (FAILED(FIShf->GetAttributesOf(1, &relIdList, attribs))) return false;
  using namespace shellns;
  if (!HasOption(sloNonFilesystemAncestors) && !(attribs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) return false;
  if (HasOption(sloHideFoldersWhenLinkedToTree) && ShellTree() && IsFolderItem(attribs, HasOption(sloFilesCanBeFolders)))
    return false;
  return CanAddItem(attribs, relIdList);
}

void TRzCustomShellList::AddNewShellItem(const PItemIDList& relIdList) {
  try {
    uint32_t attribs = 0;
    if (!ShouldShowItem(relIdList, attribs)) return;
    // The data asks the list, as its owner, for the folder and its id list, so it stores just the
    // relative id list of the item.
    auto data = std::make_unique<TRzShellListData>(static_cast<TRzShellListOwner*>(this));
    data->ReplaceIdList(relIdList);
    AddShellItem(std::move(data), attribs);
  } catch (...) {
    ShowMessage(TMsgKind::mkInfo, QString(), ShellString(TShellString::ExceptionInAddNewShellItem));
    // Passed on so that FillItems and RefreshItems can still complete their work before the error
    // leaves them.
    throw;
  }
}

// Takes over the data; the item owns it and the view owns the item once added. The columns have to
// exist already, as their alignment is copied to the item.
void TRzCustomShellList::AddShellItem(std::unique_ptr<TRzShellListData> data, uint32_t attribs) {
  auto* item = new TShellListItem(this, std::move(data));
  // The edit itself asks whether the shell can rename the item.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                 Qt::ItemNeverHasChildren);
  if (attribs & shellns::SFGAO_GHOSTED) {
    item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
    item->SetCut(true);
  }
  // A share comes before a link: an item that is both gets overlay 0.
  if (attribs & shellns::SFGAO_SHARE)
    item->SetOverlayIndex(0);
  else if (attribs & shellns::SFGAO_LINK)
    item->SetOverlayIndex(1);
  for (int c = 1; c < ColumnCount(); ++c) item->setTextAlignment(c, ColumnAlignment(c) | Qt::AlignVCenter);
  addTopLevelItem(item);
}

// Gathers the whole listing before anything is added, so handlers run by adding items cannot
// disturb the enumeration. After a failure midway, the lists read so far remain in the vector.
HRESULT TRzCustomShellList::Enumerate(std::vector<PItemIDList>& found) {
  uint32_t flags = shellns::SHCONTF_FOLDERS | shellns::SHCONTF_NONFOLDERS;
  if (HasOption(sloShowHidden)) flags |= shellns::SHCONTF_INCLUDEHIDDEN;
  std::unique_ptr<IEnumIDList_NRC> items;
  // A folder that cannot be listed at all ends the fill quietly.
  if (!FIShf || FAILED(FIShf->EnumObjects(nullptr, flags, items))) return E_FAIL;
  PItemIDList item;
  HRESULT hr;
  while ((hr = items->Next(1, &item, nullptr)) == S_OK) found.push_back(item);
  return hr == HRESULT(0x80070103) ? S_FALSE : hr;  // "no more items" ends a listing as S_FALSE does
}

// Replaces all items. While a drag, a menu or an edit holds work back it changes nothing but the
// two flags, since clearing would take away the items in use.
void TRzCustomShellList::FillItems() {
  if (FDeferRefresh || IsEditing()) {
    FRefreshDeferred = true;
    FFillDeferred = true;  // flag: a fill held back, cleared by the fill that runs later
    return;
  }
  FFillDeferred = false;
  // S_FALSE stands for success here, as a complete listing ends with it.
  HRESULT failure = S_FALSE;
  // OnAddItem, OnFillStart and OnFillComplete may free the list.
  const QPointer<TRzCustomShellList> alive(this);
  {
    TWaitCursor wait;
    // Cleared while FIShf is still the old folder, because the items' data and the OnDeleteItem
    // handlers may use it.
    clearSelection();
    clear();
    // Painting comes back, and a begun fill completes, however the fill ends.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    bool started = false;
    // Shared by the normal end and the exception path. OnFillComplete is called just when
    // OnFillStart has returned with the list alive, so the two handlers stay paired.
    const auto finish = [&] {
      if (!alive) return;
      setUpdatesEnabled(updates);
      if (started && OnFillComplete) OnFillComplete(this);
    };
    try {
      if (OnFillStart) OnFillStart(this);
      if (!alive) return;
      started = true;
      // A missing or empty folder shows the Desktop.
      const PItemIDList pidl = FFolder->IdList().IsNone() ? PItemIDList::Empty() : FFolder->IdList();
      std::unique_ptr<IShellFolder_NRC> folder;
      if (SUCCEEDED(BindToShellFolder(pidl, folder))) {
        // The new folder goes in before the listing because the columns, the filter and the adding
        // of items all read these members. The old pair is kept and put back when the listing
        // fails.
        std::unique_ptr<IShellFolder_NRC> previous = std::exchange(FIShf, std::move(folder));
        const PItemIDList previousPidl = std::exchange(FIShfPidl, pidl);
        BuildColumns();
        BuildFilter();
        std::vector<PItemIDList> found;
        failure = Enumerate(found);
        if (failure == S_FALSE) {
          for (const PItemIDList& rel : found) {
            AddNewShellItem(rel);
            if (!alive) return;
          }
        } else {
          FIShf = std::move(previous);
          FIShfPidl = previousPidl;
        }
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  if (failure != S_FALSE) {
    // An enumeration that could not start was ended quietly; one that broke off is an error.
    if (failure != E_FAIL) RaiseSysError(uint32_t(failure));
    return;
  }
  SortList();
  // Makes the first item current for the keyboard without selecting it.
  if (Count() > 0) setCurrentItem(Item(0), 0, QItemSelectionModel::NoUpdate);
  if (QListView* grid = IconView(); grid && (ViewStyle() == vsIcon || ViewStyle() == vsSmallIcon)) {
    grid->verticalScrollBar()->setValue(0);
    grid->horizontalScrollBar()->setValue(0);
  }
  if (HasOption(sloDynamicRefresh)) StartChangeMonitor();
}

// The fill has just read the folder, so a pending refresh is dropped. The worker is created once
// and then reused, with the previous folder's watch removed first.
void TRzCustomShellList::StartChangeMonitor() {
  FTimer->SetEnabled(false);
  if (!FChangeHandlerThread)
    FChangeHandlerThread = std::make_unique<TChangeHandlerThread>(this, WM_SHELLLIST_CHANGE);
  else
    FChangeHandlerThread->RemoveAllMonitors();
  intptr_t token;
  FChangeHandlerThread->AddMonitorDir(PidlToPath(FIShfPidl),
                                      shellns::FILE_NOTIFY_CHANGE_FILE_NAME | shellns::FILE_NOTIFY_CHANGE_DIR_NAME,
                                      false, token);
}

// Messages other than arrival and completed removal are ignored. The drives folder is validated
// whatever folder is shown, but the items are filled again just when the list shows the drives.
void TRzCustomShellList::DeviceChanged(TMessage& message) {
  if (message.WParam != shellns::DBT_DEVICEARRIVAL && message.WParam != shellns::DBT_DEVICEREMOVECOMPLETE) return;
  ValidateDrivesFolder();
  if (PidlToCSIDL(FIShfPidl) != csidlDrives) return;
  SuspendDrivesValidation();
  // Resumes the validation on every way out, also when the fill throws.
  struct TResume {
    ~TResume() { ResumeDrivesValidation(); }
  } resume;
  FillItems();
}

// Messages posted to the list arrive here, and each counts as handled, known or not. A posted fill
// is dropped when items have come in meanwhile.
bool TRzCustomShellList::event(QEvent* event) {
  if (event->type() != TPostedMessage::EventType()) return TRzCustomListView::event(event);
  const auto* message = static_cast<TPostedMessage*>(event);
  if (message->Msg == WM_SHELLLIST_CHANGE)
    ChangeNotified(message->LParam);
  else if (message->Msg == WM_SHELLLIST_FILL && Count() == 0)
    FillItems();
  return true;
}

// The first showing uses up FFirstShow whatever the options are, so switching on sloAutoFill later
// does not make a further showing fill the list.
void TRzCustomShellList::showEvent(QShowEvent* event) {
  TRzCustomListView::showEvent(event);
  // The window's creation.
  if (std::exchange(FFirstShow, false) && HasOption(sloAutoFill) && Count() == 0)
    PostMessage(this, WM_SHELLLIST_FILL, 0, 0);
}

// May post a second fill beside the one from showEvent; once the first has brought items, the
// second is dropped.
void TRzCustomShellList::Loaded() {
  if (HasOption(sloAutoFill) && Count() == 0) PostMessage(this, WM_SHELLLIST_FILL, 0, 0);
  TRzCustomListView::Loaded();
}

void TRzCustomShellList::IconViewDblClick(TListItem* item) {
  TRzCustomListView::IconViewDblClick(item);
  // Only the left button's double click opens, as in the rows.
  if (item && IconViewDblClickButton() == Qt::LeftButton) RunKeyCommand([this] { OpenSelectedItems(); });
}

// Keeps the items still in the folder, and with them their selection and cached texts. It falls
// back to a full fill when there are no items to compare, no folder, or a fill was held back.
void TRzCustomShellList::RefreshItems() {
  if (FDeferRefresh || IsEditing()) {
    FRefreshDeferred = true;
    return;
  }
  if (Count() == 0 || !FIShf || FFillDeferred) {
    FillItems();
    return;
  }
  const QPointer<TRzCustomShellList> alive(this);
  if (OnFillStart) OnFillStart(this);
  if (!alive) return;
  try {
    BuildFilter();
    std::vector<std::pair<PItemIDList, TListItem*>> old;
    for (int i = 0; i < Count(); ++i)
      if (TRzShellListData* d = GetDataFromItem(Item(i))) old.push_back({d->RelativeIdList(), Item(i)});
    // What is in both stays, old-only items go, new-only ones come.
    std::vector<TListItem*> gone;
    std::vector<PItemIDList> added;
    std::vector<PItemIDList> now;
    Enumerate(now);
    CompareFolderItems(FIShf.get(), std::move(old), std::move(now), gone, added);
    // Deleting a tree widget item also takes it out of its view, and its destructor tells
    // OnDeleteItem.
    for (TListItem* item : gone) delete item;
    // The listing is unfiltered, so an item refused earlier turns up as new on each refresh and is
    // tested again.
    for (const PItemIDList& rel : added) {
      AddNewShellItem(rel);
      if (!alive) return;
    }
    // Removing items leaves the others in order, so sorting is needed just after additions.
    if (!added.empty()) SortList();
  } catch (...) {
    // The refresh completes however it ends.
    if (alive && OnFillComplete) OnFillComplete(this);
    throw;
  }
  if (OnFillComplete) OnFillComplete(this);
}

// The order comes from the folder's own comparison, which sees sizes and dates as values and not
// as text. The folder pointer is borrowed for the duration of the sort.
void TRzCustomShellList::SortList() {
  if (!FIShf) return;
  if (FSortColumn == 0) {
    // The list view's own sort: by caption.
    CustomSort([](TListItem* a, TListItem* b) { return QString::localeAwareCompare(a->text(0), b->text(0)); });
    return;
  }
  IShellFolder_NRC* folder = FIShf.get();
  // An FSortColumn of -3 gives column 2 and sign -1, which reverses each comparison.
  const int column = std::abs(FSortColumn) - 1;
  const int sign = FSortColumn < 0 ? -1 : 1;
  CustomSort([folder, column, sign, this](TListItem* a, TListItem* b) {
    TRzShellListData* da = GetDataFromItem(a);
    TRzShellListData* db = GetDataFromItem(b);
    if (!da || !db) return 0;
    return sign * shellns::CompareOrder(folder->CompareIDs(column, da->RelativeIdList(), db->RelativeIdList()));
  });
}

// With FSortColumn at 2, a click on column 1 gives -2, while a click on column 0 gives 1.
void TRzCustomShellList::ColumnClick(int column) {
  // A click on the sort column turns its direction; another column sorts ascending.
  FSortColumn = std::abs(FSortColumn) == column + 1 ? -FSortColumn : column + 1;
  ShowSortInHeader();
  SortList();
  if (OnColumnClick) OnColumnClick(this, column);
}

void TRzCustomShellList::SortByColumn(int index, TRzLVSortDirection direction) {
  FSortColumn = direction == sdDescending ? -(index + 1) : index + 1;
  SetHeaderSortColumn(index);
  SetHeaderSortDirection(direction);
  SortList();
  if (OnColumnClick) OnColumnClick(this, index);
}

// Null for a null item and for one that AddShellItem did not make, so callers have to test it. The
// data belongs to the item and goes with it.
TRzShellListData* TRzCustomShellList::GetDataFromItem(TListItem* item) const {
  auto* shell = dynamic_cast<TShellListItem*>(item);
  return shell ? shell->ShellData() : nullptr;
}

int TRzCustomShellList::ShellSelCount() const {
  int n = 0;
  for (QTreeWidgetItem* item : selectedItems())
    if (GetDataFromItem(static_cast<TListItem*>(item))) ++n;
  return n;
}

void TRzCustomShellList::ChangeNotified(intptr_t number) {
  // The list's own renaming or new folder.
  if (FOwnChanges.Caused(number)) return;
  // During the list's drag or menu the change waits for its end, also when nothing is dropped or chosen.
  if (FDeferRefresh) {
    FRefreshDeferred = true;
    return;
  }
  // Switching off and on restarts the wait, so a burst of reports ends in one refresh. The focus
  // is judged at the latest report.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(hasFocus() ? kRefreshFocusedMs : kRefreshUnfocusedMs);
  FTimer->SetEnabled(true);
}

// The link clears itself when the tree is destroyed, so null means either never linked or already
// gone.
TRzCustomShellTree* TRzCustomShellList::ShellTree() const {
  return static_cast<TRzCustomShellTree*>(FShellTree.data());
}

TRzCustomShellCombo* TRzCustomShellList::ShellCombo() const {
  return static_cast<TRzCustomShellCombo*>(FShellCombo.data());
}

// The old tree lets go before the new one takes the list; null just detaches. The field is not
// written here but in LinkShellTree.
void TRzCustomShellList::SetShellTree(TRzCustomShellTree* value) {
  if (TRzCustomShellTree* old = ShellTree(); old && old != value) old->SetShellList(nullptr);
  if (value) value->SetShellList(this);
}

void TRzCustomShellList::SetShellCombo(TRzCustomShellCombo* value) {
  if (TRzCustomShellCombo* old = ShellCombo(); old && old != value) old->SetShellList(nullptr);
  if (value) value->SetShellList(this);
}

// Stores one side of the link and tells nobody; to link both sides, go through SetShellTree.
void TRzCustomShellList::LinkShellTree(TRzCustomShellTree* tree) { FShellTree = tree; }
void TRzCustomShellList::LinkShellCombo(TRzCustomShellCombo* combo) { FShellCombo = combo; }

void TRzCustomShellList::AssignFolder(TRzShellLocator* locator) { FFolder->Assign(locator); }

// Does not fill by itself: setting the id list changes the locator, which leads to FolderChanged.
// A node that is no longer selected is ignored.
void TRzCustomShellList::TreeNodeSelected(TTreeNode* node) {
  TRzCustomShellTree* tree = ShellTree();
  if (!node || !node->Selected() || !tree || FLoading) return;
  if (TRzShellTreeData* data = tree->GetDataFromNode(node)) FFolder->SetIdList(data->AbsoluteIdList());
}

void TRzCustomShellList::Synchronize(bool applyToGroup) {
  if (applyToGroup) {
    // The group's pending refreshes run their handlers, which may free the list.
    const QPointer<TRzCustomShellList> alive(this);
    // False is passed on, so each is asked for its own pending refresh and not for the group's.
    if (TRzCustomShellCombo* combo = ShellCombo()) combo->Synchronize(false);
    if (!alive) return;
    if (TRzCustomShellTree* tree = ShellTree()) tree->Synchronize(false);
    if (!alive) return;
  }
  // Calls the timer's handler directly instead of waiting. The handler switches the timer off, so
  // the same refresh does not run again later.
  if (FTimer->Enabled()) FTimer->OnTimer();
}

}  // namespace tavrino::rz
