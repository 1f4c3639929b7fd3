// A text area the card would cut or show with "?" in place of characters: the preview shows what the card
// will, and the send says why it refuses, naming the area, before anything goes out. What the area's boxes
// hold while they are typed into is what the card gets.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <optional>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/content/cardpages.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/spinedit.h"
#include "devicewindowfixture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"

namespace tavrino::test {
namespace {

class CardTextLimits : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    TScreenProps props = DefaultScreenProps(true);
    props.ScreenColorIndex = 1;
    props.ScreenWidth = 64;
    props.ScreenHeight = 32;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    IFreeNode program = ProgramNode({}, screen);
    AreaNode(program, TAreaKind::akText, 0, 0, 64, 16, {}, {{dockey::Content, "AB"}, {dockey::FontSize, "16"}});
    static int n = 0;
    const QString folder = TempRoot() + QStringLiteral("/cardtext%1").arg(++n);
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/text.led");
    screen->SaveToFile(file);
    ASSERT_TRUE(window->OpenScreenFile(file, true));
    Screen = window->TreeView1->Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Screen);
    window->TreeView1->SetSelected(Screen->Item(0)->Item(0));
    QCoreApplication::processEvents();
    OpenOnSim(LED(), sim, ctByTCP);
    LED().SetScreenParam(64, 32, csDouble, pkLow, pkHigh, st41, 0, 0, 0);  // the card holds the screen's
  }
  // Types the text into the area's text box, as a paste would.
  void Type(const QString& text) {
    window->RzMemo2->setPlainText(text);
    QCoreApplication::processEvents();
  }
  IFreeNode Area() { return window->ScreenDataOf(Screen)->XML()->ChildNodes(0)->ChildNodes(0); }
  // Sends the screen; the refusal's text, empty when the send went through.
  QString Send() {
    sim.ClearReceived();
    Messages().clear();
    window->TreeView1->SetSelected(Screen);
    window->btnSendProgram->Click();
    window->TreeView1->SetSelected(Screen->Item(0)->Item(0));
    QCoreApplication::processEvents();
    return Errors().empty() ? QString() : Errors()[0].Text;
  }
  bool ProgramSent() {
    for (const auto& r : sim.Received())
      if (cardside::ReadProgramFrame(r.Frame)) return true;
    return false;
  }

  cardsim::TCardSim sim;
  rz::TTreeNode* Screen = nullptr;
};

TEST_F(CardTextLimits, ATextLongerThanTheCardTakesIsRefusedAndThePreviewStopsWhereTheCardWill) {
  Type(QString(kMaxCodePageText, u'a'));
  const QString pagesAtTheLimit = window->stPage->text();
  Type(QString(3000, u'a'));
  EXPECT_EQ(Area()->GetAttribute(dockey::Content), QString(3000, u'a')) << "the user's text is kept whole";
  EXPECT_EQ(window->stPage->text(), pagesAtTheLimit) << "no page the card would not show";

  const QString refusal = Send();
  EXPECT_TRUE(refusal.contains(Area()->GetAttribute(dockey::Name))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral("3000")) && refusal.contains(QStringLiteral("1458")))
      << refusal.toStdString();
  EXPECT_FALSE(ProgramSent());
  EXPECT_TRUE(Messages().size() == 1u) << "no success reported";

  Type(QString(kMaxCodePageText, u'a'));
  EXPECT_EQ(Send(), QString());
  EXPECT_TRUE(ProgramSent());
}

TEST_F(CardTextLimits, CharactersTheCardCannotShowAreNamedBeforeSending) {
  struct Case {
    const char* Text;
    const char* Missing;  // empty: the send goes through
  } const cases[] = {
      {"Price 中文", ""},
      {"Price £5 or €6 😀 سلام", "£😀سلام"},  // "€" is in the code page
      {"😀😀 a 😀", "😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Type(QString::fromUtf8(c.Text));
    const QString refusal = Send();
    const QString missing = QString::fromUtf8(c.Missing);
    if (missing.isEmpty()) {
      EXPECT_EQ(refusal, QString());
      EXPECT_TRUE(ProgramSent());
      continue;
    }
    EXPECT_TRUE(refusal.contains(Area()->GetAttribute(dockey::Name))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(missing)) << refusal.toStdString();
    EXPECT_FALSE(ProgramSent());
  }
}

// The send button takes no focus, so the speed box is still being typed into when the send reads the area.
TEST_F(CardTextLimits, ASpeedTypedPastTheBoxsRangeReachesTheCardAsTheBoxHoldsIt) {
  const struct {
    const char* Typed;
    int Sent;
  } cases[] = {{"99", 15}, {"", 1}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    window->edtMoveSpeed->setFocus();
    window->edtMoveSpeed->selectAll();
    if (*c.Typed)
      QTest::keyClicks(window->edtMoveSpeed, QString::fromLatin1(c.Typed));
    else
      QTest::keyClick(window->edtMoveSpeed, Qt::Key_Backspace);
    ASSERT_EQ(Send(), QString());
    std::optional<cardside::TextItem> item;
    for (const auto& r : sim.Received())
      if (!item) item = cardside::ReadTextItem(r.Frame);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Speed, c.Sent);
    EXPECT_EQ(window->edtMoveSpeed->Text(), QString::number(c.Sent));
  }
}


