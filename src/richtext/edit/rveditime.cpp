// Input methods: composed text comes in as one Unicode insertion at the caret, the composition itself stays
// outside the document, and the input method is told where the caret is and which font it writes in. A
// keyboard switched to another language can switch the current text style to that language's character set.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The character set of a keyboard language, as the system pairs them (ANSI_CHARSET for the Western ones).
int CharsetOfLocale(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::Greek:
      return 161;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
      return locale.script() == QLocale::CyrillicScript ? 204 : 162;
    case QLocale::Hebrew:
    case QLocale::Yiddish:
      return 177;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
      return 178;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
      return 186;
    case QLocale::Vietnamese:
      return 163;
    case QLocale::Thai:
      return 222;
    case QLocale::Japanese:
      return 128;
    case QLocale::Korean:
      return 129;
    case QLocale::Chinese:
      return locale.script() == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan ||
                     locale.territory() == QLocale::HongKong
                 ? 136
                 : 134;
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Hungarian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
      return locale.script() == QLocale::CyrillicScript ? 204 : 238;
    default:
      return locale.script() == QLocale::CyrillicScript ? 204 : 0;
  }
}

QFont FontOfLogFont(const TLogFont& lf) {
  QFont font(lf.lfFaceName);
  if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
  font.setBold(lf.lfWeight >= FW_BOLD);
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

}  // namespace

QPoint TRVEditRVData::GetIMEWinCoord() {
  if (NotFormatted() || CaretOffs < 0 || CaretOffs >= int(CharEnds.size())) return {};
  const TRVCharPos& stop = CharEnds[size_t(CaretOffs)];
  int x = stop.X + stop.MoveRightTo - 1 - GetHOffs();
  int y = (*DrawItems)[stop.DrawItemNo]->Top - 1 - GetVOffs();
  RotateCoordsFromDocToScreen(x, y, rvtrbRoot);
  return {x, y};
}

void TCustomDaruZadeEdit::inputMethodEvent(QInputMethodEvent* event) {
  Guarded([&] {
    event->accept();
    const bool starting = FPreedit.isEmpty() && !event->preeditString().isEmpty();
    FPreedit = event->preeditString();
    if (!Style()) return;
    // A composition writes in a Unicode style from its start, so what it shows is what goes in.
    if (starting) BeforeUnicode();
    if (!event->commitString().isEmpty() && BeforeChange(false))
      InsertRawUnicodeText(StringToRawUnicode(event->commitString()));
    UpdateCompositionWindow();
  });
}

QVariant TCustomDaruZadeEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto* self = const_cast<TCustomDaruZadeEdit*>(this);
  switch (query) {
    case Qt::ImEnabled:
      return !GetReadOnly();
    case Qt::ImCursorRectangle: {
      TRVEditRVData& data = self->GetTopLevelEditor()->EditData();
      if (data.CaretHeight <= 0) return QRect();
      // From where the input method writes down to the caret's bottom, in this widget's coordinates.
      const QPoint at = data.GetIMEWinCoord();
      const int bottom = data.CaretRect.bottom() - data.GetVOffs();
      const QRect rect(at, QPoint(at.x(), std::max(bottom, at.y())));
      return rect.translated(viewport()->geometry().topLeft());
    }
    case Qt::ImFont: {
      const TRVStyle* style = Style();
      TCanvas* canvas = Canvas();
      const int styleNo = self->CurTextStyleNo();
      if (!style || !canvas || styleNo < 0 || styleNo >= style->TextStyles().Count()) return font();
      TLogFont lf;
      style->TextStyles().GetItem(styleNo)->AssignToLogFont(lf, *canvas, true, true, false, false, style);
      return FontOfLogFont(lf);
    }
    case Qt::ImAnchorRectangle:
      return inputMethodQuery(Qt::ImCursorRectangle);
    default:
      return TCustomDaruZade::inputMethodQuery(query);
  }
}

void TCustomDaruZadeEdit::UpdateCompositionWindow() {
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont | Qt::ImAnchorRectangle);
}

void TCustomDaruZadeEdit::CompleteComposition() {
  if (FPreedit.isEmpty()) return;
  QGuiApplication::inputMethod()->commit();
  if (FPreedit.isEmpty()) return;
  // The input method did not answer: what it showed goes in as its result would have.
  QInputMethodEvent result;
  result.setCommitString(FPreedit);
  inputMethodEvent(&result);
}

void TCustomDaruZadeEdit::KeyboardLayoutChange() {
  InputLangChange(CharsetOfLocale(InputLocale ? InputLocale() : QGuiApplication::inputMethod()->locale()));
}

void TCustomDaruZadeEdit::InputLangChange(int charset) {
  TRVStyle* style = Style();
  if (!style || ItemCount() == 0 || !(EditorOptions & rvoAutoSwitchLang)) return;
  const int current = CurTextStyleNo();
  if (current < 0 || current >= style->TextStyles().Count() || style->TextStyles().GetItem(current)->Unicode) return;
  int styleNo = style->TextStyles().FindStyleWithCharset(current, charset);
  if (styleNo < 0) {
    TFontInfo* added = style->TextStyles().Add();
    added->Assign(*style->TextStyles().GetItem(current));
    added->Standard = false;
    added->Charset = uint8_t(charset);
    styleNo = style->TextStyles().Count() - 1;
    RVData->AfterAddStyle(added);
  }
  SetCurTextStyleNo(styleNo);
}

}  // namespace tavrino::rv
