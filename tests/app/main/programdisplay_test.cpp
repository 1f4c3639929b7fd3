// Programs drawn on their design screen from the document: every area kind, the size estimates, the
// keys written back, and what a bad document does.
#include <gtest/gtest.h>

#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "controls/widgets/combobox.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"
#include "programswindowfixture.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class ProgramDisplay : public ProgramsWindowFixture {
 protected:
  TLEDScreen& Led() { return *Design(screen)->LEDScreen1; }
  TLEDElement* Element(const QString& id) {
    for (int i = 0; i < Led().ElementCount(); ++i)
      if (Led().Element(i)->GUID() == id) return Led().Element(i);
    return nullptr;
  }
  IFreeNode Area(rz::TTreeNode* program, const QString& id) { return FindChildByID(window->GetProgramXML(program), id); }

};

TEST_F(ProgramDisplay, BuildsEveryKindWithItsSizeEstimates) {
  Click(first);
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(Led().ElementCount(), 6);
  EXPECT_EQ(Area(first, QStringLiteral("N2001"))->GetAttribute(dockey::MaxSize), QStringLiteral("3"));
  EXPECT_EQ(Area(first, QStringLiteral("N2002"))->GetAttribute(dockey::MaxSize), QStringLiteral("5"));
  EXPECT_EQ(window->GetProgramXML(first)->GetAttribute(dockey::MaxSize), QStringLiteral("5"));
  EXPECT_EQ(window->rzspMaxSize->Caption(), QStringLiteral("5k"));
  // Pixels become points, halves to even: 16 gives 12, 15 (11.25) gives 11.
  EXPECT_EQ(static_cast<TLEDText*>(Element(QStringLiteral("N2003")))->FontSize(), 12);
  EXPECT_EQ(static_cast<TLEDText*>(Element(QStringLiteral("N2004")))->FontSize(), 11);
  // "阙值G" is "x", but a single-colour screen does not read it.
  EXPECT_EQ(static_cast<TLEDPicture*>(Element(QStringLiteral("N2001")))->QValueG(), TLEDPicture().QValueG());
  EXPECT_EQ(Element(QStringLiteral("N2002"))->PageCount(), 2);

  // An area shows its own estimate; one without an estimate gets 1.
  Click(first->Item(1));
  EXPECT_EQ(window->rzspMaxSize->Caption(), QStringLiteral("5k"));
  const IFreeNode text = Area(first, QStringLiteral("N2003"));
  ASSERT_FALSE(text->HasAttribute(dockey::MaxSize));
  Click(first->Item(2));
  EXPECT_EQ(text->GetAttribute(dockey::MaxSize), QStringLiteral("1"));
  EXPECT_EQ(window->rzspMaxSize->Caption(), QStringLiteral("1k"));

  Click(second);
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(Led().ElementCount(), 6);
  SaveWindow(QStringLiteral("mainwindow_programs_second.png"));
}

TEST_F(ProgramDisplay, AnAreaReachingOutIsPulledInAndItsPositionRewritten) {
  const IFreeNode area = Area(second, QStringLiteral("N2012"));
  ASSERT_EQ(area->GetAttribute(dockey::Left), QStringLiteral("240"));
  Click(second);
  const TLEDElement* e = Element(QStringLiteral("N2012"));
  ASSERT_TRUE(e);
  EXPECT_LE(e->Left() + e->Width(), 256);
  const QStringList stored{area->GetAttribute(dockey::Left), area->GetAttribute(dockey::Top),
                           area->GetAttribute(dockey::Width), area->GetAttribute(dockey::Height)};
  EXPECT_EQ(stored, (QStringList{QString::number(e->Left()), QString::number(e->Top()), QString::number(e->Width()),
                                 QString::number(e->Height())}));
}

