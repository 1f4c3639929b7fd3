// Whole screens in the main window: attaching a screen's node and design window, the default screen,
// opening, saving and closing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QSet>
#include <atomic>

#include "app/base/backgroundwork.h"
#include "app/main/mainhelpers.h"
#include "app/dialogs/myrichedit.h"
#include "app/dialogs/openprogress.h"
#include "app/main/mainwindow.h"
#include "app/main/previewhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/document/screendocsteps.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/xmlsteps.h"
#include "platform/system/dmservices.h"
#include "platform/system/filechooser.h"
#include "platform/system/folders.h"
#include "platform/system/trace.h"
#include "protocol/base/packstream.h"

namespace tavrino {
namespace {

// The default screen tells the card Chinese only for exactly the stock Chinese language file.
bool ChineseLanguage() {
  TDMServices* dm = TDMServices::Instance();
  const QString chinese = QStringLiteral("Language\\Chinese.xml");
  return !dm || dm->Ini().ReadString(QStringLiteral("Setting"), QStringLiteral("Language"), chinese) == chinese;
}

// The shares of the open progress: reading the file, then parsing it and checking its areas off the
// main thread, then building its tree here.
constexpr int kReadShare = 20, kParsedShare = 50, kCheckedShare = 90;
// The longest the tree of a large file is built before the event loop gets a turn.
constexpr int kBuildStepMs = 40;

int IntAttribute(const IFreeNode& Node, const QString& Name, int Default) {
  bool ok = false;
  const int v = Node->HasAttribute(Name) ? Node->GetAttribute(Name).trimmed().toInt(&ok) : 0;
  return ok ? v : Default;
}

// The values of a screen, program or area that its dialogs would not take, each with the value that
// stands in, in the interface's language.
QString ValueProblemsText(const QString& FileName, const TDamagedArea& Owner) {
  const auto text = [](const char16_t* Key, const QStringList& Args) {
    return LangText(QStringLiteral("提示框/") + QString::fromUtf16(Key), Args);
  };
  const QString owner = Owner.Owner == TDamagedArea::doScreen    ? text(u"数值_显示屏", {Owner.Name})
                        : Owner.Owner == TDamagedArea::doProgram ? text(u"数值_节目", {Owner.Name})
                                                                 : text(u"数值_区域", {Owner.Name, Owner.Program});
  QString lines;
  for (const TValueProblem& v : Owner.Values) {
    lines += u'\n';
    // The field as the interface calls it, not by the file's key.
    const QString field = FieldName(v.Key);
    switch (v.Rule) {
      case TValueProblem::vrNotANumber: lines += text(u"数值_不是整数", {field, v.Text, v.StandIn}); break;
      case TValueProblem::vrNotABoolean: lines += text(u"数值_不是逻辑值", {field, v.Text, v.StandIn}); break;
      case TValueProblem::vrOutside:
        lines += text(u"数值_超出范围", {field, v.Text, QString::number(v.Min), QString::number(v.Max), v.StandIn});
        break;
      case TValueProblem::vrTooManyDots:
        lines += text(u"数值_点数过多", {field, v.Text, QString::number(v.Max), v.StandIn});
        break;
      case TValueProblem::vrMissing: lines += text(u"数值_缺少", {field, v.StandIn}); break;
    }
  }
  return text(u"数值不符", {FileName, owner, lines});
}

}  // namespace

int AreaNodeImage(const QString& NodeName) {
  const std::optional<TAreaKind> kind = AreaKindOf(NodeName);
  if (!kind) return -1;
  switch (*kind) {
    case TAreaKind::akSubtitle: return 66;
    case TAreaKind::akGif: return 65;
    case TAreaKind::akClock: return 61;
    case TAreaKind::akVirtualClock: return 67;
    case TAreaKind::akBackClock:
    case TAreaKind::akCount: return 62;
    case TAreaKind::akWeather: return 63;
    case TAreaKind::akPicture: return 64;
    case TAreaKind::akText: return 6;
    case TAreaKind::akVoice: return 68;
    case TAreaKind::akAnimateWord: return 58;
  }
  return -1;
}

rz::TTreeNode* TfmMain::AttachScreen(std::unique_ptr<TScreenData> Data) {
  TScreenData* data = Data.get();
  const IFreeNode root = data->XML();
  rz::TTreeNode* node = TreeView1->Items().Add(nullptr, root->GetAttribute(dockey::DeviceName));
  node->SetOwnedData(std::move(Data));
  node->SetImageIndex(kImageScreen);
  node->SetSelectedIndex(kImageScreen);

  auto* design = new TfmScreenDesign(this, FTimerMgr);
  sbShow->addSubWindow(design);
  design->move(0, 0);
  design->ScreenGUID = data->GUID();
  design->SetScreenNode(node);
  design->OnCloseScreenEvent = [this](TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode) {
    return CloseScreen(Sender, ScreenNode);
  };
  design->OnElementMoveSize = [this](TfmScreenDesign* Sender, TLEDElement* Element) { ElementMoveSize(Sender, Element); };
  design->OnElementActive = [this](TfmScreenDesign* Sender, TLEDElement* Element) { ElementActive(Sender, Element); };
  design->UpdateTitle(nullptr);
  if (!root->HasAttribute(dockey::ZoomStep)) root->SetAttribute(dockey::ZoomStep, QStringLiteral("1"));
  design->SetScreenSize(IntAttribute(root, dockey::ScreenWidth, 32), IntAttribute(root, dockey::ScreenHeight, 16),
                        IntAttribute(root, dockey::ZoomStep, 1));
  design->LEDScreen1->SetScreenType(ScreenTypeOf(root));
  data->ScreenForm = design;
  design->show();
  TreeView1->SetSelected(node);
  return node;
}

void TfmMain::CreateDefaultScreenNode() {
  TLoadingScope loading(IsLoading);
  if (FbIs485Net) DefaultUserID = 1;
  auto data = std::make_unique<TScreenData>(CreateDefaultScreen(ChineseLanguage()), NewNodeID());
  const QString name = data->XML()->GetAttribute(dockey::DeviceName);
  // A file of that name that is there (one that did not open) is the user's and stays as it is.
  data->SetFileName(FreeScreenFileName(name));
  AttachScreen(std::move(data));
}

bool TfmMain::OpenScreenFile(const QString& FileName, bool ShowErrors, QString* Failure) {
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    const TScreenData* data = ScreenDataOf(node);
    if (data && data->FileName().compare(FileName, Qt::CaseInsensitive) == 0) {
      RecordRecentFile(FileName);
      TreeView1->SetSelected(node);
      return true;
    }
  }
  IFreeNode root;
  std::vector<TDamagedArea> damaged;
  const bool large = QFileInfo(FileName).size() >= LargeScreenFileBytes;
  // The progress stays on screen until the tree stands.
  struct TProgressScope {
    TfmOpenProgress* Progress;
    ~TProgressScope() {
      if (Progress) Progress->hide();
    }
  } progress{large ? &OpenProgress() : nullptr};
  try {
    if (large) {
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      root = ReadLargeScreenFile(FileName, damaged);
      if (!root) {
        if (Failure) Failure->clear();
        return false;
      }
    } else {
      root = LoadScreenDocument(FileName);
      damaged = CheckScreenAreas(root);
    }
    if (!root->HasAttribute(dockey::DeviceName))
      throw EXmlFormatError(QStringLiteral("The file holds no screen (no attribute %1)").arg(dockey::DeviceName));
  } catch (const std::exception& e) {
    DebugPrint("Open screen file:", FileName, QString::fromUtf8(e.what()));
    // A file of another kind (text, a picture, bytes) or a damaged one is told apart in the user's
    // language; the XML layer's own words are for the trace.
    const QString reason = dynamic_cast<const EXmlFormatError*>(&e)
                               ? LangText(QStringLiteral("提示框/不是显示屏文件"), {FileName})
                               : QString::fromUtf8(e.what());
    if (Failure) *Failure = reason;
    if (ShowErrors) ShowError(FileFailureText(FileName, reason));
    return false;
  }
  // Recorded once the file has read, not before: a file that does not open would otherwise be tried
  // again at every start, and the user is told why it did not open instead of seeing nothing happen.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  RecordRecentFile(FileName);
  QStringList loadErrors;
  for (const TDamagedArea& area : damaged) {
    if (!area.Reason.isEmpty()) loadErrors << area.Name + QStringLiteral(": ") + area.Reason;
    for (const TValueProblem& value : area.Values)
      loadErrors << QStringLiteral("%1: %2 %3").arg(area.Name, value.Key, value.Text);
  }
  // A program or area without its name or identity is shown and kept all the same; the file holding
  // it is then not written over without asking.
  const auto attribute = [&loadErrors](const IFreeNode& Node, const QString& Name, const auto& MakeDefault) {
    if (Node->HasAttribute(Name)) return Node->GetAttribute(Name);
    const QString value = MakeDefault();
    loadErrors << QStringLiteral("%1 %2: no attribute %3").arg(Node->NodeName(), value, Name);
    Node->SetAttribute(Name, value);
    return value;
  };
  TLoadingScope loading(IsLoading);
  GiveOwnIdentities(root);
  auto data = std::make_unique<TScreenData>(root, EnsureScreenID(root));
  data->SetFileName(FileName);
  TScreenData* screenData = data.get();
  if (FbIs485Net) DefaultUserID = IntAttribute(root, dockey::DeviceNO, 0);
  rz::TTreeNode* screen =
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      AttachScreen(std::move(data));
  if (progress.Progress) progress.Progress->SetCancelable(false);
  const std::vector<IFreeNode> programList = ChildElements(root);
  const int programs = int(programList.size());
  QElapsedTimer step;
  step.start();
  for (int p = 0; p < programs; ++p) {
    if (progress.Progress && step.hasExpired(kBuildStepMs)) {
      progress.Progress->SetPosition(kCheckedShare + (100 - kCheckedShare) * p / programs);
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      QCoreApplication::processEvents();
      step.restart();
    }
    const IFreeNode& program = programList[size_t(p)];
    const QString programID = attribute(program, dockey::ID, [] { return NewNodeID(); });
    const QString programName = attribute(program, dockey::Name, [&root] {
      return tavrino::MakeUniqueName(root, LangText(QStringLiteral("系统参数/节目")));
    });
    rz::TTreeNode* programNode = TreeView1->Items().AddChild(screen, programName);
    programNode->SetOwnedData(std::make_unique<TNodeData>(programID));
    programNode->SetImageIndex(kImageProgram);
    programNode->SetSelectedIndex(kImageProgram);
    for (const IFreeNode& area : ChildElements(program)) {
      const std::optional<TAreaKind> kind = AreaKindOf(area->NodeName());
      const QString areaID = attribute(area, dockey::ID, [] { return NewNodeID(); });
      const QString areaName = attribute(area, dockey::Name, [&] {
        return tavrino::MakeUniqueName(program, kind ? AreaBaseName(*kind) : area->NodeName());
      });
      if (kind == TAreaKind::akAnimateWord) {
        // The card is sent from the "tmp" file, which need not be on this machine, or may hold another.
        try {
          RestoreCoolWordTemp(area);
        } catch (const std::exception& e) {
          DebugPrint("Cool-word file:", areaID, QString::fromUtf8(e.what()));
        }
      }
      // A program goes to the card whether or not it was shown: its time areas send the formats shown.
      StoreBuiltTimeFormat(area);
      rz::TTreeNode* areaNode = TreeView1->Items().AddChild(programNode, areaName);
      areaNode->SetOwnedData(std::make_unique<TNodeData>(areaID));
      const int image = AreaNodeImage(area->NodeName());
      if (image >= 0) {
        areaNode->SetImageIndex(image);
        areaNode->SetSelectedIndex(image);
      }
    }
  }
  screen->Expand(true);
  if (progress.Progress) {
    progress.Progress->SetPosition(100);
    progress.Progress->hide();  // before any message about the file
  }
  screenData->LoadErrors = loadErrors;
  screenData->MarkInFile();
  // Each damaged area once, by name, now rather than at every page or preview that would meet it.
  for (const TDamagedArea& area : damaged) {
    if (!area.Reason.isEmpty())
      // lifetime: the main window lives for the whole run; the damaged areas are this function's own list
      ShowError(LangText(QStringLiteral("提示框/区域数据损坏"), {FileName, area.Name, area.Reason}));
    // lifetime: the main window lives for the whole run
    if (!area.Values.empty()) ShowError(ValueProblemsText(FileName, area));
  }
  return true;
}

