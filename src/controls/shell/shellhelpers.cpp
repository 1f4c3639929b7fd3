/*
 * Reads symbolic links and desktop entries into one link record, passes mount events on to
 * registered handlers, has the drives folder validated, and formats message texts. A link of
 * either kind is first reduced to a target path, and one shared tail then looks that path up for
 * file data and an ID list. Mount events are posted to the handler object itself and reach the
 * registered calls only when the event loop delivers them. Drive validation depends on a file-wide
 * suspend count, so each suspend needs a matching resume.
 */
#include "controls/shell/shellhelpers.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <map>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include "controls/shell/shellapi.h"
#include "controls/shell/shellstrings.h"
#include "controls/shell/shellutils.h"
#include "platform/system/messagebox.h"
#include "platform/base/postedmessage.h"
#include "platform/shellns/filenames.h"
#include "platform/shellns/mountwatcher.h"

namespace tavrino::rz {
namespace {

// Nesting depth of the suspend calls; validation runs only at exactly zero, so after two suspends
// one resume is not enough.
int gValidationSuspended = 0;

// Bits 0 to 5, one for each of the six values of TLinkDataOption.
constexpr TLinkDataOptions kAllLinkOptions = 0x3F;

// The keys of the "[Desktop Entry]" group of a desktop-entry file; false when the file has none.
bool ReadDesktopEntry(const QByteArray& path, std::map<QByteArray, QString>& keys) {
  QFile file(QFile::decodeName(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  bool inGroup = false, found = false;
  for (QByteArray line : file.readAll().split('\n')) {
    line = line.trimmed();
    if (line.startsWith('[')) {
      // Any other group header switches collecting off again, so keys of later groups don't mix
      // in.
      inGroup = line == "[Desktop Entry]";
      found |= inGroup;
      continue;
    }
    // The split is at the first equals sign, so a value may contain more of them. A line without
    // one, or with nothing before it, is passed over.
    const qsizetype eq = line.indexOf('=');
    if (!inGroup || eq <= 0 || line.startsWith('#')) continue;
    // emplace keeps the first value when a key is repeated.
    keys.emplace(line.left(eq).trimmed(), QString::fromUtf8(line.mid(eq + 1).trimmed()));
  }
  return found;
}

// The words of an Exec line: quotes group, field codes (%f, %U, ...) are dropped.
QStringList ExecWords(const QString& exec) {
  QStringList words;
  QString word;
  bool quoted = false, any = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (c == u'"') {
      quoted = !quoted;
      // Marks that a word has begun, so that "" yields an empty word instead of vanishing.
      any = true;
    } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
      word += exec[++i];
    } else if (c.isSpace() && !quoted) {
      if (any || !word.isEmpty()) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  if (any || !word.isEmpty()) words << word;
  // Runs after splitting and removes only words that are exactly a percent sign and one character;
  // a code inside a longer word stays.
  words.removeIf([](const QString& w) { return w.size() == 2 && w[0] == u'%'; });
  return words;
}

}  // namespace

// Every failure returns before linkData is first written, so the caller's record is then
// unchanged. A link whose target is gone still succeeds.
HRESULT GetLinkData(const QString& fileName, TLinkData& linkData, bool wantIdList) {
  const QByteArray path = shellns::EncodeFileName(fileName);
  if (path.size() > shellns::kMaxPathBytes) return shellns::HResultFromWin32(shellns::ERROR_FILENAME_EXCED_RANGE);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and fail on a dangling one.
  if (::lstat(path.constData(), &st) != 0) return shellns::HResultFromErrno(errno);
  QByteArray target;
  if (S_ISLNK(st.st_mode)) {
    QByteArray buffer(shellns::kMaxPathBytes + 1, '\0');
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0) return shellns::HResultFromErrno(errno);
    // readlink writes no terminator, so its return value is the only length to go by.
    target = buffer.left(n);
    // A relative target counts from the link's own folder: /home/a/link pointing to docs/x gives
    // /home/a/docs/x.
    if (!target.startsWith('/')) target = path.left(path.lastIndexOf('/') + 1) + target;
    target = shellns::CleanAbsolutePath(target).value_or(target);
    linkData.pathName = shellns::DecodeFileName(target);
    linkData.args.clear();
    linkData.desc.clear();
    linkData.iconPath.clear();
    linkData.iconIndex = 0;
    // The minimum of 1 keeps the slash for a target directly under the root: /usr gives "/", not
    // an empty folder.
    linkData.workingDir = shellns::DecodeFileName(target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1)));
  } else {
    std::map<QByteArray, QString> keys;
    if (!path.endsWith(".desktop") || !ReadDesktopEntry(path, keys)) return E_FAIL;
    const QString type = keys["Type"];
    if (type == QLatin1String("Link")) {
      const QUrl url(keys["URL"]);
      // A URL that isn't a local file stays as URL text. It doesn't start with a slash, so no ID
      // list is made for it below.
      linkData.pathName = url.isLocalFile() ? url.toLocalFile() : url.toString();
      linkData.args.clear();
    } else if (type == QLatin1String("Application")) {
      QStringList words = ExecWords(keys["Exec"]);
      linkData.pathName = words.isEmpty() ? QString() : words.takeFirst();
      linkData.args = words.join(u' ');
    } else {
      return E_FAIL;
    }
    linkData.desc = keys["Comment"];
    linkData.iconPath = keys["Icon"];
    linkData.iconIndex = 0;
    linkData.workingDir = keys["Path"];
    target = shellns::EncodeFileName(linkData.pathName);
  }
  // A target that is gone is described by nothing, not by what the record held before.
  if (FAILED(shellns::FindFile(target, linkData.w32fd))) linkData.w32fd = {};
  linkData.showCmd = 1;
  linkData.hotkey = 0;
  linkData.options = kAllLinkOptions;
  linkData.idList = {};
  if (wantIdList && target.startsWith('/')) shellns::PathToIdList(target, linkData.idList);
  return S_OK;
}

