#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "richtext/base/rvwingraphic.h"
#include "richtext/viewer/rvthread.h"
#include "richtext/document/rvstartup.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtinplace.h"
#include "../edit/rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// A clock the test moves on by hand.
class TManualSpellingClock final : public TRVSpellingClock {
 public:
  TManualSpellingClock() { SetSpellingClock(this); }
  ~TManualSpellingClock() override { SetSpellingClock(nullptr); }
  int64_t Now() override { return FNow.load(); }
  bool RunsByItself() const override { return false; }
  void Advance(int ms) {
    FNow += ms;
    SpellingClockMoved();
  }

 private:
  std::atomic<int64_t> FNow{1000};
};

// An editor whose spelling callback knows a small word list and records every word it is asked about
// (from the word thread).
class SpellingEditor : public TEditor {
 public:
  SpellingEditor() {
    OnSpellingCheck = [this](TCustomDaruZade*, const QString& word, int, bool& misspelled) {
      std::lock_guard lock(FWordsLock);
      FWords.push_back(word);
      misspelled = !Known.contains(word.toLower());
    };
  }
  ~SpellingEditor() override { ClearLiveSpellingResults(); }

  std::vector<QString> Words() {
    std::lock_guard lock(FWordsLock);
    return FWords;
  }
  void ForgetWords() {
    std::lock_guard lock(FWordsLock);
    FWords.clear();
  }
  // A paragraph for each text, checked through.
  void CheckParagraphs(const QStringList& texts) {
    for (const QString& text : texts) Data().AddNL(text, 0, 0);
    Format();
    StartLiveSpelling();
    Settle();
  }
  // Runs the thread's marking calls until it has nothing to do.
  void Settle() {
    if (TRVWordEnumThread* thread = WordEnumThread()) {
      ASSERT_TRUE(thread->WaitUntilIdle(20000));
    }
  }
  // The marked words of an item, as text.
  QStringList Marks(int itemNo) {
    QStringList out;
    const QString text = RVData->GetItemTextW(itemNo);
    const TCustomRVItemInfo* item = RVData->GetItem(itemNo);
    for (int i = 1; i <= text.size(); ++i)
      if (item->IsMisspelled(i) && (i == 1 || !item->IsMisspelled(i - 1))) {
        int offs = 0, length = 0;
        item->GetMisspelling(i, offs, length);
        out << text.mid(offs - 1, length);
      }
    return out;
  }

  // Every rectangle the editor was asked to repaint.
  std::vector<QRect> Invalidated;
  void InvalidateRect(const QRect* rect) override {
    if (rect) Invalidated.push_back(*rect);
    TEditor::InvalidateRect(rect);
  }

  const std::set<QString> Known{"the", "screen", "shows", "good", "text", "hello", "don't", "don\u2019t", "word", "a",
                                "b", "say", "http", "www", "example", "com", "someone", "abc"};

 private:
  std::mutex FWordsLock;
  std::vector<QString> FWords;
};

// "good qqa", then a table of 1 x 2 whose first cell holds "the text" and a nested table of two cells
// ("nnx", "nny"), whose second cell holds "good", then "good qqz".
TRVTableItemInfo* AddCellsDocument(SpellingEditor& ed) {
  RVTableInitialize();
  TRVEditRVData& data = ed.Data();
  data.AddNL("good qqa", 0, 0);
  auto table = std::make_unique<TRVTableItemInfo>(1, 2, &data);
  TRVTableItemInfo* t = table.get();
  auto setText = [](TRVTableCellData* cell, const QString& text) {
    cell->Clear();
    cell->AddNL(text, 0, 0);
  };
  setText(t->GetCell(0, 0), "the text");
  setText(t->GetCell(0, 1), "good");
  auto nested = std::make_unique<TRVTableItemInfo>(1, 2, t->GetCell(0, 0));
  setText(nested->GetCell(0, 0), "nnx");
  setText(nested->GetCell(0, 1), "nny");
  t->GetCell(0, 0)->AddItem(QString(), std::move(nested));
  data.AddItem(QString(), std::move(table));
  data.AddNL("good qqz", 0, 0);
  ed.Format();
  return t;
}

TRVTableInplaceEdit* OpenCell(TRVTableItemInfo* t, int row, int col) {
  t->EditCell(row, col);
  int r = -1, c = -1;
  auto* editor = dynamic_cast<TRVTableInplaceEdit*>(t->GetEditedCell(r, c));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return editor;
}

