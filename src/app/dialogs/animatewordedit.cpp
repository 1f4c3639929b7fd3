/*
 * Lets the user type formatted text and turns it into an animated GIF for one area of the screen
 * document. The same form serves as a small embedded preview and, after a double click on the
 * preview, as a modal editor that returns to its place when closed. An edit restarts a short
 * timer; when that fires, the text is drawn to a bitmap on the spot, a background job builds the
 * frames, and Deliver stores the GIF in the area and plays it if that area is still the current
 * one. Areas are known by key and looked up again at each stage, because one may disappear in
 * between. FUpdating must be set while code fills the controls or the editor, or their change
 * handlers would take it for user input.
 */
#include "app/dialogs/animatewordedit.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScopedValueRollback>
#include <cmath>

#include "app/base/backgroundwork.h"
#include "app/base/colornames.h"
#include "app/base/followlanguage.h"
#include "app/base/guarded.h"
#include "app/dialogs/styleconvert.h"
#include "controls/composite/toolbar.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "gif/gifimage.h"
#include "ledscreen/base/animationaid.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/coolwordeffects.h"
#include "ledscreen/render/richtextrender.h"
#include "ledscreen/screen/effectregistry.h"
#include "platform/base/clock.h"
#include "platform/base/timer.h"
#include "platform/graphics/fontsubst.h"
#include "platform/system/dmservices.h"
#include "richtext/edit/rvedit.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino {
namespace {

// The first two are the form's size in pixels. kDefaultLevel is the speed the constructor puts
// into seAnimateSpeed, and kDelay is the delay given to the lone black frame of an empty word.
constexpr int kFormWidth = 680, kFormHeight = 440, kDefaultLevel = 10;
constexpr int kMinStep = -3, kMaxStep = 3, kDelay = 30;

// The width a toolbar needs to hold its shown controls in one row.
int ToolbarRowWidth(rz::TRzToolbar& Toolbar) {
  // Counts the margin on both sides. isHidden() looks at a control's own flag, so controls still
  // count while the form around them is off screen, which is the case when ImgShowDblClick
  // measures; isVisible() would give false for all of them there.
  int row = 2 * Toolbar.Margin();
  for (int i = 0; i < Toolbar.ToolbarControls().Count(); ++i)
    if (const QWidget* c = Toolbar.ToolbarControls().Items(i).Control; c && !c->isHidden()) row += c->width();
  return row;
}

// Shared by the form's editor and by BuildStoredWordGif. Both have to read and write documents
// with the same options, or a stored word could load differently from the way it was edited.
constexpr rv::TRVFOptions kWordRVFOptions = rv::rvfoSavePicturesBody | rv::rvfoSaveControlsBody |
                                            rv::rvfoConvUnknownStylesToZero | rv::rvfoConvLargeImageIdxToZero |
                                            rv::rvfoSaveBinary | rv::rvfoSaveTextStyles | rv::rvfoSaveParaStyles |
                                            rv::rvfoSaveDocProperties | rv::rvfoLoadDocProperties;

QByteArray GifBytes(gif::TGIFImage& AGif) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  AGif.SaveToStream(buffer);
  return buffer.data();
}

// Copies the tree depth first: a list entry recurses, a box entry is copied by value. Entries are
// appended to ADest, so a destination already in use has to be cleared first, as Deliver does with
// FAllInfo.
void CopyTxtInfo(TTxtInfo& ADest, const TTxtInfo& ASource) {
  ADest.FInfo = ASource.FInfo;
  for (const TTxtEntry& e : ASource.FItems) {
    if (const TTxtInfo* list = e.List())
      CopyTxtInfo(ADest.AddList(e.Name), *list);
    else if (const TMyFontInfo* box = e.Box())
      ADest.AddBox(e.Name) = *box;
  }
}

// How many frames an effect appends, for showing how far a rebuild is: the table's counts, and for the
// effects that show characters one by one the most each character can take.
int ExpectedFrames(TGifMode AMode, const TTxtInfo& AInfo, int AWidth, int AHeight) {
  // Indexed by the effect's number, for the effects whose length does not depend on the text.
  // Effects numbered past the end of the table are counted per character below, so a new effect
  // placed among the first ones needs its entry here.
  static constexpr int kFixed[] = {21, 38, 30, 31, 61, 21, 20, 20, 21, 9, 30, 30, 30, 20, 70, 31, 31};
  const int mode = int(AMode);
  if (mode < 0 || mode > int(TGifMode::VerbatimCurtainB)) return 1;
  if (mode < int(std::size(kFixed))) return kFixed[mode];
  // The top level holds lines and each line's list holds its characters, so the sum is the number
  // of characters in the whole word.
  int chars = 0;
  for (const TTxtEntry& line : AInfo.FItems)
    if (const TTxtInfo* l = line.List()) chars += int(l->FItems.size());
  // The larger of text height and area height is taken, since a character may have to travel the
  // full height of either.
  const int width = AInfo.FInfo.FSize.width(), height = std::max(AInfo.FInfo.FSize.height(), AHeight);
  int each = 7;
  // Moves are estimated in steps of 16 pixels across or 8 down, rounded up, plus one. With a width
  // of 128 that is (128 + 15) / 16 + 1 = 9 frames a character; with a height of 32 it is (32 + 7)
  // / 8 + 1 = 5, so ten characters make 50.
  switch (AMode) {
    case TGifMode::VerbatimZoom:
    case TGifMode::VerbatimGrow: each = 11; break;
    case TGifMode::VerbatimMoveL:
    case TGifMode::VerbatimMoveR: each = (std::max(width, AWidth) + 15) / 16 + 1; break;
    case TGifMode::VerbatimMoveT:
    case TGifMode::VerbatimMoveB: each = (height + 7) / 8 + 1; break;
    default: break;
  }
  // At least 1, because BuildWordGif divides by this number and a word without characters would
  // give 0.
  return std::max(1, chars * each);
}

}  // namespace

// A deep copy, so that a background build can work on its own layout data while the form refills
// FAllInfo.
std::unique_ptr<TTxtInfo> CloneTxtInfo(const TTxtInfo& AInfo) {
  auto copy = std::make_unique<TTxtInfo>();
  CopyTxtInfo(*copy, AInfo);
  return copy;
}

