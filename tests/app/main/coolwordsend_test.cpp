// A cool word on its way to the card from a screen file: the card is sent from the "tmp" file of the
// area, which a file opened on another machine, or after the folder was cleared, finds missing or
// holding another animation; and a screen made smaller through "屏参设置" cuts the area, whose animation
// was built for the size it had.
#include <QBuffer>
#include <QDir>
#include <QFile>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/content/cardpages.h"
#include "../../protocol/send/sendtestsupport.h"
#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/screendesign.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/radiobutton.h"
#include "devicewindowfixture.h"
#include "gif/gifimage.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"

namespace tavrino::test {
namespace {

const QString kAreaID = QStringLiteral("N7301");

QByteArray GifBytes(gif::TGIFImage& Gif) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Gif.SaveToStream(buffer);
  return buffer.data();
}

QByteArray FileBytes(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CoolWordSend : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    // The word in red, as the editor writes it.
    TRichEditHost host;
    rv::TFontInfo& font = *host.rvs().TextStyles().Items(0);
    font.FontName = QStringLiteral("Tahoma");
    font.Size = 10;
    font.Color = clRed;
    font.BackColor = clBlack;
    host.rve().AddNL(QStringLiteral("AB CD"), 0, 0);
    host.rve().Format();
    const QString content = RVFToBase64(host.SaveRVF());
    Packed = DecodeBase64Lines(content);
    Animation = GifBytes(*BuildStoredWordGif(Packed, TGifMode::lineSwing, 64, 16));

    TScreenProps props = DefaultScreenProps(true);
    props.DeviceName = QStringLiteral("炫酷发送屏");
    props.ScreenWidth = 128;
    props.ScreenHeight = 32;
    props.ScreenColorIndex = 0;
    IFreeNode screen = CreateScreenDocument();
    WriteScreenProps(screen, props);
    IFreeNode program = ProgramNode({{dockey::ID, QStringLiteral("N73")}}, screen);
    IFreeNode area = AreaNode(program, TAreaKind::akAnimateWord, 64, 0, 64, 16, content,
                              {{dockey::ID, kAreaID}, {dockey::WordMode, QStringLiteral("0")}});
    IFreeNode show = area->SelectSingleNode(dockey::WordGifShow);
    if (!show) show = area->AddChild(dockey::WordGifShow);
    show->SetText(GraphicToBase64(PictureFromGifBytes(Animation)));
    const QString folder = TempRoot() + QStringLiteral("/coolwordsend");
    QDir().mkpath(folder);
    File = folder + QStringLiteral("/word.led");
    screen->SaveToFile(File);
    TempFile = AppFolders::DataPath(CoolWordGifName(kAreaID));
    QFile::remove(TempFile);
    OpenOnSim(LED(), sim, ctByTCP);
    LED().Comm().SetBaudRate(300);
  }
  void TearDown() override {
    QFile::remove(TempFile);
    DeviceWindowFixture::TearDown();
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }

  void Open() {
    ASSERT_TRUE(window->OpenScreenFile(File, true));
    Screen = Tree().Items().GetFirstNode()->getNextSibling();
    ASSERT_TRUE(Screen);
    Tree().SetSelected(Screen->Item(0));
  }
  IFreeNode Area() { return window->ScreenDataOf(Screen)->XML()->ChildNodes(0)->ChildNodes(0); }
  QByteArray Stored() { return Base64ToGraphic(Area()->SelectSingleNode(dockey::WordGifShow)->Text()).Data; }

  // "屏参设置" with the screen this many boards across.
  void Resize(int BoardsAcross) {
    SetScreenBoards(BoardsAcross);
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  }

