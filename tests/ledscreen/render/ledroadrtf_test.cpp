// The stored subtitle texts of a screen file, decoded as the application decodes them, written as RTF and
// read back by LibreOffice (one run for all of them): the Chinese text, the colours and the picture survive.
#include <gtest/gtest.h>

#include <QDir>

#include "flatodt.h"
#include "ledroadfixture.h"
#include "ledscreen/document/screendoc_areas.h"
#include "richtext/viewer/rvrvdata.h"

using namespace tavrino;
using tavrino::test::FlatOdt;

namespace {

// TColor holds red in its lowest byte, so the bytes are taken from low to high to give the #rrggbb
// form of the converted file. For example 0xFF0000, the link colour, becomes #0000ff.
QString Hex(TColor color) {
  return QStringLiteral("#%1%2%3")
      .arg(color & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 8) & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 16) & 0xFF, 2, 16, QChar(u'0'));
}

// The viewer holds a pointer to Style, so Style is declared first and outlives it. The vector
// stores these by unique_ptr, which keeps that address fixed while it grows.
struct StoredText {
  QString Area, File;
  rv::TRVStyle Style;
  std::unique_ptr<rv::TCustomDaruZade> Viewer;
  FlatOdt Odt;
};

// The first loop writes the RTF files and keeps each viewer alive, because the second loop
// compares the converted text with the items still loaded there.
TEST(LedRoadRTF, StoredSubtitlesReadBackInLibreOffice) {
  rv::RVInitialize();
  IFreeNode root = LoadScreenDocument(test::LedRoadPath());
  ASSERT_TRUE(root);
  IFreeNode program = root->ChildNodes(0);
  std::vector<std::unique_ptr<StoredText>> texts;
  const QString dir = test::OutputPath(QStringLiteral("ledroad-rtf"));
  QDir().mkpath(dir);
  const struct {
    QString area;
    const char* file;
  } areas[] = {{test::kLedRoadLinkArea, "link"}, {test::kLedRoadPictureArea, "picture"}, {test::kLedRoadTextArea, "text"}};
  QStringList files;
  for (const auto& a : areas) {
    auto t = std::make_unique<StoredText>();
    t->Area = a.area;
    t->File = dir + u'/' + QString::fromLatin1(a.file) + QStringLiteral(".rtf");
    IFreeNode element;
    for (int i = 0; i < program->ChildCount(); ++i)
      if (program->ChildNodes(i)->GetAttribute(dockey::Name) == a.area) element = program->ChildNodes(i);
    ASSERT_TRUE(element) << a.file;
    QByteArray rvf = ReadAreaRichText(element);
    QBuffer in(&rvf);
    in.open(QIODevice::ReadOnly);
    t->Viewer = std::make_unique<rv::TCustomDaruZade>();
    t->Viewer->SetStyle(&t->Style);
    t->Viewer->RVFOptions = test::kPanelRVFOptions;
    ASSERT_TRUE(t->Viewer->LoadRVFFromStream(in)) << a.file;
    ASSERT_TRUE(t->Viewer->RVData->SaveRTF(t->File, false, clNone, nullptr)) << a.file;
    files << t->File;
    texts.push_back(std::move(t));
  }
  QString error;
  ASSERT_TRUE(test::ConvertToFlatODF(files, dir, error)) << error.toStdString();

  for (auto& t : texts) {
    SCOPED_TRACE(t->File.toStdString());
    // Swaps the four characters of ".rtf" for the new ending, so link.rtf is read back from
    // link.fodt.
    ASSERT_TRUE(t->Odt.Load(t->File.chopped(4) + QStringLiteral(".fodt")));
    rv::TCustomRVData& data = *t->Viewer->RVData;
    // Paragraph by paragraph, each text item found at its place with its colour.
    int paragraph = -1;
    // Where the current item starts in its paragraph, in characters: after a first item of four
    // characters the next one is sought at 4.
    int offset = 0;
    for (int i = 0; i < data.ItemCount(); ++i) {
      if (data.IsParaStart(i)) {
        ++paragraph;
        offset = 0;
      }
      // Stops the test before the index below could run past the converted paragraphs.
      ASSERT_LT(paragraph, static_cast<int>(t->Odt.Paragraphs.size()));
      const FlatOdt::Para& para = t->Odt.Paragraphs[size_t(paragraph)];
      // The picture is 12 by 10 dots, at 96 dots an inch 0.125 by about 0.104 inches. It adds
      // nothing to the offset, so text after it is sought as if it were not there.
      if (data.GetItem(i)->StyleNo == rv::rvsPicture) {
        ASSERT_EQ(para.Frames.size(), 1u);
        EXPECT_NEAR(para.Frames[0].WidthInches, 12.0 / 96, 0.01);
        EXPECT_NEAR(para.Frames[0].HeightInches, 10.0 / 96, 0.01);
        continue;
      }
      if (data.GetItem(i)->StyleNo < 0) continue;
      const QString text = data.GetItemTextW(i);
      SCOPED_TRACE(text.toStdString());
      EXPECT_EQ(para.Text().mid(offset, text.size()), text);
      int position = 0;
      for (const FlatOdt::Run& run : para.Runs) {
        // Picks the run that contains the item's first character, since runs need not be split
        // where the items are; the colour is compared for that run.
        if (offset >= position && offset < position + run.Text.size()) {
          const rv::TFontInfo& f = *t->Style.TextStyles().Items(data.GetItemStyle(i));
          EXPECT_EQ(t->Odt.TextProp(para, run, "fo:color"), Hex(f.Color));
          break;
        }
        position += static_cast<int>(run.Text.size());
      }
      offset += static_cast<int>(text.size());
    }
    // The check inside the loop finds missing paragraphs; this one also finds extra ones.
    EXPECT_EQ(paragraph + 1, static_cast<int>(t->Odt.Paragraphs.size()));
  }
}

}  // namespace
