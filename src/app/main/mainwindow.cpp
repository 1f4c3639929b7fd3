// The main window's frame: menus, toolbar, the tree panel, the design area, the property pages, the
// zoom and page toolbar and the status bar.
#include "app/main/mainwindow.h"

#include "app/dialogs/myrichedit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "app/base/captionfit.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/main/mainhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/base/childalign.h"
#include "controls/base/imagelist.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/pagecontrol.h"
#include "controls/base/childalign.h"
#include "controls/composite/statusbar.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/sizepanel.h"
#include "controls/widgets/spacer.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/sysinfo.h"
#include "protocol/base/callthread.h"
#include "protocol/send/sendprogram.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"

namespace tavrino {
namespace {

// The single delay of tmr1, counted from the end of the constructor's building steps.
constexpr int kUpdateCheckMs = 3000;
constexpr int kTreePanelMin = 180;
// The height Panel1 starts with. The zoom and page bar sits on Panel1's top edge, so this also
// decides where the bar first stands.
constexpr int kPropertyPanelHeight = 200;
constexpr int kToolButtonWidth = 48, kToolButtonHeight = 48;
// The edge of one tile in imgResources. It has to agree with the tiles in the picture resource,
// since the tool buttons pick their pictures by tile number.
constexpr int kResourceImageSize = 24;

// Pictures of the tool buttons without a fixed one in the tree (see tools/controlart/make_app_art.py).
enum : int {
  // These numbers are picture places in imgResources, handed to SetImageIndex by BuildToolbar. A
  // number and the tile at that place in the resource must change together, or a button shows
  // another button's picture.
  kImageFindCard = 1,
  kImageDelete = 2,
  kImageSend = 3,
  kImageLight = 4,
  kImageUSB = 5,
  kImageText = 6,
  kImageTiming = 7,
  kImageClear = 8,
  kImageCoolWord = 58,
  kImageCount = 60,
  kImageClock = 61,
  kImageCountDown = 62,
  kImageWeather = 63,
  kImagePicture = 64,
  kImageGif = 65,
  kImageSubtitle = 66,
  kImageVirtualClock = 67,
  kImageVoice = 68,
};

// Makes an item owned by its menu and returns it so that the caller can keep it, hide it or
// connect it. The object name stays the same in every language, while the caption is replaced by
// LoadLanguage.
QAction* MenuItem(QMenu* Menu, const char* Name, const QString& Caption) {
  QAction* a = Menu->addAction(Caption);
  a->setObjectName(QLatin1String(Name));
  return a;
}

// The program page after its captions changed: the spin edits right of the longest play mode, the
// weekdays in columns of the longest name, the periods right of them, and each group after the last.
void LayOutProgramPage(TfmMain& W) {
  // The captions are fitted first, because every position below is reckoned from the right edges
  // of these controls as they now stand.
  for (rz::TRzCustomGlyphButton* b : std::initializer_list<rz::TRzCustomGlyphButton*>{
           W.RzRadioButton1, W.RzRadioButton2, W.RzCheckBox5, W.rzcbEnableTime})
    FitCaption(b);
  // QRect::right() is the last pixel inside, so + 6 leaves a gap of five pixels. A radio button at
  // x 10 and 130 wide ends at 139 and puts both spin edits at 145; with short captions they keep
  // the 124 they were built at.
  const int spin = std::max({124, W.RzRadioButton1->geometry().right() + 6, W.RzRadioButton2->geometry().right() + 6});
  W.RzSpinEdit1->move(spin, W.RzSpinEdit1->y());
  W.RzSpinEdit2->move(spin, W.RzSpinEdit2->y());
  // The box is as wide as its widest row needs, never under 200. Spin edits at 124 and 64 wide end
  // at 187, and 187 + 12 = 199 leaves it at 200; moved to 145 they end at 208 and the box becomes
  // 220 wide.
  W.GroupBox7->resize(std::max({200, W.RzSpinEdit1->geometry().right() + 12, W.RzCheckBox5->geometry().right() + 12}),
                      W.GroupBox7->height());
  // Each group starts from the right edge of the one before, so GroupBox7 must have its width by
  // now and GroupBox8 its place before GroupBox10 moves. With the built sizes this gives the built
  // places again: 203 + 5 = 208 and 427 + 5 = 432.
  W.GroupBox8->move(W.GroupBox7->geometry().right() + 5, W.GroupBox8->y());
  W.GroupBox10->move(W.GroupBox8->geometry().right() + 5, W.GroupBox10->y());

  // All seven days share one column width, that of the widest day plus a gap of 4, so the second
  // row lines up under the first.
  int column = 0;
  for (rz::TRzCheckBox* day : W.rzcbWeek) {
    FitCaption(day);
    column = std::max(column, day->width() + 4);
  }
  int weekRight = 0;
  for (int k = 0; k < 7; ++k) {
    // Four days to a row: k = 4 is back at x 70 and k = 6 stands two columns on. Only x changes
    // here; the rows' heights were given by BuildProgramPage.
    W.rzcbWeek[k]->move(70 + (k % 4) * column, W.rzcbWeek[k]->y());
    weekRight = std::max(weekRight, W.rzcbWeek[k]->geometry().right() + 1);
  }
  // The periods start right of the weekdays but never left of 332. If the days end at 306, 306 +
  // 10 = 316 gives way to 332; if they end at 350, the list, its label and its buttons start at
  // 360.
  const int periods = std::max(332, weekRight + 10);
  W.Label21->move(periods, W.Label21->y());
  W.rzlistbox1->move(periods, W.rzlistbox1->y());
  FitCaption(W.rzbtAddPeriod, 56);
  FitCaption(W.RzButton1, 56);
  // Both buttons take the width of the wider one, so they stay a pair. They start 116 after the
  // list's left edge, which is 110 wide, leaving 6 between.
  const int buttons = std::max(W.rzbtAddPeriod->width(), W.RzButton1->width());
  for (rz::TRzButton* b : {W.rzbtAddPeriod, W.RzButton1}) b->setGeometry(periods + 116, b->y(), buttons, b->height());
  // The panel and then the group around it grow with the buttons: 332 + 116 + 56 + 8 = 512 is the
  // built width. The group follows with 515 + 5 = 520, so the panel has to be resized first.
  W.pnl1->resize(std::max(512, periods + 116 + buttons + 8), W.pnl1->height());
  W.GroupBox10->resize(W.pnl1->geometry().right() + 5, W.GroupBox10->height());
}

// Makes a label at a fixed place, outside any layout. Nothing therefore resizes it when its text
// changes, which is why LoadLanguage adjusts the size of the captions it sets.
QLabel* PageLabel(QWidget* Parent, const char* Name, const QString& Caption, int X, int Y) {
  auto* l = new QLabel(Caption, Parent);
  l->setObjectName(QLatin1String(Name));
  l->move(X, Y);
  return l;
}

}  // namespace

// Builds the window from the outside in, and the order matters: the image list before the toolbar
// and tree that are given it, FFrame before the parts that hang on it, and BuildTree before
// BuildPages, since Panel1 is made with the tree. The Init steps find the controls standing, and
// FormCreate runs last on the whole window.
TfmMain::TfmMain(QWidget* parent, std::shared_ptr<TMMTimerMgr> ATimerMgr)
    : QMainWindow(parent), FTimerMgr(std::move(ATimerMgr)), FEventNotify(new TEventNotify(this)), FWatchdog(nullptr) {
  resize(1024, 700);
  StartUpdater = StartCallThread;
  InitConnection();
  // Messages other than these two are ignored here. value(0) gives an empty variant when the
  // message came without parameters, so a missing version is passed on as an empty text.
  FEventNotify->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList& Params) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
    if (MsgNum == kMsgCardVersion) DisplayVersionToStatusBar(Params.value(0).toString());
  });
  // Device commands wait until the delayed start has connected.
  FDevicesFinding = true;

  // One icon of the application's own for every window, the design windows and the About box included.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/TAVRINO.xpm")));
  // Both BuildToolbar and BuildTree hand this pointer on, so the list has to exist before either
  // runs. The window owns it.
  imgResources = new TPictureImageList(kResourceImageSize, kResourceImageSize, this);
  imgResources->AddMasked(QImage(QStringLiteral(":/app/IMGRESOURCES.xpm")), clFuchsia);

  // The common parent of the toolbar, the tree panel, Panel1, the design area and the zoom and
  // page bar. As they are siblings, PlaceScreenControl can reckon one's place from the others
  // without mapping coordinates.
  FFrame = new rz::TRzPanel(this);
  static_cast<rz::TRzPanel*>(FFrame)->SetBorderOuter(rz::fsNone);
  setCentralWidget(FFrame);
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildMenus();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildToolbar();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildTree();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  BuildPages();
  BuildScreenControl();
  BuildStatusBar();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitScreenFiles();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitDialogs();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitLanguages();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitDeviceCommands();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitUDiskCommands();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitScreenParams();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitSending();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitCardCommands();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitAreaEditing();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitProgramPage();
  // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
  InitBorderLists();
  // The bar follows the tree panel's right edge and the pages' top.
  Panel1->installEventFilter(this);
  // The filters go in only after BuildScreenControl: eventFilter calls PlaceScreenControl, which
  // moves rzplScreenControl, and the panels may be resized any time once they are watched.
  RzSizePanel1->installEventFilter(this);

  // Single-shot, so tmr1Timer is called once by this start. It needs a running event loop to fire;
  // the time is counted from start(), before FormCreate, not from the moment the window shows.
  tmr1 = new QTimer(this);
  tmr1->setSingleShot(true);
  tmr1->setInterval(kUpdateCheckMs);
  connect(tmr1, &QTimer::timeout, this, &TfmMain::tmr1Timer);
  tmr1->start();
  FormCreate();
}

