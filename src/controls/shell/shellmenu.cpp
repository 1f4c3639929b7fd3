/*
 * Builds the context menu for file system items, carries out its commands and fills the Send To
 * submenu; it also turns shortcuts into text and back. A command is known by its offset in kVerbs:
 * QueryContextMenu adds the caller's first id to it, TrackShellMenu returns the chosen id, and the
 * offset or the verb's name goes back to InvokeCommand. Send To entries are instead numbered by
 * their position in the shared SendToList, and SendToEntry takes the entry's name. ShellHooks and
 * the track hook replace the dialogs and program starts where they are set.
 */
#include "controls/shell/shellmenu.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

#include "controls/base/imagelist.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shellutils.h"
#include "controls/shell/shellstrings.h"
#include "platform/shellns/filenames.h"
#include "platform/shellns/shellenv.h"
#include "platform/shellns/shellnamespace.h"
#include "platform/base/keychar.h"

namespace tavrino::rz {
namespace {

// One command of the menu. Offset is counted from the first id a caller hands out, Verb is the
// name that is compared without regard to case, and Text is handed to QtWords along with the key
// of Qt's own translation.
struct TVerb {
  uint32_t Offset;
  const char* Verb;
  const char* Text;
  const char* Help;
  // Where Qt's translations hold the menu text.
  const char* QtContext;
  const char* QtText;
};
constexpr TVerb kVerbs[] = {
    {svOpen, "open", "&Open", "Opens the selected item.", "QFileDialog", "&Open"},
    {svCut, "cut", "Cu&t", "Prepares the selected items to be moved.", "QWidgetTextControl", "Cu&t"},
    {svCopy, "copy", "&Copy", "Copies the selected items to the clipboard.", "QWidgetTextControl", "&Copy"},
    {svPaste, "paste", "&Paste", "Inserts the items you have copied or cut into the selected folder.",
     "QWidgetTextControl", "&Paste"},
    {svDelete, "delete", "&Delete", "Moves the selected items to the trash.", "QFileDialog", "&Delete"},
    {svRename, "rename", "Rena&me", "Renames the selected item.", "QFileDialog", "&Rename"},
    {svNewFolder, "newfolder", "New &Folder", "Creates a new, empty folder.", "QFileDialog", "&New Folder"},
};
constexpr char kCopiedFilesMime[] = "x-special/gnome-copied-files";

const TVerb* VerbAt(uint32_t offset) {
  for (const TVerb& v : kVerbs)
    if (v.Offset == offset) return &v;
  return nullptr;
}

QUrl UrlOf(const QByteArray& path) { return QUrl::fromEncoded("file://" + path.toPercentEncoding("/")); }
QByteArray PathOfUrl(const QUrl& url) { return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()); }

// Puts the items on the clipboard as file URLs with the marker that says cut or copy.
void PutOnClipboard(const std::vector<QByteArray>& paths, bool cut) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  QByteArray marker = cut ? "cut" : "copy";
  for (const QByteArray& p : paths) {
    urls << UrlOf(p);
    marker += '\n' + UrlOf(p).toEncoded();
  }
  mime->setUrls(urls);
  mime->setData(QString::fromLatin1(kCopiedFilesMime), marker);
  // The clipboard takes ownership of the mime object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

bool PasteInto(const QByteArray& folder) {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime || !mime->hasUrls()) return false;
  QStringList names;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) names << shellns::DecodeFileName(PathOfUrl(url));
  // Files put there without this marker give empty data, which does not begin with "cut", so they
  // are copied and stay where they are.
  const bool cut = mime->data(QString::fromLatin1(kCopiedFilesMime)).startsWith("cut");
  const bool ok = TransferFiles(names, shellns::DecodeFileName(folder), cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY);
  // What was cut is gone from where it was: the clipboard no longer offers it.
  if (ok && cut) QApplication::clipboard()->clear();
  return ok;
}

bool DeleteForGood(const QByteArray& path) {
  std::error_code ec;
  // The overload with an error code does not throw for file system errors. A path that no longer
  // exists counts as deleted, and a symbolic link is removed without touching its target.
  std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ec);
  return !ec;
}

// The hook lives in a function so that it exists before its first use, whatever the order in which
// static objects are set up.
std::function<int(QMenu*, QPoint)>& MenuTrackHook() {
  static std::function<int(QMenu*, QPoint)> hook;
  return hook;
}

