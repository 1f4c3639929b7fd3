/*
 * Joins a toolbar, a table menu and a rich-text editor into one panel for formatted text. Toolbar
 * actions go through ApplyTextConversion or ApplyParaConversion to the editor, which calls back
 * StyleConversion or ParaStyleConversion for the style to use; when the caret moves,
 * FollowTextStyle and FollowParaStyle set the toolbar from the text. FUpdating is shared by both
 * directions and keeps a control set by the program from acting like a click. FHost owns the
 * editor and does the loading, saving and rendering. DoChange tells the owner of an edit and is
 * called directly where the editor does not report one.
 */
#include "app/dialogs/myrichedit.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <algorithm>

#include "app/base/captionfit.h"
#include "app/base/colornames.h"
#include "app/dialogs/styleconvert.h"
#include "app/dialogs/tabledialogs.h"
#include "controls/base/beep.h"
#include "controls/base/imagelist.h"
#include "controls/base/popupmenu.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/render/richedithost.h"
#include "platform/base/safefile.h"
#include "platform/graphics/font.h"
#include "platform/graphics/fontsubst.h"
#include "platform/system/filechooser.h"
#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablecommands.h"
#include "richtext/table/rvtablegrid.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino {

namespace {

constexpr int kGlyphSize = 16;
constexpr TColor kLinkColor = 0xFF0000;

// The glyphs, drawn here so that the toolbar needs no picture files.
enum TGlyph { gNew, gOpen, gSave, gLeft, gCenter, gRight, gJustify, gIndentDec, gIndentInc, gBold, gItalic,
              // The order gives the image indexes: CreateToolBar adds the pictures from 0 up to
              // gGlyphCount, so the count must stay last.
              gUnderLine, gPicture, gTable, gLink, gGlyphCount };

// An index without a case gives a fully transparent picture, which still takes its place in the
// image list.
QImage DrawGlyph(int Glyph) {
  QImage img(kGlyphSize, kGlyphSize, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(0x20, 0x20, 0x60));
  // Span i becomes a horizontal line at y = 3 + 3i, so the four spans of a paragraph glyph lie at
  // 3, 6, 9 and 12.
  auto lines = [&](const int (*spans)[2], int n) {
    for (int i = 0; i < n; ++i) p.drawLine(spans[i][0], 3 + 3 * i, spans[i][1], 3 + 3 * i);
  };
  auto letter = [&](const QString& s, bool bold, bool italic, bool underline) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.drawText(QRect(0, 0, kGlyphSize, kGlyphSize), Qt::AlignCenter, s);
  };
  switch (Glyph) {
    case gNew: p.drawRect(3, 1, 9, 13); break;
    case gOpen: p.drawRect(1, 5, 13, 8); p.drawLine(1, 5, 4, 2); p.drawLine(4, 2, 8, 2); break;
    case gSave: p.drawRect(2, 2, 11, 11); p.fillRect(5, 3, 6, 4, QColor(0x20, 0x20, 0x60)); break;
    case gLeft: { const int s[][2] = {{1, 14}, {1, 9}, {1, 14}, {1, 9}}; lines(s, 4); break; }
    case gCenter: { const int s[][2] = {{1, 14}, {4, 11}, {1, 14}, {4, 11}}; lines(s, 4); break; }
    case gRight: { const int s[][2] = {{1, 14}, {6, 14}, {1, 14}, {6, 14}}; lines(s, 4); break; }
    case gJustify: { const int s[][2] = {{1, 14}, {1, 14}, {1, 14}, {1, 14}}; lines(s, 4); break; }
    case gIndentDec: { const int s[][2] = {{1, 14}, {6, 14}, {6, 14}, {1, 14}}; lines(s, 4);
      // The two strokes run together at x = 1, an arrow head pointing left; gIndentInc mirrors it.
      p.drawLine(4, 6, 1, 7); p.drawLine(4, 9, 1, 8); break; }
    case gIndentInc: { const int s[][2] = {{1, 14}, {6, 14}, {6, 14}, {1, 14}}; lines(s, 4);
      p.drawLine(1, 6, 4, 7); p.drawLine(1, 9, 4, 8); break; }
    case gBold: letter(QStringLiteral("B"), true, false, false); break;
    case gItalic: letter(QStringLiteral("I"), false, true, false); break;
    case gUnderLine: letter(QStringLiteral("U"), false, false, true); break;
    case gPicture: p.drawRect(1, 2, 13, 11); p.drawLine(2, 12, 6, 7); p.drawLine(6, 7, 13, 12); break;
    case gTable: p.drawRect(1, 2, 13, 11); p.drawLine(1, 6, 14, 6); p.drawLine(1, 9, 14, 9);
      p.drawLine(6, 2, 6, 13); p.drawLine(10, 2, 10, 13); break;
    case gLink: p.drawEllipse(1, 5, 7, 5); p.drawEllipse(7, 5, 7, 5); break;
    default: break;
  }
  return img;
}

// The first line with the name wins, and everything after the first "=" is the value, so "a=b=c"
// gives "b=c" for "a". A name that is not there gives an empty string, the same as an empty value.
QString NameValue(const QStringList& Lines, const QString& Name) {
  for (const QString& line : Lines)
    if (line.section(QLatin1Char('='), 0, 0) == Name) return line.section(QLatin1Char('='), 1);
  return QString();
}

// Spaces around the number are allowed; empty text, other characters or a number too large for int
// give Default.
int ToIntOr(const QString& Text, int Default) {
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok);
  return ok ? v : Default;
}

// A tag can hold something other than text, such as the number btnLinkClick stores for no target;
// that reads as empty.
QString TagText(const rv::TRVTag& Tag) {
  if (const QString* s = std::get_if<QString>(&Tag)) return *s;
  return QString();
}

}  // namespace

TMyRichEdit::TMyRichEdit(QWidget* parent) : rz::TRzPanel(parent) {
  setObjectName(QStringLiteral("MyRichEdit"));
  setMinimumWidth(PanelWidth);
  resize(PanelWidth, PanelHeight);
  auto editor = std::make_unique<rv::TDaruZadeEdit>();
  rve = editor.get();
  // Ownership of the editor passes to the host here; rve and rvs are plain pointers into it and
  // live only as long as FHost.
  FHost = std::make_unique<TRichEditHost>(std::move(editor));
  rvs = &FHost->rvs();
  // Qt keeps a widget with this attribute off the screen, so it must be cleared before the editor
  // can appear in the panel.
  rve->setAttribute(Qt::WA_DontShowOnScreen, false);
  rve->setParent(this);
  rve->setObjectName(QStringLiteral("rve"));
  rve->SetUndoLimit(-1);
  // Pasted or dropped RTF takes the panel's one text and paragraph style, as typed text does: the panel
  // font is the subtitle's font.
  rv::TRVRTFReaderProperties& rtf = rve->RTFReadProperties();
  rtf.SetTextStyleMode(rv::rvrsUseSpecified);
  rtf.SetParaStyleMode(rv::rvrsUseSpecified);
  rtf.SetUnicodeMode(rv::rvruOnlyUnicode);
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  CreateToolBar();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  CreateRightMenu();
  // Needs the boxes that CreateToolBar made, as does the fitting of the colour lists after it.
  FillLists();
  FitColorLists();
  // The code given to ApplyStyleConversion comes back here as userData, and the style number
  // written to newStyleNo is what the text changes to.
  rve->OnStyleConversion = [this](rv::TCustomDaruZadeEdit*, int styleNo, int userData, bool, int& newStyleNo) {
    StyleConversion(styleNo, userData, newStyleNo);
  };
  rve->OnParaStyleConversion = [this](rv::TCustomDaruZadeEdit*, int styleNo, int userData, bool, int& newStyleNo) {
    ParaStyleConversion(styleNo, userData, newStyleNo);
  };
  rve->OnChange = [this](rv::TCustomDaruZadeEdit*) { DoChange(); };
  rve->OnCurTextStyleChanged = [this](rv::TCustomDaruZadeEdit*) { FollowTextStyle(); };
  // The filter is installed at each move in a cell; Qt keeps a filter object only once per watched
  // object, so the keys do not arrive twice.
  rve->OnCaretMove = [this](rv::TCustomDaruZadeEdit*) {
    // A table cell opened for editing is an editor of its own, which has the keys while the caret is in it.
    if (rv::TCustomDaruZadeEdit* cell = rve->GetTopLevelEditor(); cell != rve) cell->installEventFilter(this);
    FollowTextStyle();
  };
  rve->OnCurParaStyleChanged = [this](rv::TCustomDaruZadeEdit*) { FollowParaStyle(); };
  rve->OnJump = [this](rv::TCustomDaruZade*, int id) { LinkClick(id); };
  rve->OnContextPopup = [this](rv::TCustomDaruZade*, QPoint MousePos, bool& Handled) {
    // Only the position (-1, -1), which names no point, is answered with a menu at the caret.
    // Other positions, and a panel without a menu, are left to the editor.
    Handled = MousePos == QPoint(-1, -1) && PopupAtCaret();
  };
  rve->installEventFilter(this);
  ApplyPanelFont();
  updatePos();
  rve->show();
}

