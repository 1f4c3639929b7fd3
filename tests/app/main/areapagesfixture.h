/*
 * Builds a small screen document in memory and gives each test a main window with the stored form
 * of it open. On a regenerating run the fixture first rewrites the data file from the builder,
 * then in every run it opens a copy through the menu and keeps the screen's and the program's tree
 * nodes. Tests reach an area by its enum value, which is used as a child index, so the enum, the
 * builder's table and the expected child count must change together.
 */
#pragma once
// The screen file "areapages.led": a dual-colour screen of 128 by 32 dots with one program holding one
// area of each kind that the kind pages edit, the subtitle (64 x 16 at the top left) with the text-only
// document of "ledroad.xml". It is written only with --regenerate-golden; the main window opens it.
#include <QFile>

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "mainwindowfixture.h"
#include "platform/base/freenode.h"
#include "testsupport.h"

namespace tavrino::test {

inline QString AreaPagesPath() { return DataPath(QStringLiteral("screendoc/areapages.led")); }

// The areas in document order, as the tests address them.
enum TAreaPagesArea { apSubtitle, apText, apVoice, apClock, apCountdown, apWeather, apCount, apAnalogClock };

inline IFreeNode BuildAreaPagesScreen() {
  IFreeNode road = CreateRootFreeNode(QStringLiteral("显示屏"));
  road->LoadFromFile(DataPath(QStringLiteral("screendoc/ledroad.xml")));
  QString text;
  const IFreeNode roadProgram = road->ChildNodes(0);
  // Takes the content of the program's child with the subtitle's name. If several match, the last
  // one wins; if none does, the text stays empty and the subtitle is built without content.
  for (int i = 0; i < roadProgram->ChildCount(); ++i)
    if (roadProgram->ChildNodes(i)->GetAttribute(dockey::Name) == QStringLiteral("文字字幕"))
      text = roadProgram->ChildNodes(i)->SelectSingleNode(dockey::Content)->Text();

  IFreeNode root = CreateDefaultScreen(true);
  TScreenProps props = ReadScreenProps(root);
  props.DeviceName = QStringLiteral("分区页屏");
  props.ScreenWidth = 128;
  props.ScreenHeight = 32;
  props.ScreenColorIndex = 1;
  WriteScreenProps(root, props);
  TNewAreaContext context;
  // A fixed time, so that the run's own clock does not enter the areas through the context.
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  context.ScreenColorIndex = 1;
  context.TextSizeIndex = 1;
  IFreeNode program = AddProgram(root, QStringLiteral("N1001"), QStringLiteral("节目1"));
  // The rectangles tile the 128 by 32 screen without overlap: 64 + 32 + 32 dots in the upper row,
  // 32 + 32 + 32 + 16 + 16 in the lower.
  const struct {
    TAreaKind Kind;
    const char* ID;
    const char16_t* Name;
    QRect Bounds;
  } areas[] = {{TAreaKind::akSubtitle, "N2001", u"字幕", QRect(0, 0, 64, 16)},
               {TAreaKind::akText, "N2002", u"文本", QRect(64, 0, 32, 16)},
               {TAreaKind::akVoice, "N2003", u"语音", QRect(96, 0, 32, 16)},
               {TAreaKind::akClock, "N2004", u"时钟", QRect(0, 16, 32, 16)},
               {TAreaKind::akBackClock, "N2005", u"倒计时", QRect(32, 16, 32, 16)},
               {TAreaKind::akWeather, "N2006", u"温湿度", QRect(64, 16, 32, 16)},
               {TAreaKind::akCount, "N2007", u"计时文本", QRect(96, 16, 16, 16)},
               {TAreaKind::akVirtualClock, "N2008", u"模拟时钟", QRect(112, 16, 16, 16)}};
  for (const auto& a : areas) {
    TAreaNode area = NewArea(a.Kind, QString::fromLatin1(a.ID), QString::fromUtf16(a.Name), context);
    area.Common.Left = a.Bounds.x();
    area.Common.Top = a.Bounds.y();
    area.Common.Width = a.Bounds.width();
    area.Common.Height = a.Bounds.height();
    if (a.Kind == TAreaKind::akSubtitle) area.Content = text;
    // get_if gives null for areas of another kind, and the commas keep all the assignments under
    // that check.
    if (auto* t = std::get_if<TTextProps>(&area.Props)) t->Text = QStringLiteral("文本"), t->FontSize = 16;
    if (auto* v = std::get_if<TVoiceProps>(&area.Props)) v->Text = QStringLiteral("语音"), v->FontSize = 16, v->FontSizeIndex = 1;
    AddArea(program, area);
  }
  return root;
}

class AreaPagesWindowFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Must come before the opening below, which takes its copy from the same data path.
    if (RegenerateGolden()) {
      QFile::remove(AreaPagesPath());
      BuildAreaPagesScreen()->SaveToFile(AreaPagesPath());
    }
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/areapages.led")));
    // The screen is the second top-level node. A failed assertion here ends the setup and keeps
    // the test body from running, so tests can use both node pointers unchecked.
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    screen = TopNode(1);
    ASSERT_EQ(screen->Count(), 1);
    program = screen->Item(0);
    ASSERT_EQ(program->Count(), 8);
  }

  rz::TTreeNode* Node(TAreaPagesArea area) { return program->Item(area); }

  rz::TTreeNode *screen = nullptr, *program = nullptr;
};

}  // namespace tavrino::test
