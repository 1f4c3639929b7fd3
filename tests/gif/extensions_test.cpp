// Extension blocks: their bytes, the class registries, transparency links and damaged blocks.
#include <gtest/gtest.h>

#include "gif/extensions.h"
#include "gifcodec.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace gifcodec;

namespace {

// Feeds extension blocks written as hex to a frame's extension list, then checks the classes they
// become, their values and the bytes written back. Fixture holds one image with one frame: Read
// parses into that frame's list, At picks a block out of it, and WrittenExtensions turns the list
// into bytes again. Trouble in the input shows in one of two places, the error text that Read
// returns or the Warnings list, and the tests tell the two apart. The registry of application
// classes is shared between tests, so the test that alters it installs a new list at its end.
struct Fixture {
  TGIFImage Image;
  TGIFSubImage* Frame;
  QStringList Warnings;

  // The image takes the frame over through the unique_ptr, so Frame is a plain pointer that is
  // valid as long as Image is. The warning handler captures this, so a Fixture has to stay at the
  // address where it was built.
  Fixture() {
    Frame = Image.Images()[Image.Add(std::make_unique<TGIFSubImage>(&Image))];
    Image.OnWarning = [this](TPersistent*, TGIFSeverity, const QString& m) { Warnings << m; };
  }

  // Reads extension blocks into the frame; answers the error text, empty when none.
  QString Read(const char* hex, qint64* pos = nullptr) {
    // QBuffer works on the array it is pointed to, so bytes has to outlive in.
    QByteArray bytes = test::FromHex(hex);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const QString error = ErrorOf([&] { Frame->Extensions().LoadFromStream(in, Frame); });
    if (pos) *pos = in.pos();
    return error;
  }
  QByteArray WrittenExtensions() { return Written(Frame->Extensions()); }
  TGIFExtension* At(int i) { return Frame->Extensions()[i]; }
};

// A new loop block writes one sub-block, 03 01 00 00: the length 3, the id 1 and a loop count of
// two bytes. The buffer size has a sub-block of its own with the id 2, which is absent until a
// size is set.
TEST(Extensions, NetscapeLoopBlockBytes) {
  Fixture f;
  auto loop = std::make_unique<TGIFAppExtNSLoop>(f.Frame);
  EXPECT_EQ(test::ToHex(Written(*loop)),
            QStringLiteral("21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 00 00 00"));
  // Both numbers go out low byte first: 513 is 0x0201 and becomes 01 02, and 0x01020304 becomes 04
  // 03 02 01 behind the length 5 and the id 2.
  loop->SetLoops(513);
  loop->SetBufferSize(0x01020304);
  EXPECT_EQ(test::ToHex(Written(*loop)),
            QStringLiteral("21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 01 02 05 02 04 03 02 01 00"));

  // The additional sub-block 04 03 AA BB CC has the id 3, which is neither loop count nor buffer
  // size. The reader has to pass over it without an error and without touching the two values. The
  // closing 2C is the image separator, which ends the run of extensions.
  ASSERT_EQ(f.Read("21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 01 02 05 02 04 03 02 01 04 03 AA BB CC 00 2C"),
            QString());
  auto* read = dynamic_cast<TGIFAppExtNSLoop*>(f.At(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Loops(), 513);
  EXPECT_EQ(read->BufferSize(), 0x01020304u);
}

// The five blocks are read as one run, so a reader that stops a byte early or late in one block
// spoils the next one as well.
TEST(Extensions, AnimextsAndUnknownApplicationBlocksComeBackUnchanged) {
  const char* animexts = "21 FF 0B 41 4E 49 4D 45 58 54 53 31 2E 30 03 01 07 00 00";
  // The sub-blocks hold 1, 255 and 3 bytes. 255 is the largest length one byte can state, and the
  // 00 that starts the data of the third must not be taken for the terminator.
  QByteArray unknownHex = test::FromHex("21 FF 0B 58 4D 50 20 44 61 74 61 58 4D 50 01 41 ");
  unknownHex.append(char(255)).append(QByteArray(255, '\x5A')).append(test::FromHex("03 00 01 02 00"));
  // The 12 header bytes are four 16-bit values, low byte first, and four single bytes. The fourth
  // 16-bit value, 04 00, is the grid height checked below.
  const char* text = "21 01 0C 01 00 02 00 03 00 04 00 05 06 07 08 02 68 69 00";
  const char* comment = "21 FE 05 68 65 6C 6C 6F 01 21 00";
  const char* gce = "21 F9 04 09 0A 00 03 00";
  const QByteArray all = test::FromHex(animexts) + unknownHex + test::FromHex(text) + test::FromHex(comment) +
                         test::FromHex(gce);

  Fixture f;
  // The semicolon is 3B, the GIF trailer, and stops the reader just as an image separator does.
  const QString hex = test::ToHex(all + QByteArray(";"));
  ASSERT_EQ(f.Read(hex.toLatin1().constData()), QString());
  ASSERT_EQ(f.Frame->Extensions().Count(), 5);
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(f.At(0));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->Loops(), 7);
  EXPECT_EQ(loop->Identifier(), QStringLiteral("ANIMEXTS"));
  auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(f.At(1));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->Blocks().size(), 3u);
  auto* plain = dynamic_cast<TGIFTextExtension*>(f.At(2));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GridHeight(), 4);
  EXPECT_EQ(plain->Text(), QStringList{QStringLiteral("hi")});
  auto* note = dynamic_cast<TGIFCommentExtension*>(f.At(3));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Text(), (QStringList{QStringLiteral("hello"), QStringLiteral("!")}));
  // The loop block has to keep the identifier it was read with: written back as NETSCAPE2.0
  // instead of ANIMEXTS1.0, it would fail here.
  EXPECT_EQ(test::ToHex(f.WrittenExtensions()), test::ToHex(all));
}

