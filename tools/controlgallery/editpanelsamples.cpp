// Gallery sections of the edits, spin and tool buttons, panels, pop-ups and toolbars.
#include "controls/base/imagelist.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spacer.h"
#include "controls/widgets/spinbuttons.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

// An edit showing the drop button its date and time descendants ask for.
class DropButtonEdit : public TRzCustomEdit {
 public:
  // The flat flag changes only the look of the button; the drop button itself is shown in both
  // cases.
  explicit DropButtonEdit(bool flat) {
    SetDropButtonVisible(true);
    SetFlatButtons(flat);
  }
};

}  // namespace

// The samples differ from one another by one or two settings, so that a fault in drawing can be
// traced to the frame, the colour, the state or the button.
void AddEdits(Gallery& g) {
  g.AddSection(QStringLiteral("Edits and memo: plain, framed, read-only, disabled, drop buttons"));
  // Sizes the edit, uses its name as both text and caption, and returns it so that the call can go
  // on with one more setter. The setter then acts on a control already in the gallery. The result
  // is a TRzCustomEdit, so only that class's members can follow.
  auto add = [&g](const char* name, TRzCustomEdit* edit) {
    edit->setFixedSize(96, 21);
    edit->setText(QString::fromLatin1(name));
    g.AddSample(QString::fromLatin1(name), edit);
    return edit;
  };
  add("plain", new TRzEdit);
  add("framed", new TRzEdit)->SetFrameVisible(true);
  auto* info = add("info colour", new TRzEdit);
  info->SetFrameVisible(true);
  info->SetColor(clInfoBk);
  auto* bottom = add("bottom frame", new TRzEdit);
  bottom->SetFrameVisible(true);
  // SideBit turns one side into a set of sides, which limits the frame to the bottom edge.
  bottom->SetFrameSides(SideBit(sdBottom));
  add("read-only", new TRzEdit)->SetReadOnly(true);
  add("disabled", new TRzEdit)->setEnabled(false);
  add("drop button", new DropButtonEdit(false));
  add("flat button", new DropButtonEdit(true))->SetFrameVisible(true);
  auto* memo = new TRzMemo;
  memo->setFixedSize(120, 48);
  memo->SetFrameVisible(true);
  memo->SetScrollBars(ssVertical);
  memo->setPlainText(QStringLiteral("first line\nsecond line"));
  g.AddSample(QStringLiteral("memo"), memo);
}

void AddSpinEdits(Gallery& g) {
  g.AddSection(QStringLiteral("Spin edits and spin buttons"));
  // Like the helper in AddEdits, returns the control for further settings. Two decimals are used
  // for the value 1.5 and none for the others; 1.5 is exact in binary, so the comparison with ==
  // holds. The decimals are set before the value, so the value meets the final precision.
  auto add = [&g](const char* name, double value) {
    auto* edit = new TRzSpinEdit;
    edit->setFixedSize(64, 21);
    edit->SetIntegersOnly(false);
    edit->SetDecimals(value == 1.5 ? 2 : 0);
    edit->SetValue(value);
    g.AddSample(QString::fromLatin1(name), edit);
    return edit;
  };
  add("plain", 0);
  add("framed", 42)->SetFrameVisible(true);
  auto* flat = add("flat buttons", 7);
  flat->SetFrameVisible(true);
  flat->SetFlatButtons(true);
  add("decimals", 1.5);
  add("read-only", 12)->SetReadOnly(true);
  add("disabled", 3)->setEnabled(false);
  auto* sideways = add("left-right", 5);
  // Direction and orientation are separate settings, and the left-right samples set both.
  sideways->SetDirection(sdLeftRight);
  sideways->SetOrientation(orHorizontal);
  auto* upDown = new TRzSpinButtons;
  upDown->setFixedSize(upDown->size());
  g.AddSample(QStringLiteral("up-down pair"), upDown);
  auto* pair = new TRzSpinButtons;
  pair->SetDirection(sdLeftRight);
  pair->SetOrientation(orHorizontal);
  // Read after the direction and orientation are set, so that the size pinned is that of the
  // finished left-right pair.
  pair->setFixedSize(pair->size());
  g.AddSample(QStringLiteral("left-right pair"), pair);
}

