// The design window of a screen: zoom and page buttons (its own and the main window's skinned bar),
// closing, and clicks that select the program shown.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <atomic>
#include <functional>

#include "app/base/messageboxes.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/spinedit.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "programsfixture.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class ScreenDesign : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    file = CopyOfData(QStringLiteral("screendoc/programs.xml"));
    OpenThroughMenu(file);
    screen = TopNode(1);
    design = Design(screen);
    ASSERT_TRUE(design);
  }
  QString StoredStep() { return window->ScreenDataOf(screen)->XML()->GetAttribute(dockey::ZoomStep); }
  // A dot of program 1 that no area covers.
  QPoint EmptyDot() const { return QPoint(230, 110) * design->LEDScreen1->Size(); }

  QString file;
  rz::TTreeNode* screen = nullptr;
  QPointer<TfmScreenDesign> design;
};

TEST_F(ScreenDesign, ZoomButtonsOfBothBarsStepWithinRangeAndStoreTheStep) {
  Click(screen);
  // The skinned bar presses the selected screen's own buttons.
  QTest::mouseClick(window->sbOriginal, Qt::LeftButton);
  EXPECT_EQ(design->LEDScreen1->Step(), -1);
  EXPECT_EQ(StoredStep(), QStringLiteral("-1"));
  window->ScreenDataOf(screen)->XML()->SetAttribute(dockey::ZoomStep, QStringLiteral("kept"));
  design->SpeedButton5->Click();  // already at -1
  EXPECT_EQ(design->LEDScreen1->Step(), -1);
  EXPECT_EQ(StoredStep(), QStringLiteral("kept"));
  design->SpeedButton4->Click();
  QTest::mouseClick(window->sbEnlarge, Qt::LeftButton);
  EXPECT_EQ(design->LEDScreen1->Step(), 1);
  EXPECT_EQ(StoredStep(), QStringLiteral("1"));
  EXPECT_EQ(design->lbZoom->text(), QStringLiteral("300%"));
  EXPECT_EQ(window->lbZoomSize->text(), QStringLiteral("300%"));
  for (int i = 0; i < 3; ++i) design->SpeedButton4->Click();
  EXPECT_EQ(design->LEDScreen1->Step(), 4);
  window->ScreenDataOf(screen)->XML()->SetAttribute(dockey::ZoomStep, QStringLiteral("kept"));
  QTest::mouseClick(window->sbEnlarge, Qt::LeftButton);  // already at 4
  EXPECT_EQ(design->LEDScreen1->Step(), 4);
  EXPECT_EQ(StoredStep(), QStringLiteral("kept"));
  QTest::mouseClick(window->sbNarrow, Qt::LeftButton);
  EXPECT_EQ(design->LEDScreen1->Step(), 3);
  EXPECT_EQ(window->lbZoomSize->text(), QStringLiteral("900%"));
}