// Returns a GIF object in every case: without a usable bitmap it holds a single black frame of at
// least 1 by 1 pixel. AProgress gets a percentage and answers whether to go on; it may be empty,
// as it is for the builds that run without background work.
std::unique_ptr<gif::TGIFImage> BuildWordGif(const QImage& ABitmap, TTxtInfo& AInfo, TGifMode AMode, int AWidth,
                                             int AHeight, const std::function<bool(int Percent)>& AProgress) {
  auto result = std::make_unique<gif::TGIFImage>();
  if (!ABitmap.isNull() && ABitmap.height() > 0) {
    TCoolWordOptions options;
    if (AProgress) {
      const int expected = ExpectedFrames(AMode, AInfo, AWidth, AHeight);
      // The expected count is an estimate that the real one may exceed, so the figure is held at
      // 99. For example, 30 frames of an expected 40 report 75, and 45 of 40 still report 99.
      options.Progress = [&AProgress, expected](int AFrames) { return AProgress(std::min(99, AFrames * 100 / expected)); };
    }
    BuildGifByMode(*result, ABitmap, AMode, AInfo, AHeight, options);
  } else
    AddGifFrame(*result, BlackFrame(std::max(1, AWidth), std::max(1, AHeight)), false, kDelay);
  return result;
}

// Builds the GIF from a stored document without touching the form. Returns null when the document
// holds an item that is not text, so callers must check the result.
std::unique_ptr<gif::TGIFImage> BuildStoredWordGif(const QByteArray& APacked, TGifMode AMode, int AWidth,
                                                   int AHeight) {
  // A document of its own, set up as the editor's, so that the frames come out as an edit would build them.
  TRichEditHost host(std::make_unique<rv::TDaruZadeEdit>());
  host.rve().RVFOptions = kWordRVFOptions;
  host.SetBackGroundColor(clBlack);
  // The same starting style as the form's editor is expected to have; it is set before loading so
  // that text relying on the first style comes out alike.
  rv::TFontInfo& first = *host.rvs().TextStyles().Items(0);
  first.FontName = QStringLiteral("Tahoma");
  first.Size = 10;
  first.Color = clRed;
  first.BackColor = clBlack;
  // QBuffer works on a non-const byte array, hence the local copy, which has to outlive the
  // stream.
  QByteArray packed = APacked;
  QBuffer stream(&packed);
  stream.open(QIODevice::ReadOnly);
  host.LoadFromStream(&stream, true);
  KeepTextStylesUnicode(host.rvs());
  for (int i = 0; i < host.rve().ItemCount(); ++i)
    if (host.rve().GetItemStyle(i) < 0) return nullptr;  // the editor keeps the previous GIF for these
  QImage bitmap;
  TTxtInfo info;
  DrawRichTextLines(bitmap, info, host.rve(), AWidth, false, 0, true);
  return BuildWordGif(bitmap, info, AMode, AWidth, AHeight);
}