TfmMain::~TfmMain() {
  // The design windows go before the tree whose nodes they point at.
  IsLoading = true;
  // A box losing its focus while the window's parts go would call a handler of a window no longer
  // whole: it loses it now, when the handlers see IsLoading and leave everything as it is.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  // subWindowList returns a list of its own, so a deleted window leaving the area does not disturb
  // the loop. IsLoading is set by now, so the activation of the next window while one goes does
  // not reach FormActivate.
  for (QMdiSubWindow* w : sbShow->subWindowList()) delete w;
}

// Creates the menus with their first captions; LoadLanguage puts in the chosen language's texts
// later. The handlers connected here run inside RunGuarded, and the items without a connect here
// are only created and kept in their members.
void TfmMain::BuildMenus() {
  F1 = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  F1->setObjectName(QStringLiteral("F1"));
  N1 = MenuItem(F1, "N1", QStringLiteral("新建显示屏"));
  N1->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  O2 = MenuItem(F1, "O2", QStringLiteral("打开"));
  O2->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  connect(O2, &QAction::triggered, this, [this] { RunGuarded([this] { O2Click(); }); });
  S2 = MenuItem(F1, "S2", QStringLiteral("保存"));
  S2->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  connect(S2, &QAction::triggered, this, [this] { RunGuarded([this] { S2Click(); }); });
  N2 = MenuItem(F1, "N2", QStringLiteral("另存为..."));
  N2->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
  U1 = MenuItem(F1, "U1", QStringLiteral("导出到U盘"));
  N19 = F1->addMenu(QStringLiteral("最近打开文件"));
  N19->setObjectName(QStringLiteral("N19"));
  F1->addSeparator();
  E1 = MenuItem(F1, "E1", QStringLiteral("退出"));
  connect(E1, &QAction::triggered, this, [this] { RunGuarded([this] { E1Click(); }); });

  S1 = menuBar()->addMenu(QStringLiteral("设置(&S)"));
  S1->setObjectName(QStringLiteral("S1"));
  N3 = MenuItem(S1, "N3", QStringLiteral("屏参设置"));
  mniN32 = MenuItem(S1, "mniN32", QStringLiteral("屏参导入"));
  mniWifi = MenuItem(S1, "mniWifi", QStringLiteral("通讯设置"));
  miSelectDevice = S1->addMenu(QStringLiteral("设备选择"));
  miSelectDevice->setObjectName(QStringLiteral("miSelectDevice"));
  // A submenu is hidden through its action. setVisible on the QMenu itself would concern the popup
  // window, not its entry in the menu above.
  miSelectDevice->menuAction()->setVisible(false);
  miEditDevice = MenuItem(S1, "miEditDevice", QStringLiteral("添加设备备注"));
  miEditDevice->setVisible(false);
  mi485Net = MenuItem(S1, "mi485Net", QStringLiteral("485Net"));
  connect(mniWifi, &QAction::triggered, this, [this] { RunGuarded([this] { mniWifiClick(); }); });
  connect(mi485Net, &QAction::triggered, this, [this] { RunGuarded([this] { mi485NetClick(); }); });

  O1 = menuBar()->addMenu(QStringLiteral("操作(&O)"));
  O1->setObjectName(QStringLiteral("O1"));
  N6 = MenuItem(O1, "N6", QStringLiteral("集群发送"));
  // Hidden items are made all the same, so their members are never null and LoadLanguage can set
  // their texts without asking which of them show.
  N6->setVisible(false);
  miSendAllCommand = MenuItem(O1, "miSendAllCommand", QStringLiteral("群发指令"));
  miSendAllCommand->setVisible(false);
  O1->addSeparator();
  N8 = MenuItem(O1, "N8", QStringLiteral("立即开屏..."));
  N9 = MenuItem(O1, "N9", QStringLiteral("立即关屏..."));
  C1 = MenuItem(O1, "C1", QStringLiteral("清屏..."));
  N11 = MenuItem(O1, "N11", QStringLiteral("删除所有节目..."));
  N12 = MenuItem(O1, "N12", QStringLiteral("关闭插播信息"));
  N22 = MenuItem(O1, "N22", QStringLiteral("取消报警信息"));
  N24 = MenuItem(O1, "N24", QStringLiteral("校正时间"));
  N27 = MenuItem(O1, "N27", QStringLiteral("发送屏参设置"));
  // Not offered: sending the screen's parameters this way would pass by the password of "屏参设置".
  for (QAction* hidden : {N11, N12, N22, N27}) hidden->setVisible(false);
  N28 = MenuItem(O1, "N28", QStringLiteral("亮度设置"));
  N29 = MenuItem(O1, "N29", QStringLiteral("定时开关机"));
  miN32 = MenuItem(O1, "miN32", QStringLiteral("指令翻页"));
  miN32->setVisible(false);

  L1 = menuBar()->addMenu(QStringLiteral("语言(&L)"));
  L1->setObjectName(QStringLiteral("L1"));

  A1 = menuBar()->addMenu(QStringLiteral("关于(&A)"));
  A1->setObjectName(QStringLiteral("A1"));
  N4 = MenuItem(A1, "N4", QStringLiteral("关于软件"));
  miN31 = MenuItem(A1, "miN31", QStringLiteral("更新内容"));
  N31 = MenuItem(A1, "N31", QStringLiteral("软件用户手册"));
  N5 = MenuItem(A1, "N5", QStringLiteral("升级控制卡"));
}