// The zoom and page bar: five flat, see-through 32 x 24 buttons without captions, each a 24 x 24 picture
// of the bar's list, with its hint; a person looks at the bar, and at a button under the mouse.
TEST_F(ScreenDesign, ZoomAndPageBarShowsFlatPictureButtonsWithHints) {
  Click(screen);
  const struct {
    skin::TbsSkinSpeedButton* Button;
    const char* Name;
    int Image;
    const char* Hint;
  } rows[] = {{window->sbPrevious, "btnPrevPage", 5, "前一页"},
              {window->sbNext, "btnNextPage", 6, "后一页"},
              {window->sbOriginal, "btnZoom", 2, "原始大小"},
              {window->sbEnlarge, "btnZoomIn", 0, "放大"},
              {window->sbNarrow, "btnZoomOut", 1, "缩小"}};
  skin::TbsSkinToolBar* bar = window->rzplScreenControl;
  ASSERT_TRUE(bar->Images());
  EXPECT_EQ(QSize(bar->Images()->Width(), bar->Images()->Height()), QSize(24, 24));
  EXPECT_EQ(bar->height(), 24);
  EXPECT_TRUE(bar->Flat());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    skin::TbsSkinSpeedButton* b = row.Button;
    EXPECT_EQ(b->objectName(), QLatin1String(row.Name));
    EXPECT_EQ(b->size(), QSize(32, 24));
    EXPECT_TRUE(b->Flat());
    EXPECT_TRUE(b->Transparent());
    EXPECT_TRUE(b->Caption().isEmpty());
    EXPECT_EQ(b->ImageIndex(), row.Image);
    EXPECT_FALSE(bar->Images()->Image(row.Image).isNull());
    EXPECT_EQ(b->Hint(), QString::fromUtf8(row.Hint));
    EXPECT_TRUE(b->ShowHint());
  }
  // Every picture differs from the others and shows something.
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) EXPECT_NE(bar->Images()->Image(rows[i].Image), bar->Images()->Image(rows[j].Image));
  bar->grab().save(OutputPath(QStringLiteral("zoom_page_bar.png")));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(window->sbEnlarge, &enter);
  bar->grab().save(OutputPath(QStringLiteral("zoom_page_bar_hot.png")));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window->sbEnlarge, &leave);
  // The design window's own (hidden) bar shows the same pictures and hints.
  EXPECT_EQ(design->SpeedButton4->Glyph(), bar->Images()->Image(0));
  EXPECT_EQ(design->SpeedButton2->toolTip(), QStringLiteral("前一页"));
}

TEST_F(ScreenDesign, NextPageShowsThePageInBothPageBoxes) {
  Click(screen->Item(0)->Item(1));  // the subtitle of two pages
  EXPECT_EQ(window->stPage->text(), QStringLiteral("1/2页"));
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  EXPECT_EQ(design->StaticText1->text(), QStringLiteral("2/2页"));
  EXPECT_EQ(window->stPage->text(), QStringLiteral("2/2页"));
  QTest::mouseClick(window->sbNext, Qt::LeftButton);  // no page after the last
  EXPECT_EQ(window->stPage->text(), QStringLiteral("2/2页"));
  design->SpeedButton2->Click();
  EXPECT_EQ(design->LEDScreen1->ActiveElement()->ActivePageIndex(), 0);
  EXPECT_EQ(window->stPage->text(), QStringLiteral("1/2页"));

  // A GIF area without a picture, shown again from its document, has no page.
  QTest::mouseClick(window->rztbGif, Qt::LeftButton);
  rz::TTreeNode* gif = Tree().Selected();
  Click(screen->Item(0));
  Click(gif);
  ASSERT_EQ(design->LEDScreen1->ActiveElement()->PageCount(), 0);
  EXPECT_EQ(window->stPage->text(), QStringLiteral("0/0页"));
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  EXPECT_EQ(design->StaticText1->text(), QStringLiteral("0/0页"));
}

// A zoom shows the page turned to, as the page boxes still say, also inside a program's patterned border.
TEST_F(ScreenDesign, ZoomKeepsThePageTurnedToInsideAPatternedBorder) {
  const IFreeNode program = window->GetProgramXML(screen->Item(0));
  program->SetAttribute(dockey::BorderStyle, QStringLiteral("3"));
  program->SetAttribute(dockey::BorderCustom, QStringLiteral("01 00 08 00 02 FF 0F"));
  program->SetAttribute(dockey::BorderSize, QStringLiteral("2"));
  design->ProgramID.clear();
  Click(screen->Item(0));
  ASSERT_EQ(design->LEDScreen1->LEDBorder().BorderSize(), 2);
  Click(screen->Item(0)->Item(1));  // the subtitle, of more pages inside the border
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  TLEDElement* subtitle = design->LEDScreen1->ActiveElement();
  ASSERT_EQ(subtitle->ActivePageIndex(), 1);
  const QImage second = subtitle->ActivePage().copy();
  const QString pageBox = window->stPage->text();
  ASSERT_TRUE(pageBox.startsWith(QStringLiteral("2/")));
  QTest::mouseClick(window->sbEnlarge, Qt::LeftButton);
  ASSERT_EQ(design->LEDScreen1->Step(), 2);
  EXPECT_EQ(subtitle->ActivePageIndex(), 1);
  EXPECT_EQ(subtitle->ActivePage(), second);
  EXPECT_EQ(window->stPage->text(), pageBox);
}

