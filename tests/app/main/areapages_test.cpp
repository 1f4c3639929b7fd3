// The area property pages: what a selected area shows, and what editing its common page writes into
// the document and onto the design screen.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>
#include <functional>

#include "app/main/screenfiles.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "mainwindowfixture.h"
#include "platform/system/dmservices.h"
#include "programswindowfixture.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class AreaPages : public ProgramsWindowFixture {
 protected:
  IFreeNode Area(rz::TTreeNode* node) { return window->GetElementXML(node); }
  TLEDElement* Active() { return Design(screen)->LEDScreen1->ActiveElement(); }
  QByteArray DocumentBytes() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->ScreenDataOf(screen)->XML()->SaveToStream(buffer);
    return buffer.data();
  }
  std::vector<rz::TTreeNode*> AreaNodes() {
    std::vector<rz::TTreeNode*> nodes;
    for (rz::TTreeNode* program : {first, second})
      for (int i = 0; i < program->Count(); ++i) nodes.push_back(program->Item(i));
    return nodes;
  }
  void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

};

TEST_F(AreaPages, EachAreaShowsItsKindPageAndTheStoredCommonValues) {
  const struct {
    const char16_t* Name;
    rz::TRzTabSheet* TfmMain::*Page;
  } kinds[] = {{u"图片", &TfmMain::tbPictureEdit}, {u"字幕", &TfmMain::tbWordShowEdit}, {u"文本", &TfmMain::tbTextEdit},
               {u"语音", &TfmMain::tbTextEdit},    {u"时钟", &TfmMain::tbClockEdit},      {u"模拟时钟", &TfmMain::tbVirutClock},
               {u"倒计时", &TfmMain::tbCOMEdit},   {u"计时文本", &TfmMain::tbCount},      {u"温湿度", &TfmMain::tbCOMEdit},
               {u"动画", &TfmMain::tbGifEdit},     {u"炫酷字", &TfmMain::tbAnimateWord},  {u"文本", &TfmMain::tbTextEdit}};
  const std::vector<rz::TTreeNode*> nodes = AreaNodes();
  ASSERT_EQ(nodes.size(), std::size(kinds));
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(nodes[i]->Text().toStdString());
    Click(nodes[i]);
    ASSERT_TRUE(Errors().empty());
    const IFreeNode area = Area(nodes[i]);
    EXPECT_EQ(area->NodeName(), QString::fromUtf16(kinds[i].Name));
    EXPECT_EQ(window->PageControl1->ActivePage(), window->tbElement);
    EXPECT_TRUE(window->PageControl4->isVisible());
    EXPECT_EQ(window->PageControl4->ActivePage(), window->TabSheet1);
    EXPECT_EQ(window->PageControl3->ActivePage(), window.get()->*kinds[i].Page);
    EXPECT_EQ(window->edtPX->Text(), area->GetAttribute(dockey::Left));
    EXPECT_EQ(window->edtPH->Text(), area->GetAttribute(dockey::Height));
    EXPECT_EQ(window->edtMoveSpeed->Text(), area->GetAttribute(dockey::AnimateSpeed));
    EXPECT_EQ(window->edtStayTime->Text(), area->GetAttribute(dockey::StaySeconds));
    EXPECT_EQ(window->edtDirect1->ItemIndex(), area->GetAttribute(dockey::BorderDirect).toInt());
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GUID(), area->GetAttribute(dockey::ID));
    EXPECT_FALSE(window->IsLoading);
    if (i == 1) SaveWindow(QStringLiteral("areapage_subtitle.png"));
  }
  const QByteArray once = DocumentBytes();
  for (rz::TTreeNode* node : nodes) Click(node);
  EXPECT_EQ(DocumentBytes(), once);
}

