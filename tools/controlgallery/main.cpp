// The control gallery: every control built so far in its states. "--save <file.png>" writes the
// picture and quits instead of showing the window.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "gallery.h"
#include "platform/graphics/fontsubst.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tavrino::RegisterFontSubstitutions();
  auto gallery = std::unique_ptr<tavrino::gallery::Gallery>(tavrino::gallery::CreateGallery());
  tavrino::gallery::AddFontPanels(*gallery);
  const QStringList args = app.arguments();
  const qsizetype save = args.indexOf(QStringLiteral("--save"));
  if (save >= 0) {
    if (save + 1 >= args.size()) {
      std::fprintf(stderr, "usage: controlgallery [--save <file.png>]\n");
      return 2;
    }
    if (!tavrino::gallery::SaveGallery(gallery.get(), args[save + 1])) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(args[save + 1]));
      return 1;
    }
    return 0;
  }
  const std::unique_ptr<QWidget> window = tavrino::gallery::CreateGalleryWindow(std::move(gallery));
  window->show();
  return app.exec();
}