TfrmAnimateWord::TfrmAnimateWord(QWidget* parent) : QDialog(parent), FGif(std::make_unique<gif::TGIFImage>()) {
  setObjectName(QStringLiteral("frmAnimateWord"));
  setWindowTitle(QStringLiteral("炫酷字编辑"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  resize(kFormWidth, kFormHeight);

  auto editor = std::make_unique<rv::TDaruZadeEdit>();
  // The host takes ownership of the editor. Rve and rvs are plain pointers into it and stay valid
  // as long as FHost lives.
  Rve = editor.get();
  FHost = std::make_unique<TRichEditHost>(std::move(editor));
  rvs = &FHost->rvs();
  // RTF pasted or dropped into a cool word keeps the form's one style and only what a word can show:
  // no notes, numbering fields or bookmarks, and highlights as plain colours.
  rv::TRVRTFReaderProperties& rtf = Rve->RTFReadProperties();
  rtf.SetTextStyleMode(rv::rvrsUseSpecified);
  rtf.SetParaStyleMode(rv::rvrsUseSpecified);
  rtf.SetIgnoreNotes(true);
  rtf.SetIgnoreSequences(true);
  rtf.SetIgnoreBookmarks(true);
  rtf.SetConvertHighlight(rv::rtfhlFixedColors);
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  CreateToolbars();

  ImgShow = new QLabel(this);
  ImgShow->setObjectName(QStringLiteral("ImgShow"));
  // ShowWordFrame draws at the area's real pixel size; the label, which is FSize times as large,
  // stretches the picture to fit.
  ImgShow->setScaledContents(true);
  ImgShow->setAutoFillBackground(true);
  QPalette black = ImgShow->palette();
  black.setColor(QPalette::Window, Qt::black);
  ImgShow->setPalette(black);
  // The filter is how a double click on the preview reaches ImgShowDblClick.
  ImgShow->installEventFilter(this);
  lbBuilding = new rz::TRzLabel(this);
  lbBuilding->setObjectName(QStringLiteral("lbBuilding"));
  lbBuilding->hide();

  // Qt keeps a widget with this attribute off the screen, so it is cleared before the editor is
  // placed on its panel and shown.
  Rve->setAttribute(Qt::WA_DontShowOnScreen, false);
  Rve->setParent(plRve);
  Rve->setObjectName(QStringLiteral("Rve"));
  Rve->EditorOptions = rv::rvoClearTagOnStyleApp | rv::rvoCtrlJumps | rv::rvoWantTabs;
  Rve->RVFOptions = kWordRVFOptions;
  Rve->SetUndoLimit(-1);
  Rve->installEventFilter(this);
  FHost->SetBackGroundColor(clBlack);
  // Style 0 is what new text starts with, so it takes the form's default font. KeepRVSUnicode
  // follows because the style has just been changed.
  rv::TFontInfo& first = *rvs->TextStyles().Items(0);
  first.FontName = CurFont.Name;
  first.Size = CurFont.Size;
  first.Color = CurFont.Color;
  first.BackColor = CurFont.BackColor;
  KeepRVSUnicode();
  // ApplyStyleConversion and ApplyParaStyleConversion come back through these two handlers, with
  // the code of the pressed control as userData; the handler answers with the number of the style
  // to use instead.
  Rve->OnStyleConversion = [this](rv::TCustomDaruZadeEdit*, int styleNo, int userData, bool, int& newStyleNo) {
    StyleConversion(styleNo, userData, newStyleNo);
  };
  Rve->OnParaStyleConversion = [this](rv::TCustomDaruZadeEdit*, int styleNo, int userData, bool, int& newStyleNo) {
    ParaStyleConversion(styleNo, userData, newStyleNo);
  };
  Rve->OnChange = [this](rv::TCustomDaruZadeEdit*) { RunGuarded([this] { RveChange(); }); };
  // Moving the caret can bring other formatting under it without any edit, so both events refresh
  // the text controls.
  Rve->OnCurTextStyleChanged = [this](rv::TCustomDaruZadeEdit*) { FollowTextStyle(); };
  Rve->OnCaretMove = [this](rv::TCustomDaruZadeEdit*) { FollowTextStyle(); };
  Rve->OnCurParaStyleChanged = [this](rv::TCustomDaruZadeEdit*) { FollowParaStyle(); };
  Rve->show();

  tmrShow = std::make_unique<TTimer>();
  tmrShow->SetEnabled(false);
  tmrShow->SetInterval(30);
  tmrShow->OnTimer = [this] { RunGuarded([this] { tmrShowTimer(); }); };
  tmrRveChange = std::make_unique<TTimer>();
  tmrRveChange->SetEnabled(false);
  // The wait after the last edit, in milliseconds. RveChange restarts it on each change, so a
  // burst of typing leads to one rebuild.
  tmrRveChange->SetInterval(300);
  tmrRveChange->OnTimer = [this] { RunGuarded([this] { tmrRveChangeTimer(); }); };
  FWordWork = new TBackgroundWork(this);
  FWordWork->OnProgress = [this](int Percent) {
    lbBuilding->SetCaption(LangText(QStringLiteral("主界面元素/正在处理")) + QStringLiteral(" %1%").arg(Percent));
  };
  FWordWork->OnIdle = [this] { lbBuilding->hide(); };

  // Creation: the editor empty, the playing toolbar with the wait and speed controls out of sight.
  FHost->Clear();
  RzToolbar1->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{lbWaitTIme, edtWaitTime, lbSec, lbAnimateSpeed, seAnimateSpeed})
    w->hide();
  FillLists();
  FIsPlay = true;
  {
    // Under FUpdating the textChanged handler does nothing, so the speed is applied by the
    // explicit call that follows, which also sets the timer's interval and the speed caption.
    const QScopedValueRollback updating(FUpdating, true);
    seAnimateSpeed->SetIntValue(kDefaultLevel);
  }
  seAnimateSpeedChange();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the dialog in the free area of the main screen: with 1920 by 1040 available it
    // starts at (620, 300). ImgShowDblClick uses this rectangle each time the editor opens.
    FormRect = QRect(area.x() + (area.width() - kFormWidth) / 2, area.y() + (area.height() - kFormHeight) / 2,
                     kFormWidth, kFormHeight);
  } else {
    FormRect = QRect(0, 0, kFormWidth, kFormHeight);
  }
  // Setting the sizes to the values they already have gives the preview label its first size.
  SetShowWidth(FShowWidth);
  SetShowHeight(FShowHeight);
  LayoutControls();
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

TfrmAnimateWord::~TfrmAnimateWord() {
  // Both timer handlers use this object, so they are stopped before anything is taken apart.
  tmrShow->SetEnabled(false);
  tmrRveChange->SetEnabled(false);
  // The host owns the editor; take it out of the widget tree first.
  Rve->setParent(nullptr);
}

void TfrmAnimateWord::CreateToolbars() {
  RzToolbar1 = new rz::TRzToolbar(this);
  RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
  // Makes a button at least 24 pixels wide, or wider if its caption needs it. The action runs
  // inside RunGuarded, so each click made through this helper goes through the same error
  // handling.
  auto button = [](QWidget* bar, const char* name, const QString& caption, std::function<void()> action) {
    auto* b = new rz::TRzToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->SetShowCaption(true);
    b->resize(std::max(24, b->fontMetrics().horizontalAdvance(caption) + 10), 24);
    b->OnClick = [action](QObject*) { RunGuarded(action); };
    return b;
  };
  auto label = [](QWidget* bar, const char* name, const QString& caption) {
    auto* l = new rz::TRzLabel(bar);
    l->setObjectName(QLatin1String(name));
    l->SetCaption(caption);
    l->resize(l->fontMetrics().horizontalAdvance(caption) + 6, 20);
    return l;
  };
  BtnView = button(RzToolbar1, "BtnView", QStringLiteral("1:1"), [this] { BtnViewClick(); });
  BtnZoomIn = button(RzToolbar1, "BtnZoomIn", QStringLiteral("+"), [this] { BtnZoomInClick(); });
  BtnZoomOut = button(RzToolbar1, "BtnZoomOut", QStringLiteral("-"), [this] { BtnZoomOutClick(); });
  BtnPlay = button(RzToolbar1, "BtnPlay", QStringLiteral("▶"), [this] { BtnPlayClick(); });
  BtnPause = button(RzToolbar1, "BtnPause", QStringLiteral("Ⅱ"), [this] { BtnPauseClick(); });
  BtnSkipBackward = button(RzToolbar1, "BtnSkipBackward", QStringLiteral("|◀"), [this] { BtnSkipBackwardClick(); });
  BtnRewind = button(RzToolbar1, "BtnRewind", QStringLiteral("◀"), [this] { BtnRewindClick(); });
  lbFrameShow = label(RzToolbar1, "lbFrameShow", QStringLiteral(" 000/000 "));
  BtnFastForward = button(RzToolbar1, "BtnFastForward", QStringLiteral("▶▶"), [this] { BtnFastForwardClick(); });
  BtnSkipForward = button(RzToolbar1, "BtnSkipForward", QStringLiteral("▶|"), [this] { BtnSkipForwardClick(); });
  lbSpeedShow = label(RzToolbar1, "lbSpeedShow", QStringLiteral("帧/秒"));
  RzbtnEditor = button(RzToolbar1, "RzbtnEditor", QStringLiteral("炫酷字编辑"), [this] { RzbtnEditorClick(); });
  RzbtnOk = button(RzToolbar1, "RzbtnOk", QStringLiteral("保存"), [this] { RzbtnOkClick(); });
  RzbtnEditor->hide();
  RzbtnOk->hide();
  lbWaitTIme = label(RzToolbar1, "lbWaitTIme", QStringLiteral("停留时间:"));
  edtWaitTime = new rz::TRzSpinEdit(RzToolbar1);
  edtWaitTime->setObjectName(QStringLiteral("edtWaitTime"));
  edtWaitTime->SetMin(0);
  edtWaitTime->SetMax(3600);
  edtWaitTime->setText(QStringLiteral("0"));
  edtWaitTime->resize(50, 21);
  // Connected after the starting text is set, so filling in the 0 does not run the handler.
  connect(edtWaitTime, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtWaitTimeChange(); }); });
  lbSec = label(RzToolbar1, "lbSec", QStringLiteral("秒"));
  lbAnimateSpeed = label(RzToolbar1, "lbAnimateSpeed", QStringLiteral("速度:"));
  seAnimateSpeed = new rz::TRzSpinEdit(RzToolbar1);
  seAnimateSpeed->setObjectName(QStringLiteral("seAnimateSpeed"));
  seAnimateSpeed->SetMin(kMinAnimateSpeed);
  seAnimateSpeed->SetMax(kMaxAnimateSpeed);
  seAnimateSpeed->resize(45, 21);
  connect(seAnimateSpeed, &QLineEdit::textChanged, this, [this] {
    if (!FUpdating) RunGuarded([this] { seAnimateSpeedChange(); });
  });

  plRve = new rz::TRzPanel(this);
  plRve->setObjectName(QStringLiteral("plRve"));
  RzToolbar2 = new rz::TRzToolbar(plRve);
  RzToolbar2->setObjectName(QStringLiteral("RzToolbar2"));
  // All four alignment buttons send the same code. They share one group, and the conversion is
  // handed all four through StyleControls() to find out which is chosen.
  const auto align = [this] { btnApplyParaClick(pcAlign); };
  auto alignButton = [&](const char* name, const QString& caption) {
    rz::TRzToolButton* b = button(RzToolbar2, name, caption, align);
    b->SetGroupIndex(1);
    return b;
  };
  BtnLeftJustify = alignButton("BtnLeftJustify", QStringLiteral("≡←"));
  BtnCenterJustify = alignButton("BtnCenterJustify", QStringLiteral("≡"));
  BtnRightJustify = alignButton("BtnRightJustify", QStringLiteral("→≡"));
  BtnJustify = alignButton("BtnJustify", QStringLiteral("☰"));
  lbAnimateMode = label(RzToolbar2, "lbAnimateMode", QStringLiteral("动画特技:"));
  auto combo = [this](const char* name, int width) {
    auto* c = new rz::TRzComboBox(RzToolbar2);
    c->setObjectName(QLatin1String(name));
    c->SetStyle(rz::csDropDownList);
    c->resize(width, 21);
    return c;
  };
  cboAnimateMode = combo("cboAnimateMode", 120);
  // The FUpdating test keeps LoadLanguage and SetModeIndex, which refill or move this list, from
  // starting a rebuild.
  cboAnimateMode->OnChange = [this](QObject*) {
    if (!FUpdating) RunGuarded([this] { cboAnimateModeChange(); });
  };
  cboFonts = combo("cboFonts", 110);
  cboFontSizes = combo("cboFontSizes", 45);
  cbFontColor = new rz::TColorBox(RzToolbar2);
  cbFontColor->setObjectName(QStringLiteral("cbFontColor"));
  cbFontColor->resize(70, 21);
  lbfont = label(RzToolbar2, "lbfont", QStringLiteral("字间距："));
  cboFontInterval = combo("cboFontInterval", 45);
  lbLine = label(RzToolbar2, "lbLine", QStringLiteral("行间距："));
  cboLineInterval = combo("cboLineInterval", 50);
  // Ties each box to its conversion code and says whether that code goes to paragraphs or to text.
  // The pointers are cast to TRzComboBox below, so whatever is added here must be of that class or
  // derived from it.
  const struct {
    QWidget* Box;
    int Code;
    bool Para;
  } boxes[] = {{cboFonts, tcFontName, false}, {cboFontSizes, tcSize, false}, {cbFontColor, tcColor, false},
               {cboFontInterval, tcSpacing, false}, {cboLineInterval, pcLineSpacing, true}};
  for (const auto& b : boxes) {
    auto* box = static_cast<rz::TRzComboBox*>(b.Box);
    // Copied out of the table because the handler outlives it.
    const int code = b.Code;
    const bool para = b.Para;
    box->OnChange = [this, code, para](QObject*) {
      if (FUpdating) return;
      RunGuarded([&] { para ? btnApplyParaClick(code) : btnApplyTextClick(code); });
    };
  }
  BtnBold = button(RzToolbar2, "BtnBold", QStringLiteral("B"), [this] { btnApplyTextClick(tcBold); });
  BtnItalic = button(RzToolbar2, "BtnItalic", QStringLiteral("I"), [this] { btnApplyTextClick(tcItalic); });
  BtnUnderline = button(RzToolbar2, "BtnUnderline", QStringLiteral("U"), [this] { btnApplyTextClick(tcUnderline); });
  // Hidden, yet still part of StyleControls(), so the style functions receive them like the
  // visible controls.
  for (rz::TRzToolButton* b : {BtnBold, BtnItalic, BtnUnderline}) b->hide();
}

