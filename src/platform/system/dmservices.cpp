#include "platform/system/dmservices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <vector>

#include "platform/system/folders.h"
#include "platform/system/messagebox.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {
TDMServices* gCurrent = nullptr;

// Texts our own lower layers ask Qt to translate (a volume's name in the folder tree) where Qt has none:
// the language document's group "系统文字" holds them as <文字 上下文="..." 原文="...">text</文字>.
class TLanguageTranslator : public QTranslator {
 public:
  explicit TLanguageTranslator(const IFreeNode& Language) {
    const IFreeNode group = Language->SelectSingleNode(QStringLiteral("系统文字"));
    for (int i = 0; group && i < group->ChildCount(); ++i) {
      const IFreeNode entry = group->ChildNodes(i);
      if (entry->HasAttribute(QStringLiteral("上下文")) && entry->HasAttribute(QStringLiteral("原文")))
        FTexts.insert(entry->GetAttribute(QStringLiteral("上下文")) + u'\n' + entry->GetAttribute(QStringLiteral("原文")),
                      entry->Text());
    }
  }
  bool isEmpty() const override { return FTexts.isEmpty(); }
  QString translate(const char* Context, const char* Source, const char*, int) const override {
    return FTexts.value(QString::fromUtf8(Context) + u'\n' + QString::fromUtf8(Source));
  }

 private:
  QHash<QString, QString> FTexts;
};
}  // namespace

TDMServices::TDMServices(const QString& iniFileName)
    : Language(CreateRootFreeNode(QStringLiteral("Message"))),
      FINI(std::make_unique<IniFile>(iniFileName.isEmpty() ? AppFolders::IniFileName() : iniFileName)) {
  const QString def = QString::fromLatin1(kDefaultLanguage);
  QString wanted = FINI->ReadString(QStringLiteral("Setting"), QStringLiteral("Language"), def);
  try {
    LoadLanguage(wanted);
  } catch (const Exception& e) {
    if (AppFolders::SamePath(wanted, def)) throw;
    LoadLanguage(def);
    FLanguageLoadError = FillArgs(Text(QStringLiteral("提示框/语言文件无法加载")), {wanted, e.Message()});
    // Back to the default, so that the same failure is not met again at every start.
    try {
      FINI->WriteString(QStringLiteral("Setting"), QStringLiteral("Language"), def);
    } catch (const Exception& writeError) {
      FLanguageLoadError += u'\n' + writeError.Message();
    }
  }
  // Only a module that came up whole becomes current: one whose constructor failed is gone.
  gCurrent = this;
}

TDMServices::~TDMServices() {
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
  if (FOwnTranslator) QCoreApplication::removeTranslator(FOwnTranslator.get());
  if (gCurrent == this) gCurrent = nullptr;
}

TDMServices* TDMServices::Instance() { return gCurrent; }

void TDMServices::LoadLanguage(const QString& relativePath) {
  IFreeNode fresh = CreateRootFreeNode(QStringLiteral("Message"));
  const QString fileName = AppFolders::ResourcePath(relativePath);
  fresh->LoadFromFile(fileName);
  if (fresh->NodeName() != QLatin1String("Message"))
    throw EXmlError(QStringLiteral("The language file %1 has no root element \"Message\"").arg(fileName));
  Language = fresh;
  FLanguageFile = relativePath;
  FFontName = QFileInfo(AppFolders::ToNativeSeparators(relativePath)).fileName().contains(QLatin1String("Chinese"))
                  ? QStringLiteral("宋体")
                  : QStringLiteral("Tohoma");
  LoadQtTranslation();
}

// The language file names the locale of Qt's own translations ("zh_CN"), as the system's Qt installs
// them; a file without one, or a locale Qt has no translation for, leaves Qt's texts in English.
void TDMServices::LoadQtTranslation() {
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
  FQtTranslator.reset();
  if (FOwnTranslator) QCoreApplication::removeTranslator(FOwnTranslator.get());
  FOwnTranslator.reset();
  if (QCoreApplication::instance()) {
    auto own = std::make_unique<TLanguageTranslator>(Language);
    if (!own->isEmpty()) {
      QCoreApplication::installTranslator(own.get());
      FOwnTranslator = std::move(own);
    }
  }
  const IFreeNode node = Language->SelectSingleNode(QStringLiteral("标题/Qt语言"));
  const QString locale = node ? node->Text().trimmed() : QString();
  if (locale.isEmpty() || !QCoreApplication::instance()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    DebugPrint("no Qt translation for", locale);
    return;
  }
  QCoreApplication::installTranslator(translator.get());
  FQtTranslator = std::move(translator);
}

QString TDMServices::Text(const QString& path) const {
  if (IFreeNode node = Language->SelectSingleNode(path)) return node->Text();
  DebugPrint("language text missing:", path);
  return path;
}

void TDMServices::ShowAlert(const QString& Msg) const {
  ShowMessage(TMsgKind::mkAlert, Text(QStringLiteral("提示框/警告")), Msg);
}

void TDMServices::ShowErr(const QString& Msg) const {
  ShowMessage(TMsgKind::mkError, Text(QStringLiteral("提示框/错误")), Msg);
}

void TDMServices::ShowInfo(const QString& Msg) const {
  ShowMessage(TMsgKind::mkInfo, Text(QStringLiteral("提示框/提示")), Msg);
}

bool TDMServices::ShowQuestion(const QString& msg) const {
  // Titled in the interface's language as the other boxes are; a language file without the text keeps the
  // English word rather than showing its path.
  const IFreeNode node = Language->SelectSingleNode(QStringLiteral("提示框/询问"));
  return ShowMessage(TMsgKind::mkQuestion, node ? node->Text() : QStringLiteral("Question"), msg);
}

QString LangText(const QString& path) { return gCurrent ? gCurrent->Text(path) : path; }

QString FillArgs(const QString& text, const QStringList& Args) {
  QString out;
  std::vector<bool> used(size_t(Args.size()), false);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      const int n = text[i + 1].unicode() - u'1';
      if (n < Args.size()) {
        out += Args[n];
        used[size_t(n)] = true;
        ++i;
        continue;
      }
    }
    out += c;
  }
  for (qsizetype n = 0; n < Args.size(); ++n)
    if (!used[size_t(n)]) out += u' ' + Args[n];
  return out;
}

QString LangText(const QString& path, const QStringList& Args) { return FillArgs(LangText(path), Args); }

}  // namespace tavrino
