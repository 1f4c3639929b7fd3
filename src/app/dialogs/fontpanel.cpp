/*
 * Edits one font through name, size and colour boxes and optional style toggles, keeping FFont and
 * the controls equal. A font set by the program passes through SetFont, FontChanged and ShowFont
 * to the controls, while a user's change passes through ControlsChanged into FFont, and both
 * routes end in OnFontChange. FIsLoading is shared by the two routes and stops one from starting
 * the other. CreateWnd fills the lists and connects the controls at the first show, so the list
 * handlers must be assigned before that.
 */
#include "app/dialogs/fontpanel.h"

#include <algorithm>

#include "controls/base/controlfont.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/fontsubst.h"

namespace tavrino {
namespace {

constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 25;

// Each button gets a group of its own and may be up, so the styles toggle independently. It stays
// hidden until SetButtons shows it, and its caption is drawn in the style it stands for.
rz::TRzToolButton* MakeStyleButton(QWidget* Parent, const QString& Caption, int GroupIndex, void (QFont::*Style)(bool)) {
  auto* b = new rz::TRzToolButton(Parent);
  b->SetCaption(Caption);
  b->SetShowCaption(true);
  b->SetUseToolbarShowCaption(false);
  b->SetGroupIndex(GroupIndex);
  b->SetAllowAllUp(true);
  QFont f = b->font();
  (f.*Style)(true);
  b->setFont(f);
  b->setGeometry(4, kButtonTop, kButtonWidth, kButtonHeight);
  b->hide();
  return b;
}

// Set while the boxes follow the font or the font the boxes; cleared however that ends.
struct LoadingGuard {
  // The end writes false, not the earlier value, so guards must not nest; the users below return
  // first when the flag is already set.
  explicit LoadingGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~LoadingGuard() { FFlag = false; }
  bool& FFlag;
};

}  // namespace

TFontPanel::TFontPanel(QWidget* parent) : rz::TRzPanel(parent) {
  SetCaption(QString());
  cbFontNames = new rz::TRzComboBox(this);
  cbFontNames->setGeometry(4, 2, 100, 22);
  cbFontSizes = new rz::TRzComboBox(this);
  // In Qt right() is left + width - 1, so + 1 + 2 leaves a gap of two pixels: the name box covers
  // 4 to 103 and this one starts at 106.
  cbFontSizes->setGeometry(cbFontNames->geometry().right() + 1 + 2, 2, 50, 22);
  cbFontColors = new rz::TColorBox(this);
  cbFontColors->setGeometry(cbFontSizes->geometry().right() + 1 + 2, 2, 80, 22);
  btnBold = MakeStyleButton(this, QStringLiteral("粗体"), 1, &QFont::setBold);
  btnItalic = MakeStyleButton(this, QStringLiteral("斜体"), 2, &QFont::setItalic);
  btnUnderline = MakeStyleButton(this, QStringLiteral("下画线"), 3, &QFont::setUnderline);
  btnStricline = MakeStyleButton(this, QStringLiteral("删除线"), 4, &QFont::setStrikeOut);
  SetName(QStringLiteral("FontPanel"));
  Resize();
}

TFontPanel::~TFontPanel() = default;

void TFontPanel::SetName(const QString& Value) {
  setObjectName(Value);
  btnBold->setObjectName(Value + QStringLiteral("Bold"));
  btnItalic->setObjectName(Value + QStringLiteral("Italic"));
  btnUnderline->setObjectName(Value + QStringLiteral("Underline"));
  btnStricline->setObjectName(Value + QStringLiteral("Stricline"));
}

// The strike-out caption comes before the underline one here, unlike the order of the buttons.
void TFontPanel::LoadLanguage(const QString& ABold, const QString& AItalic, const QString& AStricline,
                              const QString& AUnderline) {
  btnBold->SetCaption(ABold);
  btnItalic->SetCaption(AItalic);
  btnUnderline->SetCaption(AUnderline);
  btnStricline->SetCaption(AStricline);
  // Each button as wide as its caption beside the glyph room, as a toolbar sizes it; SetButtons places them again.
  auto canvas = TCanvas::CreateMeasuringCanvas();
  for (rz::TRzToolButton* b : {btnBold, btnItalic, btnUnderline, btnStricline}) {
    canvas->Font = rz::ControlCanvasFont(b);
    b->resize(std::max(kButtonWidth, canvas->TextWidth(b->Caption()) + 12), b->height());
  }
  SetButtons(FButtons);
}

// Bit k of Value belongs to the k-th button, so the array must keep the order of TFontButtonKind.
// Bold and underline together are 1 + 4 = 5: at the default width bold sits at 4 and underline at
// 4 + 56 + 2 = 62.
void TFontPanel::SetButtons(TFontButton Value) {
  FButtons = Value;
  int left = 4;
  rz::TRzToolButton* buttons[] = {btnBold, btnItalic, btnUnderline, btnStricline};
  for (int k = bkBold; k <= bkStrickLine; ++k) {
    rz::TRzToolButton* b = buttons[k];
    const bool shown = Value & (1u << k);
    b->setVisible(shown);
    if (!shown) continue;
    b->move(left, kButtonTop);
    left += b->width() + 2;
  }
  Resize();
}

void TFontPanel::Resize() {
  int right = 240;
  // isHidden() is asked rather than isVisible(), which is false for every child while the panel
  // itself is not yet shown.
  for (rz::TRzToolButton* b : {btnBold, btnItalic, btnUnderline, btnStricline})
    if (!b->isHidden()) right = std::max(right, b->geometry().right() + 3);
  // The buttons end at 25 + 22 = 47, hence 50 with the second row and 25 without it.
  setFixedSize(right, FButtons ? 50 : 25);
}

void TFontPanel::showEvent(QShowEvent* event) {
  CreateWnd();
  rz::TRzPanel::showEvent(event);
}

void TFontPanel::CreateWnd() {
  if (FListsFilled) return;
  // Set before the handlers run, so that a show caused by one of them does not fill the lists
  // again.
  FListsFilled = true;
  QStringList names = ScreenFonts();
  if (OnListFontName) OnListFontName(this, names);
  cbFontNames->SetStyle(rz::csOwnerDrawVariable);
  cbFontNames->Clear();
  for (const QString& n : names) cbFontNames->Add(n);

  QStringList sizes{QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                    QStringLiteral("12")};
  // The even sizes go on after 12, which the first row already lists.
  for (int s = 14; s <= 100; s += 2) sizes << QString::number(s);
  if (OnListFontSize) OnListFontSize(this, sizes);
  cbFontSizes->SetStyle(rz::csOwnerDrawVariable);
  cbFontSizes->Clear();
  for (const QString& s : sizes) cbFontSizes->Add(s);

  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  if (OnListFontColor) OnListFontColor(this, *cbFontColors);

  // Connected after the filling, so that building the lists does not count as a choice by the
  // user.
  cbFontNames->OnChange = [this](QObject*) { ControlsChanged(); };
  cbFontSizes->OnChange = [this](QObject*) { ControlsChanged(); };
  cbFontColors->OnChange = [this](QObject*) { ControlsChanged(); };
  for (rz::TRzToolButton* b : {btnBold, btnItalic, btnUnderline, btnStricline})
    b->OnClick = [this](QObject*) { ControlsChanged(); };
  // A font written before the lists existed shows now.
  ShowFont();
}

void TFontPanel::SetFont(const TFont& Value) {
  FFont = Value;
  FontChanged();
}

// A value without a row leaves its box unselected: size 13, for one, is not in the standard list.
void TFontPanel::ShowFont() {
  cbFontNames->SetItemIndex(cbFontNames->IndexOf(FFont.Name));
  cbFontSizes->SetItemIndex(cbFontSizes->IndexOf(QString::number(FFont.Size)));
  cbFontColors->SetSelected(FFont.Color);
  btnBold->SetDown(FFont.Style & fsBold);
  btnItalic->SetDown(FFont.Style & fsItalic);
  btnUnderline->SetDown(FFont.Style & fsUnderline);
  btnStricline->SetDown(FFont.Style & fsStrikeOut);
}

void TFontPanel::FontChanged() {
  // A SetFont made from inside OnFontChange has stored its font by now, but neither refreshes the
  // boxes nor raises the event again.
  if (FIsLoading) return;
  const LoadingGuard guard(FIsLoading);
  ShowFont();
  if (OnFontChange) OnFontChange(this);
}

void TFontPanel::ControlsChanged() {
  if (FIsLoading) return;
  const LoadingGuard guard(FIsLoading);
  // A box showing nothing (a value the list lacks) keeps that part of the font rather than blanking it.
  if (cbFontNames->ItemIndex() >= 0) FFont.Name = cbFontNames->Text();
  FFont.Charset = DEFAULT_CHARSET;
  if (cbFontSizes->ItemIndex() >= 0) {
    bool ok = false;
    const int size = cbFontSizes->Text().toInt(&ok);
    // A row that is not a number, which OnListFontSize may add, counts as size 9.
    FFont.Size = ok ? size : 9;
  }
  if (cbFontColors->ItemIndex() >= 0) FFont.Color = cbFontColors->Selected();
  const struct {
    rz::TRzToolButton* Button;
    TFontStyle Style;
  } styles[] = {{btnBold, fsBold}, {btnItalic, fsItalic}, {btnUnderline, fsUnderline}, {btnStricline, fsStrikeOut}};
  // Only these four flags are written; other bits of the style stay as they were.
  for (const auto& s : styles) {
    if (s.Button->Down())
      FFont.Style |= s.Style;
    else
      FFont.Style &= ~s.Style;
  }
  if (OnFontChange) OnFontChange(this);
}

}  // namespace tavrino
