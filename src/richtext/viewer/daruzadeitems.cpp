/*
 * Gives the viewer control its item-level interface, with nearly every call handed to the document
 * object in RVData, which holds the items, checkpoints, selection and coordinates. The adding
 * calls come in families: short forms fill in a zero tag, a default paragraph or an empty name,
 * and end in one fuller form that talks to RVData. Work of its own is done where text changes its
 * encoding, where client positions become document positions through the scroll offsets, and where
 * list markers or sequences need the linked FStyle. Item numbers are indexes into one particular
 * document, so calls that may land in a nested one return that document along with the number.
 */
#include "platform/system/dmservices.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvprint.h"
#include "richtext/viewer/rvprintdata.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {
// Integer zero stands for "no tag" in the short forms below, so an item added through them can't
// be told from one that was given tag 0 explicitly.
const TRVTag kNoTag = int32_t{0};
}

// ---------------------------------------------------------------------------------------------------------------
// Adding items

void TCustomDaruZade::AddNLRTag(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag) {
  RVData->AddNLRTag(s, styleNo, paraNo, tag);
}
void TCustomDaruZade::AddNLR(const TRVRawByteString& s, int styleNo, int paraNo) { RVData->AddNLR(s, styleNo, paraNo); }
// Paragraph -1 continues the paragraph of the last item instead of starting a new one. The forms
// without a paragraph parameter in this group pass it, while 0 or more starts a paragraph with
// that paragraph style.
void TCustomDaruZade::AddRTag(const TRVRawByteString& s, int styleNo, const TRVTag& tag) {
  RVData->AddNLRTag(s, styleNo, -1, tag);
}
void TCustomDaruZade::AddR(const TRVRawByteString& s, int styleNo) { RVData->AddNLRTag(s, styleNo, -1, kNoTag); }
// QString text from AddNLTag, AddNL, AddTag, Add and AddFmt, and through AddNLTag from
// AddFromNewLine and AddCenterLine, passes here, so a change made here affects all of them.
void TCustomDaruZade::AddNLWTag(const QString& s, int styleNo, int paraNo, const TRVTag& tag) {
  RVData->AddNLWTag(s, styleNo, paraNo, tag);
}
void TCustomDaruZade::AddNLTag(const QString& s, int styleNo, int paraNo, const TRVTag& tag) {
  AddNLWTag(s, styleNo, paraNo, tag);
}
void TCustomDaruZade::AddNL(const QString& s, int styleNo, int paraNo) { AddNLWTag(s, styleNo, paraNo, kNoTag); }
void TCustomDaruZade::AddTag(const QString& s, int styleNo, const TRVTag& tag) { AddNLWTag(s, styleNo, -1, tag); }
void TCustomDaruZade::Add(const QString& s, int styleNo) { AddNLWTag(s, styleNo, -1, kNoTag); }
// The arguments are put into the format before anything is added, so the document gets one
// finished string and keeps no link to the format or its arguments.
void TCustomDaruZade::AddFmt(const QString& formatStr, const QStringList& args, int styleNo, int paraNo) {
  AddNLWTag(FillArgs(formatStr, args), styleNo, paraNo, kNoTag);
}
void TCustomDaruZade::AddNLATag(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag) {
  RVData->AddNLATag(s, styleNo, paraNo, tag);
}
void TCustomDaruZade::AddFromNewLine(const QString& s, int styleNo) { AddNLTag(s, styleNo, 0, kNoTag); }
// Nothing here centers the text: the call only selects paragraph style 1, so the result depends on
// how that style is defined in the linked style object.
void TCustomDaruZade::AddCenterLine(const QString& s, int styleNo) { AddNLTag(s, styleNo, 1, kNoTag); }
// The first line continues the last paragraph and later lines use paragraph style 0. For a
// two-line string added after "x", the first line joins "x" and the second starts a paragraph of
// its own.
void TCustomDaruZade::AddText(const QString& s, int styleNo) { AddTextNL(s, styleNo, -1, 0); }
void TCustomDaruZade::AddTextFromNewLine(const QString& s, int styleNo) { AddTextNL(s, styleNo, 0, 0); }
void TCustomDaruZade::AddTextNL(const QString& s, int styleNo, int firstParaNo, int otherParaNo) {
  AddTextNLW(s, styleNo, firstParaNo, otherParaNo, false);
}
// The bytes must already be in the form the text style expects, UTF-16 for a Unicode style and the
// style's code page otherwise, since no conversion happens on the way. AddTextNLW meets this by
// converting before it calls here.
void TCustomDaruZade::AddTextNLR(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo) {
  RVData->AddTextNLR(s, styleNo, firstParaNo, otherParaNo, kNoTag);
}
void TCustomDaruZade::AddTextNLA(const TRVAnsiString& s, int styleNo, int firstParaNo, int otherParaNo) {
  RVData->AddTextNLA(s, styleNo, firstParaNo, otherParaNo, kNoTag);
}
void TCustomDaruZade::AddTextBlockNLA(const TRVAnsiString& s, int styleNo, int paraNo) {
  RVData->AddTextBlockNLA(s, styleNo, paraNo, kNoTag);
}