void TfmMain::GiveOwnIdentities(const IFreeNode& Root) const {
  // The pages, the subtitle and picture renderers and the design windows find screens, programs and
  // areas by identity across all open screens: a copy saved with "另存为" and opened beside its screen
  // would otherwise take the other's edits. Whatever an open screen, or this file before it, already
  // uses is given a new identity.
  QSet<QString> used;
  const auto key = [](const QString& ID) { return ID.trimmed().toUpper(); };
  const auto note = [&](const IFreeNode& Node) {
    if (Node->HasAttribute(dockey::ID)) used.insert(key(Node->GetAttribute(dockey::ID)));
  };
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    const TScreenData* data = ScreenDataOf(node);
    if (!data) continue;
    used.insert(key(data->GUID()));
    for (const IFreeNode& program : ChildElements(data->XML())) {
      note(program);
      for (const IFreeNode& area : ChildElements(program)) note(area);
    }
  }
  const auto own = [&](const IFreeNode& Node, QString (*MakeID)()) {
    if (!Node->HasAttribute(dockey::ID)) return;
    if (used.contains(key(Node->GetAttribute(dockey::ID)))) Node->SetAttribute(dockey::ID, MakeID());
    note(Node);
  };
  own(Root, &NewScreenID);
  for (const IFreeNode& program : ChildElements(Root)) {
    own(program, &NewNodeID);
    for (const IFreeNode& area : ChildElements(program)) own(area, &NewNodeID);
  }
}

