// Screen files: a new screen, save as, renaming, and the ini lists of recent and still-open files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSet>

#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/treeview.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/errors.h"
#include "platform/system/dmservices.h"
#include "platform/system/filechooser.h"
#include "platform/system/folders.h"

namespace tavrino {
namespace {

const QString kReOpen = QStringLiteral("ReOpen");
const QString kUnCloseFile = QStringLiteral("UnCloseFile");
constexpr int kMaxRecentFiles = 10;

QString KeyOf(const QString& FileName) { return QFileInfo(AppFolders::ToNativeSeparators(FileName)).fileName(); }

}  // namespace

void TfmMain::InitScreenFiles() {
  TreeView1->OnEdited = [this](QObject*, rz::TTreeNode* Node, QString& S) {
    try {
      TreeView1Edited(Node, S);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  };
  connect(N1, &QAction::triggered, this, [this] {
    try {
      N1Click();
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
  connect(N2, &QAction::triggered, this, [this] {
    try {
      N2Click();
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
}

int TfmMain::NextFreeDeviceNo() const {
  QSet<QString> used;
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling())
    if (const TScreenData* data = ScreenDataOf(node)) {
      const QString no = data->XML()->GetAttribute(dockey::DeviceNO).trimmed();
      if (!no.isEmpty()) used.insert(no);
    }
  int n = 1;
  while (used.contains(QString::number(n))) ++n;
  return n;
}

void TfmMain::N1Click() {
  TScreenProps props = DefaultScreenProps(true);
  props.ID.clear();
  props.DeviceName = LangText(QStringLiteral("系统参数/显示屏"));
  props.DeviceNO = NextFreeDeviceNo();
  if (!EditNewScreen || !EditNewScreen(props)) return;
  ApplyNewScreenDefaults(props);
  props.ID.clear();
  IFreeNode root = CreateScreenDocument();
  WriteScreenProps(root, props);
  auto data = std::make_unique<TScreenData>(root, NewNodeID());
  // The name the dialog proposes is often an open screen's, and a closed screen's file keeps that screen's
  // programs: the new one then gets a file of its own.
  const QString fileName = FreeScreenFileName(props.DeviceName);
  data->SetFileName(fileName);
  CheckScreenFileFree(*data, fileName);
  rz::TTreeNode* node = nullptr;
  {
    TLoadingScope loading(IsLoading);
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    node = AttachScreen(std::move(data));
  }
  TreeView1->SetSelected(node);
  TreeView1->setFocus();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  TreeView1Change(node);
  S2Click();
}

void TfmMain::N2Click() {
  TScreenData* data = ScreenDataOf(TreeView1->Selected());
  if (!data) return;
  QDir().mkpath(DevicesDir());
  // lifetime: the main window lives for the whole run
  QString name = ChooseFile({TFileDialogKind::fdSave, QString(), DevicesDir(), kScreenFileFilter});
  if (name.isEmpty()) return;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".led");
  // Another open screen's file would hold this screen while that screen, unchanged in its eyes, is never
  // written there again.
  CheckScreenFileFree(*data, AppFolders::ToNativeSeparators(name));
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushPendingEdits();
  // A copy only: the screen stays bound to its own file. The copy is offered among the recent files, as a
  // file opened is, but is no open screen to reopen at the next start.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  WriteScreenFile(data->XML(), AppFolders::ToNativeSeparators(name));
  RecordRecentFile(AppFolders::ToNativeSeparators(name), false);
}

rz::TTreeNode* TfmMain::ScreenNodeOfFile(const QString& FileName, const TScreenData* Except) const {
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    const TScreenData* data = ScreenDataOf(node);
    if (data && data != Except && AppFolders::SamePath(data->FileName(), FileName)) return node;
  }
  return nullptr;
}

void TfmMain::CheckScreenFileFree(const TScreenData& Data, const QString& FileName) const {
  // Two screens on one file would each write over the other's work.
  if (rz::TTreeNode* other = ScreenNodeOfFile(FileName, &Data))
    throw Exception(LangText(QStringLiteral("提示框/屏幕文件已打开"), {AppFolders::ToNativeSeparators(FileName), other->Text()}));
}

QString TfmMain::RenamedScreenFile(const TScreenData& Data, const QString& DeviceName) const {
  // Another open screen's file is refused when moved to; a file of that name no open screen holds keeps
  // the screen it holds, and the renamed one gets a file of its own beside it.
  const QString named = ScreenFileName(DeviceName);
  if (ScreenNodeOfFile(named, &Data) || !QFileInfo(AppFolders::ToNativeSeparators(named)).isFile()) return named;
  return FreeScreenFileName(DeviceName, Data.FileName());
}

void TfmMain::MoveScreenFile(TScreenData& Data, const QString& NewFileName) {
  CheckScreenFileFree(Data, NewFileName);
  const QString old = Data.FileName();
  QDir().mkpath(QFileInfo(AppFolders::ToNativeSeparators(NewFileName)).absolutePath());
  const QByteArray written = Data.Digest();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  WriteScreenFile(Data.XML(), AppFolders::ToNativeSeparators(NewFileName));
  Data.SetFileName(NewFileName);
  // The old file of a screen opened with errors still holds what could not be read: it stays.
  const bool keepOld = !Data.LoadErrors.isEmpty();
  Data.LoadErrors.clear();
  Data.MarkInFile(written);
  if (old.isEmpty() || AppFolders::SamePath(old, NewFileName)) return;
  if (!keepOld) QFile::remove(AppFolders::ToNativeSeparators(old));
  if (KeyOf(old).compare(KeyOf(NewFileName), Qt::CaseInsensitive) == 0) return;
  RemoveUnclosedFile(old);
  // The old name is no recent file once it is gone (the entry may be another folder's file of that name).
  TDMServices* dm = TDMServices::Instance();
  if (!keepOld && dm && dm->Ini().ReadString(kReOpen, KeyOf(old)) == StoredPath(old)) {
    dm->Ini().DeleteKey(kReOpen, KeyOf(old));
    LoadRecentFiles();
  }
}

void TfmMain::TreeView1Edited(rz::TTreeNode* Node, QString& S) {
  if (!Node) return;
  if (S.trimmed().isEmpty()) S = Node->Text();
  switch (Node->Level()) {
    case 0: {
      TScreenData* data = ScreenDataOf(Node);
      if (!data) return;
      const IFreeNode root = data->XML();
      const QString oldName = root->GetAttribute(dockey::DeviceName);
      // An unchanged (or emptied) name is committed as a save: the screen is written to the file it has,
      // which stays where the user keeps it.
      if (S == oldName) {
        // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
        if (SaveScreenUnlessDamaged(*data, false)) RecordRecentFile(data->FileName());
        return;
      }
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      FlushPendingEdits();
      root->SetAttribute(dockey::DeviceName, S);
      try {
        // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
        MoveScreenFile(*data, RenamedScreenFile(*data, S));
      } catch (...) {
        root->SetAttribute(dockey::DeviceName, oldName);
        S = Node->Text();
        throw;
      }
      if (TfmScreenDesign* design = data->ScreenForm) {
        design->UpdateTitle(design->LEDScreen1->ActiveElement());
      }
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      RecordRecentFile(data->FileName());
      // The screen page beside the tree names the screen as the tree now does.
      if (TreeView1->Selected() == Node && PageControl1->ActivePage() == tbScreen) lbDeviceName->setText(S);
      break;
    }
    case 1:
      if (IFreeNode program = GetProgramXML(Node)) program->SetAttribute(dockey::Name, S);
      break;
    case 2:
      try {
        GetElementXML(Node)->SetAttribute(dockey::Name, S);
      } catch (...) {
        S = Node->Text();  // the tree keeps the name the document has
        throw;
      }
      break;
    default: break;
  }
}

void TfmMain::AddRecentFile(const QString& FileName, bool Open) {
  TDMServices* dm = TDMServices::Instance();
  if (!dm) return;
  IniFile& ini = dm->Ini();
  const QString key = KeyOf(FileName), value = StoredPath(FileName);
  ini.WriteString(kReOpen, key, value);
  if (Open) ini.WriteString(kUnCloseFile, key, value);
  for (QStringList keys = ini.ReadSection(kReOpen); keys.size() > kMaxRecentFiles; keys.removeFirst())
    ini.DeleteKey(kReOpen, keys.first());
  // A screen opened or saved while the program runs is offered at once, not after a restart.
  LoadRecentFiles();
}

void TfmMain::RemoveUnclosedFile(const QString& FileName) {
  if (TDMServices* dm = TDMServices::Instance()) dm->Ini().DeleteKey(kUnCloseFile, KeyOf(FileName));
}

void TfmMain::LoadRecentFiles() {
  TDMServices* dm = TDMServices::Instance();
  if (!dm) return;
  // The item clicked may be the one whose opening records its file again: it goes once its click is done.
  for (QAction* a : N19->actions())
    if (qobject_cast<TLasMenuItem*>(a)) {
      N19->removeAction(a);
      a->setParent(nullptr);
      a->deleteLater();
    }
  for (const auto& [key, value] : dm->Ini().ReadSectionValues(kReOpen)) {
    const QString file = ResolveStoredPath(value);
    if (!QFileInfo::exists(file)) continue;
    auto* item = new TLasMenuItem(N19);
    item->FileName = file;
    item->setText(file);
    item->FOnLoadLEDFile = [this](const QString& Name) {
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      if (OpenScreenFile(Name, true)) TreeView1Change(TreeView1->Selected());
    };
    N19->addAction(item);
  }
}

}  // namespace tavrino
