// One small document in every place a document of the rich-text controls can stand: the control's own text, a
// closed table cell, that cell opened for editing, and a note's text. One table of operations runs, in a viewer
// and in an editor, in each place the operation applies to, and must give there what it gives in the control's
// own text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "richtext/viewer/rvthread.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"

namespace tavrino::rv::test {
namespace {

// Places and control kinds, as bits of one set.
using TPlace = unsigned;
using TKind = unsigned;
constexpr TPlace kMain = 1, kClosedCell = 2, kOpenCell = 4, kNote = 8;
constexpr TKind kViewer = 16, kEditor = 32;

// The items of the fixture, by number.
enum : int {
  kAlpha,      // "Alpha "
  kLink,       // "link", a hyperlink with a hover colour
  kMisspelt,   // " qqzz beta", the one word live spelling marks
  kPicture,    // 20 x 20
  kAnimation,  // three frames of 20 x 20
  kControl,    // a widget of 30 x 16
  kMarker,     // the list marker of the second paragraph
  kListText,   // "item"
  kLabel,      // "Label", starting the third paragraph
  kSequence,   // "Fig" 1
  kEnd,        // " end", holding the checkpoint
  kItemCount,
  kTable = kItemCount  // a 2 x 2 table in the last paragraph, its last cell a link
};

// The live-spelling thread's clock, moved by hand.
class TMatrixClock final : public TRVSpellingClock {
 public:
  TMatrixClock() { SetSpellingClock(this); }
  ~TMatrixClock() override { SetSpellingClock(nullptr); }
  int64_t Now() override { return FNow.load(); }
  bool RunsByItself() const override { return false; }

 private:
  std::atomic<int64_t> FNow{1000};
};

// The fixture: three paragraphs holding a text, a link, a misspelt word, a picture, an animated picture, a control,
// a list item, a label, a sequence number and a checkpoint; then a table (nested in the places that are cells).
void BuildFixture(TCustomRVData& d, bool animate, QWidget*& control) {
  d.AddNL(QStringLiteral("Alpha "), 0, 0);
  d.AddNL(QStringLiteral("link"), 1, -1);
  d.AddNL(QStringLiteral(" qqzz beta"), 0, -1);
  d.AddPictureEx("picture", Picture(20, 20), -1, rvvaBaseline);
  auto frames = std::make_unique<TBitmap>(20, 60);
  {
    QPainter p(&frames->Image);
    p.fillRect(0, 0, 20, 20, Qt::red);
    p.fillRect(0, 20, 20, 20, Qt::green);
    p.fillRect(0, 40, 20, 20, Qt::blue);
  }
  d.AddPictureEx("animation", std::move(frames), -1, rvvaBaseline);
  auto* animation = static_cast<TRVGraphicItemInfo*>(d.GetItem(kAnimation));
  animation->ImageWidth = 20;
  animation->ImageHeight = 20;
  animation->Interval = 5;
  if (animate) animation->UpdateAnimator(&d);
  control = new QWidget;
  control->setAttribute(Qt::WA_DontShowOnScreen);
  control->resize(30, 16);
  d.AddControlEx("control", control, -1, rvvaBaseline);
  d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  d.AddNL(QStringLiteral("item"), 0, -1);
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("Label"));
  label->ParaNo = 0;
  d.AddItem(QString(), std::move(label));
  auto sequence = std::make_unique<TRVSeqItemInfo>(&d, QStringLiteral("Fig"), rvseqDecimal, 0, 1, false);
  sequence->ParaNo = -1;
  d.AddItem(QString(), std::move(sequence));
  d.AddNamedCheckpointExTag(QStringLiteral("cp"), false, int32_t{0});
  d.AddNL(QStringLiteral(" end"), 0, -1);
  auto table = std::make_unique<TRVTableItemInfo>(2, 2, &d);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      TRVTableCellData* cell = table->GetCell(r, c);
      cell->Clear();
      cell->AddNL(r == 1 && c == 1 ? QStringLiteral("jump") : QStringLiteral("cell%1%2").arg(r).arg(c),
                  r == 1 && c == 1 ? 1 : 0, 0);
      table->SetCellBestWidth(60, r, c);
    }
  d.AddItem(QString(), std::move(table));
}