TEST(Extensions, GraphicControlLinksTransparencyToItsFrame) {
  Fixture f;
  // The packed byte 09 is binary 1001: bit 0 is the transparency flag, and bits 2 to 4 hold the
  // disposal, here 2 for dmBackground. The delay 0A 00 is 10.
  ASSERT_EQ(f.Read("21 F9 04 09 0A 00 03 00 2C"), QString());
  TGIFGraphicControlExtension* gce = f.Frame->GraphicControlExtension();
  ASSERT_NE(gce, nullptr);
  EXPECT_TRUE(gce->Transparent());
  EXPECT_EQ(gce->Disposal(), dmBackground);
  EXPECT_EQ(gce->Delay(), 10);
  EXPECT_EQ(gce->TransparentColorIndex(), 3);
  EXPECT_TRUE(f.Frame->Transparent());
  EXPECT_TRUE(f.Image.IsTransparent());

  gce->SetUserInput(true);
  gce->SetDisposal(dmPrevious);
  // Transparency gives 1, user input 2, and dmPrevious is 3 shifted left by two bits, 12. Together
  // they make 15, or 0x0F.
  EXPECT_EQ(gce->Record().PackedFields, 0x0F);
  gce->SetTransparent(false);
  EXPECT_FALSE(f.Frame->Transparent());
  // Transparency goes back on so that the deletion has something to undo. The list owns the block,
  // so gce is not to be used after Delete.
  gce->SetTransparent(true);

  f.Frame->Extensions().Delete(0);
  EXPECT_FALSE(f.Frame->Transparent());
  EXPECT_EQ(f.Frame->GraphicControlExtension(), nullptr);
}

