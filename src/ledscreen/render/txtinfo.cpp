/*
 * Turns the tree of placed boxes into a string and back, and builds it entry by entry. Saving
 * walks the entries and puts a delimiter before each one's text; loading splits at those
 * delimiters, recursing for pieces of a comma string. Entries own their objects through
 * unique_ptr, so the tree is freed from the top down.
 */
#include "ledscreen/render/txtinfo.h"

#include "ledscreen/base/ledscreenerror.h"
#include "platform/base/strutils.h"

namespace tavrino {

namespace {

int ToInteger(const QString& APiece) {
  bool ok = false;
  const int value = APiece.toInt(&ok, 10);
  if (!ok) throw ELEDScreenError(QStringLiteral("'%1' is not a valid integer value").arg(APiece));
  return value;
}

}  // namespace

std::vector<QString> SplitLayoutPieces(const QString& AText, QChar ADelimiter) {
  const QStringList items = DelimitedTextSplit(AText, ADelimiter);
  if (items.isEmpty()) return {QString()};
  return std::vector<QString>(items.begin(), items.end());
}

QString TMyFontInfo::SaveToString() const {
  return QStringLiteral("%1F%2F%3F%4F%5").arg(FPos.x()).arg(FPos.y()).arg(FSize.width()).arg(FSize.height()).arg(FExpand);
}

// All five numbers are parsed before a field is assigned, so a throw leaves the record untouched.
// "3F0F8F16F1" gives position (3,0), size 8x16 and FExpand 1.
void TMyFontInfo::LoadFromString(const QString& AStr) {
  const std::vector<QString> pieces = SplitLayoutPieces(AStr, u'F');
  if (pieces.size() != 5) return;
  int v[5];
  for (int i = 0; i < 5; ++i) v[i] = ToInteger(pieces[i]);
  FPos = QPoint(v[0], v[1]);
  FSize = QSize(v[2], v[3]);
  FExpand = v[4];
}

TTxtInfo* TTxtEntry::List() const {
  const auto* p = std::get_if<std::unique_ptr<TTxtInfo>>(&Object);
  return p ? p->get() : nullptr;
}

TMyFontInfo* TTxtEntry::Box() const {
  const auto* p = std::get_if<std::unique_ptr<TMyFontInfo>>(&Object);
  return p ? p->get() : nullptr;
}

void TTxtInfo::clear() {
  FInfo.FSize = QSize(0, 0);
  FItems.clear();
}

QString TTxtInfo::SaveToString() const {
  QString out;
  for (const TTxtEntry& e : FItems) {
    if (const TMyFontInfo* box = e.Box()) out += u'L' + box->SaveToString();
    else if (const TTxtInfo* list = e.List()) out += u',' + list->SaveToString();
  }
  return out;
}

// An empty string has no comma and splits into one empty piece, so it appends a default box. If a
// piece throws, the entries appended before it stay.
void TTxtInfo::LoadFromString(const QString& AStr) {
  if (!AStr.contains(u',')) {
    const std::vector<QString> pieces = SplitLayoutPieces(AStr, u'L');
    for (size_t i = 0; i < pieces.size(); ++i) {
      auto box = std::make_unique<TMyFontInfo>();
      box->LoadFromString(pieces[i]);
      FItems.push_back({QString::number(i), std::move(box)});
    }
    return;
  }
  const std::vector<QString> pieces = SplitLayoutPieces(AStr, u',');
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto list = std::make_unique<TTxtInfo>();
    list->LoadFromString(pieces[i]);
    FItems.push_back({QString::number(i), std::move(list)});
  }
}

TMyFontInfo& TTxtInfo::AddBox(const QString& AName) {
  auto box = std::make_unique<TMyFontInfo>();
  // Taken before the move empties the pointer. The box lives on the heap, so the reference
  // survives growth of FItems and ends when the entry is removed.
  TMyFontInfo& ref = *box;
  FItems.push_back({AName, std::move(box)});
  return ref;
}

TTxtInfo& TTxtInfo::AddList(const QString& AName) {
  auto list = std::make_unique<TTxtInfo>();
  TTxtInfo& ref = *list;
  FItems.push_back({AName, std::move(list)});
  return ref;
}

}  // namespace tavrino
