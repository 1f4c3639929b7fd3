// Gallery sections of the list boxes, check lists, radio groups and image combo boxes.
#include <QPainter>

#include "controls/widgets/checklist.h"
#include "controls/widgets/imagecombobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/radiogroup.h"
#include "controls/widgets/tabbedlistbox.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

// Works for every control class here because T is deduced: the caller gets back the same pointer
// with its concrete type, so the control can be created and sized in one expression. The fixed
// size keeps the gallery's layout from stretching it.
template <class T>
T* Sized(T* control, int width, int height) {
  control->setFixedSize(width, height);
  return control;
}

// Folder-like 16 x 16 images: 0 yellow, 1 blue, 2 green, each with a dark rim.
TCustomImageList* FolderImages(QObject* owner) {
  // Each call makes a new list for the owner passed in; the callers pass the very control that
  // will show the images.
  auto* list = new TCustomImageList(16, 16, owner);
  // The order of the colours sets the image indexes the samples use, so a new colour belongs at
  // the end.
  for (QColor c : {QColor(240, 200, 60), QColor(80, 120, 220), QColor(60, 170, 80)}) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(c.darker(180));
    p.setBrush(c);
    // An outline drawn with a one-pixel pen reaches one pixel past the given size: the body covers
    // rows 4 to 14 and the tab rows 2 to 4, so they share row 4 and join without a gap.
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 6, 2);
    p.end();
    list->Add(image);
  }
  return list;
}

// A strip of six 13 x 13 check glyphs drawn for the gallery: unchecked, checked and grayed, then the same
// three disabled; olive pixels take the control colour, lime ones the window colour.
QImage RoundGlyphStrip() {
  QImage strip(6 * 13, 13, QImage::Format_RGB32);
  strip.fill(QColor(128, 128, 0));
  QPainter p(&strip);
  // Smoothed edges would mix olive, lime and the rim colour into pixels that match neither of the
  // two colours meant for replacement.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int cell = 0; cell < 6; ++cell) {
    const bool disabled = cell >= 3;
    // Cell 4, for example, starts at x = 52 and is the checked glyph of the disabled half.
    const int x = cell * 13;
    p.setPen(disabled ? QColor(160, 160, 160) : QColor(0, 70, 140));
    p.setBrush(QColor(0, 255, 0));
    p.drawEllipse(x + 1, 1, 10, 10);
    p.setBrush(disabled ? QColor(160, 160, 160) : QColor(0, 70, 140));
    // The remainder picks the mark for both halves at once: cells 1 and 4 get the dot, 2 and 5 the
    // bar, while 0 and 3 stay empty circles.
    if (cell % 3 == 1) p.drawEllipse(x + 4, 4, 4, 4);
    if (cell % 3 == 2) p.drawRect(x + 4, 5, 4, 2);
  }
  return strip;
}

}  // namespace

