/*
 * Checks the bytes of the card protocol in both directions: request frames as the packet classes
 * build them, and replies as they are loaded, validated, dumped as text or cut out of a receive
 * buffer. Requests are compared with literal hex, while replies are formed by the cardside helpers
 * rather than by the packet classes. A packet object holds one frame at a time: asking for its
 * memory or size builds the request, and loading a reply replaces that frame and empties its field
 * dump. The user ID is taken from a global when a packet is constructed, so a test that sets the
 * global also puts it back.
 */
#include "protocol/base/packstream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>
#include <random>

#include "cardside/cardside.h"
#include "platform/system/dmservices.h"
#include "protocol/base/carderror.h"
#include "protocol/device/devicepackets.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// A frame with any command, body and dump rules.
class TRawPacket : public TPackStream {
 public:
  // Goes out as byte 14 of the frame. The expected frames below contain this default, so changing
  // it also changes their checksums.
  uint8_t Command = 0x5B;
  QByteArray Body;
  QStringList Rules;

 protected:
  // The base class puts the 14 header bytes in front and the checksum and end byte behind, so a
  // body of n bytes gives a frame of n + 18: 300 bytes make 318.
  void WriteBody(TMemoryStream& Stream) override {
    SetCommandID(Command);
    Stream.Write(Body);
  }
  // The base call comes first because it supplies the rules for the header fields. Rules therefore
  // has to start with the command byte, and the checksum and end byte are described after it
  // without being listed.
  void AddSendRules(QStringList& R) override {
    TPackStream::AddSendRules(R);
    R << Rules;
  }
};

// The text takes three characters a byte, so byte n starts at character 3n. That is why mid(27, 5)
// below picks bytes 9 and 10, the user ID.
QString Hex(TPackStream& p) { return test::ToHex(p.Memory()); }

const QString kLine = QString(100, u'-') + QStringLiteral("\r\n");

// Gives the opening rule, the heading and one line for each field. The closing rule is left to the
// caller, since further lines or an error section can stand before it.
QString Dump(std::initializer_list<const char*> lines) {
  QString s = kLine + QStringLiteral("发送数据解析:\r\n");
  for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
  return s;
}

}  // namespace

// Layout: start byte, program number (2), length (2), packet number (4), user ID (2), set/read
// byte, resend byte, reserved byte, command, body, checksum (2), end byte. Numbers go low byte
// first and the length counts the whole frame, 0x12 = 18 without a body. The checksum adds
// everything before it: A5 + 12 + 01 + 45 = FD.
TEST(PackStream, HeaderFieldsAndTrailer) {
  TClearScreenStream empty;
  EXPECT_EQ(empty.Size(), 18);
  EXPECT_EQ(Hex(empty), QStringLiteral("A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"));

  TSwitchPage p;
  // ProgramId is the body byte after the command, 07 in the expected frame, while SetprogramNO
  // fills header bytes 1 and 2, here 03 00.
  p.ProgramId = 7;
  p.SetprogramNO(3);
  p.SetPacketNO(0x01020304);
  p.SetUserID(0x0506);
  p.SetReplyRead(rrReplyRead);
  p.SetIsReSend(true);
  EXPECT_EQ(Hex(p), QStringLiteral("A5 03 00 13 00 04 03 02 01 06 05 02 02 00 30 07 0B 01 AE"));
  EXPECT_EQ(p.HexCode(), QStringLiteral("A5 03 00 13 00 04 03 02 01 06 05 02 02 00 30 07 0B 01 AE"));
  EXPECT_EQ(p.CommandID(), 0x30);

  // The sum runs over 32 bits and only its low 16 bits are stored.
  TRawPacket big;
  // 300 times 255 is 76500, and the header and command add A5 + 3E + 01 + 01 + 5B = 320, which
  // gives 76820 = 0x12C14. The stored low half 2C14 reads 14 2C on the wire.
  big.Body = QByteArray(300, char(0xFF));
  const QByteArray f = big.Memory();
  ASSERT_EQ(f.size(), 318);
  EXPECT_EQ(cardside::CheckFrame(f), cardside::FrameCheck::Ok);
  EXPECT_EQ(test::ToHex(f.right(3)), QStringLiteral("14 2C AE"));  // the sum is 0x12C14
}

