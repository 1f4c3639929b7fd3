// The shell tree and the list linked to it against a real folder tree that changes under them: random
// changes on disk (folders made, renamed, deleted, moved, hidden ones among them) and random operations of
// the user and the program, with change watching on. After each step, once the watcher's messages have
// settled, the tree must show what the disk holds. A failing sequence is shrunk and printed as a row for
// kReproducers. TAVRINO_SHELL_MODEL_SEEDS and TAVRINO_SHELL_MODEL_STEPS run it longer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "../base/focuswindow.h"
#include "controls/shell/changethread.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shelltree.h"
#include "fakeshell.h"
#include "platform/shellns/hresult.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;
namespace fs = std::filesystem;

namespace {

// The order matters twice: kStepNames is indexed by these values, and the random test draws a kind
// modulo kStepKinds, so kStepKinds must stay last. Adding or moving a kind changes the steps that
// a given seed produces; the kept reproducers name their kinds and are not affected.
enum TStepKind {
  skMakeDir,
  skRenameDir,
  skDeleteDir,
  skMoveDir,
  skExpand,
  skCollapse,
  skSelect,
  skRenameLabel,
  skNewFolder,
  skRefresh,
  skChangeBase,
  skListOpen,
  skListUp,
  skSelectPath,
  kStepKinds
};
// Must list the names in the order of TStepKind, because Row looks them up by value to print
// source text that compiles.
const char* const kStepNames[] = {"skMakeDir", "skRenameDir", "skDeleteDir", "skMoveDir",   "skExpand",
                                  "skCollapse", "skSelect",   "skRenameLabel", "skNewFolder", "skRefresh",
                                  "skChangeBase", "skListOpen", "skListUp",    "skSelectPath"};

// What to do, with two numbers that pick the folder, node or name when the step runs.
struct TStep {
  TStepKind Kind;
  // Raw random numbers, reduced modulo the number of candidates only when the step runs. A step
  // therefore stays valid after earlier steps have been removed, though it may then pick something
  // else.
  uint32_t A, B;
};

// The fields are in the order Row prints them, so a printed row can be pasted into kReproducers
// once its name is filled in.
struct TReproducer {
  const char* Name;
  bool ShowHidden;
  std::vector<TStep> Steps;
};
// Sequences that once failed, shrunk.
const std::vector<TReproducer> kReproducers = {
    {"a hidden folder the linked list opens takes its place among the folders the tree shows", false,
     {{skListOpen, 1249426360, 521102280}}},
};

// Few names, so that steps often collide with existing folders. They mix upper and lower case,
// numbers whose order differs when read as text (d9, d10), a space, hidden names and a letter
// outside ASCII.
const char* const kNames[] = {"a", "B", "c", "d9", "d10", "x y", ".h", ".g", "é"};

// Fixture that owns a tree and the list linked to it, and keeps a small record beside them of what
// the steps asked for. Replay drives it: Start builds a fresh disk and fresh controls, then each
// step goes through Run, Settle and Check.
class ShellModel : public ::testing::Test {
 protected:
  ShellModel() {
    // Timers move only when Settle advances them, so the outcome does not hang on how fast the
    // machine is.
    TTimer::UseManualClock(true);
    TChangeHandlerThread::SetDefaultWait([](TAutoResetEvent& event, int64_t) { return event.WaitFor(60000); });
    TRzCustomShellTree::SetWaitHook([](int) {});
  }
  ~ShellModel() override {
    // The controls go while the replaced wait, hook and clock are still in place, because their
    // watcher threads may be using them until then.
    Tree.reset();
    List.reset();
    TRzCustomShellTree::SetWaitHook({});
    TChangeHandlerThread::SetDefaultWait({});
    TTimer::UseManualClock(false);
  }

  QString Disk() const { return QString::fromUtf8(Shell.Root + "/disk"); }