TMyRichEdit::~TMyRichEdit() {
  // The host owns the editor; take it out of the widget tree first.
  rve->setParent(nullptr);
}

void TMyRichEdit::CreateToolBar() {
  pnToolBar = new rz::TRzPanel(this);
  pnToolBar->setObjectName(QStringLiteral("pnToolBar"));
  pnToolBar->SetColor(clWindow);
  FGlyphs = new rz::TImageList(kGlyphSize, kGlyphSize, this);
  for (int g = 0; g < gGlyphCount; ++g) FGlyphs->Add(DrawGlyph(g));
  // Makes one button whose action is skipped while FUpdating is set, because the toolbar is also
  // switched by the program when it follows the caret.
  auto button = [this](const char* name, int glyph, const QString& hint, int group, int tag,
                       std::function<void()> action) {
    auto* b = new rz::TRzToolButton(pnToolBar);
    b->setObjectName(QLatin1String(name));
    b->SetImages(FGlyphs);
    b->SetImageIndex(glyph);
    b->setToolTip(hint);
    b->resize(22, 22);
    if (group) {
      b->SetGroupIndex(group);
      // Groups 1 to 3 hold one style button each, which can be released again. Group 4 holds the
      // alignments, of which one has to stay down.
      b->SetAllowAllUp(group < 4);
    }
    b->setProperty("Tag", tag);
    b->OnClick = [this, action](QObject*) {
      if (!FUpdating) action();
    };
    return b;
  };
  btnNew = button("btnNew", gNew, QStringLiteral("新建"), 0, 0, [this] { btnNewClick(); });
  btnOpen = button("btnOpen", gOpen, QStringLiteral("打开"), 0, 0, [this] { btnOpenClick(); });
  btnSave = button("btnSave", gSave, QStringLiteral("保存"), 0, 0, [this] { btnSaveClick(); });
  // The four alignment buttons share this action: pcAlign does not say which was pressed, so the
  // conversion has to read it from the buttons that StyleControls hands over.
  const auto align = [this] { ApplyParaConversion(pcAlign); };
  btnLeft = button("btnLeft", gLeft, QStringLiteral("居左"), 4, 0, align);
  btnCenter = button("btnCenter", gCenter, QStringLiteral("居中"), 4, 1, align);
  btnRight = button("btnRight", gRight, QStringLiteral("居右"), 4, 2, align);
  btnJustify = button("btnJustify", gJustify, QStringLiteral("默认对齐"), 4, 3, align);
  btnIndentDec = button("btnIndentDec", gIndentDec, QStringLiteral("减小缩进"), 0, 0,
                        [this] { ApplyParaConversion(pcIndentDec); });
  btnIndentInc = button("btnIndentInc", gIndentInc, QStringLiteral("增加缩进"), 0, 0,
                        [this] { ApplyParaConversion(pcIndentInc); });
  btnBold = button("btnBold", gBold, QStringLiteral("粗体"), 1, 0, [this] { ApplyTextConversion(tcBold); });
  btnItalic = button("btnItalic", gItalic, QStringLiteral("斜体"), 2, 0, [this] { ApplyTextConversion(tcItalic); });
  btnUnderLine = button("btnUnderLine", gUnderLine, QStringLiteral("下划线"), 3, 0,
                        [this] { ApplyTextConversion(tcUnderline); });
  btnPicture = button("btnPicture", gPicture, QStringLiteral("插入图片"), 0, 0, [this] { btnPictureClick(); });
  btnTable = button("btnTable", gTable, QStringLiteral("插入表格"), 0, 0, [this] { btnTableClick(); });
  btnLink = button("btnLink", gLink, QStringLiteral("插入链接"), 0, 0, [this] { btnLinkClick(); });

  // Makes a drop-down whose change applies the text conversion given by code to the selection or
  // to what is typed next.
  auto combo = [this](const char* name, const QString& hint, int width, int code) {
    auto* c = new rz::TRzComboBox(pnToolBar);
    c->setObjectName(QLatin1String(name));
    c->SetStyle(rz::csDropDownList);
    c->setToolTip(hint);
    c->resize(width, 21);
    c->OnChange = [this, code](QObject*) {
      if (!FUpdating) ApplyTextConversion(code);
    };
    // Enter ends what was typed into the box; the keys go back to the text.
    c->OnKeyPress = [this](QObject*, QChar& key) {
      if (key != QChar(13)) return;
      // Clearing the key takes the Enter away from the box before the focus moves to the text.
      key = QChar();
      rve->setFocus();
    };
    return c;
  };
  cboFonts = combo("cboFonts", QStringLiteral("字体"), 110, tcFontName);
  cboFontSizes = combo("cboFontSizes", QStringLiteral("字体大小"), 45, tcSize);
  cboWordSpace = combo("cboWordSpace", QStringLiteral("字间距"), 40, tcSpacing);
  cboLineSpace = combo("cboLineSpace", QStringLiteral("行间距"), 45, 0);
  // Replaces the handler that combo() has just set, since line spacing belongs to the paragraph
  // and not to the text style.
  cboLineSpace->OnChange = [this](QObject*) {
    if (!FUpdating) ApplyParaConversion(pcLineSpacing);
  };
  auto colors = [this](const char* name, const QString& hint, int code) {
    auto* c = new rz::TColorBox(pnToolBar);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(hint);
    c->resize(70, 21);
    c->OnChange = [this, code](QObject*) {
      if (!FUpdating) ApplyTextConversion(code);
    };
    return c;
  };
  cboForeColor = colors("cboForeColor", QStringLiteral("字颜色"), tcColor);
  cboBackColor = colors("cboBackColor", QStringLiteral("字背景色"), tcBackColor);
  auto label = [this](const char* name, const QString& caption) {
    auto* l = new rz::TRzLabel(pnToolBar);
    l->setObjectName(QLatin1String(name));
    l->SetCaption(caption);
    l->setToolTip(caption);
    return l;
  };
  lbWordSpace = label("lbWordSpace", QStringLiteral("字间距"));
  lbLineSpace = label("lbLineSpace", QStringLiteral("行间距"));
  lbRotate = label("lbRotate", QStringLiteral("角度"));
  seRotate = new rz::TRzSpinEdit(pnToolBar);
  seRotate->setObjectName(QStringLiteral("seRotate"));
  seRotate->SetMin(0);
  seRotate->SetMax(360);
  // Set before the signal below is connected, so building the panel does not report a change.
  seRotate->SetIntValue(0);
  seRotate->resize(45, 21);
  connect(seRotate, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Writing "0" raises textChanged again, and that second call stores the angle and reports the
    // change. FUpdating is not consulted here, so a new number written by SetRotate is reported
    // too.
    if (text.isEmpty()) return seRotate->setText(QStringLiteral("0"));
    FHost->Rotate = ToIntOr(text, 0);
    DoChange();
  });
  auto check = [this](const char* name, const QString& caption, const QString& hint) {
    auto* c = new rz::TRzCheckBox(pnToolBar);
    c->setObjectName(QLatin1String(name));
    c->SetCaption(caption);
    c->setToolTip(hint);
    return c;
  };
  cbRightToLeft = check("cbRightToLeft", QStringLiteral("RightToLeft"), QStringLiteral("右向字"));
  cbRightToLeft->OnClick = [this](QObject*) {
    // UpdateToolBarState sets this box from the document, which must not be written back as an
    // edit.
    if (FUpdating) return;
    rve->SetBiDiMode(cbRightToLeft->Checked() ? rv::rvbdRightToLeft : rv::rvbdUnspecified);
    DoChange();
  };
  cbHorizontalToVertical = check("cbHorizontalToVertical", QStringLiteral("HoriToVert"), QStringLiteral("竖读"));
}

