#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <functional>
#include <map>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/base/actions.h"
#include "controls/base/controlerrors.h"
#include "controls/base/imagelist.h"
#include "controls/base/regini.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/popup.h"
#include "controls/widgets/spacer.h"
#include "toolbarhosts.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::FocusWindow;

namespace {

// A shown toolbar 200 wide on a window, with Count buttons of their own 40-pixel width.
struct ToolbarFixture : ::testing::Test {
  FocusWindow window;
  TRzToolbar* toolbar = new TRzToolbar(&window);
  std::vector<TRzToolButton*> buttons;

  void Build(int count, int width = 200) {
    toolbar->SetAlign(alNone);
    toolbar->setGeometry(0, 0, width, 32);
    for (int i = 0; i < count; ++i) {
      auto* b = new TRzToolButton(toolbar);
      b->setObjectName(QStringLiteral("btn%1").arg(i));
      b->SetWidth(40);
      buttons.push_back(b);
    }
    toolbar->show();
  }
  std::vector<QPoint> Positions() const {
    std::vector<QPoint> out;
    for (const TRzToolButton* b : buttons) out.push_back(b->pos());
    return out;
  }
};

TEST_F(ToolbarFixture, RowsWrapAndTheToolbarFitsThem) {
  Build(6);
  // Row 1 holds four: 164 + 40 passes 200 - 4. Rows are 25 high from the top margin 2.
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{4, 2}, {44, 2}, {84, 2}, {124, 2}, {4, 27}, {44, 27}}));
  EXPECT_EQ(toolbar->height(), 54);

  // A hidden control keeps its place in the list but takes no room.
  buttons[1]->hide();
  EXPECT_EQ(buttons[2]->pos(), QPoint(44, 2));
  EXPECT_EQ(buttons[5]->pos(), QPoint(4, 27));
  EXPECT_EQ(toolbar->ToolbarControls().IndexOf(buttons[1]), 1);

  // A control that goes leaves the list.
  delete buttons[0];
  buttons.erase(buttons.begin());
  EXPECT_EQ(toolbar->ToolbarControls().Count(), 5);
  EXPECT_EQ(buttons[1]->pos(), QPoint(4, 2));
  EXPECT_EQ(toolbar->height(), 29);
}

TEST_F(ToolbarFixture, VerticalToolbarLaysOutColumns) {
  Build(3);
  toolbar->SetOrientation(orVertical);
  toolbar->setGeometry(0, 0, 40, 70);
  toolbar->SetAutoResize(false);
  toolbar->SetOrientation(orHorizontal);
  toolbar->SetOrientation(orVertical);
  // Column 1 from the margin down: 4, then 29; the third opens column 2.
  EXPECT_EQ(buttons[0]->pos(), QPoint(4 + 12 - 20, 4));
  EXPECT_EQ(buttons[1]->pos(), QPoint(4 + 12 - 20, 29));
  EXPECT_EQ(buttons[2]->pos(), QPoint(25 + 4 + 12 - 20, 4));
}

TEST_F(ToolbarFixture, TextOptionsSizeTheButtons) {
  Build(2);
  buttons[0]->SetUseToolbarButtonSize(true);
  buttons[0]->SetCaption(QStringLiteral("Go"));
  toolbar->SetTextOptions(ttoShowTextLabels);
  EXPECT_EQ(toolbar->TextOptions(), ttoShowTextLabels);
  EXPECT_EQ(toolbar->ButtonWidth(), 60);
  EXPECT_EQ(toolbar->ButtonHeight(), 40);
  EXPECT_EQ(toolbar->RowHeight(), 40);
  EXPECT_TRUE(toolbar->ShowButtonCaptions());
  EXPECT_EQ(toolbar->ButtonLayout(), blGlyphTop);
  EXPECT_EQ(buttons[0]->size(), QSize(60, 40));
  EXPECT_TRUE(buttons[0]->ShowCaption());
  EXPECT_EQ(buttons[0]->Layout(), blGlyphTop);
  EXPECT_EQ(buttons[1]->width(), 40);  // its own size

  toolbar->SetButtonWidth(50);
  EXPECT_EQ(toolbar->TextOptions(), ttoCustom);
  EXPECT_EQ(buttons[0]->width(), 50);

  toolbar->SetOrientation(orVertical);
  toolbar->SetTextOptions(ttoSelectiveTextOnRight);
  EXPECT_EQ(toolbar->RowHeight(), 60);
  EXPECT_EQ(toolbar->ButtonLayout(), blGlyphLeft);
}