  void Start(bool showHidden) {
    // The old controls are destroyed before the disk is wiped, so they do not watch their folders
    // vanish, and each replay starts without state from the last one.
    Tree.reset();
    List.reset();
    fs::remove_all(Disk().toStdString());
    // Parents come before their children. The hidden folder .h has a child, so that something can
    // happen below a folder the tree may not show.
    for (const char* dir : {"", "/a", "/a/b", "/a/b/c", "/B", "/.h", "/.h/x", "/d9", "/d10"})
      TFakeShell::MakeDir(Shell.Root + "/disk" + dir);
    ShowHidden = showHidden;
    Tree = std::make_unique<TRzShellTree>();
    List = std::make_unique<TRzCustomShellList>();
    Tree->setParent(&Window);
    List->setParent(&Window);
    Tree->setGeometry(0, 0, 150, 200);
    List->setGeometry(150, 0, 150, 200);
    Tree->SetOptions(Sto(stoAutoFill) | Sto(stoDynamicRefresh) | (showHidden ? Sto(stoShowHidden) : 0));
    Tree->BaseFolder().SetPathName(Disk());
    Tree->SetShellList(List.get());
    Tree->show();
    List->show();
    // Base repeats the tree's base folder for Movable, the list steps and the folder selection; it
    // has to change wherever the tree's base does.
    Base = Disk();
    Settle();
  }

  // The watchers' messages, the queued calls and the timers they start, until nothing more comes.
  void Settle() {
    // A value no count will have, so the first round can never look settled and at least two are
    // run.
    uint64_t last = ~uint64_t(0);
    // The limit ends the wait for controls that never come to rest; Check then judges whatever
    // state they are in.
    for (int round = 0; round < 12; ++round) {
      uint64_t reported = 0;
      if (TChangeHandlerThread* t = Tree->ChangeHandlerThread()) reported += t->ReportedSoFar();
      if (TChangeHandlerThread* t = List->ChangeHandlerThread()) reported += t->ReportedSoFar();
      test::FocusWindow::Deliver();
      // Fires the timers the messages have started; what those queue is delivered right after,
      // within the same round.
      TTimer::Advance(2000);
      test::FocusWindow::Deliver();
      // Done when no watcher has reported anything since the round before and the tree has nothing
      // pending. With counts of 3, 5 and 5, the third round is the last.
      if (reported == last && Tree->PendingAction() == 0) return;
      last = reported;
    }
  }