TEST_F(AreaPages, CommonEditsWriteTheAreaAndTheDesignElement) {
  rz::TTreeNode* text = first->Item(2);
  Click(text);
  ASSERT_TRUE(Errors().empty());
  const IFreeNode area = Area(text);

  TypeInto(window->edtMoveSpeed, QStringLiteral("5"));
  EXPECT_EQ(area->GetAttribute(dockey::AnimateSpeed), QStringLiteral("5"));
  EXPECT_EQ(Active()->AnimateSpeed(), 5);
  TypeInto(window->edtStayTime, QStringLiteral("7"));
  EXPECT_EQ(area->GetAttribute(dockey::StaySeconds), QStringLiteral("7"));
  EXPECT_EQ(Active()->StaySeconds(), 7);

  // An effect chosen with the arrow keys: the item's stored value is the effect's number.
  window->edtAnimateStyle->setFocus();
  const int before = window->edtAnimateStyle->ItemIndex();
  QTest::keyClick(window->edtAnimateStyle, Qt::Key_Down);
  const int chosen = window->edtAnimateStyle->ItemIndex();
  ASSERT_EQ(chosen, before + 1);
  const QString number = window->edtAnimateStyle->GetItemValue(chosen);
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), number);
  EXPECT_EQ(Active()->AnimateStyle(), number.toInt());

  window->edtDirect1->setFocus();
  QTest::keyClick(window->edtDirect1, Qt::Key_Up);
  const int direction = window->edtDirect1->ItemIndex();
  EXPECT_EQ(area->GetAttribute(dockey::BorderDirect), QString::number(direction));
  EXPECT_EQ(int(Active()->LEDBorder().BorderDirect()), direction);

  // Reloading the area shows what was written.
  Click(first->Item(3));
  Click(text);
  EXPECT_EQ(window->edtMoveSpeed->Text(), QStringLiteral("5"));
  EXPECT_EQ(window->edtStayTime->Text(), QStringLiteral("7"));
  EXPECT_EQ(window->edtAnimateStyle->ItemIndex(), chosen);
}

// A speed or stay time typed into its box is stored within the box's range at once, and the box shows what
// is stored: a save or a send before leaving the box gives the file and the card what the page shows.
// Cleared, a box holds its least value.
TEST_F(AreaPages, TypedSpeedAndStayTimeAreStoredWithinTheirRanges) {
  rz::TTreeNode* text = first->Item(2);
  Click(text);
  const IFreeNode area = Area(text);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const struct {
    rz::TRzSpinEdit* Box;
    QString Key;
    const char* Typed;
    const char* Stored;
  } cases[] = {{window->edtMoveSpeed, dockey::AnimateSpeed, "5", "5"},
               {window->edtMoveSpeed, dockey::AnimateSpeed, "40", "15"},
               {window->edtMoveSpeed, dockey::AnimateSpeed, "0", "1"},
               {window->edtMoveSpeed, dockey::AnimateSpeed, "", "1"},
               {window->edtStayTime, dockey::StaySeconds, "7", "7"},
               {window->edtStayTime, dockey::StaySeconds, "12345", "9999"},
               {window->edtStayTime, dockey::StaySeconds, "", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Box->objectName().toStdString() + " " + c.Typed);
    TypeInto(c.Box, QString());
    QTest::keyClick(c.Box, Qt::Key_Delete);
    QTest::keyClicks(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Box->Text(), QString::fromLatin1(c.Stored));
    EXPECT_EQ(area->GetAttribute(c.Key), QString::fromLatin1(c.Stored));
  }
  EXPECT_EQ(Active()->AnimateSpeed(), 1);
  EXPECT_EQ(Active()->StaySeconds(), 0);
}