TEST(PackStream, StreamHelpers) {
  QByteArray s;
  WriteStreamByte(s, 0xA5);
  WriteStreamValue(s, 0x11223344, 3);  // the low bytes, least significant first
  WriteStreamValue(s, 0x55667788, 6);  // beyond four bytes: zeros
  EXPECT_EQ(test::ToHex(s), QStringLiteral("A5 44 33 22 88 77 66 55 00 00"));

  const struct {
    qsizetype Count;
    const char* Left;
  } heads[] = {{-1, "01 02 03"}, {0, "01 02 03"}, {2, "03"}, {3, ""}, {9, ""}};
  // A negative or zero count leaves the buffer alone, and a count beyond its end empties it.
  for (const auto& h : heads) {
    QByteArray b = test::FromHex("01 02 03");
    DeleteStreamHead(b, h.Count);
    EXPECT_EQ(test::ToHex(b), QString::fromLatin1(h.Left)) << h.Count;
  }
}

// Each request for the frame has to start from an empty stream; a build that appended to the
// previous one would double the bytes here.
TEST(PackStream, BuildingTwiceGivesTheSameBytes) {
  TSetWifiStream w;
  w.SSID = QStringLiteral("net");
  w.PW = QStringLiteral("pw");
  const QByteArray first = w.Memory();
  EXPECT_EQ(w.Memory(), first);
  EXPECT_EQ(w.Size(), first.size());
  EXPECT_EQ(w.Memory(), first);
}

TEST(PackStream, UserIdComesFromDefaultUserID) {
  DefaultUserID = 0x1234;
  TClearScreenStream p;
  // Cleared before the frame is built, which shows that the packet took the value in its
  // constructor. It also keeps the global from leaking into later tests.
  DefaultUserID = 0;
  EXPECT_EQ(p.UserID(), 0x1234);
  EXPECT_EQ(Hex(p).mid(27, 5), QStringLiteral("34 12"));
}

TEST(PackStream, RefusesFramesThatDoNotFitTheirFields) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/packstream.ini"));
  TRawPacket p;
  // The length field has two bytes and counts the 18 fixed bytes too, so the body may hold at most
  // 65535 - 18 = 65517 bytes. One more byte makes 65536, which the field cannot hold.
  p.Body = QByteArray(0xFFFF - 18, 'x');  // exactly the largest length
  EXPECT_EQ(p.Size(), 0xFFFF);
  EXPECT_EQ(test::ToHex(p.Memory().mid(3, 2)), QStringLiteral("FF FF"));

  p.Body.append('x');
  try {
    p.BuildStream();
    FAIL() << "a 65536-byte frame was built";
  } catch (const EProtocolError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("65536"))) << e.what();
  }
  EXPECT_EQ(p.HexCode(), QString());  // nothing half-built is left to send
  EXPECT_EQ(p.RuleData(), QString());

  // The setter accepts both values and the range check comes in BuildStream, so only that call is
  // expected to throw. The accepted limit is 0xFFFF, tested just below.
  for (int id : {-1, 0x10000}) {
    TClearScreenStream c;
    c.SetUserID(id);
    EXPECT_THROW(c.BuildStream(), EProtocolError) << id;
  }
  TClearScreenStream top;
  top.SetUserID(0xFFFF);
  EXPECT_EQ(Hex(top).mid(27, 5), QStringLiteral("FF FF"));
}