void TMyRichEdit::CreateRightMenu() {
  RightMenu = new rz::TPopupMenu(this);
  RightMenu->setObjectName(QStringLiteral("RightMenu"));
  mpdTable1 = RightMenu->addMenu(QStringLiteral("表格(&T)"));
  // The tag is the command's place in kCommands of TableMenuClick, counted from 1. It does not
  // follow the order on the menu, so moving an item is harmless but changing its tag is not.
  auto item = [this](QMenu* menu, const QString& caption, int tag) {
    QAction* a = menu->addAction(caption);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { TableMenuClick(tag); });
    return a;
  };
  insert1 = mpdTable1->addMenu(QStringLiteral("插入(&I)"));
  mitRowsAbove = item(insert1, QStringLiteral("行上插入(&U)"), 1);
  mitRowsBelow = item(insert1, QStringLiteral("行下插入(&D)"), 2);
  insert1->addSeparator();
  mitColsLeft = item(insert1, QStringLiteral("行左插入(&D)"), 3);
  mitColsRight = item(insert1, QStringLiteral("行右插入(&D)"), 4);
  delete1 = mpdTable1->addMenu(QStringLiteral("删除(&D)"));
  mitDelRows = item(delete1, QStringLiteral("删除行(&U)"), 5);
  mitDelColumns = item(delete1, QStringLiteral("删除列(&D)"), 6);
  mpdTable1->addSeparator();
  mitMergeCells = item(mpdTable1, QStringLiteral("合并单元格(&M)"), 7);
  Split1 = mpdTable1->addMenu(QStringLiteral("拆分单元格(&S)"));
  mitSplitVertically = item(Split1, QStringLiteral("水平拆分(&H)"), 11);
  mitSplitHorizontally = item(Split1, QStringLiteral("竖直拆分(&V)"), 12);
  UnMerge1 = mpdTable1->addMenu(QStringLiteral("取消合并(&U)"));
  mitUmRows = item(UnMerge1, QStringLiteral("取消合并行(&R)"), 8);
  mitUmCols = item(UnMerge1, QStringLiteral("取消合并列(&C)"), 9);
  mitUmRowsAndCols = item(UnMerge1, QStringLiteral("取消合并行和列(&B)"), 10);
  // The items are enabled anew at each opening, because what is possible depends on the caret and
  // the selected cells at that moment.
  connect(RightMenu, &QMenu::aboutToShow, this, [this] { RightMenuPopup(); });
  rve->PopupMenu = RightMenu;
}

// Opens the menu just below the caret and tells whether it did; a read-only panel has no menu and
// gives false.
bool TMyRichEdit::PopupAtCaret() {
  if (!rve->PopupMenu) return false;
  // The caret of an open cell is in the cell's editor; one scrolled out of sight puts the menu at the edge.
  rv::TCustomDaruZadeEdit* editor = rve->GetTopLevelEditor();
  const QRect caret = editor->CaretClientRect();
  // A cell's editor has its own coordinates, so the point goes through global ones to the viewport
  // of the outer editor, where it can be clamped.
  const QPoint below = rve->viewport()->mapFromGlobal(editor->viewport()->mapToGlobal(QPoint(caret.left(), caret.bottom() + 1)));
  const QSize area = rve->viewport()->size();
  // In an area 200 wide a caret at 250 gives x = 199. The inner max keeps the upper bound from
  // going below 0 in an empty area, for which std::clamp is not defined.
  rve->PopupMenu->popup(rve->viewport()->mapToGlobal(QPoint(std::clamp(below.x(), 0, std::max(0, area.width() - 1)),
                                                            std::clamp(below.y(), 0, std::max(0, area.height() - 1)))));
  return true;
}

void TMyRichEdit::FillLists() {
  // Filling and selecting change the boxes, and without the flag each change could be applied to
  // the text as a conversion.
  const QScopedValueRollback updating(FUpdating, true);
  for (const QString& family : ScreenFonts()) cboFonts->Add(family);
  for (int size = 5; size <= 199; ++size) cboFontSizes->Add(QString::number(size));
  for (int space = 0; space <= 99; ++space) cboWordSpace->Add(QString::number(space));
  // Line spacing goes in steps of 5, so "100", chosen below as the start value, is one of the
  // rows.
  for (int space = 50; space <= 900; space += 5) cboLineSpace->Add(QString::number(space));
  // findText gives -1 for a font that is not installed, and the box then shows no choice.
  cboFonts->SetItemIndex(cboFonts->findText(FFont.Name));
  cboFontSizes->SetItemIndex(cboFontSizes->findText(QString::number(FFont.Size)));
  cboWordSpace->SetItemIndex(0);
  cboLineSpace->SetItemIndex(cboLineSpace->findText(QStringLiteral("100")));
  // Red text on black, by colour: the entries' names follow the language.
  NameColors(cboForeColor);
  NameColors(cboBackColor);
  cboForeColor->SetSelected(clRed);
  cboBackColor->SetSelected(clBlack);
}

// The lists are fitted to their names, then everything to the right of them has to move, which
// updatePos does.
void TMyRichEdit::FitColorLists() {
  for (rz::TColorBox* list : {cboForeColor, cboBackColor}) FitItems(list, 70);
  updatePos();
}

void TMyRichEdit::resizeEvent(QResizeEvent* event) {
  // Only a width given from outside is remembered as asked for. If the width that updatePos forces
  // were remembered too, the panel could not shrink again after a change to shorter captions.
  if (!FResizingSelf) FAskedWidth = event->size().width();
  rz::TRzPanel::resizeEvent(event);
  updatePos();
}

// Lays the controls out from left to right with a running x, in one row of 30 pixels or two rows
// within 60, then gives the editor what is left. It has to run again whenever a control changes
// its width or the toolbar its visibility.
void TMyRichEdit::updatePos() {
  const int barHeight = FbLine ? 30 : 60;
  int x = 3, right = 0;
  auto place = [&](QWidget* w, int top) {
    // A hidden control takes no room, so the ones after it close up.
    if (w->isHidden()) return;
    // Centres the control in a row 22 pixels high: a label 14 high starts 4 pixels lower than the
    // row.
    w->move(x, top + (22 - w->height()) / 2);
    // Controls of a group touch; a label or check box keeps a little room after it.
    x += w->width() + (qobject_cast<rz::TRzLabel*>(w) ? 2 : qobject_cast<rz::TRzCheckBox*>(w) ? 4 : 0);
    right = std::max(right, x);
  };
  // With two rows the fonts, colours and insert buttons go into the lower one at 32, and the rest
  // into the upper one at 5.
  const int lowTop = FbLine ? 5 : 32;
  for (QWidget* w : {static_cast<QWidget*>(cboFonts), static_cast<QWidget*>(cboFontSizes),
                     static_cast<QWidget*>(cboForeColor), static_cast<QWidget*>(cboBackColor),
                     static_cast<QWidget*>(cbRightToLeft), static_cast<QWidget*>(cbHorizontalToVertical)})
    place(w, lowTop);
  x += 5;
  for (QWidget* w : {btnPicture, btnLink, btnTable}) place(w, lowTop);
  // Two rows start again at the left edge for the upper row; a single row goes on after a gap. The
  // variable right keeps the end of the longer row in both cases.
  if (!FbLine) x = 3; else x += 5;
  for (QWidget* w : {btnNew, btnOpen, btnSave}) place(w, 5);
  x += 5;
  for (QWidget* w : {btnLeft, btnCenter, btnRight, btnJustify, btnIndentDec, btnIndentInc}) place(w, 5);
  x += 5;
  for (QWidget* w : {btnBold, btnItalic, btnUnderLine}) place(w, 5);
  x += 5;
  for (QWidget* w : {static_cast<QWidget*>(lbWordSpace), static_cast<QWidget*>(cboWordSpace),
                     static_cast<QWidget*>(lbLineSpace), static_cast<QWidget*>(cboLineSpace),
                     static_cast<QWidget*>(lbRotate), static_cast<QWidget*>(seRotate)})
    place(w, 5);
  // Never narrower than the panel's own width nor than the toolbar's rows, whose lists and captions grow
  // with the language; otherwise as wide as its owner made it.
  const int wanted = std::max({FAskedWidth, int(PanelWidth), pnToolBar->isHidden() ? 0 : right + 3});
  if (width() != wanted) {
    // The resize can come back here through resizeEvent. The flag protects FAskedWidth meanwhile,
    // and the inner call finds the width already as wanted and goes no deeper.
    const QScopedValueRollback resizing(FResizingSelf, true);
    resize(wanted, height());
  }
  pnToolBar->setGeometry(0, 0, width(), barHeight);
  const int top = pnToolBar->isHidden() ? 0 : barHeight;
  // The height is held at 0 or more when the panel is lower than its toolbar.
  rve->setGeometry(0, top, width(), std::max(0, height() - top));
}

