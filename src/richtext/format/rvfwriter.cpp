#include "richtext/format/rvfwriter.h"

#include <QFile>

#include "platform/errors.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvunits.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvlayout.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"

namespace tavrino::rv {

namespace {

QByteArray Num(int v) { return QByteArray::number(v); }

QByteArray Fields(std::initializer_list<int> values) {
  QByteArray s;
  for (int v : values) {
    if (!s.isEmpty()) s += ' ';
    s += Num(v);
  }
  return s;
}

// A block of bytes as the last data line: sized in binary mode, hexadecimal text otherwise.
void WriteBlockLine(QIODevice& stream, const QByteArray& bytes, bool binary) {
  if (binary) {
    WriteSizedBlock(stream, bytes);
  } else {
    WriteLineToStream(stream, StringToHex(bytes));
  }
}

class TRVFWriter {
 public:
  TRVFWriter(TCustomRVData& data, QIODevice& stream) : FData(data), FStream(stream) {
    FStyle = data.GetRVStyle();
    FOptions = data.GetRVFOptions();
    FBinary = (FOptions & rvfoSaveBinary) != 0;
    FUseNames = (FOptions & rvfoUseStyleNames) != 0;
    FTagsArePChars = data.TagsArePChars();
  }

  void Write(TRVFSaveScope scope, TColor color, const TRVBackground* background, const TRVLayoutInfo* layout,
             bool root);

 private:
  struct Pending {
    std::vector<const TCustomRVItemInfo*> Items;
    int ParaNo = 0;
    int ReadType = 0;
  };

  void WriteLine(const QByteArray& s) { WriteLineToStream(FStream, s); }
  void WriteDocData(int subtype, int dataCount, int readType) {
    WriteLine(Fields({rvsDocProperty, dataCount, 0, 0, readType, 0, subtype}));
  }
  void WriteCollection(int subtype, const QByteArray& collection);
  void WriteCheckpoint(const TRVCPInfo* cp);
  void WriteBackground(TColor color, const TRVBackground& background);
  void WriteItems();
  void FlushText();
  bool CanJoin(const TCustomRVItemInfo* item) const;
  int TextReadType(const TCustomRVItemInfo* item) const;