void TfrmAnimateWord::FillLists() {
  // Selecting entries would otherwise run the OnChange handlers and restyle the editor's text.
  const QScopedValueRollback updating(FUpdating, true);
  for (const QString& family : ScreenFonts()) cboFonts->Add(family);
  cboFonts->SetItemIndex(cboFonts->findText(QStringLiteral("Tahoma")));
  for (int size = 5; size <= 99; ++size) cboFontSizes->Add(QString::number(size));
  // The list starts at 5, so index 5 is size 10.
  cboFontSizes->SetItemIndex(5);
  // TColor keeps red in the low byte, so Red is 0x0000FF and Blue 0xFF0000. The order matters, as
  // the selection below picks Red by its index.
  const struct {
    const char* Name;
    TColor Color;
  } colors[] = {{"Black", 0x000000}, {"Red", 0x0000FF},     {"Lime", 0x00FF00}, {"Yellow", 0x00FFFF},
                {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF}};
  cbFontColor->ClearItems();
  for (const auto& c : colors) cbFontColor->AddColor(QLatin1String(c.Name), c.Color);
  cbFontColor->SetItemIndex(1);
  for (int space = 0; space <= 99; ++space) cboFontInterval->Add(QString::number(space));
  cboFontInterval->SetItemIndex(0);
  // Line spacing runs from 50 to 900 in steps of 5; the default is found by its text, so it stays
  // right if the range changes.
  for (int space = 50; space <= 900; space += 5) cboLineInterval->Add(QString::number(space));
  cboLineInterval->SetItemIndex(cboLineInterval->findText(QStringLiteral("100")));
}

// Stacks toolbar, preview and editor panel from the top, leaving out hidden parts. With the
// toolbar shown the preview starts at y = 34, otherwise at 4; a preview 32 high then puts the
// panel at 34 + 32 + 6 = 72. It must be called after any change of size or visibility.
void TfrmAnimateWord::LayoutControls() {
  const int w = width(), h = height();
  int top = 0;
  if (!RzToolbar1->isHidden()) {
    RzToolbar1->setGeometry(0, 0, w, 30);
    top = 30;
  }
  ImgShow->move(4, top + 4);
  lbBuilding->move(ImgShow->x() + ImgShow->width() + 8, ImgShow->y());
  lbBuilding->resize(160, 20);
  if (!plRve->isHidden()) {
    const int y = ImgShow->y() + ImgShow->height() + 6;
    plRve->setGeometry(0, y, w, std::max(0, h - y));
    RzToolbar2->setGeometry(0, 0, plRve->width(), 58);
    const QRect editor(0, 58, plRve->width(), std::max(0, plRve->height() - 58));
    // Formatting the text again is needed for a new size alone, so it is skipped when the editor
    // stays where it was.
    if (Rve->geometry() != editor) {
      Rve->setGeometry(editor);
      Rve->Format();  // alignment follows the new width
    }
  }
}

