#pragma once
#include <QRect>
#include <QString>

#include "platform/graphics/font.h"
#include "platform/system/inifile.h"

// Conventions shared by the ini code of every style class: a key is the caller's format string with
// its one "%s" replaced by the key word, values equal to their defaults are not written, Booleans are
// "Yes"/"No", and long values are cut into pieces of 500 characters.
namespace tavrino::rv {

// fs with its (first) "%s" replaced by word; a nested format passes a word that holds "%s" itself.
QString FormatKey(const QString& fs, const QString& word);

void WriteIntegerIfChanged(IniFile& ini, const QString& section, const QString& key, int def, int value);
void WriteBoolIfChanged(IniFile& ini, const QString& section, const QString& key, bool def, bool value);
// True exactly when the stored text, upper-cased, is "YES".
bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool def);
// The integer under key, or def when the key is missing or not a number.
int ReadInt(const IniFile& ini, const QString& section, const QString& key, int def);
// As ReadInt, and def also for a value outside [lo, hi].
int ReadIntInRange(const IniFile& ini, const QString& section, const QString& key, int def, int lo, int hi);

void WriteLongString(IniFile& ini, const QString& section, const QString& key, const QString& value);
QString ReadLongString(const IniFile& ini, const QString& section, const QString& key);

QString FontStyleToLetters(TFontStyles style);
TFontStyles LettersToFontStyle(const QString& text);

// The font of a list level's marker: a font with a pitch and the size also given as a pixel height.
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
struct TRVMarkerFont : TFont {
  TRVMarkerFont() {
    Name = QStringLiteral("Arial");
    Size = 8;
  }
  TFontPitch Pitch = fpDefault;
  // Negative for a character height, as fonts store it at 96 dpi.
  int Height() const;
  void SetHeight(int height);
  bool IsEqual(const TFont& font) const;
  bool IsDefault() const;
};

QString ListFontToText(const TRVMarkerFont& font);
void TextToListFont(const QString& text, TRVMarkerFont& font);

bool RectsEqual(const QRect& a, const QRect& b);

}  // namespace tavrino::rv
