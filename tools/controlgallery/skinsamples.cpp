// Skinned controls in their skinless look: panel modes and the screen view's zoom and page bar.
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "controls/base/imagelist.h"
#include "gallery.h"
#include "skin/controls/skinhint.h"
#include "skin/controls/skinimagesmenu.h"
#include "skin/controls/skinpanel.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"

namespace tavrino::gallery {

using namespace tavrino::skin;

// The images have no owner yet: the caller holds them through the returned pointer. The samples
// below release that pointer and give the list a widget as parent, so that it goes when the widget
// goes.
std::unique_ptr<rz::TCustomImageList> CreateZoomImages() {
  auto list = std::make_unique<rz::TCustomImageList>(24, 24);
  // All seven positions are filled because the buttons refer to images by index; dropping the
  // unused 3 and 4 would shift the page arrows away from 5 and 6.
  for (int i = 0; i < 7; ++i) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 70, 140), 2));
    switch (i) {
      case 0:  // zoom in
      case 1:  // zoom out
        p.drawEllipse(4, 4, 12, 12);
        p.drawLine(15, 15, 20, 20);
        p.drawLine(7, 10, 13, 10);
        // Both zoom images share the lens, its handle and the horizontal stroke; the vertical
        // stroke turns the minus into a plus.
        if (i == 0) p.drawLine(10, 7, 10, 13);
        break;
      case 2:  // original size
        p.drawRect(5, 5, 14, 14);
        p.drawText(QRect(5, 5, 14, 14), Qt::AlignCenter, QStringLiteral("1"));
        break;
      case 5:  // previous page
        p.drawPolyline(QPolygon({QPoint(15, 5), QPoint(8, 12), QPoint(15, 19)}));
        break;
      case 6:  // next page
        p.drawPolyline(QPolygon({QPoint(9, 5), QPoint(16, 12), QPoint(9, 19)}));
        break;
      default: p.drawEllipse(6, 6, 12, 12); break;
    }
    p.end();
    // White is named as the mask colour, which is why each image starts out filled with white and
    // is drawn in blue: the background drops out and the strokes stay.
    list->AddMasked(image, clWhite);
  }
  return list;
}

// Images is only passed on to the bar and not given a parent here, so the caller has to keep it
// alive while the bar uses it.
TbsSkinToolBar* CreateScreenControlBar(QWidget* Parent, rz::TCustomImageList* Images) {
  auto* bar = new TbsSkinToolBar(Parent);
  bar->setObjectName(QStringLiteral("rzplScreenControl"));
  bar->SetAlign(rz::alBottom);
  // Without a parent there is no width to take over, so 400 serves as the starting width.
  bar->SetBounds(0, 0, Parent ? Parent->width() : 400, 24);
  bar->SetSkinDataName(QStringLiteral("toolpanel"));
  bar->SetBorderStyle(bvNone);
  bar->SetCaptionMode(false);
  bar->SetImages(Images);
  bar->SetAdjustControls(true);
  bar->SetCanScroll(false);
  bar->SetScrollTimerInterval(50);
  TCanvasFont font = bar->DefaultFont();
  font.Name = QStringLiteral("Tahoma");
  font.Height = 14;
  bar->SetDefaultFont(font);
  // Set after the bar has been given its font, for the buttons: the button lambda captures font by
  // reference and reads it when it is called.
  font.Color = clWindowText;
  int x = 0;
  // Places a child at the running x and moves x on by its width. The seven calls below put their
  // left edges at 0, 32, 72, 104, 136, 168 and 200, so the row ends at 248.
  auto add = [&](QWidget* w, int width) {
    w->setGeometry(x, 0, width, 24);
    // Controls aligned left line up by their places, so the calls that add them must stay in
    // reading order.
    rz::SetChildAlign(w, rz::alLeft);
    x += width;
  };
  auto button = [&](const char* name, int image, const char* hint) {
    auto* b = new TbsSkinSpeedButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->SetSkinDataName(QStringLiteral("toolbutton"));
    b->SetImageIndex(image);
    // The hints hold Chinese text and have to be read as UTF-8; the object names are plain ASCII,
    // for which Latin-1 is enough.
    b->SetHint(QString::fromUtf8(hint));
    b->SetShowHint(true);
    b->SetTransparent(true);
    b->SetSpacing(1);
    b->RepeatInterval = 100;
    b->SetDefaultFont(font);
    add(b, 32);
    return b;
  };
  auto text = [&](const QString& caption, int width) {
    auto* label = new QLabel(caption, bar);
    label->setAlignment(Qt::AlignCenter);
    add(label, width);
  };
  button("btnPrevPage", 5, "前一页");
  text(QStringLiteral("1/1"), 40);
  button("btnNextPage", 6, "后一页");
  button("btnZoom", 2, "原始大小");
  button("btnZoomIn", 0, "放大");
  button("btnZoomOut", 1, "缩小");
  text(QStringLiteral("100%"), 48);
  bar->SetFlat(true);
  // Comes last, when every button and label is in the bar with its width and alignment set.
  bar->Realign();
  return bar;
}

