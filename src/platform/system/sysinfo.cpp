/*
 * Lists the serial ports and answers version queries about the program's own executable from texts
 * compiled into it; the file itself is never opened. GetFileVersionText takes its version from
 * GetVersionInfoValue, so both give an empty text for a file with another base name.
 */
#include "platform/system/sysinfo.h"

#include <QFileInfo>
#include <algorithm>
#include <QSerialPortInfo>

#include "platform/system/folders.h"

namespace tavrino {

QStringList ListSerialPorts() {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports << info.systemLocation();
  ports.sort();
  return ports;
}

QString GetVersionInfoValue(const QString& fileName, const QString& key) {
  // Only the name up to its first dot is compared: folder and suffix do not matter, and the file
  // need not exist.
  if (QFileInfo(fileName).baseName() != AppFolders::ExeName()) return {};
  const QString version = QStringLiteral(TAVRINO_VERSION ".0");
  if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion")) return version;
  if (key == QLatin1String("ProductName")) return QStringLiteral("Tavrino");
  if (key == QLatin1String("FileDescription")) return QStringLiteral("Tavrino LED screen editor");
  if (key == QLatin1String("CompanyName")) return QStringLiteral("Tavrino");
  if (key == QLatin1String("LegalCopyright")) return QStringLiteral("Copyright (C) Tavrino");
  return {};
}

QString GetFileVersionText(const QString& fileName, bool shortForm) {
  const QString version = GetVersionInfoValue(fileName, QStringLiteral("FileVersion"));
  if (version.isEmpty()) return {};
  const QStringList parts = version.split(u'.');
  const bool ok = parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString& p) {
    bool number = false;
    p.toUShort(&number);
    return number;
  });
  if (!ok) return QStringLiteral("0.0");
  return shortForm ? parts[0] + u'.' + parts[1] : version;
}

}  // namespace tavrino