// Chooses between handing over UTF-16 bytes and converting to 8-bit first. Conversion is done only
// when one non-Unicode style is known to apply to all the lines; in other cases the document data
// gets the UTF-16 bytes and the choice is left to it.
void TCustomDaruZade::AddTextNLW(const QString& s, int styleNo, int firstParaNo, int otherParaNo,
                                 bool defAsSingleParagraph) {
  // Made before the style checks because both early returns below pass on these UTF-16 bytes.
  const TRVRawByteString bytes = StringToRawUnicode(s);
  // Without a linked style there is no text style to inspect and no code page to convert to, so
  // this test has to come before any use of FStyle.
  if (!FStyle) return RVData->AddTextNLWRaw(bytes, styleNo, firstParaNo, otherParaNo, defAsSingleParagraph);
  int paraNo = firstParaNo;
  // A default text style depends on the paragraph, and -1 names no paragraph, so the last item's
  // is looked up. If the last item is in paragraph style 3, the default of style 3 is used; an
  // empty document falls back to 0. An explicit text style needs no such lookup.
  if (firstParaNo == -1 && (styleNo < 0 || styleNo == rvsDefStyle))
    paraNo = RVData->ItemCount() > 0 ? RVData->GetItemPara(RVData->ItemCount() - 1) : 0;
  // A negative style asks for the paragraph's default text style, as the largest integer does.
  const int actual = RVData->GetActualStyleEx(styleNo < 0 ? rvsDefStyle : styleNo, paraNo);
  // Lines of another paragraph may default to another style: the document data puts each line in its own
  // style's form, where 8-bit bytes made for the first style would be read as UTF-16 by a Unicode one.
  const bool oneStyle = !(styleNo < 0 || styleNo == rvsDefStyle) || otherParaNo < 0 ||
                        RVData->GetActualStyleEx(rvsDefStyle, otherParaNo) == actual;
  // With styleNo -1, firstParaNo 2 and otherParaNo 0, differing defaults for paragraph styles 2
  // and 0 make oneStyle false and the text goes on as UTF-16. The range test guards the Items
  // access: an index outside the collection is not treated as Unicode and goes on to the 8-bit
  // conversion.
  if (!oneStyle ||
      (actual >= 0 && actual < FStyle->TextStyles().Count() && FStyle->TextStyles().Items(actual)->Unicode))
    return RVData->AddTextNLWRaw(bytes, styleNo, firstParaNo, otherParaNo, defAsSingleParagraph);
  // The code page comes from the resolved style, not from styleNo, which may be negative or
  // rvsDefStyle here. Characters that this code page lacks can't be kept by the conversion.
  const TRVAnsiString ansi = UnicodeToCodePage(RVData->GetStyleCodePage(actual), s);
  // The original styleNo is passed on in both branches, not the resolved index, so a request for
  // the default style still reaches the document as one. The block form makes a single paragraph
  // and so has no use for otherParaNo.
  if (defAsSingleParagraph)
    AddTextBlockNLA(ansi, styleNo, firstParaNo);
  else
    AddTextNLR(ansi, styleNo, firstParaNo, otherParaNo);
}

