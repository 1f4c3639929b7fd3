// The numbering, font table, styles, settings and core properties parts of a DOCX package.
#include <QIODevice>
#include <map>

#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvrtftables.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstyleini.h"

namespace tavrino::rv {

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

QByteArray Num(int v) { return QByteArray::number(v); }

// An image-list counter is numbered like a decimal list. Plain bullets, pictures and any other
// type end up as "bullet".
const char* NumFmt(TRVListType type) {
  switch (type) {
    case rvlstDecimal:
    case rvlstImageListCounter: return "decimal";
    case rvlstLowerAlpha: return "lowerLetter";
    case rvlstUpperAlpha: return "upperLetter";
    case rvlstLowerRoman: return "lowerRoman";
    case rvlstUpperRoman: return "upperRoman";
    default: return "bullet";
  }
}

const char* LvlJc(TRVMarkerAlignment alignment) {
  switch (alignment) {
    case rvmaRight: return "right";
    case rvmaCenter: return "center";
    default: return "left";
  }
}

// Bullet levels use their own text and picture levels have none. For numbered levels the
// placeholders of the format string are replaced by the DOCX ones: "%%1" with i = 3 becomes "%3",
// which a reader replaces with the number of the third level.
QByteArray LevelText(const TRVListLevel& level) {
  switch (level.ListType) {
    case rvlstBullet: return EncodeOOXMLAttr(level.FormatString);
    case rvlstUnicodeBullet: return EncodeOOXMLAttr(level.FormatStringW);
    case rvlstPicture:
    case rvlstImageList: return {};
    default: {
      QStringList args;
      for (int i = 1; i <= 9; ++i) args << QStringLiteral("%%1").arg(i);
      return EncodeOOXMLAttr(SubstituteListPlaceholders(level.FormatString, args));
    }
  }
}

// A picture level without a picture, or an image-list level whose index is out of range, does not
// count. It is then written as an ordinary bullet with empty text.
bool IsPictureLevel(const TRVListLevel& level) {
  return (level.ListType == rvlstPicture && level.HasPicture()) ||
         (level.ListType == rvlstImageList && level.ImageList() && level.ImageIndex >= 0 &&
          level.ImageIndex < level.ImageList()->Count());
}

// With style templates every property is written, so that the template of the marker's paragraph, which a
// reader applies to the marker too, changes nothing of it. Without them only what differs from the defaults.
QByteArray MarkerFontRunProperties(const TFont& font, bool all) {
  QByteArray s;
  // Arial and size 10 are the document defaults that SaveOOXMLStylesToStream writes. These tests
  // must change together with them, or markers that rely on the defaults would change their look.
  if (all || font.Name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) != 0) {
    const QByteArray name = EncodeOOXMLAttr(font.Name);
    s += "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\"/>";
  }
  // Properties that are off are written too, as false or "none", because leaving them out would
  // let the paragraph's style decide. Sizes are in half-points, so size 10 becomes 20.
  if (all) {
    s += OOXMLBoolProperty("b", (font.Style & fsBold) != 0) + OOXMLBoolProperty("bCs", (font.Style & fsBold) != 0);
    s += OOXMLBoolProperty("i", (font.Style & fsItalic) != 0) + OOXMLBoolProperty("iCs", (font.Style & fsItalic) != 0);
    s += OOXMLBoolProperty("strike", (font.Style & fsStrikeOut) != 0);
    s += OOXMLIntProperty("sz", font.Size * 2) + OOXMLIntProperty("szCs", font.Size * 2);
    s += OOXMLValProperty("color", font.Color == clWindowText || font.Color == clNone
                                       ? QByteArray("auto")
                                       : ColorToOOXMLHex(ColorToRGB(font.Color)));
    s += OOXMLValProperty("u", (font.Style & fsUnderline) != 0 ? "single" : "none");
    return s;
  }
  if (font.Style & fsBold) s += "<w:b/><w:bCs/>";
  if (font.Style & fsItalic) s += "<w:i/><w:iCs/>";
  if (font.Style & fsStrikeOut) s += "<w:strike/>";
  if (font.Style & fsUnderline) s += OOXMLValProperty("u", "single");
  if (font.Size != 10) s += OOXMLIntProperty("sz", font.Size * 2) + OOXMLIntProperty("szCs", font.Size * 2);
  if (font.Color != clWindowText) s += OOXMLValProperty("color", ColorToOOXMLHex(ColorToRGB(font.Color)));
  return s;
}