// The items of a document, a paragraph a line: texts with their style, other items by style number, and the
// checkpoints.
QString Items(TCustomRVData& d) {
  QString s;
  for (int i = 0; i < d.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = d.GetItem(i);
    if (i > 0) s += d.IsParaStart(i) ? QStringLiteral("\n") : QStringLiteral("|");
    s += item->StyleNo >= 0 ? QStringLiteral("%1/%2").arg(d.GetItemTextW(i)).arg(item->StyleNo)
                            : QStringLiteral("<%1>").arg(item->StyleNo);
    if (item->Checkpoint) s += QStringLiteral("@cp");
  }
  return s;
}

// A rectangle against the box it should cover: the distance of each edge, or "none".
QString Rel(const QRect& r, const QRect& box) {
  if (r.isNull()) return QStringLiteral("none");
  return QStringLiteral("%1,%2,%3,%4")
      .arg(r.left() - box.left())
      .arg(r.top() - box.top())
      .arg(r.right() - box.right())
      .arg(r.bottom() - box.bottom());
}

// A control with the fixture in one place.
class TContext {
 public:
  TContext(TKind kind, TPlace place) : Kind(kind), Place(place) {
    RVTableInitialize();
    if (kind == kEditor) {
      auto editor = std::make_unique<TEditor>();
      FEditor = editor.get();
      FRoot = std::move(editor);
    } else {
      auto viewer = std::make_unique<TViewer>();
      viewer->Options |= rvoAllowSelection | rvoAutoCopyText | rvoAutoCopyUnicodeText | rvoAutoCopyRVF |
                         rvoAutoCopyRTF;
      FRoot = std::move(viewer);
    }
    TRVStyle& style = *FRoot->Style();
    style.SelectionMode = rvsmChar;
    style.TextStyles().GetItem(1)->Jump = true;
    style.TextStyles().GetItem(1)->HoverColor = clRed;
    AddNumberedList(style);
    // Set before a cell opens: its editor takes the control's callbacks when it opens.
    FRoot->OnJump = [this](TCustomDaruZade*, int id) { Jumps.push_back(id); };
    FRoot->resize(400, 300);
    FRoot->activateWindow();
    QApplication::setActiveWindow(FRoot.get());
    FRoot->setFocus();
    TCustomRVData& root = *FRoot->RVData;
    // Showing the editor gave it its editable paragraph.
    root.Clear();
    if (place == kMain) {
      BuildFixture(root, true, Control);
    } else {
      root.AddNL(QStringLiteral("x"), 0, 0);
      if (place == kNote) {
        auto note = std::make_unique<TRVFootnoteItemInfo>(&root, 0, 1, false);
        Note = note.get();
        BuildFixture(*Note->Document(), false, Control);
        note->ParaNo = -1;
        root.AddItem(QString(), std::move(note));
      } else {
        auto table = std::make_unique<TRVTableItemInfo>(1, 1, &root);
        Table = table.get();
        Table->GetCell(0, 0)->Clear();
        BuildFixture(*Table->GetCell(0, 0), true, Control);
        root.AddItem(QString(), std::move(table));
      }
    }
    FRoot->Format();
    if (place == kOpenCell) {
      Table->EditCell(0, 0);
      Settle();
    }
  }
  ~TContext() {
    if (FRoot->WordEnumThread()) FRoot->ClearLiveSpellingResults();
    FRoot->OnSmartPopupClick = nullptr;
    FRoot->OnJump = nullptr;
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  TCustomDaruZade& Root() { return *FRoot; }
  TCustomDaruZadeEdit* RootEditor() { return FEditor; }
  // The cell's editor while the cell is open.
  TRVTableInplaceEdit* CellEditor() {
    int r = -1, c = -1;
    return Table ? dynamic_cast<TRVTableInplaceEdit*>(Table->GetEditedCell(r, c)) : nullptr;
  }
  // The document that holds the fixture's items now.
  TCustomRVData& Data() {
    if (Note) return *Note->Document();
    if (Table) return *Table->GetCell(0, 0)->GetRVData();
    return *FRoot->RVData;
  }
  TCustomRVFormattedData* Doc() { return dynamic_cast<TCustomRVFormattedData*>(&Data()); }
  // The control whose client area shows the items, and the editor that takes the keys.
  TCustomDaruZade& Shower() {
    if (TRVTableInplaceEdit* cell = CellEditor()) return *cell;
    return *FRoot;
  }
  TCustomDaruZadeEdit* KeyEditor() {
    if (TRVTableInplaceEdit* cell = CellEditor()) return cell;
    return FEditor;
  }
  // The first draw item of an item in the shower's client area.
  QRect Box(int itemNo) {
    TCustomDaruZade& s = Shower();
    if (&s != FRoot.get()) {
      // The cell's editor shows its document from its own corner.
      TCustomRVFormattedData& d = *s.RVData;
      int first = -1;
      d.Item2FirstDrawItem(itemNo, first);
      if (first < 0) return {};
      const TRVDrawLineInfo* di = (*d.DrawItems)[first];
      return QRect(di->Left, di->Top, di->Width, di->Height).translated(-d.GetHOffs(), -d.GetVOffs());
    }
    QRect r;
    if (!s.GetItemCoordsEx(Doc(), itemNo, 0, false, r)) return {};
    return r.translated(-s.RVData->GetHOffs(), -s.RVData->GetVOffs());
  }
  // A point of the shower's client area in the root control's.
  QPoint InRoot(QPoint p) { return Shower().viewport()->mapTo(FRoot->viewport(), p); }

  const TKind Kind;
  const TPlace Place;
  QWidget* Control = nullptr;
  TRVTableItemInfo* Table = nullptr;
  TCustomRVNoteItemInfo* Note = nullptr;
  TMatrixClock Clock;
  std::vector<int> Jumps;  // the links the control jumped to

 private:
  std::unique_ptr<TCustomDaruZade> FRoot;
  TCustomDaruZadeEdit* FEditor = nullptr;
};

// The items a stream of RVF or RTF gives an editor of its own.
QString Loaded(const QByteArray& bytes, bool rtf) {
  TEditor scratch;
  AddNumberedList(*scratch.StyleSheet);
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  const bool read = rtf ? scratch.LoadRTFFromStream(buffer) : scratch.LoadRVFFromStream(buffer);
  return read ? Items(*scratch.RVData) : QStringLiteral("unreadable");
}

// ---- the operations

// A move with no button down, straight to the widget.
void MoveWithoutButton(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(w, &move);
}

// The rectangles repainted, relative to box, when the mouse enters the link shown there and then leaves the control.
QString HoverAndLeaveAt(TContext& c, const QRect& box) {
  TCustomDaruZade& s = c.Shower();
  if (c.KeyEditor()) QTest::keyPress(c.KeyEditor(), Qt::Key_Control);
  s.LastInvalidRect = QRect();
  MoveWithoutButton(s.viewport(), box.center());
  QString out = QStringLiteral("enter ") + Rel(s.LastInvalidRect, box);
  s.LastInvalidRect = QRect();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&s, &leave);
  out += QStringLiteral(" leave ") + Rel(s.LastInvalidRect, box);
  if (c.KeyEditor()) QTest::keyRelease(c.KeyEditor(), Qt::Key_Control);
  return out;
}

