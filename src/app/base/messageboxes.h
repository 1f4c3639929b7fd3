#pragma once
#include <QString>
#include <memory>

#include "platform/system/messagebox.h"

class QFont;
class QFontMetrics;
class QMessageBox;
class QWidget;

namespace tavrino {

// Routes the program's message boxes to modal Qt boxes owned by the active window.
void InstallMessageBoxes();

// What a title bar holds beside its title: the window icon and three buttons.
inline constexpr int kTitleBarButtons = 110;
// The width a window needs for the title bar to show Title whole.
int TitleBarWidth(const QString& Title);

// The widest a message box lets a run of text that cannot be broken be; a longer one is elided in its middle.
inline constexpr int kMessageRunWidth = 400;
QString ElideUnbreakableRuns(const QString& Text, const QFontMetrics& Metrics, int Width);

// The box the program shows for a message; it is never narrower than its title needs.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Owner, TMsgKind Kind, const QString& Caption, const QString& Text);
// Shows the box modally; true when answered "Yes".
bool ExecMessageBox(QMessageBox& Box);

// A command's busy guard holds the hourglass until the command ends; a window that waits for the user
// meanwhile shows the arrow over it while it lives, as a system message box does.
class TUserWaitArrow {
 public:
  TUserWaitArrow();
  ~TUserWaitArrow();
  TUserWaitArrow(const TUserWaitArrow&) = delete;
  TUserWaitArrow& operator=(const TUserWaitArrow&) = delete;

 private:
  const bool FBusy;
};

}  // namespace tavrino
