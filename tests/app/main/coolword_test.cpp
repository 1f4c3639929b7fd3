// Cool-word areas on the real main window: the add button's welcome word and its first GIF, the editor
// as a modal dialog (debounced rebuilds off the main thread, undo, effects, save), the pending rebuild
// that goes to its own area when another one is selected, and what the document keeps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>
#include <QThreadPool>
#include <atomic>

#include "app/base/backgroundwork.h"
#include "app/dialogs/animatewordedit.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treenode.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/toolbutton.h"
#include "gif/gifimage.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/richedithost.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/base/timer.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

QByteArray GifFileBytes(gif::TGIFImage& gif) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  gif.SaveToStream(buffer);
  return buffer.data();
}

std::unique_ptr<gif::TGIFImage> GifOf(const QByteArray& bytes) {
  auto gif = std::make_unique<gif::TGIFImage>();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  gif->LoadFromStream(buffer);
  return gif;
}

// The plain text of a stored document.
QString DocumentText(const QByteArray& rvf) {
  TRichEditHost host;
  host.LoadRVF(rvf);
  QString text;
  for (int i = 0; i < host.rve().ItemCount(); ++i) text += host.rve().GetItemText(i);
  return text;
}

class CoolWords : public OwnDataFolderFixture {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    OwnDataFolderFixture::SetUp();
    SetTickSource([this] { return now.load(); });
    window->EditNewScreen = [](TScreenProps& p) {
      p.DeviceName = QStringLiteral("炫酷屏");
      p.ScreenWidth = 128;
      p.ScreenHeight = 32;
      p.ScreenColorIndex = 0;
      return true;
    };
    window->N1->trigger();
    screen = Tree().Selected();
    window->rztbProgramClick();
    program = Tree().Selected();
    Messages().clear();
  }
  void TearDown() override {
    SetTickSource({});
    OwnDataFolderFixture::TearDown();
    TTimer::UseManualClock(false);
  }

  // Adds a cool word; the editor's rebuilds are held until the test runs them.
  rz::TTreeNode* AddCoolWord() {
    QTest::mouseClick(window->rztbCoolWord, Qt::LeftButton);
    TfrmAnimateWord& editor = *window->fmAnimateWord;
    if (!holding) {
      editor.FWordWork->Runner = [this](std::function<void()> job) { held.push_back(std::move(job)); };
      holding = true;
    }
    return Tree().Selected();
  }
  // A cool word whose first GIF is built.
  rz::TTreeNode* AddBuiltCoolWord() {
    rz::TTreeNode* node = AddCoolWord();
    Advance(300);
    Finish();
    return node;
  }
  TfrmAnimateWord& Editor() { return *window->fmAnimateWord; }
  void Finish() {
    std::vector<std::function<void()>> jobs;
    jobs.swap(held);
    for (auto& job : jobs) job();
    QCoreApplication::processEvents();
  }
  void Advance(int ms) {
    now += uint32_t(ms);
    TTimer::Advance(ms);
  }
  IFreeNode Area(rz::TTreeNode* node) { return window->GetElementXML(node); }
  QString ChildText(rz::TTreeNode* node, const QString& child) {
    const IFreeNode c = Area(node)->SelectSingleNode(child);
    return c ? c->Text() : QStringLiteral("<missing>");
  }
  QByteArray StoredGif(rz::TTreeNode* node) { return Base64ToGraphic(ChildText(node, dockey::WordGifShow)).Data; }
  TLEDAnimateWord* ElementOf(rz::TTreeNode* node) {
    TLEDScreen* led = Design(screen)->LEDScreen1;
    for (int i = 0; i < led->ElementCount(); ++i)
      if (led->Element(i)->GUID() == GUID(node)) return dynamic_cast<TLEDAnimateWord*>(led->Element(i));
    return nullptr;
  }
  // Opens the editing dialog by double-clicking the preview; Edit runs while it is open.
  void EditInDialog(const std::function<void(TfrmAnimateWord&)>& Edit) {
    Editor().DialogRunner = [&](QDialog& dialog) {
      EXPECT_TRUE(dialog.isWindow());
      EXPECT_TRUE(dialog.isModal());
      Edit(static_cast<TfrmAnimateWord&>(dialog));
      return dialog.result();
    };
    QTest::mouseDClick(Editor().ImgShow, Qt::LeftButton);
  }
  void Type(const QString& text) { QTest::keyClicks(Editor().Rve, text); }

  // Read by the screen timer thread too.
  std::atomic<uint32_t> now{1000};
  bool holding = false;
  std::vector<std::function<void()>> held;
  rz::TTreeNode *screen = nullptr, *program = nullptr;
};