TRzDeviceChangeHandler::TRzDeviceChangeHandler() {
  // With this object as the connection's context, Qt drops the connection when the handler is
  // destroyed.
  connect(&shellns::TMountWatcher::Instance(), &shellns::TMountWatcher::DeviceChange, this,
          [this](uint32_t event, const QByteArray&) { DeviceChange(event); });
}

TRzDeviceChangeHandler::~TRzDeviceChangeHandler() = default;

// Callables can't be compared with each other, hence the match on Data and Code. An entry added
// twice needs two removals; no match is no error.
void TRzDeviceChangeHandler::Remove(const TRzDeviceChangeEvent& toNotify) {
  const auto it = std::find_if(FNotifyList.begin(), FNotifyList.end(), [&](const auto& entry) {
    return entry.second.Data == toNotify.Data && entry.second.Code == toNotify.Code;
  });
  if (it != FNotifyList.end()) FNotifyList.erase(it);
}

void TRzDeviceChangeHandler::DeviceChange(uint32_t event) {
  PostMessage(this, WM_DEVICECHANGE_QUEUED, event, 0);
}

bool TRzDeviceChangeHandler::event(QEvent* event) {
  if (event->type() != TPostedMessage::EventType()) return QObject::event(event);
  const auto* posted = static_cast<TPostedMessage*>(event);
  // FActive is tested on delivery, not on posting: an event queued while active is dropped if the
  // handler has been switched off by then.
  if (posted->Msg != WM_DEVICECHANGE_QUEUED || !FActive) return true;
  // The handlers registered now, each called only while it still is: a handler may add handlers, or
  // remove ones whose owners it freed.
  std::vector<uint64_t> round;
  // Serials stay valid when a handler makes the vector grow or shrink, which iterators and indexes
  // would not. Handlers added during the round wait for the next event.
  for (const auto& entry : FNotifyList) round.push_back(entry.first);
  for (const uint64_t serial : round) {
    const auto it = std::find_if(FNotifyList.begin(), FNotifyList.end(),
                                 [serial](const auto& entry) { return entry.first == serial; });
    if (it == FNotifyList.end()) continue;
    const auto call = it->second.Call;  // the entry may go while it runs
    // Built anew for each handler, so changes one makes to the message don't reach the next.
    TMessage message{posted->Msg, posted->WParam, posted->LParam, 0};
    try {
      call(this, message);
    } catch (const Exception& e) {
      // The application's exception handler: the message is shown and the next handler runs.
      ShowMessage(TMsgKind::mkError, QCoreApplication::applicationName(), e.Message());
    }
  }
  return true;
}

