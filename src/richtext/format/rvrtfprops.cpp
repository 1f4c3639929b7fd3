#include "richtext/format/rvrtfprops.h"

#include <QBuffer>

#include "richtext/base/rvbitmap.h"

namespace tavrino::rv {

TColor RTFShadeColor(TColor back, TColor fore, int shading) {
  const TColor b = ColorToRGB(back), f = ColorToRGB(fore);
  auto mix = [&](int shift) {
    const int64_t bc = (b >> shift) & 0xFF, fc = (f >> shift) & 0xFF;
    return TColor((bc * (10000 - shading) + fc * shading) / 10000) & 0xFF;
  };
  return mix(0) | (mix(8) << 8) | (mix(16) << 16);
}

void TRVRTFCharProperties::Reset(uint32_t defLanguage, int defFontIndex) {
  Size = 12;
  Color = clWindowText;
  BackColor = clNone;
  FontIndex = defFontIndex;
  Style = 0;
  StyleEx = 0;
  CharScaleX = 100;
  SScriptType = rtf_ss_Normal;
  VShiftPt = 0;
  CharSpacingTw = 0;
  Hidden = false;
  FontName.clear();
  Language = defLanguage;
  UnderlineType = rtf_rvut_Normal;
  UnderlineColor = clNone;
  BiDiMode = rtf_bidi_Unspecified;
  Highlight = -1;
  SkipAnsiCount = 1;
  StyleSheetIndex = -1;
}

void TRVRTFCharProperties::Assign(const TRVRTFCharProperties& s) {
  const QString name = FontName;
  Hidden = s.Hidden;
  BiDiMode = s.BiDiMode;
  Size = s.Size;
  Color = s.Color;
  BackColor = s.BackColor;
  UnderlineColor = s.UnderlineColor;
  FontIndex = s.FontIndex;
  Style = s.Style;
  StyleEx = s.StyleEx;
  CharScaleX = s.CharScaleX;
  SScriptType = s.SScriptType;
  VShiftPt = s.VShiftPt;
  CharSpacingTw = s.CharSpacingTw;
  Language = s.Language;
  UnderlineType = s.UnderlineType;
  Highlight = s.Highlight;
  SkipAnsiCount = s.SkipAnsiCount;
  StyleSheetIndex = s.StyleSheetIndex;
  FontName = name;
}

void TRVRTFParaBorder::Assign(const TRVRTFParaBorder& source) {
  if (&source == this) return;
  for (size_t i = 0; i < FSides.size(); ++i)
    FSides[i] = source.FSides[i] ? std::make_unique<TRVRTFBorderSide>(*source.FSides[i]) : nullptr;
}

void TRVRTFParaBorder::Reset() {
  for (auto& side : FSides)
    if (side) side->Reset();
}

TRVRTFBorderSide& TRVRTFParaBorder::Side(TRVRTFSide side) {
  if (!FSides[side]) FSides[side] = std::make_unique<TRVRTFBorderSide>();
  return *FSides[side];
}

void TRVRTFCustomMarkerProperties::Reset() {
  ListType = rtf_pn_Default;
  FontIndex = -1;
  FontStyle = 0;
  Color = clWindowText;
  FontSize = 12;
  Alignment = rtf_al_Left;
  IndentTw = 0;
  SpaceTw = 0;
  Start = 0;
  FixedProperties = 0;
}

void TRVRTFCustomMarkerProperties::Assign(const TRVRTFCustomMarkerProperties& s, bool fromDefaults) {
  ListType = s.ListType;
  Alignment = s.Alignment;
  IndentTw = s.IndentTw;
  SpaceTw = s.SpaceTw;
  Start = s.Start;
  FixedProperties = s.FixedProperties;
  if (!fromDefaults) {
    FontIndex = s.FontIndex;
    FontStyle = s.FontStyle;
    Color = s.Color;
    FontSize = s.FontSize;
    return;
  }
  if (!(FixedProperties & rtfmp_FontIndex)) FontIndex = s.FontIndex;
  if (!(FixedProperties & rtfmp_Color)) Color = s.Color;
  if (!(FixedProperties & rtfmp_Size)) FontSize = s.FontSize;
  const std::pair<TRVRTFMarkerProp, TFontStyle> bits[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_Underline, fsUnderline}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (auto [prop, style] : bits)
    if (!(FixedProperties & prop)) FontStyle = (FontStyle & ~style) | (s.FontStyle & style);
}

void TRVRTFCustomMarkerProperties::UpdateFrom(const TRVRTFCharProperties& c) {
  if (!(FixedProperties & rtfmp_Color)) Color = c.Color;
  if (!(FixedProperties & rtfmp_FontIndex)) FontIndex = c.FontIndex;
  if (!(FixedProperties & rtfmp_Size)) FontSize = c.Size;
  const std::pair<TRVRTFMarkerProp, TFontStyle> bits[] = {
      {rtfmp_Bold, fsBold}, {rtfmp_Italic, fsItalic}, {rtfmp_StrikeOut, fsStrikeOut}};
  for (auto [prop, style] : bits)
    if (!(FixedProperties & prop)) FontStyle = (FontStyle & ~style) | (c.Style & style);
}

void TRVRTFMarkerProperties::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  Level = 0;
  TextAfter.clear();
  TextBefore.clear();
  Hanging = false;
}