// ---- styles ----

void TMyRichEdit::KeepRVSUnicode() { KeepTextStylesUnicode(*rvs); }

// Leaves one text style, number 0, with the panel's font name, size and colour on the current
// background; AddCRLF writes with that number. The bold, italic and underline flags of style 0 are
// not touched.
void TMyRichEdit::ApplyPanelFont() {
  rv::TFontInfos& texts = rvs->TextStyles();
  while (texts.Count() > 1) texts.Delete(texts.Count() - 1);
  rv::TFontInfo& f = *texts.Items(0);
  f.FontName = FFont.Name;
  f.Size = FFont.Size;
  f.Color = FFont.Color;
  f.BackColor = BackGroundColor();
  KeepRVSUnicode();
}

void TMyRichEdit::SetFont(const TMyFont& Value) {
  FFont = Value;
  ApplyPanelFont();
  // The text was laid out with the old font measures and has to be laid out again.
  rve->Format();
}

// Hands out the controls themselves and not their values, so the conversions read what is chosen
// at the moment they run and the follow functions can write to the same controls.
TStyleControls TMyRichEdit::StyleControls() const {
  TStyleControls c;
  c.Bold = btnBold, c.Italic = btnItalic, c.Underline = btnUnderLine;
  c.Left = btnLeft, c.Center = btnCenter, c.Right = btnRight, c.Justify = btnJustify;
  c.Fonts = cboFonts, c.Sizes = cboFontSizes, c.Spacing = cboWordSpace, c.LineSpacing = cboLineSpace;
  c.ForeColor = cboForeColor, c.BackColor = cboBackColor;
  return c;
}

// Turns one text style into the number of the style that replaces it. ConvertTextStyle is tried
// first with the toolbar's controls; the codes it does not take, which have no toolbar value
// behind them, are handled in the switch.
void TMyRichEdit::StyleConversion(int StyleNo, int UserData, int& NewStyleNo) {
  rv::TFontInfo style;
  // Works on a copy, because other text may use the same style and must keep its look.
  style.Assign(*rvs->TextStyles().Items(StyleNo));
  if (!ConvertTextStyle(style, UserData, StyleControls())) {
    auto flag = [&](int f, bool on) { style.Style = on ? (style.Style | f) : (style.Style & ~f); };
    switch (UserData) {
      // FChosenFont must have been filled by ApplyTextConversion before the editor asks.
      case tcFont:
        style.FontName = FChosenFont.Name;
        style.Size = FChosenFont.Size;
        style.Color = FChosenFont.Color;
        style.Style = FChosenFont.Style;
        break;
      case tcLink:
        style.Color = kLinkColor;
        flag(fsUnderline, true);
        // Jump is what makes text a link for the rest of the panel; the colour and underline only
        // show it.
        style.Jump = true;
        break;
      // Takes back what tcLink did. The text gets the window text colour, as a style does not keep
      // the colour it had before it became a link.
      case tcPlain:
        style.Color = clWindowText;
        flag(fsUnderline, false);
        style.Jump = false;
        break;
      default: break;
    }
  }
  // An equal style is used again, so applying the same conversion repeatedly does not lengthen the
  // style list.
  NewStyleNo = FindOrAddTextStyle(*rvs, style);
}

void TMyRichEdit::ParaStyleConversion(int StyleNo, int UserData, int& NewStyleNo) {
  rv::TParaInfo style;
  style.Assign(*rvs->ParaStyles().Items(StyleNo));
  // The background colour has no control on the toolbar: it comes from FChosenColor, which
  // ApplyParaConversion sets beforehand.
  if (!ConvertParaStyle(style, UserData, StyleControls()) && UserData == pcBackColor)
    style.Background.Color = FChosenColor;
  NewStyleNo = rvs->FindParaStyle(style);
}

// Applies one conversion code to the text. For tcFont the user is asked first, starting from the
// style at the caret, and cancelling leaves the text unchanged.
void TMyRichEdit::ApplyTextConversion(int Code) {
  if (Code == tcFont) {
    const int styleNo = rve->CurTextStyleNo();
    // With no current text style the dialog starts from style 0, which ApplyPanelFont always
    // leaves in place.
    const rv::TFontInfo& current = *rvs->TextStyles().Items(styleNo >= 0 ? styleNo : 0);
    FChosenFont.Name = current.FontName;
    FChosenFont.Size = current.Size;
    FChosenFont.Color = current.Color;
    FChosenFont.Style = current.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    // lifetime: the panel lives as long as the main window or dialog holding it; the box is modal
    if (!ChooseFont(FChosenFont)) return;
  }
  rve->ApplyStyleConversion(Code);
  // The conversion may have added text styles, so the Unicode setting is applied again to the
  // list.
  KeepRVSUnicode();
  // A box being typed into keeps the keys until Enter: "12" is twelve, not one and then two.
  QWidget* focused = QApplication::focusWidget();
  if (!qobject_cast<QComboBox*>(focused) || !pnToolBar->isAncestorOf(focused)) rve->setFocus();
}

void TMyRichEdit::ApplyParaConversion(int Code) {
  if (Code == pcBackColor) {
    const TColor current = rvs->ParaStyles().Items(rve->CurParaStyleNo())->Background.Color;
    // clNone means the paragraph has no background of its own, which the colour dialog cannot
    // show, so it starts from white.
    FChosenColor = current == clNone ? clWhite : current;
    if (!ChooseColor(FChosenColor)) return;
  }
  rve->ApplyParaStyleConversion(Code);
  rve->setFocus();
}

void TMyRichEdit::FollowParaStyle() {
  const QScopedValueRollback updating(FUpdating, true);
  // The namespace is needed: the member function has the same name and would hide the free one.
  tavrino::FollowParaStyle(*rvs->ParaStyles().Items(rve->CurParaStyleNo()), StyleControls());
}

void TMyRichEdit::FollowTextStyle() {
  const int styleNo = rve->CurTextStyleNo();
  // The current number can lie outside the list, for instance after the styles have been cut down;
  // the toolbar then keeps what it shows.
  if (styleNo < 0 || styleNo >= rvs->TextStyles().Count()) return;
  const QScopedValueRollback updating(FUpdating, true);
  tavrino::FollowTextStyle(*rvs->TextStyles().Items(styleNo), StyleControls(),
                           {FFont.Name, FFont.Size, FFont.Color, BackGroundColor()});
}

void TMyRichEdit::UpdateToolBarState() {
  // Both calls set FUpdating and put back the value they found, so they may also be used where the
  // flag is already set.
  FollowParaStyle();
  FollowTextStyle();
  // A loaded document brings its own direction, whichever way it was loaded.
  const QScopedValueRollback updating(FUpdating, true);
  cbRightToLeft->SetChecked(rve->BiDiMode() == rv::rvbdRightToLeft);
}

void TMyRichEdit::DoChange() {
  if (OnChange) OnChange();
}

// ---- keys: Tab, Enter and Space end a link being typed; Ctrl+A selects all ----

void TMyRichEdit::EndTypedLink() {
  // Runs on key release, when the key has already had its effect on the text. It changes nothing
  // written so far, only the style of what is typed next.
  if (rve->GetReadOnly()) return;
  // In a table cell being edited, the caret and the items are the cell's own.
  rv::TCustomDaruZadeEdit* ed = rve->GetTopLevelEditor();
  // With a selection the next key replaces text rather than continuing a link.
  if (ed->SelectionExists()) return;
  const int item = ed->CurItemNo();
  // A negative item style marks something other than text, such as a picture or a table, which has
  // no entry in the text styles.
  if (item < 0 || ed->GetItemStyle(item) < 0) return;
  const rv::TFontInfo& style = *rvs->TextStyles().Items(ed->GetItemStyle(item));
  if (!style.Jump || ed->OffsetInCurItem() < ed->RVData->GetOffsAfterItem(item)) return;
  // Only at the end of the link item; the typed character itself ended it already.
  int plain = -1;
  // Called directly and not through the editor, to get the number of the plain counterpart without
  // restyling the link itself.
  StyleConversion(ed->GetItemStyle(item), tcPlain, plain);
  rve->SetCurTextStyleNo(plain);
}

// ---- link click: the clicked item's text and target ----

