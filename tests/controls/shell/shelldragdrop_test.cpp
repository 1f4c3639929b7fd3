/*
 * Covers the drag-and-drop path from data to files on disk: two blocks, an ID list array and a
 * file list, are built and read back, wrapped in a data object, offered through a drop source and
 * finally dropped on a folder target. The fixture's fake shell gives each test a small disk tree,
 * so results are checked as return codes and as files that appear or vanish. The drag loop and the
 * drop menu are replaced by process-wide hooks, which the test that sets one clears again. Effects
 * are bit masks, with 7 standing for copy, move and link together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QUrl>

#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

// Reads a little-endian 32-bit value whatever the host's byte order or the alignment. The uint8_t
// casts stop bytes of 0x80 and above from being sign-extended, and the top byte is widened first
// because shifting it by 24 as an int could overflow. The block must hold at least at + 4 bytes.
uint32_t U32(const QByteArray& b, int at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

class ShellDragDrop : public ::testing::Test {
 protected:
  ShellDragDrop() {
    for (const char* dir : {"/disk/src", "/disk/dst", "/disk/src/sub"}) TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/src/a.txt", "a");
  }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  PItemIDList Pidl(const char* relative) const {
    PItemIDList pidl;
    // A non-fatal check, since a function returning a value cannot use ASSERT: the failing path is
    // named and the test carries on.
    EXPECT_TRUE(SUCCEEDED(PathToPidl(Path(relative), pidl))) << relative;
    return pidl;
  }
  // A data object carrying the given items of one folder.
  std::unique_ptr<TShellDataObject> Items(const char* parent, std::initializer_list<const char*> names) {
    const PItemIDList parentList = Pidl(parent);
    std::vector<PItemIDList> items;
    QStringList paths;
    for (const char* n : names) {
      const QString p = Path(parent) + "/" + QString::fromUtf8(n);
      PItemIDList abs;
      PathToPidl(p, abs);
      // Items are stored relative to their folder, so the parent's IDs are cut off the front.
      // Paths and items are appended together, which keeps both blocks in the same order.
      items.push_back(abs.Skip(parentList.ItemCount()));
      paths << p;
    }
    QByteArray idList, hDrop;
    BuildShellIdListArray(parentList, items, idList);
    BuildHDrop(paths, hDrop);
    return std::make_unique<TShellDataObject>(idList, hDrop);
  }
  TFakeShell Shell;
};

TEST_F(ShellDragDrop, IdListArrayLayoutAndReadBack) {
  TFakeShell::MakeFile(Shell.Root + "/disk/src/b.txt");
  const PItemIDList parent = Pidl("/disk/src");
  std::vector<PItemIDList> items;
  // The names are not in ascending order, so a builder that sorted the items would fail the
  // read-back below.
  for (const char* n : {"/disk/src/sub", "/disk/src/b.txt", "/disk/src/a.txt"}) items.push_back(Pidl(n).Last());
  QByteArray block;
  ASSERT_EQ(BuildShellIdListArray(parent, items, block), S_OK);
  EXPECT_EQ(U32(block, 0), 3u);
  // The header is the count, the parent's offset and one offset per item: 4 + 4 + 3 * 4 = 20
  // bytes, and the parent list starts right behind it.
  EXPECT_EQ(U32(block, 4), 20u);
  // The lists lie back to back without padding, so each offset is the previous one plus that
  // list's size, and the last sum is the size of the whole block.
  int expected = 20 + parent.Size();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(U32(block, 8 + 4 * i), uint32_t(expected)) << i;
    expected += items[i].Size();
  }
  EXPECT_EQ(block.size(), expected);

  PItemIDList readParent;
  std::vector<PItemIDList> readItems;
  ASSERT_TRUE(ReadShellIdListArray(block, readParent, readItems));
  EXPECT_EQ(readParent, parent);
  EXPECT_EQ(readItems, items);  // selection order kept

  // A missing parent is stored as the empty list.
  ASSERT_EQ(BuildShellIdListArray({}, {items[0]}, block), S_OK);
  ASSERT_TRUE(ReadShellIdListArray(block, readParent, readItems));
  EXPECT_TRUE(readParent.IsEmpty());
}

TEST_F(ShellDragDrop, FileListBlock) {
  // The test creates neither path: the block is made from the text alone, and spaces and non-Latin
  // characters must survive it.
  const QStringList names{"/a b/照片.png", "/x"};
  QByteArray block;
  ASSERT_EQ(BuildHDrop(names, block), S_OK);
  EXPECT_EQ(U32(block, 0), 20u);
  // Only a lower bound: 2 * 260 + 21 = 541 bytes, although the two names need far less.
  EXPECT_GE(block.size(), 2 * 260 + 21);
  EXPECT_EQ(ReadHDrop(block), names);
}

TEST_F(ShellDragDrop, FormatsAndEnumerator) {
  TRzFormatEtcList list;
  // The fields left out take their defaults, which the next line shows to match the content
  // aspect, index -1 and global memory.
  list.Add({CF_HDROP});
  EXPECT_EQ(list.FormatSupported({CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}), S_OK);
  EXPECT_EQ(list.FormatSupported({CF_HDROP, 4, -1, TYMED_HGLOBAL}), DV_E_FORMATETC);  // wrong aspect
  EXPECT_EQ(list.FormatSupported({CF_HDROP, DVASPECT_CONTENT, -1, 4}), DV_E_TYMED);   // wrong medium
  EXPECT_EQ(list.FormatSupported({CF_SHELLIDLIST, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}), DV_E_FORMATETC);

  std::unique_ptr<IEnumFormatEtc_NRC> e;
  {
    auto object = Items("/disk/src", {"a.txt", "sub"});
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_SET, e), E_NOTIMPL);
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, e), S_OK);
  }
  // The enumerator holds the format list: it outlives its data object.
  TFormatEtc got[5];
  // A start value that no correct answer gives, so a Next that left the count untouched would be
  // noticed.
  uint32_t fetched = 99;
  // Asking for more than is left hands over the rest and returns S_FALSE, so a caller must look at
  // the count and not only at the result.
  EXPECT_EQ(e->Next(5, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(got[0].cfFormat, CF_SHELLIDLIST);
  EXPECT_EQ(got[1].cfFormat, CF_HDROP);
  EXPECT_EQ(e->Next(5, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(1), S_OK);
  std::unique_ptr<IEnumFormatEtc_NRC> clone;
  // A clone starts at the position of its original: after Skip(1) its first format is the second
  // one, CF_HDROP.
  ASSERT_EQ(e->Clone(clone), S_OK);
  EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(got[0].cfFormat, CF_HDROP);
  // The clone's Next did not move the original, which still stands at 1 of 2. Skipping two
  // therefore runs off the end.
  EXPECT_EQ(e->Skip(2), S_FALSE);
}

TEST_F(ShellDragDrop, DataObjectAnswers) {
  auto object = Items("/disk/src", {"a.txt"});
  TStgMedium medium;
  EXPECT_EQ(object->GetData({CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium), S_OK);
  EXPECT_EQ(ReadHDrop(medium.data), QStringList{Path("/disk/src/a.txt")});
  EXPECT_EQ(object->GetData({CF_HDROP, 4, -1, TYMED_HGLOBAL}, medium), DV_E_FORMATETC);
  // A format the object does not hold gets the same code as a wrong aspect.
  EXPECT_EQ(object->GetData({7, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium), DV_E_FORMATETC);
  TFormatEtc out;
  EXPECT_EQ(object->GetDataHere({}, medium), E_NOTIMPL);
  EXPECT_EQ(object->GetCanonicalFormatEtc({}, out), E_NOTIMPL);
  EXPECT_EQ(object->SetData({}, medium, true), E_NOTIMPL);
  EXPECT_EQ(object->DAdvise(), OLE_E_ADVISENOTSUPPORTED);
}

// The drag goes on while its own button is the only mouse button down. Another mouse button or
// Escape cancels it, and with no button held it drops. Modifier keys do not count: left with
// Control still continues.
TEST_F(ShellDragDrop, DropSourceFollowsTheDragButton) {
  const struct {
    TMouseButton button;
    bool escape;
    uint32_t keys;
    HRESULT result;
  } kCases[] = {
      {TMouseButton::mbLeft, false, MK_LBUTTON, S_OK},
      {TMouseButton::mbLeft, false, MK_LBUTTON | MK_CONTROL, S_OK},
      {TMouseButton::mbLeft, false, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {TMouseButton::mbLeft, false, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {TMouseButton::mbLeft, true, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {TMouseButton::mbLeft, false, 0, DRAGDROP_S_DROP},
      {TMouseButton::mbRight, false, MK_RBUTTON, S_OK},
      {TMouseButton::mbRight, false, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
      {TMouseButton::mbMiddle, false, 0, DRAGDROP_S_DROP},
  };
  for (const auto& c : kCases) {
    TDropSource_shlvtv source(c.button);
    EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keys), c.result) << int(c.button) << " " << c.keys;
    EXPECT_EQ(source.GiveFeedback(1), DRAGDROP_S_USEDEFAULTCURSORS);
  }
}

// The drag loop asks the drop source at every press: a button pressed besides the dragging one cancels
// the drag instead of letting its release drop, for left and right drags alike.
TEST_F(ShellDragDrop, AnotherButtonPressedDuringADragCancelsIt) {
  QWidget view;
  const struct {
    TMouseButton drag;
    Qt::MouseButton held, pressed;
    Qt::DropAction result;
  } kCases[] = {
      {TMouseButton::mbLeft, Qt::LeftButton, Qt::RightButton, Qt::IgnoreAction},
      {TMouseButton::mbLeft, Qt::LeftButton, Qt::MiddleButton, Qt::IgnoreAction},
      {TMouseButton::mbRight, Qt::RightButton, Qt::LeftButton, Qt::IgnoreAction},
      {TMouseButton::mbLeft, Qt::LeftButton, Qt::NoButton, Qt::CopyAction},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.drag) * 10 + int(c.pressed));
    TDropSource_shlvtv source(c.drag);
    // The hook stands in for the real drag loop and runs inside RunDragLoop, so capturing this
    // round's locals by reference holds.
    SetDragLoopHook([&](QDrag*, Qt::DropActions, Qt::DropAction) {
      if (c.pressed != Qt::NoButton) {
        // The button state includes the new button, as Qt reports it for a press. sendEvent
        // delivers at once, so the press has been dealt with before the hook returns.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), c.pressed,
                          c.held | c.pressed, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
      }
      return Qt::CopyAction;  // what the release would have done
    });
    // The hook answers CopyAction in all rounds, so IgnoreAction can only come from the cancelled
    // source overruling it. The last case, without a second press, lets the copy through.
    EXPECT_EQ(RunDragLoop(new QDrag(&view), Qt::CopyAction, Qt::CopyAction, &source), c.result);
  }
  // The hook refers to locals of this test and must not stay behind for a later drag.
  SetDragLoopHook({});
}

TEST_F(ShellDragDrop, EffectsComeFromTheItemsAttributes) {
  EXPECT_EQ(GetDataObjectEffects(Items("/disk/src", {"a.txt", "sub"}).get()), 7u);
  EXPECT_EQ(GetDataObjectEffects(nullptr), 7u);
  // Data without an ID list array (files from another program) allows everything.
  QByteArray hDrop;
  BuildHDrop({Path("/disk/src/a.txt")}, hDrop);
  TShellDataObject filesOnly({}, hDrop);
  EXPECT_EQ(GetDataObjectEffects(&filesOnly), 7u);
  // Volumes can only be linked; items on a read-only volume copied and linked.
  {
    QByteArray block;
    // A volume's ID list begins with the computer: First(1) gives the parent and Skip(1) the
    // volume relative to it.
    PItemIDList computer = Pidl("/disk").First(1);
    BuildShellIdListArray(computer, {Pidl("/disk").Skip(1)}, block);
    TShellDataObject volume(block, {});
    EXPECT_EQ(GetDataObjectEffects(&volume), DROPEFFECT_LINK);
  }
  // Folders take drops, files and folders on a read-only volume do not.
  auto dropTarget = [this](const char* parent, const char* name) {
    std::unique_ptr<IShellFolder_NRC> folder;
    EXPECT_TRUE(SUCCEEDED(BindToShellFolder(Pidl(parent), folder)));
    const PItemIDList item = Pidl((QByteArray(parent) + "/" + name).constData()).Last();
    std::unique_ptr<IUnknown_NRC> target;
    // Only the return code matters here; the target itself is dropped when the lambda ends.
    return folder->GetUIObjectOf(nullptr, 1, &item, TInterfaceId::DropTarget, target);
  };
  EXPECT_EQ(dropTarget("/disk", "dst"), S_OK);
  EXPECT_EQ(dropTarget("/disk/src", "a.txt"), E_NOINTERFACE);
  Shell.Env->MountList[1].ReadOnly = true;
  shellns::SetShellEnvironment(Shell.Env);
  // The same file allowed 7 while the volume was writable. Now move is gone and 1 | 4 = 5 remains,
  // because a move would have to delete the source.
  EXPECT_EQ(GetDataObjectEffects(Items("/disk/src", {"a.txt"}).get()), DROPEFFECT_COPY | DROPEFFECT_LINK);
  EXPECT_EQ(dropTarget("/disk", "dst"), E_NOINTERFACE);
}

TEST_F(ShellDragDrop, MalformedBlocksCountAsAbsent) {
  QByteArray good;
  BuildShellIdListArray(Pidl("/disk/src"), {Pidl("/disk/src/a.txt").Last()}, good);
  Shell.Env->MountList[1].ReadOnly = true;  // a well-formed block would give copy and link only
  shellns::SetShellEnvironment(Shell.Env);
  {
    TShellDataObject object(good, {});
    // The baseline for what follows: the intact block gives 5, so a 7 below shows that the block
    // was rejected and treated as missing.
    ASSERT_EQ(GetDataObjectEffects(&object), DROPEFFECT_COPY | DROPEFFECT_LINK);
  }
  auto effectsOf = [](QByteArray block) {
    TShellDataObject object(block, {});
    return GetDataObjectEffects(&object);
  };
  QByteArray hugeCount = good;
  // Byte 3 is the top byte of the little-endian count, so one item becomes 0x7F000001, far more
  // than the block can hold.
  hugeCount[3] = char(0x7F);
  QByteArray offsetOut = good;
  // Byte 8 begins the first item's offset, after the count and the parent's offset.
  offsetOut[8] = char(0xF0);
  QByteArray brokenChain = good;
  // With one item the header ends at byte 12, so this damages the ID lists themselves while count
  // and offsets stay valid.
  brokenChain[20] = char(0xFF);
  for (const QByteArray& bad : {good.left(6), hugeCount, offsetOut, brokenChain, good.left(good.size() - 1)})
    EXPECT_EQ(effectsOf(bad), 7u);
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  QRandomGenerator random(38);
  for (int round = 0; round < 2000; ++round) {
    QByteArray block = good;
    // Overwrites one to four bytes. A byte may get its old value back, so some rounds leave the
    // block well-formed.
    for (int flips = 1 + random.bounded(4); flips > 0; --flips) block[random.bounded(block.size())] = char(random.bounded(256));
    // About one round in four also loses its tail; the new length runs from 0 to size - 1.
    if (random.bounded(4) == 0) block.truncate(random.bounded(block.size()));
    const uint32_t effects = effectsOf(block);
    // Random damage may still parse, so the exact effect cannot be foretold. What must hold is
    // that reading ends normally and no bit outside 7 appears.
    EXPECT_TRUE(effects == 7u || (effects & ~7u) == 0u);
  }
}

TEST_F(ShellDragDrop, MimeCarriesBlocksAndUrls) {
  TFakeShell::MakeFile(Shell.Root + "/disk/src/新 文件.txt", "z");
  auto object = Items("/disk/src", {"新 文件.txt", "sub"});
  const auto mime = DataObjectToMime(object.get());
  ASSERT_EQ(mime->urls().size(), 2);
  EXPECT_EQ(mime->urls()[0].toLocalFile(), Path("/disk/src/新 文件.txt"));
  EXPECT_TRUE(mime->text().isEmpty() || mime->hasUrls());
  EXPECT_TRUE(mime->data(QString::fromLatin1(kShellIdListMime)).size() > 20);
  const auto back = MimeToDataObject(mime.get());
  // The names return in selection order, with the space and the non-Latin characters intact.
  EXPECT_EQ(back->FileNames(), (QStringList{Path("/disk/src/新 文件.txt"), Path("/disk/src/sub")}));
  EXPECT_EQ(GetDataObjectEffects(back.get()), 7u);
}

TEST_F(ShellDragDrop, FolderTargetChoosesAndRunsTheEffect) {
  const QString dst = Path("/disk/dst");
  const QStringList names{Path("/disk/src/a.txt")};
  // Control with Shift links, Control alone copies, Shift alone moves, and no modifier moves
  // within one volume. If the source does not allow the move, copy takes its place, and an empty
  // mask gives none.
  const struct {
    uint32_t keys, allowed, effect;
  } kCases[] = {
      {MK_LBUTTON, 7, DROPEFFECT_MOVE},  // same volume
      {MK_LBUTTON | MK_CONTROL, 7, DROPEFFECT_COPY},
      {MK_LBUTTON | MK_SHIFT, 7, DROPEFFECT_MOVE},
      {MK_LBUTTON | MK_CONTROL | MK_SHIFT, 7, DROPEFFECT_LINK},
      {MK_LBUTTON, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY},
      {MK_LBUTTON, 0, DROPEFFECT_NONE},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(TFolderDropTarget::ChooseEffect(dst, names, c.keys, c.allowed), c.effect) << c.keys << " " << c.allowed;
  EXPECT_EQ(TFolderDropTarget::ChooseEffect(dst, {}, MK_LBUTTON, 7), DROPEFFECT_NONE);

  auto object = Items("/disk/src", {"a.txt", "sub"});
  TFolderDropTarget target(dst);
  // In and out: the allowed effects go in and the effect carried out comes back. It has to be set
  // again before each drop, or the next one would be limited to the last result.
  uint32_t effect = 7;
  ASSERT_EQ(target.Drop(object.get(), MK_CONTROL, {}, effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_TRUE(QFile::exists(dst + "/a.txt"));
  EXPECT_TRUE(QFileInfo(dst + "/sub").isDir());
  effect = 7;
  ASSERT_EQ(target.Drop(object.get(), MK_CONTROL, {}, effect), S_OK);  // names taken: numbered copies
  EXPECT_TRUE(QFile::exists(dst + "/a (2).txt"));
  EXPECT_TRUE(QFileInfo(dst + "/sub (2)").isDir());

  // A right-button drop asks; the answer decides.
  uint32_t asked = 0;
  // Replaces the popup menu and records the mask it was offered, which must be the one the source
  // allowed.
  SetDropMenuHook([&](uint32_t allowed, QPoint) {
    asked = allowed;
    return DROPEFFECT_LINK;
  });
  effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  ASSERT_EQ(target.Drop(Items("/disk/src", {"a.txt"}).get(), MK_RBUTTON, {}, effect), S_OK);
  SetDropMenuHook({});
  EXPECT_EQ(asked, DROPEFFECT_COPY | DROPEFFECT_LINK);
  // Both a.txt and a (2).txt are taken by now, so the link gets the next number.
  EXPECT_TRUE(QFileInfo(dst + "/a (3).txt").isSymLink());

  // A folder never goes into itself.
  EXPECT_FALSE(TransferFiles({Path("/disk/src")}, Path("/disk/src/sub"), DROPEFFECT_MOVE));
  EXPECT_TRUE(QFileInfo(Path("/disk/src/sub")).isDir());
  // Moving within one folder changes nothing.
  EXPECT_TRUE(TransferFiles({Path("/disk/src/a.txt")}, Path("/disk/src"), DROPEFFECT_MOVE));
  EXPECT_TRUE(QFile::exists(Path("/disk/src/a.txt")));
  // Into another folder the move does remove the source, even though dst already has an a.txt.
  EXPECT_TRUE(TransferFiles({Path("/disk/src/a.txt")}, dst, DROPEFFECT_MOVE));
  EXPECT_FALSE(QFile::exists(Path("/disk/src/a.txt")));
}

}  // namespace