TEST_F(CoolWords, TheAddButtonMakesTheWelcomeWordAndItsGifOnceItIsPlaced) {
  EXPECT_FALSE(window->fmAnimateWord);
  rz::TTreeNode* node = AddCoolWord();
  ASSERT_EQ(node->Text(), QStringLiteral("炫酷字1"));
  TfrmAnimateWord& editor = Editor();
  EXPECT_EQ(editor.parentWidget(), window->tbAnimateWord);
  EXPECT_TRUE(editor.Embedded());
  EXPECT_FALSE(editor.isWindow());
  const IFreeNode area = Area(node);
  EXPECT_EQ(area->GetAttribute(dockey::WordMode), QStringLiteral("0"));
  EXPECT_EQ(ReadAreaRichText(area), editor.DocumentRVF());
  EXPECT_EQ(DocumentText(ReadAreaRichText(area)), LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")));
  ASSERT_EQ(editor.Rve->ItemCount(), 1);
  EXPECT_EQ(editor.rvs->ParaStyles().Items(editor.Rve->GetItemPara(0))->Alignment, rv::rvaCenter);
  // Placed in the top-left quarter of the empty screen and grown to the right as far as the welcome text
  // takes on one line, which the quarter would cut; the editor shows that size.
  const int width = area->GetAttribute(dockey::Width).toInt();
  EXPECT_GT(width, 64);
  EXPECT_LE(width, 128);
  EXPECT_EQ(area->GetAttribute(dockey::Height), QStringLiteral("16"));
  EXPECT_EQ(editor.ShowWidth(), width);
  EXPECT_EQ(editor.ShowHeight(), 16);

  EXPECT_EQ(ChildText(node, dockey::WordGifShow), QString());
  Advance(299);
  EXPECT_TRUE(held.empty());
  Advance(1);
  ASSERT_EQ(held.size(), 1u);
  // Built off the main thread, with the progress beside the preview meanwhile.
  EXPECT_FALSE(editor.lbBuilding->isHidden());
  EXPECT_TRUE(editor.lbBuilding->Caption().startsWith(LangText(QStringLiteral("主界面元素/正在处理"))));
  Finish();
  EXPECT_TRUE(editor.lbBuilding->isHidden());
  auto stored = GifOf(StoredGif(node));
  EXPECT_EQ(stored->Images().Count(), 21);
  EXPECT_EQ(stored->Width(), width);
  const QString file = AppFolders::DataPath(CoolWordGifName(GUID(node)));
  ASSERT_TRUE(QFile::exists(file));
  gif::TGIFImage saved;
  saved.LoadFromFile(file);
  EXPECT_EQ(GifFileBytes(saved), StoredGif(node));
  EXPECT_EQ(ElementOf(node)->WordMode(), IntToGifMode(0));
  EXPECT_EQ(area->GetAttribute(dockey::MaxSize), QString::number(ElementOf(node)->GetElementSize()));

  // The preview plays it.
  for (int i = 0; i < 5; ++i) Advance(60);
  EXPECT_EQ(editor.lbFrameShow->Caption(), QStringLiteral(" 005/021"));
  window->PageControl3->SetActivePage(window->tbAnimateWord);
  SaveWindow(QStringLiteral("coolword_area.png"));

  // Selecting it again writes nothing.
  const QString before = area->XML();
  Click(program);
  Click(node);
  Advance(1000);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(area->XML(), before);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CoolWords, TheDialogRebuildsOnceAfterTheLastEditAndUndoesByteForByte) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  QByteArray start, afterTyping;
  EditInDialog([&](TfrmAnimateWord& form) {
    EXPECT_FALSE(form.plRve->isHidden());
    EXPECT_FALSE(form.RzbtnOk->isHidden());
    EXPECT_TRUE(form.cboAnimateMode->isEnabled());
    QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
    start = form.DocumentRVF();
    Type(QStringLiteral("A"));
    Advance(200);
    Type(QStringLiteral("B"));
    Advance(299);
    EXPECT_TRUE(held.empty());
    Advance(1);
    EXPECT_EQ(held.size(), 1u);
    Finish();
    Advance(1000);
    EXPECT_TRUE(held.empty());
    afterTyping = form.DocumentRVF();
    EXPECT_EQ(ReadAreaRichText(Area(node)), afterTyping);

    QTest::keyClick(form.Rve, Qt::Key_Backspace);
    const QByteArray afterBackspace = form.DocumentRVF();
    EXPECT_NE(afterBackspace, afterTyping);
    for (int i = 0; i < 3; ++i) QTest::keyClick(form.Rve, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.DocumentRVF(), start);
    for (int i = 0; i < 3; ++i) QTest::keyClick(form.Rve, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.DocumentRVF(), afterBackspace);
    Advance(300);
    Finish();
    form.grab().save(OutputPath(QStringLiteral("coolword_editor.png")));
    QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
  });
  TfrmAnimateWord& editor = Editor();
  EXPECT_TRUE(editor.Embedded());
  EXPECT_EQ(editor.parentWidget(), window->tbAnimateWord);
  EXPECT_TRUE(editor.plRve->isHidden());
  EXPECT_TRUE(editor.RzbtnOk->isHidden());
  EXPECT_FALSE(editor.isHidden());
  EXPECT_EQ(DocumentText(ReadAreaRichText(Area(node))),
            LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")) + QStringLiteral("A"));
}

// What a user types into the editor is laid out for the area with its lines broken between words wherever a
// word fits a line alone; a word wider than the whole line still breaks between characters. The preview, the stored GIF and the design screen are built of that layout.
TEST_F(CoolWords, TypedTextBreaksBetweenWordsWhereAWordFitsALine) {
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  window->EditNewScreen = [](TScreenProps& p) {
    p.ScreenWidth = 64;
    p.ScreenHeight = 64;
    p.ScreenColorIndex = 2;
    return true;
  };
  window->N1->trigger();
  screen = Tree().Selected();
  window->rztbProgramClick();
  const struct {
    const char* Name;
    const char16_t* Typed;
    bool WordsWhole;  // every word fits a line alone
  } cases[] = {{"English", u"Welcome to our fresh tea and cake shop", true},
               {"a word wider than a line", u"Incomprehensibilities ok", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rz::TTreeNode* node = AddBuiltCoolWord();
    TLEDAnimateWord* element = ElementOf(node);
    ASSERT_TRUE(element);
    const QString typed = QString::fromUtf16(c.Typed);
    EditInDialog([&](TfrmAnimateWord& form) {
      QTest::keyClick(form.Rve, Qt::Key_A, Qt::ControlModifier);
      Type(typed);
      Advance(300);
      Finish();
      QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
    });
    const TTxtInfo& layout = Editor().AllInfo();
    QStringList lines;
    for (const TTxtEntry& line : layout.FItems) {
      lines << line.Name.trimmed();
      ASSERT_TRUE(line.List());
      EXPECT_LE(line.List()->FInfo.FPos.x() + line.List()->FInfo.FSize.width(), element->ClientWidth()) << line.Name.toStdString();
    }
    EXPECT_EQ(lines.join(QString()).remove(u' '), QString(typed).remove(u' ')) << "nothing lost";
    EXPECT_GT(lines.size(), 1);
    if (c.WordsWhole) {
      EXPECT_EQ(lines.join(u' '), typed) << "a line begins inside a word";
    }
    // The GIF the area stores, which the design screen plays and the card gets, is the one just built.
    EXPECT_EQ(StoredGif(node), GifFileBytes(Editor().Gif()));
    Editor().ShowWordFrame(Editor().Gif().Images().Count());
    Editor().grab().save(OutputPath(QStringLiteral("coolword_typed_%1.png").arg(QString::fromLatin1(c.Name).section(u' ', 0, 0))));
  }
}

// The dialog's toolbar holds every box with its caption in one row, in either language.
TEST_F(CoolWords, TheDialogsToolbarKeepsEachCaptionBesideItsBoxInBothLanguages) {
  AddBuiltCoolWord();
  for (const QString& language : {QStringLiteral("English"), QStringLiteral("中文")}) {
    SCOPED_TRACE(language.toStdString());
    for (TLanguageMenuItem* item : window->LanguageMenuItems())
      if (item->text() == language) item->trigger();
    EditInDialog([&](TfrmAnimateWord& form) {
      QCoreApplication::processEvents();
      rz::TRzToolbar& bar = *form.RzToolbar2;
      for (QWidget* w : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(&bar)) {
          EXPECT_LT(w->y(), bar.RowHeight()) << w->objectName().toStdString();
        }
      EXPECT_EQ(form.lbLine->y() / bar.RowHeight(), form.cboLineInterval->y() / bar.RowHeight());
      const QString tag = language == QLatin1String("English") ? QStringLiteral("english") : QStringLiteral("chinese");
      form.grab().save(OutputPath(QStringLiteral("coolword_editor_%1.png").arg(tag)));
      form.reject();
    });
  }
}

TEST_F(CoolWords, AnEffectRebuildsOffTheMainThreadAsTheSynchronousBuildWould) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  TfrmAnimateWord& editor = Editor();
  const QByteArray previous = StoredGif(node);
  editor.FWordWork->Runner = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
  EditInDialog([&](TfrmAnimateWord& form) {
    form.cboAnimateMode->SetItemIndex(14);
    form.cboAnimateMode->OnChange(form.cboAnimateMode);
    Advance(300);
    // The window answers while the effect is built; the preview keeps the previous GIF meanwhile.
    EXPECT_EQ(GifFileBytes(form.Gif()), previous);
    QTest::mouseClick(form.BtnPause, Qt::LeftButton);
    EXPECT_FALSE(form.IsPlay());
    QTest::mouseClick(form.BtnPlay, Qt::LeftButton);
    EXPECT_TRUE(form.IsPlay());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.FWordWork->Running() == 0; }, 60000));
    QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
  });
  EXPECT_EQ(Area(node)->GetAttribute(dockey::WordMode), QStringLiteral("14"));
  const QByteArray built = StoredGif(node);
  EXPECT_EQ(GifOf(built)->Images().Count(), 70);
  EXPECT_EQ(ElementOf(node)->WordMode(), IntToGifMode(14));
  editor.BuildGifAndShow(IntToGifMode(14));
  EXPECT_EQ(GifFileBytes(editor.Gif()), built);
}

