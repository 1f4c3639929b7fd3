#pragma once
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <cstdint>

#include "platform/base/colors.h"
#include "richtext/document/rvitem.h"

namespace tavrino::rv {

class TCustomRVData;
class TRVLayoutInfo;
class TRVBackground;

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
  qsizetype BytesLeft() const { return FData.size() - FPos; }

  // False for a sized block that is cut, negative or longer than the rest of the data.
  bool ReadLine(QByteArrayView& line);
  // False when a binary or Unicode part is not preceded by CR LF.
  bool EndLine();

 private:
  bool SkipUnit(char16_t unit);

  QByteArrayView FData;
  qsizetype FPos = 0;
};

// Clears the document and reads the stream into it, replacing its styles with the stream's. True on
// success; a malformed stream gives False with the items read so far left in the document. Repairs go
// into the document's RVF warnings. Reading never raises.
bool LoadRVFFromStream(TCustomRVData& data, QIODevice& stream, TColor& color, TRVBackground* background,
                       TRVLayoutInfo* layout);
// Inserts the stream's items before item index (clamped to the items); document-level data only with
// allowReplaceStyles. An editor's insertion (editFlag) leaves out text whose style is protected against it.
bool InsertRVFFromStream(TCustomRVData& data, QIODevice& stream, int index, TColor& color,
                         TRVBackground* background, TRVLayoutInfo* layout, bool allowReplaceStyles,
                         bool editFlag = false);
// After the last item; the first item read gets paraNo (-1: it continues the last paragraph when it can).
bool AppendRVFFromStream(TCustomRVData& data, QIODevice& stream, int paraNo, TColor& color,
                         TRVBackground* background);
bool LoadRVF(TCustomRVData& data, const QString& fileName, TColor& color, TRVBackground* background,
             TRVLayoutInfo* layout);
// A 4-byte length and that many bytes of RVF, loaded as the whole document (a table cell's or a note's).
// Raises EDaruZadeError "Error in reading RVF subdocument" when the data is cut or does not read.
void ReadRVFSubdocument(TCustomRVData& data, QIODevice& stream);
// Marks the document as going on from, or going on into, a paragraph cut off in the part it was saved from.
void ApplyAbortedParagraphs(TCustomRVData& data, const TRVLayoutInfo& layout);

}  // namespace tavrino::rv
