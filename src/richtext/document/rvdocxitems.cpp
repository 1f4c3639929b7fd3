// What tabs, horizontal lines, pictures, image-list images, labels and inserted controls write into DOCX.
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray U(uint32_t v) { return QByteArray::number(v); }

// Appending "main" or "picture" to this gives the namespace URIs that the drawing declares.
constexpr const char* kDrawingMLBase = "http://schemas.openxmlformats.org/drawingml/2006/";

}  // namespace

// The name and relId arguments go into the XML as they are, so a caller has to escape them first,
// as the callers below do for the file name; alt is escaped here. Sizes and distances are in EMU,
// and the height comes before the width in the parameter list.
void WriteDOCXDrawing(QIODevice& stream, const QByteArray& name, const QByteArray& relId, int drawingId,
                      uint32_t distH, uint32_t distV, TRVVAlign vAlign, uint32_t cy, uint32_t cx, const QString& alt) {
  const QByteArray encodedAlt = EncodeOOXMLAttr(alt);
  const QByteArray descr = encodedAlt.isEmpty() ? QByteArray() : " descr=\"" + encodedAlt + "\"";
  const QByteArray nameAttr = name.isEmpty() ? QByteArray() : " name=\"" + name + "\"";
  const QByteArray dist = "distT=\"" + U(distV) + "\" distB=\"" + U(distV) + "\" distL=\"" + U(distH) + "\" distR=\"" +
                          U(distH) + "\"";
  QByteArray head, tail;
  // Left and right alignment make a floating anchor; any other value gives an inline drawing that
  // sits in the line like a character. Text flows on the side opposite the picture, so rvvaLeft is
  // written with wrapText "right".
  if (vAlign == rvvaLeft || vAlign == rvvaRight) {
    const bool left = vAlign == rvvaLeft;
    head = "<wp:anchor " + dist +
           " behindDoc=\"0\" locked=\"0\" simplePos=\"0\" layoutInCell=\"1\" allowOverlap=\"0\" relativeHeight=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>" +
           QByteArray(left ? "left" : "right") +
           "</wp:align></wp:positionH><wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset>"
           "</wp:positionV><wp:extent cx=\"" +
           U(cx) + "\" cy=\"" + U(cy) + "\"/><wp:wrapSquare wrapText=\"" + QByteArray(left ? "right" : "left") + "\"/>";
    tail = "</wp:anchor>";
  } else {
    head = "<wp:inline " + dist + "><wp:extent cx=\"" + U(cx) + "\" cy=\"" + U(cy) + "\"/>";
    tail = "</wp:inline>";
  }
  const QByteArray base = kDrawingMLBase;
  // This id should be unique among the drawings of the document, which is why the callers raise
  // TotalImageIndex before each call.
  const QByteArray id = QByteArray::number(drawingId);
  // The size is written twice, as the extent of the frame and as the a:ext of the picture inside
  // it. Both have to stay equal for the picture to fill its frame.
  stream.write("<w:drawing>" + head + "<wp:docPr id=\"" + id + "\" name=\"Pic " + id + "\" " + descr +
               "/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + base +
               "main\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic xmlns:a=\"" + base +
               "main\"><a:graphicData uri=\"" + base + "picture\"><pic:pic xmlns:pic=\"" + base +
               "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\"" + nameAttr +
               "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relId +
               "\" cstate=\"print\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
               "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
               U(cx) + "\" cy=\"" + U(cy) +
               "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
               "</a:graphic>" +
               tail + "</w:drawing>");
}

void TRVTabItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData*, int, TRVDocXSavingData&, bool) {
  stream.write("<w:tab/>");
}

void TRVBreakItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int, TRVDocXSavingData& savingData,
                                 bool) {
  // The fill value carries its own quotation marks, because fillcolor below is written without
  // them. A 3D line gets a fixed grey and keeps its shading; other styles use Color, with black
  // for clNone, and turn shading off.
  QByteArray fill, shade;
  if (Style == rvbs3d) {
    fill = "\"#a0a0a0\"";
  } else {
    fill = Color == clNone ? QByteArray("\"#000000\"") : ColorToHTMLA(Color, true);
    shade = " o:hrnoshade=\"t\"";
  }
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  // Without a style there is nothing to convert LineWidth with, so its number is written as
  // pixels.
  const QByteArray height = style ? style->GetCSSSize(LineWidth) : QByteArray::number(LineWidth) + "px";
  // Every line gets a shape id of its own: ids shared by several shapes make the document invalid.
  stream.write("<w:pict><v:rect id=\"hr" + QByteArray::number(savingData.BreakIndex++) + "\" style=\"width:0;height:" +
               height + "\" o:hralign=\"center\" o:hrstd=\"t\"" + shade + " o:hr=\"t\" fillcolor=" + fill +
               " stroked=\"f\"/></w:pict>");
}

