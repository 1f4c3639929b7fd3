#pragma once
#include <QString>
#include <QStringList>

namespace tavrino {

// The computer's serial ports (device paths such as "/dev/ttyS0"), in a stable order.
QStringList ListSerialPorts();

// Version strings of our own executable ("FileVersion", "ProductVersion", "ProductName",
// "FileDescription", "CompanyName", "LegalCopyright"); empty for other files or unknown keys.
QString GetVersionInfoValue(const QString& fileName, const QString& key);

}  // namespace tavrino
