// The application's flags set for the length of an operation: a raising handler or an early return leaves none set. And
// its windows freed while a question of theirs shows: they touch nothing freed afterwards.
//
// Not rows, as no handler of a user's or a caller's runs between setting and clearing them, and nothing there raises:
// the cool-word editor's and the rich-text panel's FUpdating and FResizingSelf (the lists and style boxes they fill
// tell only the form itself, which the flag silences), the screen parameter dialog's FIsBusy, the custom border
// editor's FIsCheckSize, FIsLock and FIsLoading, and the rich-text scroller's own three flags. The custom border pad's
// press state is no longer kept: a move paints while the event says a button is held.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPointer>
#include <functional>
#include <stdexcept>

#include "app/base/messageboxes.h"
#include "ledscreen/screen/ledscreen.h"
#include "mainwindowfixture.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class AppHandlerSites : public MainWindowFixture {
 public:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/programs.xml")));
    screen = TopNode(1);
    design = Design(screen);
    ASSERT_TRUE(design);
  }
  void TearDown() override {
    SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
      Messages().push_back({kind, caption, text});
      return NextAnswer;
    });
    MainWindowFixture::TearDown();
  }
  // A dot of program 1 that no area covers.
  QPoint EmptyDot() const { return QPoint(230, 110) * design->LEDScreen1->Size(); }
  // The close box pressed: the window's close event, as the window system sends it.
  void CloseBox() {
    QCloseEvent event;
    QCoreApplication::sendEvent(design, &event);
  }

  rz::TTreeNode* screen = nullptr;
  QPointer<TfmScreenDesign> design;
};

TEST_F(AppHandlerSites, AScreenWindowsClosingFlagDoesNotStayBehind) {
  // After a close that did not go through, a click on the screen selects its program again.
  auto expectClicksSelect = [this] {
    ASSERT_TRUE(design);
    EXPECT_FALSE(design->Closing());
    Click(screen->Item(0)->Item(0));
    QTest::mouseClick(design->LEDScreen1, Qt::LeftButton, {}, EmptyDot());
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree().Selected(), screen->Item(0));
  };
  NextAnswer = true;
  design->OnCloseScreenEvent = [](TfmScreenDesign*, rz::TTreeNode*) -> bool {
    throw std::runtime_error("closing failed");
  };
  // Straight to the window, past the application's notify, which reports a raising handler and goes on.
  QCloseEvent close;
  EXPECT_THROW(static_cast<QObject*>(design.data())->event(&close), std::runtime_error);
  expectClicksSelect();
}

TEST_F(AppHandlerSites, AScreenWindowFreedByItsCloseQuestionsLoop) {
  SetMessageSink([this](TMsgKind, const QString&, const QString&) {
    delete design.data();
    return true;
  });
  CloseBox();
  EXPECT_FALSE(design);
}

TEST_F(AppHandlerSites, AScreenWindowFreedByItsCloseHandler) {
  NextAnswer = true;
  design->OnCloseScreenEvent = [this](TfmScreenDesign*, rz::TTreeNode*) {
    delete design.data();
    return false;
  };
  CloseBox();
  EXPECT_FALSE(design);
}

}  // namespace