TfmOpenProgress& TfmMain::OpenProgress() {
  if (!fmOpenProgress) fmOpenProgress = new TfmOpenProgress(this);
  return *fmOpenProgress;
}

IFreeNode TfmMain::ReadLargeScreenFile(const QString& FileName, std::vector<TDamagedArea>& Damaged) {
  if (!FOpenWork) {
    FOpenWork = new TBackgroundWork(this);
    FOpenWork->OnProgress = [this](int Percent) { OpenProgress().SetPosition(Percent); };
  }
  TfmOpenProgress& progress = OpenProgress();
  progress.Begin(FileName);
  // Only the file's name and the stop flag go to the thread. What it read comes back here through the
  // pointers, which only the hand-over dereferences: it runs on this thread, and only while this call
  // still waits for it (a cancelled job's hand-over is dropped).
  const auto stop = std::make_shared<std::atomic<bool>>(false);
  // Whether the failure was the file's kind or form, which the user is told apart from others.
  const auto notScreen = std::make_shared<std::atomic<bool>>(false);
  QEventLoop loop;
  struct TRead {
    IFreeNode Root;
    std::vector<TDamagedArea> Damaged;
  } read;
  QString failure;
  bool finished = false;
  const std::function<void()> finish = [&] {
    finished = true;
    loop.quit();
  };
  progress.OnCancel = [&, stop] {
    stop->store(true);
    FOpenWork->Cancel(FileName);
    finish();
  };
  FOpenWork->Start(
      FileName,
      [FileName, stop, notScreen, into = &read, done = &finish](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        IFreeNode root;
        try {
          root = LoadScreenDocumentInSteps(FileName, [&](qint64 Done, qint64 Total) {
            Report(Total > 0 ? int(kReadShare * Done / Total) : kReadShare);
            return !stop->load();
          });
        } catch (const EXmlFormatError&) {
          notScreen->store(true);
          throw;
        }
        if (!root) return {};
        Report(kParsedShare);
        auto damaged = std::make_shared<std::vector<TDamagedArea>>(CheckScreenAreas(root));
        Report(kCheckedShare);
        return [into, done, root, damaged] {
          into->Root = root;
          into->Damaged = std::move(*damaged);
          (*done)();
        };
      },
      [&](const QString& Message) {
        failure = Message.isEmpty() ? QStringLiteral("unknown error") : Message;
        finish();
      });
  // lifetime: the main window lives for the whole run
  if (!finished) loop.exec();
  progress.OnCancel = nullptr;
  if (!failure.isEmpty()) {
    if (notScreen->load()) throw EXmlFormatError(failure);
    throw EXmlError(failure);
  }
  Damaged = std::move(read.Damaged);
  return read.Root;
}