// Builds the button row along the top of FFrame. Nothing here gives a button a position, so the
// order of creation, spacers included, is the order the bar has to go by; a new button belongs at
// its place in this sequence.
void TfmMain::BuildToolbar() {
  RzToolbar1 = new rz::TRzToolbar(FFrame);
  RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
  RzToolbar1->SetAlign(rz::alTop);
  RzToolbar1->SetImages(imgResources);
  RzToolbar1->SetButtonLayout(rz::blGlyphTop);
  RzToolbar1->SetShowButtonCaptions(true);
  RzToolbar1->SetButtonWidth(kToolButtonWidth);
  RzToolbar1->SetButtonHeight(kToolButtonHeight);
  // Four pixels more than a button is high: 48 + 4 = 52.
  RzToolbar1->SetRowHeight(kToolButtonHeight + 4);
  RzToolbar1->SetVisualStyle(rz::vsGradient);
  // The bar is the button's parent. Caption and tooltip are not set here; the tool helper in
  // LoadLanguage gives both.
  const auto button = [this](const char* Name, int Image) {
    auto* b = new rz::TRzToolButton(RzToolbar1);
    b->setObjectName(QLatin1String(Name));
    b->SetImageIndex(Image);
    return b;
  };
  // The action is copied into the handler, so the caller's temporary function may go as soon as
  // this returns. Every click connected this way runs inside RunGuarded, as the menu items'
  // handlers do.
  const auto click = [](rz::TRzToolButton* Button, std::function<void()> Action) {
    Button->OnClick = [Action](QObject*) { RunGuarded(Action); };
  };
  // A grooved gap between groups of buttons, as high as a button. The bar is its parent and no
  // pointer is kept.
  const auto spacer = [this] {
    auto* s = new rz::TRzSpacer(RzToolbar1);
    s->SetGrooved(true);
    s->resize(8, kToolButtonHeight);
  };
  btnFindCard = button("btnFindCard", kImageFindCard);
  click(btnFindCard, [this] { btnFindCardClick(); });
  spacer();
  rztbProgram = button("rztbProgram", kImageProgram);
  click(rztbProgram, [this] { rztbProgramClick(); });
  rztbSubtitle = button("rztbSubtitle", kImageSubtitle);
  rztbClock = button("rztbClock", kImageClock);
  rztbVirtualClock = button("rztbVirtualClock", kImageVirtualClock);
  rztbDownCount = button("rztbDownCount", kImageCountDown);
  rztbCount = button("rztbCount", kImageCount);
  rztbTempAndHumid = button("rztbTempAndHumid", kImageWeather);
  rztbGraphic = button("rztbGraphic", kImagePicture);
  rztbGif = button("rztbGif", kImageGif);
  rztbText = button("rztbText", kImageText);
  rztbAudio = button("rztbAudio", kImageVoice);
  // The card speaks no voice area, so none is offered for adding; one a file holds is still shown and edited.
  rztbAudio->setVisible(false);
  rztbCoolWord = button("rztbCoolWord", kImageCoolWord);
  spacer();
  btnDelete = button("btnDelete", kImageDelete);
  click(btnDelete, [this] { btnDeleteClick(); });
  rztbPreview = button("rztbPreview", kImagePreview);
  click(rztbPreview, [this] { rztbPreviewClick(); });
  spacer();
  btnSendProgram = button("btnSendProgram", kImageSend);
  rztbLight = button("rztbLight", kImageLight);
  rztbUSB = button("rztbUSB", kImageUSB);
  rztbTiming = button("rztbTiming", kImageTiming);
  rztbClear = button("rztbClear", kImageClear);
}

