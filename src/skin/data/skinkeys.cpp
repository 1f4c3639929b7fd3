/*
 * Carries the fields of a record to and from an INI section. ReadSection and WriteSection hand a
 * reader or a writer to the record's Keys method, which names each key with its field, so one
 * table serves both directions. Enumerated fields are stored as words, and the free functions here
 * translate between word and value with the help of word arrays ordered like the enumerations.
 */
#include "skin/data/skinkeys.h"

#include <iterator>

#include "platform/system/inifile.h"

namespace tavrino::skin {
namespace {

// Indexed by the enumeration value when writing, so the order has to follow TbsStretchType.
const char* const StretchWords[] = {"stfull", "sthorz", "stvert"};
// Used by position both ways: a word's index is cast to the enumeration on reading, and the value
// picks the word on writing. Inserting a word in the middle would shift the meaning of all later
// ones.
const char* const MorphWords[] = {"mkdefault",    "mkgradient",   "mkleftgradient", "mkrightgradient",
                                  "mkleftslide", "mkrightslide", "mkpush"};
const char* const EffectWords[] = {"iebrightness", "iedarkness", "iegrayscale", "ienoise", "iesplitblur", "ieinvert"};
// The tray word has to stay last, because IniReadCommand searches only the words before it.
const char* const CommandWords[] = {"cmclose",   "cmmaximize", "cmminimize",      "cmsysmenu",
                                    "cmdefault", "cmrollup",   "cmminimizetotray"};

// The index of Text among the first Count words, or Fallback.
template <size_t N>
int WordIndex(const QString& Text, const char* const (&Words)[N], size_t Count, int Fallback) {
  // The comparison is exact, including case. Count can be smaller than the array to leave trailing
  // words out, and the test against N keeps a larger one inside the array.
  for (size_t i = 0; i < Count && i < N; ++i)
    if (Text == QLatin1String(Words[i])) return int(i);
  return Fallback;
}

// Fills each visited field from the INI, using the default from the key table for a missing number
// or text.
class TIniKeyReader : public TSkinKeys {
 public:
  TIniKeyReader(const IniFile& Ini, const QString& Section) : FIni(Ini), FSection(Section) {}
  void Integer(const char* Key, int& Field, int Default) override { Field = FIni.ReadInteger(FSection, Key, Default); }
  void Text(const char* Key, QString& Field, const char* Default) override {
    Field = FIni.ReadString(FSection, Key, QString::fromLatin1(Default));
  }
  void Flag(const char* Key, bool& Field) override { Field = IniReadBoolean(FIni, FSection, Key); }
  void Rect(const char* Key, TRect& Field) override { IniReadRect(FIni, FSection, Key, Field); }
  void Point(const char* Key, TPoint& Field) override { IniReadPoint(FIni, FSection, Key, Field); }
  void FontStyle(const char* Key, TFontStyles& Field) override { Field = IniReadFontStyles(FIni, FSection, Key); }
  void Alignment(const char* Key, TAlignment& Field) override { Field = IniReadAlignment(FIni, FSection, Key); }
  void StretchType(const char* Key, TbsStretchType& Field) override { Field = IniReadStretchType(FIni, FSection, Key); }
  void MorphKind(const char* Key, TbsMorphKind& Field) override { Field = IniReadMorphKind(FIni, FSection, Key); }
  void InActiveEffect(const char* Key, TbsInActiveEffect& Field) override {
    Field = IniReadInActiveEffect(FIni, FSection, Key);
  }
  void Command(const char* Key, TbsStdCommand& Field) override { Field = IniReadCommand(FIni, FSection, Key); }