void TRVRTFMarkerProperties::Assign(const TRVRTFMarkerProperties& s, bool fromDefaults) {
  TRVRTFCustomMarkerProperties::Assign(s, fromDefaults);
  TextAfter = s.TextAfter;
  TextBefore = s.TextBefore;
  Hanging = s.Hanging;
  if (!fromDefaults) Level = s.Level;
}

void TRVRTFListLevel97::Reset() {
  TRVRTFCustomMarkerProperties::Reset();
  OldStyle = Legal = NoRestart = false;
  Text.clear();
  TextW.clear();
  Numbers.clear();
  Follow = rtf_lf_Tab;
  FFontSizeDefined = FIndentsUpdated = false;
  TabPosTw = -1000;
}

void TRVRTFListLevel97::Assign(const TRVRTFListLevel97& s) {
  TRVRTFCustomMarkerProperties::Assign(s, false);
  OldStyle = s.OldStyle;
  Legal = s.Legal;
  NoRestart = s.NoRestart;
  Text = s.Text;
  TextW = s.TextW;
  Numbers = s.Numbers;
  Follow = s.Follow;
  FIndentsUpdated = s.FIndentsUpdated;
}

TRVRTFListLevel97& TRVRTFList97::AddNew() { return *FLevels.emplace_back(std::make_unique<TRVRTFListLevel97>()); }

TRVRTFListLevel97& TRVRTFList97::Items(int index) {
  if (index >= Count() && index < 9 && !FLevels.empty()) {
    const TRVRTFListLevel97& last = *FLevels.back();
    const int lastIndex = Count() - 1;
    while (Count() <= index) {
      auto level = std::make_unique<TRVRTFListLevel97>();
      level->Assign(last);
      level->FirstIndentTw = last.FirstIndentTw;
      level->TabPosTw = last.TabPosTw;
      level->LeftIndentTw = last.LeftIndentTw + 720 * (Count() - lastIndex);
      level->FIndentsUpdated = false;
      FLevels.push_back(std::move(level));
    }
  }
  return *FLevels.at(size_t(index));
}

int TRVRTFListTable97::FindList(int id) const {
  for (size_t i = 0; i < FLists.size(); ++i)
    if (FLists[i]->Id == id) return int(i);
  return -1;
}

int TRVRTFListOverrideTable97::FindOverride(int number) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Number == number) return int(i);
  return -1;
}