// Ownership of the item moves into this call, so the caller's pointer is empty afterwards. Code
// that still needs the item has to find it again through GetItem.
void TCustomDaruZade::AddItem(const QString& text, std::unique_ptr<TCustomRVItemInfo> item) {
  RVData->AddItem(text, std::move(item));
}
void TCustomDaruZade::AddItemR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item,
                               bool adjustPara) {
  RVData->AddItemR(text, std::move(item), adjustPara);
}
void TCustomDaruZade::AddTab(int textStyleNo, int paraNo) { RVData->AddTab(textStyleNo, paraNo); }
void TCustomDaruZade::AddBreakExTag(int32_t width, TRVBreakStyle style, TColor color, const TRVTag& tag) {
  RVData->AddBreakExTag(width, style, color, tag);
}
void TCustomDaruZade::AddBreakEx(int32_t width, TRVBreakStyle style, TColor color) {
  RVData->AddBreakEx(width, style, color);
}
void TCustomDaruZade::AddBreakTag(const TRVTag& tag) { RVData->AddBreakTag(tag); }
void TCustomDaruZade::AddBreak() { RVData->AddBreakTag(kNoTag); }
// The shorter checkpoint forms below all come here. Those without a name pass an empty string, and
// those without a raiseEvent parameter pass false, so an event has to be asked for through one of
// the two Ex forms.
int TCustomDaruZade::AddNamedCheckpointExTag(const QString& cpName, bool raiseEvent, const TRVTag& tag) {
  return RVData->AddNamedCheckpointExTag(cpName, raiseEvent, tag);
}
int TCustomDaruZade::AddNamedCheckpointEx(const QString& cpName, bool raiseEvent) {
  return AddNamedCheckpointExTag(cpName, raiseEvent, kNoTag);
}
int TCustomDaruZade::AddNamedCheckpoint(const QString& cpName) { return AddNamedCheckpointExTag(cpName, false, kNoTag); }
int TCustomDaruZade::AddCheckpointTag(const TRVTag& tag) { return AddNamedCheckpointExTag(QString(), false, tag); }
int TCustomDaruZade::AddCheckpoint() { return AddNamedCheckpointExTag(QString(), false, kNoTag); }
void TCustomDaruZade::AddHotspotExTag(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                      TCustomImageList* imageList, int paraNo, const TRVTag& tag) {
  RVData->AddHotspotExTag(name, imageIndex, hotImageIndex, imageList, paraNo, tag);
}
void TCustomDaruZade::AddHotspotEx(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                   TCustomImageList* imageList, int paraNo) {
  RVData->AddHotspotEx(name, imageIndex, hotImageIndex, imageList, paraNo);
}
// The same index serves as the normal and the hot image, so the picture stays the same when the
// hotspot becomes hot. A different hot image needs AddHotspotEx or AddHotspotExTag.
void TCustomDaruZade::AddHotspot(int imageIndex, TCustomImageList* imageList, bool fromNewLine) {
  AddHotspotExTag({}, imageIndex, imageIndex, imageList, fromNewLine ? 0 : -1, kNoTag);
}
void TCustomDaruZade::AddBulletExTag(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                                     int paraNo, const TRVTag& tag) {
  RVData->AddBulletExTag(name, imageIndex, imageList, paraNo, tag);
}
void TCustomDaruZade::AddBulletEx(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                                  int paraNo) {
  RVData->AddBulletEx(name, imageIndex, imageList, paraNo);
}
// fromNewLine becomes a paragraph number: true gives paragraph style 0, false gives -1 and keeps
// the bullet on the last paragraph. Another paragraph style can be chosen only through the Ex
// forms.
void TCustomDaruZade::AddBullet(int imageIndex, TCustomImageList* imageList, bool fromNewLine) {
  AddBulletExTag({}, imageIndex, imageList, fromNewLine ? 0 : -1, kNoTag);
}
// The graphic is taken over through the unique_ptr, as in the other picture-adding calls. To show
// one graphic twice, the caller has to supply two objects.
void TCustomDaruZade::AddPictureExTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                      TRVVAlign vAlign, const TRVTag& tag) {
  RVData->AddPictureExTag(name, std::move(gr), paraNo, vAlign, tag);
}
void TCustomDaruZade::AddPictureEx(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                   TRVVAlign vAlign) {
  AddPictureExTag(name, std::move(gr), paraNo, vAlign, kNoTag);
}
void TCustomDaruZade::AddHotPictureTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                       TRVVAlign vAlign, const TRVTag& tag) {
  RVData->AddHotPictureTag(name, std::move(gr), paraNo, vAlign, tag);
}
void TCustomDaruZade::AddHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo,
                                    TRVVAlign vAlign) {
  AddHotPictureTag(name, std::move(gr), paraNo, vAlign, kNoTag);
}
// Starts a new paragraph in paragraph style 1, the same one AddCenterLine uses, rather than
// continuing the last line. A picture inside a line of text needs AddPictureEx with paragraph -1.
void TCustomDaruZade::AddPicture(std::unique_ptr<TGraphic> gr) { AddPictureExTag({}, std::move(gr), 1, rvvaBaseline, kNoTag); }
void TCustomDaruZade::AddControlExTag(const TRVAnsiString& name, QWidget* ctrl, int paraNo, TRVVAlign vAlign,
                                      const TRVTag& tag) {
  RVData->AddControlExTag(name, ctrl, paraNo, vAlign, tag);
}
void TCustomDaruZade::AddControlEx(const TRVAnsiString& name, QWidget* ctrl, int paraNo, TRVVAlign vAlign) {
  RVData->AddControlEx(name, ctrl, paraNo, vAlign);
}
// Either choice starts a new paragraph, with style 1 for center and style 0 otherwise. To place a
// control within the current line, call AddControlEx with paragraph -1.
void TCustomDaruZade::AddControl(QWidget* ctrl, bool center) {
  AddControlExTag({}, ctrl, center ? 1 : 0, rvvaBaseline, kNoTag);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading and changing items

TCustomRVItemInfo* TCustomDaruZade::GetItem(int itemNo) const { return RVData->GetItem(itemNo); }
int TCustomDaruZade::GetItemNo(const TCustomRVItemInfo* item) const { return RVData->GetItemNo(item); }
void TCustomDaruZade::GetJumpPointLocation(int id, TCustomRVFormattedData*& rvData, int& itemNo) const {
  RVData->GetJumpPointLocation(id, rvData, itemNo);
}
int TCustomDaruZade::FirstJumpNo() const { return RVData->FFirstJumpNo; }
// Only the starting number is stored here. No item is renumbered and no repaint is requested by
// this call.
void TCustomDaruZade::SetFirstJumpNo(int value) { RVData->FFirstJumpNo = value; }
int TCustomDaruZade::GetJumpPointItemNo(int id) const { return RVData->GetJumpPointItemNo(id); }
int TCustomDaruZade::GetJumpPointY(int id) const { return RVData->GetJumpPointY(id); }
int TCustomDaruZade::GetItemStyle(int itemNo) const { return RVData->GetItemStyle(itemNo); }
int TCustomDaruZade::GetItemPara(int itemNo) const { return RVData->GetItemPara(itemNo); }
bool TCustomDaruZade::IsParaStart(int itemNo) const { return RVData->IsParaStart(itemNo); }
bool TCustomDaruZade::IsFromNewLine(int itemNo) const { return RVData->IsFromNewLine(itemNo); }
TRVTag TCustomDaruZade::GetItemTag(int itemNo) const { return RVData->GetItemTag(itemNo); }
void TCustomDaruZade::SetItemTag(int itemNo, const TRVTag& tag) { RVData->SetItemTag(itemNo, tag); }
TRVVAlign TCustomDaruZade::GetItemVAlign(int itemNo) const { return RVData->GetItemVAlign(itemNo); }
void TCustomDaruZade::SetItemVAlign(int itemNo, TRVVAlign vAlign) { RVData->SetItemVAlign(itemNo, vAlign); }
// Same result as GetItemTextW: the name without a suffix is the QString form throughout this
// class, while the A and R forms return byte strings.
QString TCustomDaruZade::GetItemText(int itemNo) const { return RVData->GetItemTextW(itemNo); }
QString TCustomDaruZade::GetItemTextW(int itemNo) const { return RVData->GetItemTextW(itemNo); }
TRVAnsiString TCustomDaruZade::GetItemTextA(int itemNo) const { return RVData->GetItemTextA(itemNo); }
TRVRawByteString TCustomDaruZade::GetItemTextR(int itemNo) const { return RVData->GetItemTextR(itemNo); }
void TCustomDaruZade::SetItemText(int itemNo, const QString& s) { RVData->SetItemTextW(itemNo, s); }
void TCustomDaruZade::SetItemTextW(int itemNo, const QString& s) { RVData->SetItemTextW(itemNo, s); }
void TCustomDaruZade::SetItemTextA(int itemNo, const TRVAnsiString& s) { RVData->SetItemTextA(itemNo, s); }
void TCustomDaruZade::SetItemTextR(int itemNo, const TRVRawByteString& s) { RVData->SetItemTextR(itemNo, s); }
void TCustomDaruZade::GetTextInfo(int itemNo, QString& text, TRVTag& tag) const {
  RVData->GetTextInfo(itemNo, text, tag);
}
void TCustomDaruZade::GetBreakInfo(int itemNo, TRVStyleLength& width, TRVBreakStyle& style, TColor& color,
                                   TRVTag& tag) const {
  RVData->GetBreakInfo(itemNo, width, style, color, tag);
}
void TCustomDaruZade::SetBreakInfo(int itemNo, TRVStyleLength width, TRVBreakStyle style, TColor color,
                                   const TRVTag& tag) {
  RVData->SetBreakInfo(itemNo, width, style, color, tag);
}
void TCustomDaruZade::GetBulletInfo(int itemNo, TRVAnsiString& name, int& imageIndex, TCustomImageList*& imageList,
                                    TRVTag& tag) const {
  RVData->GetBulletInfo(itemNo, name, imageIndex, imageList, tag);
}
void TCustomDaruZade::SetBulletInfo(int itemNo, const TRVAnsiString& name, int imageIndex,
                                    TCustomImageList* imageList, const TRVTag& tag) {
  RVData->SetBulletInfo(itemNo, name, imageIndex, imageList, tag);
}
void TCustomDaruZade::GetHotspotInfo(int itemNo, TRVAnsiString& name, int& imageIndex, int& hotImageIndex,
                                     TCustomImageList*& imageList, TRVTag& tag) const {
  RVData->GetHotspotInfo(itemNo, name, imageIndex, hotImageIndex, imageList, tag);
}
void TCustomDaruZade::SetHotspotInfo(int itemNo, const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                                     TCustomImageList* imageList, const TRVTag& tag) {
  RVData->SetHotspotInfo(itemNo, name, imageIndex, hotImageIndex, imageList, tag);
}
void TCustomDaruZade::GetPictureInfo(int itemNo, TRVAnsiString& name, TGraphic*& gr, TRVVAlign& vAlign,
                                     TRVTag& tag) const {
  RVData->GetPictureInfo(itemNo, name, gr, vAlign, tag);
}
// The graphic is taken by value, so the caller's pointer is empty after the call even when the
// result is false. Keep a copy beforehand if a failed change must be retried.
bool TCustomDaruZade::SetPictureInfo(int itemNo, const TRVAnsiString& name, std::unique_ptr<TGraphic> gr,
                                     TRVVAlign vAlign, const TRVTag& tag) {
  return RVData->SetPictureInfo(itemNo, name, std::move(gr), vAlign, tag);
}
void TCustomDaruZade::GetControlInfo(int itemNo, TRVAnsiString& name, QWidget*& ctrl, TRVVAlign& vAlign,
                                     TRVTag& tag) const {
  RVData->GetControlInfo(itemNo, name, ctrl, vAlign, tag);
}
// Takes no widget, unlike GetControlInfo, which returns one: the name, alignment and tag of an
// existing control item can be changed here, but not the control itself.
bool TCustomDaruZade::SetControlInfo(int itemNo, const TRVAnsiString& name, TRVVAlign vAlign, const TRVTag& tag) {
  return RVData->SetControlInfo(itemNo, name, vAlign, tag);
}
bool TCustomDaruZade::GetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int& value) const {
  return RVData->GetItemExtraIntProperty(itemNo, prop, value);
}
bool TCustomDaruZade::SetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value) {
  return RVData->SetItemExtraIntProperty(itemNo, prop, value);
}
bool TCustomDaruZade::GetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, QString& value) const {
  return RVData->GetItemExtraStrProperty(itemNo, prop, value);
}
bool TCustomDaruZade::SetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value) {
  return RVData->SetItemExtraStrProperty(itemNo, prop, value);
}
int TCustomDaruZade::GetOffsBeforeItem(int itemNo) const { return RVData->GetOffsBeforeItem(itemNo); }
int TCustomDaruZade::GetOffsAfterItem(int itemNo) const { return RVData->GetOffsAfterItem(itemNo); }
int TCustomDaruZade::FindControlItemNo(const QObject* ctrl) const { return RVData->FindControlItemNo(ctrl); }
void TCustomDaruZade::DeleteItems(int firstItemNo, int count) { RVData->DeleteItems(firstItemNo, count); }
void TCustomDaruZade::DeleteParas(int firstItemNo, int lastItemNo) { RVData->DeleteParas(firstItemNo, lastItemNo); }
void TCustomDaruZade::DeleteSection(const QString& cpName) { RVData->DeleteSection(cpName); }