TEST_F(ToolbarFixture, StyleFollowsTheAlignmentUntilSetApart) {
  Build(0);
  toolbar->SetAlign(alLeft);
  EXPECT_EQ(toolbar->BorderSides(), SideBit(sdLeft));
  EXPECT_EQ(toolbar->BorderOuter(), fsGroove);
  EXPECT_EQ(toolbar->width(), 32);
  toolbar->SetShowDivider(false);
  EXPECT_EQ(toolbar->BorderOuter(), fsNone);
  EXPECT_TRUE(toolbar->AutoStyle());
  toolbar->SetBorderSides(sdAllSides);
  EXPECT_FALSE(toolbar->AutoStyle());
  toolbar->SetAlign(alBottom);
  EXPECT_EQ(toolbar->BorderSides(), sdAllSides);
}

// Whether a toolbar sizes itself follows its parent, whichever way it came there.
TEST(Toolbar, AContainerThatSizesItsToolbarsTurnsAutoResizeOff) {
  test::TToolbar host;
  const TRzToolbar born(&host);
  EXPECT_FALSE(born.AutoResize());
  TRzToolbar moved;
  EXPECT_TRUE(moved.AutoResize());
  moved.setParent(&host);
  EXPECT_FALSE(moved.AutoResize());
  moved.SetAutoResize(true);
  EXPECT_FALSE(moved.AutoResize());
  QWidget plain;
  TRzToolbar other(&plain);
  EXPECT_TRUE(other.AutoResize());
}

TEST_F(ToolbarFixture, SpacersTurnWithTheToolbar) {
  Build(0);
  auto* spacer = new TRzSpacer(toolbar);
  spacer->SetGrooved(true);
  toolbar->SetOrientation(orVertical);
  EXPECT_EQ(spacer->Orientation(), orVertical);
  EXPECT_EQ(spacer->size(), QSize(25, 8));
}

TEST_F(ToolbarFixture, LayoutIsSavedAndRestoredByName) {
  Build(4);
  toolbar->setObjectName(QStringLiteral("MainBar"));
  EXPECT_THROW(
      {
        try {
          toolbar->SaveLayout();
        } catch (const ENoRegIniFile& e) {
          EXPECT_EQ(e.Message(), QStringLiteral("No TRzRegIniFile component specified"));
          throw;
        }
      },
      ENoRegIniFile);
  EXPECT_THROW(toolbar->RestoreLayout(), ENoRegIniFile);

  TRzRegIniFile store;
  store.SetPath(QDir(test::TempRoot()).filePath(QStringLiteral("toolbar-layout.ini")));
  toolbar->SetRegIniFile(&store);
  buttons[1]->hide();
  buttons[3]->hide();
  toolbar->SaveLayout();
  const QString section = QStringLiteral("MainBar");
  EXPECT_EQ(store.ReadInteger(section, QStringLiteral("TextOptions"), -1), int(ttoNoTextLabels));
  EXPECT_EQ(store.ReadInteger(section, QStringLiteral("Count"), -1), 4);
  const QString expected[] = {QStringLiteral("btn0"), QStringLiteral("##btn1"), QStringLiteral("btn2"),
                              QStringLiteral("##btn3")};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(store.ReadString(section, QStringLiteral("Control%1").arg(i), QString()), expected[i]);

  // Shown again and reordered, then restored: order and visibility come back.
  buttons[1]->show();
  buttons[3]->show();
  toolbar->ToolbarControls().Move(0, 3);
  toolbar->RestoreLayout();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(toolbar->ToolbarControls().Items(i).Control, buttons[i]);
  EXPECT_TRUE(buttons[1]->isHidden());
  EXPECT_TRUE(buttons[3]->isHidden());
  EXPECT_EQ(buttons[2]->pos(), QPoint(44, 2));

  // A name that no control has is passed over; the others still move and the toolbar is laid out.
  buttons[1]->show();
  buttons[3]->show();
  toolbar->ToolbarControls().Move(3, 0);  // btn3 btn0 btn1 btn2
  store.WriteString(section, QStringLiteral("Control1"), QStringLiteral("btnGone"));
  toolbar->RestoreLayout();
  // btn0 to 0 (btn0 btn3 btn1 btn2), btn2 to 2 (btn0 btn3 btn2 btn1), hidden btn3 to 3.
  EXPECT_EQ(toolbar->ToolbarControls().Items(0).Control, buttons[0]);
  EXPECT_EQ(toolbar->ToolbarControls().Items(1).Control, buttons[2]);
  EXPECT_EQ(toolbar->ToolbarControls().Items(2).Control, buttons[1]);
  EXPECT_EQ(toolbar->ToolbarControls().Items(3).Control, buttons[3]);
  EXPECT_TRUE(buttons[3]->isHidden());
  EXPECT_EQ(buttons[2]->pos(), QPoint(44, 2));
  EXPECT_EQ(buttons[1]->pos(), QPoint(84, 2));

  // A stored count that differs leaves the order; the text options still apply.
  store.WriteInteger(section, QStringLiteral("Count"), 7);
  store.WriteInteger(section, QStringLiteral("TextOptions"), int(ttoShowTextLabels));
  toolbar->ToolbarControls().Move(0, 1);
  toolbar->RestoreLayout();
  EXPECT_EQ(toolbar->ToolbarControls().Items(1).Control, buttons[0]);
  EXPECT_EQ(toolbar->TextOptions(), ttoShowTextLabels);
}