QString SendToFolder() { return GetSpecialFolderPath(nullptr, shellns::CSIDL_SENDTO); }

}  // namespace

TShellContextMenu::TShellContextMenu(QByteArray folderPath, std::vector<QByteArray> itemPaths,
                                     std::vector<bool> itemIsFolder)
    : FFolder(std::move(folderPath)), FItems(std::move(itemPaths)), FIsFolder(std::move(itemIsFolder)) {}

// Hands out a new object with copies of the folder and the items, so the result does not depend on
// how long this one lives.
HRESULT TShellContextMenu::QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  if (iid != TInterfaceId::Unknown && iid != TInterfaceId::ContextMenu) return E_NOINTERFACE;
  obj = std::make_unique<TShellContextMenu>(FFolder, FItems, FIsFolder);
  return S_OK;
}

// The entries depend on the selection: Paste and New Folder need exactly one item that is a
// folder, and Rename needs one item and a caller that passes CMF_CANRENAME.
HRESULT TShellContextMenu::QueryContextMenu(QMenu* menu, uint32_t, uint32_t idCmdFirst, uint32_t idCmdLast,
                                            uint32_t flags) {
  const bool oneFolder = FItems.size() == 1 && FIsFolder[0];
  auto add = [&](uint32_t offset) {
    const TVerb* v = VerbAt(offset);
    // A command whose id would pass the caller's range is left out. With idCmdFirst 100 and
    // idCmdLast 102, offsets up to 2 get an entry.
    if (idCmdFirst + offset > idCmdLast) return;
    menu->addAction(QtWords(v->QtContext, v->QtText, v->Text))->setData(int(idCmdFirst + offset));
  };
  add(svOpen);
  menu->addSeparator();
  AddSendToMenu(menu);
  menu->addSeparator();
  add(svCut);
  add(svCopy);
  if (oneFolder) add(svPaste);
  menu->addSeparator();
  add(svDelete);
  if ((flags & CMF_CANRENAME) && FItems.size() == 1) add(svRename);
  if (oneFolder) {
    menu->addSeparator();
    add(svNewFolder);
  }
  return S_OK;
}

// idCmd is the offset, not the menu id, so callers subtract their first id. Any type other than
// GCS_HELPTEXTA is answered with the verb's name.
HRESULT TShellContextMenu::GetCommandString(uintptr_t idCmd, uint32_t type, QByteArray& name) {
  const TVerb* v = VerbAt(uint32_t(idCmd));
  if (!v) return E_INVALIDARG;
  name = type == GCS_HELPTEXTA ? QByteArray(v->Help) : QByteArray(v->Verb);
  return S_OK;
}

HRESULT TShellContextMenu::InvokeCommand(const TCMInvokeCommandInfo& info) {
  // A verb given by name wins over the number. An unknown name gives -1, which ends in the default
  // case as E_FAIL.
  const int offset = info.lpVerb.isEmpty() ? int(info.nVerb) : VerbOffset(info.lpVerb);
  // Results are gathered with &=, so one item that fails does not keep the rest from being
  // handled, yet the whole command then reports E_FAIL.
  bool ok = true;
  switch (offset) {
    case svOpen:
      for (const QByteArray& p : FItems) {
        const QString url = UrlOf(p).toString();
        ok &= ShellHooks().Open ? ShellHooks().Open(url) : QDesktopServices::openUrl(QUrl(url));
      }
      break;
    case svCut:
    case svCopy: PutOnClipboard(FItems, offset == svCut); break;
    case svPaste: ok = FItems.size() == 1 && PasteInto(FItems[0]); break;
    case svDelete:
      // With Shift the items are deleted for good after a question; without it they go to the
      // trash and nothing is asked.
      if (info.fMask & CMIC_MASK_SHIFT_DOWN) {
        // Qt's dialogs delete for good too, so their question is this one in the user's language.
        const QString question =
            FItems.size() == 1
                ? QtWords("QFileDialog", "Are you sure you want to delete '%1'?",
                          "Are you sure you want to permanently delete \"%1\"?")
                      .arg(shellns::DisplayFileName(FItems[0].mid(FItems[0].lastIndexOf('/') + 1)))
                : QStringLiteral("Are you sure you want to permanently delete these %1 items?").arg(FItems.size());
        bool yes;
        if (ShellHooks().Confirm) {
          yes = ShellHooks().Confirm(question);
        } else {
          // lifetime: the menu object is the caller's and outlives the question; the controls guard around it
          yes = QMessageBox::question(info.hwnd, QtWords("QFileDialog", "Delete", "Delete"), question) == QMessageBox::Yes;
        }
        // S_FALSE is a success code: a user who says no has not caused an error, and FAILED does
        // not report one.
        if (!yes) return S_FALSE;
        for (const QByteArray& p : FItems) ok &= DeleteForGood(p);
      } else {
        for (const QByteArray& p : FItems) ok &= MoveToTrash(p);
      }
      break;
    case svNewFolder: {
      QString name;
      // A folder that cannot be made has been told of already.
      if (FItems.size() != 1) return E_FAIL;
      return CreateNewFolderIn(shellns::DecodeFileName(FItems[0]), name) ? S_OK : shellns::E_ABORT;
    }
    case svRename: return E_NOTIMPL;  // the control edits the name in place
    default: return E_FAIL;
  }
  return ok ? S_OK : E_FAIL;
}