// A text area made through the window, as a new user makes one: a 64 x 32 two-colour screen, one program, a
// text filling it.
class CardTextSizes : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    window->EditNewScreen = [](TScreenProps& p) {
      p.ScreenWidth = 64;
      p.ScreenHeight = 32;
      p.ScreenColorIndex = 1;
      return true;
    };
    window->N1->trigger();
    Screen = window->TreeView1->Selected();
    ASSERT_TRUE(Screen);
    QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
    QTest::mouseClick(window->rztbText, Qt::LeftButton);
    for (const auto& [edit, value] : {std::pair{window->edtPX, 0}, {window->edtPY, 0}, {window->edtPW, 64},
                                      {window->edtPH, 32}, {window->edtPX, 0}, {window->edtPY, 0}}) {
      edit->SetText(QString::number(value));
      QTest::keyClick(edit, Qt::Key_Return);
    }
    window->RzMemo2->setPlainText(QStringLiteral("Tea 2.50 Cake 3"));
    OpenOnSim(LED(), sim, ctByTCP);
    LED().SetScreenParam(64, 32, csDouble, pkLow, pkHigh, st41, 0, 0, 0);
  }
  // Picks the size from the text page's list with the keys, as a user does.
  void ChooseSize(const QString& size) {
    rz::TRzComboBox* list = window->RzComboBox1;
    list->setFocus();
    const int steps = list->findText(size) - list->ItemIndex();
    for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentText(), size);
  }
  IFreeNode Area() { return window->ScreenDataOf(Screen)->XML()->ChildNodes(0)->ChildNodes(0); }
  // The pages the design screen shows of the text.
  std::vector<QImage> Designed() {
    window->TreeView1->SetSelected(Screen->Item(0)->Item(0));
    QCoreApplication::processEvents();
    TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(0);
    std::vector<QImage> pages;
    for (int i = 0; element && i < element->PageCount(); ++i) {
      element->SetActivePageIndex(i);
      pages.push_back(element->ActivePage().convertToFormat(QImage::Format_RGB32));
    }
    return pages;
  }
  // Sends the screen; the pages the card draws of the text item, in its own font for the size code sent.
  std::vector<QImage> OnCard() {
    sim.ClearReceived();
    Messages().clear();
    window->TreeView1->SetSelected(Screen);
    window->btnSendProgram->Click();
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0].Text.toStdString());
    std::optional<cardside::ProgramFrame> program;
    std::optional<cardside::TextItem> item;
    for (const auto& r : sim.Received()) {
      if (!program) program = cardside::ReadProgramFrame(r.Frame);
      if (!item) item = cardside::ReadTextItem(r.Frame);
    }
    if (!program || program->Areas.empty() || !item) {
      ADD_FAILURE() << "no text reached the card";
      return {};
    }
    return CardTextPages(*item, program->Areas[0]);
  }

  cardsim::TCardSim sim;
  rz::TTreeNode* Screen = nullptr;
};

// The card has no 12-dot font and draws a 12 in its 16-dot one: the design screen shows the text as the card
// will, page for page and dot for dot, for every size the list offers, while the screen file keeps the size
// chosen. Saved and opened again, it still shows what the card draws.
TEST_F(CardTextSizes, TheDesignScreenShowsTheTextInTheFontTheCardDrawsItIn) {
  for (const char* size : {"12", "16", "24", "32"}) {
    SCOPED_TRACE(size);
    ChooseSize(QLatin1String(size));
    EXPECT_EQ(Area()->GetAttribute(dockey::FontSize), QLatin1String(size));
    const std::vector<QImage> card = OnCard(), designed = Designed();
    EXPECT_FALSE(card.empty());
    EXPECT_EQ(designed.size(), card.size()) << "pages";
    EXPECT_TRUE(designed == card) << "the card's dots differ from the design screen's";
    if (designed != card && !designed.empty() && !card.empty())
      SaveEnlarged({designed.front(), card.front()}, QStringLiteral("cardtext_size_%1.png").arg(QLatin1String(size)));
  }

  ChooseSize(QStringLiteral("12"));
  const QString file = window->ScreenDataOf(Screen)->FileName();
  ASSERT_TRUE(window->CloseScreen(window->DesignOf(Screen), Screen));
  ASSERT_TRUE(window->OpenScreenFile(file, true));
  Screen = window->TreeView1->Items().GetFirstNode();
  while (Screen && !window->ScreenDataOf(Screen)->FileName().endsWith(QFileInfo(file).fileName()))
    Screen = Screen->getNextSibling();
  ASSERT_TRUE(Screen);
  EXPECT_EQ(Area()->GetAttribute(dockey::FontSize), QStringLiteral("12"));
  const std::vector<QImage> card = OnCard();
  EXPECT_FALSE(card.empty());
  EXPECT_TRUE(Designed() == card);
}

}  // namespace
}  // namespace tavrino::test
