#pragma once
#include <QByteArrayView>
#include <cstdint>

namespace tavrino::rv {

// How the next RVF line is framed.
enum TRVFReadMode : uint8_t {
  rmText,           // bytes up to a line end
  rmBeforeBinary,   // this line must end with CR LF; a sized block follows
  rmBinary,         // a 4-byte length and that many bytes
  rmBeforeUnicode,  // this line must end with CR LF; UTF-16 lines follow
  rmUnicode,        // UTF-16 code units up to U+2029
  rmAfterUnicode,   // the last UTF-16 line; text lines follow
};

enum TRVFReadState : uint8_t { rstHeader, rstData, rstSkip };

// Cuts an RVF stream held in memory into lines. A line is read with ReadLine, handed to its record (which
// may change ReadMode), and then ended with EndLine, which consumes the terminator that the mode expects.
// Every length is checked against the bytes left, and a line with its end always consumes at least one
// byte unless the data is exhausted, so no input can make a reader loop.
class TRVFLineReader {
 public:
  explicit TRVFLineReader(QByteArrayView data) : FData(data) {}

  TRVFReadMode ReadMode = rmText;

  bool AtEnd() const { return FPos >= FData.size(); }
  qsizetype Position() const { return FPos; }
  qsizetype Size() const { return FData.size(); }

  // False for a sized block that is cut, negative or longer than the rest of the data.
  bool ReadLine(QByteArrayView& line);
  // False when a binary or Unicode part is not preceded by CR LF.
  bool EndLine();

 private:
  bool SkipUnit(char16_t unit);

  QByteArrayView FData;
  qsizetype FPos = 0;
};

}  // namespace tavrino::rv