// ---- size and captions ----

void TfrmAnimateWord::SetShowWidth(int Value) {
  // Resizes the preview but builds nothing: the new width affects the frames from the next rebuild
  // on, where it is the width the text is drawn to.
  FShowWidth = Value;
  ImgShow->resize(std::max(1, FShowWidth * FSize), std::max(1, FShowHeight * FSize));
  LayoutControls();
}

void TfrmAnimateWord::SetShowHeight(int Value) {
  FShowHeight = Value;
  ImgShow->resize(std::max(1, FShowWidth * FSize), std::max(1, FShowHeight * FSize));
  LayoutControls();
}

void TfrmAnimateWord::UpdateSpeedShow() {
  const int interval = tmrShow->Interval();
  // Turns the timer interval into frames a second, rounded: 30 ms gives 1000 / 30 = 33.3, shown as
  // 33. The interval must not be 0.
  lbSpeedShow->SetCaption(QString::asprintf(" %d ", int(std::nearbyint(1000.0 / interval))) + FwsFrameSec);
  lbSpeedShow->resize(lbSpeedShow->fontMetrics().horizontalAdvance(lbSpeedShow->Caption()) + 6, 20);
}

void TfrmAnimateWord::LoadLanguage() {
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode node = dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("炫酷字编辑")) : IFreeNode();
  // Without a section for this form the present captions and effect list stay as they are.
  if (!node) return;
  // A key absent from the section yields an empty caption, not the previous one.
  const auto text = [&node](const char16_t* key) {
    const IFreeNode child = node->SelectSingleNode(QString::fromUtf16(key));
    return child ? child->Text() : QString();
  };
  const QString caption = node->GetAttribute(QStringLiteral("名称"));
  setWindowTitle(caption);
  RzbtnEditor->SetCaption(caption);
  lbWaitTIme->SetCaption(text(u"停留时间"));
  lbSec->SetCaption(text(u"秒"));
  lbAnimateSpeed->SetCaption(text(u"动画速度"));
  FwsFrameSec = text(u"帧秒");
  UpdateSpeedShow();
  lbfont->SetCaption(text(u"字间距"));
  lbLine->SetCaption(text(u"行间距"));
  RzbtnOk->SetCaption(LangText(QStringLiteral("菜单/保存")));
  NameColors(cbFontColor);
  // Caption lengths differ between languages, so the labels are fitted again.
  for (rz::TRzLabel* l : {lbWaitTIme, lbSec, lbAnimateSpeed, lbfont, lbLine, lbAnimateMode})
    l->resize(l->fontMetrics().horizontalAdvance(l->Caption()) + 6, 20);
  if (const IFreeNode modes = node->SelectSingleNode(QStringLiteral("动画方式"))) {
    lbAnimateMode->SetCaption(modes->GetAttribute(QStringLiteral("名称")));
    lbAnimateMode->resize(lbAnimateMode->fontMetrics().horizontalAdvance(lbAnimateMode->Caption()) + 6, 20);
    // The chosen effect is remembered by position, since its name changes with the language. If
    // the position does not exist in the new list, the first entry is taken.
    const int previous = cboAnimateMode->ItemIndex();
    {
      const QScopedValueRollback updating(FUpdating, true);
      cboAnimateMode->ClearItems();
      for (int i = 0; i < modes->ChildCount(); ++i) {
        const IFreeNode entry = modes->ChildNodes(i);
        cboAnimateMode->AddObject(entry->GetAttribute(QStringLiteral("名称")),
                                  quintptr(entry->GetAttribute(QStringLiteral("值")).toInt()));
      }
      cboAnimateMode->SetItemIndex(previous >= 0 && previous < cboAnimateMode->Count() ? previous : 0);
    }
    // The effect comes from the position in the list, so the order of the entries in the language
    // data decides which effect a name stands for.
    FMode = IntToGifMode(cboAnimateMode->ItemIndex());
  }
}

// ---- styles ----

void TfrmAnimateWord::KeepRVSUnicode() { KeepTextStylesUnicode(*rvs); }

// Gathers the controls for the shared style functions, which both read them to change a style and
// set them to show one.
TStyleControls TfrmAnimateWord::StyleControls() const {
  TStyleControls c;
  c.Bold = BtnBold, c.Italic = BtnItalic, c.Underline = BtnUnderline;
  c.Left = BtnLeftJustify, c.Center = BtnCenterJustify, c.Right = BtnRightJustify, c.Justify = BtnJustify;
  c.Fonts = cboFonts, c.Sizes = cboFontSizes, c.Spacing = cboFontInterval, c.LineSpacing = cboLineInterval;
  // One colour box serves the text and, for code 8, its background.
  c.ForeColor = cbFontColor, c.BackColor = cbFontColor;
  return c;
}

// Works on a copy of the style, since other text may use the original, and then looks for an equal
// style before adding one. This keeps repeated changes from filling the table with duplicates.
void TfrmAnimateWord::StyleConversion(int StyleNo, int UserData, int& NewStyleNo) {
  rv::TFontInfo style;
  style.Assign(*rvs->TextStyles().Items(StyleNo));
  if (!ConvertTextStyle(style, UserData, StyleControls()) && UserData == tcFont) {
    const QFont font = cboFonts->font();
    style.FontName = font.family();
    // QFont gives -1 as the point size when the font was set in pixels; the style then keeps its
    // own size.
    if (font.pointSize() > 0) style.Size = font.pointSize();
  }
  NewStyleNo = FindOrAddTextStyle(*rvs, style);
}

// The paragraph counterpart of StyleConversion. Codes that ConvertParaStyle does not handle leave
// the copy as it was, apart from the background colour, which is set here.
void TfrmAnimateWord::ParaStyleConversion(int StyleNo, int UserData, int& NewStyleNo) {
  rv::TParaInfo style;
  style.Assign(*rvs->ParaStyles().Items(StyleNo));
  if (!ConvertParaStyle(style, UserData, StyleControls()) && UserData == pcBackColor)
    style.Background.Color = cbFontColor->Selected();
  NewStyleNo = rvs->FindParaStyle(style);
}

void TfrmAnimateWord::btnApplyTextClick(int Code) {
  Rve->ApplyStyleConversion(Code);
  // A conversion may have added styles to the table, so the Unicode setting is applied again.
  KeepRVSUnicode();
}

void TfrmAnimateWord::btnApplyParaClick(int Code) { Rve->ApplyParaStyleConversion(Code); }

void TfrmAnimateWord::FollowParaStyle() {
  // Showing the caret's paragraph style changes the controls. Without the flag their handlers
  // would apply that style back to the text. The qualified call below reaches the free function
  // that this method's name hides.
  const QScopedValueRollback updating(FUpdating, true);
  tavrino::FollowParaStyle(*rvs->ParaStyles().Items(Rve->CurParaStyleNo()), StyleControls());
}

