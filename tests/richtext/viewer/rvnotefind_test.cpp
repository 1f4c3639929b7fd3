/*
 * Checks that the footnote and endnote finders walk a viewer's notes in document order, one kind
 * at a time, passing over hidden notes unless the caller's flag or the viewer's options ask for
 * them. Two helpers build notes and hand them to the document, and the test keeps raw pointers to
 * compare with what the finders return.
 */
#include "richtext/viewer/rvnotefind.h"

#include <gtest/gtest.h>

#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

template <class T>
std::unique_ptr<T> MakeControlNote(TCustomRVData& d, bool hidden) {
  // The note is built for the document d but is not in it yet; the caller decides where it goes.
  // ParaNo -1 lets it go on in the paragraph of the item before it.
  auto note = std::make_unique<T>(&d, 0, 1, false);
  note->Hidden = hidden;
  note->Document()->AddNL(QStringLiteral("note"), 0, 0);
  note->ParaNo = -1;
  return note;
}

template <class T>
T* AppendControlNote(TCustomRVData& d, bool hidden = false) {
  auto note = MakeControlNote<T>(d, hidden);
  // Taken before the move, since the document owns the note afterwards and the unique_ptr is
  // empty.
  T* raw = note.get();
  d.AddItem(QString(), std::move(note));
  return raw;
}

TEST(ControlNoteFinders, WalkTheControlsNotesInSequenceOrderSkippingHiddenOnes) {
  test::TViewer viewer;
  TDaruZadeRVData& d = viewer.Data();
  EXPECT_EQ(FindFirstFootnote(&viewer, true), nullptr);
  EXPECT_EQ(FindFirstEndnote(&viewer, true), nullptr);

  d.AddNL(QStringLiteral("text"), 0, 0);
  auto* f1 = AppendControlNote<TRVFootnoteItemInfo>(d);
  auto* e1 = AppendControlNote<TRVEndnoteItemInfo>(d, true);
  auto* f3 = AppendControlNote<TRVFootnoteItemInfo>(d);
  auto* e2 = AppendControlNote<TRVEndnoteItemInfo>(d);
  auto* f4 = AppendControlNote<TRVFootnoteItemInfo>(d, true);
  // Put in later between the first and the third: the walk follows the text, not the order of adding.
  auto inserted = MakeControlNote<TRVFootnoteItemInfo>(d, false);
  auto* f2 = inserted.get();
  // Index 2 is just behind "text" and f1, so the order becomes text, f1, f2, e1, f3, e2, f4.
  d.InsertItemAsIsR(2, {}, std::move(inserted), false);
  d.AddSeqInList(2);

  EXPECT_EQ(FindFirstFootnote(&viewer, false), f1);
  EXPECT_EQ(FindNextFootnote(&viewer, f1, false), f2);
  EXPECT_EQ(FindNextFootnote(&viewer, f2, false), f3);
  EXPECT_EQ(FindNextFootnote(&viewer, f3, false), nullptr);
  EXPECT_EQ(FindNextFootnote(&viewer, f3, true), f4);
  EXPECT_EQ(FindFirstEndnote(&viewer, false), e2);
  EXPECT_EQ(FindNextEndnote(&viewer, e2, false), nullptr);
  EXPECT_EQ(FindFirstEndnote(&viewer, true), e1);
  EXPECT_EQ(FindNextEndnote(&viewer, e1, true), e2);

  // A control that shows hidden text finds hidden notes unasked.
  viewer.Options = viewer.Options | rvoShowHiddenText;
  EXPECT_EQ(FindFirstEndnote(&viewer, false), e1);
  EXPECT_EQ(FindNextFootnote(&viewer, f3, false), f4);
  EXPECT_EQ(FindNextFootnote(&viewer, f4, false), nullptr);

  EXPECT_EQ(FindFirstFootnote(nullptr, true), nullptr);
  EXPECT_EQ(FindNextEndnote(nullptr, e2, true), nullptr);
}

}  // namespace
