// The document in its tree (parents, traversal, positions, moving and joining items) and the services it
// offers the export writers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include "richtext/base/rvbitmap.h"
#include "platform/base/safefile.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// ---- the tree

void TCustomRVData::GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) {
  parentItemNo = -1;
  location.reset();
}

// Each document passes the question to its absolute root. The test against this ends the
// recursion, so a root that doesn't override the method gives an empty string.
QString TCustomRVData::GetNoteText() {
  TCustomRVData* root = GetAbsoluteRootData();
  return root != this ? root->GetNoteText() : QString();
}

// Forwarded to the root like GetNoteText. A root without its own override answers null, whatever
// allowCreate says, so callers must check the result.
TRVDocParameters* TCustomRVData::GetDocParameters(bool allowCreate) {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetDocParameters(allowCreate) : nullptr;
}

TRVRTFReaderProperties* TCustomRVData::GetRTFReadProperties() {
  TCustomRVData* root = GetRootData();
  return root != this ? root->GetRTFReadProperties() : nullptr;
}

void TCustomRVData::AfterReadNote(TCustomRVData*, int) {
  // Only a page-layout extension (GetScaleDaruZadeInterface) wants to know; none is ever attached.
}

void TCustomRVData::DoBeforeSaving() {
  // As AfterReadNote: the extension that would be told is never attached.
}

// An empty document gives 0, which is not a valid index there, so callers still have to check
// ItemCount before using the result.
void TCustomRVData::AdjustInItemsRange(int& itemNo) const {
  itemNo = std::clamp(itemNo, 0, std::max(ItemCount() - 1, 0));
}

int TCustomRVData::GetFirstParaItem(int itemNo) const {
  while (itemNo > 0 && !IsParaStart(itemNo)) --itemNo;
  // Only a negative itemNo is changed here. Item 0 ends the walk without being asked whether it
  // starts a paragraph.
  return std::max(itemNo, 0);
}

// Gives the index of the list marker that opens the item's paragraph. The answer is -1 when there
// is none, when itemNo is out of range, and also when itemNo is the marker itself.
int TCustomRVData::GetParaListMarkerBefore(int itemNo) const {
  if (itemNo < 0 || itemNo >= ItemCount()) return -1;
  const int first = GetFirstParaItem(itemNo);
  return first != itemNo && GetItem(first)->StyleNo == rvsListMarker ? first : -1;
}

// Works as GetFirstParaItem but stops at any item that begins a new line, so the range can be
// shorter than the paragraph.
int TCustomRVData::GetFirstParaSectionItem(int itemNo) const {
  while (itemNo > 0 && !IsFromNewLine(itemNo)) --itemNo;
  return std::max(itemNo, 0);
}

// Widens a range to whole paragraphs, both ends inclusive. With paragraphs starting at items 0, 3
// and 5, the range 1 to 3 becomes 0 to 4: the scan starts at 4, stops at 5 and steps back one.
void TCustomRVData::ExpandToPara(int itemNo1, int itemNo2, int& firstItemNo, int& lastItemNo) const {
  firstItemNo = GetFirstParaItem(itemNo1);
  lastItemNo = itemNo2 + 1;
  while (lastItemNo < ItemCount() && !IsParaStart(lastItemNo)) ++lastItemNo;
  --lastItemNo;
}

void TCustomRVData::ExpandToParaSection(int itemNo1, int itemNo2, int& firstItemNo, int& lastItemNo) const {
  firstItemNo = GetFirstParaSectionItem(itemNo1);
  lastItemNo = itemNo2 + 1;
  while (lastItemNo < ItemCount() && !IsFromNewLine(lastItemNo)) ++lastItemNo;
  --lastItemNo;
}

// Text is hidden by its actual style, other items by their own flag, and a list marker by what
// follows it on its line. A marker with nothing after it on its line therefore counts as hidden.
bool TCustomRVData::IsHiddenItem(int itemNo) const {
  TCustomRVItemInfo* item = GetItem(itemNo);
  if (item->StyleNo >= 0) {
    const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
    const int styleNo = GetActualStyle(item);
    // Without a style object, or with a style index out of range, text counts as visible.
    return style && styleNo >= 0 && styleNo < style->TextStyles().Count() &&
           style->TextStyles().Items(styleNo)->IsHidden();
  }
  const auto* nonText = dynamic_cast<const TRVNonTextItemInfo*>(item);
  if (nonText && nonText->Hidden) return true;
  if (item->StyleNo != rvsListMarker) return false;
  // A marker shows nothing when nothing after it on its line shows.
  for (int i = itemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i)
    if (!IsHiddenItem(i)) return false;
  return true;
}

