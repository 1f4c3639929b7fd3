#include "platform/graphics/fontsubst.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <QtEndian>

#include <array>
#include <utility>

namespace tavrino {

namespace {

// The forms were laid out with the window line metrics (Tahoma 8: 13 pixels, 11 above the baseline),
// which the faces keep in their hhea table. FreeType and Qt take the line metrics instead from the
// embedded bitmap strikes (Tahoma 8: 11 pixels) or, with USE_TYPO_METRICS set, from the typographic
// values. So before a face is registered its strikes get the hhea line metrics at their size and the
// flag is cleared. The strikes' widest advance is taken as their widest glyph: the stored side bearings
// make it 11 pixels for Tahoma 8 where "W" is 15, which Qt's layouts then trust. Data that is no
// TrueType file with those tables is returned unchanged.
QByteArray WithWindowLineMetrics(QByteArray data) {
  const auto u16 = [&data](qsizetype at) { return qFromBigEndian<quint16>(data.constData() + at); };
  const auto i16 = [&data](qsizetype at) { return qFromBigEndian<qint16>(data.constData() + at); };
  const auto u32 = [&data](qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); };
  if (data.size() < 12) return data;
  qsizetype head = -1, hhea = -1, os2 = -1, eblc = -1;
  for (int i = 0, tables = u16(4); i < tables && 12 + i * 16 + 16 <= data.size(); ++i) {
    const qsizetype record = 12 + qsizetype(i) * 16;
    const QByteArray tag = data.mid(record, 4);
    const qsizetype offset = u32(record + 8), length = u32(record + 12);
    if (offset + length > data.size()) return data;
    if (tag == "head" && length >= 54) head = offset;
    if (tag == "hhea" && length >= 36) hhea = offset;
    if (tag == "OS/2" && length >= 64) os2 = offset;
    if (tag == "EBLC" && length >= 8) eblc = offset;
  }
  if (os2 >= 0) qToBigEndian<quint16>(u16(os2 + 62) & ~quint16(0x0080), data.data() + os2 + 62);
  if (head < 0 || hhea < 0 || eblc < 0) return data;
  const double unitsPerEm = u16(head + 18);
  const int ascender = i16(hhea + 4), descender = i16(hhea + 6);
  if (unitsPerEm <= 0) return data;
  // Each bitmap size record: 48 bytes after the 8-byte header; the horizontal line metrics start at 16
  // (ascender, descender, widest glyph, ..., smallest origin and advance side bearings at 22 and 23),
  // the strike's vertical size in pixels is at 45.
  const qsizetype strikes = u32(eblc + 4);
  for (qsizetype i = 0; i < strikes && eblc + 8 + (i + 1) * 48 <= data.size(); ++i) {
    const qsizetype size = eblc + 8 + i * 48;
    const int ppem = quint8(data[size + 45]);
    data[size + 16] = char(qBound(-128, qRound(ascender * ppem / unitsPerEm), 127));
    data[size + 17] = char(qBound(-128, qRound(descender * ppem / unitsPerEm), 127));
    data[size + 22] = 0;
    data[size + 23] = 0;
  }
  return data;
}

// Registers one face; false when the file is missing or unreadable.
bool AddFace(const QString& file) {
  QFile f(MetricFontFolder() + u'/' + file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return QFontDatabase::addApplicationFontFromData(WithWindowLineMetrics(f.readAll())) >= 0;
}

// The Windows faces that a metric-compatible Liberation face stands in for.
const std::array<std::pair<QString, QString>, 3>& MetricTwins() {
  static const std::array<std::pair<QString, QString>, 3> twins{{
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
      {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
  }};
  return twins;
}

// Names documents store that draw with the CJK face, and Latin names that draw with DejaVu.
constexpr const char* kChineseNames[] = {"宋体", "新宋体", "黑体", "楷体", "仿宋", "微软雅黑", "SimSun", "NSimSun",
                                         "SimHei", "KaiTi", "FangSong", "Microsoft YaHei"};
constexpr const char* kSansNames[] = {"Microsoft Sans Serif", "Segoe UI", "Verdana"};
constexpr const char* kMonoNames[] = {"Courier", "Lucida Console"};

}  // namespace

QStringList ScreenFonts() {
  QStringList names = QFontDatabase::families();
  const auto installed = [&names](const QString& family) { return names.contains(family, Qt::CaseInsensitive); };
  QStringList standIns;
  for (const auto& [name, metricTwin] : MetricTwins())
    if (installed(metricTwin)) standIns << name;
  // Names that no installed face carries but that draw with one once substituted.
  const auto substituted = [&standIns](const char* name) {
    const QString family = QString::fromUtf8(name);
    if (!QFont::substitutes(family).isEmpty()) standIns << family;
  };
  for (const char* name : kChineseNames) substituted(name);
  substituted("MS Sans Serif");
  for (const char* name : kSansNames) substituted(name);
  for (const char* name : kMonoNames) substituted(name);
  for (const QString& name : standIns)
    if (!installed(name)) names << name;
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString MetricFontFolder() { return QStringLiteral("/usr/share/wine/fonts"); }

QFont FormFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  return font;
}

void RegisterFontSubstitutions() {
  static bool registered = false;
  if (registered) return;
  registered = true;

  const QString cjk = QStringLiteral("WenQuanYi Zen Hei");
  const QString dejaVu = QStringLiteral("DejaVu Sans");
  const QString mono = QStringLiteral("DejaVu Sans Mono");
  // The package's bold face carries the regular outlines under bold widths: only its small bitmap
  // strikes are bold, so bold text past 12 pixels, and all smoothed bold text, came out regular. Qt
  // emboldens the regular face instead at every size.
  const bool tahoma = AddFace(QStringLiteral("tahoma.ttf"));
  // Without the faces (fonts-wine missing) the names fall back to a wider sans serif.
  const QString tahomaFace = tahoma ? QStringLiteral("Tahoma") : dejaVu;

  for (const char* name : kChineseNames)
    QFont::insertSubstitutions(QString::fromUtf8(name), {cjk, tahomaFace});
  // The package's "MS Sans Serif" holds bitmaps of one size only, which Qt can neither embolden, scale
  // nor turn (bold days, bold tabs and titles would come out regular); Tahoma 8 has its line metrics
  // and widths within a pixel, so the name goes to Tahoma.
  for (const char* name : {"Tahoma", "Tohoma", "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"})
    QFont::insertSubstitutions(QString::fromLatin1(name), {tahomaFace, cjk});
  // Liberation keeps the widths of the faces it stands in for, so text laid out for them wraps alike.
  for (const auto& [name, metricTwin] : MetricTwins())
    QFont::insertSubstitutions(name, {metricTwin, dejaVu, cjk});
  for (const char* name : kSansNames) QFont::insertSubstitutions(QString::fromLatin1(name), {dejaVu, cjk});
  for (const char* name : kMonoNames)
    QFont::insertSubstitutions(QString::fromLatin1(name), {mono, cjk});

  QGuiApplication::setFont(FormFont());
}

}  // namespace tavrino
