// Drag and drop of rich text: the drop target's effects, hooks and readers, and the drag source that renders
// the selection when a drop asks for it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/viewer/rvdragdrop.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"

using namespace tavrino::rv;

namespace {

using tavrino::rv::test::TViewer;

// Each int is narrowed to one raw byte, so 0xFF can be written as is. The callers use it for the
// four-byte length in front of an RVF document, lowest byte first: {3, 0, 0, 0} is 3.
QByteArray BlockOf(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b.append(char(v));
  return b;
}

QByteArray StreamBytes(QBuffer* stream) { return stream ? stream->readAll() : QByteArray("<none>"); }

// ---- Readers

TEST(DropTargetReaders, TheRVFBlockGivesTheDocumentBehindItsLengthAndNoStreamForALengthItCannotHold) {
  // The length is checked against the bytes behind it. With "abc" there, 3 fits and 2 cuts the
  // document to "ab", but 4 is one too many and gives no stream. Four 0xFF bytes are -1 as a
  // signed number, and {0, 0, 0, 0x7F} is 0x7F000000, positive but far past the block. A block too
  // short to hold a length, such as {5, 0}, still gives a stream, an empty one.
  struct Case {
    const char* name;
    QByteArray block;
    QByteArray expected;  // "<none>": no stream
  } cases[] = {
      {"exact", BlockOf({3, 0, 0, 0}) + "abc", "abc"},
      {"shorter count", BlockOf({2, 0, 0, 0}) + "abc", "ab"},
      {"empty document", BlockOf({0, 0, 0, 0}), ""},
      {"under 4 bytes", BlockOf({5, 0}), ""},
      {"past the block", BlockOf({4, 0, 0, 0}) + "abc", "<none>"},
      {"negative", BlockOf({0xFF, 0xFF, 0xFF, 0xFF}) + "abc", "<none>"},
      {"huge", BlockOf({0, 0, 0, 0x7F}) + "abc", "<none>"},
  };
  for (const Case& c : cases) {
    QMimeData data;
    data.setData(QString::fromLatin1(RVFMimeType), c.block);
    std::unique_ptr<QBuffer> stream = TRVDropTarget::GetAsStream(&data, RVClipboardFormatRVF());
    EXPECT_EQ(StreamBytes(stream.get()), c.expected) << c.name;
    if (stream) {
      // StreamBytes has read to the end, so the position equals the document's size only if the
      // stream starts at the document. A stream over the whole block, entered behind its length,
      // would end 4 further on.
      EXPECT_EQ(stream->pos(), c.expected.size()) << c.name << ": read from 0";
    }
  }
  QMimeData rtf;
  rtf.setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
  // The temporary stream lives until the end of the full expression, long enough for StreamBytes
  // to copy its bytes out.
  EXPECT_EQ(StreamBytes(TRVDropTarget::GetAsStream(&rtf, RVClipboardFormatRTF()).get()), "{\\rtf1 x}")
      << "other formats give the whole block";
  EXPECT_EQ(TRVDropTarget::GetAsStream(&rtf, RVClipboardFormatRVF()), nullptr) << "a format not offered";
  EXPECT_EQ(TRVDropTarget::GetAsStream(nullptr, RVClipboardFormatRTF()), nullptr);
}

TEST(DropTargetReaders, TextsEndAtTheirFirstZero) {
  QMimeData data;
  // The size is given because the constructor would otherwise stop at the zero and the tail would
  // never get in: 4 bytes of text, the zero and 4 of "tail" make 9.
  data.setData(QString::fromLatin1(RVAnsiTextMimeType), QByteArray("\xCF\xD4\xCA\xBE\0tail", 9));
  data.setText(QStringLiteral("显示") + QChar(0) + QStringLiteral("tail"));
  TRVAnsiString a;
  ASSERT_TRUE(TRVDropTarget::GetAsTextA(&data, CF_TEXT, a));
  EXPECT_EQ(a, QByteArray("\xCF\xD4\xCA\xBE"));
  QString w;
  ASSERT_TRUE(TRVDropTarget::GetAsTextW(&data, CF_UNICODETEXT, w));
  EXPECT_EQ(w, QStringLiteral("显示"));

  QMimeData other;
  // The two zero bytes are a single UTF-16 zero and "zz" is one more code unit behind it, so a
  // reader that runs past the zero would return a longer string than "<b>".
  other.setData(QStringLiteral("text/html"), StringToRawUnicode(QStringLiteral("<b>")) + QByteArray(2, '\0') + "zz");
  ASSERT_TRUE(TRVDropTarget::GetAsTextW(&other, RVClipboardFormatHTML(), w));
  EXPECT_EQ(w, QStringLiteral("<b>")) << "another format is read as UTF-16";

  // With nothing offered the readers return false, so a caller can tell a missing text from an
  // empty one.
  QMimeData none;
  EXPECT_FALSE(TRVDropTarget::GetAsTextA(&none, CF_TEXT, a));
  EXPECT_FALSE(TRVDropTarget::GetAsTextW(&none, CF_UNICODETEXT, w));
}

// QBuffer writes straight into the byte array, so the encoded file is complete once save returns
// and no closing step is needed before the return.
QByteArray ImageFile(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST(DropTargetReaders, BitmapsComeFromTheDeviceIndependentFormFirstOnlyWhenAsked) {
  // The two pictures differ in size and colour so that the result shows which entry was decoded:
  // 3x2 red is the PNG, 5x4 blue the BMP.
  QImage small(3, 2, QImage::Format_RGB32), large(5, 4, QImage::Format_RGB32);
  small.fill(Qt::red);
  large.fill(Qt::blue);
  QMimeData data;
  data.setData(QStringLiteral("image/png"), ImageFile(small, "PNG"));
  data.setData(QStringLiteral("image/bmp"), ImageFile(large, "BMP"));
  EXPECT_TRUE(TRVDropTarget::HasFormat(&data, CF_BITMAP));
  EXPECT_TRUE(TRVDropTarget::HasFormat(&data, CF_DIB));
  // True prefers the BMP entry although the PNG was added first; false takes the PNG although a
  // BMP is there.
  std::unique_ptr<TGraphic> dib = TRVDropTarget::GetAsBitmap(&data, true);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(QSize(dib->Width(), dib->Height()), QSize(5, 4));
  std::unique_ptr<TGraphic> bitmap = TRVDropTarget::GetAsBitmap(&data, false);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(QSize(bitmap->Width(), bitmap->Height()), QSize(3, 2));
  EXPECT_EQ(bitmap->ToImage().pixel(0, 0), QColor(Qt::red).rgb());

  QMimeData qtImage;
  // setImageData offers Qt's own image type and no image/bmp, so the preference for the
  // device-independent form finds nothing and the reader has to fall back.
  qtImage.setImageData(small);
  EXPECT_FALSE(TRVDropTarget::HasFormat(&qtImage, CF_DIB));
  std::unique_ptr<TGraphic> fromQt = TRVDropTarget::GetAsBitmap(&qtImage, true);
  ASSERT_NE(fromQt, nullptr) << "no device-independent form: the bitmap";
  EXPECT_EQ(fromQt->Width(), 3);

  QMimeData broken;
  // The format is offered but its bytes don't decode. The result is null, not an empty graphic, so
  // callers must test the pointer even after HasFormat said yes.
  broken.setData(QStringLiteral("image/png"), "not a picture");
  EXPECT_EQ(TRVDropTarget::GetAsBitmap(&broken, true), nullptr);
  EXPECT_EQ(TRVDropTarget::GetAsMetafile(&data), nullptr);
  EXPECT_FALSE(TRVDropTarget::HasFormat(&data, CF_ENHMETAFILE));
}

TEST(DropTargetReaders, FilesAreTheLocalFilesOfTheUriList) {
  QMimeData data;
  // A web address between two local files is dropped without failing the list, and the files keep
  // their order. The blank in the first name must come back as a blank, not percent-encoded.
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")), QUrl(QStringLiteral("https://example.com/x")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/c.rtf"))});
  std::optional<QStringList> files = TRVDropTarget::GetAsFiles(&data);
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, (QStringList{"/tmp/a b.png", "/tmp/c.rtf"}));
  EXPECT_TRUE(TRVDropTarget::HasFormat(&data, CF_HDROP));

  QMimeData remote;
  // With no local file at all the result is an empty optional rather than an empty list, and
  // CF_HDROP isn't reported either, so a drop of web addresses alone doesn't look like a drop of
  // files.
  remote.setUrls({QUrl(QStringLiteral("https://example.com/x"))});
  EXPECT_FALSE(TRVDropTarget::GetAsFiles(&remote));
  EXPECT_FALSE(TRVDropTarget::HasFormat(&remote, CF_HDROP));
  EXPECT_TRUE(RVDropFormatsOf(remote).empty());
}

TEST(DropTargetReaders, TheOfferedFormatsAreNamedInTheirOrderOnce) {
  // Ten MIME types shrink to eight formats. The two text/plain spellings both map to
  // CF_UNICODETEXT, which is listed once at its first place, and application/octet-stream maps to
  // nothing. The Windows wrapper type is known by the name in its value, registered as a clipboard
  // format.
  QMimeData data;
  data.setData(QString::fromLatin1(RVFMimeType), BlockOf({0, 0, 0, 0}));
  data.setData(QStringLiteral("text/rtf"), "{}");
  data.setData(QString::fromLatin1(RVAnsiTextMimeType), "a");
  data.setData(QStringLiteral("text/plain"), "a");
  data.setData(QStringLiteral("text/plain;charset=utf-8"), "a");
  data.setData(QStringLiteral("image/bmp"), "");
  data.setData(QStringLiteral("image/png"), "");
  data.setData(QStringLiteral("text/x-moz-url"), "");
  data.setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileGroupDescriptorW\""), "");
  data.setData(QStringLiteral("application/octet-stream"), "");
  const std::vector<uint16_t> expected{RVClipboardFormatRVF(), RVClipboardFormatRTF(), CF_TEXT,
                                       CF_UNICODETEXT,         CF_DIB,                 CF_BITMAP,
                                       RVClipboardFormatURL(), RegisterClipboardFormat("FileGroupDescriptorW")};
  EXPECT_EQ(RVDropFormatsOf(data), expected);
}