// The paragraph's last item decides. Starting at item 3 with the next paragraph at 6, the scan
// stops at 6 and item 5 is asked.
bool TCustomRVData::IsHiddenParaEnd(int firstItemNo) const {
  int i = firstItemNo + 1;
  while (i < ItemCount() && !IsParaStart(i)) ++i;
  return IsHiddenItem(i - 1);
}

// Positions count from 1, while QTextBoundaryFinder counts from 0, hence the shifts by one.
// Unicode text moves by whole graphemes: for "e", a combining accent and "x", position 1 leads to
// 3, never between the letter and its accent. Other text moves by one.
int TCustomRVData::NextCharPosInItem(const TRVRawByteString& s, int itemNo, int pos) const {
  if (!IsWinNTFamily || !(GetItem(itemNo)->ItemOptions & rvioUnicode)) return pos + 1;
  const QString text = RawUnicodeToString(s);
  if (pos < 1 || pos > text.size()) return pos + 1;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(pos - 1);
  const qsizetype next = finder.toNextBoundary();
  return next < 0 ? int(text.size()) + 1 : int(next) + 1;
}

// The reverse of NextCharPosInItem: in the same three-unit text, position 3 leads back to 1.
// Unicode text never gives less than 1, but the plain branch returns 0 for position 1, so callers
// must allow for that.
int TCustomRVData::PrevCharPosInItem(const TRVRawByteString& s, int itemNo, int pos) const {
  if (!IsWinNTFamily || !(GetItem(itemNo)->ItemOptions & rvioUnicode)) return pos - 1;
  const QString text = RawUnicodeToString(s);
  if (pos <= 1) return 1;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(std::min<qsizetype>(pos - 1, text.size()));
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? 1 : int(previous) + 1;
}

// Walks the document depth first: each item is reported before the documents nested in it. When
// proc clears continueEnum, the false result passes up through every level of the recursion and
// ends the whole walk. userData1 is one variable shared by all levels.
bool TCustomRVData::EnumItems(const TRVEnumItemsProc& proc, int& userData1, const QString& userData2) {
  bool continueEnum = true;
  for (int i = 0; i < ItemCount() && continueEnum; ++i) {
    proc(this, i, userData1, userData2, continueEnum);
    if (!continueEnum) break;
    TCustomRVItemInfo* item = GetItem(i);
    // The same store goes to the rvdFirst call and to the rvdNext calls after it, so it has to
    // outlive the inner loop.
    std::unique_ptr<TRVStoreSubRVData> store;
    for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub && continueEnum;
         sub = item->GetSubRVData(store, rvdNext))
      continueEnum = sub->GetRVData()->EnumItems(proc, userData1, userData2);
  }
  return continueEnum;
}

// Orders two positions that may lie in different nested documents: the result is negative, zero or
// positive as the first comes before, at or after the second. Both are raised to the nearest
// document that holds them both and compared there.
int TCustomRVData::ComparePositions(int itemNo, TCustomRVData* otherRVData, int otherItemNo) {
  struct Position {
    TCustomRVData* Data;
    int ItemNo;
    std::unique_ptr<TRVStoreSubRVData> Location;
  };
  // Moves a position up to the item of its parent document that holds it; False at the top.
  auto climb = [](Position& p) {
    TCustomRVData* parent = p.Data->GetAbsoluteParentData();
    if (!parent) return false;
    int parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    p.Data->GetParentInfo(parentItemNo, location);
    p = {parent->GetSourceRVData(), parentItemNo, std::move(location)};
    return true;
  };
  Position a{GetSourceRVData(), itemNo, nullptr};
  Position b{otherRVData->GetSourceRVData(), otherItemNo, nullptr};
  // For each level of a, b climbs all the way to the top before a moves up one. If a is in a cell
  // of root item 2 and b is root item 5, b cannot climb, a becomes root item 2, and the result is
  // 2 - 5 = -3. Two positions with no common document raise an error.
  while (a.Data != b.Data) {
    if (climb(b)) continue;
    if (!climb(a)) RaiseRVError(TRVError::ComparingPositions);
    // b has reached the top by now, so it starts again from its own document to be tried against
    // a's new level.
    b = {otherRVData->GetSourceRVData(), otherItemNo, nullptr};
  }
  if (a.ItemNo != b.ItemNo) return a.ItemNo - b.ItemNo;
  // Both positions lead to the same item. Two nested places are compared by their locations; a
  // place inside the item comes after the item itself.
  if (a.Location && b.Location) return a.Location->Compare(*b.Location);
  if (a.Location) return 1;
  if (b.Location) return -1;
  return 0;
}