// The common page's edits that show the area from its first page again (a border's direction or colour,
// another effect) say so in both page boxes; a new speed keeps the page and its boxes.
TEST_F(ScreenDesign, PageBoxesFollowTheCommonPagesEdits) {
  const struct {
    const char* Name;
    std::function<QWidget*(TfmMain*)> Control;
    bool FirstPage;
  } rows[] = {{"border direction", [](TfmMain* w) -> QWidget* { return w->edtDirect1; }, true},
              {"border colour", [](TfmMain* w) -> QWidget* { return w->edtBorderColor1; }, true},
              {"effect", [](TfmMain* w) -> QWidget* { return w->edtAnimateStyle; }, true},
              {"speed", [](TfmMain* w) -> QWidget* { return w->edtMoveSpeed; }, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Click(screen->Item(0));
    Click(screen->Item(0)->Item(1));  // the subtitle of two pages
    QTest::mouseClick(window->sbNext, Qt::LeftButton);
    TLEDElement* subtitle = design->LEDScreen1->ActiveElement();
    ASSERT_EQ(subtitle->ActivePageIndex(), 1);
    QWidget* control = row.Control(window.get());
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Down);
    QCoreApplication::sendPostedEvents();
    const QString shown = row.FirstPage ? QStringLiteral("1/2页") : QStringLiteral("2/2页");
    EXPECT_EQ(subtitle->ActivePageIndex(), row.FirstPage ? 0 : 1);
    EXPECT_EQ(design->StaticText1->text(), shown);
    EXPECT_EQ(window->stPage->text(), shown);
  }
}

// Preview plays an area's pages from its first and leaves it on its first: the page boxes say so, not the
// page turned to before.
TEST_F(ScreenDesign, PreviewOffShowsTheFirstPageInBothPageBoxes) {
  Click(screen->Item(0)->Item(1));  // the subtitle of two pages
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  ASSERT_EQ(window->stPage->text(), QStringLiteral("2/2页"));
  window->rztbPreview->Click();
  ASSERT_TRUE(design->Preview());
  window->rztbPreview->Click();
  ASSERT_FALSE(design->Preview());
  EXPECT_EQ(design->LEDScreen1->ActiveElement()->ActivePageIndex(), 0);
  EXPECT_EQ(design->StaticText1->text(), QStringLiteral("1/2页"));
  EXPECT_EQ(window->stPage->text(), QStringLiteral("1/2页"));
}

// In preview the page buttons of both bars bring the page in with the area's effect: the dots on show are the
// page the page boxes name, and the pages go on from it.
TEST_F(ScreenDesign, PageButtonsInPreviewBringThePageInWithTheEffect) {
  uint32_t now = 100000;
  SetTickSource([&now] { return now; });
  const auto realClock = qScopeGuard([] { SetTickSource({}); });
  Click(screen->Item(0)->Item(1));  // the subtitle of two pages
  TLEDElement* subtitle = design->LEDScreen1->ActiveElement();
  // The dots of each page as the design shows them.
  const QImage first = subtitle->MartrixBitmap().copy();
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  const QImage second = subtitle->MartrixBitmap().copy();
  ASSERT_NE(first, second);
  QTest::mouseClick(window->sbPrevious, Qt::LeftButton);
  // An effect that moves the page in.
  window->edtAnimateStyle->setFocus();
  QTest::keyClick(window->edtAnimateStyle, Qt::Key_Down);
  ASSERT_GT(subtitle->AnimateStyle(), 1);
  const int stay = subtitle->StaySeconds();
  window->rztbPreview->Click();
  ASSERT_TRUE(design->Preview());
  const auto shown = [&] {
    const QImage& dots = subtitle->MartrixBitmap();
    return dots == first ? 0 : dots == second ? 1 : -1;
  };
  const auto playRun = [&] {
    for (int i = 0; i < 1000 && !subtitle->AnimateIntf()->HasFinished(); ++i) subtitle->DoAnimateTimer();
  };
  playRun();
  ASSERT_EQ(shown(), 0);
  const std::function<void()> presses[] = {[&] { QTest::mouseClick(window->sbNext, Qt::LeftButton); },
                                           [&] { design->SpeedButton2->Click(); },
                                           [&] { design->SpeedButton1->Click(); }};
  for (const auto& press : presses) {
    press();
    playRun();
    const int page = subtitle->ActivePageIndex();
    EXPECT_EQ(shown(), page);
    EXPECT_EQ(window->stPage->text(), QStringLiteral("%1/2页").arg(page + 1));
    EXPECT_EQ(design->StaticText1->text(), window->stPage->text());
  }
  // After the stay the page after the one turned to comes in.
  ASSERT_EQ(subtitle->ActivePageIndex(), 1);
  subtitle->DoAnimateTimer();  // the stay starts
  now += stay * 1000 + 1;
  subtitle->DoAnimateTimer();
  playRun();
  EXPECT_EQ(subtitle->ActivePageIndex(), 0);
  EXPECT_EQ(shown(), 0);
  window->rztbPreview->Click();
}

