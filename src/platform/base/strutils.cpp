/*
 * Writes and reads quoted, separated string lists and parses integers. Joining quotes just the
 * items that splitting would otherwise break or lose, so a joined list splits back into the same
 * items unless one holds a NUL, where splitting stops.
 */
#include "platform/base/strutils.h"

#include "platform/base/errors.h"

namespace tavrino {

QString CommaTextJoin(const QStringList& items) {
  QStringList parts;
  for (const QString& item : items) {
    bool quote = item.isEmpty();
    for (QChar c : item)
      if (c.unicode() <= u' ' || c == u',' || c == u'"') quote = true;
    if (quote) {
      QString q = item;
      q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      parts << u'"' + q + u'"';
    } else {
      parts << item;
    }
  }
  return parts.join(u',');
}

QStringList DelimitedTextSplit(const QString& text, QChar delimiter) {
  QStringList items;
  const qsizetype nul = text.indexOf(QChar(0));
  const qsizetype n = nul < 0 ? text.size() : nul;
  qsizetype p = 0;
  auto blank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= u' '; };
  while (blank(p)) ++p;
  while (p < n) {
    QString item;
    if (text[p] == u'"') {
      ++p;
      while (p < n) {
        if (text[p] == u'"') {
          // A doubled quote stands for one literal quote, a single one closes the item; without a
          // closing quote the item runs to the end of the text.
          if (p + 1 < n && text[p + 1] == u'"') {
            item += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      qsizetype start = p;
      while (p < n && text[p].unicode() > u' ' && text[p] != delimiter) ++p;
      item = text.mid(start, p - start);
    }
    items << item;
    while (blank(p)) ++p;
    if (p < n && text[p] == delimiter) {
      // The loop ends with the text, so the empty item after a final delimiter is added here; one
      // between two delimiters comes from the unquoted branch.
      if (p + 1 == n) items << QString();
      do ++p;
      while (blank(p));
    }
  }
  return items;
}

QStringList CommaTextSplit(const QString& text) { return DelimitedTextSplit(text, u','); }

int StrToInt(const QString& text) {
  bool ok = false;
  QString t = text.trimmed();
  // $1F gives 31; a value beyond the range of int fails like a malformed one.
  int value = t.startsWith(u'$') ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
  if (!ok) throw EPlatformError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

}  // namespace tavrino