// Headers and footers come first and the document last, with null entries dropped. Numbering
// instances are handed out in this order.
std::vector<TCustomRVData*> WithDocument(const std::vector<TCustomRVData*>& headersAndFooters, TCustomRVData* doc) {
  std::vector<TCustomRVData*> documents;
  for (TCustomRVData* d : headersAndFooters)
    if (d) documents.push_back(d);
  documents.push_back(doc);
  return documents;
}

// Markers that take a numbering instance of their own.
std::function<bool(const TRVMarkerItemInfo&)> Restarts(const TRVStyle* style) {
  // Counting and writing both use this test. If they chose different markers, the offsets computed
  // from the counts would no longer match the instance numbers in the numbering part.
  return [style](const TRVMarkerItemInfo& marker) { return DocXMarkerRestartsNumbering(marker, style); };
}

}  // namespace

// Each list starts at 1 for its base instance and gains one for every marker that restarts
// numbering. With two lists and two restarting markers in the first, the result is 3 and 1.
// Without a style the counts stay empty.
void TCustomRVData::MakeDocXListOverrideCounts(TRVIntegerList& counts, const std::vector<TCustomRVData*>& documents) {
  counts.Clear();
  const TRVStyle* style = GetRVStyle();
  if (!style) return;
  for (int i = 0; i < style->ListStyles().Count(); ++i) counts.Add(1);
  for (TCustomRVData* doc : documents)
    if (doc)
      for (const TRVMarkerItemInfo* marker : RestartingMarkersInWritingOrder(*doc, Restarts(style)))
        if (marker->ListNo < counts.Count()) ++counts[marker->ListNo];
}