// ---- moving items

void TCustomRVData::UpdateItemsPaletteInfo() {
  // A document that shares its items leaves them untouched here.
  if (ShareItems()) return;
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->UpdatePaletteInfo(GetDoInPaletteMode(), false);
}

// Does nothing unless this document is set to share. Its own content is cleared first, since
// afterwards FItems refers to the source's list.
void TCustomRVData::ShareItemsFrom(TCustomRVData& source) {
  if (!ShareItems()) return;
  Clear();
  FItems = source.FItems;
}

// Unlike ShareItemsFrom, this neither tests ShareItems nor calls Clear, so the content held before
// is not cleared by this call.
void TCustomRVData::AssignItemsFrom(TCustomRVData& source) { FItems = source.FItems; }

// Copies the items and leaves the source as it was; DrainFrom is the variant that moves them. The
// tag check comes before the first copy, so a mismatch changes nothing.
void TCustomRVData::AppendFrom(TCustomRVData& source) {
  if (TagsArePChars() != source.TagsArePChars()) RaiseRVError(TRVError::TagsTypesMismatch);
  for (int i = 0; i < source.ItemCount(); ++i) {
    std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(*source.GetItem(i), this, true);
    // A clone that reports itself invalid is destroyed and left out, and the rest of the source is
    // still appended.
    if (!copy->GetBoolValue(rvbpValid)) {
      DestroyItemObject(copy.release(), false);
      continue;
    }
    if (copy->SameAsPrev()) copy->ParaNo = -1;
    AddItemR(source.GetItemTextR(i), std::move(copy), true);
  }
  // The bookmark after the source's last item goes with the copy, as DrainFrom moves it; a document that
  // has one of its own waiting keeps that one.
  if (source.NotAddedCP && !NotAddedCP) {
    NotAddedCP = source.NotAddedCP->CreateCopy(TagsArePChars()).release();
    ++CPCount;
  }
}

// Moves the items themselves, without cloning, and leaves the victim empty. A null victim is
// ignored, and differing tag kinds raise an error before anything moves.
void TCustomRVData::DrainFrom(TCustomRVData* victim) {
  if (!victim) return;
  if (TagsArePChars() != victim->TagsArePChars()) RaiseRVError(TRVError::TagsTypesMismatch);
  for (int i = 0; i < victim->ItemCount(); ++i) {
    // A marker leaves the victim's marker list; adding it here registers it in this document's.
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(victim->GetItem(i)))
      if (marker->GetIndexInList(victim->GetMarkers(false)) >= 0) victim->DeleteMarkerFromList(marker, true);
    // Ownership passes to this pointer while the victim's list still holds the same item. That is
    // why the list is emptied after the loop and before victim->Clear(), which would otherwise
    // meet items that now belong here.
    std::unique_ptr<TCustomRVItemInfo> item(victim->GetItem(i));
    if (item->SameAsPrev()) item->ParaNo = -1;
    AddItemR(victim->GetItemTextR(i), std::move(item), true);
  }
  // The items (and their checkpoints, taken over above) are this document's now.
  victim->ItemList().Clear();
  // Only one checkpoint can wait for a next item. The victim's is taken over if this document has
  // none waiting, and deleted otherwise.
  if (victim->NotAddedCP) {
    if (!NotAddedCP) {
      NotAddedCP = victim->NotAddedCP;
      ++CPCount;
    } else {
      delete victim->NotAddedCP;
    }
  }
  // The victim must forget its checkpoints before Clear runs, because they now belong to this
  // document or are already deleted.
  victim->FirstCP = victim->LastCP = victim->NotAddedCP = nullptr;
  victim->CPCount = 0;
  victim->State |= rvstPreserveSoftPageBreaks;
  victim->Clear();
  victim->State &= ~TRVStates(rvstPreserveSoftPageBreaks);
}

