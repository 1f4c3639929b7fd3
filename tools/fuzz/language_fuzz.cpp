// Language files as the application reads them: any bytes load as a language or fail with the system's
// own error, leaving the language in use as it was; a language that loads gives a text for every
// "group/key" path with its arguments filled, and saved and loaded again gives the same texts.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzztarget.h"
#include "platform/base/errors.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"

namespace tavrino::fuzz {
namespace {

struct TLanguageFolders {
  QTemporaryDir Root;
  QString Resources = Root.filePath(QStringLiteral("res"));
  std::unique_ptr<TDMServices> DM;
  TLanguageFolders() {
    QDir().mkpath(Resources + QStringLiteral("/Language"));
    // The default language the module starts with: a small one of its own.
    QFile chinese(Resources + QStringLiteral("/Language/Chinese.xml"));
    if (!chinese.open(QIODevice::WriteOnly)) FuzzFailure("cannot write a file");
    chinese.write(QString::fromUtf8("<Message 名称=\"中文\"><提示框><警告>警告</警告></提示框></Message>").toUtf8());
    chinese.close();
    Use();
    DM = std::make_unique<TDMServices>(Root.filePath(QStringLiteral("config/tavrino.ini")));
  }
  // Other targets of the same program point the folders elsewhere.
  void Use() const {
    AppFolders::SetOverrides(Resources, Root.filePath(QStringLiteral("data")), Root.filePath(QStringLiteral("config")));
  }
};

void WriteLanguage(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) FuzzFailure("cannot write a file");
}

// Every "group/key" path of the language and its text, in document order.
std::vector<std::pair<QString, QString>> Texts(const TDMServices& dm) {
  std::vector<std::pair<QString, QString>> texts;
  const IFreeNode& root = dm.Language;
  for (int i = 0; i < root->ChildCount() && texts.size() < 5000; ++i) {
    const IFreeNode group = root->ChildNodes(i);
    for (int j = 0; j < group->ChildCount() && texts.size() < 5000; ++j) {
      const QString path = group->NodeName() + u'/' + group->ChildNodes(j)->NodeName();
      texts.emplace_back(path, dm.Text(path));
    }
  }
  return texts;
}

void FuzzLanguage(QByteArrayView data) {
  static TLanguageFolders folders;
  folders.Use();
  TDMServices& dm = *folders.DM;
  dm.LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  const QString before = dm.Language->XML();
  const QString file = folders.Resources + QStringLiteral("/Language/Fuzz.xml");
  WriteLanguage(file, data.toByteArray());
  try {
    dm.LoadLanguage(QStringLiteral("Language\\Fuzz.xml"));
  } catch (const Exception&) {
    if (dm.Language->XML() != before || dm.LanguageFile() != QLatin1String("Language\\Chinese.xml"))
      FuzzFailure("a language that does not load changes the language in use");
    return;
  }
  // What the language menu takes from it, where there is such an attribute.
  for (const QString& attribute : {QStringLiteral("名称"), QStringLiteral("排序")})
    if (dm.Language->HasAttribute(attribute)) (void)dm.Language->GetAttribute(attribute);
  const auto texts = Texts(dm);
  for (const auto& [path, text] : texts) (void)FillArgs(text, {QStringLiteral("a"), QStringLiteral("%1")});

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  dm.Language->SaveToStream(saved);
  WriteLanguage(file, saved.data());
  try {
    dm.LoadLanguage(QStringLiteral("Language\\Fuzz.xml"));
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("a saved language does not load: ") + e.Message()), saved.data());
  }
  if (Texts(dm) != texts) FuzzFailure("a saved language loads other texts", saved.data());
}

std::vector<QByteArray> LanguageSeeds(const QString& dataDir) {
  std::vector<QByteArray> seeds;
  QFile english(dataDir + QStringLiteral("/../../resources/Language/English.xml"));
  if (english.open(QIODevice::ReadOnly)) seeds.push_back(english.readAll().first(4000) + "</提示框></Message>");
  seeds.push_back(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Message 名称=\"x\" 排序=\"3\">"
                                    "<提示框><警告>W &amp; %1 %2</警告><空/></提示框><a><b>x<c>y</c>z</b></a></Message>")
                      .toUtf8());
  seeds.push_back("<Other><a><b>text</b></a></Other>");
  return seeds;
}

const TFuzzRegistrar kLanguage{{"language", FuzzLanguage, {}, LanguageSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