void TfmMain::O2Click() {
  QDir().mkpath(DevicesDir());
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), DevicesDir(), kScreenFileFilter});
  // The pages follow the opened screen at once.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (!name.isEmpty() && OpenScreenFile(name, true)) TreeView1Change(TreeView1->Selected());
}

void TfmMain::WriteScreenFile(const IFreeNode& Root, const QString& FileName) {
  if (XmlTextSize(*Root) < LargeScreenSaveBytes) {
    Root->SaveToFile(FileName);
    return;
  }
  if (!FSaveWork) {
    FSaveWork = new TBackgroundWork(this);
    FSaveWork->OnProgress = [this](int Percent) { OpenProgress().SetPosition(Percent); };
  }
  TfmOpenProgress& progress = OpenProgress();
  progress.Begin(FileName, TfmOpenProgress::pkSave);
  // The thread writes a copy: timers and finished background work may change the document while the
  // event loop runs here.
  const IFreeNode copy = CopyXmlDocument(*Root);
  QEventLoop loop;
  QString failure;
  bool finished = false;
  const std::function<void()> finish = [&] {
    finished = true;
    loop.quit();
  };
  FSaveWork->Start(
      FileName,
      [copy, FileName, done = &finish](const TBackgroundWork::TReport& Report) -> std::function<void()> {
        SaveXmlFileInSteps(*copy, FileName, [&](qint64 Done, qint64 Total) {
          Report(Total > 0 ? int(100 * Done / Total) : 100);
        });
        return [done] { (*done)(); };
      },
      [&](const QString& Message) {
        failure = Message.isEmpty() ? QStringLiteral("unknown error") : Message;
        finish();
      });
  // lifetime: the main window lives for the whole run
  if (!finished) loop.exec();
  progress.hide();
  if (!failure.isEmpty()) throw EXmlError(failure);
}

