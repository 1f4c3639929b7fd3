#pragma once
// An event-driven RTF parser: it builds no document, it tokenizes the bytes, keeps the formatting state the
// control words set, follows the groups, and tells its owner through events what text, pictures, objects,
// fields, notes, tables, headers and footers it meets. The owner reads RTFState and the tables inside the
// events.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/format/rvrtfprops.h"

class QIODevice;

namespace tavrino::rv {

enum TRVRTFErrorCode : uint8_t {
  rtf_ec_OK, rtf_ec_StackUnderflow, rtf_ec_StackOverflow, rtf_ec_UnmatchedBrace, rtf_ec_InvalidHex, rtf_ec_BadTable,
  rtf_ec_Assertion, rtf_ec_EndOfFile, rtf_ec_FileOpenError, rtf_ec_Exception, rtf_ec_InvalidPicture, rtf_ec_Aborted
};
enum TRVRTFKeywordType : uint8_t { rtf_kwd_Char, rtf_kwd_WideChar, rtf_kwd_Dest, rtf_kwd_Prop, rtf_kwd_Spec };
enum TRVRTFKeywordAffect : uint8_t { rtf_af_None, rtf_af_CharProp, rtf_af_ParaProp, rtf_af_BothProp };
enum TRVRTFPosition : uint8_t { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum TRVRTFProgressStage : uint8_t { rvprtfprStarting, rvprtfprRunning, rvprtfprEnding };
enum TRVRTFHighlightConvert : uint8_t { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };
enum TRVRTFNoteEventType : uint8_t { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TRVRTFTableEventKind : uint8_t { rvf_tbl_TableStart, rvf_tbl_TableEnd, rvf_tbl_TableForcedEnd,
                                      rvf_tbl_RowEnd, rvf_tbl_CellEnd };
enum TRVRTFSeqType : uint8_t { rtf_seqDecimal, rtf_seqLowerAlpha, rtf_seqUpperAlpha, rtf_seqLowerRoman,
                               rtf_seqUpperRoman };

struct TRVRTFsymbol {
  const char* Keyword;
  int DefValue;
  bool UseDef;
  TRVRTFKeywordType Kwd;
  int Idx;
  TRVRTFKeywordAffect AffectTo;
};
// The keyword table, sorted by keyword (byte order) on first use.
const std::vector<TRVRTFsymbol>& RTFKeywordTable();
const TRVRTFsymbol* FindRTFKeyword(const QByteArray& keyword);

// The colour of a highlight index; clNone for any index outside 1 to 16.
TColor RTFHighlightColor(int index);

class TRVRTFReader {
 public:
  TRVRTFReader();
  ~TRVRTFReader();
  TRVRTFReader(const TRVRTFReader&) = delete;
  TRVRTFReader& operator=(const TRVRTFReader&) = delete;

  void Clear();
  TRVRTFErrorCode ReadFromStream(QIODevice& stream);
  TRVRTFErrorCode ReadFromFile(const QString& fileName);
  TRVRTFErrorCode ReadFromBytes(const QByteArray& bytes);

  TRVUnicodeString AnsiToUnicode(const TRVAnsiString& s, TRVCodePage codePage) const;
  TRVAnsiString UnicodeToAnsi(const TRVUnicodeString& s) const;
  // The code page of the 8-bit text reported in the current font.
  TRVCodePage GetCurrentCodePage() const;
  // Bytes as written in the document in font fontIndex (a PC 437 or Macintosh font through its table).
  TRVUnicodeString FontBytesToUnicode(const TRVAnsiString& s, int fontIndex) const;
  // The first argument of a field instruction (name, arguments, switches), quotes removed.
  static QString GetFieldCommandValueEx(const QString& s, int& startIndex, int& len, bool ignorePrefixes);
  static QString GetFieldCommandValue(const QString& s);