TEST(PackStream, EscapingKeepsFirstAndLastByteSingle) {
  TRawPacket p;
  // Between the first and last byte, A5 becomes AA 05, AA becomes AA 0A and AE becomes AA 0E: the
  // escape mark AA, then the low half of the byte. Length 0x16 and checksum 0x315 are those of the
  // unescaped 22 bytes, so escaping has to come after the frame is built.
  p.Body = test::FromHex("A5 AA AE 01");
  const QByteArray frame = p.Memory();
  EXPECT_EQ(test::ToHex(frame), QStringLiteral("A5 00 00 16 00 00 00 00 00 00 00 00 01 00 5B A5 AA AE 01 15 03 AE"));
  const QByteArray wire = EscapeFrame(frame);
  EXPECT_EQ(test::ToHex(wire),
            QStringLiteral("A5 00 00 16 00 00 00 00 00 00 00 00 01 00 5B AA 05 AA 0A AA 0E 01 15 03 AE"));
  EXPECT_EQ(p.Memory(), frame);  // the frame itself stays unescaped
  EXPECT_EQ(cardside::UnescapeFrame(wire).value(), frame);

  // Header and checksum bytes are escaped like any other.
  TRawPacket q;
  // The packet number goes out low byte first as A5 AA AE 00, which puts all three special values
  // into the header.
  q.SetPacketNO(0xAEAAA5);
  q.Body = QByteArray(0xA5 - 18, '\0');  // length field A5 00
  const QByteArray qf = q.Memory();
  EXPECT_EQ(test::ToHex(qf.mid(3, 2)), QStringLiteral("A5 00"));
  const QByteArray qw = EscapeFrame(qf);
  EXPECT_EQ(test::ToHex(qw.left(12)), QStringLiteral("A5 00 00 AA 05 00 AA 05 AA 0A AA 0E"));
  EXPECT_EQ(cardside::UnescapeFrame(qw).value(), qf);
  // A whole frame followed by the first five bytes of another: the splitter must return the one
  // and leave the other in the buffer for a later read.
  QByteArray line = qw + qw.left(5);
  EXPECT_EQ(cardside::SplitFrames(line).size(), 1u);  // the A5 inside is escaped, so one frame ends at AE
  EXPECT_EQ(line, qw.left(5));

  // With no byte, or only one or two, there is nothing between the ends to escape.
  EXPECT_EQ(EscapeFrame(QByteArray()), QByteArray());
  EXPECT_EQ(test::ToHex(EscapeFrame(test::FromHex("AE"))), QStringLiteral("AE"));
  EXPECT_EQ(test::ToHex(EscapeFrame(test::FromHex("A5 AE"))), QStringLiteral("A5 AE"));
}

namespace {

// A version query and its reply as a card forms it.
QByteArray ReplyTo(TPackStream& request, uint8_t err, const QByteArray& data, bool sumWithLength) {
  const auto h = cardside::ReadHeader(request.Memory());
  // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value. The
  // value_or below therefore keeps a failed read from dereferencing an empty optional.
  EXPECT_TRUE(h.has_value());
  return cardside::BuildReply(h.value_or(cardside::FrameHeader{}), err, data, sumWithLength);
}

}  // namespace

TEST(PackStreamReply, ValidWithEitherChecksumForm) {
  // A card may count the two length bytes in its checksum or leave them out, and the parser has to
  // accept both. The 400 bytes of FF add up to 102000, so the two forms are also tried on a sum
  // that overflows 16 bits.
  const struct {
    const char* name;
    QByteArray data;
    bool sumWithLength;
  } cases[] = {
      {"with length bytes", test::FromHex("01 02 AB"), true},
      {"without length bytes", test::FromHex("01 02 AB"), false},
      {"sum above 65535", QByteArray(400, char(0xFF)), true},
      {"sum above 65535 without length", QByteArray(400, char(0xFF)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDeviceVersionStream v;
    v.SetPacketNO(77);
    const QByteArray reply = ReplyTo(v, 0, c.data, c.sumWithLength);
    v.LoadFromBuffer(reply);
    EXPECT_TRUE(v.IsValidPacked());
    EXPECT_TRUE(v.Success());
    EXPECT_EQ(v.PacketNO(), 77);
    EXPECT_EQ(v.PackedLength(), reply.size());
    EXPECT_EQ(v.CommandID(), 0x5A);
    EXPECT_EQ(v.Version(), test::ToHex(c.data));
    EXPECT_EQ(v.RuleData(), QString());  // the reply replaced the built frame
    EXPECT_EQ(v.HexCode(), test::ToHex(reply));
  }
}

TEST(PackStreamReply, InvalidWhenStructureOrChecksumIsWrong) {
  TDeviceVersionStream v;
  const QByteArray good = ReplyTo(v, 0, test::FromHex("10 20"), true);
  auto withLength = [&](int delta) {
    QByteArray r = good;
    // The reply has 21 bytes, so its length fits in the low byte and byte 4 stays zero. The
    // checksum is left as it was.
    r[3] = char(good.size() + delta);
    return r;
  };
  QByteArray badSum = good;
  // The low checksum byte lies third from the end, before the high one and the end byte.
  badSum[good.size() - 3] = char(uint8_t(badSum[good.size() - 3]) + 1);
  QByteArray badStart = good;
  badStart[0] = char(0xA6);
  QByteArray badEnd = good;
  badEnd[good.size() - 1] = 0;
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"length one more", withLength(1)},
      {"length one less", withLength(-1)},
      {"checksum off by one", badSum},
      {"no start byte", badStart},
      {"no end byte", badEnd},
      {"truncated", good.left(good.size() - 1)},
      {"empty", QByteArray()},
      {"start byte only", test::FromHex("A5")},
      // Length and sum agree but there is no room for an error code.
      {"too short for a reply", test::FromHex("A5 00 00 12 00 00 00 00 00 00 00 00 01 00 5A 12 01 AE")},
  };
  for (const auto& c : cases) {
    TDeviceVersionStream r;
    r.LoadFromBuffer(c.bytes);
    EXPECT_FALSE(r.IsValidPacked()) << c.name;
    EXPECT_EQ(r.RuleData(), QString()) << c.name;
  }
}