// Returns the data of the chosen action, or 0 when the menu was dismissed. Ids handed to menu
// entries therefore have to start above 0.
int TrackShellMenu(QMenu* menu, QPoint screenPos) {
  if (MenuTrackHook()) return MenuTrackHook()(menu, screenPos);
  QAction* chosen = menu->exec(screenPos);
  return chosen ? chosen->data().toInt() : 0;
}

void SetShellMenuTrackHook(std::function<int(QMenu*, QPoint)> hook) { MenuTrackHook() = std::move(hook); }

int VerbOffset(const QByteArray& verb) {
  for (const TVerb& v : kVerbs)
    if (verb.compare(v.Verb, Qt::CaseInsensitive) == 0) return int(v.Offset);
  return -1;
}

QByteArray VerbOfOffset(uint32_t offset) {
  const TVerb* v = VerbAt(offset);
  return v ? QByteArray(v->Verb) : QByteArray();
}

// On success the caller owns both the handler and the menu, and needs the handler later to run
// what was chosen. A handler that cannot be had is answered with an error code, while one that
// fails to fill the menu goes through RaiseSysError.
HRESULT BuildContextMenu(QWidget* owner, IShellFolder_NRC* folder, uint32_t count, const PItemIDList* items,
                         uint32_t flags, uint32_t firstId, std::unique_ptr<IContextMenu_NRC>& handler,
                         std::unique_ptr<QMenu>& menu) {
  std::unique_ptr<IUnknown_NRC> obj;
  HRESULT hr = folder->GetUIObjectOf(owner, count, items, TInterfaceId::ContextMenu, obj);
  if (FAILED(hr)) return hr;
  handler = InterfaceCast<IContextMenu_NRC>(std::move(obj));
  if (!handler) return E_NOINTERFACE;
  // The menu is the caller's alone: one parented to the owner would go twice when the owner is freed meanwhile.
  menu = std::make_unique<QMenu>();
  hr = handler->QueryContextMenu(menu.get(), 0, firstId, kLastShellCommand, flags);
  if (FAILED(hr)) {
    // Both are let go before the error is raised, so the caller is not left with a half-filled
    // menu.
    handler.reset();
    menu.reset();
    RaiseSysError(uint32_t(hr));
  }
  return hr;
}

// Has the handler fill a throwaway menu and asks it for the name of each command. Only what the
// handler offers for its items can be found: for two selected items "paste" gives -1 here,
// although VerbOffset knows the word.
int FindVerbOffset(IContextMenu_NRC* handler, const QByteArray& verb) {
  QMenu menu;
  handler->QueryContextMenu(&menu, 0, kFirstShellCommand, kLastShellCommand, CMF_EXPLORE | CMF_CANRENAME);
  for (QAction* action : menu.actions()) {
    const int id = action->data().toInt();
    // Separators and the action of the Send To submenu carry no id and read as 0. Without this
    // test the subtraction below would wrap to a huge offset.
    if (id < int(kFirstShellCommand)) continue;
    QByteArray name;
    if (SUCCEEDED(handler->GetCommandString(id - kFirstShellCommand, GCS_VERBA, name)) &&
        name.compare(verb, Qt::CaseInsensitive) == 0)
      return id - int(kFirstShellCommand);
  }
  return -1;
}

