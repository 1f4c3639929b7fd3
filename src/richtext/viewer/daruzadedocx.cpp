// The viewer's DOCX package: which parts exist, their names, order, relations and content types.
#include <QBuffer>
#include <QFile>
#include <set>

#include "richtext/base/rvstrings.h"
#include "platform/base/safefile.h"
#include "richtext/base/rvzip.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvhfsaving.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

// Builds a WordprocessingML package as a zip on a caller's stream, holding one XML part in memory
// at a time before adding it. The document's writers share one saving-data object that gathers
// links, pictures, notes and section references, while TPackage records which optional parts went
// in. Relationships and content types are derived from those two records, so a part's
// relationships follow its body and the content types come last. A member the zip refuses raises
// an exception, which the stream save turns into a false result.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const QByteArray kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const QByteArray kWordMediaType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
// The index carries meaning: even entries are headers and odd ones footers, in the pairs default,
// first page, even pages. The docs list, the HF flags, the rIdHF ids and the part enumerators
// counted up from rvdocxpHeader all use this same order, so a change here must be made in each of
// them.
const char* const kHFNames[6] = {"header", "footer", "headerFirstPage", "footerFirstPage", "headerEvenPages",
                                 "footerEvenPages"};

// Text for a double-quoted attribute: the text encoding, and the quote itself.
QByteArray Attr(const QString& s) { return EncodeOOXMLAttr(s); }