namespace {

// A picture of a disk for the sample buttons, on a see-through background.
TImageList* SampleImages() {
  // One list serves all the buttons. It is static, so the pointer handed out stays valid after the
  // function returns, and callers must not delete it. The picture is added only while the list is
  // empty, so repeated calls leave a single image at index 0.
  static TImageList images(16, 16);
  if (images.Count() == 0) {
    QImage face(16, 16, QImage::Format_RGB32);
    // Fuchsia is the mask colour: pixels left in it become see-through. The loops paint x and y
    // from 2 to 13, which leaves a border of two pixels. The light patch covers x 5 to 10 and y 2
    // to 5, and the rest is blue.
    face.fill(ToQRgb(clFuchsia));
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) face.setPixel(x, y, y < 6 && x > 4 && x < 11 ? qRgb(230, 230, 230) : qRgb(0, 90, 160));
    images.AddMasked(face, clFuchsia);
  }
  return &images;
}

}  // namespace

void AddToolbars(Gallery& g) {
  g.AddSection(QStringLiteral("Tool buttons: classic, XP and gradient looks, latched, drop-down, disabled"));
  // Static, as the buttons keep using the menu after this function has returned. The check keeps a
  // second gallery in the same process from adding the item again.
  static TPopupMenu menu;
  if (menu.actions().isEmpty()) menu.addAction(QStringLiteral("Item"));
  // One row for each sample. The flags are independent settings, applied one by one in the loop
  // below.
  const struct {
    const char* Name;
    TRzVisualStyle Style;
    bool Flat, Down, DropDown, Split, Disabled;
  } buttons[] = {{"classic", vsClassic, false, false, false, false, false},
                 {"classic latched", vsClassic, true, true, false, false, false},
                 {"XP latched", vsWinXP, true, true, false, false, false},
                 {"gradient latched", vsGradient, true, true, false, false, false},
                 {"drop-down", vsClassic, false, false, true, false, false},
                 {"split", vsClassic, false, false, true, true, false},
                 {"disabled", vsClassic, false, false, false, false, true}};
  // Each latched button takes a number of its own, 1 to 3, so the three samples do not share a
  // group and can all be down together.
  int group = 1;
  for (const auto& b : buttons) {
    auto* button = new TRzToolButton;
    button->SetImages(SampleImages());
    button->SetImageIndex(0);
    button->SetCaption(QStringLiteral("Save"));
    button->SetShowCaption(true);
    button->SetVisualStyle(b.Style);
    button->SetFlat(b.Flat);
    button->SetWidth(56);
    button->SetHeight(28);
    if (b.Down) {
      button->SetGroupIndex(group++);
      button->SetDown(true);
    }
    // The menu belongs to no button: each drop-down sample gets the address of the same static
    // one.
    if (b.DropDown) {
      button->SetDropDownMenu(&menu);
      button->SetToolStyle(tsDropDown);
    }
    // An empty click handler is all that sets the "split" sample apart from "drop-down"; the two
    // rows are otherwise equal.
    if (b.Split) button->OnClick = [](QObject*) {};
    button->setEnabled(!b.Disabled);
    button->setFixedSize(button->size());
    g.AddSample(QString::fromLatin1(b.Name), button);
  }
  auto* speed = new TRzToolbarButton;
  speed->SetCaption(QStringLiteral("Speed"));
  speed->SetFlat(false);
  speed->setFixedSize(56, 28);
  g.AddSample(QStringLiteral("speed button"), speed);

  g.AddSection(QStringLiteral("Toolbars: glyph over caption, gradient; chevron when not wrapping"));
  auto* bar = new TRzToolbar;
  // No alignment, so that the gallery's layout and not the toolbar's own docking decides where the
  // bar stands.
  bar->SetAlign(alNone);
  bar->SetImages(SampleImages());
  bar->SetVisualStyle(vsGradient);
  bar->SetTextOptions(ttoShowTextLabels);
  bar->setFixedWidth(300);
  for (const char* c : {"New", "Open", "Save"}) {
    // The bar is the parent and so owns the button. The button sets only an image index, while the
    // image list is set once on the bar.
    auto* b = new TRzToolButton(bar);
    b->SetImageIndex(0);
    b->SetCaption(QString::fromLatin1(c));
  }
  auto* spacer = new TRzSpacer(bar);
  spacer->SetGrooved(true);
  spacer->resize(8, 40);
  auto* send = new TRzToolButton(bar);
  send->SetImageIndex(0);
  send->SetCaption(QStringLiteral("Send"));
  // The width is fixed before the buttons are added and the height after them, which gives a bar
  // of 300 by 44.
  bar->setFixedHeight(44);
  g.AddSample(QStringLiteral("text labels"), bar);
  auto* narrow = new TRzToolbar;
  narrow->SetAlign(alNone);
  narrow->SetImages(SampleImages());
  // Wrapping is off, so buttons that do not fit are not moved to a second line.
  narrow->SetWrapControls(false);
  // The chevron (14 pixels at the right end) covers the fourth button whole: three buttons stay in view.
  narrow->setFixedSize(4 + 3 * 25 + 14, 29);
  // At 25 pixels each, six buttons need 150 pixels, while the bar is 4 + 75 + 14 = 93 wide. The
  // surplus is what brings up the chevron.
  for (int i = 0; i < 6; ++i) (new TRzToolButton(narrow))->SetImageIndex(0);
  g.AddSample(QStringLiteral("chevron"), narrow);
}