// The page box describes the active area: a selected program has none, whichever area was selected before.
TEST_F(ScreenDesign, SelectingAProgramAfterAnAreaEmptiesBothPageBoxes) {
  Click(screen->Item(0)->Item(1));  // the subtitle of two pages
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  ASSERT_EQ(window->stPage->text(), QStringLiteral("2/2页"));
  Click(screen->Item(0));
  EXPECT_EQ(design->StaticText1->text(), QStringLiteral("0/0页"));
  EXPECT_EQ(window->stPage->text(), QStringLiteral("0/0页"));
}

// A small screen's window widens to show its name in the title bar; a long name is cut there instead of
// stretching the window.
TEST_F(ScreenDesign, ASmallScreensWindowShowsItsNameButALongNameDoesNotStretchIt) {
  const QString longName = QString(40, QChar(0x957F));  // 长长长...
  for (const QString& name : {QStringLiteral("小屏幕"), longName}) {
    SCOPED_TRACE(name.size());
    window->EditNewScreen = [name](TScreenProps& p) {
      p.DeviceName = name;
      p.ScreenWidth = 16;
      p.ScreenHeight = 8;
      return true;
    };
    window->N1->trigger();
    TfmScreenDesign* d = Design(Tree().Selected());
    ASSERT_TRUE(d);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->windowTitle().contains(name));
    const int wanted = TitleBarWidth(d->windowTitle());
    if (wanted <= TfmScreenDesign::kMaxTitleWidth) {
      EXPECT_GE(d->width(), wanted);
    } else {
      EXPECT_EQ(d->width(), TfmScreenDesign::kMaxTitleWidth);
    }
  }
  SaveWindow(QStringLiteral("design_longname.png"));
}

TEST_F(ScreenDesign, AClickSelectsTheProgramShownOnceTheEventLoopRuns) {
  Click(screen->Item(0));
  Click(TopNode(0));
  ASSERT_EQ(design->ProgramID, QStringLiteral("N1001"));
  QTest::mouseClick(design->LEDScreen1, Qt::LeftButton, {}, EmptyDot());
  EXPECT_EQ(Tree().Selected(), TopNode(0));
  EXPECT_EQ(design->StaticText1->text(), QStringLiteral("0/0页"));
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), screen->Item(0));
}

TEST_F(ScreenDesign, AClickOnAnotherScreenLeavesTheSelectionWithTheScreenInPreview) {
  Click(screen->Item(0));
  Click(TopNode(0));
  TfmScreenDesign* previewing = Design(TopNode(0));
  window->rztbPreview->Click();
  ASSERT_TRUE(previewing->Preview());
  QTest::mouseClick(design->LEDScreen1, Qt::LeftButton, {}, EmptyDot());
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), TopNode(0));
  EXPECT_FALSE(Tree().isEnabled());
  // The preview button still ends the preview it started, which unlocks the editing again.
  window->rztbPreview->Click();
  EXPECT_FALSE(previewing->Preview());
  EXPECT_FALSE(design->Preview());
  EXPECT_TRUE(Tree().isEnabled());
  EXPECT_TRUE(window->PageControl1->isEnabled());
}

