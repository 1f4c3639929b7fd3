#pragma once
#include <QByteArray>
#include <QIODevice>
#include <memory>

#include "richtext/style/rvborder.h"
#include "richtext/style/rvinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvtabinfo.h"

namespace tavrino::rv {

// The name of a paragraph style nobody named.
inline const QString kDefaultParaStyleName = QStringLiteral("Paragraph Style");

// How a paragraph is laid out: indents, spacing, line spacing, alignment, border, background, tabs.
class TCustomRVParaInfo : public TCustomFontOrParaRVInfo {
 public:
  explicit TCustomRVParaInfo(TCustomRVInfos* collection = nullptr);

  // With LeftIndent 40 and FirstIndent -15, the first line starts at 25 and the following lines at
  // 40.
  TRVStyleLength FirstIndent = 0;  // relative to LeftIndent; negative for a hanging indent
  TRVStyleLength LeftIndent = 0;
  TRVStyleLength RightIndent = 0;
  // Meaningful only together with LineSpacingType, so change both at once: 150 is one and a half
  // times under rvlsPercent but a length of 150 units under a length type.
  TRVLineSpacingValue LineSpacing = 100;  // percent for rvlsPercent, else a length
  TRVLineSpacingType LineSpacingType = rvlsPercent;
  TRVAlignment Alignment = rvaLeft;
  TRVBorder Border;
  TRVBackgroundRect Background;
  TRVParaOptions Options;
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int OutlineLevel = 0;  // 0 body text, 1 to 9 headings
  TRVTabInfos Tabs;

  TRVStyleLength SpaceBefore() const { return FSpaceBefore; }
  TRVStyleLength SpaceAfter() const { return FSpaceAfter; }
  // Negative spacing is stored as 0.
  void SetSpaceBefore(TRVStyleLength value) { FSpaceBefore = std::max(value, 0); }
  // A value of -5 is stored as 0, and 12 stays 12. std::max needs both arguments to have one type,
  // so this compiles only while TRVStyleLength is int.
  void SetSpaceAfter(TRVStyleLength value) { FSpaceAfter = std::max(value, 0); }

  void Assign(const TCustomRVInfo& source) override;
  void AssignSelectedProperties(const TCustomRVParaInfo& source, TRVParaInfoProperties props);
  void ResetMainProperties();
  void ResetBorderAndBackProperties();
  void Reset() override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits) override;

  // With maxLevel 3, levels 1 to 3 pass while 0 and 4 fail; a maxLevel below 1 rejects every
  // paragraph.
  bool IsHeading(int maxLevel) const { return OutlineLevel >= 1 && OutlineLevel <= maxLevel; }
  virtual bool IsEqual(const TCustomRVParaInfo& value, TRVParaInfoProperties ignoreList) const;
  bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const override;
  int SimilarityValue(const TCustomRVInfo& value) const override;
  TRVParaInfoProperties CalculateModifiedProperties(const TCustomRVParaInfo& source,
                                                    TRVParaInfoProperties possibleProps) const;
  TRVParaInfoProperties CalculateModifiedProperties2(TRVParaInfoProperties possibleProps) const;
  bool HasFullEquality() const override { return true; }
  bool IsFullyEqual(const TCustomRVInfo& value) const override;

  virtual void SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                         TRVParaInfoProperties properties) const;
  virtual void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs);

  // RTF paragraph control words; filiText replaces the indent words of a list paragraph.
  void SaveRTFToStream(QIODevice& stream, const TCustomRVRTFTables& rtfTables, TRVStyleLength minAllowedTabPos,
                       const QByteArray& filiText, const TRVStyle* rvStyle) const;
  // The inner content of "w:pPr".
  QByteArray GetOOXMLStr(const TRVStyle* rvStyle, TRVStyleLength minAllowedTabPos, const TRVTabInfos* parentTabs,
                         TRVParaInfoProperties properties) const;
  void SaveCSSToStream(QIODevice& stream, const TCustomRVParaInfo* baseStyle, bool multiline,
                       bool ignoreLeftAlignment, bool ignoreLeftIndents) const;

 private:
  // Private even to TParaInfo, so only members of this class can bypass the setters, and they must
  // keep both spacings at 0 or above.
  TRVStyleLength FSpaceBefore = 0;
  TRVStyleLength FSpaceAfter = 0;
};

