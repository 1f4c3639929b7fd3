#pragma once
// What RTF control words set, kept in small property objects that the reader's state copies at every
// "{" and restores at every "}" (the row's properties are shared until written); the importer reads them
// inside the reader's events.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"
#include "richtext/base/rvtypes.h"

class QBuffer;

namespace tavrino::rv {

class TGraphic;

enum TRVRTFBiDiMode : uint8_t { rtf_bidi_Unspecified, rtf_bidi_LTR, rtf_bidi_RTL };
enum TRVRTFFontStyleEx : uint8_t { rtf_fs_AllCaps = 1 };
using TRVRTFFontStylesEx = uint8_t;
enum TRVRTFSScriptType : uint8_t { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };
enum TRVRTFUnderlineType : uint8_t {
  rtf_rvut_Normal, rtf_rvut_Thick, rtf_rvut_Double, rtf_rvut_Dotted, rtf_rvut_ThickDotted, rtf_rvut_Dashed,
  rtf_rvut_ThickDashed, rtf_rvut_LongDashed, rtf_rvut_ThickLongDashed, rtf_rvut_DashDotted,
  rtf_rvut_ThickDashDotted, rtf_rvut_DashDotDotted, rtf_rvut_ThickDashDotDotted
};
enum TRVRTFBorderType : uint8_t {
  rtf_brdr_None, rtf_brdr_SingleThickness, rtf_brdr_DoubleThickness, rtf_brdr_Shadow, rtf_brdr_Double,
  rtf_brdr_Dot, rtf_brdr_Dash, rtf_brdr_Hairline, rtf_brdr_DashSmall, rtf_brdr_DotDash, rtf_brdr_DotDotDash,
  rtf_brdr_Triple, rtf_brdr_ThickThinSmall, rtf_brdr_ThinThickSmall, rtf_brdr_ThinThickThinSmall,
  rtf_brdr_ThickThinMed, rtf_brdr_ThinThickMed, rtf_brdr_ThinThickThinMed, rtf_brdr_ThickThinLarge,
  rtf_brdr_ThinThickLarge, rtf_brdr_ThinThickThinLarge, rtf_brdr_Wavy, rtf_brdr_DoubleWavy, rtf_brdr_Striped,
  rtf_brdr_Emboss, rtf_brdr_Engrave, rtf_brdr_Inset, rtf_brdr_Outset
};
enum TRVRTFSide : uint8_t { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom };
enum TRVRTFParaListType : uint8_t {
  rtf_pn_Default, rtf_pn_Decimal, rtf_pn_LowerLetter, rtf_pn_UpperLetter, rtf_pn_LowerRoman, rtf_pn_UpperRoman,
  rtf_pn_Bullet
};
enum TRVRTFAlignment : uint8_t { rtf_al_Left, rtf_al_Right, rtf_al_Center, rtf_al_Justify };
enum TRVRTFMarkerProp : uint8_t {
  rtfmp_FontIndex = 1, rtfmp_Size = 2, rtfmp_Color = 4, rtfmp_Bold = 8, rtfmp_Italic = 16, rtfmp_Underline = 32,
  rtfmp_StrikeOut = 64
};
using TRVRTFMarkerProps = uint8_t;
enum TRVRTFLevelFollow97 : uint8_t { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };
enum TRVRTFTabAlign : uint8_t { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };
enum TRVRTFTabLeader : uint8_t { rtf_tl_None, rtf_tl_Dot, rtf_tl_MiddleDot, rtf_tl_Hyphen, rtf_tl_Underline,
                                 rtf_tl_EqualSign };
enum TRVRTFCellMerge : uint8_t { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };
enum TRVRTFVAlign : uint8_t { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };
enum TRVRTFCellTextFlow : uint8_t { rtf_ctf_Normal, rtf_ctf_TopDown, rtf_ctf_BottomUp };
enum TRVRTFSectionBreakType : uint8_t { rtf_sbk_None, rtf_sbk_Column, rtf_sbk_Even, rtf_sbk_Odd, rtf_sbk_Page };
enum TRVRTFPageNumberFormat : uint8_t { rtf_pg_Decimal, rtf_pg_UpperRoman, rtf_pg_LowerRoman, rtf_pg_UpperLetter,
                                        rtf_pg_LowerLetter };
enum TRVRTFZoomKind : uint8_t { rtf_zk_None, rtf_zk_FullPage, rtf_zk_BestFit };
enum TRVRTFStyleSheetType : uint8_t { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect, rtf_sst_Table };
enum TRVRTFFontFamily : uint8_t { rtf_ff_Default, rtf_ff_Roman, rtf_ff_Swiss, rtf_ff_Modern, rtf_ff_Script,
                                  rtf_ff_Decorative, rtf_ff_Symbol, rtf_ff_BiDi };
enum TRVRTFPictureType : uint8_t { rtf_pict_EMF, rtf_pict_PNG, rtf_pict_JPEG, rtf_pict_MacPict,
                                   rtf_pict_PmMetafile, rtf_pict_WMF, rtf_pict_DIB, rtf_pict_DDB };
enum TRVRTFObjectType : uint8_t { rtf_obj_Emb, rtf_obj_Link, rtf_obj_AutLink, rtf_obj_Sub, rtf_obj_Pub,
                                  rtf_obj_ICEmb, rtf_obj_HTML, rtf_obj_OCX };
enum TRVRTFCurrentBorderType : uint8_t { rtf_bt_Char, rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell, rtf_bt_Other };
enum TRVRTFHeaderFooterType : uint8_t { rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderL,
                                        rtf_hf_FooterL, rtf_hf_HeaderF, rtf_hf_FooterF };
enum TRTFris : uint8_t { risNorm, risBin, risHex };
enum TRTFrds : uint8_t {
  rdsNorm, rdsSkip, rdsFontTable, rdsStyleSheet, rdsColorTable, rdsStyleSheetEntry, rdsPict, rdsShpPict,
  rdsObject, rdsObjData, rdsBmkStart, rdsInfo, rdsAuthor, rdsTitle, rdsDocComm, rdsField, rdsFldInst, rdsPN,
  rdsPNTextAfter, rdsPNTextBefore, rdsPNSecLvl, rdsListTable, rdsList, rdsListLevel, rdsListName,
  rdsListLevelText, rdsListLevelNumbers, rdsLOTable, rdsLO, rdsLOLevel, rdsUpr
};

// The mix of a background and a pattern colour by a shading in 1/100 percent.
TColor RTFShadeColor(TColor back, TColor fore, int shading);

class TRVRTFCharProperties {
 public:
  TRVRTFCharProperties() { Reset(0, 0); }
  virtual ~TRVRTFCharProperties() = default;
  virtual void Reset(uint32_t defLanguage, int defFontIndex);
  // Every field but FontName.
  virtual void Assign(const TRVRTFCharProperties& source);
  // Descendants may claim words the keyword table does not know.
  virtual bool CanParseKeyword(const QByteArray&) const { return false; }
  virtual void ParseKeyword(const QByteArray&, int, bool) {}

