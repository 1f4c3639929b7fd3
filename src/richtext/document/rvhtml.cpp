/*
 * Turns document text and rectangular items into HTML and CSS bytes. Item text is first escaped
 * with its spaces protected, then encoded as UTF-8 or in a code page; that order keeps the
 * ampersands of numeric references added by the encoder from being escaped again. Bullet pictures
 * are rendered to opaque bitmaps and saved through the document, and the caller's bullet list
 * serves as a cache, so the same list must be passed throughout one export for pictures to be
 * shared.
 */
#include "richtext/document/rvhtml.h"

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// The reference holds the decimal code point, so U+20AC becomes &#8364; whatever the code page.
void AppendReference(QByteArray& out, char32_t code) { out += "&#" + QByteArray::number(uint32_t(code)) + ';'; }

// Non-ASCII text in the code page; what does not come back unchanged is written as references.
void AppendInCodePage(QByteArray& out, QStringView run, TRVCodePage codePage) {
  // The round trip is tried on the whole run first; one character that fails it sends the run
  // through the slower loop below.
  const QByteArray whole = UnicodeToCodePage(codePage, run);
  if (CodePageToUnicode(codePage, whole) == run) {
    out += whole;
    return;
  }
  for (qsizetype i = 0; i < run.size(); ++i) {
    // A surrogate pair is taken as one unit of two, so that it gives a single reference to the
    // full code point: U+1F600 becomes &#128512;.
    const qsizetype n = run[i].isHighSurrogate() && i + 1 < run.size() && run[i + 1].isLowSurrogate() ? 2 : 1;
    const QStringView c = run.mid(i, n);
    // Pairs are not tried in the code page; the empty result leads them straight to the reference
    // branch.
    const QByteArray bytes = n == 1 ? UnicodeToCodePage(codePage, c) : QByteArray();
    if (!bytes.isEmpty() && CodePageToUnicode(codePage, bytes) == c)
      out += bytes;
    else
      AppendReference(out, n == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode());
    i += n - 1;
  }
}

QByteArray Encode(QStringView text, bool utf8, TRVCodePage codePage) {
  if (utf8) return text.toUtf8();
  QByteArray out;
  out.reserve(text.size());
  qsizetype runStart = -1;
  // The loop runs one step past the end, and that step counts as ASCII, so a non-ASCII run that
  // closes the text is still flushed.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool ascii = i == text.size() || text[i].unicode() < 128;
    if (!ascii) {
      if (runStart < 0) runStart = i;
      continue;
    }
    if (runStart >= 0) {
      AppendInCodePage(out, text.mid(runStart, i - runStart), codePage);
      runStart = -1;
    }
    if (i < text.size()) out += char(text[i].unicode());
  }
  return out;
}

}  // namespace

QByteArray UnicodeToHTMLTextRef(QStringView text, TRVSaveOptions saveOptions, TRVCodePage codePage) {
  return Encode(text, saveOptions.Has(rvsoUTF8), codePage);
}

QByteArray UnicodeItemTextToHTML(QStringView text, TRVSaveOptions saveOptions, TRVCodePage codePage,
                                 bool isHTMLCode, bool spaceAtEndIsHard) {
  // HTML code is encoded without escaping, so its tags and entities stay as they are.
  if (isHTMLCode) return UnicodeToHTMLTextRef(text, saveOptions, codePage);
  QString s;
  s.reserve(text.size() + 16);
  bool prevSpace = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case u'&': s += QLatin1String("&amp;"); break;
      case u'<': s += QLatin1String("&lt;"); break;
      case u'>': s += QLatin1String("&gt;"); break;
      case 0xA0: s += QLatin1String("&nbsp;"); break;
      case u' ':
        // Browsers collapse adjacent plain spaces, so every second one in a row is made hard:
        // three spaces give a plain one, &nbsp; and a plain one. Clearing the flag after a hard
        // space causes the alternation.
        if (prevSpace || (i == text.size() - 1 && spaceAtEndIsHard)) {
          s += QLatin1String("&nbsp;");
          prevSpace = false;
        } else {
          s += u' ';
          prevSpace = true;
        }
        // Skips the reset after the switch, which would lose the state just set for the space.
        continue;
      default: s += c; break;
    }
    prevSpace = false;
  }
  return UnicodeToHTMLTextRef(s, saveOptions, codePage);
}