  std::vector<QString> Dirs(const QString& under, int maxDepth = 6) const {
    // The starting folder is always part of the result, even if it cannot be read, so the result
    // is never empty.
    std::vector<QString> out{under};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(under.toStdString(), ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      // Direct children have depth 0, so a maxDepth of 1 gives just them. Links to folders are
      // left out.
      if (it->is_directory(ec) && !it->is_symlink(ec) && it.depth() < maxDepth)
        out.push_back(QString::fromStdString(it->path().string()));
    }
    // The file system promises no order. Without sorting, the same number could pick another
    // folder on the next run and a failure would not repeat.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Folders the disk steps may move about: not the base folder nor what holds it.
  std::vector<QString> Movable() const {
    std::vector<QString> out;
    // The added slashes make the comparison go by whole names. With the base at /disk/a/b, both
    // /disk/a and /disk/a/b are left out, while a folder below the base may be moved.
    for (const QString& d : Dirs(Disk()))
      if (d != Disk() && !(Base + '/').startsWith(d + '/')) out.push_back(d);
    return out;
  }
  std::vector<TTreeNode*> Visible() const {
    std::vector<TTreeNode*> out;
    for (TTreeNode* n : Tree->Items().Flat()) {
      // A node counts as visible when all its ancestors are expanded; its own state does not
      // matter.
      bool shown = true;
      for (TTreeNode* p = n->Parent(); p && shown; p = p->Parent()) shown = p->Expanded();
      if (shown) out.push_back(n);
    }
    return out;
  }
  QString PathOf(TTreeNode* node) const {
    TRzShellTreeData* data = Tree->GetDataFromNode(node);
    return data ? data->PathName() : QString();
  }
  template <class T>
  static T Pick(const std::vector<T>& v, uint32_t n) {
    // The list must not be empty, or this divides by zero; the steps whose folder lists can be
    // empty test for that first. With five candidates, 7 picks index 2.
    return v[n % v.size()];
  }

  // Carries out one step. A step that finds nothing to act on does nothing, which lets Shrink
  // remove any earlier step without making the rest invalid.
  void Run(const TStep& step) {
    const QString name = QString::fromUtf8(kNames[step.B % std::size(kNames)]);
    std::error_code ec;
    switch (step.Kind) {
      case skMakeDir: {
        std::vector<QString> dirs = Dirs(Disk(), 4);
        QDir().mkdir(Pick(dirs, step.A) + '/' + name);
        break;
      }
      case skRenameDir: {
        const auto dirs = Movable();
        if (dirs.empty()) break;
        const QString from = Pick(dirs, step.A);
        const QString to = from.left(from.lastIndexOf('/') + 1) + name;
        // The test for an existing target is needed because a rename on this platform can replace
        // an empty folder, which would merge two folders into one.
        if (!QFileInfo::exists(to)) fs::rename(from.toStdString(), to.toStdString(), ec);
        break;
      }
      case skDeleteDir: {
        const auto dirs = Movable();
        if (!dirs.empty()) fs::remove_all(Pick(dirs, step.A).toStdString(), ec);
        break;
      }
      case skMoveDir: {
        const auto dirs = Movable();
        if (dirs.empty()) break;
        const QString from = Pick(dirs, step.A);
        std::vector<QString> targets;
        // A folder cannot move into itself or below itself, and moving it to its present parent
        // would change nothing. For /disk/a this rules out /disk/a/b and /disk.
        for (const QString& d : Dirs(Disk(), 4))
          if (!(d + '/').startsWith(from + '/') && d != from.left(from.lastIndexOf('/'))) targets.push_back(d);
        if (targets.empty()) break;
        const QString to = Pick(targets, step.B) + from.mid(from.lastIndexOf('/'));
        if (!QFileInfo::exists(to)) fs::rename(from.toStdString(), to.toStdString(), ec);
        break;
      }
      case skExpand: Pick(Visible(), step.A)->Expand(false); break;
      case skCollapse: {
        std::vector<TTreeNode*> open;
        for (TTreeNode* n : Visible())
          if (n->Expanded()) open.push_back(n);
        if (!open.empty()) {
          // Noted before the node closes, so that Check does not report it as closed by itself.
          // Both picks use the same number on the same list and so get the same node.
          Collapsed = PathOf(Pick(open, step.A));
          Pick(open, step.A)->Collapse(false);
        }
        break;
      }
      case skSelect: {
        TTreeNode* node = Pick(Visible(), step.A);
        // Odd numbers select as the user does, with a real click, even ones as the program does,
        // so both ways into the selection are covered.
        if (step.B % 2) {
          // The tree is only 200 pixels high; the node must be scrolled into view for the click to
          // land on it.
          Tree->scrollToItem(node);
          QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(node).center());
        } else {
          Tree->SetSelected(node);
        }
        break;
      }
      case skRenameLabel: {
        TTreeNode* node = Pick(Visible(), step.A);
        // The root node is the base folder, which must keep its path for the steps that follow.
        if (!node->Parent()) break;
        Renamed = PathOf(node);
        // Editors closed before go only when their deletion is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Tree->StartEditing(node);
        auto* editor = Tree->viewport()->findChild<QLineEdit*>();
        if (!editor) break;
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        test::FocusWindow::Deliver();
        break;
      }
      case skNewFolder: Tree->CreateNewFolder(false); break;
      case skRefresh: Tree->RefreshNodes(); break;
      case skChangeBase: {
        // Candidates are the disk's top folder and its direct children, hidden ones only when they
        // are shown. The top folder is always among them, so there is something to pick.
        std::vector<QString> bases;
        for (const QString& d : Dirs(Disk(), 1))
          if (ShowHidden || !d.mid(d.lastIndexOf('/') + 1).startsWith('.')) bases.push_back(d);
        Base = Pick(bases, step.A);
        Tree->BaseFolder().SetPathName(Base);
        break;
      }
      case skListOpen: {
        std::vector<TListItem*> folders;
        for (int i = 0; i < List->Count(); ++i)
          if (TRzShellListData* data = List->GetDataFromItem(List->Item(i)); data && data->IsFolder())
            folders.push_back(List->Item(i));
        if (!folders.empty()) List->OpenItem(Pick(folders, step.A));
        break;
      }
      case skListUp:
        // Goes up only from below the base, so the list never leaves the part of the disk the tree
        // covers.
        if (List->Folder().PathName().startsWith(Base + '/')) List->GoUp(1);
        break;
      // May pick a hidden folder even when hidden ones are not shown; Check allows the tree to
      // show such a folder.
      case skSelectPath: Tree->SelectedFolder().SetPathName(Pick(Dirs(Base), step.A)); break;
      case kStepKinds: break;
    }
  }

