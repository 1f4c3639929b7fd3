// Firmware upgrade: the ready command and the firmware pieces, built and sent through the connection
// manager to the simulated card.
#include "protocol/device/updatestream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mgrtestsupport.h"
#include "platform/base/crc32.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;
using cardsim::TCardSim;
using test::ErrorOf;
using test::ToHex;

namespace {

// A firmware file of the given name in a fresh folder.
QString Firmware(const QString& name, const QByteArray& bytes) {
  // Truncate drops whatever an earlier file of the same name held, and the QFile closes and
  // flushes as it leaves scope, so the bytes are on disk before the caller uses the path.
  const QString dir = test::TempRoot() + QStringLiteral("/firmware");
  QDir().mkpath(dir);
  const QString path = dir + u'/' + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  return path;
}

}  // namespace

// A model needs "EX" in either case, hexadecimal digits and then an underscore. Folders before the
// name are ignored, and without the underscore, as in "EX12.qvt", there is no model.
TEST(UpdateStream, CardModelFromTheFileName) {
  const struct {
    const char* name;
    std::optional<uint8_t> model;
  } cases[] = {
      {"EX12_V3.qvt", 0x12},      {"ex1A_x", 0x1A},          {"Ex1234_a.qvt", 0x34},  // the low byte
      {"EXZZ_a", std::nullopt},    {"EX_a", std::nullopt},     {"EX12.qvt", std::nullopt},
      {"AB12_x", std::nullopt},    {"/some/dir/EX0F_b.qvt", 0x0F},
  };
  for (const auto& c : cases) EXPECT_EQ(TUpdateStream::CardStyleFromFileName(QString::fromUtf8(c.name)), c.model) << c.name;
}

// 1025 bytes are two full pieces of 512 and one byte over, so the third piece shows the filling.
TEST(UpdateStream, PiecesCarryCountModelNumberCrcAndZeroFilledData) {
  TUpdateStream s;
  const QByteArray bin(1025, char(0x55));
  s.SetBin(bin, 0x1A);
  ASSERT_EQ(s.PackCount(), 3);
  std::vector<QByteArray> frames;
  // Memory() only builds the current piece; Delivered() moves on to the next, so without it this
  // loop would not end.
  while (!s.SendFinish()) {
    frames.push_back(s.Memory());
    EXPECT_EQ(s.Memory(), frames.back()) << "a rebuild carries the same piece";
    s.Delivered();
  }
  ASSERT_EQ(frames.size(), 3u);
  // 24 bytes up to the data, 512 of data, a two-byte sum and the closing AE make 539, which bytes
  // 3 and 4 carry as 1B 02, low byte first.
  for (const QByteArray& f : frames) EXPECT_EQ(f.size(), 539);
  const QByteArray& last = frames[2];
  EXPECT_EQ(ToHex(last.left(26)),
            "A5 00 00 1B 02 00 00 00 00 00 00 00 01 00 46 03 00 1A 02 00 8E 70 8A 91 55 00");
  EXPECT_EQ(last.mid(25, 511), QByteArray(511, '\0'));
  // The sum of all bytes before it, from A5 through the data, is 918 = 0x0396, stored low byte
  // first.
  EXPECT_EQ(ToHex(last.right(3)), "96 03 AE");
  // The CRC is that of the zero-filled piece, not of the one file byte.
  EXPECT_EQ(s.CRCValue(), StreamCRC32Words(QByteArray(1, char(0x55)) + QByteArray(511, '\0')));
  EXPECT_EQ(ToHex(frames[0].mid(14, 6)), "46 03 00 1A 00 00");
  // After the last piece a build carries the head only.
  EXPECT_EQ(ToHex(s.Memory().mid(14, 6)), "46 03 00 1A 03 00");
  // The five bytes after the command are the count (2), the model (1) and the piece number (2),
  // with no CRC or data.
  EXPECT_EQ(s.Memory().size(), 18 + 5);
  EXPECT_FALSE(s.RuleData().contains(QStringLiteral("解析过程出错")));

  TUpdateStream tooLong;
  // The piece count travels in two bytes, so 65535 pieces are the most a file may need; this one
  // needs 65536.
  EXPECT_EQ(ErrorOf([&] { tooLong.SetBin(QByteArray(65536 * 512, '\0'), 1); }),
            LangText(QStringLiteral("提示框/升级文件过大"), {QStringLiteral("65536")}));
  EXPECT_EQ(ErrorOf([&] { tooLong.SetBin(QByteArray(65535 * 512, '\0'), 1); }), QString());
}

