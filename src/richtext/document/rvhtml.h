#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/base/colors.h"
#include "richtext/base/rvtypes.h"
#include "richtext/style/rvstyletypes.h"

// The pieces of HTML output that the document writers and the items share: the encoding of text, the
// image files written once per export and the attributes of image tags.
namespace tavrino::rv {

class TCustomImageList;
class TCustomRVData;
class TGraphic;
class TRVRectItemInfo;
class TRVStyle;

// One image file written during an HTML export: an image of a list, or a graphic, on a background colour.
struct TRVHTMLBulletInfo {
  QString FileName;
  const TCustomImageList* ImageList = nullptr;
  int ImageIndex = -1;
  TColor BackColor = clNone;
  const TGraphic* Graphic = nullptr;
};

// The image files of one export, shared by every document written into the page.
struct TRVHTMLBulletList {
  std::vector<TRVHTMLBulletInfo> Items;
};

// Text as an HTML file holds it: UTF-8 with rvsoUTF8, else the code page, characters it cannot hold as
// numeric references (a character beyond the 16-bit range as one reference, as XML requires).
QByteArray UnicodeToHTMLTextRef(QStringView text, TRVSaveOptions saveOptions, TRVCodePage codePage);
// The text of a Unicode text item: "&", "<" and ">" escaped, the second of two spaces and a final space
// before a text starting with one as "&nbsp;"; raw for a style of HTML code.
QByteArray UnicodeItemTextToHTML(QStringView text, TRVSaveOptions saveOptions, TRVCodePage codePage,
                                 bool isHTMLCode, bool spaceAtEndIsHard);

// " border=0 " with rvsoNoHypertextImageBorders, else " "; then the size unless noSize or without
// rvsoImageSizes.
QByteArray MakeHTMLImageAttributes(TRVSaveOptions saveOptions, int width, int height, bool noSize);
// The location of the image (of the list, or the graphic) drawn on color; written once per export.
QString SaveHTMLBulletImage(const TCustomImageList* imageList, int imageIndex, const TGraphic* graphic,
                            TRVHTMLBulletList& bullets, TRVSaveOptions saveOptions, TColor color, int& imgSaveNo,
                            const QString& imgSavePrefix, const QString& path, int itemNo, TCustomRVData* rvData);
// The declarations of a rectangular item's alignment, spacing, border and background, space separated.
QByteArray RectItemCSS(const TRVRectItemInfo& item, const TRVStyle* rvStyle, int contentHeight);

}  // namespace tavrino::rv