QString HoverAndLeave(TContext& c) { return HoverAndLeaveAt(c, c.Box(kLink)); }

QString HitTesting(TContext& c) {
  QString out;
  for (int i = 0; i < kItemCount; ++i) {
    const QPoint p = c.InRoot(c.Box(i).center());
    TCustomRVFormattedData* where = nullptr;
    int itemNo = -1, offs = -1;
    const bool found = c.Root().GetItemAt(p.x(), p.y(), where, itemNo, offs, true);
    out += QStringLiteral(" %1:").arg(i);
    out += !found ? QStringLiteral("none")
                  : QStringLiteral("%1%2/%3").arg(where == c.Doc() ? "" : "elsewhere ").arg(itemNo).arg(offs);
  }
  return out;
}

QString CaretKeys(TContext& c) {
  auto& data = static_cast<TRVEditRVData&>(c.Data());
  data.SetSelectionBounds(kAlpha, 1, kAlpha, 1);
  QString out;
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Right, {}}, {Qt::Key_Right, {}},  {Qt::Key_End, {}},    {Qt::Key_Down, {}}, {Qt::Key_Home, {}},
      {Qt::Key_Down, {}},  {Qt::Key_Right, {}}, {Qt::Key_Up, {}},     {Qt::Key_Right, Qt::ControlModifier},
      {Qt::Key_Left, Qt::ControlModifier}};
  for (const auto& [key, mods] : keys) {
    QTest::keyClick(c.KeyEditor(), key, mods);
    out += QStringLiteral(" %1.%2").arg(data.GetCurItemNo()).arg(data.GetOffsetInCurItem());
  }
  return out;
}

// Copies the control's selection; rvf gets the clipboard's RVF after its byte count. Null: nothing on the clipboard.
const QMimeData* CopySelection(TContext& c, QByteArray& rvf) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  c.Root().Copy();
  TContext::Settle();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (clip) {
    rvf = clip->data(QString::fromLatin1(RVFMimeType));
    if (rvf.size() >= 4) rvf = rvf.mid(4);
  }
  return clip;
}

