/*
 * Tests the folder selection dialog on a fake shell: how a path is shortened for the status line,
 * the form with its tree and buttons, and the dialog component that creates the form, runs it and
 * takes over its result. Modal runs are driven from inside: OnFormShow receives the form and
 * queues an action with WhileModal, and that action selects a node and clicks a button to end the
 * loop. The other tests show the form directly and compare its buttons, status text and paths with
 * the selected node.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "../base/widgetimage.h"
#include "controls/base/controlerrors.h"
#include "controls/composite/statusbar.h"
#include "controls/shell/selectfolderform.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldialogs.h"
#include "controls/shell/shellutils.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/toolbutton.h"
#include "fakeshell.h"
#include "shelltestnodes.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Child;
using tavrino::test::TFakeShell;

namespace {

// Runs Action inside the modal loop that the next exec starts.
void WhileModal(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

// Covers the single step and the loop built on it. DropLeadingFolder edits its argument in place:
// "/Program Files/Common/" becomes "/.../Common/", and the next call drops Common and gives
// "/.../".
TEST(ShortenPath, DropsLeadingFoldersUntilItFits) {
  const struct {
    const char* in;
    const char* out;
  } kDrops[] = {{"/", ""},
                {"/Program Files/Common/", "/.../Common/"},
                {"/.../Common/", "/.../"},
                {".../", ""},
                {"/.ab/x/y/", "/.../x/y/"},
                {"a/b/", ".../b/"},
                {"/solo", "/"}};
  for (const auto& c : kDrops) {
    QString dir = QString::fromUtf8(c.in);
    DropLeadingFolder(dir);
    EXPECT_EQ(dir, QString::fromUtf8(c.out)) << c.in;
  }

  const QFontMetrics metrics(QApplication::font());
  const QString path = QStringLiteral("/Program Files/Common/Data");
  // The forms in the order they are tried. The root slash is given up only after all folders but
  // the last are gone, and the bare file name is the final form.
  const QStringList steps{path, "/.../Common/Data", "/.../Data", ".../Data", "Data"};
  // Each width fits one form: the result is the first form that fits.
  for (const QString& step : steps)
    EXPECT_EQ(ShortenPathToWidth(path, metrics, metrics.horizontalAdvance(step)), step);
  EXPECT_EQ(ShortenPathToWidth(path, metrics, 1), "Data");  // nothing fits: the name alone
  // A folder whose name merely begins with a dot must not be mistaken for the "..." mark, so .ab
  // is replaced like any other folder.
  EXPECT_EQ(ShortenPathToWidth("/.ab/x/y/Data", metrics, metrics.horizontalAdvance("/.../x/y/Data")), "/.../x/y/Data");
  EXPECT_EQ(ShortenPathToWidth("", metrics, 0), "");
}

class SelectFolder : public ::testing::Test {
 protected:
  SelectFolder() {
    // Timers stand still during these tests, so delayed updates of the tree cannot come between
    // two checks.
    TTimer::UseManualClock(true);
    for (const char* dir : {"/disk/alpha", "/disk/beta"}) TFakeShell::MakeDir(Shell.Root + dir);
  }
  ~SelectFolder() override { TTimer::UseManualClock(false); }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  TFakeShell Shell;
};

TEST_F(SelectFolder, FormLayoutAndOptions) {
  TRzSelectFolderForm form;
  form.SetOptions(kDefaultSelectFolderOptions);
  // Pins the numeric value of the default set: 0x02C2 is 0x200 + 0x80 + 0x40 + 0x2, so four
  // options are on.
  EXPECT_EQ(kDefaultSelectFolderOptions, 0x02C2u);
  EXPECT_EQ(form.ShellTree->Options(), Sto(stoContextMenus) | Sto(stoShowHidden));
  EXPECT_FALSE(form.ShellTree->ReadOnly());
  EXPECT_EQ(form.minimumSize(), QSize(366, 340));
  form.show();
  // The tree did not have this option before the form was shown. Filling starts with the show,
  // which leaves time to set the base folder first.
  EXPECT_TRUE(form.ShellTree->HasOption(stoAutoFill));
  EXPECT_FALSE(form.btnNewFolder->isVisible());
  EXPECT_EQ(form.windowTitle(), "Browse for Folder");
  EXPECT_EQ(form.btnDeleteFolder->Caption(), "Delete");
  // Two sizes show that the layout follows the form. At 383 wide the tree is 367 wide and Cancel
  // ends at 375, 8 from the edge. QRect's right and bottom are the last pixel inside, hence the +
  // 1 in the sums.
  for (QSize size : {QSize(383, 359), QSize(500, 420)}) {
    form.resize(size);
    EXPECT_EQ(form.ShellTree->y(), 8);
    EXPECT_EQ(form.ShellTree->geometry().bottom() + 1, form.ButtonPanel->y() - 4);
    EXPECT_EQ(form.ShellTree->width(), size.width() - 16);
    const QRect ok = form.btnOk->geometry(), cancel = form.btnCancel->geometry();
    EXPECT_EQ(cancel.right() + 1, size.width() - 8);
    EXPECT_EQ(ok.right() + 1 + 8, cancel.left());
    EXPECT_EQ(form.RzStatusBar1->geometry().bottom() + 1, size.height());
  }
  form.SetOptions(kDefaultSelectFolderOptions | Sfdo(sfdoCreateDeleteButtons) | Sfdo(sfdoReadOnly) | Sfdo(sfdoOleDrop));
  EXPECT_TRUE(form.btnNewFolder->isVisible());
  // The button row now takes the top of the form, and the tree starts 4 pixels below it instead of
  // at 8.
  EXPECT_EQ(form.ShellTree->y(), form.btnNewFolder->geometry().bottom() + 1 + 4);
  EXPECT_TRUE(form.ShellTree->ReadOnly());
  EXPECT_TRUE(form.ShellTree->HasOption(stoOleDrop));
  EXPECT_TRUE(form.ShellTree->HasOption(stoAutoFill));  // options the dialog does not set stay
  EXPECT_EQ(form.btnNewFolder->ImageIndex(), 0);
  // This set leaves out the defaults, so what they switched on has to go again: the new-folder
  // button loses its picture and the buttons are no longer flat, while the delete button keeps
  // picture 2.
  form.SetOptions(Sfdo(sfdoCreateDeleteButtons) | Sfdo(sfdoDeleteFolderIcon));
  EXPECT_EQ(form.btnNewFolder->ImageIndex(), -1);
  EXPECT_EQ(form.btnDeleteFolder->ImageIndex(), 2);
  EXPECT_FALSE(form.btnNewFolder->Flat());
}

// With button glyphs, OK and Cancel take the stock pictures with their disabled halves: a disabled OK
// shows no green check.
TEST_F(SelectFolder, ButtonGlyphsHaveADisabledLook) {
  TRzSelectFolderForm form;
  form.InitShowButtonGlyphs(true);
  for (TRzBitBtn* button : {form.btnOk, form.btnCancel}) {
    // The picture holds two halves of 16 x 16 side by side, the normal look and the disabled one.
    EXPECT_EQ(button->Glyph().size(), QSize(32, 16));
    EXPECT_EQ(button->NumGlyphs(), 2);
  }
  form.show();
  const auto greens = [&form] {
    const QImage picture = test::Render(*form.btnOk);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        // A pixel counts as green when its green part leads both others by more than 60: (40, 160,
        // 60) counts, any grey does not. This makes the check independent of the exact shade.
        const QColor c = picture.pixelColor(x, y);
        if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) ++count;
      }
    return count;
  };
  EXPECT_GT(greens(), 0);
  form.btnOk->setEnabled(false);
  EXPECT_EQ(greens(), 0);
  test::SavePicture(*form.btnOk, QStringLiteral("selectfolder-ok-disabled.png"));
}

TEST_F(SelectFolder, SelectionDrivesButtonsAndStatus) {
  TRzSelectFolderForm form;
  form.SetOptions(kDefaultSelectFolderOptions | Sfdo(sfdoCreateDeleteButtons));
  std::vector<PItemIDList> changes;
  form.OnSelChange = [&](QObject* sender, const PItemIDList& pidl) {
    EXPECT_EQ(sender, &form);
    changes.push_back(pidl);
  };
  // A text that no folder would give, so the empty status found later proves that the selection
  // cleared it.
  form.SetStatus("before");
  form.show();  // the Desktop as base
  TTreeNode* desktop = form.ShellTree->Items().GetFirstNode();
  ASSERT_TRUE(desktop);
  form.ShellTree->SetSelected(desktop);
  EXPECT_TRUE(form.btnNewFolder->isEnabled());  // the Desktop has a folder of its own
  EXPECT_FALSE(form.btnDeleteFolder->isEnabled());
  // Computer is a virtual folder without a path, so nothing can be created in it or deleted, and
  // there is no path to show.
  TTreeNode* computer = Child(desktop, "Computer");
  ASSERT_TRUE(computer);
  form.ShellTree->SetSelected(computer);
  EXPECT_FALSE(form.btnNewFolder->isEnabled());
  EXPECT_FALSE(form.btnDeleteFolder->isEnabled());
  EXPECT_EQ(form.Status(), "");
  // The children are looked up only after the node has been expanded.
  computer->Expand(false);
  TTreeNode* disk = Child(computer, QStringLiteral("Disk (%1)").arg(Path("/disk")));
  ASSERT_TRUE(disk);
  form.ShellTree->SetSelected(disk);
  EXPECT_TRUE(form.btnNewFolder->isEnabled());
  EXPECT_TRUE(form.btnDeleteFolder->isEnabled());
  // The expected text goes through the same shortening as the form's, for the width of the bar
  // less 20 pixels, so the check holds with long temporary paths too.
  EXPECT_EQ(form.Status(), ShortenPathToWidth(Path("/disk"), QFontMetrics(form.font()), form.RzStatusBar1->width() - 20));
  ASSERT_FALSE(changes.empty());
  // Several selections have been reported by now; the last one has to be the disk folder.
  EXPECT_EQ(PidlToPath(changes.back()), Path("/disk"));
  test::SavePicture(form, "selectfolderform.png");
}

// Create Folder, then a rename of the new folder once selected (or of the folder holding it): the path line
// under the tree, and the folder the form hands back, follow the new name.
TEST_F(SelectFolder, ThePathLineFollowsARenameOfTheSelectedFolder) {
  TRzSelectFolderForm form;
  form.SetOptions(kDefaultSelectFolderOptions | Sfdo(sfdoCreateDeleteButtons));
  form.ShellTree->BaseFolder().SetPathName(Path("/disk"));
  form.show();
  QApplication::setActiveWindow(&form);
  const auto statusOf = [&](const char* path) {
    return ShortenPathToWidth(Path(path), QFontMetrics(form.font()), form.RzStatusBar1->width() - 20);
  };
  TTreeNode* top = form.ShellTree->Items().GetFirstNode();
  form.ShellTree->SetSelected(Child(top, "alpha"));
  // The click creates the folder and opens an editor on its name. Escape closes the editor and
  // keeps the default name, so the rename can be tested separately below.
  form.btnNewFolder->Click();
  ASSERT_TRUE(form.ShellTree->IsEditing());
  QTest::keyClick(form.ShellTree->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
  TTreeNode* made = Child(Child(top, "alpha"), "New Folder");
  ASSERT_TRUE(made);
  form.ShellTree->SetSelected(made);
  EXPECT_EQ(form.Status(), statusOf("/disk/alpha/New Folder"));
  // Renames a node the way a user does, through the editor in the tree. The editor is found by its
  // type, so one left over from an earlier edit must be gone before the next starts.
  const auto rename = [&](TTreeNode* node, const char* name) {
    // Editors closed before go only when their deletion is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.ShellTree->StartEditing(node);
    auto* editor = form.ShellTree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(form.ShellTree->IsEditing());
  };
  rename(made, "export");
  EXPECT_EQ(form.Status(), statusOf("/disk/alpha/export"));
  // The selected node is not touched here, only its parent: the path goes from /disk/alpha/export
  // to /disk/gamma/export, so the status must be worked out again for a change higher up.
  rename(Child(top, "alpha"), "gamma");
  EXPECT_EQ(form.Status(), statusOf("/disk/gamma/export"));
  EXPECT_EQ(form.ShellTree->SelectedFolder().PathName(), Path("/disk/gamma/export"));
  // A rename elsewhere leaves the line alone.
  rename(Child(top, "beta"), "delta");
  EXPECT_EQ(form.Status(), statusOf("/disk/gamma/export"));
}

TEST_F(SelectFolder, ExecuteOkCancelAndVirtualFolders) {
  TRzSelectFolderDialog dialog;
  dialog.BaseFolder().SetPathName(Path("/disk"));
  dialog.SetSelectedPathName(Path("/disk/alpha"));
  // The question concerns the form's button, and without a running form there is none, so the call
  // raises an error.
  EXPECT_THROW(dialog.OkEnabled(), EControlError);

  // Cancel keeps the old selection.
  QString caption;
  dialog.OnFormShow = [&](QObject* form) {
    auto* f = static_cast<TRzSelectFolderForm*>(form);
    caption = f->windowTitle();
    EXPECT_EQ(f->SelectedPathname(), Path("/disk/alpha"));
    WhileModal([f] {
      // Another folder is selected before Cancel, so finding alpha afterwards shows that the
      // choice was discarded and not merely unchanged.
      f->ShellTree->SetSelected(Child(f->ShellTree->Items().GetFirstNode(), "beta"));
      f->btnCancel->Click();
    });
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(caption, "Browse for Folder");
  EXPECT_EQ(dialog.SelectedPathName(), Path("/disk/alpha"));
  EXPECT_FALSE(dialog.Executing());
  // The form exists only while Execute runs, so a pointer to it must not be kept beyond that.
  EXPECT_EQ(dialog.Form(), nullptr);

  // OK takes the tree's selection; a nested Execute is refused; OkEnabled works while the form exists.
  dialog.SetTitle("Export to");
  QString nested;
  bool okEnabled = false;
  // OkEnabled is asked from a handler that runs while the form exists, the case in which it must
  // not raise.
  dialog.OnInitialized = [&](QObject*) { okEnabled = dialog.OkEnabled(); };
  dialog.OnFormShow = [&](QObject* form) {
    auto* f = static_cast<TRzSelectFolderForm*>(form);
    caption = f->windowTitle();
    try {
      // The error is caught inside the handler, so the outer run goes on and can still end with
      // OK.
      dialog.Execute();
    } catch (const EControlError& e) {
      nested = e.Message();
    }
    WhileModal([f] {
      f->ShellTree->SetSelected(Child(f->ShellTree->Items().GetFirstNode(), "beta"));
      f->btnOk->Click();
    });
  };
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(nested, "TRzSelectFolderDialog already executing");
  EXPECT_EQ(caption, "Export to");
  EXPECT_EQ(dialog.SelectedPathName(), Path("/disk/beta"));
  // The size of the form is taken over after the run, and it cannot be below the form's minimum
  // width of 366.
  EXPECT_GE(dialog.FormWidth(), 366);

  // A folder without a path: a selection, but no path name.
  dialog.BaseFolder().Clear();
  // This handler refers to the earlier run's check and is not needed again; OnFormShow is replaced
  // below.
  dialog.OnInitialized = {};
  dialog.OnFormShow = [&](QObject* form) {
    auto* f = static_cast<TRzSelectFolderForm*>(form);
    WhileModal([f] {
      f->ShellTree->SetSelected(Child(f->ShellTree->Items().GetFirstNode(), "Computer"));
      test::SavePicture(*f, "selectfolderdialog.png");
      f->btnOk->Click();
    });
  };
  EXPECT_TRUE(dialog.Execute());
  // The choice is kept as an id list, which a virtual folder has. Callers must therefore be ready
  // for an empty path name after a successful Execute.
  EXPECT_TRUE(dialog.SelectedFolder().HasData());
  EXPECT_FALSE(dialog.SelectedFolder().IdList().IsNoneOrEmpty());
  EXPECT_EQ(dialog.SelectedPathName(), "");
}

// The dialog's own caption and the tree's root names are in the language of the form's other texts, the
// one Qt's translations speak: English without them, Chinese with the Chinese interface's.
TEST_F(SelectFolder, CaptionAndRootNamesSpeakTheFormsLanguage) {
  const struct {
    const char* Locale;
    QString Title, Ok, Desktop;
    QStringList Roots;
  } cases[] = {
      {"", "Browse for Folder", "OK", "Desktop", {"Computer", "Home"}},
      {"zh_CN", QStringLiteral("查找目录"), QStringLiteral("确定"), QStringLiteral("桌面"),
       {QStringLiteral("计算机"), QStringLiteral("主文件夹")}},
  };
  for (const auto& c : cases) {
    QTranslator translator;
    // With an empty locale no translator is installed, and the texts are the built-in English
    // ones. For the other row Qt's own translation file has to be found, or the test stops.
    if (*c.Locale) {
      ASSERT_TRUE(translator.load(QStringLiteral("qt_") + c.Locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
      QCoreApplication::installTranslator(&translator);
    }
    TRzSelectFolderDialog dialog;
    QString title, ok, desktop;
    QStringList roots;
    dialog.OnFormShow = [&](QObject* form) {
      auto* f = static_cast<TRzSelectFolderForm*>(form);
      title = f->windowTitle();
      ok = f->btnOk->Caption();
      TTreeNode* top = f->ShellTree->Items().GetFirstNode();
      desktop = top->Text();
      // The root names are children of the Desktop node, so it is expanded before they are
      // collected.
      top->Expand(false);
      for (int i = 0; i < top->Count(); ++i) roots << top->Item(i)->Text();
      WhileModal([f, &c] {
        test::SavePicture(*f, QStringLiteral("selectfolder_language_%1.png").arg(*c.Locale ? c.Locale : "en"));
        f->btnCancel->Click();
      });
    };
    EXPECT_FALSE(dialog.Execute());
    // Removed before the comparisons, so the next case starts without it. For the English row it
    // was never installed, and the call has no effect.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(title, c.Title) << c.Locale;
    EXPECT_EQ(ok, c.Ok) << c.Locale;
    EXPECT_EQ(desktop, c.Desktop) << c.Locale;
    // Only the presence of the names is checked, since the fake shell may show other entries next
    // to them.
    for (const QString& root : c.Roots) EXPECT_TRUE(roots.contains(root)) << c.Locale << ": " << roots.join(", ").toStdString();
  }
}

// A dialog placed where its owner designed it opens there run after run: the stored left and top are the
// window's, frame included, as the next run places it, so it does not creep by its frame each time.
TEST_F(SelectFolder, ADesignedPlaceIsKeptFromRunToRun) {
  TRzSelectFolderDialog dialog;
  dialog.BaseFolder().SetPathName(Path("/disk"));
  dialog.SetFormPosition(poDesigned);
  dialog.SetFormLeft(100);
  dialog.SetFormTop(80);
  dialog.SetFormWidth(400);
  dialog.SetFormHeight(380);
  QRect shown;
  dialog.OnFormShow = [&](QObject* form) {
    auto* f = static_cast<TRzSelectFolderForm*>(form);
    WhileModal([f, &shown] {
      // The position is that of the frame and the size that of the area inside it, the same mix
      // the dialog stores. Taking both from one rectangle would add the frame to one of them.
      shown = QRect(f->frameGeometry().topLeft(), f->size());
      f->btnCancel->Click();
    });
  };
  // A shift by the frame would add up from run to run, so three runs make it visible. The runs end
  // with Cancel, which means the place must be kept without an accepted choice.
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    dialog.Execute();
    EXPECT_EQ(shown, QRect(100, 80, 400, 380));
    EXPECT_EQ(QRect(dialog.FormLeft(), dialog.FormTop(), dialog.FormWidth(), dialog.FormHeight()),
              QRect(100, 80, 400, 380));
  }
}

TEST_F(SelectFolder, StateStreamRoundTripsAndRefusesBadData) {
  TRzSelectFolderDialog source;
  source.SetFormLeft(-20);
  source.SetFormTop(40);
  source.SetFormWidth(500);
  source.SetFormHeight(420);
  source.SetFormWindowState(wsMaximized);
  source.SetFormPosition(poDesigned);
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  source.WriteStateToStream(out);
  // Four 32-bit integers and two single bytes: 4 * 4 + 2 = 18.
  ASSERT_EQ(bytes.size(), 18);
  // The integers are little-endian: ecffffff is -20, 28000000 is 40, f4010000 is 500 and a4010000
  // is 420. The window state and the position follow with one byte each. Stored states depend on
  // this layout, so a change to it breaks reading them.
  EXPECT_EQ(bytes.toHex(), "ecffffff28000000f4010000a40100000200");

  TRzSelectFolderDialog copy;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  copy.ReadStateFromStream(in);
  EXPECT_EQ(copy.FormLeft(), -20);
  EXPECT_EQ(copy.FormTop(), 40);
  EXPECT_EQ(copy.FormWidth(), 500);
  EXPECT_EQ(copy.FormHeight(), 420);
  EXPECT_EQ(copy.FormWindowState(), wsMaximized);
  EXPECT_EQ(copy.FormPosition(), poDesigned);

  // The first entry is one byte short and the second is empty. The last has the full 18 bytes, but
  // ends in 9, which is refused as a value.
  const QByteArray bad[] = {bytes.left(17), bytes.left(0), bytes.left(16) + "\x07\x00", bytes.left(17) + "\x09"};
  for (QByteArray b : bad) {
    TRzSelectFolderDialog fresh;
    QBuffer buffer(&b);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(fresh.ReadStateFromStream(buffer), EControlError) << b.toHex().toStdString();
    // The defaults are still in place after the error, so a stream must be read and checked
    // completely before any field is assigned.
    EXPECT_EQ(fresh.FormWidth(), -1);
    EXPECT_EQ(fresh.FormPosition(), poScreenCenter);
  }

  source.WriteStateToRegistry(hkeyCurrentUser, "Software\\Tavrino\\SelectFolderTest", "State");
  TRzSelectFolderDialog fromRegistry;
  ASSERT_TRUE(fromRegistry.ReadStateFromRegistry(hkeyCurrentUser, "Software\\Tavrino\\SelectFolderTest", "State"));
  EXPECT_EQ(fromRegistry.FormHeight(), 420);
  // A missing value is no error: the call returns false and leaves the state read before as it
  // was.
  EXPECT_FALSE(fromRegistry.ReadStateFromRegistry(hkeyCurrentUser, "Software\\Tavrino\\SelectFolderTest", "Missing"));
  EXPECT_EQ(fromRegistry.FormHeight(), 420);
}


TEST_F(SelectFolder, ADeleteThatCannotRunTellsTheUser) {
  TRzSelectFolderForm form;
  form.SetOptions(kDefaultSelectFolderOptions | Sfdo(sfdoCreateDeleteButtons));
  form.ShellTree->BaseFolder().SetPathName(Path("/disk"));
  form.show();
  form.ShellTree->SetSelected(Child(form.ShellTree->Items().GetFirstNode(), "beta"));
  ASSERT_TRUE(form.btnDeleteFolder->isEnabled());
  // No trash can be made: where the home trash and the volume's would go lie plain files.
  QDir().mkpath(Path("/home/.local/share"));
  TFakeShell::MakeFile(Shell.Root + "/home/.local/share/Trash", "x");
  // The name of the volume's trash folder ends in the user's id, so it is built from getuid. A
  // plain file under that name keeps the folder from being created.
  TFakeShell::MakeFile(Shell.Root + "/disk/.Trash-" + QByteArray::number(::getuid()), "x");
  // Messages recorded earlier are dropped, so the count at the end covers this click alone.
  test::Messages().clear();
  form.btnDeleteFolder->Click();
  EXPECT_TRUE(QFileInfo(Path("/disk/beta")).isDir());
  EXPECT_TRUE(Child(form.ShellTree->Items().GetFirstNode(), "beta"));
  // One failed delete gives exactly one error message, while the folder stays on disk and its node
  // stays in the tree.
  EXPECT_EQ(test::Errors().size(), 1u);
}

}  // namespace