  bool Hidden = false;
  TRVRTFBiDiMode BiDiMode = rtf_bidi_Unspecified;
  int Size = 12;
  TColor Color = clWindowText, BackColor = clNone, UnderlineColor = clNone;
  int FontIndex = 0;
  TFontStyles Style = 0;
  TRVRTFFontStylesEx StyleEx = 0;
  int CharScaleX = 100;
  TRVRTFSScriptType SScriptType = rtf_ss_Normal;
  int VShiftPt = 0, CharSpacingTw = 0;
  uint32_t Language = 0;
  QString FontName;  // set only while a SYMBOL field is reported
  TRVRTFUnderlineType UnderlineType = rtf_rvut_Normal;
  int Highlight = -1;
  int SkipAnsiCount = 1;
  int StyleSheetIndex = -1;
};

class TRVRTFBorderSide {
 public:
  void Reset() { BorderType = rtf_brdr_None; WidthTw = 0; Color = clNone; SpaceTw = 0; }
  TRVRTFBorderType BorderType = rtf_brdr_None;
  int WidthTw = 0;
  TColor Color = 0;
  int SpaceTw = 0;
};

class TRVRTFParaBorder {
 public:
  TRVRTFParaBorder() = default;
  TRVRTFParaBorder(const TRVRTFParaBorder& source) { Assign(source); }
  TRVRTFParaBorder& operator=(const TRVRTFParaBorder& source) { Assign(source); return *this; }
  void Assign(const TRVRTFParaBorder& source);
  void Reset();
  // Made on first access.
  TRVRTFBorderSide& Side(TRVRTFSide side);
  const TRVRTFBorderSide* FindSide(TRVRTFSide side) const { return FSides[side].get(); }