TEST(Extensions, TransparentIndexIsCheckedAgainstTheActiveMap) {
  Fixture f;
  // The frame has no colours of its own, which makes the global map with the indexes 0 to 3 the
  // active one. The block is not added to the frame here; it finds the map through the frame given
  // to its constructor.
  for (TColor c : {clRed, clLime, clBlue, clWhite}) f.Image.GlobalColorMap().Add(c);
  auto gce = std::make_unique<TGIFGraphicControlExtension>(f.Frame);
  // The last valid index is 3, so 9 is refused with a warning, not an error, and the index reads
  // 0.
  gce->SetTransparentColorIndex(9);
  EXPECT_EQ(gce->TransparentColorIndex(), 0);
  EXPECT_EQ(f.Warnings, QStringList{QStringLiteral("Invalid color index")});
  gce->SetTransparentColor(clBlue);
  EXPECT_EQ(gce->TransparentColorIndex(), 2);
  // Yellow is not in the map. Index 4 is the slot after the last colour, so setting a transparent
  // colour can make the map grow.
  gce->SetTransparentColor(clYellow);
  EXPECT_EQ(gce->TransparentColorIndex(), 4);
  EXPECT_EQ(gce->TransparentColor(), clYellow);
}

TEST(Extensions, CommentLinesAreSubBlocks) {
  Fixture f;
  TGIFCommentExtension comment(f.Frame);
  comment.Text() = {QStringLiteral("ab"), QStringLiteral("c")};
  EXPECT_EQ(test::ToHex(Written(comment)), QStringLiteral("21 FE 02 61 62 01 63 00"));
  // A sub-block cannot hold more than 255 bytes, so the line of 300 is written as 255 and 45.
  // Reading does not join them again, and one line comes back as two.
  comment.Text() = {QString(300, QLatin1Char('q'))};
  const QByteArray bytes = Written(comment);
  ASSERT_EQ(f.Read((test::ToHex(bytes) + QStringLiteral(" 3B")).toLatin1().constData()), QString());
  auto* back = dynamic_cast<TGIFCommentExtension*>(f.At(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Text(), (QStringList{QString(255, QLatin1Char('q')), QString(45, QLatin1Char('q'))}));
}

TEST(Extensions, ApplicationIdentifierFields) {
  Fixture f;
  TGIFUnknownAppExtension app(f.Frame);
  // The identifier takes bytes 0 to 7 and the authentication bytes 8 to 10 of one field. Setting
  // the authentication first shows that a later SetIdentifier leaves it alone.
  app.SetAuthentication(QStringLiteral("XYZ"));
  app.SetIdentifier(QStringLiteral("ABC"));
  EXPECT_EQ(test::ToHex(QByteArray(reinterpret_cast<const char*>(app.Ident().data()), 11)),
            QStringLiteral("41 42 43 00 20 20 20 20 58 59 5A"));
  EXPECT_EQ(app.Identifier(), QStringLiteral("ABC"));
  // Eleven characters are cut to eight. These fill the identifier completely, so no closing zero
  // may follow, as it would overwrite the X of the authentication.
  app.SetIdentifier(QStringLiteral("LONGERTHAN8"));
  EXPECT_EQ(app.Identifier(), QStringLiteral("LONGERTH"));
  EXPECT_EQ(app.Authentication(), QStringLiteral("XYZ"));
}

// An expected error means that loading raised; an expected warning means that it returned
// normally. For a comment, 05 68 69 promises five bytes and has two, which raises, while 02 68 69
// is whole and lacks just its terminator, which is accepted silently. Loop blocks are stricter and
// raise without the terminator.
TEST(Extensions, DamagedBlocks) {
  struct Case {
    const char* Name;
    const char* Hex;
    const char* Error;
    QStringList Warnings;
  } cases[] = {
      {"loop sub-block too short", "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 02 01 00 00 2C", "Invalid GIF data", {}},
      {"buffer sub-block too short", "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 04 02 00 00 00 00 2C",
       "Invalid GIF data", {}},
      {"loop block cut", "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01", "Premature end of data", {}},
      {"loop block without terminator", "21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 00 00",
       "Premature end of data", {}},
      {"unknown block cut", "21 FF 0B 41 42 43 44 45 46 47 48 31 32 33 05 01 02", "Premature end of data", {}},
      {"unknown block without terminator", "21 FF 0B 41 42 43 44 45 46 47 48 31 32 33 02 01 02", "", {}},
      {"application block size 9", "21 FF 09 41 42 43 44 45 46 47 48 31 00 2C",
       "Unsupported Application Extension block size", {}},
      {"unknown label", "21 42 00 2C", "", {"Unknown extension type"}},
      {"plain text cut", "21 01 0C 01 00 02", "Premature end of data", {}},
      {"plain text without terminator", "21 01 0C 01 00 02 00 03 00 04 00 05 06 07 08 02 68 69", "", {}},
      {"comment without terminator", "21 FE 02 68 69", "", {}},
      {"comment cut", "21 FE 05 68 69", "Premature end of data", {}},
      {"identifier cut", "21 FF 0B 41 42 43", "Premature end of data", {}},
      {"application block cut before its size", "21 FF", "", {"Premature end of data"}},
      {"application block of ten cut", "21 FF 0A 41 42 43", "", {"Premature end of data"}},
      {"short graphic control", "21 F9 04 01", "", {"Premature end of data"}},
      {"not an introducer", "21 F9 04 00 00 00 00 00 77", "", {"Invalid extension introducer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fixture f;
    // QString treats null and empty as equal, so an empty Error in the table matches a read that
    // raised nothing.
    EXPECT_EQ(f.Read(c.Hex), QString::fromLatin1(c.Error));
    EXPECT_EQ(f.Warnings, c.Warnings);
  }
}

TEST(Extensions, BlocksThatOtherReadersWouldMisreadAreNotWritten) {
  // An empty comment and an unknown block without data are read, but giflib would take the byte after
  // their terminator for a sub-block; a known block that the file cuts before it says what it is would be
  // written as an application block without identifier. None of them holds anything.
  Fixture f;
  // Four blocks go in and three stay in the list, yet the comment with the text "hi" is the one
  // block that gets written.
  ASSERT_EQ(f.Read("21 FE 00 21 42 00 21 FE 02 68 69 00 21 FF"), QString());
  EXPECT_EQ(f.Frame->Extensions().Count(), 3);
  EXPECT_EQ(f.Warnings, (QStringList{QStringLiteral("Unknown extension type"), QStringLiteral("Premature end of data")}));
  EXPECT_EQ(test::ToHex(f.WrittenExtensions()), QStringLiteral("21 FE 02 68 69 00"));
}

TEST(Extensions, BlocksEndingWithTheFileKeepWhatTheyHold) {
  Fixture f;
  // The empty comment takes index 0, so the text is looked for at index 1. Its sub-block is
  // complete and the input ends where the terminator would stand.
  ASSERT_EQ(f.Read("21 FE 00 21 FE 02 68 69"), QString());
  ASSERT_EQ(f.Frame->Extensions().Count(), 2);
  auto* comment = dynamic_cast<TGIFCommentExtension*>(f.At(1));
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Text(), QStringList{QStringLiteral("hi")});

  Fixture g;
  ASSERT_EQ(g.Read("21 FF 0B 41 42 43 44 45 46 47 48 31 32 33 02 01 02"), QString());
  auto* app = dynamic_cast<TGIFUnknownAppExtension*>(g.At(0));
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->Blocks().size(), 1u);
}

TEST(Extensions, ApplicationBlockOfTenBytesIsKept) {
  // The tenth identifier byte is borrowed from the sub-block length that follows.
  Fixture f;
  // The ten bytes ABCDEFGH12 are followed by 02, which still has to count as the length of 61 62,
  // giving one sub-block of two bytes.
  ASSERT_EQ(f.Read("21 FF 0A 41 42 43 44 45 46 47 48 31 32 02 61 62 00 2C"), QString());
  auto* app = dynamic_cast<TGIFUnknownAppExtension*>(f.At(0));
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->Blocks().size(), 1u);
  EXPECT_EQ(app->Blocks()[0].Size(), 2);
}

