#pragma once
// Clock, countdown and temperature areas change every second, so the card renders them itself from a
// template: the positions of the digit fields, a table of glyphs drawn in the area's font (digits,
// weekday names, signs) and the static text of the template as background planes.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "ledscreen/render/getkeyword.h"
#include "platform/graphics/font.h"
#include "protocol/content/itemstream.h"

namespace tavrino {

// Field table: 6-byte records (code, 0, x, y), padded with zeros to 97 bytes; the card takes 16 fields.
inline constexpr int kFieldTableSize = 97;
inline constexpr int kFieldRecordSize = 6;
inline constexpr int kMaxTemplateFields = 16;

// A template item. Content (built once): the field table, the glyph table, the background planes.
class TAreaStream : public TProgramShowItemPicStream {
 public:
  TAreaStream();

  // Effect and border, then the font "字体", the template "时间格式化" and "单行显示". Failures carry
  // the area's name.
  void LoadFromXML(const IFreeNode& AFN) override;
  void CreateStream() override;

  bool SingleLine() const { return FSingleLine; }
  void SetSingleLine(bool Value) { FSingleLine = Value; }
  TFont& Font() { return FFont; }
  const QString& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString& Value) { FTimeFormat = Value; }
  // Extra dots between characters.
  int FontDiv() const { return FFontDiv; }
  void SetFontDiv(int Value) { FFontDiv = Value; }
  // After CreateStream: the glyph texts in table order and the plane length of one glyph slot.
  const QStringList& CharList() const { return FCharList; }
  int MaxMatrixLength() const { return FMaxMatrixLength; }

  // The content attribute byte of the frame and the kind of template.
  virtual int GetAreaType() const { return 2; }
  virtual TTemplateKind GetTemplateKind() const { return tkClock; }

  // The template text the keyword finder walks: the stored template with its short forms written out
  // ("yyyy" as "20yy", "tt" as "ttt" ...), and for a countdown its "%0.Nd" as N-digit fields.
  static QString TemplateText(const QString& ATimeFormat, TTemplateKind AKind) {
    return tavrino::TemplateText(ATimeFormat, AKind);
  }

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

  TFont FFont;
  QString FTimeFormat;
  int FMaxMatrixLength = 0;
  QDateTime FTargetDate;
  bool FBackCountTag = false;
  QStringList FCharList;
  bool FSingleLine = false;
  int FFontDiv = 0;
  QString FAreaName;

 private:
  void BuildContent();
  // Lays the template out and appends the record of every field.
  TCardTemplate AppendFields(QByteArray& AFields, const QString& AText) const;
  void MeasureGlyphs(int& AWidth, int& AHeight);
  void WriteGlyph(QByteArray& AStream, const QString& AText, int AHeight, int ATop) const;
};

class TTimeAreaStream : public TAreaStream {};

class TBackAreaStream : public TAreaStream {
 public:
  // "目标时间" (unreadable: now), then as a template item.
  void LoadFromXML(const IFreeNode& AFN) override;
  const QDateTime& TargetDate() const { return FTargetDate; }
  void SetTargetDate(const QDateTime& Value) { FTargetDate = Value; }
  bool IsBackCount() const { return FBackCountTag; }
  void SetIsBackCount(bool Value) { FBackCountTag = Value; }

  int GetAreaType() const override { return 3; }
  TTemplateKind GetTemplateKind() const override { return tkCountdown; }
};

class TTempetureAreaStream : public TAreaStream {
 public:
  int GetAreaType() const override { return 4; }
  TTemplateKind GetTemplateKind() const override { return tkTemperature; }
};

}  // namespace tavrino
