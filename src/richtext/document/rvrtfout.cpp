/*
 * Writes the RTF fragments for pictures, marker fonts and list level texts straight to a stream or
 * into a byte array. A picture group is built in order: scaling and goal size first, then the
 * control words of the chosen format, then the data, then the closing brace. The format follows
 * from the graphic's type, the options and whether an animator supplies a frame. List level texts
 * are made by expanding the format string twice, once for the text written and once to count its
 * characters.
 */
#include "richtext/document/rvrtfout.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>
#include <cmath>

#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvanimator.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray Num(int v) { return QByteArray::number(v); }

// Picture data from byte skip on: hexadecimal text, or a binary group.
void WritePictureData(QIODevice& stream, const QByteArray& data, int skip, bool binary) {
  // With nothing beyond skip no empty binary group is written either.
  if (skip >= data.size()) return;
  if (binary) {
    // The count must equal the raw bytes that follow, since a reader takes them without looking
    // for braces. The space only ends the control word and is not counted.
    stream.write("{\\bin" + Num(static_cast<int>(data.size() - skip)) + ' ');
    stream.write(data.constData() + skip, data.size() - skip);
    stream.write("}");
  } else {
    stream.write(StringToHex(QByteArrayView(data).sliced(skip)));
  }
}

// Bytes from one scan line to the next in the DIB of a bitmap file.
int DIBScanLineWidth(const QByteArray& bmp, int width) {
  // The bit count takes bytes 28 and 29 of a bitmap file, so shorter data cannot be read.
  if (bmp.size() < 30) return 0;
  const int bitCount = qFromLittleEndian<uint16_t>(bmp.constData() + 28);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which gives 16 bytes.
  return ((width * bitCount + 31) / 32) * 4;
}

// The bitmap RTF readers take: opaque pixels, white behind see-through ones.
QByteArray OpaqueBitmapFile(const QImage& image) {
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    // The inner block ends the painter before the image is used.
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
  }
  TBitmap bitmap(opaque);
  return bitmap.SaveToBytes();
}

void WriteDIBForm(QIODevice& stream, const QByteArray& bmp, int width, int height, bool binary) {
  stream.write("\\dibitmap0\\wbmwidthbytes" + Num(DIBScanLineWidth(bmp, width)) + "\\picw" + Num(width) + "\\pich" +
               Num(height) + ' ');
  // The 14 bytes left out are the bitmap file header; \dibitmap data begins with the DIB header
  // itself.
  WritePictureData(stream, bmp, 14, binary);
}

void WritePNGForm(QIODevice& stream, const QImage& image, bool binary) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  stream.write("\\pngblip\\picw" + Num(image.width()) + "\\pich" + Num(image.height()) + ' ');
  WritePictureData(stream, png, 0, binary);
}

