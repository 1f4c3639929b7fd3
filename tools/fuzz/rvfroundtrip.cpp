/*
 * Checks that a document read from arbitrary RVF bytes saves to bytes that load and save again
 * unchanged, and builds the seed documents for that check. Both jobs walk the same table of
 * passes, each a set of options, and work through a helper that bundles the style, the data and
 * the extras a stream carries, such as background, layout and colour. The check loads, saves,
 * loads the result into a fresh document, saves again and compares. The seeds are filled in by
 * hand and saved with the same helper, so they exercise the same options.
 */
#include "rvfroundtrip.h"

#include <QBuffer>
#include <memory>

#include "fuzztarget.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvstartup.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/table/rvtable.h"
#include "rvtestdata.h"

namespace tavrino::fuzz {

using namespace tavrino::rv;
using tavrino::rv::test::TTestRVData;

namespace {

// Append concerns the first load only. StyleTemplates has a default so that passes without
// templates can leave it out.
struct TPass {
  TRVOptions Options;
  TRVFOptions RVFOptions;
  bool Append;
  bool StyleTemplates = false;
};

// What the application's rich-text areas save and load with, then the options the other ways take.
constexpr TRVFOptions kAreaOptions = rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveDocProperties |
                                     rvfoLoadDocProperties | rvfoSavePicturesBody | rvfoSaveControlsBody |
                                     rvfoConvUnknownStylesToZero | rvfoConvLargeImageIdxToZero;
// The position in this table is the number in a failure report, so reordering renumbers the
// passes. Pass 1 is the one with nonzero Options, and MakeRVFSeeds relies on that to choose string
// tags, a layout and a second seed in twips.
const TPass kPasses[] = {
    {0, kAreaOptions, false},
    {rvoTagsArePChars,
     rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoUseStyleNames | rvfoSaveBack | rvfoLoadBack | rvfoSaveLayout |
         rvfoLoadLayout | rvfoCanChangeUnits,
     false},
    {0, kAreaOptions, true},
    {0, kAreaOptions, false, true},
    {0, kAreaOptions, true, true},
};

// Member order matters: Data is built from Style, so Style comes first and is destroyed after it.
// Data also keeps the address of Bullets, so a document has to stay where it was built.
struct TDocument {
  std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
  TTestRVData Data{Style.get()};
  TRVBackground Background{false};
  TCustomImageList Bullets{4, 4};
  TRVLayoutInfo Layout;
  TColor Color = clNone;

  TDocument(const TPass& pass, bool binary) {
    // Pictures are found by their class names once the rich-text start-up has run; tables are registered.
    RVTableInitialize();
    // A single image makes 0 the one valid index, which is the index the hotspot in the seeds
    // uses.
    Bullets.Add(QImage(4, 4, QImage::Format_RGB32));
    Bullets.Tag = 2;
    Data.ImageLists[2] = &Bullets;
    // Pictures saved without their data are supplied by name, as the application would.
    Data.PictureNeeded = [](const QString&) {
      // The name is ignored: every request gets a 2 x 2 picture, so a missing picture never
      // depends on what the input calls it.
      auto png = std::make_unique<TPngImage>();
      png->Assign(TBitmap(QImage(2, 2, QImage::Format_RGB32)));
      return png;
    };
    Data.Options = pass.Options;
    Data.StyleTemplatesUsed = pass.StyleTemplates;
    Data.RVFOptions = pass.RVFOptions | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
  }

  // The bytes are copied because QBuffer works on a QByteArray that must live as long as it does.
  // The result is false when the reader refuses the stream.
  bool Load(QByteArrayView bytes, bool append) {
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (!append) return LoadRVFFromStream(Data, buffer, Color, &Background, &Layout);
    // Two items are put in first so that the read content meets a document already in use. This
    // path hands over no Layout, so that member stays as it was constructed.
    Data.AddNLATag("before", 1, 0, int32_t{0});
    Data.AddNLATag("more", 3, 1, int32_t{0});
    return AppendRVFFromStream(Data, buffer, -1, Color, &Background);
  }

  QByteArray Save() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The layout is passed only if one was loaded or set, so a document without one does not write
    // default values as if it had been read.
    if (!SaveRVFToStreamEx(Data, buffer, rvfss_Full, Color, &Background, Layout.Loaded ? &Layout : nullptr, true))
      FuzzFailure("a document that was read does not save", buffer.data());
    return buffer.data();
  }
};

}  // namespace