// ---- The drop target on an owner that records its hooks

struct TDropOwner : TViewer {
  // The formats OleCanAcceptFormat says yes to. Plain text alone by default, so data that offers
  // just RTF is refused.
  std::vector<uint16_t> AcceptedFormats{CF_UNICODETEXT};
  // The answers to the point questions of enter and over. The hooks record their call before
  // answering, so a refusal shows up in Calls too.
  bool AcceptEnter = true, AcceptOver = true;
  Qt::DropAction EnterEventEffect = Qt::IgnoreAction;  // none: left alone
  // What OleDrop claims to have done. The target may still report something else to the source,
  // depending on what the source allows.
  Qt::DropAction Performed = Qt::CopyAction;
  // The hooks called, in order, with their arguments. Effects appear as Qt's numbers: 0 ignore, 1
  // copy, 2 move, 4 link.
  QStringList Calls;
  bool DropMove = false;

  bool OleCanAcceptFormat(uint16_t format) override {
    return std::find(AcceptedFormats.begin(), AcceptedFormats.end(), format) != AcceptedFormats.end();
  }
  bool OleDragEnter(int x, int y) override {
    Calls << QStringLiteral("enter %1,%2").arg(x).arg(y);
    return AcceptEnter;
  }
  // The effect is both input and output. It is recorded before it is changed, so Calls holds what
  // the target proposed and not what the event made of it.
  void CallOleDragEnterEvent(const QMimeData*, const TRVShiftState&, Qt::DropAction& effect, Qt::DropActions,
                             QPoint) override {
    Calls << QStringLiteral("enter event %1").arg(int(effect));
    if (EnterEventEffect != Qt::IgnoreAction) effect = EnterEventEffect;
  }
  bool OleDragOver(int x, int y) override {
    Calls << QStringLiteral("over %1,%2").arg(x).arg(y);
    return AcceptOver;
  }
  void CallOleDragOverEvent(const TRVShiftState&, QPoint, Qt::DropAction& effect, Qt::DropActions) override {
    Calls << QStringLiteral("over event %1").arg(int(effect));
  }
  void OleDragLeave() override { Calls << QStringLiteral("leave"); }
  Qt::DropAction OleDrop(const QMimeData* data, bool move, const TRVShiftState&, QPoint pt,
                         Qt::DropActions) override {
    Calls << QStringLiteral("drop %1,%2 %3").arg(pt.x()).arg(pt.y()).arg(data ? data->text() : QString());
    DropMove = move;
    return Performed;
  }
  void ReleaseOleDropTargetObject() override { Calls << QStringLiteral("released"); }
};

class DropTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    text.setText(QStringLiteral("hello"));
    owner.AddNL(QStringLiteral("drag me"), 0, 0);
    owner.Format();
  }
  // Makes the owner's document the source of a running drag, as a drag out of it does.
  void StartDragHere() {
    QObject* source = nullptr;
    int effects = 0;
    ASSERT_TRUE(owner.RVData->PrepareOleDrag(source, effects));
  }
  // Finishes a drag still running at the end of a test while the owner is still alive; the members
  // are destroyed after this.
  void TearDown() override {
    if (owner.RVData->IsDragging()) owner.RVData->FinishOleDrag(false);
  }

  // The owner must be declared before the target. Members are destroyed in reverse order, so the
  // target goes first and can still tell its owner that it is going.
  TDropOwner owner;
  TRVDropTarget target{&owner};
  QMimeData text;
  const TRVShiftState none{}, ctrl{Qt::ControlModifier, Qt::LeftButton};
  static constexpr Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
};

// Move needs three things at once: the drag began in this owner, Ctrl is up and the source allows
// a move. Otherwise copy is taken if allowed, and link is what remains. Link isn't checked against
// the allowed actions: from elsewhere with only MoveAction allowed, the answer is still
// LinkAction.
TEST_F(DropTarget, TheEffectIsAMoveOnlyWithinTheSourceWithoutCtrlElseACopyElseALink) {
  struct Case {
    const char* name;
    bool dragHere;
    bool withCtrl;
    Qt::DropActions allowed;
    Qt::DropAction expected;
  } cases[] = {
      {"from elsewhere", false, false, all, Qt::CopyAction},
      {"within the source", true, false, all, Qt::MoveAction},
      {"within the source with Ctrl", true, true, all, Qt::CopyAction},
      {"within, move not allowed", true, false, Qt::CopyAction | Qt::LinkAction, Qt::CopyAction},
      {"elsewhere, only move", false, false, Qt::MoveAction, Qt::LinkAction},
      {"with Ctrl, no copy", true, true, Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
  };
  for (const Case& c : cases) {
    if (c.dragHere) StartDragHere();
    const TRVShiftState& keys = c.withCtrl ? ctrl : none;
    EXPECT_EQ(target.DragEnter(&text, keys, {5, 6}, c.allowed), c.expected) << c.name;
    // DragOver gets no data, so it builds on the acceptance left by DragEnter and must come after
    // it. The effect is worked out again from the keys and the allowed actions.
    EXPECT_EQ(target.DragOver(keys, {7, 8}, c.allowed), c.expected) << c.name;
    target.Drop(&text, keys, {7, 8}, c.allowed);
    EXPECT_EQ(owner.DropMove, c.expected == Qt::MoveAction) << c.name << ": the drop is told a move";
    // The drag has to end before the next row. If it still ran, "elsewhere, only move" would count
    // as a drag within the source and give a move.
    if (c.dragHere) owner.RVData->FinishOleDrag(false);
  }
}

TEST_F(DropTarget, EnterAsksTheFormatsTheEventAndThePointInThatOrder) {
  // The text is a format the owner takes, so the event hears of a copy (1) first and the point is
  // asked last.
  EXPECT_EQ(target.DragEnter(&text, none, {5, 6}, all), Qt::CopyAction);
  EXPECT_TRUE(target.Accepted());
  EXPECT_EQ(owner.Calls, (QStringList{"enter event 1", "enter 5,6"}));

  owner.Calls.clear();
  // A refused point overrules the effect settled before it, and the target stays unaccepted until
  // another enter.
  owner.AcceptEnter = false;
  EXPECT_EQ(target.DragEnter(&text, none, {5, 6}, all), Qt::IgnoreAction) << "the point is refused";
  EXPECT_FALSE(target.Accepted());
  EXPECT_EQ(target.DragOver(none, {7, 8}, all), Qt::IgnoreAction);
  EXPECT_EQ(owner.Calls, (QStringList{"enter event 1", "enter 5,6"})) << "no over hooks while not accepted";

  owner.Calls.clear();
  // The owner takes no RTF, so the proposed effect is 0. The event gets the chance to raise it; as
  // it doesn't, asking for the point would be useless.
  QMimeData rtfOnly;
  rtfOnly.setData(QStringLiteral("text/rtf"), "{}");
  EXPECT_EQ(target.DragEnter(&rtfOnly, none, {5, 6}, all), Qt::IgnoreAction) << "no format the owner takes";
  EXPECT_EQ(owner.Calls, QStringList{"enter event 0"}) << "the event still hears of it; the point is not asked";

  owner.Calls.clear();
  // The event raises the effect from 0 to a link, which gets the drag accepted without a matching
  // format. AcceptEnter is put back to true because the refusal set further up would otherwise
  // still hold.
  owner.EnterEventEffect = Qt::LinkAction;
  owner.AcceptEnter = true;
  EXPECT_EQ(target.DragEnter(&rtfOnly, none, {5, 6}, all), Qt::LinkAction) << "the event may change the effect";
  EXPECT_TRUE(target.Accepted());
}

TEST_F(DropTarget, OverAsksThePointThenTheEvent) {
  target.DragEnter(&text, none, {1, 1}, all);
  // Forgets the calls of the enter, so the list below holds just the over and leave hooks.
  owner.Calls.clear();
  EXPECT_EQ(target.DragOver(none, {7, 8}, all), Qt::CopyAction);
  // A refused point ends that step before its event: "over 9,9" has no "over event" behind it. The
  // drag itself stays accepted, so the leave still reaches the owner.
  owner.AcceptOver = false;
  EXPECT_EQ(target.DragOver(none, {9, 9}, all), Qt::IgnoreAction);
  target.DragLeave();
  EXPECT_EQ(owner.Calls, (QStringList{"over 7,8", "over event 1", "over 9,9", "leave"}));
}

TEST_F(DropTarget, ACopyTheSourceForbidsIsReportedAsALink) {
  // The owner reports a copy throughout the first two drops. Where copy isn't among the allowed
  // actions the source is told a link, and where it is, the copy passes unchanged. Moves and
  // refusals go back as the owner gave them.
  owner.Performed = Qt::CopyAction;
  EXPECT_EQ(target.Drop(&text, none, {3, 4}, Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
  EXPECT_EQ(target.Drop(&text, none, {3, 4}, all), Qt::CopyAction);
  owner.Performed = Qt::MoveAction;
  EXPECT_EQ(target.Drop(&text, none, {3, 4}, Qt::MoveAction), Qt::MoveAction);
  owner.Performed = Qt::IgnoreAction;
  EXPECT_EQ(target.Drop(&text, none, {3, 4}, all), Qt::IgnoreAction);
  EXPECT_EQ(owner.Calls.last(), "drop 3,4 hello");
}

TEST_F(DropTarget, QtsDragEventsOfTheWindowReachTheHooksOnceRegistered) {
  QWidget* window = owner.viewport();
  // The events go to the viewport, not to the owner itself; that is the widget whose acceptDrops
  // flag registration switches.
  QDragEnterEvent enter(QPoint(10, 12), all, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  EXPECT_TRUE(owner.Calls.isEmpty()) << "not registered yet";

  ASSERT_TRUE(target.RegisterDragDropWindow());
  EXPECT_TRUE(window->acceptDrops());
  QDragEnterEvent enter2(QPoint(10, 12), all, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter2);
  EXPECT_TRUE(enter2.isAccepted());
  EXPECT_EQ(enter2.dropAction(), Qt::CopyAction);
  // Ctrl changes nothing here, since a drag from elsewhere is a copy anyway: the event is told 1.
  QDragMoveEvent move(QPoint(20, 22), all, &text, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(window, &move);
  EXPECT_TRUE(move.isAccepted());
  // The owner still performs a copy, but only a move is allowed. The copy turns into a link, and
  // the link isn't allowed either, so the event is left unaccepted. A source that deletes its data
  // after a move then has no move to act on.
  QDropEvent drop(QPointF(30, 32), Qt::MoveAction, &text, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  EXPECT_FALSE(drop.isAccepted()) << "a link the source does not allow goes back as no drop: it keeps its data";
  EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);

  // Moves and drops go to the widget that took the drag's enter.
  owner.Performed = Qt::MoveAction;
  // The drop above ended the first drag, so the second drop needs an enter of its own; it appears
  // in Calls as "enter event 1" and "enter 1,2".
  QDragEnterEvent enter3(QPoint(1, 2), all, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter3);
  QDropEvent drop2(QPointF(30, 32), Qt::MoveAction | Qt::LinkAction, &text, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop2);
  EXPECT_TRUE(drop2.isAccepted());
  EXPECT_EQ(drop2.dropAction(), Qt::MoveAction);
  EXPECT_EQ(owner.Calls, (QStringList{"enter event 1", "enter 10,12", "over 20,22", "over event 1",
                                      "drop 30,32 hello", "enter event 1", "enter 1,2", "drop 30,32 hello"}));

  // Unregistering undoes both halves: the widget stops accepting drops, and events sent to it
  // directly no longer reach the hooks.
  target.UnRegisterDragDropWindow();
  EXPECT_FALSE(window->acceptDrops());
  owner.Calls.clear();
  QDragEnterEvent enter4(QPoint(10, 12), all, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter4);
  EXPECT_TRUE(owner.Calls.isEmpty());
}

TEST(DropTargetLife, ATargetGoingAwayTellsItsOwnerAndAnOwnerGoneFirstIsNotTouched) {
  TDropOwner owner;
  {
    // The inner scope destroys a target that is still registered. Its destructor must take the
    // registration back and call the owner's release hook, once.
    TRVDropTarget target(&owner);
    target.RegisterDragDropWindow();
  }
  EXPECT_EQ(owner.Calls, QStringList{"released"});
  EXPECT_FALSE(owner.viewport()->acceptDrops());
  // Allocated on the heap so that it can die before its target. The target must notice, turn its
  // owner to null and answer later calls with IgnoreAction; its own destructor then runs with no
  // owner to tell.
  auto* gone = new TDropOwner;
  TRVDropTarget orphan(gone);
  orphan.RegisterDragDropWindow();
  delete gone;
  EXPECT_EQ(orphan.Owner(), nullptr);
  EXPECT_EQ(orphan.DragEnter(nullptr, {}, {}, Qt::CopyAction), Qt::IgnoreAction);
}

// ---- The drag source

class DropSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // Item 0 is "first line", item 1 "second" and item 2 the picture; the selections in the tests
    // below refer to these numbers.
    v.AddNL(QStringLiteral("first line"), 0, 0);
    v.AddNL(QStringLiteral("second"), 0, 0);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    v.AddPictureEx("", std::make_unique<TBitmap>(image), 0, rvvaBaseline);
    v.Format();
    // Bounds are an item and an offset, twice. Text offsets count from 1 and the end lies behind
    // the last character, so 7 to 11 covers characters 7 to 10. A picture is selected from 0 to 1.
    v.SetSelectionBounds(0, 7, 0, 11);  // "line"
  }
  // Writes the RVF without going through the drop source, for comparison with the source's block.
  // Call it while the selection to compare with is still set. The check is an EXPECT because
  // gtest's ASSERT macros can't be used in a function that returns a value.
  QByteArray SavedRVF() {
    QByteArray rvf;
    QBuffer stream(&rvf);
    stream.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaveRVFToStream(*v.RVData, stream, true, v.RVData->GetColor(), v.Background.get(), nullptr, true));
    return rvf;
  }

  // Declared before the source, so the source is destroyed while its control still exists.
  TViewer v;
  TRVDropSource source{&v};
};

TEST_F(DropSource, OffersFourFormatsAndFiveWithASelectedBitmap) {
  const std::vector<uint16_t> four{RVClipboardFormatRVF(), RVClipboardFormatRTF(), CF_TEXT, CF_UNICODETEXT};
  EXPECT_EQ(source.EnumFormatEtc(), four);
  std::unique_ptr<QMimeData> data(source.CreateMimeData());
  EXPECT_EQ(data->formats(), (QStringList{RVFMimeType, "text/rtf", RVAnsiTextMimeType, "text/plain"}));
  EXPECT_FALSE(data->hasImage());
  EXPECT_FALSE(source.QueryGetData(CF_BITMAP));
  EXPECT_FALSE(source.GetData(CF_BITMAP));
  EXPECT_FALSE(source.GetData(CF_ENHMETAFILE)) << "no metafiles here";

  // The data object was made while text was selected. Selecting the picture now adds image/png to
  // that same object, so its format list is worked out on each request and not fixed at creation.
  v.SetSelectionBounds(2, 0, 2, 1);
  ASSERT_NE(v.GetSelectedImage(), nullptr);
  std::vector<uint16_t> five = four;
  five.push_back(CF_BITMAP);
  EXPECT_EQ(source.EnumFormatEtc(), five);
  EXPECT_EQ(data->formats().last(), "image/png");
  EXPECT_TRUE(data->hasImage());
  // The picture is available in two ways, as a QImage through imageData and as PNG bytes through
  // data; both must have the size of the original.
  const QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(image.size(), QSize(4, 3));
  EXPECT_EQ(image.pixel(1, 1), QColor(Qt::green).rgb());
  EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").size(), QSize(4, 3));
}

TEST_F(DropSource, RendersEveryFormatFromTheSelectionWhenAsked) {
  std::unique_ptr<QMimeData> data(source.CreateMimeData());
  const QByteArray rvf = SavedRVF();
  const QByteArray block = data->data(RVFMimeType);
  // The block is the document behind a four-byte length, the same layout GetAsStream reads on the
  // other side.
  ASSERT_EQ(block.size(), rvf.size() + 4);
  EXPECT_EQ(block.left(4), PackRVFClipboardData(rvf).left(4)) << "its length first";
  EXPECT_EQ(block.mid(4), rvf);
  EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf1"));
  EXPECT_EQ(data->data(RVAnsiTextMimeType), "line");
  EXPECT_EQ(data->text(), "line");

  // Nothing is kept: a drop reads the selection as it is then.
  v.SetSelectionBounds(1, 1, 1, 7);
  EXPECT_EQ(data->text(), "second");
  // From the start of item 0 to before character 4 of item 1, so three letters of "second" are
  // included. The break between the items becomes a carriage return and a line feed in both text
  // forms.
  v.SetSelectionBounds(0, 1, 1, 4);
  EXPECT_EQ(data->text(), "first line\r\nsec");
  EXPECT_EQ(data->data(RVAnsiTextMimeType), "first line\r\nsec");
}

TEST_F(DropSource, ChineseTextGoesIn936AndInUnicode) {
  TViewer w;
  w.AddNL(QStringLiteral("显示屏"), 0, 0);
  w.Format();
  // Offsets 1 to 3 take two of the three characters. In code page 936 they are two bytes each, CF
  // D4 and CA BE, while text/plain carries them as UTF-8.
  w.SetSelectionBounds(0, 1, 0, 3);
  TRVDropSource chinese(&w);
  std::unique_ptr<QMimeData> data(chinese.CreateMimeData());
  EXPECT_EQ(data->data(RVAnsiTextMimeType), QByteArray("\xCF\xD4\xCA\xBE"));
  EXPECT_EQ(data->text(), QStringLiteral("显示"));
  EXPECT_EQ(data->data("text/plain"), QStringLiteral("显示").toUtf8());
}

// Counts what it renders.
struct TCountingSource : TRVDropSource {
  using TRVDropSource::TRVDropSource;
  // In the order rendered, with repeats kept, so a second rendering of the same format would show.
  std::vector<uint16_t> Rendered;
  // Records the request and then renders as the base class does, so the counting doesn't change
  // the data.
  std::optional<QByteArray> CreateDataStream(uint16_t format) override {
    Rendered.push_back(format);
    return TRVDropSource::CreateDataStream(format);
  }
};

TEST_F(DropSource, FormatsAreRenderedOnlyWhenADropAsksForThem) {
  TCountingSource counting(&v);
  std::unique_ptr<QMimeData> data(counting.CreateMimeData());
  EXPECT_EQ(data->formats().size(), 4);
  EXPECT_TRUE(data->hasFormat("text/rtf"));
  EXPECT_TRUE(data->hasText());
  EXPECT_TRUE(counting.Rendered.empty()) << "listing and asking render nothing";
  // The result is dropped on purpose: the call is made for the rendering it sets off, which must
  // be that of RTF and nothing else.
  data->data("text/rtf");
  EXPECT_EQ(counting.Rendered, std::vector<uint16_t>{RVClipboardFormatRTF()});
  EXPECT_TRUE(data->data("application/x-unknown").isEmpty());
  EXPECT_EQ(counting.Rendered.size(), 1u) << "a format not offered renders nothing";
}

// A drop into the dragging control changes the document before it reads: every format, read in any order and
// as often as asked, gives the selection as it was.
TEST_F(DropSource, AStoredRenderingKeepsTheSelectionAsItWasInEveryFormat) {
  v.SetSelectionBounds(2, 0, 2, 1);  // the picture
  // Taken while the picture is still selected; after the next change of selection there would be
  // nothing to compare the stored block with.
  const QByteArray rvf = SavedRVF();
  // Storing is asked for one format, yet the picture, the texts and the format list must all come
  // from the stored selection afterwards.
  ASSERT_TRUE(source.StoreData(RVClipboardFormatRVF()));
  EXPECT_TRUE(source.HasStoredData());
  v.SetSelectionBounds(1, 1, 1, 7);  // "second": the drop changed the document
  std::unique_ptr<QMimeData> data(source.CreateMimeData());
  EXPECT_EQ(data->formats(), (QStringList{RVFMimeType, "text/rtf", RVAnsiTextMimeType, "text/plain", "image/png"}));
  EXPECT_TRUE(data->hasImage()) << "the picture dragged, no longer selected";
  // Text is read before RVF in each round, and everything is read twice, so a read that used up or
  // replaced the stored rendering would show.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(data->text(), "second");
    EXPECT_EQ(data->data(RVFMimeType).mid(4), rvf) << "not the text read before it";
    EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").size(), QSize(4, 3));
  }
  EXPECT_TRUE(source.HasStoredData());

  v.SetSelectionBounds(0, 7, 0, 11);  // "line"
  // A new StoreData replaces the picture stored before. The data object made earlier follows it:
  // it now gives "line" and no longer reports an image.
  ASSERT_TRUE(source.StoreData(CF_UNICODETEXT));
  v.SetSelectionBounds(1, 1, 1, 7);
  EXPECT_EQ(data->text(), "line");
  EXPECT_EQ(data->data(RVAnsiTextMimeType), "line");
  EXPECT_FALSE(data->hasImage());
  // A failed StoreData also drops what was stored before. The source falls back to the live
  // selection, which is why the text turns from "line" to "second".
  EXPECT_FALSE(source.StoreData(CF_BITMAP)) << "no picture selected";
  EXPECT_FALSE(source.HasStoredData());
  EXPECT_EQ(data->text(), "second") << "nothing stored: the selection as it is";
}

TEST_F(DropSource, TheDragOutCarriesTheSourceAndItsDataDiesWithTheDrag) {
  std::unique_ptr<QMimeData> kept;
  QString textDuringDrag;
  TCustomDaruZade* during = nullptr;
  // The hook stands in for running the drag. The drop source exists only while the drag runs, so
  // its owner and the text are noted inside the hook and compared afterwards.
  RVDragExecHook = [&](const QMimeData& data, Qt::DropActions) {
    if (TRVDropSource* source = v.RVData->DropSource()) during = source->Owner();
    textDuringDrag = data.text();
    return Qt::CopyAction;
  };
  // The hook is global and refers to locals of this test. The guard clears it on every way out,
  // including a failed ASSERT, and as it is declared after those locals it runs before they are
  // destroyed.
  const auto reset = qScopeGuard([] { RVDragExecHook = nullptr; });
  v.RVData->DoDrag();
  EXPECT_EQ(during, &v);
  EXPECT_EQ(textDuringDrag, "line");
  EXPECT_EQ(v.RVData->DropSource(), nullptr) << "the drag ended";

  // Data that outlives its drag holds nothing.
  QObject* src = nullptr;
  int effects = 0;
  // Here the drag is prepared and finished by hand, so that the data object can be kept past the
  // end of the drag. It must then list no formats and return no bytes, although the control and
  // its selection are still there.
  ASSERT_TRUE(v.RVData->PrepareOleDrag(src, effects));
  kept.reset(v.RVData->CreateDragData());
  v.RVData->FinishOleDrag(false);
  EXPECT_TRUE(kept->formats().isEmpty());
  EXPECT_TRUE(kept->data(RVFMimeType).isEmpty());
}

}  // namespace