// An area of another screen takes neither a click nor a drag while one screen previews: a click selected it
// in the locked tree and unlocked the toolbar, and a drag moved it with the preview running.
TEST_F(ScreenDesign, AnAreaOfAnotherScreenIsLeftAloneWhileOnePreviews) {
  Click(screen->Item(0));
  Click(TopNode(0));
  TfmScreenDesign* previewing = Design(TopNode(0));
  window->rztbPreview->Click();
  ASSERT_TRUE(previewing->Preview());
  TLEDScreen* other = design->LEDScreen1;
  TLEDElement* picture = other->Element(0);  // 192 x 128 dots at the top left
  const QRect before = picture->BoundsRect();
  const QPoint dot = QPoint(20, 20) * other->Size();
  QTest::mouseClick(other, Qt::LeftButton, {}, dot);
  // A drag is told from a click by the time the button is held.
  std::atomic<uint32_t> now{1000};
  SetTickSource([&now] { return now.load(); });
  const auto realClock = qScopeGuard([] { SetTickSource({}); });
  QTest::mousePress(other, Qt::LeftButton, {}, dot);
  now += 150;
  QTest::mouseMove(other, dot + QPoint(10, 10) * other->Size());
  QTest::mouseRelease(other, Qt::LeftButton, {}, dot + QPoint(10, 10) * other->Size());
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), TopNode(0));
  EXPECT_EQ(other->ActiveElement(), nullptr);
  EXPECT_EQ(picture->BoundsRect(), before);
  EXPECT_EQ(window->GetElementXML(screen->Item(0)->Item(0))->GetAttribute(dockey::Left), QStringLiteral("0"));
  EXPECT_FALSE(window->rztbProgram->isEnabled());
  // The preview over, the area is clicked and selected as before.
  window->rztbPreview->Click();
  QTest::mouseClick(other, Qt::LeftButton, {}, dot);
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), screen->Item(0)->Item(0));
}

TEST_F(ScreenDesign, ActivatingAWindowSelectsItsScreenOnlyWhenTheSelectionIsElsewhere) {
  Click(screen->Item(1));
  Click(TopNode(0));
  window->sbShow->setActiveSubWindow(design);
  EXPECT_EQ(Tree().Selected(), screen->Item(1));  // the program it showed last
  Click(screen->Item(0)->Item(2));
  window->sbShow->setActiveSubWindow(Design(TopNode(0)));
  EXPECT_EQ(Tree().Selected(), TopNode(0));
  window->sbShow->setActiveSubWindow(design);
  EXPECT_EQ(Tree().Selected(), screen->Item(0));
  Click(screen->Item(0)->Item(2));
  design->FormActivate();  // its own screen is selected: nothing changes
  EXPECT_EQ(Tree().Selected(), screen->Item(0)->Item(2));
}

TEST_F(ScreenDesign, ClosingIsRefusedInPreviewAndForTheOnlyScreen) {
  Click(screen->Item(0));
  window->rztbPreview->Click();
  NextAnswer = true;
  design->close();
  EXPECT_TRUE(design);
  EXPECT_TRUE(Messages().empty());
  window->rztbPreview->Click();

  // The default screen goes; the last one left cannot.
  TfmScreenDesign* first = Design(TopNode(0));
  first->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
  design->close();
  EXPECT_TRUE(design);
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
}