 private:
  std::array<std::unique_ptr<TRVRTFBorderSide>, 4> FSides;
};

class TRVRTFCustomMarkerProperties {
 public:
  TRVRTFCustomMarkerProperties() { TRVRTFCustomMarkerProperties::Reset(); }
  virtual ~TRVRTFCustomMarkerProperties() = default;
  virtual void Reset();
  void Assign(const TRVRTFCustomMarkerProperties& source, bool fromDefaults);
  // Follows the text's colour, font, size and bold, italic and strike-out where they are not fixed.
  void UpdateFrom(const TRVRTFCharProperties& charProps);

  TRVRTFParaListType ListType = rtf_pn_Default;
  int FontIndex = -1, IndentTw = 0, SpaceTw = 0, Start = 0;
  TFontStyles FontStyle = 0;
  TColor Color = clWindowText;
  TRVRTFAlignment Alignment = rtf_al_Left;
  TRVRTFMarkerProps FixedProperties = 0;
  int FontSize = 12;
};

class TRVRTFMarkerProperties : public TRVRTFCustomMarkerProperties {
 public:
  TRVRTFMarkerProperties() { TRVRTFMarkerProperties::Reset(); }
  void Reset() override;
  void Assign(const TRVRTFMarkerProperties& source, bool fromDefaults);

  int Level = 0;
  bool Hanging = false;
  TRVAnsiString TextAfter, TextBefore;
};

class TRVRTFListLevel97 : public TRVRTFCustomMarkerProperties {
 public:
  TRVRTFListLevel97() { TRVRTFListLevel97::Reset(); }
  void Reset() override;
  void Assign(const TRVRTFListLevel97& source);

  bool OldStyle = false, Legal = false, NoRestart = false;
  QString Text;  // the first character is the count of characters that follow
  TRVAnsiString Numbers;
  TRVUnicodeString TextW;
  TRVRTFLevelFollow97 Follow = rtf_lf_Tab;
  int LeftIndentTw = 0, FirstIndentTw = 0, TabPosTw = -1000;
  bool FFontSizeDefined = false, FIndentsUpdated = false;
};

class TRVRTFList97 {
 public:
  int Count() const { return static_cast<int>(FLevels.size()); }
  TRVRTFListLevel97& AddNew();
  // Levels up to 9 are made on first access from the last one, each indented 720 twips further.
  TRVRTFListLevel97& Items(int index);
  int Id = 0;
  bool Simple = false;
  TRVAnsiString Name;

 private:
  std::vector<std::unique_ptr<TRVRTFListLevel97>> FLevels;
};

class TRVRTFListTable97 {
 public:
  int Count() const { return static_cast<int>(FLists.size()); }
  TRVRTFList97& AddNew() { return *FLists.emplace_back(std::make_unique<TRVRTFList97>()); }
  TRVRTFList97& operator[](int i) { return *FLists[size_t(i)]; }
  TRVRTFList97* GetLastList() { return FLists.empty() ? nullptr : FLists.back().get(); }
  int FindList(int id) const;
  void Clear() { FLists.clear(); }

