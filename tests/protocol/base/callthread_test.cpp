/*
 * Runs the updater launch in a temporary folder with a recording launcher in place of a real
 * program start, then checks the file, process and window helpers on real files and child
 * programs. The launcher belongs to the class TCallThread and not to one object, so the fixture
 * sets it before each of its tests and clears it afterwards. The child programs run until their
 * input is closed, which is how the tests let them finish normally. Searches by name use program
 * copies with names made for the test, so that they find those copies and not some other running
 * program.
 */
#include "protocol/base/callthread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <signal.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "platform/system/windowlist.h"
#include "protocol/base/processutils.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// One call of the launcher as the fixture recorded it, with the three strings in the order in
// which they were passed.
struct Launch {
  QString FileName, Arguments, WorkDir;
};

// Creates the parent folders first, so a test can name a nested path directly. A failing ASSERT
// leaves only this helper, not the test that called it, so the test goes on after the failure is
// recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with an empty array does not tell a
// missing file from an empty one. Tests that care ask QFileInfo::exists as well.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The launcher set here captures this fixture. TearDown has to clear it, or a later launch would
// write into a fixture that has been destroyed.
class UpdaterLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    TCallThread::SetLauncher([this](const QString& f, const QString& a, const QString& w) { launches.push_back({f, a, w}); });
  }
  void TearDown() override { TCallThread::SetLauncher({}); }
  QString Path(const QString& relative) const { return dir.path() + u'/' + relative; }

  QTemporaryDir dir;
  std::vector<Launch> launches;
};

}  // namespace

TEST_F(UpdaterLaunch, InstallsAWaitingCopyOnlyWhenItCopiedWell) {
  struct Case {
    const char* Name;
    std::vector<const char*> Waiting;  // files in "tempfile"
    bool WorkingIsFolder;              // the working copy cannot be written
    QByteArray Working;                // expected working copy
    bool FolderKept;
    bool SourceKept;
  };
  // With only the updater waiting, the copy empties "tempfile" and the folder goes too. With
  // readme.txt beside it the updater is still moved out, but the folder stays for the other file.
  // When the copy fails, source and folder both stay.
  const Case cases[] = {
      {"nothing waiting", {}, false, "old", false, false},
      {"only the updater", {"AutoUpdate.exe"}, false, "new", false, false},
      {"a further file", {"AutoUpdate.exe", "readme.txt"}, false, "new", true, false},
      {"failing copy", {"AutoUpdate.exe"}, true, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases share one temporary path, so the folder is emptied and made anew; a file left by
    // the case before would change what this one finds waiting.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    launches.clear();
    // A folder at the path of the working copy makes opening it for writing fail for every user. A
    // read-only file would not do, since root may write to it.
    if (c.WorkingIsFolder)
      QDir().mkpath(Path(QStringLiteral("AutoUpdate.exe/x")));
    else
      WriteFile(Path(QStringLiteral("AutoUpdate.exe")), "old");
    for (const char* f : c.Waiting) WriteFile(Path(QStringLiteral("tempfile/") + QLatin1String(f)), "new");

    // Execute is called directly instead of through StartCallThread, so the recorded launches can
    // be read as soon as it returns.
    TCallThread(3, 1, 0, QString(), dir.path()).Execute();

    if (!c.WorkingIsFolder) {
      EXPECT_EQ(ReadFile(Path(QStringLiteral("AutoUpdate.exe"))), c.Working);
    }
    EXPECT_EQ(QFileInfo::exists(Path(QStringLiteral("tempfile"))), c.FolderKept);
    EXPECT_EQ(QFileInfo::exists(Path(QStringLiteral("tempfile/AutoUpdate.exe"))), c.SourceKept);
    if (c.Waiting.size() > 1) {
      EXPECT_EQ(ReadFile(Path(QStringLiteral("tempfile/readme.txt"))), "new");
    }
    ASSERT_EQ(launches.size(), 1u);  // the updater is started whatever the copy did
    EXPECT_EQ(launches[0].FileName, Path(QStringLiteral("AutoUpdate.exe")));
    // The blank before the folder argument is kept even when that argument is empty, hence the
    // trailing space after "3 1 0".
    EXPECT_EQ(launches[0].Arguments, QStringLiteral("3 1 0 "));
    // Comparing as QDir and not as strings lets a trailing slash or another spelling of the same
    // folder pass.
    EXPECT_EQ(QDir(launches[0].WorkDir), QDir(dir.path()));
  }
}

// The name " upd " is trimmed both for finding the folder and for the argument text. The updater
// in "tempfile" holds other bytes and must stay, which shows that the named folder is used instead
// and not in addition. 4000000000 lies above 2147483647, so a signed 32-bit conversion would print
// it as a negative number.
TEST_F(UpdaterLaunch, ANamedFolderReplacesTempfileAndEndsTheArguments) {
  WriteFile(Path(QStringLiteral("upd/AutoUpdate.exe")), "new");
  WriteFile(Path(QStringLiteral("tempfile/AutoUpdate.exe")), "other");
  TCallThread(4, 4000000000u, 2, QStringLiteral(" upd "), dir.path()).Execute();
  EXPECT_EQ(ReadFile(Path(QStringLiteral("AutoUpdate.exe"))), "new");
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("upd"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("tempfile/AutoUpdate.exe"))));
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].Arguments, QStringLiteral("4 4000000000 2 upd"));  // the handle is unsigned
}