// ---------------------------------------------------------------------------------------------------------------
// Checkpoints

TRVCPInfo* TCustomDaruZade::GetFirstCheckpoint() const { return RVData->GetFirstCheckpoint(); }
// Continues a forward walk that begins with GetFirstCheckpoint; GetLastCheckpoint and
// GetPrevCheckpoint do the same backwards. The walk is driven by the checkpoint pointer, not by an
// item number.
TRVCPInfo* TCustomDaruZade::GetNextCheckpoint(const TRVCPInfo* cp) const { return RVData->GetNextCheckpoint(cp); }
TRVCPInfo* TCustomDaruZade::GetLastCheckpoint() const { return RVData->GetLastCheckpoint(); }
TRVCPInfo* TCustomDaruZade::GetPrevCheckpoint(const TRVCPInfo* cp) const { return RVData->GetPrevCheckpoint(cp); }
TRVCPInfo* TCustomDaruZade::GetItemCheckpoint(int itemNo) const { return RVData->GetItemCheckpoint(itemNo); }
TRVCPInfo* TCustomDaruZade::FindCheckpointByName(const QString& name) const {
  return RVData->FindCheckpointByName(name);
}
TRVCPInfo* TCustomDaruZade::FindCheckpointByTag(const TRVTag& tag) const { return RVData->FindCheckpointByTag(tag); }
TRVCPInfo* TCustomDaruZade::GetCheckpointByNo(int no) const { return RVData->GetCheckpointByNo(no); }
// A checkpoint has two numbers that must not be mixed: this one is its position among the
// checkpoints, accepted by GetCheckpointByNo, while GetCheckpointItemNo gives the item it belongs
// to.
int TCustomDaruZade::GetCheckpointNo(const TRVCPInfo* cp) const { return RVData->GetCheckpointNo(cp); }
int TCustomDaruZade::GetCheckpointItemNo(const TRVCPInfo* cp) const { return RVData->GetCheckpointItemNo(cp); }
void TCustomDaruZade::GetCheckpointInfo(const TRVCPInfo* cp, TRVTag& tag, QString& name, bool& raiseEvent) const {
  RVData->GetCheckpointInfo(cp, tag, name, raiseEvent);
}
// Addressed by item number, while GetCheckpointInfo reads through a checkpoint pointer. To change
// a checkpoint held by pointer, get its item from GetCheckpointItemNo first.
void TCustomDaruZade::SetCheckpointInfo(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent) {
  RVData->SetCheckpointInfo(itemNo, tag, name, raiseEvent);
}
bool TCustomDaruZade::RemoveCheckpoint(int itemNo) { return RVData->RemoveCheckpoint(itemNo); }
void TCustomDaruZade::GetCheckpointXY(const TRVCPInfo* cp, int& x, int& y) const { RVData->GetCheckpointXY(cp, x, y); }
int TCustomDaruZade::GetCheckpointYEx(const TRVCPInfo* cp) const { return RVData->GetCheckpointYEx(cp); }
// Resolves the number to a checkpoint first and then measures that, so the argument is a position
// among checkpoints and not an item number.
int TCustomDaruZade::GetCheckpointY(int no) const { return GetCheckpointYEx(GetCheckpointByNo(no)); }