// The toolbar's own share of a form stream: the names of its controls in layout order. Read back into a
// toolbar with the same children, the names set the order; names of nothing, or of a control that now sits
// in another parent, are dropped, and children the stream does not name keep a place at the end.
TEST_F(ToolbarFixture, TheControlOrderIsStoredAndReadBackByName) {
  const auto stream = [](const TRzToolbar& bar) {
    QByteArray bytes;
    TComponentWriter w(bytes);
    TRzToolbar::StreamProperties().Write(bar, w);
    return bytes;
  };
  auto* empty = new TRzToolbar(&window);
  EXPECT_TRUE(stream(*empty).isEmpty()) << "no controls: nothing of its own";

  Build(4);
  toolbar->ToolbarControls().Move(3, 0);  // btn3 btn0 btn1 btn2
  QByteArray expected;
  TComponentWriter w(expected);
  w.WritePropName("ToolbarControls");
  w.WriteListBegin();
  for (const char* name : {"btn3", "btn0", "btn1", "btn2"}) w.WriteIdent(name);
  w.WriteListEnd();
  EXPECT_EQ(stream(*toolbar), expected);

  // A second form: its toolbar holds btn0, btn1, btn3 and btnNew; btn2 sits in a panel beside it.
  FocusWindow other;
  auto* read = new TRzToolbar(&other);
  read->SetAlign(alNone);
  read->setGeometry(0, 0, 300, 32);
  std::map<QString, TRzToolButton*> made;
  for (const char* name : {"btn0", "btn1", "btn3", "btnNew"}) {
    auto* b = new TRzToolButton(read);
    b->setObjectName(QString::fromLatin1(name));
    b->SetWidth(40);
    made[QString::fromLatin1(name)] = b;
  }
  auto* panel = new QWidget(&other);
  (new TRzToolButton(panel))->setObjectName(QStringLiteral("btn2"));
  read->show();
  QByteArray bytes;
  TComponentWriter stored(bytes);
  stored.WritePropName("ToolbarControls");
  stored.WriteListBegin();
  for (const char* name : {"btn3", "btnGone", "btn0", "btn2", "btn1"}) stored.WriteIdent(name);
  stored.WriteListEnd();
  bytes.append('\0');  // the end of the properties
  TComponentReader r(bytes);
  TRzToolbar::StreamProperties().Read(*read, r);
  EXPECT_TRUE(r.AtEnd());
  read->Loaded();
  const char* order[] = {"btn3", "btn0", "btn1", "btnNew"};
  ASSERT_EQ(read->ToolbarControls().Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read->ToolbarControls().Items(i).Control, made[QString::fromLatin1(order[i])]) << i;
    EXPECT_EQ(made[QString::fromLatin1(order[i])]->x(), 4 + 40 * i) << order[i];
  }
}