TEST(LiveSpelling, WordsAreSplitAtDelimitersAmpersandsAndOuterApostrophes) {
  struct Case {
    const char* text;
    std::vector<QString> words;
  };
  const Case cases[] = {
      {"don't stop", {"don't", "stop"}},
      // The typographic apostrophe is one of the delimiters, and still belongs to the word it stands in.
      {"don\u2019t stop", {"don\u2019t", "stop"}},
      {"say \u2018word\u2019", {"say", "word"}},
      {"say 'word'", {"say", "word"}},
      {"a&b", {"a", "b"}},
      {"dogs' bones, (cats)", {"dogs", "bones", "cats"}},
      {"  ", {}},
  };
  for (const Case& c : cases) {
    SpellingEditor ed;
    ed.Data().AddNL(QString::fromUtf8(c.text), 0, 0);
    ed.Format();
    ed.StartLiveSpelling();
    ed.Settle();
    EXPECT_EQ(ed.Words(), c.words) << c.text;
  }
}

TEST(LiveSpelling, LinksThatLookLikeAddressesAndSymbolTextAreNotChecked) {
  SpellingEditor ed;
  ed.Text(1)->Jump = true;
  ed.Text(2)->Charset = 2;  // symbol
  TRVEditRVData& data = ed.Data();
  data.AddNL("http://www.example.com", 1, 0);
  data.AddNL("someone@example.com", 1, 0);
  data.AddNL("abc", 2, 0);
  data.AddNL("http://www.example.com zzz", 0, 0);
  data.AddNL("zzz", 1, 0);  // a link, but no address: checked
  ed.Format();
  data.GetItem(0)->AddMisspelling(1, 4);  // left from an earlier check
  ed.StartLiveSpelling();
  ed.Settle();
  EXPECT_EQ(ed.Words(), (std::vector<QString>{"http", "www", "example", "com", "zzz", "zzz"}));
  EXPECT_TRUE(ed.Marks(0).isEmpty());
  EXPECT_TRUE(ed.Marks(2).isEmpty());
  EXPECT_EQ(ed.Marks(3), QStringList{"zzz"});
  EXPECT_EQ(ed.Marks(4), QStringList{"zzz"});
  for (int i = 0; i < ed.ItemCount(); ++i) EXPECT_TRUE(data.GetItem(i)->ItemState & rvisSpellChecked) << i;
}