TEST(PackStreamReply, ErrorCodeAndLoadingFromStreamsAndFiles) {
  TSetTimeStream t;
  // A reply with an error code and no data has 19 bytes, the shortest size that can be valid.
  const QByteArray reply = ReplyTo(t, 16, {}, true);
  QByteArray copy = reply;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  buf.seek(5);
  t.LoadFromStream(buf);  // reads from the start whatever the position
  EXPECT_TRUE(t.IsValidPacked());
  EXPECT_FALSE(t.Success());
  EXPECT_EQ(t.ErrCode(), 16);

  const QString file = test::TempRoot() + QStringLiteral("/reply.bin");
  t.SaveToFile(file);
  TSetTimeStream u;
  u.LoadFromFile(file);
  EXPECT_EQ(u.HexCode(), test::ToHex(reply));
  EXPECT_EQ(u.ErrCode(), 16);
  // The old content has to be replaced; appending the frame behind it would fail the comparison.
  QByteArray saved("old");
  u.SaveToStream(saved);
  EXPECT_EQ(saved, reply);
  EXPECT_THROW(u.LoadFromFile(test::TempRoot() + QStringLiteral("/missing.bin")), EProtocolError);
}

TEST(PackStreamReply, ParsersNeverReadPastTheirInput) {
  // Every reply parser on random bytes, on truncations of real replies and on frames whose length
  // field agrees with a too-short size; the sanitizers watch the reads.
  std::mt19937 rng(2024);
  // Makes new objects for each input, so no parser starts with what an earlier input left in it.
  auto parsers = [] {
    std::vector<std::unique_ptr<TPackStream>> v;
    v.push_back(std::make_unique<TSwitchScreenStream>());
    v.push_back(std::make_unique<TLightScreenStream>());
    v.push_back(std::make_unique<TScreenParamStream>());
    v.push_back(std::make_unique<TDeviceVersionStream>());
    v.push_back(std::make_unique<TSetTimeStream>());
    v.push_back(std::make_unique<TClearScreenStream>());
    return v;
  };
  TLightScreenStream req;
  const QByteArray full = ReplyTo(req, 0, test::FromHex("01 06 00 0C 00 12 00 17 3B 01 05 09 0F"), true);
  std::vector<QByteArray> inputs;
  for (int n = 0; n <= full.size(); ++n) inputs.push_back(full.left(n));
  for (int n = 0; n < 400; ++n) {
    QByteArray b(int(rng() % 40), Qt::Uninitialized);
    for (char& c : b) c = char(rng());
    // About half of the non-empty inputs get a valid start byte, and below about half of those
    // with five bytes or more get a length field equal to their size. Purely random bytes would
    // mostly be turned down at these first checks and not reach the deeper ones. Sizes stay under
    // 40, so the low length byte is enough.
    if (!b.isEmpty() && rng() % 2) b[0] = char(0xA5);
    if (b.size() >= 5 && rng() % 2) {
      b[3] = char(b.size());
      b[4] = 0;
    }
    inputs.push_back(b);
  }
  for (const QByteArray& in : inputs) {
    for (auto& p : parsers()) {
      p->LoadFromBuffer(in);
      // The 18 fixed bytes and the error code are the least a reply can have. Longer random inputs
      // are only required to be read without harm, not to be refused.
      if (in.size() < 19) {
        EXPECT_FALSE(p->IsValidPacked()) << test::ToHex(in).toStdString();
      }
      (void)p->HexCode();
      EXPECT_EQ(p->RuleData(), QString());
    }
  }
  for (int n = 0; n < full.size(); ++n) {
    TLightScreenStream p;
    p.LoadFromBuffer(full.left(n));
    EXPECT_FALSE(p.IsValidPacked()) << n;
  }
}