void AddSkinnedControls(Gallery& g) {
  g.AddSection(QStringLiteral("Skinned panels without a skin"));
  struct Mode {
    const char* caption;
    // A plain function pointer is enough because none of the lambdas below captures anything. The
    // bvFrame entry does nothing, so that sample shows the panel as it is constructed.
    void (*set)(TbsSkinPanel&);
  } modes[] = {
      {"bvFrame", [](TbsSkinPanel&) {}},
      {"bvRaised", [](TbsSkinPanel& p) { p.SetBorderStyle(bvRaised); }},
      {"caption", [](TbsSkinPanel& p) { p.SetCaptionMode(true); }},
      {"checked, roll-up",
       [](TbsSkinPanel& p) {
         p.SetBorderStyle(bvLowered);
         p.SetCaptionMode(true);
         p.SetCheckedMode(true);
         p.SetChecked(true);
         p.SetRollUpMode(true);
       }},
      {"ribbon, centred",
       [](TbsSkinPanel& p) {
         p.SetCaptionMode(true);
         p.SetRibbonStyle(true);
         p.SetDefaultAlignment(taCenter);
       }},
  };
  for (const Mode& m : modes) {
    auto* panel = new TbsSkinPanel;
    panel->setFixedSize(110, 70);
    panel->SetBounds(0, 0, 110, 70);
    panel->SetCaption(QStringLiteral("Panel"));
    // Applied after the size and caption are set, so each mode works on a panel that is otherwise
    // the same.
    m.set(*panel);
    g.AddSample(QString::fromLatin1(m.caption), panel);
  }

  g.AddSection(QStringLiteral("Skinned tool bar: the screen view's zoom and page bar"));
  auto* holder = new QWidget;
  holder->setFixedSize(260, 24);
  // The images live as long as the bar.
  auto* images = CreateZoomImages().release();
  // The bar first takes its width from the holder, which therefore gets its size before this call.
  CreateScreenControlBar(holder, images)->SetBounds(0, 0, 260, 24);
  // The unique_ptr gave up the list above, so from here the holder deletes it.
  images->setParent(holder);
  g.AddSample(QStringLiteral("flat, see-through buttons on a button-face bar"), holder);

  // A row wider than its bar: arrows at both ends scroll it while the mouse rests on them.
  auto* scrolling = new QWidget;
  scrolling->setFixedSize(200, 24);
  auto* zoom = CreateZoomImages().release();
  zoom->setParent(scrolling);
  auto* hot = new TbsSkinToolBar(scrolling);
  hot->SetCanScroll(true);
  hot->HotScroll = true;
  hot->SetAlign(rz::alTop);
  hot->SetImages(zoom);
  hot->SetFlat(true);
  // Ten buttons of 32 pixels make a row of 320, while the bar is 200 wide: 120 pixels are out of
  // view, which gives the arrows something to scroll.
  for (int i = 0; i < 10; ++i) {
    auto* b = new TbsSkinSpeedButton(hot);
    b->SetImageIndex(i % 3);
    b->setGeometry(i * 32, 0, 32, 24);
  }
  hot->SetBounds(0, 0, 200, 24);
  g.AddSample(QStringLiteral("hot scrolling arrows"), scrolling);

  // Captions switched on for the bar and its buttons, the bar taking its wider width.
  auto* captioned = new QWidget;
  captioned->setFixedSize(260, 24);
  auto* icons = CreateZoomImages().release();
  icons->setParent(captioned);
  auto* withCaptions = new TbsSkinToolBar(captioned);
  withCaptions->SetImages(icons);
  withCaptions->SetFlat(true);
  withCaptions->AutoShowHideCaptions = true;
  withCaptions->WidthWithCaptions = 260;
  withCaptions->WidthWithoutCaptions = 100;
  const char* const captions[] = {"In", "Out", "1:1"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TbsSkinSpeedButton(withCaptions);
    b->SetImageIndex(i);
    b->SetCaption(QString::fromLatin1(captions[i]));
    // The buttons start without captions, so the switch on the bar is what brings them out.
    b->SetShowCaption(false);
    b->setGeometry(i * 80, 0, 80, 24);
  }
  // Starts at the narrow width of 100. The three buttons of 80 pixels need 240, which fits only
  // the 260 the bar takes with captions.
  withCaptions->SetBounds(0, 0, 100, 24);
  withCaptions->SetShowCaptions(true);
  g.AddSample(QStringLiteral("captions shown"), captioned);

  // The images menu opens on a click; resting on a picture shows its hint.
  auto* opener = new QPushButton(QStringLiteral("Images menu..."));
  auto* menu = new TbsSkinImagesMenu(opener);
  auto* pictures = CreateZoomImages().release();
  pictures->setParent(opener);
  menu->SetImages(pictures);
  // Seven pictures in four columns give a row of four and a row of three.
  menu->SetColumnsCount(4);
  menu->SetSkinHint(new TbsSkinHint(opener));
  // Indexed like the images: the two empty strings keep "Previous page" at 5 and "Next page" at 6.
  const char* const hints[] = {"Zoom in", "Zoom out", "Original size", "", "", "Previous page", "Next page"};
  for (int i = 0; i < 7; ++i) {
    TbsImagesMenuItem& item = menu->ImagesItems().Add();
    item.SetImageIndex(i);
    item.Hint = QString::fromLatin1(hints[i]);
  }
  // The opener is also the context object, so the connection ends with it and the captured
  // pointers are not used after it is gone.
  QObject::connect(opener, &QPushButton::clicked, opener, [opener, menu] {
    // Popup is given screen coordinates, here the lower left corner of the button, so the menu
    // drops down from it.
    const QPoint p = opener->mapToGlobal(QPoint(0, opener->height()));
    menu->Popup(p.x(), p.y());
  });
  g.AddSample(QStringLiteral("images menu with item hints"), opener);
}

}  // namespace tavrino::gallery
