/*
 * Passes searching and copying on to the document, adding the text encoding for a search and the
 * background for a copy. A copy command goes down through open in-place editors until it reaches
 * the innermost viewer, which does the copying. While data is being copied, the document calls
 * back to let the control's OnCopy handler add to it.
 */
#include <QMetaObject>
#include <QPointer>

#include "richtext/base/rvtext.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

bool TCustomDaruZade::SearchTextA(const TRVAnsiString& s, TRVSearchOptions options) {
  return RVData->SearchTextR(options & rvsroDown, options & rvsroMatchCase, options & rvsroWholeWord,
                             options & rvsroFromStart, false, options & rvsroMultiItem, options & rvsroSmartStart, s);
}

// Differs from SearchTextA in the flag that says the bytes are UTF-16; the flag and the conversion
// must agree.
bool TCustomDaruZade::SearchTextW(const QString& s, TRVSearchOptions options) {
  return RVData->SearchTextR(options & rvsroDown, options & rvsroMatchCase, options & rvsroWholeWord,
                             options & rvsroFromStart, true, options & rvsroMultiItem, options & rvsroSmartStart,
                             StringToRawUnicode(s));
}

void TCustomDaruZade::Copy() { RVData->Copy(GetEffectiveColor(), Background.get()); }
bool TCustomDaruZade::CopyDef() { return RVData->CopyDef(GetEffectiveColor(), Background.get()); }
// Passes the Color property itself, where Copy and CopyDef pass the effective color.
void TCustomDaruZade::CopyRVF() { RVData->CopyRVF(Color, Background.get()); }
void TCustomDaruZade::CopyRTF() { RVData->CopyRTF(Color, Background.get()); }
void TCustomDaruZade::CopyText() { RVData->CopyText(); }
void TCustomDaruZade::CopyTextA() { RVData->CopyTextA(); }
void TCustomDaruZade::CopyTextW() { RVData->CopyTextW(); }
void TCustomDaruZade::CopyImage() { RVData->CopyImage(); }

void TCustomDaruZade::WMCopy() {
  if (QWidget* editor = RVData->GetInplaceEditor()) {
    // The call is queued, so the editor may be destroyed before it runs; the guarded pointer is
    // then null and the cast fails harmlessly.
    QPointer<QWidget> target(editor);
    QMetaObject::invokeMethod(
        editor,
        [target] {
          if (auto* viewer = dynamic_cast<TCustomDaruZade*>(target.data())) viewer->WMCopy();
        },
        Qt::QueuedConnection);
    return;
  }
  CopyDef();
}

// Every control answers with its own callback: a cell editor, no root of its own, has the main editor's.
void TDaruZadeRVData::DoCopy(QMimeData& data) {
  if (TCustomDaruZade* viewer = DaruZade(); viewer && viewer->OnCopy) viewer->OnCopy(viewer, data);
}

bool TDaruZadeRVData::IsAssignedCopy() {
  TCustomDaruZade* viewer = DaruZade();
  return viewer && viewer->OnCopy;
}

}  // namespace tavrino::rv