TEST_F(CoolWords, ANewerEditSupersedesARebuildStillRunning) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  EditInDialog([&](TfrmAnimateWord& form) {
    QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
    Type(QStringLiteral("1"));
    Advance(300);
    ASSERT_EQ(held.size(), 1u);
    Type(QStringLiteral("2"));
    Advance(300);
    ASSERT_EQ(held.size(), 2u);
    // The older job ends last; its result is of older text and goes nowhere.
    std::swap(held[0], held[1]);
    Finish();
    QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
  });
  EXPECT_EQ(DocumentText(ReadAreaRichText(Area(node))),
            LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")) + QStringLiteral("12"));
}

TEST_F(CoolWords, SavingAndAtOnceSelectingAnotherAreaKeepsTheEdit) {
  rz::TTreeNode* first = AddBuiltCoolWord();
  TfrmAnimateWord* editor = window->fmAnimateWord;
  rz::TTreeNode* second = AddBuiltCoolWord();
  EXPECT_EQ(window->fmAnimateWord, editor);  // made once
  Click(first);
  EditInDialog([&](TfrmAnimateWord& form) {
    QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
    Type(QStringLiteral("X"));
    QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
  });
  Click(second);
  Finish();
  Advance(1000);
  Finish();
  const QString welcome = LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字"));
  EXPECT_EQ(DocumentText(ReadAreaRichText(Area(first))), welcome + QStringLiteral("X"));
  EXPECT_EQ(DocumentText(ReadAreaRichText(Area(second))), welcome);
  EXPECT_EQ(DocumentText(Editor().DocumentRVF()), welcome);
  EXPECT_EQ(Editor().AreaKey(), GUID(second));
}

