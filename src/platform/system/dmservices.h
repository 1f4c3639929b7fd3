#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

#include "platform/base/freenode.h"
#include "platform/system/inifile.h"

namespace tavrino {

inline constexpr const char* kDefaultLanguage = "Language\\Chinese.xml";

// The data module's shared services: the language document, the ini file and the message boxes.
// They sit below every library that shows text, so that nothing has to reach up to the data module;
// the data module of the application derives from this class. One instance is current at a time.
class TDMServices {
 public:
  // Opens the ini file (the application ini unless a name is given) and loads the language file
  // that [Setting] Language names, falling back to the default language when that one fails.
  explicit TDMServices(const QString& iniFileName = {});
  virtual ~TDMServices();
  TDMServices(const TDMServices&) = delete;
  TDMServices& operator=(const TDMServices&) = delete;

  static TDMServices* Instance();

  IniFile& Ini() { return *FINI; }

  // Loads a language file (a path relative to the resource folder, "\" allowed) into Language, sets
  // FFontName and puts Qt's own texts (standard buttons, file dialogs) into the same language. A missing
  // or malformed file fails with a text naming the file; Language is then unchanged.
  void LoadLanguage(const QString& relativePath);
  const QString& LanguageFile() const { return FLanguageFile; }

  // Text at a "group/key" path of the language document; a missing path yields the path itself.
  QString Text(const QString& path) const;

  void ShowAlert(const QString& Msg) const;
  void ShowErr(const QString& Msg) const;
  void ShowInfo(const QString& Msg) const;
  bool ShowQuestion(const QString& msg) const;

  IFreeNode Language;
  QString FFontName;
  // Set when the language named in the ini could not be loaded; shown once the user interface is up.
  QString FLanguageLoadError;

 private:
  void LoadQtTranslation();

  std::unique_ptr<IniFile> FINI;
  QString FLanguageFile;
  std::unique_ptr<QTranslator> FQtTranslator;
  std::unique_ptr<QTranslator> FOwnTranslator;  // our own texts in the language document
};

// Text of a language path through the current data module; the path itself when there is none.
QString LangText(const QString& path);
// Fills %1 .. %9 of a text with Args in one pass. Arguments the text has no place for (a missing
// language path yields just the path) follow it after a blank, so they are never lost.
QString FillArgs(const QString& text, const QStringList& Args);
// The text of a language path with its arguments filled.
QString LangText(const QString& path, const QStringList& Args);

}  // namespace tavrino
