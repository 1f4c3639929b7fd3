/*
 * Builds a dialog for choosing a folder: a shell tree with create and delete buttons above it, and
 * OK, Cancel and a status line below. Selecting a node drives the rest: the change handler shows
 * the shortened path, enables or disables the tool buttons and then tells OnSelChange. The tree is
 * asked to fill when the form is shown, not in the constructor, so options and framing have to be
 * set before that. Layout is done by hand in FormResize, which uses the child widgets and so can
 * run only once they exist.
 */
#include "controls/shell/selectfolderform.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

#include "controls/base/imagelist.h"
#include "controls/composite/statusbar.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shellstrings.h"
#include "controls/shell/shellutils.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/toolbutton.h"

namespace tavrino::rz {
namespace {

constexpr int kMinWidth = 366, kMinHeight = 340;

// The coordinates end in .5 so that the one-pixel outline is centred on whole pixels of the 16 by
// 16 picture.
void DrawFolder(QPainter& p, QColor body, QColor edge) {
  QPainterPath path;
  path.moveTo(1.5, 4.5);
  path.lineTo(6.5, 4.5);
  path.lineTo(7.5, 5.5);
  path.lineTo(13.5, 5.5);
  path.lineTo(13.5, 13.5);
  path.lineTo(1.5, 13.5);
  path.closeSubpath();
  p.setPen(edge);
  p.setBrush(body);
  p.drawPath(path);
}

}  // namespace

// The form's string resources speak the language of Qt's own dialogs.
QString BrowseForFolderText() { return QtWords("QFileDialog", "Find Directory", "Browse for Folder"); }

// Indexes 0 and 1 are the create picture, 2 and 3 the delete picture, the odd one of each pair
// greyed. The tool buttons depend on this order: their disabled index is the normal one plus 1.
QImage TRzSelectFolderForm::ToolImage(int index) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const bool disabled = index == 1 || index == 3;
  if (index < 2) {
    // A folder with a spark: create folder.
    DrawFolder(p, disabled ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xF4, 0xC4, 0x4E),
               disabled ? QColor(0x80, 0x80, 0x80) : QColor(0x9A, 0x6A, 0x10));
    p.setPen(QPen(disabled ? QColor(0x80, 0x80, 0x80) : QColor(0x20, 0x80, 0x20), 1.6));
    p.drawLine(QPointF(12, 0.5), QPointF(12, 6.5));
    p.drawLine(QPointF(9, 3.5), QPointF(15, 3.5));
  } else {
    // A red cross: delete.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(disabled ? QColor(0x80, 0x80, 0x80) : QColor(0xD0, 0x20, 0x20), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  }
  return image;
}

