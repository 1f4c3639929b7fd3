#include "app/base/messageboxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QTextBoundaryFinder>

namespace tavrino {

int TitleBarWidth(const QString& Title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(Title) + kTitleBarButtons;
}

QString ElideUnbreakableRuns(const QString& Text, const QFontMetrics& Metrics, int Width) {
  // The box wraps at the places a line may break; a run without one (a long name of the user's) would
  // stretch it past the screen's edge, so it keeps its start and end around an ellipsis.
  QString out;
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, Text);
  qsizetype start = 0;
  for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary()) {
    const QString run = Text.mid(start, end - start);
    out += Metrics.horizontalAdvance(run) > Width ? Metrics.elidedText(run, Qt::ElideMiddle, Width) : run;
    start = end;
  }
  return out + Text.mid(start);
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Owner, TMsgKind Kind, const QString& Caption, const QString& Text) {
  QMessageBox::Icon icon = QMessageBox::Information;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (Kind) {
    case TMsgKind::mkAlert: icon = QMessageBox::Warning; break;
    case TMsgKind::mkError: icon = QMessageBox::Critical; break;
    case TMsgKind::mkInfo: break;
    case TMsgKind::mkQuestion:
      icon = QMessageBox::Question;
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
  }
  auto box = std::make_unique<QMessageBox>(icon, Caption, QString(), buttons, Owner);
  box->setText(ElideUnbreakableRuns(Text, QFontMetrics(box->font()), kMessageRunWidth));
  // The box sizes itself to its text alone; a short text left "Information" cut in the title bar.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(TitleBarWidth(Caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

TUserWaitArrow::TUserWaitArrow() : FBusy(QApplication::overrideCursor() != nullptr) {
  if (FBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
}

TUserWaitArrow::~TUserWaitArrow() {
  if (FBusy) QApplication::restoreOverrideCursor();
}

bool ExecMessageBox(QMessageBox& Box) {
  const TUserWaitArrow arrow;
  return Box.exec() == QMessageBox::Yes;
}

void InstallMessageBoxes() {
  SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(QApplication::activeWindow(), kind, caption, text);
    return ExecMessageBox(*box);
  });
}

}  // namespace tavrino