  // Events. Sender is the reader.
  std::function<void(TRVRTFReader&, const TRVAnsiString&, TRVRTFPosition)> OnNewText;
  std::function<void(TRVRTFReader&, const TRVUnicodeString&, TRVRTFPosition)> OnNewUnicodeText;
  // The handler may take the graphic (move it out); what it leaves is freed by the reader.
  std::function<void(TRVRTFReader&, TRVRTFPicture*, std::unique_ptr<TGraphic>&, TRVRTFPosition,
                     const QString& fileName, bool& inserted)>
      OnNewPicture;
  std::function<void(TRVRTFReader&, TRVRTFObject&, TRVRTFPosition, bool& inserted)> OnNewObject;
  std::function<void(TRVRTFReader&)> OnUpdateMarker;
  std::function<void(TRVRTFReader&, TRVRTFTableEventKind, bool& processed)> OnTable;
  std::function<void(TRVRTFReader&)> OnRequiredPageBreak;
  std::function<void(TRVRTFReader&, TRVRTFHeaderFooterType, bool starting, bool& supported)> OnHeaderFooter;
  std::function<void(TRVRTFReader&, TRVRTFNoteEventType, TRVRTFPosition)> OnNote;
  std::function<void(TRVRTFReader&, const QString& location, std::unique_ptr<TGraphic>& graphic, bool& invalid)>
      OnImportPicture;
  std::function<void(TRVRTFReader&, const TRVAnsiString& keyword, int param, bool fParam, TRVAnsiString& text,
                     bool& doDefault)>
      OnTranslateKeyword;
  std::function<void(TRVRTFReader&, TRVRTFProgressStage, uint8_t percentDone)> OnProgress;
  std::function<void(TRVRTFReader&)> OnEndParsing;
  std::function<void(TRVRTFReader&, const QString&)> OnBookmarkStart;
  std::function<void(TRVRTFReader&, TRVRTFPosition, const QString& seqName, TRVRTFSeqType, bool reset,
                     int startFrom)>
      OnNewSeq;
  std::function<void(TRVRTFReader&)> OnStyleSheet;

  TRVCodePage DefCodePage = 0;
  TRVRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ExtractMetafileBitmaps = true;
  int PixelsPerInch = 0;
  // Field pictures load only from files inside this folder.
  QString BasePath;
  bool TabAsSeparateChar = false;
  // Groups nested deeper give rtf_ec_StackOverflow: each level holds a copy of the whole state.
  int MaxGroupDepth = 1000;

  TRVRTFStyleSheet& StyleSheet() { return FStyleSheet; }
  TRVRTFFontList& FontTable() { return FFontTable; }
  TRVRTFColorList& ColorTable() { return FColorTable; }
  TRVRTFListTable97& ListTable() { return FListTable; }
  // How many list tables the input has had so far: a later one replaces the one read before.
  int ListTablesRead() const { return FListTablesRead; }
  TRVRTFListOverrideTable97& ListOverrideTable() { return FListOverrideTable; }
  TRVRTFReaderState& RTFState() { return FRTFState; }
  TRVRTFDocProperties& DocProps() { return FDocProps; }
  TRVCodePage CodePage() const { return FCodePage; }
  // What the last read passed over and went on from, each naming the thing concerned.
  const QStringList& Warnings() const { return FWarnings; }
  bool EndingCell() const { return FEndingCell; }
  // A table has just ended and no text, paragraph codes (\\pard) or row has come since: a paragraph mark
  // here stands bare between the table and what follows.
  bool BareAfterTable() const { return FBareAfterTable; }
  // The states the open groups saved, the innermost last.
  int SavedStateCount() const { return static_cast<int>(SaveList.size()); }
  const TRVRTFReaderState& SavedState(int i) const { return *SaveList[size_t(i)]; }