TRzSelectFolderForm::TRzSelectFolderForm(QWidget* parent)
    : QDialog(parent), ImageList1(std::make_unique<TCustomImageList>(16, 16)) {
  for (int i = 0; i < 4; ++i) ImageList1->Add(ToolImage(i));
  setSizeGripEnabled(false);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // On a widget not yet shown, Qt holds the resize event back until the show, so FormResize does
  // not run here, before the children exist.
  resize(383, 359);
  setMinimumSize(kMinWidth, kMinHeight);

  auto makeToolButton = [this](int left, int width, int image, const QString& caption) {
    auto* button = new TRzToolButton(this);
    button->setGeometry(left, 4, width, 25);
    button->SetImages(ImageList1.get());
    button->SetImageIndex(image);
    button->SetDisabledIndex(image + 1);
    button->SetGradientColorStyle(gcsSystem);
    button->SetVisualStyle(vsWinXP);
    button->SetUseToolbarButtonSize(false);
    button->SetUseToolbarShowCaption(false);
    button->SetUseToolbarVisualStyle(false);
    button->SetShowCaption(true);
    button->SetCaption(caption);
    return button;
  };
  btnNewFolder = makeToolButton(8, 121, 0, QStringLiteral("Create Folder"));
  btnNewFolder->OnClick = [this](QObject*) { CreateBtnClick(); };
  btnDeleteFolder = makeToolButton(137, 92, 2, QStringLiteral("&Delete"));
  btnDeleteFolder->OnClick = [this](QObject*) { DeleteBtnClick(); };

  ShellTree = new TRzShellTree(this);
  ShellTree->setGeometry(8, 32, 341, 241);
  ShellTree->SetHideSelection(false);
  ShellTree->SetIndent(19);
  // This leaves stoAutoFill off until showEvent adds it.
  ShellTree->SetOptions(0);
  ShellTree->OnChange = [this](QObject*, TTreeNode* node) { ShellTreeChange(node); };

  ButtonPanel = new QWidget(this);
  btnOk = new TRzBitBtn(ButtonPanel);
  btnOk->setGeometry(12, 2, 75, 23);
  btnOk->SetDefault(true);
  btnOk->SetModalResult(QDialog::Accepted);
  btnOk->SetCaption(QStringLiteral("OK"));
  btnOk->SetHotTrack(true);
  btnCancel = new TRzBitBtn(ButtonPanel);
  btnCancel->setGeometry(92, 2, 75, 23);
  btnCancel->SetCancel(true);
  // This is not QDialog::Rejected, which is 0, so code reading the button's modal result has to
  // compare it with Accepted (1) and not test for non-zero.
  btnCancel->SetModalResult(2);
  btnCancel->SetCaption(QStringLiteral("Cancel"));
  btnCancel->SetHotTrack(true);
  setTabOrder(ShellTree, btnOk);
  setTabOrder(btnOk, btnCancel);

  RzStatusBar1 = new TRzStatusBar(this);
  RzStatusBar1->SetSimpleStatus(true);
  RzStatusBar1->SetSimpleFrameStyle(fsNone);
  RzStatusBar1->SetBorderInner(fsNone);
  RzStatusBar1->SetBorderOuter(fsNone);
  FormCreate();
  FormResize();
}

// An edit still open commits as the form's children go (its focus leaves): the form's handler must not run
// for a form half destroyed.
TRzSelectFolderForm::~TRzSelectFolderForm() { ShellTree->OnChange = {}; }

void TRzSelectFolderForm::FormCreate() { ShellTree->SetShowRoot(true); }

QString TRzSelectFolderForm::Status() const { return RzStatusBar1->SimpleCaption(); }
void TRzSelectFolderForm::SetStatus(const QString& value) { RzStatusBar1->SetSimpleCaption(value); }
bool TRzSelectFolderForm::OkEnabled() const { return btnOk->isEnabled(); }
void TRzSelectFolderForm::SetOkEnabled(bool value) { btnOk->setEnabled(value); }

void TRzSelectFolderForm::SetOptions(TRzSelectFolderDialogOptions value) {
  FOptions = value;
  auto has = [value](TRzSelectFolderDialogOption o) { return (value & Sfdo(o)) != 0; };
  // Starting from the tree's present options keeps the bits that are not in the table, such as
  // stoAutoFill once the form was shown. Each bit in the table is set or cleared to match the
  // dialog option.
  TRzShellTreeOptions tree = ShellTree->Options();
  const std::pair<TRzSelectFolderDialogOption, TRzShellTreeOption> kMap[] = {
      {sfdoOleDrag, stoOleDrag},         {sfdoOleDrop, stoOleDrop},         {sfdoIncludeNonFolders, stoIncludeNonFolders},
      {sfdoVirtualFolders, stoVirtualFolders}, {sfdoContextMenus, stoContextMenus}, {sfdoShowHidden, stoShowHidden}};
  for (const auto& [from, to] : kMap) tree = has(from) ? tree | Sto(to) : tree & ~Sto(to);
  ShellTree->SetOptions(tree);
  btnNewFolder->setVisible(has(sfdoCreateDeleteButtons));
  btnDeleteFolder->setVisible(has(sfdoCreateDeleteButtons));
  btnNewFolder->SetImageIndex(has(sfdoCreateFolderIcon) ? 0 : -1);
  btnDeleteFolder->SetImageIndex(has(sfdoDeleteFolderIcon) ? 2 : -1);
  // One missing icon ends the flat look of both buttons, so the pair stays alike.
  if (!has(sfdoCreateFolderIcon) || !has(sfdoDeleteFolderIcon)) {
    btnNewFolder->SetFlat(false);
    btnDeleteFolder->SetFlat(false);
  }
  ShellTree->SetReadOnly(has(sfdoReadOnly));
  // The tree's top edge depends on whether the tool buttons are hidden, so the layout is redone.
  FormResize();
}