// Lets each item prepare for entering rvData. The text is then written to both the list and the
// item's own ItemText, so the two agree whatever Inserting did with it.
void TCustomRVData::Inserting(TCustomRVData* rvData, bool safe) {
  for (int i = 0; i < ItemCount(); ++i) {
    TRVRawByteString text = GetItemTextR(i);
    GetItem(i)->Inserting(rvData, text, safe);
    ItemList().SetItemText(i, text);
    GetItem(i)->ItemText = text;
  }
}

void TCustomRVData::Beep() {
  const TRVStyle* style = GetRVStyle();
  if (style && style->UseSound && RVBeepHook) RVBeepHook();
}

// ---- joining items

bool TCustomRVData::CanMergeAdjacentItems(int, TCustomRVItemInfo* item, TCustomRVItemInfo* nextItem,
                                          bool acrossParagraph, bool allowNonText) const {
  // Decides whether two neighbours may become one item; MergeAdjacentItems relies on this answer
  // and repeats none of the checks. acrossParagraph lets nextItem start a new line and still be
  // merged.
  if (!item || !nextItem) return false;
  if (!allowNonText && (item->StyleNo < 0 || nextItem->StyleNo < 0)) return false;
  auto emptyText = [](const TCustomRVItemInfo* it) { return it->StyleNo >= 0 && it->ItemText.isEmpty(); };
  const bool sameLine = acrossParagraph || nextItem->SameAsPrev();
  // An empty text item can be absorbed by a neighbour of any style, with one exception: empty text
  // after a list marker stays, so that the marker keeps an item on its line.
  if ((emptyText(item) || (emptyText(nextItem) && item->StyleNo != rvsListMarker)) && sameLine) return true;
  if (item->StyleNo < 0 || nextItem->StyleNo < 0 || item->StyleNo != nextItem->StyleNo || !sameLine) return false;
  const TRVStyle* style = const_cast<TCustomRVData*>(this)->GetRVStyle();
  const int s1 = GetActualTextStyle(item), s2 = GetActualTextStyle(nextItem);
  const int count = style ? style->TextStyles().Count() : 0;
  if (s1 < 0 || s1 >= count || s2 < 0 || s2 >= count) return false;
  // Joined text keeps only the first item's hint and tag, so these must match. A checkpoint on
  // nextItem also prevents the join, as it would end up in the middle of the text.
  const TFontInfo* font = style->TextStyles().Items(s1);
  if (font->Unicode != style->TextStyles().Items(s2)->Unicode || item->Hint != nextItem->Hint ||
      !SameItemTags(item->Tag, nextItem->Tag, const_cast<TCustomRVData*>(this)->TagsArePChars()) ||
      nextItem->Checkpoint)
    return false;
  if (item->ItemText.isEmpty() || nextItem->ItemText.isEmpty()) return true;
  // Both items have the same StyleNo here, so the first item's protection stands for both.
  return !font->Protection.Has(rvprModifyProtect) && !font->Protection.Has(rvprConcateProtect);
}