void TMyRichEdit::LinkClick(int id) {
  rv::TCustomRVFormattedData* data = nullptr;
  int itemNo = -1;
  // The link may be inside a table cell, so itemNo counts within the data returned here and must
  // not be used with rve.
  rve->GetJumpPointLocation(id, data, itemNo);
  if (!data || itemNo < 0 || !OnLinkClick) return;
  OnLinkClick(data->GetItemTextW(itemNo), TagText(data->GetItemTag(itemNo)));
}

// ---- properties ----

bool TMyRichEdit::ShowHeader() const { return !pnToolBar->isHidden(); }
void TMyRichEdit::SetShowHeader(bool Value) {
  // Hiding the toolbar gives its height to the editor, and showing it takes the height back, so
  // the layout follows.
  pnToolBar->setVisible(Value);
  updatePos();
}
// True only when the editor is locked and the toolbar disabled as well, the state
// SetReadOnly(true) leaves.
bool TMyRichEdit::ReadOnly() const { return rve->GetReadOnly() && !pnToolBar->isEnabled(); }
void TMyRichEdit::SetReadOnly(bool Value) {
  rve->SetReadOnly(Value);
  pnToolBar->setEnabled(!Value);
  // Without a menu PopupAtCaret declines too, so the table commands cannot be reached from a
  // read-only panel.
  rve->PopupMenu = Value ? nullptr : RightMenu;
}
bool TMyRichEdit::WordWap() const { return rve->WordWrap; }
void TMyRichEdit::SetWordWap(bool Value) {
  rve->WordWrap = Value;
  rve->Format();
}
QString TMyRichEdit::Text() const {
  QStringList lines;
  for (int i = 0; i < rve->ItemCount(); ++i) {
    // An item is a run of one style and not a line: "ab" and "cd" on one line followed by "e" on a
    // new one give "abcd\r\ne". The first item opens the first line whatever its own mark says.
    if (i > 0 && rve->IsFromNewLine(i)) lines << QString();
    if (lines.isEmpty()) lines << QString();
    lines.last() += rve->GetItemText(i);
  }
  return lines.join(QStringLiteral("\r\n"));
}
TColor TMyRichEdit::BackGroundColor() const { return FHost->BackGroundColor(); }
void TMyRichEdit::SetBackGroundColor(TColor Value) {
  FHost->SetBackGroundColor(Value);
  rve->update();
}
void TMyRichEdit::SetOnInitForeColorList(TOnColorList Value) {
  FOnForeColorList = std::move(Value);
  // The handler runs at once, as the list already exists by now, and the new entries may need a
  // wider box.
  if (FOnForeColorList) FOnForeColorList(cboForeColor);
  FitColorLists();
}
void TMyRichEdit::SetOnInitBackColorList(TOnColorList Value) {
  FOnBackColorList = std::move(Value);
  if (FOnBackColorList) FOnBackColorList(cboBackColor);
  FitColorLists();
}
TColor TMyRichEdit::HeaderBackColor() const { return pnToolBar->Color(); }
void TMyRichEdit::SetHeaderBackColor(TColor Value) { pnToolBar->SetColor(Value); }
int TMyRichEdit::Rotate() const { return int(seRotate->GetIntValue()); }
void TMyRichEdit::SetRotate(int Value) {
  // The host is told directly as well, because the box reports only a change of its text and is
  // silent when it already shows this number.
  FHost->Rotate = Value;
  seRotate->SetIntValue(Value);
}

// ---- storage ----

void TMyRichEdit::ClearDocument() {
  // The styles are cleaned up after the text is gone, since until then the text still uses them,
  // and the toolbar then shows what is left.
  FHost->Clear();
  rve->DeleteUnusedStyles(true, true, true);
  UpdateToolBarState();
}

void TMyRichEdit::Clear() { ClearDocument(); }
// A formatted editor always keeps one empty line, which counts as nothing.
bool TMyRichEdit::IsEmpty() const {
  const int count = rve->ItemCount();
  // The check of the item style matters: a lone picture or table has a negative one and counts as
  // content.
  return count == 0 || (count == 1 && rve->GetItemStyle(0) >= 0 && rve->GetItemText(0).isEmpty());
}

void TMyRichEdit::LoadFromStream(QIODevice* AStream, bool Compressed) {
  // No stream and an empty stream both stand for an empty document, so neither is an error.
  if (!AStream || AStream->size() == 0) return ClearDocument();
  FHost->LoadFromStream(AStream, Compressed);
  KeepRVSUnicode();
  UpdateToolBarState();
}

void TMyRichEdit::SaveToStream(QIODevice& AStream, bool Compressed) { FHost->SaveToStream(AStream, Compressed); }

void TMyRichEdit::LoadFromFile(const QString& AFileName, bool Compressed) {
  // Clearing comes before opening, so a file that cannot be read leaves the panel empty and raises
  // an error. OpenFile, used for the user's own choice, keeps the old text instead.
  ClearDocument();
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw ELEDScreenError(FileReadErrorText(AFileName, file.errorString()));
  LoadFromStream(&file, Compressed);
}

void TMyRichEdit::SaveToFile(const QString& AFileName, bool Compressed) {
  TSafeFileWriter file(AFileName);
  SaveToStream(file, Compressed);
  // Only Commit tells whether the whole content reached the file, so its result decides between
  // success and the error.
  if (!file.Commit()) throw ELEDScreenError(FileWriteErrorText(AFileName, file.ErrorText()));
}

// Appends a line in the given font and does not apply it to existing text. Without a font it takes
// the panel's own on the current background, while a given font brings its own background colour.
void TMyRichEdit::Add(const QString& AText, const TMyFont* AFont, int AL) {
  const TMyFont font = AFont ? *AFont : [this] {
    TMyFont f = FFont;
    f.BackColor = BackGroundColor();
    return f;
  }();
  const int flags = (font.Bold ? fsBold : 0) | (font.Italic ? fsItalic : 0) | (font.Underline ? fsUnderline : 0);
  rv::TFontInfos& texts = rvs->TextStyles();
  int styleNo = -1;
  for (int i = 0; i < texts.Count(); ++i) {
    const rv::TFontInfo& s = *texts.Items(i);
    // All five values must match, flags included, so a style that is also struck out is not taken
    // for this font.
    if (s.FontName == font.Name && s.Color == font.Color && s.Size == font.Size && s.BackColor == font.BackColor &&
        s.Style == flags)
      styleNo = i;  // the last equal one
  }
  if (styleNo < 0) {
    rv::TFontInfo* s = texts.AddFont(font.Name, font.Size, font.Color, font.BackColor, flags);
    s->Unicode = true;
    // The new style stands at the end of the list, which gives its number.
    styleNo = texts.Count() - 1;
  }
  rve->AddNL(AText, styleNo, AL);
  // Appending does not lay the text out; the line takes its place only with this call.
  rve->Format();
  UpdateToolBarState();
}

void TMyRichEdit::AddCRLF() {
  // Style 0 is the panel font, so the empty line gets that font's height.
  rve->AddNL(QString(), 0, 0);
  rve->Format();
  UpdateToolBarState();
}

namespace {

// The picture of a file; a file that is no picture raises an error naming it.
std::unique_ptr<rv::TGraphic> LoadPicture(const QString& AFileName) {
  std::unique_ptr<rv::TGraphic> picture = rv::CurrentGraphicHandler().LoadFromFile(AFileName);
  if (!picture || picture->Empty()) throw ELEDScreenError(LangText(QStringLiteral("提示框/无法打开文件"), {AFileName}));
  return picture;
}

}  // namespace

// Takes the picture over and appends it to the document. A null picture is ignored here, whereas
// the overload taking a file name raises an error for a file it cannot use.
void TMyRichEdit::AddPictrue(std::unique_ptr<rv::TGraphic> APictrue, int AL) {
  if (!APictrue) return;
  rve->AddPictureEx(rv::TRVAnsiString(), std::move(APictrue), AL, rv::rvvaBaseline);
  rve->Format();
  UpdateToolBarState();
}

void TMyRichEdit::AddPictrue(const QString& AFileName, int AL) { AddPictrue(LoadPicture(AFileName), AL); }

QStringList TMyRichEdit::SaveToBitmap(QImage& ABitmap, int PageWidth, int PageHeight, bool bSaveByRve) {
  return FHost->SaveToBitmap(ABitmap, PageWidth, PageHeight, bSaveByRve);
}
void TMyRichEdit::SaveToBitmapLine(QImage& ABitmap, bool ASaveByRve) { FHost->SaveToBitmapLine(ABitmap, ASaveByRve); }
void TMyRichEdit::SaveToBmp_Continue(QImage& ABitmap, int AParam, bool ASaveByRve, bool AbVertical, int ARotate,
                                     int AAlign) {
  FHost->SaveToBmp_Continue(ABitmap, AParam, ASaveByRve, AbVertical, ARotate, AAlign);
}