void TRzSelectFolderForm::InitFraming(TColor frameColor, TFrameStyle frameStyle, bool frameVisible,
                                      TFramingPreference framingPreference) {
  ShellTree->SetFrameColor(frameColor);
  ShellTree->SetFrameStyle(frameStyle);
  ShellTree->SetFrameVisible(frameVisible);
  ShellTree->SetFramingPreference(framingPreference);
}

void TRzSelectFolderForm::InitHotTracking(TColor buttonColor, bool hotTrack, TColor highlightColor,
                                          TColor hotTrackColor, TRzHotTrackColorType hotTrackColorType) {
  for (TRzBitBtn* button : {btnOk, btnCancel}) {
    button->SetColor(buttonColor);
    button->SetHotTrack(hotTrack);
    button->SetHighlightColor(highlightColor);
    button->SetHotTrackColor(hotTrackColor);
    button->SetHotTrackColorType(hotTrackColorType);
  }
}

// False leaves the buttons as they are; it does not take away glyphs set by an earlier call.
void TRzSelectFolderForm::InitShowButtonGlyphs(bool showButtonGlyphs) {
  if (!showButtonGlyphs) return;
  // The stock pictures, normal and disabled side by side: a disabled OK shows its greyed check.
  btnOk->SetGlyph(GetKindGlyph(bkOK));
  btnCancel->SetGlyph(GetKindGlyph(bkCancel));
}

void TRzSelectFolderForm::InitToolButtons(TRzGradientColorStyle gradientColorStyle, TColor selectionColorStart,
                                          TColor selectionColorStop, TColor selectionFrameColor,
                                          TRzVisualStyle visualStyle) {
  for (TRzToolButton* button : {btnNewFolder, btnDeleteFolder}) {
    button->SetGradientColorStyle(gradientColorStyle);
    button->SetSelectionColorStart(selectionColorStart);
    button->SetSelectionColorStop(selectionColorStop);
    button->SetSelectionFrameColor(selectionFrameColor);
    button->SetVisualStyle(visualStyle);
  }
  RzStatusBar1->SetVisualStyle(visualStyle);
}

// Replaces the button captions at each call, so captions set before the form is shown are lost. A
// window title set earlier is kept.
void TRzSelectFolderForm::LoadCaptions() {
  btnOk->SetCaption(QtWords("QPlatformTheme", "OK", "OK"));
  btnCancel->SetCaption(QtWords("QPlatformTheme", "Cancel", "Cancel"));
  btnNewFolder->SetCaption(QtWords("QFileDialog", "Create New Folder", "Create Folder"));
  btnDeleteFolder->SetCaption(QtWords("QFileDialog", "Delete", "Delete"));
  if (windowTitle().isEmpty()) setWindowTitle(BrowseForFolderText());
}

void TRzSelectFolderForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimized window is
  // restored. They must not fill the tree again or report another opening.
  if (event->spontaneous()) return;
  ShellTree->SetOptions(ShellTree->Options() | Sto(stoAutoFill));
  ShellTree->FillItems();
  LoadCaptions();
  // Called last, so the handler finds the captions set and can still change them.
  if (OnFormShow) OnFormShow(this);
}

void TRzSelectFolderForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Minimizing also hides the form, but as a spontaneous event, and does not count as closing.
  if (!event->spontaneous() && OnFormClose) OnFormClose(this);
}

void TRzSelectFolderForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

// The bar is as wide as the form, so a form 383 pixels wide leaves 363 for the path.
int TRzSelectFolderForm::StatusWidth() const { return RzStatusBar1->width() - 20; }

