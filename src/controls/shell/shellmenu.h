#pragma once
// The shell's context menu of items and the routines around it: building, finding and invoking verbs,
// the Send To entries, the trash, and the default keys with their shortcut texts.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "controls/shell/shellintf.h"

class QMenu;
class QMimeData;

namespace tavrino::rz {

// Context menu flags, the command string kinds and the invoke mask that says Shift was down.
inline constexpr uint32_t CMF_NORMAL = 0, CMF_EXPLORE = 0x4, CMF_CANRENAME = 0x10;
inline constexpr uint32_t GCS_VERBA = 0, GCS_HELPTEXTA = 1;
inline constexpr uint32_t CMIC_MASK_SHIFT_DOWN = 0x10000000;
inline constexpr uint32_t kFirstShellCommand = 1000, kLastShellCommand = 0x7FFF;

// The commands of an item's menu by offset; the shell's rename is at 18.
enum TShellVerbOffset : uint32_t {
  svOpen = 0,
  svNewFolder = 9,
  svDelete = 17,
  svRename = 18,
  svCut = 24,
  svCopy = 25,
  svPaste = 26,
};

// The context menu of items of one folder. Its commands: open (each item with its application), cut and
// copy (the clipboard, with the cut/copy marker of Linux file managers), paste into a folder item,
// delete (to the trash; Shift deletes for good after a confirmation), rename and new folder.
class TShellContextMenu final : public IContextMenu_NRC {
 public:
  TShellContextMenu(QByteArray folderPath, std::vector<QByteArray> itemPaths, std::vector<bool> itemIsFolder);
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override;
  HRESULT QueryContextMenu(QMenu* menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t idCmdLast,
                           uint32_t flags) override;
  HRESULT InvokeCommand(const TCMInvokeCommandInfo& info) override;
  HRESULT GetCommandString(uintptr_t idCmd, uint32_t type, QByteArray& name) override;

 private:
  QByteArray FFolder;
  std::vector<QByteArray> FItems;
  std::vector<bool> FIsFolder;
};

// Shows a shell menu at a screen position and answers the chosen command id, 0 for none. Tests
// replace the tracking.
int TrackShellMenu(QMenu* menu, QPoint screenPos);
void SetShellMenuTrackHook(std::function<int(QMenu* menu, QPoint screenPos)> hook);

// The verb of an offset and back; an unknown one gives -1 and an empty text.
int VerbOffset(const QByteArray& verb);
QByteArray VerbOfOffset(uint32_t offset);

// A menu whose actions carry their command id as data (ids below 1000 are own Send To entries).
HRESULT BuildContextMenu(QWidget* owner, IShellFolder_NRC* folder, uint32_t count, const PItemIDList* items,
                         uint32_t flags, uint32_t firstId, std::unique_ptr<IContextMenu_NRC>& handler,
                         std::unique_ptr<QMenu>& menu);
// The offset of a verb in the handler's menu; -1 when the menu has no such verb.
int FindVerbOffset(IContextMenu_NRC* handler, const QByteArray& verb);
HRESULT InvokeMenuCommand(QWidget* owner, IContextMenu_NRC* handler, uint32_t offset, uint32_t mask = 0);
// A verb, or an offset when the verb is empty. A verb the menu does not offer does nothing (E_FAIL).
HRESULT InvokeVerb(QWidget* owner, IContextMenu_NRC* handler, const QByteArray& verb, uint32_t offset = 0,
                   uint32_t mask = 0);
// The help text of a command id (WM_MENUSELECT): empty below 1000 or when none can be read.
QString MenuHelpText(IContextMenu_NRC* handler, int id);

// The Send To entries: the file names in the Send To folder, sorted, each with its small icon index.
struct TSendToEntry {
  QString Name;
  int Icon = -1;
};
std::vector<TSendToEntry>& SendToList();
void CollectSendToFiles(const QString& folder, const QStringList& masks);
// Fills Menu's Send To submenu (ids index + 1), each entry with its small icon. A letter typed in the
// submenu picks an entry (SendToMenuChar).
void AddSendToMenu(QMenu* menu);
// What a typed character does among the entries Names while Highlighted (-1 for none) is highlighted: the
// first entry after it (wrapping round) whose name begins with the character, selected when several
// begin with it, run when only one does; no entry closes the submenu.
enum class TMenuCharResult { Close = 1, Execute = 2, Select = 3 };
struct TMenuCharAnswer {
  TMenuCharResult Result;
  int Position;
};
TMenuCharAnswer SendToMenuChar(const QStringList& names, int highlighted, QChar ch);
// Hands the data object's files to a Send To entry: a folder (or a link to one, symbolic or a desktop
// link) receives copies, a program or a desktop program starts with the paths. Raises when the entry takes
// nothing, the copy fails or the program does not start.
void SendToEntry(const QString& name, IDataObject_NRC* dataObject);

// Moves a file-system item to the user's trash (the freedesktop.org layout); false when it cannot.
bool MoveToTrash(const QByteArray& path);

// What the menu commands ask of the desktop; tests replace them.
struct TShellHooks {
  std::function<bool(const QString& url)> Open;                            // start a file or program
  std::function<bool(const QString& program, const QStringList& args)> Start;  // run a program
  std::function<bool(const QString& text)> Confirm;                        // a yes/no question
};
TShellHooks& ShellHooks();

// Default keys.
struct TRzShellControlDefKeyRec {
  QString str;
  int shortcut = 0;
};
extern TRzShellControlDefKeyRec DefaultKeyTable[7];
void InitDefaultKeys();
QString ShellShortCutToText(int shortcut);
int ShellTextToShortCut(QString text);
bool StripLeadingText(QString& text, const QString& prefix);
// The shortcut value of a Qt key with modifiers (virtual key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000
// Alt); 0 for a key without a virtual key code.
int ShortCutOfKey(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace tavrino::rz