// The picture as a bitmap; a picture that does not give its pixels is drawn on white.
QImage PixelsOf(const TGraphic& graphic) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic); bitmap && !bitmap->Image.isNull())
    return bitmap->Image;
  QImage image = graphic.ToImage();
  if (!image.isNull()) return image;
  // The sizes are raised to 1 because a QImage with a zero side is null.
  image = QImage(std::max(graphic.Width(), 1), std::max(graphic.Height(), 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Metafile forms, sized in 0.01 mm: a Windows metafile without its placeable header, an enhanced one whole.
void WriteWMFForm(QIODevice& stream, const TGraphic& metafile, bool binary) {
  const QSize mm = CurrentGraphicHandler().GetMetafileMMSize(&metafile);
  stream.write("\\wmetafile8\\picw" + Num(mm.width()) + "\\pich" + Num(mm.height()) + ' ');
  // The placeable header is 22 bytes long; RTF wants the plain metafile after it.
  WritePictureData(stream, metafile.SaveToBytes(), 22, binary);
}

void WriteEMFForm(QIODevice& stream, const TGraphic& metafile, bool binary) {
  const QSize mm = CurrentGraphicHandler().GetMetafileMMSize(&metafile);
  stream.write("\\emfblip\\picw" + Num(mm.width()) + "\\pich" + Num(mm.height()) + ' ');
  WritePictureData(stream, metafile.SaveToBytes(), 0, binary);
}

// A percentage, never below 1: 150 over 200 gives 75, while 1 over 400 would round to 0 and gives
// 1. Since own is a divisor, callers first check that the pixel size is above 0.
int Scale(int stretched, int own) {
  return std::max(1, static_cast<int>(std::lround(stretched * 100.0 / own)));
}

}  // namespace

TRVCodePage RTFCodePage(const TRVStyle* rvStyle) {
  // A null style gives 0, which is CP_ACP, and so ends as kAnsiCodePage too.
  const TRVCodePage cp = rvStyle ? rvStyle->DefCodePage : 0;
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP ? kAnsiCodePage : cp;
}

void WriteRTFPicture(QIODevice& stream, const TRVStyle* rvStyle, const TGraphic* graphic, TRVAnimator* animator,
                     TRVRTFOptions options, int imageHeight, int imageWidth) {
  if (!graphic) return;
  const bool binary = (options & rvrtfSavePicturesBinary) != 0;
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  QByteArray head = "{\\pict";
  // An animated picture goes as the frame it shows, at that frame's own size.
  const QImage frame = animator ? AnimatorExportImage(*animator) : QImage();
  const int width = animator ? frame.width() : graphic->Width(), height = animator ? frame.height() : graphic->Height();
  // The stretched size comes in style units, so the picture's own size must be brought to the same
  // units before the two are compared. Without a style both count as pixels.
  auto units = [rvStyle](int pixels) { return rvStyle ? rvStyle->PixelsToUnits(pixels) : pixels; };
  if (!animator || !animator->ExportIgnoresScale()) {
    if (imageWidth > 0 && width > 0) head += "\\picscalex" + Num(Scale(imageWidth, units(width)));
    if (imageHeight > 0 && height > 0) head += "\\picscaley" + Num(Scale(imageHeight, units(height)));
  }
  // The goal is the unstretched size; the stretching is told only by the scale words above, and
  // putting it here as well would apply it twice.
  head += "\\picwgoal" + Num(TRVStyle::PixelsToTwips(width)) + "\\pichgoal" + Num(TRVStyle::PixelsToTwips(height));
  stream.write(head);
  const TRVGraphicType type = handler.GetGraphicType(graphic);
  const bool pngInsteadOfBitmap = (options & rvrtfPNGInsteadOfBitmap) && handler.IsPngClassAssigned();
  // The branches that save the graphic in its own form all exclude an animator, because they would
  // write the graphic's own bytes and not the exported frame.
  if (!animator && type == rvgtBitmap) {
    // Only RGB32 pixels may go with the graphic's own saved bytes; other formats, such as those
    // with transparency, are first laid on white.
    const QImage pixels = PixelsOf(*graphic);
    if (pngInsteadOfBitmap)
      WritePNGForm(stream, pixels, binary);
    else if (pixels.format() == QImage::Format_RGB32)
      WriteDIBForm(stream, graphic->SaveToBytes(), pixels.width(), pixels.height(), binary);
    else
      WriteDIBForm(stream, OpaqueBitmapFile(pixels), pixels.width(), pixels.height(), binary);
  } else if (!animator && type == rvgtMetafile) {
    std::unique_ptr<TMetafile> converted;
    if (handler.IsEnhancedMetafile(graphic) && (options & rvrtfSaveEMFAsWMF)) {
      // Without a metafile player only an enhanced metafile that holds just a picture can be turned into
      // a Windows one; any other keeps its own form.
      if (const std::unique_ptr<TGraphic> bitmap = handler.ExtractBitmapFromMetafile(graphic))
        converted = MetafileOfBitmap(bitmap->ToImage(), false, QSize(width, height));
    }
    const TGraphic& metafile = converted ? *converted : *graphic;
    // The kind is tested again because a successful conversion has replaced the enhanced metafile
    // with a Windows one.
    if (handler.IsEnhancedMetafile(&metafile))
      WriteEMFForm(stream, metafile, binary);
    else
      WriteWMFForm(stream, metafile, binary);
  } else if (!animator && type == rvgtJPEG && (options & rvrtfSaveJpegAsJpeg)) {
    stream.write("\\jpegblip\\picw" + Num(width) + "\\pich" + Num(height) + ' ');
    WritePictureData(stream, graphic->SaveToBytes(), 0, binary);
  } else if (!animator && type == rvgtPNG && (options & rvrtfSavePngAsPng)) {
    stream.write("\\pngblip\\picw" + Num(width) + "\\pich" + Num(height) + ' ');
    WritePictureData(stream, graphic->SaveToBytes(), 0, binary);
  } else {
    const QImage pixels = animator ? frame : PixelsOf(*graphic);
    // The type test matters for an animated bitmap, which skipped the first branch; it stays a
    // bitmap even without rvrtfSaveBitmapDefault.
    if ((options & rvrtfSaveBitmapDefault) || type == rvgtBitmap) {
      if (pngInsteadOfBitmap)
        WritePNGForm(stream, pixels, binary);
      else
        WriteDIBForm(stream, OpaqueBitmapFile(pixels), pixels.width(), pixels.height(), binary);
    } else {
      const std::unique_ptr<TMetafile> metafile =
          MetafileOfBitmap(pixels, (options & rvrtfSaveEMFDefault) != 0, QSize(width, height));
      if (metafile->Enhanced) {
        WriteEMFForm(stream, *metafile, binary);
      } else {
        // The 1 in \wmetafile1 is the MM_TEXT mapping mode, which counts in pixels, so the sizes
        // here are not in 0.01 mm as they are for \wmetafile8.
        stream.write("\\wmetafile1\\picw" + Num(metafile->Width()) + "\\pich" + Num(metafile->Height()) + ' ');
        WritePictureData(stream, metafile->SaveToBytes(), 22, binary);
      }
    }
  }
  stream.write("}");
}

void WriteRTFImageListPicture(QIODevice& stream, const TCustomImageList* imageList, int index,
                              TRVRTFOptions options) {
  if (!imageList || index < 0 || index >= imageList->Count()) return;
  const QImage& image = imageList->Image(index);
  if (options & rvrtfSaveBitmapDefault) {
    const QByteArray bmp = OpaqueBitmapFile(image);
    const int width = image.width(), height = image.height();
    // 15 twips to the pixel is 96 pixels per inch, so a 16-pixel image gets a goal of 240.
    stream.write("{\\pict\\dibitmap0\\wbmwidthbytes" + Num(DIBScanLineWidth(bmp, width)) + "\\picw" + Num(width) +
                 "\\pich" + Num(height) + "\\picwgoal" + Num(width * 15) + "\\pichgoal" + Num(height * 15) + ' ');
    WritePictureData(stream, bmp, 14, false);
  } else {
    // The metafile takes the image size of the list, whereas the bitmap form above uses the
    // image's own.
    const std::unique_ptr<TMetafile> metafile =
        MetafileOfBitmap(image, false, QSize(imageList->Width(), imageList->Height()));
    // The goal sizes too: readers that take a metafile's \picw and \pich as 0.01 mm would otherwise show
    // the image at a small fraction of its size.
    stream.write("{\\pict\\wmetafile1\\picw" + Num(metafile->Width()) + "\\pich" + Num(metafile->Height()) +
                 "\\picwgoal" + Num(TRVStyle::PixelsToTwips(metafile->Width())) + "\\pichgoal" +
                 Num(TRVStyle::PixelsToTwips(metafile->Height())) + ' ');
    WritePictureData(stream, metafile->SaveToBytes(), 22, false);
  }
  stream.write("}");
}

void WriteRTFMarkerFont(QIODevice& stream, const TCustomRVRTFTables& rtfTables, const TFont& font,
                        int textStyle0Charset) {
  QByteArray s;
  // A font missing from the table gets no \f, so the font in force before stays.
  if (const int index = rtfTables.GetFontIndex(font); index >= 0) s += "\\f" + Num(index);
  if (font.Style & fsBold) s += "\\b";
  if (font.Style & fsItalic) s += "\\i";
  if (font.Style & fsUnderline) s += "\\ul";
  if (font.Style & fsStrikeOut) s += "\\strike";
  // RTF counts font size in half-points, so size 11 is written as \fs22.
  s += "\\fs" + Num(font.Size * 2);
  // The language is written only for a charset that is neither the default nor that of text style
  // 0.
  if (font.Charset != DEFAULT_CHARSET && font.Charset != textStyle0Charset) {
    if (const int language = CharsetToLanguage(font.Charset); language != 0) s += "\\lang" + Num(language);
  }
  if (font.Color != clWindowText) s += "\\cf" + Num(rtfTables.GetColorIndex(font.Color));
  // No space ends the last control word, so the caller must put a delimiter before any text that
  // follows.
  stream.write(s);
}

// Scans once from left to right and never rescans an inserted argument, so a percent sign inside
// an argument stays plain text. The variable next is the argument that a bare "%s" takes.
QString SubstituteListPlaceholders(const QString& format, const QStringList& args) {
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // When the arguments have run out, the sequence falls through and is copied as written.
    if (i + 1 < format.size() && format[i + 1] == u's' && next < args.size()) {
      out += args[next++];
      ++i;
      continue;
    }
    // "%N:s" with a one- or two-digit argument number.
    qsizetype j = i + 1;
    int n = 0;
    while (j < format.size() && j < i + 3 && format[j].isDigit()) n = n * 10 + format[j++].digitValue();
    // At least one digit is needed, and a third digit fails the colon test, so "%123:s" stays
    // literal.
    if (j > i + 1 && j + 1 < format.size() && format[j] == u':' && format[j + 1] == u's' && n < args.size()) {
      out += args[n];
      // A numbered argument also moves the counter: in "%1:s-%s" the second placeholder takes
      // argument 2.
      next = n + 1;
      // This is the position of the "s"; the loop's own step then moves past it.
      i = j + 1;
      continue;
    }
    // Only the percent sign is copied here; the characters after it go through the next turns of
    // the loop.
    out += u'%';
  }
  return out;
}