// A number typed into a box of the common or the background page is kept within the box's range at once:
// what the area stores, what the box shows and what the design screen plays agree before the box is left,
// since a toolbar button or a menu takes no focus from it.
TEST_F(AreaPages, ANumberTypedPastABoxsRangeIsKeptWithinItAtOnce) {
  window->LoadAnimateTypes(QStringLiteral("30"));  // a card model that plays area backgrounds
  rz::TTreeNode* picture = first->Item(0);
  Click(picture);
  ASSERT_TRUE(Errors().empty());
  const IFreeNode area = Area(picture);
  TLEDElement* element = Active();
  window->edtBgAnimateType->setFocus();
  QTest::keyClick(window->edtBgAnimateType, Qt::Key_Down);
  ASSERT_TRUE(window->edtBgDelay->isEnabled());
  const IFreeNode background = area->SelectSingleNode(dockey::Background);
  const struct {
    const char* Name;
    rz::TRzSpinEdit* Box;
    std::function<QString()> Stored;
    std::function<int()> Played;
    int Min, Max;
  } boxes[] = {
      {"speed", window->edtMoveSpeed, [&] { return area->GetAttribute(dockey::AnimateSpeed); },
       [&] { return element->AnimateSpeed(); }, 1, 15},
      {"stay", window->edtStayTime, [&] { return area->GetAttribute(dockey::StaySeconds); },
       [&] { return element->StaySeconds(); }, 0, 9999},
      {"background stay", window->edtBgDelay, [&] { return background->GetAttribute(dockey::StaySeconds); },
       [&] { return int(element->BackGround().Delay()); }, 1, 15},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Name);
    const auto expectHolds = [&](int value) {
      EXPECT_EQ(b.Box->Text(), QString::number(value));
      EXPECT_EQ(b.Stored(), QString::number(value));
      EXPECT_EQ(b.Played(), value);
    };
    TypeInto(b.Box, QStringLiteral("99999"));
    expectHolds(b.Max);
    // Below the range, cleared, or a sign alone: the least value, selected so that the next digit takes
    // its place.
    for (const auto& erase : {std::function<void()>([&] { QTest::keyClick(b.Box, Qt::Key_Backspace); }),
                              std::function<void()>([&] { QTest::keyClicks(b.Box, QStringLiteral("-")); }),
                              std::function<void()>([&] { QTest::keyClicks(b.Box, QStringLiteral("0")); })}) {
      b.Box->selectAll();
      erase();
      expectHolds(b.Min);
      QTest::keyClicks(b.Box, QStringLiteral("7"));
      expectHolds(7);
    }
    TypeInto(b.Box, QStringLiteral("-5"));
    expectHolds(5);
    b.Box->selectAll();
    b.Box->insert(QStringLiteral("99999999999999999999"));  // pasted: past every integer
    expectHolds(b.Max);
  }
}

TEST_F(AreaPages, LoadingWritesNothingAndAnotherAreasEditsStayThere) {
  Click(first->Item(2));
  const IFreeNode voice = Area(first->Item(3));
  const QString speed = voice->GetAttribute(dockey::AnimateSpeed);
  TypeInto(window->edtMoveSpeed, QStringLiteral("3"));
  Click(first->Item(3));
  EXPECT_EQ(voice->GetAttribute(dockey::AnimateSpeed), speed);
  EXPECT_EQ(window->edtMoveSpeed->Text(), speed);
}

TEST_F(AreaPages, TheAreaElementOfANodeThatHasNoneFailsWithTheLanguagesText) {
  dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
  const auto failure = [&](rz::TTreeNode* node) {
    try {
      window->GetElementXML(node);
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("no failure");
  };
  EXPECT_EQ(failure(first), QStringLiteral("Please select an area"));
  EXPECT_EQ(failure(screen), QStringLiteral("Please select an area"));
  rz::TTreeNode* node = first->Item(1);
  const IFreeNode area = Area(node);
  area->Parent()->DeleteNode(area);
  EXPECT_EQ(failure(node), QStringLiteral("The data of the selected area cannot be found"));
  EXPECT_FALSE(window->FindElementXML(node));
  // Selecting the area shows that failure once instead of editing nothing.
  Click(node);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text, QStringLiteral("The data of the selected area cannot be found"));
}

TEST_F(AreaPages, ComboValueSelectsTheSecondItemWhenNothingIsSelected) {
  rz::TRzComboBox combo;
  combo.AddItemValue(QStringLiteral("a"), QStringLiteral("7"));
  combo.AddItemValue(QStringLiteral("b"), QStringLiteral("9"));
  combo.SetItemIndex(-1);
  EXPECT_EQ(window->GetComboValue(&combo), 1);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(window->GetComboValue(&combo), 9);
  // A value that is no number answers the item count minus 1.
  combo.AddItemValue(QStringLiteral("c"), QStringLiteral("x"));
  combo.SetItemIndex(2);
  EXPECT_EQ(window->GetComboValue(&combo), 2);
}