// Leaves lpVerb unset, so that the handler goes by the number.
HRESULT InvokeMenuCommand(QWidget* owner, IContextMenu_NRC* handler, uint32_t offset, uint32_t mask) {
  TCMInvokeCommandInfo info;
  info.fMask = mask;
  info.hwnd = owner;
  info.nVerb = offset;
  return handler->InvokeCommand(info);
}

HRESULT InvokeVerb(QWidget* owner, IContextMenu_NRC* handler, const QByteArray& verb, uint32_t offset,
                   uint32_t mask) {
  // A name replaces the offset passed in; the offset counts only when the name is empty.
  if (!verb.isEmpty()) {
    const int found = FindVerbOffset(handler, verb);
    if (found < 0) return E_FAIL;
    offset = uint32_t(found);
  }
  return InvokeMenuCommand(owner, handler, offset, mask);
}

QString MenuHelpText(IContextMenu_NRC* handler, int id) {
  QByteArray text;
  // The handler is asked only for ids from the first shell command on, so the unsigned subtraction
  // cannot wrap. Separators and Send To entries below that id get an empty text.
  if (!handler || id < int(kFirstShellCommand) ||
      FAILED(handler->GetCommandString(id - kFirstShellCommand, GCS_HELPTEXTA, text)))
    return {};
  return QString::fromUtf8(text);
}

// One list for the whole process, kept sorted by name. Menus hold positions in it, so it must not
// change between filling a submenu and reading its answer.
std::vector<TSendToEntry>& SendToList() {
  static std::vector<TSendToEntry> list;
  return list;
}

void CollectSendToFiles(const QString& folder, const QStringList& masks) {
  auto& list = SendToList();
  const QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(masks, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    // Links to folders are the entries that receive copies; real folders are no entries.
    if ((info.isDir() && !info.isSymLink()) || info.fileName().startsWith(QLatin1Char('.'))) continue;
    // The binary search needs the list sorted, and inserting at the place it finds keeps it so. A
    // name already listed is skipped, so collecting the same folder again adds nothing and looks
    // up no icon twice.
    const auto at = std::lower_bound(list.begin(), list.end(), info.fileName(),
                                     [](const TSendToEntry& e, const QString& n) { return e.Name < n; });
    if (at != list.end() && at->Name == info.fileName()) continue;
    PItemIDList pidl;
    // An icon of -1 marks an entry without one; AddSendToMenu then sets none.
    const int icon = SUCCEEDED(PathToPidl(info.absoluteFilePath(), pidl)) ? GetPidlIconIndex(pidl, 0x1) : -1;
    list.insert(at, {info.fileName(), icon});
  }
}

// Searches round the whole list from the entry after the highlighted one. For Alpha, Beta, Bravo
// with Beta (1) highlighted, "b" meets Bravo first and Beta last: two matches, so Bravo (2) is
// selected, and typing "b" again moves on to Beta. "a" has a single match and runs Alpha at once.
// Without names the loop does not run, so nothing is divided by zero and the answer is Close.
TMenuCharAnswer SendToMenuChar(const QStringList& names, int highlighted, QChar ch) {
  const QChar key = ch.toUpper();
  auto begins = [&](int i) { return !names[i].isEmpty() && names[i][0].toUpper() == key; };
  const int n = int(names.size());
  int first = -1, matches = 0;
  for (int k = 0; k < n; ++k) {
    // Where nothing is highlighted the search starts at the first entry.
    const int i = (highlighted + 1 + k) % n;
    if (!begins(i)) continue;
    if (first < 0) first = i;
    ++matches;
  }
  if (first < 0) return {TMenuCharResult::Close, -1};
  return {matches > 1 ? TMenuCharResult::Select : TMenuCharResult::Execute, first};
}