QString SelectionAndCopy(TContext& c) {
  const QRect first = c.Box(kAlpha), last = c.Box(kEnd);
  const QPoint from(first.left() + 1, first.center().y()), to(last.right() + 4, last.center().y());
  QWidget* w = c.Shower().viewport();
  QTest::mouseMove(w, from);
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  int selects = 0;
  c.Root().OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
  TContext::Settle();
  c.Root().OnSelect = nullptr;
  QByteArray rvf;
  const QMimeData* clip = CopySelection(c, rvf);
  if (!clip) return QStringLiteral("no clipboard");
  return QStringLiteral("selects at release %1\ntext [%2]\nrvf [%3]\nrtf [%4]")
      .arg(selects > 0)
      .arg(clip->text(), Loaded(rvf, false),
           Loaded(clip->data(ClipboardFormatMimeType(RVClipboardFormatRTF())), true));
}

QString WholeTextWritten(TContext& c) {
  TCustomRVData& d = c.Data();
  QByteArray rvf, rtf, text;
  QBuffer rvfStream(&rvf), rtfStream(&rtf), textStream(&text);
  rvfStream.open(QIODevice::WriteOnly);
  rtfStream.open(QIODevice::WriteOnly);
  textStream.open(QIODevice::WriteOnly);
  const bool rvfDone = SaveRVFToStream(d, rvfStream, false, clNone, nullptr, nullptr, true);
  const bool rtfDone = d.SaveRTFToStream(rtfStream, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, true, false);
  const bool textDone = d.SaveTextToStream(QString(), textStream, 80, false, false, true, false, 0, true);
  return QStringLiteral("%1%2%3\nrvf [%4]\nrtf [%5]\ntext [%6]")
      .arg(rvfDone)
      .arg(rtfDone)
      .arg(textDone)
      .arg(Loaded(rvf, false), Loaded(rtf, true),
           QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2));
}

// Undoes and then redoes steps from the control, recording the document after each.
template <class Step>
void UndoAndRedo(TCustomDaruZadeEdit& root, int undos, int redos, Step&& step) {
  for (int i = 0; i < undos; ++i) {
    root.Undo();
    step("undo");
  }
  for (int i = 0; i < redos; ++i) {
    root.Redo();
    step("redo");
  }
}

QString InsertionAndDeletion(TContext& c) {
  TCustomDaruZadeEdit& root = *c.RootEditor();
  TCustomRVData& d = c.Data();
  static_cast<TRVEditRVData&>(d).SetSelectionBounds(kMisspelt, 7, kMisspelt, 7);
  QString out;
  auto step = [&](const char* name) { out += QStringLiteral("\n%1: ").arg(name) + Items(c.Data()); };
  root.InsertText(QStringLiteral("new "));
  step("typed");
  QTest::keyClick(c.KeyEditor(), Qt::Key_Backspace);
  QTest::keyClick(c.KeyEditor(), Qt::Key_Backspace);
  step("two backspaces");
  static_cast<TRVEditRVData&>(c.Data()).SetSelectionBounds(kListText, 1, kListText, 5);
  QTest::keyClick(c.KeyEditor(), Qt::Key_Delete);
  step("list text deleted");
  UndoAndRedo(root, 3, 2, step);
  return out;
}

QString Search(TContext& c) {
  if (TCustomDaruZadeEdit* editor = c.KeyEditor()) {
    auto& start = static_cast<TRVEditRVData&>(c.Place == kOpenCell ? c.Data() : *c.RootEditor()->RVData);
    start.SetSelectionBounds(0, 1, 0, 1);
    (void)editor;
    const bool found = c.RootEditor()->SearchText(QStringLiteral("beta"), rvseoDown);
    TContext::Settle();
    int s = -1, so = -1, e = -1, eo = -1;
    c.Doc()->GetSelectionBounds(s, so, e, eo, true);
    return QStringLiteral("%1 [%2] %3.%4-%5.%6").arg(found).arg(c.Root().GetSelTextW()).arg(s).arg(so).arg(e).arg(eo);
  }
  const bool found = c.Root().SearchText(QStringLiteral("beta"), rvsroDown | rvsroFromStart);
  int s = -1, so = -1, e = -1, eo = -1;
  c.Doc()->GetSelectionBounds(s, so, e, eo, true);
  return QStringLiteral("%1 [%2] %3.%4-%5.%6").arg(found).arg(c.Root().GetSelTextW()).arg(s).arg(so).arg(e).arg(eo);
}