TRzDeviceChangeHandler& DeviceChangeHandler() {
  // The application owns the handler as a child; once it is deleted the QPointer reads null, and
  // the next call makes a new one.
  static QPointer<TRzDeviceChangeHandler> handler;
  if (!handler) {
    handler = new TRzDeviceChangeHandler;
    handler->setParent(QCoreApplication::instance());
  }
  return *handler;
}

void ValidateDrivesFolder() {
  if (gValidationSuspended != 0) return;
  PItemIDList drives;
  HRESULT hr = SHGetSpecialFolderLocation(nullptr, shellns::CSIDL_DRIVES, drives);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  std::unique_ptr<IShellFolder_NRC> folder;
  hr = BindToShellFolder(drives, folder);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  uint32_t mask = shellns::SFGAO_VALIDATE;
  // A count of zero with no list addresses the folder itself rather than items in it. The result
  // is not examined, while failing to locate or bind the folder raises.
  folder->GetAttributesOf(0, nullptr, mask);
}

void SuspendDrivesValidation() { ++gValidationSuspended; }
void ResumeDrivesValidation() { --gValidationSuspended; }

bool IsNetDriveConnected(const QString& mountPath) {
  struct statfs st;
  // Only the success of the call counts; the figures it fills in are not used.
  return ::statfs(shellns::EncodeFileName(mountPath).constData(), &st) == 0;
}

// For example, "%1!s! of %2" with the arguments 3 and 7 gives "3 of 7". An empty format returns
// before the argument limit is checked.
QString FormatStrPos(const QString& fmt, const QStringList& args) {
  if (fmt.isEmpty()) return {};
  if (args.size() > 50) throw EControlError(ShellString(TShellString::TooManyStrings));
  QString out;
  out.reserve(fmt.size());
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    const QChar c = fmt[i];
    // A percent sign at the very end has nothing to introduce and is copied as text.
    if (c != u'%' || i + 1 == fmt.size()) {
      out += c;
      continue;
    }
    const QChar next = fmt[++i];
    if (next.isDigit()) {
      int n = next.digitValue();
      if (n == 0) break;
      // Takes a second digit whenever there is one, so %12 means argument 12, never argument 1
      // followed by a 2.
      if (i + 1 < fmt.size() && fmt[i + 1].isDigit()) n = n * 10 + fmt[++i].digitValue();
      // A printf-style part after the number (%1!s!) is passed over: every argument is text.
      if (i + 1 < fmt.size() && fmt[i + 1] == u'!') {
        const qsizetype end = fmt.indexOf(u'!', i + 2);
        // Without a closing exclamation mark nothing is skipped, and the opening one is copied as
        // text.
        if (end > 0) i = end;
      }
      if (n > args.size()) return {};
      out += args[n - 1];
    } else if (next == u'n') {
      out += u'\n';
    } else if (next == u'r') {
      out += u'\r';
    } else if (next == u't') {
      out += u'\t';
    } else {
      out += next;  // %% . ! and blank stand for themselves
    }
  }
  return out;
}

QString IncludeTrailingChar(const QString& s, QChar ch) {
  if (s.isEmpty()) return s;
  // The last unit is then half of a character outside the basic plane, so ch is appended without
  // comparing.
  if (s.back().isSurrogate()) return s + ch;
  return s.back() == ch ? s : s + ch;
}

}  // namespace tavrino::rz