 private:
  const IniFile& FIni;
  // Only a reference is kept, so the section name has to outlive the reader; ReadSection creates
  // both uses within one call.
  const QString& FSection;
};

// Writes every visited field, even one equal to its default, and so ignores the defaults in the
// key table.
class TIniKeyWriter : public TSkinKeys {
 public:
  TIniKeyWriter(IniFile& Ini, const QString& Section) : FIni(Ini), FSection(Section) {}
  void Integer(const char* Key, int& Field, int) override { FIni.WriteInteger(FSection, Key, Field); }
  void Text(const char* Key, QString& Field, const char*) override { FIni.WriteString(FSection, Key, Field); }
  void Flag(const char* Key, bool& Field) override { IniWriteBoolean(FIni, FSection, Key, Field); }
  void Rect(const char* Key, TRect& Field) override { IniWriteRect(FIni, FSection, Key, Field); }
  void Point(const char* Key, TPoint& Field) override { IniWritePoint(FIni, FSection, Key, Field); }
  void FontStyle(const char* Key, TFontStyles& Field) override { IniWriteFontStyles(FIni, FSection, Key, Field); }
  void Alignment(const char* Key, TAlignment& Field) override { IniWriteAlignment(FIni, FSection, Key, Field); }
  void StretchType(const char* Key, TbsStretchType& Field) override { IniWriteStretchType(FIni, FSection, Key, Field); }
  void MorphKind(const char* Key, TbsMorphKind& Field) override { IniWriteMorphKind(FIni, FSection, Key, Field); }
  void InActiveEffect(const char* Key, TbsInActiveEffect& Field) override {
    IniWriteInActiveEffect(FIni, FSection, Key, Field);
  }
  void Command(const char* Key, TbsStdCommand& Field) override { IniWriteCommand(FIni, FSection, Key, Field); }

 private:
  IniFile& FIni;
  const QString& FSection;
};

}  // namespace

TbsStretchType IniReadStretchType(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const QString text = IniFile.ReadString(Section, Ident, QStringLiteral("stfull"));
  if (text == QLatin1String("stfull")) return bsstFull;
  if (text == QLatin1String("stvert")) return bsstVert;
  // A missing key gives bsstFull through the default word, but any other unknown word lands here
  // together with "sthorz".
  return bsstHorz;
}

void IniWriteStretchType(IniFile& IniFile, const QString& Section, const QString& Ident, TbsStretchType Value) {
  // The value is used as an index unchecked, so it has to be a real member of the enumeration.
  IniFile.WriteString(Section, Ident, QLatin1String(StretchWords[Value]));
}

TbsMorphKind IniReadMorphKind(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const QString text = IniFile.ReadString(Section, Ident, QStringLiteral("mkdefault"));
  // A missing key and an unknown word both end as mkDefault.
  return TbsMorphKind(WordIndex(text, MorphWords, std::size(MorphWords), mkDefault));
}

void IniWriteMorphKind(IniFile& IniFile, const QString& Section, const QString& Ident, TbsMorphKind Value) {
  IniFile.WriteString(Section, Ident, QLatin1String(MorphWords[Value]));
}

TbsInActiveEffect IniReadInActiveEffect(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const QString text = IniFile.ReadString(Section, Ident, QStringLiteral("iebrightness"));
  // The two failures differ: a missing key reads as "iebrightness", while a word that is not in
  // the list gives ieGrayScale.
  return TbsInActiveEffect(WordIndex(text, EffectWords, std::size(EffectWords), ieGrayScale));
}

void IniWriteInActiveEffect(IniFile& IniFile, const QString& Section, const QString& Ident, TbsInActiveEffect Value) {
  IniFile.WriteString(Section, Ident, QLatin1String(EffectWords[Value]));
}

TbsStdCommand IniReadCommand(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  // Only the first six words are looked for: everything else means the tray command.
  const QString text = IniFile.ReadString(Section, Ident, QStringLiteral("cmdefault"));
  // For example "cmrollup" is found at index 5, a missing key reads as "cmdefault" at index 4, and
  // "cmminimizetotray" is not found and gets its value through the fallback.
  return TbsStdCommand(WordIndex(text, CommandWords, 6, cmMinimizeToTray));
}

void IniWriteCommand(IniFile& IniFile, const QString& Section, const QString& Ident, TbsStdCommand Value) {
  IniFile.WriteString(Section, Ident, QLatin1String(CommandWords[Value]));
}

// AfterRead runs once all keys are in, so it can work on fields that depend on one another; it is
// not reached when a read throws.
void TbsKeyedRecord::ReadSection(const IniFile& IniFile, const QString& Section) {
  TIniKeyReader reader(IniFile, Section);
  Keys(reader);
  AfterRead();
}

void TbsKeyedRecord::WriteSection(IniFile& IniFile, const QString& Section, bool EraseFirst) {
  // Comes before the first key is written, so a record can still bring its fields into the form to
  // be stored.
  BeforeWrite();
  // Without the erase, keys already in the section that the table does not name stay beside the
  // new ones.
  if (EraseFirst) IniFile.EraseSection(Section);
  TIniKeyWriter writer(IniFile, Section);
  Keys(writer);
}

}  // namespace tavrino::skin
