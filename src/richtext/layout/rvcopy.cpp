/*
 * Puts the selected part of a document on the system clipboard in several formats. Each public
 * copy method first passes the call to a nested document chosen for editing, if there is one, and
 * gives up when nothing is selected. Otherwise it hands FillClipboard a callback, and that
 * callback runs the format writers, which all add to one QMimeData object. CopyDef picks its
 * writers from the document's options, while Copy runs the full set. A hook that climbs to the
 * root document runs before the built-in writers in both of these.
 */
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <functional>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvfdata.h"

namespace tavrino::rv {

namespace {

// Null when no application object exists, in which case FillClipboard returns before it runs the
// writers.
QClipboard* Clipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

// Empties the clipboard and hands it the formats that write adds, in the order added (also those added
// before a writer raised). 8-bit text alone is offered as Unicode text too, converted from the code page it
// was written in, as the system converts it for the readers of text: they ask for Unicode text only.
void FillClipboard(TRVCodePage codePage, const std::function<void(QMimeData&)>& write) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return;
  clipboard->clear();
  auto* data = new QMimeData;
  // The guard runs when the function is left, by return or by exception, so the data object
  // reaches the clipboard even after a writer throws. The clipboard then owns the object, so
  // nothing here deletes it.
  const auto hand = qScopeGuard([&] {
    const QString ansi = QString::fromLatin1(RVAnsiTextMimeType);
    if (data->hasFormat(ansi) && !data->hasFormat(QStringLiteral("text/plain")))
      data->setText(CodePageToUnicode(codePage, data->data(ansi)));
    clipboard->setMimeData(data);
  });
  write(*data);
}

}  // namespace

// A nested document passes the hook up to its root; at the root this version adds nothing.
void TCustomRVFormattedData::DoCopy(QMimeData& data) {
  TCustomRVData* root = GetRootData();
  if (root == this) return;
  if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(root)) formatted->DoCopy(data);
}

// Climbs like DoCopy. A root that is not a formatted document counts as having no copy hook.
bool TCustomRVFormattedData::IsAssignedCopy() {
  TCustomRVData* root = GetRootData();
  if (root == this) return false;
  auto* formatted = dynamic_cast<TCustomRVFormattedData*>(root);
  return formatted && formatted->IsAssignedCopy();
}

void TCustomRVFormattedData::CopyRVFToClipboard(QMimeData& data, TColor color, const TRVBackground* background) {
  QByteArray rvf;
  QBuffer stream(&rvf);
  stream.open(QIODevice::WriteOnly);
  rv::SaveRVFToStream(*this, stream, true, color, background, nullptr, true);
  data.setData(QString::fromLatin1(RVFMimeType), PackRVFClipboardData(rvf));
}

void TCustomRVFormattedData::CopyTextAToClipboard(QMimeData& data) {
  if (!SelectionExists(true, true)) return;
  data.setData(QString::fromLatin1(RVAnsiTextMimeType), GetSelTextR(false));
}

void TCustomRVFormattedData::CopyTextWToClipboard(QMimeData& data) {
  if (!SelectionExists(true, true)) return;
  data.setText(RawUnicodeToString(GetSelTextR(true)));
}

void TCustomRVFormattedData::CopyRTFToClipboard(QMimeData& data, TColor color, const TRVBackground* background) {
  QByteArray rtf;
  QBuffer stream(&rtf);
  stream.open(QIODevice::WriteOnly);
  SaveRTFToStream(stream, QString(), true, 0, color, background, nullptr, nullptr, nullptr, nullptr, true, false);
  data.setData(ClipboardFormatMimeType(RVClipboardFormatRTF()), rtf);
}

void TCustomRVFormattedData::CopyImageToClipboard(QMimeData& data) {
  // A picture that cannot give its image is left out; the other formats still go.
  try {
    const TGraphic* graphic = GetSelectedImage();
    if (!graphic) return;
    // A null image is left out too, so readers are not offered an image format with nothing behind
    // it.
    const QImage image = graphic->ToImage();
    if (!image.isNull()) data.setImageData(image);
  } catch (const std::exception&) {
  }
}