// Makes three parts of the frame, not just the tree: the sizable panel at the left, Panel1 at the
// bottom and the design area that takes what is left. BuildPages fills Panel1 afterwards.
void TfmMain::BuildTree() {
  RzSizePanel1 = new rz::TRzSizePanel(FFrame);
  RzSizePanel1->setObjectName(QStringLiteral("RzSizePanel1"));
  RzSizePanel1->resize(220, 400);
  RzSizePanel1->SetAlign(rz::alLeft);
  // The bump style widens the bar to 6; the tree panel's bar is 5, so its width is set after the style.
  RzSizePanel1->SetSizeBarStyle(rz::ssBump);
  RzSizePanel1->SetSizeBarWidth(5);
  RzSizePanel1->SetColor(0xF8F0E8);
  RzSizePanel1->OnCanResize = [this](QObject*, int& NewWidth, int&, bool& Resize) { RzSizePanel1CanResize(NewWidth, Resize); };

  RzPageControl1 = new rz::TRzPageControl(RzSizePanel1);
  RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
  rz::SetChildAlign(RzPageControl1, rz::alClient);
  tbTVPrograms = new rz::TRzTabSheet;
  tbTVPrograms->setObjectName(QStringLiteral("tbTVPrograms"));
  tbTVPrograms->SetPageControl(RzPageControl1);
  tbTVPrograms->SetCaption(QStringLiteral("节目"));
  // The window switches its pages itself: no tab row above the tree.
  tbTVPrograms->SetTabVisible(false);

  TreeView1 = new rz::TRzCustomTreeView(tbTVPrograms);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  // The sheet holds nothing but the tree, so a layout without margins keeps the tree at the
  // sheet's full size when the panel is dragged wider or narrower.
  auto* fill = new QVBoxLayout(tbTVPrograms);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(TreeView1);
  TreeView1->SetImages(imgResources);
  // A right click selects the node under the mouse before the menu opens, so PopupMenu1 is about
  // the node clicked and not the one selected earlier.
  TreeView1->SetRightClickSelect(true);
  // The selected node stays marked while the focus is in a property page or a design window, so
  // the user still sees which node the pages are showing.
  TreeView1->SetHideSelection(false);
  TreeView1->OnChange = [this](QObject*, rz::TTreeNode* Node) { RunGuarded([&] { TreeView1Change(Node); }); };

  PopupMenu1 = new rz::TPopupMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  N26 = MenuItem(PopupMenu1, "N26", QStringLiteral("发送显示屏节目"));
  N25 = MenuItem(PopupMenu1, "N25", QStringLiteral("发送节目"));
  PopupMenu1->addSeparator();
  N13 = MenuItem(PopupMenu1, "N13", QStringLiteral("关闭设计屏幕"));
  connect(N13, &QAction::triggered, this, [this] { RunGuarded([this] { N13Click(); }); });
  N14 = MenuItem(PopupMenu1, "N14", QStringLiteral("上移节目"));
  connect(N14, &QAction::triggered, this, [this] { RunGuarded([this] { N14Click(); }); });
  N15 = MenuItem(PopupMenu1, "N15", QStringLiteral("下移节目"));
  connect(N15, &QAction::triggered, this, [this] { RunGuarded([this] { N15Click(); }); });
  N16 = PopupMenu1->addSeparator();
  N16->setObjectName(QStringLiteral("N16"));
  N17 = MenuItem(PopupMenu1, "N17", QStringLiteral("删除项目"));
  connect(N17, &QAction::triggered, this, [this] { RunGuarded([this] { N17Click(); }); });
  // Runs each time before the menu appears, the moment to fit its items to the selected node.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TfmMain::PopupMenu1Popup);
  TreeView1->SetPopupMenu(PopupMenu1);

  Panel1 = new rz::TRzPanel(FFrame);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->resize(600, kPropertyPanelHeight);
  Panel1->SetAlign(rz::alBottom);

  sbShow = new QMdiArea(FFrame);
  sbShow->setObjectName(QStringLiteral("sbShow"));
  sbShow->setBackground(QColor(128, 128, 128));
  rz::SetChildAlign(sbShow, rz::alClient);
  // Qt also sends this signal with a null pointer when no design window is active any more; the
  // cast then gives null and nothing happens. IsLoading holds it off while windows are made or
  // deleted by the program itself, as the destructor does.
  connect(sbShow, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    // A disabled tree (preview) hands its focus on; that activation is no user's choice of a screen.
    if (auto* design = qobject_cast<TfmScreenDesign*>(w); design && !IsLoading && TreeView1->isEnabled())
      design->FormActivate();
  });
}