// While one screen previews, the close box of another screen's window is refused as its own would be:
// closing it used to unlock the toolbar, so areas could be added to the screen still previewing.
TEST_F(ScreenDesign, AnotherScreenStaysOpenWhileOnePreviews) {
  Click(screen->Item(0));
  window->rztbPreview->Click();
  ASSERT_TRUE(design->Preview());
  NextAnswer = true;
  QPointer<TfmScreenDesign> other = Design(TopNode(0));
  other->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(other);
  EXPECT_EQ(Tree().topLevelItemCount(), 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(design->Preview());
  for (QWidget* button : {static_cast<QWidget*>(window->rztbProgram), static_cast<QWidget*>(window->rztbSubtitle),
                          static_cast<QWidget*>(window->btnSendProgram)})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  // The preview over, it closes.
  window->rztbPreview->Click();
  other->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(other);
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
}

TEST_F(ScreenDesign, NoClickSelectsDuringTheCloseQuestionAndNoKeepsTheScreen) {
  rz::TTreeNode* area = screen->Item(0)->Item(5);
  Click(area);
  SetMessageSink([this](TMsgKind kind, const QString& caption, const QString& text) {
    Messages().push_back({kind, caption, text});
    QTest::mouseClick(design->LEDScreen1, Qt::LeftButton, {}, EmptyDot());
    return false;
  });
  design->close();
  SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
    Messages().push_back({kind, caption, text});
    return NextAnswer;
  });
  ASSERT_EQ(Messages().size(), 1u);
  // The screen's name, not the caption the selected area left with its place and size.
  EXPECT_EQ(Messages()[0].Text, QStringLiteral("确定要关闭“节目屏”吗？"));
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), area);
  EXPECT_TRUE(design);
  EXPECT_FALSE(design->Closing());
  // Afterwards a click selects the program again.
  QTest::mouseClick(design->LEDScreen1, Qt::LeftButton, {}, EmptyDot());
  QCoreApplication::processEvents();
  EXPECT_EQ(Tree().Selected(), screen->Item(0));
}

TEST_F(ScreenDesign, ClosingSavesTheScreenFirstAndAFailedSaveKeepsItUnlessTheUserLetsItGo) {
  Click(screen->Item(0));
  window->GetProgramXML(screen->Item(0))->SetAttribute(dockey::Name, QStringLiteral("改过的节目"));
  // Yes to closing, no to losing the changes the save could not write.
  SetMessageSink([this](TMsgKind kind, const QString& caption, const QString& text) {
    Messages().push_back({kind, caption, text});
    return !text.contains(FolderName);
  });
  // A file name that is a folder cannot be written.
  TScreenData* data = window->ScreenDataOf(screen);
  data->SetFileName(FolderName);
  design->close();
  SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
    Messages().push_back({kind, caption, text});
    return NextAnswer;
  });
  EXPECT_TRUE(design);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].Kind, TMsgKind::mkQuestion);
  EXPECT_TRUE(Messages()[1].Text.contains(FolderName)) << Messages()[1].Text.toStdString();
  EXPECT_EQ(Tree().topLevelItemCount(), 2);

  NextAnswer = true;
  data->SetFileName(file);
  dm->Ini().WriteString(QStringLiteral("UnCloseFile"), QFileInfo(file).fileName(), QStringLiteral("x"));
  design->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(design);
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
  EXPECT_FALSE(dm->Ini().ValueExists(QStringLiteral("UnCloseFile"), QFileInfo(file).fileName()));
  IFreeNode saved = LoadScreenDocument(file);
  EXPECT_EQ(saved->ChildNodes(0)->GetAttribute(dockey::Name), QStringLiteral("改过的节目"));
}

TEST(TreeNodeData, NamesAreFreshAndOfTheStoredForm) {
  const TNodeData a, b;
  EXPECT_NE(a.GUID(), b.GUID());
  const QRegularExpression form(QStringLiteral("\\AN[0-9]{1,10}\\z"));
  EXPECT_TRUE(form.match(a.GUID()).hasMatch()) << a.GUID().toStdString();
  EXPECT_TRUE(form.match(b.GUID()).hasMatch()) << b.GUID().toStdString();
  const TScreenData screen;
  EXPECT_EQ(screen.XML()->NodeName(), QStringLiteral("显示屏"));
}

}  // namespace
