#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/controlfont.h"
#include "controls/widgets/imagecombobox.h"
#include "platform/graphics/canvas.h"
#include "realinput.h"

namespace tavrino::rz {
namespace {

// Solid images of one colour each: 0 red, 1 green, 2 blue.
std::unique_ptr<TCustomImageList> Images(int size) {
  auto list = std::make_unique<TCustomImageList>(size, size);
  for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255)}) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(c);
    list->Add(image);
  }
  return list;
}

int TextHeightPlus4(QWidget& w) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = CanvasFontOf(w.font(), clWindowText);
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  return tm.tmHeight + 4;
}

class ImageComboTest : public ::testing::Test {
 protected:
  // Exposes the item painting.
  struct Combo : TRzCustomImageComboBox {
    using TRzCustomImageComboBox::DrawItem;
  };
  // The first column from the left that shows the image colour in the middle row.
  int ImageLeft(int index, TOwnerDrawState state) {
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Font = CanvasFontOf(combo.font(), clWindowText);
    canvas.Brush.Color = clWindow;
    combo.DrawItem(canvas, index, {0, 0, 120, 20}, state);
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, 10) == qRgb(255, 0, 0)) return x;
    return -1;
  }

  Combo combo;
  std::unique_ptr<TCustomImageList> images = Images(16);
};

TEST_F(ImageComboTest, ItemHeightFollowsTheFontAndTheImages) {
  const int text = TextHeightPlus4(combo);
  combo.SetImages(images.get());
  EXPECT_EQ(combo.ItemHeight(), std::max(text, 16));
  auto big = Images(24);
  combo.SetImages(big.get());
  EXPECT_EQ(combo.ItemHeight(), std::max(text, 24));
}

TEST_F(ImageComboTest, TheOpenListIndentsByLevelAndTheClosedBoxDoesNot) {
  combo.SetImages(images.get());
  combo.AddItem(QStringLiteral("Deep"), 0, 3);
  EXPECT_EQ(ImageLeft(0, 0), 2 + 12 * 3);
  EXPECT_EQ(ImageLeft(0, odComboBoxEdit), 2);
  combo.SetItemIndent(5);
  EXPECT_EQ(ImageLeft(0, 0), 2 + 5 * 3);
}

TEST_F(ImageComboTest, OnGetItemDataFillsTheItemBeforeItIsDrawn) {
  combo.SetImages(images.get());
  combo.AddItem(QString(), 1, 0);
  combo.OnGetItemData = [](QObject*, TRzImageComboBoxItem* item) { item->SetImageIndex(0); };
  EXPECT_EQ(ImageLeft(0, 0), 2);
}

// An image list shared with a control of another colour keeps its own background colour; each item
// shows its see-through pixels in the box's colour instead, in the open list as in the closed box.
TEST_F(ImageComboTest, SeeThroughImagePixelsShowTheBoxColour) {
  TCustomImageList list(16, 16);
  QImage dot(16, 16, QImage::Format_RGB32);
  dot.fill(Qt::white);
  for (int y = 6; y < 10; ++y)
    for (int x = 6; x < 10; ++x) dot.setPixel(x, y, qRgb(255, 0, 0));
  list.AddMasked(dot, clWhite);
  list.SetBkColor(clLime);
  int changes = 0;
  QObject::connect(&list, &TCustomImageList::Change, [&] { ++changes; });
  combo.SetImages(&list);
  combo.SetColor(clYellow);
  combo.AddItem(QStringLiteral("Dot"), 0, 0);
  for (TOwnerDrawState state : {TOwnerDrawState(0), TOwnerDrawState(odSelected), TOwnerDrawState(odComboBoxEdit)}) {
    SCOPED_TRACE(state);
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Font = CanvasFontOf(combo.font(), clWindowText);
    combo.DrawItem(canvas, 0, {0, 0, 120, 20}, state);
    EXPECT_EQ(image.pixel(2 + 1, 10), ToQRgb(clYellow));   // see-through corner of the image
    EXPECT_EQ(image.pixel(2 + 7, 10), qRgb(255, 0, 0));    // the dot itself
  }
  EXPECT_EQ(list.BkColor(), clLime);
  EXPECT_EQ(changes, 0);
}

