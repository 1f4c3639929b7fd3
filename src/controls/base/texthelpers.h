#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QKeyEvent;

#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
struct TCanvasFont;
}  // namespace tavrino

namespace tavrino::rz {

// A copy of Font turned by Angle degrees (counter-clockwise), bold as 700 and regular as 400.
TCanvasFont CreateRotatedFont(const TCanvasFont& font, int angle);
bool IsTrueTypeFont(const TCanvasFont& font);
int FontLineHeight(const TCanvasFont& font);   // text-metric height + 2
int AverageCharWidth(const TCanvasFont& font);  // of the 52 Latin letters, rounded

// DrawText of the whole string; Rect changes for DT_CALCRECT. Returns the text height.
int DrawCanvasText(TCanvas& canvas, const QString& text, TRect& rect, uint32_t flags);
void DrawCenteredText(TCanvas& canvas, const QString& text, const TRect& rect);

QChar LastChar(const QString& s);  // s must not be empty
int CountChar(QChar ch, const QString& s);
// The prefix of S up to and including its N-th Ch, scanning from Start (1-based); S itself when
// there are fewer.
QString CopyUpToNthChar(const QString& s, int start, QChar ch, int n);
bool DeleteFirstChar(QString& s, QChar ch);
QString RemoveAccelerators(const QString& s);
// What an input method committed, handed to Press as typed keys: one character, or surrogate pair, a key.
void TypeCommittedText(const QString& commit, const std::function<void(QKeyEvent*)>& press);
// What an action of an edit's standard context menu does, known by its name where Qt gives one and by
// its label otherwise (Qt 6.4 names none), so that a control can gate the menu's editing commands.
enum class TEditMenuCommand { Other, Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };
TEditMenuCommand EditMenuCommand(const QAction& action);
inline int MinInteger(int a, int b) { return a < b ? a : b; }
inline int MaxInteger(int a, int b) { return a > b ? a : b; }
inline void SwapWords(uint16_t& a, uint16_t& b) {
  uint16_t t = a;
  a = b;
  b = t;
}

}  // namespace tavrino::rz