QByteArray RTFListLevelText(const TRVListLevel& level, TRVCodePage codePage, bool uc1) {
  auto hex2 = [](qsizetype n) {
    // One byte as two hexadecimal digits, so 10 becomes \'0a; the mask keeps larger numbers to
    // their low byte.
    return "\\'" + QByteArray::number(static_cast<int>(n & 0xFF), 16).rightJustified(2, '0');
  };
  switch (level.ListType) {
    case rvlstBullet:
    case rvlstUnicodeBullet: {
      const QString text = level.ListType == rvlstUnicodeBullet ? level.FormatStringW : level.FormatString;
      // The first byte of \leveltext is the length in characters before escaping. A bullet holds
      // no level numbers, so \levelnumbers stays empty.
      return "{\\leveltext" + hex2(text.size()) + EscapeRTFTextW(text, codePage, false, false, uc1, uc1) +
             ";}{\\levelnumbers;}";
    }
    case rvlstPicture:
    case rvlstImageList:
      // These levels have no text, so the length is 0.
      return "{\\leveltext\\'00;}{\\levelnumbers;}";
    default: {
      QStringList placeholders, marks;
      for (int k = 0; k < 9; ++k) {
        // RTF marks the place of a level's number with a byte holding the level's index from 0,
        // while the marks start at 1 and are one character each, so that places can be counted.
        placeholders << QStringLiteral("\\'0") + QChar(u'0' + k);
        marks << QString(QChar(char16_t(k + 1)));
      }
      // Escaping comes before substitution, since the placeholders contain backslashes that would
      // otherwise be escaped themselves.
      const QString escaped = QString::fromLatin1(EscapeRTFTextW(level.FormatString, codePage, true, false, uc1, uc1));
      const QString text = SubstituteListPlaceholders(escaped, placeholders);
      const QString rendered = SubstituteListPlaceholders(level.FormatString, marks);
      QByteArray numbers;
      // Collects the places of the level numbers, counted from 1 behind the length byte. For
      // "%0:s.%1:s)" the rendered text has 4 characters with marks at 1 and 3, so the length is
      // \'04 and the numbers are \'01\'03.
      for (qsizetype i = 0; i < rendered.size(); ++i)
        if (rendered[i].unicode() <= 9) numbers += hex2(i + 1);
      return "{\\leveltext" + hex2(rendered.size()) + text.toLatin1() + ";}{\\levelnumbers" + numbers + ";}";
    }
  }
}

}  // namespace tavrino::rv
