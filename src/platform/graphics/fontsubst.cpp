#include "platform/graphics/fontsubst.h"

#include <QFont>
#include <QStringList>

namespace tavrino {

void RegisterFontSubstitutions() {
  const QString cjk = QStringLiteral("WenQuanYi Zen Hei");
  const QString latin = QStringLiteral("DejaVu Sans");
  const QString mono = QStringLiteral("DejaVu Sans Mono");
  for (const char* name : {"宋体", "新宋体", "黑体", "楷体", "仿宋", "微软雅黑", "SimSun", "NSimSun", "SimHei",
                           "KaiTi", "FangSong", "Microsoft YaHei"})
    QFont::insertSubstitutions(QString::fromUtf8(name), {cjk, latin});
  for (const char* name : {"Tahoma", "Tohoma", "Arial", "MS Sans Serif", "Microsoft Sans Serif", "Segoe UI",
                           "Verdana", "Times New Roman", "MS Shell Dlg", "MS Shell Dlg 2"})
    QFont::insertSubstitutions(QString::fromLatin1(name), {latin, cjk});
  for (const char* name : {"Courier New", "Courier", "Lucida Console"})
    QFont::insertSubstitutions(QString::fromLatin1(name), {mono, cjk});
}

}  // namespace tavrino
