#pragma once
#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"

namespace tavrino::rv::test {

// The whole document as RVF, with color as its background colour.
inline QByteArray SaveRVFBytes(TCustomRVData& d, TColor color = clWhite) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  EXPECT_TRUE(SaveRVFToStreamEx(d, b, rvfss_Full, color, nullptr, nullptr, true));
  return b.data();
}

inline bool LoadRVFBytes(TCustomRVData& d, QByteArray bytes) {
  QBuffer b(&bytes);
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  return LoadRVFFromStream(d, b, color, nullptr, nullptr);
}

}  // namespace tavrino::rv::test