// Expects ListOverrideOffsetsList1 to hold counts as made by MakeDocXListOverrideCounts for the
// same documents, and leaves offsets in it. Picture bullets are written first, then one abstract
// definition per list, then the instances, which is the order the schema demands. A second call
// needs fresh counts, since it would take the offsets for counts.
void TCustomRVData::SaveOOXMLListTable(QIODevice& stream, TRVDocXSavingData& savingData,
                                       const std::vector<TCustomRVData*>& headersAndFooters) {
  // AddImageListImage records the current part with each image it adds, so the part has to be
  // switched before any bullet picture is stored.
  const TRVDocXPart oldPart = savingData.CurPart;
  savingData.CurPart = rvdocxpNumbering;
  // The destructor puts the old part back on every way out, including the exception that
  // AddGraphic throws when a picture cannot be stored.
  struct TRestorePart {
    TRVDocXSavingData& Data;
    TRVDocXPart Part;
    ~TRestorePart() { Data.CurPart = Part; }
  } restore{savingData, oldPart};
  TRVStyle* style = GetRVStyle();
  QByteArray s = kDeclaration + "<w:numbering " +
                 MakeOOXMLNamespaces({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">";
  const TRVListInfos* lists = style ? &style->ListStyles() : nullptr;
  // Without a style this is 0, so the loops over lists, which use style unchecked, do not run.
  const int listCount = lists ? lists->Count() : 0;
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  // Picture bullets, numbered in the order met; the number of each real level that has one.
  std::map<std::pair<int, int>, int> pictureIds;
  int pictureNo = 0;
  for (int i = 0; i < listCount; ++i) {
    const TRVListLevelCollection& levels = lists->Items(i)->Levels;
    for (int k = 0; k < levels.Count(); ++k) {
      const TRVListLevel& level = *levels.Items(k);
      if (!IsPictureLevel(level)) continue;
      QByteArray relId;
      int width = 0, height = 0;
      if (level.ListType == rvlstPicture) {
        const TGraphic* g = level.Picture();
        std::unique_ptr<TGraphic> converted;
        // Bullet pictures are converted in the same way as pictures in the text: icons and bitmaps
        // to PNG where possible, others as they are.
        if (dynamic_cast<const TIcon*>(g)) {
          converted = handler.IconToPng(g);
        } else if (dynamic_cast<const TBitmap*>(g) && handler.IsPngClassAssigned()) {
          converted = handler.CreateGraphicByType(rvgtPNG);
          if (converted) converted->Assign(*g);
        }
        const TGraphic& saved = converted ? *converted : *g;
        // The counter is shared with the pictures in the text, so the file names of both cannot
        // collide.
        const QString fileName = QStringLiteral("img%1.%2").arg(++savingData.ImageIndex).arg(handler.GetGraphicExt(&saved));
        QStringList& images = savingData.CurCatalog().Images();
        images << fileName;
        savingData.AddGraphic(saved, fileName);
        relId = "prId" + Num(int(images.size()));
        // The size is that of the original picture in pixels; it is converted to style units
        // further down.
        width = g->Width();
        height = g->Height();
      } else {
        QString fileName, id;
        savingData.AddImageListImage(level.ImageList(), level.ImageIndex, fileName, id);
        // Skipping before pictureNo is raised keeps the bullet ids without gaps. The level gets no
        // entry in pictureIds and is written below as an ordinary one.
        if (id.isEmpty()) continue;
        relId = id.toUtf8();
        width = level.ImageList()->Width();
        height = level.ImageList()->Height();
      }
      savingData.HasNumPics = true;
      const int n = pictureNo++;
      pictureIds[{i, k}] = n;
      s += "<w:numPicBullet w:numPicBulletId=\"" + Num(n) + "\"><w:pict><v:shape id=\"numpic" + Num(n) +
           "\" style=\"width:" + style->GetCSSSize(style->PixelsToUnits(width)) +
           ";height:" + style->GetCSSSize(style->PixelsToUnits(height)) + "\" o:bullet=\"t\"><v:imagedata r:id=\"" +
           relId + "\" o:title=\"numpic" + Num(n) + "\"/></v:shape></w:pict></w:numPicBullet>";
    }
  }
  for (int i = 0; i < listCount; ++i) {
    const TRVListInfo& list = *lists->Items(i);
    const TRVListLevelCollection& levels = list.Levels;
    int numbered = 0;
    for (int k = 0; k < levels.Count(); ++k)
      if (levels.Items(k)->HasNumbering()) ++numbered;
    // One level gives "singleLevel". Several levels that are all numbered or all unnumbered give
    // "multilevel". A mixture, such as four numbered levels out of nine, gives "hybridMultilevel",
    // and so does a list without levels.
    const char* type = levels.Count() == 1                                       ? "singleLevel"
                       : levels.Count() > 0 && (numbered == 0 || numbered == levels.Count()) ? "multilevel"
                                                                                  : "hybridMultilevel";
    // The abstract id is the index of the list, and the instances below refer to it. Extra code
    // for the list as a whole is asked for with level -1, and for single levels with their own
    // number.
    s += "<w:abstractNum w:abstractNumId=\"" + Num(i) + "\">" + OOXMLValProperty("multiLevelType", type) +
         GetExtraDocXCode(rv_docxs_ListStyle, &list, i, -1);
    // A list with more than one level is filled up to nine by repeating its last level. With three
    // levels, k = 5 takes its properties from real level 2 but is still written as level 5.
    const int written = levels.Count() == 0 ? 0 : levels.Count() == 1 ? 1 : 9;
    for (int k = 0; k < written; ++k) {
      const int real = std::min(k, levels.Count() - 1);
      const TRVListLevel& level = *levels.Items(real);
      const auto picture = pictureIds.find({i, real});
      if (picture != pictureIds.end()) {
        s += "<w:lvl w:ilvl=\"" + Num(k) + "\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"" +
             Num(picture->second) + "\"/><w:lvlText w:val=\"*\"/><w:lvlJc w:val=\"" + LvlJc(level.MarkerAlignment) +
             "\"/>";
      } else {
        s += "<w:lvl w:ilvl=\"" + Num(k) + "\"><w:numFmt w:val=\"" + NumFmt(level.ListType) +
             "\"/><w:lvlText w:val=\"" + LevelText(level) + "\"/><w:lvlJc w:val=\"" + LvlJc(level.MarkerAlignment) +
             "\"/>";
        if (level.HasNumbering()) s += OOXMLIntProperty("start", level.StartFrom);
        if (level.Options.Has(rvloLegalStyleNumbering)) s += "<w:isLgl/>";
        // A value of 0 tells the reader not to restart this level after a higher one. Leaving the
        // element out means the usual restart, so it is written just when rvloLevelReset is
        // missing.
        if (!level.Options.Has(rvloLevelReset)) s += OOXMLIntProperty("lvlRestart", 0);
      }
      s += GetExtraDocXCode(rv_docxs_ListStyle, &list, i, k);
      // The marker position is written relative to the left indent. A marker at 360 twips with a
      // left indent of 720 gives -360, written as hanging 360; a marker to the right of the left
      // indent is written as firstLine. The sign is carried by the attribute name, so the number
      // itself is made positive.
      const int hanging = style->GetAsTwips(level.MarkerIndent - level.LeftIndent);
      s += "<w:pPr><w:ind w:left=\"" + Num(style->GetAsTwips(level.LeftIndent)) + "\" w:" +
           (hanging < 0 ? "hanging" : "firstLine") + "=\"" + Num(std::abs(hanging)) +
           "\"/><w:tab w:val=\"num\" w:pos=\"" + Num(style->GetAsTwips(level.FirstIndent + level.LeftIndent)) +
           "\"/></w:pPr>";
      if (level.UsesFont()) {
        // A level without a font object of its own uses a default marker font. Without style
        // templates this may leave nothing to write, and then the w:rPr element is left out.
        const TRVMarkerFont* font = level.FontIfAny();
        const QByteArray run = MarkerFontRunProperties(font ? *font : TRVMarkerFont(), UseStyleTemplates());
        if (!run.isEmpty()) s += "<w:rPr>" + run + "</w:rPr>";
      }
      s += "</w:lvl>";
    }
    s += "</w:abstractNum>";
  }
  // This is a reference, so the conversion to offsets at the end changes the saving data itself.
  TRVIntegerList& counts = savingData.ListOverrideOffsetsList1;
  const std::vector<TCustomRVData*> documents = WithDocument(headersAndFooters, this);
  // Instance numbers start at 1 because numId 0 means "no numbering" in a paragraph.
  int n = 1;
  for (int i = 0; i < listCount; ++i) {
    // Every list gets a plain instance first, and the instances of its restarting markers follow
    // directly. The offsets computed at the end rely on this grouping.
    s += "<w:num w:numId=\"" + Num(n++) + "\"><w:abstractNumId w:val=\"" + Num(i) + "\"/></w:num>";
    if (i >= counts.Count() || counts[i] <= 1) continue;
    for (TCustomRVData* doc : documents) {
      for (const TRVMarkerItemInfo* restarting : RestartingMarkersInWritingOrder(*doc, Restarts(style))) {
        const TRVMarkerItemInfo& marker = *restarting;
        // The markers of all lists are walked once for each list that has restarts, and only those
        // of list i are taken, so the instances stay grouped by list.
        if (marker.ListNo != i) continue;
        // The number is stored before n is raised in the next statement. The key is the address of
        // the marker, so an entry is of use only while that marker object exists.
        savingData.RestartInstances[&marker] = n;
        // Only the level of the marker gets a new start value; the other levels keep what the
        // abstract definition says.
        s += "<w:num w:numId=\"" + Num(n++) + "\"><w:abstractNumId w:val=\"" + Num(i) +
             "\"/><w:lvlOverride w:ilvl=\"" + Num(marker.Level) + "\"><w:startOverride w:val=\"" +
             Num(marker.StartFrom) + "\"/></w:lvlOverride></w:num>";
      }
    }
  }
  s += "</w:numbering>";
  stream.write(s);
  // Turns counts into the number of the base instance of each list. Counts of 3, 1 and 2 become 1,
  // 4 and 5: the first list owns instances 1 to 3, the second owns 4, the third 5 and 6. This has
  // to follow the loop above, which still reads the counts.
  int base = 1;
  for (int i = 0; i < counts.Count(); ++i) {
    const int count = counts[i];
    counts[i] = base;
    base += count;
  }
  savingData.ListOverrideOffsetsList2.Assign(counts);
}

void TCustomRVData::SaveOOXMLFontTableToStream(QIODevice& stream) {
  TRVRTFTables tables;
  MakeFontTable(tables, nullptr);
  QByteArray s = kDeclaration + "<w:fonts " + MakeOOXMLNamespaces({"r", "w"}) + ">";
  for (int i = 0; i < tables.FFontTable.Count(); ++i) {
    const TRVRTFFontTableItem& font = *tables.FFontTable[i];
    // The charset is written as two hexadecimal digits: 204 becomes CC and 1 becomes 01.
    s += "<w:font w:name=\"" + EncodeOOXMLAttr(font.FontName) + "\"><w:charset w:val=\"" +
         QByteArray::number(font.Charset & 0xFF, 16).toUpper().rightJustified(2, '0') + "\"/></w:font>";
  }
  stream.write(s + "</w:fonts>");
}

// Writes the document defaults and then either a single Normal style or, with style templates in
// use, the styles made from the templates.
void TCustomRVData::SaveOOXMLStylesToStream(QIODevice& stream) {
  stream.write(kDeclaration + "<w:styles " + MakeOOXMLNamespaces({"r", "w"}) +
               "><w:docDefaults><w:rPrDefault><w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" "
               "w:lineRule=\"auto\"/></w:pPr></w:rPrDefault><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" "
               "w:hAnsi=\"Arial\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>");
  TRVStyle* style = GetRVStyle();
  if (!style || !UseStyleTemplates()) {
    stream.write("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"
                 "<w:qFormat/></w:style></w:styles>");
    return;
  }
  // Paragraph styles are named by the template's index, character styles by "c" and the index; a
  // paragraph-and-text template is a paragraph style and its linked character style.
  const TRVStyleTemplateCollection& templates = style->StyleTemplates();
  // The value is inserted without escaping, so names have to go through EncodeOOXMLAttr first.
  auto valued = [](const char* element, const QByteArray& value) {
    return "<w:" + QByteArray(element) + " w:val=\"" + value + "\"/>";
  };
  auto index = [](const TRVStyleTemplate* t) { return QByteArray::number(t->Index()); };
  QByteArray s;
  bool defaultFont = false;
  for (int i = 0; i < templates.Count(); ++i) {
    const TRVStyleTemplate* t = templates[i];
    const TRVStyleTemplate* parent = t->Parent();
    const TRVStyleTemplateKind kind = t->Kind();
    // The default character style is written once, ahead of the first template that yields a
    // character style, because those without a usable parent are based on "def".
    if (!defaultFont && kind != rvstkPara) {
      s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"def\"><w:name w:val=\"Default Paragraph "
           "Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";
      defaultFont = true;
    }
    // Built once per template, as a paragraph-and-text template writes the same text properties
    // into both of its styles.
    QByteArray rPr = t->TextStyle().GetOOXMLStr(style, t->ValidTextProperties) +
                     GetExtraDocXCode(rv_docxs_StyleTemplateText, t, i, -1);
    if (!rPr.isEmpty()) rPr = "<w:rPr>" + rPr + "</w:rPr>";
    // Makes the elements that open a style. The argument is true for the character style, and
    // false for the paragraph style. The character half of a paragraph-and-text template gets "
    // Text" added to its name, made unique, because its paragraph half already uses the plain one.
    auto head = [&](bool linkedCharacter) {
      QByteArray h = valued("name", EncodeOOXMLAttr(linkedCharacter && kind == rvstkParaText
                                                        ? templates.MakeNameUnique(t->Name() + " Text")
                                                        : t->Name()));
      if (t->QuickAccess) h += "<w:qFormat/>";
      // Paragraph styles are based on paragraph styles and character styles on character styles.
      // If template 3 is of the paragraph-and-text kind and has parent 1, style "3" is based on
      // "1" and "c3" on "c1". If that parent is the Normal template, "c3" is based on "def"
      // instead.
      if (kind == rvstkPara || (kind == rvstkParaText && !linkedCharacter)) {
        if (parent) h += valued("basedOn", index(parent));
      } else if (parent && !(kind == rvstkParaText && parent == templates.NormalStyleTemplate())) {
        h += valued("basedOn", "c" + index(parent));
      } else {
        h += valued("basedOn", "def");
      }
      if (t->Next() && !linkedCharacter && kind != rvstkText) h += valued("next", index(t->Next()));
      // The two halves point at each other: "3" links to "c3" and "c3" to "3".
      if (kind == rvstkParaText) h += valued("link", linkedCharacter ? QByteArray::number(i) : "c" + QByteArray::number(i));
      return h + GetExtraDocXCode(rv_docxs_StyleTemplate, t, i, -1);
    };
    // A paragraph-and-text template passes both this test and the one for character styles below,
    // so it yields two styles; the other kinds yield one.
    if (kind != rvstkText) {
      s += "<w:style w:type=\"paragraph\"" +
           QByteArray(t == templates.NormalStyleTemplate() ? " w:default=\"1\"" : "") + " w:styleId=\"" +
           QByteArray::number(i) + "\">" + head(false);
      QByteArray pPr = t->ParaStyle().GetOOXMLStr(style, 0, TRVStyleTemplate::GetTabs(parent), t->ValidParaProperties) +
                       GetExtraDocXCode(rv_docxs_StyleTemplatePara, t, i, -1);
      if (!pPr.isEmpty()) s += "<w:pPr>" + pPr + "</w:pPr>";
      s += rPr + "</w:style>";
    }
    if (kind != rvstkPara)
      s += "<w:style w:type=\"character\" w:styleId=\"c" + QByteArray::number(i) + "\">" + head(true) + rPr +
           "</w:style>";
  }
  stream.write(s + "</w:styles>");
}

bool TCustomRVData::SaveOOXMLDocumentSettingsToStream(QIODevice& stream) {
  const QByteArray extra = GetExtraDocXCode(rv_docxs_Settings, nullptr, -1, -1);
  QByteArray s = kDeclaration + "<w:settings " + MakeOOXMLNamespaces({"o", "r", "m", "v", "w10", "w"}) + ">";
  stream.write(s);
  // The document parameters are written only if the RTF options ask for them and the document has
  // any. The extra code comes after them.
  if (GetRTFOptions() & rvrtfSaveDocParameters)
    if (const TRVDocParameters* params = GetDocParameters(false)) params->SaveOOXMLDocumentSettings(stream);
  // Without the compatibilityMode setting Word would open the document in compatibility mode.
  stream.write(extra +
               "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
               "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>");
  return true;
}

// Returns false with nothing written if there are neither core properties nor extra code, so the
// caller can tell an absent part from a written one.
bool TCustomRVData::SaveOOXMLCorePropertiesToStream(QIODevice& stream) {
  const QByteArray extra = GetExtraDocXCode(rv_docxs_CoreProperties, nullptr, -1, -1);
  const TRVDocParameters* params = (GetRTFOptions() & rvrtfSaveDocParameters) ? GetDocParameters(false) : nullptr;
  const bool withParams = params && params->HasOOXMLCoreProperties();
  if (!withParams && extra.isEmpty()) return false;
  stream.write(kDeclaration + "<cp:coreProperties " + MakeOOXMLNamespaces({"cp", "dc"}) + ">");
  if (withParams) params->SaveOOXMLCoreProperties(stream);
  stream.write(extra + "</cp:coreProperties>");
  return true;
}

}  // namespace tavrino::rv