// After an insertion, a paste or a paragraph join the thread goes on in the middle of the item: from the start of
// the word there, and with the item's exclusions still in force.
TEST(LiveSpelling, ARestartInsideAnItemStartsAtItsWordAndKeepsTheExclusions) {
  struct Case {
    const char* name;
    QStringList paras;  // one paragraph each, in text style 0, or "1:" link style, or "2:" symbol style
    std::function<void(SpellingEditor&)> edit;
    std::vector<QString> words;  // asked after the edit
    QString text;                // of item 0 after the edit
    QStringList marks;           // of item 0 after the edit
  };
  auto insertText = [](int itemNo, int offs, const char* text) {
    return [=](SpellingEditor& ed) {
      ed.Caret(itemNo, offs);
      ed.SetCurTextStyleNo(ed.GetItemStyle(itemNo));
      ed.InsertText(QString::fromUtf8(text));
    };
  };
  // The same text in the component's own format, made by an editor with the same styles.
  auto pasteRVF = [](int itemNo, int offs, const char* text) {
    return [=](SpellingEditor& ed) {
      const int styleNo = ed.GetItemStyle(itemNo);
      SpellingEditor source;
      source.Text(1)->Jump = ed.Text(1)->Jump;
      source.Text(2)->Charset = ed.Text(2)->Charset;
      source.Data().AddNL(QString::fromUtf8(text), styleNo, 0);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      source.SaveRVFToStream(buffer, false);
      buffer.close();
      buffer.open(QIODevice::ReadOnly);
      ed.Caret(itemNo, offs);
      ASSERT_TRUE(ed.InsertRVFFromStreamEd(buffer));
    };
  };
  auto joinWithPrevious = [](int itemNo) {
    return [=](SpellingEditor& ed) {
      ed.Caret(itemNo, 1);
      QTest::keyClick(&ed, Qt::Key_Backspace);
    };
  };
  const Case cases[] = {
      {"typed after a typographic apostrophe", {"good don\u2019t"}, insertText(0, 11, "x"), {"don\u2019tx"},
       "good don\u2019tx", {"don\u2019tx"}},
      {"inserted into a link to an address", {"1:http://www.zzz.com"}, insertText(0, 9, "q"), {},
       "http://wqww.zzz.com", {}},
      {"inserted into symbol text", {"2:abc zzz"}, insertText(0, 6, "q"), {}, "abc zqzz", {}},
      {"pasted into a link to an address", {"1:http://www.zzz.com"}, pasteRVF(0, 9, "q"), {}, "http://wqww.zzz.com",
       {}},
      {"pasted into symbol text", {"2:abc zzz"}, pasteRVF(0, 6, "q"), {}, "abc zqzz", {}},
      {"a link to an address joined from two paragraphs", {"1:www.zzz", "1:qqq.com"}, joinWithPrevious(1), {},
       "www.zzzqqq.com", {}},
      {"symbol text joined from two paragraphs", {"2:zzz", "2:qqq"}, joinWithPrevious(1), {}, "zzzqqq", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TManualSpellingClock clock;
    SpellingEditor ed;
    ed.Text(1)->Jump = true;
    ed.Text(2)->Charset = 2;  // symbol
    for (const QString& para : c.paras) {
      const bool styled = para.size() > 2 && para[1] == u':';
      ed.Data().AddNL(styled ? para.mid(2) : para, styled ? para[0].digitValue() : 0, 0);
    }
    ed.Format();
    ed.StartLiveSpelling();
    ed.Settle();
    EXPECT_TRUE(ed.Marks(0).isEmpty());
    ed.ForgetWords();
    c.edit(ed);
    ed.Settle();
    clock.Advance(50);
    ed.Settle();
    ASSERT_EQ(ed.RVData->GetItemTextW(0), c.text) << ed.Dump().toStdString();
    EXPECT_EQ(ed.Words(), c.words);
    EXPECT_EQ(ed.Marks(0), c.marks);
  }
}

TEST(LiveSpelling, EditsKeepTheThreadDelayingUntilFiftyMillisecondsAfterTheLast) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  ed.Data().AddNL("the screen shows good", 0, 0);
  ed.Format();
  ed.StartLiveSpelling();
  ed.Settle();
  TRVWordEnumThread* thread = ed.WordEnumThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->priority(), QThread::LowestPriority);
  ed.ForgetWords();
  ed.Caret(0, 22);
  // Two letters and a space 40 ms apart; the space completes "goodxy", which is checked again.
  for (const char key : {'x', 'y', ' '}) {
    QTest::keyClick(&ed, key);
    ed.Settle();
    EXPECT_TRUE(thread->Delaying());
    clock.Advance(40);
    ed.Settle();
    EXPECT_TRUE(thread->Delaying()) << key;
  }
  clock.Advance(9);
  ed.Settle();
  EXPECT_TRUE(thread->Delaying());
  EXPECT_TRUE(ed.Words().empty());
  clock.Advance(1);
  ed.Settle();
  EXPECT_FALSE(thread->Delaying());
  EXPECT_EQ(ed.Words(), (std::vector<QString>{"the", "screen", "shows", "goodxy"}));
  EXPECT_EQ(ed.Marks(0), QStringList{"goodxy"});
}

TEST(LiveSpelling, APendingPositionStaysUntilAnEarlierOneOrAnotherDocumentComes) {
  TEditor first, second;
  TRVWordEnumThread thread;
  TCustomRVData* a = first.RVData.get();
  TCustomRVData* b = second.RVData.get();
  thread.LaterSetBackTo(a, 5, 3);
  thread.LaterSetBackTo(a, 7, 1);
  EXPECT_EQ(std::tuple(thread.NextRVData, thread.NextItemNo, thread.NextOffs), std::tuple(a, 5, 3));
  thread.LaterSetBackTo(a, 5, 4);
  EXPECT_EQ(thread.NextOffs, 3);
  thread.LaterSetBackTo(a, 5, 1);
  EXPECT_EQ(std::tuple(thread.NextRVData, thread.NextItemNo, thread.NextOffs), std::tuple(a, 5, 1));
  thread.LaterSetBackTo(b, 9, 9);
  EXPECT_EQ(std::tuple(thread.NextRVData, thread.NextItemNo, thread.NextOffs), std::tuple(b, 9, 9));
}

