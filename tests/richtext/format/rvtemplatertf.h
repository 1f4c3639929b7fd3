#pragma once
// A document whose style sheet is made of templates, for the RTF writer and the readers of what it writes.
#include <QBuffer>
#include <gtest/gtest.h>

#include "../document/rvrtftestdata.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv::test {

// Normal (Arial 11, space after) <- Big Heading (paragraph and text: 20 pt bold, centred, next Normal);
// Marked (text only: red).
struct TTemplateRTF {
  std::unique_ptr<TRVStyle> Style;
  TRTFData Data;
  TRVStyleTemplate* Base;
  TRVStyleTemplate* Heading;
  TRVStyleTemplate* Marked;
  // Text styles beyond the third follow Normal.
  explicit TTemplateRTF(int textStyles = 3) : Style(MakeStyle(textStyles, 2)), Data(Style.get()) {
    Data.StyleTemplatesUsed = true;
    TRVStyleTemplateCollection& t = Style->StyleTemplates();
    Base = t.Add();
    Base->SetName("Normal");
    Base->TextStyle().FontName = "Arial";
    Base->TextStyle().Size = 11;
    Base->ValidTextProperties = {rvfiFontName, rvfiSize};
    Base->ParaStyle().SetSpaceAfter(12);
    Base->ValidParaProperties = {rvpiSpaceAfter};
    Heading = t.Add();
    Heading->SetName("Big Heading");
    Heading->SetParentId(Base->GetId());
    Heading->SetNextId(Base->GetId());
    Heading->TextStyle().Size = 20;
    Heading->TextStyle().Style = fsBold;
    Heading->ValidTextProperties = {rvfiSize, rvfiBold};
    Heading->ParaStyle().Alignment = rvaCenter;
    Heading->ValidParaProperties = {rvpiAlignment};
    Marked = t.Add();
    Marked->SetName("Marked");
    Marked->SetKind(rvstkText);
    Marked->TextStyle().Color = 0x0000FF;
    Marked->ValidTextProperties = {rvfiColor};
    TRVStyleTemplate::ApplyToParaStyle(Base, *Style->ParaStyles().Items(0));
    TRVStyleTemplate::ApplyToParaStyle(Heading, *Style->ParaStyles().Items(1));
    for (int i = 0; i < textStyles; ++i) {
      TFontInfo* f = Style->TextStyles().Items(i);
      f->ParaStyleTemplateId = i == 1 ? Heading->GetId() : Base->GetId();
      TRVStyleTemplate::ApplyToTextStyle(i == 2 ? Marked : nullptr, *f, i == 1 ? Heading : Base);
    }
    Data.AddNL("Heading text", 1, 1);
    Data.AddNL("Body text ", 0, 0);
    Data.AddNL("marked", 2, -1);
  }
  QByteArray Rtf() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Data.SaveRTFToStream(b, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     true, false));
    return b.data();
  }
};

}  // namespace tavrino::rv::test
