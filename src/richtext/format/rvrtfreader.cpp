#include "richtext/format/rvrtfreader.h"

#include <QBuffer>
#include <QFile>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/format/rvrtfkeywords.h"

namespace tavrino::rv {

using namespace rtfkw;

namespace {

constexpr qsizetype kBufferSize = 4096;

// Bytes 128 to 255 of PC 437 and of the Macintosh character set, in Windows code page 1252.
constexpr uint8_t kPC437[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6, 0xC6,
    0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83, 0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1,
    0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB, 0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xB1,
    0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0xB7, 0xB7, 0x3F, 0x6E, 0xB2, 0x3F, 0xA0};
constexpr uint8_t kMac[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB, 0xED,
    0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, 0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95,
    0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x3F, 0xC6, 0xD8, 0x3F, 0xB1, 0x3F, 0x3F, 0xA5, 0xB5, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0xAA, 0xBA, 0x3F, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0x3F, 0x83, 0x3F, 0x3F, 0xAB, 0xBB, 0x85, 0xA0, 0xC0,
    0xC3, 0xD5, 0x8C, 0x9C, 0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x3F, 0xFF, 0x9F, 0x2F, 0x80, 0x8B, 0x9B, 0x3F,
    0x3F, 0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4, 0x3F, 0xD2,
    0xDA, 0xDB, 0xD9, 0x49, 0x88, 0x98, 0xAF, 0x3F, 0xB7, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The destinations that collect names and strings: they take UTF-16 units as they come.
bool CollectsUnicode(TRTFrds rds) {
  switch (rds) {
    case rdsFontTable:
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsFldInst:
    case rdsListLevelText:
      return true;
    default:
      return false;
  }
}

// The table that maps a font's bytes into code page 1252, or none.
const uint8_t* AnsiLatinTable(int charset) { return charset == 254 ? kPC437 : charset == 77 ? kMac : nullptr; }

void MapIntoAnsiLatin(QByteArray& bytes, const uint8_t* table) {
  for (char& c : bytes)
    if (uint8_t(c) >= 128) c = char(table[uint8_t(c) - 128]);
}

}  // namespace

TColor RTFHighlightColor(int index) {
  static constexpr TColor kColors[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                         0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                         0x000080, 0x008080, 0x808080, 0xC0C0C0};
  return index >= 1 && index <= 16 ? kColors[index - 1] : clNone;
}

TRVRTFReader::TRVRTFReader() = default;

TRVRTFReader::~TRVRTFReader() { Clear(); }

void TRVRTFReader::Clear() {
  RTFKeywordTable();
  FTmpString.clear();
  FStyleSheet.Clear();
  FFontTable.Clear();
  FColorTable.clear();
  FListTable.Clear();
  FListTablesRead = 0;
  FListOverrideTable.Clear();
  SaveList.clear();
  FRTFState.Reset();
  FRTFState.rds = rdsNorm;
  FRTFState.ris = risNorm;
  Text.clear();
  TextW.clear();
  Position = rtf_ts_NewPara;
  FMainTextPosition = rtf_ts_NewPara;
  UseLastChar = false;
  FPicture.reset();
  FObject.reset();
  FMarkerProps.reset();
  FCodePage = DefCodePage;
  FCodePageDeclared = false;
  FWarnings.clear();
  FPictureCount = 0;
  SkipNext = cGroup = CurrentNestingLevel = 0;
  ForceEvenEmptyNewLine = ShpPictInserted = ObjectInserted = AfterTableRow = FBareAfterTable = false;
  FEndingCell = false;
  fSkipDestIfUnk = false;
  if (PixelsPerInch == 0) PixelsPerInch = PixelsPerInchOverride ? PixelsPerInchOverride : GetScreenPixelsPerInch();
}

TRVRTFErrorCode TRVRTFReader::ReadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return rtf_ec_FileOpenError;
  return ReadFromStream(file);
}

TRVRTFErrorCode TRVRTFReader::ReadFromBytes(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return ReadFromStream(buffer);
}

TRVRTFErrorCode TRVRTFReader::ReadFromStream(QIODevice& stream) {
  Stream = &stream;
  StreamSize = stream.size();
  Clear();
  InputString.resize(kBufferSize);
  InputStringLength = kBufferSize;
  InputStringIndex = kBufferSize;  // used up: the first read fills it
  FCallProgress = StreamSize > 20480 && OnProgress;
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  if (FCallProgress) OnProgress(*this, rvprtfprStarting, 0);
  FProgress = 0;
  FProgressCounter = 500;
  TRVRTFErrorCode result;
  try {
    result = Parse();
  } catch (...) {
    result = rtf_ec_Exception;
  }
  InputString.clear();
  InputStringLength = 0;
  InputStringIndex = 0;
  if (FCallProgress) OnProgress(*this, rvprtfprEnding, 0);
  Stream = nullptr;
  return result;
}

// ---------------------------------------------------------------------------------------------------------
// Input

bool TRVRTFReader::AtEnd() const {
  return !UseLastChar && InputStringIndex >= InputStringLength && Stream->pos() >= StreamSize;
}

char TRVRTFReader::GetCFromStream() {
  if (UseLastChar) {
    UseLastChar = false;
    return LastChar;
  }
  if (InputStringIndex >= InputStringLength) {
    if (FCallProgress && --FProgressCounter <= 0) {
      FProgressCounter = 500;
      const int percent = StreamSize > 0 ? int(Stream->pos() * 100 / StreamSize) : 0;
      if (percent != FProgress) {
        FProgress = percent;
        OnProgress(*this, rvprtfprRunning, uint8_t(percent));
      }
    }
    const qint64 left = StreamSize - Stream->pos();
    const qint64 n = Stream->read(InputString.data(), std::min<qint64>(left, kBufferSize));
    InputStringLength = std::max<qint64>(n, 0);
    InputStringIndex = 0;
    if (InputStringLength == 0) {
      // A stream that gives less than its size ends here.
      StreamSize = Stream->pos();
      LastChar = 0;
      return 0;
    }
  }
  LastChar = InputString.constData()[InputStringIndex++];
  return LastChar;
}

// ---------------------------------------------------------------------------------------------------------
// Main loop and control words

TRVRTFErrorCode TRVRTFReader::Parse() {
  TRVRTFErrorCode ec = rtf_ec_OK;
  while (!AtEnd()) {
    const char ch = GetC();
    if (cGroup < 0) return rtf_ec_StackUnderflow;
    TRVRTFReaderState& st = FRTFState;
    if (st.ris == risBin) {
      if ((ec = ParseChar(uint8_t(ch))) != rtf_ec_OK) return ec;
      continue;
    }
    if (ch == 13 || ch == 10) continue;
    if (ch == '\\') {
      ec = ParseKeyword();
    } else if (ch == '{') {
      SkipNext = 0;
      ec = PushState();
    } else if (ch == '}') {
      SkipNext = 0;
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      ec = PopState();
      if (ec == rtf_ec_OK && cGroup == 0) break;
    } else if (st.ris == risNorm) {
      if (SkipNext > 0)
        --SkipNext;
      else
        ec = ParseChar(uint8_t(ch));
    } else if (st.ris == risHex) {
      const int v = HexDigitValue(ch);
      if (v < 0) return rtf_ec_InvalidHex;
      if (PicHexStrtHex) {
        HexByte = uint8_t(v << 4);
        PicHexStrtHex = false;
      } else {
        HexByte |= uint8_t(v);
        PicHexStrtHex = true;
        st.ris = risNorm;
        if (SkipNext > 0)
          --SkipNext;
        else
          ec = ParseChar(HexByte);
      }
    } else {
      return rtf_ec_Assertion;
    }
    if (ec != rtf_ec_OK) return ec;
  }
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  UpdateMarker();
  for (; CurrentNestingLevel > 0; --CurrentNestingLevel) TableEvent(rvf_tbl_TableForcedEnd);
  if (!FColorTable.empty()) FColorTable.pop_back();
  if (cGroup < 0) return rtf_ec_StackUnderflow;
  if (cGroup > 0) return rtf_ec_UnmatchedBrace;
  if (!Text.isEmpty()) return AddChar(0, true, true);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseKeyword() {
  if (AtEnd()) return rtf_ec_EndOfFile;
  lParam = 0;
  bool hasParam = false, negative = false;
  // One buffer for every control word, so that reading one allocates nothing.
  QByteArray& keyword = FKeyword;
  keyword.resize(0);
  char ch = GetC();
  keyword += ch;
  if (IsLetter(ch)) {
    bool ended = false;  // the end of input is the word's delimiter
    while (true) {
      if (AtEnd()) {
        ended = true;
        break;
      }
      ch = GetC();
      if (!IsLetter(ch)) break;
      keyword += ch;
    }
    if (!ended && ch == '-') {
      negative = true;
      if (AtEnd())
        ended = true;
      else
        ch = GetC();
    }
    if (!ended && ch >= '0' && ch <= '9') {
      hasParam = true;
      int64_t value = 0;
      while (true) {
        if (value <= INT32_MAX) value = value * 10 + (ch - '0');
        if (AtEnd()) {
          ended = true;
          break;
        }
        ch = GetC();
        if (ch < '0' || ch > '9') break;
      }
      // A number that does not fit 32 bits reads as 0.
      lParam = value > INT32_MAX ? 0 : int(negative ? -value : value);
    }
    if (!ended && ch != ' ') UseLastChar = true;
  }
  return TranslateKeyword(keyword, lParam, hasParam);
}

TRVRTFErrorCode TRVRTFReader::TranslateKeyword(const QByteArray& keyword, int param, bool fParam) {
  if (OnTranslateKeyword) {
    TRVAnsiString text;
    bool doDefault = true;
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    OnTranslateKeyword(*this, keyword, param, fParam, text, doDefault);
    for (char c : text)
      if (TRVRTFErrorCode ec = ParseChar(uint8_t(c)); ec != rtf_ec_OK) return ec;
    if (!doDefault) return rtf_ec_OK;
  }
  const TRVRTFsymbol* sym = FindRTFKeyword(keyword);
  TRVRTFReaderState& st = FRTFState;
  if (!sym) {
    if (st.rds != rdsNorm || !st.CharProps.CanParseKeyword(keyword)) {
      if (fSkipDestIfUnk) st.rds = rdsSkip;
      fSkipDestIfUnk = false;
      return rtf_ec_OK;
    }
    fSkipDestIfUnk = false;
    if (TRVRTFErrorCode ec = AddChar(0, true, false); ec != rtf_ec_OK) return ec;
    st.CharProps.ParseKeyword(keyword, param, fParam);
    return rtf_ec_OK;
  }
  fSkipDestIfUnk = false;
  switch (sym->Kwd) {
    case rtf_kwd_Char:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      return AddSymbolChar(char16_t(sym->Idx), uint8_t(sym->Idx));
    case rtf_kwd_WideChar:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      if (st.rds == rdsNorm && OnNewUnicodeText) return AddUnicodeChar(char16_t(sym->DefValue));
      return AddSymbolChar(char16_t(sym->DefValue), uint8_t(sym->Idx));
    case rtf_kwd_Dest:
      return ChangeDest(sym->Idx);
    case rtf_kwd_Prop: {
      if (sym->UseDef || !fParam) param = sym->DefValue;
      if (st.rds == rdsNorm && (sym->AffectTo == rtf_af_CharProp || sym->AffectTo == rtf_af_BothProp))
        if (TRVRTFErrorCode ec = AddChar(0, true, false); ec != rtf_ec_OK) return ec;
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      return ChangeProp(sym->Idx, param, fParam);
    }
    case rtf_kwd_Spec:
      return ParseSpecial(sym->Idx);
  }
  return rtf_ec_BadTable;
}

TRVRTFErrorCode TRVRTFReader::ParseSpecial(int code) {
  TRVRTFReaderState& st = FRTFState;
  if ((st.rds == rdsSkip || st.rds == rdsUpr) && code != isBin) return rtf_ec_OK;
  switch (code) {
    case isBin:
      st.ris = risBin;
      cbBin = lParam;
      break;
    case isHex:
      st.ris = risHex;
      PicHexStrtHex = true;
      break;
    case isSkipDest:
      fSkipDestIfUnk = true;
      break;
  }
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Groups

TRVRTFErrorCode TRVRTFReader::PushState() {
  if (int(SaveList.size()) >= MaxGroupDepth) return rtf_ec_StackOverflow;
  auto saved = std::make_unique<TRVRTFReaderState>();
  saved->Assign(FRTFState);
  SaveList.push_back(std::move(saved));
  FRTFState.ris = risNorm;
  ++cGroup;
  if (FRTFState.rds == rdsStyleSheet) {
    TRVRTFStyleSheetEntry& e = FStyleSheet.Add();
    e.StyleType = rtf_sst_Par;
    FRTFState.rds = rdsStyleSheetEntry;
    FTmpString.clear();
  }
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::PopState() {
  if (SaveList.empty()) return rtf_ec_StackUnderflow;
  TRVRTFReaderState& st = FRTFState;
  TRVRTFReaderState& saved = *SaveList.back();
  if (SaveList.size() == 1) {
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    UpdateMarker();
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    if (OnEndParsing) OnEndParsing(*this);
  }
  if (st.rds == rdsStyleSheetEntry && saved.rds == rdsStyleSheet) {
    if (TRVRTFStyleSheetEntry* e = FStyleSheet.Last()) e->Assign(st);
  }
  if (st.rds == rdsFldInst) {
    TakeTmpString(st.FieldCode);
    saved.FieldCode = st.FieldCode;
    saved.FieldInserted = st.FieldInserted;
  }
  const bool noteEnds = st.InNote && !saved.InNote;
  if (st.rds == rdsNorm) {
    TRVRTFErrorCode ec;
    if (noteEnds) {
      // A note that ends right after a table row ends with its table: an empty line would start a row after it.
      // A bordered paragraph there is a line drawn after the table (a break line is written so) and stays.
      ec = AfterTableRow && Text.isEmpty() && TextW.isEmpty() && !st.ParaProps.HasBorder() ? rtf_ec_OK
                                                                                         : AddChar(13, true, false);
      Position = rtf_ts_ContinuePara;
    } else {
      ec = AddChar(0, true, false);
    }
    if (ec != rtf_ec_OK) return ec;
  }
  // A header's, footer's or note's last paragraph may end with its group, not with a paragraph mark: its marker
  // is finished with that paragraph's properties before the text it interrupted takes over.
  const bool partEnds = st.HFType != saved.HFType && st.HFType != rtf_hf_MainText;
  // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
  if (noteEnds || partEnds) UpdateMarker();
  const TRTFrds closing = st.rds;
  if (st.rds != saved.rds)
    if (TRVRTFErrorCode ec = EndDestination(); ec != rtf_ec_OK) return ec;
  if (partEnds && OnHeaderFooter) {
    CloseAllTables();
    bool supported = false;
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    OnHeaderFooter(*this, st.HFType, false, supported);
  }
  // The header's own text leaves the main text where it was: a paragraph due there still starts.
  if (partEnds && saved.HFType == rtf_hf_MainText) Position = FMainTextPosition;
  if (closing == rdsFldInst && st.FieldInserted) saved.FieldInserted = true;
  // Section default numberings outlive the group that defines them, or they could never be used.
  if (closing == rdsPNSecLvl && saved.rds != rdsPNSecLvl) saved.SectProps.AssignDefMarkerProps(st.SectProps);
  st.Assign(saved);
  if (noteEnds) {
    CloseNoteTables();
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    if (OnNote) OnNote(*this, rtf_ne_End, Position);
  }
  if (closing == rdsPN && st.rds != rdsPN && FMarkerProps) {
    st.ParaProps.MarkerProps().Assign(*FMarkerProps, false);
    FMarkerProps.reset();
  }
  SaveList.pop_back();
  --cGroup;
  return rtf_ec_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Characters and text

TRVRTFErrorCode TRVRTFReader::ParseChar(uint8_t ch) {
  TRVRTFReaderState& st = FRTFState;
  TRVRTFErrorCode ec = rtf_ec_OK;
  switch (st.rds) {
    case rdsNorm:
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      if ((ch == 10 || ch == 13) && OnUpdateMarker) UpdateMarker();
      ec = AddChar(ch, true, true);
      if ((ch == 10 || ch == 13) && OnUpdateMarker) UpdateMarker();
      break;
    case rdsFontTable:
      if (ch != ';' && FFontTable.Count() > 0) FTmpString += char(ch);
      break;
    case rdsStyleSheetEntry:
      if (ch != ';') FTmpString += char(ch);
      break;
    case rdsColorTable:
      if (ch == ';') FColorTable.push_back(clWindowText);
      break;
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
      FTmpString += char(ch);
      break;
    case rdsFldInst:
      // Held until the group ends or a Unicode letter comes: a double-byte letter needs both its bytes.
      FTmpString += char(ch);
      break;
    case rdsPNTextAfter:
      if (FMarkerProps) FMarkerProps->TextAfter += char(ch);
      break;
    case rdsPNTextBefore:
      if (FMarkerProps) FMarkerProps->TextBefore += char(ch);
      break;
    case rdsListName:
      if (TRVRTFList97* list = FListTable.GetLastList()) list->Name += char(ch);
      break;
    case rdsListLevelText:
      if (TRVRTFListLevel97* level = LastListLevel())
        level->Text += FontBytesToUnicode(QByteArray(1, char(ch)), st.CharProps.FontIndex);
      break;
    case rdsListLevelNumbers:
      if (TRVRTFListLevel97* level = LastListLevel()) level->Numbers += char(ch);
      break;
    case rdsPict:
      ec = PictureData(ch);
      break;
    case rdsObjData:
      ec = ObjectData(ch);
      break;
    default:
      break;
  }
  if (ec == rtf_ec_OK && st.ris == risBin && --cbBin < 1) st.ris = risNorm;
  return ec;
}

TRVRTFErrorCode TRVRTFReader::AddChar(uint8_t ch, bool tableCheck, bool closeTables) {
  if (tableCheck) CheckTable(closeTables);
  if (TabAsSeparateChar && ch == 9) {
    if (TRVRTFErrorCode ec = AddChar(0, false, false); ec != rtf_ec_OK) return ec;
    Text += char(9);
    return AddChar(0, false, false);
  }
  if (ch == 0 || ch == 10 || ch == 13) {
    TRVRTFPosition request = ch == 10 ? rtf_ts_NewPara : ch == 13 ? rtf_ts_NewLine : rtf_ts_ContinuePara;
    const TRVRTFPosition brk = request;
    const TRVRTFErrorCode ec = OutputText(request);
    Position = request == rtf_ts_ContinuePara ? brk : request;
    return ec;
  }
  if (!TextW.isEmpty()) {
    TRVRTFPosition request = rtf_ts_ContinuePara;
    if (TRVRTFErrorCode ec = OutputText(request); ec != rtf_ec_OK) return ec;
    Position = request;
  }
  Text += char(ch);
  return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::OutputText(TRVRTFPosition& request) {
  if (!ForceEvenEmptyNewLine && Text.isEmpty() && TextW.isEmpty()) {
    if (Position == rtf_ts_ContinuePara) return rtf_ec_OK;
    if (request == rtf_ts_ContinuePara) {
      request = Position;
      return rtf_ec_OK;
    }
  }
  FRTFState.ParaProps.Finalize();
  TRVRTFErrorCode ec = rtf_ec_OK;
  try {
    if (OnNewUnicodeText && !TextW.isEmpty()) {
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      OnNewUnicodeText(*this, TextW, Position);
    } else if (OnNewText) {
      const int font = FRTFState.CharProps.FontIndex;
      if (font >= 0 && font < FFontTable.Count())
        if (const uint8_t* table = AnsiLatinTable(FFontTable[font].Charset)) MapIntoAnsiLatin(Text, table);
      // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
      if (!Text.isEmpty() || Position != rtf_ts_ContinuePara) OnNewText(*this, Text, Position);
    }
  } catch (...) {
    ec = rtf_ec_Aborted;
  }
  // Emptied but kept: the next run of text reuses the room.
  Text.resize(0);
  TextW.resize(0);
  AfterTableRow = false;
  FBareAfterTable = false;
  return ec;
}

TRVRTFErrorCode TRVRTFReader::AddUnicodeChar(char16_t unit) {
  TRVRTFReaderState& st = FRTFState;
  switch (st.rds) {
    case rdsNorm:
      CheckTable(true);
      if (OnNewUnicodeText) {
        if (!Text.isEmpty()) {
          TRVRTFPosition request = rtf_ts_ContinuePara;
          if (TRVRTFErrorCode ec = OutputText(request); ec != rtf_ec_OK) return ec;
          Position = request;
        }
        if (unit != 0) TextW += QChar(unit);
      }
      break;
    case rdsFontTable:
      if (unit != ';' && FFontTable.Count() > 0) {
        TakeFontName();
        FFontTable[FFontTable.Count() - 1].Name += QChar(unit);
      }
      break;
    case rdsStyleSheetEntry:
      if (TRVRTFStyleSheetEntry* e = FStyleSheet.Last()) {
        TakeTmpString(e->Name);
        e->Name += QChar(unit);
      }
      break;
    case rdsBmkStart:
      TakeTmpString(st.BmkStartName);
      st.BmkStartName += QChar(unit);
      break;
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm: {
      QString& target = st.rds == rdsAuthor ? FDocProps.Author : st.rds == rdsTitle ? FDocProps.Title
                                                                                    : FDocProps.Comments;
      TakeTmpString(target);
      target += QChar(unit);
      break;
    }
    case rdsFldInst:
      TakeTmpString(st.FieldCode);
      st.FieldCode += QChar(unit);
      break;
    case rdsListLevelText:
      if (TRVRTFListLevel97* level = LastListLevel()) level->Text += QChar(unit);
      break;
    default:
      break;
  }
  return rtf_ec_OK;
}

void TRVRTFReader::TakeTmpString(QString& target) {
  target += FontBytesToUnicode(FTmpString, FRTFState.CharProps.FontIndex);
  FTmpString.clear();
}

// A font's name is in the charset the font itself names, not in that of the font the text stands in.
void TRVRTFReader::TakeFontName() {
  if (const int last = FFontTable.Count() - 1; last >= 0)
    FFontTable[last].Name += FontBytesToUnicode(FTmpString, last);
  FTmpString.clear();
}

// The byte a control symbol stands for belongs to code page 1252. Elsewhere it would be another letter, and
// in a double-byte page a lead byte that swallows the next one (0xA0 before "b" reads as one GBK character),
// so the 8-bit form is the character itself in the font's own code page, or Unicode where the page lacks it.
TRVRTFErrorCode TRVRTFReader::AddSymbolChar(char16_t unit, uint8_t fallback) {
  if (fallback < 128) return fallback != 0 ? ParseChar(fallback) : rtf_ec_OK;
  const int font = FRTFState.CharProps.FontIndex;
  const int charset = font >= 0 && font < FFontTable.Count() ? FFontTable[font].Charset : DEFAULT_CHARSET;
  const TRVCodePage cp = charset == 254 ? 437 : charset == 77 ? 10000 : GetCurrentCodePage();
  bool ok = false;
  const QByteArray bytes = UnicodeToCodePage(cp, QStringView(&unit, 1), &ok);
  if (ok && !bytes.isEmpty() && bytes != "?") {
    for (char c : bytes)
      if (TRVRTFErrorCode ec = ParseChar(uint8_t(c)); ec != rtf_ec_OK) return ec;
    return rtf_ec_OK;
  }
  if ((FRTFState.rds == rdsNorm && OnNewUnicodeText) || CollectsUnicode(FRTFState.rds)) return AddUnicodeChar(unit);
  // No way to carry the character: a no-break space is still a space, an optional hyphen nothing.
  if (unit == 0xA0) return ParseChar(' ');
  if (unit == 0xAD) return rtf_ec_OK;
  return ParseChar('?');
}

TRVRTFErrorCode TRVRTFReader::UnicodeKeyword(int param) {
  TRVRTFReaderState& st = FRTFState;
  const char16_t unit = char16_t(uint32_t(param) & 0xFFFF);
  const int skip = st.CharProps.SkipAnsiCount;
  if (st.rds == rdsNorm && !OnNewUnicodeText) return rtf_ec_OK;
  if (st.rds == rdsNorm || CollectsUnicode(st.rds)) {
    SkipNext = skip;
    return AddUnicodeChar(unit);
  }
  switch (st.rds) {
    case rdsPNTextAfter:
    case rdsPNTextBefore:
      if (FMarkerProps && (unit >> 8) == 0xF0) {
        const int f = FMarkerProps->FontIndex;
        if (f >= 0 && f < FFontTable.Count() && FFontTable[f].Name.compare(u"Symbol", Qt::CaseInsensitive) == 0) {
          SkipNext = skip;
          return ParseChar(uint8_t(unit & 0xFF));
        }
      }
      [[fallthrough]];
    default:
      if (skip < 1) return rtf_ec_OK;
      SkipNext = skip;
      for (char c : UnicodeToAnsi(QString(QChar(unit))))
        if (TRVRTFErrorCode ec = ParseChar(uint8_t(c)); ec != rtf_ec_OK) return ec;
      return rtf_ec_OK;
  }
}

void TRVRTFReader::UpdateMarker() {
  if (!OnUpdateMarker) return;
  if (FRTFState.ParaProps.HasMarker()) FRTFState.ParaProps.MarkerProps().UpdateFrom(FRTFState.CharProps);
  OnUpdateMarker(*this);
}

// ---------------------------------------------------------------------------------------------------------
// Code pages

TRVCodePage TRVRTFReader::GetCurrentCodePage() const {
  const int font = FRTFState.CharProps.FontIndex;
  if (font < 0 || font >= FFontTable.Count()) return DefCodePage;
  const int charset = FFontTable[font].Charset;
  // A font that names no charset is in the page the document declares; the system page is only a guess.
  if (charset == DEFAULT_CHARSET && FCodePageDeclared) return FCodePage;
  // Text in a PC 437 or Macintosh font is reported mapped into 1252.
  if (AnsiLatinTable(charset)) return 1252;
  return CharsetToCodePage(charset);
}

TRVUnicodeString TRVRTFReader::FontBytesToUnicode(const TRVAnsiString& s, int fontIndex) const {
  if (fontIndex < 0 || fontIndex >= FFontTable.Count()) return AnsiToUnicode(s, GetCurrentCodePage());
  const int charset = FFontTable[fontIndex].Charset;
  if (const uint8_t* table = AnsiLatinTable(charset)) {
    QByteArray mapped = s;
    MapIntoAnsiLatin(mapped, table);
    return AnsiToUnicode(mapped, 1252);
  }
  const TRVCodePage cp = fontIndex == FRTFState.CharProps.FontIndex ? 0 : CharsetToCodePage(charset);
  return AnsiToUnicode(s, cp ? cp : GetCurrentCodePage());
}

TRVUnicodeString TRVRTFReader::AnsiToUnicode(const TRVAnsiString& s, TRVCodePage codePage) const {
  if (s.isEmpty()) return {};
  bool ok = false;
  QString result = CodePageToUnicode(codePage, s, &ok);
  if (!ok && codePage != 0) result = CodePageToUnicode(0, s, &ok);
  if (!ok) return QString(s.size(), u'?');
  return result;
}

TRVAnsiString TRVRTFReader::UnicodeToAnsi(const TRVUnicodeString& s) const {
  if (s.isEmpty()) return {};
  bool ok = false;
  QByteArray result = UnicodeToCodePage(FCodePage, s, &ok);
  if (!ok && FCodePage != 0) result = UnicodeToCodePage(0, s, &ok);
  if (!ok) return QByteArray(s.size(), '?');
  return result;
}

}  // namespace tavrino::rv