// Inserts target as it stands, so text from the document must go through Attr first. The type is
// only the last segment: "image" becomes kRelTypeBase followed by "image". External marks a target
// outside the package, as hyperlinks need.
QByteArray Relationship(const QByteArray& id, const QByteArray& type, const QByteArray& target, bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelTypeBase + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

// The three extensions here are the ones ContentTypes declares through HasBitmaps, HasIcons and
// HasPng. A new extension needs a matching declaration there.
const char* ImageListExt(TRVDocXImageListPicType type) {
  switch (type) {
    case rvdxilptBitmap: return "bmp";
    case rvdxilptIcon: return "ico";
    default: return "png";
  }
}

// What the package writes, collected for the relationship and content-type parts.
struct TPackage {
  TRVZipPacker Zip;
  // Each flag says that the part really was written. Relationships and content types test the
  // flags, so neither names a part that the package lacks.
  bool Core = false, Settings = false, Numbering = false;
  bool HF[6] = {};
  std::vector<QByteArray> Parts;  // part names without ".xml", in content-type order

  void Add(const QByteArray& name, const QByteArray& bytes) {
    // A refused member would leave a package that looks complete but is not: the save fails instead.
    if (!Zip.Add(name, bytes)) throw EDaruZadeError(QStringLiteral("Error while writing the DocX package"));
  }
};

// The relationships part of a part, or nothing for an empty one other than the main document.
void WritePartRelationships(TPackage& pkg, TRVDocXSavingData& saving, const QByteArray& fileName, TRVDocXPart part) {
  TRVDocXRelationCatalog& catalog = saving.GetCatalog(part);
  // The main document goes on even with an empty catalog, because it always refers to its font
  // table and styles. Other parts with no links, pictures or list pictures get no relationships
  // member at all.
  if (part != rvdocxpMain && catalog.IsEmpty() && !saving.HasImageListImagesFor(part)) return;
  QByteArray s = kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  if (part == rvdocxpMain) {
    // Ids must be unique within one relationships part. The differing prefixes ensure this: rId
    // plus letters for fixed parts, hrId for links, prId for pictures.
    s += Relationship("rIdFT", "fontTable", "fontTable.xml") + Relationship("rIdSt", "styles", "styles.xml");
    for (int i = 0; i < 6; ++i)
      if (pkg.HF[i])
        s += Relationship("rIdHF" + QByteArray::number(i), i % 2 == 0 ? "header" : "footer",
                          QByteArray(kHFNames[i]) + ".xml");
    // A nonzero index is also the test for writing the notes part itself, so the relationship and
    // its target appear together.
    if (saving.FootnoteIndex != 0) s += Relationship("rIdFn", "footnotes", "footnotes.xml");
    if (saving.EndnoteIndex != 0) s += Relationship("rIdEn", "endnotes", "endnotes.xml");
    if (pkg.Numbering) s += Relationship("rIdNm", "numbering", "numbering.xml");
    if (pkg.Settings) s += Relationship("rIdSet", "settings", "settings.xml");
  }
  // Link and picture ids count from 1 while the lists count from 0, so the first link is hrId1 and
  // the first picture prId1.
  if (const QStringList* links = catalog.HyperlinksIfAny())
    for (qsizetype j = 0; j < links->size(); ++j)
      s += Relationship("hrId" + QByteArray::number(j + 1), "hyperlink", Attr(links->at(j)), true);
  if (const QStringList* images = catalog.ImagesIfAny())
    for (qsizetype j = 0; j < images->size(); ++j)
      s += Relationship("prId" + QByteArray::number(j + 1), "image", "media/" + Attr(images->at(j)));
  const std::vector<TRVDocXImageListItem>& lists = saving.ImageLists();
  for (size_t r = 0; r < lists.size(); ++r)
    for (int k = 0; k < lists[r].SavedIndices.Count(); ++k)
      if (lists[r].SavedIndices.HasPart(k, part)) {
        // Joins the list's position and the saved picture's position. Picture 0 of list 2 gives
        // the id prId2_0 and, for a PNG list, the target media/bullet2_0.png. The underscore keeps
        // these ids apart from ordinary picture ids such as prId20.
        const QByteArray id = QByteArray::number(qsizetype(r)) + "_" + QByteArray::number(k);
        s += Relationship("prId" + id, "image", "media/bullet" + id + "." + ImageListExt(lists[r].PicsType));
      }
  pkg.Add(fileName, s + "</Relationships>");
}

QByteArray ContentTypes(const TPackage& pkg, const TRVDocXSavingData& saving) {
  // Holds strings of the form "extension=subtype". The set removes repeats, since an extension may
  // have only one Default entry however many pictures or parts use it.
  std::set<QByteArray> imageTypes;
  for (int p = 0; p < RVDocXPartCount; ++p)
    if (const QStringList* images = saving.GetCatalog(TRVDocXPart(p)).ImagesIfAny())
      for (const QString& name : *images) {
        // Takes the text after the last dot in lower case, so "a.PNG" and "b.png" share one entry.
        // A name without a dot yields the whole name, because lastIndexOf returns -1 and the cut
        // then starts at 0.
        const QByteArray ext = name.mid(name.lastIndexOf(u'.') + 1).toLower().toUtf8();
        imageTypes.insert(ext + "=" + (ext == "emf" ? "x-emf" : ext == "wmf" ? "x-wmf" : ext == "ico" ? "x-icon" : ext));
      }
  // These strings must match what the loop above builds for the same extension. If the subtype
  // differed, the set would keep both and the extension would be declared twice.
  if (saving.HasBitmaps) imageTypes.insert("bmp=bmp");
  if (saving.HasIcons) imageTypes.insert("ico=x-icon");
  if (saving.HasPng) imageTypes.insert("png=png");
  QByteArray s = kDeclaration +
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  for (const QByteArray& entry : imageTypes) {
    // Splits the entry again: "emf=x-emf" gives the extension emf and the type image/x-emf.
    const qsizetype eq = entry.indexOf('=');
    s += "<Default Extension=\"" + entry.left(eq) + "\" ContentType=\"image/" + entry.mid(eq + 1) + "\"/>";
  }
  for (const QByteArray& part : pkg.Parts) {
    // The content type normally ends in the part's own base name, so "word/styles" gives "styles".
    // The main document and the header and footer variants are exceptions: "word/headerFirstPage"
    // is reduced to "header".
    QByteArray type = part.mid(part.lastIndexOf('/') + 1);
    if (type == "document") type = "document.main";
    if (type.startsWith("header")) type = "header";
    if (type.startsWith("footer") && type != "footnotes") type = "footer";
    s += "<Override PartName=\"/" + part + ".xml\" ContentType=\"" + kWordMediaType + type + "+xml\"/>";
  }
  // Kept out of Parts because its content type does not start with kWordMediaType.
  if (pkg.Core)
    s += "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  return s + "</Types>";
}

// The bytes a writer produces.
template <class TWrite>
QByteArray PartBytes(TWrite write) {
  // The buffer writes straight into this array. Having the whole part in memory lets a caller look
  // at the writer's result before deciding whether to add the member.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return bytes;
}

}  // namespace