  // The first thing the tree shows that the disk does not hold, or empty.
  std::string Check(const std::set<QString>& openBefore, const TStep& step) {
    std::ostringstream out;
    for (TTreeNode* node : Tree->Items().Flat()) {
      TRzShellTreeData* data = Tree->GetDataFromNode(node);
      if (!data) continue;
      const QString path = data->PathName();
      if (!QFileInfo(path).isDir()) return "a node for a folder that is gone: " + path.toStdString();
      if (node->HasChildren() && node->Count() == 0) continue;  // not filled yet
      // What the tree shows, what the disk holds, and what the tree has to show. The rule is that
      // listed lies within shown and shown within all: a hidden folder may appear without the
      // option, as when the list opened it, but it need not.
      std::set<QString> shown, all, listed;
      for (int i = 0; i < node->Count(); ++i) {
        const QString child = PathOf(node->Item(i));
        if (!shown.insert(child).second) return "shown twice: " + child.toStdString();
        // Neighbours are compared by the folder's own ordering, so the test has no sorting rule of
        // its own. Equal neighbours pass; only a positive result is out of order.
        if (i > 0) {
          TRzShellTreeData *a = Tree->GetDataFromNode(node->Item(i - 1)), *b = Tree->GetDataFromNode(node->Item(i));
          if (shellns::CompareOrder(data->ThisIShf()->CompareIDs(0, a->RelativeIdList(), b->RelativeIdList())) > 0)
            return "out of order under " + path.toStdString() + ": " + child.toStdString();
        }
      }
      for (const QString& d : Dirs(path, 1)) {
        if (d == path) continue;
        all.insert(d);
        if (ShowHidden || !d.mid(d.lastIndexOf('/') + 1).startsWith('.')) listed.insert(d);
      }
      for (const QString& d : listed)
        if (!shown.count(d)) return "not shown: " + d.toStdString();
      for (const QString& d : shown)
        if (!all.count(d)) return "shown but not on disk: " + d.toStdString();
    }
    // A new base rebuilds the tree, so nodes open before need not be open after it. For other
    // steps, a node open before must still be open unless the step closed it or it has no children
    // left. Nodes are matched by path, so a renamed folder is not compared.
    if (step.Kind != skChangeBase)
      for (TTreeNode* node : Tree->Items().Flat()) {
        const QString path = PathOf(node);
        if (openBefore.count(path) && path != Collapsed && node->Count() > 0 && !node->Expanded())
          return "closed though nobody closed it: " + path.toStdString();
      }
    TTreeNode* selected = Tree->Selected();
    if (!selected) return "nothing selected";
    const auto& flat = Tree->Items().Flat();
    // Catches a selection that still points to a node the tree has already dropped.
    if (std::find(flat.begin(), flat.end(), selected) == flat.end()) return "the selection is no node of the tree";
    if (Tree->SelectedPathName() != Tree->SelectedFolder().PathName())
      return "SelectedFolder " + Tree->SelectedFolder().PathName().toStdString() + " against the selected node " +
             Tree->SelectedPathName().toStdString();
    // Tree and list are linked, so both must have arrived at the same folder once things have
    // settled.
    if (List->Folder().PathName() != Tree->SelectedFolder().PathName())
      return "the list shows " + List->Folder().PathName().toStdString() + ", the tree " +
             Tree->SelectedFolder().PathName().toStdString();
    return {};
  }

  // Runs the steps from a fresh disk; the failure and the number of the step it came after, or empty.
  std::string Replay(bool showHidden, const std::vector<TStep>& steps, size_t* failedAt = nullptr) {
    Start(showHidden);
    // The controls are checked before any step, with kStepKinds standing for no step. A failure
    // here leaves failedAt untouched.
    if (std::string failure = Check({}, {kStepKinds, 0, 0}); !failure.empty()) return "at the start: " + failure;
    for (size_t i = 0; i < steps.size(); ++i) {
      // Kept as paths, not node pointers, since a step may delete nodes or build them anew.
      std::set<QString> open;
      for (TTreeNode* n : Tree->Items().Flat())
        if (n->Expanded()) open.insert(PathOf(n));
      // Applies to one step only; a folder closed earlier gets no excuse in a later check.
      Collapsed.clear();
      Renamed.clear();
      Run(steps[i]);
      Settle();
      if (std::string failure = Check(open, steps[i]); !failure.empty()) {
        if (failedAt) *failedAt = i;
        return failure;
      }
    }
    return {};
  }