 private:
  std::vector<std::unique_ptr<TRVRTFList97>> FLists;
};

struct TRVRTFListOverrideLevel97 {
  bool UseStart = false;
  int Start = 1;
  bool Used = false;
};

class TRVRTFListOverride97 {
 public:
  int Count() const { return static_cast<int>(FLevels.size()); }
  TRVRTFListOverrideLevel97& AddNew() { FLevels.emplace_back(); return FLevels.back(); }
  TRVRTFListOverrideLevel97* GetLastLevel() { return FLevels.empty() ? nullptr : &FLevels.back(); }
  TRVRTFListOverrideLevel97& operator[](int i) { return FLevels[size_t(i)]; }
  int ListIndex = 0, Number = 0, OverrideCount = 0;

 private:
  std::vector<TRVRTFListOverrideLevel97> FLevels;
};

class TRVRTFListOverrideTable97 {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVRTFListOverride97& AddNew() { FItems.emplace_back(); return FItems.back(); }
  TRVRTFListOverride97* GetLastOverride() { return FItems.empty() ? nullptr : &FItems.back(); }
  TRVRTFListOverride97& operator[](int i) { return FItems[size_t(i)]; }
  int FindOverride(int number) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<TRVRTFListOverride97> FItems;
};

struct TRVRTFTab {
  int PositionTW = 0;
  TRVRTFTabAlign Align = rtf_tab_Left;
  TRVRTFTabLeader Leader = rtf_tl_None;
  bool IsListTab = false;
};
using TRVRTFTabList = std::vector<TRVRTFTab>;

class TRVRTFParaProperties {
 public:
  TRVRTFParaProperties() { Reset(); }
  TRVRTFParaProperties(const TRVRTFParaProperties& source) { Assign(source); }
  TRVRTFParaProperties& operator=(const TRVRTFParaProperties& source) { Assign(source); return *this; }
  void Reset();
  void Assign(const TRVRTFParaProperties& source);
  // Applies shading and settles the tab list; run before every report.
  void Finalize();

  TRVRTFParaBorder& Border();
  TRVRTFMarkerProperties& MarkerProps();
  TRVRTFTabList& Tabs();
  const TRVRTFParaBorder* FindBorder() const { return FBorder.get(); }
  const TRVRTFMarkerProperties* FindMarkerProps() const { return FMarkerProps.get(); }
  bool HasBorder() const;
  bool HasMarker() const { return FMarkerProps != nullptr; }
  bool HasTabs() const { return FTabs && !FTabs->empty(); }
  void FreeMarkerProps() { FMarkerProps.reset(); }

  int LeftIndentTw = 0, RightIndentTw = 0, FirstIndentTw = 0, MarkerTabTw = -1000, OutlineLevel = 0,
      SpaceBeforeTw = 0, SpaceAfterTw = 0;
  TRVRTFAlignment Alignment = rtf_al_Left;
  TRVRTFBiDiMode BiDiMode = rtf_bidi_Unspecified;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  int LineSpacing = 240;
  bool LineSpacingMulti = true;
  TColor Color = clNone;
  int NestingLevel = 1;
  bool InTable = false;
  int Shading = 0;
  TColor ForeColor = 0;
  int ListOverrideIndex = -1, ListLevel = 0, StyleSheetIndex = -1;
  bool KeepLinesTogether = false, KeepWithNext = false, NoTableEv = false;
  bool TabsReady = false;

 private:
  std::unique_ptr<TRVRTFParaBorder> FBorder;
  std::unique_ptr<TRVRTFMarkerProperties> FMarkerProps;
  std::unique_ptr<TRVRTFTabList> FTabs;
};

class TRVRTFCellProperties {
 public:
  void Reset();
  // Every field but InvertWidth.
  void Assign(const TRVRTFCellProperties& source);