// Fills Panel1 with the page control and its sheets. The device information page is built right
// here, the program page and the area pages by the methods called at the end, so PageControl1 must
// stand before those calls.
void TfmMain::BuildPages() {
  PageControl1 = new rz::TRzPageControl(Panel1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  rz::SetChildAlign(PageControl1, rz::alClient);
  const auto page = [this](const char* Name) {
    // The sheet is made without a parent and gets its place through SetPageControl. With its tab
    // hidden the user cannot switch to it; the program chooses the page.
    auto* p = new rz::TRzTabSheet;
    p->setObjectName(QLatin1String(Name));
    p->SetPageControl(PageControl1);
    p->SetTabVisible(false);
    return p;
  };
  tbScreen = page("tbScreen");
  tbProgram = page("tbProgram");

  GroupBox2 = new rz::TRzGroupBox(tbScreen);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(8, 4, 560, 150);
  // Each row holds the addresses of two label members, so the loop can create the labels and store
  // them in the members. The text is a first caption only; the value label starts empty.
  const struct {
    QLabel** Caption;
    const char* CaptionName;
    QString Text;
    QLabel** Value;
    const char* ValueName;
  } rows[] = {{&Label4, "Label4", QStringLiteral("设备编号"), &lbDeviceNO, "lbDeviceNO"},
              {&Label5, "Label5", QStringLiteral("设备名称"), &lbDeviceName, "lbDeviceName"},
              {&Label6, "Label6", QStringLiteral("屏宽"), &lbScreenWidth, "lbScreenWidth"},
              {&Label9, "Label9", QStringLiteral("屏高"), &lbScreenHeight, "lbScreenHeight"},
              {&Label14, "Label14", QStringLiteral("颜色"), &lbScreenColor, "lbScreenColor"},
              {&Label11, "Label11", QStringLiteral("数据极性"), &lbDataKind, "lbDataKind"},
              {&Label13, "Label13", QStringLiteral("OE极性"), &lbOEKind, "lbOEKind"},
              {&Label46, "Label46", QStringLiteral("安装地址"), &lbMemo, "lbMemo"}};
  int i = 0;
  for (const auto& r : rows) {
    // Two columns, filled row by row. lbScreenHeight is row 3: x = 16 + 270 = 286, y = 24 + 28 =
    // 52, with its value at 376. The last, row 7, stands at y 108, and its value's least width of
    // 160 ends at 536, inside the box's 560.
    const int x = 16 + (i % 2) * 270, y = 24 + (i / 2) * 28;
    *r.Caption = PageLabel(GroupBox2, r.CaptionName, r.Text, x, y);
    *r.Value = PageLabel(GroupBox2, r.ValueName, QString(), x + 90, y);
    (*r.Value)->setMinimumWidth(160);
    ++i;
  }
  BuildScreenPageDevice();
  BuildProgramPage();
  BuildAreaPages();
}

// Places the program page's controls for their first captions. The numbers 124, 200, 332, 512 and
// the button width 56 come again in LayOutProgramPage as least sizes and places, so a change here
// needs the same change there.
void TfmMain::BuildProgramPage() {
  GroupBox7 = new rz::TRzGroupBox(tbProgram);
  GroupBox7->setObjectName(QStringLiteral("GroupBox7"));
  GroupBox7->setGeometry(4, 4, 200, 150);
  RzRadioButton1 = new rz::TRzRadioButton(GroupBox7);
  RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
  RzRadioButton1->SetCaption(QStringLiteral("循环播放(次)"));
  RzRadioButton1->move(10, 24);
  RzSpinEdit1 = new rz::TRzSpinEdit(GroupBox7);
  RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
  // Both play mode boxes share one upper limit, though one counts rounds and the other seconds.
  RzSpinEdit1->SetMax(kMaxPlayModeValue);
  // Typed over as the speed and stay boxes are; Backspace and Delete stay swallowed.
  RzSpinEdit1->SetAllowKeyEdit(true);
  RzSpinEdit1->setGeometry(124, 22, 64, 22);
  RzRadioButton2 = new rz::TRzRadioButton(GroupBox7);
  RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
  RzRadioButton2->SetCaption(QStringLiteral("定长播放(秒)"));
  RzRadioButton2->move(10, 54);
  RzSpinEdit2 = new rz::TRzSpinEdit(GroupBox7);
  RzSpinEdit2->setObjectName(QStringLiteral("RzSpinEdit2"));
  RzSpinEdit2->SetMax(kMaxPlayModeValue);
  RzSpinEdit2->SetAllowKeyEdit(true);
  RzSpinEdit2->setGeometry(124, 52, 64, 22);
  RzCheckBox5 = new rz::TRzCheckBox(GroupBox7);
  RzCheckBox5->setObjectName(QStringLiteral("RzCheckBox5"));
  RzCheckBox5->SetCaption(QStringLiteral("是否插播"));
  RzCheckBox5->move(10, 84);

  GroupBox8 = new rz::TRzGroupBox(tbProgram);
  GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
  GroupBox8->setGeometry(208, 4, 220, 150);
  Label15 = PageLabel(GroupBox8, "Label15", QStringLiteral("边框方向"), 10, 26);
  edtDirect = new rz::TRzComboBox(GroupBox8);
  edtDirect->setObjectName(QStringLiteral("edtDirect"));
  edtDirect->setGeometry(80, 22, 128, 22);
  Label43 = PageLabel(GroupBox8, "Label43", QStringLiteral("边框自定义"), 10, 56);
  lstCustomBorder = new rz::TRzComboBox(GroupBox8);
  lstCustomBorder->setObjectName(QStringLiteral("lstCustomBorder"));
  lstCustomBorder->setGeometry(80, 52, 100, 22);
  SpeedButton4 = new rz::TRzToolbarButton(GroupBox8);
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  SpeedButton4->SetCaption(QStringLiteral("..."));
  SpeedButton4->SetFlat(false);
  SpeedButton4->setGeometry(184, 52, 24, 22);
  edtBorderColor = new rz::TRzComboBox(GroupBox8);
  edtBorderColor->setObjectName(QStringLiteral("edtBorderColor"));
  edtBorderColor->setGeometry(80, 82, 128, 22);

  GroupBox10 = new rz::TRzGroupBox(tbProgram);
  GroupBox10->setObjectName(QStringLiteral("GroupBox10"));
  GroupBox10->setGeometry(432, 4, 520, 180);
  rzcbEnableTime = new rz::TRzCheckBox(GroupBox10);
  rzcbEnableTime->setObjectName(QStringLiteral("rzcbEnableTime"));
  rzcbEnableTime->SetCaption(QStringLiteral("启用播放时间"));
  rzcbEnableTime->move(10, 20);
  // The parent of the date, weekday and period controls, so one call on the panel reaches them
  // all. rzcbEnableTime stays outside it, on the group box, and is not touched by such a call.
  pnl1 = new rz::TRzPanel(GroupBox10);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->SetBorderOuter(rz::fsNone);
  pnl1->setGeometry(4, 42, 512, 134);
  Label18 = PageLabel(pnl1, "Label18", QStringLiteral("起始日期"), 6, 6);
  dtBegin = new rz::TRzDateTimePicker(pnl1);
  dtBegin->setObjectName(QStringLiteral("dtBegin"));
  dtBegin->setGeometry(70, 2, 110, 22);
  Label19 = PageLabel(pnl1, "Label19", QStringLiteral("截止日期"), 6, 34);
  dtEnd = new rz::TRzDateTimePicker(pnl1);
  dtEnd->setObjectName(QStringLiteral("dtEnd"));
  dtEnd->setGeometry(70, 30, 110, 22);
  Label20 = PageLabel(pnl1, "Label20", QStringLiteral("星期"), 6, 62);
  const char* weekNames[] = {"rzcbWeek1", "rzcbWeek2", "rzcbWeek3", "rzcbWeek4", "rzcbWeek5", "rzcbWeek6", "rzcbWeek7"};
  const QString weekCaptions[] = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                  QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                  QStringLiteral("星期日")};
  // Index 0 is Monday and 6 is Sunday. The week captions in LoadLanguage follow the same order, so
  // the two lists must stay in step.
  for (int k = 0; k < 7; ++k) {
    rzcbWeek[k] = new rz::TRzCheckBox(pnl1);
    rzcbWeek[k]->setObjectName(QLatin1String(weekNames[k]));
    rzcbWeek[k]->SetCaption(weekCaptions[k]);
    rzcbWeek[k]->SetChecked(true);
    // Only the row is right here: days 0 to 3 at y 60, days 4 to 6 at 82. All start at x 70, on
    // top of each other, until LayOutProgramPage spreads them into columns.
    rzcbWeek[k]->move(70, 60 + (k / 4) * 22);
  }
  Label21 = PageLabel(pnl1, "Label21", QStringLiteral("播放时段"), 332, 6);
  rzlistbox1 = new rz::TRzListBox(pnl1);
  rzlistbox1->setObjectName(QStringLiteral("rzlistbox1"));
  rzlistbox1->setGeometry(332, 24, 110, 80);
  rzlistbox1->SetFrameVisible(true);
  rzbtAddPeriod = new rz::TRzButton(pnl1);
  rzbtAddPeriod->setObjectName(QStringLiteral("rzbtAddPeriod"));
  rzbtAddPeriod->SetCaption(QStringLiteral("新增"));
  rzbtAddPeriod->setGeometry(448, 24, 56, 24);
  RzButton1 = new rz::TRzButton(pnl1);
  RzButton1->setObjectName(QStringLiteral("RzButton1"));
  RzButton1->SetCaption(QStringLiteral("删除"));
  RzButton1->setGeometry(448, 52, 56, 24);
  // Comes last because it reads and moves controls of all three groups, and any of them not yet
  // made would be a bad pointer.
  LayOutProgramPage(*this);
}

