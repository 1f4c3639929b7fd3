// Small helpers shared by the codec tests.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QStringList>
#include <functional>

#include "gif/gifimage.h"

namespace gifcodec {

using namespace tavrino::gif;

// Loads and saves GIF objects through in-memory buffers, turning warnings, exceptions and the
// final stream position into plain values that a test can compare.
struct Loaded {
  QStringList Warnings;
  QString Error;
  qint64 StreamPos = 0;
};

inline Loaded LoadInto(TGIFImage& image, QByteArray bytes) {
  Loaded l;
  image.OnWarning = [&l](TPersistent*, TGIFSeverity, const QString& m) { l.Warnings << m; };
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  try {
    image.LoadFromStream(in);
  } catch (const tavrino::Exception& e) {
    l.Error = e.Message();
  }
  l.StreamPos = in.pos();
  // The handler refers to the local l, so it must be removed before returning. Catching the
  // exception above lets this line run after a failed load too, with the position reached already
  // recorded.
  image.OnWarning = nullptr;
  return l;
}

inline QByteArray SaveOf(TGIFImage& image) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.SaveToStream(out);
  return bytes;
}

template <typename T>
QByteArray Written(T& item) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  item.SaveToStream(out);
  return bytes;
}

inline QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const tavrino::Exception& e) {
    return e.Message();
  }
  return {};
}

}  // namespace gifcodec