// ---- commands ----

void TMyRichEdit::btnNewClick() {
  rve->Clear();
  rve->Format();
  // Clearing is no editing step of the editor: the host hears of it here.
  DoChange();
}

// The ending of the name picks the loader: a document replaces the text, while a spreadsheet is
// imported into it as a table. The comparison respects upper and lower case, and a name with
// another ending does nothing.
void TMyRichEdit::OpenFile(const QString& AFileName) {
  if (AFileName.endsWith(QStringLiteral(".rvf"))) {
    // Loaded aside: a file that does not load keeps the user's text.
    const QByteArray before = FHost->SaveRVF();
    // The editor stays on the background its host gave it: a file saved on a light one would otherwise
    // give its text that background, and every dot of the area would light.
    const TColor back = BackGroundColor();
    QFile file(AFileName);
    bool loaded = false;
    try {
      if (!file.open(QIODevice::ReadOnly)) throw ELEDScreenError(file.errorString());
      FHost->LoadRVF(file.readAll());
      loaded = true;
    } catch (const Exception&) {
      // A failed load may have left the document half changed, so the copy taken before is loaded
      // back.
      FHost->LoadRVF(before);
      // lifetime: the panel lives as long as the main window or dialog holding it; the box is modal
      ShowMessage(TMsgKind::mkError, QString(), LangText(QStringLiteral("提示框/无法打开文件"), {AFileName}));
    }
    // Done after success and failure alike, since LoadRVF was used in both cases and may have
    // brought its own background, styles and direction.
    SetBackGroundColor(back);
    KeepRVSUnicode();
    UpdateToolBarState();
    // A loaded file is no editing step of the editor: without this the host would keep the old text
    // while the panel shows the file's.
    if (loaded) DoChange();
  } else if (AFileName.endsWith(QStringLiteral(".xls")) || AFileName.endsWith(QStringLiteral(".xlsx"))) {
    const QByteArray before = FHost->SaveRVF();
    // lifetime: the panel lives as long as the window holding it, which outlives the modal box
    ImportSpreadsheetTable(*rve, AFileName, ColorType, FslTabelLoad);
    UpdateToolBarState();
    // Whether the import was cancelled or failed is not asked; comparing the saved form before and
    // after shows if a table really came in.
    if (FHost->SaveRVF() != before) DoChange();
  }
}

void TMyRichEdit::btnOpenClick() {
  // lifetime: the panel lives as long as the main window or dialog holding it; the box is modal
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), QString(),
                                   FwsRvfFiles + QStringLiteral(" (*.rvf;*.xls;*.xlsx)|*.rvf;*.xls;*.xlsx")});
  if (!name.isEmpty()) OpenFile(name);
}

void TMyRichEdit::btnSaveClick() {
  // lifetime: the panel lives as long as the main window or dialog holding it; the box is modal
  QString name = ChooseFile({TFileDialogKind::fdSave, QString(), QString(),
                             FwsRvfFiles + QStringLiteral(" (*.rvf)|*.rvf")});
  if (name.isEmpty()) return;
  // OpenFile goes by this ending, so "text" is saved as "text.rvf" and can be opened again.
  if (!name.endsWith(QStringLiteral(".rvf"))) name += QStringLiteral(".rvf");
  // A file that cannot be written keeps what it held; the user hears why.
  try {
    SaveToFile(name, false);
  } catch (const Exception& e) {
    ShowMessage(TMsgKind::mkError, QString(), e.Message());
  }
}

void TMyRichEdit::btnPictureClick() {
  // lifetime: the panel lives as long as the main window or dialog holding it; the box is modal
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), QString(),
                                   QStringLiteral("All (*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.ico)|"
                                                  "*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.ico")});
  if (name.isEmpty()) return;
  std::unique_ptr<rv::TGraphic> loaded;
  try {
    loaded = LoadPicture(name);
  } catch (const Exception& e) {
    ShowMessage(TMsgKind::mkError, QString(), e.Message());
    return;
  }
  // A graphic of the picture's own class, which the document owns.
  std::unique_ptr<rv::TGraphic> picture = loaded->NewOfSameClass();
  picture->Assign(*loaded);
  // Goes in at the caret as an edit by the user, unlike AddPictrue, which appends to the end.
  rve->InsertPicture(rv::TRVAnsiString(), std::move(picture), rv::rvvaBaseline);
}

TF_SetTable& TMyRichEdit::SetTableDialog() {
  // Built at first use and kept, so the captions that ApplyCaptions gives it are still there when
  // the user inserts a table.
  if (!F_SetTable) F_SetTable = std::make_unique<TF_SetTable>(this);
  return *F_SetTable;
}

void TMyRichEdit::btnTableClick() {
  TF_SetTable& dialog = SetTableDialog();
  dialog.ShowDefaults();
  // The dialog offers the colours of the toolbar's list. They are copied at each opening, because
  // that list and its names may have changed since the last one.
  dialog.edtBoderColor->ClearItems();
  for (int i = 0; i < cboForeColor->count(); ++i)
    dialog.edtBoderColor->AddColor(cboForeColor->itemText(i), cboForeColor->Colors(i));
  dialog.edtBoderColor->SetSelected(FFont.Color);
  FitItems(dialog.edtBoderColor, 92);  // its width in the dialog, or what the longest name needs
  if (RunDialog(dialog) != QDialog::Accepted) return;
  const int width = int(dialog.edtBorderWidth->GetIntValue());
  const TColor color = dialog.edtBoderColor->Selected();
  auto table = std::make_unique<rv::TRVTableItemInfo>(int(dialog.edtRow->GetIntValue()),
                                                      int(dialog.edtCol->GetIntValue()), rve->RVData.get());
  table->SetColor(clNone);
  table->SetBorderStyle(rv::rvtbColor);
  table->SetCellBorderStyle(rv::rvtbColor);
  table->SetBorderColor(color);
  table->SetCellBorderColor(color);
  table->SetBorderWidth(width);
  table->SetCellBorderWidth(width);
  // With no spacing and no padding the cells lie directly against each other, and the borders
  // alone separate them.
  table->SetBorderVSpacing(0);
  table->SetBorderHSpacing(0);
  table->SetCellVSpacing(0);
  table->SetCellHSpacing(0);
  table->SetCellPadding(0);
  // Each cell asks for a width of 100, so a new table with three columns asks for 300 and an empty
  // cell still has room for the caret.
  for (int r = 0; r < table->RowCount(); ++r)
    for (int c = 0; c < table->ColCount(); ++c) table->Cells(r, c)->SetBestWidth(100);
  rve->InsertItem(QString(), std::move(table));
}

// Stretches the selection so that a link at either end is covered whole: with "cd" selected in the
// link "abcdef", all of "abcdef" becomes selected. Without this a new target could split the link
// in two.
void TMyRichEdit::WidenSelectionToLinks() {
  rv::TCustomDaruZadeEdit* ed = rve->GetTopLevelEditor();
  rv::TCustomRVData& data = *ed->RVData;
  auto isLink = [&](int itemNo) {
    const int styleNo = ed->GetItemStyle(itemNo);
    return styleNo >= 0 && rvs->TextStyles().Items(styleNo)->Jump;
  };
  // Without a selection both ends start at the caret, and a caret inside a link thereby selects
  // that link.
  int startNo = ed->CurItemNo(), startOffs = ed->OffsetInCurItem(), endNo = startNo, endOffs = startOffs;
  if (ed->SelectionExists()) {
    ed->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
  } else if (startNo < 0 || !isLink(startNo) || startOffs <= data.GetOffsBeforeItem(startNo) ||
             startOffs >= data.GetOffsAfterItem(startNo)) {
    // Only a caret inside a link stands for the link; at its edges a new link may go in beside it.
    return;
  }
  // Each end is widened by itself, so a selection from the middle of one link to the middle of
  // another covers both.
  if (isLink(startNo)) startOffs = data.GetOffsBeforeItem(startNo);
  if (isLink(endNo)) endOffs = data.GetOffsAfterItem(endNo);
  ed->SetSelectionBounds(startNo, startOffs, endNo, endOffs);
}