// Drops whichever item is empty, or joins the two texts into the first. If both are empty, the
// second one goes. Call it only after CanMergeAdjacentItems has agreed.
void TCustomRVData::MergeAdjacentItems(int itemNo, TCustomRVItemInfo* item, TCustomRVItemInfo* nextItem) {
  if (nextItem->StyleNo >= 0 && nextItem->ItemText.isEmpty()) {
    // The surviving item inherits the checkpoint if it has none. ItemInfo is redirected and the
    // old pointer cleared before FreeItem, so that the checkpoint isn't released with the empty
    // item.
    if (!item->Checkpoint && nextItem->Checkpoint) {
      item->Checkpoint = nextItem->Checkpoint;
      item->Checkpoint->ItemInfo = item;
      nextItem->Checkpoint = nullptr;
    }
    FreeItem(itemNo + 1, false);
    FItems->Delete(itemNo + 1);
  } else if (item->StyleNo >= 0 && item->ItemText.isEmpty()) {
    // The item being removed may be the one that starts the paragraph, so its paragraph properties
    // pass to the item that takes its place.
    nextItem->AssignParaProperties(*item);
    if (!nextItem->Checkpoint && item->Checkpoint) {
      nextItem->Checkpoint = item->Checkpoint;
      nextItem->Checkpoint->ItemInfo = nextItem;
      item->Checkpoint = nullptr;
    }
    FreeItem(itemNo, false);
    FItems->Delete(itemNo);
  } else {
    SetItemTextR(itemNo, item->ItemText + nextItem->ItemText);
    FreeItem(itemNo + 1, false);
    FItems->Delete(itemNo + 1);
  }
}

void TCustomRVData::MergeAdjacentItemsInRange(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, ItemCount() - 1);
  // Going backwards keeps the lower indices valid when an item is removed. With "A", "" and "B" at
  // 0 to 2, the first step drops the empty item and B moves to 1; the next step then compares A
  // with B.
  for (int i = last; i > first; --i) {
    MassSimpleConcateInItem(i);
    if (CanMergeAdjacentItems(i - 1, GetItem(i - 1), GetItem(i), false, true))
      MergeAdjacentItems(i - 1, GetItem(i - 1), GetItem(i));
  }
  // The loop stops above first, so the documents nested in that item are handled here. An empty
  // range skips this.
  if (first <= last) MassSimpleConcateInItem(first);
}

void TCustomRVData::MassSimpleConcateInItem(int itemNo) {
  TCustomRVItemInfo* item = GetItem(itemNo);
  std::unique_ptr<TRVStoreSubRVData> store;
  for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
    sub->GetRVData()->MassSimpleConcateAll();
}

// ---- pictures for export

QString TCustomRVData::GetNextFileName(const QString& imagesPrefix, const QString& path, const QString& ext,
                                       int& imgSaveNo, bool overrideFiles) {
  // A prefix that is a full path stands alone; otherwise it goes under path as it is given.
  const QString base = imagesPrefix.contains(u':') || QDir::isAbsolutePath(imagesPrefix) ? imagesPrefix
                                                                                          : path + imagesPrefix;
  // The number is raised before it is tried, and imgSaveNo keeps the last one used. From 0 with
  // prefix "img" and an existing img1.jpg, the result without overrideFiles is img2.jpg and
  // imgSaveNo is 2. With overrideFiles, an existing file is passed over only when its owner can't
  // write to it.
  QString name;
  // Read-only is the owner's write permission: an access check would let root overwrite anything.
  do {
    ++imgSaveNo;
    name = base + QString::number(imgSaveNo) + ext;
  } while (QFileInfo::exists(name) && (!overrideFiles || !(QFile::permissions(name) & QFileDevice::WriteOwner)));
  return name;
}

