#pragma once
// Where every character of a drawn text went: a tree of lists whose leaves are placed boxes. The
// cool-word effects cut characters out of the drawn bitmap by it. Held in memory only.
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace tavrino {

// One placed box: a character relative to its line, or a line relative to the whole drawing.
class TMyFontInfo {
 public:
  QPoint FPos;
  QSize FSize{0, 0};
  int FExpand = 0;  // a line's alignment: 0 left, 1 centre, 2 right

  // "X F Y F cx F cy F expand" as signed decimals separated by the letter F.
  QString SaveToString() const;
  // Exactly five fields are taken; any other count leaves the record as it was. A field that is no
  // decimal integer fails (ELEDScreenError).
  void LoadFromString(const QString& AStr);
};

class TTxtInfo;

// An entry of a list: its name (the text of a line, a character) and the object it owns.
struct TTxtEntry {
  QString Name;
  std::variant<std::unique_ptr<TTxtInfo>, std::unique_ptr<TMyFontInfo>> Object;

  TTxtInfo* List() const;
  TMyFontInfo* Box() const;
};

class TTxtInfo {
 public:
  std::vector<TTxtEntry> FItems;
  TMyFontInfo FInfo;

  // The size goes back to zero and the entries go; position and expansion stay.
  void clear();
  // Records behind the letter L, nested lists behind a comma; FInfo and the names are not written.
  QString SaveToString() const;
  // Appends: a string with a comma is a list of lists, otherwise a list of records. Each piece is
  // named by its index. A string written by SaveToString loads with one empty entry in front.
  void LoadFromString(const QString& AStr);

  TMyFontInfo& AddBox(const QString& AName);
  TTxtInfo& AddList(const QString& AName);
};

// Delimited-text splitting as the layout strings use it: blanks and control characters end a piece
// and are skipped around pieces, a piece may be a double-quoted string, and the text before the first
// delimiter is a piece too (an empty text is one empty piece).
std::vector<QString> SplitLayoutPieces(const QString& AText, QChar ADelimiter);

}  // namespace tavrino