void AddLists(Gallery& g) {
  g.AddSection(QStringLiteral("List boxes: plain, framed with groups, tabbed, disabled"));
  auto* plain = Sized(new TRzListBox, 110, 80);
  for (const char* s : {"08:00 - 12:00", "12:00 - 18:00", "18:00 - 23:59"}) plain->Add(QString::fromLatin1(s));
  // Indexes count from 0, so this selects "12:00 - 18:00".
  plain->SetItemIndex(1);
  g.AddSample(QStringLiteral("plain"), plain);

  auto* groups = Sized(new TRzListBox, 120, 96);
  groups->SetFrameVisible(true);
  groups->SetShowGroups(true);
  groups->SetOwnerDrawIndent(8);
  // The strings starting with // are the group headings and those after them their entries: Lobby
  // and Hall stand under Screens.
  for (const char* s : {"//Screens", "Lobby", "Hall", "//Programs", "Morning", "Evening"})
    groups->Add(QString::fromLatin1(s));
  g.AddSample(QStringLiteral("groups, indent 8"), groups);

  auto* tabbed = Sized(new TRzTabbedListBox, 150, 80);
  // Tab characters separate the columns. No stop positions are given, as the automatic mode set
  // below is there to find them from the text.
  for (const char* s : {"Name\tSize\tKind", "Logo.png\t12 KB\tpicture", "Notice\t2 KB\ttext"})
    tabbed->Add(QString::fromLatin1(s));
  tabbed->SetTabStopsMode(tsmAutomatic);
  g.AddSample(QStringLiteral("automatic tab stops"), tabbed);

  auto* off = Sized(new TRzListBox, 90, 60);
  off->Add(QStringLiteral("Disabled"));
  off->setEnabled(false);
  g.AddSample(QStringLiteral("disabled"), off);

  g.AddSection(QStringLiteral("Check lists: states, groups, images, disabled items"));
  auto* checks = Sized(new TRzCheckList, 150, 110);
  checks->AddGroup(QStringLiteral("Areas"));
  checks->AddEx(QStringLiteral("Subtitle"), true);
  checks->AddEx(QStringLiteral("Clock"), false);
  checks->AddEx(QStringLiteral("Disabled"), true, false);
  // AddEx takes the check state as a bool, which has no third value, so the item is added
  // unchecked and grayed afterwards.
  checks->AddEx(QStringLiteral("Grayed"), false);
  // The group heading takes an index too: Areas is 0, Subtitle 1, Clock 2, Disabled 3 and Grayed
  // 4.
  checks->SetItemState(4, cbGrayed);
  g.AddSample(QStringLiteral("classic glyphs"), checks);

  auto* imaged = Sized(new TRzCheckList, 150, 80);
  imaged->SetImages(FolderImages(imaged));
  imaged->SetFrameVisible(true);
  imaged->AddEx(QStringLiteral("Devices"), true, true, 0);
  imaged->AddEx(QStringLiteral("DevSet"), false, true, 1);
  imaged->AddEx(QStringLiteral("Language"), true, false, 2, 0);
  imaged->SetItemIndex(0);
  g.AddSample(QStringLiteral("with images"), imaged);

  // Fills both custom glyph samples with the same four rows, so that they can be compared. The
  // list must be empty on entry, since the grayed item is addressed by its fixed index 2; no
  // heading comes before it here.
  const auto customised = [](TRzCheckList* list) {
    list->AddEx(QStringLiteral("Unchecked"), false);
    list->AddEx(QStringLiteral("Checked"), true);
    list->AddEx(QStringLiteral("Grayed"), false);
    list->SetItemState(2, cbGrayed);
    list->AddEx(QStringLiteral("Disabled"), true, false);
    return list;
  };
  auto* strip = customised(Sized(new TRzCheckList, 150, 80));
  strip->SetCustomGlyphs(RoundGlyphStrip());
  g.AddSample(QStringLiteral("custom glyph strip"), strip);
  auto* glyphList = customised(Sized(new TRzCheckList, 150, 80));
  auto* glyphs = new TCustomImageList(13, 13, glyphList);
  // The strip is 78 pixels wide, six cells of the list's 13 x 13 size, and goes in with one call.
  glyphs->Add(RoundGlyphStrip());
  glyphList->SetCustomGlyphImages(glyphs);
  glyphList->SetColor(0x00E0F0F0);
  g.AddSample(QStringLiteral("glyphs from an image list"), glyphList);

  g.AddSection(QStringLiteral("Radio groups and the image combo box"));
  auto* radios = Sized(new TRzRadioGroup, 200, 80);
  radios->SetCaption(QStringLiteral("Connection"));
  radios->SetItems({QStringLiteral("Serial"), QStringLiteral("TCP"), QStringLiteral("WiFi"), QStringLiteral("UDP")});
  // Four items in two columns make two rows.
  radios->SetColumns(2);
  radios->SetItemIndex(2);
  g.AddSample(QStringLiteral("two columns"), radios);

  auto* even = Sized(new TRzRadioGroup, 270, 60);
  even->SetCaption(QStringLiteral("Brightness"));
  even->SetItems({QStringLiteral("Fixed"), QStringLiteral("By time"), QStringLiteral("Automatic")});
  even->SetColumns(3);
  even->SetSpaceEvenly(true);
  even->SetItemIndex(0);
  even->setEnabled(false);
  g.AddSample(QStringLiteral("space evenly, disabled"), even);

  auto* combo = Sized(new TRzCustomImageComboBox, 150, 22);
  combo->SetImages(FolderImages(combo));
  combo->AddItem(QStringLiteral("Desktop"), 0, 0);
  combo->AddItem(QStringLiteral("Devices"), 1, 1);
  combo->AddItem(QStringLiteral("DevSet"), 2, 2);
  combo->SetItemIndex(1);
  g.AddSample(QStringLiteral("image combo box"), combo);
}

}  // namespace tavrino::gallery