TEST(PackStreamDump, HeaderAndCommandFields) {
  TClearScreenStream p;
  p.BuildStream();
  EXPECT_EQ(p.RuleData(), Dump({"A5 //包头", "00 00 //节目流水号", "12 00 //包长", "00 00 00 00 //包流水号",
                                "00 00 //用户ID", "00 //设置/回读", "01 //预留/Morvane的特殊标志/重发标记",
                                "00 //预留", "45 //清屏指令", "FD 00 //校验和", "AE //包尾"}) +
                               kLine);
}

TEST(PackStreamDump, CountAndLengthGroups) {
  TRawPacket p;
  // The number is a field's width in bytes. After a C count of 2 the S rules repeat as a group: 0A
  // 0B, then 0C 0D. After an L of 2, the two-byte S rule takes 2 x 2 = 4 bytes on one line. A zero
  // count or length drops the S rules behind it. X takes what is left before the checksum, here 55
  // 66 77.
  p.Rules = QStringList{QStringLiteral("1=N命令"),   QStringLiteral("1=C段数"),   QStringLiteral("1=S时"),
                        QStringLiteral("1=S分"),     QStringLiteral("1=L长度"),   QStringLiteral("2=S数据"),
                        QStringLiteral("1=C空组"),   QStringLiteral("1=S不出现"), QStringLiteral("2=S也不出现"),
                        QStringLiteral("1=L空长度"), QStringLiteral("1=S没有"),   QStringLiteral("1=X内容")};
  p.Body = test::FromHex("02 0A 0B 0C 0D 02 11 12 13 14 00 00 55 66 77");
  const QByteArray f = p.Memory();
  ASSERT_EQ(test::ToHex(f.right(3)), QStringLiteral("D0 02 AE"));
  const QString expected =
      Dump({"A5 //包头", "00 00 //节目流水号", "21 00 //包长", "00 00 00 00 //包流水号", "00 00 //用户ID",
            "00 //设置/回读", "01 //预留/Morvane的特殊标志/重发标记", "00 //预留", "5B //命令", "02 //段数",
            "0A //时", "0B //分", "0C //时", "0D //分", "02 //长度", "11 12 13 14 //数据", "00 //空组",
            "00 //空长度", "55 66 77 //内容"}) +
      QStringLiteral("D0 02 //校验和\r\nAE //包尾\r\n") + kLine;
  EXPECT_EQ(p.RuleData(), expected);
}

TEST(PackStreamDump, SurplusBytesAreShownAsAParseError) {
  // The switch command describes its command byte but not the program byte after it.
  TSwitchPage p;
  // The frame ends in 30 07 F0 00 AE. With no rule for 07, the fields after the command slip by
  // one byte: 07 F0 is shown as the checksum and 00 as the end byte. The real AE is left over and
  // goes into the error section.
  p.ProgramId = 7;
  p.BuildStream();
  EXPECT_EQ(p.RuleData(), Dump({"A5 //包头", "00 00 //节目流水号", "13 00 //包长", "00 00 00 00 //包流水号",
                                "00 00 //用户ID", "00 //设置/回读", "01 //预留/Morvane的特殊标志/重发标记",
                                "00 //预留", "30 //翻页指令", "07 F0 //校验和", "00 //包尾", ""}) +
                               kLine + QStringLiteral("解析过程出错\r\nAE\r\n") + kLine + kLine);
}

TEST(CardError, TextsOfEveryCode) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/carderror.ini"));
  dm.LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  EXPECT_EQ(CardErrorText(1), QStringLiteral("指令错误"));
  EXPECT_EQ(CardErrorText(15), QStringLiteral("数据包号错误"));
  // Codes 1 to 18 have texts; 0 and anything from 19 up fall back to the unknown-error text of the
  // loaded language.
  EXPECT_EQ(CardErrorText(0), QStringLiteral("未知错误"));
  EXPECT_EQ(CardErrorText(19), QStringLiteral("未知错误"));
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  EXPECT_EQ(CardErrorText(18), QStringLiteral("Storage is full"));
  EXPECT_EQ(CardErrorText(255), QStringLiteral("Unknown error"));
  // Every known code has a text of its own.
  QSet<QString> texts;
  for (int code = 1; code <= 18; ++code) texts.insert(CardErrorText(code));
  EXPECT_EQ(texts.size(), 18);
  EXPECT_FALSE(texts.contains(CardErrorText(0)));
}

