/*
 * Runs a modal folder-picking form for a component and keeps the form's bounds, window state and
 * position mode as an 18-byte record. Execute refuses nested runs and hands over to RunDialog,
 * which builds the form, fills it from the component's fields, runs its loop and copies the bounds
 * and the accepted folder back. The stream methods turn those same fields into bytes and back, and
 * the registry methods wrap the stream methods in a memory buffer. Handlers called during a run
 * may delete the component or the form, so RunDialog tests weak pointers after each such call.
 */
#include "controls/shell/shelldialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QScreen>
#include <QtEndian>

#include "controls/base/controlerrors.h"
#include "controls/shell/shelldata.h"

namespace tavrino::rz {
namespace {

// Four 32-bit numbers fill offsets 0 to 15 and two enum bytes sit at 16 and 17. Reader and writer
// spell these offsets out, so a layout change has to be made in both.
constexpr int kStateSize = 18;

// Restores the cursor and frees the form however a run ends; a form its owner took along is gone already.
struct TRunGuard {
  QPointer<TRzSelectFolderForm> Form;
  bool CursorSet = true;
  ~TRunGuard() {
    delete Form.data();
    if (CursorSet) QApplication::restoreOverrideCursor();
  }
  void RestoreCursor() {
    // Qt keeps override cursors on a stack. The exchange lets one run pop only once, so the
    // destructor can't take away a cursor that other code pushed.
    if (std::exchange(CursorSet, false)) QApplication::restoreOverrideCursor();
  }
};

}  // namespace

bool TRzShellDialog::Execute() {
  // Thrown before the flag is set and before the clearing object exists, so a refused nested call
  // leaves the outer run still marked as executing.
  if (FExecuting) throw EControlError(ClassName() + QStringLiteral(" already executing"));
  FExecuting = true;
  // The run shows a modal form, where anything may free this component.
  struct TClear {
    QPointer<TRzShellDialog> Dialog;
    ~TClear() {
      if (Dialog) Dialog->FExecuting = false;
    }
  } clear{this};
  return RunDialog();
}

void TRzShellDialog::ReadStateFromStream(QIODevice& stream) {
  // Everything is read and checked first, so bad data leaves the current values alone.
  const QByteArray bytes = stream.read(kStateSize);
  if (bytes.size() < kStateSize) throw EControlError(QStringLiteral("Stream read error"));
  const auto i32 = [&bytes](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
  const uint8_t state = uint8_t(bytes[16]), position = uint8_t(bytes[17]);
  // Both values are unsigned, so an upper bound is enough: state 3 fails because wsMaximized is 2,
  // and position 8 fails because poOwnerFormCenter is 7.
  if (state > wsMaximized || position > poOwnerFormCenter) throw EControlError(QStringLiteral("Invalid form state"));
  FFormLeft = i32(0);
  FFormTop = i32(4);
  FFormWidth = i32(8);
  FFormHeight = i32(12);
  FWindowState = TWindowState(state);
  FFormPosition = TPosition(position);
}

void TRzShellDialog::WriteStateToStream(QIODevice& stream) {
  QByteArray bytes(kStateSize, '\0');
  const int32_t values[] = {FFormLeft, FFormTop, FFormWidth, FFormHeight};
  for (int i = 0; i < 4; ++i) qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
  bytes[16] = char(FWindowState);
  bytes[17] = char(FFormPosition);
  stream.write(bytes);
}

bool TRzShellDialog::ReadStateFromRegistry(TRzRegKey baseKey, const QString& subKeyName, const QString& valueName) {
  TRzRegIniFile store;
  store.SetPathType(ptRegistry);
  store.SetRegKey(baseKey);
  store.SetPath(subKeyName);
  QByteArray bytes;
  if (store.ReadBinaryStream({}, valueName, bytes) != kStateSize) return false;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    // The call is virtual, so an EControlError from an override's own checks also becomes false
    // here; other exceptions pass through.
    ReadStateFromStream(buffer);
  } catch (const EControlError&) {
    return false;
  }
  return true;
}

void TRzShellDialog::WriteStateToRegistry(TRzRegKey baseKey, const QString& subKeyName, const QString& valueName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WriteStateToStream(buffer);
  TRzRegIniFile store;
  store.SetPathType(ptRegistry);
  store.SetRegKey(baseKey);
  store.SetPath(subKeyName);
  store.WriteBinaryStream({}, valueName, bytes);
}

TRzCustomSelectFolderDialog::TRzCustomSelectFolderDialog(QObject* parent) : TRzShellDialog(parent) {}

TRzCustomSelectFolderDialog::~TRzCustomSelectFolderDialog() = default;

void TRzCustomSelectFolderDialog::SetStatus(const QString& value) {
  FStatus = value;
  // The stored text serves the next run through PrepareForm; a form that is already up gets it at
  // once.
  if (FForm) FForm->SetStatus(value);
}

bool TRzCustomSelectFolderDialog::OkEnabled() const {
  if (!FForm) throw EControlError(QStringLiteral("TRzSelectFolderDialog form not active"));
  return FForm->OkEnabled();
}

void TRzCustomSelectFolderDialog::SetOkEnabled(bool value) {
  if (!FForm) throw EControlError(QStringLiteral("TRzSelectFolderDialog form not active"));
  FForm->SetOkEnabled(value);
}

TRzSelectFolderForm* TRzCustomSelectFolderDialog::MakeForm() {
  return new TRzSelectFolderForm(QApplication::activeWindow());
}

bool TRzCustomSelectFolderDialog::RunDialog() {
  if (FForm) throw EControlError(QStringLiteral("TRzSelectFolderDialog form already active"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Declared right after the cursor is set, so an exception from MakeForm or PrepareForm still
  // restores it. Locals die in reverse order: forget clears FForm first, and only then does the
  // guard delete the form.
  TRunGuard guard;
  guard.Form = MakeForm();
  TRzSelectFolderForm* form = guard.Form;
  PrepareForm(form);
  // Set before FireInitialized, so an OnInitialized handler can already call OkEnabled and
  // SetOkEnabled, which throw without a form.
  FForm = form;
  // The form's loop may free this component, or the form with its owner: neither is touched then.
  const QPointer<TRzCustomSelectFolderDialog> alive(this);
  struct TForget {
    QPointer<TRzCustomSelectFolderDialog> Dialog;
    ~TForget() {
      if (Dialog) Dialog->FForm = nullptr;
    }
  } forget{this};
  FireInitialized();
  if (!alive || !guard.Form) return false;
  // The hourglass is for building the form; the user gets the normal pointer in it.
  guard.RestoreCursor();
  const bool ok = form->exec() == QDialog::Accepted;
  if (!alive || !guard.Form) return false;
  StoreFormState(form);
  return ok;
}

void TRzCustomSelectFolderDialog::PrepareForm(TRzSelectFolderForm* form) {
  form->OnSelChange = OnSelChange;
  form->ShellTree->OnAddItem = OnAddItem;
  form->OnFormShow = OnFormShow;
  form->OnFormClose = OnFormClose;
  form->SetStatus(FStatus);
  // Width and height are applied separately and the default of -1 leaves the form's own value: 400
  // and -1 change only the width.
  if (FFormWidth > 0) form->resize(FFormWidth, form->height());
  if (FFormHeight > 0) form->resize(form->width(), FFormHeight);
  // Only poDesigned uses the stored corner; the other modes centre the form on the primary screen.
  // This has to follow the resize, as it uses the final size: a 400 by 300 form around centre
  // (960, 520) goes to (760, 370).
  if (FFormPosition == poDesigned) {
    form->move(FFormLeft, FFormTop);
  } else if (QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
  }
  if (FWindowState == wsMaximized) form->setWindowState(Qt::WindowMaximized);
  else if (FWindowState == wsMinimized) form->setWindowState(Qt::WindowMinimized);
  form->SetOptions(FOptions);
  form->setWindowTitle(FTitle.isEmpty() ? BrowseForFolderText() : FTitle);
  form->InitFraming(FrameColor, FrameStyle, FrameVisible, FramingPreference);
  form->InitHotTracking(ButtonColor, HotTrack, HighlightColor, HotTrackColor, HotTrackColorType);
  form->InitShowButtonGlyphs(ShowButtonGlyphs);
  form->InitToolButtons(ToolBtnGradientColorStyle, ToolBtnSelectionColorStart, ToolBtnSelectionColorStop,
                        ToolBtnSelectionFrameColor, ToolBtnVisualStyle);
  form->ShellTree->SetBaseFolder(&FBaseFolder);
  form->ShellTree->SetSelectedFolder(&FSelectedFolder);
}

void TRzCustomSelectFolderDialog::StoreFormState(TRzSelectFolderForm* form) {
  // The normal (restored) bounds, so that a maximized form keeps the size it had before.
  const QRect normal = form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
  if (normal.isValid()) {
    // Left and top are the window's with its frame, where the next run's move puts them; the size is
    // the inside, as the next run's resize takes it.
    const QPoint frame = form->geometry().topLeft() - form->frameGeometry().topLeft();
    // With the inside at (108, 130) and the frame at (100, 100), the offset is (8, 30), and the
    // stored corner is (100, 100).
    FFormLeft = normal.left() - frame.x();
    FFormTop = normal.top() - frame.y();
    FFormWidth = normal.width();
    FFormHeight = normal.height();
  }
  FWindowState = form->isMaximized() ? wsMaximized : form->isMinimized() ? wsMinimized : wsNormal;
  // The folder is taken over only after OK, while the bounds and window state above are kept after
  // a cancel too.
  if (form->result() == QDialog::Accepted) FSelectedFolder.Assign(&form->ShellTree->SelectedFolder());
}

}  // namespace tavrino::rz