namespace {

QString SendToCaption(const QString& name) {
  // Cuts the last extension only: "a.tar.gz" becomes "a.tar". A dot in first place does not count,
  // since the caption would end up empty.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

// The Send To submenu: a typed letter picks the entry whose name begins with it.
class TSendToMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = KeyPrintableText(event);
    const QList<QAction*> entries = actions();
    // Arrows, Enter, Escape, space and anything else that is not one visible character keep Qt's
    // own handling.
    if (text.size() != 1 || !text[0].isPrint() || text[0].isSpace() || entries.isEmpty())
      return QMenu::keyPressEvent(event);
    QStringList names;
    // The names come from the list and not from the action's text, where ampersands are doubled.
    // The action's data counts from 1, hence the subtraction.
    for (QAction* a : entries) names << SendToCaption(SendToList().at(size_t(a->data().toInt() - 1)).Name);
    // With no active action indexOf gives -1, which makes SendToMenuChar begin at the first entry.
    const TMenuCharAnswer answer = SendToMenuChar(names, int(entries.indexOf(activeAction())), text[0]);
    switch (answer.Result) {
      case TMenuCharResult::Close: hide(); break;
      case TMenuCharResult::Select: setActiveAction(entries[answer.Position]); break;
      case TMenuCharResult::Execute: {
        // Run as Enter runs it, so that the whole menu closes with this entry as its answer.
        setActiveAction(entries[answer.Position]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&enter);
        break;
      }
    }
    // The letter has been dealt with, so it must not travel on to a parent widget.
    event->accept();
  }
};

}  // namespace

// The submenu is a child of the given menu and is deleted with it. It is disabled when there is
// nothing to send to.
void AddSendToMenu(QMenu* menu) {
  // Qt has no word for it: the application's language gives it.
  auto* sub = new TSendToMenu(QCoreApplication::translate("TShellContextMenu", "Se&nd To"), menu);
  menu->addMenu(sub);
  const QString folder = SendToFolder();
  if (!folder.isEmpty()) CollectSendToFiles(folder, {QStringLiteral("*")});
  const auto& list = SendToList();
  TCustomImageList* icons = GetSystemImageList(0);
  for (size_t i = 0; i < list.size(); ++i) {
    QString caption = SendToCaption(list[i].Name);
    // A single ampersand would be taken as the mark of a shortcut letter; doubled it is shown, so
    // "R&D" is passed as "R&&D".
    QAction* action = sub->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    // Counted from 1, because TrackShellMenu returns 0 when nothing was chosen.
    action->setData(int(i + 1));
    if (list[i].Icon >= 0 && icons) action->setIcon(QIcon(QPixmap::fromImage(icons->Image(list[i].Icon))));
  }
  if (list.empty()) sub->setEnabled(false);
}