// The result begins and ends with a space even when no attribute is written, so it can be put
// between other attributes.
QByteArray MakeHTMLImageAttributes(TRVSaveOptions saveOptions, int width, int height, bool noSize) {
  QByteArray s = saveOptions.Has(rvsoNoHypertextImageBorders) ? " border=" + HTMLIntAttributeA(0, saveOptions) + ' '
                                                               : QByteArray(" ");
  if (saveOptions.Has(rvsoImageSizes) && !noSize)
    s += "width=" + HTMLIntAttributeA(width, saveOptions) + " height=" + HTMLIntAttributeA(height, saveOptions) + ' ';
  return s;
}

QString SaveHTMLBulletImage(const TCustomImageList* imageList, int imageIndex, const TGraphic* graphic,
                            TRVHTMLBulletList& bullets, TRVSaveOptions saveOptions, TColor color, int& imgSaveNo,
                            const QString& imgSavePrefix, const QString& path, int itemNo, TCustomRVData* rvData) {
  // The background colour is part of the key because it is painted into the saved picture.
  for (const TRVHTMLBulletInfo& b : bullets.Items)
    if (b.ImageList == imageList && b.ImageIndex == imageIndex && b.Graphic == graphic && b.BackColor == color)
      return b.FileName;
  QImage image;
  if (imageList && imageIndex >= 0 && imageIndex < imageList->Count()) {
    image = QImage(imageList->Width(), imageList->Height(), QImage::Format_RGB32);
    image.fill(ToQColor(color == clNone ? clWhite : color));
    TCanvas canvas(&image);
    canvas.Draw(0, 0, TBitmap(imageList->Image(imageIndex)));
  } else if (graphic && graphic->Width() > 0 && graphic->Height() > 0) {
    image = QImage(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    image.fill(ToQColor(color == clNone ? clWhite : color));
    TCanvas canvas(&image);
    canvas.Draw(0, 0, *graphic);
  }
  QString location;
  if (!image.isNull()) {
    const TBitmap bitmap(image);
    location = BackslashToSlash(rvData->DoSavePicture(rvsfHTML, rvData, itemNo, imgSavePrefix, path, imgSaveNo,
                                                      saveOptions.Has(rvsoOverrideImages), color, bitmap));
  }
  // An empty location is stored too, so a bullet without a picture is not tried again.
  bullets.Items.push_back({location, imageList, imageIndex, color, graphic});
  return location;
}

QByteArray RectItemCSS(const TRVRectItemInfo& item, const TRVStyle* rvStyle, int contentHeight) {
  QByteArray s;
  auto size = [&](TRVStyleLength v) { return rvStyle ? rvStyle->GetCSSSize(v) : QByteArray::number(v) + "px"; };
  auto add = [&](const QByteArray& d) { AppendWithSpaceA(s, d); };
  // A relative shift is a percentage of the content height: 25 with a height of 40 gives 10px. A
  // zero height suppresses absolute shifts as well.
  if (item.VShift != 0 && contentHeight != 0 && item.VAlign == rvvaBaseline)
    add("vertical-align : " +
        (item.VShiftAbs ? size(item.VShift) : QByteArray::number(RV_MulDiv(contentHeight, item.VShift, 100)) + "px") + ';');
  // Indexed by the numeric value of VAlign, so the order must match that enumeration; the null
  // entry writes no declaration.
  static const char* const kAlign[] = {nullptr, "middle", "text-top", "text-bottom", "middle", "left", "right"};
  if (const char* value = kAlign[item.VAlign])
    add(QByteArray(item.VAlign == rvvaLeft || item.VAlign == rvvaRight ? "float" : "vertical-align") + ": " + value +
        ';');
  if (item.Hidden) add("display: none;");
  if (item.Spacing > 0) add("padding : " + size(item.Spacing) + ';');
  if (item.BackgroundColor != clNone) add("background-color : " + ColorToHTMLA(item.BackgroundColor) + ';');
  if (item.BorderWidth > 0)
    add("border : " + ColorToCSS(item.BorderColor) + " solid " + size(item.BorderWidth) + ';');
  // One positive spacing is enough to write both values, vertical first: 0 and 5 without a style
  // give 0px 5px.
  if (item.OuterVSpacing > 0 || item.OuterHSpacing > 0)
    add("margin : " + size(item.OuterVSpacing) + ' ' + size(item.OuterHSpacing) + ';');
  return s;
}

}  // namespace tavrino::rv
