// The language menu and its switch, the manual command, and the border table with its lists.
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>

#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/myrichedit.h"
#include "app/main/bordertable.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/custombutton.h"
#include "controls/widgets/label.h"
#include "app/dialogs/customborder.h"
#include "controls/widgets/button.h"
#include "mainwindowfixture.h"
#include "platform/system/folders.h"
#include "platform/system/sysinfo.h"

namespace tavrino::test {
namespace {

// A resource folder of our own (the shipped languages plus whatever a test adds) and an empty data folder.
class Languages : public MainWindowFixture {
 protected:
  // The window is not made here: the base SetUp runs only when a test calls Start(), so a test can
  // first place language files or a SysParams.db that the window then finds on being built. A test
  // that uses window or dm must call Start() before it does.
  void SetUp() override {
    // The counter gives each test run in this process its own folder, /languages1, /languages2 and
    // so on, so files added by one test do not turn up in the next one's menu.
    static int n = 0;
    Root = TempRoot() + QStringLiteral("/languages%1").arg(++n);
    QDir().mkpath(Root + QStringLiteral("/res/Language"));
    for (const char* name : {"Chinese.xml", "English.xml"})
      QFile::copy(SourcePath(QStringLiteral("resources/Language/")) + QLatin1String(name),
                  Root + QStringLiteral("/res/Language/") + QLatin1String(name));
    // The overrides are shared by the whole process, so they must be set before the window is
    // built and put back in TearDown.
    AppFolders::SetOverrides(Root + QStringLiteral("/res"), Root + QStringLiteral("/data"), Root + QStringLiteral("/config"));
  }
  void TearDown() override {
    // The base class goes first, so the window is taken down while the folders still point at this
    // test's own tree. Only then do the shared folders come back for the tests that follow.
    MainWindowFixture::TearDown();
    AppFolders::SetOverrides(SourcePath(QStringLiteral("resources")), TempRoot() + QStringLiteral("/data"),
                             TempRoot() + QStringLiteral("/config"));
  }
  // The caption goes into the XML unescaped, so pass plain text without quotes, & or <. A failed
  // ASSERT leaves only this helper, not the calling test.
  void AddLanguage(const QString& file, const QString& caption, int sortKey) {
    QFile f(Root + QStringLiteral("/res/Language/") + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Message 名称=\"%1\" 排序=\"%2\"/>\n")
                .arg(caption)
                .arg(sortKey)
                .toUtf8());
  }
  void Start() { MainWindowFixture::SetUp(); }
  QStringList MenuCaptions() {
    QStringList captions;
    for (TLanguageMenuItem* item : window->LanguageMenuItems()) captions << item->text();
    return captions;
  }
  // The images come in menu order, so they can be compared with the captions position by position.
  // An item without the property would count as 0.
  std::vector<int> MenuImages() {
    std::vector<int> images;
    for (TLanguageMenuItem* item : window->LanguageMenuItems()) images.push_back(item->property("ImageIndex").toInt());
    return images;
  }
  // Gives nullptr when no item has exactly this caption; the tests dereference the result
  // directly, so the language must be in the menu.
  TLanguageMenuItem* Item(const QString& caption) {
    for (TLanguageMenuItem* item : window->LanguageMenuItems())
      if (item->text() == caption) return item;
    return nullptr;
  }
  // Every text the window shows in menus, labels and buttons.
  QStringList ShownTexts() {
    // Menus are read one level deep. Language items are left out there because each keeps its name
    // in its own language whatever is chosen.
    QStringList texts;
    for (QAction* a : window->menuBar()->actions()) {
      texts << a->text();
      if (a->menu())
        for (QAction* sub : a->menu()->actions())
          if (sub->isVisible() && !qobject_cast<TLanguageMenuItem*>(sub)) texts << sub->text();
    }
    for (QLabel* l : window->findChildren<QLabel*>())
      if (l->isVisible() && l != window->lbDeviceName) texts << l->text();  // the screen's name is the user's
    // Tool buttons are taken whether visible or not, so a caption on a hidden page is checked too,
    // unlike the labels and other buttons.
    for (rz::TRzToolButton* b : window->findChildren<rz::TRzToolButton*>()) texts << b->Caption();
    for (rz::TRzCustomButton* b : window->findChildren<rz::TRzCustomButton*>())
      if (b->isVisible()) texts << b->Caption();
    // A sheet that is not the active one is hidden while its tab still shows a caption, so the
    // test is on the tab and its page control, not on the sheet's own visibility.
    for (rz::TRzTabSheet* t : window->findChildren<rz::TRzTabSheet*>())
      if (t->TabVisible() && t->PageControl() && t->PageControl()->isVisible()) texts << t->Caption();
    return texts;
  }
  QString SysParams() { return Root + QStringLiteral("/data/SysParams.db"); }
  // A missing file and an empty one both read as an empty array.
  QByteArray ReadSysParams() {
    QFile f(SysParams());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Opening with WriteOnly truncates, so the bytes given become the whole file. The data folder
  // does not exist at first and is made here.
  void WriteSysParams(const QByteArray& bytes) {
    QDir().mkpath(Root + QStringLiteral("/data"));
    QFile f(SysParams());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString Root;
};

TEST_F(Languages, TheMenuListsValidFilesBySortKeyAsNumbers) {
  AddLanguage(QStringLiteral("Tenth.xml"), QStringLiteral("Tenth"), 10);
  QFile bad(Root + QStringLiteral("/res/Language/Broken.xml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The root element is never closed, so this is not well-formed XML. Its key 0 would put it near
  // the top of the menu if it were accepted.
  bad.write("<Message 名称=\"Broken\" 排序=\"0\">");
  // This QFile lives until the end of the test, so it has to be closed for its buffered bytes to
  // be on disk when Start() reads the folder. The files in the loop below are flushed when f goes
  // out of scope.
  bad.close();
  // A language without a name is left out; one without a sort key sorts as 0.
  for (const auto& [file, root] : {std::pair{"Nameless.xml", "<Message 排序=\"0\"/>"},
                                   std::pair{"Unsorted.xml", "<Message 名称=\"Unsorted\"/>"}}) {
    QFile f(Root + QStringLiteral("/res/Language/") + QLatin1String(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(root);
  }
  Start();
  EXPECT_EQ(MenuCaptions(), (QStringList{QStringLiteral("Unsorted"), QStringLiteral("中文"), QStringLiteral("English"),
                                         QStringLiteral("Tenth")}));
  // Images are handed out by place in the sorted menu, from 78 up, and the two rejected files use
  // up none.
  EXPECT_EQ(MenuImages(), (std::vector<int>{78, 79, 80, 81}));
  EXPECT_EQ(Item(QStringLiteral("English"))->FileName, Root + QStringLiteral("/res/Language/English.xml"));
  // As text "10" would come before "2"; a result below zero shows that the keys are compared as
  // numbers.
  EXPECT_LT(CompareLanguageSortKey(QStringLiteral("2"), QStringLiteral("10")), 0);
  EXPECT_EQ(CompareLanguageSortKey(QStringLiteral("3"), QStringLiteral("3")), 0);
}

TEST_F(Languages, FourteenFilesTakeTheTwelveFlagsThen91And92) {
  // Twelve added files and the two shipped ones make fourteen. The first twelve places take 78 to
  // 89, then 90 is skipped and the last two take 91 and 92.
  for (int k = 3; k <= 14; ++k) AddLanguage(QStringLiteral("L%1.xml").arg(k), QStringLiteral("L%1").arg(k), k);
  Start();
  EXPECT_EQ(MenuImages(), (std::vector<int>{78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92}));
}

TEST_F(Languages, SwitchingRelabelsEverythingAndKeepsTheSelectedProgram) {
  Start();
  window->SelectFirstItem();
  rz::TTreeNode* screen = TopNode(0);
  ASSERT_TRUE(screen);
  // The click adds a program under the selected screen and selects it, which is why the selected
  // node is then expected at level 1.
  window->rztbProgramClick();
  rz::TTreeNode* program = Tree().Selected();
  ASSERT_TRUE(program && program->Level() == 1);
  const QString version = GetFileVersionText(QCoreApplication::applicationFilePath(), true);

  Item(QStringLiteral("English"))->trigger();
  // The setting holds a path relative to the resource folder, with a backslash, while the menu
  // item's FileName is the full path.
  EXPECT_EQ(dm->Ini().ReadString(QStringLiteral("Setting"), QStringLiteral("Language")),
            QStringLiteral("Language\\English.xml"));
  EXPECT_EQ(dm->FFontName, QStringLiteral("Tohoma"));
  EXPECT_EQ(window->windowTitle(), dm->Text(QStringLiteral("标题/软件名字")) + QStringLiteral("  V") + version);
  // This compares node pointers, so the switch must relabel the tree's nodes in place; a rebuilt
  // tree would fail even with the same row selected.
  EXPECT_EQ(Tree().Selected(), program);
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbProgram);
  // No caption is left in Chinese but the names of the languages themselves and the user's data.
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  for (const QString& text : ShownTexts()) {
    if (text == QStringLiteral("中文")) continue;
    EXPECT_FALSE(han.match(text).hasMatch()) << text.toStdString();
  }
  SaveWindow(QStringLiteral("mainwindow_english.png"));

  // The screen page of a screen made while Chinese was on: its buttons and the names of its settings.
  Tree().SetSelected(screen);
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbScreen);
  EXPECT_EQ(window->lbDataKind->text(), QStringLiteral("Data active low"));
  EXPECT_EQ(window->lbOEKind->text(), QStringLiteral("OE active high"));
  for (const QString& text : ShownTexts()) EXPECT_FALSE(han.match(text).hasMatch()) << text.toStdString();
  SaveWindow(QStringLiteral("mainwindow_screen_english.png"));
  // The program is selected again so that the switch back to Chinese is checked against the same
  // node as the switch to English.
  Tree().SetSelected(program);

  Item(QStringLiteral("中文"))->trigger();
  EXPECT_EQ(dm->FFontName, QStringLiteral("宋体"));
  EXPECT_EQ(window->F1->title(), QStringLiteral("文件(&F)"));
  EXPECT_EQ(Tree().Selected(), program);
  SaveWindow(QStringLiteral("mainwindow_chinese.png"));
}

// A question's title, the filter of the screen-parameter files and the custom border editor's import button are
// in the chosen language, as every other title, filter and button.
TEST_F(Languages, QuestionsParameterFilesAndTheBorderImportSpeakTheChosenLanguage) {
  Start();
  QDir().mkpath(FolderName);
  const QString file = FolderName + QStringLiteral("/second.led");
  QFile::copy(DataPath(QStringLiteral("screendoc/areapages.led")), file);
  // QFile::copy carries the source's permissions over, so the copy is made writable in case the
  // test data is read-only.
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  OpenThroughMenu(file);
  // The first top node is the screen the window started with and the second comes from the opened
  // file, so TopNode(1) below is the opened screen.
  ASSERT_EQ(Tree().topLevelItemCount(), 2);
  const struct {
    const char* Language;
    const char* Question;
    const char* Filter;
    const char* Import;
  } cases[] = {{"中文", "询问", "屏参文件(*.qv)|*.qv", "导入"},
               {"English", "Question", "Screen parameter file (*.qv)|*.qv", "Import"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    Item(QString::fromUtf8(c.Language))->trigger();
    Messages().clear();
    // The question is answered with no, and the second screen is still in the tree for the next
    // language's pass to close again.
    NextAnswer = false;
    Design(TopNode(1))->close();
    // Anything that closing has queued must have run before the messages are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Caption, QString::fromUtf8(c.Question));

    FileRequests().clear();
    NextFiles() = {QString()};
    window->mniN32->trigger();
    ASSERT_EQ(FileRequests().size(), 1u);
    EXPECT_EQ(FileRequests()[0].Filter, QString::fromUtf8(c.Filter));

    QString import;
    // The hook stands in for showing the dialog: it reads the caption while the form exists and
    // returns Rejected, so no one has to answer. For any other dialog import stays empty and the
    // comparison below fails.
    window->ShowDialog = [&import](QDialog* d) {
      if (auto* border = qobject_cast<TfmCustomBorderForm*>(d)) import = border->btRVESave->Caption();
      return int(QDialog::Rejected);
    };
    window->EditCustomBorder(window->lstCustomBorder);
    EXPECT_EQ(import, QString::fromUtf8(c.Import));
  }
}

TEST_F(Languages, TheManualFollowsTheLanguageAndAFailedOpenIsReported) {
  Start();
  QString asked;
  bool opens = true;
  // The hook records the requested file and reports success or failure as the test sets opens, so
  // no viewer is started.
  window->OpenDocument = [&](const QString& file) {
    asked = file;
    return opens;
  };
  window->N31->trigger();
  EXPECT_EQ(asked, AppFolders::ResourcePath(QStringLiteral("Tavrino Manual Ch.chm")));
  EXPECT_TRUE(Messages().empty());
  // Only the ini setting changes here, with no switch through the menu. The command must therefore
  // read the language at each click for the English manual to be asked for next.
  dm->Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("Language\\English.xml"));
  opens = false;
  window->N31->trigger();
  EXPECT_EQ(asked, AppFolders::ResourcePath(QStringLiteral("Tavrino Manual En.chm")));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkAlert);
  EXPECT_EQ(Messages()[0].Text, dm->Text(QStringLiteral("提示框/帮助文件损坏")));
}

TEST_F(Languages, BorderListsStartWithNoBorderAndOtherSectionsDoNot) {
  // Written before Start(), because the program page's own list is checked below without being
  // refilled by the test.
  WriteSysParams("[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n2=01 00 08 00 01 0F\r\n[Speeds]\r\n3=fast\r\n");
  Start();
  rz::TRzComboBox box;
  // The section is asked for in lower case but stands as [CustomBorder] in the file, so the match
  // ignores case. Two patterns and the leading "no border" row with value -1 make three rows; each
  // pattern's value is its key.
  FillCombosFromSysParams({&box}, QStringLiteral("customborder"));
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), dm->Text(QStringLiteral("系统参数/无边框")));
  EXPECT_EQ(box.GetItemValue(0), QStringLiteral("-1"));
  EXPECT_EQ(box.itemText(2), QStringLiteral("01 00 08 00 01 0F"));
  EXPECT_EQ(box.GetItemValue(2), QStringLiteral("2"));
  // The program page's list is filled from the table.
  EXPECT_EQ(window->lstCustomBorder->count(), 3);
  // Filling the same box again replaces its three rows, and this section gets no leading row:
  // 3=fast gives one row with text "fast" and value "3".
  FillCombosFromSysParams({&box}, QStringLiteral("Speeds"));
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.itemText(0), QStringLiteral("fast"));
  EXPECT_EQ(box.GetItemValue(0), QStringLiteral("3"));
}

TEST_F(Languages, TheBorderTableEditsOnlyItsOwnSection) {
  Start();
  const QString red = QStringLiteral("01 00 08 00 01 FF"), other = QStringLiteral("01 00 08 00 01 F0");
  // There is no SysParams.db yet, so the first row creates the file and its section, with CRLF
  // line ends.
  EXPECT_TRUE(AddCustomBorderRow(red));
  EXPECT_EQ(ReadSysParams(), QByteArray("[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n"));
  EXPECT_TRUE(AddCustomBorderRow(other));
  EXPECT_EQ(ReadSysParams(), QByteArray("[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n2=01 00 08 00 01 F0\r\n"));
  const QByteArray two = ReadSysParams();
  // A pattern already in the table is refused. Rows count from 1, so with two rows 0, 3 and -1 are
  // out of range, and each refusal must leave the file's bytes as they were.
  EXPECT_FALSE(AddCustomBorderRow(red));
  for (int index : {0, 3, -1}) EXPECT_FALSE(ReplaceCustomBorderRow(red, index)) << index;
  EXPECT_EQ(ReadSysParams(), two);
  EXPECT_TRUE(ReplaceCustomBorderRow(QStringLiteral("01 00 08 00 01 0F"), 2));
  EXPECT_EQ(ReadSysParams(), QByteArray("[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n2=01 00 08 00 01 0F\r\n"));

  // Another section before and after, with a comment and text in the ANSI code page, stays byte for byte.
  const QByteArray before = "; \xc9\xe8\xd6\xc3\n[Speeds]\nslow = 1\n\n", after = "[Tail]\nx=\xb1\xdf\n";
  WriteSysParams(before + "[CustomBorder]\n1=01 00 08 00 01 FF\n" + after);
  // The new row goes after the section's last entry, ahead of [Tail], and ends in a bare LF as the
  // lines around it do.
  EXPECT_TRUE(AddCustomBorderRow(other));
  EXPECT_TRUE(ReplaceCustomBorderRow(QStringLiteral("01 00 08 00 01 0F"), 1));
  EXPECT_EQ(ReadSysParams(), before + "[CustomBorder]\n1=01 00 08 00 01 0F\n2=01 00 08 00 01 F0\n" + after);

  // A file without the section gains it at its end.
  WriteSysParams("[Speeds]\r\nslow=1");
  // Without the section there is no row 1 to replace.
  EXPECT_FALSE(ReplaceCustomBorderRow(red, 1));
  // The last line has no line end, so one must be added before the new header; otherwise the
  // header would run on from slow=1.
  EXPECT_TRUE(AddCustomBorderRow(red));
  EXPECT_EQ(ReadSysParams(), QByteArray("[Speeds]\r\nslow=1\r\n[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n"));
}

// The lists show what the ini reader reads: the first line of a key. Lines repeating a key are no patterns,
// and an added pattern takes a key no line has, or it would not show.
TEST_F(Languages, TheBorderTableCountsTheEntriesTheListsShow) {
  WriteSysParams("[CustomBorder]\n2=01 00 08 00 01 FF\n2=01 00 08 00 01 F0\n");
  // Both lines have key 2, so the lists show one row and there is no second one to replace.
  EXPECT_FALSE(ReplaceCustomBorderRow(QStringLiteral("01 00 08 00 01 0F"), 2));
  // The index is the row's position, not its key: row 1 is the first "2=" line, which keeps its
  // key, and the repeated line below it stays untouched.
  EXPECT_TRUE(ReplaceCustomBorderRow(QStringLiteral("01 00 08 00 01 0F"), 1));
  // F0 stands only in the repeated line, which is not shown, so it is no duplicate. The new row
  // takes key 3, although 1 is free as well, and goes right after the shown entry, ahead of the
  // repeated line.
  EXPECT_TRUE(AddCustomBorderRow(QStringLiteral("01 00 08 00 01 F0")));
  EXPECT_EQ(ReadSysParams(),
            QByteArray("[CustomBorder]\n2=01 00 08 00 01 0F\n3=01 00 08 00 01 F0\n2=01 00 08 00 01 F0\n"));
  // Rewriting replaces the section's whole content, repeated lines included, and numbers the rows
  // from 1.
  RewriteCustomBorderSection({QStringLiteral("01 00 08 00 01 FF")});
  EXPECT_EQ(ReadSysParams(), QByteArray("[CustomBorder]\n1=01 00 08 00 01 FF\n"));

  // A UTF-8 mark stays in front; a UTF-16 file is edited as the lists read it and goes back as UTF-8.
  WriteSysParams("\xEF\xBB\xBF[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n");
  EXPECT_TRUE(AddCustomBorderRow(QStringLiteral("01 00 08 00 01 F0")));
  EXPECT_EQ(ReadSysParams(), QByteArray("\xEF\xBB\xBF[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n2=01 00 08 00 01 F0\r\n"));
  const QString text = QString::fromUtf8("[速度]\r\n慢=1\r\n[CustomBorder]\r\n1=01 00 08 00 01 FF\r\n");
  // The mark FF FE announces little-endian UTF-16, while utf16() gives the units in the machine's
  // own order, so the two agree on a little-endian machine. The length is passed, two bytes a
  // unit, because the text contains zero bytes.
  WriteSysParams(QByteArray("\xFF\xFE") +
                 QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  EXPECT_TRUE(AddCustomBorderRow(QStringLiteral("01 00 08 00 01 F0")));
  EXPECT_EQ(QString::fromUtf8(ReadSysParams()), text + QStringLiteral("2=01 00 08 00 01 F0\r\n"));
}

// The colour lists of the cool-word editor and of the rich-text panel name their colours in the language.
TEST_F(Languages, ColourListsNameTheirColoursInTheLanguage) {
  Start();
  // Looks an entry up by its colour value, so the lists may hold different colours in a different
  // order.
  const auto nameOf = [](rz::TColorBox* box, TColor color) {
    for (int i = 0; i < box->Count(); ++i)
      if (box->Colors(i) == color) return box->itemText(i);
    return QString();
  };
  const struct {
    TColor Color;
    const char16_t* Chinese;
    const char* English;
  } names[] = {{clRed, u"红", "Red"}, {clLime, u"绿", "Green"}, {clBlack, u"黑", "Black"}, {clAqua, u"青", "Cyan"}};
  for (const char* language : {"中文", "English"}) {
    SCOPED_TRACE(language);
    // The switch comes before the panel is constructed, so the panel is built in this language.
    Item(QString::fromUtf8(language))->trigger();
    const bool english = QString::fromUtf8(language) == QLatin1String("English");
    // A panel made in this language selects red text on black as one made in the other does.
    TMyRichEdit panel;
    EXPECT_EQ(panel.ForeColorList()->Selected(), clRed);
    EXPECT_EQ(panel.BackColorList()->Selected(), clBlack);
    // The first two lists existed before the switch and have to be renamed by it; the panel's list
    // was made after it and has to start with the right names.
    for (rz::TColorBox* box : {window->CoolWordEditor().cbFontColor, window->MyRichEdit1->ForeColorList(),
                               panel.ForeColorList()})
      for (const auto& n : names) {
        if (nameOf(box, n.Color).isEmpty()) continue;  // a list without that colour
        EXPECT_EQ(nameOf(box, n.Color), english ? QString::fromLatin1(n.English) : QString::fromUtf16(n.Chinese))
            << box->objectName().toStdString();
      }
  }
}

TEST(MainWindowVersion, TheTitleShowsMajorAndMinorOfOurOwnExecutable) {
  const QString exe = QStringLiteral("/opt/") + AppFolders::ExeName();
  EXPECT_EQ(GetFileVersionText(exe, false).count(u'.'), 3);
  EXPECT_EQ(GetFileVersionText(exe, true), GetFileVersionText(exe, false).section(u'.', 0, 1));
  EXPECT_EQ(GetFileVersionText(QStringLiteral("/bin/ls"), true), QString());
}

TEST(BorderTable, PatternsAreTheBitPlanesTheirColoursNeed) {
  const auto line = [](QRgb colour) {
    QImage image(8, 1, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  };
  // The first byte counts the planes and the text ends with one byte for each, as eight pixels
  // fill one byte. Red needs one plane; yellow is red and green together, so it needs two, both
  // FF.
  EXPECT_EQ(BitmapToBorderText(line(qRgb(255, 0, 0))), QStringLiteral("01 00 08 00 01 FF"));
  EXPECT_EQ(BitmapToBorderText(line(qRgb(255, 255, 0))), QStringLiteral("02 00 08 00 01 FF FF"));
  QImage dot = line(qRgb(0, 0, 0));
  // Blue sits in the third plane, so a single blue pixel brings in all three, the red and green
  // ones empty. The leftmost pixel is the highest bit, hence 80.
  dot.setPixel(0, 0, qRgb(0, 0, 255));
  EXPECT_EQ(BitmapToBorderText(dot), QStringLiteral("03 00 08 00 01 00 00 80"));
}

}  // namespace
}  // namespace tavrino::test
