// A screen made smaller or larger through "屏参设置": every program's areas stay on the screen with
// dots to show, in the document, its file and the design screen alike, and the screen is sent at once.
#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/areabounds.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "protocol/send/sendprogram.h"

// Rectangles readable in assertion messages.
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

namespace tavrino::test {
namespace {

class ScreenSize : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceName = QStringLiteral("尺寸屏");
    props.ScreenWidth = 128;
    props.ScreenHeight = 32;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    // The first program as the issue found it: a GIF on the left half, a subtitle on the right.
    IFreeNode first = ProgramNode({{dockey::ID, QStringLiteral("N1")}}, screen);
    std::vector<QImage> frames(2, QImage(64, 16, QImage::Format_RGB32));
    frames[0].fill(Qt::red);
    frames[1].fill(Qt::black);
    AreaNode(first, TAreaKind::akGif, 0, 0, 64, 16, GifBase64(frames), {{dockey::ID, QStringLiteral("N11")}});
    const IFreeNode road = LoadScreenDocument(DataPath(QStringLiteral("screendoc/ledroad.xml")));
    Subtitle = road->ChildNodes(0)->ChildNodes(2)->SelectSingleNode(dockey::Content)->Text();
    AreaNode(first, TAreaKind::akSubtitle, 64, 0, 64, 16, Subtitle, {{dockey::ID, QStringLiteral("N12")}});
    // The second, never shown: a picture wider than the smaller screens and a text on the right below.
    IFreeNode second =
        ProgramNode({{dockey::ID, QStringLiteral("N2")}, {dockey::Name, QStringLiteral("节目2")}}, screen);
    QImage picture(128, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    AreaNode(second, TAreaKind::akPicture, 0, 0, 128, 16, BitmapBase64(picture), {{dockey::ID, QStringLiteral("N21")}});
    AreaNode(second, TAreaKind::akText, 64, 16, 64, 16, {},
             {{dockey::ID, QStringLiteral("N22")}, {dockey::Content, "AB"}, {dockey::FontSize, "16"}});
    const QString folder = TempRoot() + QStringLiteral("/screensize");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/size.led");
    screen->SaveToFile(file);
    ASSERT_TRUE(window->OpenScreenFile(file, true));
    Screen = Tree().Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Screen);
    window->Sender().Now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
    OpenOnSim(LED(), sim, ctByTCP);
    LED().Comm().SetBaudRate(300);
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  IFreeNode Doc() { return window->ScreenDataOf(Screen)->XML(); }

  // "屏参设置" with the screen this many boards across.
  void Resize(int BoardsAcross) {
    SetScreenBoards(BoardsAcross);
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0].Text.toStdString());
    ASSERT_EQ(Doc()->GetAttribute(dockey::ScreenWidth), QString::number(32 * BoardsAcross));
  }
  // Every area's stored rectangle, program by program.
  static std::vector<std::vector<QRect>> Bounds(const IFreeNode& Root) {
    std::vector<std::vector<QRect>> bounds;
    for (int p = 0; p < Root->ChildCount(); ++p) {
      bounds.emplace_back();
      for (int a = 0; a < Root->ChildNodes(p)->ChildCount(); ++a) bounds.back().push_back(AreaRectOf(Root->ChildNodes(p)->ChildNodes(a)));
    }
    return bounds;
  }
  std::vector<QRect> Shown() {
    std::vector<QRect> shown;
    TLEDScreen* screen = window->DesignOf(Screen)->LEDScreen1;
    for (int i = 0; i < screen->ElementCount(); ++i) shown.push_back(screen->Element(i)->BoundsRect());
    std::sort(shown.begin(), shown.end(), [](const QRect& a, const QRect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return shown;
  }
  // Sends the screen and gives the areas each program frame carried.
  std::vector<std::vector<QRect>> Send() {
    sim.ClearReceived();
    Messages().clear();
    Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);  // as 屏参设置 saves it
    window->btnSendProgram->Click();
    std::vector<std::vector<QRect>> sent;
    for (const auto& r : sim.Received())
      if (const auto p = cardside::ReadProgramFrame(r.Frame)) {
        sent.emplace_back();
        for (const auto& a : p->Areas) sent.back().emplace_back(a.X, a.Y, a.Width, a.Height);
      }
    return sent;
  }

  FastClock fast{5};
  cardsim::TCardSim sim;
  rz::TTreeNode* Screen = nullptr;
  QString Subtitle;
};