// Builds the zoom and page bar, which is not aligned with the other parts but floats over the
// design area. Its place comes from PlaceScreenControl.
void TfmMain::BuildScreenControl() {
  rzplScreenControl = new skin::TbsSkinToolBar(FFrame);
  rzplScreenControl->setObjectName(QStringLiteral("rzplScreenControl"));
  rzplScreenControl->SetSkinDataName(QStringLiteral("toolpanel"));
  rzplScreenControl->SetBorderStyle(skin::bvNone);
  rzplScreenControl->SetImages(MakeZoomPageImages(this));
  // A first width only; the bar gets its real one below, once its parts have been set side by
  // side.
  rzplScreenControl->resize(300, 24);
  // Flat, see-through and captionless: each shows its picture from the bar's list and names itself
  // in its hint.
  const auto button = [this](const char* Name, int Image, const QString& Hint, void (TfmMain::*Click)()) {
    // The hint is all the text such a button has. The pointer to the click method is captured by
    // value, so one helper serves the five buttons with a different method for each.
    auto* b = new skin::TbsSkinSpeedButton(rzplScreenControl);
    b->setObjectName(QLatin1String(Name));
    b->SetSkinDataName(QStringLiteral("toolbutton"));
    b->SetFlat(true);
    b->SetTransparent(true);
    b->SetImageIndex(Image);
    b->SetHint(Hint);
    b->SetShowHint(true);
    b->resize(32, 24);
    b->OnClick = [this, Click](QObject*) { (this->*Click)(); };
    return b;
  };
  // The object names differ from the members' names: sbPrevious is "btnPrevPage", sbOriginal is
  // "btnZoom". Whoever looks a button up by name has to use the object name.
  sbPrevious = button("btnPrevPage", zpPrevPage, QStringLiteral("前一页"), &TfmMain::sbPreviousClick);
  stPage = new QLabel(QStringLiteral("0/0页"), rzplScreenControl);
  stPage->setObjectName(QStringLiteral("stPage"));
  stPage->setStyleSheet(QStringLiteral("color: red"));
  sbNext = button("btnNextPage", zpNextPage, QStringLiteral("后一页"), &TfmMain::sbNextClick);
  sbOriginal = button("btnZoom", zpOriginal, QStringLiteral("原始大小"), &TfmMain::sbOriginalClick);
  sbEnlarge = button("btnZoomIn", zpZoomIn, QStringLiteral("放大"), &TfmMain::sbEnlargeClick);
  sbNarrow = button("btnZoomOut", zpZoomOut, QStringLiteral("缩小"), &TfmMain::sbNarrowClick);
  lbZoomSize = new QLabel(QStringLiteral("300%"), rzplScreenControl);
  lbZoomSize->setObjectName(QStringLiteral("lbZoomSize"));
  int x = 0;
  // The list's order is the order on the bar, from left to right. The labels get their width of 60
  // before x moves on, or the next part would be placed by their old width. With buttons of 32 the
  // parts start at 0, 32, 92, 124, 156, 188 and 220, and the bar is 280 wide.
  for (QWidget* w : std::initializer_list<QWidget*>{sbPrevious, stPage, sbNext, sbOriginal, sbEnlarge, sbNarrow, lbZoomSize}) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      label->resize(60, 24);
      label->setAlignment(Qt::AlignCenter);
    }
    w->move(x, 0);
    x += w->width();
  }
  rzplScreenControl->SetFlat(true);
  rzplScreenControl->resize(x, 24);
}

void TfmMain::BuildStatusBar() {
  // Our own bar draws the gradient, the panes' frames and the size grip; Qt's bar only docks it.
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setContentsMargins(0, 0, 0, 0);
  // The layout has margins of its own besides the widget's; both must be zero for RzStatusBar1 to
  // reach the window's edges.
  statusBar()->layout()->setContentsMargins(0, 0, 0, 0);
  RzStatusBar1 = new rz::TRzStatusBar(statusBar());
  RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
  RzStatusBar1->SetVisualStyle(rz::vsGradient);
  RzStatusBar1->SetGradientColorStyle(rz::gcsCustom);
  RzStatusBar1->SetGradientColorStart(clBtnFace);
  RzStatusBar1->SetGradientColorStop(clWhite);
  RzStatusBar1->setFixedHeight(19);
  // The stretch of 1 lets the inner bar take the whole width of Qt's bar.
  statusBar()->addWidget(RzStatusBar1, 1);
  RzStatusPane1 = new rz::TRzStatusPane(RzStatusBar1);
  RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
  RzStatusPane1->resize(400, RzStatusPane1->height());
  rz::SetChildAlign(RzStatusPane1, rz::alLeft);
  // Aligned left like RzStatusPane1 and made after it, so it comes next in the row. LoadLanguage
  // does not touch this pane; only the first pane's text is set there.
  rzspMaxSize = new rz::TRzStatusPane(RzStatusBar1);
  rzspMaxSize->setObjectName(QStringLiteral("rzspMaxSize"));
  rzspMaxSize->resize(100, rzspMaxSize->height());
  rz::SetChildAlign(rzspMaxSize, rz::alLeft);
}

