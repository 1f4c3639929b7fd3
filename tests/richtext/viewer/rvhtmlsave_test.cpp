/*
 * Saves small documents as HTML and checks the markup that comes out and the pictures written
 * beside it. One test exports the same viewer three times, so its steps depend on the files that
 * earlier exports left in the folder. The other lets event handlers supply picture locations in
 * place of saving, and checks that a viewer without a style refuses to save. Both follow picture
 * saving through a viewer subclass that notes each location.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::TViewer;

namespace {

// Counts the pictures the viewer is asked to write.
class TCountingViewer : public TViewer {
 public:
  QStringList Saved;
  // Leaves the saving to the base class and keeps the locations it returns, in call order, so the
  // list shows both how many and which.
  QString SavePicture(TRVSaveFormat format, const QString& path, const TGraphic& gr) override {
    const QString location = TViewer::SavePicture(format, path, gr);
    Saved << location;
    return location;
  }
};

std::unique_ptr<TGraphic> Png(int width, int height) {
  auto png = std::make_unique<TPngImage>();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  png->Assign(TBitmap(image));
  return png;
}

// Ends in a slash so that a file name can be appended. Every call empties the folder first.
QString Folder(const char* name) {
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/viewer-html-") + QLatin1String(name) + u'/';
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir;
}

// A file that cannot be opened gives an empty array, so a missing export shows up in the content
// checks.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ViewerHTML, SavesWithItsColourMarginsBackgroundAndEvents) {
  TCountingViewer v;
  // The lowest byte is red: 0x00FFFF has red and green at FF and blue at 0, which the export
  // writes as #ffff00.
  v.Color = 0x00FFFF;  // yellow
  v.LeftMargin = 7;
  v.Background = std::make_unique<TRVBackground>(false);
  v.Background->Style = bsCentered;
  v.Background->Image = Png(6, 6);
  v.OnSaveHTMLExtra = [](TCustomDaruZade*, TRVHTMLSaveArea area, bool css, QString& code) {
    if (area == rv_thms_Head) code = css ? QStringLiteral("<!-- css -->") : QStringLiteral("<!-- classic -->");
  };
  v.OnSaveParaToHTML = [](TCustomDaruZade*, TCustomRVData*, int itemNo, bool start, bool, QString& code) {
    code = QStringLiteral("<!-- %1 %2 -->").arg(start ? "start" : "end").arg(itemNo);
  };
  v.Data().AddNL(QStringLiteral("hello"), 0, 0);
  v.Data().AddPictureEx("", Png(5, 4), -1, rvvaBaseline);
  const QString dir = Folder("events");

  ASSERT_TRUE(v.SaveHTML(dir + QStringLiteral("a.htm"), QStringLiteral("A"), QStringLiteral("pic"), {}));
  const QByteArray classic = ReadAll(dir + QStringLiteral("a.htm"));
  EXPECT_TRUE(classic.contains("<!-- classic --></head>")) << classic.constData();
  EXPECT_TRUE(classic.contains("<body bgcolor=\"#ffff00\" background=\"pic1.png\" bgproperties=fixed leftmargin=7 "));
  EXPECT_TRUE(classic.contains("<!-- start 0 --><div>"));
  EXPECT_TRUE(classic.contains("src=\"pic2.png\""));
  EXPECT_EQ(v.Saved, QStringList({"pic1.png", "pic2.png"})) << "the background, then the picture";

  // Every export numbers its pictures from 1; existing files are kept unless overriding is asked for.
  v.Saved.clear();
  // Overriding starts the names at 1 again and replaces the files of the first export. The third
  // export, without it, finds pic1 and pic2 taken and goes on with pic3 and pic4.
  ASSERT_TRUE(v.SaveHTMLEx(dir + QStringLiteral("b.htm"), QStringLiteral("B"), QStringLiteral("pic"), {}, {}, {},
                           {rvsoOverrideImages, rvsoXHTML, rvsoUTF8}));
  EXPECT_EQ(v.Saved, QStringList({"pic1.png", "pic2.png"}));
  const QByteArray css = ReadAll(dir + QStringLiteral("b.htm"));
  EXPECT_TRUE(css.contains("<!-- css --></head>")) << css.constData();
  EXPECT_TRUE(css.contains("  background-color: #ffff00;\r\n  background-image: url(\"pic1.png\");"));
  EXPECT_TRUE(css.contains("  background-position: center center;\r\n"));
  // CSS lists top, right, bottom, left, so the left margin of 7 comes last.
  EXPECT_TRUE(css.contains("  margin: 5px 5px 5px 7px;\r\n"));
  EXPECT_EQ(v.CurrentFileColor, TColor(0x00FFFF));
  v.Saved.clear();
  ASSERT_TRUE(v.SaveHTML(dir + QStringLiteral("a.htm"), QStringLiteral("A"), QStringLiteral("pic"), {}));
  EXPECT_EQ(v.Saved, QStringList({"pic3.png", "pic4.png"}));
}

TEST(ViewerHTML, TheOwnerMaySupplyPictures) {
  TCountingViewer v;
  v.Data().AddNL(QStringLiteral("x"), 0, 0);
  v.Data().AddPictureEx("", Png(5, 4), -1, rvvaBaseline);
  v.Data().AddPictureEx("", Png(3, 3), -1, rvvaBaseline);
  v.OnHTMLSaveImage = [](TCustomDaruZade*, TCustomRVData*, int itemNo, const QString&, TColor, QString& location,
                         bool& doDefault) {
    // Item 2 leaves here with doDefault untouched and so reaches OnSaveImage2, which names it by
    // its width, 3. Clearing doDefault keeps SavePicture from being called, hence the empty Saved
    // list.
    if (itemNo != 1) return;
    location = QStringLiteral("http://cdn/one.png");
    doDefault = false;
  };
  v.OnSaveImage2 = [](TCustomDaruZade*, const TGraphic* g, TRVSaveFormat, const QString&, const QString&, int&,
                      QString& location, bool& doDefault) {
    location = QStringLiteral("made-%1.png").arg(g->Width());
    doDefault = false;
  };
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveHTMLToStreamEx(buffer, Folder("owner"), {}, QStringLiteral("p"), {}, {}, {}, {}));
  EXPECT_TRUE(buffer.data().contains("src=\"http://cdn/one.png\"")) << buffer.data().constData();
  EXPECT_TRUE(buffer.data().contains("src=\"made-3.png\""));
  EXPECT_TRUE(v.Saved.isEmpty());
  EXPECT_TRUE(QDir(Folder("owner")).isEmpty());

  TViewer noStyle(false);
  QBuffer none;
  none.open(QIODevice::WriteOnly);
  EXPECT_FALSE(noStyle.SaveHTMLToStream(none, {}, {}, {}, {}));
  EXPECT_TRUE(none.data().isEmpty());
}

}  // namespace