void TfrmAnimateWord::FollowTextStyle() {
  const int styleNo = Rve->CurTextStyleNo();
  // The editor's current style number may lie outside the table, in which case the controls are
  // left alone.
  if (styleNo < 0 || styleNo >= rvs->TextStyles().Count()) return;
  const QScopedValueRollback updating(FUpdating, true);
  TStyleControls controls = StyleControls();
  controls.BackColor = nullptr;  // the colour box shows the text colour
  tavrino::FollowTextStyle(*rvs->TextStyles().Items(styleNo), controls,
                           {CurFont.Name, CurFont.Size, CurFont.Color, CurFont.BackColor});
}

void TfrmAnimateWord::UpdateToolBarState() {
  FollowParaStyle();
  FollowTextStyle();
}

// Items with a negative style number are not text, and no GIF is built while the document holds
// one.
bool TfrmAnimateWord::IsAllTextItems() const {
  for (int i = 0; i < Rve->ItemCount(); ++i)
    if (Rve->GetItemStyle(i) < 0) return false;
  return true;
}

// ---- document storage ----

QByteArray TfrmAnimateWord::PackWordStream(const QByteArray& ARVF) { return PackRVF(ARVF); }
QByteArray TfrmAnimateWord::UnpackWordStream(const QByteArray& APacked) { return UnpackRVF(APacked); }

void TfrmAnimateWord::SaveWordDocument(QIODevice& AStream, bool APacked) {
  const QByteArray rvf = FHost->SaveRVF();
  AStream.write(APacked ? PackWordStream(rvf) : rvf);
}

QByteArray TfrmAnimateWord::DocumentRVF() { return FHost->SaveRVF(); }

// Selects an effect from code without starting a rebuild. An index outside the list clears the
// selection, so ModeIndex() then gives -1.
void TfrmAnimateWord::SetModeIndex(int Index) {
  {
    const QScopedValueRollback updating(FUpdating, true);
    cboAnimateMode->SetItemIndex(Index >= 0 && Index < cboAnimateMode->Count() ? Index : -1);
  }
  FMode = IntToGifMode(cboAnimateMode->ItemIndex());
}

int TfrmAnimateWord::ModeIndex() const { return cboAnimateMode->ItemIndex(); }

// Replaces the editor's document. A missing or empty stream gives an empty document. No rebuild is
// started, so the preview keeps its frames until SetGif or a build supplies others.
void TfrmAnimateWord::LoadWordDocument(QIODevice* AStream, bool APacked) {
  // An edit still waiting is of the document about to go.
  // lifetime: the main window keeps the cool-word editor for the whole run; its boxes are modal
  FlushRebuild();
  // Set after the flush and held to the end, so that the changes made by loading do not count as
  // edits in RveChange.
  const QScopedValueRollback updating(FUpdating, true);
  if (!AStream || AStream->size() == 0) {
    FHost->Clear();
    Rve->DeleteUnusedStyles(true, true, true);
    Rve->Format();
    UpdateToolBarState();
    return;
  }
  AStream->seek(0);
  QByteArray bytes = AStream->readAll();
  if (APacked) bytes = UnpackWordStream(bytes);  // fails before anything changes
  // Loading can fail halfway, so the old document is kept in memory. On failure it is put back and
  // the exception goes on to the caller.
  const QByteArray before = FHost->SaveRVF();
  try {
    FHost->LoadRVF(bytes);
  } catch (...) {
    FHost->LoadRVF(before);
    KeepRVSUnicode();
    throw;
  }
  KeepRVSUnicode();
  UpdateToolBarState();
}

// ---- rebuilding ----

void TfrmAnimateWord::RveChange() {
  if (FUpdating) return;
  // lifetime: the main window keeps the cool-word editor for the whole run; its boxes are modal
  if (tmrRveChange->Enabled() && FPendingKey != FAreaKey) FlushRebuild();
  // One key is held at a time, which is why a rebuild waiting for another area is run before its
  // key is overwritten.
  FPendingKey = FAreaKey;
  // A rebuild still running is of older text: its result would only be replaced.
  if (!FAreaKey.isEmpty()) {
    FWordWork->Cancel(FAreaKey);
    // A running build compares this counter with its own number at each progress report, so
    // raising it makes that build stop even if the cancel does not catch it.
    ++*SerialOf(FAreaKey);
  }
  // Switching off and on restarts the interval, so the rebuild is counted from the latest edit.
  tmrRveChange->SetEnabled(false);
  tmrRveChange->SetEnabled(true);
}

void TfrmAnimateWord::cboAnimateModeChange() { RveChange(); }

// Gives each area its own counter, created at 0 on first use. It is shared because a background
// build holds on to it, and atomic because that build reads it while the form raises it. The
// reference matters: it stores the new counter in the map.
std::shared_ptr<std::atomic<int>> TfrmAnimateWord::SerialOf(const QString& Key) {
  std::shared_ptr<std::atomic<int>>& serial = FSerials[Key];
  if (!serial) serial = std::make_shared<std::atomic<int>>(0);
  return serial;
}

void TfrmAnimateWord::FlushRebuild() {
  // Runs the waiting handler at once, using the text now in the editor. For plain text this merely
  // starts the background build; FinishRebuilds goes on to finish it as well.
  if (tmrRveChange->Enabled()) tmrRveChangeTimer();
}

void TfrmAnimateWord::FinishRebuilds() {
  // lifetime: the main window keeps the cool-word editor for the whole run; its boxes are modal
  FlushRebuild();
  FWordWork->Finish();
}

