#pragma once
// The progress of opening a large screen file: the file's name, a bar and a cancel button. The window
// shows while the file is read off the main thread; it blocks the other windows, not the event loop.
#include <QDialog>
#include <functional>

namespace tavrino {

class TEventNotify;
namespace rz {
class TRzButton;
class TRzLabel;
class TRzPanel;
}  // namespace rz

class TfmOpenProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfmOpenProgress(QWidget* parent = nullptr);
  void LoadLanguage();

  // Opening a file, which may be cancelled, or writing one, which may not.
  enum TProgressKind { pkOpen, pkSave };
  // Shows the window for a new file at 0 %, the cancel button enabled for an opening.
  void Begin(const QString& FileName, TProgressKind Kind = pkOpen);
  TProgressKind Kind() const { return FKind; }
  // The share done, 0 to 100; the bar never moves back.
  void SetPosition(int Percent);
  int Position() const { return FPosition; }
  // Cancelling is offered only while nothing of the file is shown yet.
  void SetCancelable(bool Value);
  bool Cancelled() const { return FCancelled; }

  // Runs once when the user cancels (button, Escape or close box).
  std::function<void()> OnCancel;

  rz::TRzLabel *lbFile, *lbPercent;
  rz::TRzPanel *pnBar, *pnDone;
  rz::TRzButton* btCancel;
  TEventNotify* Event1;

 protected:
  void reject() override;

 private:
  TProgressKind FKind = pkOpen;
  int FPosition = 0;
  bool FCancelled = false;
};

}  // namespace tavrino