// ---------------------------------------------------------------------------------------------------------------
// Coordinates

bool TCustomDaruZade::GetItemCoords(int itemNo, int& left, int& top) const {
  return RVData->GetItemCoords(itemNo, left, top);
}
bool TCustomDaruZade::GetItemClientCoords(int itemNo, int& left, int& top) const {
  return RVData->GetItemClientCoords(itemNo, left, top);
}
// Works on the document passed in, which may be nested, and not on this control's own, so itemNo
// must be an index into rvData. A null rvData returns false and leaves r unchanged.
bool TCustomDaruZade::GetItemCoordsEx(TCustomRVFormattedData* rvData, int itemNo, int part, bool allowFloating,
                                      QRect& r) const {
  return rvData && rvData->GetItemCoordsAbsRoot(itemNo, part, allowFloating, r);
}

// Takes a point in client coordinates and adds the scroll offsets before the hit test: at vertical
// offset 300, client y 20 is looked up at document y 320. The item found may lie in a nested
// document, so itemNo has meaning only together with the returned rvData.
bool TCustomDaruZade::GetItemAt(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, int& offsetInItem,
                                bool strict) const {
  // GetItemAtEx needs a variable for this output. Its value is not passed on to the caller.
  bool inSubRVDataOwnerItem = false;
  RVData->GetItemAtEx(x + RVData->GetHOffs(), y + RVData->GetVOffs(), rvData, itemNo, offsetInItem, strict, false,
                      inSubRVDataOwnerItem, false, true);
  // A negative item number means that nothing was hit, so callers should test the result before
  // they use rvData or offsetInItem.
  return itemNo >= 0;
}