void TfrmAnimateWord::tmrRveChangeTimer() {
  // The timer is used as a one-shot, so it is switched off before the work. Taking the key out
  // leaves nothing pending for a second run.
  tmrRveChange->SetEnabled(false);
  const QString key = std::exchange(FPendingKey, QString());
  // The area is looked up now and not at the time of the edit, since it may have been deleted
  // while the timer ran. Without a key or an area there is nowhere to store a result.
  const TCoolWordTarget target = FindArea && !key.isEmpty() ? FindArea(key) : TCoolWordTarget();
  if (!target.Area) return;
  FMode = IntToGifMode(cboAnimateMode->ItemIndex());
  if (!IsAllTextItems()) {
    // No GIF is made of pictures or tables: the previous one stays, but what was typed and the effect
    // chosen go to the area, or they would be gone when the area is selected again.
    TCoolWordBuild build;
    build.Key = key;
    build.ModeIndex = cboAnimateMode->ItemIndex();
    build.Mode = FMode;
    build.Document = DocumentRVF();
    if (FOnWordAnimateChange) FOnWordAnimateChange(target.Area, target.Element, build);
    return;
  }
  FBmp = QImage();
  // Drawing reads the editor widget, so it happens here, before the background work starts. The
  // build then needs no more than the bitmap and the layout data.
  DrawRichTextLines(FBmp, FAllInfo, *Rve, FShowWidth, false, 0, true);
  TCoolWordBuild build;
  build.Key = key;
  build.ModeIndex = cboAnimateMode->ItemIndex();
  build.Mode = FMode;
  build.Document = DocumentRVF();
  build.Bitmap = FBmp;
  // The build gets copies of the layout data and the size, because the form may change its own
  // while the build runs.
  std::shared_ptr<TTxtInfo> info = CloneTxtInfo(FAllInfo);
  const int width = FShowWidth, height = FShowHeight;
  lbBuilding->SetCaption(LangText(QStringLiteral("主界面元素/正在处理")));
  lbBuilding->show();
  // A newer edit or rebuild makes this one stale: it stops at its next frame.
  std::shared_ptr<std::atomic<int>> current = SerialOf(key);
  // If the counter stood at 4, this build is number 5. A later edit raises it to 6, the comparison
  // below fails, and the build is told to stop.
  const int serial = ++*current;
  FWordWork->Start(key, [this, build, info, width, height, serial, current](
                            const TBackgroundWork::TReport& Report) mutable {
    build.Gif = BuildWordGif(build.Bitmap, *info, build.Mode, width, height, [&](int Percent) {
      Report(Percent);
      return current->load() == serial;
    });
    // The build hands back the delivery as a function and does not call it, because Deliver works
    // on the form, its timer and the document. The layout data is held by a shared pointer, as a
    // std::function must be copyable, and is cloned into the unique pointer Deliver takes.
    return std::function<void()>([this, build, info] { RunGuarded([&] { Deliver(build, CloneTxtInfo(*info)); }); });
  });
}

// Stores a finished build in its area, whichever area is current by now. The preview and FAllInfo
// change only if the build belongs to the area being shown.
void TfrmAnimateWord::Deliver(TCoolWordBuild Build, std::unique_ptr<TTxtInfo> Info) {
  const TCoolWordTarget target = FindArea ? FindArea(Build.Key) : TCoolWordTarget();
  if (!target.Area) return;  // the area went meanwhile
  if (Build.Key == FAreaKey) {
    FGif = Build.Gif;
    // CopyTxtInfo appends, so the old lines must go first.
    FAllInfo.clear();
    CopyTxtInfo(FAllInfo, *Info);
    FBmp = Build.Bitmap.isNull() ? BlackFrame(FShowWidth, FShowHeight) : Build.Bitmap;
    ShowFrames();
  }
  // Uses the area's GIF node if there is one, so repeated builds replace the picture and add no
  // further nodes.
  IFreeNode show = target.Area->SelectSingleNode(QStringLiteral("WordGifShow"));
  if (!show) show = target.Area->AddChild(QStringLiteral("WordGifShow"));
  GraphicToXmlNode(show, PictureFromGifBytes(GifBytes(*Build.Gif)));
  // Called after the node is written, so the handler finds the new GIF already in the area.
  if (FOnWordAnimateChange) FOnWordAnimateChange(target.Area, target.Element, Build);
}

// Builds and shows the frames before returning, without background work. Nothing is stored in an
// area and FOnWordAnimateChange is not called. A document with pictures or tables leaves the
// preview as it is.
void TfrmAnimateWord::BuildGifAndShow(TGifMode AMode) {
  if (!IsAllTextItems()) return;
  // Playing stops while the frames are replaced; ShowFrames starts it again.
  tmrShow->SetEnabled(false);
  FBmp = QImage();
  DrawRichTextLines(FBmp, FAllInfo, *Rve, FShowWidth, false, 0, true);
  std::shared_ptr<gif::TGIFImage> result = BuildWordGif(FBmp, FAllInfo, AMode, FShowWidth, FShowHeight);
  if (FBmp.isNull() || FBmp.height() == 0) FBmp = BlackFrame(FShowWidth, FShowHeight);
  FGif = std::move(result);
  ShowFrames();
}

void TfrmAnimateWord::SetGif(std::unique_ptr<gif::TGIFImage> AGif) {
  // A null argument becomes an empty GIF, since the player and the buttons use FGif without
  // testing it.
  FGif = AGif ? std::shared_ptr<gif::TGIFImage>(std::move(AGif)) : std::make_shared<gif::TGIFImage>();
  ShowFrames();
  // With no frames the timer draws nothing, so the black picture and the 000/000 count are shown
  // here.
  if (FGif->Empty()) ShowWordFrame(0);
}

void TfrmAnimateWord::ShowFrames() {
  // FCount is the number of the frame shown last, counted from 1. At 0 the next tick shows frame
  // 1.
  FCount = 0;
  FIsWaiting = false;
  tmrShow->SetEnabled(true);
}

// ---- preview ----

void TfrmAnimateWord::tmrShowTimer() {
  // Pausing leaves the timer running and its ticks without effect, so playing resumes from FCount.
  if (!FIsPlay) return;
  if (FIsWaiting) {
    if (GetTickCount() - FLastTime < uint32_t(FWaiteTime)) return;
    FIsWaiting = false;
  }
  // With three frames the ticks show 1, 2 and 3. On the third FCount returns to 0 and, if a
  // waiting time is set, the last frame stays until it has passed. With no frames FCount goes to 1
  // and straight back to 0, and nothing is drawn.
  const int frames = FGif->Images().Count();
  ++FCount;
  if (FCount <= frames) ShowWordFrame(FCount);
  if (FCount >= frames) {
    FCount = 0;
    if (FWaiteTime > 0) {
      FIsWaiting = true;
      FLastTime = GetTickCount();
    }
  }
}

// Frames count from 1; any other N shows black. The picture has the area's size, whatever the size
// of the frame.
void TfrmAnimateWord::ShowWordFrame(int N) {
  const int frames = FGif->Images().Count();
  lbFrameShow->SetCaption(QString::asprintf(" %.3d/%.3d", N, frames));
  QImage shown = BlackFrame(std::max(1, FShowWidth), std::max(1, FShowHeight));
  if (N >= 1 && N <= frames) {
    const QImage frame = FGif->Images()[N - 1]->Bitmap().convertToFormat(QImage::Format_RGB32);
    QPainter p(&shown);
    // A frame taller than the area shows its middle part: 48 rows in an area of 32 start at row 8.
    // A lower one is centred: 16 rows in 32 are drawn from y = 8, with black above and below.
    if (frame.height() > FShowHeight)
      p.drawImage(QPoint(0, 0), frame, QRect(0, (frame.height() - FShowHeight) / 2, shown.width(), FShowHeight));
    else
      p.drawImage(QPoint(0, (FShowHeight - frame.height()) / 2), frame, QRect(0, 0, shown.width(), frame.height()));
  }
  ImgShow->setPixmap(QPixmap::fromImage(shown));
}

