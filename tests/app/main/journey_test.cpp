// A new user's road from a new screen to the card: a two-colour screen, a program, a subtitle with typed
// text, sent to the simulated card. The card lights what the design window shows, and only the glyphs.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/content/cardpages.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/dialogs/myrichedit.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/toolbutton.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "richtext/edit/rvedit.h"

namespace tavrino::test {
namespace {

class NewUserJourney : public DeviceWindowFixture {
 protected:
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  TLEDElement* ElementOf(rz::TTreeNode* node) {
    TLEDScreen* led = window->DesignOf(node)->LEDScreen1;
    for (int i = 0; i < led->ElementCount(); ++i)
      if (led->Element(i)->GUID() == NodeData(node)->GUID()) return led->Element(i);
    return nullptr;
  }
};

TEST_F(NewUserJourney, ATypedSubtitleReachesTheCardAsTheDesignWindowShowsIt) {
  FastClock fast{5};
  cardsim::TCardSim sim;
  window->EditNewScreen = [](TScreenProps& p) {
    p.ScreenWidth = 128;
    p.ScreenHeight = 32;
    p.ScreenColorIndex = 1;  // two colours
    return true;
  };
  window->N1->trigger();
  rz::TTreeNode* screen = Tree().Selected();
  ASSERT_TRUE(screen);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  rz::TTreeNode* subtitle = Tree().Selected();
  ASSERT_EQ(subtitle->Level(), 2);

  // The panel offers black alone behind the text and shows black.
  TMyRichEdit* panel = window->MyRichEdit1;
  ASSERT_EQ(panel->cboBackColor->Count(), 1);
  EXPECT_EQ(panel->cboBackColor->ItemIndex(), 0);
  EXPECT_EQ(panel->cboBackColor->Colors(0), clBlack);
  EXPECT_EQ(panel->BackGroundColor(), clBlack);

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  panel->rve->setFocus();
  QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(panel->rve, Qt::Key_Delete);
  QTest::keyClicks(panel->rve, QStringLiteral("Hello LED "));
  for (const QChar c : QStringLiteral("你好")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(panel->rve, &press);
    QApplication::sendEvent(panel->rve, &release);
  }
  TTimer::Advance(300);
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();

  TLEDElement* element = ElementOf(subtitle);
  ASSERT_TRUE(element);
  element->SetActivePageIndex(0);
  const QImage designed = element->ActivePage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(designed.size(), QSize(element->ClientWidth(), element->ClientHeight()));
  window->DesignOf(screen)->grab().save(OutputPath(QStringLiteral("journey_design.png")));

  OpenOnSim(LED(), sim, ctByTCP);
  // Replies are allowed time by the line's rate: a slow line gives the card in this process room on a
  // loaded machine.
  LED().Comm().SetBaudRate(300);
  LED().SetScreenParam(128, 32, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  sim.ClearReceived();
  Tree().SetSelected(screen);
  Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);  // as 屏参设置 saves it
  window->btnSendProgram->Click();
  ASSERT_TRUE(Errors().empty()) << Errors().front().Text.toStdString();

  std::optional<cardside::ProgramFrame> program;
  std::vector<cardside::ItemPiece> pieces;
  for (const auto& r : sim.Received()) {
    if (!program) program = cardside::ReadProgramFrame(r.Frame);
    if (const auto piece = cardside::ReadItemPiece(r.Frame)) pieces.push_back(*piece);
  }
  ASSERT_TRUE(program.has_value());
  ASSERT_EQ(program->Areas.size(), 1u);
  ASSERT_FALSE(pieces.empty());
  const auto content = cardside::JoinPieces(pieces);
  ASSERT_TRUE(content.has_value());
  const auto pages = cardside::ReadDotPages(*content, program->Areas[0], pieces[0].Pages, 2, LED().Compress());
  ASSERT_TRUE(pages.has_value());
  ASSERT_FALSE(pages->empty());
  const QImage card = DotsToImage(pages->front());
  SaveEnlarged({designed, card}, QStringLiteral("journey_card_page.png"));

  EXPECT_EQ(card, designed);
  // Lit under the glyphs only, in the screen's first text colour; everything else dark.
  int lit = 0, red = 0;
  for (int y = 0; y < card.height(); ++y)
    for (int x = 0; x < card.width(); ++x) {
      const QRgb dot = card.pixel(x, y);
      if (dot == qRgb(0, 0, 0)) continue;
      ++lit;
      if (dot == qRgb(255, 0, 0)) ++red;
    }
  EXPECT_GT(lit, 20);
  EXPECT_LT(lit, card.width() * card.height() / 4);
  EXPECT_EQ(red, lit);
  for (const QPoint corner : {QPoint(0, 0), QPoint(card.width() - 1, card.height() - 1)})
    EXPECT_EQ(card.pixel(corner), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace tavrino::test