void TfmMain::FlushPendingEdits() {
  // Typed text and moved threshold bars reach their areas after a short quiet time: a save, or the
  // save every send starts with, right after the last change would otherwise go without it.
  // A typed gap goes first: it lays the subtitle out again.
  if (tmrSpace && tmrSpace->Enabled()) tmrSpaceTimer();
  FlushSubtitleRender();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushImageThresholds();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FinishCoolWordRebuilds();
  // An opened picture or a reduction still under way, the ones just flushed included, reaches its area
  // only when it comes back.
  if (FImageWork) FImageWork->Finish();
}

void TfmMain::SaveScreen(TScreenData& Data) {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushPendingEdits();
  WriteScreen(Data, Data.Digest());
}

void TfmMain::WriteScreen(TScreenData& Data, const QByteArray& Digest) {
  QDir().mkpath(QFileInfo(Data.FileName()).absolutePath());
  WriteScreenFile(Data.XML(), Data.FileName());
  // The file now holds what the user saw when the write began.
  Data.LoadErrors.clear();
  Data.MarkInFile(Digest);
}

bool TfmMain::SaveScreenUnlessDamaged(TScreenData& Data, bool Ask) {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushPendingEdits();
  // A screen only looked at keeps its file as it is, with the identities it had there.
  const QByteArray now = Data.Digest();
  if (!Data.ChangedSinceFile(now)) return true;
  if (!Data.LoadErrors.isEmpty()) {
    // lifetime: the main window lives for the whole run; the box is modal, so the screen stays
    if (!Ask || !AskQuestion(LangText(QStringLiteral("提示框/屏幕文件有错误"), {Data.FileName()}))) return false;
    // The question let events run, which may have changed the document.
    SaveScreen(Data);
    return true;
  }
  WriteScreen(Data, now);
  return true;
}