void TRVRTFParaProperties::Reset() {
  LeftIndentTw = RightIndentTw = FirstIndentTw = 0;
  SpaceBeforeTw = SpaceAfterTw = 0;
  OutlineLevel = 0;
  Alignment = rtf_al_Left;
  BiDiMode = rtf_bidi_Unspecified;
  FBorder.reset();
  FMarkerProps.reset();
  CurBorderSide = rtf_side_Left;
  Color = clNone;
  LineSpacing = 240;
  LineSpacingMulti = true;
  NestingLevel = 1;
  InTable = false;
  NoTableEv = false;
  ListOverrideIndex = -1;
  ListLevel = 0;
  Shading = 0;
  ForeColor = 0;
  KeepLinesTogether = KeepWithNext = false;
  FTabs.reset();
  TabsReady = false;
  MarkerTabTw = -1000;
  StyleSheetIndex = -1;
}

void TRVRTFParaProperties::Assign(const TRVRTFParaProperties& s) {
  if (&s == this) return;
  LeftIndentTw = s.LeftIndentTw;
  RightIndentTw = s.RightIndentTw;
  FirstIndentTw = s.FirstIndentTw;
  MarkerTabTw = s.MarkerTabTw;
  OutlineLevel = s.OutlineLevel;
  SpaceBeforeTw = s.SpaceBeforeTw;
  SpaceAfterTw = s.SpaceAfterTw;
  Alignment = s.Alignment;
  BiDiMode = s.BiDiMode;
  CurBorderSide = s.CurBorderSide;
  LineSpacing = s.LineSpacing;
  LineSpacingMulti = s.LineSpacingMulti;
  Color = s.Color;
  NestingLevel = s.NestingLevel;
  InTable = s.InTable;
  Shading = s.Shading;
  ForeColor = s.ForeColor;
  ListOverrideIndex = s.ListOverrideIndex;
  ListLevel = s.ListLevel;
  StyleSheetIndex = s.StyleSheetIndex;
  KeepLinesTogether = s.KeepLinesTogether;
  KeepWithNext = s.KeepWithNext;
  NoTableEv = s.NoTableEv;
  TabsReady = s.TabsReady;
  FBorder = s.FBorder ? std::make_unique<TRVRTFParaBorder>(*s.FBorder) : nullptr;
  if (s.FMarkerProps) {
    FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
    FMarkerProps->Assign(*s.FMarkerProps, false);
  } else {
    FMarkerProps.reset();
  }
  FTabs = s.HasTabs() ? std::make_unique<TRVRTFTabList>(*s.FTabs) : nullptr;
}

TRVRTFParaBorder& TRVRTFParaProperties::Border() {
  if (!FBorder) FBorder = std::make_unique<TRVRTFParaBorder>();
  return *FBorder;
}

TRVRTFMarkerProperties& TRVRTFParaProperties::MarkerProps() {
  if (!FMarkerProps) FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
  return *FMarkerProps;
}

TRVRTFTabList& TRVRTFParaProperties::Tabs() {
  if (!FTabs) FTabs = std::make_unique<TRVRTFTabList>();
  return *FTabs;
}

bool TRVRTFParaProperties::HasBorder() const {
  if (!FBorder) return false;
  for (int s = 0; s < 4; ++s)
    if (const TRVRTFBorderSide* side = FBorder->FindSide(TRVRTFSide(s)); side && side->BorderType != rtf_brdr_None)
      return true;
  return false;
}

void TRVRTFParaProperties::Finalize() {
  if (Shading != 0) {
    Color = RTFShadeColor(Color == clNone ? TColor(0xFFFFFF) : Color, ForeColor, Shading);
    Shading = 0;
  }
  if (FTabs && !TabsReady) {
    if (!FTabs->empty()) FTabs->pop_back();  // the open tab that no "tx" closed
    for (size_t i = FTabs->size(); i-- > 0;) {
      if ((*FTabs)[i].IsListTab) {
        MarkerTabTw = (*FTabs)[i].PositionTW;
        FTabs->erase(FTabs->begin() + std::ptrdiff_t(i));
      }
    }
    TabsReady = true;
  }
}

void TRVRTFCellProperties::Reset() {
  HMerge = VMerge = rtf_cm_None;
  BestWidth = 0;
  Color = clNone;
  VAlign = rtf_val_Top;
  CurBorderSide = rtf_side_Left;
  RightBoundaryTw = 0;
  ForeColor = 0;
  Shading = 0;
  Border.Reset();
  BestHeightTw = 0;
  TextFlow = rtf_ctf_Normal;
}

