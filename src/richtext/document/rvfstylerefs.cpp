/*
 * Turns text and paragraph style numbers into the references stored in RVF, and back. The public
 * functions only pick the style list, and one shared pair of functions formats and reads for both
 * kinds. A reference is a number or a quoted name; a name is written only when reading it would
 * give the same style again. The reader moves the caller's view past what it has parsed.
 */
#include "richtext/document/rvfstylerefs.h"

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/document/rvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray QuotedStyleName(const QString& name) {
  // A quote inside the name is doubled, so a"b is written as "a""b".
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return EncodeRVFString(QStringLiteral("\"%1\"").arg(quoted));
}

bool ReadStyleReference(const TCustomRVInfos* styles, QByteArrayView& p, int& styleNo, bool& nameUsed, bool utf8) {
  nameUsed = false;
  // A digit or minus sign starts a number; names are told apart by their opening quote.
  if (!AtRVFLineEnd(p) && (p.front() == '-' || (p.front() >= '0' && p.front() <= '9'))) {
    int32_t value = 0;
    if (!ParseRVFInteger(p, value)) return false;
    styleNo = value;
    return true;
  }
  QByteArray quoted;
  ParseRVFQuotedString(p, quoted);
  const QString name = DecodeRVFString(quoted, utf8);
  nameUsed = true;
  // A name that is not found, or a null list, gives style 0 and still succeeds.
  styleNo = 0;
  if (styles)
    for (int i = 0; i < styles->Count(); ++i)
      if (styles->BaseItem(i)->StyleName == name) {
        styleNo = i;
        break;
      }
  return true;
}

// A name read back stands for the first style that has it: a style goes by name only when the name reads
// back as written and no earlier style has it, else by its number.
bool NameIdentifies(const TCustomRVInfos& styles, int index) {
  // If styles 1 and 4 are both called "Code", style 4 must go by number, since the search would
  // stop at 1.
  const QString& name = styles.BaseItem(index)->StyleName;
  for (int i = 0; i < index; ++i)
    if (styles.BaseItem(i)->StyleName == name) return false;
  return DecodeRVFString(EncodeRVFString(name), true) == name;
}

QByteArray FormatRVFStyleReference(const TCustomRVInfos* styles, bool useStyleNames, int styleNo) {
  if (useStyleNames && styles && styleNo >= 0 && styleNo < styles->Count() && NameIdentifies(*styles, styleNo))
    return QuotedStyleName(styles->BaseItem(styleNo)->StyleName);
  return IntToStrA(styleNo);
}

}  // namespace

QByteArray FormatRVFStyleNo(const TRVStyle* rvStyle, bool useStyleNames, int styleNo) {
  return FormatRVFStyleReference(rvStyle ? &rvStyle->TextStyles() : nullptr, useStyleNames, styleNo);
}

QByteArray FormatRVFParaNo(const TRVStyle* rvStyle, bool useStyleNames, int paraNo) {
  return FormatRVFStyleReference(rvStyle ? &rvStyle->ParaStyles() : nullptr, useStyleNames, paraNo);
}

QByteArray FormatItemRVFParaNo(int paraNo, TCustomRVData* rvData, bool forceSameAsPrev) {
  return FormatRVFParaNo(rvData->GetRVStyle(), (rvData->GetRVFOptions() & rvfoUseStyleNames) != 0,
                         forceSameAsPrev ? -1 : paraNo);
}

bool ReadRVFStyleNo(const TRVStyle* rvStyle, QByteArrayView& p, int& styleNo, bool& nameUsed, bool utf8) {
  return ReadStyleReference(rvStyle ? &rvStyle->TextStyles() : nullptr, p, styleNo, nameUsed, utf8);
}

bool ReadRVFParaNo(const TRVStyle* rvStyle, QByteArrayView& p, int& paraNo, bool& nameUsed, bool utf8) {
  return ReadStyleReference(rvStyle ? &rvStyle->ParaStyles() : nullptr, p, paraNo, nameUsed, utf8);
}

}  // namespace tavrino::rv
