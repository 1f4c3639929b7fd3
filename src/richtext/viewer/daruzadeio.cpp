// The viewer's RTF and plain-text loading and saving, and format detection.
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "richtext/base/rvtext.h"
#include "platform/base/safefile.h"
#include "richtext/document/rvback.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvhfsaving.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

// The document asks its control for the properties, so both work with the one object the control
// owns.
TRVRTFReaderProperties* TDaruZadeRVData::GetRTFReadProperties() { return FDaruZade->GetRTFReadProperties(); }

// Made on first demand, so the result is never null. The control keeps ownership: a pointer held
// by a caller dangles once SetRTFReadProperties is called with null.
TRVRTFReaderProperties* TCustomDaruZade::GetRTFReadProperties() {
  if (!FRTFReadProperties) FRTFReadProperties = std::make_unique<TRVRTFReaderProperties>();
  return FRTFReadProperties.get();
}

// Null drops the object, and until it is made again the save methods below take the path without
// headers and footers. Another object is copied by Assign into the control's own, so the caller
// keeps what it passed in.
void TCustomDaruZade::SetRTFReadProperties(const TRVRTFReaderProperties* value) {
  if (!value) {
    FRTFReadProperties.reset();
    return;
  }
  // Passing the control's own object back is a no-op, not an assignment to itself.
  if (value != FRTFReadProperties.get()) GetRTFReadProperties()->Assign(*value);
}

// The getter is called for its side effect: the properties object exists before the reader starts.
// Every reader code except rtf_ec_OK becomes false, so the kind of error is lost here.
bool TCustomDaruZade::LoadRTFFromStream(QIODevice& stream) {
  GetRTFReadProperties();
  return rv::LoadRTFFromStream(*RVData, stream) == rtf_ec_OK;
}

bool TCustomDaruZade::LoadRTF(const QString& fileName) {
  GetRTFReadProperties();
  return rv::LoadRTF(*RVData, fileName) == rtf_ec_OK;
}

// The document with its headers and footers; False on any failure (a created file keeps what was written).
static bool SaveRTFWithHeadersFooters(TCustomDaruZade& viewer, QIODevice* stream, const QString& fileName) {
  TRVRTFReaderProperties& p = *viewer.GetRTFReadProperties();
  // Declared outside the try block, so it outlives the save that uses the documents it hands back.
  TRVHFSavingData saving(viewer.Style());
  bool ok = false;
  try {
    TCustomRVData* docs[6] = {p.HeaderRVData(),          p.FooterRVData(),          p.FirstPageHeaderRVData(),
                              p.FirstPageFooterRVData(), p.EvenPagesHeaderRVData(), p.EvenPagesFooterRVData()};
    // The loop variable is a reference to the slot, so each entry is replaced by what
    // ProcessRVData returns. The order of the slots must match the last six arguments of the save
    // call.
    for (TCustomRVData*& d : docs) d = saving.ProcessRVData(d, viewer.RVData.get());
    std::unique_ptr<TSafeFileWriter> file;
    QString path;
    // Without a caller's stream the function opens its own writer, and the path becomes the file's
    // folder with a closing slash: /docs/a.rtf gives /docs/. For a caller's stream the path stays
    // empty.
    if (!stream) {
      file = std::make_unique<TSafeFileWriter>(fileName);
      stream = file.get();
      path = QFileInfo(fileName).absolutePath() + u'/';
    }
    // Commit is reached only when the write succeeded, and a caller's stream has nothing to
    // commit.
    ok = viewer.RVData->SaveRTFToStream(*stream, path, false, 0, viewer.Color, viewer.Background.get(), nullptr,
                                        nullptr, nullptr, nullptr, true, false, docs[0], docs[1], docs[2], docs[3],
                                        docs[4], docs[5]) &&
         (!file || file->Commit());
  } catch (...) {
    ok = false;
  }
  return ok;
}

// The null test must stay ahead of AnyHeaderFooter, which gets the dereferenced properties. A
// selection is saved without headers and footers, whatever the options say.
bool TCustomDaruZade::SaveRTFToStream(QIODevice& stream, bool selectionOnly) {
  if ((RTFOptions & rvrtfSaveHeaderFooter) && FRTFReadProperties && !selectionOnly &&
      AnyHeaderFooter(*FRTFReadProperties))
    return SaveRTFWithHeadersFooters(*this, &stream, QString());
  return RVData->SaveRTFToStream(stream, QString(), selectionOnly, 0, Color, Background.get(), nullptr, nullptr,
                                 nullptr, nullptr, true, false);
}

