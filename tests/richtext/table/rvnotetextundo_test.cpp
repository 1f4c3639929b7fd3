/*
 * Checks that replacing a footnote's text in an edited document is one undoable step. The fixture
 * builds a document of "Body" followed by a footnote holding "old text". Each test passes
 * ReplaceDocumentEd a replacement saved by a second editor, then goes through the undo list and
 * compares the note's text. The last test redirects the stored undo record to a wrong item and
 * expects an error with the document unchanged.
 */
#include "richtext/edit/rvnoteundo.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvnote.h"
#include "../edit/rvedithost.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;

namespace {

class RVNoteUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    RVNoteInitialize();
    TRVEditRVData& data = ed.Data();
    data.AddNLWTag("Body", 0, 0, int32_t{0});
    auto note = std::make_unique<TRVFootnoteItemInfo>(&data, 0, 1, false);
    note->Document()->AddNLWTag("old text", 0, 0, int32_t{0});
    // With -1 the note continues the paragraph of "Body" instead of starting its own.
    note->ParaNo = -1;
    Note = note.get();
    data.AddItem(QString(), std::move(note));
    ed.Format();
  }

  QByteArray NoteRVF(const QString& text) {
    TEditor other;
    other.Data().AddNLWTag(text, 0, 0, int32_t{0});
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    SaveRVFToStream(other.Data(), b, false, clNone, nullptr, nullptr, false);
    return bytes;
  }
  // An emptied note has no item 0 to read, so it counts as an empty string.
  QString NoteText() { return Note->Document()->ItemCount() ? Note->Document()->GetItemTextW(0) : QString(); }

  TEditor ed;
  // Not owned: the document holds the item after AddItem.
  TRVFootnoteItemInfo* Note = nullptr;
};

TEST_F(RVNoteUndo, AReplacementIsOneStepUndoneAndRedone) {
  QByteArray rvf = NoteRVF("new text");
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(Note->ReplaceDocumentEd(&in));
  EXPECT_EQ(NoteText(), "new text");
  EXPECT_EQ(ed.UndoAction(), rvutModifyItem);
  ed.Undo();
  EXPECT_EQ(NoteText(), "old text");
  EXPECT_EQ(ed.RedoAction(), rvutModifyItem);
  ed.Redo();
  EXPECT_EQ(NoteText(), "new text");
  ed.Undo();
  EXPECT_EQ(NoteText(), "old text");
  // Emptying is undone as well.
  ASSERT_TRUE(Note->ReplaceDocumentEd(nullptr));
  EXPECT_EQ(Note->Document()->ItemCount(), 0);
  ed.Undo();
  EXPECT_EQ(NoteText(), "old text");
}

TEST_F(RVNoteUndo, UndoOnAnItemNoLongerANoteIsRefusedAndChangesNothing) {
  QByteArray rvf = NoteRVF("new text");
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(Note->ReplaceDocumentEd(&in));
  TRVEditRVData& data = ed.Data();
  TRVUndoInfos* group = data.UndoList->Last();
  ASSERT_TRUE(group);
  auto* record = dynamic_cast<TRVUndoChangeItemDocInfo*>((*group)[0]);
  ASSERT_TRUE(record);
  record->ItemNo = 0;  // the text before the note
  const QByteArray before = ed.SaveRVF();
  EXPECT_EQ(ErrorOf([&] { data.UndoList->Undo(&data); }), "Undo error");
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(NoteText(), "new text");
  // The document has only items 0 and 1. Writing to the record again relies on the refused undo
  // having left it in the list.
  record->ItemNo = 7;  // past the end
  EXPECT_EQ(ErrorOf([&] { data.UndoList->Undo(&data); }), "Undo error");
  EXPECT_EQ(ed.SaveRVF(), before);
}

}  // namespace