// A save within the quiet time, or while the rebuild runs, waits for it: the file holds the typed text
// and the animation made of it, not what the area held before.
TEST_F(CoolWords, ASaveRightAfterAnEditWritesTheEditAndItsGifToTheFile) {
  for (const int quiet : {0, 300}) {
    SCOPED_TRACE(quiet);
    rz::TTreeNode* node = AddBuiltCoolWord();
    // Built at once; the result comes back through the event loop, as from a pool thread.
    Editor().FWordWork->Runner = [](std::function<void()> job) { job(); };
    EditInDialog([&](TfrmAnimateWord& form) {
      QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
      Type(QStringLiteral("Z"));
      QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
    });
    Advance(quiet);
    window->S2->trigger();
    const QString id = Area(node)->GetAttribute(dockey::ID);
    IFreeNode saved;
    const IFreeNode root = LoadScreenDocument(window->ScreenDataOf(node)->FileName());
    for (int p = 0; p < root->ChildCount(); ++p)
      for (int a = 0; a < root->ChildNodes(p)->ChildCount(); ++a)
        if (root->ChildNodes(p)->ChildNodes(a)->GetAttribute(dockey::ID) == id) saved = root->ChildNodes(p)->ChildNodes(a);
    ASSERT_TRUE(saved);
    EXPECT_EQ(DocumentText(ReadAreaRichText(saved)), LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")) + QStringLiteral("Z"));
    EXPECT_EQ(saved->SelectSingleNode(dockey::WordGifShow)->Text(), ChildText(node, dockey::WordGifShow));
    EXPECT_EQ(saved->XML(), Area(node)->XML());
    Editor().FWordWork->Runner = [this](std::function<void()> job) { held.push_back(std::move(job)); };
  }
}

// Going to another program or to the screen right after an edit takes the cool word off the design
// screen while its rebuild still runs: the area still takes the edit and its animation, and shows them
// when its program is shown again.
TEST_F(CoolWords, AnEditReachesItsAreaWhenAnotherProgramIsShownMeanwhile) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  Click(screen);
  window->rztbProgramClick();
  rz::TTreeNode* other = Tree().Selected();
  const QString welcome = LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字"));
  const struct {
    rz::TTreeNode* Next;
    const char* Typed;
  } cases[] = {{other, "Q"}, {screen, "R"}};
  QString expected = welcome;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Click(node);
    EditInDialog([&](TfrmAnimateWord& form) {
      QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
      Type(QLatin1String(c.Typed));
      form.cboAnimateMode->SetItemIndex(9);
      form.cboAnimateMode->OnChange(form.cboAnimateMode);
      QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
    });
    Click(c.Next);
    Finish();
    expected += QLatin1String(c.Typed);
    EXPECT_EQ(DocumentText(ReadAreaRichText(Area(node))), expected);
    EXPECT_EQ(Area(node)->GetAttribute(dockey::WordMode), QStringLiteral("9"));
    EXPECT_EQ(GifOf(StoredGif(node))->Images().Count(), 9);
    gif::TGIFImage saved;
    saved.LoadFromFile(AppFolders::DataPath(CoolWordGifName(GUID(node))));
    EXPECT_EQ(GifFileBytes(saved), StoredGif(node));
    Click(node);
    EXPECT_EQ(DocumentText(Editor().DocumentRVF()), expected);
    EXPECT_EQ(ElementOf(node)->WordMode(), IntToGifMode(9));
    EXPECT_EQ(ElementOf(node)->GifShow().Images().Count(), 9);
    Advance(1000);
    EXPECT_TRUE(held.empty());
  }
  EXPECT_TRUE(Errors().empty());
}