TEST(LiveSpelling, ATypedMisspeltWordIsUnderlinedAndCorrectingItRemovesTheMark) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.Data().AddNL("the text", 0, 0);
  ed.Format();
  ed.Caret(0, 9);
  QTest::keyClicks(&ed, " helo good");
  ed.Settle();  // the thread starts its delay before the clock moves on
  clock.Advance(50);
  ed.Settle();
  ASSERT_NE(ed.WordEnumThread(), nullptr) << "the first change starts live spelling";
  EXPECT_EQ(ed.Marks(0), QStringList{"helo"});
  QApplication::processEvents();
  const QImage image = ed.viewport()->grab().toImage();
  ASSERT_TRUE(image.save(tavrino::test::OutputPath("spelling.png")));
  auto redPixels = [](const QImage& picture) {
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) red += picture.pixelColor(x, y) == QColor(Qt::red);
    return red;
  };
  EXPECT_GT(redPixels(image), 6) << "a zigzag under the word";

  ed.Caret(0, 13);  // after "hel"
  QTest::keyClick(&ed, 'l');
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  EXPECT_EQ(ed.RVData->GetItemTextW(0), "the text hello good");
  EXPECT_TRUE(ed.Marks(0).isEmpty());
  QApplication::processEvents();
  EXPECT_EQ(redPixels(ed.viewport()->grab().toImage()), 0);
}

TEST(LiveSpelling, LeavingATypedWordChecksIt) {
  struct Case {
    const char* name;
    std::function<void(SpellingEditor&)> leave;
  };
  const Case cases[] = {
      {"arrow key", [](SpellingEditor& ed) { QTest::keyClick(&ed, Qt::Key_Home); }},
      {"search hit", [](SpellingEditor& ed) { EXPECT_TRUE(ed.SearchText("the", rvseoMatchCase)); }},
      {"mouse click",
       [](SpellingEditor& ed) { QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(0, 2)); }},
      {"selection set by the program", [](SpellingEditor& ed) { ed.SetSelectionBounds(0, 1, 0, 4); }},
      {"select all", [](SpellingEditor& ed) { ed.SelectAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TManualSpellingClock clock;
    SpellingEditor ed;
    ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
    ed.CheckParagraphs({"the text"});
    ed.Caret(0, 7);
    QTest::keyClicks(&ed, "x");
    ed.Settle();
    clock.Advance(50);
    ed.Settle();
    ASSERT_TRUE(ed.Marks(0).isEmpty()) << "the word being typed into waits";
    c.leave(ed);
    ed.Settle();
    clock.Advance(50);
    ed.Settle();
    EXPECT_EQ(ed.Marks(0), QStringList{"texxt"});
  }
}

TEST(LiveSpelling, DeletingTheWrongLetterRemovesTheMarkAndAValidatedWordLosesItsMarksEverywhere) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  ed.CheckParagraphs({"hxello zzz", "good zzz"});
  ASSERT_EQ(ed.Marks(0), (QStringList{"hxello", "zzz"}));
  ASSERT_EQ(ed.Marks(1), QStringList{"zzz"});

  ed.Caret(0, 3);  // after "hx"
  QTest::keyClick(&ed, Qt::Key_Backspace);
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  EXPECT_EQ(ed.RVData->GetItemTextW(0), "hello zzz");
  EXPECT_EQ(ed.Marks(0), QStringList{"zzz"});

  ed.LiveSpellingValidateWord(QStringLiteral("zzz"));
  EXPECT_TRUE(ed.Marks(0).isEmpty());
  EXPECT_TRUE(ed.Marks(1).isEmpty());
  // Nothing was edited: the checked items are not walked again.
  ed.ForgetWords();
  ed.ContinueLiveSpelling();
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  EXPECT_TRUE(ed.Marks(0).isEmpty());
  EXPECT_TRUE(ed.Marks(1).isEmpty());
  EXPECT_TRUE(ed.Words().empty());
}

