#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"
#include "richtext/base/rvtypes.h"
#include "richtext/style/rvstyletypes.h"

// Text forms shared by the HTML, CSS, RTF and DOCX writers. 8-bit results are QByteArray (code-page
// text, or UTF-8 for DOCX), UTF-16 results QString. All routines are pure.
namespace tavrino::rv {

class TCustomRVFontInfo;
class TFontInfo;

// Writes the bytes of s, no line end; CR LF after it for the Line forms.
void StreamWriteText(QIODevice& stream, const QByteArray& s);
void StreamWriteLine(QIODevice& stream, const QByteArray& s);
void StreamWriteTextOptLine(QIODevice& stream, const QByteArray& s, bool newLine);

// "#rrggbb" in lower case; clWindowText is black; clNone gives empty text (never quoted).
QByteArray ColorToHTMLA(TColor color, bool quoted = false);
QString ColorToHTMLW(TColor color, bool quoted = false);
QByteArray ColorToCSS(TColor color);  // "transparent" for clNone
QByteArray ColorToOOXMLHex(TColor color);  // "RRGGBB", "auto" for clWindowText and clNone

QByteArray FontToCSS(const TFont& font, bool withFamily);
int FontSizeToHTMLSize(int size);
// Classic HTML for a text style: <font> and the style tags, relative to defaultStyle when relative.
QString TextStyleToHTMLOpenTags(const TFontInfo& textStyle, const TFontInfo& defaultStyle, bool relative,
                                TRVSaveOptions saveOptions);
QByteArray TextStyleToHTMLCloseTags(const TFontInfo& textStyle, const TFontInfo& defaultStyle, bool relative);
// The same for a list marker's font, always relative; the face takes part only with compareFace.
QString FontToHTMLOpenTags(const TFont& font, const TFontInfo& defaultStyle, bool compareFace,
                           TRVSaveOptions saveOptions);
QByteArray FontToHTMLCloseTags(const TFont& font, const TFontInfo& defaultStyle, bool compareFace);

QString FormatHintAttribute(TRVSaveFormat saveFormat, const QString& hint);

QByteArray XHTMLEmptyTagEnd(TRVSaveOptions saveOptions);
QByteArray HTMLBoolAttribute(const QByteArray& name, TRVSaveOptions saveOptions);
QByteArray HTMLIntAttributeA(int value, TRVSaveOptions saveOptions);
QString HTMLIntAttributeW(int value, TRVSaveOptions saveOptions);
QByteArray QuoteHTMLAttribute(const QByteArray& value, TRVSaveOptions saveOptions);
QByteArray CharsetToHTMLCharsetName(int charset);
QString BackslashToSlash(const QString& path);
QString MakeSafeName(const QString& text);

QByteArray EscapeHTMLTextA(const QByteArray& text, bool raw = false, bool finalNbsp = false);
QString EscapeHTMLTextW(const QString& text);
QByteArray EscapeXMLTextA(const QByteArray& text);
QString EscapeXMLTextW(const QString& text);
QByteArray EncodeOOXMLText(const QString& text);
// The same for a value in double quotes: a quote there too.
QByteArray EncodeOOXMLAttr(const QString& text);
QByteArray EscapeRTFTextA(const QByteArray& text, bool raw = false, bool specialCodes = false,
                          bool hexEscape = false);

// RTF of raw UTF-16LE text: \\uN with fallback bytes in codePage, keywords for the typographic characters.
void WriteRTFUnicodeText(QIODevice& stream, const TRVRawByteString& rawText, TRVCodePage codePage, bool hexEscape,
                         bool doubleBackslash, bool raw, bool writeFallback, bool currentUC1);
QByteArray EscapeRTFTextW(const QString& text, TRVCodePage codePage, bool hexEscape, bool raw, bool writeFallback,
                          bool currentUC1);
QByteArray EscapeRTFTextWDefault(const QString& text, TRVCodePage codePage, bool currentUC1);

// Text in the Symbol and Wingdings fonts holds the fonts' character codes, as bytes or as private-use
// code units U+F000..U+F0FF.
QByteArray RawUnicodeToFontBytes(const TRVRawByteString& rawText);
TRVRawByteString SymbolTextToRawUnicode(const QByteArray& text);
TRVRawByteString WingdingsTextToRawUnicode(const QByteArray& text);
TRVRawByteString SymbolRawToUnicode(const TRVRawByteString& rawText);
TRVRawByteString WingdingsRawToUnicode(const TRVRawByteString& rawText);
QByteArray SymbolFontTextToHTML(const QByteArray& text, bool utf8, bool finalNbsp);
QByteArray WingdingsTextToHTML(const QByteArray& text, bool utf8, bool finalNbsp);

QByteArray OOXMLBoolProperty(const QByteArray& name, bool value);
QByteArray OOXMLValProperty(const QByteArray& name, const QByteArray& value);
QByteArray OOXMLIntProperty(const QByteArray& name, int value);
QByteArray OOXMLColorProperty(const QByteArray& name, TColor color);
QByteArray MakeOOXMLNamespaces(const QList<QByteArray>& prefixes);

QByteArray IntToRoman(int n);
QByteArray IntToLetters(int n);
QByteArray ExpandTabsA(const QByteArray& text, int count);
QByteArray ExpandTabsRawW(const QByteArray& rawText, int count);
void ReplaceAllStrA(QByteArray& s, const QByteArray& oldText, const QByteArray& newText);
void ReplaceAllStrW(QString& s, const QString& oldText, const QString& newText);
void ReplaceEachStrA(QByteArray& s, const QByteArray& oldText, const QByteArray& newText);
void ReplaceEachStrW(QString& s, const QString& oldText, const QString& newText);
void ReplaceCharsInSetW(QString& s, const QByteArray& chars, QChar c);
void InsertBeforeCharsInSetA(QByteArray& s, char c, const QByteArray& chars);
void AppendWithSeparatorA(QByteArray& s, const QByteArray& t, const QByteArray& separator);
void AppendWithSeparatorW(QString& s, const QString& t, const QString& separator);
void AppendWithSpaceA(QByteArray& s, const QByteArray& t);
void AppendWithSpaceW(QString& s, const QString& t);

// The RTF writer's font, colour and style-sheet tables, as style code registers and looks them up.
class TCustomRVRTFTables {
 public:
  virtual ~TCustomRVRTFTables() = default;
  virtual void ClearColors() = 0;
  virtual void ClearFonts() = 0;
  virtual void AddColor(TColor color) = 0;
  virtual int AddFontFromStyle(const TCustomRVFontInfo& textStyle) = 0;
  virtual int AddFontFromStyleEx(const TCustomRVFontInfo& textStyle, TRVFontInfoProperties validProperties,
                                 bool root) = 0;
  virtual int AddFont(const TFont& font) = 0;
  virtual int GetColorIndex(TColor color) const = 0;
  virtual int GetFontStyleIndex(const TCustomRVFontInfo& textStyle) const = 0;
  virtual int GetFontIndex(const TFont& font) const = 0;
  virtual void ClearStyleSheetMap() {}
  virtual void AddStyleSheetMap(int /*styleTemplateNo*/) {}
  virtual int GetStyleSheetIndex(int /*styleTemplateNo*/, bool /*charStyle*/) const { return -1; }
};

}  // namespace tavrino::rv