// The control selected through the API is the control's selection, told once, wherever it stands.
QString SelectControl(TContext& c) {
  int selects = 0;
  c.Root().OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  const bool selected = c.Root().SelectControl(c.Control);
  TContext::Settle();
  c.Root().OnSelect = nullptr;
  int s = -1, so = -1, e = -1, eo = -1;
  c.Doc()->GetSelectionBounds(s, so, e, eo, true);
  return QStringLiteral("%1 %2.%3-%4.%5 shown %6 selects %7")
      .arg(selected)
      .arg(s)
      .arg(so)
      .arg(e)
      .arg(eo)
      .arg(c.Root().SelectionExists())
      .arg(selects > 0);
}

// The word under a point of the control's client area selected through the API, as a double click selects it.
QString SelectWordAt(TContext& c) {
  const QRect box = c.Box(kMisspelt);
  QPoint at(box.right() - 3, box.center().y());  // in "beta"
  if (&c.Shower() != &c.Root()) at = c.Shower().viewport()->mapTo(c.Root().viewport(), at);
  int selects = 0;
  c.Root().OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  c.Root().SelectWordAt(at.x(), at.y());
  TContext::Settle();
  c.Root().OnSelect = nullptr;
  int s = -1, so = -1, e = -1, eo = -1;
  c.Doc()->GetSelectionBounds(s, so, e, eo, true);
  return QStringLiteral("[%1] %2.%3-%4.%5 shown %6 selects %7")
      .arg(c.Root().GetSelTextW())
      .arg(s)
      .arg(so)
      .arg(e)
      .arg(eo)
      .arg(c.Root().SelectionExists())
      .arg(selects > 0);
}

QString CurrentItem(TContext& c) {
  TCustomDaruZadeEdit& root = *c.RootEditor();
  auto& data = static_cast<TRVEditRVData&>(c.Data());
  QString out;
  data.SetSelectionBounds(kAlpha, 3, kAlpha, 3);
  out += QStringLiteral("text [%1] item %2").arg(root.GetCurrentItemText()).arg(data.GetItemNo(root.GetCurrentItem()));
  data.SetSelectionBounds(kPicture, 1, kPicture, 1);
  TRVAnsiString name;
  TGraphic* graphic = nullptr;
  TRVVAlign vAlign = rvvaBaseline;
  TRVTag tag;
  root.GetCurrentPictureInfo(name, graphic, vAlign, tag);
  out += QStringLiteral("; picture %1 %2x%3 item %4")
             .arg(QString::fromLatin1(name))
             .arg(graphic ? graphic->Width() : -1)
             .arg(graphic ? graphic->Height() : -1)
             .arg(data.GetItemNo(root.GetCurrentItem()));
  data.SetSelectionBounds(kControl, 1, kControl, 1);
  QWidget* control = nullptr;
  root.GetCurrentControlInfo(name, control, vAlign, tag);
  out += QStringLiteral("; control %1 %2").arg(QString::fromLatin1(name)).arg(control == c.Control);
  return out;
}

QString SmartPopup(TContext& c) {
  TCustomDaruZadeEdit& root = *c.RootEditor();
  static_cast<TRVEditRVData&>(c.Data()).SetSelectionBounds(kLink, 3, kLink, 3);
  TCustomDaruZade* sender = nullptr;
  root.OnSmartPopupClick = [&sender](TCustomDaruZade* s, QWidget*) { sender = s; };
  root.ShowSmartPopup();
  root.Format();
  TContext::Settle();
  TRVSmartPopupButton* button = static_cast<TDaruZadeRVData*>(root.RVData.get())->FSmartPopupButton;
  if (!button) return QStringLiteral("no button after the reformat");
  const QRect box = c.Box(kLink);
  const QPoint corner = c.InRoot(box.bottomRight() + QPoint(1, 1));
  QString out = QStringLiteral("item %1 at %2,%3")
                    .arg(button->Item == c.Data().GetItem(kLink))
                    .arg(button->x() - corner.x())
                    .arg(button->y() - corner.y());
  button->Click();
  TContext::Settle();
  out += QStringLiteral(" click to the root %1").arg(sender == &root);
  root.HideSmartPopup();
  return out;
}