void TfrmAnimateWord::BtnPlayClick() { FIsPlay = true; }
void TfrmAnimateWord::BtnPauseClick() { FIsPlay = false; }

void TfrmAnimateWord::BtnSkipBackwardClick() {
  if (FGif->Images().Count() == 0) {
    FCount = 0;
    return;
  }
  FCount = 1;
  ShowWordFrame(FCount);
}

void TfrmAnimateWord::BtnRewindClick() {
  if (FGif->Images().Count() == 0) {
    FCount = 0;
    return;
  }
  // Stops at the first frame. FCount is 0 once the last frame has played, so stepping back from
  // there also gives frame 1.
  FCount = std::max(1, FCount - 1);
  ShowWordFrame(FCount);
}

void TfrmAnimateWord::BtnFastForwardClick() {
  const int frames = FGif->Images().Count();
  if (frames == 0) {
    FCount = 0;
    return;
  }
  // Stepping forward works when paused; during play the timer does the advancing.
  if (FIsPlay) return;
  FCount = std::min(frames, FCount + 1);
  ShowWordFrame(FCount);
}

void TfrmAnimateWord::BtnSkipForwardClick() {
  const int frames = FGif->Images().Count();
  // If the word is playing, the next tick counts past the last frame, draws nothing and starts the
  // round again, with the waiting time if one is set.
  FCount = frames;
  if (frames > 0) ShowWordFrame(FCount);
}

void TfrmAnimateWord::BtnZoomInClick() { FStep = std::min(kMaxStep, FStep + 1); }
void TfrmAnimateWord::BtnZoomOutClick() { FStep = std::max(kMinStep, FStep - 1); }
void TfrmAnimateWord::BtnViewClick() { FStep = 0; }

void TfrmAnimateWord::seAnimateSpeedChange() {
  // The text can hold a number outside the limits while it is being typed, so the value is clamped
  // before it becomes an interval.
  FSpeed = std::clamp(int(seAnimateSpeed->GetIntValue()), kMinAnimateSpeed, kMaxAnimateSpeed);
  tmrShow->SetInterval(int(AnimateSpeedToInterval(FSpeed)));
  UpdateSpeedShow();
}

void TfrmAnimateWord::edtWaitTimeChange() {
  bool ok = false;
  const double seconds = edtWaitTime->text().trimmed().toDouble(&ok);
  // Seconds become milliseconds, so 1.5 gives 1500. Text that is not a number counts as 0, which
  // means no wait between rounds.
  FWaiteTime = ok ? int(std::nearbyint(seconds * 1000)) : 0;
}

// ---- embedding and the dialog ----

void TfrmAnimateWord::Embed(QWidget* AParent) {
  if (!AParent) return;
  if (OldParent && OldParent != AParent) OldParent->removeEventFilter(this);
  OldParent = AParent;
  setParent(AParent, Qt::Widget);
  setGeometry(AParent->rect());
  // The filter makes the form follow the parent's size. It is taken off the previous parent above,
  // and Qt does not call a filter twice for one object if it is installed again.
  AParent->installEventFilter(this);
  FEmbedded = true;
  plRve->hide();
  RzToolbar1->hide();
  cboAnimateMode->setEnabled(false);
  LayoutControls();
  // setParent hides a widget, so it has to be shown again.
  show();
}

void TfrmAnimateWord::ImgShowDblClick() {
  // Does nothing when the form is already open as a dialog, so a double click there does not open
  // it a second time.
  if (!FEmbedded || !OldParent) return;
  // The dialog runs its own event loop, in which the parent may be deleted. The guarded pointer
  // then turns null and the form is not embedded again.
  QPointer<QWidget> parent = OldParent;
  hide();
  parent->removeEventFilter(this);
  // Must be cleared before the dialog runs, because done() and closeEvent() refuse to close an
  // embedded form.
  FEmbedded = false;
  cboAnimateMode->setEnabled(true);
  plRve->show();
  RzbtnOk->show();
  RzbtnEditor->hide();
  RzToolbar1->show();  // the save button sits on it
  setParent(parent->window(), Qt::Dialog);
  setGeometry(FormRect);
  LayoutControls();
  // Wide enough for the editor's toolbar in one row inside the editor panel's borders, where a caption would
  // otherwise wrap away from its box.
  const int needed = ToolbarRowWidth(*RzToolbar2) + plRve->width() - plRve->GetClientRect().Width();
  if (const int more = needed - width(); more > 0) {
    // Widens evenly to both sides: 80 pixels too few give 40 left and 40 right, 81 give 40 and 41.
    setGeometry(FormRect.adjusted(-more / 2, 0, (more + 1) / 2, 0));
    LayoutControls();
  }
  setModal(true);
  // A runner, when set, takes the place of exec() and is given the dialog already shown.
  if (DialogRunner) {
    show();
    DialogRunner(*this);
  } else {
    // lifetime: the main window keeps the cool-word editor for the whole run
    exec();
  }
  if (parent) Embed(parent);
}

// Closing is all this does. Edits reach the area through the change timer, and ImgShowDblClick
// does not look at the dialog's result.
void TfrmAnimateWord::RzbtnOkClick() { accept(); }

// accept() and reject() both end here, so the two buttons change places however the dialog is
// closed that way.
void TfrmAnimateWord::done(int r) {
  if (FEmbedded) return;  // Esc in the embedded editor closes nothing
  RzbtnOk->hide();
  RzbtnEditor->show();
  QDialog::done(r);
}

// Ignoring the event keeps an embedded form in place when something asks it to close.
void TfrmAnimateWord::closeEvent(QCloseEvent* event) {
  if (FEmbedded) {
    event->ignore();
    return;
  }
  RzbtnOk->hide();
  RzbtnEditor->show();
  QDialog::closeEvent(event);
}

// Watches the preview for double clicks, the editor for Ctrl+A and the parent for a new size. The
// first two are consumed by returning true; the resize is passed on so that the parent still
// handles it.
bool TfrmAnimateWord::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImgShow && event->type() == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { ImgShowDblClick(); });
    return true;
  }
  if (watched == Rve && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be exactly Ctrl, so combinations such as Ctrl+Shift+A still go to the
    // editor.
    if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
      Rve->SelectAll();
      return true;
    }
  }
  if (FEmbedded && watched == OldParent && event->type() == QEvent::Resize) {
    setGeometry(OldParent->rect());
    LayoutControls();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavrino
