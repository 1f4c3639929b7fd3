/*
 * Checks how TbsSkinData reads, completes, saves and clears a skin, and what it tells the forms
 * meanwhile. Tests about text alone fill an IniFile and pass it to ReadSkinSections and
 * WriteSkinSections, with no file on disk. Tests about files work on a fresh copy of the sample
 * skin, which they may spoil, and go through LoadFromFile, SaveToFile or StoreToDisk. A TRecorder
 * standing by as a top-level form collects the notices, so it has to exist before the call under
 * test. Round trips compare whole texts or bytes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include "platform/base/gbk.h"
#include "platform/system/inifile.h"
#include "skin/base/bmpfile.h"
#include "skin/base/glyphpaint.h"
#include "skin/base/skinerror.h"
#include "skin/data/skindata.h"
#include "skinsamplepaint.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// The sections a text needs to count as a skin. Tests append more text that opens some of them a
// second time, and those later entries are read as part of the same section.
const char* const FiveSections = "[VERSION]\n[PICTURES]\n[FORMINFO]\n[SKINOBJECTS]\n[SKINCONTROLS]\n";

// A form that writes down every skin notification it gets, with the skin's state at that moment.
class TRecorder : public QWidget {
 public:
  // Empty and Changing are copied when the notice arrives, because the skin goes on changing them
  // afterwards and the pointer alone would show only the final state.
  struct Note {
    int Msg;
    TbsSkinData* Data;
    int LParam;
    bool Empty, Changing;
  };
  // Several forms can share one log, where the name in front of the number tells them apart and
  // the order between forms can be seen. Without a log only the form's own Notes are kept.
  explicit TRecorder(std::vector<QString>* Log = nullptr, QString Name = {}) : FLog(Log), FName(std::move(Name)) {}
  std::vector<Note> Notes;
  bool event(QEvent* e) override {
    if (e->type() == TbsSkinDataEvent::EventType()) {
      auto* s = static_cast<TbsSkinDataEvent*>(e);
      Notes.push_back({s->Msg, s->SkinData, s->LParam, s->SkinData->Empty, s->SkinData->ChangeSkinDataProcess});
      if (FLog) FLog->push_back(FName + QString::number(s->Msg));
      // The notice ends here and does not reach QWidget.
      return true;
    }
    return QWidget::event(e);
  }
  std::vector<int> Msgs() const {
    std::vector<int> m;
    for (const Note& n : Notes) m.push_back(n.Msg);
    return m;
  }

 private:
  // Not owned: the log has to outlive the form, so tests declare it first.
  std::vector<QString>* FLog;
  QString FName;
};

// A folder of its own for each test, holding a copy of the sample skin.
QString SampleCopy(const QString& name) {
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/skin_") + name;
  // QFile::copy refuses to overwrite, so files left by an earlier run or an earlier case would
  // survive in their spoilt state if the folder were not emptied.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  for (const QString& f : QDir(tavrino::test::DataPath("skin/sample")).entryList(QDir::Files))
    QFile::copy(tavrino::test::DataPath("skin/sample/") + f, dir + u'/' + f);
  return dir;
}

// Replaces the whole file and hands its path back, so that a call can stand directly as the
// argument of a load. The file closes on return, and the text is on disk before anyone reads it.
QString WriteText(const QString& file, const QString& text) {
  QFile f(file);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text.toUtf8());
  return file;
}

// Opened without the text flag, so line ends arrive as they are stored and comparisons are truly
// byte for byte.
QByteArray ReadBytes(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST(SkinData, FileWithoutTheFiveSectionsChangesAndSendsNothing) {
  const QString dir = SampleCopy("notaskin");
  TRecorder form;
  TbsSkinData skin;
  skin.LoadFromFile(dir + "/skin.ini");
  ASSERT_FALSE(skin.Empty);
  // Drops the notices of the good load, so that whatever is found later came from the two refused
  // ones.
  form.Notes.clear();
  // This text lacks only SKINCONTROLS. Both this file and the missing one are refused quietly:
  // nothing is raised, and the skin loaded before stays with its six controls.
  skin.LoadFromFile(WriteText(dir + "/other.ini", "[VERSION]\n[PICTURES]\n[FORMINFO]\n[SKINOBJECTS]\n"));
  skin.LoadFromFile(dir + "/missing.ini");
  EXPECT_TRUE(form.Notes.empty());
  EXPECT_FALSE(skin.Empty);
  EXPECT_EQ(skin.CtrlList.size(), 6u);
}

TEST(SkinData, LoadTellsTheFormsBeforeAndAfter) {
  const QString dir = SampleCopy("messages");
  std::vector<QString> log;
  TRecorder form(&log);
  TbsSkinData skin;
  // Runs between the first and the second notice, when the new skin is already in place and no
  // longer empty. Handlers and forms write into the same log, which makes that order visible.
  skin.OnLoadData = [&](TbsSkinData* d) {
    EXPECT_EQ(d, &skin);
    EXPECT_FALSE(d->Empty);
    log.push_back("OnLoadData");
  };
  skin.LoadFromFile(dir + "/skin.ini");
  for (const TRecorder::Note& n : form.Notes) {
    EXPECT_EQ(n.Data, &skin);
    EXPECT_EQ(n.LParam, 1000);
  }
  // The numbers are written out, which pins the values sent as well as their order.
  EXPECT_EQ(log, (std::vector<QString>{"1225", "OnLoadData", "1226", "1227"}));
  ASSERT_EQ(form.Notes.size(), 3u);
  // The changing flag still stands during the second notice and is down by the third, so a form
  // that waits for the flag can act on the last one.
  EXPECT_TRUE(form.Notes[1].Changing);
  EXPECT_FALSE(form.Notes[2].Changing);

  form.Notes.clear();
  skin.ClearSkin();
  EXPECT_EQ(form.Msgs(), (std::vector<int>{WM_BEGINSKINCHANGE, WM_SKINCHANGED, WM_ENDSKINCHANGE}));
  // The skin is already marked empty when the first notice of a clear goes out.
  EXPECT_TRUE(form.Notes[0].Empty);
  EXPECT_TRUE(skin.CtrlList.empty());

  form.Notes.clear();
  // Builder mode silences the notices, not the changes themselves.
  skin.FBuilderMode = true;
  skin.ClearSkin();
  skin.SetAeroBlurEnabled(false);
  EXPECT_TRUE(form.Notes.empty());
  skin.FBuilderMode = false;
  // Sends nothing, as the list below shows: the silent call above has already set this value. The
  // two setters after it do notify, the last one even though it is given a null pointer.
  skin.SetAeroBlurEnabled(false);
  skin.SetSkinnableForm(false);
  skin.SetResourceStrData(nullptr);
  EXPECT_EQ(form.Msgs(), (std::vector<int>{WM_SKINNABLEFORMCHANGED, WM_RESSTRDATACHANGED}));
}

TEST(SkinData, FormsAreToldInTheirOrderOrBackwardsUnderLayeredBorders) {
  std::vector<QString> log;
  TRecorder a(&log, "a"), b(&log, "b");
  a.show();
  b.show();
  // On the heap because the test deletes it itself at the end. It is created last, so its normal
  // place is behind a and b.
  auto* owner = new TRecorder(&log, "owner");
  owner->show();
  TbsSkinData& skin = *new TbsSkinData(owner);  // the owner frees it
  skin.SendSkinDataMessage(7);
  EXPECT_EQ(log, (std::vector<QString>{"a7", "b7", "owner7"}));
  log.clear();
  // A picture for the layer frame turns layered borders on, and from then on the forms are told in
  // reverse.
  skin.LayerFrame->PictureIndex = 0;
  skin.SendSkinDataMessage(8);
  EXPECT_EQ(log, (std::vector<QString>{"owner8", "b8", "a8"}));
  log.clear();
  skin.SetShowLayeredBorders(false);
  // Neither plain order would give this: forwards the owner comes last, backwards b comes before
  // a.
  EXPECT_EQ(log, (std::vector<QString>{"owner1427", "a1427", "b1427"})) << "the owner form first, then the rest";
  delete owner;
}

TEST(SkinData, IndexEntriesCreateRecordsOfExactKinds) {
  IniFile ini;
  // Two of the five control entries make a record. Button fails because kinds are matched by case,
  // z:a:button because what follows the first colon, a:button, is no kind, and nocolon has no kind
  // at all. The huge count must not matter, as only the entries present are worth reading.
  ini.SetText(QString(FiveSections) +
              "[SKINCONTROLS]\ncount=2000000000\n0=x:button\n1=y:Button\n2=z:a:button\n3=nocolon\n4=:panel\n"
              "[x]\nfontheight=20\n[SKINOBJECTS]\ncount=2\n0=cap:caption\n1=cap:caption\n[cap]\nfontname=Tahoma\n");
  TbsSkinData skin;
  skin.ReadSkinSections(ini, QString());
  ASSERT_EQ(skin.CtrlList.size(), 2u);
  // The dynamic cast fails for a record of another kind, where a static one would hide the
  // mistake.
  auto* x = dynamic_cast<TbsDataSkinButtonControl*>(skin.CtrlList[0].get());
  ASSERT_TRUE(x);
  EXPECT_EQ(x->IDName, "x");
  EXPECT_EQ(x->FontHeight, 20);
  // Records are packed in the order they are read: entry 4 lands at index 1 because entries 1 to 3
  // were skipped.
  EXPECT_EQ(skin.CtrlList[1]->IDName, "") << "an empty name is a name";
  EXPECT_EQ(skin.GetControlIndex("x"), 0);
  EXPECT_EQ(skin.GetControlIndex("X"), -1);
  EXPECT_EQ(skin.GetControlIndex("y"), -1);
  // Both entries of the same name are kept, and both are filled from the one section [cap]. A
  // search by name finds the first.
  ASSERT_EQ(skin.ObjectList.size(), 2u);
  EXPECT_EQ(skin.GetIndex("cap"), 0);
  EXPECT_EQ(static_cast<TbsDataSkinCaption*>(skin.ObjectList[1].get())->FontName, "Tahoma");
  // Without SKINCOLORS the colours are the system's.
  EXPECT_EQ(skin.SkinColors().cBtnFace, -16777201);
}

// Reading fills the gaps a skin leaves in its form geometry. A missing mask area becomes the
// client rectangle, corners outside the client are pulled onto it, and unset hit-test points take
// the corners.
TEST(SkinData, FormInfoIsCompleted) {
  struct Case {
    const char* Name;
    const char* FormInfo;
    TRect MaskRectArea;
    TPoint HitTestLT, LT, RT, LB, RB;
  } cases[] = {
      {"mask area from the client, unset hit-test point from the corner",
       "clientrect=10,10,50,40\nlefttoppoint=12,12\nrighttoppoint=48,12\nleftbottompoint=12,38\n"
       "rightbottompoint=48,38\nhittestlefttoppoint=0,0\n",
       {10, 10, 50, 40}, {12, 12}, {12, 12}, {48, 12}, {12, 38}, {48, 38}},
      {"a hit-test point on the picture's edge is set",
       "clientrect=10,10,50,40\nlefttoppoint=12,12\nrighttoppoint=48,12\nleftbottompoint=12,38\n"
       "rightbottompoint=48,38\nhittestlefttoppoint=0,5\n",
       {10, 10, 50, 40}, {0, 5}, {12, 12}, {48, 12}, {12, 38}, {48, 38}},
      {"an unset hit-test point of an unset corner takes the corner pulled onto the client",
       "clientrect=10,10,50,40\nrighttoppoint=48,12\nleftbottompoint=12,38\nrightbottompoint=48,38\n",
       {10, 10, 50, 40}, {10, 10}, {10, 10}, {48, 12}, {12, 38}, {48, 38}},
      {"mask area grows to hold the client, corners pulled onto it",
       "clientrect=10,10,50,40\nmaskrectarea=20,5,30,45\nlefttoppoint=2,3\nrighttoppoint=60,3\n"
       "leftbottompoint=2,50\nrightbottompoint=60,50\nhittestlefttoppoint=4,4\n",
       {10, 5, 50, 45}, {4, 4}, {10, 10}, {50, 10}, {10, 40}, {50, 40}},
      {"corners sharing an x stay where they are",
       "clientrect=10,10,50,40\nlefttoppoint=2,3\nrighttoppoint=60,3\nleftbottompoint=2,50\nrightbottompoint=2,50\n",
       {10, 10, 50, 40}, {2, 3}, {2, 3}, {60, 3}, {2, 50}, {2, 50}},
  };
  for (const Case& c : cases) {
    IniFile ini;
    // The mask is only a name here; no such file is made for the test.
    ini.SetText(QString(FiveSections) + "[PICTURES]\nmask=mask.bmp\n[FORMINFO]\n" + c.FormInfo);
    TbsSkinData skin;
    skin.ReadSkinSections(ini, QString());
    // The area becomes the smallest rectangle around itself and the client: (20, 5, 30, 45) and
    // (10, 10, 50, 40) give (10, 5, 50, 45).
    EXPECT_EQ(skin.MaskRectArea, c.MaskRectArea) << c.Name;
    // Unset means both coordinates are zero, so (0, 5) is kept as given. The corner is copied
    // after it has been pulled: a missing left-top corner becomes (10, 10), and the hit-test point
    // follows it there.
    EXPECT_EQ(skin.HitTestLTPoint, c.HitTestLT) << c.Name;
    // Pulling clamps each coordinate to the client: (60, 3) becomes (50, 10) and (2, 50) becomes
    // (10, 40). When two corners share an x, as the lower ones at x = 2 do in the last case, all
    // four stay as written.
    EXPECT_EQ((std::vector<TPoint>{skin.LTPoint, skin.RTPoint, skin.LBPoint, skin.RBPoint}),
              (std::vector<TPoint>{c.LT, c.RT, c.LB, c.RB}))
        << c.Name;
  }
}

// A skin written, read and written again gives the same text, whatever zero coordinates its corner and
// hit-test points hold.
TEST(SkinData, FormInfoWrittenAndReadAgainIsWrittenTheSame) {
  // Each text leaves out some points or gives them a zero coordinate, which the writer has to
  // store so that the reader does not take them for something else.
  const char* formInfos[] = {
      "clientrect=4,20,60,44\nlefttoppoint=8,20\nrighttoppoint=56,0\nleftbottompoint=8,44\nrightbottompoint=56,44\n",
      "clientrect=4,20,60,44\nrighttoppoint=56,20\nleftbottompoint=8,44\nrightbottompoint=56,44\n",
      "clientrect=4,20,60,44\nlefttoppoint=0,30\nrightbottompoint=56,44\nhittestrighttoppoint=56,0\n"
      "hittestleftbottompoint=0,44\n",
  };
  for (const char* formInfo : formInfos) {
    SCOPED_TRACE(formInfo);
    IniFile ini;
    ini.SetText(QString(FiveSections) + "[PICTURES]\nmask=mask.bmp\n[FORMINFO]\n" + formInfo);
    TbsSkinData first;
    first.ReadSkinSections(ini, QString());
    IniFile once;
    WriteSkinSections(first, once);
    TbsSkinData second;
    second.ReadSkinSections(once, QString());
    IniFile twice;
    WriteSkinSections(second, twice);
    // The first output is the yardstick and not the input, since reading completes values the
    // input never held.
    EXPECT_EQ(twice.Text(), once.Text());
  }
}

TEST(SkinData, SavingKeepsForeignSectionsFirstAndRepeatsItselfByteForByte) {
  const QString dir = SampleCopy("save");
  TbsSkinData skin;
  skin.LoadFromFile(dir + "/skin.ini");
  // The skin's own FORMINFO stands between two foreign sections here, so the test sees both what
  // is kept and what is moved.
  const QString file = WriteText(dir + "/mixed.ini", "[Mine]\na=1\n[FORMINFO]\nold=1\n[Theirs]\nb=2\n");
  skin.SaveToFile(file);
  const QByteArray once = ReadBytes(file);
  skin.SaveToFile(file);
  EXPECT_EQ(ReadBytes(file), once);
  IniFile ini(file);
  const QStringList sections = ini.ReadSections();
  ASSERT_GE(sections.size(), 4);
  // The foreign sections keep their order in front, and the skin's sections follow them.
  EXPECT_EQ(sections.mid(0, 3), QStringList({"Mine", "Theirs", "VERSION"}));
  // An old section is replaced whole: keys the skin does not write are not merged in.
  EXPECT_FALSE(ini.ValueExists("FORMINFO", "old"));
  EXPECT_FALSE(once.startsWith("\xEF\xBB\xBF")) << "UTF-8 without a byte order mark";
}

TEST(SkinData, SampleSkinLoadsPaintsAndSurvivesSaveLoadSave) {
  TRecorder form;
  TbsSkinData skin;
  skin.LoadFromFile(tavrino::test::DataPath("skin/sample/skin.ini"));
  ASSERT_FALSE(skin.Empty);
  EXPECT_EQ(skin.SkinName, "Tavrino sample");
  EXPECT_EQ(skin.FPicture.size(), QSize(64, 48));
  EXPECT_EQ(skin.FMask.size(), QSize(64, 48));
  ASSERT_EQ(skin.FActivePictures.size(), 3u);  // the controls, the popup window and its mask
  EXPECT_EQ(skin.SkinColors().cBtnFace, 0xECE4DC);

  const QImage sheet = PaintSkinSample(skin);
  // Left on disk for looking at; the checks below use the image in memory.
  sheet.save(tavrino::test::OutputPath("skin_sample.png"));
  // The captioned panel keeps its corner and caption band pixels from the picture.
  const int c = skin.GetControlIndex("panel");
  ASSERT_GE(c, 0);
  const QImage& picture = skin.FActivePictures[skin.CtrlList[c]->PictureIndex];
  // The panel is drawn from (10, 54) to (209, 163), and its source runs from (0, 24) to (47, 63),
  // so opposite corners must match exactly.
  EXPECT_EQ(sheet.pixel(10, 54), picture.pixel(0, 24));
  EXPECT_EQ(sheet.pixel(10 + 199, 54 + 109), picture.pixel(47, 63));
  // A pixel of the caption band: both points lie 11 rows below their top edge, while the column
  // differs because the band is spread over a greater width.
  EXPECT_EQ(sheet.pixel(10 + 100, 54 + 11), picture.pixel(20, 35));

  // Stored twice through a load: the same files, byte for byte, and the same as the sample.
  const QString a = tavrino::test::TempRoot() + "/skin_store_a", b2 = tavrino::test::TempRoot() + "/skin_store_b";
  QDir().mkpath(a);
  QDir().mkpath(b2);
  skin.StoreToDisk(a + "/skin.ini");
  TbsSkinData again;
  again.LoadFromFile(a + "/skin.ini");
  // Stored from the reloaded skin, so anything lost in writing or in reading shows up as a
  // difference between the two folders.
  again.StoreToDisk(b2 + "/skin.ini");
  for (const char* f : {"skin.ini", "form.bmp", "mask.bmp", "controls.bmp", "popup.bmp", "popupmask.bmp"}) {
    EXPECT_EQ(ReadBytes(a + "/" + f), ReadBytes(b2 + "/" + f)) << f;
    // Ties the writer to the sample as well: a change in the format of the texts or bitmaps fails
    // here until the sample files are stored anew.
    EXPECT_EQ(ReadBytes(a + "/" + f), ReadBytes(tavrino::test::DataPath(QString("skin/sample/") + f))) << f;
  }
}

TEST(SkinData, FailedLoadClearsTheSkinAndSaysWhy) {
  struct Case {
    const char* Name;
    // Gets the folder of a fresh copy and breaks one thing in it after the skin has been loaded
    // well once.
    std::function<void(const QString&)> Spoil;
    const char* Message;
  } cases[] = {
      {"missing picture", [](const QString& d) { QFile::remove(d + "/controls.bmp"); }, "controls.bmp"},
      {"not a bitmap", [](const QString& d) { WriteText(d + "/form.bmp", "GIF89a"); }, "Bitmap image is not valid"},
      {"malformed rect",
       [](const QString& d) {
         IniFile ini(d + "/skin.ini");
         // Three numbers where four are needed: the missing last part is read as an empty text,
         // which is what the expected message quotes.
         ini.WriteString("toolbutton", "skinrect", "1,2,3");
       },
       "'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const QString dir = SampleCopy("fail");
    TRecorder form;
    TbsSkinData skin;
    // A good load first, so that the skin has something to lose when the second load fails.
    skin.LoadFromFile(dir + "/skin.ini");
    c.Spoil(dir);
    form.Notes.clear();
    try {
      skin.LoadFromFile(dir + "/skin.ini");
      // Reached only if the spoilt skin loaded without raising, which must count as a failure.
      ADD_FAILURE() << c.Name << " loaded";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(c.Message)) << c.Name << ": " << e.what();
    }
    EXPECT_TRUE(skin.Empty) << c.Name;
    // The flag was raised when the load began and must come down on the way out, although an
    // exception ended it.
    EXPECT_FALSE(skin.ChangeSkinDataProcess) << c.Name;
    EXPECT_TRUE(skin.CtrlList.empty() && skin.FActivePictures.empty() && skin.FPicture.isNull()) << c.Name;
    // The forms get the full set of three notices as for a plain clear, so none is left waiting
    // for the end of a change.
    EXPECT_EQ(form.Msgs(), (std::vector<int>{WM_BEGINSKINCHANGE, WM_SKINCHANGED, WM_ENDSKINCHANGE})) << c.Name;
  }
}

TEST(SkinData, PictureNamesLoseTheirFolders) {
  const QString dir = SampleCopy("names");
  {
    // The braces end the life of this IniFile before the skin reads the same file.
    IniFile ini(dir + "/skin.ini");
    // Folders are cut at backslashes as well as slashes, whatever system the test runs on.
    ini.WriteString("PICTURES", "picture", "..\\..\\FORM.BMP");
    ini.WriteString("PICTURES", "0", "../../../etc/controls.bmp");
  }
  TbsSkinData skin;
  skin.LoadFromFile(dir + "/skin.ini");
  EXPECT_EQ(skin.FPictureName, "FORM.BMP");
  EXPECT_EQ(skin.FPicture.size(), QSize(64, 48)) << "found whatever the case of its name";
  EXPECT_EQ(skin.FActivePicturesNames, QStringList({"controls.bmp", "popup.bmp", "popupmask.bmp"}));
  // Set after the load, so the cleaning done on reading cannot help; storing has to cut the folder
  // itself.
  skin.FActivePicturesNames[0] = "../escape.bmp";
  const QString out = tavrino::test::TempRoot() + "/skin_names_out";
  QDir().mkpath(out);
  skin.StoreToDisk(out + "/skin.ini");
  EXPECT_TRUE(QFile::exists(out + "/escape.bmp"));
  // This is where the name would have led from the output folder, one level up.
  EXPECT_FALSE(QFile::exists(tavrino::test::TempRoot() + "/escape.bmp"));
  // The text must carry the cut name too, or the stored skin would not find its own picture.
  EXPECT_EQ(IniFile(out + "/skin.ini").ReadString("PICTURES", "0"), "escape.bmp");
}

// Skin files made elsewhere come as UTF-16 with a byte order mark or in the ANSI code page.
TEST(SkinData, SkinTextsInOtherEncodingsLoad) {
  const QString dir = SampleCopy("encodings");
  QString text = QString::fromUtf8(ReadBytes(dir + "/skin.ini"));
  // The new name is outside ASCII, so a text decoded in the wrong way cannot match it.
  text.replace("Tavrino sample", QString::fromUtf8("\xe7\x9a\xae\xe8\x82\xa4"));
  QByteArray utf16("\xFF\xFE", 2);
  // QString counts 16-bit units, hence two bytes for each. They are taken in the machine's own
  // order, which agrees with the mark FF FE on a little-endian machine.
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  const QByteArray gbk = ToAnsi(text);
  for (const QByteArray& bytes : {utf16, gbk}) {
    QFile f(dir + "/skin.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Closed by hand because the skin reads the file within the same scope, and buffered bytes
    // would not be there yet.
    f.close();
    TbsSkinData skin;
    skin.LoadFromFile(dir + "/skin.ini");
    EXPECT_EQ(skin.SkinName, QString::fromUtf8("\xe7\x9a\xae\xe8\x82\xa4"));
    EXPECT_EQ(skin.CtrlList.size(), 6u);
  }
}

TEST(SkinData, ActivePicturesAddAndDelete) {
  TbsSkinData skin;
  skin.AddBitMap(tavrino::test::DataPath("skin/sample/controls.bmp"));
  skin.AddBitMap(tavrino::test::DataPath("skin/sample/form.bmp"));
  // The failed call leaves no trace: the names below are those of the two pictures that were
  // found.
  EXPECT_THROW(skin.AddBitMap(tavrino::test::DataPath("skin/sample/none.bmp")), ESkinError);
  EXPECT_EQ(skin.FActivePicturesNames, QStringList({"controls.bmp", "form.bmp"}));
  skin.DeleteBitMap(0);
  EXPECT_EQ(skin.FActivePicturesNames, QStringList({"form.bmp"}));
  ASSERT_EQ(skin.FActivePictures.size(), 1u);
  // Names and pictures are two parallel lists. The size shows that the form picture moved to index
  // 0 together with its name.
  EXPECT_EQ(skin.FActivePictures[0].size(), QSize(64, 48));
  // One picture is left, so index 1 is the first one past the end.
  EXPECT_THROW(skin.DeleteBitMap(1), ESkinError);
}

// Seven fonts are checked: grid and list box have two each, panel and caption one, and the hint
// window's belongs to the skin itself and stands in neither list. The bevel sits between the list
// box and the panel, so the panel's font shows that the walk goes on behind it.
TEST(SkinData, GlobalChangeFontReachesEveryFont) {
  IniFile ini;
  ini.SetText(QString(FiveSections) +
              "[SKINCONTROLS]\ncount=4\n0=g:grid\n1=l:listbox\n2=b:bevel\n3=p:panel\n"
              "[SKINOBJECTS]\ncount=1\n0=c:caption\n");
  TbsSkinData skin;
  skin.ReadSkinSections(ini, QString());
  skin.GlobalChangeFont("DejaVu Sans", 2);
  auto* grid = static_cast<TbsDataSkinGridControl*>(skin.CtrlList[0].get());
  auto* list = static_cast<TbsDataSkinListBox*>(skin.CtrlList[1].get());
  auto* panel = static_cast<TbsDataSkinPanelControl*>(skin.CtrlList[3].get());
  auto* caption = static_cast<TbsDataSkinCaption*>(skin.ObjectList[0].get());
  EXPECT_EQ(QStringList({grid->FontName, grid->FixedFontName, list->FontName, list->CaptionFontName,
                         panel->FontName, caption->FontName, skin.HintWindow->FontName}),
            QStringList(7, "DejaVu Sans"));
  // The text names no font heights, so all seven start from the defaults of their records.
  EXPECT_EQ((std::vector<int>{grid->FontHeight, grid->FixedFontHeight, list->FontHeight, list->CaptionFontHeight,
                              panel->FontHeight, caption->FontHeight, skin.HintWindow->FontHeight}),
            std::vector<int>(7, 16));
}

// Texts cut from skin-file pieces: whatever they hold, a load either succeeds or raises, and what
// it read writes back.
TEST(SkinData, RandomSkinTextsNeverCrashTheReader) {
  const char* const pieces[] = {
      "[VERSION]\n", "[PICTURES]\n", "[FORMINFO]\n", "[SKINOBJECTS]\n", "[SKINCONTROLS]\n", "[SKINCOLORS]\n",
      "[a]\n", "[b]\n", "[LAYERFRAME]\n", "count=3\n", "count=-7\n", "count=99999999\n", "0=a:button\n",
      "1=b:updown\n", "2=a:menuitem\n", "0=b:stdbutton\n", "1=a:listbox\n", "activepicturescount=4\n",
      "skinrect=1,2,3,4\n", "skinrect=-5,x,,9\n", "clientrect=,\n", "lefttoppoint=4\n", "rightbottompoint=1,2,3\n",
      "fontheight=2147483647\n", "fontheight=-2147483648\n", "command=cmrollup\n", "hint=Roll Up\n",
      "stretchtype=\xff\xfe\n", "morphkind=mkpush\n", "maskrectarea=0,0,0,0\n", "=\n", "[\n", "x\n",
      "2=:\n", "3=a::panel\n", "fontstyle=fsboldfsitalic\n", "alignment=tacenter\n", "cbtnface=$FF\n"};
  // A fixed seed gives the same 400 texts in every run, so a failure can be repeated. Adding or
  // moving a piece changes all of them.
  QRandomGenerator rng(4711);
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    QByteArray text;
    // The upper bound is excluded: a text has 1 to 39 pieces, drawn with repeats and in any order.
    const int n = rng.bounded(1, 40);
    for (int i = 0; i < n; ++i) text += pieces[rng.bounded(int(std::size(pieces)))];
    IniFile ini;
    // The piece with the bytes FF FE is not valid UTF-8; the conversion puts replacement
    // characters there, so the reader meets an unknown word.
    ini.SetText(QString::fromUtf8(text));
    TbsSkinData skin;
    // Only the library's own Exception counts as a proper refusal. Anything else thrown leaves the
    // loop and fails the test.
    try {
      skin.ReadSkinSections(ini, QString());
      IniFile out;
      WriteSkinSections(skin, out);
      TbsSkinData back;
      back.ReadSkinSections(out, QString());
      // Compares the number of records, which also covers those with an empty or a repeated name.
      EXPECT_EQ(back.CtrlList.size(), skin.CtrlList.size());
      ++loaded;
    } catch (const Exception&) {
    }
  }
  // Without this the test would pass even if every text were refused and nothing was ever written
  // back.
  EXPECT_GT(loaded, 10);
}

}  // namespace
}  // namespace tavrino::skin