TEST_F(ScreenSize, EveryProgramsAreasStayOnTheScreenAndAreSentAtOnce) {
  const struct {
    const char* Name;
    int Boards;
    std::function<rz::TTreeNode*(rz::TTreeNode*)> Select;  // selected while the size changes
    std::vector<std::vector<QRect>> Expected;
  } cases[] = {
      // The subtitle starts on the new right edge: it keeps its size in the free half below.
      {"64 wide, an area of the first program selected", 2, [](rz::TTreeNode* s) { return s->Item(0)->Item(1); },
       {{QRect(0, 0, 64, 16), QRect(0, 16, 64, 16)}, {QRect(0, 0, 64, 16), QRect(0, 16, 64, 16)}}},
      {"32 wide, the screen selected", 1, [](rz::TTreeNode* s) { return s; },
       {{QRect(0, 0, 32, 16), QRect(0, 16, 32, 16)}, {QRect(0, 0, 32, 16), QRect(0, 16, 32, 16)}}},
      // Growing keeps them as they are.
      {"128 wide, the second program selected", 4, [](rz::TTreeNode* s) { return s->Item(1); },
       {{QRect(0, 0, 32, 16), QRect(0, 16, 32, 16)}, {QRect(0, 0, 32, 16), QRect(0, 16, 32, 16)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree().SetSelected(c.Select(Screen));
    Resize(c.Boards);
    EXPECT_EQ(Bounds(Doc()), c.Expected);
    EXPECT_EQ(Bounds(LoadScreenDocument(window->ScreenDataOf(Screen)->FileName())), c.Expected);
    // The design screen shows what is stored, for whichever program it shows.
    rz::TTreeNode* program = Tree().Selected() == Screen ? Screen->Item(0) : Tree().Selected();
    if (program->Level() == 2) program = program->Parent();
    Tree().SetSelected(program);
    EXPECT_EQ(Shown(), c.Expected[size_t(program->Index())]);
    EXPECT_EQ(Send(), c.Expected);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, Text("发送节目界面/发送成功")) << Messages()[0].Text.toStdString();
    EXPECT_EQ(Doc()->ChildNodes(0)->ChildNodes(1)->SelectSingleNode(dockey::Content)->Text(), Subtitle);
  }
  window->DesignOf(Screen)->grab().save(OutputPath(QStringLiteral("screensize_grown.png")));
}

// Made narrower where no free place is left, a program's areas are stacked: the user is told at once which
// program and which of its areas, not first when a send is refused; programs that keep their areas apart
// go unmentioned, and so does a size change that stacks nothing.
class ScreenSizeStacking : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    TScreenProps props = DefaultScreenProps(true);
    props.DeviceName = QStringLiteral("叠放屏");
    props.ScreenWidth = 128;
    props.ScreenHeight = 32;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    const auto named = [](const char* name, TAttrs more = {}) {
      more.emplace_back(dockey::Name, QString::fromUtf8(name));
      return more;
    };
    IFreeNode first = ProgramNode({{dockey::Name, QStringLiteral("节目1")}}, screen);
    AreaNode(first, TAreaKind::akText, 0, 0, 64, 16, {}, named("文本1", {{dockey::Content, "AB"}}));
    IFreeNode second = ProgramNode({{dockey::Name, QStringLiteral("节目2")}}, screen);
    AreaNode(second, TAreaKind::akClock, 0, 0, 64, 16, {}, named("时钟1"));
    AreaNode(second, TAreaKind::akText, 64, 0, 64, 16, {}, named("文本1", {{dockey::Content, "CD"}}));
    AreaNode(second, TAreaKind::akWeather, 0, 16, 64, 16, {}, named("温湿度1"));
    const QString folder = TempRoot() + QStringLiteral("/screenstacking");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/stacking.led");
    screen->SaveToFile(file);
    ASSERT_TRUE(window->OpenScreenFile(file, true));
    Screen = Tree().Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Screen);
    Messages().clear();
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  QStringList Alerts() const {
    QStringList texts;
    for (const RecordedMessage& m : Messages())
      if (m.Kind == TMsgKind::mkAlert) texts << m.Text;
    return texts;
  }
  rz::TTreeNode* Screen = nullptr;
};