TEST_F(UpdaterLaunch, StartCallThreadReturnsAndLaunchesOnItsOwnThread) {
  std::promise<std::pair<QString, std::thread::id>> launched;
  // This replaces the recording launcher of the fixture, because the call now comes from another
  // thread. The promise hands over the arguments and the thread id without any shared vector, and
  // TearDown still clears the launcher.
  TCallThread::SetLauncher([&](const QString&, const QString& a, const QString&) {
    launched.set_value({a, std::this_thread::get_id()});
  });
  StartCallThread(3, 1, 0, QString());
  std::future<std::pair<QString, std::thread::id>> result = launched.get_future();
  // The wait has a limit, so a launch that never comes fails the test instead of hanging it.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const auto [arguments, thread] = result.get();
  EXPECT_EQ(arguments, QStringLiteral("3 1 0 "));
  EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ProcessUtils, ListFilesRecursiveGivesPathsBelowTheRoot) {
  QTemporaryDir dir;
  const QString root = dir.path() + u'/';
  WriteFile(root + QStringLiteral("top.txt"), "1");
  WriteFile(root + QStringLiteral("sub/file"), "2");
  QDir().mkpath(root + QStringLiteral("empty"));
  QStringList files;
  // The second argument is the number of characters to cut from the front of each path. Root ends
  // in a slash that is counted, so the result is "sub/file" and not "/sub/file". The folder
  // "empty" holds no file and adds nothing.
  ListFilesRecursive(root, int(root.size()), files);
  files.sort();
  EXPECT_EQ(files, (QStringList{QStringLiteral("sub/file"), QStringLiteral("top.txt")}));
}

TEST(ProcessUtils, DeleteTreeRemovesLinksWithoutFollowingThem) {
  QTemporaryDir dir;
  const QString outside = dir.path() + QStringLiteral("/outside");
  WriteFile(outside + QStringLiteral("/keep.txt"), "keep");
  const QString tree = dir.path() + QStringLiteral("/tree");
  WriteFile(tree + QStringLiteral("/a/b/file"), "x");
  // A listing that leaves out hidden entries would miss this file, and the folder could then not
  // be removed because it is not empty.
  WriteFile(tree + QStringLiteral("/.hidden"), "x");
  ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/a/link")));
  DeleteTree(tree);
  EXPECT_FALSE(QFileInfo::exists(tree));
  EXPECT_EQ(ReadFile(outside + QStringLiteral("/keep.txt")), "keep");
}

TEST(ProcessUtils, CopyFileStreamRaisesOnOpenAndCopiesWhole) {
  QTemporaryDir dir;
  const QString source = dir.path() + QStringLiteral("/source");
  QByteArray bytes(200000, '\0');
  // The value wraps at 256, so the pattern takes in zero bytes and bytes above 127; i = 37 gives
  // 259, stored as 3.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  WriteFile(source, bytes);
  EXPECT_TRUE(CopyFileStream(source, dir.path() + QStringLiteral("/dest")));
  EXPECT_EQ(ReadFile(dir.path() + QStringLiteral("/dest")), bytes);
  EXPECT_THROW(CopyFileStream(dir.path() + QStringLiteral("/missing"), dir.path() + QStringLiteral("/d2")),
               EProtocolError);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/d2")));
}

TEST(ProcessUtils, FindProcessByNameComparesWithoutCase) {
  QTemporaryDir dir;
  const QString exe = dir.path() + QStringLiteral("/WAITCHILD_UPPER");
  ASSERT_TRUE(QFile::copy(test::HelperProgram("waitchild"), exe));
  QProcess child;
  child.start(exe, {});
  ASSERT_TRUE(child.waitForStarted());
  const qint64 pid = child.processId();
  EXPECT_EQ(FindProcessByName(QStringLiteral("waitchild_upper")), pid);
  EXPECT_EQ(FindProcessByName(exe.toLower()), pid);
  EXPECT_EQ(ProcessExecutable(pid), exe);
  // The name is compared whole apart from case: an added ".exe" is not stripped and finds nothing,
  // which is reported as 0.
  EXPECT_EQ(FindProcessByName(QStringLiteral("waitchild_upper.exe")), 0);
  child.closeWriteChannel();
  EXPECT_TRUE(child.waitForFinished());
  EXPECT_EQ(FindProcessByName(QStringLiteral("waitchild_upper")), 0);
}