TEST_F(AreaPages, EffectListsFollowTheCardModel) {
  window->edtAnimateStyle->SetItemIndex(5);
  window->LoadAnimateTypes(QStringLiteral("10"));
  EXPECT_EQ(window->edtAnimateStyle->Count(), 8);
  EXPECT_EQ(window->edtAnimateStyle->ItemIndex(), 5);
  EXPECT_FALSE(window->TabSheet2->TabVisible());
  window->LoadAnimateTypes(QStringLiteral("30"));
  EXPECT_EQ(window->edtAnimateStyle->Count(), 17);
  EXPECT_EQ(window->edtAnimateStyle->ItemIndex(), 5);
  EXPECT_TRUE(window->TabSheet2->TabVisible());
  window->LoadAnimateTypes(QStringLiteral("X"));
  EXPECT_EQ(window->edtAnimateStyle->Count(), 17);
  EXPECT_EQ(window->CardModel(), QStringLiteral("X"));
  EXPECT_FALSE(window->TabSheet2->TabVisible());
}

// A connection that names the card's model refills the effect list; the list still shows the effect the
// selected area stores, plays and sends, also where that model's list lacks it: then by the effect's name
// and a word that this card's list does not hold it. Nothing is written into the area by showing it.
TEST_F(AreaPages, TheEffectListShowsTheAreasOwnEffectWhateverTheCardModel) {
  rz::TTreeNode* text = first->Item(2);
  Click(text);
  const IFreeNode area = Area(text);
  rz::TRzComboBox* list = window->edtAnimateStyle;
  const auto shown = [&] { return list->GetItemValue(list->ItemIndex()); };
  const auto choose = [&](const QString& effect) {
    list->setFocus();
    for (int i = 0; i < 20 && list->ItemIndex() > 0; ++i) QTest::keyClick(list, Qt::Key_Up);
    for (int i = 0; i < 20 && shown() != effect; ++i) QTest::keyClick(list, Qt::Key_Down);
  };
  choose(QStringLiteral("12"));
  ASSERT_EQ(area->GetAttribute(dockey::AnimateStyle), QStringLiteral("12"));
  Click(first->Item(3));  // an area shown the first time gets its size estimate written
  Click(text);
  const QByteArray stored = DocumentBytes();
  const QString lacking = LangText(QStringLiteral("主界面元素/动画不在列表")).arg(QStringLiteral("向下拉伸"));

  window->LoadAnimateTypes(QStringLiteral("10"));
  EXPECT_EQ(shown(), QStringLiteral("12"));
  EXPECT_EQ(list->Text(), lacking);
  EXPECT_EQ(list->Count(), 9);
  Click(first->Item(3));
  Click(text);
  EXPECT_EQ(shown(), QStringLiteral("12")) << "selected again";
  EXPECT_EQ(list->Text(), lacking);
  EXPECT_EQ(list->Count(), 9) << "the word is there once";
  EXPECT_EQ(Active()->AnimateStyle(), 12);
  EXPECT_EQ(DocumentBytes(), stored);

  // An effect of the model's list is chosen and stored as ever; the area's old one stays to be chosen back.
  choose(QStringLiteral("3"));
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), QStringLiteral("3"));
  EXPECT_EQ(Active()->AnimateStyle(), 3);
  choose(QStringLiteral("12"));
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), QStringLiteral("12"));

  // A model whose list holds the effect shows it by its own entry.
  window->LoadAnimateTypes(QStringLiteral("30"));
  EXPECT_EQ(shown(), QStringLiteral("12"));
  EXPECT_EQ(list->Text(), QStringLiteral("向下拉伸"));
  EXPECT_EQ(list->Count(), 17);
  EXPECT_EQ(DocumentBytes(), stored);
}

}  // namespace
