// Screen parameter files (".qv") as the application imports them: any bytes load or fail with the XML
// layer's error; the parameters are checked whole or refused with an error; parameters that pass, put
// on a screen as the main window puts them, leave a screen that reads; and exported again they import
// as the same parameters.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/dialogs/newscreen.h"
#include "fuzztarget.h"
#include "ledscreen/document/screendoc.h"
#include "platform/base/errors.h"

namespace tavrino::fuzz {
namespace {

void FuzzScreenParam(QByteArrayView data) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("param.qv"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data.data(), data.size()) != data.size())
      FuzzFailure("cannot write a file");
  }
  const IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  TScreenParamList params;
  try {
    root->LoadFromFile(path);
    params = ScreenParamsFromXML(root);
  } catch (const Exception&) {
    return;
  }
  // The parameters on a screen of the default kind.
  const IFreeNode screen = CreateDefaultScreen(true);
  for (const auto& [name, value] : params) screen->SetAttribute(name, value);
  try {
    (void)ReadScreenProps(screen);
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("imported parameters leave a screen that does not read: ") + e.Message()),
                screen->XML().toUtf8());
  }
  const IFreeNode exported = CreateRootFreeNode(QStringLiteral("Screen"));
  for (const auto& [name, value] : params) exported->SetAttribute(name, value);
  const QString again = dir.filePath(QStringLiteral("again.qv"));
  exported->SaveToFile(again);
  const IFreeNode reread = CreateRootFreeNode(QStringLiteral("Screen"));
  try {
    reread->LoadFromFile(again);
    if (ScreenParamsFromXML(reread) != params) FuzzFailure("exported parameters import otherwise", exported->XML().toUtf8());
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("exported parameters do not import: ") + e.Message()), exported->XML().toUtf8());
  }
}

std::vector<QByteArray> ScreenParamSeeds(const QString&) {
  const IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  const std::pair<QString, QString> values[] = {
      {dockey::DeviceNO, QStringLiteral("1")},         {dockey::DeviceName, QString::fromUtf8("显示屏")},
      {dockey::Address, QStringLiteral("hall")},       {dockey::ScreenColor, QString::fromUtf8("单色")},
      {dockey::ScreenColorIndex, QStringLiteral("1")}, {dockey::UnitBoardKind, QStringLiteral("0")},
      {dockey::UnitBoardValue, QStringLiteral("16")},  {dockey::ScreenWidth, QStringLiteral("64")},
      {dockey::ScreenHeight, QStringLiteral("32")},    {dockey::DataPole, QStringLiteral("+")},
      {dockey::OEPole, QStringLiteral("-")},           {dockey::ScanType, QStringLiteral("1/16")},
      {dockey::DataPoleIndex, QStringLiteral("0")},    {dockey::OEPoleIndex, QStringLiteral("1")},
      {dockey::ScanTypeIndex, QStringLiteral("0")},    {dockey::RGBTypeIndex, QStringLiteral("2")},
      {dockey::CardLanguage, QStringLiteral("1")}};
  for (const auto& [name, value] : values) root->SetAttribute(name, value);
  const QByteArray full = root->XML().toUtf8();
  root->SetAttribute(dockey::ScreenWidth, QStringLiteral(" 4096 "));
  root->SetAttribute(dockey::ScreenColorIndex, QStringLiteral("2"));
  return {full, root->XML().toUtf8(), "<Screen/>"};
}

const TFuzzRegistrar kScreenParam{{"screenparam", FuzzScreenParam, {}, ScreenParamSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