TEST_F(ToolbarFixture, ChevronMirrorsTheButtonsThatDoNotFit) {
  Build(5, 130);
  int clicked = -1;
  for (int i = 0; i < 5; ++i) buttons[i]->OnClick = [&clicked, i](QObject*) { clicked = i; };
  EXPECT_EQ(toolbar->ToolbarPopupButton(), nullptr);
  toolbar->SetWrapControls(false);
  TRzToolbarPopupButton* chevron = toolbar->ToolbarPopupButton();
  ASSERT_NE(chevron, nullptr);
  EXPECT_EQ(chevron->geometry(), QRect(130 - 14, 0, 14, toolbar->height()));
  EXPECT_FALSE(chevron->isHidden());
  EXPECT_EQ(toolbar->ToolbarControls().IndexOf(chevron), -1);
  EXPECT_EQ(buttons[4]->pos(), QPoint(164, 2));  // one row, the rest beyond the edge
  for (int i = 0; i < 5; ++i) {
    buttons[i]->SetCaption(QString(QChar(u'A' + i)));
    buttons[i]->SetShowCaption(true);
  }
  const QImage picture = test::Render(*toolbar);
  picture.scaled(picture.size() * 4).save(test::OutputPath(QStringLiteral("toolbar-chevron-x4.png")));

  std::vector<TRzPopupToolButton*> mirrors;  // freed with the pop-up
  std::vector<TRzToolButton*> mapped;
  QMetaObject::invokeMethod(
      qApp,
      [&mirrors, &mapped] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
          for (auto* m : popup->findChildren<TRzPopupToolButton*>()) {
            mirrors.push_back(m);
            mapped.push_back(m->MappedButton());
          }
        // The buttons whose right edge passes 130 - 4: btn3 and btn4.
        if (mirrors.size() == 2)
          QTest::mouseClick(mirrors[1], Qt::LeftButton, {}, QPoint(5, 5));
        else if (popup)
          QTest::keyClick(popup, Qt::Key_Escape);
      },
      Qt::QueuedConnection);
  QTest::mouseClick(chevron, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(mapped, (std::vector<TRzToolButton*>{buttons[3], buttons[4]}));
  EXPECT_EQ(clicked, 4);

  // Wrapping again, the chevron goes.
  toolbar->SetWrapControls(true);
  EXPECT_TRUE(chevron->isHidden());
}

// Right to left the controls run leftwards from the right edge: the chevron comes at the left end, where
// the controls that do not fit are, and leaves the first ones clear.
TEST_F(ToolbarFixture, RightToLeftTheChevronSitsWhereTheControlsRunOut) {
  toolbar->setLayoutDirection(Qt::RightToLeft);
  Build(5, 130);
  int clicked = -1;
  for (int i = 0; i < 5; ++i) buttons[i]->OnClick = [&clicked, i](QObject*) { clicked = i; };
  toolbar->SetWrapControls(false);
  EXPECT_EQ(Positions(), (std::vector<QPoint>{{86, 2}, {46, 2}, {6, 2}, {-34, 2}, {-74, 2}}));
  TRzToolbarPopupButton* chevron = toolbar->ToolbarPopupButton();
  ASSERT_NE(chevron, nullptr);
  EXPECT_TRUE(toolbar->ShowToolbarPopupButton());
  EXPECT_EQ(chevron->geometry(), QRect(0, 0, 14, toolbar->height()));
  EXPECT_FALSE(chevron->isHidden());

  std::vector<TRzToolButton*> mapped;
  QMetaObject::invokeMethod(
      qApp,
      [&mapped] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        const auto mirrors = popup->findChildren<TRzPopupToolButton*>();
        for (auto* m : mirrors) mapped.push_back(m->MappedButton());
        // Those reaching past 130 - 4 from the right edge: btn3 and btn4.
        if (mirrors.size() == 2)
          QTest::mouseClick(mirrors[0], Qt::LeftButton, {}, QPoint(5, 5));
        else
          QTest::keyClick(popup, Qt::Key_Escape);
      },
      Qt::QueuedConnection);
  QTest::mouseClick(chevron, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(mapped, (std::vector<TRzToolButton*>{buttons[3], buttons[4]}));
  EXPECT_EQ(clicked, 3);

  // Everything fits once the toolbar is wide enough: no chevron at either end.
  toolbar->setGeometry(0, 0, 300, toolbar->height());
  EXPECT_FALSE(toolbar->ShowToolbarPopupButton());
  EXPECT_TRUE(chevron->isHidden());
}