// Edits the link under the caret or selection, or inserts a new one. The selection is widened
// first and the dialog filled from it; afterwards new text replaces the selection, unchanged text
// only gets a new style and target, and without a selection the text is inserted at the caret.
void TMyRichEdit::btnLinkClick() {
  // Inside a table cell being edited, positions, selection and items are the cell's own.
  rv::TCustomDaruZadeEdit* ed = rve->GetTopLevelEditor();
  TfmInsertLink dialog(this);
  dialog.LoadLanguage(FwsText, FwsLocal);
  if (!FwsOK.isEmpty()) dialog.Button1->SetCaption(FwsOK);
  if (!FwsCancel.isEmpty()) dialog.Button2->SetCaption(FwsCancel);
  if (!FwsLinkTitle.isEmpty()) dialog.setWindowTitle(FwsLinkTitle);
  QString target;
  // Must come before the text is read, so that the dialog shows the whole link and not the
  // selected part of it.
  WidenSelectionToLinks();
  QString text = ed->GetSelText();
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  const bool selected = ed->SelectionExists();
  if (selected) {
    ed->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    // The first item with a target supplies both the target and the text shown; targets of later
    // items in the selection are not looked at.
    for (int i = startNo; i <= endNo; ++i) {
      const QString tag = TagText(ed->GetItemTag(i));
      if (!tag.isEmpty()) {
        target = tag;
        text = ed->GetItemText(i);
        break;
      }
    }
  } else {
    // Nothing is selected, so the dialog starts with sample values the user can overwrite.
    text = QStringLiteral("Tavrino");
    target = QStringLiteral("http://www.example.com");
  }
  dialog.edtText->setText(text);
  dialog.edtLink->setText(target);
  // lifetime: the panel lives as long as the window holding it, which outlives the modal box
  if (RunDialog(dialog) != QDialog::Accepted) return;
  const QString newText = dialog.edtText->text(), newTarget = dialog.edtLink->text();
  if (selected) {
    // An emptied target removes the link: the items get a number in place of a text, which TagText
    // reads as no target, and the style goes back to plain.
    const rv::TRVTag tag = newTarget.isEmpty() ? rv::TRVTag(int32_t{0}) : rv::TRVTag(newTarget);
    const int code = newTarget.isEmpty() ? tcPlain : tcLink;
    // Style, targets and text change back in one step.
    ed->BeginUndoGroup(rv::rvutTag);
    ed->SetUndoGroupMode(true);
    // Closes the undo group on each way out, including the early return below; a group left open
    // would draw later edits into the same step.
    const auto groupOff = qScopeGuard([ed] { ed->SetUndoGroupMode(false); });
    if (newText != text) {
      int styleNo = -1;
      // The style is set first, because the inserted text takes the current one.
      StyleConversion(rve->CurTextStyleNo(), code, styleNo);
      rve->SetCurTextStyleNo(styleNo);
      ed->InsertStringWTag(newText, tag);
      return;
    }
    ApplyTextConversion(code);
    // Read again, because changing the style can split or join items, and the earlier item numbers
    // may then point elsewhere.
    ed->GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    rv::TCustomRVData& data = *ed->RVData;
    // The selection may start at the end of the item before the link and end at the start of the one after.
    if (startNo < endNo && startOffs >= data.GetOffsAfterItem(startNo)) ++startNo;
    // Together with the line above this drops items the selection only touches at their edge;
    // otherwise plain neighbours would get the link's target.
    if (endNo > startNo && endOffs <= data.GetOffsBeforeItem(endNo)) --endNo;
    for (int i = startNo; i <= endNo; ++i)
      if (ed->GetItemStyle(i) >= 0) ed->SetItemTagEd(i, tag);
  } else if (!newTarget.isEmpty()) {
    int link = -1;
    StyleConversion(rve->CurTextStyleNo(), tcLink, link);
    rve->SetCurTextStyleNo(link);
    ed->InsertStringWTag(newText, newTarget);
  } else {
    // With no selection and no target there is neither a link to remove nor one to insert.
    rz::Beep();
  }
}

// ---- the table menu ----

QAction* TMyRichEdit::TableMenuItem(int Tag) const {
  // Looks the item up by its stored tag and not by position, as the list here is in menu order for
  // the first seven only partly in tag order; an unknown tag gives null.
  for (QAction* a : {mitRowsAbove, mitRowsBelow, mitColsLeft, mitColsRight, mitDelRows, mitDelColumns, mitMergeCells,
                     mitUmRows, mitUmCols, mitUmRowsAndCols, mitSplitVertically, mitSplitHorizontally})
    if (a->data().toInt() == Tag) return a;
  return nullptr;
}

void TMyRichEdit::RightMenuPopup() {
  rv::TCustomDaruZadeEdit* editor = nullptr;
  rv::TRVTableItemInfo* table = nullptr;
  // These stay false when the caret is not in a table, which disables the whole set of commands.
  bool selected = false, canMerge = false, rectangular = false;
  if (rve->GetCurrentItemEx(editor, table)) {
    int top = 0, left = 0, colSpan = 0, rowSpan = 0, row = 0, col = 0;
    selected = table->GetNormalizedSelectionBounds(true, top, left, colSpan, rowSpan);
    canMerge = table->CanMergeSelectedCells(true);
    // Splitting and unmerging need either a block of cells that could be merged or a single cell
    // open for editing; a selection that is neither leaves them disabled.
    rectangular = selected && (canMerge || table->GetEditedCell(row, col) != nullptr);
  }
  for (QAction* a : {mitRowsAbove, mitRowsBelow, mitColsLeft, mitColsRight, mitDelRows, mitDelColumns})
    a->setEnabled(selected);
  mitMergeCells->setEnabled(canMerge);
  for (QAction* a : {mitUmRows, mitUmCols, mitUmRowsAndCols, mitSplitVertically, mitSplitHorizontally})
    a->setEnabled(rectangular);
}

// Gives 0 both when the dialog is cancelled and when the input is refused, and the caller takes 0
// as nothing to do.
int TMyRichEdit::AskSplitCount(bool Vertically) {
  TInputQueryForm dialog(Vertically ? QStringLiteral("Split Vertically") : QStringLiteral("Split Horizontally"),
                         Vertically ? QStringLiteral("Columns (in each selected cell):")
                                    : QStringLiteral("Rows (in each selected cell):"),
                         QStringLiteral("2"), this);
  if (RunDialog(dialog) != QDialog::Accepted) return 0;
  // The table dialog's range: a huge count would build millions of cells.
  const int count = ToIntOr(dialog.edtValue->text(), 0);
  // Text that is not a number has become 0 by now, so "abc", "0" and "101" are all refused with a
  // beep.
  if (count >= 1 && count <= 100) return count;
  rz::Beep();
  return 0;
}

void TMyRichEdit::TableMenuClick(int Tag) {
  using rv::TRVTableCommand;
  static const TRVTableCommand kCommands[] = {
      TRVTableCommand::InsertRowsAbove, TRVTableCommand::InsertRowsBelow, TRVTableCommand::InsertColsLeft,
      TRVTableCommand::InsertColsRight, TRVTableCommand::DeleteRows,      TRVTableCommand::DeleteCols,
      TRVTableCommand::MergeCells,      TRVTableCommand::UnmergeRows,     TRVTableCommand::UnmergeCols,
      TRVTableCommand::Unmerge,         TRVTableCommand::SplitVertically, TRVTableCommand::SplitHorizontally};
  // Tags count from 1 and the array from 0: tag 8 runs kCommands[7], UnmergeRows. Tags outside 1
  // to 12 are ignored.
  if (Tag < 1 || Tag > int(std::size(kCommands))) return;
  rv::TCustomDaruZadeEdit* editor = nullptr;
  rv::TRVTableItemInfo* table = nullptr;
  // Checked before the question below, so the user is not asked for a count when no table can be
  // changed.
  if (!rve->CanChange() || !rve->GetCurrentItemEx(editor, table)) return;
  // Only the two split commands ask for a count; the others are passed this value without asking.
  int count = 2;
  if (Tag == 11 || Tag == 12) {
    count = AskSplitCount(Tag == 11);
    if (count == 0) return;
  }
  rv::RunTableCommand(*rve, kCommands[Tag - 1], count);
}

// Dialogs of this panel that go through here can be run by the owner instead of exec();
// DialogRunner must then return QDialog::Accepted for a confirmed dialog, as the callers compare
// with it.
int TMyRichEdit::RunDialog(QDialog& ADialog) { return DialogRunner ? DialogRunner(ADialog) : ADialog.exec(); }