void CheckRVFRoundTrip(QByteArrayView rvf, bool binary) {
  for (const TPass& pass : kPasses) {
    // The index comes from pointer arithmetic, so pass must stay a reference into kPasses; a copy
    // would give a meaningless number.
    const QByteArray passName = "pass " + QByteArray::number(int(&pass - kPasses)) + ": ";
    TDocument first(pass, binary);
    // The result is ignored on purpose: broken input may be refused, yet whatever it left in the
    // document must still save and load.
    first.Load(rvf, pass.Append);
    const QByteArray saved = first.Save();
    TDocument second(pass, binary);
    // Never appended, even in an append pass: the saved bytes already hold the two starting items,
    // and adding them again would make the comparison fail.
    if (!second.Load(saved, false)) FuzzFailure("a saved document does not load", passName + saved);
    const QByteArray again = second.Save();
    if (again != saved)
      FuzzFailure("a saved document loads and saves other bytes", passName + saved + "\n----\n" + again);
  }
}

// Five passes give six seeds, since the pass with nonzero Options adds one. Besides making seeds
// it reports a failure itself if the page setup does not survive.
std::vector<QByteArray> MakeRVFSeeds(bool binary) {
  std::vector<QByteArray> seeds;
  for (const TPass& pass : kPasses) {
    TDocument d(pass, binary);
    TRVStyle& style = *d.Style;
    // Makes text style 1 an 8-bit one, so the item added with it below, line break and control
    // byte included, is stored as 8-bit text.
    style.TextStyles().Items(1)->Unicode = false;
    style.TextStyles().Items(2)->StyleName = QStringLiteral("\"quoted\" name");
    style.ListStyles().Add()->Levels.Add();
    d.Data.AddNamedCheckpointExTag(QStringLiteral("start"), true, int32_t{0});
    d.Data.AddNLWTag(QString::fromUtf8("宋体字 and text"), 0, 0, int32_t{0});
    d.Data.AddNLATag(QByteArray("8-bit\r\nline\x01"), 1, -1, int32_t{0});
    // The tag has to match the pass: a string under rvoTagsArePChars, otherwise a number.
    d.Data.AddNLWTag(QString::fromUtf16(u"para\u2029sep"), 2, 1, pass.Options ? TRVTag(QStringLiteral("tag \"q\"")) : TRVTag(int32_t{7}));
    d.Data.AddBreakTag(int32_t{0});
    d.Data.AddNLWTag(QStringLiteral("tab\there"), 0, 0, int32_t{0});
    d.Data.GetItem(d.Data.ItemCount() - 1)->Hint = QStringLiteral("a hint");
    d.Data.AddNamedCheckpointExTag(QStringLiteral("end"), false, int32_t{0});
    // The length 11 counts 4 letters, the two line-end characters and 5 letters.
    d.Data.DocProperties << QStringLiteral("Author=someone") << QString::fromUtf16(u"line\r\nbreak", 11);
    QImage picture(3, 2, QImage::Format_RGB32);
    // The values 0x0A and 0x0D are line feed and carriage return, so raw pixel data holds bytes
    // that a line-based reader could mistake for line ends.
    picture.fill(qRgb(0x20, 0x0A, 0x0D));
    auto png = std::make_unique<TPngImage>();
    png->Assign(TBitmap(picture));
    d.Data.AddPictureEx("picture", std::move(png), -1, rvvaMiddle);
    d.Data.AddHotspotEx("hotspot", 0, 0, &d.Bullets, -1);
    // A list paragraph, and page setup that travels with the document.
    d.Data.SetListMarkerInfo(-1, 0, 0, 3, 0, true);
    d.Data.AddNLWTag(QStringLiteral("item"), 0, -1, int32_t{0});
    // A table with merged cells, colours, a picture, row settings and text in its cells.
    auto table = std::make_unique<TRVTableItemInfo>(3, 3, &d.Data);
    // Merges rows 0 and 1 with columns 0 and 1 into cell (0, 0). The cells used below, (2, 1) and
    // (0, 2), lie outside that square and so still exist.
    table->Rows().MergeCells(0, 0, 2, 2, true);
    table->FColor = 0x00CCDDEE;
    table->FBorderWidth = 1;
    table->Cells(0, 0)->FColor = 0x000000FF;
    const TBitmap cellPicture(picture);
    table->Cells(2, 1)->SetBackgroundImage(&cellPicture);
    table->Rows()[1]->FVAlign = rvcBottom;
    table->Cells(0, 2)->Clear();
    table->Cells(0, 2)->AddNLWTag(QString::fromUtf8("单元格 cell"), 0, 0, int32_t{0});
    d.Data.AddItem(QString(), std::move(table));
    // Notes, one holding text and a reference to its own number.
    auto footnote = std::make_unique<TRVFootnoteItemInfo>(&d.Data, 0, 1, false);
    footnote->Document()->AddNLWTag(QString::fromUtf8("脚注 note"), 0, 0, int32_t{0});
    footnote->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(footnote->Document()));
    d.Data.AddItem(QString(), std::move(footnote));
    d.Data.AddItem(QString(), std::make_unique<TRVEndnoteItemInfo>(&d.Data, 0, 1, false));
    TRVDocParameters* params = d.Data.GetDocParameters(true);
    params->Orientation = poLandscape;
    // Fractions show up a decimal comma in the written text. 8.5 and 0.75 are exact in binary, so
    // the check below can compare with != and needs no tolerance.
    params->PageWidth = 8.5;
    params->TopMargin = 0.75;
    params->Author = QString::fromUtf8("作者");
    d.Background.Style = bsTiled;
    d.Background.Image = std::make_unique<TBitmap>(picture);
    d.Color = 0x00FFEEDD;
    // True only in pass 1, the one that has the options to save and load a layout.
    d.Layout.Loaded = pass.Options != 0;
    d.Layout.LeftMargin = 5;
    if (pass.StyleTemplates) {
      // Templates with a parent, a next template and the three kinds; styles linked to them.
      TRVStyleTemplateCollection& templates = style.StyleTemplates();
      // Comes first because the heading takes its id as parent and as next template.
      TRVStyleTemplate* normal = templates.Add();
      normal->SetName(QStringLiteral("Normal"));
      normal->TextStyle().FontName = QStringLiteral("Courier New");
      normal->ValidTextProperties = {rvfiFontName};
      normal->ParaStyle().LeftIndent = 4;
      normal->ValidParaProperties = {rvpiLeftIndent, rvpiTabs};
      TRVStyleTemplate* heading = templates.Add();
      heading->SetName(QStringLiteral("heading 1"));
      heading->SetParentId(normal->GetId());
      heading->SetNextId(normal->GetId());
      heading->TextStyle().Size = 16;
      heading->ValidTextProperties = {rvfiSize, rvfiBold};
      TRVStyleTemplate* link = templates.Add();
      link->SetName(QStringLiteral("Hyperlink"));
      link->TextStyle().Color = 0x00FF0000;
      link->ValidTextProperties = {rvfiColor};
      style.ParaStyles().Items(0)->StyleTemplateId = normal->GetId();
      style.ParaStyles().Items(1)->StyleTemplateId = heading->GetId();
      style.TextStyles().Items(0)->ParaStyleTemplateId = normal->GetId();
      style.TextStyles().Items(3)->StyleTemplateId = link->GetId();
    }
    seeds.push_back(d.Save());
    // The page setup reads back as it was set, whatever locale the program runs in.
    if (!pass.Append && (pass.RVFOptions & rvfoSaveDocProperties) && (pass.RVFOptions & rvfoLoadDocProperties)) {
      // Reached in passes 0 and 3. An append pass is left out, and pass 1 does not save document
      // properties.
      TDocument back(pass, binary);
      back.Load(seeds.back(), false);
      const TRVDocParameters* read = back.Data.GetDocParameters(false);
      if (!read || read->PageWidth != params->PageWidth || read->TopMargin != params->TopMargin)
        FuzzFailure("the page setup of a made document does not read back", seeds.back());
    }
    if (pass.Options) {
      // Changes the style in place, so it must follow the first Save and the page setup check; the
      // second seed is the same document in other units.
      style.ConvertToDifferentUnits(rvstuTwips);
      seeds.push_back(d.Save());
    }
  }
  return seeds;
}

}  // namespace tavrino::fuzz
