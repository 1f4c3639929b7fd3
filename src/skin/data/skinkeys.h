#pragma once
#include <QString>

#include "platform/base/colors.h"
#include "skin/base/skinpaint.h"
#include "skin/base/skinvalues.h"

namespace tavrino {
class IniFile;
}

namespace tavrino::skin {

enum TbsMorphKind { mkDefault, mkGradient, mkLeftGradient, mkRightGradient, mkLeftSlide, mkRightSlide, mkPush };
enum TbsInActiveEffect { ieBrightness, ieDarkness, ieGrayScale, ieNoise, ieSplitBlur, ieInvert };
enum TbsStdCommand { cmClose, cmMaximize, cmMinimize, cmSysMenu, cmDefault, cmRollUp, cmMinimizeToTray };

// Keywords are written in lower case and compared exactly; an unknown one gives the value that
// each reader names.
TbsStretchType IniReadStretchType(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteStretchType(IniFile& IniFile, const QString& Section, const QString& Ident, TbsStretchType Value);
TbsMorphKind IniReadMorphKind(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteMorphKind(IniFile& IniFile, const QString& Section, const QString& Ident, TbsMorphKind Value);
TbsInActiveEffect IniReadInActiveEffect(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteInActiveEffect(IniFile& IniFile, const QString& Section, const QString& Ident, TbsInActiveEffect Value);
TbsStdCommand IniReadCommand(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteCommand(IniFile& IniFile, const QString& Section, const QString& Ident, TbsStdCommand Value);

// One pass over a record's keys in the order the record writes them: each call names the key, its
// value kind (the method), the field and the value a missing key gives. A reader, a writer and the
// font changer walk the same table.
class TSkinKeys {
 public:
  virtual ~TSkinKeys() = default;
  virtual void Integer(const char* Key, int& Field, int Default) = 0;
  virtual void Text(const char* Key, QString& Field, const char* Default) = 0;
  virtual void Flag(const char* Key, bool& Field) = 0;
  virtual void Rect(const char* Key, TRect& Field) = 0;
  virtual void Point(const char* Key, TPoint& Field) = 0;
  virtual void FontStyle(const char* Key, TFontStyles& Field) = 0;
  virtual void Alignment(const char* Key, TAlignment& Field) = 0;
  virtual void StretchType(const char* Key, TbsStretchType& Field) = 0;
  virtual void MorphKind(const char* Key, TbsMorphKind& Field) = 0;
  virtual void InActiveEffect(const char* Key, TbsInActiveEffect& Field) = 0;
  virtual void Command(const char* Key, TbsStdCommand& Field) = 0;
  // Colours are 32-bit integers; system colours are negative.
  void Colour(const char* Key, TColor& Field, TColor Default) { Integer(Key, Field, Default); }
};

// A record that keeps its fields under the keys of one INI section.
class TbsKeyedRecord {
 public:
  virtual ~TbsKeyedRecord() = default;
  // The record's key table; a subclass lists its parent's keys first.
  virtual void Keys(TSkinKeys& K) = 0;

 protected:
  // Completes fields from each other after all keys are read, or before they are written.
  virtual void AfterRead() {}
  virtual void BeforeWrite() {}
  // Every field is overwritten: a missing key gives the table's value, not the constructor's.
  void ReadSection(const IniFile& IniFile, const QString& Section);
  void WriteSection(IniFile& IniFile, const QString& Section, bool EraseFirst);
};

}  // namespace tavrino::skin