// Animation runs on the root control, which repaints the frame where it shows, an open cell's editor included.
QString Animation(TContext& c) {
  TCustomDaruZade& root = c.Root();
  root.StartAnimation();
  root.LastInvalidRect = QRect();
  root.AnimationTimerEvent();
  auto* picture = static_cast<TRVGraphicItemInfo*>(c.Data().GetItem(kAnimation));
  const QRect box = c.Box(kAnimation);
  return QStringLiteral("frame %1 repaint %2")
      .arg(picture->Animator() ? picture->Animator()->FrameIndex : -1)
      .arg(Rel(root.LastInvalidRect, QRect(c.InRoot(box.topLeft()), box.size())));
}

QString LiveSpelling(TContext& c) {
  TCustomDaruZade& s = c.Shower();
  c.Root().OnSpellingCheck = [](TCustomDaruZade*, const QString& word, int, bool& misspelled) {
    misspelled = word == QStringLiteral("qqzz");
  };
  s.LastInvalidRect = QRect();
  c.Root().StartLiveSpelling();
  if (TRVWordEnumThread* thread = c.Root().WordEnumThread()) {
    EXPECT_TRUE(thread->WaitUntilIdle(20000));
  }
  TContext::Settle();
  int offs = 0, length = 0;
  const bool marked = c.Data().GetItem(kMisspelt)->GetMisspelling(3, offs, length);
  return QStringLiteral("mark %1 %2+%3 repaint %4")
      .arg(marked)
      .arg(offs)
      .arg(length)
      .arg(Rel(s.LastInvalidRect, c.Box(kMisspelt)));
}

// The fixture's table and where its points and cells show in the shower's client area.
TRVTableItemInfo* FixtureTable(TContext& c) { return static_cast<TRVTableItemInfo*>(c.Data().GetItem(kTable)); }
QPoint InTable(TContext& c, int x, int y) { return c.Box(kTable).topLeft() + QPoint(x, y); }
// A point 2 px into character ch of a cell's first line, inside the cell's one-pixel padding.
QPoint InTableCell(TContext& c, int r, int col, int ch) {
  const TRVTableCellData* cell = FixtureTable(c)->GetCell(r, col);
  const TRVDrawLineInfo* d = (*cell->DrawItems)[0];
  return InTable(c, cell->Left() + 1 + d->Left + ch * 8 + 2, cell->Top() + 1 + d->Top + 4);
}

// The cursors over the table's column rule, its left border (row selection), its top border (column selection)
// and a cell's text.
QString TableCursors(TContext& c) {
  TRVTableItemInfo* t = FixtureTable(c);
  const TRVTableCellData* first = t->GetCell(0, 0);
  const int rule = t->Fmt->ColStarts[1] - 2;
  const QPoint points[] = {InTable(c, rule, first->Top() + 5), InTable(c, 1, t->GetCell(1, 0)->Top() + 5),
                           InTable(c, t->GetCell(0, 1)->Left() + 5, 1), InTableCell(c, 0, 0, 1)};
  QString out;
  for (const QPoint& p : points) {
    MoveWithoutButton(c.Shower().viewport(), p);
    // A cell's editor shows the cursor of the control it lies in.
    QWidget* w = c.Shower().viewport();
    while (w && !w->testAttribute(Qt::WA_SetCursor)) w = w->parentWidget();
    auto* shows = w ? dynamic_cast<TCustomDaruZade*>(w->parentWidget()) : nullptr;
    out += QStringLiteral(" %1").arg(shows ? shows->ShownCursor() : crDefault);
  }
  return out;
}

// The link in the table's last cell lights and darkens where the shower shows it, as the fixture's own link does.
QString TableLinkHoverAndLeave(TContext& c) {
  const TRVTableCellData* cell = FixtureTable(c)->GetCell(1, 1);
  const TRVDrawLineInfo* d = (*cell->DrawItems)[0];
  return HoverAndLeaveAt(c, QRect(InTable(c, cell->Left() + 1 + d->Left, cell->Top() + 1 + d->Top),
                                  QSize(d->Width, d->Height)));
}

// A drag from the first cell to the last selects the four cells.
QString TableCellsByADrag(TContext& c) {
  const QPoint from = InTableCell(c, 0, 0, 1), to = InTableCell(c, 1, 1, 1);
  QWidget* w = c.Shower().viewport();
  QTest::mouseMove(w, from);
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  int selects = 0;
  c.Root().OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
  TContext::Settle();
  c.Root().OnSelect = nullptr;
  int top = -1, left = -1, cs = 0, rs = 0;
  const bool selected = FixtureTable(c)->GetNormalizedSelectionBounds(false, top, left, cs, rs);
  return QStringLiteral("%1 %2,%3 %4x%5 [%6] selects at release %7")
      .arg(selected)
      .arg(top)
      .arg(left)
      .arg(cs)
      .arg(rs)
      .arg(c.Root().GetSelTextW())
      .arg(selects > 0);
}

