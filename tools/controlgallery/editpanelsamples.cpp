// Gallery sections of the edits, spin and tool buttons, panels, pop-ups and toolbars.
#include "controls/edit.h"
#include "controls/groupbox.h"
#include "controls/memo.h"
#include "controls/spinbuttons.h"
#include "controls/spinedit.h"
#include "controls/panel.h"
#include "controls/spacer.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

// An edit showing the drop button its date and time descendants ask for.
class DropButtonEdit : public TRzCustomEdit {
 public:
  explicit DropButtonEdit(bool flat) {
    SetDropButtonVisible(true);
    SetFlatButtons(flat);
  }
};

}  // namespace

void AddEdits(Gallery& g) {
  g.AddSection(QStringLiteral("Edits and memo: plain, framed, read-only, disabled, drop buttons"));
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
  sideways->SetDirection(sdLeftRight);
  sideways->SetOrientation(orHorizontal);
  auto* upDown = new TRzSpinButtons;
  upDown->setFixedSize(upDown->size());
  g.AddSample(QStringLiteral("up-down pair"), upDown);
  auto* pair = new TRzSpinButtons;
  pair->SetDirection(sdLeftRight);
  pair->SetOrientation(orHorizontal);
  pair->setFixedSize(pair->size());
  g.AddSample(QStringLiteral("left-right pair"), pair);
}

void AddPanels(Gallery& g) {
  g.AddSection(QStringLiteral("Panels: borders, gradient, grid, caption"));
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
  const char* const styleNames[] = {"standard", "custom", "top line", "flat", "banner", "underline"};
  for (int s = 0; s < 6; ++s) {
    auto* box = new TRzGroupBox;
    box->setFixedSize(96, 56);
    box->SetGroupStyle(TRzGroupBoxStyle(s));
    box->SetCaption(QStringLiteral("&Group"));
    g.AddSample(QString::fromLatin1(styleNames[s]), box);
  }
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