// Picks the graphic to store, adds it to the package under a new file name, lists that name in the
// current catalog and then writes a drawing that refers to it by relation id.
void TRVGraphicItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int, TRVDocXSavingData& savingData,
                                   bool) {
  if (!FImage || !rvData || !rvData->GetRVStyle()) return;
  const TRVStyle& style = *rvData->GetRVStyle();
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  handler.PrepareGraphic(FImage);
  std::unique_ptr<TGraphic> converted;
  if (FAnimator) {
    // An animated picture goes as the frame it shows; the whole strip of frames would be squeezed into
    // the size of one.
    converted = handler.CreateGraphicByType(handler.IsPngClassAssigned() ? rvgtPNG : rvgtBitmap);
    if (converted) converted->Assign(TBitmap(AnimatorExportImage(*FAnimator)));
  } else if (dynamic_cast<const TIcon*>(FImage)) {
    // Icons and, where a PNG class is there, bitmaps are stored as PNG. If the conversion returns
    // null, the picture is stored in its own format.
    converted = handler.IconToPng(FImage);
  } else if (dynamic_cast<const TBitmap*>(FImage) && handler.IsPngClassAssigned()) {
    converted = handler.CreateGraphicByType(rvgtPNG);
    if (converted) converted->Assign(*FImage);
  }
  const TGraphic& g = converted ? *converted : *FImage;
  // A size set on the item wins if it is at least 1; otherwise the pixel size of FImage is used.
  // It is not taken from the converted graphic, so a change of format cannot change the size on
  // the page.
  const TRVStyleLength w = ImageWidth >= 1 ? ImageWidth : style.PixelsToUnits(FImage->Width());
  const TRVStyleLength h = ImageHeight >= 1 ? ImageHeight : style.PixelsToUnits(FImage->Height());
  // ImageIndex numbers the files and TotalImageIndex the drawings. They drift apart because an
  // image-list image raises only the second one.
  const int n = ++savingData.ImageIndex;
  ++savingData.TotalImageIndex;
  const QString fileName = QStringLiteral("img%1.%2").arg(n).arg(handler.GetGraphicExt(&g));
  QStringList& images = savingData.CurCatalog().Images();
  images << fileName;
  savingData.AddGraphic(g, fileName);
  // The id is the position in the catalog counted from 1, so the name must be appended first: the
  // first picture gets prId1.
  const QByteArray relId = "prId" + QByteArray::number(images.size());
  WriteDOCXDrawing(stream, EncodeOOXMLAttr(fileName), relId, savingData.TotalImageIndex, style.GetAsEMU(OuterHSpacing),
                   style.GetAsEMU(OuterVSpacing), VAlign, style.GetAsEMU(h), style.GetAsEMU(w), Alt);
}

void TRVBulletItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int, TRVDocXSavingData& savingData,
                                  bool) {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  ++savingData.TotalImageIndex;
  QString fileName, relId;
  savingData.AddImageListImage(ImageList, ImageIndex, fileName, relId);
  // An empty relId means that there is no image list or that ImageIndex lies outside it. An empty
  // text element is then written in place of the drawing.
  if (relId.isEmpty() || !style) {
    stream.write("<w:t/>");
    return;
  }
  // ImageList cannot be null here, since AddImageListImage leaves relId empty for a null list.
  const TRVStyleLength w = style->PixelsToUnits(ImageList->Width());
  const TRVStyleLength h = style->PixelsToUnits(ImageList->Height());
  WriteDOCXDrawing(stream, EncodeOOXMLAttr(fileName), relId.toUtf8(), savingData.TotalImageIndex,
                   style->GetAsEMU(OuterHSpacing), style->GetAsEMU(OuterVSpacing), VAlign, style->GetAsEMU(h),
                   style->GetAsEMU(w), Alt);
}

// Labels need no relation or shape id, so the saving data is dropped and the overload with three
// arguments does the writing.
void TRVLabelItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData&, bool) {
  SaveOOXML(stream, rvData, itemNo);
}

void TRVControlItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int, TRVDocXSavingData&, bool) {
  SaveOOXML(stream, rvData, QString());
}

}  // namespace tavrino::rv