class FirmwareSend : public ::testing::TestWithParam<TLEDConnectType> {
 protected:
  void SetUp() override {
    test::OpenOnSim(mgr, sim, GetParam());
    // Keeps each announced frame and its wait in sending order, so index 0 is the ready command
    // and piece n stands at n + 1.
    mgr.OnSendStream = [this](TLEDScreenMgr*, TPackStream* p) {
      announced.push_back(p->Memory());
      waits.push_back(p->WaiteTimeEx());
    };
  }
  // A stop during the frame of this command (and piece, unless negative) ends the transfer unfinished.
  void StopAt(uint8_t command, int piece, qsizetype framesSent) {
    const QString path = Firmware(QStringLiteral("EX1A_stop.qvt"), QByteArray(1025, char(0x55)));
    sim.OnFrame = [&](const cardsim::TReceivedFrame& f) {
      // The ready command is only 18 bytes long and has no byte 18, so a negative piece must end
      // the test before that byte is read.
      if (uint8_t(f.Frame[14]) == command && (piece < 0 || uint8_t(f.Frame[18]) == piece)) mgr.Abort();
    };
    bool finished = true;
    // A stop is no error: UpdateBin returns false and raises nothing.
    EXPECT_EQ(ErrorOf([&] { finished = mgr.UpdateBin(path, {}); }), QString());
    EXPECT_FALSE(finished);
    EXPECT_EQ(sim.Received().size(), framesSent);
  }
  TDMServices dm{test::TempRoot() + QStringLiteral("/firmware.ini")};
  // Members are destroyed in reverse order, so the manager goes before the simulated card it is
  // connected to.
  TCardSim sim;
  TLEDScreenMgr mgr;
  std::vector<QByteArray> announced;
  std::vector<int> waits;
};

TEST_P(FirmwareSend, ReadyCommandThenEveryPieceWithProgress) {
  const QString path = Firmware(QStringLiteral("EX1A_test.qvt"), QByteArray(1025, char(0x55)));
  std::vector<std::pair<int, int>> progress;
  bool finished = false;
  EXPECT_EQ(ErrorOf([&] { finished = mgr.UpdateBin(path, [&](int p, int m) { progress.emplace_back(p, m); }); }),
            QString());
  EXPECT_TRUE(finished);
  ASSERT_EQ(sim.Received().size(), 4);
  EXPECT_EQ(ToHex(sim.Received()[0].Frame), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 47 FF 00 AE");
  EXPECT_EQ(waits[0], 10000);
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(sim.Received()[i].ChecksumOK);
    EXPECT_EQ(sim.Received()[i].Frame.size(), 539);
    EXPECT_EQ(sim.Received()[i].Frame, announced[size_t(i)]);
    EXPECT_EQ(uint8_t(sim.Received()[i].Frame[18]), i - 1) << "piece number";
  }
  EXPECT_EQ(ToHex(sim.Received()[3].Frame.left(26)),
            "A5 00 00 1B 02 00 00 00 00 00 00 00 01 00 46 03 00 1A 02 00 8E 70 8A 91 55 00");
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_P(FirmwareSend, AStopDuringTheReadyCommandSendsNoPiece) { StopAt(0x47, -1, 1); }

// Three frames arrive: the ready command, piece 0 and piece 1, during which the stop comes.
TEST_P(FirmwareSend, AStopDuringAPieceSendsNoFurtherPiece) { StopAt(0x46, 1, 3); }

TEST_P(FirmwareSend, BadFilesSendNothingAndACardErrorEndsTheTransfer) {
  const QByteArray bin(1025, char(0x55));
  const struct {
    const char* name;
    QString path;
    QString error;
  } cases[] = {
      {"missing file", test::TempRoot() + QStringLiteral("/firmware/EX1A_none.qvt"),
       LangText(QStringLiteral("提示框/升级文件不存在"))},
      {"name not starting EX", Firmware(QStringLiteral("AB1A_test.qvt"), bin),
       LangText(QStringLiteral("提示框/错误的升级文件名称"))},
      {"model no hexadecimal number", Firmware(QStringLiteral("EXZZ_a"), bin),
       LangText(QStringLiteral("提示框/错误的升级文件名称"))},
      {"no bar after the model", Firmware(QStringLiteral("EX1A.qvt"), bin),
       LangText(QStringLiteral("提示框/错误的升级文件名称"))},
  };
  for (const auto& c : cases) {
    // The file and its name are checked before the ready command goes out, so the card has
    // received nothing after any of these cases.
    EXPECT_EQ(ErrorOf([&] { mgr.UpdateBin(c.path, {}); }), c.error) << c.name;
    EXPECT_TRUE(sim.Received().isEmpty()) << c.name;
  }

  // Lower-case "ex" is a firmware name too; the card refuses the second piece.
  const QString path = Firmware(QStringLiteral("ex1A_x"), bin);
  sim.OnFrame = [this](const cardsim::TReceivedFrame& f) {
    // The command is tested first because the ready command has no byte 18. The mode changes while
    // the frame is being handled, so the answer to this same piece is already the error.
    if (uint8_t(f.Frame[14]) == 0x46 && uint8_t(f.Frame[18]) == 1) sim.Behaviour.Mode = cardsim::TReplyMode::CardError;
  };
  std::vector<int> progress;
  const QString error = ErrorOf([&] { mgr.UpdateBin(path, [&](int p, int) { progress.push_back(p); }); });
  EXPECT_TRUE(error.contains(LangText(QStringLiteral("提示框/错误码")))) << error.toStdString();
  ASSERT_EQ(sim.Received().size(), 3);
  EXPECT_EQ(uint8_t(sim.Received()[1].Frame[17]), 0x1A);
  // Progress for piece 1 is reported although the card refuses it, so a report does not mean the
  // piece was accepted.
  EXPECT_EQ(progress, (std::vector<int>{0, 1}));
}

// Runs each FirmwareSend test once over the serial port and once over TCP, with the channel's name
// in the test name.
INSTANTIATE_TEST_SUITE_P(Channels, FirmwareSend, ::testing::Values(ctByCOMM, ctByTCP),
                         [](const auto& info) { return std::string(test::ChannelName(info.param)); });