// As the document is painted: the shift of the vertical alignment, which the root's origin also carries, is
// already in GetVOffs.
QPoint TCustomDaruZade::ClientToDocument(const QPoint& p) const {
  return QPoint(p.x() + RVData->GetHOffs(), p.y() + RVData->GetVOffs());
}

// Exact inverse of ClientToDocument: with a vertical offset of 300, document y 320 becomes client
// y 20. The result is valid only until the next scroll, and a point scrolled out above or to the
// left comes out negative.
QPoint TCustomDaruZade::DocumentToClient(const QPoint& p) const {
  return QPoint(p.x() - RVData->GetHOffs(), p.y() - RVData->GetVOffs());
}

int TCustomDaruZade::GetLineNo(int itemNo, int itemOffs) const { return RVData->GetLineNo(itemNo, itemOffs); }
QRect TCustomDaruZade::GetSelectionRect() const { return RVData->GetSelectionRect(); }
int TCustomDaruZade::FirstItemVisible() const { return RVData->GetFirstItemVisible(); }
int TCustomDaruZade::LastItemVisible() const { return RVData->GetLastItemVisible(); }

void TCustomDaruZade::GetFocusedItem(TCustomRVFormattedData*& rvData, int& itemNo) const {
  rvData = RVData->TopLevelFocusedRVData;
  itemNo = RVData->TopLevelFocusedItemNo;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and words

bool TCustomDaruZade::SelectionExists() { return RVData->SelectionExists(true, true); }
void TCustomDaruZade::GetSelectionBounds(int& startItemNo, int& startItemOffs, int& endItemNo, int& endItemOffs,
                                         bool normalize) const {
  RVData->GetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs, normalize);
}
void TCustomDaruZade::SetSelectionBounds(int startItemNo, int startItemOffs, int endItemNo, int endItemOffs) {
  RVData->SetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs);
}
const TGraphic* TCustomDaruZade::GetSelectedImage() const { return RVData->GetSelectedImage(); }
QString TCustomDaruZade::GetSelText() const { return GetSelTextW(); }
// The argument true asks the document for UTF-16 bytes, which are then decoded into a string;
// GetSelTextA passes false and returns the 8-bit bytes as they come. The flag and the decoding
// have to be changed together.
QString TCustomDaruZade::GetSelTextW() const { return RawUnicodeToString(RVData->GetSelTextR(true)); }
TRVAnsiString TCustomDaruZade::GetSelTextA() const { return RVData->GetSelTextR(false); }
void TCustomDaruZade::SelectWordAt(int x, int y) { RVData->SelectWordAt(x, y); }
bool TCustomDaruZade::SelectControl(const QObject* ctrl) { return RVData->SelectControl(ctrl); }

