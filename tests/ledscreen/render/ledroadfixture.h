/*
 * Builds the screen that the LED road tests read, from the text styles up to the finished node
 * tree. Each subtitle function passes LedRoadDocument a callback that adds items to a hidden
 * editor, and gets the saved RVF bytes back. BuildLedRoadScreen then makes one area per subtitle
 * and stores those bytes in it. The tests load the saved file at LedRoadPath, so a change to
 * texts, styles or areas reaches them after the file is regenerated. The constants are shared by
 * both sides: the writer draws with these colours and names, and the tests search for them.
 */
#pragma once
// The screen file "ledroad.xml": subtitle areas whose texts are stored as the application stores them
// (Base64 of packed RVF, written by our writer with the rich-text panel's RVF options).
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <memory>

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/base/colors.h"
#include "platform/base/freenode.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/document/rvstartup.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "testsupport.h"

namespace tavrino::test {

// The panel's editor saves and loads with these.
inline constexpr rv::TRVFOptions kPanelRVFOptions =
    rv::rvfoSavePicturesBody | rv::rvfoSaveControlsBody | rv::rvfoIgnoreUnknownPicFmt | rv::rvfoIgnoreUnknownCtrls |
    rv::rvfoConvUnknownStylesToZero | rv::rvfoConvLargeImageIdxToZero | rv::rvfoSaveBinary | rv::rvfoSaveBack |
    rv::rvfoLoadBack | rv::rvfoSaveTextStyles | rv::rvfoSaveParaStyles | rv::rvfoSaveLayout | rv::rvfoLoadLayout;
// The writing editor takes these together with the RVF options; the tests that load the documents
// back set the RVF options alone.
inline constexpr rv::TRVOptions kPanelOptions =
    rv::rvoAllowSelection | rv::rvoScrollToEnd | rv::rvoShowPageBreaks | rv::rvoTagsArePChars | rv::rvoAutoCopyText |
    rv::rvoAutoCopyRVF | rv::rvoAutoCopyImage | rv::rvoAutoCopyRTF | rv::rvoFormatInvalidate |
    rv::rvoDblClickSelectsWord | rv::rvoRClickDeselects;

// The colours the subtitles use; the picture is yellow and red.
inline constexpr TColor kLedRoadRed = 0x0000FF, kLedRoadGreen = 0x00FF00, kLedRoadLink = 0xFF0000,
                        kLedRoadYellow = 0x00FFFF;

// These names are lookup keys: the tests find an area by comparing its name attribute with them,
// so they must stay distinct and match the saved file.
inline const QString kLedRoadLinkArea = QStringLiteral("链接字幕");
inline const QString kLedRoadPictureArea = QStringLiteral("图片字幕");
inline const QString kLedRoadTextArea = QStringLiteral("文字字幕");

inline QString LedRoadPath() { return DataPath(QStringLiteral("screendoc/ledroad.xml")); }

// Text styles: 0 red, 1 green bold, 2 green, 3 the panel's hyperlink variant; paragraphs: 0 centred,
// 1 justified. ABackColor is the text background (black for the text-only subtitle).
inline std::unique_ptr<rv::TRVStyle> LedRoadStyle(TColor ABackColor) {
  auto style = std::make_unique<rv::TRVStyle>();
  // The list is topped up to four, so the indexes below are valid however many styles a new style
  // object starts with.
  auto& texts = style->TextStyles();
  while (texts.Count() < 4) texts.Add();
  const struct {
    TColor Color;
    bool Bold, Link;
  } looks[] = {{kLedRoadRed, false, false}, {kLedRoadGreen, true, false}, {kLedRoadGreen, false, false},
               {kLedRoadLink, false, true}};
  for (int i = 0; i < 4; ++i) {
    rv::TFontInfo* f = texts.Items(i);
    f->FontName = QStringLiteral("宋体");
    f->Size = 12;
    f->Charset = 134;
    f->Color = looks[i].Color;
    f->BackColor = ABackColor;
    // A link look gets both the underline and, on the next line, the jump flag; bold and underline
    // combine as bits.
    f->Style = (looks[i].Bold ? fsBold : 0) | (looks[i].Link ? fsUnderline : 0);
    f->Jump = looks[i].Link;
    f->Unicode = true;
  }
  auto& paras = style->ParaStyles();
  while (paras.Count() < 2) paras.Add();
  paras.Items(0)->Alignment = rv::rvaCenter;
  paras.Items(1)->Alignment = rv::rvaJustify;
  return style;
}

// Fills a hidden editor as the panel would and saves its document as the panel does.
template <typename Fill>
QByteArray LedRoadDocument(TColor ABackColor, Fill fill) {
  rv::RVInitialize();
  // Declared before the editor, which is given a bare pointer to it, so the style is destroyed
  // after the editor.
  auto style = LedRoadStyle(ABackColor);
  rv::TCustomDaruZade editor;
  editor.SetStyle(style.get());
  editor.Options = kPanelOptions;
  editor.RVFOptions = kPanelRVFOptions;
  editor.Color = clBlack;
  fill(*editor.RVData);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // A failed save gives an empty array, which the test of the stored file catches by expecting
  // text in every area.
  if (!editor.SaveRVFToStream(out, false)) return {};
  return out.data();
}

// The numbers after each text are its text style and its paragraph style; -1 keeps the item in the
// current paragraph. These four items therefore make two paragraphs, a centred one of seven
// characters (4 + 3) and a justified one ending in the link.
inline QByteArray LedRoadLinkDocument() {
  return LedRoadDocument(clNone, [](rv::TCustomRVData& d) {
    d.AddNL(QStringLiteral("欢迎光临"), 0, 0);
    d.AddNL(QStringLiteral("显示屏"), 1, -1);
    d.AddNL(QStringLiteral("今天天气晴朗适合出门"), 2, 1);
    d.AddNLTag(QStringLiteral("网址"), 3, -1, QStringLiteral("http://www.example.com/"));
  });
}

// A yellow 12 by 10 picture with a red block over columns 3 to 8 and rows 3 to 6. The yellow rim,
// three dots wide on each side, lets a test take the bounding box of the yellow dots as the whole
// picture, red included.
inline QImage LedRoadPicture() {
  QImage image(12, 10, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 0));
  for (int y = 3; y < 7; ++y)
    for (int x = 3; x < 9; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  return image;
}

inline QByteArray LedRoadPictureDocument() {
  return LedRoadDocument(clNone, [](rv::TCustomRVData& d) {
    d.AddNL(QStringLiteral("图片"), 0, 0);
    auto picture = std::make_unique<rv::TPngImage>();
    picture->Assign(rv::TBitmap(LedRoadPicture()));
    // The document takes ownership of the picture, and -1 puts it in the first paragraph, behind
    // the text.
    d.AddPictureEx("", std::move(picture), -1, rv::rvvaBaseline);
    d.AddNL(QStringLiteral("绿色粗体文字"), 1, 1);
  });
}

// Without a picture or a link, and on a black text background, this document mixes Latin and
// Chinese inside single items. It too has two paragraphs, since the second and fourth items
// continue the ones before them.
inline QByteArray LedRoadTextDocument() {
  return LedRoadDocument(clBlack, [](rv::TCustomRVData& d) {
    d.AddNL(QStringLiteral("欢迎LED"), 0, 0);
    d.AddNL(QStringLiteral("显示屏"), 1, -1);
    d.AddNL(QStringLiteral("Hello 世界 abc"), 2, 1);
    d.AddNL(QStringLiteral("红色"), 0, -1);
  });
}

// A dual-colour screen of 128 by 32 dots with one program of the three subtitles.
inline IFreeNode BuildLedRoadScreen() {
  IFreeNode root = CreateDefaultScreen(true);
  // The properties are read, changed and written back, so the fields not set here keep their
  // default values.
  TScreenProps props = ReadScreenProps(root);
  props.ScreenWidth = 128;
  props.ScreenHeight = 32;
  props.ScreenColorIndex = 1;
  WriteScreenProps(root, props);
  IFreeNode program = AddProgram(root, QStringLiteral("N1001"));
  TNewAreaContext context;
  // A fixed time instead of the clock, so each build passes the same context.
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  // The first two areas lie side by side, columns 0 to 63 and 64 to 127; the text area spans all
  // 128 columns and overlaps both.
  const struct {
    QString Name;
    QByteArray Document;
    int Left, Width;
  } areas[] = {{kLedRoadLinkArea, LedRoadLinkDocument(), 0, 64},
               {kLedRoadPictureArea, LedRoadPictureDocument(), 64, 64},
               {kLedRoadTextArea, LedRoadTextDocument(), 0, 128}};
  int id = 2001;
  for (const auto& a : areas) {
    TAreaNode area = NewArea(TAreaKind::akSubtitle, QStringLiteral("N%1").arg(id++), a.Name, context);
    area.Common.Left = a.Left;
    area.Common.Width = a.Width;
    area.Common.Height = 32;
    // The area must be in the program first, because the rich text is written into the element
    // this returns.
    IFreeNode element = AddArea(program, area);
    WriteAreaRichText(element, a.Document);
  }
  return root;
}

}  // namespace tavrino::test