namespace {

// A copy of the wait child under a name no other test uses, in a folder every user may enter.
class NamedChildren : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The process id in the name keeps two test runs at the same time from finding and ending each
    // other's children.
    Exe = dir.path() + QStringLiteral("/ENDCHILD_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::copy(test::HelperProgram("waitchild"), Exe));
    Name = QFileInfo(Exe).fileName().toLower();
  }
  // Children that a test left running are let go by closing their input and are waited for here,
  // since a QProcess destroyed while its program runs kills it. For a child that has already ended
  // the wait returns at once.
  void TearDown() override {
    for (auto& child : children) {
      child->closeWriteChannel();
      child->waitForFinished();
    }
  }
  // Each QProcess is held by pointer, so the returned reference stays valid when a later Start
  // makes the vector grow. The modifier runs in the child process before the program is loaded, so
  // it has to be set before start.
  QProcess& Start(const std::function<void()>& modifier = {}) {
    children.push_back(std::make_unique<QProcess>());
    QProcess& child = *children.back();
    if (modifier) child.setChildProcessModifier(modifier);
    child.start(Exe, {});
    EXPECT_TRUE(child.waitForStarted());
    return child;
  }

  QTemporaryDir dir;
  QString Exe, Name;
  std::vector<std::unique_ptr<QProcess>> children;
};

TEST_F(NamedChildren, TerminateProcessesByNameEndsEveryMatchingProcessOfTheUser) {
  EXPECT_FALSE(TerminateProcessesByName(Name)) << "nothing matches yet";
  QProcess& first = Start();
  QProcess& second = Start();
  const qint64 found = FindProcessByName(Name);
  // Both children match and the order of the search is not fixed, so either id is accepted.
  ASSERT_TRUE(found == first.processId() || found == second.processId());
  EXPECT_TRUE(TerminateProcessesByName(Name));
  for (QProcess* child : {&first, &second}) {
    EXPECT_TRUE(child->waitForFinished(5000));
    // QProcess reports an end by signal as CrashExit, while a child that merely saw its input
    // close would give NormalExit.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << "ended, not finished by itself";
  }
  EXPECT_EQ(FindProcessByName(Name), 0);
  QProcess& third = Start();
  EXPECT_TRUE(EndProcessesByName(Exe.toUpper())) << "the full path, in other case";
  EXPECT_TRUE(third.waitForFinished(5000));
}

TEST_F(NamedChildren, AnotherUsersProcessIsNeverEnded) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
  QProcess& stranger = Start([] {
    // The group is changed first, because after setuid the process is no longer root and setgid
    // would be refused. If either call fails the child leaves at once, so the program never runs
    // as root here.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(127);
  });
  ASSERT_EQ(ProcessUserId(stranger.processId()), 65534);
  EXPECT_EQ(FindProcessByName(Name), 0);
  EXPECT_FALSE(TerminateProcessesByName(Name));
  // The filter accepts whatever it is given, so it cannot be what makes the call refuse this
  // process.
  EXPECT_FALSE(EndOwnProcess(stranger.processId(), [](const QString&) { return true; }, 0));
  // Signal 0 delivers nothing; the call only reports whether the process exists and may be
  // signalled.
  EXPECT_EQ(::kill(pid_t(stranger.processId()), 0), 0) << "still running";
  EXPECT_EQ(stranger.state(), QProcess::Running);
}

TEST(ProcessWindows, FindProcessMainWindowTakesTheShownUnownedWindowOnTheDisplay) {
  QProcess server;
  // With -displayfd 1 the server picks a free display number itself and writes it to its standard
  // output once it is ready. Reading that line therefore both waits for the server and gives the
  // name, for instance ":5" from "5".
  server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("320x240x24")});
  if (!server.waitForStarted()) GTEST_SKIP() << "no X server program here";
  ASSERT_TRUE(server.waitForReadyRead(10000));
  const QByteArray display = ":" + server.readLine().trimmed();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.start(test::HelperProgram("windowchild"), {});
  // The child prints the id of its shown window, so having a line to read also means that the
  // window exists.
  ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
  const quint64 shown = child.readLine().trimmed().toULongLong();
  ASSERT_NE(shown, 0u);

  const std::vector<quint32> windows = ProcessTopLevelWindows(child.processId(), display.constData());
  ASSERT_EQ(windows.size(), 1u) << "the owned dialog and the hidden window are left out";
  EXPECT_EQ(windows[0], shown);
  EXPECT_TRUE(ProcessTopLevelWindows(QCoreApplication::applicationPid(), display.constData()).empty());
  EXPECT_TRUE(ProcessTopLevelWindows(child.processId(), ":999999").empty()) << "no such display";
  {
    // FindProcessMainWindow takes no display, so the variable of the test process itself has to
    // point to the new server for this one call. A null array means that the variable was not set
    // before; it is then removed again instead of being left empty.
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);
    EXPECT_EQ(FindProcessMainWindow(child.processId()), shown);
    saved.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", saved);
  }
  // The child goes before the server, since a program that loses its X connection does not end in
  // the normal way.
  child.closeWriteChannel();
  EXPECT_TRUE(child.waitForFinished(10000));
  server.terminate();
  server.waitForFinished();
}

}  // namespace