// The point goes on as given, without the scroll offsets that GetItemAt adds itself. The word
// comes back as undecoded bytes, whose encoding can be told only from the item found.
void TCustomDaruZade::GetWordAtR(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo,
                                 TRVRawByteString& word) const {
  RVData->GetWordAtR(x, y, rvData, itemNo, word);
}

namespace {

// A raw word of an item as text: UTF-16 bytes for a Unicode item, else bytes in the item's code page.
QString WordText(TCustomRVFormattedData* rvData, int itemNo, const TRVRawByteString& word) {
  if (rvData->GetItemOptions(itemNo) & rvioUnicode) return RawUnicodeToString(word);
  // The length in bytes depends on the item: a two-letter word takes four bytes in a Unicode item
  // but two in a single-byte code page, so raw words must not be measured or compared across
  // items.
  return CodePageToUnicode(rvData->GetItemCodePage(itemNo), word);
}

}  // namespace

void TCustomDaruZade::GetWordAt(int x, int y, TCustomRVFormattedData*& rvData, int& itemNo, QString& word) const {
  TRVRawByteString raw;
  GetWordAtR(x, y, rvData, itemNo, raw);
  // Decoding reads the options and code page of the item, so both the document and the index must
  // be valid first. When no item is found, the word is set to empty rather than left with the
  // caller's old value.
  word = rvData && itemNo >= 0 ? WordText(rvData, itemNo, raw) : QString();
}