// Puts the bar's left edge at the tree panel's right edge and its lower edge on Panel1's top: with
// Panel1 at y 400 and a bar 24 high, y is 376. raise() is needed because the bar lies over the
// design area, a sibling that could otherwise cover it.
void TfmMain::PlaceScreenControl() {
  rzplScreenControl->move(RzSizePanel1->width(), Panel1->y() - rzplScreenControl->height());
  rzplScreenControl->raise();
}

// Both size and place of the two panels count: dragging the tree panel changes its width, while a
// taller window only moves Panel1 down. The event itself is never swallowed but goes on to the
// base class, so the panels still handle it.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Panel1 || watched == RzSizePanel1) && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    PlaceScreenControl();
  return QMainWindow::eventFilter(watched, event);
}

// Gives the text last set, which is not always what the pane shows: while FWorkShown is set,
// SetStatusPaneCaption stores a new text without showing it.
QString TfmMain::StatusPaneCaption() const { return FStatusText; }

void TfmMain::SetStatusPaneCaption(const QString& Text) {
  // Long picture work shows its progress there: what is said meanwhile shows when it ends.
  FStatusText = Text;
  if (!FWorkShown) RzStatusPane1->SetCaption(Text);
}

void TfmMain::SetPagePane(const QString& Text) { stPage->setText(Text); }

void TfmMain::SetZoomPane(const QString& Text) { lbZoomSize->setText(Text); }

// Turns a shortcut letter in brackets at the end into a menu mnemonic: "文件(F)" has five
// characters, the bracket is at 5 - 3 = 2, and the result is "文件(&F)". Only a single character in
// brackets counts, so "(Ctrl)" stays, and a text that already has "(&F)" comes back unchanged. The
// length test keeps at(n - 3) from a negative index.
QString MenuCaptionText(const QString& Text) {
  const int n = int(Text.size());
  if (n >= 3 && Text.endsWith(u')') && Text.at(n - 3) == u'(') return Text.left(n - 2) + u'&' + Text.right(2);
  return Text;
}

// Two overloads, as an item has a text and a submenu a title; LoadLanguage's helpers use both.
void SetMenuCaption(QAction* Item, const QString& Text) { Item->setText(MenuCaptionText(Text)); }

void SetMenuCaption(QMenu* Item, const QString& Text) { Item->setTitle(MenuCaptionText(Text)); }