  // Drops what the failure does not need, chunk by chunk, while some failure remains.
  std::vector<TStep> Shrink(bool showHidden, std::vector<TStep> steps) {
    // The chunk is halved after each pass: 30 steps are tried in chunks of 15, 7, 3 and 1. Passes
    // with single steps repeat until one drops nothing, as each removal may make another step
    // needless.
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2);; chunk = std::max<size_t>(1, chunk / 2)) {
      bool dropped = false;
      for (size_t at = 0; at < steps.size();) {
        std::vector<TStep> shorter = steps;
        shorter.erase(shorter.begin() + long(at), shorter.begin() + long(std::min(steps.size(), at + chunk)));
        // Any failure counts, not just the original one, so the shrunk sequence may fail with
        // another message. After a drop, at stays put, because the next steps have moved up to it.
        if (!Replay(showHidden, shorter).empty()) {
          steps = std::move(shorter);
          dropped = true;
        } else {
          at += chunk;
        }
      }
      if (chunk == 1 && !dropped) return steps;
    }
  }

  // The steps as source text for kReproducers, with "..." where the name goes.
  static std::string Row(bool showHidden, const std::vector<TStep>& steps) {
    std::ostringstream out;
    out << "{\"...\", " << (showHidden ? "true" : "false") << ", {";
    for (size_t i = 0; i < steps.size(); ++i)
      out << (i ? ", " : "") << "{" << kStepNames[steps[i].Kind] << ", " << steps[i].A << ", " << steps[i].B << "}";
    out << "}},";
    return out.str();
  }

  TFakeShell Shell;
  test::FocusWindow Window;
  // Tree and List are also children of Window. Declared after it, they are destroyed before it and
  // leave its child list; the other way round, Window would delete them first and the pointers
  // would do so again.
  std::unique_ptr<TRzShellTree> Tree;
  std::unique_ptr<TRzCustomShellList> List;
  bool ShowHidden = false;
  QString Base, Collapsed, Renamed;
};

TEST_F(ShellModel, KeptReproducers) {
  for (const TReproducer& r : kReproducers) EXPECT_EQ(Replay(r.ShowHidden, r.Steps), "") << r.Name;
}

TEST_F(ShellModel, RandomStepsAgainstTheDisk) {
  const int seeds = qEnvironmentVariableIsSet("TAVRINO_SHELL_MODEL_SEEDS") ? qEnvironmentVariableIntValue("TAVRINO_SHELL_MODEL_SEEDS") : 6;
  const int length = qEnvironmentVariableIsSet("TAVRINO_SHELL_MODEL_STEPS") ? qEnvironmentVariableIntValue("TAVRINO_SHELL_MODEL_STEPS") : 30;
  // Together with a seed count of 1 this repeats a single seed: a first seed of 4 then runs just
  // 4. A step count other than the one that failed may end the run too early.
  const uint32_t first = qEnvironmentVariableIsSet("TAVRINO_SHELL_MODEL_FIRST_SEED")
                             ? uint32_t(qEnvironmentVariableIntValue("TAVRINO_SHELL_MODEL_FIRST_SEED"))
                             : 1;
  for (uint32_t seed = first; seed < first + uint32_t(seeds); ++seed) {
    std::mt19937 random(seed);
    // Even seeds show hidden folders, so the default seeds 1 to 6 cover each setting three times.
    const bool showHidden = seed % 2 == 0;
    std::vector<TStep> steps;
    // The three draws inside the braces happen from left to right, and this generator gives the
    // same numbers everywhere, so a seed stands for one fixed sequence.
    for (int i = 0; i < length; ++i) steps.push_back({TStepKind(random() % kStepKinds), uint32_t(random()), uint32_t(random())});
    size_t at = 0;
    const std::string failure = Replay(showHidden, steps, &at);
    std::cout << "shell model seed " << seed << ": " << (failure.empty() ? "passed" : failure) << std::endl;
    if (failure.empty()) continue;
    // Steps after the failing one never ran, so they are cut before shrinking. A failure at index
    // 4 leaves five steps.
    steps.resize(at + 1);
    const std::vector<TStep> shrunk = Shrink(showHidden, steps);
    // The shrunk steps are replayed once more to print the message they fail with themselves,
    // since it can differ from the first one.
    ADD_FAILURE() << "seed " << seed << " after step " << at << ": " << failure << "\nshrunk (" << Replay(showHidden, shrunk)
                  << "):\n" << Row(showHidden, shrunk);
  }
}

}  // namespace