QString TCustomDaruZade::GetWordAtW(int x, int y) const {
  QString word;
  // Null and -1 are set in advance, so the "no item" test in GetWordAt holds even if the lookup
  // leaves these outputs alone.
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -1;
  GetWordAt(x, y, rvData, itemNo, word);
  return word;
}

QString TCustomDaruZade::GetWordAt(int x, int y) const { return GetWordAtW(x, y); }

TRVAnsiString TCustomDaruZade::GetWordAtA(int x, int y) const {
  TRVRawByteString raw;
  TCustomRVFormattedData* rvData = nullptr;
  int itemNo = -1;
  GetWordAtR(x, y, rvData, itemNo, raw);
  // Only a word from a Unicode item needs conversion, and it goes to that item's own code page, so
  // words from two items may come back in different code pages.
  if (rvData && itemNo >= 0 && (rvData->GetItemOptions(itemNo) & rvioUnicode))
    return RawUnicodeToAnsi(rvData->GetItemCodePage(itemNo), raw);
  // Reached for an 8-bit item, whose bytes are already in the wanted form, and also when no item
  // was found.
  return raw;
}

// ---------------------------------------------------------------------------------------------------------------
// Styles in use, soft page breaks, list markers

void TCustomDaruZade::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles) {
  RVData->DeleteUnusedStyles(textStyles, paraStyles, listStyles);
}
// First half of a two-step removal: the same data object is filled here and then passed to
// DeleteMarkedStyles, so marking has to come first. DeleteUnusedStyles is the single-call form.
void TCustomDaruZade::MarkStylesInUse(TRVDeleteUnusedStylesData& data) { RVData->MarkStylesInUse(data); }
void TCustomDaruZade::DeleteMarkedStyles(TRVDeleteUnusedStylesData& data) { RVData->DeleteMarkedStyles(data); }

// Carries the page division of a print object over to this control's document. A print object
// without a page list counts as zero pages. No repaint is requested here, unlike in
// ClearSoftPageBreaks.
void TCustomDaruZade::AssignSoftPageBreaks(TCustomRVPrint& rvPrint) {
  TCustomMainPtblRVData& pages = rvPrint.rv->MainData();
  RVData->AssignSoftPageBreaks(pages, pages.Pages ? pages.Pages->Count() : 0);
}

void TCustomDaruZade::ClearSoftPageBreaks() {
  // The repaint is requested only when the document reports that it had breaks to remove, so
  // repeated calls cost no painting.
  if (RVData->ClearSoftPageBreaks()) viewport()->update();
}

int TCustomDaruZade::SetListMarkerInfo(int itemNo, int listNo, int listLevel, int startFrom, int paraNo,
                                       bool useStartFrom) {
  return RVData->SetListMarkerInfo(itemNo, listNo, listLevel, startFrom, paraNo, useStartFrom);
}
void TCustomDaruZade::RemoveListMarker(int itemNo) { RVData->RemoveListMarker(itemNo); }
int TCustomDaruZade::GetListMarkerInfo(int itemNo, int& listNo, int& listLevel, int& startFrom, bool& useStartFrom) {
  return RVData->GetListMarkerInfo(itemNo, listNo, listLevel, startFrom, useStartFrom);
}

// Recomputes the text shown by the list markers, which is built from the styles and so goes stale
// when these change. Does nothing when there is no marker list or no linked style, and requests
// neither layout nor repaint.
void TCustomDaruZade::RefreshListMarkers() {
  if (TRVMarkerList* markers = RVData->GetMarkers(false); markers && FStyle) markers->RecalcDisplayStrings(FStyle);
}

// Counterpart of RefreshListMarkers for numbered sequences, with the same two conditions: the list
// must exist and a style must be linked.
void TCustomDaruZade::RefreshSequences() {
  if (TRVSeqList* seqs = RVData->GetSeqList(false); seqs && FStyle) seqs->RecalcDisplayStrings(FStyle);
}

}  // namespace tavrino::rv