TEST_F(ProgramDisplay, AnAreaOfAnotherProgramDrawsThatProgramFirst) {
  Click(first);
  ASSERT_EQ(Design(screen)->ProgramID, QStringLiteral("N1001"));
  Click(second->Item(3));
  EXPECT_EQ(Design(screen)->ProgramID, QStringLiteral("N1002"));
  ASSERT_TRUE(Element(QStringLiteral("N2010")));
  EXPECT_FALSE(Element(QStringLiteral("N2001")));
  EXPECT_EQ(Led().ActiveElement(), Element(QStringLiteral("N2010")));
  // The area page is shown in the area's turn; the program page stays behind it.
  EXPECT_NE(window->PageControl1->ActivePage(), window->tbScreen);
}

TEST_F(ProgramDisplay, ABadNumberIsReportedAndTheProgramIsBuiltAgainNextTime) {
  Click(first);
  const IFreeNode area = Area(second, QStringLiteral("N2007"));
  area->SetAttribute(dockey::Left, QStringLiteral("x"));
  Click(second);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Design(screen)->ProgramID.isEmpty());
  EXPECT_FALSE(window->IsLoading);
  // Not marked as shown: the next selection tries again.
  Click(second->Item(1));
  EXPECT_EQ(Errors().size(), 2u);
  area->SetAttribute(dockey::Left, QStringLiteral("0"));
  Click(second);
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Design(screen)->ProgramID, QStringLiteral("N1002"));
  EXPECT_EQ(Led().ElementCount(), 6);
}

// Single and double lines draw nothing on the design screen, so they leave the areas the whole screen,
// also right after a program whose patterned border took room.
TEST_F(ProgramDisplay, ABorderThatDrawsNothingTakesNoRoomAfterAPatternedOne) {
  const IFreeNode patterned = window->GetProgramXML(first);
  patterned->SetAttribute(dockey::BorderStyle, QStringLiteral("3"));
  patterned->SetAttribute(dockey::BorderCustom, QStringLiteral("01 00 08 00 02 FF 0F"));
  patterned->SetAttribute(dockey::BorderSize, QStringLiteral("2"));
  for (const char* style : {"1", "2"}) {
    SCOPED_TRACE(style);
    window->GetProgramXML(second)->SetAttribute(dockey::BorderStyle, QString::fromLatin1(style));
    const IFreeNode edge = Area(second, QStringLiteral("N2007"));
    edge->SetAttribute(dockey::Left, QStringLiteral("128"));  // up to the right edge
    const QStringList before{edge->GetAttribute(dockey::Left), edge->GetAttribute(dockey::Top),
                             edge->GetAttribute(dockey::Width), edge->GetAttribute(dockey::Height)};
    Click(first);
    ASSERT_EQ(Led().LEDBorder().BorderSize(), 2);
    ASSERT_EQ(Led().ClientRect(), QRect(2, 2, 252, 124));
    Click(second);
    EXPECT_EQ(Led().LEDBorder().BorderSize(), 0);
    EXPECT_EQ(Led().ClientRect(), QRect(0, 0, 256, 128));
    EXPECT_EQ((QStringList{edge->GetAttribute(dockey::Left), edge->GetAttribute(dockey::Top),
                           edge->GetAttribute(dockey::Width), edge->GetAttribute(dockey::Height)}),
              before)
        << "the area at the screen's edge keeps its room";
    // A new dot size sets the pattern again, which must not bring its room back.
    Design(screen)->SpeedButton4Click();
    EXPECT_EQ(Led().ClientRect(), QRect(0, 0, 256, 128));
    Design(screen)->SpeedButton5Click();
  }
}

TEST_F(ProgramDisplay, TheBorderTakesTheProgramsOwnDirection) {
  window->GetProgramXML(first)->SetAttribute(dockey::BorderStyle, QStringLiteral("1"));
  window->GetProgramXML(first)->SetAttribute(dockey::BorderDirect, QStringLiteral("0"));
  window->GetProgramXML(second)->SetAttribute(dockey::BorderStyle, QStringLiteral("1"));
  window->GetProgramXML(second)->SetAttribute(dockey::BorderDirect, QStringLiteral("3"));
  Click(first);
  EXPECT_EQ(Led().LEDBorder().BorderDirect(), lbdClockWise);
  Click(second);
  EXPECT_EQ(Led().LEDBorder().BorderDirect(), lbdFlash);
  EXPECT_EQ(window->edtDirect->ItemIndex(), 3);
}

}  // namespace
