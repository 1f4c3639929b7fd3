#include "app/main/mainhelpers.h"

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

QImage TPictureImageList::Rendered(int index, bool enabled) const {
  QImage image = Image(index);
  if (image.isNull() || enabled) return image;
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = 128 + qGray(row[x]) / 2;
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
    }
  }
  return image;
}

bool AskQuestion(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance()) return dm->ShowQuestion(Text);
  return ShowMessage(TMsgKind::mkQuestion, QStringLiteral("Question"), Text);
}

}  // namespace tavrino