// A click on the link of the last cell jumps to it (in the editor with Ctrl held).
QString TableLinkClick(TContext& c) {
  const Qt::KeyboardModifiers mods = c.Kind == kEditor ? Qt::ControlModifier : Qt::NoModifier;
  if (c.KeyEditor()) QTest::keyPress(c.KeyEditor(), Qt::Key_Control);
  const QPoint at = InTableCell(c, 1, 1, 1);
  QWidget* w = c.Shower().viewport();
  QTest::mouseMove(w, at);
  QTest::mouseClick(w, Qt::LeftButton, mods, at);
  TContext::Settle();
  if (c.KeyEditor()) QTest::keyRelease(c.KeyEditor(), Qt::Key_Control);
  QString out = QStringLiteral("%1 jumps").arg(c.Jumps.size());
  for (const int id : c.Jumps) {
    TCustomRVFormattedData* where = nullptr;
    int itemNo = -1;
    c.Root().GetJumpPointLocation(id, where, itemNo);
    out += QStringLiteral(" %1/%2").arg(where == FixtureTable(c)->GetCell(1, 1)->GetRVData()).arg(itemNo);
  }
  return out;
}

// A table's cells, row by row ("|" between cells, "/" between rows, "-" for a covered slot).
QString TableCells(TRVTableItemInfo* t) {
  if (!t) return QStringLiteral("no table");
  QString s;
  for (int r = 0; r < t->RowCount(); ++r) {
    if (r) s += QStringLiteral("/");
    for (int col = 0; col < t->ColCount(); ++col) {
      if (col) s += QStringLiteral("|");
      const TRVTableCellData* cell = t->GetCell(r, col);
      if (!cell) {
        s += QStringLiteral("-");
        continue;
      }
      TCustomRVData* d = const_cast<TRVTableCellData*>(cell)->GetRVData();
      for (int i = 0; i < d->ItemCount(); ++i) s += d->GetItemTextW(i);
    }
  }
  return s;
}
QString TableCells(TContext& c) { return TableCells(FixtureTable(c)); }

// Rows and columns inserted and deleted through the table's commands, then undone and redone from the control.
QString TableRowsAndColumns(TContext& c) {
  TCustomDaruZadeEdit& root = *c.RootEditor();
  QString out;
  auto step = [&](const char* name) {
    TContext::Settle();
    out += QStringLiteral("\n%1: ").arg(name) + TableCells(c);
  };
  FixtureTable(c)->InsertRows(1, 1, 0, false);
  step("row inserted");
  FixtureTable(c)->InsertCols(2, 1, -1, false);
  step("column appended");
  FixtureTable(c)->DeleteRows(0, 1, true);
  step("first row deleted");
  FixtureTable(c)->DeleteCols(0, 1, true);
  step("first column deleted");
  UndoAndRedo(root, 4, 4, step);
  return out;
}

// A cell of the table opened, typed into and closed; the typing undone and redone from the control.
QString TableCellTypedAndClosed(TContext& c) {
  TCustomDaruZadeEdit& root = *c.RootEditor();
  QString out;
  auto step = [&](const char* name) {
    TContext::Settle();
    out += QStringLiteral("\n%1: ").arg(name) + TableCells(c);
  };
  FixtureTable(c)->EditCell(0, 1);
  step("opened");
  int r = -1, col = -1;
  auto* editor = dynamic_cast<TCustomDaruZadeEdit*>(FixtureTable(c)->GetEditedCell(r, col));
  if (!editor) return out + QStringLiteral(" no editor");
  editor->InsertText(QStringLiteral("new"));
  step("typed");
  FixtureTable(c)->CloseInplace(true);
  step("closed");
  UndoAndRedo(root, 1, 1, step);
  return out;
}