// Sets the window's texts again from the current language, at any time: the language message of
// the constructor calls it too. It uses controls of every page, MyRichEdit1 included, without
// testing them, so it must not run before the pages are built. Controls are kept and only their
// texts change.
void TfmMain::LoadLanguage() {
  const QString version = GetFileVersionText(QCoreApplication::applicationFilePath(), true);
  // The title is the program's name, two spaces, "V" and the version, with "(for 485)" added while
  // FbIs485Net is set. A change of that flag shows in the title only when the title is set again.
  setWindowTitle(LangText(QStringLiteral("标题/软件名字")) + QStringLiteral("  V") + version +
                 (FbIs485Net ? QStringLiteral("(for 485)") : QString()));
  // What the device search found, in the new language.
  SetStatusPaneCaption(DeviceStatusText());

  // The menu and item helpers pass each text through SetMenuCaption, so the language texts can
  // carry their shortcut letter as plain "(F)".
  const auto menu = [](QMenu* m, const QString& path) { SetMenuCaption(m, LangText(path)); };
  const auto item = [](QAction* a, const QString& path) { SetMenuCaption(a, LangText(path)); };
  menu(F1, QStringLiteral("菜单/文件"));
  menu(S1, QStringLiteral("菜单/设置"));
  menu(O1, QStringLiteral("菜单/操作"));
  menu(A1, QStringLiteral("菜单/关于"));
  item(N1, QStringLiteral("菜单/新建显示屏"));
  item(O2, QStringLiteral("菜单/打开"));
  item(S2, QStringLiteral("菜单/保存"));
  item(N2, QStringLiteral("菜单/另存为"));
  item(U1, QStringLiteral("菜单/导出到U盘"));
  menu(N19, QStringLiteral("菜单/最近打开文件"));
  item(E1, QStringLiteral("菜单/退出"));
  item(N3, QStringLiteral("菜单/屏参设置"));
  item(N6, QStringLiteral("菜单/集群发送"));
  item(N8, QStringLiteral("菜单/立即开屏"));
  item(N9, QStringLiteral("菜单/立即关屏"));
  item(C1, QStringLiteral("菜单/清屏"));
  item(N11, QStringLiteral("菜单/删除所有节目"));
  item(N12, QStringLiteral("菜单/关闭插播信息"));
  item(N22, QStringLiteral("菜单/取消报警信息"));
  item(N24, QStringLiteral("菜单/校正时间"));
  item(N27, QStringLiteral("菜单/发送屏参设置"));
  // These two take their texts from the main window's group "主界面元素", not from "菜单" as the items
  // around them do.
  item(N28, QStringLiteral("主界面元素/亮度设置按钮"));
  item(N29, QStringLiteral("主界面元素/定时开关机按钮"));
  item(miEditDevice, QStringLiteral("菜单/添加设备备注"));
  item(N4, QStringLiteral("菜单/关于软件"));
  item(N5, QStringLiteral("菜单/升级控制卡"));
  item(miN31, QStringLiteral("菜单/更新内容"));
  item(N31, QStringLiteral("菜单/软件用户手册"));
  item(mniN32, QStringLiteral("菜单/屏参导入"));
  // This title and the three texts after it are set as LangText gives them, without
  // MenuCaptionText: a letter in brackets at their end would be shown but would not become a
  // mnemonic.
  L1->setTitle(LangText(QStringLiteral("菜单/语言")));
  miSelectDevice->setTitle(LangText(QStringLiteral("菜单/设备选择")));
  miSendAllCommand->setText(LangText(QStringLiteral("菜单/群发指令")));
  mniWifi->setText(LangText(QStringLiteral("菜单/通讯设置")));

  item(N26, QStringLiteral("树节点工具/发送节目1"));
  item(N25, QStringLiteral("树节点工具/发送节目2"));
  item(N13, QStringLiteral("树节点工具/关闭屏幕"));
  item(N14, QStringLiteral("树节点工具/上移节目"));
  item(N15, QStringLiteral("树节点工具/下移节目"));
  item(N17, QStringLiteral("树节点工具/删除项目"));

  // The caption is the whole text, as the hint: the buttons grow to it, and a caption cut to ten
  // characters ("Stop previ") would say less than the button does.
  const auto tool = [](rz::TRzToolButton* b, const QString& path) {
    const QString text = LangText(path);
    b->setToolTip(text);
    b->SetCaption(text);
  };
  tool(btnFindCard, QStringLiteral("工具栏/查找控制卡"));
  tool(rztbProgram, QStringLiteral("工具栏/节目"));
  tool(rztbSubtitle, QStringLiteral("工具栏/字幕"));
  tool(rztbClock, QStringLiteral("工具栏/时钟"));
  tool(rztbVirtualClock, QStringLiteral("工具栏/模拟时钟"));
  tool(rztbDownCount, QStringLiteral("工具栏/倒计时"));
  tool(rztbTempAndHumid, QStringLiteral("工具栏/温湿度"));
  tool(rztbGraphic, QStringLiteral("工具栏/图片"));
  tool(rztbText, QStringLiteral("工具栏/文本"));
  tool(rztbAudio, QStringLiteral("工具栏/语音"));
  tool(rztbCount, QStringLiteral("主界面元素/计时文本"));
  tool(rztbGif, QStringLiteral("工具栏/动画"));
  tool(rztbCoolWord, QStringLiteral("工具栏/炫酷字"));
  tool(btnDelete, QStringLiteral("工具栏/删除"));
  // The preview button has two captions, so the selected node's design window is asked which one
  // fits; otherwise a change of language during a preview would put the starting caption back.
  // DesignOf may give null, which counts as no preview.
  const bool previewing = DesignOf(TreeView1->Selected()) && DesignOf(TreeView1->Selected())->Preview();
  tool(rztbPreview, previewing ? QStringLiteral("工具栏/取消预览") : QStringLiteral("工具栏/预览"));
  tool(btnSendProgram, QStringLiteral("工具栏/发送节目"));
  tool(rztbLight, QStringLiteral("工具栏/亮度"));
  tool(rztbUSB, QStringLiteral("工具栏/U盘"));
  tool(rztbTiming, QStringLiteral("工具栏/校时"));
  tool(rztbClear, QStringLiteral("工具栏/清屏"));
  // This item may not exist yet when the texts are loaded, hence the test.
  if (miCustomizeToolbar) miCustomizeToolbar->setText(LangText(QStringLiteral("工具栏/自定义工具栏")));

  // Labels size themselves to their caption, whatever its language.
  const auto caption = [](QLabel* l, const QString& path) {
    l->setText(LangText(path));
    l->adjustSize();
  };
  tbTVPrograms->SetCaption(LangText(QStringLiteral("主界面元素/节目树")));
  GroupBox2->SetCaption(LangText(QStringLiteral("主界面元素/屏参信息")));
  caption(Label4, QStringLiteral("主界面元素/设备编号"));
  caption(Label5, QStringLiteral("主界面元素/设备名称"));
  caption(Label6, QStringLiteral("主界面元素/屏宽"));
  caption(Label9, QStringLiteral("主界面元素/屏高"));
  caption(Label14, QStringLiteral("主界面元素/颜色"));
  caption(Label11, QStringLiteral("主界面元素/数据极性"));
  caption(Label13, QStringLiteral("主界面元素/OE极性"));
  caption(Label46, QStringLiteral("主界面元素/安装地址"));
  GroupBox7->SetCaption(LangText(QStringLiteral("主界面元素/节目播放方式")));
  RzRadioButton1->SetCaption(LangText(QStringLiteral("主界面元素/循环播放")));
  RzRadioButton2->SetCaption(LangText(QStringLiteral("主界面元素/定长播放")));
  RzCheckBox5->SetCaption(LangText(QStringLiteral("主界面元素/节目是否插播")));
  GroupBox8->SetCaption(LangText(QStringLiteral("主界面元素/边框设置")));
  caption(Label15, QStringLiteral("主界面元素/边框方向"));
  caption(Label43, QStringLiteral("主界面元素/边框自定义"));
  GroupBox10->SetCaption(LangText(QStringLiteral("主界面元素/节目播放时间")));
  caption(Label18, QStringLiteral("主界面元素/起始日期"));
  caption(Label19, QStringLiteral("主界面元素/截止日期"));
  caption(Label20, QStringLiteral("主界面元素/星期"));
  caption(Label21, QStringLiteral("主界面元素/播放时段"));
  rzbtAddPeriod->SetCaption(LangText(QStringLiteral("主界面元素/新增时段按钮")));
  RzButton1->SetCaption(LangText(QStringLiteral("主界面元素/删除时段按钮")));
  rzcbEnableTime->SetCaption(LangText(QStringLiteral("主界面元素/启用播放时间")));
  // Monday first, in the order of rzcbWeek, because the loop below pairs the two by index.
  const QString weekKeys[] = {QStringLiteral("配置参数/星期一"), QStringLiteral("配置参数/星期二"),
                              QStringLiteral("配置参数/星期三"), QStringLiteral("配置参数/星期四"),
                              QStringLiteral("配置参数/星期五"), QStringLiteral("配置参数/星期六"),
                              QStringLiteral("配置参数/星期日")};
  for (int k = 0; k < 7; ++k) rzcbWeek[k]->SetCaption(LangText(weekKeys[k]));
  MyRichEdit1->LoadLanguage(RichEditLanguageLines());
  // Only now do all captions of the program page have their final text. Laid out earlier, the
  // groups and columns would be measured by the former language and longer captions would run into
  // their neighbours.
  LayOutProgramPage(*this);
  LoadAreaPagesCaptions();
  LoadScreenPageCaptions();
  FillFormatCombos();
}

}  // namespace tavrino