void TRzSelectFolderForm::FormResize() {
  // The status bar along the bottom edge, the button panel above it.
  RzStatusBar1->setGeometry(0, height() - 19, width(), 19);
  // At the initial height of 359 the status bar starts at 340 and the panel at 311.
  ButtonPanel->setGeometry(0, RzStatusBar1->y() - 29, width(), 29);
  int top = 8;
  // isHidden() tells of an explicit hide only; isVisible() is false until the form shows and would
  // lay the tree over the buttons in the constructor. QRect::bottom() is one less than the true
  // edge, hence the + 1: a button at 4 with height 25 gives 28 + 1 + 4 = 33.
  if (!btnNewFolder->isHidden()) top = btnNewFolder->geometry().bottom() + 1 + 4;
  else if (!btnDeleteFolder->isHidden()) top = btnDeleteFolder->geometry().bottom() + 1 + 4;
  const int left = ShellTree->x();
  ShellTree->setGeometry(left, top, width() - 16, ButtonPanel->y() - 4 - top);
  // Cancel moves first because OK is placed from its new position: at width 383 Cancel goes to 300
  // and OK to 217.
  btnCancel->move(width() - btnCancel->width() - 8, btnCancel->y());
  btnOk->move(btnCancel->x() - btnOk->width() - 8, btnOk->y());
  // The path is shortened afresh for the new width. This replaces any text given to SetStatus
  // while a node with data is selected.
  if (TRzShellTreeData* data = ShellTree->GetDataFromNode(ShellTree->Selected()))
    SetStatus(ShortenPathToWidth(data->PathName(), QFontMetrics(font()), StatusWidth()));
}

void TRzSelectFolderForm::ShellTreeChange(TTreeNode* node) {
  TRzShellTreeData* data = ShellTree->GetDataFromNode(node);
  // A node without data leaves the status, the buttons and the listener untouched.
  if (!data) return;
  const QString path = data->PathName();
  SetStatus(ShortenPathToWidth(path, QFontMetrics(font()), StatusWidth()));
  btnNewFolder->setEnabled(!path.isEmpty());
  // The node with absolute index 0, the first in the tree, cannot be deleted from here even if it
  // has a path.
  btnDeleteFolder->setEnabled(!path.isEmpty() && node->AbsoluteIndex() != 0);
  // Runs after the form's own updates, so a handler can override the status text or the button
  // states.
  if (OnSelChange) OnSelChange(this, data->AbsoluteIdList());
}

void TRzSelectFolderForm::CreateBtnClick() {
  ShellTree->RunUserCommand([this] { ShellTree->CreateNewFolder(true); });
}

void TRzSelectFolderForm::DeleteBtnClick() {
  ShellTree->RunUserCommand([this] {
    const HRESULT hr = ShellTree->DoCommandForNode(ShellTree->Selected(), "delete");
    ShellTree->RefreshNodes();
    // The error is raised only after the refresh, so a failed delete still gets the nodes
    // refreshed.
    RaiseIfFailed(hr);
  });
}

// Replaces the first folder of a directory part with an ellipsis and keeps a leading slash.
// "/srv/media/" becomes "/.../media/", then "/.../", since the old ellipsis is removed before the
// next folder is dropped. A lone "/" becomes empty.
void DropLeadingFolder(QString& dir) {
  if (dir == QLatin1String("/")) {
    dir.clear();
    return;
  }
  const bool lead = dir.startsWith(QLatin1Char('/'));
  if (lead) dir.remove(0, 1);
  // Only an ellipsis put there before goes; a folder whose name starts with "." is a folder.
  if (dir.startsWith(QLatin1String(".../"))) dir.remove(0, 4);
  const qsizetype p = dir.indexOf(QLatin1Char('/'));
  if (p >= 0) dir = QStringLiteral(".../") + dir.mid(p + 1);
  else dir.clear();
  if (lead) dir.prepend(QLatin1Char('/'));
}

// Drops folders from the front until the text fits. "/srv/media/a.txt" goes through
// "/.../media/a.txt", "/.../a.txt" and ".../a.txt" to "a.txt". The part after the last slash is
// never cut, so the result can still be wider than maxWidth.
QString ShortenPathToWidth(const QString& path, const QFontMetrics& metrics, int maxWidth) {
  QString result = path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  QString dir = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  while (!dir.isEmpty() && metrics.horizontalAdvance(result) > maxWidth) {
    // DropLeadingFolder would turn "/.../" into "/", and the result would read as an entry of the
    // root directory. Dropping the slash first keeps the ellipsis for one more step.
    if (dir == QLatin1String("/.../")) dir = QStringLiteral(".../");
    else DropLeadingFolder(dir);
    result = dir + name;
  }
  return result;
}

}  // namespace tavrino::rz