// Returns false on failure instead of letting exceptions out of the try block. The stream may by
// then hold part of a zip, so the caller has to discard it. Saving a selection skips
// DoBeforeSaving and the headers and footers.
bool TCustomDaruZade::SaveDocXToStream(QIODevice& stream, bool selectionOnly) {
  TCustomRVData& data = *RVData;
  TPackage pkg;
  pkg.Zip.CreateZipInStream(stream);
  TRVDocXSavingData saving(&pkg.Zip);
  bool ok = false;
  try {
    if (!selectionOnly) data.DoBeforeSaving();
    const TRVStyle* style = Style();
    const auto hasLists = [style] { return style && style->ListStyles().Count() > 0; };
    // The writer sets the flag while PartBytes runs, so the test has to come after this call. When
    // the flag is false the bytes are dropped.
    QByteArray core = PartBytes([&](QIODevice& s) { pkg.Core = data.SaveOOXMLCorePropertiesToStream(s); });
    if (pkg.Core) pkg.Add("docProps/core.xml", core);
    QByteArray settings = PartBytes([&](QIODevice& s) { pkg.Settings = data.SaveOOXMLDocumentSettingsToStream(s); });
    if (pkg.Settings) pkg.Add("word/settings.xml", settings);
    data.MakeDocXListOverrideCounts(saving.ListOverrideOffsetsList1, {&data});
    std::vector<QByteArray> hfParts;
    if ((RTFOptions & rvrtfSaveHeaderFooter) && FRTFReadProperties && !selectionOnly &&
        AnyHeaderFooter(*FRTFReadProperties)) {
      const TRVRTFReaderProperties& p = *FRTFReadProperties;
      // Must stay alive while docs is in use, since the pointers may refer to copies made by
      // ProcessRVData.
      TRVHFSavingData hfSaving(Style());
      std::vector<TCustomRVData*> docs = {p.HeaderRVData(),          p.FooterRVData(),
                                          p.FirstPageHeaderRVData(), p.FirstPageFooterRVData(),
                                          p.EvenPagesHeaderRVData(), p.EvenPagesFooterRVData()};
      for (TCustomRVData*& d : docs) d = hfSaving.ProcessRVData(d, &data);
      // Asked only now: a copy made for another style sheet may have brought the only list styles.
      if (hasLists()) {
        std::vector<TCustomRVData*> all = docs;
        all.push_back(&data);
        // Repeats the earlier call, this time with the headers and footers, before the list table
        // and any body is written.
        data.MakeDocXListOverrideCounts(saving.ListOverrideOffsetsList1, all);
        pkg.Add("word/numbering.xml", PartBytes([&](QIODevice& s) { data.SaveOOXMLListTable(s, saving, docs); }));
        pkg.Numbering = true;
      }
      for (int i = 0; i < 6; ++i) {
        if (!docs[size_t(i)]) continue;
        // Relies on the six header and footer enumerators being consecutive and in the order of
        // kHFNames.
        saving.CurPart = TRVDocXPart(rvdocxpHeader + i);
        const QByteArray name = kHFNames[i];
        pkg.Add("word/" + name + ".xml", PartBytes([&](QIODevice& s) {
                  docs[size_t(i)]->SaveOOXMLDocumentToStream(s, QString(), false, true, false, false, clNone, nullptr,
                                                             saving);
                }));
        pkg.HF[i] = true;
        hfParts.push_back("word/" + name);
        WritePartRelationships(pkg, saving, "word/_rels/" + name + ".xml.rels", saving.CurPart);
        const bool header = i % 2 == 0;
        // Collects the section's references for the main document, which is saved later with the
        // same saving data. For i = 3 the result is a footerReference of type "first" with r:id
        // rIdHF3, the id WritePartRelationships gives that footer.
        saving.SectProps += QByteArray(header ? "<w:headerReference" : "<w:footerReference") + " w:type=\"" +
                            (i < 2 ? "default" : i < 4 ? "first" : "even") + "\" r:id=\"rIdHF" +
                            QByteArray::number(i) + "\"/>";
      }
    } else if (hasLists()) {
      pkg.Add("word/numbering.xml", PartBytes([&](QIODevice& s) { data.SaveOOXMLListTable(s, saving, {}); }));
      pkg.Numbering = true;
    }
    // The loop above leaves CurPart at the last header or footer, so it has to be set back before
    // the body is written.
    saving.CurPart = rvdocxpMain;
    pkg.Add("word/document.xml", PartBytes([&](QIODevice& s) {
              data.SaveOOXMLDocumentToStream(s, QString(), selectionOnly, true, false, false, Color, Background.get(),
                                             saving);
            }));
    pkg.Add("word/fontTable.xml", PartBytes([&](QIODevice& s) { data.SaveOOXMLFontTableToStream(s); }));
    pkg.Add("word/styles.xml", PartBytes([&](QIODevice& s) { data.SaveOOXMLStylesToStream(s); }));
    // Has to follow the headers and the body, because the note indexes and the main catalog are
    // read here.
    WritePartRelationships(pkg, saving, "word/_rels/document.xml.rels", rvdocxpMain);
    if (saving.HasNumPics) WritePartRelationships(pkg, saving, "word/_rels/numbering.xml.rels", rvdocxpNumbering);
    const struct {
      int Count;
      const QByteArray* Body;
      const char* Name;
      TRVDocXPart Part;
    } notes[] = {{saving.FootnoteIndex, &saving.FootnotesStream, "footnote", rvdocxpFootnotes},
                 {saving.EndnoteIndex, &saving.EndnotesStream, "endnote", rvdocxpEndnotes}};
    for (const auto& n : notes) {
      if (n.Count == 0) continue;
      const QByteArray name = n.Name;
      // Opens a paragraph that is closed only by the "</w:p>" after each separator run below.
      const QByteArray spacing = "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>";
      // The root element is the note name plus "s". Ids -1 and 0 go to the two separator entries,
      // so the notes in Body must use others.
      pkg.Add("word/" + name + "s.xml",
              kDeclaration + "<w:" + name + "s " +
                  MakeOOXMLNamespaces({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + "><w:" + name +
                  " w:type=\"separator\" w:id=\"-1\">" + spacing + "<w:r><w:separator/></w:r></w:p></w:" + name +
                  "><w:" + name + " w:type=\"continuationSeparator\" w:id=\"0\">" + spacing +
                  "<w:r><w:continuationSeparator/></w:r></w:p></w:" + name + ">" + *n.Body + "</w:" + name + "s>");
      WritePartRelationships(pkg, saving, "word/_rels/" + name + "s.xml.rels", n.Part);
    }
    // Targets here are relative to the package root, hence the "word/" prefix. The core properties
    // type lies outside kRelTypeBase, so that entry is spelled out instead of going through
    // Relationship.
    pkg.Add("_rels/.rels",
            kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                Relationship("rId1", "officeDocument", "word/document.xml") +
                (pkg.Core ? QByteArray("<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
                                       "2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>")
                          : QByteArray()) +
                "</Relationships>");
    // Each name needs a member added above, under the same condition. ContentTypes appends ".xml"
    // itself.
    pkg.Parts.push_back("word/document");
    if (saving.FootnoteIndex != 0) pkg.Parts.push_back("word/footnotes");
    if (saving.EndnoteIndex != 0) pkg.Parts.push_back("word/endnotes");
    pkg.Parts.push_back("word/styles");
    pkg.Parts.push_back("word/fontTable");
    if (pkg.Numbering) pkg.Parts.push_back("word/numbering");
    pkg.Parts.insert(pkg.Parts.end(), hfParts.begin(), hfParts.end());
    if (pkg.Settings) pkg.Parts.push_back("word/settings");
    // Comes after every other part, when the picture catalogs, format flags and part list are
    // complete.
    pkg.Add("[Content_Types].xml", ContentTypes(pkg, saving));
    ok = pkg.Zip.Close();
  } catch (...) {
    ok = false;
  }
  // Sits outside the try block so that progress is ended after a failed save as well.
  if (saving.CallProgress) data.SaveProgressDone(rvloDocXWrite);
  return ok;
}

// Commit runs only if the whole package was written, and its own failure also makes the result
// false.
bool TCustomDaruZade::SaveDocX(const QString& fileName, bool selectionOnly) {
  TSafeFileWriter file(fileName);
  return SaveDocXToStream(file, selectionOnly) && file.Commit();
}

}  // namespace tavrino::rv