// Borders are driven by a table, while the gradient, grid and disabled panels are built one by one
// because each needs setters of its own. The group boxes and spacers follow in a second section.
void AddPanels(Gallery& g) {
  g.AddSection(QStringLiteral("Panels: borders, gradient, grid, caption"));
  // Only two rows have an inner frame, and these are also the ones with a border width other than
  // 0.
  const struct {
    const char* Name;
    TFrameStyleEx Outer, Inner;
    int BorderWidth;
  } panels[] = {{"raised", fsRaised, fsNone, 0},        {"lowered, flat", fsLowered, fsFlat, 2},
                {"status", fsStatus, fsNone, 0},        {"popup", fsPopup, fsNone, 0},
                {"flat rounded", fsFlatRounded, fsNone, 0}, {"groove, bump", fsGroove, fsBump, 1}};
  for (const auto& p : panels) {
    auto* panel = new TRzPanel;
    panel->setFixedSize(72, 40);
    panel->SetBorderOuter(p.Outer);
    panel->SetBorderInner(p.Inner);
    panel->SetBorderWidth(p.BorderWidth);
    panel->SetCaption(QStringLiteral("Panel"));
    g.AddSample(QString::fromLatin1(p.Name), panel);
  }
  auto* gradient = new TRzPanel;
  gradient->setFixedSize(72, 40);
  gradient->SetBorderOuter(fsStatus);
  gradient->SetVisualStyle(vsGradient);
  // The custom colour style goes with the stop colour set on the next line; no start colour is set
  // here.
  gradient->SetGradientColorStyle(gcsCustom);
  gradient->SetGradientColorStop(clGray);
  g.AddSample(QStringLiteral("gradient strip"), gradient);
  auto* grid = new TRzPanel;
  grid->setFixedSize(72, 40);
  grid->SetShowGrid(true);
  grid->SetAlignmentVertical(avBottom);
  grid->SetCaption(QStringLiteral("bottom"));
  g.AddSample(QStringLiteral("grid"), grid);
  auto* disabled = new TRzPanel;
  disabled->setFixedSize(72, 40);
  disabled->SetCaption(QStringLiteral("Disabled"));
  disabled->setEnabled(false);
  g.AddSample(QStringLiteral("disabled"), disabled);

  g.AddSection(QStringLiteral("Group boxes and spacers"));
  // The index is cast to TRzGroupBoxStyle, so the names must stand in the order of that
  // enumeration, and the loop bound must match their number.
  const char* const styleNames[] = {"standard", "custom", "top line", "flat", "banner", "underline"};
  for (int s = 0; s < 6; ++s) {
    auto* box = new TRzGroupBox;
    box->setFixedSize(96, 56);
    box->SetGroupStyle(TRzGroupBoxStyle(s));
    box->SetCaption(QStringLiteral("&Group"));
    g.AddSample(QString::fromLatin1(styleNames[s]), box);
  }
  // One plain widget holds both spacers, so they count as a single sample. It has no layout, so
  // they are placed by hand: the first stays at the origin, the second is moved to 16, 8. The
  // holder owns them.
  auto* spacers = new QWidget;
  spacers->setFixedSize(48, 25);
  auto* vertical = new TRzSpacer(spacers);
  vertical->SetGrooved(true);
  auto* horizontal = new TRzSpacer(spacers);
  horizontal->SetGrooved(true);
  horizontal->SetOrientation(orVertical);
  horizontal->move(16, 8);
  g.AddSample(QStringLiteral("grooved spacers"), spacers);
}

}  // namespace tavrino::gallery