 private:
  bool AtEnd() const;
  // The next byte of the document: most come from the buffer, and only a refill goes to the stream.
  char GetC() {
    if (UseLastChar || InputStringIndex >= InputStringLength) return GetCFromStream();
    return LastChar = InputString.constData()[InputStringIndex++];
  }
  char GetCFromStream();
  TRVRTFErrorCode Parse();
  TRVRTFErrorCode ParseKeyword();
  TRVRTFErrorCode TranslateKeyword(const QByteArray& keyword, int param, bool fParam);
  TRVRTFErrorCode ParseSpecial(int code);
  TRVRTFErrorCode PushState();
  TRVRTFErrorCode PopState();
  TRVRTFErrorCode ParseChar(uint8_t ch);
  TRVRTFErrorCode AddChar(uint8_t ch, bool tableCheck, bool closeTables);
  TRVRTFErrorCode OutputText(TRVRTFPosition& request);
  TRVRTFErrorCode AddUnicodeChar(char16_t unit);
  TRVRTFErrorCode AddSymbolChar(char16_t unit, uint8_t fallback);
  TRVRTFErrorCode UnicodeKeyword(int param);
  TRVRTFErrorCode HiddenKeyword(bool hidden);
  void TakeTmpString(QString& target);
  void TakeFontName();
  void UpdateMarker();
  TRVRTFErrorCode ChangeDest(int code);
  TRVRTFErrorCode EndDestination();
  TRVRTFErrorCode ChangeProp(int code, int n, bool fParam);
  TRVRTFErrorCode NumberingProp(int code, int n);
  void ListLevelProp(int code, int n);
  TRVRTFListLevel97* LastListLevel();
  bool ColorAt(int index, TColor& color) const;
  bool TableEvent(TRVRTFTableEventKind kind);
  void CheckTable(bool close);
  void EndTablesOfSubText();
  void CloseAllTables();
  void CloseNoteTables();
  TRVRTFErrorCode EndCell();
  TRVRTFErrorCode EndRow();
  TRVRTFErrorCode StartNote();
  TRVRTFErrorCode StartHeaderFooter(TRVRTFHeaderFooterType kind);
  void PictureProp(int code, int n);
  TRVRTFErrorCode PictureData(uint8_t ch);
  TRVRTFErrorCode ObjectData(uint8_t ch);
  TRVRTFErrorCode EndObjectData();
  TRVRTFErrorCode EndPicture();
  void PictureNotDecoded(const QString& reason);
  std::unique_ptr<TGraphic> MakePictureGraphic(TRVRTFPicture& pic);
  TRVRTFErrorCode OfferInvalidFieldPicture(const QString& fileName);
  QString ConfinedPictureFile(QString name) const;
  std::unique_ptr<TGraphic> ImportFieldPicture(const QString& name, bool& invalid, QString& path);
  void ImportFieldPictureFrom(const QString& code);
  TRVRTFErrorCode ProcessFieldInstruction();
  TRVRTFErrorCode SymbolField(const QString& code);
  void SeqField(QString code);
  TRVRTFErrorCode EndField();

  TRVRTFStyleSheet FStyleSheet;
  TRVRTFFontList FFontTable;
  TRVRTFColorList FColorTable;
  TRVRTFListTable97 FListTable;
  int FListTablesRead = 0;
  TRVRTFListOverrideTable97 FListOverrideTable;
  TRVRTFReaderState FRTFState;
  TRVRTFDocProperties FDocProps;
  TRVCodePage FCodePage = 0;
  bool FCodePageDeclared = false;  // the document gave \ansicpg
  bool FEndingCell = false;
  std::array<bool, 7> FHFRead{};
  QStringList FWarnings;
  int FPictureCount = 0;  // picture groups met so far

  QIODevice* Stream = nullptr;
  qint64 StreamSize = 0;
  QByteArray InputString;
  qsizetype InputStringIndex = 0, InputStringLength = 0;
  TRVAnsiString Text;
  TRVUnicodeString TextW;
  char LastChar = 0;
  bool UseLastChar = false;
  QByteArray FTmpString;
  QByteArray FKeyword;  // the control word being read
  std::unique_ptr<TRVRTFPicture> FPicture;
  std::unique_ptr<TRVRTFObject> FObject;
  std::unique_ptr<TRVRTFMarkerProperties> FMarkerProps;
  int SkipNext = 0;
  int CurrentNestingLevel = 0;
  int FCurPNSecLvl = 0;
  bool FCallProgress = false;
  int FProgress = 0, FProgressCounter = 0;
  bool ShpPictInserted = false, ObjectInserted = false;
  bool ForceEvenEmptyNewLine = false, AfterTableRow = false;
  bool FBareAfterTable = false;
  TRVRTFPosition Position = rtf_ts_NewPara;
  // Where the main text stood when a header or footer interrupted it.
  TRVRTFPosition FMainTextPosition = rtf_ts_NewPara;
  int cGroup = 0, cbBin = 0, lParam = 0;
  uint8_t PicHexVal = 0;
  bool PicHexStrt = true;
  uint8_t HexByte = 0;  // the first digit of a "\\'" escape
  bool PicHexStrtHex = true;
  bool fSkipDestIfUnk = false;
  std::vector<std::unique_ptr<TRVRTFReaderState>> SaveList;
};

}  // namespace tavrino::rv