// The style class of the paragraph style collection.
class TParaInfo : public TCustomRVParaInfo {
 public:
  using TCustomRVParaInfo::TCustomRVParaInfo;

  // A style number, not a pointer, so it goes stale when styles are renumbered;
  // FixReferencesAfterMerge receives the mapping for that.
  int NextParaNo = -1;  // style of a paragraph started after this one; -1 the same
  int DefStyleNo = -1;  // default text style of the paragraph; -1 none
  TRVParaInfoProperties ModifiedProperties;

  void Assign(const TCustomRVInfo& source) override;
  void Reset() override;
  bool IsEqual(const TCustomRVParaInfo& value, TRVParaInfoProperties ignoreList) const override;
  bool IsSimpleEqual(const TCustomRVInfo& value, bool ignoreReferences, bool ignoreID) const override;
  bool IsSimpleEqualEx(TCustomRVInfo& value, const TRVIntegerList& mapping) const override;
  void IncludeModifiedProperties(const TCustomRVParaInfo& source, TRVParaInfoProperties possibleProps);
  void IncludeModifiedProperties2(TRVParaInfoProperties possibleProps);
  void SaveToINI(IniFile& ini, const QString& section, const QString& fs,
                 TRVParaInfoProperties properties) const override;
  void LoadFromINI(const IniFile& ini, const QString& section, const QString& fs) override;
  // Text styles are numbered separately from paragraph styles, hence the second mapping. It is a
  // pointer and may be null, whereas the first must exist.
  void FixReferencesAfterMerge(const TRVIntegerList& mapping, const TRVIntegerList* textStyleMapping) override;
};

// Constructed without a collection, so the base receives nullptr; the style object is therefore
// kept here and returned by the GetRVStyle override.
class TErrParaInfo : public TParaInfo {
 public:
  explicit TErrParaInfo(TRVStyle* rvStyle) : FRVStyle(rvStyle) {}
  TRVStyle* GetRVStyle() const override { return FRVStyle; }

 private:
  // Not owned: nothing here deletes it, so it must outlive this item.
  TRVStyle* FRVStyle;
};

class TParaInfos : public TCustomRVInfos {
 public:
  explicit TParaInfos(TRVStyle* owner) : TCustomRVInfos(owner) {}

  // The style at index, or InvalidItem outside the collection.
  TParaInfo* Items(int index) const;
  // The cast is unchecked and relies on NewItem producing a TParaInfo; an override of NewItem must
  // keep to that type or one derived from it.
  TParaInfo* Add() { return static_cast<TParaInfo*>(AddBase()); }
  TParaInfo* InvalidItem() const;
  void SetInvalidItem(const TParaInfo& value);

  int FindSuchStyle(int baseStyle, const TParaInfo& style, TRVParaInfoProperties mask) const;
  // Not const, unlike FindSuchStyle, so it is free to alter the collection and cannot be called on
  // a const one.
  int FindSuchStyleEx(int baseStyle, const TParaInfo& style, TRVParaInfoProperties mask);
  int FindStyleWithAlignment(int baseStyle, TRVAlignment alignment) const;

  void SaveToINI(IniFile& ini, const QString& section) const;
  void LoadFromINI(const IniFile& ini, const QString& section);

 protected:
  std::unique_ptr<TCustomRVInfo> NewItem() override { return std::make_unique<TParaInfo>(this); }

 private:
  // Starts null; mutable lets the const InvalidItem fill it. The collection owns the item, so a
  // pointer to it must not be kept beyond the collection's life.
  mutable std::unique_ptr<TErrParaInfo> FInvalidItem;
};

}  // namespace tavrino::rv