  TRVRTFCellMerge HMerge = rtf_cm_None, VMerge = rtf_cm_None;
  bool InvertWidth = false;
  int BestWidth = 0;
  TColor Color = clNone;
  TRVRTFVAlign VAlign = rtf_val_Top;
  TRVRTFParaBorder Border;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  int RightBoundaryTw = 0;
  TColor ForeColor = 0;
  TRVRTFCellTextFlow TextFlow = rtf_ctf_Normal;
  int Shading = 0;
  int BestHeightTw = 0;
};

class TRVRTFRowProperties {
 public:
  TRVRTFRowProperties() = default;
  TRVRTFRowProperties(const TRVRTFRowProperties& source) { Assign(source); }
  TRVRTFRowProperties& operator=(const TRVRTFRowProperties& source) { Assign(source); return *this; }
  void Reset();
  void Assign(const TRVRTFRowProperties& source);
  // At "row": drops the cell the last boundary opened and applies the cells' shading.
  void FinishCells();
  TRVRTFCellProperties& LastCell();

  bool InvertWidth = false, Heading = false, LastRow = false;
  int GapHTw = 0, LeftTw = 0, HeightTw = 0, BestWidth = 0;
  TRVRTFParaBorder Border;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  std::vector<TRVRTFCellProperties> CellProps;
  bool NewCellProps = false, AssumedLastCell = false;
  TRVRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false, KeepTogether = false, DaruZadeSpecial = false;
  std::array<int, 4> FPaddingTw{}, FSpacingTw{};
  std::array<bool, 4> FUsePadding{}, FUseSpacing{};
};

class TRVRTFSectionProperties {
 public:
  TRVRTFSectionProperties() { Reset(); }
  TRVRTFSectionProperties(const TRVRTFSectionProperties& source) { Reset(); Assign(source); }
  TRVRTFSectionProperties& operator=(const TRVRTFSectionProperties& source) { Assign(source); return *this; }
  void Reset();
  // Header and footer positions are not copied.
  void Assign(const TRVRTFSectionProperties& source);
  // The 11 section default numberings, made on first use.
  std::vector<TRVRTFMarkerProperties>& DefMarkerPropsList();
  bool HasDefMarkerProps() const { return FDefMarkerPropsList != nullptr; }
  void AssignDefMarkerProps(const TRVRTFSectionProperties& source);

  int ColumnCount = 1;
  TRVRTFSectionBreakType SectionBreakType = rtf_sbk_Page;
  int PageNumberXTw = 720, PageNumberYTw = 720;
  TRVRTFPageNumberFormat PageNumberFormat = rtf_pg_Decimal;
  int HeaderYTw = 720, FooterYTw = 720;
  bool HasTitlePage = false;

 private:
  std::unique_ptr<std::vector<TRVRTFMarkerProperties>> FDefMarkerPropsList;
};

struct TRVRTFDocProperties {
  void Reset() { *this = TRVRTFDocProperties(); }
  int PaperWidthTw = 12240, PaperHeightTw = 15840, LeftMarginTw = 1800, TopMarginTw = 1440,
      RightMarginTw = 1800, BottomMarginTw = 1440, PageNumberStart = 1;
  bool FacingPages = false, MirrorMargins = false, Landscape = false;
  int ViewScale = 100;
  TRVRTFZoomKind ZoomKind = rtf_zk_None;
  bool FootnotePageRestart = false;
  QString Author, Comments, Title;
};

class TRVRTFReaderState;

class TRVRTFStyleSheetEntry {
 public:
  void Assign(const TRVRTFReaderState& source);
  TRVRTFParaProperties ParaProps;
  TRVRTFCharProperties CharProps;
  bool Additive = false, Hidden = false;
  int Number = 0;
  TRVRTFStyleSheetType StyleType = rtf_sst_Char;
  int BasedOnIndex = -1, NextIndex = -1, LinkIndex = -1, BasedOnNumber = -1, NextNumber = -1, LinkNumber = -1;
  QString Name;
  bool QuickAccess = false;
};

class TRVRTFStyleSheet {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVRTFStyleSheetEntry& operator[](int i) { return *FItems[size_t(i)]; }
  TRVRTFStyleSheetEntry& Add() { return *FItems.emplace_back(std::make_unique<TRVRTFStyleSheetEntry>()); }
  TRVRTFStyleSheetEntry* Last() { return FItems.empty() ? nullptr : FItems.back().get(); }
  void Clear() { FItems.clear(); FLastParaIndex = FLastCharIndex = -1; }
  int GetEntry(int number) const;
  int GetParaEntry(int number) { return Cached(FLastParaIndex, number); }
  int GetCharEntry(int number) { return Cached(FLastCharIndex, number); }
  void CalculateLinks();