TEST(Extensions, ApplicationBlocksOfOtherSizesAreWrittenBackAsRead) {
  // Written with the size 11, a looping block's identifier would make them loop blocks, whose reader
  // refuses these sub-blocks.
  const QByteArray cases[] = {
      // "NETSCAPE2." and a sub-block of 0x30 bytes
      "21 FF 0A 4E 45 54 53 43 41 50 45 32 2E 30" + QByteArray(" 01").repeated(0x30) + " 00",
      "21 FF 0D 41 4E 49 4D 45 58 54 53 31 2E 30 EE FF 01 01 00",
      // 64 bytes past the identifier, then a one-byte sub-block
      "21 FF 4B 41 4E 49 4D 45 58 54 53 31 2E 30 00 03 03 01 00 21 F9 04 09 05 00 02 00 2C" +
          QByteArray(" 01").repeated(50) + " 01 01 00",
  };
  // In the first case 0x30 is both the length 48 and the character 0, so the ten bytes and it
  // spell NETSCAPE2.0. In the third, 0x4B is 75, the 11 identifier bytes and 64 more; what looks
  // like a graphic control block and an image separator among them is data.
  for (const QByteArray& hex : cases) {
    SCOPED_TRACE(hex.toStdString());
    Fixture f;
    ASSERT_EQ(f.Read(hex + " 2C"), QString());
    ASSERT_EQ(f.Frame->Extensions().Count(), 1);
    EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(f.At(0)), nullptr);
    const QByteArray written = f.WrittenExtensions();
    EXPECT_EQ(test::ToHex(written), QString::fromLatin1(hex));
    Fixture again;
    // The comma is 2C, so the second read ends at an image separator like the first.
    EXPECT_EQ(again.Read(test::ToHex(written + ",").toLatin1().constData()), QString());
    ASSERT_EQ(again.Frame->Extensions().Count(), 1);
    EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(again.At(0)), nullptr);
  }
}