void TRVRTFCellProperties::Assign(const TRVRTFCellProperties& s) {
  const bool invert = InvertWidth;
  *this = s;
  InvertWidth = invert;
}

void TRVRTFRowProperties::Reset() {
  GapHTw = LeftTw = HeightTw = BestWidth = 0;
  LastRow = false;
  FPaddingTw.fill(0);
  FSpacingTw.fill(0);
  FUsePadding.fill(false);
  FUseSpacing.fill(false);
  CurBorderSide = rtf_side_Left;
  Border.Reset();
  CellProps.clear();
  CellProps.emplace_back();
  NewCellProps = AssumedLastCell = true;
  Heading = false;
  DaruZadeSpecial = InvertWidth = false;
  Alignment = rtf_al_Left;
  AlignmentDefined = KeepTogether = false;
}

void TRVRTFRowProperties::Assign(const TRVRTFRowProperties& s) {
  if (&s == this) return;
  InvertWidth = s.InvertWidth;
  Heading = s.Heading;
  LastRow = s.LastRow;
  GapHTw = s.GapHTw;
  LeftTw = s.LeftTw;
  HeightTw = s.HeightTw;
  BestWidth = s.BestWidth;
  Border = s.Border;
  CurBorderSide = s.CurBorderSide;
  CellProps = s.CellProps;
  NewCellProps = s.NewCellProps;
  AssumedLastCell = s.AssumedLastCell;
  Alignment = s.Alignment;
  AlignmentDefined = s.AlignmentDefined;
  KeepTogether = s.KeepTogether;
  DaruZadeSpecial = s.DaruZadeSpecial;
  FPaddingTw = s.FPaddingTw;
  FSpacingTw = s.FSpacingTw;
  FUsePadding = s.FUsePadding;
  FUseSpacing = s.FUseSpacing;
}

TRVRTFCellProperties& TRVRTFRowProperties::LastCell() {
  if (CellProps.empty()) CellProps.emplace_back();
  return CellProps.back();
}

void TRVRTFRowProperties::FinishCells() {
  if (AssumedLastCell) {
    if (!CellProps.empty()) CellProps.pop_back();
    AssumedLastCell = false;
  }
  if (NewCellProps) {
    for (TRVRTFCellProperties& cell : CellProps) {
      if (cell.Shading > 0) {
        cell.Color = RTFShadeColor(cell.Color == clNone ? TColor(0xFFFFFF) : cell.Color, cell.ForeColor, cell.Shading);
        cell.Shading = 0;
      }
    }
    NewCellProps = false;
  }
}

void TRVRTFSectionProperties::Reset() {
  ColumnCount = 1;
  SectionBreakType = rtf_sbk_Page;
  PageNumberXTw = PageNumberYTw = 720;
  PageNumberFormat = rtf_pg_Decimal;
  HeaderYTw = FooterYTw = 720;
  FDefMarkerPropsList.reset();
  HasTitlePage = false;
}

void TRVRTFSectionProperties::Assign(const TRVRTFSectionProperties& s) {
  if (&s == this) return;
  ColumnCount = s.ColumnCount;
  PageNumberXTw = s.PageNumberXTw;
  PageNumberYTw = s.PageNumberYTw;
  PageNumberFormat = s.PageNumberFormat;
  SectionBreakType = s.SectionBreakType;
  HasTitlePage = s.HasTitlePage;
  AssignDefMarkerProps(s);
}

void TRVRTFSectionProperties::AssignDefMarkerProps(const TRVRTFSectionProperties& s) {
  if (&s == this) return;
  if (s.FDefMarkerPropsList) {
    DefMarkerPropsList();
    for (size_t i = 0; i < FDefMarkerPropsList->size(); ++i)
      (*FDefMarkerPropsList)[i].Assign((*s.FDefMarkerPropsList)[i], false);
  } else {
    FDefMarkerPropsList.reset();
  }
}