void TCustomRVFormattedData::Copy(TColor color, const TRVBackground* background) {
  // The chosen nested document copies its own selection. The colour and background belong to the
  // outer document, so they are replaced by "none" on the way down.
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->Copy(clNone, nullptr);
  if (!SelectionExists(true, true)) return;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) {
    // The hook comes first, so a built-in writer that sets the same MIME type afterwards replaces
    // what the hook stored.
    DoCopy(data);
    CopyRVFToClipboard(data, color, background);
    CopyTextAToClipboard(data);
    if (GetSelectedImage()) CopyImageToClipboard(data);
    // Setting plain text here also means that FillClipboard finds text/plain present and skips its
    // conversion from the 8-bit text.
    CopyTextWToClipboard(data);
    CopyRTFToClipboard(data, color, background);
  });
}

bool TCustomRVFormattedData::CopyDef(TColor color, const TRVBackground* background) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
    return chosen->CopyDef(clNone, nullptr);
  const TRVOptions options = GetOptions();
  const bool image = GetSelectedImage() != nullptr;
  // True when the options or the hook ask for at least one format. Text options do not count while
  // a picture is selected: with only rvoAutoCopyText set and a picture selected, the result is
  // false unless the hook is assigned.
  const bool result = (!image && (options & rvoAutoCopyText)) || (options & rvoAutoCopyRVF) ||
                      (!image && (options & rvoAutoCopyUnicodeText)) || (options & rvoAutoCopyRTF) ||
                      (options & rvoAutoCopyImage) || IsAssignedCopy();
  // The result tells whether automatic copying is set up, not whether something was copied: with
  // an empty selection it may be true while the clipboard stays as it was.
  if (!result || !SelectionExists(true, true)) return result;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) {
    DoCopy(data);
    if (options & rvoAutoCopyRVF) CopyRVFToClipboard(data, color, background);
    // A selected picture shuts out both text formats, but RVF and RTF are still written for it
    // when their options are set.
    if (!image) {
      // The system makes the 8-bit text from the Unicode text when that is copied.
      if ((options & rvoAutoCopyText) && !(options & rvoAutoCopyUnicodeText)) CopyTextAToClipboard(data);
      if (options & rvoAutoCopyUnicodeText) CopyTextWToClipboard(data);
    } else if (options & rvoAutoCopyImage) {
      CopyImageToClipboard(data);
    }
    if (options & rvoAutoCopyRTF) CopyRTFToClipboard(data, color, background);
  });
  return result;
}

void TCustomRVFormattedData::CopyRVF(TColor color, const TRVBackground* background) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
    return chosen->CopyRVF(clNone, nullptr);
  if (!SelectionExists(true, true)) return;
  // Only this one format is offered, and the DoCopy hook is not run; the other single-format
  // methods below work the same way.
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) { CopyRVFToClipboard(data, color, background); });
}

void TCustomRVFormattedData::CopyRTF(TColor color, const TRVBackground* background) {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData()))
    return chosen->CopyRTF(clNone, nullptr);
  if (!SelectionExists(true, true)) return;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) { CopyRTFToClipboard(data, color, background); });
}

void TCustomRVFormattedData::CopyTextA() {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->CopyTextA();
  if (!SelectionExists(true, true)) return;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) { CopyTextAToClipboard(data); });
}

void TCustomRVFormattedData::CopyTextW() {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->CopyTextW();
  if (!SelectionExists(true, true)) return;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) { CopyTextWToClipboard(data); });
}

void TCustomRVFormattedData::CopyImage() {
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(GetChosenRVData())) return chosen->CopyImage();
  if (!SelectionExists(true, true)) return;
  FillClipboard(GetDefaultCodePage(), [&](QMimeData& data) { CopyImageToClipboard(data); });
}

}  // namespace tavrino::rv