TEST(LiveSpelling, TheThreadMarksThroughTheMainThreadsEventQueue) {
  SpellingEditor ed;
  ed.Data().AddNL("zzz good qqq", 0, 0);
  ed.Format();
  ed.StartLiveSpelling();
  TRVWordEnumThread* thread = ed.WordEnumThread();
  ASSERT_NE(thread, nullptr);
  // Only the event loop runs here: each mark waits for it.
  QDeadlineTimer deadline(20000);
  while (!thread->Suspended() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(thread->Suspended());
  EXPECT_EQ(ed.Marks(0), (QStringList{"zzz", "qqq"}));
  EXPECT_EQ(ed.Words(), (std::vector<QString>{"zzz", "good", "qqq"}));
}

TEST(LiveSpelling, ClearingTheResultsEndsTheThreadAndLeavesNoMark) {
  SpellingEditor ed;
  TRVEditRVData& data = ed.Data();
  ed.CheckParagraphs({"zzz good", "qqq"});
  ASSERT_EQ(ed.Marks(0), QStringList{"zzz"});
  ed.ClearLiveSpellingResults();
  EXPECT_EQ(ed.WordEnumThread(), nullptr);
  for (int i = 0; i < ed.ItemCount(); ++i) {
    EXPECT_FALSE(data.GetItem(i)->WordPaintList) << i;
    EXPECT_FALSE(data.GetItem(i)->ItemState & rvisSpellChecked) << i;
  }
}

TEST(LiveSpelling, StopWaitsForTheWordInCheckEvenWhenNotAskedToWaitForADelay) {
  SpellingEditor ed;
  std::atomic<bool> entered{false}, release{false}, callbackDone{false}, stopReturned{false};
  std::atomic<bool> stopReturnedBeforeRelease{false};
  ed.OnSpellingCheck = [&](TCustomDaruZade*, const QString&, int, bool& misspelled) {
    entered = true;
    while (!release) std::this_thread::yield();
    misspelled = false;
    callbackDone = true;
  };
  ed.Data().AddNL("one two", 0, 0);
  ed.Format();
  ed.StartLiveSpelling();
  TRVWordEnumThread* thread = ed.WordEnumThread();
  while (!entered) std::this_thread::yield();
  std::thread releaser([&] {
    while (thread->StopWorking() != 1) std::this_thread::yield();
    stopReturnedBeforeRelease = stopReturned.load();
    release = true;
  });
  thread->Stop(false, false);
  stopReturned = true;
  releaser.join();
  EXPECT_FALSE(stopReturnedBeforeRelease);
  EXPECT_TRUE(callbackDone);
  EXPECT_TRUE(thread->Suspended());
  ed.OnSpellingCheck = nullptr;
}


// An open cell's items are held by its editor: the thread checks them there, and the editor shows the marks.
TEST(LiveSpelling, CellsAreCheckedInOrderAndAWordTypedIntoAnOpenCellIsMarkedInItsEditor) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  ed.activateWindow();
  QApplication::setActiveWindow(&ed);
  TRVTableItemInfo* t = AddCellsDocument(ed);
  ed.StartLiveSpelling();
  ed.Settle();
  EXPECT_EQ(ed.Words(),
            (std::vector<QString>{"good", "qqa", "the", "text", "nnx", "nny", "good", "good", "qqz"}));
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  TCustomRVData& items = *cell->RVData;
  ASSERT_EQ(items.GetItemTextW(0), "the text");
  cell->RVData->SetSelectionBounds(0, 7, 0, 7);
  ed.ForgetWords();
  QTest::keyClicks(cell, "x");
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  cell->LastInvalidRect = QRect();
  QTest::keyClick(cell, Qt::Key_Home);  // leaves the word
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  ASSERT_EQ(items.GetItemTextW(0), "the texxt");
  EXPECT_EQ(ed.Words(), (std::vector<QString>{"the", "texxt"}));
  int offs = 0, length = 0;
  EXPECT_TRUE(items.GetItem(0)->GetMisspelling(5, offs, length));
  EXPECT_EQ(std::make_pair(offs, length), std::make_pair(5, 5));
  const TRVDrawLineInfo* word = (*cell->RVData->DrawItems)[0];
  EXPECT_TRUE(cell->LastInvalidRect.intersects(QRect(word->Left, word->Top, word->Width, word->Height)))
      << "the cell's editor shows the mark";
}

