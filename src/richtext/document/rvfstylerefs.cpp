#include "richtext/document/rvfstylerefs.h"

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/document/rvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

QByteArray QuotedStyleName(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return EncodeRVFString(QStringLiteral("\"%1\"").arg(quoted));
}

bool ReadStyleReference(const TCustomRVInfos* styles, QByteArrayView& p, int& styleNo, bool& nameUsed, bool utf8) {
  nameUsed = false;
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
  styleNo = 0;
  if (styles)
    for (int i = 0; i < styles->Count(); ++i)
      if (styles->BaseItem(i)->StyleName == name) {
        styleNo = i;
        break;
      }
  return true;
}

}  // namespace

QByteArray FormatRVFStyleNo(const TRVStyle* rvStyle, bool useStyleNames, int styleNo) {
  if (useStyleNames && rvStyle && styleNo >= 0 && styleNo != 2147483647 && styleNo < rvStyle->TextStyles().Count())
    return QuotedStyleName(rvStyle->TextStyles().Items(styleNo)->StyleName);
  return IntToStrA(styleNo);
}

QByteArray FormatRVFParaNo(const TRVStyle* rvStyle, bool useStyleNames, int paraNo) {
  if (useStyleNames && rvStyle && paraNo >= 0 && paraNo < rvStyle->ParaStyles().Count())
    return QuotedStyleName(rvStyle->ParaStyles().Items(paraNo)->StyleName);
  return IntToStrA(paraNo);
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