TEST_F(ScreenSizeStacking, AreasLeftOnEachOtherAreNamedAtOnce) {
  Tree().SetSelected(Screen->Item(1));
  SetScreenBoards(2);  // 64 by 32: the text has nowhere to go but onto the clock
  const QString stacked = QStringLiteral("节目2:") + Text("主界面元素/当前节目有相交区域") + QStringLiteral(" (时钟1, 文本1)");
  EXPECT_EQ(Alerts(), QStringList{stacked});
  const IFreeNode second = window->ScreenDataOf(Screen)->XML()->ChildNodes(1);
  EXPECT_EQ(AreaRectOf(second->ChildNodes(1)), QRect(0, 0, 64, 16));
  Tree().SetSelected(Screen->Item(1));
  window->DesignOf(Screen)->grab().save(OutputPath(QStringLiteral("screensize_stacked.png")));

  // Wider again or narrow once more, nothing new is stacked: no word.
  for (int boards : {4, 2}) {
    Messages().clear();
    SetScreenBoards(boards);
    EXPECT_EQ(Alerts(), QStringList()) << boards;
  }
}

// The pull of one program's areas, without the windows.
TEST(PullProgramAreasIn, MovesAreasInAndFindsPlacesForThoseItMovesOntoOthers) {
  const struct {
    const char* Name;
    QRect Client;
    std::vector<QRect> Before, After;
  } cases[] = {
      {"inside stays", QRect(0, 0, 64, 32), {QRect(0, 0, 64, 16), QRect(0, 16, 64, 16)},
       {QRect(0, 0, 64, 16), QRect(0, 16, 64, 16)}},
      {"on the right edge moves in, below its neighbour", QRect(0, 0, 64, 32), {QRect(0, 0, 64, 16), QRect(64, 0, 64, 16)},
       {QRect(0, 0, 64, 16), QRect(0, 16, 64, 16)}},
      {"wider than the screen is made as wide", QRect(0, 0, 64, 32), {QRect(10, 0, 100, 8)}, {QRect(0, 0, 64, 8)}},
      {"below the bottom moves up", QRect(0, 0, 64, 32), {QRect(0, 40, 16, 8)}, {QRect(0, 24, 16, 8)}},
      // Under the border on the near side too: cut there, not left under it.
      {"inside a program border", QRect(2, 2, 60, 28), {QRect(40, 0, 30, 8)}, {QRect(32, 2, 30, 6)}},
      {"no free place: it stays pulled in", QRect(0, 0, 64, 16), {QRect(0, 0, 64, 16), QRect(64, 0, 64, 16)},
       {QRect(0, 0, 64, 16), QRect(0, 0, 64, 16)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    IFreeNode program = ProgramNode();
    for (const QRect& r : c.Before) AreaNode(program, TAreaKind::akText, r.x(), r.y(), r.width(), r.height());
    EXPECT_EQ(PullProgramAreasIn(program, c.Client), c.Before != c.After);
    std::vector<QRect> after;
    for (int i = 0; i < program->ChildCount(); ++i) after.push_back(AreaRectOf(program->ChildNodes(i)));
    EXPECT_EQ(after, c.After);
  }
}

}  // namespace
}  // namespace tavrino::test