// Adding a cool word right after editing another one: the edit waiting for its rebuild is built for its
// own area's size and effect, not the new area's 64 by 32 and first effect.
TEST_F(CoolWords, AddingACoolWordRightAfterAnEditKeepsTheEditedAreasSizeAndEffect) {
  rz::TTreeNode* first = AddBuiltCoolWord();
  window->edtPW->SetText(QStringLiteral("96"));
  window->edtPWExit();
  EditInDialog([&](TfrmAnimateWord& form) {
    QTest::keyClick(form.Rve, Qt::Key_End, Qt::ControlModifier);
    Type(QStringLiteral("W"));
    form.cboAnimateMode->SetItemIndex(9);
    form.cboAnimateMode->OnChange(form.cboAnimateMode);
    QTest::mouseClick(form.RzbtnOk, Qt::LeftButton);
  });
  rz::TTreeNode* second = AddCoolWord();
  Finish();
  Advance(300);
  Finish();
  EXPECT_EQ(DocumentText(ReadAreaRichText(Area(first))), LangText(QStringLiteral("炫酷字编辑/欢迎使用炫酷字")) + QStringLiteral("W"));
  EXPECT_EQ(Area(first)->GetAttribute(dockey::WordMode), QStringLiteral("9"));
  auto gif = GifOf(StoredGif(first));
  EXPECT_EQ(gif->Images().Count(), 9);
  EXPECT_EQ(gif->Width(), 96);
  // The new one has its own first GIF.
  EXPECT_EQ(Area(second)->GetAttribute(dockey::WordMode), QStringLiteral("0"));
  EXPECT_EQ(GifOf(StoredGif(second))->Images().Count(), 21);
}