  TCustomRVData& FData;
  QIODevice& FStream;
  TRVStyle* FStyle = nullptr;
  TRVFOptions FOptions = 0;
  bool FBinary = false;
  bool FUseNames = false;
  bool FTagsArePChars = false;
  Pending FPending;
};

void TRVFWriter::WriteCollection(int subtype, const QByteArray& collection) {
  WriteDocData(subtype, 2, FBinary ? 2 : 0);
  WriteLine(QByteArray());  // the style sheet's component name; ours have none
  WriteBlockLine(FStream, collection, FBinary);
}

void TRVFWriter::WriteCheckpoint(const TRVCPInfo* cp) {
  if (!cp) return;
  WriteLine(Fields({rvsCheckpoint, 1, 0, 0, 0}) + ' ' + FormatRVFTag(FTagsArePChars, cp->Tag) + ' ' +
            Num(cp->RaiseEvent ? 1 : 0) + ' ' + Num(cp->Persistent ? 1 : 0));
  WriteLine(EncodeRVFString(cp->Name));
}

void TRVFWriter::WriteBackground(TColor color, const TRVBackground& background) {
  QByteArray bytes;
  if (background.Style != bsNoBitmap && background.Image && !background.Image->Empty())
    bytes = GraphicToString(*background.Image);
  if (bytes.isEmpty()) {
    WriteLine(Fields({rvsBack, 0, -1, 0, 0, 0, int(background.Style), int(color)}));
    return;
  }
  WriteLine(Fields({rvsBack, 2, 0, 0, FBinary ? 2 : 0, 0, int(background.Style), int(color)}));
  WriteLine(background.Image->ClassType()->Name);
  WriteBlockLine(FStream, bytes, FBinary);
}

int TRVFWriter::TextReadType(const TCustomRVItemInfo* item) const {
  const QByteArray& s = item->ItemText;
  // A line end would end an 8-bit line early, and U+2029 ends a binary Unicode line: such text goes as
  // hexadecimal text, which the reader takes in either mode.
  if (!(item->ItemOptions & rvioUnicode)) return s.contains('\r') || s.contains('\n') ? 3 : 0;
  if (!FBinary) return 3;
  for (qsizetype i = 0; i + 1 < s.size(); i += 2)
    if (uint8_t(s[i]) == 0x29 && uint8_t(s[i + 1]) == 0x20) return 3;
  return 0;
}

bool TRVFWriter::CanJoin(const TCustomRVItemInfo* item) const {
  if (FPending.Items.empty() || item->StyleNo < 0 || item->SameAsPrev() || item->Checkpoint) return false;
  const TCustomRVItemInfo* first = FPending.Items.front();
  return item->StyleNo == first->StyleNo && item->ParaNo == FPending.ParaNo &&
         (item->ItemOptions & 63) == (first->ItemOptions & 63) && SameItemTags(item->Tag, first->Tag, FTagsArePChars) &&
         item->Hint == first->Hint && TextReadType(item) == FPending.ReadType;
}

void TRVFWriter::FlushText() {
  if (FPending.Items.empty()) return;
  const TCustomRVItemInfo* first = FPending.Items.front();
  WriteCheckpoint(first->Checkpoint);
  QByteArray header = FormatRVFStyleNo(FStyle, FUseNames, first->StyleNo) + ' ' + Num(int(FPending.Items.size())) +
                      ' ' + FormatRVFParaNo(FStyle, FUseNames, FPending.ParaNo) + ' ' + Num(first->ItemOptions & 63) +
                      ' ' + Num(FPending.ReadType) + ' ' + FormatRVFTag(FTagsArePChars, first->Tag);
  if (!first->Hint.isEmpty()) {
    QString quoted = first->Hint;
    quoted.replace(u'"', QStringLiteral("\"\""));
    header += " \"" + EncodeRVFString(quoted) + '"';
  }
  WriteLine(header);
  for (const TCustomRVItemInfo* item : FPending.Items)
    WriteRVFItemTextLine(FStream, item->ItemText, (item->ItemOptions & rvioUnicode) != 0, FPending.ReadType == 3);
  FPending.Items.clear();
}

void TRVFWriter::WriteItems() {
  const int count = FData.ItemCount();
  for (int i = 0; i < count; ++i) {
    TCustomRVItemInfo* item = FData.GetItem(i);
    if (CanJoin(item)) {
      FPending.Items.push_back(item);
      continue;
    }
    FlushText();
    const int paraNo = item->SameAsPrev() ? -1 : item->ParaNo;
    if (item->StyleNo >= 0) {
      FPending.Items.push_back(item);
      FPending.ParaNo = paraNo;
      FPending.ReadType = TextReadType(item);
    } else {
      WriteCheckpoint(item->Checkpoint);
      item->SaveRVF(FStream, &FData, i, paraNo, item->ItemText, nullptr, false);
    }
  }
  FlushText();
}

void TRVFWriter::Write(TRVFSaveScope scope, TColor color, const TRVBackground* background,
                       const TRVLayoutInfo* layout, bool root) {
  WriteLine("-8 1 3 1");
  if (root && FStyle && FStyle->Units != rvstuPixels) {
    WriteDocData(9, 1, 0);
    WriteLine(Num(int(FStyle->Units)));
  }
  if (scope != rvfss_Selection && (FOptions & rvfoSaveBack) && background) WriteBackground(color, *background);
  if (root && FStyle) {
    const bool saveText = (FOptions & rvfoSaveTextStyles) != 0;
    const bool savePara = (FOptions & rvfoSaveParaStyles) != 0;
    const bool oldIgnore = FStyle->IgnoreStyleTemplates;
    struct Restore {
      TRVStyle* Style;
      bool Value;
      ~Restore() { Style->IgnoreStyleTemplates = Value; }
    } restore{FStyle, oldIgnore};
    FStyle->IgnoreStyleTemplates = !(saveText && savePara && FData.UseStyleTemplates());
    if (saveText) WriteCollection(1, WriteStyleCollection(FStyle->TextStyles()));
    if (savePara && FData.GetRootData() == &FData) {
      WriteCollection(2, WriteStyleCollection(FStyle->ParaStyles()));
      WriteCollection(4, WriteStyleCollection(FStyle->ListStyles()));
    }
  }
  if (root && (FOptions & rvfoSaveDocProperties) && scope != rvfss_Page && scope != rvfss_FromPage) {
    if (const QStringList* props = FData.GetAbsoluteRootData()->GetDocProperties(); props && !props->isEmpty()) {
      WriteDocData(5, int(props->size()), 0);
      for (const QString& p : *props) WriteLine(EncodeRVFString(p));
    }
    const TRVDocParameters* params = FData.GetAbsoluteRootData()->GetDocParameters(false);
    WriteDocData(7, params ? params->GetRVFLineCount() : 0, 0);
    if (params) params->SaveToRVF(FStream);
  }
  if (scope != rvfss_Selection && (FOptions & rvfoSaveLayout) && layout) {
    const bool onlyPageInfo = FData.GetRootData() != &FData;
    WriteDocData(3, 2, FBinary ? 2 : 0);
    WriteLine(QByteArray());
    if (FBinary)
      layout->SaveToStream(FStream, true, onlyPageInfo);
    else
      layout->SaveTextToStream(FStream, onlyPageInfo);
  }
  WriteItems();
  if (FData.NotAddedCP) WriteCheckpoint(FData.NotAddedCP);
}

}  // namespace

TRVFSaveScope GetRVFSaveScope(TCustomRVData& data, bool selectionOnly) {
  if (selectionOnly) return rvfss_Selection;
  if (data.GetAbsoluteRootData()->State & rvstSavingPage) return rvfss_FullInPage;
  return rvfss_Full;
}

bool SaveRVFToStreamEx(TCustomRVData& data, QIODevice& stream, TRVFSaveScope saveScope, TColor color,
                       const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  if (data.ItemCount() == 0) return true;
  try {
    TRVFWriter(data, stream).Write(saveScope, color, background, layout, root);
    return true;
  } catch (const std::exception& e) {
    ReportIfInternalError(e);
    return false;
  }
}

bool SaveRVFToStream(TCustomRVData& data, QIODevice& stream, bool selectionOnly, TColor color,
                     const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  return SaveRVFToStreamEx(data, stream, GetRVFSaveScope(data, selectionOnly), color, background, layout, root);
}

bool SaveRVF(TCustomRVData& data, const QString& fileName, bool selectionOnly, TColor color,
             const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return SaveRVFToStream(data, file, selectionOnly, color, background, layout, root);
}

}  // namespace tavrino::rv