// Works in two steps: first the entry is resolved to either a target folder or a command line,
// then the items are copied there or the program is started with them. The code relies on
// RaiseSysError not returning, since the second step needs one of the two filled in.
void SendToEntry(const QString& name, IDataObject_NRC* dataObject) {
  const QString folder = SendToFolder();
  if (folder.isEmpty()) RaiseSysError(0x80004005);
  const QString entry = QDir(folder).filePath(name);
  const QFileInfo info(entry);
  if (!info.exists()) RaiseSysError(0x80070002);
  // Folders, links to folders, program entries and programs take the items; any other entry has nothing
  // that receives them, and sending to it must not pass for done.
  constexpr uint32_t kTakesNothing = 0x80004002;
  QString targetFolder;
  // The program's command line; an empty word marks where the paths go.
  std::vector<std::optional<QString>> command;
  if (info.isDir()) {
    // The canonical path follows links, so the copies are aimed at the real folder.
    targetFolder = info.canonicalFilePath();
  } else if (name.endsWith(QLatin1String(".desktop"))) {
    QSettings desktop(entry, QSettings::IniFormat);
    const QString type = desktop.value(QStringLiteral("Desktop Entry/Type")).toString();
    if (type == QLatin1String("Link")) {
      // A desktop link is this platform's shortcut: one to a folder receives copies as the folder does.
      TLinkData link;
      const QFileInfo target(SUCCEEDED(GetLinkData(entry, link, false)) ? link.pathName : QString());
      if (link.pathName.isEmpty() || !target.isAbsolute() || !target.isDir()) RaiseSysError(kTakesNothing);
      targetFolder = target.canonicalFilePath();
    } else if (type == QLatin1String("Application")) {
      // The program's command line, with the field codes of file arguments replaced by the paths.
      for (const QString& a :
           QProcess::splitCommand(desktop.value(QStringLiteral("Desktop Entry/Exec")).toString())) {
        // Only a word that is a code as a whole is replaced. Other words that begin with "%" are
        // dropped, as there is nothing to put in their place.
        if (a == QLatin1String("%f") || a == QLatin1String("%F") || a == QLatin1String("%u") ||
            a == QLatin1String("%U"))
          command.emplace_back();
        else if (!a.startsWith(QLatin1Char('%')))
          command.emplace_back(a);
      }
      // An entry without a command line names no program: no item may be taken for one.
      if (command.empty() || !command.front()) RaiseSysError(kTakesNothing);
    } else {
      RaiseSysError(kTakesNothing);
    }
  } else if (info.isExecutable()) {
    command.emplace_back(info.absoluteFilePath());
  } else {
    RaiseSysError(kTakesNothing);
  }
  TStgMedium medium;
  QStringList names;
  // Without a data object or a file list in it, names stays empty and the steps below go on with
  // no items.
  if (dataObject && SUCCEEDED(dataObject->GetData({CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium)))
    names = ReadHDrop(medium.data);
  TWaitCursor wait;
  if (!targetFolder.isEmpty()) {
    // A copy that failed is told, as a drop or a paste tells it.
    if (!TransferFiles(names, targetFolder, DROPEFFECT_COPY)) RaiseIfFailed(E_FAIL);
    return;
  }
  // Puts the paths where the empty words stand. The command "view --new %F" with /a and /b becomes
  // "view --new /a /b"; if no word marked a place, the paths go at the end.
  QStringList expanded;
  bool placed = false;
  for (const std::optional<QString>& word : command) {
    if (word) expanded << *word;
    else expanded << names;
    placed |= !word;
  }
  if (!placed) expanded << names;
  // The first word is the program. It exists on every way here, because an empty command or one
  // that begins with a path mark was turned down above.
  const QString program = expanded.takeFirst();
  // A program that does not start has received nothing, which is told as a failed copy is.
  const bool started = ShellHooks().Start ? ShellHooks().Start(program, expanded)
                                          : QProcess::startDetached(program, expanded);
  if (!started) RaiseSysError(0x80070002);
}

// Tries the home trash first and the trash of the item's own volume second, and returns false when
// neither takes the item. Each try writes the info record before moving the item, so nothing lies
// in the trash without a note of where it came from.
bool MoveToTrash(const QByteArray& path) {
  const shellns::TShellEnvironment& env = shellns::ShellEnvironment();
  QByteArray dataHome = env.XdgDir(shellns::TXdgFolder::DataHome);
  if (dataHome.isEmpty()) dataHome = env.HomeDir() + "/.local/share";
  // The home trash when the item is on its volume, else the volume's own ".Trash-uid".
  std::vector<QByteArray> trashes{dataHome + "/Trash"};
  const shellns::TShellMount volume = shellns::MountOf(path);
  trashes.push_back(shellns::JoinPath(volume.Path, ".Trash-" + QByteArray::number(::getuid())));
  const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
  for (const QByteArray& trash : trashes) {
    if (!QDir().mkpath(QFile::decodeName(trash + "/files")) || !QDir().mkpath(QFile::decodeName(trash + "/info")))
      continue;
    // A name counts as taken if either its record or its file exists. For "a.txt" the next tries
    // are "a.txt.2" and "a.txt.3".
    QByteArray target = name;
    for (int n = 2; QFileInfo::exists(QFile::decodeName(trash + "/info/" + target + ".trashinfo")) ||
                    QFileInfo::exists(QFile::decodeName(trash + "/files/" + target));
         ++n)
      target = name + "." + QByteArray::number(n);
    QFile info(QFile::decodeName(trash + "/info/" + target + ".trashinfo"));
    // NewOnly fails if the record has appeared since the test above, so two processes cannot claim
    // the same name.
    if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
    // Percent encoding keeps a line break in a file name from starting a new line in the record.
    info.write("[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n");
    info.close();
    // rename does not work across file systems. That failure is what sends an item from another
    // volume on to the next trash, after the record written for this one is removed.
    if (::rename(path.constData(), (trash + "/files/" + target).constData()) == 0) return true;
    info.remove();
  }
  return false;
}

// One set of hooks for the whole process. Where a member is empty, the code that asks for it uses
// Qt's own dialog or start.
TShellHooks& ShellHooks() {
  static TShellHooks hooks;
  return hooks;
}

// Only the texts are given here; InitDefaultKeys must run before the shortcut numbers are read.
TRzShellControlDefKeyRec DefaultKeyTable[7] = {
    {QStringLiteral("Ctrl+A")}, {QStringLiteral("Del")}, {QStringLiteral("Ctrl+C")}, {QStringLiteral("Ctrl+X")},
    {QStringLiteral("Ctrl+V")}, {QStringLiteral("F5")},  {QStringLiteral("F2")}};

void InitDefaultKeys() {
  // The numbers are worked out once, so a text changed in the table after that does not alter its
  // shortcut.
  static bool done = false;
  if (done) return;
  done = true;
  for (auto& rec : DefaultKeyTable) rec.shortcut = ShellTextToShortCut(rec.str);
}

// The low byte is the key and the bits 0x2000, 0x4000 and 0x8000 are Shift, Ctrl and Alt, written
// in that order. 0x4041 has key 65 and the Ctrl bit and gives "Ctrl+A"; key 116 gives "F5". A key
// without a name is written as "#" and the whole number.
QString ShellShortCutToText(int shortcut) {
  const int key = shortcut & 0xFF;
  static const char* const kNames32[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
  QString name;
  if (key == 8) name = QStringLiteral("BkSp");
  else if (key == 9) name = QStringLiteral("Tab");
  else if (key == 13) name = QStringLiteral("Enter");
  else if (key == 27) name = QStringLiteral("Esc");
  else if (key >= 32 && key <= 40) name = QString::fromLatin1(kNames32[key - 32]);
  else if (key == 45) name = QStringLiteral("Ins");
  else if (key == 46) name = QStringLiteral("Del");
  else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) name = QChar(key);
  else if (key >= 96 && key <= 105) name = QChar('0' + key - 96);
  else if (key >= 112 && key <= 135) name = QStringLiteral("F%1").arg(key - 111);
  else name = QStringLiteral("#%1").arg(shortcut);
  QString text;
  if (shortcut & 0x2000) text += QStringLiteral("Shift+");
  if (shortcut & 0x4000) text += QStringLiteral("Ctrl+");
  if (shortcut & 0x8000) text += QStringLiteral("Alt+");
  return text + name;
}

// The text is shortened only when the prefix matches; otherwise it is left as it was, which lets
// the caller try one prefix after another.
bool StripLeadingText(QString& text, const QString& prefix) {
  if (!text.startsWith(prefix, Qt::CaseInsensitive)) return false;
  text.remove(0, prefix.size());
  return true;
}

// Takes off modifiers in any order, with "^" standing for Ctrl, then looks for the key.
// "Shift+Ctrl+A" leaves "A", which is 65, and the result is 0x6041. Text that is empty, holds only
// modifiers or names no key gives 0.
int ShellTextToShortCut(QString text) {
  int modifiers = 0;
  for (bool again = true; again;) {
    again = true;
    if (StripLeadingText(text, QStringLiteral("Shift+"))) modifiers |= 0x2000;
    else if (StripLeadingText(text, QStringLiteral("^")) || StripLeadingText(text, QStringLiteral("Ctrl+")))
      modifiers |= 0x4000;
    else if (StripLeadingText(text, QStringLiteral("Alt+"))) modifiers |= 0x8000;
    else again = false;
  }
  if (text.isEmpty()) return 0;
  // Finds the key by writing out each number and comparing, so it accepts just what
  // ShellShortCutToText produces. The lowest number wins: "1" gives 49, not 97, which has the same
  // text.
  for (int value = 8; value <= 597; ++value)
    if (text.compare(ShellShortCutToText(value), Qt::CaseInsensitive) == 0) return value | modifiers;
  return 0;
}

// Gives the number that ShellTextToShortCut gives for the same keys, so the two can be compared
// directly: Ctrl+F5 is 112 + 4 with the Ctrl bit, 0x4074. A key that is not covered gives 0,
// whatever modifiers are held.
int ShortCutOfKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  int vk = 0;
  // Qt's codes for letters and digits are already the numbers used here, 65 for A and 48 for 0.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) vk = qtKey;
  else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) vk = 112 + (qtKey - Qt::Key_F1);
  else {
    // Qt reports Shift+Tab as Backtab, so it shares 9 with Tab and the Shift bit is added below.
    // Return and the keypad's Enter share 13 in the same way.
    static const std::pair<int, int> kKeys[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},  {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},      {Qt::Key_Home, 36},   {Qt::Key_Left, 37},    {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46}};
    for (const auto& [q, v] : kKeys)
      if (q == qtKey) vk = v;
  }
  if (!vk) return 0;
  if (modifiers & Qt::ShiftModifier) vk |= 0x2000;
  if (modifiers & Qt::ControlModifier) vk |= 0x4000;
  if (modifiers & Qt::AltModifier) vk |= 0x8000;
  return vk;
}

}  // namespace tavrino::rz