bool TMyRichEdit::eventFilter(QObject* watched, QEvent* event) {
  // The editor and an open table cell's editor, which has the keys while the caret is in the cell.
  const bool editor = watched == rve || dynamic_cast<rv::TCustomDaruZadeEdit*>(watched);
  if (editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Control has to be the only modifier, so Ctrl+Shift+A still reaches the editor.
    if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
      // In a cell: all of the cell's text; selecting the whole document would close the cell's editor
      // under its own key.
      static_cast<rv::TCustomDaruZadeEdit*>(watched)->SelectAll();
      UpdateToolBarState();
      // The key is used up here, so the editor does not handle it a second time.
      return true;
    }
  }
  if (editor && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Acts on the release, because at the press the typed character is not in the text yet.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) EndTypedLink();
  }
  return rz::TRzPanel::eventFilter(watched, event);
}

// ---- languages ----

void TMyRichEdit::ApplyCaptions(const QStringList& sl, bool Hints) {
  // A name that sl lacks gives an empty text, and the control's caption becomes empty with it, so
  // the list should hold all the names used here.
  const auto value = [&sl](const char16_t* name) { return NameValue(sl, QString::fromUtf16(name)); };
  // LoadLanguageEX passes false for Hints, and the tool tips then keep their earlier texts.
  const auto tip = [Hints](QWidget* w, const QString& text) {
    if (Hints) w->setToolTip(text);
  };
  for (const auto& [l, name] : {std::pair{lbWordSpace, u"字间距"}, {lbLineSpace, u"行间距"}, {lbRotate, u"角度"}}) {
    l->SetCaption(value(name));
    tip(l, value(name));
  }
  SetTableDialog().LoadLanguage(value(u"行"), value(u"列"), value(u"边框"), value(u"颜色"), value(u"确定"),
                                value(u"取消"), value(u"插入表格"));
  // Kept as text because the link dialog is built anew at each use; btnLinkClick passes them on.
  FwsText = value(u"文本");
  FwsLocal = value(u"链接");
  FwsOK = value(u"确定");
  FwsCancel = value(u"取消");
  FwsLinkTitle = value(u"插入链接");
  // Unlike the other captions this one keeps its earlier text when the list has none, as the file
  // dialogs build their filters from it.
  if (const QString files = value(u"RVF文件"); !files.isEmpty()) FwsRvfFiles = files;
  for (const auto& [c, name] : {std::pair{cbRightToLeft, u"从右到左"}, {cbHorizontalToVertical, u"从上到下"}}) {
    c->SetCaption(value(name));
    tip(c, value(name));
  }
  const std::pair<QMenu*, const char16_t*> menus[] = {
      {mpdTable1, u"表格"}, {insert1, u"插入"}, {delete1, u"删除"}, {Split1, u"拆分单元格"}, {UnMerge1, u"取消合并"}};
  for (const auto& [m, name] : menus) m->setTitle(value(name));
  const std::pair<QAction*, const char16_t*> items[] = {
      {mitRowsAbove, u"行上插入"},  {mitRowsBelow, u"行下插入"},       {mitColsLeft, u"行左插入"},
      {mitColsRight, u"行右插入"},  {mitDelRows, u"删除行"},           {mitDelColumns, u"删除列"},
      {mitMergeCells, u"合并单元格"}, {mitSplitVertically, u"水平拆分"}, {mitSplitHorizontally, u"竖直拆分"},
      {mitUmRows, u"取消合并行"},   {mitUmCols, u"取消合并列"},       {mitUmRowsAndCols, u"取消合并行和列"}};
  for (const auto& [a, name] : items) a->setText(value(name));
  // Labels and check boxes may have changed their width with the captions, so the row is laid out
  // again.
  updatePos();
}

void TMyRichEdit::LoadLanguage(const QStringList& sl) {
  ApplyCaptions(sl, true);
  // The colour names change with the language, so the boxes are renamed first and then fitted to
  // the longer or shorter names.
  NameColors(cboForeColor);
  NameColors(cboBackColor);
  FitColorLists();
  const std::pair<QWidget*, const char16_t*> hints[] = {
      {btnOpen, u"打开"},        {btnLeft, u"居左"},       {btnCenter, u"居中"},       {btnRight, u"居右"},
      {btnJustify, u"默认对齐"}, {btnIndentDec, u"减小缩进"}, {btnIndentInc, u"增加缩进"}, {btnBold, u"粗体"},
      {btnItalic, u"斜体"},      {btnUnderLine, u"下划线"}, {cboFonts, u"字体"},      {cboFontSizes, u"字体大小"},
      {cboForeColor, u"字颜色"}, {cboBackColor, u"字背景色"}};
  for (const auto& [w, name] : hints) w->setToolTip(NameValue(sl, QString::fromUtf16(name)));
  // Collects the lines the spreadsheet import needs. They come out in the order of the names
  // below, whatever their order in sl, and a name without a line is left out.
  FslTabelLoad.clear();
  for (const char* name : {"Caption", "WorkList", "Row", "Col", "Border", "Color", "OK", "Cancel"})
    for (const QString& line : sl)
      if (line.section(QLatin1Char('='), 0, 0) == QLatin1String(name)) FslTabelLoad << line;
}

void TMyRichEdit::LoadLanguageEX(const QString& AWordSpace, const QString& ALineSpace, const QString& ARotate,
                                 const QString& ARow, const QString& ACol, const QString& ABold, const QString& AColor,
                                 const QString& AOK, const QString& ACancel, const QString& ATitle,
                                 const QString& AText, const QString& ALocal, const QString& ARightToLeft,
                                 const QString& ATopTobottom, const QString& AmpdTable1, const QString& Ainsert1,
                                 const QString& AmitRowsAbove, const QString& AmitRowsBelow,
                                 const QString& AmitColsLeft, const QString& AmitColsRight, const QString& Adelete1,
                                 const QString& AmitDelRows, const QString& AmitDelColumns,
                                 const QString& AmitMergeCells, const QString& ASplit1,
                                 const QString& AmitSplitHorizontally, const QString& AmitSplitVertically,
                                 const QString& AUnMerge1, const QString& AmitUmRows, const QString& AmitUmCols,
                                 const QString& AmitUmRowsAndCols) {
  // Pairs each argument with the name ApplyCaptions looks for, so both ways of setting the
  // language share one path; ABold, for one, supplies the border caption. The pairs hold
  // references, which is sound because the arguments outlive this call.
  const std::pair<const char16_t*, const QString&> texts[] = {
      {u"字间距", AWordSpace},         {u"行间距", ALineSpace},         {u"角度", ARotate},
      {u"行", ARow},                   {u"列", ACol},                   {u"边框", ABold},
      {u"颜色", AColor},               {u"确定", AOK},                  {u"取消", ACancel},
      {u"插入表格", ATitle},           {u"文本", AText},                {u"链接", ALocal},
      {u"从右到左", ARightToLeft},     {u"从上到下", ATopTobottom},     {u"表格", AmpdTable1},
      {u"插入", Ainsert1},             {u"行上插入", AmitRowsAbove},    {u"行下插入", AmitRowsBelow},
      {u"行左插入", AmitColsLeft},     {u"行右插入", AmitColsRight},    {u"删除", Adelete1},
      {u"删除行", AmitDelRows},        {u"删除列", AmitDelColumns},     {u"合并单元格", AmitMergeCells},
      {u"拆分单元格", ASplit1},        {u"竖直拆分", AmitSplitHorizontally}, {u"水平拆分", AmitSplitVertically},
      {u"取消合并", AUnMerge1},        {u"取消合并行", AmitUmRows},     {u"取消合并列", AmitUmCols},
      {u"取消合并行和列", AmitUmRowsAndCols}};
  QStringList sl;
  // An "=" inside a text does no harm, as NameValue splits only at the first one.
  for (const auto& [name, text] : texts) sl << QString::fromUtf16(name) + QLatin1Char('=') + text;
  ApplyCaptions(sl, false);
}

QStringList RichEditLanguageLines() {
  const TDMServices* dm = TDMServices::Instance();
  QStringList lines;
  // The lines of the first group come first, and NameValue takes the first match, so they win over
  // the same name in the second. A missing service, language or group adds nothing, and the result
  // may be empty.
  for (const char16_t* group : {u"RVE", u"导入表格界面"})
    if (const IFreeNode node = dm && dm->Language ? dm->Language->SelectSingleNode(QString::fromUtf16(group)) : IFreeNode())
      for (int i = 0; i < node->ChildCount(); ++i)
        lines << node->ChildNodes(i)->NodeName() + QLatin1Char('=') + node->ChildNodes(i)->Text();
  return lines;
}

}  // namespace tavrino
