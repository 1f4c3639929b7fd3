/*
 * Drives the toolbar customizing dialog against a real toolbar on a shown form and checks that the
 * two stay in step. The fixture builds the toolbar and points the dialog at it; each test then
 * calls UpdateControls, which fills the list with one row per toolbar control. After that the
 * tests act through keys, mouse events or direct calls to the dialog's handlers, and compare the
 * rows with the toolbar's own control order and positions. Row numbers follow the order in which
 * the controls were created, so adding a control to the fixture shifts the indices used
 * throughout.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/childalign.h"
#include "controls/base/imagelist.h"
#include "controls/composite/customizetoolbar.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/spacer.h"
#include "controls/widgets/toolbutton.h"

namespace tavrino::rz {
namespace {

// A form with a toolbar of two captioned buttons, a caption-less one with a hint, and a spacer.
class CustomizeTest : public ::testing::Test {
 protected:
  CustomizeTest() {
    Form.resize(500, 400);
    Form.move(100, 100);
    Toolbar = new TRzToolbar(&Form);
    Toolbar->SetAlign(alNone);
    Toolbar->setGeometry(0, 300, 400, 32);
    // Every button draws image 0 of the green list; only the caption and hint differ, so that the
    // row texts can come from different sources.
    const auto add = [this](const char* name, const char* caption, const char* hint) {
      auto* b = new TRzToolButton(Toolbar);
      b->setObjectName(QString::fromLatin1(name));
      b->SetCaption(QString::fromLatin1(caption));
      b->setToolTip(QString::fromLatin1(hint));
      b->SetImages(&Images);
      b->SetImageIndex(0);
      b->SetWidth(40);
      return b;
    };
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    Images.Add(image);
    Open = add("BtnOpen", "Open", "");
    Save = add("BtnSave", "Save", "");
    Send = add("BtnSend", "", "Send to the screen");
    Gap = new TRzSpacer(Toolbar);
    Form.Show();
    // The dialog reads both of these, so they are set before any test calls UpdateControls.
    Dialog.CompOwner = &Form;
    Dialog.Toolbar = Toolbar;
  }
  QStringList ListTexts() const { return Dialog.LstControls->ItemTexts(); }

  test::ControlWindow Form;
  TCustomImageList Images{16, 16};
  TRzToolbar* Toolbar;
  TRzToolButton *Open, *Save, *Send;
  TRzSpacer* Gap;
  // Declared last and therefore destroyed first, while the toolbar it points to still exists.
  TRzFrmCustomizeToolbar Dialog;
};

TEST_F(CustomizeTest, ListsTheControlsByCaptionHintOrKind) {
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  // Send has no caption, so its hint names the row; the spacer has neither and is named by its
  // kind.
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Open"), QStringLiteral("Save"),
                                      QStringLiteral("Send to the screen"), QStringLiteral("Spacer")}));
  EXPECT_EQ(Dialog.size(), QSize(337, 280));
  EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Customize Toolbar"));
  EXPECT_EQ(Dialog.CbxTextOptions->ItemIndex(), 0);
  EXPECT_EQ(Dialog.LstControls->ItemIndex(), 0);
  EXPECT_FALSE(Dialog.BtnMoveUp->isEnabled());
  EXPECT_TRUE(Dialog.BtnMoveDown->isEnabled());
  Dialog.show();
  test::SavePicture(Dialog, QStringLiteral("customizetoolbar.png"));
}

// Each row shows the picture its button draws: from the button's own list, or from the toolbar's list
// that a button without one of its own draws from.
TEST_F(CustomizeTest, RowsShowTheImageTheButtonDraws) {
  TCustomImageList toolbarImages{16, 16};
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  toolbarImages.Add(red);
  Toolbar->SetImages(&toolbarImages);
  // Save gives up its own list and falls back to the toolbar's red one, while Open keeps its green
  // one and shows that a button's own list wins.
  Save->SetImages(nullptr);
  // A speed button: the first frame of its strip, its bottom-left colour see-through.
  auto* speed = new TRzToolbarButton(Toolbar);
  // Two 16 x 16 frames side by side: blue on the left, yellow on the right. Two bottom pixels of
  // the left frame take the key colour, which leaves 256 - 2 = 254 blue ones.
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(qRgb(0, 0, 255));
  strip.setPixel(0, 15, qRgb(255, 0, 255));
  strip.setPixel(1, 15, qRgb(255, 0, 255));
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) strip.setPixel(x, y, qRgb(255, 255, 0));
  speed->SetGlyph(strip);
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  Dialog.show();
  test::SavePicture(Dialog, QStringLiteral("customizetoolbar_images.png"));
  // Rendering the viewport leaves out the list's frame, so row i starts exactly at y = i * height.
  const QImage list = test::Render(*Dialog.LstControls->viewport());
  const int height = Dialog.LstControls->ItemHeight();
  // The pixels of one colour in row i.
  const auto count = [&](int i, QRgb colour) {
    int n = 0;
    for (int y = i * height; y < (i + 1) * height; ++y)
      for (int x = 0; x < list.width(); ++x) n += list.pixel(x, y) == colour;
    return n;
  };
  EXPECT_EQ(count(0, qRgb(0, 128, 0)), 256) << "own list";
  EXPECT_EQ(count(1, qRgb(255, 0, 0)), 256) << "the toolbar's list";
  // Row 4, because the speed button was added after the fixture's four controls.
  EXPECT_EQ(count(4, qRgb(0, 0, 255)), 254) << "the speed button's first frame, its key colour see-through";
  EXPECT_EQ(count(4, qRgb(255, 255, 0)), 0) << "the second frame stays out";
}

TEST_F(CustomizeTest, WithoutTextOptionsTheDialogEndsBelowTheList) {
  Toolbar->SetTextOptions(ttoCustom);
  TRzCustomizeCaptions captions;
  captions.SetCaption(TRzCustomizeCaptions::ciTitle, QStringLiteral("工具栏"));
  EXPECT_TRUE(captions.StoreCaptions());
  Dialog.UpdateControls(captions, false);
  // 43 pixels less than the 280 of the dialog with its text options.
  EXPECT_EQ(Dialog.height(), 237);
  EXPECT_TRUE(Dialog.CbxTextOptions->isHidden());
  EXPECT_EQ(Dialog.CbxTextOptions->ItemIndex(), -1);
  EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("工具栏"));
}

TEST_F(CustomizeTest, StandsBesideTheToolbarByItsAlignment) {
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  const QPoint top = Form.mapToGlobal(Toolbar->pos());
  SetChildAlign(Toolbar, alBottom);
  Toolbar->setGeometry(0, 300, 400, 32);
  Dialog.Reposition();
  // The dialog stands above a bottom toolbar. With the toolbar's top at 400 on the screen and a
  // height of 280, y is 400 - 280 - 5 + 25 = 140.
  const int expected = Form.mapToGlobal(Toolbar->pos()).y() - Dialog.height() - 5 + 25;
  EXPECT_EQ(Dialog.y(), expected);  // the form lies well inside the desktop
  EXPECT_EQ(Dialog.x(), top.x() + 15);

  SetChildAlign(Toolbar, alLeft);
  Toolbar->setGeometry(0, 0, 40, 300);
  Dialog.Reposition();
  const QRect b = Toolbar->geometry();  // the toolbar sizes itself to its buttons
  // QRect::right() is the last column inside the rectangle, so the 1 steps to the toolbar's outer
  // edge before the gap of 15.
  EXPECT_EQ(Dialog.pos(), Form.mapToGlobal(QPoint(b.right() + 1 + 15, b.top() + 25)));
}

TEST_F(CustomizeTest, UncheckingHidesTheControlAndLaysTheToolbarOut) {
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  // Taken before the change, since hiding Open must move Save to the left.
  const int saveLeft = Save->x();
  Dialog.LstControls->SetItemIndex(0);
  QTest::keyClick(Dialog.LstControls, Qt::Key_Space);
  EXPECT_TRUE(Open->isHidden());
  EXPECT_LT(Save->x(), saveLeft);
  QTest::keyClick(Dialog.LstControls, Qt::Key_Space);
  EXPECT_FALSE(Open->isHidden());
}

TEST_F(CustomizeTest, MovesItemsInTheListAndOnTheToolbarAlike) {
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  Dialog.BtnMoveDownClick();
  EXPECT_EQ(ListTexts().first(), QStringLiteral("Save"));
  EXPECT_EQ(Toolbar->ToolbarControls().Items(1).Control, Open);
  EXPECT_LT(Save->x(), Open->x());
  // The selection travels with the moved item: Open is now row 1 and can go up again.
  EXPECT_TRUE(Dialog.BtnMoveUp->isEnabled());
  Dialog.LstControls->SetItemIndex(3);
  // Called by hand after the index is set from code, to bring the move buttons up to date with the
  // new row.
  Dialog.LstControlsClick();
  EXPECT_FALSE(Dialog.BtnMoveDown->isEnabled());
  Dialog.BtnMoveDownClick();  // the last stays last
  EXPECT_EQ(ListTexts().last(), QStringLiteral("Spacer"));

  Dialog.CbxTextOptions->SetItemIndex(1);
  Dialog.CbxTextOptionsClick();
  EXPECT_EQ(Toolbar->TextOptions(), ttoShowTextLabels);
}

TEST_F(CustomizeTest, DraggingARowDropsItWhereTheMouseIs) {
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  Dialog.show();
  QWidget* view = Dialog.LstControls->viewport();
  const auto centre = [&](int i) {
    const TRect r = Dialog.LstControls->ItemRect(i);
    return QPoint(60, (r.Top + r.Bottom) / 2);
  };
  QTest::mousePress(view, Qt::LeftButton, {}, centre(0));
  QTest::mouseMove(view, centre(2));
  // Built by hand to state that the left button is held, whatever button state QTest's own move
  // carries.
  QMouseEvent move(QEvent::MouseMove, QPointF(centre(2)), view->mapToGlobal(QPointF(centre(2))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, {}, centre(2));
  // The dragged row takes the index of the row it is dropped on: Open goes from 0 to 2, and Save
  // and Send each move up one.
  EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("Save"), QStringLiteral("Send to the screen"),
                                      QStringLiteral("Open"), QStringLiteral("Spacer")}));
  EXPECT_EQ(Toolbar->ToolbarControls().Items(2).Control, Open);
  EXPECT_FALSE(Dialog.AutoScrolling());
  EXPECT_FALSE(Dialog.LstControlsDragOver(QPoint(60, view->height() - 3)));  // below the rows: no drop
}

TEST_F(CustomizeTest, DraggingNearAnEdgeScrollsTheListOnTheTimer) {
  // With the fixture's four controls this makes 20 rows, enough for the list to scroll and for
  // rows to reach its bottom edge.
  for (int i = 0; i < 16; ++i) new TRzSpacer(Toolbar);
  Dialog.UpdateControls(TRzCustomizeCaptions(), true);
  Dialog.show();
  TRzCheckList* list = Dialog.LstControls;
  const int bottom = list->viewport()->height() - 5;
  ASSERT_TRUE(Dialog.LstControlsDragOver(QPoint(60, bottom)));
  EXPECT_TRUE(Dialog.AutoScrolling());
  // Advances the timers without real waiting; each step of 100 scrolls one row.
  TTimer::Advance(100);
  EXPECT_EQ(list->TopIndex(), 1);
  TTimer::Advance(100);
  EXPECT_EQ(list->TopIndex(), 2);
  Dialog.LstControlsDragOver(QPoint(60, bottom / 2));  // away from the edges the scrolling stops
  EXPECT_FALSE(Dialog.AutoScrolling());
  Dialog.LstControlsDragOver(QPoint(60, 3));
  // From row 2 two ticks reach the top; the third runs with nothing left to scroll.
  for (int tick = 0; tick < 3; ++tick) TTimer::Advance(100);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_FALSE(Dialog.AutoScrolling());  // stopped at the top
}

}  // namespace
}  // namespace tavrino::rz