QString TCustomRVData::SavePicture(TRVSaveFormat documentSaveFormat, const QString& imgSavePrefix,
                                   const QString& path, int& imgSaveNo, bool overrideFiles, TColor currentFileColor,
                                   const TGraphic& gr) {
  // Writes the picture and returns the location to put into the document, which is built from the
  // prefix's folder and not from path.
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  const bool html = documentSaveFormat == rvsfHTML;
  const bool asItIs = html && handler.IsHTMLGraphic(&gr);
  QString ext = QStringLiteral(".bmp");
  if (html && handler.IsJpegClassAssigned()) ext = asItIs ? u'.' + handler.GetGraphicExt(&gr) : QStringLiteral(".jpg");
  const QString fileName = GetNextFileName(imgSavePrefix, path, ext, imgSaveNo, overrideFiles);
  QString folder = GetPathFolderPart(imgSavePrefix);
  if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  // For a folder "img" and a file saved as /out/img/p3.jpg, this gives img/p3.jpg.
  const QString location = folder + QFileInfo(fileName).fileName();

  auto save = [&fileName](const TGraphic& g) {
    TSafeFileWriter file(fileName);
    g.SaveToStream(file);
    // A failed Commit becomes an exception, so the caller never gets the location of a picture
    // that was not written.
    if (!file.Commit()) throw EStreamError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.ErrorText()));
  };
  // A graphic that HTML can show directly is written unchanged, which avoids flattening it on the
  // page colour and encoding it again.
  if (asItIs) {
    save(gr);
    return location;
  }
  // Everything else is drawn on the colour of the page it sits on (white for none).
  TBitmap bitmap(QImage(gr.Width(), gr.Height(), QImage::Format_RGB32));
  {
    // The canvas lives only in this inner block, so drawing has ended before the bitmap is
    // converted or saved.
    TCanvas canvas(&bitmap.Image);
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? &style->GraphicInterface() : nullptr;
    const TColor color = currentFileColor == clNone ? clWhite : currentFileColor;
    const QRect all(0, 0, gr.Width(), gr.Height());
    if (gi) {
      gi->FillColorRect(canvas, all, color);
      gi->DrawGraphic(canvas, 0, 0, gr);
    } else {
      canvas.FillRect(all, color);
      canvas.Draw(0, 0, gr);
    }
  }
  if (html) {
    std::unique_ptr<TGraphic> jpeg = handler.CreateGraphicByType(rvgtJPEG);
    jpeg->Assign(bitmap);
    save(*jpeg);
  } else {
    save(bitmap);
  }
  return location;
}

QString TCustomRVData::DoSavePicture(TRVSaveFormat documentSaveFormat, TCustomRVData* rvData, int itemNo,
                                     const QString& imgSavePrefix, const QString& path, int& imgSaveNo,
                                     bool overrideFiles, TColor currentFileColor, const TGraphic& gr) {
  // SaveImage2 gets the first chance to store the picture. If it clears doDefault, the location it
  // set is returned as it is and SavePicture isn't called.
  QString location;
  bool doDefault = true;
  SaveImage2(rvData, itemNo, &gr, documentSaveFormat, path, imgSavePrefix, imgSaveNo, location, doDefault);
  if (doDefault)
    location = SavePicture(documentSaveFormat, imgSavePrefix, path, imgSaveNo, overrideFiles, currentFileColor, gr);
  return location;
}

// ---- text for export

void RaiseUnicodeError() { RaiseRVError(TRVError::CantPerformUnicode); }

// Without a style the code page is 0. It matters only when rvsoUTF8 is not set, since UTF-8 output
// ignores it.
QByteArray UnicodeToHTMLText(const QString& s, TRVSaveOptions saveOptions, const TRVStyle* rvStyle) {
  return UnicodeToHTMLTextCP(s, saveOptions, rvStyle ? rvStyle->DefCodePage : 0);
}

QByteArray UnicodeToHTMLTextCP(const QString& s, TRVSaveOptions saveOptions, TRVCodePage codePage) {
  return UnicodeToUTF8OrAnsi(s, saveOptions.Has(rvsoUTF8), codePage);
}

QByteArray UnicodeToUTF8OrAnsi(const QString& s, bool utf8, TRVCodePage codePage) {
  return utf8 ? s.toUtf8() : UnicodeToCodePage(codePage, s);
}

// Splits target in place at the "#" that begins the anchor: "page.html#top" becomes "page.html"
// and "top", and "#top" leaves target empty. If no "#" qualifies, target stays whole and anchor is
// empty.
void SplitURLAnchor(QString& target, QString& anchor) {
  anchor.clear();
  if (target.startsWith(u'#')) {
    anchor = target.mid(1);
    target.clear();
    return;
  }
  qsizetype segmentStart = 0;
  for (qsizetype i = 0; i < target.size(); ++i) {
    if (target[i] != u'#') continue;
    // A "#" counts as the separator only if the text since the previous "#" contains a dot. In
    // "C#/docs/a.htm#s1" the first segment, "C", has none, so the split comes at the second "#"
    // and gives "C#/docs/a.htm" and "s1".
    if (QStringView(target).mid(segmentStart, i - segmentStart).contains(u'.')) {
      anchor = target.mid(i + 1);
      target.truncate(i);
      return;
    }
    segmentStart = i + 1;
  }
}

}  // namespace tavrino::rv
