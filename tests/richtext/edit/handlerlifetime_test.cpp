// A handler the editor tells of a click, a keystroke, a paste or a drop may free the editor (with its form):
// afterwards the editor touches nothing freed. A row that breaks this shows under the address sanitizer.
//
// Not rows: the questions and conversions the editor asks in the middle of an edit (OnDeleting, OnCheckStickingItems,
// OnItemTextEdit, OnStyleConversion, OnParaStyleConversion, a table's OnCellEditing, OnStyleTemplatesChange,
// OnImportPicture), where freeing it is the caller's error by Qt's convention and the sources say so beside each call.
// OnDblClick is guarded as well, but a double click as X11 delivers it (the second press only as a double-click event)
// does not reach it yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "richtext/base/rvstrings.h"
#include "richtext/viewer/rvdragdrop.h"
#include "realinput.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// A key press and release as X11 delivers them to the focus widget, the release only while it still exists.
void TypeKey(QWidget* w, int key, const QString& text) {
  const QPointer<QWidget> alive(w);
  QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &shortcut);
  if (!alive) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  if (!alive) return;
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// An editor holding "alpha beta gamma", on the heap so that its handlers can free it.
struct Freeable {
  QPointer<TEditor> Ed = new TEditor;
  Freeable() {
    Ed->Data().AddNL("alpha beta gamma", 0, 0);
    Ed->Format();
    Ed->Caret(0, 6);
  }
  ~Freeable() { delete Ed.data(); }
  void Free() { delete Ed.data(); }
  // The freeing handler of an editor change.
  std::function<void(QObject*)> FreeOnChange() {
    return [this](QObject*) { Free(); };
  }
};

QImage Dot() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  return image;
}

struct Row {
  const char* Name;
  std::function<void()> Run;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.Name; }

// Each row frees the editor from inside the handler named.
const Row kRows[] = {
    {"TypingOnChange",
     [] {
       Freeable f;
       f.Ed->setFocus();
       f.Ed->OnChange = f.FreeOnChange();
       TypeKey(f.Ed, Qt::Key_X, QStringLiteral("x"));
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"PasteOnPaste",
     [] {
       Freeable f;
       QApplication::clipboard()->setText(QStringLiteral("pasted"));
       f.Ed->OnPaste = [&f](TCustomDaruZadeEdit*, bool&) { f.Free(); };
       f.Ed->Paste();
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"PasteOnChange",
     [] {
       Freeable f;
       QApplication::clipboard()->setText(QStringLiteral("pasted"));
       f.Ed->OnChange = f.FreeOnChange();
       f.Ed->Paste();
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnOleDrop",
     [] {
       Freeable f;
       QMimeData text;
       text.setText(QStringLiteral("dropped"));
       f.Ed->OnOleDrop = [&f](TCustomDaruZadeEdit*, const QMimeData*, Qt::KeyboardModifiers, int, int,
                              TRVOleDropEffects, TRVOleDropEffect&, bool&) { f.Free(); };
       EXPECT_EQ(SendDragAndDrop(f.Ed->viewport(), text, f.Ed->PointOf(0, 6), Qt::NoModifier, Qt::CopyAction),
                 Qt::IgnoreAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnOleDropTakingTheDrop",
     [] {
       Freeable f;
       QMimeData text;
       text.setText(QStringLiteral("dropped"));
       f.Ed->OnOleDrop = [&f](TCustomDaruZadeEdit*, const QMimeData*, Qt::KeyboardModifiers, int, int,
                              TRVOleDropEffects, TRVOleDropEffect& effect, bool& doDefault) {
         effect = rvdeCopy;
         doDefault = false;
         f.Free();
       };
       EXPECT_EQ(SendDragAndDrop(f.Ed->viewport(), text, f.Ed->PointOf(0, 6), Qt::NoModifier, Qt::CopyAction),
                 Qt::CopyAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnChangeOfText",
     [] {
       Freeable f;
       QMimeData text;
       text.setText(QStringLiteral("dropped"));
       f.Ed->OnChange = f.FreeOnChange();
       // Not a move: a source told to delete what it dragged would lose it.
       EXPECT_EQ(SendDragAndDrop(f.Ed->viewport(), text, f.Ed->PointOf(0, 6), Qt::NoModifier,
                                 Qt::CopyAction | Qt::MoveAction),
                 Qt::IgnoreAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnReadHyperlink",
     [] {
       Freeable f;
       f.Ed->AcceptDragDropFormats |= rvddURL;
       QMimeData link;
       link.setData(ClipboardFormatMimeType(RVClipboardFormatURL()), QByteArray("http://example.com/a"));
       f.Ed->OnReadHyperlink = [&f](TCustomDaruZade*, const QString&, const QString&, TRVLoadFormat, int&, TRVTag&,
                                    TRVRawByteString&) { f.Free(); };
       SendDragAndDrop(f.Ed->viewport(), link, f.Ed->PointOf(0, 6), Qt::NoModifier, Qt::CopyAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnDropFiles",
     [] {
       Freeable f;
       QTemporaryDir dir;
       const QString png = dir.filePath("dot.png");
       ASSERT_TRUE(Dot().save(png));
       QMimeData files;
       files.setUrls({QUrl::fromLocalFile(png)});
       f.Ed->OnDropFiles = [&f](TCustomDaruZadeEdit*, const QStringList&, TRVDropFileAction&, bool&) { f.Free(); };
       EXPECT_EQ(SendDragAndDrop(f.Ed->viewport(), files, f.Ed->PointOf(0, 6), Qt::NoModifier, Qt::CopyAction),
                 Qt::IgnoreAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"DropOnChangeOfFirstFile",
     [] {
       Freeable f;
       QTemporaryDir dir;
       const QString first = dir.filePath("one.png"), second = dir.filePath("two.png");
       ASSERT_TRUE(Dot().save(first));
       ASSERT_TRUE(Dot().save(second));
       QMimeData files;
       files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
       f.Ed->OnChange = f.FreeOnChange();
       SendDragAndDrop(f.Ed->viewport(), files, f.Ed->PointOf(0, 6), Qt::NoModifier, Qt::CopyAction);
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"ClickOnMouseDown",
     [] {
       Freeable f;
       f.Ed->OnMouseDown = [&f](TCustomDaruZade*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { f.Free(); };
       tavrino::test::x11::Click(f.Ed->viewport(), f.Ed->PointOf(0, 3));
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"ClickOnClick",
     [] {
       Freeable f;
       f.Ed->OnClick = [&f](TCustomDaruZade*) { f.Free(); };
       tavrino::test::x11::Click(f.Ed->viewport(), f.Ed->PointOf(0, 3));
       EXPECT_TRUE(f.Ed.isNull());
     }},
    {"KeyOnCaretGetOut",
     [] {
       Freeable f;
       f.Ed->setFocus();
       f.Ed->Caret(0, 0);
       f.Ed->OnCaretGetOut = [&f](TCustomDaruZadeEdit*, TRVGetOutDirection) { f.Free(); };
       tavrino::test::x11::Key(f.Ed, Qt::Key_Left);
       EXPECT_TRUE(f.Ed.isNull());
     }},
};

class RichTextHandlerLifetime : public ::testing::TestWithParam<Row> {};

TEST_P(RichTextHandlerLifetime, FreedFromInsideTheHandler) { GetParam().Run(); }

INSTANTIATE_TEST_SUITE_P(Sites, RichTextHandlerLifetime, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tavrino::rv::test