bool TCustomDaruZade::SaveRTF(const QString& fileName, bool selectionOnly) {
  // Any header or footer selects the header/footer form, as for a stream: a first-page or even-pages one alone
  // would otherwise be lost.
  if ((RTFOptions & rvrtfSaveHeaderFooter) && FRTFReadProperties && !selectionOnly &&
      AnyHeaderFooter(*FRTFReadProperties))
    return SaveRTFWithHeadersFooters(*this, nullptr, fileName);
  return RVData->SaveRTF(fileName, selectionOnly, Color, Background.get());
}

bool TCustomDaruZade::LoadText(const QString& fileName, int styleNo, int paraNo, bool asSingleParagraph,
                               TRVCodePage codePage) {
  return RVData->LoadText(fileName, styleNo, paraNo, asSingleParagraph, codePage);
}

bool TCustomDaruZade::LoadTextFromStream(QIODevice& stream, int styleNo, int paraNo, bool asSingleParagraph,
                                         TRVCodePage codePage) {
  return RVData->LoadTextFromStream(stream, styleNo, paraNo, asSingleParagraph, codePage);
}

bool TCustomDaruZade::LoadTextW(const QString& fileName, int styleNo, int paraNo, bool defAsSingleParagraph) {
  return RVData->LoadTextW(fileName, styleNo, paraNo, defAsSingleParagraph);
}

bool TCustomDaruZade::LoadTextFromStreamW(QIODevice& stream, int styleNo, int paraNo, bool defAsSingleParagraph) {
  return RVData->LoadTextFromStreamW(stream, styleNo, paraNo, defAsSingleParagraph);
}

bool TCustomDaruZade::SaveText(const QString& fileName, int lineWidth, TRVCodePage codePage) {
  return RVData->SaveText(fileName, lineWidth, false, codePage);
}

bool TCustomDaruZade::SaveTextW(const QString& fileName, int lineWidth) {
  return RVData->SaveText(fileName, lineWidth, true, 0);
}

// With a selection, the deepest chosen sub-document (a cell being edited) saves it.
static TCustomRVData* TextSaveSource(TCustomRVData* root, bool selectionOnly) {
  // The walk goes down until a document has no chosen one inside: from the root through a cell to
  // a cell nested in it. Without a selection the root itself is saved.
  TCustomRVData* data = root;
  if (selectionOnly)
    while (TCustomRVData* chosen = data->GetChosenRVData()) data = chosen;
  return data;
}

bool TCustomDaruZade::SaveTextToStream(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly,
                                       bool textOnly, TRVCodePage codePage) {
  return TextSaveSource(RVData.get(), selectionOnly)
      ->SaveTextToStream(path, stream, lineWidth, selectionOnly, textOnly, false, false, codePage, true);
}

bool TCustomDaruZade::SaveTextToStreamW(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly,
                                        bool textOnly) {
  return TextSaveSource(RVData.get(), selectionOnly)
      ->SaveTextToStream(path, stream, lineWidth, selectionOnly, textOnly, true, false, 0, true);
}

// Tries RVF, then RTF, then plain text. The stream must be able to seek and know its size, since
// each attempt starts again from the same position.
bool TCustomDaruZade::LoadFromStream(QIODevice& stream, TRVYesNoAuto isTextUnicode) {
  Clear();
  const qint64 start = stream.pos();
  if (LoadRVFFromStream(stream)) return true;
  // The failed attempt may have moved the stream and left some content behind, so both are reset
  // before the next format.
  stream.seek(start);
  Clear();
  // The probe reads from where the stream was: a stream that does not start at 0 is read from there too.
  if (stream.size() - start > 5 && stream.peek(5) == "{\\rtf") {
    if (LoadRTFFromStream(stream)) return true;
  }
  Clear();
  stream.seek(start);
  // Only the rest of the stream is taken: from position 100 of 160 bytes, 60 are read.
  QByteArray bytes = stream.read(stream.size() - start);
  // Data made up of zero bytes alone counts as empty text.
  if (bytes.count('\0') == bytes.size()) bytes.clear();
  switch (isTextUnicode) {
    case rvynaNo:
      RVData->AddTextNLA(bytes, 0, 0, 0, int32_t{0});
      break;
    case rvynaYes:
      RVData->AddTextNLWRaw(bytes, 0, 0, 0, false);
      break;
    case rvynaAuto:
      // Only an answer of 1 selects the Unicode path; any other result is loaded as single-byte
      // text.
      if (TestBytesUnicode(bytes) == 1)
        RVData->AddTextNLWRaw(bytes, 0, 0, 0, false);
      else
        RVData->AddTextNLA(bytes, 0, 0, 0, int32_t{0});
      break;
  }
  return false;
}

}  // namespace tavrino::rv
