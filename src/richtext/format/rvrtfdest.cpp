// Destinations, properties, pictures, objects, fields, tables, notes, headers and footers of the RTF reader.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScopedValueRollback>
#include <cmath>
#include <stdexcept>

#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvunits.h"
#include "richtext/format/rvrtfkeywords.h"
#include "richtext/format/rvrtfreader.h"

namespace tavrino::rv {

using namespace rtfkw;

namespace {

// A malformed number in a field instruction ends the parse with rtf_ec_Exception.
struct ERTFFieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Halves a size with ties going to the even number, so the rounding does not drift upward over
// many odd sizes: 21 gives 10, 23 gives 12, and -23 gives -12. Even input divides exactly.
int HalfPoints(int n) {
  const int q = n / 2;
  if (n % 2 == 0) return q;
  return q % 2 == 0 ? q : q + (n > 0 ? 1 : -1);
}

void SetStyleBit(TFontStyles& style, TFontStyle bit, bool on) { style = on ? (style | bit) : (style & ~bit); }

bool IsHeaderFooter(TRVRTFHeaderFooterType t) { return t != rtf_hf_MainText; }

// Reads a whole decimal number, and tries hexadecimal only when that fails and the text starts
// with 0x, so "65" and "0x41" both give 65. Blanks around it are ignored; anything else throws
// instead of returning a default, and a caller that lets it pass ends the parse.
int StrictInt(const QString& s) {
  bool ok = false;
  const QString t = s.trimmed();
  int v = t.toInt(&ok, 10);
  if (!ok && t.startsWith(u"0x", Qt::CaseInsensitive)) v = t.mid(2).toInt(&ok, 16);
  if (!ok) throw ERTFFieldError("malformed number in a field");
  return v;
}

// Percent escapes with two hexadecimal digits become characters, except carriage return and line feed.
QString DecodePercent(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The bound lets an escape end exactly at the last character: in "a%20" the percent sign is at
    // 1, the size is 4, and 1 + 2 is still inside.
    if (s[i] == u'%' && i + 2 < s.size()) {
      bool ok = false;
      const int v = s.mid(i + 1, 2).toInt(&ok, 16);
      // A refused or malformed escape falls through to the plain copy below, so "%0A" stays as its
      // three characters. An accepted one gives one character of that code, and the two digits are
      // stepped over.
      if (ok && v != 10 && v != 13) {
        out += QChar(v);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A device-dependent bitmap of 1, 24 or 32 bits a pixel; null for any other or for too few bytes.
QImage DeviceBitmap(const TRVRTFPicture& pic) {
  // Planes and bits per plane are folded into one depth. A missing plane count of 0 is taken as 1,
  // or the depth would become 0 and the picture would be refused.
  const int w = pic.PicW, h = pic.PicH, bpp = pic.WBMBitsPixel * std::max(pic.WBMPlanes, 1);
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || (bpp != 1 && bpp != 24 && bpp != 32)) return {};
  // Without a stated row size, rows are padded to whole 16-bit words: 10 pixels of 1 bit need (10
  // + 15) / 16 = 1 word, 2 bytes, and 5 pixels of 24 bits need 15 bytes, padded to 16.
  const qint64 rowBytes = pic.WBMWidthBytes > 0 ? pic.WBMWidthBytes : ((qint64(w) * bpp + 15) / 16) * 2;
  const QByteArray& data = pic.FData->data();
  // Both tests guard the pixel loop, which has no checks of its own: the data must hold all rows,
  // and a stated row size must be wide enough for the width in pixels. The 64-bit row size keeps
  // the products from overflowing.
  if (rowBytes * h > data.size() || rowBytes * 8 < qint64(w) * bpp) return {};
  QImage image(w, h, QImage::Format_RGB32);
  // Rows are taken from top to bottom. In 1-bit rows the leftmost pixel is the highest bit, so
  // pixel 10 is bit 5 of byte 1; deeper pixels are stored blue, green, red, and the fourth byte of
  // a 32-bit pixel is ignored.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(data.constData() + rowBytes * y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      if (bpp == 1)
        out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      else
        out[x] = qRgb(row[x * (bpp / 8) + 2], row[x * (bpp / 8) + 1], row[x * (bpp / 8)]);
    }
  }
  return image;
}

}  // namespace

// Finds the level that the keywords now being read belong to: the newest level of the newest list.
// ChangeDest appends lists and levels as their groups open, so "last" means "current" while the
// list table is read. Null when there is no list or it has no level yet, so callers must test it.
TRVRTFListLevel97* TRVRTFReader::LastListLevel() {
  TRVRTFList97* list = FListTable.GetLastList();
  if (!list || list->Count() == 0) return nullptr;
  return &list->Items(list->Count() - 1);
}

// An index outside the table returns false and leaves the color as it was. Most callers ignore the
// result and rely on that: a bad index keeps the earlier color instead of setting a wrong one.
bool TRVRTFReader::ColorAt(int index, TColor& color) const {
  if (index < 0 || index >= int(FColorTable.size())) return false;
  color = FColorTable[size_t(index)];
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Destinations

TRVRTFErrorCode TRVRTFReader::ChangeDest(int code) {
  TRVRTFReaderState& st = FRTFState;
  TRTFrds& d = st.rds;
  // Inside "upr" every keyword but "ud" is ignored, and ChangeProp ignores properties there too.
  // "ud" takes over the destination of the nearest saved state that is not "upr" itself, so its
  // content is read as if it stood directly in the surrounding group.
  if (d == rdsUpr) {
    if (code == idUd) {
      for (size_t i = SaveList.size(); i-- > 0;)
        if (SaveList[i]->rds != rdsUpr) {
          d = SaveList[i]->rds;
          break;
        }
    }
    return rtf_ec_OK;
  }
  // A skipped destination stays skipped for the groups inside it, so a known keyword nested in
  // unknown content cannot switch reading back on.
  if (d == rdsSkip) return rtf_ec_OK;
  switch (code) {
    case idShpPict:
      d = rdsShpPict;
      break;
    case idNonShpPict:
      // The fallback picture is read only if the preferred one did not reach the document;
      // EndPicture records that in ShpPictInserted. Without this test the same picture could
      // appear twice.
      d = ShpPictInserted ? rdsSkip : rdsNorm;
      break;
    case idPict:
      // FPicture is still set only while a picture group is open, so a picture inside a picture is
      // an error. EndPicture frees it, which is what lets the next picture start.
      if (FPicture) return rtf_ec_InvalidPicture;
      // Counted even when nobody takes pictures, as the number identifies the picture in the
      // PictureNotDecoded warning.
      ++FPictureCount;
      if (OnNewPicture) {
        FPicture = std::make_unique<TRVRTFPicture>();
        // Must run before the destination is overwritten below, as the old destination is the only
        // sign that this picture came from the preferred group.
        FPicture->ShpPict = d == rdsShpPict;
      }
      d = rdsPict;
      PicHexStrt = true;
      PicHexVal = 0;
      break;
    case idFontTbl:
      FFontTable.Clear();
      d = rdsFontTable;
      break;
    case idStyleSheet:
      FStyleSheet.Clear();
      d = OnStyleSheet ? rdsStyleSheet : rdsSkip;
      break;
    case idColorTbl:
      FColorTable.clear();
      // The table starts with one open entry that means "automatic". ChangeProp replaces this mark
      // with 0 on the first color component, so an entry that gets no component keeps the
      // automatic meaning, which later code tests for.
      FColorTable.push_back(clWindowText);
      d = rdsColorTable;
      break;
    case idBkmkStart:
      // Text still pending goes out first, so that the bookmark starts after it and not before.
      AddChar(0, true, true);
      st.BmkStartName.clear();
      d = rdsBmkStart;
      FTmpString.clear();
      break;
    case idInfo:
      d = rdsInfo;
      break;
    case idAuthor:
    case idTitle:
    case idDocComm:
      if (d == rdsInfo) {
        d = code == idAuthor ? rdsAuthor : code == idTitle ? rdsTitle : rdsDocComm;
        FTmpString.clear();
      } else {
        d = rdsSkip;
      }
      break;
    case idField:
      AddChar(0, true, true);
      d = rdsField;
      break;
    case idFldInst:
      // The instruction state is emptied here, as the code is gathered piece by piece and
      // leftovers from an earlier field would be joined to it. Outside a field group the keyword
      // leaves the destination unchanged.
      if (d == rdsField) {
        st.FieldCode.clear();
        FTmpString.clear();
        st.FieldInserted = false;
        st.FieldPictureIncluded = false;
        st.InvalidFieldPicture.reset();
        d = rdsFldInst;
      }
      break;
    case idFldRslt:
      // The stored result is skipped when the field itself was already handed to the document, as
      // SeqField does; otherwise its text is read as normal text and stands for the field.
      if (st.FieldInserted) {
        d = rdsSkip;
        st.FieldInserted = false;
      } else {
        d = rdsNorm;
      }
      break;
    case idNestTableProps:
      d = rdsNorm;
      break;
    case idHeader:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_Header);
    case idFooter:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_Footer);
    case idHeaderL:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_HeaderL);
    case idFooterL:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_FooterL);
    case idHeaderF:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_HeaderF);
    case idFooterF:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartHeaderFooter(rtf_hf_FooterF);
    case idFootnote:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return StartNote();
    case idPn:
      d = rdsPN;
      // Each numbering group starts from fresh marker properties, which NumberingProp then fills
      // while the destination is rdsPN.
      FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
      break;
    case idPnTxtA:
    case idPnTxtB:
      d = d == rdsPN ? (code == idPnTxtA ? rdsPNTextAfter : rdsPNTextBefore) : rdsSkip;
      break;
    case idListTable:
      FListTable.Clear();
      ++FListTablesRead;
      d = rdsListTable;
      break;
    case idList:
      // Lists, levels, overrides and override levels work alike: the keyword is accepted only
      // directly inside its parent destination, appends an empty item, and later properties go to
      // the last item. Anywhere else the group is skipped, so misplaced properties cannot change
      // an earlier item.
      if (d == rdsListTable) {
        FListTable.AddNew();
        d = rdsList;
      } else {
        d = rdsSkip;
      }
      break;
    case idListName:
      if (d == rdsList) d = rdsListName;
      break;
    case idListLevel:
      if (d == rdsList && FListTable.GetLastList()) {
        FListTable.GetLastList()->AddNew();
        d = rdsListLevel;
      } else {
        d = rdsSkip;
      }
      break;
    case idLevelText:
    case idLevelNumbers:
      d = d == rdsListLevel ? (code == idLevelText ? rdsListLevelText : rdsListLevelNumbers) : rdsSkip;
      break;
    case idListOverrideTable:
      FListOverrideTable.Clear();
      d = rdsLOTable;
      break;
    case idListOverride:
      if (d == rdsLOTable) {
        FListOverrideTable.AddNew();
        d = rdsLO;
      } else {
        d = rdsSkip;
      }
      break;
    case idLfoLevel:
      if (d == rdsLO && FListOverrideTable.GetLastOverride()) {
        FListOverrideTable.GetLastOverride()->AddNew();
        d = rdsLOLevel;
      } else {
        d = rdsSkip;
      }
      break;
    case idObject:
      // Without an object handler the group is read as normal text, so its result still shows in
      // place of the object.
      if (OnNewObject) {
        d = rdsObject;
        FObject = std::make_unique<TRVRTFObject>();
      } else {
        d = rdsNorm;
      }
      break;
    case idObjData:
      if (d == rdsObject && FObject) {
        d = rdsObjData;
        // Cleared before the data are read and set again by EndObjectData from the handler's
        // answer. The "result" group after it is then skipped for an inserted object and read as
        // text for a refused one.
        ObjectInserted = false;
        PicHexStrt = true;
        PicHexVal = 0;
      } else {
        d = rdsSkip;
      }
      break;
    case idResult:
      d = ObjectInserted ? rdsSkip : rdsNorm;
      break;
    case idUpr:
      d = rdsUpr;
      break;
    default:  // "ud" outside "upr" and the skipped destinations
      d = rdsSkip;
      break;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndDestination() {
  TRVRTFReaderState& st = FRTFState;
  switch (st.rds) {
    case rdsFontTable:
      // The last font has no following font keyword to finish its name, so the name is taken here,
      // before the loop looks at the names.
      TakeFontName();
      for (int i = 0; i < FFontTable.Count(); ++i) {
        TRVRTFFont& f = FFontTable[i];
        // Names such as "Arial Cyr" carry the charset in words. With charset 204 the suffix is "
        // cyr", compared without regard to case, and the name becomes "Arial". The blank is part
        // of the suffix, so a name that merely ends in the same letters is kept.
        const char* word = f.Charset == 161   ? "greek"
                           : f.Charset == 162 ? "tur"
                           : f.Charset == 186 ? "baltic"
                           : f.Charset == 204 ? "cyr"
                           : f.Charset == 238 ? "ce"
                                              : nullptr;
        if (!word) continue;
        const QString suffix = u' ' + QLatin1String(word);
        if (f.Name.size() > suffix.size() - 1 && f.Name.endsWith(suffix, Qt::CaseInsensitive))
          f.Name.chop(suffix.size());
      }
      break;
    case rdsStyleSheet:
      // Entries may refer to styles defined after them, so this waits until the whole sheet is
      // read; it must also come before the handler, which looks at the finished sheet.
      FStyleSheet.CalculateLinks();
      if (OnStyleSheet) OnStyleSheet(*this);
      break;
    case rdsStyleSheetEntry:
      if (TRVRTFStyleSheetEntry* e = FStyleSheet.Last()) TakeTmpString(e->Name);
      FTmpString.clear();
      break;
    case rdsPict:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return EndPicture();
    case rdsObject:
      // The object outlives its data group, which lies inside this one, and is freed only here.
      // EndObjectData therefore hands it out but does not release it.
      FObject.reset();
      break;
    case rdsObjData:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return EndObjectData();
    case rdsBmkStart:
      TakeTmpString(st.BmkStartName);
      if (OnBookmarkStart) OnBookmarkStart(*this, st.BmkStartName);
      st.BmkStartName.clear();
      break;
    case rdsAuthor:
      TakeTmpString(FDocProps.Author);
      break;
    case rdsTitle:
      TakeTmpString(FDocProps.Title);
      break;
    case rdsDocComm:
      TakeTmpString(FDocProps.Comments);
      break;
    case rdsField:
      return EndField();
    case rdsFldInst:
      return ProcessFieldInstruction();
    case rdsListLevelText:
      if (TRVRTFListLevel97* level = LastListLevel(); level && !level->Text.isEmpty()) {
        // The first character of a level text is its length, so 1 plus that many characters are
        // kept. A text of length 2 keeps 3 characters, which drops the closing ";". The wide copy
        // is cut by its own length character.
        level->Text.truncate(1 + level->Text[0].unicode());
        if (!level->TextW.isEmpty()) level->TextW.truncate(1 + level->TextW[0].unicode());
      }
      break;
    case rdsListLevelNumbers:
      // The whole list of placeholder positions, less the closing ";".
      if (TRVRTFListLevel97* level = LastListLevel(); level && level->Numbers.endsWith(';')) level->Numbers.chop(1);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Properties

TRVRTFErrorCode TRVRTFReader::ChangeProp(int code, int n, bool fParam) {
  TRVRTFReaderState& st = FRTFState;
  const TRTFrds d = st.rds;
  if (d == rdsSkip || d == rdsUpr) return rtf_ec_OK;
  // The destination gets the keyword first. Most cases here return, so the same code can mean
  // something else per destination: ipLi inside a list level never reaches the paragraph. The font
  // table and the style sheet entry use break for keywords they don't know, which lets character
  // and paragraph formatting go on to the general switch below.
  switch (d) {
    case rdsColorTable:
      if (!FColorTable.empty() && (code == ipRed || code == ipGreen || code == ipBlue)) {
        TColor& c = FColorTable.back();
        // The components are combined with OR, so the automatic mark must become 0 first or its
        // bits would mix in. Red 255 and green 128 give 255 | 128 << 8 = 33023, in whatever order
        // they come.
        if (c == clWindowText) c = 0;
        c |= TColor(uint32_t(n) << (code == ipRed ? 0 : code == ipGreen ? 8 : 16));
      }
      return rtf_ec_OK;
    case rdsPict:
      if (FPicture) PictureProp(code, n);
      return rtf_ec_OK;
    case rdsObject:
      if (FObject) {
        if (code == ipObjType) FObject->ObjType = TRVRTFObjectType(n);
        if (code == ipObjW) FObject->WidthTw = n;
        if (code == ipObjH) FObject->HeightTw = n;
      }
      return rtf_ec_OK;
    case rdsPN:
    case rdsPNSecLvl:
      return NumberingProp(code, n);
    case rdsList:
      if (TRVRTFList97* list = FListTable.GetLastList()) {
        if (code == ipListId) list->Id = n;
        if (code == ipListSimple) list->Simple = n != 0;
      }
      return rtf_ec_OK;
    case rdsListLevel:
      ListLevelProp(code, n);
      return rtf_ec_OK;
    case rdsLO:
      if (TRVRTFListOverride97* lo = FListOverrideTable.GetLastOverride()) {
        // The list id is turned into an index at once, so the list table must have been read
        // before the override table.
        if (code == ipListId) lo->ListIndex = FListTable.FindList(n);
        if (code == ipListOverrideCount) lo->OverrideCount = n;
        if (code == ipLs) lo->Number = n;
      }
      return rtf_ec_OK;
    case rdsLOLevel:
      if (TRVRTFListOverride97* lo = FListOverrideTable.GetLastOverride())
        if (TRVRTFListOverrideLevel97* level = lo->GetLastLevel()) {
          if (code == ipLevelStartAt) level->Start = n;
          if (code == ipListOverrideStartAt) level->UseStart = true;
        }
      return rtf_ec_OK;
    case rdsFontTable:
      if (code == ipF) {
        // A font number opens the next font, so the name gathered until now belongs to the
        // previous one and is taken before the new entry is added. Family and charset then apply
        // to the last entry added.
        TakeFontName();
        FFontTable.Add(n);
        FTmpString.clear();
        return rtf_ec_OK;
      }
      if (FFontTable.Count() > 0) {
        TRVRTFFont& font = FFontTable[FFontTable.Count() - 1];
        if (code == ipFontFamily) font.Family = TRVRTFFontFamily(n);
        // A charset that does not fit in 0 to 255 is stored as 77.
        if (code == ipFCharset) font.Charset = (n >= 0 && n <= 255) ? n : 77;
      }
      if (code == ipFontFamily || code == ipFCharset) return rtf_ec_OK;
      break;
    case rdsStyleSheetEntry:
      if (TRVRTFStyleSheetEntry* e = FStyleSheet.Last()) {
        switch (code) {
          case ipS:
          case ipCs:
          case ipDs:
          case ipTs:
            e->Number = n;
            e->StyleType = code == ipS ? rtf_sst_Par : code == ipCs ? rtf_sst_Char : code == ipDs ? rtf_sst_Sect
                                                                                                  : rtf_sst_Table;
            // Whatever text came before the style number is not part of the name, which
            // EndDestination takes from this buffer.
            FTmpString.clear();
            return rtf_ec_OK;
          case ipSBasedOn:
            e->BasedOnNumber = n;
            return rtf_ec_OK;
          case ipSNext:
            e->NextNumber = n;
            return rtf_ec_OK;
          case ipSLink:
            e->LinkNumber = n;
            return rtf_ec_OK;
          case ipAdditive:
            e->Additive = true;
            return rtf_ec_OK;
          case ipSHidden:
            e->Hidden = true;
            return rtf_ec_OK;
          case ipSQFormat:
            e->QuickAccess = true;
            return rtf_ec_OK;
          case ipV:
            // Set directly and not through HiddenKeyword: a style definition has no document text
            // that would have to be sent out before the change.
            st.CharProps.Hidden = n != 0;
            return rtf_ec_OK;
          default:
            break;
        }
      }
      break;
    default:
      break;
  }

  TRVRTFCharProperties& c = st.CharProps;
  TRVRTFParaProperties& p = st.ParaProps;
  switch (code) {
    case ipU:
      return UnicodeKeyword(n);
    case ipUC:
      c.SkipAnsiCount = n;
      break;
    case ipAnsiCpg:
      FCodePage = n;
      FCodePageDeclared = true;
      break;
    case ipPage:
      if (OnRequiredPageBreak) {
        // The text before the break is sent first, and a failure there stops the break from being
        // reported.
        if (TRVRTFErrorCode ec = AddChar(0, true, true); ec != rtf_ec_OK) return ec;
        OnRequiredPageBreak(*this);
      }
      break;
    case ipV:
      return HiddenKeyword(n != 0);
    case ipBold:
      SetStyleBit(c.Style, fsBold, n != 0);
      break;
    case ipItalic:
      SetStyleBit(c.Style, fsItalic, n != 0);
      break;
    case ipStrike:
      SetStyleBit(c.Style, fsStrikeOut, n != 0);
      break;
    case ipUl:
    case ipUlNone:
      SetStyleBit(c.Style, fsUnderline, n != 0);
      c.UnderlineType = rtf_rvut_Normal;
      break;
    case ipUlKind:
      SetStyleBit(c.Style, fsUnderline, n != 0);
      // A kind out of range still switches the underline on or off through the line above, but
      // keeps the previous type; 0 removes the underline and leaves the type alone.
      if (n > 0 && n <= rtf_rvut_ThickDashDotDotted) c.UnderlineType = TRVRTFUnderlineType(n);
      break;
    case ipUlc:
      ColorAt(n, c.UnderlineColor);
      break;
    case ipCharBiDi:
      c.BiDiMode = TRVRTFBiDiMode(n);
      break;
    case ipCharScaleX:
      c.CharScaleX = n;
      break;
    case ipExpndTw:
      c.CharSpacingTw = n;
      break;
    case ipSScript:
      c.SScriptType = TRVRTFSScriptType(n);
      break;
    case ipUp:
      c.VShiftPt = n;
      break;
    case ipDn:
      c.VShiftPt = -n;
      break;
    case ipCaps:
      c.StyleEx = n != 0 ? (c.StyleEx | rtf_fs_AllCaps) : (c.StyleEx & ~rtf_fs_AllCaps);
      break;
    case ipFs:
      c.Size = HalfPoints(n);
      break;
    case ipCf:
      ColorAt(n, c.Color);
      break;
    case ipChcbpat:
      // A highlight takes precedence: once Highlight is 0 or more, the shading color no longer
      // changes the background, whichever of the two keywords comes first. An automatic color
      // means no background here and becomes clNone.
      if (c.Highlight < 0) ColorAt(n, c.BackColor);
      if (c.BackColor == clWindowText) c.BackColor = clNone;
      break;
    case ipHighlight:
      // The number is kept even if the chosen conversion leaves the background untouched, so it
      // blocks the shading color in that case too.
      c.Highlight = n;
      if (ConvertHighlight == rtf_hl_FixedColors) {
        c.BackColor = RTFHighlightColor(n);
      } else if (ConvertHighlight == rtf_hl_ColorTable) {
        ColorAt(n, c.BackColor);
        if (c.BackColor == clWindowText) c.BackColor = clNone;
      }
      break;
    case ipLang:
      c.Language = uint32_t(n);
      break;
    case ipDefLang:
      st.DefLanguage = uint32_t(n);
      break;
    case ipPlain: {
      // The bytes held so far belong to the font they were written in.
      if (d == rdsFldInst) TakeTmpString(st.FieldCode);
      // The default font is looked up late, as its number can be declared before the font table is
      // read. A negative index means "not looked up yet"; after that the index is reused.
      if (st.DefFontIndex < 0) st.DefFontIndex = FFontTable.GetFontIndex(st.DefFontNumber, st.DefFontNumber);
      // The number of characters to skip after a Unicode character is a rule for reading, not
      // formatting, so it is carried over the reset. Losing it would show fallback characters or
      // swallow real ones.
      const int skip = c.SkipAnsiCount;
      c.Reset(st.DefLanguage, st.DefFontIndex);
      c.SkipAnsiCount = skip;
      break;
    }
    case ipF:
      if (d == rdsFldInst) TakeTmpString(st.FieldCode);
      // In other destinations a font change is ignored, so it cannot alter the font of the text
      // that follows in the same state.
      if (d == rdsNorm || d == rdsStyleSheetEntry || d == rdsBmkStart || d == rdsFldInst || d == rdsListLevelText)
        c.FontIndex = FFontTable.GetFontIndex(n, st.DefFontNumber);
      break;
    case ipDeff:
      if (d == rdsNorm) st.DefFontNumber = n;
      break;
    case ipCs:
      c.StyleSheetIndex = FStyleSheet.GetCharEntry(n);
      break;
    // paragraph
    case ipSl:
      p.LineSpacing = n;
      // A new spacing value drops the multiple flag, so the keyword that sets the flag has to come
      // after the value.
      p.LineSpacingMulti = false;
      break;
    case ipSlMult:
      p.LineSpacingMulti = n != 0;
      break;
    case ipLi:
      p.LeftIndentTw = n;
      break;
    case ipRi:
      p.RightIndentTw = n;
      break;
    case ipFi:
      p.FirstIndentTw = n;
      break;
    case ipAlign:
      p.Alignment = TRVRTFAlignment(n);
      break;
    case ipParaBiDi:
      p.BiDiMode = TRVRTFBiDiMode(n);
      break;
    case ipPard:
      p.Reset();
      FBareAfterTable = false;
      break;
    case ipSb:
      p.SpaceBeforeTw = n;
      break;
    case ipSa:
      p.SpaceAfterTw = n;
      break;
    case ipOutlineLevel:
      // Stored one higher than written: level 0 in the input becomes 1.
      p.OutlineLevel = n + 1;
      break;
    case ipKeep:
      p.KeepLinesTogether = true;
      break;
    case ipKeepN:
      p.KeepWithNext = true;
      break;
    case ipCbpat:
      ColorAt(n, p.Color);
      if (p.Color == clWindowText) p.Color = clNone;
      break;
    case ipCfpat:
      ColorAt(n, p.ForeColor);
      break;
    case ipShading:
      p.Shading = n;
      break;
    case ipTx:
    case ipTabAlign:
    case ipTabLeader:
    case ipJcListTab: {
      TRVRTFTabList& tabs = p.Tabs();
      // The last tab in the list is an open one that gathers alignment and leader until a position
      // arrives. For right alignment, dot leader and position 1440, all three land in one tab, and
      // the position then opens the next. Once the tabs are settled (TabsReady), the last one is
      // complete, so a new open tab is appended instead of changing it.
      if (tabs.empty() || p.TabsReady) {
        if (p.TabsReady) tabs.emplace_back();  // settled tabs get a new open one
        p.TabsReady = false;
        if (tabs.empty()) tabs.emplace_back();
      }
      TRVRTFTab& open = tabs.back();
      if (code == ipTx) {
        open.PositionTW = n;
        tabs.emplace_back();
      } else if (code == ipTabAlign) {
        open.Align = TRVRTFTabAlign(n);
      } else if (code == ipTabLeader) {
        open.Leader = TRVRTFTabLeader(n);
      } else {
        open.IsListTab = true;
      }
      break;
    }
    case ipS:
      p.StyleSheetIndex = FStyleSheet.GetParaEntry(n);
      break;
    case ipLs:
      p.ListOverrideIndex = FListOverrideTable.FindOverride(n);
      break;
    case ipIlvl:
      p.ListLevel = n;
      break;
    case ipAbsNoOvrlp:
      p.NoTableEv = true;
      break;
    case ipChBrdr:
      // The border keywords come in two steps: this one and the side keywords below choose the
      // target, and the later style, width and color go to whatever CurrentBorderSide finds for
      // it. A side therefore has to be named before its style.
      st.CurrentBorderType = rtf_bt_Char;
      break;
    case ipBrdrSide:
      st.CurrentBorderType = rtf_bt_Para;
      p.CurBorderSide = TRVRTFSide(n);
      break;
    case ipTrBrdrSide:
      st.CurrentBorderType = rtf_bt_Row;
      st.RowProps().CurBorderSide = TRVRTFSide(n);
      break;
    case ipTrBrdrInside:
      st.CurrentBorderType = rtf_bt_Other;
      break;
    case ipClBrdrSide:
      st.CurrentBorderType = rtf_bt_Cell;
      st.RowProps().LastCell().CurBorderSide = TRVRTFSide(n);
      break;
    case ipBrdrStyle:
      // The first real style wins; a later one for the same side is ignored until the side is
      // reset. A side with a style but no width gets 10 so that it is not zero wide, and a width
      // that comes later still replaces it.
      if (TRVRTFBorderSide* side = st.CurrentBorderSide(); side && side->BorderType == rtf_brdr_None) {
        side->BorderType = TRVRTFBorderType(n);
        if (side->BorderType != rtf_brdr_None && side->WidthTw == 0) side->WidthTw = 10;
      }
      break;
    case ipBrdrW:
      if (TRVRTFBorderSide* side = st.CurrentBorderSide()) side->WidthTw = n;
      break;
    case ipBrdrCf:
      if (TRVRTFBorderSide* side = st.CurrentBorderSide()) ColorAt(n, side->Color);
      break;
    case ipBrsp:
      p.Border().Side(p.CurBorderSide).SpaceTw = n;
      break;
    // section and document
    case ipCols:
      st.SectProps.ColumnCount = n;
      break;
    case ipSbk:
      st.SectProps.SectionBreakType = TRVRTFSectionBreakType(n);
      break;
    case ipPgnX:
      st.SectProps.PageNumberXTw = n;
      break;
    case ipPgnY:
      st.SectProps.PageNumberYTw = n;
      break;
    case ipPgnFmt:
      st.SectProps.PageNumberFormat = TRVRTFPageNumberFormat(n);
      break;
    case ipHeaderY:
      st.SectProps.HeaderYTw = n;
      break;
    case ipFooterY:
      st.SectProps.FooterYTw = n;
      break;
    case ipTitlePg:
      st.SectProps.HasTitlePage = true;
      break;
    case ipSectd:
      st.SectProps.Reset();
      break;
    case ipPaperW:
      FDocProps.PaperWidthTw = n;
      break;
    case ipPaperH:
      FDocProps.PaperHeightTw = n;
      break;
    case ipMargL:
      FDocProps.LeftMarginTw = n;
      break;
    case ipMargR:
      FDocProps.RightMarginTw = n;
      break;
    case ipMargT:
      FDocProps.TopMarginTw = n;
      break;
    case ipMargB:
      FDocProps.BottomMarginTw = n;
      break;
    case ipPgnStart:
      FDocProps.PageNumberStart = n;
      break;
    case ipFacingP:
      FDocProps.FacingPages = true;
      break;
    case ipMargMirror:
      FDocProps.MirrorMargins = true;
      break;
    case ipLandscape:
      FDocProps.Landscape = true;
      break;
    case ipViewScale:
      FDocProps.ViewScale = n;
      break;
    case ipViewZk:
      FDocProps.ZoomKind = n >= 0 && n <= rtf_zk_BestFit ? TRVRTFZoomKind(n) : rtf_zk_None;
      break;
    case ipFtnRestart:
      FDocProps.FootnotePageRestart = n != 0;
      break;
    // rows and cells
    case ipTrowd:
      st.RowProps().Reset();
      break;
    case ipTrAlign:
      st.RowProps().Alignment = TRVRTFAlignment(n);
      st.RowProps().AlignmentDefined = true;
      break;
    case ipTrGapH:
      st.RowProps().GapHTw = n;
      break;
    case ipTrLeft:
      st.RowProps().LeftTw = n;
      break;
    case ipTrRH:
      // The sign is dropped; the most negative number has no positive twin.
      st.RowProps().HeightTw = n == INT32_MIN ? INT32_MAX : std::abs(n);
      break;
    case ipTrHdr:
      st.RowProps().Heading = true;
      break;
    case ipTrKeep:
      st.RowProps().KeepTogether = true;
      break;
    case ipTrwWidth: {
      TRVRTFRowProperties& row = st.RowProps();
      // The value and its unit are separate keywords and may come in either order. Unit 2 is
      // stored as a negative width: 2500 then unit 2 flips the value to -2500, while unit 2 first
      // sets InvertWidth, so that 2500 is stored as -2500 here. Cells use the same scheme.
      row.BestWidth = row.InvertWidth ? -n : n;
      break;
    }
    case ipTrftsWidth: {
      TRVRTFRowProperties& row = st.RowProps();
      if (n == 2) {
        row.InvertWidth = true;
        row.BestWidth = -row.BestWidth;
      } else if (n != 3) {
        // Unit 3 keeps the value as written. Any other unit discards the width read before it.
        row.BestWidth = 0;
      }
      break;
    }
    case ipClVMerge:
    case ipClHMerge: {
      TRVRTFCellMerge& m = code == ipClVMerge ? st.RowProps().LastCell().VMerge : st.RowProps().LastCell().HMerge;
      // The first cell of a merged range keeps that role; a later merge keyword for the same cell
      // does not turn it into a continuation.
      if (m != rtf_cm_First) m = TRVRTFCellMerge(n);
      break;
    }
    case ipClTextFlow:
      st.RowProps().LastCell().TextFlow = TRVRTFCellTextFlow(n);
      break;
    case ipClwWidth: {
      TRVRTFCellProperties& cell = st.RowProps().LastCell();
      cell.BestWidth = cell.InvertWidth ? -n : n;
      break;
    }
    case ipClftsWidth: {
      TRVRTFCellProperties& cell = st.RowProps().LastCell();
      if (n == 2) {
        cell.InvertWidth = true;
        cell.BestWidth = -cell.BestWidth;
      } else if (n != 3) {
        cell.BestWidth = 0;
      }
      break;
    }
    case ipClCbpat: {
      TRVRTFCellProperties& cell = st.RowProps().LastCell();
      ColorAt(n, cell.Color);
      if (cell.Color == clWindowText) cell.Color = clNone;
      break;
    }
    case ipClCfpat:
      ColorAt(n, st.RowProps().LastCell().ForeColor);
      break;
    case ipClShdng:
      st.RowProps().LastCell().Shading = n;
      break;
    case ipClVertAl:
      st.RowProps().LastCell().VAlign = TRVRTFVAlign(n);
      break;
    case ipCellX: {
      TRVRTFRowProperties& row = st.RowProps();
      row.LastCell().RightBoundaryTw = n;
      // The position ends the description of a cell, so an empty cell is opened at once to receive
      // the keywords of the next one. AssumedLastCell marks it as opened ahead, since the row may
      // have no further cell.
      row.CellProps.emplace_back();
      row.AssumedLastCell = true;
      break;
    }
    case ipDzCbw:
    case ipDzCbh:
    case ipDzTbw:
    case ipDzCbwTw:
    case ipDzCbhTw:
    case ipDzTbwTw: {
      TRVRTFRowProperties& row = st.RowProps();
      row.DaruZadeSpecial = true;
      const bool pixels = code == ipDzCbw || code == ipDzCbh || code == ipDzTbw;
      // Pixel values become twips at 15 each, which is 1440 / 96: 100 gives 1500. A width below 1
      // is kept unscaled, so -50 stays -50, while a height is scaled with any sign, so -20 gives
      // -300. The product is made in 64 bits and clamped, as it may not fit in an int.
      const int value =
          pixels && (code == ipDzCbh || n >= 1) ? int(std::clamp<int64_t>(int64_t(n) * 15, INT32_MIN, INT32_MAX)) : n;
      if (code == ipDzCbw || code == ipDzCbwTw) row.LastCell().BestWidth = value;
      if (code == ipDzCbh || code == ipDzCbhTw) row.LastCell().BestHeightTw = value;
      if (code == ipDzTbw || code == ipDzTbwTw) row.BestWidth = value;
      break;
    }
    // table structure and notes
    case ipInTbl:
      p.InTable = true;
      // Being in a table without a stated depth means the outermost table. A depth that was given
      // earlier is kept.
      if (p.NestingLevel == 0) p.NestingLevel = 1;
      break;
    case ipItap:
      p.NestingLevel = n;
      if (n > 0) p.InTable = true;
      break;
    case ipCell:
      return EndCell();
    case ipRow:
      return EndRow();
    case ipLastRow:
      st.RowProps().LastRow = true;
      break;
    case ipChFtn:
      if (OnNote) {
        // A note's mark out of a table ends the tables before it as text there does: the note's own text
        // would forget them.
        if (TRVRTFErrorCode ec = AddChar(0, true, true); ec != rtf_ec_OK) return ec;
        // The properties are settled before the handler sees them. The mark is part of the running
        // paragraph, so the position afterwards continues that paragraph.
        p.Finalize();
        OnNote(*this, rtf_ne_Character, Position);
        Position = rtf_ts_ContinuePara;
      }
      break;
    case ipFtnAlt:
      if (OnNote && st.InNote) OnNote(*this, rtf_ne_EndNote, Position);
      break;
    case ipPnSecLvl:
      // The level minus 1 is used as an index by NumberingProp, so a number outside 1 to 11 is
      // refused here. Changing the destination below sends the next keywords of this group to the
      // defaults of that level.
      if (n < 1 || n > 11) throw ERTFFieldError("section numbering level out of range");
      FCurPNSecLvl = n;
      st.SectProps.DefMarkerPropsList();
      st.rds = rdsPNSecLvl;
      break;
    default:
      if (code >= ipTrPadd && code < ipTrwWidth) {
        TRVRTFRowProperties& row = st.RowProps();
        // The codes from ipTrPadd up to ipTrwWidth are decoded by arithmetic: four sides each for
        // padding, padding unit, spacing and spacing unit. ipTrPadd + 6 is side 2 of group 1, so
        // it sets FUsePadding[2]. The order of these constants must not change. Values count only
        // with unit 3.
        const int side = (code - ipTrPadd) % 4;
        switch ((code - ipTrPadd) / 4) {
          case 0:
            row.FPaddingTw[side] = n;
            break;
          case 1:
            row.FUsePadding[side] = n == 3;
            break;
          case 2:
            row.FSpacingTw[side] = n;
            break;
          default:
            row.FUseSpacing[side] = n == 3;
            break;
        }
      }
      break;
  }
  (void)fParam;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::HiddenKeyword(bool hidden) {
  TRVRTFReaderState& st = FRTFState;
  // Pending text was written under the old setting, so it must go out before the flag changes;
  // otherwise visible text would become hidden or the reverse. Repeating the current value does
  // nothing here.
  if (hidden != st.CharProps.Hidden && st.rds != rdsStyleSheetEntry) {
    if (!st.CharProps.Hidden) ForceEvenEmptyNewLine = true;
    // With nothing pending, the flag is set first, so that whatever the call below adds is already
    // hidden.
    if (hidden && Text.isEmpty() && TextW.isEmpty()) st.CharProps.Hidden = true;
    TRVRTFErrorCode ec = rtf_ec_OK;
    // Directly after a table row or a table end nothing is sent, as that would add an item where
    // no text was written.
    if (!AfterTableRow) ec = AddChar(0, false, false);
    ForceEvenEmptyNewLine = false;
    if (ec != rtf_ec_OK) return ec;
  }
  st.CharProps.Hidden = hidden;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::NumberingProp(int code, int n) {
  TRVRTFReaderState& st = FRTFState;
  TRVRTFMarkerProperties* target = nullptr;
  // The same keywords serve two targets: the marker of the open numbering group, or the section's
  // defaults for the level chosen last. With neither at hand the keyword is ignored.
  if (st.rds == rdsPN)
    target = FMarkerProps.get();
  else if (FCurPNSecLvl >= 1 && FCurPNSecLvl <= 11)
    target = &st.SectProps.DefMarkerPropsList()[size_t(FCurPNSecLvl - 1)];
  if (!target) return rtf_ec_OK;
  TRVRTFMarkerProperties& m = *target;
  switch (code) {
    case ipPnLvl:
      if (st.SectProps.HasDefMarkerProps()) {
        if (n < 1 || n > 11) throw ERTFFieldError("numbering level out of range");
        // A paragraph's numbering starts from the section's defaults for its level, when there are
        // any. The range is checked because the level becomes an index, and the comparison below
        // avoids assigning an entry to itself while the defaults are being read.
        const TRVRTFMarkerProperties defaults = st.SectProps.DefMarkerPropsList()[size_t(n - 1)];
        if (&m != &st.SectProps.DefMarkerPropsList()[size_t(n - 1)]) m.Assign(defaults, true);
      }
      m.Level = n;
      break;
    case ipPnHang:
      m.Hanging = true;
      break;
    case ipPnType:
      m.ListType = TRVRTFParaListType(n);
      break;
    case ipPnB:
      SetStyleBit(m.FontStyle, fsBold, n != 0);
      break;
    case ipPnI:
      SetStyleBit(m.FontStyle, fsItalic, n != 0);
      break;
    case ipPnStrike:
      SetStyleBit(m.FontStyle, fsStrikeOut, n != 0);
      break;
    case ipPnUl:
      SetStyleBit(m.FontStyle, fsUnderline, n != 0);
      break;
    case ipPnCf:
      // The flag records that the color was given explicitly, so it is set only when the index
      // exists in the table. Font and size set their flags unconditionally.
      if (ColorAt(n, m.Color)) m.FixedProperties |= rtfmp_Color;
      break;
    case ipPnF:
      m.FontIndex = FFontTable.GetFontIndex(n, st.DefFontNumber);
      m.FixedProperties |= rtfmp_FontIndex;
      break;
    case ipPnFs:
      m.FontSize = HalfPoints(n);
      m.FixedProperties |= rtfmp_Size;
      break;
    case ipPnIndent:
      m.IndentTw = n;
      break;
    case ipPnSp:
      m.SpaceTw = n;
      break;
    case ipPnAlign:
      m.Alignment = TRVRTFAlignment(n);
      break;
    case ipPnStart:
      m.Start = n;
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

void TRVRTFReader::ListLevelProp(int code, int n) {
  TRVRTFListLevel97* level = LastListLevel();
  if (!level) return;
  TRVRTFListLevel97& l = *level;
  switch (code) {
    case ipBold:
      SetStyleBit(l.FontStyle, fsBold, n != 0);
      break;
    case ipItalic:
      SetStyleBit(l.FontStyle, fsItalic, n != 0);
      break;
    case ipStrike:
      SetStyleBit(l.FontStyle, fsStrikeOut, n != 0);
      break;
    case ipUl:
    case ipUlNone:
      SetStyleBit(l.FontStyle, fsUnderline, n != 0);
      break;
    case ipFs:
      l.FontSize = HalfPoints(n);
      l.FFontSizeDefined = true;
      break;
    case ipCf:
      ColorAt(n, l.Color);
      break;
    case ipLi:
      l.LeftIndentTw = n;
      break;
    case ipFi:
      l.FirstIndentTw = n;
      break;
    case ipTx:
      l.TabPosTw = n;
      break;
    case ipF:
      l.FontIndex = FFontTable.GetFontIndex(n, FRTFState.DefFontNumber);
      break;
    case ipAf:
      // The associated font is a fallback: it counts only while no font is set, whereas the main
      // font keyword overwrites it. The main font thus wins in either order.
      if (l.FontIndex < 0) l.FontIndex = FFontTable.GetFontIndex(n, FRTFState.DefFontNumber);
      break;
    case ipLevelStartAt:
      l.Start = n;
      break;
    case ipLevelNfc:
      // Number formats without a match here, among them 0, are read as decimal.
      l.ListType = n == 1 ? rtf_pn_UpperRoman : n == 2 ? rtf_pn_LowerRoman : n == 3 ? rtf_pn_UpperLetter
                   : n == 4 ? rtf_pn_LowerLetter : n == 23 ? rtf_pn_Bullet : rtf_pn_Decimal;
      break;
    case ipLevelJc:
      // An unknown alignment number leaves the level's alignment as it is, unlike the format and
      // the follow character, which have a default for unknown values.
      if (n == 0) l.Alignment = rtf_al_Left;
      if (n == 1) l.Alignment = rtf_al_Center;
      if (n == 2) l.Alignment = rtf_al_Right;
      break;
    case ipLevelOld:
      l.OldStyle = n != 0;
      break;
    case ipLevelLegal:
      l.Legal = n != 0;
      break;
    case ipLevelNoRestart:
      l.NoRestart = n != 0;
      break;
    case ipLevelIndent:
      l.IndentTw = n;
      break;
    case ipLevelSpace:
      l.SpaceTw = n;
      break;
    case ipLevelFollow:
      l.Follow = n == 1 ? rtf_lf_Space : n == 2 ? rtf_lf_None : rtf_lf_Tab;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Tables

bool TRVRTFReader::TableEvent(TRVRTFTableEventKind kind) {
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  UpdateMarker();
  // Starts as true, so without a handler every event counts as done and the loops that close
  // tables can finish. A handler refuses an event by clearing it.
  bool processed = true;
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  if (OnTable) OnTable(*this, kind, processed);
  // Set even when the handler refused the event, whereas the flag below needs a table that really
  // ended.
  AfterTableRow = kind == rvf_tbl_TableEnd || kind == rvf_tbl_TableForcedEnd || kind == rvf_tbl_RowEnd;
  FBareAfterTable = processed && (kind == rvf_tbl_TableEnd || kind == rvf_tbl_TableForcedEnd);
  return processed;
}

// Brings the number of open tables in line with the current paragraph. From level 0 to a paragraph
// at level 2 it sends two starts, outermost first; back at level 0 it sends two ends, innermost
// first. It must run before content is inserted, or that content would land in the wrong table or
// cell.
void TRVRTFReader::CheckTable(bool close) {
  const TRVRTFParaProperties& p = FRTFState.ParaProps;
  const int level = p.InTable ? std::max(p.NestingLevel, 0) : 0;
  // Deeper levels than groups can hold are not tables.
  const int target = std::min(level, MaxGroupDepth);
  while (CurrentNestingLevel < target) {
    TableEvent(rvf_tbl_TableStart);
    ++CurrentNestingLevel;
  }
  // Closing can be suppressed by the caller or by the paragraph. A refused end stops the loop with
  // the level unchanged, so the table stays open and is tried again at the next call.
  if (close && !p.NoTableEv) {
    while (CurrentNestingLevel > target) {
      if (!TableEvent(rvf_tbl_TableEnd)) break;
      --CurrentNestingLevel;
    }
  }
}

// A header's or a note's text ends here, and so do its tables: one its owner would keep open (its last row
// not ended) ends as at the end of the input, or the owner would go on filling it with the text that follows.
void TRVRTFReader::EndTablesOfSubText() {
  while (CurrentNestingLevel > 0) {
    if (!TableEvent(rvf_tbl_TableEnd)) break;
    --CurrentNestingLevel;
  }
  // The answer is ignored here, so the level reaches 0 even if the handler refuses, and the loop
  // is certain to end.
  for (; CurrentNestingLevel > 0; --CurrentNestingLevel) TableEvent(rvf_tbl_TableForcedEnd);
}

void TRVRTFReader::CloseAllTables() { EndTablesOfSubText(); }

void TRVRTFReader::CloseNoteTables() {
  EndTablesOfSubText();
  const TRVRTFParaProperties& p = FRTFState.ParaProps;
  // StartNote set the level to 0 for the note's own text. The count is now taken again from the
  // paragraph properties in force, without sending events: a paragraph at level 2 is back at 2,
  // and its tables are not started a second time.
  CurrentNestingLevel = p.InTable ? std::max(p.NestingLevel, 0) : 0;
}

TRVRTFErrorCode TRVRTFReader::EndCell() {
  CheckTable(true);
  TRVRTFErrorCode ec = rtf_ec_OK;
  {
    // The flag holds only while the closing paragraph break is added, and is restored even if that
    // throws. The cell event follows the text, so the handler gets the whole content before the
    // cell closes.
    const QScopedValueRollback ending(FEndingCell, true);
    ec = AddChar(13, true, true);
  }
  Position = rtf_ts_NewPara;
  if (ec != rtf_ec_OK) return ec;
  TableEvent(rvf_tbl_CellEnd);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndRow() {
  // The cell opened ahead by the last cell position has to be settled before the handler reads the
  // row.
  FRTFState.RowProps().FinishCells();
  CheckTable(true);
  // Text left between the end of the last cell and the end of the row belongs to no cell and is
  // dropped; kept, it would run into the next cell or paragraph.
  Text.clear();
  TextW.clear();
  TableEvent(rvf_tbl_RowEnd);
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Notes, headers and footers

TRVRTFErrorCode TRVRTFReader::StartNote() {
  TRVRTFReaderState& st = FRTFState;
  // Notes do not nest and are not read inside headers or footers; there, or without a handler, the
  // whole group is skipped.
  if (!OnNote || st.InNote || IsHeaderFooter(st.HFType)) {
    st.rds = rdsSkip;
    return rtf_ec_OK;
  }
  // Entering the note forgets the table levels: tables the paragraph is out of end first.
  if (TRVRTFErrorCode ec = AddChar(0, true, true); ec != rtf_ec_OK) return ec;
  OnNote(*this, rtf_ne_Start, Position);
  Position = rtf_ts_NewPara;
  st.rds = rdsNorm;
  st.FieldCode.clear();
  // The note's text starts outside any table, even if its mark stands in a cell. The level is a
  // member of the reader and not of the group state, so it is reset separately, and
  // CloseNoteTables sets it again.
  st.ParaProps.InTable = false;
  st.ParaProps.NestingLevel = 0;
  st.InNote = true;
  CurrentNestingLevel = 0;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::StartHeaderFooter(TRVRTFHeaderFooterType kind) {
  TRVRTFReaderState& st = FRTFState;
  // Each kind of header or footer is read once; later ones of the same kind are skipped.
  if (FHFRead[kind]) {
    st.rds = rdsSkip;
    return rtf_ec_OK;
  }
  // Text still pending belongs to the text the header interrupts, as at a note's start.
  if (TRVRTFErrorCode ec = AddChar(0, true, false); ec != rtf_ec_OK) return ec;
  // Saved only when coming from the main text, so that a header read from within another does not
  // overwrite the place where the main text goes on.
  if (st.HFType == rtf_hf_MainText) FMainTextPosition = Position;
  FHFRead[kind] = true;
  st.HFType = kind;
  // Starts as false, so without a handler the content is skipped. The kind was marked as read
  // above, so a refused one is not offered again.
  bool supported = false;
  if (OnHeaderFooter) OnHeaderFooter(*this, kind, true, supported);
  if (!supported) st.rds = rdsSkip;
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Pictures and objects

void TRVRTFReader::PictureProp(int code, int n) {
  TRVRTFPicture& pic = *FPicture;
  switch (code) {
    case ipPicW:
      pic.PicW = n;
      break;
    case ipPicH:
      pic.PicH = n;
      break;
    case ipPicScaleX:
      pic.PicScaleX = n;
      break;
    case ipPicScaleY:
      pic.PicScaleY = n;
      break;
    case ipPicWGoal:
      pic.PicWGoalTw = n;
      break;
    case ipPicHGoal:
      pic.PicHGoalTw = n;
      break;
    case ipWbmWidthBytes:
      pic.WBMWidthBytes = n;
      break;
    case ipWbmBitsPixel:
      pic.WBMBitsPixel = n;
      break;
    case ipWbmPlanes:
      pic.WBMPlanes = n;
      break;
    case ipPicType:
      pic.PicType = TRVRTFPictureType(n);
      // The data lack the 14-byte file header, so room for it is left at the front and the data
      // are written behind it; MakePictureGraphic fills it in. The size test keeps a repeated
      // keyword from moving the write position back over data already read.
      if (pic.PicType == rtf_pict_DIB && pic.FData->size() < 14) {
        pic.FData->buffer().resize(14);
        pic.FData->seek(14);
      }
      break;
    case ipWMetafile:
      pic.PicType = rtf_pict_WMF;
      // Mapping modes outside 2 to 8 become 1, which makes the size count as pixels in
      // MakePictureGraphic.
      pic.MetafileMapMode = n >= 2 && n <= 8 ? n : 1;
      break;
    case ipPicBmp:
      pic.MetafileWithBitmap = true;
      break;
    default:
      break;
  }
}

TRVRTFErrorCode TRVRTFReader::PictureData(uint8_t ch) {
  if (!FPicture) return rtf_ec_OK;  // nobody takes pictures: the data are ignored
  if (FRTFState.ris == risBin) {
    FPicture->FData->putChar(char(ch));
    return rtf_ec_OK;
  }
  // A run of hexadecimal digits, read straight from the input.
  QByteArray run;
  // Two digits make a byte: "4A" sets the high half to 0x40 and then appends 0x4A. Line breaks and
  // blanks between digits are passed over, even within a pair. A single digit left at the end is
  // dropped.
  bool any = false, high = true;
  uint8_t value = 0;
  char c = char(ch);
  while (true) {
    if (const int v = HexDigitValue(c); v >= 0) {
      any = true;
      if (high) {
        value = uint8_t(v << 4);
        high = false;
      } else {
        run += char(value | v);
        high = true;
        // Long runs are written in blocks of 64 KB, so the temporary buffer stays small whatever
        // the size of the picture.
        if (run.size() >= 65536) {
          FPicture->FData->write(run);
          run.clear();
        }
      }
    } else if (c != 13 && c != 10 && c != ' ') {
      // The character that ended the run, such as a closing brace, is not picture data, so it is
      // handed back for the main reading loop.
      UseLastChar = true;
      break;
    }
    if (AtEnd()) break;
    c = GetC();
  }
  // A call that met no digit at all is an error, not an empty picture.
  if (!any) return rtf_ec_InvalidPicture;
  FPicture->FData->write(run);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ObjectData(uint8_t ch) {
  if (!FObject) return rtf_ec_OK;
  if (FRTFState.ris == risBin) {
    FObject->Data->putChar(char(ch));
    return rtf_ec_OK;
  }
  // Works on one character per call, unlike PictureData, so the high half waits in PicHexVal until
  // the next call. ChangeDest resets this pair at the start of the data, or a stray half from
  // before would shift every byte.
  const int v = HexDigitValue(char(ch));
  if (v < 0) return rtf_ec_InvalidPicture;
  if (PicHexStrt) {
    PicHexVal = uint8_t(v << 4);
    PicHexStrt = false;
  } else {
    FObject->Data->putChar(char(PicHexVal | v));
    PicHexStrt = true;
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndObjectData() {
  if (TRVRTFErrorCode ec = AddChar(0, true, false); ec != rtf_ec_OK) return ec;
  if (!FObject || !OnNewObject) return rtf_ec_OK;
  FRTFState.ParaProps.Finalize();
  // Reading has left the position at the end of the data; the handler has to find it at the start.
  // An exception from the handler is turned into rtf_ec_Aborted.
  FObject->Data->seek(0);
  bool inserted = false;
  try {
    OnNewObject(*this, *FObject, Position, inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  ObjectInserted = inserted;
  Position = rtf_ts_ContinuePara;
  AfterTableRow = false;
  return rtf_ec_OK;
}

// Builds the graphic for the collected data and works out the suggested size. Null means that no
// graphic could be made; data that do not decode may also throw, which EndPicture turns into a
// warning. The picture's buffer and suggested sizes can change on the way.
std::unique_ptr<TGraphic> TRVRTFReader::MakePictureGraphic(TRVRTFPicture& pic) {
  const TRVGraphicHandler& handler = CurrentGraphicHandler();
  QByteArray& data = pic.FData->buffer();
  std::unique_ptr<TGraphic> graphic;
  switch (pic.PicType) {
    case rtf_pict_PNG:
      graphic = handler.CreateGraphicByType(rvgtPNG);
      if (graphic && !data.isEmpty()) graphic->LoadFromBytes(data);
      break;
    case rtf_pict_JPEG:
      graphic = handler.CreateGraphicByType(rvgtJPEG);
      if (graphic && !data.isEmpty()) graphic->LoadFromBytes(data);
      break;
    case rtf_pict_DIB: {
      if (data.size() < 14) data.resize(14);
      const uint32_t size = uint32_t(data.size());
      // A packed bitmap lacks the file header a loader expects, so one is built: "BM", the total
      // size in 4 bytes and 8 zero bytes, 14 in all. The last 4 are then replaced by the offset of
      // the pixels; with a 40-byte header block it is 14 + 40 = 54.
      const QByteArray header = QByteArray("BM") + QByteArray(reinterpret_cast<const char*>(&size), 4) +
                                QByteArray(8, '\0');
      graphic = handler.CreateGraphicByType(rvgtBitmap);
      if (graphic && data.size() > 14) {
        // The pixels begin after the header block that the packed bitmap starts with.
        QByteArray file = data;
        file.replace(0, 14, header);
        const qsizetype info = PackedDIBInfoSize(QByteArrayView(data).sliced(14));
        if (info < 0) throw EInvalidGraphic(QStringLiteral("Invalid bitmap"));
        const uint32_t offset = uint32_t(14 + info);
        file.replace(10, 4, QByteArray(reinterpret_cast<const char*>(&offset), 4));
        graphic->LoadFromBytes(file);
      }
      break;
    }
    case rtf_pict_DDB: {
      graphic = handler.CreateGraphicByType(rvgtBitmap);
      if (graphic && !data.isEmpty()) handler.SetBitmapHandle(graphic.get(), DeviceBitmap(pic));
      break;
    }
    case rtf_pict_WMF:
    case rtf_pict_EMF: {
      if (data.isEmpty()) break;
      auto metafile = handler.CreateGraphicByType(rvgtMetafile);
      if (!metafile) break;
      if (pic.PicType == rtf_pict_WMF) {
        // In mapping mode 1 the size counts as pixels, so 96 at 96 pixels an inch gives 1440
        // twips; in the other modes it is in hundredths of a millimeter, so 2540 gives 1440. The
        // lower limit of 1 avoids a division by zero.
        if (pic.PicW > 0 && pic.PicH > 0) {
          const double w = pic.MetafileMapMode == 1 ? double(pic.PicW) / std::max(PixelsPerInch, 1) * 1440
                                                    : double(pic.PicW) / 2540 * 1440;
          const double h = pic.MetafileMapMode == 1 ? double(pic.PicH) / std::max(PixelsPerInch, 1) * 1440
                                                    : double(pic.PicH) / 2540 * 1440;
          pic.SuggestedWidthTw = int(std::lround(w));
          pic.SuggestedHeightTw = int(std::lround(h));
        }
        // The walk does nothing with the records; it only checks that the data can be read as a
        // chain of records before they are stored as they are.
        if (!EnumMetafileRecords(data, [](const TMetafileRecord&) { return true; }))
          throw EInvalidGraphic(QStringLiteral("Invalid metafile"));
        handler.SetMetafileHandle(metafile.get(), std::make_shared<const QByteArray>(data));
      } else {
        try {
          // A failed load leaves the graphic null and ends the case without a warning, while bad
          // records in the branch above throw.
          metafile->LoadFromBytes(data);
        } catch (const Exception&) {
          break;
        }
      }
      if (ExtractMetafileBitmaps) graphic = handler.ExtractBitmapFromMetafile(metafile.get());
      // Any other metafile stays one: it keeps its bytes and size for the next save, and is drawn as the
      // invalid-picture sign.
      if (!graphic) graphic = std::move(metafile);
      break;
    }
    default:
      break;
  }
  // The goal size replaces the one computed for a metafile, but only if both sides are given; a
  // single one would distort the proportions.
  if (graphic && pic.PicWGoalTw != 0 && pic.PicHGoalTw != 0) {
    pic.SuggestedWidthTw = pic.PicWGoalTw;
    pic.SuggestedHeightTw = pic.PicHGoalTw;
  }
  // The records of a Windows metafile carry no size of their own: it is the one the picture asks for.
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic.get());
      metafile && !metafile->Enhanced && metafile->MMWidth == 0 && metafile->MMHeight == 0) {
    // Twips become hundredths of a millimeter: 1440 gives 2540. A negative size counts as 0.
    metafile->MMWidth = RV_MulDiv(std::max(pic.SuggestedWidthTw, 0), 2540, 1440);
    metafile->MMHeight = RV_MulDiv(std::max(pic.SuggestedHeightTw, 0), 2540, 1440);
  }
  return graphic;
}

void TRVRTFReader::PictureNotDecoded(const QString& reason) {
  // Indexed by the picture type, so the order must match TRVRTFPictureType, and a new type needs
  // an entry here.
  static const char* const kTypes[] = {"EMF", "PNG", "JPEG", "PICT", "OS/2 metafile", "WMF", "DIB", "bitmap"};
  QString text = QStringLiteral("Picture %1 (%2, %3 bytes) does not decode and is read as an invalid picture")
                     .arg(FPictureCount)
                     .arg(QLatin1String(kTypes[FPicture->PicType]))
                     .arg(FPicture->FData->size());
  if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
  FWarnings << text;
}

TRVRTFErrorCode TRVRTFReader::OfferInvalidFieldPicture(const QString& fileName) {
  TRVRTFReaderState& st = FRTFState;
  if (!st.InvalidFieldPicture || !OnNewPicture) return rtf_ec_OK;
  st.ParaProps.Finalize();
  CurrentGraphicHandler().AfterImportGraphic(st.InvalidFieldPicture.get());
  // Moving the picture out empties the state, so it is offered once, even if the handler refuses
  // it.
  std::unique_ptr<TGraphic> graphic = std::move(st.InvalidFieldPicture);
  bool inserted = false;
  try {
    OnNewPicture(*this, nullptr, graphic, Position, fileName, inserted);
  } catch (...) {
    return rtf_ec_Aborted;
  }
  if (inserted) Position = rtf_ts_ContinuePara;
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EndPicture() {
  TRVRTFReaderState& st = FRTFState;
  if (TRVRTFErrorCode ec = AddChar(0, true, false); ec != rtf_ec_OK) return ec;
  TRVRTFErrorCode ec = rtf_ec_OK;
  // The picture file named by the field is already in the document, so the copy stored in the
  // field's result is dropped.
  if (!st.FieldPictureIncluded) {
    if (!FPicture) {
      // With a handler, a picture group must have created FPicture, so its absence is an error;
      // without one it is expected.
      if (OnNewPicture) ec = rtf_ec_InvalidPicture;
    } else {
      std::unique_ptr<TGraphic> graphic;
      // Data that does not decode loses only this picture: the owner gets it without a graphic, as an
      // invalid picture, and the rest of the document is read.
      try {
        graphic = MakePictureGraphic(*FPicture);
      } catch (const Exception& e) {
        PictureNotDecoded(e.Message());
      } catch (const std::exception& e) {
        PictureNotDecoded(QString::fromLocal8Bit(e.what()));
      } catch (...) {
        PictureNotDecoded({});
      }
      if (graphic) CurrentGraphicHandler().AfterImportGraphic(graphic.get());
      st.ParaProps.Finalize();
      // Runs before the handler, so that the picture lands in the table or cell its paragraph
      // belongs to.
      CheckTable(true);
      FPicture->FData->seek(0);
      bool inserted = false;
      try {
        // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
        OnNewPicture(*this, FPicture.get(), graphic, Position, QString(), inserted);
      } catch (...) {
        ec = rtf_ec_Aborted;
      }
      if (ec == rtf_ec_OK) {
        // Only a picture from the preferred group decides whether the fallback is read, so others
        // leave the flag alone. A refused picture gives way to the one kept from the field's file,
        // if there is one.
        if (FPicture->ShpPict) ShpPictInserted = inserted;
        if (inserted) Position = rtf_ts_ContinuePara;
        // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
        if (!inserted) ec = OfferInvalidFieldPicture(QString());
      }
    }
  }
  FPicture.reset();
  st.InvalidFieldPicture.reset();
  AfterTableRow = false;
  return ec;
}

// ---------------------------------------------------------------------------------------------------------
// Fields

QString TRVRTFReader::GetFieldCommandValueEx(const QString& s, int& startIndex, int& len, bool ignorePrefixes) {
  // Finds the first argument: a word after a blank that is not a switch. For INCLUDEPICTURE "a
  // b.png" \d it returns a b.png, with startIndex 16 and len 9, both counting the quotes. With
  // ignorePrefixes switches are passed over; without it, one that comes first gives an empty
  // result. If nothing is found, startIndex stays 0.
  startIndex = 0;
  len = 0;
  // Positions below are 1-based, as the instruction is counted.
  auto at = [&](int i) { return s[i - 1]; };
  const int n = int(s.size());
  for (int i = 2; i <= n; ++i) {
    if (at(i) == u'\\' && at(i - 1) == u' ' && !ignorePrefixes) return {};
    if (at(i) == u' ' || at(i) == u'\\' || at(i - 1) != u' ') continue;
    int j = n + 1;
    if (at(i) == u'"') {
      // A quoted value ends at a quote followed by a blank, so blanks inside it are kept; without
      // such a quote it runs to the end of the text.
      for (int k = i + 2; k <= n; ++k)
        if (at(k) == u' ' && at(k - 1) == u'"') {
          j = k;
          break;
        }
    } else {
      for (int k = i + 1; k <= n; ++k)
        if (at(k) == u' ') {
          j = k;
          break;
        }
    }
    startIndex = i;
    len = j - i;
    QString result = s.mid(i - 1, j - i);
    if (result.size() > 1 && result.startsWith(u'"')) result = result.mid(1, result.size() - 2);
    return result;
  }
  return {};
}

QString TRVRTFReader::GetFieldCommandValue(const QString& s) {
  int start = 0, len = 0;
  return GetFieldCommandValueEx(s, start, len, true);
}

// Resolves a name to an existing file below BasePath, or to an empty string. Canonical paths have
// links and ".." resolved, so the comparison is made on the real location, and they are empty for
// a file that does not exist. Without a base folder no file is accepted.
QString TRVRTFReader::ConfinedPictureFile(QString name) const {
  if (BasePath.isEmpty()) return {};
  name.replace(u'\\', u'/');
  QString base = BasePath;
  base.replace(u'\\', u'/');
  const QString baseDir = QFileInfo(base).canonicalFilePath();
  if (baseDir.isEmpty()) return {};
  const QString path = QFileInfo(QDir(baseDir).absoluteFilePath(name)).canonicalFilePath();
  // The added slash makes the match end at a folder boundary: with the base /docs, a file in
  // /docs2 does not pass.
  if (path.isEmpty() || !path.startsWith(baseDir + u'/')) return {};
  return path;
}

std::unique_ptr<TGraphic> TRVRTFReader::ImportFieldPicture(const QString& name, bool& invalid, QString& path) {
  invalid = false;
  // Pasted text may name any file: only files inside BasePath are read.
  path = ConfinedPictureFile(name);
  if (path.isEmpty()) return nullptr;
  std::unique_ptr<TGraphic> graphic;
  // The handler has the first chance and may mark its graphic as invalid; the general loader is
  // used only if it returned none.
  if (OnImportPicture) OnImportPicture(*this, path, graphic, invalid);
  if (!graphic) graphic = CurrentGraphicHandler().LoadFromFile(path);
  return graphic;
}

TRVRTFErrorCode TRVRTFReader::ProcessFieldInstruction() {
  TRVRTFReaderState& st = FRTFState;
  const QString code = st.FieldCode.trimmed();
  const QString upper = code.toUpper();
  // Picture import: any failure is swallowed.
  if (OnNewPicture) {
    QString c = code;
    if (c.startsWith(u'\\')) c.remove(0, 1);
    const QString cu = c.toUpper();
    if (cu.startsWith(u"INCLUDEPICTURE") || cu.startsWith(u"IMPORT")) {
      try {
        // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
        ImportFieldPictureFrom(c);
      } catch (...) {
      }
    }
  }
  if (upper.startsWith(u"SYMBOL")) {
    // Errors are treated differently by kind of field: a malformed number in SYMBOL throws out of
    // here and ends the parse, while a failure in SEQ is swallowed and the field's stored result
    // can still be read.
    if (TRVRTFErrorCode ec = SymbolField(code); ec != rtf_ec_OK) return ec;
  }
  if (upper.startsWith(u"SEQ")) {
    try {
      SeqField(code);
    } catch (...) {
    }
  }
  return rtf_ec_OK;
}

void TRVRTFReader::ImportFieldPictureFrom(const QString& code) {
  TRVRTFReaderState& st = FRTFState;
  QString name = GetFieldCommandValue(code);
  name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  // One separator is removed if both parts have it, as the two are simply joined below. A name
  // with a colon is taken as complete and gets no base.
  if ((BasePath.endsWith(u'\\') || BasePath.endsWith(u'/')) && (name.startsWith(u'\\') || name.startsWith(u'/')))
    name.remove(0, 1);
  if (!name.contains(u':')) name = BasePath + name;
  bool invalid = false;
  QString path;
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  std::unique_ptr<TGraphic> graphic = ImportFieldPicture(name, invalid, path);
  if (!graphic || invalid) {
    // The name is tried as written first, since a percent sign may really be part of it. Only then
    // is "my%20pic.png" tried as "my pic.png", and its outcome counts only if it gave a graphic.
    const QString decoded = DecodePercent(name);
    if (decoded != name) {
      bool invalid2 = false;
      QString path2;
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      if (auto second = ImportFieldPicture(decoded, invalid2, path2)) {
        graphic = std::move(second);
        invalid = invalid2;
        path = path2;
      }
    }
  }
  if (!graphic) return;
  if (invalid) {
    // Kept and not inserted: EndPicture or EndField offers it later, if the document holds no
    // better copy of the picture.
    st.InvalidFieldPicture = std::move(graphic);
    return;
  }
  CheckTable(true);
  st.ParaProps.Finalize();
  CurrentGraphicHandler().AfterImportGraphic(graphic.get());
  const QString own = st.FieldCode;
  // The handler should see the code of the field around this one, such as a link that encloses the
  // picture. The last saved state is this field's own group, so the one before it is used; the own
  // code is put back afterwards.
  if (SaveList.size() >= 2) st.FieldCode = SaveList[SaveList.size() - 2]->FieldCode;
  bool inserted = false;
  OnNewPicture(*this, nullptr, graphic, Position, path, inserted);
  st.FieldCode = own;
  Position = rtf_ts_ContinuePara;
  st.FieldPictureIncluded = true;
}

TRVRTFErrorCode TRVRTFReader::SymbolField(const QString& code) {
  TRVRTFReaderState& st = FRTFState;
  // Skips the six letters of the name and the blank after it. In SYMBOL 183 \f "Symbol" \s 10 this
  // leaves the number first, and the steps below take 183, the font Symbol and the size 10.
  const QString rest = code.mid(7).trimmed();
  const qsizetype space = rest.indexOf(u' ');
  if (space < 0) return rtf_ec_OK;
  const int ch = StrictInt(rest.left(space));
  const int oldSize = st.CharProps.Size;
  if (qsizetype f = rest.indexOf(u"\\f"); f >= 0) {
    const QString t = rest.mid(f + 3);
    const qsizetype q2 = t.indexOf(u'"', 1);
    if (!t.startsWith(u'"') || q2 < 0) return rtf_ec_OK;
    st.CharProps.FontName = t.mid(1, q2 - 1);
  }
  if (qsizetype s = rest.indexOf(u"\\s"); s >= 0) {
    QString t = rest.mid(s + 3);
    if (const qsizetype end = t.indexOf(u' '); end >= 0) t.truncate(end);
    bool ok = false;
    const double size = t.toDouble(&ok);
    if (!ok || !std::isfinite(size) || std::abs(size) > 1e6) throw ERTFFieldError("malformed symbol size");
    st.CharProps.Size = int(std::lround(size));
  }
  TRVRTFErrorCode ec = rtf_ec_OK;
  if (rest.contains(u"\\u")) {
    const TRTFrds own = st.rds;
    // While an instruction is read, characters count as part of its code. The destination around
    // the field is borrowed so that the symbol becomes document text, and it is sent out before
    // the own destination returns, or it would end up in the instruction.
    st.rds = rdsNorm;
    for (size_t i = SaveList.size(); i-- > 0;)
      if (SaveList[i]->rds != rdsField && SaveList[i]->rds != rdsFldInst) {
        st.rds = SaveList[i]->rds;
        break;
      }
    ec = AddUnicodeChar(char16_t(ch & 0xFFFF));
    if (ec == rtf_ec_OK) ec = AddChar(0, true, false);
    st.rds = own;
  } else if (ch >= 0 && ch < 256) {
    ec = AddChar(uint8_t(ch), true, true);
    if (ec == rtf_ec_OK) ec = AddChar(0, true, false);
  }
  // Size and font name were set for this one symbol; without undoing them the text after it would
  // take them over.
  st.CharProps.Size = oldSize;
  st.CharProps.FontName.clear();
  return ec;
}

void TRVRTFReader::SeqField(QString code) {
  TRVRTFReaderState& st = FRTFState;
  int start = 0, len = 0;
  const QString name = GetFieldCommandValueEx(code, start, len, true);
  // The name is cut out before the switches are searched, so that nothing in it is mistaken for
  // one. Its position counts from 1, hence the minus 1.
  if (start > 0) code.remove(start - 1, len);
  code.remove(0, 3);
  static const char* const kTypes[] = {"alphabetic", "ALPHABETIC", "roman", "ROMAN"};
  int type = 0;
  // The search minds case, which is what tells roman from ROMAN: "\* roman" gives type 3 and "\*
  // ROMAN" type 4. The second loop accepts the switch without the blank, and 0 remains if no
  // format is named.
  for (int i = 0; i < 4 && !type; ++i)
    if (code.contains(QStringLiteral("\\* ") + QLatin1String(kTypes[i]))) type = i + 1;
  for (int i = 0; i < 4 && !type; ++i)
    if (code.contains(QStringLiteral("\\*") + QLatin1String(kTypes[i]))) type = i + 1;
  bool reset = false;
  int startFrom = 0;
  if (const qsizetype r = code.indexOf(u"\\r "); r >= 0) {
    qsizetype e = r + 3;
    while (e < code.size() && code[e].isDigit() && code[e].unicode() < 128) ++e;
    // "\r 5" restarts the sequence at 5. Without digits, or with a number too large for an int,
    // there is no restart and the start value stays 0.
    if (e > r + 3) {
      bool ok = false;
      startFrom = code.mid(r + 3, e - r - 3).toInt(&ok);
      reset = ok;
      if (!ok) startFrom = 0;
    }
  }
  if (!OnNewSeq) return;
  st.ParaProps.Finalize();
  OnNewSeq(*this, Position, name, TRVRTFSeqType(type), reset, startFrom);
  Position = rtf_ts_ContinuePara;
  // Makes ChangeDest skip the stored result, as the sequence item now stands for it.
  st.FieldInserted = true;
  AfterTableRow = false;
}

TRVRTFErrorCode TRVRTFReader::EndField() {
  TRVRTFReaderState& st = FRTFState;
  TRVRTFErrorCode ec = rtf_ec_OK;
  // The last chance for a picture that could not be read from its file: no picture in the field's
  // result has replaced it. Here the field group itself is the current state, so the surrounding
  // code is in the last saved state, one step nearer than in ImportFieldPictureFrom.
  if (OnNewPicture && st.InvalidFieldPicture) {
    const QString own = st.FieldCode;
    if (!SaveList.empty()) st.FieldCode = SaveList.back()->FieldCode;
    CheckTable(true);
    // A handler that fails here ends the read as it does for a picture group.
    ec = OfferInvalidFieldPicture(QString());
    st.FieldCode = own;
    Position = rtf_ts_ContinuePara;
  }
  st.FieldCode.clear();
  st.FieldPictureIncluded = false;
  st.InvalidFieldPicture.reset();
  AfterTableRow = false;
  return ec;
}

}  // namespace tavrino::rv