 private:
  int Cached(int& cache, int number);
  std::vector<std::unique_ptr<TRVRTFStyleSheetEntry>> FItems;
  int FLastParaIndex = -1, FLastCharIndex = -1;
};

struct TRVRTFFont {
  int Number = 0;
  QString Name;
  TRVRTFFontFamily Family = rtf_ff_Default;
  int Charset = 1;
};

class TRVRTFFontList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVRTFFont& operator[](int i) { return FItems[size_t(i)]; }
  const TRVRTFFont& operator[](int i) const { return FItems[size_t(i)]; }
  TRVRTFFont& Add(int number) {
    FItems.emplace_back().Number = number;
    return FItems.back();
  }
  void Clear() { FItems.clear(); }
  // Never negative: an unknown font falls back to the default one, and to 0.
  int GetFontIndex(int number, int defNumber) const;

 private:
  std::vector<TRVRTFFont> FItems;
};

using TRVRTFColorList = std::vector<TColor>;

class TRVRTFPicture {
 public:
  TRVRTFPicture();
  ~TRVRTFPicture();
  TRVRTFPictureType PicType = rtf_pict_EMF;
  int MetafileMapMode = 0, PicW = 0, PicH = 0, PicWGoalTw = 0, PicHGoalTw = 0, PicScaleX = 100,
      PicScaleY = 100, WBMWidthBytes = 0, WBMBitsPixel = 1, WBMPlanes = 1;
  bool MetafileWithBitmap = false, ShpPict = false;
  std::unique_ptr<QBuffer> FData;  // the picture bytes
  int SuggestedWidthTw = 0, SuggestedHeightTw = 0;
};

class TRVRTFObject {
 public:
  TRVRTFObject();
  ~TRVRTFObject();
  TRVRTFObjectType ObjType = rtf_obj_Emb;
  std::unique_ptr<QBuffer> Data;
  int WidthTw = 0, HeightTw = 0;
};

class TRVRTFReaderState {
 public:
  TRVRTFReaderState();
  ~TRVRTFReaderState();
  // What a group push and pop carry; the bookmark name, the field picture and the default font are kept.
  void Assign(const TRVRTFReaderState& source);
  void Reset();
  // For writing: made when missing, and a copy of its own when other states share it.
  TRVRTFRowProperties& RowProps();
  const TRVRTFRowProperties* FindRowProps() const { return FRowProps.get(); }
  bool HasRowProps() const { return FRowProps != nullptr; }
  // The side border keywords act on; null where they are dropped.
  TRVRTFBorderSide* CurrentBorderSide();

  uint32_t DefLanguage = 0;
  TRVRTFCharProperties CharProps;
  TRVRTFParaProperties ParaProps;
  TRVRTFSectionProperties SectProps;
  bool InNote = false;
  TRVRTFCurrentBorderType CurrentBorderType = rtf_bt_Para;
  TRTFrds rds = rdsNorm;
  TRTFris ris = risNorm;
  QString FieldCode;
  QString BmkStartName;
  bool FieldPictureIncluded = false, FieldInserted = false;
  std::unique_ptr<TGraphic> InvalidFieldPicture;
  int DefFontNumber = 0, DefFontIndex = -1;
  TRVRTFHeaderFooterType HFType = rtf_hf_MainText;

 private:
  // Shared by the states of nested groups until one of them writes: every "{" copies the state, and a row
  // thousands of cells wide would otherwise be copied at each.
  std::shared_ptr<TRVRTFRowProperties> FRowProps;
};

}  // namespace tavrino::rv