// A word marked in a closed cell, or in a table nested in one, is repainted where the editor shows it, as a word
// of the editor's own text is: its box grown by 3 in the editor's client area.
TEST(LiveSpelling, AMarkInAClosedCellRepaintsTheWordWhereTheEditorShowsIt) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  TRVTableItemInfo* t = AddCellsDocument(ed);
  t->GetCell(0, 1)->Clear();
  t->GetCell(0, 1)->AddNL("qqc", 0, 0);
  ed.Format();
  ed.Invalidated.clear();
  ed.StartLiveSpelling();
  ed.Settle();
  auto* nested = dynamic_cast<TRVTableItemInfo*>(t->GetCell(0, 0)->GetItem(1));
  ASSERT_NE(nested, nullptr);
  struct Case {
    const char* name;
    TCustomRVFormattedData* data;
  };
  const Case cases[] = {{"the editor's text", static_cast<TCustomRVFormattedData*>(ed.RVData.get())},
                        {"a closed cell", t->GetCell(0, 1)},
                        {"a table nested in a closed cell", nested->GetCell(0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect box;
    ASSERT_TRUE(ed.GetItemCoordsEx(c.data, 0, 0, false, box));
    box = box.translated(-ed.RVData->GetHOffs(), -ed.RVData->GetVOffs()).adjusted(-3, -3, 3, 3);
    EXPECT_NE(std::find(ed.Invalidated.begin(), ed.Invalidated.end(), box), ed.Invalidated.end());
  }
}

// A table inside an open cell is still in the document: the thread set back into one of its cells goes on from
// there instead of dropping the place.
TEST(LiveSpelling, APlaceInATableInsideAnOpenCellIsKept) {
  TManualSpellingClock clock;
  SpellingEditor ed;
  TRVTableItemInfo* t = AddCellsDocument(ed);
  ed.StartLiveSpelling();
  ed.Settle();
  auto* nested = dynamic_cast<TRVTableItemInfo*>(t->GetCell(0, 0)->GetItem(1));
  ASSERT_NE(nested, nullptr);
  TRVTableCellData* inner = nested->GetCell(0, 1);
  ASSERT_NE(OpenCell(t, 0, 0), nullptr);
  ASSERT_EQ(t->GetCell(0, 0)->ItemCount(), 0) << "the cell's items are in its editor";
  TRVWordEnumThread* thread = ed.WordEnumThread();
  ASSERT_NE(thread, nullptr);
  ed.Settle();
  ed.ForgetWords();
  thread->Stop(false, true);
  inner->GetItem(0)->ItemState &= ~TRVItemStates(rvisSpellChecked);
  thread->LaterSetBackTo(inner, 0, 1);
  thread->ContinueCheckWithoutResuming();
  EXPECT_EQ(thread->CurRVData(), inner);
  thread->DoContinueCheck();
  ed.Settle();
  clock.Advance(50);
  ed.Settle();
  const std::vector<QString> words = ed.Words();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "nny");
}

// Opening a cell moves its items into the editor and closing moves them back: the thread, which may be reading
// them, is stopped before they move.
TEST(LiveSpelling, OpeningAndClosingACellStopTheThreadBeforeTheItemsMove) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "opening");
    SpellingEditor ed;
    TRVTableItemInfo* t = AddCellsDocument(ed);
    TRVTableCellData* cell = t->GetCell(0, 1);
    TRVTableInplaceEdit* open = closing ? OpenCell(t, 0, 1) : nullptr;
    ASSERT_EQ(closing, open != nullptr);
    std::atomic<bool> entered{false}, release{false}, changed{false};
    std::atomic<int> cellItemsAtStop{-1};
    ed.OnSpellingCheck = [&](TCustomDaruZade*, const QString& word, int, bool& misspelled) {
      misspelled = false;
      if (word != "good" || ed.WordEnumThread()->CurRVData() != cell) return;
      entered = true;
      while (!release) std::this_thread::yield();
    };
    ed.StartLiveSpelling();
    // Only a thread that never reaches the cell's word waits this long.
    QDeadlineTimer deadline(20000);
    while (!entered && !deadline.hasExpired()) std::this_thread::yield();
    ASSERT_TRUE(entered) << "the word in the cell is checked";
    TRVWordEnumThread* thread = ed.WordEnumThread();
    std::thread releaser([&] {
      while (thread->StopWorking() != 1 && !changed) std::this_thread::yield();
      // The main thread waits in the stop here: the cell is as the stop found it.
      if (!changed) cellItemsAtStop = cell->ItemCount();
      release = true;
    });
    if (closing)
      ed.Data().DestroyInplaceEditor();
    else
      ASSERT_NE(OpenCell(t, 0, 1), nullptr);
    changed = true;
    releaser.join();
    EXPECT_EQ(cellItemsAtStop, closing ? 0 : 1) << "stopped before the items moved (-1: not stopped)";
    ed.Settle();
    ed.OnSpellingCheck = nullptr;
  }
}

}  // namespace
}  // namespace tavrino::rv::test