TEST_F(ImageComboTest, FindsItemsByCaptionItemAndData) {
  int data = 0;
  combo.AddItem(QStringLiteral("Folder"), 0, 0);
  TRzImageComboBoxItem* second = combo.AddItem(QStringLiteral("Desktop"), 1, 1);
  second->Data = &data;
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(combo.IndexOf(QStringLiteral("DESKTOP")), 1);
  EXPECT_EQ(combo.IndexOf(QStringLiteral("none")), -1);
  EXPECT_EQ(combo.IndexOfItem(second), 1);
  EXPECT_EQ(combo.IndexOfData(&data), 1);
  int other = 0;
  EXPECT_EQ(combo.IndexOfData(&other), -1);
}

TEST_F(ImageComboTest, ClearItemsTellsOfEachItemFromTheLast) {
  std::vector<QString> deleted;
  for (const char* s : {"a", "b", "c"}) combo.AddItem(QString::fromLatin1(s), 0, 0);
  combo.OnDeleteItem = [&](QObject*, TRzImageComboBoxItem* item) { deleted.push_back(item->Caption()); };
  combo.ClearItems();
  EXPECT_EQ(deleted, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(combo.Count(), 0);
  // Built with the address sanitizer, a freed item read here would stop the test; none is left.
  EXPECT_EQ(combo.GetImageItem(0), nullptr);
}

// A deletion handler that raises stops the clearing where it is; the box paints again and a later clearing
// frees the rest.
TEST_F(ImageComboTest, AHandlerThatRaisesWhileItemsAreClearedLeavesTheBoxWhole) {
  for (const char* s : {"a", "b", "c"}) combo.AddItem(QString::fromLatin1(s), 0, 0);
  combo.OnDeleteItem = [&](QObject*, TRzImageComboBoxItem* item) {
    if (item->Caption() == u"b") throw std::runtime_error("refused");
  };
  EXPECT_THROW(combo.ClearItems(), std::runtime_error);
  EXPECT_TRUE(combo.updatesEnabled());
  EXPECT_EQ(combo.Count(), 2);
  combo.OnDeleteItem = {};
  combo.ClearItems();
  EXPECT_EQ(combo.Count(), 0);
}

// The Down key opens the list instead of stepping to the next item; a read-only box stays shut and
// keeps its item.
TEST(ImageComboKeys, DownOpensTheList) {
  for (const auto& [readOnly, mods] : {std::pair{false, Qt::NoModifier}, std::pair{true, Qt::NoModifier},
                                       std::pair{false, Qt::KeypadModifier}, std::pair{true, Qt::KeypadModifier}}) {
    SCOPED_TRACE(readOnly);
    SCOPED_TRACE(mods == Qt::KeypadModifier ? "the keypad's Down" : "Down");
    test::ControlWindow window;
    auto* combo = new TRzCustomImageComboBox(&window);
    combo->setGeometry(4, 4, 160, 24);
    for (const char* s : {"Desktop", "Documents", "Music"}) combo->AddItem(QString::fromLatin1(s), 0, 0);
    combo->SetItemIndex(0);
    combo->SetReadOnly(readOnly);
    window.Show();
    combo->setFocus();
    test::x11::Key(combo, Qt::Key_Down, mods);
    EXPECT_EQ(combo->DroppedDown(), !readOnly);
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->hidePopup();
    EXPECT_EQ(combo->ItemIndex(), 0);
  }
}

// An item filled in on demand that has nothing to fill in (no name, no icon found) is set to the same
// values at every paint; that must not ask for yet another paint, on and on.
TEST(ImageComboPaint, FillingAnItemWithWhatItHasAsksForNoFurtherPaint) {
  struct Counting : TRzCustomImageComboBox {
    int Paints = 0;
    void paintEvent(QPaintEvent* event) override {
      ++Paints;
      TRzCustomImageComboBox::paintEvent(event);
    }
  };
  test::ControlWindow window;
  auto* combo = new Counting;
  combo->setParent(&window);
  combo->setGeometry(4, 4, 160, 24);
  combo->AddItem(QString(), -1, 0);
  combo->SetItemIndex(0);
  combo->OnGetItemData = [](QObject*, TRzImageComboBoxItem* item) {
    if (item->Caption().isEmpty()) item->SetCaption(QString());
    if (item->ImageIndex() == -1) item->SetImageIndex(-1);
  };
  window.Show();
  QCoreApplication::processEvents();
  ASSERT_GT(combo->Paints, 0);
  combo->Paints = 0;
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(combo->Paints, 0);
  // A real change still shows.
  combo->GetImageItem(0)->SetCaption(QStringLiteral("Desktop"));
  QCoreApplication::processEvents();
  EXPECT_GT(combo->Paints, 0);
}

// Items still listed when the control goes are told of like deleted ones, once each.
TEST(ImageComboItems, DestroyingTheControlTellsOfTheItemsStillListed) {
  std::vector<QString> deleted;
  {
    TRzCustomImageComboBox combo;
    for (const char* s : {"a", "b", "c"}) combo.AddItem(QString::fromLatin1(s), 0, 0);
    combo.OnDeleteItem = [&](QObject*, TRzImageComboBoxItem* item) { deleted.push_back(item->Caption()); };
    combo.Delete(1);
  }
  EXPECT_EQ(deleted, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
}

TEST(ImageComboPicture, ShowsImagesIndentsAndCaptions) {
  test::ControlWindow window;
  auto images = Images(16);
  auto* combo = new TRzCustomImageComboBox(&window);
  combo->setGeometry(4, 4, 160, 24);
  combo->SetImages(images.get());
  combo->AddItem(QStringLiteral("Desktop"), 0, 0);
  combo->AddItem(QStringLiteral("Documents"), 1, 1);
  combo->SetItemIndex(1);
  window.Show();
  test::SavePicture(*combo, QStringLiteral("imagecombobox.png"));
  const QImage image = test::Render(*combo);
  bool green = false;
  for (int x = 0; x < 40; ++x) green = green || image.pixel(x, 12) == qRgb(0, 160, 0);
  EXPECT_TRUE(green);
}

// The open list of a yellow box: each level indented, round dots whose white corners show the box's
// yellow (not the list's lime background colour), the chosen item highlighted.
TEST(ImageComboPicture, OpenListShowsLevelsOnTheBoxColour) {
  test::ControlWindow window;
  TCustomImageList images(16, 16);
  for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255)}) {
    QImage dot(16, 16, QImage::Format_RGB32);
    dot.fill(Qt::white);
    QPainter painter(&dot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(c));
    painter.drawEllipse(2, 2, 12, 12);
    painter.end();
    images.AddMasked(dot, clWhite);
  }
  images.SetBkColor(clLime);
  auto* combo = new TRzCustomImageComboBox(&window);
  combo->setGeometry(4, 4, 180, 24);
  combo->SetColor(clYellow);
  combo->SetImages(&images);
  combo->AddItem(QStringLiteral("Desktop"), 0, 0);
  combo->AddItem(QStringLiteral("Computer"), 1, 1);
  combo->AddItem(QStringLiteral("Disk"), 2, 2);
  combo->SetItemIndex(2);
  window.Show();
  combo->showPopup();
  ASSERT_TRUE(combo->DroppedDown());
  QWidget* list = combo->view();
  test::SavePicture(*list, QStringLiteral("imagecombobox-open.png"));
  const QImage image = test::Render(*list);
  const int row = combo->ItemHeight();
  // Item 1 (one level in): its dot's corner is yellow, and no lime shows anywhere.
  EXPECT_EQ(image.pixel(2 + 12 + 1, row + row / 2 - 7), ToQRgb(clYellow));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_NE(image.pixel(x, y), ToQRgb(clLime)) << x << "," << y;
  combo->hidePopup();
}

}  // namespace
}  // namespace tavrino::rz
