// A program's text insertions at the caret: the selection goes and the text, cut into paragraphs by the
// document, comes in as one undo step.
#include <QFile>
#include <QPointer>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

namespace {

// Runs one text insertion in the insertion bracket; answers True when the bracket refused.
template <class TInsert>
bool InsertTextBracketed(TCustomDaruZadeEdit& ed, bool keepCurTag, bool unicode, TInsert&& insert) {
  TRVEditRVData& data = ed.EditData();
  const bool setTagFlag = keepCurTag && !(data.State & rvstDoNotClearCurTag);
  if (setTagFlag) data.State |= rvstDoNotClearCurTag;
  // The change told at the end may free the editor with this document.
  const QPointer<TCustomDaruZadeEdit> alive(&ed);
  const auto clearFlag = RVFinally([&] {
    if (setTagFlag && alive) data.State &= ~TRVStates(rvstDoNotClearCurTag);
  });
  bool result = true;
  ed.InsertBracketed([&] {
    // Text refused at the caret changed nothing (a deleted selection told of itself).
    data.FTextRefused = false;
    if (unicode) ed.BeforeUnicode();
    result = insert(data);
    return !data.FTextRefused;
  });
  return result;
}

// A file that cannot be read fails before the insertion opens: the selection must not go for nothing.
bool Readable(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly);
}

}  // namespace

void TCustomDaruZadeEdit::InsertTextA(const TRVAnsiString& text, bool caretBefore) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTextA(text, caretBefore);
  InsertTextBracketed(*this, true, false, [&](TRVEditRVData& data) {
    data.InsertTextA_(text, true, caretBefore, CP_ACP);
    return true;
  });
}

void TCustomDaruZadeEdit::InsertTextW(const QString& text, bool caretBefore) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTextW(text, caretBefore);
  InsertTextBracketed(*this, false, true, [&](TRVEditRVData& data) {
    data.InsertTextW_(StringToRawUnicode(text), true, caretBefore);
    return true;
  });
}

void TCustomDaruZadeEdit::InsertRawUnicodeText(const TRVRawByteString& text) {
  InsertTextBracketed(*this, true, true, [&](TRVEditRVData& data) {
    data.InsertTextW_(text, true, false);
    return true;
  });
}

bool TCustomDaruZadeEdit::InsertTextFromFile(const QString& fileName, TRVCodePage codePage) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTextFromFile(fileName, codePage);
  if (!Readable(fileName)) return false;
  return InsertTextBracketed(*this, true, false, [&](TRVEditRVData& data) {
    return data.InsertTextFromFile(fileName, false, false, codePage);
  });
}

bool TCustomDaruZadeEdit::InsertOEMTextFromFile(const QString& fileName) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertOEMTextFromFile(fileName);
  if (!Readable(fileName)) return false;
  return InsertTextBracketed(*this, false, false, [&](TRVEditRVData& data) {
    return data.InsertTextFromFile(fileName, true, true, CP_ACP);
  });
}

bool TCustomDaruZadeEdit::InsertTextFromFileW(const QString& fileName) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTextFromFileW(fileName);
  if (!Readable(fileName)) return false;
  return InsertTextBracketed(*this, true, true, [&](TRVEditRVData& data) {
    return data.InsertTextFromFileW(fileName, true);
  });
}

bool TCustomDaruZadeEdit::InsertTextFromFileUTF8(const QString& fileName) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTextFromFileUTF8(fileName);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  InsertTextW(QString::fromUtf8(bytes), false);
  return true;
}

bool TCustomDaruZadeEdit::InsertTextFileAutoEncoding(const QString& fileName) {
  if (TestFileUnicode(fileName) == 1) return InsertTextFromFileW(fileName);
  if (FileHasUTF8BOM(fileName)) return InsertTextFromFileUTF8(fileName);
  return InsertTextFromFile(fileName, CP_ACP);
}

}  // namespace tavrino::rv
