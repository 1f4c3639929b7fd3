/*
 * Gathers font measuring, text drawing, string handling and edit-menu helpers that controls share.
 * Measuring runs on a canvas made for the call, so no widget or paint event is needed. The drawing
 * helpers convert between TRect and QRect around the canvas call. Input method text and menu
 * actions are turned into plain key events and command values that a control can handle in one
 * place.
 */
#include "controls/base/texthelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QFontInfo>
#include <QRawFont>
#include <cmath>

#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TCanvasFont CreateRotatedFont(const TCanvasFont& font, int angle) {
  TCanvasFont rotated = font;
  rotated.Width = 0;
  // Escapement is held in tenths of a degree, so 90 degrees becomes 900.
  rotated.Escapement = angle * 10;
  rotated.Weight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  return rotated;
}

bool IsTrueTypeFont(const TCanvasFont& font) {
  // Outline fonts scale to any size; bitmap fonts do not.
  const QFont qfont = font.ToQFont();
  return QRawFont::fromFont(qfont).isValid() && QFontDatabase::isSmoothlyScalable(QFontInfo(qfont).family());
}

int FontLineHeight(const TCanvasFont& font) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = font;
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  return tm.tmHeight + 2;
}

int AverageCharWidth(const TCanvasFont& font) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = font;
  const int width = canvas->TextWidth(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // With the default rounding mode a half goes to the even number: a width of 338 gives 6.5 and so
  // 6.
  return static_cast<int>(std::nearbyint(width / 52.0));
}

int DrawCanvasText(TCanvas& canvas, const QString& text, TRect& rect, uint32_t flags) {
  QRect r = rect.ToQRect();
  const int height = canvas.DrawText(text, r, flags);
  rect = TRect::FromQRect(r);
  return height;
}

// Draws in a copy, so the caller's rectangle stays as it was.
void DrawCenteredText(TCanvas& canvas, const QString& text, const TRect& rect) {
  QRect r = rect.ToQRect();
  canvas.DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

QChar LastChar(const QString& s) { return s.back(); }

int CountChar(QChar ch, const QString& s) { return static_cast<int>(s.count(ch)); }

QString CopyUpToNthChar(const QString& s, int start, QChar ch, int n) {
  int count = 0;
  for (int i = std::max(start, 1); i <= s.size(); ++i) {
    if (s[i - 1] == ch && ++count == n) return s.mid(start - 1, i);
  }
  return s;
}

bool DeleteFirstChar(QString& s, QChar ch) {
  const qsizetype i = s.indexOf(ch);
  if (i < 0) return false;
  s.remove(i, 1);
  return true;
}

// "&Save && E&xit" becomes "Save & Exit". An ampersand at the very end has nothing to mark and is
// kept.
QString RemoveAccelerators(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) {
      // "&&" keeps one ampersand; "&x" drops it.
      if (s[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

void TypeCommittedText(const QString& commit, const std::function<void(QKeyEvent*)>& press) {
  for (qsizetype i = 0; i < commit.size();) {
    // A surrogate pair is two QChars but one character, so it must go out in a single event. A
    // high surrogate at the end of the text goes alone.
    const qsizetype n = commit[i].isHighSurrogate() && i + 1 < commit.size() ? 2 : 1;
    // The event lives on the stack for one turn of the loop, so press must not keep the pointer.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, commit.mid(i, n));
    press(&key);
    i += n;
  }
}

TEditMenuCommand EditMenuCommand(const QAction& action) {
  static const struct {
    TEditMenuCommand Command;
    const char* Name;
    const char* Label;
  } kCommands[] = {{TEditMenuCommand::Undo, "edit-undo", "&Undo"},
                   {TEditMenuCommand::Redo, "edit-redo", "&Redo"},
                   {TEditMenuCommand::Cut, "edit-cut", "Cu&t"},
                   {TEditMenuCommand::Copy, "edit-copy", "&Copy"},
                   {TEditMenuCommand::Paste, "edit-paste", "&Paste"},
                   {TEditMenuCommand::Delete, "edit-delete", "Delete"},
                   {TEditMenuCommand::SelectAll, "select-all", "Select All"}};
  const QString name = action.objectName();
  // The edit's own translated label, then a tab and the shortcut when the command has one.
  const QString label = action.text().section(u'\t', 0, 0);
  // Labels are compared with their ampersands still in, against Qt's own translation of the same
  // source text, so the match holds in any language the application loads.
  for (const auto& c : kCommands)
    if (name == QLatin1String(c.Name) || label == QCoreApplication::translate("QLineEdit", c.Label)) return c.Command;
  return TEditMenuCommand::Other;
}

}  // namespace tavrino::rz