TEST(Extensions, LabelMismatchAndRegistries) {
  Fixture f;
  TGIFGraphicControlExtension gce(f.Frame);
  QByteArray bytes = test::FromHex("21 FE 00");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  // Loading straight into an object skips the choice of a class by label, so the object itself has
  // to notice that FE is not its own label.
  EXPECT_EQ(ErrorOf([&] { gce.LoadFromStream(in); }),
            QStringLiteral("Internal error: Extension Instance does not match Extension Label"));

  // A later registration of an identifier wins; removing the class falls back to unknown blocks.
  const TGIFApplicationIdent ident = MakeApplicationIdent("XMP DataXMP");
  TGIFApplicationExtension::RegisterExtension(ident, &TGIFAppExtNSLoop::Class);
  EXPECT_EQ(AppExtensionList().FindExt(ident), &TGIFAppExtNSLoop::Class);
  AppExtensionList().Remove(&TGIFAppExtNSLoop::Class);
  EXPECT_EQ(AppExtensionList().FindExt(ident), nullptr);
  // Remove drops the class under all its identifiers, not just the one registered above, so a
  // NETSCAPE2.0 block now reads as an unknown one.
  EXPECT_EQ(AppExtensionList().FindExt(MakeApplicationIdent("NETSCAPE2.0")), nullptr);
  ASSERT_EQ(f.Read("21 FF 0B 4E 45 54 53 43 41 50 45 32 2E 30 03 01 00 00 00 2C"), QString());
  EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(f.At(0)), nullptr);
  // The list without the loop class would otherwise still be in force for tests that run later in
  // the same process.
  AppExtensionList() = TAppExtensionList();
}

}  // namespace
