#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "flatodt.h"
#include "richtext/base/rvzip.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::test::ReadZip;
using tavrino::test::ZipMember;

namespace {

quint32 Le(const QByteArray& b, qsizetype at, int width) {
  quint32 v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | quint8(b[at + i]);
  return v;
}

QByteArray Pack(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TRVZipPacker zip;
  zip.CreateZipInStream(buffer);
  for (const auto& [name, data] : members) EXPECT_TRUE(zip.Add(name, data));
  EXPECT_TRUE(zip.Close());
  return buffer.data();
}

// A device that stores nothing and starts where the caller seeks it: archives near 4 GiB without the bytes.
class TFarDevice : public QIODevice {
 public:
  bool isSequential() const override { return false; }
  qint64 size() const override { return FEnd; }
  bool seek(qint64 pos) override {
    FEnd = std::max(FEnd, pos);
    return QIODevice::seek(pos);
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 len) override {
    FEnd = std::max(FEnd, pos() + len);
    return len;
  }

 private:
  qint64 FEnd = 0;
};

TEST(RVZip, EmptyArchiveIsTheEndRecord) {
  const QByteArray a = Pack({});
  ASSERT_EQ(a.size(), 22);
  EXPECT_EQ(Le(a, 0, 4), 0x06054B50u);
  for (int at = 4; at < 22; ++at) EXPECT_EQ(a[at], '\0') << at;
}

TEST(RVZip, MembersAndTheirOffsets) {
  const QByteArray text = QByteArray("word/document.xml holds text ").repeated(40);
  const QByteArray a = Pack({{"empty.txt", {}}, {"word/document.xml", text}, {"[Content_Types].xml", "<Types/>"}});
  std::vector<ZipMember> members;
  QString error;
  ASSERT_TRUE(ReadZip(a, members, error)) << error.toStdString();
  ASSERT_EQ(members.size(), 3u);
  // An empty member: CRC 0, the raw deflate of nothing (one empty final block).
  EXPECT_EQ(members[0].Crc, 0u);
  EXPECT_EQ(members[0].Data, QByteArray());
  EXPECT_EQ(members[0].Offset, 0u);
  EXPECT_EQ(members[1].Offset, 30u + 9u + members[0].CompressedSize);
  EXPECT_EQ(members[2].Offset, members[1].Offset + 30u + 17u + members[1].CompressedSize);
  EXPECT_EQ(members[1].Data, text);
  EXPECT_LT(members[1].CompressedSize, quint32(text.size()) / 4) << "deflated";
  // Version 20, no flags, deflate; the local header carries the same fields as the directory.
  EXPECT_EQ(Le(a, 4, 2), 20u);
  EXPECT_EQ(Le(a, 6, 2), 0u);
  EXPECT_EQ(Le(a, 8, 2), 8u);
}

// An independent reader: unzip tests every member.
TEST(RVZip, UnzipFindsNoErrors) {
  const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  if (unzip.isEmpty()) GTEST_SKIP() << "unzip is not installed (scripts/install-deps)";
  const QString file = tavrino::test::TempRoot() + QStringLiteral("/packer.zip");
  TRVZipPacker zip;
  ASSERT_TRUE(zip.CreateZipFile(file));
  ASSERT_TRUE(zip.Add("word/document.xml", QByteArray(5000, 'x')));
  ASSERT_TRUE(zip.Add("_rels/.rels", "<Relationships/>"));
  ASSERT_TRUE(zip.Add("empty", QByteArray()));
  ASSERT_TRUE(zip.Close());
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(unzip, {QStringLiteral("-t"), file});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(p.readAll());
  EXPECT_TRUE(out.contains(QStringLiteral("No errors detected"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("warning"))) << out.toStdString();
}

// An archive that fails or is never closed does not touch the file: a new one is not made, an old
// one keeps its bytes.
TEST(RVZip, AFailedOrUnclosedArchiveLeavesTheFileAsItWas) {
  const QString file = tavrino::test::TempRoot() + QStringLiteral("/unclosed.zip");
  QFile::remove(file);
  {
    TRVZipPacker zip;
    ASSERT_TRUE(zip.CreateZipFile(file));
    ASSERT_TRUE(zip.Add("a", "b"));
  }
  EXPECT_FALSE(QFile::exists(file)) << "destroyed unclosed";
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  {
    TRVZipPacker zip;
    ASSERT_TRUE(zip.CreateZipFile(file));
    ASSERT_TRUE(zip.Add("a", "b"));
  }
  EXPECT_EQ(tavrino::test::FileContent(file), QByteArray("old"));
  TRVZipPacker zip;
  ASSERT_TRUE(zip.CreateZipFile(file));
  zip.Failed = true;
  EXPECT_FALSE(zip.Add("a", "b"));
  EXPECT_FALSE(zip.Close());
  EXPECT_EQ(tavrino::test::FileContent(file), QByteArray("old"));
  {
    TRVZipPacker full;
    ASSERT_TRUE(full.CreateZipFile(file));
    QByteArray noise(5000, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    ASSERT_TRUE(full.Add("word/document.xml", noise));  // deflates to no less
    tavrino::test::FileSizeLimit limit(1000);
    EXPECT_FALSE(full.Close());
  }
  EXPECT_EQ(tavrino::test::FileContent(file), QByteArray("old"));
  EXPECT_FALSE(TRVZipPacker().Close()) << "no output";
  EXPECT_FALSE(TRVZipPacker().CreateZipFile(tavrino::test::TempRoot() + QStringLiteral("/no/such/dir/x.zip")));
}

// The header fields are 16 and 32 bits wide: a member that would wrap them is refused and the archive
// counts as failed, where it used to be written corrupt.
TEST(RVZip, LimitsRefuseTheMemberAndFailTheArchive) {
  TFarDevice far;
  ASSERT_TRUE(far.open(QIODevice::WriteOnly));
  far.seek(qint64(TRVZipPacker::MaxArchiveSize) - 200);
  TRVZipPacker zip;
  zip.CreateZipInStream(far);
  EXPECT_TRUE(zip.Add("small", "x"));
  QByteArray noise;
  for (quint32 x = 1; noise.size() < 400;) noise += char((x = x * 1103515245u + 12345u) >> 24);
  EXPECT_FALSE(zip.Add("large", noise));
  EXPECT_TRUE(zip.Failed);
  EXPECT_FALSE(zip.Add("after", "z")) << "skipped once failed";
  EXPECT_FALSE(zip.Close());

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TRVZipPacker many;
  many.CreateZipInStream(buffer);
  bool all = true;
  for (int i = 0; i < TRVZipPacker::MaxMembers; ++i) all = many.Add("m", nullptr, 0) && all;
  EXPECT_TRUE(all);
  EXPECT_FALSE(many.Add("one too many", nullptr, 0));
  EXPECT_FALSE(many.Close());
}

}  // namespace
