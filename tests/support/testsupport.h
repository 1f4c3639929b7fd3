#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/system/filechooser.h"
#include "platform/system/messagebox.h"

namespace tavrino::test {

struct RecordedMessage {
  TMsgKind Kind;
  QString Caption, Text;
};

// Every message box shown during a test lands here; questions are answered by NextAnswer.
std::vector<RecordedMessage>& Messages();
// The error messages among them.
std::vector<RecordedMessage> Errors();
extern bool NextAnswer;
// Every file dialog of a test is answered from here, first in first out; none left means cancelled.
// The requests are recorded.
std::vector<QString>& NextFiles();
std::vector<TFileRequest>& FileRequests();

// A fresh writable folder per test program (data and config folders point into it).
QString TempRoot();
// Where a test writes pictures for people to look at: <build>/test-output/<name>.
QString OutputPath(const QString& name);
// A program the process tests start, by its target's name ("waitchild", "windowchild", "lifechild").
QString HelperProgram(const char* name);
// tests/data/<relative>
QString DataPath(const QString& relative);
// <checkout>/<relative>, e.g. "resources" or "src"
QString SourcePath(const QString& relative);

// True when the test program was started with --regenerate-golden: tests then write their golden files
// anew instead of comparing with them.
bool RegenerateGolden();

// While it lives, no file this process writes may grow past Bytes: a write beyond fails with "File too
// large", as on a full disk (the signal that would end the process is ignored meanwhile). Root is held
// to it too, unlike a read-only folder.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long Bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long FOldSoft;
  void (*FOldHandler)(int);
};

// While it lives, numbers in the C library's functions (printf, strtod) follow a locale that writes a decimal
// comma, as under de_DE or ru_RU, which Qt takes from the environment at start-up: the build's own copy of
// de_DE.UTF-8 (made with localedef, so no system locale is needed). The test fails when it cannot load.
class CommaNumericLocale {
 public:
  CommaNumericLocale();
  ~CommaNumericLocale();
  CommaNumericLocale(const CommaNumericLocale&) = delete;
  CommaNumericLocale& operator=(const CommaNumericLocale&) = delete;

 private:
  QByteArray FOldLocale, FOldLocPath;
  bool FHadLocPath;
};

// The family of a colour font (an emoji font, as desktops install) made known to this process, for text
// whose fallback font draws in its own colours; empty when there is none here: the font file named by the
// environment variable TAVRINO_COLOUR_FONT, else the system's Noto Color Emoji (fonts-noto-color-emoji).
QString ColourFontFamily();

// The bytes of a file (empty when it cannot be read).
QByteArray FileContent(const QString& fileName);

QByteArray FromHex(const char* hex);  // "01 0A ff" -> bytes
QString ToHex(const QByteArray& bytes);  // "01 0A FF"

}  // namespace tavrino::test

#include <ostream>
// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