void TfmMain::S2Click() {
  TScreenData* data = ScreenDataOf(TreeView1->Selected());
  if (!data) return;
  // The user's screen first: a settings file that cannot be written must not keep it from its file.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  SaveScreen(*data);
  RecordRecentFile(data->FileName());
}

void TfmMain::RecordRecentFile(const QString& FileName, bool Open) {
  try {
    AddRecentFile(FileName, Open);
  } catch (const std::exception& e) {
    ShowSettingsFailure(e);
  }
}

void TfmMain::ShowSettingsFailure(const std::exception& Error) {
  DebugPrint("Settings:", QString::fromUtf8(Error.what()));
  // Once a run: every later save meets the same folder, and the message already says no change is kept.
  if (FSettingsFailureShown) return;
  FSettingsFailureShown = true;
  ShowError(LangText(QStringLiteral("提示框/设置无法保存"), {QString::fromUtf8(Error.what())}));
}

void TfmMain::SaveAll() {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushPendingEdits();
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling())
    if (TScreenData* data = ScreenDataOf(node)) SaveScreenUnlessDamaged(*data, false);
}

bool TfmMain::CloseScreen(TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode) {
  TScreenData* data = ScreenDataOf(ScreenNode);
  if (!data) return true;
  // The close box of a screen used to drop its unsaved edits; they are kept as closing the program keeps
  // them. When they cannot be written the user decides, as at the program's close.
  try {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SaveScreenUnlessDamaged(*data, true);
  } catch (const std::exception& e) {
    const QString failure = FileFailureText(data->FileName(), QString::fromUtf8(e.what()));
    // lifetime: the main window lives for the whole run; the box is modal, so the screen stays
    if (!AskQuestion(LangText(QStringLiteral("提示框/保存失败仍关闭"), {QStringLiteral("\n\n") + failure}))) return false;
  }
  // A closed screen is not reopened at the next start.
  RemoveUnclosedFile(data->FileName());
  // The tree selects another node when the selected one goes with the screen: its pages then show it,
  // not the closed screen's.
  const bool selectionGoes = GetRootNode(TreeView1->Selected()) == ScreenNode;
  {
    TLoadingScope loading(IsLoading);
    data->ScreenForm = nullptr;
    ScreenNode->Delete();
  }
  TreeView1Change(selectionGoes ? TreeView1->Selected() : nullptr);
  return true;
}

void TfmMain::N13Click() {
  if (TfmScreenDesign* design = DesignOf(TreeView1->Selected())) design->close();
}

void TfmMain::SelectFirstItem() {
  {
    TLoadingScope loading(IsLoading);
    rz::TTreeNode* node = TreeView1->Items().GetFirstNode();
    if (node) {
      TreeView1->setFocus();
      rz::TTreeNode* program = node->getFirstChild();
      TreeView1->SetSelected(program ? (program->getFirstChild() ? program->getFirstChild() : program) : node);
    }
  }
  TreeView1Change(TreeView1->Selected());
}

}  // namespace tavrino