// Two cells of the table's first row selected and copied: the clipboard's RVF holds a table of those cells.
QString TableCellsCopied(TContext& c) {
  FixtureTable(c)->Select(0, 0, 0, 1);
  TContext::Settle();
  QByteArray rvf;
  const QMimeData* clip = CopySelection(c, rvf);
  if (!clip) return QStringLiteral("no clipboard");
  TEditor scratch;
  QBuffer buffer(&rvf);
  buffer.open(QIODevice::ReadOnly);
  if (!scratch.LoadRVFFromStream(buffer)) return QStringLiteral("unreadable");
  QString out = QStringLiteral("text [%1]").arg(clip->text());
  for (int i = 0; i < scratch.RVData->ItemCount(); ++i)
    if (auto* table = dynamic_cast<TRVTableItemInfo*>(scratch.RVData->GetItem(i))) out += QStringLiteral(" table [%1]").arg(TableCells(table));
  return out;
}

// ---- the table

struct TRow {
  const char* Name;
  unsigned Where;  // kinds and places the operation applies to
  QString (*Run)(TContext&);
};

constexpr unsigned kShown = kMain | kClosedCell | kOpenCell;
constexpr unsigned kBoth = kViewer | kEditor;

// The editor shows a closed cell but puts no caret, selection or insertion point into it: those rows run in its
// own text and in the open cell. A viewer has no cell editor.
const TRow kRows[] = {
    {"HoverAndLeaveRepaint", kViewer | kMain | kClosedCell | kEditor | kOpenCell, HoverAndLeave},
    {"HitTestingAndGetItemAt", kBoth | kShown, HitTesting},
    {"CaretKeys", kEditor | kMain | kOpenCell, CaretKeys},
    {"SelectionAndCopy", kBoth | kMain | kClosedCell | kOpenCell, SelectionAndCopy},
    {"WholeTextWrittenAsRVFRTFAndText", kBoth | kShown | kNote, WholeTextWritten},
    {"InsertionAndDeletionWithUndoAndRedo", kEditor | kMain | kOpenCell, InsertionAndDeletion},
    {"Search", kBoth | kShown, Search},
    {"SelectControl", kBoth | kShown, SelectControl},
    {"SelectWordAt", kBoth | kShown, SelectWordAt},
    {"CurrentItemAPI", kEditor | kMain | kOpenCell, CurrentItem},
    {"SmartPopupAcrossAReformatAndItsClick", kEditor | kMain | kOpenCell, SmartPopup},
    {"Animation", kBoth | kShown, Animation},
    {"LiveSpellingRepaint", kBoth | kShown, LiveSpelling},
    {"TableCursors", kBoth | kShown, TableCursors},
    {"TableLinkHoverAndLeaveRepaint", kBoth | kShown, TableLinkHoverAndLeave},
    {"TableCellsSelectedByADrag", kBoth | kShown, TableCellsByADrag},
    {"TableLinkClick", kBoth | kShown, TableLinkClick},
    {"TableRowsAndColumnsWithUndoAndRedo", kEditor | kShown, TableRowsAndColumns},
    {"TableCellTypedAndClosedWithUndoAndRedo", kEditor | kShown, TableCellTypedAndClosed},
    {"TableCellsCopied", kBoth | kShown, TableCellsCopied},
};

void PrintTo(const TRow& row, std::ostream* os) { *os << row.Name; }

bool Applies(const TRow& row, TKind kind, TPlace place) {
  if (!(row.Where & kind) || !(row.Where & place)) return false;
  // A viewer opens no cell; the editor selects nothing in a closed cell.
  if (kind == kViewer && place == kOpenCell) return false;
  if (kind == kEditor && place == kClosedCell && (row.Run == SelectionAndCopy || row.Run == TableCellsCopied))
    return false;
  return true;
}

class RVContextMatrix : public ::testing::TestWithParam<TRow> {};

TEST_P(RVContextMatrix, GivesInEveryPlaceWhatItGivesInTheControlsOwnText) {
  const TRow& row = GetParam();
  for (const TKind kind : {kViewer, kEditor}) {
    if (!Applies(row, kind, kMain)) continue;
    QString main;
    {
      TContext c(kind, kMain);
      main = row.Run(c);
    }
    RecordProperty(kind == kViewer ? "viewer" : "editor", main.toStdString());
    for (const TPlace place : {kClosedCell, kOpenCell, kNote}) {
      if (!Applies(row, kind, place)) continue;
      const char* where = place == kClosedCell ? "closed cell" : place == kOpenCell ? "open cell" : "note";
      SCOPED_TRACE(testing::Message() << (kind == kViewer ? "viewer, " : "editor, ") << where);
      TContext c(kind, place);
      EXPECT_EQ(row.Run(c).toStdString(), main.toStdString());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RVContextMatrix, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tavrino::rv::test
