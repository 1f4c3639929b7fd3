/*
 * Checks how a skin is packed into a compressed record and comes back from it.
 * TbsCompressedStoredSkin takes an ini file with its pictures, or a ready record, and TbsSkinData
 * loads the skin from that. A record is a version, a byte count and that many bytes of zlib data;
 * the data expands to a payload with its own version, the pictures and the ini text. The helpers
 * build both layers by hand, so damage and old versions can be placed at a chosen spot. Two skins
 * count as alike when their section text and pictures match.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QWidget>
#include <QtEndian>

#include "platform/system/inifile.h"
#include "skin/base/bmpfile.h"
#include "skin/base/skinerror.h"
#include "skin/base/zlibstream.h"
#include "skin/data/skindata.h"
#include "skin/data/storedskin.h"
#include "skinsamplepaint.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// A file that cannot be opened gives an empty array, so two absent files would compare as equal.
// Tests that compare files therefore also check that the content is not empty.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal gtest assertion needs a function returning void. It leaves this helper but not the
// calling test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Made with an explicit length, because a "\0" literal converted to a byte array ends at its first
// zero and adds nothing.
const QByteArray Zero(1, '\0');

// A form that writes down the skin notifications it gets.
class TMessageLog : public QWidget {
 public:
  // Kept in order of arrival, since the test compares the whole sequence.
  std::vector<int> Msgs;
  bool event(QEvent* e) override {
    if (e->type() != TbsSkinDataEvent::EventType()) return QWidget::event(e);
    Msgs.push_back(static_cast<TbsSkinDataEvent*>(e)->Msg);
    return true;
  }
};

// Versions, byte counts and picture counts are little-endian 32-bit numbers whatever the host's
// byte order.
QByteArray Int32(int32_t v) {
  char c[4];
  qToLittleEndian(v, c);
  return QByteArray(c, 4);
}

QByteArray Compressed(const QByteArray& payload) {
  QByteArray source = payload, out;
  QBuffer in(&source), dest(&out);
  in.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CompressSkinStream(in, dest);
  return out;
}

QImage Swatch(QRgb color) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// Everything a skin holds, as the text its sections write.
QString SectionsText(TbsSkinData& skin) {
  IniFile ini;
  WriteSkinSections(skin, ini);
  return ini.Text();
}

QString SampleIni() { return tavrino::test::DataPath("skin/sample/skin.ini"); }

// Removes what an earlier run left behind, so a check that a file does not exist means something.
// Each test passes its own name, or it would delete another's files.
QString Folder(const QString& name) {
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/stored_") + name;
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir;
}

TEST(StoredSkin, EmptyRecordsAndNewerVersionsStoreNothing) {
  TbsCompressedStoredSkin stored;
  QByteArray record;
  QBuffer out(&record);
  out.open(QIODevice::WriteOnly);
  stored.SaveToCompressStream(out);
  // Version 3 followed by a byte count of 0: an empty stored skin still writes the 8-byte header
  // to a stream, though it creates no file below.
  EXPECT_EQ(tavrino::test::ToHex(record), "03 00 00 00 00 00 00 00");

  // Gives the object some content first, so that Empty() afterwards shows the load has cleared it.
  stored.ReadData("junk");
  QBuffer in(&record);
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(stored.LoadFromCompressStream(in));
  EXPECT_TRUE(stored.Empty());

  const QString dir = Folder("empty");
  stored.SaveToCompressFile(dir + "/none.skn");
  EXPECT_FALSE(QFile::exists(dir + "/none.skn")) << "an empty stored skin writes no file";

  // A record of a newer version is passed over, whatever follows it.
  WriteBytes(dir + "/v4.skn", Int32(4) + Int32(3) + "abc");
  stored.ReadData("junk");
  EXPECT_TRUE(stored.LoadFromCompressFile(dir + "/v4.skn"));
  EXPECT_TRUE(stored.Empty());

  TbsSkinData skin;
  skin.LoadFromFile(SampleIni());
  skin.LoadFromCompressedFile(dir + "/v4.skn");
  EXPECT_FALSE(skin.Empty) << "a newer record leaves the skin as it was";
  EXPECT_EQ(skin.SkinName, "Tavrino sample");

  // A file that is not there raises, unlike a newer version, which is accepted as holding nothing.
  EXPECT_THROW(stored.LoadFromCompressFile(dir + "/missing.skn"), ESkinError);
}

// Each record goes through both the stream and the file loader, which must agree. A bad header
// makes the load return false without raising, and it also drops what the object held before.
TEST(StoredSkin, RecordByteCountIsCheckedAgainstTheData) {
  struct Case {
    const char* Name;
    QByteArray Record;
    bool Good;
  } cases[] = {
      {"count fits", Int32(3) + Int32(3) + "abc", true},
      {"older version", Int32(1) + Int32(2) + "ab", true},
      {"version 2", Int32(2) + Int32(2) + "ab", true},
      // No writer made a version below 1: such a record is damaged, not an older one to upgrade.
      {"version 0", Int32(0) + Int32(2) + "ab", false},
      {"negative version", Int32(-2) + Int32(3) + QByteArray("\x41\x11\x00", 3), false},
      {"negative count", Int32(3) + Int32(-1) + "abc", false},
      {"count past the data", Int32(3) + Int32(4) + "abc", false},
      {"huge count", Int32(3) + Int32(INT32_MAX) + "abc", false},
      {"no count", Int32(3) + "\1\0", false},
      {"nothing", QByteArray(), false},
  };
  const QString dir = Folder("counts");
  for (const Case& c : cases) {
    TbsCompressedStoredSkin stored;
    stored.ReadData("earlier");
    QByteArray bytes = c.Record;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(stored.LoadFromCompressStream(in), c.Good) << c.Name;
    // The object keeps the bytes after the 4-byte version and 4-byte count, so a good record is
    // compared from offset 8. On failure "earlier" must be gone too.
    EXPECT_EQ(stored.WriteData(), c.Good ? c.Record.mid(8) : QByteArray()) << c.Name;

    WriteBytes(dir + "/r.skn", c.Record);
    stored.ReadData("earlier");
    EXPECT_EQ(stored.LoadFromCompressFile(dir + "/r.skn"), c.Good) << c.Name;
    EXPECT_EQ(stored.Empty(), !c.Good) << c.Name;
  }
}

TEST(StoredSkin, SampleSkinPacksIntoTheGoldenFileAndLoadsBackAlike) {
  TbsCompressedStoredSkin stored;
  stored.LoadFromIniFile(SampleIni());
  ASSERT_FALSE(stored.Empty());
  const QString dir = Folder("sample");
  stored.SaveToCompressFile(dir + "/packed.skn");
  const QByteArray golden = ReadBytes(tavrino::test::DataPath("skin/sample.skn"));
  ASSERT_FALSE(golden.isEmpty());
  // Compares byte for byte, so a change in the payload layout, the picture encoding or the
  // compression shows up here even if the skin would still load.
  EXPECT_EQ(ReadBytes(dir + "/packed.skn"), golden) << "rewrite it with the skin-sample target when intended";

  TbsSkinData fromFolder, fromFile;
  fromFolder.LoadFromFile(SampleIni());
  fromFile.LoadFromCompressedFile(tavrino::test::DataPath("skin/sample.skn"));
  ASSERT_FALSE(fromFile.Empty);
  EXPECT_EQ(SectionsText(fromFile), SectionsText(fromFolder));
  // Both sides are brought to one pixel format first, because a picture read from its own file and
  // one read from a payload may be held in different formats.
  auto same = [](const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
  };
  EXPECT_TRUE(same(fromFile.FPicture, fromFolder.FPicture));
  EXPECT_TRUE(fromFile.FInActivePicture.isNull());
  EXPECT_TRUE(same(fromFile.FMask, fromFolder.FMask));
  ASSERT_EQ(fromFile.FActivePictures.size(), fromFolder.FActivePictures.size());
  for (size_t i = 0; i < fromFile.FActivePictures.size(); ++i)
    EXPECT_TRUE(same(fromFile.FActivePictures[i], fromFolder.FActivePictures[i])) << i;

  const QImage sheet = PaintSkinSample(fromFile);
  sheet.save(tavrino::test::OutputPath("skin_sample_stored.png"));
  // Painting uses the loaded data as a whole, so this catches differences that the text and
  // picture comparisons would miss.
  EXPECT_EQ(sheet, PaintSkinSample(fromFolder));

  // Saved from the loaded skin, loaded, saved again: the same bytes.
  fromFile.SaveToCompressedFile(dir + "/a.skn");
  TbsSkinData again;
  again.LoadFromCompressedFile(dir + "/a.skn");
  again.SaveToCompressedFile(dir + "/b.skn");
  EXPECT_FALSE(ReadBytes(dir + "/a.skn").isEmpty());
  // The first save is compared with the second, not with the golden file; what matters is that a
  // load and save loses nothing.
  EXPECT_EQ(ReadBytes(dir + "/a.skn"), ReadBytes(dir + "/b.skn"));

  // The same skin through a skin list item's form property and the skin data's list.
  TbsCompressedSkinList list;
  // The first item stays empty, so the skin loads just when index 1 is really used.
  list.Skins().Add();
  // A list item takes the whole record with its 8-byte header and gives the same back, whereas the
  // stored skin's own ReadData and WriteData deal in the bytes after the header.
  list.Skins().Add().ReadData(golden);
  EXPECT_EQ(list.Skins().Items(1).WriteData(), golden);
  TbsSkinData listed;
  listed.SetSkinIndex(1);
  // The index was set while there was no list, so attaching the list is what triggers the load.
  listed.SetSkinList(&list);
  EXPECT_EQ(SectionsText(listed), SectionsText(fromFolder));
}

TEST(StoredSkin, DamagedFilesRaiseAndKeepTheSkin) {
  const QByteArray golden = ReadBytes(tavrino::test::DataPath("skin/sample.skn"));
  ASSERT_GT(golden.size(), 100);
  TbsSkinData skin;
  skin.LoadFromFile(SampleIni());
  const QString before = SectionsText(skin);
  const QString path = Folder("damaged") + "/d.skn";
  // A fixed seed gives the same cuts and changes on each run, so a failing round can be repeated.
  QRandomGenerator random(42);
  for (int round = 0; round < 160; ++round) {
    QByteArray bytes = golden;
    QString what;
    int changed = -1;  // cuts all raise
    if (round < 60) {
      // The first eight rounds cut inside the header, to lengths 0 to 7. The later lengths are
      // below the full size, so each cut removes at least one byte.
      const int keep = round < 8 ? round : int(random.bounded(golden.size()));
      bytes.truncate(keep);
      what = QStringLiteral("cut to %1").arg(keep);
    } else {
      // Rounds 60 to 67 hit header bytes 0 to 7 in turn, and the rest fall anywhere in the file.
      changed = round < 68 ? round - 60 : int(random.bounded(golden.size()));
      // The mask runs from 1 to 255 and is never 0, so the byte is sure to change.
      bytes[changed] = char(bytes[changed] ^ (1 + random.bounded(255)));
      what = QStringLiteral("byte %1 changed").arg(changed);
    }
    WriteBytes(path, bytes);
    try {
      // The same skin object is used in all rounds, so a load that fails halfway must put back the
      // old skin or the checks below fail.
      skin.LoadFromCompressedFile(path);
      // A changed record version, or a change deflate cannot tell (a match distance inside a run of equal
      // pixels), loads the same skin, which the checks below see.
      EXPECT_GE(changed, 0) << what.toStdString() << " loaded";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty()) << what.toStdString();
    }
    EXPECT_FALSE(skin.Empty) << what.toStdString();
    EXPECT_EQ(SectionsText(skin), before) << what.toStdString();
    ASSERT_EQ(skin.FActivePictures.size(), 3u) << what.toStdString();
  }
}

// Payloads written by hand, as older writers or other encodings leave them.
TEST(StoredSkin, PayloadVersionsAndTextEncodings) {
  QString ini = QString::fromUtf8(ReadBytes(SampleIni()));
  // These characters have different bytes in UTF-8, UTF-16 and GBK, so text decoded the wrong way
  // shows in SkinName.
  ini.replace("skinname=Tavrino sample", QStringLiteral("skinname=样本 skin"));
  const QByteArray bmp = BitmapToBytes(Swatch(0xFF102030));
  // A flag byte of 1 means no picture, and 0 means a bitmap follows. The payload thus has no first
  // picture, a second one, no third, then any extra pictures, a count of 1 with its bitmap and no
  // flag, and the ini text up to the end.
  auto payload = [&](int32_t version, const QByteArray& extra, const QByteArray& text) {
    return Int32(version) + "\1" + Zero + bmp + "\1" + extra + Int32(1) + bmp + text;
  };
  struct Case {
    const char* Name;
    QByteArray Payload;
    bool Loads;
  } cases[] = {
      {"version 3, UTF-8", payload(3, {}, ini.toUtf8()), true},
      {"version 3, UTF-8 with BOM", payload(3, {}, "\xEF\xBB\xBF" + ini.toUtf8()), true},
      {"version 3, UTF-16LE with BOM", payload(3, {}, QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(ini)), true},
      {"version 3, GBK", payload(3, {}, QStringEncoder("GBK")(ini)), true},
      {"version 2, two more pictures", payload(2, Zero + bmp + Zero + bmp, ini.toUtf8()), true},
      {"version 1", payload(1, {}, ini.toUtf8()), true},
      {"version 4", Int32(4) + "anything", false},
  };
  for (const Case& c : cases) {
    TbsCompressedStoredSkin stored;
    stored.ReadData(Compressed(c.Payload));
    TbsSkinData skin;
    skin.LoadFromFile(SampleIni());
    // Created after the sample skin is loaded, so it logs just the messages of the load under
    // test. It is not registered with the skin anywhere.
    TMessageLog form;
    skin.LoadCompressedStoredSkin(&stored);
    if (!c.Loads) {
      // A newer version has two outcomes: in the record header it leaves the skin as it was, but
      // inside the payload it is noticed once the old skin has been cleared.
      EXPECT_TRUE(skin.Empty && skin.CtrlList.empty()) << c.Name << ": a newer payload leaves the skin cleared";
      // The change it began is ended, as a failed load ends it: no control waits for a skin to come.
      EXPECT_FALSE(skin.ChangeSkinDataProcess) << c.Name;
      EXPECT_EQ(form.Msgs, (std::vector<int>{WM_BEGINSKINCHANGE, WM_SKINCHANGED, WM_ENDSKINCHANGE})) << c.Name;
      continue;
    }
    ASSERT_FALSE(skin.Empty) << c.Name;
    EXPECT_EQ(skin.SkinName, QStringLiteral("样本 skin")) << c.Name;
    EXPECT_TRUE(skin.FPicture.isNull()) << c.Name;
    EXPECT_EQ(skin.FInActivePicture.pixel(0, 0), 0xFF102030u) << c.Name;
    ASSERT_EQ(skin.FActivePictures.size(), 1u) << c.Name;
    EXPECT_EQ(skin.FActivePictures[0].size(), QSize(3, 2)) << c.Name;
    EXPECT_GE(skin.GetControlIndex("toolbutton"), 0) << c.Name;
  }
}

TEST(StoredSkin, BadPayloadsRaiseAndKeepTheSkin) {
  const QByteArray bmp = BitmapToBytes(Swatch(0xFF405060));
  QByteArray shortBmp = bmp;
  // Drops the last pixel bytes, while the header still states the full size.
  shortBmp.chop(5);
  QByteArray oversized = bmp;
  // Offset 2 of a BMP file holds its size; here it claims 100 bytes more than there are.
  qToLittleEndian<uint32_t>(uint32_t(bmp.size() + 100), oversized.data() + 2);
  const QByteArray text = ReadBytes(SampleIni());
  // In these payloads "\1\1\1" stands for three absent pictures, so the next number is the picture
  // count. The "no version" literal amounts to a single byte, too short for a version number.
  struct Case {
    const char* Name;
    QByteArray Payload;
  } cases[] = {
      {"no version", "\3\0"},
      {"version 0", Int32(0) + "\1\1\1" + Int32(0) + text},
      {"negative version", Int32(-1) + "\1\1\1" + Int32(0) + text},
      {"no flag", Int32(3)},
      {"bitmap cut short", Int32(3) + Zero + shortBmp},
      {"file size past the payload", Int32(3) + Zero + oversized},
      {"not a bitmap", Int32(3) + Zero + "GIF89a" + QByteArray(60, 'x')},
      {"negative picture count", Int32(3) + "\1\1\1" + Int32(-1) + text},
      {"more pictures than bytes", Int32(3) + "\1\1\1" + Int32(100000) + text},
  };
  for (const Case& c : cases) {
    TbsCompressedStoredSkin stored;
    stored.ReadData(Compressed(c.Payload));
    TbsSkinData skin;
    skin.LoadFromFile(SampleIni());
    // Unlike a newer payload, a damaged one must raise and leave the sample skin in place.
    EXPECT_THROW(skin.LoadCompressedStoredSkin(&stored), ESkinError) << c.Name;
    EXPECT_FALSE(skin.Empty) << c.Name;
    EXPECT_EQ(skin.SkinName, "Tavrino sample") << c.Name;
  }
}

TEST(StoredSkin, IniFilesWithoutTheSkinSectionsOrPicturesStoreNothing) {
  const QString dir = Folder("ini");
  // Of the five sections just SKINCONTROLS is absent, and that is enough for the file to be passed
  // over without an error.
  WriteBytes(dir + "/partial.ini", "[VERSION]\n[PICTURES]\n[FORMINFO]\n[SKINOBJECTS]\n");
  WriteBytes(dir + "/nopicture.ini",
             "[VERSION]\n[PICTURES]\npicture=gone.bmp\n[FORMINFO]\n[SKINOBJECTS]\n[SKINCONTROLS]\n");
  TbsCompressedStoredSkin stored;
  stored.ReadData("earlier");
  stored.LoadFromIniFile(dir + "/partial.ini");
  EXPECT_EQ(stored.WriteData(), "earlier") << "not a skin file: the stored skin keeps what it held";
  // This file has all five sections, so loading gets as far as the picture, which does not exist.
  // By then the earlier content is gone.
  EXPECT_THROW(stored.LoadFromIniFile(dir + "/nopicture.ini"), ESkinError);
  EXPECT_TRUE(stored.Empty()) << "a missing picture leaves it empty";
}

TEST(StoredSkin, ResourceStringsByName) {
  TbsResourceStrData data;
  EXPECT_EQ(data.ResStrings.size(), 131);
  EXPECT_EQ(data.CharSet, 1);
  // An entry is a name and a text split at the first equals sign, so this one gives "a=b".
  data.ResStrings << "EXTRA=a=b";
  const struct {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"msg_btn_ok", "OK"},     {"MSG_BTN_OK", "OK"},          {"MI_MINCAPTION", "Mi&nimize"},
      {"FLV_LOOKIN", "Look in: "}, {"DBNAV_REFRESH", "REFRESH"}, {"extra", "a=b"},
      {"NOSUCHNAME", ""},       {"MSG_BTN", ""},               {"", ""},
  };
  // Names match without regard to case but must be complete: "MSG_BTN" finds nothing though
  // "MSG_BTN_OK" exists. An unknown name gives an empty string, not an error.
  for (const auto& c : cases) EXPECT_EQ(data.GetResStr(c.Name), QString::fromUtf8(c.Text)) << c.Name;
}

TEST(StoredSkin, SkinListItemsAreNamedCopiedAndPickedByIndex) {
  TbsCompressedSkinList list;
  for (int i = 0; i < 3; ++i) list.Skins().Add();
  EXPECT_EQ(list.Skins().Items(2).GetDisplayName(), "bsSkin2");
  EXPECT_EQ(list.Skins().Items(2).Index(), 2);
  EXPECT_EQ(list.Skins().Owner(), &list);
  const QByteArray golden = ReadBytes(tavrino::test::DataPath("skin/sample.skn"));
  list.Skins().Items(0).ReadData(golden);
  list.Skins().Items(0).FileName = "/skins/a.ini";
  EXPECT_EQ(list.Skins().Items(0).FileName, "/skins/a.ini") << "stored as given, nothing loaded";

  // Assigning copies the items and their skins; the source stays as it was.
  TbsCompressedSkinList other;
  other.Skins().Add();
  // Replaces the single item that was there; the count of 3 shows that nothing was appended.
  other.SetSkins(list.Skins());
  ASSERT_EQ(other.Skins().Count(), 3);
  EXPECT_EQ(other.Skins().Items(0).FileName, "/skins/a.ini");
  EXPECT_EQ(other.Skins().Items(0).Skin().WriteData(), list.Skins().Items(0).Skin().WriteData());
  EXPECT_EQ(other.Skins().Items(1).Name, "bsSkin1");
  // Emptying the copy must not reach the source, so the two lists cannot share stored bytes.
  other.Skins().Items(0).Skin().ReadData({});
  EXPECT_FALSE(list.Skins().Items(0).Skin().Empty());

  // The skin data component loads the item at its index; an index outside the list is kept out.
  TbsSkinData skin;
  // Attaching the list loads the item at the default index 0 at once. The skin is declared after
  // the list and so is destroyed first, while the list it points to still exists.
  skin.SetSkinList(&list);
  EXPECT_FALSE(skin.Empty);
  EXPECT_EQ(skin.SkinName, "Tavrino sample");
  // The list has three items, so 5 is ignored and the index stays 0.
  skin.SetSkinIndex(5);
  EXPECT_EQ(skin.SkinIndex(), 0);
  skin.SetSkinIndex(1);  // an empty stored skin: nothing is loaded
  EXPECT_EQ(skin.SkinIndex(), 1);
  EXPECT_FALSE(skin.Empty);
  list.Skins().Delete(1);
  EXPECT_EQ(list.Skins().Count(), 2);
}

}  // namespace
}  // namespace tavrino::skin