// A button of the chevron's pop-up may close the window holding the tool bar: the pop-up ends and
// nothing freed is touched.
TEST(ToolbarChevron, FreeingTheWindowFromThePopup) {
  auto* form = new FocusWindow;
  auto* toolbar = new TRzToolbar(form);
  toolbar->SetAlign(alNone);
  toolbar->setGeometry(0, 0, 130, 32);
  for (int i = 0; i < 5; ++i) (new TRzToolButton(toolbar))->SetWidth(40);
  toolbar->show();
  toolbar->SetWrapControls(false);
  TRzToolbarPopupButton* chevron = toolbar->ToolbarPopupButton();
  ASSERT_NE(chevron, nullptr);
  bool shown = false;
  QMetaObject::invokeMethod(
      qApp,
      [form, &shown] {
        QWidget* popup = QApplication::activePopupWidget();
        shown = popup != nullptr;
        if (!popup) return;
        auto mirrors = popup->findChildren<TRzPopupToolButton*>();
        if (!mirrors.isEmpty()) QTest::mouseClick(mirrors.front(), Qt::LeftButton, {}, QPoint(5, 5));
        delete form;
      },
      Qt::QueuedConnection);
  QTest::mousePress(chevron, Qt::LeftButton, {}, QPoint(5, 5));
  // The release is sent by hand: it frees the chevron, which QTest would still look at afterwards.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), chevron->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(chevron, &release);
  EXPECT_TRUE(shown);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ToolbarFixture, CustomizeOpensTheInstalledDialog) {
  Build(1);
  bool asked = false;
  TRzToolbar::SetCustomizeDialog([&asked, this](TRzToolbar& t, bool options) {
    asked = &t == toolbar && !options;
  });
  toolbar->Customize(false);
  TRzToolbar::SetCustomizeDialog({});
  EXPECT_TRUE(asked);
}

TEST_F(ToolbarFixture, SpeedButtonsTakeThePresetSizes) {
  Build(0);
  auto* speed = new TRzToolbarButton(toolbar);
  speed->SetCaption(QStringLiteral("Open"));
  toolbar->SetTextOptions(ttoShowTextLabels);
  EXPECT_EQ(speed->size(), QSize(60, 40));
  EXPECT_EQ(speed->Layout(), blGlyphTop);
  toolbar->SetTextOptions(ttoNoTextLabels);
  EXPECT_EQ(speed->size(), QSize(25, 25));
  EXPECT_EQ(speed->GetCaption(), QString());
  EXPECT_EQ(speed->Layout(), blGlyphLeft);
  toolbar->SetTextOptions(ttoSelectiveTextOnRight);
  EXPECT_EQ(speed->GetCaption(), QStringLiteral("Open"));
}

TEST(ToolbarButton, AnActionsImageBecomesTheGlyph) {
  TCustomImageList images(16, 16);
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter(&picture).fillRect(4, 4, 8, 8, Qt::darkGreen);
  images.AddMasked(picture, clWhite);
  QAction open(QStringLiteral("Open"));
  SetActionImages(&open, &images);
  SetActionImageIndex(&open, 0);
  TRzToolbarButton button;
  button.SetIgnoreActionCaption(true);
  button.SetCaption(QStringLiteral("Mine"));
  button.SetAction(&open);
  EXPECT_EQ(button.GetCaption(), QStringLiteral("Mine"));
  ASSERT_EQ(button.Glyph().size(), QSize(16, 16));
  EXPECT_EQ(button.NumGlyphs(), 1);
  EXPECT_EQ(button.Glyph().pixel(0, 0), QColor(Qt::magenta).rgb());  // see-through around the image
  EXPECT_EQ(button.Glyph().pixel(8, 8), QColor(Qt::darkGreen).rgb());
  // An index outside the list leaves the glyph alone.
  SetActionImageIndex(&open, 5);
  EXPECT_EQ(button.Glyph().pixel(8, 8), QColor(Qt::darkGreen).rgb());
}