TEST_F(CoolWords, APictureKeepsThePreviousGifAndSpacesGiveOneBlackFrame) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  const QByteArray previous = StoredGif(node);
  TfrmAnimateWord& editor = Editor();
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  editor.Rve->InsertPicture("p", std::make_unique<rv::TBitmap>(red), rv::rvvaBaseline);
  Advance(300);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(StoredGif(node), previous);

  QBuffer empty;
  editor.LoadWordDocument(&empty, true);
  editor.SetAreaKey(GUID(node));
  editor.Rve->AddNL(QStringLiteral("   "), 0, 0);
  editor.Rve->Format();
  editor.cboAnimateModeChange();
  Advance(300);
  Finish();
  auto gif = GifOf(StoredGif(node));
  ASSERT_EQ(gif->Images().Count(), 1);
  const QImage frame = gif->Images()[0]->Bitmap().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(frame.size(), QSize(ElementOf(node)->Width(), ElementOf(node)->Height()));
  bool black = true;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) black = black && (frame.pixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_TRUE(black);
}

// A word holding a picture builds no GIF, but what was typed and the effect chosen are kept in the area: they
// come back when the area is selected again, and the next word of text alone is built with them.
TEST_F(CoolWords, AnEditWithAPictureKeepsTheGifButStoresTheTextAndTheEffect) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  const QByteArray previous = StoredGif(node);
  TfrmAnimateWord& editor = Editor();
  QTest::keyClick(editor.Rve, Qt::Key_End, Qt::ControlModifier);
  Type(QStringLiteral("Z"));
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  editor.Rve->InsertPicture("p", std::make_unique<rv::TBitmap>(red), rv::rvvaBaseline);
  editor.SetModeIndex(6);
  editor.cboAnimateModeChange();
  Advance(300);
  EXPECT_TRUE(held.empty()) << "no GIF is built of a picture";
  const QByteArray document = editor.DocumentRVF();
  EXPECT_EQ(StoredGif(node), previous);
  EXPECT_EQ(ReadAreaRichText(Area(node)), document);
  EXPECT_EQ(Area(node)->GetAttribute(dockey::WordMode), QStringLiteral("6"));

  Click(program);
  Click(node);
  EXPECT_EQ(Editor().DocumentRVF(), document);
  EXPECT_EQ(Editor().ModeIndex(), 6);

  // Another area selected at once, before the quiet time is over: the edit still reaches its own area.
  Type(QStringLiteral("W"));
  const QByteArray again = Editor().DocumentRVF();
  Click(program);
  EXPECT_EQ(ReadAreaRichText(Area(node)), again);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CoolWords, ACorruptDocumentFailsAndLeavesEditorAndAreaAsTheyWere) {
  rz::TTreeNode* first = AddBuiltCoolWord();
  rz::TTreeNode* second = AddBuiltCoolWord();
  Click(first);
  const QByteArray document = Editor().DocumentRVF();
  Area(second)->SelectSingleNode(dockey::Content)->SetText(EncodeBase64Lines(QByteArray("\x10\x00\x00\x00garbage", 11)));
  const QString stored = Area(second)->XML();
  Click(second);
  EXPECT_FALSE(Errors().empty());
  EXPECT_EQ(Editor().DocumentRVF(), document);
  EXPECT_EQ(Editor().AreaKey(), GUID(first));
  EXPECT_EQ(Area(second)->XML(), stored);
}