  // The pages the card got for the cool word, as pictures.
  std::vector<QImage> Send() {
    sim.ClearReceived();
    Messages().clear();
    Tree().SetSelected(Screen);
    Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), false);  // as 屏参设置 saves it
    window->btnSendProgram->Click();
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0].Text.toStdString());
    std::optional<cardside::ProgramFrame> program;
    std::vector<cardside::ItemPiece> pieces;
    for (const auto& r : sim.Received()) {
      if (!program) program = cardside::ReadProgramFrame(r.Frame);
      if (const auto piece = cardside::ReadItemPiece(r.Frame)) pieces.push_back(*piece);
    }
    std::vector<QImage> images;
    if (!program || program->Areas.size() != 1 || pieces.empty()) {
      ADD_FAILURE() << "no cool word reached the card";
      return images;
    }
    const auto content = cardside::JoinPieces(pieces);
    const auto pages =
        content ? cardside::ReadDotPages(*content, program->Areas[0], pieces[0].Pages, 1, LED().Compress()) : std::nullopt;
    if (!pages) {
      ADD_FAILURE() << "the card could not read the cool word";
      return images;
    }
    for (const cardside::DotPage& page : *pages) images.push_back(DotsToImage(page));
    return images;
  }
  // The pages the design screen shows for the cool word.
  std::vector<QImage> Designed() {
    Tree().SetSelected(Screen->Item(0));
    TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(0);
    std::vector<QImage> pages;
    for (int i = 0; i < element->PageCount(); ++i) {
      element->SetActivePageIndex(i);
      pages.push_back(element->ActivePage().convertToFormat(QImage::Format_RGB32));
    }
    return pages;
  }
  void ExpectCardGetsTheAnimation(const QString& Name) {
    const std::vector<QImage> card = Send();
    const std::vector<QImage> designed = Designed();
    ASSERT_FALSE(card.empty());
    SaveEnlarged({designed.front(), card.front()}, Name);
    EXPECT_EQ(card.size(), size_t(GifOf(Stored())->Images().Count()));
    EXPECT_EQ(card, designed);
    EXPECT_EQ(FileBytes(TempFile), Stored());
  }
  static std::unique_ptr<gif::TGIFImage> GifOf(const QByteArray& Bytes) {
    auto gif = std::make_unique<gif::TGIFImage>();
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    gif->LoadFromStream(buffer);
    return gif;
  }

  FastClock fast{5};
  cardsim::TCardSim sim;
  QByteArray Packed, Animation;
  QString File, TempFile;
  rz::TTreeNode* Screen = nullptr;
};

// The file of the area missing, or holding another animation than the area (a cleared folder, another
// machine's file): the card gets the area's own animation, not one black page.
TEST_F(CoolWordSend, AScreenFileSendsItsCoolWordsOwnAnimation) {
  const struct {
    const char* Name;
    std::function<void(const QString&)> Before;
  } cases[] = {
      {"no file", [](const QString&) {}},
      {"another animation's file",
       [](const QString& Name) {
         gif::TGIFImage other;
         AddGifFrame(other, QImage(64, 16, QImage::Format_RGB32), false, 30);
         QDir().mkpath(QFileInfo(Name).absolutePath());
         other.SaveToFile(Name);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (Screen) {
      ASSERT_TRUE(window->CloseScreen(window->DesignOf(Screen), Screen));
      Screen = nullptr;
    }
    QFile::remove(TempFile);
    c.Before(TempFile);
    Open();
    ASSERT_EQ(Stored(), Animation);
    ExpectCardGetsTheAnimation(QStringLiteral("coolword_sent.png"));
  }
}

// A screen made narrower cuts the cool word: its animation is built again for its new size, as the
// editor builds it, and the card gets what the design screen shows.
TEST_F(CoolWordSend, AScreenMadeNarrowerSendsTheCoolWordBuiltForItsNewSize) {
  Open();
  Resize(1);
  ASSERT_EQ(Area()->GetAttribute(dockey::Width), QStringLiteral("32"));
  EXPECT_EQ(Stored(), GifBytes(*BuildStoredWordGif(Packed, TGifMode::lineSwing, 32, 16)));
  ExpectCardGetsTheAnimation(QStringLiteral("coolword_sent_narrower.png"));
}

}  // namespace
}  // namespace tavrino::test