std::vector<TRVRTFMarkerProperties>& TRVRTFSectionProperties::DefMarkerPropsList() {
  if (!FDefMarkerPropsList) FDefMarkerPropsList = std::make_unique<std::vector<TRVRTFMarkerProperties>>(11);
  return *FDefMarkerPropsList;
}

void TRVRTFStyleSheetEntry::Assign(const TRVRTFReaderState& source) {
  ParaProps.Assign(source.ParaProps);
  CharProps.Assign(source.CharProps);
}

int TRVRTFStyleSheet::GetEntry(int number) const {
  if (number < 0) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Number == number) return int(i);
  return -1;
}

int TRVRTFStyleSheet::Cached(int& cache, int number) {
  if (cache >= 0 && cache < Count() && FItems[size_t(cache)]->Number == number) return cache;
  cache = GetEntry(number);
  return cache;
}

void TRVRTFStyleSheet::CalculateLinks() {
  for (auto& e : FItems) {
    e->Name = e->Name.trimmed();
    e->LinkIndex = GetEntry(e->LinkNumber);
    e->BasedOnIndex = GetEntry(e->BasedOnNumber);
    e->NextIndex = GetEntry(e->NextNumber);
  }
}

int TRVRTFFontList::GetFontIndex(int number, int defNumber) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Number == number) return int(i);
  if (number == defNumber) return 0;
  return GetFontIndex(defNumber, defNumber);
}

TRVRTFPicture::TRVRTFPicture() : FData(std::make_unique<QBuffer>()) { FData->open(QIODevice::ReadWrite); }
TRVRTFPicture::~TRVRTFPicture() = default;
TRVRTFObject::TRVRTFObject() : Data(std::make_unique<QBuffer>()) { Data->open(QIODevice::ReadWrite); }
TRVRTFObject::~TRVRTFObject() = default;

TRVRTFReaderState::TRVRTFReaderState() = default;
TRVRTFReaderState::~TRVRTFReaderState() = default;

void TRVRTFReaderState::Assign(const TRVRTFReaderState& s) {
  if (&s == this) return;
  ParaProps.Assign(s.ParaProps);
  CharProps.Assign(s.CharProps);
  SectProps.Assign(s.SectProps);
  DefLanguage = s.DefLanguage;
  FRowProps = s.FRowProps;
  rds = s.rds;
  ris = s.ris;
  CurrentBorderType = s.CurrentBorderType;
  HFType = s.HFType;
  FieldCode = s.FieldCode;
  FieldInserted = s.FieldInserted;
  InNote = s.InNote;
}

void TRVRTFReaderState::Reset() {
  DefLanguage = 0;
  CharProps.Reset(0, 0);
  ParaProps.Reset();
  SectProps.Reset();
  FRowProps.reset();
  FieldCode.clear();
  BmkStartName.clear();
  FieldPictureIncluded = false;
  CurrentBorderType = rtf_bt_Para;
  DefFontNumber = 0;
  DefFontIndex = -1;
  HFType = rtf_hf_MainText;
  InvalidFieldPicture.reset();
  FieldInserted = false;
  InNote = false;
}

TRVRTFRowProperties& TRVRTFReaderState::RowProps() {
  if (!FRowProps)
    FRowProps = std::make_shared<TRVRTFRowProperties>();
  else if (FRowProps.use_count() > 1)
    FRowProps = std::make_shared<TRVRTFRowProperties>(*FRowProps);
  return *FRowProps;
}

TRVRTFBorderSide* TRVRTFReaderState::CurrentBorderSide() {
  switch (CurrentBorderType) {
    case rtf_bt_Para:
      return &ParaProps.Border().Side(ParaProps.CurBorderSide);
    case rtf_bt_Row: {
      TRVRTFRowProperties& row = RowProps();
      return &row.Border.Side(row.CurBorderSide);
    }
    case rtf_bt_Cell: {
      TRVRTFCellProperties& cell = RowProps().LastCell();
      return &cell.Border.Side(cell.CurBorderSide);
    }
    default:
      return nullptr;
  }
}

}  // namespace tavrino::rv