namespace {

QByteArray Reply(uint8_t command, const char* dataHex) {
  cardside::FrameHeader h;
  h.Command = command;
  h.Resend = 1;
  return cardside::BuildReply(h, 0, test::FromHex(dataHex));
}

}  // namespace

// Every way a reply can arrive in the receive buffer, fed in two reads split at every position.
TEST(PackStream, ExtractFrameCutsRepliesWhereverTheReadsSplitThem) {
  const QByteArray r1 = Reply(0x52, "02 08 1E 16 0F");
  // The inner A5 and AE must not be taken for the ends of a frame, so the cut has to follow the
  // length field. These frames are in their unescaped form.
  const QByteArray r2 = Reply(0x5A, "A5 AE 03 01");  // data bytes that look like frame marks
  const QByteArray noise = test::FromHex("00 11 22 33 44 55 66 77 88 99 01 02 03 04 05 06 07 08 09 0A 0B 0C");
  // A start byte whose length is too small, one whose frame does not end where its length says.
  const QByteArray falseShort = test::FromHex("A5 00 00 05 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E");
  // Has 14 bytes but claims 0x14 = 20. Its last byte would then be the sixth of r1, which lies in
  // the packet number and is not AE, so the search has to move on and still find r1 whole.
  const QByteArray falseLong = test::FromHex("A5 00 00 14 00 01 02 03 04 05 06 07 08 09");
  const struct {
    const char* Name;
    QByteArray Stream;
    std::vector<QByteArray> Frames;
  } cases[] = {
      {"one reply", r1, {r1}},
      {"two replies in one read", r1 + r2, {r1, r2}},
      {"short garbage before", noise.left(5) + r1, {r1}},
      {"17 bytes of garbage before", noise.left(17) + r1, {r1}},
      {"18 bytes of garbage before", noise.left(18) + r1, {r1}},
      {"22 bytes of garbage before", noise + r1, {r1}},
      {"start byte with a short length before", falseShort + r1, {r1}},
      {"start byte whose frame has no end before", falseLong + r1 + r2, {r1, r2}},
      {"garbage between two replies", r1 + noise + r2, {r1, r2}},
  };
  for (const auto& c : cases) {
    // Both ends are included, so one of the two reads may be empty and the whole stream comes in
    // the other.
    for (qsizetype split = 0; split <= c.Stream.size(); ++split) {
      SCOPED_TRACE(::testing::Message() << c.Name << ", split at " << split);
      QByteArray buffer;
      std::vector<QByteArray> got;
      QByteArray frame;
      for (const QByteArray& read : {c.Stream.left(split), c.Stream.mid(split)}) {
        buffer += read;
        while (ExtractFrame(buffer, frame)) got.push_back(frame);
      }
      EXPECT_EQ(got, c.Frames);
      EXPECT_TRUE(buffer.isEmpty()) << test::ToHex(buffer).toStdString();
    }
  }
}

TEST(PackStream, ExtractFrameLeavesShortBuffersAndDropsGarbage) {
  const QByteArray noise = test::FromHex("00 11 22 33 44 55 66 77 88 99 01 02 03 04 05 06 07 08 09 0A");
  QByteArray frame;
  // 17 bytes are one short of the smallest frame.
  QByteArray buffer = noise.left(17);
  EXPECT_FALSE(ExtractFrame(buffer, frame));
  EXPECT_EQ(buffer, noise.left(17));  // too short to judge: untouched
  buffer = noise;
  EXPECT_FALSE(ExtractFrame(buffer, frame));
  EXPECT_TRUE(buffer.isEmpty());
  // The start of a reply behind garbage stays for the rest to come.
  const QByteArray r = Reply(0x49, "00 07");
  // Only the 20 bytes in front of the start byte may go. Dropping the ten after it would lose the
  // reply once its rest arrives.
  buffer = noise + r.left(10);
  EXPECT_FALSE(ExtractFrame(buffer, frame));
  EXPECT_EQ(buffer, r.left(10));
}