TEST(ToolbarButton, HiddenCaptionAndHotGlyph) {
  TRzToolbarButton button;
  button.SetCaption(QStringLiteral("Save"));
  button.SetShowCaption(false);
  EXPECT_EQ(button.GetCaption(), QString());
  EXPECT_EQ(button.SaveCaption(), QStringLiteral("Save"));
  // Assigned while hidden: kept for when the caption shows again.
  button.SetCaption(QStringLiteral("Other"));
  EXPECT_EQ(button.GetCaption(), QString());
  EXPECT_EQ(button.SaveCaption(), QStringLiteral("Other"));
  button.SetShowCaption(true);
  EXPECT_EQ(button.GetCaption(), QStringLiteral("Other"));
  // An action's caption reaches a hidden caption the same way, unless the button ignores it; linking
  // the action keeps the caption the button has.
  QAction action(QStringLiteral("Linked"));
  button.SetShowCaption(false);
  button.SetAction(&action);
  EXPECT_EQ(button.SaveCaption(), QStringLiteral("Other"));
  action.setText(QStringLiteral("From action"));
  button.SetShowCaption(true);
  EXPECT_EQ(button.GetCaption(), QStringLiteral("From action"));
  button.SetIgnoreActionCaption(true);
  button.SetShowCaption(false);
  action.setText(QStringLiteral("Renamed"));
  button.SetShowCaption(true);
  EXPECT_EQ(button.GetCaption(), QStringLiteral("From action"));
  button.SetAction(nullptr);

  QImage normal(16, 16, QImage::Format_RGB32), hot(32, 16, QImage::Format_RGB32);
  normal.fill(Qt::red);
  hot.fill(Qt::blue);
  button.SetGlyph(normal);
  button.SetHotGlyph(hot);
  EXPECT_TRUE(button.UseHotGlyph());
  EXPECT_EQ(button.HotNumGlyphs(), 2);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(button.Glyph(), hot);
  EXPECT_EQ(button.NumGlyphs(), 2);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.Glyph(), normal);
  EXPECT_EQ(button.NumGlyphs(), 1);
}

TEST(Toolbar, PictureOfAToolbar) {
  QWidget window;
  window.resize(260, 100);
  TCustomImageList images(16, 16);
  QImage face(16, 16, QImage::Format_RGB32);
  face.fill(ToQRgb(clFuchsia));
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) face.setPixel(x, y, qRgb(0, 0x80, 0xC0));
  images.AddMasked(face, clFuchsia);
  auto* bar = new TRzToolbar(&window);
  bar->setGeometry(0, 0, 260, 32);
  bar->SetImages(&images);
  bar->SetVisualStyle(vsGradient);
  bar->SetTextOptions(ttoShowTextLabels);
  const char* const captions[] = {"New", "Open", "Send"};
  for (const char* c : captions) {
    auto* b = new TRzToolButton(bar);
    b->SetImageIndex(0);
    b->SetCaption(QString::fromLatin1(c));
  }
  auto* spacer = new TRzSpacer(bar);
  spacer->SetGrooved(true);
  spacer->resize(8, 40);
  auto* last = new TRzToolButton(bar);
  last->SetImageIndex(0);
  last->SetCaption(QStringLiteral("Exit"));
  window.show();
  tavrino::test::SavePicture(window, QStringLiteral("toolbar.png"));
  EXPECT_EQ(bar->height(), 44);
}

}  // namespace

// Every cell of a glyph strip takes the strip's transparent colour (its bottom-left pixel), also a
// cell whose own corner is drawn in another colour.
TEST(ToolbarButton, EveryCellTakesTheStripsTransparentColour) {
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(qRgb(255, 0, 255));
  QPainter(&strip).fillRect(20, 4, 8, 8, Qt::gray);
  strip.setPixel(16, 15, qRgb(0, 0, 0));  // the disabled cell's dark corner
  TRzToolbarButton button;
  button.resize(25, 25);
  button.SetGlyph(strip);
  button.SetNumGlyphs(2);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    button.setEnabled(enabled);
    const QImage image = test::Render(button);
    int background = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) background += (image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
    EXPECT_EQ(background, 0);
  }
}

// A speed button disabled or hidden while the mouse holds it never sees the release: it must not come
// back looking pressed, nor click on a later release.
TEST(ToolbarButton, DisabledOrHiddenWhileHeldComesBackUp) {
  for (const auto& way : tavrino::test::TakeAwayWays()) {
    SCOPED_TRACE(way.Name);
    FocusWindow window;
    auto* button = new TRzToolbarButton(&window);
    button->SetCaption(QStringLiteral("Open"));
    button->setGeometry(10, 10, 60, 25);
    auto* untouched = new TRzToolbarButton(&window);
    untouched->SetCaption(QStringLiteral("Open"));
    untouched->setGeometry(10, 40, 60, 25);
    int clicks = 0;
    button->OnClick = [&clicks](QObject*) { ++clicks; };
    button->show();
    untouched->show();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(tavrino::test::Render(*button), tavrino::test::Render(*untouched)) << "held, it looks pressed";
    way.Take(*button);
    way.Give(*button);
    EXPECT_EQ(tavrino::test::Render(*button), tavrino::test::Render(*untouched));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
  }
}