TEST_F(CoolWords, AnAreaWithAForeignIdentityWritesNoFile) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  Area(node)->SetAttribute(dockey::ID, QStringLiteral("../../escape"));
  const QString file = AppFolders::DataPath(QStringLiteral("tmp/../../escape.gif"));
  Editor().cboAnimateModeChange();
  Advance(300);
  Finish();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(AppFolders::DataPath(QStringLiteral("escape.gif"))));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CoolWords, ResizingTheAreaGivesTheEditorItsNewShowSize) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  window->edtPW->SetText(QStringLiteral("96"));
  window->edtPWExit();
  window->edtPH->SetText(QStringLiteral("16"));
  window->edtPHExit();
  EXPECT_EQ(Area(node)->GetAttribute(dockey::Width), QStringLiteral("96"));
  EXPECT_EQ(Editor().ShowWidth(), 96);
  EXPECT_EQ(Editor().ShowHeight(), 16);
  EXPECT_EQ(Editor().ImgShow->size(), QSize(96, 16));
}

// A cool word made wider or narrower by hand is built again for its new size, as one pulled into the screen
// is: the old animation went to the card, cut or off centre, until its text or effect changed.
TEST_F(CoolWords, ACoolWordResizedByHandIsBuiltAgainForItsNewSize) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  const int width = ElementOf(node)->Width();
  ASSERT_EQ(GifOf(StoredGif(node))->Width(), width);
  for (const int wanted : {width + 16, width - 24}) {
    SCOPED_TRACE(wanted);
    window->edtPW->SetText(QString::number(wanted));
    window->edtPWExit();
    ASSERT_EQ(ElementOf(node)->Width(), wanted);
    Advance(300);
    Finish();
    const QByteArray built = StoredGif(node);
    const auto animation = GifOf(built);
    EXPECT_EQ(animation->Width(), wanted);
    gif::TGIFImage sent;
    sent.LoadFromFile(AppFolders::DataPath(CoolWordGifName(GUID(node))));
    EXPECT_EQ(GifFileBytes(sent), built);
    gif::TGIFImage& shown = ElementOf(node)->GifShow();
    ASSERT_EQ(shown.Images().Count(), animation->Images().Count());
    EXPECT_EQ(shown.Images()[0]->Bitmap(), animation->Images()[0]->Bitmap());
  }
}

// A cool word that its program's display pulls into the screen is cut narrower: its animation is built
// again for the size it has now, as the editor builds it, for the design screen and for the file the
// card is sent from, instead of the old one squeezed into the new room.
TEST_F(CoolWords, ACoolWordPulledNarrowerIsBuiltAgainForItsNewSize) {
  rz::TTreeNode* node = AddBuiltCoolWord();
  const int width = ElementOf(node)->Width();
  ASSERT_EQ(GifOf(StoredGif(node))->Width(), width);
  // Stored reaching out of the 128 dots of the screen by half its width, as a hand-edited file or an
  // older screen size leaves it.
  Area(node)->SetAttribute(dockey::Left, QString::number(128 - width / 2));
  window->rztbProgramClick();
  Click(program);
  ASSERT_EQ(ElementOf(node)->Width(), width / 2);
  const QByteArray pulled = StoredGif(node);
  const auto animation = GifOf(pulled);
  EXPECT_EQ(animation->Width(), width / 2);
  gif::TGIFImage sent;
  sent.LoadFromFile(AppFolders::DataPath(CoolWordGifName(GUID(node))));
  EXPECT_EQ(GifFileBytes(sent), pulled);
  gif::TGIFImage& shown = ElementOf(node)->GifShow();
  ASSERT_EQ(shown.Images().Count(), animation->Images().Count());
  EXPECT_EQ(shown.Images()[0]->Bitmap(), animation->Images()[0]->Bitmap());
  EXPECT_EQ(Area(node)->GetAttribute(dockey::MaxSize), QString::number(ElementOf(node)->GetElementSize()));
  // What the editor builds at the new size when asked again.
  Click(node);
  ASSERT_EQ(Editor().ShowWidth(), width / 2);
  Editor().cboAnimateModeChange();
  Advance(300);
  Finish();
  EXPECT_EQ(StoredGif(node), pulled);
  Design(screen)->grab().save(OutputPath(QStringLiteral("coolword_pulled.png")));
}

}  // namespace
